// CStatic: text (no wrap, one line per line feed) and icons.
#include "platform/ctl_paint.h"
#include "platform/gdi_qt.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace {

// Draws a static control as lines of text or as an icon, and answers the messages that set and
// read that icon. Painting first settles the background and text colour with the parent, then
// branches on the style: SS_ICON draws the picture held in m_icon, and other types draw the window
// text line by line. Create and the dialog's template loader both call PlatformAfterCreate once
// the window exists, because it reads the window's style and text to find the icon.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    // The last line has no line feed to end it, so it is added here. "a\r\nb" gives "a" and "b",
    // and empty text gives one empty line.
    lines.push_back(line);
    return lines;
}

std::string WindowText(HWND hwnd)
{
    const int n = ::GetWindowTextLength(hwnd);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    ::GetWindowText(hwnd, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    return text;
}

// The icon's picture: program icons from the icon resources, the system
// icons from the style's message-box icons.
QImage IconImage(HICON icon, int size)
{
    const UINT id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(icon) & 0xFFFF);
    // SP_CustomBase marks "no system icon"; such ids are looked up in the program's resources.
    QStyle::StandardPixmap standard = QStyle::SP_CustomBase;
    switch (id) {
    case 32513: standard = QStyle::SP_MessageBoxCritical; break;
    case 32514: standard = QStyle::SP_MessageBoxQuestion; break;
    case 32515: standard = QStyle::SP_MessageBoxWarning; break;
    case 32516: standard = QStyle::SP_MessageBoxInformation; break;
    default: break;
    }
    QIcon qicon = standard != QStyle::SP_CustomBase && QApplication::style()
                      ? QApplication::style()->standardIcon(standard)
                      : PlatformLoadIcon(id);
    return qicon.pixmap(size, size).toImage();
}

}  // namespace

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CreateEx(0, WC_STATICA, lpszText, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    PlatformAfterCreate();
    return TRUE;
}

void CStatic::PlatformAfterCreate()
{
    // An icon static of a template names its icon as its text ("#128").
    if ((GetStyle() & SS_TYPEMASK) == SS_ICON && !m_icon) {
        const std::string text = WindowText(m_hWnd);
        if (text.size() > 1 && text[0] == '#')
            m_icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(std::atoi(text.c_str() + 1)));
    }
}

LRESULT CStatic::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case STM_SETICON: {
        HICON old = m_icon;
        // The previous icon goes back to the caller and is not destroyed here.
        m_icon = reinterpret_cast<HICON>(wParam);
        Invalidate();
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(m_icon);
    case WM_GETDLGCODE:
        // This answer makes PlatformDlgCanFocus refuse the control, so keyboard focus passes over
        // it.
        return DLGC_STATIC;
    case WM_PAINT: {
        ctl::PaintScope paint(this, ControlFont());
        CPaintDC& dc = paint.dc;
        const CRect& rc = paint.rc;
        const bool enabled = ::IsWindowEnabled(m_hWnd);
        const COLORREF textColor =
            ctl::FillBackground(this, dc, rc, WM_CTLCOLORSTATIC, enabled ? ctl::kText : ctl::kGrayText, ctl::kFace);
        const DWORD type = GetStyle() & SS_TYPEMASK;
        if (type == SS_ICON) {
            if (m_icon) {
                const int size = ::GetSystemMetrics(SM_CXICON);
                QImage target = PlatformDCImage(dc);
                if (!target.isNull()) {
                    POINT org{};
                    ::GetViewportOrgEx(dc, &org);
                    // The painter works on the DC's image directly, so the viewport origin and the
                    // visible region must be applied by hand.
                    QPainter painter(&target);
                    painter.setClipRegion(PlatformDCVisibleRegion(dc));
                    painter.drawImage(org.x, org.y, IconImage(m_icon, size));
                }
            }
        } else {
            const int lineHeight = ctl::FontHeight(dc);
            int y = 0;
            for (const std::string& line : Lines(WindowText(m_hWnd))) {
                const int width = ctl::TextWidth(dc, line);
                // In a control 100 wide, a line measuring 40 starts at 60 when right-aligned and
                // at 30 when centred. A line wider than the control gets a negative x and loses
                // its left part.
                int x = 0;
                if (type == SS_RIGHT)
                    x = rc.Width() - width;
                else if (type == SS_CENTER)
                    x = (rc.Width() - width) / 2;
                ctl::Text(dc, x, y, line, textColor);
                y += lineHeight;
            }
        }
        return 0;
    }
    default:
        return PlatformControl::DefWindowProc(message, wParam, lParam);
    }
}
