// Shared by the application tests: the application object started and
// stopped in the test's process on the test clock, with its INI file in a
// folder of the test's own, and the entry points recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/AppEntries.h"
#include "app/MainFrame.h"
#include "app/MeterPrefs.h"
#include "app/OstrelHelmApp.h"
#include "platform/testclock.h"
#include "platform/winuser.h"
#include "recorder/LEDBlink.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrOnlineState.h"

namespace apptest {

// A folder of its own as the application-data folder, for the object's life.
class ConfigFolder {
public:
    ConfigFolder()
    {
        char pattern[] = "/tmp/ostrel-apptest-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_dir = made ? made : "/tmp";
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        ::setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    }
    ~ConfigFolder()
    {
        if (m_hadOld)
            ::setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::remove(IniPath().c_str());
        ::rmdir(m_dir.c_str());
    }
    const std::string& Dir() const { return m_dir; }
    std::string IniPath() const { return m_dir + "/" + APP_INI_FILE_NAME; }
    void WriteIni(const std::string& text) const { std::ofstream(IniPath(), std::ios::binary) << text; }
    std::string ReadIni() const
    {
        std::ifstream in(IniPath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool IniExists() const { return ::access(IniPath().c_str(), F_OK) == 0; }

private:
    std::string m_dir;
    std::string m_old;
    bool m_hadOld = false;
};

// Removes a WM_QUIT that a closed main window left in the UI thread's queue.
inline void DrainQuit()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// The application object between its start-up and its exit, on the test
// clock: every 10 ms of Advance handles the queued messages and runs the
// main window's timer tick.
class AppRun {
public:
    AppRun()
    {
        MeterPeakHold = MeterHoldTimeIndex = MeterOverLevelIndex = 0;
        AppEntries() = AppUiEntries{};
        PlatformUseTestClock(true);
        app = std::make_unique<COstrelHelmApp>();
    }
    ~AppRun()
    {
        Exit();
        app.reset();
        AppEntries() = AppUiEntries{};
        *GetHelmLockManager().GetLockFlag() = 0;
        SetRcdrOnlineState(ONLINE_OFFLINE);
        DrainQuit();
        PlatformUseTestClock(false);
    }

    // One start-up per process: the exit empties the image bank while the
    // skin's frame painters keep their images. ctest runs every test alone.
    static bool RanBefore() { return Runs() > 0; }
    bool Start()
    {
        ++Runs();
        started = app->InitInstance() != FALSE;
        return started;
    }
    CMainFrame* Frame() const { return GetMainFrame(); }
    HWND Hwnd() const { return Frame() ? Frame()->m_hWnd : nullptr; }
    void Advance(DWORD ms) { PlatformAdvanceClock(ms); }
    // The framework's exit command, as Ctrl+Q and the menu give it.
    void Quit()
    {
        if (::IsWindow(Hwnd()))
            ::SendMessage(Hwnd(), WM_COMMAND, MAKEWPARAM(ID_APP_EXIT, 1), 0);
    }
    // The window closed (if it is not yet), then the exit routine once.
    int Exit()
    {
        if (!started)
            return 0;
        if (::IsWindow(Hwnd()))
            ::DestroyWindow(Hwnd());
        started = false;
        exitCode = app->ExitInstance();
        return exitCode;
    }

    static int& Runs()
    {
        static int runs = 0;
        return runs;
    }

    ConfigFolder config;   // before the application reads its path
    std::unique_ptr<COstrelHelmApp> app;
    bool started = false;
    int exitCode = -1;
};

}  // namespace apptest
