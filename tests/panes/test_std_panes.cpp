// Buttons, two-state buttons, sliders and dials: their mouse behaviour driven
// through the handler operations the bridge calls, their frames by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panes/LDataStreamPane.h"
#include "panes/LPaneStd.h"
#include "panes_widgets_util.h"

using namespace panes_widgets;

namespace {

// Record the callbacks write to and the tests read, reset before each test and, where a table of
// cases uses it, before each case. The start value -99 lies outside the ranges of the controls
// used here, so a click that never came cannot pass for a real position.
struct Calls {
    int presses = 0;
    int clicks = 0;
    LONG user = 0;
    int positionAtClick = -99;
};
Calls g_calls;

void OnPress(LPaneButton*, LONG user)
{
    ++g_calls.presses;
    g_calls.user = user;
}

void OnClick(LPaneButton* button, LONG user)
{
    ++g_calls.clicks;
    g_calls.user = user;
    // Read inside the callback, so a test can tell whether a two-state button had already changed
    // its value when it called.
    g_calls.positionAtClick = button->GetPosition(0);
}

// One step of a mouse sequence on a handler: d press, m move, u release, c
// capture lost; the point is pane-local.
struct Step {
    char what;
    int x;
    int y;
};

// Drives a handler as the bridge would once it holds the capture; answers
// whether the press was taken.
bool Drive(LMouseHandler& handler, const std::vector<Step>& steps)
{
    // Stays false for a sequence without a press. A test may therefore send the release in a
    // second call, but the answer of that call says nothing.
    bool taken = false;
    for (const Step& s : steps) {
        const CPoint p(s.x, s.y);
        switch (s.what) {
        case 'd':
            // A refused press ends the sequence at once: without a capture the handler must not
            // see moves or a release.
            taken = handler.OnLButtonDown(0, p);
            if (!taken)
                return false;
            handler.OnCaptureStart(0, p);
            break;
        case 'm':
            handler.OnCaptureMove(0, p);
            break;
        case 'u':
            handler.OnCaptureRelease(0, p);
            handler.OnCaptureEnd();
            break;
        case 'c':
            // Losing the capture replaces the release, but OnCaptureEnd follows in both cases, as
            // the handler does its final work there.
            handler.OnCaptureCancel();
            handler.OnCaptureEnd();
            break;
        }
    }
    return taken;
}

class DisabledButton : public LPaneButton {
public:
    using LPaneButton::LPaneButton;
    bool IsEnabled() override { return false; }
};

constexpr UINT IMG_BTN = 9301;      // 2 frames of 4 x 3
constexpr UINT IMG_2S_FOUR = 9302;  // 4 frames of 4 x 3
constexpr UINT IMG_2S_TWO = 9303;   // 2 frames of 4 x 3

// Image and frame count are part of the type, so each combination has its own factory function and
// needs no operands in the script.
template <UINT Id, bool FourFrames = true>
class TwoState : public LPaneImgBtn2sV {
public:
    TwoState(LDataStream& stream, LPane* parent) : LPaneImgBtn2sV(stream, parent, Id) { SetFourFrames(FourFrames); }
};

class StdPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls = Calls{};
        // A static local is initialised once, so the strips are registered by the first test that
        // runs and shared by the later ones, while the call record is reset each time.
        static const bool registered = [] {
            RegisterFrameStrip(IMG_BTN, 2, 4, 3);
            RegisterFrameStrip(IMG_2S_FOUR, 4, 4, 3);
            RegisterFrameStrip(IMG_2S_TWO, 2, 4, 3);
            return true;
        }();
        (void)registered;
    }
};

}  // namespace

TEST_F(StdPanes, ButtonClicksOnlyWhenReleasedInside)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool taken;
        int presses;
        int clicks;
    };
    // Only the place of the release decides about the click: leaving the button and coming back
    // still clicks. A lost capture counts as a press without a click. X 12 is outside the 10-pixel
    // button, which then refuses the press itself.
    const Case cases[] = {
        {"press and release inside", {{'d', 2, 2}, {'u', 3, 3}}, true, 1, 1},
        {"release outside", {{'d', 2, 2}, {'m', 30, 2}, {'u', 30, 2}}, true, 1, 0},
        {"out and back in", {{'d', 2, 2}, {'m', 30, 2}, {'m', 5, 5}, {'u', 5, 5}}, true, 1, 1},
        {"capture lost", {{'d', 2, 2}, {'c', 0, 0}}, true, 1, 0},
        {"press outside the pane", {{'d', 12, 2}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls = Calls{};
        PaintedTree tree(SIZE{20, 20});
        // Declared after the tree, so the button is destroyed before the root that is its parent.
        LPaneButton button(&tree.root, CRect(0, 0, 10, 10));
        // A pane made directly by its constructor gets no creation call from the script builder,
        // so the test makes it here.
        button.OnCreated(NullDataStream);
        // The raw pointer is kept only to read the refresh count after the control has been handed
        // over.
        auto* ctrl = new TestCtrl(0, 10);
        button.AdoptValueCtrl(ctrl);
        button.SetPressCallback(&OnPress);
        button.SetClickCallback(&OnClick);
        EXPECT_EQ(Drive(button, c.steps), c.taken);
        EXPECT_EQ(g_calls.presses, c.presses);
        EXPECT_EQ(g_calls.clicks, c.clicks);
        EXPECT_FALSE(button.IsPressed());
        // Every capture that began ends by re-reading the control.
        EXPECT_EQ(ctrl->refreshes, 1 + (c.taken ? 1 : 0));
    }
}

TEST_F(StdPanes, ButtonIsPressedOnlyWhileThePointerIsOverIt)
{
    PaintedTree tree(SIZE{20, 20});
    LPaneButton button(&tree.root, CRect(0, 0, 10, 10));
    button.OnCreated(NullDataStream);
    // The sequence has no release, so the capture stays open and the calls below carry it on until
    // the cancel.
    Drive(button, {{'d', 1, 1}});
    EXPECT_TRUE(button.IsPressed());
    button.OnCaptureMove(0, CPoint(10, 1));   // the right edge is outside
    EXPECT_FALSE(button.IsPressed());
    button.OnCaptureMove(0, CPoint(9, 9));
    EXPECT_TRUE(button.IsPressed());
    button.OnCaptureCancel();
    EXPECT_FALSE(button.IsPressed());
}

TEST_F(StdPanes, DisabledButtonTakesNoPress)
{
    PaintedTree tree(SIZE{20, 20});
    DisabledButton button(&tree.root, CRect(0, 0, 10, 10));
    button.OnCreated(NullDataStream);
    button.SetPressCallback(&OnPress);
    EXPECT_FALSE(button.OnLButtonDown(0, CPoint(2, 2)));
    EXPECT_EQ(g_calls.presses, 0);
}

TEST_F(StdPanes, CallbackBinderSetsTheClickOfAButtonAndSkipsOtherPanes)
{
    PaintedTree tree(SIZE{40, 20});
    LPaneScriptBuilder script;
    script.Create(&LPaneFactoryOf<LPaneButton>, 0, 0, 10, 10);
    // Goes to the pane created just before, here the button.
    LPaneButton::BindCallback(script, &OnClick, 77);
    script.Create(&LPaneFactoryOf<LPane>, 20, 0, 10, 10);
    LPaneButton::BindCallback(script, &OnClick, 88);   // not a button: nothing, operands read
    script.SetId(5).End();
    LDataStreamPane::BuildPanes(script, &tree.root);

    auto* button = dynamic_cast<LPaneButton*>(tree.root.GetFirstChild());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetUserValue(), 77);
    Drive(*button, {{'d', 1, 1}, {'u', 1, 1}});
    EXPECT_EQ(g_calls.clicks, 1);
    EXPECT_EQ(g_calls.user, 77);
    // The id can only arrive if the binder consumed its operands on the plain pane as well.
    // Operands left unread would be taken for the next instructions.
    EXPECT_EQ(button->GetNextSibling()->GetId(), 5);
}

TEST_F(StdPanes, ImageButtonsShowTheFrameOfTheirState)
{
    // Frame colours: FrameRgb(i) for frame i of the strip.
    struct Case {
        const char* name;
        LPaneFactory factory;
        bool fourFrames;
        bool on;
        bool pressed;
        int frame;
    };
    // With four frames the number is 2 for on plus 1 for pressed, so on and pressed gives 3. With
    // two frames only the state counts and a press changes nothing to see. The plain image button
    // has no state and shows frame 1 while pressed.
    const Case cases[] = {
        {"image button idle", &LPaneFactoryOf<LPaneImgBtn>, false, false, false, 0},
        {"image button pressed", &LPaneFactoryOf<LPaneImgBtn>, false, false, true, 1},
        {"four frames off", &LPaneFactoryOf<TwoState<IMG_2S_FOUR>>, true, false, false, 0},
        {"four frames off pressed", &LPaneFactoryOf<TwoState<IMG_2S_FOUR>>, true, false, true, 1},
        {"four frames on", &LPaneFactoryOf<TwoState<IMG_2S_FOUR>>, true, true, false, 2},
        {"four frames on pressed", &LPaneFactoryOf<TwoState<IMG_2S_FOUR>>, true, true, true, 3},
        {"two frames off", &LPaneFactoryOf<TwoState<IMG_2S_TWO, false>>, false, false, false, 0},
        {"two frames off pressed", &LPaneFactoryOf<TwoState<IMG_2S_TWO, false>>, false, false, true, 0},
        {"two frames on", &LPaneFactoryOf<TwoState<IMG_2S_TWO, false>>, false, true, false, 1},
        {"two frames on pressed", &LPaneFactoryOf<TwoState<IMG_2S_TWO, false>>, false, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedTree tree(SIZE{10, 10});
        LPaneScriptBuilder script;
        script.Create(c.factory, 1, 1, 0, 0);   // design size
        // LPaneImgBtn reads two operands of its own, the first being the image id. The two-state
        // types carry their image in the type, so operands written for them would throw the rest
        // of the script out of step.
        if (c.factory == &LPaneFactoryOf<LPaneImgBtn>)
            script.Op32(IMG_BTN).Op32(0);
        script.End();
        auto* button = dynamic_cast<LPaneImgBtn*>(LDataStreamPane::BuildPanes(script, &tree.root));
        ASSERT_NE(button, nullptr);
        if (auto* twoState = dynamic_cast<LPaneImgBtn2sV*>(button)) {
            EXPECT_EQ(twoState->HasFourFrames(), c.fourFrames);
            // If the button toggled on the press, the case that is off and pressed would already
            // be on when its frame is compared.
            twoState->SetToggleOnClick(true);
        }
        EXPECT_EQ(button->GetRect(), CRect(1, 1, 5, 4));   // one frame
        button->AdoptValueCtrl(new TestCtrl(0, 1, c.on ? 1 : 0));
        if (c.pressed)
            Drive(*button, {{'d', 0, 0}});   // a two-state button toggles only on the click
        button->Redraw();
        // The first and the last pixel of the 4 x 3 frame placed at (1, 1). Both having the
        // frame's colour shows that the frame is neither shifted nor cut.
        EXPECT_EQ(tree.At(1, 1), panes_test::Ref(FrameRgb(c.frame)));
        EXPECT_EQ(tree.At(4, 3), panes_test::Ref(FrameRgb(c.frame)));
        EXPECT_EQ(tree.At(5, 1), RGB(1, 2, 3));   // nothing drawn outside
        // Ends the press that a pressed case left open, before the tree goes away.
        button->OnCaptureCancel();
    }
}

TEST_F(StdPanes, TwoStateButtonTogglesBeforeItsCallback)
{
    struct Case {
        const char* name;
        bool onClick;
        int start;
        int afterPress;
        int afterRelease;
    };
    // Any position other than 0 counts as on, so 5 goes to 0. Switching on gives 1, not the
    // control's maximum of 5.
    const Case cases[] = {
        {"on the click, off to on", true, 0, 0, 1},
        {"on the click, on to off", true, 5, 5, 0},
        {"on the press", false, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls = Calls{};
        PaintedTree tree(SIZE{10, 10});
        LPaneScriptBuilder script;
        script.Create(&LPaneFactoryOf<TwoState<IMG_2S_FOUR>>, 0, 0, 0, 0).End();
        auto* button = dynamic_cast<LPaneImgBtn2sV*>(LDataStreamPane::BuildPanes(script, &tree.root));
        ASSERT_NE(button, nullptr);
        button->SetToggleOnClick(c.onClick);
        button->AdoptValueCtrl(new TestCtrl(0, 5, c.start));
        button->SetClickCallback(&OnClick);
        // Press and release are sent separately so that the position can be read in between.
        Drive(*button, {{'d', 1, 1}});
        EXPECT_EQ(button->GetPosition(0), c.afterPress);
        Drive(*button, {{'u', 1, 1}});
        EXPECT_EQ(button->GetPosition(0), c.afterRelease);
        // The callback must see the new value, whichever of the two events made the change.
        EXPECT_EQ(g_calls.positionAtClick, c.afterRelease);
    }
}

namespace {

// A horizontal slider: one position per pixel to the right.
class TestSlider : public LPaneSlider {
public:
    using LPaneSlider::LPaneSlider;
    // The result may fall outside the control's range; the slider leaves the limiting to the
    // control.
    int ValueFromDrag(int dx, int) override { return GetValueAtPress() + dx; }
    CRect GetThumbRect(int position) override { return CRect(position, 0, position + 2, GetHeight()); }
    void PaintThumb(LGraphPort* port, const CRect& thumb, int) override
    {
        ++thumbPaints;
        port->FillSolidRect(thumb, RGB(200, 0, 0));
    }
    void PaintBack(LGraphPort* port) override { port->FillSolidRect(GetLocalRect(), RGB(0, 0, 90)); }
    int thumbPaints = 0;
};

}  // namespace

TEST_F(StdPanes, SliderFollowsTheDragFromThePressAndIgnoresSyncMeanwhile)
{
    PaintedTree tree(SIZE{40, 10});
    TestSlider slider(&tree.root, CRect(0, 0, 40, 10));
    slider.OnCreated(NullDataStream);
    auto* ctrl = new TestCtrl(0, 30, 10);
    slider.AdoptValueCtrl(ctrl);
    slider.Redraw();
    EXPECT_EQ(tree.At(10, 5), RGB(200, 0, 0));

    LMouseHandler& handler = slider;
    // The press at x 3 is beside the thumb, which starts at 10. It is taken all the same, and only
    // the distance from it counts.
    EXPECT_TRUE(handler.OnLButtonDown(0, CPoint(3, 3)));
    handler.OnCaptureStart(0, CPoint(3, 3));
    handler.OnCaptureMove(0, CPoint(10, 8));
    // Seven pixels from the press at x 3 to x 10, added to the value 10 at the press.
    EXPECT_EQ(slider.GetPosition(0), 17);
    // The old thumb is painted over, the new one drawn.
    EXPECT_EQ(tree.At(10, 5), RGB(0, 0, 90));
    EXPECT_EQ(tree.At(17, 5), RGB(200, 0, 0));
    handler.OnCaptureMove(0, CPoint(-40, 0));
    EXPECT_EQ(slider.GetPosition(0), 0);   // the control clamps
    // Two pixels right of the press give 10 + 2 = 12. Counting from the clamped 0 instead would
    // give 15 - 30 style jumps after every overshoot, so the value at the press stays the base.
    handler.OnCaptureMove(0, CPoint(5, 0));
    EXPECT_EQ(slider.GetPosition(0), 12);
    handler.OnCaptureRelease(0, CPoint(5, 0));
    handler.OnCaptureEnd();
    EXPECT_EQ(ctrl->refreshes, 2);   // at binding and at the end of the drag
}

TEST_F(StdPanes, SliderWheelOnlyWhenAskedAndOnlyVertical)
{
    struct Case {
        const char* name;
        bool wheel;
        int axis;
        double notches;
        bool taken;
        int position;
    };
    // Being taken and moving are separate: half a notch is taken but leaves the position at 10.
    // Cutting toward zero makes -1.5 a single step back to 9, where rounding down would give 8.
    const Case cases[] = {
        {"ignored by default", false, 0, 2.0, false, 10},
        {"two notches", true, 0, 2.0, true, 12},
        {"fractions truncate toward zero", true, 0, 2.7, true, 12},
        {"backwards", true, 0, -1.5, true, 9},
        {"under one notch", true, 0, 0.5, true, 10},
        {"horizontal axis", true, 1, 2.0, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedTree tree(SIZE{40, 10});
        TestSlider slider(&tree.root, CRect(0, 0, 40, 10));
        slider.OnCreated(NullDataStream);
        slider.AdoptValueCtrl(new TestCtrl(0, 30, 10));
        slider.SetTakesWheel(c.wheel);
        EXPECT_EQ(static_cast<LMouseHandler&>(slider).OnMouseWheel(0, CPoint(1, 1), c.axis, c.notches), c.taken);
        EXPECT_EQ(slider.GetPosition(0), c.position);
    }
}

TEST_F(StdPanes, ScriptBuiltDialMovesOnePositionPerPixelOfRightAndUp)
{
    RegisterDialStrip();
    struct Case {
        const char* name;
        int dx;
        int dy;
        int position;
    };
    // The position changes by dx minus dy, since y grows downward: 3 left and 4 down give 500 - 3
    // - 4 = 493, and equal steps right and down cancel out.
    const Case cases[] = {
        {"right 5", 5, 0, 505},
        {"up 5", 0, -5, 505},
        {"left 3 down 4", -3, 4, 493},
        {"right 5 down 5", 5, 5, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedTree tree(SIZE{10, 10});
        LPaneScriptBuilder script;
        script.Create(&LPaneFactoryOf<LPaneDialV>, 0, 0, 0, 0).End();
        auto* dial = dynamic_cast<LPaneDialV*>(LDataStreamPane::BuildPanes(script, &tree.root));
        ASSERT_NE(dial, nullptr);
        EXPECT_EQ(dial->GetRect(), CRect(0, 0, 16, 16));   // one frame
        EXPECT_EQ(dial->GetDragScale(), 1.0);
        dial->AdoptValueCtrl(new TestCtrl(0, 1000, 500));
        LMouseHandler& handler = *dial;
        // The press is at x 1 rather than 0, so the result is right only if the dial measures from
        // the press and not from its own edge.
        handler.OnLButtonDown(0, CPoint(1, 0));
        handler.OnCaptureStart(0, CPoint(1, 0));
        EXPECT_EQ(dial->GetPosition(0), 500);   // the press itself moves nothing
        handler.OnCaptureMove(0, CPoint(1 + c.dx, c.dy));
        EXPECT_EQ(dial->GetPosition(0), c.position);
        handler.OnCaptureRelease(0, CPoint(1 + c.dx, c.dy));
    }
}

TEST_F(StdPanes, DialBoundBeforeCreationScalesItsRangeToThreeTenthsOverItsWidth)
{
    RegisterDialStrip();
    PaintedTree tree(SIZE{40, 10});
    LDataStreamNull none;
    LPaneScriptBuilder script;
    script.Create(&LPaneFactoryOf<LPaneDialV>, 0, 0, 30, 5).End();
    // Skips the leading byte and the factory pointer, which the builder would have read already.
    // The dial's constructor then starts at its own operands.
    LDataStreamScript stream(script.GetBytes() + 1 + SCRIPT_POINTER_SIZE);
    LPaneDialV dial(stream, &tree.root);
    // Must come before OnCreated, where the dial works out its drag scale from the control's
    // range. The script-built dial above, bound after its creation, stays at 1.0.
    dial.AdoptValueCtrl(new TestCtrl(0, 1000, 0));
    dial.OnCreated(none);
    EXPECT_DOUBLE_EQ(dial.GetDragScale(), 10.0);   // 1000 * 0.3 / 30
    LMouseHandler& handler = dial;
    handler.OnCaptureStart(0, CPoint(0, 0));
    handler.OnCaptureMove(0, CPoint(3, 1));
    // 3 pixels right and 1 down leave a net 2, times the scale of 10.
    EXPECT_EQ(dial.GetPosition(0), 20);
}

TEST_F(StdPanes, DialFrameForAPosition)
{
    RegisterDialStrip();
    struct Case {
        int minimum;
        int maximum;
        int position;
        int frame;
    };
    // The results agree with the distance from the minimum times 101, divided by the range and
    // truncated: 50 * 101 / 100 = 50.5 gives 50. The maximum comes out as 101, one past the last
    // frame, 100. The range in the last row, 4000000000, does not fit a 32-bit int, so the
    // arithmetic has to hold beyond that type.
    const Case cases[] = {
        {0, 0, 0, 0},              // no range: the first frame
        {0, 100, 0, 0},
        {0, 100, 50, 50},
        {0, 100, 100, 101},        // drawn as the last frame
        {-50, 50, 0, 50},
        {0, 65536, 65535, 100},    // integer branch
        {0, 65537, 65536, 100},    // floating-point branch, truncated
        {0, 2000000000, 1000000000, 50},
        {-2000000000, 2000000000, 2000000000, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.position);
        PaintedTree tree(SIZE{10, 10});
        LPaneScriptBuilder script;
        script.Create(&LPaneFactoryOf<LPaneDialV>, 0, 0, 0, 0).End();
        auto* dial = dynamic_cast<LPaneDialV*>(LDataStreamPane::BuildPanes(script, &tree.root));
        dial->AdoptValueCtrl(new TestCtrl(c.minimum, c.maximum, c.position));
        EXPECT_EQ(dial->ValueToFrame(c.position), c.frame);
    }
}

TEST_F(StdPanes, DialShowsFrameZeroAtItsMinimumAndTheLastAtItsMaximum)
{
    RegisterDialStrip();
    PaintedTree tree(SIZE{10, 10});
    LPaneScriptBuilder script;
    script.Create(&LPaneFactoryOf<LPaneDialV>, 3, 3, 0, 0).End();
    auto* dial = dynamic_cast<LPaneDialV*>(LDataStreamPane::BuildPanes(script, &tree.root));
    auto* ctrl = new TestCtrl(-10, 10, -10);
    dial->AdoptValueCtrl(ctrl);
    dial->Redraw();
    EXPECT_EQ(tree.At(3, 3), panes_test::Ref(FrameRgb(0)));
    // No Redraw follows here: changing the position must repaint the dial by itself.
    dial->SetPosition(10);
    // The maximum computes to frame 101, so this also shows that painting falls back to frame 100.
    EXPECT_EQ(tree.At(4, 3), panes_test::Ref(FrameRgb(100)));
    dial->SetPosition(0);
    // Position 0 is halfway through -10..10, so 10 * 101 / 20 = 50.5 is cut to frame 50.
    EXPECT_EQ(tree.At(3, 3), panes_test::Ref(FrameRgb(50)));
}

TEST_F(StdPanes, ValueControlPaneAnswersItsControlByItsId)
{
    PaintedTree tree(SIZE{10, 10});
    LPaneValueCtrl outer(&tree.root, CRect(0, 0, 10, 10));
    // Nested inside the other pane, so the search from the root has to go down more than one level
    // to find its control.
    LPaneValueCtrl* inner = new LPaneValueCtrl(&outer, CRect(0, 0, 5, 5));
    outer.SetId(1);
    inner->SetId(2);
    auto* outerCtrl = new TestCtrl(0, 1);
    auto* innerCtrl = new TestCtrl(0, 1);
    outer.AdoptValueCtrl(outerCtrl);
    inner->AdoptValueCtrl(innerCtrl);
    // The id belongs to the pane, while the answer is the control that the pane holds. An id no
    // pane has gives null.
    EXPECT_EQ(tree.root.FindValueCtrl(1), outerCtrl);
    EXPECT_EQ(tree.root.FindValueCtrl(2), innerCtrl);
    EXPECT_EQ(tree.root.FindValueCtrl(3), nullptr);
}
