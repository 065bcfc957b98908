/*
 * Turns the skin table into a flat list of fill, blit and text orders for one sheet 1600 pixels
 * wide. LayoutContactSheet walks the table once, gets a card's size from ZoomOf and FrameArea,
 * places the card on the current shelf and lets Frames add the blits. FrameArea and Frames work
 * out the same geometry separately, so a change of spacing in one must be made in the other. List
 * order is painting order, so backgrounds go in first.
 */
#include "tools/skin/SkinSheetLayout.h"

#include <algorithm>

namespace skin {
namespace {

constexpr int kSheetWidth = 1600;
constexpr int kGap = 10;
constexpr int kHead = 26;  // id line and name line above the frames
constexpr std::uint32_t kCard = 0x1C1E22;
constexpr std::uint32_t kCardEdge = 0x2C3036;
constexpr std::uint32_t kText = 0xDCE2E8;
constexpr std::uint32_t kDim = 0x969EA8;
constexpr std::uint32_t kGrid = 0xFF3CC8;

// The first match wins, so the tests run from special to general. The dial's strip is 3636 high
// and would otherwise get 1; at 2 a row of 17 frames is 17 * 76 - 4 = 1288 wide and still fits the
// sheet.
int ZoomOf(const SkinImage& s)
{
    if (s.layout == Layout::Grid3x3) return 8;
    if (s.id == 175) return 2;
    const int longest = std::max(s.width, s.height);
    if (longest <= 16) return 4;
    if (longest <= 60 && s.frames <= 4) return 2;
    return 1;
}

bool ShownWhole(const SkinImage& s)
{
    return s.layout == Layout::Single || s.layout == Layout::ColumnsH || s.layout == Layout::Grid3x3 ||
        s.layout == Layout::Stretch3H;
}

int FramesPerRow(const SkinImage& s) { return s.frames > 14 ? 17 : s.frames; }

// Stretched demo of nine-part and three-part images: the size they are stretched to.
SheetRect StretchDemo(const SkinImage& s)
{
    return s.layout == Layout::Grid3x3 ? SheetRect{0, 0, 120, 80} : SheetRect{0, 0, 200, s.height};
}

// Size of the frame area of a card.
void FrameArea(const SkinImage& s, int z, int* w, int* h)
{
    if (ShownWhole(s)) {
        *w = s.width * z;
        *h = s.height * z;
        if (s.layout == Layout::Grid3x3 || s.layout == Layout::Stretch3H) {
            const SheetRect d = StretchDemo(s);
            *w += kGap + d.w;
            *h = std::max(*h, d.h);
        }
        return;
    }
    const FrameRect f = FrameOf(s, 0);
    const int perRow = FramesPerRow(s);
    // Rounds up: the 101 dial frames at 17 per row give (101 + 16) / 17 = 6 rows, the last holding
    // 16.
    const int rows = (s.frames + perRow - 1) / perRow;
    *w = perRow * (f.w * z + 4) - 4;
    *h = rows * (f.h * z + 4) - 4;
}

void Fill(SheetLayout& l, SheetRect r, std::uint32_t rgb)
{
    l.ops.push_back({SheetOp::Kind::Fill, r, rgb, nullptr, {}, {}, false});
}
// Stores the address of s, which must be an element of kImages and not a copy: ContactSheet looks
// pictures up by that pointer.
void Blit(SheetLayout& l, const SkinImage& s, FrameRect src, SheetRect dst)
{
    l.ops.push_back({SheetOp::Kind::Blit, dst, 0, &s, src, {}, false});
}
void Text(SheetLayout& l, int x, int baseline, std::string text, std::uint32_t rgb, bool heading)
{
    l.ops.push_back({SheetOp::Kind::Text, {x, baseline, 0, 0}, rgb, nullptr, {}, std::move(text), heading});
}

void Frames(SheetLayout& l, const SkinImage& s, int z, int x, int y)
{
    if (ShownWhole(s)) {
        Blit(l, s, {0, 0, s.width, s.height}, {x, y, s.width * z, s.height * z});
        if (s.layout == Layout::Single || s.layout == Layout::ColumnsH) return;
        const int tw = s.width / 3, th = s.height / 3;
        for (int i = 1; i < 3; ++i) {  // the cut
            Fill(l, {x + i * tw * z, y, 1, s.height * z}, kGrid);
            if (s.layout == Layout::Grid3x3) Fill(l, {x, y + i * th * z, s.width * z, 1}, kGrid);
        }
        // Stretched as the program stretches it: corners kept, edges and centre scaled.
        const SheetRect d = StretchDemo(s);
        const int dx = x + s.width * z + kGap;
        // Only the middle takes up the change of size: a 12 x 12 grid image is cut at 4, so its
        // 120 x 80 demo has columns 4, 112, 4 and rows 4, 72, 4.
        const int cols[3] = {tw, d.w - 2 * tw, tw};
        const bool grid = s.layout == Layout::Grid3x3;
        const int rows[3] = {th, d.h - 2 * th, th};
        int yy = y;
        for (int r = 0; r < (grid ? 3 : 1); ++r) {
            int xx = dx;
            const int rh = grid ? rows[r] : s.height;
            for (int c = 0; c < 3; ++c) {
                Blit(l, s, {c * tw, grid ? r * th : 0, tw, grid ? th : s.height}, {xx, yy, cols[c], rh});
                xx += cols[c];
            }
            yy += rh;
        }
        return;
    }
    const int perRow = FramesPerRow(s);
    for (int i = 0; i < s.frames; ++i) {
        const FrameRect f = FrameOf(s, i);
        Blit(l, s, f, {x + (i % perRow) * (f.w * z + 4), y + (i / perRow) * (f.h * z + 4), f.w * z, f.h * z});
    }
}

}  // namespace

SheetLayout LayoutContactSheet()
{
    SheetLayout l;
    l.width = kSheetWidth;
    l.ground = 0x0E0F11;
    Text(l, kGap, 24, "Ostrel Helm skin: every image, every frame, on the colour it is drawn on", kText, true);
    int x = kGap, y = 40, shelf = 0;
    for (const SkinImage& s : kImages) {
        const int z = ZoomOf(s);
        int aw = 0, ah = 0;
        FrameArea(s, z, &aw, &ah);
        const int cw = std::max(aw, 150) + 2 * kGap, ch = ah + kHead + 3 * kGap;
        // A card that would pass the right edge opens a new shelf below the tallest card of the
        // old one. The first four cards end at 1430; the fifth would run from 1440 to 1745, so it
        // moves to x = 10, y = 40 + 163 + 10 = 213.
        if (x + cw > kSheetWidth) {  // shelves, in table order
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        Fill(l, {x, y, cw, ch}, kCardEdge);
        Fill(l, {x + 1, y + 1, cw - 2, ch - 2}, kCard);
        std::string head = std::to_string(s.id) + "  " + std::to_string(s.width) + " x " + std::to_string(s.height);
        if (s.frames > 1) head += ", " + std::to_string(s.frames) + (ShownWhole(s) ? " parts" : " frames");
        if (z > 1) head += "  (x" + std::to_string(z) + ")";
        Text(l, x + kGap, y + 14, head, kText, false);
        Text(l, x + kGap, y + 26, s.name, kDim, false);
        const int fx = x + kGap, fy = y + kHead + 2 * kGap;
        // Goes in before the frames so that transparent pixels show the panel colour; the rim of 4
        // stays inside the gap of 10.
        Fill(l, {fx - 4, fy - 4, aw + 8, ah + 8}, s.panel);
        Frames(l, s, z, fx, fy);
        x += cw + kGap;
        shelf = std::max(shelf, ch);
    }
    // y is still the top of the last shelf, so that shelf's height has to be added.
    l.height = y + shelf + kGap;
    return l;
}

}  // namespace skin
