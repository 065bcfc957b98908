// The track strips of the program online with the simulated recorder on
// virtual ports, on the test clock: what the buttons, menus, dials and name
// boxes send, and how the panes follow the unit's echoes; zooming while the
// meters stream; pictures of the window online.
#include "platform/gui.h"
#include "recorder/LEDBlink.h"
#include "recorder/LibMsgManager.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/app/program_online_util.h"
#include "tests/app/program_run.h"
#include "tests/app/strips_online_probe.h"
#include "tests/recorder/lists_test_util.h"
#include "tests/support/SimAddressMap.h"
#include "tests/support/SimMeters.h"

using namespace apptest;
using namespace disctest;

namespace {

PrmID TrackPrm(int block, int track)
{
    return static_cast<PrmID>((block + track) << 14);
}

class StripsOnline : public ProgramOnlineTest {
protected:
    void SetUp() override
    {
        if (ProgramRun::RanBefore())
            GTEST_SKIP() << "one start-up per process";
        ResetListsAndModel();
        unit = &AddUnit(1, UnitName('T'));
    }
    void TearDown() override
    {
        *GetHelmLockManager().GetLockFlag() = 0;
        if (program) {
            program->Exit();
            program.reset();
        }
        SetRcdrOnlineState(ONLINE_OFFLINE);
        liststest::ResetShownLists();
    }

    // The unit's memory before it is found: fields by block and element.
    void UnitValue(int area, int index, int block, int element, int value, int sub = 0)
    {
        const int position = SimMap::FindPosition(area, block, element, sub);
        ASSERT_GE(position, 0);
        ASSERT_TRUE(unit->unit.SetValue(area, index, position, value));
    }
    void UnitPortName(int port, const char* name)
    {
        const int position = SimMap::FindPosition(SimMap::kSystemTemp, 11, 0, port);
        ASSERT_GE(position, 0);
        unit->unit.SetText(SimMap::kSystemTemp, 0, position, name, 16);
    }

    // The program started, the unit found and online with its lists.
    void GoOnline()
    {
        program = std::make_unique<ProgramRun>();
        ASSERT_TRUE(program->Start());
        Run(30);
        ASSERT_TRUE(RunUntil([&] { return Found(); }));
        auto* name = new LVariString(unit->inName.c_str());
        if (!RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(name)))
            delete name;
        ASSERT_TRUE(RunUntil([] { return GetOnlineManager().IsOnline() && StripsReady(); }));
        RunUntil([] { return false; }, 300);
        unit->unit.ClearReceived();
    }

    bool Found() const
    {
        CAurenDevChecker* c = Checker(unit->inName);
        return c && c->GetState() == DEVCHK_FOUND && !c->IsRunning();
    }
    // Data sets to the parameter areas since the last clear.
    std::vector<std::string> Sets() const
    {
        std::vector<std::string> out;
        for (const SimMessage& m : unit->unit.ReceivedOf(SimMsgKind::ParameterSet))
            out.push_back(SimHexString(m.bytes));
        return out;
    }
    std::vector<int> Requests() const
    {
        std::vector<int> out;
        for (const SimMessage& m : unit->unit.ReceivedOf(SimMsgKind::TransportRequest))
            out.push_back(m.bytes.size() > 11 ? m.bytes[11] : -1);
        return out;
    }
    static int Model(PrmID id) { return GetTxPrmRW().GetValue(id); }

    SimUnit* unit = nullptr;
    std::unique_ptr<ProgramRun> program;
};

}  // namespace

TEST_F(StripsOnline, SoloModeLastSendsOnlyTheChangesAndTheSwitchesFollowTheEchoes)
{
    UnitValue(SimMap::kSystem, 0, 9, 0, 1);    // solo mode "Last"
    UnitValue(SimMap::kTrack, 8, 3, 0, 1);     // track 9 soloed
    GoOnline();
    ASSERT_EQ(Model(PRMID_SYS_SOLO_MODE), 1);
    ASSERT_EQ(Model(TrackPrm(0x50C0, 8)), 1);

    // Track 5 on, track 9 off. The button's own writes send only these two
    // changes; the solo after-rule's forced side changes (every other track
    // 0) go out too while online, each as a data set of its own. The
    // button's write of track 9 finds it still on unless the unit's echo of
    // the forced change came first, so track 9 gets one or two.
    ClickStripSolo(4);
    ASSERT_TRUE(RunUntil([&] { return Model(TrackPrm(0x50C0, 4)) == 1 && Model(TrackPrm(0x50C0, 8)) == 0; }));
    const std::vector<std::string> sets = Sets();
    ASSERT_FALSE(sets.empty());
    // Track area 04, index = track, position 0C the solo switch.
    EXPECT_EQ(sets.front(), "F0 41 7F 00 00 57 12 04 04 00 0C 01 6B F7");
    std::vector<int> perTrack(48);
    for (size_t i = 1; i < sets.size(); ++i) {
        ASSERT_EQ(sets[i].substr(0, 24), "F0 41 7F 00 00 57 12 04 ") << sets[i];
        EXPECT_EQ(sets[i].substr(27, 8), "00 0C 00") << sets[i];
        const int track = std::stoi(sets[i].substr(24, 2), nullptr, 16);
        ASSERT_LT(track, 48);
        ++perTrack[track];
    }
    for (int t = 0; t < 48; ++t) {
        const int lo = t == 4 ? 0 : 1;
        const int hi = t == 4 ? 0 : t == 8 ? 2 : 1;
        EXPECT_GE(perTrack[t], lo) << t;
        EXPECT_LE(perTrack[t], hi) << t;
    }
    // Again: track 5 off, one data set.
    unit->unit.ClearReceived();
    ClickStripSolo(4);
    ASSERT_TRUE(RunUntil([&] { return Model(TrackPrm(0x50C0, 4)) == 0; }));
    EXPECT_EQ(Sets().size(), 1u) << ::testing::PrintToString(Sets());
    for (int t = 0; t < 48; ++t)
        EXPECT_EQ(Model(TrackPrm(0x50C0, t)), 0) << t;
}

TEST_F(StripsOnline, SidePanelButtonsAskTheUnitAndNothingUnderTheLock)
{
    UnitValue(SimMap::kTrack, 0, 11, 0, 1);   // track 1 may play
    GoOnline();
    // Online the play switch toggles: one data set, the lamp with the echo.
    ClickStripPlay(0);
    ASSERT_TRUE(RunUntil([&] { return Model(TrackPrm(0x5180, 0)) == 1; }));
    EXPECT_EQ(Sets().size(), 1u) << ::testing::PrintToString(Sets());
    unit->unit.ClearReceived();

    // Set all: virtual 20, record 18, play 19; solo clear 21.
    for (int which = 0; which < 4; ++which)
        ClickStripSide(which);
    ASSERT_TRUE(RunUntil([&] { return Requests().size() >= 4; }));
    EXPECT_EQ(Requests(), (std::vector<int>{20, 18, 19, 21}));
    EXPECT_TRUE(Sets().empty());

    unit->unit.ClearReceived();
    *GetHelmLockManager().GetLockFlag() = 1;
    for (int which = 0; which < 4; ++which)
        ClickStripSide(which);
    RunUntil([] { return false; }, 200);
    EXPECT_TRUE(Requests().empty());
    EXPECT_GT(GetHelmLockManager().GetRefusalCountdown(), 0);
}

TEST_F(StripsOnline, RoutingMenuNamesTheUnitsPortsAndTakingAnInputMovesIt)
{
    UnitPortName(0, "Opal A");
    UnitPortName(1, "Stage & Box");
    UnitPortName(3, "Drums   ");
    UnitValue(SimMap::kTrack, 6, 1, 0, 44);   // track 7 on input 45 (B 5)
    GoOnline();
    ASSERT_EQ(StripInputLabel(6), "B: IN 5");

    // Track 3 takes input 45: one data set, the rule takes it from track 7.
    const std::vector<StripMenuItem> menu = ChooseStripRouting(2, true, 45);
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[0].text, "NONE");
    EXPECT_TRUE(menu[0].checked);
    EXPECT_EQ(menu[1].text, "A: Opal A");
    // As the unit names it: the '&' doubled, so the menu shows it and no mnemonic.
    EXPECT_EQ(menu[2].text, "B: Stage && Box");
    EXPECT_EQ(menu[3].text, "C:");
    EXPECT_EQ(menu[4].text, "D: Drums");
    ASSERT_EQ(menu[2].sub.size(), 40u);
    EXPECT_EQ(menu[2].sub[4].text, "Input  5  (Track 7)");
    EXPECT_EQ(menu[2].sub[4].id, 45u);
    ASSERT_TRUE(RunUntil([] { return StripInputLabel(6) == "NONE" && StripInputLabel(2) == "B: IN 5"; }));
    // The rule's forced changes of track 7 (input none, record off) go out
    // first, then the patch of track 3.
    EXPECT_EQ(Sets(), (std::vector<std::string>{"F0 41 7F 00 00 57 12 04 06 00 08 7F 7F 70 F7",
                                                "F0 41 7F 00 00 57 12 04 06 00 11 00 65 F7",
                                                "F0 41 7F 00 00 57 12 04 02 00 08 00 2C 46 F7"}));

    // Under the lock the menu's choice changes nothing.
    unit->unit.ClearReceived();
    *GetHelmLockManager().GetLockFlag() = 1;
    ChooseStripRouting(2, true, static_cast<UINT>(-1));   // "NONE"
    RunUntil([] { return false; }, 200);
    EXPECT_TRUE(Sets().empty());
    EXPECT_EQ(StripInputLabel(2), "B: IN 5");
}

TEST_F(StripsOnline, RepatchedPreampControlsShowTheUnitsInputAndADialDragSendsGain)
{
    UnitValue(SimMap::kProject, 0, 14, 5, 33, 2);   // gain of port C channel 6
    UnitValue(SimMap::kProject, 0, 14, 0, 7, 0);    // gain of port A channel 1
    GoOnline();
    ClickStripSide(6);   // the preamp section on
    ASSERT_TRUE(RunUntil([] { return Model(PRMID_PRJ_PA_SECTION) == 1; }));
    EXPECT_FALSE(StripPreampBoxShown(11));

    ChooseStripRouting(11, true, 86);   // input 85
    ASSERT_TRUE(RunUntil([] { return StripPreampBoxShown(11); }));
    EXPECT_EQ(StripInputPatch(11), 85);
    EXPECT_EQ(StripGainPrm(11), 0x08E00000 + (2 << 14) + 5);
    EXPECT_EQ(StripGainPosition(11), 33);
    EXPECT_EQ(StripGainText(11), "-43");

    // Dragged right: gain data sets go out; dial and box follow the echoes.
    unit->unit.ClearReceived();
    DragStripGain(11, 20);
    const PrmID gain = 0x08E00000 + (2 << 14) + 5;
    ASSERT_TRUE(RunUntil([&] { return Model(gain) > 33 && !Sets().empty(); }));
    RunUntil([] { return false; }, 200);
    const int now = Model(gain);
    EXPECT_GT(now, 33);
    EXPECT_GE(Sets().size(), 1u);
    EXPECT_EQ(StripGainPosition(11), now);
    EXPECT_EQ(StripGainText(11), std::to_string(-10 - now));

    // Back to input 0: the same controls on port A channel 1.
    ChooseStripRouting(11, true, 1);
    ASSERT_TRUE(RunUntil([] { return StripGainPrm(11) == 0x08E00000; }));
    EXPECT_EQ(StripGainPosition(11), 7);
}

TEST_F(StripsOnline, ARenameSendsOneSixByteName)
{
    GoOnline();
    RenameStripTrack(3, "Kick");
    ASSERT_TRUE(RunUntil([] { return StripTrackName(3) == "Kick  "; }));
    const std::vector<std::string> sets = Sets();
    ASSERT_EQ(sets.size(), 1u) << ::testing::PrintToString(sets);
    // Header, four address bytes, six characters, checksum, end.
    EXPECT_EQ(sets[0].size(), (7 + 4 + 6 + 2) * 3 - 1u);
    EXPECT_NE(sets[0].find("4B 69 63 6B 20 20"), std::string::npos) << sets[0];
}

TEST_F(StripsOnline, ZoomingWhileTheMetersStreamAndPicturesOnline)
{
    SimMeters meters(unit->unit);
    for (int t = 0; t < 48; ++t)
        meters.SetTrack(t, static_cast<uint16_t>(200 * t + 3000));
    GoOnline();
    meters.Stream(30);
    RunUntil([] { return false; }, 300);
    StripsPicture("strips-online-zoom0.png");

    // Up to 4 and down again, a step every few frames.
    for (int round = 0; round < 2; ++round) {
        for (int step = 0; step < 5; ++step) {
            ClickStripSide(4);
            RunUntil([] { return false; }, 60);
        }
        EXPECT_EQ(StripMeterZoom(), 4);
        for (int step = 0; step < 5; ++step) {
            ClickStripSide(5);
            RunUntil([] { return false; }, 60);
        }
        EXPECT_EQ(StripMeterZoom(), 0);
    }
    EXPECT_GT(meters.FramesSent(), 10);

    for (int step = 0; step < 4; ++step)
        ClickStripSide(4);
    ClickStripSide(6);
    ASSERT_TRUE(RunUntil([] { return Model(PRMID_PRJ_PA_SECTION) == 1 && StripMeterZoom() == 4; }));
    ChooseStripRouting(0, true, 46);
    ChooseStripRouting(2, true, 3);
    RenameStripTrack(0, "Kick");
    RenameStripTrack(2, "Snare");
    RunUntil([] { return false; }, 300);
    StripsPicture("strips-online-zoom4-preamps.png", true);
    meters.Stream(0);
}
