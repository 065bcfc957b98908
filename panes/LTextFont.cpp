/*
 * Measures byte text and draws it at a port's pen, either with a window font selected into a
 * device context or by copying glyphs out of a monochrome strip. The strip's constructor walks a
 * glyph table into an index and a bit buffer in memory, and the first draw turns that buffer into
 * a GDI bitmap. A bitmap font asks for a glyph's source rectangle, which is where the fixed and
 * proportional fonts differ, copies it and moves the pen by its width. The opaque or masked choice
 * made by SetDrawColors stays in force for later draws.
 */
#include "panes/LTextFont.h"

#include <cstring>

#include "panes/LGraphPort.h"

LTextBitmap1 g_textBitmap8(g_glyphTable8, g_glyphTable8Size, 1, 255, 8);
LTextBitmap1 g_textBitmap9(g_glyphTable9, g_glyphTable9Size, 32, 127, 9);
// Both 8-pixel fonts share one strip through a plain pointer they don't own, so a strip must
// outlive its fonts.
LTextFontBmp g_fontBmp8(&g_textBitmap8);
LTextFontBmpP g_fontBmp8P(&g_textBitmap8);
LTextFontBmpP g_fontBmp9P(&g_textBitmap9);

namespace {

// Where char is signed, a byte such as 0xE9 would widen to 0xFFFFFFE9 and fall outside every
// font's range.
UINT Byte(char c)
{
    return static_cast<unsigned char>(c);
}

}  // namespace

// ---------------------------------------------------------------------------
// LTextFont

int LTextFont::GetCharWidth(UINT) const
{
    return 0;
}

int LTextFont::GetTextWidth(LPCSTR text) const
{
    if (!text)
        return 0;
    int width = 0;
    for (; *text; ++text)
        width += GetCharWidth(Byte(*text));
    return width;
}

void LTextFont::MeasureText(RECT& rect, LPCSTR text, int lineGap) const
{
    if (!text)
        return;
    int lines = 0;
    int width = 0;
    const char* p = text;
    // The loop has no end condition because the terminator must still pass through the body to
    // close the last line.
    for (;; ++p) {
        const bool end = *p == '\0';
        if (end || *p == '\r') {
            // A trailing CR starts no new line; an empty text is one empty line.
            if (!end || p == text || p[-1] != '\r') {
                // With "A\rB\r" the two CRs count two lines and the terminator, preceded by a CR,
                // adds none. Testing p == text first also keeps p[-1] from reading before the
                // string.
                ++lines;
                if (rect.right < width)
                    rect.right = width;
            }
            width = 0;
            if (end)
                break;
            continue;
        }
        width += GetCharWidth(Byte(*p));
    }
    // The gap lies between lines, not after the last: 2 lines of height 8 with gap 2 give 18.
    rect.bottom = lines * (GetHeight() + lineGap) - lineGap;
}

// ---------------------------------------------------------------------------
// LTextFontWin

LTextFontWin::LTextFontWin(LPCSTR face, double pointSize)
{
    // CreatePointFont takes tenths of a point, so 10.5 becomes 105; finer fractions are cut off.
    m_font.CreatePointFont(static_cast<int>(pointSize * 10), face);
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return;
    CFont* previous = dc.SelectObject(&m_font);
    m_height = dc.GetTextExtent(" ", 1).cy;
    TEXTMETRIC tm{};
    if (dc.GetTextMetrics(&tm))
        m_ascent = tm.tmAscent;
    // The font must be out of the DC before the DC is destroyed, since m_font lives on and is
    // selected again later.
    if (previous)
        dc.SelectObject(previous);
}

// Needs no port, but creates a memory DC on each call. GetTextWidth therefore passes the whole
// string at once, while the inherited MeasureText pays for one DC per character.
int LTextFontWin::MeasureOnScreen(LPCSTR text, int count) const
{
    CDC dc;
    if (!dc.CreateCompatibleDC(nullptr))
        return 0;
    CFont* previous = dc.SelectObject(const_cast<CFont*>(&m_font));
    const int width = dc.GetTextExtent(text, count).cx;
    if (previous)
        dc.SelectObject(previous);
    return width;
}

int LTextFontWin::GetCharWidth(UINT ch) const
{
    const char c = static_cast<char>(ch);
    return MeasureOnScreen(&c, 1);
}

int LTextFontWin::GetTextWidth(LPCSTR text) const
{
    if (!text)
        return 0;
    return MeasureOnScreen(text, static_cast<int>(std::strlen(text)));
}

void LTextFontWin::DrawBytes(LGraphPort* port, LPCSTR text, int count)
{
    CDC* dc = port->GetDC();
    if (!dc)
        return;
    CFont* previous = dc->SelectObject(&m_font);
    dc->TextOut(port->GetPenX(), port->GetPenY(), text, count);
    // Measured while m_font is still selected; after the restore the extent would be that of the
    // previous font.
    const int width = dc->GetTextExtent(text, count).cx;
    if (previous)
        dc->SelectObject(previous);
    port->AdvancePen(width);
}

void LTextFontWin::DrawChar(LGraphPort* port, UINT ch)
{
    const char c = static_cast<char>(ch);
    DrawBytes(port, &c, 1);
}

void LTextFontWin::DrawText(LGraphPort* port, LPCSTR text)
{
    if (text)
        DrawBytes(port, text, static_cast<int>(std::strlen(text)));
}

// ---------------------------------------------------------------------------
// LTextBitmap1

LTextBitmap1::LTextBitmap1(const BYTE* table, unsigned tableSize, int first, int last, int height)
    : m_height(static_cast<WORD>(height)),
      m_first(static_cast<WORD>(first)),
      m_last(static_cast<WORD>(last)),
      m_table(table)
{
    if (!table || first > last || height <= 0) {
        // An inverted range makes InRange refuse every character, so the empty index is never
        // read.
        m_first = 1;
        m_last = 0;
        return;
    }
    // Every glyph gets a column of whole bytes, a zero-width one too, so a
    // fixed 6-pixel cell never shows part of the next glyph.
    unsigned offset = 0;
    int x = 0;
    for (int ch = first; ch <= last; ++ch) {
        // Both header bytes must lie inside the table before the width is read.
        if (offset + 2 > tableSize)
            break;
        const int w = table[offset + 1];
        const unsigned bytesPerRow = (w + 7) / 8;
        // For example, w = 9 needs 2 bytes per row, so at height 8 the record takes 2 + 2 x 8 = 18
        // bytes.
        const unsigned recordSize = 2 + bytesPerRow * height;
        if (offset + recordSize > tableSize)
            break;
        // Both values are held in 16 bits, so table offsets and strip columns must not exceed
        // 65535.
        m_index.push_back(IndexEntry{static_cast<WORD>(offset), static_cast<WORD>(x)});
        x += (bytesPerRow ? bytesPerRow : 1) * 8;
        offset += recordSize;
    }
    // A short table: the characters it lacks are outside the font.
    m_last = static_cast<WORD>(first + static_cast<int>(m_index.size()) - 1);
    m_stripWidth = x;
    // CreateBitmap expects rows padded to 16 bits: a 24-pixel strip has 3 bytes per row, rounded
    // up to 4.
    m_stride = (x / 8 + 1) / 2 * 2;
    // Starting from all ones leaves padding and zero-width columns as background.
    m_bits.assign(static_cast<size_t>(m_stride) * height, 0xFF);
    // Columns start at multiples of 8, so rows copy bytewise without shifting. The complement
    // turns table ink 1 into strip ink 0: 0xF0 becomes 0x0F.
    for (const IndexEntry& entry : m_index) {
        const BYTE* record = table + entry.offset;
        const unsigned bytesPerRow = (record[1] + 7) / 8;
        for (int row = 0; row < height; ++row)
            for (unsigned b = 0; b < bytesPerRow; ++b)
                m_bits[size_t(row) * m_stride + entry.x / 8 + b] = static_cast<BYTE>(~record[2 + row * bytesPerRow + b]);
    }
}

const BYTE* LTextBitmap1::GetRecord(UINT ch) const
{
    if (!InRange(ch))
        return nullptr;
    return m_table + m_index[ch - m_first].offset;
}

void LTextBitmap1::GetCellRect(RECT& rect, UINT ch) const
{
    if (!InRange(ch)) {
        ::SetRectEmpty(&rect);
        return;
    }
    const int x = m_index[ch - m_first].x;
    ::SetRect(&rect, x, 0, x + m_cellWidth, m_height);
}

void LTextBitmap1::GetGlyphRect(RECT& rect, UINT ch) const
{
    const BYTE* record = GetRecord(ch);
    if (!record) {
        ::SetRectEmpty(&rect);
        return;
    }
    const int left = m_index[ch - m_first].x + record[0];
    ::SetRect(&rect, left, 0, left + record[1], m_height);
}

CBitmap* LTextBitmap1::GetStrip()
{
    // Made on first use: static strips must not call into the platform's
    // own statics before those exist.
    if (!GetSafeHandle() && m_stripWidth > 0)
        CreateBitmap(m_stripWidth, m_height, 1, 1, m_bits.data());
    // Null for an empty strip or a failed creation; after a failure the next call tries again.
    return GetSafeHandle() ? this : nullptr;
}

// ---------------------------------------------------------------------------
// LTextFontBmp

void LTextFontBmp::SetDrawColors(COLORREF, COLORREF back)
{
    m_masked = back == CLR_NONE;
}

void LTextFontBmp::DrawChar(LGraphPort* port, UINT ch)
{
    if (m_masked)
        DrawCharMasked(port, ch);
    else
        DrawCharOpaque(port, ch);
}

void LTextFontBmp::DrawText(LGraphPort* port, LPCSTR text)
{
    if (!text)
        return;
    // No line breaking here: a CR is looked up as a glyph like any other byte.
    for (; *text; ++text)
        DrawChar(port, Byte(*text));
}

void LTextFontBmp::DrawCharOpaque(LGraphPort* port, UINT ch)
{
    DrawGlyph(port, ch, false);
}

void LTextFontBmp::DrawCharMasked(LGraphPort* port, UINT ch)
{
    DrawGlyph(port, ch, true);
}

// Opaque: ink takes the DC's text colour and the rest of the rectangle its
// background colour. Masked: the strip masks itself, so only ink is painted.
void LTextFontBmp::DrawGlyph(LGraphPort* port, UINT ch, bool masked)
{
    CRect glyph;
    GetGlyphRect(glyph, ch);
    CDC* dc = port->GetDC();
    CBitmap* strip = m_strip->GetStrip();
    // A character outside the font, or one of zero width, draws nothing and leaves the pen where
    // it is.
    if (glyph.IsRectEmpty() || !dc || !strip)
        return;
    LSafeDC source(dc, strip);
    if (source.IsReady()) {
        const int x = port->GetPenX();
        const int y = port->GetPenY();
        if (masked)
            dc->MaskBlt(x, y, glyph.Width(), glyph.Height(), &source, glyph.left, glyph.top, *strip, glyph.left,
                        glyph.top, LROP_MASKED);
        else
            dc->BitBlt(x, y, glyph.Width(), glyph.Height(), &source, glyph.left, glyph.top, SRCCOPY);
    }
    // The pen moves even if the source DC was not ready, so the following characters keep their
    // places.
    port->AdvancePen(glyph.Width());
}

void LTextFontBmp::DrawCaret(LGraphPort* port)
{
    CDC* dc = port->GetDC();
    if (!dc || port->GetBkColor() == CLR_NONE)
        return;
    CBrush brush(port->GetBkColor());
    // The right edge is exclusive, so the bar is one pixel wide and its frame fills it completely.
    const CRect bar(port->GetPenX(), port->GetPenY(), port->GetPenX() + 1, port->GetPenY() + GetHeight());
    dc->FrameRect(&bar, &brush);
}

int LTextFontBmpP::GetCharWidth(UINT ch) const
{
    CRect glyph;
    m_strip->GetGlyphRect(glyph, ch);
    // This is the same rectangle DrawGlyph advances by, which keeps measured and drawn widths
    // equal.
    return glyph.Width();
}
