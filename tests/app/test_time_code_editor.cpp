// The time-code editor on its own: key, digit, wheel and hold sequences on
// the project's time code, with the song start where the case puts it.
#include <gtest/gtest.h>

#include <string>

#include "app/TimeCodeEdit.h"
#include "panes/LKeyManager.h"
#include "recorder/PrmID.h"
#include "platform/gui.h"
#include "recorder/RcdrPrmModel.h"
#include "tests/panes/input_test_util.h"

namespace {

// Song start in ticks, held at file scope because SetSongStartReader is given a plain function,
// which cannot carry a pointer to a fixture. Both fixtures set it to 0 around their tests so that
// one case's start does not reach the next.
DWORD g_songStart = 0;
DWORD TestSongStart() { return g_songStart; }

// Loads the ticks it is given and counts the hooks.
class ProbeEditor : public CTimeCodeEditor {
public:
    // Ticks counted from the song start, not from midnight. Set it before the first digit: that is
    // when the editor fetches its owner's value through GetTicks.
    DWORD load = 0;
    int valueChanged = 0;
    int textChanged = 0;
    DWORD GetTicks() override { return load; }
    void OnValueChanged() override { ++valueChanged; }
    void OnTextChanged() override { ++textChanged; }
};

class TimeCodeEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parameter model outlives a single test, so the rate found here is put back in
        // TearDown.
        m_frameRate = RcdrModelGet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE);
        SetSongStartReader(&TestSongStart);
    }
    void TearDown() override
    {
        RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE, m_frameRate);
        SetSongStartReader(nullptr);
        g_songStart = 0;
    }

    // Absolute labels as ticks of a time code of the project's current type.
    static DWORD AbsTicks(const char* hmsf)
    {
        // Takes its type from the frame rate parameter, so the same label can give different ticks
        // before and after a rate change. Set the rate first.
        CTimeCodeCurPrj tc;
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void. A
        // label that does not parse fails the test, but the run goes on with whatever position tc
        // holds.
        EXPECT_TRUE(tc.ParseHmsf(hmsf)) << hmsf;
        return tc.GetPosition();
    }
    static std::string Shown(CTimeCodeEditor& editor)
    {
        LVariString s;
        // Formats the value and not the text on display. The two differ after "00010000" in
        // drop-frame: the text is 00:01:00.00 while the value is 00:01:00.02.
        editor.GetValue().FormatHmsf(s);
        return s.GetText();
    }

private:
    int m_frameRate = 0;
};

// One token a step: digits and ':' '.' 'a' typed, U D L R the arrows, X
// Delete, B Backspace, + and - a wheel notch, w half a notch, h the hold.
bool Apply(ProbeEditor& editor, char token)
{
    // The result is the editor's own answer for keys and characters. Wheel and hold tokens return
    // true whatever happened, which is why the "h++" case expects lastTaken to be true although
    // nothing moved.
    switch (token) {
    case 'U':
        return editor.ProcessKey(LKEY_UP);
    case 'D':
        return editor.ProcessKey(LKEY_DOWN);
    case 'L':
        return editor.ProcessKey(LKEY_LEFT);
    case 'R':
        return editor.ProcessKey(LKEY_RIGHT);
    case 'X':
        return editor.ProcessKey(LKEY_DELETE);
    case 'B':
        return editor.ProcessKey(LKEY_BACKSPACE);
    case '+':
        editor.Step(1.0);
        return true;
    case '-':
        editor.Step(-1.0);
        return true;
    case 'w':
        editor.Step(0.5);
        return true;
    case 'h':
        editor.SetHold();
        return true;
    default:
        // Typed characters carry the modifier bits, which the editor ignores.
        return editor.ProcessKey((LKEY_CHAR + static_cast<unsigned char>(token)) | LKEY_MOD_SHIFT);
    }
}

struct EditCase {
    const char* name;
    int frameRate;        // the parameter: 0 30, 1 29.97 drop, 2 29.97, 3 25, 4 24
    // Parsed at the case's own frame rate, like start.
    const char* songStart;
    const char* start;    // absolute labels of the loaded value
    const char* script;
    // An underscore stands for the digit position still open in a half-typed field: "_2" after a 2
    // in the hours.
    const char* text;     // what the editor shows afterwards
    const char* value;    // the value's own labels
    // Counts digits, not characters, so separators have no position: 0 hours, 2 minutes, 4
    // seconds, 6 frames, and an odd number after the first digit of a field. "R6" gives 3, while
    // the last digit of the frames field leaves it at 7.
    int cursor;
    // Result of the last token alone; earlier refusals in the script are not checked.
    bool lastTaken;
};

// Drop-frame rows rest on the labels .00 and .01 being skipped at the start of each minute not
// divisible by ten. That is why 00:01:00.00 becomes .02, 00:10:00.00 stays, and one frame after
// 00:00:59.29 is 00:01:00.02.
const EditCase kEditCases[] = {
    {"drop-frame minute typed shows .00 but holds .02", 1, "00:00:00.00", "00:00:00.00", "00010000", "00:01:00.00",
     "00:01:00.02", 7, true},
    {"drop-frame minute shown again on a field move", 1, "00:00:00.00", "00:00:00.00", "00010000L", "00:01:00.02",
     "00:01:00.02", 4, true},
    {"a tenth minute keeps frame 00 in drop-frame", 1, "00:00:00.00", "00:00:00.00", "00100000", "00:10:00.00",
     "00:10:00.00", 7, true},
    {"minutes 6 then 0 refuses the 0", 0, "00:00:00.00", "00:00:00.00", "R60", "00:_6:00.00", "00:06:00.00", 3, false},
    {"digits go in calculator style", 0, "00:00:00.00", "00:00:00.00", "12", "12:00:00.00", "12:00:00.00", 2, true},
    {"hours 24 are refused", 0, "00:00:00.00", "00:00:00.00", "24", "_2:00:00.00", "02:00:00.00", 1, false},
    {"the last field keeps taking digits", 0, "00:00:00.00", "00:00:00.00", "RRR123", "00:00:00.23", "00:00:00.23", 7,
     true},
    {"frames past the rate are refused", 3, "00:00:00.00", "00:00:00.00", "RRR25", "00:00:00._2", "00:00:00.02", 7,
     false},
    {"the wheel on frame 24 at 25 fps gives the next second", 3, "00:00:00.00", "00:00:05.24", "RRR+", "00:00:06.00",
     "00:00:06.00", 6, true},
    {"Up on the last drop-frame of a minute skips to frame 02", 1, "00:00:00.00", "00:00:59.29", "RRRU",
     "00:01:00.02", "00:01:00.02", 6, true},
    {"hours down at the song start change nothing", 0, "01:00:00.00", "01:00:00.00", "D-", "01:00:00.00",
     "01:00:00.00", 0, true},
    {"minutes down past the song start change nothing", 0, "01:00:00.00", "01:00:00.10", "RD", "01:00:00.10",
     "01:00:00.10", 2, true},
    {"frames down stop at the song start", 0, "01:00:00.00", "01:00:00.01", "RRRDD", "01:00:00.00", "01:00:00.00",
     6, true},
    {"hours up past the day stop a frame before the song start", 0, "00:00:00.00", "23:30:00.00", "U",
     "23:59:59.29", "23:59:59.29", 0, true},
    {"a day past a late song start is never reached", 0, "01:00:00.00", "00:30:00.00", "U", "00:59:59.29",
     "00:59:59.29", 0, true},
    {"Delete after one digit gives 00 at the field start", 0, "00:00:00.00", "00:00:37.10", "RR5X", "00:00:00.10",
     "00:00:00.10", 4, true},
    {"Backspace does the same", 0, "00:00:00.00", "00:00:37.10", "RR5B", "00:00:00.10", "00:00:00.10", 4, true},
    {"Delete on a whole field is not taken", 0, "00:00:00.00", "00:00:37.10", "RRX", "00:00:37.10", "00:00:37.10",
     4, false},
    {"colon and point go to the next field", 0, "00:00:00.00", "00:00:00.00", ":.", "00:00:00.00", "00:00:00.00", 4,
     true},
    {"a point in the frames field stays there", 0, "00:00:00.00", "00:00:00.00", "RRR.", "00:00:00.00",
     "00:00:00.00", 6, true},
    {"Left in the hours field stays there", 0, "00:00:00.00", "00:00:00.00", "L", "00:00:00.00", "00:00:00.00", 0,
     true},
    {"a letter is not taken", 0, "00:00:00.00", "00:00:05.00", "a", "00:00:05.00", "00:00:05.00", 0, false},
    {"two half notches make one step", 0, "00:00:00.00", "00:00:00.00", "ww", "01:00:00.00", "01:00:00.00", 0, true},
    {"a field move re-shows a half typed value", 0, "00:00:00.00", "00:00:00.00", "R7R", "00:07:00.00",
     "00:07:00.00", 4, true},
    {"with the hold set digits change nothing", 0, "00:00:00.00", "00:00:05.00", "h1", "00:00:05.00", "00:00:05.00",
     0, false},
    {"with the hold set arrows change nothing", 0, "00:00:00.00", "00:00:05.00", "hRU", "00:00:05.00",
     "00:00:05.00", 0, false},
    {"with the hold set the wheel changes nothing", 0, "00:00:00.00", "00:00:05.00", "h++", "00:00:05.00",
     "00:00:05.00", 0, true},
};

}  // namespace

TEST_F(TimeCodeEditor, KeyDigitAndWheelSequences)
{
    for (const EditCase& c : kEditCases) {
        SCOPED_TRACE(c.name);
        RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE, c.frameRate);
        // Cleared first so that the previous case's start is not in force while this one's label
        // is parsed.
        g_songStart = 0;
        g_songStart = AbsTicks(c.songStart);
        // A new editor for each case, since the hold and a half wheel notch are state that would
        // otherwise carry over into the next script.
        ProbeEditor editor;
        const DWORD start = AbsTicks(c.start);
        // A start label earlier than the song start belongs to the following day. With the song at
        // 01:00 and the value at 00:30, the load is 00:30 + 24:00 - 01:00, or 23 hours 30 minutes
        // into the song; the plain subtraction would wrap the unsigned DWORD.
        editor.load = start >= g_songStart ? start - g_songStart
                                           : start + editor.GetValue().GetTicksPerDay() - g_songStart;
        editor.SetTicks(editor.load, false);
        bool taken = true;
        for (const char* p = c.script; *p; ++p)
            taken = Apply(editor, *p);
        // The std::string on one side makes this a comparison of contents, not of pointers.
        EXPECT_EQ(editor.GetText().GetText(), std::string(c.text));
        EXPECT_EQ(Shown(editor), c.value);
        EXPECT_EQ(editor.GetCursor(), c.cursor);
        EXPECT_EQ(taken, c.lastTaken);
    }
}

TEST_F(TimeCodeEditor, DigitsChangeTheTextOnlyWhileStepsReportTheValue)
{
    RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE, 0);
    g_songStart = 0;
    ProbeEditor editor;
    // SetTicks is left out on purpose: the first digit has to fetch this value by itself.
    editor.load = AbsTicks("00:00:10.00");

    // The first digit loads the owner's value (a change of both), the rest only type.
    ASSERT_TRUE(editor.EnterDigit(1));
    EXPECT_TRUE(editor.IsEditing());
    EXPECT_EQ(editor.valueChanged, 1);
    // One call for the loaded value and one for the digit typed over it.
    EXPECT_EQ(editor.textChanged, 2);
    ASSERT_TRUE(editor.EnterDigit(2));
    EXPECT_EQ(editor.valueChanged, 1);
    EXPECT_EQ(editor.textChanged, 3);
    // The typed hours are already in the value although valueChanged has stayed at 1, so an owner
    // relying on OnValueChanged does not hear of typed digits.
    EXPECT_EQ(Shown(editor), "12:00:10.00");

    // A step that moves the value reports it once; one that cannot, not at all.
    editor.Step(1.0);
    EXPECT_EQ(editor.valueChanged, 2);
    // The second digit completed the hours and moved the cursor on, so the step lands on the
    // minutes.
    EXPECT_EQ(Shown(editor), "12:01:10.00");
    editor.SetCursor(CTimeCodeEditor::CURSOR_HOURS, false, true);
    // Puts the value at the song start, where the hours cannot go down. The unchanged count below
    // also shows that SetCursor and SetTicks, called this way, report no value change.
    editor.SetTicks(0, false);
    editor.Step(-1.0);
    EXPECT_EQ(editor.valueChanged, 2);

    editor.EndEdit();
    EXPECT_FALSE(editor.IsEditing());
}

TEST_F(TimeCodeEditor, FollowsTheProjectFrameRateAndKeepsThePosition)
{
    RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE, 0);
    g_songStart = 0;
    ProbeEditor editor;
    editor.load = AbsTicks("00:00:01.15");
    editor.SetTicks(editor.load, false);
    EXPECT_EQ(editor.GetText().GetText(), std::string("00:00:01.15"));
    // At 25 fps the same half second is frame 12 or 13.
    RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE, 3);
    // The position stays at 1500 ticks and the label is worked out anew. At 1000 ticks a second a
    // 25 fps frame lasts 40, so the 500 ticks past the second are 12.5 frames, shown as 13.
    editor.OnFrameRateChanged();
    EXPECT_EQ(editor.GetValue().GetType(), TC_25);
    EXPECT_EQ(editor.GetText().GetText(), std::string("00:00:01.13"));
}

// ---------------------------------------------------------------- the popup edit over a pane

namespace {

// A pane that edits a time in place and keeps what each edit ended with.
class TimeOwner : public LPane, public LPopupEditOwner {
public:
    // LPane has to stay the first base: it is constructed before LPopupEditOwner, which receives
    // this pane's pointer.
    TimeOwner(LPane* parent, const RECT& rect) : LPane(parent, rect), LPopupEditOwner(this) {}
    void OnPopupEditCommit(LPopupEditCtrl* e) override
    {
        ++commits;
        // The cast holds because the tests open no other kind of editor on this owner. The ticks
        // are copied out here so that a test can check them without touching the editor after its
        // edit has ended.
        ticks = static_cast<CPuEditTimeCode*>(e)->GetRelTicks();
    }
    void OnPopupEditCancel(LPopupEditCtrl*) override { ++cancels; }

    int commits = 0;
    int cancels = 0;
    DWORD ticks = 0;
};

class TimeCodePopup : public input_test::RootWindowTest {
protected:
    void SetUp() override
    {
        // Has to come first, because the owner pane below is created as a child of root.
        RootWindowTest::SetUp();
        m_frameRate = RcdrModelGet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE);
        RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE, 0);
        g_songStart = 0;
        SetSongStartReader(&TestSongStart);
        owner = new TimeOwner(root, CRect(10, 10, 150, 30));
        owner->OnCreated(NullDataStream);
    }
    void TearDown() override
    {
        // Runs the events still queued while the windows they may concern exist.
        PlatformProcessEvents();
        RootWindowTest::TearDown();
        RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE, m_frameRate);
        SetSongStartReader(nullptr);
    }

    CPuEditTimeCode* Open(DWORD ticks)
    {
        auto* editor = new CPuEditTimeCode(owner, nullptr, ticks);
        EXPECT_TRUE(editor->Open(owner->GetRootRect(), nullptr, "", false));
        return editor;
    }
    static void Key(UINT vk, UINT modifiers = 0)
    {
        PlatformInputKey(vk, true, modifiers);
        PlatformInputKey(vk, false, modifiers);
    }
    static std::string Text(CPuEditTimeCode* editor)
    {
        LVariString text;
        // The qualified name selects the base class's GetText, which fills a string, whatever the
        // derived class declares under that name.
        editor->LPopupEditCtrl::GetText(text);
        return text.GetText();
    }
    static int SelectionStart(CPuEditTimeCode* editor)
    {
        int start = 0;
        int end = 0;
        editor->GetSel(start, end);
        // Character offsets, unlike the editor's cursor: 0, 3, 6 and 9 for the four fields. Any
        // selection that is not two characters long gives -1.
        return end - start == 2 ? start : -1;
    }

    TimeOwner* owner = nullptr;
    int m_frameRate = 0;
};

}  // namespace

TEST_F(TimeCodePopup, EnterAndShiftEnterCommitTheTypedTimeEscapeCancels)
{
    const struct {
        const char* name;
        UINT vk;
        UINT modifiers;
        int commits;
        int cancels;
    } ends[] = {
        {"Enter", VK_RETURN, 0, 1, 0},
        {"Shift+Enter", VK_RETURN, PLATFORM_MOD_SHIFT, 1, 0},
        {"Escape", VK_ESCAPE, 0, 0, 1},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        // The owner is shared by the passes, so the counters start again for each ending.
        owner->commits = owner->cancels = 0;
        CPuEditTimeCode* editor = Open(5 * 1000);
        EXPECT_EQ(Text(editor), "00:00:05.00");
        EXPECT_EQ(SelectionStart(editor), 0);
        Key('1');
        Key('2');
        EXPECT_EQ(Text(editor), "12:00:05.00");
        EXPECT_EQ(SelectionStart(editor), 3);
        // Letters, Home and End do nothing; the selection stays on the field.
        Key('A');
        Key(VK_HOME);
        Key(VK_END);
        EXPECT_EQ(Text(editor), "12:00:05.00");
        EXPECT_EQ(SelectionStart(editor), 3);
        Key(end.vk, end.modifiers);
        EXPECT_EQ(owner->commits, end.commits);
        EXPECT_EQ(owner->cancels, end.cancels);
        if (end.commits) {
            // 12 hours and 5 seconds are 43205 seconds, or 43205000 ticks. Checked for commits
            // alone, since after Escape the owner still holds the ticks of an earlier pass.
            EXPECT_EQ(owner->ticks, DWORD(12 * 3600 + 5) * 1000);
        }
        PlatformProcessEvents();
    }
}

TEST_F(TimeCodePopup, TheWheelAndTheArrowsStepTheSelectedField)
{
    CPuEditTimeCode* editor = Open(5 * 1000);
    // Right twice: the seconds; the root hands the wheel to its open editor.
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    EXPECT_EQ(SelectionStart(editor), 6);
    // 120 is one wheel notch, so -240 below takes two seconds off. The point (20, 20) lies inside
    // the owner's rectangle.
    Wheel(120, 20, 20);
    EXPECT_EQ(Text(editor), "00:00:06.00");
    Wheel(-240, 20, 20);
    EXPECT_EQ(Text(editor), "00:00:04.00");
    Key(VK_UP);
    EXPECT_EQ(Text(editor), "00:00:05.00");
    EXPECT_EQ(SelectionStart(editor), 6);
    // An invalid text gives the last valid value.
    editor->SetWindowText("99:99:99.99");
    // The value is still the one left by the Up key.
    EXPECT_EQ(editor->GetRelTicks(), DWORD(5 * 1000));
    editor->Cancel();
}
