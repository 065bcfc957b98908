// The program as a user meets it: on a display of its own (Xvfb, no window
// manager), the test program (the shipped application object and main window
// with the simulated unit in its process) driven by real pointer moves,
// clicks, drags and keys through xdotool. Each step checks what the unit
// heard and said in the simulator's log, takes a picture of the screen, and
// names what failed. A step whose part of the window shows nothing fails; a
// step that needs what an earlier failed step left undone skips, saying so.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <chrono>

#include "foundation/LMutex.h"
#include "platform/app_resource.h"
#include "platform/gdiplus.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "tests/e2e/e2e_protocol.h"
#include "tests/e2e/x_session.h"

using namespace e2e;

namespace {

constexpr int kScreenW = 1920, kScreenH = 1080;
constexpr int kClientW = 969, kClientH = 698;
// Bounded waits, generous for the sanitizer build on a loaded machine.
constexpr int kStartMs = 60000;
constexpr int kWaitMs = 20000;

const char* const kRemoteOn = "F0 41 7F 00 00 57 12 08 00 00 00 01 77 F7";
const char* const kRemoteOff = "F0 41 7F 00 00 57 12 08 00 00 00 00 78 F7";
// The unit's edit flag (07 00 00 5A) as it reports it: changed, saved.
const char* const kEdited = "tx F0 41 10 00 00 57 12 07 00 00 5A 01 1E F7";
const char* const kUnedited = "tx F0 41 10 00 00 57 12 07 00 00 5A 00 1F F7";
// Project controls as the program sends them, up to the command code.
const char* const kControl = "rx control F0 41 7F 00 00 57 11 09 00 ";

bool LockFree()
{
    LMutexGlobal lock((std::string("Ostrel Helm : Device Lock : Ostrel (") + kUnitName + ")").c_str());
    return lock.TryLock();
}

// One frame of a skin image (its frames stacked downwards), 0xAARRGGBB.
struct SkinFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    bool Empty() const { return argb.empty(); }
};

// Frame `frame` of `frames` of the program's image resources/png/<image>.png,
// decoded as the program decodes it; empty when it is missing.
SkinFrame LoadSkinFrame(int image, int frame, int frames)
{
    std::ifstream in(std::string(OSTREL_E2E_SKIN) + "/" + std::to_string(image) + ".png", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Gdiplus::Bitmap bitmap(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    SkinFrame f;
    if (bitmap.GetLastStatus() != Gdiplus::Ok || frames <= 0 || frame < 0 || frame >= frames)
        return f;
    f.width = static_cast<int>(bitmap.GetWidth());
    f.height = static_cast<int>(bitmap.GetHeight()) / frames;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            Gdiplus::Color c;
            bitmap.GetPixel(x, frame * f.height + y, &c);
            f.argb.push_back(c.GetValue());
        }
    return f;
}

// How many of the frame's opaque pixels the screen shows otherwise with the
// frame's top left at (x, y), and how many it has. The skin is drawn unscaled
// and nothing under a button shows through an opaque pixel: they match exactly.
struct Match {
    int differ = 0;
    int opaque = 0;
};

Match CompareWithSkin(const Picture& p, const SkinFrame& f, int x, int y)
{
    Match m;
    for (int yy = 0; yy < f.height; ++yy)
        for (int xx = 0; xx < f.width; ++xx) {
            const uint32_t argb = f.argb[static_cast<size_t>(yy) * f.width + xx];
            if ((argb >> 24) != 0xFF)
                continue;
            ++m.opaque;
            m.differ += p.At(x + xx, y + yy) != (argb & 0xFFFFFF) ? 1 : 0;
        }
    return m;
}

// The edges the platform counts around a top-level window's X window (there
// is no window manager to draw them): each side, above, below.
struct NonClient {
    int side, top, bottom;
};
// A sizing frame with a caption (the main window, the project list).
NonClient ThickFrame()
{
    const int f = GetSystemMetrics(SM_CXFRAME);
    return {f, f + GetSystemMetrics(SM_CYCAPTION), f};
}
// A dialog frame with a caption (dialogs from a template).
NonClient DialogFrame()
{
    const int f = GetSystemMetrics(SM_CXDLGFRAME);
    return {f, f + GetSystemMetrics(SM_CYCAPTION), f};
}

// The window's rectangle as the program sees it, from its X window.
RECT WindowRectOf(const Rect& shown, const NonClient& n)
{
    return RECT{shown.x - n.side, shown.y - n.top, shown.x + shown.width + n.side, shown.y + shown.height + n.bottom};
}
// Where the X window of a window with this client size and frame lies when
// its window rectangle has its top left at (left, top).
Rect ShownAt(int left, int top, int clientW, int clientH, const NonClient& n)
{
    return Rect{left + n.side, top + n.top, clientW, clientH};
}
// A dialog from a template, as the platform creates it: centred over its
// owner's window rectangle.
Rect DialogOver(const RECT& owner, int clientW, int clientH, const NonClient& n)
{
    const int w = clientW + 2 * n.side, h = clientH + n.top + n.bottom;
    const int ownerW = owner.right - owner.left, ownerH = owner.bottom - owner.top;
    return ShownAt(owner.left + (ownerW - w) / 2, owner.top + (ownerH - h) / 2, clientW, clientH, n);
}
// A window that sets its client size centred on another window's rectangle.
Rect ClientCentredOn(const RECT& other, int clientW, int clientH, const NonClient& n)
{
    const int w = clientW + 2 * n.side, h = clientH + n.top + n.bottom;
    const int cx = (other.left + other.right) / 2, cy = (other.top + other.bottom) / 2;
    return ShownAt(cx - w / 2, cy - h / 2, clientW, clientH, n);
}

// The program's question box (one line of text, two buttons) from its
// template: its place as created, centred over the main window, and its
// client size once it has grown to the line's extent in the dialog font and
// made room for the buttons centred under the line. Another question's text
// gives another size.
constexpr int kBoxDluW = 178, kBoxDluH = 53;
constexpr int kBoxLineDluX = 48, kBoxLineDluW = 120, kBoxLineDluH = 12;
constexpr int kBoxButtonDluW = 50;

Rect QuestionBoxOver(const RECT& owner, const char* text)
{
    SIZE extent{};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, PlatformGetDialogFont());
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &extent);
    SelectObject(dc, old);
    DeleteDC(dc);
    const int lineW = PlatformDluToPixelsX(kBoxLineDluW);
    const int dx = std::max(0, static_cast<int>(extent.cx) - lineW);
    const int dy = std::max(0, static_cast<int>(extent.cy) - PlatformDluToPixelsY(kBoxLineDluH));
    const NonClient n = DialogFrame();
    Rect box = DialogOver(owner, PlatformDluToPixelsX(kBoxDluW), PlatformDluToPixelsY(kBoxDluH), n);
    box.width += dx;
    box.height += dy;
    const int button = PlatformDluToPixelsX(kBoxButtonDluW);
    const int offset = std::max(0, (lineW + dx) / 2 - (2 * button + 20) / 2);
    const int right = PlatformDluToPixelsX(kBoxLineDluX) + offset + 2 * button + 20;
    // The box measures its window's width against the buttons' client edge.
    if (box.width + 2 * n.side < right + 20)
        box.width = right + 20 - 2 * n.side;
    return box;
}

// What every step shares: the display, the program, its main window and the log.
struct Session {
    XSession x;
    Child program;
    std::string dir;
    std::unique_ptr<LogReader> log;
    std::string main;        // the main window's id
    Rect frame;              // its place on the screen
    int clientTop = 0;       // the client's top edge in the window (below the menu bar)
    int shots = 0;
    Picture offline;         // the screen before going online
    std::string dialog;      // the Online dialog
    std::string templatePath;   // the template Save as Template wrote
    bool started = false;    // the program's main window is up
    bool online = false;     // the unit went online

    // A point of the client area on the screen.
    int X(int cx) const { return frame.x + cx; }
    int Y(int cy) const { return frame.y + clientTop + cy; }
};

Session* g_run = nullptr;
ULONG_PTR g_gdiplus = 0;

// Places in the client area. The transport bar's buttons sit in a 938-pixel
// strip centred in the bar at (0, 655).
constexpr int kBarX = (kClientW - 938) / 2, kBarY = 656;
constexpr Rect kTransportBar{0, 655, kClientW, 43};
constexpr Rect kOnlineButton{kBarX + 0, kBarY, 62, 42};
constexpr Rect kStopButton{kBarX + 768, kBarY, 40, 42};
constexpr Rect kPlayButton{kBarX + 809, kBarY, 40, 42};
// The lamps: their skin image (four frames: dark, dark pressed, lit, lit
// pressed) at the button's top left.
struct Lamp {
    const char* name;
    int image;
    int x, y;
};
constexpr Lamp kOnlineLamp{"Online", 147, kOnlineButton.x, kOnlineButton.y};
constexpr Lamp kPlayLamp{"Play", 166, kPlayButton.x, kPlayButton.y};
constexpr Rect kPlayTime{kBarX + 411, kBarY + 1, 150, 20};
constexpr Rect kTimeBar{kBarX + 369, kBarY + 28, 200, 2};
// The monitor section: the dial's middle and the value box beside it.
constexpr Rect kMonitorDial{7 + 16 + 16, 7 + 565 + 34 + 16, 0, 0};
constexpr Rect kMonitorMeters{132, 612, 130, 20};
constexpr Rect kGainBox{7 + 52, 7 + 565 + 54, 30, 11};
// Track 1's name as the unit codes it: "Kick" in the template, "Snare" after.
const char* const kKick = "4B 69 63 6B 20 20";
const char* const kSnare = "53 6E 61 72 65 20";
constexpr Rect kPrjListButton{28, 23, 0, 0};
constexpr Rect kTitle{7, 7, 289, 108};
constexpr Rect kSongListView{7 + 0, 7 + 108 + 17, 270, 150};
// Track 1's strip with its preamp section shown, and the side panel's switch.
constexpr Rect kPreampSwitch{334, 289, 0, 0};
constexpr Rect kPreampDial{384, 369, 0, 0};
constexpr Rect kPreampGainBox{403, 370, 30, 12};
constexpr Rect kStripArea{302 + 62, 7 + 117, 560, 490};
// The client sizes the program gives: the project list's panes, and the
// dialogs' templates in dialog units.
constexpr int kPrjListW = 478, kPrjListH = 336;
constexpr int kCreateDluW = 274, kCreateDluH = 173;
constexpr int kOnlineDluW = 184, kOnlineDluH = 53;
// The Online dialog's unit field (the combo box without its arrow).
constexpr Rect kUnitField{80, 14, 140, 14};
// What the window's ground shows where a pane paints nothing.
constexpr uint32_t kGround = 0x0E1012;

class Scenario : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::signal(SIGPIPE, SIG_IGN);
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&g_gdiplus, &input, nullptr);
        g_run = new Session;
        g_run->dir = OSTREL_E2E_DIR;
        ::mkdir(g_run->dir.c_str(), 0755);
        // Pictures of an earlier run would mix with this one's.
        if (DIR* d = ::opendir(g_run->dir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                    std::remove((g_run->dir + "/" + name).c_str());
            }
            ::closedir(d);
        }
    }
    static void TearDownTestSuite()
    {
        delete g_run;
        g_run = nullptr;
        Gdiplus::GdiplusShutdown(g_gdiplus);
    }

    void TearDown() override
    {
        Shot(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // OSTREL_E2E_STEP_MS: a pause after each step, for whoever watches.
        if (const char* pause = std::getenv("OSTREL_E2E_STEP_MS"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(pause)));
    }

    // Steps that need the program up, or the unit online, after a step that failed.
    static bool NotStarted() { return !run().started; }
    static bool NotOnline() { return !run().started || !run().online; }

    static Session& run() { return *g_run; }
    static XSession& x() { return g_run->x; }
    static LogReader& log() { return *g_run->log; }

    // A visible window with this title other than the main window (bounded wait).
    static std::string NewWindow(const std::string& titleRegex, int ms = kWaitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            for (const std::string& w : x().WaitWindows(titleRegex, ms))
                if (w != run().main)
                    return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return {};
    }

    // A picture of the whole screen, numbered in order; with a window given,
    // once that window shows more than one colour (it has painted), bounded.
    static void Shot(const std::string& name, const std::string& window = {})
    {
        if (x().Display().empty())
            return;
        Picture picture = x().Capture();
        Rect r;
        for (int i = 0; i < 100 && !window.empty() && x().Geometry(window, &r) && picture.Uniform(r.x, r.y, r.width, r.height); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            picture = x().Capture();
        }
        char file[256];
        std::snprintf(file, sizeof file, "%s/%02d-%s.png", run().dir.c_str(), ++run().shots, name.c_str());
        EXPECT_TRUE(picture.SavePng(file)) << "no picture of the screen: " << file;
    }

    // Whether the client area's rectangle shows more than one colour (its
    // pane painted) in the picture before going online.
    static bool Painted(const Rect& r)
    {
        Picture p = run().offline.Empty() ? x().Capture() : run().offline;
        return !p.Uniform(run().X(r.x), run().Y(r.y), r.width, r.height);
    }
    static bool TransportBarPainted()
    {
        Picture p = run().offline.Empty() ? x().Capture() : run().offline;
        const Rect& r = kTransportBar;
        return !(p.Uniform(run().X(r.x), run().Y(r.y), r.width, r.height) && p.At(run().X(r.x), run().Y(r.y)) == kGround);
    }
    // Waits (bounded) until the window lies where the program places it.
    static ::testing::AssertionResult WaitPlaced(const std::string& window, const Rect& want)
    {
        Rect got;
        const auto same = [&] {
            return x().Geometry(window, &got) && got.x == want.x && got.y == want.y && got.width == want.width &&
                   got.height == want.height;
        };
        if (WaitFor(same))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at " << got.x << "," << got.y << " " << got.width << " x " << got.height
                                             << ", not at " << want.x << "," << want.y << " " << want.width << " x "
                                             << want.height;
    }
    static RECT MainWindowRect() { return WindowRectOf(run().frame, ThickFrame()); }

    static bool ButtonDiffers(const Picture& p, const Picture& before, const Rect& r)
    {
        return p.Differences(before, run().X(r.x), run().Y(r.y), r.width, r.height) > 0;
    }
    static bool OnlineLampDiffers(const Picture& p) { return ButtonDiffers(p, run().offline, kOnlineButton); }

    // The lamp's dark or lit frame of the skin, loaded once.
    static const SkinFrame& LampFrame(const Lamp& lamp, bool lit)
    {
        static std::map<std::pair<int, bool>, SkinFrame> frames;
        auto found = frames.find({lamp.image, lit});
        if (found == frames.end())
            found = frames.emplace(std::make_pair(lamp.image, lit), LoadSkinFrame(lamp.image, lit ? 2 : 0, 4)).first;
        return found->second;
    }
    // Whether the picture shows the lamp exactly as the skin draws it lit or dark.
    static ::testing::AssertionResult LampIs(const Picture& p, const Lamp& lamp, bool lit)
    {
        const SkinFrame& f = LampFrame(lamp, lit);
        if (f.Empty())
            return ::testing::AssertionFailure() << "no " << lamp.name << " lamp in the skin (image " << lamp.image << ")";
        const Match m = CompareWithSkin(p, f, run().X(lamp.x), run().Y(lamp.y));
        if (m.differ == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the " << lamp.name << " lamp does not show the skin's "
                                             << (lit ? "lit" : "dark") << " frame: " << m.differ << " of its "
                                             << m.opaque << " opaque pixels differ";
    }
    // Waits (bounded) until the screen shows the lamp so.
    static ::testing::AssertionResult WaitLamp(const Lamp& lamp, bool lit)
    {
        Picture last;
        if (WaitPicture([&](const Picture& p) {
                last = p;
                return static_cast<bool>(LampIs(p, lamp, lit));
            }))
            return ::testing::AssertionSuccess();
        return LampIs(last, lamp, lit);
    }

    // Bounded waits on the screen and on a condition.
    static bool WaitPicture(const std::function<bool(const Picture&)>& done, int ms = kWaitMs)
    {
        return WaitFor([&] { return done(x().Capture()); }, ms);
    }
    static bool WaitFor(const std::function<bool()>& done, int ms = kWaitMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Waits for a log line from `from` on; its index or -1.
    static int Wait(size_t from, const std::vector<std::string>& parts, int ms = kWaitMs)
    {
        return log().WaitLine(from, parts, ms);
    }
    static size_t Mark()
    {
        log().Update();
        return log().Size();
    }
    // Whether the unit's last report of its edit flag said changed.
    static bool UnitEdited()
    {
        log().Update();
        const std::vector<std::string>& lines = log().Lines();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (*line == kEdited)
                return true;
            if (*line == kUnedited)
                return false;
        }
        return false;
    }
};

}  // namespace

TEST_F(Scenario, XvfbStartsAndTheProgramShowsItsMainWindow)
{
    // OSTREL_E2E_DISPLAY names a display to watch the run on (a nested X
    // server such as Xephyr, without a window manager); else our own Xvfb.
    if (const char* watch = std::getenv("OSTREL_E2E_DISPLAY"); watch && *watch) {
        x().Use(watch, kScreenW, kScreenH);
    } else {
        std::string why;
        ASSERT_TRUE(x().Start(kScreenW, kScreenH, 20000, &why)) << "no X display: " << why;
    }
    const std::string logPath = run().dir + "/sim.log";
    std::remove(logPath.c_str());
    run().log = std::make_unique<LogReader>(logPath);
    const std::string config = run().dir + "/config";
    const std::string runtime = run().dir + "/runtime";
    // Preferences and locks of an earlier run go.
    std::filesystem::remove_all(config);
    std::filesystem::remove_all(runtime);
    ::mkdir(config.c_str(), 0700);
    ::mkdir(runtime.c_str(), 0700);
    // The device lock's files live in the runtime folder: the same for both.
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string lsan = std::getenv("LSAN_OPTIONS") ? std::getenv("LSAN_OPTIONS") : "";
    lsan += (lsan.empty() ? "" : ":") + std::string("suppressions=") + OSTREL_E2E_LSAN;
    // The X keyboard library hands strndup names that are not NUL-terminated,
    // which strndup allows; the strict string checks would stop it there.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    asan += (asan.empty() ? "" : ":") + std::string("strict_string_checks=0");
    ASSERT_TRUE(run().program.Start(OSTREL_E2E_PROGRAM, {{"DISPLAY", x().Display()},
                                                         {"QT_QPA_PLATFORM", "xcb"},
                                                         {"QT_QPA_PLATFORMTHEME", ""},
                                                         {"QT_IM_MODULE", ""},
                                                         {"XDG_CONFIG_HOME", config},
                                                         {"XDG_RUNTIME_DIR", runtime},
                                                         {"LSAN_OPTIONS", lsan},
                                                         {"ASAN_OPTIONS", asan},
                                                         {kLogEnv, logPath}}))
        << "the program did not start";
    const std::vector<std::string> windows = x().WaitWindows("^Ostrel Helm$", kStartMs);
    ASSERT_EQ(windows.size(), 1u) << "the main window \"Ostrel Helm\" did not show within " << kStartMs << " ms";
    run().main = windows[0];
    ASSERT_TRUE(x().Geometry(run().main, &run().frame));
    // With no window manager the X window is the client and the menu bar the
    // frame draws above it; the client keeps its size, inside the screen.
    run().clientTop = GetSystemMetrics(SM_CYMENU);
    EXPECT_EQ(run().frame.width, kClientW) << "the client is not " << kClientW << " wide";
    EXPECT_EQ(run().frame.height - run().clientTop, kClientH)
        << "the client is not " << kClientH << " high below the " << run().clientTop << "-pixel menu bar";
    EXPECT_GE(run().frame.x, 0);
    EXPECT_GE(run().frame.y, 0);
    EXPECT_LE(run().frame.x + run().frame.width, kScreenW);
    EXPECT_LE(run().frame.y + run().frame.height, kScreenH);
    run().started = true;
}

TEST_F(Scenario, TheDeviceScanFindsTheUnit)
{
    if (NotStarted())
        GTEST_SKIP() << "needs the program up (an earlier step failed)";
    ASSERT_GE(Wait(0, {"rx identity"}), 0) << "the start-up scan sent no identity request";
    ASSERT_GE(Wait(0, {"rx unit-name"}), 0) << "the scan did not ask the unit for its name";
    EXPECT_GE(Wait(0, {"tx F0 41 10 00 00 57 12 70 00 00 48"}), 0) << "the unit did not answer with its name";
}

TEST_F(Scenario, TheOnlineButtonOpensTheOnlineDialog)
{
    if (NotStarted())
        GTEST_SKIP() << "needs the program up (an earlier step failed)";
    run().offline = x().Capture();
    ASSERT_FALSE(run().offline.Empty()) << "no picture of the screen";
    EXPECT_TRUE(LampIs(run().offline, kOnlineLamp, false)) << "offline";
    EXPECT_TRUE(LampIs(run().offline, kPlayLamp, false)) << "offline";
    const size_t from = Mark();
    ASSERT_TRUE(TransportBarPainted()) << "the transport bar shows only the ground: no Online button to click";
    ASSERT_TRUE(x().Click(run().X(kOnlineButton.x + 30), run().Y(kOnlineButton.y + 20)));
    run().dialog = NewWindow("^Online$");
    ASSERT_FALSE(run().dialog.empty()) << "no \"Online\" dialog";
    Shot("online-dialog", run().dialog);
    // The unit combo box's field shows the unit the scan found: text on the
    // field, not an empty field of one colour.
    Rect d;
    ASSERT_TRUE(x().Geometry(run().dialog, &d));
    // No window manager places it: the program puts it over its main window.
    EXPECT_TRUE(d.x >= run().frame.x && d.y >= run().frame.y && d.x + d.width <= run().frame.x + run().frame.width &&
                d.y + d.height <= run().frame.y + run().frame.height)
        << "the dialog lies outside the main window at " << d.x << "," << d.y;
    EXPECT_TRUE(WaitPlaced(run().dialog, DialogOver(MainWindowRect(), PlatformDluToPixelsX(kOnlineDluW),
                                                     PlatformDluToPixelsY(kOnlineDluH), DialogFrame())))
        << "the Online dialog is not centred over the main window";
    EXPECT_FALSE(x().Capture().Uniform(d.x + kUnitField.x, d.y + kUnitField.y, kUnitField.width, kUnitField.height))
        << "the dialog lists no unit";
    EXPECT_EQ(log().FindLine(from, {"rx remote"}), -1) << "remote mode before the dialog's OK";
}

TEST_F(Scenario, OnlineSendsTheConnectSequenceAndRemoteModeOnAndTheLampLights)
{
    if (NotStarted())
        GTEST_SKIP() << "needs the program up (an earlier step failed)";
    const size_t from = Mark();
    // The unit the scan found is the one listed and chosen: OK.
    ASSERT_TRUE(x().Keys(run().dialog, {"Return"}));
    EXPECT_TRUE(x().WaitGone(run().dialog, kWaitMs)) << "the dialog stayed (no unit listed?)";
    const int connect = Wait(from, {"rx library F0 41 7F 00 00 57 11 20 10 00 00 00 00 50 F7"});
    ASSERT_GE(connect, 0) << "the connect sequence (system dump request first) did not come";
    ASSERT_GE(Wait(from, {"rx remote " + std::string(kRemoteOn)}), 0) << "no remote mode on";
    EXPECT_GE(Wait(from, {"meters 100"}), 0) << "the unit streams no meters in remote mode";
    EXPECT_FALSE(LockFree()) << "online without the device lock";
    run().online = true;
    EXPECT_TRUE(WaitPicture([](const Picture& p) { return ButtonDiffers(p, run().offline, kMonitorMeters); }))
        << "the monitor meters show nothing of the streamed levels";
    EXPECT_TRUE(WaitPicture([](const Picture& p) { return OnlineLampDiffers(p); })) << "the Online lamp did not light";
    EXPECT_TRUE(WaitLamp(kOnlineLamp, true)) << "online";
}

TEST_F(Scenario, DraggingTheMonitorGainDialSendsDataSetsTheUnitEchoesAndTheValueBoxFollows)
{
    if (NotOnline())
        GTEST_SKIP() << "needs the unit online (an earlier step failed)";
    const Picture before = x().Capture();
    const size_t from = Mark();
    ASSERT_TRUE(x().Drag(run().X(kMonitorDial.x), run().Y(kMonitorDial.y), run().X(kMonitorDial.x),
                         run().Y(kMonitorDial.y) - 60, 12));
    ASSERT_GE(Wait(from, {"rx set F0 41 7F 00 00 57 12 06 00 00 15"}), 0) << "no data set of the monitor gain";
    ASSERT_GE(Wait(from, {"tx F0 41 10 00 00 57 12 06 00 00 15"}), 0) << "the unit did not echo it";
    EXPECT_TRUE(WaitPicture([&](const Picture& p) {
        return p.Differences(before, run().X(kGainBox.x), run().Y(kGainBox.y), kGainBox.width, kGainBox.height) > 0;
    })) << "the value box did not follow";
}

TEST_F(Scenario, DraggingAPatchedTracksPreampGainDial)
{
    if (NotOnline())
        GTEST_SKIP() << "needs the unit online (an earlier step failed)";
    ASSERT_TRUE(Painted(kStripArea)) << "the track strips show one colour";
    // Track 1 is patched to the first input: the preamp switch shows its box.
    const size_t start = Mark();
    const Picture hidden = x().Capture();
    ASSERT_TRUE(x().Click(run().X(kPreampSwitch.x), run().Y(kPreampSwitch.y)));
    ASSERT_TRUE(WaitPicture([&](const Picture& p) { return ButtonDiffers(p, hidden, kPreampGainBox); }))
        << "the preamp section did not show";
    Shot("preamp-shown");
    const Picture before = x().Capture();
    const size_t from = Mark();
    ASSERT_TRUE(x().Drag(run().X(kPreampDial.x), run().Y(kPreampDial.y), run().X(kPreampDial.x),
                         run().Y(kPreampDial.y) - 30, 10));
    ASSERT_GE(Wait(from, {"rx set F0 41 7F 00 00 57 12 01 00 01 00"}), 0) << "no data set of input 1's gain";
    ASSERT_GE(Wait(from, {"tx F0 41 10 00 00 57 12 01 00 01 00"}), 0) << "the unit did not echo it";
    EXPECT_TRUE(WaitPicture([&](const Picture& p) { return ButtonDiffers(p, before, kPreampGainBox); }))
        << "the preamp gain box did not follow";
    // The preamp section's switch and the gain are the project's: the unit
    // now has unsaved changes.
    EXPECT_GE(Wait(start, {kEdited}), 0) << "the unit did not report its project changed after the edits";
}

TEST_F(Scenario, PlayThenStopAndThePlayLampFollowsTheUnit)
{
    if (NotOnline())
        GTEST_SKIP() << "needs the unit online (an earlier step failed)";
    ASSERT_TRUE(TransportBarPainted()) << "the transport bar (Play, Stop) shows only the ground";
    const Picture stopped = x().Capture();
    EXPECT_TRUE(LampIs(stopped, kPlayLamp, false)) << "stopped";
    // The unit answers late: until it reports playing the lamp stays dark.
    size_t from = Mark();
    run().program.Send("delay 1500");
    ASSERT_GE(Wait(from, {"delay 1500"}), 0);
    from = Mark();
    ASSERT_TRUE(x().Click(run().X(kPlayButton.x + 20), run().Y(kPlayButton.y + 20)));
    ASSERT_GE(Wait(from, {"rx mmc", "06 03 F7"}), 0) << "no MMC deferred play";
    const Picture asked = x().Capture();
    Mark();
    const bool answered = log().FindLine(from, {"tx "}) >= 0;
    if (!answered) {
        EXPECT_FALSE(ButtonDiffers(asked, stopped, kPlayButton)) << "the Play lamp lit before the unit said it plays";
        EXPECT_TRUE(LampIs(asked, kPlayLamp, false)) << "before the unit said it plays";
    }
    EXPECT_TRUE(WaitPicture([&](const Picture& p) { return ButtonDiffers(p, stopped, kPlayButton); }))
        << "the Play lamp did not light after the unit reported playing";
    EXPECT_TRUE(WaitLamp(kPlayLamp, true)) << "after the unit reported playing";
    Mark();
    EXPECT_GE(log().FindLine(from, {"tx "}), 0) << "the lamp lit with the unit's answer still held";
    const size_t undelay = Mark();
    run().program.Send("delay 0");
    ASSERT_GE(Wait(undelay, {"delay 0"}), 0);
    Shot("playing");
    from = Mark();
    ASSERT_TRUE(x().Click(run().X(kStopButton.x + 20), run().Y(kStopButton.y + 20)));
    ASSERT_GE(Wait(from, {"rx mmc", "06 01 F7"}), 0) << "no MMC stop";
    EXPECT_TRUE(WaitPicture([&](const Picture& p) { return !ButtonDiffers(p, stopped, kPlayButton); }))
        << "the Play lamp stayed lit after the unit stopped";
    EXPECT_TRUE(WaitLamp(kPlayLamp, false)) << "after the unit stopped";
}

TEST_F(Scenario, LocateByTypingATimeIntoThePlayTime)
{
    if (NotOnline())
        GTEST_SKIP() << "needs the unit online (an earlier step failed)";
    ASSERT_TRUE(TransportBarPainted()) << "the transport bar (the play time) shows only the ground";
    const size_t from = Mark();
    // With the window focused, a click and a double click on the hours take
    // the play time into editing; the digits overwrite from there, Return locates.
    ASSERT_TRUE(x().Focus(run().main));
    ASSERT_TRUE(x().Xdotool({"mousemove", "--sync", std::to_string(run().X(kPlayTime.x + 6)),
                             std::to_string(run().Y(kPlayTime.y + 10)), "click", "1", "sleep", "0.3", "click",
                             "--repeat", "2", "--delay", "60", "1"})
                    .Ok());
    ASSERT_TRUE(x().Type(run().main, "00013000"));
    Shot("play-time-typed");
    ASSERT_TRUE(x().Keys(run().main, {"Return"}));
    ASSERT_GE(Wait(from, {"rx transport F0 41 7F 00 00 57 12 09 10 00 00 11"}), 0)
        << "no locate request after the typed time";
    // The unit went there: its MMC locate says 00:01:30.00 at 30 frames a second.
    EXPECT_GE(Wait(from, {"tx F0 7F 7F 06 44 06 01 60 01 1E 00 00 F7"}), 0) << "the unit did not locate to the typed time";
}

TEST_F(Scenario, LocateByDraggingTheTimeBar)
{
    if (NotOnline())
        GTEST_SKIP() << "needs the unit online (an earlier step failed)";
    ASSERT_TRUE(TransportBarPainted()) << "the transport bar (the time bar) shows only the ground";
    const size_t from = Mark();
    ASSERT_TRUE(x().Drag(run().X(kTimeBar.x + 20), run().Y(kTimeBar.y + 1), run().X(kTimeBar.x + 120),
                         run().Y(kTimeBar.y + 1), 10));
    ASSERT_GE(Wait(from, {"rx transport F0 41 7F 00 00 57 12 09 10 00 00 11"}), 0)
        << "no locate request while dragging the time bar";
    EXPECT_GE(Wait(from, {"tx F0 7F 7F 06 44"}), 0) << "the unit did not report where it went";
}

TEST_F(Scenario, LoadASongFromTheList)
{
    if (NotOnline())
        GTEST_SKIP() << "needs the unit online (an earlier step failed)";
    ASSERT_TRUE(Painted(kSongListView)) << "the song list shows one colour";
    const Picture before = x().Capture();
    const size_t from = Mark();
    // The second row chosen by a click on its name, then Return loads it.
    ASSERT_TRUE(x().Click(run().X(kSongListView.x + 60), run().Y(kSongListView.y + 26)));
    ASSERT_TRUE(x().Keys(run().main, {"Return"}));
    const std::string question = NewWindow("^Ostrel Helm$");
    ASSERT_FALSE(question.empty()) << "no question before loading the song";
    Shot("load-song-question", question);
    ASSERT_TRUE(x().Keys(question, {"Return"}));
    ASSERT_TRUE(x().WaitGone(question, kWaitMs)) << "the load question stayed after OK";
    // The project has unsaved changes (the preamp gain): the save question
    // follows, and Save (its default button) loads with saving first.
    const bool edited = UnitEdited();
    std::string option = "00";
    if (edited) {
        const std::string save = NewWindow("^Ostrel Helm$");
        ASSERT_FALSE(save.empty()) << "no \"Do you want to save current song?\" though the unit reported changes";
        Shot("save-song-question", save);
        ASSERT_TRUE(x().Keys(save, {"Return"}));
        EXPECT_TRUE(x().WaitGone(save, kWaitMs)) << "the save question stayed after Save";
        option = "01";
    }
    const int load = Wait(from, {std::string(kControl) + "0D 00 00 00 " + option + " 00 00 01"});
    ASSERT_GE(load, 0) << "no load-song command (13) for the second song with option " << option;
    if (edited) {
        // The unit's replies to a command come before the command in the log.
        EXPECT_GE(Wait(from, {kUnedited}), 0) << "the unit did not report its project saved with the load";
    }
    EXPECT_TRUE(WaitPicture([&](const Picture& p) { return ButtonDiffers(p, before, kTitle); }))
        << "the title did not change to the loaded song";
}

TEST_F(Scenario, SaveAsTemplateThroughTheFileDialog)
{
    if (NotOnline())
        GTEST_SKIP() << "needs the unit online (an earlier step failed)";
    const std::string path = run().dir + "/e2e.ostreltpl";
    std::remove(path.c_str());
    ASSERT_TRUE(x().Click(run().frame.x + 14, run().frame.y + run().clientTop / 2));   // File
    ASSERT_TRUE(x().Keys(run().main, {"Down", "Down", "Return"}));                      // Save as Template...
    const std::string dialog = NewWindow(".*[Ss]ave.*");
    ASSERT_FALSE(dialog.empty()) << "no file dialog";
    Shot("save-template-dialog", dialog);
    ASSERT_TRUE(x().Keys(dialog, {"ctrl+a"}));
    ASSERT_TRUE(x().Type(dialog, path));
    ASSERT_TRUE(x().Keys(dialog, {"Return"}));
    EXPECT_TRUE(x().WaitGone(dialog, kWaitMs));
    struct stat st {};
    ASSERT_TRUE(WaitFor([&] { return ::stat(path.c_str(), &st) == 0 && st.st_size > 0; }))
        << "no template written at " << path;
    run().templatePath = path;
    // The unit's own panel renames track 1 after the template kept "Kick":
    // the project has unsaved changes again.
    const size_t from = Mark();
    run().program.Send("name 0 Snare");
    ASSERT_GE(Wait(from, {"tx F0 41 10 00 00 57 12 04 00 00 00 " + std::string(kSnare)}), 0);
    ASSERT_TRUE(WaitFor([] { return UnitEdited(); })) << "the unit did not report its project changed after the rename";
}

TEST_F(Scenario, NewProjectFromTheTemplate)
{
    if (NotOnline())
        GTEST_SKIP() << "needs the unit online (an earlier step failed)";
    if (run().templatePath.empty())
        GTEST_SKIP() << "needs the template that Save as Template wrote (an earlier step failed)";
    const size_t from = Mark();
    ASSERT_TRUE(x().Click(run().X(kPrjListButton.x), run().Y(kPrjListButton.y)));
    const std::string list = NewWindow("^Project$");
    ASSERT_FALSE(list.empty()) << "the project list did not open";
    Shot("project-list", list);
    // No window manager places them: the list sets its client size centred
    // on the main window, the create dialog sits centred over the list.
    EXPECT_TRUE(WaitPlaced(list, ClientCentredOn(MainWindowRect(), kPrjListW, kPrjListH, ThickFrame())))
        << "the project list is not centred on the main window";
    Rect r;
    ASSERT_TRUE(x().Geometry(list, &r));
    const RECT listRect = WindowRectOf(r, ThickFrame());
    ASSERT_TRUE(x().Click(r.x + 38, r.y + 22));   // NEW
    const std::string create = NewWindow("^Create New Project$");
    ASSERT_FALSE(create.empty()) << "NEW did not open \"Create New Project\"";
    EXPECT_TRUE(WaitPlaced(create, DialogOver(listRect, PlatformDluToPixelsX(kCreateDluW),
                                              PlatformDluToPixelsY(kCreateDluH), DialogFrame())))
        << "\"Create New Project\" is not centred over the project list";
    ASSERT_TRUE(x().Geometry(create, &r));
    // Places of the dialog's controls: its units are 3/2 pixels across, 13/8 down.
    ASSERT_TRUE(x().Click(r.x + 128, r.y + 140));   // Load Template
    ASSERT_TRUE(x().Click(r.x + 331, r.y + 200));   // Select Template...
    const std::string open = NewWindow("^Open$");
    ASSERT_FALSE(open.empty()) << "no file dialog for the template";
    Shot("select-template", open);
    ASSERT_TRUE(x().Type(open, run().templatePath));
    ASSERT_TRUE(x().Keys(open, {"Return"}));
    ASSERT_TRUE(x().WaitGone(open, kWaitMs)) << "the file dialog stayed";
    Shot("create-project", create);
    ASSERT_TRUE(UnitEdited()) << "the unit reported no unsaved changes to ask about";
    ASSERT_TRUE(x().Click(r.x + 268, r.y + 255));   // Create
    // The unit reported unsaved changes: the program asks before creating.
    const std::string question = NewWindow("^Ostrel Helm$");
    ASSERT_FALSE(question.empty()) << "no \"Do you want to save current project?\" though the unit reported changes";
    Shot("save-project-question", question);
    // Save has the focus; Don't Save is the next button.
    ASSERT_TRUE(x().Keys(question, {"Tab", "space"}));
    EXPECT_TRUE(x().WaitGone(question, kWaitMs)) << "the save question stayed after Don't Save";
    const int created = Wait(from, {std::string(kControl) + "08 00"});
    ASSERT_GE(created, 0) << "no create-project command (8)";
    // Don't Save: the create asks the unit not to save first (its third
    // operand), and no save command went out before it.
    const std::string& create8 = log().Lines()[static_cast<size_t>(created)];
    const size_t operands = create8.find("09 00 08 00 ") + 12;
    ASSERT_LT(operands + 8, create8.size());
    EXPECT_EQ(create8.substr(operands + 6, 2), "00") << "the create asks to save first: " << create8;
    EXPECT_EQ(log().FindLine(from, {std::string(kControl) + "03 "}), -1) << "a save command (3) went out";
    EXPECT_GE(Wait(from, {kUnedited}), 0) << "the new project does not start unchanged on the unit";
    // The template's values go to the new project: track 1 is "Kick" again.
    ASSERT_GE(Wait(created, {"rx set F0 41 7F 00 00 57 12 04 00 00 00 " + std::string(kKick)}), 0)
        << "the template's track name was not sent";
    const size_t asked = Mark();
    run().program.Send("mem 4 0 0 6");
    EXPECT_GE(Wait(asked, {"mem 4 0 0 " + std::string(kKick)}), 0) << "the new project does not hold the template's name";
    // The project list stays open until closed.
    if (x().IsVisible(list)) {
        ASSERT_TRUE(x().Keys(list, {"Escape"}));
        EXPECT_TRUE(x().WaitGone(list, kWaitMs)) << "the project list did not close";
    }
}

TEST_F(Scenario, OfflineAfterTheQuestionSendsRemoteModeOffFreesTheLockAndDarkensTheLamps)
{
    if (NotOnline())
        GTEST_SKIP() << "needs the unit online (an earlier step failed)";
    ASSERT_TRUE(TransportBarPainted()) << "the transport bar shows only the ground: no Online button to click";
    const size_t from = Mark();
    ASSERT_TRUE(x().Click(run().X(kOnlineButton.x + 30), run().Y(kOnlineButton.y + 20)));
    const std::string box = NewWindow("^Ostrel Helm$");
    ASSERT_FALSE(box.empty()) << "no question before going offline";
    Shot("offline-question", box);
    EXPECT_TRUE(WaitPlaced(box, QuestionBoxOver(MainWindowRect(), "Are you sure you want to change to Offline state?")))
        << "the box is not the size and place of \"Are you sure you want to change to Offline state?\"";
    ASSERT_TRUE(x().Keys(box, {"Return"}));
    ASSERT_GE(Wait(from, {"rx remote " + std::string(kRemoteOff)}), 0) << "no remote mode off";
    EXPECT_TRUE(WaitFor([] { return LockFree(); })) << "the device lock is still held";
    EXPECT_TRUE(WaitPicture([](const Picture& p) { return !OnlineLampDiffers(p); })) << "the Online lamp stayed lit";
    EXPECT_TRUE(WaitLamp(kOnlineLamp, false)) << "offline";
    EXPECT_TRUE(WaitLamp(kPlayLamp, false)) << "offline";
    EXPECT_TRUE(WaitPicture([](const Picture& p) { return !ButtonDiffers(p, run().offline, kMonitorMeters); }))
        << "the monitor meters stayed lit offline";
}

TEST_F(Scenario, CtrlQEndsTheProgram)
{
    if (NotStarted())
        GTEST_SKIP() << "needs the program up (an earlier step failed)";
    ASSERT_TRUE(x().Keys(run().main, {"ctrl+q"}));
    EXPECT_EQ(run().program.Wait(kWaitMs), 0) << "the program did not end well after Ctrl+Q";
    EXPECT_TRUE(x().WaitGone(run().main, kWaitMs)) << "the main window stayed";
    ASSERT_GE(Wait(0, {"exit 0"}), 0) << "the test program did not finish";
}
