/*
 * Builds owner-drawn popup menus from byte scripts, shows them and hands the chosen command to
 * their items. Popup has RunLevel read the script into a tree of menus and items, appends these to
 * the native menus, and calls Track, which blocks until the menu closes. Meanwhile the system asks
 * for sizes and drawing, and the items are looked up by id. The owner may be destroyed while the
 * menu is open, so Popup and Track test its life token before touching it again. A menu owns its
 * items, and a submenu item owns its submenu.
 */
#include "panes/LPopupMenu.h"

#include <algorithm>

#include "panes/LMouseHandler.h"
#include "panes/LPane.h"
#include "panes/LTextFont.h"
#include "platform/mmsystem.h"

namespace {

// Set by Popup while its menu is up; the owner's destructor clears it, so it does not dangle when
// the owner goes first.
LPopupMenuOwner* g_shownOwner = nullptr;

// The minimum time between a menu closing and the next one of its owner.
constexpr DWORD REOPEN_GUARD_MS = 100;

// A port over the device context of one menu item.
class LGraphPortItemDC : public LGraphPort {
public:
    explicit LGraphPortItemDC(CDC* dc) { m_dc = dc; }
};

LObjLinkerNode* NodeOf(LPopupMenuItem* item)
{
    return static_cast<LObjLinker<LPopupMenuItem>*>(item);
}

}  // namespace

// ---- menu ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(LPopupMenu, CWnd)
    ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

LPopupMenu::LPopupMenu()
{
    CreatePopupMenu();
}

LPopupMenu::~LPopupMenu()
{
    // The handle first: it takes the appended submenus' handles with it, so
    // the submenu objects released below find nothing left to destroy.
    DestroyMenu();
    while (LObjLinkerNode* node = m_items.GetHead()) {
        // Unlinking before the release lets the loop reach the next head without relying on what
        // Release does to the list.
        m_items.Remove(node);
        LObjLinker<LPopupMenuItem>::FromNode(node)->Release();
    }
    if (GetSafeHwnd())
        DestroyWindow();
}

LPopupMenu* LPopupMenu::Create(LDataStream&, LPopupMenu*)
{
    return new LPopupMenu;
}

void LPopupMenu::AddItem(LPopupMenuItem* item)
{
    m_items.AddTail(NodeOf(item));
}

void LPopupMenu::AppendItems()
{
    // Run once per menu, after its items are linked: a second run would append every entry again.
    m_items.Walk<LPopupMenuItem>([](LPopupMenuItem* item) { item->Append(); });
}

LPopupMenuItem* LPopupMenu::GetFirstItem() const
{
    return LObjLinker<LPopupMenuItem>::FromNode(m_items.GetHead());
}

LPopupMenuItem* LPopupMenu::FindItem(UINT id, bool inSubMenus) const
{
    // With inSubMenus the search goes depth first in list order, and the first match wins when an
    // id occurs twice.
    for (LObjLinkerNode* node = m_items.GetHead(); node; node = node->GetNext())
        if (LPopupMenuItem* found = LObjLinker<LPopupMenuItem>::FromNode(node)->FindById(id, inSubMenus))
            return found;
    return nullptr;
}

void LPopupMenu::CheckItem(LONG id)
{
    // A negative id means that no item is current.
    if (id < 0)
        return;
    CheckMenuItem(static_cast<UINT>(id), MF_BYCOMMAND | MF_CHECKED);
}

bool LPopupMenu::Track(LPopupMenuOwner* owner, CPoint screenPoint)
{
    // The menu object doubles as an invisible, empty child window, made on first use, which
    // receives the menu's measure and draw messages.
    if (!GetSafeHwnd())
        CWnd::Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), owner->GetParentWnd(), 0);
    // Taken before the blocking call: afterwards the owner pointer may be stale, and only the
    // token can tell.
    const std::weak_ptr<int> ownerLife = owner->GetLifeToken();
    m_trackingOwner = owner;
    owner->OnMenuOpen(this);
    const UINT id = static_cast<UINT>(
        ::TrackPopupMenu(m_hMenu, m_trackFlags, screenPoint.x, screenPoint.y, 0, GetSafeHwnd(), nullptr));
    m_trackingOwner = nullptr;
    // The UI tick ran meanwhile; the owner may be gone.
    if (ownerLife.expired())
        return false;
    // Closing comes before the command, so the reopen guard counts from the close and not from the
    // end of a long command. A result of 0, as when nothing was chosen, is passed on as command 0
    // too.
    owner->OnMenuClose(this);
    return owner->OnMenuCommand(id, this);
}

void LPopupMenu::OnMeasureItem(int, LPMEASUREITEMSTRUCT measureItem)
{
    Measure(measureItem);
}

void LPopupMenu::MeasureItem(LPMEASUREITEMSTRUCT measureItem)
{
    Measure(measureItem);
}

void LPopupMenu::Measure(LPMEASUREITEMSTRUCT measureItem)
{
    if (!measureItem || measureItem->CtlType != ODT_MENU)
        return;
    // Measure requests for submenu entries also arrive at the tracking window, so the search
    // includes submenus.
    LPopupMenuItem* item = FindItem(measureItem->itemID, true);
    if (!item)
        return;
    item->Measure(measureItem);
    // The item's own menu may be a submenu: its top menu knows the owner.
    LPopupMenuOwner* owner = m_trackingOwner;
    if (!owner && item->GetMenu())
        owner = item->GetMenu()->m_trackingOwner;
    if (owner)
        owner->OnMeasureItem(item, measureItem);
}

void LPopupMenu::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (!drawItem || drawItem->CtlType != ODT_MENU)
        return;
    // MFC sends a draw request to the menu object that holds the entry, so its own items are
    // enough.
    LPopupMenuItem* item = FindItem(drawItem->itemID, false);
    CDC* dc = CDC::FromHandle(drawItem->hDC);
    if (!item || !dc)
        return;
    LGraphPortItemDC port(dc);
    port.SetFont(&g_fontBmp8);
    port.SetColors(RGB(0, 0, 0), RGB(255, 255, 255));
    // The device context belongs to the system, so its background mode is put back after drawing.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    port.SetFont(&g_fontBmp9P);
    item->Draw(&port, *drawItem);
    dc->SetBkMode(oldMode);
}

// ---- items ----------------------------------------------------------------------------------------

LPopupMenuItem::LPopupMenuItem(LPopupMenu* menu, LPCSTR text) : m_menu(menu), m_text(text ? text : "")
{
}

LPopupMenuItem::~LPopupMenuItem()
{
    // An item deleted while still linked takes itself out, so the list keeps no dead node.
    if (LObjLinkerAnchor* list = GetList())
        list->Remove(NodeOf(this));
}

LPopupMenuItem* LPopupMenuItem::Create(LDataStream& stream, LPopupMenu* menu)
{
    // The operands must be read in script order: id first, then text.
    const LONG id = ReadScriptInt32(stream);
    const auto text = ReadScriptPtr<const char*>(stream);
    auto* item = new LPopupMenuItem(menu, text);
    item->SetId(static_cast<UINT>(id));
    return item;
}

void LPopupMenuItem::SetNormalColors(COLORREF text, COLORREF back)
{
    m_textColor = text;
    m_bkColor = back;
}

void LPopupMenuItem::SetSelectedColors(COLORREF text, COLORREF back)
{
    m_selTextColor = text;
    m_selBkColor = back;
}

void LPopupMenuItem::Append()
{
    // For an owner-drawn entry the last argument is item data, not text. It is this pointer, so
    // the item must live as long as the native entry.
    if (m_menu)
        m_menu->AppendMenu(m_flags | MF_OWNERDRAW, m_id, reinterpret_cast<LPCSTR>(this));
}

void LPopupMenuItem::Measure(LPMEASUREITEMSTRUCT measureItem)
{
    // The fixed size goes in first, so that the owner's hook can change it.
    measureItem->itemWidth = LPOPUPMENU_ITEM_WIDTH;
    measureItem->itemHeight = LPOPUPMENU_ITEM_HEIGHT;
    LPopupMenuOwner* owner = m_menu ? m_menu->GetTrackingOwner() : nullptr;
    if (owner)
        owner->OnMeasureMenuItem(this, measureItem);
}

void LPopupMenuItem::Draw(LGraphPort* port, const DRAWITEMSTRUCT& drawItem)
{
    const bool selected = (drawItem.itemState & ODS_SELECTED) != 0;
    const COLORREF text = selected ? m_selTextColor : m_textColor;
    const CRect rect(drawItem.rcItem);
    port->FillSolidRect(rect, selected ? m_selBkColor : m_bkColor);
    port->SetColors(text, CLR_NONE);
    port->MoveTo(rect.left + 2, rect.top + 2);
    port->DrawText(m_text);
    if (drawItem.itemState & ODS_CHECKED)
        DrawCheck(port, rect, text);
}

void LPopupMenuItem::DrawCheck(LGraphPort* port, const CRect& rect, COLORREF color)
{
    // A tick of two strokes, 7 x 5 pixels, 4 pixels from the right edge.
    const int x = rect.right - 11;
    // With right 100, top 0 and height 20, x is 89 and y is 7: the first stroke falls over columns
    // 89 to 91, the second rises over 92 to 95.
    const int y = rect.top + (rect.Height() - 5) / 2;
    for (int i = 0; i < 3; ++i)
        port->FillSolidRect(CRect(x + i, y + 2 + i, x + i + 1, y + 4 + i), color);
    for (int i = 0; i < 4; ++i)
        port->FillSolidRect(CRect(x + 3 + i, y + 3 - i, x + 4 + i, y + 5 - i), color);
}

LPopupMenuItem* LPopupMenuItem::FindById(UINT id, bool)
{
    return id == m_id ? this : nullptr;
}

// ---- submenu items ----------------------------------------------------------------------------

LPopupMenuItemSubMenu::LPopupMenuItemSubMenu(LPopupMenu* menu, LPCSTR text) : LPopupMenuItem(menu, text)
{
}

LPopupMenuItemSubMenu::~LPopupMenuItemSubMenu()
{
    // The item holds the reference that RunLevel returned and gives it up here.
    if (m_subMenu)
        m_subMenu->Release();
    m_subMenu = nullptr;
}

LPopupMenuItem* LPopupMenuItemSubMenu::Create(LDataStream& stream, LPopupMenu* menu)
{
    // No id is read: SetSubMenu derives it from the submenu's handle.
    const auto text = ReadScriptPtr<const char*>(stream);
    return new LPopupMenuItemSubMenu(menu, text);
}

void LPopupMenuItemSubMenu::OnCreated(LDataStream& stream)
{
    LPopupMenuItem::OnCreated(stream);
    // The submenu's script follows inline in the same stream. This reads up to the byte that ends
    // the inner level, and the outer level then goes on from there.
    SetSubMenu(LDataStreamPUMenu::RunLevel(stream, LDataStreamPUMenu::OwnerOf(stream), GetMenu(), nullptr));
}

void LPopupMenuItemSubMenu::SetSubMenu(LPopupMenu* subMenu)
{
    // Setting the same submenu again must not release it, as it stays in use.
    if (m_subMenu && m_subMenu != subMenu)
        m_subMenu->Release();
    m_subMenu = subMenu;
    // A menu handle fits the 32-bit id, as the submenu item's command.
    SetId(subMenu ? static_cast<UINT>(reinterpret_cast<std::uintptr_t>(subMenu->GetSafeHmenu())) : 0);
}

void LPopupMenuItemSubMenu::Append()
{
    if (!m_subMenu || !GetMenu())
        return;
    // The submenu gets its own entries before its handle is attached to the parent menu, which
    // fills the whole tree from the innermost level outwards.
    m_subMenu->AppendItems();
    GetMenu()->AppendMenu(GetFlags() | MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(m_subMenu->GetSafeHmenu()),
                          reinterpret_cast<LPCSTR>(this));
}

void LPopupMenuItemSubMenu::Draw(LGraphPort* port, const DRAWITEMSTRUCT& drawItem)
{
    LPopupMenuItem::Draw(port, drawItem);
    // The arrow: a small triangle pointing right, 4 pixels from the edge.
    const CRect rect(drawItem.rcItem);
    const COLORREF color = (drawItem.itemState & ODS_SELECTED) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    const int x = rect.right - 8;
    const int y = rect.top + rect.Height() / 2;
    // Four columns of 7, 5, 3 and 1 pixels, centred on y: with right 100 and height 20 they are
    // columns 92 to 95 around row 10. The arrow is black or white and ignores the item's own
    // colours.
    for (int i = 0; i < 4; ++i)
        port->FillSolidRect(CRect(x + i, y - 3 + i, x + i + 1, y + 4 - i), color);
}

LPopupMenuItem* LPopupMenuItemSubMenu::FindById(UINT id, bool inSubMenus)
{
    // The submenu's entries are searched before this item, so an inner match wins over the submenu
    // entry itself.
    if (inSubMenus && m_subMenu)
        if (LPopupMenuItem* found = m_subMenu->FindItem(id, true))
            return found;
    return LPopupMenuItem::FindById(id, inSubMenus);
}

bool LPopupMenuItemSubMenu::OnCommand(UINT id, LPopupMenuOwner* owner)
{
    if (!m_subMenu)
        return false;
    // Offers the command to each entry in turn, nested submenus included, until one takes it.
    for (LObjLinkerNode* node = m_subMenu->GetItems().GetHead(); node; node = node->GetNext())
        if (LObjLinker<LPopupMenuItem>::FromNode(node)->OnCommand(id, owner))
            return true;
    return false;
}

// ---- owner -----------------------------------------------------------------------------------------

LPopupMenuOwner::LPopupMenuOwner(LPane* pane) : m_pane(pane)
{
}

LPopupMenuOwner::~LPopupMenuOwner()
{
    if (g_shownOwner == this)
        g_shownOwner = nullptr;
}

LPopupMenuOwner* LPopupMenuOwner::GetShownMenuOwner()
{
    return g_shownOwner;
}

LPopupMenu* LPopupMenuOwner::CreateMenu(const BYTE* script, INT_PTR)
{
    if (!script)
        return nullptr;
    // The object tree is complete before any native entry is made. The caller owns the returned
    // menu and must release it, as Popup does.
    LPopupMenu* menu = LDataStreamPUMenu::BuildMenu(script, this);
    if (menu)
        menu->AppendItems();
    return menu;
}

CWnd* LPopupMenuOwner::GetParentWnd()
{
    return m_pane ? m_pane->GetHostWnd() : nullptr;
}

CPoint LPopupMenuOwner::GetMenuPos()
{
    if (!m_pane)
        return CPoint(0, 0);
    const CRect rect = m_pane->GetRootRect();
    // The menu opens at the pane's lower left corner, turned from host window to screen
    // coordinates.
    CPoint point(rect.left, rect.bottom);
    if (CWnd* host = m_pane->GetHostWnd())
        host->ClientToScreen(&point);
    return point;
}

void LPopupMenuOwner::Popup(const BYTE* script, INT_PTR argument)
{
    const std::weak_ptr<int> life = m_life;
    // The unsigned difference survives the timer's wraparound: a close at 0xFFFFFFF0 and a call at
    // 0x50 are 96 ms apart, which is still refused.
    if (timeGetTime() - m_lastClose > REOPEN_GUARD_MS) {
        if (m_pane)
            m_pane->Redraw();
        g_shownOwner = this;
        if (LPopupMenu* menu = CreateMenu(script, argument)) {
            // The check mark needs the native entry, so this follows CreateMenu, which appends the
            // items.
            CheckCurrent(menu);
            menu->Track(this, GetMenuPos());
            // The menu is held by a local, so it is released even if the owner went while it was
            // open.
            menu->Release();
        }
        // Once the token has expired no member may be touched; the destructor has already cleared
        // g_shownOwner if it still named this owner.
        if (!life.expired())
            g_shownOwner = nullptr;
    }
    // Runs when the guard refused the menu as well; being static, it needs no living owner.
    LMouseHandler::CancelCapture();
}

void LPopupMenuOwner::OnMenuClose(LPopupMenu*)
{
    m_lastClose = timeGetTime();
}

bool LPopupMenuOwner::OnMenuCommand(UINT id, LPopupMenu* menu)
{
    for (LObjLinkerNode* node = menu->GetItems().GetHead(); node; node = node->GetNext())
        if (LObjLinker<LPopupMenuItem>::FromNode(node)->OnCommand(id, this))
            return true;
    return false;
}

void LPopupMenuOwner::CheckCurrent(LPopupMenu* menu)
{
    menu->CheckItem(GetCurrentItemId());
}

void LPopupMenuOwner::OnMeasureItem(LPopupMenuItem*, LPMEASUREITEMSTRUCT measureItem)
{
    // Widens the entry to at least the pane's width: 120 over a pane of 150 becomes 150. A
    // negative width is raised to 0 before the cast, which would otherwise make it enormous.
    if (m_pane)
        measureItem->itemWidth = std::max<UINT>(measureItem->itemWidth, static_cast<UINT>(std::max<LONG>(m_pane->GetWidth(), 0)));
}

// ---- menu scripts ---------------------------------------------------------------------------------

LPopupMenuOwner* LDataStreamPUMenu::OwnerOf(LDataStream& stream)
{
    auto* menuStream = dynamic_cast<LDataStreamPUMenu*>(&stream);
    // Any other kind of stream has no owner, and RunLevel accepts null.
    return menuStream ? menuStream->m_owner : nullptr;
}

LPopupMenu* LDataStreamPUMenu::BuildMenu(const BYTE* script, LPopupMenuOwner* owner)
{
    if (!script)
        return nullptr;
    LDataStreamPUMenu stream(script, owner);
    return RunLevel(stream, owner, nullptr, nullptr);
}

LPopupMenu* LDataStreamPUMenu::RunLevel(LDataStream& stream, LPopupMenuOwner* owner, LPopupMenu* parent,
                                        LPopupMenu* current)
{
    // Set only when this level creates its menu. A nested script adds to a menu passed in, so it
    // returns null and leaves OnItemsCreated to the level that made the menu.
    LPopupMenu* made = nullptr;
    for (;;) {
        const BYTE op = ReadScriptByte(stream);
        // A level makes one menu at most: a second menu op, an item op before any menu, or an
        // unknown byte ends it, and that byte is consumed.
        if (op == LPUMENU_OP_MENU && !current) {
            const auto factory = ReadScriptPtr<LPopupMenuFactory>(stream);
            if (LPopupMenu* menu = factory ? factory(stream, parent) : nullptr) {
                menu->OnCreated(stream);
                current = menu;
                made = menu;
            }
        } else if (op == LPUMENU_OP_SCRIPT && current) {
            if (const auto* script = ReadScriptPtr<const BYTE*>(stream)) {
                // The referenced script has its own stream, so its end does not end this level;
                // reading continues after the pointer.
                LDataStreamPUMenu nested(script, owner);
                RunLevel(nested, owner, parent, current);
            }
        } else if (op == LPUMENU_OP_ITEM && current) {
            const auto factory = ReadScriptPtr<LPopupMenuItemFactory>(stream);
            if (LPopupMenuItem* item = factory ? factory(stream, current) : nullptr) {
                // Comes before the next op is read, because a submenu item takes its whole submenu
                // from the stream here. The owner's hook then sees a finished item that is not yet
                // in the list.
                item->OnCreated(stream);
                if (owner)
                    owner->OnItemCreated(item);
                current->AddItem(item);
            }
        } else {
            if (made)
                made->OnItemsCreated(stream);
            return made;
        }
    }
}
