// CMenu, owner drawing and TrackPopupMenu over the menu table.
#include "platform/menu_internal.h"

namespace {

// Shows pop-up menus and lets owner-drawn items size and paint themselves. TrackPopupMenu checks
// the handle, takes the capture, measures the tree and hands a session to g_runner, or to the Qt
// menu when none is set. The runner reads and paints items through that session, and the id it
// returns goes to the caller or is posted to the owner. A CMenu and its menu are tied together
// through the table entry, so either can be found from the other.
PlatformMenuRunner* g_runner = nullptr;

// Measures every owner-drawn item of the menu tree that has no size yet.
void MeasureTree(HMENU menu, HWND owner, int depth)
{
    PlatformMenuData* m = PlatformMenuFind(menu);
    // The depth limit ends the walk when menus contain each other; AppendMenuA refuses only a menu
    // put directly into itself.
    if (!m || depth > 32)
        return;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        PlatformMenuItemData& item = m->items[i];
        if ((item.flags & MF_OWNERDRAW) && item.measured.cx == 0 && item.measured.cy == 0) {
            MEASUREITEMSTRUCT mis{ODT_MENU, 0, item.id, 0, 0, item.itemData};
            PlatformMenuMeasureByOwner(owner, &mis);
            // The owner window is asked first, the CMenu when both sizes are still zero. If
            // neither sets a size, the item stays 0 by 0 and is measured again next time.
            if (mis.itemWidth == 0 && mis.itemHeight == 0) {
                if (CMenu* object = CMenu::FromHandle(menu))
                    object->MeasureItem(&mis);
            }
            // The owner may have changed the menu meanwhile.
            m = PlatformMenuFind(menu);
            if (!m || i >= m->items.size())
                return;
            // Written through the new pointer, since item may refer to storage the vector has
            // given up during the callback.
            m->items[i].measured = SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
        }
        if (m->items[i].submenu)
            MeasureTree(m->items[i].submenu, owner, depth + 1);
        m = PlatformMenuFind(menu);
        if (!m)
            return;
    }
}

}  // namespace

PlatformMenuRunner* PlatformSetMenuRunner(PlatformMenuRunner* runner)
{
    PlatformMenuRunner* previous = g_runner;
    g_runner = runner;
    return previous;
}

int PlatformMenuSession::ItemCount(HMENU menu) const { return GetMenuItemCount(menu); }

bool PlatformMenuSession::GetItem(HMENU menu, int pos, Item* item) const
{
    const PlatformMenuData* m = PlatformMenuFind(menu);
    if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size())
        return false;
    // Copies the entry, so the caller's Item stays usable when the menu is changed or destroyed
    // later.
    const PlatformMenuItemData& d = m->items[pos];
    *item = Item{d.flags, d.id, d.text, d.submenu, d.itemData, d.measured};
    return true;
}

bool PlatformMenuSession::PaintItem(HMENU menu, int pos, bool selected, HDC dc, const RECT& rect) const
{
    Item item;
    if (!GetItem(menu, pos, &item) || !dc)
        return false;
    UINT state = selected ? ODS_SELECTED : 0;
    if (item.flags & MF_CHECKED)
        state |= ODS_CHECKED;
    if (item.flags & MF_GRAYED)
        state |= ODS_GRAYED;
    if (item.flags & MF_DISABLED)
        state |= ODS_DISABLED;
    if (item.flags & MF_OWNERDRAW) {
        CMenu* object = CMenu::FromHandle(menu);
        if (!object)
            return false;
        DRAWITEMSTRUCT dis{ODT_MENU, 0, item.id, selected ? UINT(ODA_SELECT) : UINT(ODA_DRAWENTIRE), state,
                           reinterpret_cast<HWND>(menu), dc, rect, item.itemData};
        // A menu without an attached CMenu gets FromHandle's temporary one, whose DrawItem is
        // empty: nothing is painted, yet the result is true.
        object->DrawItem(&dis);
        return true;
    }
    // Plain items: text on the menu colours, inverted when selected.
    const COLORREF back = selected ? RGB(0, 0, 128) : RGB(255, 255, 255);
    // Greyed or disabled wins over selected, so such an item keeps grey text even on the dark
    // selection.
    const COLORREF fore = (item.flags & (MF_GRAYED | MF_DISABLED)) ? RGB(128, 128, 128)
                          : selected                             ? RGB(255, 255, 255)
                                                                 : RGB(0, 0, 0);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    if (!(item.flags & MF_SEPARATOR) && !item.text.empty()) {
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, fore);
        // "Name\tShortcut": the shortcut right-aligned, as menus show them.
        const std::string::size_type tab = item.text.find('\t');
        const std::string label = item.text.substr(0, tab);
        TextOut(dc, rect.left + 16, rect.top + 2, label.c_str(), static_cast<int>(label.size()));
        if (tab != std::string::npos) {
            const std::string keys = item.text.substr(tab + 1);
            SIZE extent{};
            GetTextExtentPoint32(dc, keys.c_str(), static_cast<int>(keys.size()), &extent);
            // With rect.right at 200 and keys 40 wide, the text starts at 200 - 12 - 40 = 148.
            TextOut(dc, rect.right - 12 - extent.cx, rect.top + 2, keys.c_str(), static_cast<int>(keys.size()));
        }
        SelectObject(dc, oldFont);
    }
    return true;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!PlatformMenuFind(menu))
        return FALSE;
    PlatformMenuTakeCapture();
    MeasureTree(menu, owner, 0);
    const PlatformMenuSession session(menu, owner, POINT{x, y}, flags);
    const UINT chosen = g_runner ? g_runner->Run(session) : PlatformRunQtMenu(session);
    // The id goes straight to the caller and no command is posted; 0 means nothing was chosen.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen != 0)
        PlatformMenuPostCommand(owner, chosen);
    return chosen != 0;
}

CMenu::~CMenu()
{
    // A temporary object belongs to its table entry, so its end must not destroy the menu.
    if (m_hMenu && !m_temporary)
        DestroyMenu();
}

BOOL CMenu::Attach(HMENU menu)
{
    PlatformMenuData* m = PlatformMenuFind(menu);
    if (!m || m_hMenu)
        return FALSE;
    m_hMenu = menu;
    m->object = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    // A temporary object is not stored in m->object, and another CMenu may be, so the link is
    // cleared only when it points here.
    if (PlatformMenuData* m = PlatformMenuFind(menu); m && m->object == this)
        m->object = nullptr;
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::DestroyMenu()
{
    // For a temporary object the global DestroyMenu deletes this very object, so nothing of it may
    // be used after that call.
    HMENU menu = Detach();
    return menu ? ::DestroyMenu(menu) : FALSE;
}

// Prefers the attached object. Otherwise it makes one temporary CMenu per menu and returns the
// same one on later calls; that pointer lasts until the menu is destroyed.
CMenu* CMenu::FromHandle(HMENU menu)
{
    PlatformMenuData* m = PlatformMenuFind(menu);
    if (!m)
        return nullptr;
    if (m->object)
        return m->object;
    if (!m->temporary) {
        m->temporary = std::make_unique<CMenu>();
        m->temporary->m_hMenu = menu;
        m->temporary->m_temporary = true;
    }
    return m->temporary.get();
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
