// The track strips of the main window offline: the layout at every zoom
// with and without preamps, the focused column through presses, keys and
// the wheel, the buttons of the columns and of the side panel, the preamp
// controls following the input patch, the name box and its editor, the
// routing menus through an injected menu runner, pixels and pictures.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "app_test_util.h"
#include "platform/gui.h"
#include "recorder/LevelMeter.h"
#include "strips_test_util.h"
#include "tests/panes/input_test_util.h"

using apptest::AppRun;
using namespace stripstest;

namespace {

constexpr COLORREF kBack = RGB(51, 56, 59);
constexpr COLORREF kFocus = RGB(102, 139, 204);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Turns a type's name into the one written in the source. The demangled text is allocated with
// malloc and has to be freed here; if demangling fails, the raw name is returned and free gets a
// null pointer, which it accepts.
std::string ClassOf(const void* object, const std::type_info& type)
{
    (void)object;
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// Starts the whole application for each test and drives it through its main window, so the tests
// share the global model, the lock and the meter zoom with the running program.
class Strips : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program can start only once in a process, so each test needs a process of its own; a
        // second one is skipped instead of failing.
        if (AppRun::RanBefore())
            GTEST_SKIP() << "one start-up per process";
        ASSERT_TRUE(run.Start());
        root = run.Frame()->GetRootPaneWnd();
        ASSERT_NE(root, nullptr);
        hwnd = root->GetSafeHwnd();
        // Some ticks have to pass before the panes are looked up, and Complete then confirms that
        // they were found.
        run.Advance(20);
        panes = std::make_unique<StripPanes>(root);
        ASSERT_TRUE(panes->Complete());
        // Collects the texts of the unsupported character message, so a test can count and compare
        // them.
        AppEntries().unsupportedChar = [this](CWnd*, LPCSTR text) { unsupported.push_back(text); };
    }
    // googletest calls this even after a skipped or failed SetUp, so it touches only the global
    // zoom and none of the panes.
    void TearDown() override { LPrmListenerVar<unsigned char>::StoreVar(&TrkMeterZoom, 0); }

    // Posted work and the notifiers' flush of the next ticks; presses stay apart.
    void Tick(DWORD ms = 600) { run.Advance(ms); }
    static int Read(PrmID id) { return GetTxPrmRW().GetValue(id); }
    // The value passes the model's rules, which may refuse it or change other values with it.
    // Tests that depend on the result read it back first. The short tick then lets the panes
    // follow.
    void Write(PrmID id, int value)
    {
        GetTxPrmRW().SetValue(id, value);
        Tick(20);
    }
    // Sets the zoom without the buttons, so each level can be reached directly.
    void SetZoom(int zoom)
    {
        LPrmListenerVar<unsigned char>::StoreVar(&TrkMeterZoom, zoom);
        Tick(20);
    }
    void ScrollTo(LONG x) { panes->view->GetHScroller()->SetPos(x); }
    COLORREF Pixel(CPoint at)
    {
        // Pending paints are carried out first; otherwise the pixel could still show the state
        // before the last change.
        PlatformFlushPaints();
        return input_test::WindowPixel(hwnd, at.x, at.y);
    }
    // Whether any pixel of a root rectangle has the colour.
    bool Shows(const CRect& rect, COLORREF colour)
    {
        PlatformFlushPaints();
        // The pixels are fetched from the window's origin to the rectangle's far corner, so a row
        // is rect.right wide and the index is y * rect.right + x. The rectangle must not start at
        // a negative coordinate.
        const std::vector<COLORREF> pixels = input_test::WindowPixels(hwnd, CSize(rect.right, rect.bottom));
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                if (pixels[static_cast<size_t>(y) * rect.right + x] == colour)
                    return true;
        return false;
    }
    void SavePicture(const char* name)
    {
        Tick(100);
        PlatformFlushPaints();
        HBITMAP image = PlatformCopyWindowImage(hwnd);
        ASSERT_NE(image, nullptr);
        const std::string path = PlatformScreenshotPath("app", name);
        EXPECT_TRUE(PlatformSaveBitmapPng(image, path.c_str())) << path;
        ::DeleteObject(image);
    }

    // Declared first, so it is destroyed last, after the pane lookup that points into its window.
    AppRun run;
    LPaneRoot* root = nullptr;
    HWND hwnd = nullptr;
    std::unique_ptr<StripPanes> panes;
    std::vector<std::string> unsupported;
};

}  // namespace

TEST_F(Strips, RelayoutAtEveryZoomWithAndWithoutPreamps)
{
    // The edges are in the strips' own coordinates. preampTop is -1 where the section is hidden,
    // and it is not compared there.
    struct Row {
        int zoom;
        bool preamps;
        int meterBottom, preampTop, paramsTop, frameHeight;
    };
    // A zoom step makes the meters 117 px higher: 184, 301, 418, 535, 652. The preamps add 80 and
    // the parameter rows 246, so zoom 4 with preamps ends at 652 + 80 + 246 = 978.
    const Row rows[] = {
        {0, false, 184, -1, 184, 430}, {0, true, 184, 184, 264, 510},  {1, false, 301, -1, 301, 547},
        {1, true, 301, 301, 381, 627}, {2, false, 418, -1, 418, 664},  {2, true, 418, 418, 498, 744},
        {3, false, 535, -1, 535, 781}, {3, true, 535, 535, 615, 861},  {4, false, 652, -1, 652, 898},
        {4, true, 652, 652, 732, 978},
    };
    const char* const meterClass[] = {"CPaneLevelMeterVM", "CPaneLevelMeterVZ2", "CPaneLevelMeterVZ3",
                                      "CPaneLevelMeterVZ4", "CPaneLevelMeterVZ5"};
    LScroller* v = root->FindScroller(trkstrip::V_SCROLLER_ID);
    ASSERT_NE(v, nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE("zoom " + std::to_string(r.zoom) + (r.preamps ? " with preamps" : " without"));
        Write(PRMID_PRJ_PA_SECTION, r.preamps ? 1 : 0);
        SetZoom(r.zoom);
        // 3504 is 48 columns of 73 px.
        EXPECT_EQ(panes->header->GetRectInParent(), CRect(0, 0, 3504, 32));
        EXPECT_EQ(panes->meter->GetRectInParent(), CRect(0, 32, 3504, r.meterBottom));
        EXPECT_EQ(panes->preamp->IsVisible(), r.preamps);
        if (r.preamps) {
            EXPECT_EQ(panes->preamp->GetRectInParent(), CRect(0, r.preampTop, 3504, r.preampTop + 80));
        }
        EXPECT_EQ(panes->params->GetRectInParent(), CRect(0, r.paramsTop, 3504, r.paramsTop + 246));
        EXPECT_EQ(panes->frame->GetLocalRect(), CRect(0, 0, 3503, r.frameHeight));
        EXPECT_EQ(v->GetMin(), 0);
        // The range is inclusive, so its end is one less than the height.
        EXPECT_EQ(v->GetMax(), r.frameHeight - 1);
        // The side panel keeps its buttons level with the rows beside them.
        EXPECT_EQ(root->FindPaneById(trkstrip::PREAMP_SWITCH_ID)->GetRectInParent().TopLeft(),
                  CPoint(4, r.meterBottom - 35));
        EXPECT_EQ(panes->SizeParams()->GetRectInParent().TopLeft(), CPoint(0, r.paramsTop));
        // 48 meters of the zoom's kind, track t on meter t + 2.
        ASSERT_EQ(ChildCount(panes->meter), 48);
        // The meters are fetched again for each row, since a zoom change puts meters of another
        // class in their place. They stand 73 px apart from x 27, so the last one is at 27 + 73 *
        // 47 = 3458.
        for (int t = 0; t < 48; ++t) {
            LPane* m = Child(panes->meter, t);
            ASSERT_EQ(ClassOf(m, typeid(*m)), meterClass[r.zoom]) << t;
            EXPECT_EQ(m->GetRectInParent().TopLeft(), CPoint(27 + 73 * t, 10));
            auto* listener = dynamic_cast<CLvMeterListener*>(m);
            // A meter is reached here as a plain pane, so its listener side needs a dynamic cast.
            // The first two meters belong to no track: track 0 listens to meter 2 and track 47 to
            // meter 49.
            ASSERT_NE(listener, nullptr);
            EXPECT_EQ(listener->GetMeter(), GetLevelMeterManager().GetMeter(t + 2)) << t;
        }
        // The build counts the tracks up in this global, and it stays at the last one.
        EXPECT_EQ(CurBuildTrack, 47);
    }
}

TEST_F(Strips, ZoomButtonsStepClampAtTheEndsAndLightThere)
{
    auto* in = dynamic_cast<CPaneBtnTrkMeterZoomIn*>(panes->ZoomIn());
    auto* out = dynamic_cast<CPaneBtnTrkMeterZoomOut*>(panes->ZoomOut());
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    struct Step {
        bool zoomIn;
        int zoom;   // afterwards
    };
    // Starts with a zoom out at the minimum and repeats the zoom in at 4, so both ends are pressed
    // once more than they can move.
    const Step steps[] = {{false, 0}, {true, 1}, {true, 2}, {true, 3}, {true, 4}, {true, 4}, {false, 3}, {false, 2}};
    EXPECT_EQ(out->GetPosition(0), 1);   // at the minimum: lit
    for (const Step& s : steps) {
        // The cast gives both branches of the conditional a common type.
        Click(root, s.zoomIn ? static_cast<LPane*>(in) : out);
        Tick();
        EXPECT_EQ(TrkMeterZoom, s.zoom);
        // The variable alone could change without a new layout; the built zoom shows that the
        // meters were really made again.
        EXPECT_EQ(panes->meter->GetBuiltZoom(), s.zoom);
        // A button is lit only at its own end of the range; at zoom 1 to 3 both are dark.
        EXPECT_EQ(in->GetPosition(0), s.zoom == 4 ? 1 : 0);
        EXPECT_EQ(out->GetPosition(0), s.zoom == 0 ? 1 : 0);
    }
}

TEST_F(Strips, FocusColumnFollowsPressesKeysAndShowsOnlyWithTheFocus)
{
    CPaneTrkStripView* view = panes->view;
    // No focus yet: no column, no mark.
    EXPECT_EQ(view->GetColumn(), -1);
    // In window coordinates the strips begin at x 366 and the header at y 126. A column is 72 px
    // wide plus its separator line, so the first cell ends at 438.
    const CRect cell0 = panes->header->GetRootRect() & CRect(366, 126, 438, 141);
    EXPECT_FALSE(Shows(cell0, kFocus));

    // Column 20 half hidden at the right edge: a press on its left pan button
    // focuses and reveals it, and the button still acts.
    ScrollTo(73 * 20 + 30 - 583);
    Tick(20);
    CPaneBtnTrkMonPan* pan = panes->Pan(20, 0);
    ASSERT_NE(pan, nullptr);
    // The visible part of the strips is 583 px wide and ends at x 949. Scrolled to 1460 + 30 - 583
    // = 907, column 20 starts at 366 + 1460 - 907 = 919, so only 30 of its pixels can be seen and
    // the press has to land in those.
    const CRect before = pan->GetRootRect();
    ASSERT_LT(before.left, 949);
    ClickAt(hwnd, CPoint(before.left + 5, before.top + 9));
    Tick();
    EXPECT_EQ(view->GetColumn(), 20);
    // The reveal scrolls no further than needed: 1460 + 72 - 583 = 949 brings the column's right
    // edge just into view.
    EXPECT_EQ(view->GetHScroller()->GetPos(), 73 * 20 + 72 - 583);
    // The strip moved under the pointer during this press, and the button still had to write its
    // value.
    EXPECT_EQ(Read(trkstrip::PanPrm(20)), -63);
    // Half hidden again, still focused: a press reveals it again.
    ScrollTo(73 * 20 + 30 - 583);
    Tick(20);
    // The column has the focus already, so the reveal must not depend on a change of column. The
    // rectangle is read again because the button has moved with the scroll.
    const CRect again = pan->GetRootRect();
    ClickAt(hwnd, CPoint(again.left + 5, again.top + 9));
    Tick();
    EXPECT_EQ(view->GetColumn(), 20);
    EXPECT_EQ(view->GetHScroller()->GetPos(), 73 * 20 + 72 - 583);
    // The mark: header cell and name box of column 20.
    const CRect cell20 = panes->Name(20)->GetRootRect();
    EXPECT_TRUE(Shows(CRect(cell20.left + 1, 128, cell20.right - 1, 139), kFocus));
    EXPECT_EQ(Pixel(CPoint(cell20.left + 2, cell20.top + 1)), kFocus);

    // Presses anywhere in the strips: the column under the pointer, the
    // horizontal scroll counted.
    struct Press {
        LONG scroll;
        CPoint at;   // in the window
        int column;
    };
    // The column is (x - 366 + scroll) / 73, cut to a whole number. Offset 72 still gives 0 and 73
    // gives 1; 4 + 146 = 150 gives 2, 534 + 1000 = 1534 gives 21, and 574 + 2920 = 3494 gives 47.
    const Press presses[] = {
        {0, CPoint(370, 130), 0},            // a header number
        {0, CPoint(366 + 72, 250), 0},       // the separator line of column 0
        {0, CPoint(366 + 73, 250), 1},       // meter section ground of column 1
        {146, CPoint(370, 250), 2},          // scrolled by two columns
        {1000, CPoint(900, 300), 21},        // (534 + 1000) / 73
        {2920, CPoint(940, 300), 47},        // the last column
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.column);
        ScrollTo(p.scroll);
        Tick(20);
        // Read before the press, which may scroll again to reveal the column. Using the position
        // actually reached also covers a scroller that stops short of the value asked for.
        const LONG scrolled = view->GetHScroller()->GetPos();
        ClickAt(hwnd, p.at);
        Tick();
        EXPECT_EQ(view->GetColumn(), p.column);
        EXPECT_EQ((p.at.x - 366 + scrolled) / 73, p.column);
    }

    struct Key {
        const char* name;
        int from;
        UINT vk;
        UINT modifiers;
        int to;
    };
    // An arrow moves by one column and with Shift by eight. Both stop at the ends instead of
    // wrapping: 44 + 8 = 52 becomes 47, and 3 - 8 becomes 0.
    const Key keys[] = {
        {"Right", 5, VK_RIGHT, 0, 6},
        {"Left", 5, VK_LEFT, 0, 4},
        {"Left at the first column", 0, VK_LEFT, 0, 0},
        {"Shift+Right", 10, VK_RIGHT, PLATFORM_MOD_SHIFT, 18},
        {"Shift+Right clamps", 44, VK_RIGHT, PLATFORM_MOD_SHIFT, 47},
        {"Shift+Left clamps", 3, VK_LEFT, PLATFORM_MOD_SHIFT, 0},
        {"Right at the last column", 47, VK_RIGHT, 0, 47},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        view->SetColumn(k.from);
        PlatformInputKey(k.vk, true, k.modifiers, false, hwnd);
        PlatformInputKey(k.vk, false, k.modifiers, false, hwnd);
        Tick(20);
        EXPECT_EQ(view->GetColumn(), k.to);
        // Revealed.
        const LONG pos = view->GetHScroller()->GetPos();
        // The two conditions together mean that the whole column is visible: its left edge is not
        // before the scroll position, and its right edge is not past the 583 px shown.
        EXPECT_LE(pos, 73 * k.to);
        EXPECT_GE(pos + 583, 73 * k.to + 72);
    }

    // The wheel scrolls the strips; the side panel follows only vertically.
    SetZoom(4);
    // Zoom 4 makes the strips at least 898 px high, so there is something to scroll vertically.
    // This top is taken before the wheel, and the checks below subtract the scroll position from
    // it.
    const LONG sideTop = panes->side->GetRootRect().top;
    struct Wheel {
        int delta;
        bool shift;
    };
    LScroller* v = view->GetVScroller();
    LScroller* h = view->GetHScroller();
    const LONG h0 = h->GetPos();
    PlatformInputWheel(hwnd, -120, 600, 400);
    Tick(20);
    ASSERT_GT(v->GetPos(), 0);
    EXPECT_EQ(h->GetPos(), h0);
    EXPECT_EQ(panes->side->GetRootRect().top, sideTop - v->GetPos());
    EXPECT_EQ(panes->frame->GetRootRect().top, 126 - v->GetPos());
    // A horizontal move must leave the side panel where it is, at x 304 and at the same height as
    // before.
    h->SetPos(0);
    Tick(20);
    EXPECT_EQ(panes->side->GetRootRect().top, sideTop - v->GetPos());
    EXPECT_EQ(panes->side->GetRootRect().left, 304);

    // Focus elsewhere: the mark goes.
    root->ClearCursors();
    Tick(20);
    // -1 stands for no column, the same value as before the first press.
    EXPECT_EQ(view->GetColumn(), -1);
}

TEST_F(Strips, SetAllOfflineTurnsARowOnWhenAnyEligibleTrackIsOffElseOff)
{
    // prm turns a track number into the id of the row's switch; the lambdas below capture nothing,
    // so they convert to this plain function pointer.
    struct Row {
        const char* name;
        int button;        // 0 virtual, 1 record, 2 play
        PrmID (*prm)(int);
        std::vector<int> patched;   // tracks with an input
        std::vector<int> onBefore;
        std::vector<int> onAfter;   // empty: none
    };
    // The ids of one row lie 1 << 14 apart, one for each track.
    auto virt = [](int t) { return static_cast<PrmID>((0x5200 + t) << 14); };
    auto rec = [](int t) { return static_cast<PrmID>((0x51C0 + t) << 14); };
    auto play = [](int t) { return static_cast<PrmID>((0x5180 + t) << 14); };
    std::vector<int> all(48);
    for (int t = 0; t < 48; ++t)
        all[t] = t;
    // Only eligible tracks decide the direction. With tracks 3 and 9 on the row is mixed, so all
    // go on. For record only tracks with an input count: when those three are on, the 45 others
    // being off does not matter and the row goes off.
    const Row rows[] = {
        {"virtual, some on: all on", 0, virt, {}, {3, 9}, all},
        {"virtual, all on: all off", 0, virt, {}, all, {}},
        {"record, tracks 1-3 patched: only they go on", 1, rec, {0, 1, 2}, {}, {0, 1, 2}},
        {"record, the patched ones on: all off", 1, rec, {0, 1, 2}, {0, 1, 2}, {}},
        {"play, all on: all off", 2, play, {}, all, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Clears what the row before left behind, both the switches and the patches.
        for (int t = 0; t < 48; ++t) {
            GetTxPrmRW().SetValue(r.prm(t), 0);
            GetTxPrmRW().SetValue(trkstrip::InPatchPrm(t), -1);
        }
        // The patches come before the switches, because the model refuses a record switch on a
        // track without an input.
        for (int t : r.patched)
            GetTxPrmRW().SetValue(trkstrip::InPatchPrm(t), t);
        for (int t = 0; t < 48; ++t)
            GetTxPrmRW().SetValue(MakeTrkID(TRK_PLAY_PERMIT, t), 1);
        for (int t : r.onBefore)
            GetTxPrmRW().SetValue(r.prm(t), 1);
        // Checked in a loop of its own after all the writes, so a switch that was refused, or
        // undone by a later write, stops the test before the click.
        for (int t : r.onBefore)
            ASSERT_EQ(Read(r.prm(t)), 1) << "track " << t << " could not be set up";
        Tick(20);
        Click(root, panes->SideButton(r.button));
        Tick();
        // Collected in ascending order, the order used in the table, so the two lists can be
        // compared directly.
        std::vector<int> on;
        for (int t = 0; t < 48; ++t)
            if (Read(r.prm(t)))
                on.push_back(t);
        EXPECT_EQ(on, r.onAfter);
    }
}

TEST_F(Strips, SoloClearLampAndPressPlayAndSoloDoNothingOffline)
{
    LPane* clear = panes->SideButton(3);
    auto* lamp = dynamic_cast<CPaneBtnSoloClear*>(clear);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetPosition(0), 0);
    // The lamp has to be lit by any single solo, so it is checked after each one, first with only
    // track 40 on.
    for (int t : {40, 3}) {
        Write(trkstrip::SoloPrm(t), 1);
        ASSERT_EQ(Read(trkstrip::SoloPrm(t)), 1);
        EXPECT_EQ(lamp->GetPosition(0), 1) << t;
    }
    Click(root, clear);
    Tick();
    // Goes through all the tracks and not just the two set above, since clearing must not turn on
    // any other.
    for (int t = 0; t < 48; ++t)
        EXPECT_EQ(Read(trkstrip::SoloPrm(t)), 0) << t;
    EXPECT_EQ(lamp->GetPosition(0), 0);

    // A record switch without an input is refused by the rule: the button
    // shows the model, not the click.
    Click(root, panes->Rec(6));
    Tick();
    EXPECT_EQ(Read(static_cast<PrmID>((0x51C0 + 6) << 14)), 0);
    // The frames from index 2 up are the lit ones, so a refused click has to leave the button
    // below that.
    EXPECT_LT(static_cast<LPaneImgBtn*>(panes->Rec(6))->GetStateIndex(), 2);

    // Offline the play and solo switches ignore presses.
    const PrmID play0 = static_cast<PrmID>(0x5180 << 14);
    Click(root, panes->Play(0));
    Click(root, panes->Solo(1));
    Tick();
    EXPECT_EQ(Read(play0), 0);
    EXPECT_EQ(Read(trkstrip::SoloPrm(1)), 0);
}

TEST_F(Strips, MonitorPanButtonsWriteTheirValueAndLightBySign)
{
    // value is used only if press is -1; otherwise press is the index of the button: 0 left, 1
    // centre, 2 right.
    struct Case {
        const char* name;
        int press;   // -1: the value written directly
        int value;
        int pan;     // afterwards
        bool lit[3];
    };
    // The sign alone picks the lamp, so -5 lights L and 10 lights R although neither is the value
    // those buttons write. Exactly one of the three is lit in each row.
    const Case cases[] = {
        {"L", 0, 0, -63, {true, false, false}},  {"C", 1, 0, 0, {false, true, false}},
        {"R", 2, 0, 63, {false, false, true}},   {"written -5", -1, -5, -5, {true, false, false}},
        {"written 10", -1, 10, 10, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.press >= 0)
            Click(root, panes->Pan(2, c.press));
        else
            Write(trkstrip::PanPrm(2), c.value);
        Tick();
        EXPECT_EQ(Read(trkstrip::PanPrm(2)), c.pan);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(panes->Pan(2, b)->GetPosition(0), c.lit[b] ? 1 : 0) << b;
        // The buttons draw the model: the lit frame is the third one.
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(panes->Pan(2, b)->GetStateIndex() >= 2, c.lit[b]) << b;
    }
}

TEST_F(Strips, PreampControlsFollowTheInputPatchAndTheBoxShowsTheGain)
{
    Write(PRMID_PRJ_PA_SECTION, 1);
    const int t = 12;
    // The controls of a box are numbered 0 phantom, 1 pad, 2 gain dial and 3 gain box. They are
    // fetched once, and the checks go on with the same objects while the patch changes, so they
    // must take new ids without being built again.
    auto* gain = dynamic_cast<CValueCtrlPrm*>(static_cast<CPaneDialPaGain*>(panes->BoxControl(t, 2))->GetValueCtrl());
    auto* box = dynamic_cast<CPaneValueBoxPaGain*>(panes->BoxControl(t, 3));
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(box, nullptr);
    auto* boxGain = dynamic_cast<CValueCtrl_PreampGain*>(box->GetValueCtrl());
    auto* pad = dynamic_cast<CValueCtrlPrm*>(static_cast<LPaneValueCtrl*>(panes->BoxControl(t, 1))->GetValueCtrl());
    auto* phantom = dynamic_cast<CValueCtrlPrm*>(static_cast<LPaneValueCtrl*>(panes->BoxControl(t, 0))->GetValueCtrl());
    ASSERT_NE(boxGain, nullptr);
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(phantom, nullptr);

    struct Patch {
        int input;
        PrmID offset;   // -1: none
    };
    // Port C channel 6, then port A channel 1, then none: the same controls.
    const Patch patches[] = {{85, (2 << 14) + 5}, {0, 0}, {159, (3 << 14) + 39}, {-1, -1}};
    // An input number splits into port and channel, 40 channels to a port: 85 is port 2, channel
    // 5, and 159 is port 3, channel 39. The offset of a parameter is the port shifted by 14 bits
    // plus the channel.
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.input);
        Write(trkstrip::InPatchPrm(t), p.input);
        ASSERT_EQ(Read(trkstrip::InPatchPrm(t)), p.input);
        EXPECT_EQ(panes->Box(t)->IsVisible(), p.input >= 0);
        if (p.input < 0) {
            // Without an input the controls let go of their parameters and the value reads 0, so
            // they cannot go on changing the previous channel.
            EXPECT_EQ(gain->GetPrmID(), PRMID_NONE);
            EXPECT_EQ(gain->GetValue(0), 0);
            EXPECT_EQ(boxGain->GetPadPrmID(), PRMID_NONE);
            continue;
        }
        EXPECT_EQ(gain->GetPrmID(), trkstrip::PRM_GAIN + p.offset);
        EXPECT_EQ(boxGain->GetPrmID(), trkstrip::PRM_GAIN + p.offset);
        EXPECT_EQ(boxGain->GetPadPrmID(), trkstrip::PRM_PAD + p.offset);
        EXPECT_EQ(pad->GetPrmID(), trkstrip::PRM_PAD + p.offset);
        EXPECT_EQ(phantom->GetPrmID(), trkstrip::PRM_PHANTOM + p.offset);
    }

    // The box: -10 - position, the position 20 less with the pad on.
    Write(trkstrip::InPatchPrm(t), 85);
    const PrmID gainPrm = trkstrip::PRM_GAIN + (2 << 14) + 5;
    const PrmID padPrm = trkstrip::PRM_PAD + (2 << 14) + 5;
    struct Shown {
        int gain;
        int pad;
        const char* text;
    };
    // With gain 30 and the pad on the position is 30 - 20 = 10, so -10 - 10 shows -20. Gain 0 with
    // the pad gives position -20 and +10, written with its sign.
    const Shown shown[] = {{0, 0, "-10"}, {55, 0, "-65"}, {30, 1, "-20"}, {30, 0, "-40"}, {0, 1, "+10"}};
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.text);
        Write(gainPrm, s.gain);
        Write(padPrm, s.pad);
        ASSERT_EQ(Read(gainPrm), s.gain);
        char text[16];
        box->FormatPosition(box->GetPosition(0), text, sizeof text);
        EXPECT_STREQ(text, s.text);
        // The dial shows the gain itself.
        EXPECT_EQ(gain->GetPosition(0), s.gain);
    }
    CPaGainFormatter format;
    // "-65" needs four bytes with its end mark. With three the text is cut to "-6" and still
    // terminated, and nothing is written past the buffer.
    char small[3];
    format.Format(55, small, sizeof small);
    EXPECT_STREQ(small, "-6");
}

TEST_F(Strips, HiddenPreampBoxLeavesThePlainBackground)
{
    Write(PRMID_PRJ_PA_SECTION, 1);
    Write(trkstrip::InPatchPrm(1), 5);
    Tick(100);
    // Taken while the box is shown, so the same area can be examined after it is hidden.
    const CRect area = panes->Box(1)->GetRootRect();
    ASSERT_EQ(area.Width(), 72);
    // Shown: the box's image, not the section's ground, in its middle.
    const CPoint mid(area.left + 30, area.top + 30);
    // Shows that the box does paint here; without this the check for plain ground below would pass
    // even if nothing had ever been drawn.
    EXPECT_NE(Pixel(mid), kBack);
    Write(trkstrip::InPatchPrm(1), -1);
    Tick(100);
    EXPECT_FALSE(panes->Box(1)->IsVisible());
    PlatformFlushPaints();
    const std::vector<COLORREF> pixels = input_test::WindowPixels(hwnd, CSize(area.right, area.bottom));
    // Counts the pixels that are not the ground. A single one left would mean that hiding the box
    // did not repaint its whole area.
    int other = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            other += pixels[static_cast<size_t>(y) * area.right + x] != kBack;
    EXPECT_EQ(other, 0);
}

TEST_F(Strips, HeaderNumbersRoutingLabelsAndTheirPixels)
{
    struct Label {
        int patch;
        const char* in;
        const char* out;
    };
    // 46 / 40 = 1 picks B and 46 % 40 + 1 = 7 the channel, so numbers count from 0 inside and from
    // 1 in the label. -1 is no patch.
    const Label labels[] = {{46, "B: IN 7", "B: OUT 7"}, {159, "D: IN 40", "D: OUT 40"},
                            {0, "A: IN 1", "A: OUT 1"},  {-1, "NONE", "NONE"}};
    for (const Label& l : labels) {
        EXPECT_EQ(panes->Input(0)->LabelOf(l.patch), l.in);
        EXPECT_EQ(panes->Output(0)->LabelOf(l.patch), l.out);
    }
    // White text over each header cell and each label; none in an empty name.
    for (int c = 0; c < 8; ++c) {
        // Eight columns are just what fits unscrolled: 7 x 73 + 72 = 583, the width of the visible
        // part.
        SCOPED_TRACE(c);
        const int x = 366 + 73 * c;
        EXPECT_TRUE(Shows(CRect(x + 20, 127, x + 52, 140), kWhite));
        EXPECT_TRUE(Shows(panes->Input(c)->GetRootRect(), kWhite));
        EXPECT_TRUE(Shows(panes->Output(c)->GetRootRect(), kWhite));
        EXPECT_FALSE(Shows(panes->Name(c)->GetRootRect(), kWhite));
    }
    // A label follows its patch on the next tick.
    Write(trkstrip::OutPatchPrm(4), 46);
    Tick(100);
    EXPECT_EQ(panes->Output(4)->GetPatch(), 46);
}

TEST_F(Strips, NameBoxEditsInPlaceCommitsPaddedAndRefusesWhatItCannotStore)
{
    CPaneTrackName* name = panes->Name(3);
    const CPoint at = name->GetRootRect().CenterPoint();
    // No time passes between the two clicks, unlike elsewhere in these tests, so they count as one
    // double click.
    auto doubleClick = [&] {
        ClickAt(hwnd, at);
        ClickAt(hwnd, at);
        Tick(20);
    };
    // Asks the root each time, since the edit window comes and goes; the result is null while no
    // name is being edited.
    auto editor = [&] { return dynamic_cast<LPopupEditCtrl*>(root->GetActivePopupEdit()); };
    // Needs an open editor. The characters go straight to its window, and the cast keeps codes
    // above 127 from turning negative.
    auto type = [&](const std::string& text) {
        for (char ch : text)
            PlatformInputChar(static_cast<unsigned char>(ch), editor()->m_hWnd);
    };
    // Joins the six stored characters, padding included, so the expected texts have to be exactly
    // six long.
    auto stored = [&] {
        std::string text;
        for (int e = 0; e < 6; ++e)
            text += static_cast<char>(Read(trkstrip::NamePrm(3) + e));
        return text;
    };

    // Under the lock: only the blink.
    *GetHelmLockManager().GetLockFlag() = 1;
    doubleClick();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_GT(GetHelmLockManager().GetRefusalCountdown(), 0);
    *GetHelmLockManager().GetLockFlag() = 0;
    Tick(1200);

    struct Edit {
        const char* name;
        const char* typed;
        UINT end;          // VK_RETURN, VK_ESCAPE, or 0: a press elsewhere
        const char* name6;   // stored afterwards
    };
    // The rows build on each other: Escape has to leave the "Kick  " of the first row. "Overheads"
    // has nine characters and keeps the first six.
    const Edit edits[] = {
        {"Enter commits, padded", "Kick", VK_RETURN, "Kick  "},
        {"Escape cancels", "Snare", VK_ESCAPE, "Kick  "},
        {"leaving commits", "Bass", 0, "Bass  "},
        {"cut at six", "Overheads", VK_RETURN, "Overhe"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        doubleClick();
        ASSERT_NE(editor(), nullptr);
        // The whole name is selected: typing replaces it.
        type(e.typed);
        if (e.end) {
            // The handle is kept because the key press closes the editor; asking for it again
            // before the release would give null.
            const HWND edit = editor()->m_hWnd;
            PlatformInputKey(e.end, true, 0, false, edit);
            PlatformInputKey(e.end, false, 0, false, edit);
        } else {
            // A press in the strips takes the focus from the editor, which has to commit just as
            // Enter does.
            ClickAt(hwnd, CPoint(600, 600));
        }
        Tick(100);
        EXPECT_EQ(editor(), nullptr);
        EXPECT_EQ(stored(), e.name6);
    }
    EXPECT_TRUE(unsupported.empty());

    // A character above 127: the message, the name unchanged.
    doubleClick();
    ASSERT_NE(editor(), nullptr);
    type("Caf");
    const HWND edit = editor()->m_hWnd;
    // 0xE9 is a letter in Latin-1 but lies above 127. The editor accepts it while typing; the name
    // is checked as a whole on commit, so "Caf" is not stored either.
    PlatformInputChar(0xE9, edit);
    PlatformInputKey(VK_RETURN, true, 0, false, edit);
    PlatformInputKey(VK_RETURN, false, 0, false, edit);
    Tick(100);
    EXPECT_EQ(unsupported, std::vector<std::string>{"Unsupported character exists."});
    EXPECT_EQ(stored(), "Overhe");
    // Pasted text that Latin-1 cannot hold arrives as SUB: refused the same way.
    struct Commit {
        const char* text;
        bool taken;
        const char* name6;
    };
    // The texts go to CommitName directly, without an editor. 0x1A is SUB, which is below 128 and
    // so has to be refused by a check of its own.
    const Commit commits[] = {{"Ki\x1A", false, "Overhe"}, {"\xE9t\xE9", false, "Overhe"}, {"Tom", true, "Tom   "}};
    for (const Commit& c : commits) {
        SCOPED_TRACE(c.name6);
        unsupported.clear();
        EXPECT_EQ(name->CommitName(c.text), c.taken);
        Tick(20);
        // Each refusal gives exactly one message, even for the text with two bad characters.
        EXPECT_EQ(unsupported.size(), c.taken ? 0u : 1u);
        EXPECT_EQ(stored(), c.name6);
    }
    // The name box paints the name, trimmed and centred, in white.
    EXPECT_TRUE(Shows(name->GetRootRect(), kWhite));
}

TEST_F(Strips, RoutingMenuStructureChecksAndCommands)
{
    // Takes the place of the real menu for this test: it records the items it is shown and answers
    // with the id in choose.
    MenuRecorder menu;
    // Input 5 used by track 2 and by track 9 (the later one is named), 159 by track 4.
    Write(trkstrip::InPatchPrm(1), 5);
    Write(trkstrip::InPatchPrm(8), 5);
    Write(trkstrip::InPatchPrm(3), 159);
    ASSERT_EQ(Read(trkstrip::InPatchPrm(1)), -1);   // the rule took it from track 2
    // Two tracks on one input, past the rules, as a unit could report them.
    _prm_access access;
    // WriteValue on the resolved access skips the rule that took the input from track 2 above, so
    // both tracks hold input 5 and the menu has to decide which one to name.
    ASSERT_TRUE(GetRcvPrmRW().Resolve(trkstrip::InPatchPrm(1), &access));
    GetRcvPrmRW().WriteValue(&access, 5);
    ASSERT_EQ(Read(trkstrip::InPatchPrm(1)), 5);
    ASSERT_EQ(Read(trkstrip::InPatchPrm(8)), 5);
    Tick(20);

    Click(root, panes->Input(3));
    Tick();
    ASSERT_EQ(menu.shown, 1);
    ASSERT_EQ(menu.items.size(), 5u);
    EXPECT_EQ(menu.items[0].text, "NONE");
    EXPECT_EQ(menu.items[0].id, CPaneBtnTrkRouting::ID_NONE);
    EXPECT_FALSE(menu.items[0].checked);
    const char* const titles[] = {"A:", "B:", "C:", "D:"};
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        const MenuRecorder::Item& sub = menu.items[1 + j];
        EXPECT_EQ(sub.text, titles[j]);
        // A submenu is checked if it holds the current patch: 159 / 40 = 3, the last one.
        EXPECT_EQ(sub.checked, j == 3);
        ASSERT_EQ(sub.sub.size(), 40u);
        for (int k = 1; k <= 40; ++k) {
            // n counts the inputs of all ports from 0, and the id is n + 1, because 0 is what a
            // dismissed menu returns. Input 5 is the sixth of port A and reads "Input  6  (Track
            // 9)", with an extra space to line up the single digits.
            const int n = 40 * j + k - 1;
            const MenuRecorder::Item& item = sub.sub[k - 1];
            EXPECT_EQ(item.id, static_cast<UINT>(n + 1));
            std::string text = "Input " + std::string(k < 10 ? " " : "") + std::to_string(k);
            if (n == 5)
                text += "  (Track 9)";
            if (n == 159)
                text += "  (Track 4)";
            EXPECT_EQ(item.text, text);
            EXPECT_EQ(item.checked, n == 159);
        }
    }

    // An output without patch: "NONE" checked.
    Click(root, panes->Output(0));
    Tick();
    ASSERT_EQ(menu.items.size(), 5u);
    EXPECT_TRUE(menu.items[0].checked);
    EXPECT_EQ(menu.items[1].sub[0].text, "Output  1");
    for (int j = 1; j < 5; ++j)
        EXPECT_FALSE(menu.items[j].checked);

    struct Command {
        const char* name;
        UINT id;
        bool lock;
        int recorderState;
        int patch;   // of track 4 afterwards
    };
    // The rows run in order on track 4. Id 12 sets patch 11, and the two locked rows must leave it
    // at 11. Id 6 is input 5, which track 9 holds until then.
    const Command commands[] = {
        {"dismissed", 0, false, 0, 159},
        {"a channel", 12, false, 0, 11},
        {"under the lock", 30, true, 0, 11},
        {"under the edit lock", 30, false, 1, 11},
        {"NONE", CPaneBtnTrkRouting::ID_NONE, false, 0, -1},
        {"taken from track 9", 6, false, 0, 5},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        *GetHelmLockManager().GetLockFlag() = c.lock ? 1 : 0;
        GetRcvPrmRW().SetValue(PRMID_ST_REC_STATE, c.recorderState);
        menu.choose = c.id;
        Click(root, panes->Input(3));
        Tick();
        EXPECT_EQ(Read(trkstrip::InPatchPrm(3)), c.patch);
        if (c.lock) {
            EXPECT_GT(GetHelmLockManager().GetRefusalCountdown(), 0);
        }
    }
    *GetHelmLockManager().GetLockFlag() = 0;
    GetRcvPrmRW().SetValue(PRMID_ST_REC_STATE, 0);
    // An input serves one track when set through the rules, so track 9 lost it to track 4, and its
    // label has to follow.
    EXPECT_EQ(Read(trkstrip::InPatchPrm(8)), -1);
    Tick(100);
    EXPECT_EQ(panes->Input(8)->LabelOf(panes->Input(8)->GetPatch()), "NONE");
}

TEST_F(Strips, PictureOfAnOpenRoutingMenu)
{
    // Both inputs belong to port B, so the submenu has a checked item, 46, and one that names
    // another track, 41.
    Write(trkstrip::InPatchPrm(0), 46);
    Write(trkstrip::InPatchPrm(5), 41);
    // Paints the menu and the open submenu of port B beside the window's picture.
    class Painter : public PlatformMenuRunner {
    public:
        // Puts itself in place as the menu runner and remembers the one before, which the
        // destructor brings back. The object must therefore live no longer than the DC it paints
        // into.
        explicit Painter(HDC dc) : m_dc(dc) { m_previous = PlatformSetMenuRunner(this); }
        ~Painter() override { PlatformSetMenuRunner(m_previous); }
        // Runs in place of the menu's own loop and paints instead of waiting for input. Returning
        // 0 counts as dismissed, so the patch stays as it was.
        UINT Run(const PlatformMenuSession& s) override
        {
            PaintMenu(s, s.Menu(), CPoint(366, 158), 2);
            // Item 2 is port B, after "NONE" and port A. Its submenu is drawn 28 px lower, two
            // rows of 14, and item 6 is the seventh input, patch 46.
            PlatformMenuSession::Item b;
            s.GetItem(s.Menu(), 2, &b);
            PaintMenu(s, b.submenu, CPoint(366 + 102, 158 + 28), 6);
            return 0;
        }
        void PaintMenu(const PlatformMenuSession& s, HMENU menu, CPoint at, int selected)
        {
            // As wide as its widest item.
            int w = 0;
            // The width needs a pass of its own before painting, since each item is drawn as wide
            // as the widest one.
            for (int i = 0; i < s.ItemCount(menu); ++i) {
                PlatformMenuSession::Item item;
                s.GetItem(menu, i, &item);
                w = std::max<int>(w, item.size.cx);
            }
            int y = at.y;
            for (int i = 0; i < s.ItemCount(menu); ++i) {
                PlatformMenuSession::Item item;
                s.GetItem(menu, i, &item);
                // A row is at least 14 px high, even if the item reports less.
                const int h = std::max<int>(item.size.cy, 14);
                s.PaintItem(menu, i, i == selected, m_dc, CRect(at.x, y, at.x + w, y + h));
                y += h;
            }
        }

    private:
        HDC m_dc;
        PlatformMenuRunner* m_previous;
    };
    Tick(100);
    PlatformFlushPaints();
    HBITMAP image = PlatformCopyWindowImage(hwnd);
    ASSERT_NE(image, nullptr);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), image);
    {
        // The block ends the painter before the bitmap leaves the DC, so nothing can paint into it
        // afterwards.
        Painter painter(dc.GetSafeHdc());
        Click(root, panes->Input(0));
        Tick();
    }
    ::SelectObject(dc.GetSafeHdc(), old);
    // The bitmap has been taken out of the DC by now; one that is still selected cannot be
    // deleted.
    const std::string path = PlatformScreenshotPath("app", "routing-menu.png");
    EXPECT_TRUE(PlatformSaveBitmapPng(image, path.c_str())) << path;
    ::DeleteObject(image);
}
