// The windows of the program: the frame window and the dialogs, each joined
// with its pane-tree side (LWindow): on creation the root pane window is
// made over the client area and the window's pane script runs under it;
// keys go to the tree; windows keep inside the work area and may remember
// their rectangle. Dialogs are modeless: while one is up its owner and the
// main window are disabled, and it ends itself by a posted message. Also the
// window disablers, closers, rectangle memorizers and a few window
// utilities. UI thread only.
#pragma once

#include "foundation/LObjLinker.h"
#include "panes/LKeyManager.h"
#include "platform/afxwin.h"
#include "platform/afxwin_app.h"

class CComboBox;
class LPaneRoot;
class LPopupEditCtrl;
class LWinRectMemorizer;
class LWindow;

// Ends a modeless dialog: posted to itself by OK, Cancel and WM_CLOSE.
constexpr UINT WM_LFRAMEDLG_END_MODELESS = WM_APP + 0;

// Closes its window on some event; a window owns at most one.
class LWindowCloser {
public:
    virtual ~LWindowCloser() = default;
};

// Told when its window is activated, deactivated or moved, and when the
// window is released.
class LWindowListener : public LObjLinker<LWindowListener> {
public:
    LWindowListener() = default;
    LWindowListener(const LWindowListener&) = delete;
    LWindowListener& operator=(const LWindowListener&) = delete;
    ~LWindowListener() override;

    virtual void OnWindowActivated(bool) {}
    virtual void OnWindowMoved(int, int) {}
    virtual void OnWindowDetached() {}

    LWindow* GetWindow() const { return m_window; }

private:
    friend class LWindow;
    LWindow* m_window = nullptr;
};

// A window owned by this one and the window that hosts it (focus and
// caption activation).
class LOwnedWindowLink : public LObjLinker<LOwnedWindowLink> {
public:
    LOwnedWindowLink(CWnd* owned, CWnd* host) : m_owned(owned), m_host(host) {}
    ~LOwnedWindowLink() override;

    CWnd* GetOwned() const { return m_owned; }
    CWnd* GetHost() const { return m_host; }

private:
    CWnd* m_owned;
    CWnd* m_host;
};

class LWindow : public LObjLinker<LWindow> {
public:
    // Joins the parent's child windows at the tail.
    LWindow(CWnd* ownerWnd, const BYTE* paneScript, LWindow* parent);
    LWindow(const LWindow&) = delete;
    LWindow& operator=(const LWindow&) = delete;
    // Forgets the active window if it is this one, then releases.
    ~LWindow() override;

    // Draws the tree, then restores the memorized rectangle.
    virtual void OnPanesBuilt();
    // Closes the child and owned windows, detaches the listeners, destroys
    // the pane tree, leaves the parent and deletes the closer.
    virtual void ReleaseWindow();
    // Closes the child and owned windows, then destroys the window.
    virtual void Close();
    virtual void OnBeforeBuildPanes() {}
    virtual LPaneRoot* CreateRootPane(const CRect& clientRect);
    // The window size whose client area has the size.
    virtual CSize ClientToWindowSize(CSize clientSize);

    // Makes the root pane window and runs the script under it.
    void BuildPanes();
    void Activate(bool active);
    void UpdateNcActivate();
    // To the first owned window on top of its host, else to the root pane
    // window; false when neither took it.
    bool RestoreFocus();
    // The window rectangle centred horizontally on the parent and a third
    // down it (the screen without parent).
    void CalcCenteredRect(CRect& rect);
    // Into the work area (at least minSize large).
    void FitToWorkArea(CSize minSize);

    CWnd* GetOwnerWnd() const { return m_ownerWnd; }
    const BYTE* GetPaneScript() const { return m_script; }
    void SetPaneScript(const BYTE* script) { m_script = script; }
    LPaneRoot* GetRootPaneWnd() const { return m_root; }
    LWindow* GetParentWindow() const { return m_parent; }
    LObjLinkerAnchor& GetChildWindows() { return m_children; }
    LObjLinkerAnchor& GetWindowListeners() { return m_listeners; }
    LObjLinkerAnchor& GetOwnedWindowLinks() { return m_ownedLinks; }
    void AddWindowListener(LWindowListener* listener);
    bool IsActive() const { return m_active != 0; }
    LWinRectMemorizer* GetMemorizer() const { return m_memorizer; }
    void SetMemorizer(LWinRectMemorizer* memorizer) { m_memorizer = memorizer; }
    LWindowCloser* GetCloser() const { return m_closer; }
    // Owned: a closer set before is deleted.
    void SetCloser(LWindowCloser* closer);
    // The root's active popup editor, if it is one of ours.
    LPopupEditCtrl* GetActivePopupEdit() const;

    // The last activated window (the parent of the program's message box).
    static LWindow* GetActiveLWindow();
    static void ForgetActiveLWindow(LWindow* window);

protected:
    void TellListenersMoved(int x, int y);
    // The root pane follows the client size.
    void FitRootPane(int cx, int cy);

private:
    void CloseChildAndOwnedWindows();

    CWnd* m_ownerWnd;
    const BYTE* m_script;
    LPaneRoot* m_root = nullptr;
    LObjLinkerAnchor m_listeners;
    LWindow* m_parent;
    LObjLinkerAnchor m_children;
    LObjLinkerAnchor m_ownedLinks;
    BYTE m_active = 0;
    LWinRectMemorizer* m_memorizer = nullptr;
    LWindowCloser* m_closer = nullptr;
};

// ---- frame window -----------------------------------------------------------------------------

class LFrameWnd : public CFrameWnd, public LWindow, public LKeyHandler {
public:
    explicit LFrameWnd(const BYTE* paneScript = nullptr, LWindow* parent = nullptr);

    // Before the tree is built on WM_CREATE.
    virtual void OnCreatePanes() {}
    // WM_SIZE resizes the root pane.
    virtual bool FitsRootPaneToClient() { return true; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    DWORD GetFrameStyle() const { return m_style; }
    void SetFrameStyle(DWORD style, DWORD exStyle)
    {
        m_style = style;
        m_exStyle = exStyle;
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnUpdateEditCmd(CCmdUI* cmdUI);
    afx_msg void OnEditCmd(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    // WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX: fixed size.
    DWORD m_style = 0x02CA0000;
    DWORD m_exStyle = 0;
};

// ---- window disablers ------------------------------------------------------------------------------

// Disables one window for the time a dialog is up; nested dialogs stack.
class LWindowDisabler : public LObjLinker<LWindowDisabler> {
public:
    LWindowDisabler() = default;
    LWindowDisabler(const LWindowDisabler&) = delete;
    LWindowDisabler& operator=(const LWindowDisabler&) = delete;
    ~LWindowDisabler() override { Release(); }

    // Disables the window when it is enabled now and joins the active list.
    void Take(CWnd* wnd);
    // Leaves the list; a window this disabler disabled is enabled again,
    // unless another listed holder of it takes over the duty.
    void Release();

    HWND GetHwnd() const { return m_hwnd; }
    bool DisabledIt() const { return m_disabledIt; }
    bool IsActive() const { return m_hwnd != nullptr; }
    // The active disablers.
    static LObjLinkerAnchor& ActiveList();

private:
    HWND m_hwnd = nullptr;
    bool m_disabledIt = false;
};

// The owner of a dialog and the main window, disabled while it is up.
class LParentWndDisabler : public LObjLinker<LParentWndDisabler> {
public:
    LParentWndDisabler() = default;
    // The parent's safe owner (unless none or the desktop), then the main window.
    void DisableOwners(CWnd* parent);
    void Release();

    LWindowDisabler& GetOwnerDisabler() { return m_owner; }
    LWindowDisabler& GetMainDisabler() { return m_main; }

private:
    LWindowDisabler m_owner;
    LWindowDisabler m_main;
};

// ---- dialogs -----------------------------------------------------------------------------------

// Told when OK is chosen; deleted with the dialog.
class LFrameDialogCompanion : public LObjLinker<LFrameDialogCompanion> {
public:
    ~LFrameDialogCompanion() override;
    virtual void OnDialogOK() {}
};

class LFrameDialog : public CDialog, public LWindow, public LKeyHandler {
public:
    // The dialog's parent is the parent window's window.
    LFrameDialog(UINT templateId, LWindow* parent);
    ~LFrameDialog() override;

    // Disables the owners, makes the dialog modeless and self-deleting and
    // shows it; null (the dialog deleted) when it cannot be made.
    LFrameDialog* CreateAndShow();
    // The same on the desktop: nothing disabled, no OnModelessShown.
    LFrameDialog* CreateOnDesktop();

    // From the template; parent null: the stored parent.
    virtual bool CreateModeless(CWnd* parent = nullptr);
    virtual void OnModelessShown() {}
    virtual void EndModeless();
    virtual bool FitsRootPaneToClient() { return true; }
    // The key code of a virtual key (Enter, Escape, the arrows, F1-F23); -1 none.
    virtual LONG TranslateKey(UINT virtualKey);
    // The focused popup editor, else the root's handlers; whether one took it.
    virtual bool OnKeyCode(LONG key);

    // A plain dialog has standard controls and no panes.
    LPaneRoot* CreateRootPane(const CRect&) override { return nullptr; }
    void Close() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    bool IsModeless() const { return m_modeless != 0; }
    bool IsAutoDelete() const { return m_autoDelete != 0; }
    LParentWndDisabler& GetParentDisabler() { return m_disabler; }
    LObjLinkerAnchor& GetCompanions() { return m_companions; }

protected:
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnEndModeless(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void ReleaseDisablers() { m_disabler.Release(); }

    LObjLinkerAnchor m_companions;
    BYTE m_modeless = 0;
    BYTE m_autoDelete = 0;
    LParentWndDisabler m_disabler;
    // Set by OnKeyCode when the root's handlers had the key.
    bool m_keyOfferedToRoot = false;
};

// A dialog whose client area is a pane tree.
class CDlgWithRootPane : public LFrameDialog {
public:
    // A client size of 0 keeps the template's.
    CDlgWithRootPane(UINT templateId, const BYTE* paneScript, LWindow* parent, int clientWidth = 0,
                     int clientHeight = 0);

    // Sized to the client size and centred over the main window (the screen).
    void OnBeforeBuildPanes() override;
    LPaneRoot* CreateRootPane(const CRect& clientRect) override;
    BOOL OnInitDialog() override;

    CSize GetClientSize() const { return CSize(m_clientWidth, m_clientHeight); }

private:
    int m_clientWidth;
    int m_clientHeight;
};

// Dialog controls that know they are items of the program's dialogs.
class LDialogItem {
public:
    explicit LDialogItem(CWnd* control) : m_control(control) {}
    virtual ~LDialogItem() = default;
    CWnd* GetControl() const { return m_control; }

private:
    CWnd* m_control;
};

class LDialogItemStatic : public CStatic, public LDialogItem {
public:
    LDialogItemStatic() : LDialogItem(this) {}
};

class LDialogItemButton : public CButton, public LDialogItem {
public:
    LDialogItemButton() : LDialogItem(this) {}
};

// ---- rectangle memorizers ----------------------------------------------------------------------

class LWinRectMemorizer {
public:
    LWinRectMemorizer() = default;
    virtual ~LWinRectMemorizer() = default;

    // The client rectangle on the screen; false without a window.
    virtual bool Memorize(CWnd* wnd);
    // Puts the client area on the stored rectangle, inside the work area.
    virtual bool Restore(CWnd* wnd);
    virtual bool ClampToWorkArea(RECT& rect);

    bool HasRect() const { return !::IsRectEmpty(&m_rect); }
    const RECT& GetRect() const { return m_rect; }
    void SetRect(const RECT& rect) { m_rect = rect; }

protected:
    // The client area on the stored rectangle (or only at its top-left),
    // inside the work area; false when nothing is stored or no window.
    bool PlaceWindow(CWnd* wnd, bool positionOnly);

    RECT m_rect{};
};

// Restores only the position.
class LWinPosMemorizer : public LWinRectMemorizer {
public:
    bool Restore(CWnd* wnd) override;
};

// ---- utilities ---------------------------------------------------------------------------------

// R moved (then cut) into the area, one axis after the other.
void LClampRectToArea(RECT& rect, const RECT& area);
// The desktop work area.
CRect LGetWorkArea();
// Sized so that the client area has the size, centred over the other
// window (the screen when null).
void LSetClientSizeCentered(CWnd* other, CSize clientSize, CWnd* wnd);
// Child windows: a new size keeping the place, a new place keeping the size.
void LSetWindowSize(SIZE size, CWnd* wnd);
void LSetWindowPos(POINT point, CWnd* wnd);
void LOffsetWindow(CWnd* wnd, int dx, int dy);
// The extent of the control's text (or of a text) in the control's font:
// the widest line by the sum of the line heights (an empty line as a blank).
CSize LGetWindowTextExtent(CWnd* control);
CSize LGetTextExtent(LPCSTR text, CWnd* control);
// Empties the box and adds the strings up to a null.
void LFillComboBox(const char* const* strings, CComboBox* box);
// The same with the strings as arguments, then no selection.
void LFillComboBoxV(CComboBox* box, ...);
