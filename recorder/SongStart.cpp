/*
 * Keeps the song start snapped to a whole frame and tells its listeners when the snapped value
 * moves. Start binds the three parameters involved; a change in one of them leads to OnPrmChanged,
 * which snaps, stores and broadcasts. Listeners find the service through their two getters.
 */
#include "recorder/SongStart.h"

#include "recorder/PrmID.h"
#include "recorder/RcdrSingletons.h"
#include "recorder/TimeCode.h"

// ---- listeners ----

CPrmListenerSongStart::CPrmListenerSongStart()
{
    Bind();
}

CPrmListenerSongStart::CPrmListenerSongStart(LPrmListener* parent, bool bind) : LPrmListener(parent)
{
    if (bind)
        Bind();
}

LPrmRW* CPrmListenerSongStart::GetPrmRW()
{
    return &GetPrmRwSongStart();
}

LPrmNotifier* CPrmListenerSongStart::GetNotifier()
{
    return &GetPrmRwSongStart().GetNotifier();
}

// ---- service ----

CPrmRwSongStart::CPrmRwSongStart() = default;

CPrmRwSongStart::~CPrmRwSongStart() = default;

void CPrmRwSongStart::Start()
{
    m_prm.SetPrm(PrmKeyOf(PRMID_SONG_START));
    m_frameRate.SetPrm(PrmKeyOf(PRMID_PRJ_FRAME_RATE));
    m_sampleRate.SetPrm(PrmKeyOf(PRMID_PRJ_SAMPLE_FREQ));
}

void CPrmRwSongStart::OnPrmChanged()
{
    const DWORD raw = static_cast<DWORD>(m_prm.GetValue());
    const DWORD snapped = SnapSongStart(raw, GetPrjTcType(), GetPrjSampleRate());
    // Snapped values are compared, so a raw change that rounds to the same position tells nobody.
    if (snapped == GetSongStart())
        return;
    // Stored before the broadcast, because listeners read the value back while it runs.
    m_songStart.store(snapped, std::memory_order_relaxed);
    m_notifier.Broadcast();
}

void CPrmRwSongStart::RefreshNow()
{
    // Each part re-reads (no short cut: every cache must take the new value).
    bool changed = m_prm.Refresh();
    changed = m_frameRate.Refresh() || changed;
    changed = m_sampleRate.Refresh() || changed;
    for (const LPrmListener* l : {static_cast<const LPrmListener*>(&m_prm), static_cast<const LPrmListener*>(&m_frameRate),
                                  static_cast<const LPrmListener*>(&m_sampleRate)}) {
        if (const LPrmListenersAnchor* bucket = l->GetBucket())
            changed = changed || bucket->IsChanged();
    }
    if (changed)
        OnPrmChanged();
}

CPrmRwSongStart& GetPrmRwSongStart()
{
    RcdrCheckSingletonUse("the song-start service");
    static CPrmRwSongStart service;
    return service;
}

DWORD SnapSongStart(DWORD ticks, int type, int kind)
{
    CTimeCode tc;
    tc.InitAt(ticks, type, kind);
    // Rounding up at the end of the day can give a full day's count, which becomes frame 0 here.
    // At 30 frames and 48 kHz, 50 ticks are 1.5 frames, rounded to 2, and come back as 67 ticks.
    tc.m_frameCount %= tc.GetFramesPerDay();
    tc.FramesToHmsf();
    tc.FramesToTicks();
    return tc.GetPosition();
}
