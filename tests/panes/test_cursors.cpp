// Focus cursors: the neighbour search of a group, the states that panes
// draw their focus from, and who is told when they change.
#include "input_test_util.h"

#include <map>

using namespace input_test;

namespace {

class CursorPane : public LPane, public LCursor {
public:
    CursorPane(LPane* parent, const RECT& rect, std::string name)
        : LPane(parent, rect), LCursor(this), name(std::move(name))
    {
    }
    void OnCursorChanged() override
    {
        Note(name + " state " + std::to_string(GetCachedState()));
        LCursor::OnCursorChanged();
    }
    std::string name;
};

class Watcher : public LCursorListener {
public:
    explicit Watcher(std::string name) : m_name(std::move(name)) {}
    void OnCursorChanged() override { Note(m_name + " told"); }

private:
    std::string m_name;
};

// A container whose subtree belongs to a further cursor group of the root.
class GroupPane : public LPane {
public:
    GroupPane(LPane* parent, const RECT& rect, LCrsGroup* group) : LPane(parent, rect), m_group(group) {}
    LCrsGroup* GetCrsGroup() const override { return m_group; }

private:
    LCrsGroup* m_group;
};

}  // namespace

TEST_F(RootWindowTest, TheNeighbourSearchWeighsTheAxesAndSkipsWhatCannotBeSelected)
{
    // Cursors in list order.
    struct Spot {
        const char* name;
        CRect rect;
        bool selectable;
    };
    const Spot spots[] = {
        {"S", CRect(50, 50, 60, 60), true},
        {"right near", CRect(70, 50, 80, 60), true},   // right of S: D 20
        {"right far", CRect(90, 50, 100, 60), true},   // D 40
        {"up left", CRect(45, 20, 55, 30), true},      // above S: D 10 * 5 + 30 = 80, E 30
        {"up right", CRect(55, 20, 65, 30), true},     // the same D and E, later in the list
        {"down near", CRect(70, 70, 80, 80), true},    // below S: D 10 * 20 + 20 = 220, E 220
        {"down wide", CRect(0, 90, 200, 100), true},   // D 10 * 50 + 40 = 540, overlaps S across: E 40
        {"hidden", CRect(40, 0, 45, 10), false},       // the only one above "up left"
    };
    std::map<std::string, CursorPane*> byName;
    for (const Spot& spot : spots) {
        auto* c = new CursorPane(root, spot.rect, spot.name);
        c->SetSelectable(spot.selectable);
        byName[spot.name] = c;
    }
    LCrsGroup* group = root->GetCrsGroup();

    struct Row {
        const char* start;
        LCrsGroup::Direction direction;
        const char* expected;
    };
    const Row rows[] = {
        {"S", LCrsGroup::DIR_RIGHT, "right near"},
        // Equal distances: the first in the list stays.
        {"S", LCrsGroup::DIR_UP, "up left"},
        // A later candidate replaces the best when either distance is smaller.
        {"S", LCrsGroup::DIR_DOWN, "down wide"},
        {"right far", LCrsGroup::DIR_LEFT, "right near"},
        {"up left", LCrsGroup::DIR_UP, nullptr},
        {"down wide", LCrsGroup::DIR_DOWN, nullptr},
    };
    for (const Row& row : rows) {
        LCursor* found = group->FindNeighbour(byName[row.start], row.direction);
        const std::string got = found ? static_cast<CursorPane*>(found)->name : "none";
        EXPECT_EQ(got, row.expected ? row.expected : "none") << row.start << " direction " << row.direction;
    }
    EXPECT_EQ(group->FindRight(byName["S"]), group->FindNeighbour(byName["S"], LCrsGroup::DIR_RIGHT));
    EXPECT_EQ(group->FindUp(byName["S"]), byName["up left"]);
    EXPECT_EQ(group->FindDown(byName["S"]), byName["down wide"]);
    EXPECT_EQ(group->FindLeft(byName["right far"]), byName["right near"]);

    // The group's arrow keys move the current cursor only when switched on,
    // whatever the modifiers, and never take the key.
    ASSERT_TRUE(root->SetFocusCursor(byName["S"]));
    LONG key = LKEY_RIGHT;
    EXPECT_FALSE(group->OnKeyDown(key));
    EXPECT_TRUE(byName["S"]->HasFocus());
    group->SetArrowKeys(true);
    key = LKEY_RIGHT | LKEY_MOD_SHIFT;
    EXPECT_FALSE(group->OnKeyDown(key));
    EXPECT_TRUE(byName["right near"]->HasFocus());
    key = LKEY_PAGEUP;   // bits 8-15 set: ignored
    EXPECT_FALSE(group->OnKeyDown(key));
    EXPECT_TRUE(byName["right near"]->HasFocus());
    key = LKEY_RIGHT;
    EXPECT_FALSE(group->OnKeyDown(key));
    EXPECT_TRUE(byName["right far"]->HasFocus());
    EXPECT_FALSE(group->OnKeyDown(key));   // nothing further right: the focus stays
    EXPECT_TRUE(byName["right far"]->HasFocus());
}

TEST_F(RootWindowTest, CursorStatesFollowTheFocusAndTellTheirListeners)
{
    LCrsGroup further(root);
    root->AddCrsGroup(&further);
    auto* side = new GroupPane(root, CRect(100, 0, 200, 100), &further);

    auto* a = new CursorPane(root, CRect(0, 0, 10, 10), "a");
    auto* b = new CursorPane(root, CRect(20, 0, 30, 10), "b");
    auto* c = new CursorPane(side, CRect(0, 0, 10, 10), "c");
    ASSERT_EQ(c->GetGroup(), &further);
    Watcher watchA("watch a");
    watchA.SetCursor(a);

    EXPECT_TRUE(root->SetFocusCursor(a));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"a state 1", "watch a told"}));

    // The focus moves within the group: the old one is told first.
    EXPECT_TRUE(root->SetFocusCursor(b));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"a state 0", "watch a told", "b state 1"}));

    // To another group: the first group's current cursor keeps state 2.
    EXPECT_TRUE(root->SetFocusCursor(c));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"c state 1", "b state 2"}));
    EXPECT_EQ(b->GetState(), LCURSOR_STATE_GROUP_CURRENT);

    // A cursor that cannot be selected is refused and the focus stays.
    a->SetSelectable(false);
    EXPECT_FALSE(root->SetFocusCursor(a));
    EXPECT_FALSE(root->GetCrsGroup()->SetCurrent(a));
    EXPECT_TRUE(c->HasFocus());
    EXPECT_EQ(root->GetActiveGroup(), &further);
    EXPECT_TRUE(TakeEvents().empty());

    // Losing selectability while focused takes the focus away everywhere;
    // the active group stays.
    c->SetSelectable(false);
    c->CheckSelectable();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"b state 0", "c state 3"}));
    EXPECT_EQ(root->GetActiveGroup(), &further);
    EXPECT_EQ(further.GetCurrent(), nullptr);
    EXPECT_EQ(root->GetCrsGroup()->GetCurrent(), nullptr);

    // A destroyed cursor leaves its group and its listeners without a word.
    ASSERT_TRUE(root->SetFocusCursor(b));
    TakeEvents();
    Watcher watchB("watch b");
    watchB.SetCursor(b);
    b->Destroy();
    EXPECT_EQ(root->GetCrsGroup()->GetCurrent(), nullptr);
    EXPECT_EQ(watchB.GetCursor(), nullptr);
    EXPECT_TRUE(TakeEvents().empty());

    side->Destroy();
    watchA.SetCursor(nullptr);
}
