// Two modeless dialogs up at once, shown one after the other: Qt activates
// both in turn, and following its focus must settle on one of them instead
// of sending the activation back and forth for ever.
#include "tests/platform/gui/app_test_util.h"

namespace {

constexpr UINT kPairDialog = 951;
const PlatformDlgItem kPairItems[] = {
    {WC_BUTTONA, IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 10, 10, 50, 14},
};
const PlatformDialogResource kPairTemplate(
    {kPairDialog, "Pair", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 80, 40, kPairItems, static_cast<int>(std::size(kPairItems))});

}  // namespace

class TwoDialogs : public apptest::AppTest {};

TEST_F(TwoDialogs, ShownTogetherTheySettleOnOneActiveWindow)
{
    CDialog first(kPairDialog);
    CDialog second(kPairDialog);
    ASSERT_TRUE(first.Create(kPairDialog));
    ASSERT_TRUE(second.Create(kPairDialog));
    first.ShowWindow(SW_SHOW);
    second.ShowWindow(SW_SHOW);
    // Returns only once the loop is idle: it used to spin here.
    PlatformProcessEvents();
    const HWND active = ::GetActiveWindow();
    EXPECT_TRUE(active == first.m_hWnd || active == second.m_hWnd);
    PlatformProcessEvents();
    EXPECT_EQ(::GetActiveWindow(), active);
    first.DestroyWindow();
    second.DestroyWindow();
    PlatformProcessEvents();
}
