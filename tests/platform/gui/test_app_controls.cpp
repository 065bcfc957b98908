// Standard controls: what notifies (the user's actions) and what does not
// (the program's changes), and each control's own rules.
#include "tests/platform/gui/app_test_util.h"

#include <QClipboard>
#include <QGuiApplication>

#include <functional>

namespace {

// Host's constructor and Create both ask for the template by this number, so all three uses have
// to agree.
constexpr UINT kHost = 960;
// The fixed underlying type int lets the ids go straight into the int half of a notice pair. They
// count up from 2001, so kReadOnly is 2011.
enum : int {
    kPush = 2001,
    kCheck,
    kRadioA,
    kRadioB,
    kEdit,
    kCombo,
    kTab,
    kProgress,
    kLabel,
    kNarrow,
    kReadOnly,
};

// The styles carry the tests. WS_GROUP on A opens the radio run and WS_GROUP on kEdit closes it,
// so A and B exclude each other. kNarrow lacks ES_AUTOHSCROLL on purpose, the combo box has no
// CBS_SORT and so keeps the order of adding, and the progress bar starts without PBS_MARQUEE.
const PlatformDlgItem kItems[] = {
    {WC_BUTTONA, kPush, "Push", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 10, 10, 50, 14},
    {WC_BUTTONA, kCheck, "Check", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 10, 30, 50, 10},
    {WC_BUTTONA, kRadioA, "A", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 10, 44, 30, 10},
    {WC_BUTTONA, kRadioB, "B", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 45, 44, 30, 10},
    {WC_EDITA, kEdit, "", WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_BORDER | ES_AUTOHSCROLL, 0, 10, 58, 100, 14},
    {WC_COMBOBOXA, kCombo, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 10, 76, 80, 60},
    {WC_TABCONTROLA, kTab, "", WS_VISIBLE | WS_TABSTOP, 0, 120, 10, 100, 60},
    {PROGRESS_CLASSA, kProgress, "", WS_VISIBLE | WS_BORDER | PBS_SMOOTH, 0, 120, 76, 100, 10},
    {WC_STATICA, kLabel, "Label", WS_VISIBLE | SS_LEFT, 0, 120, 90, 60, 8},
    {WC_EDITA, kNarrow, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 10, 96, 20, 14},
    {WC_EDITA, kReadOnly, "fixed", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_READONLY, 0, 40, 96, 40, 14},
};
const PlatformDialogResource kTemplate(
    {kHost, "Controls", WS_POPUP | WS_CAPTION, 0, 240, 120, kItems, static_cast<int>(std::size(kItems))});

// Records every notice its controls send.
class Host : public CDialog {
    // Focus changes are told as well; the table leaves them out.
    static bool FocusNotice(int id, UINT code)
    {
        // Notification codes mean something only per kind of control: CBN_SETFOCUS is 3 while
        // EN_SETFOCUS is 0x100. The id therefore has to pick which pair to compare with.
        if (id == kCombo)
            return code == CBN_SETFOCUS || code == CBN_KILLFOCUS;
        if (id == kEdit || id == kNarrow || id == kReadOnly)
            return code == EN_SETFOCUS || code == EN_KILLFOCUS;
        // Buttons and the other controls are not filtered, so a focus notice from one of them
        // would be recorded and fail the row that caused it.
        return false;
    }

public:
    Host() : CDialog(kHost) {}
    std::vector<std::pair<int, UINT>> notices;   // (control id, code)

protected:
    // Overriding WindowProc catches notices before the message map is searched, so Host needs no
    // handler for each control.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A control's WM_COMMAND carries its window handle in lParam; menu and accelerator
        // commands carry zero there and are left out. The low word of wParam is the id, the high
        // word the code.
        if (message == WM_COMMAND && lParam != 0 && !FocusNotice(LOWORD(wParam), HIWORD(wParam)))
            notices.emplace_back(LOWORD(wParam), HIWORD(wParam));
        // Tab notices come this way. The header belongs to the sender and is good only during the
        // message, so id and code are copied out. The code stays unsigned, as the TCN_ constants
        // are.
        if (message == WM_NOTIFY) {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
            notices.emplace_back(static_cast<int>(hdr->idFrom), hdr->code);
        }
        // Recording swallows nothing: the base class still answers, and its answer to
        // TCN_SELCHANGING decides whether the tab may change.
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

// GoogleTest builds a new fixture for each test, so every test starts from a fresh dialog with
// nothing selected by an earlier one. Click, Key and Type play the user; Send plays the program.
class Controls : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A failure here leaves SetUp at once and skips the test body, but TearDown still runs,
        // which is why that asks IsWindow first.
        ASSERT_TRUE(host.Create(kHost));
        host.ShowWindow(SW_SHOW);
        for (const char* s : {"alpha", "beta", "gamma"})
            ::SendMessage(Item(kCombo), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        for (const char* s : {"One", "Two", "Three"}) {
            // Index 99 lies past the last tab, so each one is appended and the order stays One,
            // Two, Three. The const_cast is needed because pszText is not const, though inserting
            // only reads it.
            TCITEM item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(s), 0, -1, 0};
            ::SendMessage(Item(kTab), TCM_INSERTITEM, 99, reinterpret_cast<LPARAM>(&item));
        }
        PlatformProcessEvents();
        // Creating, filling and showing the dialog may have sent notices. Pending events are run
        // first, so that late ones are dropped here too and do not land in a test.
        host.notices.clear();
    }
    void TearDown() override
    {
        if (::IsWindow(host.m_hWnd))
            host.DestroyWindow();
        AppTest::TearDown();
    }
    HWND Item(int id) { return ::GetDlgItem(host.m_hWnd, id); }
    // Points are in the control's client area. A negative y stands for half the height, which
    // suits buttons and the combo box. The tab control needs an explicit y, since its middle lies
    // well below the row of tabs.
    void Click(int id, int x = 3, int y = -1)
    {
        CRect rc;
        ::GetClientRect(Item(id), &rc);
        if (y < 0)
            y = rc.Height() / 2;
        PlatformInputMouse(Item(id), PlatformMouse::LeftDown, x, y);
        PlatformInputMouse(Item(id), PlatformMouse::LeftUp, x, y);
        PlatformProcessEvents();
    }
    // No window is named, so the key goes by the focus: callers set it first. Events are run only
    // after both press and release are queued.
    void Key(UINT vk, UINT mods = 0)
    {
        PlatformInputKey(vk, true, mods);
        PlatformInputKey(vk, false, mods);
        PlatformProcessEvents();
    }
    void Type(const char* text)
    {
        // The cast keeps bytes above 127 from turning negative where char is signed. Only
        // characters are sent here, with no key press or release around them.
        for (const char* p = text; *p; ++p)
            PlatformInputChar(static_cast<unsigned char>(*p));
        PlatformProcessEvents();
    }
    LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return ::SendMessage(Item(id), message, wParam, lParam);
    }

    Host host;
};

using Notices = std::vector<std::pair<int, UINT>>;

}   // namespace

// Each row performs one action and compares the full list of notices, so a missing, extra or
// reordered one fails. The rows share one dialog and run in order; those that need a certain
// selection set it themselves, because earlier rows leave theirs behind.
TEST_F(Controls, OnlyTheUsersActionsNotify)
{
    apptest::MenuScript menus;   // the combo box's list
    struct Case {
        const char* what;
        std::function<void()> act;
        Notices want;
    };
    const Case cases[] = {
        {"push clicked", [&] { Click(kPush); }, {{kPush, BN_CLICKED}}},
        {"push by Space", [&] { ::SetFocus(Item(kPush)); Key(VK_SPACE); }, {{kPush, BN_CLICKED}}},
        {"push pressed and let go outside", [&] {
             // The button is 50 units wide, 50 * 6 / 4 = 75 pixels, so x 300 is well outside it.
             // Letting go there must cancel the click.
             PlatformInputMouse(Item(kPush), PlatformMouse::LeftDown, 3, 3);
             PlatformInputMouse(Item(kPush), PlatformMouse::Move, 300, 3);
             PlatformInputMouse(Item(kPush), PlatformMouse::LeftUp, 300, 3);
         }, {}},
        {"check clicked", [&] { Click(kCheck); }, {{kCheck, BN_CLICKED}}},
        {"check set", [&] { Send(kCheck, BM_SETCHECK, BST_CHECKED); }, {}},
        {"radio clicked", [&] { Click(kRadioB); }, {{kRadioB, BN_CLICKED}}},
        {"radio set", [&] { Send(kRadioA, BM_SETCHECK, BST_CHECKED); }, {}},
        {"edit typed", [&] { ::SetFocus(Item(kEdit)); host.notices.clear(); Type("x"); },
         {{kEdit, EN_UPDATE}, {kEdit, EN_CHANGE}}},
        {"edit text set", [&] { ::SetWindowText(Item(kEdit), "set"); }, {}},
        {"edit selection replaced", [&] { Send(kEdit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("r")); }, {}},
        {"edit limit and selection", [&] { Send(kEdit, EM_LIMITTEXT, 5); Send(kEdit, EM_SETSEL, 0, -1); }, {}},
        {"read-only edit typed", [&] { ::SetFocus(Item(kReadOnly)); host.notices.clear(); Type("x"); }, {}},
        {"combo selection set", [&] { Send(kCombo, CB_SETCURSEL, 1); }, {}},
        {"combo string selected", [&] { Send(kCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("al")); }, {}},
        {"combo Down key", [&] { ::SetFocus(Item(kCombo)); host.notices.clear(); Key(VK_DOWN); },
         {{kCombo, CBN_SELCHANGE}}},
        {"combo Down at the end", [&] { Send(kCombo, CB_SETCURSEL, 2); ::SetFocus(Item(kCombo)); host.notices.clear(); Key(VK_DOWN); }, {}},
        {"combo typed", [&] { Send(kCombo, CB_SETCURSEL, 0); ::SetFocus(Item(kCombo)); host.notices.clear(); Type("g"); },
         {{kCombo, CBN_SELCHANGE}}},
        {"combo chosen from its list", [&] {
             // The selection has to start away from beta, or choosing it would be no change and
             // give no CBN_SELCHANGE.
             Send(kCombo, CB_SETCURSEL, 0);
             // The script needs its answer before the click, because the click is what opens the
             // list.
             menus.choose = "beta";
             Click(kCombo);
         }, {{kCombo, CBN_DROPDOWN}, {kCombo, CBN_SELCHANGE}, {kCombo, CBN_CLOSEUP}}},
        {"tab selected", [&] { Send(kTab, TCM_SETCURSEL, 2); Send(kTab, TCM_SETCURFOCUS, 1); }, {}},
        {"tab clicked", [&] {
             // Starting on the first tab makes the click on the third a real change, so both tab
             // notices are due.
             Send(kTab, TCM_SETCURSEL, 0);
             RECT rc{};
             // The tab's width depends on its text and font, so its place is asked for and the
             // click goes 3 pixels inside its corner.
             Send(kTab, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rc));
             Click(kTab, rc.left + 3, rc.top + 3);
         }, {{kTab, TCN_SELCHANGING}, {kTab, TCN_SELCHANGE}}},
        {"tab Left key", [&] { Send(kTab, TCM_SETCURSEL, 1); ::SetFocus(Item(kTab)); Key(VK_LEFT); },
         {{kTab, TCN_SELCHANGING}, {kTab, TCN_SELCHANGE}}},
        {"progress moved", [&] { Send(kProgress, PBM_SETPOS, 40); Send(kProgress, PBM_STEPIT); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whatever the previous row left must not count for this one. Some rows clear once more
        // after their own preparation, so that only the last step is judged.
        host.notices.clear();
        c.act();
        EXPECT_EQ(host.notices, c.want);
    }
    // What the actions did.
    EXPECT_EQ(Send(kCombo, CB_GETCURSEL), 1);   // beta, chosen last
    EXPECT_EQ(Send(kTab, TCM_GETCURSEL), 0);    // Left from 1
    // An empty notice list alone would not show that the typed x was refused; the unchanged text
    // does.
    EXPECT_EQ(apptest::TextOf(Item(kReadOnly)), "fixed");
}

// The check box toggles with each click, a radio click also clears its neighbour in the run, and
// the push button keeps no check state at all.
TEST_F(Controls, ButtonsCheckAsTheirKindSays)
{
    Click(kCheck);
    EXPECT_EQ(Send(kCheck, BM_GETCHECK), BST_CHECKED);
    Click(kCheck);
    EXPECT_EQ(Send(kCheck, BM_GETCHECK), BST_UNCHECKED);
    Click(kRadioA);
    Click(kRadioB);
    EXPECT_EQ(Send(kRadioA, BM_GETCHECK), BST_UNCHECKED);
    EXPECT_EQ(Send(kRadioB, BM_GETCHECK), BST_CHECKED);
    Click(kRadioB);   // an auto radio button stays checked
    EXPECT_EQ(Send(kRadioB, BM_GETCHECK), BST_CHECKED);
    Click(kPush);
    EXPECT_EQ(Send(kPush, BM_GETCHECK), BST_UNCHECKED);
    // A disabled button takes no clicks.
    ::EnableWindow(Item(kCheck), FALSE);
    // The clicks above were recorded, so the list has to be emptied before it can show that the
    // disabled box sent nothing.
    host.notices.clear();
    Click(kCheck);
    EXPECT_TRUE(host.notices.empty());
}

// The search begins one past the given index. After 1, "A" passes over Banana at 2 and finds
// avocado at 3; after 3 it wraps to Apple at 0. After 2, "ban" tries 3, 0 and 1 before it comes
// back to 2. An empty text is a prefix of every string, so from -1 it finds item 0.
TEST_F(Controls, SelectStringSearchesAfterTheIndexByPrefixIgnoringCaseAndWraps)
{
    // The three strings from SetUp would shift the indexes expected below.
    Send(kCombo, CB_RESETCONTENT);
    EXPECT_EQ(Send(kCombo, CB_GETCURSEL), CB_ERR);
    for (const char* s : {"Apple", "apricot", "Banana", "avocado"})
        Send(kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    struct Case {
        int after;
        const char* text;
        int found;
    };
    const Case cases[] = {
        {-1, "a", 0}, {0, "a", 1}, {1, "A", 3}, {3, "a", 0},   // wraps to the top
        {2, "ban", 2},                                          // round to itself
        {-1, "AV", 3}, {-1, "", 0}, {7, "b", 2},                // past the end: from the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.after << " " << c.text);
        EXPECT_EQ(Send(kCombo, CB_SELECTSTRING, static_cast<WPARAM>(c.after), reinterpret_cast<LPARAM>(c.text)), c.found);
        // The message must select what it found as well as return it. The last row leaves Banana,
        // index 2, selected, which the failed search further down relies on.
        EXPECT_EQ(Send(kCombo, CB_GETCURSEL), c.found);
    }
    // Not found: the selection stays.
    EXPECT_EQ(Send(kCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("x")), CB_ERR);
    EXPECT_EQ(Send(kCombo, CB_GETCURSEL), 2);
    // The exact search ignores case as well but needs the whole string: "APPLE" finds Apple, while
    // the prefix "App" finds nothing.
    EXPECT_EQ(Send(kCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("APPLE")), 0);
    EXPECT_EQ(Send(kCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("App")), CB_ERR);
}

// Selection and item data belong to the string, not to its index. Inserting "first" at 0 moves
// beta from 1 to 2 together with its selection and 0xBEEF; deleting "first" brings it back to 1.
TEST_F(Controls, ComboItemsKeepDataAndTheSelectionFollowsInsertsAndDeletes)
{
    CComboBox combo;
    // The handle is only borrowed, so that the wrapper's methods can be called on the dialog's
    // combo box.
    combo.m_hWnd = Item(kCombo);
    combo.SetCurSel(1);   // beta
    EXPECT_EQ(combo.SetItemData(1, 0xBEEF), CB_OKAY);
    EXPECT_EQ(combo.InsertString(0, "first"), 0);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(combo.GetItemData(2), 0xBEEFu);
    EXPECT_EQ(combo.PlatformGetLBText(2), "beta");
    EXPECT_EQ(combo.InsertString(9, "bad"), CB_ERR);
    // DeleteString answers how many strings remain. Three plus "first" made four, the insert at 9
    // was refused, and so three are left.
    EXPECT_EQ(combo.DeleteString(0), 3);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.DeleteString(1), 2);   // the selected one: none left selected
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.SetCurSel(5), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    // GetItemData returns an unsigned value, so the error code needs the same cast to compare
    // equal.
    EXPECT_EQ(combo.GetItemData(9), static_cast<DWORD_PTR>(CB_ERR));
    combo.m_hWnd = nullptr;   // the dialog owns the window
}

// The steps build on each other: every expected text is the starting point of the next step, and
// the limit of 4 stays in force for the typing and both pastes.
TEST_F(Controls, EditTypingFollowsTheLimitTheBoxAndTheSystemsKeys)
{
    const HWND edit = Item(kEdit);
    ::SetFocus(edit);
    Send(kEdit, EM_LIMITTEXT, 4);
    ::SetWindowText(edit, "longer than four");   // the program is not limited
    EXPECT_EQ(apptest::TextOf(edit), "longer than four");
    ::SetWindowText(edit, "ab");
    // The caret goes behind "ab", so typing appends. With a limit of 4 only c and d fit; e and f
    // are dropped.
    Send(kEdit, EM_SETSEL, 2, 2);
    Type("cdef");
    EXPECT_EQ(apptest::TextOf(edit), "abcd");
    // Control characters other than Backspace insert nothing.
    Key('B', PLATFORM_MOD_CONTROL);
    Key('E', PLATFORM_MOD_CONTROL);
    EXPECT_EQ(apptest::TextOf(edit), "abcd");
    Key(VK_BACK);
    EXPECT_EQ(apptest::TextOf(edit), "abc");
    Key(VK_HOME);
    // Shift+Right from the start selects the a, so Delete removes the selection and leaves "bc".
    Key(VK_RIGHT, PLATFORM_MOD_SHIFT);
    Key(VK_DELETE);
    EXPECT_EQ(apptest::TextOf(edit), "bc");
    // One level of undo: a second undo brings the change back.
    Send(kEdit, EM_UNDO);
    EXPECT_EQ(apptest::TextOf(edit), "abc");
    Send(kEdit, EM_UNDO);
    EXPECT_EQ(apptest::TextOf(edit), "bc");
    // Clipboard: copy, cut, paste (cut to what still fits the limit).
    Send(kEdit, EM_SETSEL, 0, -1);
    Send(kEdit, WM_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "bc");
    Send(kEdit, EM_SETSEL, 2, 2);
    // A single-line edit takes the paste only up to the line break, here "xyz". Behind "bc" there
    // is room for two characters under the limit of 4, which gives "bcxy".
    QGuiApplication::clipboard()->setText("xyz\nnext line");
    Key('V', PLATFORM_MOD_CONTROL);
    EXPECT_EQ(apptest::TextOf(edit), "bcxy");
    Send(kEdit, EM_SETSEL, 0, 1);
    Send(kEdit, WM_CUT);
    EXPECT_EQ(apptest::TextOf(edit), "cxy");
    Send(kEdit, EM_SETSEL, 0, 1);
    Send(kEdit, WM_CLEAR);
    EXPECT_EQ(apptest::TextOf(edit), "xy");
    // What Latin-1 cannot hold comes in as SUB, never as a question mark.
    Send(kEdit, EM_SETSEL, 2, 2);
    // Two characters are pasted behind "xy" and fill the limit exactly. The first has a Latin-1
    // byte, E9; the second has none and becomes 1A.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\xC3\xA9\xE5\x90\x8D"));
    Key('V', PLATFORM_MOD_CONTROL);
    EXPECT_EQ(apptest::TextOf(edit), "xy\xE9\x1A");
    Send(kEdit, EM_SETSEL, 2, -1);
    Send(kEdit, WM_CLEAR);
    Send(kEdit, EM_SETSEL, 0, 0);
    DWORD start = 0, end = 0;
    Send(kEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    // Without ES_AUTOHSCROLL typing stops at the right edge.
    const HWND narrow = Item(kNarrow);
    ::SetFocus(narrow);
    // The box is 20 units wide, 30 pixels, so twenty w cannot fit. How many do depends on the
    // font, hence only bounds are checked: some, but not all.
    Type("wwwwwwwwwwwwwwwwwwww");
    const std::string fitted = apptest::TextOf(narrow);
    EXPECT_GT(fitted.size(), 0u);
    EXPECT_LT(fitted.size(), 20u);
    // Read-only takes no typing, EM_SETREADONLY lifts that.
    ::SetFocus(Item(kReadOnly));
    Type("z");
    EXPECT_EQ(apptest::TextOf(Item(kReadOnly)), "fixed");
    Send(kReadOnly, EM_SETREADONLY, FALSE);
    // The caret goes behind the five characters of "fixed", so the z is appended.
    Send(kReadOnly, EM_SETSEL, 5, 5);
    Type("z");
    EXPECT_EQ(apptest::TextOf(Item(kReadOnly)), "fixedz");
}

// EM_POSFROMCHAR and EM_CHARFROMPOS are checked against each other, so no glyph width of the font
// is written into the test.
TEST_F(Controls, CharFromPosGivesTheCharacterUnderThePoint)
{
    const HWND edit = Item(kEdit);
    ::SetWindowText(edit, "00:12:34");
    Send(kEdit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(5, 0));
    // The packed coordinate is a signed 16-bit number; without the cast to SHORT a negative x
    // would read as a large positive one.
    auto xOf = [&](int i) { return static_cast<SHORT>(LOWORD(Send(kEdit, EM_POSFROMCHAR, static_cast<WPARAM>(i)))); };
    EXPECT_EQ(xOf(0), 1 + 5);   // border and left margin
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // For the last character, i = 7, the right edge is the position of index 8, one past the
        // text, so that index must give a place as well.
        const int left = xOf(i), right = xOf(i + 1);
        ASSERT_LT(left, right);
        // Both halves of a character's cell give that character.
        EXPECT_EQ(LOWORD(Send(kEdit, EM_CHARFROMPOS, 0, PlatformPackPoint(left, 5))), i);
        EXPECT_EQ(LOWORD(Send(kEdit, EM_CHARFROMPOS, 0, PlatformPackPoint(right - 1, 5))), i);
    }
    EXPECT_EQ(LOWORD(Send(kEdit, EM_CHARFROMPOS, 0, PlatformPackPoint(0, 5))), 0);
    // The edit is 100 units wide, 150 pixels, so this point lies behind the text and answers its
    // length, 8. A point left of the text answers 0.
    EXPECT_EQ(LOWORD(Send(kEdit, EM_CHARFROMPOS, 0, PlatformPackPoint(150, 5))), 8);
}

// The upper bound of 100000 does not fit in 16 bits, so a range cut to a word would fail here.
TEST_F(Controls, ProgressKeepsA32BitRangeAndClampsThePosition)
{
    CProgressCtrl bar;
    bar.m_hWnd = Item(kProgress);
    int low = 0, high = 0;
    bar.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100);
    bar.SetRange32(-5, 100000);
    bar.SetPos(200000);
    EXPECT_EQ(bar.GetPos(), 100000);
    EXPECT_EQ(bar.SetPos(-10), 100000);   // answers the previous position
    EXPECT_EQ(bar.GetPos(), -5);
    // Narrowing the range moves the position as well: -5 lies below the new bottom and becomes 0.
    bar.SetRange32(0, 10);
    EXPECT_EQ(bar.GetPos(), 0);
    bar.SetStep(4);
    bar.SetPos(8);
    bar.StepIt();   // past the end: round from the bottom
    // 8 + 4 = 12 is 2 past the top of 10, and those 2 carry on from the bottom at 0.
    EXPECT_EQ(bar.GetPos(), 2);
    // Marquee only with the style; it runs on the window timer.
    EXPECT_FALSE(bar.SetMarquee(TRUE, 50));
    // With the test clock, time moves only when the test advances it. It is switched on before the
    // marquee starts its timer; the 120 ms below then cover two intervals of 50.
    PlatformUseTestClock(true);
    bar.ModifyStyle(0, PBS_MARQUEE);
    EXPECT_TRUE(bar.SetMarquee(TRUE, 50));
    // bar only borrows the handle, so the offset has to be read from the object attached to the
    // window, which is the one that receives the timer messages.
    auto* own = dynamic_cast<CProgressCtrl*>(CWnd::FromHandle(bar.m_hWnd));
    ASSERT_NE(own, nullptr);
    const int before = own->PlatformMarqueeOffset();
    PlatformAdvanceClock(120);
    EXPECT_NE(own->PlatformMarqueeOffset(), before);
    bar.SetMarquee(FALSE, 0);
    bar.m_hWnd = nullptr;
}

TEST_F(Controls, APictureForReview)
{
    ::SetWindowText(Item(kEdit), "Kick 1");
    ::SendMessage(Item(kEdit), EM_SETSEL, 0, 4);
    ::SetFocus(Item(kEdit));
    ::SendMessage(Item(kCheck), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessage(Item(kRadioB), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessage(Item(kCombo), CB_SETCURSEL, 1, 0);
    ::SendMessage(Item(kProgress), PBM_SETPOS, 60, 0);
    ::SetWindowText(Item(kLabel), "Label\tTab");
    // Changes only mark the controls for painting; the paints have to run before the picture is
    // taken.
    PlatformFlushPaints();
    // Only the saving is checked. How the picture looks is left to whoever opens it.
    EXPECT_TRUE(apptest::SavePicture(host.m_hWnd, "controls.png"));
}

namespace {

// The columns of a window's picture that hold ink (not the background).
std::vector<int> InkColumns(HWND hwnd, COLORREF background)
{
    std::vector<int> columns;
    // The copy belongs to this function and is deleted at the end. When there is none, the result
    // is empty, the same as for a blank window, so callers assert that there is ink before they
    // read front or back.
    HBITMAP image = PlatformCopyWindowImage(hwnd);
    if (!image)
        return columns;
    BITMAP bm{};
    ::GetObject(image, sizeof bm, &bm);
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The old bitmap is kept so that the copy can be selected out again; a bitmap still selected
    // into a DC cannot be deleted.
    HGDIOBJ old = ::SelectObject(dc, image);
    for (int x = 0; x < bm.bmWidth; ++x)
        for (int y = 0; y < bm.bmHeight; ++y)
            if (::GetPixel(dc, x, y) != background) {
                columns.push_back(x);
                // One differing pixel settles the column. Each column therefore appears once and
                // in rising order, so front is the leftmost ink and back the rightmost.
                break;
            }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(image);
    return columns;
}

// A parent that colours its edit and static controls.
class Painter : public wndtest::RecWnd {
public:
    // The handler hands this brush out with every colour message, so it has to live as long as the
    // parent; as a member it does.
    CBrush brush;
};

}   // namespace

TEST_F(Controls, StaticsPlaceTheirTextAsMeasuredAndShowIcons)
{
    CStatic* label = static_cast<CStatic*>(CWnd::FromHandle(Item(kLabel)));
    ASSERT_NE(label, nullptr);
    {
        HDC dc = ::CreateCompatibleDC(nullptr);
        // The text must be measured in the font the label draws with, or the comparison with its
        // ink means nothing.
        HGDIOBJ old = ::SelectObject(dc, PlatformGetDialogFont());
        SIZE a{}, tab{};
        ::GetTextExtentPoint32(dc, "A", 1, &a);
        ::GetTextExtentPoint32(dc, "\t", 1, &tab);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ::SetWindowText(Item(kLabel), "A\tB");
        PlatformFlushPaints();
        const std::vector<int> ink = InkColumns(Item(kLabel), RGB(240, 240, 240));
        ASSERT_FALSE(ink.empty());
        // B's ink starts where A and the tab end, as measured.
        auto b = std::find_if(ink.begin(), ink.end(), [&](int x) { return x >= a.cx + 2; });   // past A's own ink
        ASSERT_NE(b, ink.end());
        EXPECT_GE(*b, a.cx + tab.cx);
        // A glyph's ink may begin a little right of its measured cell, so up to two pixels are
        // allowed.
        EXPECT_LE(*b, a.cx + tab.cx + 2);
    }
    // Right-aligned text ends at the right edge; no wrapping of a long line.
    label->ModifyStyle(SS_TYPEMASK, SS_RIGHT);
    ::SetWindowText(Item(kLabel), "Mode:");
    PlatformFlushPaints();
    CRect rc;
    label->GetClientRect(&rc);
    std::vector<int> ink = InkColumns(Item(kLabel), RGB(240, 240, 240));
    ASSERT_FALSE(ink.empty());
    // rc.right is one past the last column, so this leaves room for at most two blank columns at
    // the right. Ink starting after column 0 shows that the text did not simply fill the label.
    EXPECT_GE(ink.back(), rc.right - 3);
    EXPECT_GT(ink.front(), 0);
    // Icons: a system icon and the program's own (resource 905).
    label->ModifyStyle(SS_TYPEMASK, SS_ICON);
    for (HICON icon : {::LoadIcon(nullptr, IDI_HAND), ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(905))}) {
        ASSERT_NE(icon, nullptr);
        label->SetIcon(icon);
        EXPECT_EQ(label->GetIcon(), icon);
        PlatformFlushPaints();
        EXPECT_FALSE(InkColumns(Item(kLabel), RGB(240, 240, 240)).empty());
    }
}

// Edits 120 pixels wide are drawn as white on black through the parent's answer to
// WM_CTLCOLOREDIT. Were the brush ignored, the background itself would count as ink from column 0
// and the centred case would fail.
TEST_F(Controls, TheParentColoursEditsAndTheirTextKeepsItsAlignment)
{
    Painter parent;
    ASSERT_TRUE(parent.Make(nullptr, RECT{0, 0, 200, 100}, WS_POPUP | WS_VISIBLE));
    parent.brush.CreateSolidBrush(RGB(0, 0, 0));
    parent.On(WM_CTLCOLOREDIT, [&](wndtest::RecWnd&, WPARAM w, LPARAM, LRESULT* r) {
        ::SetTextColor(reinterpret_cast<HDC>(w), RGB(255, 255, 255));
        *r = reinterpret_cast<LRESULT>(static_cast<HBRUSH>(parent.brush));
        // True marks the message as answered, with the brush in *r as its result.
        return true;
    });
    struct Case {
        DWORD align;
    };
    std::vector<std::vector<int>> inks;
    for (DWORD align : {ES_LEFT, ES_CENTER, ES_RIGHT}) {
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | align, CRect(0, 0, 120, 20), &parent, 1));
        edit.SetFont(CFont::FromHandle(PlatformGetDialogFont()));
        EXPECT_EQ(edit.GetFont()->m_hObject, PlatformGetDialogFont());
        edit.SetWindowText("12");
        PlatformFlushPaints();
        inks.push_back(InkColumns(edit.m_hWnd, RGB(0, 0, 0)));   // white ink on the parent's black
        ASSERT_FALSE(inks.back().empty());
        // Each edit goes before the next is made, since all three use the same id and the same
        // place on the parent.
        edit.DestroyWindow();
    }
    EXPECT_LT(inks[0].front(), 5);
    // Centred ink must lie strictly between columns 40 and 80, the middle third of 120.
    // Right-aligned ink must reach one of the last five columns, 115 to 119.
    EXPECT_GT(inks[1].front(), 40);
    EXPECT_LT(inks[1].back(), 80);
    EXPECT_GT(inks[2].back(), 114);
}
