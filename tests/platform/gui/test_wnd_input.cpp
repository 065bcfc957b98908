// Input from real Qt events: mouse messages, capture, cursors, keys, and
// disabled windows.
#include "tests/platform/gui/wnd_test_util.h"

#include "platform/wnd_qt.h"

using namespace wndtest;

namespace {

// Feeds mouse and key input through the platform's input functions and checks the Windows messages
// that the target windows log. The mouse and capture tests share one layout: a top-level window at
// (100, 100) on the screen with children a and b at (10, 10) and (150, 10) inside it, which is
// where the expected coordinates come from. The key and disabled-window tests build their own
// windows. Tests clear the log before a step and compare whole message sequences after it, so an
// extra message fails as well as a missing one.
class MouseInput : public WndTest {
protected:
    void SetUp() override
    {
        WndTest::SetUp();
        // With the test clock, time moves only when a test advances it, so double clicks do not
        // depend on how fast the test runs.
        PlatformUseTestClock(true);
        ASSERT_TRUE(top.Make(nullptr, RECT{100, 100, 400, 300}, WS_POPUP | WS_VISIBLE));
        ASSERT_TRUE(a.Make(&top, RECT{10, 10, 110, 110}));
        ASSERT_TRUE(b.Make(&top, RECT{150, 10, 250, 110}));
        // Lets creation and first painting finish before the log is cleared, so their messages do
        // not turn up inside a test.
        PlatformProcessEvents();
        Log().clear();
    }
    RecWnd top, a, b;
};

class CaptureLoss : public MouseInput {};
class KeyInput : public WndTest {};
class DisabledWindows : public WndTest {};

// Collects the button and move messages one window logged, with their signed client points. The
// range ends at WM_MBUTTONDBLCLK, so the wheel is left out; its point is in screen coordinates and
// would not compare.
std::vector<std::pair<UINT, CPoint>> Mouse(HWND hwnd)
{
    std::vector<std::pair<UINT, CPoint>> out;
    for (const Rec& r : Log())
        if (r.hwnd == hwnd && r.message >= WM_MOUSEFIRST && r.message <= WM_MBUTTONDBLCLK)
            out.emplace_back(r.message, CPoint(GET_X_LPARAM(r.lParam), GET_Y_LPARAM(r.lParam)));
    return out;
}


}   // namespace

// Five clicks at chosen distances and times give one double click. In the expected list it
// replaces the second WM_LBUTTONDOWN, and each press is still followed by its own WM_LBUTTONUP.
TEST_F(MouseInput, DoubleClicksComeInWindowsOrderByTimeAndDistance)
{
    auto click = [&](int x, int y) {
        PlatformInputMouse(a, PlatformMouse::LeftDown, x, y);
        PlatformInputMouse(a, PlatformMouse::LeftUp, x, y);
    };
    click(5, 5);
    click(6, 7);   // within 2 pixels, no time passed: a double click
    click(6, 7);   // a third press starts over
    // One millisecond past the limit, so the next press is at the same point and fails on time
    // alone.
    PlatformAdvanceClock(GetDoubleClickTime() + 1);
    click(6, 7);   // too late
    // No time has passed since the last press, so this one fails on distance alone: 14 pixels
    // across.
    click(20, 7);  // too far
    std::vector<UINT> got;
    for (const Rec& r : Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}, a))
        got.push_back(r.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                      WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                      WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(MouseInput, FlagsPointsAndSetCursorFollowWindowsRules)
{
    PlatformInputMouse(a, PlatformMouse::Move, 5, 6, PLATFORM_MOD_SHIFT);
    PlatformInputMouse(a, PlatformMouse::LeftDown, 5, 6, PLATFORM_MOD_CONTROL);
    PlatformInputMouse(a, PlatformMouse::Move, 7, 8, PLATFORM_MOD_CONTROL);
    PlatformInputMouse(a, PlatformMouse::LeftUp, 7, 8);
    PlatformInputMouse(a, PlatformMouse::RightDown, 7, 8);
    // The expected messages in order. A press or move comes after its own WM_SETCURSOR, while the
    // button release has none. The flags give the state after the event, so the button is included
    // in its own press and missing from its own release.
    struct Want {
        UINT message;
        WPARAM flags;
    } const want[] = {
        {WM_SETCURSOR, 0}, {WM_MOUSEMOVE, MK_SHIFT},
        {WM_SETCURSOR, 0}, {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL},
        {WM_SETCURSOR, 0}, {WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL},
        {WM_LBUTTONUP, 0},
        {WM_SETCURSOR, 0}, {WM_RBUTTONDOWN, MK_RBUTTON},
    };
    auto got = Only({WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN}, a);
    // Has to be fatal: the loop indexes want by the size of got and also reads got[i + 1].
    ASSERT_EQ(got.size(), std::size(want));
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].message, want[i].message);
        if (want[i].message == WM_SETCURSOR) {
            EXPECT_EQ(reinterpret_cast<HWND>(got[i].wParam), a.m_hWnd);
            EXPECT_EQ(LOWORD(got[i].lParam), HTCLIENT);
            // WM_SETCURSOR carries the mouse message it precedes in the high word. Reading i + 1
            // stays in range because no WM_SETCURSOR stands last in the table.
            EXPECT_EQ(HIWORD(got[i].lParam), got[i + 1].message);
        } else {
            EXPECT_EQ(got[i].wParam, want[i].flags);
        }
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    // The screen position is the top window's origin plus the child's offset plus the client
    // point, giving (117, 118).
    EXPECT_EQ(CPoint(cursor), CPoint(100 + 10 + 7, 100 + 10 + 8));

    // The wheel: delta per notch at a screen point.
    Log().clear();
    PlatformInputWheel(a, -240, 3, 4);
    auto wheel = Only({WM_MOUSEWHEEL}, a);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -240);
    // Unlike the other mouse messages, the wheel's point is in screen coordinates: 100 + 10 + 3
    // and 100 + 10 + 4.
    EXPECT_EQ(CPoint(GET_X_LPARAM(wheel[0].lParam), GET_Y_LPARAM(wheel[0].lParam)), CPoint(113, 114));
    // Not handled by a child: its parent gets it.
    EXPECT_EQ(Only({WM_MOUSEWHEEL}, top).size(), 1u);
}

TEST_F(MouseInput, TheCaptureWindowGetsEveryMoveInItsOwnSignedCoordinates)
{
    a.SetCapture();
    // Both children start at y 10 and b starts 140 to the right of a, so (5, 5) in b is (145, 5)
    // in a.
    PlatformInputMouse(b, PlatformMouse::Move, 5, 5);   // over b, 145 pixels right of a's client
    // Relative to a's corner at (10, 10) this is 2 - 10 and 3 - 10. The negative values show that
    // the point must be unpacked as signed.
    PlatformInputMouse(top, PlatformMouse::Move, 2, 3);   // left of and above a
    EXPECT_EQ(Mouse(a), (std::vector<std::pair<UINT, CPoint>>{{WM_MOUSEMOVE, CPoint(145, 5)},
                                                              {WM_MOUSEMOVE, CPoint(-8, -7)}}));
    EXPECT_TRUE(Mouse(b).empty());
    EXPECT_TRUE(Only({WM_SETCURSOR}).empty());   // none while captured
    ReleaseCapture();
    Log().clear();
    // Now that nothing holds the capture, the point decides and not the window named: 10 + 150 is
    // 160 in top, which is 10 in b.
    PlatformInputMouse(a, PlatformMouse::Move, 150, 5);   // outside a, over b: goes to b
    EXPECT_EQ(Mouse(b), (std::vector<std::pair<UINT, CPoint>>{{WM_MOUSEMOVE, CPoint(10, 5)}}));
}

// Each case starts with a holding the capture, runs one action and looks at the log straight after
// it, without running the event loop. That is what proves the holder is told at once.
TEST_F(CaptureLoss, TheHolderHearsAtOnceWhateverTakesItsCapture)
{
    RecWnd other;
    ASSERT_TRUE(other.Make(nullptr, RECT{500, 100, 600, 200}, WS_POPUP | WS_VISIBLE));
    struct Case {
        const char* what;
        // The action under test. The captures are by reference, so it works on the windows as they
        // are when the case runs.
        std::function<void()> act;
        bool lost;
        // The window expected in lParam of WM_CAPTURECHANGED and from GetCapture afterwards; null
        // when nobody takes over.
        HWND gainer;
    } const cases[] = {
        {"release", [] { ReleaseCapture(); }, true, nullptr},
        {"another window", [&] { b.SetCapture(); }, true, b.m_hWnd},
        {"the holder again", [&] { a.SetCapture(); }, false, nullptr},
        {"a popup menu", [&] { WndQtLoseCapture(nullptr); }, true, nullptr},
        {"deactivation", [&] { other.SetActiveWindow(); }, true, nullptr},
        {"hiding its parent", [&] { top.ShowWindow(SW_HIDE); }, true, nullptr},
        {"disabling it", [&] { a.EnableWindow(FALSE); }, true, nullptr},
        {"destroying it", [&] { a.DestroyWindow(); }, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From here to SetCapture the loop undoes what an earlier case did: a destroyed, top
        // hidden, a disabled or another window active. The cases can therefore stand in any order.
        if (!a.m_hWnd) {
            ASSERT_TRUE(a.Make(&top, RECT{10, 10, 110, 110}));
        }
        top.ShowWindow(SW_SHOW);
        a.EnableWindow(TRUE);
        top.SetActiveWindow();
        // Starts from no capture, since after the "holder again" case a still has it.
        ReleaseCapture();
        a.SetCapture();
        ASSERT_EQ(GetCapture(), a.m_hWnd);
        // Kept apart from a, because destroying the window clears its m_hWnd and the checks below
        // still need the old handle.
        const HWND holder = a;
        Log().clear();
        c.act();
        auto changed = Only({WM_CAPTURECHANGED});
        if (!c.lost) {
            // Taking the capture again while holding it is no change, so no message may be sent.
            EXPECT_TRUE(changed.empty());
            EXPECT_EQ(GetCapture(), holder);
            continue;
        }
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].hwnd, holder);
        EXPECT_EQ(reinterpret_cast<HWND>(changed[0].lParam), c.gainer);
        EXPECT_EQ(GetCapture(), c.gainer);
        // Compares the text through std::string, as comparing the two char pointers would only
        // compare addresses.
        if (std::string(c.what) == "destroying it") {   // heard before it went
            auto seq = Kinds(holder, {WM_CAPTURECHANGED, WM_DESTROY});
            EXPECT_EQ(seq, (std::vector<UINT>{WM_CAPTURECHANGED, WM_DESTROY}));
        }
    }
}

TEST_F(MouseInput, CursorsLoadByIdAndStayUntilTheNextSetCursor)
{
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    const HCURSOR we = LoadCursor(nullptr, IDC_SIZEWE);
    const HCURSOR ns = LoadCursor(nullptr, IDC_SIZENS);
    for (HCURSOR c : {arrow, wait, we, ns})
        EXPECT_NE(c, nullptr);
    EXPECT_NE(wait, we);
    // An id with no cursor behind it must give null and not fall back to some default shape.
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(1)), nullptr);
    // A window that sets its own shape in WM_SETCURSOR keeps it; one that
    // leaves the message gets the class cursor (the arrow).
    a.On(WM_SETCURSOR, [&](RecWnd&, WPARAM, LPARAM, LRESULT* r) {
        SetCursor(we);
        *r = TRUE;
        return true;
    });
    PlatformInputMouse(a, PlatformMouse::Move, 5, 5);
    EXPECT_EQ(GetCursor(), we);
    // Checks the Qt widget too, because GetCursor alone would not show that the shape reached the
    // screen side.
    EXPECT_EQ(WndQtWidget(a)->cursor().shape(), Qt::SizeHorCursor);
    // b has no handler of its own, so moving onto it must replace the shape a had set.
    PlatformInputMouse(b, PlatformMouse::Move, 5, 5);
    EXPECT_EQ(GetCursor(), arrow);
}

// Presses and releases each key once and compares the full sequence: key-down, the character if
// there is one, key-up. Modifiers are passed as flags with the key, so they add no key messages of
// their own.
TEST_F(KeyInput, KeysMakeKeyDownThenTheCharacterWindowsTypes)
{
    RecWnd w;
    ASSERT_TRUE(w.Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP | WS_VISIBLE));
    w.SetFocus();
    ASSERT_EQ(GetFocus(), w.m_hWnd);
    constexpr UINT S = PLATFORM_MOD_SHIFT, C = PLATFORM_MOD_CONTROL, A = PLATFORM_MOD_ALT;
    struct Case {
        UINT vk;
        UINT mods;
        UINT down;   // the key-down message
        // Control with a letter gives the letter's place in the alphabet, so A is 1 and Z is 26,
        // with or without Shift. Control with Enter gives 10 where plain Enter gives 13.
        int ch;      // WM_CHAR, -1 none
    } const cases[] = {
        {'A', 0, WM_KEYDOWN, 'a'},
        {'A', S, WM_KEYDOWN, 'A'},
        {'A', C, WM_KEYDOWN, 1},
        {'Z', C | S, WM_KEYDOWN, 26},
        {'1', S, WM_KEYDOWN, '!'},
        {VK_OEM_2, 0, WM_KEYDOWN, '/'},
        {VK_SPACE, 0, WM_KEYDOWN, ' '},
        {VK_RETURN, 0, WM_KEYDOWN, 13},
        {VK_RETURN, S, WM_KEYDOWN, 13},
        {VK_RETURN, C, WM_KEYDOWN, 10},
        {VK_BACK, 0, WM_KEYDOWN, 8},
        {VK_TAB, 0, WM_KEYDOWN, 9},
        {VK_ESCAPE, 0, WM_KEYDOWN, 27},
        {VK_DELETE, 0, WM_KEYDOWN, -1},
        {VK_LEFT, 0, WM_KEYDOWN, -1},
        {VK_UP, S, WM_KEYDOWN, -1},
        {VK_PRIOR, 0, WM_KEYDOWN, -1},
        {VK_F1, 0, WM_KEYDOWN, -1},
        {VK_F12, C, WM_KEYDOWN, -1},
        {VK_F10, 0, WM_SYSKEYDOWN, -1},
        {'A', A, WM_SYSKEYDOWN, -1},
        {VK_SHIFT, 0, WM_KEYDOWN, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vk " << c.vk << " mods " << c.mods);
        Log().clear();
        ASSERT_TRUE(PlatformInputKey(c.vk, true, c.mods));
        ASSERT_TRUE(PlatformInputKey(c.vk, false, c.mods));
        auto got = Only({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR}, w);
        std::vector<std::pair<UINT, WPARAM>> seq;
        for (const Rec& r : got)
            seq.emplace_back(r.message, r.wParam);
        std::vector<std::pair<UINT, WPARAM>> want{{c.down, c.vk}};
        if (c.ch >= 0)
            want.emplace_back(WM_CHAR, static_cast<WPARAM>(c.ch));
        // A key that went down as a system key also has to come up as one.
        want.emplace_back(c.down == WM_SYSKEYDOWN ? WM_SYSKEYUP : WM_KEYUP, c.vk);
        EXPECT_EQ(seq, want);
        if (!got.empty()) {
            EXPECT_EQ(got.front().lParam & 0xFFFF, 1);                 // repeat count
            EXPECT_EQ(got.front().lParam & KF_UP_BIT, 0);
            // The transition bit is clear on the first message and set on the last, so it tells a
            // press from a release.
            EXPECT_NE(got.back().lParam & KF_UP_BIT, 0);
        }
    }

    // Auto-repeat: more key-downs with the previous-state bit, one key-up.
    Log().clear();
    PlatformInputKey('B', true);
    PlatformInputKey('B', false, 0, true);   // X11 sends repeat releases: ignored
    PlatformInputKey('B', true, 0, true);
    PlatformInputKey('B', true, 0, true);
    PlatformInputKey('B', false);
    std::vector<std::pair<UINT, bool>> rep;
    // Pairs each message with its previous-state bit, which says whether the key was already down
    // before it.
    for (const Rec& r : Only({WM_KEYDOWN, WM_KEYUP, WM_CHAR}, w))
        rep.emplace_back(r.message, (r.lParam & KF_REPEAT_BIT) != 0);
    // One press and two repeats make three pairs. The final key-up has the bit set as well,
    // because the key was down until then.
    EXPECT_EQ(rep, (std::vector<std::pair<UINT, bool>>{{WM_KEYDOWN, false}, {WM_CHAR, false},
                                                       {WM_KEYDOWN, true}, {WM_CHAR, true},
                                                       {WM_KEYDOWN, true}, {WM_CHAR, true},
                                                       {WM_KEYUP, true}}));

    // A Latin-1 character without a key of its own.
    Log().clear();
    PlatformInputChar(0xE9);
    auto chars = Only({WM_CHAR}, w);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, 0xE9u);
}

TEST_F(KeyInput, ModifierStateIsTrackedAndASwallowedKeyDownTypesNothing)
{
    RecWnd top, w;
    ASSERT_TRUE(top.Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(w.Make(&top, RECT{0, 0, 20, 20}));
    w.SetFocus();
    // Samples the Shift state inside the handlers, which shows whether the state is updated before
    // the message is sent or after it.
    std::vector<SHORT> shiftAt;
    w.On(WM_KEYDOWN, [&](RecWnd&, WPARAM vk, LPARAM, LRESULT*) {
        if (vk == VK_SHIFT)
            shiftAt.push_back(GetAsyncKeyState(VK_SHIFT));
        return false;
    });
    w.On(WM_KEYUP, [&](RecWnd&, WPARAM vk, LPARAM, LRESULT*) {
        if (vk == VK_SHIFT)
            shiftAt.push_back(GetAsyncKeyState(VK_SHIFT));
        return false;
    });
    PlatformInputKey(VK_SHIFT, true);
    // Only the top bit of GetAsyncKeyState says that the key is down now, so the tests mask with
    // 0x8000.
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    PlatformInputKey(VK_SHIFT, false);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    ASSERT_EQ(shiftAt.size(), 2u);
    EXPECT_NE(shiftAt[0] & 0x8000, 0);   // held on its own key-down
    EXPECT_EQ(shiftAt[1] & 0x8000, 0);   // not on its key-up
    // Control held with another key (no Control key event of its own).
    PlatformInputMouse(w, PlatformMouse::Move, 1, 1, PLATFORM_MOD_CONTROL);
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    // A later event without the modifier is enough to mark Control as released.
    PlatformInputMouse(w, PlatformMouse::Move, 1, 1);
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);

    // The top-level window's PreTranslateMessage swallows Enter: no WM_CHAR either.
    top.preTranslate = [](MSG* m) { return m->message == WM_KEYDOWN && m->wParam == VK_RETURN ? TRUE : FALSE; };
    Log().clear();
    PlatformInputKey(VK_RETURN, true);
    // The control for the test: an ordinary key must still pass the same filter with both its
    // messages.
    PlatformInputKey('X', true);
    std::vector<UINT> seq = Kinds(w, {WM_KEYDOWN, WM_CHAR});
    EXPECT_EQ(seq, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));   // only X's
    // The sequence alone would look the same if Enter had got through and X had not, so the key is
    // checked too.
    EXPECT_EQ(Only({WM_KEYDOWN}, w)[0].wParam, static_cast<WPARAM>('X'));
}

TEST_F(DisabledWindows, ADisabledWindowGetsNoInputButTheDialogItOwnsDoes)
{
    RecWnd main, mainChild, dialog, dialogChild;
    ASSERT_TRUE(main.Make(nullptr, RECT{0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(mainChild.Make(&main, RECT{0, 0, 100, 100}));
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{50, 50, 250, 150}, &main, 0));
    ASSERT_TRUE(dialogChild.Make(&dialog, RECT{0, 0, 50, 50}));
    mainChild.SetFocus();
    // Only main's own flag changes. The child's flag stays set, yet input aimed at the child must
    // stop as well, because one of its parents is disabled.
    main.EnableWindow(FALSE);
    EXPECT_FALSE(main.IsWindowEnabled());
    EXPECT_TRUE(mainChild.IsWindowEnabled());   // its own flag
    EXPECT_TRUE(dialog.IsWindowEnabled());
    Log().clear();

    PlatformInputMouse(mainChild, PlatformMouse::LeftDown, 5, 5);
    PlatformInputMouse(mainChild, PlatformMouse::LeftUp, 5, 5);
    // (150, 150) lies outside the child's 100 by 100 area, so this move tests main itself.
    PlatformInputMouse(main, PlatformMouse::Move, 150, 150);
    PlatformInputWheel(mainChild, 120, 5, 5);
    PlatformInputKey('A', true, 0, false, mainChild);
    EXPECT_TRUE(Mouse(mainChild).empty());
    EXPECT_TRUE(Mouse(main).empty());
    // Looks at the log for every window, so the blocked input must not have been passed on to the
    // dialog either.
    EXPECT_TRUE(Only({WM_KEYDOWN, WM_CHAR, WM_MOUSEWHEEL}).empty());

    // The dialog is owned by main but is not its child, so main's disabled state does not reach it
    // or its controls.
    PlatformInputMouse(dialogChild, PlatformMouse::LeftDown, 5, 5);
    PlatformInputKey('A', true, 0, false, dialogChild);
    EXPECT_EQ(Kinds(dialogChild, {WM_LBUTTONDOWN, WM_KEYDOWN, WM_CHAR}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_KEYDOWN, WM_CHAR}));
    EXPECT_TRUE(WndQtWidget(main)->isEnabled());   // Qt's own disabling is not used

    // Enabling main is enough to bring the child back, with no call on the child itself.
    main.EnableWindow(TRUE);
    Log().clear();
    PlatformInputMouse(mainChild, PlatformMouse::LeftDown, 5, 5);
    EXPECT_EQ(Kinds(mainChild, {WM_LBUTTONDOWN}), (std::vector<UINT>{WM_LBUTTONDOWN}));
}
