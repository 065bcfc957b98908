// The level-meter model on its own: levels, the fall, holds, settings and
// listeners, driven directly (no meter thread).
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "recorder/LevelMeter.h"

namespace {

// Every test starts from and returns to the start-up preferences.
class MeterModel : public ::testing::Test {
protected:
    // The preferences are shared by all meters in the process, so they are put back on both sides
    // of a test to keep one test's hold times and threshold out of the next.
    MeterModel() { ApplyLvMeterPrefs(0, 0, 0); }
    ~MeterModel() override { ApplyLvMeterPrefs(0, 0, 0); }
};

// Counts notices. Attaching gives one at once, so a test that cares about later notices has to
// compare with an earlier count.
class CountingListener : public CLvMeterListener {
public:
    void OnLvMeterChanged() override { ++calls; }
    int calls = 0;
};

// Counts how often the meter is told that its own listener list changed, on joins as well as
// leaves.
class ListenerAwareMeter : public CLevelMeter {
public:
    void OnListenerChanged() override { ++changes; }
    int changes = 0;
};

TEST_F(MeterModel, SetLevelClampsASignedLevel)
{
    // The stored level is limited to 0 to 32769. The value 65536 + 5 shows that the limit is
    // applied to the full int: cut to 16 bits first, it would be stored as 5 instead of 32769.
    struct Case {
        int level;
        int stored;
    } cases[] = {{0, 0}, {30000, 30000}, {32769, 32769}, {32770, 32769}, {40000, 32769},
                 {INT_MAX, 32769}, {-1, 0}, {-5, 0}, {INT_MIN, 0}, {65536 + 5, 32769}};
    CLevelMeter meter;
    for (const Case& c : cases) {
        meter.SetLevel(c.level);
        EXPECT_EQ(meter.GetInputLevel(), c.stored) << c.level;
    }
}

TEST_F(MeterModel, OnlyAWatchedMeterRises)
{
    CLevelMeter meter;
    meter.SetLevel(30000);
    // Without a listener the input level is stored, but the bar stays at 0 even after a tick.
    meter.Fall(32);
    EXPECT_EQ(meter.GetInputLevel(), 30000);
    EXPECT_EQ(meter.GetFallLevel(), 0);
    EXPECT_EQ(meter.GetDisplayedLevel(), 0);

    CountingListener listener;
    listener.Attach(&meter);
    // The level is given again because the rise happens in SetLevel, at once and without a tick,
    // once a listener is attached.
    meter.SetLevel(30000);
    EXPECT_EQ(meter.GetFallLevel(), 30000);
    EXPECT_EQ(meter.GetDisplayedLevel(), 30000);
}

TEST_F(MeterModel, FallStepsAndDoublesBelowTheKnee)
{
    CLevelMeter meter;
    CountingListener listener;
    listener.Attach(&meter);
    meter.SetLevel(30000);
    // A tick shows the current bar and then lowers it for the next one. This one shows 30000 and
    // leaves 28690, which is why the first tick in the loop shows 28690 although the input has
    // dropped to 10000.
    meter.Fall(32);
    meter.SetLevel(10000);
    std::vector<int> shown{meter.GetDisplayedLevel()};
    for (int i = 0; i < 12; ++i) {
        meter.Fall(32);
        shown.push_back(meter.GetDisplayedLevel());
    }
    // Each 32 ms tick takes off 1310 down to 23450, then 2620: 23450 - 2620 = 20830. From 10350
    // the next step would reach 7730, but the input level of 10000 stops the fall there.
    const std::vector<int> expected{30000, 28690, 27380, 26070, 24760, 23450, 20830,
                                    18210, 15590, 12970, 10350, 10000, 10000};
    EXPECT_EQ(shown, expected);
    // The step is the plain one for 32 ms; the doubling is applied during the fall and not stored
    // here.
    EXPECT_EQ(meter.GetFallStep(), 1310);
}

TEST_F(MeterModel, TheInputLevelHoldsTheBarUp)
{
    CLevelMeter meter;
    CountingListener listener;
    listener.Attach(&meter);
    meter.SetLevel(30000);
    for (int i = 0; i < 20; ++i) {
        meter.Fall(32);
        ASSERT_EQ(meter.GetDisplayedLevel(), 30000) << i;
    }
    // A level near the bottom of the scale falls to 0 and no lower.
    CLevelMeter low;
    // A listener watches one meter at a time, so this also takes it off the first meter.
    listener.Attach(&low);
    low.SetLevel(2000);
    low.SetLevel(0);
    // Shows 2000 and then lowers the bar: 2000 - 2620 would be negative, so it stops at 0, which
    // the next tick shows.
    low.Fall(32);
    EXPECT_EQ(low.GetDisplayedLevel(), 2000);
    EXPECT_EQ(low.GetFallLevel(), 0);
    low.Fall(32);
    EXPECT_EQ(low.GetDisplayedLevel(), 0);
    EXPECT_EQ(low.GetFallLevel(), 0);
}

TEST_F(MeterModel, ChangedFlagFollowsWhatIsDrawn)
{
    CLevelMeter meter;
    CountingListener listener;
    listener.Attach(&meter);
    meter.SetLevel(20000);
    EXPECT_FALSE(meter.IsChanged());  // the displayed level is reported at the tick
    meter.Fall(32);
    // TakeChanged returns the flag and clears it, so each change is reported once.
    EXPECT_TRUE(meter.TakeChanged());
    EXPECT_FALSE(meter.IsChanged());
    meter.Fall(32);  // held at 20000: nothing new
    EXPECT_FALSE(meter.IsChanged());
    meter.SetLevel(0);
    // The tick before raised the bar to 20000 and left it at 20000 - 2620 = 17380, which is now
    // shown because the input no longer holds it up.
    meter.Fall(32);  // shows the fallen bar
    EXPECT_TRUE(meter.TakeChanged());
}

TEST_F(MeterModel, ThresholdAndHoldTimesFromThePreferences)
{
    // The threshold is 32769 less 1024 for every 3 index steps: index 18 gives 32769 - 6144 =
    // 26625. Negative indexes go above the top of the scale. Results are kept within 0 to 65535,
    // so -96 gives 65535 rather than 65537 and 97 gives 0.
    struct Over {
        int index;
        int threshold;
    } overs[] = {
        {0, 32769},  {1, 32428},  {3, 31745},  {6, 30721},   {18, 26625},  {-1, 33110},
        {-12, 36865}, {-96, 65535}, {-100, 65535}, {96, 1}, {97, 0},
        {1000, 0},   {INT_MAX, 0}, {INT_MIN, 65535},
    };
    for (const Over& o : overs) {
        EXPECT_EQ(LvMeterOverThresholdOf(o.index), o.threshold) << o.index;
        ApplyLvMeterPrefs(0, 0, o.index);
        EXPECT_EQ(LvMeterOverThreshold.load(), o.threshold) << o.index;
    }

    // Indexes 0 to 3 give (index + 1) * 1000 ms and others give 0. Peak hold switched off is
    // stored as -1, which keeps it apart from that 0; the clip hold time does not depend on the
    // switch.
    struct Hold {
        int index;
        LONG ms;
    } holds[] = {{0, 1000}, {1, 2000}, {2, 3000}, {3, 4000}, {4, 0}, {5, 0}, {-1, 0}, {INT_MAX, 0}, {INT_MIN, 0}};
    for (const Hold& h : holds) {
        ApplyLvMeterPrefs(1, h.index, 0);
        EXPECT_EQ(LvMeterPeakHoldTime.load(), h.ms) << h.index;
        EXPECT_EQ(LvMeterClipHoldTime.load(), h.ms) << h.index;
        ApplyLvMeterPrefs(0, h.index, 0);
        EXPECT_EQ(LvMeterPeakHoldTime.load(), -1) << h.index;  // peak hold off
        EXPECT_EQ(LvMeterClipHoldTime.load(), h.ms) << h.index;
    }

    // The start re-applies what was given last.
    ApplyLvMeterPrefs(1, 2, 18);
    // Both values are overwritten with something else, so the results below can only come from the
    // call without arguments.
    LvMeterPeakHoldTime.store(-1);
    LvMeterOverThreshold.store(0);
    ApplyLvMeterPrefs();
    EXPECT_EQ(LvMeterPeakHoldTime.load(), 3000);
    EXPECT_EQ(LvMeterOverThreshold.load(), 26625);
}

TEST_F(MeterModel, ClipAtTheOverThreshold)
{
    // The clamped level is what is compared, and reaching the threshold is enough. At index 0 the
    // threshold is 32769, so 40000 clips once clamped; at index -12 it is 36865, which a clamped
    // level can't reach.
    struct Case {
        int overIndex;
        int level;
        bool clips;
    } cases[] = {
        {0, 32769, true},   {0, 32768, false},  {0, 40000, true},  // only a level clamped to the top
        {18, 26625, true},  {18, 26624, false}, {3, 31745, true},  {3, 31744, false},
        {-12, 32769, false}, {-100, 40000, false},                  // above the top: never
        {1000, 1, true},                                           // below the bottom: any rise
    };
    for (const Case& c : cases) {
        ApplyLvMeterPrefs(0, 0, c.overIndex);
        // A fresh meter for each case, since a clip stays held and would spill into the next one.
        CLevelMeter meter;
        CountingListener listener;
        listener.Attach(&meter);
        meter.SetLevel(c.level);
        EXPECT_EQ(meter.GetClip(), c.clips) << c.overIndex << " " << c.level;
        // A clip marks the meter as changed at once, while a new bar level waits for the tick.
        EXPECT_EQ(meter.IsChanged(), c.clips) << c.overIndex << " " << c.level;
    }
}

TEST_F(MeterModel, PeakFollowsRisesOnlyWithPeakHoldOn)
{
    CLevelMeter meter;
    CountingListener listener;
    listener.Attach(&meter);
    meter.SetLevel(20000);
    EXPECT_EQ(meter.GetPeak(), 0);  // peak hold off

    ApplyLvMeterPrefs(1, 0, 0);
    meter.SetLevel(25000);
    EXPECT_EQ(meter.GetPeak(), 25000);
    meter.SetLevel(0);
    meter.Fall(32);
    meter.Fall(32);
    // One tick already lowers the bar to 25000 - 1310 = 23690, so 24000 counts as a rise. Being
    // under the held peak it doesn't restart the hold, whose time stays at 2 * 32 = 64.
    meter.SetLevel(24000);  // a rise that stays under the held peak
    EXPECT_EQ(meter.GetPeak(), 25000);
    EXPECT_EQ(meter.GetPeakTime(), 64);

    // Peak hold switched off: the held peak goes at the next tick that moves time.
    ApplyLvMeterPrefs(0, 0, 0);
    meter.Fall(0);
    EXPECT_EQ(meter.GetPeak(), 25000);
    meter.Fall(32);
    EXPECT_EQ(meter.GetPeak(), 0);
    meter.SetLevel(32000);
    EXPECT_EQ(meter.GetPeak(), 0);
}

TEST_F(MeterModel, AHoldTimesOutAtOrAboveItsTime)
{
    ApplyLvMeterPrefs(1, 0, 18);  // 1 s, clip from 26625
    CLevelMeter meter;
    CountingListener listener;
    listener.Attach(&meter);
    meter.SetLevel(30000);
    // With the input left at 30000, the ticks would raise the bar again and restart the holds.
    meter.SetLevel(0);
    meter.Fall(999);
    EXPECT_EQ(meter.GetPeak(), 30000);
    EXPECT_TRUE(meter.GetClip());
    EXPECT_EQ(meter.GetClipTime(), 999);
    meter.Fall(0);  // no time passed: nothing times out
    EXPECT_TRUE(meter.GetClip());
    // Empties the flag so that the check after the next tick doesn't see an earlier change.
    meter.TakeChanged();
    // 999 + 1 = 1000 reaches the hold time exactly, and that is enough to end both holds.
    meter.Fall(1);
    EXPECT_EQ(meter.GetPeak(), 0);
    EXPECT_FALSE(meter.GetClip());
    EXPECT_EQ(meter.GetPeakTime(), 0);
    EXPECT_EQ(meter.GetClipTime(), 0);
    EXPECT_TRUE(meter.IsChanged());

    // A huge pause on top of a running hold neither wraps the hold time nor keeps the hold.
    meter.SetLevel(32000);
    meter.SetLevel(0);
    meter.Fall(500);
    ASSERT_TRUE(meter.GetClip());
    // 500 + INT_MAX doesn't fit in an int; a wrapped, negative hold time would stay under the
    // limit and keep the clip.
    meter.Fall(INT_MAX);
    EXPECT_FALSE(meter.GetClip());
    EXPECT_EQ(meter.GetPeak(), 0);
}

TEST_F(MeterModel, ClearsAndResetSetChangedOnlyWhenSomethingWasHeld)
{
    // Hold index 4 gives a hold time of 0. The clears and the reset are called directly, with no
    // tick before the last one.
    ApplyLvMeterPrefs(1, 4, 18);
    CLevelMeter meter;
    CountingListener listener;
    listener.Attach(&meter);

    meter.ClearPeakAndClip();
    EXPECT_FALSE(meter.IsChanged());

    meter.SetLevel(30000);
    // The clip has set the flag, so it is emptied to make the next result belong to ClearClip.
    meter.TakeChanged();
    meter.ClearClip();
    EXPECT_TRUE(meter.TakeChanged());
    EXPECT_EQ(meter.GetPeak(), 30000);  // clip only
    meter.ClearClip();
    EXPECT_FALSE(meter.IsChanged());
    meter.ClearPeak();
    EXPECT_TRUE(meter.TakeChanged());
    EXPECT_EQ(meter.GetPeak(), 0);

    meter.SetLevel(31000);
    meter.Reset();
    EXPECT_EQ(meter.GetInputLevel(), 0);
    EXPECT_EQ(meter.GetFallLevel(), 0);
    EXPECT_EQ(meter.GetPeak(), 0);
    EXPECT_FALSE(meter.GetClip());
    EXPECT_EQ(meter.GetDisplayedLevel(), 31000);  // follows at the next tick
    meter.Fall(32);
    EXPECT_EQ(meter.GetDisplayedLevel(), 0);
}

TEST_F(MeterModel, MonitorMeterShowsItsClipButNeverCountsIt)
{
    // Both meters get the same level and both light their clip; the difference is in IsClipHeld,
    // which stays false for the monitor type.
    CLevelMeterMonitor monitor;
    CLevelMeter track;
    CountingListener a, b;
    a.Attach(&monitor);
    b.Attach(&track);
    monitor.SetLevel(40000);
    track.SetLevel(40000);
    EXPECT_TRUE(monitor.GetClip());
    EXPECT_FALSE(monitor.IsClipHeld());
    EXPECT_TRUE(track.IsClipHeld());
}

TEST_F(MeterModel, ListenersAttachDetachAndOutliveTheirMeter)
{
    ListenerAwareMeter m1, m2;
    CountingListener a, b;
    a.Attach(&m1);
    EXPECT_EQ(a.calls, 1);  // told at once
    EXPECT_EQ(m1.changes, 1);
    b.Attach(&m1);
    EXPECT_TRUE(m1.HasListeners());
    EXPECT_EQ(m1.GetListeners().GetCount(), 2);

    // Attaching again to the same meter counts as one change, not as a leave and a join; the total
    // of 5 below depends on it.
    a.Attach(&m1);  // again: moves to the tail, still one entry
    EXPECT_EQ(m1.GetListeners().GetCount(), 2);
    EXPECT_EQ(LObjLinker<CLvMeterListener>::FromNode(m1.GetListeners().GetTail()), &a);

    a.Attach(&m2);  // leaves m1 first
    EXPECT_EQ(m1.GetListeners().GetCount(), 1);
    EXPECT_EQ(a.GetMeter(), &m2);
    b.Detach();
    EXPECT_FALSE(m1.HasListeners());
    EXPECT_EQ(m1.changes, 5);  // a, b, a again, a left, b left

    {
        // The meter is destroyed at the end of the block while b is still attached. It has to
        // clear b's pointer, or the Detach that follows would reach into a dead meter.
        CLevelMeter gone;
        b.Attach(&gone);
    }
    EXPECT_EQ(b.GetMeter(), nullptr);
    b.Detach();  // nothing left to leave
    // Attaching to null works as a detach, so m2 loses its last listener.
    a.Attach(nullptr);
    EXPECT_EQ(a.GetMeter(), nullptr);
    EXPECT_FALSE(m2.HasListeners());
}

}  // namespace
