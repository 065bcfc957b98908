/*
 * Holds the one table of UI callbacks and shows plain messages through it, choosing the parent
 * window afresh on each call.
 */
#include "app/AppEntries.h"

#include "app/MainFrame.h"
#include "panes/LPane.h"
#include "panes/LWindow.h"

AppUiEntries& AppEntries()
{
    static AppUiEntries entries;
    return entries;
}

void ShowStdMessage(LPCSTR text, UINT style)
{
    CWnd* parent = nullptr;
    if (LWindow* active = LWindow::GetActiveLWindow()) {
        CWnd* wnd = active->GetOwnerWnd();
        if (wnd && ::IsWindow(wnd->m_hWnd))
            parent = wnd;
    }
    if (!parent) {
        CWnd* main = GetMainFrame();
        if (main && ::IsWindow(main->m_hWnd))
            parent = main;
    }
    // With no live window the parent stays null and the box is still requested.
    if (AppEntries().showStdMessage)
        AppEntries().showStdMessage(parent, text, style);
}
