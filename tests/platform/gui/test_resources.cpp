// Resources by type and id (fixtures embedded into this program the way
// ostrel_resources embeds the skin), BITMAP loading and GDI+ decoding.
#include "gdi_test_util.h"

#include "platform/gdi_qt.h"
#include "platform/gdiplus.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/wingdi.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace gditest;

namespace {

// Empty comes back both for a path that cannot be opened and for a file with no bytes, so a caller
// has to check for emptiness before it takes the result as the expected value.
std::vector<BYTE> FileBytes(const char* qtPath)
{
    QFile f(QString::fromLatin1(qtPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray a = f.readAll();
    return std::vector<BYTE>(a.begin(), a.end());
}

// Walks the Win32 chain of find, load, lock and size, then copies the bytes out, so the result
// does not depend on what is registered or unregistered later. A resource that is not found, or a
// null from LockResource, gives an empty vector.
std::vector<BYTE> ResourceBytes(LPCSTR name, LPCSTR type)
{
    HRSRC res = FindResource(nullptr, name, type);
    if (!res)
        return {};
    const auto* p = static_cast<const BYTE*>(LockResource(LoadResource(AfxGetResourceHandle(), res)));
    return p ? std::vector<BYTE>(p, p + SizeofResource(nullptr, res)) : std::vector<BYTE>{};
}

struct Lookup {
    // May be an integer id in pointer form, which must not be read as a string. That is why the
    // failure messages below print the file instead.
    LPCSTR name;
    LPCSTR type;
    const char* file;   // null: must not be found
};

TEST(Resources, ByTypeAndId)
{
    const Lookup lookups[] = {
        {MAKEINTRESOURCE(901), "PNG", ":/res/PNG/901"},
        {MAKEINTRESOURCE(903), "JPG", ":/res/JPG/903"},
        {MAKEINTRESOURCE(902), RT_BITMAP, ":/res/BITMAP/902"},
        {MAKEINTRESOURCE(902), "BITMAP", ":/res/BITMAP/902"},   // the same type
        {"#901", "png", ":/res/PNG/901"},                          // "#id" and any case
        {MAKEINTRESOURCE(901), "JPG", nullptr},                    // the id under another type
        {MAKEINTRESOURCE(999), "PNG", nullptr},                    // a missing id
        {MAKEINTRESOURCE(901), nullptr, nullptr},
    };
    for (const Lookup& l : lookups) {
        // Clears the thread's last error, so the code checked after a miss comes from this lookup
        // and not from an earlier row of the table.
        SetLastError(0);
        HRSRC res = FindResource(nullptr, l.name, l.type);
        if (!l.file) {
            EXPECT_EQ(nullptr, res);
            EXPECT_EQ(ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
            continue;
        }
        ASSERT_NE(nullptr, res) << l.file;
        const std::vector<BYTE> want = FileBytes(l.file);
        // Both helpers answer empty on failure. Without this check, a missing fixture and a failed
        // lookup would compare equal and pass.
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(want, ResourceBytes(l.name, l.type)) << l.file;
        // The same bytes each time, for the whole run.
        EXPECT_EQ(LockResource(LoadResource(nullptr, res)), LockResource(LoadResource(nullptr, FindResource(nullptr, l.name, l.type))));
    }
    // Bad handles are refused, not followed.
    int junk = 0;
    EXPECT_EQ(nullptr, LoadResource(nullptr, reinterpret_cast<HRSRC>(&junk)));
    EXPECT_EQ(nullptr, LockResource(&junk));
    EXPECT_EQ(0u, SizeofResource(nullptr, reinterpret_cast<HRSRC>(&junk)));
}

TEST(Resources, RegisteredBytesComeFirstAndKeepEarlierPointers)
{
    const std::vector<BYTE> embedded = ResourceBytes(MAKEINTRESOURCE(901), "PNG");
    // A raw pointer, not a copy, taken before anything is registered. The memcmp below reads
    // through it while the override for 901 is in force.
    const void* before = LockResource(LoadResource(nullptr, FindResource(nullptr, MAKEINTRESOURCE(901), "PNG")));
    const std::vector<BYTE> mine{1, 2, 3};
    PlatformRegisterResource("PNG", 901, mine);
    // 901 already exists as an embedded resource and 7001 does not, so the pair covers both
    // replacing a resource and adding one.
    PlatformRegisterResource("PNG", 7001, mine);
    EXPECT_EQ(mine, ResourceBytes(MAKEINTRESOURCE(901), "PNG"));
    EXPECT_EQ(mine, ResourceBytes(MAKEINTRESOURCE(7001), "PNG"));
    EXPECT_EQ(0, std::memcmp(before, embedded.data(), embedded.size()));   // still readable
    // Drops both registrations of the type at once. Registrations outlast the test that made them,
    // and later tests expect the embedded 901.
    PlatformUnregisterResources("PNG");
    EXPECT_EQ(embedded, ResourceBytes(MAKEINTRESOURCE(901), "PNG"));
    EXPECT_EQ(nullptr, FindResource(nullptr, MAKEINTRESOURCE(7001), "PNG"));
}

TEST(Resources, LoadBitmapKeepsMonochromeAndConvertsColour)
{
    // 902: 10 x 2, 1 bpp; 904: 3 x 1, 24 bpp red, green, blue.
    CBitmap mono;
    ASSERT_TRUE(mono.LoadBitmap(902));
    BITMAP bm{};
    mono.GetBitmap(&bm);
    EXPECT_EQ(10, bm.bmWidth);
    EXPECT_EQ(2, bm.bmHeight);
    EXPECT_EQ(1, bm.bmBitsPixel);
    // Ten pixels at 1 bpp are 10 bits, which round up to one 16-bit word, or 2 bytes. A DIB row
    // would be padded to 4.
    EXPECT_EQ(2, bm.bmWidthBytes);   // word-aligned rows
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&mono);
    EXPECT_EQ((std::vector<std::string>{"WWKKWWKKWW", "KKKKKWWWWW"}), Grid(dc, 10, 2));
    CBitmap colour;
    ASSERT_TRUE(colour.LoadBitmap(904));
    colour.GetBitmap(&bm);
    EXPECT_EQ(32, bm.bmBitsPixel);
    dc.SelectObject(&colour);
    EXPECT_EQ(std::vector<std::string>{"RGB"}, Grid(dc, 3, 1));
    // Puts the DC's first bitmap back while the DC still lives. Locals die in reverse order, so
    // colour is destroyed before dc and must not be selected by then.
    dc.SelectObject(old);
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(999));
    // Bytes that do not decode give no bitmap, whatever they claim.
    std::vector<BYTE> bad = ResourceBytes(MAKEINTRESOURCE(904), RT_BITMAP);
    // The low byte of the width: a 14-byte file header, then the 4-byte size field of the info
    // header. At 24 bpp a row of 3 pixels takes 12 bytes with padding, while one of 255 would take
    // 768.
    bad[18] = 0xFF;   // width 255: more pixels than bytes
    PlatformRegisterResource(RT_BITMAP, 7002, bad);
    EXPECT_EQ(nullptr, LoadBitmap(nullptr, MAKEINTRESOURCE(7002)));
    PlatformUnregisterResources(RT_BITMAP);
}

// The image bank's way: resource bytes copied to a movable block, a stream on
// it, a GDI+ bitmap from the stream, drawn with per-pixel alpha.
TEST(GdiPlus, DecodesFromAStreamAndDrawsAlphaThroughOriginAndClip)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, nullptr));
    HRSRC res = FindResource(AfxGetResourceHandle(), MAKEINTRESOURCE(901), "PNG");
    ASSERT_NE(nullptr, res);
    const DWORD size = SizeofResource(nullptr, res);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    ASSERT_NE(nullptr, block);
    void* p = GlobalLock(block);
    std::memcpy(p, LockResource(LoadResource(nullptr, res)), size);
    IStream* stream = nullptr;
    // FALSE leaves the block with the caller: releasing the stream does not free it, so the test
    // unlocks and frees it itself, after the image is deleted.
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(block, FALSE, &stream));
    Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromStream(stream);
    stream->Release();
    ASSERT_EQ(Gdiplus::Ok, image->GetLastStatus());
    EXPECT_EQ(3u, image->GetWidth());
    EXPECT_EQ(2u, image->GetHeight());

    // Fixture 901: red, half-transparent green, transparent / blue, blue, blue.
    PaintedDC dc({"KKKKK", "KKKKK", "KKKKK"});
    SetViewportOrgEx(dc.dc, 1, 1, nullptr);
    // Clip regions are in device units and do not move with the viewport origin. The image covers
    // device rows 1 and 2, and the clip ends before row 2, so its blue row must not appear.
    HRGN clip = CreateRectRgn(0, 0, 5, 2);   // device: the last row stays out
    ExtSelectClipRgn(dc.dc, clip, RGN_AND);
    {
        Gdiplus::Graphics g(dc.dc);
        EXPECT_EQ(Gdiplus::Ok, g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor));
        EXPECT_EQ(Gdiplus::Ok, g.DrawImage(image, Gdiplus::Rect(0, 0, 3, 2), 0, 0, 3, 2, Gdiplus::UnitPixel));
    }
    // GetPixel also goes through the clip and the origin. Left in place, they would shift the
    // coordinates below and make the clipped row read as CLR_INVALID instead of black.
    SelectClipRgn(dc.dc, nullptr);
    SetViewportOrgEx(dc.dc, 0, 0, nullptr);
    EXPECT_EQ(Colour('K'), GetPixel(dc.dc, 0, 0));
    EXPECT_EQ(Colour('R'), GetPixel(dc.dc, 1, 1));
    EXPECT_EQ(RGB(0, 128, 0), GetPixel(dc.dc, 2, 1));   // half green over black
    EXPECT_EQ(Colour('K'), GetPixel(dc.dc, 3, 1));      // transparent
    EXPECT_EQ(Colour('K'), GetPixel(dc.dc, 1, 2));      // clipped away
    // Stretched 2x: each source pixel covers two.
    PaintedDC big({"WWWWWW"});
    {
        Gdiplus::Graphics g(big.dc);
        g.DrawImage(image, Gdiplus::Rect(0, 0, 6, 1), 0, 0, 3, 1, Gdiplus::UnitPixel);
    }
    EXPECT_EQ(Colour('R'), GetPixel(big.dc, 1, 0));
    // Alpha 128 lets 127/255 of the white through: red and blue become 127, and green is 128 + 127
    // = 255.
    EXPECT_EQ(RGB(127, 255, 127), GetPixel(big.dc, 2, 0));
    EXPECT_EQ(Colour('W'), GetPixel(big.dc, 5, 0));
    delete image;
    GlobalUnlock(block);
    // GlobalFree answers null on success and the handle itself on failure, hence the opposite
    // expectations of the two calls.
    EXPECT_EQ(nullptr, GlobalFree(block));
    EXPECT_EQ(block, GlobalFree(block));   // a freed block is refused
    DeleteObject(clip);

    // JPG through the same path, from the bytes.
    const std::vector<BYTE> jpg = ResourceBytes(MAKEINTRESOURCE(903), "JPG");
    Gdiplus::Bitmap photo(jpg.data(), jpg.size());
    ASSERT_EQ(Gdiplus::Ok, photo.GetLastStatus());
    EXPECT_EQ(16u, photo.GetWidth());
    Gdiplus::Color c;
    photo.GetPixel(2, 2, &c);
    // JPEG is lossy, so the colours are held to a range and sampled well away from the middle of
    // the 16-pixel width.
    EXPECT_GT(c.GetR(), 240);
    photo.GetPixel(13, 2, &c);
    EXPECT_LT(c.GetR(), 15);

    const BYTE junk[] = {1, 2, 3, 4};
    Gdiplus::Bitmap broken(junk, sizeof junk);
    EXPECT_NE(Gdiplus::Ok, broken.GetLastStatus());
    EXPECT_EQ(0u, broken.GetWidth());
    Gdiplus::GdiplusShutdown(token);
}

// Unscaled drawing takes a path of its own (rows copied, opaque runs whole);
// it must give what the image over the background gives, pixel for pixel,
// through every crop of source, surface, origin and clip.
TEST(GdiPlus, UnscaledDrawMatchesTheImageOverTheBackground)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&token, &input, nullptr));
    // 7 x 5: opaque runs, transparent holes and partial alphas in every row.
    QImage q(7, 5, QImage::Format_ARGB32);
    // Each row starts two entries further on: row 0 begins 255, 255, 0, 128 and row 1 begins 0,
    // 128, 255, 1. The values 1 and 254 catch code that treats nearly transparent or nearly opaque
    // pixels as fully so.
    const int alphas[] = {255, 255, 0, 128, 255, 1, 254, 255, 0, 0, 77};
    for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x)
            q.setPixel(x, y, qRgba(40 * x, 50 * y, 200 - 20 * x, alphas[(x + 2 * y) % 11]));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(q.save(&buf, "PNG"));
    Gdiplus::Bitmap image(reinterpret_cast<const BYTE*>(png.constData()), static_cast<std::size_t>(png.size()));
    ASSERT_EQ(Gdiplus::Ok, image.GetLastStatus());
    const COLORREF bk = RGB(30, 90, 150);
    HBITMAP over = nullptr;
    // The reference picture: the whole image blended over the background by the library itself.
    // The colour must stay equal to bk, which fills the surfaces drawn on below.
    ASSERT_EQ(Gdiplus::Ok, image.GetHBITMAP(Gdiplus::Color(255, 30, 90, 150), &over));
    HDC overDc = CreateCompatibleDC(nullptr);
    HGDIOBJ overOld = SelectObject(overDc, over);

    struct Case {
        const char* what;
        // One w and h serve as both source and destination size, which keeps the scale at 1. The
        // position x, y is logical and is moved by origin.
        int x, y, srcX, srcY, w, h;
        POINT origin;
        std::vector<RECT> clip;   // device rectangles; none: no clip
    };
    // In "source before the image", the first two columns and the first row of the rectangle have
    // no source pixel, so source (0, 0) lands on device (4, 3). In the two-part clip, device (5,
    // 3) lies within the bounding box but in neither rectangle, so clipping to the box alone would
    // fail.
    const Case cases[] = {
        {"whole image", 1, 1, 0, 0, 7, 5, {0, 0}, {}},
        {"inner part", 0, 2, 2, 1, 3, 3, {0, 0}, {}},
        {"source before the image", 2, 2, -2, -1, 6, 4, {0, 0}, {}},
        {"source past the image", 3, 0, 4, 3, 6, 5, {0, 0}, {}},
        {"off the surface's top left", -3, -2, 0, 0, 7, 5, {0, 0}, {}},
        {"off the surface's bottom right", 5, 4, 0, 0, 7, 5, {0, 0}, {}},
        {"origin and a two-part clip", 0, 0, 0, 0, 7, 5, {2, 1}, {{0, 0, 4, 3}, {6, 4, 9, 6}}},
        {"clip outside the drawing", 0, 0, 0, 0, 7, 5, {0, 0}, {{8, 0, 10, 2}}},
    };
    constexpr int W = 10, H = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateCompatibleBitmap(nullptr, W, H);
        HGDIOBJ old = SelectObject(dc, bmp);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                SetPixel(dc, x, y, bk);
        if (!c.clip.empty()) {
            // Starts empty so that the parts can be joined into it one by one.
            HRGN rgn = CreateRectRgn(0, 0, 0, 0);
            for (const RECT& r : c.clip) {
                HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
                CombineRgn(rgn, rgn, part, RGN_OR);
                DeleteObject(part);
            }
            SelectClipRgn(dc, rgn);
            // SelectClipRgn takes a copy of the region, so the handle can go at once.
            DeleteObject(rgn);
        }
        SetViewportOrgEx(dc, c.origin.x, c.origin.y, nullptr);
        {
            Gdiplus::Graphics g(dc);
            // Ok is expected even where the clip leaves nothing to draw.
            EXPECT_EQ(Gdiplus::Ok,
                      g.DrawImage(&image, Gdiplus::Rect(c.x, c.y, c.w, c.h), c.srcX, c.srcY, c.w, c.h, Gdiplus::UnitPixel));
        }
        SetViewportOrgEx(dc, 0, 0, nullptr);
        SelectClipRgn(dc, nullptr);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Works back from the device pixel to the source pixel by taking off the origin
                // and the position. A pixel counts as shown only if it lies in the drawn
                // rectangle, in the 7 x 5 image and in some clip rectangle.
                const int dx = x - c.origin.x - c.x, dy = y - c.origin.y - c.y;
                const int sx = c.srcX + dx, sy = c.srcY + dy;
                bool shown = dx >= 0 && dx < c.w && dy >= 0 && dy < c.h && sx >= 0 && sx < 7 && sy >= 0 && sy < 5;
                if (!c.clip.empty()) {
                    bool in = false;
                    for (const RECT& r : c.clip)
                        in = in || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                    shown = shown && in;
                }
                const COLORREF want = shown ? GetPixel(overDc, sx, sy) : bk;
                EXPECT_EQ(want, GetPixel(dc, x, y)) << "at " << x << ", " << y;
            }
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    SelectObject(overDc, overOld);
    DeleteDC(overDc);
    DeleteObject(over);
    Gdiplus::GdiplusShutdown(token);
}

TEST(GdiPlus, ImagesFailBeforeStartup)
{
    const std::vector<BYTE> png = ResourceBytes(MAKEINTRESOURCE(901), "PNG");
    Gdiplus::Bitmap image(png.data(), png.size());
    // Holds only while GDI+ is not started, so it relies on the tests before it having shut down
    // what they started.
    EXPECT_EQ(Gdiplus::GdiplusNotInitialized, image.GetLastStatus());
}

TEST(Resources, IconsAtEverySize)
{
    EXPECT_EQ((std::vector<int>{16, 32}), PlatformIconSizes(905));
    EXPECT_TRUE(PlatformIconSizes(906).empty());
    const QIcon icon = PlatformLoadIcon(905);
    ASSERT_FALSE(icon.isNull());
    // One QIcon carries both sizes.
    EXPECT_EQ(2, icon.availableSizes().size());
    const QImage img = PlatformLoadResourceImage("PNG", 901);
    EXPECT_EQ(QSize(3, 2), img.size());
}

}  // namespace
