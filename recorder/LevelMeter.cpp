/*
 * Turns incoming levels into bars that rise at once and fall step by step, with peak and clip
 * marks held for a set time. Levels enter through SetLevel, directly or as messages to the
 * manager's thread, whose timer tick calls Fall on the meters that have listeners. Neither method
 * calls a listener: they set m_changed, and OnPeriodical later tells the listeners and updates the
 * flag for any held clip. Levels, marks and settings are relaxed atomics, so each value stands
 * alone and no order between them may be relied on.
 */
#include "recorder/LevelMeter.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/LPrmListener.h"
#include "platform/kernel.h"
#include "platform/mmtimer.h"

std::atomic<LONG> LvMeterPeakHoldTime{-1};
std::atomic<LONG> LvMeterClipHoldTime{1000};
std::atomic<WORD> LvMeterOverThreshold{LVMETER_TOP};

// ---------------------------------------------------------------------------
// Settings

namespace {

struct LvMeterPrefs {
    int peakHold = 0;
    int holdTimeIndex = 0;
    int overLevelIndex = 0;
};

LvMeterPrefs& LastPrefs()
{
    static LvMeterPrefs prefs;
    return prefs;
}

}  // namespace

// An index n inside the range gives n + 1 seconds, so 1 gives 2000 ms. Anything outside, negative
// included, gives 0, which Fall takes as holding for ever.
LONG LvMeterHoldTimeOf(int holdTimeIndex)
{
    return holdTimeIndex >= 0 && holdTimeIndex < LVMETER_HOLD_INDEX_CONTINUE ? (holdTimeIndex + 1) * 1000 : 0;
}

// Multiplying before dividing keeps the steps from drifting: indexes 1, 2 and 3 lower the
// threshold by 341, 682 and exactly 1024.
WORD LvMeterOverThresholdOf(int overLevelIndex)
{
    // Wide enough for any index; the clamp keeps a high threshold from wrapping into a low one.
    const std::int64_t t = LVMETER_TOP - static_cast<std::int64_t>(overLevelIndex) * 1024 / 3;
    return static_cast<WORD>(std::clamp<std::int64_t>(t, 0, 0xFFFF));
}

// Peak and clip share one hold time, but only the peak can be switched off, by storing -1. The
// values are remembered so that the overload without arguments, which Start uses, can publish them
// again.
void ApplyLvMeterPrefs(int peakHold, int holdTimeIndex, int overLevelIndex)
{
    LastPrefs() = {peakHold, holdTimeIndex, overLevelIndex};
    const LONG hold = LvMeterHoldTimeOf(holdTimeIndex);
    LvMeterPeakHoldTime.store(peakHold ? hold : -1, std::memory_order_relaxed);
    LvMeterClipHoldTime.store(hold, std::memory_order_relaxed);
    LvMeterOverThreshold.store(LvMeterOverThresholdOf(overLevelIndex), std::memory_order_relaxed);
}

void ApplyLvMeterPrefs()
{
    const LvMeterPrefs p = LastPrefs();
    ApplyLvMeterPrefs(p.peakHold, p.holdTimeIndex, p.overLevelIndex);
}

// ---------------------------------------------------------------------------
// CLvMeterListener

CLvMeterListener::~CLvMeterListener()
{
    Detach();
}

void CLvMeterListener::Attach(CLevelMeter* meter)
{
    if (meter != m_meter)
        Detach();
    if (!meter)
        return;
    auto* node = static_cast<LObjLinker<CLvMeterListener>*>(this);
    // Read before AddTail, so that attaching again to the same meter does not count the listener
    // twice.
    const bool added = node->GetList() != &meter->m_listeners;
    m_meter = meter;
    meter->m_listeners.AddTail(node);
    if (added)
        meter->m_listenerCount.fetch_add(1, std::memory_order_relaxed);
    // Called at once so that a new listener can show the meter's present state without waiting for
    // a change.
    OnLvMeterChanged();
    meter->OnListenerChanged();
}

void CLvMeterListener::Detach()
{
    CLevelMeter* meter = m_meter;
    if (!meter)
        return;
    m_meter = nullptr;
    auto* node = static_cast<LObjLinker<CLvMeterListener>*>(this);
    // The count drops only if the node is still in this meter's list, which keeps it in step with
    // the list.
    if (node->GetList() == &meter->m_listeners) {
        meter->m_listeners.Remove(node);
        meter->m_listenerCount.fetch_sub(1, std::memory_order_relaxed);
    }
    meter->OnListenerChanged();
}

// ---------------------------------------------------------------------------
// CLevelMeter

CLevelMeter::~CLevelMeter()
{
    // Listeners left behind forget the meter.
    for (LObjLinkerNode* p = m_listeners.WalkFirst(); p; p = m_listeners.WalkNext()) {
        CLvMeterListener* l = LObjLinker<CLvMeterListener>::FromNode(p);
        m_listeners.Remove(p);
        // With the pointer cleared, the listener's later Detach returns early and does not touch
        // the destroyed meter.
        l->m_meter = nullptr;
    }
}

void CLevelMeter::SetLevel(int level)
{
    if (level < 0)
        level = 0;
    else if (level > LVMETER_TOP)
        level = LVMETER_TOP;
    const WORD v = static_cast<WORD>(level);
    // Stored even without listeners, so that the first Fall after one attaches picks up the latest
    // level.
    m_input.store(v, std::memory_order_relaxed);
    if (!HasListeners())
        return;
    // Only a rise moves the bar here. With m_fall at 30, a level of 20 is just remembered in
    // m_input, while 40 is shown at once; going down is left to Fall.
    if (m_fall.load(std::memory_order_relaxed) >= v)
        return;
    m_fall.store(v, std::memory_order_relaxed);
    m_displayed.store(v, std::memory_order_relaxed);
    // A level equal to the peak counts too and restarts its hold time.
    if (IsPeakHoldOn() && m_peak.load(std::memory_order_relaxed) <= v) {
        m_peak.store(v, std::memory_order_relaxed);
        m_peakTime.store(0, std::memory_order_relaxed);
    }
    if (IsOver()) {
        const bool was = m_clip.exchange(1, std::memory_order_relaxed) != 0;
        m_clipTime.store(0, std::memory_order_relaxed);
        // Only the step from clear to clipped is flagged; a further over just restarts the hold
        // time.
        if (!was)
            m_changed.store(1, std::memory_order_relaxed);
    }
}

LONG CLevelMeter::AddHoldTime(LONG held, LONG elapsedMs)
{
    // Added in 64 bits and capped, because a mark held for very long would otherwise overflow to a
    // negative time: 2147483000 + 1000 stays at 2147483647.
    const std::int64_t t = static_cast<std::int64_t>(held) + elapsedMs;
    return static_cast<LONG>(std::min<std::int64_t>(t, std::numeric_limits<LONG>::max()));
}

// One tick: lift the bar to the input, age the marks, publish the bar, then lower it for the next
// tick. With no input, m_fallStep 5 and m_fall 20 in the fast range, this call shows 20 and leaves
// 10. The step is per call and does not grow with elapsedMs, which only ages the marks.
void CLevelMeter::Fall(LONG elapsedMs)
{
    // The bar never stays below the last level received.
    SetLevel(GetInputLevel());

    if (elapsedMs != 0) {
        // A negative hold clears at once, 0 holds for ever, else the mark goes once its time has run out.
        const auto holdRunsOut = [elapsedMs](std::atomic<LONG>& held, const std::atomic<LONG>& setting) {
            const LONG hold = setting.load(std::memory_order_relaxed);
            if (hold <= 0)
                return hold < 0;
            const LONG t = AddHoldTime(held.load(std::memory_order_relaxed), elapsedMs);
            held.store(t, std::memory_order_relaxed);
            return t >= hold;
        };
        // A mark that is not set is not aged. With a hold of 1000 and ticks of 40 ms, the mark
        // goes on the 25th tick after its time was last set to 0.
        if (m_peak.load(std::memory_order_relaxed) != 0 && holdRunsOut(m_peakTime, LvMeterPeakHoldTime))
            ClearPeak();
        if (m_clip.load(std::memory_order_relaxed) != 0 && holdRunsOut(m_clipTime, LvMeterClipHoldTime))
            ClearClip();
    }

    const WORD fall = m_fall.load(std::memory_order_relaxed);
    m_displayed.store(fall, std::memory_order_relaxed);
    // Compared with m_reported and not m_displayed, since SetLevel may already have moved
    // m_displayed without flagging the change.
    if (m_reported.load(std::memory_order_relaxed) != fall) {
        m_reported.store(fall, std::memory_order_relaxed);
        m_changed.store(1, std::memory_order_relaxed);
    }
    const int step = fall > LVMETER_FALL_SLOW_ABOVE ? m_fallStep : 2 * m_fallStep;
    // The subtraction is done as int and stopped at 0; a negative result would wrap to a high
    // level in the WORD.
    m_fall.store(static_cast<WORD>(std::max(0, fall - step)), std::memory_order_relaxed);
}

void CLevelMeter::ClearPeak()
{
    m_peakTime.store(0, std::memory_order_relaxed);
    if (m_peak.exchange(0, std::memory_order_relaxed) != 0)
        m_changed.store(1, std::memory_order_relaxed);
}

void CLevelMeter::ClearClip()
{
    m_clipTime.store(0, std::memory_order_relaxed);
    if (m_clip.exchange(0, std::memory_order_relaxed) != 0)
        m_changed.store(1, std::memory_order_relaxed);
}

// Leaves m_displayed and m_reported alone; if no new level comes first, the next Fall brings both
// to 0 and flags the change.
void CLevelMeter::Reset()
{
    m_input.store(0, std::memory_order_relaxed);
    m_fall.store(0, std::memory_order_relaxed);
    ClearPeakAndClip();
}

// ---------------------------------------------------------------------------
// CLevelMeterManager

BEGIN_THREAD_MESSAGE_MAP(CLevelMeterManager, LThreadWithTimer)
    ON_THREAD_MESSAGE(WM_LTHREAD_TIMER, OnTimerTick)
    ON_THREAD_MESSAGE(WM_LVMETER_SET_LEVEL, OnSetLevel)
    ON_THREAD_MESSAGE(WM_LVMETER_RESET, OnReset)
    ON_THREAD_MESSAGE(WM_LVMETER_CLEAR_HOLD, OnClearHold)
    ON_THREAD_MESSAGE(WM_LVMETER_SYNC, OnSync)
END_THREAD_MESSAGE_MAP()

CLevelMeterManager::CLevelMeterManager()
{
    for (int i = 0; i < LVMETER_COUNT; ++i)
        m_meters[i] = i < LVMETER_FIRST_TRACK ? new CLevelMeterMonitor : new CLevelMeter;
}

CLevelMeterManager::~CLevelMeterManager()
{
    // Timer and thread first: nothing may tick the meters once they go.
    Stop();
    for (CLevelMeter* m : m_meters)
        delete m;
}

// May be called again: the thread and the timer are each started only when not yet running.
bool CLevelMeterManager::Start()
{
    ApplyLvMeterPrefs();
    SetInterval(LVMETER_PERIOD_MS);
    ArmPeriodical();
    if (!IsRunning()) {
        // Before the thread exists, so that its first tick measures from the start.
        m_lastTick = timeGetTime();
        if (!LThreadWithTimer::Start())
            return false;
    }
    // Started here rather than on the new thread, so that a Stop right after the start never meets the
    // timer half made; its ticks go to the thread, which runs by now.
    if (!GetTimer().IsTimerRunning())
        StartTimer(LVMETER_PERIOD_MS);
    return true;
}

CLevelMeter* CLevelMeterManager::GetMeter(int number) const
{
    return number >= 0 && number < LVMETER_COUNT ? m_meters[number] : nullptr;
}

void CLevelMeterManager::PostResetAll()
{
    // Without the thread (before the window's creation, after the exit) nothing else lets them fall.
    if (!PostToThread(WM_LVMETER_RESET, 0, 0))
        ResetAll();
}

void CLevelMeterManager::ResetAll()
{
    for (CLevelMeter* m : m_meters)
        m->Reset();
}

void CLevelMeterManager::PostClearHold(bool peakToo)
{
    // Goes through the queue so that the clearing keeps its place among levels posted earlier;
    // when posting fails, it is done on the calling thread.
    if (!PostToThread(WM_LVMETER_CLEAR_HOLD, peakToo ? 1 : 0, 0))
        ClearHoldAll(peakToo);
}

void CLevelMeterManager::ClearHoldAll(bool peakToo)
{
    for (CLevelMeter* m : m_meters) {
        if (peakToo)
            m->ClearPeakAndClip();
        else
            m->ClearClip();
    }
}

bool CLevelMeterManager::WaitThreadIdle(DWORD timeoutMs)
{
    return PostAndWait(WM_LVMETER_SYNC, timeoutMs);
}

bool CLevelMeterManager::IsAnyClip() const
{
    // std::atomic_ref needs a non-const object, hence the cast; the flag is only read here.
    return std::atomic_ref<char>(const_cast<char&>(m_anyClip)).load(std::memory_order_relaxed) != 0;
}

void CLevelMeterManager::OnPeriodical()
{
    bool anyClip = false;
    for (CLevelMeter* m : m_meters) {
        if (m->HasListeners() && m->TakeChanged()) {
            LObjLinkerAnchor& listeners = m->GetListeners();
            for (LObjLinkerNode* p = listeners.WalkFirst(); p; p = listeners.WalkNext())
                LObjLinker<CLvMeterListener>::FromNode(p)->OnLvMeterChanged();
        }
        // Outside the listener test, so a clip held on a meter nobody watches still counts.
        if (m->IsClipHeld())
            anyClip = true;
    }
    // Stored only on a change, so the flag's own listeners are not told on every pass.
    if (IsAnyClip() != anyClip)
        LPrmListenerVar<char>::StoreVar(&m_anyClip, anyClip ? 1 : 0);
}

void CLevelMeterManager::OnTimerTick(WPARAM, LPARAM)
{
    const DWORD now = timeGetTime();
    const DWORD elapsed = now - m_lastTick;   // unsigned: the clock's wrap is harmless
    m_lastTick = now;
    // Capped before narrowing, as a larger gap would turn negative and make the hold times run
    // backwards.
    const LONG ms = static_cast<LONG>(std::min<DWORD>(elapsed, std::numeric_limits<LONG>::max()));
    for (CLevelMeter* m : m_meters)
        if (m->HasListeners())
            m->Fall(ms);
    // Counted after the meters have fallen and with release order, so a thread that reads the new
    // count with acquire also sees this tick's results.
    m_ticks.fetch_add(1, std::memory_order_acq_rel);
}

void CLevelMeterManager::OnSetLevel(WPARAM number, LPARAM level)
{
    // WPARAM is unsigned, so a negative number arrives as a huge one and is refused by the same
    // test.
    if (number >= static_cast<WPARAM>(LVMETER_COUNT))
        return;
    // Pointer-wide: brought into the level range before it narrows.
    const LPARAM clamped = std::clamp<LPARAM>(level, 0, LVMETER_TOP);
    m_meters[number]->SetLevel(static_cast<int>(clamped));
}

void CLevelMeterManager::OnReset(WPARAM, LPARAM)
{
    ResetAll();
}

void CLevelMeterManager::OnClearHold(WPARAM peakToo, LPARAM)
{
    ClearHoldAll(peakToo != 0);
}

void CLevelMeterManager::OnSync(WPARAM, LPARAM event)
{
    // Messages are handled in order, so the waiting thread wakes only after those posted before
    // this one are done.
    SetEvent(reinterpret_cast<HANDLE>(event));
}

CLevelMeterManager& GetLevelMeterManager()
{
    static CLevelMeterManager manager;
    return manager;
}
