// Button-lamp blinking and the program's lock switch. UI thread only.
#pragma once

#include "foundation/LObjLinker.h"
#include "foundation/LPaneBase.h"
#include "foundation/LPeriodical.h"
#include "foundation/LPrmListener.h"
#include "platform/windef.h"

class CLEDBlinkListener;
class CHelmLockListener;

// A periodical that flips a phase on every tick and tells its lamp listeners
// whenever the lamp state it reports changes.
class CLEDBlinkServer : public LHMIPeriodical {
public:
    explicit CLEDBlinkServer(double periodMs = 400.0);
    // Listeners still linked are let go.
    ~CLEDBlinkServer() override;

    void OnPeriodical() override;
    // The lamp state this server reports; the phase in the base.
    virtual BYTE GetLEDState();

    // What GetLEDState answered on the last tick.
    BYTE GetLastLEDState() const { return m_lastState; }
    bool GetPhase() const { return m_phase; }
    LObjLinkerAnchor& GetListeners() { return m_listeners; }

private:
    bool m_phase = false;
    BYTE m_lastState = 0;
    LObjLinkerAnchor m_listeners;
};

// The 400 ms server of the transport and Online lamps.
CLEDBlinkServer& GetDefaultLEDBlinkServer();

class CLEDBlinkListener : public LObjLinker<CLEDBlinkListener> {
public:
    // Joins the tail of the server's list (the default server's when null).
    explicit CLEDBlinkListener(CLEDBlinkServer* server = nullptr);
    CLEDBlinkListener(const CLEDBlinkListener&) = delete;
    CLEDBlinkListener& operator=(const CLEDBlinkListener&) = delete;
    ~CLEDBlinkListener() override;

    virtual void OnLEDBlink() {}

    // The server's last lamp state: 0 dark, anything else lit.
    BYTE GetLEDState() const { return m_server->GetLastLEDState(); }
    CLEDBlinkServer* GetServer() const { return m_server; }

private:
    CLEDBlinkServer* m_server;
};

// The lock switch, and the lock button's lamp: dark while unlocked, lit while
// locked, blinking for 1000 ms after each refused operation.
class CHelmLockManager : public CLEDBlinkServer {
public:
    static constexpr LONG REFUSAL_BLINK_MS = 1000;

    CHelmLockManager();

    // The busy test: true while the lock is on; with blink, a refusal also
    // (re)starts the lamp's blinking.
    bool IsLocked(bool blink);

    void OnPeriodical() override;
    BYTE GetLEDState() override;

    // The flag, a program variable that LPrmListenerVar<char> listeners watch
    // (0 off, anything else on).
    char* GetLockFlag() { return &m_lock; }
    LONG GetRefusalCountdown() const { return m_countdown; }

private:
    bool LockOn();

    char m_lock = 0;
    LONG m_countdown = 0;
    DWORD m_lastTick;
};

CHelmLockManager& GetHelmLockManager();

// A listener of the lock flag that tells its CHelmLockListener (if any).
class CPrmListenerHelmLock : public LPrmListenerVar<char> {
public:
    explicit CPrmListenerHelmLock(CHelmLockListener* owner = nullptr);

    void OnPrmChanged() override;

    CHelmLockListener* GetHelmLockOwner() const { return m_owner; }

private:
    CHelmLockListener* m_owner;
};

// Base of the objects that follow the lock flag.
class CHelmLockListener {
public:
    explicit CHelmLockListener(LPaneBase* pane = nullptr);
    CHelmLockListener(const CHelmLockListener&) = delete;
    CHelmLockListener& operator=(const CHelmLockListener&) = delete;
    virtual ~CHelmLockListener() = default;

    // Default: one delayed redraw of the pane.
    virtual void OnHelmLockChanged();

    LPaneBase* GetHelmLockPane() const { return m_pane; }
    CPrmListenerHelmLock& GetHelmLockFlagListener() { return m_flag; }

private:
    LPaneBase* m_pane;
    CPrmListenerHelmLock m_flag;
};
