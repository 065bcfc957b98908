// Inside the platform layer only: what the application half needs of the
// window half, in one place.
#pragma once

#include "platform/winmenu.h"

#include <string>

class CWnd;

HWND PlatformHwndOf(CWnd* wnd);

struct PlatformFileRequest;
// The real file chooser (dlg_file_qt.cpp).
bool PlatformRunQtFileChooser(const PlatformFileRequest& request, std::string* path);

#include <vector>

// The WS_GROUP run of a control: the controls of its dialog (or its
// siblings when its parent is not a dialog of ours) in tab order.
std::vector<HWND> PlatformDlgGroupOf(HWND control);
// Whether the window is an enabled, visible control that can take the focus.
bool PlatformDlgCanFocus(HWND control);

// logind's sleep notices while the application runs (app_power_qt.cpp).
class PlatformSleepWatch;
PlatformSleepWatch* PlatformStartSleepWatch();
void PlatformStopSleepWatch(PlatformSleepWatch* watch);
