// Inside the platform layer only: Qt glue of the application half.
#pragma once

#include "platform/winuser.h"

class QWidget;

// The widget of a window of ours (null for none).
QWidget* PlatformWidgetOf(HWND hwnd);
