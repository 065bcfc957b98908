// The transport bar's lamps, play time, time bar and marker flags painted
// over colour-coded frame strips: every frame of a button's skin in a colour
// of its own, so one pixel tells which frame a state drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/TimeBar.h"
#include "app/TransportBar.h"
#include "panes/LDataStreamPane.h"
#include "panes/LPaneRoot.h"
#include "panes/LWindow.h"
#include "platform/wndtest.h"
#include "tests/panes/input_test_util.h"
#include "tests/panes/windows_test_util.h"
#include "recorder/LEDBlink.h"
#include "recorder/MarkerManager.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrOnlineState.h"
#include "tests/panes/panes_test_util.h"
#include "tests/panes/panes_widgets_util.h"
#include "tests/recorder/transport_test_util.h"

namespace {

using panes_test::Ref;
using panes_widgets::FrameRgb;

// Drives the transport bar through model values, online state, lock flag and blink phase, then
// reads single pixels back to see what the panes drew. BarPanes lays the panes out in one painted
// tree. A test writes a value, sets the blink phase where it matters, and Shown() or Paint() runs
// a tick and draws before a pixel is read. PlayTimeWindow puts the play time in a real window
// instead, because focus and typing need one. The model, markers, blink server and lock manager
// are reached through global functions and outlive a test, so values changed here have to be put
// back.
constexpr COLORREF UNDER = RGB(1, 2, 3);

// Digit d of the lit strip (207) and of the dark one (208).
constexpr std::uint32_t LitDigit(int d) { return 0x102000u | std::uint32_t(d * 20 + 10); }
// The low byte is d * 20 + 10, so 10 to 190 for the ten digits, and never carries into the upper
// bytes. Those tell the strip and the low byte tells the digit: a dark 4 is 0x20A000 + 90 =
// 0x20A05A.
constexpr std::uint32_t DarkDigit(int d) { return 0x20A000u | std::uint32_t(d * 20 + 10); }
// Differs from every digit colour, so a pixel of it proves that no digit was drawn there.
constexpr std::uint32_t PLAY_TIME_BACK = 0x303030;
constexpr std::uint32_t FLAGS_BACK = 0x404850;
// The two halves of the flag image: dark for an ordinary marker, light for the current one.
constexpr std::uint32_t FLAG_DARK = 0x800000;
constexpr std::uint32_t FLAG_LIGHT = 0xFFE000;

// Has to run before any pane is built, so both fixtures call it first in SetUp. The work sits in
// the initialiser of a local static, which runs once per process however many tests call it.
void RegisterSkins()
{
    static const bool done = [] {
        using panes_widgets::RegisterFrameStrip;
        RegisterFrameStrip(CPaneBtnOnline::IMAGE_ID, 4, 20, 10);
        RegisterFrameStrip(CPaneBtnHelmLock::IMAGE_ID, 4, 20, 10);
        RegisterFrameStrip(CPaneBtnTrnsAB::IMAGE_ID, 4, 20, 10);
        RegisterFrameStrip(CPaneBtnTrnsPlay::IMAGE_ID, 4, 20, 10);
        RegisterFrameStrip(CPaneBtnTrnsRec::IMAGE_ID, 4, 20, 10);
        RegisterFrameStrip(CPaneBtnTrnsPreview::IMAGE_ID, 4, 20, 10);
        // Fourteen frames are two for each of the seven play modes; mode 6 uses frame 12 as its
        // unpressed look.
        RegisterFrameStrip(CPaneTrnsPlayMode::IMAGE_ID, 14, 20, 10);
        // One frame per sync source here, without pressed looks, so the source number is the frame
        // number.
        RegisterFrameStrip(CPaneSyncSrc::IMAGE_ID, 3, 26, 13);
        // Ten digits of 12 x 18 px side by side. Column x belongs to digit x / 12: column 47 is
        // still digit 3, column 48 starts digit 4.
        panes_test::Pixels lit(18, std::vector<std::uint32_t>(120));
        panes_test::Pixels dark = lit;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 120; ++x) {
                // The top byte makes the pixel opaque; without it the drawn colour could mix with
                // what lies below.
                lit[y][x] = 0xFF000000u | LitDigit(x / 12);
                dark[y][x] = 0xFF000000u | DarkDigit(x / 12);
            }
        PlatformRegisterResource("PNG", CPanePlayTime::LIT_DIGITS_ID, panes_test::MakePng(lit));
        PlatformRegisterResource("PNG", CPanePlayTime::DARK_DIGITS_ID, panes_test::MakePng(dark));
        // The background is 20 px high and a digit 18, so row 0 and row 19 stay visible above and
        // below the digits.
        PlatformRegisterResource("PNG", CPanePlayTime::IMAGE_ID,
                                 panes_test::MakePng(panes_test::Solid(119, 20, 0xFF000000u | PLAY_TIME_BACK)));
        PlatformRegisterResource("PNG", CPaneMarkerFlags::IMAGE_ID,
                                 panes_test::MakePng(panes_test::Solid(204, 5, 0xFF000000u | FLAGS_BACK)));
        // Two 4 x 4 flags in one image, the dark one above the light one; rows 4 to 7 are
        // recoloured next.
        panes_test::Pixels flag = panes_test::Solid(4, 8, 0xFF000000u | FLAG_DARK);
        for (int y = 4; y < 8; ++y)
            flag[y].assign(4, 0xFF000000u | FLAG_LIGHT);
        PlatformRegisterResource("PNG", CPaneMarkerFlags::FLAG_IMAGE_ID, panes_test::MakePng(flag));
        return true;
    }();
    (void)done;
}

// The frame a fixture strip pixel belongs to; -1 for anything else.
int FrameOf(COLORREF c)
{
    // Fourteen is the length of the longest strip, so the shorter strips are covered too.
    for (int i = 0; i < 14; ++i)
        if (c == Ref(FrameRgb(i)))
            return i;
    return -1;
}

// Each pane on a row of its own, 20 px apart.
class BarPanes : public transtest::TransportTest {
protected:
    // The model values are set and ticked before the panes are built, so each test starts from
    // offline, stopped loop, no preview, mode 0 and source 0, whatever the test before it left.
    void SetUp() override
    {
        RegisterSkins();
        transtest::TransportTest::SetUp();
        SetRcdrUiThreadId(GetCurrentThreadId());
        SetRcdrOnlineState(ONLINE_OFFLINE);
        Set(PRMID_ST_AB_STATE, 0);
        Set(PRMID_ST_PREVIEW, 0);
        Set(PRMID_PRJ_PLAY_MODE, 0);
        Set(PRMID_PRJ_TC_SRC, 0);
        Set(PRMID_PRJ_FRAME_RATE, 3);   // 25 frames per second at 48 kHz: 40 ticks a frame
        Tick();
        LPaneScriptBuilder s;
        int y = 0;
        // A width or height of 0 leaves that side to the pane's own design size. Captures y by
        // reference, so each call places its pane one row lower.
        const auto row = [&](LPaneFactory factory, int w = 0, int h = 0) {
            s.Create(factory, 0, y, w, h);
            y += 20;
        };
        row(&LPaneFactoryOf<CPaneBtnOnline>);
        row(&LPaneFactoryOf<CPaneBtnHelmLock>);
        row(&LPaneFactoryOf<CPaneBtnTrnsAB>);
        row(&LPaneFactoryOf<CPaneBtnTrnsPlay>);
        row(&LPaneFactoryOf<CPaneBtnTrnsRec>);
        row(&LPaneFactoryOf<CPaneBtnTrnsPreview>);
        row(&LPaneFactoryOf<CPaneTrnsPlayMode>);
        row(&LPaneFactoryOf<CPaneSyncSrc>);
        row(&LPaneFactoryOf<CPanePlayTime>);
        row(&LPaneFactoryOf<CPaneMarkerInfo>);
        // After ten rows y is 200. The tracker is 4 px wider than its 200 px bar, so a 4 px flag
        // that starts at the bar's last pixel still fits.
        s.Create(&LPaneFactoryOf<CPaneTimeTracker>, 0, y, 204, 7);
        s.Children()
            .Create(&LPaneFactoryOf<CPaneMarkerFlags>, 0, 0, 0, 0)
            .Create(&LPaneFactoryOf<CPaneTimeBar>, 0, 5, 200, 2)
            .End();
        // The End() above closes the tracker's child list; this one closes the script, and the
        // bytes are complete only after it.
        s.End();
        LDataStreamPane::BuildPanes(s.GetBytes(), &tree.root);
    }
    void TearDown() override
    {
        // Destroy() takes the child out of the root, which is what ends this loop. The panes go
        // before the values below are reset.
        while (LPane* child = tree.root.GetFirstChild())
            child->Destroy();
        // The lock flag belongs to the global lock manager; left set, it would keep a later test
        // from changing anything under the lock.
        LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 0);
        SetRcdrOnlineState(ONLINE_OFFLINE);
        ClearMarkers();
        Set(PRMID_ST_AB_STATE, 0);
        Set(PRMID_ST_PREVIEW, 0);
        Tick();
        transtest::TransportTest::TearDown();
        SetRcdrUiThreadId(0);
    }

    // Looks at the root's children and their direct children, no deeper, which is enough to reach
    // the flags and the bar inside the tracker. Returns the first match or null; a pane of a
    // derived class matches too.
    template <class T>
    T* Find()
    {
        for (LPane* p = tree.root.GetFirstChild(); p; p = p->GetNextSibling()) {
            if (auto* t = dynamic_cast<T*>(p))
                return t;
            for (LPane* c = p->GetFirstChild(); c; c = c->GetNextSibling())
                if (auto* t = dynamic_cast<T*>(c))
                    return t;
        }
        return nullptr;
    }
    // The frame the pane shows now, read at its middle.
    template <class T>
    int Shown()
    {
        // A missing pane gives -2, apart from FrameOf()'s -1 for a colour that is in no strip, so
        // a failure tells the two cases apart.
        T* pane = Find<T>();
        EXPECT_NE(pane, nullptr);
        if (!pane)
            return -2;
        // Paints on every call, so a value written just before is already in the pixel read below.
        Paint();
        const CRect r = pane->GetRootRect();
        return FrameOf(tree.At(r.left + 5, r.top + 5));
    }
    // The tick comes first, so that pending changes reach the panes before they draw. The fill
    // then wipes the last picture: where a pane paints nothing, UNDER shows instead of an old
    // frame.
    void Paint()
    {
        Tick();
        panes_test::Fill(tree.port, UNDER);
        // Only top-level panes are drawn from here; the tracker draws its own children.
        for (LPane* p = tree.root.GetFirstChild(); p; p = p->GetNextSibling())
            p->Draw();
    }
    // The default blink server's next phase, and the listeners told.
    static bool BlinkPhase(bool lit)
    {
        // Steps the server until its state matches, at most twice, which is enough for a state
        // that alternates. The bound keeps a stuck server from hanging the test; the result is
        // then false and the caller's ASSERT_TRUE ends it.
        CLEDBlinkServer& server = GetDefaultLEDBlinkServer();
        for (int i = 0; i < 2 && (server.GetLastLEDState() != 0) != lit; ++i)
            server.OnPeriodical();
        return (server.GetLastLEDState() != 0) == lit;
    }
    // Writes the model only. The marker manager learns of it in RebuildMarkers(), so several
    // markers can be put first and rebuilt once.
    static void PutMarker(int number, DWORD position)
    {
        RcdrModelSet(RcdrModelAreas(), MakeMarkerID(MARKER_POS, number), static_cast<std::int32_t>(position));
        RcdrModelSet(RcdrModelAreas(), MakeMarkerID(MARKER_IN_USE, number), 1);
    }
    // Marks the list dirty and runs the periodical call by hand, so the rebuild is done on return
    // and no timer is needed.
    static void RebuildMarkers()
    {
        GetMarkerManager().SetDirty();
        GetMarkerManager().OnPeriodical();
    }
    // Clears the in-use flags and leaves the positions, which do no harm: PutMarker() writes both
    // again.
    static void ClearMarkers()
    {
        for (int m = 0; m < RCDR_MARKERS; ++m)
            RcdrModelSet(RcdrModelAreas(), MakeMarkerID(MARKER_IN_USE, m), 0);
        RebuildMarkers();
    }
    // The song-relative position in ticks (the song starts at 0; a whole number of frames).
    static void SetPositionTicks(DWORD ticks)
    {
        // The ticks become a time code in the project's current type and sample rate, so the frame
        // rate chosen in SetUp decides how they split into seconds and frames. The tick at the end
        // passes the new position on to the listeners.
        CTimeCode tc(GetPrjTcType(), GetPrjSampleRate());
        tc.InitAt(ticks, GetPrjTcType(), GetPrjSampleRate());
        GetTransportCtrl().SetCurrentTc(tc.GetHmsf());
        Tick();
    }

    // Ten rows of 20 px and the 7 px tracker end at y 207, inside the 220 px height.
    panes_widgets::PaintedTree tree{SIZE{260, 220}};
};

}  // namespace

TEST_F(BarPanes, LampsShowWhatIsReportedInTheirFrames)
{
    // Frames: 0 off, 2 on (1 and 3 are the pressed looks).
    EXPECT_EQ(Shown<CPaneBtnOnline>(), 0);
    SetRcdrOnlineState(ONLINE_ONLINE);
    EXPECT_EQ(Shown<CPaneBtnOnline>(), 2);
    // While the connection opens, the lamp alternates between its online and offline looks. The
    // phase is set before the lamp is read, as it decides the frame.
    SetRcdrOnlineState(ONLINE_OPENING);
    ASSERT_TRUE(BlinkPhase(true));
    EXPECT_EQ(Shown<CPaneBtnOnline>(), 2);
    ASSERT_TRUE(BlinkPhase(false));
    EXPECT_EQ(Shown<CPaneBtnOnline>(), 0);
    SetRcdrOnlineState(ONLINE_OFFLINE);

    struct Case {
        const char* name;
        PrmID id;
        int value;
        int litPhase;   // frame shown in the lit phase of the blink
        int darkPhase;
    };
    const Case ab[] = {
        {"A-B off", PRMID_ST_AB_STATE, 0, 0, 0},
        {"A-B point A blinks", PRMID_ST_AB_STATE, 1, 2, 0},
        {"A-B looping is lit", PRMID_ST_AB_STATE, 2, 2, 2},
        {"A-B unknown is off", PRMID_ST_AB_STATE, 3, 0, 0},
    };
    // Both phases are checked for every state: a steady lamp must show the same frame twice, a
    // blinking one 2 and then 0.
    for (const Case& c : ab) {
        SCOPED_TRACE(c.name);
        Set(c.id, c.value);
        ASSERT_TRUE(BlinkPhase(true));
        EXPECT_EQ(Shown<CPaneBtnTrnsAB>(), c.litPhase);
        ASSERT_TRUE(BlinkPhase(false));
        EXPECT_EQ(Shown<CPaneBtnTrnsAB>(), c.darkPhase);
    }

    // The unit's recorder states: stop, play, play blinking, record, play+record blinking, record blinking.
    struct Transport {
        // The value of the unit's state. In 4 both lamps blink in step, while in 5 the play lamp
        // stays dark in both phases.
        int status;
        int play[2];   // lit phase, dark phase
        int rec[2];
    };
    const Transport transport[] = {
        {0, {0, 0}, {0, 0}}, {1, {2, 2}, {0, 0}}, {2, {2, 0}, {0, 0}},
        {3, {2, 2}, {2, 2}}, {4, {2, 0}, {2, 0}}, {5, {0, 0}, {2, 0}},
    };
    for (const Transport& t : transport) {
        SCOPED_TRACE("status " + std::to_string(t.status));
        Set(PRMID_ST_REC_STATE, t.status);
        Tick();
        ASSERT_TRUE(BlinkPhase(true));
        EXPECT_EQ(Shown<CPaneBtnTrnsPlay>(), t.play[0]);
        EXPECT_EQ(Shown<CPaneBtnTrnsRec>(), t.rec[0]);
        ASSERT_TRUE(BlinkPhase(false));
        EXPECT_EQ(Shown<CPaneBtnTrnsPlay>(), t.play[1]);
        EXPECT_EQ(Shown<CPaneBtnTrnsRec>(), t.rec[1]);
    }
    // The fixture's own TearDown does not write the recorder state, so the test puts it back to
    // stop.
    Set(PRMID_ST_REC_STATE, 0);

    EXPECT_EQ(Shown<CPaneBtnTrnsPreview>(), 0);
    Set(PRMID_ST_PREVIEW, 1);
    EXPECT_EQ(Shown<CPaneBtnTrnsPreview>(), 2);

    // Play mode m shows frame 2m.
    for (int mode = 0; mode <= 6; ++mode) {
        // Frames come in pairs of normal and pressed looks, so mode 3 shows frame 6 and frame 7
        // would be its pressed look.
        Set(PRMID_PRJ_PLAY_MODE, mode);
        EXPECT_EQ(Shown<CPaneTrnsPlayMode>(), 2 * mode) << mode;
    }
}

TEST_F(BarPanes, TheLockLampIsTheLockManagersAndTheSyncLampShowsOnlyOnline)
{
    EXPECT_EQ(Shown<CPaneBtnHelmLock>(), 0);
    // The flag is written directly; the periodical call is where the manager notices it and passes
    // it on to the lamp.
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 1);
    GetHelmLockManager().OnPeriodical();
    EXPECT_EQ(Shown<CPaneBtnHelmLock>(), 2);
    // A refusal blinks it: some phase of the blink shows it dark.
    ASSERT_TRUE(GetHelmLockManager().IsLocked(true));
    // One dark frame in four periods is enough, so the test does not depend on which phase the
    // blink starts in. Once it is seen, the short circuit skips the further painting.
    bool sawDark = false;
    for (int i = 0; i < 4; ++i) {
        GetHelmLockManager().OnPeriodical();
        sawDark = sawDark || Shown<CPaneBtnHelmLock>() == 0;
    }
    EXPECT_TRUE(sawDark);

    Set(PRMID_PRJ_TC_SRC, 2);
    // Reads the pixel itself rather than through Shown(), which would return -1 for any foreign
    // colour; equality with UNDER proves that nothing was painted at all.
    Paint();
    CPaneSyncSrc* sync = Find<CPaneSyncSrc>();
    ASSERT_NE(sync, nullptr);
    const CRect r = sync->GetRootRect();
    EXPECT_EQ(tree.At(r.left + 5, r.top + 5), UNDER);   // offline: nothing
    SetRcdrOnlineState(ONLINE_ONLINE);
    EXPECT_EQ(Shown<CPaneSyncSrc>(), 2);
    Set(PRMID_PRJ_TC_SRC, 0);
    EXPECT_EQ(Shown<CPaneSyncSrc>(), 0);
    SetRcdrOnlineState(ONLINE_OFFLINE);
    Paint();
    EXPECT_EQ(tree.At(r.left + 5, r.top + 5), UNDER);
}

TEST_F(BarPanes, ThePlayTimeDrawsEachDigitAtItsPlace)
{
    CTimeCode tc(GetPrjTcType(), GetPrjSampleRate());
    // At 25 frames per second this is 5025 seconds and 12 frames of 40 ticks: 5025 * 1000 + 480 =
    // 5025480 ticks.
    tc.SetHmsf(1, 23, 45, 12);
    SetPositionTicks(tc.GetPosition());
    Paint();
    CPanePlayTime* time = Find<CPanePlayTime>();
    ASSERT_NE(time, nullptr);
    const CRect r = time->GetRootRect();
    const char text[] = "01:23:45.12";
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        // A digit starts one pixel right of its CHAR_X and one below the pane's top. The first and
        // last of its 12 x 18 pixels are both checked, so a shift by one pixel in either direction
        // fails.
        const int x = r.left + CPanePlayTime::CHAR_X[i] + 1;
        if (text[i] >= '0' && text[i] <= '9') {
            EXPECT_EQ(tree.At(x, r.top + 1), Ref(LitDigit(text[i] - '0')));
            EXPECT_EQ(tree.At(x + 11, r.top + 18), Ref(LitDigit(text[i] - '0')));
        } else {
            EXPECT_EQ(tree.At(x + 1, r.top + 1), Ref(PLAY_TIME_BACK));   // the background's colon or point
        }
    }
    // Points outside every digit box: the corner, and row 19 below the digits.
    EXPECT_EQ(tree.At(r.left, r.top), Ref(PLAY_TIME_BACK));
    EXPECT_EQ(tree.At(r.left + 5, r.top + 19), Ref(PLAY_TIME_BACK));
}

// A new position redraws only the digits that changed: the pane must look as
// drawn whole, whichever digits roll over; a whole redraw asked for in the
// same tick still draws everything.
TEST_F(BarPanes, ThePlayTimeAfterANewPositionLooksAsDrawnWhole)
{
    CPanePlayTime* time = Find<CPanePlayTime>();
    ASSERT_NE(time, nullptr);
    LPane* pane = time;
    time->SetTransparent(true);   // as over the main window's transport frame
    const CRect r = time->GetRootRect();
    // Copies the pane's pixels row by row, so index i is x = i % width, y = i / width. The failure
    // message below relies on this order: with a width of 119, index 250 is x 12, y 2.
    const auto pixels = [&] {
        std::vector<COLORREF> out;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                out.push_back(tree.At(x, y));
        return out;
    };
    struct Step {
        int h, m, s, f;
    };
    // The order matters, because each step is a redraw from the one before: {1, 23, 45, 24} to {1,
    // 23, 46, 0} changes both frame digits and the last digit of the seconds.
    const Step steps[] = {
        {1, 23, 45, 12}, {1, 23, 45, 13},   // the frame's last digit
        {1, 23, 45, 24}, {1, 23, 46, 0},    // a second rolls over
        {1, 59, 59, 24}, {2, 0, 0, 0},      // every field
        {0, 0, 0, 0},    {0, 0, 0, 0},      // back, then no change
        {0, 10, 0, 5},
    };
    // The first pass leaves the old picture in place, so a digit that should have been redrawn but
    // was not stays visible as a difference.
    for (const bool alsoWhole : {false, true}) {
        // Gives the partial redraws a full picture to start from.
        Paint();
        CTimeCode tc(GetPrjTcType(), GetPrjSampleRate());
        for (const Step& s : steps) {
            SCOPED_TRACE(::testing::Message() << (alsoWhole ? "with a whole redraw " : "") << s.h << ":" << s.m
                                              << ":" << s.s << "." << s.f);
            tc.SetHmsf(s.h, s.m, s.s, s.f);
            SetPositionTicks(tc.GetPosition());
            if (alsoWhole) {
                // Wipes the pane, so that in this pass whatever the whole redraw leaves out shows
                // as UNDER.
                panes_test::Fill(tree.port, UNDER);
                pane->RedrawLater();
            }
            // Carries out the delayed drawing that the new position, and RedrawLater() if called,
            // queued up.
            LDelayedPaneDrawer::FlushAll();
            const std::vector<COLORREF> drawn = pixels();
            // Draws the complete pane over the result, as the reference for the comparison.
            pane->Redraw();
            const std::vector<COLORREF> whole = pixels();
            // The index of the first differing pixel; it equals the pixel count when there is
            // none, which is what the check expects.
            const auto diff = std::mismatch(drawn.begin(), drawn.end(), whole.begin()).first - drawn.begin();
            EXPECT_EQ(diff, static_cast<std::ptrdiff_t>(drawn.size()))
                << "first differing pixel at x " << diff % r.Width() << ", y " << diff / r.Width();
            EXPECT_EQ(time->GetShownPosition().frames, s.f);
        }
    }
}

// The fill is position * 200 / length: 1000 * 200 / 4000 = 50 and 3960 * 200 / 4000 = 198. In the
// last case the product is 40000000 * 200 = 8000000000, beyond 32 bits. A position past the end
// empties the bar instead of leaving it full.
TEST_F(BarPanes, TheBarFillsToThePositionWithinTheLength)
{
    struct Case {
        const char* name;
        int length;
        DWORD position;
        int filled;   // pixels of the fill colour from the left
    };
    const Case cases[] = {
        {"no length: empty", 0, 0, 0},
        {"no length, moved: empty", 0, 500, 0},
        {"at the start", 4000, 0, 0},
        {"a quarter", 4000, 1000, 50},
        {"one frame short of the end", 4000, 3960, 198},
        {"at the end: full", 4000, 4000, 200},
        {"past the end: empty", 4000, 4040, 0},
        {"the product needs more than 32 bits", 80000000, 40000000, 100},
    };
    CPaneTimeBar* bar = Find<CPaneTimeBar>();
    ASSERT_NE(bar, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(PRMID_SONG_LENGTH, c.length);
        SetPositionTicks(c.position);
        Paint();
        const CRect r = bar->GetRootRect();
        for (int x = 0; x < 200; ++x) {
            const COLORREF want = x < c.filled ? CPaneTimeBar::FILL_COLOR : CPaneTimeBar::REST_COLOR;
            // Stops at the first wrong column, so a misplaced edge gives one failure per case and
            // not up to 200.
            if (tree.At(r.left + x, r.top + 1) != want) {
                ADD_FAILURE() << "x " << x;
                break;
            }
        }
    }
    // Position 1100 in a length of 1000: -1 stands for no fill at all, which differs from 0 at the
    // start.
    EXPECT_EQ(CPaneTimeBar::BarEnd(1100, 1000, 200), -1);
}

TEST_F(BarPanes, WhileRecordingTheShownLengthDoublesAsThePositionPassesHalf)
{
    // The song's own length is far below the positions used, so a bar that kept using it while
    // recording would give -1.
    Set(PRMID_SONG_LENGTH, 1000);
    Set(PRMID_ST_REC_STATE, 3);
    const DWORD five = CPrmListenerSongLength::RecordingLength(0);
    // The step table divides by this value, so a zero has to end the test before the table is
    // built.
    ASSERT_GT(five, 0u);
    CPaneTimeBar* bar = Find<CPaneTimeBar>();
    ASSERT_NE(bar, nullptr);
    struct Step {
        DWORD position;
        LONG barEnd;
    };
    // The shown length is five up to and including its half, twice that up to five, then four
    // times. If five were 300000, position 150120 would give 150120 * 200 / 600000 = 50, so the
    // bar falls back to a quarter as the length doubles. ULL keeps the product from overflowing;
    // the division cuts the fraction.
    const Step steps[] = {
        {five / 4, 50},
        {five / 2, 100},
        {five / 2 + 120, static_cast<LONG>((five / 2 + 120) * 200ULL / (2 * five))},
        {five + 40, static_cast<LONG>((five + 40) * 200ULL / (4 * five))},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.position);
        SetPositionTicks(s.position);
        EXPECT_EQ(bar->GetBarEnd(), s.barEnd);
    }
    // Set back both for the check below and because the fixture's TearDown does not write this
    // value.
    Set(PRMID_ST_REC_STATE, 0);
    Tick();
    EXPECT_EQ(bar->GetBarEnd(), -1);   // back to the song's own length, which the position is past
}

TEST_F(BarPanes, FlagsMarkEveryMarkerWithinTheLengthAndTheCurrentOneLight)
{
    // A flag's x is position * 200 / length with the fraction cut: 505 * 200 / 2000 = 50.5 becomes
    // 50, the same pixel as for 500.
    Set(PRMID_SONG_LENGTH, 2000);
    PutMarker(0, 0);        // x 0
    PutMarker(1, 500);      // x 50
    PutMarker(2, 505);      // x 50 again: one flag
    PutMarker(3, 1990);     // x 199
    PutMarker(4, 2000);     // at the length: none
    PutMarker(5, 3000);     // past it: none
    RebuildMarkers();
    SetPositionTicks(700);  // after markers 1 and 2: the last of them is current
    CPaneMarkerFlags* flags = Find<CPaneMarkerFlags>();
    ASSERT_NE(flags, nullptr);
    ASSERT_EQ(flags->GetFlagCount(), 200);
    std::vector<LONG> set;
    // Runs one past the last flag on purpose: x 200 is where a marker exactly at the length would
    // land, and it must read as not set.
    for (LONG x = 0; x <= 200; ++x)
        if (flags->IsFlagSet(x))
            set.push_back(x);
    EXPECT_EQ(set, (std::vector<LONG>{0, 50, 199}));
    EXPECT_EQ(flags->GetCurrentFlagX(), 50);
    CPaneMarkerInfo* info = Find<CPaneMarkerInfo>();
    ASSERT_NE(info, nullptr);
    const auto counter = [info] {
        char text[16];
        info->FormatText(text, sizeof text);
        return std::string(text);
    };
    // Three of the six markers lie at or before 700. The total also counts the two without a flag,
    // at and past the length.
    EXPECT_EQ(counter(), "003/006");
    SetPositionTicks(0);     // on the first
    EXPECT_EQ(counter(), "001/006");
    SetPositionTicks(700);

    Paint();
    const CRect r = flags->GetRootRect();
    EXPECT_EQ(tree.At(r.left + 0, r.top + 1), Ref(FLAG_DARK));
    // The flag's far corner and, below, the first pixel beside it pin its size to 4 px.
    EXPECT_EQ(tree.At(r.left + 3, r.top + 3), Ref(FLAG_DARK));
    EXPECT_EQ(tree.At(r.left + 4, r.top + 1), Ref(FLAGS_BACK));
    // The marker at 505 is current, so the shared flag at x 50 takes the light half of the image.
    EXPECT_EQ(tree.At(r.left + 51, r.top + 1), Ref(FLAG_LIGHT));
    // The bar is 200 px wide, so this flag reaches 3 px past it into the tracker's spare columns.
    EXPECT_EQ(tree.At(r.left + 199, r.top + 1), Ref(FLAG_DARK));
    EXPECT_EQ(tree.At(r.left + 120, r.top + 1), Ref(FLAGS_BACK));

    // Before the first marker's frame there is none current; past the length no flags at all.
    Set(PRMID_SONG_LENGTH, 600);
    // The markers at 0, 500 and 505 lie within the length of 600, yet their flags vanish too once
    // the position is past it.
    SetPositionTicks(650);
    for (LONG x = 0; x <= 200; ++x)
        EXPECT_FALSE(flags->IsFlagSet(x)) << x;
    EXPECT_EQ(flags->GetCurrentFlagX(), -1);
    Set(PRMID_SONG_LENGTH, 0);
    // The marker at 0 is exactly at the position, but without a length there is no scale to place
    // it on.
    SetPositionTicks(0);
    EXPECT_EQ(flags->GetCurrentFlagX(), -1);
    EXPECT_FALSE(flags->IsFlagSet(0));

    // No marker at or before the position: 000 over the count.
    ClearMarkers();
    // The counter shows how many markers there are, not their numbers: marker 7 alone still gives
    // a total of 001.
    PutMarker(7, 900);
    RebuildMarkers();
    SetPositionTicks(100);
    EXPECT_EQ(counter(), "000/001");
}

// The scale is the bar's 200 px, not the tracker's 204: 48000 / 200 = 240 ticks per pixel. Points
// 200 to 203 are inside the pane but already at the end, and points outside it, as in a drag, are
// clamped to the nearer end.
TEST_F(BarPanes, TheTrackerScalesThePointerToTheSongLengthClamped)
{
    CPaneTimeTracker* tracker = Find<CPaneTimeTracker>();
    ASSERT_NE(tracker, nullptr);
    Set(PRMID_SONG_LENGTH, 48000);
    Tick();
    EXPECT_EQ(tracker->TicksAt(-30), 0u);
    EXPECT_EQ(tracker->TicksAt(0), 0u);
    EXPECT_EQ(tracker->TicksAt(1), 240u);
    EXPECT_EQ(tracker->TicksAt(100), 24000u);
    EXPECT_EQ(tracker->TicksAt(200), 48000u);
    EXPECT_EQ(tracker->TicksAt(203), 48000u);
    EXPECT_EQ(tracker->TicksAt(5000), 48000u);
    // Without a length the press is not taken.
    Set(PRMID_SONG_LENGTH, 0);
    Tick();
    EXPECT_FALSE(static_cast<LMouseHandler*>(tracker)->OnLButtonDown(MK_LBUTTON, CPoint(50, 3)));
}

// The arguments are the mode, the minimum and the maximum; the step wraps only at the maximum.
TEST(PlayMode, TheNextAfterTheMaximumIsTheMinimum)
{
    EXPECT_EQ(CPaneTrnsPlayMode::NextMode(6, 0, 6), 0);
    EXPECT_EQ(CPaneTrnsPlayMode::NextMode(3, 0, 6), 4);
    EXPECT_EQ(CPaneTrnsPlayMode::NextMode(0, 0, 6), 1);
}

namespace {

// The play time alone in a window of its own, so that it can take the focus.
class PlayTimeWindow : public transtest::TransportTest {
protected:
    // Goes online before the window is made, since the play time refuses the focus while offline.
    // The root pane and the play time are owned by the window; the pointers kept here are for
    // access only.
    void SetUp() override
    {
        RegisterSkins();
        transtest::TransportTest::SetUp();
        SetRcdrUiThreadId(GetCurrentThreadId());
        SetRcdrOnlineState(ONLINE_ONLINE);
        m_script.Create(&LPaneFactoryOf<CPanePlayTime>, 0, 0, 0, 0);
        m_script.End();
        m_frame = new LFrameWnd(m_script.GetBytes());
        ASSERT_TRUE(m_frame->Create(nullptr, "Play time", WS_OVERLAPPEDWINDOW, CRect(100, 100, 300, 200)));
        m_app.m_pMainWnd = m_frame;
        m_frame->ShowWindow(SW_SHOW);
        m_root = m_frame->GetRootPaneWnd();
        ASSERT_NE(m_root, nullptr);
        m_time = dynamic_cast<CPanePlayTime*>(m_root->GetFirstChild());
        ASSERT_NE(m_time, nullptr);
    }
    // Runs even when an ASSERT ended SetUp early, hence the check for null. The app's pointer is
    // cleared before its window closes, so it does not dangle, and the events are processed so
    // that the closing is finished before the base class cleans up.
    void TearDown() override
    {
        PlatformInputReleaseButtons();
        m_app.m_pMainWnd = nullptr;
        if (m_frame)
            m_frame->SendMessage(WM_CLOSE);
        PlatformProcessEvents();
        SetRcdrOnlineState(ONLINE_OFFLINE);
        transtest::TransportTest::TearDown();
        SetRcdrUiThreadId(0);
    }
    // Draws, flushes and reads one pixel of a copy of the window's image. The pane sits at 0, 0 of
    // the window, so its own coordinates can be used directly.
    COLORREF At(int x, int y)
    {
        m_time->Draw();
        PlatformFlushPaints();
        HBITMAP image = PlatformCopyWindowImage(m_root->GetSafeHwnd());
        HDC dc = ::CreateCompatibleDC(nullptr);
        // The old object is kept so that it can be selected back: GDI does not delete a bitmap
        // that is still selected into a DC.
        HGDIOBJ old = ::SelectObject(dc, image);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ::DeleteObject(image);
        return c;
    }
    // Hands the key straight to the pane, past the window's messages and the focus.
    void Key(LONG key) { m_time->OnKeyDown(key); }

    windows_test::TestApp m_app;
    input_test::TestClock m_clock;
    LPaneScriptBuilder m_script;
    LFrameWnd* m_frame = nullptr;
    LPaneRoot* m_root = nullptr;
    CPanePlayTime* m_time = nullptr;
};

}  // namespace

TEST_F(PlayTimeWindow, TheFieldBeingTypedIsLitAndItsDigitsComeFromTheDarkStrip)
{
    // A digit starts one pixel further right, so this column shows the field's own background. It
    // is used below to tell the plain, focused and edited looks apart.
    const LONG seconds = CPanePlayTime::CHAR_X[6];   // the field's first character
    EXPECT_EQ(At(seconds, 10), Ref(PLAY_TIME_BACK));
    ASSERT_TRUE(m_root->SetFocusCursor(m_time));
    m_time->GetEditor().SetCursor(CTimeCodeEditor::CURSOR_SECONDS, true, true);
    // Focused: the field in the focus colour, all digits lit.
    EXPECT_EQ(At(seconds, 10), CPanePlayTime::FOCUS_COLOR);
    // Past both 12 px digits, so the focus colour has to span the whole field and not just its
    // first column.
    EXPECT_EQ(At(seconds + 25, 10), CPanePlayTime::FOCUS_COLOR);
    EXPECT_EQ(At(seconds + 1, 1), Ref(LitDigit(0)));
    // Typing: the edit colour and the dark digits, for that field only; the
    // first digit goes in from the right.
    Key(LKEY_CHAR + '4');
    ASSERT_TRUE(m_time->GetEditor().IsEditing());
    EXPECT_EQ(At(seconds, 10), CPanePlayTime::EDIT_COLOR);
    EXPECT_EQ(At(seconds + 1, 1), CPanePlayTime::EDIT_COLOR);   // the open digit shows no number
    // The 4 stands in the units place, dark because its field is being typed.
    EXPECT_EQ(At(CPanePlayTime::CHAR_X[7] + 1, 1), Ref(DarkDigit(4)));
    EXPECT_EQ(At(CPanePlayTime::CHAR_X[4] + 1, 1), Ref(LitDigit(0)));   // minutes
    EXPECT_EQ(At(CPanePlayTime::CHAR_X[9] + 1, 1), Ref(LitDigit(0)));   // frames
    // The second digit completes the field; the typing goes on in the next one.
    Key(LKEY_CHAR + '2');
    EXPECT_EQ(At(seconds + 1, 1), Ref(LitDigit(4)));
    EXPECT_EQ(At(CPanePlayTime::CHAR_X[7] + 1, 1), Ref(LitDigit(2)));
    EXPECT_EQ(At(seconds, 10), Ref(PLAY_TIME_BACK));
    EXPECT_EQ(At(CPanePlayTime::CHAR_X[9], 10), CPanePlayTime::EDIT_COLOR);
    // The next field is in edit colours but keeps its 0 until a key arrives.
    EXPECT_EQ(At(CPanePlayTime::CHAR_X[9] + 1, 1), Ref(DarkDigit(0)));
    // Offline the field cannot keep the focus: the typing ends, nothing lit.
    SetRcdrOnlineState(ONLINE_OFFLINE);
    // The change is announced by hand, so the pane has already reacted when the next line looks at
    // it.
    GetOnlineManager().NotifyStateChanged();
    EXPECT_FALSE(m_time->HasFocus());
    EXPECT_FALSE(m_time->GetEditor().IsEditing());
    EXPECT_EQ(At(seconds, 10), Ref(PLAY_TIME_BACK));
    // The typed 42 is gone as well: the field shows the position's own 0 again.
    EXPECT_EQ(At(seconds + 1, 1), Ref(LitDigit(0)));
    // And cannot take it again.
    EXPECT_FALSE(m_root->SetFocusCursor(m_time));
    // Online under the lock neither; asking blinks the lock lamp.
    SetRcdrOnlineState(ONLINE_ONLINE);
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 1);
    EXPECT_FALSE(m_root->SetFocusCursor(m_time));
    // The refused attempt has started the full countdown, which tells it apart from a mere query
    // of the lock.
    EXPECT_EQ(GetHelmLockManager().GetRefusalCountdown(), CHelmLockManager::REFUSAL_BLINK_MS);
    // Removes the last obstacle for the check below, and leaves the global flag clear, which this
    // fixture's TearDown does not do.
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), 0);
    EXPECT_TRUE(m_root->SetFocusCursor(m_time));
}

TEST(PlayTimeFields, ThePointerPicksTheFieldByTheDigitsRightEdges)
{
    struct Case {
        LONG x;
        int field;
    };
    // The field changes at x 28, 59 and 90, so a point on a colon or the decimal point belongs to
    // the field at its right. 118 is the last column of the 119 px background.
    const Case cases[] = {{0, 0}, {12, 0}, {27, 0}, {28, 1}, {58, 1}, {59, 2}, {89, 2}, {90, 3}, {105, 3}, {118, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(CPanePlayTime::FieldAt(c.x), c.field) << c.x;
}
