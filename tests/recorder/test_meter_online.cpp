// Meter levels from the simulated unit, end to end: sent while remote mode is
// on, decoded on the MIDI-in thread, held and let fall on the meter thread
// that the main window started, reported by the window's redraw periodical,
// and reset when the connection closes.
#include <memory>
#include <vector>

#include "recorder/LevelMeter.h"
#include "tests/recorder/online_test_util.h"
#include "tests/support/SimMeters.h"

namespace {

using namespace onlinetest;

class CountingListener : public CLvMeterListener {
public:
    void OnLvMeterChanged() override { ++calls; }
    int calls = 0;
};

class MeterOnline : public OnlineTest {
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        ASSERT_TRUE(Meters().IsRunning());  // started by the window's creation
        Meters().PostResetAll();
        ASSERT_TRUE(Meters().WaitThreadIdle(kWaitMs));
        ApplyLvMeterPrefs(1, LVMETER_HOLD_INDEX_CONTINUE, 0);
        sim = std::make_unique<SimMeters>(unit->unit);
    }
    void TearDown() override
    {
        listeners.clear();
        sim.reset();
        OnlineTest::TearDown();
        ApplyLvMeterPrefs(0, 0, 0);
    }

    static CLevelMeterManager& Meters() { return GetLevelMeterManager(); }
    static CLevelMeter* M(int n) { return Meters().GetMeter(n); }
    CountingListener& Watch(int n)
    {
        listeners.push_back(std::make_unique<CountingListener>());
        listeners.back()->Attach(M(n));
        return *listeners.back();
    }
    // Window ticks; then the meter thread has handled its ticks, and one more
    // redraw period lets the periodical see what they left.
    void RunMeters(DWORD ms)
    {
        Run(ms);
        ASSERT_TRUE(Meters().WaitThreadIdle(kWaitMs));
        Run(2 * LVMETER_PERIOD_MS);
        ASSERT_TRUE(Meters().WaitThreadIdle(kWaitMs));
    }

    std::unique_ptr<SimMeters> sim;
    std::vector<std::unique_ptr<CountingListener>> listeners;
};

TEST_F(MeterOnline, LevelsArriveWhileRemoteModeIsOnAndGoWithTheConnection)
{
    CountingListener& track1 = Watch(LVMETER_FIRST_TRACK);
    Watch(LVMETER_FIRST_TRACK + 47);
    Watch(LVMETER_MONITOR_L);
    sim->SetAll(SimMeters::kFullScale);
    EXPECT_FALSE(sim->SendFrame());  // offline: the unit keeps its meters to itself
    EXPECT_EQ(sim->FramesSent(), 0);

    GoOnline();
    ASSERT_TRUE(unit->unit.RemoteMode());
    sim->SetAll(0);
    sim->SetTrack(0, SimMeters::kFullScale);
    sim->SetTrack(47, 8192);
    sim->SetMonitor(0, SimMeters::kFullScale);
    sim->SetMonitor(1, 16382);
    ASSERT_TRUE(sim->SendFrame());
    SyncRx();
    EXPECT_EQ(M(LVMETER_FIRST_TRACK)->GetInputLevel(), 32769);
    EXPECT_EQ(M(LVMETER_FIRST_TRACK + 1)->GetInputLevel(), 0);
    EXPECT_EQ(M(LVMETER_FIRST_TRACK + 47)->GetInputLevel(), 30721);
    EXPECT_EQ(M(LVMETER_MONITOR_L)->GetInputLevel(), 32769);
    EXPECT_EQ(M(LVMETER_MONITOR_L + 1)->GetInputLevel(), 32737);

    const int before = track1.calls;
    RunMeters(3 * LVMETER_PERIOD_MS);
    EXPECT_EQ(M(LVMETER_FIRST_TRACK)->GetDisplayedLevel(), 32769);
    EXPECT_EQ(M(LVMETER_FIRST_TRACK)->GetPeak(), 32769);
    EXPECT_TRUE(M(LVMETER_FIRST_TRACK)->GetClip());  // full scale at 0 dB
    EXPECT_FALSE(M(LVMETER_FIRST_TRACK + 47)->GetClip());
    EXPECT_EQ(M(LVMETER_FIRST_TRACK + 47)->GetPeak(), 30721);
    EXPECT_TRUE(M(LVMETER_MONITOR_L)->GetClip());
    EXPECT_GT(track1.calls, before);
    EXPECT_TRUE(Meters().IsAnyClip());

    GoOfflineByTicks();
    EXPECT_FALSE(unit->unit.RemoteMode());
    ASSERT_TRUE(Meters().WaitThreadIdle(kWaitMs));
    for (int i = 0; i < LVMETER_COUNT; ++i) {
        EXPECT_EQ(M(i)->GetInputLevel(), 0) << i;
        EXPECT_EQ(M(i)->GetPeak(), 0) << i;
        EXPECT_FALSE(M(i)->GetClip()) << i;
    }
    RunMeters(LVMETER_PERIOD_MS);
    EXPECT_EQ(M(LVMETER_FIRST_TRACK)->GetDisplayedLevel(), 0);
    EXPECT_FALSE(Meters().IsAnyClip());

    // Remote mode off: nothing more comes, asked or streamed.
    const int frames = sim->FramesSent();
    EXPECT_FALSE(sim->SendFrame());
    sim->Stream(50);
    Run(200);
    EXPECT_EQ(sim->FramesSent(), frames);
    EXPECT_EQ(M(LVMETER_FIRST_TRACK)->GetInputLevel(), 0);
}

TEST_F(MeterOnline, AStreamFeedsTheMetersAndTheClipClearButtonEmptiesTheLamp)
{
    Watch(LVMETER_FIRST_TRACK + 3);
    Watch(LVMETER_FIRST_TRACK + 4);
    GoOnline();
    sim->SetTrack(3, SimMeters::kFullScale);
    sim->SetTrack(4, 4096);
    sim->Stream(50);
    RunMeters(200);
    SyncRx();
    EXPECT_GE(sim->FramesSent(), 3);
    EXPECT_EQ(M(LVMETER_FIRST_TRACK + 3)->GetInputLevel(), 32769);
    EXPECT_EQ(M(LVMETER_FIRST_TRACK + 4)->GetInputLevel(), 32769 - 2 * 2048);
    EXPECT_TRUE(Meters().IsAnyClip());

    // The unit falls quiet; the clip-clear button (clip and peak) empties the holds.
    sim->Stream(0);
    sim->SetAll(0);
    ASSERT_TRUE(sim->SendFrame());
    SyncRx();
    Meters().PostClearHold(true);
    RunMeters(LVMETER_PERIOD_MS);
    EXPECT_FALSE(M(LVMETER_FIRST_TRACK + 3)->GetClip());
    EXPECT_EQ(M(LVMETER_FIRST_TRACK + 3)->GetPeak(), 0);
    EXPECT_FALSE(Meters().IsAnyClip());
}

}  // namespace
