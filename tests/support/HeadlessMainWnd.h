// A main window without a window: runs on the test's thread, registered as
// the UI thread, and does for the recorder layer what the main window does:
// it takes the main-window messages, runs the 10 ms tick (recorder-parameter
// notifier flush, program-variable notifier flush, periodical service, queued
// pane redraws, device-scan countdown), re-scans for units after a device
// change, and makes the application's and the window's start-up and exit
// calls in their order.
//
// Time: with the platform's test clock on, every 10 ms of PlatformAdvanceClock
// (called on this thread) first handles the queued messages and then runs one
// tick. Without it, tests call Pump and Tick themselves.
//
// Extending it: the start-up, exit and message steps that belong to objects
// not written yet are slots of HeadlessMainWndSteps. DefaultHeadlessSteps()
// fills every slot whose object exists; when an object arrives, fill its slot
// there (see HeadlessMainWnd.cpp). Tests may replace any slot, or any message
// handler with SetHandler.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/LPrmListener.h"
#include "platform/mmsystem.h"
#include "platform/testclock.h"
#include "recorder/RcdrMainWnd.h"
#include "tests/support/HeadlessUiFakes.h"

struct HeadlessMainWndSteps {
    // Application start-up before the window (after the program-variable
    // notifier became current): CPrmRwSongStart::Start.
    std::function<void()> startSongStart;
    // Window creation, after the 10 ms timer, in this order:
    // CLevelMeterManager::Start, CTransportCtrl::Start, the marker manager's
    // listener on 0x08700000, ResetPrmToOffline.
    std::function<void()> startLevelMeters;
    std::function<void()> startTransport;
    std::function<void()> bindMarkers;
    std::function<void()> resetPrmToOffline;
    // Application start-up after the window: CLibMsgManager::Start, then
    // COnlineManager::Start; then the device scan is armed (armDeviceScan).
    std::function<void()> startListWorker;
    std::function<void()> startOnlineManager;
    bool armDeviceScan = true;

    // COnlineManager::CheckDevices: the countdown's scan and a resume.
    // Default: refresh both device lists, then CAurenDeviceManager::Scan.
    std::function<void()> checkDevices;
    // Power suspend or standby, before the checkers are deleted
    // (online: COnlineManager::RequestOffline and one OnPeriodical).
    std::function<void()> suspend;

    // Exit, after the checkers are deleted, in this order:
    // COnlineManager::Close (the default also sets the state back to offline,
    // so the next window starts as a new run), the list worker's stop, the level
    // meters' stop.
    std::function<void()> closeOnline;
    std::function<void()> stopListWorker;
    std::function<void()> stopLevelMeters;

    // Message steps (UI thread). A step given a heap object owns it.
    // WM_MAINFRM_OPEN_UNIT: COnlineManager::Open (port name, not silent).
    std::function<void(const LVariString& inPortName)> openUnit;
    // WM_MAINFRM_GO_OFFLINE: to ONLINE_CLOSING and NotifyStateChanged.
    std::function<void()> goOffline;
    // WM_MAINFRM_REQ_LIBMSG: COnlineManager::RequestLibMsg (index, dump type).
    std::function<void(int index, int dumpType)> requestLibMsg;
    // WM_MAINFRM_PRJCTRL_RESULT: CPrjCtrlResListener::NotifyAll (kind, command, value).
    std::function<void(int kind, int command, int value)> deliverPrjCtrlResult;
    // WM_MAINFRM_REMOTE_REQUEST: SendRcdrReqTransTo with the code (lock-checked).
    std::function<void(int code)> remoteRequest;
    // The list hand-overs (WM_MAINFRM_PRJLIST_READY, _PRJ_ENTRY,
    // _SONGLIST_READY, _SONG_ENTRY): CGenListManager::SetList / SetEntry.
    // While a slot is empty the window refuses that message, so its poster
    // keeps (and frees) the object.
    std::function<void(LPARAM list)> prjListReady;
    std::function<void(int index, LPARAM entry)> prjEntry;
    std::function<void(LPARAM list)> songListReady;
    std::function<void(int index, LPARAM entry)> songEntry;
};

// What exists now; later subsystems fill their slots here.
HeadlessMainWndSteps DefaultHeadlessSteps();

class HeadlessMainWnd : private PlatformClockListener {
public:
    struct Message {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    struct Alert {
        bool show = false;
        int source = 0;
        int code = 0;
    };
    using Handler = std::function<void(WPARAM, LPARAM)>;

    // Start-up on the calling thread, which becomes the UI thread. One at a time.
    explicit HeadlessMainWnd(HeadlessMainWndSteps steps = DefaultHeadlessSteps());
    // Exit: checkers deleted, the exit steps, then the window goes; messages
    // still queued are handled first (so heap objects reach their owners).
    ~HeadlessMainWnd() override;
    HeadlessMainWnd(const HeadlessMainWnd&) = delete;
    HeadlessMainWnd& operator=(const HeadlessMainWnd&) = delete;

    // Any thread; what the recorder layer's posting hook calls.
    bool Post(UINT message, WPARAM wParam, LPARAM lParam);

    // UI thread.
    // Handles every queued message, also those posted meanwhile; the count.
    int Pump();
    // Pumps until done() holds; waits (real time, bounded) for posts between tries.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);
    // One timer tick.
    void Tick();
    void ArmDeviceScan() { m_scanCountdown = 1; }
    // While held, the clock's ticks leave the queue alone (Pump still works).
    void HoldMessages(bool hold) { m_holdMessages = hold; }
    int GetScanCountdown() const { return m_scanCountdown; }
    // As WM_DEVICECHANGE: an arrival or removal of a capture-class interface
    // arms the scan. MIDI device notices come here on the UI thread.
    void OnDeviceChange(UINT event, bool captureInterface = true);
    // As WM_POWERBROADCAST: suspend / standby and resume.
    void OnPowerBroadcast(UINT event);
    // Replaces the window's handling of one message (the handler owns a heap
    // object in lParam).
    void SetHandler(UINT message, Handler handler);
    const HeadlessMainWndSteps& Steps() const { return m_steps; }

    FakeUiHooks& Ui() { return m_ui; }
    // Every message handled, in order.
    const std::vector<Message>& Handled() const { return m_handled; }
    int HandledCount(UINT message) const;
    int TickCount() const { return m_ticks; }
    int ScanCount() const { return m_scans; }
    // Every unit the window was asked to open, in order.
    const std::vector<std::string>& OpenRequests() const { return m_openRequests; }
    const std::vector<Alert>& Alerts() const { return m_alerts; }
    // Processing notices (alert source 5): true for a start, false for an end.
    const std::vector<bool>& ProcessingNotices() const { return m_processing; }

    static constexpr DWORD kTimerMs = 10;
    static constexpr UINT PBT_APMSUSPEND = 4;
    static constexpr UINT PBT_APMSTANDBY = 5;
    static constexpr UINT PBT_APMRESUMESUSPEND = 7;
    static constexpr UINT PBT_APMRESUMESTANDBY = 8;

private:
    bool NextDueAfter(std::uint64_t now, std::uint64_t* due) override;
    void OnClockAdvanced(std::uint64_t now) override;

    void OnCreate();
    void CheckDevices();
    void Dispatch(const Message& m);
    void DefaultHandler(const Message& m);
    static void CALLBACK DeviceChangeProc(UINT change, DWORD_PTR instance);

    HeadlessMainWndSteps m_steps;
    FakeUiHooks m_ui;
    DWORD m_threadId = 0;
    std::map<UINT, Handler> m_handlers;
    DWORD_PTR m_deviceNotify = 0;
    LPrmNotifier* m_previousVarNotifier = nullptr;
    int m_scanCountdown = 0;
    std::uint64_t m_nextDue = 0;
    bool m_timerOn = false;
    bool m_inTick = false;
    bool m_holdMessages = false;

    std::vector<Message> m_handled;
    int m_ticks = 0;
    int m_scans = 0;
    std::vector<std::string> m_openRequests;
    std::vector<Alert> m_alerts;
    std::vector<bool> m_processing;
};
