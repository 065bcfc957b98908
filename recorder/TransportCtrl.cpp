/*
 * Tracks what the recorder's transport does and where it stands, and sends the operator's
 * commands. The recorder status is mapped to a transport state, and a changed state walks the
 * listener list. Time codes enter through SetCurrentTc, are kept as one atomic word and become
 * song-relative ticks in m_songPosition, the variable that play-time listeners watch. Outgoing
 * commands leave separately, as MMC through the online manager or as system-exclusive requests
 * through a MIDI handler.
 */
#include "recorder/TransportCtrl.h"

#include "midi/LMidiPacket.h"
#include "recorder/OnlineManager.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrSingletons.h"
#include "recorder/RcdrSysEx.h"

// ---------------------------------------------------------------- listeners

CTransportListener::CTransportListener(LPaneBase* button) : m_button(button)
{
    GetTransportCtrl().GetListeners().AddTail(static_cast<LObjLinker<CTransportListener>*>(this));
}

CTransportListener::~CTransportListener()
{
    // The list is taken from the node itself, so a listener that is in no list is left alone and
    // the controller is not needed here.
    LObjLinker<CTransportListener>* node = this;
    if (LObjLinkerAnchor* list = node->GetList())
        list->Remove(node);
}

void CTransportListener::OnTransportChanged()
{
    if (m_button)
        m_button->Redraw();
}

CPlayTimeListener::CPlayTimeListener(CTransportTimeListener* owner)
    : m_owner(owner), m_tc(GetTransportCtrl().GetCurrentTc())
{
    BindVar(GetTransportCtrl().GetSongPositionVar());
}

bool CPlayTimeListener::Refresh()
{
    // The base refresh runs first and unconditionally, so its cached ticks stay current even when
    // the time code alone would report the change. Hours 24 and hours 0 show why both are
    // compared: they wrap to the same ticks but differ as labels.
    const bool ticksChanged = LPrmListenerVar<DWORD>::Refresh();
    const _tc_hmsf now = GetTransportCtrl().GetCurrentTc();
    const bool tcChanged = CompareTcHmsf(now, m_tc) != 0;
    if (tcChanged)
        CopyTcHmsf(m_tc, now);
    return ticksChanged || tcChanged;
}

void CPlayTimeListener::OnPrmChanged()
{
    if (m_owner)
        m_owner->OnTransportTimeChanged();
}

CTransportTimeListener::CTransportTimeListener() : m_playTime(new CPlayTimeListener(this)) {}

CTransportTimeListener::~CTransportTimeListener()
{
    delete m_playTime;
}

// ---------------------------------------------------------------- controller

CTransportCtrl::CTransportCtrl()
{
    // The notifiers and the song-start service outlive the controller's children.
    GetPrmRwSongStart();
}

CTransportCtrl::~CTransportCtrl()
{
    m_listeners.RemoveAll();
}

void CTransportCtrl::Start()
{
    // Position and time code are set before the children are bound, so a callback that follows the
    // binding finds them already at the song start.
    LPrmListenerVar<DWORD>::StoreVar(&m_songPosition, 0);
    m_current.store(PackTc(GetSongStartHmsf()), std::memory_order_relaxed);
    m_status.SetPrm(PrmKeyOf(PRMID_ST_REC_STATE));
    m_songStartChild.Bind();
}

LONG CTransportCtrl::StateOfStatus(int status)
{
    // Status and state numbers run in different orders: status 4 becomes state 1, while status 1
    // becomes state 3.
    switch (status) {
    case 4:
        return TRNS_PLAYREC_BLINK;
    case 5:
        return TRNS_REC_BLINK;
    case 1:
        return TRNS_PLAY;
    case 2:
        return TRNS_PLAY_BLINK;
    case 3:
        return TRNS_REC;
    default:
        return TRNS_STOP;
    }
}

int CTransportCtrl::PlayLEDOf(LONG state)
{
    // Recording lights the play lamp too, while TRNS_REC_BLINK leaves it off.
    switch (state) {
    case TRNS_PLAYREC_BLINK:
    case TRNS_PLAY_BLINK:
        return TRNS_LED_BLINK;
    case TRNS_PLAY:
    case TRNS_REC:
        return TRNS_LED_ON;
    default:
        return TRNS_LED_OFF;
    }
}

int CTransportCtrl::RecLEDOf(LONG state)
{
    switch (state) {
    case TRNS_PLAYREC_BLINK:
    case TRNS_REC_BLINK:
        return TRNS_LED_BLINK;
    case TRNS_REC:
        return TRNS_LED_ON;
    default:
        return TRNS_LED_OFF;
    }
}

void CTransportCtrl::OnPrmChanged()
{
    const LONG state = StateOfStatus(m_status.GetValue());
    if (state == m_state)
        return;
    // Stored before the listeners are told, because they read the new state back through
    // GetTransportState or the lamp getters.
    m_state = state;
    NotifyListeners();
}

void CTransportCtrl::OnChildChanged(LPrmListener* child)
{
    // A moved song start leaves the absolute time code alone and changes only its distance from
    // the start, so nothing is forced and equal ticks stay unannounced.
    if (child == &m_songStartChild)
        UpdateSongPosition(false);
    else if (child == &m_status)
        OnPrmChanged();
}

void CTransportCtrl::NotifyListeners()
{
    m_listeners.Walk<CTransportListener>([](CTransportListener* l) { l->OnTransportChanged(); });
}

std::uint64_t CTransportCtrl::PackTc(const _tc_hmsf& tc)
{
    const auto field = [](LONG v, int shift) {
        // Going through 16 unsigned bits keeps a negative number from spreading its sign into the
        // higher fields. 01:02:03.04 packs to 0x0001000200030004.
        return static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)) << shift;
    };
    return field(tc.hours, 48) | field(tc.minutes, 32) | field(tc.seconds, 16) | field(tc.frames, 0);
}

_tc_hmsf CTransportCtrl::UnpackTc(std::uint64_t packed)
{
    const auto field = [packed](int shift) {
        // The signed 16-bit step restores negative numbers: 0xFFFF comes back as -1, not 65535.
        return static_cast<LONG>(static_cast<std::int16_t>(static_cast<std::uint16_t>(packed >> shift)));
    };
    return {field(48), field(32), field(16), field(0)};
}

void CTransportCtrl::SetCurrentTc(const _tc_hmsf& tc)
{
    const std::uint64_t packed = PackTc(tc);
    // One exchange stores the new time code and yields the old one, so readers can't see hours of
    // one with frames of another. It must come before UpdateSongPosition, which reads the word
    // back.
    const std::uint64_t old = m_current.exchange(packed, std::memory_order_relaxed);
    UpdateSongPosition(old != packed);
}

_tc_hmsf CTransportCtrl::GetCurrentTc() const
{
    return UnpackTc(m_current.load(std::memory_order_relaxed));
}

void CTransportCtrl::UpdateSongPosition(bool force)
{
    // Stored and marked without a listener: binding one would join a notifier bucket, which only the
    // UI thread may touch.
    LPrmListenerVar<DWORD>::StoreVar(&m_songPosition, static_cast<int>(GetSongTicks(GetCurrentTc())), force);
}

void CTransportCtrl::ResetTransport()
{
    if (m_state != TRNS_STOP) {
        m_state = TRNS_STOP;
        NotifyListeners();
    }
    // The start is refreshed before GetSongStartHmsf reads it; in the other order the position
    // could land on the previous start.
    GetPrmRwSongStart().RefreshNow();
    SetCurrentTc(GetSongStartHmsf());
}

DWORD CTransportCtrl::GetSongPosition() const
{
    // atomic_ref needs a non-const object, hence the cast; the load writes nothing.
    return std::atomic_ref<DWORD>(const_cast<DWORD&>(m_songPosition)).load(std::memory_order_relaxed);
}

CTransportCtrl& GetTransportCtrl()
{
    RcdrCheckSingletonUse("the transport controller");
    // Built on first use, so a listener created before Start already has a list to join.
    static CTransportCtrl ctrl;
    return ctrl;
}

// ---------------------------------------------------------------- time-code helpers

DWORD GetSongTicks(const _tc_hmsf& tc)
{
    CTimeCodeCurPrj t;
    // The start must be set before GetTicks subtracts it. At 48 kHz a tick is 1 ms: with the start
    // at 3,600,000, position 3,601,000 gives 1,000, and position 3,599,000 wraps by a day to
    // 86,399,000.
    t.SetSongStart(ReadSongStart());
    t.SetHmsf(tc);
    return t.GetTicks();
}

_tc_hmsf GetSongStartHmsf()
{
    CTimeCodeCurPrj t;
    t.SetSongStart(ReadSongStart());
    t.SetTicks(0);
    return t.GetHmsf();
}

void CopyTcHmsf(_tc_hmsf& to, const _tc_hmsf& from)
{
    to = from;
}

int CompareTcHmsf(const _tc_hmsf& a, const _tc_hmsf& b)
{
    const LONG x[4] = {a.hours, a.minutes, a.seconds, a.frames};
    const LONG y[4] = {b.hours, b.minutes, b.seconds, b.frames};
    for (int i = 0; i < 4; ++i) {
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

// ---------------------------------------------------------------- song length

CPrmListenerSongLength::CPrmListenerSongLength(LPrmListener* parent, LPaneBase* pane)
    : CPrmListener(parent)
{
    SetPane(pane);
    SetPrm(PrmKeyOf(PRMID_SONG_LENGTH));
}

DWORD CPrmListenerSongLength::RecordingLength(DWORD songPosition)
{
    DWORD length = GetSongTicks(_tc_hmsf{0, 5, 0, 0});
    // With a first length of 300,000 and a song position of 400,000, it doubles to 600,000 and
    // then 1,200,000, whose half is no longer below the position. The zero test ends the loop if
    // the length starts at zero or doubling overflows to it, since zero would never grow.
    while (length != 0 && length / 2 < songPosition)
        length *= 2;
    return length;
}

int CPrmListenerSongLength::GetValue()
{
    CTransportCtrl& ctrl = GetTransportCtrl();
    // Both are read afresh on each call, so the value follows the recording without a cached
    // length.
    if (ctrl.GetTransportState() == TRNS_REC)
        return static_cast<int>(RecordingLength(ctrl.GetSongPosition()));
    return CPrmListener::GetValue();
}

// ---------------------------------------------------------------- senders

void TrnsStop()
{
    GetOnlineManager().SendMmc(MMC_STOP);
}

void TrnsPlay()
{
    GetOnlineManager().SendMmc(MMC_DEFERRED_PLAY);
}

void TrnsPlayStop()
{
    // Relies on the numeric order of the states: stop and the two states 1 and 2 send play, while
    // playing, blinking play and recording send stop. Renumbering the constants would change this.
    if (GetTransportCtrl().GetTransportState() < TRNS_PLAY)
        TrnsPlay();
    else
        TrnsStop();
}

void TrnsRec()
{
    GetOnlineManager().SendMmc(MMC_RECORD_STROBE);
}

namespace {

// The count includes the code byte and must be 1 to 5, the size of the buffer. The code is passed
// apart from its data, so a count of 1 sends no data bytes.
void SendReqTrans(LMidiHandler& handler, const BYTE* bytes, int count)
{
    // A byte with the top bit set would end the message early.
    BYTE data[5];
    for (int i = 0; i < count; ++i)
        data[i] = static_cast<BYTE>(bytes[i] & 0x7F);
    CVariDataSysExOstrelDT1 msg = MakeRcdrReqTrans(data[0], data + 1, count - 1);
    LMidiPacketSysEx packet(msg);
    handler.OnSysEx(packet);
}

}  // namespace

void SendRcdrReqTransTo(LMidiHandler& handler, int code)
{
    const BYTE bytes[1] = {static_cast<BYTE>(code)};
    SendReqTrans(handler, bytes, 1);
}

void SendRcdrReqTrans(int code)
{
    SendRcdrReqTransTo(GetTxMidiHandler(), code);
}

void SendRcdrReqTransValue(int code, int value)
{
    // Only the low seven bits of the value survive the masking in SendReqTrans: 200 goes out as
    // 72.
    const BYTE bytes[2] = {static_cast<BYTE>(code), static_cast<BYTE>(value)};
    SendReqTrans(GetTxMidiHandler(), bytes, 2);
}

void SendRcdrReqTransLocate(DWORD position)
{
    // Each cast may leave a stray eighth bit, which SendReqTrans clears. Position 1000 becomes 17,
    // 0, 0, 7, 104, as 7 * 128 + 104 = 1000. A full day at 96 kHz, 172,800,000 ticks, still fits
    // in 28 bits.
    const BYTE bytes[5] = {RCDR_REQ_TRANS_LOCATE, static_cast<BYTE>(position >> 21), static_cast<BYTE>(position >> 14),
                           static_cast<BYTE>(position >> 7), static_cast<BYTE>(position)};
    SendReqTrans(GetTxMidiHandler(), bytes, 5);
}

void TrnsLocate(DWORD ticks)
{
    SendRcdrReqTransLocate(ticks);
}
