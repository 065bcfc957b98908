// The region type a clip change answers is the type of what the DC then lets
// through (as GetClipBox, which makes the visible region, reports it).
#include "platform/wingdi.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct ClipCase {
    const char* what;
    std::function<int(HDC)> change;   // answers the region type
};

HRGN Rects(std::initializer_list<RECT> rects)
{
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rects) {
        HRGN one = CreateRectRgnIndirect(&r);
        CombineRgn(all, all, one, RGN_OR);
        DeleteObject(one);
    }
    return all;
}

int Select(HDC dc, std::initializer_list<RECT> rects, int mode)
{
    HRGN rgn = Rects(rects);
    const int type = ExtSelectClipRgn(dc, rgn, mode);
    DeleteObject(rgn);
    return type;
}

TEST(GdiClip, AClipChangeAnswersTheTypeOfWhatShows)
{
    const ClipCase cases[] = {
        {"no clip", [](HDC dc) { return SelectClipRgn(dc, nullptr); }},
        {"a rectangle inside", [](HDC dc) { return IntersectClipRect(dc, 2, 2, 6, 6); }},
        {"a rectangle outside", [](HDC dc) { return IntersectClipRect(dc, 20, 20, 30, 30); }},
        {"a rectangle across the edge", [](HDC dc) { return IntersectClipRect(dc, 8, 8, 30, 30); }},
        {"an empty rectangle", [](HDC dc) { return IntersectClipRect(dc, 4, 4, 4, 9); }},
        {"two rectangles", [](HDC dc) { return Select(dc, {{0, 0, 3, 3}, {5, 5, 9, 9}}, RGN_COPY); }},
        {"two, one outside", [](HDC dc) { return Select(dc, {{0, 0, 3, 3}, {15, 0, 19, 3}}, RGN_COPY); }},
        {"two, both outside", [](HDC dc) { return Select(dc, {{-9, 0, -3, 3}, {15, 0, 19, 3}}, RGN_AND); }},
        {"a hole", [](HDC dc) { return ExcludeClipRect(dc, 3, 3, 6, 6); }},
        {"an origin moves the rectangle out", [](HDC dc) {
             SetViewportOrgEx(dc, 12, 0, nullptr);
             return IntersectClipRect(dc, 0, 0, 5, 5);
         }},
    };
    for (const ClipCase& c : cases) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bmp = CreateCompatibleBitmap(dc, 10, 10);
        HGDIOBJ old = SelectObject(dc, bmp);
        // An earlier clip the change meets, for the RGN_AND and the rectangle cases.
        IntersectClipRect(dc, -100, -100, 100, 100);
        const int answered = c.change(dc);
        RECT box{};
        EXPECT_EQ(GetClipBox(dc, &box), answered) << c.what;
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    // Without a bitmap of its own a memory DC shows its 1 x 1 stock bitmap.
    HDC dc = CreateCompatibleDC(nullptr);
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), IntersectClipRect(dc, 0, 0, 5, 5));
    EXPECT_EQ(SIMPLEREGION, SelectClipRgn(dc, nullptr));
    DeleteDC(dc);
}

}   // namespace
