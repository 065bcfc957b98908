// CDialog: creation from our templates, WM_INITDIALOG, the dialog keys and
// data exchange.
#include "platform/afxcmn.h"
#include "platform/afxwin_app.h"
#include "platform/app_glue.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Builds a dialog window and its controls from a template, then runs its keyboard handling,
// default messages and data exchange. CreateIndirect makes the controls in template order and
// records them in m_controls, and that order is the tab order used for focus moves and radio
// groups. Keys enter through PreTranslateMessage, pass to DialogKey, and become either a focus
// move or a WM_COMMAND that the message map routes to OnOK or OnCancel. Values travel between
// members and controls through UpdateData, which calls DoDataExchange and the DDX functions in
// either direction. m_hLastFocus remembers where the focus was so that WM_SETFOCUS can restore it.
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(::GetWindowLong(hwnd, GWL_STYLE)); }

// Picks the object type by window class name, ignoring case. An unknown or null class gives null,
// and CreateIndirect then leaves that item out. The caller owns the new object until its window is
// created.
PlatformControl* MakeControl(const char* windowClass)
{
    if (!windowClass)
        return nullptr;
    if (::strcasecmp(windowClass, WC_BUTTONA) == 0)
        return new CButton;
    if (::strcasecmp(windowClass, WC_EDITA) == 0)
        return new CEdit;
    if (::strcasecmp(windowClass, WC_STATICA) == 0)
        return new CStatic;
    if (::strcasecmp(windowClass, WC_COMBOBOXA) == 0)
        return new CComboBox;
    if (::strcasecmp(windowClass, WC_TABCONTROLA) == 0)
        return new CTabCtrl;
    if (::strcasecmp(windowClass, PROGRESS_CLASSA) == 0)
        return new CProgressCtrl;
    return nullptr;
}

// Answers null when the window's object is not a dialog, which callers use to fall back to plain
// sibling order.
CDialog* DialogOf(HWND hwnd) { return dynamic_cast<CDialog*>(CWnd::FromHandle(hwnd)); }

// The controls of the dialog in tab order, with the controls of its shown
// child dialogs (pages) after the control that holds them.
void Flatten(const CDialog* dialog, std::vector<HWND>* out, int depth)
{
    // Bounds the recursion when pages are nested inside pages.
    if (depth > 8)
        return;
    for (HWND control : dialog->PlatformControls()) {
        if (!::IsWindow(control))
            continue;
        // The holder goes in before its page. A tab control T showing a page with controls a and b
        // gives T, a, b and then the dialog's next control.
        out->push_back(control);
        for (HWND child = ::GetWindow(control, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            const CDialog* page = DialogOf(child);
            // Hidden pages are left out, so Tab never enters a page the user cannot see.
            if (page && ::IsWindowVisible(child))
                Flatten(page, out, depth + 1);
        }
    }
}

// The object type is checked as well as the style, because the low style bits mean something else
// for other control classes.
bool IsRadio(HWND hwnd)
{
    const DWORD type = StyleOf(hwnd) & BS_TYPEMASK;
    return dynamic_cast<CButton*>(CWnd::FromHandle(hwnd)) && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

// The run of controls from `first` up to (not including) the next WS_GROUP one.
std::vector<HWND> RunFrom(HWND first)
{
    std::vector<HWND> run;
    const HWND parent = ::GetParent(first);
    const CDialog* dialog = DialogOf(parent);
    std::vector<HWND> order;
    if (dialog) {
        // A dialog's own list gives the template's tab order. Other parents have no such list, so
        // their children are taken in sibling order.
        order = dialog->PlatformControls();
    } else {
        for (HWND w = ::GetWindow(first, GW_HWNDFIRST); w; w = ::GetWindow(w, GW_HWNDNEXT))
            order.push_back(w);
    }
    auto it = std::find(order.begin(), order.end(), first);
    if (it == order.end())
        return run;
    run.push_back(*it);
    // The test starts after the first control, since that one usually carries WS_GROUP itself and
    // would otherwise end the run at once.
    for (++it; it != order.end() && !(StyleOf(*it) & WS_GROUP); ++it)
        run.push_back(*it);
    return run;
}

}  // namespace

// Finds the whole group around a control: walks back to the nearest WS_GROUP control, or to the
// start of the list, then collects forward with RunFrom. In A (group), B, C, D (group), asking for
// C goes back to A and gives A, B, C.
std::vector<HWND> PlatformDlgGroupOf(HWND control)
{
    const HWND parent = ::GetParent(control);
    std::vector<HWND> order;
    if (const CDialog* dialog = DialogOf(parent)) {
        order = dialog->PlatformControls();
    } else {
        for (HWND w = ::GetWindow(control, GW_HWNDFIRST); w; w = ::GetWindow(w, GW_HWNDNEXT))
            order.push_back(w);
    }
    const auto at = std::find(order.begin(), order.end(), control);
    // A control missing from its parent's list forms a group by itself, so callers always have at
    // least one entry.
    if (at == order.end())
        return {control};
    auto first = at;
    while (first != order.begin() && !(StyleOf(*first) & WS_GROUP))
        --first;
    return RunFrom(*first);
}

// The window must exist, be visible and enabled, and not describe itself as static. Statics and
// progress bars answer DLGC_STATIC and are refused here.
bool PlatformDlgCanFocus(HWND control)
{
    return ::IsWindow(control) && ::IsWindowVisible(control) && ::IsWindowEnabled(control) &&
           !(::SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_STATIC);
}

// The Return and Escape keys and the close box all arrive as WM_COMMAND, so these two entries are
// where they meet the buttons.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{
}

// No window is made yet; the template is kept for Create. The pointer may really be a small
// integer id, and it must not be read as a string in that case.
CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
    if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName))
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
}

CDialog::~CDialog() = default;

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    // Without a name, the template given to the constructor is used.
    if (!lpszTemplateName)
        lpszTemplateName = m_lpszTemplateName;
    UINT id = 0;
    // A template can be named by an integer resource or by text such as "#130", which gives id
    // 130.
    if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName))
        id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
    else if (lpszTemplateName && lpszTemplateName[0] == '#')
        id = static_cast<UINT>(std::atoi(lpszTemplateName + 1));
    m_lpszTemplateName = lpszTemplateName;
    if (id)
        m_nIDHelp = id;
    return CreateIndirect(PlatformFindDialogTemplate(id), pParentWnd ? pParentWnd : m_pParentWnd);
}

BOOL CDialog::CreateIndirect(const PlatformDlgTemplate* t, CWnd* pParentWnd)
{
    // An object that already has a window is refused, so Create cannot run twice over a live
    // dialog.
    if (!t || m_hWnd)
        return FALSE;
    m_pParentWnd = pParentWnd;
    const bool child = (t->style & WS_CHILD) != 0;
    if (child && !pParentWnd)
        return FALSE;
    const int cw = PlatformDluToPixelsX(t->cx);
    const int ch = PlatformDluToPixelsY(t->cy);
    CWnd* parent = child ? pParentWnd : CWnd::GetSafeOwner(pParentWnd);
    // WS_VISIBLE is held back until WM_INITDIALOG has run, so the user does not see the dialog
    // half filled. The template's id is passed on for child dialogs; for others that argument is
    // 0.
    if (!CreateEx(t->exStyle, nullptr, t->caption ? t->caption : "", t->style & ~WS_VISIBLE, CRect(0, 0, cw, ch),
                  parent, child ? static_cast<UINT>(t->id) : 0))
        return FALSE;
    if (!child) {
        // The client area gets the template's size; the dialog sits centred
        // over its owner (over the work area without one).
        CRect client, window;
        GetClientRect(&client);
        GetWindowRect(&window);
        // Adds the space taken by borders and caption. If a window 300 wide has a client area of
        // 284, the new width is 316 and the client area becomes 300.
        const int w = cw + window.Width() - client.Width();
        const int h = ch + window.Height() - client.Height();
        CRect over;
        if (parent && ::IsWindow(parent->m_hWnd))
            parent->GetWindowRect(&over);
        else
            ::SystemParametersInfo(SPI_GETWORKAREA, 0, &over, 0);
        MoveWindow(over.left + (over.Width() - w) / 2, over.top + (over.Height() - h) / 2, w, h, FALSE);
    }
    HFONT font = PlatformGetDialogFont();
    for (int i = 0; i < t->itemCount; ++i) {
        const PlatformDlgItem& item = t->items[i];
        PlatformControl* control = MakeControl(item.windowClass);
        if (!control)
            continue;
        // Marks the object as made here, which tells DDX_Control that it may delete it when a
        // member takes its place.
        control->m_platformOwned = true;
        const CRect rc(PlatformDluToPixelsX(item.x), PlatformDluToPixelsY(item.y),
                       PlatformDluToPixelsX(item.x) + PlatformDluToPixelsX(item.cx),
                       PlatformDluToPixelsY(item.y) + PlatformDluToPixelsY(item.cy));
        if (!control->CreateEx(item.exStyle, item.windowClass, item.text ? item.text : "",
                               (item.style | WS_CHILD) & ~WS_POPUP, rc, this, static_cast<UINT>(item.id))) {
            // One control that fails to create is dropped, and the rest of the dialog is still
            // built.
            delete control;
            continue;
        }
        // The order of this list matters: tabbing, radio groups and the first focus all follow it.
        m_controls.push_back(control->m_hWnd);
        control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // Comes after creation because controls such as an icon static read their own window text
        // here.
        control->PlatformAfterCreate();
    }
    HWND first = nullptr;
    for (HWND c : m_controls)
        if ((StyleOf(c) & WS_TABSTOP) && PlatformDlgCanFocus(c)) {
            first = c;
            break;
        }
    // All controls must exist by now, since the handler usually loads data into them. A nonzero
    // answer lets the first tab stop take the focus below; zero leaves the focus where the handler
    // put it.
    const LRESULT focusDefault = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    if (!::IsWindow(m_hWnd))
        return FALSE;   // the dialog ended itself while it started
    if (t->style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    // Child pages do not take the focus on creation; it stays with the dialog around them.
    if (focusDefault && first && ::IsWindow(first) && !child) {
        m_hLastFocus = first;
        ::SetFocus(first);
    }
    return TRUE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case DM_GETDEFID:
        return MAKELRESULT(static_cast<WORD>(m_nDefID), static_cast<WORD>(DC_HASDEFID));
    case DM_SETDEFID:
        m_nDefID = static_cast<UINT>(wParam);
        return TRUE;
    // With a nonzero lParam, wParam is the window to focus. Otherwise wParam is a direction:
    // nonzero goes back, zero goes forward.
    case WM_NEXTDLGCTL:
        if (lParam)
            ::SetFocus(reinterpret_cast<HWND>(wParam));
        else if (wParam)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return 0;
    case WM_SETFOCUS:
        // The dialog passes the focus on to the control that had it last
        // (the first tab stop at first).
        if (::IsWindow(m_hLastFocus) && ::IsChild(m_hWnd, m_hLastFocus) && PlatformDlgCanFocus(m_hLastFocus)) {
            ::SetFocus(m_hLastFocus);
        } else {
            for (HWND c : m_controls)
                if ((StyleOf(c) & WS_TABSTOP) && PlatformDlgCanFocus(c)) {
                    ::SetFocus(c);
                    break;
                }
        }
        return 0;
    case WM_ERASEBKGND:
        return TRUE;   // the paint covers everything
    case WM_PAINT: {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        // The handler may supply a brush, which stays its property. The fallback brush is made for
        // this one paint and deleted again.
        HBRUSH brush = reinterpret_cast<HBRUSH>(
            SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(m_hWnd)));
        if (brush) {
            ::FillRect(dc, &rc, brush);
        } else {
            HBRUSH face = ::CreateSolidBrush(RGB(240, 240, 240));
            ::FillRect(dc, &rc, face);
            ::DeleteObject(face);
        }
        return 0;
    }
    case WM_CLOSE:
        // The close box is the cancel button.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// Copies the members to the controls. An override that skips this base call leaves the controls as
// the template made them.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // When the exchange fails, the dialog stays open so that the input can be corrected.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Stores the result and hides the window without destroying it, so the handle and controls still
// exist after this returns.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (::IsWindow(m_hWnd))
        ShowWindow(SW_HIDE);
}

// With TRUE the data goes from controls to members, with FALSE the other way. The result is FALSE
// as soon as one DDX function has called Fail.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Pages leave the dialog keys to the top-level dialog they sit in.
    if (!pMsg || (GetStyle() & WS_CHILD))
        return FALSE;
    return IsDialogMessage(pMsg);
}

namespace {

void MoveFocus(const std::vector<HWND>& order, HWND from, bool backward, bool tabStopsOnly)
{
    if (order.empty())
        return;
    auto it = std::find(order.begin(), order.end(), from);
    // If the start is not in the list, the index is set so that the first step lands on the first
    // control going forward or the last one going backward.
    std::size_t i = it == order.end() ? (backward ? 0 : order.size() - 1) : static_cast<std::size_t>(it - order.begin());
    // Wraps round the list and tries each entry once at most. In a list of four, going forward
    // from index 3 tries 0, 1, 2 and then 3 again, so the loop ends even when nothing can take the
    // focus.
    for (std::size_t step = 0; step < order.size(); ++step) {
        i = backward ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
        const HWND c = order[i];
        if (!PlatformDlgCanFocus(c) || (tabStopsOnly && !(StyleOf(c) & WS_TABSTOP)))
            continue;
        // Tabbing into a radio group lands on its checked button.
        if (tabStopsOnly && IsRadio(c)) {
            // With no checked button that can take the focus, the button that was reached takes it
            // instead.
            for (HWND r : PlatformDlgGroupOf(c))
                if (IsRadio(r) && ::SendMessage(r, BM_GETCHECK, 0, 0) == BST_CHECKED && PlatformDlgCanFocus(r)) {
                    ::SetFocus(r);
                    return;
                }
        }
        ::SetFocus(c);
        return;
    }
}

}  // namespace

// Notes the focus after each message, whether or not the key was taken, so that WM_SETFOCUS can
// return to that control when the dialog is activated again.
BOOL CDialog::IsDialogMessage(MSG* pMsg)
{
    const BOOL taken = DialogKey(pMsg);
    const HWND focus = ::GetFocus();
    if (focus && ::IsChild(m_hWnd, focus))
        m_hLastFocus = focus;
    return taken;
}

// Answers TRUE when the key has been used up and must not reach the control. Keys for windows
// outside this dialog are left alone.
BOOL CDialog::DialogKey(MSG* pMsg)
{
    if (!pMsg || pMsg->message != WM_KEYDOWN)
        return FALSE;
    const HWND target = static_cast<HWND>(pMsg->hwnd);
    if (target != m_hWnd && !::IsChild(m_hWnd, target))
        return FALSE;
    // The control is asked which keys it wants for itself. The dialog window has no such wishes,
    // so its code is 0.
    const LRESULT code = target == m_hWnd ? 0 : ::SendMessage(target, WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg));
    if (code & DLGC_WANTALLKEYS)
        return FALSE;
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (pMsg->wParam) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return FALSE;
        // The list is rebuilt for each Tab press, because the shown page may have changed since
        // the last one.
        std::vector<HWND> order;
        Flatten(this, &order, 0);
        MoveFocus(order, target, shift, true);
        return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS)
            return FALSE;
        const bool backward = pMsg->wParam == VK_LEFT || pMsg->wParam == VK_UP;
        // Arrows stay inside the group and wrap at its ends. Tab stops do not count here, since
        // the unchecked buttons of a radio group often lack that style.
        const std::vector<HWND> group = PlatformDlgGroupOf(target);
        MoveFocus(group, target, backward, false);
        const HWND now = ::GetFocus();
        // An automatic radio button is also clicked, so moving to it selects it and its usual
        // notification goes out.
        if (now != target && IsRadio(now) && (StyleOf(now) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            ::SendMessage(now, BM_CLICK, 0, 0);
        return TRUE;
    }
    case VK_RETURN: {
        UINT id = LOWORD(SendMessage(DM_GETDEFID));
        HWND button = nullptr;
        // A focused push button is pressed itself; from any other control, Return presses the
        // dialog's default button.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            button = target;
            id = static_cast<UINT>(::GetDlgCtrlID(target));
        } else {
            button = ::GetDlgItem(m_hWnd, static_cast<int>(id));
        }
        // A disabled button swallows the key without sending a command. When no control has the
        // id, the command is still sent, with a null handle.
        if (button && !::IsWindowEnabled(button))
            return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    case VK_ESCAPE: {
        HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
        // A dialog without a cancel button can still be left by Escape, but a disabled one blocks
        // it.
        if (cancel && !::IsWindowEnabled(cancel))
            return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void CDialog::NextDlgCtrl() const
{
    std::vector<HWND> order;
    Flatten(this, &order, 0);
    MoveFocus(order, ::GetFocus(), false, true);
}

void CDialog::PrevDlgCtrl() const
{
    std::vector<HWND> order;
    Flatten(this, &order, 0);
    MoveFocus(order, ::GetFocus(), true, true);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl)
        pWndCtrl->SetFocus();
}

void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }

// Converts dialog units to pixels in place, using the same conversion that places the template's
// controls.
void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    lpRect->left = PlatformDluToPixelsX(lpRect->left);
    lpRect->right = PlatformDluToPixelsX(lpRect->right);
    lpRect->top = PlatformDluToPixelsY(lpRect->top);
    lpRect->bottom = PlatformDluToPixelsY(lpRect->bottom);
}

// Walks the numeric id range, not the WS_GROUP run, so the buttons need consecutive ids. Gaps in
// the range are skipped.
BOOL CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (HWND b = ::GetDlgItem(m_hWnd, id))
            ::SendMessage(b, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

int CDialog::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (HWND b = ::GetDlgItem(m_hWnd, id); b && ::SendMessage(b, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return id;
    // Zero means that no button in the range is checked.
    return 0;
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const
{
    HWND b = ::GetDlgItem(m_hWnd, nIDButton);
    // A missing control reads the same as an unchecked one.
    return b ? static_cast<UINT>(::SendMessage(b, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CDialog::CheckDlgButton(int nIDButton, UINT nCheck)
{
    HWND b = ::GetDlgItem(m_hWnd, nIDButton);
    if (!b)
        return FALSE;
    ::SendMessage(b, BM_SETCHECK, nCheck, 0);
    return TRUE;
}

void CDialog::SetDlgItemText(int nID, LPCSTR lpszString)
{
    if (HWND c = ::GetDlgItem(m_hWnd, nID))
        ::SetWindowText(c, lpszString);
}

UINT CDialog::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const
{
    HWND c = ::GetDlgItem(m_hWnd, nID);
    if (!c) {
        // Leaves the caller with an empty string instead of an untouched buffer when the control
        // does not exist.
        if (lpStr && nMaxCount > 0)
            lpStr[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(::GetWindowText(c, lpStr, nMaxCount));
}

// ---- data exchange ------------------------------------------------------------------------------

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // A member that already has a window is left alone, so repeated UpdateData calls bind it just
    // once.
    if (!pDX || !pDX->m_pDlgWnd || rControl.m_hWnd)
        return;
    HWND item = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC);
    if (!item) {
        pDX->Fail();
        return;
    }
    // The member takes the item over (its messages come to the member's map
    // from now on) together with what the template's object held.
    auto* member = dynamic_cast<PlatformControl*>(&rControl);
    auto* made = dynamic_cast<PlatformControl*>(CWnd::FromHandlePermanent(item));
    // Only an object of the same kind can take over, since the state is handed across between
    // matching types. The state is taken before Attach, while the old object still holds the
    // window.
    if (member && made && made != member && std::strcmp(member->PlatformKind(), made->PlatformKind()) == 0) {
        member->PlatformTakeState(*made);
        const bool owned = made->m_platformOwned;
        if (member->Attach(item)) {
            if (owned)
                delete made;   // it let go of the window
            return;
        }
    }
    // Any other object only drives the item: its calls reach the item, the
    // item's own object keeps its messages.
    rControl.m_hWnd = item;
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND first = pDX && pDX->m_pDlgWnd ? ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!first) {
        if (pDX)
            pDX->Fail();
        return;
    }
    // The value counts radio buttons, not controls. In a run of radio, static, radio, the second
    // radio has index 1. The id must name the first button, because the run is collected forward
    // from it.
    std::vector<HWND> radios;
    for (HWND c : RunFrom(first))
        if (IsRadio(c))
            radios.push_back(c);
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 when no button is checked; loading -1 back clears all of them.
        value = -1;
        for (std::size_t i = 0; i < radios.size(); ++i)
            if (::SendMessage(radios[i], BM_GETCHECK, 0, 0) == BST_CHECKED) {
                value = static_cast<int>(i);
                break;
            }
    } else {
        for (std::size_t i = 0; i < radios.size(); ++i)
            ::SendMessage(radios[i], BM_SETCHECK, static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// The value is the raw check state in both directions, so it is not limited to 0 and 1.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND box = pDX && pDX->m_pDlgWnd ? ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!box) {
        if (pDX)
            pDX->Fail();
        return;
    }
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(box, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(box, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value)
{
    HWND item = pDX && pDX->m_pDlgWnd ? ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!item) {
        if (pDX)
            pDX->Fail();
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        const int n = ::GetWindowTextLength(item);
        // One extra character makes room for the terminating null, which the resize below removes
        // again.
        std::string text(static_cast<std::size_t>(n) + 1, '\0');
        ::GetWindowText(item, text.data(), n + 1);
        text.resize(static_cast<std::size_t>(n));
        value = text;
    } else {
        ::SetWindowText(item, value.c_str());
    }
}
