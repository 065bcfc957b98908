/*
 * Turns typed characters and Windows virtual keys into the toolkit's key codes and hands them to a
 * root. The result of either translation can pass through WithModifiers before SendKeyDown or
 * SendKeyUp gives it to the root's dispatch. A key handler joins its root's list when constructed
 * and leaves it when destroyed.
 */
#include "panes/LKeyManager.h"

#include "panes/LPaneRoot.h"
#include "platform/winuser.h"

LKeyManager g_keyManager;

namespace {

// Searched from the top until a negative key code; zero cannot end it because LKEY_UP is 0. Enter
// and Escape are absent, as they come from characters.
constexpr _key_code_entry kKeyTable[] = {
    {static_cast<int32_t>(VK_SHIFT), 0, LKEY_SHIFT},
    {static_cast<int32_t>(VK_CONTROL), 0, LKEY_CONTROL},
    {static_cast<int32_t>(VK_PRIOR), 0, LKEY_PAGEUP},
    {static_cast<int32_t>(VK_NEXT), 0, LKEY_PAGEDOWN},
    {static_cast<int32_t>(VK_UP), 0, LKEY_UP},
    {static_cast<int32_t>(VK_DOWN), 0, LKEY_DOWN},
    {static_cast<int32_t>(VK_LEFT), 0, LKEY_LEFT},
    {static_cast<int32_t>(VK_RIGHT), 0, LKEY_RIGHT},
    {static_cast<int32_t>(VK_BACK), 0, LKEY_BACKSPACE},
    {static_cast<int32_t>(VK_DELETE), 0, LKEY_DELETE},
    {static_cast<int32_t>(VK_F1), 0, LKEY_F1 + 0},
    {static_cast<int32_t>(VK_F2), 0, LKEY_F1 + 1},
    {static_cast<int32_t>(VK_F3), 0, LKEY_F1 + 2},
    {static_cast<int32_t>(VK_F4), 0, LKEY_F1 + 3},
    {static_cast<int32_t>(VK_F5), 0, LKEY_F1 + 4},
    {static_cast<int32_t>(VK_F6), 0, LKEY_F1 + 5},
    {static_cast<int32_t>(VK_F7), 0, LKEY_F1 + 6},
    {static_cast<int32_t>(VK_F8), 0, LKEY_F1 + 7},
    {static_cast<int32_t>(VK_F9), 0, LKEY_F1 + 8},
    {static_cast<int32_t>(VK_F10), 0, LKEY_F1 + 9},
    {static_cast<int32_t>(VK_F11), 0, LKEY_F1 + 10},
    {static_cast<int32_t>(VK_F12), 0, LKEY_F1 + 11},
    {0, -1, -1},
};

}  // namespace

const _key_code_entry* LKeyManager::GetKeyTable() const
{
    return kKeyTable;
}

LONG LKeyManager::CharToKeyCode(UINT ch) const
{
    // The program takes ANSI characters: one byte each.
    const LONG c = static_cast<LONG>(ch & 0xFF);
    if (c == 13)
        return LKEY_ENTER;
    if (c == 27)
        return LKEY_ESCAPE;
    // The letter A, 65, becomes 1024 + 65 = 1089.
    return LKEY_CHAR + c;
}

LONG LKeyManager::VirtualKeyToKeyCode(UINT vk) const
{
    for (const _key_code_entry* e = GetKeyTable(); e->keyCode >= 0; ++e)
        if (static_cast<UINT>(e->virtualKey) == vk)
            return e->keyCode;
    return LKEY_NONE;
}

bool LKeyManager::SendKeyDown(LPaneRoot* root, LONG& key)
{
    if (!root || key == LKEY_NONE)
        return false;
    return root->DispatchKeyDown(key);
}

bool LKeyManager::SendKeyUp(LPaneRoot* root, LONG& key)
{
    if (!root || key == LKEY_NONE)
        return false;
    return root->DispatchKeyUp(key);
}

bool LKeyManager::IsShiftDown() const
{
    // The top bit says whether the key is down at this moment.
    return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
}

bool LKeyManager::IsControlDown() const
{
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
}

// The modifier bits lie above the key code: F5 is 772 (0x304), with Shift it becomes 0x20304, and
// GetKeyCode still returns 772.
LONG LKeyManager::WithModifiers(LONG code) const
{
    if (code == LKEY_NONE)
        return code;
    if (IsShiftDown())
        code |= LKEY_MOD_SHIFT;
    if (IsControlDown())
        code |= LKEY_MOD_CONTROL;
    return code;
}

// ---------------------------------------------------------------------------

LKeyHandler::LKeyHandler(LPaneRoot* ownerRoot) : m_ownerRoot(ownerRoot)
{
    if (m_ownerRoot)
        m_ownerRoot->GetKeyHandlers().AddTail(static_cast<LObjLinker<LKeyHandler>*>(this));
}

LKeyHandler::~LKeyHandler()
{
    UnlinkKeyHandler();
}

bool LKeyHandler::OnKeyDown(LONG&)
{
    return false;
}

bool LKeyHandler::OnKeyUp(LONG&)
{
    return false;
}

// Asks the node which list holds it instead of going through m_ownerRoot, so it works after
// SetOwnerRoot and does nothing when already unlinked.
void LKeyHandler::UnlinkKeyHandler()
{
    LObjLinker<LKeyHandler>* node = this;
    if (LObjLinkerAnchor* list = node->GetList())
        list->Remove(node);
}
