/*
 * Shows one text tip over the host window of a pane tree. SetShown makes the tip window on first
 * use, joins the shown list and pushes the stored text to the tool; hiding blanks the text and
 * leaves the list, but keeps the window for next time.
 */
#include "panes/LToolTip.h"

#include "panes/LPane.h"

LToolTip::LToolTip(LPane* owner, LObjLinkerAnchor* shownList) : m_owner(owner), m_shownList(shownList) {}

LToolTip::~LToolTip()
{
    if (GetList())
        GetList()->Remove(static_cast<LObjLinker<LToolTip>*>(this));
    if (m_created && GetSafeHwnd())
        DestroyWindow();
}

CWnd* LToolTip::GetToolWnd() const
{
    CWnd* owner = GetOwner();
    return owner ? owner : GetParent();
}

bool LToolTip::CreateTip()
{
    const LPane* top = m_owner;
    while (top->GetParent())
        top = top->GetParent();
    CWnd* host = top->GetHostWnd();
    if (!host)
        return false;
    if (!Create(host, 0))
        return false;
    AddTool(host, LPSTR_TEXTCALLBACK, nullptr, 0);
    return true;
}

void LToolTip::Hide()
{
    if (!m_shown)
        return;
    UpdateTipText("", GetToolWnd(), 0);
    Pop();
}

void LToolTip::SetShown(bool shown)
{
    if (!m_owner || !m_owner->GetRoot() || shown == (m_shown != 0))
        return;
    if (!m_created) {
        if (!CreateTip())
            return;
        m_created = 1;
    }
    if (shown) {
        m_shown = 1;
        if (m_shownList)
            m_shownList->AddTail(static_cast<LObjLinker<LToolTip>*>(this));
        Activate(TRUE);
        // Text stored while the tip is already visible reaches the window only here, on the next
        // change from hidden to shown.
        UpdateTipText(m_text.GetText(), GetToolWnd(), 0);
        // The message being handled starts the control's timing at once.
        if (const MSG* current = CWnd::GetCurrentMessage()) {
            MSG copy = *current;
            RelayEvent(&copy);
        }
    } else {
        // Hide returns early once m_shown is 0, so the flag is cleared last.
        Hide();
        Activate(FALSE);
        if (GetList())
            GetList()->Remove(static_cast<LObjLinker<LToolTip>*>(this));
        m_shown = 0;
    }
}
