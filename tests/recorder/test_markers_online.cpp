// End to end against the simulated unit: the lists and markers the program
// shows match the unit's media, and markers are moved and cleared through the
// unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recorder/GenListManager.h"
#include "recorder/MarkerManager.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrPrmModel.h"
#include "tests/recorder/lists_test_util.h"
#include "tests/support/SimAddressMap.h"

namespace {

using namespace liststest;

// The marker count varies with the song so that a switch shows: song 0 has 2 markers, song 2 has
// 4, song 3 has 5. The song number also goes into the Chorus position and name, so markers left
// over from another song fail the comparison.
std::vector<SimMarker> MarkersOf(int song)
{
    // Out of time order, with two on one position.
    std::vector<SimMarker> m = {
        {3, 90000 + song, "Chorus " + std::to_string(song)},
        {0, 1000, "Intro"},
        {7, 45000, "Verse"},
        {12, 45000, "Verse B"},
        {40 + song, 120000, "Outro"},
    };
    // Keeps the leading 2 + song % 4 entries: song 0 gives 2 (Chorus, Intro), song 3 gives 5 and
    // so includes Outro as number 43. For song numbers from 0 up the result stays within 2 to 5,
    // so resize never adds blank markers.
    m.resize(static_cast<size_t>(2 + song % 4));
    return m;
}

std::vector<SimMarker> Sorted(std::vector<SimMarker> m)
{
    // std::sort is not stable, so equal positions need the number as tie-break: at 45000, number 7
    // (Verse) comes before 12 (Verse B).
    std::sort(m.begin(), m.end(), [](const SimMarker& a, const SimMarker& b) {
        return a.position != b.position ? a.position < b.position : a.number < b.number;
    });
    return m;
}

class OnlineMarkers : public ListsTest {
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the code below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        std::vector<SimProject> projects = MakeProjects(3, 5);
        // Markers depend on the song index and not on the project, so MarkersOf(n) is the right
        // expectation whichever project is loaded.
        for (SimProject& p : projects)
            for (size_t s = 0; s < p.songs.size(); ++s)
                p.songs[s].markers = MarkersOf(static_cast<int>(s));
        lists->SetProjects(projects, 1, 2);
    }

    void ExpectListsMatchTheUnit()
    {
        const std::vector<SimProject> projects = lists->Projects();
        // The counts must agree before the loop reads shown entries by the unit's index. A failed
        // ASSERT leaves this helper, but the calling test goes on.
        ASSERT_EQ(ShownProjects()->GetCount(), static_cast<LONG>(projects.size()));
        for (size_t i = 0; i < projects.size(); ++i) {
            const _project_info& e = *ShownProjects()->GetEntry(static_cast<LONG>(i));
            EXPECT_EQ(Trimmed(e.name), projects[i].name);
            EXPECT_EQ(e.size, projects[i].size);
            EXPECT_EQ(e.date, projects[i].date);
            EXPECT_EQ(e.time, projects[i].time);
            EXPECT_EQ(e.sampleRate, projects[i].sampleRate);
        }
        const std::vector<SimSong> songs = lists->Songs();
        ASSERT_EQ(ShownSongs()->GetCount(), static_cast<LONG>(songs.size()));
        for (size_t i = 0; i < songs.size(); ++i) {
            const _song_info& e = *ShownSongs()->GetEntry(static_cast<LONG>(i));
            EXPECT_EQ(Trimmed(e.name), songs[i].name);
            EXPECT_EQ(e.length, songs[i].length);
            EXPECT_EQ(e.start, songs[i].start);
            EXPECT_EQ(e.size, songs[i].size);
            EXPECT_EQ(e.date, songs[i].date);
            EXPECT_EQ(e.time, songs[i].time);
            EXPECT_EQ(e.sampleRate, songs[i].sampleRate);
            EXPECT_EQ(e.tracks, songs[i].tracks);
        }
    }

    void ExpectMarkersMatch(const std::vector<SimMarker>& unitMarkers)
    {
        // The manager is expected to list markers by time, then by number, so the unit's markers
        // are put in that order before comparing by index.
        const std::vector<SimMarker> want = Sorted(unitMarkers);
        CMarkerManager& m = GetMarkerManager();
        ASSERT_EQ(m.GetMarkerCount(), static_cast<LONG>(want.size()));
        for (size_t i = 0; i < want.size(); ++i) {
            const LONG index = static_cast<LONG>(i);
            EXPECT_EQ(m.GetNumber(index), want[i].number) << i;
            EXPECT_EQ(m.GetPosition(index), static_cast<DWORD>(want[i].position)) << i;
            EXPECT_EQ(std::string(m.GetName(index)), want[i].name) << i;
        }
    }
};

TEST_F(OnlineMarkers, TheListsAndMarkersMatchTheUnit)
{
    // Created before going online so that it also counts the notices of the first load.
    MarkerCounter markersTold;
    GoOnline();
    Step(400);
    EXPECT_EQ(GetRcvPrmRW().GetValue(PRMID_PRJ_CURRENT), 1);
    EXPECT_EQ(GetRcvPrmRW().GetValue(PRMID_SONG_CURRENT), 2);
    ExpectListsMatchTheUnit();
    ExpectMarkersMatch(MarkersOf(2));
    EXPECT_GT(markersTold.calls, 0);

    // Another song loaded through the program: the unit's song dump brings its markers.
    PrjCtrlLoadSong(3, 0);
    Step(400);
    EXPECT_EQ(lists->CurrentSong(), 3);
    EXPECT_EQ(GetRcvPrmRW().GetValue(PRMID_SONG_CURRENT), 3);
    ExpectMarkersMatch(MarkersOf(3));
    ExpectListsMatchTheUnit();

    // Another project: both lists again, and its loaded song's markers.
    PrjCtrlLoadPrj(0, 0);
    Step(400);
    EXPECT_EQ(lists->CurrentProject(), 0);
    ExpectListsMatchTheUnit();
    ExpectMarkersMatch(MarkersOf(0));

    // Offline: no lists and no markers.
    GoOfflineByTicks();
    Step(400);
    EXPECT_EQ(ShownProjects()->GetCount(), 0);
    EXPECT_EQ(ShownSongs()->GetCount(), 0);
    EXPECT_EQ(GetMarkerManager().GetMarkerCount(), 2);   // in-use flags stay as last received, positions 0
    EXPECT_EQ(GetMarkerManager().GetPosition(0), 0u);
}

TEST_F(OnlineMarkers, AMovedMarkerShowsItsNewPlaceAtOnceAndTheUnitsAnswerAfterTheRebuild)
{
    GoOnline();
    Step(400);
    CMarkerManager& m = GetMarkerManager();
    // The manager's calls take an index in time order, not a marker number, and FindIndex gives -1
    // for a number that is not listed.
    const LONG intro = m.FindIndex(0);
    ASSERT_GE(intro, 0);

    // The unit answers late: the rebuild before its echo shows the old position again.
    SimFaults slow;
    // Longer than the 400 ms stepped below, so the rebuild runs before the unit's answer is in.
    slow.replyDelayMs = 1000;
    unit->unit.SetFaults(slow);
    unit->unit.ClearReceived();
    m.SetPosition(150000, intro);
    EXPECT_EQ(m.GetPosition(intro), 150000u);
    Step(400);
    // The index is looked up again because a rebuild can reorder the list.
    EXPECT_EQ(m.GetPosition(m.FindIndex(0)), 1000u);
    EXPECT_EQ(unit->unit.ReceivedOf(SimMsgKind::ParameterSet).size(), 1u);
    // The unit has already stored the new position; it is just its answer that is still on the
    // way.
    EXPECT_EQ(unit->unit.Value(SimMap::kMarker, 0, SimMap::FindPosition(SimMap::kMarker, MARKER_POS, 0)), 150000);
    unit->unit.SetFaults({});
    Step(1000);
    EXPECT_EQ(RcdrModelGet(RcdrModelAreas(), MakeMarkerID(MARKER_POS, 0)), 150000);
    // Song 2 also has markers at 45000 (two) and 90002, so a move from 1000 to 150000 takes marker
    // 0 from first to last.
    EXPECT_EQ(m.GetNumber(m.GetMarkerCount() - 1), 0);   // now the last in time order

    // Cleared through the unit.
    const LONG before = m.GetMarkerCount();
    m.ClearMarker(m.FindIndex(7));
    Step(400);
    EXPECT_EQ(m.GetMarkerCount(), before - 1);
    EXPECT_EQ(m.FindIndex(7), -1);
    EXPECT_EQ(unit->unit.Value(SimMap::kMarker, 7, SimMap::FindPosition(SimMap::kMarker, MARKER_IN_USE, 0)), 0);
}

}  // namespace
