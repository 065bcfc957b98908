// The marker window on the pinned screen with the markers in the model:
// rows in time order with the position mark (pixels and a picture), double
// clicks and keys through the platform's input layer, renaming with an
// unsupported character, the window's single instance and the offline
// closer. What it sends to the unit is checked end to end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AppEntries.h"
#include "app/DlgInitAbout.h"
#include "app/DlgMarker.h"
#include "app/TimeCodeEdit.h"
#include "panes/LImageData.h"
#include "panes/LPaneRoot.h"
#include "panes/LPopupEditCtrl.h"
#include "platform/gui.h"
#include "platform/testclock.h"
#include "platform/wndtest.h"
#include "recorder/LEDBlink.h"
#include "recorder/MarkerManager.h"
#include "recorder/OnlineManager.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrUiHooks.h"
#include "recorder/TransportCtrl.h"
#include "tests/app/lock_test_util.h"
#include "tests/panes/panes_test_util.h"

namespace {

constexpr DWORD kTicksPerSecond = 1000;   // 48 kHz, 48 samples a tick

constexpr PrmID MarkerPos(int n) { return 0x1C000000 + n * 128; }
constexpr PrmID MarkerName(int n) { return 0x1C100000 + n * 128; }
constexpr PrmID MarkerUsed(int n) { return 0x1C200000 + n * 128; }

void SetMarker(int n, DWORD seconds, const std::string& name)
{
    LPrmRW& rw = GetRcvPrmRW();
    rw.ForceValue(MarkerPos(n), static_cast<int>(seconds * kTicksPerSecond));
    for (int i = 0; i < 16; ++i)
        rw.ForceValue(MarkerName(n) + i, i < static_cast<int>(name.size()) ? name[i] : ' ');
    rw.ForceValue(MarkerUsed(n), 1);
}

std::string NameOf(int n)
{
    std::string s;
    for (int i = 0; i < 16; ++i)
        s += static_cast<char>(GetTxPrmRW().GetValue(MarkerName(n) + i));
    return s;
}

void Rebuild()
{
    GetMarkerManager().SetDirty();
    GetMarkerManager().OnPeriodical();
}

class RecordingCharHook : public CRcdrUnsupportedCharHook {
public:
    void ShowUnsupportedChar(CWnd*, LPCSTR text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

class MarkerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformProcessEvents();
        PlatformUseTestClock(true);
        ResetWholeModel();
        SetRcdrOnlineState(ONLINE_OFFLINE);
        GetTransportCtrl().SetCurrentTc(_tc_hmsf{0, 0, 0, 0});
        GetPrmNotifier().Flush();
        SetRcdrUnsupportedCharHook(&chars);
        AppEntries() = AppUiEntries{};
        InstallInitAboutEntries();
        // Numbers 0, 1, 2 at 10 s, 5 s, 5 s.
        SetMarker(0, 10, "Chorus");
        SetMarker(1, 5, "Verse");
        SetMarker(2, 5, "Fill");
        Rebuild();
        ASSERT_EQ(GetMarkerManager().GetMarkerCount(), 3);
    }
    void TearDown() override
    {
        PlatformInputReleaseButtons();
        if (CDlgMarker* open = CDlgMarker::GetOpen())
            open->Close();
        PlatformProcessEvents();
        SetRcdrUnsupportedCharHook(nullptr);
        *GetHelmLockManager().GetLockFlag() = 0;
        AppEntries() = AppUiEntries{};
        SetRcdrOnlineState(ONLINE_OFFLINE);
        ResetWholeModel();
        Rebuild();
        PlatformUseTestClock(false);
    }

    // The window as the Marker command opens it (online), then offline for
    // the model's own writes.
    CDlgMarker* Open()
    {
        SetRcdrOnlineState(ONLINE_ONLINE);
        AppEntries().marker();
        PlatformProcessEvents();
        CDlgMarker* dialog = CDlgMarker::GetOpen();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        body = dialog->GetBody();
        EXPECT_NE(body, nullptr);
        hwnd = dialog->GetRootPaneWnd()->GetSafeHwnd();
        origin = body->GetRootRect().TopLeft();
        return dialog;
    }
    // A point of a row and column x in the root window's client coordinates.
    CPoint At(int x, LONG row) const { return CPoint(origin.x + x, origin.y + row * 18 + 9); }
    void DoubleClick(CPoint p)
    {
        PlatformAdvanceClock(1000);
        for (int i = 0; i < 2; ++i) {
            PlatformInputMouse(hwnd, PlatformMouse::LeftDown, p.x, p.y);
            PlatformInputMouse(hwnd, PlatformMouse::LeftUp, p.x, p.y);
        }
        PlatformProcessEvents();
    }
    // The queued redraws painted, as the main window's tick does.
    static void Tick()
    {
        PlatformProcessEvents();
        LDelayedPaneDrawer::FlushAll();
    }
    void Key(UINT vk, HWND target = nullptr)
    {
        PlatformInputKey(vk, true, 0, false, target ? target : hwnd);
        PlatformInputKey(vk, false, 0, false, target ? target : hwnd);
        Tick();
    }
    // A valid time typed first (Up steps a field), so that a commit would move the marker.
    bool MarkerEditorUp(LPopupEditCtrl* editor)
    {
        if (!dynamic_cast<CPuEditTimeCode*>(editor))
            return false;
        Key(VK_UP, editor->GetSafeHwnd());
        return true;
    }
    // SET (0) or UPDATE (1), clicked.
    void ClickButton(int which)
    {
        LPane* frame = CDlgMarker::GetOpen()->GetRootPaneWnd()->GetFirstChild();
        LPane* button = frame->GetFirstChild();
        if (which)
            button = button->GetNextSibling();
        const CPoint p = button->GetRootRect().CenterPoint();
        PlatformAdvanceClock(1000);
        PlatformInputMouse(hwnd, PlatformMouse::LeftDown, p.x, p.y);
        PlatformInputMouse(hwnd, PlatformMouse::LeftUp, p.x, p.y);
        Tick();
    }
    std::vector<LONG> Numbers() const
    {
        std::vector<LONG> out;
        for (LONG i = 0; i < GetMarkerManager().GetMarkerCount(); ++i)
            out.push_back(GetMarkerManager().GetNumber(i));
        return out;
    }

    LGDIPlus gdiplus;
    RecordingCharHook chars;
    CPaneMarkerListBody* body = nullptr;
    HWND hwnd = nullptr;
    CPoint origin;
};

}  // namespace

TEST_F(MarkerWindow, RowsInTimeOrderWithThePositionMark)
{
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Numbers(), (std::vector<LONG>{1, 2, 0}));
    EXPECT_EQ(body->GetCellCount(), 3);
    EXPECT_EQ(body->GetCurrentIndex(), 0);
    EXPECT_EQ(body->GetPositionRow(), -1);   // at 0 no marker is at or before
    // Seven seconds in: the last marker at or before is row 1 (number 2).
    GetTransportCtrl().SetCurrentTc(_tc_hmsf{0, 0, 7, 0});
    body->OnTransportTimeChanged();
    EXPECT_EQ(body->GetPositionRow(), 1);
    Tick();
    PlatformFlushPaints();
    HBITMAP image = PlatformCopyWindowImage(hwnd);
    ASSERT_NE(image, nullptr);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, image);
    auto px = [&](int x, int y) { return ::GetPixel(dc, origin.x + x, origin.y + y); };
    // Stripes and the current row's fill at the rows' left edges, the mark on row 1.
    EXPECT_EQ(px(2, 2), CPaneMarkerListBody::ROW_CURRENT);
    EXPECT_EQ(px(2, 18 + 2), CPaneGenListBody::STRIPE_ODD);
    EXPECT_EQ(px(2, 36 + 2), CPaneGenListBody::STRIPE_EVEN);
    EXPECT_EQ(px(2, 54 + 2), CPaneGenListBody::STRIPE_ODD);   // the stripes go on below
    int markPixels = 0, otherMarks = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 6; x < 19; ++x) {
            markPixels += px(x, 18 + y) != CPaneGenListBody::STRIPE_ODD ? 1 : 0;
            otherMarks += px(x, 36 + y) != CPaneGenListBody::STRIPE_EVEN ? 1 : 0;
        }
    EXPECT_GT(markPixels, 10);
    EXPECT_EQ(otherMarks, 0);
    // White texts: the number ends at x 41, the time at 284.
    auto whiteRight = [&](int row, int from, int to) {
        int right = -1;
        for (int x = from; x < to; ++x)
            for (int y = 1; y < 17; ++y)
                if (px(x, row * 18 + y) == RGB(255, 255, 255))
                    right = x;
        return right;
    };
    EXPECT_GE(whiteRight(1, 19, 51), 38);
    EXPECT_LE(whiteRight(1, 19, 51), 40);
    EXPECT_GE(whiteRight(1, 200, 290), 281);
    EXPECT_LE(whiteRight(1, 200, 290), 283);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    PlatformSaveBitmapPng(image, PlatformScreenshotPath("app", "marker_window.png").c_str());
    ::DeleteObject(image);
}

TEST_F(MarkerWindow, MarkerRaisesTheOpenWindowDisablesNothingAndOfflineClosesIt)
{
    // Offline the command does nothing.
    AppEntries().marker();
    EXPECT_EQ(CDlgMarker::GetOpen(), nullptr);
    EXPECT_FALSE(AppEntries().markerWindowOpen());
    CDlgMarker* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(AppEntries().markerWindowOpen());
    AppEntries().marker();
    EXPECT_EQ(CDlgMarker::GetOpen(), dialog);
    EXPECT_TRUE(LWindowDisabler::ActiveList().IsEmpty());
    CRect client;
    ::GetClientRect(dialog->GetSafeHwnd(), &client);
    EXPECT_EQ(client.Width(), MARKER_CLIENT_WIDTH);
    EXPECT_EQ(client.Height(), MARKER_CLIENT_HEIGHT);
    // The unit goes away: the closer shuts the window.
    SetRcdrOnlineState(ONLINE_OFFLINE);
    GetOnlineManager().NotifyStateChanged();
    PlatformProcessEvents();
    EXPECT_EQ(CDlgMarker::GetOpen(), nullptr);
    EXPECT_FALSE(AppEntries().markerWindowOpen());
    // The exit's close.
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    AppEntries().closeMarkerWindow();
    PlatformProcessEvents();
    EXPECT_EQ(CDlgMarker::GetOpen(), nullptr);
}

TEST_F(MarkerWindow, DoubleClicksOpenTheRightEditorOrNone)
{
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(body->GetWidth(), 293);
    struct Case {
        const char* name;
        int x;
        bool editor;
        bool timeEditor;
    };
    const Case cases[] = {
        {"number cell: locates, no editor", 20, false, false},
        {"number cell's separator", 51, false, false},
        {"name cell", 52, true, false},
        {"name cell's end", 198, true, false},
        {"time cell", 199, true, true},
        {"time cell's end", 293 - 7, true, true},
        {"past the time cell", 293 - 6, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoubleClick(At(c.x, 1));
        LPopupEditCtrl* editor = body->GetOpenEditor();
        EXPECT_EQ(editor != nullptr, c.editor);
        if (!editor)
            continue;
        EXPECT_EQ(dynamic_cast<CPuEditTimeCode*>(editor) != nullptr, c.timeEditor);
        EXPECT_EQ(editor->GetOwnerValue(0), c.timeEditor ? MARKER_TIME_TAG + 2 : 2);
        LVariString text;
        editor->GetText(text);
        EXPECT_STREQ(text.GetText(), c.timeEditor ? "00:00:05.00" : "Fill");
        editor->Cancel();
        PlatformProcessEvents();
    }
    // Under the lock a double click only blinks.
    *GetHelmLockManager().GetLockFlag() = 1;
    DoubleClick(At(100, 1));
    EXPECT_EQ(body->GetOpenEditor(), nullptr);
    EXPECT_GT(GetHelmLockManager().GetRefusalCountdown(), 0);
}

TEST_F(MarkerWindow, NamesAreRenamedAndAnUnsupportedCharacterKeepsTheOldName)
{
    ASSERT_NE(Open(), nullptr);
    SetRcdrOnlineState(ONLINE_OFFLINE);   // the writes go to the model
    DoubleClick(At(100, 2));   // number 0, "Chorus"
    LPopupEditCtrl* editor = body->GetOpenEditor();
    ASSERT_NE(editor, nullptr);
    PlatformInputChar('B', editor->GetSafeHwnd());
    PlatformInputChar(0xE9, editor->GetSafeHwnd());
    Key(VK_RETURN, editor->GetSafeHwnd());
    EXPECT_EQ(chars.texts, std::vector<std::string>{"Unsupported character exists."});
    EXPECT_EQ(NameOf(0), "Chorus          ");

    DoubleClick(At(100, 2));
    editor = body->GetOpenEditor();
    ASSERT_NE(editor, nullptr);
    for (char ch : std::string("Bridge"))
        PlatformInputChar(static_cast<unsigned char>(ch), editor->GetSafeHwnd());
    Key(VK_RETURN, editor->GetSafeHwnd());
    EXPECT_EQ(chars.texts.size(), 1u);
    EXPECT_EQ(NameOf(0), "Bridge          ");
    EXPECT_TRUE(GetMarkerManager().IsDirty());
    GetMarkerManager().OnPeriodical();
    EXPECT_STREQ(GetMarkerManager().GetName(2).GetText(), "Bridge");
}

TEST_F(MarkerWindow, DeleteSelectsTheRowThenInItsPlaceOrTheLast)
{
    ASSERT_NE(Open(), nullptr);
    SetRcdrOnlineState(ONLINE_OFFLINE);
    // Down to row 1 (number 2), Delete: row 1 is now number 0.
    Key(VK_DOWN);
    EXPECT_EQ(body->GetCurrentIndex(), 1);
    Key(VK_DELETE);
    EXPECT_EQ(Numbers(), (std::vector<LONG>{1, 0}));
    EXPECT_EQ(body->GetCellCount(), 2);
    EXPECT_EQ(body->GetCurrentIndex(), 1);
    // The last row deleted with Backspace: the selection goes to the new last.
    Key(VK_BACK);
    EXPECT_EQ(Numbers(), (std::vector<LONG>{1}));
    EXPECT_EQ(body->GetCurrentIndex(), 0);
    // Under the lock Delete, Backspace, Enter, SET and UPDATE only blink.
    *GetHelmLockManager().GetLockFlag() = 1;
    const std::function<void()> actions[] = {
        [&] { Key(VK_DELETE); },
        [&] { Key(VK_BACK); },
        [&] { Key(VK_RETURN); },
        [&] { ClickButton(0); },
        [&] { ClickButton(1); },
    };
    for (const auto& action : actions) {
        apptest::RunOutRefusalBlink();
        ASSERT_EQ(GetHelmLockManager().GetRefusalCountdown(), 0);
        action();
        EXPECT_GT(GetHelmLockManager().GetRefusalCountdown(), 0);
        EXPECT_EQ(Numbers(), (std::vector<LONG>{1}));
    }
}

TEST_F(MarkerWindow, TheSelectionFollowsItsMarkerAcrossARebuild)
{
    ASSERT_NE(Open(), nullptr);
    Key(VK_DOWN);
    Key(VK_DOWN);   // row 2, number 0 at 10 s
    ASSERT_EQ(body->GetSelectedNumber(), 0);
    // Marker 0 moves before the others (on the unit's word).
    GetRcvPrmRW().ForceValue(MarkerPos(0), 1000);
    Rebuild();
    EXPECT_EQ(Numbers(), (std::vector<LONG>{0, 1, 2}));
    EXPECT_EQ(body->GetCurrentIndex(), 0);
}

// An editor is tagged with its marker's number, not its row: one left open
// while the list is rebuilt, or committed after the marker went away, writes
// nothing stale (run under AddressSanitizer too).
TEST_F(MarkerWindow, AnEditorOutlivingItsMarkerWritesNothingStale)
{
    ASSERT_NE(Open(), nullptr);
    SetRcdrOnlineState(ONLINE_OFFLINE);
    LPrmRW& rw = GetTxPrmRW();
    // A time edit of row 2 (number 0) committed after the unit removed marker
    // 0 but before the list was rebuilt: only marker 0's own value is touched.
    DoubleClick(At(250, 2));
    LPopupEditCtrl* editor = body->GetOpenEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetOwnerValue(0), MARKER_TIME_TAG + 0);
    ASSERT_TRUE(MarkerEditorUp(editor));
    GetRcvPrmRW().ForceValue(MarkerUsed(0), 0);
    Key(VK_RETURN, editor->GetSafeHwnd());
    Rebuild();
    Tick();
    EXPECT_EQ(Numbers(), (std::vector<LONG>{1, 2}));
    EXPECT_EQ(rw.GetValue(MarkerPos(1)), static_cast<int>(5 * kTicksPerSecond));
    EXPECT_EQ(rw.GetValue(MarkerPos(2)), static_cast<int>(5 * kTicksPerSecond));

    // A time edit of row 1 (number 2) while the unit removes marker 1: the
    // rebuilt list closes the editor; nothing is written.
    DoubleClick(At(250, 1));
    editor = body->GetOpenEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(MarkerEditorUp(editor));
    GetRcvPrmRW().ForceValue(MarkerUsed(1), 0);
    Rebuild();
    Tick();
    EXPECT_EQ(body->GetOpenEditor(), nullptr);
    EXPECT_EQ(Numbers(), (std::vector<LONG>{2}));
    EXPECT_EQ(rw.GetValue(MarkerPos(2)), static_cast<int>(5 * kTicksPerSecond));

    // A name edit of number 5 across a rebuild that re-sorts the rows (the
    // count stays): the name still goes to marker 5.
    SetMarker(5, 8, "Coda");
    Rebuild();
    Tick();
    ASSERT_EQ(Numbers(), (std::vector<LONG>{2, 5}));
    DoubleClick(At(100, 1));
    editor = body->GetOpenEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetOwnerValue(0), 5);
    GetRcvPrmRW().ForceValue(MarkerPos(5), 1 * kTicksPerSecond);
    Rebuild();
    Tick();
    EXPECT_EQ(Numbers(), (std::vector<LONG>{5, 2}));
    ASSERT_EQ(body->GetOpenEditor(), editor);
    for (char ch : std::string("Outro"))
        PlatformInputChar(static_cast<unsigned char>(ch), editor->GetSafeHwnd());
    Key(VK_RETURN, editor->GetSafeHwnd());
    EXPECT_EQ(NameOf(5), "Outro           ");
    EXPECT_EQ(NameOf(2), "Fill            ");

    // An editor open when the window goes: cancelled with the list.
    DoubleClick(At(100, 0));
    ASSERT_NE(body->GetOpenEditor(), nullptr);
    CDlgMarker::GetOpen()->Close();
    Tick();
    EXPECT_EQ(CDlgMarker::GetOpen(), nullptr);
    EXPECT_EQ(NameOf(5), "Outro           ");
}

TEST_F(MarkerWindow, OneUpInTheTimeEditorStepsOneHourAtTheProjectsRate)
{
    // One key sent to the editor's window is one step; an hour is 2000 ticks a
    // second at 96 kHz, so a 96 kHz project moves twice the 48 kHz figure.
    struct Case {
        const char* name;
        int rate;
        DWORD hour;
        const char* text;   // 5000 ticks and one hour
    };
    const Case cases[] = {
        {"48 kHz", SR_48K, 3600 * 1000, "01:00:05.00"},
        {"96 kHz", SR_96K, 3600 * 2000, "01:00:02.15"},
    };
    ASSERT_NE(Open(), nullptr);
    SetRcdrOnlineState(ONLINE_OFFLINE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetRcvPrmRW().ForceValue(PRMID_PRJ_SAMPLE_FREQ, c.rate);
        SetMarker(2, 5, "Fill");
        Rebuild();
        Tick();
        DoubleClick(At(250, 1));
        LPopupEditCtrl* editor = body->GetOpenEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->GetOwnerValue(0), MARKER_TIME_TAG + 2);
        Key(VK_UP, editor->GetSafeHwnd());
        LVariString text;
        editor->GetText(text);
        EXPECT_STREQ(text.GetText(), c.text);
        Key(VK_RETURN, editor->GetSafeHwnd());
        EXPECT_EQ(body->GetOpenEditor(), nullptr);
        EXPECT_EQ(GetTxPrmRW().GetValue(MarkerPos(2)), static_cast<int>(5 * kTicksPerSecond + c.hour));
    }
    GetRcvPrmRW().ForceValue(PRMID_PRJ_SAMPLE_FREQ, SR_48K);
}
