// The menu handle table: every menu's items, by a checked 32-bit handle.
#include "platform/menu_internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Keeps the menus in one process-wide map from handle to PlatformMenuData and implements the Win32
// menu calls on it. The calls turn an HMENU into a 32-bit value and look it up, so a stale handle
// fails instead of being followed. Submenus are held by handle, not nested, so a pop-up can be
// gone while its parent's item remains. Map entries stay in place as others come and go, but a
// pointer to an item may be lost as soon as its menu gains another.
struct Table {
    std::map<std::uint32_t, PlatformMenuData> menus;
    // Handles are never reused, so a stale one stays invalid for the run.
    // Above 0xFFFF: never equal to a command id.
    std::uint32_t next = 0x00100000;
};

Table& TheTable()
{
    // Built on first use, so menus may be made during the static initialisation of other files.
    static Table table;
    return table;
}

HMENU NewMenu(bool bar)
{
    Table& t = TheTable();
    // After 0xFFFFFFFF the counter wraps to 0, and from then on no menu is made.
    if (t.next == 0)
        return nullptr;   // 32-bit handle space used up
    const std::uint32_t h = t.next++;
    t.menus[h].bar = bar;
    return PlatformMenuHandle(h);
}

// The item named by command (searching submenus depth first) or position.
PlatformMenuItemData* FindItem(HMENU menu, UINT item, UINT flags, int depth = 0)
{
    PlatformMenuData* m = PlatformMenuFind(menu);
    if (!m || depth > 32)
        return nullptr;
    // A position counts in this menu alone; submenus are not searched.
    if (flags & MF_BYPOSITION)
        return item < m->items.size() ? &m->items[item] : nullptr;
    for (PlatformMenuItemData& it : m->items) {
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item)
            return &it;
        if (it.flags & MF_POPUP) {
            // A pop-up's id is its submenu's handle value, which lies above the command ids, so a
            // command id does not match here.
            if (it.id == item)
                return &it;
            if (PlatformMenuItemData* found = FindItem(it.submenu, item, flags, depth + 1))
                return found;
        }
    }
    return nullptr;
}

void Destroy(std::uint32_t h, int depth)
{
    Table& t = TheTable();
    auto it = t.menus.find(h);
    if (it == t.menus.end() || depth > 32)
        return;
    // The submenu handles are copied and the entry erased before the recursion, so menus that
    // contain each other end it: the second visit finds nothing.
    std::vector<HMENU> subs;
    for (const PlatformMenuItemData& item : it->second.items)
        if (item.submenu)
            subs.push_back(item.submenu);
    CMenu* own = it->second.object;
    std::unique_ptr<CMenu> temp = std::move(it->second.temporary);
    t.menus.erase(it);
    // Clearing m_hMenu keeps the CMenu destructor from destroying the handle a second time; temp
    // itself is deleted on return.
    if (own)
        own->m_hMenu = nullptr;
    if (temp)
        temp->m_hMenu = nullptr;
    for (HMENU sub : subs)
        Destroy(PlatformMenuValue(sub), depth + 1);
}

}  // namespace

std::uint32_t PlatformMenuValue(HMENU menu)
{
    const auto v = reinterpret_cast<std::uintptr_t>(menu);
    // A wider value is not cut down: 0x100100000 gives 0, not the first handle 0x00100000.
    return v <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(v) : 0;
}

HMENU PlatformMenuHandle(std::uint32_t value)
{
    return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(value));
}

PlatformMenuData* PlatformMenuFind(HMENU menu)
{
    const std::uint32_t h = PlatformMenuValue(menu);
    if (h == 0)
        return nullptr;
    auto& menus = TheTable().menus;
    const auto it = menus.find(h);
    return it == menus.end() ? nullptr : &it->second;
}

HMENU CreateMenu() { return NewMenu(true); }
HMENU CreatePopupMenu() { return NewMenu(false); }

BOOL IsMenu(HMENU menu) { return PlatformMenuFind(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu)
{
    if (!PlatformMenuFind(menu))
        return FALSE;
    Destroy(PlatformMenuValue(menu), 0);
    return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item)
{
    PlatformMenuData* m = PlatformMenuFind(menu);
    if (!m)
        return FALSE;
    PlatformMenuItemData data;
    data.flags = flags;
    if (flags & MF_POPUP) {
        const HMENU sub = reinterpret_cast<HMENU>(id);
        // The submenu must exist already. From here on it goes with this menu: destroying the
        // parent destroys it too.
        if (!PlatformMenuFind(sub) || sub == menu)
            return FALSE;
        data.submenu = sub;
    }
    // Ids are 32 bits wide: a submenu's handle fits by construction.
    data.id = static_cast<UINT>(id & 0xFFFFFFFFu);
    // For an owner-drawn item the pointer is the caller's own value, handed back as itemData;
    // ordinary text is copied.
    if (flags & MF_OWNERDRAW)
        data.itemData = reinterpret_cast<ULONG_PTR>(item);
    else if (!(flags & MF_SEPARATOR) && item)
        data.text = item;
    m->items.push_back(std::move(data));
    return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    // check does two jobs: MF_BYPOSITION in it decides how item is looked up, MF_CHECKED is the
    // new state.
    PlatformMenuItemData* it = FindItem(menu, item, check);
    if (!it)
        return static_cast<DWORD>(-1);
    const DWORD previous = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    PlatformMenuItemData* it = FindItem(menu, item, enable);
    if (!it)
        return static_cast<UINT>(-1);
    const UINT previous = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so passing neither enables the item.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    const PlatformMenuItemData* it = FindItem(menu, item, flags);
    return it ? it->flags & ~MF_BYPOSITION : static_cast<UINT>(-1);
}

int GetMenuItemCount(HMENU menu)
{
    const PlatformMenuData* m = PlatformMenuFind(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos)
{
    const PlatformMenuData* m = PlatformMenuFind(menu);
    // A pop-up has no command id and gives -1 like a bad position, while a separator gives 0.
    if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size() || (m->items[pos].flags & MF_POPUP))
        return static_cast<UINT>(-1);
    return (m->items[pos].flags & MF_SEPARATOR) ? 0 : m->items[pos].id;
}

HMENU GetSubMenu(HMENU menu, int pos)
{
    const PlatformMenuData* m = PlatformMenuFind(menu);
    if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size())
        return nullptr;
    return m->items[pos].submenu;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
    const PlatformMenuItemData* it = FindItem(menu, item, flags);
    if (!it)
        return 0;
    const int n = static_cast<int>(it->text.size());
    if (!buffer || size <= 0)
        return n;
    // One byte is kept for the terminator: "Open" with size 4 copies 3 bytes, "Ope", and returns
    // 3.
    const int copied = std::min(n, size - 1);
    std::memcpy(buffer, it->text.data(), static_cast<std::size_t>(copied));
    buffer[copied] = '\0';
    return copied;
}

HMENU LoadMenu(HINSTANCE, LPCSTR name)
{
    const PlatformMenuTemplate* tpl = nullptr;
    // Only numeric resource ids are looked up; a string name finds no template.
    if (name && IS_INTRESOURCE(name))
        tpl = PlatformFindMenuTemplate(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
    if (!tpl)
        return nullptr;
    // One stack entry per open level; the bar is level 0.
    const HMENU root = CreateMenu();
    std::vector<HMENU> levels{root};
    for (int i = 0; i < tpl->rowCount && !levels.empty(); ++i) {
        const PlatformMenuRow& row = tpl->rows[i];
        HMENU current = levels.back();
        if (row.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            AppendMenuA(current, (row.flags & ~MF_END), reinterpret_cast<UINT_PTR>(sub), row.text);
            // MF_END on a pop-up row closes the level after the pop-up's own rows.
            PlatformMenuFind(sub)->closesParent = (row.flags & MF_END) != 0;
            levels.push_back(sub);
            continue;
        }
        AppendMenuA(current, row.flags & ~MF_END, row.id, row.text);
        // Take the rows File (pop-up), New, Exit with MF_END, Help (pop-up) with MF_END, About
        // with MF_END. Exit closes File and leaves the bar open. Help sets closesParent, so About
        // closes Help and then the bar, which empties levels and ends the loading.
        if (row.flags & MF_END) {
            // Close this level, and every parent level whose pop-up row was its last.
            for (;;) {
                HMENU closed = levels.back();
                levels.pop_back();
                if (levels.empty() || !PlatformMenuFind(closed)->closesParent)
                    break;
            }
        }
    }
    return root;
}
