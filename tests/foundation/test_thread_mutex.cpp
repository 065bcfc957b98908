// Exclusive locks: named (across processes) and in-process.
#include "foundation/LMutex.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace {

// A name no other test process uses.
std::string UniqueName(const char* what)
{
    static std::atomic<int> counter{0};
    return "Ostrel Helm test : " + std::to_string(::getpid()) + " : " + what + " : " +
           std::to_string(counter.fetch_add(1));
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(LMutex, SameNameExcludesUntilUnlocked)
{
    const std::string name = UniqueName("exclude");
    LMutex a(name.c_str());
    LMutex b(name.c_str());
    EXPECT_EQ(a.GetLock(), nullptr);   // made on first use

    ASSERT_TRUE(a.TryLock());
    EXPECT_NE(dynamic_cast<LMutexGlobal*>(a.GetLock()), nullptr);
    EXPECT_FALSE(b.TryLock());
    EXPECT_TRUE(a.TryLock());   // already held: true, nothing new created
    EXPECT_FALSE(b.TryLock());

    a.Unlock();   // one unlock frees the name
    EXPECT_TRUE(b.TryLock());
    EXPECT_FALSE(a.TryLock());
    b.Unlock();
    b.Unlock();   // unlocking an unheld lock is harmless
    EXPECT_TRUE(a.TryLock());
}

TEST(LMutex, DestroyingTheHolderFreesTheName)
{
    const std::string name = UniqueName("destroy");
    LMutex b(name.c_str());
    {
        LMutex a(name.c_str());
        ASSERT_TRUE(a.TryLock());
        EXPECT_FALSE(b.TryLock());
    }
    EXPECT_TRUE(b.TryLock());
}

TEST(LMutex, GlobalTryLockWhileHeldCreatesNothing)
{
    const std::string name = UniqueName("held");
    LMutexGlobal g(name.c_str());
    EXPECT_STREQ(g.GetText(), name.c_str());
    EXPECT_FALSE(g.IsHeld());
    ASSERT_TRUE(g.TryLock());
    EXPECT_TRUE(g.IsHeld());
    EXPECT_TRUE(g.TryLock());
    EXPECT_TRUE(g.Lock());   // returns at once when held
    g.Unlock();
    EXPECT_FALSE(g.IsHeld());
    LMutexGlobal other(name.c_str());
    EXPECT_TRUE(other.TryLock());
}

TEST(LMutex, BlockingLockWaitsForTheHolder)
{
    const std::string name = UniqueName("block");
    LMutex holder(name.c_str());
    ASSERT_TRUE(holder.TryLock());

    std::atomic<bool> released{false};
    std::atomic<bool> waiting{false};
    std::promise<bool> gotItAfterRelease;
    std::future<bool> result = gotItAfterRelease.get_future();
    std::promise<void> done;
    std::future<void> doneFuture = done.get_future();
    std::thread waiter([&] {
        LMutex m(name.c_str());   // used by this thread only
        waiting = true;
        m.Lock();
        gotItAfterRelease.set_value(released.load());
        doneFuture.wait();
        m.Unlock();
    });

    while (!waiting)
        std::this_thread::yield();
    released = true;
    holder.Unlock();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(result.get());    // the lock was taken only after the release
    EXPECT_FALSE(holder.TryLock());   // the waiter holds it now
    done.set_value();
    waiter.join();
    EXPECT_TRUE(holder.TryLock());
}

TEST(LMutex, RenameAndTryLockReleasesTheOldName)
{
    const std::string first = UniqueName("first");
    const std::string second = UniqueName("second");
    LMutex m(first.c_str());
    LMutex other(first.c_str());
    ASSERT_TRUE(m.TryLock());

    EXPECT_TRUE(m.RenameAndTryLock(second.c_str()));
    EXPECT_STREQ(m.GetText(), second.c_str());
    EXPECT_TRUE(other.TryLock());   // the first name is free again
    LMutex probe(second.c_str());
    EXPECT_FALSE(probe.TryLock());

    // A name someone else holds: false, and nothing is held afterwards.
    EXPECT_FALSE(m.RenameAndTryLock(first.c_str()));
    EXPECT_TRUE(probe.TryLock());

    // No name: an in-process lock.
    EXPECT_TRUE(m.RenameAndTryLock(nullptr));
    EXPECT_STREQ(m.GetText(), "");
    EXPECT_NE(dynamic_cast<LMutexThread*>(m.GetLock()), nullptr);
}

TEST(LMutex, EmptyNameLocksWithinTheProcess)
{
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        LMutex m(name);
        ASSERT_TRUE(m.TryLock());
        EXPECT_NE(dynamic_cast<LMutexThread*>(m.GetLock()), nullptr);
        EXPECT_TRUE(m.TryLock());   // recursive for its holder

        bool otherGot = true;
        std::thread([&] { otherGot = m.TryLock(); }).join();
        EXPECT_FALSE(otherGot);

        m.Unlock();
        m.Unlock();
        std::thread([&] {
            otherGot = m.TryLock();
            if (otherGot)
                m.Unlock();
        }).join();
        EXPECT_TRUE(otherGot);

        // Two unnamed locks are separate locks.
        LMutex n(name);
        EXPECT_TRUE(m.TryLock());
        EXPECT_TRUE(n.TryLock());
        m.Unlock();
        n.Unlock();
    }
}

TEST(LMutexThread, LockAndTryLockAcrossThreads)
{
    LMutexThread m;
    EXPECT_TRUE(m.Lock());
    bool otherGot = true;
    std::thread([&] { otherGot = m.TryLock(); }).join();
    EXPECT_FALSE(otherGot);
    m.Unlock();
    std::thread([&] {
        otherGot = m.Lock();
        m.Unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

// Without a place for the lock files no lock can be enforced: the program
// must neither hang nor treat every unit as taken.
TEST(LMutex, UnenforceableLockAnswersTrueAndHoldsNothing)
{
    const std::string name = UniqueName("nowhere");
    ScopedEnv env("XDG_RUNTIME_DIR", "/dev/null/no-such-folder");
    LMutexGlobal a(name.c_str());
    LMutexGlobal b(name.c_str());
    EXPECT_TRUE(a.TryLock());
    EXPECT_FALSE(a.IsHeld());
    EXPECT_TRUE(b.TryLock());
    EXPECT_TRUE(b.Lock());   // does not wait
    a.Unlock();

    LMutex m(name.c_str());
    EXPECT_TRUE(m.TryLock());
    EXPECT_TRUE(m.RenameAndTryLock(UniqueName("nowhere too").c_str()));
}

}  // namespace
