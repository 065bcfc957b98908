// The application half of the MFC shape: CWinApp, CFrameWnd with its menu
// bar and accelerators, command routing and update handlers, CDialog from
// our own templates with data exchange, and the standard controls CStatic,
// CButton, CEdit and CComboBox (afxcmn.h has the tab and progress controls).
//
// Controls are windows of ours that paint themselves and take input through
// the window layer (afxwin.h); each control class's DefWindowProc is its
// window procedure, so a derived class sees every message first and gets the
// control's own behaviour from Default() or its base handler. Only a user's
// action notifies the parent (BN_CLICKED, CBN_SELCHANGE, EN_CHANGE, ...);
// what the program sets does not.
#pragma once

#include "platform/afxdlgs.h"
#include "platform/afxwin.h"
#include "platform/app_resource.h"
#include "platform/gdiplus.h"
#include "platform/winmenu.h"

#include <memory>
#include <string>
#include <vector>

// ---- command ids and notification codes ---------------------------------------------

constexpr UINT ID_EDIT_CLEAR = 0xE120;        // 57632
constexpr UINT ID_EDIT_COPY = 0xE122;         // 57634
constexpr UINT ID_EDIT_CUT = 0xE123;          // 57635
constexpr UINT ID_EDIT_PASTE = 0xE125;        // 57637
constexpr UINT ID_EDIT_SELECT_ALL = 0xE12A;   // 57642
constexpr UINT ID_EDIT_UNDO = 0xE12B;         // 57643
constexpr UINT ID_APP_ABOUT = 0xE140;         // 57664
constexpr UINT ID_APP_EXIT = 0xE141;          // 57665
constexpr UINT ID_NEXT_PANE = 0xE150;         // 57680
constexpr UINT ID_PREV_PANE = 0xE151;         // 57681

constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

constexpr UINT BN_CLICKED = 0;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_MAXTEXT = 0x0501;
constexpr UINT STN_CLICKED = 0;

// ---- command UI ---------------------------------------------------------------------------

// What an ON_UPDATE_COMMAND_UI handler sets for one command: of a menu item
// (m_pMenu, m_nIndex) when a menu opens, else of a command about to run.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
    UINT m_nIndexMax = 0;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks the target (OnCmdMsg with CN_UPDATE_COMMAND_UI). Without an update
    // handler a command is disabled when bDisableIfNoHndler and no target
    // handles the command. TRUE when an update handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    // What the handlers decided (enabled unless told otherwise).
    bool m_platformEnabled = true;
    int m_platformCheck = -1;   // -1: not set
};

// ---- message-map entries of commands, controls and notifications ---------------------

namespace afx_detail {
template <class T, class Sig, auto F>
BOOL Command(CCmdTarget* t, AFX_MSGCALL&)   // void ()
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)();
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL CommandEx(CCmdTarget* t, AFX_MSGCALL& c)   // BOOL (UINT id): FALSE lets routing go on
{
    return (static_cast<T*>(t)->*Fn<T, Sig, F>)(LOWORD(c.wParam));
}
template <class T, class Sig, auto F>
BOOL CommandRange(CCmdTarget* t, AFX_MSGCALL& c)   // void (UINT id)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(LOWORD(c.wParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL UpdateUI(CCmdTarget* t, AFX_MSGCALL& c)   // void (CCmdUI*)
{
    CCmdUI* ui = static_cast<CCmdUI*>(c.pExtra);
    if (!ui)
        return FALSE;
    ui->m_bContinueRouting = FALSE;
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(ui);
    return !ui->m_bContinueRouting;
}
template <class T, class Sig, auto F>
BOOL UpdateUIRange(CCmdTarget* t, AFX_MSGCALL& c)   // void (CCmdUI*) for a range
{
    return UpdateUI<T, Sig, F>(t, c);
}
template <class T, class Sig, auto F>
BOOL Notify(CCmdTarget* t, AFX_MSGCALL& c)   // void (NMHDR*, LRESULT*)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<NMHDR*>(c.pExtra), &c.result);
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL NotifyRange(CCmdTarget* t, AFX_MSGCALL& c)   // void (UINT id, NMHDR*, LRESULT*)
{
    NMHDR* hdr = static_cast<NMHDR*>(c.pExtra);
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(hdr ? static_cast<UINT>(hdr->idFrom) : 0, hdr, &c.result);
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL MeasureItem(CCmdTarget* t, AFX_MSGCALL& c)   // void (int, LPMEASUREITEMSTRUCT)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<int>(c.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL DrawItem(CCmdTarget* t, AFX_MSGCALL& c)   // void (int, LPDRAWITEMSTRUCT)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam));
    c.result = TRUE;
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL InitMenuPopup(CCmdTarget* t, AFX_MSGCALL& c)   // void (CMenu*, UINT, BOOL)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)),
                                       LOWORD(c.lParam), HIWORD(c.lParam) != 0);
    return TRUE;
}
}   // namespace afx_detail

#define AFX_CMD_ENTRY(message, code, id, idLast, invoker, signature, memberFxn) \
    {(message), static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(idLast), \
     &afx_detail::invoker<ThisClass, signature, &ThisClass::memberFxn>},

#define ON_COMMAND(id, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, CN_COMMAND, id, id, Command, void (ThisClass::*)(), memberFxn)
#define ON_COMMAND_EX(id, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, CN_COMMAND, id, id, CommandEx, BOOL (ThisClass::*)(UINT), memberFxn)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, CommandRange, void (ThisClass::*)(UINT), memberFxn)
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, UpdateUI, void (ThisClass::*)(CCmdUI*), memberFxn)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, UpdateUIRange, void (ThisClass::*)(CCmdUI*), memberFxn)
#define ON_CONTROL(code, id, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, code, id, id, Command, void (ThisClass::*)(), memberFxn)
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
    AFX_CMD_ENTRY(WM_COMMAND, code, id, idLast, CommandRange, void (ThisClass::*)(UINT), memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_NOTIFY(code, id, memberFxn) \
    AFX_CMD_ENTRY(WM_NOTIFY, code, id, id, Notify, void (ThisClass::*)(NMHDR*, LRESULT*), memberFxn)
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn) \
    AFX_CMD_ENTRY(WM_NOTIFY, code, id, idLast, NotifyRange, void (ThisClass::*)(UINT, NMHDR*, LRESULT*), memberFxn)
#define ON_WM_MEASUREITEM() \
    AFX_CMD_ENTRY(WM_MEASUREITEM, 0, 0, 0, MeasureItem, void (ThisClass::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_DRAWITEM() \
    AFX_CMD_ENTRY(WM_DRAWITEM, 0, 0, 0, DrawItem, void (ThisClass::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_INITMENUPOPUP() \
    AFX_CMD_ENTRY(WM_INITMENUPOPUP, 0, 0, 0, InitMenuPopup, void (ThisClass::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)

// ---- the application ------------------------------------------------------------------------

// The program's one application object is a static object of a class
// derived from CWinApp; the platform's main (library platform_main) makes
// the Qt application, runs InitInstance, the message loop (until WM_QUIT),
// and ExitInstance after the main window has been deleted. SIGTERM and
// SIGINT arrive as WM_CLOSE to the main window (the log-off of this system).
class CWinApp : public CCmdTarget, public CWinThread {
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // Start-up hook; FALSE ends the program at once (after ExitInstance).
    BOOL InitInstance() override;
    // The message loop; returns ExitInstance().
    int Run() override;
    // Exit hook; answers the exit code (that of WM_QUIT in the base).
    int ExitInstance() override;
    // Offered every queued message the window chain left; base: FALSE.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Whether this object's map has a command handler for the id.
    BOOL PlatformHasCommandHandler(UINT nID) const;

    // The framework's exit command: closes the main window.
    afx_msg void OnAppExit();

    // Profile strings of m_pszProfileName, the INI file (the same file
    // functions as the foundation's AppProfile).
    std::string GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr) const;
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) const;
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);

    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadStandardIcon(LPCSTR lpszIconName) const;

    CWnd* m_pMainWnd = nullptr;
    LPCSTR m_pszAppName = nullptr;    // the program's name (malloc'ed)
    LPCSTR m_pszExeName = nullptr;    // the executable's name without folder (malloc'ed)
    // "<app data folder>/<exe name>.INI" at start (malloc'ed): a program may
    // free it and put its own (malloc'ed) path there, as the framework allows.
    LPCSTR m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

    DECLARE_MESSAGE_MAP()
};

// What the platform's main does once the Qt application exists (tests call
// it with an application object of their own): handlers for SIGTERM and
// SIGINT, InitInstance, Run while it succeeded, ExitInstance after the main
// window is gone; answers the exit code.
int PlatformRunApp(CWinApp* app);
// The program's name for the window system: application name and desktop
// file name (the executable's name without folder).
void PlatformSetProgramName(const char* argv0);

// The application object: the last one made that still lives.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
BOOL AfxOleInit();                   // TRUE: nothing to start here
void AfxEnableControlContainer();    // nothing
void AfxPostQuitMessage(int nExitCode);

// The framework's own message box (modal). Types as for MessageBox.
// Types (MB_*) are in platform/windef.h.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = 0);
// For tests: answers message boxes instead of showing them (null: show).
void PlatformSetMessageBoxHook(int (*hook)(LPCSTR text, UINT type));

// The shell's folders.
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr int MAX_PATH = 260;
// CSIDL_APPDATA: PlatformAppDataFolder() (created when missing), cut to
// MAX_PATH - 1 characters; E_FAIL for other folders.
HRESULT SHGetFolderPathA(HWND hwnd, int csidl, HANDLE token, DWORD flags, LPSTR path);
inline HRESULT SHGetFolderPath(HWND h, int c, HANDLE t, DWORD f, LPSTR p) { return SHGetFolderPathA(h, c, t, f, p); }

// Window classes: registers the class unless one of the name exists (TRUE
// then too); FALSE when it cannot be registered.
BOOL AfxRegisterClass(WNDCLASS* lpWndClass);

// Themed dialog pages: nothing to do here.
constexpr DWORD ETDT_DISABLE = 1;
constexpr DWORD ETDT_ENABLE = 2;
constexpr DWORD ETDT_USETABTEXTURE = 4;
constexpr DWORD ETDT_ENABLETAB = ETDT_ENABLE | ETDT_USETABTEXTURE;
HRESULT EnableThemeDialogTexture(HWND hwnd, DWORD flags);

// ---- device and power notices to windows --------------------------------------------------

constexpr UINT DBT_DEVICEARRIVAL = 0x8000;
constexpr UINT DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 0x00000005;
constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0x00000000;

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
// The kernel-streaming capture category: audio and MIDI capture devices.
constexpr GUID KSCATEGORY_CAPTURE = {0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

struct DEV_BROADCAST_HDR {
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};
struct DEV_BROADCAST_DEVICEINTERFACE_A {
    DWORD dbcc_size;
    DWORD dbcc_devicetype;
    DWORD dbcc_reserved;
    GUID dbcc_classguid;
    char dbcc_name[1];
};
using DEV_BROADCAST_DEVICEINTERFACE = DEV_BROADCAST_DEVICEINTERFACE_A;
using PDEV_BROADCAST_HDR = DEV_BROADCAST_HDR*;

using HDEVNOTIFY = void*;
// Device-interface notices for the window: when a MIDI device arrives or
// goes (the MIDI layer's device-change notices), the window gets
// WM_DEVICECHANGE (DBT_DEVICEARRIVAL / DBT_DEVICEREMOVECOMPLETE, lParam a
// DEV_BROADCAST_DEVICEINTERFACE of class KSCATEGORY_CAPTURE, valid during
// the handler), posted to the UI thread. Only filters of type
// DBT_DEVTYP_DEVICEINTERFACE for KSCATEGORY_CAPTURE are served; others: null.
HDEVNOTIFY RegisterDeviceNotificationA(HANDLE recipient, LPVOID filter, DWORD flags);
inline HDEVNOTIFY RegisterDeviceNotification(HANDLE r, LPVOID f, DWORD fl) { return RegisterDeviceNotificationA(r, f, fl); }
BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);

constexpr UINT PBT_APMSUSPEND = 0x0004;
constexpr UINT PBT_APMSTANDBY = 0x0005;
constexpr UINT PBT_APMRESUMESUSPEND = 0x0007;
constexpr UINT PBT_APMRESUMESTANDBY = 0x0008;

// Power notices: before the system sleeps the main window gets
// WM_POWERBROADCAST(PBT_APMSUSPEND), sent while the program holds a delay
// lock on the sleep; after waking, PBT_APMRESUMESUSPEND. They come from
// logind's PrepareForSleep on the system bus; without a system bus there are
// none. For tests: delivers the notice as logind's signal would.
void PlatformSimulatePrepareForSleep(bool sleeping);
// For tests: what takes the delay lock (a file descriptor, -1 for none) in
// place of logind's Inhibit call; null: logind.
void PlatformSetSleepInhibitorSource(int (*take)());

// ---- frame windows -------------------------------------------------------------------------

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Offers a key message to the accelerator table: a match (virtual key and
// exactly the Shift / Control / Alt held) becomes WM_COMMAND (HIWORD 1) to
// the window. TRUE when the key was taken.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);
inline int TranslateAcceleratorA(HWND h, HACCEL a, LPMSG m) { return TranslateAccelerator(h, a, m); }
constexpr int AFX_IDW_PANE_FIRST = 0xE900;

// A top-level window with an optional menu bar (drawn in the window, above
// the client area) and accelerators. Commands (menu, accelerator, WM_COMMAND)
// go to the frame's map, then to the application's. Before a popup of the
// menu bar shows, and before a menu or accelerator command runs, the update
// handlers are asked; a disabled command does not run. The frame deletes
// itself after its window is destroyed; the main window's end posts WM_QUIT.
class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;   // let the framework choose (CW_USEDEFAULT)

    // Resource nIDResource gives the menu bar (menu template), the icon,
    // the accelerators and the title (string nIDResource). FALSE when the
    // window cannot be made.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, void* pContext = nullptr);
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, void* pContext = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    HACCEL m_hAccelTable = nullptr;
    BOOL m_bAutoMenuEnable = TRUE;   // commands without any handler are disabled

    // Runs the update handlers for the id; whether the command is enabled.
    bool PlatformIsCommandEnabled(UINT nID);
    // Opens popup `index` of the menu bar as the user's click on it would
    // (update handlers, the menu through TrackPopupMenu's runner, then the
    // chosen command). FALSE when there is no such popup.
    BOOL PlatformOpenMenuBarItem(int index);
    // Where popup `index` sits in the bar (above the client area).
    RECT PlatformMenuBarItemRect(int index) const;
    // The popup whose underlined letter is the key (Alt+letter), -1 for none.
    int PlatformMenuBarMnemonic(UINT vk) const;

protected:
    afx_msg void OnClose();
    afx_msg void OnNcDestroy();
    // Updates the popup's items: enabled and checked as the handlers say.
    void PlatformUpdatePopup(CMenu* popup);

    UINT m_nIDHelp = 0;
    DECLARE_MESSAGE_MAP()

private:
    bool WndInputAllowed() const;
    // The bar on screen: drawn in strip coordinates, pressed and pointed at.
    void PaintMenuBar(HDC dc, const RECT& strip);
    void MenuBarMouse(UINT message, POINT strip);
    int MenuBarItemAt(POINT strip) const;   // -1 for none
    struct MenuBar;
    std::unique_ptr<MenuBar> m_menuBar;
    CMenu m_menu;              // the menu LoadFrame made (destroyed with the frame)
    HMENU m_hMenuBar = nullptr;   // what the bar shows
};

// ---- dialogs ---------------------------------------------------------------------------------

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;   // TRUE: controls to members
    CWnd* m_pDlgWnd;
    void Fail() { m_bFailed = true; }
    bool m_bFailed = false;
};

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr LRESULT DC_HASDEFID = 0x534B;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Dialogs from our own templates (platform/app_resource.h), modeless:
// Create makes the window (hidden unless the template's style has
// WS_VISIBLE) with the template's controls in tab order, sends WM_SETFONT
// (the dialog font) to each and WM_INITDIALOG to the dialog. The dialog keys
// (Tab, Shift+Tab, arrows within a WS_GROUP run, Enter for the default
// button, Escape for IDCANCEL) work in top-level dialogs, pages included.
class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // FALSE without a template or when the window cannot be made. A dialog
    // without WS_CHILD is a top-level window owned by the parent's safe
    // owner, centred over it (or the screen); a WS_CHILD dialog is a child
    // of the parent at its top-left corner.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(const PlatformDlgTemplate* dialogTemplate, CWnd* pParentWnd = nullptr);

    virtual BOOL OnInitDialog();   // UpdateData(FALSE); TRUE: focus to the first tab stop
    virtual void OnOK();           // UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel();       // EndDialog(IDCANCEL)
    // Modeless: hides the dialog and keeps the result.
    void EndDialog(int nResult);
    int PlatformResult() const { return m_nModalResult; }

    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;
    BOOL CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
    UINT IsDlgButtonChecked(int nIDButton) const;
    BOOL CheckDlgButton(int nIDButton, UINT nCheck);
    void SetDlgItemText(int nID, LPCSTR lpszString);
    UINT GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The dialog keys for a key message of a control in this dialog (or in
    // one of its pages); TRUE when the key was taken.
    BOOL IsDialogMessage(MSG* pMsg);
    // The template's controls, in tab order.
    const std::vector<HWND>& PlatformControls() const { return m_controls; }

    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    int m_nModalResult = -1;
    UINT m_nDefID = IDOK;
    std::vector<HWND> m_controls;
    HWND m_hLastFocus = nullptr;   // the control the dialog gives the focus back to

private:
    BOOL DialogKey(MSG* pMsg);

    DECLARE_MESSAGE_MAP()
};

// Data exchange. DDX_Control binds the control object to the dialog's item
// (the object then drives the item's window: its calls reach the item).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The radio group that starts at nIDC (up to the next WS_GROUP control):
// the index of the checked button, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);

// ---- controls ---------------------------------------------------------------------------------

// Shared by the controls: the font set by WM_SETFONT (the dialog font until
// then) and whether the platform made the object (template controls,
// deleted with their window).
class PlatformControl : public CWnd {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    // After the window exists (template controls too): size and content
    // fixes that need the window.
    virtual void PlatformAfterCreate() {}
    // Which control this is ("Button", "Edit" ...), and taking over the
    // state of another object of the same kind (when a dialog's member
    // control subclasses the item the template made).
    virtual const char* PlatformKind() const = 0;
    virtual void PlatformTakeState(PlatformControl& from) { m_font = from.m_font; }
    bool m_platformOwned = false;

protected:
    HFONT ControlFont() const;
    // Tells the parent (WM_COMMAND with the control's id and the code).
    void NotifyParent(UINT code);
    HFONT m_font = nullptr;   // WM_SETFONT's; null: the dialog font
};

// Static: SS_LEFT / SS_CENTER / SS_RIGHT text, one line per line feed,
// never wrapped; tabs are drawn as wide as the text measures them; SS_ICON
// shows an icon (STM_SETICON, or "#<id>" as the template's text).
constexpr DWORD SS_LEFT = 0x00000000;
constexpr DWORD SS_CENTER = 0x00000001;
constexpr DWORD SS_RIGHT = 0x00000002;
constexpr DWORD SS_ICON = 0x00000003;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0000000C;
constexpr DWORD SS_NOTIFY = 0x00000100;
constexpr DWORD SS_CENTERIMAGE = 0x00000200;
constexpr DWORD SS_NOPREFIX = 0x00000080;
constexpr DWORD SS_TYPEMASK = 0x0000001F;
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;

class CStatic : public PlatformControl {
public:
    const char* PlatformKind() const override { return WC_STATICA; }
    void PlatformTakeState(PlatformControl& from) override
    {
        PlatformControl::PlatformTakeState(from);
        m_icon = static_cast<CStatic&>(from).m_icon;
    }
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0)); }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PlatformAfterCreate() override;

private:
    HICON m_icon = nullptr;
};

constexpr DWORD BS_PUSHBUTTON = 0x00000000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;
constexpr DWORD BS_CHECKBOX = 0x00000002;
constexpr DWORD BS_AUTOCHECKBOX = 0x00000003;
constexpr DWORD BS_RADIOBUTTON = 0x00000004;
constexpr DWORD BS_3STATE = 0x00000005;
constexpr DWORD BS_AUTO3STATE = 0x00000006;
constexpr DWORD BS_GROUPBOX = 0x00000007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x00000009;
constexpr DWORD BS_TYPEMASK = 0x0000000F;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_PUSHED = 4;
constexpr UINT BST_FOCUS = 8;

// Button: push and default push buttons, auto radio buttons (a click checks
// it and clears the others of its WS_GROUP run), auto check boxes, group
// boxes (a frame with a caption; no input). A click (press and release over
// it) or Space with the focus notifies BN_CLICKED; BM_CLICK acts as a click.
class CButton : public PlatformControl {
public:
    const char* PlatformKind() const override { return WC_BUTTONA; }
    void PlatformTakeState(PlatformControl& from) override
    {
        PlatformControl::PlatformTakeState(from);
        m_check = static_cast<CButton&>(from).m_check;
    }
    BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCheck() const { return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
    UINT GetState() const { return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0)); }
    UINT GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_check = BST_UNCHECKED;
    bool m_pressed = false;   // the mouse went down on it and is held
    bool m_inside = false;
    void Click();
};

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr WPARAM EC_LEFTMARGIN = 0x0001;
constexpr WPARAM EC_RIGHTMARGIN = 0x0002;

// Edit: one line with a 1-pixel frame when WS_BORDER, ES_LEFT / ES_CENTER /
// ES_RIGHT, ES_AUTOHSCROLL (else typing stops at the right edge), read-only.
// Keys as the system's edit: Left, Right, Home, End (Shift selects, Control
// by words), Delete, Backspace, typed characters (control characters other
// than Backspace insert nothing), Control+C/X/V/Z. EM_LIMITTEXT limits typing
// and pasting only. EM_UNDO undoes the last change (and a second undo redoes
// it). WM_CTLCOLOR (CTLCOLOR_EDIT; read-only: CTLCOLOR_STATIC) to the parent
// gives the colours and brush. EN_CHANGE after a user's change.
class CEdit : public PlatformControl {
public:
    const char* PlatformKind() const override { return WC_EDITA; }
    void PlatformTakeState(PlatformControl& from) override
    {
        PlatformControl::PlatformTakeState(from);
        m_state = static_cast<CEdit&>(from).m_state;
    }
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
    void SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
    UINT GetLimitText() const { return static_cast<UINT>(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    DWORD GetSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0)); }
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
    void SetMargins(UINT nLeft, UINT nRight);
    BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
    BOOL CanUndo() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_CANUNDO, 0, 0)); }
    void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    // The character under the client point (LOWORD), 0 .. length; clicks
    // right of the text give the length.
    int CharFromPos(CPoint pt) const;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    struct State;

protected:
    std::shared_ptr<State> m_state;
    State& S();
};

constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr int CB_OKAY = 0;
constexpr int CB_ERR = -1;
constexpr int CB_ERRSPACE = -2;

// Combo box, drop-down list form: a closed box showing the selection (-1:
// none) and a list that drops down on a click or Alt+Down / F4. The user
// changes the selection by choosing in the list, by Up / Down / Home / End
// while closed, or by typing the start of an item; each change notifies
// CBN_SELCHANGE. The template's height is that of the dropped list; the box
// itself takes the font's height.
class CComboBox : public PlatformControl {
public:
    const char* PlatformKind() const override { return WC_COMBOBOXA; }
    void PlatformTakeState(PlatformControl& from) override
    {
        PlatformControl::PlatformTakeState(from);
        m_state = static_cast<CComboBox&>(from).m_state;
    }
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0)); }
    int GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0)); }
    int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    int AddString(LPCSTR lpszString) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))); }
    int InsertString(int nIndex, LPCSTR lpszString)
    {
        return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszString)));
    }
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    DWORD_PTR GetItemData(int nIndex) const
    {
        return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
    }
    int GetLBText(int nIndex, LPSTR lpszText) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)));
    }
    int GetLBTextLen(int nIndex) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0));
    }
    std::string PlatformGetLBText(int nIndex) const;
    // The first item after nStartAfter (-1: from the top) whose text starts
    // with the string, ignoring case, searching on from the top when the end
    // is reached; CB_ERR when none.
    int FindString(int nStartAfter, LPCSTR lpszString) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszString)));
    }
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const
    {
        return static_cast<int>(::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(lpszFind)));
    }
    // FindString, then selects the item found (no notice); CB_ERR when none.
    int SelectString(int nStartAfter, LPCSTR lpszString)
    {
        return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszString)));
    }
    void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(::SendMessage(m_hWnd, CB_GETDROPPEDSTATE, 0, 0)); }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PlatformAfterCreate() override;

    struct State;

protected:
    std::shared_ptr<State> m_state;
    State& S();
};

// The item list of a combo box, without a window (also what CComboBox keeps).
class PlatformComboList {
public:
    struct Item {
        std::string text;
        DWORD_PTR data = 0;
    };
    int Count() const { return static_cast<int>(m_items.size()); }
    int Add(const char* text);                // at the end (no sorting); the index
    int Insert(int index, const char* text);  // -1: at the end; CB_ERR for a bad index
    int Delete(int index);                    // the count left, or CB_ERR
    void Reset();
    int Selection() const { return m_sel; }
    int Select(int index);   // -1 or a bad index clears it; the index, CB_ERR when cleared
    int FindPrefix(int startAfter, const char* text) const;
    int FindExact(int startAfter, const char* text) const;
    const Item* At(int index) const;
    Item* At(int index);

private:
    std::vector<Item> m_items;
    int m_sel = -1;
};
