// A window's client image shown through a widget's painter: the straight
// copy into the painter's image gives the pixels the painter's own drawing gives.
#include "platform/wnd_qt.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Compares two fast painting routes with plain ones that must give the same result. Shown draws
// one client image into equal noisy targets, with the straight copy off or on, so a difference can
// come only from the route taken. The second test unites random rectangle lists in one call and
// one by one, then compares the regions. Fixed seeds repeat the same data on every run.
QImage Noise(int w, int h, QImage::Format format, std::uint32_t seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 gen(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = 0xFF000000u | (gen() & 0x00FFFFFFu);
    }
    // Converting last means one seed gives the same picture in each format, up to that format's
    // precision.
    return img.convertToFormat(format);
}

struct Case {
    const char* what;
    QImage::Format target;
    QPoint offset;   // where the widget sits in the painter's image
    // In client coordinates, and free to reach outside both images. With offset (13, 9), client
    // pixel (2, 40) lands on target pixel (15, 49).
    QRegion region;
};

QImage Shown(const Case& c, const QImage& client, bool straight)
{
    // The same seed each time: pixels outside the region start out equal in both runs, so a stray
    // write by one route shows up.
    QImage target = Noise(90, 70, c.target, 7);
    QPainter p(&target);
    p.translate(c.offset);
    WndQtShowImage(p, client, c.region, straight);
    // Painting must end before the image is handed out.
    p.end();
    return target;
}

TEST(WndPaint, StraightCopyGivesThePixelsOfThePaintersDrawing)
{
    const QImage client = Noise(60, 50, QImage::Format_RGB32, 3);
    // Twelve bars, 4 wide with gaps of 1. Bar 0 covers rows 40 to 41 and bar 11 rows 7 to 30; bar
    // 11 also ends at column 60, one past the client image.
    QRegion meters;
    for (int i = 0; i < 12; ++i)
        meters += QRect(2 + 5 * i, 40 - 3 * i, 4, 2 + 2 * i);   // spans of differing heights side by side
    // The later cases test clipping. At offset (70, 50), for example, only 20 by 20 of the 40 by
    // 30 region fits the 90 by 70 target.
    const Case cases[] = {
        {"one rectangle", QImage::Format_RGB32, QPoint(0, 0), QRegion(5, 6, 20, 10)},
        {"spans of meters", QImage::Format_RGB32, QPoint(0, 0), meters},
        {"spans at an offset", QImage::Format_RGB32, QPoint(13, 9), meters},
        {"premultiplied target", QImage::Format_ARGB32_Premultiplied, QPoint(4, 17), meters},
        {"past the client image", QImage::Format_RGB32, QPoint(3, 2), QRegion(50, 40, 30, 30) + QRegion(-5, 0, 10, 8)},
        {"past the target", QImage::Format_RGB32, QPoint(70, 50), QRegion(0, 0, 40, 30)},
        {"left of the target", QImage::Format_RGB32, QPoint(-20, -10), meters + QRegion(0, 0, 30, 15)},
        {"converted target", QImage::Format_RGB16, QPoint(6, 6), meters},
    };
    for (const Case& c : cases) {
        const QImage plain = Shown(c, client, false);
        const QImage straight = Shown(c, client, true);
        ASSERT_EQ(plain.format(), straight.format()) << c.what;
        EXPECT_EQ(plain, straight) << c.what;
        // And the painter did draw: the region's pixels are the client's.
        const QRect r = c.region.boundingRect().translated(c.offset) & plain.rect() &
                        client.rect().translated(c.offset);
        // RGB16 is left out because it rounds colours. The clipped bounding corner may also lie
        // outside the region: for the bars alone it is (2, 7), which no bar covers. For "left of
        // the target", client pixel (20, 10) is compared with target pixel (0, 0).
        if (c.target != QImage::Format_RGB16 && c.region.contains(r.topLeft() - c.offset)) {
            EXPECT_EQ(client.pixel(r.topLeft() - c.offset), plain.pixel(r.topLeft())) << c.what;
        }
    }
}

TEST(WndPaint, RectanglesUnitedAtOnceGiveTheRegionOfUnitingThemOneByOne)
{
    std::mt19937 gen(11);
    // Gives 0 to n - 1, so n must be above zero.
    const auto pick = [&gen](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300; ++round) {
        std::vector<QRect> rects;
        // Round 0 tests the empty list; the others hold 1 to 40 rectangles.
        const int count = round == 0 ? 0 : 1 + pick(40);
        for (int i = 0; i < count; ++i) {
            switch (pick(4)) {
            case 0: rects.emplace_back(2 + 6 * pick(30), 100 + pick(60), 4, pick(12)); break;   // meter spans, some empty
            case 1: rects.emplace_back(pick(50), pick(50), 1 + pick(30), 1 + pick(30)); break;  // overlapping
            case 2: rects.emplace_back(10 * pick(6), 10 * pick(6), 10, 10); break;              // touching cells
            // Repeats the previous rectangle, or starts with a fixed one when the list is still
            // empty.
            default: rects.push_back(rects.empty() ? QRect(5, 5, 3, 3) : rects.back()); break;  // repeated
            }
        }
        QRegion oneByOne;
        for (const QRect& r : rects)
            oneByOne += r;
        const QRegion atOnce = WndQtUniteRects(rects);
        ASSERT_EQ(oneByOne, atOnce) << "round " << round;
        // The regions must also agree in how many rectangles they are made of.
        ASSERT_EQ(oneByOne.rectCount(), atOnce.rectCount()) << "round " << round;
        ASSERT_EQ(oneByOne.boundingRect(), atOnce.boundingRect()) << "round " << round;
    }
}

}   // namespace
