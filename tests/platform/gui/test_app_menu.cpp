// Menus: handles, TrackPopupMenu through the runner (and the real one),
// owner drawing.
#include "tests/platform/gui/app_test_util.h"

#include <QApplication>
#include <QWidget>

namespace {

class Menus : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(owner.Make(nullptr, RECT{100, 100, 300, 200}, WS_POPUP | WS_VISIBLE));
        PlatformProcessEvents();
        // Creating and showing the owner logs messages of its own; they are dropped so that the
        // tests can count exact numbers.
        wndtest::Log().clear();
    }
    wndtest::RecWnd owner;
};

// Paints owner-drawn items: the background by state, a mark when checked.
class PaintedMenu : public CMenu {
public:
    static constexpr COLORREF kNormal = RGB(255, 255, 255);
    static constexpr COLORREF kSelected = RGB(0, 0, 255);
    static constexpr COLORREF kMark = RGB(255, 0, 0);
    std::vector<UINT> drawn;
    int measuredByMenu = 0;

    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        drawn.push_back(dis->itemID);
        CDC* dc = CDC::FromHandle(dis->hDC);
        // The background covers the whole item, so it has to be painted before the check mark or
        // it would wipe the mark out.
        dc->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? kSelected : kNormal);
        if (dis->itemState & ODS_CHECKED)
            dc->FillSolidRect(dis->rcItem.left, dis->rcItem.top, 4, 4, kMark);
    }
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override
    {
        ++measuredByMenu;
        // Deliberately unlike the sizes the owners give, so that an item's width tells who
        // measured it.
        mis->itemWidth = 60;
        mis->itemHeight = 10;
    }
};

// The bitmap must not be selected into another device context when this is called, since it can be
// in only one at a time. It is deselected again before the context is deleted, which leaves it
// free for the caller to delete.
COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return c;
}

}   // namespace

TEST_F(Menus, HandlesAreThirtyTwoBitsAndSubmenuItemsCarryTheirSubmenusHandle)
{
    CMenu menu, sub;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(sub.CreatePopupMenu());
    // A submenu's handle also serves as the id of its item, and an id has 32 bits. A larger handle
    // would be cut short by the cast below.
    EXPECT_LE(reinterpret_cast<std::uintptr_t>(menu.m_hMenu), 0xFFFFFFFFu);
    menu.AppendMenu(MF_STRING, 10, "Ten");
    menu.AppendMenu(MF_SEPARATOR);
    sub.AppendMenu(MF_STRING | MF_CHECKED, 21, "Twenty-one");
    sub.AppendMenu(MF_STRING, 22, "Twenty-two");
    // Without Detach the local object would still own the handle, and it would be destroyed a
    // second time when the object goes out of scope.
    const HMENU subHandle = sub.Detach();   // the menu owns it now
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(subHandle), "More"));
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetMenuItemID(1), 0u);                      // a separator
    EXPECT_EQ(menu.GetMenuItemID(2), static_cast<UINT>(-1));   // a submenu
    EXPECT_EQ(menu.GetSubMenu(2)->m_hMenu, subHandle);
    // The submenu item's id is the handle, and it is found by it.
    const UINT asId = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(subHandle));
    EXPECT_NE(menu.GetMenuState(asId, MF_BYCOMMAND) & MF_POPUP, 0u);
    // By command, submenus are searched too.
    EXPECT_EQ(menu.CheckMenuItem(22, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    // The return value is the state before the call. Item 21 was added checked, so unchecking it
    // gives MF_CHECKED.
    EXPECT_EQ(menu.CheckMenuItem(21, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    // Asks the submenu directly, to show that the call on the parent changed the real item.
    EXPECT_NE(::GetMenuState(subHandle, 22, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(menu.CheckMenuItem(99, MF_CHECKED), static_cast<UINT>(-1));
    // The number is not the handle of a menu, so nothing may be added.
    EXPECT_FALSE(::AppendMenu(menu, MF_POPUP, 12345, "bad submenu"));
    // Destroying a menu destroys its submenus; stale handles stay invalid.
    const HMENU handle = menu.m_hMenu;
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_FALSE(::IsMenu(handle));
    EXPECT_FALSE(::IsMenu(subHandle));
    EXPECT_EQ(::GetMenuItemCount(handle), -1);
    EXPECT_EQ(CMenu::FromHandle(handle), nullptr);
}

TEST_F(Menus, TrackPopupMenuGivesTheChosenIdTakesTheCaptureOrPostsTheCommand)
{
    apptest::MenuScript runner;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 10, "Ten");
    menu.AppendMenu(MF_STRING | MF_GRAYED, 11, "Eleven");
    owner.SetCapture();
    // Starts as the owner's handle, not null, so the check for null below fails if the callback
    // never ran.
    HWND captureDuring = owner.m_hWnd;
    runner.during = [&](const PlatformMenuSession& session) {
        captureDuring = ::GetCapture();
        EXPECT_EQ(session.Owner(), owner.m_hWnd);
        EXPECT_EQ(session.Point().x, 150);
    };
    runner.choose = "Ten";
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 150, 160, &owner), 10);
    EXPECT_EQ(captureDuring, nullptr);
    EXPECT_EQ(wndtest::Only({WM_CAPTURECHANGED}, owner.m_hWnd).size(), 1u);
    EXPECT_NE(runner.items.at(1).flags & MF_GRAYED, 0u);
    runner.choose.clear();
    // With TPM_RETURNCMD a dismissed menu gives 0, so 0 cannot be told apart from an item whose id
    // is 0.
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 150, 160, &owner), 0);
    // Without TPM_RETURNCMD the owner gets the command.
    runner.choose = "Ten";
    wndtest::Log().clear();
    EXPECT_TRUE(menu.TrackPopupMenu(0, 150, 160, &owner));
    // The command is posted, not sent, so it reaches the owner's log only after events have been
    // processed.
    PlatformProcessEvents();
    const auto commands = wndtest::Only({WM_COMMAND}, owner.m_hWnd);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(10, 0));
}

TEST_F(Menus, TheRealMenuLetsPostedMessagesAndTimersRun)
{
    // There is no MenuScript in this test, so a real popup opens and TrackPopupMenu blocks until
    // the timer handler closes it.
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 10, "Ten");
    bool posted = false;
    bool ticked = false;
    owner.On(WM_APP + 1, [&](wndtest::RecWnd&, WPARAM, LPARAM, LRESULT*) {
        posted = true;
        return true;
    });
    // The timer closes the menu: both must have run inside its loop.
    owner.On(WM_TIMER, [&](wndtest::RecWnd& w, WPARAM, LPARAM, LRESULT*) {
        // The timer keeps firing every 5 ms, so returning early only puts the closing off to a
        // later tick.
        if (!posted)
            return true;   // the posted message first
        ticked = true;
        w.KillTimer(1);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        return true;
    });
    // Both are queued before the menu opens, and no events are processed in between. Only the
    // menu's own loop can deliver them.
    owner.PostMessage(WM_APP + 1);
    owner.SetTimer(1, 5);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 150, 160, &owner), 0);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(ticked);
}

TEST_F(Menus, OwnerDrawnItemsAreMeasuredByTheOwnerAndPaintedByTheirMenu)
{
    apptest::MenuScript runner;
    PaintedMenu menu;
    menu.CreatePopupMenu();
    // An owner-drawn item has no text; the pointer argument carries a value for the owner instead.
    // It must arrive unchanged as itemData.
    menu.AppendMenu(MF_OWNERDRAW, 31, reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(0x5151)));
    menu.AppendMenu(MF_OWNERDRAW | MF_CHECKED, 32, nullptr);
    std::vector<std::pair<UINT, ULONG_PTR>> asked;
    owner.On(WM_MEASUREITEM, [&](wndtest::RecWnd&, WPARAM, LPARAM lParam, LRESULT* r) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        asked.emplace_back(mis->itemID, mis->itemData);
        EXPECT_EQ(mis->CtlType, ODT_MENU);
        mis->itemWidth = 100;   // as the toolkit's items: 100 x 14, widened to the owner
        mis->itemHeight = 14;
        // The larger of 100 and 120 wins, so the items below are expected to be 120 x 14.
        mis->itemWidth = std::max<UINT>(mis->itemWidth, 120);
        *r = TRUE;
        return true;
    });
    HBITMAP pictures[2] = {};
    runner.during = [&](const PlatformMenuSession& session) {
        for (int i = 0; i < 2; ++i) {
            PlatformMenuSession::Item item;
            ASSERT_TRUE(session.GetItem(session.Menu(), i, &item));
            EXPECT_EQ(item.size.cx, 120);
            EXPECT_EQ(item.size.cy, 14);
            HDC dc = ::CreateCompatibleDC(nullptr);
            pictures[i] = ::CreateCompatibleBitmap(nullptr, item.size.cx, item.size.cy);
            HGDIOBJ old = ::SelectObject(dc, pictures[i]);
            // Only the first item is painted as selected and only the second was added checked, so
            // each picture shows one of the two states by itself.
            EXPECT_TRUE(session.PaintItem(session.Menu(), i, i == 0, dc, RECT{0, 0, item.size.cx, item.size.cy}));
            ::SelectObject(dc, old);
            ::DeleteDC(dc);
        }
    };
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 150, 160, &owner), 0);
    // One request per item, in menu order, each with the data given when the item was added.
    EXPECT_EQ(asked, (std::vector<std::pair<UINT, ULONG_PTR>>{{31, 0x5151}, {32, 0}}));
    EXPECT_EQ(menu.measuredByMenu, 0);
    EXPECT_EQ(menu.drawn, (std::vector<UINT>{31, 32}));
    // Selected: the selected colours; checked: the mark.
    EXPECT_EQ(PixelOf(pictures[0], 60, 7), PaintedMenu::kSelected);
    // This point lies within the 4 x 4 corner used for the mark. Item 31 is not checked, so the
    // background must show there.
    EXPECT_EQ(PixelOf(pictures[0], 1, 1), PaintedMenu::kSelected);
    EXPECT_EQ(PixelOf(pictures[1], 60, 7), PaintedMenu::kNormal);
    EXPECT_EQ(PixelOf(pictures[1], 1, 1), PaintedMenu::kMark);
    for (HBITMAP b : pictures)
        ::DeleteObject(b);

    // An owner that leaves WM_MEASUREITEM: the menu measures its own items, once.
    wndtest::RecWnd plain;
    ASSERT_TRUE(plain.Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP));
    PaintedMenu other;
    other.CreatePopupMenu();
    other.AppendMenu(MF_OWNERDRAW, 41, nullptr);
    // The callback above expects two items of 120 x 14, so it has to be removed before this menu
    // with a single item is shown.
    runner.during = nullptr;
    other.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &plain);
    other.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &plain);
    // The menu is shown twice but measured once, so the size is kept with the item.
    EXPECT_EQ(other.measuredByMenu, 1);
    EXPECT_EQ(runner.items.at(0).size.cx, 60);
}

namespace {

// The toolkit's way: the owner's map takes WM_MEASUREITEM.
class MeasuringOwner : public CWnd {
public:
    // The order of the entries is the order of the requests, so a repeated measurement would show
    // up as an extra one.
    std::vector<std::pair<int, UINT>> measured;   // control id, item id

protected:
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT mis)
    {
        measured.emplace_back(nIDCtl, mis->itemID);
        // Differs from the 60 that PaintedMenu would give, so the width shows that this handler
        // was used.
        mis->itemWidth = 77;
        mis->itemHeight = 14;
    }
    DECLARE_MESSAGE_MAP()
};

// The macro names no function: it binds the message to the member called OnMeasureItem, so that
// name and its parameters must stay as they are.
BEGIN_MESSAGE_MAP(MeasuringOwner, CWnd)
    ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

}   // namespace

TEST_F(Menus, AnOwnersMessageMapMeasuresThroughOnMeasureItem)
{
    apptest::MenuScript runner;
    MeasuringOwner owner2;
    ASSERT_TRUE(owner2.CreateEx(0, nullptr, "owner", WS_POPUP, CRect(0, 0, 40, 40), nullptr, 0));
    PaintedMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_OWNERDRAW, 51, nullptr);
    menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, &owner2);
    // The control id is 0 because the request comes from a menu and not from a child control.
    EXPECT_EQ(owner2.measured, (std::vector<std::pair<int, UINT>>{{0, 51}}));
    EXPECT_EQ(runner.items.at(0).size.cx, 77);
    EXPECT_EQ(menu.measuredByMenu, 0);
    // The window is destroyed explicitly while the object that handles its messages is still
    // whole.
    owner2.DestroyWindow();
}
