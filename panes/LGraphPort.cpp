/*
 * Gives panes a drawing surface with its own pen position, font and colours, and keeps the device
 * context's origin and clip in step with the pane being painted. LGPFocusDraw raises the port's
 * nesting count, sets origin and clip, and on ending adds its painted area to the port's dirty
 * rectangle. When the count falls back to zero, EndDraw hands that union to FlushRect, which an
 * off-screen port turns into a repaint request to its owner. The scope guards must be destroyed in
 * reverse order of creation, as stack objects are, because they put back the state they found.
 */
#include "panes/LGraphPort.h"

#include <cstdint>

#include "panes/LPane.h"
#include "panes/LTextFont.h"

LTextFont* LGetDefaultFont()
{
    return &g_fontBmp8;
}

// ---------------------------------------------------------------------------
// LGraphPort

LGraphPort::LGraphPort() : m_font(LGetDefaultFont()) {}

LGraphPort::~LGraphPort() = default;

// Uses the font current at the call, so set the font first. With a font baseline of 7, y = 20 puts
// the pen at 13.
void LGraphPort::MoveToBaseline(int x, int y)
{
    MoveTo(x, y - (m_font ? m_font->GetBaseline() : 0));
}

void LGraphPort::SetColors(COLORREF text, COLORREF back)
{
    SetTextColor(text);
    SetBkColor(back);
}

void LGraphPort::SetTextColor(COLORREF text)
{
    // Remembered even without a DC or for CLR_NONE, since DrawText passes the port's own colours
    // to the font.
    m_textColor = text;
    if (m_dc && text != CLR_NONE)
        m_dc->SetTextColor(text);
}

void LGraphPort::SetBkColor(COLORREF back)
{
    m_bkColor = back;
    if (!m_dc)
        return;
    if (back == CLR_NONE) {
        m_dc->SetBkMode(TRANSPARENT);
    } else {
        // Needed after an earlier CLR_NONE, which left the DC in transparent mode.
        m_dc->SetBkMode(OPAQUE);
        m_dc->SetBkColor(back);
    }
}

int LGraphPort::DrawText(LPCSTR text)
{
    if (!m_font)
        return 0;
    const LONG start = m_penX;
    m_font->SetDrawColors(m_textColor, m_bkColor);
    m_font->DrawText(this, text);
    // The width is the distance the font moved the pen, so it relies on the font advancing the
    // port's pen as it draws.
    return m_penX - start;
}

void LGraphPort::FillSolidRect(const RECT& rect, COLORREF color)
{
    if (m_dc)
        m_dc->FillSolidRect(&rect, color);
}

// With two nested contexts the count goes 2, 1, 0, and the flush happens at 0. An empty union
// flushes nothing.
void LGraphPort::EndDraw()
{
    if (m_drawNest > 0)
        --m_drawNest;
    if (m_drawNest != 0 || m_dirty.IsRectEmpty())
        return;
    // Emptied first: the flush may paint into other ports, never into a half-done state here.
    const CRect dirty = m_dirty;
    m_dirty.SetRectEmpty();
    FlushRect(dirty);
}

// ---------------------------------------------------------------------------
// LGraphPortOffScr

LGraphPortOffScr::LGraphPortOffScr(LPane* owner, SIZE size) : m_owner(owner)
{
    SetSize(size);
}

void LGraphPortOffScr::SetSize(SIZE size)
{
    m_buffer.Create(size);
    m_dc = m_buffer.GetDC();
    m_usedWidth = size.cx;
    m_usedHeight = size.cy;
    if (m_dc) {
        const CSize bitmap = m_buffer.GetBitmapSize();
        // PatBlt takes logical coordinates, so the origin is zeroed for the fill to start at the
        // bitmap's corner. The bitmap's real size is used because it can exceed the requested one.
        const CPoint origin = m_dc->SetViewportOrg(0, 0);
        m_dc->PatBlt(0, 0, bitmap.cx, bitmap.cy, BLACKNESS);
        m_dc->SetViewportOrg(origin);
    }
}

void LGraphPortOffScr::GrowToFit(SIZE size)
{
    const CSize bitmap = m_buffer.GetBitmapSize();
    if (size.cx > bitmap.cx || size.cy > bitmap.cy) {
        // Each axis keeps the larger extent: a 100 x 50 bitmap asked for 80 x 60 becomes 100 x 60,
        // while the used size becomes 80 x 60.
        m_buffer.Resize(CSize(size.cx > bitmap.cx ? size.cx : bitmap.cx, size.cy > bitmap.cy ? size.cy : bitmap.cy));
        m_dc = m_buffer.GetDC();
    }
    m_usedWidth = size.cx;
    m_usedHeight = size.cy;
}

void LGraphPortOffScr::FlushRect(const RECT& rect)
{
    if (!m_owner)
        return;
    CRect r(rect);
    // The reverse of CopyTo, which adds the buffer origin to reach buffer coordinates.
    r.OffsetRect(-m_originX, -m_originY);
    m_owner->RedrawRect(r, false);
}

void LGraphPortOffScr::CopyTo(const RECT& rect, LGraphPort* target)
{
    CDC* dst = target ? target->GetDC() : nullptr;
    if (!dst || !m_dc)
        return;
    const CRect r(rect);
    const int sx = r.left + m_originX;
    const int sy = r.top + m_originY;
    // Without a mask bitmap the copy falls back to a plain BitBlt, even with the flag set.
    CBitmap* mask = m_mask ? m_buffer.GetMask() : nullptr;
    if (mask)
        dst->MaskBlt(r.left, r.top, r.Width(), r.Height(), m_dc, sx, sy, *mask, sx, sy, LROP_MASKED);
    else
        dst->BitBlt(r.left, r.top, r.Width(), r.Height(), m_dc, sx, sy, SRCCOPY);
}

LGraphPortNull& LGraphPortNull::Instance()
{
    // Never destroyed: hidden panes may still hold it while statics go away.
    static LGraphPortNull* const port = new LGraphPortNull();
    return *port;
}

// ---------------------------------------------------------------------------
// Paint contexts

LGPFocusDraw::LGPFocusDraw(LGraphPort* port, LPane* pane, const RECT* clip, bool force)
    : m_port(port), m_pane(pane), m_nestPort(port), m_dc(port->GetDC())
{
    // Counted even without a DC; the destructor's EndDraw takes it back, so the two must stay
    // paired.
    ++m_nestPort->m_drawNest;
    if (m_dc) {
        m_savedOrigin = m_dc->GetViewportOrg();
        SetupOriginAndClip(clip, force);
    }
    m_port->MoveTo(0, 0);
    m_port->SetFont(LGetDefaultFont());
}

// Works in pane coordinates, then device, then logical. With the origin at (30, 20), a visible (0,
// 0, 100, 50) and a clip of (10, 10, 40, 30), the painted rectangle is (40, 30, 70, 50). A pane
// neither visible nor forced gets an empty clip, so its drawing has no effect.
void LGPFocusDraw::SetupOriginAndClip(const RECT* clip, bool force)
{
    const CPoint origin = m_pane->GetPortOrigin();
    m_dc->SetViewportOrg(origin);
    CRect r;
    if (m_pane->IsVisible() || force)
        r = m_pane->GetVisibleRect();
    if (clip)
        r &= *clip;
    if (r.IsRectEmpty())
        r.SetRectEmpty();
    else
        r.OffsetRect(origin);
    // A rectangle, not a region object: no handle made and freed per paint.
    CRect logical = r;
    // IntersectClipRect expects logical coordinates, whereas m_painted must stay in device
    // coordinates for the dirty union.
    m_dc->DPtoLP(&logical);
    m_dc->IntersectClipRect(&logical);
    m_painted = r;
}

// May be called early; the destructor's second call then does nothing. The nesting count is left
// alone here, so the flush still waits for the destructor.
void LGPFocusDraw::End()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_nestPort->m_drawNest != 0)
        m_nestPort->m_dirty |= m_painted;
    else
        m_port->FlushRect(m_painted);
    if (m_dc) {
        // Removes the whole clip, also one an outer context had set.
        m_dc->SelectClipRgn(nullptr);
        m_dc->SetViewportOrg(m_savedOrigin);
    }
}

LGPFocusDraw::~LGPFocusDraw()
{
    // Must precede EndDraw, or the outermost context would flush before its own area had joined
    // the union.
    End();
    m_nestPort->EndDraw();
}

LGPClipSaver::LGPClipSaver(LGraphPort* port, LPane* pane, const RECT* rect)
    : m_port(port), m_pane(pane), m_dc(port->GetDC())
{
    if (!m_dc)
        return;
    m_dc->GetClipBox(&m_savedBox);
    // GetClipBox answers in logical coordinates but clip regions use device ones. The shift is
    // right while the DC's origin is the pane's, as it is inside an LGPFocusDraw of that pane.
    m_savedBox.OffsetRect(m_pane->GetPortOrigin());
    IntersectClip(rect);
}

void LGPClipSaver::IntersectClip(const RECT* rect)
{
    if (!m_dc || !rect)
        return;
    CRect r(*rect);
    r.OffsetRect(m_pane->GetPortOrigin());
    CRgn region;
    region.CreateRectRgnIndirect(&r);
    // GDI copies the region, so the local object may go at the end of the scope.
    m_dc->SelectClipRgn(&region, RGN_AND);
}

LGPClipSaver::~LGPClipSaver()
{
    if (!m_dc)
        return;
    CRgn region;
    region.CreateRectRgnIndirect(&m_savedBox);
    m_dc->SelectClipRgn(&region);
}

// ---------------------------------------------------------------------------
// GDI scope guards

LSafeDC::LSafeDC(LGraphPort* port, CGdiObject* object)
{
    Open(port ? port->GetDC() : nullptr, object);
}

LSafeDC::LSafeDC(CDC* compatible, CGdiObject* object)
{
    Open(compatible, object);
}

void LSafeDC::Open(CDC* compatible, CGdiObject* object)
{
    if (!CreateCompatibleDC(compatible))
        return;
    if (object && object->GetSafeHandle())
        m_previous = ::SelectObject(m_hDC, object->GetSafeHandle());
}

LSafeDC::~LSafeDC()
{
    if (!m_hDC)
        return;
    // Deselecting first leaves the caller's object free to be deleted or selected elsewhere; the
    // guard does not own it.
    if (m_previous)
        ::SelectObject(m_hDC, m_previous);
    DeleteDC();
}

LDCPenSaver::LDCPenSaver(CDC* dc) : m_dc(dc)
{
    if (m_dc && m_dc->GetSafeHdc())
        m_previous = ::GetCurrentObject(m_dc->GetSafeHdc(), OBJ_PEN);
}

LDCPenSaver::~LDCPenSaver()
{
    if (m_previous)
        ::SelectObject(m_dc->GetSafeHdc(), m_previous);
}

// The saver is a member initialised before the body runs, so it records the old pen before this
// one is selected.
LSafeSolidPen::LSafeSolidPen(LGraphPort* port, COLORREF color)
    : CPen(PS_SOLID, 1, color), m_saver(port->GetDC())
{
    if (CDC* dc = port->GetDC())
        dc->SelectObject(static_cast<CPen*>(this));
}

LSafeSolidPen::~LSafeSolidPen() = default;   // the saver re-selects the old pen first

// ---------------------------------------------------------------------------
// Drawing routines

void LGPDrawLine(LGraphPort* port, POINT from, POINT to, COLORREF color)
{
    CDC* dc = port->GetDC();
    if (!dc)
        return;
    LSafeSolidPen pen(port, color);
    dc->MoveTo(from);
    dc->LineTo(to);
}

void LGPDrawImagePart(LGraphPort* port, LImageData* image, const RECT& src, POINT at)
{
    const CRect s(src);
    const CRect dst(at, s.Size());
    const CPoint from = s.TopLeft();
    image->Draw(port, &dst, &from, nullptr);
}

// A source 30 wide gives t = 10: into a destination from 0 to 100, the ends go to 0-10 and 90-100
// and the middle stretches over 10-90. The ends are drawn unscaled, so the destination should be
// as high as the source part. If the width is not a multiple of three, the last one or two columns
// are not used.
void LGPDrawImage3H(LGraphPort* port, LImageData* image, const RECT& src, const RECT& dst)
{
    const CRect s(src);
    const CRect d(dst);
    const int t = s.Width() / 3;
    const CRect left(d.left, d.top, d.left + t, d.bottom);
    const CPoint leftFrom(s.left, s.top);
    image->Draw(port, &left, &leftFrom, nullptr);
    image->StretchDraw(port, CRect(d.left + t, d.top, d.right - t, d.bottom),
                       CRect(s.left + t, s.top, s.left + 2 * t, s.bottom));
    const CRect right(d.right - t, d.top, d.right, d.bottom);
    const CPoint rightFrom(s.left + 2 * t, s.top);
    image->Draw(port, &right, &rightFrom, nullptr);
}

namespace {

// A 12 x 12 image has parts of 4 x 4. In a destination 40 high, the top band takes rows 0-4, the
// sides stretch over 4-36 and the bottom band takes 36-40. The destination should be at least two
// parts wide and high, or the opposite edges overlap.
void DrawImage9(LGraphPort* port, LImageData* image, const RECT& dst, bool fill)
{
    const CRect d(dst);
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    const int tw = w / 3;
    const int th = h / 3;
    LGPDrawImage3H(port, image, CRect(0, 0, w, th), CRect(d.left, d.top, d.right, d.top + th));
    image->StretchDraw(port, CRect(d.left, d.top + th, d.left + tw, d.bottom - th), CRect(0, th, tw, 2 * th));
    if (fill)
        image->StretchDraw(port, CRect(d.left + tw, d.top + th, d.right - tw, d.bottom - th),
                           CRect(tw, th, 2 * tw, 2 * th));
    image->StretchDraw(port, CRect(d.right - tw, d.top + th, d.right, d.bottom - th),
                       CRect(2 * tw, th, 3 * tw, 2 * th));
    LGPDrawImage3H(port, image, CRect(0, 2 * th, w, 3 * th), CRect(d.left, d.bottom - th, d.right, d.bottom));
}

}  // namespace

void LGPDrawImage9Frame(LGraphPort* port, LImageData* image, const RECT& dst)
{
    DrawImage9(port, image, dst, false);
}

void LGPDrawImage9Fill(LGraphPort* port, LImageData* image, const RECT& dst)
{
    DrawImage9(port, image, dst, true);
}

// With n = 5, -42 gives "  -42" for a space fill and "-0042" for a zero fill. With n = 3, 12345
// gives "345".
void FormatDecimalField(char* buffer, int n, LONG value, char fill)
{
    if (n < 0)
        n = 0;
    buffer[n] = '\0';
    if (n == 0)
        return;
    const bool negative = value < 0;
    // Unsigned: the magnitude of the most negative value does not overflow.
    std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);

    int pos = n;
    // Runs at least once, so zero still prints a digit.
    do {
        buffer[--pos] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && pos > 0);
    // pos is now the first digit written; digits that did not fit are dropped.
    for (int i = 0; i < pos; ++i)
        buffer[i] = fill;
    if (!negative)
        return;
    // A space fill puts the sign next to the digits, other fills put it in the first cell. When
    // the digits take the whole field, the sign replaces the leading one: -123 in three cells
    // gives "-23".
    if (fill == ' ' && pos > 0)
        buffer[pos - 1] = '-';
    else
        buffer[0] = '-';
}
