// The common widgets painted over the fixture skins, and their behaviour.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/CommonWidgets.h"
#include "app/MainPanes.h"
#include "panes/LDataStreamPane.h"
#include "tests/panes/panes_test_util.h"
#include "tests/panes/panes_widgets_util.h"
#include "widgets_fixture.h"

using namespace widgets_test;
using panes_test::Ref;

namespace {

// Builds the common widgets from pane scripts over skins of flat colours and checks their pixels,
// sizes and reactions. Build() turns a script into panes and returns the first one; tests reach
// the others through its siblings. PaintAll() fills and draws the tree, and Tree.At() reads the
// result. Scroll bars, dial and splitter are driven by calling their mouse handlers directly, in
// the order a real press, capture and release would. The splitter tests share SplitTree, which
// fixes the minimum widths before it resizes the parent.
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF TRACK = RGB(22, 26, 31);
constexpr COLORREF UNDER = RGB(1, 2, 3);   // the tree's fill, where nothing painted

// Ends the script itself, so the caller must not. Gives null when the first pane is not a T, which
// callers check before they use it.
template <class T>
T* Build(panes_widgets::PaintedTree& tree, LPaneScriptBuilder& s)
{
    s.End();
    LDataStreamPane::BuildPanes(s.GetBytes(), &tree.root);
    return dynamic_cast<T*>(tree.root.GetFirstChild());
}

// Draws the top-level panes in script order over a fresh fill, so a pixel that still has the
// fill's colour was painted by none of them.
void PaintAll(panes_widgets::PaintedTree& tree)
{
    panes_test::Fill(tree.port, UNDER);
    for (LPane* p = tree.root.GetFirstChild(); p; p = p->GetNextSibling())
        p->Draw();
}

}  // namespace

// ---- scroll bars -----------------------------------------------------------------------

TEST(SkinnedScrollBar, PartsAtSeveralLengthsAndTheirPressedLooks)
{
    // The bar is 11 px thick, so the default 5 is its middle line. Samples with 0 look at the
    // outermost line, which is black along the track.
    struct Sample {
        int along;   // position along the bar; across is 5 unless noted
        COLORREF color;
        int across = 5;
    };
    struct Case {
        const char* name;
        bool vertical;
        int length;
        int pressAt;   // -1: nothing pressed
        std::vector<Sample> samples;
        bool thumb;
    };
    // The arrows take 10 px at each end, so the track is the length less 20. At 100 px the thumb's
    // share of the 80 px track would be about 8 px, less than the minimum, so it covers 10 to 19.
    const Case cases[] = {
        // 25 px: back 0-9, forward 15-24, a 5-px track and no thumb.
        {"h25", false, 25, -1,
         {{0, Ref(BACK)}, {9, Ref(BACK)}, {15, Ref(FORWARD)}, {24, Ref(FORWARD)}, {12, TRACK}, {14, TRACK},
          {12, BLACK, 0}, {14, BLACK, 0}},
         false},
        // A 10-px track gets the thumb: 10 px minimum, 2-px caps, the middle stretched.
        {"h30", false, 30, -1, {{10, Ref(CAP1)}, {11, Ref(CAP1)}, {12, Ref(MID)}, {17, Ref(MID)}, {18, Ref(CAP2)},
                                {19, Ref(CAP2)}, {20, Ref(FORWARD)}}, true},
        {"h29 no thumb", false, 29, -1, {{10, TRACK}, {18, TRACK}, {11, BLACK, 0}}, false},
        {"h100 forward pressed", false, 100, 95,
         {{90, Ref(FORWARD_P)}, {99, Ref(FORWARD_P)}, {5, Ref(BACK)}, {10, Ref(CAP1)}, {50, TRACK}}, true},
        {"h100 back pressed", false, 100, 3, {{0, Ref(BACK_P)}, {95, Ref(FORWARD)}}, true},
        {"h100 thumb pressed", false, 100, 15,
         {{10, Ref(CAP1_P)}, {14, Ref(MID_P)}, {19, Ref(CAP2_P)}, {0, Ref(BACK)}, {95, Ref(FORWARD)}}, true},
        {"v25", true, 25, -1,
         {{0, Ref(BACK)}, {9, Ref(BACK)}, {15, Ref(FORWARD)}, {24, Ref(FORWARD)}, {12, TRACK}, {12, BLACK, 0}},
         false},
        {"v100 thumb pressed", true, 100, 15,
         {{10, Ref(CAP1_P)}, {13, Ref(MID_P)}, {18, Ref(CAP2_P)}, {50, TRACK}, {50, BLACK, 0}, {95, Ref(FORWARD)}},
         true},
        {"v100 forward pressed", true, 100, 92, {{92, Ref(FORWARD_P)}, {3, Ref(BACK)}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panes_widgets::PaintedTree tree(SIZE{120, 120});
        LPaneScriptBuilder s;
        if (c.vertical)
            s.Create(&LPaneFactoryOf<CPaneScrollBarV>, 0, 0, 0, c.length);
        else
            s.Create(&LPaneFactoryOf<CPaneScrollBarH>, 0, 0, c.length, 0);
        // Also serves the vertical bar, because CPaneScrollBarV derives from CPaneScrollBarH;
        // otherwise the cast would give null.
        auto* bar = Build<CPaneScrollBarH>(tree, s);
        ASSERT_NE(bar, nullptr);
        // The design size gives the thickness.
        EXPECT_EQ(c.vertical ? bar->GetWidth() : bar->GetHeight(), 11);
        LScroller scroller(1, 1, -1);
        scroller.SetRange(0, 1000);
        scroller.SetPage(100);
        bar->SetScroller(&scroller);
        EXPECT_EQ(!bar->GetThumbRect().IsRectEmpty(), c.thumb);
        // An arrow press scrolls as well as changing the look, so the position is set back to 0 to
        // keep the thumb where the samples expect it.
        if (c.pressAt >= 0) {
            const CPoint p = c.vertical ? CPoint(5, c.pressAt) : CPoint(c.pressAt, 5);
            bar->OnLButtonDown(MK_LBUTTON, p);
            scroller.SetPos(0);   // the press stepped; the look is what counts here
        }
        PaintAll(tree);
        for (const Sample& sm : c.samples) {
            const int x = c.vertical ? sm.across : sm.along;
            const int y = c.vertical ? sm.along : sm.across;
            EXPECT_EQ(tree.At(x, y), sm.color) << "at " << x << "," << y;
        }
        // The press may have started a repeater that is held globally. It is deleted here, before
        // the bar it would act on goes with the tree.
        if (c.pressAt >= 0) {
            bar->OnCaptureRelease(0, CPoint(0, 0));
            LMouseHandler::DeleteActiveRepeater();
        }
        // The scroller is declared after the tree and so destroyed before it; the bar must let go
        // of it first.
        bar->SetScroller(nullptr);
    }
}

// The first figure is the wait before the first repeat, the second the pace after it.
TEST(SkinnedScrollBar, ArrowsRepeatAfter400ThenEvery80AndTheTrackAfter500ThenEvery200)
{
    panes_widgets::PaintedTree tree(SIZE{120, 20});
    LPaneScriptBuilder s;
    s.Create(&LPaneFactoryOf<CPaneScrollBarH>, 0, 0, 100, 0);
    auto* bar = Build<CPaneScrollBarH>(tree, s);
    ASSERT_NE(bar, nullptr);
    struct Case {
        int part;
        double first;
        double interval;
    };
    const Case cases[] = {
        {LPaneScrollBar::PART_FORWARD_ARROW, 400, 80},
        {LPaneScrollBar::PART_BACK_ARROW, 400, 80},
        {LPaneScrollBar::PART_TRACK_AFTER, 500, 200},
        {LPaneScrollBar::PART_TRACK_BEFORE, 500, 200},
    };
    for (const Case& c : cases) {
        // The caller owns the repeater that CreateRepeater() returns.
        std::unique_ptr<LMouseRepeater> repeater(bar->CreateRepeater(c.part));
        ASSERT_NE(repeater, nullptr) << c.part;
        EXPECT_EQ(repeater->GetInterval(), c.first) << c.part;
        EXPECT_EQ(repeater->GetRepeatInterval(), c.interval) << c.part;
    }
    // The thumb is dragged and an empty spot does nothing, so neither has anything to repeat.
    EXPECT_EQ(bar->CreateRepeater(LPaneScrollBar::PART_THUMB), nullptr);
    EXPECT_EQ(bar->CreateRepeater(LPaneScrollBar::PART_NONE), nullptr);
}

// ---- images -----------------------------------------------------------------------------

TEST(SkinImages, CornerSpacerAndRollLeft)
{
    panes_widgets::PaintedTree tree(SIZE{120, 60});
    LPaneScriptBuilder s;
    s.Create(&LPaneFactoryOf<CPaneScrollBarCorner>, 0, 0, 0, 0);
    s.Create(&LPaneFactoryOf<CPaneImgSpacerH>, 0, 20, 64, 10).Op32(176).Op32(0);
    s.Create(&LPaneFactoryOf<CPaneMonitorFrame>, 0, 35, 100, 0);
    auto* corner = Build<CPaneScrollBarCorner>(tree, s);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->GetLocalRect(), CRect(0, 0, 11, 11));
    auto* spacer = corner->GetNextSibling();
    auto* roll = dynamic_cast<CPaneMonitorFrame*>(spacer->GetNextSibling());
    ASSERT_NE(roll, nullptr);
    // The roll part is the 10 px at the image's right end. The script gives the width of 100 and
    // leaves the height to the image.
    EXPECT_EQ(roll->GetRollWidth(), 10);
    EXPECT_EQ(roll->GetLocalRect(), CRect(0, 0, 100, 20));
    PaintAll(tree);
    EXPECT_EQ(tree.At(5, 5), Ref(CORNER));

    // The spacer stretches all but the image's last column over its width.
    for (int x = 0; x < 64; ++x)
        ASSERT_EQ(tree.At(x, 25), Ref(SPACER)) << x;

    // Image 134 is 40 wide: its last 10 columns (5 ROLL_B, 5 ROLL_C) cover 30..99.
    struct Sample {
        int x;
        COLORREF color;
    };
    // The first 30 columns are copied as they are, and the last 10 are stretched over the
    // remaining 70, seven pixels for each. ROLL_B therefore covers 30 to 64 and ROLL_C 65 to 99;
    // the samples keep clear of the border between them.
    const Sample samples[] = {{0, Ref(ROLL_A)},  {29, Ref(ROLL_A)}, {31, Ref(ROLL_B)},
                              {60, Ref(ROLL_B)}, {70, Ref(ROLL_C)}, {99, Ref(ROLL_C)}};
    for (const Sample& sm : samples)
        EXPECT_EQ(tree.At(sm.x, 45), sm.color) << sm.x;
    // The first column past the pane's width must be untouched, so the stretch does not run over.
    EXPECT_EQ(tree.At(100, 45), UNDER);
}

// ---- value box -----------------------------------------------------------------------------

TEST(ValueBox, TextOfAPosition)
{
    struct Case {
        bool monitor;
        int position;
        int size;
        const char* text;
    };
    // The monitor box shows position - 36, so 100 reads 64, and any negative position reads as
    // dashes. The size includes the closing zero: 3 leaves room for "-3" out of "-36", and 1 gives
    // an empty text.
    const Case cases[] = {
        {false, -3, 16, "-3"}, {false, 127, 16, "127"}, {true, 36, 16, "0"},     {true, 0, 16, "-36"},
        {true, 100, 16, "64"}, {true, -1, 16, "---"},   {true, -100, 16, "---"}, {true, 0, 3, "-3"},
        {true, -1, 2, "-"},    {true, 37, 1, ""},
    };
    panes_widgets::PaintedTree tree(SIZE{40, 20});
    LPaneScriptBuilder s;
    s.Create(&LPaneFactoryOf<CPaneValueBox>, 0, 0, 0, 0);
    s.Create(&LPaneFactoryOf<CPaneValueBoxMonGain>, 0, 0, 0, 0);
    auto* plain = Build<CPaneValueBox>(tree, s);
    ASSERT_NE(plain, nullptr);
    auto* monitor = dynamic_cast<CPaneValueBox*>(plain->GetNextSibling());
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(plain->GetLocalRect(), CRect(0, 0, 30, 11));
    for (const Case& c : cases) {
        char text[16];
        // Filled with a visible character, so that a missing closing zero would show up in the
        // comparison.
        std::memset(text, 'x', sizeof text);
        (c.monitor ? monitor : plain)->FormatPosition(c.position, text, c.size);
        EXPECT_STREQ(text, c.text) << c.position << " in " << c.size;
    }
}

TEST(ValueBox, RightAlignsItsTextTwoPixelsInsideOnBlack)
{
    // One, two and three characters, so that the right edge is checked for texts of different
    // widths.
    for (int position : {-3, 5, 127}) {
        SCOPED_TRACE(position);
        panes_widgets::PaintedTree tree(SIZE{40, 20});
        LPaneScriptBuilder s;
        s.Create(&LPaneFactoryOf<CPaneValueBox>, 4, 4, 0, 0);
        auto* box = Build<CPaneValueBox>(tree, s);
        ASSERT_NE(box, nullptr);
        box->AdoptValueCtrl(new panes_widgets::TestCtrl(-100, 200, position));
        PaintAll(tree);
        panes_test::SaveScreenshot(tree.port, ("value-box-" + std::to_string(position) + ".png").c_str());
        // Start values outside the box: if no text is painted, rightmost stays -1 and the
        // assertion below ends the test.
        int rightmost = -1;
        int leftmost = 1000;
        for (int y = 4; y < 15; ++y)
            for (int x = 4; x < 34; ++x) {
                const COLORREF c = tree.At(x, y);
                if (c != BLACK && c != UNDER) {
                    rightmost = std::max(rightmost, x);
                    leftmost = std::min(leftmost, x);
                }
            }
        // The box is black but for its text, which ends 2 px inside the right edge.
        EXPECT_EQ(tree.At(4, 13), BLACK);
        EXPECT_EQ(tree.At(33, 4), BLACK);
        ASSERT_GE(rightmost, 0);
        // The box covers x 4 to 33, and with 2 px kept free the last usable column is 31. A glyph
        // may leave that one empty itself, so 30 passes too.
        EXPECT_GE(rightmost, 34 - 2 - 2);
        EXPECT_LE(rightmost, 34 - 2 - 1);
        // The text must not touch the left edge, where it would be cut.
        EXPECT_GT(leftmost, 4);
    }
}

// ---- dial --------------------------------------------------------------------------------

TEST(LargeDial, MovesAtMostThreeTenthsOfAPositionPerPixelOfDxMinusDy)
{
    struct Case {
        int lo, hi;
        double scale;   // the dial's own scale is range * 0.3 / width (16 px)
    };
    // The scale is the smaller of 0.3 and range * 0.3 / 16. A range of 10 gives 0.1875, 16 gives
    // exactly the cap, and 127 would give about 2.4 and is held at 0.3.
    const Case cases[] = {{0, 127, 0.3}, {0, 10, 10 * 0.3 / 16}, {0, 16, 0.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hi);
        panes_widgets::PaintedTree tree(SIZE{40, 40});
        LPaneScriptBuilder s;
        s.Create(&LPaneFactoryOf<CPaneDialL>, 0, 0, 0, 0);
        auto* dial = Build<CPaneDialL>(tree, s);
        ASSERT_NE(dial, nullptr);
        dial->AdoptValueCtrl(new panes_widgets::TestCtrl(c.lo, c.hi, 5));
        // The scale depends on the control's range, so it is worked out again once the control is
        // in place.
        dial->UpdateDragScale();
        EXPECT_DOUBLE_EQ(dial->GetCappedScale(), c.scale);
        dial->OnLButtonDown(MK_LBUTTON, CPoint(8, 8));
        // Starting the capture is part of a drag: the value held at this moment, 5, is what every
        // later movement is added to.
        dial->OnCaptureStart(MK_LBUTTON, CPoint(8, 8));
        ASSERT_EQ(dial->GetValueAtPress(), 5);
        // The fraction is cut: 10 px at 0.1875 is 1.875, so one position. Moving up counts like
        // moving right, and equal dx and dy cancel out.
        EXPECT_EQ(dial->ValueFromDrag(10, 0), 5 + static_cast<int>(10 * c.scale));
        EXPECT_EQ(dial->ValueFromDrag(0, -10), 5 + static_cast<int>(10 * c.scale));
        EXPECT_EQ(dial->ValueFromDrag(10, 10), 5);
        // At 0.3 this is 5 - 6 = -1, below the range's minimum: ValueFromDrag() does not limit its
        // result.
        EXPECT_EQ(dial->ValueFromDrag(-20, 0), 5 - static_cast<int>(20 * c.scale));
        dial->OnCaptureEnd();
    }
}

// ---- splitter ------------------------------------------------------------------------------

namespace {

// The main window's middle: left column 7..296, splitter 296..302, right 302..962.
struct SplitTree {
    // The order fixes the minimums: the panes are built while the parent is 969 wide, and only
    // then is it resized to the wanted width. Resizing first would make the wrong widths the
    // minimums.
    explicit SplitTree(int width) : tree(SIZE{1500, 100})
    {
        tree.root.Resize(969, 100, false);
        LPaneScriptBuilder s;
        s.Create(&LPaneFactoryOf<LPane>, 7, 7, 289, -8).SetId(CPaneCenterSplitter::LEFT_ID).RszFollow(&g_rszStretchY);
        // A width of -8 is measured from the parent's far edge: at 969 the pane runs from 302 to
        // 962, which is 660 px.
        s.Create(&LPaneFactoryOf<LPane>, 302, 7, -8, -8).SetId(CPaneCenterSplitter::RIGHT_ID).RszFollow(&g_rszStretchXY);
        s.Create(&LPaneFactoryOf<CPaneCenterSplitter>, 296, 7, 7, -8).RszFollow(&g_rszStretchY);
        s.End();
        LDataStreamPane::BuildPanes(s.GetBytes(), &tree.root);
        left = tree.root.FindPaneById(CPaneCenterSplitter::LEFT_ID);
        right = tree.root.FindPaneById(CPaneCenterSplitter::RIGHT_ID);
        // Found by OWN_ID although the script sets no id, since the splitter gives itself one.
        splitter = dynamic_cast<CPaneCenterSplitter*>(tree.root.FindPaneById(CPaneCenterSplitter::OWN_ID));
        if (width != 969)
            tree.root.Resize(width, 100, false);
    }
    // A drag by dx through the handler part, in pane-local points.
    void Drag(int dx)
    {
        // The moves are points counted from the press and not steps added up: a drag by 50 visits
        // 12, 25, 37 and 50. Passing through them shows that the intermediate moves do not add to
        // the end result.
        const CPoint press(3, 10);
        ASSERT_TRUE(splitter->OnLButtonDown(MK_LBUTTON, press));
        splitter->OnCaptureStart(MK_LBUTTON, press);
        // Without a window, local and window points are one.
        for (int step = 1; step <= 4; ++step)
            splitter->OnCaptureMove(MK_LBUTTON, CPoint(press.x + dx * step / 4, press.y));
        splitter->OnCaptureEnd();
    }

    panes_widgets::PaintedTree tree;
    // These point into the tree, which owns the panes; an entry is null when its pane was not
    // found.
    LPane* left = nullptr;
    LPane* right = nullptr;
    CPaneCenterSplitter* splitter = nullptr;
};

}  // namespace

TEST(CenterSplitter, MinimumsAreTheWidthsWhenItIsMadeAndTheRightPaneWins)
{
    struct Case {
        const char* name;
        int width;   // of the parent
        int dx;      // drag, 0: none
        int setSplit;   // -1: none
        int leftWidth;
        int rightWidth;
    };
    // Minimums: left 289, right 660 (the script's -8 leaves 7 px at the right).
    const Case cases[] = {
        {"starting width cannot move right", 969, 200, -1, 289, 660},
        {"starting width cannot move left", 969, -100, -1, 289, 660},
        {"widened, a small drag moves", 1200, 50, -1, 339, 841},
        {"widened, far right leaves the right at its minimum", 1200, 900, -1, 520, 660},
        {"widened, far left leaves the left at its minimum", 1200, -900, -1, 289, 891},
        {"too little room keeps the right minimum", 900, 0, -1, 220, 660},
        {"SetSplit(0) gives the scripted width", 969, 0, 0, 289, 660},
        {"SetSplit inside the room", 1200, 0, 400, 400, 780},
        {"SetSplit too wide", 1200, 0, 2000, 520, 660},
    };
    // The two panes share the parent's width less 20: 7 px at each side and 6 for the gap. At 1200
    // that is 1180, so the left can grow to 1180 - 660 = 520. At 900 it is 880, and the left gets
    // 220, less than its own minimum, because the right pane's comes first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitTree t(c.width);
        ASSERT_NE(t.splitter, nullptr);
        EXPECT_EQ(t.splitter->GetLeftMinimum(), 289);
        EXPECT_EQ(t.splitter->GetRightMinimum(), 660);
        t.splitter->ApplyLimits();   // what the main window's +17 runs after a resize
        if (c.dx)
            t.Drag(c.dx);
        if (c.setSplit >= 0)
            t.splitter->SetSplit(c.setSplit);
        EXPECT_EQ(t.left->GetWidth(), c.leftWidth);
        EXPECT_EQ(t.right->GetWidth(), c.rightWidth);
        EXPECT_EQ(t.splitter->GetSplit(), c.leftWidth);
        // The splitter fills the gap between them, as high as they are.
        const CRect l = t.left->GetRectInParent();
        const CRect r = t.right->GetRectInParent();
        // The splitter takes the 6 px between the panes, not the 7 px width its script gave it.
        EXPECT_EQ(t.splitter->GetRectInParent(), CRect(l.right, l.top, r.left, r.bottom));
        // Whatever the split, the right pane stays anchored 7 px from the parent's edge.
        EXPECT_EQ(r.right, c.width - 7);
    }
}

TEST(CenterSplitter, WithoutItsPanesItTakesNoPressAndSetSplitDoesNothing)
{
    panes_widgets::PaintedTree tree(SIZE{200, 100});
    LPaneScriptBuilder s;
    // Only the left pane is present; one missing neighbour is enough to disable the splitter.
    s.Create(&LPaneFactoryOf<LPane>, 7, 7, 50, 50).SetId(CPaneCenterSplitter::LEFT_ID);
    s.Create(&LPaneFactoryOf<CPaneCenterSplitter>, 57, 7, 7, 50);
    auto* left = Build<LPane>(tree, s);
    auto* splitter = dynamic_cast<CPaneCenterSplitter*>(left->GetNextSibling());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetId(), CPaneCenterSplitter::OWN_ID);
    EXPECT_FALSE(splitter->OnLButtonDown(MK_LBUTTON, CPoint(2, 2)));
    // Must neither fail on the missing right pane nor move the left one, whose width is checked
    // next.
    splitter->SetSplit(100);
    EXPECT_EQ(left->GetWidth(), 50);
    EXPECT_EQ(splitter->GetCursorType(CPoint(0, 0)), LCURSOR_SIZEWE);
}
