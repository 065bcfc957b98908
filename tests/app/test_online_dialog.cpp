// The program's Online command against simulated units on virtual ports, on
// the test clock: the real "Online" dialog lists the units (one held by
// another copy of the program), opens the chosen one, or says it cannot find
// any and stays open.
#include <atomic>

#include "foundation/LMutex.h"
#include "platform/gui.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrOnlineState.h"
#include "tests/app/online_dialog_probe.h"
#include "tests/app/program_run.h"
#include "tests/recorder/discovery_test_util.h"
#include "tests/recorder/lists_test_util.h"
#include "tests/support/SimLists.h"

using namespace apptest;
using namespace disctest;

namespace {

class OnlineDialog : public DiscoveryTest {
protected:
    void TearDown() override
    {
        CloseNotices();
        if (program) {
            program->Exit();
            program.reset();
        }
        SetRcdrOnlineState(ONLINE_OFFLINE);
    }

    bool StartProgram()
    {
        program = std::make_unique<ProgramRun>();
        if (!program->Start())
            return false;
        Run(30);
        return true;
    }

    // Tick by tick until the condition holds, each tick's work done first.
    bool RunUntil(const std::function<bool()>& done, DWORD maxMs = 20000)
    {
        for (DWORD t = 0; t <= maxMs; t += 10) {
            for (int round = 0; round < 3; ++round) {
                Settle();
                PlatformProcessEvents();
            }
            if (done())
                return true;
            PlatformAdvanceClock(10);
        }
        return false;
    }

    static bool Found(const SimUnit& u)
    {
        CAurenDevChecker* c = Checker(u.inName);
        return c && c->GetState() == DEVCHK_FOUND && !c->IsRunning();
    }

    std::unique_ptr<ProgramRun> program;
};

}  // namespace

TEST_F(OnlineDialog, ListsTheUnitsAndOpensTheChosenOnesPort)
{
    if (ProgramRun::RanBefore())
        GTEST_SKIP() << "one start-up per process";
    const std::string free = UnitName('F');
    const std::string held = UnitName('H');
    SimUnit& a = AddUnit(1, free);
    SimUnit& b = AddUnit(2, held);
    // Another copy of the program holds the second unit.
    LMutexGlobal elsewhere(LockName(held).c_str());
    ASSERT_TRUE(elsewhere.TryLock());
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(RunUntil([&] { return Found(a) && Found(b); }));

    program->Command(kCmdOnline);
    PlatformProcessEvents();
    ASSERT_TRUE(OnlineDialogOpen());
    EXPECT_EQ(OnlineDialogItems(), (std::vector<std::string>{UnitText(free), UnitText(held) + " - Used"}));

    OnlineDialogPicture("online_dialog.png");
    // Escape closes it without opening anything.
    OnlineDialogKey(false);
    EXPECT_FALSE(OnlineDialogOpen());
    Run(200);
    EXPECT_EQ(GetOnlineManager().GetState(), ONLINE_OFFLINE);

    program->Command(kCmdOnline);
    PlatformProcessEvents();
    ASSERT_TRUE(OnlineDialogOpen());
    // A name that cannot be posted is freed (the leak checker watches).
    struct Refusing : CRcdrMainWndHook {
        std::atomic<int> openUnit{0};
        bool PostMainWndMessage(UINT message, WPARAM, LPARAM) override
        {
            openUnit += message == WM_MAINFRM_OPEN_UNIT ? 1 : 0;
            return false;
        }
    } refusing;
    CRcdrMainWndHook* real = GetRcdrMainWndHook();
    SetRcdrMainWndHook(&refusing);
    OnlineDialogSelect(0);
    OnlineDialogClickOnline();
    SetRcdrMainWndHook(real);
    EXPECT_EQ(refusing.openUnit.load(), 1);
    EXPECT_FALSE(OnlineDialogOpen());

    program->Command(kCmdOnline);
    PlatformProcessEvents();
    ASSERT_TRUE(OnlineDialogOpen());
    OnlineDialogSelect(0);
    OnlineDialogClickOnline();
    EXPECT_FALSE(OnlineDialogOpen());
    ASSERT_TRUE(RunUntil([] { return GetOnlineManager().IsOnline(); }));
    EXPECT_TRUE(a.unit.RemoteMode());
    EXPECT_FALSE(b.unit.RemoteMode());
    EXPECT_TRUE(OpenNoticeTexts().empty());
    elsewhere.Unlock();
}

TEST_F(OnlineDialog, WithoutUnitsOnlineSaysItCannotFindOneAndStaysOpen)
{
    if (ProgramRun::RanBefore())
        GTEST_SKIP() << "one start-up per process";
    ASSERT_TRUE(StartProgram());
    program->Command(kCmdOnline);
    PlatformProcessEvents();
    ASSERT_TRUE(OnlineDialogOpen());
    EXPECT_TRUE(OnlineDialogItems().empty());
    OnlineDialogKey(true);
    EXPECT_TRUE(OnlineDialogOpen());
    NoticePicture("online_cannot_find.png");
    EXPECT_EQ(OpenNoticeTexts(),
              (std::vector<std::string>{"Cannot find \"Ostrel\".\n\n- Check the Auren driver works correctly.\t\n- Make "
                                        "sure the unit is turned on.\t\n- Check the USB connection.\t\n- Make sure "
                                        "the USB cable is not damaged.\t"}));
    Run(200);
    EXPECT_EQ(GetOnlineManager().GetState(), ONLINE_OFFLINE);
}

TEST_F(OnlineDialog, InitialiseUnderItsProgressDialogAlertsAndOfflineFromIt)
{
    if (ProgramRun::RanBefore())
        GTEST_SKIP() << "one start-up per process";
    const std::string name = UnitName('I');
    SimUnit& u = AddUnit(1, name);
    SimLists lists(u.unit);
    lists.SetProjects(liststest::MakeProjects(1, 1), 0, 0);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(RunUntil([&] { return Found(u); }));
    auto* port = new LVariString(u.inName.c_str());
    if (!RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(port)))
        delete port;
    ASSERT_TRUE(RunUntil([] { return GetOnlineManager().IsOnline(); }));

    // The request carries the item flags in two 7-bit bytes; the unit's
    // range, positions and done code run the dialog to its end.
    for (const int flags : {0, 0x80, 0xFC}) {
        SCOPED_TRACE(flags);
        OpenInitProgress(flags);
        EXPECT_TRUE(ProgressOpen());
        ASSERT_TRUE(RunUntil([] { return !ProgressOpen(); }));
        EXPECT_TRUE(OpenNoticeTexts().empty());
    }
    EXPECT_EQ(lists.InitialisedItems(), (std::vector<int>{0, 0x80, 0xFC}));

    // A failure code shows the unit's reason.
    lists.FailNext(3);
    OpenInitProgress(0x04);
    ASSERT_TRUE(RunUntil([] { return !ProgressOpen(); }));
    EXPECT_EQ(OpenNoticeTexts(), std::vector<std::string>{"Media is full. (icon)"});
    CloseNotices();

    // The unit's alerts: shown, raised once, withdrawn; processing notices
    // with no dialog open bring the popup.
    u.unit.SendDataSet(0x0A, 0x00, 0x00, 0x00, SimBytes{0x03, 0x03});
    u.unit.SendDataSet(0x0A, 0x00, 0x00, 0x00, SimBytes{0x03, 0x03});
    u.unit.SendDataSet(0x0A, 0x00, 0x00, 0x00, SimBytes{0x00, 0x03});
    ASSERT_TRUE(RunUntil([] { return AlertTexts().size() == 2; }, 1000));
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"Opal C Link down.", "Media is full."}));
    u.unit.SendDataSet(0x0A, 0x01, 0x00, 0x00, SimBytes{0x03, 0x03});
    ASSERT_TRUE(RunUntil([] { return AlertTexts().size() == 1; }, 1000));
    u.unit.SendDataSet(0x0A, 0x00, 0x00, 0x00, SimBytes{0x05, 0x00});
    ASSERT_TRUE(RunUntil([] { return ProgressOpen(); }, 1000));
    u.unit.SendDataSet(0x0A, 0x00, 0x00, 0x00, SimBytes{0x05, 0x01});
    ASSERT_TRUE(RunUntil([] { return !ProgressOpen(); }, 1000));

    // A unit that never answers: the 30 s time-out reports the failure.
    lists.SetSilent(true);
    OpenInitProgress(0x10);
    Run(29000);
    EXPECT_TRUE(ProgressOpen());
    ASSERT_TRUE(RunUntil([] { return !ProgressOpen(); }, 2000));
    EXPECT_EQ(OpenNoticeTexts(), std::vector<std::string>{"Initialize failed.\t (icon)"});
    CloseNotices();

    // Offline from a project-control dialog: it closes, the connection goes,
    // the alert box with it.
    OpenInitProgress(0x08);
    ProgressClickOffline();
    EXPECT_FALSE(ProgressOpen());
    EXPECT_EQ(GetOnlineManager().GetState(), ONLINE_CLOSING);
    ASSERT_TRUE(RunUntil([] { return GetOnlineManager().GetState() == ONLINE_OFFLINE; }));
    EXPECT_TRUE(AlertTexts().empty());
    EXPECT_TRUE(OpenNoticeTexts().empty());
    EXPECT_FALSE(u.unit.RemoteMode());
}
