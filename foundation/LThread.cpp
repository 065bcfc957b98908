/*
 * Runs a worker thread that takes posted messages, and periodic timers whose ticks either call a
 * handler on the timer thread or are posted to such a worker. Start waits for the m_started event
 * that InitInstance sets on the new thread, then publishes m_runningId, which PostToThread and the
 * timer callback read instead of the handle. Stop runs PrepareStop, clears the id, posts WM_QUIT
 * and waits for the end.
 */
#include "foundation/LThread.h"

#include "platform/mmtimer.h"

LThread::LThread() : m_started(CreateEvent(nullptr, FALSE, FALSE, nullptr))
{
}

LThread::~LThread()
{
    // Only a fallback: a derived class stops the thread in its own destructor.
    Stop();
    if (m_started)
        CloseHandle(m_started);
}

bool LThread::Start()
{
    if (m_hThread)
        return true;
    ResetEvent(m_started);
    if (!CreateThread(0, 0))
        return false;   // nothing would ever signal the start
    WaitForSingleObject(m_started, INFINITE);
    m_runningId.store(m_nThreadID, std::memory_order_relaxed);
    return true;
}

// Must be called from another thread, since it waits for this one to end.
void LThread::Stop()
{
    if (!m_hThread)
        return;
    PrepareStop();
    m_runningId.store(0, std::memory_order_relaxed);
    PostThreadMessage(WM_QUIT, 0, 0);
    WaitForSingleObject(m_hThread, INFINITE);
    m_hThread = nullptr;
}

BOOL LThread::InitInstance()
{
    // Signalled before OnInitThread runs, so Start can return while that is still working.
    SetEvent(m_started);
    return OnInitThread();
}

int LThread::ExitInstance()
{
    OnExitThread();
    return CWinThread::ExitInstance();
}

// ---------------------------------------------------------------------------

LTimer::~LTimer()
{
    // Only a fallback: a derived class stops the timer in its own destructor.
    StopTimer();
}

UINT LTimer::Start(double periodMs)
{
    if (m_timerId) {
        timeKillEvent(m_timerId);
        m_timerId = 0;
    }
    if (!(periodMs >= 1.0))   // also NaN
        return 0;
    // Fractions are dropped, so 2.9 gives 2; a double too large for UINT is capped because
    // converting it would be undefined.
    const UINT period = periodMs >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<UINT>(periodMs);
    m_timerId = timeSetEvent(period, 0, &LTimer::TimeProc, reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC);
    return m_timerId;
}

void LTimer::OnTimeEvent(UINT timerId)
{
    (void)timerId;
    if (m_handler)
        m_handler->OnTimer(this);
}

void LTimer::TimeProc(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2)
{
    (void)msg;
    (void)dw1;
    (void)dw2;
    reinterpret_cast<LTimer*>(user)->OnTimeEvent(timerId);
}

// ---------------------------------------------------------------------------

LTimerForThread::~LTimerForThread()
{
    StopTimer();
}

void LTimerForThread::OnTimeEvent(UINT timerId)
{
    // Read once, so the id tested is the one posted to.
    if (const DWORD id = m_thread->GetRunningThreadId())
        ::PostThreadMessage(id, WM_LTHREAD_TIMER, timerId, 0);
}

// ---------------------------------------------------------------------------

LThreadWithTimer::~LThreadWithTimer()
{
    // Without a thread Stop returns early and skips PrepareStop, yet the timer may be running.
    m_timer.StopTimer();
    Stop();
}

void LThreadWithTimer::PrepareStop()
{
    m_timer.StopTimer();
}

bool LThread::PostToThread(UINT message, WPARAM wParam, LPARAM lParam) const
{
    const DWORD id = GetRunningThreadId();
    return id != 0 && ::PostThreadMessage(id, message, wParam, lParam);
}

bool LThread::PostAndWait(UINT message, DWORD timeoutMs)
{
    if (!IsRunning())
        return true;
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!event)
        return false;
    if (!PostToThread(message, 0, reinterpret_cast<LPARAM>(event))) {
        CloseHandle(event);
        // The thread may have stopped since the first test, which counts as success.
        return !IsRunning();
    }
    if (WaitForSingleObject(event, timeoutMs) != WAIT_OBJECT_0)
        return false;
    CloseHandle(event);
    return true;
}
