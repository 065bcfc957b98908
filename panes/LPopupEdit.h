// The in-place text editor of a pane window, as far as the windows use it:
// a root holds at most one active editor, which a left press leaves, a right
// press cancels, and which takes the wheel and colours itself while open.
#pragma once

#include "platform/wingdi.h"

class LPaneRoot;

class LPopupEdit {
public:
    LPopupEdit() = default;
    LPopupEdit(const LPopupEdit&) = delete;
    LPopupEdit& operator=(const LPopupEdit&) = delete;
    // Stops being its root's active editor.
    virtual ~LPopupEdit();

    // Ends the edit keeping the text (the owner commits unless it says otherwise).
    virtual void Leave() = 0;
    // Ends the edit dropping the text.
    virtual void Cancel() = 0;
    // Takes the wheel while open, so that nothing scrolls under it.
    virtual bool OnMouseWheel(CPoint point, int axis, double notches) = 0;
    // Sets the control's colours; may answer its own brush.
    virtual void OnCtlColor(CDC* dc, HBRUSH& brush) = 0;

    LPaneRoot* GetRoot() const { return m_root; }
    void SetRoot(LPaneRoot* root) { m_root = root; }

private:
    LPaneRoot* m_root = nullptr;
};
