/*
 * Connects pane trees to real windows. The plain window forwards mouse messages to its pane's
 * coordinate bridge and then to the default handling. The off-screen variant is pane and window in
 * one: a redraw request invalidates part of the window, and WM_PAINT then brings the buffer up to
 * date and copies the clipped part to the screen. Pane layout moves the window, and the resulting
 * WM_SIZE resizes the buffer and redraws the tree.
 */
#include "panes/LWinWndForPane.h"

#include "panes/LCursor.h"
#include "panes/LGraphPortOnPaint.h"
#include "panes/LPaneRoot.h"
#include "panes/LPopupEdit.h"

// ---------------------------------------------------------------------------
// LWinWndForPane

LWinWndForPane::LWinWndForPane(LPane* pane, CWnd* parentWnd, DWORD style, DWORD exStyle, bool createWithPane)
    : m_pane(pane), m_parentWnd(parentWnd), m_createWithPane(createWithPane), m_style(style), m_exStyle(exStyle)
{
}

BEGIN_MESSAGE_MAP(LWinWndForPane, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_CAPTURECHANGED()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

bool LWinWndForPane::CreatePaneWindow()
{
    // False also covers the cases where nothing is to be made: not asked for, already made, or no
    // pane.
    if (!m_createWithPane || GetSafeHwnd() || !m_pane)
        return false;
    CRect r = m_pane->GetRect();
    if (LPane* parent = m_pane->GetParent()) {
        const LWinWndForPane* host = dynamic_cast<LWinWndForPane*>(parent->GetHostWnd());
        if (host && host->GetPane()) {
            // A child window is placed in its parent's client coordinates, so the host pane's
            // corner is taken off: root position (120,80) in a host pane at (100,50) gives
            // (20,30).
            r = m_pane->GetRootRect();
            r.OffsetRect(-host->GetPane()->GetRootRect().TopLeft());
        }
    }
    return CreateEx(m_exStyle, nullptr, nullptr, m_style, r, m_parentWnd, 0) != FALSE;
}

void LWinWndForPane::PaintPane(LGraphPort*) {}

LCoordinateBridge* LWinWndForPane::GetBridge() const
{
    return m_pane ? m_pane->GetCoordinateBridge() : nullptr;
}

void LWinWndForPane::OnPaint()
{
    LGraphPortOnPaint port(this);
    PaintPane(&port);
}

void LWinWndForPane::OnLButtonDown(UINT flags, CPoint point)
{
    if (LCoordinateBridge* bridge = GetBridge())
        bridge->OnLButtonDown(flags, point);
    Default();
}

void LWinWndForPane::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (LCoordinateBridge* bridge = GetBridge())
        bridge->OnLButtonDblClk(flags, point);
    Default();
}

void LWinWndForPane::OnLButtonUp(UINT flags, CPoint point)
{
    if (LCoordinateBridge* bridge = GetBridge())
        bridge->OnLButtonUp(flags, point);
    Default();
}

void LWinWndForPane::OnRButtonDown(UINT flags, CPoint point)
{
    if (LCoordinateBridge* bridge = GetBridge())
        bridge->OnRButtonDown(flags, point);
    Default();
}

void LWinWndForPane::OnMouseMove(UINT flags, CPoint point)
{
    if (LCoordinateBridge* bridge = GetBridge())
        bridge->OnMouseMove(flags, point);
    Default();
}

BOOL LWinWndForPane::OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
{
    CPoint point = screenPoint;
    // WM_MOUSEWHEEL carries screen coordinates, unlike the other mouse messages handled here.
    ScreenToClient(&point);
    // One wheel notch is 120 units, so -240 gives -2.0 and a fine wheel's 60 gives 0.5.
    const double notches = delta / 120.0;
    if (LPaneRoot* root = m_pane ? m_pane->GetRoot() : nullptr) {
        // The wheel goes to the first taker: the open popup editor, the active group's cursor, the
        // bridge, and finally the base class.
        if (LPopupEdit* editor = root->GetActivePopupEdit(); editor && editor->OnMouseWheel(point, 0, notches))
            return TRUE;
        if (LCrsGroup* group = root->GetActiveGroup())
            if (LCursor* cursor = group->GetCurrent(); cursor && cursor->OnMouseWheel(point, 0, notches))
                return TRUE;
    }
    if (LCoordinateBridge* bridge = GetBridge(); bridge && bridge->OnMouseWheel(flags, point, 0, notches))
        return TRUE;
    return CWnd::OnMouseWheel(flags, delta, screenPoint);
}

void LWinWndForPane::OnCaptureChanged(CWnd* gaining)
{
    // A window that loses the capture may not see the button-up, so a running drag is ended here.
    LMouseHandler::CancelCapture();
    CWnd::OnCaptureChanged(gaining);
}

HBRUSH LWinWndForPane::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    HBRUSH brush = CWnd::OnCtlColor(dc, wnd, ctlColor);
    if (ctlColor == CTLCOLOR_EDIT)
        if (LPopupEdit* editor = dynamic_cast<LPopupEdit*>(wnd))
            editor->OnCtlColor(dc, brush);
    return brush;
}

// ---------------------------------------------------------------------------
// LPaneOffScrWinWnd

LPaneOffScrWinWnd::LPaneOffScrWinWnd(const RECT& rect, CWnd* parentWnd)
    : LWinWndForPane(nullptr, parentWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0),
      LPaneOffScreen(rect)
{
    // The window base is constructed before the pane base, so the pane pointer is set only once
    // both exist.
    SetPane(this);
}

LPaneOffScrWinWnd::~LPaneOffScrWinWnd()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BEGIN_MESSAGE_MAP(LPaneOffScrWinWnd, LWinWndForPane)
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

void LPaneOffScrWinWnd::OnCreated(LDataStream& stream)
{
    LPaneOffScreen::OnCreated(stream);
    CreatePaneWindow();
}

void LPaneOffScrWinWnd::RecalcRects()
{
    LPaneOffScreen::RecalcRects();
    if (!GetSafeHwnd())
        return;
    // The window must follow the pane in the same coordinates CreatePaneWindow used, relative to
    // the pane of the enclosing bridge.
    CRect r = GetRootRect();
    if (const LCoordinateBridge* bridge = LPane::GetCoordinateBridge(); bridge && bridge->GetPane())
        r.OffsetRect(-bridge->GetPane()->GetRootRect().TopLeft());
    MoveWindow(&r, TRUE);
}

void LPaneOffScrWinWnd::RedrawRect(const RECT& rect, bool)
{
    if (GetSafeHwnd())
        InvalidateRect(&rect, TRUE);
}

void LPaneOffScrWinWnd::Paint(LGraphPort* port)
{
    // Only a pane without its window shows itself in another port.
    if (!GetSafeHwnd() && port && port != GetBufferPort())
        PaintPane(port);
}

CWnd* LPaneOffScrWinWnd::GetHostWnd() const
{
    return const_cast<LPaneOffScrWinWnd*>(this);
}

void LPaneOffScrWinWnd::PaintPane(LGraphPort* paintPort)
{
    // The buffer is updated even when there turns out to be nothing to copy.
    UpdateBuffer();
    CDC* dc = paintPort ? paintPort->GetDC() : nullptr;
    if (!dc)
        return;
    CRect clip;
    dc->GetClipBox(&clip);
    if (clip.IsRectEmpty())
        return;
    // A drag image lying on this window is taken off during the copy, which would otherwise paint
    // over it.
    const bool dragHere = LDragObject::GetDragWnd() == static_cast<CWnd*>(this);
    if (dragHere)
        LDragObject::ShowDragImage(false);
    GetBufferPort()->CopyTo(clip, paintPort);
    if (dragHere)
        LDragObject::ShowDragImage(true);
}

CPoint LPaneOffScrWinWnd::PointToLocal(CPoint windowPoint) const
{
    // Exact inverse of PointToWindow: with the origin at (30,40), window point (5,5) becomes
    // (35,45) and back.
    return windowPoint + GetBufferPort()->GetOrigin();
}

CPoint LPaneOffScrWinWnd::PointToWindow(CPoint bridgePoint) const
{
    const CPoint origin = GetBufferPort()->GetOrigin();
    return CPoint(bridgePoint.x - origin.x, bridgePoint.y - origin.y);
}

BOOL LPaneOffScrWinWnd::OnEraseBkgnd(CDC*)
{
    // Claims the erase as done, since the buffer copy covers the background; erasing first would
    // flicker.
    return TRUE;
}

void LPaneOffScrWinWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // WM_SIZE can arrive while the window is still being created, before there is a buffer to
    // resize.
    if (!IsBufferReady())
        return;
    OnBufferResized();
    DrawTree();
}

void LPaneOffScrWinWnd::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    LPaneRoot* root = GetRoot();
    // Keyboard focus belongs to the root's window, so a nested window hands it on. The root itself
    // must be excluded, or it would keep setting the focus to itself.
    if (root && static_cast<LPaneOffScrWinWnd*>(root) != this && root->GetSafeHwnd())
        root->SetFocus();
}
