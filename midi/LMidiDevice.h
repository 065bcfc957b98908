// The computer's MIDI ports as two lists of devices identified by name, and
// the base of the ports that the program opens on them.
#pragma once

#include <mutex>

#include "foundation/LObjLinker.h"
#include "foundation/LVariString.h"
#include "platform/mmsystem.h"

class LMidiPort;

// One system MIDI port in one direction. A device that has gone from the
// system keeps its object (index -1, unlisted) while a port is open on it.
class LMidiDevice : public LObjLinker<LMidiDevice> {
public:
    LMidiDevice();
    LMidiDevice(const LMidiDevice&) = delete;
    LMidiDevice& operator=(const LMidiDevice&) = delete;
    // Closes every port still open on it.
    ~LMidiDevice() override;

    // Stores the system index and re-reads the capabilities and the name.
    virtual void SetIndex(LONG index);
    virtual const LVariString& GetName() const { return m_name; }
    // -1 once the device has gone from the system.
    virtual LONG GetIndex() const { return m_index; }

    bool HasPorts() const { return !m_ports.IsEmpty(); }
    bool IsClosing() const { return m_closing; }

protected:
    LONG m_index = -1;
    bool m_closing = false;
    LVariString m_name;

private:
    friend class LMidiPort;
    friend class LMidiDevices;
    LObjLinkerAnchor m_ports;   // LObjLinker<LMidiPort> nodes
};

class LMidiInDevice : public LMidiDevice {
public:
    LMidiInDevice();
    void SetIndex(LONG index) override;
    const MIDIINCAPSA& GetCaps() const { return m_caps; }

private:
    MIDIINCAPSA m_caps;
};

class LMidiOutDevice : public LMidiDevice {
public:
    LMidiOutDevice();
    void SetIndex(LONG index) override;
    const MIDIOUTCAPSA& GetCaps() const { return m_caps; }

private:
    MIDIOUTCAPSA m_caps;
};

// The devices of one direction, in system index order after a Refresh.
class LMidiDevices {
public:
    LMidiDevices();
    LMidiDevices(const LMidiDevices&) = delete;
    LMidiDevices& operator=(const LMidiDevices&) = delete;
    // Deletes every listed device (which closes its ports).
    virtual ~LMidiDevices();

    virtual UINT GetCount() const = 0;
    // The name at a system index; false when its capabilities cannot be read.
    virtual bool GetDeviceName(UINT index, LVariString& name) const = 0;
    virtual LMidiDevice* NewDevice() const = 0;

    // Rebuilds the list from the system. Open ports keep their device object:
    // the same one while its name is still present, else an unlisted one
    // with index -1 that goes away with its last port.
    void Refresh();
    // The first listed device whose name equals the text exactly.
    LMidiDevice* Find(LPCSTR name) const;
    // The listed device at a list position (system index order), or null.
    LMidiDevice* GetAt(int position) const;
    int GetListedCount() const { return m_devices.GetCount(); }
    LObjLinkerAnchor& GetList() { return m_devices; }

private:
    LObjLinkerAnchor m_devices;   // LObjLinker<LMidiDevice> nodes, owned
};

class LMidiInDevices : public LMidiDevices {
public:
    UINT GetCount() const override;
    bool GetDeviceName(UINT index, LVariString& name) const override;
    LMidiDevice* NewDevice() const override;
};

class LMidiOutDevices : public LMidiDevices {
public:
    UINT GetCount() const override;
    bool GetDeviceName(UINT index, LVariString& name) const override;
    LMidiDevice* NewDevice() const override;
};

// The two lists of the run; empty until their first Refresh.
LMidiInDevices& GetMidiInDevices();
LMidiOutDevices& GetMidiOutDevices();

// The output that belongs to an input: the output of the same name, else the
// one named like the input with every " IN" replaced by " OUT".
LMidiDevice* FindMidiOutDeviceFor(const LMidiDevice* input);

// One lock serialises list refreshes with port opening and closing (ports are
// opened and closed on several threads). Recursive: closing a port may delete
// its device, and deleting a device closes its ports. Hold it to read the
// lists or a port's device from a thread other than the one that refreshes.
//
// Closing a port waits for the driver and for a message being decoded, and
// handlers and virtual devices may take this lock: ports close outside it
// (they take it only to detach), and closing an open port while the calling
// thread holds it is a programming error (LProgrammingError).
std::recursive_mutex& GetMidiDeviceLock();

class LMidiDeviceLock {
public:
    explicit LMidiDeviceLock(std::recursive_mutex& m);
    ~LMidiDeviceLock();
    LMidiDeviceLock(const LMidiDeviceLock&) = delete;
    LMidiDeviceLock& operator=(const LMidiDeviceLock&) = delete;

    // True while the calling thread holds the device lock.
    static bool HeldHere();

private:
    std::recursive_mutex& m_;
};

// Before a port's Close waits: reports a caller that holds the device lock.
void CheckMidiCloseOutsideDeviceLock();

// A port opened on a device; keeps the device alive while it is open.
class LMidiPort : public LObjLinker<LMidiPort> {
public:
    LMidiPort();
    LMidiPort(const LMidiPort&) = delete;
    LMidiPort& operator=(const LMidiPort&) = delete;
    // As Close (of this class: derived ports close themselves first).
    ~LMidiPort() override;

    // Attaches the port to the device (closing it first); false for null.
    virtual bool Open(LMidiDevice* device);
    // Detaches from the device; deletes a gone device with no port left.
    virtual void Close();
    virtual void OnOpened() {}
    virtual void OnClosed() {}

    LMidiDevice* GetDevice() const { return m_device; }
    bool IsAttached() const { return m_device != nullptr; }

protected:
    LMidiDevice* m_device = nullptr;
};
