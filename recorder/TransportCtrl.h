// The transport controller: what the recorder's transport is doing (the six transport states derived
// from the unit's recorder state, and their lamps), the unit's current position as received in MIDI
// time code and MMC locate messages, the song-relative play position that the transport-time listeners
// watch as a program variable, and the senders of the operator's transport commands.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/LObjLinker.h"
#include "foundation/LPaneBase.h"
#include "foundation/LPrmListener.h"
#include "platform/windef.h"
#include "recorder/PrmBindings.h"
#include "recorder/SongStart.h"
#include "recorder/TimeCode.h"

class LMidiHandler;

// Transport states.
constexpr LONG TRNS_STOP = 0;
constexpr LONG TRNS_PLAYREC_BLINK = 1;
constexpr LONG TRNS_REC_BLINK = 2;
constexpr LONG TRNS_PLAY = 3;
constexpr LONG TRNS_PLAY_BLINK = 4;
constexpr LONG TRNS_REC = 5;

// Lamp values; a blinking lamp follows the default LED blink server.
constexpr int TRNS_LED_OFF = 0;
constexpr int TRNS_LED_ON = 1;
constexpr int TRNS_LED_BLINK = 2;

// Transport request codes (data sets to 09 10 00 00). 22 is the connect sequence's
// (RCDR_REQ_TRANS_CONNECT).
enum {
    RCDR_REQ_TRANS_SONG_TOP = 4,
    RCDR_REQ_TRANS_SET = 5,
    RCDR_REQ_TRANS_CLEAR = 6,
    RCDR_REQ_TRANS_TO_START = 7,
    RCDR_REQ_TRANS_TO_END = 8,
    RCDR_REQ_TRANS_CALL = 9,
    RCDR_REQ_TRANS_PREVIEW_ON = 10,
    RCDR_REQ_TRANS_PREVIEW_OFF = 11,
    RCDR_REQ_TRANS_SONG_PREV = 12,
    RCDR_REQ_TRANS_SONG_NEXT = 13,
    RCDR_REQ_TRANS_PLAY_MODE = 14,
    RCDR_REQ_TRANS_AB = 15,
    RCDR_REQ_TRANS_LOCATE = 17,
    RCDR_REQ_TRANS_SOLO_CLEAR = 21,
    RCDR_REQ_TRANS_MARKER_UPDATE = 23,
};

// Told when the transport state changed (UI thread). Joins the controller's list when built and leaves
// it when destroyed.
class CTransportListener : public LObjLinker<CTransportListener> {
public:
    explicit CTransportListener(LPaneBase* button = nullptr);
    CTransportListener(const CTransportListener&) = delete;
    CTransportListener& operator=(const CTransportListener&) = delete;
    ~CTransportListener() override;

    // Default: redraws the button, if any.
    virtual void OnTransportChanged();

    LPaneBase* GetButton() const { return m_button; }

private:
    LPaneBase* m_button;
};

class CTransportTimeListener;

// Watches the song-position variable for its CTransportTimeListener; also reports a change when the
// current position's four numbers changed with the ticks equal.
class CPlayTimeListener : public LPrmListenerVar<DWORD> {
public:
    explicit CPlayTimeListener(CTransportTimeListener* owner);

    bool Refresh() override;
    // Tells the owner.
    void OnPrmChanged() override;

    const _tc_hmsf& GetCachedTc() const { return m_tc; }

private:
    CTransportTimeListener* m_owner;
    _tc_hmsf m_tc;
};

// Told on the UI tick when the play position changed.
class CTransportTimeListener {
public:
    CTransportTimeListener();
    CTransportTimeListener(const CTransportTimeListener&) = delete;
    CTransportTimeListener& operator=(const CTransportTimeListener&) = delete;
    virtual ~CTransportTimeListener();

    virtual void OnTransportTimeChanged() {}

    CPlayTimeListener& GetPlayTimeListener() { return *m_playTime; }

private:
    CPlayTimeListener* m_playTime;  // owned
};

class CTransportCtrl : public LPrmListener {
public:
    CTransportCtrl();
    ~CTransportCtrl() override;

    // Once, when the main window is created: position at the song start (song position 0), the status
    // and song-start children bound.
    void Start();

    // The recorder state changed: the transport state follows, listeners told when it moved.
    void OnPrmChanged() override;
    void OnChildChanged(LPrmListener* child) override;
    void NotifyListeners();

    // A new current position (the MIDI-in thread, or the reset): stored in one atomic word, then the
    // song position follows; the listeners are told when the four numbers changed, even if the
    // song-relative ticks did not. Builds no listener, so it may run on any thread.
    void SetCurrentTc(const _tc_hmsf& tc);
    _tc_hmsf GetCurrentTc() const;

    // Song position = the song-relative ticks of the current position; a change (or force) is announced
    // through the program-variable notifier. Any thread.
    void UpdateSongPosition(bool force);
    // After going offline: stopped, the song start re-read, the position at the song start.
    void ResetTransport();

    LONG GetTransportState() const { return m_state; }
    int GetPlayLED() const { return PlayLEDOf(m_state); }
    int GetRecLED() const { return RecLEDOf(m_state); }
    DWORD GetSongPosition() const;
    // The frame-snapped song start in ticks.
    DWORD GetSongStart() { return static_cast<DWORD>(m_songStartChild.GetValue()); }
    // The program variable the transport-time listeners bind to.
    DWORD* GetSongPositionVar() { return &m_songPosition; }
    LObjLinkerAnchor& GetListeners() { return m_listeners; }

    // The unit's recorder state to a transport state (any unknown value stops).
    static LONG StateOfStatus(int status);
    static int PlayLEDOf(LONG state);
    static int RecLEDOf(LONG state);

    // Four numbers in one word, 16 bits each.
    static std::uint64_t PackTc(const _tc_hmsf& tc);
    static _tc_hmsf UnpackTc(std::uint64_t packed);

private:
    LONG m_state = TRNS_STOP;
    // Written on the MIDI-in thread and by the reset on the UI thread, read on the UI thread.
    std::atomic<std::uint64_t> m_current{0};
    // Only through atomic_ref (LPrmListenerVar reads it the same way).
    DWORD m_songPosition = 0;
    CPrmListener m_status{static_cast<LPrmListener*>(this)};
    CPrmListenerSongStart m_songStartChild{this, false};
    LObjLinkerAnchor m_listeners;  // CTransportListener
};

CTransportCtrl& GetTransportCtrl();

// Song-relative ticks of an absolute time code of the current project and song. Any thread: it reads
// the project's type and sample rate and the snapped song start atomically and builds no listener.
DWORD GetSongTicks(const _tc_hmsf& tc);
// The time code of the current song's start (song-relative position 0). Any thread.
_tc_hmsf GetSongStartHmsf();
void CopyTcHmsf(_tc_hmsf& to, const _tc_hmsf& from);
// 0 when the four numbers are equal; else the sign of the first that differs (hours first).
int CompareTcHmsf(const _tc_hmsf& a, const _tc_hmsf& b);

// The song length as the time bar shows it: the parameter, except while recording, when it is five
// minutes of the current song's time code, doubled until half of it is past the song position. It
// follows the transport state and the play position, telling its parent on a change.
class CPrmListenerSongLength : public CPrmListener, public CTransportTimeListener, public CTransportListener {
public:
    explicit CPrmListenerSongLength(LPrmListener* parent = nullptr, LPaneBase* pane = nullptr);

    int GetValue() override;
    void OnTransportTimeChanged() override { OnNotify(); }
    void OnTransportChanged() override { OnNotify(); }

    // The recording length for a song position.
    static DWORD RecordingLength(DWORD songPosition);
};

// ---- senders (UI thread) ----

// MIDI Machine Control through the online manager (nothing but the refusal blink while locked).
void TrnsStop();
void TrnsPlay();
// Deferred play while the state is below TRNS_PLAY, else stop.
void TrnsPlayStop();
void TrnsRec();

// A transport request with the one code byte through the given handler.
void SendRcdrReqTransTo(LMidiHandler& handler, int code);
// Through GetTxMidiHandler: the online manager's sender, or while locked nothing and the refusal blink.
void SendRcdrReqTrans(int code);
void SendRcdrReqTransValue(int code, int value);
// Code 17 and the position's 28 low bits, bits 21-27 first.
void SendRcdrReqTransLocate(DWORD position);
// Locates the unit to song-relative ticks.
void TrnsLocate(DWORD ticks);
