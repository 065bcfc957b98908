// Layout of the review sheet of the whole skin, as a list of drawing orders, so the
// generator (Qt) and the platform test (GDI through the platform layer) draw the same
// sheet. No Qt here.
#pragma once

#include "tools/skin/SkinTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skin {

struct SheetRect {
    int x, y, w, h;
};

struct SheetOp {
    enum class Kind : std::uint8_t { Fill, Blit, Text };
    Kind kind;
    SheetRect dst;                     // Fill, Blit: the target; Text: x and baseline y in dst.x, dst.y
    std::uint32_t rgb = 0;             // Fill, Text: 0xRRGGBB
    const SkinImage* image = nullptr;  // Blit: the image
    FrameRect src{};                   // Blit: the part of the image (scaled to dst)
    std::string text;                  // Text
    bool heading = false;              // Text: the larger bold face
};

struct SheetLayout {
    int width = 0, height = 0;
    std::uint32_t ground = 0;
    std::vector<SheetOp> ops;  // in painting order
};

// Every image of the table with its id, size and frame count, every frame apart, on the
// colour it is drawn on; nine-part and three-part images also stretched as drawn.
SheetLayout LayoutContactSheet();

}  // namespace skin
