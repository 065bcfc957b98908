// Worker threads with a message queue, and multimedia timers that tick on
// the timer thread or post their ticks to a worker thread.
//
// A class deriving from LThread or LTimer whose handlers use its own members
// calls Stop() / StopTimer() in its own destructor: the base destructors stop
// them too, but only after the derived members are gone.
#pragma once

#include <atomic>

#include "platform/afxwin_thread.h"
#include "platform/kernel.h"

// The thread message a LTimerForThread posts for each tick (wParam = timer id).
constexpr UINT WM_LTHREAD_TIMER = WM_APP + 0x3000;

class LThread : public CWinThread {
public:
    LThread();
    ~LThread() override;

    // Creates the thread when it has none and waits until it runs; from then
    // on messages may be posted to it. False when the thread cannot be made.
    bool Start();
    // Ends a running thread: PrepareStop, WM_QUIT, wait for the end.
    void Stop();

    // Id of the running thread, 0 when it is not running. Safe from any thread.
    DWORD GetRunningThreadId() const { return m_runningId.load(std::memory_order_relaxed); }
    bool IsRunning() const { return GetRunningThreadId() != 0; }

    // Posts to the running thread; false when it does not run.
    bool PostToThread(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Posts message with a fresh event in lParam and waits until the thread's
    // handler sets it. True at once when the thread does not run; false on a
    // time-out, when the event is left to the thread (it may still set it).
    bool PostAndWait(UINT message, DWORD timeoutMs);

    BOOL InitInstance() override;
    int ExitInstance() override;

    // On the new thread when it starts; false ends it at once.
    virtual BOOL OnInitThread() { return TRUE; }
    // On the thread when its loop has ended.
    virtual void OnExitThread() {}
    // On the owner's thread just before the stop.
    virtual void PrepareStop() {}

private:
    HANDLE m_started;
    // Published for the timer thread, which must not read m_hThread.
    std::atomic<DWORD> m_runningId{0};
};

class LTimer;

class LTimerHandler {
public:
    virtual ~LTimerHandler() = default;
    virtual void OnTimer(LTimer* timer) { (void)timer; }
};

class LTimer : public LTimerHandler {
public:
    explicit LTimer(LTimerHandler* handler = nullptr) : m_handler(handler) {}
    LTimer(const LTimer&) = delete;
    LTimer& operator=(const LTimer&) = delete;
    ~LTimer() override;

    // (Re)starts a periodic timer with the period truncated to whole
    // milliseconds; a period under 1 ms only stops it. Returns the timer id
    // (0: not running).
    UINT Start(double periodMs);
    void StopTimer() { Start(0); }

    UINT GetTimerId() const { return m_timerId; }
    bool IsTimerRunning() const { return m_timerId != 0; }
    void SetHandler(LTimerHandler* handler) { m_handler = handler; }

    // On the timer thread, for every tick.
    virtual void OnTimeEvent(UINT timerId);

    static void TimeProc(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

private:
    UINT m_timerId = 0;
    LTimerHandler* m_handler;
};

// Moves each tick onto a worker thread as WM_LTHREAD_TIMER.
class LTimerForThread : public LTimer {
public:
    explicit LTimerForThread(LThread* thread) : m_thread(thread) {}
    ~LTimerForThread() override;

    // Posts the tick while the thread runs; drops it otherwise.
    void OnTimeEvent(UINT timerId) override;

    LThread* GetThread() const { return m_thread; }

private:
    LThread* const m_thread;
};

// A worker thread with its own timer; the ticks arrive as WM_LTHREAD_TIMER.
class LThreadWithTimer : public LThread {
public:
    LThreadWithTimer() : m_timer(this) {}
    ~LThreadWithTimer() override;

    void PrepareStop() override;

    LTimerForThread& GetTimer() { return m_timer; }
    UINT StartTimer(double periodMs) { return m_timer.Start(periodMs); }
    void StopTimer() { m_timer.StopTimer(); }

private:
    LTimerForThread m_timer;
};
