// The main window: its size and menu, the heartbeat's steps and the device
// scan countdown, device and power notices, the messages from other threads,
// and the program's start-up and exit as the INI file and the window show them.
#include <array>
#include <thread>

#include "app/AppResources.h"
#include "app/MainWndPost.h"
#include "foundation/LMutex.h"
#include "foundation/LPeriodical.h"
#include "foundation/LPrmListener.h"
#include "panes/LPane.h"
#include "panes/LPaneRoot.h"
#include "panes/LWindow.h"
#include "recorder/AurenDevice.h"
#include "recorder/GenListManager.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/PrmBindings.h"
#include "recorder/PrmID.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrUiHooks.h"
#include "tests/app/app_test_util.h"

using namespace apptest;

// The recorder layer's way to the message box (its header is kept out of the
// application's files: both name the message-box styles).
void RcdrShowStdMessage(LPCSTR text, UINT style);

namespace {

// Fixture that starts the real program for each test and replaces the device scan with a counter.
// Tests move time with run.Advance, given in milliseconds, and one heartbeat tick is 10 ms, so a
// count of ticks is the advance divided by ten.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A start-up can't be repeated in one process, so a second test in the same process is
        // skipped, body included. To exercise the whole fixture, each test has to run in a process
        // of its own.
        if (AppRun::RanBefore())
            GTEST_SKIP() << "one start-up per process";
        ASSERT_TRUE(run.Start());
        ASSERT_NE(run.Frame(), nullptr);
        // Set only after Start, because the frame has to exist first; a scan asked for before this
        // line would not be counted.
        run.Frame()->SetCheckDevices([this] { ++scans; });
    }
    // Turns a client size into an outer window size by adding the border and caption of the live
    // window. If the window were 985 x 757 around a client of 969 x 698, the frame would be 16 x
    // 59 and (969, 404) would give 985 x 463.
    CSize WindowSizeFor(int cx, int cy) const
    {
        CRect w, c;
        ::GetWindowRect(run.Hwnd(), &w);
        ::GetClientRect(run.Hwnd(), &c);
        return CSize(cx + w.Width() - c.Width(), cy + w.Height() - c.Height());
    }
    AppRun run;
    int scans = 0;
};

}  // namespace

TEST_F(MainWindow, StartsWithItsTitleClientSizeClassAndMenu)
{
    char text[64] = {};
    ::GetWindowText(run.Hwnd(), text, sizeof text);
    EXPECT_STREQ(text, "Ostrel Helm");
    ::GetClassName(run.Hwnd(), text, sizeof text);
    EXPECT_STREQ(text, "Ostrel Helm:MainFrame");
    CRect client;
    ::GetClientRect(run.Hwnd(), &client);
    EXPECT_EQ(client.Width(), 969);
    EXPECT_EQ(client.Height(), 698);
    EXPECT_TRUE(::IsWindowVisible(run.Hwnd()));
    EXPECT_EQ(AfxGetMainWnd(), run.Frame());

    CMenu* bar = run.Frame()->GetMenu();
    ASSERT_NE(bar, nullptr);
    const char* const popups[] = {"&File", "&Edit", "Track", "&Help"};
    ASSERT_EQ(bar->GetMenuItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        ::GetMenuStringA(bar->m_hMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, popups[i]);
    }
    // Expected items by position. The {0, ""} rows are separators, which report the id 0 and have
    // no text.
    const std::vector<std::pair<UINT, const char*>> file = {
        {57601, "Load Template..."}, {57604, "Save as Template..."}, {0, ""}, {32779, "Export Track Name..."},
        {0, ""}, {32773, "Project Settings..."}, {32775, "Monitor/Solo Settings..."}, {32774, "Meter Settings..."},
        {0, ""}, {57665, "Quit Ostrel Helm\tCTRL+Q"}};
    CMenu* filePopup = bar->GetSubMenu(0);
    // Stops the test on a different count, so the loop below compares like with like.
    ASSERT_EQ(filePopup->GetMenuItemCount(), static_cast<int>(file.size()));
    for (size_t i = 0; i < file.size(); ++i) {
        EXPECT_EQ(filePopup->GetMenuItemID(static_cast<int>(i)), file[i].first) << i;
        // Cleared first so that a separator compares against an empty string and not against the
        // previous item's text, should the call leave the buffer alone.
        text[0] = 0;
        ::GetMenuStringA(filePopup->m_hMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, file[i].second) << i;
    }
    EXPECT_EQ(bar->GetSubMenu(1)->GetMenuItemID(0), 32776u);
    EXPECT_EQ(bar->GetSubMenu(1)->GetMenuItemID(2), 32778u);
    EXPECT_EQ(bar->GetSubMenu(2)->GetMenuItemID(0), 32777u);
    EXPECT_EQ(bar->GetSubMenu(3)->GetMenuItemID(0), 57664u);
    std::string oleText;
    ASSERT_TRUE(PlatformLoadString(IDP_OLE_INIT_FAILED, &oleText));
    EXPECT_EQ(oleText, "OLE initialization failed.  Make sure that the OLE libraries are the correct version.");
}

TEST_F(MainWindow, NeverSmallerThanTheMinimumClientAndFittedIntoTheWorkAreaOnce)
{
    MINMAXINFO mmi{};
    ::SendMessage(run.Hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // The limit is set on the client area but Windows asks for outer sizes, so the expected value
    // is derived from the frame the window has now.
    const CSize min = WindowSizeFor(969, 404);
    EXPECT_EQ(mmi.ptMinTrackSize.x, min.cx);
    EXPECT_EQ(mmi.ptMinTrackSize.y, min.cy);

    // The fit was posted by the creation: moved off the desktop before it is
    // handled, the window comes back inside the work area.
    const CRect area = LGetWorkArea();
    CRect before;
    ::GetWindowRect(run.Hwnd(), &before);
    ::MoveWindow(run.Hwnd(), area.right - 100, area.bottom - 50, before.Width(), before.Height(), TRUE);
    run.Advance(10);
    CRect fitted;
    ::GetWindowRect(run.Hwnd(), &fitted);
    EXPECT_GE(fitted.left, area.left);
    EXPECT_GE(fitted.top, area.top);
    EXPECT_LE(fitted.right, area.right);
    EXPECT_LE(fitted.bottom, area.bottom);
    // The fit may only move the window; a changed width or height would mean it had been resized
    // to fit.
    EXPECT_EQ(fitted.Width(), before.Width());
    EXPECT_EQ(fitted.Height(), before.Height());
    // Only once: later the window may go where the user puts it.
    ::MoveWindow(run.Hwnd(), area.right - 100, area.bottom - 50, before.Width(), before.Height(), TRUE);
    run.Advance(100);
    CRect later;
    ::GetWindowRect(run.Hwnd(), &later);
    EXPECT_EQ(later.left, area.right - 100);
}

TEST_F(MainWindow, FirstScanRunsOnTheThirdTick)
{
    // Two ticks pass without a scan, and the 10 ms below bring the third.
    run.Advance(20);
    EXPECT_EQ(scans, 0);
    run.Advance(10);
    EXPECT_EQ(scans, 1);
    // Fifty more ticks show that the countdown fires once and does not restart itself.
    run.Advance(500);
    EXPECT_EQ(scans, 1);
}

namespace {

// One device notice and whether it should start the countdown. Each refused row differs from an
// accepted one in a single respect, so a failure names the condition that broke.
struct Notice {
    const char* name;
    UINT event;
    DWORD type;   // 0: no record
    bool capture;
    bool arms;
};

const Notice kNotices[] = {
    {"CaptureArrival", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, true, true},
    {"CaptureRemoval", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, true, true},
    {"OtherClass", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, false, false},
    {"OtherType", DBT_DEVICEARRIVAL, 2 /* a volume */, true, false},
    {"OtherEvent", 0x8001 /* query remove */, DBT_DEVTYP_DEVICEINTERFACE, true, false},
    {"NoRecord", DBT_DEVICEARRIVAL, 0, true, false},
};

void SendNotice(HWND hwnd, const Notice& n)
{
    DEV_BROADCAST_DEVICEINTERFACE record{};
    record.dbcc_size = sizeof record;
    record.dbcc_devicetype = n.type;
    record.dbcc_classguid = KSCATEGORY_CAPTURE;
    // Flipping the lowest bit of the first GUID field is enough to make it a different interface
    // class.
    if (!n.capture)
        record.dbcc_classguid.Data1 ^= 1;
    ::SendMessage(hwnd, WM_DEVICECHANGE, n.event, n.type ? reinterpret_cast<LPARAM>(&record) : 0);
}

}  // namespace

TEST_F(MainWindow, OnlyCaptureInterfaceNoticesArmTheScan)
{
    // Uses up the start-up scan, which would otherwise be counted against the first notice.
    run.Advance(30);
    ASSERT_EQ(scans, 1);
    for (const Notice& n : kNotices) {
        SCOPED_TRACE(n.name);
        scans = 0;
        SendNotice(run.Hwnd(), n);
        // Ten ticks, well past the three an armed scan needs, so a count of 0 means the notice was
        // ignored and not merely late.
        run.Advance(100);
        EXPECT_EQ(scans, n.arms ? 1 : 0);
    }
}

TEST_F(MainWindow, TwoNoticesWithinThreeTicksGiveOneScanThreeTicksAfterTheSecond)
{
    run.Advance(30);
    scans = 0;
    SendNotice(run.Hwnd(), kNotices[0]);
    run.Advance(20);
    // Sent at 20 ms, one tick before the first notice's scan was due. Had it not restarted the
    // countdown, a scan would have run at 30 ms, inside the next advance.
    SendNotice(run.Hwnd(), kNotices[1]);
    run.Advance(20);
    EXPECT_EQ(scans, 0);
    // Two ticks after arming the value is 3, and the next tick scans and leaves 0. It is therefore
    // not the number of ticks left; 0 means that no scan is waiting.
    EXPECT_EQ(run.Frame()->GetScanCountdown(), 3);
    run.Advance(10);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(run.Frame()->GetScanCountdown(), 0);
    run.Advance(200);
    EXPECT_EQ(scans, 1);
}

namespace {

// Where the spies below write their step names. It stays null except around the one timer message
// under test, so ticks during the preparation leave no trace.
std::vector<std::string>* g_tickLog = nullptr;
void Log(const char* step)
{
    if (g_tickLog)
        g_tickLog->push_back(step);
}

// Logs the delivery of a recorder parameter notice, then lets the base class handle it and passes
// on its result, so the spy doesn't alter the flow it watches.
class PrmSpy : public CPrmListener {
public:
    PrmSpy() : CPrmListener(PRMID_SYS_MON_GAIN, nullptr) {}
    bool OnNotify() override
    {
        Log("recorder");
        return CPrmListener::OnNotify();
    }
};

// Its value is never used; its address is what the listener is registered on.
int g_spyVar = 0;
class VarSpy : public LPrmListenerVar<int> {
public:
    VarSpy() : LPrmListenerVar<int>(&g_spyVar) {}
    bool OnNotify() override
    {
        Log("variables");
        return LPrmListenerVar<int>::OnNotify();
    }
};

class PeriodicalSpy : public LHMIPeriodical {
public:
    PeriodicalSpy()
    {
        // The interval equals one tick, so a single 10 ms advance is enough to make it due again.
        SetInterval(10);
        ArmPeriodical();
    }
    void OnPeriodical() override { Log("periodical"); }
};

class PaneSpy : public LPane {
public:
    PaneSpy(LPane* parent) : LPane(parent, CRect(0, 0, 10, 10)) {}
    void Redraw() override
    {
        Log("redraw");
        LPane::Redraw();
    }
};

}  // namespace

TEST_F(MainWindow, EveryTimerMessageRunsTheFiveStepsInOrderWhateverItsId)
{
    std::vector<std::string> log;
    PrmSpy prm;
    VarSpy var;
    PeriodicalSpy periodical;
    LPane* root = run.Frame()->GetRootPaneWnd();
    ASSERT_NE(root, nullptr);
    auto* pane = new PaneSpy(root);
    // Replaces the fixture's counter, so the scan shows up in the same log as the other steps and
    // its place in the order can be checked.
    run.Frame()->SetCheckDevices([] { Log("scan"); });

    // Only the messages sent below tick from here on.
    ::KillTimer(run.Hwnd(), 0);
    // Restarts the countdown so that the two messages below use up its first two ticks and the
    // scan falls due exactly on the third message, the one that is logged.
    run.Frame()->ArmDeviceScan();
    for (UINT_PTR id : {UINT_PTR(5), UINT_PTR(6)}) {
        run.Advance(10);
        ::SendMessage(run.Hwnd(), WM_TIMER, id, 0);
    }
    g_tickLog = &log;
    // These requests only mark work as pending. The empty log further down confirms that nothing
    // is delivered before a timer message arrives.
    GetRcvPrmRW().NotifyAll();
    PrmVarNotifier().NotifyAll();
    RcdrRedrawPaneLater(pane);   // as a parameter listener asks, through the program's hook
    run.Advance(10);
    EXPECT_TRUE(log.empty());   // the window's own timer is gone
    ::SendMessage(run.Hwnd(), WM_TIMER, 77, 0);
    // The pointer refers to a local vector, so it is cleared before the checks and the clean-up
    // can trigger more steps.
    g_tickLog = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"recorder", "variables", "periodical", "redraw", "scan"}));
    pane->Destroy();
}

TEST_F(MainWindow, SuspendOfflineOnlyDeletesTheCheckersAndResumeOnlyScans)
{
    run.Advance(30);
    scans = 0;
    ::SendMessage(run.Hwnd(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    EXPECT_EQ(GetAurenDeviceManager().GetCount(), 0);
    EXPECT_EQ(GetOnlineManager().GetState(), ONLINE_OFFLINE);
    EXPECT_EQ(scans, 0);
    for (UINT resume : {PBT_APMRESUMESUSPEND, PBT_APMRESUMESTANDBY}) {
        ::SendMessage(run.Hwnd(), WM_POWERBROADCAST, resume, 0);
        EXPECT_EQ(GetOnlineManager().GetState(), ONLINE_OFFLINE);
    }
    // Read with no advance in between: each resume message scans at once, without going through
    // the three-tick countdown.
    EXPECT_EQ(scans, 2);
    ::SendMessage(run.Hwnd(), WM_POWERBROADCAST, 10 /* power status change */, 0);
    EXPECT_EQ(scans, 2);
}

TEST_F(MainWindow, ResultsAndAlertsFromOtherThreadsArriveIntact)
{
    struct ResultSpy : CPrjCtrlResListener {
        bool OnPrjCtrlResult(int command, int kind, int value) override
        {
            // The first two values change places on the way: NotifyAll(-3, 13, 0xFFFF) arrives as
            // command 13, kind -3. The numbers also check the packing, since -3 must keep its sign
            // while 0xFFFF must stay 65535.
            got.push_back({command, kind, value});
            return true;
        }
        std::vector<std::array<int, 3>> got;
    } results;
    results.Attach();
    std::vector<std::array<int, 3>> alerts;   // show, code, source
    AppEntries().showAlert = [&](int code, int source) { alerts.push_back({1, code, source}); };
    AppEntries().withdrawAlert = [&](int code, int source) { alerts.push_back({0, code, source}); };

    std::thread other([] {
        CPrjCtrlResListener::NotifyAll(-3, 13, 0xFFFF);
        CPrjCtrlResListener::NotifyAll(0x7FFF, 14, 0);
        // The source goes in the high word and the code in the low word: -2 and 0xFFFF give
        // 0xFFFEFFFF. The receiver has to read the high word as signed and the low word as
        // unsigned to get -2 and 65535 back.
        const LPARAM alert = static_cast<LPARAM>(static_cast<LONG>((static_cast<DWORD>(-2) << 16) | 0xFFFF));
        EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_ALERT, 1, alert));
        EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_ALERT, 0, alert));
    });
    // All four messages are queued before the main thread handles any, so the order checked below
    // is the order of posting.
    other.join();
    run.Advance(10);
    // The listener is a local object, so it leaves the list before it goes out of scope.
    results.Detach();
    EXPECT_EQ(results.got, (std::vector<std::array<int, 3>>{{13, -3, 0xFFFF}, {14, 0x7FFF, 0}}));
    EXPECT_EQ(alerts, (std::vector<std::array<int, 3>>{{1, 0xFFFF, -2}, {0, 0xFFFF, -2}}));
}

TEST_F(MainWindow, SongLoadAndDeleteReachTheirEntriesWithTheStep)
{
    std::vector<std::pair<int, int>> loads;
    std::vector<int> deletes;
    AppEntries().loadSong = [&](int step, int song) { loads.push_back({step, song}); };
    AppEntries().deleteSong = [&](int song) { deletes.push_back(song); };
    // The step travels in an unsigned WPARAM; widening it through INT_PTR keeps -1 recoverable as
    // -1 on the other side.
    for (int step : {-1, 0, 1})
        ::PostMessage(run.Hwnd(), WM_MAINFRM_LOAD_SONG, static_cast<WPARAM>(static_cast<INT_PTR>(step)), 7);
    ::PostMessage(run.Hwnd(), WM_MAINFRM_DELETE_SONG, 1, 4);
    run.Advance(10);
    EXPECT_EQ(loads, (std::vector<std::pair<int, int>>{{-1, 7}, {0, 7}, {1, 7}}));
    // Only the song number reaches the delete entry; the 1 sent along with it is not passed on.
    EXPECT_EQ(deletes, std::vector<int>{4});
}

TEST_F(MainWindow, PostsAfterTheWindowWentAreRefusedAndQueuedObjectsAreFreed)
{
    // Queued, never handled: the window goes first (the sanitizer build sees any leak).
    EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_SONGLIST_READY, 0, reinterpret_cast<LPARAM>(new CSongList(3))));
    // A successful post hands the object over to the message, so the poster must not delete it.
    // After a refused post the poster still owns it, as the worker thread below shows.
    EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(new LVariString("x"))));
    EXPECT_TRUE(RcdrPostMainWnd(WM_MAINFRM_PRJ_ENTRY, 2, reinterpret_cast<LPARAM>(new _project_info{})));
    ::DestroyWindow(run.Hwnd());
    EXPECT_EQ(GetMainFrame(), nullptr);
    EXPECT_EQ(GetMainWndPostTarget(), nullptr);
    // During the exit the list worker may still hand over: refused, so its poster frees.
    std::thread worker([] {
        auto* list = new CSongList(2);
        if (!RcdrPostMainWnd(WM_MAINFRM_SONGLIST_READY, 0, reinterpret_cast<LPARAM>(list)))
            delete list;
        GetSongListManager().SetEntry(0, new _song_info{});   // the manager frees a refused record
    });
    worker.join();
    EXPECT_FALSE(RcdrPostMainWnd(WM_MAINFRM_DEVCHK_CHANGED, 0, 0));
    run.Exit();
}

TEST_F(MainWindow, TheMessageBoxTakesTheActiveWindowOnlyWhileItStillExists)
{
    std::vector<std::pair<CWnd*, std::string>> shown;
    AppEntries().showStdMessage = [&](CWnd* parent, LPCSTR text, UINT style) {
        shown.push_back({parent, std::string(text) + "|" + std::to_string(style)});
    };
    // An active window of ours whose window is gone (or never was).
    CWnd gone;
    // An active window that has no window handle can't be a parent, so the message box is expected
    // to fall back to the main frame.
    LWindow stale(&gone, nullptr, nullptr);
    stale.Activate(true);
    ASSERT_EQ(LWindow::GetActiveLWindow(), &stale);
    RcdrShowStdMessage("The USB connection was broken.\t", 16);
    // The main window itself active.
    run.Frame()->Activate(true);
    RcdrShowStdMessage("again", 48);
    // Leaves no active window behind, so the last call below finds neither an active window nor a
    // main one.
    LWindow::ForgetActiveLWindow(run.Frame());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, run.Frame());
    EXPECT_EQ(shown[0].second, "The USB connection was broken.\t|16");
    EXPECT_EQ(shown[1].first, run.Frame());
    // Without any window: no parent.
    ::DestroyWindow(run.Hwnd());
    RcdrShowStdMessage("late", 64);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].first, nullptr);
}

TEST(ProgramExit, QuitWritesTheIniEvenWhileAnotherCopyIsSavingAndKeepsNoWindowRecords)
{
    if (AppRun::RanBefore())
        GTEST_SKIP() << "one start-up per process";
    AppRun run;
    // Written before the start, because the preferences are read during it.
    run.config.WriteIni("[Preferences]\nMeter Peak Hold=on\nMeter Hold Time=4 sec\nMeter Over Level=-9 dB\n");
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(MeterPeakHold, 1);
    // The stored values are indexes: "4 sec" is index 3, while for the over level -9 dB is index 9
    // and -18 dB is index 18.
    EXPECT_EQ(MeterHoldTimeIndex, 3);
    EXPECT_EQ(MeterOverLevelIndex, 9);
    // Changed in memory only, so finding -18 dB in the file later proves that the exit wrote it.
    MeterOverLevelIndex = 18;

    LMutexGlobal otherCopy(APP_SAVE_PREF_MUTEX);
    ASSERT_TRUE(otherCopy.Lock());   // other test processes hold it only while they save
    run.Quit();
    EXPECT_FALSE(::IsWindow(run.Hwnd()));
    EXPECT_EQ(GetMainFrame(), nullptr);
    run.Exit();
    otherCopy.Unlock();
    // Comparing the whole file also shows that the untouched settings come back unchanged and that
    // no window entries were added.
    EXPECT_EQ(run.config.ReadIni(),
              "[Preferences]\nMeter Peak Hold=on\nMeter Hold Time=4 sec\nMeter Over Level=-18 dB\n");
    // The window's rectangle and split were remembered for the run only.
    EXPECT_TRUE(MainFrmRectPref.HasRect());
    // Having a rectangle and being set are separate states: the rectangle is kept for this run
    // without counting as a set preference.
    EXPECT_FALSE(MainFrmRectPref.IsSet());
    EXPECT_TRUE(MainFrmSplitPref.IsSet());
    EXPECT_EQ(MainFrmSplitPref.GetValue(), 289);
}

TEST(WindowFonts, CharacterHeightsAtNinetySixDpi)
{
    const std::pair<LTextFontWin*, int> fonts[] = {{&WinFontArial10, 10}, {&WinFontArial11, 11},
                                                  {&WinFontArial12, 12}, {&WinFontArial16, 16},
                                                  {&WinFontTahoma10, 10}};
    for (const auto& [font, px] : fonts) {
        LOGFONT lf{};
        ASSERT_NE(font->GetFont().GetLogFont(&lf), 0);
        // A negative lfHeight asks for the character height, without the internal leading that a
        // positive cell height would include. A 10 pixel font must therefore report -10.
        EXPECT_EQ(lf.lfHeight, -px);
    }
}
