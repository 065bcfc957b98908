// Level-meter panes over the fixture meter images: the level tables, the
// pixels of a vertical and a horizontal meter, the change-only redraw, the
// binding to meters, and the square switches.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MeterPanes.h"
#include "app/SquareSwitches.h"
#include "panes/LDataStreamPane.h"
#include "tests/panes/panes_test_util.h"
#include "tests/panes/panes_widgets_util.h"
#include "meter_fixture.h"

using namespace meter_fixture;

namespace {

// A background colour painted under the panes before a draw, so a pixel that nothing painted, or
// one painted outside the pane, shows up in a comparison.
constexpr COLORREF UNDER = RGB(1, 2, 3);

// The meter settings are globals: each test leaves them as it found them.
class MeterSettings {
public:
    // Takes the values through load() into plain members, so later writes to the globals can't
    // alter what is put back. The tests declare this object first, so it is destroyed last, after
    // the panes and meters that use the settings.
    MeterSettings()
        : m_peak(LvMeterPeakHoldTime.load()), m_clip(LvMeterClipHoldTime.load()), m_over(LvMeterOverThreshold.load())
    {
    }
    // Restores in the destructor so that a test left early by a failed ASSERT also puts the
    // settings back.
    ~MeterSettings()
    {
        LvMeterPeakHoldTime = m_peak;
        LvMeterClipHoldTime = m_clip;
        LvMeterOverThreshold = m_over;
    }

private:
    LONG m_peak;
    LONG m_clip;
    WORD m_over;
};

// A meter with a listener brought to a displayed level, a held peak (0:
// none) and a clip, the way the meter thread gets there: the peak arrives,
// then the level, and the bar falls to it.
void Drive(CLevelMeter& meter, int level, int peak, bool clip)
{
    // The meter must already have a listener, because SetLevel on one without listeners leaves no
    // level to fall to. Resetting first keeps the peak and clip of the previous case out of this
    // one.
    meter.Reset();
    // Both settings must be in place before the first SetLevel. A hold time of -1 leaves the peak
    // at 0. A threshold of 0xFFFF lies above the highest level used here, 32769, so no clip is
    // raised, while 0 lets even level 1 clip.
    LvMeterPeakHoldTime = peak > 0 ? 0 : -1;
    LvMeterOverThreshold = clip ? 0 : 0xFFFF;
    if (peak > 0)
        meter.SetLevel(peak);
    // Sent after the peak, so the displayed level starts at the peak and has to come down. Callers
    // pass a peak of 0 or one not below the level; a level above the peak would not leave the peak
    // asserted below.
    meter.SetLevel(level);
    // The displayed level comes down step by step. The limit of 200 turns a bar that never arrives
    // into a failed assertion instead of an endless loop.
    for (int i = 0; i < 200 && meter.GetDisplayedLevel() != level; ++i)
        meter.Fall(0);
    // A failed ASSERT returns from this helper alone: the failure is recorded, but the calling
    // test carries on with its next statement.
    ASSERT_EQ(meter.GetDisplayedLevel(), level);
    ASSERT_EQ(meter.GetPeak(), peak);
    ASSERT_EQ(meter.GetClip(), clip);
}

// Builds a pane the way a script does, from a factory and a position. The script gives width and
// height as 0, so the size the tests then see comes from the pane itself.
template <class T>
T* BuildOne(LPane& parent, LPaneFactory factory, int x, int y, int number)
{
    LPaneScriptBuilder s;
    s.Create(factory, x, y, 0, 0).Op16(number).End();
    LDataStreamPane::BuildPanes(s.GetBytes(), &parent);
    T* pane = nullptr;
    // The result is overwritten at each child, so the last one counts. It is null if the parent
    // has no children or if the last child is not a T, which is why callers assert on it.
    for (LPane* p = parent.GetFirstChild(); p; p = p->GetNextSibling())
        pane = dynamic_cast<T*>(p);
    return pane;
}

// Level of table index i for a table of shift s.
int LevelOfIndex(int index, int shift)
{
    // The lowest level that lands on the index. With shift 7, index 100 gives (100 << 8) + 1 =
    // 25601, and 25600 still belongs to index 99. Index 128 gives 32769, which is full scale.
    return (index << (15 - shift)) + 1;
}

// Rows (or columns) [from, to).
struct Span {
    int from;
    int to;
};

bool InAny(int i, const std::vector<Span>& spans)
{
    // An empty list matches nothing, so a case without spans expects an entirely unlit bar. Spans
    // may overlap or come in any order.
    for (const Span& s : spans)
        if (i >= s.from && i < s.to)
            return true;
    return false;
}

// A meter state and the image rows (vertical) or columns (horizontal) it shows lit.
struct PixelCase {
    const char* name;
    // A peak of 0 means that no mark is expected. Levels are raw meter levels, not pixels.
    int level, peak;
    bool clip;
    // Counted from the pane's top left corner, not the port's. In the vertical meter the rows
    // therefore include the clip lamp above the bar.
    std::vector<Span> lit;
};

// Each case driven into the meter, then its pixels checked twice: what the
// change-only redraw left over the previous case, and a whole repaint.
void CheckPixelCases(panes_widgets::PaintedTree& tree, CPaneLvMeterImg* pane, CLevelMeter& meter,
                     const std::vector<PixelCase>& cases, const std::function<void(const PixelCase&)>& check)
{
    // The order of the cases matters: the pane is not rebuilt between them, so the redraw of one
    // case starts from the pixels of the case before.
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drive(meter, c.level, c.peak, c.clip);
        // Called by hand, so the redraw happens at this point and the check below sees its result.
        pane->OnLvMeterChanged();
        {
            SCOPED_TRACE("changes");
            check(c);
        }
        // Wipes out the pixels left by the redraw, so the second check can pass through Draw
        // alone.
        panes_test::Fill(tree.port, UNDER);
        pane->Draw();
        SCOPED_TRACE("repaint");
        check(c);
    }
}

}  // namespace

// ---- level tables ----------------------------------------------------------------------

TEST(LevelTables, AnchorsFullBarAndEdgeLevelsOfAllSix)
{
    struct Row {
        const char* name;
        const CLvMeterTable& table;
        // n is the index count. The values a, b and c are the pixels at 3/8, 1/2 and 3/4 of it, d
        // is the value the last quarter climbs towards, and full is the length of the whole bar.
        int n, a, b, c, d, full;
    };
    const Row rows[] = {
        {"VS", CLvMeterTable::VS(), 128, 3, 7, 23, 55, 57},
        {"VM", CLvMeterTable::VM(), 512, 3, 12, 48, 120, 122},
        {"VZ2", CLvMeterTable::VZ2(), 512, 3, 21, 93, 237, 240},
        {"VZ3", CLvMeterTable::VZ3(), 1024, 3, 30, 138, 354, 356},
        {"VZ4", CLvMeterTable::VZ4(), 1024, 3, 39, 183, 471, 474},
        {"VZ5", CLvMeterTable::VZ5(), 1024, 3, 48, 228, 588, 590},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const CLvMeterTable& t = r.table;
        ASSERT_EQ(t.GetCount(), r.n);
        // The bar stays empty below 3/8 of the range and starts with a jump. For VS, index 47
        // gives 0 pixels and index 48 gives 3.
        EXPECT_EQ(t.GetEntry(3 * r.n / 8 - 1), 0);
        EXPECT_EQ(t.GetEntry(3 * r.n / 8), r.a);
        EXPECT_EQ(t.GetEntry(r.n / 2), r.b);
        EXPECT_EQ(t.GetEntry(3 * r.n / 4), r.c);
        EXPECT_LT(t.GetEntry(r.n - 1), r.d);
        // Bounds the last ordinary entry to within one step of the slope, plus one for rounding.
        // For VS the step is (55 - 23) / 32 = 1, so entry 127 must be 53 or 54; for VM the step
        // rounds to 0 and leaves only 119.
        EXPECT_GE(t.GetEntry(r.n - 1), r.d - (r.d - r.c) / (r.n / 4) - 1);
        // Index n is readable although the count is n: it is the extra entry for full scale, so
        // the tables hold n + 1 values.
        EXPECT_EQ(t.GetEntry(r.n), r.full);
        // A table that dipped would shorten the bar while the level rises.
        for (int i = 1; i <= r.n; ++i)
            ASSERT_GE(t.GetEntry(i), t.GetEntry(i - 1)) << "index " << i;

        // Levels: nothing at 0 and below, the top fills the bar, above it is
        // taken as the top, and each level lands on its own index.
        const struct {
            // For VS the middle pair is 16385, which reaches index 64 and 7 pixels, and 16384,
            // which stays at index 63. Likewise 32768 is still index 127 and 32769 is the full
            // bar. The INT_MIN and INT_MAX rows catch arithmetic that overflows before the range
            // is checked.
            int level;
            int pixels;
        } levels[] = {
            {INT_MIN, 0}, {-1, 0}, {0, 0}, {1, t.GetEntry(0)},
            {LevelOfIndex(r.n / 2, t.GetShift()), r.b},
            {LevelOfIndex(r.n / 2, t.GetShift()) - 1, t.GetEntry(r.n / 2 - 1)},
            {32768, t.GetEntry(r.n - 1)}, {32769, r.full}, {32770, r.full}, {40000, r.full}, {INT_MAX, r.full},
        };
        for (const auto& l : levels)
            EXPECT_EQ(t.LevelToPixels(l.level), l.pixels) << "level " << l.level;
    }

    // The bridge table at the indexes the scale is read from.
    const std::pair<int, int> vs[] = {{48, 3}, {64, 7}, {100, 27}, {127, 54}, {128, 57}};
    for (const auto& [index, pixels] : vs)
        EXPECT_EQ(CLvMeterTable::VS().GetEntry(index), pixels) << "index " << index;

    // The monitor meters read the VM table with their own step.
    CImageLvMeterHML h;
    // 16385 and 24577 are the levels of VM indexes 256 and 384, hence 12 and 48 pixels. 32768
    // reads the last ordinary entry, and anything from 32769 up takes the full 122.
    const std::pair<int, int> hm[] = {{0, 0}, {16385, 12}, {24577, 48}, {32768, 119}, {32769, 122}, {65535, 122}};
    for (const auto& [level, pixels] : hm)
        EXPECT_EQ(h.LevelToPixels(level), pixels) << "level " << level;
}

// ---- pixels ----------------------------------------------------------------------------

TEST(MeterPixels, VerticalBridgeMeterAtLevelsPeaksAndClip)
{
    MeterSettings settings;
    panes_widgets::PaintedTree tree(CSize(40, 100));
    auto* pane = BuildOne<CPaneLevelMeterVS>(tree.root, &LPaneFactoryOf<CPaneLevelMeterVS>, 10, 20, 0);
    ASSERT_NE(pane, nullptr);
    // 62 rows are 5 for the clip lamp plus 57 for the bar.
    ASSERT_EQ(pane->GetRect(), CRect(10, 20, 18, 82));
    CLevelMeter meter;
    pane->BindMeter(&meter);

    // Bar rows of the image are 5..61 (57 px); the lit copy shows from the bottom.
    const std::vector<PixelCase> cases = {
        {"nothing", 0, 0, false, {}},
        {"index 100: 27 px", LevelOfIndex(100, 7), 0, false, {{35, 62}}},
        {"full scale", 32769, 0, true, {{5, 62}}},
        {"peak at full scale above the level: 3 px", LevelOfIndex(100, 7), 32769, false, {{35, 62}, {5, 8}}},
        {"peak below full: 1 px", LevelOfIndex(64, 7), LevelOfIndex(100, 7), true, {{55, 62}, {35, 36}}},
        {"peak at the level: no mark", LevelOfIndex(64, 7), LevelOfIndex(64, 7), false, {{55, 62}}},
        {"level 1: no lit pixel", 1, 0, true, {}},
    };
    // A bar of 27 pixels covers rows 62 - 27 = 35 to 61. A peak of the same height marks its top
    // row, 35, while a full-scale peak marks rows 5 to 7.
    CheckPixelCases(tree, pane, meter, cases, [&](const PixelCase& c) {
        for (int y = 0; y < 62; ++y) {
            const COLORREF want = y < 5 ? (c.clip ? CLIP_ON : CLIP_OFF) : InAny(y, c.lit) ? Lit(y) : Unlit(y);
            // Columns 10 and 17 are the first and last of the pane's eight, so a copy that is too
            // narrow or shifted sideways fails.
            ASSERT_EQ(tree.At(10, 20 + y), want) << "row " << y;
            ASSERT_EQ(tree.At(17, 20 + y), want) << "row " << y;
        }
        // The first column to the right of the pane must keep the background.
        EXPECT_EQ(tree.At(18, 40), UNDER);
    });
}

TEST(MeterPixels, HorizontalMonitorMeterAtLevelsPeaksAndClip)
{
    MeterSettings settings;
    panes_widgets::PaintedTree tree(CSize(160, 40));
    auto* pane = BuildOne<CPaneLevelMeterHML>(tree.root, &LPaneFactoryOf<CPaneLevelMeterHML>, 10, 20, 0);
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->GetRect(), CRect(10, 20, 145, 32));
    CLevelMeter meter;
    pane->BindMeter(&meter);

    // Bar columns 0..121; the lamp's lit copy is 12 rows down; the pane ends at its 135th column.
    const std::vector<PixelCase> cases = {
        {"nothing", 0, 0, false, {}},
        {"48 px", 24577, 0, true, {{0, 48}}},
        {"peak at full scale: 3 px at the far end", 24577, 32769, false, {{0, 48}, {119, 122}}},
        {"peak below full: 1 px", 16385, 24577, true, {{0, 12}, {47, 48}}},
        {"full scale", 32769, 32769, true, {{0, 122}}},
    };
    // This bar grows from the left: 48 pixels light columns 0 to 47, and a peak of 48 pixels marks
    // column 47. Rows 20 and 31 are the pane's first and last.
    CheckPixelCases(tree, pane, meter, cases, [&](const PixelCase& c) {
        for (int x = 0; x < 122; ++x) {
            const COLORREF want = InAny(x, c.lit) ? Lit(x) : Unlit(x);
            ASSERT_EQ(tree.At(10 + x, 20), want) << "column " << x;
            ASSERT_EQ(tree.At(10 + x, 31), want) << "column " << x;
        }
        // Seven columns of the lamp fit inside the pane. The gap between bar and lamp, columns 122
        // to 127, is not compared.
        for (int x = 128; x < 135; ++x)
            ASSERT_EQ(tree.At(10 + x, 25), c.clip ? CLIP_ON : CLIP_OFF) << "column " << x;
        EXPECT_EQ(tree.At(145, 25), UNDER);
        EXPECT_EQ(tree.At(10 + 60, 32), UNDER);
    });
}

TEST(MeterPixels, AClipLampReachingPastItsImageReadsNothingOutsideIt)
{
    // The monitor lamp is 128..136 of a 135-px image: drawn without a pane
    // to clip it, the eighth column stays as it was.
    for (const bool lit : {false, true}) {
        SCOPED_TRACE(lit ? "lit" : "unlit");
        LGraphPortOffScr port(nullptr, CSize(20, 20));
        panes_test::Fill(port, UNDER);
        // The drawer is used directly on a port, so no pane rectangle can hide a copy that runs
        // too far.
        CImageLvMeterHMR drawer;
        drawer.DrawClip(&port, CPoint(2, 3), lit);
        for (int y = 3; y < 15; ++y) {
            for (int x = 2; x < 9; ++x)
                ASSERT_EQ(panes_test::PixelAt(port, x, y), lit ? CLIP_ON : CLIP_OFF) << x << "," << y;
            // Column 9 is the eighth of a lamp drawn at x = 2. Its source column would be 135, one
            // past the image's last column, 134.
            ASSERT_EQ(panes_test::PixelAt(port, 9, y), UNDER) << "row " << y;
        }
        EXPECT_EQ(panes_test::PixelAt(port, 2, 15), UNDER);
    }
}

// ---- change-only redraw ------------------------------------------------------------------

// A run of levels and peaks drawn only by the change-only redraw, never
// repainted, must leave at every step exactly the pixels of a whole draw.
template <class Pane>
void CheckIncrementalMatchesWholeDraw(const char* kind)
{
    SCOPED_TRACE(kind);
    MeterSettings settings;
    // Large enough for the tallest meter, which ends at row 20 + 604 = 624, and for the widest,
    // which ends at column 10 + 135 = 145.
    const CSize size(160, 700);
    panes_widgets::PaintedTree tree(size);
    auto* pane = BuildOne<Pane>(tree.root, &LPaneFactoryOf<Pane>, 10, 20, 0);
    ASSERT_NE(pane, nullptr);
    CLevelMeter meter;
    pane->BindMeter(&meter);
    // The one whole draw of the pane, as the starting point. From here on its pixels change
    // through OnLvMeterChanged alone.
    pane->Draw();

    struct Step {
        const char* name;
        int level, peak;
    };
    // What is tested is the move from one step to the next, so reordering or removing a step
    // changes which transitions are covered.
    const Step steps[] = {
        {"rises from nothing", 12000, 0},
        {"rises to full scale", 32769, 0},
        {"falls under a held peak", 9000, 20000},
        {"peak moves to full scale", 9000, 32769},
        {"level just under the full-scale mark", 32000, 32769},
        {"full scale with its peak", 32769, 32769},
        {"falls far, peak near the top", 3000, 30000},
        {"peak drops near the level", 3000, 4000},
        {"level rises past the old peak", 18000, 18000},
        {"rises a little under a mark", 19000, 26000},
        {"falls a little, same peak", 17000, 26000},
        {"back to nothing", 0, 0},
        {"a tiny level and peak", 1, 300},
        {"full-scale peak over nothing lit", 1, 32769},
        {"nothing again", 0, 0},
    };
    // Has the same size as the tree's port, so both can be compared at equal coordinates.
    LGraphPortOffScr whole(nullptr, size);
    const CPoint at = pane->GetRect().TopLeft();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Drive(meter, s.level, s.peak, false);
        pane->OnLvMeterChanged();
        panes_test::Fill(whole, UNDER);
        // The reference picture is made from the pixel counts the pane remembers, so this compares
        // the redraw with the pane's own state. Whether the counts fit the levels is left to the
        // table and pixel tests.
        pane->GetDrawer().DrawClip(&whole, at + pane->GetClipPos(), false);
        pane->GetDrawer().DrawBar(&whole, at + pane->GetBarPos(), pane->GetDrawnLevel(), pane->GetDrawnPeak());
        // Compares the whole port and not just the pane, so stray painting beside the meter fails
        // too.
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                ASSERT_EQ(tree.At(x, y), panes_test::PixelAt(whole, x, y)) << x << "," << y;
    }
}

TEST(MeterRedraw, ChangedRowsOnlyGiveThePixelsOfAWholeDraw)
{
    CheckIncrementalMatchesWholeDraw<CPaneLevelMeterVS>("vertical bridge meter");
    CheckIncrementalMatchesWholeDraw<CPaneLevelMeterVZ5>("tallest strip meter");
    CheckIncrementalMatchesWholeDraw<CPaneLevelMeterHML>("horizontal monitor meter");
}

TEST(MeterRedraw, AFrameFlushesOnlyThePartThatChanged)
{
    MeterSettings settings;
    panes_test::SpyPort port(CSize(60, 100));
    LPane root(CRect(0, 0, 60, 100));
    root.SetGraphPortTree(&port);
    auto* pane = BuildOne<CPaneLevelMeterVS>(root, &LPaneFactoryOf<CPaneLevelMeterVS>, 10, 20, 0);
    ASSERT_NE(pane, nullptr);
    CLevelMeter meter;
    pane->BindMeter(&meter);
    // Drops what building and binding flushed, so the first step starts from an empty list.
    port.flushes.clear();

    // The lamp and the bar touch at row 25 but are flushed as separate rectangles, so a clip alone
    // leaves the bar untouched.
    const CRect lamp(10, 20, 18, 25);
    const CRect bar(10, 25, 18, 82);
    struct Step {
        const char* name;
        int level, peak;
        bool clip;
        std::vector<CRect> flushes;
    };
    // The bar ends at row 82, so 27 pixels start at 55 and 7 pixels at 75. Adding 200 to 25601
    // stays within index 100 and changes no pixel. A mark moving from row 55 to full scale flushes
    // one rectangle from 25 to 56, covering both marks. When both parts change, the lamp comes
    // first, and the comparison depends on that order.
    const Step steps[] = {
        {"unchanged", 0, 0, false, {}},
        {"bar rises 27 px: only those rows", LevelOfIndex(100, 7), 0, false, {CRect(10, 55, 18, 82)}},
        {"same pixels, another level", LevelOfIndex(100, 7) + 200, 0, false, {}},
        {"clip only", LevelOfIndex(100, 7) + 200, 0, true, {lamp}},
        {"unchanged again", LevelOfIndex(100, 7) + 200, 0, true, {}},
        {"falls to 7 px under its peak: the rows between", LevelOfIndex(64, 7), LevelOfIndex(100, 7), true,
         {CRect(10, 55, 18, 75)}},
        {"peak only moves to full scale: from the old to the new mark", LevelOfIndex(64, 7), 32769, true,
         {CRect(10, 25, 18, 56)}},
        {"peak only moves down to 10 px: from the old mark to the new", LevelOfIndex(64, 7), LevelOfIndex(70, 7),
         true, {CRect(10, 25, 18, 73)}},
        {"both: the level and the mark", 0, 0, false, {lamp, CRect(10, 72, 18, 82)}},
        {"full scale from nothing: the whole bar", 32769, 0, false, {bar}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Drive(meter, s.level, s.peak, s.clip);
        pane->OnLvMeterChanged();
        EXPECT_EQ(port.flushes, s.flushes);
        port.flushes.clear();
    }

    // Hidden, a change is remembered but nothing is painted.
    pane->Show(false);
    Drive(meter, 32769, 0, true);
    pane->OnLvMeterChanged();
    EXPECT_TRUE(port.flushes.empty());
    // The remembered level is in pixels: 57 is the full bar, not the 32769 that was sent.
    EXPECT_EQ(pane->GetDrawnLevel(), 57);
    EXPECT_TRUE(pane->GetDrawnClip());
    // Destroyed by hand while the meter and the port still exist, so the pane can leave the
    // meter's listener list before the locals go.
    pane->Destroy();
}

// ---- binding -------------------------------------------------------------------------------

TEST(MeterBinding, ReboundOrDestroyedPanesLeaveNoListenerWhileLevelsStream)
{
    MeterSettings settings;
    panes_widgets::PaintedTree tree(CSize(200, 700));
    std::vector<std::unique_ptr<CLevelMeter>> meters;
    for (int i = 0; i < 48; ++i)
        meters.push_back(std::make_unique<CLevelMeter>());
    // Walks the list and counts its nodes, because HasListeners can't tell one listener from a
    // pane that registered twice.
    auto listeners = [](CLevelMeter& m) {
        int n = 0;
        for (LObjLinkerNode* p = m.GetListeners().GetHead(); p; p = p->GetNext())
            ++n;
        return n;
    };
    LvMeterPeakHoldTime = 0;
    // The strips rebuild all 48 at every zoom change, while the levels move.
    for (int zoom = 0; zoom < 5; ++zoom) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        std::vector<CPaneLvMeterImg*> panes;
        for (int t = 0; t < 48; ++t) {
            CPaneLvMeterImg* pane = CreateStripMeter(zoom, &tree.root, CPoint(4 * t, 0));
            ASSERT_NE(pane, nullptr);
            pane->BindMeter(meters[t].get());
            panes.push_back(pane);
        }
        for (int t = 0; t < 48; ++t) {
            // Gives the tracks different levels, from 0 up to 1000 * 47 + 500 * 4 = 49000, which
            // is beyond full scale.
            meters[t]->SetLevel(1000 * t + 500 * zoom);
            panes[t]->OnLvMeterChanged();
            EXPECT_EQ(listeners(*meters[t]), 1);
        }
        // Re-bound to the neighbour, then back: still one each.
        panes[0]->BindMeter(meters[1].get());
        // Binding to a new meter has to leave the old one first; otherwise the old meter would go
        // on holding the pane.
        EXPECT_EQ(listeners(*meters[0]), 0);
        EXPECT_EQ(listeners(*meters[1]), 2);
        panes[0]->BindMeter(meters[0].get());
        EXPECT_EQ(listeners(*meters[1]), 1);
        for (CPaneLvMeterImg* pane : panes)
            pane->Destroy();
        for (int t = 0; t < 48; ++t) {
            EXPECT_FALSE(meters[t]->HasListeners()) << "track " << t;
            // Clears what the track received while it was bound, so the 0 below shows that the new
            // level was ignored.
            meters[t]->Reset();
            meters[t]->SetLevel(30000);   // no listener: nothing to raise
            EXPECT_EQ(meters[t]->GetFallLevel(), 0);
        }
    }

    // Unbound, the pane draws nothing lit.
    CPaneLvMeterImg* pane = CreateStripMeter(0, &tree.root, CPoint(0, 0));
    ASSERT_NE(pane, nullptr);
    pane->BindMeter(meters[0].get());
    Drive(*meters[0], 32769, 0, true);
    pane->OnLvMeterChanged();
    EXPECT_EQ(pane->GetDrawnLevel(), 122);
    // Unbinding must clear the drawn level and the lamp by itself, as no change notification
    // follows it here.
    pane->BindMeter(nullptr);
    EXPECT_EQ(pane->GetMeter(), nullptr);
    EXPECT_EQ(pane->GetDrawnLevel(), 0);
    EXPECT_FALSE(pane->GetDrawnClip());
    // Zoom levels run from 0 to 4; one step outside either end gives null rather than the nearest
    // meter.
    EXPECT_EQ(CreateStripMeter(5, &tree.root, CPoint(0, 0)), nullptr);
    EXPECT_EQ(CreateStripMeter(-1, &tree.root, CPoint(0, 0)), nullptr);
}

TEST(MeterBinding, SizesAndPartPositionsOfEveryKind)
{
    panes_widgets::PaintedTree tree(CSize(200, 700));
    struct Row {
        const char* name;
        LPaneFactory factory;
        // In the vertical kinds the height is the bar's y position plus the full length from the
        // level tables: 5 + 57 = 62 for VS and 14 + 590 = 604 for VZ5.
        CSize size;
        CPoint clip, bar;
    };
    const Row rows[] = {
        {"VS", &LPaneFactoryOf<CPaneLevelMeterVS>, CSize(8, 62), CPoint(0, 0), CPoint(0, 5)},
        {"VM", &LPaneFactoryOf<CPaneLevelMeterVM>, CSize(17, 136), CPoint(0, 0), CPoint(0, 14)},
        {"VZ2", &LPaneFactoryOf<CPaneLevelMeterVZ2>, CSize(17, 254), CPoint(0, 0), CPoint(0, 14)},
        {"VZ3", &LPaneFactoryOf<CPaneLevelMeterVZ3>, CSize(17, 370), CPoint(0, 0), CPoint(0, 14)},
        {"VZ4", &LPaneFactoryOf<CPaneLevelMeterVZ4>, CSize(17, 488), CPoint(0, 0), CPoint(0, 14)},
        {"VZ5", &LPaneFactoryOf<CPaneLevelMeterVZ5>, CSize(17, 604), CPoint(0, 0), CPoint(0, 14)},
        {"HML", &LPaneFactoryOf<CPaneLevelMeterHML>, CSize(135, 12), CPoint(128, 0), CPoint(0, 0)},
        {"HMR", &LPaneFactoryOf<CPaneLevelMeterHMR>, CSize(135, 12), CPoint(128, 0), CPoint(0, 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto* pane = BuildOne<CPaneLvMeterImg>(tree.root, r.factory, 3, 4, 0);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetRect(), CRect(CPoint(3, 4), r.size));
        EXPECT_EQ(pane->GetClipPos(), r.clip);
        EXPECT_EQ(pane->GetBarPos(), r.bar);
        EXPECT_EQ(pane->GetMeter(), nullptr);
        // Leaves the tree empty again, so the next kind is built as its single child.
        pane->Destroy();
    }
    for (int zoom = 0; zoom < 5; ++zoom) {
        CPaneLvMeterImg* pane = CreateStripMeter(zoom, &tree.root, CPoint(27, 10));
        ASSERT_NE(pane, nullptr);
        // Zoom 0 is the VM row and zoom 4 the VZ5 row; the 1 skips VS, which is not a strip meter.
        EXPECT_EQ(pane->GetRect(), CRect(CPoint(27, 10), rows[1 + zoom].size)) << "zoom " << zoom;
        pane->Destroy();
    }
}

// ---- square switches ---------------------------------------------------------------------

TEST(SquareSwitches, FourFramesTransparentAndToggledByThePress)
{
    struct Row {
        const char* name;
        LPaneFactory factory;
        UINT image;
    };
    const Row rows[] = {
        {"LR", &LPaneFactoryOf<CPaneBtnSqrLR>, 153}, {"LG", &LPaneFactoryOf<CPaneBtnSqrLG>, 152},
        {"LY", &LPaneFactoryOf<CPaneBtnSqrLY>, 154}, {"MR", &LPaneFactoryOf<CPaneBtnSqrMR>, 156},
        {"MY", &LPaneFactoryOf<CPaneBtnSqrMY>, 157}, {"MO", &LPaneFactoryOf<CPaneBtnSqrMO>, 155},
    };
    for (const Row& r : rows)
        panes_widgets::RegisterFrameStrip(r.image, 4, 14, 10);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        panes_widgets::PaintedTree tree(CSize(40, 40));
        LPaneScriptBuilder s;
        s.Create(r.factory, 5, 6, 0, 0).End();
        LDataStreamPane::BuildPanes(s.GetBytes(), &tree.root);
        auto* button = dynamic_cast<CPaneBtnSqr*>(tree.root.GetFirstChild());
        ASSERT_NE(button, nullptr);
        // Looks the image up by its number and compares the results, so a button class wired to
        // another colour's image fails.
        EXPECT_EQ(button->GetImageRef().GetImage(), LImageDataRef(static_cast<LONG>(r.image), 0).GetImage());
        EXPECT_EQ(button->GetRect(), CRect(5, 6, 19, 16));
        EXPECT_TRUE(button->IsTransparent());
        EXPECT_TRUE(button->HasFourFrames());
        auto* ctrl = new panes_widgets::TestCtrl(0, 1, 0);
        button->AdoptValueCtrl(ctrl);

        // Press toggles, the click after it does not; the lit frames follow the value.
        const struct {
            // The steps build on each other: the press sets the value to 1, the click must leave
            // it there, and the second press returns it to 0. Value 1 shows frame 2 and value 0
            // shows frame 0.
            void (CPaneBtnSqr::*act)();
            int position;
            COLORREF frame;
        } steps[] = {
            {&CPaneBtnSqr::OnPressed, 1, panes_test::Ref(panes_widgets::FrameRgb(2))},
            {&CPaneBtnSqr::OnClicked, 1, panes_test::Ref(panes_widgets::FrameRgb(2))},
            {&CPaneBtnSqr::OnPressed, 0, panes_test::Ref(panes_widgets::FrameRgb(0))},
        };
        for (const auto& step : steps) {
            (button->*step.act)();
            EXPECT_EQ(ctrl->GetValue(0), step.position);
            panes_test::Fill(tree.port, UNDER);
            button->Draw();
            EXPECT_EQ(tree.At(10, 10), step.frame);
        }
    }
}

TEST(ClipClear, TheLampFollowsTheAnyClipFlagNotThePress)
{
    panes_widgets::RegisterFrameStrip(CPaneBtnSqrMO::IMAGE_ID, 4, 14, 10);
    panes_widgets::PaintedTree tree(CSize(40, 40));
    // Static so that the lambda below can use its address without a capture; a capturing lambda
    // would not convert to a plain factory function.
    static char anyClip = 0;
    LPaneScriptBuilder s;
    s.Create([](LDataStream& stream, LPane* parent) -> LPane* {
        return new (std::nothrow) CPaneBtnClipClear(stream, parent, &anyClip);
    }, 10, 21, 0, 0).End();
    LDataStreamPane::BuildPanes(s.GetBytes(), &tree.root);
    auto* button = dynamic_cast<CPaneBtnClipClear*>(tree.root.GetFirstChild());
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->TogglesOnClick());
    EXPECT_EQ(button->GetVariable(), &anyClip);

    const COLORREF off = panes_test::Ref(panes_widgets::FrameRgb(0));
    const COLORREF on = panes_test::Ref(panes_widgets::FrameRgb(2));
    const struct {
        const char* name;
        char flag;
        bool press;
        COLORREF frame;
    } steps[] = {
        {"no clip", 0, false, off},
        {"a clip held", 1, false, on},
        {"pressed: still lit until the flag drops", 1, true, on},
        {"the flag drops", 0, false, off},
        {"pressed without a clip: stays out", 0, true, off},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The flag is set directly, standing in for the meters, and is the single input that may
        // move the lamp.
        anyClip = step.flag;
        if (step.press) {
            // Without the meter thread the press posts nothing and changes nothing.
            button->OnPressed();
            button->OnClicked();
        }
        // Checked after the press as well: with the flag at 1 the position stays 1, and with the
        // flag at 0 it stays 0, so a button that toggled itself would fail.
        EXPECT_EQ(button->GetPosition(0), step.flag ? 1 : 0);
        panes_test::Fill(tree.port, UNDER);
        button->Draw();
        EXPECT_EQ(tree.At(15, 25), step.frame);
    }
    // With no meter thread to receive the request, the post reports failure instead of pretending
    // that the holds were cleared.
    EXPECT_FALSE(CPaneBtnClipClear::PostClearHolds());
}
