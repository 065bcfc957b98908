/*
 * Blinks lamps: a periodical flips a phase, asks the virtual GetLEDState what to show and tells
 * its listeners only when the answer differs from the last tick's. The lock manager is such a
 * server; its answer depends on the lock flag and on a countdown that refused operations restart.
 * Followers of the flag itself are told separately, through a parameter listener, and by default
 * ask for a redraw.
 */
#include "recorder/LEDBlink.h"

#include <atomic>
#include <cstdint>

#include "platform/mmtimer.h"
#include "recorder/RcdrSingletons.h"
#include "recorder/RcdrUiHooks.h"

// ---- blink server ----

CLEDBlinkServer::CLEDBlinkServer(double periodMs)
{
    SetInterval(periodMs);
    ArmPeriodical();
}

CLEDBlinkServer::~CLEDBlinkServer()
{
    m_listeners.RemoveAll();
}

BYTE CLEDBlinkServer::GetLEDState()
{
    return m_phase ? 1 : 0;
}

void CLEDBlinkServer::OnPeriodical()
{
    const BYTE before = m_lastState;
    m_phase = !m_phase;
    // The virtual call lets a derived server decide what the phase means. While the answer stays
    // the same, the phase keeps flipping but no listener is called.
    m_lastState = GetLEDState();
    if (m_lastState != before)
        m_listeners.Walk<CLEDBlinkListener>([](CLEDBlinkListener* l) { l->OnLEDBlink(); });
}

CLEDBlinkListener::CLEDBlinkListener(CLEDBlinkServer* server)
    : m_server(server ? server : &GetDefaultLEDBlinkServer())
{
    m_server->GetListeners().AddTail(this);
}

CLEDBlinkListener::~CLEDBlinkListener()
{
    // Not through the server: it may have let its listeners go already.
    if (LObjLinkerAnchor* list = GetList())
        list->Remove(this);
}

// ---- lock manager ----

CHelmLockManager::CHelmLockManager() : CLEDBlinkServer(140.0), m_lastTick(timeGetTime())
{
    Attach();
}

bool CHelmLockManager::LockOn()
{
    // The flag's listeners read and store it as a relaxed atomic too.
    return std::atomic_ref<char>(m_lock).load(std::memory_order_relaxed) != 0;
}

bool CHelmLockManager::IsLocked(bool blink)
{
    if (!LockOn())
        return false;
    if (blink)
        m_countdown = REFUSAL_BLINK_MS;
    return true;
}

void CHelmLockManager::OnPeriodical()
{
    const DWORD now = timeGetTime();
    const DWORD elapsed = now - m_lastTick;
    // Taken on every tick, blinking or not; otherwise the first tick after a refusal would
    // subtract the whole idle time and end the blinking at once.
    m_lastTick = now;
    if (m_countdown != 0) {
        const std::int64_t left = std::int64_t(m_countdown) - std::int64_t(elapsed);
        m_countdown = left < 0 ? 0 : static_cast<LONG>(left);
    }
    // Comes last because the base asks GetLEDState, which reads the countdown just updated. With
    // ticks 140 ms apart, 1000 is down to 20 after seven; the eighth makes it 0 and already
    // reports a steady lamp.
    CLEDBlinkServer::OnPeriodical();
}

BYTE CHelmLockManager::GetLEDState()
{
    if (!LockOn())
        return 0;
    if (m_countdown != 0)
        return GetPhase() ? 1 : 0;
    return 1;
}

// ---- lock flag listeners ----

CPrmListenerHelmLock::CPrmListenerHelmLock(CHelmLockListener* owner)
    : LPrmListenerVar<char>(GetHelmLockManager().GetLockFlag()), m_owner(owner)
{
}

void CPrmListenerHelmLock::OnPrmChanged()
{
    if (m_owner)
        m_owner->OnHelmLockChanged();
}

CHelmLockListener::CHelmLockListener(LPaneBase* pane) : m_pane(pane), m_flag(this)
{
}

void CHelmLockListener::OnHelmLockChanged()
{
    RcdrRedrawPaneLater(m_pane);
}

// ---- singletons ----

CLEDBlinkServer& GetDefaultLEDBlinkServer()
{
    RcdrCheckSingletonUse("the LED blink server");
    static CLEDBlinkServer server(400.0);
    return server;
}

CHelmLockManager& GetHelmLockManager()
{
    RcdrCheckSingletonUse("the lock manager");
    static CHelmLockManager manager;
    return manager;
}

// Both are built before the application starts, the blink server first.
