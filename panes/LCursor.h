// Keyboard focus among panes: a cursor is a focus position owned by one
// pane, collected in the cursor group of its root; the cursor of the root's
// active group that is its group's current one has the focus. Listeners are
// told when a cursor's state changes (panes draw their focus from it).
// UI thread only.
#pragma once

#include "foundation/LObjLinker.h"
#include "panes/LKeyManager.h"
#include "platform/wingdi.h"

class LCrsGroup;
class LCursor;
class LPane;
class LPaneRoot;

class LCursorListener : public LObjLinker<LCursorListener> {
public:
    LCursorListener() = default;
    LCursorListener(const LCursorListener&) = delete;
    LCursorListener& operator=(const LCursorListener&) = delete;
    ~LCursorListener() override;

    virtual void OnCursorChanged() {}

    // Leaves the watched cursor's list and joins the new one's (null: none).
    void SetCursor(LCursor* cursor);
    LCursor* GetCursor() const { return m_cursor; }

private:
    friend class LCursor;

    LCursor* m_cursor = nullptr;
};

// Cursor states (GetState).
enum : int {
    LCURSOR_STATE_NONE = 0,
    LCURSOR_STATE_FOCUS = 1,          // current in the root's active group
    LCURSOR_STATE_GROUP_CURRENT = 2,  // current in its group while another group is active
    LCURSOR_STATE_UNSELECTABLE = 3,
};

class LCursor : public LKeyHandler, public LCursorListener, public LObjLinker<LCursor> {
public:
    // Joins the cursor group of the pane's tree, at the tail, when there is one.
    explicit LCursor(LPane* pane);
    ~LCursor() override;

    bool OnKeyDown(LONG& key) override;
    bool OnKeyUp(LONG& key) override;
    virtual bool IsSelectable() const { return m_selectable; }
    // The pane's rectangle in the coordinates of the tree's top pane.
    virtual CRect GetRect() const;
    virtual int GetState() const;
    // Queues a redraw of the pane.
    virtual void Redraw();
    virtual bool OnMouseWheel(CPoint point, int axis, double notches);

    // Its own state hook: redraw, then the listeners.
    void OnCursorChanged() override;

    bool HasFocus() const;
    bool IsGroupCurrent() const;
    void NotifyListeners();
    // Takes the focus away when the cursor has it but is no longer selectable.
    void CheckSelectable();
    // Recomputes the state; a changed one is stored and announced.
    void UpdateState();

    void SetSelectable(bool selectable) { m_selectable = selectable; }
    LPane* GetPane() const { return m_pane; }
    LCrsGroup* GetGroup() const { return m_group; }
    int GetCachedState() const { return m_state; }
    const LObjLinkerAnchor& GetListeners() const { return m_listeners; }

private:
    friend class LCrsGroup;
    friend class LCursorListener;

    LPane* m_pane;
    int m_state = LCURSOR_STATE_NONE;
    bool m_selectable = true;
    LCrsGroup* m_group = nullptr;
    LObjLinkerAnchor m_listeners;
};

// The cursors of one root (every root has exactly one in this program).
class LCrsGroup : public LObjLinker<LCrsGroup>, public LKeyHandler {
public:
    enum Direction { DIR_LEFT, DIR_RIGHT, DIR_UP, DIR_DOWN };

    explicit LCrsGroup(LPaneRoot* root);
    ~LCrsGroup() override;

    // Refuses a cursor that is not selectable; null clears the current one.
    virtual bool SetCurrent(LCursor* cursor);
    virtual LCursor* FindLeft(LCursor* start);
    virtual LCursor* FindRight(LCursor* start);
    virtual LCursor* FindUp(LCursor* start);
    virtual LCursor* FindDown(LCursor* start);
    // Arrow keys move the current cursor while the arrow-key flag is on;
    // the key always goes on to the other handlers.
    bool OnKeyDown(LONG& key) override;

    // The nearest selectable cursor in a direction from the start, or null.
    LCursor* FindNeighbour(LCursor* start, Direction direction);

    LCursor* GetCurrent() const { return m_current; }
    // Forgets the current cursor without telling anybody.
    void DropCurrent(LCursor* cursor);
    bool GetArrowKeys() const { return m_arrowKeys; }
    void SetArrowKeys(bool on) { m_arrowKeys = on; }
    LPaneRoot* GetRoot() const { return m_root; }
    LObjLinkerAnchor& GetCursors() { return m_cursors; }

private:
    friend class LCursor;

    bool m_arrowKeys = false;
    LCursor* m_current = nullptr;
    LPaneRoot* m_root;
    LObjLinkerAnchor m_cursors;
};
