// The song-start service: the start snapped to a whole frame, broadcast at once to the song time codes
// and the transport controller, re-snapped when the frame rate or sample rate changes.
#include "tests/recorder/transport_test_util.h"

#include <memory>

using namespace transtest;

namespace {

TEST(SongStartSnap, ToTheNearestFrameOfEveryTypeAndKind)
{
    struct Case {
        DWORD ticks;
        int type;
        int kind;
        DWORD snapped;
    };
    const Case cases[] = {
        // 30 fps at 48 kHz: 33.3 ticks a frame.
        {1000, TC_30, SR_48K, 1000},
        {1016, TC_30, SR_48K, 1000},  // 30.48 frames
        {1017, TC_30, SR_48K, 1033},  // 30.51 frames
        {1020, TC_30, SR_48K, 1033},
        // 25 fps at 48 kHz: 40 ticks a frame, half a frame rounds up.
        {19, TC_25, SR_48K, 0},
        {20, TC_25, SR_48K, 40},
        {59, TC_25, SR_48K, 40},
        {60, TC_25, SR_48K, 80},
        // 24 fps at 96 kHz: 83.3 ticks a frame.
        {41, TC_24, SR_96K, 0},
        {42, TC_24, SR_96K, 83},
        // 25 fps at 44.1 kHz: 36.75 ticks a frame.
        {18, TC_25, SR_44K1, 0},
        {19, TC_25, SR_44K1, 37},
        {37, TC_25, SR_44K1, 37},
        // 29.97 at 48 kHz: 33.37 ticks a frame; drop-frame counting does not move the position.
        {1001, TC_2997, SR_48K, 1001},
        {1001, TC_2997DF, SR_48K, 1001},
        {17, TC_2997DF, SR_48K, 33},
        // The last half frame of the day rounds to the next day's 00:00:00.00.
        {86399990, TC_30, SR_48K, 0},
        {172799990, TC_30, SR_96K, 0},
        // 30 drop-frame counts fewer frames a day than 30 fps makes: the count wraps early.
        {86399990, TC_30DF, SR_48K, 86400},
        // Beyond the day: reduced first.
        {86400000 + 1020, TC_30, SR_48K, 1033},
        // Unknown kinds and types work as 48 kHz and 30 fps.
        {1020, TC_30, 7, 1033},
        {1020, 9, SR_48K, 1033},
        {1020, -1, -3, 1033},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapSongStart(c.ticks, c.type, c.kind), c.snapped)
            << c.ticks << " type " << c.type << " kind " << c.kind;
}

class SongStartService : public TransportTest {};

TEST_F(SongStartService, TheSnappedStartIsBroadcastOnTheTickThatDeliveredIt)
{
    CTransportCtrl& ctrl = GetTransportCtrl();
    CTimeCodeCurSong song;  // position 0
    TimeCounter time;
    SongStartCounter heard;
    ctrl.SetCurrentTc({0, 0, 2, 0});
    PrmVarNotifier().Flush();
    ASSERT_EQ(ctrl.GetSongPosition(), 2000u);
    const int timeBefore = time.count;

    Set(PRMID_SONG_START, 1020);
    EXPECT_EQ(GetPrmRwSongStart().GetSongStart(), 0u);  // nothing before the tick
    GetPrmNotifier().Flush();
    // Within the recorder-parameter flush: the service, every song time code and the controller.
    EXPECT_EQ(GetPrmRwSongStart().GetSongStart(), 1033u);
    EXPECT_EQ(ReadSongStart(), 1033u);
    EXPECT_EQ(heard.count, 1);
    EXPECT_EQ(song.GetSongStart(), 1033u);
    EXPECT_EQ(song.GetPosition(), 0u);  // the position stays
    EXPECT_EQ(ctrl.GetSongStart(), 1033u);
    EXPECT_EQ(ctrl.GetSongPosition(), 2000u - 1033u);
    // The play-position listeners follow through the variable notifier, on the same tick.
    EXPECT_EQ(time.count, timeBefore);
    PrmVarNotifier().Flush();
    EXPECT_EQ(time.count, timeBefore + 1);

    // A new value that snaps to the same frame: no broadcast.
    Set(PRMID_SONG_START, 1030);
    Tick();
    EXPECT_EQ(heard.count, 1);
    EXPECT_EQ(time.count, timeBefore + 1);
}

TEST_F(SongStartService, FrameRateAndSampleRateResnapTheStart)
{
    CTimeCodeCurSong song(_tc_hmsf{0, 0, 10, 0});
    SongStartCounter heard;
    Set(PRMID_SONG_START, 1020);
    Tick();
    ASSERT_EQ(GetPrmRwSongStart().GetSongStart(), 1033u);

    // 25 fps: 25.5 frames round up to 26, 1040 ticks; the song time code takes the new type.
    Set(PRMID_PRJ_FRAME_RATE, 3);
    Tick();
    EXPECT_EQ(GetPrmRwSongStart().GetSongStart(), 1040u);
    EXPECT_EQ(heard.count, 2);
    EXPECT_EQ(song.GetType(), TC_25);
    EXPECT_EQ(song.GetSongStart(), 1040u);
    EXPECT_EQ(song.GetPosition(), 10000u);

    // 44.1 kHz, 25 fps: 1020 ticks are 27.76 frames, 28 frames are 1029 ticks.
    Set(PRMID_PRJ_SAMPLE_FREQ, SR_44K1);
    Tick();
    EXPECT_EQ(GetPrmRwSongStart().GetSongStart(), 1029u);
    EXPECT_EQ(heard.count, 3);

    // A frame rate that leaves the snapped start where it was: nobody told.
    Set(PRMID_SONG_START, 0);
    Tick();
    const int n = heard.count;
    Set(PRMID_PRJ_FRAME_RATE, 4);
    Tick();
    EXPECT_EQ(heard.count, n);
}

TEST_F(SongStartService, ACopiedSongTimeCodeJoinsTheServiceOnItsOwn)
{
    const int base = GetPrmRwSongStart().GetListenerCount();
    auto original = std::make_unique<CTimeCodeCurSong>(500u);
    CTimeCodeCurSong copy(*original);
    EXPECT_EQ(GetPrmRwSongStart().GetListenerCount(), base + 2);
    EXPECT_EQ(copy.GetPosition(), 500u);

    CTimeCodeCurSong assigned;
    assigned = *original;  // no second membership
    EXPECT_EQ(GetPrmRwSongStart().GetListenerCount(), base + 3);
    EXPECT_EQ(assigned.GetPosition(), 500u);

    original.reset();
    EXPECT_EQ(GetPrmRwSongStart().GetListenerCount(), base + 2);
    Set(PRMID_SONG_START, 2000);
    Tick();
    EXPECT_EQ(copy.GetSongStart(), 2000u);
    EXPECT_EQ(copy.GetTicks(), 86400000u - 1500u);
    EXPECT_EQ(assigned.GetSongStart(), 2000u);
}

TEST_F(SongStartService, AListenerMayLeaveDuringTheBroadcast)
{
    // Told first, it deletes the song time code behind it.
    class Deleter : public CPrmListenerSongStart {
    public:
        void OnPrmChanged() override
        {
            delete victim;
            victim = nullptr;
        }
        CTimeCodeCurSong* victim = nullptr;
    };
    Deleter deleter;
    deleter.victim = new CTimeCodeCurSong;
    SongStartCounter last;
    Set(PRMID_SONG_START, 3000);
    Tick();
    EXPECT_EQ(deleter.victim, nullptr);
    EXPECT_EQ(last.count, 1);
}

TEST_F(SongStartService, ParsingAndTheHelpersBuildNoListener)
{
    const int base = GetPrmRwSongStart().GetListenerCount();
    CTimeCodeCurPrj tc;
    EXPECT_TRUE(tc.ParseHmsf("00:01:02.03"));
    GetSongTicks({0, 0, 1, 0});
    GetSongStartHmsf();
    GetTransportCtrl().SetCurrentTc({0, 0, 4, 0});
    EXPECT_EQ(GetPrmRwSongStart().GetListenerCount(), base);
}

}  // namespace
