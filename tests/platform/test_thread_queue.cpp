// Thread message queues and CWinThread.
#include "platform/afxwin_thread.h"
#include "platform/kernel.h"
#include "platform/kernel_internal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Numbers from WM_APP up are left to applications, so these cannot collide with WM_QUIT or other
// system messages.
constexpr UINT WM_TEST_JOB = WM_APP + 1;
constexpr UINT WM_TEST_OTHER = WM_APP + 2;
// JobThread's PreTranslateMessage consumes this one. HeldThread uses the same number for its hold
// message.
constexpr UINT WM_TEST_SWALLOWED = WM_APP + 3;
constexpr DWORD kBound = 10000;   // ms; only reached when something hangs

// Records every job it handles; read only after the thread was joined.
class JobThread : public CWinThread {
public:
    // Runs on the new thread, so the id recorded here can be compared with the one the creator
    // sees. Returning FALSE keeps the message loop from starting.
    BOOL InitInstance() override
    {
        ++inits;
        initThreadId = GetCurrentThreadId();
        return initResult;
    }
    // Counts the call and leaves the result to the base, so the override does not disturb the exit
    // code the tests check.
    int ExitInstance() override
    {
        ++exits;
        return CWinThread::ExitInstance();
    }
    // TRUE means the message is used up and must not go on to the message map.
    BOOL PreTranslateMessage(MSG* msg) override { return msg->message == WM_TEST_SWALLOWED; }

    void OnJob(WPARAM w, LPARAM l)
    {
        jobs.push_back(w);
        lparams.push_back(l);
    }

    // Set this before CreateThread, since the new thread may read it at once.
    BOOL initResult = TRUE;
    int inits = 0;
    int exits = 0;
    DWORD initThreadId = 0;
    std::vector<WPARAM> jobs;
    std::vector<LPARAM> lparams;

    DECLARE_THREAD_MESSAGE_MAP()
};

// WM_TEST_SWALLOWED has an entry on purpose. If PreTranslateMessage let it through, OnJob would
// record it and the test would notice.
BEGIN_THREAD_MESSAGE_MAP(JobThread, CWinThread)
    ON_THREAD_MESSAGE(WM_TEST_JOB, OnJob)
    ON_THREAD_MESSAGE(WM_TEST_SWALLOWED, OnJob)
END_THREAD_MESSAGE_MAP()

// Adds a handler and overrides one of its base's.
class DerivedThread : public JobThread {
public:
    void OnOther(WPARAM w, LPARAM) { others.push_back(w); }
    std::vector<WPARAM> others;
    DECLARE_THREAD_MESSAGE_MAP()
};

// The second macro argument names the map to search next, so WM_TEST_JOB still reaches
// JobThread::OnJob.
BEGIN_THREAD_MESSAGE_MAP(DerivedThread, JobThread)
    ON_THREAD_MESSAGE(WM_TEST_OTHER, OnOther)
END_THREAD_MESSAGE_MAP()

class OverridingThread : public JobThread {
public:
    // Adding 1000 marks which handler ran: a posted 5 shows up as 1005.
    void OnJobHere(WPARAM w, LPARAM) { others.push_back(w + 1000); }
    std::vector<WPARAM> others;
    DECLARE_THREAD_MESSAGE_MAP()
};

// Same message number as the base's entry. The derived map is searched first, so OnJob is not
// called.
BEGIN_THREAD_MESSAGE_MAP(OverridingThread, JobThread)
    ON_THREAD_MESSAGE(WM_TEST_JOB, OnJobHere)
END_THREAD_MESSAGE_MAP()

DWORD ExitCode(HANDLE h)
{
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    return code;
}

// WM_QUIT queues behind what was posted before it, so once the wait succeeds that work is done and
// the thread's members can be read without a lock. The handle stays in m_hThread, so the exit code
// can still be asked for. A failed ASSERT leaves this helper only, not the calling test.
void StopAndJoin(CWinThread& t, WPARAM exitCode = 0)
{
    ASSERT_TRUE(PostThreadMessage(t.m_nThreadID, WM_QUIT, exitCode, 0));
    ASSERT_EQ(WaitForSingleObject(t.m_hThread, kBound), WAIT_OBJECT_0);
}

TEST(ThreadQueue, MessagesPostedBeforeQuitAreAllHandledInOrder)
{
    JobThread t;
    EXPECT_EQ(t.m_hThread, nullptr);
    ASSERT_TRUE(t.CreateThread());
    ASSERT_NE(t.m_hThread, nullptr);
    ASSERT_NE(t.m_nThreadID, 0u);
    // Posted at once after CreateThread, probably before InitInstance ran.
    for (WPARAM i = 0; i < 2000; ++i)
        ASSERT_TRUE(PostThreadMessage(t.m_nThreadID, WM_TEST_JOB, i, -static_cast<LPARAM>(i)));
    // Kept apart so that the id can be used once more after the thread has ended.
    const DWORD id = t.m_nThreadID;
    StopAndJoin(t, 7);
    // After the quit, nobody listens any more.
    EXPECT_FALSE(PostThreadMessage(id, WM_TEST_JOB, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);

    ASSERT_EQ(t.jobs.size(), 2000u);
    for (WPARAM i = 0; i < 2000; ++i) {
        ASSERT_EQ(t.jobs[i], i);
        // The negative values show that LPARAM keeps its sign on the way.
        ASSERT_EQ(t.lparams[i], -static_cast<LPARAM>(i));
    }
    EXPECT_EQ(t.inits, 1);
    EXPECT_EQ(t.exits, 1);
    EXPECT_EQ(t.initThreadId, id);
    // The wParam of the WM_QUIT comes out as the exit code.
    EXPECT_EQ(ExitCode(t.m_hThread), 7u);
}

TEST(ThreadQueue, MessagesPostedAfterQuitAreNotHandled)
{
    JobThread t;
    ASSERT_TRUE(t.CreateThread());
    PostThreadMessage(t.m_nThreadID, WM_TEST_JOB, 1, 0);
    PostThreadMessage(t.m_nThreadID, WM_QUIT, 3, 0);
    PostThreadMessage(t.m_nThreadID, WM_TEST_JOB, 2, 0);   // may fail if the thread ended already
    ASSERT_EQ(WaitForSingleObject(t.m_hThread, kBound), WAIT_OBJECT_0);
    // Whether or not the last post got into the queue, job 2 must not be handled.
    EXPECT_EQ(t.jobs, std::vector<WPARAM>{1});
    EXPECT_EQ(ExitCode(t.m_hThread), 3u);
}

TEST(ThreadQueue, PointerWideParametersArriveWhole)
{
    JobThread t;
    ASSERT_TRUE(t.CreateThread());
    int a = 0, b = 0;
    // On a 64-bit system an address needs more than 32 bits, so a parameter narrowed on its way
    // would not compare equal below.
    PostThreadMessage(t.m_nThreadID, WM_TEST_JOB, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    StopAndJoin(t);
    ASSERT_EQ(t.jobs.size(), 1u);
    EXPECT_EQ(reinterpret_cast<int*>(t.jobs[0]), &a);
    EXPECT_EQ(reinterpret_cast<int*>(t.lparams[0]), &b);
}

TEST(ThreadQueue, EveryPosterKeepsItsOrderUnderContention)
{
    JobThread t;
    ASSERT_TRUE(t.CreateThread());
    constexpr int kPosters = 6, kEach = 1500;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        // p is captured by value because the loop variable changes while the posters run.
        // Everything else outlives them and is captured by reference.
        posters.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i)
                PostThreadMessage(t.m_nThreadID, WM_TEST_JOB, static_cast<WPARAM>(p) << 16 | i, 0);
        });
    }
    for (auto& p : posters)
        p.join();
    // The quit is posted only after all posters were joined, so it stands behind all 9000 jobs.
    StopAndJoin(t);
    ASSERT_EQ(t.jobs.size(), static_cast<std::size_t>(kPosters * kEach));
    std::vector<int> next(kPosters, 0);
    for (WPARAM w : t.jobs) {
        // The upper part is the poster and the low 16 bits are its count: poster 2, job 5 was sent
        // as 2 << 16 | 5 = 131077. 1500 jobs fit easily into 16 bits.
        const int p = static_cast<int>(w >> 16);
        // Posters may interleave in any way. What must hold is that each one's own numbers come
        // without gap or swap.
        ASSERT_EQ(static_cast<int>(w & 0xFFFF), next[p]) << "poster " << p;
        ++next[p];
    }
}

TEST(ThreadQueue, StartAndStopTwice)
{
    JobThread t;
    std::vector<DWORD> ids;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(t.m_hThread, nullptr);
        ASSERT_TRUE(t.CreateThread());
        ids.push_back(t.m_nThreadID);
        PostThreadMessage(t.m_nThreadID, WM_TEST_JOB, round, 0);
        StopAndJoin(t, 10 + round);
        EXPECT_EQ(ExitCode(t.m_hThread), static_cast<DWORD>(10 + round));
        t.m_hThread = nullptr;   // the owner forgets the handle, as a stop does
    }
    // The second run gets a fresh id, so a late post to the first one fails, as the last check
    // shows, instead of reaching the new run.
    EXPECT_NE(ids[0], ids[1]);
    // It is the same object both times, so jobs and counters add up over the two rounds.
    EXPECT_EQ(t.jobs, (std::vector<WPARAM>{0, 1}));
    EXPECT_EQ(t.inits, 2);
    EXPECT_EQ(t.exits, 2);
    EXPECT_FALSE(PostThreadMessage(ids[0], WM_TEST_JOB, 0, 0));
}

TEST(ThreadQueue, FailedInitInstanceSkipsTheLoop)
{
    JobThread t;
    t.initResult = FALSE;
    ASSERT_TRUE(t.CreateThread());
    ASSERT_EQ(WaitForSingleObject(t.m_hThread, kBound), WAIT_OBJECT_0);
    // ExitInstance runs even though InitInstance said no.
    EXPECT_EQ(t.exits, 1);
    EXPECT_EQ(ExitCode(t.m_hThread), 0u);
    EXPECT_FALSE(PostThreadMessage(t.m_nThreadID, WM_TEST_JOB, 0, 0));
}

TEST(ThreadQueue, TheBaseThreadRunsNoLoop)
{
    CWinThread t;   // its InitInstance says no
    ASSERT_TRUE(t.CreateThread());
    // No WM_QUIT was posted: the thread has to end by itself.
    EXPECT_EQ(WaitForSingleObject(t.m_hThread, kBound), WAIT_OBJECT_0);
}

TEST(ThreadQueue, MessageMapsChainToTheBaseAndDerivedEntriesWin)
{
    DerivedThread d;
    ASSERT_TRUE(d.CreateThread());
    d.PostThreadMessage(WM_TEST_JOB, 1, 0);
    d.PostThreadMessage(WM_TEST_OTHER, 2, 0);
    d.PostThreadMessage(WM_TEST_SWALLOWED, 3, 0);   // PreTranslateMessage keeps it from the map
    d.PostThreadMessage(WM_USER + 77, 4, 0);       // nobody handles it
    StopAndJoin(d);
    // The map of DerivedThread has no entry for job 1, so JobThread's takes it. Job 3 is missing
    // here because PreTranslateMessage consumed it, and the unknown message is dropped without
    // stopping the loop.
    EXPECT_EQ(d.jobs, std::vector<WPARAM>{1});
    EXPECT_EQ(d.others, std::vector<WPARAM>{2});

    OverridingThread o;
    ASSERT_TRUE(o.CreateThread());
    o.PostThreadMessage(WM_TEST_JOB, 5, 0);
    StopAndJoin(o);
    EXPECT_TRUE(o.jobs.empty());
    EXPECT_EQ(o.others, std::vector<WPARAM>{1005});
}

TEST(ThreadQueue, WaitingOnARunningThreadTimesOut)
{
    JobThread t;
    ASSERT_TRUE(t.CreateThread());
    // A timeout of 0 only asks whether the thread has ended and does not wait.
    EXPECT_EQ(WaitForSingleObject(t.m_hThread, 0), WAIT_TIMEOUT);
    EXPECT_FALSE(t.CreateThread());   // one thread per object at a time
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t.m_hThread, &code));
    // Asking early is no error: the call succeeds and STILL_ACTIVE stands in for the exit code.
    EXPECT_EQ(code, STILL_ACTIVE);
    StopAndJoin(t);
}

TEST(ThreadQueue, PostingToAThreadWithoutQueueFails)
{
    EXPECT_FALSE(PostThreadMessage(0, WM_TEST_JOB, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, WM_TEST_JOB, 0, 0));

    // A thread of our own making that used its queue and ended.
    DWORD id = 0;
    // The join comes before id is read, so there is no race on it, and the thread is gone by the
    // time its id is used.
    std::thread([&] { id = GetCurrentThreadId(); }).join();
    ASSERT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_FALSE(PostThreadMessage(id, WM_TEST_JOB, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST(ThreadQueue, AnyThreadCanPumpItsQueue)
{
    std::atomic<DWORD> id{0};
    // The first TRUE makes each event manual-reset and the FALSE starts it unset. Once set it
    // stays set, so it does not matter which side arrives first.
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE posted = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE peeked = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::vector<UINT> got;
    std::thread ui([&] {
        id = GetCurrentThreadId();
        MSG msg;
        // Peeks before announcing itself, which shows that the queue starts empty and that nothing
        // was posted before "ready".
        EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
        SetEvent(ready);
        WaitForSingleObject(posted, kBound);

        ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));   // stays queued
        EXPECT_EQ(msg.message, WM_TEST_JOB);
        EXPECT_EQ(msg.hwnd, nullptr);
        // A filter takes the first message inside the range.
        ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_TEST_OTHER, WM_TEST_OTHER, PM_REMOVE));
        // Job 1 is ahead of it in the queue, yet the filter reaches past it and leaves it there.
        EXPECT_EQ(msg.message, WM_TEST_OTHER);
        EXPECT_EQ(msg.wParam, 2u);
        EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_TEST_SWALLOWED, WM_TEST_SWALLOWED, PM_REMOVE));
        // From here on no filter is used, so the main thread may post the quit.
        SetEvent(peeked);
        // The test is for > 0 because GetMessage gives 0 for WM_QUIT and -1 for an error, and -1
        // would count as true.
        while (GetMessage(&msg, nullptr, 0, 0) > 0)
            got.push_back(msg.message);
        // The quit ends the loop, but msg is still filled in.
        EXPECT_EQ(msg.message, WM_QUIT);
        EXPECT_EQ(msg.wParam, 42u);
        // 1 is no valid window, which takes the error path and returns -1 instead of waiting.
        EXPECT_EQ(GetMessage(&msg, reinterpret_cast<void*>(1), 0, 0), -1);
    });
    ASSERT_EQ(WaitForSingleObject(ready, kBound), WAIT_OBJECT_0);
    PostThreadMessage(id, WM_TEST_JOB, 1, 0);
    PostThreadMessage(id, WM_TEST_OTHER, 2, 0);
    PostThreadMessage(id, WM_TEST_JOB, 3, 0);
    SetEvent(posted);
    ASSERT_EQ(WaitForSingleObject(peeked, kBound), WAIT_OBJECT_0);
    PostThreadMessage(id, WM_TEST_JOB, 4, 0);   // maybe while GetMessage waits
    PostThreadMessage(id, WM_QUIT, 42, 0);      // taken whatever the filter, so only now
    ui.join();
    // These are jobs 1, 3 and 4. WM_TEST_OTHER was taken earlier by the filtered peek.
    EXPECT_EQ(got, (std::vector<UINT>{WM_TEST_JOB, WM_TEST_JOB, WM_TEST_JOB}));
    CloseHandle(ready);
    CloseHandle(posted);
    CloseHandle(peeked);
}

TEST(ThreadQueue, PostQuitMessageComesAfterTheQueuedMessages)
{
    // A thread of its own, so the quit goes to its queue and not to that of the thread running the
    // tests.
    std::thread([] {
        PostThreadMessage(GetCurrentThreadId(), WM_TEST_JOB, 1, 0);
        // Unlike a posted WM_QUIT, this one has no place in the queue. It is delivered once the
        // queue is empty, so job 2, posted later, is still seen.
        PostQuitMessage(5);
        PostThreadMessage(GetCurrentThreadId(), WM_TEST_JOB, 2, 0);
        MSG msg;
        std::vector<WPARAM> seen;
        while (GetMessage(&msg, nullptr, 0, 0))
            seen.push_back(msg.wParam);
        EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2}));
        EXPECT_EQ(msg.wParam, 5u);
        EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));   // the quit was taken
    }).join();
}

TEST(ThreadQueue, TheWakeHookRunsForEveryPost)
{
    std::thread([] {
        std::atomic<int> wakes{0};
        // The hook belongs to the calling thread's queue. It is a plain function pointer, so the
        // lambda captures nothing and gets the counter through the context argument.
        PlatformSetQueueWakeHook([](void* c) { ++*static_cast<std::atomic<int>*>(c); }, &wakes);
        const DWORD self = GetCurrentThreadId();
        // Posts from another thread. The join that follows makes both calls of the hook complete
        // before the count is read.
        std::thread([self] {
            PostThreadMessage(self, WM_TEST_JOB, 0, 0);
            PostThreadMessage(self, WM_TEST_JOB, 0, 0);
        }).join();
        EXPECT_EQ(wakes.load(), 2);
        // The counter is a local, so the hook must not stay registered beyond it. The post that
        // follows shows that it is no longer called.
        PlatformSetQueueWakeHook(nullptr, nullptr);
        PostThreadMessage(self, WM_TEST_JOB, 0, 0);
        EXPECT_EQ(wakes.load(), 2);
    }).join();
}

// A thread whose first message holds it in its handler until released; it
// counts what it handles (atomics: read while it runs).
class HeldThread : public CWinThread {
public:
    explicit HeldThread(bool yieldFirst) : yieldFirst_(yieldFirst) {}
    BOOL InitInstance() override
    {
        // Called here because InitInstance runs on the new thread, ahead of its message loop.
        if (yieldFirst_)
            PlatformYieldBeforeSleeping();
        return TRUE;
    }
    // Waiting gives up the mutex, so WaitHeld and Release can get in. The predicate covers
    // spurious wake-ups and a Release that comes before the wait. This message counts as handled
    // too, which is why the jobs after it are numbered from 1.
    void OnHold(WPARAM, LPARAM)
    {
        std::unique_lock<std::mutex> lock(m_);
        held_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return released_; });
        ++handled;
    }
    void OnJob(WPARAM w, LPARAM)
    {
        // Each job carries the number of messages that should have been handled before it, so a
        // lost, doubled or swapped one sets the flag.
        if (w != static_cast<WPARAM>(handled.load()))
            outOfOrder = true;
        ++handled;
    }
    // Returns once the handler has been entered, or false after kBound milliseconds. After true,
    // the hold message is out of the queue and the thread takes nothing more until Release.
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::milliseconds(kBound), [this] { return held_; });
    }
    void Release()
    {
        // The flag changes under the mutex, so OnHold cannot check it, miss the notify and then
        // sleep for good.
        std::lock_guard<std::mutex> lock(m_);
        released_ = true;
        cv_.notify_all();
    }
    std::atomic<int> handled{0};
    std::atomic<bool> outOfOrder{false};

private:
    const bool yieldFirst_;
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    bool released_ = false;
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(HeldThread, CWinThread)
    ON_THREAD_MESSAGE(WM_TEST_SWALLOWED, OnHold)
    ON_THREAD_MESSAGE(WM_TEST_JOB, OnJob)
END_THREAD_MESSAGE_MAP()

ostrel_platform::QueueState StateOf(DWORD id)
{
    ostrel_platform::QueueState state;
    EXPECT_TRUE(ostrel_platform::QueueStateOf(id, &state));
    return state;
}

// Waits (bounded) until the thread sleeps in GetMessage with n messages handled.
bool WaitAsleep(HeldThread& t, int n)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
    // Both parts are needed. The thread may still look asleep from before the last post, and the
    // count may reach n while the thread has yet to go to sleep.
    while (!(StateOf(t.m_nThreadID).sleeping && t.handled.load() == n)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A sleeping thread is signalled by the post that finds it asleep; what is
// posted while it works costs no signal, it takes all of it, in order, and
// then sleeps (blocked, not spinning) until the next post. With and without
// the yield before sleeping.
TEST(ThreadQueue, ABurstCostsOneWakeUpAndTheIdleThreadSleeps)
{
    for (const bool yieldFirst : {false, true}) {
        SCOPED_TRACE(yieldFirst ? "yield before sleeping" : "plain");
        HeldThread t(yieldFirst);
        ASSERT_TRUE(t.CreateThread());
        ASSERT_TRUE(WaitAsleep(t, 0));
        // The counters run on from the thread's start, so everything below is compared with this
        // snapshot.
        const ostrel_platform::QueueState idle = StateOf(t.m_nThreadID);

        ASSERT_TRUE(PostThreadMessage(t.m_nThreadID, WM_TEST_SWALLOWED, 0, 0));
        // Without this wait, part of the burst could be posted before the thread is in the
        // handler, and the queue length below would depend on timing.
        ASSERT_TRUE(t.WaitHeld());
        constexpr int kBurst = 500;
        for (int i = 1; i <= kBurst; ++i)
            ASSERT_TRUE(PostThreadMessage(t.m_nThreadID, WM_TEST_JOB, static_cast<WPARAM>(i), 0));
        const ostrel_platform::QueueState busy = StateOf(t.m_nThreadID);
        // The hold message was already taken out, so exactly the 500 jobs remain.
        EXPECT_EQ(busy.queued, static_cast<size_t>(kBurst));
        EXPECT_EQ(busy.signals, idle.signals + 1) << "only the post that found it asleep signals";
        t.Release();

        // The hold message and 500 jobs make 501.
        ASSERT_TRUE(WaitAsleep(t, kBurst + 1));
        const ostrel_platform::QueueState after = StateOf(t.m_nThreadID);
        EXPECT_EQ(after.signals, idle.signals + 1);
        EXPECT_EQ(after.sleeps, idle.sleeps + 1) << "slept once, after taking the whole burst";
        EXPECT_EQ(after.queued, 0u);
        EXPECT_FALSE(t.outOfOrder.load());

        // The next post wakes it again, once.
        ASSERT_TRUE(PostThreadMessage(t.m_nThreadID, WM_TEST_JOB, static_cast<WPARAM>(kBurst + 1), 0));
        // The extra job carries 501, the count at that moment, so the order check holds for it
        // too.
        ASSERT_TRUE(WaitAsleep(t, kBurst + 2));
        EXPECT_EQ(StateOf(t.m_nThreadID).signals, idle.signals + 2);
        // Must come before t goes out of scope at the end of the round, since the thread is still
        // using it.
        StopAndJoin(t);
    }
}

}  // namespace
