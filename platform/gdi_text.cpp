// Text on DCs: output, measuring and metrics in the selected font.
#include "platform/gdi_internal.h"
#include "platform/kernel.h"
#include "platform/wingdi.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace ostrel_platform::gdi;

namespace {

// What one text call needs from the DC's font. The shared pointers keep the font object and its
// face alive for the length of the call.
struct Font {
    std::shared_ptr<FontObject> object;
    std::shared_ptr<FontFace> face;
    FontMetrics metrics;

    // Adds up the advances byte by byte, one byte being one character, with no adjustment between
    // neighbouring pairs.
    int Width(const unsigned char* text, int count) const
    {
        int w = 0;
        for (int i = 0; i < count; ++i)
            w += CharAdvance(face.get(), object->logFont, text[i]);
        return w;
    }
};

// A DC without a selected font uses the stock system font. If that is not found either, object
// stays null, and callers must test it before using the face.
Font FontOf(const DcObject& d)
{
    Font f;
    f.object = d.state.font ? d.state.font : Find<FontObject>(GetStockObject(SYSTEM_FONT));
    if (f.object) {
        f.face = f.object->Face();
        f.metrics = GetMetrics(f.face.get(), f.object->logFont);
    }
    return f;
}

// Plain char may be signed; as unsigned, characters from 0x80 up keep their values 128 to 255
// instead of turning negative.
const unsigned char* Bytes(LPCSTR s) { return reinterpret_cast<const unsigned char*>(s); }

RECT Offset(const RECT& rc, POINT o) { return RECT{rc.left + o.x, rc.top + o.y, rc.right + o.x, rc.bottom + o.y}; }

}  // namespace

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count, const int* dx)
{
    auto d = FindDc(dc);
    if (!d || (count > 0 && !text))
        return FALSE;
    const Surface s = d->GetSurface();
    const POINT o = d->Origin();
    // A copy of the DC's visible region, so that ETO_CLIPPED can narrow it for this call only.
    Region vis = d->Visible();
    // Done before the test for empty text, so a call with count 0 and ETO_OPAQUE still fills the
    // rectangle.
    if ((options & ETO_OPAQUE) && rc)
        FillDeviceRect(s, vis, Offset(*rc, o), d->state.bkColor);
    if (count == 0 || !text)
        return TRUE;
    const Font f = FontOf(*d);
    if (!f.object)
        return FALSE;
    const int n = static_cast<int>(count);
    int width = 0;
    // With caller spacing the width is the sum of all the steps, including the one after the last
    // character. Alignment and background use that sum, not the glyphs' own advances.
    if (dx) {
        for (int i = 0; i < n; ++i)
            width += dx[i];
    } else {
        width = f.Width(Bytes(text), n);
    }
    const UINT align = d->state.textAlign;
    // In this mode the DC's current position replaces the x and y arguments.
    if (align & TA_UPDATECP) {
        x = d->state.position.x;
        y = d->state.position.y;
    }
    int left = x;
    // TA_CENTER contains the TA_RIGHT bit, so it is compared as a whole and tested first. With x
    // 100 and width 31, centred text starts at 85 and right-aligned text at 69.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (align & TA_RIGHT)
        left = x - width;
    int top = y;
    // TA_BASELINE likewise includes the TA_BOTTOM bit. The glyphs are placed by the top of their
    // cell, so a baseline at 50 with ascent 12 becomes top 38.
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - f.metrics.ascent;
    else if (align & TA_BOTTOM)
        top = y - f.metrics.height;
    if ((options & ETO_CLIPPED) && rc)
        vis.IntersectRect(Offset(*rc, o));
    // Fills the whole text cell before the glyphs go on top; in the other order it would cover
    // them.
    if (d->state.bkMode == OPAQUE)
        FillDeviceRect(s, vis, RECT{left + o.x, top + o.y, left + o.x + width, top + o.y + f.metrics.height},
                       d->state.bkColor);
    if (dx) {
        int pen = left;
        for (int i = 0; i < n; ++i) {
            DrawGlyphs(f.face.get(), f.object->logFont, s, vis, pen + o.x, top + o.y, Bytes(text) + i, 1,
                       d->state.textColor);
            pen += dx[i];
        }
    } else {
        DrawGlyphs(f.face.get(), f.object->logFont, s, vis, left + o.x, top + o.y, Bytes(text), n,
                   d->state.textColor);
    }
    // Moves the position past the text so the next call continues there: rightwards for
    // left-aligned text, leftwards for right-aligned.
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) == TA_CENTER)
            ;   // the position stays
        else if (align & TA_RIGHT)
            d->state.position.x -= width;
        else
            d->state.position.x += width;
    }
    return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count)
{
    // Must come before the cast, which would turn a negative count into a huge unsigned one.
    if (count < 0)
        return FALSE;
    return ExtTextOut(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

// The height is that of the font and not of the text, so an empty string measures 0 wide but still
// one line high.
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size)
{
    auto d = FindDc(dc);
    if (!d || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    const Font f = FontOf(*d);
    size->cx = f.object ? f.Width(Bytes(text), count) : 0;
    size->cy = f.metrics.height;
    return TRUE;
}

BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size) { return GetTextExtentPoint32(dc, text, count, size); }

BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC tm)
{
    auto d = FindDc(dc);
    if (!d || !tm)
        return FALSE;
    const Font f = FontOf(*d);
    if (!f.object)
        return FALSE;
    const LOGFONT& lf = f.object->logFont;
    *tm = TEXTMETRIC{};
    tm->tmHeight = f.metrics.height;
    tm->tmAscent = f.metrics.ascent;
    tm->tmDescent = f.metrics.descent;
    tm->tmInternalLeading = f.metrics.internalLeading;
    tm->tmExternalLeading = f.metrics.externalLeading;
    tm->tmAveCharWidth = f.metrics.aveCharWidth;
    tm->tmMaxCharWidth = f.metrics.maxCharWidth;
    // A weight of 0 in a LOGFONT means no preference, reported here as normal.
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    tm->tmPitchAndFamily = FF_SWISS | 0x07;   // variable pitch, vector, TrueType
    tm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

// The caller's array must hold last - first + 1 entries; widths[0] belongs to first. Codes stop at
// 0xFF because characters are single bytes.
BOOL GetCharWidth32(HDC dc, UINT first, UINT last, int* widths)
{
    auto d = FindDc(dc);
    if (!d || !widths || last < first || last > 0xFF)
        return FALSE;
    const Font f = FontOf(*d);
    if (!f.object)
        return FALSE;
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = CharAdvance(f.face.get(), f.object->logFont, static_cast<unsigned char>(c));
    return TRUE;
}

int GetTextFace(HDC dc, int size, LPSTR face)
{
    auto d = FindDc(dc);
    if (!d)
        return 0;
    const Font f = FontOf(*d);
    if (!f.object)
        return 0;
    // One byte longer than the face name field and zeroed, so the copy is terminated even when the
    // name fills the field.
    char name[LF_FACESIZE + 1] = {};
    std::memcpy(name, f.object->logFont.lfFaceName, LF_FACESIZE);
    const int len = static_cast<int>(std::strlen(name));
    // A null buffer asks for the size needed, terminator included.
    if (!face)
        return len + 1;
    if (size <= 0)
        return 0;
    // Leaves room for the terminator: a 5-letter name with size 4 copies 3 letters and returns 4.
    const int n = std::min(len, size - 1);
    std::memcpy(face, name, static_cast<std::size_t>(n));
    face[n] = '\0';
    return n + 1;
}

// ---- DrawText ---------------------------------------------------------------------

namespace {

std::string StripPrefix(const std::string& s)
{
    // "&x" shows x (underlined on Windows; plain here), "&&" shows "&".
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            // The second '&' is skipped as well, or it would be taken for a new prefix. "A&&B"
            // becomes "A&B", and a lone '&' at the end disappears.
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out.push_back('&');
                ++i;
            }
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

// Starts with one line, so even an empty string counts as a line of text. In single-line mode
// breaks vanish without a space: "a\nb" becomes "ab".
std::vector<std::string> SplitLines(const std::string& s, bool single)
{
    std::vector<std::string> lines(1);
    for (char c : s) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            if (!single)
                lines.emplace_back();
            continue;
        }
        lines.back().push_back(c);
    }
    return lines;
}

}  // namespace

int DrawText(HDC dc, LPCSTR text, int count, LPRECT rc, UINT format)
{
    auto d = FindDc(dc);
    if (!d || !rc || !text)
        return 0;
    // A negative count means the text is zero-terminated. Prefix removal, wrapping and ellipsis
    // all work on copies, leaving the caller's text untouched.
    std::string s(text, count < 0 ? std::strlen(text) : static_cast<std::size_t>(count));
    if (!(format & DT_NOPREFIX))
        s = StripPrefix(s);
    const Font f = FontOf(*d);
    if (!f.object)
        return 0;
    auto width = [&](const std::string& line) { return f.Width(Bytes(line.c_str()), static_cast<int>(line.size())); };
    const bool single = (format & DT_SINGLELINE) != 0;
    std::vector<std::string> lines = SplitLines(s, single);
    const int boxW = rc->right - rc->left;
    if ((format & DT_WORDBREAK) && !single) {
        std::vector<std::string> wrapped;
        for (const std::string& line : lines) {
            std::string cur;
            std::size_t i = 0;
            // Running up to and including size() lets an empty line pass once, so blank lines
            // survive wrapping. After the last word i becomes size() + 1 and the loop ends.
            while (i <= line.size()) {
                const std::size_t sp = std::min(line.find(' ', i), line.size());
                const std::string word = line.substr(i, sp - i);
                const std::string tryLine = cur.empty() ? word : cur + " " + word;
                // Breaks only between words; a word wider than the box gets a line of its own.
                // With a box of 50, words of 20 and spaces of 5, "aa bb cc" splits into "aa bb"
                // (45) and "cc", as all three need 70.
                if (!cur.empty() && width(tryLine) > boxW) {
                    wrapped.push_back(cur);
                    cur = word;
                } else {
                    cur = tryLine;
                }
                i = sp + 1;
            }
            wrapped.push_back(cur);
        }
        lines.swap(wrapped);
    }
    if (format & DT_END_ELLIPSIS) {
        for (std::string& line : lines) {
            if (width(line) <= boxW)
                continue;
            // Stops at an empty line too, so in a very narrow box the three dots remain even if
            // they do not fit.
            while (!line.empty() && width(line + "...") > boxW)
                line.pop_back();
            line += "...";
        }
    }
    const int lineH = f.metrics.height;
    int maxW = 0;
    for (const std::string& line : lines)
        maxW = std::max(maxW, width(line));
    const int total = lineH * static_cast<int>(lines.size());
    // Measures only: the rectangle is resized to the widest line and the total height, and nothing
    // is drawn.
    if (format & DT_CALCRECT) {
        rc->right = rc->left + maxW;
        rc->bottom = rc->top + total;
        return total;
    }
    int y = rc->top;
    if (single && (format & DT_VCENTER))
        y = rc->top + (rc->bottom - rc->top - lineH) / 2;
    else if (single && (format & DT_BOTTOM))
        y = rc->bottom - lineH;
    // Drawn top-aligned and left-aligned here whatever the DC's alignment says.
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    const UINT clip = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    for (const std::string& line : lines) {
        const int w = width(line);
        int x = rc->left;
        // A line wider than the box gets a negative margin and overhangs both sides evenly: box 50
        // and width 60 start 5 left of the box.
        if (format & DT_CENTER)
            x = rc->left + (boxW - w) / 2;
        else if (format & DT_RIGHT)
            x = rc->right - w;
        // The alignment set above also clears TA_UPDATECP, so x and y are used rather than the
        // DC's current position.
        ExtTextOut(dc, x, y, clip, rc, line.c_str(), static_cast<UINT>(line.size()), nullptr);
        y += lineH;
    }
    SetTextAlign(dc, oldAlign);
    // Measured from the top of the rectangle, so a vertical offset is included: a 16-high line
    // centred in a 30-high box returns 7 + 16 = 23.
    return y - rc->top;
}
