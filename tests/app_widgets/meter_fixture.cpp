/*
 * Builds the meter images pixel by pixel as PNG resources, so that the widgets load them as they
 * would load a skin. Every bar pixel takes its colour from its row or column, and lit and unlit
 * halves differ, so a painted pixel can be traced to its source.
 */
#include "meter_fixture.h"

#include <cstdint>
#include <vector>

#include "platform/resource.h"
#include "tests/panes/panes_test_util.h"

namespace meter_fixture {

namespace {

std::uint32_t Argb(COLORREF c)
{
    // COLORREF keeps red in its lowest byte and ARGB keeps it above green, so red and blue swap
    // places: RGB(0xE0, 5, 0x10) becomes 0xFFE00510.
    return 0xFF000000u | (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// Halves side by side: clip rows [0, clipBottom), gap up to barTop, bar below.
void RegisterVertical(UINT id, int halfWidth, int height, int clipBottom, int barTop)
{
    panes_test::Pixels pixels(height, std::vector<std::uint32_t>(2 * halfWidth));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 2 * halfWidth; ++x) {
            // The unlit half is on the left, the lit half on the right.
            const bool lit = x >= halfWidth;
            COLORREF c = GAP;
            if (y < clipBottom)
                c = lit ? CLIP_ON : CLIP_OFF;
            else if (y >= barTop)
                c = lit ? Lit(y) : Unlit(y);
            pixels[y][x] = Argb(c);
        }
    PlatformRegisterResource("PNG", id, panes_test::MakePng(pixels));
}

// 135 x 24: bar columns 0-121, gap 122-127, clip lamp 128-134; lit half below.
void RegisterHorizontal(UINT id)
{
    panes_test::Pixels pixels(24, std::vector<std::uint32_t>(135));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 135; ++x) {
            const bool lit = y >= 12;
            COLORREF c = GAP;
            if (x < 122)
                c = lit ? Lit(x) : Unlit(x);
            else if (x >= 128)
                c = lit ? CLIP_ON : CLIP_OFF;
            pixels[y][x] = Argb(c);
        }
    PlatformRegisterResource("PNG", id, panes_test::MakePng(pixels));
}

}  // namespace

void RegisterMeterImages()
{
    RegisterHorizontal(190);
    RegisterHorizontal(191);
    RegisterVertical(192, 17, 136, 8, 14);
    // Lamp and bar both meet at row 5, so this image has no gap rows.
    RegisterVertical(193, 8, 62, 5, 5);
    RegisterVertical(194, 17, 254, 8, 14);
    RegisterVertical(195, 17, 370, 8, 14);
    RegisterVertical(196, 17, 488, 8, 14);
    RegisterVertical(197, 17, 604, 8, 14);
}

}  // namespace meter_fixture
