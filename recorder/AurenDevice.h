// Unit discovery: one checker per "Auren MIDI" input port asks whatever
// answers there for its identity and, when it is an Ostrel, for its unit
// name. Found checkers are the unit records the online dialog offers and the
// online manager opens. A named mutex per unit (the device lock) keeps two
// copies of the program off one unit.
#pragma once

#include <atomic>

#include "foundation/LMutex.h"
#include "foundation/LObjLinker.h"
#include "foundation/LThread.h"
#include "foundation/LVariString.h"
#include "midi/LMidiDevice.h"
#include "midi/LMidiPortInput.h"
#include "midi/LMidiPortOutput.h"

class CUnitComboBox;

// Checker states.
enum : LONG {
    DEVCHK_IDLE = 0,       // ports open, waiting before asking
    DEVCHK_IDENTITY = 1,   // identity request sent
    DEVCHK_NAME = 2,       // identity matched, unit-name request sent
    DEVCHK_FOUND = 3,      // the unit answered with its name (or we are online on these ports)
    DEVCHK_NOT_UNIT = 4,   // no answer in time, another device answered, or the ports failed
};

// Thread messages of a checker's thread.
constexpr UINT WM_DEVCHK_TICK = WM_APP + 0;
constexpr UINT WM_DEVCHK_SET_STATE = WM_APP + 1;       // wParam: the new state
constexpr UINT WM_DEVCHK_IDENTITY_OK = WM_APP + 2;
constexpr UINT WM_DEVCHK_NAME_RECEIVED = WM_APP + 3;   // lParam: the 7 name bytes, byte i in bits 8i-8i+7
constexpr UINT WM_DEVCHK_SYNC = WM_APP + 4;            // lParam: event to signal once the queue is empty

constexpr LPCSTR AUREN_PORT_TAG = "Auren MIDI";
constexpr LPCSTR OSTREL_MODEL_NAME = "Ostrel";
constexpr LPCSTR UNIT_USED_SUFFIX = " - Used";
constexpr LPCSTR DEVICE_LOCK_FORMAT = "Ostrel Helm : Device Lock : %s";
constexpr LPCSTR DEVICE_CHECK_MUTEX_NAME = "Ostrel Helm : Device Check";

constexpr double DEVCHK_TICK_MS = 100.0;
constexpr DWORD DEVCHK_WAIT_MS = 1000;      // from opening the ports to the identity request
constexpr DWORD DEVCHK_TIMEOUT_MS = 2000;   // for each answer
constexpr int DEVCHK_IN_BUFFERS = 8;
constexpr int UNIT_NAME_BYTES = 7;

// The connection as the checkers see it; the online manager provides it.
class CAurenDevConnection {
public:
    virtual ~CAurenDevConnection() = default;
    // True when the program's own ports are open on exactly these two devices.
    virtual bool IsOpenOn(const LMidiDevice* in, const LMidiDevice* out) const = 0;
    // The open unit's unit text.
    virtual void GetUnitName(LVariString& name) const = 0;
};

class CAurenDevChecker : public LThread,
                         public LMidiHandler,
                         public LTimer,
                         public LObjLinker<CAurenDevChecker> {
public:
    // UI thread: opens the ports on the input device and its paired output
    // and starts asking, or settles at once (found when the connection holds
    // these ports, else not a unit).
    explicit CAurenDevChecker(LMidiDevice* inputDevice, const CAurenDevConnection* connection = nullptr);
    // Timer, thread, then the ports: nothing of the checker runs afterwards.
    ~CAurenDevChecker() override;

    // Any thread. Found and not-a-unit are final.
    LONG GetState() const { return m_state.load(std::memory_order_acquire); }
    bool IsSettled() const { const LONG s = GetState(); return s == DEVCHK_FOUND || s == DEVCHK_NOT_UNIT; }
    // Set before the thread starts; empty when the ports did not open.
    const LVariString& GetInPortName() const { return m_inPortName; }
    const LVariString& GetOutPortName() const { return m_outPortName; }
    // The input device's name as it was when the checker was made.
    const LVariString& GetDeviceName() const { return m_deviceName; }
    // "Ostrel (name)" once found; empty before.
    const LVariString& GetUnitText() const;

    // UI thread: stops the timer and the thread (a found checker stays as a unit record).
    void StopChecking();

    // Waits until the thread has handled everything posted to it, including
    // what it posts to itself meanwhile. True at once when it does not run;
    // false on time-out.
    bool WaitThreadIdle(DWORD timeoutMs);

    // Timer thread: posts the tick.
    void OnTimeEvent(UINT timerId) override;
    // MIDI-in thread: only posts.
    bool OnSysEx(LMidiPacketSysEx& packet) override;

    // Checker thread.
    void OnTick(WPARAM wParam, LPARAM lParam);
    void OnSetState(WPARAM state, LPARAM lParam);
    void OnIdentityOk(WPARAM wParam, LPARAM lParam);
    void OnNameReceived(WPARAM wParam, LPARAM name);
    void OnSync(WPARAM wParam, LPARAM event);

    static LPARAM PackName(const BYTE* name);
    static void UnpackName(LPARAM packed, char out[UNIT_NAME_BYTES + 1]);

    DECLARE_THREAD_MESSAGE_MAP()

private:
    void SendBody(const BYTE* body, ULONG size);

    // Written by the checker thread (and by the constructor before it
    // starts); other threads read it. Stored after the texts it vouches for.
    std::atomic<LONG> m_state{DEVCHK_IDLE};
    DWORD m_timeStamp = 0;
    LMidiPortOutput m_outPort;
    LMidiPortInput m_inPort{DEVCHK_IN_BUFFERS};
    LVariString m_inPortName;
    LVariString m_outPortName;
    LVariString m_deviceName;
    LVariString m_unitText;
};

// Notified on the UI thread whenever the checker list changed.
class CAurenDevListener : public LObjLinker<CAurenDevListener> {
public:
    CAurenDevListener();
    CAurenDevListener(const CAurenDevListener&) = delete;
    CAurenDevListener& operator=(const CAurenDevListener&) = delete;
    ~CAurenDevListener() override;

    virtual void OnAurenDevChanged() {}
};

// A unit's device lock and whether it is held.
class CMutexAurenDev : public LMutex {
public:
    CMutexAurenDev() = default;
    ~CMutexAurenDev() override;

    void Unlock() override;
    bool IsHeld() const { return m_held; }
    void SetHeld(bool held) { m_held = held; }

private:
    bool m_held = false;
};

// Held for the whole of one unit-list fill; waits for other processes.
class CMutexAurenDevChk : public LMutex {
public:
    CMutexAurenDevChk();
    ~CMutexAurenDevChk() override;
};

class CAurenDeviceManager {
public:
    CAurenDeviceManager();
    CAurenDeviceManager(const CAurenDeviceManager&) = delete;
    CAurenDeviceManager& operator=(const CAurenDeviceManager&) = delete;
    ~CAurenDeviceManager();

    // UI thread, after both device lists were refreshed: a checker for every
    // listed input whose name contains "Auren MIDI".
    void Scan();
    // UI thread: settles the reported checkers, then tells the listeners.
    void Poll();
    void PollChecker(CAurenDevChecker* checker);
    void DeleteAll();
    // The first checker whose input port name equals the text exactly.
    CAurenDevChecker* Find(LPCSTR inPortName) const;
    // The checker at a list position (counting every checker from 0), or null.
    CAurenDevChecker* GetAt(int position) const;
    int GetCount() const { return m_checkers.GetCount(); }
    // Refills the list with the found units, keeping the selection.
    void FillUnitCombo(CUnitComboBox& combo);

    LObjLinkerAnchor& GetCheckers() { return m_checkers; }
    LObjLinkerAnchor& GetListeners() { return m_listeners; }
    LMidiInDevices& GetInDevices() { return GetMidiInDevices(); }
    LMidiOutDevices& GetOutDevices() { return GetMidiOutDevices(); }

    // Installed by the online manager; null when there is no connection.
    void SetConnection(const CAurenDevConnection* connection) { m_connection = connection; }
    const CAurenDevConnection* GetConnection() const { return m_connection; }

private:
    LObjLinkerAnchor m_checkers;    // CAurenDevChecker, owned, in creation order
    LObjLinkerAnchor m_listeners;   // CAurenDevListener
    const CAurenDevConnection* m_connection = nullptr;
};

CAurenDeviceManager& GetAurenDeviceManager();

// UI thread: takes the checker's unit's device lock into the mutex. False
// without trying when the checker's input port is no longer listed.
bool TryDeviceLock(CAurenDevChecker* checker, CMutexAurenDev& mutex);
