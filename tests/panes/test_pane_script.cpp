// The pane-script interpreter: nesting, last and first panes, binders and
// the end-of-level calls.
#include "foundation/LValueCtrl.h"
#include "panes/LDataStreamPane.h"
#include "panes/LPane.h"
#include "panes_test_util.h"

using namespace panes_test;

// Ending a nested level drops its last pane from view and makes the outer level's last pane
// current again. The id 1000 is set after that end, so it must land on the 50 by 50 pane and leave
// the nested one untouched.
TEST(PaneScript, ABinderAfterANestedLevelBindsTheOuterLevelsLastPane)
{
    // 02 factory x y w h, 03, 02 factory x y w h, 00, 04 id-binder 1000, 00
    LPaneScriptBuilder script;
    script.Create(&LPaneFactoryOf<SpyPane>, 0, 0, 50, 50)
        .Children()
        .Create(&LPaneFactoryOf<SpyPane>, 1, 1, 5, 5)
        .End()
        .SetId(1000)
        .End();
    // Run gets no parent here, so nothing else owns the tree and the test has to call Destroy on
    // the returned pane itself.
    LPane* first = LDataStreamPane(script).Run(nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetId(), 1000);
    ASSERT_NE(first->GetFirstChild(), nullptr);
    EXPECT_EQ(first->GetFirstChild()->GetId(), -1);
    // A script gives x, y, width and height, while CRect holds edges: 1, 1, 5, 5 becomes 1, 1,
    // 1+5, 1+5.
    EXPECT_EQ(first->GetFirstChild()->GetRect(), CRect(1, 1, 6, 6));
    first->Destroy();
}

TEST(PaneScript, BuildPanesLetsAScriptStartByBindingToTheParent)
{
    SpyPane parent(CRect(0, 0, 20, 20));
    LPaneScriptBuilder script;
    // No pane has been created when the id binder runs, so it acts on the parent handed to
    // BuildPanes. The pane created afterwards keeps the id -1.
    script.SetId(42).Create(&LPaneFactoryOf<SpyPane>, 0, 0, 5, 5).End();
    LPane* first = LDataStreamPane::BuildPanes(script, &parent);
    EXPECT_EQ(parent.GetId(), 42);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetParent(), &parent);
    EXPECT_EQ(first->GetId(), -1);
}

// With a null parent the first pane takes over that role, so the second Create yields its child
// and not a second loose top pane.
TEST(PaneScript, ALevelWithoutParentHangsLaterPanesUnderItsFirst)
{
    LPaneScriptBuilder script;
    script.Create(&LPaneFactoryOf<SpyPane>, 0, 0, 30, 30).Create(&LPaneFactoryOf<SpyPane>, 2, 3, 4, 5).End();
    LPane* first = LDataStreamPane(script).Run(nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetParent(), nullptr);
    ASSERT_NE(first->GetFirstChild(), nullptr);
    EXPECT_EQ(first->GetFirstChild()->GetRect(), CRect(2, 3, 6, 8));
    // The first pane is the level's parent, so the end of the level tells it.
    EXPECT_EQ(static_cast<SpyPane*>(first)->childrenCreated, 1);
    first->Destroy();
}

TEST(PaneScript, EveryLevelEndAndEverySubScriptEndTellsTheParent)
{
    SpyPane parent(CRect(0, 0, 40, 40));
    LPaneScriptBuilder empty;
    empty.End();
    // A script that holds nothing but an end makes no pane and returns null, yet the parent still
    // gets its call.
    EXPECT_EQ(LDataStreamPane(empty).Run(&parent, nullptr), nullptr);
    EXPECT_EQ(parent.childrenCreated, 1);

    LPaneScriptBuilder sub;
    // The same sub-script runs twice below, so two panes end up with the id 5.
    sub.Create(&LPaneFactoryOf<SpyPane>, 0, 0, 3, 3).SetId(5).End();
    LPaneScriptBuilder script;
    script.Script(sub)
        .Create(&LPaneFactoryOf<SpyPane>, 10, 0, 3, 3)
        .Script(sub)
        .SetId(9)   // the sub-script's panes are not this level's last pane
        .Children()
        .Create(&LPaneFactoryOf<SpyPane>, 0, 0, 1, 1)
        .End()
        .End();
    // The empty script above already raised the count to 1, so it is cleared to count the next run
    // alone.
    parent.childrenCreated = 0;
    LPane* first = LDataStreamPane(script).Run(&parent, nullptr);
    // Two sub-scripts and the level itself; the nested level tells its own parent.
    EXPECT_EQ(parent.childrenCreated, 3);
    // The first pane made by a sub-script counts as the level's first.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetId(), 5);
    LPane* second = first->GetNextSibling();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetId(), 9);
    EXPECT_EQ(static_cast<SpyPane*>(second)->childrenCreated, 1);
    // One pane from each sub-script run plus the level's own pane at x 10. The 1 by 1 pane belongs
    // to that middle pane and does not count here.
    EXPECT_EQ(parent.GetChildren().GetCount(), 3);
}

TEST(PaneScript, RuleAndTransparencyBindersActOnThePaneMadeLast)
{
    LPane parent(CRect(0, 0, 100, 100));
    LPaneScriptBuilder script;
    script.Create(&LPaneFactoryOf<SpyPane>, 0, 0, 10, 10)
        .RszFollow(&g_rszMoveX)
        .Transparent()
        .Create(&LPaneFactoryOf<SpyPane>, 0, 20, 10, 10)
        .RszFollow(&g_rszStretchX)
        .End();
    LDataStreamPane::BuildPanes(script, &parent);
    // Children are linked in the order the script made them, so a is the pane at y 0 and b the one
    // at y 20.
    LPane* a = parent.GetFirstChild();
    LPane* b = a->GetNextSibling();
    EXPECT_EQ(a->GetRszFollow(), &g_rszMoveX);
    EXPECT_TRUE(a->IsTransparent());
    EXPECT_EQ(b->GetRszFollow(), &g_rszStretchX);
    EXPECT_FALSE(b->IsTransparent());
    // The parent grows by 10 in width. The moving pane shifts from 0..10 to 10..20, while the
    // stretching pane keeps its left edge and its right edge goes from 10 to 20.
    parent.Resize(110, 100, false);
    EXPECT_EQ(a->GetRect(), CRect(10, 0, 20, 10));
    EXPECT_EQ(b->GetRect(), CRect(0, 20, 20, 30));
}

namespace {

// Counts its live objects, so a test can tell a control that was kept from one that was built and
// then deleted.
class CountingCtrl : public LValueCtrl {
public:
    // Reads its operand from the script's own stream. That also moves the stream past the operand,
    // so the next opcode is read from the right place.
    explicit CountingCtrl(LDataStream& stream) : m_value(ReadScriptInt32(stream)) { ++alive; }
    ~CountingCtrl() override { --alive; }
    int GetValue(int) override { return m_value; }
    void SetValue(int value) override { m_value = value; }
    static LValueCtrl* Create(LDataStream& stream) { return new CountingCtrl(stream); }
    static inline int alive = 0;

private:
    int m_value;
};

// Being both a pane and a value control owner is what lets the binder hand its control over.
class OwnerPane : public LPane, public LValueCtrlOwner {
public:
    OwnerPane(LDataStream& stream, LPane* parent) : LPane(stream, parent) {}
};

}  // namespace

TEST(PaneScript, TheFrameworksValueControlBinderIsAPaneBinder)
{
    LPane parent(CRect(0, 0, 100, 100));
    LPaneScriptBuilder script;
    script.Create(&LPaneFactoryOf<OwnerPane>, 0, 0, 10, 10)
        .Bind(&LValueCtrlOwner::BindValueCtrlBinder)
        .OpPtr(reinterpret_cast<const void*>(&CountingCtrl::Create))
        .Op32(77)
        .Create(&LPaneFactoryOf<SpyPane>, 0, 0, 10, 10)   // cannot own one: the control is deleted
        .Bind(&LValueCtrlOwner::BindValueCtrlBinder)
        .OpPtr(reinterpret_cast<const void*>(&CountingCtrl::Create))
        .Op32(88)
        .SetId(3)
        .End();
    LDataStreamPane::BuildPanes(script, &parent);
    auto* owner = dynamic_cast<OwnerPane*>(parent.GetFirstChild());
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(owner->GetOwnedValueCtrl(), nullptr);
    EXPECT_EQ(owner->GetValueCtrl()->GetValue(0), 77);
    // Both binders ran their factory, so two controls were built. The one with 88 was deleted
    // because its pane could not take it, which leaves the one with 77.
    EXPECT_EQ(CountingCtrl::alive, 1);
    // The stream went on after the second binder's operands.
    EXPECT_EQ(parent.FindPaneById(3), owner->GetNextSibling());
}
