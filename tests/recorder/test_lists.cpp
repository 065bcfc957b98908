// The list objects, the list managers and their listeners, the project-name
// helpers, the renames and the list worker's flags, without a unit.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "recorder/GenListManager.h"
#include "recorder/LEDBlink.h"
#include "recorder/LibMsgManager.h"
#include "recorder/LibMsgParser.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/recorder/lists_test_util.h"
#include "tests/recorder/msg_test_util.h"

namespace {

using namespace liststest;
using msgtest::RecordingMainWnd;

// Drives the program's one model, list managers and list worker directly, and reads back the shown
// lists, listener calls, window posts and worker flags. As these objects outlive a test, the
// ListsUnit fixture puts them back before and after. It registers the test's thread as the UI
// thread, so that manager calls take effect at once; one test clears this to see them posted
// instead. Tests of the running worker set flags, call OnPeriodical and then WaitWorker before
// they look at the posts.
void SetLock(bool on)
{
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), on ? 1 : 0);
}

// Everything posted to the list worker before this call has been handled.
void WaitWorker()
{
    std::atomic<bool> done{false};
    GetLibMsgManager().PostRunTask(new onlinetest::WorkerSentinel(done));
    // A timeout ends this helper and marks the test failed, but the calling test still runs on.
    ASSERT_TRUE(disctest::Eventually([&] { return done.load(); }));
}

// Leaves no marks, shown lists or flags of one test to the next; a new test that touches other
// shared state has to restore it itself.
class ListsUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRcdrUiThreadId(GetCurrentThreadId());
        ResetWholeModel();
        // Delivers the marks of the reset now, so that they do not reach listeners a test creates
        // later.
        GetPrmNotifier().Flush();
        ResetShownLists();
        TakeFlags();
    }
    void TearDown() override
    {
        SetLock(false);
        // The worker is stopped before the flags are taken and the model and lists are reset, so
        // it no longer acts on these changes.
        GetLibMsgManager().Stop();
        TakeFlags();
        ResetWholeModel();
        GetPrmNotifier().Flush();
        ResetShownLists();
        SetRcdrUiThreadId(0);
    }
    // Returns the set flags in rising number and clears them by taking them, so a second call in a
    // row gives an empty vector. The expected vectors must be written in the same rising order.
    static std::vector<int> TakeFlags()
    {
        std::vector<int> set;
        for (int f = 0; f < CLibMsgManager::FLAG_COUNT; ++f)
            if (GetLibMsgManager().TakeFlag(f))
                set.push_back(f);
        return set;
    }
    // Forces the value past the rules and flushes at once, so flags that the worker's listeners
    // raise for it are already set on return and can be taken before the step under test.
    static void SetModel(PrmID id, int value)
    {
        GetRcvPrmRW().ForceValue(id, value);
        GetPrmNotifier().Flush();
    }
};

// ---------------------------------------------------------------- list objects

TEST(ListObjects, CountIsNeverNegativeNorMoreThanCanBeFetched)
{
    // 16384 entries are what 14-bit indexes 0 to 16383 can reach. A larger count is cut to that,
    // so 16385 and 134217727 both hold 16384, while -5 holds none.
    const struct {
        LONG asked;
        LONG held;
    } cases[] = {{-5, 0}, {0, 0}, {3, 3}, {16384, 16384}, {16385, 16384}, {134217727, 16384}};
    for (const auto& c : cases) {
        CSongList list(c.asked);
        ASSERT_EQ(list.GetCount(), c.held) << c.asked;
        if (c.held > 0) {
            // The last held entry is read to show that the storage really reaches that far and
            // that new entries start out zeroed.
            EXPECT_EQ(list.GetEntry(c.held - 1)->length, 0);
            EXPECT_EQ(list.GetEntry(0)->name[0], 0);
        }
        // The count itself is the first index outside the list; for an empty list that is already
        // index 0.
        EXPECT_EQ(list.GetEntry(c.held), nullptr);
        EXPECT_EQ(list.GetEntry(-1), nullptr);
        EXPECT_FALSE(list.SetEntry(c.held, SongRecord("x")));
    }
}

// ---------------------------------------------------------------- managers

TEST_F(ListsUnit, SetListReplacesTheShownListAndTellsEveryListenerInOrder)
{
    std::vector<std::string> calls;
    // Logs into a vector owned by the test, so the record of the calls survives listeners that are
    // deleted during the walk.
    struct Named : CPrjListListener {
        Named(std::vector<std::string>& c, std::string n) : calls(c), name(std::move(n)) {}
        void OnPrjListChanged() override
        {
            // The name is logged first, because onCall may delete this very listener; no member
            // may be touched after it.
            calls.push_back(name);
            if (onCall)
                onCall();
        }
        std::vector<std::string>& calls;
        std::string name;
        std::function<void()> onCall;
    };
    auto first = std::make_unique<Named>(calls, "first");
    auto second = std::make_unique<Named>(calls, "second");
    Named third(calls, "third");
    // A listener may go during the walk, taking the one after it too.
    first->onCall = [&] {
        second.reset();
        // Destroys the listener being called together with the onCall that holds this lambda, so
        // it has to stay the last statement.
        first.reset();
    };

    auto* list = new CProjectList(2);
    // Entry 0 is left as created and therefore shows as an empty name below.
    list->SetEntry(1, PrjRecord("Two"));
    GetPrjListManager().SetList(list);
    // The manager keeps the object it was handed, not a copy, and owns it from then on; the test
    // must not delete it.
    EXPECT_EQ(GetPrjListManager().GetList(), list);
    EXPECT_EQ(ShownProjectNames(), (std::vector<std::string>{"", "Two"}));
    // "second" was gone before its turn, and "third" shows that the walk still found its way past
    // both removed listeners.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));

    calls.clear();
    GetPrjListManager().SetList(new CProjectList);   // the old one is freed (the sanitizer would see a leak)
    EXPECT_EQ(calls, (std::vector<std::string>{"third"}));
}

TEST_F(ListsUnit, SetEntryCopiesAnEntryInTheListAndTellsTheListenersEitherWay)
{
    ShowSongs({"a", "b", "c"});
    SongListCounter counter;
    // The entry object is given away with the call: its contents are copied into the list.
    GetSongListManager().SetEntry(1, new _song_info(SongRecord("B2", 777)));
    EXPECT_EQ(ShownSongNames(), (std::vector<std::string>{"a", "B2", "c"}));
    EXPECT_EQ(GetSongListManager().GetList()->GetEntry(1)->length, 777);
    EXPECT_EQ(counter.calls, 1);
    // Index 3 is one past the end of three entries. None of these changes the list, yet the
    // listeners are told each time, which takes the count from 1 to 4.
    for (LONG index : {3L, -1L, 100000L})
        GetSongListManager().SetEntry(index, new _song_info(SongRecord("stray")));
    EXPECT_EQ(ShownSongNames(), (std::vector<std::string>{"a", "B2", "c"}));
    EXPECT_EQ(counter.calls, 4);
}

TEST_F(ListsUnit, OffTheUiThreadListsAndEntriesGoToTheMainWindow)
{
    // No thread has the id 0, so the managers treat this thread as a foreign one.
    SetRcdrUiThreadId(0);
    {
        RecordingMainWnd wnd(false);
        auto* prj = new CProjectList(1);
        auto* song = new CSongList(2);
        auto* entry = new _project_info(PrjRecord("E"));
        GetPrjListManager().SetList(prj);
        GetSongListManager().SetList(song);
        GetPrjListManager().SetEntry(4, entry);
        GetSongListManager().SetEntry(-1, new _song_info(SongRecord("S")));
        const auto posts = wnd.Posts();
        ASSERT_EQ(posts.size(), 4u);
        EXPECT_EQ(posts[0].message, WM_MAINFRM_PRJLIST_READY);
        EXPECT_EQ(posts[0].lParam, reinterpret_cast<LPARAM>(prj));
        EXPECT_EQ(posts[1].message, WM_MAINFRM_SONGLIST_READY);
        EXPECT_EQ(posts[1].lParam, reinterpret_cast<LPARAM>(song));
        EXPECT_EQ(posts[2].message, WM_MAINFRM_PRJ_ENTRY);
        // The index is passed on unchecked: 4 is posted although the shown list is empty, and so
        // is -1 below.
        EXPECT_EQ(posts[2].wParam, 4u);
        EXPECT_EQ(posts[2].lParam, reinterpret_cast<LPARAM>(entry));
        EXPECT_EQ(posts[3].message, WM_MAINFRM_SONG_ENTRY);
        // wParam is unsigned, so -1 arrives as a large number. Cutting it to 32 bits and then
        // reading it as signed gives -1 back, whatever the width of WPARAM.
        EXPECT_EQ(static_cast<LONG>(static_cast<ULONG>(posts[3].wParam)), -1);
        // The shown lists are untouched until the window hands them over.
        EXPECT_EQ(GetPrjListManager().GetList()->GetCount(), 0);
        delete prj;
        delete song;
    }
    // Nobody to post to: the objects are freed, not leaked.
    GetPrjListManager().SetList(new CProjectList(3));
    GetSongListManager().SetEntry(0, new _song_info);
    EXPECT_EQ(GetPrjListManager().GetList()->GetCount(), 0);
}

// ---------------------------------------------------------------- names

TEST_F(ListsUnit, ProjectNamesAreReadTrimmed)
{
    ShowProjects({"Alpha", "  Spaced in  ", "", "Project 0001"});
    // Just the trailing blanks are cut; leading ones belong to the name. Indexes outside the four
    // entries, here 4 and -1, give an empty name.
    EXPECT_EQ(std::string(GetPrjName(0)), "Alpha");
    EXPECT_EQ(std::string(GetPrjName(1)), "  Spaced in");
    EXPECT_EQ(std::string(GetPrjName(2)), "");
    EXPECT_EQ(std::string(GetPrjName(4)), "");
    EXPECT_EQ(std::string(GetPrjName(-1)), "");
    EXPECT_TRUE(IsPrjNameUsed("Alpha"));
    EXPECT_TRUE(IsPrjNameUsed("  Spaced in"));
    // The empty name counts as used because entry 2 is blank.
    EXPECT_TRUE(IsPrjNameUsed(""));
    // The name asked for is not trimmed itself, so its trailing blank makes it differ from the
    // stored "Alpha". Case counts too, and a mere beginning of a name does not match.
    EXPECT_FALSE(IsPrjNameUsed("Alpha "));
    EXPECT_FALSE(IsPrjNameUsed("alpha"));
    EXPECT_FALSE(IsPrjNameUsed("Project 000"));
}

TEST_F(ListsUnit, NewProjectNameIsTheFirstFreeNumber)
{
    // The lowest gap wins, not the number after the highest. Just the exact four-digit form takes
    // a number: "Project 1", "Project 0001x" and "project 0001" all leave 0001 free.
    const struct {
        std::vector<std::string> used;
        const char* expected;
    } cases[] = {
        {{}, "Project 0001"},
        {{"Project 0001", "Project 0002"}, "Project 0003"},
        {{"Project 0002"}, "Project 0001"},
        {{"Project 0001", "Project 0003", "Project 1"}, "Project 0002"},
        {{"Project 0001x", "project 0001"}, "Project 0001"},
    };
    for (const auto& c : cases) {
        ShowProjects(c.used);
        LVariString name;
        MakeNewPrjName(name);
        EXPECT_EQ(std::string(name), c.expected);
    }
    std::vector<std::string> all;
    for (int n = 1; n <= 999; ++n) {
        char text[32];
        std::snprintf(text, sizeof text, "Project %04d", n);
        all.push_back(text);
    }
    ShowProjects(all);
    LVariString name;
    MakeNewPrjName(name);
    // With 1 to 999 all taken the search ends at its last number and returns that name although it
    // is in use, so a caller can't rely on the result being unique.
    EXPECT_EQ(std::string(name), "Project 0999");
}

// ---------------------------------------------------------------- renames (nothing online here)

TEST_F(ListsUnit, RenamingAProjectToItsNameChangesNothingAnotherNameIsStoredPadded)
{
    ShowProjects({"Alpha", "Beta"});
    PrjListCounter counter;
    PrjCtrlRenamePrj(1, "Beta", 0);
    EXPECT_EQ(counter.calls, 0);
    PrjCtrlRenamePrj(1, "Beta  ", 0);   // padding makes it the same 16 bytes
    EXPECT_EQ(counter.calls, 0);
    PrjCtrlRenamePrj(1, "A name longer than sixteen", 0);
    EXPECT_EQ(counter.calls, 1);
    // All 16 bytes are filled, so the length is given instead of relying on a terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(GetPrjListManager().GetList()->GetEntry(1)->name), 16),
              "A name longer th");
    PrjCtrlRenamePrj(2, "Gamma", 0);   // no such entry
    PrjCtrlRenamePrj(-1, "Gamma", 0);
    // Unlike the manager's SetEntry, a rename outside the list does not tell the listeners.
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(ShownProjectNames(), (std::vector<std::string>{"Alpha", "A name longer th"}));
}

TEST_F(ListsUnit, RenamingASongAlwaysTellsTheListeners)
{
    ShowSongs({"One", "Two"});
    SongListCounter counter;
    // The same name again still counts as a change here, in contrast to the project rename.
    PrjCtrlRenameSong(0, "One", 0);
    EXPECT_EQ(counter.calls, 1);
    PrjCtrlRenameSong(1, "Deux", 0);
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(ShownSongNames(), (std::vector<std::string>{"One", "Deux"}));
    PrjCtrlRenameSong(2, "Trois", 0);
    EXPECT_EQ(counter.calls, 2);
}

TEST_F(ListsUnit, RenamesAreRefusedWhileLocked)
{
    ShowProjects({"Alpha"});
    ShowSongs({"One"});
    PrjListCounter prj;
    SongListCounter song;
    SetLock(true);
    PrjCtrlRenamePrj(0, "Changed", 0);
    PrjCtrlRenameSong(0, "Changed", 0);
    // A refused rename is not silent: it sets the lock's refusal countdown to its full length.
    EXPECT_EQ(GetHelmLockManager().GetRefusalCountdown(), CHelmLockManager::REFUSAL_BLINK_MS);
    EXPECT_EQ(ShownProjectNames(), (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(ShownSongNames(), (std::vector<std::string>{"One"}));
    EXPECT_EQ(prj.calls + song.calls, 0);
}

// ---------------------------------------------------------------- the list worker's flags

TEST_F(ListsUnit, ResultsOfTheListChangingCommandsAreTakenAndSetTheirFlags)
{
    using F = std::vector<int>;
    const F both{CLibMsgManager::FLAG_NEW_PRJLIST, CLibMsgManager::FLAG_NEW_SONGLIST};
    const F prj{CLibMsgManager::FLAG_NEW_PRJLIST};
    const F song{CLibMsgManager::FLAG_NEW_SONGLIST};
    // The worker's thread is not started here; results are handed to it directly, and its flags
    // can be set and taken without the thread.
    CLibMsgManager& worker = GetLibMsgManager();
    // Goes through the other numbers as well, to show that they are neither taken nor set a flag.
    for (int command = 0; command <= 30; ++command) {
        F expected;
        if (command == 2)
            expected = both;
        else if (command == 4 || command == 6 || command == 7 || command == 8 || command == 9)
            expected = prj;
        else if (command == 14 || command == 15 || command == 25)
            expected = song;
        // The answer depends on the command alone. TakeFlags empties the flags between the kinds,
        // so each kind has to set them anew.
        for (int kind : {PRJCTRL_RES_RANGE, PRJCTRL_RES_POSITION, PRJCTRL_RES_END}) {
            EXPECT_EQ(worker.OnPrjCtrlResult(command, kind, 3), !expected.empty()) << command;
            EXPECT_EQ(TakeFlags(), expected) << command << " kind " << kind;
        }
    }
}

TEST_F(ListsUnit, TheWorkerLeadsTheResultWalkAndEveryListenerIsStillCalled)
{
    struct Recorder : CPrjCtrlResListener {
        bool OnPrjCtrlResult(int command, int kind, int value) override
        {
            seen.push_back({command, kind, value});
            // Answers "taken", which must not end the walk for the listeners behind it.
            return true;
        }
        std::vector<std::vector<int>> seen;
    };
    Recorder before;
    before.Attach();
    ASSERT_TRUE(GetLibMsgManager().Start());
    Recorder after;
    after.Attach();
    // The worker stands at the head although "before" was attached earlier, and "after" does not
    // displace it.
    EXPECT_EQ(CPrjCtrlResListener::GetList().GetHead(),
              static_cast<LObjLinker<CPrjCtrlResListener>*>(&GetLibMsgManager()));

    // NotifyAll takes the kind first, while the listeners get the command first: (END, 2, 0)
    // arrives as (2, END, 0).
    CPrjCtrlResListener::NotifyAll(PRJCTRL_RES_END, 2, 0);
    EXPECT_EQ(before.seen, (std::vector<std::vector<int>>{{2, PRJCTRL_RES_END, 0}}));
    EXPECT_EQ(after.seen, before.seen);
    EXPECT_EQ(TakeFlags(), (std::vector<int>{CLibMsgManager::FLAG_NEW_PRJLIST, CLibMsgManager::FLAG_NEW_SONGLIST}));
}

TEST_F(ListsUnit, CounterChangesSetTheirFlagsOnTheNextFlush)
{
    ASSERT_TRUE(GetLibMsgManager().Start());
    // The cases build on one another: the last repeats the project count 4 of the first, and a
    // value equal to the cached one raises no flag. Reordering them would change what is expected.
    const struct {
        PrmID id;
        int value;
        std::vector<int> flags;
    } cases[] = {
        {PRMID_PRJ_COUNT, 4, {CLibMsgManager::FLAG_NEW_PRJLIST}},
        {PRMID_PRJ_CURRENT, 2, {CLibMsgManager::FLAG_NEW_SONGLIST}},
        {PRMID_SONG_COUNT, 9, {CLibMsgManager::FLAG_NEW_SONGLIST}},
        {PRMID_SONG_CURRENT, 3, {}},
        {PRMID_PRJ_COUNT, 4, {}},   // unchanged
    };
    for (const auto& c : cases) {
        GetRcvPrmRW().ForceValue(c.id, c.value);
        EXPECT_TRUE(TakeFlags().empty());   // nothing before the UI tick's flush
        GetPrmNotifier().Flush();
        EXPECT_EQ(TakeFlags(), c.flags) << std::hex << c.id;
    }
}

// The periodical hands the flags over in their order; with no answers coming,
// each new fetch asks for entry 0 and a refresh during it asks for the list again.
TEST_F(ListsUnit, PeriodicalPostsTheFlagsInOrderAndRefreshesDuringAFetchAskForTheListAgain)
{
    SetModel(PRMID_PRJ_COUNT, 2);
    SetModel(PRMID_SONG_COUNT, 3);
    RecordingMainWnd wnd(true);
    ASSERT_TRUE(GetLibMsgManager().Start());
    // All flags are raised before the one OnPeriodical, so the order of the posts below comes from
    // the handover and not from the order of setting.
    for (int f = 0; f < CLibMsgManager::FLAG_COUNT; ++f)
        GetLibMsgManager().SetFlag(f);
    GetLibMsgManager().OnPeriodical();
    WaitWorker();
    const auto posts = wnd.PostsOf(WM_MAINFRM_REQ_LIBMSG);
    // There is one request for each list and none from the refresh, which during a fetch raises
    // the list's flag again instead of posting.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].wParam, WPARAM(LIBMSG_PRJ_INFO));
    EXPECT_EQ(posts[0].lParam, 0);
    EXPECT_EQ(posts[1].wParam, WPARAM(LIBMSG_SONG_INFO));
    EXPECT_EQ(posts[1].lParam, 0);
    // The refresh flags were taken; current project and song 0 are at the fetches' next index: fetched again.
    EXPECT_EQ(TakeFlags(), (std::vector<int>{CLibMsgManager::FLAG_NEW_PRJLIST, CLibMsgManager::FLAG_NEW_SONGLIST}));
}

TEST_F(ListsUnit, RefreshWithoutAFetchAsksOnlyForAnEntryTheUnitHas)
{
    RecordingMainWnd wnd(true);
    ASSERT_TRUE(GetLibMsgManager().Start());
    // With a count of 3 the valid indexes are 0 to 2, so current 2 is asked for while 3 and -1 are
    // not. In the last case project 20000 lies below its count but beyond the limit of 16384,
    // whereas song 16383 is the last index within it.
    const struct {
        int prjCount, prjCurrent, songCount, songCurrent;
        std::vector<std::pair<int, int>> requests;   // (type, index)
    } cases[] = {
        {0, 0, 0, 0, {}},
        {3, -1, 5, -1, {}},
        {3, 2, 5, 4, {{LIBMSG_PRJ_INFO, 2}, {LIBMSG_SONG_INFO, 4}}},
        {3, 3, 5, 5, {}},
        // Past what 14-bit indexes reach: the count is taken as 16384.
        {100000, 20000, 100000, 16383, {{LIBMSG_SONG_INFO, 16383}}},
    };
    for (const auto& c : cases) {
        SetModel(PRMID_PRJ_COUNT, c.prjCount);
        SetModel(PRMID_PRJ_CURRENT, c.prjCurrent);
        SetModel(PRMID_SONG_COUNT, c.songCount);
        SetModel(PRMID_SONG_CURRENT, c.songCurrent);
        // Setting the counters has raised the new-list flags; left in place they would start
        // fetches, and the refresh would no longer run on its own.
        TakeFlags();
        wnd.Clear();
        GetLibMsgManager().SetFlag(CLibMsgManager::FLAG_REFRESH_ENTRIES);
        GetLibMsgManager().OnPeriodical();
        // The requests are posted from the worker, so they can be compared once it has caught up.
        WaitWorker();
        std::vector<std::pair<int, int>> seen;
        for (const auto& p : wnd.PostsOf(WM_MAINFRM_REQ_LIBMSG))
            seen.push_back({static_cast<int>(p.wParam), static_cast<int>(p.lParam)});
        EXPECT_EQ(seen, c.requests) << c.prjCount << " " << c.prjCurrent;
        // With no fetch under way the refresh asks for no list again, even where the entry was out
        // of range.
        EXPECT_TRUE(TakeFlags().empty());
    }
}

}  // namespace
