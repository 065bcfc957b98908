// The marker manager over the model: the list of markers in use, its order,
// the frame counts, the index at the song position, and clearing and moving
// markers offline and while locked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "recorder/LEDBlink.h"
#include "recorder/MarkerManager.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/TimeCode.h"
#include "recorder/TransportCtrl.h"
#include "tests/recorder/lists_test_util.h"

namespace {

using liststest::MarkerCounter;

// Position is 64 bits wide so that a test can write 0x80000000 as a plain positive number.
struct Marker {
    int number;
    std::int64_t position;   // stored as the model's signed 32 bits
    const char* name = "";
};

// The manager, model, transport and lock are shared by the whole program, so TearDown restores
// them for the next test, including the lock flag that the last test leaves set.
class MarkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRcdrUiThreadId(GetCurrentThreadId());
        ResetWholeModel();
        // 25 frames per second at 48 kHz: 40 ticks a frame.
        RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE, 3);
        RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_SAMPLE_FREQ, 0);
        GetPrmNotifier().Flush();
        Mgr().Bind();
        // Has to follow the frame rate and sample rate above, because the time code is built from
        // them.
        SetPositionFrames(0);
        Rebuild();
    }
    void TearDown() override
    {
        LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 0);
        ResetWholeModel();
        GetPrmNotifier().Flush();
        SetPositionFrames(0);
        Rebuild();
        SetRcdrUiThreadId(0);
    }

    static CMarkerManager& Mgr() { return GetMarkerManager(); }

    // Writes straight to the model and does not mark the list, so a test calls Rebuild before it
    // reads the manager.
    static void Put(const Marker& m, bool inUse = true)
    {
        const _rcdr_model_areas& a = RcdrModelAreas();
        // Going through 32 unsigned bits keeps the bit pattern: 0x80000000 is stored as
        // -2147483648, and GetPosition gives it back unsigned.
        RcdrModelSet(a, MakeMarkerID(MARKER_POS, m.number), static_cast<std::int32_t>(static_cast<std::uint32_t>(m.position)));
        const std::string name = m.name;
        // All 16 characters are written, blanks after the name, so nothing of an earlier name
        // remains.
        for (int i = 0; i < 16; ++i)
            RcdrModelSet(a, MakeMarkerID(MARKER_NAME, m.number, i), i < static_cast<int>(name.size()) ? name[static_cast<size_t>(i)] : ' ');
        RcdrModelSet(a, MakeMarkerID(MARKER_IN_USE, m.number), inUse ? 1 : 0);
    }

    // OnPeriodical does nothing on a clean list, so the mark has to come first.
    static void Rebuild()
    {
        Mgr().SetDirty();
        Mgr().OnPeriodical();
    }

    static std::vector<int> Numbers()
    {
        std::vector<int> out;
        for (LONG i = 0; i < Mgr().GetMarkerCount(); ++i)
            out.push_back(Mgr().GetNumber(i));
        return out;
    }

    // The transport's current position at a frame count of the project's time code.
    static void SetPositionFrames(DWORD frames)
    {
        // FramesToHmsf turns the count into the hours-to-frames form that the transport takes, so
        // it must run before GetHmsf.
        CTimeCode tc(GetPrjTcType(), GetPrjSampleRate());
        tc.m_frameCount = frames;
        tc.FramesToHmsf();
        GetTransportCtrl().SetCurrentTc(tc.GetHmsf());
    }

    static int ModelValue(PrmID id) { return RcdrModelGet(RcdrModelAreas(), id); }
};

TEST_F(MarkerTest, MarkersInUseAreSortedByUnsignedPositionThenByNumber)
{
    Put({5, 1000, "Five"});
    Put({2, 1000, "Two  "});
    Put({7, 0, "  Seven  "});
    Put({9, 0x80000000LL, "High"});
    Put({1, 0x7FFFFFFFLL});
    Put({99, 500});
    Put({3, 50, "Unused"}, false);
    Rebuild();
    // Markers 2 and 5 share position 1000 and fall back to their numbers. Marker 9 would come
    // first if positions were compared as signed values.
    EXPECT_EQ(Numbers(), (std::vector<int>{7, 99, 2, 5, 1, 9}));
    EXPECT_EQ(Mgr().GetPosition(5), 0x80000000u);
    EXPECT_EQ(Mgr().GetPosition(4), 0x7FFFFFFFu);
    // An index outside the list gives 0, which is also marker 7's real position, so the value
    // alone does not tell the two apart.
    EXPECT_EQ(Mgr().GetPosition(6), 0u);
    EXPECT_EQ(Mgr().GetPosition(-1), 0u);
    EXPECT_EQ(Mgr().FindIndex(5), 3);
    EXPECT_EQ(Mgr().FindIndex(3), -1);
    EXPECT_EQ(Mgr().FindIndex(42), -1);
    // Trailing blanks are cut and leading ones stay.
    EXPECT_EQ(std::string(Mgr().GetName(0)), "  Seven");
    EXPECT_EQ(std::string(Mgr().GetName(2)), "Two");
    EXPECT_EQ(std::string(Mgr().GetName(4)), "");
    EXPECT_EQ(std::string(Mgr().GetName(6)), "");
}

TEST_F(MarkerTest, TheListIsRebuiltOnlyWhenMarkedAndListenersAreToldEachTime)
{
    MarkerCounter told;
    Mgr().OnPeriodical();   // clean: nothing
    EXPECT_EQ(told.calls, 0);
    // Listeners are told of a rebuild even when the list was empty before and after it.
    Rebuild();
    EXPECT_EQ(told.calls, 1);
    EXPECT_EQ(Mgr().GetMarkerCount(), 0);
    EXPECT_EQ(Mgr().GetIndexAtSongPosition(), -1);

    // The model changes, but nothing marked the list.
    Put({4, 100});
    Mgr().OnPeriodical();
    EXPECT_EQ(Mgr().GetMarkerCount(), 0);
    EXPECT_EQ(told.calls, 1);
    // A received marker data set marks it.
    Mgr().SetDirty();
    Mgr().OnPeriodical();
    EXPECT_EQ(Mgr().GetMarkerCount(), 1);
    EXPECT_EQ(told.calls, 2);
    EXPECT_FALSE(Mgr().IsDirty());
}

TEST_F(MarkerTest, IndexAtTheSongPositionIsTheLastMarkerAtOrBeforeItsFrame)
{
    // Frames 100, 100 (4010 ticks round to frame 100), 200.
    Put({0, 8000});
    Put({1, 4000});
    Put({2, 4010});
    Rebuild();
    ASSERT_EQ(Numbers(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(Mgr().GetFrames(0), 100u);
    EXPECT_EQ(Mgr().GetFrames(1), 100u);
    EXPECT_EQ(Mgr().GetFrames(2), 200u);
    const struct {
        DWORD frames;
        LONG index;
    } cases[] = {{0, -1}, {99, -1}, {100, 0}, {150, 1}, {199, 1}, {200, 2}, {201, 2}, {2000000, 2}};
    // Two markers share frame 100. At exactly 100 the answer is the first of them, index 0; at 150
    // it is the last one before, index 1. At 25 frames per second, 2000000 frames are 22:13:20,
    // still inside a day.
    for (const auto& c : cases) {
        SetPositionFrames(c.frames);
        EXPECT_EQ(Mgr().GetIndexAtSongPosition(), c.index) << c.frames;
    }
}

TEST_F(MarkerTest, FrameCountsFollowTheFrameRateWithoutARebuild)
{
    Put({0, 4000});
    Rebuild();
    EXPECT_EQ(Mgr().GetFrames(0), 100u);
    // 30 frames per second: 4000 ticks are 120 frames.
    GetRcvPrmRW().ForceValue(PRMID_PRJ_FRAME_RATE, 0);
    EXPECT_EQ(Mgr().GetFrames(0), 100u);   // told on the UI tick
    GetPrmNotifier().Flush();
    // The order depends on positions in ticks, not on frames, so a new rate changes the frame
    // counts and leaves the list clean.
    EXPECT_FALSE(Mgr().IsDirty());
    EXPECT_EQ(Mgr().GetFrames(0), 120u);
}

TEST_F(MarkerTest, ClearingAndMovingWriteTheModelOffline)
{
    Put({1, 1000});
    Put({2, 2000});
    Put({3, 3000});
    Rebuild();

    // ClearMarker takes an index in the list, not a marker number, hence FindIndex. Unlike Put, it
    // marks the list itself.
    Mgr().ClearMarker(Mgr().FindIndex(2));
    EXPECT_EQ(ModelValue(MakeMarkerID(MARKER_IN_USE, 2)), 0);
    EXPECT_TRUE(Mgr().IsDirty());
    Mgr().OnPeriodical();
    EXPECT_EQ(Numbers(), (std::vector<int>{1, 3}));

    // With marker 2 gone the list is 1, 3, so index 0 is marker 1. At 5000 it passes marker 3,
    // which stays at 3000, and the rebuild swaps them.
    Mgr().SetPosition(5000, 0);   // marker 1
    EXPECT_EQ(ModelValue(MakeMarkerID(MARKER_POS, 1)), 5000);
    EXPECT_EQ(Mgr().GetPosition(0), 5000u);   // at once, the order follows on the rebuild
    Mgr().OnPeriodical();
    EXPECT_EQ(Numbers(), (std::vector<int>{3, 1}));

    // Onto another marker's position: the rule refuses the write, the entry shows it until the rebuild.
    Mgr().SetPosition(3000, 1);   // marker 1 onto marker 3
    EXPECT_EQ(ModelValue(MakeMarkerID(MARKER_POS, 1)), 5000);
    EXPECT_EQ(Mgr().GetPosition(1), 3000u);
    // The refused move still marked the list, and this rebuild brings back the model's 5000.
    Mgr().OnPeriodical();
    EXPECT_EQ(Mgr().GetPosition(1), 5000u);

    // Outside the list: nothing.
    Mgr().TakeDirty();
    Mgr().ClearMarker(2);
    Mgr().SetPosition(7000, -1);
    EXPECT_FALSE(Mgr().IsDirty());
    EXPECT_EQ(ModelValue(MakeMarkerID(MARKER_IN_USE, 3)), 1);
}

TEST_F(MarkerTest, WhileLockedClearingAndMovingOnlyBlinkTheLock)
{
    Put({1, 1000});
    Rebuild();
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 1);
    Mgr().ClearMarker(0);
    Mgr().SetPosition(9000, 0);
    // No tick runs after the refusals, so the countdown is still at its full value.
    EXPECT_EQ(GetHelmLockManager().GetRefusalCountdown(), CHelmLockManager::REFUSAL_BLINK_MS);
    EXPECT_FALSE(Mgr().IsDirty());
    // Under the lock the entry keeps its old position too, unlike the refused move onto another
    // marker, which shows until the rebuild.
    EXPECT_EQ(Mgr().GetPosition(0), 1000u);
    EXPECT_EQ(ModelValue(MakeMarkerID(MARKER_IN_USE, 1)), 1);
    EXPECT_EQ(ModelValue(MakeMarkerID(MARKER_POS, 1)), 1000);
}

}  // namespace
