// CTabCtrl and CProgressCtrl.
#include "platform/afxcmn.h"
#include "platform/ctl_paint.h"

#include <algorithm>

namespace {

// Implements a tab strip and a progress bar as message handlers over a few member fields. In the
// tab control, one rectangle calculation serves painting, hit testing and TCM_GETITEMRECT, so what
// is drawn is what can be clicked. Mouse and keyboard selection goes through SelectByUser, which
// notifies the parent, while selection by message changes m_sel silently. The progress bar keeps
// m_pos inside its range whenever the position or range changes, and a timer drives the moving
// block in marquee mode.
constexpr int kTabPadding = 12;
constexpr UINT_PTR kMarqueeTimer = 1;
constexpr int kMarqueeStep = 8;

// The row is the font's height plus 8 pixels, so a font 16 high gives a row of 24. Painting, tab
// rectangles and TCM_ADJUSTRECT must share this value or pages would not line up with the strip.
int TabRowHeight(HFONT font)
{
    ctl::MeasureDC dc(font);
    return ctl::FontHeight(dc) + 8;
}

}  // namespace

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, WC_TABCONTROLA, "", dwStyle, rect, pParentWnd, nID);
}

// Changes the tab on the user's behalf: TCN_SELCHANGING goes out while m_sel still names the old
// tab, and TCN_SELCHANGE follows when m_sel names the new one. Out-of-range indexes are dropped,
// which lets the arrow keys pass m_sel - 1 or m_sel + 1 unchecked and stop at the ends.
void CTabCtrl::SelectByUser(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tabs.size()) || index == m_sel)
        return;
    HWND parent = ::GetParent(m_hWnd);
    NMHDR hdr{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), TCN_SELCHANGING};
    if (parent && ::SendMessage(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr)))
        return;   // the parent keeps the current tab
    m_sel = index;
    Invalidate();
    hdr.code = TCN_SELCHANGE;
    // The parent's handler runs arbitrary code during the first notification, so the window is
    // checked again before the second.
    if (parent && ::IsWindow(m_hWnd))
        ::SendMessage(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

LRESULT CTabCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int count = static_cast<int>(m_tabs.size());
    // The cast goes through a signed type so that an index of -1 arrives as negative and fails the
    // range checks below.
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    auto itemRect = [&](int i) {
        ctl::MeasureDC dc(ControlFont());
        const int row = TabRowHeight(ControlFont());
        // Tabs sit side by side from x = 2, each as wide as its text plus the padding. Texts
        // measuring 30 and 40 give 2 to 44 and 44 to 96.
        int x = 2;
        for (int k = 0; k < i; ++k)
            x += ctl::TextWidth(dc, m_tabs[static_cast<std::size_t>(k)].text) + kTabPadding;
        return CRect(x, 2, x + ctl::TextWidth(dc, m_tabs[static_cast<std::size_t>(i)].text) + kTabPadding, row);
    };
    switch (message) {
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_INSERTITEM: {
        const TCITEM* item = reinterpret_cast<const TCITEM*>(lParam);
        if (!item || index < 0)
            return -1;
        // An index past the end appends.
        const int at = std::min(index, count);
        Tab tab;
        if ((item->mask & TCIF_TEXT) && item->pszText)
            tab.text = item->pszText;
        if (item->mask & TCIF_PARAM)
            tab.param = item->lParam;
        m_tabs.insert(m_tabs.begin() + at, tab);
        // m_sel must go on naming the same tab. With tab 1 selected, inserting at 0 or 1 moves the
        // selection to 2, and inserting at 2 leaves it alone.
        if (m_sel < 0)
            m_sel = 0;   // the first tab is selected
        else if (m_sel >= at)
            ++m_sel;
        Invalidate();
        return at;
    }
    case TCM_DELETEITEM:
        if (index < 0 || index >= count)
            return FALSE;
        m_tabs.erase(m_tabs.begin() + index);
        // Deleting the selected tab selects the first one left, or -1 when none is. Deleting an
        // earlier tab shifts m_sel down by one. The parent is not notified in either case.
        if (m_sel == index)
            m_sel = m_tabs.empty() ? -1 : 0;
        else if (m_sel > index)
            --m_sel;
        Invalidate();
        return TRUE;
    case TCM_DELETEALLITEMS:
        m_tabs.clear();
        m_sel = -1;
        Invalidate();
        return TRUE;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
        return m_sel;
    case TCM_SETCURSEL:
    case TCM_SETCURFOCUS: {
        if (index < 0 || index >= count)
            return -1;
        // Returns the earlier selection and sends no notification, unlike SelectByUser.
        const int previous = m_sel;
        m_sel = index;
        Invalidate();
        return previous;
    }
    case TCM_GETITEMRECT:
        if (index < 0 || index >= count || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = itemRect(index);
        return TRUE;
    case TCM_ADJUSTRECT: {
        RECT* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc)
            return 0;
        const int row = TabRowHeight(ControlFont());
        // A wParam of zero turns the control's rectangle into the page area, and nonzero does the
        // reverse. With a row of 24, the top moves by 26 and the other sides by 4.
        const int sign = wParam ? -1 : 1;
        rc->left += sign * 4;
        rc->right -= sign * 4;
        rc->top += sign * (row + 2);
        rc->bottom -= sign * 4;
        return 0;
    }
    case WM_GETDLGCODE:
        // Claims the arrow keys, so the dialog leaves them to WM_KEYDOWN below instead of moving
        // the focus.
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
        SetFocus();
        for (int i = 0; i < count; ++i)
            if (itemRect(i).PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) {
                SelectByUser(i);
                break;
            }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_LEFT)
            SelectByUser(m_sel - 1);
        else if (wParam == VK_RIGHT)
            SelectByUser(m_sel + 1);
        return 0;
    case WM_PAINT: {
        ctl::PaintScope paint(this, ControlFont());
        CPaintDC& dc = paint.dc;
        const CRect& rc = paint.rc;
        ctl::Fill(dc, rc, ctl::kFace);
        const int row = TabRowHeight(ControlFont());
        const CRect body(rc.left, row, rc.right, rc.bottom);
        ctl::Fill(dc, body, ctl::kWindow);
        ctl::Frame(dc, body, ctl::kFrame);
        for (int i = 0; i < count; ++i) {
            CRect tab = itemRect(i);
            if (i == m_sel)
                tab.InflateRect(2, 2, 2, 1);   // the selected tab stands out and joins the body
            ctl::Fill(dc, tab, i == m_sel ? ctl::kWindow : ctl::kLight);
            ctl::Frame(dc, CRect(tab.left, tab.top, tab.right, tab.bottom + (i == m_sel ? 1 : 0)), ctl::kFrame);
            // Paints over the frame lines where the selected tab meets the body, so that the two
            // look like one surface. It has to come after both frames are drawn.
            if (i == m_sel)
                ctl::Fill(dc, CRect(tab.left + 1, row - 1, tab.right - 1, row + 1), ctl::kWindow);
            ctl::Text(dc, tab.left + kTabPadding / 2, tab.top + 3, m_tabs[static_cast<std::size_t>(i)].text, ctl::kText);
        }
        return 0;
    }
    default:
        return PlatformControl::DefWindowProc(message, wParam, lParam);
    }
}

// ---- CProgressCtrl -------------------------------------------------------------------------------

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateEx(0, PROGRESS_CLASSA, "", dwStyle, rect, pParentWnd, nID);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    PBRANGE range{};
    ::SendMessage(m_hWnd, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
    nLower = range.iLow;
    nUpper = range.iHigh;
}

// The limits are sorted first because std::clamp needs low <= high, and a caller may set a
// reversed range.
int CProgressCtrl::Clamp(int pos) const { return std::clamp(pos, std::min(m_low, m_high), std::max(m_low, m_high)); }

LRESULT CProgressCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Takes a 64-bit position so that sums made by the callers cannot overflow. It is cut to the
    // int range first and then to the bar's range, and the result is the previous position.
    auto setPos = [&](long long pos) {
        const int previous = m_pos;
        m_pos = Clamp(static_cast<int>(std::clamp<long long>(pos, INT32_MIN, INT32_MAX)));
        if (m_pos != previous)
            Invalidate();
        return previous;
    };
    switch (message) {
    case PBM_SETRANGE: {
        const LRESULT previous = MAKELRESULT(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
        // The limits are signed 16-bit halves of lParam, so the word 0xFFF6 means -10.
        m_low = static_cast<SHORT>(LOWORD(lParam));
        m_high = static_cast<SHORT>(HIWORD(lParam));
        m_pos = Clamp(m_pos);
        Invalidate();
        return previous;
    }
    case PBM_SETRANGE32: {
        const LRESULT previous = MAKELRESULT(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
        m_low = static_cast<int>(static_cast<INT_PTR>(wParam));
        m_high = static_cast<int>(lParam);
        // The old position may lie outside the new range, so it is clamped again.
        m_pos = Clamp(m_pos);
        Invalidate();
        return previous;
    }
    case PBM_GETRANGE:
        if (PBRANGE* range = reinterpret_cast<PBRANGE*>(lParam))
            *range = PBRANGE{m_low, m_high};
        // The return value carries one limit, the low one for a nonzero wParam. GetRange ignores
        // it and reads both from the structure.
        return wParam ? m_low : m_high;
    case PBM_SETPOS:
        return setPos(static_cast<int>(static_cast<INT_PTR>(wParam)));
    case PBM_GETPOS:
        return m_pos;
    case PBM_DELTAPOS:
        return setPos(static_cast<long long>(m_pos) + static_cast<int>(static_cast<INT_PTR>(wParam)));
    case PBM_SETSTEP: {
        const int previous = m_step;
        m_step = static_cast<int>(static_cast<INT_PTR>(wParam));
        return previous;
    }
    case PBM_STEPIT: {
        // Past the end the bar starts again from the bottom.
        long long next = static_cast<long long>(m_pos) + m_step;
        // The overshoot is carried over: in a range of 0 to 100, position 95 with step 10 gives
        // 105 and lands on 5.
        if (next > std::max(m_low, m_high))
            next = std::min(m_low, m_high) + (next - std::max(m_low, m_high));
        return setPos(next);
    }
    case PBM_SETMARQUEE:
        if (!(GetStyle() & PBS_MARQUEE))
            return FALSE;
        m_marquee = wParam != 0;
        // An interval of zero or less falls back to 30 milliseconds. Stopping also resets the
        // offset, so the next run begins at the left.
        if (m_marquee)
            SetTimer(kMarqueeTimer, lParam > 0 ? static_cast<UINT>(lParam) : 30);
        else
            KillTimer(kMarqueeTimer);
        m_marqueeOffset = 0;
        Invalidate();
        return TRUE;
    case WM_TIMER:
        if (wParam == kMarqueeTimer && m_marquee) {
            CRect rc;
            GetClientRect(&rc);
            // The offset wraps at the client width: at width 100, 96 plus 8 becomes 4. The max
            // keeps the divisor from being zero in an empty control.
            m_marqueeOffset = (m_marqueeOffset + kMarqueeStep) % std::max(1, rc.Width());
            Invalidate();
            return 0;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_DESTROY:
        KillTimer(kMarqueeTimer);
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_PAINT: {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        ctl::Fill(dc, rc, ctl::kLight);
        const int inset = (GetStyle() & WS_BORDER) ? 1 : 0;
        if (inset)
            ctl::Frame(dc, rc, ctl::kFrame);
        const CRect inner(rc.left + inset, rc.top + inset, rc.right - inset, rc.bottom - inset);
        if ((GetStyle() & PBS_MARQUEE) && m_marquee) {
            const int block = std::max(1, inner.Width() / 4);
            const int x = inner.left + m_marqueeOffset;
            ctl::Fill(dc, CRect(x, inner.top, std::min<int>(x + block, inner.right), inner.bottom), ctl::kBar);
            // With an inner area 100 wide the block is 25. At offset 90 it fills 90 to 100 here
            // and 0 to 15 on the left.
            if (x + block > inner.right)   // the block wraps round to the left
                ctl::Fill(dc, CRect(inner.left, inner.top, inner.left + (x + block - inner.right), inner.bottom), ctl::kBar);
        } else {
            // The product is taken in 64 bits so that large ranges do not overflow. In a range of
            // 0 to 200, position 50 fills 25 of 100 pixels. An empty or reversed range draws no
            // bar.
            const long long span = static_cast<long long>(m_high) - m_low;
            const long long done = span > 0 ? static_cast<long long>(m_pos) - m_low : 0;
            const int width = span > 0 ? static_cast<int>(done * inner.Width() / span) : 0;
            if (width > 0)
                ctl::Fill(dc, CRect(inner.left, inner.top, inner.left + width, inner.bottom), ctl::kBar);
        }
        return 0;
    }
    default:
        return PlatformControl::DefWindowProc(message, wParam, lParam);
    }
}
