// The windows that show pane trees: a window over one pane that hands its
// mouse messages to the pane's coordinate bridge, and the off-screen pane
// that is its own window (the root pane window of a frame or dialog, whose
// buffer is copied to the screen on WM_PAINT). UI thread only.
#pragma once

#include "panes/LPaneOffScreen.h"
#include "platform/afxwin.h"

class LWinWndForPane : public CWnd {
public:
    LWinWndForPane(LPane* pane, CWnd* parentWnd, DWORD style, DWORD exStyle, bool createWithPane = true);

    // Makes the window over the pane once the pane is made (when asked to).
    virtual bool CreatePaneWindow();
    virtual void PaintPane(LGraphPort* paintPort);

    LPane* GetPane() const { return m_pane; }
    CWnd* GetParentWnd() const { return m_parentWnd; }
    DWORD GetPaneWndStyle() const { return m_style; }

protected:
    void SetPane(LPane* pane) { m_pane = pane; }

    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint);
    afx_msg void OnCaptureChanged(CWnd* gaining);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()

private:
    LCoordinateBridge* GetBridge() const;

    LPane* m_pane;
    CWnd* m_parentWnd;
    bool m_createWithPane;
    DWORD m_style;
    DWORD m_exStyle;
};

class LPaneOffScrWinWnd : public LWinWndForPane, public LPaneOffScreen {
public:
    LPaneOffScrWinWnd(const RECT& rect, CWnd* parentWnd);
    // The window goes before the pane parts it shows.
    ~LPaneOffScrWinWnd() override;

    void PaintPane(LGraphPort* paintPort) override;

    // Pane part: the window is made with the pane and follows its rectangle;
    // redraws become invalidated rectangles of the window.
    void OnCreated(LDataStream& stream) override;
    void RecalcRects() override;
    void RedrawRect(const RECT& rect, bool throughParent) override;
    void Paint(LGraphPort* port) override;
    CWnd* GetHostWnd() const override;

    // Bridge part: the window's client coordinates are the pane's own.
    CPoint PointToLocal(CPoint windowPoint) const override;
    CPoint PointToWindow(CPoint bridgePoint) const override;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    DECLARE_MESSAGE_MAP()
};
