// Toolkit fonts: they measure text and draw it at a port's pen, advancing
// the pen. Fonts over a window font, and the built-in bitmap fonts whose
// glyph tables (LTextFontData.cpp) are turned into a monochrome strip once.
// Text is bytes of 1-255 read as unsigned. UI thread only.
#pragma once

#include <vector>

#include "platform/wingdi.h"

class LGraphPort;

class LTextFont {
public:
    LTextFont() = default;
    LTextFont(const LTextFont&) = delete;
    LTextFont& operator=(const LTextFont&) = delete;
    virtual ~LTextFont() = default;

    virtual int GetHeight() const { return 0; }
    virtual int GetAscent() const { return GetHeight(); }
    virtual int GetBaseline() const { return GetAscent(); }
    virtual int GetCharWidth(UINT ch) const;
    // 0 for a null string.
    virtual int GetTextWidth(LPCSTR text) const;
    // Lines end at CR. Raises rect.right to the widest line (never lowers it)
    // and sets rect.bottom = lines x (height + gap) - gap; null: nothing.
    virtual void MeasureText(RECT& rect, LPCSTR text, int lineGap) const;
    virtual void SetDrawColors(COLORREF /*text*/, COLORREF /*back*/) {}
    virtual void DrawChar(LGraphPort*, UINT /*ch*/) {}
    virtual void DrawText(LGraphPort*, LPCSTR /*text*/) {}
    virtual bool IsBitmapFont() const { return false; }
    virtual void DrawCaret(LGraphPort*) {}
};

// A font over a window font (a face at a point size).
class LTextFontWin : public LTextFont {
public:
    LTextFontWin(LPCSTR face, double pointSize);

    int GetHeight() const override { return m_height; }
    int GetAscent() const override { return m_ascent; }
    int GetCharWidth(UINT ch) const override;
    int GetTextWidth(LPCSTR text) const override;
    void DrawChar(LGraphPort* port, UINT ch) override;
    void DrawText(LGraphPort* port, LPCSTR text) override;

    CFont& GetFont() { return m_font; }

private:
    int MeasureOnScreen(LPCSTR text, int count) const;
    void DrawBytes(LGraphPort* port, LPCSTR text, int count);

    CFont m_font;
    int m_height = 0;
    int m_ascent = 0;
};

// The monochrome glyph strip of a bitmap font (ink 0, background 1).
class LTextBitmap : public CBitmap {
public:
    virtual void GetCellRect(RECT& rect, UINT ch) const = 0;
    virtual void GetGlyphRect(RECT& rect, UINT ch) const = 0;
};

// Glyph table: for each character from first to last a record of
//   byte 0  left offset of the ink in the glyph's cell
//   byte 1  ink width w (the advance in the proportional font)
//   height rows of ceil(w / 8) bytes, most significant bit leftmost, 1 = ink.
class LTextBitmap1 : public LTextBitmap {
public:
    static constexpr int CELL_WIDTH = 6;

    // tableSize bounds the walk: characters whose records lie beyond it stay empty.
    LTextBitmap1(const BYTE* table, unsigned tableSize, int first, int last, int height);

    void GetCellRect(RECT& rect, UINT ch) const override;
    void GetGlyphRect(RECT& rect, UINT ch) const override;

    // The strip as a GDI bitmap, made on first use.
    CBitmap* GetStrip();
    int GetFirst() const { return m_first; }
    int GetLast() const { return m_last; }
    int GetHeight() const { return m_height; }
    int GetStripWidth() const { return m_stripWidth; }
    int GetStride() const { return m_stride; }
    const std::vector<BYTE>& GetStripBits() const { return m_bits; }
    // The record of a character, or null outside the font.
    const BYTE* GetRecord(UINT ch) const;

private:
    struct IndexEntry {
        WORD offset;   // of the record in the table
        WORD x;        // of the glyph's column in the strip
    };

    bool InRange(UINT ch) const { return m_first <= m_last && ch >= UINT(m_first) && ch <= UINT(m_last); }

    WORD m_cellWidth = CELL_WIDTH;
    WORD m_height;
    WORD m_first;
    WORD m_last;
    const BYTE* m_table;
    std::vector<BYTE> m_bits;
    std::vector<IndexEntry> m_index;
    int m_stripWidth = 0;
    int m_stride = 0;
};

// Bitmap font with fixed 6-pixel cells.
class LTextFontBmp : public LTextFont {
public:
    explicit LTextFontBmp(LTextBitmap1* strip) : m_strip(strip) {}

    int GetHeight() const override { return m_strip->GetHeight(); }
    int GetCharWidth(UINT) const override { return LTextBitmap1::CELL_WIDTH; }
    // Masked drawing on a transparent background, opaque otherwise.
    void SetDrawColors(COLORREF text, COLORREF back) override;
    void DrawChar(LGraphPort* port, UINT ch) override;
    void DrawText(LGraphPort* port, LPCSTR text) override;
    bool IsBitmapFont() const override { return true; }
    void DrawCaret(LGraphPort* port) override;

    virtual void DrawCharOpaque(LGraphPort* port, UINT ch);
    virtual void DrawCharMasked(LGraphPort* port, UINT ch);
    virtual void GetGlyphRect(RECT& rect, UINT ch) const { m_strip->GetCellRect(rect, ch); }

    bool IsMasked() const { return m_masked; }
    LTextBitmap1* GetStrip() const { return m_strip; }

protected:
    LTextBitmap1* m_strip;

private:
    void DrawGlyph(LGraphPort* port, UINT ch, bool masked);

    bool m_masked = false;
};

// Proportional: each character advances by its ink width.
class LTextFontBmpP : public LTextFontBmp {
public:
    using LTextFontBmp::LTextFontBmp;

    int GetCharWidth(UINT ch) const override;
    void GetGlyphRect(RECT& rect, UINT ch) const override { m_strip->GetGlyphRect(rect, ch); }
};

// The built-in fonts: 8 pixels high for characters 1-255, and a heavier
// 9-pixel face for 32-127.
extern const BYTE* const g_glyphTable8;
extern const unsigned g_glyphTable8Size;
extern const BYTE* const g_glyphTable9;
extern const unsigned g_glyphTable9Size;

extern LTextBitmap1 g_textBitmap8;
extern LTextBitmap1 g_textBitmap9;
extern LTextFontBmp g_fontBmp8;
extern LTextFontBmpP g_fontBmp8P;
extern LTextFontBmpP g_fontBmp9P;
