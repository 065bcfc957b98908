/*
 * Runs the program's start-up and shutdown, and turns menu commands into calls on the hooks in
 * AppEntries(). InitInstance sets up the recorder singletons, OLE and the INI path first, then the
 * hooks and preferences, then the frame window; the message and online managers start only after
 * that window exists. ExitInstance closes the devices, stops the managers and then saves the
 * preferences. Load Template, Initialize and Auto Map ask the lock manager before they act. The
 * menu's enabling handlers all end in OnUpdateOnline.
 */
#include "app/OstrelHelmApp.h"

#include <cstdlib>
#include <cstring>

#include "app/AppCommands.h"
#include "app/AppDialogs.h"
#include "app/AppEntries.h"
#include "app/AppResources.h"
#include "app/MainFrame.h"
#include "app/MainWndPost.h"
#include "app/MeterPrefs.h"
#include "foundation/LAppProfile.h"
#include "foundation/LMutex.h"
#include "foundation/LPrmListener.h"
#include "panes/LFrameDraw.h"
#include "platform/commctrl.h"
#include "recorder/AurenDevice.h"
#include "recorder/LEDBlink.h"
#include "recorder/LevelMeter.h"
#include "recorder/LibMsgManager.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrSingletons.h"
#include "recorder/SongStart.h"

namespace {

// Turns a height in pixels into points at the screen's density, so a font built from it keeps its
// pixel height: 10 pixels give 7.5 points at 96 dpi and 5 points at 144 dpi. With no screen DC, or
// a density of 0, 96 dpi is assumed.
double ScreenPoints(double pixels)
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return pixels * 72.0 / (dpi > 0 ? dpi : 96);
}

}  // namespace

// These fonts are built during static initialisation, before InitInstance runs, so ScreenPoints
// must not rely on anything set up there.
LTextFontWin WinFontArial10("Arial Bold", ScreenPoints(10));
LTextFontWin WinFontArial11("Arial Bold", ScreenPoints(11));
LTextFontWin WinFontArial12("Arial Bold", ScreenPoints(12));
LTextFontWin WinFontArial16("Arial Bold", ScreenPoints(16));
LTextFontWin WinFontTahoma10("Tahoma Bold", ScreenPoints(10));

CWinAppPrefMainFrmRect MainFrmRectPref;
CWinAppPrefMainFrmSplit MainFrmSplitPref;

LVariString AppIniPath()
{
    char folder[MAX_PATH] = {};
    // On failure the folder is emptied, and the path becomes just the slash and the file name.
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        folder[0] = 0;
    LVariString path(folder);
    path.Append("/");
    path.Append(APP_INI_FILE_NAME);
    return path;
}

// Load Template has no enabling entry in this map, so its handler has to test the lock itself.
BEGIN_MESSAGE_MAP(COstrelHelmApp, CWinApp)
    ON_COMMAND(ID_FILE_LOAD_TEMPLATE, OnLoadTemplate)
    ON_COMMAND(ID_FILE_SAVE_TEMPLATE, OnSaveTemplate)
    ON_COMMAND(ID_FILE_EXPORT_TRACK_NAME, OnExportTrackName)
    ON_COMMAND(ID_FILE_PROJECT_SETTINGS, OnProjectSettings)
    ON_COMMAND(ID_FILE_MONITOR_SETTINGS, OnMonitorSettings)
    ON_COMMAND(ID_FILE_METER_SETTINGS, OnMeterSettings)
    ON_COMMAND(ID_FILE_QUIT, OnAppExit)
    ON_COMMAND(ID_EDIT_INITIALIZE, OnInitialize)
    ON_COMMAND(ID_EDIT_MARKER, OnMarker)
    ON_COMMAND(ID_TRACK_AUTO_MAP, OnAutoMap)
    ON_COMMAND(ID_HELP_ABOUT, OnAppAbout)
    ON_COMMAND(ID_ONLINE, OnOnlineOffline)
    ON_COMMAND(ID_OFFLINE, OnOnlineOffline)
    ON_UPDATE_COMMAND_UI(ID_ONLINE, OnUpdateOnline)
    ON_UPDATE_COMMAND_UI(ID_OFFLINE, OnUpdateNeedOnline)
    ON_UPDATE_COMMAND_UI(ID_FILE_PROJECT_SETTINGS, OnUpdateNeedOnline)
    ON_UPDATE_COMMAND_UI(ID_FILE_MONITOR_SETTINGS, OnUpdateNeedOnline)
    ON_UPDATE_COMMAND_UI(ID_TRACK_AUTO_MAP, OnUpdateNeedOnline)
    ON_UPDATE_COMMAND_UI(ID_EDIT_MARKER, OnUpdateNeedOnline)
    ON_UPDATE_COMMAND_UI(ID_EDIT_INITIALIZE, OnUpdateInitialize)
END_MESSAGE_MAP()

COstrelHelmApp::COstrelHelmApp() : CWinApp(nullptr)
{
}

COstrelHelmApp::~COstrelHelmApp() = default;

BOOL COstrelHelmApp::InitInstance()
{
    // The recorder layer's singletons, on this (the UI) thread, before anything uses them.
    RcdrBuildSingletons();
    RegisterAppResources();

    INITCOMMONCONTROLSEX icc{8, 0xFF};
    ::InitCommonControlsEx(&icc);
    CWinApp::InitInstance();
    if (!AfxOleInit()) {
        AfxMessageBox(IDP_OLE_INIT_FAILED);
        return FALSE;
    }
    AfxEnableControlContainer();

    // The name is a malloc-style string: free releases the old one and strdup allocates the new
    // one, and the two must stay matched. The INI path goes in only where a name was already set.
    if (m_pszProfileName) {
        std::free(const_cast<char*>(m_pszProfileName));
        m_pszProfileName = strdup(AppIniPath().GetText());
    }
    AppProfile.SetProfileName(m_pszProfileName);

    SetRcdrUiThreadId(::GetCurrentThreadId());
    InstallMainWndPostHook();
    InstallAppUiHooks();
    InstallDialogEntries();

    SetCurPrmVarNotifier(&PrmVarNotifier());
    for (LFrameDraw9p* painter : {&g_frameMainBack, &g_frameMainPanel, &g_frameDlgBack, &g_frameDlgList})
        painter->SetPrepare();
    GetPrmRwSongStart().Start();
    // Must follow SetProfileName, because the meter preferences are read through AppProfile.
    LoadPreferences();

    // The nothrow form is what makes the null test below meaningful; plain new would throw
    // instead.
    auto* frame = new (std::nothrow) CMainFrame;   // deletes itself when its window is destroyed
    if (!frame)
        return FALSE;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        if (!::IsWindow(frame->m_hWnd)) {
            m_pMainWnd = nullptr;
            delete frame;
        }
        return FALSE;
    }
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();

    GetLibMsgManager().Start();
    GetOnlineManager().Start();
    frame->ArmDeviceScan();
    return TRUE;
}

int COstrelHelmApp::ExitInstance()
{
    // Either hook may be unset, so both are tested before the window is closed.
    if (AppEntries().markerWindowOpen && AppEntries().markerWindowOpen() && AppEntries().closeMarkerWindow)
        AppEntries().closeMarkerWindow();
    GetAurenDeviceManager().DeleteAll();
    GetOnlineManager().Close();
    GetLibMsgManager().Stop();
    GetLevelMeterManager().Stop();
    g_imageBank.DeleteAll();
    {
        // Another copy saving at the same time does not stop this save.
        LMutexGlobal saving(APP_SAVE_PREF_MUTEX);
        saving.TryLock();
        // The inner block ends the mutex object's life before the base class's exit work begins.
        SavePreferences();
    }
    return CWinApp::ExitInstance();
}

bool COstrelHelmApp::ReadPeakHold() const
{
    return MeterPeakHold != 0;
}

void COstrelHelmApp::LoadPreferences()
{
    LoadMeterPreferences(AppProfile);
}

void COstrelHelmApp::SavePreferences()
{
    SaveMeterPreferences(AppProfile);
}

// ---------------------------------------------------------------- commands

namespace {

// Calling an empty std::function throws, so a command whose hook is not installed does nothing.
void RunEntry(const std::function<void()>& entry)
{
    if (entry)
        entry();
}

}  // namespace

void COstrelHelmApp::OnLoadTemplate()
{
    if (GetHelmLockManager().IsLocked(true))
        return;
    RunEntry(AppEntries().loadTemplate);
}

void COstrelHelmApp::OnSaveTemplate() { RunEntry(AppEntries().saveTemplate); }
void COstrelHelmApp::OnExportTrackName() { RunEntry(AppEntries().exportTrackName); }
void COstrelHelmApp::OnProjectSettings() { RunEntry(AppEntries().projectSettings); }
void COstrelHelmApp::OnMonitorSettings() { RunEntry(AppEntries().monitorSettings); }
void COstrelHelmApp::OnMeterSettings() { RunEntry(AppEntries().meterSettings); }

void COstrelHelmApp::OnInitialize()
{
    if (GetHelmLockManager().IsLocked(true))
        return;
    RunEntry(AppEntries().initialize);
}

void COstrelHelmApp::OnMarker() { RunEntry(AppEntries().marker); }

// No mapping is done here. The confirm hook receives the question, the button text and the
// WM_MAINFRM_AUTO_MAP message; without the hook nothing happens.
void COstrelHelmApp::OnAutoMap()
{
    if (GetHelmLockManager().IsLocked(true))
        return;
    if (AppEntries().confirm)
        AppEntries().confirm(AUTO_MAP_TEXT_1, AUTO_MAP_TEXT_2, AUTO_MAP_OK_TEXT, WM_MAINFRM_AUTO_MAP, 0, 0);
}

void COstrelHelmApp::OnAppAbout() { RunEntry(AppEntries().about); }

// Both ID_ONLINE and ID_OFFLINE arrive here and the manager is not told which one was chosen.
void COstrelHelmApp::OnOnlineOffline()
{
    GetOnlineManager().OnOnlineCmd();
}

void COstrelHelmApp::OnUpdateOnline(CCmdUI* ui)
{
    // The lock flag is read directly through its pointer, where the command handlers call
    // IsLocked(true).
    ui->Enable(AppCommandEnabled(ui->m_nID, GetRcdrOnlineState(), *GetHelmLockManager().GetLockFlag() != 0));
}

void COstrelHelmApp::OnUpdateNeedOnline(CCmdUI* ui)
{
    // Forwarding loses nothing: the command's id travels in ui, so AppCommandEnabled can still
    // apply a different rule to each command.
    OnUpdateOnline(ui);
}

void COstrelHelmApp::OnUpdateInitialize(CCmdUI* ui)
{
    OnUpdateOnline(ui);
}
