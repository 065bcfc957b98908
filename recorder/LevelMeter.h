// Level meters: the 48 track meters and the monitor pair. Levels are raised on
// the MIDI-in thread, let fall on the meter thread and read on the UI thread,
// without a lock: every field is a relaxed atomic.
#pragma once

#include <atomic>

#include "foundation/LObjLinker.h"
#include "platform/windef.h"

constexpr int LVMETER_TOP = 0x8001;    // top of the scale; one unit is 3/1024 dB
constexpr int LVMETER_COUNT = 52;      // 0, 1 monitor left, right; 2-49 tracks 1-48; 50, 51 unused
constexpr int LVMETER_MONITOR_L = 0;
constexpr int LVMETER_FIRST_TRACK = 2;
constexpr int LVMETER_FALL_STEP = 1310;

// Thread messages of the meter thread.
constexpr UINT WM_LVMETER_SET_LEVEL = WM_APP + 0x3001;   // wParam meter number, lParam level
constexpr UINT WM_LVMETER_RESET = WM_APP + 0x3002;
constexpr UINT WM_LVMETER_CLEAR_HOLD = WM_APP + 0x3003;  // wParam 0 clip only, else clip and peak

// Shared by all meters (the meter preferences set them): peak hold time in ms (-1 off, 0 until cleared),
// clip hold time in ms (0 until cleared), over threshold (a level).
extern std::atomic<LONG> LvMeterPeakHoldTime;
extern std::atomic<LONG> LvMeterClipHoldTime;
extern std::atomic<LONG> LvMeterOverThreshold;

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
    virtual bool IsClipHeld() const { return m_clip.load(std::memory_order_relaxed) != 0; }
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
    int GetDisplayedLevel() const { return m_displayed.load(std::memory_order_relaxed); }
    int GetPeak() const { return m_peak.load(std::memory_order_relaxed); }
    bool IsChanged() const { return m_changed.load(std::memory_order_relaxed) != 0; }
    LONG GetFallStep() const { return m_fallStep; }
    bool HasListeners() const { return m_listenerCount.load(std::memory_order_relaxed) > 0; }
    LObjLinkerAnchor& GetListeners() { return m_listeners; }

private:
    friend class CLvMeterListener;

    LONG m_fallStep = LVMETER_FALL_STEP;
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

class CLevelMeterManager {
public:
    CLevelMeterManager();
    CLevelMeterManager(const CLevelMeterManager&) = delete;
    CLevelMeterManager& operator=(const CLevelMeterManager&) = delete;
    ~CLevelMeterManager();

    // Meter by number, nullptr outside 0..LVMETER_COUNT - 1.
    CLevelMeter* GetMeter(int number) const;

    // The connection closed: every meter back to nothing. Until the meter thread exists the reset is done
    // at once (every field is atomic); the meter thread will take it as WM_LVMETER_RESET.
    void PostResetAll();
    void ResetAll();

private:
    CLevelMeter* m_meters[LVMETER_COUNT];
};

CLevelMeterManager& GetLevelMeterManager();
