// Frame windows and dialogs: work-area placement, centring, memorizers, the
// dialog keys, the modeless life cycle, the window disablers and the frame's
// pane tree and edit commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input_test_util.h"
#include "panes/LPaneRoot.h"
#include "panes/LPopupEditCtrl.h"
#include "panes/LWindow.h"
#include "windows_test_util.h"

using namespace windows_test;
using input_test::Str;

// LClampRectToArea works on each axis by itself. A rectangle that fits is moved without changing
// its size; one that is too large takes the area's full extent on that axis. "Past two edges"
// shifts x by +10 to 0..100 and y by -90 to 500..600, keeping 100x100.
TEST(WindowPlacement, RectanglesMoveIntoTheWorkAreaAxisByAxis)
{
    const CRect area(0, 0, 800, 600);
    struct Case {
        const char* name;
        CRect rect;
        CRect expected;
    };
    const Case cases[] = {
        {"inside", CRect(100, 100, 300, 200), CRect(100, 100, 300, 200)},
        {"past the right", CRect(700, 100, 900, 200), CRect(600, 100, 800, 200)},
        {"past the left", CRect(-50, 100, 150, 200), CRect(0, 100, 200, 200)},
        {"past the bottom", CRect(100, 550, 300, 650), CRect(100, 500, 300, 600)},
        {"above the top", CRect(100, -30, 300, 70), CRect(100, 0, 300, 100)},
        {"wider: left edge kept, width cut", CRect(700, 100, 1700, 200), CRect(0, 100, 800, 200)},
        {"taller", CRect(100, -100, 300, 900), CRect(100, 0, 300, 600)},
        {"past two edges", CRect(-10, 590, 90, 690), CRect(0, 500, 100, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clamp changes its argument in place, so it gets a copy of the table's rectangle.
        CRect r = c.rect;
        LClampRectToArea(r, area);
        EXPECT_EQ(Str(r), Str(c.expected));
    }
}

namespace {

// A plain top-level window with its pane-tree side (no panes).
struct PlainWindow {
    // The pane-tree side is given the address of wnd before the native window exists; the window
    // itself is created only in the body.
    explicit PlainWindow(const CRect& rect, LWindow* parent = nullptr) : window(&wnd, nullptr, parent)
    {
        wnd.CreateEx(0, nullptr, "plain", WS_POPUP, rect, nullptr, 0);
    }
    // The pane-tree side is released while its native window still exists, and only then is the
    // window destroyed.
    ~PlainWindow()
    {
        window.ReleaseWindow();
        wnd.DestroyWindow();
    }
    // Screen coordinates of the whole window, frame included, which is what the placement tests
    // compare.
    CRect Rect()
    {
        CRect r;
        wnd.GetWindowRect(&r);
        return r;
    }
    // Declared before window, so it is constructed first and destroyed last; window holds its
    // address.
    CWnd wnd;
    LWindow window;
};

// Sets the work area for one scope. The destructor withdraws it even when an ASSERT leaves the
// test early, so later tests don't inherit it.
class WorkArea {
public:
    explicit WorkArea(const RECT& area) { PlatformSetWorkArea(&area); }
    ~WorkArea() { PlatformSetWorkArea(nullptr); }
};

}  // namespace

// The minimum enlarges the area before the window is clamped to it. In the last case 300x200
// becomes 500x320, so the 400x300 window fits uncut and only moves, by -150 and -130, to 100,20.
// Without the minimum the same window is cut to 300x200.
TEST(WindowPlacement, FitToWorkAreaGrowsTheAreaToTheMinimumSizeFirst)
{
    WorkArea area(CRect(0, 0, 300, 200));
    struct Case {
        CRect window;
        CSize minimum;
        CRect expected;
    };
    const Case cases[] = {
        {CRect(250, 150, 350, 250), CSize(0, 0), CRect(200, 100, 300, 200)},
        {CRect(250, 150, 650, 450), CSize(0, 0), CRect(0, 0, 300, 200)},        // cut to the area
        {CRect(250, 150, 650, 450), CSize(500, 320), CRect(100, 20, 500, 320)},  // the area grown first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.window));
        PlainWindow w(c.window);
        w.window.FitToWorkArea(c.minimum);
        EXPECT_EQ(Str(w.Rect()), Str(c.expected));
    }
}

// The parent is 600x300 at 100,100, so its centre x is 400 and a third of its height down is y
// 200. A 200x100 child around that point spans 300..500 and 150..250. Without a parent the same
// rule is applied to the screen.
TEST(WindowPlacement, CentringOverTheParentAThirdDownAndOverTheScreen)
{
    PlainWindow parent(CRect(100, 100, 700, 400));
    struct Case {
        bool withParent;
        CRect expected;
    };
    const Case cases[] = {
        {true, CRect(300, 150, 500, 250)},   // centre x 400, a third down: 200
        {false, CRect(PLATFORM_SCREEN_WIDTH / 2 - 100, PLATFORM_SCREEN_HEIGHT / 3 - 50,
                      PLATFORM_SCREEN_WIDTH / 2 + 100, PLATFORM_SCREEN_HEIGHT / 3 + 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withParent ? "over the parent" : "over the screen");
        // Only the child's 200x100 size shows in the expected results. It is made inside the loop,
        // so it is gone before the parent it points to.
        PlainWindow child(CRect(0, 0, 200, 100), c.withParent ? &parent.window : nullptr);
        CRect rect;
        child.window.CalcCenteredRect(rect);
        EXPECT_EQ(Str(rect), Str(c.expected));
    }
}

// The size asked for is that of the client area, while the centring is checked on the whole
// window. Null for the other window means the screen, and here the centre is half way down, not a
// third as with CalcCenteredRect.
TEST(WindowPlacement, ClientSizeCentredOverAnotherWindowOrTheScreen)
{
    PlainWindow other(CRect(100, 100, 500, 300));   // centre 300, 200
    PlainWindow wnd(CRect(0, 0, 50, 50));
    LSetClientSizeCentered(&other.wnd, CSize(120, 60), &wnd.wnd);
    CRect client;
    wnd.wnd.GetClientRect(&client);
    EXPECT_EQ(Str(client.Size()), "120x60");
    EXPECT_EQ(Str(wnd.Rect().CenterPoint()), "300,200");
    LSetClientSizeCentered(nullptr, CSize(120, 60), &wnd.wnd);
    EXPECT_EQ(Str(wnd.Rect().CenterPoint()), Str(CPoint(PLATFORM_SCREEN_WIDTH / 2, PLATFORM_SCREEN_HEIGHT / 2)));
}

TEST(WindowPlacement, MemorizersPutTheWindowBackInsideTheWorkArea)
{
    WorkArea area(CRect(0, 0, 800, 600));
    PlainWindow w(CRect(100, 100, 300, 200));
    LWinRectMemorizer rect;
    LWinPosMemorizer pos;
    EXPECT_FALSE(rect.Restore(&w.wnd));   // nothing stored: left alone
    EXPECT_EQ(Str(w.Rect()), "100,100,300,200");
    ASSERT_TRUE(rect.Memorize(&w.wnd));
    // Both place and size change, so a restore that brought back only one of them would fail the
    // next check.
    w.wnd.MoveWindow(10, 10, 50, 50);
    ASSERT_TRUE(rect.Restore(&w.wnd));
    EXPECT_EQ(Str(w.Rect()), "100,100,300,200");

    // The stored 10x10 size is ignored and the window keeps 200x100. At x 750 it would end at 950,
    // so it moves left by 150 to 600.
    pos.SetRect(CRect(750, 20, 760, 30));   // only the place counts, kept inside
    ASSERT_TRUE(pos.Restore(&w.wnd));
    EXPECT_EQ(Str(w.Rect()), "600,20,800,120");
    // This memorizer restores the size as well: 400x200, moved right by 40 and up by 100 to lie
    // inside the area.
    rect.SetRect(CRect(-40, 500, 360, 700));
    ASSERT_TRUE(rect.Restore(&w.wnd));
    EXPECT_EQ(Str(w.Rect()), "0,400,400,600");
}

namespace {

// Gives each test a main window known both to the application object, where the disablers look for
// it, and to the pane tree, where it serves as the dialogs' parent.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Safe to repeat for each test: the templates are function-local statics, built on the
        // first call only.
        RegisterDialogTemplates();
        ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 400, 300), nullptr, 0));
        app.m_pMainWnd = &main;
        mainWindow = std::make_unique<LWindow>(&main, nullptr, nullptr);
    }
    void TearDown() override
    {
        // Dialogs end by posted messages, so pending events are run while the parent LWindow and
        // the main window still exist.
        PlatformProcessEvents();
        mainWindow.reset();
        // Cleared before the window is destroyed, so the application doesn't go on naming a window
        // that is gone.
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }

    TestApp app;
    CWnd main;
    std::unique_ptr<LWindow> mainWindow;
};

// Notes its end.
class TrackedDialog : public LFrameDialog {
public:
    // The flag must outlive the dialog. Dialogs delete themselves, so once it is true the test's
    // raw pointer must not be used any more.
    TrackedDialog(UINT id, LWindow* parent, bool* gone) : LFrameDialog(id, parent), m_gone(gone) {}
    // Set only here, so the flag proves that the object was deleted and not merely that its window
    // closed.
    ~TrackedDialog() override { *m_gone = true; }

private:
    bool* m_gone;
};

}  // namespace

// Each way of ending a modeless dialog must lead to the same result: the object deleted, the main
// window enabled and the parent's child list empty. The test never deletes the dialog itself.
TEST_F(DialogTest, ModelessDialogIsGoneAfterItsEndMessage)
{
    struct Case {
        const char* name;
        void (*end)(LFrameDialog*);
    };
    const Case cases[] = {
        {"OK", [](LFrameDialog* d) { d->OnOK(); }},
        {"Cancel", [](LFrameDialog* d) { d->OnCancel(); }},
        {"close box", [](LFrameDialog* d) { d->SendMessage(WM_CLOSE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool gone = false;
        auto* dialog = new TrackedDialog(DLG_PLAIN, mainWindow.get(), &gone);
        ASSERT_EQ(dialog->CreateAndShow(), dialog);
        EXPECT_TRUE(dialog->IsModeless());
        EXPECT_FALSE(main.IsWindowEnabled());
        c.end(dialog);
        // Deletion waits for the message loop, so the dialog's own method can return before its
        // object goes away.
        EXPECT_FALSE(gone);   // ends by the posted message
        PlatformProcessEvents();
        EXPECT_TRUE(gone);
        EXPECT_TRUE(main.IsWindowEnabled());
        // A deleted dialog left in this list would be a dangling pointer in the parent.
        EXPECT_TRUE(mainWindow->GetChildWindows().IsEmpty());
    }
}

TEST_F(DialogTest, OKTellsTheCompanionsAndForgetsTheActiveWindow)
{
    class Companion : public LFrameDialogCompanion {
    public:
        explicit Companion(int* told) : m_told(told) {}
        void OnDialogOK() override { ++*m_told; }

    private:
        int* m_told;
    };
    int told = 0;
    bool gone = false;
    auto* dialog = new TrackedDialog(DLG_PLAIN, mainWindow.get(), &gone);
    // The list holds pointers to the linker base, so the cast names that base explicitly.
    dialog->GetCompanions().AddTail(static_cast<LObjLinker<LFrameDialogCompanion>*>(new Companion(&told)));
    ASSERT_TRUE(dialog->CreateAndShow());
    // Made active first, so that the null seen after OnOK shows that OnOK itself cleared it.
    dialog->Activate(true);
    EXPECT_EQ(LWindow::GetActiveLWindow(), dialog);
    dialog->OnOK();
    // No events have run since OnOK, so the companion is told during the call and not by the
    // posted message.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(LWindow::GetActiveLWindow(), nullptr);
    EXPECT_TRUE(main.IsWindowEnabled());   // released at once, before the window goes
    PlatformProcessEvents();
    EXPECT_TRUE(gone);   // the companion went with it (the leak check sees it)
}

TEST_F(DialogTest, DialogWithoutTemplateDeletesItselfAndAnswersNull)
{
    bool gone = false;
    // Only DLG_PLAIN and DLG_PANES are registered, so creation must fail. On failure CreateAndShow
    // has already deleted the object, and its return value is all the caller may still use.
    auto* dialog = new TrackedDialog(4711, mainWindow.get(), &gone);
    EXPECT_EQ(dialog->CreateAndShow(), nullptr);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(main.IsWindowEnabled());
}

// The main window must stay disabled while at least one dialog is open, whatever the closing
// order, and afterwards return to the state it had before the first one opened.
TEST_F(DialogTest, StackedDialogsEnableTheMainWindowOnlyWhenTheLastGoes)
{
    struct Case {
        const char* name;
        bool secondOverFirst;   // the second dialog's parent is the first
        bool firstClosesFirst;
        bool disabledBefore;    // somebody else disabled the main window
    };
    const Case cases[] = {
        {"first closes first", false, true, false},
        {"second closes first", false, false, false},
        {"nested, outer closes first", true, true, false},
        {"nested, inner closes first", true, false, false},
        {"disabled by somebody else", false, true, true},
        {"disabled by somebody else, second first", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the starting state for each case anew, before a dialog can record or change it.
        main.EnableWindow(!c.disabledBefore);
        bool goneA = false;
        bool goneB = false;
        auto* a = new TrackedDialog(DLG_PLAIN, mainWindow.get(), &goneA);
        ASSERT_TRUE(a->CreateAndShow());
        auto* b = new TrackedDialog(DLG_PLAIN, c.secondOverFirst ? a : mainWindow.get(), &goneB);
        ASSERT_TRUE(b->CreateAndShow());
        if (c.secondOverFirst) {
            // A nested dialog blocks its parent dialog as well as the main window.
            EXPECT_FALSE(a->IsWindowEnabled());
        }
        EXPECT_FALSE(main.IsWindowEnabled());

        LFrameDialog* first = c.firstClosesFirst ? a : b;
        LFrameDialog* second = c.firstClosesFirst ? b : a;
        // A reference, because the flag changes only later, when the events are processed.
        bool& goneFirst = c.firstClosesFirst ? goneA : goneB;
        first->OnCancel();
        PlatformProcessEvents();
        ASSERT_TRUE(goneFirst);
        // Skipped when closing the outer dialog has already taken the nested one too; then nothing
        // is left that should keep the main window disabled.
        if (!goneA || !goneB) {
            EXPECT_FALSE(main.IsWindowEnabled());
        }
        // An outer dialog takes the inner one with it.
        if (!goneA || !goneB) {
            // Reached only while one dialog remains. After the outer of two nested dialogs closed,
            // this pointer would refer to a deleted object.
            second->OnCancel();
            PlatformProcessEvents();
        }
        EXPECT_TRUE(goneA && goneB);
        // The comparison with FALSE turns the BOOL into a bool, so any nonzero value counts as
        // enabled.
        EXPECT_EQ(main.IsWindowEnabled() != FALSE, !c.disabledBefore);
        // No disabler is left behind for a later release to trip over.
        EXPECT_TRUE(LWindowDisabler::ActiveList().IsEmpty());
    }
    // The last cases leave the main window disabled on purpose.
    main.EnableWindow(TRUE);
}

namespace {

// A dialog with a pane tree whose key handler notes what it gets.
class KeyNoter : public LKeyHandler {
public:
    explicit KeyNoter(LPaneRoot* root) : LKeyHandler(root) {}
    // Every key offered is noted, whether taken or not. The answer decides the rest: true ends the
    // key's way here, false lets it go on to the dialog.
    bool OnKeyDown(LONG& key) override
    {
        keys.push_back(key);
        return take;
    }
    std::vector<LONG> keys;
    bool take = false;
};

}  // namespace

// Function keys map to 768 plus their distance from F1, so F13 gives 780 and F23 gives 790, the
// last one covered. Keys without a code give -1. The dialog has no window here; the translation
// works without one.
TEST(DialogKeys, TranslateKeyCoversEnterEscapeArrowsAndF1ToF23)
{
    LFrameDialog dialog(DLG_PLAIN, nullptr);
    struct Case {
        UINT vk;
        LONG code;
    };
    const Case cases[] = {
        {VK_RETURN, 262}, {VK_ESCAPE, 265}, {VK_LEFT, 2}, {VK_UP, 0}, {VK_RIGHT, 3}, {VK_DOWN, 1},
        {VK_F1, 768},     {VK_F1 + 11, 779}, {VK_F1 + 12, 780},      // F13
        {VK_F1 + 22, 790},                                             // F23
        {VK_F1 + 23, -1},                                              // F24
        {'A', -1},        {VK_PRIOR, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialog.TranslateKey(c.vk), c.code) << "virtual key " << c.vk;
}

TEST_F(DialogTest, DialogKeysReachTheRootsHandlersOnceWithTheirModifiers)
{
    class PaneDialog : public CDlgWithRootPane {
    public:
        // The client size comes from these two arguments, not from the template's 80x40 dialog
        // units, as the size checks below confirm.
        PaneDialog(LWindow* parent, bool* gone) : CDlgWithRootPane(DLG_PANES, nullptr, parent, 160, 90), m_gone(gone) {}
        ~PaneDialog() override { *m_gone = true; }

    private:
        bool* m_gone;
    };
    bool gone = false;
    auto* dialog = new PaneDialog(mainWindow.get(), &gone);
    ASSERT_TRUE(dialog->CreateAndShow());
    LPaneRoot* root = dialog->GetRootPaneWnd();
    ASSERT_NE(root, nullptr);
    CRect client;
    dialog->GetClientRect(&client);
    EXPECT_EQ(Str(client.Size()), "160x90");
    EXPECT_EQ(Str(root->GetLocalRect()), "0,0,160,90");
    KeyNoter noter(root);
    // Platform key input goes to the focused window, so the root must have the focus before keys
    // are sent.
    root->SetFocus();

    // With the handler taking Enter, the dialog must not treat it as OK; that it is still there is
    // checked further down.
    noter.take = true;
    PlatformInputKey(VK_RETURN, true, PLATFORM_MOD_SHIFT);
    PlatformInputKey(VK_RETURN, false, PLATFORM_MOD_SHIFT);
    noter.take = false;
    PlatformInputKey(VK_F1 + 12, true);   // F13, which nobody takes: offered once
    PlatformInputKey(VK_F1 + 12, false);
    // Two entries for four inputs: key releases are not reported, and the modifier is or-ed into
    // the code.
    EXPECT_EQ(noter.keys, (std::vector<LONG>{262 | LKEY_MOD_SHIFT, 780}));
    // An end message posted by either key would take effect here, so the check that follows is
    // meaningful.
    PlatformProcessEvents();
    EXPECT_FALSE(gone);

    // A key the panes leave goes on to the dialog: Escape cancels it.
    PlatformInputKey(VK_ESCAPE, true);
    PlatformInputKey(VK_ESCAPE, false);
    EXPECT_EQ(noter.keys.back(), 265);
    // The noter lives to the end of the test but the dialog goes with the next events, so it must
    // leave the root's handlers while the root still exists.
    noter.UnlinkKeyHandler();
    PlatformProcessEvents();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(main.IsWindowEnabled());
}

namespace {

class TestFrame : public LFrameWnd {
public:
    using LFrameWnd::LFrameWnd;
    // Counts the calls, to show that Create asks for the panes exactly once.
    void OnCreatePanes() override { createPanesCalls++; }
    int createPanesCalls = 0;
};

class EditOwner : public LPane, public LPopupEditOwner {
public:
    // LPane is the first base, so the pane part is already constructed when it is handed to
    // LPopupEditOwner.
    EditOwner(LPane* parent, const RECT& rect) : LPane(parent, rect), LPopupEditOwner(this) {}
};

}  // namespace

TEST(FrameWindow, BuildsItsTreeOnCreateFollowsItsSizeAndRoutesEditCommands)
{
    TestApp app;
    auto* frame = new TestFrame();
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    EXPECT_EQ(frame->GetStyle() & 0x02CA0000u, 0x02CA0000u);
    // WS_OVERLAPPEDWINDOW includes the sizing border, so Create must have removed it from the
    // style it was given.
    EXPECT_EQ(frame->GetStyle() & WS_THICKFRAME, 0u);   // fixed size
    EXPECT_EQ(frame->createPanesCalls, 1);
    LPaneRoot* root = frame->GetRootPaneWnd();
    ASSERT_NE(root, nullptr);
    CRect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(Str(root->GetLocalRect()), Str(client));
    // No events are run before the check: the root must take the new client size during the move
    // itself.
    frame->MoveWindow(0, 0, 360, 260);
    frame->GetClientRect(&client);
    EXPECT_EQ(Str(root->GetLocalRect()), Str(client));

    // The command depends on an open editor: disabled before Open, enabled while it is open and
    // disabled again after Cancel.
    EXPECT_FALSE(frame->PlatformIsCommandEnabled(LEDITCMD_SELECT_ALL));
    auto* owner = new EditOwner(root, CRect(10, 10, 100, 30));
    // The pane is made directly with new, so its creation notice is given by hand before an editor
    // opens over it.
    owner->OnCreated(NullDataStream);
    auto* editor = new LPopupEditCtrl(owner, 0, nullptr);
    ASSERT_TRUE(editor->Open(owner->GetRootRect(), nullptr, "text", false));
    EXPECT_TRUE(frame->PlatformIsCommandEnabled(LEDITCMD_SELECT_ALL));
    // Sent to the frame, not to the editor, so the selection 0..4 over "text" shows that the frame
    // passed it on. The -1 start values would reveal a GetSel that wrote nothing.
    frame->SendMessage(WM_COMMAND, LEDITCMD_SELECT_ALL);
    int start = -1;
    int end = -1;
    editor->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
    editor->Cancel();
    EXPECT_FALSE(frame->PlatformIsCommandEnabled(LEDITCMD_SELECT_ALL));

    frame->SendMessage(WM_CLOSE);   // closes (and deletes) the frame
    PlatformProcessEvents();
}

TEST(WindowUtilities, TextExtentTakesTheWidestLineAndCountsEveryLine)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    CStatic label;
    ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 1));
    // The label's font decides the measurements. Expected sizes are built from other measurements
    // with the same font, so no pixel count depends on the platform.
    label.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    const CSize wide = LGetTextExtent("abcdef", &label);
    const CSize narrow = LGetTextExtent("ab", &label);
    const CSize blank = LGetTextExtent(" ", &label);
    ASSERT_GT(wide.cx, narrow.cx);
    ASSERT_GT(blank.cy, 0);
    // An empty line counts as high as a blank; the widest line sets the width.
    EXPECT_EQ(Str(LGetTextExtent("ab\n\nabcdef", &label)), Str(CSize(wide.cx, 3 * blank.cy)));
    // Empty text counts as one blank line, in width as well as height.
    EXPECT_EQ(Str(LGetTextExtent("", &label)), Str(blank));
    // The second function measures the window's own text, here two lines.
    label.SetWindowText("ab\nabcdef");
    EXPECT_EQ(Str(LGetWindowTextExtent(&label)), Str(CSize(wide.cx, 2 * blank.cy)));
    label.DestroyWindow();
    parent.DestroyWindow();
}
