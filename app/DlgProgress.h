// "Now processing..." dialogs: one that follows a project-control command of
// the unit (range, position, done code, time-out), one over a worker thread,
// and the popup that shows the unit busy with a process of its own. The
// processing manager hands the unit's processing notices to the open ones.
// UI thread, except a worker's DoWork.
#pragma once

#include "foundation/LObjLinker.h"
#include "foundation/LPeriodical.h"
#include "foundation/LThread.h"
#include "foundation/LVariString.h"
#include "panes/LWindow.h"
#include "platform/afxcmn.h"
#include "recorder/MidiHandlerOstrel.h"

constexpr UINT IDD_PROGRESS = 514;
constexpr int IDC_PROGRESS_BAR = 1060;
constexpr int IDC_PROGRESS_OFFLINE = 3;
// To the dialog: wParam 1, lParam the worker's result.
constexpr UINT WM_PROGRESS_THREAD_DONE = WM_APP + 2;

// Told of the unit's processing notices; joins the tail of one list.
class CProcessingMsgHandler : public LObjLinker<CProcessingMsgHandler> {
public:
    CProcessingMsgHandler();
    CProcessingMsgHandler(const CProcessingMsgHandler&) = delete;
    CProcessingMsgHandler& operator=(const CProcessingMsgHandler&) = delete;
    ~CProcessingMsgHandler() override;

    virtual bool OnProcessingStart() { return false; }
    virtual bool OnProcessingEnd() { return false; }

    static LObjLinkerAnchor& List();
};

// Shows the processing popup 200 ms after a start notice no dialog took.
class CProcessingManager : public LHMIPeriodical {
public:
    CProcessingManager();
    void OnStart();
    void OnEnd();
    void OnPeriodical() override;
};
CProcessingManager& GetProcessingManager();

class CDlgProgress;

// Work on a thread of its own under a progress dialog.
class CThreadWithProgress : public LThread {
public:
    // On the worker thread; 0 for success. Touches no window.
    virtual int DoWork() = 0;
    // On the UI thread, after the thread has been joined and the dialog closed.
    virtual void OnDone(WPARAM wParam, int result) = 0;

    // Does the work instead of a message loop, then tells the dialog.
    int Run() override;

private:
    friend class CDlgProgress;
    HWND m_dialog = nullptr;   // set before the thread starts
};

class CDlgProgress : public LFrameDialog, public LHMIPeriodical, public CProcessingMsgHandler {
public:
    explicit CDlgProgress(LWindow* parent);
    ~CDlgProgress() override;

    // Owned from now on; started when the dialog opens.
    void AttachWorker(CThreadWithProgress* worker) { m_worker = worker; }
    CThreadWithProgress* GetWorker() const { return m_worker; }
    // In 100 ms ticks; 0: no time-out.
    void SetTimeoutCount(int ticks) { m_timeoutCount = ticks; }
    int GetTimeoutCount() const { return m_timeoutCount; }
    int GetCountdown() const { return m_timeoutCountdown; }
    void SetShowOffline(bool show) { m_showOffline = show; }
    bool IsFinished() const { return m_finished; }

    // Stops, joins and deletes the worker, if any.
    void StopThread();
    // Leaves the marquee: a bar from 0 to n.
    void SetRange(int n);

    virtual void OnTimeout() {}

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // There is no way out but Offline.
    void OnCancel() override {}
    void OnPeriodical() override;
    bool OnProcessingStart() override;

    CProgressCtrl m_progress;
    LDialogItemButton m_offline;
    LDialogItemButton m_close;

    afx_msg void OnOffline();
    afx_msg LRESULT OnThreadDone(WPARAM wParam, LPARAM lParam);

protected:
    // Closes once: later results, time-outs and clicks find it finished.
    void CloseFinished();

    DECLARE_MESSAGE_MAP()

    CThreadWithProgress* m_worker = nullptr;
    int m_timeoutCount = 0;
    int m_timeoutCountdown = 0;
    bool m_showOffline = false;
    bool m_finished = false;
};

// Follows one project-control command to its done result.
class CDlgProgressPrjCtrl : public CDlgProgress, public CPrjCtrlResListener {
public:
    // The unit answers a project-control command within 30 s.
    static constexpr int TIMEOUT_TICKS = 300;

    explicit CDlgProgressPrjCtrl(LWindow* parent);

    bool OnPrjCtrlResult(int command, int kind, int value) override;
    void OnTimeout() override;
    virtual void Finish(int code);
    virtual void GetResultText(int code, LVariString& text);

    int GetCommand() const { return m_command; }

protected:
    int m_command = -1;
    LVariString m_failureText;
};

// Initialises the items of the project's tracks on the unit.
class CDlgProgressInit : public CDlgProgressPrjCtrl {
public:
    CDlgProgressInit(LWindow* parent, int itemFlags);
    BOOL OnInitDialog() override;

private:
    int m_itemFlags;
};

// The unit is busy with a process of its own.
class CDlgProgressUnknown : public CDlgProgress {
public:
    explicit CDlgProgressUnknown(LWindow* parent);
    bool OnProcessingEnd() override;
};
