// The settings dialogs offscreen on the pinned screen with the fixed dialog
// font, driven through the platform's input layer: where their controls
// sit, what the lists hold, every change written at once and re-read (a
// refused one snaps back), the lock switch, the offline closers, the pages
// of Project Setting and the offset dialog.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/DlgMeterSettings.h"
#include "app/DlgMonitorSettings.h"
#include "app/DlgProjectSettings.h"
#include "app/MeterPrefs.h"
#include "platform/gui.h"
#include "platform/wndtest.h"
#include "recorder/LevelMeter.h"
#include "recorder/OnlineManager.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/RcdrPrmModel.h"
#include "tests/app/settings_dialog_probe.h"

using namespace settingsprobe;

namespace {

// Ticks of one second (48 kHz: 1000 ticks of 48 samples).
constexpr int kSecond = 1000;

struct ModelValue {
    PrmID id;
    int value;
};

// The values every case starts from.
const ModelValue kStart[] = {
    {PRMID_SYS_MON_SOURCE, 1},   {PRMID_SYS_SOLO_MODE, 0},  {PRMID_PRJ_OPAL_SETUP, 2},
    {PRMID_PRJ_CLOCK_SRC, 0},    {PRMID_PRJ_SAMPLE_FREQ, 0}, {PRMID_PRJ_TC_SRC, 0},
    {PRMID_PRJ_FRAME_RATE, 0},   {PRMID_PRJ_TC_OFFSET, 0},  {PRMID_PRJ_CHASE_PLAY, 0},
    {PRMID_PRJ_MMC_MODE, 0},     {PRMID_PRJ_MTC_OUT, 0},    {PRMID_ST_REC_STATE, 0},
};

int Model(PrmID id) { return RcdrModelGet(RcdrModelAreas(), id); }

// Written as the unit's echo or another control would: through the guarded
// set, so the dialogs hear of it on the next flush.
void Write(PrmID id, int value)
{
    CPrmListener writer(id, nullptr);
    writer.SetValue(value);
}

// The unit's echo: the model written as a received data set writes it.
void Echo(PrmID id, int value)
{
    RcdrModelSet(RcdrModelAreas(), id, value);
    GetPrmNotifier().Notify(id);
}

// Records what an online edit sends instead of writing the model.
class RecordingSender : public CPrmTxSender {
public:
    void SendPrmValue(PrmID id, int value) override { sent.emplace_back(id, value); }
    void SendPrmBytes(PrmID, const BYTE*, int) override {}
    std::vector<std::pair<PrmID, int>> sent;
};

class SettingsDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallSettingsDialogEntries();
        // The lock flag's listeners hear of it through the variable notifier.
        m_oldVarNotifier = GetCurPrmVarNotifier();
        SetCurPrmVarNotifier(&PrmVarNotifier());
        SetRcdrOnlineState(ONLINE_OFFLINE);
        SetLock(false);
        for (const ModelValue& v : kStart)
            RcdrModelSet(RcdrModelAreas(), v.id, v.value);
        MeterPeakHold = MeterHoldTimeIndex = MeterOverLevelIndex = 0;
        Pump();
    }
    void TearDown() override
    {
        CloseAll();
        SetPrmTxSender(m_oldSender);
        SetRcdrOnlineState(ONLINE_OFFLINE);
        SetLock(false);
        for (const ModelValue& v : kStart)
            RcdrModelSet(RcdrModelAreas(), v.id, v.value);
        MeterPeakHold = MeterHoldTimeIndex = MeterOverLevelIndex = 0;
        ApplyLvMeterPrefs(0, 0, 0);
        Pump();
        SetCurPrmVarNotifier(m_oldVarNotifier);
    }

    // Online as far as the dialogs can tell, with the sends recorded.
    void GoOnline()
    {
        m_oldSender = GetPrmTxSender();
        SetPrmTxSender(&sender);
        SetRcdrOnlineState(ONLINE_ONLINE);
        GetOnlineManager().NotifyStateChanged();
        Pump();
    }
    void GoOffline()
    {
        SetRcdrOnlineState(ONLINE_OFFLINE);
        GetOnlineManager().NotifyStateChanged();
        Pump();
    }

    static bool Enabled(HWND hwnd) { return ::IsWindowEnabled(hwnd) != FALSE; }
    static bool Visible(HWND hwnd) { return ::IsWindowVisible(hwnd) != FALSE; }

    RecordingSender sender;
    CPrmTxSender* m_oldSender = GetPrmTxSender();
    LPrmNotifier* m_oldVarNotifier = nullptr;
};

// The bound controls of each page of Project Setting.
const std::vector<int> kPageControls[3] = {
    {1021, 1022, 1023, 1024},
    {IDC_PRJ_CLOCK_SRC, IDC_PRJ_TC_SRC, IDC_PRJ_FRAME_RATE, IDC_PRJ_TC_OFFSET, IDC_PRJ_CHASE_PLAY},
    {1031, 1032, 1033, IDC_PRJ_MTC_OUT},
};

}  // namespace

TEST_F(SettingsDialogs, EveryDialogAndPageSitsAtItsTemplateAndIsPictured)
{
    Open(Dlg::Monitor);
    ASSERT_TRUE(IsOpen(Dlg::Monitor));
    EXPECT_EQ(LayoutDiffers(Find(Dlg::Monitor), IDD_PREF_MONITOR), "");
    EXPECT_TRUE(Picture(Find(Dlg::Monitor), "settings-monitor-solo.png"));
    CloseAll();

    MeterHoldTimeIndex = 2;
    MeterOverLevelIndex = 6;
    MeterPeakHold = 1;
    Open(Dlg::Meter);
    ASSERT_TRUE(IsOpen(Dlg::Meter));
    EXPECT_EQ(LayoutDiffers(Find(Dlg::Meter), IDD_PREF_METER), "");
    EXPECT_TRUE(Picture(Find(Dlg::Meter), "settings-meter.png"));
    CloseAll();

    Write(PRMID_PRJ_TC_OFFSET, 3723 * kSecond + 500);
    Pump();
    Open(Dlg::Project);
    ASSERT_TRUE(IsOpen(Dlg::Project));
    EXPECT_EQ(LayoutDiffers(Find(Dlg::Project), IDD_PREF_PROJECT), "");
    // Each page fills the tab control's client area less the tab row and a margin.
    RECT tab{};
    ::GetClientRect(Item(Dlg::Project, IDC_PRJ_TAB), &tab);
    const char* const names[3] = {"settings-project-opal.png", "settings-project-sync.png",
                                  "settings-project-midi.png"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        ClickTab(page);
        EXPECT_EQ(LayoutDiffers(Page(page), IDD_PREF_PROJECT_OPAL + static_cast<UINT>(page)), "");
        RECT at{};
        ::GetWindowRect(Page(page), &at);
        POINT corners[2] = {{at.left, at.top}, {at.right, at.bottom}};
        ::MapWindowPoints(nullptr, Item(Dlg::Project, IDC_PRJ_TAB), corners, 2);
        EXPECT_EQ(corners[0].x, 3);
        EXPECT_EQ(corners[0].y, 22);
        EXPECT_EQ(corners[1].x, tab.right - 5);
        EXPECT_EQ(corners[1].y, tab.bottom - 5);
        EXPECT_TRUE(Picture(Find(Dlg::Project), names[page]));
    }

    ClickTab(1);
    Click(PageItem(1, IDC_PRJ_TC_OFFSET));
    ASSERT_TRUE(IsOpen(Dlg::Offset));
    EXPECT_EQ(LayoutDiffers(Find(Dlg::Offset), IDD_PREF_PROJECT_OFFSET), "");
    EXPECT_TRUE(Picture(Find(Dlg::Offset), "settings-project-offset.png"));
}

TEST_F(SettingsDialogs, MonitorSoloWritesEachChoiceAtOnceAndShowsItWhenReopened)
{
    Open(Dlg::Monitor);
    HWND source = Item(Dlg::Monitor, IDC_PREF_MON_SOURCE);
    const std::vector<std::string> items = ComboItems(source);
    ASSERT_EQ(items.size(), 26u);
    EXPECT_EQ(items[0], "Off");
    EXPECT_EQ(items[1], "All On");
    EXPECT_EQ(items[2], "Track 01/02");
    EXPECT_EQ(items[4], "Track 05/06");
    EXPECT_EQ(items[25], "Track 47/48");
    EXPECT_EQ(ComboSelection(source), 1);
    EXPECT_TRUE(Checked(Item(Dlg::Monitor, IDC_PREF_SOLO_ADD_ON)));

    // By the mouse: the fifth item writes 4.
    ChooseByMouse(source, "Track 05/06");
    EXPECT_EQ(Model(PRMID_SYS_MON_SOURCE), 4);
    // By the keys: one down.
    ::SetFocus(source);
    Key(VK_DOWN);
    EXPECT_EQ(Model(PRMID_SYS_MON_SOURCE), 5);
    Pump();
    EXPECT_EQ(ComboSelection(source), 5);

    Click(Item(Dlg::Monitor, IDC_PREF_SOLO_LAST));
    EXPECT_EQ(Model(PRMID_SYS_SOLO_MODE), 1);
    Pump();

    // A change made elsewhere shows on the next flush.
    Write(PRMID_SYS_MON_SOURCE, 7);
    Pump();
    EXPECT_EQ(ComboSelection(source), 7);

    CloseAll();
    Open(Dlg::Monitor);
    EXPECT_EQ(ComboSelection(Item(Dlg::Monitor, IDC_PREF_MON_SOURCE)), 7);
    EXPECT_TRUE(Checked(Item(Dlg::Monitor, IDC_PREF_SOLO_LAST)));
    EXPECT_FALSE(Checked(Item(Dlg::Monitor, IDC_PREF_SOLO_ADD_ON)));
}

TEST_F(SettingsDialogs, OnlineAChoiceIsSentAndTheOldValueShowsUntilTheEcho)
{
    GoOnline();
    Open(Dlg::Monitor);
    HWND source = Item(Dlg::Monitor, IDC_PREF_MON_SOURCE);
    ChooseByMouse(source, "Track 05/06");
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0], std::make_pair(PRMID_SYS_MON_SOURCE, 4));
    Pump();
    EXPECT_EQ(Model(PRMID_SYS_MON_SOURCE), 1);
    EXPECT_EQ(ComboSelection(source), 1);
    Echo(PRMID_SYS_MON_SOURCE, 4);
    Pump();
    EXPECT_EQ(ComboSelection(source), 4);
}

TEST_F(SettingsDialogs, TheLockDisablesEveryBoundControlAndLiftingItEnablesThem)
{
    Open(Dlg::Monitor);
    Open(Dlg::Project);
    const std::vector<HWND> monitor = {Item(Dlg::Monitor, IDC_PREF_MON_SOURCE),
                                       Item(Dlg::Monitor, IDC_PREF_SOLO_ADD_ON),
                                       Item(Dlg::Monitor, IDC_PREF_SOLO_LAST)};
    std::vector<HWND> project;
    for (int page = 0; page < 3; ++page)
        for (int id : kPageControls[page])
            project.push_back(PageItem(page, id));
    for (HWND h : monitor)
        ASSERT_TRUE(h && Enabled(h));
    for (HWND h : project)
        ASSERT_TRUE(h && Enabled(h));

    SetLock(true);
    Pump();
    for (HWND h : monitor)
        EXPECT_FALSE(Enabled(h));
    // The hidden pages too.
    EXPECT_FALSE(Visible(Page(1)));
    for (HWND h : project)
        EXPECT_FALSE(Enabled(h));
    // A click on a disabled control changes nothing.
    Click(Item(Dlg::Monitor, IDC_PREF_SOLO_LAST));
    Pump();
    EXPECT_EQ(Model(PRMID_SYS_SOLO_MODE), 0);

    SetLock(false);
    Pump();
    for (HWND h : monitor)
        EXPECT_TRUE(Enabled(h));
    for (HWND h : project)
        EXPECT_TRUE(Enabled(h));
}

TEST_F(SettingsDialogs, GoingOfflineClosesMonitorAndProjectButNotMeter)
{
    GoOnline();
    Open(Dlg::Monitor);
    Open(Dlg::Meter);
    Open(Dlg::Project);
    ClickTab(1);
    Click(PageItem(1, IDC_PRJ_TC_OFFSET));
    ASSERT_TRUE(IsOpen(Dlg::Monitor) && IsOpen(Dlg::Meter) && IsOpen(Dlg::Project) && IsOpen(Dlg::Offset));
    HWND offset = Find(Dlg::Offset);
    GoOffline();
    EXPECT_FALSE(IsOpen(Dlg::Monitor));
    EXPECT_FALSE(IsOpen(Dlg::Project));
    // The offset dialog goes with its owner.
    EXPECT_FALSE(::IsWindow(offset));
    EXPECT_TRUE(IsOpen(Dlg::Meter));
}

TEST_F(SettingsDialogs, MeterSettingsApplyAtOnceAndKeepAnIndexTheListsDoNotHold)
{
    MeterHoldTimeIndex = 1;
    Open(Dlg::Meter);
    HWND hold = Item(Dlg::Meter, IDC_PREF_HOLD_TIME);
    HWND over = Item(Dlg::Meter, IDC_PREF_OVER_LEVEL);
    EXPECT_EQ(ComboItems(hold), (std::vector<std::string>{"1 sec", "2 sec", "3 sec", "4 sec", "continue"}));
    const std::vector<std::string> levels = ComboItems(over);
    ASSERT_EQ(levels.size(), 19u);
    EXPECT_EQ(levels[0], "0 dB");
    EXPECT_EQ(levels[6], "-6 dB");
    EXPECT_EQ(levels[18], "-18 dB");
    EXPECT_EQ(ComboSelection(hold), 1);
    EXPECT_EQ(ComboSelection(over), 0);

    ChooseByMouse(over, "-6 dB");
    EXPECT_EQ(MeterOverLevelIndex, 6);
    EXPECT_EQ(LvMeterOverThreshold.load(), LvMeterOverThresholdOf(6));
    ChooseByMouse(hold, "continue");
    EXPECT_EQ(MeterHoldTimeIndex, 4);
    Click(Item(Dlg::Meter, IDC_PREF_PEAK_HOLD));
    EXPECT_EQ(MeterPeakHold, 1);

    // Neither the lock nor the recorder's state touches it.
    SetLock(true);
    Pump();
    EXPECT_TRUE(Enabled(over));
    EXPECT_TRUE(Enabled(Item(Dlg::Meter, IDC_PREF_PEAK_HOLD)));
    SetLock(false);
    CloseAll();

    // An over level from the INI file that no item shows survives a click on Peak Hold.
    MeterOverLevelIndex = 25;
    Open(Dlg::Meter);
    EXPECT_EQ(ComboSelection(Item(Dlg::Meter, IDC_PREF_OVER_LEVEL)), -1);
    Click(Item(Dlg::Meter, IDC_PREF_PEAK_HOLD));
    EXPECT_EQ(MeterPeakHold, 0);
    EXPECT_EQ(MeterOverLevelIndex, 25);
    EXPECT_EQ(MeterHoldTimeIndex, 4);
}

TEST_F(SettingsDialogs, ProjectSettingShowsOnePageAtATimeByTheOperatorsChoiceOnly)
{
    Open(Dlg::Project);
    HWND tab = Item(Dlg::Project, IDC_PRJ_TAB);
    EXPECT_EQ(::SendMessage(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(::SendMessage(tab, TCM_GETCURFOCUS, 0, 0), 0);
    auto shown = [] {
        std::vector<bool> v;
        for (int page = 0; page < 3; ++page)
            v.push_back(Visible(Page(page)));
        return v;
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    ClickTab(2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    ClickTab(1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    // By the keys with the tab control focused.
    ::SetFocus(tab);
    Key(VK_LEFT);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    // Escape in a page closes the whole dialog, and so does Enter.
    ::SetFocus(PageItem(0, 1021));
    Key(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(IsOpen(Dlg::Project));
    Open(Dlg::Project);
    ClickTab(2);
    ::SetFocus(PageItem(2, IDC_PRJ_MTC_OUT));
    Key(VK_RETURN);
    Pump();
    EXPECT_FALSE(IsOpen(Dlg::Project));
}

TEST_F(SettingsDialogs, ProjectSettingWritesAtOnceAndTheGuardedSetsRulesSnapBack)
{
    Open(Dlg::Project);
    HWND clock = PageItem(1, IDC_PRJ_CLOCK_SRC);
    EXPECT_EQ(ComboItems(clock), (std::vector<std::string>{"Opal", "WORD CLOCK", "VIDEO SYNC"}));
    EXPECT_EQ(ComboItems(PageItem(1, IDC_PRJ_TC_SRC)),
              (std::vector<std::string>{"INTERNAL", "SMPTE (LTC)", "MIDI (MTC)"}));
    EXPECT_EQ(ComboItems(PageItem(1, IDC_PRJ_FRAME_RATE)),
              (std::vector<std::string>{"30.00", "29.97 (drop)", "29.97 (non-drop)", "25.00", "24.00"}));
    EXPECT_TRUE(Checked(PageItem(0, 1023)));

    // Setup 2 takes any clock source.
    ClickTab(1);
    ChooseByMouse(clock, "WORD CLOCK");
    Pump();
    EXPECT_EQ(Model(PRMID_PRJ_CLOCK_SRC), 1);
    EXPECT_EQ(ComboSelection(clock), 1);

    // "REC Only" and "Sound Check" take the clock back to the network, and keep it there.
    const struct {
        int button;
        int setup;
    } networkClocked[] = {{1021, 0}, {1022, 1}};
    for (const auto& c : networkClocked) {
        SCOPED_TRACE(c.setup);
        ClickTab(0);
        Click(PageItem(0, 1023));
        ClickTab(1);
        ChooseByMouse(clock, "WORD CLOCK");
        Pump();
        ASSERT_EQ(Model(PRMID_PRJ_CLOCK_SRC), 1);
        ClickTab(0);
        Click(PageItem(0, c.button));
        Pump();
        EXPECT_EQ(Model(PRMID_PRJ_OPAL_SETUP), c.setup);
        EXPECT_EQ(Model(PRMID_PRJ_CLOCK_SRC), 0);
        EXPECT_EQ(ComboSelection(clock), 0);
        ClickTab(1);
        for (const char* other : {"WORD CLOCK", "VIDEO SYNC"}) {
            ChooseByMouse(clock, other);
            Pump();
            EXPECT_EQ(Model(PRMID_PRJ_CLOCK_SRC), 0) << other;
            EXPECT_EQ(ComboSelection(clock), 0) << other;
        }
    }

    // Frame rate, time-code source, chase, MMC and MTC write at once.
    ChooseByMouse(PageItem(1, IDC_PRJ_FRAME_RATE), "25.00");
    ChooseByMouse(PageItem(1, IDC_PRJ_TC_SRC), "MIDI (MTC)");
    Click(PageItem(1, IDC_PRJ_CHASE_PLAY));
    ClickTab(2);
    Click(PageItem(2, 1033));
    Click(PageItem(2, IDC_PRJ_MTC_OUT));
    Pump();
    EXPECT_EQ(Model(PRMID_PRJ_FRAME_RATE), 3);
    EXPECT_EQ(Model(PRMID_PRJ_TC_SRC), 2);
    EXPECT_EQ(Model(PRMID_PRJ_CHASE_PLAY), 1);
    EXPECT_EQ(Model(PRMID_PRJ_MMC_MODE), 2);
    EXPECT_EQ(Model(PRMID_PRJ_MTC_OUT), 1);
    EXPECT_EQ(Model(PRMID_PRJ_SAMPLE_FREQ), 0);
}

TEST_F(SettingsDialogs, WhileTheRecorderIsBusyTheGuardedBlocksSnapBack)
{
    Open(Dlg::Project);
    RcdrModelSet(RcdrModelAreas(), PRMID_ST_REC_STATE, 3);
    Pump();
    // Blocks 5 to 9, 11 and 12 are refused; block 10 (MMC) is not. The sample
    // rate (block 4) has no control that writes it.
    ClickTab(1);
    ChooseByMouse(PageItem(1, IDC_PRJ_CLOCK_SRC), "WORD CLOCK");
    ChooseByMouse(PageItem(1, IDC_PRJ_TC_SRC), "SMPTE (LTC)");
    ChooseByMouse(PageItem(1, IDC_PRJ_FRAME_RATE), "24.00");
    Click(PageItem(1, IDC_PRJ_CHASE_PLAY));
    ClickTab(0);
    Click(PageItem(0, 1021));
    ClickTab(2);
    Click(PageItem(2, 1032));
    Click(PageItem(2, IDC_PRJ_MTC_OUT));
    // The offset, written by its dialog's OK.
    ClickTab(1);
    HWND offset = PageItem(1, IDC_PRJ_TC_OFFSET);
    Click(offset);
    ASSERT_TRUE(IsOpen(Dlg::Offset));
    Key('0');
    Key('1');
    EXPECT_EQ(Text(Item(Dlg::Offset, IDC_PRJ_TC_OFFSET)), "01:00:00.00");
    Click(Item(Dlg::Offset, IDOK));
    Pump();
    EXPECT_FALSE(IsOpen(Dlg::Offset));
    EXPECT_EQ(Model(PRMID_PRJ_TC_OFFSET), 0);
    EXPECT_EQ(Text(offset), "00:00:00.00");
    EXPECT_EQ(Model(PRMID_PRJ_CLOCK_SRC), 0);
    EXPECT_EQ(Model(PRMID_PRJ_TC_SRC), 0);
    EXPECT_EQ(Model(PRMID_PRJ_FRAME_RATE), 0);
    EXPECT_EQ(Model(PRMID_PRJ_CHASE_PLAY), 0);
    EXPECT_EQ(Model(PRMID_PRJ_OPAL_SETUP), 2);
    EXPECT_EQ(Model(PRMID_PRJ_MTC_OUT), 0);
    EXPECT_EQ(Model(PRMID_PRJ_MMC_MODE), 1);
    // And the controls show the model again.
    EXPECT_EQ(ComboSelection(PageItem(1, IDC_PRJ_CLOCK_SRC)), 0);
    EXPECT_EQ(ComboSelection(PageItem(1, IDC_PRJ_TC_SRC)), 0);
    EXPECT_EQ(ComboSelection(PageItem(1, IDC_PRJ_FRAME_RATE)), 0);
    EXPECT_FALSE(Checked(PageItem(1, IDC_PRJ_CHASE_PLAY)));
    EXPECT_TRUE(Checked(PageItem(0, 1023)));
    EXPECT_FALSE(Checked(PageItem(0, 1021)));
    EXPECT_FALSE(Checked(PageItem(2, IDC_PRJ_MTC_OUT)));
    EXPECT_TRUE(Checked(PageItem(2, 1032)));
}

TEST_F(SettingsDialogs, TheSampleRateIsShownAndNothingWritesIt)
{
    Open(Dlg::Project);
    HWND rate = PageItem(1, IDC_PRJ_SAMPLE_FREQ);
    EXPECT_EQ(Text(rate), "48 kHz");
    Echo(PRMID_PRJ_SAMPLE_FREQ, 1);
    Pump();
    EXPECT_EQ(Text(rate), "96 kHz");
    ClickTab(1);
    Click(rate);
    ChooseByMouse(PageItem(1, IDC_PRJ_TC_SRC), "SMPTE (LTC)");
    Pump();
    EXPECT_EQ(Model(PRMID_PRJ_SAMPLE_FREQ), 1);
    // A value no text names leaves the text.
    Echo(PRMID_PRJ_SAMPLE_FREQ, 9);
    Pump();
    EXPECT_EQ(Text(rate), "96 kHz");
}

namespace {

// One token a step, typed into the offset dialog's edit through the input
// layer: digits, U D L R the arrows, X Delete, B Backspace, H Home, E End,
// a the letter A, + and - a wheel notch, c a click on the colon between the
// minutes and the seconds, f a click on the frames' second digit.
void Type(HWND edit, const char* script)
{
    for (const char* p = script; *p; ++p) {
        switch (*p) {
        case 'U': Key(VK_UP); break;
        case 'D': Key(VK_DOWN); break;
        case 'L': Key(VK_LEFT); break;
        case 'R': Key(VK_RIGHT); break;
        case 'X': Key(VK_DELETE); break;
        case 'B': Key(VK_BACK); break;
        case 'H': Key(VK_HOME); break;
        case 'E': Key(VK_END); break;
        case 'a': Key('A'); break;
        case '+': Wheel(edit, 1); break;
        case '-': Wheel(edit, -1); break;
        case 'c': {
            RECT rc{};
            ::GetClientRect(edit, &rc);
            ClickAt(edit, CharX(edit, 5) + 1, rc.bottom / 2);
            break;
        }
        case 'f': {
            RECT rc{};
            ::GetClientRect(edit, &rc);
            ClickAt(edit, CharX(edit, 10) + 1, rc.bottom / 2);
            break;
        }
        default: Key(static_cast<UINT>(*p)); break;
        }
    }
}

struct OffsetCase {
    const char* name;
    const char* script;
    const char* text;
    int selection;   // start of the selected field (two characters)
};

const OffsetCase kOffsetCases[] = {
    {"opens on the hours field", "", "00:10:00.00", 0},
    {"a click on a colon selects the field after it", "c", "00:10:00.00", 6},
    {"a click on a digit selects its field", "f", "00:10:00.00", 9},
    {"a digit after the click goes into that field", "c5", "00:10:_5.00", 6},
    {"two digits fill the field and move on", "12", "12:10:00.00", 3},
    {"Up steps the hours", "U", "01:10:00.00", 0},
    {"the wheel steps the field at the cursor", "RRR+", "00:10:00.01", 9},
    {"down below zero changes nothing", "-D", "00:10:00.00", 0},
    {"Right then Up steps the minutes", "RU", "00:11:00.00", 3},
    {"Delete after one digit gives 00", "c5X", "00:10:00.00", 6},
    {"Home, End and letters do nothing", "HEa", "00:10:00.00", 0},
};

}  // namespace

TEST_F(SettingsDialogs, TheOffsetIsShownOnTheSyncPageAndEditedInItsOwnDialog)
{
    Write(PRMID_PRJ_TC_OFFSET, 600 * kSecond);
    Open(Dlg::Project);
    ClickTab(1);
    HWND field = PageItem(1, IDC_PRJ_TC_OFFSET);
    EXPECT_EQ(Text(field), "00:10:00.00");
    EXPECT_TRUE(::GetWindowLong(field, GWL_STYLE) & ES_READONLY);
    // The field on the page cannot be typed into, stepped or wheeled.
    ::SetFocus(field);
    PlatformProcessEvents();
    Type(field, "5U+");
    EXPECT_EQ(Text(field), "00:10:00.00");
    EXPECT_FALSE(IsOpen(Dlg::Offset));

    for (const OffsetCase& c : kOffsetCases) {
        SCOPED_TRACE(c.name);
        Click(field);
        ASSERT_TRUE(IsOpen(Dlg::Offset));
        // The owner waits while it is open.
        EXPECT_FALSE(::IsWindowEnabled(Find(Dlg::Project)));
        HWND edit = Item(Dlg::Offset, IDC_PRJ_TC_OFFSET);
        EXPECT_EQ(::GetFocus(), edit);
        Type(edit, c.script);
        EXPECT_EQ(Text(edit), c.text);
        int start = 0;
        int end = 0;
        EditSelection(edit, start, end);
        EXPECT_EQ(start, c.selection);
        EXPECT_EQ(end, c.selection + 2);
        // Escape leaves the offset as it was.
        Key(VK_ESCAPE);
        Pump();
        EXPECT_FALSE(IsOpen(Dlg::Offset));
        EXPECT_EQ(Model(PRMID_PRJ_TC_OFFSET), 600 * kSecond);
        EXPECT_TRUE(::IsWindowEnabled(Find(Dlg::Project)));
    }

    // Cancel writes nothing.
    Click(field);
    Type(Item(Dlg::Offset, IDC_PRJ_TC_OFFSET), "c7");
    Click(Item(Dlg::Offset, IDCANCEL));
    Pump();
    EXPECT_FALSE(IsOpen(Dlg::Offset));
    EXPECT_EQ(Model(PRMID_PRJ_TC_OFFSET), 600 * kSecond);
    EXPECT_EQ(Text(field), "00:10:00.00");

    // OK writes, and the page shows it.
    Click(field);
    Type(Item(Dlg::Offset, IDC_PRJ_TC_OFFSET), "c3");
    Click(Item(Dlg::Offset, IDOK));
    Pump();
    EXPECT_FALSE(IsOpen(Dlg::Offset));
    EXPECT_EQ(Model(PRMID_PRJ_TC_OFFSET), 603 * kSecond);
    EXPECT_EQ(Text(field), "00:10:03.00");

    // Shift+Enter commits like Enter.
    Click(field);
    Type(Item(Dlg::Offset, IDC_PRJ_TC_OFFSET), "RU");
    Key(VK_RETURN, PLATFORM_MOD_SHIFT);
    Pump();
    EXPECT_FALSE(IsOpen(Dlg::Offset));
    EXPECT_EQ(Model(PRMID_PRJ_TC_OFFSET), 663 * kSecond);
    EXPECT_EQ(Text(field), "00:11:03.00");

    // Under the lock the field is disabled and a click opens nothing.
    SetLock(true);
    Pump();
    EXPECT_FALSE(::IsWindowEnabled(field));
    Click(field);
    EXPECT_FALSE(IsOpen(Dlg::Offset));
}

TEST_F(SettingsDialogs, TheOffsetStaysAnAbsoluteTimeWhenTheSongStartMoves)
{
    Write(PRMID_PRJ_TC_OFFSET, 600 * kSecond);
    Open(Dlg::Project);
    ClickTab(1);
    HWND field = PageItem(1, IDC_PRJ_TC_OFFSET);
    EXPECT_EQ(Text(field), "00:10:00.00");
    // A song that starts at one hour is loaded; the page re-reads on a change.
    MoveSongStart(3600 * kSecond);
    Write(PRMID_PRJ_CHASE_PLAY, 1);
    Pump();
    EXPECT_EQ(Text(field), "00:10:00.00");

    Click(field);
    ASSERT_TRUE(IsOpen(Dlg::Offset));
    EXPECT_EQ(Text(Item(Dlg::Offset, IDC_PRJ_TC_OFFSET)), "00:10:00.00");
    Type(Item(Dlg::Offset, IDC_PRJ_TC_OFFSET), "c3");
    MoveSongStart(7200 * kSecond);
    Click(Item(Dlg::Offset, IDOK));
    Pump();
    EXPECT_EQ(Model(PRMID_PRJ_TC_OFFSET), 603 * kSecond);
    EXPECT_EQ(Text(field), "00:10:03.00");
}
