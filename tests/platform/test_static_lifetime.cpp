// Threads, queues, events and the clock used from static constructors and
// destructors, as the program's static singletons do.
#include "platform/afxwin_thread.h"
#include "platform/kernel.h"
#include "platform/mmtimer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr UINT WM_STATIC_PING = WM_APP + 40;

class PingThread : public CWinThread {
public:
    BOOL InitInstance() override { return TRUE; }
    void OnPing(WPARAM, LPARAM event) { SetEvent(reinterpret_cast<HANDLE>(event)); }
    DECLARE_THREAD_MESSAGE_MAP()
};

BEGIN_THREAD_MESSAGE_MAP(PingThread, CWinThread)
    ON_THREAD_MESSAGE(WM_STATIC_PING, OnPing)
END_THREAD_MESSAGE_MAP()

// One round trip: start, ping, stop, join. True when all worked.
bool RoundTrip(PingThread& t)
{
    if (!t.CreateThread())
        return false;
    HANDLE answered = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    const bool ok = answered && PostThreadMessage(t.m_nThreadID, WM_STATIC_PING, 0, reinterpret_cast<LPARAM>(answered)) &&
                    WaitForSingleObject(answered, 10000) == WAIT_OBJECT_0 &&
                    PostThreadMessage(t.m_nThreadID, WM_QUIT, 0, 0) &&
                    WaitForSingleObject(t.m_hThread, 10000) == WAIT_OBJECT_0;
    CloseHandle(answered);
    t.m_hThread = nullptr;
    return ok;
}

struct StaticUser {
    StaticUser()
    {
        const DWORD a = timeGetTime();
        clockRuns = timeGetTime() - a < 1000;
        constructedOk = RoundTrip(thread);
    }
    ~StaticUser()
    {
        // Runs after main returned; a failure here must still fail the run.
        if (!RoundTrip(thread))
            std::abort();
    }
    PingThread thread;
    bool constructedOk = false;
    bool clockRuns = false;
};

StaticUser g_staticUser;

TEST(StaticLifetime, ThreadsWorkDuringStaticConstruction)
{
    EXPECT_TRUE(g_staticUser.constructedOk);
    EXPECT_TRUE(g_staticUser.clockRuns);
}

}  // namespace
