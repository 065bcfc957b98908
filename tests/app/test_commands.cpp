// The menu's commands: when each is enabled (every online state, lock on and
// off, through the main window's update routing) and what each does.
#include <functional>
#include <map>

#include "app/AppCommands.h"
#include "tests/app/app_test_util.h"

using namespace apptest;

namespace {

// Enabled in states 0-4 with the lock off, then with the lock on.
struct EnableRow {
    UINT id;
    // One character per online state, indexed by the state's number, '1' meaning enabled: "00100"
    // enables the command in state 2 alone.
    const char* lockOff;
    const char* lockOn;
};

const EnableRow kEnableRows[] = {
    {57601, "11111", "11111"},   // Load Template: enabled, refused when chosen
    {57604, "11111", "11111"},   // Save as Template
    {32779, "11111", "11111"},   // Export Track Name
    {32773, "00100", "00100"},   // Project Settings
    {32775, "00100", "00100"},   // Monitor/Solo Settings
    {32774, "11111", "11111"},   // Meter Settings
    {57665, "11111", "11111"},   // Quit
    {32776, "11111", "00000"},   // Initialize
    {32778, "00100", "00100"},   // Marker
    {32777, "00100", "00100"},   // Auto Map
    {57664, "11111", "11111"},   // About
    {32771, "10000", "10000"},   // Online
    {32772, "00100", "00100"},   // Offline
};

// Runs the real main window. Start-up works once per process, so a second test in the same process
// is skipped; to run them all, each needs a process of its own.
class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (AppRun::RanBefore())
            GTEST_SKIP() << "one start-up per process";
        ASSERT_TRUE(run.Start());
    }
    // Writes the flag directly, without a press on the lock switch.
    void SetLock(bool on) { *GetHelmLockManager().GetLockFlag() = on ? 1 : 0; }
    // A refused command starts a countdown that runs out as the clock advances, so this stays true
    // for a while after the refusal.
    bool Refusing() { return GetHelmLockManager().GetRefusalCountdown() > 0; }
    // SendMessage returns after the window has handled the command, so results can be checked on
    // the next line. It is sent even for a disabled command: the tests rely on the window dropping
    // those.
    void Choose(UINT id) { ::SendMessage(run.Hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    AppRun run;
};

}  // namespace

TEST_F(Commands, EnabledByOnlineStateAndLockAsTheTableSays)
{
    // A command added without a row in the table fails here instead of going unchecked.
    ASSERT_EQ(static_cast<size_t>(AppCommandCount), std::size(kEnableRows));
    for (int lock = 0; lock < 2; ++lock) {
        SetLock(lock != 0);
        // The state is also the index into the row's string, so each string needs a character for
        // every state up to ONLINE_LOST.
        for (LONG state = ONLINE_OFFLINE; state <= ONLINE_LOST; ++state) {
            SetRcdrOnlineState(state);
            for (const EnableRow& row : kEnableRows) {
                const char expected = (lock ? row.lockOn : row.lockOff)[state];
                EXPECT_EQ(run.Frame()->PlatformIsCommandEnabled(row.id), expected == '1')
                    << "id " << row.id << " state " << state << " lock " << lock;
            }
        }
    }
    // State and lock live outside the fixture, so they are put back before the window is torn
    // down.
    SetRcdrOnlineState(ONLINE_OFFLINE);
    SetLock(false);
}

TEST_F(Commands, EachCommandReachesItsEntryAndTheLockRefusesOnlyWhatChangesTheUnit)
{
    std::map<std::string, int> calls;
    // Makes a counter for one entry. The closures refer to calls, which must therefore outlive
    // every command chosen here.
    auto count = [&](const char* name) { return [&calls, name] { ++calls[name]; }; };
    AppUiEntries& e = AppEntries();
    e.loadTemplate = count("loadTemplate");
    e.saveTemplate = count("saveTemplate");
    e.exportTrackName = count("export");
    e.projectSettings = count("project");
    e.monitorSettings = count("monitor");
    e.meterSettings = count("meter");
    e.initialize = count("initialize");
    e.marker = count("marker");
    e.about = count("about");
    struct Effect {
        UINT id;
        const char* entry;
        // True where the lock answers with a blink. Initialize has false because the lock disables
        // it, which gives no blink.
        bool refusedByLock;
        LONG state;   // the state the command is chosen in
    };
    // Quit is not among these; Auto Map, Online and Offline have tests of their own below.
    const Effect effects[] = {
        {57601, "loadTemplate", true, ONLINE_OFFLINE}, {57604, "saveTemplate", false, ONLINE_OFFLINE},
        {32779, "export", false, ONLINE_OFFLINE},      {32773, "project", false, ONLINE_ONLINE},
        {32775, "monitor", false, ONLINE_ONLINE},      {32774, "meter", false, ONLINE_OFFLINE},
        {32778, "marker", false, ONLINE_ONLINE},       {57664, "about", false, ONLINE_OFFLINE},
        {32776, "initialize", false, ONLINE_OFFLINE},   // disabled while locked: never chosen then
    };
    for (const Effect& f : effects) {
        for (int lock = 0; lock < 2; ++lock) {
            SCOPED_TRACE(testing::Message() << "id " << f.id << " lock " << lock);
            SetRcdrOnlineState(f.state);
            SetLock(lock != 0);
            // The counts add up over both lock rounds, so only the change across this one choice
            // tells whether the entry ran.
            const int before = calls[f.entry];
            const bool refusingBefore = Refusing();
            Choose(f.id);
            const bool ran = calls[f.entry] > before;
            // Unlocked, every command runs. Locked, Save as Template still runs, while Load
            // Template is refused and Initialize is disabled.
            const bool runs = !lock || (!f.refusedByLock && f.id != 32776);
            EXPECT_EQ(ran, runs);
            // Apart from a refusal, the blink must stay as it was; this also catches a disabled
            // command that wrongly starts one.
            if (lock && f.refusedByLock)
                EXPECT_TRUE(Refusing());
            else
                EXPECT_EQ(Refusing(), refusingBefore);
            SetLock(false);
            SetRcdrOnlineState(ONLINE_OFFLINE);
            run.Advance(1100);   // the refusal blink runs out
        }
    }
    SetRcdrOnlineState(ONLINE_OFFLINE);
}

TEST_F(Commands, AutoMapAsksFirstAndItsOkSendsTheCommandThroughTheWindow)
{
    struct Asked {
        std::string line1, line2, ok;
        UINT message;
    };
    std::vector<Asked> asked;
    // Records the question instead of showing it. Null texts become empty ones, as a std::string
    // cannot be built from null.
    AppEntries().confirm = [&](LPCSTR l1, LPCSTR l2, LPCSTR ok, UINT m, WPARAM, LPARAM) {
        asked.push_back({l1 ? l1 : "", l2 ? l2 : "", ok ? ok : "", m});
    };
    SetRcdrOnlineState(ONLINE_ONLINE);
    SetLock(true);
    // The lock leaves this command enabled, so it is refused when chosen, before any question is
    // asked.
    Choose(ID_TRACK_AUTO_MAP);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(Refusing());
    SetLock(false);
    Choose(ID_TRACK_AUTO_MAP);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].line1, "Are you sure you want to execute Auto Map?");
    EXPECT_EQ(asked[0].line2, "This function automatically sets track input/output,\naccording to the connected Opal devices.");
    EXPECT_EQ(asked[0].ok, "Execute");
    // Only the message handed to the question is checked. Nothing answers it, so Auto Map itself
    // does not run.
    EXPECT_EQ(asked[0].message, WM_MAINFRM_AUTO_MAP);
    SetRcdrOnlineState(ONLINE_OFFLINE);
}

TEST_F(Commands, OnlineAndOfflineOpenTheUnitDialogOrTheOfflineQuestion)
{
    int dialogs = 0;
    std::vector<std::string> questions;
    AppEntries().unitSelection = [&] { ++dialogs; };
    AppEntries().confirm = [&](LPCSTR l1, LPCSTR, LPCSTR ok, UINT m, WPARAM, LPARAM) {
        // Text, button and message number are joined into one string, so a single comparison
        // covers all three.
        questions.push_back(std::string(l1) + "|" + (ok ? ok : "") + "|" + std::to_string(m));
    };
    Choose(ID_ONLINE);
    EXPECT_EQ(dialogs, 1);
    Choose(ID_OFFLINE);   // disabled offline
    EXPECT_TRUE(questions.empty());
    // Only the state value changes, with no unit connected; that is enough to swap which of the
    // two commands is enabled.
    SetRcdrOnlineState(ONLINE_ONLINE);
    Choose(ID_ONLINE);    // disabled online
    Choose(ID_OFFLINE);
    // Still 1: choosing Online while online opened no second dialog.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(questions, std::vector<std::string>{std::string(ONLINE_TEXT_CONFIRM_OFFLINE) + "|Offline|" +
                                                  std::to_string(WM_MAINFRM_GO_OFFLINE)});
    SetRcdrOnlineState(ONLINE_OFFLINE);
}
