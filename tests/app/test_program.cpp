// The program as a user meets it: the executable started headless with no
// MIDI port and ended by SIGTERM, and a picture of the window with its File
// menu open for review.
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

#include <sys/wait.h>

#include "panes/LPaneRoot.h"
#include "platform/gui.h"
#include "platform/wndtest.h"
#include "tests/app/app_test_util.h"

using namespace apptest;

namespace {

// Whether the process catches the signal yet (its handler is installed).
bool Catches(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Waits (bounded, real time) for the child to end; its wait status, or -1.
int WaitEnd(pid_t pid, int seconds)
{
    for (int i = 0; i < seconds * 100; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace

class ProgramSignal : public ::testing::TestWithParam<int> {};

TEST_P(ProgramSignal, RunsHeadlessWithoutMidiPortsAndTheSignalEndsItWithTheIniWritten)
{
    const int signal = GetParam();
    ConfigFolder config;
    // Under ThreadSanitizer: the uninstrumented glib behind the sleep watch's
    // bus thread is left out, as the platform leaves out Qt.
    const std::string suppressions = config.Dir() + "/tsan.supp";
    std::ofstream(suppressions) << "called_from_lib:libglib-2.0.so.0\n";
    std::string tsan = std::getenv("TSAN_OPTIONS") ? std::getenv("TSAN_OPTIONS") : "";
    tsan += (tsan.empty() ? "" : ":") + std::string("suppressions=") + suppressions;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_CONFIG_HOME", config.Dir().c_str(), 1);
        ::setenv("TSAN_OPTIONS", tsan.c_str(), 1);
        ::execl(OSTREL_HELM_PROGRAM, OSTREL_HELM_PROGRAM, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bool ready = false;
    for (int i = 0; i < 6000 && !ready; ++i) {   // a minute at most
        ready = Catches(pid, signal);
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ready) << "the program never took signal " << signal;
    ASSERT_FALSE(config.IniExists());   // written only at the exit
    ASSERT_EQ(::kill(pid, signal), 0);
    const int status = WaitEnd(pid, 60);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(config.ReadIni(), "[Preferences]\nMeter Peak Hold=off\nMeter Hold Time=1 sec\nMeter Over Level=0 dB\n");
    std::remove(suppressions.c_str());
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT"); });

namespace {

// Shows nothing; paints the menu it is given under the picture's menu bar.
class MenuPicture : public PlatformMenuRunner {
public:
    explicit MenuPicture(HDC dc, POINT at) : m_dc(dc), m_at(at) { m_previous = PlatformSetMenuRunner(this); }
    ~MenuPicture() override { PlatformSetMenuRunner(m_previous); }

    UINT Run(const PlatformMenuSession& session) override
    {
        const int n = session.ItemCount(session.Menu());
        const int width = 230, row = 20, separator = 8;
        int height = 4;
        for (int i = 0; i < n; ++i) {
            PlatformMenuSession::Item item;
            session.GetItem(session.Menu(), i, &item);
            height += (item.flags & MF_SEPARATOR) ? separator : row;
            texts.push_back(item.text);
            grayed.push_back((item.flags & MF_GRAYED) != 0);
        }
        RECT box{m_at.x, m_at.y, m_at.x + width, m_at.y + height};
        HBRUSH face = ::CreateSolidBrush(RGB(240, 240, 240));
        ::FillRect(m_dc, &box, face);
        ::DeleteObject(face);
        int y = m_at.y + 2;
        for (int i = 0; i < n; ++i) {
            PlatformMenuSession::Item item;
            session.GetItem(session.Menu(), i, &item);
            const int h = (item.flags & MF_SEPARATOR) ? separator : row;
            RECT r{m_at.x + 2, y, m_at.x + width - 2, y + h};
            session.PaintItem(session.Menu(), i, i == 0, m_dc, r);
            y += h;
        }
        return 0;
    }

    std::vector<std::string> texts;
    std::vector<bool> grayed;

private:
    HDC m_dc;
    POINT m_at;
    PlatformMenuRunner* m_previous = nullptr;
};

}  // namespace

TEST(Program, PictureOfTheWindowWithItsFileMenuOpen)
{
    if (AppRun::RanBefore())
        GTEST_SKIP() << "one start-up per process";
    AppRun run;
    ASSERT_TRUE(run.Start());
    run.Advance(100);
    PlatformFlushPaints();
    // The client area is the root pane's window.
    LPaneRoot* root = run.Frame()->GetRootPaneWnd();
    ASSERT_NE(root, nullptr);
    HBITMAP client = PlatformCopyWindowImage(root->m_hWnd);
    ASSERT_NE(client, nullptr);

    const int bar = ::GetSystemMetrics(SM_CYMENU);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP picture = ::CreateCompatibleBitmap(screen, 969, bar + 698);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = ::SelectObject(dc, picture);
    HDC src = ::CreateCompatibleDC(dc);
    HGDIOBJ oldSrc = ::SelectObject(src, client);
    ::BitBlt(dc, 0, bar, 969, 698, src, 0, 0, SRCCOPY);
    ::SelectObject(src, oldSrc);
    ::DeleteDC(src);

    // The menu bar as the frame draws it: the strip above the client.
    HBITMAP frame = PlatformCopyFrameImage(run.Frame()->m_hWnd);
    ASSERT_NE(frame, nullptr);
    HDC strip = ::CreateCompatibleDC(dc);
    HGDIOBJ oldStrip = ::SelectObject(strip, frame);
    ::BitBlt(dc, 0, 0, 969, bar, strip, 0, 0, SRCCOPY);
    ::SelectObject(strip, oldStrip);
    ::DeleteDC(strip);
    ::DeleteObject(frame);

    // File opened as a click on it would, offline and unlocked.
    {
        MenuPicture runner(dc, POINT{run.Frame()->PlatformMenuBarItemRect(0).left, bar});
        ASSERT_TRUE(run.Frame()->PlatformOpenMenuBarItem(0));
        ASSERT_EQ(runner.texts.size(), 10u);
        EXPECT_EQ(runner.texts[0], "Load Template...");
        EXPECT_TRUE(runner.grayed[5]);    // Project Settings: only online
        EXPECT_FALSE(runner.grayed[7]);   // Meter Settings
    }
    ::SelectObject(dc, oldBitmap);
    ::DeleteDC(dc);
    const std::string path = PlatformScreenshotPath("app", "main-window-file-menu.png");
    EXPECT_TRUE(PlatformSaveBitmapPng(picture, path.c_str())) << path;
    ::DeleteObject(picture);
    ::DeleteObject(client);
}
