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
