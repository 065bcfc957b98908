// Pop-up menus of panes: an owner-drawn menu of item objects, shown at the
// owner pane's bottom-left corner; the chosen command goes back to the items
// through the owner. Menus are built in code or from menu scripts:
//   LPUMENU_OP_MENU    menu factory (pointer): makes the level's menu
//   LPUMENU_OP_SCRIPT  pointer to another menu script, adding to the menu
//   LPUMENU_OP_ITEM    item factory (pointer): makes an item of the menu
//   any other byte     ends the level
// Factories may read further operands in the made object's OnCreated.
// UI thread only; the menu is modal while shown.
#pragma once

#include <memory>

#include "foundation/LDataStream.h"
#include "foundation/LObjLinker.h"
#include "foundation/LVariString.h"
#include "panes/LGraphPort.h"
#include "panes/LScriptBuilder.h"
#include "platform/afxwin.h"
#include "platform/afxwin_app.h"
#include "platform/winmenu.h"

class LPane;
class LPopupMenu;
class LPopupMenuItem;
class LPopupMenuOwner;

enum : BYTE {
    LPUMENU_OP_SCRIPT = 0x01,
    LPUMENU_OP_MENU = 0x02,
    LPUMENU_OP_ITEM = 0x03,
    LPUMENU_OP_END = 0x00,
};

// (stream, parent menu or null) -> a menu or null.
using LPopupMenuFactory = LPopupMenu* (*)(LDataStream& stream, LPopupMenu* parent);
// (stream, current menu) -> an item or null.
using LPopupMenuItemFactory = LPopupMenuItem* (*)(LDataStream& stream, LPopupMenu* menu);

// Item sizes before the owner widens them.
constexpr UINT LPOPUPMENU_ITEM_WIDTH = 100;
constexpr UINT LPOPUPMENU_ITEM_HEIGHT = 14;

class LPopupMenu : public CWnd, public CMenu {
public:
    // Makes the pop-up menu handle.
    LPopupMenu();
    // Destroys the handle (and the handles of appended submenus), then
    // releases every item.
    ~LPopupMenu() override;

    // A menu script made the menu; it may read further operands.
    virtual void OnCreated(LDataStream&) {}
    // The menu's script level ended.
    virtual void OnItemsCreated(LDataStream&) {}
    virtual void Release() { delete this; }
    // Checks the item with that id (submenus included); nothing for a negative id.
    virtual void CheckItem(LONG id);
    // Shows the menu at a screen point for the owner and hands the chosen
    // command to it; answers whether an item took it.
    virtual bool Track(LPopupMenuOwner* owner, CPoint screenPoint);

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;

    // Appends an item to the list (it is added to the menu handle by AppendItems).
    void AddItem(LPopupMenuItem* item);
    // Adds every listed item to the menu handle, in order.
    void AppendItems();
    // The first item with the id (submenus searched when asked).
    LPopupMenuItem* FindItem(UINT id, bool inSubMenus) const;
    LObjLinkerAnchor& GetItems() { return m_items; }
    LPopupMenuItem* GetFirstItem() const;
    LPopupMenuOwner* GetTrackingOwner() const { return m_trackingOwner; }
    UINT GetTrackFlags() const { return m_trackFlags; }

    // The plain menu of scripts.
    static LPopupMenu* Create(LDataStream& stream, LPopupMenu* parent);

protected:
    afx_msg void OnMeasureItem(int ctlId, LPMEASUREITEMSTRUCT measureItem);
    DECLARE_MESSAGE_MAP()

private:
    void Measure(LPMEASUREITEMSTRUCT measureItem);

    LPopupMenuOwner* m_trackingOwner = nullptr;
    LObjLinkerAnchor m_items;
    UINT m_trackFlags = TPM_RETURNCMD | TPM_NONOTIFY;
};

class LPopupMenuItem : public LObjLinker<LPopupMenuItem> {
public:
    LPopupMenuItem(LPopupMenu* menu, LPCSTR text);
    LPopupMenuItem(const LPopupMenuItem&) = delete;
    LPopupMenuItem& operator=(const LPopupMenuItem&) = delete;
    ~LPopupMenuItem() override;

    // A menu script made the item; it may read further operands.
    virtual void OnCreated(LDataStream&) {}
    // Adds the item to its menu's handle (owner-drawn).
    virtual void Append();
    virtual void Release() { delete this; }
    // Fills the rectangle with the selected or normal background and draws
    // the text from (left + 2, top + 2); checked items get a check mark.
    virtual void Draw(LGraphPort* port, const DRAWITEMSTRUCT& drawItem);
    // 100 x 14, then the tracking owner may change it.
    virtual void Measure(LPMEASUREITEMSTRUCT measureItem);
    virtual LPopupMenuItem* FindById(UINT id, bool inSubMenus);
    // Whether the item takes the chosen command; the base takes none.
    virtual bool OnCommand(UINT, LPopupMenuOwner*) { return false; }
    virtual LPopupMenu* GetSubMenu() const { return nullptr; }

    LPopupMenu* GetMenu() const { return m_menu; }
    UINT GetId() const { return m_id; }
    void SetId(UINT id) { m_id = id; }
    const LVariString& GetText() const { return m_text; }
    void SetText(LPCSTR text) { m_text = text; }
    UINT GetFlags() const { return m_flags; }
    void SetFlags(UINT flags) { m_flags = flags; }
    void SetNormalColors(COLORREF text, COLORREF back);
    void SetSelectedColors(COLORREF text, COLORREF back);

    // The plain item of scripts: int32 id, pointer to the text.
    static LPopupMenuItem* Create(LDataStream& stream, LPopupMenu* menu);

protected:
    // The check mark near the right edge.
    void DrawCheck(LGraphPort* port, const CRect& rect, COLORREF color);

private:
    LPopupMenu* m_menu;
    UINT m_id = 0;
    LVariString m_text;
    UINT m_flags = 0;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    COLORREF m_selTextColor = RGB(255, 255, 255);
    COLORREF m_selBkColor = RGB(0, 0, 255);
};

// An item that opens a submenu, which it owns; a menu script gives the
// submenu inline after the item's own operands, as a level whose
// LPUMENU_OP_MENU makes it.
class LPopupMenuItemSubMenu : public LPopupMenuItem {
public:
    LPopupMenuItemSubMenu(LPopupMenu* menu, LPCSTR text);
    ~LPopupMenuItemSubMenu() override;

    void OnCreated(LDataStream& stream) override;
    // The submenu's items first, then the item with MF_POPUP; nothing
    // without a submenu.
    void Append() override;
    void Draw(LGraphPort* port, const DRAWITEMSTRUCT& drawItem) override;
    LPopupMenuItem* FindById(UINT id, bool inSubMenus) override;
    bool OnCommand(UINT id, LPopupMenuOwner* owner) override;
    LPopupMenu* GetSubMenu() const override { return m_subMenu; }

    // Adopts a submenu made in code; its handle becomes the item's id.
    void SetSubMenu(LPopupMenu* subMenu);

    // The submenu item of scripts: pointer to the text, then the submenu level.
    static LPopupMenuItem* Create(LDataStream& stream, LPopupMenu* menu);

private:
    LPopupMenu* m_subMenu = nullptr;
};

// A pane that shows menus.
class LPopupMenuOwner {
public:
    explicit LPopupMenuOwner(LPane* pane);
    LPopupMenuOwner(const LPopupMenuOwner&) = delete;
    LPopupMenuOwner& operator=(const LPopupMenuOwner&) = delete;
    virtual ~LPopupMenuOwner();

    // The menu for a showing; the base builds the script, if any.
    virtual LPopupMenu* CreateMenu(const BYTE* script, INT_PTR argument);
    // The owner pane's bottom-left corner on the screen.
    virtual CPoint GetMenuPos();
    // Shows a menu unless the last one closed within 100 ms; the mouse
    // capture is cancelled in every case.
    virtual void Popup(const BYTE* script, INT_PTR argument);
    virtual void OnMeasureMenuItem(LPopupMenuItem*, LPMEASUREITEMSTRUCT) {}
    virtual void OnMenuOpen(LPopupMenu*) {}
    // Keeps the time the menu closed.
    virtual void OnMenuClose(LPopupMenu* menu);
    // Offers the chosen id to the items in order; whether one took it.
    virtual bool OnMenuCommand(UINT id, LPopupMenu* menu);
    // The window the menu's hidden window lives in: the pane's host window.
    virtual CWnd* GetParentWnd();
    // Checks the current item.
    virtual void CheckCurrent(LPopupMenu* menu);
    virtual LONG GetCurrentItemId() { return -1; }
    virtual void OnReserved() {}
    virtual void OnItemCreated(LPopupMenuItem*) {}
    // Widens the item to at least the owner pane's width.
    virtual void OnMeasureItem(LPopupMenuItem* item, LPMEASUREITEMSTRUCT measureItem);

    LPane* GetMenuOwnerPane() const { return m_pane; }
    DWORD GetLastCloseTime() const { return m_lastClose; }

    // The owner whose menu is being shown; null otherwise.
    static LPopupMenuOwner* GetShownMenuOwner();

    // Tells whether the owner still exists once a menu has returned.
    std::weak_ptr<int> GetLifeToken() const { return m_life; }

private:
    LPane* m_pane;
    DWORD m_lastClose = 0;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

// Reads menu scripts for an owner.
class LDataStreamPUMenu : public LDataStreamScript {
public:
    LDataStreamPUMenu(const void* script, LPopupMenuOwner* owner) : LDataStreamScript(script), m_owner(owner) {}

    // Runs the script's top level; the menu made, or null (null script: null).
    static LPopupMenu* BuildMenu(const BYTE* script, LPopupMenuOwner* owner);
    // One level on a stream: the menu this level made, or null. A level
    // nested by LPUMENU_OP_SCRIPT starts with the current menu.
    static LPopupMenu* RunLevel(LDataStream& stream, LPopupMenuOwner* owner, LPopupMenu* parent,
                                LPopupMenu* current);

    LPopupMenuOwner* GetOwner() const { return m_owner; }
    // The owner of a stream that is a menu-script stream; null otherwise.
    static LPopupMenuOwner* OwnerOf(LDataStream& stream);

private:
    LPopupMenuOwner* m_owner;
};

// Typed writer of menu scripts.
class LPopupMenuScriptBuilder : public LScriptBuilderT<LPopupMenuScriptBuilder> {
public:
    LPopupMenuScriptBuilder& Menu(LPopupMenuFactory factory)
    {
        Byte(LPUMENU_OP_MENU).Pointer(factory);
        return *this;
    }
    LPopupMenuScriptBuilder& Script(const void* script)
    {
        Byte(LPUMENU_OP_SCRIPT).Pointer(script);
        return *this;
    }
    LPopupMenuScriptBuilder& Item(LPopupMenuItemFactory factory)
    {
        Byte(LPUMENU_OP_ITEM).Pointer(factory);
        return *this;
    }
    // A plain item: id and text (the text must outlive the script).
    LPopupMenuScriptBuilder& TextItem(LONG id, const char* text)
    {
        Item(&LPopupMenuItem::Create).Int32(id).Pointer(text);
        return *this;
    }
    // A submenu item; its level (Menu, items, End) follows.
    LPopupMenuScriptBuilder& SubMenuItem(const char* text)
    {
        Item(&LPopupMenuItemSubMenu::Create).Pointer(text);
        return *this;
    }
    LPopupMenuScriptBuilder& End()
    {
        Byte(LPUMENU_OP_END);
        return *this;
    }
};
