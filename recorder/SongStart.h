// The song-start service: the current song's start position snapped to a whole frame of the project's
// time code, and its listeners, which are told at once (not on a later tick) when it moves.
#pragma once

#include <atomic>

#include "foundation/LPrmListener.h"
#include "foundation/LPrmRW.h"
#include "platform/windef.h"
#include "recorder/PrmBindings.h"

// A listener of the song-start service. The identifier it is bound to does not matter (0): the service
// has one list for all. Build, bind and destroy it on the UI thread only (the service walks its list
// there); other threads read the song start through ReadSongStart.
class CPrmListenerSongStart : public LPrmListener {
public:
    // Joins the service.
    CPrmListenerSongStart();
    // With a parent; joins the service now unless bind is false (then Bind does).
    explicit CPrmListenerSongStart(LPrmListener* parent, bool bind = true);

    void Bind() { SetPrm(0, nullptr); }

    LPrmRW* GetPrmRW() override;
    LPrmNotifier* GetNotifier() override;
};

class CPrmRwSongStart : public LPrmRW {
public:
    CPrmRwSongStart();
    ~CPrmRwSongStart() override;

    // Once at start-up: the song start with the project's frame rate and sample rate.
    void Start();

    // Every identifier reads the song start in ticks.
    int GetValue(PrmID) override { return static_cast<int>(GetSongStart()); }
    // Any thread.
    DWORD GetSongStart() const { return m_songStart.load(std::memory_order_relaxed); }

    // One of the three parameters changed (UI tick): snaps the song start again and, when it moved,
    // tells every listener at once.
    void OnPrmChanged();
    // Re-reads the three parameters now (the offline reset changed them before the tick delivered it)
    // and snaps again when one changed or a change is waiting for the tick.
    void RefreshNow();

    LPrmNotifier& GetNotifier() { return m_notifier; }
    // The listeners (for tests).
    int GetListenerCount() const { return m_notifier.GetList().GetListeners().GetCount(); }

private:
    // One list for every identifier.
    class Notifier : public LPrmNotifier {
    public:
        int GetAnchorCount() const override { return 1; }
        LPrmListenersAnchor* GetAnchor(int index) override { return index == 0 ? &m_list : nullptr; }
        LPrmListenersAnchor* GetAnchorOf(PrmKey) override { return &m_list; }
        const LPrmListenersAnchor& GetList() const { return m_list; }
        // Every listener re-reads the new value now and, as it changed, hears OnPrmChanged.
        void Broadcast()
        {
            m_list.MarkAllChanged();
            m_list.Flush();
        }

    private:
        LPrmListenersAnchor m_list;
    };

    // Bound to the song start; its two children (frame rate, sample rate) report through it.
    class PrmPart : public CPrmListener {
    public:
        explicit PrmPart(CPrmRwSongStart& owner) : m_owner(owner) {}
        void OnPrmChanged() override { m_owner.OnPrmChanged(); }

    private:
        CPrmRwSongStart& m_owner;
    };

    // Written on the UI thread, read on the MIDI-in thread for the received position.
    std::atomic<DWORD> m_songStart{0};
    Notifier m_notifier;
    PrmPart m_prm{*this};
    CPrmListener m_frameRate{&m_prm};
    CPrmListener m_sampleRate{&m_prm};
};

CPrmRwSongStart& GetPrmRwSongStart();

// A song start of `ticks` snapped to the nearest whole frame of the type and sample-rate kind.
DWORD SnapSongStart(DWORD ticks, int type, int kind);
