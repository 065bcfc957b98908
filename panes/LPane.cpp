/*
 * Keeps a tree of rectangles placed, clipped and painted. A new rectangle enters through SetRect,
 * which stores it relative to the parent, recomputes what the subtree derives from it and, on a
 * size change, lets the children's resize rules call SetRect in turn. Painting goes from parent to
 * children, either at once or through a queue of drawers that FlushAll empties. A global build
 * count mutes DrawTree until the outermost guard ends. The child lists, the queue and
 * g_curBuildPane hold raw pointers, so destructors take their object out of them.
 */
#include "panes/LPane.h"

#include "panes/LCoordinateBridge.h"
#include "panes/LDataStreamPane.h"
#include "panes/LGraphPort.h"
#include "panes/LPaneRoot.h"
#include "panes/LWindow.h"

LPane* g_curBuildPane = nullptr;
LONG g_buildPanesNestCount = 0;

// The low hex digit is the horizontal edge function and the high one the vertical: 0x20 stretches
// the height and leaves left and right alone.
constinit const LPaneRszFollowFit g_rszStretchXY(0x22);
constinit const LPaneRszFollowFit g_rszStretchX(0x02);
constinit const LPaneRszFollowFit g_rszStretchY(0x20);
constinit const LPaneRszFollowFit g_rszMoveX(0x01);
constinit const LPaneRszFollowFit g_rszMoveY(0x10);
constinit const LPaneRszFollowFit g_rszCenterX(0x08);

namespace {

// Every queued redraw of the run.
constinit LObjLinkerAnchor s_delayedDrawers;

// The next node is read before the call, so fn may unlink or destroy the child it is given, but
// not that child's next sibling.
template <class Fn>
void ForEachChild(const LObjLinkerAnchor& children, Fn&& fn)
{
    for (LObjLinkerNode* p = children.GetHead(); p;) {
        LObjLinkerNode* next = p->GetNext();
        fn(LObjLinker<LPane>::FromNode(p));
        p = next;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Resize rules

void LPaneRszFollowFit::ApplyEdges(DWORD function, LONG& nearEdge, LONG& farEdge, LONG newExtent, LONG oldExtent)
{
    // The edges follow the change, not the new extent: from 105 to 100, d is -5, a half is -2 and
    // a third is -1. A change of 1 gives 0 for both.
    const LONG d = newExtent - oldExtent;   // divisions below truncate toward zero
    switch (function) {
    case LRSZ_MOVE:
        nearEdge += d;
        farEdge += d;
        break;
    case LRSZ_STRETCH:
        farEdge += d;
        break;
    case LRSZ_MOVE_NEAR_HALF:
        nearEdge += d / 2;
        break;
    case LRSZ_MOVE_HALF:
        nearEdge += d / 2;
        farEdge += d / 2;
        break;
    case LRSZ_STRETCH_HALF:
        farEdge += d / 2;
        break;
    case LRSZ_MOVE_THIRD:
        nearEdge += d / 3;
        farEdge += d / 3;
        break;
    // Centering ignores d and places the pane afresh: an extent of 20 in 101 gives edges 40 and
    // 60. A pane larger than its parent gets a negative near edge.
    case LRSZ_CENTER: {
        const LONG extent = farEdge - nearEdge;
        nearEdge = (newExtent - extent) / 2;
        farEdge = nearEdge + extent;
        break;
    }
    default:
        // 0, 4 and 9-14 leave the edges; 15 is no rule and does the same.
        break;
    }
}

// The edges are relative to the parent's client rectangle, the form SetRect takes back. No redraw
// is queued here; that is left to whoever resized the parent.
void LPaneRszFollowFit::Apply(LPane* pane, SIZE newSize, SIZE oldSize) const
{
    CRect r = pane->GetRect();
    ApplyEdges(m_code & 0x0F, r.left, r.right, newSize.cx, oldSize.cx);
    ApplyEdges((m_code >> 4) & 0x0F, r.top, r.bottom, newSize.cy, oldSize.cy);
    const CRect current = pane->GetRect();
    if (!::EqualRect(&r, &current))
        pane->SetRect(r, false);
}

// ---------------------------------------------------------------------------
// Build guards

LBuildPanesNestCount::~LBuildPanesNestCount()
{
    // With two nested guards the inner one sees 2 and draws nothing, and its base brings the count
    // to 1 for the outer guard.
    if (g_buildPanesNestCount != 1)
        return;   // the base lowers the count
    // The count must be 0 before the redraw, since DrawTree returns at once otherwise. Uncount
    // then keeps the base from taking it to -1.
    g_buildPanesNestCount = 0;
    Uncount();
    if (!m_pane)
        return;
    if (m_delayed)
        m_pane->RedrawLater();
    else
        m_pane->Redraw();
}

// ---------------------------------------------------------------------------
// LPane: construction and destruction

LPane::LPane(LDataStream& stream, LPane* parent)
{
    g_curBuildPane = this;
    // Separate statements fix the order of the stream reads; as arguments of one call they could
    // run in any order. Negative sizes pass through unchanged and wait for OnCreated.
    const int x = ReadScriptInt16(stream);
    const int y = ReadScriptInt16(stream);
    const int w = ReadScriptInt16(stream);
    const int h = ReadScriptInt16(stream);
    Init(CRect(x, y, x + w, y + h), parent);
}

LPane::LPane(const RECT& rect)
{
    Init(rect, nullptr);
}

LPane::LPane(LPane* parent, const RECT& rect)
{
    Init(rect, parent);
}

void LPane::Init(const RECT& rect, LPane* parent)
{
    m_parent = parent;
    if (parent) {
        m_root = parent->GetRoot();
        m_bridge = parent->GetCoordinateBridge();
        m_port = parent->GetGraphPort();
    }
    // During construction virtual calls reach LPane's own versions, so a derived OnLayout does not
    // run from here.
    SetRect(rect, false);
    // SetRect returns before recalculating when the rectangle equals the stored one, so the
    // derived rectangles are set here in any case.
    RecalcRects();
    m_designWidth = rect.right - rect.left;
    m_designHeight = rect.bottom - rect.top;
    if (parent)
        parent->m_children.AddTail(static_cast<LObjLinker<LPane>*>(this));
    if (AnyAncestorHidden())
        m_hidden |= HIDDEN_ANCESTOR;
}

LPane::~LPane()
{
    // No binder may reach a pane that is gone.
    if (g_curBuildPane == this)
        g_curBuildPane = nullptr;
    // The drawer's destructor takes it off the queue, so a later FlushAll cannot reach this pane.
    delete m_drawer;
    m_drawer = nullptr;
    if (m_parent)
        m_parent->m_children.Remove(static_cast<LObjLinker<LPane>*>(this));
    // Covers panes deleted without Destroy. The loop ends because each child's destructor removes
    // it from this list, so an override of Destroy must still delete the pane.
    while (LPane* child = GetFirstChild())
        child->Destroy();
}

// The children go while this object is still complete, so their teardown can still call the
// derived overrides of their parent.
void LPane::Destroy()
{
    while (LPane* child = GetFirstChild())
        child->Destroy();
    delete this;
}

// ---------------------------------------------------------------------------
// Layout

void LPane::OnCreated(LDataStream&)
{
    UpdateAncestorHiddenBit();
    int w = m_localRect.right;
    int h = m_localRect.bottom;
    if (w > 0 && h > 0) {
        OnLayout();
        return;
    }
    if (m_parent) {
        const CRect client = m_parent->GetClientRect();
        const CRect r = GetRect();
        // Negative sizes count back from the client's far edge: with a client width of 200 and
        // left at 10, -1 gives 190 and ends at the edge, while -6 gives 185 and ends 5 before it.
        if (w < 0)
            w = w + client.Width() - r.left + 1;
        if (h < 0)
            h = h + client.Height() - r.top + 1;
    }
    // A size of 0 falls back to the design size. Init copied the script's own 0 there, so this
    // helps only classes that have since called SetDesignSize.
    if (w <= 0 && m_designWidth > 0)
        w = m_designWidth;
    if (h <= 0 && m_designHeight > 0)
        h = m_designHeight;
    Resize(w, h, false);
}

// Takes a rectangle relative to the parent's client rectangle but stores it relative to the
// parent's top left corner. An unchanged rectangle ends the call early, with no layout and no
// redraw even if one was asked for.
void LPane::SetRect(const RECT& rect, bool redrawLater)
{
    CRect r(rect);
    if (m_parent)
        r.OffsetRect(m_parent->GetClientRect().TopLeft());
    if (::EqualRect(&r, &m_rectInParent))
        return;
    const SIZE oldSize{m_localRect.right, m_localRect.bottom};
    m_rectInParent = r;
    m_localRect.SetRect(0, 0, r.Width(), r.Height());
    RecalcRects();
    // The subtree's cached origins and clips depend on this pane, so they are renewed even for a
    // pure move, before OnLayout or a resize rule can read them.
    ForEachChild(m_children, [](LPane* child) { child->RecalcRectsTree(); });
    OnLayout();
    if (oldSize.cx != m_localRect.right || oldSize.cy != m_localRect.bottom)
        OnSizeChanged(oldSize);
    if (redrawLater)
        RedrawLater();
}

// A negative size is measured from the whole client extent without regard to the pane's position,
// unlike in OnCreated: with a client width of 200, -1 gives 200 and -11 gives 190.
void LPane::Resize(int width, int height, bool redrawLater)
{
    const CRect r = GetRect();
    const CRect client = m_parent ? m_parent->GetClientRect() : CRect();
    if (width < 0)
        width = client.Width() + width + 1;
    if (height < 0)
        height = client.Height() + height + 1;
    SetRect(CRect(r.left, r.top, r.left + width, r.top + height), redrawLater);
}

CRect LPane::GetRect() const
{
    CRect r = m_rectInParent;
    if (m_parent) {
        const CPoint offset = m_parent->GetClientRect().TopLeft();
        r.OffsetRect(-offset.x, -offset.y);
    }
    return r;
}

// Adds up the corners of all ancestors, including the top pane's own position.
CRect LPane::GetRootRect() const
{
    CRect r = m_rectInParent;
    for (const LPane* p = m_parent; p; p = p->m_parent)
        r.OffsetRect(p->m_rectInParent.TopLeft());
    return r;
}

void LPane::OnSizeChanged(SIZE oldSize)
{
    const SIZE newSize{m_localRect.right, m_localRect.bottom};
    ForEachChild(m_children, [&](LPane* child) { child->OnParentSizeChanged(newSize, oldSize); });
}

void LPane::OnParentSizeChanged(SIZE newSize, SIZE oldSize)
{
    if (m_rule)
        m_rule->Apply(this, newSize, oldSize);
}

// Reads the parent's port origin, so a parent must be recalculated before its children;
// RecalcRectsTree keeps that order.
void LPane::RecalcRects()
{
    m_portOrigin = CPoint(0, 0);
    if (m_parent)
        m_portOrigin = m_parent->GetPortOrigin() + m_rectInParent.TopLeft();

    // Bridge coordinates start at the corner of the bridge's pane: a pane at (50, 40) under a
    // bridge pane at (30, 30) gets (20, 10). Without such a pane they stay root coordinates.
    m_bridgeRect = GetRootRect();
    if (m_bridge && m_bridge->GetPane()) {
        const CPoint base = m_bridge->GetPane()->GetRootRect().TopLeft();
        m_bridgeRect.OffsetRect(-base.x, -base.y);
    }

    m_visibleRect = m_localRect;
    if (m_parent) {
        CRect parentVisible = m_parent->CalcVisibleRect();
        // Moves the parent's clip into this pane's coordinates. If the parent shows 0 to 100 and
        // this pane starts at 80 with width 50, the clip becomes -80 to 20 and 0 to 20 stays
        // visible.
        parentVisible.OffsetRect(m_parent->GetPortOrigin() - m_portOrigin);
        m_visibleRect = m_localRect & parentVisible;
    }
}

void LPane::RecalcRectsTree()
{
    RecalcRects();
    ForEachChild(m_children, [](LPane* child) { child->RecalcRectsTree(); });
}

// The clip this pane imposes on its children. It starts from the client rectangle, whereas
// m_visibleRect starts from the whole local one, and it walks up afresh instead of using the
// parent's cached value.
CRect LPane::CalcVisibleRect() const
{
    const CRect client = GetClientRect();
    if (!m_parent)
        return client;
    CRect parentVisible = m_parent->CalcVisibleRect();
    parentVisible.OffsetRect(m_parent->GetPortOrigin() - m_portOrigin);
    return client & parentVisible;
}

// ---------------------------------------------------------------------------
// Painting

void LPane::RedrawRect(const RECT& rect, bool throughParent)
{
    LGraphPort* port = GetGraphPort();
    if (!IsVisible() || !port)
        return;
    // The parent repaints the same area first as background. The recursion climbs through
    // transparent parents and stops at the first opaque one.
    if (throughParent && m_transparent && m_parent) {
        CRect inParent(rect);
        inParent.OffsetRect(m_rectInParent.TopLeft());
        m_parent->RedrawRect(inParent, true);
    }
    LGPFocusDraw focus(port, this, &rect, false);
    Paint(port);
}

void LPane::Redraw()
{
    if (m_transparent && m_parent) {
        RedrawRect(m_localRect, true);
        // RedrawRect paints only the pane itself and what lies behind it, so the children have to
        // be drawn again on top.
        ForEachChild(m_children, [](LPane* child) { child->Draw(); });
    } else {
        Draw();
    }
}

void LPane::DrawTree()
{
    if (g_buildPanesNestCount != 0)
        return;
    if (LGraphPort* port = GetGraphPort()) {
        LGPFocusDraw focus(port, this, nullptr, false);
        Paint(port);
    }
    // Children paint after the pane and in list order, so a later sibling covers an earlier one
    // where they overlap.
    ForEachChild(m_children, [](LPane* child) { child->Draw(); });
}

// A pane has at most one pending drawer, and a new one starts as whole. A pending partial redraw
// is widened instead of queued twice.
void LPane::RedrawLater()
{
    if (GetGraphPort() && !m_drawer)
        m_drawer = LDelayedPaneDrawer::Queue(this);
    else if (m_drawer)
        m_drawer->m_whole = true;
}

void LPane::RedrawRectLater(const RECT& rect)
{
    if (!GetGraphPort())
        return;
    if (m_drawer) {
        // Parts merge into their bounding rectangle: (0, 0, 10, 10) and (20, 20, 30, 30) become
        // (0, 0, 30, 30). A pending whole redraw already covers the part.
        if (!m_drawer->m_whole)
            m_drawer->m_rect.UnionRect(&m_drawer->m_rect, &rect);
        return;
    }
    m_drawer = LDelayedPaneDrawer::Queue(this);
    m_drawer->m_whole = false;
    m_drawer->m_rect = rect;
}

// ---------------------------------------------------------------------------
// Visibility and ports

bool LPane::AnyAncestorHidden() const
{
    for (const LPane* p = m_parent; p; p = p->m_parent)
        if (!p->IsVisible())
            return true;
    return false;
}

void LPane::UpdateAncestorHiddenBit()
{
    if (AnyAncestorHidden())
        m_hidden |= HIDDEN_ANCESTOR;
    else
        m_hidden &= static_cast<BYTE>(~HIDDEN_ANCESTOR);
}

// Null becomes the shared null port. The children receive what GetGraphPort answers, so a pane
// overriding it supplies its own port to its subtree. Hidden bits are renewed from the top down,
// as each depends on the ancestors.
void LPane::SetGraphPortTree(LGraphPort* port)
{
    m_port = port ? port : &LGraphPortNull::Instance();
    UpdateAncestorHiddenBit();
    LGraphPort* own = GetGraphPort();
    ForEachChild(m_children, [own](LPane* child) { child->SetGraphPortTree(own); });
}

void LPane::Show(bool visible)
{
    const bool wasVisible = IsVisible();
    const BYTE before = m_hidden;
    if (visible)
        m_hidden &= static_cast<BYTE>(~HIDDEN_SELF);
    else
        m_hidden |= HIDDEN_SELF;
    if (m_hidden == before)
        return;
    // m_hidden must be final here, because the children derive their ancestor bit from it. Under a
    // hidden ancestor Show(true) still yields null. The pane keeps its own port while hidden,
    // ready to hand out when shown again.
    LGraphPort* port = IsVisible() ? GetGraphPort() : nullptr;
    ForEachChild(m_children, [port](LPane* child) { child->SetGraphPortTree(port); });
    if (IsVisible())
        DrawTree();
    else if (wasVisible)
        OnHide();
}

// ---------------------------------------------------------------------------
// Answers of the tree

COLORREF LPane::GetBkColor() const
{
    return m_parent ? m_parent->GetBkColor() : RGB(0, 0, 0);
}

CWnd* LPane::GetHostWnd() const
{
    return m_parent ? m_parent->GetHostWnd() : nullptr;
}

LCrsGroup* LPane::GetCrsGroup() const
{
    return m_parent ? m_parent->GetCrsGroup() : nullptr;
}

LPane* LPane::FindAncestor(LONG id) const
{
    for (LPane* p = m_parent; p; p = p->m_parent)
        if (p->m_id == id)
            return p;
    return nullptr;
}

// The base looks only below itself and never answers for itself, so a result can come only from a
// class that overrides this.
LScroller* LPane::FindScroller(LONG id)
{
    for (LPane* child = GetFirstChild(); child; child = child->GetNextSibling())
        if (LScroller* found = child->FindScroller(id))
            return found;
    return nullptr;
}

LValueCtrl* LPane::FindValueCtrl(LONG key)
{
    for (LPane* child = GetFirstChild(); child; child = child->GetNextSibling())
        if (LValueCtrl* found = child->FindValueCtrl(key))
            return found;
    return nullptr;
}

bool LPane::AnyChildAccepts(LONG a, LONG b)
{
    // Every child is asked, as each may act on the question.
    bool any = false;
    // The call stands left of the ||; the other way round, short-circuit evaluation would skip the
    // children after the first yes.
    ForEachChild(m_children, [&](LPane* child) { any = child->AnyChildAccepts(a, b) || any; });
    return any;
}

// Searches depth first, excluding this pane. With duplicate ids, a match deep under an earlier
// child wins over a later direct child.
LPane* LPane::FindPaneById(LONG id) const
{
    for (LPane* child = GetFirstChild(); child; child = child->GetNextSibling()) {
        if (child->m_id == id)
            return child;
        if (LPane* found = child->FindPaneById(id))
            return found;
    }
    return nullptr;
}

// A pane counts as its own ancestor; null gives false.
bool LPane::IsAncestorOf(const LPane* pane) const
{
    for (; pane; pane = pane->m_parent)
        if (pane == this)
            return true;
    return false;
}

// Reads the field of the topmost pane, not the copy taken in Init, so setting it on the top pane
// serves the whole tree.
LPaneRoot* LPane::GetRoot() const
{
    const LPane* top = this;
    while (top->m_parent)
        top = top->m_parent;
    return top->m_root;
}

LWindow* LPane::GetLWindow() const
{
    const LPaneRoot* root = GetRoot();
    return root ? dynamic_cast<LWindow*>(root->GetOwnerWnd()) : nullptr;
}

void LPane::RebuildChildren()
{
    LBuildPanesNestCount guard(this, false);
    while (LPane* child = GetFirstChild())
        child->Destroy();
    if (const BYTE* script = GetBuildScript()) {
        // Saved only after the old children are gone, since a destructor clears the pointer if it
        // names the dying pane. Restoring it lets an enclosing build go on binding to its own
        // pane.
        LPane* saved = g_curBuildPane;
        LDataStreamPane::BuildPanes(script, this);
        g_curBuildPane = saved;
    }
}

// ---------------------------------------------------------------------------
// Delayed redraws

void LRedrawPaneLater(LPaneBase* pane)
{
    if (auto* p = dynamic_cast<LPane*>(pane))
        p->RedrawLater();
}

LDelayedPaneDrawer::~LDelayedPaneDrawer()
{
    if (GetList())
        GetList()->Remove(static_cast<LObjLinker<LDelayedPaneDrawer>*>(this));
}

LDelayedPaneDrawer* LDelayedPaneDrawer::Queue(LPane* pane)
{
    auto* drawer = new LDelayedPaneDrawer(pane);
    s_delayedDrawers.AddTail(static_cast<LObjLinker<LDelayedPaneDrawer>*>(drawer));
    return drawer;
}

void LDelayedPaneDrawer::FlushAll()
{
    // Handled drawers leave the list, so its head is always the next one;
    // drawers queued by a redraw are handled in the same flush.
    while (LObjLinkerNode* node = s_delayedDrawers.GetHead()) {
        LDelayedPaneDrawer* drawer = LObjLinker<LDelayedPaneDrawer>::FromNode(node);
        LPane* pane = drawer->m_pane;
        // A part is drawn as Redraw draws the whole (through the parents of a
        // transparent pane), but only for a pane without children: the part
        // would paint over them.
        const bool whole = drawer->m_whole || pane->GetFirstChild();
        // Everything needed is copied out before the drawer is deleted. The pane's pointer is
        // cleared before painting, so a redraw requested meanwhile queues a new drawer. A Paint
        // that always queues its own pane would keep this loop from ending.
        const CRect rect = drawer->m_rect;
        pane->m_drawer = nullptr;
        delete drawer;
        if (whole)
            pane->Redraw();
        else
            pane->RedrawRect(rect, true);
    }
}

bool LDelayedPaneDrawer::AnyPending()
{
    return !s_delayedDrawers.IsEmpty();
}
