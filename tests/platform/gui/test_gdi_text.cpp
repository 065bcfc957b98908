// Fonts and text: the window fonts' sizes and advances from their files,
// the GUI and dialog fonts, TextOut's cell.
#include "gdi_test_util.h"

#include "platform/gdi_qt.h"
#include "platform/gui.h"
#include "platform/wingdi.h"

#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace gditest;

namespace {

// Made and measured during static initialisation, long before the GUI
// starts, as the application's window fonts are.
CFont g_staticFont;
const SIZE g_staticExtent = [] {
    g_staticFont.CreatePointFont(90, "Arial Bold");
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&g_staticFont);
    const CSize s = dc.GetTextExtent("Static 0123");
    dc.SelectObject(old);
    return SIZE(s);
}();

const char* const kLiberationBold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
const char* const kDejaVuCondensedBold = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

struct WindowFont {
    const char* face;
    double points;   // as the application computes them at 96 dpi
    LONG lfHeight;
    LONG tmHeight;
    LONG tmAscent;
    const char* file;   // the face's own file, read independently below
};

// 720, 792, 864 and 1152 over LOGPIXELSX for the Arial fonts, 720 for Tahoma.
const WindowFont kWindowFonts[] = {
    {"Arial Bold", 720.0 / 96, -10, 12, 10, kLiberationBold},
    {"Arial Bold", 792.0 / 96, -11, 13, 10, kLiberationBold},
    {"Arial Bold", 864.0 / 96, -12, 14, 11, kLiberationBold},
    {"Arial Bold", 1152.0 / 96, -16, 18, 15, kLiberationBold},
    {"Tahoma Bold", 720.0 / 96, -10, 12, 10, kDejaVuCondensedBold},
};

class WindowFonts : public testing::TestWithParam<WindowFont> {};

TEST_P(WindowFonts, HeightsAndAdvancesComeFromTheFaceFile)
{
    const WindowFont& w = GetParam();
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(static_cast<int>(w.points * 10), w.face));
    LOGFONT lf{};
    ASSERT_EQ(static_cast<int>(sizeof lf), font.GetLogFont(&lf));
    EXPECT_EQ(w.lfHeight, lf.lfHeight);
    EXPECT_STREQ(w.face, lf.lfFaceName);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CFont* old = dc.SelectObject(&font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(w.tmHeight, tm.tmHeight);
    EXPECT_EQ(w.tmAscent, tm.tmAscent);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight, dc.GetTextExtent(" ").cy);   // the line height the toolkit takes

    // Each advance is the face's own, rounded to whole pixels as GDI has
    // them; a string is the sum of its characters (no kerning).
    QRawFont raw(QString::fromLatin1(w.file), -lf.lfHeight, QFont::PreferNoHinting);
    ASSERT_TRUE(raw.isValid());
    const std::string sample = "AMWi0 .,Tahoma Arial";
    int sum = 0;
    for (char c : sample) {
        const auto glyphs = raw.glyphIndexesForString(QString(QChar::fromLatin1(c)));
        const auto adv = raw.advancesForGlyphIndexes(glyphs);
        ASSERT_EQ(1, adv.size());
        const int expect = static_cast<int>(std::lround(adv[0].x()));
        EXPECT_EQ(expect, dc.GetTextExtent(&c, 1).cx) << "'" << c << "' in " << w.face << " " << lf.lfHeight;
        sum += expect;
    }
    EXPECT_EQ(sum, dc.GetTextExtent(sample.c_str()).cx);
    dc.SelectObject(old);
}

INSTANTIATE_TEST_SUITE_P(Application, WindowFonts, testing::ValuesIn(kWindowFonts));

TEST(Fonts, ArialAndTahomaAreDifferentFaces)
{
    // "Tahoma Bold" is not quietly the same face as "Arial Bold".
    CFont arial, tahoma;
    arial.CreatePointFont(75, "Arial Bold");
    tahoma.CreatePointFont(75, "Tahoma Bold");
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const char* text = "Marker information 0123456789";
    CFont* old = dc.SelectObject(&arial);
    const CSize a = dc.GetTextExtent(text);
    dc.SelectObject(&tahoma);
    const CSize t = dc.GetTextExtent(text);
    dc.SelectObject(old);
    EXPECT_NE(a.cx, t.cx);
    // Widgets get the same files.
    const QFontInfo ta(PlatformQFont(tahoma));
    EXPECT_EQ(QStringLiteral("DejaVu Sans"), ta.family());
    EXPECT_TRUE(ta.styleName().contains(QLatin1String("Condensed")));
    EXPECT_TRUE(ta.bold());
    EXPECT_EQ(10, ta.pixelSize());
    const QFontInfo ar(PlatformQFont(arial));
    EXPECT_EQ(QStringLiteral("Liberation Sans"), ar.family());
    EXPECT_TRUE(ar.bold());
}

TEST(Fonts, MadeDuringStaticInitialisationMeasureAsLater)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&g_staticFont);
    const CSize now = dc.GetTextExtent("Static 0123");
    dc.SelectObject(old);
    EXPECT_GT(g_staticExtent.cx, 0);
    EXPECT_EQ(now.cx, g_staticExtent.cx);
    EXPECT_EQ(now.cy, g_staticExtent.cy);
}

TEST(Fonts, GuiAndDialogFontAndScreenUnits)
{
    EXPECT_EQ(96, GetDeviceCaps(nullptr, LOGPIXELSX));
    EXPECT_EQ(96, GetDeviceCaps(nullptr, LOGPIXELSY));
    EXPECT_EQ(MAKELONG(6, 13), GetDialogBaseUnits());
    for (HGDIOBJ f : {GetStockObject(DEFAULT_GUI_FONT), static_cast<HGDIOBJ>(PlatformGetDialogFont())}) {
        LOGFONT lf{};
        ASSERT_EQ(static_cast<int>(sizeof lf), GetObject(f, sizeof lf, &lf));
        EXPECT_EQ(-11, lf.lfHeight);   // 8 points
        EXPECT_EQ(OBJ_FONT, GetObjectType(f));
        EXPECT_TRUE(DeleteObject(f));   // stock: stays
        EXPECT_EQ(OBJ_FONT, GetObjectType(f));
        const QFontInfo qi(PlatformQFont(static_cast<HFONT>(f)));
        EXPECT_EQ(QStringLiteral("Liberation Sans"), qi.family());
        EXPECT_EQ(11, qi.pixelSize());
        EXPECT_FALSE(qi.bold());
    }
}

// Reads the rectangle of a DC as the colours seen.
struct Cell {
    int inkOrBack = 0;   // pixels in the text or background colour or a blend of the two
    int base = 0;        // pixels still in the base colour
};

Cell Look(HDC dc, const RECT& rc, COLORREF baseColour)
{
    Cell c;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
            const COLORREF p = GetPixel(dc, x, y);
            if (p == baseColour)
                ++c.base;
            else if (GetGValue(p) == 0)   // red text on blue: never any green
                ++c.inkOrBack;
        }
    return c;
}

TEST(TextOut, OpaqueFillsTheCellFromItsTopLeftTransparentLeavesIt)
{
    CFont font;
    font.CreatePointFont(90, "Arial Bold");
    for (int mode : {OPAQUE, TRANSPARENT}) {
        PaintedDC dc({std::string(40, 'Y'), std::string(40, 'Y'), std::string(40, 'Y'), std::string(40, 'Y'),
                      std::string(40, 'Y'), std::string(40, 'Y'), std::string(40, 'Y'), std::string(40, 'Y'),
                      std::string(40, 'Y'), std::string(40, 'Y'), std::string(40, 'Y'), std::string(40, 'Y'),
                      std::string(40, 'Y'), std::string(40, 'Y'), std::string(40, 'Y'), std::string(40, 'Y'),
                      std::string(40, 'Y'), std::string(40, 'Y'), std::string(40, 'Y'), std::string(40, 'Y')});
        CDC* cdc = CDC::FromHandle(dc.dc);
        CFont* old = cdc->SelectObject(&font);
        cdc->SetTextColor(Colour('R'));
        cdc->SetBkColor(Colour('B'));
        cdc->SetBkMode(mode);
        cdc->SetViewportOrg(1, 1);   // logical (2, 3) is device (3, 4)
        ASSERT_TRUE(cdc->TextOut(2, 3, "HgH", 3));
        cdc->SetViewportOrg(0, 0);
        TEXTMETRIC tm{};
        cdc->GetTextMetrics(&tm);
        const CSize ext = cdc->GetTextExtent("HgH", 3);
        const RECT cell{3, 4, 3 + ext.cx, 4 + tm.tmHeight};
        const Cell in = Look(dc.dc, cell, Colour('Y'));
        const int area = ext.cx * tm.tmHeight;
        if (mode == OPAQUE) {
            EXPECT_EQ(area, in.inkOrBack) << "every pixel of the cell is background or ink";
        } else {
            EXPECT_GT(in.base, area / 2) << "the background stays between strokes";
            EXPECT_GT(in.inkOrBack, 0);
        }
        // Nothing outside the cell, in either mode.
        const RECT whole{0, 0, 40, 20};
        const Cell all = Look(dc.dc, whole, Colour('Y'));
        EXPECT_EQ(40 * 20 - area, all.base - in.base);
        // The capital H stands on the baseline: its lowest ink row is the
        // last one above tmAscent.
        int lowest = -1;
        for (int y = cell.top; y < cell.bottom; ++y)
            if (GetPixel(dc.dc, cell.left + 1, y) != (mode == OPAQUE ? Colour('B') : Colour('Y')))
                lowest = y;
        EXPECT_EQ(cell.top + tm.tmAscent - 1, lowest);
        cdc->SelectObject(old);
    }
}

TEST(TextOut, AlignmentAndUpdatedPosition)
{
    CFont font;
    font.CreatePointFont(90, "Arial Bold");
    PaintedDC dc({std::string(60, 'K'), std::string(60, 'K')});
    CDC* cdc = CDC::FromHandle(dc.dc);
    CFont* old = cdc->SelectObject(&font);
    const int w = cdc->GetTextExtent("AB").cx;
    cdc->SetTextAlign(TA_UPDATECP);
    cdc->MoveTo(5, 0);
    cdc->TextOut(0, 0, "AB");
    EXPECT_EQ(5 + w, cdc->GetCurrentPosition().x);
    cdc->TextOut(0, 0, "AB");
    EXPECT_EQ(5 + 2 * w, cdc->GetCurrentPosition().x);
    cdc->SelectObject(old);
}

TEST(DrawText, MeasuresAndAlignsLines)
{
    CFont font;
    font.CreatePointFont(90, "Arial Bold");
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    RECT rc{10, 20, 10, 20};
    const int h = dc.DrawText("Long line\nx", -1, &rc, DT_CALCRECT);
    EXPECT_EQ(2 * tm.tmHeight, h);
    EXPECT_EQ(10 + dc.GetTextExtent("Long line").cx, rc.right);
    EXPECT_EQ(20 + 2 * tm.tmHeight, rc.bottom);
    RECT one{0, 0, 100, 100};
    dc.DrawText("&Save", -1, &one, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(dc.GetTextExtent("Save").cx, one.right);
    dc.SelectObject(old);
}

}  // namespace

namespace {

// A sheet of the window fonts for the eye (build/.../screenshots/platform):
// each line's ink starts inside its cell and ends where its extent does.
TEST(Fonts, SampleSheetInkStaysInTheCells)
{
    PaintedDC sheet(std::vector<std::string>(110, std::string(420, 'W')));
    CDC* dc = CDC::FromHandle(sheet.dc);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(Colour('K'));
    int y = 2;
    for (const WindowFont& w : kWindowFonts) {
        CFont font;
        font.CreatePointFont(static_cast<int>(w.points * 10), w.face);
        CFont* old = dc->SelectObject(&font);
        const char* text = "Kick In 01  Project: Live at the Hall  00:12:34.56";
        dc->TextOut(4, y, text);
        TEXTMETRIC tm{};
        dc->GetTextMetrics(&tm);
        const CSize ext = dc->GetTextExtent(text);
        int inkTop = -1, inkBottom = -1, inkRight = -1;
        for (int yy = y - 2; yy < y + tm.tmHeight + 2; ++yy)
            for (int xx = 0; xx < 420; ++xx)
                if (dc->GetPixel(xx, yy) != Colour('W')) {
                    if (inkTop < 0)
                        inkTop = yy;
                    inkBottom = yy;
                    inkRight = std::max(inkRight, xx);
                }
        EXPECT_GE(inkTop, y) << w.face << " " << w.points;
        // A hinted descender may reach one row past the face's own descent.
        EXPECT_LE(inkBottom, y + tm.tmHeight) << w.face << " " << w.points;
        EXPECT_LE(inkRight, 4 + ext.cx) << w.face << " " << w.points;
        EXPECT_GT(inkRight, 4 + ext.cx - 6) << w.face << " " << w.points;
        dc->SelectObject(old);
        y += tm.tmHeight + 6;
    }
    EXPECT_TRUE(PlatformSaveDCPng(sheet.dc, PlatformScreenshotPath("platform", "window-fonts.png").c_str()));
}

}  // namespace
