/*
 * Finds out which MIDI inputs lead to a supported unit and offers the units found in a combo box.
 * Each checker opens an input with its matching output, asks for the identity and then the name,
 * and settles as found or not a unit. Timer ticks and incoming SysEx only post messages, so the
 * questions and results are handled on the checker's own thread, while others read the atomic
 * state. The manager creates the checkers in Scan; Poll later stops the found ones, deletes the
 * failed ones and tells the listeners. Named mutexes show whether a unit is in use.
 */
#include "recorder/AurenDevice.h"

#include <cstring>

#include "platform/mmtimer.h"
#include "recorder/RcdrDlgHooks.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrSingletons.h"
#include "recorder/RcdrSysEx.h"

namespace {

// Universal identity request to every device.
const BYTE IdentityRequestBody[] = {0x7E, 0x7F, 0x06, 0x01};
// Request for the 7 name bytes at 70 00 00 48, always to device 7F: the
// device ID of the identity reply is not used here.
const BYTE UnitNameRequestBody[] = {0x41, 0x7F, 0x00, 0x00, 0x57, 0x11, 0x70, 0x00,
                                    0x00, 0x48, 0x00, 0x00, 0x00, 0x07, 0x41};
// Must match the address in the request above, since OnSysEx accepts only a name reply that
// repeats it.
const BYTE UnitNameAddress[4] = {0x70, 0x00, 0x00, 0x48};

// Longer bodies are neither an identity reply nor a name.
constexpr ULONG MaxReplyBody = 32;

// The name is packed into one message parameter, one byte per character, so a narrower LPARAM must
// stop the build.
static_assert(sizeof(LPARAM) >= UNIT_NAME_BYTES, "the name travels in lParam");

// Lives as long as the program, so GetUnitText can return a reference to it.
const LVariString& EmptyText()
{
    static const LVariString empty;
    return empty;
}

}  // namespace

// ---------------------------------------------------------------- checker

BEGIN_THREAD_MESSAGE_MAP(CAurenDevChecker, LThread)
    ON_THREAD_MESSAGE(WM_DEVCHK_TICK, OnTick)
    ON_THREAD_MESSAGE(WM_DEVCHK_SET_STATE, OnSetState)
    ON_THREAD_MESSAGE(WM_DEVCHK_IDENTITY_OK, OnIdentityOk)
    ON_THREAD_MESSAGE(WM_DEVCHK_NAME_RECEIVED, OnNameReceived)
    ON_THREAD_MESSAGE(WM_DEVCHK_SYNC, OnSync)
END_THREAD_MESSAGE_MAP()

CAurenDevChecker::CAurenDevChecker(LMidiDevice* inputDevice, const CAurenDevConnection* connection)
{
    if (inputDevice)
        m_deviceName.Assign(inputDevice->GetName());
    LMidiDevice* outputDevice = FindMidiOutDeviceFor(inputDevice);

    // The input is tried only once the output is open. Both are needed, as one sends the questions
    // and the other hears the answers.
    bool opened = outputDevice && m_outPort.Open(outputDevice);
    opened = opened && m_inPort.Open(inputDevice);
    if (opened) {
        m_inPortName.Assign(inputDevice->GetName());
        m_outPortName.Assign(outputDevice->GetName());
        // Time and state are set before the thread and the timer start, so the first tick already
        // finds a valid waiting period.
        m_timeStamp = timeGetTime();
        m_state.store(DEVCHK_IDLE, std::memory_order_release);
        if (LThread::Start()) {
            LTimer::Start(DEVCHK_TICK_MS);
            return;
        }
        // A checker that cannot run would hold its ports for nothing.
        m_inPortName.Assign("");
        m_outPortName.Assign("");
    }

    // Reached when a port could not be opened or the thread did not start. Closing both covers the
    // case where only one was open.
    m_outPort.Close();
    m_inPort.Close();
    LONG state = DEVCHK_NOT_UNIT;
    // The ports may be busy because this program's own connection holds them. Then the unit is
    // already known: its name is taken from the connection and the checker is found at once,
    // without asking.
    if (connection && inputDevice && outputDevice && connection->IsOpenOn(inputDevice, outputDevice)) {
        m_inPortName.Assign(inputDevice->GetName());
        m_outPortName.Assign(outputDevice->GetName());
        connection->GetUnitName(m_unitText);
        state = DEVCHK_FOUND;
    }
    // Stored after the texts, so whoever reads "found" also sees the finished name.
    m_state.store(state, std::memory_order_release);
    RcdrPostMainWnd(WM_MAINFRM_DEVCHK_CHANGED, 0, 0);
}

CAurenDevChecker::~CAurenDevChecker()
{
    // Nothing may still be sending or closing on the checker thread when the
    // ports close here.
    StopChecking();
    m_outPort.Close();
    m_inPort.Close();
    // Leaves the list if still linked. PollChecker and DeleteAll have already removed the checker
    // before they delete it.
    if (LObjLinkerAnchor* list = LObjLinker<CAurenDevChecker>::GetList())
        list->Remove(static_cast<LObjLinker<CAurenDevChecker>*>(this));
}

const LVariString& CAurenDevChecker::GetUnitText() const
{
    // The checker thread writes the text only before it publishes "found".
    return GetState() == DEVCHK_FOUND ? m_unitText : EmptyText();
}

// The timer goes first, because its callback posts to the thread. A found checker comes through
// here twice, from PollChecker and again from the destructor.
void CAurenDevChecker::StopChecking()
{
    LTimer::StopTimer();   // no tick callback runs after this
    LThread::Stop();
}

// Waits until the checker thread has worked off its queue, or until the time runs out.
bool CAurenDevChecker::WaitThreadIdle(DWORD timeoutMs)
{
    return PostAndWait(WM_DEVCHK_SYNC, timeoutMs);
}

void CAurenDevChecker::OnSync(WPARAM, LPARAM event)
{
    MSG pending;
    // A waiting WM_QUIT does not count as work, as the thread would end before a new request came
    // up. If posting fails, the event is set as well, so the waiter is not left hanging.
    if (::PeekMessage(&pending, nullptr, 0, 0, PM_NOREMOVE) && pending.message != WM_QUIT &&
        PostToThread(WM_DEVCHK_SYNC, 0, event))
        return;   // more to do first: ask again behind it
    SetEvent(reinterpret_cast<HANDLE>(event));
}

// Runs on the timer's side, so it only posts. State and ports are then handled on the checker
// thread.
void CAurenDevChecker::OnTimeEvent(UINT)
{
    PostToThread(WM_DEVCHK_TICK, 0, 0);
}

void CAurenDevChecker::SendBody(const BYTE* body, ULONG size)
{
    LMidiPacketSysEx packet(body, size);
    m_outPort.OnSysEx(packet);
}

void CAurenDevChecker::OnTick(WPARAM, LPARAM)
{
    const DWORD now = timeGetTime();
    switch (GetState()) {
    case DEVCHK_IDLE:
        // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFFFB and a
        // reading of 5 give 10.
        if (now - m_timeStamp > DEVCHK_WAIT_MS) {
            m_timeStamp = now;
            // State and handler are in place before the request goes out. OnSysEx ignores packets
            // in the idle state, so a quick answer would otherwise be lost.
            m_state.store(DEVCHK_IDENTITY, std::memory_order_release);
            m_inPort.SetHandler(this, -1);
            SendBody(IdentityRequestBody, sizeof IdentityRequestBody);
        }
        break;
    case DEVCHK_IDENTITY:
    case DEVCHK_NAME:
        // Goes through the message queue like every other result. Further ticks may post it again,
        // which OnSetState ignores once settled.
        if (now - m_timeStamp > DEVCHK_TIMEOUT_MS)
            PostToThread(WM_DEVCHK_SET_STATE, DEVCHK_NOT_UNIT, 0);
        break;
    default:
        break;
    }
}

// Sorts incoming packets by the question now open and posts what it learns, changing nothing
// itself. It returns true for packets it does not want, too.
bool CAurenDevChecker::OnSysEx(LMidiPacketSysEx& packet)
{
    const LONG state = GetState();
    if (state != DEVCHK_IDENTITY && state != DEVCHK_NAME)
        return true;

    LDataStream& stream = packet.GetStream();
    if (!stream.Open())
        return true;
    const ULONG size = stream.GetSize();
    BYTE body[MaxReplyBody];
    const ULONG n = size <= MaxReplyBody ? stream.ReadRaw(body, size) : 0;
    stream.Close();
    // A body that is too long was never read into the buffer, and one read only in part cannot be
    // judged. Both are passed over, and the checker keeps waiting.
    if (size > MaxReplyBody || n != size)
        return true;

    if (state == DEVCHK_IDENTITY) {
        const int id = ParseIdentityReply(body, static_cast<int>(n));
        // Zero or more is a matching unit and -2 ends the check. Other results are no answer to
        // the question, so waiting goes on until the timeout.
        if (id >= 0)
            PostToThread(WM_DEVCHK_IDENTITY_OK, 0, 0);
        else if (id == -2)
            PostToThread(WM_DEVCHK_SET_STATE, DEVCHK_NOT_UNIT, 0);
        return true;
    }

    _ostrel_header header;
    // Only a data reply from the right model, with exactly 4 address bytes plus the name and with
    // the requested address, counts as the name.
    if (!ParseOstrelHeader(body, static_cast<int>(n), &header) || header.model != OSTREL_MODEL_ID ||
        header.command != OSTREL_CMD_DT1 || header.remaining != 4 + UNIT_NAME_BYTES ||
        std::memcmp(body + 6, UnitNameAddress, 4) != 0)
        return true;
    // The name travels inside the parameter, since the local buffer is gone by the time the
    // message is handled.
    PostToThread(WM_DEVCHK_NAME_RECEIVED, 0, PackName(body + 10));
    return true;
}

void CAurenDevChecker::OnSetState(WPARAM state, LPARAM)
{
    // A late or repeated report must not undo the result.
    if (IsSettled())
        return;
    // The ports are free before anyone can see the result and open them.
    m_outPort.Close();
    m_inPort.Close();
    m_state.store(static_cast<LONG>(state), std::memory_order_release);
    RcdrPostMainWnd(WM_MAINFRM_DEVCHK_CHANGED, 0, 0);
}

void CAurenDevChecker::OnIdentityOk(WPARAM, LPARAM)
{
    // A second identity reply finds the state already moved on, so the name is asked for only
    // once.
    if (GetState() != DEVCHK_IDENTITY)
        return;
    // In the new state before asking: the answer may be back at once.
    m_timeStamp = timeGetTime();
    m_state.store(DEVCHK_NAME, std::memory_order_release);
    SendBody(UnitNameRequestBody, sizeof UnitNameRequestBody);
}

void CAurenDevChecker::OnNameReceived(WPARAM, LPARAM name)
{
    if (GetState() != DEVCHK_NAME)
        return;
    char text[UNIT_NAME_BYTES + 1];
    UnpackName(name, text);
    // Written before the found state is posted. Readers get this text only after seeing that
    // state.
    m_unitText.Format("%s (%s)", OSTREL_MODEL_NAME, text);
    PostToThread(WM_DEVCHK_SET_STATE, DEVCHK_FOUND, 0);
}

// Character i goes into bits 8i and up, so a name starting with "AB" has 0x4241 in its low 16
// bits.
LPARAM CAurenDevChecker::PackName(const BYTE* name)
{
    std::uint64_t packed = 0;
    for (int i = 0; i < UNIT_NAME_BYTES; ++i)
        packed |= std::uint64_t(name[i]) << (8 * i);
    return static_cast<LPARAM>(packed);
}

void CAurenDevChecker::UnpackName(LPARAM packed, char out[UNIT_NAME_BYTES + 1])
{
    const auto bits = static_cast<std::uint64_t>(packed);
    for (int i = 0; i < UNIT_NAME_BYTES; ++i)
        out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    out[UNIT_NAME_BYTES] = 0;
}

// ---------------------------------------------------------------- listener

CAurenDevListener::CAurenDevListener()
{
    // Joins the manager's list on construction, which also builds the manager if this is its first
    // use.
    GetAurenDeviceManager().GetListeners().AddTail(static_cast<LObjLinker<CAurenDevListener>*>(this));
}

CAurenDevListener::~CAurenDevListener()
{
    if (LObjLinkerAnchor* list = GetList())
        list->Remove(this);
}

// ---------------------------------------------------------------- mutexes

CMutexAurenDev::~CMutexAurenDev()
{
    CMutexAurenDev::Unlock();
}

void CMutexAurenDev::Unlock()
{
    LMutex::Unlock();
    m_held = false;
}

// Held for as long as the object lives. FillUnitCombo keeps one while it probes, so that another
// holder of this mutex does not take a brief probe for real use.
CMutexAurenDevChk::CMutexAurenDevChk() : LMutex(DEVICE_CHECK_MUTEX_NAME)
{
    Lock();
}

CMutexAurenDevChk::~CMutexAurenDevChk()
{
    Unlock();
}

// Tries to take the lock named after the unit. False means that the input port is gone or that the
// lock is held elsewhere. On success the caller's mutex keeps the lock until it is released.
bool TryDeviceLock(CAurenDevChecker* checker, CMutexAurenDev& mutex)
{
    if (!checker || !GetMidiInDevices().Find(checker->GetInPortName()))
        return false;
    LVariString name;
    name.Format(DEVICE_LOCK_FORMAT, checker->GetUnitText().GetText());
    const bool held = mutex.RenameAndTryLock(name);
    mutex.SetHeld(held);
    return held;
}

// ---------------------------------------------------------------- manager

CAurenDeviceManager::CAurenDeviceManager()
{
    // Built first, so they outlive the checkers this manager deletes last.
    GetMidiInDevices();
    GetMidiOutDevices();
    GetThreadMidiIn();
    GetThreadExBufferClear();
}

CAurenDeviceManager::~CAurenDeviceManager()
{
    DeleteAll();
}

CAurenDeviceManager& GetAurenDeviceManager()
{
    RcdrCheckSingletonUse("the unit-checker manager");
    static CAurenDeviceManager manager;
    return manager;
}

void CAurenDeviceManager::Scan()
{
    // The old checkers must go first, since they may still hold the ports that the new ones want
    // to open. The Poll that follows lets the listeners see the emptied list.
    DeleteAll();
    Poll();
    LMidiInDevices& inputs = GetMidiInDevices();
    const UINT count = midiInGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        LMidiDevice* device = inputs.GetAt(static_cast<int>(i));
        if (!device || !std::strstr(device->GetName().GetText(), AUREN_PORT_TAG))
            continue;
        // The list owns the checker from here on, and it is deleted by PollChecker or DeleteAll.
        auto* checker = new CAurenDevChecker(device, m_connection);
        m_checkers.AddTail(static_cast<LObjLinker<CAurenDevChecker>*>(checker));
    }
}

void CAurenDeviceManager::Poll()
{
    // Checkers come before listeners, so a listener no longer finds the failed ones in the list.
    m_checkers.Walk<CAurenDevChecker>([this](CAurenDevChecker* c) { PollChecker(c); });
    m_listeners.Walk<CAurenDevListener>([](CAurenDevListener* l) { l->OnAurenDevChanged(); });
}

void CAurenDeviceManager::PollChecker(CAurenDevChecker* checker)
{
    switch (checker->GetState()) {
    case DEVCHK_FOUND:
        // A found checker stays in the list for its names, but it needs no timer or thread any
        // more.
        checker->StopChecking();
        break;
    case DEVCHK_NOT_UNIT:
        m_checkers.Remove(static_cast<LObjLinker<CAurenDevChecker>*>(checker));
        delete checker;
        break;
    default:
        break;
    }
}

void CAurenDeviceManager::DeleteAll()
{
    m_checkers.Walk<CAurenDevChecker>([this](CAurenDevChecker* c) {
        m_checkers.Remove(static_cast<LObjLinker<CAurenDevChecker>*>(c));
        delete c;
    });
}

CAurenDevChecker* CAurenDeviceManager::Find(LPCSTR inPortName) const
{
    if (!inPortName)
        return nullptr;
    for (LObjLinkerNode* p = m_checkers.GetHead(); p; p = p->GetNext()) {
        CAurenDevChecker* c = LObjLinker<CAurenDevChecker>::FromNode(p);
        if (c->GetInPortName().Equals(inPortName))
            return c;
    }
    return nullptr;
}

// Positions count all checkers, settled or not, just as the item data in FillUnitCombo does. They
// hold only until the list changes.
CAurenDevChecker* CAurenDeviceManager::GetAt(int position) const
{
    int i = 0;
    for (LObjLinkerNode* p = m_checkers.GetHead(); p; p = p->GetNext(), ++i) {
        if (i == position)
            return LObjLinker<CAurenDevChecker>::FromNode(p);
    }
    return nullptr;
}

namespace {

// The combo box's select-string search: the first item after `after` whose
// text begins with the prefix, wrapping round to `after` itself; -1 for none.
int FindItemByPrefix(const CUnitComboBox& combo, int after, LPCSTR prefix)
{
    const int count = combo.GetCount();
    const size_t n = std::strlen(prefix);
    LVariString text;
    for (int k = 1; k <= count; ++k) {
        // With 3 items and a start of 0 the order is 1, 2, 0, so the starting item is tried last.
        // An empty box never gets here, so there is no division by zero.
        const int i = (after + k) % count;
        if (combo.GetItemText(i, text) && std::strncmp(text.GetText(), prefix, n) == 0)
            return i;
    }
    return -1;
}

}  // namespace

void CAurenDeviceManager::FillUnitCombo(CUnitComboBox& combo)
{
    LVariString remembered;
    // The selection is read before the box is emptied. The "used" suffix is dropped, so the unit
    // is found again even if its use has changed since.
    const int selected = combo.GetCurSel();
    if (selected >= 0 && combo.GetItemText(selected, remembered))
        remembered.Replace(UNIT_USED_SUFFIX, "");
    else
        remembered.Assign("");

    combo.ResetContent();
    CMutexAurenDevChk checking;

    // Counts skipped checkers as well. If the second of three is not a found unit, the two items
    // carry 0 and 2, which GetAt can look up.
    int position = 0;
    for (LObjLinkerNode* p = m_checkers.GetHead(); p; p = p->GetNext(), ++position) {
        CAurenDevChecker* c = LObjLinker<CAurenDevChecker>::FromNode(p);
        if (c->GetState() != DEVCHK_FOUND)
            continue;
        LVariString text(c->GetUnitText());
        CMutexAurenDev probe;
        // The lock is taken only to see whether it is free and is given back at once, so filling
        // the box reserves no unit.
        if (TryDeviceLock(c, probe))
            probe.Unlock();
        else
            text.Append(UNIT_USED_SUFFIX);
        const int item = combo.AddString(text);
        combo.SetItemData(item, static_cast<DWORD_PTR>(position));
    }

    if (combo.GetCount() == 0)
        return;
    int pick = -1;
    if (!remembered.IsEmpty()) {
        pick = FindItemByPrefix(combo, 0, remembered);
        if (pick < 0) {
            LVariString used(remembered);
            used.Append(UNIT_USED_SUFFIX);
            pick = FindItemByPrefix(combo, 0, used);
        }
    }
    // If the remembered unit is gone, or nothing was selected before, the first item is chosen.
    combo.SetCurSel(pick >= 0 ? pick : 0);
}
