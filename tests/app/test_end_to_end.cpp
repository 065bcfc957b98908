// The program against the simulated recorder on virtual ports, on the test
// clock: found by the start-up scan, online through the window, the lists
// fetched, offline again; the lock switch, Auto Map, suspend and Quit; the
// monitor dial online.
#include "foundation/LMutex.h"
#include "platform/gui.h"
#include "recorder/GenListManager.h"
#include "recorder/LibMsgManager.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/TimeCode.h"
#include "platform/wndtest.h"
#include "tests/app/monitor_dial_probe.h"
#include "tests/app/online_dialog_probe.h"
#include "tests/app/program_online_util.h"
#include "tests/app/program_run.h"
#include "tests/app/transport_probe.h"
#include "tests/recorder/lists_test_util.h"
#include "tests/support/SimAddressMap.h"
#include "tests/support/SimSongStep.h"
#include "tests/support/SimTransport.h"

// Power notices.
constexpr UINT kSuspend = 4;
constexpr UINT kResumeSuspend = 7;

using namespace apptest;
using namespace disctest;

namespace {

enum class WindowKind { Headless, Program };

void PrintTo(WindowKind kind, std::ostream* os)
{
    *os << (kind == WindowKind::Headless ? "headless window" : "program's window");
}

std::string HexList(const std::vector<SimMessage>& messages)
{
    std::string s;
    for (const SimMessage& m : messages)
        s += SimHexString(m.bytes) + "\n";
    return s;
}

// One of the two main windows, over units on virtual ports.
class EndToEnd : public ProgramOnlineTest {
protected:
    void SetUp() override
    {
        ResetListsAndModel();
    }
    void TearDown() override
    {
        StopWindow();
        liststest::ResetShownLists();
    }

    void StartWindow(WindowKind kind)
    {
        m_kind = kind;
        if (kind == WindowKind::Headless) {
            Start();
            return;
        }
        program = std::make_unique<ProgramRun>();
        ASSERT_TRUE(program->Start());
        Run(30);
    }
    void StopWindow()
    {
        if (program) {
            program->Exit();
            program.reset();
        }
        wnd.reset();
        SetRcdrOnlineState(ONLINE_OFFLINE);
    }

    static bool Found(const SimUnit& u)
    {
        CAurenDevChecker* c = Checker(u.inName);
        return c && c->GetState() == DEVCHK_FOUND && !c->IsRunning();
    }
    static void PostOpen(const SimUnit& u)
    {
        auto* name = new LVariString(u.inName.c_str());
        if (!RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(name)))
            delete name;
    }
    static bool LockFree(const std::string& unitName)
    {
        LMutexGlobal lock(LockName(unitName).c_str());
        return lock.TryLock();
    }
    static int RemoteOffCount(const SimUnit& u)
    {
        int n = 0;
        for (const SimMessage& m : u.unit.ReceivedOf(SimMsgKind::RemoteMode))
            n += SimHexString(m.bytes) == "F0 41 7F 00 00 57 12 08 00 00 00 00 78 F7" ? 1 : 0;
        return n;
    }

    std::unique_ptr<ProgramRun> program;
    WindowKind m_kind = WindowKind::Headless;
};

class BothWindows : public EndToEnd, public ::testing::WithParamInterface<WindowKind> {};

}  // namespace

TEST_P(BothWindows, FoundOnlineWithItsListsThenOfflineAgain)
{
    if (GetParam() == WindowKind::Program && ProgramRun::RanBefore())
        GTEST_SKIP() << "one start-up per process";
    const std::string name = UnitName('E');
    SimUnit& u = AddUnit(1, name);
    SimLists lists(u.unit);
    lists.SetProjects(liststest::MakeProjects(2, 3), 1, 0);
    StartWindow(GetParam());
    ASSERT_TRUE(RunUntil([&] { return Found(u); }));

    u.unit.ClearReceived();
    PostOpen(u);
    ASSERT_TRUE(RunUntil([] {
        return GetOnlineManager().IsOnline() && liststest::ShownSongNames().size() == 3 &&
               liststest::ShownProjectNames().size() == 2;
    }));
    EXPECT_TRUE(u.unit.RemoteMode());
    EXPECT_FALSE(LockFree(name));
    EXPECT_EQ(liststest::ShownProjectNames(), (std::vector<std::string>{"Project A", "Project B"}));
    ASSERT_TRUE(RunUntil([] { return liststest::ShownSongNames()[2] == "Project B song 2"; }));
    EXPECT_EQ(liststest::ShownSongNames(),
              (std::vector<std::string>{"Project B song 0", "Project B song 1", "Project B song 2"}));

    ASSERT_TRUE(RcdrPostMainWnd(WM_MAINFRM_GO_OFFLINE, 0, 0));
    ASSERT_TRUE(RunUntil([] { return GetOnlineManager().GetState() == ONLINE_OFFLINE; }));
    EXPECT_EQ(RemoteOffCount(u), 1);
    EXPECT_FALSE(u.unit.RemoteMode());
    EXPECT_TRUE(LockFree(name));
    EXPECT_FALSE(GetOnlineManager().GetInputPort().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Windows, BothWindows, ::testing::Values(WindowKind::Headless, WindowKind::Program),
                         [](const auto& info) {
                             return std::string(info.param == WindowKind::Headless ? "Headless" : "Program");
                         });

TEST_F(EndToEnd, OnlineCommandAutoMapUnderTheLockAndQuit)
{
    if (ProgramRun::RanBefore())
        GTEST_SKIP() << "one start-up per process";
    const std::string name = UnitName('Q');
    SimUnit& u = AddUnit(1, name);
    SimLists lists(u.unit);
    lists.SetProjects(liststest::MakeProjects(3, 4), 0, 0);
    StartWindow(WindowKind::Program);
    ASSERT_TRUE(RunUntil([&] { return Found(u); }));

    // The Online command opens the unit dialog; choosing the unit there posts it.
    int dialogs = 0;
    program->OnUnitSelection([&] {
        ++dialogs;
        FakeUnitDialog dialog;
        ASSERT_EQ(dialog.Combo().GetCount(), 1);
        CAurenDevChecker* c = GetAurenDeviceManager().GetAt(static_cast<int>(dialog.Combo().GetItemData(0)));
        ASSERT_NE(c, nullptr);
        auto* port = new LVariString(c->GetInPortName());
        if (!RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(port)))
            delete port;
    });
    std::vector<UINT> confirms;
    program->OnConfirm([&](UINT message) { confirms.push_back(message); });
    u.unit.ClearReceived();
    program->Command(kCmdOnline);
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(RunUntil([] { return GetOnlineManager().IsOnline(); }));
    ASSERT_GE(u.unit.Received().size(), 3u);
    EXPECT_EQ(SimHexString(u.unit.Received()[0].bytes), "F0 41 7F 00 00 57 11 20 10 00 00 00 00 50 F7");
    EXPECT_EQ(SimHexString(u.unit.ReceivedOf(SimMsgKind::RemoteMode).at(0).bytes),
              "F0 41 7F 00 00 57 12 08 00 00 00 01 77 F7");
    EXPECT_TRUE(u.unit.RemoteMode());

    // Auto Map: refused under the lock (the blink, nothing asked or sent).
    *GetHelmLockManager().GetLockFlag() = 1;
    program->Command(kCmdAutoMap);
    EXPECT_TRUE(confirms.empty());
    EXPECT_GT(GetHelmLockManager().GetRefusalCountdown(), 0);
    ASSERT_TRUE(RcdrPostMainWnd(WM_MAINFRM_AUTO_MAP, 0, 0));   // a question left open from before
    Quiet();
    EXPECT_TRUE(u.unit.ReceivedOf(SimMsgKind::ProjectControl).empty());
    *GetHelmLockManager().GetLockFlag() = 0;
    program->Command(kCmdAutoMap);
    ASSERT_EQ(confirms, std::vector<UINT>{WM_MAINFRM_AUTO_MAP});
    ASSERT_TRUE(RcdrPostMainWnd(WM_MAINFRM_AUTO_MAP, 0, 0));   // its OK
    ASSERT_TRUE(RunUntil([&] { return !u.unit.ReceivedOf(SimMsgKind::ProjectControl).empty(); }));
    const std::vector<SimMessage> control = u.unit.ReceivedOf(SimMsgKind::ProjectControl);
    ASSERT_EQ(control.size(), 1u) << HexList(control);
    EXPECT_EQ(SimHexString(control[0].bytes).substr(0, 36), "F0 41 7F 00 00 57 11 09 00 13 00 00 ");

    // Quit while the lists are still coming in: remote mode off, ports
    // closed, lock released, the INI written; nothing handed over is lost.
    program->Quit();
    EXPECT_FALSE(::IsWindow(program->Hwnd()));
    EXPECT_EQ(program->Exit(), 0);
    Settle();
    EXPECT_EQ(RemoteOffCount(u), 1);
    EXPECT_FALSE(u.unit.RemoteMode());
    EXPECT_FALSE(GetOnlineManager().GetInputPort().IsOpen());
    EXPECT_FALSE(GetOnlineManager().GetOutputPort().IsOpen());
    EXPECT_TRUE(LockFree(name));
    EXPECT_FALSE(GetLibMsgManager().IsRunning());
    EXPECT_NE(program->IniText().find("Meter Over Level=0 dB"), std::string::npos);
}

TEST_F(EndToEnd, SuspendOnlineClosesBeforeReturningAndResumeOnlyScans)
{
    if (ProgramRun::RanBefore())
        GTEST_SKIP() << "one start-up per process";
    const std::string name = UnitName('S');
    SimUnit& u = AddUnit(1, name);
    StartWindow(WindowKind::Program);
    ASSERT_TRUE(RunUntil([&] { return Found(u); }));
    PostOpen(u);
    ASSERT_TRUE(RunUntil([] { return GetOnlineManager().IsOnline(); }));

    program->Power(kSuspend);
    // Before the system would sleep: offline, ports closed, remote mode off sent.
    EXPECT_EQ(GetOnlineManager().GetState(), ONLINE_OFFLINE);
    EXPECT_FALSE(GetOnlineManager().GetOutputPort().IsOpen());
    EXPECT_TRUE(LockFree(name));
    EXPECT_EQ(GetAurenDeviceManager().GetCount(), 0);
    Settle();
    EXPECT_EQ(RemoteOffCount(u), 1);

    program->Power(kResumeSuspend);
    ASSERT_TRUE(RunUntil([&] { return Found(u); }));
    RunUntil([] { return false; }, 1000);
    EXPECT_EQ(GetOnlineManager().GetState(), ONLINE_OFFLINE);
    EXPECT_EQ(RemoteOffCount(u), 1);
    EXPECT_FALSE(u.unit.RemoteMode());
}

TEST_F(EndToEnd, OnlineTheMonitorDialSendsEachNewValueOnceAndFollowsTheEcho)
{
    if (ProgramRun::RanBefore())
        GTEST_SKIP() << "one start-up per process";
    // The monitor gain (0..36): unit area 6 (system), position 21.
    constexpr int kArea = 6, kPosition = 21;
    const std::string name = UnitName('D');
    SimUnit& u = AddUnit(1, name);
    ASSERT_TRUE(u.unit.SetValue(kArea, 0, kPosition, 20));
    StartWindow(WindowKind::Program);
    ASSERT_TRUE(RunUntil([&] { return Found(u); }));
    PostOpen(u);
    ASSERT_TRUE(RunUntil([] { return GetOnlineManager().IsOnline() && MonitorDialPosition() == 20; }));
    EXPECT_EQ(MonitorBoxText(), "-16");
    HWND hwnd = nullptr;
    POINT at{};
    ASSERT_TRUE(MonitorDialAt(hwnd, at));

    // The unit's echoes wait 100 ms, so that what the dial shows before
    // they come is the unit's old value.
    SimFaults faults = u.unit.Faults();
    faults.replyDelayMs = 100;
    u.unit.SetFaults(faults);
    Quiet();
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, at.x, at.y);
    Quiet();
    // The press sets the value it finds: nothing new for the unit.
    EXPECT_EQ(u.unit.Value(kArea, 0, kPosition), 20);
    ASSERT_TRUE(RunUntil([&] { return u.unit.HeldCount() == 0; }, 500));
    u.unit.ClearReceived();

    struct Move {
        const char* name;
        int dx, dy;   // from the press; 0.3 positions per pixel of (dx - dy)
        int value;
    };
    const Move moves[] = {
        {"right 10", 10, 0, 23},
        {"up 10 more", 10, -10, 26},
        {"back left", -10, 0, 17},
        {"far right stops at the top", 200, 0, 36},
    };
    int shownBefore = 20;
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        PlatformInputMouse(hwnd, PlatformMouse::Move, at.x + m.dx, at.y + m.dy);
        Quiet();
        const std::vector<SimMessage> sets = u.unit.ReceivedOf(SimMsgKind::ParameterSet);
        u.unit.ClearReceived();
        ASSERT_EQ(sets.size(), 1u) << HexList(sets);
        EXPECT_EQ(u.unit.Value(kArea, 0, kPosition), m.value);
        // Nothing changes here until the unit answers.
        EXPECT_EQ(MonitorDialPosition(), shownBefore);
        EXPECT_EQ(MonitorBoxText(), std::to_string(shownBefore - 36));
        ASSERT_TRUE(RunUntil([&] { return MonitorDialPosition() == m.value; }, 500));
        EXPECT_EQ(MonitorBoxText(), std::to_string(m.value - 36));
        shownBefore = m.value;
    }
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, at.x + 200, at.y);
    Quiet();
    EXPECT_TRUE(u.unit.ReceivedOf(SimMsgKind::ParameterSet).empty());
    faults.replyDelayMs = 0;
    u.unit.SetFaults(faults);
}

// ---- the transport bar and the song list against the unit ----------------------------------

namespace {

// The program online with a unit whose project has four songs (the first
// with two markers), its transport and its song step.
class BarOnline : public EndToEnd {
protected:
    void SetUp() override
    {
        if (ProgramRun::RanBefore())
            GTEST_SKIP() << "one start-up per process";
        EndToEnd::SetUp();
        u = &AddUnit(1, UnitName('B'));
        lists = std::make_unique<SimLists>(u->unit);
        std::vector<SimProject> projects = liststest::MakeProjects(1, 4);
        projects[0].songs[0].markers = {{0, 0, "Intro"}, {1, 30000, "Verse"}};
        lists->SetProjects(projects, 0, 0);
        transport = std::make_unique<SimTransport>(u->unit);
        step = std::make_unique<SimSongStep>(u->unit, *lists);
        StartWindow(WindowKind::Program);
        ASSERT_TRUE(RunUntil([&] { return Found(*u); }));
        PostOpen(*u);
        ASSERT_TRUE(RunUntil([] {
            return GetOnlineManager().IsOnline() && SongRows().size() == 4 && SongRows()[3] == "Project A song 3" &&
                   ListsAtRest();
        }));
        u->unit.ClearReceived();
    }
    // No list or entry fetch is waiting for the list worker's period: a
    // list answered after a question opens closes the question with it.
    static bool ListsAtRest()
    {
        for (int f = 0; f < CLibMsgManager::FLAG_COUNT; ++f)
            if (GetLibMsgManager().IsFlagSet(f))
                return false;
        return true;
    }
    void TearDown() override
    {
        PlatformInputReleaseButtons();
        StopWindow();
        step.reset();
        transport.reset();
        lists.reset();
        EndToEnd::TearDown();
    }

    // Presses apart: never a double click.
    void Apart() { Run(600); }
    void Click(HWND hwnd, POINT at)
    {
        PlatformInputMouse(hwnd, PlatformMouse::LeftDown, at.x, at.y);
        PlatformInputMouse(hwnd, PlatformMouse::LeftUp, at.x, at.y);
        Quiet();
    }
    // Two clicks at one clock reading.
    void DoubleClick(HWND hwnd, POINT at)
    {
        for (int i = 0; i < 2; ++i) {
            PlatformInputMouse(hwnd, PlatformMouse::LeftDown, at.x, at.y);
            PlatformInputMouse(hwnd, PlatformMouse::LeftUp, at.x, at.y);
        }
        Quiet();
    }
    POINT Centre(BarPane which, HWND& hwnd)
    {
        RECT r{};
        EXPECT_TRUE(BarPaneAt(which, hwnd, r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Key(UINT vk, UINT modifiers = 0)
    {
        PlatformInputKey(vk, true, modifiers);
        PlatformInputKey(vk, false, modifiers);
        Quiet();
    }

    // The MMC commands and the transport-request codes the unit received.
    std::vector<int> Mmc() const
    {
        std::vector<int> out;
        for (const SimMessage& m : u->unit.ReceivedOf(SimMsgKind::Mmc))
            if (m.bytes.size() >= 6)
                out.push_back(m.bytes[4]);
        return out;
    }
    std::vector<int> Requests() const
    {
        std::vector<int> out;
        for (const SimMessage& m : u->unit.ReceivedOf(SimMsgKind::TransportRequest))
            if (m.bytes.size() > 11)
                out.push_back(m.bytes[11]);
        return out;
    }
    // The song-relative positions of the locate requests received.
    std::vector<uint32_t> Locates() const
    {
        std::vector<uint32_t> out;
        for (const SimMessage& m : u->unit.ReceivedOf(SimMsgKind::TransportRequest))
            if (m.bytes.size() > 15 && m.bytes[11] == 17)
                out.push_back(uint32_t(m.bytes[12]) << 21 | uint32_t(m.bytes[13]) << 14 | uint32_t(m.bytes[14]) << 7 |
                              m.bytes[15]);
        return out;
    }

    // The unit reports the loaded song edited.
    void ReportSongEdited()
    {
        const int editPos = SimMap::FindPosition(SimMap::kSystemTemp, 28, 0);   // the edited flag
        ASSERT_GE(editPos, 0);
        u->unit.SetValue(SimMap::kSystemTemp, 0, editPos, 1);
        u->unit.SendParameters(SimMap::kSystemTemp, 0, editPos, SimMap::RowAt(SimMap::kSystemTemp, editPos).size);
        ASSERT_TRUE(RunUntil([] { return GetTxPrmRW().GetValue(PRMID_ST_EDIT_FLAG) == 1; }, 500));
    }
    // The notices open once a failed request's progress dialog has closed.
    std::vector<std::string> NoticesAfterFailure()
    {
        EXPECT_TRUE(RunUntil([] { return !ProgressOpen() && !OpenNoticeTexts().empty(); }));
        return OpenNoticeTexts();
    }

    SimUnit* u = nullptr;
    std::unique_ptr<SimLists> lists;
    std::unique_ptr<SimTransport> transport;
    std::unique_ptr<SimSongStep> step;
};

}  // namespace

TEST_F(BarOnline, PlayAndStopSendMachineControlAndTheLampsFollowTheUnitsReport)
{
    // The unit's reports wait 100 ms: until then the lamp shows the old state.
    SimFaults faults = u->unit.Faults();
    faults.replyDelayMs = 100;
    u->unit.SetFaults(faults);
    HWND hwnd = nullptr;
    const POINT play = Centre(BarPane::Play, hwnd);
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, play.x, play.y);
    Quiet();
    EXPECT_EQ(Mmc(), std::vector<int>{3});   // on the press: deferred play
    EXPECT_EQ(BarLamp(BarPane::Play), 0);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, play.x, play.y);
    Quiet();
    EXPECT_EQ(Mmc(), std::vector<int>{3});
    EXPECT_EQ(BarLamp(BarPane::Play), 0);
    ASSERT_TRUE(RunUntil([] { return BarLamp(BarPane::Play) == 1; }, 1000));
    EXPECT_EQ(transport->Status(), SimTransport::kPlay);
    EXPECT_EQ(BarLamp(BarPane::Record), 0);

    Apart();
    u->unit.ClearReceived();
    const POINT stop = Centre(BarPane::Stop, hwnd);
    Click(hwnd, stop);
    EXPECT_EQ(Mmc(), std::vector<int>{1});
    EXPECT_EQ(BarLamp(BarPane::Play), 1);
    ASSERT_TRUE(RunUntil([] { return BarLamp(BarPane::Play) == 0; }, 1000));
    faults.replyDelayMs = 0;
    u->unit.SetFaults(faults);

    // The shortcut keys of the bar, whatever the modifiers.
    struct Shortcut {
        const char* name;
        UINT vk;
        UINT modifiers;
        int mmc;
    };
    const Shortcut keys[] = {
        {"Enter plays", VK_RETURN, 0, 3},
        {"0 stops", '0', 0, 1},
        {"space plays while stopped", VK_SPACE, PLATFORM_MOD_CONTROL, 3},
        {"space stops while playing", VK_SPACE, 0, 1},
        {"* records", '8', PLATFORM_MOD_SHIFT, 6},
        {"Shift+Enter plays too", VK_RETURN, PLATFORM_MOD_SHIFT, 3},
    };
    for (const Shortcut& k : keys) {
        SCOPED_TRACE(k.name);
        u->unit.ClearReceived();
        Key(k.vk, k.modifiers);
        EXPECT_EQ(Mmc(), std::vector<int>{k.mmc});
        Run(50);
    }
}

TEST_F(BarOnline, ATypedTimeAndEnterLocatesAndTheWheelStepsAtOnce)
{
    HWND hwnd = nullptr;
    RECT r{};
    ASSERT_TRUE(BarPaneAt(BarPane::PlayTime, hwnd, r));
    // A double click on the seconds field takes the focus (online, unlocked).
    const POINT seconds{r.left + 80, r.top + 10};
    DoubleClick(hwnd, seconds);
    ASSERT_TRUE(PlayTimeHasFocus());
    EXPECT_FALSE(PlayTimeEditing());
    Key('1');
    Key('2');
    EXPECT_TRUE(PlayTimeEditing());
    EXPECT_TRUE(Locates().empty());   // typing alone sends nothing
    Key(VK_RETURN);
    EXPECT_FALSE(PlayTimeHasFocus());
    // 00:00:12.00 from the song start (ticks of 48 samples at 48 kHz).
    ASSERT_EQ(Locates(), std::vector<uint32_t>{12000});
    EXPECT_TRUE(Mmc().empty());   // Enter went to the field, not to the bar's play key
    ASSERT_TRUE(RunUntil([] { return PlayTimeText() == "00:00:12.00"; }, 1000));

    // Escape leaves without a locate; so does a right click.
    Apart();
    u->unit.ClearReceived();
    DoubleClick(hwnd, seconds);
    ASSERT_TRUE(PlayTimeHasFocus());
    Key('5');
    Key(VK_ESCAPE);
    EXPECT_FALSE(PlayTimeHasFocus());
    EXPECT_TRUE(Locates().empty());

    // Frames typed at 30 per second that the unit's new rate (25) no longer
    // allows: Enter locates nothing and still leaves the field.
    const int ratePos = SimMap::FindPosition(SimMap::kProject, 7, 0);
    ASSERT_GE(ratePos, 0);
    ASSERT_EQ(GetPrjTcType(), TC_30);
    Apart();
    DoubleClick(hwnd, POINT{r.left + 100, r.top + 10});
    ASSERT_TRUE(PlayTimeHasFocus());
    Key('2');
    Key('7');
    ASSERT_TRUE(PlayTimeEditing());
    u->unit.SetValue(SimMap::kProject, 0, ratePos, 3);
    u->unit.SendParameters(SimMap::kProject, 0, ratePos, 1);
    ASSERT_TRUE(RunUntil([] { return GetPrjTcType() == TC_25; }, 500));
    Key(VK_RETURN);
    EXPECT_FALSE(PlayTimeHasFocus());
    EXPECT_FALSE(PlayTimeEditing());
    EXPECT_TRUE(Locates().empty());
    u->unit.SetValue(SimMap::kProject, 0, ratePos, 0);
    u->unit.SendParameters(SimMap::kProject, 0, ratePos, 1);
    ASSERT_TRUE(RunUntil([] { return GetPrjTcType() == TC_30; }, 500));

    // With the focus the wheel steps the field at once: one locate a notch.
    Apart();
    DoubleClick(hwnd, seconds);
    ASSERT_TRUE(PlayTimeHasFocus());
    PlatformInputWheel(hwnd, 120, seconds.x, seconds.y);
    Quiet();
    EXPECT_EQ(Locates(), std::vector<uint32_t>{13000});
    Key(VK_UP);
    EXPECT_EQ(Locates(), (std::vector<uint32_t>{13000, 14000}));

    // Going offline takes the focus away.
    ASSERT_TRUE(RcdrPostMainWnd(WM_MAINFRM_GO_OFFLINE, 0, 0));
    ASSERT_TRUE(RunUntil([] { return GetOnlineManager().GetState() == ONLINE_OFFLINE; }));
    EXPECT_FALSE(PlayTimeHasFocus());
}

TEST_F(BarOnline, DraggingOverTheTrackerLocatesOnEveryMoveWithinTheSong)
{
    ASSERT_TRUE(RunUntil([] { return GetTxPrmRW().GetValue(PRMID_SONG_LENGTH) == 60000; }));
    HWND hwnd = nullptr;
    RECT r{};
    ASSERT_TRUE(BarPaneAt(BarPane::Tracker, hwnd, r));
    const int y = r.top + 3;
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, r.left + 50, y);
    Quiet();
    PlatformInputMouse(hwnd, PlatformMouse::Move, r.left + 100, y);
    Quiet();
    PlatformInputMouse(hwnd, PlatformMouse::Move, r.left + 260, y);   // past the end
    Quiet();
    PlatformInputMouse(hwnd, PlatformMouse::Move, r.left - 40, y);    // before the start
    Quiet();
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, r.left - 40, y);
    Quiet();
    EXPECT_EQ(Locates(), (std::vector<uint32_t>{15000, 30000, 60000, 0}));
    ASSERT_TRUE(RunUntil([&] { return transport->SongPosition() == 0; }, 1000));

    // Under the lock a press only blinks the lock lamp.
    Apart();
    u->unit.ClearReceived();
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 1);
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, r.left + 50, y);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, r.left + 50, y);
    Quiet();
    EXPECT_TRUE(Locates().empty());
    EXPECT_GT(GetHelmLockManager().GetRefusalCountdown(), 0);
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 0);
}

TEST_F(BarOnline, EnterOnASongAndOkLoadsItWithoutTheSaveQuestionWhenUnedited)
{
    HWND hwnd = nullptr;
    RECT row{};
    ASSERT_TRUE(SongRowAt(1, hwnd, row));
    Click(hwnd, POINT{row.left + 60, row.top + 8});
    EXPECT_TRUE(SongListHasFocus());
    EXPECT_EQ(SongCurrentRow(), 1);
    Run(50);   // the queued redraws painted
    SongListPicture("song-list.png");
    TransportBarPicture("transport-bar.png");
    Key(VK_RETURN);
    ASSERT_EQ(OpenConfirmTexts(), std::vector<std::string>{"Do you want to load \"Project A song 1\" ?"});
    EXPECT_TRUE(Mmc().empty());   // the list took Enter, not the bar
    ClickConfirm(ConfirmButton::Ok);
    ASSERT_TRUE(RunUntil([&] { return lists->CurrentSong() == 1 && !ProgressOpen(); }));
    EXPECT_EQ(lists->ControlCodes(), std::vector<int>{13});
    const std::vector<SimMessage> control = u->unit.ReceivedOf(SimMsgKind::ProjectControl);
    ASSERT_EQ(control.size(), 1u) << HexList(control);
    // After the maker and device bytes: address 09 00 0D 00, option 0, row 1.
    EXPECT_EQ(SimHexString(control[0].bytes).substr(9, 41), "00 00 57 11 09 00 0D 00 00 00 00 00 00 01");
    EXPECT_TRUE(OpenConfirmTexts().empty());

    // The loaded song asks to reload; the list change closes a box left open.
    Run(1000);
    ASSERT_EQ(SongCurrentRow(), 1);
    EXPECT_TRUE(SongListHasFocus());
    Click(hwnd, POINT{row.left + 60, row.top + 8});   // the window's focus back, after the dialogs
    Key(VK_RETURN);
    ASSERT_EQ(OpenConfirmTexts(), std::vector<std::string>{"Do you want to reload \"Project A song 1\" ?"});
    lists->ChangeSong(3, [](SimSong& s) { s.name = "Renamed"; });
    lists->SendEntry(SimLists::kSongEntry, 3);
    ASSERT_TRUE(RunUntil([] { return SongRows().size() == 4 && SongRows()[3] == "Renamed"; }));
    EXPECT_TRUE(OpenConfirmTexts().empty());
    EXPECT_EQ(SongCurrentRow(), 1);   // the list change keeps the row

    // A load the unit fails: the text as written, the loaded song stays.
    ASSERT_TRUE(RunUntil([] { return ListsAtRest(); }));
    RECT third{};
    ASSERT_TRUE(SongRowAt(2, hwnd, third));
    Apart();
    Click(hwnd, POINT{third.left + 60, third.top + 8});
    Key(VK_RETURN);
    ASSERT_EQ(OpenConfirmTexts(), std::vector<std::string>{"Do you want to load \"Project A song 2\" ?"});
    lists->FailNext(7);
    ClickConfirm(ConfirmButton::Ok);
    EXPECT_EQ(NoticesAfterFailure(), std::vector<std::string>{"Load song failed.\t (icon)"});
    EXPECT_EQ(lists->ControlCodes(), (std::vector<int>{13, 13}));
    EXPECT_EQ(lists->CurrentSong(), 1);
    CloseNotices();

    // A reload with the song edited asks no save question: it loads at once.
    ASSERT_NO_FATAL_FAILURE(ReportSongEdited());
    Apart();
    Click(hwnd, POINT{row.left + 60, row.top + 8});
    Key(VK_RETURN);
    ASSERT_EQ(OpenConfirmTexts(), std::vector<std::string>{"Do you want to reload \"Project A song 1\" ?"});
    ClickConfirm(ConfirmButton::Ok);
    EXPECT_TRUE(OpenConfirmTexts().empty());
    ASSERT_TRUE(RunUntil([&] { return lists->ControlCodes().size() == 3 && !ProgressOpen(); }));
    EXPECT_EQ(lists->ControlCodes(), (std::vector<int>{13, 13, 13}));
    EXPECT_TRUE(OpenConfirmTexts().empty());
    EXPECT_TRUE(OpenNoticeTexts().empty());
}

TEST_F(BarOnline, DraggingASongBelowAnotherSendsTheMoveAndNothingOnItsOwnPlace)
{
    HWND hwnd = nullptr;
    RECT first{}, fourth{};
    ASSERT_TRUE(SongRowAt(0, hwnd, first));
    ASSERT_TRUE(SongRowAt(3, hwnd, fourth));
    const int x = first.left + 60;
    // On its own place (just below itself): no line, nothing sent.
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, x, first.top + 5);
    PlatformInputMouse(hwnd, PlatformMouse::Move, x, first.top + 12);
    PlatformInputMouse(hwnd, PlatformMouse::Move, x, first.bottom + 6);
    Quiet();
    EXPECT_EQ(SongDropLineY(), -1);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, x, first.bottom + 6);
    Quiet();
    EXPECT_TRUE(u->unit.ReceivedOf(SimMsgKind::ProjectControl).empty());

    // Below the fourth song (target 4): destination 3, source 0.
    Apart();
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, x, first.top + 5);
    PlatformInputMouse(hwnd, PlatformMouse::Move, x, first.top + 20);
    PlatformInputMouse(hwnd, PlatformMouse::Move, x, fourth.bottom - 2);
    Quiet();
    EXPECT_EQ(SongDropLineY(), 4 * 18);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, x, fourth.bottom - 2);
    Quiet();
    const std::vector<SimMessage> control = u->unit.ReceivedOf(SimMsgKind::ProjectControl);
    ASSERT_EQ(control.size(), 1u) << HexList(control);
    // Destination 3 (two 7-bit bytes), 0, 0, source 0.
    EXPECT_EQ(SimHexString(control[0].bytes).substr(9), "00 00 57 11 09 00 19 00 00 03 00 00 00 00 5B F7");
    // The entries come again one by one: wait for the whole moved list.
    const std::vector<std::string> moved{"Project A song 1", "Project A song 2", "Project A song 3", "Project A song 0"};
    ASSERT_TRUE(RunUntil([&] { return SongRows() == moved && ListsAtRest(); }));
    EXPECT_FALSE(ProgressOpen());

    // Under the lock a drop only blinks the lock: no progress dialog, nothing sent.
    Apart();
    u->unit.ClearReceived();
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 1);
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, x, first.top + 5);
    PlatformInputMouse(hwnd, PlatformMouse::Move, x, first.top + 20);
    PlatformInputMouse(hwnd, PlatformMouse::Move, x, fourth.bottom - 2);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, x, fourth.bottom - 2);
    Quiet();
    EXPECT_FALSE(ProgressOpen());
    EXPECT_TRUE(u->unit.ReceivedOf(SimMsgKind::ProjectControl).empty());
    EXPECT_GT(GetHelmLockManager().GetRefusalCountdown(), 0);
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 0);

    // A click on a row leaves no drag behind: a later press below the rows
    // and a move drag nothing.
    Apart();
    const std::vector<std::string> before = SongRows();
    Click(hwnd, POINT{x, first.top + 5});
    Apart();
    const int belowRows = first.top + 6 * 18;
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, x, belowRows);
    PlatformInputMouse(hwnd, PlatformMouse::Move, x, belowRows - 20);
    PlatformInputMouse(hwnd, PlatformMouse::Move, x, fourth.bottom - 2);
    Quiet();
    EXPECT_EQ(SongDropLineY(), -1);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, x, fourth.bottom - 2);
    Quiet();
    EXPECT_TRUE(u->unit.ReceivedOf(SimMsgKind::ProjectControl).empty());
    EXPECT_FALSE(ProgressOpen());
    EXPECT_EQ(SongRows(), before);
}

TEST_F(BarOnline, PreviewIsHeldWhilePressedEvenWhenADialogTakesTheMouse)
{
    HWND hwnd = nullptr;
    const POINT at = Centre(BarPane::Preview, hwnd);
    // Released off the button: 10 then 11.
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, at.x, at.y);
    Quiet();
    EXPECT_EQ(Requests(), std::vector<int>{10});
    ASSERT_TRUE(RunUntil([] { return BarLamp(BarPane::Preview) == 1; }, 1000));
    PlatformInputMouse(hwnd, PlatformMouse::Move, at.x - 200, at.y - 100);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, at.x - 200, at.y - 100);
    Quiet();
    EXPECT_EQ(Requests(), (std::vector<int>{10, 11}));
    ASSERT_TRUE(RunUntil([] { return BarLamp(BarPane::Preview) == 0; }, 1000));

    // A notice opening mid-press ends the press: 11 goes out then, once.
    Apart();
    u->unit.ClearReceived();
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, at.x, at.y);
    Quiet();
    OpenNotice("Load song failed.\t");
    Quiet();
    EXPECT_EQ(Requests(), (std::vector<int>{10, 11}));
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, at.x, at.y);
    Quiet();
    EXPECT_EQ(Requests(), (std::vector<int>{10, 11}));
    ASSERT_TRUE(RunUntil([] { return BarLamp(BarPane::Preview) == 0; }, 1000));
    CloseNotices();

    // So does the processing popup, opening over a press when the unit
    // reports a process of its own (alert source 5: code 0 starts, 1 ends).
    Apart();
    u->unit.ClearReceived();
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, at.x, at.y);
    Quiet();
    EXPECT_EQ(Requests(), std::vector<int>{10});
    u->unit.SendDataSet(0x0A, 0, 0, 0, SimBytes{5, 0});
    ASSERT_TRUE(RunUntil([] { return ProgressOpen(); }, 1000));
    EXPECT_EQ(Requests(), (std::vector<int>{10, 11}));
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, at.x, at.y);
    Quiet();
    EXPECT_EQ(Requests(), (std::vector<int>{10, 11}));
    ASSERT_TRUE(RunUntil([] { return BarLamp(BarPane::Preview) == 0; }, 1000));
    u->unit.SendDataSet(0x0A, 0, 0, 0, SimBytes{5, 1});
    ASSERT_TRUE(RunUntil([] { return !ProgressOpen(); }, 1000));
}

TEST_F(BarOnline, TheSongStepAsksInPlainModesAndSendsAtOnceInTheOthers)
{
    HWND hwnd = nullptr;
    const POINT next = Centre(BarPane::SongNext, hwnd);
    const POINT prev = Centre(BarPane::SongPrev, hwnd);
    // Play mode 0: the load question for the next song; its OK sends request 13.
    Click(hwnd, next);
    ASSERT_EQ(OpenConfirmTexts(), std::vector<std::string>{"Do you want to load \"Project A song 1\" ?"});
    EXPECT_TRUE(Requests().empty());
    ClickConfirm(ConfirmButton::Ok);
    ASSERT_TRUE(RunUntil([&] { return lists->CurrentSong() == 1; }));
    EXPECT_EQ(Requests(), std::vector<int>{13});
    EXPECT_EQ(step->Steps(), std::vector<int>{1});
    EXPECT_TRUE(lists->ControlCodes().empty());
    ASSERT_TRUE(RunUntil([] { return GetTxPrmRW().GetValue(PRMID_SONG_CURRENT) == 1; }));

    // At the song start (1000 for this song) "previous" asks for the song
    // before; elsewhere it goes to the start (4).
    // The song's start comes with its dump through the list worker, so it
    // can land after the locate: wait for the position it gives, and for
    // the entry refresh that dump asks for.
    transport->Locate(1000);
    ASSERT_TRUE(RunUntil(
        [] {
            return PlayTimeText() == "00:00:01.00" && GetTransportCtrl().GetSongPosition() == 0 && ListsAtRest();
        },
        1000));
    Apart();
    u->unit.ClearReceived();
    Click(hwnd, prev);
    ASSERT_EQ(OpenConfirmTexts(), std::vector<std::string>{"Do you want to load \"Project A song 0\" ?"});
    ClickConfirm(ConfirmButton::Cancel);
    EXPECT_TRUE(OpenConfirmTexts().empty());
    transport->Locate(3000);
    ASSERT_TRUE(RunUntil(
        [] { return PlayTimeText() == "00:00:03.00" && GetTransportCtrl().GetSongPosition() != 0; }, 1000));
    Apart();
    Click(hwnd, prev);
    EXPECT_EQ(Requests(), std::vector<int>{4});
    EXPECT_TRUE(OpenConfirmTexts().empty());

    // Play mode 2: at once, no question; past the end nothing moves.
    Apart();
    u->unit.ClearReceived();
    lists->SetProjects(lists->Projects(), 0, 3);
    lists->SendCounters();
    ASSERT_TRUE(RunUntil([] { return GetTxPrmRW().GetValue(PRMID_SONG_CURRENT) == 3; }));
    HWND modeHwnd = nullptr;
    const POINT mode = Centre(BarPane::PlayMode, modeHwnd);
    Click(modeHwnd, mode);
    Apart();
    Click(modeHwnd, mode);
    ASSERT_TRUE(RunUntil([] { return GetTxPrmRW().GetValue(PRMID_PRJ_PLAY_MODE) == 2; }));
    u->unit.ClearReceived();
    Apart();
    Click(hwnd, next);
    EXPECT_EQ(Requests(), std::vector<int>{13});
    EXPECT_TRUE(OpenConfirmTexts().empty());
    EXPECT_EQ(lists->CurrentSong(), 3);
}

TEST_F(BarOnline, DeleteAndTheSaveQuestionCarryTheRowAndCloseWhenTheListChanges)
{
    HWND hwnd = nullptr;
    RECT row{};
    ASSERT_TRUE(SongRowAt(2, hwnd, row));
    Click(hwnd, POINT{row.left + 60, row.top + 8});
    ASSERT_EQ(SongCurrentRow(), 2);
    // The current row is highlighted while the list has the focus.
    Run(50);
    EXPECT_EQ(WindowPixel(row.left + 2, row.top + 2), static_cast<unsigned>(RGB(130, 86, 32)));

    // Delete, and a failure the unit reports: the text as written.
    Key(VK_DELETE);
    ASSERT_EQ(OpenConfirmTexts(), std::vector<std::string>{"Do you want to delete \"Project A song 2\"?"});
    lists->FailNext(7);
    ClickConfirm(ConfirmButton::Ok);
    EXPECT_EQ(NoticesAfterFailure(), std::vector<std::string>{"Delete song failed.\t (icon)"});
    EXPECT_EQ(lists->ControlCodes(), std::vector<int>{14});
    CloseNotices();

    // The unit reports the loaded song edited: a load asks to save first; the
    // question carries the row and closes when the list changes under it.
    ASSERT_NO_FATAL_FAILURE(ReportSongEdited());
    Apart();
    Click(hwnd, POINT{row.left + 60, row.top + 8});
    Key(VK_BACK);   // Backspace deletes too
    ASSERT_EQ(OpenConfirmTexts(), std::vector<std::string>{"Do you want to delete \"Project A song 2\"?"});
    ClickConfirm(ConfirmButton::Cancel);
    Apart();
    Click(hwnd, POINT{row.left + 60, row.top + 8});
    Key(VK_RETURN);
    ASSERT_EQ(OpenConfirmTexts(), std::vector<std::string>{"Do you want to load \"Project A song 2\" ?"});
    ClickConfirm(ConfirmButton::Ok);
    ASSERT_TRUE(RunUntil([] { return OpenConfirmTexts() == std::vector<std::string>{"Do you want to save current song?"}; }, 500));
    lists->ChangeSong(0, [](SimSong& s) { s.name = "Moved away"; });
    lists->SendEntry(SimLists::kSongEntry, 0);
    ASSERT_TRUE(RunUntil([] { return OpenConfirmTexts().empty(); }, 1000));
    EXPECT_EQ(lists->ControlCodes(), std::vector<int>{14});   // nothing loaded
}

TEST_F(BarOnline, RenamingInPlaceSendsTheNewNameAndNothingForTheSameName)
{
    HWND hwnd = nullptr;
    RECT row{};
    ASSERT_TRUE(SongRowAt(1, hwnd, row));
    const POINT name{row.left + 60, row.top + 8};
    const auto doubleClick = [&](POINT at) { DoubleClick(hwnd, at); };
    // Under the lock a double click only blinks the lock; so do Enter and Delete.
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 1);
    doubleClick(name);
    EXPECT_FALSE(SongEditorOpen());
    Key(VK_RETURN);
    Key(VK_DELETE);
    EXPECT_TRUE(OpenConfirmTexts().empty());
    EXPECT_GT(GetHelmLockManager().GetRefusalCountdown(), 0);
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 0);
    Run(50);

    // The same name (its trailing blanks aside) sends nothing.
    Apart();
    doubleClick(name);
    ASSERT_TRUE(SongEditorOpen());
    Key(VK_SPACE);   // a blank typed after the selected text replaces it...
    Key(VK_ESCAPE);
    EXPECT_FALSE(SongEditorOpen());
    Apart();
    doubleClick(name);
    ASSERT_TRUE(SongEditorOpen());
    Key(VK_END);
    Key(VK_SPACE);
    Key(VK_RETURN);
    EXPECT_FALSE(SongEditorOpen());
    Run(100);
    EXPECT_TRUE(lists->ControlCodes().empty());

    // A new name the unit fails to take: the text as written, the unit's name stays.
    Apart();
    doubleClick(name);
    ASSERT_TRUE(SongEditorOpen());
    for (UINT vk : {UINT('O'), UINT('O'), UINT('P'), UINT('S')})
        Key(vk, PLATFORM_MOD_SHIFT);
    lists->FailNext(7);
    Key(VK_RETURN);
    EXPECT_EQ(NoticesAfterFailure(), std::vector<std::string>{"Song name change failed.\t (icon)"});
    EXPECT_EQ(lists->ControlCodes(), std::vector<int>{15});
    CloseNotices();
    // The list is fetched again after any result: the unit's name comes back.
    ASSERT_TRUE(RunUntil(
        [] { return SongRows().size() == 4 && SongRows()[1] == "Project A song 1" && ListsAtRest(); }, 1000));

    // A new name goes out as project control 15 under its progress dialog.
    Apart();
    doubleClick(name);
    ASSERT_TRUE(SongEditorOpen());
    for (UINT vk : {UINT('T'), UINT('A'), UINT('K'), UINT('E')})
        Key(vk, PLATFORM_MOD_SHIFT);
    Key(VK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return lists->ControlCodes().size() == 2 && !ProgressOpen(); }));
    EXPECT_EQ(lists->ControlCodes(), (std::vector<int>{15, 15}));
    ASSERT_TRUE(RunUntil([] { return SongRows().size() == 4 && SongRows()[1] == "TAKE" && ListsAtRest(); }));

    // A double click in the mark column asks to load instead.
    Apart();
    doubleClick(POINT{row.left + 8, row.top + 8});
    EXPECT_FALSE(SongEditorOpen());
    EXPECT_EQ(OpenConfirmTexts(), std::vector<std::string>{"Do you want to load \"TAKE\" ?"});
}

TEST_F(BarOnline, DraggingBelowTheListScrollsItARowEvery200Ms)
{
    for (int i = 4; i < 14; ++i)
        lists->AddSong(SimSong{"Extra " + std::to_string(i), 1000, 0, 10, 0, 0, 0, 8, {}});
    lists->SendCounters();
    ASSERT_TRUE(RunUntil([] { return SongRows().size() == 14 && SongRows()[13] == "Extra 13"; }));
    Run(50);
    HWND hwnd = nullptr;
    RECT first{};
    ASSERT_TRUE(SongRowAt(0, hwnd, first));
    const int x = first.left + 60;
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, x, first.top + 5);
    PlatformInputMouse(hwnd, PlatformMouse::Move, x, first.top + 30);
    // 160 rows of the body's pane end at first.top + 160: more than 9 below.
    PlatformInputMouse(hwnd, PlatformMouse::Move, x, first.top + 160 + 20);
    Quiet();
    EXPECT_EQ(SongScrollPos(), 0);
    ASSERT_TRUE(RunUntil([] { return SongScrollPos() > 0; }, 400));
    const int start = SongScrollPos();
    EXPECT_EQ(start, 18);
    for (int k = 1; k <= 3; ++k) {
        Run(200);
        EXPECT_EQ(SongScrollPos(), start + 18 * k);
    }
    // Sideways the header moves with the body, as far as the columns reach (582 - 274).
    SongScrollSideways(100);
    EXPECT_EQ(SongBodyX(), -100);
    EXPECT_EQ(SongHeaderOffset(), -100);
    SongScrollSideways(1000);
    EXPECT_EQ(SongBodyX(), -308);
    EXPECT_EQ(SongHeaderOffset(), -308);
    SongScrollSideways(0);

    // Back inside the pane, it stops.
    PlatformInputMouse(hwnd, PlatformMouse::Move, x, first.top + 80);
    Quiet();
    const int stopped = SongScrollPos();
    Run(600);
    EXPECT_EQ(SongScrollPos(), stopped);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, x, first.top + 80);
    Quiet();
}

TEST_F(BarOnline, TransportButtonsActOnThePressAndTheSwitchesOnTheRelease)
{
    struct Case {
        const char* name;
        BarPane pane;
        std::vector<int> onPress;     // transport requests
        std::vector<int> onRelease;
        std::vector<int> mmcOnPress;  // machine control; none follows on the release
    };
    const Case cases[] = {
        {"to start", BarPane::ToStart, {7}, {}, {}},
        {"to end", BarPane::ToEnd, {8}, {}, {}},
        {"marker set", BarPane::MarkerSet, {5}, {}, {}},
        {"marker clear", BarPane::MarkerClear, {6}, {}, {}},
        {"call", BarPane::Call, {9}, {}, {}},
        {"A-B", BarPane::AB, {15}, {}, {}},
        {"song next in play mode 0 asks first", BarPane::SongNext, {}, {}, {}},
        {"play mode: the next mode, on the release", BarPane::PlayMode, {}, {14}, {}},
        {"record", BarPane::Record, {}, {}, {6}},
        {"stop", BarPane::Stop, {}, {}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Apart();
        u->unit.ClearReceived();
        HWND hwnd = nullptr;
        const POINT at = Centre(c.pane, hwnd);
        PlatformInputMouse(hwnd, PlatformMouse::LeftDown, at.x, at.y);
        Quiet();
        EXPECT_EQ(Requests(), c.onPress);
        EXPECT_EQ(Mmc(), c.mmcOnPress);
        PlatformInputMouse(hwnd, PlatformMouse::LeftUp, at.x, at.y);
        Quiet();
        std::vector<int> all = c.onPress;
        all.insert(all.end(), c.onRelease.begin(), c.onRelease.end());
        EXPECT_EQ(Requests(), all);
        EXPECT_EQ(Mmc(), c.mmcOnPress);
        while (!OpenConfirmTexts().empty())
            ClickConfirm(ConfirmButton::Cancel);
    }
    ASSERT_TRUE(RunUntil([] { return GetTxPrmRW().GetValue(PRMID_PRJ_PLAY_MODE) == 1; }, 500));

    // At its maximum (6) the play mode asks for its minimum.
    const int modePos = SimMap::FindPosition(SimMap::kProject, 18, 0);
    ASSERT_GE(modePos, 0);
    u->unit.SetValue(SimMap::kProject, 0, modePos, 6);
    u->unit.SendParameters(SimMap::kProject, 0, modePos, 1);
    ASSERT_TRUE(RunUntil([] { return GetTxPrmRW().GetValue(PRMID_PRJ_PLAY_MODE) == 6; }, 500));
    Apart();
    u->unit.ClearReceived();
    {
        HWND hwnd = nullptr;
        const POINT mode = Centre(BarPane::PlayMode, hwnd);
        Click(hwnd, mode);
    }
    EXPECT_EQ(Requests(), std::vector<int>{14});
    EXPECT_EQ(u->unit.Value(SimMap::kProject, 0, modePos), 0);
    ASSERT_TRUE(RunUntil([] { return GetTxPrmRW().GetValue(PRMID_PRJ_PLAY_MODE) == 0; }, 500));

    // The lock switch turns on with the release; its lamp follows the switch.
    Apart();
    HWND hwnd = nullptr;
    const POINT lock = Centre(BarPane::Lock, hwnd);
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, lock.x, lock.y);
    Quiet();
    EXPECT_EQ(*GetHelmLockManager().GetLockFlag(), 0);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, lock.x, lock.y);
    Quiet();
    EXPECT_NE(*GetHelmLockManager().GetLockFlag(), 0);
    ASSERT_TRUE(RunUntil([] { return BarLamp(BarPane::Lock) == 1; }, 500));
    // Locked, the transport buttons only blink it.
    Apart();
    u->unit.ClearReceived();
    const POINT play = Centre(BarPane::Play, hwnd);
    Click(hwnd, play);
    EXPECT_TRUE(Mmc().empty());
    EXPECT_GT(GetHelmLockManager().GetRefusalCountdown(), 0);
    Apart();
    Click(hwnd, lock);
    EXPECT_EQ(*GetHelmLockManager().GetLockFlag(), 0);

    // Online: a press asks nothing, the release asks whether to go offline.
    Apart();
    const POINT online = Centre(BarPane::Online, hwnd);
    EXPECT_EQ(BarLamp(BarPane::Online), 1);
    RECT sync{};
    ASSERT_TRUE(BarPaneAt(BarPane::SyncSource, hwnd, sync));
    Run(50);
    const std::vector<unsigned> syncOnline = WindowPixels(sync);
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, online.x, online.y);
    Quiet();
    EXPECT_TRUE(OpenConfirmTexts().empty());
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, online.x, online.y);
    Quiet();
    EXPECT_EQ(OpenConfirmTexts(), std::vector<std::string>{"Are you sure you want to change to Offline state?"});
    ClickConfirm(ConfirmButton::Ok);
    ASSERT_TRUE(RunUntil([] { return GetOnlineManager().GetState() == ONLINE_OFFLINE; }));
    EXPECT_EQ(BarLamp(BarPane::Online), 0);
    // The sync lamp is blank already, by the redraw going offline queued: a
    // redraw of the lamp now changes nothing.
    const std::vector<unsigned> syncShown = WindowPixels(sync);
    RedrawBarPane(BarPane::SyncSource);
    const std::vector<unsigned> syncBlank = WindowPixels(sync);
    ASSERT_FALSE(syncBlank.empty());
    EXPECT_NE(syncOnline, syncBlank);
    EXPECT_EQ(syncShown, syncBlank);
}

TEST_F(BarOnline, TheSongStepByPlayModePlaceAndTransportState)
{
    struct Case {
        const char* name;
        int mode;
        int song;     // loaded, at its start
        int status;   // the unit's recorder state
        bool next;
        std::vector<int> requests;
        std::string question;   // empty: none
    };
    const Case cases[] = {
        {"mode 3 at the first song: at once", 3, 0, SimTransport::kStop, false, {12}, ""},
        {"mode 6 at the last song: at once", 6, 3, SimTransport::kStop, true, {13}, ""},
        {"mode 2 while playing: at once", 2, 1, SimTransport::kPlay, true, {13}, ""},
        {"mode 1 at the last song: nothing", 1, 3, SimTransport::kStop, true, {}, ""},
        {"mode 4 at the first song: nothing", 4, 0, SimTransport::kStop, false, {}, ""},
        {"mode 5: asks for the next", 5, 1, SimTransport::kStop, true, {}, "Do you want to load \"Project A song 2\" ?"},
        {"mode 0: asks for the previous", 0, 2, SimTransport::kStop, false, {}, "Do you want to load \"Project A song 1\" ?"},
        {"recording: nothing", 2, 1, SimTransport::kRec, true, {}, ""},
        {"record blinking: nothing", 0, 1, SimTransport::kRecBlink, true, {}, ""},
        {"play and record blinking: nothing", 6, 1, SimTransport::kPlayRecBlink, false, {}, ""},
    };
    const int modePos = SimMap::FindPosition(SimMap::kProject, 18, 0);
    ASSERT_GE(modePos, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport->SetStatus(SimTransport::kStop);
        lists->SetProjects(lists->Projects(), 0, c.song);
        lists->SendCounters();
        u->unit.SendDump(0x14);   // the loaded song's values, its start among them
        u->unit.SetValue(SimMap::kProject, 0, modePos, c.mode);
        u->unit.SendParameters(SimMap::kProject, 0, modePos, 1);
        transport->Locate(static_cast<uint32_t>(1000 * c.song));   // the song's start
        ASSERT_TRUE(RunUntil([&] {
            return GetTxPrmRW().GetValue(PRMID_SONG_CURRENT) == c.song &&
                   GetTxPrmRW().GetValue(PRMID_PRJ_PLAY_MODE) == c.mode &&
                   GetTxPrmRW().GetValue(PRMID_SONG_START) == 1000 * c.song &&
                   GetTransportCtrl().GetSongPosition() == 0;
        }));
        if (c.status != SimTransport::kStop) {
            transport->SetStatus(c.status);
            ASSERT_TRUE(RunUntil([&] { return GetTransportCtrl().GetTransportState() != TRNS_STOP; }));
        }
        Apart();
        u->unit.ClearReceived();
        HWND hwnd = nullptr;
        const POINT at = Centre(c.next ? BarPane::SongNext : BarPane::SongPrev, hwnd);
        PlatformInputMouse(hwnd, PlatformMouse::LeftDown, at.x, at.y);
        Quiet();
        EXPECT_EQ(Requests(), c.requests);
        EXPECT_EQ(OpenConfirmTexts(), c.question.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.question});
        PlatformInputMouse(hwnd, PlatformMouse::LeftUp, at.x, at.y);
        Quiet();
        while (!OpenConfirmTexts().empty())
            ClickConfirm(ConfirmButton::Cancel);
    }
    transport->SetStatus(SimTransport::kStop);
}
