// The project title, its two buttons and the information frame over the
// program's skin: texts placed by comparing a paint with the skin alone
// (baselines, the name's clip, the right-aligned track count), the item texts
// and colours as tables, the disk bar's pixels, and the frame's header drag
// and resize rule through real input in a window of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/DlgPrjList.h"
#include "app/TitlePanes.h"
#include "panes/LDataStreamPane.h"
#include "panes/LGraphPort.h"
#include "panes/LImageData.h"
#include "panes/LPaneRoot.h"
#include "platform/gui.h"
#include "platform/testclock.h"
#include "platform/wndtest.h"
#include "recorder/LEDBlink.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/app/lock_test_util.h"
#include "tests/panes/panes_test_util.h"
#include "tests/panes/panes_widgets_util.h"

namespace {

using panes_widgets::PaintedTree;

// Writes a fixed run of 16 cells, one character each from first on, and blanks the rest, so a
// shorter name leaves nothing of a longer one behind. "WWWWWWWWWWWW" fills cells 0 to 11 and puts
// spaces in 12 to 15; text past 16 characters is dropped.
void SetName(PrmID first, const std::string& text)
{
    for (int i = 0; i < 16; ++i)
        GetRcvPrmRW().ForceValue(first + i, i < static_cast<int>(text.size()) ? text[i] : ' ');
}
void Set(PrmID id, int value) { GetRcvPrmRW().ForceValue(id, value); }

// The tests call this after a batch of Set calls and before they look at a pane, because a change
// reaches the listening panes through the notifier's flush.
void Deliver()
{
    GetPrmNotifier().Flush();
}

// Closes the script, which has to happen before its bytes are read, and builds the panes under the
// tree's root. Only the first child is returned, and it is null if that child is not a T, so
// callers assert the result before using it.
template <class T>
T* Build(PaintedTree& tree, LPaneScriptBuilder& s)
{
    s.End();
    LDataStreamPane::BuildPanes(s.GetBytes(), &tree.root);
    return dynamic_cast<T*>(tree.root.GetFirstChild());
}

// The fill gives each paint the same ground, so nothing of an earlier paint can survive and two
// grabbed pictures differ only where the panes drew differently. Siblings are drawn in list order,
// so a later one lies over an earlier one.
void PaintAll(PaintedTree& tree)
{
    panes_test::Fill(tree.port, RGB(1, 2, 3));
    for (LPane* p = tree.root.GetFirstChild(); p; p = p->GetNextSibling())
        p->Draw();
}

using Picture = std::vector<std::vector<COLORREF>>;

// The result is indexed [y][x] and starts at the port's origin, so the coordinates in the checks
// are those of the tree.
Picture Grab(PaintedTree& tree, int w, int h)
{
    Picture p(h);
    for (int y = 0; y < h; ++y)
        p[y] = panes_test::Row(tree.port, y, 0, w);
    return p;
}

// The box of the pixels that differ between two pictures inside the band.
struct Box {
    // The start values are an inside-out box: the first differing pixel replaces all four through
    // min and max. The edges are inclusive, so right == 224 means that column 224 changed and
    // column 225 did not.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};
// Compares rows y0 to y1 - 1 over the full width. The box keeps the picture's own coordinates, not
// ones relative to the band. Picture b must be at least as large as a, since only a's width limits
// the loop.
Box Changed(const Picture& a, const Picture& b, int y0, int y1)
{
    Box box;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < static_cast<int>(a[y].size()); ++x)
            if (a[y][x] != b[y][x]) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Counts exact matches in a half-open rectangle. Pixels blended at the edge of a glyph do not
// match, which is why the text checks ask for more than some number instead of a precise count.
int Count(const Picture& p, COLORREF color, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += p[y][x] == color ? 1 : 0;
    return n;
}

// The model, the online state, the lock and the refusal blink are global, so the fixture puts them
// into a known state both before and after each test.
class TitlePanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetWholeModel();
        SetRcdrOnlineState(ONLINE_OFFLINE);
        Deliver();
        // A blink started by an earlier test would still be counting down. The tests here tell a
        // refused click from an ignored one by this countdown, so it has to start at 0.
        apptest::RunOutRefusalBlink();
        ASSERT_EQ(GetHelmLockManager().GetRefusalCountdown(), 0);
    }
    void TearDown() override
    {
        SetRcdrOnlineState(ONLINE_OFFLINE);
        *GetHelmLockManager().GetLockFlag() = 0;
        ResetWholeModel();
        Deliver();
        // A test that stopped between a press and its release would otherwise leave the mouse
        // button down for the next one.
        PlatformInputReleaseButtons();
    }

    LGDIPlus gdiplus;   // the skin's images load through it
};

}  // namespace

TEST_F(TitlePanes, TitleTextsSitOnTheirBaselinesAndOnlyTheProjectNameIsClipped)
{
    PaintedTree tree(SIZE{285, 108});
    LPaneScriptBuilder s;
    // The script gives width 0, and the pane still has to come out 285 wide, the width of the
    // root. The right-aligned and clipped positions below are counted from that width.
    s.Create(&LPaneFactoryOf<CPaneProjectTitle>, 0, 0, 0, 108);
    auto* title = Build<CPaneProjectTitle>(tree, s);
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->GetWidth(), 285);

    PaintAll(tree);
    // The reference for the comparisons below: it is taken offline with the model reset, so
    // whatever differs from it later is text.
    const Picture skin = Grab(tree, 285, 108);
    // Offline the values are not drawn.
    SetName(PRMID_PRJ_NAME, "WWWWWWWWWWWWWWWW");
    SetName(PRMID_SONG_NAME, "WWWWWWWWWWWW");
    // The length counts units of 48 samples, 1000 a second at 48 kHz. 3725 s gives 3,725,000
    // units, and 3725 = 3600 + 2 x 60 + 5 reads "01:02:05".
    Set(PRMID_SONG_LENGTH, 48000 / 48 * 3725);   // 1 h 2 min 5 s at 48 kHz
    Set(0x10700000, 24);
    Deliver();
    PaintAll(tree);
    EXPECT_TRUE(Changed(skin, Grab(tree, 285, 108), 0, 108).Empty());

    SetRcdrOnlineState(ONLINE_ONLINE);
    PaintAll(tree);
    const Picture online = Grab(tree, 285, 108);
    panes_test::SaveScreenshot(tree.port, "title.png");

    LVariString text;
    title->GetProjectName(text);
    EXPECT_STREQ(text.GetText(), "WWWWWWWWWWWWWWWW");
    title->GetSongLength(text);
    EXPECT_STREQ(text.GetText(), "01:02:05");
    title->GetTrackCount(text);
    EXPECT_STREQ(text.GetText(), "24 Tracks");

    // Project name: from x 55, cut at 285 - 60, standing on baseline 23 (capitals).
    const Box project = Changed(skin, online, 0, 30);
    EXPECT_GE(project.left, 55);
    EXPECT_LE(project.left, 57);
    EXPECT_EQ(project.right, 224);
    EXPECT_EQ(project.bottom, 22);
    EXPECT_EQ(project.top, 14);   // capitals of the 12 px font
    // Song name: 16 px capitals on baseline 63 from x 45, past the name's clip.
    const Box song = Changed(skin, online, 35, 70);
    EXPECT_GE(song.left, 45);
    EXPECT_LE(song.left, 47);
    EXPECT_GT(song.right, 224);
    EXPECT_EQ(song.bottom, 62);
    // Length, date (none) and the count on baseline 90; the count ends at x 275.
    const Box bottom = Changed(skin, online, 75, 100);
    EXPECT_GE(bottom.left, 20);
    EXPECT_LE(bottom.left, 22);
    EXPECT_EQ(bottom.right, 274);
    EXPECT_EQ(bottom.bottom, 89);
    // White for the project, the song colour below.
    EXPECT_GT(Count(online, RGB(255, 255, 255), 55, 0, 225, 30), 50);
    EXPECT_GT(Count(online, CPaneProjectTitle::SONG_COLOR, 45, 35, 285, 100), 100);
}

TEST_F(TitlePanes, ButtonsAreUnavailableOfflineAndSaveAlsoWithoutEdits)
{
    PaintedTree tree(SIZE{285, 108});
    LPaneScriptBuilder s;
    s.Create(&LPaneFactoryOf<CPaneBtnPrjList>, 6, 6, 0, 0);
    s.Create(&LPaneFactoryOf<CPaneBtnPrjSave>, 230, 6, 0, 0);
    // The result is not needed here: the two buttons are fetched below as first child and next
    // sibling, the order in which the script created them.
    Build<LPane>(tree, s);
    auto* list = dynamic_cast<CPaneBtnPrjList*>(tree.root.GetFirstChild());
    ASSERT_NE(list, nullptr);
    auto* save = dynamic_cast<CPaneBtnPrjSave*>(list->GetNextSibling());
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(list->GetWidth(), 39);
    EXPECT_EQ(list->GetHeight(), 26);
    EXPECT_EQ(save->GetWidth(), 49);

    // listPos and savePos are the expected button positions: 0 is available and 1 is unavailable.
    struct Case {
        const char* name;
        LONG online;
        int projects, current, edited;
        int listPos, savePos;
    };
    // Each row takes away one condition. Save needs the unit online, an edit, a current project
    // and a list that is not empty, so current -1 or count 0 disables it even with the edit flag
    // set. The list button needs only the online state, and connecting counts as offline for both.
    const Case cases[] = {
        {"offline", ONLINE_OFFLINE, 2, 0, 1, 1, 1},
        {"online, unedited", ONLINE_ONLINE, 2, 0, 0, 0, 1},
        {"online, edited", ONLINE_ONLINE, 2, 0, 1, 0, 0},
        {"online, edited but no project loaded", ONLINE_ONLINE, 2, -1, 1, 0, 1},
        {"online, edited but an empty list", ONLINE_ONLINE, 0, 0, 1, 0, 1},
        {"connecting", ONLINE_OPENING, 2, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRcdrOnlineState(c.online);
        Set(PRMID_PRJ_COUNT, c.projects);
        Set(PRMID_PRJ_CURRENT, c.current);
        Set(PRMID_ST_EDIT_FLAG, c.edited);
        Deliver();
        // A position owns two frames, so position 1 starts at state index 2.
        EXPECT_EQ(list->GetPosition(0), c.listPos);
        EXPECT_EQ(save->GetPosition(0), c.savePos);
        // The second frame pair while unavailable.
        EXPECT_EQ(list->GetStateIndex(), c.listPos ? 2 : 0);
        EXPECT_EQ(save->GetStateIndex(), c.savePos ? 2 : 0);
        // A click on an unavailable save does nothing: no dialog, no blink.
        if (c.savePos) {
            *GetHelmLockManager().GetLockFlag() = 1;
            // The lock is on for this click on purpose. A click that got as far as the lock check
            // would start the blink, as in SaveUnderTheLockOnlyBlinks, so a countdown still at 0
            // shows that availability is tested first.
            save->OnClicked();
            EXPECT_EQ(GetHelmLockManager().GetRefusalCountdown(), 0);
            *GetHelmLockManager().GetLockFlag() = 0;
        }
        // Neither button toggles; the list opens only while online.
        list->OnClicked();
        EXPECT_EQ(list->GetPosition(0), c.listPos);
        // The open dialog is closed before the next row. Left open, it would make the check fail
        // in a following offline row, where no dialog may exist.
        CDlgPrjList* open = CDlgPrjList::GetOpen();
        EXPECT_EQ(open != nullptr, c.online == ONLINE_ONLINE);
        if (open)
            open->Close();
    }
    // The last row is the connecting one, so the picture shows both buttons unavailable.
    PaintAll(tree);
    panes_test::SaveScreenshot(tree.port, "title_buttons.png");
}

TEST_F(TitlePanes, SaveUnderTheLockOnlyBlinks)
{
    PaintedTree tree(SIZE{285, 108});
    LPaneScriptBuilder s;
    s.Create(&LPaneFactoryOf<CPaneBtnPrjSave>, 230, 6, 0, 0);
    auto* save = Build<CPaneBtnPrjSave>(tree, s);
    ASSERT_NE(save, nullptr);
    SetRcdrOnlineState(ONLINE_ONLINE);
    // These three values make save available, which the position check confirms. Without them the
    // click would be ignored for another reason and the lock would not be tested.
    Set(PRMID_PRJ_COUNT, 1);
    Set(PRMID_PRJ_CURRENT, 0);
    Set(PRMID_ST_EDIT_FLAG, 1);
    Deliver();
    ASSERT_EQ(save->GetPosition(0), 0);
    *GetHelmLockManager().GetLockFlag() = 1;
    ASSERT_EQ(GetHelmLockManager().GetRefusalCountdown(), 0);
    save->OnClicked();
    EXPECT_GT(GetHelmLockManager().GetRefusalCountdown(), 0);
    EXPECT_TRUE(CProcessingMsgHandler::List().IsEmpty());   // no progress dialog
}

// ---- information items ------------------------------------------------------------------

namespace {

// Builds the information body alone and finds its items by class, so the tests depend neither on
// ids nor on the order of the items.
struct InfoTree {
    PaintedTree tree{SIZE{274, 251}};
    CPanePrjInfoBody* body = nullptr;
    // Returns the first child of class T, or null if there is none.
    template <class T>
    T* Item() const
    {
        for (LPane* p = body->GetFirstChild(); p; p = p->GetNextSibling())
            if (auto* t = dynamic_cast<T*>(p))
                return t;
        return nullptr;
    }
    // A constructor cannot use the ASSERT macros, so a failed build only leaves body null and the
    // test has to check it.
    InfoTree()
    {
        LPaneScriptBuilder s;
        s.Create(&LPaneFactoryOf<CPanePrjInfoBody>, 0, 0, 0, 0);
        body = Build<CPanePrjInfoBody>(tree, s);
    }
    // Uses the item without a check, so T must be a class that the body has built.
    template <class T>
    std::string Text() const
    {
        LVariString text;
        Item<T>()->GetItemText(text);
        return text.GetText();
    }
};

}  // namespace

TEST_F(TitlePanes, ClockAndFrequencyTexts)
{
    InfoTree info;
    ASSERT_NE(info.body, nullptr);
    ASSERT_NE(info.Item<CPanePrjInfoClkSrc>(), nullptr);
    EXPECT_TRUE(info.Item<CPanePrjInfoClkSrc>()->IsTransparent());
    struct Case {
        int source, lock;
        const char* text;
        bool unlockedColour;
    };
    // Source 0 shows the same text whatever the lock value is. For the other two sources only lock
    // value 0 means locked; 1 and 2 both read as unlocked.
    const Case cases[] = {
        {0, 0, "Opal", false},       {0, 2, "Opal", false},
        {1, 0, "Word Clock (Locked)", false}, {1, 2, "Word Clock (Unlocked)", true},
        {2, 1, "Video Sync (Unlocked)", true}, {2, 0, "Video Sync (Locked)", false},
    };
    SetRcdrOnlineState(ONLINE_ONLINE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Set(PRMID_PRJ_CLOCK_SRC, c.source);
        Set(0x24000680, c.lock);
        Deliver();
        EXPECT_EQ(info.Text<CPanePrjInfoClkSrc>(), c.text);
        PaintAll(info.tree);
        const Picture p = Grab(info.tree, 274, 251);
        // The rectangle covers the clock source item. The normal text colour is expected in each
        // row, also in the unlocked ones, so the warning colour may take over only a part of the
        // text.
        EXPECT_GT(Count(p, CPanePrjInfoItem::TEXT_COLOR, 130, 31, 270, 46), 10);
        EXPECT_EQ(Count(p, CPanePrjInfoClkSrc::UNLOCKED_COLOR, 130, 31, 270, 46) > 10, c.unlockedColour);
    }
    const std::pair<int, const char*> rates[] = {{0, "48 kHz"}, {1, "96 kHz"}, {2, "44.1 kHz"}};
    for (const auto& [kind, text] : rates) {
        Set(PRMID_PRJ_SAMPLE_FREQ, kind);
        Deliver();
        EXPECT_EQ(info.Text<CPanePrjInfoClkStatus>(), text);
    }
    // Only the third port gets the tested value while the others stay at 2, so the changed word
    // must turn up in the third line: value 0 gives "OK\nOK\nUnplugged\nOK".
    const std::pair<int, const char*> links[] = {{0, "Unplugged"}, {1, "Linking..."}, {2, "OK"}};
    for (const auto& [value, text] : links) {
        for (int port = 0; port < 4; ++port)
            Set(PRMID_ST_PORT_LINK + port * 0x4000, port == 2 ? value : 2);
        Deliver();
        EXPECT_EQ(info.Text<CPanePrjInfoOpalStat>(), std::string("OK\nOK\n") + text + "\nOK");
    }
}

TEST_F(TitlePanes, RemainingTimeDividesByTheTracksBeingRecorded)
{
    InfoTree info;
    auto* remain = info.Item<CPanePrjInfoRemain>();
    ASSERT_NE(remain, nullptr);
    // With no record switch on the count is 1 and not 0, because the remaining time is divided by
    // it.
    EXPECT_EQ(remain->GetRecordingTrackCount(), 1);
    // Free space: f1 x f2 x f3 / 107374182 tenths of 2^30 bytes.
    Set(0x24000200, 100);
    Set(0x24000280, 1024);
    Set(0x24000380, 10486);   // 100 x 1024 x 10486 = 1073766400 -> 10 -> "1.0 GB"
    Set(0x24000980, 7200);
    struct Case {
        const char* name;
        int state, recTracks, recSwitches;
        bool trackMode24;
        const char* text;
    };
    // The remaining time is 7200 s for one track. States 3, 4 and 5 divide by the unit's count,
    // the others by the switches that are on: 7200 / 3 = 2400 s is 00:40:00, 7200 / 48 = 150 s is
    // 00:02:30 and 7200 / 4 = 1800 s is 00:30:00. The count not in use is set to a different
    // number, so a mix-up would show.
    const Case cases[] = {
        {"stopped, no switch: one", 0, 0, 0, false, "02:00:00 (1.0 GB)"},
        {"stopped, three switches", 0, 9, 3, false, "00:40:00 (1.0 GB)"},
        {"stopped, all 48 also in 24-track mode", 0, 0, 48, true, "00:02:30 (1.0 GB)"},
        {"recording: the unit's count", 3, 4, 48, false, "00:30:00 (1.0 GB)"},
        {"state 4 with a count of 0 divides by 1", 4, 0, 48, false, "02:00:00 (1.0 GB)"},
        {"state 5", 5, 2, 0, false, "01:00:00 (1.0 GB)"},
        {"playing counts switches", 1, 6, 2, false, "01:00:00 (1.0 GB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(PRMID_ST_REC_STATE, c.state);
        Set(0x24000A80, c.recTracks);
        Set(PRMID_ST_TRACK_MODE, c.trackMode24 ? 1 : 0);
        // Writes the switch of each track, so those left on by the row before are cleared. The
        // track number sits in the bits from 14 up, which are zero in the base, so the OR works as
        // an addition.
        for (int t = 0; t < RCDR_TRACKS; ++t)
            Set(static_cast<PrmID>(0x14700000u | t << 14), t < c.recSwitches ? 1 : 0);
        Deliver();
        EXPECT_EQ(info.Text<CPanePrjInfoRemain>(), c.text);
    }
    // Large factors, whose product of about 5.6e14 needs more than 32 bits. 127 x 16383 x
    // 268435455 / 107374182 is 5201602.5, cut to 5201602 tenths, hence "520160.2 GB". The time
    // stays at one hour because the last row left two switches on.
    Set(0x24000200, 127);
    Set(0x24000280, 16383);
    Set(0x24000380, 268435455);
    Deliver();
    EXPECT_EQ(info.Text<CPanePrjInfoRemain>(), "01:00:00 (520160.2 GB)");
}

TEST_F(TitlePanes, OfflineTheItemsShowOnlyTheirBackgroundButTheDiskBarPaints)
{
    InfoTree info;
    PaintAll(info.tree);
    const Picture empty = Grab(info.tree, 274, 251);
    Set(PRMID_PRJ_CLOCK_SRC, 1);
    Set(PRMID_PRJ_SAMPLE_FREQ, 1);
    Set(0x24000980, 3600);
    Set(0x24000B80, 50);
    Deliver();
    PaintAll(info.tree);
    const Picture offline = Grab(info.tree, 274, 251);
    // The comparison stops at row 228 because the disk bar below it is painted offline too.
    EXPECT_TRUE(Changed(empty, offline, 0, 228).Empty());
    // The disk bar: 50 of 0..100 on 100 px.
    const auto row = panes_test::Row(info.tree.port, 233, 130, 230);
    EXPECT_EQ(std::count(row.begin(), row.begin() + 50, CPanePrjInfoDiskLoad::LIGHT), 50);
    EXPECT_EQ(std::count(row.begin() + 50, row.end(), CPanePrjInfoDiskLoad::DARK), 50);

    // One percent is one pixel. 1 and 99 would reveal a split that is off by one, and 0 and 100 a
    // stray pixel at either end.
    const std::pair<int, int> ends[] = {{0, 0}, {100, 100}, {1, 1}, {99, 99}};
    for (const auto& [load, light] : ends) {
        Set(0x24000B80, load);
        Deliver();
        PaintAll(info.tree);
        const auto bar = panes_test::Row(info.tree.port, 233, 130, 230);
        EXPECT_EQ(std::count(bar.begin(), bar.end(), CPanePrjInfoDiskLoad::LIGHT), light) << load;
        EXPECT_EQ(std::count(bar.begin(), bar.end(), CPanePrjInfoDiskLoad::DARK), 100 - light) << load;
    }
    // The counterpart of the offline check: the same values do change the picture once online, so
    // the equal pictures above were not equal for lack of anything to draw.
    SetRcdrOnlineState(ONLINE_ONLINE);
    PaintAll(info.tree);
    EXPECT_FALSE(Changed(empty, Grab(info.tree, 274, 251), 0, 228).Empty());
    panes_test::SaveScreenshot(info.tree.port, "info_body.png");
}

// ---- information frame in a window ------------------------------------------------------

namespace {

// Has the signature the script needs for a create function. The pane follows the window only in
// width; its height is left for the frame to change. It returns null if the allocation fails.
LPane* SongListStandIn(LDataStream& stream, LPane* parent)
{
    auto* pane = new (std::nothrow) LPane(stream, parent);
    if (pane)
        pane->SetRszFollow(&g_rszStretchX);
    return pane;
}

// A song list (pane 1003) from y 108 to 296 and the frame below it, to 565.
class InfoFrameWindow : public TitlePanes {
protected:
    void SetUp() override
    {
        TitlePanes::SetUp();
        // Drag moves the clock by hand, so the test clock has to be on before any input is sent.
        PlatformUseTestClock(true);
        // The list comes first and the frame second, and the lookup below relies on that order.
        // They meet at y 296 = 108 + 188, and the id is how the frame finds the list as its
        // target.
        script.Create(&SongListStandIn, 0, 108, 285, 188).SetId(CPanePrjInfoFrame::TARGET_ID);
        script.Create(&LPaneFactoryOf<CPanePrjInfoFrame>, 0, 296, 285, 269);
        script.End();
        // The frame's margins first, so that the tree is built at its client size.
        CSize margin;
        {
            auto* probe = new LFrameWnd();
            ASSERT_TRUE(probe->Create(nullptr, "probe", WS_OVERLAPPEDWINDOW, CRect(40, 40, 400, 700)));
            CRect w, c;
            ::GetWindowRect(probe->GetSafeHwnd(), &w);
            ::GetClientRect(probe->GetSafeHwnd(), &c);
            margin = CSize(w.Width() - c.Width(), w.Height() - c.Height());
            probe->DestroyWindow();
        }
        wnd = new LFrameWnd(script.GetBytes());
        // The client area becomes 285 x 580, which leaves 15 px below the frame's bottom at 565.
        // The frame keeps that gap when the window changes its height.
        ASSERT_TRUE(wnd->Create(nullptr, "information", WS_OVERLAPPEDWINDOW,
                                CRect(40, 40, 40 + 285 + margin.cx, 40 + 580 + margin.cy)));
        wnd->ShowWindow(SW_SHOW);
        PlatformProcessEvents();
        root = wnd->GetRootPaneWnd();
        ASSERT_NE(root, nullptr);
        frame = dynamic_cast<CPanePrjInfoFrame*>(root->GetFirstChild()->GetNextSibling());
        ASSERT_NE(frame, nullptr);
        list = root->FindPaneById(CPanePrjInfoFrame::TARGET_ID);
        ASSERT_EQ(frame->GetTarget(), list);
    }
    void TearDown() override
    {
        // SetUp can stop at an assertion before the window exists, so both the pointer and the
        // handle are checked first.
        if (wnd && ::IsWindow(wnd->GetSafeHwnd()))
            wnd->DestroyWindow();
        PlatformProcessEvents();
        PlatformUseTestClock(false);
        TitlePanes::TearDown();
    }
    void SetClient(int cx, int cy)
    {
        // The margins are measured again from the live window, and the outer size is set to the
        // wanted client size plus them. Handling the events here lets the panes settle before the
        // caller reads their rectangles.
        CRect w, c;
        ::GetWindowRect(wnd->GetSafeHwnd(), &w);
        ::GetClientRect(wnd->GetSafeHwnd(), &c);
        ::SetWindowPos(wnd->GetSafeHwnd(), nullptr, 0, 0, cx + w.Width() - c.Width(), cy + w.Height() - c.Height(),
                       SWP_NOMOVE | SWP_NOZORDER);
        PlatformProcessEvents();
    }
    // Presses the header at y, moves by dy in two steps, releases.
    void Drag(int y, int dy)
    {
        // The second move lands exactly on y + dy, so an odd dy, halved with its fraction cut,
        // loses nothing. The clock then jumps a second, so the next press is not taken for the
        // second half of a double click.
        const HWND hwnd = root->GetSafeHwnd();
        PlatformInputMouse(hwnd, PlatformMouse::LeftDown, 100, y);
        PlatformInputMouse(hwnd, PlatformMouse::Move, 100, y + dy / 2);
        PlatformInputMouse(hwnd, PlatformMouse::Move, 100, y + dy);
        PlatformInputMouse(hwnd, PlatformMouse::LeftUp, 100, y + dy);
        PlatformAdvanceClock(1000);   // presses apart
        PlatformProcessEvents();
    }
    CRect FrameRect() const { return frame->GetRect(); }
    CRect ListRect() const { return list->GetRect(); }

    // Kept as a member so that the bytes handed to the frame window last until after TearDown has
    // destroyed it.
    LPaneScriptBuilder script;
    LFrameWnd* wnd = nullptr;
    LPaneRoot* root = nullptr;
    CPanePrjInfoFrame* frame = nullptr;
    LPane* list = nullptr;
};

}  // namespace

TEST_F(InfoFrameWindow, HeaderDragStopsAtTheLimits)
{
    EXPECT_EQ(frame->GetHeaderHeight(), 18);
    EXPECT_EQ(frame->GetMaxHeight(), 269);
    ASSERT_EQ(FrameRect(), CRect(0, 296, 285, 565));
    struct Case {
        const char* name;
        int dy;          // of the pointer, pressed 5 px into the header
        int clientDy;    // the window's client height changed first by this
        int frameTop;    // afterwards; the frame's bottom stays
        int listBottom;
    };
    // Each row goes on from the one before. The top lies between bottom - 269 and bottom - 18:
    // with the bottom at 565, a drag of 400 from 396 stops at 547, and one of -400 comes back to
    // 296. In the smaller window the bottom is 265, and the list's least height sets the limit
    // instead: 108 + 62 = 170. The last row moves the bottom to 205 while the top stays, so the
    // frame is 35 high.
    const Case cases[] = {
        {"up from the first height: no higher", -50, 0, 296, 296},
        {"down", 100, 0, 396, 396},
        {"down past the header's height", 400, 0, 547, 547},
        {"up again, to the first height", -400, 0, 296, 296},
        {"a window 40 px taller moves the frame down", 0, 40, 336, 336},
        {"down in the taller window", 200, 0, 536, 536},
        // The list is 388 - 300 = 88 high; up stops when it is 62 high.
        {"a smaller window, then up: the list keeps 62", -200, -340, 170, 170},
        {"smaller still: the frame shrinks from the top", 0, -60, 170, 170},
    };
    int clientHeight = 580;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.clientDy) {
            clientHeight += c.clientDy;
            SetClient(285, clientHeight);
        }
        // Read after the resize, since the header may have moved and the press has to hit it where
        // it is now.
        const CRect before = FrameRect();
        if (c.dy)
            Drag(before.top + 5, c.dy);
        EXPECT_EQ(FrameRect().top, c.frameTop);
        EXPECT_EQ(FrameRect().bottom, clientHeight - 15);
        EXPECT_EQ(ListRect().top, 108);
        EXPECT_EQ(ListRect().bottom, c.listBottom);
    }

    // Below the header a press drags nothing; the wheel scrolls the body 18 px a notch.
    const CRect small = FrameRect();
    Drag(small.top + 25, -60);
    EXPECT_EQ(FrameRect(), small);
    LScroller* scroller = frame->GetInfoScroller();
    ASSERT_NE(scroller, nullptr);
    // The header does not scroll, so a page is what remains under it: 35 - 18 = 17.
    EXPECT_EQ(scroller->GetPage(), small.Height() - 18);
    const HWND hwnd = root->GetSafeHwnd();
    // -120 is one notch towards the user. The position goes up by 18 and the content moves up by
    // the same amount, to -18.
    PlatformInputWheel(hwnd, -120, 100, small.top + 25);
    PlatformProcessEvents();
    EXPECT_EQ(scroller->GetPos(), 18);
    EXPECT_EQ(frame->GetContent()->GetRect().top, -18);
    PlatformInputWheel(hwnd, -120, 100, small.top + 5);   // on the header
    PlatformProcessEvents();
    EXPECT_EQ(scroller->GetPos(), 18);
}
