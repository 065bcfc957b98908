// The simulated unit's lists on their own: what it answers to project control
// and to entry requests, byte by byte where the program's tests rely on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/recorder/lists_test_util.h"
#include "tests/support/SimAddressMap.h"
#include "tests/support/SimLists.h"
#include "tests/support/SimRecorder.h"

namespace {

using liststest::MakeProjects;

// Builds a message to the unit: seven header bytes, the four address bytes at 7 to 10, then ops.
// In a project-control request a2 is the operation's code and the fifth and sixth ops hold the
// entry index; in an entry request the two ops are the index.
SimBytes Request(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, const SimBytes& ops)
{
    SimBytes m{0xF0, 0x41, 0x10, 0x00, 0x00, 0x57, 0x11, a0, a1, a2, a3};
    for (uint8_t b : ops)
        m.push_back(b);
    // The checksum runs from the address to the last operand, so it has to be added after ops and
    // before the closing F7.
    m.push_back(SimChecksum(m.data() + 7, m.data() + m.size()));
    m.push_back(0xF7);
    return m;
}

// Spells out a whole project-control result. Kind 0 carries the range, 1 a position in it and 2
// the end, whose value is 0 on success and the failure code otherwise.
std::string Result(int code, int kind, int value)
{
    SimBytes m{0xF0, 0x41, 0x10, 0x00, 0x00, 0x57, 0x12, 0x09, 0x00, static_cast<uint8_t>(code), 0x00,
               static_cast<uint8_t>(kind), static_cast<uint8_t>(value)};
    m.push_back(SimChecksum(m.data() + 7, m.data() + m.size()));
    m.push_back(0xF7);
    return SimHexString(m);
}

// The results among what the unit sent, and the other messages by their first address byte.
struct Reply {
    std::vector<std::string> results;
    std::vector<int> others;   // a0 of each other data set
};

// Order is kept within each group but lost between them, so tests that need the end to come last
// look at sent.back(). The size test keeps m[7] in range and skips shorter messages.
Reply Split(const std::vector<SimBytes>& sent)
{
    Reply r;
    for (const SimBytes& m : sent) {
        if (m.size() > 8 && m[7] == 0x09)
            r.results.push_back(SimHexString(m));
        else if (m.size() > 8)
            r.others.push_back(m[7]);
    }
    return r;
}

class SimListsTest : public ::testing::Test {
protected:
    SimListsTest()
    {
        unit.SetSender([this](const SimBytes& m) { sent.push_back(m); });
        // Project 1 and song 1 start as current. SetProjects must send nothing by itself, because
        // the tests read sent after their first request without clearing it.
        lists.SetProjects(MakeProjects(3, 2), 1, 1);
    }
    // In both list areas block 0 holds the number of entries and block 1 the index of the current
    // one.
    int Counter(int area, int block) const
    {
        return unit.Value(area, 0, SimMap::FindPosition(area, block, 0));
    }

    // lists is constructed from unit, so unit has to be declared first.
    SimRecorder unit;
    SimLists lists{unit};
    std::vector<SimBytes> sent;
};

TEST_F(SimListsTest, ProjectControlReportsRangePositionsAndEndAfterItsEffect)
{
    EXPECT_EQ(Counter(SimMap::kProjectList, 0), 3);
    EXPECT_EQ(Counter(SimMap::kProjectList, 1), 1);
    EXPECT_EQ(Counter(SimMap::kSongList, 0), 2);
    EXPECT_EQ(Counter(SimMap::kSongList, 1), 1);

    unit.Receive(Request(0x09, 0x00, 0x02, 0x00, {0, 0, 0, 0, 0, 2}));   // load project 2
    Reply r = Split(sent);
    // Two progress steps give range 2, positions 1 and 2, then the end with 0.
    EXPECT_EQ(r.results, (std::vector<std::string>{Result(2, 0, 2), Result(2, 1, 1), Result(2, 1, 2), Result(2, 2, 0)}));
    // Between the positions and the end: the project name, both counters, the song dump's packets.
    ASSERT_GE(r.others.size(), 4u);
    EXPECT_EQ(std::vector<int>(r.others.begin(), r.others.begin() + 3), (std::vector<int>{0x01, 0x00, 0x02}));
    for (size_t i = 3; i < r.others.size(); ++i)
        EXPECT_EQ(r.others[i], 0x20);
    EXPECT_EQ(SimHexString(sent.back()), Result(2, 2, 0));
    EXPECT_EQ(lists.CurrentProject(), 2);
    // The load also resets the current song, from the fixture's 1 to 0.
    EXPECT_EQ(lists.CurrentSong(), 0);
    EXPECT_EQ(Counter(SimMap::kProjectList, 1), 2);
    EXPECT_EQ(unit.Text(SimMap::kProject, 0, 0, 16), "Project C       ");

    // The loaded project cannot be deleted; a failure changes nothing and sends only the results.
    sent.clear();
    unit.Receive(Request(0x09, 0x00, 0x04, 0x00, {0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(Split(sent).results.back(), Result(4, 2, 3));
    EXPECT_TRUE(Split(sent).others.empty());
    sent.clear();
    // The failure applies to one operation: the same delete sent again below succeeds. Without
    // progress steps only the range, now 0, and the end remain.
    lists.FailNext(5);
    lists.SetProgressSteps(0);
    unit.Receive(Request(0x09, 0x00, 0x04, 0x00, {0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Split(sent).results, (std::vector<std::string>{Result(4, 0, 0), Result(4, 2, 5)}));
    EXPECT_EQ(lists.Projects().size(), 3u);

    // A delete that works moves the loaded project's index.
    sent.clear();
    unit.Receive(Request(0x09, 0x00, 0x04, 0x00, {0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Split(sent).results.back(), Result(4, 2, 0));
    // Removing project 0 shifts the loaded project from index 2 to 1, and the counter in the
    // unit's memory has to follow.
    EXPECT_EQ(lists.CurrentProject(), 1);
    EXPECT_EQ(Counter(SimMap::kProjectList, 0), 2);
    EXPECT_EQ(Counter(SimMap::kProjectList, 1), 1);

    // An index outside the list fails.
    sent.clear();
    unit.Receive(Request(0x09, 0x00, 0x0D, 0x00, {0, 0, 0, 0, 0, 9}));
    EXPECT_EQ(Split(sent).results.back(), Result(13, 2, SimLists::kFailNoSuchEntry));
}

TEST_F(SimListsTest, ASaveALoadOrACreateThatWorksClearsTheEditFlagBeforeTheEnd)
{
    // The edit flag's report with value 0. Its checksum: 07 + 5A is 61 hex, or 97, and 128 - 97 =
    // 31, which is 1F.
    const std::string cleared = "F0 41 10 00 00 57 12 07 00 00 5A 00 1F F7";
    struct Case {
        const char* name;
        uint8_t code;
        SimBytes ops;
        int fail;      // FailNext's code, 0: none
        bool clears;
    };
    // Six operand bytes, then the name padded to 16. The rename case reuses them, with the zero
    // index naming project 0.
    SimBytes create{0, 0, 0, 0, 0, 0};
    for (char c : std::string("New one         "))
        create.push_back(static_cast<uint8_t>(c));
    // The cases share one unit, so their order matters: song 1 is loaded from the project 0 that
    // the case before it loaded, and the create then leaves a current project without songs.
    const Case cases[] = {
        {"save", 3, {0, 0, 0, 0, 0, 0}, 0, true},
        {"load project", 2, {0, 0, 0, 0, 0, 0}, 0, true},
        {"load song", 13, {0, 0, 1, 0, 0, 1}, 0, true},
        {"create", 8, create, 0, true},
        {"a failed load", 2, {0, 0, 0, 0, 0, 1}, 5, false},
        {"load of no such project", 2, {0, 0, 0, 0, 0, 9}, 0, false},
        {"rename", 9, create, 0, false},
        {"auto map", 19, {0, 0, 0, 0, 0, 0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since an earlier one may have cleared it.
        unit.SetEdited(true);
        sent.clear();
        if (c.fail)
            lists.FailNext(c.fail);
        unit.Receive(Request(0x09, 0x00, c.code, 0x00, c.ops));
        EXPECT_EQ(unit.Edited(), !c.clears);
        const Reply r = Split(sent);
        ASSERT_FALSE(r.results.empty());
        const auto report = std::find_if(sent.begin(), sent.end(), [&](const SimBytes& m) { return SimHexString(m) == cleared; });
        EXPECT_EQ(report != sent.end(), c.clears);
        // The end comes last: the program knows the flag when the operation ends.
        if (c.clears) {
            // The report was found in sent and the end is the last message, so the report went out
            // before it.
            EXPECT_EQ(SimHexString(sent.back()), Result(c.code, 2, 0));
        }
    }
}

TEST_F(SimListsTest, ACreateLoadsTheNewProjectWithoutSongs)
{
    // The leading 1 is a setting of the new project, read back below from block 4 of the project
    // area.
    SimBytes ops{1, 0, 0, 0, 0, 0};
    for (char c : std::string("Fresh           "))
        ops.push_back(static_cast<uint8_t>(c));
    unit.Receive(Request(0x09, 0x00, 0x08, 0x00, ops));
    EXPECT_EQ(Split(sent).results.back(), Result(8, 2, 0));
    ASSERT_EQ(lists.Projects().size(), 4u);
    EXPECT_EQ(lists.CurrentProject(), 3);
    EXPECT_EQ(lists.CurrentSong(), -1);
    EXPECT_EQ(Counter(SimMap::kProjectList, 0), 4);
    EXPECT_EQ(Counter(SimMap::kProjectList, 1), 3);
    EXPECT_EQ(Counter(SimMap::kSongList, 0), 0);
    EXPECT_EQ(unit.Text(SimMap::kProject, 0, 0, 16), "Fresh           ");
    EXPECT_EQ(unit.Value(SimMap::kProject, 0, SimMap::FindPosition(SimMap::kProject, 4, 0)), 1);
    // The new name and the counters go to the program before the end.
    const std::vector<int> others = Split(sent).others;
    ASSERT_GE(others.size(), 3u);
    EXPECT_EQ(std::vector<int>(others.begin(), others.begin() + 3), (std::vector<int>{0x01, 0x00, 0x02}));
}

TEST_F(SimListsTest, EntriesAreAnsweredHeldOrDroppedAndLogged)
{
    unit.Receive(Request(0x20, SimLists::kPrjEntry, 0, 0, {0, 1}));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][7], 0x20);
    EXPECT_EQ(sent[0][8], SimLists::kPrjEntry);

    sent.clear();
    lists.HoldEntries(true);
    unit.Receive(Request(0x20, SimLists::kSongEntry, 0, 0, {0, 1}));
    // Holding comes before the lookup, so this request counts as held too, and only the release
    // shows that it has no answer.
    unit.Receive(Request(0x20, SimLists::kSongEntry, 0, 0, {0, 7}));   // no such song: never answered
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(lists.HeldEntryCount(), 2u);
    lists.ReleaseEntries();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][8], SimLists::kSongEntry);

    sent.clear();
    lists.HoldEntries(false);
    lists.SetEntryDrop([](uint8_t, int index) { return index == 0; });
    unit.Receive(Request(0x20, SimLists::kPrjEntry, 0, 0, {0, 0}));
    EXPECT_TRUE(sent.empty());
    // The log covers the whole test: clearing sent leaves it alone, and dropped or unanswerable
    // requests are in it as well.
    EXPECT_EQ(lists.EntryRequests(SimLists::kPrjEntry), (std::vector<int>{1, 0}));
    EXPECT_EQ(lists.EntryRequests(SimLists::kSongEntry), (std::vector<int>{1, 7}));
}

}  // namespace
