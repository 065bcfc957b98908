// Dialogs from templates: pixel places, WM_INITDIALOG, data exchange over
// radio runs, the dialog keys, and a modeless dialog's end.
#include "tests/platform/gui/app_test_util.h"

namespace {

constexpr UINT kDialog = 950;
enum : int { kEdit = 1001, kOne = 1002, kTwo = 1003, kThree = 1004, kOther = 1005, kCheck = 1006, kCombo = 1007 };

const PlatformDlgItem kItems[] = {
    {WC_STATICA, IDC_STATIC, "Name:", WS_VISIBLE | SS_RIGHT, 0, 12, 14, 40, 8},
    {WC_EDITA, kEdit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 56, 12, 80, 14},
    {WC_BUTTONA, kOne, "One", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 56, 30, 50, 10},
    {WC_BUTTONA, kTwo, "Two", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 56, 42, 50, 10},
    {WC_BUTTONA, kThree, "Three", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 56, 54, 50, 10},
    // A radio button that starts a run of its own.
    {WC_BUTTONA, kOther, "Other", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 110, 30, 45, 10},
    {WC_BUTTONA, kCheck, "Check", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, 56, 66, 50, 10},
    {WC_COMBOBOXA, kCombo, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 56, 80, 80, 60},
    {WC_BUTTONA, IDOK, "OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 40, 100, 50, 14},
    {WC_BUTTONA, IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 100, 100, 50, 14},
};
const PlatformDialogResource kTemplate(
    {kDialog, "Fixture", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 160, 122, kItems, static_cast<int>(std::size(kItems))});

class FixtureDialog : public CDialog {
public:
    FixtureDialog() : CDialog(kDialog) {}
    int mode = 1;
    int other = -1;
    int check = 1;
    CComboBox combo;
    std::vector<std::string> events;
    bool controlsAtInit = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, kCombo, combo);
        DDX_Radio(pDX, kOne, mode);
        DDX_Radio(pDX, kOther, other);
        DDX_Check(pDX, kCheck, check);
    }
    BOOL OnInitDialog() override
    {
        controlsAtInit = GetDlgItem(kEdit) && GetDlgItem(IDCANCEL);
        events.push_back("init");
        CDialog::OnInitDialog();
        combo.AddString("alpha");
        return TRUE;
    }
    void OnOK() override
    {
        events.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        events.push_back("cancel");
        CDialog::OnCancel();
    }
    afx_msg void OnCheckClicked() { events.push_back("check"); }
    afx_msg void OnComboChange() { events.push_back("combo"); }
    afx_msg void OnRadio(UINT id)
    {
        events.push_back("radio " + std::to_string(id));
        UpdateData(TRUE);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FixtureDialog, CDialog)
    ON_CONTROL_RANGE(BN_CLICKED, kOne, kOther, OnRadio)
    ON_BN_CLICKED(kCheck, OnCheckClicked)
    ON_CBN_SELCHANGE(kCombo, OnComboChange)
END_MESSAGE_MAP()

class Dialogs : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(dialog.Create(kDialog));
        dialog.ShowWindow(SW_SHOW);
        PlatformProcessEvents();
    }
    void TearDown() override
    {
        if (::IsWindow(dialog.m_hWnd))
            dialog.DestroyWindow();
        AppTest::TearDown();
    }
    HWND Item(int id) { return ::GetDlgItem(dialog.m_hWnd, id); }
    CRect PlaceOf(int id)
    {
        CRect rc;
        ::GetWindowRect(Item(id), &rc);
        dialog.ScreenToClient(&rc);
        return rc;
    }
    void Key(UINT vk, UINT mods = 0)
    {
        PlatformInputKey(vk, true, mods);
        PlatformInputKey(vk, false, mods);
        PlatformProcessEvents();
    }
    void Click(int id)
    {
        CRect rc;
        ::GetClientRect(Item(id), &rc);
        PlatformInputMouse(Item(id), PlatformMouse::LeftDown, 3, rc.Height() / 2);
        PlatformInputMouse(Item(id), PlatformMouse::LeftUp, 3, rc.Height() / 2);
        PlatformProcessEvents();
    }
    UINT Checked(int id) { return static_cast<UINT>(::SendMessage(Item(id), BM_GETCHECK, 0, 0)); }

    FixtureDialog dialog;
};

}   // namespace

TEST_F(Dialogs, TemplateUnitsBecomePixelsByTheFixedBaseUnits)
{
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 240);    // 160 * 6 / 4
    EXPECT_EQ(client.Height(), 198);   // 122 * 13 / 8 = 198.25
    struct Case {
        int id;
        RECT px;
    };
    const Case cases[] = {
        {kEdit, {84, 20, 204, 43}},    // 56,12 80x14: y 19.5 and h 22.75 round up
        {kOne, {84, 49, 159, 65}},     // 56,30 50x10
        {kThree, {84, 88, 159, 104}},  // y 54 * 13 / 8 = 87.75
        {IDOK, {60, 163, 135, 186}},   // 40,100 50x14
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(PlaceOf(c.id), CRect(c.px));
    }
    // A drop-down list's template height is its list's: the box is one line.
    const CRect combo = PlaceOf(kCombo);
    EXPECT_EQ(combo.TopLeft(), CPoint(84, 130));
    EXPECT_EQ(combo.Width(), 120);
    EXPECT_LT(combo.Height(), 30);
}

TEST_F(Dialogs, InitDialogRunsOnceWithTheControlsMadeAndFocusGoesToTheFirstTabStop)
{
    EXPECT_EQ(dialog.events, std::vector<std::string>{"init"});
    EXPECT_TRUE(dialog.controlsAtInit);
    EXPECT_EQ(::GetFocus(), Item(kEdit));
    EXPECT_EQ(apptest::TextOf(dialog.m_hWnd), "Fixture");
    // The members were put into the controls, and the bound object drives its item.
    EXPECT_EQ(Checked(kTwo), BST_CHECKED);
    EXPECT_EQ(Checked(kCheck), BST_CHECKED);
    EXPECT_EQ(::SendMessage(Item(kCombo), CB_GETCOUNT, 0, 0), 1);
    // The member took the item over: its messages come to the member.
    EXPECT_EQ(CWnd::FromHandle(Item(kCombo)), &dialog.combo);
}

TEST_F(Dialogs, RadioRunsEndAtTheNextGroupAndExchangeTheirIndex)
{
    EXPECT_EQ(Checked(kOne), BST_UNCHECKED);
    EXPECT_EQ(Checked(kThree), BST_UNCHECKED);
    EXPECT_EQ(Checked(kOther), BST_UNCHECKED);   // its own run, value -1
    Click(kThree);
    EXPECT_EQ(dialog.mode, 2);
    EXPECT_EQ(Checked(kTwo), BST_UNCHECKED);
    // A click in the next run leaves this one alone.
    Click(kOther);
    EXPECT_EQ(dialog.other, 0);
    EXPECT_EQ(dialog.mode, 2);
    EXPECT_EQ(Checked(kThree), BST_CHECKED);
    // -1 checks none; reading back gives -1 again.
    dialog.mode = -1;
    dialog.UpdateData(FALSE);
    for (int id : {kOne, kTwo, kThree})
        EXPECT_EQ(Checked(id), BST_UNCHECKED) << id;
    dialog.mode = 7;
    dialog.UpdateData(TRUE);
    EXPECT_EQ(dialog.mode, -1);
    dialog.check = 0;
    dialog.UpdateData(FALSE);
    EXPECT_EQ(Checked(kCheck), BST_UNCHECKED);
    Click(kCheck);
    ::SetFocus(Item(kCombo));
    PlatformInputKey(VK_DOWN, true);
    PlatformProcessEvents();
    // Only the user's actions reached the handlers, each its own.
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"init", "radio 1004", "radio 1005", "check", "combo"}));
}

TEST_F(Dialogs, TabWalksTheTabStopsAndArrowsMoveWithinTheRun)
{
    // Tabbing into a radio run lands on its checked button.
    std::vector<HWND> seen;
    for (int i = 0; i < 7; ++i) {
        Key(VK_TAB);
        seen.push_back(::GetFocus());
    }
    EXPECT_EQ(seen, (std::vector<HWND>{Item(kTwo), Item(kOther), Item(kCheck), Item(kCombo), Item(IDOK),
                                       Item(IDCANCEL), Item(kEdit)}));
    Key(VK_TAB, PLATFORM_MOD_SHIFT);
    EXPECT_EQ(::GetFocus(), Item(IDCANCEL));
    // Arrows in an auto radio run check what they reach, as a click does.
    ::SetFocus(Item(kTwo));
    Key(VK_DOWN);
    EXPECT_EQ(::GetFocus(), Item(kThree));
    EXPECT_EQ(Checked(kThree), BST_CHECKED);
    EXPECT_EQ(dialog.mode, 2);
    Key(VK_DOWN);   // wraps within the run, not into "Other"
    EXPECT_EQ(::GetFocus(), Item(kOne));
    EXPECT_EQ(dialog.mode, 0);
}

TEST_F(Dialogs, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    Key(VK_RETURN);   // from the edit: the default button
    EXPECT_EQ(dialog.events.back(), "ok");
    EXPECT_EQ(dialog.PlatformResult(), IDOK);
    Key(VK_ESCAPE);
    EXPECT_EQ(dialog.events.back(), "cancel");
    ::SetFocus(Item(IDCANCEL));
    Key(VK_RETURN);   // a focused push button is the one pressed
    EXPECT_EQ(dialog.events.back(), "cancel");
    // A disabled default button does nothing.
    ::EnableWindow(Item(IDOK), FALSE);
    ::SetFocus(Item(kEdit));
    dialog.events.clear();
    Key(VK_RETURN);
    EXPECT_TRUE(dialog.events.empty());
}

namespace {

// Ends itself by a posted message and deletes itself after its last one.
class SelfEndingDialog : public CDialog {
public:
    explicit SelfEndingDialog(std::vector<std::string>* log) : CDialog(kDialog), m_log(log) {}
    ~SelfEndingDialog() override { m_log->push_back("deleted"); }

protected:
    void OnCancel() override
    {
        m_log->push_back("cancel");
        PostMessage(WM_APP + 0);
        PostMessage(WM_APP + 0);   // a second end, queued behind: dropped with the window
    }
    afx_msg LRESULT OnEnd(WPARAM, LPARAM)
    {
        std::vector<std::string>* log = m_log;   // this object is gone after DestroyWindow
        log->push_back("end");
        DestroyWindow();
        log->push_back("end returns");
        return 0;
    }
    afx_msg void OnDestroy()
    {
        m_log->push_back("destroy");
        CDialog::OnDestroy();
    }
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::string>* m_log;
};

BEGIN_MESSAGE_MAP(SelfEndingDialog, CDialog)
    ON_MESSAGE(WM_APP + 0, OnEnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

}   // namespace

TEST_F(Dialogs, AModelessDialogIsDeletedAfterItsLastMessage)
{
    std::vector<std::string> log;
    auto* own = new SelfEndingDialog(&log);
    ASSERT_TRUE(own->Create(kDialog));
    const HWND hwnd = own->m_hWnd;
    own->ShowWindow(SW_SHOW);
    PlatformProcessEvents();
    ::SetFocus(::GetDlgItem(hwnd, kEdit));
    PlatformInputKey(VK_ESCAPE, true);
    PlatformInputKey(VK_ESCAPE, false);
    PlatformProcessEvents();
    EXPECT_FALSE(::IsWindow(hwnd));
    // Deleted as its window went, inside the handler of its last message;
    // the message queued behind it never ran.
    EXPECT_EQ(log, (std::vector<std::string>{"cancel", "end", "destroy", "deleted", "end returns"}));
}
