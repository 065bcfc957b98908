// The program against the simulated recorder on virtual ports, on the test
// clock: the title and information panes follow the unit, the save button
// saves, Initialize goes to the unit online and to the model offline, and the
// marker window sets, updates, renames, moves, deletes and locates markers.
#include <string>
#include <vector>

#include "platform/winuser.h"
#include "recorder/MarkerManager.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/app/online_dialog_probe.h"
#include "tests/app/program_online_util.h"
#include "tests/app/program_run.h"
#include "tests/app/title_marker_probe.h"
#include "tests/recorder/lists_test_util.h"
#include "tests/support/SimTransport.h"
#include "tests/support/SimUnitState.h"

using namespace apptest;
using namespace disctest;

namespace {

constexpr UINT kCmdInitialize = 32776;
constexpr UINT kCmdMarker = 32778;
constexpr DWORD kSecond = 1000;   // ticks at 48 kHz

class TitleMarkerEndToEnd : public ProgramOnlineTest {
protected:
    void SetUp() override
    {
        if (ProgramRun::RanBefore())
            GTEST_SKIP() << "one start-up per process";
        ResetListsAndModel();
        u = &AddUnit(1, UnitName('T'));
        lists = std::make_unique<SimLists>(u->unit);
        lists->SetProjects(liststest::MakeProjects(2, 3), 1, 0);
        transport = std::make_unique<SimTransport>(u->unit);
        state = std::make_unique<SimUnitState>(u->unit, transport.get());
    }
    void TearDown() override
    {
        if (program) {
            program->Exit();
            program.reset();
        }
        state.reset();
        transport.reset();
        lists.reset();
        SetRcdrOnlineState(ONLINE_OFFLINE);
        liststest::ResetShownLists();
    }

    void StartOnline()
    {
        program = std::make_unique<ProgramRun>();
        ASSERT_TRUE(program->Start());
        Run(30);
        ASSERT_TRUE(RunUntil([&] {
            CAurenDevChecker* c = Checker(u->inName);
            return c && c->GetState() == DEVCHK_FOUND && !c->IsRunning();
        }));
        auto* name = new LVariString(u->inName.c_str());
        if (!RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(name)))
            delete name;
        ASSERT_TRUE(RunUntil([] { return GetOnlineManager().IsOnline() && ReadTitle().project == "Project B"; }));
    }
    void GoOffline()
    {
        ASSERT_TRUE(RcdrPostMainWnd(WM_MAINFRM_GO_OFFLINE, 0, 0));
        ASSERT_TRUE(RunUntil([] { return GetOnlineManager().GetState() == ONLINE_OFFLINE; }));
    }

    std::vector<long> Numbers() const
    {
        std::vector<long> out;
        for (const MarkerRow& r : MarkerRows())
            out.push_back(r.number);
        return out;
    }
    std::vector<std::string> ControlsOf(uint8_t code) const
    {
        std::vector<std::string> out;
        for (const SimMessage& m : u->unit.ReceivedOf(SimMsgKind::ProjectControl))
            if (m.bytes.size() > 9 && m.bytes[9] == code)
                out.push_back(SimHexString(m.bytes));
        return out;
    }

    SimUnit* u = nullptr;
    std::unique_ptr<SimLists> lists;
    std::unique_ptr<SimTransport> transport;
    std::unique_ptr<SimUnitState> state;
    std::unique_ptr<ProgramRun> program;
};

}  // namespace

TEST_F(TitleMarkerEndToEnd, TitleAndInformationFollowTheUnitSaveAndInitialise)
{
    state->SetStatus(SimUnitState::kRemainTime, 7200);
    state->SetStatus(SimUnitState::kFreeFactor1, 100);
    state->SetStatus(SimUnitState::kFreeFactor2, 1024);
    state->SetStatus(SimUnitState::kFreeFactor3, 10486);
    state->SetStatus(SimUnitState::kDiskLoad, 40);
    for (int port = 0; port < 4; ++port)
        state->SetStatus(SimUnitState::kPortLink, port == 1 ? 0 : 2, port);
    StartOnline();

    TitleTexts title = ReadTitle();
    EXPECT_EQ(title.song, "Project B song 0");
    EXPECT_EQ(title.listPosition, 0);
    EXPECT_EQ(title.savePosition, 1);   // nothing edited
    ASSERT_TRUE(RunUntil([] { return ReadInfo().remain == "02:00:00 (1.0 GB)"; })) << ReadInfo().remain;
    EXPECT_EQ(ReadInfo().links, "OK\nUnplugged\nOK\nOK");
    EXPECT_EQ(ReadInfo().clock, "Opal");

    // The unit's panel changes a link and the clock lock; the panes follow.
    state->SetStatus(SimUnitState::kPortLink, 1, 1);
    ASSERT_TRUE(RunUntil([] { return ReadInfo().links == "OK\nLinking...\nOK\nOK"; })) << ReadInfo().links;
    // Three tracks armed: the remaining time is shared.
    for (int t = 0; t < 3; ++t)
        GetRcvPrmRW().ForceValue(static_cast<PrmID>(0x14700000u | t << 14), 1);
    GetPrmNotifier().NotifyAll();
    ASSERT_TRUE(RunUntil([] { return ReadInfo().remain == "00:40:00 (1.0 GB)"; })) << ReadInfo().remain;

    // An edit on the unit enables save; a click saves under "Now processing...".
    state->SetStatus(SimUnitState::kEditFlag, 1);
    ASSERT_TRUE(RunUntil([] { return ReadTitle().savePosition == 0; }));
    MainWindowPicture("main_online.png");
    ClickSave();
    ASSERT_TRUE(RunUntil([&] { return state->SaveCount() == 1 && ReadTitle().savePosition == 1 && !AnyProgressOpen(); }));
    ASSERT_EQ(ControlsOf(3).size(), 1u);
    EXPECT_EQ(ControlsOf(3)[0].substr(0, 36), "F0 41 7F 00 00 57 11 09 00 03 00 00 ");
    // Unavailable again: a click does nothing.
    ClickSave();
    Quiet();
    EXPECT_EQ(ControlsOf(3).size(), 1u);

    // Initialize online: command 22 with the item flags in two 7-bit bytes
    // after the four operands; Clear All sends none (00 00), "Play Status"
    // alone 01 00.
    program->Command(kCmdInitialize);
    ASSERT_TRUE(InitializeOpen());
    InitializeClick(1063);   // Clear All
    InitializeClick(1);
    EXPECT_FALSE(InitializeOpen());
    ASSERT_TRUE(RunUntil([&] { return lists->InitialisedItems() == std::vector<int>{0} && !AnyProgressOpen(); }));
    program->Command(kCmdInitialize);
    ASSERT_TRUE(InitializeOpen());
    InitializeClick(1063);   // Clear All
    InitializeClick(1006);   // Play Status
    InitializeClick(1);
    EXPECT_FALSE(InitializeOpen());
    ASSERT_TRUE(RunUntil([&] { return lists->InitialisedItems() == std::vector<int>{0, 0x80} && !AnyProgressOpen(); }));
    EXPECT_EQ(ControlsOf(22), (std::vector<std::string>{"F0 41 7F 00 00 57 11 09 00 16 00 00 00 00 00 00 00 61 F7",
                                                        "F0 41 7F 00 00 57 11 09 00 16 00 00 00 00 00 01 00 60 F7"}));

    // Offline: the title keeps only its image and both buttons are unavailable.
    GoOffline();
    title = ReadTitle();
    EXPECT_EQ(title.listPosition, 1);
    EXPECT_EQ(title.savePosition, 1);
    MainWindowPicture("main_offline.png");

    // Initialize offline resets the chosen items in the model, nothing is sent.
    const size_t sent = u->unit.ReceivedCount();
    GetRcvPrmRW().ForceValue(static_cast<PrmID>(0x14700000u | 7 << 14), 1);
    program->Command(kCmdInitialize);
    ASSERT_TRUE(InitializeOpen());
    InitializeClick(1063);
    InitializeClick(1005);   // Rec Status
    InitializeClick(1);
    Quiet();
    EXPECT_EQ(GetTxPrmRW().GetValue(static_cast<PrmID>(0x14700000u | 7 << 14)), 0);
    EXPECT_EQ(u->unit.ReceivedCount(), sent);
}

TEST_F(TitleMarkerEndToEnd, SaveFailsOnTheUnitsCodeOrWithoutAnAnswerIn30Seconds)
{
    StartOnline();
    state->SetStatus(SimUnitState::kEditFlag, 1);
    ASSERT_TRUE(RunUntil([] { return ReadTitle().savePosition == 0; }));

    // A unit that never answers: "Now processing..." stays 30 s, then the failure.
    lists->SetSilent(true);
    ClickSave();
    EXPECT_EQ(ProgressText(), "Now processing... / Now processing...");
    Run(29800);
    EXPECT_TRUE(AnyProgressOpen());
    ASSERT_TRUE(RunUntil([] { return !AnyProgressOpen(); }, 1000));
    EXPECT_EQ(OpenNoticeTexts(), std::vector<std::string>{"Project save failed.\t (icon)"});
    CloseNotices();
    EXPECT_EQ(ReadTitle().savePosition, 0);

    // A failure code of the unit's: the same notice; still unsaved, so save
    // stays available and saves on the next click.
    lists->SetSilent(false);
    lists->FailNext(5);
    ClickSave();
    ASSERT_TRUE(RunUntil([] { return !AnyProgressOpen(); }));
    EXPECT_EQ(OpenNoticeTexts(), std::vector<std::string>{"Project save failed.\t (icon)"});
    CloseNotices();
    EXPECT_EQ(ReadTitle().savePosition, 0);
    ClickSave();
    ASSERT_TRUE(RunUntil([] { return ReadTitle().savePosition == 1 && !AnyProgressOpen(); }));
    EXPECT_TRUE(OpenNoticeTexts().empty());
    EXPECT_EQ(ControlsOf(3).size(), 3u);
    EXPECT_EQ(state->SaveCount(), 3);
}

TEST_F(TitleMarkerEndToEnd, MarkersSetUpdatedRenamedMovedDeletedAndLocated)
{
    state->SetMarker(0, 10 * kSecond, "Chorus");
    state->SetMarker(1, 5 * kSecond, "Verse");
    state->SetMarker(2, 5 * kSecond, "Fill");
    StartOnline();
    ASSERT_TRUE(RunUntil([] { return GetMarkerManager().GetMarkerCount() == 3; }));

    // A double click on the time bar's marker counter opens the window, as
    // the Marker command does.
    MarkerCounterDoubleClick();
    ASSERT_TRUE(MarkerWindowOpen());
    CloseMarkerWindow();
    ASSERT_FALSE(MarkerWindowOpen());
    program->Command(kCmdMarker);
    ASSERT_TRUE(MarkerWindowOpen());
    EXPECT_EQ(Numbers(), (std::vector<long>{1, 2, 0}));
    EXPECT_EQ(MarkerRows()[0].name, "Verse");

    // A double click on row 3's number locates the unit there; the mark follows.
    MarkerDoubleClick(2, 20);
    ASSERT_TRUE(RunUntil([&] { return transport->SongPosition() == 10 * kSecond && MarkerPositionRow() == 2; }));
    // SET: a new marker (number 3) at the play position.
    MarkerClickSet();
    ASSERT_TRUE(RunUntil([&] { return Numbers() == std::vector<long>{1, 2, 0, 3}; }));
    EXPECT_EQ(state->MarkerPosition(3), 10 * kSecond);
    // UPDATE: the selected marker (row 1, number 1) to the play position, here
    // 7 s (the unit's model refuses two markers at one place); the selection
    // stays on it in its new place.
    transport->Locate(transport->Position() - 3 * kSecond);
    ASSERT_TRUE(RunUntil([&] { return MarkerPositionRow() == 1; }));
    EXPECT_EQ(MarkerCurrentRow(), 2);   // the double click's press selected row 3
    MarkerKey(VK_UP);
    MarkerKey(VK_UP);
    ASSERT_EQ(MarkerCurrentRow(), 0);
    MarkerClickUpdate();
    ASSERT_TRUE(RunUntil([&] { return Numbers() == std::vector<long>{2, 1, 0, 3}; }));
    EXPECT_EQ(state->MarkerPosition(1), 7 * kSecond);
    EXPECT_EQ(MarkerCurrentRow(), 1);
    EXPECT_EQ(state->MarkerRequests(), (std::vector<int>{5, 23}));

    // Renamed in place (the editor opens with the whole name selected).
    MarkerDoubleClick(0, 100);
    ASSERT_TRUE(MarkerTypeAndEnter("Intro"));
    ASSERT_TRUE(RunUntil([&] { return MarkerRows()[0].name == "Intro"; }));
    EXPECT_EQ(state->MarkerName(2), "Intro           ");
    // Moved by whole hours with Up in the time editor: it sorts last.
    MarkerDoubleClick(0, 250);
    ASSERT_TRUE(MarkerEditorKey(VK_UP));
    ASSERT_TRUE(MarkerEditorKey(VK_RETURN));
    ASSERT_TRUE(RunUntil([&] { return Numbers() == std::vector<long>{1, 0, 3, 2}; }));
    // One hour of Project B's 96 kHz: twice the 48 kHz ticks.
    EXPECT_EQ(state->MarkerPosition(2), 5 * kSecond + 2 * 3600 * kSecond);
    MarkerWindowPicture("marker_online.png");

    // Delete the last row: the unit clears it, the selection goes to the new last.
    MarkerKey(VK_DOWN);
    MarkerKey(VK_DOWN);
    MarkerKey(VK_DOWN);
    ASSERT_EQ(MarkerCurrentRow(), 3);
    MarkerKey(VK_DELETE);
    ASSERT_TRUE(RunUntil([&] { return Numbers() == std::vector<long>{1, 0, 3}; }));
    EXPECT_FALSE(state->MarkerInUse(2));
    EXPECT_EQ(MarkerCurrentRow(), 2);

    // Enter locates to the selected marker (number 3 at 10 s); the mark goes to
    // the first row at that frame. Marker again only raises the window.
    transport->Locate(transport->Position() - 7 * kSecond);
    ASSERT_TRUE(RunUntil([] { return MarkerPositionRow() == -1; }));
    MarkerKey(VK_RETURN);
    ASSERT_TRUE(RunUntil([&] { return transport->SongPosition() == 10 * kSecond && MarkerPositionRow() == 1; }));
    // The transport bar's CLEAR: the unit clears the last marker at or before
    // the play position (number 3, the later of the two at 10 s); the list follows.
    ClickTransportRequest(6);
    ASSERT_TRUE(RunUntil([&] { return Numbers() == std::vector<long>{1, 0}; }));
    EXPECT_FALSE(state->MarkerInUse(3));
    EXPECT_EQ(state->MarkerRequests(), (std::vector<int>{5, 23, 6}));
    EXPECT_EQ(MarkerPositionRow(), 1);
    program->Command(kCmdMarker);
    EXPECT_TRUE(MarkerWindowOpen());

    // Offline closes the window.
    GoOffline();
    EXPECT_FALSE(MarkerWindowOpen());
}
