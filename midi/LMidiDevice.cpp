/*
 * Keeps the computer's MIDI inputs and outputs as lists of device objects and ties opened ports to
 * them. Refresh rebuilds a list from the Windows multimedia calls, matching devices with open
 * ports by name so that those ports keep their object. A port attaches itself in Open and detaches
 * in Close, and the Close that empties an unlisted device with a negative index also deletes it.
 * The recursive device lock guards lists and attachments, while a per-thread depth count lets code
 * detect that its own thread holds it. Ports are closed with the lock released, because derived
 * Close methods wait.
 */
#include "midi/LMidiDevice.h"

#include <cstring>
#include <vector>

#include "foundation/LCheck.h"

std::recursive_mutex& GetMidiDeviceLock()
{
    static std::recursive_mutex lock;
    return lock;
}

namespace {

// Counts nested LMidiDeviceLock objects on this thread. Locking the mutex directly would bypass
// the count, and HeldHere would then answer false.
thread_local int t_deviceLockDepth = 0;

}  // namespace

LMidiDeviceLock::LMidiDeviceLock(std::recursive_mutex& m) : m_(m)
{
    m_.lock();
    ++t_deviceLockDepth;
}

LMidiDeviceLock::~LMidiDeviceLock()
{
    // Lowered while the mutex is still held, mirroring the constructor. Nested locks bring it from
    // 2 to 1, so HeldHere stays true until the outermost one ends.
    --t_deviceLockDepth;
    m_.unlock();
}

bool LMidiDeviceLock::HeldHere()
{
    return t_deviceLockDepth > 0;
}

void CheckMidiCloseOutsideDeviceLock()
{
    if (LMidiDeviceLock::HeldHere())
        LProgrammingError("an open MIDI port is closed under the device lock");
}

// ---------------------------------------------------------------- devices

LMidiDevice::LMidiDevice()
{
    GetMidiDeviceLock();   // built first, so it outlives every device
}

LMidiDevice::~LMidiDevice()
{
    {
        LMidiDeviceLock lock(GetMidiDeviceLock());
        // Keeps LMidiPort::Close from deleting this device a second time when the last port
        // detaches during the loop below.
        m_closing = true;
    }
    // Each port closes outside the lock (its Close waits for the driver).
    for (;;) {
        // The head is read afresh on each pass, since closing a port changes the list and other
        // threads may do so between passes.
        LMidiPort* port;
        {
            LMidiDeviceLock lock(GetMidiDeviceLock());
            port = LObjLinker<LMidiPort>::FromNode(m_ports.GetHead());
        }
        if (!port)
            break;
        port->Close();
        // A port whose Close does not detach (it should) must not loop us.
        LMidiDeviceLock lock(GetMidiDeviceLock());
        m_ports.Remove(static_cast<LObjLinker<LMidiPort>*>(port));
    }
}

void LMidiDevice::SetIndex(LONG index)
{
    m_index = index;
}

LMidiInDevice::LMidiInDevice()
{
    std::memset(&m_caps, 0, sizeof m_caps);
}

void LMidiInDevice::SetIndex(LONG index)
{
    LMidiDevice::SetIndex(index);
    // Cleared first, so a negative index or a failed query leaves zeroed capabilities. The name is
    // kept in that case, which lets a gone device still be matched by name.
    std::memset(&m_caps, 0, sizeof m_caps);
    if (index >= 0 && midiInGetDevCapsA(static_cast<UINT_PTR>(index), &m_caps, sizeof m_caps) == MMSYSERR_NOERROR) {
        // Forces a terminator into the last element, because Assign reads the name as
        // NUL-terminated text.
        m_caps.szPname[MAXPNAMELEN - 1] = 0;
        m_name.Assign(m_caps.szPname);
    }
}

LMidiOutDevice::LMidiOutDevice()
{
    std::memset(&m_caps, 0, sizeof m_caps);
}

void LMidiOutDevice::SetIndex(LONG index)
{
    LMidiDevice::SetIndex(index);
    std::memset(&m_caps, 0, sizeof m_caps);
    if (index >= 0 && midiOutGetDevCapsA(static_cast<UINT_PTR>(index), &m_caps, sizeof m_caps) == MMSYSERR_NOERROR) {
        m_caps.szPname[MAXPNAMELEN - 1] = 0;
        m_name.Assign(m_caps.szPname);
    }
}

// ---------------------------------------------------------------- lists

LMidiDevices::LMidiDevices()
{
    // Completes the mutex before this object, so a static list is destroyed before the lock its
    // destructor needs.
    GetMidiDeviceLock();
}

LMidiDevices::~LMidiDevices()
{
    std::vector<LMidiDevice*> devices;
    {
        LMidiDeviceLock lock(GetMidiDeviceLock());
        while (LMidiDevice* dev = LObjLinker<LMidiDevice>::FromNode(m_devices.GetHead())) {
            m_devices.Remove(dev);
            devices.push_back(dev);
        }
    }
    // Deleted outside the lock: a device closes the ports still open on it.
    for (LMidiDevice* dev : devices)
        delete dev;
}

void LMidiDevices::Refresh()
{
    LMidiDeviceLock lock(GetMidiDeviceLock());

    // 1. Empty the list; devices with open ports are set aside as gone.
    LObjLinkerAnchor aside;
    while (LMidiDevice* dev = LObjLinker<LMidiDevice>::FromNode(m_devices.GetHead())) {
        m_devices.Remove(dev);
        // Only a device without ports may be deleted here: the device lock is held, and closing an
        // open port under it is forbidden.
        if (dev->HasPorts()) {
            aside.AddTail(dev);
            dev->m_index = -1;
        } else {
            delete dev;
        }
    }

    // 2. One device per readable system index, reusing set-aside ones by name.
    UINT count = GetCount();
    LVariString name;
    for (UINT i = 0; i < count; ++i) {
        // An unreadable index is skipped, so list positions can differ from system indexes. With
        // indexes 0, 1 and 2 and 1 unreadable, GetAt(1) returns the device of index 2.
        if (!GetDeviceName(i, name))
            continue;
        LMidiDevice* found = nullptr;
        // Suppose A (index 0) has an open port and the system now lists C, A. Index 0 gets a new
        // device for C, and index 1 takes A back from the side list, so the port's device now has
        // index 1. A match leaves the side list, so two ports of equal name cannot claim the same
        // object.
        for (LObjLinkerNode* p = aside.GetHead(); p; p = p->GetNext()) {
            LMidiDevice* dev = LObjLinker<LMidiDevice>::FromNode(p);
            if (std::strcmp(dev->GetName().GetText(), name.GetText()) == 0) {
                found = dev;
                break;
            }
        }
        if (found)
            aside.Remove(found);
        else
            found = NewDevice();
        m_devices.AddTail(found);
        found->SetIndex(static_cast<LONG>(i));
    }

    // 3. What is still set aside lives on unlisted until its last port closes.
    while (LObjLinkerNode* p = aside.GetHead())
        aside.Remove(p);
}

LMidiDevice* LMidiDevices::Find(LPCSTR name) const
{
    if (!name)
        return nullptr;
    // The lock covers the search only. A caller on another thread must hold it for as long as it
    // uses the result, because a Refresh may delete the device.
    LMidiDeviceLock lock(GetMidiDeviceLock());
    for (LObjLinkerNode* p = m_devices.GetHead(); p; p = p->GetNext()) {
        LMidiDevice* dev = LObjLinker<LMidiDevice>::FromNode(p);
        if (std::strcmp(dev->GetName().GetText(), name) == 0)
            return dev;
    }
    return nullptr;
}

LMidiDevice* LMidiDevices::GetAt(int position) const
{
    if (position < 0)
        return nullptr;
    LMidiDeviceLock lock(GetMidiDeviceLock());
    LObjLinkerNode* p = m_devices.GetHead();
    for (; p && position > 0; --position)
        p = p->GetNext();
    return LObjLinker<LMidiDevice>::FromNode(p);
}

UINT LMidiInDevices::GetCount() const
{
    return midiInGetNumDevs();
}

bool LMidiInDevices::GetDeviceName(UINT index, LVariString& name) const
{
    MIDIINCAPSA caps;
    std::memset(&caps, 0, sizeof caps);
    if (midiInGetDevCapsA(index, &caps, sizeof caps) != MMSYSERR_NOERROR)
        return false;
    caps.szPname[MAXPNAMELEN - 1] = 0;
    name.Assign(caps.szPname);
    return true;
}

LMidiDevice* LMidiInDevices::NewDevice() const
{
    return new LMidiInDevice;
}

UINT LMidiOutDevices::GetCount() const
{
    return midiOutGetNumDevs();
}

bool LMidiOutDevices::GetDeviceName(UINT index, LVariString& name) const
{
    MIDIOUTCAPSA caps;
    std::memset(&caps, 0, sizeof caps);
    if (midiOutGetDevCapsA(index, &caps, sizeof caps) != MMSYSERR_NOERROR)
        return false;
    caps.szPname[MAXPNAMELEN - 1] = 0;
    name.Assign(caps.szPname);
    return true;
}

LMidiDevice* LMidiOutDevices::NewDevice() const
{
    return new LMidiOutDevice;
}

LMidiInDevices& GetMidiInDevices()
{
    static LMidiInDevices devices;
    return devices;
}

LMidiOutDevices& GetMidiOutDevices()
{
    static LMidiOutDevices devices;
    return devices;
}

LMidiDevice* FindMidiOutDeviceFor(const LMidiDevice* input)
{
    if (!input)
        return nullptr;
    // Held over both searches so that they see the same list; Find takes it again, which the
    // recursive mutex allows.
    LMidiDeviceLock lock(GetMidiDeviceLock());
    LMidiOutDevices& outs = GetMidiOutDevices();
    if (LMidiDevice* out = outs.Find(input->GetName().GetText()))
        return out;
    LVariString name(input->GetName());
    // For an input called "Synth IN" with no output of that name, the second search looks for
    // "Synth OUT".
    name.Replace(" IN", " OUT");
    return outs.Find(name.GetText());
}

// ---------------------------------------------------------------- ports

LMidiPort::LMidiPort()
{
    GetMidiDeviceLock();
}

LMidiPort::~LMidiPort()
{
    // Qualified because a destructor no longer reaches derived overrides; it only detaches what is
    // still attached.
    LMidiPort::Close();
}

bool LMidiPort::Open(LMidiDevice* device)
{
    LMidiDeviceLock lock(GetMidiDeviceLock());
    LMidiPort::Close();
    if (!device)
        return false;
    m_device = device;
    device->m_ports.AddTail(this);
    return true;
}

void LMidiPort::Close()
{
    LMidiDeviceLock lock(GetMidiDeviceLock());
    LMidiDevice* dev = m_device;
    if (!dev)
        return;
    // Cleared before the device can be deleted, which also makes a repeated Close return early.
    m_device = nullptr;
    dev->m_ports.Remove(this);
    // A listed device stays, and so does one that Refresh has set aside, since both are linked.
    // The delete is allowed under the lock because no port is left to close.
    if (dev->m_index < 0 && !dev->m_closing && dev->m_ports.IsEmpty() && !dev->IsLinked())
        delete dev;
}
