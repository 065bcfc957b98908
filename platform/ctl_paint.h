// Inside the platform layer only: how the standard controls paint.
#pragma once

#include "platform/afxwin_app.h"

#include <string>

namespace ctl {

constexpr COLORREF kFace = RGB(240, 240, 240);
constexpr COLORREF kWindow = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kGrayText = RGB(109, 109, 109);
constexpr COLORREF kFrame = RGB(122, 122, 122);
constexpr COLORREF kLight = RGB(220, 220, 220);
constexpr COLORREF kHighlight = RGB(0, 120, 215);
constexpr COLORREF kHighlightText = RGB(255, 255, 255);
constexpr COLORREF kPressed = RGB(204, 228, 247);
constexpr COLORREF kBar = RGB(6, 176, 37);

void Fill(HDC dc, const RECT& rc, COLORREF color);
void Frame(HDC dc, const RECT& rc, COLORREF color, int width = 1);
// Text from (x, y) as the cell's top-left, transparent, in the DC's font.
// Tabs advance by what the text measures for them, so drawing and
// measuring agree.
void Text(HDC dc, int x, int y, const std::string& text, COLORREF color);
int TextWidth(HDC dc, const std::string& text);
int FontHeight(HDC dc);
// Asks the parent for the colours (WM_CTLCOLORxxx); the brush to fill with,
// or null for the control's own. The DC's text colour is what the parent set
// (or `text`).
HBRUSH ParentColors(CWnd* control, HDC dc, UINT message, COLORREF text);

// WM_PAINT of a control: the paint DC with the control's font selected
// (put back at the end) and the client rectangle.
class PaintScope {
public:
    PaintScope(CWnd* control, HFONT font) : dc(control)
    {
        control->GetClientRect(&rc);
        m_old = ::SelectObject(dc, font);
    }
    ~PaintScope() { ::SelectObject(dc, m_old); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    CPaintDC dc;
    CRect rc;

private:
    HGDIOBJ m_old;
};

// Fills the background with what the parent answers (WM_CTLCOLORxxx) or
// the control's own colour; answers the text colour to draw with.
COLORREF FillBackground(CWnd* control, HDC dc, const RECT& rc, UINT message, COLORREF text, COLORREF own);

// A DC for measuring in the control's font (a memory DC; released by the destructor).
class MeasureDC {
public:
    explicit MeasureDC(HFONT font);
    ~MeasureDC();
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    operator HDC() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

}  // namespace ctl
