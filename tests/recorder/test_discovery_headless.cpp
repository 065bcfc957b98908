// The headless main window: its tick, its device-scan countdown, its messages
// and the unit-selection dialog it stands in for.
#include "tests/recorder/discovery_test_util.h"

#include "foundation/LPaneBase.h"
#include "foundation/LPeriodical.h"
#include "foundation/LPrmListener.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrUiHooks.h"

using namespace disctest;

namespace {

using Log = std::vector<std::string>;

class LoggingListener : public LPrmListener {
public:
    LoggingListener(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    bool OnNotify() override
    {
        m_log.push_back(m_name);
        return false;
    }

private:
    Log& m_log;
    std::string m_name;
};

// Its interval equals the window's timer period, so it is due on each tick that the clock drives
// and marks that tick in the log.
class LoggingPeriodical : public LHMIPeriodical {
public:
    explicit LoggingPeriodical(Log& log) : m_log(log)
    {
        SetInterval(HeadlessMainWnd::kTimerMs);
        ArmPeriodical();
    }
    void OnPeriodical() override { m_log.push_back("periodical"); }

private:
    Log& m_log;
};

class LoggingPane : public LPaneBase {
public:
    explicit LoggingPane(Log& log) : m_log(log) {}
    void Redraw() override { m_log.push_back("redraw"); }

private:
    Log& m_log;
};

// Starts from the default steps and replaces those that the order tests look at with log entries.
// The lambdas keep a reference to the log, so the log must outlive the window that runs them.
HeadlessMainWndSteps LoggingSteps(Log& log)
{
    HeadlessMainWndSteps s = DefaultHeadlessSteps();
    s.checkDevices = [&log] { log.push_back("scan"); };
    s.startSongStart = [&log] { log.push_back("song start"); };
    s.startLevelMeters = [&log] { log.push_back("level meters"); };
    s.startTransport = [&log] { log.push_back("transport"); };
    s.bindMarkers = [&log] { log.push_back("markers"); };
    s.resetPrmToOffline = [&log] { log.push_back("offline reset"); };
    s.startListWorker = [&log] { log.push_back("list worker"); };
    s.startOnlineManager = [&log] { log.push_back("online manager"); };
    s.closeOnline = [&log] { log.push_back("close online"); };
    s.stopListWorker = [&log] { log.push_back("stop list worker"); };
    s.stopLevelMeters = [&log] { log.push_back("stop level meters"); };
    return s;
}

// The window goes before what its steps write to.
class HeadlessTest : public DiscoveryTest {
protected:
    // wnd belongs to the base class and would be destroyed after log and calls. The closing steps
    // write to log from the window's destructor, so the window has to go here, while both members
    // still exist.
    ~HeadlessTest() override { wnd.reset(); }
    Log log;
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(HeadlessTest, WindowStartsAndStopsInTheApplicationsOrder)
{
    wnd = std::make_unique<HeadlessMainWnd>(LoggingSteps(log));
    EXPECT_EQ(GetRcdrUiThreadId(), GetCurrentThreadId());
    EXPECT_EQ(GetCurPrmVarNotifier(), &PrmVarNotifier());
    // The constructor runs the whole start sequence itself; no tick or pump is needed.
    EXPECT_EQ(log, (Log{"song start", "level meters", "transport", "markers", "offline reset", "list worker",
                        "online manager"}));
    log.clear();
    wnd.reset();
    EXPECT_EQ(log, (Log{"close online", "stop list worker", "stop level meters"}));
    // The window also withdraws its thread ID, which is why the post below is refused instead of
    // being queued for nobody.
    EXPECT_EQ(GetRcdrUiThreadId(), 0u);
    EXPECT_FALSE(RcdrPostMainWnd(WM_MAINFRM_DEVCHK_CHANGED, 0, 0));   // no window, no post
}

TEST_F(HeadlessTest, TickRunsItsStepsInOrder)
{
    HeadlessMainWndSteps steps = LoggingSteps(log);
    // Keeps the start-up scan from being armed, so that the countdown begins at the ArmDeviceScan
    // call below.
    steps.armDeviceScan = false;
    wnd = std::make_unique<HeadlessMainWnd>(std::move(steps));
    log.clear();

    LoggingListener prm(log, "recorder parameters"), var(log, "program variables");
    GetPrmNotifier().AttachToAll(&prm);
    PrmVarNotifier().AttachToAll(&var);
    LoggingPeriodical periodical(log);
    LoggingPane pane(log);

    // Everything due at once, marked in the opposite order.
    wnd->ArmDeviceScan();
    wnd->Tick();
    wnd->Tick();
    log.clear();
    RcdrRedrawPaneLater(&pane);
    PrmVarNotifier().NotifyAll();
    GetPrmNotifier().NotifyAll();
    // One timer period gives one tick, which must handle all five in its own fixed order and not
    // in the order they were marked.
    PlatformAdvanceClock(HeadlessMainWnd::kTimerMs);
    EXPECT_EQ(log, (Log{"recorder parameters", "program variables", "periodical", "redraw", "scan"}));

    // Nothing marked: only the periodical.
    log.clear();
    // Marks last for one tick: the notifications, the redraw and the scan must not come back
    // without being requested again.
    PlatformAdvanceClock(HeadlessMainWnd::kTimerMs);
    EXPECT_EQ(log, Log{"periodical"});
    EXPECT_EQ(wnd->Ui().PendingRedraws(), 0);
}

TEST_F(HeadlessTest, DeviceScanCountdown)
{
    HeadlessMainWndSteps steps = LoggingSteps(log);
    steps.checkDevices = [this] { log.push_back("scan"); };
    wnd = std::make_unique<HeadlessMainWnd>(std::move(steps));   // armed at start-up
    // With a 10 ms timer this makes two ticks, one short of the scan.
    PlatformAdvanceClock(20);
    EXPECT_EQ(wnd->ScanCount(), 0);
    PlatformAdvanceClock(10);   // the third tick
    EXPECT_EQ(wnd->ScanCount(), 1);
    // After the scan the countdown rests at 0 and does not start over by itself.
    PlatformAdvanceClock(100);
    EXPECT_EQ(wnd->ScanCount(), 1);
    EXPECT_EQ(wnd->GetScanCountdown(), 0);

    // Two device events within three ticks give one scan, three ticks after the second.
    wnd->OnDeviceChange(MIDI_DEVICE_ARRIVAL);
    PlatformAdvanceClock(20);
    wnd->OnDeviceChange(MIDI_DEVICE_REMOVAL);
    PlatformAdvanceClock(20);
    EXPECT_EQ(wnd->ScanCount(), 1);
    PlatformAdvanceClock(10);
    EXPECT_EQ(wnd->ScanCount(), 2);
    PlatformAdvanceClock(100);
    EXPECT_EQ(wnd->ScanCount(), 2);

    // Other events, or a device that is no capture interface, arm nothing.
    wnd->OnDeviceChange(0x0007);
    wnd->OnDeviceChange(MIDI_DEVICE_ARRIVAL, false);
    PlatformAdvanceClock(100);
    EXPECT_EQ(wnd->ScanCount(), 2);

    // A MIDI device coming and going is such an event.
    SimUnit& u = AddUnit(1, UnitName('A'));
    PlatformAdvanceClock(30);
    EXPECT_EQ(wnd->ScanCount(), 3);
    u.device.Unplug();
    PlatformAdvanceClock(30);
    EXPECT_EQ(wnd->ScanCount(), 4);
}

TEST_F(HeadlessTest, WindowMessagesReachTheirSteps)
{
    HeadlessMainWndSteps steps = DefaultHeadlessSteps();
    steps.armDeviceScan = false;
    steps.prjListReady = nullptr;   // no receiver: the window refuses the hand-over
    steps.requestLibMsg = [&](int index, int type) {
        calls.push_back("lib " + std::to_string(index) + " " + std::to_string(type));
    };
    steps.deliverPrjCtrlResult = [&](int kind, int command, int value) {
        calls.push_back("result " + std::to_string(kind) + " " + std::to_string(command) + " " +
                        std::to_string(value));
    };
    steps.goOffline = [&] { calls.push_back("offline"); };
    steps.remoteRequest = [&](int code) { calls.push_back("remote " + std::to_string(code)); };
    wnd = std::make_unique<HeadlessMainWnd>(std::move(steps));

    // The two halves change places on the way: the index comes from LPARAM and the type from
    // WPARAM, so the step logs 16383 before 17.
    EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_REQ_LIBMSG, 17, 0x3FFF));
    // WPARAM is the command. LPARAM holds the kind in its upper 16 bits and the value in the lower
    // ones, and the kind must come out signed: FFFF is -1, while 0x1234 is 4660.
    EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_PRJCTRL_RESULT, 8, LPARAM(-1) << 16 | 0x1234));
    EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_GO_OFFLINE, 0, 0));
    EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_REMOTE_REQUEST, 3, 0));
    // WPARAM says whether to show the alert; LPARAM holds the source above bit 16 and the code
    // below. Source 5 is also noted as a processing notice, where code 0 gives true and code 1
    // gives false. The third alert, from source 2, adds no such notice.
    EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_ALERT, 1, 5 << 16 | 0));
    EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_ALERT, 1, 5 << 16 | 1));
    EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_ALERT, 0, 2 << 16 | 7));
    // Once the post is accepted, the string belongs to the window; after a refusal it would still
    // belong to the poster.
    EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(new LVariString("port"))));
    // A list hand-over without a receiver is refused: its poster keeps it.
    EXPECT_FALSE(RcdrPostMainWnd(WM_MAINFRM_PRJLIST_READY, 0, 1));
    int lists = 0;
    wnd->SetHandler(WM_MAINFRM_SONG_ENTRY, [&](WPARAM index, LPARAM entry) { lists += int(index) + int(entry); });
    EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_SONG_ENTRY, 2, 40));

    // Eight posts above and the song entry make nine; the refused list was never queued.
    EXPECT_EQ(wnd->Pump(), 9);
    EXPECT_EQ(calls, (std::vector<std::string>{"lib 16383 17", "result -1 8 4660", "offline", "remote 3"}));
    EXPECT_EQ(wnd->ProcessingNotices(), (std::vector<bool>{true, false}));
    ASSERT_EQ(wnd->Alerts().size(), 3u);
    EXPECT_FALSE(wnd->Alerts()[2].show);
    EXPECT_EQ(wnd->Alerts()[2].source, 2);
    EXPECT_EQ(wnd->Alerts()[2].code, 7);
    EXPECT_EQ(wnd->OpenRequests(), std::vector<std::string>{"port"});
    EXPECT_EQ(lists, 42);
}

namespace {

// Checks the thread on each call and keeps a failure: once a result has come in on another thread,
// onUiThread stays false.
class ResultRecorder : public CPrjCtrlResListener {
public:
    bool OnPrjCtrlResult(int command, int kind, int value) override
    {
        onUiThread = onUiThread && IsRcdrUiThread();
        results.push_back({command, kind, value});
        return true;
    }
    std::vector<std::vector<int>> results;
    bool onUiThread = true;
};

}  // namespace

// A project-control result from another thread is delivered on the UI thread.
TEST_F(HeadlessTest, ResultsReachTheirListenersOnTheUiThread)
{
    HeadlessMainWndSteps steps = DefaultHeadlessSteps();
    steps.armDeviceScan = false;
    wnd = std::make_unique<HeadlessMainWnd>(std::move(steps));
    ResultRecorder listener;
    listener.Attach();
    // The thread is joined before the check, so an empty list shows that the result was queued and
    // not delivered on the calling thread. NotifyAll takes the kind first, the listener gets the
    // command first: -2, 13 arrives as 13, -2.
    std::thread([] { CPrjCtrlResListener::NotifyAll(-2, 13, 0x7F); }).join();
    EXPECT_TRUE(listener.results.empty());
    EXPECT_EQ(wnd->Pump(), 1);
    EXPECT_EQ(listener.results, (std::vector<std::vector<int>>{{13, -2, 0x7F}}));
    EXPECT_TRUE(listener.onUiThread);
    // The listener is a local, so it must leave the listener list before it goes out of scope.
    listener.Detach();
}

// Posts from other threads, also while the window goes away.
TEST_F(HeadlessTest, PostsFromOtherThreadsArePumped)
{
    HeadlessMainWndSteps steps = DefaultHeadlessSteps();
    steps.armDeviceScan = false;
    wnd = std::make_unique<HeadlessMainWnd>(std::move(steps));
    std::atomic<int> accepted{0};
    std::thread poster([&] {
        for (int i = 0; i < 200; ++i) {
            auto* name = new LVariString("x");
            // Ownership follows the answer: an accepted string is the window's to delete, a
            // refused one is deleted here. Each of the 200 strings has just one owner, whichever
            // way the window's end falls.
            if (RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(name)))
                ++accepted;
            else
                delete name;
        }
    });
    // The outcome is stored and checked after the join. An ASSERT here could return while the
    // thread is still joinable, and destroying such a std::thread ends the program.
    const bool pumped = wnd->PumpUntil([&] { return accepted.load() >= 100; });
    // At least 100 posts are in when pumping succeeds, and the poster may still be at work, so the
    // window closes in the middle of the traffic.
    wnd.reset();   // the rest is handled or refused
    poster.join();
    EXPECT_TRUE(pumped);
}

TEST_F(HeadlessTest, UnitDialogOpensTheChosenPort)
{
    HeadlessMainWndSteps steps = DefaultHeadlessSteps();
    wnd = std::make_unique<HeadlessMainWnd>(std::move(steps));
    FakeUiHooks& ui = wnd->Ui();

    // No unit: OK explains and the dialog stays.
    RcdrShowUnitSelection();
    ASSERT_NE(ui.UnitDialog(), nullptr);
    // The press itself succeeds, but with no unit to open it brings up a message box and leaves
    // the dialog open.
    EXPECT_TRUE(ui.PressUnitDialogOk());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, FakeUiHooks::kCannotFindText);
    EXPECT_EQ(ui.MessageBoxes()[0].style, 0u);
    ASSERT_NE(ui.UnitDialog(), nullptr);
    ui.PressUnitDialogCancel();

    // B answers later than A; A's selection survives B's arrival before it.
    SimFaults slow;
    slow.replyDelayMs = 500;
    AddUnit(1, UnitName('B'), slow);
    AddUnit(2, UnitName('A'));
    Run(30);   // the scan after the arrivals
    Run(1100);
    // A has both its answers, while B's identity reply is held for 500 ms, so B is still in the
    // identity state and missing from the list.
    ASSERT_TRUE(wnd->PumpUntil([] { return States() == std::vector<LONG>{DEVCHK_IDENTITY, DEVCHK_FOUND}; }));
    RcdrShowUnitSelection();
    FakeUnitDialog* dialog = ui.UnitDialog();
    EXPECT_EQ(dialog->Combo().Texts(), std::vector<std::string>{UnitText(UnitName('A'))});
    // The delays add up because the name is asked for after the identity reply has come: 500 ms
    // for each makes 1000 ms.
    Run(1000);   // both of B's answers are 500 ms late
    ASSERT_TRUE(AllFound());
    EXPECT_EQ(dialog->Combo().Texts(),
              (std::vector<std::string>{UnitText(UnitName('B')), UnitText(UnitName('A'))}));
    // B has the lower port and goes in front, so A moves from position 0 to 1. The selection has
    // to follow the text, not the position.
    EXPECT_EQ(dialog->Combo().SelectedText(), UnitText(UnitName('A')));

    // OK hands over the input port's name, not the unit text.
    EXPECT_TRUE(ui.PressUnitDialogOk());
    EXPECT_EQ(ui.UnitDialog(), nullptr);
    wnd->Pump();
    // The open request goes through the window's message queue, hence the pump before it can be
    // seen here.
    EXPECT_EQ(wnd->OpenRequests(), std::vector<std::string>{InName(2)});
    EXPECT_EQ(ui.UnitDialogOpenCount(), 2);
}

TEST_F(HeadlessTest, ConfirmationPostsItsMessageOnOk)
{
    HeadlessMainWndSteps steps = DefaultHeadlessSteps();
    steps.goOffline = [&] { calls.push_back("offline"); };
    wnd = std::make_unique<HeadlessMainWnd>(std::move(steps));
    FakeUiHooks& ui = wnd->Ui();

    RcdrShowConfirm("Are you sure?", "Offline", WM_MAINFRM_GO_OFFLINE, 0, 0);
    // Cancel must drop the stored message: nothing reaches the offline step even after a pump.
    ui.PressConfirmCancel();
    wnd->Pump();
    EXPECT_TRUE(calls.empty());
    RcdrShowConfirm("Are you sure?", "Offline", WM_MAINFRM_GO_OFFLINE, 0, 0);
    ASSERT_TRUE(ui.IsConfirmOpen());
    EXPECT_TRUE(ui.PressConfirmOk());
    // The first press closes the dialog, so a double click cannot post the message twice.
    EXPECT_FALSE(ui.PressConfirmOk());   // closed already
    wnd->Pump();
    EXPECT_EQ(calls, std::vector<std::string>{"offline"});
    ASSERT_EQ(ui.Confirms().size(), 2u);
    EXPECT_EQ(ui.Confirms()[1].okText, "Offline");

    RcdrShowUnsupportedChar(nullptr, "name");
    RcdrShowStdMessage("This unit is already used.\t", MB_ICONEXCLAMATION);
    EXPECT_EQ(ui.UnsupportedCharTexts(), std::vector<std::string>{"name"});
    EXPECT_EQ(ui.MessageBoxes().back().style, MB_ICONEXCLAMATION);
}
