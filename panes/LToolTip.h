// The tool tip of a pane tree: one per root pane window, whose root sets its
// text and shows or hides it as the hover changes. The tip window is made on
// first use, over the root's host window as one tool for the whole window.
#pragma once

#include "foundation/LObjLinker.h"
#include "foundation/LVariString.h"
#include "platform/commctrl.h"

class LPane;

class LToolTip : public CToolTipCtrl, public LObjLinker<LToolTip> {
public:
    // shownList: the root's list of shown tool tips (null: none to join).
    explicit LToolTip(LPane* owner, LObjLinkerAnchor* shownList = nullptr);
    ~LToolTip() override;

    virtual void Hide();
    virtual bool CreateTip();

    // Nothing without a root or when the state does not change; a tip
    // window that cannot be made is tried again on the next call.
    void SetShown(bool shown);
    void SetTipText(LPCSTR text) { m_text = text; }
    LPCSTR GetTipText() const { return m_text.GetText(); }
    bool IsCreated() const { return m_created != 0; }
    bool IsShown() const { return m_shown != 0; }

private:
    // The window whose tool shows the text.
    CWnd* GetToolWnd() const;

    LPane* m_owner;
    LObjLinkerAnchor* m_shownList;
    BYTE m_created = 0;
    BYTE m_shown = 0;
    LVariString m_text;
};
