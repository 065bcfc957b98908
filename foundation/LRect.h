// Rectangle by its four edges, as the program keeps window rectangles.
#pragma once

#include "platform/windef.h"

struct LRect {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    friend bool operator==(const LRect&, const LRect&) = default;
};
