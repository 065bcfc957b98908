// The recorder layer's way to the main window: its application messages and a
// hook that posts them. The application installs the hook when the main window
// exists and names the UI thread; tests install a recording fake. Without a
// hook nothing is posted, and a poster that passes a heap object deletes it.
#pragma once

#include "platform/windef.h"

// Main-window messages (the receiver owns an object passed in lParam).
constexpr UINT WM_MAINFRM_FIT_WINDOW = WM_APP + 2;
constexpr UINT WM_MAINFRM_DEVCHK_CHANGED = WM_APP + 3;
constexpr UINT WM_MAINFRM_OPEN_UNIT = WM_APP + 4;        // lParam: heap LVariString (input port name)
constexpr UINT WM_MAINFRM_GO_OFFLINE = WM_APP + 5;
constexpr UINT WM_MAINFRM_PRJLIST_READY = WM_APP + 6;    // lParam: heap project list
constexpr UINT WM_MAINFRM_PRJ_ENTRY = WM_APP + 7;        // wParam: index, lParam: heap _project_info
constexpr UINT WM_MAINFRM_SONGLIST_READY = WM_APP + 8;   // lParam: heap song list
constexpr UINT WM_MAINFRM_SONG_ENTRY = WM_APP + 9;       // wParam: index, lParam: heap _song_info
constexpr UINT WM_MAINFRM_REQ_LIBMSG = WM_APP + 10;      // wParam: dump type, lParam: 14-bit index
constexpr UINT WM_MAINFRM_AUTO_MAP = WM_APP + 11;
constexpr UINT WM_MAINFRM_LOAD_SONG = WM_APP + 12;       // wParam: step, lParam: song index
constexpr UINT WM_MAINFRM_DELETE_SONG = WM_APP + 13;     // wParam: 1, lParam: song index
constexpr UINT WM_MAINFRM_REMOTE_REQUEST = WM_APP + 15;  // wParam: transport request code
constexpr UINT WM_MAINFRM_PRJCTRL_RESULT = WM_APP + 16;  // wParam: command, lParam: kind << 16 | value
constexpr UINT WM_MAINFRM_SPLITTER_MOVED = WM_APP + 17;
constexpr UINT WM_MAINFRM_ALERT = WM_APP + 18;           // wParam: 1 show, 0 withdraw; lParam: source << 16 | code

// Posts a message to the main window; may be called on any thread.
class CRcdrMainWndHook {
public:
    virtual ~CRcdrMainWndHook() = default;
    // True when the message was queued (the receiver then owns what lParam points to).
    virtual bool PostMainWndMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

void SetRcdrMainWndHook(CRcdrMainWndHook* hook);
CRcdrMainWndHook* GetRcdrMainWndHook();
// Through the hook; false without one.
bool RcdrPostMainWnd(UINT message, WPARAM wParam, LPARAM lParam);

// The thread that runs the main window (0 until the application names it).
void SetRcdrUiThreadId(DWORD threadId);
DWORD GetRcdrUiThreadId();
bool IsRcdrUiThread();
