/*
 * Routes mouse messages given in window client points to the handlers linked to a bridge. A press
 * first settles shared state in StartPress (open editor, repeater, mouse flags) and then
 * hit-tests, while a release goes straight to the capture holder. A move serves the holder, then
 * hover, then a running drag. Each handler gets the point in its own coordinates, but observers
 * get the window point. The capture, hover and press-target state is static in LMouseHandler, so
 * it is shared by all bridges.
 */
#include "panes/LCoordinateBridge.h"

#include "panes/LMouseHandler.h"
#include "panes/LPane.h"
#include "panes/LPaneRoot.h"
#include "panes/LPopupEdit.h"

LCoordinateBridge::~LCoordinateBridge()
{
    // Each node is unlinked before its back pointer is cleared, so GetHead moves on and the loop
    // ends with an empty list.
    while (LObjLinkerNode* node = m_handlers.GetHead()) {
        m_handlers.Remove(node);
        LObjLinker<LMouseHandler>::FromNode(node)->m_bridge = nullptr;
    }
}

CPoint LCoordinateBridge::PointToLocal(CPoint windowPoint) const
{
    if (const LCoordinateBridge* parent = GetParentBridge())
        return parent->PointToLocal(windowPoint);
    return windowPoint;
}

CPoint LCoordinateBridge::PointToWindow(CPoint bridgePoint) const
{
    if (const LCoordinateBridge* parent = GetParentBridge())
        return parent->PointToWindow(bridgePoint);
    return bridgePoint;
}

// Handlers are tested in this bridge's coordinates, but an inner bridge gets the original window
// point because it does its own conversion. If nothing inside it takes the point, the off-screen
// pane itself is the answer.
LMouseHandler* LCoordinateBridge::HitTest(CPoint windowPoint) const
{
    const CPoint bridgePoint = PointToLocal(windowPoint);
    // Newest first: children are made after their parents.
    for (LObjLinkerNode* node = m_handlers.GetHead(); node; node = node->GetNext()) {
        LMouseHandler* handler = LObjLinker<LMouseHandler>::FromNode(node);
        if (!handler->HitTest(bridgePoint))
            continue;
        // An off-screen pane: its children come before its own handler.
        if (const LCoordinateBridge* inner = dynamic_cast<LCoordinateBridge*>(handler); inner && inner != this)
            if (LMouseHandler* found = inner->HitTest(windowPoint))
                return found;
        return handler;
    }
    return nullptr;
}

LMouseHandler* LCoordinateBridge::StartPress(UINT flags, CPoint windowPoint, void (LPopupEdit::*endEditor)())
{
    LPaneRoot* root = m_pane ? m_pane->GetRoot() : nullptr;
    // A null endEditor leaves an open editor alone, which is what a double click asks for.
    if (endEditor && root) {
        if (LPopupEdit* editor = root->GetActivePopupEdit()) {
            // Forgotten first: the editor may delete itself as it ends.
            root->SetActivePopupEdit(nullptr);
            (editor->*endEditor)();
        }
    }
    LMouseHandler::DeleteActiveRepeater();
    LMouseHandler::SetLastMouseFlags(flags);
    // The hit test comes last because ending the editor can destroy handlers, so one found earlier
    // might be gone.
    return HitTest(windowPoint);
}

bool LCoordinateBridge::PressHandler(UINT flags, CPoint windowPoint, bool doubleClick)
{
    LMouseHandler* handler = StartPress(flags, windowPoint, doubleClick ? nullptr : &LPopupEdit::Leave);
    if (!handler)
        return false;
    // Computed before the handler runs, since the capture below still needs the point when the
    // handler no longer exists.
    const CPoint local = handler->PointToLocal(windowPoint);
    LMouseHandler::ClearCaptureRequest();
    LMouseHandler::SetPressTarget(handler);
    bool taken = doubleClick ? handler->OnLButtonDblClk(flags, local) : handler->OnLButtonDown(flags, local);
    // The press may have destroyed the handler (and with it the way to its observer).
    if (LMouseHandler::GetPressTarget() == handler) {
        // The observer hears of the press even when the handler declined it. It can turn the
        // result to true but never back to false.
        if (LMouseHandler* observer = handler->GetObserver()) {
            const bool seen = doubleClick ? observer->OnChildLButtonDblClk(flags, windowPoint, taken)
                                          : observer->OnChildLButtonDown(flags, windowPoint, taken);
            taken = seen || taken;
        }
    }
    LMouseHandler::SetPressTarget(nullptr);
    LMouseHandler::BeginRequestedCapture(local, flags);
    return taken;
}

bool LCoordinateBridge::OnLButtonDown(UINT flags, CPoint windowPoint)
{
    return PressHandler(flags, windowPoint, false);
}

bool LCoordinateBridge::OnLButtonDblClk(UINT flags, CPoint windowPoint)
{
    return PressHandler(flags, windowPoint, true);
}

bool LCoordinateBridge::OnLButtonUp(UINT flags, CPoint windowPoint)
{
    LMouseHandler::SetLastMouseFlags(flags);
    bool taken = false;
    // No hit test here: the holder gets the release wherever the pointer is. Without a holder the
    // result is false, yet a drag is still ended.
    if (LMouseHandler* holder = LMouseHandler::GetCaptureHolder()) {
        LMouseHandler::BeginBridgeRelease();
        taken = holder->OnLButtonUp(flags, holder->PointToLocal(windowPoint));
        LMouseHandler::EndBridgeRelease();
    }
    // The button went up: a running drag ends here as dropped.
    LDragObject::EndDrag(true);
    return taken;
}

bool LCoordinateBridge::OnRButtonDown(UINT flags, CPoint windowPoint)
{
    LMouseHandler* handler = StartPress(flags, windowPoint, &LPopupEdit::Cancel);
    if (!handler)
        return false;
    return handler->OnRButtonDown(flags, handler->PointToLocal(windowPoint));
}

bool LCoordinateBridge::OnMouseMove(UINT flags, CPoint windowPoint)
{
    LMouseHandler::SetLastMouseFlags(flags);
    LMouseHandler* holder = LMouseHandler::GetCaptureHolder();
    // After this call the holder is only compared with null, so it may go away while handling the
    // move.
    if (holder)
        holder->OnCaptureMove(flags, holder->PointToLocal(windowPoint));
    LMouseHandler* hover = LMouseHandler::GetHoverHandler();
    // The hit test is skipped while the current hover handler keeps the point. Otherwise a miss
    // passes null and clears the hover.
    if (!hover || !hover->KeepsHover(windowPoint))
        LMouseHandler::SetHoverHandler(HitTest(windowPoint));
    LDragObject::DragMove(windowPoint);
    return holder != nullptr;
}

bool LCoordinateBridge::OnMouseWheel(UINT flags, CPoint windowPoint, int axis, double notches)
{
    LMouseHandler* handler = HitTest(windowPoint);
    if (!handler)
        return false;
    if (handler->OnMouseWheel(flags, handler->PointToLocal(windowPoint), axis, notches))
        return true;
    // The nearest ancestor that takes wheels (a scroll view around a list).
    for (LPane* p = handler->GetPane() ? handler->GetPane()->GetParent() : nullptr; p; p = p->GetParent()) {
        LMouseHandler* ancestor = dynamic_cast<LMouseHandler*>(p);
        if (!ancestor)
            continue;
        const LCoordinateBridge* bridge = ancestor->GetBridge();
        // An ancestor may be linked to a different bridge than the handler, so the point is
        // converted anew for each one.
        const CPoint bridgePoint = bridge ? bridge->PointToLocal(windowPoint) : windowPoint;
        if (ancestor->HitTest(bridgePoint)
            && ancestor->OnMouseWheel(flags, ancestor->PointToLocal(windowPoint), axis, notches))
            return true;
    }
    return false;
}
