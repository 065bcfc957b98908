/*
 * Feeds the keyboard, cursor and tool tip messages of one window into its pane tree. A key message
 * becomes a key code with modifiers and goes to g_keyManager, and the window's default handling
 * runs when the send returns false. The DispatchKey functions offer a code to one candidate after
 * another until one takes it, beginning with the group that SetFocusCursor made active. The
 * destructor detaches the key handlers and the popup editor instead of deleting them.
 */
#include "panes/LPaneRoot.h"

#include "panes/LPopupEdit.h"
#include "panes/LToolTip.h"

LPaneRoot::LPaneRoot(CWnd* ownerWnd, const RECT& rect, const SIZE* bufferSize)
    : LPaneOffScrWinWnd(rect, ownerWnd), m_ownerWnd(ownerWnd), m_group(this),
      m_toolTip(std::make_unique<LToolTip>(this, &m_toolTips))
{
    SetRootField(this);
    // Has to come before the buffer is sized: a size already set keeps the pane's own from being
    // taken.
    if (bufferSize)
        SetBufferSize(*bufferSize);
    SetFollowSize(true);
}

LPaneRoot::~LPaneRoot()
{
    DestroyChildren();
    // The handlers are only unlinked, and they lose their pointer to this root so that none is
    // left dangling.
    while (LObjLinkerNode* node = m_keyHandlers.GetHead()) {
        m_keyHandlers.Remove(node);
        LObjLinker<LKeyHandler>::FromNode(node)->SetOwnerRoot(nullptr);
    }
    if (m_activeEdit) {
        m_activeEdit->SetRoot(nullptr);
        m_activeEdit = nullptr;
    }
    m_toolTip.reset();
}

BEGIN_MESSAGE_MAP(LPaneRoot, LPaneOffScrWinWnd)
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CHAR()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

LCrsGroup* LPaneRoot::GetCrsGroup() const
{
    return &m_group;
}

void LPaneRoot::OnBufferResized()
{
    // The recorded size follows the pane both ways while the port only grows: shrinking from 800
    // by 600 to 400 by 300 records 400 by 300 and leaves the larger port.
    const CSize size(GetWidth(), GetHeight());
    SetBufferSize(size);
    GetBufferPort()->GrowToFit(size);
}

template <bool Down>
bool LPaneRoot::Dispatch(LONG& key)
{
    // The key goes by reference, so a handler that declines it can still change it for the next
    // one.
    auto offer = [&key](LKeyHandler* handler) { return Down ? handler->OnKeyDown(key) : handler->OnKeyUp(key); };
    if (m_activeGroup) {
        // A group with no current cursor is passed over, and the key goes straight to the list.
        if (LCursor* cursor = m_activeGroup->GetCurrent()) {
            if (offer(cursor))
                return true;
            if (offer(m_activeGroup))
                return true;
        }
    }
    // A handler may leave the list while it is offered the key.
    for (LObjLinkerNode* node = m_keyHandlers.WalkFirst(); node; node = m_keyHandlers.WalkNext())
        if (offer(LObjLinker<LKeyHandler>::FromNode(node)))
            return true;
    if (LKeyHandler* owner = dynamic_cast<LKeyHandler*>(m_ownerWnd))
        return offer(owner);
    return false;
}

bool LPaneRoot::DispatchKeyDown(LONG& key)
{
    return Dispatch<true>(key);
}

bool LPaneRoot::DispatchKeyUp(LONG& key)
{
    return Dispatch<false>(key);
}

bool LPaneRoot::SetCursorShape(int type)
{
    LPCSTR id = nullptr;
    switch (type) {
    case LCURSOR_WAIT: id = IDC_WAIT; break;
    case LCURSOR_SIZEWE: id = IDC_SIZEWE; break;
    case LCURSOR_SIZENS: id = IDC_SIZENS; break;
    default: return false;
    }
    // System cursors loaded with a null instance are shared and must not be destroyed.
    HCURSOR cursor = ::LoadCursor(nullptr, id);
    if (!cursor)
        return false;
    ::SetCursor(cursor);
    return true;
}

bool LPaneRoot::SetFocusCursor(LCursor* cursor)
{
    if (!cursor || !cursor->IsSelectable() || !cursor->GetGroup())
        return false;
    LCrsGroup* previous = m_activeGroup;
    // Switched before SetCurrent and put back when the group refuses the cursor, so a failed call
    // leaves the active group as it was.
    m_activeGroup = cursor->GetGroup();
    if (!m_activeGroup->SetCurrent(cursor)) {
        m_activeGroup = previous;
        return false;
    }
    // The cursor of the group left behind is not dropped here; it only updates its state now that
    // another group is active.
    if (previous && previous != m_activeGroup)
        if (LCursor* old = previous->GetCurrent())
            old->UpdateState();
    return true;
}

void LPaneRoot::ClearCursors()
{
    auto clear = [](LCrsGroup* group) {
        // Fetched before the drop and updated after it, when it is no longer the current one.
        LCursor* old = group->GetCurrent();
        group->DropCurrent(old);
        if (old)
            old->UpdateState();
    };
    clear(&m_group);
    m_groups.Walk<LCrsGroup>(clear);
}

void LPaneRoot::AddKeyHandler(LKeyHandler* handler)
{
    if (!handler)
        return;
    // Unlinking first lets a handler move here from another root; adding it again to this one
    // moves it to the tail.
    handler->UnlinkKeyHandler();
    m_keyHandlers.AddTail(static_cast<LObjLinker<LKeyHandler>*>(handler));
    handler->SetOwnerRoot(this);
}

void LPaneRoot::AddCrsGroup(LCrsGroup* group)
{
    if (group)
        m_groups.AddTail(static_cast<LObjLinker<LCrsGroup>*>(group));
}

void LPaneRoot::AddToolTip(LToolTip* tip)
{
    if (tip)
        m_toolTips.AddTail(static_cast<LObjLinker<LToolTip>*>(tip));
}

void LPaneRoot::ShowToolTip(LPCSTR text)
{
    if (!m_toolTip)
        return;
    if (!text) {
        m_toolTip->SetShown(false);
        return;
    }
    m_toolTip->SetTipText(text);
    if (m_toolTip->IsShown())
        m_toolTip->UpdateTipText(text, this, 0);
    m_toolTip->SetShown(true);
}

BOOL LPaneRoot::PreTranslateMessage(MSG* msg)
{
    m_toolTips.Walk<LToolTip>([msg](LToolTip* tip) { tip->RelayEvent(msg); });
    return LPaneOffScrWinWnd::PreTranslateMessage(msg);
}

void LPaneRoot::OnKeyDown(UINT vk, UINT, UINT)
{
    LONG key = g_keyManager.WithModifiers(g_keyManager.VirtualKeyToKeyCode(vk));
    if (!g_keyManager.SendKeyDown(this, key))
        Default();
}

void LPaneRoot::OnKeyUp(UINT vk, UINT, UINT)
{
    LONG key = g_keyManager.WithModifiers(g_keyManager.VirtualKeyToKeyCode(vk));
    if (!g_keyManager.SendKeyUp(this, key))
        Default();
}

void LPaneRoot::OnChar(UINT ch, UINT, UINT)
{
    // Characters take the key-down path too, so one keystroke can reach the handlers twice, as a
    // virtual key and as a character.
    LONG key = g_keyManager.WithModifiers(g_keyManager.CharToKeyCode(ch));
    if (!g_keyManager.SendKeyDown(this, key))
        Default();
}

BOOL LPaneRoot::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    LMouseHandler* hover = LMouseHandler::GetHoverHandler();
    if (hitTest == static_cast<UINT>(HTCLIENT) && hover) {
        // The message carries no position, so the pointer is read in screen coordinates, turned to
        // client ones and then to the handler's own.
        POINT p{0, 0};
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        if (SetCursorShape(hover->GetCursorType(hover->PointToLocal(p))))
            return TRUE;
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}
