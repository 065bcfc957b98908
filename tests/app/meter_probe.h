// The main window's meter panes, for tests that run the program beside the
// simulated unit (their fixtures keep the application's headers out).
#pragma once

#include "platform/winuser.h"

class CPaneLvMeterImg;
class CPaneMeterBridge;

namespace apptest {

// Null while the program's main window does not stand.
CPaneMeterBridge* MainMeterBridge();
// 0 left, 1 right.
CPaneLvMeterImg* MainMonitorMeter(int side);
// The window that holds the panes (client coordinates are root coordinates).
HWND MainPaneHwnd();

}  // namespace apptest
