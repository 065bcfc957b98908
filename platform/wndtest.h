// Headless input and pictures of windows, for tests (no Qt headers needed).
//
// Each call makes a real Qt input event and delivers it to the window's
// widget, so it goes the whole way a user's input goes: capture redirection,
// disabled windows, WM_SETCURSOR, double-click detection, PreTranslateMessage,
// WM_KEYDOWN / WM_CHAR translation. Event times come from the platform clock
// (testclock.h): with the test clock on, two presses at the same clock
// reading are a double click; advance the clock past GetDoubleClickTime()
// to keep clicks apart.
#pragma once

#include "platform/winuser.h"

enum class PlatformMouse {
    Move,
    LeftDown,
    LeftUp,
    RightDown,
    RightUp,
};

// Modifiers held with an input event.
constexpr UINT PLATFORM_MOD_SHIFT = 0x1;
constexpr UINT PLATFORM_MOD_CONTROL = 0x2;
constexpr UINT PLATFORM_MOD_ALT = 0x4;

// A mouse event at a client point of hwnd (the widget Qt would deliver to;
// with the capture set elsewhere the platform redirects it). The buttons held
// are tracked from the presses and releases made here. FALSE for a bad handle.
BOOL PlatformInputMouse(HWND hwnd, PlatformMouse action, int x, int y, UINT modifiers = 0);
// Forgets the buttons earlier calls left held (between tests).
void PlatformInputReleaseButtons();
// A wheel event: delta in 1/120 notches (positive away from the user) at a client point.
BOOL PlatformInputWheel(HWND hwnd, int delta, int x, int y, UINT modifiers = 0);
// A key press or release of a virtual key, given to the focus window (or to
// hwnd when it is not null). The character it types is that of a US layout
// ('A' with Shift: "A", without: "a"; digits; space; OEM punctuation; Enter
// "\r", Tab "\t", Backspace "\b", Escape "\x1b"); Control with a letter
// types its control character, as the X11 backends do.
BOOL PlatformInputKey(UINT vk, bool down, UINT modifiers = 0, bool autoRepeat = false, HWND hwnd = nullptr);
// A key press and release that types one Latin-1 character with no virtual
// key of its own (for example 0xE9).
BOOL PlatformInputChar(unsigned char ch, HWND hwnd = nullptr);

// What the window shows now: a new 32-bit bitmap of its client area (its
// painted image with a running drag image drawn over it); null for a window
// that does not paint itself. The caller deletes it (DeleteObject).
HBITMAP PlatformCopyWindowImage(HWND hwnd);
// Runs the pending paints of visible windows now (as the event loop would).
void PlatformFlushPaints();

// The whole inside of a top-level window as the screen shows it: the menu
// strip of a window with a menu bar (SM_CYMENU high) above its client image,
// else what PlatformCopyWindowImage gives. The caller deletes it.
HBITMAP PlatformCopyFrameImage(HWND hwnd);
// A mouse event on the menu strip of a top-level window with a menu bar, at
// a point in its client coordinates (the strip spans y -SM_CYMENU to -1, as
// the frame's item rectangles do). FALSE for a window without a strip.
BOOL PlatformInputFrameMouse(HWND hwnd, PlatformMouse action, int x, int y, UINT modifiers = 0);
