#include "app/MainFrame.h"

#include "app/AppEntries.h"
#include "app/AppResources.h"
#include "app/MainPanes.h"
#include "app/MainWndPost.h"
#include "app/OstrelHelmApp.h"
#include "foundation/LPeriodical.h"
#include "foundation/LPrmListener.h"
#include "panes/LDataStreamPane.h"
#include "panes/LFrameDraw.h"
#include "panes/LPaneRoot.h"
#include "recorder/AurenDevice.h"
#include "recorder/GenListManager.h"
#include "recorder/LevelMeter.h"
#include "recorder/MarkerManager.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/OnlineManager.h"
#include "recorder/PrmNotifier.h"
#include "recorder/TransportCtrl.h"

namespace {

CMainFrame* g_mainFrame = nullptr;

}  // namespace

CMainFrame* GetMainFrame()
{
    return g_mainFrame;
}

BEGIN_MESSAGE_MAP(CMainFrame, LFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SETFOCUS()
    ON_WM_TIMER()
    ON_WM_DEVICECHANGE()
    ON_WM_GETMINMAXINFO()
    ON_WM_POWERBROADCAST()
    ON_MESSAGE(WM_MAINFRM_FIT_WINDOW, OnFitWindow)
    ON_MESSAGE(WM_MAINFRM_DEVCHK_CHANGED, OnDevChkChanged)
    ON_MESSAGE(WM_MAINFRM_OPEN_UNIT, OnOpenUnit)
    ON_MESSAGE(WM_MAINFRM_GO_OFFLINE, OnGoOffline)
    ON_MESSAGE(WM_MAINFRM_PRJLIST_READY, OnPrjListReady)
    ON_MESSAGE(WM_MAINFRM_PRJ_ENTRY, OnPrjEntry)
    ON_MESSAGE(WM_MAINFRM_SONGLIST_READY, OnSongListReady)
    ON_MESSAGE(WM_MAINFRM_SONG_ENTRY, OnSongEntry)
    ON_MESSAGE(WM_MAINFRM_REQ_LIBMSG, OnReqLibMsg)
    ON_MESSAGE(WM_MAINFRM_AUTO_MAP, OnAutoMap)
    ON_MESSAGE(WM_MAINFRM_LOAD_SONG, OnLoadSong)
    ON_MESSAGE(WM_MAINFRM_DELETE_SONG, OnDeleteSong)
    ON_MESSAGE(WM_MAINFRM_REMOTE_REQUEST, OnRemoteRequest)
    ON_MESSAGE(WM_MAINFRM_PRJCTRL_RESULT, OnPrjCtrlResult)
    ON_MESSAGE(WM_MAINFRM_SPLITTER_MOVED, OnSplitterMoved)
    ON_MESSAGE(WM_MAINFRM_ALERT, OnAlert)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() : LFrameWnd(MainPaneScript(), nullptr)
{
    g_mainFrame = this;
    SetMemorizer(&MainFrmRectPref);
    m_checkDevices = [] { GetOnlineManager().CheckDevices(); };
}

CMainFrame::~CMainFrame()
{
    if (AppEntries().markerWindowOpen && AppEntries().markerWindowOpen() && AppEntries().closeMarkerWindow)
        AppEntries().closeMarkerWindow();
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!LFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.style = static_cast<LONG>(WS_OVERLAPPEDWINDOW);
    cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    cs.cx = MAINFRM_CLIENT_WIDTH + 2 * ::GetSystemMetrics(SM_CXFRAME);
    cs.cy = MAINFRM_CLIENT_HEIGHT + 2 * ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) +
            ::GetSystemMetrics(SM_CYMENU);

    WNDCLASS wc{};
    if (::GetClassInfo(AfxGetInstanceHandle(), MAINFRM_CLASS_NAME, &wc)) {
        cs.lpszClass = MAINFRM_CLASS_NAME;
    } else if (::GetClassInfo(AfxGetInstanceHandle(), AfxRegisterWndClass(0), &wc)) {
        wc.lpszClassName = MAINFRM_CLASS_NAME;
        wc.hIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));
        if (AfxRegisterClass(&wc))
            cs.lpszClass = MAINFRM_CLASS_NAME;
    }
    return TRUE;
}

LPaneRoot* CMainFrame::CreateRootPane(const CRect&)
{
    const CRect rect(0, 0, MAINFRM_CLIENT_WIDTH, MAINFRM_CLIENT_HEIGHT);
    return new CPaneRoot(this, rect);
}

void CMainFrame::ReleaseWindow()
{
    if (CPaneCenterSplitter* splitter = FindCenterSplitter(GetRootPaneWnd())) {
        MainFrmSplitPref.SetValue(splitter->GetSplit());
    }
    LWindow::ReleaseWindow();
}

// ---------------------------------------------------------------- life

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (LFrameWnd::OnCreate(cs) == -1)
        return -1;
    DEV_BROADCAST_DEVICEINTERFACE filter{};
    filter.dbcc_size = 32;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = KSCATEGORY_CAPTURE;
    m_devNotify = ::RegisterDeviceNotificationA(m_hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    SetTimer(0, MAINFRM_TIMER_MS, nullptr);
    GetLevelMeterManager().Start();
    GetTransportCtrl().Start();
    GetMarkerManager().Bind();
    ResetPrmToOffline();
    if (CPaneCenterSplitter* splitter = FindCenterSplitter(GetRootPaneWnd()))
        splitter->SetSplit(MainFrmSplitPref.GetValue());
    SetMainWndPostTarget(m_hWnd);
    PostMessage(WM_MAINFRM_FIT_WINDOW, 0, 0);
    return 0;
}

void CMainFrame::OnDestroy()
{
    // Posts are refused from here on; what is still queued is freed with the window.
    SetMainWndPostTarget(nullptr);
    KillTimer(0);
    if (m_devNotify) {
        ::UnregisterDeviceNotification(m_devNotify);
        m_devNotify = nullptr;
    }
    LFrameWnd::OnDestroy();
}

void CMainFrame::OnSetFocus(CWnd* oldWnd)
{
    if (!RestoreFocus())
        CFrameWnd::OnSetFocus(oldWnd);
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* mmi)
{
    LFrameWnd::OnGetMinMaxInfo(mmi);
    const CSize min = ClientToWindowSize(CSize(MAINFRM_CLIENT_WIDTH, MAINFRM_MIN_CLIENT_HEIGHT));
    mmi->ptMinTrackSize.x = min.cx;
    mmi->ptMinTrackSize.y = min.cy;
}

LRESULT CMainFrame::OnFitWindow(WPARAM, LPARAM)
{
    FitToWorkArea(ClientToWindowSize(CSize(MAINFRM_CLIENT_WIDTH, MAINFRM_MIN_CLIENT_HEIGHT)));
    return 0;
}

// ---------------------------------------------------------------- heartbeat

void CMainFrame::OnTimer(UINT_PTR id)
{
    LFrameWnd::OnTimer(id);
    GetPrmNotifier().Flush();
    PrmVarNotifier().Flush();
    HMIPeriodicalService.DoTick();
    LDelayedPaneDrawer::FlushAll();
    if (m_scanCountdown != 0) {
        const int old = m_scanCountdown++;
        if (old > 2) {
            m_scanCountdown = 0;
            CheckDevices();
        }
    }
}

void CMainFrame::CheckDevices()
{
    if (m_checkDevices)
        m_checkDevices();
}

BOOL CMainFrame::OnDeviceChange(UINT event, DWORD_PTR data)
{
    if ((event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE) && data != 0) {
        const auto* hdr = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
        if (hdr->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE &&
            reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(data)->dbcc_classguid == KSCATEGORY_CAPTURE)
            m_scanCountdown = 1;
    }
    return LFrameWnd::OnDeviceChange(event, data);
}

UINT CMainFrame::OnPowerBroadcast(UINT event, LPARAM)
{
    switch (event) {
    case PBT_APMSUSPEND:
    case PBT_APMSTANDBY:
        if (GetOnlineManager().IsOnline()) {
            // Closes the connection now, before the system sleeps.
            GetOnlineManager().RequestOffline();
            GetOnlineManager().OnPeriodical();
        }
        GetAurenDeviceManager().DeleteAll();
        break;
    case PBT_APMRESUMESUSPEND:
    case PBT_APMRESUMESTANDBY:
        CheckDevices();
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- main-window messages

LRESULT CMainFrame::OnDevChkChanged(WPARAM, LPARAM)
{
    GetAurenDeviceManager().Poll();
    return 0;
}

LRESULT CMainFrame::OnOpenUnit(WPARAM, LPARAM lParam)
{
    auto* name = reinterpret_cast<LVariString*>(lParam);
    if (name)
        GetOnlineManager().Open(name->GetText(), false);
    delete name;
    return 0;
}

LRESULT CMainFrame::OnGoOffline(WPARAM, LPARAM)
{
    GetOnlineManager().RequestOffline();
    return 0;
}

LRESULT CMainFrame::OnPrjListReady(WPARAM, LPARAM lParam)
{
    GetPrjListManager().SetList(reinterpret_cast<CProjectList*>(lParam));
    return 0;
}

LRESULT CMainFrame::OnPrjEntry(WPARAM wParam, LPARAM lParam)
{
    GetPrjListManager().SetEntry(static_cast<LONG>(wParam), reinterpret_cast<_project_info*>(lParam));
    return 0;
}

LRESULT CMainFrame::OnSongListReady(WPARAM, LPARAM lParam)
{
    GetSongListManager().SetList(reinterpret_cast<CSongList*>(lParam));
    return 0;
}

LRESULT CMainFrame::OnSongEntry(WPARAM wParam, LPARAM lParam)
{
    GetSongListManager().SetEntry(static_cast<LONG>(wParam), reinterpret_cast<_song_info*>(lParam));
    return 0;
}

LRESULT CMainFrame::OnReqLibMsg(WPARAM wParam, LPARAM lParam)
{
    GetOnlineManager().RequestLibMsg(static_cast<int>(lParam), static_cast<int>(wParam));
    return 0;
}

LRESULT CMainFrame::OnAutoMap(WPARAM, LPARAM)
{
    PrjCtrlSend(19);
    return 0;
}

LRESULT CMainFrame::OnLoadSong(WPARAM wParam, LPARAM lParam)
{
    if (AppEntries().loadSong)
        AppEntries().loadSong(static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<int>(lParam));
    return 0;
}

LRESULT CMainFrame::OnDeleteSong(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 1 && AppEntries().deleteSong)
        AppEntries().deleteSong(static_cast<int>(lParam));
    return 0;
}

LRESULT CMainFrame::OnRemoteRequest(WPARAM wParam, LPARAM)
{
    // Through the lock switch: refused with the blink while it is on.
    SendRcdrReqTransTo(GetTxMidiHandler(), static_cast<int>(wParam));
    return 0;
}

LRESULT CMainFrame::OnPrjCtrlResult(WPARAM wParam, LPARAM lParam)
{
    CPrjCtrlResListener::NotifyAll(MainMsgHighSigned(lParam), static_cast<int>(wParam), MainMsgLowUnsigned(lParam));
    return 0;
}

LRESULT CMainFrame::OnSplitterMoved(WPARAM, LPARAM)
{
    if (CPaneCenterSplitter* splitter = FindCenterSplitter(GetRootPaneWnd()))
        splitter->ApplyLimits();
    if (AppEntries().splitterMoved)
        AppEntries().splitterMoved();
    return 0;
}

LRESULT CMainFrame::OnAlert(WPARAM wParam, LPARAM lParam)
{
    const int source = MainMsgHighSigned(lParam);
    const int code = MainMsgLowUnsigned(lParam);
    if (wParam == 1) {
        if (AppEntries().showAlert)
            AppEntries().showAlert(code, source);
    } else if (AppEntries().withdrawAlert) {
        AppEntries().withdrawAlert(code, source);
    }
    return 0;
}
