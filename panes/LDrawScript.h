// Draw scripts: byte programs of simple drawing orders run over a port in
// the coordinates of its current origin. Written with LDrawScriptBuilder.
// UI thread only.
#pragma once

#include "foundation/LDataStream.h"
#include "panes/LScriptBuilder.h"
#include "platform/wingdi.h"

class LFrameDraw;
class LGraphPort;
class LTextFont;

enum : BYTE {
    DSC_END = 0x00,           // (any opcode above DSC_BITMAP_PART too)
    DSC_CALL = 0x01,          // script
    DSC_ORIGIN = 0x02,        // x, y: the origin itself, in device coordinates
    DSC_CALL_AT = 0x03,       // x, y, script: run with the origin moved by (x, y)
    DSC_COLORS = 0x04,        // text colour, background colour
    DSC_TEXT_COLOR = 0x05,    // colour
    DSC_BACK_COLOR = 0x06,    // colour
    DSC_FONT = 0x07,          // font
    DSC_TEXT_LEFT = 0x08,     // x, y, text
    DSC_TEXT_CENTER = 0x09,   // x, y, text
    DSC_TEXT_RIGHT = 0x0A,    // x, y, text
    DSC_VLINE = 0x0B,         // x, y1, y2, colour
    DSC_HLINE = 0x0C,         // x1, y, x2, colour
    DSC_FRAME_RECT = 0x0D,    // left, top, right, bottom, colour
    DSC_FILL_RECT = 0x0E,     // left, top, right, bottom, colour
    DSC_FRAME_DRAW = 0x0F,    // left, top, right, bottom, painter
    DSC_FRAME_FILL = 0x10,    // left, top, right, bottom, painter
    DSC_BITMAP = 0x11,        // x, y, BITMAP id
    DSC_BITMAP_PART = 0x12,   // x, y, id, source x, source y, w, h (0 or less: the whole extent)
};

class LDrawScript : public LDataStreamScript {
public:
    explicit LDrawScript(const void* script) : LDataStreamScript(script) {}

    // Runs the script with the origin moved by the offset (null: not moved);
    // nothing for a null script. The origin is restored afterwards.
    static void DrawScriptAt(LGraphPort* port, const void* script, const POINT* offset);
    // Interprets to the end; origin and font are restored, colours stay.
    void Execute(LGraphPort* port);

private:
    bool Step(LGraphPort* port, BYTE opcode);
    CRect ReadRect();

    CRect m_rect;   // kept empty
};

// Typed writer of draw scripts; coordinates and ids are 16-bit.
class LDrawScriptBuilder : public LScriptBuilderT<LDrawScriptBuilder> {
public:
    LDrawScriptBuilder& End() { return Op(DSC_END); }
    LDrawScriptBuilder& Call(const void* script)
    {
        Op(DSC_CALL).Pointer(script);
        return *this;
    }
    LDrawScriptBuilder& Origin(int x, int y) { return Op(DSC_ORIGIN).Xy(x, y); }
    LDrawScriptBuilder& CallAt(int x, int y, const void* script)
    {
        Op(DSC_CALL_AT).Xy(x, y).Pointer(script);
        return *this;
    }
    LDrawScriptBuilder& Colors(COLORREF text, COLORREF back)
    {
        Op(DSC_COLORS).Int32(LONG(text)).Int32(LONG(back));
        return *this;
    }
    LDrawScriptBuilder& TextColor(COLORREF color)
    {
        Op(DSC_TEXT_COLOR).Int32(LONG(color));
        return *this;
    }
    LDrawScriptBuilder& BackColor(COLORREF color)
    {
        Op(DSC_BACK_COLOR).Int32(LONG(color));
        return *this;
    }
    LDrawScriptBuilder& Font(const LTextFont* font)
    {
        Op(DSC_FONT).Pointer(font);
        return *this;
    }
    LDrawScriptBuilder& TextLeft(int x, int y, LPCSTR text) { return Text(DSC_TEXT_LEFT, x, y, text); }
    LDrawScriptBuilder& TextCenter(int x, int y, LPCSTR text) { return Text(DSC_TEXT_CENTER, x, y, text); }
    LDrawScriptBuilder& TextRight(int x, int y, LPCSTR text) { return Text(DSC_TEXT_RIGHT, x, y, text); }
    LDrawScriptBuilder& VLine(int x, int y1, int y2, COLORREF color)
    {
        Op(DSC_VLINE).Xy(x, y1).Int16(y2).Int32(LONG(color));
        return *this;
    }
    LDrawScriptBuilder& HLine(int x1, int y, int x2, COLORREF color)
    {
        Op(DSC_HLINE).Xy(x1, y).Int16(x2).Int32(LONG(color));
        return *this;
    }
    LDrawScriptBuilder& FrameRect(const RECT& r, COLORREF color)
    {
        Op(DSC_FRAME_RECT).Rect(r).Int32(LONG(color));
        return *this;
    }
    LDrawScriptBuilder& FillRect(const RECT& r, COLORREF color)
    {
        Op(DSC_FILL_RECT).Rect(r).Int32(LONG(color));
        return *this;
    }
    LDrawScriptBuilder& FrameDraw(const RECT& r, const LFrameDraw* painter)
    {
        Op(DSC_FRAME_DRAW).Rect(r).Pointer(painter);
        return *this;
    }
    LDrawScriptBuilder& FrameFill(const RECT& r, const LFrameDraw* painter)
    {
        Op(DSC_FRAME_FILL).Rect(r).Pointer(painter);
        return *this;
    }
    LDrawScriptBuilder& Bitmap(int x, int y, int id)
    {
        Op(DSC_BITMAP).Xy(x, y).Int16(id);
        return *this;
    }
    LDrawScriptBuilder& BitmapPart(int x, int y, int id, int sx, int sy, int w, int h)
    {
        Op(DSC_BITMAP_PART).Xy(x, y).Int16(id).Xy(sx, sy).Xy(w, h);
        return *this;
    }

private:
    LDrawScriptBuilder& Op(BYTE opcode)
    {
        Byte(opcode);
        return *this;
    }
    LDrawScriptBuilder& Xy(int x, int y)
    {
        Int16(x).Int16(y);
        return *this;
    }
    LDrawScriptBuilder& Rect(const RECT& r)
    {
        Xy(r.left, r.top).Xy(r.right, r.bottom);
        return *this;
    }
    LDrawScriptBuilder& Text(BYTE opcode, int x, int y, LPCSTR text)
    {
        Op(opcode).Xy(x, y).Pointer(text);
        return *this;
    }
};
