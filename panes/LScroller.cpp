/*
 * Holds a scroll position with its range and page in an LScroller and links it to listeners: a
 * view that shifts its content pane, a list of equal-height cells and a scroll bar. Wheel, click
 * and drag input ends in SetPos or ScrollTo on the shared scroller, whose change notice walks the
 * listeners, and these move or repaint from the scroller's state. Scroll panes register as the
 * binding target when constructed, so that a bind in the script can connect them to a scroller
 * found by id in the pane tree. SetRange and SetPage only mark a change; the notice goes out with
 * the next SetPos or NotifyChanged.
 */
#include "panes/LScroller.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "panes/LKeyManager.h"
#include "panes/LScriptBuilder.h"

namespace {

// The listener a script bind acts on. The one registered last wins, so a bind must run before
// another scroll pane is constructed.
LScrollListener* g_bindingTarget = nullptr;

// The list holds the node of the LObjLinker base; FromNode in the scroller's destructor goes the
// opposite way.
LObjLinkerNode* NodeOf(LScrollListener* listener)
{
    return static_cast<LObjLinker<LScrollListener>*>(listener);
}

// Clamping comes before the cast, because converting an out-of-range double to an integer is
// undefined.
LONG ToLong(double v)
{
    return static_cast<LONG>(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}

LONG ToLong(long long v)
{
    return static_cast<LONG>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// position - line step * notches, truncated toward zero.
LONG WheelTarget(const LScroller& scroller, double notches)
{
    // Only the distance is truncated, and positive notches move back: from 100 with a line step of
    // 15, half a notch is 7.5, cut to 7, which gives 93.
    return ToLong(static_cast<double>(scroller.GetPos()) - std::trunc(scroller.GetLineStep() * notches));
}

}  // namespace

// ---- scroller ---------------------------------------------------------------------------------

LScroller::~LScroller()
{
    // The head is fetched afresh each time, so OnDetached may unlink other listeners. The back
    // pointer is cleared before the call; otherwise the listener's own destructor would later
    // reach into the dead scroller.
    while (LObjLinkerNode* node = m_listeners.GetHead()) {
        m_listeners.Remove(node);
        LScrollListener* listener = LObjLinker<LScrollListener>::FromNode(node);
        listener->m_scroller = nullptr;
        listener->OnDetached();
    }
}

bool LScroller::GetInfo(LScrollInfo& info) const
{
    info.m_pos = m_pos;
    info.m_shownPos = m_shownPos;
    info.m_page = m_page;
    info.m_current = m_current;
    info.m_min = m_min;
    info.m_max = m_max;
    return true;
}

LONG LScroller::ClampPos(LONG position) const
{
    // The sum with the page is made in 64 bits, as it could overflow a LONG.
    long long p = position;
    if (p + m_page > m_max)
        p = static_cast<long long>(m_max) - m_page;
    // The lower bound comes last and wins: with a range of 0 to 50 and a page of 80, the step
    // above gives -30 and this one 0, so short content stays at its start.
    if (p < m_min)
        p = m_min;
    return ToLong(p);
}

// Also delivers changes that SetRange or SetPage left pending, so calling it with the present
// position fits that position to the new limits and sends the notice. OnPosChanged runs even if
// the position stays the same.
void LScroller::SetPos(LONG position)
{
    position = ClampPos(position);
    if (position != m_pos)
        m_changed = true;
    m_pos = position;
    m_shownPos = position;
    OnPosChanged(position);
    NotifyChanged();
}

// The position is not clamped here. At position 80 of 0 to 100, growing the page from 20 to 40
// leaves 80 in place until SetPos brings it to 60.
void LScroller::SetPage(LONG page)
{
    if (page != m_page)
        m_changed = true;
    m_page = page;
}

void LScroller::SetRange(LONG minimum, LONG maximum)
{
    if (minimum != m_min || maximum != m_max)
        m_changed = true;
    m_min = minimum;
    m_max = maximum;
}

// The index is stored unchecked; a listener has to judge it, as the cell list does in its own
// SetCurrent.
void LScroller::SetCurrent(LONG index)
{
    if (index == m_current)
        return;
    m_current = index;
    NotifyCurrentChanged();
}

// Moves no further than needed to show the span: with page 100 at position 0, the span 120 to 140
// gives 40.
void LScroller::MakeVisible(LONG from, LONG to)
{
    long long target = m_pos;
    if (static_cast<long long>(m_pos) + m_page < to)
        target = static_cast<long long>(to) - m_page;
    // Tested last, so the start wins when the span is longer than the page: 50 to 250 with page
    // 100 first gives 150, then 50.
    if (from < target)
        target = from;
    ScrollTo(ToLong(target));
}

void LScroller::StepBy(long long delta)
{
    if (delta != 0)
        ScrollTo(ToLong(static_cast<long long>(m_pos) + delta));
}

void LScroller::LineForward()
{
    StepBy(GetLineStep());
}

void LScroller::LineBack()
{
    // Widened before the negation, so even the lowest LONG can be negated.
    StepBy(-static_cast<long long>(GetLineStep()));
}

void LScroller::PageForward()
{
    StepBy(GetPageStep());
}

void LScroller::PageBack()
{
    StepBy(-static_cast<long long>(GetPageStep()));
}

void LScroller::NotifyChanged()
{
    if (!m_changed)
        return;
    // Cleared before the walk, so that a change a listener makes during the notice, such as the
    // cell list's SetPage, stays marked instead of being wiped afterwards.
    m_changed = false;
    m_listeners.Walk<LScrollListener>([this](LScrollListener* l) { l->OnScrollChanged(this); });
}

void LScroller::NotifyCurrentChanged()
{
    m_listeners.Walk<LScrollListener>([this](LScrollListener* l) { l->OnCurrentChanged(this); });
}

// ---- listener -----------------------------------------------------------------------------------

LScrollListener::~LScrollListener()
{
    // Keeps a later bind from reaching a destroyed listener.
    if (g_bindingTarget == this)
        g_bindingTarget = nullptr;
    // OnDetached is not called here: in a destructor the call could no longer reach an override in
    // a derived class.
    if (m_scroller)
        m_scroller->m_listeners.Remove(NodeOf(this));
    m_scroller = nullptr;
}

void LScrollListener::OnScrollChanged(LScroller* scroller)
{
    if (m_owner)
        m_owner->NotifyScrollChanged(scroller);
}

void LScrollListener::OnCurrentChanged(LScroller* scroller)
{
    if (m_owner)
        m_owner->NotifyCurrentChanged(scroller);
}

void LScrollListener::SetScroller(LScroller* scroller)
{
    if (scroller == m_scroller)
        return;
    if (m_scroller) {
        // The old link is fully undone before OnDetached, so the handler already finds the
        // listener without a scroller.
        m_scroller->m_listeners.Remove(NodeOf(this));
        m_scroller = nullptr;
        OnDetached();
    }
    if (!scroller)
        return;
    scroller->m_listeners.AddTail(NodeOf(this));
    // Must precede OnAttached, where the cell list uses GetScroller() without testing it.
    m_scroller = scroller;
    OnAttached();
    // Called directly so that this listener takes up the present state at once, even when no
    // change is pending.
    OnScrollChanged(scroller);
}

LScrollListener* LScrollListener::GetBindingTarget()
{
    return g_bindingTarget;
}

void LScrollListener::SetBindingTarget(LScrollListener* listener)
{
    g_bindingTarget = listener;
}

void LScrollListener::BindScrollerBinder(LDataStream& stream, LPaneBase* pane)
{
    // Both operands are read before any early return, so the stream stands behind them whether or
    // not the bind succeeds.
    const LONG paneId = ReadScriptInt32(stream);
    const LONG scrollerId = ReadScriptInt32(stream);
    auto* last = dynamic_cast<LPane*>(pane);
    if (!last || !g_bindingTarget)
        return;
    LPane* holder = paneId == -1 ? nullptr : last->FindAncestor(paneId);
    // An id of -1, or one that no ancestor has, makes the search start at the topmost pane.
    if (!holder) {
        holder = last;
        while (holder->GetParent())
            holder = holder->GetParent();
    }
    // If no scroller has the id, the target keeps the binding it had.
    if (LScroller* scroller = holder->FindScroller(scrollerId))
        g_bindingTarget->SetScroller(scroller);
}

LPaneScriptBuilder& LScrollListener::BindScroller(LPaneScriptBuilder& script, LONG paneId, LONG scrollerId)
{
    // The order must match the reads in BindScrollerBinder: pane id, then scroller id.
    script.Bind(&BindScrollerBinder).Int32(paneId).Int32(scrollerId);
    return script;
}

// ---- scroll view ------------------------------------------------------------------------------

LPaneScrollView::LPaneScrollView(LDataStream& stream, LPane* parent)
    : LPane(stream, parent), LMouseHandler(this), m_hListener(this), m_vListener(this)
{
    // A bind that follows replaces the scroller of the vertical listener, unless a pane
    // constructed in between has become the target.
    SetBindingTarget(&m_vListener);
}

LPaneScrollView::~LPaneScrollView()
{
    // The view's own listeners let go first, which leaves the scrollers' destructors to detach
    // those of other panes, such as scroll bars.
    m_hListener.SetScroller(nullptr);
    m_vListener.SetScroller(nullptr);
    delete m_hScroller;
    delete m_vScroller;
    m_hScroller = nullptr;
    m_vScroller = nullptr;
}

void LPaneScrollView::OnCreated(LDataStream& stream)
{
    // The base goes first, so anything it reads from the stream precedes the two scroller ids.
    LPane::OnCreated(stream);
    CreateScrollers(stream);
}

void LPaneScrollView::CreateScrollers(LDataStream& stream)
{
    const LONG hId = ReadScriptInt32(stream);
    const LONG vId = ReadScriptInt32(stream);
    m_hScroller = new LScroller(hId, 1, -1);
    m_vScroller = new LScroller(vId, 1, -1);
    m_hListener.SetScroller(m_hScroller);
    m_vListener.SetScroller(m_vScroller);
}

LONG LPaneScrollView::GetContentWidth() const
{
    return m_content ? m_content->GetWidth() : 0;
}

LONG LPaneScrollView::GetContentHeight() const
{
    return m_content ? m_content->GetHeight() : 0;
}

void LPaneScrollView::OnChildrenCreated(LDataStream& stream)
{
    LPane::OnChildrenCreated(stream);
    // The first child is the content; MoveContent moves no other child.
    m_content = GetFirstChild();
    if (!m_hScroller || !m_vScroller)
        return;
    const CRect client = GetClientRect();
    m_hScroller->SetRange(0, GetContentWidth());
    m_hScroller->SetPage(client.Width());
    // The range is the content size and the page the visible part: content 300 high in a view 100
    // high scrolls from 0 to 200.
    m_vScroller->SetRange(0, GetContentHeight());
    m_vScroller->SetPage(client.Height());
    // Listeners bound before the content existed learn the new state.
    m_hScroller->NotifyChanged();
    m_vScroller->NotifyChanged();
}

void LPaneScrollView::OnSizeChanged(SIZE oldSize)
{
    LPane::OnSizeChanged(oldSize);
    const CRect client = GetClientRect();
    if (m_hScroller) {
        m_hScroller->SetPage(client.Width());
        // Setting the same position again clamps it to the new page and sends the notice. With
        // content 300 wide at position 200, widening the view from 100 to 150 moves it to 150.
        m_hScroller->SetPos(m_hScroller->GetPos());
    }
    if (m_vScroller) {
        m_vScroller->SetPage(client.Height());
        m_vScroller->SetPos(m_vScroller->GetPos());
    }
}

LScroller* LPaneScrollView::FindScroller(LONG id)
{
    if (m_hScroller && m_hScroller->GetId() == id)
        return m_hScroller;
    if (m_vScroller && m_vScroller->GetId() == id)
        return m_vScroller;
    return LPane::FindScroller(id);
}

bool LPaneScrollView::OnMouseWheel(UINT, CPoint, int axis, double notches)
{
    // Axis 0 is vertical and 1 horizontal; any other leaves the event unhandled.
    LScroller* scroller = axis == 0 ? m_vScroller : axis == 1 ? m_hScroller : nullptr;
    if (!scroller)
        return false;
    scroller->SetPos(WheelTarget(*scroller, notches));
    return true;
}

void LPaneScrollView::OnScrollChanged(LScroller*)
{
    MoveContent();
}

void LPaneScrollView::MoveContent()
{
    // Attaching the listeners can lead here before OnChildrenCreated has set the content.
    if (!m_content)
        return;
    // The content moves against the position: at 40 its left edge lies at -40.
    const LONG x = m_hScroller ? -m_hScroller->GetPos() : 0;
    const LONG y = m_vScroller ? -m_vScroller->GetPos() : 0;
    const CRect rect(x, y, x + m_content->GetWidth(), y + m_content->GetHeight());
    m_content->SetRect(rect, true);
}

// ---- cell list ------------------------------------------------------------------------------

LPaneScrollCell::LPaneScrollCell(LDataStream& stream, LPane* parent)
    : LPane(stream, parent), LMouseHandler(this)
{
    SetBindingTarget(this);
}

LPaneScrollCell::LPaneScrollCell(LPane* parent, const RECT& rect) : LPane(parent, rect), LMouseHandler(this)
{
    SetBindingTarget(this);
}

// Takes a y within the content, not the pane. With cells 20 high, 50 gives 2, or 3 with ceiling.
// The limit is the count itself, because Paint uses the result as an exclusive end.
LONG LPaneScrollCell::IndexAtY(LONG y, bool ceiling)
{
    if (!GetScroller() || m_cellHeight <= 0)
        return 0;
    const long long v = ceiling ? static_cast<long long>(y) + m_cellHeight - 1 : y;
    return ToLong(std::min<long long>(v / m_cellHeight, m_count));
}

// Takes a y within the pane and adds the position: 30 at position 50 with cells 20 high is cell 4.
// Below the last cell it gives the count, which is no cell's index.
LONG LPaneScrollCell::IndexAtPoint(LONG y)
{
    LScroller* scroller = GetScroller();
    if (!scroller || m_cellHeight <= 0)
        return 0;
    const long long v = static_cast<long long>(y) + scroller->GetPos();
    return ToLong(std::min<long long>(v / m_cellHeight, m_count));
}

// Changes this list's own index only and does not write it to the scroller. A refused index leaves
// everything as it was.
bool LPaneScrollCell::SetCurrent(LONG index, bool scroll)
{
    if (!IsValidIndex(index))
        return false;
    m_current = index;
    if (scroll)
        ScrollIntoView(index);
    RedrawLater();
    return true;
}

bool LPaneScrollCell::MoveCurrent(LONG key)
{
    const LONG delta = KeyToDelta(key);
    if (delta == 0)
        return false;
    long long index = static_cast<long long>(m_current) + delta;
    index = std::max<long long>(index, 0);
    // The upper limit comes last, so an empty list yields -1, which is left to the check in
    // SetCurrent. The key counts as handled even if the index does not move.
    index = std::min<long long>(index, static_cast<long long>(m_count) - 1);
    SetCurrent(ToLong(index), true);
    return true;
}

void LPaneScrollCell::Paint(LGraphPort* port)
{
    LScroller* scroller = GetScroller();
    if (!scroller) {
        PaintRest(port, GetLocalRect(), 0);
        return;
    }
    const LONG position = scroller->GetPos();
    const LONG page = scroller->GetPage();
    const LONG first = IndexAtY(position, false);
    // Rounded up so that a partly visible last cell is painted: position 50, page 100 and height
    // 20 give cells 2 up to but not including 8.
    const LONG end = IndexAtY(ToLong(static_cast<long long>(position) + page), true);
    CRect last;
    for (LONG index = first; index < end; ++index) {
        const CRect cell = GetCellRect(index, true);
        if (cell.IsRectEmpty())
            continue;
        PaintCell(port, cell, index, index == m_current);
        last = cell;
    }
    const CRect rest = GetRestRect(last);
    if (!rest.IsRectEmpty())
        PaintRest(port, rest, end);
}

void LPaneScrollCell::OnAttached()
{
    LScrollListener::OnAttached();
    // The list supplies the range of the scroller it joins, since its content height is the cell
    // count times the cell height.
    GetScroller()->SetRange(0, GetContentHeight());
    if (m_current >= m_count)
        SetCurrent(m_count - 1, true);
}

void LPaneScrollCell::OnScrollChanged(LScroller* scroller)
{
    LScrollListener::OnScrollChanged(scroller);
    RedrawLater();
}

void LPaneScrollCell::OnCurrentChanged(LScroller* scroller)
{
    LScrollListener::OnCurrentChanged(scroller);
    SetCurrent(scroller->GetCurrent(), true);
}

CRect LPaneScrollCellV::GetCellRect(LONG index, bool scrolled)
{
    LScroller* scroller = GetScroller();
    const LONG h = GetCellHeight();
    if (!scroller || GetCellCount() <= 0 || h <= 0)
        return CRect();
    // Worked in 64 bits, as index times height may exceed a LONG. Cell 3 of height 20 at position
    // 50 starts at 10, or at 60 unscrolled.
    long long top = static_cast<long long>(index) * h;
    if (scrolled)
        top -= scroller->GetPos();
    return CRect(0, ToLong(top), GetWidth(), ToLong(top + h));
}

void LPaneScrollCellV::ScrollIntoView(LONG index)
{
    if (LScroller* scroller = GetScroller()) {
        const long long top = static_cast<long long>(index) * GetCellHeight();
        scroller->MakeVisible(ToLong(top), ToLong(top + GetCellHeight()));
    }
}

LONG LPaneScrollCellV::KeyToDelta(LONG key)
{
    const bool shift = (key & LKEY_MOD_SHIFT) != 0;
    switch (GetKeyCode(key)) {
    case LKEY_UP:
        return shift ? -10 : -1;
    case LKEY_DOWN:
        return shift ? 10 : 1;
    // Zero tells MoveCurrent that the key is not for the list.
    default:
        return 0;
    }
}

LONG LPaneScrollCellV::GetContentHeight()
{
    return ToLong(static_cast<long long>(GetCellCount()) * GetCellHeight());
}

CRect LPaneScrollCellV::GetRestRect(const CRect& lastCell)
{
    // A last cell that reaches the bottom leaves nothing over, and Paint skips the empty
    // rectangle.
    if (lastCell.bottom >= GetHeight())
        return CRect();
    return CRect(0, lastCell.bottom, GetWidth(), GetHeight());
}

void LPaneScrollCellV::OnScrollChanged(LScroller* scroller)
{
    // SetPage only marks the change, so calling it inside a notice does not start another one.
    scroller->SetPage(GetHeight());
    LPaneScrollCell::OnScrollChanged(scroller);
}

bool LPaneScrollCellV::OnLButtonDown(UINT, CPoint point)
{
    return SetCurrent(IndexAtPoint(point.y), true);
}

bool LPaneScrollCellV::OnMouseWheel(UINT, CPoint, int axis, double notches)
{
    LScroller* scroller = GetScroller();
    if (axis != 0 || !scroller)
        return false;
    scroller->SetPos(WheelTarget(*scroller, notches));
    return true;
}

// ---- scroll bar --------------------------------------------------------------------------------

LPaneScrollBar::LPaneScrollBar(LDataStream& stream, LPane* parent) : LPane(stream, parent), LMouseHandler(this)
{
    SetBindingTarget(this);
}

LPaneScrollBar::LPaneScrollBar(LPane* parent, const RECT& rect) : LPane(parent, rect), LMouseHandler(this)
{
    SetBindingTarget(this);
}

int LPaneScrollBar::HitPart(CPoint point)
{
    if (GetForwardArrowRect().PtInRect(point))
        return PART_FORWARD_ARROW;
    if (GetBackArrowRect().PtInRect(point))
        return PART_BACK_ARROW;
    const CRect thumb = GetThumbRect();
    if (thumb.PtInRect(point))
        return PART_THUMB;
    if (!GetTrackRect().PtInRect(point))
        return PART_NONE;
    // The thumb itself is already ruled out, so its middle is enough to tell the sides apart: for
    // a thumb from 40 to 60, a press at 30 is before and one at 70 after.
    const bool before = m_vertical ? point.y < (thumb.top + thumb.bottom) / 2 : point.x < (thumb.left + thumb.right) / 2;
    return before ? PART_TRACK_BEFORE : PART_TRACK_AFTER;
}

bool LPaneScrollBar::OnLButtonDown(UINT flags, CPoint point)
{
    const int part = HitPart(point);
    if (part == PART_NONE)
        return false;
    OnPartPressed(part, flags, point);
    return true;
}

void LPaneScrollBar::OnPartPressed(int part, UINT, CPoint)
{
    m_part = part;
    // Drags are measured from this position rather than from the last move, so rounding does not
    // add up.
    m_posAtPress = GetScroller() ? GetScroller()->GetPos() : 0;
    Redraw();
    // Acts once immediately; the repeater set next takes care of a button held down.
    DoPartAction(part);
    SetActiveRepeater(CreateRepeater(part));
    RequestCapture();
}

void LPaneScrollBar::DoPartAction(int part)
{
    switch (part) {
    case PART_FORWARD_ARROW:
        LineForward();
        break;
    case PART_BACK_ARROW:
        LineBack();
        break;
    case PART_TRACK_AFTER:
        PageForward();
        break;
    case PART_TRACK_BEFORE:
        PageBack();
        break;
    default:
        break;
    }
}

void LPaneScrollBar::LineForward()
{
    if (LScroller* scroller = GetScroller())
        scroller->LineForward();
}

void LPaneScrollBar::LineBack()
{
    if (LScroller* scroller = GetScroller())
        scroller->LineBack();
}

void LPaneScrollBar::PageForward()
{
    if (LScroller* scroller = GetScroller())
        scroller->PageForward();
}

void LPaneScrollBar::PageBack()
{
    if (LScroller* scroller = GetScroller())
        scroller->PageBack();
}

bool LPaneScrollBar::OnLButtonRepeat(UINT, CPoint point)
{
    // Acts only while the pointer is over the part first pressed, so paging pauses once the thumb
    // arrives under the pointer.
    if (HitPart(point) == m_part)
        DoPartAction(m_part);
    return true;
}

void LPaneScrollBar::OnCaptureMove(UINT, CPoint point)
{
    LScroller* scroller = GetScroller();
    if (m_part == PART_THUMB && scroller && scroller->AllowsThumbDrag())
        OnThumbDrag(point);
}

void LPaneScrollBar::OnThumbDrag(CPoint point)
{
    LScroller* scroller = GetScroller();
    if (!scroller)
        return;
    const CPoint press = GetPressPoint();
    const CRect track = GetTrackRect();
    const long long travel = m_vertical ? point.y - press.y : point.x - press.x;
    const long long length = m_vertical ? track.Height() : track.Width();
    if (length <= 0)
        return;
    const long long range = static_cast<long long>(scroller->GetMax()) - scroller->GetMin();
    // Travel is scaled from track to range: 20 pixels on a track of 200 with a range of 1000 add
    // 100 to the position at the press. SetPos keeps the result within limits.
    scroller->SetPos(ToLong(m_posAtPress + range * travel / length));
}

void LPaneScrollBar::OnCaptureRelease(UINT, CPoint)
{
    OnPartReleased();
}

void LPaneScrollBar::OnPartReleased()
{
    if (m_part == PART_THUMB)
        if (LScroller* scroller = GetScroller())
            scroller->OnEndDrag();
    m_part = PART_NONE;
    Redraw();
}

CRect LPaneScrollBar::GetThumbRect()
{
    LScroller* scroller = GetScroller();
    if (!scroller)
        return CRect();
    const double lo = scroller->GetMin();
    const double hi = scroller->GetMax();
    const double pos = scroller->GetPos();
    const double page = scroller->GetPage();
    // An empty or reversed range has no thumb; the test also keeps the divisions below from
    // dividing by zero.
    if (!(hi > lo))
        return CRect();
    // The fractions of the range where the page starts and ends: range 0 to 1000, position 250 and
    // page 250 give 0.25 and 0.5, so a track from 0 to 200 has its thumb from 50 to 100.
    const double f0 = (pos - lo) / (hi - lo);
    const double f1 = (pos + page - lo) / (hi - lo);
    if (pos == lo && f1 >= 1.0)
        return CRect();   // everything is visible
    const CRect track = GetTrackRect();
    if (track.IsRectEmpty())
        return CRect();
    const LONG start0 = m_vertical ? track.top : track.left;
    const LONG length = m_vertical ? track.Height() : track.Width();
    const LONG trackEnd = start0 + length;
    long long end = start0 + static_cast<long long>(std::trunc(length * f1));
    long long start = start0 + static_cast<long long>(std::trunc(f0 * length));
    if (end - start < m_minThumb)
        end = start + m_minThumb;
    // Lengthening a short thumb may push it past the track, so it is shifted back: with a minimum
    // of 10 on a track ending at 200, 198 to 208 becomes 190 to 200.
    if (end > trackEnd) {
        start -= end - trackEnd;
        end = trackEnd;
    }
    if (start < start0)
        start = start0;
    // Still too short means that the track itself is shorter than the minimum, and then no thumb
    // is shown.
    if (end - start < m_minThumb)
        return CRect();
    if (m_vertical)
        return CRect(track.left, ToLong(start), track.right, ToLong(end));
    return CRect(ToLong(start), track.top, ToLong(end), track.bottom);
}

void LPaneScrollBar::Paint(LGraphPort* port)
{
    PaintForwardArrow(port, GetForwardArrowRect());
    PaintBackArrow(port, GetBackArrowRect());
    PaintTrack(port, GetTrackRect());
    // Painted last so that it lies on top of the track.
    PaintThumb(port, GetThumbRect());
}

void LPaneScrollBar::OnScrollChanged(LScroller* scroller)
{
    LScrollListener::OnScrollChanged(scroller);
    // The thumb is worked out from the scroller at each paint, so a repaint is all that a change
    // needs.
    RedrawLater();
}
