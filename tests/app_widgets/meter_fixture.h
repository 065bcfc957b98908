// Fixture meter images: the lit and unlit halves, the clip lamps and the gap
// between lamp and bar each in a colour of its own, and every bar row (or
// column) in a colour that names it, so that a picture shows which source
// pixel went where.
#pragma once

#include "platform/wingdi.h"

namespace meter_fixture {

// The bar pixel of image row (vertical) or column (horizontal) i.
constexpr COLORREF Unlit(int i) { return RGB(0x30, i & 0xFF, 0x10 + (i >> 8)); }
constexpr COLORREF Lit(int i) { return RGB(0xE0, i & 0xFF, 0x10 + (i >> 8)); }
constexpr COLORREF CLIP_OFF = RGB(0x10, 0x20, 0xF0);
constexpr COLORREF CLIP_ON = RGB(0xF0, 0x20, 0xF0);
constexpr COLORREF GAP = RGB(0x80, 0x80, 0x80);

// Images 190-197 (the meters) in the shapes the skin gives them.
void RegisterMeterImages();

}  // namespace meter_fixture
