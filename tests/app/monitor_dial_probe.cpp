/*
 * Reaches the monitor dial by a fixed route through the main window's pane tree, repeated at each
 * call, and reads its place, position and text.
 */
#include "tests/app/monitor_dial_probe.h"

#include "app/MainFrame.h"
#include "app/MainPanes.h"

namespace apptest {

namespace {

CPaneDialL* Dial()
{
    CMainFrame* frame = GetMainFrame();
    LPaneRoot* root = frame ? frame->GetRootPaneWnd() : nullptr;
    LPane* left = root ? root->FindPaneById(CPaneCenterSplitter::LEFT_ID) : nullptr;
    // Looks only at the left pane's direct children; the dial has to be the monitor frame's first
    // child, or the cast gives null.
    for (LPane* p = left ? left->GetFirstChild() : nullptr; p; p = p->GetNextSibling())
        if (dynamic_cast<CPaneMonitorFrame*>(p))
            return dynamic_cast<CPaneDialL*>(p->GetFirstChild());
    return nullptr;
}

CPaneValueBoxMonGain* Box()
{
    CPaneDialL* dial = Dial();
    // The box is known only by its place right after the dial.
    return dial ? dynamic_cast<CPaneValueBoxMonGain*>(dial->GetNextSibling()) : nullptr;
}

}  // namespace

bool MonitorDialAt(HWND& hwnd, POINT& centre)
{
    CPaneDialL* dial = Dial();
    if (!dial || !dial->GetRoot())
        return false;
    hwnd = dial->GetRoot()->GetSafeHwnd();
    centre = dial->GetRootRect().CenterPoint();
    return true;
}

int MonitorDialPosition()
{
    CPaneDialL* dial = Dial();
    // -1 stands for no dial.
    return dial ? dial->GetPosition(0) : -1;
}

std::string MonitorBoxText()
{
    CPaneValueBoxMonGain* box = Box();
    if (!box)
        return {};
    char text[16];
    box->FormatPosition(box->GetPosition(0), text, sizeof text);
    return text;
}

}  // namespace apptest
