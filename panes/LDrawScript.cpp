/*
 * Plays byte scripts of drawing commands onto a graph port. Execute feeds opcodes to Step until
 * one ends the script, and Step reads the operands from the same stream before it draws. Scripts
 * can call others, either in place or through DrawScriptAt with a shifted origin. The origin and
 * font are put back when a script ends, but colours are not, so those set in a called script stay
 * in force for its caller.
 */
#include "panes/LDrawScript.h"

#include "panes/LFrameDraw.h"
#include "panes/LGraphPort.h"
#include "panes/LImageData.h"
#include "panes/LTextFont.h"

namespace {

// Without a DC the origin reads as (0,0) and SetOrigin does nothing, so saving and restoring still
// pair up.
CPoint GetOrigin(LGraphPort* port)
{
    CDC* dc = port->GetDC();
    return dc ? dc->GetViewportOrg() : CPoint(0, 0);
}

void SetOrigin(LGraphPort* port, POINT origin)
{
    if (CDC* dc = port->GetDC())
        dc->SetViewportOrg(origin);
}

}  // namespace

void LDrawScript::DrawScriptAt(LGraphPort* port, const void* script, const POINT* offset)
{
    if (!script)
        return;
    // Saved here as well as in Execute, which only sees the origin after the shift. An origin of
    // (10,20) with offset (5,5) draws at (15,25) and then returns to (10,20).
    const CPoint saved = GetOrigin(port);
    if (offset)
        SetOrigin(port, saved + CPoint(*offset));
    LDrawScript reader(script);
    reader.Execute(port);
    SetOrigin(port, saved);
}

void LDrawScript::Execute(LGraphPort* port)
{
    const CPoint origin = GetOrigin(port);
    LTextFont* font = port->GetFont();
    while (Step(port, ReadScriptByte(*this))) {
    }
    SetOrigin(port, origin);
    port->SetFont(font);
}

CRect LDrawScript::ReadRect()
{
    // Read in separate statements because C++ leaves the evaluation order of function arguments
    // open, and the stream order must hold.
    const int left = ReadScriptInt16(*this);
    const int top = ReadScriptInt16(*this);
    const int right = ReadScriptInt16(*this);
    const int bottom = ReadScriptInt16(*this);
    return CRect(left, top, right, bottom);
}

// One opcode with its operands; false at the end of the script.
bool LDrawScript::Step(LGraphPort* port, BYTE opcode)
{
    switch (opcode) {
    case DSC_CALL: {
        if (const auto* script = ReadScriptPtr<const BYTE*>(*this)) {
            LDrawScript nested(script);
            nested.Execute(port);
        }
        return true;
    }
    case DSC_ORIGIN: {
        const int x = ReadScriptInt16(*this);
        const int y = ReadScriptInt16(*this);
        // Absolute: it replaces the current origin, including a shift from DSC_CALL_AT, until the
        // running script ends.
        SetOrigin(port, CPoint(x, y));
        return true;
    }
    case DSC_CALL_AT: {
        const int x = ReadScriptInt16(*this);
        const int y = ReadScriptInt16(*this);
        // All operands are consumed before DrawScriptAt ignores a null script, so the next opcode
        // is read from the right place.
        const auto* script = ReadScriptPtr<const BYTE*>(*this);
        const CPoint offset(x, y);
        DrawScriptAt(port, script, &offset);
        return true;
    }
    case DSC_COLORS: {
        const auto text = static_cast<COLORREF>(ReadScriptInt32(*this));
        const auto back = static_cast<COLORREF>(ReadScriptInt32(*this));
        port->SetColors(text, back);
        return true;
    }
    case DSC_TEXT_COLOR:
        port->SetTextColor(static_cast<COLORREF>(ReadScriptInt32(*this)));
        return true;
    case DSC_BACK_COLOR:
        port->SetBkColor(static_cast<COLORREF>(ReadScriptInt32(*this)));
        return true;
    case DSC_FONT:
        // A null font pointer keeps the current font.
        if (auto* font = ReadScriptPtr<LTextFont*>(*this))
            port->SetFont(font);
        return true;
    case DSC_TEXT_LEFT:
    case DSC_TEXT_CENTER:
    case DSC_TEXT_RIGHT: {
        int x = ReadScriptInt16(*this);
        const int y = ReadScriptInt16(*this);
        const auto* text = ReadScriptPtr<LPCSTR>(*this);
        if (!text)
            return true;
        // x is the left edge, middle or right edge of the text. For x = 100 and a width of 41,
        // centred text starts at 80 and right-aligned text at 59. Without a font the width counts
        // as 0 and all three start at x.
        const int width = port->GetFont() ? port->GetFont()->GetTextWidth(text) : 0;
        if (opcode == DSC_TEXT_CENTER)
            x -= width / 2;
        else if (opcode == DSC_TEXT_RIGHT)
            x -= width;
        port->MoveTo(x, y);
        port->DrawText(text);
        return true;
    }
    case DSC_VLINE:
    case DSC_HLINE: {
        // x, y1, y2 or x1, y, x2
        const int a = ReadScriptInt16(*this);
        const int b = ReadScriptInt16(*this);
        const int c = ReadScriptInt16(*this);
        const auto color = static_cast<COLORREF>(ReadScriptInt32(*this));
        if (opcode == DSC_VLINE)
            LGPDrawLine(port, CPoint(a, b), CPoint(a, c), color);
        else
            LGPDrawLine(port, CPoint(a, b), CPoint(c, b), color);
        return true;
    }
    case DSC_FRAME_RECT: {
        const CRect r = ReadRect();
        const auto color = static_cast<COLORREF>(ReadScriptInt32(*this));
        // The colour is already read, so a port without a DC skips the drawing but not the
        // operand.
        if (CDC* dc = port->GetDC()) {
            CBrush brush(color);
            dc->FrameRect(&r, &brush);
        }
        return true;
    }
    case DSC_FILL_RECT: {
        const CRect r = ReadRect();
        port->FillSolidRect(r, static_cast<COLORREF>(ReadScriptInt32(*this)));
        return true;
    }
    case DSC_FRAME_DRAW:
    case DSC_FRAME_FILL: {
        const CRect r = ReadRect();
        auto* painter = ReadScriptPtr<LFrameDraw*>(*this);
        if (painter && opcode == DSC_FRAME_DRAW)
            painter->DrawFrame(port, r);
        else if (painter)
            painter->DrawFill(port, r);
        return true;
    }
    case DSC_BITMAP: {
        const int x = ReadScriptInt16(*this);
        const int y = ReadScriptInt16(*this);
        const int id = ReadScriptInt16(*this);
        // Loaded for this call only, outside the bank.
        LImageDataBmp image(id, 0);
        image.DrawAt(port, CPoint(x, y));
        return true;
    }
    case DSC_BITMAP_PART: {
        const int x = ReadScriptInt16(*this);
        const int y = ReadScriptInt16(*this);
        const int id = ReadScriptInt16(*this);
        const int sx = ReadScriptInt16(*this);
        const int sy = ReadScriptInt16(*this);
        int w = ReadScriptInt16(*this);
        int h = ReadScriptInt16(*this);
        LImageDataBmp image(id, 0);
        // Zero or less means the full image size: w = 0 with sx = 0 on an image 64 wide takes
        // columns 0 to 64.
        if (w <= 0)
            w = image.GetWidth();
        if (h <= 0)
            h = image.GetHeight();
        LGPDrawImagePart(port, &image, CRect(sx, sy, sx + w, sy + h), CPoint(x, y));
        return true;
    }
    // An unknown opcode ends the script as well, since the length of its operands is not known and
    // it cannot be skipped.
    default:
        return false;
    }
}
