// The root pane window: the off-screen pane window that fills a frame
// window or dialog and shows its pane tree. It holds the keyboard focus
// state of the tree (cursor group, key handlers), the tool tip, and the one
// active popup editor of its window. UI thread only.
#pragma once

#include <memory>

#include "panes/LCursor.h"
#include "panes/LKeyManager.h"
#include "panes/LWinWndForPane.h"

class LPopupEdit;
class LToolTip;

class LPaneRoot : public LPaneOffScrWinWnd {
public:
    // The owner window is also the window's parent; without a buffer size
    // the buffer takes the pane's. The buffer follows the pane's size.
    LPaneRoot(CWnd* ownerWnd, const RECT& rect, const SIZE* bufferSize = nullptr);
    // The tree goes first, while the group, key handlers and tool tip stand.
    ~LPaneRoot() override;

    // The focus cursor, its group, the key handlers in order of
    // registration, the owner window when it is a key handler; the first
    // that takes the key ends it.
    virtual bool DispatchKeyDown(LONG& key);
    virtual bool DispatchKeyUp(LONG& key);
    // 1 wait, 2 size west-east, 3 size north-south; false for anything else
    // or a shape that cannot be loaded.
    virtual bool SetCursorShape(int type);

    LCrsGroup* GetCrsGroup() const override;
    // Grows the buffer to the pane's size (it never shrinks).
    void OnBufferResized() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The cursor's group becomes the active one and the cursor its current.
    bool SetFocusCursor(LCursor* cursor);
    // No current cursor in any group; the active group stays.
    void ClearCursors();
    void AddKeyHandler(LKeyHandler* handler);
    void AddCrsGroup(LCrsGroup* group);
    void AddToolTip(LToolTip* tip);
    // Shows the text in the root's tool tip; null hides it.
    void ShowToolTip(LPCSTR text);

    LObjLinkerAnchor& GetKeyHandlers() { return m_keyHandlers; }
    LObjLinkerAnchor& GetToolTips() { return m_toolTips; }
    LObjLinkerAnchor& GetCrsGroups() { return m_groups; }
    LToolTip* GetToolTip() const { return m_toolTip.get(); }
    CWnd* GetOwnerWnd() const { return m_ownerWnd; }
    LCrsGroup* GetActiveGroup() const { return m_activeGroup; }
    void SetActiveGroup(LCrsGroup* group) { m_activeGroup = group; }
    LPopupEdit* GetActivePopupEdit() const { return m_activeEdit; }
    void SetActivePopupEdit(LPopupEdit* editor) { m_activeEdit = editor; }

protected:
    afx_msg void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT vk, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    template <bool Down>
    bool Dispatch(LONG& key);

    // Declared before the group and the tool tip, which leave them when they go.
    LObjLinkerAnchor m_groups;
    LObjLinkerAnchor m_keyHandlers;
    LObjLinkerAnchor m_toolTips;
    CWnd* m_ownerWnd;
    LCrsGroup* m_activeGroup = nullptr;
    LPopupEdit* m_activeEdit = nullptr;
    mutable LCrsGroup m_group;
    std::unique_ptr<LToolTip> m_toolTip;
};
