#include "recorder/TransportCtrl.h"

#include <atomic>

#include "foundation/LPrmListener.h"

void CTransportCtrl::SetCurrentTc(const _tc_hmsf& tc)
{
    const LONG v[4] = {tc.hours, tc.minutes, tc.seconds, tc.frames};
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        std::atomic_ref<LONG> field(m_current[i]);
        if (field.load(std::memory_order_relaxed) != v[i]) {
            field.store(v[i], std::memory_order_relaxed);
            changed = true;
        }
    }
    UpdateSongPosition(changed);
}

_tc_hmsf CTransportCtrl::GetCurrentTc() const
{
    LONG v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = std::atomic_ref<LONG>(const_cast<LONG&>(m_current[i])).load(std::memory_order_relaxed);
    return {v[0], v[1], v[2], v[3]};
}

void CTransportCtrl::UpdateSongPosition(bool force)
{
    LPrmListenerVar<DWORD>::StoreVar(&m_songPosition, static_cast<int>(GetSongTicks(GetCurrentTc())), force);
}

void CTransportCtrl::ResetTransport()
{
    SetCurrentTc(GetSongStartHmsf());
}

DWORD CTransportCtrl::GetSongPosition() const
{
    return std::atomic_ref<DWORD>(const_cast<DWORD&>(m_songPosition)).load(std::memory_order_relaxed);
}

CTransportCtrl& GetTransportCtrl()
{
    static CTransportCtrl ctrl;
    return ctrl;
}

DWORD GetSongTicks(const _tc_hmsf& tc)
{
    return CTimeCodeCurSong(tc).GetTicks();
}

_tc_hmsf GetSongStartHmsf()
{
    return CTimeCodeCurSong(0).GetHmsf();
}
