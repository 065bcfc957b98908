// The periodical service on the test clock.
#include "foundation/LPeriodical.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/mmtimer.h"
#include "platform/testclock.h"

namespace {

// Records the clock reading of each call.
class Recorder : public LPeriodicalListener {
public:
    // With arm false the interval is set but the countdown stays stopped, so a test can arm the
    // listener later.
    Recorder(LPeriodicalService* service, double interval, bool arm = true) : LPeriodicalListener(service)
    {
        SetInterval(interval);
        if (arm)
            ArmPeriodical();
    }
    // The time is recorded before the action runs because an action may delete this recorder; no
    // member may be touched after that call.
    void OnPeriodical() override
    {
        calls.push_back(timeGetTime());
        if (action)
            action(this);
    }
    std::vector<DWORD> calls;
    std::function<void(Recorder*)> action;
};

class PeriodicalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test clock must be on before timeGetTime is read. Aligning the last tick with it
        // makes the first DoTick measure just the time a test has advanced, not the distance from
        // an earlier reading.
        PlatformUseTestClock(true, kStart);
        service.SetLastTick(timeGetTime());
    }
    void TearDown() override { PlatformUseTestClock(false); }

    // Moves the clock and ticks once.
    DWORD TickAfter(DWORD ms)
    {
        PlatformAdvanceClock(ms);
        return service.DoTick();
    }
    void TickEvery(DWORD ms, int count)
    {
        for (int i = 0; i < count; ++i)
            TickAfter(ms);
    }
    // Call times relative to the start.
    static std::vector<DWORD> Rel(const std::vector<DWORD>& calls)
    {
        std::vector<DWORD> out;
        for (DWORD t : calls)
            out.push_back(t - kStart);
        return out;
    }

    static constexpr DWORD kStart = 50000;
    LHMIPeriodicalService service;
};

TEST_F(PeriodicalTest, IntervalsOnA10msTick)
{
    Recorder r10(&service, 10), r100(&service, 100), r300(&service, 300), r32(&service, 32);
    TickEvery(10, 90);
    std::vector<DWORD> every10, every100;
    for (DWORD t = 10; t <= 900; t += 10)
        every10.push_back(t);
    for (DWORD t = 100; t <= 900; t += 100)
        every100.push_back(t);
    EXPECT_EQ(Rel(r10.calls), every10);
    EXPECT_EQ(Rel(r100.calls), every100);
    EXPECT_EQ(Rel(r300.calls), (std::vector<DWORD>{300, 600, 900}));
    // 32 ms on a 10 ms tick: the overshoot carries, so the average period holds.
    EXPECT_EQ(Rel(r32.calls), (std::vector<DWORD>{40, 70, 100, 130, 160, 200, 230, 260, 290, 320, 360, 390,
                                                  420, 450, 480, 520, 550, 580, 610, 640, 680, 710, 740,
                                                  770, 800, 840, 870, 900}));
}

TEST_F(PeriodicalTest, LateTickRunsOnceThenAgainOnTheNextTick)
{
    Recorder r(&service, 100);
    // 100 - 250 is -150; adding the interval once gives -50, which is raised to 1, so the missed
    // periods collapse into one more call at the next tick.
    EXPECT_EQ(TickAfter(250), 250u);
    ASSERT_EQ(Rel(r.calls), (std::vector<DWORD>{250}));
    EXPECT_EQ(r.GetCountdown(), 1);   // -150 + 100 is not a countdown
    TickAfter(9);
    EXPECT_EQ(Rel(r.calls), (std::vector<DWORD>{250, 259}));
    EXPECT_EQ(r.GetCountdown(), 92);   // 100 minus the overshoot
    // Nine ticks take 92 down to 2, not yet due; the tenth reaches -8 and calls at 259 + 100 =
    // 359.
    TickEvery(10, 9);
    EXPECT_EQ(r.calls.size(), 2u);
    TickAfter(10);
    EXPECT_EQ(Rel(r.calls).back(), 359u);
}

TEST_F(PeriodicalTest, OvershootCarriesIntoTheNextPeriod)
{
    Recorder r(&service, 100);
    // The call at 120 leaves 80 (100 - 120 + 100), the one at 210 leaves 90, and the one at 300
    // lands exactly on zero, so the full 100 is loaded again.
    TickEvery(30, 10);
    EXPECT_EQ(Rel(r.calls), (std::vector<DWORD>{120, 210, 300}));
    EXPECT_EQ(r.GetCountdown(), 100);
}

TEST_F(PeriodicalTest, TickCountFromTheInterval)
{
    struct Case {
        double interval;
        LONG tickCount;
        LONG countdown;
    };
    // Fractions are cut (99.9 gives 99), a positive interval below one unit is raised to 1, and a
    // huge one saturates instead of overflowing. Zero and -5 pass through as they are.
    for (const Case& c : {Case{0.5, 1, 1}, Case{0, 0, 0}, Case{99.9, 99, 99}, Case{1e12, INT32_MAX, INT32_MAX},
                          Case{-5, -5, -5}}) {
        Recorder r(&service, c.interval);
        EXPECT_EQ(r.GetTickCount(), c.tickCount) << c.interval;
        EXPECT_EQ(r.GetCountdown(), c.countdown) << c.interval;
    }
    Recorder half(&service, 0.5), zero(&service, 0);
    TickEvery(10, 3);
    EXPECT_EQ(half.calls.size(), 3u);
    EXPECT_TRUE(zero.calls.empty());
}

TEST_F(PeriodicalTest, SecondTickInTheSameMillisecondDoesNothing)
{
    Recorder r(&service, 1);
    EXPECT_EQ(TickAfter(5), 5u);
    // The first call leaves the countdown at 1, so a single elapsed millisecond would call again.
    // With no time elapsed the tick returns 0 and the count stays at one.
    EXPECT_EQ(service.DoTick(), 0u);
    EXPECT_EQ(r.calls.size(), 1u);
}

TEST_F(PeriodicalTest, ClockWrapIsHarmless)
{
    // The clock starts 16 ms before the 32-bit limit, so the first advance of 20 lands on 4.
    // Unsigned subtraction, 4 - 0xFFFFFFF0, still yields 20. The last tick is set again because
    // SetUp aligned it to kStart.
    PlatformUseTestClock(true, 0xFFFFFFF0u);
    service.SetLastTick(timeGetTime());
    Recorder r(&service, 30);
    EXPECT_EQ(TickAfter(20), 20u);
    EXPECT_EQ(TickAfter(20), 20u);   // across the wrap
    EXPECT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.GetCountdown(), 20);
}

TEST_F(PeriodicalTest, PauseArmAndSetInterval)
{
    Recorder r(&service, 100, false);
    EXPECT_FALSE(r.IsPeriodicalRunning());   // SetInterval alone does not start
    TickEvery(10, 20);
    EXPECT_TRUE(r.calls.empty());

    // Arming loads the countdown from the interval. Arming again while running must not reload it,
    // or repeated calls could keep postponing the callback.
    r.ArmPeriodical();
    EXPECT_EQ(r.GetCountdown(), 100);
    TickEvery(10, 5);
    r.ArmPeriodical();   // running: left alone
    EXPECT_EQ(r.GetCountdown(), 50);

    r.SetInterval(20);   // a shorter period caps the countdown
    EXPECT_EQ(r.GetCountdown(), 20);
    TickEvery(10, 2);
    EXPECT_EQ(r.calls.size(), 1u);

    r.PausePeriodical();
    EXPECT_TRUE(r.IsLinked());   // paused, still in the service
    TickEvery(10, 10);
    EXPECT_EQ(r.calls.size(), 1u);
}

TEST_F(PeriodicalTest, ListenerDeletingItselfDoesNotDisturbTheWalk)
{
    Recorder a(&service, 10);
    // Held by a raw pointer because the listener deletes itself; a local or an owning smart
    // pointer would destroy it a second time.
    auto* b = new Recorder(&service, 10);
    Recorder c(&service, 10);
    Recorder d(&service, 10);
    Recorder e(&service, 10);
    int bCalls = 0;
    // The counter lives outside the recorder and is raised before the delete, since both the
    // recorder and this stored lambda are gone afterwards.
    b->action = [&bCalls](Recorder* self) {
        ++bCalls;
        delete self;
    };
    d.action = [this](Recorder* self) { service.Remove(self); };   // leaves without dying
    TickAfter(10);
    EXPECT_EQ(bCalls, 1);
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(c.calls.size(), 1u);
    EXPECT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(e.calls.size(), 1u);
    EXPECT_FALSE(d.IsLinked());
    EXPECT_EQ(service.GetActive().GetCount(), 3);
    TickAfter(10);
    EXPECT_EQ(bCalls, 1);
    EXPECT_EQ(c.calls.size(), 2u);
    EXPECT_EQ(d.calls.size(), 1u);
    EXPECT_EQ(e.calls.size(), 2u);
}

TEST_F(PeriodicalTest, ListenerRemovingItsSuccessorSkipsIt)
{
    Recorder a(&service, 10);
    auto b = std::make_unique<Recorder>(&service, 10);
    Recorder c(&service, 10);
    // b follows a in the list and dies inside a's callback. A walk that fetched its next listener
    // before calling a would step onto the destroyed b instead of reaching c.
    a.action = [&b](Recorder*) { b.reset(); };
    TickAfter(10);
    EXPECT_FALSE(b);
    EXPECT_EQ(c.calls.size(), 1u);
}

TEST_F(PeriodicalTest, ListenerAddedDuringTheWalkJoinsIt)
{
    Recorder a(&service, 10);
    Recorder last(&service, 1000);
    std::unique_ptr<Recorder> added;
    a.action = [&](Recorder*) {
        // a is called on every tick here, so without this check each tick would replace the added
        // recorder and restart its countdown.
        if (!added)
            added = std::make_unique<Recorder>(&service, 100);
    };
    TickAfter(10);
    ASSERT_TRUE(added);
    // Appended behind the walk's position, it is advanced by this tick too.
    EXPECT_EQ(added->GetCountdown(), 90);
    TickEvery(10, 9);
    EXPECT_EQ(Rel(added->calls), (std::vector<DWORD>{100}));
}

TEST_F(PeriodicalTest, AttachMovesTheListenerToTheEnd)
{
    std::vector<int> order;
    Recorder a(&service, 10), b(&service, 10);
    a.action = [&](Recorder*) { order.push_back(1); };
    b.action = [&](Recorder*) { order.push_back(2); };
    // Attaching a listener that is already in the list moves it rather than adding it twice: the
    // count stays 2 and b now runs first.
    a.Attach();
    TickAfter(10);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(service.GetActive().GetCount(), 2);
}

// The base service counts ticks, not milliseconds.
class UnitService : public LPeriodicalService {
public:
    explicit UnitService(bool ready) : LPeriodicalService(ready) {}
    // Intervals are divided by this unit: 30 becomes 3 ticks, and one Tick call takes away 1.
    double GetTickUnit() const override { return 10.0; }
};

TEST(LPeriodicalService, ListenersBuiltBeforeTheServiceIsReadyWaitForIt)
{
    UnitService service(false);
    Recorder early(&service, 30);   // 3 units once ready
    EXPECT_FALSE(early.IsLinked());
    EXPECT_TRUE(service.HasPending());
    EXPECT_EQ(early.GetCountdown(), -1);   // armed, waiting for the service
    EXPECT_EQ(early.GetTickCount(), 0);
    EXPECT_EQ(early.GetInterval(), 30.0);
    {
        Recorder gone(&service, 10);   // destroyed while waiting: leaves the chain
    }

    service.SetReady(true);
    // Activation converts the interval first, 30 / 10 = 3, and the same tick then leaves 2. Two
    // more ticks bring the call.
    EXPECT_EQ(service.Tick(), 1u);   // activates, then advances by one unit
    EXPECT_FALSE(service.HasPending());
    EXPECT_TRUE(early.IsLinked());
    EXPECT_EQ(early.GetTickCount(), 3);
    EXPECT_EQ(early.GetCountdown(), 2);
    service.Tick();
    service.Tick();
    EXPECT_EQ(early.calls.size(), 1u);
    EXPECT_EQ(service.GetActive().GetCount(), 1);
}

// The program's service: ready before any static constructor.
class StaticListener : public LHMIPeriodical {
public:
    StaticListener()
    {
        SetInterval(10);
        ArmPeriodical();
    }
    void OnPeriodical() override { ++calls; }
    int calls = 0;
};
StaticListener s_staticListener;   // built during static initialisation, destroyed after main

TEST(LHMIPeriodicalService, ReadyFromLoadAndTickedByTheClock)
{
    EXPECT_TRUE(HMIPeriodicalService.IsReady());
    EXPECT_EQ(s_staticListener.GetService(), &HMIPeriodicalService);
    EXPECT_EQ(s_staticListener.GetList(), &HMIPeriodicalService.GetActive());
    EXPECT_TRUE(s_staticListener.IsPeriodicalRunning());

    PlatformUseTestClock(true);
    // This tick absorbs the time since the last reading and may itself call the static listener,
    // so the starting count is read after it and the later check compares a difference.
    HMIPeriodicalService.DoTick();   // measure from here
    const int before = s_staticListener.calls;
    {
        StaticListener local;
        for (int i = 0; i < 3; ++i) {
            PlatformAdvanceClock(10);
            EXPECT_EQ(HMIPeriodicalService.Tick(), 10u);
        }
        EXPECT_EQ(local.calls, 3);
    }
    EXPECT_EQ(s_staticListener.calls - before, 3);
    PlatformUseTestClock(false);
}

}  // namespace
