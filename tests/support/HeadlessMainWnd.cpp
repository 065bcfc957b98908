/*
 * Runs the recorder's main window without a real window, so that tests drive its messages, timer,
 * device notices and exit directly. Posts from any thread go into one shared, locked queue, and
 * Pump hands them in order, on the thread that calls it, to a handler set by the test or to the
 * default step. When the platform clock passes the due time, the window pumps the queue and then
 * runs one tick, which flushes the notifiers, runs the periodicals and counts down a device scan.
 * Construction opens the queue before it installs the hook and starts the services; destruction
 * stops the services first and then drains and closes the queue.
 */
#include "tests/support/HeadlessMainWnd.h"

#include <chrono>
#include <set>

#include "foundation/LPeriodical.h"
#include "foundation/LPrmListener.h"
#include "midi/LMidiDevice.h"
#include "platform/kernel.h"
#include "platform/mmtimer.h"
#include "recorder/AurenDevice.h"
#include "recorder/LevelMeter.h"
#include "recorder/LibMsgManager.h"
#include "recorder/MarkerManager.h"
#include "recorder/OnlineManager.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/PrmNotifier.h"
#include "recorder/SongStart.h"
#include "recorder/TransportCtrl.h"

namespace {

// A device notice, re-posted so that it is handled on the UI thread.
constexpr UINT WM_HEADLESS_DEVICECHANGE = WM_APP + 0x7F00;
// Alerts from this source with code 0 or 1 are also logged in m_processing, as true for 0 and
// false for 1.
constexpr int kAlertSourceProcessing = 5;

// These messages carry a pointer in lParam, so they are queued only when something will take it
// over. Otherwise the post returns false and the sender knows that the hand-over did not happen.
bool CarriesList(UINT message)
{
    return message == WM_MAINFRM_PRJLIST_READY || message == WM_MAINFRM_PRJ_ENTRY ||
           message == WM_MAINFRM_SONGLIST_READY || message == WM_MAINFRM_SONG_ENTRY;
}

// The window's queue. It outlives every window (and every thread that might
// still post), so a late post finds it closed instead of finding nothing.
struct Mailbox {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::deque<HeadlessMainWnd::Message> queue;
    // List hand-overs that have a receiver; the others are refused.
    std::set<UINT> accepted;
};

Mailbox& Box()
{
    // Allocated once and never deleted, so destruction of statics at program exit cannot take the
    // mutex away from a thread that is still posting.
    static Mailbox* box = new Mailbox;
    return *box;
}

bool PostToBox(UINT message, WPARAM wParam, LPARAM lParam)
{
    Mailbox& box = Box();
    {
        // The open and accepted checks share one lock with the push. A window that closes, or a
        // handler that is removed, therefore cannot slip in between the check and the queueing.
        std::lock_guard<std::mutex> lock(box.m);
        if (!box.open || (CarriesList(message) && !box.accepted.count(message)))
            return false;
        box.queue.push_back({message, wParam, lParam});
    }
    box.cv.notify_all();
    return true;
}

bool TakeFromBox(HeadlessMainWnd::Message& m)
{
    Mailbox& box = Box();
    std::lock_guard<std::mutex> lock(box.m);
    if (box.queue.empty())
        return false;
    // The message is copied out and the lock released before anyone handles it, so a handler may
    // post again without deadlock.
    m = box.queue.front();
    box.queue.pop_front();
    return true;
}

class MailboxHook : public CRcdrMainWndHook {
public:
    bool PostMainWndMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return PostToBox(message, wParam, lParam);
    }
};

MailboxHook& Hook()
{
    static MailboxHook* hook = new MailboxHook;
    return *hook;
}

}  // namespace

// Each step is a replaceable function, and an empty one is skipped wherever it is used. A test can
// therefore swap or clear single steps and keep the rest of the program's behaviour.
HeadlessMainWndSteps DefaultHeadlessSteps()
{
    HeadlessMainWndSteps s;
    s.deliverPrjCtrlResult = [](int kind, int command, int value) { CPrjCtrlResListener::NotifyAll(kind, command, value); };
    // The online manager and the list worker.
    s.resetPrmToOffline = [] { ResetPrmToOffline(); };
    s.startListWorker = [] { GetLibMsgManager().Start(); };
    s.startOnlineManager = [] { GetOnlineManager().Start(); };
    s.checkDevices = [] { GetOnlineManager().CheckDevices(); };
    // The periodical is called by hand right after the request, so the manager gets its turn
    // before OnPowerBroadcast deletes the devices instead of at a later tick.
    s.suspend = [] {
        if (GetOnlineManager().IsOnline()) {
            GetOnlineManager().RequestOffline();
            GetOnlineManager().OnPeriodical();
        }
    };
    // The program's exit closes the connection; the next window starts offline
    // again, as a new run of the program would.
    s.closeOnline = [] {
        GetOnlineManager().Close();
        SetRcdrOnlineState(ONLINE_OFFLINE);
    };
    s.stopListWorker = [] { GetLibMsgManager().Stop(); };
    s.openUnit = [](const LVariString& inPortName) { GetOnlineManager().Open(inPortName, false); };
    s.goOffline = [] { GetOnlineManager().RequestOffline(); };
    s.requestLibMsg = [](int index, int dumpType) { GetOnlineManager().RequestLibMsg(index, dumpType); };
    // The level meters: thread and redraw periodical from the window's creation to the exit.
    s.startLevelMeters = [] { GetLevelMeterManager().Start(); };
    s.stopLevelMeters = [] { GetLevelMeterManager().Stop(); };
    // The lists and markers: the hand-overs of the list worker, the marker manager's frame-rate listener.
    s.bindMarkers = [] { GetMarkerManager().Bind(); };
    // The list steps cast lParam straight back to a pointer, so the sender must have posted
    // exactly this type.
    s.prjListReady = [](LPARAM list) { GetPrjListManager().SetList(reinterpret_cast<CProjectList*>(list)); };
    s.prjEntry = [](int index, LPARAM entry) {
        GetPrjListManager().SetEntry(index, reinterpret_cast<_project_info*>(entry));
    };
    s.songListReady = [](LPARAM list) { GetSongListManager().SetList(reinterpret_cast<CSongList*>(list)); };
    s.songEntry = [](int index, LPARAM entry) {
        GetSongListManager().SetEntry(index, reinterpret_cast<_song_info*>(entry));
    };
    // The song-start service, the transport controller and the remote-request message.
    s.startSongStart = [] { GetPrmRwSongStart().Start(); };
    s.startTransport = [] { GetTransportCtrl().Start(); };
    s.remoteRequest = [](int code) { SendRcdrReqTransTo(GetTxMidiHandler(), code); };
    return s;
}

// ---------------------------------------------------------------- life

HeadlessMainWnd::HeadlessMainWnd(HeadlessMainWndSteps steps) : m_steps(std::move(steps))
{
    // The constructing thread becomes the UI thread. Clock callbacks on other threads are ignored
    // later on by comparing with this id.
    m_threadId = GetCurrentThreadId();
    {
        Mailbox& box = Box();
        std::lock_guard<std::mutex> lock(box.m);
        box.open = true;
        // The queue is shared by successive windows, so leftovers and acceptances of an earlier
        // one are dropped before this one starts.
        box.queue.clear();
        box.accepted.clear();
        // A list message is accepted from the start only if its default step exists; SetHandler
        // can change that later.
        if (m_steps.prjListReady)
            box.accepted.insert(WM_MAINFRM_PRJLIST_READY);
        if (m_steps.prjEntry)
            box.accepted.insert(WM_MAINFRM_PRJ_ENTRY);
        if (m_steps.songListReady)
            box.accepted.insert(WM_MAINFRM_SONGLIST_READY);
        if (m_steps.songEntry)
            box.accepted.insert(WM_MAINFRM_SONG_ENTRY);
    }
    SetRcdrUiThreadId(m_threadId);
    SetRcdrMainWndHook(&Hook());
    m_ui.Install();

    // The application, before its window.
    m_previousVarNotifier = GetCurPrmVarNotifier();
    // Installed before the song-start service and the window's own steps run, and put back by the
    // destructor.
    SetCurPrmVarNotifier(&PrmVarNotifier());
    if (m_steps.startSongStart)
        m_steps.startSongStart();

    OnCreate();

    // The application, after its window.
    if (m_steps.startListWorker)
        m_steps.startListWorker();
    if (m_steps.startOnlineManager)
        m_steps.startOnlineManager();
    if (m_steps.armDeviceScan)
        ArmDeviceScan();
}

void HeadlessMainWnd::OnCreate()
{
    m_deviceNotify = midiSubscribeDeviceChange(&HeadlessMainWnd::DeviceChangeProc, 0);
    // The 10 ms timer.
    m_nextDue = PlatformClockNow() + kTimerMs;
    m_timerOn = true;
    HMIPeriodicalService.SetLastTick(timeGetTime());
    // From here on, a step that advances the clock on this thread can already cause a tick, even
    // before the remaining steps have run.
    PlatformAddClockListener(this);

    if (m_steps.startLevelMeters)
        m_steps.startLevelMeters();
    if (m_steps.startTransport)
        m_steps.startTransport();
    if (m_steps.bindMarkers)
        m_steps.bindMarkers();
    if (m_steps.resetPrmToOffline)
        m_steps.resetPrmToOffline();
}

HeadlessMainWnd::~HeadlessMainWnd()
{
    // The application's exit.
    GetAurenDeviceManager().DeleteAll();
    if (m_steps.closeOnline)
        m_steps.closeOnline();
    if (m_steps.stopListWorker)
        m_steps.stopListWorker();
    if (m_steps.stopLevelMeters)
        m_steps.stopLevelMeters();

    // The window goes.
    if (m_deviceNotify)
        midiUnsubscribeDeviceChange(m_deviceNotify);
    // No tick may run during the pumps below, because the services it would drive have been
    // stopped.
    m_timerOn = false;
    PlatformRemoveClockListener(this);
    // The queue is still open here, so messages that handlers post while it drains are handled
    // too.
    Pump();
    {
        Mailbox& box = Box();
        std::lock_guard<std::mutex> lock(box.m);
        box.open = false;
    }
    // With the queue closed, handlers can add nothing more, so this pass leaves it empty and
    // pointers still in it reach their handlers.
    Pump();   // whatever came in before the close
    m_ui.Uninstall();
    // A hook that someone else has installed in the meantime stays in place.
    if (GetRcdrMainWndHook() == &Hook())
        SetRcdrMainWndHook(nullptr);
    SetCurPrmVarNotifier(m_previousVarNotifier);
    SetRcdrUiThreadId(0);
}

// ---------------------------------------------------------------- messages

bool HeadlessMainWnd::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostToBox(message, wParam, lParam);
}

void HeadlessMainWnd::SetHandler(UINT message, Handler handler)
{
    // Acceptance follows the handler: setting one opens the queue to this list message, an empty
    // one closes it. The lock covers the accepted set alone; m_handlers is used without it and
    // belongs to the UI thread.
    if (CarriesList(message)) {
        Mailbox& box = Box();
        std::lock_guard<std::mutex> lock(box.m);
        if (handler)
            box.accepted.insert(message);
        else
            box.accepted.erase(message);
    }
    if (handler)
        m_handlers[message] = std::move(handler);
    else
        m_handlers.erase(message);
}

// Runs until the queue is empty, including messages posted by the handlers on the way. The count
// returned includes device notices, which Handled() does not show.
int HeadlessMainWnd::Pump()
{
    int n = 0;
    Message m;
    while (TakeFromBox(m)) {
        Dispatch(m);
        ++n;
    }
    return n;
}

// Pumps first, then asks the condition, then looks at the time, so even a timeout of 0 handles
// what is queued and tests the condition once. The timeout is real time and does not depend on the
// platform clock.
bool HeadlessMainWnd::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Mailbox& box = Box();
    for (;;) {
        Pump();
        if (done())
            return true;
        std::unique_lock<std::mutex> lock(box.m);
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // Woken by a post; the condition may also turn true on another thread.
        box.cv.wait_for(lock, std::chrono::milliseconds(1), [&] { return !box.queue.empty(); });
    }
}

int HeadlessMainWnd::HandledCount(UINT message) const
{
    int n = 0;
    for (const Message& m : m_handled)
        n += m.message == message ? 1 : 0;
    return n;
}

void HeadlessMainWnd::Dispatch(const Message& m)
{
    if (m.message == WM_HEADLESS_DEVICECHANGE) {
        OnDeviceChange(static_cast<UINT>(m.wParam));
        return;
    }
    // Recorded before the handler runs, so a handler that asks HandledCount already sees its own
    // message. A handler set by the test replaces the default completely, including the release of
    // whatever lParam owns.
    m_handled.push_back(m);
    auto it = m_handlers.find(m.message);
    if (it != m_handlers.end())
        it->second(m.wParam, m.lParam);
    else
        DefaultHandler(m);
}

void HeadlessMainWnd::DefaultHandler(const Message& m)
{
    switch (m.message) {
    case WM_MAINFRM_DEVCHK_CHANGED:
        GetAurenDeviceManager().Poll();
        break;
    // The message owns a heap-allocated name. The step gets a reference that is valid during the
    // call, and the name is deleted here even if there is no step.
    case WM_MAINFRM_OPEN_UNIT: {
        auto* name = reinterpret_cast<LVariString*>(m.lParam);
        if (!name)
            break;
        m_openRequests.push_back(name->GetText());
        if (m_steps.openUnit)
            m_steps.openUnit(*name);
        delete name;
        break;
    }
    case WM_MAINFRM_GO_OFFLINE:
        if (m_steps.goOffline)
            m_steps.goOffline();
        break;
    case WM_MAINFRM_REQ_LIBMSG:
        // The index travels in lParam and the dump type in wParam, the other way round from the
        // list entries.
        if (m_steps.requestLibMsg)
            m_steps.requestLibMsg(static_cast<int>(m.lParam), static_cast<int>(m.wParam));
        break;
    case WM_MAINFRM_PRJLIST_READY:
        if (m_steps.prjListReady)
            m_steps.prjListReady(m.lParam);
        break;
    case WM_MAINFRM_PRJ_ENTRY:
        if (m_steps.prjEntry)
            m_steps.prjEntry(static_cast<int>(m.wParam), m.lParam);
        break;
    case WM_MAINFRM_SONGLIST_READY:
        if (m_steps.songListReady)
            m_steps.songListReady(m.lParam);
        break;
    case WM_MAINFRM_SONG_ENTRY:
        if (m_steps.songEntry)
            m_steps.songEntry(static_cast<int>(m.wParam), m.lParam);
        break;
    case WM_MAINFRM_PRJCTRL_RESULT:
        // The high word of lParam is a signed kind and the low word an unsigned value: 0xFFFF0002
        // gives kind -1 and value 2.
        if (m_steps.deliverPrjCtrlResult)
            m_steps.deliverPrjCtrlResult(static_cast<SHORT>((m.lParam >> 16) & 0xFFFF), static_cast<int>(m.wParam),
                                         static_cast<int>(m.lParam & 0xFFFF));
        break;
    case WM_MAINFRM_REMOTE_REQUEST:
        if (m_steps.remoteRequest)
            m_steps.remoteRequest(static_cast<int>(m.wParam));
        break;
    case WM_MAINFRM_ALERT: {
        Alert a;
        a.show = m.wParam == 1;
        // Packed the same way: 0x00050001 is source 5, code 1, which adds false to m_processing.
        a.source = static_cast<SHORT>((m.lParam >> 16) & 0xFFFF);
        a.code = static_cast<int>(m.lParam & 0xFFFF);
        m_alerts.push_back(a);
        if (a.show && a.source == kAlertSourceProcessing && (a.code == 0 || a.code == 1))
            m_processing.push_back(a.code == 0);
        break;
    }
    default:
        // Window-side messages (fit, auto map, song load and delete, splitter):
        // recorded in Handled() only.
        break;
    }
}

// ---------------------------------------------------------------- timer

void HeadlessMainWnd::Tick()
{
    // A callback that advances the clock or calls Tick again must not start a second tick inside
    // this one.
    if (m_inTick)
        return;
    m_inTick = true;
    ++m_ticks;
    // Recorder parameters go first, so that variable changes raised by their listeners are
    // delivered by the next flush within the same tick.
    GetPrmNotifier().Flush();
    PrmVarNotifier().Flush();
    HMIPeriodicalService.DoTick();
    m_ui.FlushPaneRedraws();
    // Zero means no scan is pending. A notice sets 1, the next two ticks raise it to 2 and 3, and
    // the third tick finds 3 and scans. A further notice sets it back to 1, so a burst leads to
    // one scan after it settles.
    if (m_scanCountdown != 0) {
        const int old = m_scanCountdown++;
        if (old > 2) {
            // Cleared before the scan, so a notice handled during the scan arms a new one.
            m_scanCountdown = 0;
            CheckDevices();
        }
    }
    m_inTick = false;
}

void HeadlessMainWnd::CheckDevices()
{
    ++m_scans;
    if (m_steps.checkDevices)
        m_steps.checkDevices();
}

// Reports the first due time strictly after now without moving the schedule. With 10 ms steps, a
// due time of 100 gives 130 at now = 125, and 110 at now = 100.
bool HeadlessMainWnd::NextDueAfter(std::uint64_t now, std::uint64_t* due)
{
    if (!m_timerOn || GetCurrentThreadId() != m_threadId)
        return false;
    if (m_nextDue > now + kTimerMs)   // the clock was set back
        m_nextDue = now + kTimerMs;
    std::uint64_t d = m_nextDue;
    if (d <= now)
        d += ((now - d) / kTimerMs + 1) * kTimerMs;
    *due = d;
    return true;
}

void HeadlessMainWnd::OnClockAdvanced(std::uint64_t now)
{
    if (!m_timerOn || m_inTick || GetCurrentThreadId() != m_threadId)
        return;
    // A due time more than one period ahead means the clock went back; without this the timer
    // would stand still until the old time was reached again.
    if (m_nextDue > now + kTimerMs)
        m_nextDue = now + kTimerMs;
    if (now < m_nextDue)
        return;
    // However far the clock jumped, one tick runs and the missed ones are dropped, while the grid
    // is kept: due at 100 and now 135 gives 140. It moves before Pump, so a handler that advances
    // the clock does not meet the same due time again.
    m_nextDue += ((now - m_nextDue) / kTimerMs + 1) * kTimerMs;
    // A message loop between timer messages.
    if (!m_holdMessages)
        Pump();
    Tick();
}

// ---------------------------------------------------------------- devices and power

void CALLBACK HeadlessMainWnd::DeviceChangeProc(UINT change, DWORD_PTR)
{
    // Touches nothing but the queue, so it does not matter which thread calls it. A notice that
    // arrives after the close is dropped.
    PostToBox(WM_HEADLESS_DEVICECHANGE, change, 0);
}

void HeadlessMainWnd::OnDeviceChange(UINT event, bool captureInterface)
{
    if ((event == MIDI_DEVICE_ARRIVAL || event == MIDI_DEVICE_REMOVAL) && captureInterface)
        m_scanCountdown = 1;
}

void HeadlessMainWnd::OnPowerBroadcast(UINT event)
{
    switch (event) {
    case PBT_APMSUSPEND:
    case PBT_APMSTANDBY:
        // The connection is taken offline while its devices still exist; deleting them comes
        // second.
        if (m_steps.suspend)
            m_steps.suspend();
        GetAurenDeviceManager().DeleteAll();
        break;
    case PBT_APMRESUMESUSPEND:
    case PBT_APMRESUMESTANDBY:
        // Scans at once instead of arming the countdown.
        CheckDevices();
        break;
    default:
        break;
    }
}
