// The image-list drag image over a window's painting, and the tool tip stub.
#include "tests/platform/gui/wnd_test_util.h"

#include "platform/commctrl.h"
#include "platform/wnd_qt.h"

using namespace wndtest;

namespace {

// Drives the drag image and the tool tip from outside and checks what a user would see. The drag
// test reads pixels from copies of a blue window with the image over it, so each step of the drag
// (enter, move, hide, show, leave) needs a fresh copy. The tip test relays hand-made mouse
// messages and counts how often the owner is asked for text.
class ImageDrag : public WndTest {};
class ToolTips : public WndTest {};

// Selects the bitmap into a temporary memory DC to read one pixel. The old object goes back in
// before returning, because a bitmap still selected into a DC cannot be deleted properly, and
// callers delete theirs right after.
COLORREF PixelOf(HBITMAP bmp, int x, int y)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(bmp));
    const COLORREF c = dc.GetPixel(x, y);
    dc.SelectObject(old);
    return c;
}

}   // namespace

TEST_F(ImageDrag, TheImageIsDrawnOverThePaintAndItsMaskColourIsTransparent)
{
    RecWnd w;
    w.On(WM_PAINT, [](RecWnd& self, WPARAM, LPARAM, LRESULT*) {
        CPaintDC dc(&self);
        CRect rc;
        self.GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(0, 0, 255));
        return true;
    });
    ASSERT_TRUE(w.Make(nullptr, RECT{0, 0, 40, 30}, WS_POPUP | WS_VISIBLE));
    // Paints the blue background now, so the later pixel checks have a known colour around the
    // image.
    PlatformFlushPaints();

    // A red 4 x 4 image with a black (transparent) top-left pixel.
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateBitmap(4, 4, 1, 32, nullptr);
    CBitmap* old = mem.SelectObject(&bmp);
    mem.FillSolidRect(0, 0, 4, 4, RGB(255, 0, 0));
    mem.SetPixel(0, 0, RGB(0, 0, 0));
    // The bitmap has to leave the DC before the image list takes it in Add.
    mem.SelectObject(old);
    CImageList list;
    ASSERT_TRUE(list.Create(4, 4, ILC_COLORDDB | ILC_MASK, 1, 1));
    ASSERT_EQ(list.Add(&bmp, RGB(0, 0, 0)), 0);

    ASSERT_TRUE(list.BeginDrag(0, CPoint(1, 1)));
    // The drag point less the hotspot gives the corner: 11 - 1 = 10. The image is 4 wide, so it
    // covers 10 to 13 and (14, 14) is the first pixel outside on the diagonal.
    ASSERT_TRUE(CImageList::DragEnter(&w, CPoint(11, 11)));   // image top-left at (10, 10)
    HBITMAP shot = PlatformCopyWindowImage(w);
    EXPECT_EQ(PixelOf(shot, 10, 10), RGB(0, 0, 255));   // transparent corner
    EXPECT_EQ(PixelOf(shot, 11, 10), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(shot, 13, 13), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(shot, 14, 14), RGB(0, 0, 255));
    EXPECT_TRUE(PlatformSaveBitmapPng(shot, PlatformScreenshotPath("wnd", "drag.png").c_str()));
    DeleteObject(shot);
    // The window's own image stays clean: a repaint does not erase the drag image either.
    EXPECT_EQ(WndQtImage(w)->pixel(12, 12) & 0xFFFFFF, 0x0000FFu);
    w.Invalidate();
    PlatformFlushPaints();

    // The corner is now (30, 20) and the image covers 30 to 33 by 20 to 23, so (32, 22) lies
    // inside it and the old spot does not.
    CImageList::DragMove(CPoint(31, 21));
    CImageList::DragShowNolock(FALSE);
    shot = PlatformCopyWindowImage(w);
    EXPECT_EQ(PixelOf(shot, 32, 22), RGB(0, 0, 255));   // hidden
    DeleteObject(shot);
    CImageList::DragShowNolock(TRUE);
    shot = PlatformCopyWindowImage(w);
    EXPECT_EQ(PixelOf(shot, 32, 22), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(shot, 12, 12), RGB(0, 0, 255));   // moved away
    DeleteObject(shot);
    CImageList::DragLeave(&w);
    CImageList::EndDrag();
    shot = PlatformCopyWindowImage(w);
    EXPECT_EQ(PixelOf(shot, 32, 22), RGB(0, 0, 255));
    DeleteObject(shot);
}

TEST_F(ToolTips, ACallbackToolAsksItsOwnerForTheTextWhenThePointerComes)
{
    RecWnd owner, tool;
    ASSERT_TRUE(owner.Make(nullptr, RECT{0, 0, 100, 100}, WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(tool.Make(&owner, RECT{0, 0, 50, 50}));
    int asked = 0;
    owner.On(WM_NOTIFY, [&](RecWnd&, WPARAM, LPARAM lp, LRESULT*) {
        auto* info = reinterpret_cast<NMTTDISPINFO*>(lp);
        if (info->hdr.code == TTN_GETDISPINFO) {
            ++asked;
            // The number in the text shows which request produced it, so a second request would be
            // visible as "tip 2".
            std::snprintf(info->szText, sizeof info->szText, "tip %d", asked);
        }
        return true;
    });
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner));
    ASSERT_TRUE(tip.AddTool(&tool, LPSTR_TEXTCALLBACK));
    EXPECT_EQ(tip.GetToolCount(), 1);
    MSG move{tool.m_hWnd, WM_MOUSEMOVE, 0, 0, 0};
    tip.RelayEvent(&move);
    EXPECT_TRUE(tip.IsTipShown());
    EXPECT_STREQ(tip.GetShownText(), "tip 1");
    tip.RelayEvent(&move);   // still over the same tool: not asked again
    EXPECT_EQ(asked, 1);
    tip.UpdateTipText("fixed", &tool);
    EXPECT_STREQ(tip.GetShownText(), "fixed");
    MSG press{tool.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0, 0};
    tip.RelayEvent(&press);
    EXPECT_FALSE(tip.IsTipShown());
    // After the press hid the tip, a move shows it again with the fixed text. UpdateTipText has
    // replaced the callback, so the owner is not asked.
    tip.RelayEvent(&move);
    EXPECT_STREQ(tip.GetShownText(), "fixed");
    tip.Pop();
    EXPECT_FALSE(tip.IsTipShown());
    tip.Activate(FALSE);
    // The same move that brought the tip back after the press must do nothing while the control is
    // inactive.
    tip.RelayEvent(&move);
    EXPECT_FALSE(tip.IsTipShown());
}
