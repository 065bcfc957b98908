// What the standard controls share: font, notices, painting helpers.
#include "platform/ctl_paint.h"

namespace ctl {

void Fill(HDC dc, const RECT& rc, COLORREF color)
{
    // The brush lives for this one fill and is deleted before returning, so callers have nothing
    // to release.
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc, &rc, brush);
    ::DeleteObject(brush);
}

void Frame(HDC dc, const RECT& rc, COLORREF color, int width)
{
    // Each pass draws a ring one pixel wide, one pixel further in than the last. A 5 by 5
    // rectangle has room for three rings, the third a single pixel; a fourth would be inverted, so
    // the check below ends the drawing early.
    for (int i = 0; i < width; ++i) {
        const RECT r{rc.left + i, rc.top + i, rc.right - i, rc.bottom - i};
        if (r.right <= r.left || r.bottom <= r.top)
            return;
        Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, color);
        Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
        Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
        Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
    }
}

int TextWidth(HDC dc, const std::string& text)
{
    int width = 0;
    std::size_t start = 0;
    // The bound includes text.size() so that a trailing tab still gets its final, empty part:
    // "a\t" adds the width of a, then of the tab, then nothing.
    while (start <= text.size()) {
        const std::size_t tab = text.find('\t', start);
        const std::string part = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        SIZE size{};
        if (!part.empty())
            ::GetTextExtentPoint32(dc, part.c_str(), static_cast<int>(part.size()), &size);
        width += size.cx;
        if (tab == std::string::npos)
            break;
        SIZE tabSize{};
        ::GetTextExtentPoint32(dc, "\t", 1, &tabSize);
        width += tabSize.cx;
        start = tab + 1;
    }
    return width;
}

// Draws the parts between tabs one by one and advances x by the widths TextWidth gives, so drawing
// and measuring agree. The text colour and transparent mode stay set in dc afterwards.
void Text(HDC dc, int x, int y, const std::string& text, COLORREF color)
{
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, color);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t tab = text.find('\t', start);
        const std::string part = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (!part.empty())
            ::TextOut(dc, x, y, part.c_str(), static_cast<int>(part.size()));
        x += TextWidth(dc, part);
        if (tab == std::string::npos)
            break;
        x += TextWidth(dc, "\t") - TextWidth(dc, "");
        start = tab + 1;
    }
}

int FontHeight(HDC dc)
{
    TEXTMETRIC tm{};
    ::GetTextMetrics(dc, &tm);
    return tm.tmHeight;
}

// The default text colour goes in before the message is sent, so the parent's handler can replace
// it. Null means that there is no parent or that it gave no brush.
HBRUSH ParentColors(CWnd* control, HDC dc, UINT message, COLORREF text)
{
    ::SetTextColor(dc, text);
    HWND parent = ::GetParent(control->m_hWnd);
    if (!parent)
        return nullptr;
    return reinterpret_cast<HBRUSH>(
        ::SendMessage(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control->m_hWnd)));
}

COLORREF FillBackground(CWnd* control, HDC dc, const RECT& rc, UINT message, COLORREF text, COLORREF own)
{
    // A brush from the parent stays the parent's and is not deleted here.
    if (HBRUSH brush = ParentColors(control, dc, message, text))
        ::FillRect(dc, &rc, brush);
    else
        Fill(dc, rc, own);
    // Read back from dc because the parent may have chosen another colour than text.
    return ::GetTextColor(dc);
}

MeasureDC::MeasureDC(HFONT font) : m_dc(::CreateCompatibleDC(nullptr))
{
    m_old = ::SelectObject(m_dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
}

// The old font goes back first, so the caller's font is no longer selected anywhere when the DC is
// deleted.
MeasureDC::~MeasureDC()
{
    ::SelectObject(m_dc, m_old);
    ::DeleteDC(m_dc);
}

}  // namespace ctl

LRESULT PlatformControl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        // Only the handle is kept. A null one makes ControlFont fall back to the dialog font.
        m_font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            Invalidate();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_SETTEXT: {
        const LRESULT r = CWnd::DefWindowProc(message, wParam, lParam);
        Invalidate();
        return r;
    }
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate();   // focus and enabled state show
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_ERASEBKGND:
        return TRUE;   // the paint covers everything
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

void PlatformControl::PostNcDestroy()
{
    // Nothing may touch the object after this.
    if (m_platformOwned)
        delete this;
}

HFONT PlatformControl::ControlFont() const { return m_font ? m_font : PlatformGetDialogFont(); }

void PlatformControl::NotifyParent(UINT code)
{
    // SendMessage returns only after the parent has handled the code, so the control's state
    // should be complete before this call.
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), static_cast<WORD>(code)),
                      reinterpret_cast<LPARAM>(m_hWnd));
}
