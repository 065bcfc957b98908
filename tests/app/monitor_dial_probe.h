// The main window's monitor dial and value box seen from tests that also use
// the headless window's fakes (whose headers clash with the application's).
#pragma once

#include <string>

#include "platform/winuser.h"

namespace apptest {

// The main window's root pane window and the dial's centre in it; false
// while there is no main window or no dial.
bool MonitorDialAt(HWND& hwnd, POINT& centre);
// The dial's position and the box's text.
int MonitorDialPosition();
std::string MonitorBoxText();

}  // namespace apptest
