// Mouse input of a root pane window: hit testing through nested off-screen
// panes, capture and its loss, hover, repeat on the test clock, the wheel
// chain, the open editor on presses, image drags and cursor shapes.
#include "input_test_util.h"

#include "panes/LToolTip.h"

#include <algorithm>

using namespace input_test;

namespace {

// Matches part anywhere in the text and keeps the order of the events. So "dropped" also lets "A
// not dropped" through, and " d" lets through "B down" and "B dblclk" but not "B up" or "A enter".
std::vector<std::string> Only(const std::vector<std::string>& events, const std::string& part)
{
    std::vector<std::string> out;
    for (const std::string& e : events)
        if (e.find(part) != std::string::npos)
            out.push_back(e);
    return out;
}

// Two panes side by side on the root.
class TwoPanesTest : public RootWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because root is handed to the panes as their parent
        // right after it.
        RootWindowTest::SetUp();
        // The corners give the local points the tests expect: window point 20,20 is 10,10 in A,
        // and 120,20 is 20,10 in B. The gap between x 60 and 100, and the area below y 60, belong
        // to neither pane.
        a = Make<HandlerPane>("A", root, CRect(10, 10, 60, 60), RGB(200, 0, 0));
        b = Make<HandlerPane>("B", root, CRect(100, 10, 150, 60), RGB(0, 200, 0));
    }
    HandlerPane* a = nullptr;
    HandlerPane* b = nullptr;
};

// Off-screen panes two deep, with overlapping, hidden and clipped children.
//   O1 (10,10)-(190,110) in the window: H1, O2 at (50,5) 120 x 90 in O1
//   O2: H2 (10,10,50,50), H3 (40,40,100,80) made later, HX hidden, HC
//       (100,60,140,100) reaching out of O2
class NestedTest : public RootWindowTest {
protected:
    void SetUp() override
    {
        // The tests add up the corners made here. O2 starts at 10+50, 10+5 = 60,15 in the window,
        // H2 at 70,25 and H3 at 100,55. The creation order counts as well: H3 has to come after H2
        // to win the area they share.
        RootWindowTest::SetUp();
        o1 = Make<OffScreenPane>("O1", root, CRect(10, 10, 190, 110), RGB(40, 40, 40));
        h1 = Make<HandlerPane>("H1", o1, CRect(5, 5, 45, 45), RGB(200, 0, 0));
        o2 = Make<OffScreenPane>("O2", o1, CRect(50, 5, 170, 95), RGB(0, 0, 120));
        h2 = Make<HandlerPane>("H2", o2, CRect(10, 10, 50, 50), RGB(0, 200, 0));
        h3 = Make<HandlerPane>("H3", o2, CRect(40, 40, 100, 80), RGB(0, 200, 200));
        hx = Make<HandlerPane>("HX", o2, CRect(60, 10, 100, 30), RGB(200, 200, 0));
        hx->Show(false);
        hc = Make<HandlerPane>("HC", o2, CRect(100, 60, 140, 100), RGB(200, 0, 200));
    }
    OffScreenPane* o1 = nullptr;
    OffScreenPane* o2 = nullptr;
    HandlerPane* h1 = nullptr;
    HandlerPane* h2 = nullptr;
    HandlerPane* h3 = nullptr;
    HandlerPane* hx = nullptr;
    HandlerPane* hc = nullptr;
};

}  // namespace

TEST_F(NestedTest, APressGoesToTheHandlerUnderItThroughNestedOffScreenPanes)
{
    struct Row {
        int x, y;
        const char* expected;   // first event of the press, or none
    };
    // Each point is a window point, and the expected text holds the local one. At 105,60 the point
    // is 45,45 in O2, which lies in both H2 and H3, and H3 starts at 40,40, hence 5,5. At 185,80
    // HC would reach to x 200, but O2 ends at 180, so O1 gets the press at 175,70.
    const Row rows[] = {
        {20, 20, "H1 down 5,5"},
        {12, 80, "O1 down 2,70"},      // O1 itself, outside its children
        {75, 30, "H2 down 5,5"},
        {105, 60, "H3 down 5,5"},    // H2 and H3 overlap: the later one
        {130, 30, "O2 down 70,15"},    // the hidden pane takes nothing
        {170, 80, "HC down 10,5"},
        {185, 80, "O1 down 175,70"},   // HC's part outside O2 is clipped away
        {195, 80, nullptr},            // outside O1: no handler
    };
    for (const Row& row : rows) {
        // Drops whatever is left from the set-up or the row before, so that the first event below
        // belongs to this press.
        TakeEvents();
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, row.x, row.y);
        Mouse(WM_LBUTTONUP, 0, row.x, row.y);
        const std::vector<std::string> events = TakeEvents();
        if (row.expected) {
            // Stops the test here when nothing came, because front() on an empty vector is
            // undefined.
            ASSERT_FALSE(events.empty()) << row.x << "," << row.y;
            EXPECT_EQ(events.front(), row.expected);
        } else {
            // The text after the check is built only when the check fails, so front() is reached
            // only with an event to show.
            EXPECT_TRUE(events.empty()) << row.x << "," << row.y << ": " << events.front();
        }
    }
    // Local and window points convert back and forth through both buffers.
    EXPECT_EQ(Str(h2->PointToLocal(CPoint(75, 30))), "5,5");
    // Adds the corners on the way up: 5,5 in H2 plus 10,10 in O2 plus 50,5 in O1 plus 10,10 in the
    // window makes 75,30.
    EXPECT_EQ(Str(h2->PointToWindow(CPoint(5, 5))), "75,30");
    EXPECT_EQ(Str(o2->PointToWindow(CPoint(0, 0))), "60,15");
}

TEST_F(NestedTest, ARefusedPressGoesToNobodyElseAndObserversHearOfIt)
{
    // The point lies over H2 and inside O2 and O1 too, so a search that went on after the refusal
    // would show up as a second event.
    h3->takePress = false;
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 105, 60);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"H3 down 5,5"}));
    Mouse(WM_LBUTTONUP, 0, 105, 60);

    LMouseHandler::SetObserverInSubtree(o1, o1);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 75, 30);
    // The handler hears of the press at its own local point, while the observer is told the window
    // point and whether the press was handled. The observer's event comes after the handler's.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"H2 down 5,5", "O1 child down 75,30 handled"}));
    Mouse(WM_LBUTTONUP, 0, 75, 30);
    LMouseHandler::ClearObserverInSubtree(o1, o1);
    // H2 lies two levels below O1, so this shows that clearing reaches the whole depth and not
    // just the direct children.
    EXPECT_EQ(h2->GetObserver(), nullptr);
}

TEST_F(TwoPanesTest, AReleaseOverAnotherPaneGoesToTheCaptureHolder)
{
    // With this set A asks for the capture during the press, and the capture starts once the press
    // has been handled: "A down" comes before "A capture".
    a->requestCapture = true;
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    EXPECT_EQ(::GetCapture(), Hwnd());
    EXPECT_EQ(LMouseHandler::GetCaptureHolder(), a);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, 120, 20);
    Mouse(WM_LBUTTONUP, 0, 120, 20);
    // The holder's points stay relative to its own corner even outside its rectangle: 120 - 10 =
    // 110. B is entered during the capture because no move came before the press, so A never had
    // the hover to keep.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"A down 10,10", "A capture 10,10", "A move 110,10", "B enter",
                                                      "A up 110,10", "A release 110,10", "A end"}));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(LMouseHandler::GetCaptureHolder(), nullptr);

    // Without a capture a release reaches nobody.
    Mouse(WM_LBUTTONUP, 0, 20, 20);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TwoPanesTest, ALostCaptureCancelsAndEndsIt)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPED, CRect(300, 50, 400, 150), nullptr, 0));
    struct Row {
        const char* how;
        std::function<void()> lose;
    };
    // Three ways to lose the capture without a button release. They must look the same to the
    // holder: a cancel, then the end, with no release event.
    const Row rows[] = {
        {"released", [] { ::ReleaseCapture(); }},
        {"taken by another window", [&] { other.SetCapture(); }},
        {"window hidden", [&] { root->ShowWindow(SW_HIDE); }},
    };
    a->requestCapture = true;
    for (const Row& row : rows) {
        // The last row hides the window, so it is shown again before a press. The events this may
        // cause are dropped before the press is made.
        root->ShowWindow(SW_SHOW);
        TakeEvents();
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
        ASSERT_EQ(LMouseHandler::GetCaptureHolder(), a) << row.how;
        row.lose();
        EXPECT_EQ(LMouseHandler::GetCaptureHolder(), nullptr) << row.how;
        // The button comes up after the capture is gone. The list below must not grow by an "A
        // up", since a release without a capture has no receiver.
        Mouse(WM_LBUTTONUP, 0, 20, 20);
        EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"A down 10,10", "A capture 10,10", "A cancel", "A end"}))
            << row.how;
        ::ReleaseCapture();
    }
    root->ShowWindow(SW_SHOW);

    // A new capture cancels the running one first.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    TakeEvents();
    // Starts B's capture by hand, without a press. A is told of its cancel and end before B hears
    // that it holds the capture, so there are never two holders at once. The point 1,1 reaches B
    // unchanged, though B's corner is at 100,10.
    b->RequestCapture();
    LMouseHandler::BeginRequestedCapture(CPoint(1, 1), MK_LBUTTON);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"A cancel", "A end", "B capture 1,1"}));
    EXPECT_EQ(LMouseHandler::GetCaptureHolder(), b);
    // Ends B's capture before the test leaves, since the holder is kept statically and not in the
    // fixture.
    Mouse(WM_LBUTTONUP, 0, 120, 20);
    other.DestroyWindow();
}

TEST_F(TwoPanesTest, TheHoverFollowsThePointerAndStaysWhenItLeavesTheWindow)
{
    b->tip = "bee";
    Mouse(WM_MOUSEMOVE, 0, 20, 20);
    Mouse(WM_MOUSEMOVE, 0, 30, 30);   // still over A
    Mouse(WM_MOUSEMOVE, 0, 120, 20);
    Mouse(WM_MOUSEMOVE, 0, 80, 80);   // over no pane
    Mouse(WM_MOUSEMOVE, 0, 120, 20);
    // Five moves make five events, but not one each: the second move stays in A and adds nothing,
    // and the third makes two, the leave of A before the enter of B. The move to 80,80 leaves B
    // without entering another pane.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"A enter", "A leave", "B enter", "B leave", "B enter"}));
    EXPECT_EQ(LMouseHandler::GetHoverHandler(), b);
    // The hover handler's tip shows in the root's tool tip.
    ASSERT_NE(root->GetToolTip(), nullptr);
    EXPECT_TRUE(root->GetToolTip()->IsShown());
    EXPECT_STREQ(root->GetToolTip()->GetTipText(), "bee");

    // The pointer goes over another window: nothing tells the root.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPED | WS_VISIBLE, CRect(300, 50, 400, 150), nullptr, 0));
    // A real move aimed at the other window, so the root gets no message it could clear the hover
    // from.
    PlatformInputMouse(other.GetSafeHwnd(), PlatformMouse::Move, 10, 10);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(LMouseHandler::GetHoverHandler(), b);
    other.DestroyWindow();

    // The capture holder keeps the hover while it holds the capture.
    a->requestCapture = true;
    // Gives A the hover before the press. That is what sets this apart from a capture begun
    // without a hover, where B is entered while A still holds the capture.
    Mouse(WM_MOUSEMOVE, 0, 20, 20);
    EXPECT_FALSE(root->GetToolTip()->IsShown()) << "A has no tip";
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, 120, 20);
    Mouse(WM_LBUTTONUP, 0, 120, 20);
    Mouse(WM_MOUSEMOVE, 0, 121, 20);
    // There is no "B enter" at the move to 120,20, although the pointer is over B by then. A's
    // leave and B's enter come only after "A end".
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"B leave", "A enter", "A down 10,10", "A capture 10,10",
                                                      "A move 110,10", "A up 110,10", "A release 110,10", "A end",
                                                      "A leave", "B enter"}));

    // A destroyed hover handler is simply forgotten.
    b->Destroy();
    // The static hover pointer must not outlive the pane. No leave is sent either, as the next
    // check shows, so a pane can't count on a leave to match each enter.
    EXPECT_EQ(LMouseHandler::GetHoverHandler(), nullptr);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TwoPanesTest, AHeldButtonRepeatsOnTheTestClockUntilTheCaptureEnds)
{
    TestClock clock;
    a->requestCapture = true;
    a->onPress = [this](CPoint) {
        // Set from inside the press, so it is in place before the capture starts and must survive
        // that start. The first repeat is due after 400 on the clock, the following ones 80 apart.
        LMouseHandler::SetActiveRepeater(new LMouseRepeatLBtn(a, 400, 80));
    };
    // Real input, so that the pointer position is the platform's.
    PlatformInputMouse(Hwnd(), PlatformMouse::LeftDown, 20, 20);
    // Takes the whole event list and returns the repeats in it, so other events noted since the
    // last call are thrown away with it.
    auto repeats = [] { return Only(TakeEvents(), "repeat"); };
    TakeEvents();
    clock.Run(390);
    EXPECT_TRUE(repeats().empty());
    // 390 + 10 reaches 400 exactly, the moment of the first repeat. The next 80 bring one more at
    // 480.
    clock.Run(10);
    EXPECT_EQ(repeats(), (std::vector<std::string>{"A repeat 10,10"}));
    clock.Run(80);
    EXPECT_EQ(repeats().size(), 1u);
    // The repeater asks for the pointer at each repeat and does not keep the pressed point: 30,25
    // in the window is 20,15 in A. Another 160 cover the repeats at 560 and 640.
    PlatformInputMouse(Hwnd(), PlatformMouse::Move, 30, 25);
    clock.Run(160);
    EXPECT_EQ(repeats(), (std::vector<std::string>{"A repeat 20,15", "A repeat 20,15"}));

    // The release ends A's capture and the repeater with it. The long run that follows would show
    // a timer that was still alive.
    PlatformInputMouse(Hwnd(), PlatformMouse::LeftUp, 30, 25);
    EXPECT_EQ(LMouseHandler::GetActiveRepeater(), nullptr);
    clock.Run(1000);
    EXPECT_TRUE(repeats().empty());
}

TEST_F(TwoPanesTest, ANewPressOrTheHandlersEndDeletesARunningRepeater)
{
    TestClock clock;
    // Repeaters without a capture, as a pane without a window would have.
    a->onPress = [this](CPoint) { LMouseHandler::SetActiveRepeater(new LMouseRepeatLBtn(a, 100, 50)); };
    // Starts as true, so the check below can pass only if B's press really ran and found no
    // repeater.
    bool repeaterSeenByPress = true;
    b->onPress = [&](CPoint) { repeaterSeenByPress = LMouseHandler::GetActiveRepeater() != nullptr; };

    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    ASSERT_NE(LMouseHandler::GetActiveRepeater(), nullptr);
    // The old repeater must be gone before B's press handler is called, not just after the press.
    // Otherwise a handler that starts its own repeater could have it removed again.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 120, 20);
    EXPECT_FALSE(repeaterSeenByPress);
    EXPECT_EQ(LMouseHandler::GetActiveRepeater(), nullptr);

    // The handler goes while its repeater runs: the repeater goes with it.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    ASSERT_NE(LMouseHandler::GetActiveRepeater(), nullptr);
    // A repeater left behind would call a destroyed pane when its time comes. The run of 500 is
    // well past the first delay of 100, so such a call would have happened.
    a->Destroy();
    EXPECT_EQ(LMouseHandler::GetActiveRepeater(), nullptr);
    TakeEvents();
    clock.Run(500);
    EXPECT_TRUE(Only(TakeEvents(), "repeat").empty());
}

TEST_F(NestedTest, TheWheelGoesToTheEditorTheFocusCursorOrTheNearestAncestorThatTakesIt)
{
    // One pixel in size, so the pointer at 75,30 is never over it: it can get the wheel by having
    // the focus, not by being hit.
    struct WheelCursor : public LPane, public LCursor {
        WheelCursor(LPane* parent) : LPane(parent, CRect(0, 0, 1, 1)), LCursor(this) {}
        bool OnMouseWheel(CPoint p, int, double) override
        {
            Note("cursor wheel " + Pt(p));
            return true;
        }
    };
    o2->takeWheel = true;
    // Over H2, which takes no wheel: O2 at its own local point.
    Wheel(120, 75, 30);
    // Over H1: O1 takes none either; nobody does.
    Wheel(-240, 20, 20);
    // One event for two turns. O2's corner is at 60,15 in the window, so 75,30 becomes 15,15. A
    // delta of 120 is one notch and is passed on as 1.0, and the turn over H1 found no taker.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"O2 wheel 15,15 1.000000"}));
    h2->takeWheel = true;
    // H2 now takes the wheel itself, so the search ends there and O2 hears nothing. Half a notch,
    // 60, arrives as 0.5.
    Wheel(60, 75, 30);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"H2 wheel 5,5 0.500000"}));

    // The focus cursor comes before the panes, an open editor before both.
    auto* focus = new WheelCursor(root);
    ASSERT_TRUE(root->SetFocusCursor(focus));
    // Drops whatever setting the focus noted, so that the list below holds wheel events alone.
    TakeEvents();
    Wheel(120, 75, 30);
    TestEditor editor;
    root->SetActivePopupEdit(&editor);
    Wheel(120, 75, 30);
    // The editor is a local of this test, so the root must not keep pointing to it.
    root->SetActivePopupEdit(nullptr);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"cursor wheel 75,30", "editor wheel 75,30"}));

    // Real wheel events take the same way.
    root->ClearCursors();
    PlatformInputWheel(Hwnd(), 120, 75, 30);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"H2 wheel 5,5 1.000000"}));
}

TEST_F(TwoPanesTest, ALeftPressLeavesTheOpenEditorARightPressCancelsItADoubleClickLeavesItAlone)
{
    struct Row {
        UINT message;
        const char* editorEvent;   // null: the editor stays open
    };
    // A left press lets the editor leave, a right press cancels it, and both clear the root's
    // pointer. The double click must do neither.
    const Row rows[] = {
        {WM_LBUTTONDOWN, "editor leave"},
        {WM_RBUTTONDOWN, "editor cancel"},
        {WM_LBUTTONDBLCLK, nullptr},
    };
    for (const Row& row : rows) {
        TestEditor editor;
        root->SetActivePopupEdit(&editor);
        TakeEvents();
        Mouse(row.message, row.message == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, 120, 20);   // over B
        // Sent after the right press too. B holds no capture, so the release adds no event.
        Mouse(WM_LBUTTONUP, 0, 120, 20);
        const std::vector<std::string> events = TakeEvents();
        if (row.editorEvent) {
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.front(), row.editorEvent) << "the editor goes before the pane hears of the press";
            EXPECT_EQ(root->GetActivePopupEdit(), nullptr);
        } else {
            // No editor event may appear anywhere in the list, not just at its front, and the pane
            // still gets its double click at 120-100, 20-10.
            EXPECT_TRUE(Only(events, "editor").empty());
            EXPECT_EQ(root->GetActivePopupEdit(), &editor);
            EXPECT_EQ(events.front(), "B dblclk 20,10");
        }
        // After the double click the root still points to the editor, which ends with this turn of
        // the loop, so the pointer is cleared first.
        root->SetActivePopupEdit(nullptr);
    }
    // The editor's own end clears the root's pointer to it.
    auto* editor = new TestEditor;
    // The editor has to know its root to sign itself off there. It is made with new so that it can
    // be deleted while the root still points to it.
    editor->SetRoot(root);
    root->SetActivePopupEdit(editor);
    delete editor;
    EXPECT_EQ(root->GetActivePopupEdit(), nullptr);
}

TEST_F(TwoPanesTest, RealClicksLeaveTheEditorAndADoubleClickDoesNot)
{
    // The test clock stands still unless it is run, which puts both clicks below at the same
    // moment.
    TestClock clock;
    TestEditor editor;
    root->SetActivePopupEdit(&editor);
    PlatformInputMouse(Hwnd(), PlatformMouse::LeftDown, 120, 20);
    PlatformInputMouse(Hwnd(), PlatformMouse::LeftUp, 120, 20);
    // The filter " d" drops the editor's and the hover's events and keeps the kind of press that
    // reached B.
    EXPECT_EQ(Only(TakeEvents(), " d"), (std::vector<std::string>{"B down 20,10"}));
    EXPECT_EQ(root->GetActivePopupEdit(), nullptr);

    // The second click at the same moment is a double click.
    root->SetActivePopupEdit(&editor);
    PlatformInputMouse(Hwnd(), PlatformMouse::LeftDown, 120, 20);
    PlatformInputMouse(Hwnd(), PlatformMouse::LeftUp, 120, 20);
    EXPECT_EQ(Only(TakeEvents(), " d"), (std::vector<std::string>{"B dblclk 20,10"}));
    EXPECT_EQ(root->GetActivePopupEdit(), &editor);

    clock.Run(1000);
    PlatformInputMouse(Hwnd(), PlatformMouse::RightDown, 20, 20);
    PlatformInputMouse(Hwnd(), PlatformMouse::RightUp, 20, 20);
    // The same editor is still open from the double click. The right press lands on A, so it
    // cancels an editor wherever in the window the press falls.
    EXPECT_EQ(Only(TakeEvents(), "editor"), (std::vector<std::string>{"editor cancel"}));
    EXPECT_EQ(root->GetActivePopupEdit(), nullptr);
}

TEST_F(TwoPanesTest, AnEditControlThatIsAPopupEditorColoursItself)
{
    // Both a window and a popup editor, as the root must find out from the control's window alone:
    // the message carries just a handle.
    struct EditWnd : public CWnd, public TestEditor {
        void OnCtlColor(CDC*, HBRUSH& brush) override
        {
            Note("editor colours");
            brush = own;
        }
        // A stock brush needs no clean-up.
        HBRUSH own = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
    };
    EditWnd editWnd;
    ASSERT_TRUE(editWnd.CreateEx(0, nullptr, nullptr, WS_CHILD, CRect(0, 0, 50, 16), root, 0));
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, nullptr, WS_CHILD, CRect(0, 20, 50, 36), root, 0));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // Sends what an edit control sends its parent before drawing: the device context, the
    // control's handle, and the background brush as the result.
    auto ctlColor = [&](CWnd& control) {
        return reinterpret_cast<HBRUSH>(::SendMessage(Hwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                      reinterpret_cast<LPARAM>(control.GetSafeHwnd())));
    };
    EXPECT_EQ(ctlColor(editWnd), editWnd.own);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"editor colours"}));
    // A plain child window is no popup editor, so its answer must not be the editor's brush and no
    // editor may be called.
    EXPECT_NE(ctlColor(plain), editWnd.own);
    EXPECT_TRUE(TakeEvents().empty());
    editWnd.DestroyWindow();
    plain.DestroyWindow();
}

TEST_F(TwoPanesTest, ADragReleasedOverTheWindowEndsDroppedOneCutShortDoesNot)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPED, CRect(300, 50, 400, 150), nullptr, 0));
    a->requestCapture = true;
    a->onCaptureMove = [this](CPoint) {
        // Each move in the capture comes here, so without this check a second move would begin
        // another drag over the running one.
        if (LDragObject::IsDragging())
            return;
        auto* image = new LDragObject(CSize(8, 8));
        // Yellow from 2 to 6 in an 8 x 8 image; the rim around it stays black. The pixel checks
        // below rely on both parts.
        image->FillSolidRect(CRect(2, 2, 6, 6), RGB(255, 255, 0));
        LDragObject::BeginDrag(image, a);
    };
    struct Row {
        const char* how;
        std::function<void()> end;
        const char* expected;
    };
    // What counts is how the drag ends, not what lies under the pointer: a release over no pane is
    // still a drop, while losing the capture, the window or the activation is not.
    const Row rows[] = {
        {"released over the window", [this] { Mouse(WM_LBUTTONUP, 0, 120, 30); }, "A dropped"},
        {"released over nothing", [this] { Mouse(WM_LBUTTONUP, 0, 190, 110); }, "A dropped"},
        {"capture taken away", [&] { other.SetCapture(); }, "A not dropped"},
        {"window hidden", [this] { root->ShowWindow(SW_HIDE); }, "A not dropped"},
        {"frame deactivated", [&] { other.ShowWindow(SW_SHOW); other.SetActiveWindow(); }, "A not dropped"},
    };
    for (const Row& row : rows) {
        root->ShowWindow(SW_SHOW);
        // The last row activates another window, so the frame is made active again before a drag
        // starts.
        frame.SetActiveWindow();
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, 110, 20);
        ASSERT_TRUE(LDragObject::IsDragging()) << row.how;
        EXPECT_EQ(LDragObject::GetDragWnd(), static_cast<CWnd*>(root));
        EXPECT_EQ(::GetCapture(), Hwnd()) << "starting the drag kept the capture";
        // The image follows the pointer over the window; its black is transparent.
        root->Redraw();
        // The pixels are read back from the window, so the pending paint has to be carried out
        // first. With the pointer at 110,20 the pixel 113,23 is image point 3,3, in the yellow
        // square, and 110,20 is image point 0,0, black, so B's green shows through.
        PlatformFlushPaints();
        EXPECT_EQ(WindowPixel(Hwnd(), 113, 23), RGB(255, 255, 0)) << row.how;
        EXPECT_EQ(WindowPixel(Hwnd(), 110, 20), RGB(0, 200, 0)) << row.how;
        TakeEvents();
        row.end();
        EXPECT_FALSE(LDragObject::IsDragging()) << row.how;
        // The filter passes both wordings, so comparing the whole list proves the right one and
        // that it came once.
        EXPECT_EQ(Only(TakeEvents(), "dropped"), (std::vector<std::string>{row.expected})) << row.how;
        EXPECT_EQ(LMouseHandler::GetCaptureHolder(), nullptr) << row.how;
        ::ReleaseCapture();
    }
    root->ShowWindow(SW_SHOW);
    other.DestroyWindow();

    // A drag begun inside the press outlives the capture that starts after it.
    a->onCaptureMove = nullptr;
    // The press handler runs before the capture that A asked for begins. Starting that capture
    // must not count as the loss of one, which would end the drag.
    a->onPress = [this](CPoint) { LDragObject::BeginDrag(new LDragObject(CSize(4, 4)), a); };
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 20, 20);
    EXPECT_TRUE(LDragObject::IsDragging());
    EXPECT_EQ(LMouseHandler::GetCaptureHolder(), a);
    Mouse(WM_LBUTTONUP, 0, 120, 30);
    EXPECT_EQ(Only(TakeEvents(), "dropped"), (std::vector<std::string>{"A dropped"}));
}

TEST_F(TwoPanesTest, TheHoverHandlerPicksTheCursorShape)
{
    struct Row {
        int type;
        LPCSTR shape;   // null: refused
    };
    // Types 1 to 3 have a shape. The values just outside, 0 and 4, and a negative one are refused.
    const Row rows[] = {{0, nullptr}, {1, IDC_WAIT}, {2, IDC_SIZEWE}, {3, IDC_SIZENS}, {4, nullptr}, {-1, nullptr}};
    for (const Row& row : rows) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        EXPECT_EQ(root->SetCursorShape(row.type), row.shape != nullptr) << row.type;
        // The arrow was set beforehand, so a refused type must leave the current cursor as it was.
        EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, row.shape ? row.shape : IDC_ARROW)) << row.type;
    }
    // Real moves: the platform asks WM_SETCURSOR before each one.
    b->cursorType = 2;
    a->cursorType = 3;
    PlatformInputMouse(Hwnd(), PlatformMouse::Move, 120, 20);
    // The first move over B is preceded by a question that still finds the old hover, and then
    // makes B the hover handler. The second move, one pixel on, asks again and gets B's shape. The
    // same goes for the two moves over A.
    PlatformInputMouse(Hwnd(), PlatformMouse::Move, 121, 20);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_SIZEWE));
    PlatformInputMouse(Hwnd(), PlatformMouse::Move, 20, 20);
    PlatformInputMouse(Hwnd(), PlatformMouse::Move, 21, 20);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_SIZENS));
}
