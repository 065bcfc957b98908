// Fixture skins of the widget tests: every part, and its pressed copy, in a
// colour of its own, so that a picture shows which part went where.
#pragma once

#include <cstdint>

#include "platform/wingdi.h"

namespace widgets_test {

// Horizontal bar skin (205): 52 x 11, back arrow, forward arrow, thumb cap,
// middle, cap; the pressed copy in the right half.
constexpr std::uint32_t BACK = 0x2040A0, FORWARD = 0x20A040, CAP1 = 0xA02020, MID = 0xC0C000, CAP2 = 0x8000C0;
constexpr std::uint32_t BACK_P = 0x3050B0, FORWARD_P = 0x30B050, CAP1_P = 0xB03030, MID_P = 0xD0D010, CAP2_P = 0x9010D0;
// Vertical bar skin (206): the same parts downwards, 11 x 52.
constexpr std::uint32_t CORNER = 0x506070;             // 204, 11 x 11
constexpr std::uint32_t SPACER = 0x405060, SPACER_LAST = 0xFF00FF;   // 176: 8 x 10, its last column apart
// 134: 40 x 20; columns 0-29 ROLL_A, 30-34 ROLL_B, 35-39 ROLL_C.
constexpr std::uint32_t ROLL_A = 0x304050, ROLL_B = 0x60A0E0, ROLL_C = 0xE0A060;
// A list header (LIST_HEADER_ID): 61 x 51, three 17-pixel strips. Strip 0
// HEADER_STRIP with its last column HEADER_LAST; title frames 1 and 2 each
// in two colours, x 0-4 and from x 5 on.
constexpr long LIST_HEADER_ID = 9301;
constexpr std::uint32_t HEADER_STRIP = 0x203040, HEADER_LAST = 0xFF00FE;
constexpr std::uint32_t TITLE1_A = 0xE04010, TITLE1_B = 0x10E040, TITLE2_A = 0x4010E0, TITLE2_B = 0xE0E010;
// The row marker (141): 8 x 8.
constexpr std::uint32_t ROW_MARKER = 0x30C0C0;

void RegisterFixtureSkins();

}  // namespace widgets_test
