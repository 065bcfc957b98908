/*
 * Builds small flat-coloured images in memory, encodes each as a PNG and registers it under a
 * fixed resource number. Both bar skins take their colours from BarPart, fed with x for the
 * horizontal bar and y for the vertical one, so their layouts stay the same. Pixel grids are
 * indexed row first, then column.
 */
#include "widgets_fixture.h"

#include <vector>

#include "platform/resource.h"
#include "tests/panes/panes_test_util.h"
#include "tests/panes/panes_widgets_util.h"

namespace widgets_test {

namespace {

using panes_test::Pixels;

std::uint32_t Opaque(std::uint32_t rgb)
{
    // The palette constants leave the top byte zero, which as alpha would make the pixels fully
    // transparent.
    return 0xFF000000u | rgb;
}

// The colour of bar-skin position p (0..52) along the bar's axis.
std::uint32_t BarPart(int p)
{
    const bool pressed = p >= 26;
    // Folds the pressed half onto the normal one, so one set of limits serves both: p = 47 gives q
    // = 21, the pressed first cap.
    const int q = p % 26;
    if (q < 10)
        return pressed ? BACK_P : BACK;
    if (q < 20)
        return pressed ? FORWARD_P : FORWARD;
    if (q < 22)
        return pressed ? CAP1_P : CAP1;
    if (q < 24)
        return pressed ? MID_P : MID;
    return pressed ? CAP2_P : CAP2;
}

}  // namespace

void RegisterFixtureSkins()
{
    Pixels h(11, std::vector<std::uint32_t>(52));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 52; ++x)
            h[y][x] = Opaque(BarPart(x));
    PlatformRegisterResource("PNG", 205, panes_test::MakePng(h));

    Pixels v(52, std::vector<std::uint32_t>(11));
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < 11; ++x)
            v[y][x] = Opaque(BarPart(y));
    PlatformRegisterResource("PNG", 206, panes_test::MakePng(v));

    PlatformRegisterResource("PNG", 204, panes_test::MakePng(panes_test::Solid(11, 11, Opaque(CORNER))));

    Pixels spacer = panes_test::Solid(8, 10, Opaque(SPACER));
    for (auto& row : spacer)
        row[7] = Opaque(SPACER_LAST);
    PlatformRegisterResource("PNG", 176, panes_test::MakePng(spacer));

    Pixels roll(20, std::vector<std::uint32_t>(40));
    for (auto& row : roll)
        for (int x = 0; x < 40; ++x)
            row[x] = Opaque(x < 30 ? ROLL_A : x < 35 ? ROLL_B : ROLL_C);
    PlatformRegisterResource("PNG", 134, panes_test::MakePng(roll));

    Pixels header(51, std::vector<std::uint32_t>(61));
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 61; ++x) {
            // Rows 0-16, 17-33 and 34-50 give frames 0, 1 and 2.
            const int frame = y / 17;
            // The marked last column survives only in frame 0; the title frames overwrite c across
            // the full width.
            std::uint32_t c = x == 60 ? HEADER_LAST : HEADER_STRIP;
            if (frame == 1)
                c = x < 5 ? TITLE1_A : TITLE1_B;
            else if (frame == 2)
                c = x < 5 ? TITLE2_A : TITLE2_B;
            header[y][x] = Opaque(c);
        }
    PlatformRegisterResource("PNG", LIST_HEADER_ID, panes_test::MakePng(header));
    PlatformRegisterResource("PNG", 141, panes_test::MakePng(panes_test::Solid(8, 8, Opaque(ROW_MARKER))));

    panes_widgets::RegisterDialStrip();
}

}  // namespace widgets_test
