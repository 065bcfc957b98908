// Resources by type and id (fixtures embedded into this program the way
// ostrel_resources embeds the skin), BITMAP loading and GDI+ decoding.
#include "gdi_test_util.h"

#include "platform/gdi_qt.h"
#include "platform/gdiplus.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/wingdi.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace gditest;

namespace {

std::vector<BYTE> FileBytes(const char* qtPath)
{
    QFile f(QString::fromLatin1(qtPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray a = f.readAll();
    return std::vector<BYTE>(a.begin(), a.end());
}

std::vector<BYTE> ResourceBytes(LPCSTR name, LPCSTR type)
{
    HRSRC res = FindResource(nullptr, name, type);
    if (!res)
        return {};
    const auto* p = static_cast<const BYTE*>(LockResource(LoadResource(AfxGetResourceHandle(), res)));
    return p ? std::vector<BYTE>(p, p + SizeofResource(nullptr, res)) : std::vector<BYTE>{};
}

struct Lookup {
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
        SetLastError(0);
        HRSRC res = FindResource(nullptr, l.name, l.type);
        if (!l.file) {
            EXPECT_EQ(nullptr, res);
            EXPECT_EQ(ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
            continue;
        }
        ASSERT_NE(nullptr, res) << l.file;
        const std::vector<BYTE> want = FileBytes(l.file);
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
    const void* before = LockResource(LoadResource(nullptr, FindResource(nullptr, MAKEINTRESOURCE(901), "PNG")));
    const std::vector<BYTE> mine{1, 2, 3};
    PlatformRegisterResource("PNG", 901, mine);
    PlatformRegisterResource("PNG", 7001, mine);
    EXPECT_EQ(mine, ResourceBytes(MAKEINTRESOURCE(901), "PNG"));
    EXPECT_EQ(mine, ResourceBytes(MAKEINTRESOURCE(7001), "PNG"));
    EXPECT_EQ(0, std::memcmp(before, embedded.data(), embedded.size()));   // still readable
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
    dc.SelectObject(old);
    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(999));
    // Bytes that do not decode give no bitmap, whatever they claim.
    std::vector<BYTE> bad = ResourceBytes(MAKEINTRESOURCE(904), RT_BITMAP);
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
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(block, FALSE, &stream));
    Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromStream(stream);
    stream->Release();
    ASSERT_EQ(Gdiplus::Ok, image->GetLastStatus());
    EXPECT_EQ(3u, image->GetWidth());
    EXPECT_EQ(2u, image->GetHeight());

    // Fixture 901: red, half-transparent green, transparent / blue, blue, blue.
    PaintedDC dc({"KKKKK", "KKKKK", "KKKKK"});
    SetViewportOrgEx(dc.dc, 1, 1, nullptr);
    HRGN clip = CreateRectRgn(0, 0, 5, 2);   // device: the last row stays out
    ExtSelectClipRgn(dc.dc, clip, RGN_AND);
    {
        Gdiplus::Graphics g(dc.dc);
        EXPECT_EQ(Gdiplus::Ok, g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor));
        EXPECT_EQ(Gdiplus::Ok, g.DrawImage(image, Gdiplus::Rect(0, 0, 3, 2), 0, 0, 3, 2, Gdiplus::UnitPixel));
    }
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
    EXPECT_EQ(RGB(127, 255, 127), GetPixel(big.dc, 2, 0));
    EXPECT_EQ(Colour('W'), GetPixel(big.dc, 5, 0));
    delete image;
    GlobalUnlock(block);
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
    EXPECT_GT(c.GetR(), 240);
    photo.GetPixel(13, 2, &c);
    EXPECT_LT(c.GetR(), 15);

    const BYTE junk[] = {1, 2, 3, 4};
    Gdiplus::Bitmap broken(junk, sizeof junk);
    EXPECT_NE(Gdiplus::Ok, broken.GetLastStatus());
    EXPECT_EQ(0u, broken.GetWidth());
    Gdiplus::GdiplusShutdown(token);
}

TEST(GdiPlus, ImagesFailBeforeStartup)
{
    const std::vector<BYTE> png = ResourceBytes(MAKEINTRESOURCE(901), "PNG");
    Gdiplus::Bitmap image(png.data(), png.size());
    EXPECT_EQ(Gdiplus::GdiplusNotInitialized, image.GetLastStatus());
}

TEST(Resources, IconsAtEverySize)
{
    EXPECT_EQ((std::vector<int>{16, 32}), PlatformIconSizes(905));
    EXPECT_TRUE(PlatformIconSizes(906).empty());
    const QIcon icon = PlatformLoadIcon(905);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(2, icon.availableSizes().size());
    const QImage img = PlatformLoadResourceImage("PNG", 901);
    EXPECT_EQ(QSize(3, 2), img.size());
}

}  // namespace
