/*
 * Runs the "Now processing..." dialogs from opening to close. A dialog joins the list of
 * processing handlers on construction, so a start notice goes to an open one, and only when there
 * is none does the manager's countdown bring up the popup. Progress comes either from a worker
 * thread, as a posted message, or from the unit's project-control results, which move the bar and
 * end in Finish. Once CloseFinished has set m_finished, later results of the unit are ignored.
 */
#include "app/DlgProgress.h"

#include <iterator>

#include "app/DlgMessage.h"
#include "app/MainFrame.h"
#include "panes/LMouseHandler.h"
#include "platform/app_resource.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrSysEx.h"

namespace {

// Close and Offline lack WS_VISIBLE, so both start hidden; OnInitDialog shows Offline when
// m_showOffline is set.
const PlatformDlgItem kProgressItems[] = {
    {PROGRESS_CLASSA, IDC_PROGRESS_BAR, nullptr, WS_VISIBLE | WS_BORDER | PBS_SMOOTH, 0, 18, 6, 270, 14},
    {WC_STATICA, IDC_STATIC, "Now processing...", WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 18, 30, 120, 8},
    {WC_BUTTONA, IDCANCEL, "Close", WS_TABSTOP | BS_PUSHBUTTON, 0, 173, 26, 50, 14},
    {WC_BUTTONA, IDC_PROGRESS_OFFLINE, "Offline", WS_TABSTOP | BS_PUSHBUTTON, 0, 237, 26, 50, 14},
};
// No system menu or close box.
const PlatformDialogResource kProgressTemplate({IDD_PROGRESS, "Now processing...", WS_POPUP | WS_CAPTION, 0, 304, 47,
                                                kProgressItems, static_cast<int>(std::size(kProgressItems))});

constexpr int kProcessingPopupDelay = 200;

}  // namespace

// ---------------------------------------------------------------- processing notices

CProcessingMsgHandler::CProcessingMsgHandler() { List().AddTail(this); }

CProcessingMsgHandler::~CProcessingMsgHandler() { List().Remove(this); }

LObjLinkerAnchor& CProcessingMsgHandler::List()
{
    static LObjLinkerAnchor list;
    return list;
}

CProcessingManager::CProcessingManager() { SetInterval(kProcessingPopupDelay); }

CProcessingManager& GetProcessingManager()
{
    static CProcessingManager manager;
    return manager;
}

void CProcessingManager::OnStart()
{
    LObjLinkerAnchor& list = CProcessingMsgHandler::List();
    // Any open handler keeps the popup away, whatever its OnProcessingStart returns: the results
    // are dropped.
    if (!list.IsEmpty()) {
        list.Walk<CProcessingMsgHandler>([](CProcessingMsgHandler* h) { h->OnProcessingStart(); });
        return;
    }
    // A running countdown (or one waiting for the service) is not restarted.
    if (GetCountdown() == 0)
        ArmPeriodical();
}

void CProcessingManager::OnEnd()
{
    CProcessingMsgHandler::List().Walk<CProcessingMsgHandler>([](CProcessingMsgHandler* h) { h->OnProcessingEnd(); });
    // A process that ends within the 200 ms thus never brings up the popup.
    PausePeriodical();
}

void CProcessingManager::OnPeriodical()
{
    // Pausing makes the timer fire once. The popup joins the handler list as it is built, so the
    // next start notice goes to it and opens no second one.
    PausePeriodical();
    auto* popup = new CDlgProgressUnknown(AppMainWindow());
    popup->CreateAndShow();
}

// ---------------------------------------------------------------- worker

int CThreadWithProgress::Run()
{
    // The result is posted rather than sent: a UI thread waiting in Stop for this thread could not
    // answer a sent message, and both would hang.
    const int result = DoWork();
    ::PostMessage(m_dialog, WM_PROGRESS_THREAD_DONE, 1, result);
    return 0;
}

// ---------------------------------------------------------------- progress dialog

BEGIN_MESSAGE_MAP(CDlgProgress, LFrameDialog)
    ON_BN_CLICKED(IDC_PROGRESS_OFFLINE, OnOffline)
    ON_MESSAGE(WM_PROGRESS_THREAD_DONE, OnThreadDone)
END_MESSAGE_MAP()

CDlgProgress::CDlgProgress(LWindow* parent) : LFrameDialog(IDD_PROGRESS, parent)
{
    // A drag in the main window does not go on under the dialog.
    if (CMainFrame* main = GetMainFrame(); main && main->GetRootPaneWnd())
        LMouseHandler::CancelCapture();
}

CDlgProgress::~CDlgProgress() { StopThread(); }

void CDlgProgress::StopThread()
{
    if (!m_worker)
        return;
    m_worker->Stop();
    delete m_worker;
    m_worker = nullptr;
}

void CDlgProgress::SetRange(int n)
{
    // A marquee bar animates without regard to its position, so the style has to go before
    // positions can show.
    m_progress.ModifyStyle(PBS_MARQUEE, 0);
    m_progress.SetMarquee(FALSE, 0);
    m_progress.SetRange32(0, n);
}

void CDlgProgress::DoDataExchange(CDataExchange* pDX)
{
    LFrameDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS_BAR, m_progress);
    DDX_Control(pDX, IDC_PROGRESS_OFFLINE, m_offline);
    DDX_Control(pDX, IDCANCEL, m_close);
}

BOOL CDlgProgress::OnInitDialog()
{
    LFrameDialog::OnInitDialog();
    m_progress.ModifyStyle(0, PBS_MARQUEE);
    m_progress.SetMarquee(TRUE, 50);
    if (m_showOffline)
        m_offline.ShowWindow(SW_SHOW);
    // The worker gets the window handle before it starts, since short work may post its result at
    // once.
    if (m_worker && !m_worker->IsRunning()) {
        m_worker->m_dialog = GetSafeHwnd();
        m_worker->Start();
    }
    // Ticks of 100 ms: a count of 300 gives 30 s. With a count of 0 the timer is not armed.
    SetInterval(100);
    m_timeoutCountdown = m_timeoutCount;
    if (m_timeoutCount != 0)
        ArmPeriodical();
    return TRUE;
}

void CDlgProgress::OnPeriodical()
{
    if (m_timeoutCountdown == 0)
        return;
    if (--m_timeoutCountdown == 0)
        OnTimeout();
}

bool CDlgProgress::OnProcessingStart()
{
    if (!m_finished)
        m_timeoutCountdown = m_timeoutCount;
    return true;
}

void CDlgProgress::CloseFinished()
{
    m_finished = true;
    PausePeriodical();
    m_timeoutCountdown = 0;
    LFrameDialog::OnOK();
}

LRESULT CDlgProgress::OnThreadDone(WPARAM wParam, LPARAM lParam)
{
    // m_worker is cleared first so that StopThread, called from the destructor, cannot delete the
    // worker a second time. From here on the local pointer owns it.
    CThreadWithProgress* worker = m_worker;
    m_worker = nullptr;
    if (worker)
        worker->Stop();
    CloseFinished();
    if (worker) {
        worker->OnDone(wParam, static_cast<int>(lParam));
        delete worker;
    }
    return 0;
}

void CDlgProgress::OnOffline()
{
    CloseFinished();
    // Going offline may close this dialog at once (its closer): nothing follows.
    GetOnlineManager().RequestOffline();
}

// ---------------------------------------------------------------- project control

CDlgProgressPrjCtrl::CDlgProgressPrjCtrl(LWindow* parent) : CDlgProgress(parent)
{
    CPrjCtrlResListener::Attach();
    m_showOffline = true;
    SetCloser(new CWinCloserByOffline(this));
}

bool CDlgProgressPrjCtrl::OnPrjCtrlResult(int command, int kind, int value)
{
    if (m_finished || command != m_command)
        return false;
    // Each result of the command restarts the countdown, so the time-out limits the silence
    // between results, not the whole operation.
    m_timeoutCountdown = m_timeoutCount;
    switch (kind) {
    case PRJCTRL_RES_RANGE:
        SetRange(value);
        break;
    case PRJCTRL_RES_POSITION:
        m_progress.SetPos(value);
        break;
    case PRJCTRL_RES_END:
        Finish(value);
        break;
    default:
        break;
    }
    return true;
}

// Code 2 has no case in GetResultText and so gives the command's own failure text.
void CDlgProgressPrjCtrl::OnTimeout() { Finish(2); }

void CDlgProgressPrjCtrl::GetResultText(int code, LVariString& text)
{
    switch (code) {
    case 0:
        text = "";
        break;
    case 1:
        text = "Media is busy.";
        break;
    case 3:
        text = "Media is full.";
        break;
    case 4:
        text = "Same name already exist.\t";
        break;
    default:
        text = m_failureText;
        break;
    }
}

void CDlgProgressPrjCtrl::Finish(int code)
{
    if (m_finished)
        return;
    // The text and the parent are fetched before the dialog closes; after CloseFinished only these
    // locals are used. An empty text, as code 0 gives, means that no message opens.
    LVariString text;
    GetResultText(code, text);
    CPrjCtrlResListener::Detach();
    LWindow* parent = GetParentWindow();
    CloseFinished();
    if (text.GetLength() > 0)
        (new CDlgStdMessage(parent, 16, text.GetText()))->CreateAndShow();
}

CDlgProgressInit::CDlgProgressInit(LWindow* parent, int itemFlags) : CDlgProgressPrjCtrl(parent), m_itemFlags(itemFlags)
{
    m_command = 22;
    m_failureText = "Initialize failed.\t";
    m_timeoutCount = TIMEOUT_TICKS;
}

BOOL CDlgProgressInit::OnInitDialog()
{
    // The base goes first, so that the bar and the time-out are running before the request is
    // sent.
    CDlgProgressPrjCtrl::OnInitDialog();
    CVariDataSysExPrjCtrl request = MakePrjCtrlInitialise(m_itemFlags);
    LMidiPacketSysEx packet(request);
    GetTxMidiHandler().OnSysEx(packet);
    return TRUE;
}

// It sets no time-out and waits for the end notice or a click on Offline.
CDlgProgressUnknown::CDlgProgressUnknown(LWindow* parent) : CDlgProgress(parent) { m_showOffline = true; }

bool CDlgProgressUnknown::OnProcessingEnd()
{
    Close();
    return true;
}
