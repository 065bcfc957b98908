// The pane tree: sizes settled from scripts, resize rules, layout hooks,
// visibility, search, delayed redraws and the build guards.
#include <memory>

#include "panes/LDataStreamPane.h"
#include "panes/LGraphPort.h"
#include "panes/LPane.h"
#include "panes_test_util.h"

using namespace panes_test;

namespace {

// A pane with an intrinsic size, as image panes have.
class DesignPane : public LPane {
public:
    // The design size is set while the pane is constructed, so it is known by the time a width or
    // height of 0 from the script is settled.
    DesignPane(LDataStream& stream, LPane* parent) : LPane(stream, parent) { SetDesignSize(33, 22); }
};

struct SettleCase {
    const char* what;
    bool design;
    int x, y, w, h;
    CRect expected;   // relative to the parent's client
};

}  // namespace

TEST(PaneLayout, ScriptSizesSettleAgainstTheParentsClient)
{
    // A negative width sets the right edge at client width + w + 1, whatever the left edge is: -1
    // gives 200 and -5 gives 196. Heights work the same way. A 0 takes the design measure for that
    // side alone: 4 + 33 = 37 wide, while the given height of 10 stands.
    const SettleCase cases[] = {
        {"w -1 ends on the client's right edge", false, 10, 5, -1, 10, CRect(10, 5, 200, 15)},
        {"w -5 leaves 4 pixels", false, 10, 5, -5, 10, CRect(10, 5, 196, 15)},
        {"h -1 ends on the bottom edge", false, 0, 20, 30, -1, CRect(0, 20, 30, 100)},
        {"w 0 takes the design width", true, 4, 4, 0, 10, CRect(4, 4, 37, 14)},
        {"both 0 take the design size", true, 4, 4, 0, 0, CRect(4, 4, 37, 26)},
        {"a plain pane with w 0 keeps 0", false, 4, 4, 0, 10, CRect(4, 4, 4, 14)},
        {"positive sizes stand", true, 1, 2, 3, 4, CRect(1, 2, 4, 6)},
    };
    for (const SettleCase& c : cases) {
        LPane parent(CRect(0, 0, 200, 100));
        LPaneScriptBuilder script;
        // The factory decides the class of the pane, which is how a case gets a pane with or
        // without a design size.
        script.Create(c.design ? &LPaneFactoryOf<DesignPane> : &LPaneFactoryOf<LPane>, c.x, c.y, c.w, c.h).End();
        LDataStreamPane(script).Run(&parent, nullptr);
        // The child is read right below, so a script that made nothing must stop the test here.
        ASSERT_NE(parent.GetFirstChild(), nullptr) << c.what;
        EXPECT_EQ(parent.GetFirstChild()->GetRect(), c.expected) << c.what;
    }
}

TEST(PaneLayout, ResizeWithNegativeWidthFillsTheClientWhateverThePosition)
{
    LPane parent(CRect(0, 0, 200, 100));
    auto* child = new LPane(&parent, CRect(50, 10, 60, 20));
    // Unlike in a script, a negative value here gives the size and not the edge: 200 - 1 + 1 = 200
    // wide, from 50 to 250, past the parent's right edge. Next, -3 gives 198, ending at 248, and
    // -1 gives a height of 100, from 10 to 110.
    child->Resize(-1, 10, false);
    EXPECT_EQ(child->GetRect(), CRect(50, 10, 250, 20));
    child->Resize(-3, -1, false);
    EXPECT_EQ(child->GetRect(), CRect(50, 10, 248, 110));
}

namespace {

struct RuleCase {
    const char* what;
    // The low four bits hold the horizontal rule and the high four bits the vertical one, so 0x12
    // stretches across and moves down or up.
    DWORD code;
    CRect child;
    SIZE before, after;   // the parent's size
    CRect expected;
};

}  // namespace

TEST(PaneLayout, ResizeRulesMoveEdgesWithTruncatingDivisions)
{
    // The change in the parent's size is divided as C++ does, towards zero. Going from 301 to 300,
    // -1 / 2 is 0 and the pane stays, where rounding down would move it by -1. For the third, -7 /
    // 3 is -2, so 10 to 50 becomes 8 to 48. Centring uses the new size and not the change: (101 -
    // 40) / 2 = 30.
    const RuleCase cases[] = {
        {"half-mover, 300 to 301: stays", 0x05, CRect(10, 0, 50, 10), {300, 50}, {301, 50}, CRect(10, 0, 50, 10)},
        {"mover, 300 to 301: one right", 0x01, CRect(10, 0, 50, 10), {300, 50}, {301, 50}, CRect(11, 0, 51, 10)},
        {"half-mover, 301 to 300: stays (not floor)", 0x05, CRect(10, 0, 50, 10), {301, 50}, {300, 50},
         CRect(10, 0, 50, 10)},
        {"half-mover, 300 to 310", 0x05, CRect(10, 0, 50, 10), {300, 50}, {310, 50}, CRect(15, 0, 55, 10)},
        {"centre of 40 in 101", 0x08, CRect(0, 0, 40, 10), {100, 50}, {101, 50}, CRect(30, 0, 70, 10)},
        {"stretch", 0x02, CRect(10, 0, 50, 10), {300, 50}, {320, 50}, CRect(10, 0, 70, 10)},
        {"near edge half", 0x03, CRect(10, 0, 50, 10), {300, 50}, {310, 50}, CRect(15, 0, 50, 10)},
        {"stretch half", 0x06, CRect(10, 0, 50, 10), {300, 50}, {311, 50}, CRect(10, 0, 55, 10)},
        {"third, shrinking 7: moves 2 (not 3)", 0x07, CRect(10, 0, 50, 10), {300, 50}, {293, 50},
         CRect(8, 0, 48, 10)},
        {"vertical stretch", 0x20, CRect(0, 10, 10, 40), {300, 100}, {300, 150}, CRect(0, 10, 10, 90)},
        {"vertical move, horizontal stretch", 0x12, CRect(5, 10, 20, 40), {300, 100}, {310, 90},
         CRect(5, 0, 30, 30)},
        {"code 4 is no rule", 0x04, CRect(10, 0, 50, 10), {300, 50}, {400, 50}, CRect(10, 0, 50, 10)},
        {"nibble 15 is no rule", 0x0F, CRect(10, 0, 50, 10), {300, 50}, {400, 50}, CRect(10, 0, 50, 10)},
    };
    for (const RuleCase& c : cases) {
        // The child is given the address of the rule, so the rule is declared before the parent
        // and outlives it.
        const LPaneRszFollowFit rule(c.code);
        SpyPane parent(CRect(0, 0, c.before.cx, c.before.cy));
        auto* child = new SpyPane(&parent, c.child);
        child->SetRszFollow(&rule);
        // The resize of the parent is what applies the rule; the child itself is never resized
        // here.
        parent.Resize(c.after.cx, c.after.cy, false);
        EXPECT_EQ(child->GetRect(), c.expected) << c.what;
    }
}

TEST(PaneLayout, TheSharedRulesCarryTheirCodes)
{
    // A rule for both directions carries the same number in both halves: 0x22 is 0x02 and 0x20
    // together.
    EXPECT_EQ(g_rszStretchXY.GetCode(), 0x22u);
    EXPECT_EQ(g_rszStretchX.GetCode(), 0x02u);
    EXPECT_EQ(g_rszStretchY.GetCode(), 0x20u);
    EXPECT_EQ(g_rszMoveX.GetCode(), 0x01u);
    EXPECT_EQ(g_rszMoveY.GetCode(), 0x10u);
    EXPECT_EQ(g_rszCenterX.GetCode(), 0x08u);
}

TEST(PaneLayout, SettingTheSameRectangleTwiceLaysOutOnce)
{
    SpyPane parent(CRect(0, 0, 100, 100));
    auto* child = new SpyPane(&parent, CRect(0, 0, 10, 10));
    // Construction may lay the pane out already, so the checks count from here. The size changes
    // are compared with a plain 1, so making the pane counts as none.
    const int layouts = child->layouts;
    child->SetRect(CRect(5, 5, 25, 25), false);
    child->SetRect(CRect(5, 5, 25, 25), false);
    EXPECT_EQ(child->layouts, layouts + 1);
    EXPECT_EQ(child->sizeChanges, 1);
    // A move lays out again but is no size change.
    child->SetRect(CRect(6, 6, 26, 26), false);
    EXPECT_EQ(child->layouts, layouts + 2);
    // The rectangle moves by one pixel but stays 20 x 20, so the size hook must stay quiet.
    EXPECT_EQ(child->sizeChanges, 1);
}

TEST(PaneLayout, RectanglesAreKeptInParentRootAndPortCoordinates)
{
    LPane root(CRect(0, 0, 100, 100));
    auto* child = new LPane(&root, CRect(10, 10, 60, 60));
    auto* grandchild = new LPane(child, CRect(40, 40, 80, 80));
    // The child's corner is added to the grandchild's rectangle: 10 + 40 = 50 and 10 + 80 = 90.
    // With no off-screen pane in between, the port origin is the same corner.
    EXPECT_EQ(grandchild->GetRootRect(), CRect(50, 50, 90, 90));
    EXPECT_EQ(grandchild->GetPortOrigin(), CPoint(50, 50));
    // Clipped to the child, which ends at 60: 10 pixels of the 40 show.
    EXPECT_EQ(grandchild->GetVisibleRect(), CRect(0, 0, 10, 10));
    // Moving the child moves the grandchild's origin with it.
    child->SetRect(CRect(20, 20, 70, 70), false);
    EXPECT_EQ(grandchild->GetPortOrigin(), CPoint(60, 60));
    // Child and grandchild moved together, so the part that shows is unchanged though the origin
    // went from 50 to 60.
    EXPECT_EQ(grandchild->GetVisibleRect(), CRect(0, 0, 10, 10));
    EXPECT_TRUE(root.IsAncestorOf(grandchild));
    EXPECT_FALSE(grandchild->IsAncestorOf(child));
}

TEST(PaneVisibility, HidingHidesTheSubtreeAndShowingDrawsItAtOnce)
{
    LGraphPortOffScr port(nullptr, SIZE{40, 40});
    SpyPane root(CRect(0, 0, 40, 40));
    // Hands the port to the root and the panes below it. The panes made afterwards draw into it
    // too, as the pixel check shows.
    root.SetGraphPortTree(&port);
    root.SetColor(RGB(0, 0, 255));
    auto* a = new SpyPane(&root, CRect(0, 0, 20, 20), RGB(255, 0, 0), "a");
    auto* b = new SpyPane(a, CRect(5, 5, 10, 10), RGB(0, 255, 0), "b");
    root.Redraw();
    ASSERT_EQ(PixelAt(port, 6, 6), RGB(0, 255, 0));

    a->Show(false);
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    // B was never hidden itself, so it carries the ancestor's bit alone. Keeping the two reasons
    // apart lets B come back when A is shown.
    EXPECT_EQ(b->GetHiddenBits(), LPane::HIDDEN_ANCESTOR);
    EXPECT_EQ(a->hides, 1);
    // A hidden pane gets the shared null port, so painting code can go on drawing without asking
    // whether it is visible.
    EXPECT_EQ(b->GetGraphPort(), &LGraphPortNull::Instance());
    // A pane made under a hidden one is hidden too.
    auto* c = new SpyPane(a, CRect(0, 0, 2, 2));
    EXPECT_FALSE(c->IsVisible());

    // Hidden panes paint nowhere that shows.
    port.FillSolidRect(CRect(0, 0, 40, 40), RGB(9, 9, 9));
    b->Redraw();
    EXPECT_EQ(PixelAt(port, 6, 6), RGB(9, 9, 9));

    const int paintsBefore = b->paints;
    a->Show(true);
    EXPECT_TRUE(b->IsVisible());
    EXPECT_TRUE(c->IsVisible());
    EXPECT_EQ(b->GetGraphPort(), &port);
    // Showing A must paint B once as part of the subtree, not once for each pane that became
    // visible.
    EXPECT_EQ(b->paints, paintsBefore + 1);
    EXPECT_EQ(PixelAt(port, 6, 6), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(port, 1, 1), RGB(255, 0, 0));

    // No change, no drawing and no hide.
    a->Show(true);
    EXPECT_EQ(b->paints, paintsBefore + 1);
    a->Show(false);
    a->Show(false);
    // Hidden once before and once here; the second call in a row changes nothing and does not
    // reach the hook.
    EXPECT_EQ(a->hides, 2);
}

TEST(PaneTree, FindPaneByIdSearchesBelowThePaneInPreOrder)
{
    LPane root(CRect(0, 0, 10, 10));
    root.SetId(7);
    auto* a = new LPane(&root, CRect(0, 0, 1, 1));
    auto* deep = new LPane(a, CRect(0, 0, 1, 1));
    auto* b = new LPane(&root, CRect(0, 0, 1, 1));
    a->SetId(5);
    deep->SetId(7);
    b->SetId(7);
    // The root has the id 7 too but is not a candidate, as the search starts with its children. It
    // goes all the way down into A before it looks at B.
    EXPECT_EQ(root.FindPaneById(7), deep);   // under the earlier child, not the later sibling
    EXPECT_EQ(root.FindPaneById(5), a);
    EXPECT_EQ(root.FindPaneById(99), nullptr);
    EXPECT_EQ(deep->FindAncestor(5), a);
    // Deep has the id 7 itself and is skipped, A has 5, so the root is the first match on the way
    // up.
    EXPECT_EQ(deep->FindAncestor(7), &root);
    EXPECT_EQ(a->FindAncestor(5), nullptr);   // the pane itself is not its ancestor
}

TEST(DelayedRedraw, TwoQueuedRedrawsPaintOnce)
{
    LGraphPortOffScr port(nullptr, SIZE{10, 10});
    SpyPane root(CRect(0, 0, 10, 10));
    root.SetGraphPortTree(&port);
    root.RedrawLater();
    // The pane already has a pending drawer, so the second call must not add another.
    root.RedrawLater();
    EXPECT_EQ(root.paints, 0);
    LDelayedPaneDrawer::FlushAll();
    EXPECT_EQ(root.paints, 1);
    // The drawer must be gone once it has painted. A pointer left behind would make the pane
    // believe a redraw was still queued.
    EXPECT_EQ(root.GetPendingDrawer(), nullptr);
    LDelayedPaneDrawer::FlushAll();
    EXPECT_EQ(root.paints, 1);

    // As the application's redraw hook asks for it, with the framework's pane.
    LRedrawPaneLater(static_cast<LPaneBase*>(&root));
    // A null pane is accepted and queues nothing, so the count below rises by the root's paint
    // alone.
    LRedrawPaneLater(nullptr);
    LDelayedPaneDrawer::FlushAll();
    EXPECT_EQ(root.paints, 2);

    // A moved pane asked to redraw later is queued the same way.
    root.SetRect(CRect(0, 0, 8, 8), true);
    // Two different rectangles, so both calls are real changes, and still one paint results.
    root.SetRect(CRect(0, 0, 9, 9), true);
    LDelayedPaneDrawer::FlushAll();
    EXPECT_EQ(root.paints, 3);
}

namespace {

// Queues another pane while it is being painted.
class QueueingPane : public SpyPane {
public:
    using SpyPane::SpyPane;
    void Paint(LGraphPort* port) override
    {
        // Counts the paint first, then queues the other pane, so that its drawer joins the list
        // while the flush is working through it.
        SpyPane::Paint(port);
        if (other)
            other->RedrawLater();
    }
    LPane* other = nullptr;
};

}  // namespace

TEST(DelayedRedraw, TheFlushTakesDrawersQueuedDuringItAndForgetsDestroyedPanes)
{
    LGraphPortOffScr port(nullptr, SIZE{10, 10});
    LPane root(CRect(0, 0, 10, 10));
    root.SetGraphPortTree(&port);
    auto* first = new QueueingPane(&root, CRect(0, 0, 5, 5));
    auto* second = new SpyPane(&root, CRect(5, 5, 10, 10));
    // Second is never queued by the test itself. If it is painted after a single flush, that flush
    // must have picked up what was added while it ran.
    first->other = second;
    first->RedrawLater();
    LDelayedPaneDrawer::FlushAll();
    EXPECT_EQ(first->paints, 1);
    EXPECT_EQ(second->paints, 1);

    // A pane destroyed with a redraw pending takes its drawer with it.
    auto* doomed = new SpyPane(&root, CRect(0, 0, 2, 2));
    doomed->RedrawLater();
    doomed->Destroy();
    // Checked before the next flush, since a drawer left in the list would then paint a destroyed
    // pane.
    EXPECT_FALSE(LDelayedPaneDrawer::AnyPending());
    LDelayedPaneDrawer::FlushAll();

    // Without a port nothing is queued.
    SpyPane loose(CRect(0, 0, 5, 5));
    loose.RedrawLater();
    EXPECT_EQ(loose.GetPendingDrawer(), nullptr);
}

namespace {

// Records whether a build was running when it was made, and builds a
// subtree of its own from OnCreated (a nested build).
class BuildingPane : public SpyPane {
public:
    BuildingPane(LDataStream& stream, LPane* parent) : SpyPane(stream, parent)
    {
        // Read in the constructor, as the count falls back to 0 once the build is over.
        madeDuringBuild = g_buildPanesNestCount != 0;
    }
    void OnCreated(LDataStream& stream) override
    {
        SpyPane::OnCreated(stream);
        // The inner build runs while the outer one is still open. The script used for it makes
        // plain spy panes, so the nesting ends there.
        if (inner)
            LDataStreamPane::BuildPanes(inner, this);
    }
    bool madeDuringBuild = false;
    // Static because the factory makes the panes: the test gets no chance to set a member before
    // OnCreated runs.
    static inline const BYTE* inner = nullptr;
};

// A pane whose children come from its build script.
class RebuildingPane : public SpyPane {
public:
    using SpyPane::SpyPane;
    const BYTE* GetBuildScript() const override { return script; }
    const BYTE* script = nullptr;
};

}  // namespace

TEST(PaneBuild, NothingPaintsDuringABuildAndTheOutermostBuildDrawsOnce)
{
    LGraphPortOffScr port(nullptr, SIZE{50, 50});
    SpyPane parent(CRect(0, 0, 50, 50));
    parent.SetGraphPortTree(&port);

    LPaneScriptBuilder inner;
    inner.Create(&LPaneFactoryOf<SpyPane>, 1, 1, 3, 3).End();
    LPaneScriptBuilder outer;
    outer.Create(&LPaneFactoryOf<BuildingPane>, 0, 0, 20, 20).Create(&LPaneFactoryOf<BuildingPane>, 20, 0, 20, 20).End();
    // The pointer leads into the local script builder, so it is set just for this build and
    // cleared straight after.
    BuildingPane::inner = inner;
    LDataStreamPane::BuildPanes(outer, &parent);
    BuildingPane::inner = nullptr;

    EXPECT_EQ(g_buildPanesNestCount, 0);
    // The nested builds end before the outer one and must not draw then. One paint of the parent
    // covers the whole new tree, and the checks below ask the same of both levels under it.
    EXPECT_EQ(parent.paints, 1);
    int panes = 0;
    for (LPane* child = parent.GetFirstChild(); child; child = child->GetNextSibling()) {
        // The cast holds because the outer script makes nothing but building panes.
        auto* built = static_cast<BuildingPane*>(child);
        EXPECT_TRUE(built->madeDuringBuild);
        EXPECT_EQ(built->paints, 1);
        ASSERT_NE(built->GetFirstChild(), nullptr);
        EXPECT_EQ(static_cast<SpyPane*>(built->GetFirstChild())->paints, 1);
        ++panes;
    }
    EXPECT_EQ(panes, 2);

    // While a guard is open even a direct redraw paints nothing.
    {
        _LBuildPanesNestCount building;
        parent.Redraw();
        EXPECT_EQ(parent.paints, 1);
        // Lifts the ban for its own scope while the guard above stays open, so the same call that
        // painted nothing before now paints.
        LBuildPanesNestSaver painting;   // an off-screen buffer may paint meanwhile
        parent.Redraw();
        EXPECT_EQ(parent.paints, 2);
    }
    // A delayed outermost guard queues instead of drawing.
    {
        // The guard opens and closes at once. As the outermost one it owes the parent a drawing,
        // and the second argument turns that into a queued one, so the count moves at the flush
        // and not here.
        LBuildPanesNestCount guard(&parent, true);
    }
    EXPECT_EQ(parent.paints, 2);
    LDelayedPaneDrawer::FlushAll();
    EXPECT_EQ(parent.paints, 3);
}

TEST(PaneBuild, RebuildReplacesTheChildrenAndDrawsOnce)
{
    LGraphPortOffScr port(nullptr, SIZE{50, 50});
    RebuildingPane pane(CRect(0, 0, 50, 50));
    pane.SetGraphPortTree(&port);
    // Two children that are not in the script. The rebuild has to remove them, otherwise three
    // would be counted below.
    new SpyPane(&pane, CRect(0, 0, 5, 5));
    new SpyPane(&pane, CRect(5, 5, 9, 9));
    LPaneScriptBuilder script;
    script.Create(&LPaneFactoryOf<SpyPane>, 2, 2, 4, 4).SetId(31).End();
    pane.script = script;
    // The rebuild may set the current build pane for its own use, so whatever was there before
    // must be back afterwards.
    LPane* before = g_curBuildPane;
    pane.RebuildChildren();
    EXPECT_EQ(g_curBuildPane, before);
    EXPECT_EQ(pane.GetChildren().GetCount(), 1);
    ASSERT_NE(pane.FindPaneById(31), nullptr);
    // One paint for removal and build together: neither the loss of the old children nor the new
    // child causes a paint of its own.
    EXPECT_EQ(pane.paints, 1);
    EXPECT_EQ(static_cast<SpyPane*>(pane.FindPaneById(31))->paints, 1);
}
