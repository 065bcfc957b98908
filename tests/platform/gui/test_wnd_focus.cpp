// Focus, activation and the owner and screen queries dialogs rely on.
#include "tests/platform/gui/wnd_test_util.h"

using namespace wndtest;

namespace {

// Checks which window is active and which has the focus as windows are shown, hidden, disabled and
// destroyed, and how owners and the work area are looked up. The focus tests build a frame that
// hands its focus to a child, clear the shared message log just before the step under test, then
// compare both the resulting state and the logged messages. The owner test also sets two
// process-wide hooks, the main window source and the work area, and resets them.
class FocusAndActivation : public WndTest {};

// Read by MainWnd, which is passed as a plain function pointer and so cannot capture the test's
// local window.
CWnd* g_main = nullptr;
CWnd* MainWnd() { return g_main; }

}   // namespace

TEST_F(FocusAndActivation, FocusMessagesNameEachOtherAndActivationFocusesTheWindow)
{
    RecWnd frame, root, dialog;
    ASSERT_TRUE(frame.Make(nullptr, RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW));
    ASSERT_TRUE(root.Make(&frame, RECT{0, 0, 100, 100}));
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dialog", WS_POPUP | WS_CAPTION, RECT{10, 10, 110, 110}, &frame, 0));
    // The frame passes the focus on to its root, as the toolkit's frames do.
    frame.On(WM_SETFOCUS, [&](RecWnd&, WPARAM, LPARAM, LRESULT*) {
        root.SetFocus();
        return true;
    });
    // Drops the messages from creation, so the counts below cover only the activation.
    Log().clear();
    frame.ShowWindow(SW_SHOW);   // shows and activates
    EXPECT_EQ(GetActiveWindow(), frame.m_hWnd);
    EXPECT_EQ(GetFocus(), root.m_hWnd);
    auto activate = Only({WM_ACTIVATE}, frame);
    ASSERT_EQ(activate.size(), 1u);
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_ACTIVE);
    auto setRoot = Only({WM_SETFOCUS}, root);
    ASSERT_EQ(setRoot.size(), 1u);
    // The root loses nothing to the dialog or the desktop here: the frame got the focus first and
    // passed it on from its own WM_SETFOCUS, so the frame is the one named.
    EXPECT_EQ(reinterpret_cast<HWND>(setRoot[0].wParam), frame.m_hWnd);   // the window losing it

    // Another top-level window: the first is told with the second's handle, and the focus moves.
    Log().clear();
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), dialog.m_hWnd);
    EXPECT_EQ(GetFocus(), dialog.m_hWnd);
    auto off = Only({WM_ACTIVATE}, frame);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(LOWORD(off[0].wParam), WA_INACTIVE);
    // When a window is deactivated, lParam names the window being activated.
    EXPECT_EQ(reinterpret_cast<HWND>(off[0].lParam), dialog.m_hWnd);
    auto kill = Only({WM_KILLFOCUS}, root);
    ASSERT_EQ(kill.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(kill[0].wParam), dialog.m_hWnd);

    // SetFocus into an inactive window activates it first.
    Log().clear();
    // The dialog is still active here, so this one call has to switch the active window and also
    // bring the focus to the root.
    root.SetFocus();
    EXPECT_EQ(GetActiveWindow(), frame.m_hWnd);
    EXPECT_EQ(GetFocus(), root.m_hWnd);
    EXPECT_EQ(Only({WM_ACTIVATE}, dialog).size(), 1u);
}

// Runs one table over both ways a window can go, destroyed or hidden, and over the states of its
// owner. Only a visible, enabled owner is expected to become active, and it then passes the focus
// to its root.
TEST_F(FocusAndActivation, TheActiveWindowGoingAwayActivatesItsOwnerWhenItCanTakeInput)
{
    enum class Owner { Ready, Hidden, Disabled, None };
    struct Case {
        const char* name;
        bool destroy;   // else hidden
        Owner owner;
        bool ownerActive;
    };
    const Case cases[] = {
        {"destroyed", true, Owner::Ready, true},
        {"hidden", false, Owner::Ready, true},
        {"destroyed, owner hidden", true, Owner::Hidden, false},
        {"hidden, owner disabled", false, Owner::Disabled, false},
        {"destroyed, no owner", true, Owner::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New windows for each case, so a hidden or disabled frame does not carry over to the next
        // one.
        RecWnd frame, root, dialog, edit;
        ASSERT_TRUE(frame.Make(nullptr, RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW));
        ASSERT_TRUE(root.Make(&frame, RECT{0, 0, 100, 100}));
        ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dialog", WS_POPUP | WS_CAPTION, RECT{10, 10, 110, 110},
                                    c.owner == Owner::None ? nullptr : &frame, 0));
        ASSERT_TRUE(edit.Make(&dialog, RECT{0, 0, 50, 20}));
        frame.On(WM_SETFOCUS, [&](RecWnd&, WPARAM, LPARAM, LRESULT*) {
            root.SetFocus();
            return true;
        });
        frame.ShowWindow(SW_SHOW);
        dialog.ShowWindow(SW_SHOW);
        // Puts the focus in a child of the dialog, so the focus has to leave a window that goes
        // away together with its parent.
        edit.SetFocus();
        ASSERT_EQ(GetActiveWindow(), dialog.m_hWnd);
        // The owner is changed only after the dialog is active, so the dialog going away is what
        // puts the owner's state to the test.
        if (c.owner == Owner::Hidden)
            frame.ShowWindow(SW_HIDE);
        if (c.owner == Owner::Disabled)
            frame.EnableWindow(FALSE);
        Log().clear();
        if (c.destroy)
            dialog.DestroyWindow();
        else
            dialog.ShowWindow(SW_HIDE);
        // These cases only rule the frame and its root out. They do not fix which window, if any,
        // becomes active instead.
        if (!c.ownerActive) {
            EXPECT_NE(GetActiveWindow(), frame.m_hWnd);
            EXPECT_NE(GetFocus(), root.m_hWnd);
            continue;
        }
        EXPECT_EQ(GetActiveWindow(), frame.m_hWnd);
        EXPECT_EQ(GetFocus(), root.m_hWnd);
        auto activate = Only({WM_ACTIVATE}, frame);
        ASSERT_EQ(activate.size(), 1u);
        EXPECT_EQ(LOWORD(activate[0].wParam), WA_ACTIVE);
        // A key with no window named goes to the focus: the owner's root.
        Log().clear();
        PlatformInputKey('A', true);
        PlatformInputKey('A', false);
        EXPECT_EQ(Only({WM_KEYDOWN}, root).size(), 1u);
    }
}

TEST_F(FocusAndActivation, SafeOwnerIsTheNearestTopLevelWindowOrTheMainWindow)
{
    RecWnd main, child, grandchild, dialog;
    ASSERT_TRUE(main.Make(nullptr, RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW));
    ASSERT_TRUE(child.Make(&main, RECT{0, 0, 100, 100}));
    ASSERT_TRUE(grandchild.Make(&child, RECT{0, 0, 10, 10}));
    // The grandchild is passed as the owner on purpose, to see the link climb through child to
    // main.
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dialog", WS_POPUP, RECT{0, 0, 10, 10}, &grandchild, 0));
    EXPECT_EQ(dialog.GetParent(), &main);   // a top-level window is owned by a top-level window
    EXPECT_EQ(CWnd::GetSafeOwner(&grandchild), &main);
    // The dialog is itself top-level, so the search stops there and does not go on to its owner.
    EXPECT_EQ(CWnd::GetSafeOwner(&dialog), &dialog);
    EXPECT_EQ(CWnd::GetSafeOwner(nullptr), nullptr);
    g_main = &main;
    PlatformSetMainWndSource(&MainWnd);
    EXPECT_EQ(CWnd::GetSafeOwner(nullptr), &main);
    // Removes the hook before main goes out of scope, since g_main holds the address of a local.
    PlatformSetMainWndSource(nullptr);
    EXPECT_EQ(CWnd::GetSafeOwner(CWnd::GetDesktopWindow()), nullptr);
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
    EXPECT_EQ(CWnd::FromHandle(GetDesktopWindow()), CWnd::GetDesktopWindow());

    // The screen is the pinned one; tests may set the work area.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), PLATFORM_SCREEN_WIDTH);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), PLATFORM_SCREEN_HEIGHT);
    RECT wa{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &wa, 0));
    EXPECT_EQ(CRect(wa), CRect(0, 0, PLATFORM_SCREEN_WIDTH, PLATFORM_SCREEN_HEIGHT));
    // Differs from the full screen on all four sides, so a mix-up of any edge would show.
    const RECT small{10, 20, 800, 600};
    PlatformSetWorkArea(&small);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &wa, 0);
    EXPECT_EQ(CRect(wa), CRect(small));
    // A null rectangle ends the override, which would otherwise stay in force for later tests.
    PlatformSetWorkArea(nullptr);
}
