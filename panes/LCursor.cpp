/*
 * Keeps track of which cursor is current in each group and tells panes and listeners when that
 * changes. SetCurrent moves the group's current pointer and then has the old and new cursors
 * recompute their states. A state that differs from the cached one redraws the pane and goes on to
 * the listeners. Groups, cursors and listeners hold raw pointers to each other, so each destructor
 * unlinks itself and clears the pointers that lead back to it. Arrow keys pick the next cursor by
 * comparing pane rectangles.
 */
#include "panes/LCursor.h"

#include <algorithm>
#include <cstdlib>

#include "panes/LPane.h"
#include "panes/LPaneRoot.h"

namespace {

// A cursor has two linker bases, one as a listener and one as a group member. The cast picks the
// group link, where a plain conversion would be ambiguous.
LObjLinkerNode* AsCursorNode(LCursor* cursor)
{
    return static_cast<LObjLinker<LCursor>*>(cursor);
}

}  // namespace

// ---------------------------------------------------------------------------
// LCursorListener

LCursorListener::~LCursorListener()
{
    SetCursor(nullptr);
}

void LCursorListener::SetCursor(LCursor* cursor)
{
    LObjLinker<LCursorListener>* node = this;
    // The old list is left first, because one link node can sit in only one list.
    if (m_cursor)
        m_cursor->m_listeners.Remove(node);
    m_cursor = cursor;
    if (m_cursor)
        m_cursor->m_listeners.AddTail(node);
}

// ---------------------------------------------------------------------------
// LCursor

LCursor::LCursor(LPane* pane) : LKeyHandler(nullptr), m_pane(pane)
{
    // The pane is built before its further bases: ask its own answer, not a
    // derived one that does not exist yet.
    m_group = pane ? pane->LPane::GetCrsGroup() : nullptr;
    if (m_group)
        m_group->m_cursors.AddTail(AsCursorNode(this));
}

LCursor::~LCursor()
{
    if (m_group) {
        // Dropped without a state update, so neither the pane nor the listeners are called for a
        // cursor being destroyed.
        m_group->DropCurrent(this);
        m_group->m_cursors.Remove(AsCursorNode(this));
    }
    // Listeners outlive nothing of ours: they forget the cursor.
    while (LObjLinkerNode* node = m_listeners.GetHead()) {
        LCursorListener* listener = LObjLinker<LCursorListener>::FromNode(node);
        m_listeners.Remove(node);
        listener->m_cursor = nullptr;
    }
}

bool LCursor::OnKeyDown(LONG&)
{
    return false;
}

bool LCursor::OnKeyUp(LONG&)
{
    return false;
}

CRect LCursor::GetRect() const
{
    if (!m_pane)
        return CRect();
    const LPane* top = m_pane;
    while (top->GetParent())
        top = top->GetParent();
    CRect r = m_pane->GetRootRect();
    // Makes the result relative to the top pane: a left edge of 130 under a top pane at 100
    // becomes 30.
    r.OffsetRect(-top->GetRootRect().TopLeft());
    return r;
}

int LCursor::GetState() const
{
    // Tested first, so a current cursor that stops being selectable reports unselectable rather
    // than focus.
    if (!IsSelectable())
        return LCURSOR_STATE_UNSELECTABLE;
    if (!IsGroupCurrent())
        return LCURSOR_STATE_NONE;
    // IsGroupCurrent has already ruled out a null group. With no active group at all, even the
    // current cursor ends as NONE.
    const LCrsGroup* active = m_group->GetRoot() ? m_group->GetRoot()->GetActiveGroup() : nullptr;
    if (active == m_group)
        return LCURSOR_STATE_FOCUS;
    if (active)
        return LCURSOR_STATE_GROUP_CURRENT;
    return LCURSOR_STATE_NONE;
}

void LCursor::Redraw()
{
    if (m_pane)
        m_pane->RedrawLater();
}

bool LCursor::OnMouseWheel(CPoint, int, double)
{
    return false;
}

// A cursor is also a listener, so one that watches another cursor redraws and passes the change on
// to its own listeners.
void LCursor::OnCursorChanged()
{
    Redraw();
    NotifyListeners();
}

bool LCursor::HasFocus() const
{
    return IsGroupCurrent() && m_group->GetRoot() && m_group->GetRoot()->GetActiveGroup() == m_group;
}

bool LCursor::IsGroupCurrent() const
{
    return m_group && m_group->GetCurrent() == this;
}

void LCursor::NotifyListeners()
{
    m_listeners.Walk<LCursorListener>([](LCursorListener* l) { l->OnCursorChanged(); });
}

void LCursor::CheckSelectable()
{
    // HasFocus ignores selectability. GetState would not do here, as it no longer reports focus
    // once the cursor is unselectable.
    if (HasFocus() && !IsSelectable())
        m_group->GetRoot()->ClearCursors();
}

void LCursor::UpdateState()
{
    const int state = GetState();
    if (state == m_state)
        return;
    // Stored before the announcement, so listeners read the new cached state and a repeated call
    // with the same state returns early.
    m_state = state;
    OnCursorChanged();
}

// ---------------------------------------------------------------------------
// LCrsGroup

LCrsGroup::LCrsGroup(LPaneRoot* root) : LKeyHandler(nullptr), m_root(root) {}

LCrsGroup::~LCrsGroup()
{
    LObjLinker<LCrsGroup>* node = this;
    if (LObjLinkerAnchor* list = node->GetList())
        list->Remove(node);
    if (m_root && m_root->GetActiveGroup() == this)
        m_root->SetActiveGroup(nullptr);
    // Cursors of panes that outlive the group forget it.
    while (LObjLinkerNode* c = m_cursors.GetHead()) {
        m_cursors.Remove(c);
        LObjLinker<LCursor>::FromNode(c)->m_group = nullptr;
    }
}

bool LCrsGroup::SetCurrent(LCursor* cursor)
{
    // A refusal leaves the current cursor as it was.
    if (cursor && !cursor->IsSelectable())
        return false;
    LCursor* old = m_current;
    // Changed before either update, because GetState compares against the current pointer. Setting
    // the same cursor again updates it once.
    m_current = cursor;
    if (old && old != cursor)
        old->UpdateState();
    if (cursor)
        cursor->UpdateState();
    return true;
}

void LCrsGroup::DropCurrent(LCursor* cursor)
{
    // Does nothing unless the given cursor is the current one, so destroying another cursor keeps
    // the focus.
    if (m_current == cursor)
        m_current = nullptr;
}

LCursor* LCrsGroup::FindLeft(LCursor* start)
{
    return FindNeighbour(start, DIR_LEFT);
}

LCursor* LCrsGroup::FindRight(LCursor* start)
{
    return FindNeighbour(start, DIR_RIGHT);
}

LCursor* LCrsGroup::FindUp(LCursor* start)
{
    return FindNeighbour(start, DIR_UP);
}

LCursor* LCrsGroup::FindDown(LCursor* start)
{
    return FindNeighbour(start, DIR_DOWN);
}

LCursor* LCrsGroup::FindNeighbour(LCursor* start, Direction direction)
{
    const CRect s = start ? start->GetRect() : CRect();
    const bool horizontal = direction == DIR_LEFT || direction == DIR_RIGHT;
    // Offset across the direction costs ten times offset along it. Going right from (0,0), a
    // cursor at (100,0) scores 100, while one at (60,30) scores 60 + 300 = 360.
    const long long wx = horizontal ? 1 : 10;
    const long long wy = horizontal ? 10 : 1;

    LCursor* best = nullptr;
    long long bestD = 0;
    long long bestE = 0;
    for (LObjLinkerNode* node = m_cursors.GetHead(); node; node = node->GetNext()) {
        LCursor* c = LObjLinker<LCursor>::FromNode(node);
        if (c == start || !c->IsSelectable())
            continue;
        const CRect r = c->GetRect();
        bool inDirection = false;
        // Only left or top edges are compared, and strictly, so a cursor whose edge is level with
        // the start is not a candidate.
        switch (direction) {
        case DIR_LEFT: inDirection = r.left < s.left; break;
        case DIR_RIGHT: inDirection = r.left > s.left; break;
        case DIR_UP: inDirection = r.top < s.top; break;
        case DIR_DOWN: inDirection = r.top > s.top; break;
        }
        if (!inDirection)
            continue;
        const long long ax = std::llabs(static_cast<long long>(r.left) - s.left);
        const long long ay = std::llabs(static_cast<long long>(r.top) - s.top);
        const bool overlapX = std::max(r.left, s.left) < std::min(r.right, s.right);
        const bool overlapY = std::max(r.top, s.top) < std::min(r.bottom, s.bottom);
        const long long d = wx * ax + wy * ay;
        // Like d, but an axis on which the two rectangles overlap costs nothing. Going right,
        // offsets of 100 and 5 with vertical overlap give d = 150 and e = 100.
        const long long e = wx * (overlapX ? 0 : ax) + wy * (overlapY ? 0 : ay);
        if (!best || d < bestD || e < bestE) {
            best = c;
            bestD = d;
            bestE = e;
        }
    }
    return best;
}

bool LCrsGroup::OnKeyDown(LONG& key)
{
    // Any bit set in 8 to 15 rejects the key, so the switch below in effect compares the low byte.
    if (!m_arrowKeys || (key & 0xFF00) != 0)
        return false;
    LCursor* next = nullptr;
    switch (key & 0xFFFF) {
    case LKEY_UP: next = FindUp(m_current); break;
    case LKEY_DOWN: next = FindDown(m_current); break;
    case LKEY_LEFT: next = FindLeft(m_current); break;
    case LKEY_RIGHT: next = FindRight(m_current); break;
    default: return false;
    }
    // With no neighbour the current cursor stays; passing null on would clear it.
    if (next)
        SetCurrent(next);
    return false;
}
