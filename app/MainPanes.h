// The main window's pane tree: its script, the root pane and the monitor
// section's own panes. UI thread only.
#pragma once

#include "app/CommonWidgets.h"
#include "panes/LPaneRoot.h"

// The gain as the operator reads it: "---" below 0, else gain - 36.
class CMonGainFormatter : public LValueFormatter {
public:
    void Format(int value, char* buffer, int size) override;
};

class CPaneValueBoxMonGain : public CPaneValueBox {
public:
    CPaneValueBoxMonGain(LDataStream& stream, LPane* parent);

private:
    CMonGainFormatter m_format;
};

// The monitor section's background: image 134, its last 10 columns rolled
// out over any extra width.
class CPaneMonitorFrame : public CPaneImageRollLeft {
public:
    static constexpr LONG IMAGE_ID = 134;
    CPaneMonitorFrame(LDataStream& stream, LPane* parent);
};

class CPaneRoot : public LPaneRoot {
public:
    using LPaneRoot::LPaneRoot;
    // Keeps the centre splitter's limits after every size change.
    void OnSizeChanged(SIZE oldSize) override;
    // Passed on, and never taken: the window's own handling follows.
    bool OnLButtonDown(UINT flags, CPoint point) override;
};

// The centre splitter of a tree, when pane 1002 is one.
CPaneCenterSplitter* FindCenterSplitter(LPane* root);

// The main pane script.
const BYTE* MainPaneScript();
