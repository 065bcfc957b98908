// Panes in a real (offscreen) window: the paint port of WM_PAINT and the
// tool tip of a pane tree.
#include <functional>
#include <map>

#include "panes/LGraphPortOnPaint.h"
#include "panes/LPane.h"
#include "panes/LTextFont.h"
#include "panes/LToolTip.h"
#include "panes_test_util.h"
#include "platform/wndtest.h"

using namespace panes_test;

namespace {

// A window whose messages can be taken over one by one.
class HookWnd : public CWnd {
public:
    ~HookWnd() override
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }
    bool Make(const RECT& rect)
    {
        return CreateEx(0, nullptr, "panes", WS_POPUP | WS_VISIBLE, rect, nullptr, 0) != FALSE;
    }
    std::map<UINT, std::function<void()>> hooks;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        auto it = hooks.find(message);
        if (it != hooks.end()) {
            auto hook = it->second;
            hook();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Paints a letter over its fill, so transparent text shows the fill between strokes.
class LetterPane : public SpyPane {
public:
    using SpyPane::SpyPane;
    void Paint(LGraphPort* port) override
    {
        SpyPane::Paint(port);
        port->SetColors(RGB(255, 255, 255), port->GetBkColor());
        port->MoveTo(0, 0);
        port->DrawText("H");
    }
};

COLORREF WindowPixel(HWND hwnd, int x, int y)
{
    HBITMAP shot = PlatformCopyWindowImage(hwnd);
    if (!shot)
        return CLR_INVALID;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc.GetSafeHdc(), shot);
    const COLORREF c = dc.GetPixel(x, y);
    ::SelectObject(dc.GetSafeHdc(), previous);
    ::DeleteObject(shot);
    return c;
}

}  // namespace

TEST(PaintPort, PanesPaintIntoTheWindowDuringItsPaint)
{
    HookWnd wnd;
    SpyPane tree(CRect(0, 0, 40, 30));
    tree.SetColor(RGB(0, 0, 255));
    auto* child = new LetterPane(&tree, CRect(10, 10, 20, 20), RGB(255, 0, 0));
    COLORREF paintBack = 0;
    wnd.hooks[WM_PAINT] = [&] {
        LGraphPortOnPaint port(&wnd);
        paintBack = port.GetBkColor();
        tree.SetGraphPortTree(&port);
        tree.Redraw();
        tree.SetGraphPortTree(nullptr);
    };
    ASSERT_TRUE(wnd.Make(RECT{0, 0, 40, 30}));
    PlatformProcessEvents();
    EXPECT_EQ(paintBack, CLR_NONE);
    EXPECT_EQ(child->paints, 1);
    EXPECT_EQ(WindowPixel(wnd.GetSafeHwnd(), 2, 2), RGB(0, 0, 255));
    EXPECT_EQ(WindowPixel(wnd.GetSafeHwnd(), 19, 19), RGB(255, 0, 0));
    EXPECT_EQ(WindowPixel(wnd.GetSafeHwnd(), 20, 20), RGB(0, 0, 255));
    // "H" in the 8-pixel font: strokes in columns 1 and 5, the fill between them.
    EXPECT_EQ(WindowPixel(wnd.GetSafeHwnd(), 11, 13), RGB(255, 255, 255));
    EXPECT_EQ(WindowPixel(wnd.GetSafeHwnd(), 13, 12), RGB(255, 0, 0));
    HBITMAP shot = PlatformCopyWindowImage(wnd.GetSafeHwnd());
    ASSERT_NE(shot, nullptr);
#ifndef PANES_TEST_TSAN
    PlatformSaveBitmapPng(shot, PlatformScreenshotPath("panes", "paint_port.png").c_str());
#endif
    ::DeleteObject(shot);
}

namespace {

// The top pane of a tree hosted by a window; the root object itself is
// never looked into by the tool tip, only whether there is one.
class HostedPane : public LPane {
public:
    explicit HostedPane(CWnd* host) : LPane(CRect(0, 0, 100, 100)), m_host(host)
    {
        static int rootToken;
        SetRootField(reinterpret_cast<LPaneRoot*>(&rootToken));
    }
    CWnd* GetHostWnd() const override { return m_host; }
    CWnd* m_host;
};

}  // namespace

TEST(PaneToolTip, ShowsItsTextOverTheHostWindowAndHidesIt)
{
    LPane loose(CRect(0, 0, 10, 10));
    LToolTip orphan(&loose);
    orphan.SetShown(true);   // no root: nothing
    EXPECT_FALSE(orphan.IsCreated());

    HookWnd wnd;
    ASSERT_TRUE(wnd.Make(RECT{0, 0, 100, 100}));
    HostedPane root(nullptr);
    auto* owner = new LPane(&root, CRect(10, 10, 50, 50));
    LObjLinkerAnchor shown;
    LToolTip tip(owner, &shown);
    tip.SetTipText("Gain");
    tip.SetShown(true);   // no host window yet: no tip window, tried again next time
    EXPECT_FALSE(tip.IsCreated());
    EXPECT_FALSE(tip.IsShown());

    root.m_host = &wnd;
    wnd.hooks[WM_MOUSEMOVE] = [&] { tip.SetShown(true); };
    ASSERT_TRUE(PlatformInputMouse(wnd.GetSafeHwnd(), PlatformMouse::Move, 20, 20));
    PlatformProcessEvents();
    EXPECT_TRUE(tip.IsCreated());
    EXPECT_TRUE(tip.IsShown());
    EXPECT_EQ(shown.GetCount(), 1);
    EXPECT_TRUE(tip.IsTipShown());
    EXPECT_STREQ(tip.GetShownText(), "Gain");

    tip.SetShown(false);
    EXPECT_FALSE(tip.IsShown());
    EXPECT_FALSE(tip.IsTipShown());
    EXPECT_TRUE(shown.IsEmpty());
    wnd.hooks.clear();
}
