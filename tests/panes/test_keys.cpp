// Key translation and dispatch of a root pane window: Windows keys and
// characters become toolkit key codes with the modifiers held, offered in a
// fixed order to the focus cursor, its group, the key handlers and the owner.
#include "input_test_util.h"

#include "panes/LKeyManager.h"

using namespace input_test;

namespace {

// Notes every key it is offered; takes the ones it is told to.
class KeyRecorder : public LKeyHandler {
public:
    KeyRecorder(LPaneRoot* root, std::string name) : LKeyHandler(root), m_name(std::move(name)) {}

    bool OnKeyDown(LONG& key) override
    {
        down.push_back(key);
        Note(m_name + " down " + std::to_string(key));
        if (unlinkOnKey)
            UnlinkKeyHandler();
        return take;
    }
    bool OnKeyUp(LONG& key) override
    {
        up.push_back(key);
        Note(m_name + " up " + std::to_string(key));
        return take;
    }

    std::vector<LONG> down;
    std::vector<LONG> up;
    bool take = false;
    bool unlinkOnKey = false;

private:
    std::string m_name;
};

class FocusPane : public LPane, public LCursor {
public:
    FocusPane(LPane* parent, const RECT& rect, std::string name)
        : LPane(parent, rect), LCursor(this), m_name(std::move(name))
    {
    }
    bool OnKeyDown(LONG& key) override
    {
        Note(m_name + " down " + std::to_string(key));
        return take;
    }
    bool OnKeyUp(LONG& key) override
    {
        Note(m_name + " up " + std::to_string(key));
        return take;
    }
    using LPane::Redraw;
    bool take = false;

private:
    std::string m_name;
};

// An owner window that is a key handler too (frames and dialogs are).
class KeyOwnerWnd : public CWnd, public LKeyHandler {
public:
    bool OnKeyDown(LONG& key) override
    {
        Note("owner down " + std::to_string(key));
        return take;
    }
    bool take = false;
};

}  // namespace

TEST(KeyManager, TranslatesCharactersAndVirtualKeysByItsTable)
{
    struct Row {
        bool isChar;
        UINT value;
        LONG code;
    };
    const Row rows[] = {
        {true, 13, LKEY_ENTER},         {true, 27, LKEY_ESCAPE},          {true, 'a', LKEY_CHAR + 'a'},
        {true, 9, LKEY_CHAR + 9},        {true, 1, LKEY_CHAR + 1},        {true, 0xE9, LKEY_CHAR + 0xE9},
        {false, VK_SHIFT, LKEY_SHIFT},   {false, VK_CONTROL, LKEY_CONTROL}, {false, VK_PRIOR, LKEY_PAGEUP},
        {false, VK_NEXT, LKEY_PAGEDOWN}, {false, VK_UP, LKEY_UP},         {false, VK_DOWN, LKEY_DOWN},
        {false, VK_LEFT, LKEY_LEFT},     {false, VK_RIGHT, LKEY_RIGHT},   {false, VK_BACK, LKEY_BACKSPACE},
        {false, VK_DELETE, LKEY_DELETE}, {false, VK_F1, LKEY_F1},         {false, VK_F12, LKEY_F1 + 11},
        // Enter, Escape and Tab reach the panes as characters only.
        {false, VK_RETURN, LKEY_NONE},   {false, VK_ESCAPE, LKEY_NONE},   {false, VK_TAB, LKEY_NONE},
        {false, VK_HOME, LKEY_NONE},     {false, 'A', LKEY_NONE},         {false, VK_F13, LKEY_NONE},
        {false, 0, LKEY_NONE},
    };
    for (const Row& row : rows) {
        const LONG code = row.isChar ? g_keyManager.CharToKeyCode(row.value) : g_keyManager.VirtualKeyToKeyCode(row.value);
        EXPECT_EQ(code, row.code) << (row.isChar ? "char " : "vk ") << row.value;
    }
    int rowsInTable = 0;
    for (const _key_code_entry* e = g_keyManager.GetKeyTable(); e->keyCode >= 0; ++e)
        ++rowsInTable;
    EXPECT_EQ(rowsInTable, 22);
}

TEST_F(RootWindowTest, KeyMessagesAreTranslatedWithTheModifiersHeldAndNoneIsNeverDispatched)
{
    // Real key events: the platform makes WM_KEYDOWN, WM_CHAR and WM_KEYUP
    // and tracks the modifiers the root reads.
    KeyRecorder keys(root, "keys");
    struct Row {
        UINT vk;
        UINT modifiers;
        std::vector<LONG> down;   // key downs and characters, in order
        std::vector<LONG> up;
    };
    const Row rows[] = {
        {VK_UP, 0, {LKEY_UP}, {LKEY_UP}},
        {VK_RETURN, 0, {LKEY_ENTER}, {}},
        {VK_RETURN, PLATFORM_MOD_SHIFT, {LKEY_ENTER | LKEY_MOD_SHIFT}, {}},
        {VK_ESCAPE, 0, {LKEY_ESCAPE}, {}},
        {'A', 0, {LKEY_CHAR + 'a'}, {}},
        {'A', PLATFORM_MOD_SHIFT, {(LKEY_CHAR + 'A') | LKEY_MOD_SHIFT}, {}},
        {'A', PLATFORM_MOD_CONTROL, {(LKEY_CHAR + 1) | LKEY_MOD_CONTROL}, {}},
        {VK_TAB, 0, {LKEY_CHAR + 9}, {}},
        {VK_BACK, 0, {LKEY_BACKSPACE, LKEY_CHAR + 8}, {LKEY_BACKSPACE}},
        {VK_DELETE, PLATFORM_MOD_CONTROL, {LKEY_DELETE | LKEY_MOD_CONTROL}, {LKEY_DELETE | LKEY_MOD_CONTROL}},
        {VK_F5, PLATFORM_MOD_SHIFT, {(LKEY_F1 + 4) | LKEY_MOD_SHIFT}, {(LKEY_F1 + 4) | LKEY_MOD_SHIFT}},
        // The Shift key's own press counts it as held, its release not.
        {VK_SHIFT, 0, {LKEY_SHIFT | LKEY_MOD_SHIFT}, {LKEY_SHIFT}},
        {VK_HOME, PLATFORM_MOD_SHIFT, {}, {}},
    };
    for (const Row& row : rows) {
        keys.down.clear();
        keys.up.clear();
        ASSERT_TRUE(PlatformInputKey(row.vk, true, row.modifiers, false, Hwnd()));
        ASSERT_TRUE(PlatformInputKey(row.vk, false, row.modifiers, false, Hwnd()));
        EXPECT_EQ(keys.down, row.down) << "vk " << row.vk << " modifiers " << row.modifiers;
        EXPECT_EQ(keys.up, row.up) << "vk " << row.vk << " modifiers " << row.modifiers;
    }
}

TEST_F(RootWindowTest, KeysGoToTheFocusCursorItsGroupTheHandlersAndTheOwnerUntilOneTakesThem)
{
    KeyOwnerWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPED, CRect(0, 0, 100, 100), nullptr, 0));
    LPaneRoot* ownedRoot = new LPaneRoot(&owner, CRect(0, 0, 100, 100));
    ownedRoot->OnCreated(NullDataStream);

    auto* left = new FocusPane(ownedRoot, CRect(0, 0, 10, 10), "left");
    auto* right = new FocusPane(ownedRoot, CRect(20, 0, 30, 10), "right");
    KeyRecorder first(ownedRoot, "first");
    KeyRecorder second(ownedRoot, "second");
    ASSERT_TRUE(ownedRoot->SetFocusCursor(left));

    // Nobody takes it: everyone in order, the group moving the focus on Right.
    ownedRoot->GetCrsGroup()->SetArrowKeys(true);
    LONG key = LKEY_RIGHT;
    EXPECT_FALSE(ownedRoot->DispatchKeyDown(key));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"left down 3", "first down 3", "second down 3", "owner down 3"}));
    EXPECT_TRUE(right->HasFocus());
    ownedRoot->GetCrsGroup()->SetArrowKeys(false);

    struct Row {
        const char* taker;
        std::vector<std::string> offered;
    };
    const Row rows[] = {
        {"cursor", {"right down 1024"}},
        {"first", {"right down 1024", "first down 1024"}},
        {"owner", {"right down 1024", "first down 1024", "second down 1024", "owner down 1024"}},
    };
    for (const Row& row : rows) {
        const std::string taker = row.taker;
        right->take = taker == "cursor";
        first.take = taker == "first";
        owner.take = taker == "owner";
        key = LKEY_CHAR;
        EXPECT_TRUE(ownedRoot->DispatchKeyDown(key)) << taker;
        EXPECT_EQ(TakeEvents(), row.offered) << taker;
    }

    // Key up goes the same way; a handler may leave the list meanwhile.
    right->take = first.take = owner.take = false;
    first.unlinkOnKey = true;
    key = LKEY_CHAR;
    ownedRoot->DispatchKeyDown(key);
    ownedRoot->DispatchKeyUp(key);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"right down 1024", "first down 1024", "second down 1024",
                                                      "owner down 1024", "right up 1024", "second up 1024"}));

    // Without a focus cursor the handlers come first; -1 reaches nobody.
    ownedRoot->ClearCursors();
    key = LKEY_NONE;
    EXPECT_FALSE(g_keyManager.SendKeyDown(ownedRoot, key));
    EXPECT_FALSE(g_keyManager.SendKeyDown(nullptr, key = LKEY_UP));
    EXPECT_TRUE(TakeEvents().empty());

    delete ownedRoot;
    EXPECT_EQ(second.GetOwnerRoot(), nullptr);
    EXPECT_FALSE(static_cast<LObjLinker<LKeyHandler>&>(second).IsLinked());
    owner.DestroyWindow();
}
