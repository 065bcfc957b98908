// The application object: start-up, loop, exit order, termination signals,
// profile, strings, the shell folder, message boxes.
#include "tests/platform/gui/app_test_util.h"

#include "platform/profile.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Runs an application object through start-up, message loop and exit, and checks the order of the
// steps. The application and its frame append to one trace that lives in the test, so it can still
// be read after the frame has deleted itself. Other tests cover a start-up that fails, profile
// values in a temporary configuration folder, and strings and message boxes taken from the
// registered string table.
constexpr UINT kAppRes = 910;
const PlatformStringRow kStrings[] = {{kAppRes, "Loop Test"}, {911, "A longer string"}};
const PlatformStringTable kStringTable(kStrings);

// The main flag starts out true, so finding it false proves both that ExitInstance ran and that
// the window was gone by then.
struct Trace {
    std::vector<std::string> steps;
    HWND main = nullptr;
    bool mainAliveAtExit = true;
};

class TraceFrame : public CFrameWnd {
public:
    explicit TraceFrame(Trace* t) : m_trace(t) {}
    // Writes through the trace pointer, so the trace must outlive the frame.
    ~TraceFrame() override { m_trace->steps.push_back("frame deleted"); }

protected:
    afx_msg void OnClose()
    {
        // Logged before the base call, which destroys the window and with it the frame; members
        // must not be touched after that.
        m_trace->steps.push_back("close");
        CFrameWnd::OnClose();
    }
    DECLARE_MESSAGE_MAP()

private:
    Trace* m_trace;
};

BEGIN_MESSAGE_MAP(TraceFrame, CFrameWnd)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

class LoopApp : public CWinApp {
public:
    LoopApp(Trace* t, int signal, bool start) : m_trace(t), m_signal(signal), m_start(start) {}

    BOOL InitInstance() override
    {
        CWinApp::InitInstance();
        m_trace->steps.push_back("init");
        if (!m_start)
            return FALSE;
        // Not deleted by the application: a frame window deletes itself once its window is
        // destroyed.
        auto* frame = new TraceFrame(m_trace);
        if (!frame->LoadFrame(kAppRes))
            return FALSE;
        m_pMainWnd = frame;
        m_trace->main = frame->m_hWnd;
        frame->ShowWindow(SW_SHOW);
        // Raised from within start-up, so the handlers must be installed before InitInstance is
        // called; the default action would end the test process.
        if (m_signal)
            std::raise(m_signal);   // as the session ends: only a byte goes down the pipe
        else
            frame->PostMessage(WM_COMMAND, MAKEWPARAM(ID_APP_EXIT, 0));
        return TRUE;
    }
    int ExitInstance() override
    {
        m_trace->steps.push_back("exit");
        // Uses the handle saved at start-up, since m_pMainWnd no longer leads to the window at
        // this point.
        m_trace->mainAliveAtExit = ::IsWindow(m_trace->main) != FALSE;
        CWinApp::ExitInstance();
        // An arbitrary value that PlatformRunApp has to pass on as its own result.
        return 7;
    }

private:
    Trace* m_trace;
    int m_signal;
    bool m_start;
};

class WinApp : public apptest::AppTest {};

}   // namespace

TEST_F(WinApp, TheLoopEndsWithTheMainWindowAndExitInstanceComesAfterItIsDeleted)
{
    struct Case {
        const char* what;
        int signal;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"exit command", 0, {"init", "close", "frame deleted", "exit"}},
        {"SIGTERM", SIGTERM, {"init", "close", "frame deleted", "exit"}},
        {"SIGINT", SIGINT, {"init", "close", "frame deleted", "exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trace trace;
        // A fresh application for each case, which registers itself on construction; the next line
        // relies on that.
        LoopApp app(&trace, c.signal, true);
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(PlatformRunApp(&app), 7);
        EXPECT_EQ(trace.steps, c.steps);
        EXPECT_FALSE(trace.mainAliveAtExit);
        // Both ways to the main window must be cleared with the frame, or they would point to
        // freed memory.
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
    }
    // The handlers are gone with the loop: the default one would end us, so
    // only check that ours no longer is installed.
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(WinApp, AFailedStartUpSkipsTheLoopButNotTheExit)
{
    Trace trace;
    LoopApp app(&trace, 0, false);
    EXPECT_EQ(PlatformRunApp(&app), 7);
    // Neither "close" nor "frame deleted" appears, as no frame was made, yet the exit code still
    // comes from ExitInstance.
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"init", "exit"}));
}

TEST_F(WinApp, ProfileStringsGoToTheProfileFileInTheAppDataFolder)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("h22-app-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    char folder[MAX_PATH] = {};
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder), S_OK);
    EXPECT_EQ(std::string(folder), PlatformAppDataFolder());
    EXPECT_TRUE(std::filesystem::is_directory(folder));   // made when missing
    // A folder id other than the application data one is refused.
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x0005, nullptr, SHGFP_TYPE_CURRENT, folder), E_FAIL);

    // The null trace is harmless only because this object is never run.
    LoopApp app(nullptr, 0, false);
    PlatformSetProgramName("/usr/bin/ostrel-helm");
    // The qualified call bypasses LoopApp's override, which would write to the null trace. The
    // program name has to be set before it, as both names checked below derive from it.
    app.CWinApp::InitInstance();
    EXPECT_STREQ(app.m_pszExeName, "ostrel-helm");
    EXPECT_EQ(std::string(app.m_pszProfileName), PlatformAppDataFolder() + "/ostrel-helm.INI");
    // The program puts its own file there, as the framework allows.
    std::free(const_cast<char*>(app.m_pszProfileName));
    // Allocated with strdup to match the free above: the string is one that free must be able to
    // release.
    app.m_pszProfileName = ::strdup((std::string(folder) + "/" + kProfileFileName).c_str());
    // Nothing is stored yet, so the default comes back.
    EXPECT_EQ(app.GetProfileString("Preferences", "Meter Hold Time", "1 sec"), "1 sec");
    EXPECT_TRUE(app.WriteProfileString("Preferences", "Meter Hold Time", "3 sec"));
    EXPECT_TRUE(app.WriteProfileInt("Preferences", "Count", 12));
    // Section and key are found whatever their case, here written with capitals and read without.
    EXPECT_EQ(app.GetProfileString("preferences", "meter hold time"), "3 sec");
    EXPECT_EQ(app.GetProfileInt("Preferences", "Count", 0), 12u);
    std::ifstream file(app.m_pszProfileName);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("Meter Hold Time=3 sec"), std::string::npos);

    // An unset variable and an empty one differ, so it is removed again if it was not there
    // before.
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir);
}

TEST_F(WinApp, StringsMessageBoxesAndTheFrameworksNoOps)
{
    char buffer[8];
    // The buffer holds 8 bytes, so "A longer string" is cut to 7 characters plus the terminator,
    // and the answer counts the 7.
    EXPECT_EQ(LoadString(nullptr, 911, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "A longe");
    // A missing id answers 0 and empties the buffer, so the earlier text does not linger.
    EXPECT_EQ(LoadString(nullptr, 912, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(AfxOleInit());
    AfxEnableControlContainer();
    INITCOMMONCONTROLSEX icc{8, 0xFF};
    EXPECT_TRUE(InitCommonControlsEx(&icc));
    EXPECT_EQ(EnableThemeDialogTexture(nullptr, ETDT_ENABLETAB), S_OK);

    // Static, because the hook's lambda captures nothing. It is cleared for the case that the test
    // runs more than once in a process.
    static std::vector<std::pair<std::string, UINT>> boxes;
    boxes.clear();
    PlatformSetMessageBoxHook([](LPCSTR text, UINT type) {
        boxes.emplace_back(text, type);
        return IDOK;
    });
    // A number is looked up in the string table, so the hook receives "Loop Test" and not the id.
    EXPECT_EQ(AfxMessageBox(kAppRes, MB_ICONHAND), IDOK);
    EXPECT_EQ(AfxMessageBox("Plain"), IDOK);
    PlatformSetMessageBoxHook(nullptr);
    EXPECT_EQ(boxes, (std::vector<std::pair<std::string, UINT>>{{"Loop Test", MB_ICONHAND}, {"Plain", MB_OK}}));
}
