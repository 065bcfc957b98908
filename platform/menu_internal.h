// Inside the platform layer only: the menu handle table.
#pragma once

#include "platform/winmenu.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PlatformMenuItemData {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    ULONG_PTR itemData = 0;
    HMENU submenu = nullptr;
    SIZE measured{0, 0};
};

struct PlatformMenuData {
    bool bar = false;
    bool closesParent = false;   // while a menu template is read
    std::vector<PlatformMenuItemData> items;
    CMenu* object = nullptr;                // the menu's own CMenu (Attach)
    std::unique_ptr<CMenu> temporary;       // made by FromHandle otherwise
};

std::uint32_t PlatformMenuValue(HMENU menu);
HMENU PlatformMenuHandle(std::uint32_t value);
// Null for a bad handle; valid until that menu is destroyed.
PlatformMenuData* PlatformMenuFind(HMENU menu);

// The real runner: a Qt menu with a nested loop.
UINT PlatformRunQtMenu(const PlatformMenuSession& session);

// Window side of TrackPopupMenu (menu_wnd.cpp): WM_MEASUREITEM to the
// owner; the capture taken from whoever holds it; WM_COMMAND posted.
void PlatformMenuMeasureByOwner(HWND owner, MEASUREITEMSTRUCT* measure);
void PlatformMenuTakeCapture();
void PlatformMenuPostCommand(HWND owner, UINT id);
