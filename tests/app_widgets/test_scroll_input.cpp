// A skinned bar over a scroll view in a frame window, held through the
// platform's input layer: its repeats run on the test clock.
#include <gtest/gtest.h>

#include "app/CommonWidgets.h"
#include "panes/LDataStreamPane.h"
#include "panes/LWindow.h"
#include "tests/panes/input_test_util.h"
#include "tests/panes/windows_test_util.h"

namespace {

// The view shows 100 of 1000 pixels: a line is 1, a page 100.
void BuildFrameScript(LPaneScriptBuilder& s)
{
    s.Create(&LPaneFactoryOf<LPaneScrollView>, 0, 0, 100, 100).Op32(1).Op32(2);
    s.Children().Create(&LPaneFactoryOf<LPane>, 0, 0, 100, 1000).End();
    s.Create(&LPaneFactoryOf<CPaneScrollBarV>, 100, 0, 0, 100);
    LScrollListener::BindScroller(s, -1, 2);
    s.End();
}

}  // namespace

TEST(SkinnedScrollBarInput, HeldArrowAndTrackRepeatOnTheTestClock)
{
    windows_test::TestApp app;
    input_test::TestClock clock;
    LPaneScriptBuilder script;
    BuildFrameScript(script);
    auto* frame = new LFrameWnd(script.GetBytes());
    ASSERT_TRUE(frame->Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW, CRect(100, 100, 300, 300)));
    app.m_pMainWnd = frame;
    // Not resized: the bar's rule would move it with the client's edges.
    frame->ShowWindow(SW_SHOW);
    LPaneRoot* root = frame->GetRootPaneWnd();
    ASSERT_NE(root, nullptr);
    const HWND hwnd = root->GetSafeHwnd();
    LScroller* scroller = root->FindScroller(2);
    ASSERT_NE(scroller, nullptr);
    auto* bar = dynamic_cast<CPaneScrollBarV*>(root->GetFirstChild()->GetNextSibling());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetScroller(), scroller);
    ASSERT_EQ(bar->GetRootRect(), CRect(100, 0, 111, 100));

    struct Hold {
        const char* name;
        CPoint at;       // in the window
        DWORD ms;        // held for
        LONG expected;   // position when let go, from 0
    };
    const Hold holds[] = {
        // Arrows: one step at the press, the first repeat after 400 ms, then every 80.
        {"arrow, before the first repeat", CPoint(105, 95), 390, 1},
        {"arrow, the first repeat", CPoint(105, 95), 400, 2},
        {"arrow, two more", CPoint(105, 95), 560, 4},
        // Track below the thumb: a page at the press, then after 500 ms and every 200.
        {"track, before the first repeat", CPoint(105, 70), 490, 100},
        {"track, the first repeat", CPoint(105, 70), 500, 200},
        {"track, one more", CPoint(105, 70), 700, 300},
    };
    for (const Hold& h : holds) {
        SCOPED_TRACE(h.name);
        scroller->SetPos(0);
        PlatformInputMouse(hwnd, PlatformMouse::LeftDown, h.at.x, h.at.y);
        EXPECT_NE(bar->GetPressedPart(), LPaneScrollBar::PART_NONE);
        clock.Run(h.ms);
        PlatformInputMouse(hwnd, PlatformMouse::LeftUp, h.at.x, h.at.y);
        EXPECT_EQ(scroller->GetPos(), h.expected);
        EXPECT_EQ(LMouseHandler::GetActiveRepeater(), nullptr);
        clock.Run(1000);   // nothing repeats once let go; later presses are no double clicks
        EXPECT_EQ(scroller->GetPos(), h.expected);
    }

    app.m_pMainWnd = nullptr;
    frame->SendMessage(WM_CLOSE);
    PlatformProcessEvents();
}
