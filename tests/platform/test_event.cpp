// Events, handles and Sleep.
#include "platform/afxmt.h"
#include "platform/kernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Upper limit in milliseconds for waits that should succeed, so that a lost wakeup shows up as a
// failed check and not as a hung run.
constexpr DWORD kBound = 10000;

TEST(Event, ASetBeforeTheWaitIsNotLost)
{
    struct Case {
        BOOL manual;
        DWORD secondWait;   // what a second wait finds
    };
    // The two kinds differ in the second wait: an auto-reset event is used up by the wait it
    // satisfies, a manual one stays signalled until ResetEvent.
    for (const Case c : {Case{FALSE, WAIT_TIMEOUT}, Case{TRUE, WAIT_OBJECT_0}}) {
        SCOPED_TRACE(c.manual ? "manual" : "auto");
        HANDLE e = CreateEvent(nullptr, c.manual, FALSE, nullptr);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
        EXPECT_TRUE(SetEvent(e));
        // The set has already happened, so this returns at once. If events forgot a set that no
        // thread was waiting for, the test would hang here.
        EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(e, 0), c.secondWait);
        EXPECT_TRUE(ResetEvent(e));
        EXPECT_EQ(WaitForSingleObject(e, 1), WAIT_TIMEOUT);
        EXPECT_TRUE(CloseHandle(e));
    }
}

TEST(Event, InitialStateSignalled)
{
    HANDLE e = CreateEvent(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    CloseHandle(e);
}

TEST(Event, AnAutoResetEventReleasesOneWaiterPerSet)
{
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            if (WaitForSingleObject(e, kBound) == WAIT_OBJECT_0)
                ++woken;
        });
    }
    // Each set is held back until the previous one has woken a thread. An event keeps one
    // signalled state and no count, so two sets in quick succession could merge into one and leave
    // a waiter to time out.
    for (int k = 1; k <= 3; ++k) {
        SetEvent(e);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
        while (woken.load() < k && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(woken.load(), 3);
    // Had one set released two waiters, a set would be left over.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    CloseHandle(e);
}

TEST(Event, AManualEventReleasesEveryWaiter)
{
    HANDLE e = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (WaitForSingleObject(e, kBound) == WAIT_OBJECT_0)
                ++woken;
        });
    }
    // Some threads may not have reached their wait yet. That does not matter, because a manual
    // event stays signalled and lets late waiters through as well.
    SetEvent(e);
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(woken.load(), 4);
    CloseHandle(e);
}

// The acknowledged send: the waiter closes the event the moment it wakes,
// while the setter may still be inside SetEvent.
TEST(Event, TheWaiterMayCloseTheEventAsSoonAsItWakes)
{
    // Repeated because the overlap of SetEvent and CloseHandle depends on timing. The join comes
    // after the close, so the setter is free to be still inside its call when the handle goes.
    for (int i = 0; i < 500; ++i) {
        HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        std::thread setter([e] { SetEvent(e); });
        ASSERT_EQ(WaitForSingleObject(e, kBound), WAIT_OBJECT_0);
        ASSERT_TRUE(CloseHandle(e));
        setter.join();
    }
}

TEST(Event, ClosedAndForeignHandlesFailHarmlessly)
{
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(e));
    EXPECT_FALSE(CloseHandle(e));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(nullptr));

    HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
    EXPECT_FALSE(SetEvent(m));   // not an event
    HANDLE e2 = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(ReleaseMutex(e2));   // not a mutex
    // Were the value reused, a stale copy of the closed handle would act on the new event.
    EXPECT_NE(e2, e);                 // handle values are not reused
    CloseHandle(m);
    CloseHandle(e2);
}

TEST(Event, LastErrorIsPerThread)
{
    SetLastError(1234);
    // The new thread starts at 0 despite the 1234 set here, and its own 5 must not leak back. The
    // join puts the last check after both.
    std::thread([] {
        EXPECT_EQ(GetLastError(), 0u);
        SetLastError(5);
    }).join();
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST(Event, CEventWrapsTheEvent)
{
    // Not signalled at first, manual reset: hence two locks in a row succeed after one set.
    CEvent manual(FALSE, TRUE);
    EXPECT_FALSE(manual.Lock(0));
    manual.SetEvent();
    EXPECT_TRUE(manual.Lock(0));
    EXPECT_TRUE(manual.Lock(0));
    manual.ResetEvent();
    EXPECT_FALSE(manual.Lock(0));

    // The default is an auto-reset event that starts unsignalled, so one set pays for one lock.
    CEvent automatic;
    std::thread([&] { automatic.SetEvent(); }).join();
    EXPECT_TRUE(automatic.Lock(kBound));
    EXPECT_FALSE(automatic.Lock(0));
}

TEST(Event, SleepReturns)
{
    Sleep(0);
    Sleep(1);
    SUCCEED();
}

}  // namespace
