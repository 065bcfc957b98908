// The program's start-up and exit for tests that also use the headless
// window's fakes: those name the message-box styles that the platform's
// application header names too, so this header keeps the application's
// headers out of their files.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/winuser.h"

namespace apptest {

class AppRun;

class ProgramRun {
public:
    ProgramRun();
    ~ProgramRun();

    // One start-up per process (see AppRun).
    static bool RanBefore();
    bool Start();
    int Exit();
    // The framework's exit command, as Ctrl+Q gives it.
    void Quit();
    HWND Hwnd() const;
    void Command(UINT id) const;
    void Power(UINT event) const;
    std::string IniText() const;

    // The application's entries for the unit dialog and the confirmation box.
    void OnUnitSelection(std::function<void()> entry);
    void OnConfirm(std::function<void(UINT message)> entry);

private:
    std::unique_ptr<AppRun> m_run;
};

// Menu ids the tests choose.
constexpr UINT kCmdOnline = 32771;
constexpr UINT kCmdAutoMap = 32777;

}  // namespace apptest
