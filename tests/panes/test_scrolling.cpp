// Scrollers, their listeners and binder, the scroll view, the cell list and
// the scroll bar base.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "panes/LDataStreamPane.h"
#include "panes/LKeyManager.h"
#include "panes/LScroller.h"
#include "panes_widgets_util.h"

using namespace panes_widgets;

namespace {

// Records each notification as text, in order of arrival. Scroll and current changes also go on to
// the base class, which passes them to the owner listener given at construction; attaching and
// detaching are logged here and go no further.
class SpyListener : public LScrollListener {
public:
    using LScrollListener::LScrollListener;
    void OnAttached() override { log.push_back("attached"); }
    void OnDetached() override { log.push_back("detached"); }
    void OnScrollChanged(LScroller* s) override
    {
        log.push_back("scroll " + std::to_string(s->GetPos()));
        LScrollListener::OnScrollChanged(s);
    }
    void OnCurrentChanged(LScroller* s) override
    {
        log.push_back("current " + std::to_string(s->GetCurrent()));
        LScrollListener::OnCurrentChanged(s);
    }
    std::vector<std::string> log;
};

}  // namespace

// The highest position is the maximum less the page, but never below the minimum: 1000 - 100 =
// 900, so 950 becomes 900. With a maximum of 100 and a page of 150 the difference is -50, and the
// minimum 0 holds instead.
TEST(Scroller, PositionsClampToTheRangeMinusThePage)
{
    struct Case {
        LONG minimum, maximum, page, pos, expected;
    };
    const Case cases[] = {
        {0, 1000, 100, 950, 900},
        {0, 1000, 100, -5, 0},
        {0, 1000, 100, 400, 400},
        {10, 1000, 100, 5, 10},
        {0, 100, 150, 50, 0},     // page over the range: the minimum wins
        {0, 100, 150, -20, 0},
        {0, 0, 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " page " << c.page << " to " << c.pos);
        LScroller s(1);
        // Range and page are set before the position, because SetPos clamps against the values in
        // force at that moment.
        s.SetRange(c.minimum, c.maximum);
        s.SetPage(c.page);
        s.SetPos(c.pos);
        EXPECT_EQ(s.GetPos(), c.expected);
        EXPECT_EQ(s.GetShownPos(), c.expected);
    }
}

// With a page of 100, the span 150..170 needs 170 - 100 = 70. The span 200..400 cannot fit, so its
// start goes to the top at 200 instead of its end to the bottom at 300.
TEST(Scroller, MakeVisibleScrollsTheLeastAndShowsTheStartOfALongSpan)
{
    struct Case {
        LONG pos, from, to, expected;
    };
    const Case cases[] = {
        {0, 20, 40, 0},        // already visible
        {0, 150, 170, 70},     // below: its end at the page's end
        {500, 450, 460, 450},  // above: its start at the top
        {0, 200, 400, 200},    // longer than the page
        {500, 550, 600, 500},  // exactly at the page's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to << " from " << c.pos);
        LScroller s(1);
        s.SetRange(0, 1000);
        s.SetPage(100);
        s.SetPos(c.pos);
        s.MakeVisible(c.from, c.to);
        EXPECT_EQ(s.GetPos(), c.expected);
    }
}

TEST(Scroller, LineAndPageSteps)
{
    struct Case {
        // The name labels the case in failure output through SCOPED_TRACE.
        const char* name;
        LONG lineStep, pageStep;
        LONG lineForward, lineBack, pageForward, pageBack;   // positions after each, from 500
    };
    const Case cases[] = {
        {"page step -1 is the page", 1, -1, 501, 499, 600, 400},
        {"explicit steps", 7, 30, 507, 493, 530, 470},
        {"zero steps do nothing", 0, 0, 500, 500, 500, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LScroller s(1, c.lineStep, c.pageStep);
        s.SetRange(0, 1000);
        s.SetPage(100);
        // Goes back to 500 before every step, so each expected value stands by itself and does not
        // depend on the order of the checks.
        auto from500 = [&s](void (LScroller::*step)()) {
            s.SetPos(500);
            (s.*step)();
            return s.GetPos();
        };
        EXPECT_EQ(from500(&LScroller::LineForward), c.lineForward);
        EXPECT_EQ(from500(&LScroller::LineBack), c.lineBack);
        EXPECT_EQ(from500(&LScroller::PageForward), c.pageForward);
        EXPECT_EQ(from500(&LScroller::PageBack), c.pageBack);
    }
}

TEST(Scroller, ListenersHearOfChangesOnlyThroughSetPosAndOfTheCurrentItemAtOnce)
{
    LScroller s(1);
    SpyListener owner;
    SpyListener listener(&owner);
    // Attaching reports the present position at once, so a new listener need not ask for it.
    listener.SetScroller(&s);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"attached", "scroll 0"}));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"scroll 0"}));   // forwarded to the owner
    listener.log.clear();

    // Neither call notifies by itself. The change is held until the next SetPos, which lets a
    // caller set both and have the listeners update once.
    s.SetRange(0, 1000);
    s.SetPage(100);
    EXPECT_TRUE(listener.log.empty());
    s.SetPos(0);   // nothing moved, but the range and page did
    // Position, range and page are now all as last reported, so this call is silent; the log has a
    // single "scroll 0".
    s.SetPos(0);
    s.SetPos(300);
    s.SetCurrent(4);
    // Setting the same current item again is silent as well, unlike the first call, which reported
    // without waiting for a SetPos.
    s.SetCurrent(4);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"scroll 0", "scroll 300", "current 4"}));

    listener.log.clear();
    listener.SetScroller(&s);   // the same one: nothing
    EXPECT_TRUE(listener.log.empty());
}

TEST(Scroller, DestroyedScrollerDetachesItsListenersAndDestroyedListenersLeave)
{
    // Declared outside the block so that it outlives the scroller and can show what the scroller's
    // destructor does to it.
    SpyListener a;
    auto b = std::make_unique<SpyListener>();
    {
        LScroller s(1);
        a.SetScroller(&s);
        b->SetScroller(&s);
        b.reset();   // leaves the list
        EXPECT_EQ(s.GetListeners().GetCount(), 1);
        // Clears the entries from attaching, leaving only what the scroller's end adds.
        a.log.clear();
    }
    EXPECT_EQ(a.log, (std::vector<std::string>{"detached"}));
    EXPECT_EQ(a.GetScroller(), nullptr);
}

namespace {

// A list of 10-pixel cells that records what it painted.
class TestCells : public LPaneScrollCellV {
public:
    // Takes the signature that LPaneFactoryOf needs to build the list from a pane script. The cell
    // count is left at the base's initial value.
    TestCells(LDataStream& stream, LPane* parent) : LPaneScrollCellV(stream, parent) { SetCellHeight(10); }
    TestCells(LPane* parent, const RECT& rect, LONG count) : LPaneScrollCellV(parent, rect)
    {
        SetCellHeight(10);
        SetCellCount(count);
    }
    // Lets a test change the number of cells after construction, for instance to leave the current
    // index past the end.
    void SetCount(LONG count) { SetCellCount(count); }
    void PaintCell(LGraphPort* port, const CRect& rect, LONG index, bool current) override
    {
        // Records the index of each cell painted, in painting order, so a test can compare the
        // visible run with an exact list.
        painted.push_back(index);
        port->FillSolidRect(rect, current ? RGB(250, 250, 0) : RGB(0, 100 + index, 0));
    }
    void PaintRest(LGraphPort* port, const CRect& rect, LONG index) override
    {
        rests.push_back(rect);
        // The index passed for the rest is the one after the last cell: 2 for a list of two cells,
        // 0 for an empty one.
        restIndex = index;
        port->FillSolidRect(rect, RGB(90, 90, 90));
    }
    std::vector<LONG> painted;
    std::vector<CRect> rests;
    LONG restIndex = -1;
};

}  // namespace

namespace {

// A 30 x 35 list of count cells attached to a scroller of its own.
struct CellList {
    // Members are built in the order of their declaration, so the tree exists before the cells
    // that take its root, and the scroller before this body attaches it. On the way out the
    // scroller goes first and detaches the cells, then the cells leave the tree.
    explicit CellList(LONG count) : cells(&tree.root, CRect(0, 0, 30, 35), count)
    {
        cells.OnCreated(NullDataStream);
        cells.SetScroller(&scroller);
    }
    PaintedTree tree{SIZE{30, 35}};
    TestCells cells;
    LScroller scroller{1};
};

}  // namespace

// The page shows the content from pos to pos + 35. From 5 it reaches to 40, which touches cells 0
// to 3; from 10 it reaches to 45, which touches cells 1 to 4. Partly visible cells count as
// visible.
TEST(ScrollCell, PaintsTheCellsInsideThePageThenTheRestBelowTheLast)
{
    struct Case {
        const char* name;
        LONG count, pos;
        std::vector<LONG> painted;
        CRect rest;
        LONG restIndex;
    };
    const Case cases[] = {
        {"scrolled into the middle", 20, 5, {0, 1, 2, 3}, CRect(), -1},
        {"at a cell boundary", 20, 10, {1, 2, 3, 4}, CRect(), -1},
        {"fewer cells than the page", 2, 0, {0, 1}, CRect(0, 20, 30, 35), 2},
        {"no cells", 0, 0, {}, CRect(0, 0, 30, 35), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellList list(c.count);
        TestCells& cells = list.cells;
        LScroller& s = list.scroller;
        EXPECT_EQ(s.GetPage(), 35);   // the list gives its height as the page
        // The list also sets the range, as count times the cell height of 10, so 20 cells give a
        // maximum of 200.
        EXPECT_EQ(s.GetMax(), c.count * 10);
        s.SetPos(c.pos);
        // Attaching and moving the scroller may already have painted cells, so the record starts
        // afresh for the one Redraw.
        cells.painted.clear();
        cells.Redraw();
        EXPECT_EQ(cells.painted, c.painted);
        // The rests are not cleared before the Redraw, so an empty record also shows that no
        // earlier painting had a rest.
        EXPECT_EQ(cells.rests.empty() ? CRect() : cells.rests.back(), c.rest);
        EXPECT_EQ(cells.restIndex, c.restIndex);
    }
}

// Five cells would cover the whole pane, yet none is painted: without a scroller there is no
// position to lay them out from, and the rest takes the full rectangle.
TEST(ScrollCell, WithoutScrollerOnlyTheRestIsPainted)
{
    PaintedTree tree(SIZE{30, 35});
    TestCells cells(&tree.root, CRect(0, 0, 30, 35), 5);
    cells.OnCreated(NullDataStream);
    cells.Redraw();
    EXPECT_TRUE(cells.painted.empty());
    ASSERT_EQ(cells.rests.size(), 1u);
    EXPECT_EQ(cells.rests[0], CRect(0, 0, 30, 35));
}

// A step moves the current index, limits it to the list and scrolls the cell into view. From 0,
// ten down is cell 10 at 100..110, and 110 - 35 = 75. From 15, 25 is cut to 19, the cell at
// 190..200, which gives 165.
TEST(ScrollCell, MoveCurrentByKeysStaysInsideTheList)
{
    struct Case {
        const char* name;
        LONG count, start, key;
        bool taken;
        LONG current;
        LONG pos;
    };
    const Case cases[] = {
        {"down", 20, 0, LKEY_DOWN, true, 1, 0},
        {"shift down by ten", 20, 0, LKEY_DOWN | LKEY_MOD_SHIFT, true, 10, 75},   // scrolled into view
        {"shift down past the end", 20, 15, LKEY_DOWN | LKEY_MOD_SHIFT, true, 19, 165},
        {"up from the top", 20, 0, LKEY_UP, true, 0, 0},
        {"control is ignored", 20, 5, LKEY_UP | LKEY_MOD_CONTROL, true, 4, 15},
        {"other keys are not taken", 20, 3, LKEY_LEFT, false, 3, 0},
        {"empty list, down", 0, -1, LKEY_DOWN, true, -1, 0},
        {"empty list, up", 0, -1, LKEY_UP, true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellList list(c.count);
        TestCells& cells = list.cells;
        LScroller& s = list.scroller;
        // An empty list has no cell to make current, so -1 leaves the initial index alone. The
        // false keeps the position at 0: had cell 5 been scrolled into view, the position would be
        // 25 and cell 4 would need no scrolling to 15.
        if (c.start >= 0)
            cells.SetCurrent(c.start, false);
        EXPECT_EQ(cells.MoveCurrent(c.key), c.taken);
        EXPECT_EQ(cells.GetCurrentIndex(), c.current);
        EXPECT_EQ(s.GetPos(), c.pos);
    }
}

TEST(ScrollCell, FollowsTheScrollersCurrentItemAndFixesAnIndexPastTheEndOnAttach)
{
    PaintedTree tree(SIZE{30, 35});
    TestCells cells(&tree.root, CRect(0, 0, 30, 35), 10);
    cells.OnCreated(NullDataStream);
    cells.SetCurrent(8, false);
    // The current index 8 now lies past the four cells that are left; after attaching it is the
    // last one, 3.
    cells.SetCount(4);
    LScroller s(1);
    cells.SetScroller(&s);
    EXPECT_EQ(cells.GetCurrentIndex(), 3);
    s.SetCurrent(1);
    EXPECT_EQ(cells.GetCurrentIndex(), 1);
    s.SetCurrent(9);   // not a cell: refused
    EXPECT_EQ(cells.GetCurrentIndex(), 1);
}

TEST(ScrollCell, PressPicksTheCellUnderThePointAndTheWheelScrolls)
{
    PaintedTree tree(SIZE{30, 35});
    TestCells cells(&tree.root, CRect(0, 0, 30, 35), 20);
    cells.OnCreated(NullDataStream);
    // A line step of 4 gives the wheel its scale: each notch moves the content 4 pixels.
    LScroller s(1, 4, -1);
    cells.SetScroller(&s);
    s.SetPos(20);
    LMouseHandler& handler = cells;
    // The press is in pane coordinates, so the scroll position is added before dividing by the
    // cell height: 14 + 20 = 34, and 34 / 10 = 3.
    EXPECT_TRUE(handler.OnLButtonDown(0, CPoint(3, 14)));   // content y 34
    EXPECT_EQ(cells.GetCurrentIndex(), 3);
    // Two notches forward take 2 * 4 = 8 from the position: 20 - 8 = 12.
    EXPECT_TRUE(handler.OnMouseWheel(0, CPoint(3, 3), 0, 2.0));   // forward: toward the start
    EXPECT_EQ(s.GetPos(), 12);
    EXPECT_TRUE(handler.OnMouseWheel(0, CPoint(3, 3), 0, -1.9));   // 4 * 1.9 = 7.6 -> 7
    EXPECT_EQ(s.GetPos(), 19);
    // The third argument is the wheel axis. A vertical list refuses axis 1, so the event is left
    // for another handler.
    EXPECT_FALSE(handler.OnMouseWheel(0, CPoint(3, 3), 1, 1.0));
}

namespace {

// A vertical bar of 100 pixels: back arrow 0..10, track 10..90, forward arrow 90..100.
class TestBar : public LPaneScrollBar {
public:
    // Used when a pane script builds the bar; with no argument for the arrows, m_arrows keeps its
    // default of true.
    TestBar(LDataStream& stream, LPane* parent) : LPaneScrollBar(stream, parent) { Setup(); }
    TestBar(LPane* parent, const RECT& rect, bool arrows) : LPaneScrollBar(parent, rect), m_arrows(arrows)
    {
        Setup();
    }
    CRect GetBackArrowRect() override { return m_arrows ? CRect(0, 0, 8, 10) : CRect(); }
    CRect GetForwardArrowRect() override { return m_arrows ? CRect(0, 90, 8, 100) : CRect(); }
    // The track takes whatever the arrows leave: 80 pixels with them, the full 100 without. It is
    // 8 wide, so in a pane 10 wide a point at x 9 hits no part.
    CRect GetTrackRect() override { return m_arrows ? CRect(0, 10, 8, 90) : CRect(0, 0, 8, 100); }
    void PaintTrack(LGraphPort* port, const CRect& rect) override { port->FillSolidRect(rect, RGB(0, 0, 80)); }
    void PaintThumb(LGraphPort* port, const CRect& rect) override { port->FillSolidRect(rect, RGB(255, 255, 255)); }

private:
    // Called by both constructors, so a bar is vertical however it was built.
    void Setup() { SetVertical(true); }
    bool m_arrows = true;
};

}  // namespace

// On a track of 100 the thumb is 100 * 100 / 1000 = 10 long and starts at pos * 100 / 1000. A
// minimum of 16 lengthens it without moving its start, so position 500 gives 50..66. At 900 the
// start would be 90 and the thumb would run past the end, so it is held at 100 - 16 = 84.
TEST(ScrollBar, ThumbCoversThePageAndKeepsItsMinimumLength)
{
    struct Case {
        const char* name;
        LONG maximum, page, pos, minThumb;
        CRect thumb;
    };
    const Case cases[] = {
        {"page over the range: no thumb", 100, 150, 0, 0, CRect()},
        {"everything visible: no thumb", 100, 100, 0, 0, CRect()},
        {"a tenth at the start", 1000, 100, 0, 0, CRect(0, 0, 8, 10)},
        {"minimum length at the end", 1000, 100, 900, 16, CRect(0, 84, 8, 100)},
        {"minimum length in the middle", 1000, 100, 500, 16, CRect(0, 50, 8, 66)},
        {"track shorter than the minimum", 1000, 100, 0, 120, CRect()},
        {"no range", 0, 0, 0, 0, CRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedTree tree(SIZE{10, 100});
        TestBar bar(&tree.root, CRect(0, 0, 8, 100), false);
        bar.SetMinThumbLength(c.minThumb);
        LScroller s(1);
        s.SetRange(0, c.maximum);
        s.SetPage(c.page);
        s.SetPos(c.pos);
        bar.SetScroller(&s);
        EXPECT_EQ(bar.GetThumbRect(), c.thumb);
    }
}

// The arrows move by the line step of 1, the track areas by a page of 100, and the thumb leaves
// the position alone until it is dragged.
TEST(ScrollBar, HitPartsAndWhatAPressDoes)
{
    struct Case {
        CPoint point;
        int part;
        LONG posAfterPress;
    };
    // Range 0..1000, page 100, at 300: the thumb is 34..42 of the 80-pixel track.
    const Case cases[] = {
        {CPoint(2, 95), LPaneScrollBar::PART_FORWARD_ARROW, 301},
        {CPoint(2, 3), LPaneScrollBar::PART_BACK_ARROW, 299},
        {CPoint(2, 36), LPaneScrollBar::PART_THUMB, 300},
        {CPoint(2, 20), LPaneScrollBar::PART_TRACK_BEFORE, 200},
        {CPoint(2, 60), LPaneScrollBar::PART_TRACK_AFTER, 400},
        {CPoint(9, 60), LPaneScrollBar::PART_NONE, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.point.x << "," << c.point.y);
        PaintedTree tree(SIZE{10, 100});
        TestBar bar(&tree.root, CRect(0, 0, 10, 100), true);
        LScroller s(1);
        s.SetRange(0, 1000);
        s.SetPage(100);
        s.SetPos(300);
        bar.SetScroller(&s);
        // The points in the table were chosen for this thumb: 10 + 300 * 80 / 1000 = 34, and 100 *
        // 80 / 1000 = 8 for its length. The test stops here if the layout differs.
        ASSERT_EQ(bar.GetThumbRect(), CRect(0, 34, 8, 42));
        EXPECT_EQ(bar.HitPart(c.point), c.part);
        LMouseHandler& handler = bar;
        // A press outside the parts is refused, so the bar does not take the mouse for it.
        EXPECT_EQ(handler.OnLButtonDown(0, c.point), c.part != LPaneScrollBar::PART_NONE);
        EXPECT_EQ(bar.GetPressedPart(), c.part);
        EXPECT_EQ(s.GetPos(), c.posAfterPress);
        // Letting go clears the pressed part in each case, even where the press had hit nothing.
        handler.OnCaptureRelease(0, c.point);
        EXPECT_EQ(bar.GetPressedPart(), LPaneScrollBar::PART_NONE);
    }
}

// A repeat compares the part now under the pointer with the one first pressed, and scrolls only
// when they agree. It returns true either way, so the bar keeps the mouse while nothing moves.
TEST(ScrollBar, RepeatActsOnlyWhileThePointerIsOverThePressedPart)
{
    PaintedTree tree(SIZE{10, 100});
    TestBar bar(&tree.root, CRect(0, 0, 10, 100), true);
    LScroller s(1);
    s.SetRange(0, 1000);
    s.SetPage(100);
    bar.SetScroller(&s);
    LMouseHandler& handler = bar;
    ASSERT_TRUE(handler.OnLButtonDown(0, CPoint(2, 80)));   // the track after the thumb
    EXPECT_EQ(s.GetPos(), 100);
    EXPECT_TRUE(handler.OnLButtonRepeat(0, CPoint(2, 80)));
    EXPECT_EQ(s.GetPos(), 200);
    // The thumb has come under the pointer: the page stops there.
    s.SetPos(800);   // thumb 74..82
    // At 800 the thumb starts at 10 + 64 = 74 and covers y 80, so the part under the pointer is
    // the thumb and not the track that was pressed.
    EXPECT_TRUE(handler.OnLButtonRepeat(0, CPoint(2, 80)));
    EXPECT_EQ(s.GetPos(), 800);
    EXPECT_TRUE(handler.OnLButtonRepeat(0, CPoint(2, 95)));   // over the arrow
    EXPECT_EQ(s.GetPos(), 800);
    handler.OnCaptureRelease(0, CPoint(2, 80));
}

TEST(ScrollBar, PageStepZeroMakesThePageAreasDoNothing)
{
    PaintedTree tree(SIZE{10, 100});
    TestBar bar(&tree.root, CRect(0, 0, 10, 100), true);
    // The third argument is the page step. Here 0 turns off paging, whereas -1 would take the page
    // size.
    LScroller s(1, 1, 0);
    s.SetRange(0, 1000);
    s.SetPage(100);
    s.SetPos(300);
    bar.SetScroller(&s);
    LMouseHandler& handler = bar;
    // With the page size as step, this same point moves the position from 300 to 400.
    handler.OnLButtonDown(0, CPoint(2, 60));
    handler.OnLButtonRepeat(0, CPoint(2, 60));
    EXPECT_EQ(s.GetPos(), 300);
    handler.OnCaptureRelease(0, CPoint(2, 60));
}

TEST(ScrollBar, ThumbDragMovesByTheRangeOverTheTrackAndEndsTheDragOnRelease)
{
    // Counts the calls of OnEndDrag, so the test can tell that a release ends the drag exactly
    // once.
    class EndSpy : public LScroller {
    public:
        using LScroller::LScroller;
        void OnEndDrag() override { ++ends; }
        int ends = 0;
    };
    PaintedTree tree(SIZE{10, 100});
    TestBar bar(&tree.root, CRect(0, 0, 10, 100), true);
    EndSpy s(1);
    // A range of 800 over a track of 80 pixels makes one pixel of dragging worth 10 units.
    s.SetRange(0, 800);
    s.SetPage(100);
    s.SetPos(200);
    bar.SetScroller(&s);
    LMouseHandler& handler = bar;
    const CRect thumb = bar.GetThumbRect();
    const CPoint press(2, thumb.top + 1);
    ASSERT_TRUE(handler.OnLButtonDown(0, press));
    ASSERT_EQ(bar.GetPressedPart(), LPaneScrollBar::PART_THUMB);
    handler.OnCaptureStart(0, press);   // the press point comes with the capture
    // Without a window no capture starts, so the press point is the handler's default.
    const CPoint base = handler.GetPressPoint();
    handler.OnCaptureMove(0, CPoint(2, base.y + 7));   // 800 * 7 / 80 = 70
    EXPECT_EQ(s.GetPos(), 270);
    // 100 pixels up would be 1000 units back, far below the minimum, so the position is clamped to
    // 0.
    handler.OnCaptureMove(0, CPoint(2, base.y - 100));
    EXPECT_EQ(s.GetPos(), 0);
    handler.OnCaptureRelease(0, press);
    EXPECT_EQ(s.ends, 1);
}

// The view owns a horizontal and a vertical scroller, with ids taken from the script in that
// order. Its own size becomes their pages and the content's size their ranges, and each position
// shifts the content the opposite way.
TEST(ScrollView, MovesItsContentByBothScrollersAndTakesTheWheel)
{
    PaintedTree tree(SIZE{120, 120});
    LPaneScriptBuilder script;
    script.Create(&LPaneFactoryOf<LPaneScrollView>, 10, 10, 100, 80).Op32(11).Op32(12);
    script.Children().Create(&LPaneFactoryOf<LPane>, 0, 0, 300, 500).End();
    script.End();
    auto* view = dynamic_cast<LPaneScrollView*>(LDataStreamPane::BuildPanes(script, &tree.root));
    ASSERT_NE(view, nullptr);
    LScroller* h = view->FindScroller(11);
    LScroller* v = view->FindScroller(12);
    ASSERT_TRUE(h && v);
    // The search from the root goes down through the tree, so a pane elsewhere can find the view's
    // scroller by id.
    EXPECT_EQ(tree.root.FindScroller(12), v);
    EXPECT_EQ(h->GetMax(), 300);
    EXPECT_EQ(h->GetPage(), 100);
    EXPECT_EQ(v->GetMax(), 500);
    EXPECT_EQ(v->GetPage(), 80);

    h->SetPos(50);
    // The vertical limit is 500 - 80 = 420, so 1000 ends up there and the content's top at -420.
    v->SetPos(1000);
    EXPECT_EQ(view->GetContent()->GetRectInParent(), CRect(-50, -420, 250, 80));

    LMouseHandler& handler = *view;
    // Axis 0 drives the vertical scroller and axis 1 the horizontal one, by one unit a notch here:
    // 420 - 3 = 417, and below 50 + 2 = 52. Another axis is refused.
    EXPECT_TRUE(handler.OnMouseWheel(0, CPoint(5, 5), 0, 3.0));
    EXPECT_EQ(v->GetPos(), 417);
    EXPECT_TRUE(handler.OnMouseWheel(0, CPoint(5, 5), 1, -2.0));
    EXPECT_EQ(h->GetPos(), 52);
    EXPECT_FALSE(handler.OnMouseWheel(0, CPoint(5, 5), 2, 1.0));

    // Taller: the vertical page grows and the position re-clamps.
    view->Resize(100, 200, false);
    // The new page leaves 500 - 200 = 300 as the highest position, below the 417 reached by the
    // wheel.
    EXPECT_EQ(v->GetPage(), 200);
    EXPECT_EQ(v->GetPos(), 300);
    EXPECT_EQ(view->GetContent()->GetRectInParent().top, -300);
}

// A bind op has no listener argument: it acts on the listener constructed last. It therefore has
// to follow the Create of its listener directly, since another listener built in between would be
// attached instead.
TEST(ScrollView, BinderAttachesTheLastListenerToTheScrollerOfTheNamedPane)
{
    PaintedTree tree(SIZE{200, 200});
    LPaneScriptBuilder script;
    // An outer pane 7 holding a view with scrollers 1 and 2, a cell list in
    // it bound to 2 by pane id, and a bar bound to 2 of the root.
    script.Create(&LPaneFactoryOf<LPane>, 0, 0, 200, 200).SetId(7);
    script.Children();
    script.Create(&LPaneFactoryOf<LPaneScrollView>, 0, 0, 100, 100).Op32(1).Op32(2);
    script.Children().Create(&LPaneFactoryOf<TestCells>, 0, 0, 100, 100);
    // The scroller is looked up from pane 7, which holds the view, so the list finds its own
    // parent's scroller. The End closes the view's children, and the bars that follow become
    // siblings of the view.
    LScrollListener::BindScroller(script, 7, 2).End();
    script.Create(&LPaneFactoryOf<TestBar>, 150, 0, 10, 100);
    // A pane id of -1 starts the search at the root instead of at a named pane.
    LScrollListener::BindScroller(script, -1, 2);
    script.Create(&LPaneFactoryOf<TestBar>, 170, 0, 10, 100);
    LScrollListener::BindScroller(script, 7, 99);   // no such scroller: stays alone
    script.End().End();
    LPane* outer = LDataStreamPane::BuildPanes(script, &tree.root);
    ASSERT_NE(outer, nullptr);
    auto* view = dynamic_cast<LPaneScrollView*>(outer->GetFirstChild());
    ASSERT_NE(view, nullptr);
    auto* cells = dynamic_cast<TestCells*>(view->GetContent());
    auto* bar = dynamic_cast<TestBar*>(view->GetNextSibling());
    auto* loneBar = dynamic_cast<TestBar*>(bar->GetNextSibling());
    ASSERT_TRUE(cells && bar && loneBar);
    EXPECT_EQ(cells->GetScroller(), view->GetVScroller());
    EXPECT_EQ(bar->GetScroller(), view->GetVScroller());
    EXPECT_EQ(loneBar->GetScroller(), nullptr);
}

// Constructing a listener makes it the binding target and destroying it clears the target, so a
// later binder cannot reach a listener that is gone.
TEST(ScrollView, DestroyedListenerIsNeverTheBindingTarget)
{
    PaintedTree tree(SIZE{100, 100});
    LScroller s(3);
    {
        TestBar bar(&tree.root, CRect(0, 0, 10, 100), true);
        EXPECT_EQ(LScrollListener::GetBindingTarget(), &bar);
    }
    EXPECT_EQ(LScrollListener::GetBindingTarget(), nullptr);
    // A binder that runs now finds no target and attaches nothing.
    LScriptBuilder ops;
    // The binder is called directly here, so the stream holds just its two operands in reading
    // order: the pane id, then the scroller id.
    ops.Int32(-1).Int32(3);
    LDataStreamScript stream(ops.GetBytes());
    LScrollListener::BindScrollerBinder(stream, &tree.root);
    EXPECT_TRUE(s.GetListeners().IsEmpty());
}

// The bar is a sibling of the view, so it outlives the view and its scrollers. It has to be
// detached when they go, or it would keep a pointer to a dead scroller.
TEST(ScrollView, DestroyingTheViewDetachesTheBarsOnItsScrollers)
{
    PaintedTree tree(SIZE{200, 200});
    LPaneScriptBuilder script;
    script.Create(&LPaneFactoryOf<LPaneScrollView>, 0, 0, 100, 100).Op32(1).Op32(2);
    script.Children().Create(&LPaneFactoryOf<LPane>, 0, 0, 100, 300).End();
    script.Create(&LPaneFactoryOf<TestBar>, 150, 0, 10, 100);
    LScrollListener::BindScroller(script, -1, 2).End();
    auto* view = dynamic_cast<LPaneScrollView*>(LDataStreamPane::BuildPanes(script, &tree.root));
    ASSERT_NE(view, nullptr);
    auto* bar = dynamic_cast<TestBar*>(view->GetNextSibling());
    ASSERT_EQ(bar->GetScroller(), view->GetVScroller());
    view->Destroy();
    EXPECT_EQ(bar->GetScroller(), nullptr);
    // A bar without a scroller has no range to show and gives an empty thumb; before, a page of
    // 100 in a range of 300 gave it one.
    EXPECT_EQ(bar->GetThumbRect(), CRect());
}
