// Frame windows: LoadFrame, command routing (frame, then application),
// update handlers before menu and accelerator commands, the exit command.
#include "tests/platform/gui/app_test_util.h"

namespace {

constexpr UINT kFrameRes = 900;
constexpr UINT kCmdRun = 100;      // the frame's
constexpr UINT kCmdLocked = 101;   // the frame's, disabled while locked
constexpr UINT kCmdApp = 102;      // the application's
constexpr UINT kCmdNone = 103;     // nobody's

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

struct Counts {
    int frameRun = 0;
    int frameLocked = 0;
    int appRun = 0;
    int appCmd = 0;
    int updates = 0;
};

class TestFrame : public CFrameWnd {
public:
    explicit TestFrame(Counts* counts) : m_counts(counts) {}
    bool locked = false;
    int* destroyed = nullptr;
    ~TestFrame() override
    {
        if (destroyed)
            ++*destroyed;
    }

protected:
    afx_msg void OnRun() { ++m_counts->frameRun; }
    afx_msg void OnLocked() { ++m_counts->frameLocked; }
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

BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
    ON_COMMAND(kCmdRun, OnRun)
    ON_COMMAND(kCmdLocked, OnLocked)
    ON_UPDATE_COMMAND_UI(kCmdLocked, OnUpdateLocked)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
public:
    explicit TestApp(Counts* counts) : m_counts(counts) {}

protected:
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
        child.SetFocus();
        PlatformProcessEvents();
        hwnd = frame->m_hWnd;
    }
    void TearDown() override
    {
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        apptest::DrainQuit();
        app.reset();
        AppTest::TearDown();
    }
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
    EXPECT_EQ(frame->GetMenu()->GetSubMenu(0)->GetMenuItemID(3), ID_APP_EXIT);
    EXPECT_NE(frame->m_hAccelTable, nullptr);
    // The menu bar sits above the client area: the window is that much taller.
    CRect window, client;
    frame->GetWindowRect(&window);
    frame->GetClientRect(&client);
    EXPECT_GE(window.Height() - client.Height(), GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(FrameCommands, CommandsGoToTheFrameFirstThenToTheApplication)
{
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdRun, 0), 0);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdApp, 0), 0);
    EXPECT_EQ(counts.frameRun, 1);
    EXPECT_EQ(counts.appRun, 0);   // the frame took it
    EXPECT_EQ(counts.appCmd, 1);
}

TEST_F(FrameCommands, MenuOpeningAsksTheUpdateHandlersAndADisabledCommandDoesNotRun)
{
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
        EXPECT_EQ(items.at("Quit\tCTRL+Q") & MF_GRAYED, 0u);
        EXPECT_EQ((items.at("Locked") & MF_GRAYED) != 0, locked);
        EXPECT_EQ((items.at("Locked") & MF_CHECKED) != 0, locked);
        // Chosen anyway (the state changed while the menu was up): not run.
        EXPECT_EQ(counts.frameLocked, locked ? 0 : 1);
        EXPECT_GE(counts.updates, 2);   // on opening and before running
        runner.shown.clear();
    }
    // A command no map handles is disabled in the menu.
    runner.choose.clear();
    ASSERT_TRUE(frame->PlatformOpenMenuBarItem(1));
    EXPECT_NE(runner.shown.back().at("Nobody") & MF_GRAYED, 0u);
    EXPECT_EQ(runner.shown.back().at("App") & MF_GRAYED, 0u);
    EXPECT_FALSE(frame->PlatformOpenMenuBarItem(2));
}

TEST_F(FrameCommands, AcceleratorsComeAheadOfTheFocusedChildAndRespectTheUpdateHandlers)
{
    wndtest::Log().clear();
    Key('R', PLATFORM_MOD_CONTROL);
    EXPECT_EQ(counts.frameRun, 1);
    Key(VK_F6, PLATFORM_MOD_SHIFT);
    EXPECT_EQ(counts.appCmd, 1);
    Key('L', PLATFORM_MOD_CONTROL);
    EXPECT_EQ(counts.frameLocked, 1);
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
    EXPECT_FALSE(wndtest::Only({WM_CHAR}, child.m_hWnd).empty());
    // A disabled frame takes no accelerators.
    frame->EnableWindow(FALSE);
    Key('R', PLATFORM_MOD_CONTROL);
    EXPECT_EQ(counts.frameRun, 1);
}

TEST_F(FrameCommands, TheExitCommandClosesTheMainWindowAndPostsQuit)
{
    Key('Q', PLATFORM_MOD_CONTROL);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(destroyed, 1);   // the frame deleted itself
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    MSG msg;
    EXPECT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(FrameCommands, AltWithAnUnderlinedLetterOrF10OpensAPopupOfTheBar)
{
    apptest::MenuScript runner;
    runner.choose = "App";
    Key('E', PLATFORM_MOD_ALT);
    ASSERT_EQ(runner.shown.size(), 1u);
    EXPECT_TRUE(runner.shown.back().count("Nobody"));
    EXPECT_EQ(counts.appCmd, 1);
    runner.choose = "Run";
    Key(VK_F10);
    ASSERT_EQ(runner.shown.size(), 2u);
    EXPECT_TRUE(runner.shown.back().count("Locked"));
    EXPECT_EQ(counts.frameRun, 1);
    Key('Z', PLATFORM_MOD_ALT);   // no such letter
    EXPECT_EQ(runner.shown.size(), 2u);
}
