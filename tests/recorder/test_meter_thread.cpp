// The meter thread on the test clock: its 32 ms ticks time the peak and clip
// holds and let the bars fall; its messages reset and clear; the redraw
// periodical tells the panes and keeps the any-clip flag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/LPrmListener.h"
#include "platform/kernel.h"
#include "platform/testclock.h"
#include "recorder/LevelMeter.h"

namespace {

// Upper limit in real milliseconds for the meter thread to become idle; a wait that runs out fails
// the test instead of hanging it.
constexpr DWORD kWaitMs = 10000;

// Several listeners can share one log, which shows the order in which they were told; with a null
// log just the calls are counted. The log is not owned and must outlive the listener.
class LoggingListener : public CLvMeterListener {
public:
    LoggingListener(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnLvMeterChanged() override
    {
        ++calls;
        if (m_log)
            m_log->push_back(m_name);
    }
    int calls = 0;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// Bound to the manager's flag through its pointer, so the manager must outlive it. It counts a
// change when the notifier delivers it, not when the flag is written.
class AnyClipWatcher : public LPrmListenerVar<char> {
public:
    explicit AnyClipWatcher(char* flag) : LPrmListenerVar<char>(flag) {}
    void OnPrmChanged() override { ++changes; }
    int changes = 0;
};

// A manager of the test's own (the program's stays untouched), started on the test clock.
class MeterThread : public ::testing::Test {
protected:
    MeterThread()
    {
        // The test clock has to be on before SetUp starts the manager, so that the timer runs on
        // it from the beginning.
        PlatformUseTestClock(true);
        ApplyLvMeterPrefs(0, 0, 0);
    }
    ~MeterThread() override
    {
        // The manager goes first, while the test clock is still on, so its thread and timer never
        // run on the real clock.
        mgr.reset();
        ApplyLvMeterPrefs(0, 0, 0);
        PlatformUseTestClock(false);
    }
    void SetUp() override
    {
        mgr = std::make_unique<CLevelMeterManager>();
        // Started here and not in the constructor, because an ASSERT can't be used in a
        // constructor.
        ASSERT_TRUE(mgr->Start());
    }

    // n ticks of the meter thread, each handled before the clock moves on.
    void Ticks(int n)
    {
        // Moving the clock one period at a time and waiting in between gives each tick its own
        // handling, so hold times and bar positions come out exact.
        for (int i = 0; i < n; ++i) {
            PlatformAdvanceClock(LVMETER_PERIOD_MS);
            ASSERT_TRUE(mgr->WaitThreadIdle(kWaitMs));
        }
    }
    void Sync() { ASSERT_TRUE(mgr->WaitThreadIdle(kWaitMs)); }
    // Posts straight to the thread and waits until it is idle, so the caller can check the effect
    // right away.
    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        ASSERT_TRUE(PostThreadMessage(mgr->GetRunningThreadId(), message, wParam, lParam));
        Sync();
    }
    CLevelMeter* M(int n) { return mgr->GetMeter(n); }
    // A level, then silence: the hold runs from the rise.
    void Burst(int n, int level)
    {
        // The return to 0 matters: a level that stays would raise the bar again at the ticks and
        // restart the holds.
        M(n)->SetLevel(level);
        M(n)->SetLevel(0);
    }

    std::unique_ptr<CLevelMeterManager> mgr;
};

TEST_F(MeterThread, StartRunsThreadTimerAndPeriodical)
{
    EXPECT_TRUE(mgr->IsRunning());
    EXPECT_TRUE(mgr->GetTimer().IsTimerRunning());
    EXPECT_EQ(mgr->GetInterval(), 32.0);
    EXPECT_TRUE(mgr->IsPeriodicalRunning());
    const DWORD id = mgr->GetRunningThreadId();
    ASSERT_TRUE(mgr->Start());  // already running: the same thread
    EXPECT_EQ(mgr->GetRunningThreadId(), id);

    Ticks(3);
    EXPECT_EQ(mgr->GetTicksHandled(), 3u);
    mgr->Stop();
    EXPECT_FALSE(mgr->IsRunning());
    EXPECT_FALSE(mgr->GetTimer().IsTimerRunning());
    // Five periods pass with the timer stopped, and the tick count must stay at 3.
    PlatformAdvanceClock(5 * LVMETER_PERIOD_MS);
    EXPECT_EQ(mgr->GetTicksHandled(), 3u);
    mgr->Stop();  // twice: nothing

    // Stopped, a reset and a clear act at once.
    LoggingListener l(nullptr, "l");
    l.Attach(M(2));
    ApplyLvMeterPrefs(1, 4, 0);
    M(2)->SetLevel(40000);
    // False clears the clip and leaves the peak. With no thread running the call does the work
    // itself, so no wait is needed before the checks.
    mgr->PostClearHold(false);
    EXPECT_FALSE(M(2)->GetClip());
    EXPECT_EQ(M(2)->GetPeak(), 32769);
    mgr->PostResetAll();
    EXPECT_EQ(M(2)->GetInputLevel(), 0);
    EXPECT_EQ(M(2)->GetPeak(), 0);

    // And it starts again.
    ASSERT_TRUE(mgr->Start());
    Ticks(1);
    // The count goes on across a stop and a start: 3 ticks before and 1 after make 4.
    EXPECT_EQ(mgr->GetTicksHandled(), 4u);
}

TEST_F(MeterThread, PeakAndClipHoldForEachHoldTime)
{
    // The last tick below each limit: 31 * 32 = 992 for 1000 ms, 62 * 32 = 1984 for 2000, 93 * 32
    // = 2976 for 3000 and 124 * 32 = 3968 for 4000. One tick more ends the hold.
    struct Case {
        int index;
        int ticksHeld;  // ticks of 32 ms that stay below the hold time
    } cases[] = {{0, 31}, {1, 62}, {2, 93}, {3, 124}};  // 4000 ms is reached exactly at tick 125
    LoggingListener l(nullptr, "l");
    l.Attach(M(5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ApplyLvMeterPrefs(1, c.index, 18);
        // Empties what the case before left behind; the wait makes sure the reset is done before
        // the new burst, which it would otherwise wipe out.
        mgr->PostResetAll();
        Sync();
        Burst(5, 30000);
        Ticks(c.ticksHeld);
        EXPECT_EQ(M(5)->GetPeak(), 30000);
        EXPECT_TRUE(M(5)->GetClip());
        Ticks(1);
        EXPECT_EQ(M(5)->GetPeak(), 0);
        EXPECT_FALSE(M(5)->GetClip());
    }
}

TEST_F(MeterThread, ALevelThatStaysKeepsItsHolds)
{
    ApplyLvMeterPrefs(1, 0, 18);
    LoggingListener l(nullptr, "l");
    l.Attach(M(6));
    M(6)->SetLevel(30000);
    // 100 * 32 = 3200 ms. The bar drops to 28690 after a tick and is raised to 30000 again by the
    // next, and each such rise restarts both holds.
    Ticks(100);  // well past 1 s: each tick raises the level again
    EXPECT_EQ(M(6)->GetDisplayedLevel(), 30000);
    EXPECT_EQ(M(6)->GetPeak(), 30000);
    EXPECT_TRUE(M(6)->GetClip());
}

TEST_F(MeterThread, ContinueHoldsUntilTheClearMessages)
{
    ApplyLvMeterPrefs(1, LVMETER_HOLD_INDEX_CONTINUE, 18);
    LoggingListener a(nullptr, "a"), b(nullptr, "b");
    a.Attach(M(LVMETER_MONITOR_L));
    b.Attach(M(49));
    Burst(LVMETER_MONITOR_L, 30000);
    Burst(49, 31000);
    // 200 * 32 = 6400 ms, well over the longest timed hold of 4000 ms.
    Ticks(200);
    EXPECT_EQ(M(49)->GetPeak(), 31000);
    EXPECT_TRUE(M(49)->GetClip());
    EXPECT_TRUE(M(LVMETER_MONITOR_L)->GetClip());
    EXPECT_EQ(M(49)->GetDisplayedLevel(), 0);  // the bar itself fell

    // A wParam of 0 clears the clips alone; PostClearHold(true) below clears the peaks as well.
    Post(WM_LVMETER_CLEAR_HOLD, 0, 0);  // clip only
    EXPECT_FALSE(M(49)->GetClip());
    EXPECT_FALSE(M(LVMETER_MONITOR_L)->GetClip());
    EXPECT_EQ(M(49)->GetPeak(), 31000);
    EXPECT_EQ(M(LVMETER_MONITOR_L)->GetPeak(), 30000);

    mgr->PostClearHold(true);
    Sync();
    EXPECT_EQ(M(49)->GetPeak(), 0);
    EXPECT_EQ(M(LVMETER_MONITOR_L)->GetPeak(), 0);
}

TEST_F(MeterThread, PeakHoldOffClearsAtTheNextTickAndClipStillHolds)
{
    ApplyLvMeterPrefs(1, LVMETER_HOLD_INDEX_CONTINUE, 18);
    LoggingListener l(nullptr, "l");
    l.Attach(M(8));
    Burst(8, 30000);
    ASSERT_EQ(M(8)->GetPeak(), 30000);
    // Peak hold goes off and the clip hold time becomes 1000 ms, which also applies to a clip that
    // is already lit.
    ApplyLvMeterPrefs(0, 0, 18);  // as the meter settings dialog does
    Ticks(1);
    EXPECT_EQ(M(8)->GetPeak(), 0);
    // The new rise restarts the clip hold. Without that, the tick before and the next 31 would add
    // up to 1024 ms and the clip would be gone one check too early.
    Burst(8, 32000);
    EXPECT_EQ(M(8)->GetPeak(), 0);  // never set again
    EXPECT_TRUE(M(8)->GetClip());
    Ticks(31);
    EXPECT_TRUE(M(8)->GetClip());
    Ticks(1);
    EXPECT_FALSE(M(8)->GetClip());
}

TEST_F(MeterThread, FallRunsOnTheTicksOnlyForWatchedMeters)
{
    LoggingListener l(nullptr, "l");
    l.Attach(M(10));
    M(10)->SetLevel(30000);
    M(11)->SetLevel(30000);
    // This tick shows 30000 and lowers the bar to 28690, so the first value collected after the
    // input drops is 28690.
    Ticks(1);
    M(10)->SetLevel(10000);
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        Ticks(1);
        shown.push_back(M(10)->GetDisplayedLevel());
    }
    EXPECT_EQ(shown, (std::vector<int>{28690, 27380, 26070, 24760, 23450, 20830}));
    EXPECT_EQ(M(11)->GetInputLevel(), 30000);
    EXPECT_EQ(M(11)->GetDisplayedLevel(), 0);
}

TEST_F(MeterThread, SetLevelMessageChecksNumberAndLevel)
{
    LoggingListener l(nullptr, "l");
    l.Attach(M(7));
    // The level goes through the same limits as a direct SetLevel. The wide value is 5 in its low
    // 32 bits, so cutting it to an int before the limit would give 5 instead of 32769.
    struct Case {
        WPARAM number;
        LPARAM level;
        int meter;
        int input;
    } cases[] = {
        {7, 20000, 7, 20000},
        {7, 40000, 7, 32769},
        {7, -3, 7, 0},
        {7, (static_cast<LPARAM>(1) << 40) + 5, 7, 32769},  // wide: must not narrow to 5
        {51, 1234, 51, 1234},
    };
    for (const Case& c : cases) {
        Post(WM_LVMETER_SET_LEVEL, c.number, c.level);
        EXPECT_EQ(M(c.meter)->GetInputLevel(), c.input) << c.number << " " << c.level;
    }
    // Meter 0 gets a value of its own, and 9999 is given to no valid number, so a message for 52
    // or -1 that landed on some meter would show up in the loop.
    M(0)->SetLevel(1);
    Post(WM_LVMETER_SET_LEVEL, 52, 9999);
    Post(WM_LVMETER_SET_LEVEL, static_cast<WPARAM>(-1), 9999);
    for (int i = 0; i < LVMETER_COUNT; ++i)
        EXPECT_NE(M(i)->GetInputLevel(), 9999) << i;
}

TEST_F(MeterThread, ResetMessageEmptiesEveryMeter)
{
    ApplyLvMeterPrefs(1, LVMETER_HOLD_INDEX_CONTINUE, 0);
    std::vector<std::unique_ptr<LoggingListener>> ls;
    for (int i = 0; i < LVMETER_COUNT; ++i) {
        ls.push_back(std::make_unique<LoggingListener>(nullptr, ""));
        ls.back()->Attach(M(i));
        // 40000 is clamped to 32769, which at over index 0 lights the clip too, so the reset has a
        // level, a peak and a clip to empty.
        M(i)->SetLevel(40000);
    }
    Ticks(1);
    mgr->PostResetAll();
    Sync();
    for (int i = 0; i < LVMETER_COUNT; ++i) {
        EXPECT_EQ(M(i)->GetInputLevel(), 0) << i;
        EXPECT_EQ(M(i)->GetFallLevel(), 0) << i;
        EXPECT_EQ(M(i)->GetPeak(), 0) << i;
        EXPECT_FALSE(M(i)->GetClip()) << i;
        // The reset leaves the displayed level alone; a tick has to bring it down to 0.
        EXPECT_EQ(M(i)->GetDisplayedLevel(), 32769) << i;  // until the next tick
    }
    Ticks(1);
    for (int i = 0; i < LVMETER_COUNT; ++i)
        EXPECT_EQ(M(i)->GetDisplayedLevel(), 0) << i;
}

TEST_F(MeterThread, PeriodicalTellsListenersOfChangedMetersInOrder)
{
    std::vector<std::string> log;
    LoggingListener first(&log, "3a"), second(&log, "3b"), quiet(&log, "4");
    first.Attach(M(3));
    second.Attach(M(3));
    quiet.Attach(M(4));
    // Attaching tells a listener at once, so those entries are dropped before the periodical is
    // tested.
    log.clear();
    mgr->OnPeriodical();
    EXPECT_TRUE(log.empty());

    M(3)->SetLevel(20000);
    Ticks(1);
    mgr->OnPeriodical();
    // Listeners of one meter are told in the order they were attached, and meter 4, which did not
    // change, is left out.
    EXPECT_EQ(log, (std::vector<std::string>{"3a", "3b"}));
    log.clear();
    mgr->OnPeriodical();  // told once per change
    EXPECT_TRUE(log.empty());

    first.Attach(M(3));  // to the tail
    log.clear();
    M(3)->SetLevel(0);
    // The earlier tick left the bar at 20000 - 2620 = 17380; with the input at 0 this tick shows
    // it, which makes the meter changed again.
    Ticks(1);  // the bar falls
    mgr->OnPeriodical();
    EXPECT_EQ(log, (std::vector<std::string>{"3b", "3a"}));
}

TEST_F(MeterThread, AnyClipFlagCountsTrackMetersOnly)
{
    // The current notifier is shared state, so it is saved here and put back at the end. The inner
    // block destroys the watcher before the notifier is switched back.
    LPrmNotifier* previous = GetCurPrmVarNotifier();
    SetCurPrmVarNotifier(&PrmVarNotifier());
    {
        AnyClipWatcher watcher(mgr->GetAnyClipVar());
        ApplyLvMeterPrefs(1, LVMETER_HOLD_INDEX_CONTINUE, 0);
        LoggingListener mon(nullptr, "m"), trk(nullptr, "t");
        mon.Attach(M(1));
        trk.Attach(M(LVMETER_FIRST_TRACK));

        M(1)->SetLevel(40000);  // the monitor's own lamp only
        Ticks(1);
        mgr->OnPeriodical();
        // The change of the flag reaches the watcher through the notifier's queue, so each check
        // of the count comes after a flush.
        PrmVarNotifier().Flush();
        EXPECT_TRUE(M(1)->GetClip());
        EXPECT_FALSE(mgr->IsAnyClip());
        EXPECT_EQ(watcher.changes, 0);

        M(LVMETER_FIRST_TRACK)->SetLevel(40000);
        // Detached after the level is set, since a meter without a listener would not have risen
        // and clipped.
        trk.Detach();  // a clip counts with or without listeners
        Ticks(1);
        mgr->OnPeriodical();
        PrmVarNotifier().Flush();
        EXPECT_TRUE(mgr->IsAnyClip());
        EXPECT_EQ(watcher.GetValue(), 1);
        EXPECT_EQ(watcher.changes, 1);
        mgr->OnPeriodical();
        PrmVarNotifier().Flush();
        EXPECT_EQ(watcher.changes, 1);  // announced only when it changes

        mgr->PostClearHold(false);
        Sync();
        mgr->OnPeriodical();
        PrmVarNotifier().Flush();
        EXPECT_FALSE(mgr->IsAnyClip());
        // One change when the clip appeared and one when it was cleared; the periodical in
        // between, with the flag still set, added none.
        EXPECT_EQ(watcher.changes, 2);
    }
    SetCurPrmVarNotifier(previous);
}

}  // namespace
