// Win32-shaped windows, messages and input: handles, message numbers,
// styles, keys, cursors and the free functions over window handles.
//
// Windows live on the UI thread (the thread that started the GUI, see
// platform/gui.h); every call here is for that thread, except PostMessage,
// IsWindow and the posted-message deleters, which any thread may use.
//
// A window handle is a checked id from a thread-safe table: a handle that is
// not (or no longer) a window makes a call fail instead of crashing, and ids
// are never reused. The MFC classes over these handles are in afxwin.h; how
// tests drive windows headless is described there.
#pragma once

#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/wingdi.h"
#include "platform/windef.h"

#include <cstdint>

#ifndef CALLBACK
#define CALLBACK
#endif

// ---- handles -------------------------------------------------------------------

struct HWND__;
struct HMENU__;
struct HICON__;
using HWND = HWND__*;
using HMENU = HMENU__*;
using HICON = HICON__*;
using HCURSOR = HICON;   // as on Windows, a cursor is an icon

// ---- messages --------------------------------------------------------------------

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CTLCOLOR = 0x0019;   // the framework's one message for every WM_CTLCOLORxxx
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
// WM_TIMER (0x0113) is in windef.h.
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_MOUSELAST = 0x020E;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_DEVICECHANGE = 0x0219;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;

// The framework's internal message range (h22's command-UI idle updates etc.).
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

// WM_SIZE wParam
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;
// WM_ACTIVATE LOWORD(wParam)
constexpr UINT WA_INACTIVE = 0;
constexpr UINT WA_ACTIVE = 1;
constexpr UINT WA_CLICKACTIVE = 2;
// WM_SETICON / WM_GETICON wParam
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
// WM_CTLCOLOR kinds (nCtlColor of OnCtlColor: message - WM_CTLCOLORMSGBOX)
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// Mouse key-state flags (wParam of mouse messages, LOWORD for the wheel):
// the buttons and keys held when the message was made (MK_LBUTTON is clear on
// WM_LBUTTONUP).
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

constexpr int WHEEL_DELTA = 120;

// Hit-test codes (LOWORD(lParam) of WM_SETCURSOR).
constexpr int HTERROR = -2;
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;

// WM_MOUSEACTIVATE answers
constexpr int MA_ACTIVATE = 1;
constexpr int MA_NOACTIVATE = 3;

inline constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16)); }
inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16)); }
inline constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return static_cast<LRESULT>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16)); }
// Signed client (or screen) coordinates of a mouse message.
inline constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))); }
inline constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))); }
inline constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return static_cast<short>(HIWORD(wp)); }
inline constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wp) { return LOWORD(wp); }
// A point packed as a mouse message's lParam (16 bits each, signed).
inline constexpr LPARAM PlatformPackPoint(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

// ---- virtual keys ------------------------------------------------------------------
// Letters and digits are their upper-case ASCII codes ('A'..'Z', '0'..'9').

constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;   // Alt
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;   // Page Up
constexpr UINT VK_NEXT = 0x22;    // Page Down
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_HELP = 0x2F;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D;
constexpr UINT VK_NUMPAD0 = 0x60;   // .. VK_NUMPAD9 0x69
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;   // .. VK_F24 0x87
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_F13 = 0x7C;
constexpr UINT VK_F23 = 0x86;
constexpr UINT VK_F24 = 0x87;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;
constexpr UINT VK_OEM_1 = 0xBA;        // ;:
constexpr UINT VK_OEM_PLUS = 0xBB;     // =+
constexpr UINT VK_OEM_COMMA = 0xBC;    // ,<
constexpr UINT VK_OEM_MINUS = 0xBD;    // -_
constexpr UINT VK_OEM_PERIOD = 0xBE;   // .>
constexpr UINT VK_OEM_2 = 0xBF;        // /?
constexpr UINT VK_OEM_3 = 0xC0;        // `~
constexpr UINT VK_OEM_4 = 0xDB;        // [{
constexpr UINT VK_OEM_5 = 0xDC;        // \|
constexpr UINT VK_OEM_6 = 0xDD;        // ]}
constexpr UINT VK_OEM_7 = 0xDE;        // '"
constexpr UINT VK_OEM_102 = 0xE2;
constexpr UINT VK_NONAME = 0xFC;       // a key that has no virtual key (a typed character only)

// Key-message lParam bits above the repeat count (bits 0-15).
constexpr LPARAM KF_ALTDOWN_BIT = LPARAM{1} << 29;
constexpr LPARAM KF_REPEAT_BIT = LPARAM{1} << 30;   // the key was down before
constexpr LPARAM KF_UP_BIT = LPARAM{1} << 31;       // released
// HIWORD(lParam) flags as OnKeyDown's nFlags sees them
constexpr UINT KF_ALTDOWN = 0x2000;
constexpr UINT KF_REPEAT = 0x4000;
constexpr UINT KF_UP = 0x8000;

// ---- styles --------------------------------------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;   // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_TILED = WS_OVERLAPPED;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Class styles (WNDCLASS::style).
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_SAVEBITS = 0x0800;

// ShowWindow
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// SetWindowPos
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<std::intptr_t>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<std::intptr_t>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2)))

// GetWindow
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// GetWindowLong
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;
constexpr int GWLP_ID = -12;

// RedrawWindow
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;

// ---- cursors and icons ------------------------------------------------------------

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// ---- system metrics --------------------------------------------------------------
// Fixed values (a classic 96-dpi desktop), so that window sizes computed from
// them are the same on every machine; the screen is the pinned screen.

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;    // 17
constexpr int SM_CYHSCROLL = 3;    // 17
constexpr int SM_CYCAPTION = 4;    // 19
constexpr int SM_CXBORDER = 5;     // 1
constexpr int SM_CYBORDER = 6;     // 1
constexpr int SM_CXDLGFRAME = 7;   // 3 (fixed frame: WS_DLGFRAME or WS_CAPTION without WS_THICKFRAME)
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr int SM_CXICON = 11;      // 32
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;    // 32
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;      // 19
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXMIN = 28;       // 112
constexpr int SM_CYMIN = 29;       // 27
constexpr int SM_CXFRAME = 32;     // 4 (sizing frame: WS_THICKFRAME)
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
constexpr int SM_CXDOUBLECLK = 36;   // 4: a second press this close (and soon enough) is a double click
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;        // 2 (WS_EX_CLIENTEDGE)
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;      // 16
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXDRAG = 68;        // 4
constexpr int SM_CYDRAG = 69;
int GetSystemMetrics(int index);   // 0 for an unknown index

constexpr UINT SPI_GETWORKAREA = 0x0030;
// SPI_GETWORKAREA: *(RECT*)pvParam = the work area (the pinned screen, or
// what PlatformSetWorkArea set). Other actions fail.
BOOL SystemParametersInfo(UINT action, UINT uiParam, void* pvParam, UINT winIni);
inline BOOL SystemParametersInfoA(UINT a, UINT u, void* pv, UINT w) { return SystemParametersInfo(a, u, pv, w); }
// For tests: the work area SystemParametersInfo answers; null restores the screen's.
void PlatformSetWorkArea(const RECT* workArea);

UINT GetDoubleClickTime();   // 500 ms

// ---- structures ------------------------------------------------------------------

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCTA = CREATESTRUCT;
using LPCREATESTRUCT = CREATESTRUCT*;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
using LPMINMAXINFO = MINMAXINFO*;

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
using LPWINDOWPOS = WINDOWPOS*;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;   // bounds of the update region
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);

// A window class: what windows of the class share. lpfnWndProc is kept but
// never called (windows are CWnd objects with message maps); the cursor is
// what default WM_SETCURSOR processing shows, the brush what default
// WM_ERASEBKGND paints (none: nothing).
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
using WNDCLASSA = WNDCLASS;
using LPWNDCLASS = WNDCLASS*;
using ATOM = WORD;

// Class names are compared without regard to case. A window created with a
// null or unknown class name gets the plain class (CS_DBLCLKS, arrow cursor,
// no brush, no icon).
ATOM RegisterClass(const WNDCLASS* wc);
inline ATOM RegisterClassA(const WNDCLASS* wc) { return RegisterClass(wc); }
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS wc);
inline BOOL GetClassInfoA(HINSTANCE i, LPCSTR n, LPWNDCLASS wc) { return GetClassInfo(i, n, wc); }
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
// The framework's class maker: a registered class with these attributes and a
// generated name (the same name for the same attributes).
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);
int GetClassName(HWND hwnd, LPSTR name, int maxCount);

// ---- windows --------------------------------------------------------------------

BOOL IsWindow(HWND hwnd);   // any thread
BOOL IsWindowVisible(HWND hwnd);   // the window and all its ancestors are shown
BOOL IsWindowEnabled(HWND hwnd);   // its own flag (see EnableWindow)
// The window's own enabled flag. A window that is disabled, or whose parent
// chain holds a disabled window, gets no mouse or keyboard input; windows it
// owns (dialogs) are not affected. Disabling sends WM_CANCELMODE (which lets
// go of the mouse capture) and WM_ENABLE; answers whether it was disabled.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL ShowWindow(HWND hwnd, int cmd);   // answers whether it was visible
// WM_DESTROY to the window, then to its owned windows and children, WM_NCDESTROY
// children first; the handles become invalid; each CWnd's PostNcDestroy runs
// last (it may delete the object). Called from a handler of the window (or
// while Qt delivers one of its events) the widget is deleted later.
BOOL DestroyWindow(HWND hwnd);
// Window rectangles are in the parent's client coordinates for children and
// in screen coordinates for top-level windows. WM_WINDOWPOSCHANGED, WM_MOVE
// and WM_SIZE are sent before these return, visible or not.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
BOOL GetClientRect(HWND hwnd, LPRECT rc);
// Screen coordinates: the client area plus the frame, caption and menu bar
// its style asks for (GetSystemMetrics sizes).
BOOL GetWindowRect(HWND hwnd, LPRECT rc);
BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count);   // null: the screen
// Adds to the update region (null rect: the whole client area); one WM_PAINT
// later covers everything invalidated until then.
BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rc);
BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase);   // FALSE when nothing is invalid
// Sends WM_PAINT now when the update region is not empty and the window is visible.
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags);
// Paint DC over the window's image, clipped to the update region, which it
// validates; sends WM_ERASEBKGND first when the invalidation asked for erase.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// A DC over the whole client area; what is drawn shows at once.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

BOOL SetWindowText(HWND hwnd, LPCSTR text);
inline BOOL SetWindowTextA(HWND h, LPCSTR t) { return SetWindowText(h, t); }
int GetWindowText(HWND hwnd, LPSTR text, int maxCount);
inline int GetWindowTextA(HWND h, LPSTR t, int n) { return GetWindowText(h, t, n); }
int GetWindowTextLength(HWND hwnd);
inline int GetWindowTextLengthA(HWND h) { return GetWindowTextLength(h); }

HWND GetParent(HWND hwnd);   // the parent of a child, else the owner
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);   // the first child (top of the z-order); null: the first top-level window
HWND GetDesktopWindow();
HWND GetAncestor(HWND hwnd, UINT flags);
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
inline LONG GetWindowLongA(HWND h, int i) { return GetWindowLong(h, i); }
inline LONG SetWindowLongA(HWND h, int i, LONG v) { return SetWindowLong(h, i, v); }
// Top-most window of ours under the screen point (children first), or null.
HWND WindowFromPoint(POINT pt);

// Focus and activation. SetFocus sends WM_KILLFOCUS to the window losing the
// focus and WM_SETFOCUS to the one gaining it, at once; answers the old one.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// ---- messages ------------------------------------------------------------------

// Calls the window's WindowProc now (UI thread); 0 for a bad handle.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessageA(HWND h, UINT m, WPARAM w, LPARAM l) { return SendMessage(h, m, w, l); }
// Any thread. Queues the message for the window; FIFO, handled ahead of input
// that arrives after it. FALSE (nothing queued) when hwnd is not a window.
// When the window is destroyed before its message is handled, the message is
// dropped and the deleter registered for its number (if any) frees the payload.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessageA(HWND h, UINT m, WPARAM w, LPARAM l) { return PostMessage(h, m, w, l); }
// Any thread. Registers (null: removes) what frees the payload of a dropped
// message of this number; it runs on the UI thread, or on the poster's when
// the queue is gone.
using PlatformPostedMessageDeleter = void (*)(UINT message, WPARAM wParam, LPARAM lParam);
void PlatformSetPostedMessageDeleter(UINT message, PlatformPostedMessageDeleter deleter);
// Default processing of a message (what a window does with what its map leaves).
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProcA(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
// The message being handled (the framework's current message): its window,
// number, parameters and time; an empty MSG outside any handler.
const MSG* PlatformGetCurrentMessage();
DWORD GetMessageTime();
DWORD GetMessagePos();   // screen point of the last input event, packed like a mouse lParam

// ---- timers --------------------------------------------------------------------
// WM_TIMER (wParam: the id) to the window every `elapse` ms; a timer of the
// same window and id is replaced. With the platform's test clock on
// (testclock.h) timers follow it: PlatformAdvanceClock on the UI thread first
// handles the queued messages, then sends the WM_TIMER of every timer due at
// each time it stops at. A late timer fires once. With a TIMERPROC the proc is
// called instead of sending WM_TIMER. Answers the id (0 on failure).
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- mouse capture and cursor ----------------------------------------------------
// Software capture: the capture window gets every mouse message over our
// windows (points in its client coordinates) until it lets go. The window
// losing the capture gets WM_CAPTURECHANGED (lParam: the window gaining it, or
// null) at once: on ReleaseCapture, on SetCapture by another window, when a
// popup menu takes the mouse, when its top-level window is deactivated, and
// when it (or an ancestor) is hidden, disabled or destroyed. SetCapture by the
// window that holds the capture sends nothing.
HWND SetCapture(HWND hwnd);   // the previous capture window
BOOL ReleaseCapture();
HWND GetCapture();

// System cursors: IDC_ARROW, IDC_WAIT, IDC_SIZEWE, IDC_SIZENS and the other
// IDC_ values; a resource cursor (non-null instance) is not available: null.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
inline HCURSOR LoadCursorA(HINSTANCE i, LPCSTR n) { return LoadCursor(i, n); }
// Shows the shape over our windows until the next SetCursor; answers the previous.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The screen point of the last mouse event our windows saw (synthetic ones too).
BOOL GetCursorPos(LPPOINT pt);
BOOL SetCursorPos(int x, int y);   // moves only what GetCursorPos answers

// Icons by resource id (MAKEINTRESOURCE); the image comes from the icon
// resources. IDI_ values give the application icon.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
inline HICON LoadIconA(HINSTANCE i, LPCSTR n) { return LoadIcon(i, n); }
BOOL DestroyIcon(HICON icon);

// ---- keyboard state -----------------------------------------------------------------
// From what our windows saw: the keys of the key events (the modifier keys'
// own presses and releases too) and the modifiers and buttons of every input
// event. Top bit (0x8000) set while held. While a key message is handled,
// GetKeyState answers the state at that message (the same source here).
SHORT GetAsyncKeyState(int vk);
SHORT GetKeyState(int vk);

BOOL MessageBeep(UINT type);   // does nothing audible
