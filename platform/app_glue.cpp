#include "platform/app_glue.h"
#include "platform/app_qt.h"

#include "platform/afxwin.h"

HWND PlatformHwndOf(CWnd* wnd) { return wnd ? wnd->GetSafeHwnd() : nullptr; }

QWidget* PlatformWidgetOf(HWND) { return nullptr; }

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
        ::ReleaseCapture();
}

void PlatformMenuPostCommand(HWND owner, UINT id)
{
    if (::IsWindow(owner))
        ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
}
