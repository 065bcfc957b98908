// The connection to one recorder: its MIDI ports, its device lock and name,
// and the online state the whole user interface follows. It opens the unit the
// online dialog chose, sends the connect-time requests, receives everything the
// unit sends, carries every message to the unit (through the lock switch where
// the message changes the unit), notices a vanished device and closes the
// connection with the offline reset of the model.
//
// Everything but the receiving runs on the UI thread; the online state is read
// on any thread.
#pragma once

#include "foundation/LObjLinker.h"
#include "foundation/LPaneBase.h"
#include "foundation/LPeriodical.h"
#include "foundation/LVariString.h"
#include "midi/LMidiPortInput.h"
#include "midi/LMidiPortOutput.h"
#include "platform/windef.h"
#include "recorder/AurenDevice.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/RcdrOnlineState.h"

class LVariDataSysEx;

constexpr int ONLINE_IN_BUFFERS = 128;
constexpr double ONLINE_PERIOD_MS = 100.0;

// Transport request of the connect sequence.
constexpr int RCDR_REQ_TRANS_CONNECT = 22;

constexpr LPCSTR ONLINE_TEXT_UNIT_USED = "This unit is already used.\t";
constexpr LPCSTR ONLINE_TEXT_CONNECTION_BROKEN = "The USB connection was broken.\t";
constexpr LPCSTR ONLINE_TEXT_CONFIRM_OFFLINE = "Are you sure you want to change to Offline state?";
constexpr LPCSTR ONLINE_TEXT_OFFLINE_BUTTON = "Offline";

// Told whenever the online state changed (UI thread). Joins the tail of the
// online manager's list when built and leaves it when destroyed.
class COnlineStateListener : public LObjLinker<COnlineStateListener> {
public:
    COnlineStateListener();
    explicit COnlineStateListener(LPaneBase* pane);
    COnlineStateListener(const COnlineStateListener&) = delete;
    COnlineStateListener& operator=(const COnlineStateListener&) = delete;
    ~COnlineStateListener() override;

    // Default: one delayed redraw of the pane, if any.
    virtual void OnOnlineStateChanged();

    LPaneBase* GetOnlinePane() const { return m_pane; }

private:
    LPaneBase* m_pane = nullptr;
};

class COnlineManager : public LHMIPeriodical,
                       public CMidiHandlerOstrel,
                       public CAurenDevConnection,
                       public CPrmTxSender {
public:
    COnlineManager();
    // Closes the connection once more before the ports and the lock go.
    ~COnlineManager() override;

    // Once, before any port is open: the 100 ms periodical, the handler in all
    // 17 slots of the input port, and the manager as the builders' device ID,
    // the checkers' connection and the edits' sender.
    void Start();

    LONG GetState() const { return GetRcdrOnlineState(); }
    bool IsOnline() const { return GetState() == ONLINE_ONLINE; }
    bool IsOpening() const { return GetState() == ONLINE_OPENING; }

    // Opens the unit whose checker has this input port name and goes online.
    // silent only keeps the message about a unit used elsewhere from showing.
    bool Open(LPCSTR inPortName, bool silent);
    // Closes the ports and releases the lock; the state is left alone. Safe on
    // a closed connection.
    void Close();
    void SetState(LONG state);
    // To ONLINE_CLOSING (the next tick closes), unless offline or closing.
    void RequestOffline();
    // The Online/Offline command: the offline question while connected, else
    // the unit-selection dialog.
    void OnOnlineCmd();
    // Refreshes the device lists, scans for units and notices a vanished device.
    void CheckDevices();
    void NotifyStateChanged();

    // The 100 ms tick: closes a closing connection, reports a lost one.
    void OnPeriodical() override;

    // A library request, without the lock test. Off the UI thread it is posted
    // to the main window, which calls it again.
    void RequestLibMsg(int index, int dumpType);
    // MIDI Machine Control, through the lock test.
    void SendMmc(int command);

    // The handler for messages that change the unit: the sender, or while the
    // lock switch is on the do-nothing handler (and the refusal blink).
    LMidiHandler& GetTxMidiHandler();
    // The sender to the unit, without the lock test (the connect sequence).
    LMidiHandler& GetSenderHandler() { return m_outPort; }
    LMidiHandler& GetNullHandler() { return m_nullHandler; }

    // Received messages are dropped while the input port is not open.
    bool OnSysEx(LMidiPacketSysEx& packet) override;

    // For the checkers.
    bool IsOpenOn(const LMidiDevice* in, const LMidiDevice* out) const override;
    void GetUnitName(LVariString& name) const override;

    // An edit while online (the transmitting read/write object).
    void SendPrmValue(PrmID id, int value) override;
    void SendPrmBytes(PrmID firstId, const BYTE* bytes, int length) override;

    const LVariString& GetUnitNameText() const { return m_unitName; }
    LMidiPortInput& GetInputPort() { return m_inPort; }
    LMidiPortOutput& GetOutputPort() { return m_outPort; }
    const CMutexAurenDev& GetDeviceLock() const { return m_lock; }
    LObjLinkerAnchor& GetListeners() { return m_listeners; }

protected:
    void SendConnectRequests();
    void RequestPrmBlocks(PrmID id1, PrmID id2);
    // Waits until the driver has sent it; nothing while the port is closed.
    void SendRemoteMode(bool on);
    // A finished message through a handler.
    static void SendTo(LMidiHandler& handler, LVariDataSysEx& message);

private:
    LMidiPortInput m_inPort{ONLINE_IN_BUFFERS};
    LMidiPortOutput m_outPort;
    CMutexAurenDev m_lock;
    LVariString m_unitName;
    LMidiHandler m_nullHandler;
    LObjLinkerAnchor m_listeners;   // COnlineStateListener
};

COnlineManager& GetOnlineManager();
// GetOnlineManager().GetTxMidiHandler().
LMidiHandler& GetTxMidiHandler();

// Project control, through the lock test: save project (3) or auto map (19)
// with six operand bytes 0, load and delete of a project or a song.
void PrjCtrlSend(int code);
void PrjCtrlLoadPrj(int index, int option);
void PrjCtrlDeletePrj(int index);
void PrjCtrlLoadSong(int index, int option);
void PrjCtrlDeleteSong(int index);

// Formats the text and shows it in the program's message box, style 0.
void ShowMessageF(LPCSTR format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The unit-dependent part of the model back to its offline values, through
// the receiving read/write object (nothing is sent).
void ResetPrmToOffline();
