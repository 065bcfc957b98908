// Graph ports: paint contexts (origin, clip, one flush per outermost paint),
// off-screen buffers, lines, the three- and nine-part image routines and the
// decimal field.
#include <climits>
#include <cstring>
#include <string>

#include "panes/LGraphPort.h"
#include "panes/LImageData.h"
#include "panes/LPane.h"
#include "panes/LTextFont.h"
#include "panes_test_util.h"

using namespace panes_test;

TEST(PaintContext, NestedContextsFlushOnceWithTheUnion)
{
    SpyPort port(SIZE{50, 50});
    LPane root(CRect(0, 0, 50, 50));
    root.SetGraphPortTree(&port);
    auto* a = new LPane(&root, CRect(5, 5, 15, 15));
    auto* b = new LPane(&root, CRect(20, 20, 40, 30));
    {
        LGPFocusDraw outer(&port, a);
        {
            // Built while the outer context is alive, so it joins the same paint: its end only
            // lowers the nest count, and its rectangle waits in the port's dirty rectangle.
            LGPFocusDraw inner(&port, b);
            EXPECT_EQ(port.GetDrawNest(), 2);
        }
        EXPECT_TRUE(port.flushes.empty());
    }
    ASSERT_EQ(port.flushes.size(), 1u);
    // The union is the bounding box of (5, 5, 15, 15) and (20, 20, 40, 30), so it also takes in
    // pixels neither pane covers.
    EXPECT_EQ(port.flushes[0], CRect(5, 5, 40, 30));
    EXPECT_TRUE(port.GetDirtyRect().IsRectEmpty());
    EXPECT_EQ(port.GetDrawNest(), 0);
}

TEST(PaintContext, APaneWithAnEmptyVisibleRectangleFlushesNothing)
{
    SpyPort port(SIZE{50, 50});
    LPane root(CRect(0, 0, 50, 50));
    root.SetGraphPortTree(&port);
    auto* outside = new SpyPane(&root, CRect(60, 60, 70, 70));
    auto* inside = new LPane(&root, CRect(1, 1, 3, 3));
    ASSERT_TRUE(outside->GetVisibleRect().IsRectEmpty());
    Fill(port, RGB(1, 2, 3));
    outside->Redraw();
    EXPECT_TRUE(port.flushes.empty());
    {
        LGPFocusDraw outer(&port, inside);
        // Locals are destroyed in reverse order, so this context ends first and the outer one does
        // the flush. The empty pane must add nothing to the union, or the result would stretch
        // toward (70, 70).
        LGPFocusDraw inner(&port, outside);
    }
    ASSERT_EQ(port.flushes.size(), 1u);
    EXPECT_EQ(port.flushes[0], CRect(1, 1, 3, 3));
}

TEST(PaintContext, PaintsInPaneCoordinatesClippedToTheVisibleRectangle)
{
    LGraphPortOffScr port(nullptr, SIZE{20, 20});
    LPane root(CRect(0, 0, 20, 20));
    root.SetGraphPortTree(&port);
    auto* frame = new LPane(&root, CRect(4, 4, 12, 12));
    // In port coordinates the child starts at 4 + 2 = 6 and would reach 34, but its parent ends at
    // 12, so only pixels 6 to 11 can show.
    auto* child = new SpyPane(frame, CRect(2, 2, 30, 30), RGB(0, 0, 255));
    Fill(port, RGB(255, 255, 255));
    // The context sets the pane's origin itself and puts the old one back.
    port.GetDC()->SetViewportOrg(3, 3);
    child->Redraw();
    EXPECT_EQ(port.GetDC()->GetViewportOrg(), CPoint(3, 3));
    port.GetDC()->SetViewportOrg(0, 0);
    // The child fills its local rectangle; only the part inside its parent shows.
    EXPECT_EQ(PixelAt(port, 6, 6), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(port, 11, 11), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(port, 12, 12), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(port, 5, 5), RGB(255, 255, 255));
    // Its clip is gone too.
    port.FillSolidRect(CRect(15, 15, 20, 20), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(port, 18, 18), RGB(0, 255, 0));

    // A clipped redraw paints only the asked part.
    Fill(port, RGB(255, 255, 255));
    // The rectangle is in the child's own coordinates: (0, 0, 2, 2) is port (6, 6) to (8, 8), so
    // (8, 8) is the first pixel left white.
    child->RedrawRect(CRect(0, 0, 2, 2), false);
    EXPECT_EQ(PixelAt(port, 6, 6), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(port, 8, 8), RGB(255, 255, 255));
}

TEST(PaintContext, AClipSaverNarrowsTheClipAndPutsTheOuterOneBack)
{
    LGraphPortOffScr port(nullptr, SIZE{20, 20});
    LPane root(CRect(0, 0, 20, 20));
    root.SetGraphPortTree(&port);
    auto* pane = new LPane(&root, CRect(5, 5, 15, 15));
    Fill(port, RGB(255, 255, 255));
    {
        LGPFocusDraw focus(&port, pane);
        {
            const CRect cell(0, 0, 3, 3);
            // The cell is given in pane coordinates and becomes port pixels 5 to 7 both ways. The
            // fill below overshoots on every side, so the red area is the clip itself.
            LGPClipSaver saver(&port, pane, &cell);
            port.FillSolidRect(CRect(-5, -5, 20, 20), RGB(255, 0, 0));
        }
        // The saver is gone but the pane's own clip holds again: x starts at 5 + 4 = 9 and stops
        // before 15 although the rectangle runs on to 25.
        port.FillSolidRect(CRect(4, 0, 20, 20), RGB(0, 255, 0));
    }
    EXPECT_EQ(Row(port, 6, 4, 17), std::vector<COLORREF>({RGB(255, 255, 255), RGB(255, 0, 0), RGB(255, 0, 0),
                                                          RGB(255, 0, 0), RGB(255, 255, 255), RGB(0, 255, 0),
                                                          RGB(0, 255, 0), RGB(0, 255, 0), RGB(0, 255, 0),
                                                          RGB(0, 255, 0), RGB(0, 255, 0), RGB(255, 255, 255),
                                                          RGB(255, 255, 255)}));
    EXPECT_EQ(PixelAt(port, 6, 9), RGB(255, 255, 255));
}

namespace {

class RecordingOwner : public LPane {
public:
    using LPane::LPane;
    // Replaces the repaint with a record of the request. Nothing is passed on to LPane, so the
    // test sees the request alone.
    void RedrawRect(const RECT& rect, bool throughParent) override
    {
        asked = CRect(rect);
        through = throughParent;
        ++calls;
    }
    CRect asked;
    bool through = true;
    int calls = 0;
};

}  // namespace

TEST(OffScreenPort, TheOutermostFlushAsksTheOwnerToRepaintThePaintedArea)
{
    RecordingOwner owner(CRect(0, 0, 30, 30));
    LGraphPortOffScr buffer(&owner, SIZE{30, 30});
    // The tree that paints into the buffer is separate from the owner; the two are linked only
    // through the buffer, which turns its flush into a redraw request.
    LPane tree(CRect(0, 0, 30, 30));
    tree.SetGraphPortTree(&buffer);
    auto* a = new LPane(&tree, CRect(2, 2, 6, 6));
    auto* b = new LPane(&tree, CRect(10, 1, 12, 4));
    {
        LGPFocusDraw outer(&buffer, a);
        LGPFocusDraw inner(&buffer, b);
    }
    EXPECT_EQ(owner.calls, 1);
    // Left and bottom come from a, top and right from b.
    EXPECT_EQ(owner.asked, CRect(2, 1, 12, 6));
    EXPECT_FALSE(owner.through);
}

TEST(OffScreenPort, SizesCopiesAndGrowsWithoutShrinking)
{
    LGraphPortOffScr port(nullptr, SIZE{0, 0});
    EXPECT_EQ(port.GetBitmapSize(), CSize(1, 1));
    port.SetSize(SIZE{8, 6});
    EXPECT_EQ(port.GetBitmapSize(), CSize(8, 6));
    EXPECT_EQ(PixelAt(port, 7, 5), RGB(0, 0, 0));   // made black
    port.FillSolidRect(CRect(0, 0, 8, 6), RGB(10, 20, 30));
    port.GrowToFit(SIZE{4, 4});
    EXPECT_EQ(port.GetBitmapSize(), CSize(8, 6));
    EXPECT_EQ(port.GetUsedSize(), CSize(4, 4));
    EXPECT_EQ(PixelAt(port, 7, 5), RGB(10, 20, 30));   // kept: nothing was made anew
    // Each side grows on its own: width becomes max(8, 10) = 10 and height stays max(6, 3) = 6,
    // while the used size follows the request exactly.
    port.GrowToFit(SIZE{10, 3});
    EXPECT_EQ(port.GetBitmapSize(), CSize(10, 6));
    EXPECT_EQ(port.GetUsedSize(), CSize(10, 3));

    LGraphPortOffScr target(nullptr, SIZE{10, 10});
    Fill(target, RGB(255, 255, 255));
    port.FillSolidRect(CRect(0, 0, 10, 6), RGB(200, 0, 0));
    port.CopyTo(CRect(2, 2, 4, 5), &target);
    EXPECT_EQ(PixelAt(target, 2, 2), RGB(200, 0, 0));
    EXPECT_EQ(PixelAt(target, 3, 4), RGB(200, 0, 0));
    EXPECT_EQ(PixelAt(target, 4, 4), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(target, 3, 5), RGB(255, 255, 255));
}

TEST(PortDrawing, LinesLeaveTheirEndPointAndColoursStayOnThePort)
{
    LGraphPortOffScr port(nullptr, SIZE{12, 12});
    Fill(port, RGB(255, 255, 255));
    LGPDrawLine(&port, CPoint(2, 5), CPoint(8, 5), RGB(0, 0, 255));
    EXPECT_EQ(Row(port, 5, 1, 9), std::vector<COLORREF>({RGB(255, 255, 255), RGB(0, 0, 255), RGB(0, 0, 255),
                                                          RGB(0, 0, 255), RGB(0, 0, 255), RGB(0, 0, 255),
                                                          RGB(0, 0, 255), RGB(255, 255, 255)}));
    LGPDrawLine(&port, CPoint(10, 1), CPoint(10, 3), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(port, 10, 2), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(port, 10, 3), RGB(255, 255, 255));

    port.MoveToBaseline(3, 20);
    // The pen holds the top of the text, so it sits above the asked baseline by the font's own
    // baseline offset. No font was set on this port, so that font is g_fontBmp8.
    EXPECT_EQ(port.GetPenY(), 20 - g_fontBmp8.GetBaseline());
    port.SetColors(RGB(1, 1, 1), CLR_NONE);
    EXPECT_EQ(port.GetDC()->GetBkMode(), TRANSPARENT);
    // CLR_NONE means different things for the two colours: as background it makes text
    // transparent, as text colour it leaves the current one. The last check therefore depends on
    // the call before this one.
    port.SetColors(CLR_NONE, RGB(2, 2, 2));
    EXPECT_EQ(port.GetDC()->GetBkMode(), OPAQUE);
    EXPECT_EQ(port.GetDC()->GetBkColor(), RGB(2, 2, 2));
    EXPECT_EQ(port.GetDC()->GetTextColor(), RGB(1, 1, 1));   // -1 left the DC's
}

namespace {

constexpr std::uint32_t kColumns[10] = {0x100000, 0x200000, 0x300000, 0x400000, 0x500000,
                                        0x600000, 0x700000, 0x800000, 0x900000, 0xA00000};

// A 10 x 2 BITMAP whose column i has colour kColumns[i].
LImageData* ColumnImage()
{
    Pixels pixels(2, std::vector<std::uint32_t>(kColumns, kColumns + 10));
    PlatformRegisterResource("BITMAP", 4101, MakeBmp(pixels));
    // The bank looks an id up once and keeps the result, even for a missing image, so the resource
    // has to be registered first and each id should belong to one fixture. The image stays in the
    // bank and the caller does not delete it.
    return g_imageBank.GetImage(4101, 0);
}

// A 9 x 9 BITMAP of nine 3 x 3 blocks, block (bx, by) of colour kBlocks[by][bx].
constexpr std::uint32_t kBlocks[3][3] = {
    {0x110000, 0x220000, 0x330000}, {0x440000, 0x550000, 0x660000}, {0x770000, 0x880000, 0x990000}};

LImageData* BlockImage()
{
    Pixels pixels(9, std::vector<std::uint32_t>(9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            pixels[y][x] = kBlocks[y / 3][x / 3];
    PlatformRegisterResource("BITMAP", 4102, MakeBmp(pixels));
    return g_imageBank.GetImage(4102, 0);
}

}  // namespace

TEST(ImageParts, ThreePartsKeepTheOuterThirdsAndStretchTheMiddle)
{
    LImageData* image = ColumnImage();
    ASSERT_EQ(image->GetSize(), CSize(10, 2));
    LGraphPortOffScr port(nullptr, SIZE{20, 4});
    Fill(port, RGB(255, 255, 255));
    // A third is 10 / 3 = 3 columns, which leaves column 9 unused. The target is 16 wide, so 16 -
    // 3 - 3 = 10 pixels remain for the middle; row[i] is port pixel 2 + i.
    LGPDrawImage3H(&port, image, CRect(0, 0, 10, 2), CRect(2, 1, 18, 3));
    const std::vector<COLORREF> row = Row(port, 1, 2, 18);
    // Columns 0-2 and 6-8 unscaled at the ends.
    EXPECT_EQ(row[0], Ref(kColumns[0]));
    EXPECT_EQ(row[1], Ref(kColumns[1]));
    EXPECT_EQ(row[2], Ref(kColumns[2]));
    EXPECT_EQ(row[13], Ref(kColumns[6]));
    EXPECT_EQ(row[14], Ref(kColumns[7]));
    EXPECT_EQ(row[15], Ref(kColumns[8]));
    // The middle 10 pixels come from columns 3-5 in order; column 9 nowhere.
    EXPECT_EQ(row[3], Ref(kColumns[3]));
    EXPECT_EQ(row[12], Ref(kColumns[5]));
    int column = 3;
    for (int x = 3; x < 13; ++x) {
        // Three columns do not divide evenly over 10 pixels, so the loop does not fix where each
        // change falls. It moves on by one column at a change, so a skipped column or one out of
        // order fails the comparison below.
        if (row[x] != Ref(kColumns[column]))
            ++column;
        ASSERT_LE(column, 5) << "pixel " << x;
        EXPECT_EQ(row[x], Ref(kColumns[column])) << "pixel " << x;
    }
    for (COLORREF c : Row(port, 1, 0, 20))
        EXPECT_NE(c, Ref(kColumns[9]));
    EXPECT_EQ(PixelAt(port, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(port, 18, 1), RGB(255, 255, 255));
}

TEST(ImageParts, NinePartFrameLeavesTheCentreAndFillStretchesIt)
{
    LImageData* image = BlockImage();
    ASSERT_EQ(image->GetSize(), CSize(9, 9));
    const COLORREF back = RGB(250, 250, 250);
    for (bool fill : {false, true}) {
        LGraphPortOffScr port(nullptr, SIZE{20, 16});
        Fill(port, back);
        // With 3 x 3 corners the middle is x 4 to 12 and y 5 to 10, the ranges the loops below
        // walk.
        const CRect dst(1, 2, 16, 14);   // 15 x 12
        if (fill)
            LGPDrawImage9Fill(&port, image, dst);
        else
            LGPDrawImage9Frame(&port, image, dst);
        const char* what = fill ? "fill" : "frame";
        // Corners unscaled.
        EXPECT_EQ(PixelAt(port, 1, 2), Ref(kBlocks[0][0])) << what;
        EXPECT_EQ(PixelAt(port, 3, 4), Ref(kBlocks[0][0])) << what;
        EXPECT_EQ(PixelAt(port, 15, 2), Ref(kBlocks[0][2])) << what;
        EXPECT_EQ(PixelAt(port, 1, 13), Ref(kBlocks[2][0])) << what;
        EXPECT_EQ(PixelAt(port, 15, 13), Ref(kBlocks[2][2])) << what;
        // Edges stretched along their length.
        for (int x = 4; x < 13; ++x) {
            EXPECT_EQ(PixelAt(port, x, 2), Ref(kBlocks[0][1])) << what << " top " << x;
            EXPECT_EQ(PixelAt(port, x, 13), Ref(kBlocks[2][1])) << what << " bottom " << x;
        }
        for (int y = 5; y < 11; ++y) {
            EXPECT_EQ(PixelAt(port, 2, y), Ref(kBlocks[1][0])) << what << " left " << y;
            EXPECT_EQ(PixelAt(port, 14, y), Ref(kBlocks[1][2])) << what << " right " << y;
        }
        // The centre.
        for (int y = 5; y < 11; ++y)
            for (int x = 4; x < 13; ++x)
                ASSERT_EQ(PixelAt(port, x, y), fill ? Ref(kBlocks[1][1]) : back) << what << " " << x << "," << y;
        // Nothing outside.
        EXPECT_EQ(PixelAt(port, 16, 8), back) << what;
        EXPECT_EQ(PixelAt(port, 8, 14), back) << what;
    }
}

namespace {

struct FieldCase {
    // Field width in characters without the NUL; zero or less gives an empty string.
    int n;
    LONG value;
    char fill;
    const char* expected;
};

}  // namespace

TEST(DecimalField, FormatsRightAlignedInExactlyTheFieldWidth)
{
    // Digits are kept from the right, so 12345 in 4 becomes 2345. For a negative value a space
    // fill puts the minus directly before the digits and a zero fill puts it in the first
    // character. INT_MIN matters because its magnitude, 2147483648, does not fit in an int.
    const FieldCase cases[] = {
        {4, 7, ' ', "   7"},
        {4, -7, ' ', "  -7"},
        {4, 12345, ' ', "2345"},
        {4, -7, '0', "-007"},
        {4, 0, '0', "0000"},
        {4, 0, ' ', "   0"},
        {4, -123, ' ', "-123"},
        {4, -1234, ' ', "-234"},   // the digits fill the field: the minus takes the first character
        {4, -12345, '0', "-345"},
        {1, -5, ' ', "-"},
        {0, 99, ' ', ""},
        {-3, 99, ' ', ""},
        {11, INT_MIN, ' ', "-2147483648"},
        {12, INT_MIN, '0', "-02147483648"},
        {10, INT_MAX, ' ', "2147483647"},
    };
    for (const FieldCase& c : cases) {
        char buffer[32];
        std::memset(buffer, '#', sizeof buffer);
        FormatDecimalField(buffer, c.n, c.value, c.fill);
        EXPECT_STREQ(buffer, c.expected) << c.n << " " << c.value << " '" << c.fill << "'";
        const int n = c.n < 0 ? 0 : c.n;
        // Characters 0 to n - 1 are the field and the NUL is at n, so n + 1 must still hold its
        // mark; for a width of 0 or less that is index 1.
        EXPECT_EQ(buffer[n + 1], '#') << "wrote past the NUL for " << c.value;
    }
}
