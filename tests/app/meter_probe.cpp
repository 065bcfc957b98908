/*
 * Finds the main window's meter panes by type, walking the pane tree afresh from the current main
 * frame at each call, so no pointer outlives a window.
 */
#include "tests/app/meter_probe.h"

#include "app/MainFrame.h"
#include "app/MeterPanes.h"
#include "panes/LPaneRoot.h"

namespace apptest {

namespace {

template <class T>
T* FindFirst(LPane* pane)
{
    // Pre-order: a child is tried before its own subtree, and the pane passed in is never tried
    // itself.
    for (LPane* child = pane ? pane->GetFirstChild() : nullptr; child; child = child->GetNextSibling()) {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (T* below = FindFirst<T>(child))
            return below;
    }
    return nullptr;
}

LPaneRoot* Root()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetRootPaneWnd() : nullptr;
}

}  // namespace

CPaneMeterBridge* MainMeterBridge()
{
    return FindFirst<CPaneMeterBridge>(Root());
}

CPaneLvMeterImg* MainMonitorMeter(int side)
{
    if (side == 0)
        return FindFirst<CPaneLevelMeterHML>(Root());
    return FindFirst<CPaneLevelMeterHMR>(Root());
}

HWND MainPaneHwnd()
{
    LPaneRoot* root = Root();
    return root ? root->m_hWnd : nullptr;
}

}  // namespace apptest
