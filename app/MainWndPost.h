// The recorder layer's way to post to the main window. The hook lives as
// long as the program: threads still post while the exit closes the
// connection, after the window has gone. Without a window a post is refused
// (its poster frees the object); a message still queued when the window goes
// is freed with its object.
#pragma once

#include "platform/winuser.h"

// Installs the hook (once) and the deleters of the messages that carry a heap
// object.
void InstallMainWndPostHook();
// The window posts go to; null refuses them. Any thread may post meanwhile.
void SetMainWndPostTarget(HWND hwnd);
HWND GetMainWndPostTarget();
// Frees the heap object of a main-window message that was never handled.
void FreeMainWndPayload(UINT message, WPARAM wParam, LPARAM lParam);
