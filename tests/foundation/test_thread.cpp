// Worker threads: start, stop, messages, and the start/exit hooks.
#include "foundation/LThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

constexpr UINT WM_TEST_JOB = WM_APP + 1;
constexpr UINT WM_TEST_SIGNAL = WM_APP + 2;

// Records what runs where. The vectors are touched only by the worker while
// it runs and by the test after Stop (whose wait orders the two).
class RecordingThread : public LThread {
public:
    explicit RecordingThread(BOOL initResult = TRUE) : m_initResult(initResult)
    {
        m_signal = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    }
    ~RecordingThread() override
    {
        Stop();   // before the members the handlers use are gone
        CloseHandle(m_signal);
    }

    BOOL OnInitThread() override
    {
        ++inits;
        initThreadId = GetCurrentThreadId();
        return m_initResult;
    }
    void OnExitThread() override { ++exits; }
    void PrepareStop() override
    {
        ++prepares;
        prepareThreadId = GetCurrentThreadId();
    }

    void OnJob(WPARAM wParam, LPARAM lParam)
    {
        jobs.push_back(static_cast<int>(wParam));
        jobSum += lParam;
    }
    void OnSignal(WPARAM, LPARAM) { SetEvent(m_signal); }

    // Waits (bounded) until the worker has handled everything posted so far.
    bool Sync()
    {
        return PostThreadMessage(WM_TEST_SIGNAL, 0, 0) && WaitForSingleObject(m_signal, 10000) == WAIT_OBJECT_0;
    }

    std::atomic<int> inits{0};
    std::atomic<int> exits{0};
    int prepares = 0;
    std::atomic<DWORD> initThreadId{0};
    DWORD prepareThreadId = 0;
    std::vector<int> jobs;
    LPARAM jobSum = 0;

private:
    BOOL m_initResult;
    HANDLE m_signal;

    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(RecordingThread, LThread)
ON_THREAD_MESSAGE(WM_TEST_JOB, OnJob)
ON_THREAD_MESSAGE(WM_TEST_SIGNAL, OnSignal)
END_THREAD_MESSAGE_MAP()

TEST(LThread, StopWithoutStartDoesNothing)
{
    RecordingThread t;
    t.Stop();
    t.Stop();
    EXPECT_EQ(t.prepares, 0);
    EXPECT_EQ(t.inits, 0);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.m_hThread, nullptr);
}

TEST(LThread, StartRunsTheThreadAndStopEndsIt)
{
    RecordingThread t;
    ASSERT_TRUE(t.Start());
    EXPECT_NE(t.m_hThread, nullptr);
    EXPECT_TRUE(t.IsRunning());
    EXPECT_EQ(t.GetRunningThreadId(), t.m_nThreadID);
    ASSERT_TRUE(t.Sync());
    EXPECT_EQ(t.inits, 1);
    EXPECT_NE(t.initThreadId, GetCurrentThreadId());

    t.Stop();
    EXPECT_EQ(t.prepares, 1);
    EXPECT_EQ(t.prepareThreadId, GetCurrentThreadId());   // on the owner's thread
    EXPECT_EQ(t.exits, 1);
    EXPECT_EQ(t.m_hThread, nullptr);
    EXPECT_FALSE(t.IsRunning());

    t.Stop();   // the second stop does nothing
    EXPECT_EQ(t.prepares, 1);
    EXPECT_EQ(t.exits, 1);
}

TEST(LThread, SecondStartWhileRunningKeepsTheThread)
{
    RecordingThread t;
    ASSERT_TRUE(t.Start());
    const DWORD id = t.m_nThreadID;
    ASSERT_TRUE(t.Start());
    EXPECT_EQ(t.m_nThreadID, id);
    t.Stop();
    EXPECT_EQ(t.inits, 1);
}

TEST(LThread, MessagesQueuedBeforeStopAreHandledInOrder)
{
    RecordingThread t;
    ASSERT_TRUE(t.Start());
    // Posted right after Start: the queue exists, nothing is lost.
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(t.PostThreadMessage(WM_TEST_JOB, i, 2));
    t.Stop();   // WM_QUIT queues behind them
    ASSERT_EQ(t.jobs.size(), 500u);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(t.jobs[i], i);
    EXPECT_EQ(t.jobSum, 1000);
    EXPECT_EQ(t.exits, 1);
}

TEST(LThread, RestartsAfterStop)
{
    RecordingThread t;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(t.Start()) << run;
        ASSERT_TRUE(t.PostThreadMessage(WM_TEST_JOB, run, 0));
        ASSERT_TRUE(t.Sync());
        t.Stop();
    }
    EXPECT_EQ(t.inits, 2);
    EXPECT_EQ(t.exits, 2);
    EXPECT_EQ(t.prepares, 2);
    EXPECT_EQ(t.jobs, (std::vector<int>{0, 1}));
}

TEST(LThread, InitRefusedEndsTheThreadWithoutHangingStart)
{
    RecordingThread t(FALSE);
    ASSERT_TRUE(t.Start());
    ASSERT_EQ(WaitForSingleObject(t.m_hThread, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(t.exits, 1);   // the exit hook still runs
    t.Stop();                // the ended thread's handle is forgotten
    EXPECT_EQ(t.m_hThread, nullptr);
    EXPECT_FALSE(t.IsRunning());
}

TEST(LThread, DestructorStopsARunningThreadWithMessagesQueued)
{
    auto* t = new RecordingThread;
    ASSERT_TRUE(t->Start());
    for (int i = 0; i < 200; ++i)
        t->PostThreadMessage(WM_TEST_JOB, i, 0);
    delete t;   // the handlers still find their members (checked by the sanitizers)
}

TEST(LThread, ExitCodeComesFromTheQuitMessage)
{
    RecordingThread t;
    ASSERT_TRUE(t.Start());
    HANDLE h = t.m_hThread;
    t.Stop();
    DWORD code = 1234;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 0u);
}

}  // namespace
