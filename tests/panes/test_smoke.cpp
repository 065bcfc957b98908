// End to end, headless: a frame window whose root pane runs a small script
// (image buttons, a two-state button, a dial, a slider, a scroll view with a
// bar and a cell list), driven by clicks, drags, the wheel and keys, and a
// pane dialog over it that keeps the frame disabled until it closes. Checks
// pixels at chosen points and writes the picture to
// <build>/screenshots/panes/smoke.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/LValueCtrl.h"
#include "input_test_util.h"
#include "panes/LPaneRoot.h"
#include "panes/LPaneStd.h"
#include "panes/LScroller.h"
#include "panes/LWindow.h"
#include "panes_widgets_util.h"
#include "windows_test_util.h"

using namespace windows_test;
using panes_test::Ref;
using panes_widgets::FrameRgb;

namespace {

// Both strips are generated by RegisterButtonStrip under these ids. The plain buttons get their id
// as a script operand, while SmokeTwoState passes its own to the base constructor.
constexpr UINT IMG_SMOKE_BTN = 9611;   // 2 frames of 28 x 20
constexpr UINT IMG_SMOKE_2S = 9612;    // 4 frames of 28 x 20

constexpr COLORREF BACK = RGB(38, 42, 50);
constexpr COLORREF DIALOG_BACK = RGB(70, 60, 50);
constexpr COLORREF BTN_FACE = RGB(170, 175, 185);
constexpr COLORREF BTN_PRESSED = RGB(110, 115, 125);
constexpr COLORREF LAMP_OFF = RGB(60, 70, 60);
constexpr COLORREF LAMP_ON = RGB(60, 220, 90);
constexpr COLORREF TRACK = RGB(20, 22, 26);
constexpr COLORREF THUMB = RGB(230, 200, 80);
constexpr COLORREF CELL_CURRENT = RGB(40, 90, 200);

// A COLORREF keeps red in its low byte, while the PNG pixels want alpha on top and red in bits 16
// to 23, so the channels are reordered. BACK, RGB(38, 42, 50), becomes 0xFF262A32.
std::uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// Frames of w x h stacked: each a face with a 1-pixel dark border and a
// small mark in its middle.
void RegisterButtonStrip(UINT id, const std::vector<COLORREF>& faces, int w, int h)
{
    panes_test::Pixels pixels;
    for (COLORREF face : faces)
        for (int y = 0; y < h; ++y) {
            std::vector<std::uint32_t> row;
            for (int x = 0; x < w; ++x) {
                const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                // For 28 x 20 the mark covers x 11 to 16 and y 8 to 11. The checks probe each
                // button at (3, 3), which is clear of both mark and border and so shows the pure
                // face colour.
                const bool mark = x >= w / 2 - 3 && x < w / 2 + 3 && y >= h / 2 - 2 && y < h / 2 + 2;
                row.push_back(border ? 0xFF101010u : mark ? 0xFF303030u : Argb(face));
            }
            // Rows are appended frame after frame, so frame k starts at row k * h. The order of
            // the faces is therefore the order of the frame numbers.
            pixels.push_back(row);
        }
    PlatformRegisterResource("PNG", id, panes_test::MakePng(pixels));
}

// The panes write to these globals through the script's callbacks and value controls, and the test
// reads them back. They outlive a single run, so the test resets the clicks and values before it
// builds any pane.
std::vector<LONG> g_clicks;
BYTE g_toggle = 0;
BYTE g_dial = 50;
BYTE g_slider = 10;
BYTE g_dialogToggle = 0;
// The OK callback has no other way to reach the dialog, so this must be set before the dialog can
// be clicked and cleared once it is gone.
LFrameDialog* g_dialog = nullptr;

// The number comes from BindCallback in the script: 1 for the button at BTN_A, 2 for the one at
// BTN_B. The order of the clicks is kept, not just their count.
void OnButton(LPaneButton*, LONG user)
{
    g_clicks.push_back(user);
}

void OnDialogOk(LPaneButton*, LONG)
{
    if (g_dialog)
        g_dialog->OnOK();
}

class SmokeBack : public LPane {
public:
    SmokeBack(LDataStream& stream, LPane* parent) : LPane(stream, parent) {}
    void Paint(LGraphPort* port) override { port->FillSolidRect(GetLocalRect(), color); }
    COLORREF color = BACK;
};

// The colour is assigned in the constructor body, after the base's member initialiser has already
// stored BACK.
class DialogBack : public SmokeBack {
public:
    DialogBack(LDataStream& stream, LPane* parent) : SmokeBack(stream, parent) { color = DIALOG_BACK; }
};

// The factory builds a pane from a stream and a parent alone, so this class exists to supply the
// image id as the third constructor argument.
class SmokeTwoState : public LPaneImgBtn2sV {
public:
    SmokeTwoState(LDataStream& stream, LPane* parent) : LPaneImgBtn2sV(stream, parent, IMG_SMOKE_2S) {}
};

// A horizontal slider: an 8-pixel thumb over the track, a position per
// pixel scaled to 0..100.
class SmokeSlider : public LPaneSlider {
public:
    SmokeSlider(LDataStream& stream, LPane* parent) : LPaneSlider(stream, parent) { SetTakesWheel(true); }
    CRect GetThumbRect(int position) override
    {
        // The thumb's left edge travels over the width less its own 8 pixels, which keeps it
        // inside the pane at 100. With a width of 170, position 10 gives 10 * 162 / 100 = 16 and
        // position 100 gives 162, with the right edge at 170.
        const int x = position * (GetWidth() - 8) / 100;
        return CRect(x, 0, x + 8, GetHeight());
    }
    void PaintBack(LGraphPort* port) override
    {
        // The whole pane is filled first, which also wipes the thumb from its former place.
        port->FillSolidRect(GetLocalRect(), BACK);
        // In a 16-pixel-high slider the track covers y 6 to 9 only, so a probe at y 2 sees either
        // the thumb or the plain background.
        port->FillSolidRect(CRect(0, GetHeight() / 2 - 2, GetWidth(), GetHeight() / 2 + 2), TRACK);
    }
    void PaintThumb(LGraphPort* port, const CRect& thumb, int) override { port->FillSolidRect(thumb, THUMB); }
    // Inverse of GetThumbRect, counted from the value at the press so that rounding does not add
    // up over many moves: 81 pixels give 81 * 100 / 162 = 50 positions. The pane must be wider
    // than 8 pixels, or the divisor is not positive. The result is not limited to 0..100 here.
    int ValueFromDrag(int dx, int) override { return GetValueAtPress() + dx * 100 / (GetWidth() - 8); }
};

// Content of the scroll view: bands of 20 pixels, band k in its own colour.
class Stripes : public LPane {
public:
    Stripes(LDataStream& stream, LPane* parent) : LPane(stream, parent) {}
    // The colours repeat after eight bands, but neighbours always differ, which lets a probe tell
    // by how much the content has scrolled.
    static COLORREF Band(int k) { return RGB(60 + (k % 8) * 20, 80, 160 - (k % 8) * 10); }
    void Paint(LGraphPort* port) override
    {
        for (int k = 0; k * 20 < GetHeight(); ++k)
            port->FillSolidRect(CRect(0, k * 20, GetWidth(), k * 20 + 20), Band(k));
    }
};

// The three rectangles split the bar's height without gap or overlap. At 120 pixels the arrows
// take 12 each and leave a track of 96, the number on which the drag distances in the test rest.
class SmokeBar : public LPaneScrollBar {
public:
    SmokeBar(LDataStream& stream, LPane* parent) : LPaneScrollBar(stream, parent)
    {
        SetVertical(true);
        SetMinThumbLength(10);
    }
    CRect GetBackArrowRect() override { return CRect(0, 0, GetWidth(), 12); }
    CRect GetForwardArrowRect() override { return CRect(0, GetHeight() - 12, GetWidth(), GetHeight()); }
    CRect GetTrackRect() override { return CRect(0, 12, GetWidth(), GetHeight() - 12); }
    LMouseRepeater* CreateRepeater(int part) override
    {
        // The thumb is dragged rather than repeated, so it gets no repeater.
        if (part == PART_THUMB)
            return nullptr;
        // The arrows wait 400 ms and then repeat every 80 ms. The test steps its clock by exactly
        // these amounts, so changing them here means changing the checks too.
        return part == PART_FORWARD_ARROW || part == PART_BACK_ARROW ? new LMouseRepeatLBtn(this, 400, 80)
                                                                     : new LMouseRepeatLBtn(this, 500, 200);
    }
    void PaintBackArrow(LGraphPort* port, const CRect& r) override { Arrow(port, r, GetPressedPart() == PART_BACK_ARROW); }
    void PaintForwardArrow(LGraphPort* port, const CRect& r) override
    {
        Arrow(port, r, GetPressedPart() == PART_FORWARD_ARROW);
    }
    void PaintTrack(LGraphPort* port, const CRect& r) override { port->FillSolidRect(r, TRACK); }
    void PaintThumb(LGraphPort* port, const CRect& r) override
    {
        if (!r.IsRectEmpty())
            port->FillSolidRect(r, THUMB);
    }

private:
    static void Arrow(LGraphPort* port, const CRect& r, bool pressed)
    {
        port->FillSolidRect(r, pressed ? BTN_PRESSED : BTN_FACE);
        port->FillSolidRect(CRect(r.left + 3, r.top + 4, r.right - 3, r.bottom - 4), RGB(30, 30, 30));
    }
};

// 30 cells of 10 pixels; Up and Down move the current cell.
class SmokeCells : public LPaneScrollCellV, public LKeyHandler {
public:
    // LPaneScrollCellV comes first in the list of bases and is thus already constructed when
    // GetRoot() is called for the key handler. Swapping the bases would call it on an unbuilt
    // pane.
    SmokeCells(LDataStream& stream, LPane* parent) : LPaneScrollCellV(stream, parent), LKeyHandler(GetRoot())
    {
        // 30 cells of 10 pixels make 300, the same height as the Stripes content, so one scroller
        // range fits both the list and the view.
        SetCellHeight(10);
        SetCellCount(30);
    }
    static COLORREF Cell(LONG index) { return index % 2 ? RGB(200, 205, 210) : RGB(225, 228, 232); }
    void PaintCell(LGraphPort* port, const CRect& rect, LONG index, bool current) override
    {
        // The fill covers the full cell before the text, which starts 4 pixels in. A probe 1 pixel
        // from the left edge therefore meets the cell colour and no letter.
        port->FillSolidRect(rect, current ? CELL_CURRENT : Cell(index));
        char text[32];
        std::snprintf(text, sizeof text, "Item %ld", static_cast<long>(index));
        port->SetColors(current ? RGB(255, 255, 255) : RGB(0, 0, 0), CLR_NONE);
        port->MoveTo(rect.left + 4, rect.top + 1);
        port->DrawText(text);
    }
    void PaintRest(LGraphPort* port, const CRect& rect, LONG) override { port->FillSolidRect(rect, BACK); }
    bool OnKeyDown(LONG& key) override { return MoveCurrent(key); }
};

// Var is a template argument and so must name an object with static storage; its address is
// written into the script and has to stay valid while the panes use it.
template <BYTE* Var, int Hi>
LPaneScriptBuilder& BindVar(LPaneScriptBuilder& script)
{
    script.Bind(&LValueCtrlOwner::BindValueCtrlBinder).Pointer(&LValueCtrlVar<BYTE>::Create).Pointer(Var);
    // The range follows as two bytes, minimum 0 and then Hi. Hi has to fit into a byte, as the
    // cast would cut a larger number down.
    script.Byte(0).Byte(static_cast<BYTE>(Hi));
    return script;
}

// Where things are in the frame's client area.
const CPoint BTN_A(10, 10);
// The buttons are 28 pixels wide: the first ends at x 38, this one covers 44 to 71 and the
// two-state button starts at 78, so no click can reach two of them.
const CPoint BTN_B(44, 10);
const CPoint TOGGLE(78, 10);
const CPoint DIAL(118, 12);
const CRect SLIDER(150, 14, 320, 30);
// The view, the bar and the list share top and height. Those 120 pixels are also the page size the
// test expects from the scroller.
const CRect VIEW(10, 50, 140, 170);
const CRect BAR(142, 50, 154, 170);
const CRect CELLS(160, 50, 320, 170);

// A binding applies to the pane created just before it, so each one has to follow its own Create
// directly. Panes given 0 x 0 take their size from one frame of their image.
void BuildFrameScript(LPaneScriptBuilder& s)
{
    s.Create(&LPaneFactoryOf<SmokeBack>, 0, 0, -1, -1).RszFollow(&g_rszStretchXY).Children();
    s.Create(&LPaneFactoryOf<LPaneImgBtn>, BTN_A.x, BTN_A.y, 0, 0).Op32(IMG_SMOKE_BTN).Op32(0);
    LPaneButton::BindCallback(s, &OnButton, 1);
    s.Create(&LPaneFactoryOf<LPaneImgBtn>, BTN_B.x, BTN_B.y, 0, 0).Op32(IMG_SMOKE_BTN).Op32(0);
    LPaneButton::BindCallback(s, &OnButton, 2);
    s.Create(&LPaneFactoryOf<SmokeTwoState>, TOGGLE.x, TOGGLE.y, 0, 0);
    BindVar<&g_toggle, 1>(s);
    s.Create(&LPaneFactoryOf<LPaneDialV>, DIAL.x, DIAL.y, 0, 0);
    BindVar<&g_dial, 100>(s);
    s.Create(&LPaneFactoryOf<SmokeSlider>, SLIDER.left, SLIDER.top, SLIDER.Width(), SLIDER.Height());
    BindVar<&g_slider, 100>(s);
    s.Create(&LPaneFactoryOf<LPaneScrollView>, VIEW.left, VIEW.top, VIEW.Width(), VIEW.Height()).Op32(1).Op32(2);
    // The content is 300 pixels high in a window of 120, which leaves something to scroll. This
    // End closes only the view's own child list, so the bar that follows is again a child of the
    // background.
    s.Children().Create(&LPaneFactoryOf<Stripes>, 0, 0, VIEW.Width(), 300).End();
    s.Create(&LPaneFactoryOf<SmokeBar>, BAR.left, BAR.top, BAR.Width(), BAR.Height());
    // The bar and the list are bound to the scroller that the test later finds under id 2. The
    // view follows the same one, so moving the thumb shifts all three together.
    LScrollListener::BindScroller(s, -1, 2);
    s.Create(&LPaneFactoryOf<SmokeCells>, CELLS.left, CELLS.top, CELLS.Width(), CELLS.Height());
    LScrollListener::BindScroller(s, -1, 2);
    // The first End closes the background's children, the second the outermost list.
    s.End();
    s.End();
}

// Relative to the dialog's own root pane. With a dialog width of 160 the 28-pixel button is
// centred: (160 - 28) / 2 = 66.
const CPoint DLG_OK(66, 56);
const CPoint DLG_TOGGLE(20, 20);

void BuildDialogScript(LPaneScriptBuilder& s)
{
    s.Create(&LPaneFactoryOf<DialogBack>, 0, 0, -1, -1).RszFollow(&g_rszStretchXY).Children();
    s.Create(&LPaneFactoryOf<LPaneImgBtn>, DLG_OK.x, DLG_OK.y, 0, 0).Op32(IMG_SMOKE_BTN).Op32(0);
    LPaneButton::BindCallback(s, &OnDialogOk, 0);
    s.Create(&LPaneFactoryOf<SmokeTwoState>, DLG_TOGGLE.x, DLG_TOGGLE.y, 0, 0);
    BindVar<&g_dialogToggle, 1>(s);
    s.End();
    s.End();
}

class SmokeDialog : public CDlgWithRootPane {
public:
    SmokeDialog(const BYTE* script, LWindow* parent, bool* gone)
        : CDlgWithRootPane(DLG_PANES, script, parent, 160, 90), m_gone(gone)
    {
    }
    // The flag shows that the object itself was destroyed, not merely that its window closed. The
    // bool it points to must outlive the dialog.
    ~SmokeDialog() override { *m_gone = true; }

private:
    bool* m_gone;
};

}  // namespace

TEST(PaneToolkitSmoke, FrameWithPanesAndADialogOverIt)
{
    // Templates and image strips are registered before any script is built into panes, since the
    // buttons and the dial take their frames, and with them their size, from these images.
    RegisterDialogTemplates();
    panes_widgets::RegisterDialStrip();
    RegisterButtonStrip(IMG_SMOKE_BTN, {BTN_FACE, BTN_PRESSED}, 28, 20);
    // Frame order of a four-frame button: off, off pressed, on, on pressed.
    RegisterButtonStrip(IMG_SMOKE_2S, {LAMP_OFF, RGB(45, 55, 45), LAMP_ON, RGB(40, 170, 70)}, 28, 20);
    g_clicks.clear();
    g_toggle = 0;
    g_dial = 50;
    g_slider = 10;
    g_dialogToggle = 0;

    TestApp app;
    input_test::TestClock clock;
    const auto apart = [&clock] { clock.Run(600); };   // clicks, not double clicks

    LPaneScriptBuilder frameScript;
    BuildFrameScript(frameScript);
    auto* frame = new LFrameWnd(frameScript.GetBytes());
    ASSERT_TRUE(frame->Create(nullptr, "Ostrel Helm", WS_OVERLAPPEDWINDOW, CRect(200, 150, 500, 300)));
    app.m_pMainWnd = frame;
    // Replaces the outer size given at creation, so that the client area is 330 x 180 whatever the
    // borders take. All the pane positions above are chosen for that size.
    LSetClientSizeCentered(nullptr, CSize(330, 180), frame);
    frame->ShowWindow(SW_SHOW);
    LPaneRoot* root = frame->GetRootPaneWnd();
    ASSERT_NE(root, nullptr);
    const HWND hwnd = root->GetSafeHwnd();
    ASSERT_EQ(root->GetLocalRect(), CRect(0, 0, 330, 180));
    LPane* back = root->GetFirstChild();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLWindow(), static_cast<LWindow*>(frame));
    auto click = [&](HWND h, CPoint p) {
        PlatformInputMouse(h, PlatformMouse::LeftDown, p.x, p.y);
        PlatformInputMouse(h, PlatformMouse::LeftUp, p.x, p.y);
        apart();
    };

    {
        WindowPicture start(root);
        ASSERT_TRUE(start.Valid());
        EXPECT_EQ(start.At(BTN_A.x + 3, BTN_A.y + 3), BTN_FACE);
        EXPECT_EQ(start.At(TOGGLE.x + 3, TOGGLE.y + 3), LAMP_OFF);
        EXPECT_EQ(start.At(DIAL.x + 1, DIAL.y + 1), Ref(FrameRgb(50)));
        EXPECT_EQ(start.At(VIEW.left + 5, VIEW.top + 5), Stripes::Band(0));
        EXPECT_EQ(start.At(CELLS.left + 1, CELLS.top + 11), SmokeCells::Cell(1));
        EXPECT_EQ(start.At(SLIDER.left + 17, SLIDER.top + 2), THUMB);   // 10 of 100 over 162 pixels
        EXPECT_EQ(start.At(5, 40), BACK);
        EXPECT_EQ(start.At(325, 175), BACK);   // the background followed the client size
    }

    // Image button: the pressed frame while held, one click on release.
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, BTN_A.x + 14, BTN_A.y + 10);
    // The button is held at its middle but probed near its corner, where neither the mark nor the
    // border hides the face.
    EXPECT_EQ(WindowPicture(root).At(BTN_A.x + 3, BTN_A.y + 3), BTN_PRESSED);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, BTN_A.x + 14, BTN_A.y + 10);
    apart();
    EXPECT_EQ(g_clicks, (std::vector<LONG>{1}));
    EXPECT_EQ(WindowPicture(root).At(BTN_A.x + 3, BTN_A.y + 3), BTN_FACE);
    // Released outside: no click.
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, BTN_B.x + 5, BTN_B.y + 5);
    // Y 50 is below the button's bottom edge at 30 and already over the scroll view. The captured
    // button still gets the release, and because it ends outside, no 2 is recorded.
    PlatformInputMouse(hwnd, PlatformMouse::Move, BTN_B.x + 5, BTN_B.y + 40);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, BTN_B.x + 5, BTN_B.y + 40);
    apart();
    EXPECT_EQ(g_clicks, (std::vector<LONG>{1}));

    // Two-state button: on.
    click(hwnd, CPoint(TOGGLE.x + 10, TOGGLE.y + 10));
    EXPECT_EQ(g_toggle, 1);
    EXPECT_EQ(WindowPicture(root).At(TOGGLE.x + 3, TOGGLE.y + 3), LAMP_ON);

    // Dial: 20 pixels right and 5 up turn it 25 positions.
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, DIAL.x + 8, DIAL.y + 8);
    PlatformInputMouse(hwnd, PlatformMouse::Move, DIAL.x + 28, DIAL.y + 3);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, DIAL.x + 28, DIAL.y + 3);
    apart();
    EXPECT_EQ(g_dial, 75);
    EXPECT_EQ(WindowPicture(root).At(DIAL.x + 1, DIAL.y + 1), Ref(FrameRgb(75)));

    // Slider: dragged from its thumb by 81 pixels (50 positions), then two wheel notches.
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, SLIDER.left + 20, SLIDER.top + 8);
    PlatformInputMouse(hwnd, PlatformMouse::Move, SLIDER.left + 101, SLIDER.top + 8);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, SLIDER.left + 101, SLIDER.top + 8);
    apart();
    EXPECT_EQ(g_slider, 60);
    // A wheel notch is 120, so 240 means two notches, and each moves the slider by one position:
    // 60 becomes 62.
    PlatformInputWheel(hwnd, 240, SLIDER.left + 50, SLIDER.top + 8);
    EXPECT_EQ(g_slider, 62);
    {
        WindowPicture slid(root);
        EXPECT_EQ(slid.At(SLIDER.left + 17, SLIDER.top + 2), BACK);
        // The thumb's left edge is now 62 * 162 / 100 = 100; 4 more pixels reach its middle.
        EXPECT_EQ(slid.At(SLIDER.left + 62 * 162 / 100 + 4, SLIDER.top + 2), THUMB);
    }

    // Scrolling: the bar's thumb dragged 24 of its 96 track pixels moves the
    // view and the list by a quarter of the 300-pixel content.
    LScroller* scroller = root->FindScroller(2);
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->GetPage(), 120);
    EXPECT_EQ(scroller->GetMax(), 300);
    // Y 20 is 8 pixels below the start of the track, on the thumb while the position is 0. Moving
    // by 24 gives 24 / 96 * 300 = 75.
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, BAR.left + 5, BAR.top + 20);
    PlatformInputMouse(hwnd, PlatformMouse::Move, BAR.left + 5, BAR.top + 44);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, BAR.left + 5, BAR.top + 44);
    apart();
    EXPECT_EQ(scroller->GetPos(), 75);
    // The wheel over the list: three notches forward scroll back by three.
    PlatformInputWheel(hwnd, 360, CELLS.left + 20, CELLS.top + 20);
    EXPECT_EQ(scroller->GetPos(), 72);
    // A click picks the cell under it; Down moves on.
    click(hwnd, CPoint(CELLS.left + 30, CELLS.top + 25));   // content y 97: cell 9
    // Keys go to the window with the focus, so the root needs it before Down can reach the list's
    // key handler.
    root->SetFocus();
    PlatformInputKey(VK_DOWN, true);
    PlatformInputKey(VK_DOWN, false);
    {
        // Repaints may still be pending after the scroll and the key, so they are carried out
        // before the picture is taken.
        LDelayedPaneDrawer::FlushAll();
        WindowPicture scrolled(root);
        // Band 3 (content 60..80) at view y 0..8; cell 10 (content 100..110) at list y 28..38.
        EXPECT_EQ(scrolled.At(VIEW.left + 5, VIEW.top + 2), Stripes::Band(3));
        EXPECT_EQ(scrolled.At(VIEW.left + 5, VIEW.top + 10), Stripes::Band(4));
        EXPECT_EQ(scrolled.At(CELLS.left + 1, CELLS.top + 30), CELL_CURRENT);
        // List y 20 is content y 92, in cell 9. It has its plain colour again because Down made
        // cell 10 the current one.
        EXPECT_EQ(scrolled.At(CELLS.left + 1, CELLS.top + 20), SmokeCells::Cell(9));
        EXPECT_EQ(scrolled.At(BAR.left + 5, BAR.top + 12 + 24 + 5), THUMB);
    }

    // Holding the bar's forward arrow: a line at once, then after 400 ms and
    // every 80 ms, until the button goes up.
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, BAR.left + 5, BAR.bottom - 6);
    // The list's 72 plus one line for the press itself.
    EXPECT_EQ(scroller->GetPos(), 73);
    clock.Run(390);
    EXPECT_EQ(scroller->GetPos(), 73);
    clock.Run(10);
    EXPECT_EQ(scroller->GetPos(), 74);
    clock.Run(80);
    EXPECT_EQ(scroller->GetPos(), 75);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, BAR.left + 5, BAR.bottom - 6);
    apart();
    // The 600 ms that passed after the release would have been enough for seven more lines at 80
    // ms each, so an unchanged position shows that the repeater stopped.
    EXPECT_EQ(scroller->GetPos(), 75);

    // The dialog over the frame: the frame is disabled until it closes.
    bool dialogGone = false;
    LPaneScriptBuilder dialogScript;
    BuildDialogScript(dialogScript);
    // Stored before CreateAndShow, so that the OK callback finds the dialog as soon as it can be
    // clicked.
    g_dialog = new SmokeDialog(dialogScript.GetBytes(), frame, &dialogGone);
    ASSERT_EQ(g_dialog->CreateAndShow(), g_dialog);
    LFrameDialog* dialog = g_dialog;
    EXPECT_FALSE(frame->IsWindowEnabled());
    LPaneRoot* dialogRoot = dialog->GetRootPaneWnd();
    ASSERT_NE(dialogRoot, nullptr);
    const HWND dialogHwnd = dialogRoot->GetSafeHwnd();
    click(hwnd, CPoint(BTN_A.x + 14, BTN_A.y + 10));   // the frame takes no input now
    EXPECT_EQ(g_clicks, (std::vector<LONG>{1}));
    click(dialogHwnd, CPoint(DLG_TOGGLE.x + 10, DLG_TOGGLE.y + 10));
    EXPECT_EQ(g_dialogToggle, 1);

    {
        WindowPicture framePicture(root);
        WindowPicture dialogPicture(dialogRoot);
        ASSERT_TRUE(framePicture.Valid() && dialogPicture.Valid());
        EXPECT_EQ(dialogPicture.At(5, 5), DIALOG_BACK);
        EXPECT_EQ(dialogPicture.At(DLG_TOGGLE.x + 3, DLG_TOGGLE.y + 3), LAMP_ON);
        EXPECT_EQ(dialogPicture.At(DLG_OK.x + 3, DLG_OK.y + 3), BTN_FACE);
        // One picture of both, as they stand on the screen.
        CRect frameRect;
        CRect dialogRect;
        root->GetWindowRect(&frameRect);
        dialogRoot->GetWindowRect(&dialogRect);
        CRect all;
        // Both rectangles are in screen coordinates. Their union plus a margin of 8 becomes the
        // picture, and subtracting its left and top turns screen positions into picture positions.
        all.UnionRect(&frameRect, &dialogRect);
        all.InflateRect(8, 8);
        LGraphPortOffScr picture(nullptr, all.Size());
        panes_test::Fill(picture, RGB(128, 128, 128));
        CDC* dc = picture.GetDC();
        dc->BitBlt(frameRect.left - all.left, frameRect.top - all.top, frameRect.Width(), frameRect.Height(),
                   &framePicture.DC(), 0, 0, SRCCOPY);
        // Copied after the frame, so the dialog covers it as on the screen.
        dc->BitBlt(dialogRect.left - all.left, dialogRect.top - all.top, dialogRect.Width(), dialogRect.Height(),
                   &dialogPicture.DC(), 0, 0, SRCCOPY);
        panes_test::SaveScreenshot(picture, "smoke.png");
    }

    click(dialogHwnd, CPoint(DLG_OK.x + 14, DLG_OK.y + 10));
    // The dialog's destruction can wait for queued events, so they run before the flag is read.
    // From here on dialog and dialogRoot must not be used.
    PlatformProcessEvents();
    EXPECT_TRUE(dialogGone);
    g_dialog = nullptr;
    EXPECT_TRUE(frame->IsWindowEnabled());
    // The same click that was dropped while the dialog was open now counts, which adds the second
    // 1.
    click(hwnd, CPoint(BTN_A.x + 14, BTN_A.y + 10));
    EXPECT_EQ(g_clicks, (std::vector<LONG>{1, 1}));

    // Cleared first, so the application holds no pointer to the frame once it has closed.
    app.m_pMainWnd = nullptr;
    frame->SendMessage(WM_CLOSE);
    PlatformProcessEvents();
}
