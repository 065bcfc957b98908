// Frame windows: LoadFrame, command routing (frame, then application),
// update handlers before menu and accelerator commands, the exit command.
#include "tests/platform/gui/app_test_util.h"

#include "platform/gdi_qt.h"
#include "platform/wnd_qt.h"

namespace {

constexpr UINT kFrameRes = 900;
constexpr UINT kCmdRun = 100;      // the frame's
constexpr UINT kCmdLocked = 101;   // the frame's, disabled while locked
constexpr UINT kCmdApp = 102;      // the application's
constexpr UINT kCmdNone = 103;     // nobody's

// The tree is written as a flat list. The rows after a popup row are its items, up to the one with
// MF_END, and MF_END on a popup row ends the bar itself. So the bar has two popups: File with four
// items, counting the separator, and Edit with two.
const PlatformMenuRow kMenuRows[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, kCmdRun, "Run"},
    {MF_STRING, kCmdLocked, "Locked"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, ID_APP_EXIT, "Quit\tCTRL+Q"},
    {MF_POPUP | MF_END, 0, "&Edit"},
    {MF_STRING, kCmdApp, "App"},
    {MF_STRING | MF_END, kCmdNone, "Nobody"},
};
// The menu, the accelerators and the title share one id, because LoadFrame is given a single
// resource id and looks for all of them under it.
const PlatformMenuResource kMenu({kFrameRes, kMenuRows, static_cast<int>(std::size(kMenuRows))});
const ACCEL kAccelRows[] = {
    {FVIRTKEY | FCONTROL, 'R', kCmdRun},
    {FVIRTKEY | FCONTROL, 'L', kCmdLocked},
    {FVIRTKEY | FCONTROL, 'Q', ID_APP_EXIT},
    {FVIRTKEY | FSHIFT, VK_F6, kCmdApp},
};
const PlatformAccelResource kAccel({kFrameRes, kAccelRows, static_cast<int>(std::size(kAccelRows))});
const PlatformStringRow kStrings[] = {{kFrameRes, "Frame Title"}};
const PlatformStringTable kStringTable(kStrings);

// The frame and the application both write here through a pointer, so the object must outlive
// them. The fixture declares it ahead of the application for that reason, and a test resets it by
// assignment, which leaves the pointers valid.
struct Counts {
    int frameRun = 0;
    int frameLocked = 0;
    int appRun = 0;
    int appCmd = 0;
    int updates = 0;
};

// Handles two commands and counts them in the shared Counts. Only the second has an update
// handler, which lets a test disable it through the locked flag.
class TestFrame : public CFrameWnd {
public:
    explicit TestFrame(Counts* counts) : m_counts(counts) {}
    bool locked = false;
    int* destroyed = nullptr;
    ~TestFrame() override
    {
        // The pointer is set after construction and may still be null if the frame goes away
        // before that.
        if (destroyed)
            ++*destroyed;
    }

protected:
    afx_msg void OnRun() { ++m_counts->frameRun; }
    afx_msg void OnLocked() { ++m_counts->frameLocked; }
    // Runs when a popup opens and again before the command is carried out, so it must do no more
    // than report the state. With locked set, the item comes out both grey and checked.
    afx_msg void OnUpdateLocked(CCmdUI* ui)
    {
        ++m_counts->updates;
        ui->Enable(!locked);
        ui->SetCheck(locked ? 1 : 0);
    }
    DECLARE_MESSAGE_MAP()

private:
    Counts* m_counts;
};

// The Run command has no update handler here; having a command handler is enough for it to be
// enabled.
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
    ON_COMMAND(kCmdRun, OnRun)
    ON_COMMAND(kCmdLocked, OnLocked)
    ON_UPDATE_COMMAND_UI(kCmdLocked, OnUpdateLocked)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
public:
    explicit TestApp(Counts* counts) : m_counts(counts) {}

protected:
    // Has the same command id as the frame's handler on purpose. Its count must stay 0, which
    // shows that the frame is asked first and that a command it takes goes no further.
    afx_msg void OnRun() { ++m_counts->appRun; }
    afx_msg void OnApp() { ++m_counts->appCmd; }
    DECLARE_MESSAGE_MAP()

private:
    Counts* m_counts;
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(kCmdRun, OnRun)
    ON_COMMAND(kCmdApp, OnApp)
END_MESSAGE_MAP()

class FrameCommands : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        app = std::make_unique<TestApp>(&counts);
        frame = new TestFrame(&counts);   // deletes itself with its window
        frame->destroyed = &destroyed;
        ASSERT_TRUE(frame->LoadFrame(kFrameRes, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(child.Make(frame, RECT{0, 0, 100, 100}));
        // The focus is put in the child so that keys are headed for it. The accelerator tests can
        // then show that the frame's table comes first.
        child.SetFocus();
        PlatformProcessEvents();
        // The handle is kept separately because the frame object deletes itself with its window.
        // After that the frame pointer must not be used, while the handle can still be passed to
        // IsWindow.
        hwnd = frame->m_hWnd;
    }
    void TearDown() override
    {
        // The exit test has already destroyed the window by now, so this must not happen twice.
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        // Destroying the main window posts a quit message. It is taken out here so that it cannot
        // end a message loop in the next test.
        apptest::DrainQuit();
        app.reset();
        AppTest::TearDown();
    }
    // Sends a full press and release, then lets the messages be handled, so the caller can read
    // the counters straight away.
    void Key(UINT vk, UINT mods = 0)
    {
        PlatformInputKey(vk, true, mods);
        PlatformInputKey(vk, false, mods);
        PlatformProcessEvents();
    }

    Counts counts;
    std::unique_ptr<TestApp> app;
    TestFrame* frame = nullptr;
    HWND hwnd = nullptr;
    int destroyed = 0;
    wndtest::RecWnd child;
};

}   // namespace

TEST_F(FrameCommands, LoadFrameTakesTitleMenuAndAcceleratorsFromTheResource)
{
    char title[64] = {};
    frame->GetWindowText(title, sizeof title);
    EXPECT_STREQ(title, "Frame Title");
    ASSERT_NE(frame->GetMenu(), nullptr);
    EXPECT_EQ(frame->GetMenu()->GetMenuItemCount(), 2);
    // Positions count separators too: Run is 0, Locked 1, the separator 2 and Quit 3.
    EXPECT_EQ(frame->GetMenu()->GetSubMenu(0)->GetMenuItemID(3), ID_APP_EXIT);
    EXPECT_NE(frame->m_hAccelTable, nullptr);
    // The menu bar sits above the client area: the window is that much taller.
    CRect window, client;
    frame->GetWindowRect(&window);
    frame->GetClientRect(&client);
    // A lower bound, not an exact value, as window borders may add to the difference.
    EXPECT_GE(window.Height() - client.Height(), GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(FrameCommands, CommandsGoToTheFrameFirstThenToTheApplication)
{
    // The high word is 0, as for a choice from a menu. SendMessage returns after the command has
    // been handled, so no events need to be processed before the counts are read.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdRun, 0), 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdApp, 0), 0);
    EXPECT_EQ(counts.frameRun, 1);
    EXPECT_EQ(counts.appRun, 0);   // the frame took it
    EXPECT_EQ(counts.appCmd, 1);
}

TEST_F(FrameCommands, MenuOpeningAsksTheUpdateHandlersAndADisabledCommandDoesNotRun)
{
    // Stands in for the popup on screen: it records the flags of the items shown, keyed by label,
    // and then answers with the label in choose. That works for a grey item too, which the locked
    // pass relies on.
    apptest::MenuScript runner;
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        frame->locked = locked;
        counts = Counts{};
        runner.choose = "Locked";
        ASSERT_TRUE(frame->PlatformOpenMenuBarItem(0));
        ASSERT_EQ(runner.shown.size(), 1u);
        const auto& items = runner.shown.back();
        // Run has a handler, Quit the application's: both enabled.
        EXPECT_EQ(items.at("Run") & MF_GRAYED, 0u);
        // The key is the item's whole text, including the tab and the shortcut after it.
        EXPECT_EQ(items.at("Quit\tCTRL+Q") & MF_GRAYED, 0u);
        EXPECT_EQ((items.at("Locked") & MF_GRAYED) != 0, locked);
        EXPECT_EQ((items.at("Locked") & MF_CHECKED) != 0, locked);
        // Chosen anyway (the state changed while the menu was up): not run.
        EXPECT_EQ(counts.frameLocked, locked ? 0 : 1);
        // Two separate calls are wanted. The first sets how the item looks; the second catches a
        // command that became disabled after the popup was drawn.
        EXPECT_GE(counts.updates, 2);   // on opening and before running
        // The runner lives across both passes, so its record is emptied to keep the size check at
        // 1 true for the second.
        runner.shown.clear();
    }
    // A command no map handles is disabled in the menu.
    runner.choose.clear();
    ASSERT_TRUE(frame->PlatformOpenMenuBarItem(1));
    EXPECT_NE(runner.shown.back().at("Nobody") & MF_GRAYED, 0u);
    EXPECT_EQ(runner.shown.back().at("App") & MF_GRAYED, 0u);
    // The bar has items 0 and 1, so index 2 is past the end and must be refused.
    EXPECT_FALSE(frame->PlatformOpenMenuBarItem(2));
}

TEST_F(FrameCommands, AcceleratorsComeAheadOfTheFocusedChildAndRespectTheUpdateHandlers)
{
    // Drops what was logged while the windows were set up, so that the check on the child's
    // messages covers just the keys sent from here on.
    wndtest::Log().clear();
    Key('R', PLATFORM_MOD_CONTROL);
    EXPECT_EQ(counts.frameRun, 1);
    Key(VK_F6, PLATFORM_MOD_SHIFT);
    EXPECT_EQ(counts.appCmd, 1);
    Key('L', PLATFORM_MOD_CONTROL);
    EXPECT_EQ(counts.frameLocked, 1);
    // The same key is sent again with the command disabled, so the count must stay at the 1 it
    // reached above.
    frame->locked = true;
    Key('L', PLATFORM_MOD_CONTROL);
    EXPECT_EQ(counts.frameLocked, 1);   // disabled: not run
    // The child never saw the accelerated keys (only the modifiers' own).
    for (const wndtest::Rec& r : wndtest::Only({WM_KEYDOWN, WM_CHAR}, child.m_hWnd))
        EXPECT_TRUE(r.message == WM_KEYDOWN && (r.wParam == VK_CONTROL || r.wParam == VK_SHIFT))
            << "message " << r.message << " key " << r.wParam;
    // Without the modifier the key is the child's.
    Key('R', 0);
    EXPECT_EQ(counts.frameRun, 1);
    // A plain R must come through as a character as well, which shows that the key was left whole
    // for the child.
    EXPECT_FALSE(wndtest::Only({WM_CHAR}, child.m_hWnd).empty());
    // A disabled frame takes no accelerators.
    frame->EnableWindow(FALSE);
    // This is the same key that ran the command at the start of the test, so only the disabled
    // state can explain that the count stays at 1.
    Key('R', PLATFORM_MOD_CONTROL);
    EXPECT_EQ(counts.frameRun, 1);
}

TEST_F(FrameCommands, TheExitCommandClosesTheMainWindowAndPostsQuit)
{
    // Neither test map lists ID_APP_EXIT. The command passes through both and is answered by the
    // application's base class.
    Key('Q', PLATFORM_MOD_CONTROL);
    // From here on only the saved handle is used, because the frame object is already gone.
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(destroyed, 1);   // the frame deleted itself
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    MSG msg;
    // The filter runs from WM_QUIT to WM_QUIT, so other waiting messages neither satisfy the check
    // nor get removed.
    EXPECT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(FrameCommands, AltWithAnUnderlinedLetterOrF10OpensAPopupOfTheBar)
{
    apptest::MenuScript runner;
    runner.choose = "App";
    Key('E', PLATFORM_MOD_ALT);
    ASSERT_EQ(runner.shown.size(), 1u);
    // "Nobody" is found only in the Edit popup, so its presence tells which one the letter opened.
    // "Locked" does the same for the File popup below.
    EXPECT_TRUE(runner.shown.back().count("Nobody"));
    EXPECT_EQ(counts.appCmd, 1);
    runner.choose = "Run";
    // F10 comes without a letter and opens the first popup of the bar.
    Key(VK_F10);
    ASSERT_EQ(runner.shown.size(), 2u);
    EXPECT_TRUE(runner.shown.back().count("Locked"));
    EXPECT_EQ(counts.frameRun, 1);
    // No popup may open, so the number shown stays at the 2 from the keys above.
    Key('Z', PLATFORM_MOD_ALT);   // no such letter
    EXPECT_EQ(runner.shown.size(), 2u);
}

// ---- the menu bar on screen -----------------------------------------------------------------

namespace {

constexpr UINT kUnderlineRes = 901;
// Both popups show the same word, but only the first has a marked letter. Their items can then be
// compared pixel by pixel, and the underline is the one difference to expect.
const PlatformMenuRow kUnderlineRows[] = {
    {MF_POPUP, 0, "&File"}, {MF_STRING | MF_END, kCmdRun, "Run"},
    {MF_POPUP | MF_END, 0, "File"}, {MF_STRING | MF_END, kCmdApp, "App"},
};
const PlatformMenuResource kUnderlineMenu({kUnderlineRes, kUnderlineRows, static_cast<int>(std::size(kUnderlineRows))});

// A copy of a bitmap's pixels (deleting the bitmap).
QImage TakeImage(HBITMAP bitmap)
{
    // Every picture is brought to the same format, because QImage's comparison also fails when the
    // formats differ.
    QImage out = PlatformBitmapImage(bitmap).convertToFormat(QImage::Format_RGB32);
    ::DeleteObject(bitmap);
    return out;
}

// There is a wide gap between dark and light, so the blended pixels at the edges of letters may
// count as neither.
bool Dark(QRgb c) { return qRed(c) < 64 && qGreen(c) < 64 && qBlue(c) < 64; }
bool Light(QRgb c) { return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) > 180; }

// The columns of the strip (rows 1 to height-2) that hold a light pixel: the labels.
std::vector<bool> LabelColumns(const QImage& strip)
{
    std::vector<bool> cols(static_cast<std::size_t>(strip.width()), false);
    // The top and bottom rows are left out so that a line along either edge of the strip would not
    // mark every column as part of a label.
    for (int y = 1; y < strip.height() - 1; ++y)
        for (int x = 0; x < strip.width(); ++x)
            if (Light(strip.pixel(x, y)))
                cols[static_cast<std::size_t>(x)] = true;
    return cols;
}

// Adds pictures of the menu bar and mouse input on it. Positions for the mouse are relative to the
// client area, so the strip has negative y values, from -bar up to 0. In the pictures the strip
// starts at row 0 instead, so a client y becomes y + bar there.
class FrameMenuBar : public FrameCommands {
protected:
    QImage Frame() { return TakeImage(PlatformCopyFrameImage(hwnd)); }
    QImage Strip() { return Frame().copy(0, 0, ClientWidth(), GetSystemMetrics(SM_CYMENU)); }
    int ClientWidth()
    {
        CRect client;
        frame->GetClientRect(&client);
        return client.Width();
    }
    // The rectangle lies above the client area, so the y returned is negative, as
    // PlatformInputFrameMouse is given it elsewhere in these tests.
    POINT Centre(int item)
    {
        const RECT rc = frame->PlatformMenuBarItemRect(item);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    // With a MenuScript in place, the whole popup session has ended by the time this returns.
    void Click(POINT pt)
    {
        PlatformInputFrameMouse(hwnd, PlatformMouse::LeftDown, pt.x, pt.y);
        PlatformInputFrameMouse(hwnd, PlatformMouse::LeftUp, pt.x, pt.y);
        PlatformProcessEvents();
    }
};

}   // namespace

TEST_F(FrameMenuBar, TheStripShowsTheLabelsOnTheirItemsAboveAnUnmovedClientArea)
{
    const int bar = GetSystemMetrics(SM_CYMENU);
    // The items lie side by side from the left edge, in the strip above the client area.
    RECT file = frame->PlatformMenuBarItemRect(0), edit = frame->PlatformMenuBarItemRect(1);
    EXPECT_EQ(file.left, 0);
    // Touching edges mean there is no gap in which a press between two items could be lost.
    EXPECT_EQ(edit.left, file.right);
    for (const RECT& rc : {file, edit}) {
        EXPECT_EQ(rc.top, -bar);
        EXPECT_EQ(rc.bottom, 0);
    }
    const QImage strip = Strip();
    ASSERT_EQ(strip.height(), bar);
    // A dark panel; light labels, each inside its item with a margin, none
    // beyond the last item; the shown text has no '&' (narrower than with it).
    EXPECT_TRUE(Dark(strip.pixel(ClientWidth() - 1, bar / 2)));
    const std::vector<bool> cols = LabelColumns(strip);
    for (const RECT& rc : {file, edit}) {
        int first = -1, last = -1;
        // Finds the first and the last light column within the item; everything between them is
        // taken to be the label.
        for (int x = rc.left; x < rc.right; ++x)
            if (cols[static_cast<std::size_t>(x)]) {
                first = first < 0 ? x : first;
                last = x;
            }
        ASSERT_GE(first, 0) << "no label in the item at " << rc.left;
        EXPECT_GE(first, rc.left + 4);
        EXPECT_LE(last, rc.right - 4);
    }
    for (int x = edit.right; x < ClientWidth(); ++x)
        ASSERT_FALSE(cols[static_cast<std::size_t>(x)]) << x;
    SIZE amp{};
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::GetTextExtentPoint32(dc, "&File", 5, &amp);
    ::DeleteDC(dc);
    // The text measuring function counts '&' as an ordinary character, so it gives the width of
    // all five. The item less 16 pixels must be narrower than that, which holds only if the '&'
    // was left out.
    EXPECT_LT(file.right - file.left - 16, amp.cx);

    // The client area: where and what it was without a strip, on screen too.
    CRect window, client;
    frame->GetWindowRect(&window);
    frame->GetClientRect(&client);
    CPoint origin(0, 0);
    frame->ClientToScreen(&origin);
    QWidget* clientWidget = WndQtWidget(hwnd);
    // The strip must not push the client area away from where ClientToScreen says it is. The Qt
    // window around it therefore starts bar pixels higher and is bar pixels taller.
    EXPECT_EQ(clientWidget->mapToGlobal(QPoint(0, 0)), QPoint(origin.x, origin.y));
    EXPECT_EQ(clientWidget->size(), QSize(client.Width(), client.Height()));
    EXPECT_EQ(clientWidget->window()->mapToGlobal(QPoint(0, 0)), QPoint(origin.x, origin.y - bar));
    EXPECT_EQ(clientWidget->window()->size(), QSize(client.Width(), client.Height() + bar));
    const QImage inside = Frame();
    const QImage own = TakeImage(PlatformCopyWindowImage(hwnd));
    // Cuts off the strip and compares the rest with a picture of the client window alone, so any
    // shift or overlap shows up as a difference.
    EXPECT_EQ(inside.copy(0, bar, client.Width(), client.Height()), own);
    // And what the screen shows is that: strip on top, client below.
    const QImage shown = clientWidget->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.copy(0, 0, client.Width(), bar), strip);
    EXPECT_EQ(shown.pixel(client.Width() - 1, bar + client.Height() - 1), own.pixel(client.Width() - 1, client.Height() - 1));
    HBITMAP picture = PlatformCreateBitmapFromImage(inside);
    // The picture is saved for people to look at; nothing is compared with it.
    PlatformSaveBitmapPng(picture, PlatformScreenshotPath("app", "frame_menubar.png").c_str());
    ::DeleteObject(picture);
}

TEST_F(FrameMenuBar, TheUnderlinedLetterIsMarkedBelowItsBaseline)
{
    // "&File" underlines its F; a bar item without '&' has no line under it.
    const HMENU original = frame->GetMenu()->m_hMenu;
    CMenu menu;
    // Attach makes the local object the owner of the loaded menu, which is why this test must
    // destroy it at the end.
    ASSERT_TRUE(menu.Attach(::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(kUnderlineRes))));
    frame->SetMenu(&menu);
    const QImage strip = Strip();
    const RECT a = frame->PlatformMenuBarItemRect(0), b = frame->PlatformMenuBarItemRect(1);
    // The pixels are compared at equal offsets from each item's left edge, which makes sense only
    // if the items have the same width.
    ASSERT_EQ(a.right - a.left, b.right - b.left);
    int differing = 0, lightRunUnderA = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < a.right - a.left; ++x) {
            const QRgb pa = strip.pixel(a.left + x, y), pb = strip.pixel(b.left + x, y);
            if (pa != pb) {
                ++differing;
                // Adds 1 when the pixel is light in the first item and not in the second, as an
                // underline would be.
                lightRunUnderA += Light(pa) && !Light(pb);
            }
        }
    EXPECT_GE(lightRunUnderA, 4);   // a line under the F (5-7 px wide at this size)
    // Every difference must be one of those light pixels. A label shifted by a single pixel would
    // also give differences the other way round and fail here.
    EXPECT_EQ(differing, lightRunUnderA);
    // The frame gets its own menu back before the temporary one is destroyed, so it is not left
    // with a dead handle.
    frame->SetMenu(CMenu::FromHandle(original));
    menu.DestroyMenu();
}

TEST_F(FrameMenuBar, APressOnAnItemOpensItsPopupUnderItAndRoutesTheChoice)
{
    struct Case {
        int item;
        const char* choose;
        bool locked;
        // A pointer to the counter this row is about, so one loop can check different commands.
        int Counts::*ran;
        int runs;
    };
    const Case cases[] = {
        {0, "Run", false, &Counts::frameRun, 1},     // the frame's command
        {1, "App", false, &Counts::appCmd, 1},       // the application's
        {0, "Locked", true, &Counts::frameLocked, 0},   // disabled by its handler: shown grey, not run
        {0, "", false, &Counts::frameRun, 0},        // dismissed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choose);
        // A new runner for each row starts with an empty record, so exactly one popup must be
        // shown per click.
        apptest::MenuScript runner;
        runner.choose = c.choose;
        frame->locked = c.locked;
        // The counters are not reset between rows, so each row is judged by its increase: App, for
        // example, must go up by 1.
        const int before = counts.*c.ran;
        const int updatesBefore = counts.updates;
        POINT at{};
        QImage during;
        // Called while the popup is open, in the middle of the click below. It is the one moment
        // at which the open item's mark can be captured.
        runner.during = [&](const PlatformMenuSession& session) {
            at = session.Point();
            during = Strip();
        };
        Click(Centre(c.item));
        ASSERT_EQ(runner.shown.size(), 1u);
        const RECT rc = frame->PlatformMenuBarItemRect(c.item);
        // A y of 0 is the top of the client area and the bottom edge of the strip, so the popup
        // hangs directly below its item.
        CPoint under(rc.left, 0);
        frame->ClientToScreen(&under);
        EXPECT_EQ(at.x, under.x);
        EXPECT_EQ(at.y, under.y);
        EXPECT_EQ(counts.*c.ran - before, c.runs);
        // Only the first popup contains the item with an update handler, so the second has nothing
        // to check here.
        if (c.item == 0) {
            EXPECT_GT(counts.updates, updatesBefore);
            EXPECT_EQ((runner.shown.back()["Locked"] & MF_GRAYED) != 0, c.locked);
        }
        // The open item is marked while its popup is up, and only then.
        const QImage after = Strip();
        // The y here is a row of the strip's picture, not a client position. Row 2 is close to the
        // top edge, where the background is compared.
        const POINT mid{(rc.left + rc.right) / 2, 2};
        EXPECT_NE(during.pixel(mid.x, mid.y), after.pixel(mid.x, mid.y));
        // With two items, 1 - item gives the other one: 0 becomes 1 and 1 becomes 0.
        const RECT other = frame->PlatformMenuBarItemRect(1 - c.item);
        EXPECT_EQ(during.pixel(other.left + 2, 2), after.pixel(other.left + 2, 2));
    }
    // A press on the strip beyond the items opens nothing.
    apptest::MenuScript runner;
    Click(POINT{ClientWidth() - 2, -GetSystemMetrics(SM_CYMENU) / 2});
    EXPECT_TRUE(runner.shown.empty());
}

TEST_F(FrameMenuBar, ThePointerMarksTheItemItIsOverAsTheOpenOneIs)
{
    apptest::MenuScript runner;
    QImage open;
    // Keeps a picture of the strip with item 1 marked as open, as the model for the hover check
    // below.
    runner.during = [&](const PlatformMenuSession&) { open = Strip(); };
    Click(Centre(1));
    // Taken after the popup has closed, so this is the strip with no popup open.
    const QImage plain = Strip();
    PlatformInputFrameMouse(hwnd, PlatformMouse::Move, Centre(1).x, Centre(1).y);
    EXPECT_EQ(Strip(), open);
    // Moves along the same height to a point past the last item, where the mark has to disappear.
    PlatformInputFrameMouse(hwnd, PlatformMouse::Move, ClientWidth() - 2, Centre(1).y);
    EXPECT_EQ(Strip(), plain);
}

TEST_F(FrameMenuBar, ADisabledFrameTakesNoInputOnItsBar)
{
    apptest::MenuScript runner;
    runner.choose = "Run";
    const QImage plain = Strip();
    frame->EnableWindow(FALSE);
    PlatformInputFrameMouse(hwnd, PlatformMouse::Move, Centre(0).x, Centre(0).y);
    // Compared before the click, so that a mark left by the pointer alone would be noticed.
    EXPECT_EQ(Strip(), plain);   // nothing marked
    Click(Centre(0));
    EXPECT_TRUE(runner.shown.empty());
    EXPECT_EQ(counts.frameRun, 0);
    // The same click must work once the frame is enabled again. This shows that the disabled
    // state, and not a wrong position, kept the popup closed.
    frame->EnableWindow(TRUE);
    Click(Centre(0));
    EXPECT_EQ(runner.shown.size(), 1u);
    EXPECT_EQ(counts.frameRun, 1);
}
