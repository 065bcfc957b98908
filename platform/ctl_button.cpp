// CButton: push buttons, auto radio buttons, auto check boxes, group boxes.
#include "platform/app_glue.h"
#include "platform/ctl_paint.h"

namespace {

// Draws a button window and turns input into clicks, with its kind (push button, check box, radio
// button or group box) taken from the type bits of the window style. A mouse release inside, a
// space character and BM_CLICK all end in Click, which updates m_check for the auto kinds and then
// sends BN_CLICKED to the parent. m_pressed says that a press is in progress and m_inside that the
// pointer is over the button; it looks pushed while both are true. Caption text loses its mnemonic
// marks before it is measured and drawn.
std::string TextOf(HWND hwnd)
{
    const int n = ::GetWindowTextLength(hwnd);
    std::string text(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
    ::GetWindowText(hwnd, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    std::string shown;   // '&' marks a mnemonic and is not shown
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&')
            continue;
        if (text[i] == '&')
            ++i;
        shown += text[i];
    }
    return shown;
}

// Both kinds look alike and are cleared alike, but Click checks just the auto kind; a
// BS_RADIOBUTTON merely notifies and leaves the checking to its parent.
bool IsRadioType(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

}  // namespace

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, WC_BUTTONA, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

// The new state is stored before the parent is told, so a BN_CLICKED handler that sends
// BM_GETCHECK reads the result of this click. The notification comes last, after which no member
// is touched.
void CButton::Click()
{
    const DWORD type = GetStyle() & BS_TYPEMASK;
    if (type == BS_GROUPBOX)
        return;
    if (type == BS_AUTOCHECKBOX) {
        // The third state counts as not checked here, so 2 turns into BST_CHECKED.
        m_check = m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        Invalidate();
    } else if (type == BS_AUTO3STATE) {
        // Cycles unchecked, checked, indeterminate: 0, 1, 2 and back to 0.
        m_check = (m_check + 1) % 3;
        Invalidate();
    } else if (type == BS_AUTORADIOBUTTON) {
        // Checks this one and clears the other radio buttons of its run.
        for (HWND other : PlatformDlgGroupOf(m_hWnd)) {
            if (other == m_hWnd)
                continue;
            const DWORD otherType = static_cast<DWORD>(::GetWindowLong(other, GWL_STYLE)) & BS_TYPEMASK;
            // The run may hold controls of other classes, whose low style bits mean something
            // else, so the class is tested along with the type. BM_SETCHECK sends no BN_CLICKED,
            // which leaves the parent with one notification per click.
            if (dynamic_cast<CButton*>(CWnd::FromHandle(other)) && IsRadioType(otherType))
                ::SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        m_check = BST_CHECKED;
        Invalidate();
    }
    NotifyParent(BN_CLICKED);
}

LRESULT CButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const DWORD type = GetStyle() & BS_TYPEMASK;
    switch (message) {
    case BM_GETCHECK:
        return m_check;
    case BM_SETCHECK:
        if (m_check != static_cast<UINT>(wParam)) {
            m_check = static_cast<UINT>(wParam);
            Invalidate();
        }
        return 0;
    case BM_GETSTATE:
        return m_check | (m_pressed && m_inside ? BST_PUSHED : 0) | (::GetFocus() == m_hWnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
        // Both flags are set together because painting and BM_GETSTATE require both for the pushed
        // look.
        m_pressed = m_inside = wParam != 0;
        Invalidate();
        return 0;
    case BM_SETSTYLE:
        // Replaces the type bits alone, so WS_TABSTOP, WS_GROUP and the other style bits survive.
        ModifyStyle(BS_TYPEMASK, static_cast<DWORD>(wParam) & BS_TYPEMASK);
        if (lParam)
            Invalidate();
        return 0;
    case BM_CLICK:
        Click();
        return 0;
    case WM_GETDLGCODE:
        // The answers follow Win32 dialog rules: a group box passes as static text, radio buttons
        // can be told apart for arrow keys, and the two push button codes show which button
        // currently has the default frame.
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        if (IsRadioType(type))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; treating it as a press keeps
    // fast clicking from losing every other click.
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX)
            return 0;
        SetFocus();
        m_pressed = m_inside = true;
        // With the capture, moves and the release arrive even when the pointer has left the
        // button.
        SetCapture();
        Invalidate();
        return 0;
    case WM_MOUSEMOVE:
        if (m_pressed) {
            CRect rc;
            GetClientRect(&rc);
            // Under capture the coordinates can be negative, left of or above the button, which is
            // why the signed GET_X_LPARAM and GET_Y_LPARAM are used.
            const bool inside = rc.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) != FALSE;
            if (inside != m_inside) {
                m_inside = inside;
                Invalidate();
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!m_pressed)
            return 0;
        // The answer is saved and the press cleared before ReleaseCapture, whose WM_CAPTURECHANGED
        // would otherwise find a press to cancel. Click comes last because its handler may close
        // the dialog.
        const bool click = m_inside;
        m_pressed = m_inside = false;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        Invalidate();
        if (click)
            Click();
        return 0;
    }
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        // Losing the capture drops the press without a click.
        if (m_pressed) {
            m_pressed = m_inside = false;
            Invalidate();
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_CHAR:
        if (wParam == ' ' && type != BS_GROUPBOX)
            Click();
        return 0;
    case WM_PAINT: {
        ctl::PaintScope paint(this, ControlFont());
        CPaintDC& dc = paint.dc;
        const CRect& rc = paint.rc;
        const bool enabled = ::IsWindowEnabled(m_hWnd) != FALSE;
        const COLORREF given =
            ctl::FillBackground(this, dc, rc, WM_CTLCOLORBTN, enabled ? ctl::kText : ctl::kGrayText, ctl::kFace);
        const COLORREF textColor = enabled ? given : ctl::kGrayText;
        const std::string text = TextOf(m_hWnd);
        const int th = ctl::FontHeight(dc);
        const int tw = ctl::TextWidth(dc, text);
        if (type == BS_GROUPBOX) {
            // The frame starts half a text height down, so its top line runs through the middle of
            // the caption.
            ctl::Frame(dc, CRect(rc.left, rc.top + th / 2, rc.right, rc.bottom), ctl::kLight);
            if (!text.empty()) {
                // Clears a gap in the line with 2 pixels to spare at each side: a 40 pixel caption
                // covers 8 to 48 and the gap 6 to 50.
                ctl::Fill(dc, CRect(6, 0, 6 + tw + 4, th), ctl::kFace);
                ctl::Text(dc, 8, 0, text, textColor);
            }
        } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            const bool down = m_pressed && m_inside;
            ctl::Fill(dc, CRect(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1), down ? ctl::kPressed : ctl::kLight);
            const bool isDefault = type == BS_DEFPUSHBUTTON || ::GetFocus() == m_hWnd;
            ctl::Frame(dc, rc, isDefault ? ctl::kHighlight : ctl::kFrame, isDefault ? 2 : 1);
            ctl::Text(dc, (rc.Width() - tw) / 2, (rc.Height() - th) / 2, text, textColor);
        } else {
            // Check boxes and radio buttons: a 13 x 13 box, then the text.
            const int box = 13;
            const int top = (rc.Height() - box) / 2;
            const CRect mark(0, top, box, top + box);
            if (IsRadioType(type)) {
                // A ring, with a dot when checked.
                for (int y = 0; y < box; ++y)
                    for (int x = 0; x < box; ++x) {
                        // Squared distance from the centre pixel (6, 6). The left edge (0, 6)
                        // gives 36 and belongs to the ring (31 to 42), the corner (0, 0) gives 72
                        // and is skipped, and (8, 7) gives 5 and lies in the dot.
                        const int d2 = (x - 6) * (x - 6) + (y - 6) * (y - 6);
                        if (d2 > 42)
                            continue;
                        COLORREF c = d2 > 30 ? (enabled ? ctl::kText : ctl::kGrayText) : ctl::kWindow;
                        if (m_check == BST_CHECKED && d2 <= 6)
                            c = textColor;
                        ::SetPixel(dc, mark.left + x, mark.top + y, c);
                    }
            } else {
                ctl::Fill(dc, mark, ctl::kWindow);
                ctl::Frame(dc, mark, enabled ? ctl::kText : ctl::kGrayText);
            }
            if (m_check == BST_CHECKED && !IsRadioType(type)) {
                for (int i = 0; i < 3; ++i) {   // a tick
                        // The short stroke steps down to the right through x 3 to 5, and the next
                        // one climbs through x 6 to 8; each step is one pixel wide and two high.
                        ctl::Fill(dc, CRect(mark.left + 3 + i, mark.top + 6 + i, mark.left + 4 + i, mark.top + 8 + i), textColor);
                        ctl::Fill(dc, CRect(mark.left + 6 + i, mark.top + 7 - i, mark.left + 7 + i, mark.top + 9 - i), textColor);
                    }
            } else if (m_check == 2) {
                // The indeterminate state: a grey 7 x 7 square inside the box.
                ctl::Fill(dc, CRect(mark.left + 3, mark.top + 3, mark.right - 3, mark.bottom - 3), ctl::kGrayText);
            }
            ctl::Text(dc, box + 4, (rc.Height() - th) / 2, text, textColor);
            if (::GetFocus() == m_hWnd && !text.empty())
                ctl::Frame(dc, CRect(box + 2, (rc.Height() - th) / 2 - 1, box + 6 + tw, (rc.Height() + th) / 2 + 1), ctl::kFrame);
        }
        return 0;
    }
    default:
        return PlatformControl::DefWindowProc(message, wParam, lParam);
    }
}
