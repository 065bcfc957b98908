// CFrameWnd: LoadFrame, the menu bar, accelerators, command routing and the
// command-UI updates; CCmdUI.
#include "platform/afxwin_app.h"
#include "platform/ctl_paint.h"
#include "platform/wnd_qt.h"

#include <cctype>
#include <cstring>

namespace {

struct CheckOnly {};   // pHandlerInfo of a "is there a handler?" question

// What a menu bar item shows: "&File" is "File" with the F underlined
// (mnemonic: its index in the shown text, -1 for none); "&&" shows "&".
std::string ShownItemText(const char* text, int* mnemonic)
{
    // "Save && E&xit" becomes "Save & Exit" with mnemonic 8: eight characters are already in shown
    // when the single "&" before the x is met.
    std::string shown;
    int underlined = -1;
    for (const char* p = text; *p; ++p) {
        if (*p != '&') {
            shown += *p;
            continue;
        }
        if (p[1] == '&') {
            shown += '&';
            ++p;
        } else if (p[1] && underlined < 0) {
            // Only the first single "&" sets the underline. Later ones, and one at the very end of
            // the text, are dropped without a trace.
            underlined = static_cast<int>(shown.size());
        }
    }
    if (mnemonic)
        *mnemonic = underlined;
    return shown;
}

// The bar's look: a charcoal panel like the console's (a highlight on its
// top edge, a shadow below it against the client area), light grey labels,
// the open or pointed-at item in the blue-white of "active".
constexpr COLORREF kBarPanel = RGB(38, 40, 44);
constexpr COLORREF kBarTopEdge = RGB(60, 63, 69);
constexpr COLORREF kBarShadow = RGB(14, 15, 17);
constexpr COLORREF kBarText = RGB(220, 222, 226);
constexpr COLORREF kBarGrayText = RGB(112, 115, 120);
constexpr COLORREF kBarHot = RGB(62, 98, 142);
constexpr COLORREF kBarHotText = RGB(255, 255, 255);

}  // namespace

// ---- CCmdUI ---------------------------------------------------------------------------------

void CCmdUI::Enable(BOOL bOn)
{
    // The answer is kept here as well as in the menu, because PlatformIsCommandEnabled asks
    // without a menu. m_bEnableChanged is set even when bOn is TRUE: it says that someone decided,
    // which stops DoUpdate from deciding by itself.
    m_platformEnabled = bOn != FALSE;
    m_bEnableChanged = TRUE;
    if (m_pMenu)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
}

void CCmdUI::SetCheck(int nCheck)
{
    // The value is stored as given, but the menu knows only checked and unchecked, so 1 and 2 look
    // the same there.
    m_platformCheck = nCheck;
    if (m_pMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCSTR) {}

// Asks the target's update handler for the state of one command and falls back on whether the
// command has a handler at all. With no target or with id 0 nothing is asked and the state stays
// as it was.
BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (!pTarget || m_nID == 0)
        return TRUE;
    // Cleared first, so that after the call it tells whether this very handler called Enable.
    m_bEnableChanged = FALSE;
    const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // No handler called Enable, so the command is enabled exactly when something would handle its
    // CN_COMMAND. The non-null info makes this a question, so the command does not run. An update
    // handler that only calls SetCheck also ends up here.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        CheckOnly info;
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}

// ---- accelerators ---------------------------------------------------------------------------

int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg)
{
    const PlatformAccelTemplate* table = PlatformAccelTable(accel);
    if (!table || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || !::IsWindow(hwnd))
        return FALSE;
    // The high bit of GetKeyState is "down now"; the low bit is the toggle state and must not
    // count.
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
    for (int i = 0; i < table->count; ++i) {
        const ACCEL& a = table->entries[i];
        // The messages let through above carry virtual-key codes in wParam, so an entry without
        // FVIRTKEY, which holds a character, is passed over.
        if (!(a.fVirt & FVIRTKEY) || a.key != msg->wParam)
            continue;
        // All three modifiers must agree exactly: an entry for Ctrl+S does not fire on
        // Ctrl+Shift+S, and the search goes on to an entry that asks for both.
        if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != control ||
            ((a.fVirt & FALT) != 0) != alt)
            continue;
        // A disabled window takes no input, its accelerators neither.
        for (HWND w = hwnd; w; w = (::GetWindowLong(w, GWL_STYLE) & WS_CHILD) ? ::GetParent(w) : nullptr)
            if (!::IsWindowEnabled(w))
                return FALSE;
        ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        // The 1 in the high word marks an accelerator. TRUE tells the caller that the key is used
        // up, even when OnCommand found the command disabled and did not run it. A disabled
        // window, in contrast, gives FALSE above and the key travels on.
        return TRUE;
    }
    return FALSE;
}

// ---- CFrameWnd ------------------------------------------------------------------------------

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// The strip's state for one frame, together with the callbacks the window layer calls to paint it
// and to pass on the mouse. One kStrip table serves every frame, so each callback gets a window
// handle and looks its frame up; a window that is not a CFrameWnd is ignored.
struct CFrameWnd::MenuBar {
    int openIndex = -1;   // the popup being shown
    int hotIndex = -1;    // the item under the pointer

    static CFrameWnd* FrameOf(HWND hwnd) { return dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hwnd)); }
    static void Paint(HWND hwnd, HDC dc, const RECT& strip)
    {
        if (CFrameWnd* frame = FrameOf(hwnd))
            frame->PaintMenuBar(dc, strip);
    }
    static void Mouse(HWND hwnd, UINT message, POINT pt)
    {
        if (CFrameWnd* frame = FrameOf(hwnd))
            frame->MenuBarMouse(message, pt);
    }
    static constexpr WndQtMenuStrip kStrip{&Paint, &Mouse};
};

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CLOSE()
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() : m_menuBar(std::make_unique<MenuBar>()) { WndQtSetMenuStrip(&MenuBar::kStrip); }

// OnNcDestroy already clears m_pMainWnd when the window goes. This covers a frame object that is
// deleted without passing through there, which would leave the application with a dangling
// pointer.
CFrameWnd::~CFrameWnd()
{
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CWnd::PreCreateWindow(cs))
        return FALSE;
    cs.style &= ~FWS_ADDTOTITLE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, void*)
{
    // LoadFrame attaches its menu before calling here and passes no name, so the name counts only
    // while m_menu is empty. m_menu holds the loaded menu; m_hMenuBar says which menu the bar
    // shows, and SetMenu can change it without touching m_menu.
    if (lpszMenuName && !m_menu.m_hMenu && m_menu.Attach(::LoadMenu(AfxGetResourceHandle(), lpszMenuName)))
        m_hMenuBar = m_menu.m_hMenu;
    // The framework's default place: near the work area's top-left corner,
    // three quarters of its size (PreCreateWindow may change it).
    const bool useDefault = rect.left == CW_USEDEFAULT;
    RECT work{0, 0, 0, 0};
    if (useDefault)
        ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // Only rect.left decides between default and given placement. For a work area from 0,0 to
    // 1920,1040 the default frame stands at 26,26 and is 1440 wide and 780 high.
    const int x = useDefault ? work.left + 26 : rect.left;
    const int y = useDefault ? work.top + 26 : rect.top;
    const int w = useDefault ? (work.right - work.left) * 3 / 4 : rect.right - rect.left;
    const int h = useDefault ? (work.bottom - work.top) * 3 / 4 : rect.bottom - rect.top;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, w, h,
                  pParentWnd ? pParentWnd->m_hWnd : nullptr, m_hMenuBar))
        return FALSE;
    if (m_hMenuBar)
        PlatformSetMenuBar(true);
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, void* pContext)
{
    m_nIDHelp = nIDResource;
    std::string title;
    // A missing string is no failure: title stays empty and the frame is made without a caption
    // text.
    PlatformLoadString(nIDResource, &title);
    // The frame class of the framework, with the resource's icon.
    HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
    LPCSTR frameClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, icon);
    // The menu must be attached before Create, which hands m_hMenuBar to CreateEx and turns the
    // bar on. A resource id without a menu template simply gives a frame without a bar.
    if (PlatformFindMenuTemplate(nIDResource) &&
        m_menu.Attach(::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource))))
        m_hMenuBar = m_menu.m_hMenu;
    if (!Create(frameClass, title.c_str(), dwDefaultStyle, rectDefault, pParentWnd, nullptr, 0, pContext))
        return FALSE;
    // Null when the id has no accelerator table; PreTranslateMessage then skips the translation.
    m_hAccelTable = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
    if (icon) {
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
    }
    return TRUE;
}

CMenu* CFrameWnd::GetMenu() const { return CMenu::FromHandle(m_hMenuBar); }

BOOL CFrameWnd::SetMenu(CMenu* pMenu)
{
    // The bar shows the menu; the caller keeps owning it.
    m_hMenuBar = pMenu ? pMenu->m_hMenu : nullptr;
    // The old index counted items of the previous menu and could light the wrong item in the new
    // one.
    m_menuBar->hotIndex = -1;
    PlatformSetMenuBar(m_hMenuBar != nullptr);
    WndQtUpdateMenuStrip(m_hWnd);
    return TRUE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The frame first, then the application.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// Runs the update handlers with a CCmdUI that has no menu, so no menu item changes and only
// m_platformEnabled carries the answer.
bool CFrameWnd::PlatformIsCommandEnabled(UINT nID)
{
    CCmdUI state;
    state.m_nID = nID;
    state.DoUpdate(this, m_bAutoMenuEnable);
    return state.m_platformEnabled;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // A menu or accelerator command runs only while its update handlers
    // leave it enabled (it may have been disabled since the menu showed).
    if (lParam != 0)
        return CWnd::OnCommand(wParam, lParam);   // a control's notice
    // TRUE reports the command as handled, so a disabled one ends here.
    if (!PlatformIsCommandEnabled(id))
        return TRUE;
    // Menus (0) and accelerators (1) alike are plain commands.
    return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // Accelerators are tried before the menu bar, so an Alt+letter accelerator wins over a popup
    // with the same underlined letter.
    if (m_hAccelTable && pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) &&
        TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg))
        return TRUE;
    // The menu bar's keys: Alt with a popup's underlined letter, or F10.
    if (pMsg && pMsg->message == WM_SYSKEYDOWN && GetMenu() && WndInputAllowed()) {
        // F10 opens the first item, index 0. For any other key -1 means that no item has that
        // letter, and the key goes on to CWnd.
        const int index = pMsg->wParam == VK_F10 ? 0 : PlatformMenuBarMnemonic(static_cast<UINT>(pMsg->wParam));
        if (index >= 0) {
            PlatformOpenMenuBarItem(index);
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

bool CFrameWnd::WndInputAllowed() const { return ::IsWindowEnabled(m_hWnd) != FALSE; }

int CFrameWnd::PlatformMenuBarMnemonic(UINT vk) const
{
    CMenu* bar = GetMenu();
    // Key codes of letters and digits equal their upper-case ASCII codes, so 'F' is 0x46 both as
    // key and as letter. The 0xFF limit keeps the argument in the range isalnum accepts. Some
    // other keys pass too, such as VK_F1, which is 0x70 or 'p', but they match nothing below
    // because the item's letter is made upper case.
    if (!bar || vk > 0xFF || !std::isalnum(static_cast<int>(vk)))
        return -1;
    for (int i = 0; i < bar->GetMenuItemCount(); ++i) {
        char text[256] = {};
        ::GetMenuStringA(bar->m_hMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        const char* amp = std::strchr(text, '&');
        if (amp && amp[1] && std::toupper(static_cast<unsigned char>(amp[1])) == static_cast<int>(vk))
            return i;
    }
    return -1;
}

// Brings a popup up to date just before it is shown. Nested popups are refreshed in the same pass,
// since PlatformOpenMenuBarItem calls this only for the top one.
void CFrameWnd::PlatformUpdatePopup(CMenu* popup)
{
    if (!popup)
        return;
    const int n = popup->GetMenuItemCount();
    for (int i = 0; i < n; ++i) {
        const UINT state = popup->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR)
            continue;
        if (state & MF_POPUP) {
            PlatformUpdatePopup(popup->GetSubMenu(i));
            continue;
        }
        // A fresh CCmdUI for each item, so no state carries over from the one before. m_nIndex is
        // the position, which is how Enable and SetCheck address the item.
        CCmdUI ui;
        ui.m_nID = popup->GetMenuItemID(i);
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_nIndexMax = static_cast<UINT>(n);
        ui.m_pMenu = popup;
        ui.DoUpdate(this, m_bAutoMenuEnable);
    }
}

// The bar lies above the client area, so in client coordinates its items run from -SM_CYMENU to 0.
// An index past the end yields the last item's rectangle.
RECT CFrameWnd::PlatformMenuBarItemRect(int index) const
{
    // Items side by side in the bar, each as wide as its text plus a margin.
    RECT rc{0, -GetSystemMetrics(SM_CYMENU), 0, 0};
    CMenu* bar = GetMenu();
    if (!bar)
        return RECT{0, 0, 0, 0};
    // A memory DC is enough for measuring, so this works outside painting. The font must be the
    // one PaintMenuBar selects, or labels and click areas drift apart.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    for (int i = 0; i <= index && i < bar->GetMenuItemCount(); ++i) {
        char text[256] = {};
        ::GetMenuStringA(bar->m_hMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        const std::string shown = ShownItemText(text, nullptr);
        SIZE size{};
        ::GetTextExtentPoint32(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
        // Each item starts where the previous one ended. With texts 30 and 40 pixels wide, item 0
        // covers 0 to 46 and item 1 covers 46 to 102.
        rc.left = rc.right;
        rc.right = rc.left + size.cx + 16;
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return rc;
}

BOOL CFrameWnd::PlatformOpenMenuBarItem(int index)
{
    CMenu* bar = GetMenu();
    CMenu* popup = bar ? bar->GetSubMenu(index) : nullptr;
    if (!popup || !::IsWindowEnabled(m_hWnd))
        return FALSE;
    // The handlers run before the popup appears, so it opens with current checks and grayed items.
    PlatformUpdatePopup(popup);
    const RECT item = PlatformMenuBarItemRect(index);
    // Client y 0 is the lower edge of the bar, so the popup drops down directly below its item.
    POINT pt{item.left, 0};
    ClientToScreen(&pt);
    m_menuBar->openIndex = index;
    WndQtUpdateMenuStrip(m_hWnd);
    // The frame can be destroyed while the popup is up, and PostNcDestroy then deletes this
    // object. The local copy lets the check after the call work without reading a member.
    const HWND self = m_hWnd;
    // TPM_RETURNCMD makes the call return the chosen id instead of sending it, so the bar is back
    // to its closed look before the command runs. 0 means nothing was chosen.
    const UINT id = static_cast<UINT>(::TrackPopupMenu(popup->m_hMenu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD,
                                                       pt.x, pt.y, 0, m_hWnd, nullptr));
    if (!::IsWindow(self))
        return TRUE;
    m_menuBar->openIndex = -1;
    m_menuBar->hotIndex = -1;   // the pointer's next move shows where it is
    WndQtUpdateMenuStrip(m_hWnd);
    if (id != 0 && ::IsWindow(m_hWnd))
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    return TRUE;
}

int CFrameWnd::MenuBarItemAt(POINT strip) const
{
    CMenu* bar = GetMenu();
    const int n = bar ? bar->GetMenuItemCount() : 0;
    for (int i = 0; i < n && strip.y >= 0 && strip.y < GetSystemMetrics(SM_CYMENU); ++i) {
        // Only x is compared with the item: strip.y counts down from the top of the bar, while the
        // item's rectangle has negative client values. The loop condition has already checked y.
        const RECT rc = PlatformMenuBarItemRect(i);
        if (strip.x >= rc.left && strip.x < rc.right)
            return i;
    }
    return -1;
}

void CFrameWnd::MenuBarMouse(UINT message, POINT strip)
{
    const int at = MenuBarItemAt(strip);
    if (message == WM_LBUTTONDOWN) {
        // A click while a popup is open starts no second one.
        if (at >= 0 && m_menuBar->openIndex < 0)
            PlatformOpenMenuBarItem(at);
        return;
    }
    // Everything but a button press counts as pointer movement. The strip is redrawn only when the
    // item changes, and a point outside all items gives -1 and removes the highlight.
    if (at != m_menuBar->hotIndex) {
        m_menuBar->hotIndex = at;
        WndQtUpdateMenuStrip(m_hWnd);
    }
}

void CFrameWnd::PaintMenuBar(HDC dc, const RECT& strip)
{
    ctl::Fill(dc, strip, kBarPanel);
    ctl::Fill(dc, RECT{strip.left, strip.top, strip.right, strip.top + 1}, kBarTopEdge);
    ctl::Fill(dc, RECT{strip.left, strip.bottom - 1, strip.right, strip.bottom}, kBarShadow);
    CMenu* bar = GetMenu();
    if (!bar)
        return;
    const int top = GetSystemMetrics(SM_CYMENU);   // item rectangles are in client coordinates
    HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm{};
    ::GetTextMetrics(dc, &tm);
    // While a popup is open its item stays lit, wherever the pointer is.
    const int hot = m_menuBar->openIndex >= 0 ? m_menuBar->openIndex : m_menuBar->hotIndex;
    for (int i = 0; i < bar->GetMenuItemCount(); ++i) {
        RECT rc = PlatformMenuBarItemRect(i);
        rc.top += top;
        rc.bottom += top;
        char text[256] = {};
        ::GetMenuStringA(bar->m_hMenu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        int mnemonic = -1;
        const std::string shown = ShownItemText(text, &mnemonic);
        const bool grayed = (bar->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) != 0;
        COLORREF color = grayed ? kBarGrayText : kBarText;
        if (i == hot && !grayed) {
            // One pixel row is left free at the top and bottom, so the edge and shadow lines run
            // through unbroken.
            ctl::Fill(dc, RECT{rc.left, rc.top + 1, rc.right, rc.bottom - 1}, kBarHot);
            color = kBarHotText;
        }
        // Half of the 16 pixels that PlatformMenuBarItemRect adds to the text width, so the label
        // sits in the middle; change both together.
        const int x = rc.left + 8;
        const int y = rc.top + (rc.bottom - rc.top - tm.tmHeight) / 2;
        ctl::Text(dc, x, y, shown, color);
        if (mnemonic >= 0) {
            // The letter of Alt+letter, underlined one pixel below the baseline.
            const int before = ctl::TextWidth(dc, shown.substr(0, static_cast<std::size_t>(mnemonic)));
            const int letter = ctl::TextWidth(dc, shown.substr(static_cast<std::size_t>(mnemonic), 1));
            const int ly = y + tm.tmAscent + 1;
            ctl::Fill(dc, RECT{x + before, ly, x + before + letter, ly + 1}, color);
        }
    }
    ::SelectObject(dc, oldFont);
}

LRESULT CFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnNcDestroy()
{
    // The main window's end ends the program.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        // Cleared before the base class runs, because the end of the window's life leads to
        // PostNcDestroy and this object may be gone afterwards.
        app->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
    CWnd::OnNcDestroy();
}

// The frame owns itself: it must be made with new, and no pointer to it may be used once its
// window has been destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }
