// Fixtures of the input and pane-window tests: a root pane window over a
// plain top-level window, panes that note what their handlers get, a test
// editor, and the test clock driving the UI periodical service.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/LDataStream.h"
#include "foundation/LPeriodical.h"
#include "panes/LCursor.h"
#include "panes/LMouseHandler.h"
#include "panes/LPaneOffScreen.h"
#include "panes/LPaneRoot.h"
#include "panes/LPopupEdit.h"
#include "platform/afxwin.h"
#include "platform/mmsystem.h"
#include "platform/testclock.h"
#include "platform/wndtest.h"

namespace input_test {

// What the handlers got, in order ("A down 3,4", "B enter", ...).
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}
inline void Note(const std::string& event)
{
    Events().push_back(event);
}
inline std::string Pt(CPoint p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}
// Rectangles, points and sizes compared as text (readable when they differ).
inline std::string Str(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
inline std::string Str(POINT p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}
inline std::string Str(SIZE s)
{
    return std::to_string(s.cx) + "x" + std::to_string(s.cy);
}
inline std::vector<std::string> Strs(const std::vector<CRect>& rects)
{
    std::vector<std::string> out;
    for (const CRect& r : rects)
        out.push_back(Str(r));
    return out;
}

// What the window shows now (its paint, a running drag image over it), row
// by row; empty when it shows nothing.
inline std::vector<COLORREF> WindowPixels(HWND hwnd, CSize size)
{
    std::vector<COLORREF> pixels;
    HBITMAP image = PlatformCopyWindowImage(hwnd);
    if (!image)
        return pixels;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), image);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            pixels.push_back(dc.GetPixel(x, y));
    ::SelectObject(dc.GetSafeHdc(), old);
    ::DeleteObject(image);
    return pixels;
}
inline COLORREF WindowPixel(HWND hwnd, int x, int y)
{
    const std::vector<COLORREF> pixels = WindowPixels(hwnd, CSize(x + 1, y + 1));
    return pixels.empty() ? CLR_INVALID : pixels.back();
}

inline std::vector<std::string> TakeEvents()
{
    std::vector<std::string> events;
    events.swap(Events());
    return events;
}

// Notes every handler call of a pane under a name.
template <class Base>
class Noting : public Base {
public:
    using Base::Base;

    std::string name;
    bool takePress = true;
    bool takeWheel = false;
    bool requestCapture = false;
    int cursorType = 0;
    std::string tip;
    std::function<void(CPoint)> onPress;
    std::function<void(CPoint)> onCaptureMove;
    std::function<bool(UINT, CPoint)> onButtonUp;

    bool OnLButtonDown(UINT, CPoint p) override
    {
        Note(name + " down " + Pt(p));
        if (requestCapture)
            this->RequestCapture();
        if (onPress)
            onPress(p);
        return takePress;
    }
    bool OnLButtonDblClk(UINT, CPoint p) override
    {
        Note(name + " dblclk " + Pt(p));
        return takePress;
    }
    bool OnLButtonUp(UINT flags, CPoint p) override
    {
        Note(name + " up " + Pt(p));
        if (onButtonUp)
            return onButtonUp(flags, p);
        return LMouseHandler::OnLButtonUp(flags, p);
    }
    bool OnRButtonDown(UINT, CPoint p) override
    {
        Note(name + " rdown " + Pt(p));
        return takePress;
    }
    void OnCaptureStart(UINT, CPoint p) override { Note(name + " capture " + Pt(p)); }
    void OnCaptureMove(UINT, CPoint p) override
    {
        Note(name + " move " + Pt(p));
        if (onCaptureMove)
            onCaptureMove(p);
    }
    void OnCaptureRelease(UINT, CPoint p) override { Note(name + " release " + Pt(p)); }
    void OnCaptureCancel() override { Note(name + " cancel"); }
    void OnCaptureEnd() override { Note(name + " end"); }
    bool OnMouseWheel(UINT, CPoint p, int, double notches) override
    {
        if (!takeWheel)
            return false;
        Note(name + " wheel " + Pt(p) + " " + std::to_string(notches));
        return true;
    }
    bool OnLButtonRepeat(UINT, CPoint p) override
    {
        Note(name + " repeat " + Pt(p));
        return true;
    }
    void OnMouseEnter() override { Note(name + " enter"); }
    void OnMouseLeave() override { Note(name + " leave"); }
    int GetCursorType(CPoint) override { return cursorType; }
    bool GetToolTipText(LVariString& text) override
    {
        if (tip.empty())
            return false;
        text = tip.c_str();
        return true;
    }
    void OnDragEnd(bool dropped) override { Note(name + (dropped ? " dropped" : " not dropped")); }
    bool OnChildLButtonDown(UINT, CPoint p, bool handled) override
    {
        Note(name + " child down " + Pt(p) + (handled ? " handled" : ""));
        return false;
    }
};

// A plain pane of one colour with a mouse handler.
class ColorHandlerPane : public LPane, public LMouseHandler {
public:
    ColorHandlerPane(LPane* parent, const RECT& rect, COLORREF color)
        : LPane(parent, rect), LMouseHandler(this), color(color)
    {
    }
    void Paint(LGraphPort* port) override { port->FillSolidRect(GetLocalRect(), color); }
    COLORREF color;
};
using HandlerPane = Noting<ColorHandlerPane>;

// An off-screen pane of one colour; its handler part notes too.
class ColorOffScreen : public LPaneOffScreen {
public:
    ColorOffScreen(LPane* parent, const RECT& rect, COLORREF color) : LPaneOffScreen(parent, rect), color(color) {}
    void Paint(LGraphPort* port) override { port->FillSolidRect(GetLocalRect(), color); }
    COLORREF color;
};
using OffScreenPane = Noting<ColorOffScreen>;

template <class P, class... Args>
P* Make(const char* name, Args&&... args)
{
    P* pane = new P(std::forward<Args>(args)...);
    pane->name = name;
    pane->OnCreated(NullDataStream);
    return pane;
}

// An open editor as the root sees it.
class TestEditor : public LPopupEdit {
public:
    void Leave() override { Note("editor leave"); }
    void Cancel() override { Note("editor cancel"); }
    bool OnMouseWheel(CPoint p, int, double) override
    {
        Note("editor wheel " + Pt(p));
        return true;
    }
    void OnCtlColor(CDC*, HBRUSH&) override {}
};

// A top-level window whose client area is filled by a root pane window.
class RootWindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;

    void SetUp() override
    {
        Events().clear();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "panes", WS_OVERLAPPED | WS_CAPTION, CRect(50, 50, 50 + kWidth, 50 + kHeight),
                                   nullptr, 0));
        RECT client;
        frame.GetClientRect(&client);
        root = new LPaneRoot(&frame, CRect(0, 0, kWidth, kHeight));
        root->OnCreated(NullDataStream);
        ASSERT_TRUE(root->GetSafeHwnd());
        frame.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        delete root;
        root = nullptr;
        frame.DestroyWindow();
        Events().clear();
    }

    HWND Hwnd() const { return root->GetSafeHwnd(); }
    LRESULT Mouse(UINT message, UINT flags, int x, int y)
    {
        return ::SendMessage(Hwnd(), message, flags, PlatformPackPoint(x, y));
    }
    // A wheel message: delta per notch 120, at a client point.
    LRESULT Wheel(int delta, int x, int y)
    {
        POINT p{x, y};
        ::ClientToScreen(Hwnd(), &p);
        return ::SendMessage(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                             PlatformPackPoint(p.x, p.y));
    }

    CWnd frame;
    LPaneRoot* root = nullptr;
};

// The platform clock and the UI periodical service under test control.
class TestClock {
public:
    TestClock()
    {
        PlatformUseTestClock(true);
        HMIPeriodicalService.SetLastTick(timeGetTime());
    }
    ~TestClock()
    {
        PlatformUseTestClock(false);
        HMIPeriodicalService.SetLastTick(timeGetTime());
    }
    // Advances in 10 ms UI ticks, as the main window's timer does.
    void Run(DWORD ms)
    {
        for (DWORD t = 0; t < ms; t += 10) {
            PlatformAdvanceClock(10);
            HMIPeriodicalService.DoTick();
        }
    }
};

}  // namespace input_test
