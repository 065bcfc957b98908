// The transport controller: the unit's current position as received in MIDI
// time code and MMC locate messages, and the song-relative play position that
// the transport-time listeners watch as a program variable.
#pragma once

#include "platform/windef.h"
#include "recorder/TimeCode.h"

class CTransportCtrl {
public:
    CTransportCtrl() = default;
    CTransportCtrl(const CTransportCtrl&) = delete;
    CTransportCtrl& operator=(const CTransportCtrl&) = delete;

    // A new current position (MIDI-in thread): stored, then the song position follows; its listeners
    // are told when the four numbers changed, even if the song-relative ticks did not.
    void SetCurrentTc(const _tc_hmsf& tc);
    _tc_hmsf GetCurrentTc() const;

    // Song position = the song-relative ticks of the current position; a change (or force) is announced
    // through the program-variable notifier.
    void UpdateSongPosition(bool force);
    // After going offline: the current position goes to the song start's time code (song position 0).
    void ResetTransport();
    DWORD GetSongPosition() const;
    // The program variable the transport-time listeners bind to.
    DWORD* GetSongPositionVar() { return &m_songPosition; }

private:
    // Read on the UI thread while the MIDI-in thread writes: every access is a relaxed atomic one.
    LONG m_current[4] = {};  // hours, minutes, seconds, frames
    DWORD m_songPosition = 0;
};

CTransportCtrl& GetTransportCtrl();

// Song-relative ticks of an absolute time code of the current project and song.
DWORD GetSongTicks(const _tc_hmsf& tc);
// The time code of the current song's start (song-relative position 0).
_tc_hmsf GetSongStartHmsf();
