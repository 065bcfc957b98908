// Popup menus through the platform's menu runner: what a script builds, the
// check of the current item, the owner-drawn items, the 100 ms guard, the
// capture afterwards and an owner that goes while its menu is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "input_test_util.h"
#include "panes/LGraphPort.h"
#include "panes/LPopupMenu.h"
#include "panes_test_util.h"

using namespace input_test;

namespace {

// An item that takes its own id as command.
class CommandItem : public LPopupMenuItem {
public:
    using LPopupMenuItem::LPopupMenuItem;
    // Compares the id with the item's own and returns false for a foreign one, so a false answer
    // means the command was not taken here. Only a match leaves a note, which the tests later read
    // back through TakeEvents.
    bool OnCommand(UINT id, LPopupMenuOwner*) override
    {
        if (id != GetId())
            return false;
        Note("command " + std::string(GetText().GetText()));
        return true;
    }
    static LPopupMenuItem* Create(LDataStream& stream, LPopupMenu* menu)
    {
        // The id comes before the text in the script, as in Item(...).Int32(1).Pointer(kOne). The
        // constructor needs the text first, so the id waits in a local; reading the two in the
        // other order would misread the stream.
        const LONG id = ReadScriptInt32(stream);
        auto* item = new CommandItem(menu, ReadScriptPtr<const char*>(stream));
        item->SetId(static_cast<UINT>(id));
        return item;
    }
};

// Reads nothing from the stream, so a script must put no operands after it; the next byte has to
// be the next op.
LPopupMenuItem* NoItem(LDataStream&, LPopupMenu*)
{
    return nullptr;
}

class MenuOwnerPane : public LPane, public LPopupMenuOwner {
public:
    MenuOwnerPane(LPane* parent, const RECT& rect) : LPane(parent, rect), LPopupMenuOwner(this) {}
    ~MenuOwnerPane() override { Note("owner destroyed"); }
    LONG GetCurrentItemId() override { return current; }
    void OnMenuOpen(LPopupMenu*) override { Note("open"); }
    // Notes the event before handing on to the base, so the base's own closing work still runs and
    // "close" stands ahead of anything it may lead to.
    void OnMenuClose(LPopupMenu* menu) override
    {
        Note("close");
        LPopupMenuOwner::OnMenuClose(menu);
    }
    // -1 means that no item is current, so no item gets a check mark.
    LONG current = -1;
};

// What the runner saw of one item.
struct SeenItem {
    // Text and values are copied out of the session, so the tests can compare them after Popup has
    // returned without touching the menu again.
    std::string text;
    UINT id;
    bool checked;
    bool popup;
    SIZE size;
    std::vector<SeenItem> sub;
};

// Walks one menu level by position and calls itself for an item with a submenu, so the result has
// the same nesting as the menu.
std::vector<SeenItem> Collect(const PlatformMenuSession& s, HMENU menu)
{
    std::vector<SeenItem> items;
    for (int i = 0; i < s.ItemCount(menu); ++i) {
        PlatformMenuSession::Item item{};
        s.GetItem(menu, i, &item);
        // The item data of a menu entry is the LPopupMenuItem behind it; an entry without one is
        // listed as "?" instead of being dereferenced.
        auto* ours = reinterpret_cast<LPopupMenuItem*>(item.itemData);
        SeenItem seen{ours ? ours->GetText().GetText() : "?", item.id, (item.flags & MF_CHECKED) != 0,
                      (item.flags & MF_POPUP) != 0, item.size, {}};
        if (item.submenu)
            seen.sub = Collect(s, item.submenu);
        items.push_back(seen);
    }
    return items;
}

// Stands in for the platform's menu loop while it exists: Popup calls Run, which records what the
// menu holds and returns the chosen id at once. It has to be a local of the test, declared before
// the first Popup, because its destructor puts the previous runner back.
class TestRunner : public PlatformMenuRunner {
public:
    TestRunner() { m_previous = PlatformSetMenuRunner(this); }
    ~TestRunner() override { PlatformSetMenuRunner(m_previous); }

    UINT Run(const PlatformMenuSession& session) override
    {
        ++runs;
        point = session.Point();
        // Owner and items are recorded before the callback runs, since the callback may destroy
        // the owner.
        shownOwner = LPopupMenuOwner::GetShownMenuOwner();
        items = Collect(session, session.Menu());
        // Calling an empty std::function throws, so tests that set no callback skip this step.
        if (during)
            during(session);
        return choice;
    }

    int runs = 0;
    // The id that Run reports as chosen; 0 stands for a menu closed without a choice.
    UINT choice = 0;
    POINT point{};
    LPopupMenuOwner* shownOwner = nullptr;
    std::vector<SeenItem> items;
    std::function<void(const PlatformMenuSession&)> during;

private:
    PlatformMenuRunner* m_previous;
};

// Scripts carry the address of a text, not its characters, so the texts have static storage and
// outlast every menu built from them.
const char kOne[] = "One";
const char kTwo[] = "Two";
const char kMore[] = "More";
const char kThree[] = "Three";
const char kFour[] = "Four";

class PopupMenuTest : public RootWindowTest {
protected:
    void SetUp() override
    {
        RootWindowTest::SetUp();
        owner = new MenuOwnerPane(root, CRect(20, 30, 170, 50));   // 150 wide
        // The pane is constructed directly rather than by a pane script, so the creation call is
        // made by hand, with an empty stream.
        owner->OnCreated(NullDataStream);
        // A nested script adds to the menu of the level that runs it.
        nested.Item(&CommandItem::Create).Int32(4).Pointer(kFour);
        nested.End();
        // The menu op has to come first in a level: an item op with no menu yet ends the level.
        script.Menu(&LPopupMenu::Create);
        script.Item(&CommandItem::Create).Int32(1).Pointer(kOne);
        script.Item(&NoItem);   // skipped
        script.Item(&CommandItem::Create).Int32(2).Pointer(kTwo);
        // The End after "Three" closes the submenu's level only. The nested script that follows
        // therefore adds "Four" to the outer menu, which ends up with One, Two, More and Four.
        script.SubMenuItem(kMore).Menu(&LPopupMenu::Create);
        script.Item(&CommandItem::Create).Int32(3).Pointer(kThree).End();
        script.Script(nested.GetBytes());
        script.End();
        // Drops what the setup itself has noted, so a test sees its own events alone.
        TakeEvents();
    }

    MenuOwnerPane* owner = nullptr;
    LPopupMenuScriptBuilder nested;
    LPopupMenuScriptBuilder script;
};

}  // namespace

TEST_F(PopupMenuTest, ScriptBuildsTheMenuWithTheCurrentItemCheckedAndTheChoiceGoesToItsItem)
{
    TestRunner runner;
    // Id 3 lies in the submenu, so both the check mark and the chosen command have to be looked up
    // below the top level.
    runner.choice = 3;
    owner->current = 3;
    owner->Popup(script.GetBytes(), 0);
    ASSERT_EQ(runner.runs, 1);
    ASSERT_EQ(runner.items.size(), 4u);
    EXPECT_EQ(runner.items[0].text, "One");
    EXPECT_EQ(runner.items[1].text, "Two");
    EXPECT_EQ(runner.items[2].text, "More");
    EXPECT_EQ(runner.items[3].text, "Four");
    EXPECT_EQ(runner.items[0].id, 1u);
    EXPECT_TRUE(runner.items[2].popup);
    ASSERT_EQ(runner.items[2].sub.size(), 1u);
    EXPECT_EQ(runner.items[2].sub[0].text, "Three");
    EXPECT_TRUE(runner.items[2].sub[0].checked);
    // The check mark belongs to the nested item alone; its parent "More" stays unchecked.
    for (const SeenItem& item : runner.items)
        EXPECT_FALSE(item.checked) << item.text;
    // The items take the owner's width; the height is the toolkit's.
    EXPECT_EQ(runner.items[0].size.cx, 150);
    EXPECT_EQ(runner.items[0].size.cy, 14);
    EXPECT_EQ(runner.items[2].sub[0].size.cx, 150);
    // At the owner's bottom-left corner on the screen.
    POINT corner{20, 50};
    ::ClientToScreen(Hwnd(), &corner);
    EXPECT_EQ(Str(runner.point), Str(corner));
    EXPECT_EQ(runner.shownOwner, owner);
    EXPECT_EQ(LPopupMenuOwner::GetShownMenuOwner(), nullptr);
    // The command arrives after "close", so a command handler runs when the menu is no longer
    // shown.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"open", "close", "command Three"}));
}

TEST_F(PopupMenuTest, NoCheckForCurrentIdMinusOneAndNarrowOwnersKeepTheToolkitWidth)
{
    TestRunner runner;
    owner->current = -1;
    // An owner 60 wide still gets items 100 wide, while the 150 of the setup was taken over: the
    // wider of the two wins.
    owner->Resize(60, 20, false);
    owner->Popup(script.GetBytes(), 0);
    ASSERT_EQ(runner.items.size(), 4u);
    for (const SeenItem& item : runner.items) {
        EXPECT_FALSE(item.checked) << item.text;
        EXPECT_EQ(item.size.cx, 100) << item.text;
    }
    EXPECT_FALSE(runner.items[2].sub[0].checked);
    // Nothing chosen: nothing commanded.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"open", "close"}));
}

TEST_F(PopupMenuTest, AMenuDoesNotReopenWithinAHundredMillisecondsOfClosing)
{
    TestClock clock;
    TestRunner runner;
    struct Step {
        DWORD after;
        int runs;
    };
    // Each step waits, then tries again; the guard counts from the last close.
    const Step steps[] = {{0, 1}, {50, 1}, {50, 1}, {1, 2}, {100, 2}, {101, 3}};
    // The second and third tries come 50 and 100 ms after the close and are refused; at 101 ms the
    // menu opens. Refused tries do not restart the count, or the fourth would fail too. After the
    // refusal at 100 ms the last try is 201 ms from the second close.
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "after " << s.after << " ms");
        PlatformAdvanceClock(s.after);
        owner->Popup(script.GetBytes(), 0);
        EXPECT_EQ(runner.runs, s.runs);
    }
}

TEST_F(PopupMenuTest, CaptureIsCancelledAfterTheMenuEvenWhenItStaysShut)
{
    TestClock clock;
    TestRunner runner;
    auto* button = Make<HandlerPane>("button", root, CRect(0, 60, 40, 80), RGB(0, 0, 0));
    button->requestCapture = true;
    // The clock stands still between the rounds, so the second Popup falls within the guard time
    // and never reaches the runner, which the final run count of 1 confirms.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "shown" : "kept shut by the guard");
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 5, 65);
        ASSERT_EQ(LMouseHandler::GetCaptureHolder(), button);
        // Drops the events of the press, so the counts below cover Popup alone.
        TakeEvents();
        owner->Popup(script.GetBytes(), 0);
        EXPECT_EQ(LMouseHandler::GetCaptureHolder(), nullptr);
        // Cancelled once, by the menu taking the mouse or after it.
        const std::vector<std::string> events = TakeEvents();
        EXPECT_EQ(std::count(events.begin(), events.end(), "button cancel"), 1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "button end"), 1);
    }
    EXPECT_EQ(runner.runs, 1);
}

TEST_F(PopupMenuTest, OwnerDestroyedWhileItsMenuIsOpenIsNotUsedAfterwards)
{
    TestRunner runner;
    runner.choice = 1;
    runner.during = [this](const PlatformMenuSession&) {
        owner->Destroy();   // as a strip rebuild on the UI tick would
        owner = nullptr;
    };
    // The callback clears the fixture's pointer, so the call goes through a copy of it.
    MenuOwnerPane* showing = owner;
    showing->Popup(script.GetBytes(), 0);
    EXPECT_EQ(runner.runs, 1);
    // Neither "close" nor a command follows, although the runner returns 1, the id of an existing
    // item.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"open", "owner destroyed"}));
    EXPECT_EQ(LPopupMenuOwner::GetShownMenuOwner(), nullptr);
}

TEST_F(PopupMenuTest, ItemsAreOwnerDrawnWithSelectionCheckMarkAndSubmenuArrow)
{
    TestRunner runner;
    owner->current = 2;
    LGraphPortOffScr port(nullptr, SIZE{150, 14});
    const CRect rect(0, 0, 150, 14);
    struct Picture {
        int pos;
        bool selected;
        COLORREF back;
        COLORREF ink;
        bool mark;   // a check mark or an arrow near the right edge
    };
    std::vector<std::pair<Picture, std::vector<COLORREF>>> pictures;
    runner.during = [&](const PlatformMenuSession& s) {
        const Picture cases[] = {
            {0, false, RGB(255, 255, 255), RGB(0, 0, 0), false},
            {0, true, RGB(0, 0, 255), RGB(255, 255, 255), false},
            {1, false, RGB(255, 255, 255), RGB(0, 0, 0), true},    // checked
            {2, true, RGB(0, 0, 255), RGB(255, 255, 255), true},   // the submenu's arrow
        };
        for (const Picture& c : cases) {
            // A colour that no case expects fills the port first, so a pixel the item leaves
            // unpainted shows up in the final sum.
            panes_test::Fill(port, RGB(9, 9, 9));
            // A failed ASSERT leaves just this lambda, not the test; the check for four pictures
            // after Popup catches the early exit.
            ASSERT_TRUE(s.PaintItem(s.Menu(), c.pos, c.selected, port.GetDC()->GetSafeHdc(), rect));
            std::vector<COLORREF> right;
            // Samples a strip 10 pixels wide over the full height of 14, 140 pixels in all, where
            // the check mark or arrow is drawn.
            for (int y = 0; y < 14; ++y)
                for (int x = 138; x < 148; ++x)
                    right.push_back(panes_test::PixelAt(port, x, y));
            pictures.push_back({c, right});
        }
        // The whole menu as it shows, the submenu item selected, for review.
        LGraphPortOffScr menu(nullptr, SIZE{150, 4 * 14});
        for (int pos = 0; pos < 4; ++pos)
            s.PaintItem(s.Menu(), pos, pos == 2, menu.GetDC()->GetSafeHdc(), CRect(0, pos * 14, 150, pos * 14 + 14));
        panes_test::SaveScreenshot(menu, "menu.png");
    };
    owner->Popup(script.GetBytes(), 0);
    ASSERT_EQ(pictures.size(), 4u);
    for (const auto& [c, right] : pictures) {
        SCOPED_TRACE(testing::Message() << "item " << c.pos << (c.selected ? " selected" : ""));
        int ink = 0;
        int back = 0;
        for (COLORREF px : right) {
            ink += px == c.ink;
            back += px == c.back;
        }
        EXPECT_GT(back, 0);
        // Ink in the strip has to appear exactly when the case expects a mark, so a stray mark
        // fails as well as an absent one.
        EXPECT_EQ(ink > 0, c.mark);
        EXPECT_EQ(ink + back, static_cast<int>(right.size()));   // nothing else there
    }
}

TEST_F(PopupMenuTest, MenuScriptLevelsEndAtTheirEndByteAndSkipNullFactories)
{
    LPopupMenuScriptBuilder bad;
    bad.Item(&CommandItem::Create).Int32(9).Pointer(kOne);   // no menu yet: ends the level
    EXPECT_EQ(LDataStreamPUMenu::BuildMenu(bad.GetBytes(), owner), nullptr);
    EXPECT_EQ(LDataStreamPUMenu::BuildMenu(nullptr, owner), nullptr);

    LPopupMenu* menu = LDataStreamPUMenu::BuildMenu(script.GetBytes(), owner);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetItems().GetCount(), 4);
    // With true the search goes down into submenus and finds "Three"; with false it stays at the
    // top level, where id 3 does not occur.
    EXPECT_NE(menu->FindItem(3, true), nullptr);
    EXPECT_EQ(menu->FindItem(3, false), nullptr);
    // This menu came straight from BuildMenu and not through Popup, so the test has to give it
    // back itself.
    menu->Release();
}
