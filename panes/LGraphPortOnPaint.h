// The port of a window's WM_PAINT: panes paint straight into its paint DC.
// Lives for one WM_PAINT handler.
#pragma once

#include "panes/LGraphPort.h"
#include "platform/afxwin.h"

class LGraphPortOnPaint : public LGraphPort {
public:
    // Begins the paint (MM_TEXT, transparent background); the destructor ends it.
    explicit LGraphPortOnPaint(CWnd* wnd);

    CPaintDC& GetPaintDC() { return m_paintDC; }

private:
    CPaintDC m_paintDC;
};
