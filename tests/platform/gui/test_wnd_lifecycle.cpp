// Windows: creation and sizes, painting through the update region, destruction.
#include "tests/platform/gui/wnd_test_util.h"

#include "platform/wnd_qt.h"

#include <QPointer>

using namespace wndtest;

namespace {

// Follows windows from creation to destruction and checks sizes, painting and the order of
// messages. Most checks read the message log right after a call, because the messages must be sent
// before the call returns; painting is the exception and waits for PlatformProcessEvents. The
// destruction tests use windows on the heap that delete themselves, so they keep raw handles and a
// counter to look at afterwards.
class WindowLifecycle : public WndTest {};



}   // namespace

TEST_F(WindowLifecycle, CreationAndMovesSendCreateSizeAndMoveAtOnceEvenWhenHidden)
{
    RecWnd top;
    ASSERT_TRUE(top.Make(nullptr, RECT{100, 50, 500, 350}, WS_OVERLAPPEDWINDOW));   // hidden
    RecWnd child;
    // Style 0 leaves out WS_VISIBLE, so the child is hidden in its own right as well as inside a
    // hidden parent.
    ASSERT_TRUE(child.Make(&top, RECT{10, 20, 110, 70}, 0));
    EXPECT_EQ(Kinds(child, {WM_CREATE, WM_SIZE, WM_MOVE}), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_FALSE(child.IsWindowVisible());

    Log().clear();
    child.MoveWindow(30, 40, 200, 90);
    // Sent before MoveWindow returned, no event loop involved.
    auto sizes = Only({WM_SIZE}, child);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LOWORD(sizes[0].lParam), 200);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 90);
    auto moves = Only({WM_MOVE}, child);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 30);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 40);

    // Only a move: no WM_SIZE.
    Log().clear();
    // SWP_NOSIZE makes the two zeros after the position count for nothing, so the window keeps its
    // 200 by 90.
    child.SetWindowPos(nullptr, -5, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(Kinds(child, {WM_SIZE, WM_MOVE}), (std::vector<UINT>{WM_MOVE}));
    // The macro extends the sign. Read with LOWORD, -5 would come out as 65531.
    EXPECT_EQ(GET_X_LPARAM(Only({WM_MOVE}, child)[0].lParam), -5);   // signed
}

// Creates a window with the same outer rectangle for each style and derives the client area from
// the frame widths. GetWindowRect must return the outer rectangle unchanged, whatever the style.
TEST_F(WindowLifecycle, WindowRectIsTheClientPlusTheFrameItsStyleAsksFor)
{
    struct Case {
        DWORD style;
        // dx is the width on each side, so it is taken off twice, while top already includes the
        // 19 pixels of the caption.
        int dx, top, bottom;   // frame around a client area
    } const cases[] = {
        {WS_OVERLAPPEDWINDOW, 4, 4 + 19, 4},   // sizing frame and caption
        {WS_CAPTION | WS_SYSMENU, 3, 3 + 19, 3},   // fixed frame and caption
        {WS_POPUP, 0, 0, 0},
        {WS_POPUP | WS_BORDER, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        RecWnd w;
        ASSERT_TRUE(w.Make(nullptr, RECT{200, 100, 600, 400}, c.style));
        CRect client, window;
        w.GetClientRect(&client);
        w.GetWindowRect(&window);
        EXPECT_EQ(window, CRect(200, 100, 600, 400));
        // For the sizing frame this gives 400 - 8 = 392 by 300 - 23 - 4 = 273.
        EXPECT_EQ(client, CRect(0, 0, 400 - 2 * c.dx, 300 - c.top - c.bottom));
        CPoint p(0, 0);
        w.ClientToScreen(&p);
        // The client origin sits inside the frame, at (204, 123) for the sizing frame. The way
        // back must return to exactly (0, 0).
        EXPECT_EQ(p, CPoint(200 + c.dx, 100 + c.top));
        w.ScreenToClient(&p);
        EXPECT_EQ(p, CPoint(0, 0));
        w.DestroyWindow();
    }
}

TEST_F(WindowLifecycle, MinMaxInfoLimitsTheSizeOfAFramedWindow)
{
    RecWnd w;
    w.On(WM_GETMINMAXINFO, [](RecWnd&, WPARAM, LPARAM lp, LRESULT*) {
        reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = POINT{300, 200};
        return true;
    });
    ASSERT_TRUE(w.Make(nullptr, RECT{0, 0, 400, 300}, WS_OVERLAPPEDWINDOW));
    // Asks for less than the minimum on both axes, and each is raised on its own: 100 to 300
    // across and 100 to 200 down.
    w.MoveWindow(0, 0, 100, 100);
    CRect rc;
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(300, 200));
}

TEST_F(WindowLifecycle, CreateAnswerMinusOneDestroysTheWindow)
{
    int ncDestroyed = 0;
    RecWnd w;
    w.ncDestroyed = &ncDestroyed;
    // The handler has to be in place before Make, since WM_CREATE is sent from inside it.
    w.On(WM_CREATE, [](RecWnd&, WPARAM, LPARAM, LRESULT* r) {
        *r = -1;
        return true;
    });
    EXPECT_FALSE(w.Make(nullptr, RECT{0, 0, 100, 100}));
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(ncDestroyed, 1);
    // A null handle asks for the messages of all windows; w has lost its handle by now and could
    // not be used as a filter. The missing WM_SIZE shows that creation stopped at the refusal.
    EXPECT_EQ(Kinds(nullptr, {WM_CREATE, WM_DESTROY, WM_NCDESTROY, WM_SIZE}),
              (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowLifecycle, OneWmPaintCoversEveryInvalidationAndItsDcIsClippedToTheRegion)
{
    RecWnd w;
    // The handler captures this by reference, so changing it before an invalidation shows which
    // pixels the next paint touched.
    COLORREF colour = RGB(0, 0, 255);
    std::vector<CRect> clipBoxes;
    w.On(WM_PAINT, [&](RecWnd& self, WPARAM, LPARAM, LRESULT*) {
        CPaintDC dc(&self);
        CRect box;
        dc.GetClipBox(&box);
        clipBoxes.push_back(box);
        CRect all;
        self.GetClientRect(&all);
        dc.FillSolidRect(&all, colour);   // the clip keeps it to the update region
        return true;
    });
    ASSERT_TRUE(w.Make(nullptr, RECT{0, 0, 40, 30}, WS_POPUP | WS_VISIBLE));
    PlatformProcessEvents();
    ASSERT_EQ(clipBoxes.size(), 1u);
    EXPECT_EQ(clipBoxes[0], CRect(0, 0, 40, 30));

    colour = RGB(255, 0, 0);
    clipBoxes.clear();
    w.InvalidateRect(CRect(2, 2, 6, 6), FALSE);
    w.InvalidateRect(CRect(20, 10, 30, 20), FALSE);
    PlatformProcessEvents();
    ASSERT_EQ(clipBoxes.size(), 1u);   // coalesced
    // The clip box is the smallest rectangle around both parts: left and top from the first, right
    // and bottom from the second.
    EXPECT_EQ(clipBoxes[0], CRect(2, 2, 30, 20));

    const QImage* img = WndQtImage(w);
    ASSERT_NE(img, nullptr);
    // Drops the alpha byte so that only the colour is compared.
    auto at = [&](int x, int y) { return img->pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(2, 2), 0xFF0000u);
    EXPECT_EQ(at(5, 5), 0xFF0000u);
    EXPECT_EQ(at(25, 15), 0xFF0000u);
    EXPECT_EQ(at(10, 8), 0x0000FFu);   // inside the bounding box, outside the region
    // Right and bottom edges are exclusive, so a rectangle ending at 6 paints up to 5.
    EXPECT_EQ(at(6, 6), 0x0000FFu);
    EXPECT_EQ(at(35, 25), 0x0000FFu);

    // Hidden windows keep their update region until shown.
    clipBoxes.clear();
    w.ShowWindow(SW_HIDE);
    w.Invalidate();
    PlatformProcessEvents();
    // Invalidating a hidden window must not paint it, but the request is kept and answered by a
    // single paint once it is shown.
    EXPECT_TRUE(clipBoxes.empty());
    w.ShowWindow(SW_SHOWNA);
    PlatformProcessEvents();
    EXPECT_EQ(clipBoxes.size(), 1u);

    HBITMAP shot = PlatformCopyWindowImage(w);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(PlatformSaveBitmapPng(shot, PlatformScreenshotPath("wnd", "update_region.png").c_str()));
    // The copy belongs to the caller and has to be deleted here.
    DeleteObject(shot);
}

// Builds a window with a child, a grandchild and an owned dialog, and destroys it from a handler
// of the child. All four objects delete themselves on the way, including the one whose handler is
// still running.
TEST_F(WindowLifecycle, DestroyRunsParentFirstThenChildrenThenNcDestroyChildrenFirst)
{
    int ncDestroyed = 0;
    auto* top = new RecWnd;
    top->deleteOnNcDestroy = true;
    top->ncDestroyed = &ncDestroyed;
    ASSERT_TRUE(top->Make(nullptr, RECT{0, 0, 200, 200}, WS_POPUP | WS_VISIBLE));
    auto* child = new RecWnd;
    child->deleteOnNcDestroy = true;
    child->ncDestroyed = &ncDestroyed;
    ASSERT_TRUE(child->Make(top, RECT{0, 0, 50, 50}));
    auto* grandchild = new RecWnd;
    grandchild->deleteOnNcDestroy = true;
    grandchild->ncDestroyed = &ncDestroyed;
    ASSERT_TRUE(grandchild->Make(child, RECT{0, 0, 10, 10}));
    auto* owned = new RecWnd;   // a dialog it owns (a top-level window with it as owner)
    owned->deleteOnNcDestroy = true;
    owned->ncDestroyed = &ncDestroyed;
    ASSERT_TRUE(owned->CreateEx(0, nullptr, "owned", WS_POPUP, RECT{0, 0, 10, 10}, top, 0));
    // Handles are taken while the objects exist; after the destruction the pointers are dangling
    // and only these may be used.
    const HWND t = *top, c = *child, g = *grandchild, o = *owned;

    Log().clear();
    // From the child's own handler: the child destroys its whole top-level window.
    child->On(WM_APP, [](RecWnd& self, WPARAM, LPARAM, LRESULT*) {
        self.GetParent()->DestroyWindow();
        return true;
    });
    ::SendMessage(c, WM_APP, 0, 0);
    EXPECT_EQ(ncDestroyed, 4);
    for (HWND h : {t, c, g, o})
        EXPECT_FALSE(IsWindow(h));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Rec& r : Only({WM_DESTROY, WM_NCDESTROY}))
        order.emplace_back(r.hwnd, r.message);
    // The owned dialog goes completely before its owner starts. Then WM_DESTROY runs down from
    // parent to child, and WM_NCDESTROY comes back up, so a parent outlives its children.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{o, WM_DESTROY},
                                                         {o, WM_NCDESTROY},
                                                         {t, WM_DESTROY},
                                                         {c, WM_DESTROY},
                                                         {g, WM_DESTROY},
                                                         {g, WM_NCDESTROY},
                                                         {c, WM_NCDESTROY},
                                                         {t, WM_NCDESTROY}}));
    // Posting to a dead handle must be refused, and running the events after it checks that
    // nothing left in the queue reaches the deleted objects.
    EXPECT_FALSE(PostMessage(t, WM_APP, 0, 0));
    PlatformProcessEvents();
}

TEST_F(WindowLifecycle, AWindowDestroyedByItsOwnInputHandlerGetsNothingMore)
{
    auto* w = new RecWnd;
    w->deleteOnNcDestroy = true;
    w->On(WM_LBUTTONDOWN, [](RecWnd& self, WPARAM, LPARAM, LRESULT*) {
        // Nothing after this call may touch self.
        self.DestroyWindow();   // deletes the object, too
        return true;
    });
    w->On(WM_KEYDOWN, [](RecWnd& self, WPARAM, LPARAM, LRESULT*) {
        self.DestroyWindow();
        return true;
    });
    ASSERT_TRUE(w->Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP | WS_VISIBLE));
    HWND h = *w;
    // A QPointer turns null when its widget is deleted, so it shows when Qt's side really goes.
    QPointer<QWidget> widget = WndQtWidget(h);
    ASSERT_TRUE(PlatformInputMouse(h, PlatformMouse::LeftDown, 5, 5));
    EXPECT_FALSE(IsWindow(h));
    // The handle is dead, so the release that would follow the press finds no window and reports
    // failure.
    EXPECT_FALSE(PlatformInputMouse(h, PlatformMouse::LeftUp, 5, 5));
    EXPECT_TRUE(widget);   // Qt was delivering its event: it goes later
    // Running the event loop carries out the delayed deletion of the widget.
    PlatformProcessEvents();
    EXPECT_FALSE(widget);

    // A key whose WM_KEYDOWN destroys the window gets no WM_CHAR.
    w = new RecWnd;
    w->deleteOnNcDestroy = true;
    w->On(WM_KEYDOWN, [](RecWnd& self, WPARAM, LPARAM, LRESULT*) {
        self.DestroyWindow();
        return true;
    });
    ASSERT_TRUE(w->Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP | WS_VISIBLE));
    h = *w;
    Log().clear();
    // The press itself is delivered and reports success, although its handler destroys the window.
    // The character that would follow has to be dropped, as there is no window left to receive it.
    ASSERT_TRUE(PlatformInputKey('A', true, 0, false, h));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_TRUE(Only({WM_CHAR}).empty());
    EXPECT_FALSE(PlatformInputKey('A', false, 0, false, h));
}
