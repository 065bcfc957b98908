/*
 * Runs the connection to one unit as a small state machine driven by user commands and a periodic
 * tick. Open takes the device lock, opens both ports and goes online, which sends the requests
 * that fill the model. A closing or lost state is only recorded at first; OnPeriodical later
 * closes the ports and resets the model. Edits, MMC and project control pass through
 * GetTxMidiHandler, which swaps in a do-nothing handler while the lock switch is on, whereas
 * connect requests and library requests go straight to the output port. Each state change is
 * followed by a walk over the listeners.
 */
#include "recorder/OnlineManager.h"

#include <cstdarg>

#include "foundation/LDataStream.h"
#include "recorder/LEDBlink.h"
#include "recorder/LevelMeter.h"
#include "recorder/LibMsgParser.h"
#include "recorder/MarkerManager.h"
#include "recorder/MidiExGetter.h"
#include "recorder/PrmBindings.h"
#include "recorder/RcdrConnGeneration.h"
#include "recorder/RcdrDlgHooks.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrSingletons.h"
#include "recorder/RcdrSysEx.h"
#include "recorder/RcdrUiHooks.h"
#include "recorder/TransportCtrl.h"

// ---------------------------------------------------------------- listeners

COnlineStateListener::COnlineStateListener()
{
    // Builds the manager if it does not exist yet. A listener must therefore not be created inside
    // the manager's constructor, as that would re-enter the initialisation of the static object.
    GetOnlineManager().GetListeners().AddTail(this);
}

COnlineStateListener::COnlineStateListener(LPaneBase* pane) : m_pane(pane)
{
    GetOnlineManager().GetListeners().AddTail(this);
}

COnlineStateListener::~COnlineStateListener()
{
    // The list is null once the manager's destructor has emptied it, so a listener may outlive the
    // manager.
    if (LObjLinkerAnchor* list = GetList())
        list->Remove(this);
}

void COnlineStateListener::OnOnlineStateChanged()
{
    RcdrRedrawPaneLater(m_pane);
}

// ---------------------------------------------------------------- manager

COnlineManager::COnlineManager()
{
    // What the close at exit needs outlives the manager: the MIDI threads
    // (the remote-mode message waits on the release thread), the device
    // lists and checkers that point at the ports, and the meters it resets.
    GetThreadMidiIn();
    // Function-local statics are destroyed in reverse order of completed construction, so calling
    // these getters here makes their objects outlive the manager.
    GetThreadExBufferClear();
    GetMidiInDevices();
    GetMidiOutDevices();
    GetAurenDeviceManager();
    GetLevelMeterManager();
    SetRcdrOnlineState(ONLINE_OFFLINE);
    SetInterval(ONLINE_PERIOD_MS);
}

COnlineManager::~COnlineManager()
{
    // The tick stops first, so OnPeriodical cannot act on a connection that is being taken down.
    PausePeriodical();
    Close();
    // The sender and the connection are cleared only while they still point here, so another
    // object registered since then stays in place.
    if (GetPrmTxSender() == this)
        SetPrmTxSender(nullptr);
    if (GetAurenDeviceManager().GetConnection() == this)
        GetAurenDeviceManager().SetConnection(nullptr);
    SetOnlineMidiHandler(nullptr);
    m_listeners.RemoveAll();
}

void COnlineManager::Start()
{
    SetInterval(ONLINE_PERIOD_MS);
    ArmPeriodical();
    m_inPort.SetHandler(this, -1);
    SetOnlineMidiHandler(this);
    SetPrmTxSender(this);
    GetAurenDeviceManager().SetConnection(this);
}

bool COnlineManager::Open(LPCSTR inPortName, bool silent)
{
    CAurenDevChecker* checker = GetAurenDeviceManager().Find(inPortName);
    LMidiDevice* in = nullptr;
    LMidiDevice* out = nullptr;
    // The input port name alone identifies the unit; its checker supplies the name of the matching
    // output port.
    if (checker) {
        in = GetMidiInDevices().Find(checker->GetInPortName());
        out = GetMidiOutDevices().Find(checker->GetOutPortName());
    }
    if (!in || !out) {
        Close();
        return false;
    }
    // The lock is taken before the ports, so a unit in use elsewhere is refused without opening
    // them.
    if (!TryDeviceLock(checker, m_lock)) {
        if (!silent)
            RcdrShowStdMessage(ONLINE_TEXT_UNIT_USED, MB_ICONEXCLAMATION);
        return false;
    }
    // If only the input port opened, Close shuts it again and releases the lock just taken.
    if (!m_inPort.Open(in) || !m_outPort.Open(out)) {
        Close();
        return false;
    }
    if (GetState() != ONLINE_OPENING) {
        // Passing through ONLINE_OPENING makes the next SetState a real change even if the state
        // was already ONLINE_ONLINE; otherwise it would return early and send no connect requests.
        SetRcdrOnlineState(ONLINE_OPENING);
        SetState(ONLINE_ONLINE);
        NotifyStateChanged();
    }
    m_unitName = checker->GetUnitText();
    return true;
}

void COnlineManager::Close()
{
    // Must precede closing the output port, since SendRemoteMode does nothing once that port is
    // closed. That same test lets Close run again on a closed connection.
    SendRemoteMode(false);
    GetLevelMeterManager().PostResetAll();
    Sleep(1);
    m_inPort.Close();
    m_outPort.Close();
    // Dumps of this connection still on their way to the list worker are not
    // applied any more (the offline reset follows).
    NextRcdrConnGeneration();
    m_unitName.Assign("");
    // Released after both ports are closed, so whoever takes the lock next does not find them
    // still held here.
    m_lock.Unlock();
}

void COnlineManager::SetState(LONG state)
{
    // Setting the current state again has no effect: no second round of requests and no
    // notification.
    if (state == GetState())
        return;
    // Stored before the switch, so that nested SetState calls and the listeners already read the
    // new state.
    SetRcdrOnlineState(state);
    switch (state) {
    case ONLINE_OFFLINE:
        Close();
        break;
    case ONLINE_OPENING:
        // The nested call sends the requests and notifies; the outer call then notifies once more,
        // with the state already ONLINE_ONLINE.
        SetState(ONLINE_ONLINE);
        break;
    case ONLINE_ONLINE:
        SendConnectRequests();
        SendRemoteMode(true);
        break;
    default:
        break;
    }
    NotifyStateChanged();
}

void COnlineManager::RequestOffline()
{
    const LONG s = GetState();
    if (s == ONLINE_OFFLINE || s == ONLINE_CLOSING)
        return;
    // Stored directly, not through SetState, because the ports stay open until OnPeriodical finds
    // this state.
    SetRcdrOnlineState(ONLINE_CLOSING);
    NotifyStateChanged();
}

void COnlineManager::OnOnlineCmd()
{
    if (GetState() != ONLINE_OFFLINE)
        RcdrShowConfirm(ONLINE_TEXT_CONFIRM_OFFLINE, ONLINE_TEXT_OFFLINE_BUTTON, WM_MAINFRM_GO_OFFLINE, 0, 0);
    else
        RcdrShowUnitSelection();
}

void COnlineManager::CheckDevices()
{
    // The lists are refreshed before the index test below, which relies on their result.
    GetMidiInDevices().Refresh();
    GetMidiOutDevices().Refresh();
    GetAurenDeviceManager().Scan();
    const LONG s = GetState();
    // A connection already lost or closing is left alone, so the loss is not reported a second
    // time.
    if (s != ONLINE_OPENING && s != ONLINE_ONLINE)
        return;
    bool gone = false;
    {
        // The lock covers reading the devices and their indexes, where -1 marks a device that is
        // no longer present. It ends with this block, so SetState and the listeners run without
        // it.
        LMidiDeviceLock lock(GetMidiDeviceLock());
        const LMidiDevice* in = m_inPort.GetDevice();
        const LMidiDevice* out = m_outPort.GetDevice();
        gone = (in && in->GetIndex() == -1) || (out && out->GetIndex() == -1);
    }
    if (gone)
        SetState(ONLINE_LOST);
}

void COnlineManager::NotifyStateChanged()
{
    for (LObjLinkerNode* p = m_listeners.WalkFirst(); p; p = m_listeners.WalkNext())
        LObjLinker<COnlineStateListener>::FromNode(p)->OnOnlineStateChanged();
}

void COnlineManager::OnPeriodical()
{
    switch (GetState()) {
    case ONLINE_CLOSING:
        Close();
        // The ports are closed by now, so the Close inside SetState finds nothing left to send.
        // The model and the transport are reset last, when no new message is accepted from the
        // input port.
        SetState(ONLINE_OFFLINE);
        ResetPrmToOffline();
        GetTransportCtrl().ResetTransport();
        break;
    case ONLINE_LOST:
        // Leaves ONLINE_LOST before the message is shown, so a further tick does not show it
        // again. The tick after this one does the closing.
        SetRcdrOnlineState(ONLINE_CLOSING);
        NotifyStateChanged();
        ShowMessageF("%s", ONLINE_TEXT_CONNECTION_BROKEN);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- sending

void COnlineManager::SendTo(LMidiHandler& handler, LVariDataSysEx& message)
{
    if (message.IsEmpty())
        return;
    LMidiPacketSysEx packet(message);
    handler.OnSysEx(packet);
}

void COnlineManager::SendConnectRequests()
{
    static const int dumps[] = {LIBMSG_SYSTEM, LIBMSG_PRJ_PRM, LIBMSG_SONG_PRM};
    for (int type : dumps) {
        // Index 0 is requested for each of the three dump types.
        CVariDataSysExOstrelRQ1 msg = MakeLibRequest(type, 0);
        SendTo(m_outPort, msg);
    }
    std::uint32_t address = 0;
    int coding = 0;
    GetPrmExAddress(MakeSysTempID(0), &address, &coding);
    CVariDataSysExOstrelRQ1 sysTemp = MakeBlockRequest(address, 93);
    SendTo(m_outPort, sysTemp);
    GetPrmExAddress(PRMID_ST_PORT_LINK, &address, &coding);
    CVariDataSysExOstrelRQ1 ports = MakeBlockRequest(address, 128);
    SendTo(m_outPort, ports);
    // One request covers the count and the current number together, with whatever lies between
    // them.
    RequestPrmBlocks(PRMID_PRJ_COUNT, PRMID_PRJ_CURRENT);
    RequestPrmBlocks(PRMID_SONG_COUNT, PRMID_SONG_CURRENT);
    CVariDataSysExOstrelDT1 trans = MakeRcdrReqTrans(RCDR_REQ_TRANS_CONNECT);
    SendTo(m_outPort, trans);
}

void COnlineManager::RequestPrmBlocks(PrmID id1, PrmID id2)
{
    std::uint32_t a1 = 0;
    std::uint32_t a2 = 0;
    int coding = 0;
    const int n1 = GetPrmExAddress(id1, &a1, &coding);
    const int n2 = GetPrmExAddress(id2, &a2, &coding);
    // Without a unit address for both parameters there is no range to ask for, and nothing is
    // sent.
    if (n1 <= 0 || n2 <= 0)
        return;
    const std::uint32_t low = a1 < a2 ? a1 : a2;
    const std::uint32_t high = a1 < a2 ? a2 : a1;
    const int highSize = a1 < a2 ? n2 : n1;
    // The range runs from the lower address to the end of the higher field: addresses 0x100 and
    // 0x104 with a last field of 1 byte give 4 + 1 = 5. The parameters may be passed in either
    // order.
    CVariDataSysExOstrelRQ1 msg = MakeBlockRequest(low, high - low + static_cast<std::uint32_t>(highSize));
    SendTo(m_outPort, msg);
}

void COnlineManager::SendRemoteMode(bool on)
{
    if (!m_outPort.IsOpen())
        return;
    CVariDataSysExOstrelDT1 msg = MakeRemoteMode(on);
    // The waiting packet lets Close shut the port right after this call. It goes directly to the
    // port, so the lock switch cannot hold it back.
    LMidiPacketSysExWaitTx packet(msg);
    m_outPort.OnSysEx(packet);
}

LMidiHandler& COnlineManager::GetTxMidiHandler()
{
    // Passing true also triggers the refusal blink, so fetch this handler only when about to send,
    // not to query the lock.
    if (GetHelmLockManager().IsLocked(true))
        return m_nullHandler;
    return m_outPort;
}

void COnlineManager::RequestLibMsg(int index, int dumpType)
{
    if (!IsRcdrUiThread()) {
        // The dump type travels in wParam and the index in lParam; the main window's handler must
        // unpack them the same way.
        RcdrPostMainWnd(WM_MAINFRM_REQ_LIBMSG, static_cast<WPARAM>(dumpType), static_cast<LPARAM>(index));
        return;
    }
    CVariDataSysExOstrelRQ1 msg = MakeLibRequest(dumpType, index);
    SendTo(m_outPort, msg);
}

void COnlineManager::SendMmc(int command)
{
    CVariDataSysExMMC msg = MakeMmc(command);
    SendTo(GetTxMidiHandler(), msg);
}

void COnlineManager::SendPrmValue(PrmID id, int value)
{
    LVariDataSysEx msg = MakePrmFieldDataSet(id, value);
    if (msg.IsEmpty())
        return;   // no unit address: neither sent nor stored
    SendTo(GetTxMidiHandler(), msg);
}

void COnlineManager::SendPrmBytes(PrmID firstId, const BYTE* bytes, int length)
{
    std::uint32_t address = 0;
    int coding = 0;
    if (GetPrmExAddress(firstId, &address, &coding) <= 0 || !bytes || length <= 0)
        return;
    // Only the first parameter's address is sent; the bytes fill the addresses that follow it in
    // order.
    CVariDataSysExOstrelDT1 msg(address);
    // Raw characters, but never a byte that would end the message early.
    for (int i = 0; i < length; ++i)
        msg.AppendByte(static_cast<BYTE>(bytes[i] & 0x7F));
    // Comes after the last data byte, because the checksum covers what was appended before it.
    msg.AppendChecksum();
    SendTo(GetTxMidiHandler(), msg);
}

// ---------------------------------------------------------------- receiving

bool COnlineManager::OnSysEx(LMidiPacketSysEx& packet)
{
    // A message decoded while the connection closes belongs to no connection.
    if (!m_inPort.IsOpen())
        return true;
    return CMidiHandlerOstrel::OnSysEx(packet);
}

bool COnlineManager::IsOpenOn(const LMidiDevice* in, const LMidiDevice* out) const
{
    // Devices are compared by pointer. Both must be given, and both ports must be open on exactly
    // this pair.
    return in && out && m_inPort.IsOpen() && m_outPort.IsOpen() && m_inPort.GetDevice() == in &&
           m_outPort.GetDevice() == out;
}

void COnlineManager::GetUnitName(LVariString& name) const
{
    name = m_unitName;
}

// ---------------------------------------------------------------- globals

COnlineManager& GetOnlineManager()
{
    RcdrCheckSingletonUse("the online manager");
    static COnlineManager manager;
    return manager;
}

LMidiHandler& GetTxMidiHandler()
{
    return GetOnlineManager().GetTxMidiHandler();
}

namespace {

void SendPrjCtrl(CVariDataSysExPrjCtrl& msg)
{
    // Tested before the handler is fetched, so an empty message causes no refusal blink.
    if (msg.IsEmpty())
        return;
    LMidiPacketSysEx packet(msg);
    GetTxMidiHandler().OnSysEx(packet);
}

}  // namespace

void PrjCtrlSend(int code)
{
    CVariDataSysExPrjCtrl msg = MakePrjCtrl(code);
    SendPrjCtrl(msg);
}

void PrjCtrlLoadPrj(int index, int option)
{
    CVariDataSysExPrjCtrl msg = MakePrjCtrlLoadPrj(index, option);
    SendPrjCtrl(msg);
}

void PrjCtrlDeletePrj(int index)
{
    CVariDataSysExPrjCtrl msg = MakePrjCtrlDeletePrj(index);
    SendPrjCtrl(msg);
}

void PrjCtrlLoadSong(int index, int option)
{
    CVariDataSysExPrjCtrl msg = MakePrjCtrlLoadSong(index, option);
    SendPrjCtrl(msg);
}

void PrjCtrlDeleteSong(int index)
{
    CVariDataSysExPrjCtrl msg = MakePrjCtrlDeleteSong(index);
    SendPrjCtrl(msg);
}

// Text that is not itself a format should be passed through "%s", as OnPeriodical does; a percent
// sign in it would otherwise be read as a conversion.
void ShowMessageF(LPCSTR format, ...)
{
    LVariString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    RcdrShowStdMessage(text, 0);
}

// ---------------------------------------------------------------- offline reset

namespace {

void ResetBlock(CCurPrmRW& rw, PrmID first)
{
    const _prm_desc* desc = FindPrmDesc(first);
    // The elements of a block have consecutive identifiers starting at first. An identifier
    // without a description counts as one element.
    const int count = desc ? desc->nCount : 1;
    for (int e = 0; e < count; ++e)
        rw.ResetValue(first + e);
}

}  // namespace

void ResetPrmToOffline()
{
    // Everything below goes through the receiving object, so putting the model back sends no edits
    // to a unit.
    CCurPrmRW& rw = GetRcvPrmRW();

    rw.SetValue(PRMID_ST_REC_STATE, 0);   // the edit lock lets go
    rw.SetValue(PRMID_ST_EDIT_FLAG, 0);
    rw.ResetValue(PRMID_ST_PREVIEW);
    rw.SetValue(MakeSysTempID(21), 0);    // clamped to the recording-track minimum

    rw.ResetValue(PRMID_PRJ_CURRENT);
    rw.ResetValue(PRMID_PRJ_COUNT);
    rw.ResetValue(PRMID_SONG_CURRENT);
    rw.ResetValue(PRMID_SONG_COUNT);

    static constexpr char blanks[] = "                ";
    // The temporary name objects work on the same receiving object as the other resets.
    CPrmListenerProjNameX(&rw).SetName(blanks);
    CPrmListenerSongNameX(&rw).SetName(blanks);

    for (int block : {1, 2, 4, 5, 6, 7, 3})
        ResetBlock(rw, MakeSongID(block));

    rw.SetValue(MakeSysTempID(13), 1);    // clock unlocked
    rw.ResetValue(PRMID_PRJ_SAMPLE_FREQ);
    for (int port = 0; port < RCDR_NET_PORTS; ++port)
        rw.ResetValue(MakeSysTempID(8, 0, port));

    rw.ResetValue(MakeSysTempID(19));
    rw.ResetValue(MakeSysTempID(7, 0));
    rw.ResetValue(MakeSysTempID(23));
    rw.ResetValue(PRMID_PRJ_PLAY_MODE);
    rw.ResetValue(PRMID_ST_AB_STATE);
    rw.ResetValue(PRMID_PRJ_TC_SRC);

    // Only these three parameters are reset for each track; the loop leaves the other track
    // parameters as they are.
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        rw.ResetValue(MakeTrkID(TRK_PLAY, t));
        rw.ResetValue(MakeTrkID(TRK_SOLO, t));
        rw.ResetValue(MakeTrkID(TRK_PLAY_PERMIT, t));
    }
    for (int m = 0; m < RCDR_MARKERS; ++m)
        rw.ResetValue(MakeMarkerID(MARKER_POS, m));

    // Flagged once after all positions have changed, much as DecodeExParameters does at the end of
    // a marker data set.
    GetMarkerManager().SetDirty();
}
