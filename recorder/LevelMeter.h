// Level meters: the 48 track meters and the monitor pair. Levels are raised on
// the MIDI-in thread, held and let fall on the meter thread (a 32 ms timer)
// and read on the UI thread, without a lock: every field is a relaxed atomic.
// A 32 ms periodical on the UI thread tells the meter panes which meters
// changed and keeps the any-clip flag of the clip-clear button.
#pragma once

#include <atomic>

#include "foundation/LObjLinker.h"
#include "foundation/LPeriodical.h"
#include "foundation/LThread.h"
#include "platform/windef.h"

constexpr int LVMETER_TOP = 0x8001;    // top of the scale; one unit is 3/1024 dB
constexpr int LVMETER_COUNT = 52;      // 0, 1 monitor left, right; 2-49 tracks 1-48; 50, 51 unused
constexpr int LVMETER_MONITOR_L = 0;
constexpr int LVMETER_FIRST_TRACK = 2;
constexpr int LVMETER_FALL_STEP = 1310;
constexpr int LVMETER_FALL_SLOW_ABOVE = 0x6000;   // the bar falls twice as fast at or below this
constexpr DWORD LVMETER_PERIOD_MS = 32;           // the meter thread's timer and the redraw periodical
constexpr int LVMETER_HOLD_INDEX_CONTINUE = 4;    // hold until cleared

// Thread messages of the meter thread (its timer ticks arrive as WM_LTHREAD_TIMER).
constexpr UINT WM_LVMETER_SET_LEVEL = WM_APP + 0x3001;   // wParam meter number, lParam level
constexpr UINT WM_LVMETER_RESET = WM_APP + 0x3002;
constexpr UINT WM_LVMETER_CLEAR_HOLD = WM_APP + 0x3003;  // wParam 0 clip only, else clip and peak
constexpr UINT WM_LVMETER_SYNC = WM_APP + 0x3004;        // lParam an event, set once reached

// Shared by all meters (the meter preferences set them): peak hold time in ms (-1 off, 0 until cleared),
// clip hold time in ms (0 until cleared), over threshold (a level; 16-bit, so above the top never clips).
extern std::atomic<LONG> LvMeterPeakHoldTime;
extern std::atomic<LONG> LvMeterClipHoldTime;
extern std::atomic<WORD> LvMeterOverThreshold;

// Hold time of a hold-time index: 1 to 4 s for 0 to 3; any other index holds until cleared (0).
LONG LvMeterHoldTimeOf(int holdTimeIndex);
// Over threshold of an over-level index (dB below the top): the top - index * 1024 / 3, kept within the
// 16-bit range, so an index that reads as a level above the top never clips and a deep one always does.
WORD LvMeterOverThresholdOf(int overLevelIndex);

// The application's meter preferences (MeterPeakHold, MeterHoldTimeIndex, MeterOverLevelIndex) into the
// settings; they are kept for the re-apply at start. UI thread.
void ApplyLvMeterPrefs(int peakHold, int holdTimeIndex, int overLevelIndex);
// Applies the preferences given last again (peak hold off, 1 s, 0 dB until any are given).
void ApplyLvMeterPrefs();

class CLevelMeter;

// Follows one meter (UI thread).
class CLvMeterListener : public LObjLinker<CLvMeterListener> {
public:
    CLvMeterListener() = default;
    CLvMeterListener(const CLvMeterListener&) = delete;
    CLvMeterListener& operator=(const CLvMeterListener&) = delete;
    ~CLvMeterListener() override;

    // Follows the meter (the tail of its list); told at once, then the meter is told.
    void Attach(CLevelMeter* meter);
    void Detach();
    virtual void OnLvMeterChanged() {}

    CLevelMeter* GetMeter() const { return m_meter; }

private:
    friend class CLevelMeter;
    CLevelMeter* m_meter = nullptr;
};

class CLevelMeter : public LObjLinker<CLevelMeter> {
public:
    CLevelMeter() = default;
    CLevelMeter(const CLevelMeter&) = delete;
    CLevelMeter& operator=(const CLevelMeter&) = delete;
    ~CLevelMeter() override;

    virtual void OnListenerChanged() {}
    // One tick of the meter thread: the input level again, the holds timed, the bar let fall.
    virtual void Fall(LONG elapsedMs);
    // Counts for the any-clip flag.
    virtual bool IsClipHeld() const { return GetClip(); }
    virtual bool IsPeakHoldOn() const { return LvMeterPeakHoldTime.load(std::memory_order_relaxed) >= 0; }
    virtual bool IsOver() const
    {
        return GetInputLevel() >= LvMeterOverThreshold.load(std::memory_order_relaxed);
    }

    // A new level, clamped to 0..LVMETER_TOP (a computed level may be negative). Raises the bar, the peak
    // and the clip of a meter that has listeners.
    void SetLevel(int level);
    // Input and fall level 0; peak and clip cleared.
    void Reset();
    // Clear a held peak / clip (value and time 0); the changed flag is set only when something was held.
    void ClearPeak();
    void ClearClip();
    void ClearPeakAndClip()
    {
        ClearPeak();
        ClearClip();
    }

    int GetInputLevel() const { return m_input.load(std::memory_order_relaxed); }
    int GetFallLevel() const { return m_fall.load(std::memory_order_relaxed); }
    // What the panes draw.
    int GetDisplayedLevel() const { return m_displayed.load(std::memory_order_relaxed); }
    int GetPeak() const { return m_peak.load(std::memory_order_relaxed); }
    // The clip lamp (also of the monitor meters, which never count for the any-clip flag).
    bool GetClip() const { return m_clip.load(std::memory_order_relaxed) != 0; }
    LONG GetPeakTime() const { return m_peakTime.load(std::memory_order_relaxed); }
    LONG GetClipTime() const { return m_clipTime.load(std::memory_order_relaxed); }
    bool IsChanged() const { return m_changed.load(std::memory_order_relaxed) != 0; }
    // Reads and clears the changed flag (the redraw periodical).
    bool TakeChanged() { return m_changed.exchange(0, std::memory_order_relaxed) != 0; }
    LONG GetFallStep() const { return m_fallStep; }
    // Any thread: reads the count, never the list.
    bool HasListeners() const { return m_listenerCount.load(std::memory_order_relaxed) > 0; }
    // UI thread.
    LObjLinkerAnchor& GetListeners() { return m_listeners; }

private:
    friend class CLvMeterListener;

    static LONG AddHoldTime(LONG held, LONG elapsedMs);

    const LONG m_fallStep = LVMETER_FALL_STEP;
    std::atomic<WORD> m_input{0};
    std::atomic<WORD> m_fall{0};
    std::atomic<WORD> m_displayed{0};
    std::atomic<WORD> m_reported{0};
    std::atomic<WORD> m_peak{0};
    std::atomic<LONG> m_peakTime{0};
    std::atomic<LONG> m_clipTime{0};
    std::atomic<BYTE> m_changed{0};
    std::atomic<BYTE> m_clip{0};
    // The list is used on the UI thread; the count lets the other threads ask.
    LObjLinkerAnchor m_listeners;
    std::atomic<int> m_listenerCount{0};
};

// The monitor meters never count for the any-clip flag.
class CLevelMeterMonitor : public CLevelMeter {
public:
    bool IsClipHeld() const override { return false; }
};

class CLevelMeterManager : public LThreadWithTimer, public LHMIPeriodical {
public:
    CLevelMeterManager();
    CLevelMeterManager(const CLevelMeterManager&) = delete;
    CLevelMeterManager& operator=(const CLevelMeterManager&) = delete;
    ~CLevelMeterManager() override;

    // The main window's creation (UI thread): the preferences applied again, the redraw periodical at
    // 32 ms, the thread started (waits until it runs) with its 32 ms timer. False when the thread cannot
    // be made. The application's exit stops it with Stop (the timer goes first).
    bool Start();

    // Meter by number, nullptr outside 0..LVMETER_COUNT - 1.
    CLevelMeter* GetMeter(int number) const;

    // The connection closed: every meter back to nothing, on the meter thread while it runs, else at once.
    void PostResetAll();
    void ResetAll();
    // The clip-clear button: the clip holds, or (peakToo) the clip and peak holds, of every meter; on the
    // meter thread while it runs, else at once.
    void PostClearHold(bool peakToo);
    void ClearHoldAll(bool peakToo);

    // Everything posted to the meter thread before this call has been handled (true at once when the
    // thread does not run); false on time-out.
    bool WaitThreadIdle(DWORD timeoutMs);

    // The redraw periodical (UI thread): the listeners of changed meters are told; the any-clip flag
    // follows the track meters' clip holds and is announced through the program-variable notifier.
    void OnPeriodical() override;

    // The any-clip flag: a program variable, written on the UI thread only.
    char* GetAnyClipVar() { return &m_anyClip; }
    bool IsAnyClip() const;

    // Ticks handled by the meter thread (read from any thread).
    unsigned GetTicksHandled() const { return m_ticks.load(std::memory_order_acquire); }

protected:
    // Meter thread.
    void OnTimerTick(WPARAM timerId, LPARAM);
    void OnSetLevel(WPARAM number, LPARAM level);
    void OnReset(WPARAM, LPARAM);
    void OnClearHold(WPARAM peakToo, LPARAM);
    void OnSync(WPARAM, LPARAM event);

private:

    char m_anyClip = 0;
    DWORD m_lastTick = 0;   // set by Start before the thread runs, then the meter thread's
    CLevelMeter* m_meters[LVMETER_COUNT];
    std::atomic<unsigned> m_ticks{0};

    DECLARE_THREAD_MESSAGE_MAP()
};

CLevelMeterManager& GetLevelMeterManager();
