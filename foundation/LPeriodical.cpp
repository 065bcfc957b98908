/*
 * Counts listeners down and calls them when their period ends. A listener joins its service's
 * active list when built, or the pending chain while the service is not ready; the next tick moves
 * that chain over and works out the periods. Advance then takes the elapsed units off each
 * countdown, and one that runs out is reloaded before OnPeriodical is called. A countdown of 0
 * means stopped, and -1 means armed but still waiting for the service.
 */
#include "foundation/LPeriodical.h"

#include <cstdint>

#include "platform/mmtimer.h"

namespace {

// Holds the service without ever destroying it: listeners that are static
// objects of other files may be destroyed after this file's statics.
union HMIServiceHolder {
    constexpr HMIServiceHolder() : service(true) {}
    ~HMIServiceHolder() {}
    LHMIPeriodicalService service;
};

constinit HMIServiceHolder s_hmiService;

}  // namespace

// constinit makes the compiler reject any run-time initialisation, so a static listener of another
// file cannot meet an unset reference.
constinit LHMIPeriodicalService& HMIPeriodicalService = s_hmiService.service;

// The first tick measures from program load.
[[maybe_unused]] static const bool s_hmiLastTickSet =
    (HMIPeriodicalService.SetLastTick(timeGetTime()), true);

// ---------------------------------------------------------------------------

DWORD LPeriodicalService::Tick()
{
    ActivatePending();
    m_active.Walk<LPeriodicalListener>([](LPeriodicalListener* l) { l->Advance(1); });
    return 1;
}

void LPeriodicalService::Add(LPeriodicalListener* listener)
{
    m_active.AddTail(listener);
}

void LPeriodicalService::Remove(LPeriodicalListener* listener)
{
    m_active.Remove(listener);
}

void LPeriodicalService::AddPending(LPeriodicalListener* listener)
{
    listener->m_pendingNext = m_pending;
    listener->m_isPending = true;
    m_pending = listener;
}

void LPeriodicalService::RemovePending(LPeriodicalListener* listener)
{
    // Walks the links rather than the nodes, so the head and a middle entry are unhooked by the
    // same assignment.
    for (LPeriodicalListener** link = &m_pending; *link; link = &(*link)->m_pendingNext) {
        if (*link == listener) {
            *link = listener->m_pendingNext;
            break;
        }
    }
    listener->m_pendingNext = nullptr;
    listener->m_isPending = false;
}

LONG LPeriodicalService::CalcTickCount(double interval) const
{
    const double units = interval / GetTickUnit();
    LONG count;
    if (!(units == units))   // NaN
        count = 0;
    else if (units >= double(INT32_MAX))
        count = INT32_MAX;
    else if (units <= double(INT32_MIN))
        count = INT32_MIN;
    else
        count = static_cast<LONG>(units);   // truncates toward zero
    // A count of 0 would read as stopped once armed, so 0.4 ms at 1 ms per unit becomes 1, while
    // 2.9 becomes 2.
    if (interval > 0 && count == 0)
        count = 1;
    return count;
}

void LPeriodicalService::ActivatePending()
{
    LPeriodicalListener* p = m_pending;
    m_pending = nullptr;
    while (p) {
        // Read before the link is cleared below, or the rest of the chain would be lost.
        LPeriodicalListener* next = p->m_pendingNext;
        p->m_pendingNext = nullptr;
        p->m_isPending = false;
        m_active.AddTail(p);   // leaves any other list first
        // An armed listener's -1 turns into a full period here; one that was never armed keeps its
        // 0 and stays stopped.
        if (p->m_interval > 0 && m_ready) {
            p->m_tickCount = CalcTickCount(p->m_interval);
            if (p->m_countdown < 0 || p->m_countdown > p->m_tickCount)
                p->m_countdown = p->m_tickCount;
        }
        p = next;
    }
}

DWORD LHMIPeriodicalService::DoTick()
{
    ActivatePending();
    const DWORD now = timeGetTime();
    // Unsigned subtraction survives the timer's wrap: from 0xFFFFFFF0 to 0x10 gives 32.
    const DWORD elapsed = now - m_lastTick;   // wraps harmlessly
    m_lastTick = now;
    if (elapsed == 0)
        return 0;
    m_active.Walk<LPeriodicalListener>([elapsed](LPeriodicalListener* l) { l->Advance(elapsed); });
    return elapsed;
}

// ---------------------------------------------------------------------------

LPeriodicalListener::LPeriodicalListener(LPeriodicalService* service) : m_service(service)
{
    if (m_service->IsReady())
        m_service->Add(this);
    else
        m_service->AddPending(this);
}

LPeriodicalListener::~LPeriodicalListener()
{
    if (m_isPending)
        m_service->RemovePending(this);
    m_service->Remove(this);
}

void LPeriodicalListener::SetInterval(double ms)
{
    m_interval = ms;
    if (!m_service->IsReady())
        return;
    m_tickCount = m_service->CalcTickCount(ms);
    // Shortening the interval cuts a running countdown at once (80 left with a new period of 50
    // becomes 50); lengthening it shows only from the next reload.
    if (m_countdown < 0 || m_countdown > m_tickCount)
        m_countdown = m_tickCount;
}

void LPeriodicalListener::ArmPeriodical()
{
    if (!m_service->IsReady())
        m_countdown = -1;
    else if (m_countdown == 0)
        m_countdown = m_tickCount;
}

void LPeriodicalListener::Attach()
{
    m_service->Add(this);
}

void LPeriodicalListener::Advance(DWORD elapsed)
{
    if (m_countdown <= 0)
        return;
    // 64 bits: a long pause must not overflow the countdown.
    std::int64_t c = std::int64_t(m_countdown) - std::int64_t(elapsed);
    if (c > 0) {
        m_countdown = static_cast<LONG>(c);
        return;
    }
    c += m_tickCount;   // the overshoot carries into the next period
    // With a period of 100 and 30 left, 50 elapsed gives -20 and then 80. After 500 elapsed the
    // sum is still -370, so it becomes 1: missed periods collapse into this one call, and the next
    // tick that advances it calls again.
    if (c <= 0)
        c = 1;
    // Stored before the call, so OnPeriodical may pause the listener or set another countdown
    // without being overwritten.
    m_countdown = static_cast<LONG>(c);
    OnPeriodical();
}
