// The meter bridge in a window over the program's skin: where its meters and
// lamps stand, the outline of the strips in view, the pointer that scrolls
// the strips (pressed and dragged through the platform's input layer, with a
// scroll view of the strips' width as scroller 5), the lamps following the
// track switches, and the meter numbers of pane scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/MeterPanes.h"
#include "app/SquareSwitches.h"
#include "panes/LDataStreamPane.h"
#include "panes/LPaneRoot.h"
#include "panes/LWindow.h"
#include "platform/testclock.h"
#include "platform/wndtest.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/panes/panes_test_util.h"
#include "tests/panes/windows_test_util.h"

namespace {

constexpr LONG VIEW_WIDTH = 583;   // the strip view's width in the main window
constexpr LONG CONTENT_WIDTH = 3504;

std::string Str(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

PrmID RecSw(int t) { return static_cast<PrmID>((0x51c0 + t) << 14); }
PrmID PlaySw(int t) { return static_cast<PrmID>((0x5180 + t) << 14); }
PrmID SoloSw(int t) { return static_cast<PrmID>((0x50c0 + t) << 14); }
PrmID InPatch(int t) { return static_cast<PrmID>((0x5040 + t) << 14); }

// A frame window holding a strip view (scrollers 5 and 6) and the bridge
// above it, on the test clock.
class BridgeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformUseTestClock(true);
        ResetWholeModel();
        // Recorder stopped: the edit lock lets the switches change.
        ASSERT_TRUE(RcdrModelSet(RcdrModelAreas(), PRMID_ST_REC_STATE, 0));
        GetPrmNotifier().Flush();
        script.Create(&LPaneFactoryOf<LPaneScrollView>, 0, 120, VIEW_WIDTH, 100).Op32(5).Op32(6);
        script.Children().Create(&LPaneFactoryOf<LPane>, 0, 0, CONTENT_WIDTH, 100).End();
        script.Create(&LPaneFactoryOf<CPaneMeterBridge>, 0, 0, 0, 0);
        script.End();
        frame = new LFrameWnd(script.GetBytes());
        ASSERT_TRUE(frame->Create(nullptr, "Bridge", WS_OVERLAPPEDWINDOW, CRect(50, 50, 750, 350)));
        app.m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        root = frame->GetRootPaneWnd();
        ASSERT_NE(root, nullptr);
        hwnd = root->GetSafeHwnd();
        scroller = root->FindScroller(CPaneMeterBridge::STRIP_SCROLLER_ID);
        ASSERT_NE(scroller, nullptr);
        bridge = dynamic_cast<CPaneMeterBridge*>(root->GetFirstChild()->GetNextSibling());
        ASSERT_NE(bridge, nullptr);
        ASSERT_EQ(bridge->GetScroller(), scroller);
    }
    void TearDown() override
    {
        PlatformInputReleaseButtons();
        app.m_pMainWnd = nullptr;
        if (frame)
            frame->SendMessage(WM_CLOSE);
        PlatformProcessEvents();
        ResetWholeModel();
        GetPrmNotifier().Flush();
        PlatformUseTestClock(false);
    }

    // Presses at the meters' height, clear of the clip-clear button.
    void Press(int x, int y = 60) { PlatformInputMouse(hwnd, PlatformMouse::LeftDown, x, y); }
    void Move(int x, int y = 60) { PlatformInputMouse(hwnd, PlatformMouse::Move, x, y); }
    void Release(int x, int y = 60)
    {
        PlatformInputMouse(hwnd, PlatformMouse::LeftUp, x, y);
        PlatformAdvanceClock(1000);   // the next press is no double click
    }
    COLORREF BufferPixel(int x, int y) { return panes_test::PixelAt(*bridge->GetBufferPort(), x, y); }

    LGDIPlus gdiplus;   // decodes the skin's images
    windows_test::TestApp app;
    LPaneScriptBuilder script;
    LFrameWnd* frame = nullptr;
    LPaneRoot* root = nullptr;
    HWND hwnd = nullptr;
    LScroller* scroller = nullptr;
    CPaneMeterBridge* bridge = nullptr;
};

}  // namespace

TEST_F(BridgeWindow, MetersButtonAndSizeStandWhereTheBackgroundPrintsThem)
{
    EXPECT_EQ(Str(bridge->GetRect()), "0,0,656,107");
    const struct {
        int track;
        LONG x;
    } meters[] = {{0, 47}, {7, 124}, {8, 145}, {15, 222}, {16, 243}, {40, 537}, {47, 614}};
    for (const auto& m : meters) {
        SCOPED_TRACE("track " + std::to_string(m.track + 1));
        EXPECT_EQ(CPaneMeterBridge::MeterPosition(m.track), CPoint(m.x, 14));
        CPaneLvMeterImg* pane = bridge->GetMeterPane(m.track);
        ASSERT_NE(pane, nullptr);
        EXPECT_NE(dynamic_cast<CPaneLevelMeterVS*>(pane), nullptr);
        EXPECT_EQ(Str(pane->GetRectInParent()), Str(CRect(m.x, 14, m.x + 8, 76)));
        EXPECT_EQ(pane->GetMeter(), GetLevelMeterManager().GetMeter(m.track + 2));
    }
    int children = 0;
    for (LPane* p = bridge->GetFirstChild(); p; p = p->GetNextSibling())
        ++children;
    EXPECT_EQ(children, 49);
    CPaneBtnClipClear* button = bridge->GetClipClear();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetRectInParent().TopLeft(), CPoint(10, 21));
    EXPECT_EQ(button->GetVariable(), GetLevelMeterManager().GetAnyClipVar());
}

TEST_F(BridgeWindow, TheOutlineFollowsTheStripsInView)
{
    const COLORREF outline = CPaneMeterBridge::OUTLINE_COLOR;
    const struct {
        LONG pos;
        CRect rect;
    } cases[] = {
        {0, CRect(44, 1, 135, 107)},      // tracks 1-8
        {100, CRect(55, 1, 167, 107)},    // 2-10, across the first gap
        {584, CRect(142, 1, 233, 107)},   // 9-16
        {2920, CRect(534, 1, 625, 107)},  // 41-48, the last one clamped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.pos));
        scroller->SetPos(c.pos);
        ASSERT_EQ(scroller->GetPos(), c.pos);
        EXPECT_EQ(Str(bridge->GetOutline()), Str(c.rect));
        EXPECT_EQ(Str(CPaneMeterBridge::OutlineOf(c.pos, VIEW_WIDTH, 107)), Str(c.rect));
        // Two pixels wide on every side, nothing inside.
        const CRect& r = c.rect;
        const int midY = 50;
        EXPECT_EQ(BufferPixel(r.left, midY), outline);
        EXPECT_EQ(BufferPixel(r.left + 1, midY), outline);
        EXPECT_NE(BufferPixel(r.left + 2, midY), outline);
        EXPECT_EQ(BufferPixel(r.right - 1, midY), outline);
        EXPECT_EQ(BufferPixel(r.right - 2, midY), outline);
        EXPECT_NE(BufferPixel(r.right - 3, midY), outline);
        EXPECT_EQ(BufferPixel(r.left + 20, 1), outline);
        EXPECT_EQ(BufferPixel(r.left + 20, 2), outline);
        EXPECT_EQ(BufferPixel(r.left + 20, 106), outline);
        EXPECT_NE(BufferPixel(r.left + 20, 0), outline);
    }
}

TEST(MeterBridgeGeometry, TrackUnderThePointer)
{
    const struct {
        LONG x;
        int track;     // -1: none
        int clamped;
    } cases[] = {
        {0, -1, 0}, {46, -1, 0}, {47, 0, 0}, {57, 0, 0}, {58, 1, 1},
        {47 + 87, 7, 7},            // the eighth meter
        {47 + 93, 7, 7},            // the gap's first pixels still the eighth
        {47 + 94, 8, 8},            // the rest of the gap: the next group's first
        {145, 8, 8},
        {47 + 5 * 98 + 93, 47, 47}, // track 48
        {47 + 5 * 98 + 94, -1, 47}, // past the last
        {655, -1, 47},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("x " + std::to_string(c.x));
        EXPECT_EQ(CPaneMeterBridge::TrackAtX(c.x, false), c.track);
        EXPECT_EQ(CPaneMeterBridge::TrackAtX(c.x, true), c.clamped);
    }
    EXPECT_EQ(CPaneMeterBridge::TrackAtX(-500, true), 0);
}

TEST_F(BridgeWindow, PressesAndDragsScrollTheStripsToTheTrackAndClampAtTheEnds)
{
    // Press at track 21: its strip ends the view.
    const LONG x21 = CPaneMeterBridge::MeterPosition(20).x + 3;
    Press(x21);
    EXPECT_EQ(LMouseHandler::GetCaptureHolder(), static_cast<LMouseHandler*>(bridge));
    EXPECT_EQ(scroller->GetPos(), 73 * 20 + 72 - VIEW_WIDTH);
    // Dragged past the right end: track 48; past the left end: track 1.
    Move(690);
    EXPECT_EQ(scroller->GetPos(), CONTENT_WIDTH - 1 - VIEW_WIDTH);
    Move(2);
    EXPECT_EQ(scroller->GetPos(), 0);
    Move(CPaneMeterBridge::MeterPosition(9).x);
    EXPECT_EQ(scroller->GetPos(), 73 * 9 + 72 - VIEW_WIDTH);
    Release(CPaneMeterBridge::MeterPosition(9).x);
    EXPECT_EQ(LMouseHandler::GetCaptureHolder(), nullptr);

    // Left of the first meter and right of the last: taken, nothing scrolls.
    scroller->SetPos(700);
    for (const int x : {20, 640}) {
        SCOPED_TRACE("x " + std::to_string(x));
        EXPECT_TRUE(bridge->OnLButtonDown(0, CPoint(x, 60)));
        Press(x);
        EXPECT_EQ(LMouseHandler::GetCaptureHolder(), nullptr);
        Move(300);
        Release(300);
        EXPECT_EQ(scroller->GetPos(), 700);
    }

    // Track 1 from the right: the view goes back to its start.
    Press(CPaneMeterBridge::MeterPosition(0).x);
    EXPECT_EQ(scroller->GetPos(), 0);
    Release(CPaneMeterBridge::MeterPosition(0).x);
}

TEST_F(BridgeWindow, LampsFollowRecordPlayAndSoloOnTheNextFlush)
{
    // The lamp frames as the skin holds them, for comparison.
    LGraphPortOffScr frames(nullptr, CSize(9, 42));
    LIndexedImageV lamps(CPaneMeterBridge::LAMP_IMAGE_ID, 6);
    for (int f = 0; f < 6; ++f) {
        const POINT at{0, 7 * f};
        lamps.DrawFrame(&frames, f, &at);
    }
    auto frameColor = [&](int f) { return panes_test::PixelAt(frames, 4, 7 * f + 3); };
    ASSERT_NE(frameColor(0), frameColor(1));
    ASSERT_NE(frameColor(2), frameColor(3));
    ASSERT_NE(frameColor(4), frameColor(5));

    CCurPrmRW_Tx& rw = GetTxPrmRW();
    const struct {
        const char* name;
        int track;
        PrmID id;
        int value;
        BYTE status;
    } steps[] = {
        {"record of track 9", 8, RecSw(8), 1, CPaneMeterBridge::STATUS_REC},
        {"play of track 9", 8, PlaySw(8), 1, CPaneMeterBridge::STATUS_REC | CPaneMeterBridge::STATUS_PLAY},
        {"solo of track 48", 47, SoloSw(47), 1, CPaneMeterBridge::STATUS_SOLO},
        {"record of track 9 off", 8, RecSw(8), 0, CPaneMeterBridge::STATUS_PLAY},
        {"play of track 1", 0, PlaySw(0), 1, CPaneMeterBridge::STATUS_PLAY},
    };
    // Record needs an input patch, play the unit's permit.
    ASSERT_TRUE(rw.SetValue(InPatch(8), 3));
    for (const int t : {0, 8})
        ASSERT_TRUE(RcdrModelSet(RcdrModelAreas(), MakeTrkID(TRK_PLAY_PERMIT, t), 1));
    GetPrmNotifier().Flush();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(rw.SetValue(s.id, s.value));
        ASSERT_EQ(rw.GetValue(s.id), s.value);
        EXPECT_NE(bridge->GetStatus(s.track), s.status);   // not before the flush
        GetPrmNotifier().Flush();
        EXPECT_EQ(bridge->GetStatus(s.track), s.status);
        const LONG x = CPaneMeterBridge::MeterPosition(s.track).x + 4;
        EXPECT_EQ(BufferPixel(x, 83), frameColor((s.status & 1) ? 1 : 0));
        EXPECT_EQ(BufferPixel(x, 92), frameColor((s.status & 2) ? 3 : 2));
        EXPECT_EQ(BufferPixel(x, 101), frameColor((s.status & 4) ? 5 : 4));
    }
    EXPECT_EQ(bridge->GetStatus(1), 0);
}

TEST(MeterPaneScript, NumbersOneToFiftyTwoBindTheirMeterAndOthersNone)
{
    LGDIPlus gdiplus;
    LPane root(CRect(0, 0, 100, 100));
    const struct {
        int number;
        int meter;   // -1: none
    } cases[] = {{-1, -1}, {0, -1}, {1, 0}, {2, 1}, {3, 2}, {50, 49}, {52, 51}, {53, -1}, {300, -1}, {-32768, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("number " + std::to_string(c.number));
        LPaneScriptBuilder s;
        s.Create(&LPaneFactoryOf<CPaneLevelMeterVM>, 0, 0, 0, 0).Op16(c.number).End();
        LDataStreamPane::BuildPanes(s.GetBytes(), &root);
        auto* pane = dynamic_cast<CPaneLvMeterImg*>(root.GetFirstChild());
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetMeter(), c.meter < 0 ? nullptr : GetLevelMeterManager().GetMeter(c.meter));
        CLevelMeter* bound = pane->GetMeter();
        pane->Destroy();
        if (bound) {
            EXPECT_FALSE(bound->HasListeners());
        }
    }
}

TEST(MeterBridgeAlone, WithoutTheStripScrollerThereIsNoOutlineAndAPressScrollsNothing)
{
    LGDIPlus gdiplus;
    LGraphPortOffScr port(nullptr, CSize(656, 107));
    LPane root(CRect(0, 0, 656, 107));
    root.SetGraphPortTree(&port);
    LPaneScriptBuilder s;
    s.Create(&LPaneFactoryOf<CPaneMeterBridge>, 0, 0, 0, 0).End();
    LDataStreamPane::BuildPanes(s.GetBytes(), &root);
    auto* bridge = dynamic_cast<CPaneMeterBridge*>(root.GetFirstChild());
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->GetScroller(), nullptr);
    EXPECT_TRUE(bridge->GetOutline().IsRectEmpty());
    EXPECT_TRUE(bridge->OnLButtonDown(0, CPoint(200, 60)));
    LMouseHandler::CancelCapture();
    bridge->Destroy();
}
