// Toolkit fonts: measuring, opaque and masked bitmap glyphs on a fixture
// table, characters outside the font, zero-width glyphs, the built-in
// tables themselves, and a font over a window font.
#include <string>

#include "panes/LGraphPort.h"
#include "panes/LTextFont.h"
#include "panes_test_util.h"

using namespace panes_test;

namespace {

// Blue is neither ink nor paper, so a pixel the font never touched can be told from one it painted
// as background.
const COLORREF kBack = RGB(0, 0, 255);    // what the port held before
const COLORREF kInk = RGB(0, 0, 0);
const COLORREF kPaper = RGB(255, 255, 255);

// Characters 'A' to 'C' (and 200 as 'D'), 3 rows:
//   'A' offset 1, width 2: column 1 ink in every row, column 2 only in the middle
//   'B' width 0
//   'C' offset 0, width 3: ink in columns 0-2 of the top row
const BYTE kFixture[] = {
    1, 2, 0b01000000, 0b01100000, 0b01000000,   // 'A'
    0, 0,                                       // 'B'
    0, 3, 0b11100000, 0b00000000, 0b00000000,   // 'C'
};
// One record with offset 0 and width 2, and both columns inked in each of its three rows.
const BYTE kHigh[] = {0, 2, 0b11000000, 0b11000000, 0b11000000};   // character 200

// Both fonts are given the address of the one strip, so it has to outlive them. Being declared
// first, it is built before them and destroyed after them.
struct FixtureFonts {
    LTextBitmap1 strip{kFixture, sizeof kFixture, 'A', 'C', 3};
    LTextFontBmp fixed{&strip};
    LTextFontBmpP proportional{&strip};
};

// The pixels of row y from x0 as characters: '#' ink, '.' paper, ' ' untouched.
std::string Ink(LGraphPort& port, int y, int x0, int x1)
{
    // Any other colour becomes '?', so a blended or wrong pixel fails the comparison instead of
    // passing as ink or paper.
    std::string s;
    for (int x = x0; x < x1; ++x) {
        const COLORREF c = PixelAt(port, x, y);
        s += c == kInk ? '#' : c == kPaper ? '.' : c == kBack ? ' ' : '?';
    }
    return s;
}

}  // namespace

TEST(TextFont, MeasureTextRaisesTheRightEdgeAndCountsLines)
{
    struct Case {
        const LTextFont* font;
        const char* text;
        int gap;
        LONG right0;
        CRect expected;
    };
    // The gap goes between lines only: "AB\rC" with gap 2 is 8 + 2 + 8 = 18 high. Leading CRs do
    // count as lines, so "\r\rABC" with gap 1 is 3 * 8 + 2 * 1 = 26, and an empty text still takes
    // one line of 8.
    const Case cases[] = {
        {&g_fontBmp8, "AB\rC", 2, 0, CRect(0, 0, 12, 18)},
        {&g_fontBmp8, "AB\rC", 2, 50, CRect(0, 0, 50, 18)},   // never lowered
        {&g_fontBmp8, "A\r", 0, 0, CRect(0, 0, 6, 8)},        // a trailing CR starts no line
        {&g_fontBmp8, "", 3, 0, CRect(0, 0, 0, 8)},
        {&g_fontBmp8, "\r\rABC", 1, 0, CRect(0, 0, 18, 26)},
        {&g_fontBmp9P, "il", 0, 0, CRect(0, 0, 6, 9)},
    };
    for (const Case& c : cases) {
        // The rectangle starts with no height and with the case's own right edge. A seed of 50
        // must survive a text 12 wide, while a seed of 0 is raised to 12.
        CRect r(0, 0, c.right0, 0);
        c.font->MeasureText(r, c.text, c.gap);
        EXPECT_EQ(r, c.expected) << c.text;
    }
    // Four different sides, so a null text that changed even one of them would show.
    CRect untouched(1, 2, 3, 4);
    g_fontBmp8.MeasureText(untouched, nullptr, 0);
    EXPECT_EQ(untouched, CRect(1, 2, 3, 4));
    EXPECT_EQ(g_fontBmp8.GetTextWidth(nullptr), 0);
}

TEST(BitmapFont, OpaqueGlyphsFillTheirRectangleAndMaskedOnesOnlyInk)
{
    FixtureFonts fonts;
    LGraphPortOffScr port(nullptr, SIZE{20, 4});
    Fill(port, kBack);
    port.SetFont(&fonts.proportional);
    port.SetColors(kInk, kPaper);
    port.MoveTo(0, 0);
    // The proportional font starts at the glyph's offset: column 1 of 'A' lands on x 0 and the
    // advance is its width, 2. With 3 for 'C' that makes 5, and x 5 stays untouched.
    EXPECT_EQ(port.DrawText("AC"), 5);
    EXPECT_EQ(Ink(port, 0, 0, 6), "#.### ");
    EXPECT_EQ(Ink(port, 1, 0, 6), "##... ");
    EXPECT_EQ(Ink(port, 2, 0, 6), "#.... ");
    EXPECT_EQ(Ink(port, 3, 0, 6), "      ");

    // The port is filled again because paper left by the opaque pass would otherwise look like
    // something the masked pass had drawn.
    Fill(port, kBack);
    port.SetColors(kInk, CLR_NONE);
    port.MoveTo(0, 0);
    EXPECT_EQ(port.DrawText("AC"), 5);
    EXPECT_EQ(Ink(port, 0, 0, 6), "# ### ");
    EXPECT_EQ(Ink(port, 1, 0, 6), "##    ");
    EXPECT_EQ(Ink(port, 2, 0, 6), "#     ");

    // The fixed font gives each character a 6-pixel cell.
    Fill(port, kBack);
    port.SetFont(&fonts.fixed);
    port.SetColors(kInk, kPaper);
    port.MoveTo(1, 1);
    EXPECT_EQ(port.DrawText("AC"), 12);
    // Here the strip is copied from column 0, offset included: the cell of 'A' starts at x 1 with
    // one column of paper and its ink falls on x 2. The cell of 'C' starts at 1 + 6 = 7.
    EXPECT_EQ(Ink(port, 1, 0, 14), " .#....###... ");
}

TEST(BitmapFont, CharactersOutsideTheFontDrawNothingAndZeroWidthOnesShowNoNeighbour)
{
    FixtureFonts fonts;
    LGraphPortOffScr port(nullptr, SIZE{20, 4});
    Fill(port, kBack);
    port.SetColors(kInk, kPaper);

    port.SetFont(&fonts.proportional);
    port.MoveTo(2, 0);
    // 'Z' lies above the last character, and '@' (64) is the one just below the first, 'A' (65),
    // so both ends of the range are tried.
    EXPECT_EQ(port.DrawText("Z@B"), 0);   // outside, outside, zero width
    EXPECT_EQ(Ink(port, 0, 0, 8), "        ");
    EXPECT_EQ(fonts.proportional.GetCharWidth('Z'), 0);
    EXPECT_EQ(fonts.proportional.GetCharWidth('B'), 0);

    // The fixed font still answers 6 for a character it lacks but draws nothing.
    port.SetFont(&fonts.fixed);
    EXPECT_EQ(fonts.fixed.GetCharWidth('Z'), 6);
    port.MoveTo(2, 0);
    // The drawn advance is 0 although the width answered above is 6, so the two must not be taken
    // as equal for characters the strip lacks.
    EXPECT_EQ(port.DrawText("Z"), 0);
    // A zero-width glyph's cell is its own column: background, not part of 'C'.
    port.MoveTo(0, 0);
    // The record of 'B' is its two header bytes only, and the next bytes belong to 'C'. Reading a
    // row for it would show its neighbour's data; instead all six columns come out as paper.
    EXPECT_EQ(port.DrawText("B"), 6);
    EXPECT_EQ(Ink(port, 0, 0, 7), "...... ");

    // The built-in 9-pixel font starts at 32.
    port.SetFont(&g_fontBmp9P);
    Fill(port, kBack);
    port.MoveTo(3, 0);
    // Character 0 is below the first one, so neither the pen nor a pixel may change. The fill
    // above removes the cell just drawn for 'B'.
    g_fontBmp9P.DrawChar(&port, 0);
    EXPECT_EQ(port.GetPenX(), 3);
    EXPECT_EQ(Ink(port, 0, 0, 10), "          ");
}

TEST(BitmapFont, TextIsReadAsUnsignedBytes)
{
    // The range holds character 200 alone, which is \xC8. Read as a signed char it would be -56,
    // fall outside the range and measure 0 instead of 2.
    LTextBitmap1 strip(kHigh, sizeof kHigh, 200, 200, 3);
    LTextFontBmpP font(&strip);
    LGraphPortOffScr port(nullptr, SIZE{6, 3});
    Fill(port, kBack);
    port.SetFont(&font);
    port.SetColors(kInk, kPaper);
    port.MoveTo(0, 0);
    EXPECT_EQ(font.GetTextWidth("\xC8\xC8"), 4);
    EXPECT_EQ(port.DrawText("\xC8"), 2);
    EXPECT_EQ(Ink(port, 1, 0, 3), "## ");

    // In the built-in face too: e acute measures and draws.
    EXPECT_GT(g_fontBmp8P.GetCharWidth(0xE9), 0);
    EXPECT_EQ(g_fontBmp8P.GetTextWidth("\xE9"), g_fontBmp8P.GetCharWidth(0xE9));
}

TEST(BitmapFont, TheCaretIsABarOfTheBackgroundColour)
{
    LGraphPortOffScr port(nullptr, SIZE{6, 10});
    Fill(port, kBack);
    port.SetColors(kInk, CLR_NONE);
    port.MoveTo(2, 1);
    // With no background colour there is nothing to draw the bar in, so the column keeps what it
    // held.
    g_fontBmp8.DrawCaret(&port);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(PixelAt(port, 2, y), kBack);
    port.SetColors(kInk, kPaper);
    g_fontBmp8.DrawCaret(&port);
    // The pen is still at (2, 1), so the bar covers y 1 to 8, the height of the font, and is one
    // pixel wide: x 3 stays untouched.
    EXPECT_EQ(PixelAt(port, 2, 0), kBack);
    EXPECT_EQ(PixelAt(port, 2, 1), kPaper);
    EXPECT_EQ(PixelAt(port, 2, 8), kPaper);
    EXPECT_EQ(PixelAt(port, 2, 9), kBack);
    EXPECT_EQ(PixelAt(port, 3, 4), kBack);
}

namespace {

// Limits for one built-in strip, applied to each of its characters. The offset has only an upper
// bound, the width has both.
struct FaceRules {
    const char* name;
    LTextBitmap1* strip;
    int cellColumns;   // ink must lie in these columns (the fixed cell), 0: any
    int maxOffset;
    int minWidth, maxWidth;
};

}  // namespace

// A proportional font shows just the columns from the offset up to offset + width, so ink stored
// outside them would be lost when drawn.
TEST(BuiltInFonts, EveryGlyphKeepsItsInkInsideItsRectangle)
{
    const FaceRules faces[] = {
        {"8 px", &g_textBitmap8, 6, 2, 0, 6},
        {"9 px", &g_textBitmap9, 0, 2, 2, 9},
    };
    for (const FaceRules& f : faces) {
        LTextBitmap1& strip = *f.strip;
        const int h = strip.GetHeight();
        for (int ch = strip.GetFirst(); ch <= strip.GetLast(); ++ch) {
            const BYTE* record = strip.GetRecord(ch);
            // The assertion ends the test here, since the lines below read through the pointer.
            ASSERT_NE(record, nullptr) << f.name << " " << ch;
            const int off = record[0];
            const int w = record[1];
            EXPECT_LE(off, f.maxOffset) << f.name << " " << ch;
            EXPECT_GE(w, f.minWidth) << f.name << " " << ch;
            EXPECT_LE(w, f.maxWidth) << f.name << " " << ch;
            // A row takes whole bytes for the width alone: 6 needs one, 9 needs two, and 0 none,
            // so a zero-width record has no rows to check.
            const int bytes = (w + 7) / 8;
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < bytes * 8; ++col) {
                    // The highest bit is the leftmost column. With two bytes per row, column 9 is
                    // bit 0x40 of the row's second byte. Padding bits are visited too, so stray
                    // ones are caught.
                    const bool ink = record[2 + row * bytes + col / 8] & (0x80 >> (col % 8));
                    if (!ink)
                        continue;
                    EXPECT_TRUE(col >= off && col < off + w) << f.name << " " << ch << " row " << row;
                    if (f.cellColumns) {
                        EXPECT_LT(col, f.cellColumns) << f.name << " " << ch;
                    }
                }
        }
    }
    // The 8-pixel capitals: a 6-pixel advance, ink in columns 1-5, empty top and bottom rows.
    for (int ch = 'A'; ch <= 'Z'; ++ch) {
        // A width of 6 means one byte per row, so record[2 + row] is a whole row and record[2 + 7]
        // the last. The blank column 0 is what separates neighbouring capitals.
        const BYTE* record = g_textBitmap8.GetRecord(ch);
        EXPECT_EQ(record[0], 0) << char(ch);
        EXPECT_EQ(record[1], 6) << char(ch);
        EXPECT_EQ(record[2], 0) << char(ch);
        EXPECT_EQ(record[2 + 7], 0) << char(ch);
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(record[2 + row] & 0x80, 0) << char(ch);
    }
    // Digits share one advance in each face, so columns of numbers line up.
    for (int ch = '0'; ch <= '9'; ++ch) {
        EXPECT_EQ(g_fontBmp8P.GetCharWidth(ch), g_fontBmp8P.GetCharWidth('0')) << char(ch);
        EXPECT_EQ(g_fontBmp9P.GetCharWidth(ch), g_fontBmp9P.GetCharWidth('0')) << char(ch);
    }
    EXPECT_EQ(g_fontBmp8.GetHeight(), 8);
    EXPECT_EQ(g_fontBmp9P.GetHeight(), 9);
    // ShowEveryCharacter loops over these same ranges, so its bounds have to follow any change
    // here.
    EXPECT_EQ(g_textBitmap8.GetFirst(), 1);
    EXPECT_EQ(g_textBitmap8.GetLast(), 255);
    EXPECT_EQ(g_textBitmap9.GetFirst(), 32);
    EXPECT_EQ(g_textBitmap9.GetLast(), 127);
}

TEST(BuiltInFonts, ShowEveryCharacter)
{
    LGraphPortOffScr port(nullptr, SIZE{16 * 10 + 8, 2 * (16 * 10) + 24});
    Fill(port, RGB(32, 36, 44));
    port.SetColors(RGB(220, 224, 230), CLR_NONE);
    for (int ch = 1; ch < 256; ++ch) {
        // Sixteen characters to a row in steps of 10 pixels, with a margin of 4: 'A' (65) is in
        // column 1 of row 4, at (14, 44).
        port.MoveTo(4 + (ch % 16) * 10, 4 + (ch / 16) * 10);
        g_fontBmp8.DrawChar(&port, ch);
    }
    port.SetColors(RGB(255, 214, 120), CLR_NONE);
    for (int ch = 32; ch < 128; ++ch) {
        // Subtracting 2 puts character 32 in the first row. The six rows run from y 180 to 243,
        // clear of the text lines that begin at 256.
        port.MoveTo(4 + (ch % 16) * 10, 180 + (ch / 16 - 2) * 11);
        g_fontBmp9P.DrawChar(&port, ch);
    }
    // The literals are split after \xDF and \xE7 because a hex escape swallows every hex digit
    // that follows: "\xDFe" would be read as one oversized character.
    const char* lines[] = {"Ostrel Helm 48-track: Project \"Take 3\"", "Gain -12 dB  Pan L32  01:02:03.45",
                           "\xC0 bient\xF4t, Stra\xDF" "e \xE9t\xE9 fa\xE7" "ade na\xEF" "ve"};
    port.SetColors(RGB(255, 255, 255), CLR_NONE);
    port.SetFont(&g_fontBmp8P);
    for (int i = 0; i < 3; ++i) {
        port.MoveTo(4, 256 + i * 10);
        port.DrawText(lines[i]);
    }
    port.SetFont(&g_fontBmp9P);
    port.MoveTo(4, 290);
    port.DrawText("Load Song  Save Project  Rename...");
    port.MoveTo(4, 302);
    port.DrawText("Input 1-8  Opal A  Monitor  Solo");
    SaveScreenshot(port, "bitmap_fonts.png");
    const CSize size = port.GetBitmapSize();
    // Three times the size, 504 x 1032 from 168 x 344, so that single pixels can be judged by eye.
    LGraphPortOffScr large(nullptr, SIZE{size.cx * 3, size.cy * 3});
    large.GetDC()->StretchBlt(0, 0, size.cx * 3, size.cy * 3, port.GetDC(), 0, 0, size.cx, size.cy, SRCCOPY);
    SaveScreenshot(large, "bitmap_fonts_x3.png");
    // Something was drawn in each face.
    EXPECT_NE(PixelAt(port, 4 + ('A' % 16) * 10 + 3, 4 + ('A' / 16) * 10 + 1), RGB(32, 36, 44));
}

TEST(WindowFont, MeasuresAndDrawsWithThePlatformsFont)
{
    // The metrics come from the platform's font, so they are checked by bounds and against each
    // other, not by exact values.
    LTextFontWin font("Arial", 10.0);
    EXPECT_GT(font.GetHeight(), 8);
    EXPECT_GT(font.GetAscent(), 0);
    EXPECT_LE(font.GetAscent(), font.GetHeight());
    EXPECT_FALSE(font.IsBitmapFont());
    const int width = font.GetTextWidth("Helm");
    EXPECT_GT(width, font.GetCharWidth('l'));
    LGraphPortOffScr port(nullptr, SIZE{80, 20});
    Fill(port, kPaper);
    port.SetFont(&font);
    port.SetColors(kInk, CLR_NONE);
    port.MoveTo(5, 2);
    EXPECT_EQ(port.DrawText("Helm"), width);
    EXPECT_EQ(port.GetPenX(), 5 + width);
    bool inked = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 5; x < 5 + width; ++x)
            inked = inked || PixelAt(port, x, y) != kPaper;
    EXPECT_TRUE(inked);
}
