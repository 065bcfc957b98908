// Periodical service: periodic work on the UI thread, driven by the main
// window's timer tick. Nothing here creates a timer or a thread.
#pragma once

#include "foundation/LObjLinker.h"
#include "platform/windef.h"

class LPeriodicalListener;

class LPeriodicalService {
public:
    explicit constexpr LPeriodicalService(bool ready) : m_ready(ready) {}
    LPeriodicalService(const LPeriodicalService&) = delete;
    LPeriodicalService& operator=(const LPeriodicalService&) = delete;
    virtual ~LPeriodicalService() = default;

    // One tick; returns the units the listeners were advanced by.
    // The base form advances every active listener by one unit.
    virtual DWORD Tick();
    // Milliseconds per unit.
    virtual double GetTickUnit() const = 0;

    void Add(LPeriodicalListener* listener);
    void Remove(LPeriodicalListener* listener);
    // Moves the listeners built before the service was ready into the active list.
    void ActivatePending();

    bool IsReady() const { return m_ready; }
    void SetReady(bool ready) { m_ready = ready; }
    DWORD GetLastTick() const { return m_lastTick; }
    void SetLastTick(DWORD ms) { m_lastTick = ms; }
    const LObjLinkerAnchor& GetActive() const { return m_active; }
    bool HasPending() const { return m_pending != nullptr; }

    // Units per period for an interval in milliseconds (at least 1 for a
    // positive interval).
    LONG CalcTickCount(double interval) const;

protected:
    friend class LPeriodicalListener;

    void AddPending(LPeriodicalListener* listener);
    void RemovePending(LPeriodicalListener* listener);

    LObjLinkerAnchor m_active;
    LPeriodicalListener* m_pending = nullptr;
    bool m_ready;
    DWORD m_lastTick = 0;
};

// The UI thread's service: units are milliseconds of timeGetTime.
class LHMIPeriodicalService : public LPeriodicalService {
public:
    explicit constexpr LHMIPeriodicalService(bool ready = true) : LPeriodicalService(ready) {}

    DWORD Tick() override { return DoTick(); }
    double GetTickUnit() const override { return 1.0; }

    // Runs every due listener once; returns the milliseconds since the
    // previous tick (0: nothing ran).
    DWORD DoTick();
};

// The program's one UI service. It is ready before any static constructor
// runs and is never destroyed, so listeners may be built and destroyed in
// any static initialisation or destruction order.
extern LHMIPeriodicalService& HMIPeriodicalService;

class LPeriodicalListener : public LObjLinker<LPeriodicalListener> {
public:
    explicit LPeriodicalListener(LPeriodicalService* service);
    LPeriodicalListener(const LPeriodicalListener&) = delete;
    LPeriodicalListener& operator=(const LPeriodicalListener&) = delete;
    ~LPeriodicalListener() override;

    virtual void Advance(DWORD elapsed);
    virtual void OnPeriodical() = 0;

    void SetInterval(double ms);
    // Starts a stopped listener with a full period (waits for the service
    // when it is not ready yet); a running countdown is left alone.
    void ArmPeriodical();
    // Stops the calls without leaving the service.
    void PausePeriodical() { m_countdown = 0; }
    bool IsPeriodicalRunning() const { return m_countdown > 0; }
    // Links into the service's active list again, at the end.
    void Attach();

    LPeriodicalService* GetService() const { return m_service; }
    double GetInterval() const { return m_interval; }
    LONG GetTickCount() const { return m_tickCount; }
    LONG GetCountdown() const { return m_countdown; }
    void SetCountdown(LONG countdown) { m_countdown = countdown; }

private:
    friend class LPeriodicalService;

    LPeriodicalService* m_service;
    double m_interval = 0.0;
    LONG m_tickCount = 0;
    LONG m_countdown = 0;
    // Chain of listeners waiting for the service to become ready.
    LPeriodicalListener* m_pendingNext = nullptr;
    bool m_isPending = false;
};

// A listener of the UI service; every periodic class of the program derives from it.
class LHMIPeriodical : public LPeriodicalListener {
public:
    LHMIPeriodical() : LPeriodicalListener(&HMIPeriodicalService) {}
};
