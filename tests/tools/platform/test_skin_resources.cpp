// The skin as the program gets it: the embedded resources, looked up by type and id
// and decoded by the platform layer, checked against the generator's table and drawn
// onto a review sheet with the platform's DC and GDI+ blits.
#include "platform/gdiplus.h"
#include "platform/gui.h"
#include "platform/resource.h"
#include "platform/wingdi.h"
#include "tools/skin/SkinSheetLayout.h"
#include "tools/skin/SkinTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// pixel(x, y): unpremultiplied 0xAARRGGBB of the loaded image.
using PixelFn = std::function<std::uint32_t(int, int)>;

bool SameFrames(const PixelFn& pixel, const skin::FrameRect& a, const skin::FrameRect& b)
{
    for (int y = 0; y < a.h; ++y) {
        for (int x = 0; x < a.w; ++x) {
            if (pixel(a.x + x, a.y + y) != pixel(b.x + x, b.y + y)) return false;
        }
    }
    return true;
}

// The size and frame layout its panes cut it by; opaque when the program prepares it
// (which drops alpha); no two neighbouring frames the same picture (a state that
// would not show).
void ExpectMatchesTable(const skin::SkinImage& s, int width, int height, const PixelFn& pixel)
{
    EXPECT_EQ(width, s.width);
    EXPECT_EQ(height, s.height);
    switch (s.layout) {
    case skin::Layout::FramesV: EXPECT_EQ(s.height % s.frames, 0); break;
    case skin::Layout::ColumnsH: EXPECT_EQ(s.width % s.frames, 0); break;
    case skin::Layout::HalvesH:
    case skin::Layout::PressedRight: EXPECT_EQ(s.width % 2, 0); break;
    case skin::Layout::HalvesV:
    case skin::Layout::PressedBelow: EXPECT_EQ(s.height % 2, 0); break;
    case skin::Layout::Grid3x3:
    case skin::Layout::Stretch3H: EXPECT_EQ(s.width % 3, 0); break;
    case skin::Layout::Single: break;
    }
    if (width != s.width || height != s.height) return;
    if (s.opaque) {
        int transparent = 0;
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) transparent += (pixel(x, y) >> 24) != 0xFF;
        }
        EXPECT_EQ(transparent, 0);
    }
    if (s.layout != skin::Layout::Grid3x3 && s.layout != skin::Layout::Single) {
        for (int i = 1; i < s.frames; ++i) {
            EXPECT_FALSE(SameFrames(pixel, skin::FrameOf(s, i - 1), skin::FrameOf(s, i)))
                << "frames " << i - 1 << " and " << i;
        }
    }
}

std::string Label(const skin::SkinImage& s) { return skin::RelativePath(s) + " (" + s.name + ")"; }

COLORREF Ref(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// One image of the table as the program loads it: PNG and icon resources decoded by
// GDI+, the BITMAP resource by LoadBitmap into a memory DC.
class SkinResource {
public:
    explicit SkinResource(const skin::SkinImage& entry)
    {
        const BYTE* bytes = nullptr;
        std::size_t size = 0;
        switch (entry.kind) {
        case skin::Kind::Png: {
            HRSRC res = FindResource(nullptr, MAKEINTRESOURCE(entry.id), "PNG");
            if (res == nullptr) return;
            bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, res)));
            size = SizeofResource(nullptr, res);
            break;
        }
        case skin::Kind::Icon:
            if (!PlatformIconBytes(entry.id, entry.width, &bytes, &size)) return;
            break;
        case skin::Kind::Bitmap:
            if (!bitmap_.LoadBitmap(entry.id) || !dc_.CreateCompatibleDC(nullptr)) return;
            dc_.SelectObject(&bitmap_);
            BITMAP bm{};
            bitmap_.GetBitmap(&bm);
            width_ = bm.bmWidth;
            height_ = bm.bmHeight;
            return;
        }
        if (bytes == nullptr) return;
        png_ = std::make_unique<Gdiplus::Bitmap>(bytes, size);
        if (png_->GetLastStatus() != Gdiplus::Ok) {
            png_.reset();
            return;
        }
        width_ = static_cast<int>(png_->GetWidth());
        height_ = static_cast<int>(png_->GetHeight());
    }

    bool Loaded() const { return png_ != nullptr || bitmap_.GetSafeHandle() != nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Unpremultiplied 0xAARRGGBB; device bitmaps are opaque.
    Gdiplus::ARGB Pixel(int x, int y) const
    {
        if (png_ != nullptr) {
            Gdiplus::Color c;
            png_->GetPixel(x, y, &c);
            return c.GetValue();
        }
        const COLORREF c = dc_.GetPixel(x, y);
        return 0xFF000000u | (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
    }

    // Draws a part of the image scaled into the destination, as the panes do.
    void Draw(CDC& dc, const skin::FrameRect& src, const skin::SheetRect& dst)
    {
        if (png_ != nullptr) {
            Gdiplus::Graphics g(dc.GetSafeHdc());
            g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
            g.DrawImage(
                png_.get(), Gdiplus::Rect(dst.x, dst.y, dst.w, dst.h), src.x, src.y, src.w, src.h, Gdiplus::UnitPixel);
        } else if (bitmap_.GetSafeHandle() != nullptr) {
            dc.StretchBlt(dst.x, dst.y, dst.w, dst.h, &dc_, src.x, src.y, src.w, src.h, SRCCOPY);
        }
    }

private:
    std::unique_ptr<Gdiplus::Bitmap> png_;
    CBitmap bitmap_;
    CDC dc_;
    int width_ = 0, height_ = 0;
};

}  // namespace

// Every embedded image matches the generator's table, and the icon comes at both sizes.
TEST(SkinResources, EveryImageMatchesTheTableInSizeFramesAndOpacity)
{
    for (const skin::SkinImage& s : skin::kImages) {
        SCOPED_TRACE(Label(s));
        const SkinResource img(s);
        ASSERT_TRUE(img.Loaded());
        ExpectMatchesTable(s, img.Width(), img.Height(), [&](int x, int y) { return img.Pixel(x, y); });
    }
    EXPECT_EQ(PlatformIconSizes(128), (std::vector<int>{16, 32}));
}

// The whole embedded set on one sheet for review (build/<config>/screenshots/skin/),
// drawn the way the panes draw: GDI+ blits of the decoded resources onto a DC.
TEST(SkinResources, ContactSheetThroughThePlatform)
{
    const skin::SheetLayout layout = skin::LayoutContactSheet();
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap sheet;
    ASSERT_TRUE(sheet.CreateCompatibleBitmap(nullptr, layout.width, layout.height));
    CBitmap* old = dc.SelectObject(&sheet);
    dc.FillSolidRect(0, 0, layout.width, layout.height, Ref(layout.ground));
    CFont heading, label;
    ASSERT_TRUE(heading.CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, ANTIALIASED_QUALITY, 0, "Arial"));
    ASSERT_TRUE(label.CreateFont(-10, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, ANTIALIASED_QUALITY, 0, "Arial"));
    CFont* oldFont = dc.SelectObject(&label);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_BASELINE);
    std::map<const skin::SkinImage*, std::unique_ptr<SkinResource>> images;
    for (const skin::SkinImage& s : skin::kImages) images[&s] = std::make_unique<SkinResource>(s);
    for (const skin::SheetOp& op : layout.ops) {
        switch (op.kind) {
        case skin::SheetOp::Kind::Fill: dc.FillSolidRect(op.dst.x, op.dst.y, op.dst.w, op.dst.h, Ref(op.rgb)); break;
        case skin::SheetOp::Kind::Blit: images[op.image]->Draw(dc, op.src, op.dst); break;
        case skin::SheetOp::Kind::Text:
            dc.SelectObject(op.heading ? &heading : &label);
            dc.SetTextColor(Ref(op.rgb));
            dc.TextOut(op.dst.x, op.dst.y, op.text.c_str());
            break;
        }
    }
    // The sheet holds the resources' pixels where the layout put them: an opaque image
    // shown 1:1 reads back pixel for pixel.
    const skin::SheetOp* shown = nullptr;
    for (const skin::SheetOp& op : layout.ops) {
        if (op.kind == skin::SheetOp::Kind::Blit && op.image->opaque && op.image->layout == skin::Layout::Single &&
            op.dst.w == op.src.w && shown == nullptr) {
            shown = &op;
        }
    }
    ASSERT_NE(shown, nullptr);
    const SkinResource& img = *images[shown->image];
    int wrong = 0;
    for (int y = 0; y < shown->src.h; ++y) {
        for (int x = 0; x < shown->src.w; ++x) {
            const Gdiplus::ARGB p = img.Pixel(shown->src.x + x, shown->src.y + y);
            wrong += dc.GetPixel(shown->dst.x + x, shown->dst.y + y) != Ref(p & 0xFFFFFF);
        }
    }
    EXPECT_EQ(wrong, 0) << "image " << shown->image->id;
    const std::string path = PlatformScreenshotPath("skin", "contact-sheet.png");
    EXPECT_TRUE(PlatformSaveDCPng(dc.GetSafeHdc(), path.c_str()));
    dc.SelectObject(oldFont);
    dc.SelectObject(old);
}
