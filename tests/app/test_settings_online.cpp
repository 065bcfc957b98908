// The settings dialogs of the program online with the simulated recorder on
// virtual ports, on the test clock: opened from the File menu, every choice
// sent as a data set and shown once the unit's echo is back, the guarded
// set's refusals (nothing sent, the control snaps back), the lock, and
// Monitor/Solo reopened showing what was chosen.
#include "platform/gui.h"
#include "platform/wndtest.h"
#include "recorder/LEDBlink.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrPrmModel.h"
#include "tests/app/program_run.h"
#include "tests/app/settings_dialog_probe.h"
#include "tests/recorder/lists_test_util.h"
#include "tests/support/SimAddressMap.h"

using namespace apptest;
using namespace disctest;
using namespace settingsprobe;

namespace {

constexpr UINT kCmdProjectSettings = 32773;
constexpr UINT kCmdMeterSettings = 32774;
constexpr UINT kCmdMonitorSettings = 32775;

// Control ids of the dialogs' templates, and the MMC mode's parameter (the
// application's headers stay out of a file that uses the headless fakes).
constexpr int kIdOk = 1;
constexpr int kIdMonitorSource = 1016;
constexpr int kIdClockSource = 1025;
constexpr int kIdFrameRate = 1028;
constexpr int kIdTransmitMtc = 1034;
constexpr PrmID kMmcMode = 0x08A00000;

// The held echoes wait this long on the unit's clock.
constexpr uint32_t kEchoDelayMs = 50;

int Model(PrmID id) { return RcdrModelGet(RcdrModelAreas(), id); }

class SettingsOnline : public DiscoveryTest {
protected:
    void SetUp() override
    {
        liststest::ResetShownLists();
        ResetWholeModel();
    }
    void TearDown() override
    {
        CloseAll();
        if (program) {
            program->Exit();
            program.reset();
        }
        SetRcdrOnlineState(ONLINE_OFFLINE);
        liststest::ResetShownLists();
    }

    // Window tick by window tick until the condition holds.
    bool RunUntil(const std::function<bool()>& done, DWORD maxMs = 20000)
    {
        for (DWORD waited = 0;; waited += 10) {
            Quiet();
            if (done() || waited >= maxMs)
                return done();
            Run(10);
        }
    }
    // Everything in flight has arrived, without the clock moving.
    void Quiet()
    {
        for (int round = 0; round < 3; ++round) {
            Settle();
            PlatformProcessEvents();
        }
    }

    size_t Sets(const SimUnit& u) const { return u.unit.ReceivedOf(SimMsgKind::ParameterSet).size(); }
    static int Pos(int area, int block) { return SimMap::FindPosition(area, block, 0); }

    std::unique_ptr<ProgramRun> program;
};

}  // namespace

TEST_F(SettingsOnline, ProjectAndMonitorSettingsTalkToTheUnit)
{
    if (ProgramRun::RanBefore())
        GTEST_SKIP() << "one start-up per process";
    SimUnit& u = AddUnit(1, UnitName('T'));
    SimLists lists(u.unit);
    lists.SetProjects(liststest::MakeProjects(1, 1), 0, 0);
    // The unit's project: network setup 2, so every clock source is free.
    ASSERT_TRUE(u.unit.SetValue(SimMap::kProject, 0, Pos(SimMap::kProject, 12), 2));
    program = std::make_unique<ProgramRun>();
    ASSERT_TRUE(program->Start());
    Run(30);
    ASSERT_TRUE(RunUntil([&] {
        CAurenDevChecker* c = Checker(u.inName);
        return c && c->GetState() == DEVCHK_FOUND && !c->IsRunning();
    }));
    auto* port = new LVariString(u.inName.c_str());
    if (!RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(port)))
        delete port;
    ASSERT_TRUE(RunUntil([] { return GetOnlineManager().IsOnline() && Model(PRMID_PRJ_OPAL_SETUP) == 2; }));
    ASSERT_TRUE(RunUntil([] { return liststest::ShownSongNames().size() == 1; }));

    // From the File menu.
    program->Command(kCmdProjectSettings);
    Quiet();
    ASSERT_TRUE(IsOpen(Dlg::Project));
    SimFaults slow;
    slow.replyDelayMs = kEchoDelayMs;
    u.unit.SetFaults(slow);

    // Sent at once; the old value shows until the echo is back.
    ClickTab(1);
    HWND clock = PageItem(1, kIdClockSource);
    size_t sets = Sets(u);
    ChooseByMouse(clock, "WORD CLOCK");
    Quiet();
    EXPECT_EQ(Sets(u), sets + 1);
    EXPECT_EQ(u.unit.Value(SimMap::kProject, 0, Pos(SimMap::kProject, 5)), 1);
    EXPECT_EQ(Model(PRMID_PRJ_CLOCK_SRC), 0);
    EXPECT_EQ(ComboSelection(clock), 0);
    ASSERT_TRUE(RunUntil([&] { return ComboSelection(clock) == 1; }));
    EXPECT_EQ(Model(PRMID_PRJ_CLOCK_SRC), 1);

    // "Sound Check" and "REC Only" put the clock back on the network, and keep it there.
    const struct {
        int button;
        int setup;
    } networkClocked[] = {{1022, 1}, {1021, 0}};
    for (const auto& c : networkClocked) {
        SCOPED_TRACE(c.setup);
        if (Model(PRMID_PRJ_CLOCK_SRC) == 0) {
            // Free the clock again under setup 2 first.
            ClickTab(0);
            Click(PageItem(0, 1023));
            ASSERT_TRUE(RunUntil([] { return Model(PRMID_PRJ_OPAL_SETUP) == 2; }));
            ClickTab(1);
            ChooseByMouse(clock, "WORD CLOCK");
            ASSERT_TRUE(RunUntil([&] { return ComboSelection(clock) == 1; }));
        }
        ClickTab(0);
        Click(PageItem(0, c.button));
        // What the dialog shows decides: the two values may reach it on two flushes.
        ASSERT_TRUE(RunUntil([&] { return Checked(PageItem(0, c.button)) && ComboSelection(clock) == 0; }));
        EXPECT_EQ(Model(PRMID_PRJ_OPAL_SETUP), c.setup);
        EXPECT_EQ(Model(PRMID_PRJ_CLOCK_SRC), 0);
        ClickTab(1);
        sets = Sets(u);
        ChooseByMouse(clock, "VIDEO SYNC");
        ASSERT_TRUE(RunUntil([&] { return ComboSelection(clock) == 0; }));
        RunUntil([] { return false; }, 2 * kEchoDelayMs);
        EXPECT_EQ(Sets(u), sets);
        EXPECT_EQ(ComboSelection(clock), 0);
        EXPECT_EQ(Model(PRMID_PRJ_CLOCK_SRC), 0);
        EXPECT_EQ(u.unit.Value(SimMap::kProject, 0, Pos(SimMap::kProject, 5)), 0);
    }

    // While the recorder is busy the frame rate is refused; the MMC mode is not.
    const int state = Pos(SimMap::kSystemTemp, 22);
    ASSERT_TRUE(u.unit.SetValue(SimMap::kSystemTemp, 0, state, 3));
    u.unit.SendParameters(SimMap::kSystemTemp, 0, state, SimMap::RowAt(SimMap::kSystemTemp, state).size);
    ASSERT_TRUE(RunUntil([] { return Model(PRMID_ST_REC_STATE) == 3; }));
    HWND frameRate = PageItem(1, kIdFrameRate);
    sets = Sets(u);
    ChooseByMouse(frameRate, "25.00");
    Quiet();
    EXPECT_EQ(Sets(u), sets);
    EXPECT_EQ(ComboSelection(frameRate), 0);
    ClickTab(2);
    Click(PageItem(2, 1032));
    ASSERT_TRUE(RunUntil([] { return Model(kMmcMode) == 1 && Checked(PageItem(2, 1032)); }));
    EXPECT_EQ(Sets(u), sets + 1);

    // The lock: every control of every page off, and on again without reopening.
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 1);
    ASSERT_TRUE(RunUntil([&] { return !::IsWindowEnabled(clock); }));
    EXPECT_FALSE(::IsWindowEnabled(PageItem(0, 1021)));
    EXPECT_FALSE(::IsWindowEnabled(PageItem(2, kIdTransmitMtc)));
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 0);
    ASSERT_TRUE(RunUntil([&] { return ::IsWindowEnabled(clock); }));
    EXPECT_TRUE(::IsWindowEnabled(PageItem(0, 1021)));
    Click(Item(Dlg::Project, kIdOk));
    ASSERT_TRUE(RunUntil([] { return !IsOpen(Dlg::Project); }));

    // Monitor/Solo: a choice, then the dialog reopened shows it.
    program->Command(kCmdMonitorSettings);
    Quiet();
    ASSERT_TRUE(IsOpen(Dlg::Monitor));
    HWND source = Item(Dlg::Monitor, kIdMonitorSource);
    ChooseByMouse(source, "Track 05/06");
    ASSERT_TRUE(RunUntil([&] { return ComboSelection(source) == 4; }));
    EXPECT_EQ(u.unit.Value(SimMap::kSystem, 0, Pos(SimMap::kSystem, 11)), 4);
    Click(Item(Dlg::Monitor, kIdOk));
    ASSERT_TRUE(RunUntil([] { return !IsOpen(Dlg::Monitor); }));
    program->Command(kCmdMonitorSettings);
    Quiet();
    ASSERT_TRUE(IsOpen(Dlg::Monitor));
    EXPECT_EQ(ComboSelection(Item(Dlg::Monitor, kIdMonitorSource)), 4);

    // Meter Settings opens from the menu too, and going offline leaves it open.
    program->Command(kCmdMeterSettings);
    Quiet();
    ASSERT_TRUE(IsOpen(Dlg::Meter));
    GetOnlineManager().RequestOffline();
    ASSERT_TRUE(RunUntil([] { return GetOnlineManager().GetState() == ONLINE_OFFLINE; }));
    EXPECT_FALSE(IsOpen(Dlg::Monitor));
    EXPECT_TRUE(IsOpen(Dlg::Meter));
}
