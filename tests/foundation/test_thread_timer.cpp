// Multimedia timers on the test clock, and timer ticks posted to threads.
#include "foundation/LThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/mmtimer.h"
#include "platform/testclock.h"

namespace {

class TestClock : public ::testing::Test {
protected:
    void SetUp() override { PlatformUseTestClock(true); }
    void TearDown() override { PlatformUseTestClock(false); }
};

class CountingHandler : public LTimerHandler {
public:
    void OnTimer(LTimer* timer) override
    {
        lastTimer = timer;
        times.push_back(timeGetTime());   // callbacks run one at a time; the advance waits for each
        count.fetch_add(1);
    }
    std::atomic<int> count{0};
    std::atomic<LTimer*> lastTimer{nullptr};
    std::vector<DWORD> times;
};

using LTimerTest = TestClock;

TEST_F(LTimerTest, TicksEveryPeriodOnTheTimerThread)
{
    CountingHandler h;
    LTimer timer(&h);
    const DWORD start = timeGetTime();
    const UINT id = timer.Start(10);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(timer.GetTimerId(), id);
    PlatformAdvanceClock(100);
    timer.StopTimer();
    ASSERT_EQ(h.count, 10);
    EXPECT_EQ(h.lastTimer, &timer);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(h.times[i] - start, DWORD(10 * (i + 1))) << i;
}

TEST_F(LTimerTest, PeriodIsTruncatedToWholeMilliseconds)
{
    CountingHandler h;
    LTimer timer(&h);
    ASSERT_NE(timer.Start(32.9), 0u);
    PlatformAdvanceClock(31);
    EXPECT_EQ(h.count, 0);
    PlatformAdvanceClock(1);
    EXPECT_EQ(h.count, 1);
    PlatformAdvanceClock(32);
    EXPECT_EQ(h.count, 2);
}

TEST_F(LTimerTest, StartZeroStopsAndReturnsZero)
{
    CountingHandler h;
    LTimer timer(&h);
    ASSERT_NE(timer.Start(10), 0u);
    PlatformAdvanceClock(10);
    ASSERT_EQ(h.count, 1);
    EXPECT_EQ(timer.Start(0), 0u);
    EXPECT_FALSE(timer.IsTimerRunning());
    PlatformAdvanceClock(100);
    EXPECT_EQ(h.count, 1);
    // Under a millisecond truncates to 0 as well.
    EXPECT_EQ(timer.Start(0.5), 0u);
    EXPECT_EQ(timer.Start(-5), 0u);
    PlatformAdvanceClock(100);
    EXPECT_EQ(h.count, 1);
}

TEST_F(LTimerTest, RestartReplacesTheRunningTimer)
{
    CountingHandler h;
    LTimer timer(&h);
    const UINT first = timer.Start(10);
    const UINT second = timer.Start(25);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    PlatformAdvanceClock(50);
    EXPECT_EQ(h.count, 2);   // only the 25 ms timer ticked
}

TEST_F(LTimerTest, WithoutHandlerTicksDoNothing)
{
    LTimer timer;
    ASSERT_NE(timer.Start(5), 0u);
    PlatformAdvanceClock(20);
}

// A worker that counts the timer ticks it receives.
class TickThread : public LThread {
public:
    ~TickThread() override { Stop(); }
    void OnTick(WPARAM wParam, LPARAM lParam)
    {
        ticks.push_back(static_cast<UINT>(wParam));
        lParams += lParam;
        count.fetch_add(1);
    }
    std::vector<UINT> ticks;   // read by the test after Stop
    LPARAM lParams = 0;
    std::atomic<int> count{0};   // read while it runs

    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(TickThread, LThread)
ON_THREAD_MESSAGE(WM_LTHREAD_TIMER, OnTick)
END_THREAD_MESSAGE_MAP()

using LTimerForThreadTest = TestClock;

TEST_F(LTimerForThreadTest, EachTickArrivesOnTheThreadWithTheTimerId)
{
    EXPECT_EQ(WM_LTHREAD_TIMER, 0xB000u);
    TickThread thread;
    ASSERT_TRUE(thread.Start());
    LTimerForThread timer(&thread);
    const UINT id = timer.Start(10);
    ASSERT_NE(id, 0u);
    PlatformAdvanceClock(50);   // every tick is posted before this returns
    timer.StopTimer();
    thread.Stop();              // the ticks are queued ahead of WM_QUIT
    EXPECT_EQ(thread.ticks, std::vector<UINT>(5, id));
    EXPECT_EQ(thread.lParams, 0);
}

TEST_F(LTimerForThreadTest, TicksWhileTheThreadDoesNotRunAreDropped)
{
    TickThread thread;
    LTimerForThread timer(&thread);
    ASSERT_NE(timer.Start(10), 0u);
    PlatformAdvanceClock(30);   // never started: nothing posted, nothing kept

    ASSERT_TRUE(thread.Start());
    PlatformAdvanceClock(20);
    thread.Stop();
    PlatformAdvanceClock(30);   // stopped again: dropped
    EXPECT_EQ(thread.ticks.size(), 2u);
    timer.StopTimer();
}

// A thread with its own timer, like the level-meter thread.
class TimedThread : public LThreadWithTimer {
public:
    ~TimedThread() override { Stop(); }
    void OnTick(WPARAM wParam, LPARAM)
    {
        ticks.push_back(static_cast<UINT>(wParam));
        ++total;
    }
    std::vector<UINT> ticks;
    std::atomic<int> total{0};

    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(TimedThread, LThreadWithTimer)
ON_THREAD_MESSAGE(WM_LTHREAD_TIMER, OnTick)
END_THREAD_MESSAGE_MAP()

using LThreadWithTimerTest = TestClock;

TEST_F(LThreadWithTimerTest, TicksReachItsOwnThreadAndStopKillsTheTimer)
{
    TimedThread t;
    ASSERT_TRUE(t.Start());
    const UINT id = t.StartTimer(32);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(t.GetTimer().GetThread(), &t);
    PlatformAdvanceClock(100);
    t.Stop();
    EXPECT_FALSE(t.GetTimer().IsTimerRunning());   // the prepare-stop hook killed it
    EXPECT_EQ(t.ticks, std::vector<UINT>(3, id));

    // Started again, the timer is the owner's to restart.
    ASSERT_TRUE(t.Start());
    PlatformAdvanceClock(100);
    t.Stop();
    EXPECT_EQ(t.ticks.size(), 3u);
}

// Waits, bounded, for a state another thread makes true.
template <class Pred>
bool WaitFor(Pred pred)
{
    for (int ms = 0; !pred(); ++ms) {
        if (ms > 10000)
            return false;
        Sleep(1);
    }
    return true;
}

// On the real clock with 1 ms ticks (the sanitizers check the races): ticks
// reach the thread with the timer's id and come back when the thread starts
// again under the ticking timer; objects destroyed while
// their timer fires stop it before their own parts go.
TEST(LTimerLifetime, TicksFollowTheThreadThroughRestartsAndDestruction)
{
    for (int i = 0; i < 20; ++i) {
        auto* t = new TimedThread;
        ASSERT_TRUE(t->Start());
        t->StartTimer(1);
        auto* thread = new TickThread;
        ASSERT_TRUE(thread->Start());
        auto* timer = new LTimerForThread(thread);
        const UINT id = timer->Start(1);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(WaitFor([&] { return t->total >= 2 && thread->count >= 2; })) << i;

        thread->Stop();
        const int before = thread->count;
        ASSERT_TRUE(thread->Start());
        ASSERT_TRUE(WaitFor([&] { return thread->count > before; })) << i;

        delete timer;
        thread->Stop();   // whatever was posted before the timer went has been handled
        EXPECT_EQ(thread->ticks, std::vector<UINT>(thread->ticks.size(), id)) << i;
        delete thread;
        delete t;
    }
}

}  // namespace
