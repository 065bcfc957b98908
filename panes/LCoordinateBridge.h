// Routing object of mouse input for a pane tree (or an off-screen subtree):
// the pane whose coordinates it speaks and the mouse handlers linked to it.
// Panes keep a pointer to theirs and measure their bridge rectangle from the
// bridge's pane. A pane window hands its mouse messages to the bridge of its
// pane, which finds the handler under the point (descending into off-screen
// panes, which are bridges of their own) and drives the capture, hover,
// repeat and drag state of LMouseHandler.
#pragma once

#include "foundation/LObjLinker.h"
#include "platform/wingdi.h"

class LMouseHandler;
class LPane;
class LPopupEdit;

class LCoordinateBridge {
public:
    explicit LCoordinateBridge(LPane* pane) : m_pane(pane) {}
    LCoordinateBridge(const LCoordinateBridge&) = delete;
    LCoordinateBridge& operator=(const LCoordinateBridge&) = delete;
    // Handlers still linked forget this bridge.
    virtual ~LCoordinateBridge();

    // Host window client point <-> bridge point. The base goes through the
    // parent bridge; the top bridge speaks client coordinates.
    virtual CPoint PointToLocal(CPoint windowPoint) const;
    virtual CPoint PointToWindow(CPoint bridgePoint) const;
    virtual LCoordinateBridge* GetParentBridge() const { return nullptr; }
    virtual void OnReserved() {}

    // The six mouse operations take the flags and a client point and answer
    // whether a handler took the event. Not virtual: panes that are bridges
    // and handlers at once override the handler's operations of these names.
    bool OnLButtonDown(UINT flags, CPoint windowPoint);
    bool OnLButtonDblClk(UINT flags, CPoint windowPoint);
    bool OnLButtonUp(UINT flags, CPoint windowPoint);
    bool OnRButtonDown(UINT flags, CPoint windowPoint);
    bool OnMouseMove(UINT flags, CPoint windowPoint);
    bool OnMouseWheel(UINT flags, CPoint windowPoint, int axis, double notches);

    // The handler that takes the point, or null.
    LMouseHandler* HitTest(CPoint windowPoint) const;

    LPane* GetPane() const { return m_pane; }
    LObjLinkerAnchor& GetHandlers() { return m_handlers; }

private:
    // Ends the open editor (when asked), stops the repeater, keeps the flags,
    // and finds the handler under the point.
    LMouseHandler* StartPress(UINT flags, CPoint windowPoint, void (LPopupEdit::*endEditor)());
    bool PressHandler(UINT flags, CPoint windowPoint, bool doubleClick);

    LPane* m_pane;
    LObjLinkerAnchor m_handlers;
};
