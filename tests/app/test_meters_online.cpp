// The program's meters against the simulated unit online, on the test clock:
// levels stream into the bridge and the monitor pair, a track clip lights
// clip clear and a click on it clears the holds, the unit's record switch
// lights its bridge lamp, and the connection's end resets every meter.
#include <algorithm>
#include <functional>
#include <string>

#include "app/MeterPanes.h"
#include "app/SquareSwitches.h"
#include "platform/gui.h"
#include "platform/wndtest.h"
#include "recorder/LevelMeter.h"
#include "recorder/OnlineManager.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrMainWnd.h"
#include "tests/app/meter_probe.h"
#include "tests/app/program_online_util.h"
#include "tests/app/program_run.h"
#include "tests/support/SimAddressMap.h"
#include "tests/support/SimMeters.h"

using namespace apptest;
using namespace disctest;

namespace {

class MetersOnline : public ProgramOnlineTest {
protected:
    void TearDown() override
    {
        sim.reset();
        if (program) {
            program->Exit();
            program.reset();
        }
        SetRcdrOnlineState(ONLINE_OFFLINE);
        ApplyLvMeterPrefs(0, 0, 0);
    }

    // One meter frame: the meter thread has ticked what the MIDI-in thread
    // set, and the window's redraw periodical has told the panes since; both
    // run every 32 ms, so this takes at most two periods of 10 ms window ticks.
    void Frame()
    {
        Quiet();
        CLevelMeterManager& meters = GetLevelMeterManager();
        const unsigned ticks = meters.GetTicksHandled();
        for (DWORD t = 0; t <= 2 * LVMETER_PERIOD_MS + 10; t += 10) {
            PlatformAdvanceClock(10);
            ASSERT_TRUE(meters.WaitThreadIdle(kWaitMs));
            Quiet();
            if (meters.GetTicksHandled() > ticks && PanesAgree())
                return;
        }
        FAIL() << "the panes did not follow their meters within two periods";
    }
    bool PanesAgree() const
    {
        auto agrees = [](CPaneLvMeterImg* pane) { return Shown(pane) == Held(pane); };
        for (int t = 0; t < RCDR_TRACKS; ++t)
            if (!agrees(bridge->GetMeterPane(t)))
                return false;
        return agrees(left) && agrees(right);
    }
    void SendAndFrame()
    {
        ASSERT_TRUE(sim->SendFrame());
        Frame();
    }

    void GoOnline()
    {
        const std::string name = UnitName('M');
        unit = &AddUnit(1, name);
        // Track 9 patched, so that the unit's record switch passes the rules.
        ASSERT_TRUE(unit->unit.SetValue(SimMap::kTrack, 8, SimMap::FindPosition(SimMap::kTrack, TRK_IN_PATCH, 0), 5));
        sim = std::make_unique<SimMeters>(unit->unit);
        program = std::make_unique<ProgramRun>();
        ASSERT_TRUE(program->Start());
        ASSERT_TRUE(RunUntil([&] {
            CAurenDevChecker* c = Checker(unit->inName);
            return c && c->GetState() == DEVCHK_FOUND && !c->IsRunning();
        }));
        auto* port = new LVariString(unit->inName.c_str());
        if (!RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(port)))
            delete port;
        ASSERT_TRUE(RunUntil([] { return GetOnlineManager().IsOnline(); }));
        ASSERT_TRUE(unit->unit.RemoteMode());
        // Peaks and clips held until cleared; only the top of the scale clips.
        ApplyLvMeterPrefs(1, LVMETER_HOLD_INDEX_CONTINUE, 0);
        bridge = MainMeterBridge();
        ASSERT_NE(bridge, nullptr);
        left = MainMonitorMeter(0);
        right = MainMonitorMeter(1);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        button = bridge->GetClipClear();
        ASSERT_NE(button, nullptr);
    }

    // What a pane shows: bar pixels, the peak mark's pixels (0: no mark) and the lamp.
    struct Look {
        int level, peak;
        bool clip;
        bool operator==(const Look&) const = default;
    };
    static Look Shown(CPaneLvMeterImg* pane)
    {
        const int v = pane->GetDrawnLevel();
        const int p = pane->GetDrawnPeak();
        return {v, p > v ? p : 0, pane->GetDrawnClip()};
    }
    // What it should show of its meter now.
    static Look Held(CPaneLvMeterImg* pane)
    {
        CLevelMeter* m = pane->GetMeter();
        if (!m)
            return {-1, -1, false};
        const int v = pane->GetDrawer().LevelToPixels(m->GetDisplayedLevel());
        const int p = pane->GetDrawer().LevelToPixels(m->GetPeak());
        return {v, p > v ? p : 0, m->GetClip()};
    }
    void ExpectPanesFollowTheirMeters()
    {
        auto check = [](CPaneLvMeterImg* pane, const std::string& what) {
            const Look shown = Shown(pane);
            const Look held = Held(pane);
            EXPECT_EQ(shown.level, held.level) << what;
            EXPECT_EQ(shown.peak, held.peak) << what;
            EXPECT_EQ(shown.clip, held.clip) << what;
        };
        for (int t = 0; t < RCDR_TRACKS; ++t)
            check(bridge->GetMeterPane(t), "track " + std::to_string(t + 1));
        check(left, "monitor left");
        check(right, "monitor right");
    }

    // A level ramp over the 48 tracks and the monitor pair.
    void Ramp()
    {
        for (int t = 0; t < RCDR_TRACKS; ++t)
            sim->SetTrack(t, static_cast<uint16_t>(SimMeters::kFullScale * (t + 1) / 49));
        sim->SetMonitor(0, SimMeters::kFullScale * 3 / 4);
        sim->SetMonitor(1, SimMeters::kFullScale * 2 / 3);
    }

    void ClickClipClear()
    {
        const CPoint at = bridge->GetRootRect().TopLeft() + button->GetRectInParent().CenterPoint();
        PlatformInputMouse(MainPaneHwnd(), PlatformMouse::LeftDown, at.x, at.y);
        PlatformInputMouse(MainPaneHwnd(), PlatformMouse::LeftUp, at.x, at.y);
    }

    // The whole window, and the bridge and the monitor section three times
    // enlarged, one above the other.
    void Screenshot()
    {
        PlatformFlushPaints();
        HBITMAP client = PlatformCopyWindowImage(MainPaneHwnd());
        ASSERT_NE(client, nullptr);
        const std::string path = PlatformScreenshotPath("app", "meters-online.png");
        EXPECT_TRUE(PlatformSaveBitmapPng(client, path.c_str())) << path;

        const CRect bridgeRect = bridge->GetRootRect();
        const CRect monitor = left->GetParent()->GetRootRect();
        constexpr int k = 3;
        HDC src = ::CreateCompatibleDC(nullptr);
        HGDIOBJ oldSrc = ::SelectObject(src, client);
        HDC dst = ::CreateCompatibleDC(nullptr);
        const int w = k * std::max(bridgeRect.Width(), monitor.Width());
        const int h = k * (bridgeRect.Height() + monitor.Height());
        HBITMAP zoom = ::CreateCompatibleBitmap(src, w, h);
        HGDIOBJ oldDst = ::SelectObject(dst, zoom);
        ::StretchBlt(dst, 0, 0, k * bridgeRect.Width(), k * bridgeRect.Height(), src, bridgeRect.left, bridgeRect.top,
                     bridgeRect.Width(), bridgeRect.Height(), SRCCOPY);
        ::StretchBlt(dst, 0, k * bridgeRect.Height(), k * monitor.Width(), k * monitor.Height(), src, monitor.left,
                     monitor.top, monitor.Width(), monitor.Height(), SRCCOPY);
        const std::string zoomPath = PlatformScreenshotPath("app", "meters-online-zoom.png");
        EXPECT_TRUE(PlatformSaveDCPng(dst, zoomPath.c_str())) << zoomPath;
        ::SelectObject(dst, oldDst);
        ::SelectObject(src, oldSrc);
        ::DeleteDC(dst);
        ::DeleteDC(src);
        ::DeleteObject(zoom);
        ::DeleteObject(client);
    }

    SimUnit* unit = nullptr;
    std::unique_ptr<SimMeters> sim;
    std::unique_ptr<ProgramRun> program;
    CPaneMeterBridge* bridge = nullptr;
    CPaneLvMeterImg* left = nullptr;
    CPaneLvMeterImg* right = nullptr;
    CPaneBtnClipClear* button = nullptr;
};

}  // namespace

TEST_F(MetersOnline, LevelsClipsClipClearRecordLampAndTheConnectionsEnd)
{
    if (ProgramRun::RanBefore())
        GTEST_SKIP() << "one start-up per process";
    GoOnline();
    CLevelMeterManager& meters = GetLevelMeterManager();

    // Levels stream: after one frame the panes show them.
    Ramp();
    SendAndFrame();
    EXPECT_GT(meters.GetMeter(LVMETER_FIRST_TRACK + 47)->GetDisplayedLevel(), 30000);
    EXPECT_GT(bridge->GetMeterPane(47)->GetDrawnLevel(), 50);
    EXPECT_GT(bridge->GetMeterPane(23)->GetDrawnLevel(), 0);
    EXPECT_LT(bridge->GetMeterPane(23)->GetDrawnLevel(), bridge->GetMeterPane(47)->GetDrawnLevel());
    EXPECT_GT(left->GetDrawnLevel(), right->GetDrawnLevel());
    ExpectPanesFollowTheirMeters();
    // Lower levels: the bars fall frame by frame and the panes keep up.
    sim->SetAll(SimMeters::kFullScale / 8);
    ASSERT_TRUE(sim->SendFrame());
    for (int i = 0; i < 4; ++i) {
        Frame();
        ExpectPanesFollowTheirMeters();
    }
    // The peak stays where the ramp put it.
    EXPECT_GT(bridge->GetMeterPane(47)->GetDrawnPeak(), bridge->GetMeterPane(47)->GetDrawnLevel());

    // The monitor's clip lights its own lamp, not clip clear.
    sim->SetMonitor(0, SimMeters::kFullScale);
    SendAndFrame();
    EXPECT_TRUE(left->GetDrawnClip());
    EXPECT_EQ(*meters.GetAnyClipVar(), 0);
    EXPECT_EQ(button->GetPosition(0), 0);

    // A clip on track 3 lights clip clear on the next tick.
    sim->SetTrack(2, SimMeters::kFullScale);
    SendAndFrame();
    EXPECT_TRUE(bridge->GetMeterPane(2)->GetDrawnClip());
    EXPECT_EQ(button->GetPosition(0), 1);
    sim->SetTrack(2, SimMeters::kFullScale / 8);   // the clip stays held
    SendAndFrame();
    EXPECT_EQ(button->GetPosition(0), 1);

    // For review: a ramp, held peaks and the clips of track 3 and the left monitor.
    Ramp();
    SendAndFrame();
    for (int t = 0; t < RCDR_TRACKS; ++t)
        sim->SetTrack(t, static_cast<uint16_t>(SimMeters::kFullScale * (t + 1) / 80));
    sim->SetTrack(2, SimMeters::kFullScale / 8);
    sim->SetMonitor(0, SimMeters::kFullScale / 3);
    sim->SetMonitor(1, SimMeters::kFullScale / 4);
    ASSERT_TRUE(sim->SendFrame());
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_GT(bridge->GetMeterPane(40)->GetDrawnPeak(), bridge->GetMeterPane(40)->GetDrawnLevel());
    ExpectPanesFollowTheirMeters();
    Screenshot();

    // The click posts the clear; the next frame shows it: no clip, no peak held.
    ClickClipClear();
    EXPECT_EQ(button->GetPosition(0), 1);   // the lamp follows the flag, not the click
    Frame();
    EXPECT_EQ(button->GetPosition(0), 0);
    EXPECT_FALSE(bridge->GetMeterPane(2)->GetDrawnClip());
    EXPECT_FALSE(left->GetDrawnClip());
    // The peaks start again from the levels now coming in: no mark above a bar.
    for (int t = 0; t < RCDR_TRACKS; ++t)
        EXPECT_LE(bridge->GetMeterPane(t)->GetDrawnPeak(), bridge->GetMeterPane(t)->GetDrawnLevel()) << "track " << t + 1;
    ExpectPanesFollowTheirMeters();

    // The unit's record switch of track 9: its lamp on the next tick.
    EXPECT_EQ(bridge->GetStatus(8), 0);
    const int rec = SimMap::FindPosition(SimMap::kTrack, TRK_REC, 0);
    ASSERT_GE(rec, 0);
    ASSERT_TRUE(unit->unit.SetValue(SimMap::kTrack, 8, rec, 1));
    unit->unit.SendParameters(SimMap::kTrack, 8, rec, 1);
    ASSERT_TRUE(RunUntil([&] { return bridge->GetStatus(8) != 0; }, 30));
    EXPECT_EQ(bridge->GetStatus(8), CPaneMeterBridge::STATUS_REC);
    EXPECT_EQ(bridge->GetStatus(7), 0);

    // The connection closes: every meter back to nothing.
    ASSERT_TRUE(RcdrPostMainWnd(WM_MAINFRM_GO_OFFLINE, 0, 0));
    ASSERT_TRUE(RunUntil([] { return GetOnlineManager().GetState() == ONLINE_OFFLINE; }));
    Frame();
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        EXPECT_EQ(bridge->GetMeterPane(t)->GetDrawnLevel(), 0) << "track " << t + 1;
        EXPECT_EQ(bridge->GetMeterPane(t)->GetDrawnPeak(), 0) << "track " << t + 1;
        EXPECT_FALSE(bridge->GetMeterPane(t)->GetDrawnClip()) << "track " << t + 1;
    }
    EXPECT_EQ(left->GetDrawnLevel(), 0);
    EXPECT_EQ(right->GetDrawnLevel(), 0);
}
