// A dialog with a tab control whose pages are child dialogs, and a picture
// of a dialog of standard controls.
#include "tests/platform/gui/app_test_util.h"

#include "platform/gui.h"

namespace {

// Builds a dialog whose tab control holds two child dialogs as pages, then drives it with
// simulated keys and mouse clicks. The outer dialog creates the pages while it initialises, places
// them inside the tab control and shows the one that matches the focused tab. Pages and outer
// dialog write to one shared log, so a test can tell which of them handled a key. A second test
// composes the windows into a bitmap, checks two pixels and saves the picture.
constexpr UINT kOuter = 970, kPageA = 971, kPageB = 972;
enum : int { kTabs = 1020, kA1 = 1021, kA2 = 1022, kB1 = 1031 };

const PlatformDlgItem kOuterItems[] = {
    {WC_TABCONTROLA, kTabs, "", WS_VISIBLE | WS_TABSTOP, 0, 12, 12, 150, 90},
    {WC_BUTTONA, IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 112, 108, 50, 14},
};
// WS_GROUP on the first button starts the radio group. The second has no WS_TABSTOP, so Tab goes
// from the first straight out of the page.
const PlatformDlgItem kPageAItems[] = {
    {WC_BUTTONA, kA1, "First", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 10, 10, 60, 10},
    {WC_BUTTONA, kA2, "Second", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 10, 24, 60, 10},
};
const PlatformDlgItem kPageBItems[] = {
    {WC_BUTTONA, kB1, "Transmit", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, 10, 10, 60, 10},
};
const PlatformDialogResource kOuterRes(
    {kOuter, "Pages", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 174, 128, kOuterItems, static_cast<int>(std::size(kOuterItems))});
// Neither page has WS_VISIBLE, so a page stays hidden until ShowPage picks it.
const PlatformDialogResource kPageARes({kPageA, nullptr, WS_CHILD, 0, 130, 60, kPageAItems, static_cast<int>(std::size(kPageAItems))});
const PlatformDialogResource kPageBRes({kPageB, nullptr, WS_CHILD, 0, 130, 60, kPageBItems, static_cast<int>(std::size(kPageBItems))});

// Logs OK and Cancel instead of closing. A "page ok" entry would show that Enter stopped at the
// page and did not reach the outer dialog.
class Page : public CDialog {
public:
    // Points into the outer dialog and is null until that dialog sets it.
    std::vector<std::string>* log = nullptr;
    void OnOK() override { log->push_back("page ok"); }
    void OnCancel() override { log->push_back("page cancel"); }
};

// As the settings dialog does it: pages made as children of the tab
// control, moved into its display area, shown by the focused tab.
class Outer : public CDialog {
public:
    Outer() : CDialog(kOuter) {}
    CTabCtrl tabs;
    Page pages[2];
    std::vector<std::string> log;

protected:
    // Binds tabs to the control from the template; until this has run, tabs has no window.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kTabs, tabs); }
    BOOL OnInitDialog() override
    {
        // Must come first: the base call runs the data exchange that attaches tabs, which the loop
        // uses as parent for the pages.
        CDialog::OnInitDialog();
        const UINT ids[2] = {kPageA, kPageB};
        const char* names[2] = {"Opal", "MIDI"};
        for (int i = 0; i < 2; ++i) {
            // Set before Create, so that the page never has a window without a log to write to.
            pages[i].log = &log;
            pages[i].Create(ids[i], &tabs);
            EnableThemeDialogTexture(pages[i].m_hWnd, ETDT_ENABLETAB);
            CRect rc;
            tabs.GetClientRect(&rc);
            // Leaves room for the tab row and the border. The first test repeats these insets:
            // left 3, top 22, right and bottom 5.
            rc.left += 3;
            rc.top += 22;
            rc.right -= 5;
            rc.bottom -= 5;
            pages[i].MoveWindow(&rc, FALSE);
            tabs.InsertItem(i, names[i]);
        }
        tabs.SetCurFocus(0);
        // Called directly so the first page shows without waiting for a notification. The log must
        // stay empty here, as the first test later expects "ok" to be its sole entry.
        ShowPage();
        return TRUE;
    }
    // Does not call the base class, so the dialog stays open and the test can go on using it.
    void OnOK() override { log.push_back("ok"); }
    afx_msg void OnTabChange(NMHDR*, LRESULT* result)
    {
        log.push_back("tab change");
        ShowPage();
        *result = 0;
    }
    void ShowPage()
    {
        // Asks the control for its state rather than taking an index, so start-up and tab change
        // share one path.
        const int shown = tabs.GetCurFocus();
        for (int i = 0; i < 2; ++i)
            pages[i].ShowWindow(i == shown ? SW_SHOW : SW_HIDE);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Outer, CDialog)
    ON_NOTIFY(TCN_SELCHANGE, kTabs, OnTabChange)
END_MESSAGE_MAP()

class Pages : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(outer.Create(kOuter));
        outer.ShowWindow(SW_SHOW);
        PlatformProcessEvents();
    }
    void TearDown() override
    {
        // The window may be missing if SetUp failed. It is destroyed before the base class tears
        // down.
        if (::IsWindow(outer.m_hWnd))
            outer.DestroyWindow();
        AppTest::TearDown();
    }
    // Sends press and release, then empties the queue, so the effects can be checked as soon as it
    // returns.
    void Key(UINT vk, UINT mods = 0)
    {
        PlatformInputKey(vk, true, mods);
        PlatformInputKey(vk, false, mods);
        PlatformProcessEvents();
    }
    Outer outer;
};

}   // namespace

TEST_F(Pages, TheFocusedTabShowsItsPageAndTheDialogKeysReachIntoIt)
{
    EXPECT_TRUE(outer.pages[0].IsWindowVisible());
    EXPECT_FALSE(outer.pages[1].IsWindowVisible());
    CRect page;
    outer.pages[0].GetWindowRect(&page);
    // GetWindowRect answers in screen coordinates; the expected rectangle is in those of the tab
    // control.
    outer.tabs.ScreenToClient(&page);
    CRect tab;
    outer.tabs.GetClientRect(&tab);
    EXPECT_EQ(page, CRect(3, 22, tab.right - 5, tab.bottom - 5));

    // Tab walks from the tab control into the shown page, then on.
    ::SetFocus(outer.tabs.m_hWnd);
    Key(VK_TAB);
    EXPECT_EQ(::GetFocus(), outer.pages[0].GetDlgItem(kA1)->m_hWnd);
    Key(VK_TAB);
    EXPECT_EQ(::GetFocus(), outer.GetDlgItem(IDOK)->m_hWnd);
    // Enter in a page is the outer dialog's.
    outer.pages[0].GetDlgItem(kA2)->SetFocus();
    Key(VK_RETURN);
    // Comparing the whole log also rules out a "page ok" before or after it.
    EXPECT_EQ(outer.log, std::vector<std::string>{"ok"});

    // The user's tab change.
    RECT item{};
    outer.tabs.GetItemRect(1, &item);
    // Four pixels inside the second tab's rectangle, so the click does not land on an edge.
    PlatformInputMouse(outer.tabs.m_hWnd, PlatformMouse::LeftDown, item.left + 4, item.top + 4);
    PlatformInputMouse(outer.tabs.m_hWnd, PlatformMouse::LeftUp, item.left + 4, item.top + 4);
    PlatformProcessEvents();
    EXPECT_EQ(outer.log.back(), "tab change");
    EXPECT_FALSE(outer.pages[0].IsWindowVisible());
    EXPECT_TRUE(outer.pages[1].IsWindowVisible());
    ::SetFocus(outer.tabs.m_hWnd);
    Key(VK_TAB);
    // The hidden first page is passed over, although it comes first among the tab control's
    // children.
    EXPECT_EQ(::GetFocus(), outer.pages[1].GetDlgItem(kB1)->m_hWnd);
}

TEST_F(Pages, APictureOfTheDialogsForReview)
{
    // Pending paints are carried out first, or the picture could miss them.
    PlatformFlushPaints();
    CRect rc;
    outer.GetClientRect(&rc);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP picture = ::CreateCompatibleBitmap(nullptr, rc.Width(), rc.Height());
    HGDIOBJ old = ::SelectObject(dc, picture);
    apptest::Compose(dc, outer.m_hWnd, POINT{0, 0});
    // Something was painted over the dialog's face: the tab body is white.
    CRect tabs;
    outer.tabs.GetWindowRect(&tabs);
    outer.ScreenToClient(&tabs);
    EXPECT_EQ(::GetPixel(dc, tabs.left + 2, tabs.bottom - 3), RGB(255, 255, 255));
    // A point outside the tab control, where the dialog's own grey face must still show.
    EXPECT_EQ(::GetPixel(dc, 2, 2), RGB(240, 240, 240));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // The bitmap was taken out of the DC above, and it is deleted only after the file is written.
    EXPECT_TRUE(PlatformSaveBitmapPng(picture, PlatformScreenshotPath("app", "pages.png").c_str()));
    ::DeleteObject(picture);
}
