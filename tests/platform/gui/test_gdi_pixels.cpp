// GDI drawing, pixel by pixel, on colour-coded fixtures of a few pixels.
#include "gdi_test_util.h"

#include "platform/wingdi.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

using namespace gditest;

namespace {

// Draws on bitmaps a few pixels in size and compares the result letter by letter, one letter for a
// pixel. A table entry joins a drawing function to the picture it must leave; the parameterised
// tests make a fresh DC, call the function and read the pixels back through Grid. Colour
// destinations start from the entry's own rows, monochrome ones from all 1 bits. Many functions
// also check what GDI answers on the way. Alpha blending has a test of its own, which compares
// mixed colours as RGB values.
struct PixelCase {
    const char* name;
    std::vector<std::string> start;   // the destination before
    std::function<void(HDC dst)> draw;
    std::vector<std::string> expect;   // the destination after
};

// Monochrome destinations read back as K (0) and W (1).
struct MonoCase {
    const char* name;
    int width;
    std::function<void(HDC dst)> draw;
    std::string expect;
};

void MonoToColour(HDC dst)
{
    MonoDC src({"0101"});
    // Only the destination's colours count; the source's are decoys.
    SetTextColor(src.dc, Colour('G'));
    SetBkColor(src.dc, Colour('Y'));
    // Bits 0101 become R, B, R, B: a 0 takes the destination's text colour and a 1 its background.
    SetTextColor(dst, Colour('R'));
    SetBkColor(dst, Colour('B'));
    BitBlt(dst, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
}

void MaskedCopy(HDC dst)
{
    PaintedDC src({"RGBC"});
    HBITMAP mask = MonoBitmap({"0110"});
    // With mask 0110 over YYYY the outer pixels take the source's R and C, and the inner two stay
    // Y.
    EXPECT_TRUE(MaskBlt(dst, 0, 0, 4, 1, src.dc, 0, 0, mask, 0, 0, 0xCCAC0000));
    DeleteObject(mask);
}

void MaskedCopyAtMaskPoint(HDC dst)
{
    // The mask is read from its own point, not the source's.
    PaintedDC src({"RGBCMK"});
    // From x = 2 the mask reads 1001 and the source BCMK, which gives YCMY. Read from x = 0 the
    // mask would be 1110 and give YYYK.
    HBITMAP mask = MonoBitmap({"111001"});
    EXPECT_TRUE(MaskBlt(dst, 0, 0, 4, 1, src.dc, 2, 0, mask, 2, 0, 0xCCAC0000));
    DeleteObject(mask);
}

void ClipAndThenRemoveUnderOrigin(HDC dst)
{
    SetViewportOrgEx(dst, 1, 1, nullptr);
    // Regions are in device coordinates, whatever the origin.
    HRGN a = CreateRectRgn(2, 0, 4, 2);
    HRGN b = CreateRectRgn(3, 0, 6, 3);
    // ANDed with the whole bitmap, then with the second region, the clip shrinks to device
    // (3,0)-(4,2).
    EXPECT_EQ(SIMPLEREGION, ExtSelectClipRgn(dst, a, RGN_AND));
    EXPECT_EQ(SIMPLEREGION, ExtSelectClipRgn(dst, b, RGN_AND));
    RECT box{};
    EXPECT_EQ(SIMPLEREGION, GetClipBox(dst, &box));   // (3,0)-(4,2) in device, minus the origin
    EXPECT_EQ(2, box.left);
    EXPECT_EQ(-1, box.top);
    EXPECT_EQ(3, box.right);
    EXPECT_EQ(1, box.bottom);
    // Covers ten pixels, but shares only device pixel (3,1) with the clip, hence the single R in
    // the middle row.
    const RECT all{0, 0, 5, 2};   // device (1,1)-(6,3)
    CDC::FromHandle(dst)->FillSolidRect(&all, Colour('R'));
    // A null region removes the clip. The box is then the 6 x 3 bitmap seen from origin (1,1),
    // that is (-1,-1)-(5,2).
    EXPECT_EQ(SIMPLEREGION, SelectClipRgn(dst, nullptr));
    EXPECT_EQ(SIMPLEREGION, GetClipBox(dst, &box));   // the whole bitmap again
    EXPECT_EQ(-1, box.left);
    EXPECT_EQ(-1, box.top);
    EXPECT_EQ(5, box.right);
    EXPECT_EQ(2, box.bottom);
    // The bottom right pixel lay outside the former clip, so painting it proves the clip is gone.
    const RECT one{4, 1, 5, 2};   // device (5,2)
    CDC::FromHandle(dst)->FillSolidRect(&one, Colour('G'));
    // Selecting a clip copies the region, so the handles still belong to this function.
    DeleteObject(a);
    DeleteObject(b);
}

void DisjointClip(HDC dst)
{
    HRGN none = CreateRectRgn(0, 0, 1, 1);
    HRGN other = CreateRectRgn(2, 0, 3, 1);
    ExtSelectClipRgn(dst, none, RGN_AND);
    // The first region leaves pixel 0 and the second covers pixel 2; nothing is common to both,
    // and the fill below must change nothing.
    EXPECT_EQ(NULLREGION, ExtSelectClipRgn(dst, other, RGN_AND));
    RECT box{9, 9, 9, 9};
    EXPECT_EQ(NULLREGION, GetClipBox(dst, &box));
    EXPECT_TRUE(IsRectEmpty(&box));
    CDC::FromHandle(dst)->FillSolidRect(0, 0, 4, 1, Colour('R'));
    DeleteObject(none);
    DeleteObject(other);
}

void FillSolidRectKeepsBackground(HDC dst)
{
    CDC::FromHandle(dst)->FillSolidRect(0, 0, 2, 1, Colour('R'));
    EXPECT_EQ(Colour('R'), GetBkColor(dst));
    // A monochrome blit after it paints its 1 bits in that background colour.
    MonoDC src({"10"});
    // Only the text colour is set here. The bits "10" then give R from the fill's leftover
    // background and G from the text, so the row ends as RRRG.
    SetTextColor(dst, Colour('G'));
    BitBlt(dst, 2, 0, 2, 1, src.dc, 0, 0, SRCCOPY);
}

void FrameInside(HDC dst)
{
    HBRUSH w = CreateSolidBrush(Colour('W'));
    const RECT rc{0, 0, 4, 4};
    FrameRect(dst, &rc, w);
    // Comes after the good frame, so any stray pixel from it would show in the K interior.
    const RECT backwards{3, 0, 1, 4};   // right < left: nothing
    FrameRect(dst, &backwards, w);
    DeleteObject(w);
}

void LinesLeaveTheirEnd(HDC dst)
{
    HPEN pen = CreatePen(PS_SOLID, 1, Colour('G'));
    HGDIOBJ old = SelectObject(dst, pen);
    MoveToEx(dst, 0, 0, nullptr);
    LineTo(dst, 3, 0);   // right
    // Running left from x = 3 paints 3, 2 and 1 and leaves x = 0 black, so the omitted pixel is
    // the end and not simply the right-hand one.
    MoveToEx(dst, 3, 1, nullptr);
    LineTo(dst, 0, 1);   // left
    MoveToEx(dst, 4, 0, nullptr);
    LineTo(dst, 4, 2);   // down
    // The position moves to the end point even though that pixel is not painted.
    POINT at{};
    GetCurrentPositionEx(dst, &at);
    EXPECT_EQ(4, at.x);
    EXPECT_EQ(2, at.y);
    // The pen must be out of the DC before it is deleted.
    SelectObject(dst, old);
    DeleteObject(pen);
}

void StretchUp(HDC dst)
{
    PaintedDC src({"RB"});
    // Each source pixel becomes a block 3 wide and 2 high.
    StretchBlt(dst, 0, 0, 6, 2, src.dc, 0, 0, 2, 1, SRCCOPY);
}

void StretchDown(HDC dst)
{
    PaintedDC src({"RRRGGG", "RRRGGG"});
    // Each 3 x 2 block shrinks to one pixel. As the blocks are uniform, the result does not depend
    // on how pixels are merged. Starting at x = 1 leaves both edges to show any overrun.
    StretchBlt(dst, 1, 0, 2, 1, src.dc, 0, 0, 6, 2, SRCCOPY);
}

void StretchNothing(HDC dst)
{
    PaintedDC src({"RB"});
    StretchBlt(dst, 0, 0, 0, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    // Mirrored to the left, this would land inside the bitmap, so the unchanged row shows that
    // nothing was drawn.
    StretchBlt(dst, 3, 0, -2, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    StretchBlt(dst, 0, 0, 4, 1, src.dc, 0, 0, 0, 1, SRCCOPY);
}

void CopyUnderBothOrigins(HDC dst)
{
    PaintedDC src({"RGBC"});
    SetViewportOrgEx(src.dc, -1, 0, nullptr);   // logical 1 is device 0
    SetViewportOrgEx(dst, 1, 0, nullptr);
    BitBlt(dst, 0, 0, 2, 1, src.dc, 2, 0, SRCCOPY);   // device source 1..2 -> device dest 1..2
}

// Source and destination overlap by two pixels. Copied in place from left to right, R would smear
// to RRRR; the right answer is RRGB.
void OverlappingCopy(HDC dst) { BitBlt(dst, 1, 0, 3, 1, dst, 0, 0, SRCCOPY); }

void SourceOutsideItsBitmap(HDC dst)
{
    PaintedDC src({"RG"});
    // Destination 0 would need source -1 and destination 3 source 2. Neither exists, so both keep
    // their K.
    BitBlt(dst, 0, 0, 4, 1, src.dc, -1, 0, SRCCOPY);   // only source 0..1 exists
}

void RasterOperations(HDC dst)
{
    PaintedDC src({"RRRR"});
    BitBlt(dst, 0, 0, 1, 1, src.dc, 0, 0, SRCAND);     // B & R = K
    BitBlt(dst, 1, 0, 1, 1, src.dc, 0, 0, SRCPAINT);   // B | R = M
    BitBlt(dst, 2, 0, 1, 1, src.dc, 0, 0, NOTSRCCOPY); // ~R = C
    // This operation reads no source, so a null source DC is accepted.
    BitBlt(dst, 3, 0, 1, 1, nullptr, 0, 0, WHITENESS);
}

// The names also become test names, so they must still differ once punctuation and spaces are
// replaced.
const PixelCase kCases[] = {
    {"mono to colour takes the destination's text (0) and background (1)", {"KKKK"}, MonoToColour, {"RBRB"}},
    {"MaskBlt: mask 1 keeps the destination", {"YYYY"}, MaskedCopy, {"RYYC"}},
    {"MaskBlt: mask point apart from source point", {"YYYY"}, MaskedCopyAtMaskPoint, {"YCMY"}},
    {"clip AND in device coordinates under an origin, then removed",
     {"KKKKKK", "KKKKKK", "KKKKKK"},
     ClipAndThenRemoveUnderOrigin,
     {"KKKKKK", "KKKRKK", "KKKKKG"}},
    {"clip regions that do not meet hide everything", {"KKKK"}, DisjointClip, {"KKKK"}},
    {"FillSolidRect leaves its colour as background", {"KKKK"}, FillSolidRectKeepsBackground, {"RRRG"}},
    {"FrameRect paints one pixel inside", {"KKKK", "KKKK", "KKKK", "KKKK"}, FrameInside,
     {"WWWW", "WKKW", "WKKW", "WWWW"}},
    {"LineTo leaves out its end point", {"KKKKK", "KKKKK", "KKKKK"}, LinesLeaveTheirEnd,
     {"GGGKG", "KGGGG", "KKKKK"}},
    {"StretchBlt repeats uniform blocks", {"KKKKKK", "KKKKKK"}, StretchUp, {"RRRBBB", "RRRBBB"}},
    {"StretchBlt shrinks uniform blocks", {"KKKK"}, StretchDown, {"KRGK"}},
    {"StretchBlt with a zero or negative extent draws nothing", {"KKKK"}, StretchNothing, {"KKKK"}},
    {"BitBlt through the origins of both DCs", {"KKKK"}, CopyUnderBothOrigins, {"KGBK"}},
    {"BitBlt within one bitmap copies what was there", {"RGBK"}, OverlappingCopy, {"RRGB"}},
    {"BitBlt copies only what the source has", {"KKKK"}, SourceOutsideItsBitmap, {"KRGK"}},
    {"BitBlt raster operations", {"BBBB"}, RasterOperations, {"KMCW"}},
};

class GdiPixels : public testing::TestWithParam<PixelCase> {};

TEST_P(GdiPixels, DrawsExactly)
{
    const PixelCase& c = GetParam();
    PaintedDC dst(c.start);
    c.draw(dst.dc);
    // The size comes from the first row and the number of rows, so a case needs at least one row
    // and rows of equal length.
    EXPECT_EQ(c.expect, Grid(dst.dc, static_cast<int>(c.start[0].size()), static_cast<int>(c.start.size())));
}

INSTANTIATE_TEST_SUITE_P(Cases, GdiPixels, testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    // GoogleTest allows only letters, digits and underscores here. The cast is needed because
    // isalnum is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p)
        n.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return n;
});

// ---- colour to monochrome --------------------------------------------------------

void ColourToMono(HDC dst)
{
    PaintedDC src({"RGRB"});
    SetBkColor(src.dc, Colour('G'));   // the key
    // If this colour were the key, RGRB would give WKWK instead of KWKK.
    SetBkColor(dst, Colour('R'));      // a decoy
    BitBlt(dst, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
}

void MonoToMonoMasked(HDC dst)
{
    MonoDC strip({"0011"});
    HBITMAP mask = MonoBitmap({"0101"});
    // Mask 0 copies and mask 1 keeps the white start. Pixel 0 copies a 0 and turns K, pixel 1
    // would turn K too but is kept, and pixel 2 copies a 1.
    MaskBlt(dst, 0, 0, 4, 1, strip.dc, 0, 0, mask, 0, 0, 0xCCAC0000);
    DeleteObject(mask);
}

void FillOnMono(HDC dst)
{
    // Pixel 0 is left alone and stays W from the start. The dark fill below is what proves that
    // fills can clear bits as well.
    CDC::FromHandle(dst)->FillSolidRect(1, 0, 2, 1, Colour('Y'));   // light: 1
    CDC::FromHandle(dst)->FillSolidRect(3, 0, 1, 1, Colour('B'));   // dark: 0
}

const MonoCase kMonoCases[] = {
    {"colour to mono: 1 where the pixel is the source's background", 4, ColourToMono, "KWKK"},
    {"mono through a mono mask", 4, MonoToMonoMasked, "KWWW"},
    {"fills on mono go by lightness", 4, FillOnMono, "WWWK"},
};

class GdiMonoPixels : public testing::TestWithParam<MonoCase> {};

TEST_P(GdiMonoPixels, DrawsExactly)
{
    const MonoCase& c = GetParam();
    // Starting from all 1 bits means that any K in the result was really drawn.
    MonoDC white({std::string(static_cast<std::size_t>(c.width), '1')});
    c.draw(white.dc);
    EXPECT_EQ(std::vector<std::string>{c.expect}, Grid(white.dc, c.width, 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, GdiMonoPixels, testing::ValuesIn(kMonoCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p)
        n.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return n;
});

// ---- alpha -----------------------------------------------------------------------

TEST(GdiAlpha, AlphaBlendPutsPremultipliedSourceOverTheBackground)
{
    PaintedDC dst({"BBB"});
    // Half-transparent red (premultiplied), opaque green, fully transparent.
    const DWORD px[3] = {0x80800000u, 0xFF00FF00u, 0x00000000u};
    HBITMAP srcBmp = CreateBitmap(3, 1, 1, 32, px);
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(src, srcBmp);
    const BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 3, 1, src, 0, 0, 3, 1, perPixel));
    // Red brings 128 as it stands, and blue keeps 255 * (255 - 128) / 255 = 127.
    EXPECT_EQ(RGB(128, 0, 127), GetPixel(dst.dc, 0, 0));
    EXPECT_EQ(Colour('G'), GetPixel(dst.dc, 1, 0));
    EXPECT_EQ(Colour('B'), GetPixel(dst.dc, 2, 0));
    // A constant alpha on top halves what the pixel brings.
    PaintedDC dst2({"B"});
    // The constant 128 scales both colour and alpha of the opaque green to 128, which leaves 127
    // of the blue background.
    const BLENDFUNCTION half{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(dst2.dc, 0, 0, 1, 1, src, 1, 0, 1, 1, half));
    EXPECT_EQ(RGB(0, 128, 127), GetPixel(dst2.dc, 0, 0));
    // A source rectangle outside the bitmap is refused, as Windows does.
    EXPECT_FALSE(AlphaBlend(dst2.dc, 0, 0, 1, 1, src, 3, 0, 1, 1, perPixel));
    // The bitmap has to leave the DC before either of them is deleted.
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(srcBmp);
}

}  // namespace
