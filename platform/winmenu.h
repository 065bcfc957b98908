// Menus: pop-up menus and menu bars by handle, CMenu, TrackPopupMenu and
// owner drawing.
//
// An HMENU is a checked 32-bit id (never a pointer), so that a submenu item
// can keep its submenu's handle as its 32-bit command id, as on the original
// platform. Menus are UI-thread objects.
#pragma once

#include "platform/app_resource.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

#include <string>

class CWnd;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Owner drawing.
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;   // for menus: the menu handle, as on the original platform
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

HMENU CreateMenu();        // a menu bar
HMENU CreatePopupMenu();
// Destroys the menu and its submenus; FALSE for a bad handle.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// MF_POPUP: id is the submenu's handle, which the menu then owns.
// MF_OWNERDRAW: item is the item data, not a text. MF_SEPARATOR: no text.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item);
inline BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item) { return AppendMenuA(menu, flags, id, item); }
// By command (submenus searched too, first match) or by position; the item's
// previous MF_CHECKED state, -1 when there is no such item. Other flag bits
// are ignored.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// MF_ENABLED / MF_GRAYED / MF_DISABLED; the previous state or -1.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
// The item's flags (MF_CHECKED, MF_GRAYED, MF_POPUP ...), -1 for none.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);   // -1 for a bad handle
// -1 for a submenu item or a bad position; 0 for a separator.
UINT GetMenuItemID(HMENU menu, int pos);
HMENU GetSubMenu(HMENU menu, int pos);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
// A new menu bar from the menu template (platform/app_resource.h).
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
inline HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) { return LoadMenu(instance, name); }

// Shows the pop-up menu at the screen point until the user chooses or
// dismisses it. Before the menu shows, the owner window gets WM_MEASUREITEM
// for each owner-drawn item (an item still 0 x 0 after it asks the CMenu
// attached to its menu, CMenu::MeasureItem); owner-drawn items are painted
// by the attached CMenu's DrawItem. Whoever holds the mouse capture loses it.
// Timers and posted messages keep running meanwhile. With TPM_RETURNCMD the
// chosen id is returned (0 for none); otherwise the owner gets WM_COMMAND
// with it and the result is TRUE when something was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

// One showing of a menu, as the runner sees it.
class PlatformMenuSession {
public:
    HMENU Menu() const { return m_menu; }
    HWND Owner() const { return m_owner; }
    POINT Point() const { return m_point; }
    UINT Flags() const { return m_flags; }

    // Items of the menu or of one of its submenus.
    struct Item {
        UINT flags;        // MF_ bits as appended or changed since
        UINT id;           // the submenu's handle for MF_POPUP items
        std::string text;  // empty for separators and owner-drawn items
        HMENU submenu;     // null unless MF_POPUP
        ULONG_PTR itemData;
        SIZE size;         // measured size of owner-drawn items, else 0 x 0
    };
    int ItemCount(HMENU menu) const;
    bool GetItem(HMENU menu, int pos, Item* item) const;
    // Paints one item into the DC over rect: owner-drawn items by their
    // menu's CMenu::DrawItem with state (ODS_SELECTED; ODS_CHECKED and
    // ODS_GRAYED are added from the item), other items as plain text.
    bool PaintItem(HMENU menu, int pos, bool selected, HDC dc, const RECT& rect) const;

private:
    friend BOOL TrackPopupMenu(HMENU, UINT, int, int, int, HWND, const RECT*);
    PlatformMenuSession(HMENU menu, HWND owner, POINT point, UINT flags)
        : m_menu(menu), m_owner(owner), m_point(point), m_flags(flags) {}
    HMENU m_menu;
    HWND m_owner;
    POINT m_point;
    UINT m_flags;
};

// The modal part of TrackPopupMenu. The real runner shows a Qt menu; tests
// put their own in to choose without a nested loop.
class PlatformMenuRunner {
public:
    virtual ~PlatformMenuRunner() = default;
    // The chosen command id; 0 for none (ids of disabled, separator and
    // submenu items are not chosen).
    virtual UINT Run(const PlatformMenuSession& session) = 0;
};
// Null puts the real runner back; returns the previous one (null = real).
PlatformMenuRunner* PlatformSetMenuRunner(PlatformMenuRunner* runner);

// The MFC menu object. CreatePopupMenu, LoadMenu and Attach make the object
// the menu's own (FromHandle finds it, owner drawing calls it); the
// destructor destroys a menu it still holds.
class CMenu {
public:
    CMenu() = default;
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    BOOL CreateMenu() { return Attach(::CreateMenu()); }
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    BOOL LoadMenu(UINT id) { return Attach(::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(id))); }
    BOOL DestroyMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();
    // The menu's own CMenu, or a temporary one (valid until the menu is
    // destroyed); null for a null or bad handle.
    static CMenu* FromHandle(HMENU menu);

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr)
    {
        return ::AppendMenuA(m_hMenu, flags, id, item);
    }
    UINT CheckMenuItem(UINT item, UINT check) { return ::CheckMenuItem(m_hMenu, item, check); }
    UINT EnableMenuItem(UINT item, UINT enable) { return ::EnableMenuItem(m_hMenu, item, enable); }
    UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
    CMenu* GetSubMenu(int pos) const { return FromHandle(::GetSubMenu(m_hMenu, pos)); }
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

    // Owner drawing of this menu's MF_OWNERDRAW items; base: nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT measureItem);

private:
    bool m_temporary = false;   // made by FromHandle: never destroys the menu
};
