#include "recorder/LevelMeter.h"

std::atomic<LONG> LvMeterPeakHoldTime{-1};
std::atomic<LONG> LvMeterClipHoldTime{1000};
std::atomic<LONG> LvMeterOverThreshold{LVMETER_TOP};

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
    const bool added = node->GetList() != &meter->m_listeners;
    m_meter = meter;
    meter->m_listeners.AddTail(node);
    if (added)
        meter->m_listenerCount.fetch_add(1, std::memory_order_relaxed);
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
    m_input.store(v, std::memory_order_relaxed);
    if (!HasListeners())
        return;
    if (m_fall.load(std::memory_order_relaxed) >= v)
        return;
    m_fall.store(v, std::memory_order_relaxed);
    m_displayed.store(v, std::memory_order_relaxed);
    if (IsPeakHoldOn() && m_peak.load(std::memory_order_relaxed) <= v) {
        m_peak.store(v, std::memory_order_relaxed);
        m_peakTime.store(0, std::memory_order_relaxed);
    }
    if (IsOver()) {
        const bool was = m_clip.exchange(1, std::memory_order_relaxed) != 0;
        m_clipTime.store(0, std::memory_order_relaxed);
        if (!was)
            m_changed.store(1, std::memory_order_relaxed);
    }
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

void CLevelMeter::Reset()
{
    m_input.store(0, std::memory_order_relaxed);
    m_fall.store(0, std::memory_order_relaxed);
    ClearPeakAndClip();
}

// ---------------------------------------------------------------------------
// CLevelMeterManager

CLevelMeterManager::CLevelMeterManager()
{
    for (int i = 0; i < LVMETER_COUNT; ++i)
        m_meters[i] = i < LVMETER_FIRST_TRACK ? new CLevelMeterMonitor : new CLevelMeter;
}

CLevelMeterManager::~CLevelMeterManager()
{
    for (CLevelMeter* m : m_meters)
        delete m;
}

CLevelMeter* CLevelMeterManager::GetMeter(int number) const
{
    return number >= 0 && number < LVMETER_COUNT ? m_meters[number] : nullptr;
}

void CLevelMeterManager::PostResetAll()
{
    ResetAll();
}

void CLevelMeterManager::ResetAll()
{
    for (CLevelMeter* m : m_meters)
        m->Reset();
}

CLevelMeterManager& GetLevelMeterManager()
{
    static CLevelMeterManager manager;
    return manager;
}
