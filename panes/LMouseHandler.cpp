/*
 * Decides which handler has the mouse during a press, a hover or a drag, using one state shared by
 * all handlers. RequestCapture only notes a wish; BeginRequestedCapture makes that handler the
 * holder, and ReleaseCapture or CancelCapture ends it with the matching callbacks. A repeater
 * calls its handler again on a timer, and a drag shows an image until EndDrag. The state holds
 * plain pointers, so a handler's destructor takes itself out of them, and a pointer is cleared
 * before the callbacks that report its end because they can come back in here.
 */
#include "panes/LMouseHandler.h"

#include "panes/LCoordinateBridge.h"
#include "panes/LPane.h"
#include "panes/LPaneRoot.h"
#include "platform/winuser.h"

namespace {

// The one mouse state of the program (UI thread).
struct MouseState {
    LMouseHandler* capture = nullptr;
    LMouseHandler* request = nullptr;
    LMouseHandler* hover = nullptr;
    LMouseRepeater* repeater = nullptr;
    // Kept for repeats, which come from a timer and carry no mouse flags.
    UINT lastFlags = 0;
    // Owned from BeginDrag to EndDrag; the source and window below are set and cleared with it.
    LDragObject* dragObject = nullptr;
    LMouseHandler* dragSource = nullptr;
    CWnd* dragWnd = nullptr;
    // Our own release of the system capture is under way: the capture loss
    // it reports is not a cancellation.
    int ownRelease = 0;
    // The bridge is handing a button release to the holder: a drag ends
    // dropped after it, not inside it.
    int bridgeRelease = 0;
    // The handler of the press being handled; cleared when it is destroyed.
    LMouseHandler* pressTarget = nullptr;
};

constinit MouseState s;

void ReleaseSystemCapture()
{
    // The system reports the capture loss from inside ::ReleaseCapture, so the count is raised
    // around the call and CancelCapture returns at once.
    ++s.ownRelease;
    ::ReleaseCapture();
    --s.ownRelease;
}

}  // namespace

// ---------------------------------------------------------------------------
// LMouseHandler

LMouseHandler::LMouseHandler(LPane* pane) : m_pane(pane)
{
    // The stored bridge: an off-screen pane's own handler belongs to the
    // bridge it sits in, not to itself.
    if (m_pane)
        m_bridge = m_pane->LPane::GetCoordinateBridge();
    if (m_bridge)
        m_bridge->GetHandlers().AddHead(static_cast<LObjLinker<LMouseHandler>*>(this));
}

LMouseHandler::~LMouseHandler()
{
    // The derived part is already destroyed here, so the callbacks these calls make on this
    // handler reach the empty versions of this class.
    if (s.capture == this)
        CancelCapture();
    if (s.dragSource == this)
        LDragObject::EndDrag(false);
    if (s.hover == this)
        s.hover = nullptr;
    if (s.request == this)
        s.request = nullptr;
    if (s.pressTarget == this)
        s.pressTarget = nullptr;
    // A repeater never outlives the handler it repeats for.
    if (s.repeater && s.repeater->GetHandler() == this)
        DeleteActiveRepeater();
    if (m_bridge)
        m_bridge->GetHandlers().Remove(static_cast<LObjLinker<LMouseHandler>*>(this));
    m_bridge = nullptr;
    ClearObserverInSubtree(m_pane, this);
}

bool LMouseHandler::HitTest(CPoint bridgePoint)
{
    if (!m_pane || !m_pane->IsVisible())
        return false;
    const CRect bridgeRect = m_pane->GetBridgeRect();
    // The visible part is relative to the pane and is moved to bridge coordinates before clipping.
    // With a pane at (100, 50)-(200, 90) and (0, 0)-(60, 40) visible, the area is (100, 50)-(160,
    // 90): (130, 70) is passed on as (30, 20), while (170, 70) misses.
    CRect visible = m_pane->GetVisibleRect();
    visible.OffsetRect(bridgeRect.TopLeft());
    const CRect area = bridgeRect & visible;
    if (!area.PtInRect(bridgePoint))
        return false;
    return HitTestLocal(CPoint(bridgePoint.x - bridgeRect.left, bridgePoint.y - bridgeRect.top));
}

bool LMouseHandler::HitTestLocal(CPoint)
{
    return true;
}

bool LMouseHandler::OnLButtonDown(UINT, CPoint)
{
    return false;
}

bool LMouseHandler::OnLButtonDblClk(UINT flags, CPoint point)
{
    return OnLButtonDown(flags, point);
}

bool LMouseHandler::OnLButtonUp(UINT flags, CPoint point)
{
    if (s.capture == this)
        ReleaseCapture(flags, point);
    // Inside the bridge's release a running drag ends dropped right after.
    if (s.bridgeRelease == 0)
        LDragObject::EndDrag(false);
    return true;
}

bool LMouseHandler::OnRButtonDown(UINT, CPoint)
{
    return false;
}

// A capture runs from OnCaptureStart to OnCaptureEnd, with OnCaptureRelease or OnCaptureCancel
// just before the end to tell how it finished.
void LMouseHandler::OnCaptureStart(UINT, CPoint) {}
void LMouseHandler::OnCaptureMove(UINT, CPoint) {}
void LMouseHandler::OnCaptureRelease(UINT, CPoint) {}
void LMouseHandler::OnCaptureCancel() {}
void LMouseHandler::OnCaptureEnd() {}

bool LMouseHandler::OnMouseWheel(UINT, CPoint, int, double)
{
    return false;
}

bool LMouseHandler::OnLButtonRepeat(UINT flags, CPoint point)
{
    return OnLButtonDown(flags, point);
}

void LMouseHandler::OnMouseEnter() {}
void LMouseHandler::OnMouseLeave() {}

int LMouseHandler::GetCursorType(CPoint)
{
    return LCURSOR_DEFAULT;
}

bool LMouseHandler::KeepsHover(CPoint windowPoint)
{
    if (s.capture == this)
        return true;
    return m_bridge && HitTest(m_bridge->PointToLocal(windowPoint));
}

bool LMouseHandler::GetToolTipText(LVariString&)
{
    return false;
}

void LMouseHandler::OnDragEnd(bool) {}

bool LMouseHandler::OnChildLButtonDown(UINT, CPoint, bool)
{
    return false;
}

bool LMouseHandler::OnChildLButtonDblClk(UINT, CPoint, bool)
{
    return false;
}

void LMouseHandler::RequestCapture()
{
    s.request = this;
}

void LMouseHandler::BeginRequestedCapture(CPoint localPressPoint, UINT flags)
{
    LMouseHandler* handler = s.request;
    if (!handler)
        return;
    // Taken out first, so the request is used up even if no capture follows, and one made in a
    // callback below is not lost.
    s.request = nullptr;
    if (s.capture && s.capture != handler)
        CancelCapture();
    CWnd* host = handler->m_pane ? handler->m_pane->GetHostWnd() : nullptr;
    if (!host || !host->GetSafeHwnd())
        return;
    // The window takes the capture first: a window losing it cancels its
    // own holder, not this one.
    host->SetCapture();
    // The state is complete before OnCaptureStart, which may therefore already release the
    // capture.
    handler->m_pressPoint = localPressPoint;
    s.capture = handler;
    handler->OnCaptureStart(flags, localPressPoint);
}

void LMouseHandler::ReleaseCapture(UINT flags, CPoint point)
{
    LMouseHandler* holder = s.capture;
    if (!holder)
        return;
    // Cleared first, so a callback that releases again finds no holder. The holder must survive
    // OnCaptureRelease, as OnCaptureEnd is still called on it.
    s.capture = nullptr;
    ReleaseSystemCapture();
    holder->OnCaptureRelease(flags, point);
    holder->OnCaptureEnd();
    DeleteActiveRepeater();
}

void LMouseHandler::CancelCapture()
{
    // The capture loss our own release reports: whoever released finishes.
    if (s.ownRelease != 0)
        return;
    if (LMouseHandler* holder = s.capture) {
        s.capture = nullptr;
        ReleaseSystemCapture();
        holder->OnCaptureCancel();
        holder->OnCaptureEnd();
        DeleteActiveRepeater();
    }
    // A running drag ends undropped even when there was no holder.
    LDragObject::EndDrag(false);
}

void LMouseHandler::SetHoverHandler(LMouseHandler* handler)
{
    if (handler == s.hover)
        return;
    if (LMouseHandler* old = s.hover) {
        // Cleared while OnMouseLeave runs, so the handler being left no longer counts as hovered.
        // Its root is given a null tooltip because the new handler may lie in another root.
        s.hover = nullptr;
        old->OnMouseLeave();
        if (LPaneRoot* root = old->m_pane ? old->m_pane->GetRoot() : nullptr)
            root->ShowToolTip(nullptr);
    }
    s.hover = handler;
    if (!handler)
        return;
    handler->OnMouseEnter();
    if (LPaneRoot* root = handler->m_pane ? handler->m_pane->GetRoot() : nullptr) {
        LVariString text;
        if (handler->GetToolTipText(text))
            root->ShowToolTip(text.GetText());
    }
}

CPoint LMouseHandler::PointToLocal(CPoint windowPoint) const
{
    LCoordinateBridge* bridge = m_pane ? m_pane->GetCoordinateBridge() : nullptr;
    if (!bridge)
        return windowPoint;
    CPoint p = bridge->PointToLocal(windowPoint);
    // The pane that owns the bridge already has bridge coordinates as its own. For another pane at
    // (100, 50) the bridge point (130, 70) becomes (30, 20).
    if (bridge->GetPane() != m_pane)
        p -= m_pane->GetBridgeRect().TopLeft();
    return p;
}

CPoint LMouseHandler::PointToWindow(CPoint localPoint) const
{
    LCoordinateBridge* bridge = m_pane ? m_pane->GetCoordinateBridge() : nullptr;
    if (!bridge)
        return localPoint;
    CPoint p = localPoint;
    if (bridge->GetPane() != m_pane)
        p += m_pane->GetBridgeRect().TopLeft();
    return bridge->PointToWindow(p);
}

// Reaches all descendants but not the pane itself, and overwrites an observer set earlier. Panes
// that are not mouse handlers are passed over, though their children are still visited.
void LMouseHandler::SetObserverInSubtree(LPane* pane, LMouseHandler* observer)
{
    if (!pane)
        return;
    for (LPane* child = pane->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (LMouseHandler* h = dynamic_cast<LMouseHandler*>(child))
            h->m_observer = observer;
        SetObserverInSubtree(child, observer);
    }
}

void LMouseHandler::ClearObserverInSubtree(LPane* pane, LMouseHandler* observer)
{
    if (!pane)
        return;
    for (LPane* child = pane->GetFirstChild(); child; child = child->GetNextSibling()) {
        // Only links to this observer are cut; one set by another handler stays.
        if (LMouseHandler* h = dynamic_cast<LMouseHandler*>(child); h && h->m_observer == observer)
            h->m_observer = nullptr;
        ClearObserverInSubtree(child, observer);
    }
}

LMouseHandler* LMouseHandler::GetCaptureHolder()
{
    return s.capture;
}

LMouseHandler* LMouseHandler::GetCaptureRequest()
{
    return s.request;
}

LMouseHandler* LMouseHandler::GetHoverHandler()
{
    return s.hover;
}

UINT LMouseHandler::GetLastMouseFlags()
{
    return s.lastFlags;
}

void LMouseHandler::SetLastMouseFlags(UINT flags)
{
    s.lastFlags = flags;
}

LMouseRepeater* LMouseHandler::GetActiveRepeater()
{
    return s.repeater;
}

void LMouseHandler::SetActiveRepeater(LMouseRepeater* repeater)
{
    // Setting the same repeater again must not delete it.
    if (s.repeater == repeater)
        return;
    DeleteActiveRepeater();
    s.repeater = repeater;
}

void LMouseHandler::BeginBridgeRelease()
{
    ++s.bridgeRelease;
}

void LMouseHandler::EndBridgeRelease()
{
    --s.bridgeRelease;
}

void LMouseHandler::SetPressTarget(LMouseHandler* handler)
{
    s.pressTarget = handler;
}

LMouseHandler* LMouseHandler::GetPressTarget()
{
    return s.pressTarget;
}

void LMouseHandler::ClearCaptureRequest()
{
    s.request = nullptr;
}

void LMouseHandler::DeleteActiveRepeater()
{
    LMouseRepeater* repeater = s.repeater;
    // Cleared before the delete, so the repeater's destructor finds itself already out of the
    // state.
    s.repeater = nullptr;
    delete repeater;
}

// ---------------------------------------------------------------------------
// Repeaters

LMouseRepeater::LMouseRepeater(LMouseHandler* handler, double firstDelay, double interval)
    : m_handler(handler), m_repeatInterval(interval)
{
    // The first wait differs from the rest: with 0.5 and 0.1 the first tick comes after 0.5, and
    // OnPeriodical then switches to 0.1.
    SetInterval(firstDelay);
    ArmPeriodical();
}

LMouseRepeater::~LMouseRepeater()
{
    if (s.repeater == this)
        s.repeater = nullptr;
}

void LMouseRepeater::OnPeriodical()
{
    SetInterval(m_repeatInterval);
    // A timer tick brings no position, so the pointer is asked for and converted from screen to
    // window to pane.
    POINT p{0, 0};
    ::GetCursorPos(&p);
    LPane* pane = m_handler->GetPane();
    if (CWnd* host = pane ? pane->GetHostWnd() : nullptr; host && host->GetSafeHwnd())
        host->ScreenToClient(&p);
    // May delete this repeater: nothing of ours is touched afterwards.
    Repeat(m_handler->PointToLocal(p));
}

void LMouseRepeatLBtn::Repeat(CPoint localPoint)
{
    GetHandler()->OnLButtonRepeat(LMouseHandler::GetLastMouseFlags(), localPoint);
}

// ---------------------------------------------------------------------------
// Image drag

LDragObject::LDragObject(SIZE size) : LGraphPortOffScr(nullptr, size) {}

LDragObject::~LDragObject() = default;

// Makes a one-image list from the port's buffer, with m_maskColor as the transparent colour, and
// starts the drag at the hotspot. Returns false as soon as one step fails.
bool LDragObject::CreateDragImage()
{
    const CSize size = GetUsedSize();
    if (!Create(size.cx, size.cy, m_flags, 1, 0))
        return false;
    if (Add(&GetBuffer(), m_maskColor) < 0)
        return false;
    return CImageList::BeginDrag(0, m_hotspot) != FALSE;
}

// Takes over the object: it is deleted here if there is no window to drag in, otherwise by
// EndDrag. A drag still running is ended first, undropped.
void LDragObject::BeginDrag(LDragObject* object, LMouseHandler* source)
{
    EndDrag(false);
    LPane* pane = source ? source->GetPane() : nullptr;
    CWnd* host = pane ? pane->GetHostWnd() : nullptr;
    if (!object || !host || !host->GetSafeHwnd()) {
        delete object;
        return;
    }
    // The holder's own window takes the capture again (no capture loss);
    // another window losing it ends its own capture before this drag starts.
    host->SetCapture();
    s.dragSource = source;
    s.dragWnd = host;
    s.dragObject = object;
    POINT p{0, 0};
    ::GetCursorPos(&p);
    host->ScreenToClient(&p);
    object->CreateDragImage();
    CImageList::DragEnter(host, CPoint(p));
}

void LDragObject::DragMove(CPoint windowPoint)
{
    if (s.dragObject)
        CImageList::DragMove(windowPoint);
}

void LDragObject::EndDrag(bool dropped)
{
    LDragObject* object = s.dragObject;
    if (!object)
        return;
    LMouseHandler* source = s.dragSource;
    // The image list has to stop dragging before the object, which is that list, is deleted.
    CImageList::DragLeave(s.dragWnd);
    CImageList::EndDrag();
    // Cleared before ::ReleaseCapture, whose capture loss can lead to CancelCapture and back into
    // EndDrag; that call then finds no drag and returns.
    s.dragObject = nullptr;
    s.dragSource = nullptr;
    s.dragWnd = nullptr;
    delete object;
    ::ReleaseCapture();
    // Told last, when the old drag is fully gone, so the source may start another one.
    if (source)
        source->OnDragEnd(dropped);
}

bool LDragObject::IsDragging()
{
    return s.dragObject != nullptr;
}

LDragObject* LDragObject::GetDragObject()
{
    return s.dragObject;
}

LMouseHandler* LDragObject::GetDragSource()
{
    return s.dragSource;
}

CWnd* LDragObject::GetDragWnd()
{
    return s.dragWnd;
}

void LDragObject::ShowDragImage(bool show)
{
    if (s.dragObject)
        CImageList::DragShowNolock(show ? TRUE : FALSE);
}
