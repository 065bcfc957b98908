// The millisecond clock (real or test) and the multimedia timers.
//
// All timers share one timer thread, which runs their callbacks one at a time.
// The service is built on first use and never destroyed.
#include "platform/mmtimer.h"

#include "platform/testclock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Keeps a table of timers under one mutex, with a detached thread that picks the earliest entry,
// runs its callback with the mutex released and then looks again. Setting a timer starts that
// thread if needed and wakes it; killing one removes the entry and waits for a callback in
// progress. On the real clock the thread sleeps until the next due time. On the test clock it
// waits until PlatformAdvanceClock moves the time and sets runRequest, and the advancing caller
// blocks until the due timers have run, then tells the listeners.
constexpr MMRESULT kInvalidParam = 11;   // MMSYSERR_INVALPARAM

// Constant-initialised, so the clock works in static constructors.
std::atomic<bool> g_testClock{false};
std::atomic<std::uint64_t> g_testNow{0};

std::uint64_t RealNow()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t Now()
{
    return g_testClock.load() ? g_testNow.load() : RealNow();
}

struct Timer {
    UINT id;
    // In 64-bit milliseconds of the clock in use, so comparing due times is not upset by the wrap
    // of timeGetTime.
    std::uint64_t due;
    UINT period;
    bool periodic;
    LPTIMECALLBACK callback;
    DWORD_PTR user;
};

struct Service {
    std::mutex m;
    std::condition_variable work;   // wakes the timer thread
    std::condition_variable done;   // a callback returned, or a test-clock run finished
    std::map<UINT, Timer> timers;
    UINT nextId = 1;
    UINT running = 0;               // id whose callback runs now, 0 = none
    int killsWaiting = 0;
    bool threadStarted = false;
    std::thread::id timerThread;
    bool runRequest = false;        // test clock: run every timer due by now
    std::vector<PlatformClockListener*> listeners;
};

Service& Svc()
{
    // Left undeleted because the detached timer thread may still use the mutex while statics are
    // destroyed at exit.
    static Service* service = new Service;
    return *service;
}

Timer* Earliest(Service& s)
{
    Timer* best = nullptr;
    for (auto& [id, t] : s.timers) {
        if (!best || t.due < best->due)
            best = &t;   // map order breaks ties by id
    }
    return best;
}

void Fire(Service& s, Timer& t, std::uint64_t now, std::unique_lock<std::mutex>& lock)
{
    // Copied first: the erase below destroys t, and a periodic entry can be killed once the lock
    // is released.
    const UINT id = t.id;
    const LPTIMECALLBACK callback = t.callback;
    const DWORD_PTR user = t.user;
    if (t.periodic) {
        // A late tick runs once; the missed ones are skipped, keeping the phase.
        std::uint64_t next = t.due + t.period;
        // The next tick lands strictly after now. With due 100, period 30 and now 175, next starts
        // at 130, gains (45 / 30 + 1) * 30 = 60 and becomes 190.
        if (next <= now)
            next += ((now - next) / t.period + 1) * t.period;
        t.due = next;
    } else {
        s.timers.erase(id);
    }
    s.running = id;
    lock.unlock();
    callback(id, 0, user, 0, 0);
    lock.lock();
    s.running = 0;
    s.done.notify_all();
}

void TimerThreadMain()
{
    Service& s = Svc();
    std::unique_lock<std::mutex> lock(s.m);
    for (;;) {
        // Looked up again on each pass, since waits and callbacks release the lock and the table
        // may change meanwhile.
        Timer* t = Earliest(s);
        if (g_testClock.load()) {
            if (!s.runRequest) {
                s.work.wait(lock);
                continue;
            }
            const std::uint64_t now = g_testNow.load();
            if (t && t->due <= now) {
                Fire(s, *t, now, lock);
                continue;
            }
            // Nothing is due any more, so the waiting PlatformAdvanceClock may go on.
            s.runRequest = false;
            s.done.notify_all();
            continue;
        }
        if (s.runRequest) {   // the clock was switched back during an advance
            s.runRequest = false;
            s.done.notify_all();
        }
        if (!t) {
            s.work.wait(lock);
            continue;
        }
        const std::uint64_t now = RealNow();
        if (t->due > now) {
            s.work.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::milliseconds(t->due)));
            continue;
        }
        Fire(s, *t, now, lock);
    }
}

bool EnsureThreadLocked(Service& s)
{
    if (s.threadStarted)
        return true;
    try {
        // The caller holds the mutex, so the new thread blocks at its first lock until timerThread
        // is set.
        std::thread thread(TimerThreadMain);
        s.timerThread = thread.get_id();
        thread.detach();
    } catch (...) {
        return false;
    }
    s.threadStarted = true;
    return true;
}

}  // namespace

DWORD timeGetTime()
{
    return static_cast<DWORD>(Now());
}

std::uint64_t PlatformClockNow()
{
    return Now();
}

UINT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)
{
    // A zero delay would also be a zero period, by which Fire divides.
    if (!callback || delay == 0 || (flags & ~(TIME_PERIODIC | TIME_KILL_SYNCHRONOUS)) != 0)
        return 0;
    Service& s = Svc();
    std::lock_guard<std::mutex> lock(s.m);
    if (!EnsureThreadLocked(s))
        return 0;
    const UINT id = s.nextId++;
    // Skips 0 on wrap-around, as it means failure here and "none" in running.
    if (s.nextId == 0)
        s.nextId = 1;
    try {
        s.timers.emplace(id, Timer{id, Now() + delay, delay, (flags & TIME_PERIODIC) != 0, callback, user});
    } catch (...) {
        return 0;
    }
    s.work.notify_all();
    return id;
}

UINT timeKillEvent(UINT id)
{
    Service& s = Svc();
    std::unique_lock<std::mutex> lock(s.m);
    // Erased before waiting, so a periodic timer cannot start again once the current callback
    // returns.
    const bool found = s.timers.erase(id) != 0;
    // A one-shot timer leaves the table when it fires, so look at the running one too.
    const bool isRunning = id != 0 && s.running == id;
    // A callback killing its own timer must not wait for itself. Other threads do wait, so they
    // must not hold a lock that the callback needs.
    if (isRunning && std::this_thread::get_id() != s.timerThread) {
        ++s.killsWaiting;
        s.done.wait(lock, [&] { return s.running != id; });
        --s.killsWaiting;
    }
    return found || isRunning ? TIMERR_NOERROR : kInvalidParam;
}

MMRESULT timeBeginPeriod(UINT)
{
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT)
{
    return TIMERR_NOERROR;
}

void PlatformUseTestClock(bool on, DWORD start)
{
    Service& s = Svc();
    std::lock_guard<std::mutex> lock(s.m);
    const std::uint64_t oldNow = Now();
    const std::uint64_t newNow = on ? start : RealNow();
    for (auto& [id, t] : s.timers)
        t.due = newNow + (t.due > oldNow ? t.due - oldNow : 1);
    g_testNow.store(newNow);
    g_testClock.store(on);
    s.work.notify_all();
}

bool PlatformTestClockOn()
{
    return g_testClock.load();
}

void PlatformAdvanceClock(DWORD ms)
{
    Service& s = Svc();
    std::unique_lock<std::mutex> lock(s.m);
    // On the timer thread the wait below would block the very thread that has to end it.
    if (!g_testClock.load() || (s.threadStarted && std::this_thread::get_id() == s.timerThread))
        return;
    const std::uint64_t target = g_testNow.load() + ms;
    // Moves in steps so that callbacks see their own due time. From 100 to 150, with a listener
    // due at 120 and a one-shot timer at 130, the clock stops at 120, 130 and 150.
    for (;;) {
        const std::uint64_t now = g_testNow.load();
        std::uint64_t next = target;
        // Listeners are called from a copy without the lock, so they can call the functions here
        // that take it.
        std::vector<PlatformClockListener*> listeners = s.listeners;
        lock.unlock();
        for (PlatformClockListener* l : listeners) {
            std::uint64_t due = 0;
            if (l->NextDueAfter(now, &due) && due > now && due < next)
                next = due;
        }
        lock.lock();
        if (Timer* t = Earliest(s); t && t->due < next)
            next = std::max(t->due, now);
        g_testNow.store(next);
        if (s.threadStarted && !s.timers.empty()) {
            s.runRequest = true;
            s.work.notify_all();
            s.done.wait(lock, [&] { return !s.runRequest; });
        }
        // Copied again because timer callbacks may have added or removed listeners.
        listeners = s.listeners;
        lock.unlock();
        for (PlatformClockListener* l : listeners)
            l->OnClockAdvanced(next);
        lock.lock();
        if (next >= target || !g_testClock.load())
            break;
    }
}

void PlatformAddClockListener(PlatformClockListener* listener)
{
    Service& s = Svc();
    std::lock_guard<std::mutex> lock(s.m);
    if (listener && std::find(s.listeners.begin(), s.listeners.end(), listener) == s.listeners.end())
        s.listeners.push_back(listener);
}

void PlatformRemoveClockListener(PlatformClockListener* listener)
{
    Service& s = Svc();
    std::lock_guard<std::mutex> lock(s.m);
    s.listeners.erase(std::remove(s.listeners.begin(), s.listeners.end(), listener), s.listeners.end());
}

int PlatformTimerKillsWaiting()
{
    Service& s = Svc();
    std::lock_guard<std::mutex> lock(s.m);
    return s.killsWaiting;
}
