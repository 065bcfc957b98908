// The program against the simulated recorder on virtual ports, on the test
// clock: found by the start-up scan, online through the window, the lists
// fetched, offline again; the lock switch, Auto Map, suspend and Quit; the
// monitor dial online.
#include "foundation/LMutex.h"
#include "platform/gui.h"
#include "recorder/GenListManager.h"
#include "recorder/LibMsgManager.h"
#include "platform/wndtest.h"
#include "tests/app/monitor_dial_probe.h"
#include "tests/app/program_online_util.h"
#include "tests/app/program_run.h"
#include "tests/recorder/lists_test_util.h"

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
        liststest::ResetShownLists();
        for (int f = 0; f < CLibMsgManager::FLAG_COUNT; ++f)
            GetLibMsgManager().TakeFlag(f);
        ResetWholeModel();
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
