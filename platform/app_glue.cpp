/*
 * Small bridges between the menu and application code and the window layer: lookups that pass null
 * through, and messages that go to a menu's owner only if its window still exists.
 */
#include "platform/app_glue.h"
#include "platform/app_qt.h"

#include "platform/afxwin.h"
#include "platform/wnd_qt.h"

HWND PlatformHwndOf(CWnd* wnd) { return wnd ? wnd->GetSafeHwnd() : nullptr; }

QWidget* PlatformWidgetOf(HWND hwnd) { return hwnd ? WndQtWidget(hwnd) : nullptr; }

#include "platform/menu_internal.h"

void PlatformMenuMeasureByOwner(HWND owner, MEASUREITEMSTRUCT* measure)
{
    if (::IsWindow(owner))
        ::SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(measure));
}

void PlatformMenuTakeCapture()
{
    // The menu takes the mouse: the holder is told it lost the capture.
    if (::GetCapture())
        WndQtLoseCapture(nullptr);
}

void PlatformMenuPostCommand(HWND owner, UINT id)
{
    // Posted, not sent: the command runs later from the owner's message loop, not inside this
    // call.
    if (::IsWindow(owner))
        ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, PlatformHwndOf(owner), rect);
}
