// The list fetch entry by entry against the simulated unit, through the
// headless main window's library requests: counts, stray and repeated entries,
// lost entries, refreshes after dumps, project-control results and renames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder/GenListManager.h"
#include "recorder/LEDBlink.h"
#include "recorder/LibMsgManager.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrSysEx.h"
#include "tests/recorder/lists_test_util.h"

namespace {

using namespace liststest;
using Ints = std::vector<int>;
using Names = std::vector<std::string>;

constexpr uint8_t kPrj = SimLists::kPrjEntry;
constexpr uint8_t kSong = SimLists::kSongEntry;

Names NamesOf(const std::vector<SimProject>& projects)
{
    Names out;
    for (const SimProject& p : projects)
        out.push_back(p.name);
    return out;
}

Names NamesOf(const std::vector<SimSong>& songs)
{
    Names out;
    for (const SimSong& s : songs)
        out.push_back(s.name);
    return out;
}

class ListFetch : public ListsTest {
protected:
    // Online with the lists fetched, the connect-time refreshes done and the request log empty.
    void Connect(int projects, int songs)
    {
        lists->SetProjects(MakeProjects(projects, songs), 0, 0);
        GoOnline();
        for (int i = 0; i < 10; ++i) {
            lists->ClearEntryRequests();
            Step(100);
            if (lists->EntryRequests(kPrj).empty() && lists->EntryRequests(kSong).empty())
                break;
        }
        ASSERT_EQ(ShownProjectNames(), NamesOf(lists->Projects()));
        ASSERT_EQ(ShownSongNames(), NamesOf(lists->Songs()));
    }
};

TEST_F(ListFetch, EachEntryIsAskedForAfterThePreviousAnswerAndTheListIsHandedOverWhole)
{
    Connect(2, 1);
    lists->HoldEntries(true);
    PrjListCounter told;
    lists->AddProject(MakeProjects(3, 0)[2]);
    lists->SendCounters();
    Step(100);
    EXPECT_EQ(lists->EntryRequests(kPrj), Ints{0});
    EXPECT_TRUE(lists->EntryRequests(kSong).empty());
    for (int answered = 1; answered <= 3; ++answered) {
        // Until the last entry the shown list is the old one.
        EXPECT_EQ(told.calls, 0);
        EXPECT_EQ(ShownProjects()->GetCount(), 2);
        lists->ReleaseEntries();
        Quiet();
        Ints expected;
        for (int i = 0; i <= answered && i < 3; ++i)
            expected.push_back(i);
        EXPECT_EQ(lists->EntryRequests(kPrj), expected);
    }
    EXPECT_EQ(told.calls, 1);
    EXPECT_EQ(ShownProjectNames(), (Names{"Project A", "Project B", "Project C"}));
    const _project_info* c = ShownProjects()->GetEntry(2);
    EXPECT_EQ(c->size, 300000);
    EXPECT_EQ(c->date, 0x24060102);
    EXPECT_EQ(c->time, 0x00090002);
    EXPECT_EQ(c->sampleRate, 0);

    // The songs alike.
    SongListCounter songsTold;
    lists->AddSong(MakeSongs("Extra", 1)[0]);
    lists->SendCounters();
    Step(100);
    EXPECT_EQ(lists->EntryRequests(kSong), Ints{0});
    lists->ReleaseEntries();
    Quiet();
    EXPECT_EQ(songsTold.calls, 0);
    lists->ReleaseEntries();
    Quiet();
    EXPECT_EQ(songsTold.calls, 1);
    EXPECT_EQ(ShownSongNames(), (Names{"Project A song 0", "Extra song 0"}));
    const _song_info* s = ShownSongs()->GetEntry(0);
    EXPECT_EQ(s->length, 60000);
    EXPECT_EQ(s->start, 0);
    EXPECT_EQ(s->size, 2048);
    EXPECT_EQ(s->date, 0x24061500);
    EXPECT_EQ(s->time, 0x00123000);
    EXPECT_EQ(s->tracks, 8);
}

TEST_F(ListFetch, ACountThatChangesMidFetchStartsTheFetchAgain)
{
    Connect(3, 0);
    lists->HoldEntries(true);
    lists->AddProject(MakeProjects(4, 0)[3]);
    lists->SendCounters();
    Step(100);
    lists->ReleaseEntries();   // entry 0; entry 1 is asked for and held
    Quiet();
    ASSERT_EQ(lists->EntryRequests(kPrj), (Ints{0, 1}));

    lists->AddProject(MakeProjects(5, 0)[4]);
    lists->SendCounters();
    Step(100);
    EXPECT_EQ(lists->EntryRequests(kPrj), (Ints{0, 1, 0}));
    // The held answer to entry 1 lands in the new fetch as a stray: nothing more is asked for.
    lists->ReleaseEntries(1);
    Quiet();
    EXPECT_EQ(lists->EntryRequests(kPrj), (Ints{0, 1, 0}));
    EXPECT_EQ(ShownProjects()->GetCount(), 3);
    lists->HoldEntries(false);
    lists->ReleaseEntries();
    Quiet();
    EXPECT_EQ(lists->EntryRequests(kPrj), (Ints{0, 1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(ShownProjectNames(), NamesOf(lists->Projects()));
}

TEST_F(ListFetch, StrayAndRepeatedEntriesOnlyUpdateTheirCopy)
{
    Connect(3, 0);
    lists->HoldEntries(true);
    lists->AddProject(MakeProjects(4, 0)[3]);
    lists->SendCounters();
    Step(100);
    lists->ReleaseEntries();   // entry 0
    Quiet();
    ASSERT_EQ(lists->EntryRequests(kPrj), (Ints{0, 1}));

    // Entry 3 ahead of its turn, entry 0 again: copies only, no request, no hand-over.
    lists->ChangeProject(3, [](SimProject& p) { p.name = "Early"; });
    lists->SendEntry(kPrj, 3);
    lists->SendEntry(kPrj, 0);
    Quiet();
    EXPECT_EQ(lists->EntryRequests(kPrj), (Ints{0, 1}));
    EXPECT_EQ(ShownProjects()->GetCount(), 3);

    lists->ChangeProject(3, [](SimProject& p) { p.name = "On time"; });
    lists->HoldEntries(false);
    lists->ReleaseEntries();
    Quiet();
    EXPECT_EQ(lists->EntryRequests(kPrj), (Ints{0, 1, 2, 3}));
    EXPECT_EQ(ShownProjectNames(), (Names{"Project A", "Project B", "Project C", "On time"}));

    // With no fetch running a stray entry updates the shown list; one outside it only tells the listeners.
    PrjListCounter told;
    lists->ChangeProject(1, [](SimProject& p) { p.name = "Updated"; });
    lists->SendEntry(kPrj, 1);
    Quiet();
    EXPECT_EQ(ShownProjectNames(), (Names{"Project A", "Updated", "Project C", "On time"}));
    EXPECT_EQ(told.calls, 1);
    lists->AddProject(MakeProjects(5, 0)[4]);   // the unit knows entry 4, the program does not yet
    lists->SendEntry(kPrj, 4);
    Quiet();
    EXPECT_EQ(ShownProjects()->GetCount(), 4);
    EXPECT_EQ(told.calls, 2);
    EXPECT_TRUE(lists->EntryRequests(kSong).empty());
}

TEST_F(ListFetch, ALostEntryWaitsWithoutATimeOutUntilTheNextCountChange)
{
    Connect(2, 0);
    lists->SetEntryDrop([](uint8_t type, int index) { return type == kPrj && index == 1; });
    lists->AddProject(MakeProjects(3, 0)[2]);
    lists->SendCounters();
    Step(100);
    EXPECT_EQ(lists->EntryRequests(kPrj), (Ints{0, 1}));
    Step(3000);
    EXPECT_EQ(lists->EntryRequests(kPrj), (Ints{0, 1}));
    EXPECT_EQ(ShownProjects()->GetCount(), 2);

    lists->SetEntryDrop(nullptr);
    lists->AddProject(MakeProjects(4, 0)[3]);
    lists->SendCounters();
    Step(100);
    EXPECT_EQ(lists->EntryRequests(kPrj), (Ints{0, 1, 0, 1, 2, 3}));
    EXPECT_EQ(ShownProjectNames(), NamesOf(lists->Projects()));
}

TEST_F(ListFetch, EmptyListsAreHandedOverAtOnceWithoutARequest)
{
    Connect(2, 3);
    PrjListCounter prjTold;
    SongListCounter songTold;
    lists->SetProjects({}, -1, -1);
    lists->SendCounters();
    Step(100);
    EXPECT_EQ(ShownProjects()->GetCount(), 0);
    EXPECT_EQ(ShownSongs()->GetCount(), 0);
    EXPECT_EQ(prjTold.calls, 1);
    EXPECT_EQ(songTold.calls, 1);
    EXPECT_TRUE(lists->EntryRequests(kPrj).empty());
    EXPECT_TRUE(lists->EntryRequests(kSong).empty());
}

TEST_F(ListFetch, AfterADumpTheCurrentEntriesAreFetchedAgain)
{
    Connect(3, 4);
    ASSERT_TRUE(Online().IsOnline());
    // Load project 1, song 2 on the unit's panel.
    lists->SetProjects(lists->Projects(), 1, 2);
    lists->SendCounters();
    Step(200);
    ASSERT_EQ(ShownSongNames(), NamesOf(lists->Songs()));
    lists->ClearEntryRequests();

    lists->ChangeProject(1, [](SimProject& p) { p.size = 4242; });
    unit->unit.SendDump(0x11);   // project parameters
    Step(100);
    EXPECT_EQ(lists->EntryRequests(kPrj), Ints{1});
    EXPECT_TRUE(lists->EntryRequests(kSong).empty());
    EXPECT_EQ(ShownProjects()->GetEntry(1)->size, 4242);

    lists->ClearEntryRequests();
    lists->ChangeSong(2, [](SimSong& s) { s.name = "Edited"; });
    unit->unit.SendDump(0x14);   // song parameters
    Step(100);
    // Both refresh flags are set by a song dump, and each refreshes the project entry.
    EXPECT_EQ(lists->EntryRequests(kPrj), (Ints{1, 1}));
    EXPECT_EQ(lists->EntryRequests(kSong), Ints{2});
    EXPECT_EQ(ShownSongNames()[2], "Edited");
}

TEST_F(ListFetch, ARefreshDuringAFetchStartsItAgainOnlyWhenTheCurrentEntryWasFetched)
{
    Connect(4, 0);
    const struct {
        int current;
        int answered;   // entries answered before the dump
        Ints requests;  // then, after the dump and a tick
    } cases[] = {
        {1, 2, {0, 1, 2, 0}},   // entry 1 already fetched: the list again
        {2, 2, {0, 1, 2, 0}},   // entry 2 asked for, maybe answered before the change: again
        {3, 2, {0, 1, 2}},      // entry 3 still to come
    };
    for (const auto& c : cases) {
        lists->SetProjects(lists->Projects(), c.current, -1);
        lists->SendCounters();
        Step(100);
        lists->HoldEntries(true);
        lists->AddProject(MakeProjects(1, 0)[0]);   // a count change starts a fetch
        lists->SendCounters();
        lists->ClearEntryRequests();
        Step(100);
        for (int i = 0; i < c.answered; ++i) {
            lists->ReleaseEntries();
            Quiet();
        }
        unit->unit.SendDump(0x11);
        Step(200);   // the refresh on one tick, the new fetch on the next
        EXPECT_EQ(lists->EntryRequests(kPrj), c.requests) << "current " << c.current;
        lists->HoldEntries(false);
        lists->ReleaseEntries();
        Step(100);
        EXPECT_EQ(ShownProjectNames(), NamesOf(lists->Projects())) << "current " << c.current;
    }
}

TEST_F(ListFetch, LoadingAProjectFetchesBothListsAgainEvenWhenItFails)
{
    std::vector<SimProject> projects = MakeProjects(3, 2);
    projects[2].songs = MakeSongs("Third", 5);
    Connect(3, 2);
    lists->SetProjects(projects, 0, 0);
    Step(100);
    lists->ClearEntryRequests();

    PrjCtrlLoadPrj(2, 0);
    Step(200);
    EXPECT_EQ(lists->ControlCodes(), Ints{2});
    EXPECT_EQ(lists->EntryRequests(kPrj).front(), 0);
    EXPECT_EQ(ShownProjectNames(), NamesOf(lists->Projects()));
    EXPECT_EQ(ShownSongNames(), NamesOf(projects[2].songs));

    // A failed load still reports its results: the lists are fetched again and stay as they are.
    lists->ClearEntryRequests();
    lists->FailNext(4);
    PrjCtrlLoadPrj(0, 0);
    Step(200);
    EXPECT_FALSE(lists->EntryRequests(kPrj).empty());
    EXPECT_FALSE(lists->EntryRequests(kSong).empty());
    EXPECT_EQ(lists->CurrentProject(), 2);
    EXPECT_EQ(ShownSongNames(), NamesOf(projects[2].songs));
}

TEST_F(ListFetch, DeletingAndMovingSongsFetchTheSongListAgain)
{
    Connect(1, 4);
    PrjCtrlDeleteSong(3);
    Step(200);
    EXPECT_EQ(ShownSongNames(), NamesOf(lists->Songs()));
    EXPECT_EQ(ShownSongs()->GetCount(), 3);

    // Song 0 dragged below song 2: destination 2, source 0.
    CVariDataSysExPrjCtrl msg = MakePrjCtrlMoveSong(2, 0);
    LMidiPacketSysEx packet(msg);
    GetTxMidiHandler().OnSysEx(packet);
    Step(200);
    EXPECT_EQ(ShownSongNames(), (Names{"Project A song 1", "Project A song 2", "Project A song 0"}));
}

TEST_F(ListFetch, RenameSendersOnline)
{
    Connect(2, 2);
    const int dev = Online().GetDeviceID();
    const auto expected = [dev](int code, int index, const std::string& name) {
        SimBytes m{0xF0, 0x41, static_cast<uint8_t>(dev), 0x00, 0x00, 0x57, 0x11, 0x09, 0x00,
                   static_cast<uint8_t>(code), 0x00, 0x00, 0x00, 0x00, 0x00,
                   static_cast<uint8_t>(index >> 7), static_cast<uint8_t>(index & 0x7F)};
        for (int i = 0; i < 16; ++i)
            m.push_back(i < static_cast<int>(name.size()) ? static_cast<uint8_t>(name[static_cast<size_t>(i)]) : 0x20);
        m.push_back(SimChecksum(m.data() + 7, m.data() + m.size()));
        m.push_back(0xF7);
        return SimHexString(m);
    };
    unit->unit.ClearReceived();

    PrjCtrlRenamePrj(1, "Project B", 0);
    PrjCtrlRenameSong(0, "Project A song 0", 0);
    PrjCtrlRenamePrj(1, "Renamed", 0);
    EXPECT_EQ(ShownProjectNames(), (Names{"Project A", "Renamed"}));   // at once
    Step(200);
    EXPECT_EQ(onlinetest::HexOfAll(unit->unit.ReceivedOf(SimMsgKind::ProjectControl)),
              (std::vector<std::string>{expected(15, 0, "Project A song 0"), expected(9, 1, "Renamed")}));
    // The unit took them and its results fetched the lists again.
    EXPECT_EQ(lists->Projects()[1].name, "Renamed");
    EXPECT_EQ(ShownProjectNames(), (Names{"Project A", "Renamed"}));
    EXPECT_FALSE(lists->EntryRequests(kSong).empty());

    // Locked: nothing is sent.
    unit->unit.ClearReceived();
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 1);
    PrjCtrlRenamePrj(0, "Locked out", 0);
    PrjCtrlRenameSong(0, "Locked out", 0);
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 0);
    Step(100);
    EXPECT_TRUE(unit->unit.ReceivedOf(SimMsgKind::ProjectControl).empty());
    EXPECT_EQ(ShownProjectNames(), (Names{"Project A", "Renamed"}));
}

TEST_F(ListFetch, GoingOfflineEmptiesTheLists)
{
    Connect(3, 2);
    GoOfflineByTicks();
    Step(200);
    EXPECT_EQ(ShownProjects()->GetCount(), 0);
    EXPECT_EQ(ShownSongs()->GetCount(), 0);
}

}  // namespace
