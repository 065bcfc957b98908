// Multimedia timers, the millisecond clock and the test clock.
#include "platform/kernel.h"
#include "platform/mmtimer.h"
#include "platform/testclock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Longest real wait in milliseconds, for handle waits and polling loops alike. A passing run
// leaves each wait as soon as its condition holds.
constexpr DWORD kBound = 10000;

// Every test leaves the real clock on and its timers killed.
class Timers : public ::testing::Test {
protected:
    // Kills come before the switch back to the real clock. On the test clock a leftover periodic
    // timer stands still. The other way round it could tick in real time into a Log that died with
    // the test body.
    void TearDown() override
    {
        for (UINT id : ids_)
            timeKillEvent(id);
        PlatformUseTestClock(false);
    }
    // Starts a timer that calls a function and notes its id for TearDown. The object behind user
    // must outlive the timer's last tick.
    UINT Start(UINT delay, LPTIMECALLBACK cb, void* user, UINT flags = TIME_PERIODIC)
    {
        const UINT id = timeSetEvent(delay, 0, cb, reinterpret_cast<DWORD_PTR>(user), flags | TIME_CALLBACK_FUNCTION);
        ids_.push_back(id);
        return id;
    }
    // Ids stay here even when a test kills the timer itself. The second kill in TearDown then just
    // fails, and cannot hit a newer timer because ids are not reused.
    std::vector<UINT> ids_;
};

// A log written from timer callbacks and clock listeners.
struct Log {
    // Guards the containers while callbacks write. The tests read them without it once
    // PlatformAdvanceClock is back, relying on the due ticks having run by then.
    std::mutex m;
    std::vector<std::string> lines;
    std::vector<DWORD> times;
    // A set, so a size of one shows that every recorded tick ran on the same thread.
    std::set<std::thread::id> threads;
    void Add(const std::string& s)
    {
        std::lock_guard<std::mutex> lock(m);
        lines.push_back(s);
    }
};

// Records one tick of any timer whose user value is a Log. The text form, such as T5@1032 for id 5
// at 1032, lets timer ticks and listener steps share one ordered list.
void CALLBACK_Record(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2)
{
    auto* log = reinterpret_cast<Log*>(user);
    std::lock_guard<std::mutex> lock(log->m);
    // On the test clock this reads the tick's own due time, not the end of the running advance,
    // which is why the tests can compare exact values.
    log->times.push_back(timeGetTime());
    log->threads.insert(std::this_thread::get_id());
    log->lines.push_back("T" + std::to_string(id) + "@" + std::to_string(timeGetTime()));
    EXPECT_EQ(msg, 0u);
    EXPECT_EQ(dw1, 0u);
    EXPECT_EQ(dw2, 0u);
}

TEST_F(Timers, TheTestClockDrivesAPeriodicTimer)
{
    PlatformUseTestClock(true, 1000);
    EXPECT_TRUE(PlatformTestClockOn());
    EXPECT_EQ(timeGetTime(), 1000u);
    Log log;
    const UINT id = Start(32, CALLBACK_Record, &log);
    ASSERT_NE(id, 0u);

    // From 1000 to 1100 the ticks at 1032, 1064 and 1096 fall due. The clock still ends at 1100,
    // and the next tick stays at 1128, not 1132.
    PlatformAdvanceClock(100);
    EXPECT_EQ(timeGetTime(), 1100u);
    EXPECT_EQ(log.times, (std::vector<DWORD>{1032, 1064, 1096}));
    // Ends exactly on 1128, so a tick due at the last millisecond of an advance must be delivered.
    PlatformAdvanceClock(28);
    EXPECT_EQ(log.times, (std::vector<DWORD>{1032, 1064, 1096, 1128}));
    // From 1128 to 1448 there are ten periods, giving 4 + 10 = 14 ticks in all.
    PlatformAdvanceClock(10 * 32);   // many ticks in one step, each at its time
    EXPECT_EQ(log.times.size(), 14u);
    EXPECT_EQ(log.times.back(), 1448u);

    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    PlatformAdvanceClock(1000);
    EXPECT_EQ(log.times.size(), 14u);
    // Must stop the test on failure, since the next line dereferences begin().
    ASSERT_EQ(log.threads.size(), 1u);
    EXPECT_NE(*log.threads.begin(), std::this_thread::get_id());   // on the timer thread
}

TEST_F(Timers, TicksOfSeveralTimersComeInTimeOrder)
{
    PlatformUseTestClock(true, 0);
    Log log;
    const UINT a = Start(30, CALLBACK_Record, &log);
    const UINT b = Start(20, CALLBACK_Record, &log);
    const UINT once = Start(45, CALLBACK_Record, &log, TIME_ONESHOT);
    // At 60 both periodic timers are due, and a, started first, is expected ahead of b. The
    // one-shot at 45 falls between two periodic ticks.
    PlatformAdvanceClock(90);
    auto T = [](UINT id, int at) { return "T" + std::to_string(id) + "@" + std::to_string(at); };
    EXPECT_EQ(log.lines, (std::vector<std::string>{T(b, 20), T(a, 30), T(b, 40), T(once, 45), T(a, 60), T(b, 60),
                                                   T(b, 80), T(a, 90)}));
    EXPECT_NE(timeKillEvent(once), TIMERR_NOERROR);   // a one-shot is gone once it fired
}

TEST_F(Timers, TheMillisecondClockWrapsHarmlessly)
{
    // Sixteen milliseconds before the 32-bit clock wraps. Ticks at +10, +20 and +30 read
    // 0xFFFFFFFA, then 20 - 16 = 4 and 30 - 16 = 14, so due times must not be ordered by the plain
    // 32-bit value.
    PlatformUseTestClock(true, 0xFFFFFFF0u);
    Log log;
    Start(10, CALLBACK_Record, &log);
    const DWORD before = timeGetTime();
    PlatformAdvanceClock(30);
    EXPECT_EQ(log.times, (std::vector<DWORD>{0xFFFFFFFAu, 0x4u, 0xEu}));
    EXPECT_EQ(timeGetTime() - before, 30u);   // unsigned difference across the wrap
}

struct SelfKiller {
    std::atomic<UINT> id{0};
    std::atomic<int> calls{0};
};

// A kill otherwise waits for the running callback to end. Here that callback is the caller, so
// waiting would never finish.
void CALLBACK_KillSelf(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* s = reinterpret_cast<SelfKiller*>(user);
    ++s->calls;
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);   // inside its own callback: no wait
}

TEST_F(Timers, AKillInsideTheCallbackStopsFurtherTicks)
{
    PlatformUseTestClock(true, 0);
    SelfKiller s;
    s.id = Start(5, CALLBACK_KillSelf, &s);
    // Without the kill, a period of 5 would give twenty ticks here.
    PlatformAdvanceClock(100);
    EXPECT_EQ(s.calls.load(), 1);
}

struct Pair {
    // The timer to kill, or the one that was started; zero means none.
    UINT other = 0;
    Log* log = nullptr;
};

// Clearing the id makes later ticks of this periodic timer do nothing.
void CALLBACK_KillOther(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* p = reinterpret_cast<Pair*>(user);
    if (p->other)
        timeKillEvent(p->other);
    p->other = 0;
}

void CALLBACK_StartAnother(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* p = reinterpret_cast<Pair*>(user);
    // The stored id also serves as a flag: once a timer has been started, further calls start no
    // second one.
    if (!p->other)
        p->other = timeSetEvent(7, 0, CALLBACK_Record, reinterpret_cast<DWORD_PTR>(p->log), TIME_ONESHOT);
}

TEST_F(Timers, CallbacksMayStartAndKillTimers)
{
    PlatformUseTestClock(true, 0);
    Log log;
    Pair killer;
    const UINT victim = Start(10, CALLBACK_Record, &log);
    killer.other = victim;
    Start(25, CALLBACK_KillOther, &killer);
    // The killer's first tick at 25 lies between the victim's ticks at 20 and 30, so exactly two
    // are recorded.
    PlatformAdvanceClock(100);
    EXPECT_EQ(log.times, (std::vector<DWORD>{10, 20}));

    Log started;
    Pair starter;
    starter.log = &started;
    // Sets the clock back to 0 so the second half counts from there. The killer timer is still
    // alive, but its id field is zero by now.
    PlatformUseTestClock(true, 0);
    Start(50, CALLBACK_StartAnother, &starter, TIME_ONESHOT);
    PlatformAdvanceClock(60);   // the new one-shot is due at 57, inside this advance
    EXPECT_EQ(started.times, std::vector<DWORD>{57});
}

TEST_F(Timers, IdsAreNeverZeroNorReused)
{
    PlatformUseTestClock(true, 0);
    Log log;
    std::set<UINT> seen;
    // Each timer is killed before the next is made, so an allocator that hands out freed ids again
    // would fail in the second round.
    for (int i = 0; i < 1000; ++i) {
        const UINT id = timeSetEvent(1000, 0, CALLBACK_Record, reinterpret_cast<DWORD_PTR>(&log), TIME_PERIODIC);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(seen.insert(id).second);
        ASSERT_EQ(timeKillEvent(id), TIMERR_NOERROR);
        ASSERT_NE(timeKillEvent(id), TIMERR_NOERROR);
    }
    EXPECT_NE(timeKillEvent(0), TIMERR_NOERROR);
    // Refused requests make no timer.
    EXPECT_EQ(timeSetEvent(0, 0, CALLBACK_Record, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(10, 0, nullptr, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(10, 0, CALLBACK_Record, 0, 0x10 /* an event to set */), 0u);
}

TEST_F(Timers, SwitchingClocksKeepsTheRemainingTime)
{
    Log log;
    Start(60000, CALLBACK_Record, &log, TIME_ONESHOT);   // will not come in real time
    PlatformUseTestClock(true, 500);
    PlatformAdvanceClock(60000);
    ASSERT_EQ(log.times.size(), 1u);
    // Some real time may pass between Start and the switch, and it counts against the delay. If 40
    // ms had gone by, the tick would come at 500 + 59960 = 60460, hence a range and not one value.
    EXPECT_GT(log.times[0], 500u);
    EXPECT_LE(log.times[0], 500u + 60000u);
}

TEST_F(Timers, AdvancingDoesNothingOnTheRealClock)
{
    const DWORD before = timeGetTime();
    // Had this moved the clock, the difference below would be at least 100000.
    PlatformAdvanceClock(100000);
    EXPECT_LT(timeGetTime() - before, 100000u);
    EXPECT_FALSE(PlatformTestClockOn());
}

// ---- clock listeners (window timers follow the test clock through these) ----------

class StepListener : public PlatformClockListener {
public:
    // The due times must be in ascending order, because NextDueAfter returns the first one that is
    // later than now.
    StepListener(Log* log, std::vector<std::uint64_t> dues) : log_(log), dues_(std::move(dues)) {}
    bool NextDueAfter(std::uint64_t now, std::uint64_t* due) override
    {
        for (std::uint64_t d : dues_) {
            if (d > now) {
                *due = d;
                return true;
            }
        }
        return false;
    }
    // Called at every stop of an advance, on the thread that advances, while timer callbacks run
    // on the timer thread. The clock must already read the time passed in.
    void OnClockAdvanced(std::uint64_t now) override
    {
        EXPECT_EQ(std::this_thread::get_id(), thread_);
        EXPECT_EQ(PlatformClockNow(), now);
        log_->Add("A" + std::to_string(now));
    }

private:
    Log* log_;
    std::vector<std::uint64_t> dues_;
    // Taken at construction, so the listener has to be built on the thread that will advance the
    // clock.
    std::thread::id thread_ = std::this_thread::get_id();
};

TEST_F(Timers, ClockListenersStepWithTheTimers)
{
    PlatformUseTestClock(true, 1000);
    Log log;
    StepListener listener(&log, {1050, 1075, 2000});
    PlatformAddClockListener(&listener);
    const UINT id = Start(32, CALLBACK_Record, &log);
    // The stops are 1032, 1050, 1064, 1075, 1096 and the end at 1100. Where a tick falls on a
    // stop, it is logged before the listener's line, which makes three T and six A lines. The due
    // time 2000 is not reached.
    PlatformAdvanceClock(100);
    // Only a pointer was registered, so it must be taken out before the listener goes out of
    // scope.
    PlatformRemoveClockListener(&listener);
    PlatformAdvanceClock(1000);   // no longer told
    const std::string t = "T" + std::to_string(id) + "@";
    EXPECT_EQ(std::vector<std::string>(log.lines.begin(), log.lines.begin() + 9),
              (std::vector<std::string>{t + "1032", "A1032", "A1050", t + "1064", "A1064", "A1075", t + "1096",
                                        "A1096", "A1100"}));
    for (std::size_t i = 9; i < log.lines.size(); ++i)
        EXPECT_EQ(log.lines[i][0], 'T');
}

// ---- kills against running callbacks (real clock) ---------------------------------

struct Gate {
    // Both events are manual-reset: once set they stay set, so a further tick passes straight
    // through instead of blocking the timer thread.
    HANDLE entered = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE proceed = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> calls{0};
    std::atomic<bool> killReturned{false};
    std::atomic<bool> violated{false};
    ~Gate()
    {
        CloseHandle(entered);
        CloseHandle(proceed);
    }
};

// The first check catches a callback that starts after the kill returned, the second one that was
// still running when it returned.
void CALLBACK_Gate(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* g = reinterpret_cast<Gate*>(user);
    if (g->killReturned)
        g->violated = true;
    ++g->calls;
    SetEvent(g->entered);
    WaitForSingleObject(g->proceed, kBound);
    if (g->killReturned)
        g->violated = true;
}

TEST_F(Timers, AKillWaitsForTheRunningCallback)
{
    Gate gate;
    const UINT id = Start(1, CALLBACK_Gate, &gate);
    ASSERT_EQ(WaitForSingleObject(gate.entered, kBound), WAIT_OBJECT_0);
    // The kill blocks until the gate opens, and this thread opens it, so the kill needs a thread
    // of its own.
    std::thread killer([&] {
        EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
        gate.killReturned = true;
    });
    // Let the callback go only once the killer is waiting for it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
    while (PlatformTimerKillsWaiting() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    // One waiting kill, with killReturned still false, shows that the kill is blocked on the
    // callback and has not simply not started yet.
    EXPECT_EQ(PlatformTimerKillsWaiting(), 1);
    EXPECT_FALSE(gate.killReturned.load());
    SetEvent(gate.proceed);
    killer.join();
    const int calls = gate.calls.load();
    // Another timer's tick passing through the timer thread proves the dead one is not rescheduled.
    HANDLE later = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The lambda captures nothing, so it converts to a plain callback pointer; the event travels
    // in the user value instead.
    UINT probe = timeSetEvent(
        5, 0, [](UINT, UINT, DWORD_PTR e, DWORD_PTR, DWORD_PTR) { SetEvent(reinterpret_cast<HANDLE>(e)); },
        reinterpret_cast<DWORD_PTR>(later), TIME_ONESHOT);
    ASSERT_EQ(WaitForSingleObject(later, kBound), WAIT_OBJECT_0);
    timeKillEvent(probe);
    CloseHandle(later);
    EXPECT_EQ(gate.calls.load(), calls);
    EXPECT_FALSE(gate.violated.load());
}

// Each timer's state is freed right after its kill: a callback after the kill
// would touch freed memory (the address sanitizer build catches that) and
// sees `dead` set otherwise.
struct Victim {
    std::atomic<bool> dead{false};
    std::atomic<int> calls{0};
};
// Lives outside Victim because a Victim is deleted right after its kill.
std::atomic<int> g_lateCallbacks{0};

void CALLBACK_Victim(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* v = reinterpret_cast<Victim*>(user);
    if (v->dead)
        ++g_lateCallbacks;
    ++v->calls;
    std::this_thread::yield();   // be running when a kill comes
    if (v->dead)
        ++g_lateCallbacks;
}

TEST_F(Timers, NoCallbackAfterKillUnderLoad)
{
    g_lateCallbacks = 0;
    std::atomic<int> killsDuringCalls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 60; ++i) {
                auto* v = new Victim;
                // Every fourth timer is a one-shot, shifted by thread: thread 0 at i = 0, 4, 8 and
                // thread 1 at i = 3, 7, 11.
                const UINT flags = (i + t) % 4 == 0 ? TIME_ONESHOT : TIME_PERIODIC;
                const UINT id = timeSetEvent(1, 0, CALLBACK_Victim, reinterpret_cast<DWORD_PTR>(v), flags);
                ASSERT_NE(id, 0u);
                if (i % 2 == 0) {   // half of them are killed after ticking
                    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
                    while (v->calls.load() == 0 && std::chrono::steady_clock::now() < until)
                        std::this_thread::yield();
                }
                // Counts timers that have ticked by now, whether or not a callback is running at
                // this moment.
                if (v->calls.load() > 0)
                    ++killsDuringCalls;
                // The result is ignored, since a one-shot that has fired is already gone. The
                // order of kill, mark and delete is what the test rests on: nothing may touch v
                // after this call.
                timeKillEvent(id);
                v->dead = true;
                delete v;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g_lateCallbacks.load(), 0);
    // Guards against an empty pass in which no timer ever ticked before its kill.
    EXPECT_GT(killsDuringCalls.load(), 0);
}

}  // namespace
