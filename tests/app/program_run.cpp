/*
 * Passes each call on to an AppRun that it owns, or sends the main window the message that a menu
 * choice or power event would. Commands go by SendMessage, so their handlers have returned when
 * the call does.
 */
#include "tests/app/program_run.h"

#include "app/AppCommands.h"
#include "tests/app/app_test_util.h"

namespace apptest {

// The header repeats these ids as plain numbers; this stops the build if they drift from the
// application's.
static_assert(kCmdOnline == ID_ONLINE && kCmdAutoMap == ID_TRACK_AUTO_MAP);

ProgramRun::ProgramRun() : m_run(std::make_unique<AppRun>()) {}
// Defined here because deleting the AppRun needs its complete type.
ProgramRun::~ProgramRun() = default;

bool ProgramRun::RanBefore() { return AppRun::RanBefore(); }
bool ProgramRun::Start() { return m_run->Start(); }
int ProgramRun::Exit() { return m_run->Exit(); }
void ProgramRun::Quit() { m_run->Quit(); }
HWND ProgramRun::Hwnd() const { return m_run->Hwnd(); }

void ProgramRun::Command(UINT id) const
{
    ::SendMessage(m_run->Hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void ProgramRun::Power(UINT event) const
{
    ::SendMessage(m_run->Hwnd(), WM_POWERBROADCAST, event, 0);
}

std::string ProgramRun::IniText() const { return m_run->config.ReadIni(); }

void ProgramRun::OnUnitSelection(std::function<void()> entry) { AppEntries().unitSelection = std::move(entry); }

void ProgramRun::OnConfirm(std::function<void(UINT)> entry)
{
    // Only the message id is handed on.
    AppEntries().confirm = [entry](LPCSTR, LPCSTR, LPCSTR, UINT message, WPARAM, LPARAM) { entry(message); };
}

}  // namespace apptest
