// Root pane windows and off-screen panes: what the window shows is its
// buffer, a change deep in nested buffers climbs as a rectangle, a full
// repaint flushes once, the root's buffer only grows, and a root takes its
// tree down before the parts the tree leans on.
#include "input_test_util.h"

#include "platform/gui.h"

using namespace input_test;

namespace {

// Fills its whole area with a public colour, so a test can change the field, redraw, and look for
// the new colour in each buffer on the way up.
class ColorPane : public LPane {
public:
    ColorPane(LPane* parent, const RECT& rect, COLORREF color) : LPane(parent, rect), color(color) {}
    void Paint(LGraphPort* port) override { port->FillSolidRect(GetLocalRect(), color); }
    COLORREF color;
};

// Counts the rectangles its buffer flushes on to the parent.
class CountingOffScreen : public ColorOffScreen {
public:
    using ColorOffScreen::ColorOffScreen;
    // The rectangle is noted in this pane's own coordinates before it is passed on, so each nested
    // buffer's list shows the same change at its own offset.
    void RedrawRect(const RECT& rect, bool throughParent) override
    {
        flushes.push_back(CRect(rect));
        ColorOffScreen::RedrawRect(rect, throughParent);
    }
    std::vector<CRect> flushes;
};

// Panes made with new do not come from a script, so the creation call is made here by hand, once
// the constructor is done and the object has its full type. The parent is among the arguments.
template <class P, class... Args>
P* Build(Args&&... args)
{
    P* pane = new P(std::forward<Args>(args)...);
    pane->OnCreated(NullDataStream);
    return pane;
}

// Goes row by row, so pixel (x, y) sits at index y * size.cx + x. The tests index and compare the
// window's pixels in the same order.
std::vector<COLORREF> PortPixels(LGraphPort* port, CSize size)
{
    std::vector<COLORREF> pixels;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            pixels.push_back(port->GetDC()->GetPixel(x, y));
    return pixels;
}

// Only asks for the area waiting to be painted; FALSE keeps the background from being erased. With
// nothing waiting the result is the empty rectangle, which the tests see as 0,0,0,0.
CRect UpdateRect(HWND hwnd)
{
    CRect r;
    if (!::GetUpdateRect(hwnd, &r, FALSE))
        return CRect();
    return r;
}

}  // namespace

// The offsets add up through the buffers: the leaf's corner lies at 10+50+10 = 70 across and
// 10+5+10 = 25 down in the root.
TEST_F(RootWindowTest, TheWindowShowsItsBufferAfterAChangeDeepInNestedOffScreenPanes)
{
    auto* o1 = Build<ColorOffScreen>(root, CRect(10, 10, 190, 110), RGB(60, 60, 60));
    auto* o2 = Build<ColorOffScreen>(o1, CRect(50, 5, 170, 95), RGB(0, 0, 160));
    auto* leaf = Build<ColorPane>(o2, CRect(10, 10, 50, 50), RGB(0, 200, 0));
    root->Redraw();
    PlatformFlushPaints();
    const CSize size(kWidth, kHeight);
    ASSERT_EQ(WindowPixels(Hwnd(), size), PortPixels(root->GetBufferPort(), size));
    EXPECT_EQ(root->GetBufferPort()->GetDC()->GetPixel(80, 30), RGB(0, 200, 0));

    // A change three buffers down: only its rectangle is invalidated.
    leaf->color = RGB(220, 0, 0);
    // The buffers take the new colour at once, but the window is only marked for painting. The
    // update rectangle must therefore be read before the paints are flushed.
    leaf->Redraw();
    EXPECT_EQ(Str(UpdateRect(Hwnd())), "70,25,110,65");
    // In the middle buffer the leaf starts at 60,15, so 70,20 is inside it.
    EXPECT_EQ(o1->GetBufferPort()->GetDC()->GetPixel(70, 20), RGB(220, 0, 0)) << "the middle buffer took the change";
    PlatformFlushPaints();
    EXPECT_EQ(Str(UpdateRect(Hwnd())), "0,0,0,0");
    const std::vector<COLORREF> shown = WindowPixels(Hwnd(), size);
    EXPECT_EQ(shown, PortPixels(root->GetBufferPort(), size));
    ASSERT_EQ(shown.size(), size_t(kWidth * kHeight));
    EXPECT_EQ(shown[30 * kWidth + 80], RGB(220, 0, 0));
    // Column 65 lies in the inner buffer, which starts at 60, but left of the leaf, which starts
    // at 70.
    EXPECT_EQ(shown[30 * kWidth + 65], RGB(0, 0, 160));
    EXPECT_EQ(shown[5 * kWidth + 5], RGB(0, 0, 0)) << "the root paints nothing of its own";

    HBITMAP image = PlatformCopyWindowImage(Hwnd());
    PlatformSaveBitmapPng(image, PlatformScreenshotPath("panes", "root_nested_offscreen.png").c_str());
    ::DeleteObject(image);
}

TEST_F(RootWindowTest, AFullRepaintOfABufferFlushesOnceForTheWholeSubtree)
{
    auto* outer = Build<CountingOffScreen>(root, CRect(10, 10, 190, 110), RGB(60, 60, 60));
    auto* inner = Build<CountingOffScreen>(outer, CRect(20, 20, 140, 80), RGB(0, 0, 160));
    Build<ColorPane>(inner, CRect(0, 0, 30, 30), RGB(200, 0, 0));
    Build<ColorPane>(inner, CRect(40, 0, 70, 30), RGB(0, 200, 0));
    Build<ColorPane>(inner, CRect(80, 10, 110, 50), RGB(200, 200, 0));
    root->Redraw();
    PlatformFlushPaints();
    // Building and the first redraw have flushed already; clearing both lists leaves just what
    // DrawTree causes.
    outer->flushes.clear();
    inner->flushes.clear();

    // Three children are painted, yet one rectangle goes up. It is 0,0,120,60 in the inner pane,
    // 20,20 further on in the outer one, and another 10,10 further on in the root, giving
    // 30,30,150,90.
    inner->DrawTree();
    EXPECT_EQ(Strs(inner->flushes), (std::vector<std::string>{"0,0,120,60"}));
    EXPECT_EQ(Strs(outer->flushes), (std::vector<std::string>{"20,20,140,80"}));
    EXPECT_EQ(Str(UpdateRect(Hwnd())), "30,30,150,90");

    // A dirty buffer brought up to date is copied on once, whole.
    PlatformFlushPaints();
    outer->flushes.clear();
    inner->flushes.clear();
    inner->SetDirty();
    inner->Draw();
    EXPECT_EQ(Strs(inner->flushes), (std::vector<std::string>{"0,0,120,60"}));
    EXPECT_EQ(Strs(outer->flushes), (std::vector<std::string>{"20,20,140,80"}));

    // The pixels are those of the panes.
    LGraphPort* port = root->GetBufferPort();
    // The inner buffer begins at 30,30 in the root, so its children start at columns 30, 70 and
    // 110. Column 145 is past the last child and shows the inner fill; 155 is past the inner edge
    // at 150 and shows the outer one.
    EXPECT_EQ(port->GetDC()->GetPixel(35, 35), RGB(200, 0, 0));
    EXPECT_EQ(port->GetDC()->GetPixel(75, 35), RGB(0, 200, 0));
    EXPECT_EQ(port->GetDC()->GetPixel(115, 75), RGB(200, 200, 0));
    EXPECT_EQ(port->GetDC()->GetPixel(145, 85), RGB(0, 0, 160));
    EXPECT_EQ(port->GetDC()->GetPixel(155, 85), RGB(60, 60, 60));
}

TEST_F(RootWindowTest, TheRootsBufferGrowsWithItAndNeverShrinks)
{
    auto* far = Build<ColorPane>(root, CRect(250, 150, 280, 180), RGB(0, 200, 0));
    root->SetRect(CRect(0, 0, 300, 200), false);
    EXPECT_EQ(Str(root->GetBufferPort()->GetBitmapSize()), "300x200");
    EXPECT_EQ(Str(far->GetVisibleRect()), "0,0,30,30") << "children see the grown buffer";
    PlatformFlushPaints();
    EXPECT_EQ(root->GetBufferPort()->GetDC()->GetPixel(260, 160), RGB(0, 200, 0));

    root->SetRect(CRect(0, 0, 100, 80), false);
    // The bitmap stays at its largest size, while GetBufferSize reports the 100 by 80 part now in
    // use. Code that needs the current extent must not take it from the bitmap.
    EXPECT_EQ(Str(root->GetBufferPort()->GetBitmapSize()), "300x200");
    EXPECT_EQ(Str(root->GetBufferSize()), "100x80");
    RECT client;
    ::GetClientRect(Hwnd(), &client);
    EXPECT_EQ(Str(client), "0,0,100,80") << "the window follows the pane";
}

TEST_F(RootWindowTest, ARootTakesItsTreeDownWhileTheBridgesGroupAndStateStillStand)
{
    struct Watched : public LPane, public LMouseHandler, public LCursor {
        Watched(LPane* parent, const RECT& rect) : LPane(parent, rect), LMouseHandler(this), LCursor(this) {}
        // Runs while the tree comes down and notes whether the bridge and the mouse group can
        // still be reached at that moment. A wrong order of teardown would show up as "gone".
        ~Watched() override
        {
            Note(std::string("bridge ") + (GetBridge() ? "there" : "gone") + ", group " +
                 (GetGroup() ? "there" : "gone"));
        }
        using LPane::Redraw;
    };
    TestClock clock;
    auto* o1 = Build<OffScreenPane>(root, CRect(10, 10, 190, 110), RGB(60, 60, 60));
    o1->name = "O1";
    auto* o2 = Build<OffScreenPane>(o1, CRect(10, 10, 100, 80), RGB(0, 0, 160));
    o2->name = "O2";
    // In root coordinates this pane covers 25,25 to 60,60, so the mouse move to 30,30 makes it the
    // hover handler.
    auto* deep = new Watched(o2, CRect(5, 5, 40, 40));
    auto* top = new Watched(root, CRect(150, 5, 190, 10));
    // Covers 70,25 to 100,60 in the root, so the press at 75,30 lands here, takes the capture and
    // starts a repeater.
    auto* holder = Make<HandlerPane>("H", o2, CRect(50, 5, 80, 40), RGB(200, 0, 0));
    holder->requestCapture = true;
    holder->onPress = [holder](CPoint) { LMouseHandler::SetActiveRepeater(new LMouseRepeatLBtn(holder, 100, 50)); };
    ASSERT_TRUE(root->SetFocusCursor(deep));
    Mouse(WM_MOUSEMOVE, 0, 30, 30);
    ASSERT_EQ(LMouseHandler::GetHoverHandler(), deep);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 75, 30);
    ASSERT_EQ(LMouseHandler::GetCaptureHolder(), holder);
    TestEditor editor;
    editor.SetRoot(root);
    root->SetActivePopupEdit(&editor);
    (void)top;
    // An off-screen pane deleted as it is (not through Destroy) takes its children first too.
    auto* o3 = Build<OffScreenPane>(root, CRect(150, 60, 190, 100), RGB(0, 0, 60));
    new Watched(o3, CRect(0, 0, 10, 10));
    // Drops the notes of the mouse input, so the next list holds destructor notes alone.
    TakeEvents();
    delete o3;
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"bridge there, group there"}));

    delete root;
    // The pointer belongs to the fixture, which must not be left with a deleted root.
    root = nullptr;
    // Two notes, for deep and top; the watched pane under o3 went earlier with its parent.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"bridge there, group there", "bridge there, group there"}));
    EXPECT_EQ(LMouseHandler::GetCaptureHolder(), nullptr);
    EXPECT_EQ(LMouseHandler::GetHoverHandler(), nullptr);
    EXPECT_EQ(LMouseHandler::GetActiveRepeater(), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
    // The editor is a local object and outlives the root, so it must no longer point to it.
    EXPECT_EQ(editor.GetRoot(), nullptr);
    // Lets time run on after the teardown, when neither the repeater nor a pane of the deleted
    // tree may still be called.
    clock.Run(300);
}
