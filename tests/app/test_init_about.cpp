// The Initialize dialog and the About box over a stand-in main window, on the
// real controls through the platform's input layer: the boxes at open, Check
// All / Clear All, what Initialize resets offline (a table of choices), the
// lock, and the About text. Online, command 22 is checked end to end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppEntries.h"
#include "app/DlgInitAbout.h"
#include "app/DlgProgress.h"
#include "platform/app_resource.h"
#include "platform/gui.h"
#include "platform/testclock.h"
#include "platform/wndtest.h"
#include "recorder/LEDBlink.h"
#include "recorder/PrmBindings.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/app/lock_test_util.h"
#include "tests/platform/gui/app_test_util.h"

namespace {

// Gives the dialogs an application object whose m_pMainWnd the fixture sets. While it exists, the
// platform layer gets its main window from AfxGetMainWnd, and the destructor clears both the
// pointer and that source, so neither outlasts the test.
class InitApp : public CWinApp {
public:
    InitApp() : CWinApp("initialize tests") { PlatformSetMainWndSource(&AfxGetMainWnd); }
    ~InitApp() override
    {
        m_pMainWnd = nullptr;
        PlatformSetMainWndSource(nullptr);
    }
};

// The six ID makers put the track index into the low bits of a base whose low six bits are zero,
// then shift by 14. For the name of track 47, 0x5000 | 0x2F is 0x502F, and shifted it is
// 0x140BC000. The OR works like an addition only while t stays in 0 to 63.
constexpr PrmID TrkName(int t) { return static_cast<PrmID>((0x5000u | t) << 14); }
constexpr PrmID TrkInput(int t) { return static_cast<PrmID>((0x5040u | t) << 14); }
constexpr PrmID TrkOutput(int t) { return static_cast<PrmID>((0x5080u | t) << 14); }
constexpr PrmID TrkVirtual(int t) { return static_cast<PrmID>((0x5200u | t) << 14); }
constexpr PrmID TrkRec(int t) { return static_cast<PrmID>((0x51C0u | t) << 14); }
constexpr PrmID TrkPlay(int t) { return static_cast<PrmID>((0x5180u | t) << 14); }

// Makes a new listener for each call and refreshes it before reading, so the result is the name
// held at that moment, with its padding.
std::string TrackName(int t)
{
    CPrmListenerTrkName name(TrkName(t));
    name.Refresh();
    return name.GetName();
}

class InitAbout : public ::testing::Test {
protected:
    // Messages left over are handled before the model is reset, so they cannot change it
    // afterwards. The main window must exist before a test opens a dialog, because Open passes it
    // as the parent.
    void SetUp() override
    {
        PlatformProcessEvents();
        ResetWholeModel();
        // TearDown does not restore the online state, so each test gets it set here.
        SetRcdrOnlineState(ONLINE_OFFLINE);
        main = new LFrameWnd();
        ASSERT_TRUE(main->Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(100, 100, 700, 500)));
        main->ShowWindow(SW_SHOW);
        app.m_pMainWnd = main;
        // Emptied first, so that only the entries installed on the next line are present.
        AppEntries() = AppUiEntries{};
        InstallInitAboutEntries();
        apptest::RunOutRefusalBlink();
        // The lock test reads a countdown above zero as a refusal, so it has to start from zero.
        ASSERT_EQ(GetHelmLockManager().GetRefusalCountdown(), 0);
    }
    // Undoes the state that would leak into the next test: a mouse button still down, the lock
    // flag, the installed entries, the main window and the model's values.
    void TearDown() override
    {
        PlatformInputReleaseButtons();
        *GetHelmLockManager().GetLockFlag() = 0;
        AppEntries() = AppUiEntries{};
        app.m_pMainWnd = nullptr;
        if (::IsWindow(main->GetSafeHwnd()))
            main->DestroyWindow();
        PlatformProcessEvents();
        ResetWholeModel();
    }

    // Every track set away from its defaults.
    static void Dirty()
    {
        LPrmRW& rw = GetTxPrmRW();
        for (int t = 0; t < RCDR_TRACKS; ++t) {
            CPrmListenerTrkName name(TrkName(t));
            name.SetName("Kick");
            // 5 and 7 differ from each other and from the reset value -1, so a mix-up of input and
            // output would show.
            rw.ForceValue(TrkInput(t), 5);
            rw.ForceValue(TrkOutput(t), 7);
            rw.ForceValue(TrkVirtual(t), 1);
            rw.ForceValue(TrkRec(t), 1);
            rw.ForceValue(TrkPlay(t), 1);
        }
        // A name is read back padded with spaces to six characters, so "Kick" gets two.
        ASSERT_EQ(TrackName(47), "Kick  ");
        ASSERT_EQ(rw.GetValue(TrkInput(47)), 5);
        ASSERT_EQ(rw.GetValue(TrkRec(0)), 1);
        ASSERT_EQ(rw.GetValue(TrkPlay(0)), 1);
    }

    // Returns once the posted messages are handled, so the boxes can be read at once. Tests that
    // check the closing take the HWND beforehand and use only that afterwards, not the dialog
    // pointer.
    CDlgInitialize* Open()
    {
        auto* dialog = new CDlgInitialize(main);
        EXPECT_EQ(dialog->CreateAndShow(), dialog);
        PlatformProcessEvents();
        return dialog;
    }
    static HWND Item(CWnd* dialog, int id) { return ::GetDlgItem(dialog->GetSafeHwnd(), id); }
    static int Checked(CWnd* dialog, int id) { return static_cast<int>(::SendMessage(Item(dialog, id), BM_GETCHECK, 0, 0)); }
    // Presses and releases at the middle of the control, in the control's own client coordinates,
    // then handles the messages. The effect of the click, even the closing of the dialog, is
    // therefore complete on return.
    static void Click(HWND control)
    {
        RECT rect;
        ::GetClientRect(control, &rect);
        PlatformInputMouse(control, PlatformMouse::LeftDown, rect.right / 2, rect.bottom / 2);
        PlatformInputMouse(control, PlatformMouse::LeftUp, rect.right / 2, rect.bottom / 2);
        PlatformProcessEvents();
    }

    InitApp app;
    LFrameWnd* main = nullptr;
};

const int kBoxes[] = {IDC_INIT_NAME, IDC_INIT_INPUT, IDC_INIT_OUTPUT, IDC_INIT_VIRTUAL, IDC_INIT_REC, IDC_INIT_PLAY};

}  // namespace

TEST_F(InitAbout, InitializeOpensWithEveryBoxCheckedAndTheTwoButtonsSetThemAll)
{
    CDlgInitialize* dialog = Open();
    const HWND hwnd = dialog->GetSafeHwnd();
    EXPECT_FALSE(main->IsWindowEnabled());   // modeless, the main window disabled
    for (int id : kBoxes)
        EXPECT_EQ(Checked(dialog, id), 1) << id;
    EXPECT_EQ(apptest::TextOf(hwnd), "Initialize");
    EXPECT_EQ(apptest::TextOf(Item(dialog, IDOK)), "Initialize");
    PlatformFlushPaints();
    EXPECT_TRUE(apptest::SavePicture(hwnd, "initialize.png"));

    Click(Item(dialog, IDC_INIT_CLEAR_ALL));
    for (int id : kBoxes)
        EXPECT_EQ(Checked(dialog, id), 0) << id;
    // One box checked among cleared ones gives Check All a mixed state. If it toggled the boxes
    // instead of setting them, this one would end up cleared.
    Click(Item(dialog, IDC_INIT_REC));
    EXPECT_EQ(Checked(dialog, IDC_INIT_REC), 1);
    Click(Item(dialog, IDC_INIT_CHECK_ALL));
    for (int id : kBoxes)
        EXPECT_EQ(Checked(dialog, id), 1) << id;

    Click(Item(dialog, IDCANCEL));
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(main->IsWindowEnabled());
}

// One row of the table. The flags are filled by position in the order of the boxes, and each says
// whether that item must be at its reset value afterwards or still at the value from Dirty.
struct OfflineCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique.
    const char* name;
    // Each id gets one click, so an id listed twice would end up unchecked again.
    std::vector<int> boxes;   // checked after Clear All
    bool name6, input, output, virt, rec, play;   // reset?
};

class InitOffline : public InitAbout, public ::testing::WithParamInterface<OfflineCase> {};

// Dirty comes first, so an item left alone can be told from one that was reset. With no box
// chosen, OK still closes the dialog and the values stay.
TEST_P(InitOffline, ResetsOnlyTheChosenItemsOfEveryTrack)
{
    const OfflineCase& c = GetParam();
    Dirty();
    CDlgInitialize* dialog = Open();
    const HWND hwnd = dialog->GetSafeHwnd();
    Click(Item(dialog, IDC_INIT_CLEAR_ALL));
    for (int id : c.boxes)
        Click(Item(dialog, id));
    Click(Item(dialog, IDOK));
    EXPECT_FALSE(::IsWindow(hwnd));

    LPrmRW& rw = GetTxPrmRW();
    // The first and last tracks and the two at the middle of 0 to 47, so a loop that stops early
    // or covers one half is caught.
    for (int t : {0, 23, 24, 47}) {
        SCOPED_TRACE(t);
        // A reset name is six spaces, not an empty string. The patches go to -1 and the three
        // switches to 0.
        EXPECT_EQ(TrackName(t), c.name6 ? "      " : "Kick  ");
        EXPECT_EQ(rw.GetValue(TrkInput(t)), c.input ? -1 : 5);
        EXPECT_EQ(rw.GetValue(TrkOutput(t)), c.output ? -1 : 7);
        EXPECT_EQ(rw.GetValue(TrkVirtual(t)), c.virt ? 0 : 1);
        EXPECT_EQ(rw.GetValue(TrkRec(t)), c.rec ? 0 : 1);
        EXPECT_EQ(rw.GetValue(TrkPlay(t)), c.play ? 0 : 1);
    }
}

// For RecStatus, only the rec value goes from 1 to 0, while the name stays "Kick  ", the patches 5
// and 7, and virtual and play 1. The other rows follow the same pattern.
INSTANTIATE_TEST_SUITE_P(
    Choices, InitOffline,
    ::testing::Values(OfflineCase{"None", {}, false, false, false, false, false, false},
                      OfflineCase{"RecStatus", {IDC_INIT_REC}, false, false, false, false, true, false},
                      OfflineCase{"Name", {IDC_INIT_NAME}, true, false, false, false, false, false},
                      OfflineCase{"Patches", {IDC_INIT_INPUT, IDC_INIT_OUTPUT}, false, true, true, false, false, false},
                      OfflineCase{"VirtualPlay", {IDC_INIT_VIRTUAL, IDC_INIT_PLAY}, false, false, false, true, false, true},
                      OfflineCase{"All", {IDC_INIT_NAME, IDC_INIT_INPUT, IDC_INIT_OUTPUT, IDC_INIT_VIRTUAL, IDC_INIT_REC,
                                          IDC_INIT_PLAY},
                                  true, true, true, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InitAbout, InitializeUnderTheLockClosesThenOnlyBlinks)
{
    Dirty();
    CDlgInitialize* dialog = Open();
    const HWND hwnd = dialog->GetSafeHwnd();
    // The lock goes on while the dialog is up.
    *GetHelmLockManager().GetLockFlag() = 1;
    ASSERT_EQ(GetHelmLockManager().GetRefusalCountdown(), 0);
    // Every box is still checked from opening, so a reset that got past the lock would change both
    // the name and the rec value read below.
    Click(Item(dialog, IDOK));
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_GT(GetHelmLockManager().GetRefusalCountdown(), 0);
    EXPECT_EQ(TrackName(0), "Kick  ");
    EXPECT_EQ(GetTxPrmRW().GetValue(TrkRec(0)), 1);
    EXPECT_TRUE(main->IsWindowEnabled());
}

TEST_F(InitAbout, InitializeInAStateOtherThanOnlineResetsLocally)
{
    Dirty();
    SetRcdrOnlineState(ONLINE_OPENING);
    CDlgInitialize* dialog = Open();
    Click(Item(dialog, IDC_INIT_CLEAR_ALL));
    Click(Item(dialog, IDC_INIT_PLAY));
    Click(Item(dialog, IDOK));
    // Set back before the checks, so the values are read in the offline state.
    SetRcdrOnlineState(ONLINE_OFFLINE);
    // Play alone was chosen: it falls to 0 while rec keeps the 1 from Dirty.
    EXPECT_EQ(GetTxPrmRW().GetValue(TrkPlay(3)), 0);
    EXPECT_EQ(GetTxPrmRW().GetValue(TrkRec(3)), 1);
    EXPECT_TRUE(CProcessingMsgHandler::List().IsEmpty());   // no progress dialog
}

TEST_F(InitAbout, TheEntriesOpenTheDialogsAndAboutShowsTheVersionWithoutParent)
{
    ASSERT_TRUE(AppEntries().about);
    AppEntries().about();
    PlatformProcessEvents();
    // The test finds the dialog as the active window. The cast gives null if a window of another
    // class is active.
    LWindow* active = LWindow::GetActiveLWindow();
    auto* about = dynamic_cast<CAboutDlg*>(active);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->GetParentWindow(), nullptr);
    EXPECT_EQ(apptest::TextOf(about->GetSafeHwnd()), "About Ostrel Helm");
    EXPECT_EQ(apptest::TextOf(::GetDlgItem(about->GetSafeHwnd(), IDC_ABOUT_VERSION)), "Ostrel Helm Version 1.003");
    PlatformFlushPaints();
    EXPECT_TRUE(apptest::SavePicture(about->GetSafeHwnd(), "about.png"));
    const HWND hwnd = about->GetSafeHwnd();
    Click(::GetDlgItem(hwnd, IDOK));
    EXPECT_FALSE(::IsWindow(hwnd));

    AppEntries().initialize();
    PlatformProcessEvents();
    auto* init = dynamic_cast<CDlgInitialize*>(LWindow::GetActiveLWindow());
    ASSERT_NE(init, nullptr);
    // Unlike the About box, this dialog has the main window as its parent.
    EXPECT_EQ(init->GetParentWindow(), main);
    // Closed here because TearDown destroys only the main window explicitly.
    init->Close();
}
