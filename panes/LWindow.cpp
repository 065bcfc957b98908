/*
 * Builds, runs and tears down the frame and dialog windows that show a pane tree. LWindow holds
 * what both kinds share and works through the CWnd it is given, while LFrameWnd and LFrameDialog
 * turn window messages into calls on it. BuildPanes makes the root pane, plays the pane script and
 * restores the remembered place; WM_DESTROY leads to ReleaseWindow, which closes child windows,
 * detaches listeners and destroys the root. The active window pointer and the disabler list are
 * shared by all windows without locking, so they belong to one thread. The free functions at the
 * end measure, place and fill windows.
 */
#include "panes/LWindow.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "foundation/LDataStream.h"
#include "panes/LDataStreamPane.h"
#include "panes/LPaneRoot.h"
#include "panes/LPopupEditCtrl.h"

namespace {

LWindow* g_activeWindow = nullptr;

// The upcast through LObjLinker<T> picks the node of that base; FromNode must be used with the
// same T to get back to the object.
template <class T>
LObjLinkerNode* NodeOf(T* object)
{
    return static_cast<LObjLinker<T>*>(object);
}

// Calls fn for every element of a list of T, the list walked with its cursor.
template <class T, class Fn>
void ForEach(LObjLinkerAnchor& list, Fn&& fn)
{
    list.Walk<T>(fn);
}

CWnd* DesktopWnd()
{
    return CWnd::GetDesktopWindow();
}

// Lets the disablers skip a null pointer, a window not yet created and the desktop.
bool IsRealWindow(CWnd* wnd)
{
    return wnd && wnd->GetSafeHwnd() && wnd != DesktopWnd();
}

}  // namespace

// ---- listeners and links ----------------------------------------------------------------------

LWindowListener::~LWindowListener()
{
    // A listener that dies before its window unlinks itself, so that later walks over the list do
    // not reach a dead object. The links and companions below do the same.
    if (LObjLinkerAnchor* list = GetList())
        list->Remove(NodeOf<LWindowListener>(this));
}

LOwnedWindowLink::~LOwnedWindowLink()
{
    if (LObjLinkerAnchor* list = GetList())
        list->Remove(NodeOf<LOwnedWindowLink>(this));
}

LFrameDialogCompanion::~LFrameDialogCompanion()
{
    if (LObjLinkerAnchor* list = GetList())
        list->Remove(NodeOf<LFrameDialogCompanion>(this));
}

// ---- LWindow ------------------------------------------------------------------------------------

LWindow::LWindow(CWnd* ownerWnd, const BYTE* paneScript, LWindow* parent)
    : m_ownerWnd(ownerWnd), m_script(paneScript), m_parent(parent)
{
    if (m_parent)
        m_parent->m_children.AddTail(NodeOf<LWindow>(this));
}

LWindow::~LWindow()
{
    // The global pointer must not outlive the object. ReleaseWindow has usually run on WM_DESTROY
    // already; a second run finds empty lists and null pointers and does nothing.
    ForgetActiveLWindow(this);
    LWindow::ReleaseWindow();
}

LWindow* LWindow::GetActiveLWindow()
{
    return g_activeWindow;
}

void LWindow::ForgetActiveLWindow(LWindow* window)
{
    if (g_activeWindow == window)
        g_activeWindow = nullptr;
}

// The window does not own its listeners: ReleaseWindow detaches them but does not delete them.
void LWindow::AddWindowListener(LWindowListener* listener)
{
    m_listeners.AddTail(NodeOf<LWindowListener>(listener));
    listener->m_window = this;
}

// Takes ownership of the closer and deletes the one it replaces. Setting the same closer again
// leaves it alone.
void LWindow::SetCloser(LWindowCloser* closer)
{
    if (m_closer != closer)
        delete m_closer;
    m_closer = closer;
}

LPopupEditCtrl* LWindow::GetActivePopupEdit() const
{
    return m_root ? dynamic_cast<LPopupEditCtrl*>(m_root->GetActivePopupEdit()) : nullptr;
}

LPaneRoot* LWindow::CreateRootPane(const CRect& clientRect)
{
    return new LPaneRoot(m_ownerWnd, clientRect);
}

// The borders and caption are the difference between window and client size. With a 416x339 window
// around a 400x300 client, a wanted client of 640x480 needs 656x519.
CSize LWindow::ClientToWindowSize(CSize clientSize)
{
    CRect window;
    CRect client;
    m_ownerWnd->GetWindowRect(&window);
    m_ownerWnd->GetClientRect(&client);
    return CSize(clientSize.cx + window.Width() - client.Width(), clientSize.cy + window.Height() - client.Height());
}

void LWindow::BuildPanes()
{
    // This hook may still resize the window, as CDlgWithRootPane does, so the client rectangle is
    // read only afterwards.
    OnBeforeBuildPanes();
    CRect client;
    m_ownerWnd->GetClientRect(&client);
    m_root = CreateRootPane(client);
    if (m_root) {
        LPane* rootPane = m_root;
        // The root does not come from the script, so its creation step is run by hand with an
        // empty stream before the script adds panes below it.
        rootPane->OnCreated(NullDataStream);
        if (m_script) {
            LDataStreamPane stream(m_script);
            stream.Run(rootPane, nullptr);
        }
    }
    OnPanesBuilt();
    // Runs after OnPanesBuilt has restored the old place, so what is stored is the place the
    // window really got. Memorizing earlier would overwrite the remembered one.
    if (m_memorizer)
        m_memorizer->Memorize(m_ownerWnd);
}

void LWindow::OnPanesBuilt()
{
    if (m_root)
        static_cast<LPane*>(m_root)->DrawTree();
    if (m_memorizer)
        m_memorizer->Restore(m_ownerWnd);
}

void LWindow::CloseChildAndOwnedWindows()
{
    while (LObjLinkerNode* node = m_children.GetHead()) {
        LWindow* child = LObjLinker<LWindow>::FromNode(node);
        // A child leaves the list first, whatever its Close does.
        m_children.Remove(node);
        // With its parent pointer cleared, the child's own ReleaseWindow does not try to leave
        // this list a second time.
        child->m_parent = nullptr;
        child->Close();
    }
    ForEach<LOwnedWindowLink>(m_ownedLinks, [](LOwnedWindowLink* link) {
        // Destroying a window takes its children and owned windows along, so a later link can hold
        // a handle that is already dead.
        if (::IsWindow(link->GetOwned()->GetSafeHwnd()))
            link->GetOwned()->DestroyWindow();
    });
}

void LWindow::ReleaseWindow()
{
    CloseChildAndOwnedWindows();
    // Each listener is unlinked and its window pointer cleared before it is told, and it is not
    // touched afterwards, so it may delete itself in the callback. It must not add itself to this
    // window again, or the loop would not end.
    while (LObjLinkerNode* node = m_listeners.GetHead()) {
        m_listeners.Remove(node);
        LWindowListener* listener = LObjLinker<LWindowListener>::FromNode(node);
        listener->m_window = nullptr;
        listener->OnWindowDetached();
    }
    if (LPaneRoot* root = m_root) {
        // Cleared before Destroy, so that a resize or focus message arriving during the teardown
        // finds no root instead of a half-destroyed one.
        m_root = nullptr;
        static_cast<LPane*>(root)->Destroy();
    }
    if (m_parent) {
        m_parent->m_children.Remove(NodeOf<LWindow>(this));
        m_parent = nullptr;
    }
    delete m_closer;
    m_closer = nullptr;
}

void LWindow::Close()
{
    // Children go first. Destroying the own window comes last because that can delete this object,
    // as PostNcDestroy does for a self-deleting dialog.
    CloseChildAndOwnedWindows();
    if (m_ownerWnd->GetSafeHwnd())
        m_ownerWnd->DestroyWindow();
}

void LWindow::Activate(bool active)
{
    m_active = active ? 1 : 0;
    // Set before the listeners are called, so they already see the new window as active. Losing
    // activation does not clear it: the pointer keeps naming the window that was active last,
    // until another takes over or this one is forgotten.
    if (active)
        g_activeWindow = this;
    ForEach<LWindowListener>(m_listeners, [active](LWindowListener* l) { l->OnWindowActivated(active); });
    UpdateNcActivate();
}

void LWindow::UpdateNcActivate()
{
    const bool active = m_active != 0;
    ForEach<LOwnedWindowLink>(m_ownedLinks, [active](LOwnedWindowLink* link) {
        // Of the owned windows, only the one on top of its host gets an active caption, and only
        // while this window is active.
        const bool onTop = link->GetHost() && link->GetHost()->GetTopWindow() == link->GetOwned();
        link->GetOwned()->PostMessage(WM_NCACTIVATE, active && onTop ? TRUE : FALSE);
    });
    // The focus set here comes back as WM_SETFOCUS, where RestoreFocus passes it on to the topmost
    // owned window or the root pane.
    if (active && m_ownerWnd->GetSafeHwnd())
        m_ownerWnd->SetFocus();
}

// Prefers an owned window that is on top of its host over the root pane. False means nobody took
// the focus and the caller should fall back to the base class handling.
bool LWindow::RestoreFocus()
{
    for (LObjLinkerNode* node = m_ownedLinks.GetHead(); node; node = node->GetNext()) {
        LOwnedWindowLink* link = LObjLinker<LOwnedWindowLink>::FromNode(node);
        if (link->GetHost() && link->GetHost()->GetTopWindow() == link->GetOwned()) {
            link->GetOwned()->SetFocus();
            return true;
        }
    }
    if (m_root && m_root->GetSafeHwnd()) {
        m_root->SetFocus();
        return true;
    }
    return false;
}

// Centres on the parent's width but on a third of its height, or on the screen in the same way
// when there is no parent window. A 400x300 window over a 900x600 parent at (100,100) aims at
// (550,300) and gets left 350, top 150. Only the rectangle is computed; the window is not moved.
void LWindow::CalcCenteredRect(CRect& rect)
{
    m_ownerWnd->GetWindowRect(&rect);
    int cx = 0;
    int cy = 0;
    if (m_parent && m_parent->m_ownerWnd->GetSafeHwnd()) {
        CRect parent;
        m_parent->m_ownerWnd->GetWindowRect(&parent);
        cx = parent.left + parent.Width() / 2;
        cy = parent.top + parent.Height() / 3;
    } else {
        cx = ::GetSystemMetrics(SM_CXSCREEN) / 2;
        cy = ::GetSystemMetrics(SM_CYSCREEN) / 3;
    }
    const int w = rect.Width();
    const int h = rect.Height();
    rect.SetRect(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
}

void LWindow::FitToWorkArea(CSize minSize)
{
    CRect area = LGetWorkArea();
    // The area is widened to the minimum size first, so the clamp below cannot shrink the window
    // under it. A window already smaller than the minimum is not enlarged.
    if (area.Width() < minSize.cx)
        area.right = area.left + minSize.cx;
    if (area.Height() < minSize.cy)
        area.bottom = area.top + minSize.cy;
    CRect rect;
    m_ownerWnd->GetWindowRect(&rect);
    LClampRectToArea(rect, area);
    m_ownerWnd->MoveWindow(&rect, TRUE);
}

void LWindow::TellListenersMoved(int x, int y)
{
    ForEach<LWindowListener>(m_listeners, [x, y](LWindowListener* l) { l->OnWindowMoved(x, y); });
}

void LWindow::FitRootPane(int cx, int cy)
{
    // WM_SIZE can come before the root exists, for instance from the resize in OnBeforeBuildPanes.
    if (m_root)
        static_cast<LPane*>(m_root)->Resize(cx, cy, false);
}

// ---- LFrameWnd --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(LFrameWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_ACTIVATE()
    ON_WM_ERASEBKGND()
    ON_WM_MOVE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_UPDATE_COMMAND_UI_RANGE(LEDITCMD_FIRST, LEDITCMD_LAST, OnUpdateEditCmd)
    ON_COMMAND_RANGE(LEDITCMD_FIRST, LEDITCMD_LAST, OnEditCmd)
END_MESSAGE_MAP()

LFrameWnd::LFrameWnd(const BYTE* paneScript, LWindow* parent) : LWindow(this, paneScript, parent)
{
}

BOOL LFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Written after the base class call, so the object's own styles replace whatever the framework
    // chose.
    cs.style = static_cast<LONG>(m_style);
    cs.dwExStyle = m_exStyle;
    return TRUE;
}

int LFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // Runs before BuildPanes, while there is no root pane yet.
    OnCreatePanes();
    BuildPanes();
    return 0;
}

void LFrameWnd::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CFrameWnd::OnActivate(state, other, minimized);
    Activate(state != WA_INACTIVE);
}

BOOL LFrameWnd::OnEraseBkgnd(CDC*)
{
    return TRUE;   // the root pane paints everything
}

void LFrameWnd::OnMove(int x, int y)
{
    Default();
    TellListenersMoved(x, y);
}

void LFrameWnd::OnClose()
{
    // Goes through LWindow's Close instead of CFrameWnd's handling, so children and owned windows
    // are closed before the frame.
    Close();
}

void LFrameWnd::OnDestroy()
{
    // The rectangle has to be read while the window still exists, and before ReleaseWindow takes
    // the pane tree down.
    if (GetMemorizer())
        GetMemorizer()->Memorize(this);
    ReleaseWindow();
    CFrameWnd::OnDestroy();
}

void LFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CFrameWnd::OnSize(type, cx, cy);
    // A minimized window reports a size that would squash the panes, so only restored and
    // maximized sizes are passed on.
    if (FitsRootPaneToClient() && (type == SIZE_RESTORED || type == SIZE_MAXIMIZED))
        FitRootPane(cx, cy);
}

void LFrameWnd::OnSetFocus(CWnd* oldWnd)
{
    if (!RestoreFocus())
        CFrameWnd::OnSetFocus(oldWnd);
}

void LFrameWnd::OnUpdateEditCmd(CCmdUI* cmdUI)
{
    LPopupEditCtrl* editor = GetActivePopupEdit();
    cmdUI->Enable(editor && editor->IsEditCmdEnabled(cmdUI->m_nID));
}

void LFrameWnd::OnEditCmd(UINT id)
{
    if (LPopupEditCtrl* editor = GetActivePopupEdit())
        editor->OnEditCmd(id);
}

// ---- disablers --------------------------------------------------------------------------------------

LObjLinkerAnchor& LWindowDisabler::ActiveList()
{
    static LObjLinkerAnchor list;
    return list;
}

void LWindowDisabler::Take(CWnd* wnd)
{
    // One disabler holds at most one window, so a window held from before is let go first.
    Release();
    if (!wnd || !wnd->GetSafeHwnd())
        return;
    m_hwnd = wnd->GetSafeHwnd();
    // Remembers whether this object did the disabling. A window that was already disabled is only
    // listed, so that releasing it does not enable it by mistake.
    m_disabledIt = ::IsWindowEnabled(m_hwnd) != FALSE;
    if (m_disabledIt)
        ::EnableWindow(m_hwnd, FALSE);
    ActiveList().AddTail(NodeOf<LWindowDisabler>(this));
}

void LWindowDisabler::Release()
{
    if (!m_hwnd)
        return;
    // Every release leaves the list, whoever disabled the window.
    ActiveList().Remove(NodeOf<LWindowDisabler>(this));
    const HWND hwnd = m_hwnd;
    const bool disabledIt = m_disabledIt;
    m_hwnd = nullptr;
    m_disabledIt = false;
    if (!disabledIt)
        return;
    // If another disabler still holds the window, it inherits the duty to enable it. Say A
    // disables a window and B then takes it too: releasing A marks B and the window stays
    // disabled, and releasing B enables it. Released in the other order, B just leaves and A
    // enables.
    for (LObjLinkerNode* node = ActiveList().GetHead(); node; node = node->GetNext()) {
        LWindowDisabler* other = LObjLinker<LWindowDisabler>::FromNode(node);
        if (other->m_hwnd == hwnd && !other->m_disabledIt) {
            other->m_disabledIt = true;   // the window stays disabled for it
            return;
        }
    }
    if (::IsWindow(hwnd))
        ::EnableWindow(hwnd, TRUE);
}

void LParentWndDisabler::DisableOwners(CWnd* parent)
{
    if (parent) {
        CWnd* owner = CWnd::GetSafeOwner(parent);
        if (IsRealWindow(owner))
            m_owner.Take(owner);
    }
    CWnd* main = AfxGetMainWnd();
    // Owner and main window may be the same. The second take then finds the window disabled and
    // only joins the list, and Release hands the duty from the first to the second.
    if (IsRealWindow(main))
        m_main.Take(main);
}

void LParentWndDisabler::Release()
{
    m_owner.Release();
    m_main.Release();
}

// ---- LFrameDialog ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(LFrameDialog, CDialog)
    ON_WM_SETFOCUS()
    ON_WM_ACTIVATE()
    ON_WM_ERASEBKGND()
    ON_WM_MOVE()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_LFRAMEDLG_END_MODELESS, OnEndModeless)
END_MESSAGE_MAP()

LFrameDialog::LFrameDialog(UINT templateId, LWindow* parent)
    : CDialog(templateId, parent ? parent->GetOwnerWnd() : nullptr), LWindow(this, nullptr, parent)
{
}

LFrameDialog::~LFrameDialog()
{
    ReleaseDisablers();
    // The dialog owns its companions. Each is unlinked before it is deleted, and the loop starts
    // from the new head each time.
    while (LObjLinkerNode* node = m_companions.GetHead()) {
        m_companions.Remove(node);
        delete LObjLinker<LFrameDialogCompanion>::FromNode(node);
    }
}

// Shows the dialog without a modal loop but with its owner and the main window disabled until it
// ends. The dialog deletes itself when its window is destroyed or cannot be made, so it must be
// created with new, and a null result means the object is gone.
LFrameDialog* LFrameDialog::CreateAndShow()
{
    m_disabler.DisableOwners(m_pParentWnd);
    m_autoDelete = 1;
    m_modeless = 1;
    if (!CreateModeless()) {
        delete this;
        return nullptr;
    }
    SendMessage(WM_SETICON, ICON_SMALL, 0);
    ShowWindow(SW_SHOW);
    OnModelessShown();
    return this;
}

// Like CreateAndShow, but parented to the desktop and without disabling other windows.
LFrameDialog* LFrameDialog::CreateOnDesktop()
{
    m_autoDelete = 1;
    m_modeless = 1;
    if (!CreateModeless(CWnd::GetDesktopWindow())) {
        delete this;
        return nullptr;
    }
    SendMessage(WM_SETICON, ICON_SMALL, 0);
    ShowWindow(SW_SHOW);
    return this;
}

bool LFrameDialog::CreateModeless(CWnd* parent)
{
    // There is nothing to create from without a template name. A null parent falls back to the one
    // given to the constructor.
    if (!m_lpszTemplateName)
        return false;
    return CDialog::Create(m_lpszTemplateName, parent ? parent : m_pParentWnd) != FALSE;
}

void LFrameDialog::EndModeless()
{
    m_modeless = 0;
    // The owners are enabled while the dialog still exists. If they were still disabled when it
    // vanished, Windows would activate some other window instead.
    ReleaseDisablers();
    if (m_autoDelete && GetSafeHwnd())
        DestroyWindow();
}

// Keys without a code give LKEY_NONE, and PreTranslateMessage leaves those to the normal dialog
// handling.
LONG LFrameDialog::TranslateKey(UINT virtualKey)
{
    switch (virtualKey) {
    case VK_RETURN:
        return LKEY_ENTER;
    case VK_ESCAPE:
        return LKEY_ESCAPE;
    case VK_LEFT:
        return LKEY_LEFT;
    case VK_UP:
        return LKEY_UP;
    case VK_RIGHT:
        return LKEY_RIGHT;
    case VK_DOWN:
        return LKEY_DOWN;
    default:
        break;
    }
    // F1..F23 go on after F12 (F13 is 780); F24 has no code.
    if (virtualKey >= VK_F1 && virtualKey <= VK_F1 + 22)
        return static_cast<LONG>(virtualKey) + (LKEY_F1 - static_cast<LONG>(VK_F1));
    return LKEY_NONE;
}

bool LFrameDialog::OnKeyCode(LONG key)
{
    // An editor with the focus decides alone here. If it refuses the key, the root has not been
    // asked yet, and PreTranslateMessage still offers it through the key manager.
    if (auto* editor = dynamic_cast<LPopupEditCtrl*>(CWnd::GetFocus()))
        return editor->OnKeyCode(key);
    if (LPaneRoot* root = GetRootPaneWnd()) {
        m_keyOfferedToRoot = true;
        return root->DispatchKeyDown(key);
    }
    return false;
}

BOOL LFrameDialog::PreTranslateMessage(MSG* msg)
{
    // Keys are taken before the dialog manager sees them; otherwise it would use Enter, Escape and
    // the arrows for buttons and focus moves.
    if (msg->message == WM_KEYDOWN) {
        const LONG code = TranslateKey(static_cast<UINT>(msg->wParam));
        if (code != LKEY_NONE) {
            LONG key = g_keyManager.WithModifiers(code);
            m_keyOfferedToRoot = false;
            bool handled = OnKeyCode(key);
            // A key the root's handlers refused is not offered to them twice.
            if (!handled && !m_keyOfferedToRoot)
                handled = g_keyManager.SendKeyDown(GetRootPaneWnd(), key);
            if (handled)
                return TRUE;
        }
    } else if (msg->message == WM_LFRAMEDLG_END_MODELESS && msg->hwnd == GetSafeHwnd()) {
        // The dialog may have been deleted when this returns, so the method leaves at once.
        // OnEndModeless handles the same message when it is dispatched without passing through
        // here.
        EndModeless();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

BOOL LFrameDialog::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    BuildPanes();
    return result;
}

void LFrameDialog::OnOK()
{
    // Companions hear of the OK while the window and its panes still exist.
    ForEach<LFrameDialogCompanion>(m_companions, [](LFrameDialogCompanion* c) { c->OnDialogOK(); });
    ReleaseDisablers();
    ForgetActiveLWindow(this);
    // The end is posted, not done at once, so the dialog is not destroyed inside the handler that
    // is still running.
    if (m_modeless)
        PostMessage(WM_LFRAMEDLG_END_MODELESS);
    else
        CDialog::OnOK();
}

void LFrameDialog::OnCancel()
{
    ReleaseDisablers();
    ForgetActiveLWindow(this);
    if (m_modeless)
        PostMessage(WM_LFRAMEDLG_END_MODELESS);
    else
        CDialog::OnCancel();
}

void LFrameDialog::Close()
{
    // Releases the disablers before the window goes, for the same reason as in EndModeless.
    ReleaseDisablers();
    LWindow::Close();
}

void LFrameDialog::PostNcDestroy()
{
    // Catches the ways of closing that did not release them; a repeated release does nothing.
    ReleaseDisablers();
    CDialog::PostNcDestroy();
    if (m_autoDelete)
        delete this;
}

void LFrameDialog::OnSetFocus(CWnd* oldWnd)
{
    if (!RestoreFocus())
        CDialog::OnSetFocus(oldWnd);
}

void LFrameDialog::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CDialog::OnActivate(state, other, minimized);
    Activate(state != WA_INACTIVE);
}

BOOL LFrameDialog::OnEraseBkgnd(CDC* dc)
{
    // The root pane paints the whole client area. Until it exists, the dialog erases its own
    // background.
    if (GetRootPaneWnd())
        return TRUE;
    return CDialog::OnEraseBkgnd(dc);
}

void LFrameDialog::OnMove(int x, int y)
{
    Default();
    TellListenersMoved(x, y);
}

void LFrameDialog::OnClose()
{
    // In the modal case the default dialog handling turns WM_CLOSE into a cancel command, which
    // ends up in OnCancel.
    if (m_modeless)
        PostMessage(WM_LFRAMEDLG_END_MODELESS);
    else
        Default();
}

void LFrameDialog::OnSize(UINT type, int cx, int cy)
{
    Default();
    if (FitsRootPaneToClient() && (type == SIZE_RESTORED || type == SIZE_MAXIMIZED))
        FitRootPane(cx, cy);
}

void LFrameDialog::OnDestroy()
{
    if (GetMemorizer())
        GetMemorizer()->Memorize(this);
    ReleaseWindow();
    CDialog::OnDestroy();
}

LRESULT LFrameDialog::OnEndModeless(WPARAM, LPARAM)
{
    EndModeless();
    return 0;
}

// ---- CDlgWithRootPane ----------------------------------------------------------------------------------

CDlgWithRootPane::CDlgWithRootPane(UINT templateId, const BYTE* paneScript, LWindow* parent, int clientWidth,
                                   int clientHeight)
    : LFrameDialog(templateId, parent), m_clientWidth(clientWidth), m_clientHeight(clientHeight)
{
    SetPaneScript(paneScript);
}

void CDlgWithRootPane::OnBeforeBuildPanes()
{
    // A width of 0 or less keeps the size from the dialog template.
    if (m_clientWidth > 0)
        LSetClientSizeCentered(AfxGetMainWnd(), CSize(m_clientWidth, m_clientHeight), this);
}

LPaneRoot* CDlgWithRootPane::CreateRootPane(const CRect& clientRect)
{
    return new LPaneRoot(this, clientRect);
}

BOOL CDlgWithRootPane::OnInitDialog()
{
    const BOOL result = LFrameDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_DLGMODALFRAME);
    return result;
}

// ---- memorizers --------------------------------------------------------------------------------------

bool LWinRectMemorizer::Memorize(CWnd* wnd)
{
    if (!wnd || !wnd->GetSafeHwnd())
        return false;
    CRect client;
    wnd->GetClientRect(&client);
    // The client area is stored in screen coordinates, not the window rectangle, so a later change
    // of borders or caption does not alter the size of the content.
    wnd->ClientToScreen(&client);
    m_rect = client;
    return true;
}

bool LWinRectMemorizer::Restore(CWnd* wnd)
{
    return PlaceWindow(wnd, false);
}

bool LWinRectMemorizer::PlaceWindow(CWnd* wnd, bool positionOnly)
{
    if (!HasRect() || !wnd || !wnd->GetSafeHwnd())
        return false;
    CRect window;
    CRect client;
    wnd->GetWindowRect(&window);
    wnd->GetClientRect(&client);
    wnd->ClientToScreen(&client);
    if (positionOnly) {
        window.OffsetRect(m_rect.left - client.left, m_rect.top - client.top);
    } else {
        // Edge by edge, so that the client area would lie on the stored one.
        window.left += m_rect.left - client.left;
        window.top += m_rect.top - client.top;
        window.right += m_rect.right - client.right;
        window.bottom += m_rect.bottom - client.bottom;
    }
    // Applies to position-only restores too, so a window larger than the work area is shrunk even
    // then.
    ClampToWorkArea(window);
    wnd->MoveWindow(&window, TRUE);
    return true;
}

bool LWinRectMemorizer::ClampToWorkArea(RECT& rect)
{
    LClampRectToArea(rect, LGetWorkArea());
    return true;
}

bool LWinPosMemorizer::Restore(CWnd* wnd)
{
    return PlaceWindow(wnd, true);
}

// ---- utilities ---------------------------------------------------------------------------------------

void LClampRectToArea(RECT& r, const RECT& area)
{
    // Moves the span back inside the area and cuts it only if it is too long. In 0 to 1920, a span
    // of 1800 to 2200 moves to 1520 to 1920. A span of 100 to 2100 first becomes -80 to 1920, then
    // 0 to 2000, and is cut to 0 to 1920. The low edge is handled second, so the left or top side
    // stays visible.
    auto axis = [](LONG& lo, LONG& hi, LONG areaLo, LONG areaHi) {
        if (hi > areaHi) {
            lo -= hi - areaHi;
            hi = areaHi;
        }
        if (lo < areaLo) {
            hi += areaLo - lo;
            lo = areaLo;
        }
        if (hi - lo > areaHi - areaLo)
            hi = lo + (areaHi - areaLo);
    };
    axis(r.left, r.right, area.left, area.right);
    axis(r.top, r.bottom, area.top, area.bottom);
}

CRect LGetWorkArea()
{
    CRect area;
    // The work area is that of the primary monitor without the taskbar; if the query fails, the
    // full screen size stands in.
    if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0))
        area.SetRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    return area;
}

void LSetClientSizeCentered(CWnd* other, CSize clientSize, CWnd* wnd)
{
    CRect window;
    CRect client;
    wnd->GetWindowRect(&window);
    wnd->GetClientRect(&client);
    const int w = clientSize.cx + window.Width() - client.Width();
    const int h = clientSize.cy + window.Height() - client.Height();
    CPoint centre;
    // Without another window to centre on, the middle of the primary screen is used.
    if (other && other->GetSafeHwnd()) {
        CRect rect;
        other->GetWindowRect(&rect);
        centre = rect.CenterPoint();
    } else {
        centre = CPoint(::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2);
    }
    wnd->MoveWindow(centre.x - w / 2, centre.y - h / 2, w, h, TRUE);
}

namespace {

// The window's rectangle in its parent's client coordinates (the screen for
// a top-level window).
CRect RectInParent(CWnd* wnd)
{
    CRect rect;
    wnd->GetWindowRect(&rect);
    // GetParent also returns the owner of a popup, which is positioned in screen coordinates, so
    // the child style has to be tested as well.
    if (CWnd* parent = wnd->GetParent(); parent && (wnd->GetStyle() & WS_CHILD))
        parent->ScreenToClient(&rect);
    return rect;
}

}  // namespace

void LSetWindowSize(SIZE size, CWnd* wnd)
{
    const CRect rect = RectInParent(wnd);
    wnd->MoveWindow(rect.left, rect.top, size.cx, size.cy, TRUE);
}

void LSetWindowPos(POINT point, CWnd* wnd)
{
    const CRect rect = RectInParent(wnd);
    wnd->MoveWindow(point.x, point.y, rect.Width(), rect.Height(), TRUE);
}

void LOffsetWindow(CWnd* wnd, int dx, int dy)
{
    const CRect rect = RectInParent(wnd);
    wnd->MoveWindow(rect.left + dx, rect.top + dy, rect.Width(), rect.Height(), TRUE);
}

CSize LGetWindowTextExtent(CWnd* control)
{
    const int length = control->GetWindowTextLength();
    // One character more than the text length, for the terminating zero that GetWindowText writes.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    control->GetWindowText(text.data(), length + 1);
    return LGetTextExtent(text.c_str(), control);
}

CSize LGetTextExtent(LPCSTR text, CWnd* control)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HFONT font = reinterpret_cast<HFONT>(control->SendMessage(WM_GETFONT));
    // The control's font must be selected for the measurement, or the size would be that of the
    // default font. Controls that report no font are measured with that default.
    HGDIOBJ old = font ? ::SelectObject(dc.GetSafeHdc(), font) : nullptr;
    CSize extent(0, 0);
    const char* line = text ? text : "";
    // The width is that of the widest line and the height is the sum of all lines. A trailing
    // newline counts as one more blank line, so "abc\n" is two lines high.
    for (;;) {
        const char* end = std::strchr(line, '\n');
        int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        const char* measured = line;
        if (length == 0) {
            measured = " ";   // an empty line is as high as a blank
            length = 1;
        }
        const CSize size = dc.GetTextExtent(measured, length);
        extent.cx = std::max(extent.cx, size.cx);
        extent.cy += size.cy;
        if (!end)
            break;
        line = end + 1;
    }
    if (old)
        ::SelectObject(dc.GetSafeHdc(), old);
    return extent;
}

void LFillComboBox(const char* const* strings, CComboBox* box)
{
    box->ResetContent();
    // The array ends with a null pointer; a null array just leaves the box empty.
    for (const char* const* p = strings; p && *p; ++p)
        box->AddString(*p);
}

void LFillComboBoxV(CComboBox* box, ...)
{
    box->ResetContent();
    va_list args;
    va_start(args, box);
    // The argument list must end with a null of pointer type, since the loop reads const char*
    // values until it meets one.
    while (const char* s = va_arg(args, const char*))
        box->AddString(s);
    va_end(args);
    box->SetCurSel(-1);
}
