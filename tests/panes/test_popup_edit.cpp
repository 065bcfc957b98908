// The popup editor on the platform's edit control, in a root pane window:
// how it ends, when it goes, its text rules and its edit commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_test_util.h"
#include "panes/LPopupEditCtrl.h"
#include "platform/gui.h"

using namespace input_test;

namespace {

// Raised by each CountedEditor destructor. It is the way to see when an editor goes, since the
// pointer to it cannot be used after that.
int g_editorsDeleted = 0;

class CountedEditor : public LPopupEditCtrl {
public:
    using LPopupEditCtrl::LPopupEditCtrl;
    ~CountedEditor() override { ++g_editorsDeleted; }
};

// A pane that edits in place and notes how each edit ended, with its text.
class OwnerPane : public LPane, public LPopupEditOwner {
public:
    OwnerPane(LPane* parent, const RECT& rect, const char* name)
        : LPane(parent, rect), LPopupEditOwner(this), m_name(name)
    {
    }
    ~OwnerPane() override { Note(m_name + " destroyed"); }
    // The text is read inside the call, so the note also shows that the editor still holds its
    // text when the owner is told. The same goes for leave and cancel.
    void OnPopupEditCommit(LPopupEditCtrl* e) override { Note(m_name + " commit " + Text(e)); }
    void OnPopupEditLeave(LPopupEditCtrl* e) override { Note(m_name + " leave " + Text(e)); }
    void OnPopupEditCancel(LPopupEditCtrl* e) override { Note(m_name + " cancel " + Text(e)); }

    static std::string Text(LPopupEditCtrl* e)
    {
        LVariString text;
        e->GetText(text);
        return text.GetText();
    }

private:
    std::string m_name;
};

// Digits only.
class DigitStyle : public LPopupEditStyle {
public:
    // Asked with a character code; anything refused here is dropped from set, typed and pasted
    // text alike.
    bool IsCharAllowed(UINT ch) override { return ch >= '0' && ch <= '9'; }
};

class PopupEditTest : public RootWindowTest {
protected:
    // The base class must run first, because both panes are created under its root.
    void SetUp() override
    {
        RootWindowTest::SetUp();
        g_editorsDeleted = 0;
        // The two panes lie at rows 10 to 30 and 60 to 80, so the presses at 150,100 in the tests
        // hit neither of them nor an editor opened over them.
        owner = new OwnerPane(root, CRect(10, 10, 90, 30), "A");
        owner->OnCreated(NullDataStream);
        other = new OwnerPane(root, CRect(10, 60, 90, 80), "B");
        other->OnCreated(NullDataStream);
    }

    // The editor deletes itself some time after it ends, so callers must not delete it, nor use
    // the pointer once events were processed after the end. A limit of 0 means no limit.
    CountedEditor* OpenOn(OwnerPane* pane, const char* text, LONG limit = 0, LPopupEditStyle* style = nullptr)
    {
        auto* editor = new CountedEditor(pane, limit, style);
        // A fatal assertion cannot be used in a function that returns a value, so a failed Open is
        // recorded and the test goes on.
        EXPECT_TRUE(editor->Open(pane->GetRootRect(), nullptr, text, false));
        return editor;
    }

    // Sends a press and a release through the platform's input, unlike Char, which hands the
    // finished character straight to the focused control.
    void Key(UINT vk, UINT modifiers = 0)
    {
        PlatformInputKey(vk, true, modifiers);
        PlatformInputKey(vk, false, modifiers);
    }

    void Char(UINT ch)
    {
        CWnd* focus = CWnd::GetFocus();
        ASSERT_NE(focus, nullptr);
        // SendMessage returns only after the control has handled the character, so the effects can
        // be checked right away. The last argument is a repeat count of 1.
        focus->SendMessage(WM_CHAR, ch, 1);
    }

    static std::pair<int, int> Sel(CEdit* edit)
    {
        int start = 0;
        int end = 0;
        edit->GetSel(start, end);
        return {start, end};
    }

    OwnerPane* owner = nullptr;
    OwnerPane* other = nullptr;
};

}  // namespace

TEST_F(PopupEditTest, EveryEndingReachesTheOwnerOnceAndTheEditorGoesLater)
{
    // Each case is one way to end an open edit, with the notes the owner must then have made. The
    // action is stored as a closure and runs after the editor has opened.
    struct Case {
        const char* name;
        std::function<void()> end;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        // The characters as the key messages bring them, sent straight to the
        // control, so that nothing else runs before the checks below.
        {"Enter commits", [this] { Char(13); }, {"A commit abc"}},
        {"Escape cancels", [this] { Char(27); }, {"A cancel abc"}},
        {"a left press in the window leaves",
         [this] { Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 150, 100); }, {"A leave abc"}},
        {"a right press cancels",
         [this] { Mouse(WM_RBUTTONDOWN, MK_RBUTTON, 150, 100); }, {"A cancel abc"}},
        {"a second editor leaves the first",
         [this] { OpenOn(other, "second"); }, {"A leave abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_editorsDeleted = 0;
        CountedEditor* editor = OpenOn(owner, "abc");
        ASSERT_EQ(root->GetActivePopupEdit(), editor);
        EXPECT_EQ(CWnd::GetFocus(), editor);
        // Throws away whatever opening the editor noted, so the comparison covers the ending
        // alone.
        TakeEvents();
        c.end();
        EXPECT_EQ(TakeEvents(), c.events);
        // Detached at once: no longer active, hidden, still there.
        EXPECT_NE(root->GetActivePopupEdit(), editor);
        // The ending runs inside the editor's own message handling, so deletion has to wait until
        // events are processed. This is also why IsWindowVisible can still be called on it.
        EXPECT_EQ(g_editorsDeleted, 0);
        EXPECT_FALSE(editor->IsWindowVisible());
        EXPECT_EQ(owner->GetOpenEditor(), nullptr);
        PlatformProcessEvents();
        // From here on editor is a dangling pointer and is not used again.
        EXPECT_EQ(g_editorsDeleted, 1);
        // The second editor of the last case is still open; it leaves here.
        if (LPopupEdit* open = root->GetActivePopupEdit())
            open->Leave();
        // Deletes the second editor within this round. Otherwise it would raise the counter after
        // the next case has set it to 0.
        PlatformProcessEvents();
        TakeEvents();
    }
}

TEST_F(PopupEditTest, RealEnterAndEscapeKeysEndTheEdit)
{
    OpenOn(owner, "abc");
    TakeEvents();
    Key(VK_RETURN);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"A commit abc"}));
    // Opens the next edit before events were processed explicitly, so the first editor may still
    // be waiting to go. Both are counted together at the end.
    OpenOn(owner, "def");
    Key(VK_ESCAPE);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"A cancel def"}));
    PlatformProcessEvents();
    EXPECT_EQ(g_editorsDeleted, 2);
}

TEST_F(PopupEditTest, DoubleClickLeavesTheEditorOpen)
{
    CountedEditor* editor = OpenOn(owner, "abc");
    TakeEvents();
    // The same spot as the single left press that leaves the editor in the cases above; a double
    // click there ends nothing.
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, 150, 100);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(root->GetActivePopupEdit(), editor);
    editor->Cancel();
    PlatformProcessEvents();
}

TEST_F(PopupEditTest, MovedOwnerCancelsAtTheNextTenMillisecondCheck)
{
    TestClock clock;
    CountedEditor* editor = OpenOn(owner, "abc");
    TakeEvents();
    // Long enough for several checks at 10 ms each, none of which may end the edit while the owner
    // keeps its place.
    clock.Run(50);
    EXPECT_TRUE(TakeEvents().empty());   // the owner stays: the editor stays
    // Moving the owner does not cancel by itself. The edit ends when the next check finds the
    // owner elsewhere, which is why the notes are still empty on the following line.
    owner->SetRect(CRect(10, 12, 90, 32), false);   // scrolled by 2 pixels
    EXPECT_TRUE(TakeEvents().empty());
    clock.Run(10);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"A cancel abc"}));
    EXPECT_EQ(root->GetActivePopupEdit(), nullptr);
    EXPECT_EQ(g_editorsDeleted, 0);   // not inside the periodical walk
    clock.Run(50);   // the check is off
    EXPECT_TRUE(TakeEvents().empty());
    PlatformProcessEvents();
    EXPECT_EQ(g_editorsDeleted, 1);
    (void)editor;
}

TEST_F(PopupEditTest, OwnerDestroyedWhileOpenCancelsAndTheEditorStillGoes)
{
    OpenOn(owner, "abc");
    TakeEvents();
    owner->Destroy();
    owner = nullptr;
    // There is no "A cancel abc" here. Once the OwnerPane destructor has run, virtual calls on the
    // object no longer reach its overrides, so a cancel from then on cannot be noted.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"A destroyed"}));
    EXPECT_EQ(root->GetActivePopupEdit(), nullptr);
    PlatformProcessEvents();
    EXPECT_EQ(g_editorsDeleted, 1);
}

TEST_F(PopupEditTest, WindowDestroyedUnderAnOpenEditorTakesTheEditorWithIt)
{
    OpenOn(owner, "abc");
    TakeEvents();
    delete root;   // the tree, then the window and its children
    root = nullptr;
    // Counted without processing events first: the editor goes along with the window and does not
    // wait for its delayed deletion.
    EXPECT_EQ(g_editorsDeleted, 1);
    // The owner was destroyed with the tree and cancelled its editor first.
    const std::vector<std::string> events = TakeEvents();
    // Fatal, because front() on an empty vector is undefined. Only the first note is compared,
    // since the second pane is destroyed with the tree as well.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "A destroyed");
}

// The cut comes before the blanks are removed: "ABCDEFG  X" is cut to eight characters, "ABCDEFG"
// and one blank, and then loses the blank. Done the other way round, the X would protect the
// blanks and one would remain at the end.
TEST_F(PopupEditTest, TextIsFilteredCutToTheLimitAndLosesTrailingBlanks)
{
    // Passed to the editors by pointer, so it must live longer than they do. Processing events in
    // each round deletes the editor before this goes out of scope.
    DigitStyle digits;
    struct Case {
        const char* text;
        LONG limit;
        LPopupEditStyle* style;
        const char* shown;
    };
    const Case cases[] = {
        {"ABCDEFGHIJ", 8, nullptr, "ABCDEFGH"},
        {"AB  ", 8, nullptr, "AB"},
        {"ABCDEFG  X", 8, nullptr, "ABCDEFG"},
        {"AB  ", 0, nullptr, "AB  "},   // no limit: kept as it is
        {"1a2b3", 0, &digits, "123"},
        {"", 8, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CountedEditor* editor = OpenOn(owner, c.text, c.limit, c.style);
        EXPECT_EQ(OwnerPane::Text(editor), c.shown);
        editor->Cancel();
        PlatformProcessEvents();
    }
}

TEST_F(PopupEditTest, TypedAndPastedCharactersFollowTheStyleAndTheCaretMovesByTheChange)
{
    // The clipboard gets "9a8b" from a plain edit.
    CEdit source;
    ASSERT_TRUE(source.Create(WS_CHILD | WS_VISIBLE, CRect(0, 90, 60, 110), root, 1));
    source.SetWindowText("9a8b");
    // The range 0 to -1 selects the whole text, which Copy needs to have something to take.
    source.SetSel(0, -1);
    source.Copy();

    DigitStyle digits;
    CountedEditor* editor = OpenOn(owner, "123", 0, &digits);
    editor->SetSel(1, 1);
    // The paste puts four characters in at position 1, which would leave the caret at 5. The style
    // then takes out two letters, so the caret goes back to 3, right behind the 8.
    editor->OnEditCmd(LEDITCMD_PASTE);   // "19a8b23" -> "19823"
    EXPECT_EQ(OwnerPane::Text(editor), "19823");
    EXPECT_EQ(Sel(editor), std::make_pair(3, 3));

    Key('X', PLATFORM_MOD_SHIFT);   // refused
    // Goes in at the caret left by the paste: 198 and 23 become 198523, and the caret moves from 3
    // to 4. The refused X before it changed neither.
    Key('5');
    EXPECT_EQ(OwnerPane::Text(editor), "198523");
    EXPECT_EQ(Sel(editor), std::make_pair(4, 4));
    editor->Cancel();
    PlatformProcessEvents();
}

TEST_F(PopupEditTest, ControlASelectsAllAsItArrives)
{
    CountedEditor* editor = OpenOn(owner, "hello");
    // Starts with a bare caret in the middle, so a full selection can only come from the key.
    editor->SetSel(2, 2);
    Key('A', PLATFORM_MOD_CONTROL);
    // Checked without processing events in between: the selection is made as the key comes in, and
    // no character replaces the text.
    EXPECT_EQ(Sel(editor), std::make_pair(0, 5));
    EXPECT_EQ(OwnerPane::Text(editor), "hello");
    editor->Cancel();
    PlatformProcessEvents();
}

TEST_F(PopupEditTest, EditCommands)
{
    CountedEditor* editor = OpenOn(owner, "hello");
    editor->SetSel(0, 0);
    editor->OnEditCmd(LEDITCMD_SELECT_ALL);
    EXPECT_EQ(Sel(editor), std::make_pair(0, 5));
    // Cutting also puts "hello" on the clipboard; the later copy of "el" has to replace it for the
    // paste to give the expected text.
    editor->OnEditCmd(LEDITCMD_CUT);
    EXPECT_EQ(OwnerPane::Text(editor), "");
    editor->OnEditCmd(LEDITCMD_UNDO);
    EXPECT_EQ(OwnerPane::Text(editor), "hello");
    editor->SetSel(1, 3);
    editor->OnEditCmd(LEDITCMD_COPY);
    // Removes the selected "el" without touching the clipboard, so the paste at the end of "hlo"
    // gives "hloel".
    editor->OnEditCmd(LEDITCMD_CLEAR);
    EXPECT_EQ(OwnerPane::Text(editor), "hlo");
    editor->SetSel(3, 3);
    editor->OnEditCmd(LEDITCMD_PASTE);
    EXPECT_EQ(OwnerPane::Text(editor), "hloel");
    editor->OnEditCmd(57633);   // not an edit command of the editor: nothing
    EXPECT_EQ(OwnerPane::Text(editor), "hloel");
    editor->Cancel();
    PlatformProcessEvents();
}

TEST_F(PopupEditTest, EditorIsAtLeastOneLineHighAndTakesTheWheel)
{
    // Built directly, since OpenOn takes the pane's own rectangle and this test needs one that is
    // too low.
    auto* editor = new CountedEditor(owner, 0, nullptr);
    // The rectangle is only 4 pixels high, from 10 to 14. The editor must grow to the line height
    // of the default style, which applies because no style was given.
    ASSERT_TRUE(editor->Open(CRect(10, 10, 90, 14), nullptr, "x", false));
    CRect rect;
    editor->GetWindowRect(&rect);
    EXPECT_EQ(rect.Height(), LPopupEditStyle::Default().GetLineHeight());
    TakeEvents();
    // The point 20,20 is checked for the result of the message alone: it is not 0 although no pane
    // there has anything to scroll.
    EXPECT_NE(Wheel(120, 20, 20), 0);   // nothing under it scrolls
    editor->Cancel();
    PlatformProcessEvents();
}
