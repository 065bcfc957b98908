// The image bank and its image kinds: lookup identity, colour-key masks,
// alpha before and after preparing, and frames of indexed images.
#include "panes/LGraphPort.h"
#include "panes/LImageData.h"
#include "panes_test_util.h"

using namespace panes_test;

TEST(ImageBank, LooksEachImageUpOnceAndTellsNeighboursApart)
{
    PlatformRegisterResource("PNG", 4150, MakePng(Solid(3, 2, 0xFF00FF00)));
    PlatformRegisterResource("PNG", 4158, MakePng(Solid(5, 4, 0xFF0000FF)));   // 8 apart: the same list
    LImageData* png = g_imageBank.GetImage(4150, 0);
    ASSERT_NE(dynamic_cast<LImageDataPNG*>(png), nullptr);
    EXPECT_EQ(png->GetSize(), CSize(3, 2));
    EXPECT_EQ(g_imageBank.GetImage(4150, 0), png);
    EXPECT_EQ(g_imageBank.GetImage(4150, 130), png);   // PNG images ignore the mask id
    LImageData* neighbour = g_imageBank.GetImage(4158, 0);
    EXPECT_NE(neighbour, png);
    EXPECT_EQ(neighbour->GetSize(), CSize(5, 4));
    EXPECT_EQ(png->GetList(), neighbour->GetList());

    // Bitmaps are told apart by their mask too.
    PlatformRegisterResource("BITMAP", 4160, MakeBmp(Solid(2, 2, 0xFF0000)));
    LImageData* plain = g_imageBank.GetImage(4160, 0);
    LImageData* keyed = g_imageBank.GetImage(4160, static_cast<LONG>(0x800000FFu));
    EXPECT_NE(plain, keyed);
    EXPECT_EQ(g_imageBank.GetImage(4160, static_cast<LONG>(0x800000FFu)), keyed);

    // Without a PNG of the id the JPG comes next, then the BITMAP.
    PlatformRegisterResource("JPG", 4151, MakePng(Solid(1, 1, 0xFFFFFFFF)));   // the decoder reads the bytes' own format
    EXPECT_NE(dynamic_cast<LImageDataJPG*>(g_imageBank.GetImage(4151, 0)), nullptr);

    // A missing image stays in the bank, empty, and is not looked for again.
    LImageData* missing = g_imageBank.GetImage(4199, 0);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetSize(), CSize(0, 0));
    PlatformRegisterResource("BITMAP", 4199, MakeBmp(Solid(2, 2, 0xFF0000)));
    EXPECT_EQ(g_imageBank.GetImage(4199, 0), missing);
    EXPECT_EQ(missing->GetSize(), CSize(0, 0));

    // References point into the bank and leave the image there.
    {
        LImageDataRef ref(4150, 0);
        EXPECT_EQ(ref.GetImage(), png);
    }
    EXPECT_EQ(g_imageBank.GetImage(4150, 0), png);
}

TEST(ImageBank, AColourKeyMakesThosePixelsTransparent)
{
    // red, green, red, blue
    Pixels pixels{{0xFF0000, 0x00FF00, 0xFF0000, 0x0000FF}};
    PlatformRegisterResource("BITMAP", 4170, MakeBmp(pixels));
    LImageData* keyed = g_imageBank.GetImage(4170, static_cast<LONG>(0x800000FFu));   // pure red is the key
    LImageData* plain = g_imageBank.GetImage(4170, 0);
    ASSERT_NE(dynamic_cast<LImageDataBmp*>(keyed), nullptr);
    ASSERT_NE(static_cast<LImageDataBmp*>(keyed)->GetMask(), nullptr);
    EXPECT_EQ(static_cast<LImageDataBmp*>(plain)->GetMask(), nullptr);

    LGraphPortOffScr port(nullptr, SIZE{8, 2});
    Fill(port, RGB(255, 255, 255));
    keyed->DrawAt(&port, CPoint(0, 0));
    plain->DrawAt(&port, CPoint(4, 1));
    EXPECT_EQ(Row(port, 0, 0, 4), std::vector<COLORREF>({RGB(255, 255, 255), RGB(0, 255, 0), RGB(255, 255, 255),
                                                          RGB(0, 0, 255)}));
    EXPECT_EQ(Row(port, 1, 4, 8),
              std::vector<COLORREF>({RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 0, 255)}));
}

TEST(ImageBank, MonochromeImagesMaskThemselvesOnATransparentBackgroundAndMaskBitmapsMaskImages)
{
    PlatformRegisterResource("BITMAP", 4401, MakeMonoBmp({{0, 1, 0, 1}}));
    PlatformRegisterResource("BITMAP", 4402, MakeBmp({{0x112233, 0x445566, 0x778899, 0xAABBCC}}));
    const COLORREF back = RGB(0, 0, 255);
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF green = RGB(0, 255, 0);
    LImageData* mono = g_imageBank.GetImage(4401, 0);
    ASSERT_EQ(mono->GetBitsPerPixel(), 1);
    LGraphPortOffScr port(nullptr, SIZE{4, 3});
    Fill(port, back);
    port.SetColors(red, CLR_NONE);
    mono->DrawAt(&port, CPoint(0, 0));
    EXPECT_EQ(Row(port, 0, 0, 4), std::vector<COLORREF>({red, back, red, back}));
    port.SetColors(red, green);
    mono->DrawAt(&port, CPoint(0, 1));
    EXPECT_EQ(Row(port, 1, 0, 4), std::vector<COLORREF>({red, green, red, green}));

    // A mask bitmap by id: where it is white the destination shows.
    LImageData* masked = g_imageBank.GetImage(4402, 4401);
    masked->DrawAt(&port, CPoint(0, 2));
    EXPECT_EQ(Row(port, 2, 0, 4), std::vector<COLORREF>({Ref(0x112233), back, Ref(0x778899), back}));
}

TEST(ImageBank, DecodedImagesBlendUntilPreparedThenTransparentTurnsBlack)
{
    Pixels pixels{{0xFF00FF00, 0x00000000, 0x80FF0000}};   // opaque green, transparent, half red
    PlatformRegisterResource("PNG", 4180, MakePng(pixels));
    auto* image = dynamic_cast<LImageDataGDIP*>(g_imageBank.GetImage(4180, 0));
    ASSERT_NE(image, nullptr);
    LGraphPortOffScr port(nullptr, SIZE{3, 1});
    Fill(port, RGB(255, 255, 255));
    image->DrawAt(&port, CPoint(0, 0));
    EXPECT_EQ(PixelAt(port, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(port, 1, 0), RGB(255, 255, 255));
    const COLORREF blended = PixelAt(port, 2, 0);
    EXPECT_EQ(GetRValue(blended), 255);
    EXPECT_NEAR(GetGValue(blended), 127, 2);

    EXPECT_FALSE(image->IsPrepared());
    image->Prepare();
    image->Prepare();   // once only
    EXPECT_TRUE(image->IsPrepared());
    EXPECT_EQ(image->GetSize(), CSize(3, 1));
    Fill(port, RGB(255, 255, 255));
    image->DrawAt(&port, CPoint(0, 0));
    EXPECT_EQ(PixelAt(port, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(port, 1, 0), RGB(0, 0, 0));
    EXPECT_NEAR(GetRValue(PixelAt(port, 2, 0)), 128, 2);
    EXPECT_EQ(GetGValue(PixelAt(port, 2, 0)), 0);
}

TEST(IndexedImage, FramesAreClampedToTheStrip)
{
    // 2 x 13 in four frames of 3 rows (13 / 4): frame i has colour 0x10 * (i + 1); row 12 is left over.
    Pixels pixels(13, std::vector<std::uint32_t>(2));
    for (int y = 0; y < 13; ++y)
        pixels[y].assign(2, y < 12 ? 0x100000u * (y / 3 + 1) : 0xFFFFFFu);
    PlatformRegisterResource("BITMAP", 4190, MakeBmp(pixels));
    LIndexedImageV strip(4190, 4);
    EXPECT_EQ(strip.GetFrameSize(), CSize(2, 3));
    LIndexedImageV single(4190, 0);   // fewer than 1 frame counts as one
    EXPECT_EQ(single.GetFrameSize(), CSize(2, 13));

    struct Case {
        int index;
        std::uint32_t colour;
    };
    const Case cases[] = {{0, 0x100000}, {2, 0x300000}, {3, 0x400000}, {7, 0x400000}, {-1, 0x100000}};
    for (const Case& c : cases) {
        LGraphPortOffScr port(nullptr, SIZE{6, 8});
        Fill(port, RGB(0, 0, 0));
        const CPoint at(3, 4);
        strip.DrawFrame(&port, c.index, &at);
        EXPECT_EQ(PixelAt(port, 3, 4), Ref(c.colour)) << c.index;
        EXPECT_EQ(PixelAt(port, 4, 6), Ref(c.colour)) << c.index;
        EXPECT_EQ(PixelAt(port, 3, 7), RGB(0, 0, 0)) << c.index;   // one frame high
        EXPECT_EQ(PixelAt(port, 2, 4), RGB(0, 0, 0)) << c.index;
    }
}
