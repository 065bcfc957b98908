// The generic list through a list of the tests' own: its header and body
// painted over the fixture skins, the data-change rule, and the row editor
// and wheel driven through the platform's input layer in a frame window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommonWidgets.h"
#include "app/GenList.h"
#include "foundation/LPrmListener.h"
#include "panes/LDataStreamPane.h"
#include "panes/LGraphPort.h"
#include "panes/LTextFont.h"
#include "panes/LWindow.h"
#include "tests/panes/input_test_util.h"
#include "tests/panes/panes_test_util.h"
#include "tests/panes/panes_widgets_util.h"
#include "tests/panes/windows_test_util.h"
#include "widgets_fixture.h"

using namespace widgets_test;
using panes_test::Ref;

namespace {

constexpr COLORREF BLACK = RGB(0, 0, 0);
// Fills the port before a pane paints; a sample that still has this colour was left untouched by
// the pane.
constexpr COLORREF UNDER = RGB(1, 2, 3);
constexpr COLORREF ROW = RGB(90, 10, 10);
constexpr COLORREF CURRENT_ROW = RGB(10, 90, 10);
// No fill or skin colour checked here is the same, so a pixel of this colour counts as text.
constexpr COLORREF TEXT = RGB(250, 250, 250);
constexpr COLORREF SEPARATOR = CPaneGenListBody::SEPARATOR_COLOR;
constexpr COLORREF EVEN = CPaneGenListBody::STRIPE_EVEN;
constexpr COLORREF ODD = CPaneGenListBody::STRIPE_ODD;
// Shared by the list body, which gives its scroller this id, and the scroll bar that is bound to
// it in the window tests.
constexpr LONG SCROLLER_ID = 5;

// A marker column, a name column with a title, a value column to the right edge.
const _list_column kColumns[] = {
    {0, 0, 0, 0, 19},
    {1, 30, 10, 30, 80},
    {2, 90, 10, 95, -1},
    {-1, 0, 0, 0, 0},
};

// What the test list shows and what its editor did.
struct ListData {
    std::vector<std::string> rows;
    LONG marked = -1;
    std::vector<std::string> ended;   // "commit 1 text" / "cancel 1"
};

// Records what it was asked to draw and the clip box it was drawn under.
class RecordingFont : public LTextFont {
public:
    // Fixed metrics keep the layout independent of any real font.
    int GetHeight() const override { return 12; }
    int GetCharWidth(UINT) const override { return 6; }
    void DrawText(LGraphPort* port, LPCSTR text) override
    {
        drawn.push_back(text);
        CRect box;
        // Taken during the draw call because the name cell's narrowed clip is gone again once the
        // cell is finished.
        port->GetDC()->GetClipBox(&box);
        clips.push_back(box);
    }
    std::vector<std::string> drawn;
    std::vector<CRect> clips;
};
// The list reads this live and keeps no rows of its own. Each test that builds a body assigns it
// first, since the list already takes its row count and current row while it is being built.
ListData g_data;
// Set before each name cell when given; what a name cell left changed ("font", "clip").
LTextFont* g_cellFont = nullptr;
std::vector<std::string> g_cellEnds;

// Uses the same column table as the body, so titles and separators line up with the cells below.
class TestListHeader : public CPaneGenListHeader {
public:
    TestListHeader(LDataStream& stream, LPane* parent) : CPaneGenListHeader(stream, parent, LIST_HEADER_ID)
    {
        SetColumns(kColumns);
    }
};

// The smallest list that exercises the generic body: rows come from g_data, cells get flat colours
// that samples can recognise, and the outcome of each edit is written to g_data.ended for the
// tests to compare.
class TestListBody : public CPaneGenListBody {
public:
    TestListBody(LDataStream& stream, LPane* parent) : CPaneGenListBody(stream, parent)
    {
        SetColumns(kColumns);
        SetScrollerId(SCROLLER_ID);
    }

    // A changed g_data shows here at once, but the list adjusts its range and current row only
    // when OnDataChanged is called.
    LONG GetRowCount() override { return static_cast<LONG>(g_data.rows.size()); }

    void PaintCell(LGraphPort* port, const CRect& cell, LONG row, bool current) override
    {
        port->FillSolidRect(cell, current ? CURRENT_ROW : ROW);
        port->SetColors(TEXT, static_cast<COLORREF>(-1));
        if (g_cellFont)
            port->SetFont(g_cellFont);
        // Read after SetFont, so the test's own font change is not counted. Font and clip are
        // compared again after DrawNameCell, and a difference leaves a note in g_cellEnds.
        LTextFont* font = port->GetFont();
        CRect clip;
        port->GetDC()->GetClipBox(&clip);
        DrawNameCell(port, cell, g_data.rows[row].c_str());
        CRect after;
        port->GetDC()->GetClipBox(&after);
        if (port->GetFont() != font)
            g_cellEnds.push_back("font");
        if (!after.EqualRect(clip))
            g_cellEnds.push_back("clip");
        // The marker comes last; painted earlier, it would vanish under the cell's fill.
        if (row == g_data.marked)
            DrawRowMarker(port, cell);
    }

    // Columns 1 and 2 edit; the marker column does not.
    int GetEditColumnAt(CPoint point, LONG) override
    {
        // A separator belongs to the column on its left: x up to 19 edits nothing, 20 to 80 is
        // column 1, and 81 onwards is column 2.
        if (point.x <= kColumns[0].separatorX)
            return -1;
        return point.x <= kColumns[1].separatorX ? 1 : 2;
    }

    LPopupEditCtrl* CreateRowEditor(LONG row, int, LVariString& startText) override
    {
        auto* editor = new LPopupEditCtrl(this, 32, nullptr);
        // The commit and cancel calls receive only the editor, so the row travels with it in owner
        // value 0.
        editor->SetOwnerValue(0, row);
        startText = g_data.rows[row].c_str();
        return editor;
    }

    void OnPopupEditCommit(LPopupEditCtrl* editor) override
    {
        LVariString text;
        editor->GetText(text);
        const LONG row = editor->GetOwnerValue(0);
        // Writes to the row the editor was opened for, whichever row is current by now.
        g_data.rows[row] = static_cast<LPCSTR>(text);
        g_data.ended.push_back("commit " + std::to_string(row) + " " + g_data.rows[row]);
    }
    void OnPopupEditCancel(LPopupEditCtrl* editor) override
    {
        // Only notes the cancel; the row's text has to stay as it was.
        g_data.ended.push_back("cancel " + std::to_string(editor->GetOwnerValue(0)));
    }
};

// Rows(3) gives "row 0", "row 1" and "row 2", so a text names its own index.
std::vector<std::string> Rows(int n)
{
    std::vector<std::string> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back("row " + std::to_string(i));
    return rows;
}

// Writes a script with a single pane, builds it under the tree's root and returns that pane; null
// when the pane built is not a T, which is why callers assert on it first.
template <class T>
T* BuildOne(panes_widgets::PaintedTree& tree, LPaneFactory factory, int w, int h)
{
    LPaneScriptBuilder s;
    s.Create(factory, 0, 0, w, h);
    s.End();
    LDataStreamPane::BuildPanes(s.GetBytes(), &tree.root);
    return dynamic_cast<T*>(tree.root.GetFirstChild());
}

// Filling first wipes the port, so the samples can show where the pane did not paint.
void Paint(panes_widgets::PaintedTree& tree, LPane* pane)
{
    panes_test::Fill(tree.port, UNDER);
    pane->Draw();
}

// A point in the port and the colour expected there.
struct Sample {
    int x, y;
    COLORREF color;
};

}  // namespace

// ---- painting --------------------------------------------------------------------------

TEST(GenListPaint, HeaderStretchesItsStripAndDrawsTitlesUnscaledWithBlackSeparators)
{
    // The port is larger than the 200 x 20 pane, so painting past the pane's edge would show, as
    // the sample at x 200 checks.
    panes_widgets::PaintedTree tree(SIZE{220, 24});
    auto* header = BuildOne<TestListHeader>(tree, &LPaneFactoryOf<TestListHeader>, 200, 20);
    ASSERT_NE(header, nullptr);
    Paint(tree, header);
    const Sample samples[] = {
        // The strip over the whole pane, never its last column.
        {0, 0, Ref(HEADER_STRIP)}, {150, 10, Ref(HEADER_STRIP)}, {199, 19, Ref(HEADER_STRIP)},
        {60, 5, Ref(HEADER_STRIP)}, {200, 5, UNDER},
        // Title frames 10 pixels wide at their x, unscaled: 5 of each colour.
        {30, 0, Ref(TITLE1_A)}, {34, 16, Ref(TITLE1_A)}, {35, 8, Ref(TITLE1_B)}, {39, 8, Ref(TITLE1_B)},
        {40, 8, Ref(HEADER_STRIP)}, {29, 8, Ref(HEADER_STRIP)}, {30, 17, Ref(HEADER_STRIP)},
        {90, 3, Ref(TITLE2_A)}, {95, 3, Ref(TITLE2_B)}, {100, 3, Ref(HEADER_STRIP)},
        // Separators from y 17 up to the top row, which the line's end leaves; none
        // below and none for the column to the edge.
        {19, 1, BLACK}, {19, 16, BLACK}, {19, 17, BLACK}, {19, 0, Ref(HEADER_STRIP)}, {19, 18, Ref(HEADER_STRIP)},
        {80, 1, BLACK}, {80, 17, BLACK},
        {18, 8, Ref(HEADER_STRIP)}, {20, 8, Ref(HEADER_STRIP)},
    };
    for (const Sample& s : samples)
        EXPECT_EQ(tree.At(s.x, s.y), s.color) << "at " << s.x << "," << s.y;
}

// Rows are 18 pixels high, so three rows cover y 0 to 53 of the 100-pixel body and stripes fill
// the rest; stripe row 5 would run from 90 to 107 and is cut at 99.
TEST(GenListPaint, BodyRowsRestStripesSeparatorsMarkerAndClippedName)
{
    struct Case {
        const char* name;
        int rows;
        LONG marked;
        std::vector<Sample> samples;
    };
    // Far wider than the 48 pixels between x 30 and 78, so without clipping it would run into the
    // next column.
    const std::string longName(40, 'W');
    const Case cases[] = {
        {"three rows, the second marked", 3, 1,
         {{40, 2, CURRENT_ROW}, {40, 20, ROW}, {150, 53, ROW},
          // Rest rows go on numbering: row 3 odd, 4 even, 5 odd (cut at the bottom).
          {40, 54, ODD}, {150, 71, ODD}, {40, 72, EVEN}, {40, 89, EVEN}, {40, 90, ODD}, {199, 99, ODD},
          // Separators over rows and rest alike, all but the top row (the line's end).
          {19, 1, SEPARATOR}, {19, 0, CURRENT_ROW}, {19, 60, SEPARATOR}, {19, 99, SEPARATOR}, {80, 30, SEPARATOR}, {80, 80, SEPARATOR},
          {199, 30, ROW},
          // The marker at (6, 4) in its row, unscaled.
          {6, 22, Ref(ROW_MARKER)}, {13, 29, Ref(ROW_MARKER)}, {14, 22, ROW}, {6, 30, ROW}, {6, 4, CURRENT_ROW}}},
        {"no rows: only stripes", 0, -1,
         {{40, 0, EVEN}, {40, 17, EVEN}, {40, 18, ODD}, {40, 36, EVEN}, {150, 99, ODD}, {19, 50, SEPARATOR}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the body is built, because building reads the row count.
        g_data = ListData{Rows(c.rows), c.marked, {}};
        panes_widgets::PaintedTree tree(SIZE{220, 110});
        auto* body = BuildOne<TestListBody>(tree, &LPaneFactoryOf<TestListBody>, 200, 100);
        ASSERT_NE(body, nullptr);
        Paint(tree, body);
        for (const Sample& s : c.samples)
            EXPECT_EQ(tree.At(s.x, s.y), s.color) << "at " << s.x << "," << s.y;
    }

    // A name longer than its column stays inside it: text x 30 to separator - 2.
    g_data = ListData{{longName}, -1, {}};
    panes_widgets::PaintedTree tree(SIZE{220, 110});
    auto* body = BuildOne<TestListBody>(tree, &LPaneFactoryOf<TestListBody>, 200, 100);
    ASSERT_NE(body, nullptr);
    Paint(tree, body);
    // Counts the text pixels found. If nothing were drawn, the check in the loop would never run
    // and the test would pass without proving anything.
    int inside = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 200; ++x) {
            if (tree.At(x, y) != TEXT)
                continue;
            // The separator stands at 80, so the text must end before 78; the right bound is
            // exclusive.
            EXPECT_TRUE(x >= 30 && x < 78) << "text at " << x << "," << y;
            ++inside;
        }
    EXPECT_GT(inside, 0);
}

TEST(GenListPaint, NameCellDrawsInThePortsFontAndLeavesFontAndClipAsTheyWere)
{
    RecordingFont font;
    g_data = ListData{{"alpha", "beta"}, -1, {}};
    panes_widgets::PaintedTree tree(SIZE{220, 110});
    auto* body = BuildOne<TestListBody>(tree, &LPaneFactoryOf<TestListBody>, 200, 100);
    ASSERT_NE(body, nullptr);
    // Set only around the painting and cleared right after it, because it points to a font local
    // to this test that later tests must not reach.
    g_cellFont = &font;
    // Bodies painted by other tests may have left entries here.
    g_cellEnds.clear();
    Paint(tree, body);
    g_cellFont = nullptr;
    EXPECT_EQ(font.drawn, (std::vector<std::string>{"alpha", "beta"}));
    ASSERT_EQ(font.clips.size(), 2u);
    // Each name clipped from its text x to its separator - 2, in its row.
    for (size_t row = 0; row < font.clips.size(); ++row) {
        const LONG top = static_cast<LONG>(row) * CPaneGenListBody::ROW_HEIGHT;
        const CRect& box = font.clips[row];
        // Bounds and not exact values, as the clip box may be tighter than the column. The last
        // condition matters because an empty box could otherwise lie within the bounds; for row 1
        // the box must stay between y 18 and 36.
        EXPECT_TRUE(box.left >= 30 && box.right <= 78 && box.top >= top && box.bottom <= top + CPaneGenListBody::ROW_HEIGHT
                    && !box.IsRectEmpty())
            << "row " << row << ": " << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    }
    EXPECT_EQ(g_cellEnds, std::vector<std::string>{});
}

// ---- data changes --------------------------------------------------------------------------

TEST(GenListData, ANewCountSetsTheRangeAndRowZeroBecomesCurrentAfterEveryChange)
{
    struct Case {
        const char* name;
        int before;
        LONG current;   // made current (scrolled into view) before the change
        int after;
        LONG expectedCurrent;
        LONG expectedMax;
    };
    // The expected maximum is the new row count times 18: 3 rows give 54 and 12 rows give 216.
    const Case cases[] = {
        {"shrinks under the current row", 10, 9, 3, 0, 54},
        {"grows", 3, 2, 12, 0, 216},
        {"same count, new data", 10, 6, 10, 0, 180},
        {"to empty: nothing can be current", 5, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_data = ListData{Rows(c.before), -1, {}};
        panes_widgets::PaintedTree tree(SIZE{200, 60});
        auto* body = BuildOne<TestListBody>(tree, &LPaneFactoryOf<TestListBody>, 200, 54);
        ASSERT_NE(body, nullptr);
        LScroller& scroller = body->GetListScroller();
        EXPECT_EQ(scroller.GetPage(), 54);
        // Building alone already makes row 0 current, or -1 when there are no rows.
        EXPECT_EQ(body->GetCurrentIndex(), c.before > 0 ? 0 : -1);
        ASSERT_TRUE(body->SetCurrent(c.current, true));
        // Scrolling into view puts the row's bottom at the page's bottom: row 9 gives 10 * 18 - 54
        // = 126, row 6 gives 72, and row 0 would be negative and stays at 0.
        EXPECT_EQ(scroller.GetPos(), std::max<LONG>(0, (c.current + 1) * 18 - 54));

        // The rows are exchanged behind the list's back; the call on the next line is what tells
        // it.
        g_data.rows = Rows(c.after);
        body->OnDataChanged();
        EXPECT_EQ(body->GetCellCount(), c.after);
        EXPECT_EQ(scroller.GetMax(), c.expectedMax);
        // For an empty list only the count and the range are checked.
        if (c.after > 0) {
            EXPECT_EQ(body->GetCurrentIndex(), c.expectedCurrent);
            EXPECT_EQ(scroller.GetPos(), 0);   // row 0 scrolled into view
        }
    }
}

TEST(GenListData, TheScrollerIsFoundByItsIdAndFollowsThePaneHeight)
{
    g_data = ListData{Rows(20), -1, {}};
    panes_widgets::PaintedTree tree(SIZE{200, 200});
    auto* body = BuildOne<TestListBody>(tree, &LPaneFactoryOf<TestListBody>, 200, 90);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(tree.root.FindScroller(SCROLLER_ID), &body->GetListScroller());
    // A neighbouring id must find nothing, which shows that the search goes by id and does not
    // just return the first scroller.
    EXPECT_EQ(tree.root.FindScroller(SCROLLER_ID + 1), nullptr);
    EXPECT_EQ(body->GetListScroller().GetLineStep(), 18);
    // From five rows to seven: page and page step both have to follow the new height of 126.
    body->Resize(200, 126, false);
    EXPECT_EQ(body->GetListScroller().GetPage(), 126);
    EXPECT_EQ(body->GetListScroller().GetPageStep(), 126);
}

// ---- input in a window --------------------------------------------------------------------

namespace {

// Mouse positions and editor tops below are in window coordinates, so a y inside the list is
// HEADER_H plus its offset in the body.
constexpr int HEADER_H = 17;
constexpr int BODY_H = 90;   // five rows

// Header over body, a vertical bar at the right bound to the list's scroller.
void BuildListScript(LPaneScriptBuilder& s)
{
    // The order matters: ListWindow takes the second child as the body, so the header has to be
    // created first.
    s.Create(&LPaneFactoryOf<TestListHeader>, 0, 0, 200, HEADER_H);
    s.Create(&LPaneFactoryOf<TestListBody>, 0, HEADER_H, 200, BODY_H);
    s.Create(&LPaneFactoryOf<CPaneScrollBarV>, 200, HEADER_H, 0, BODY_H);
    // The id is the one the body sets in its constructor; that is what joins bar and list.
    LScrollListener::BindScroller(s, -1, SCROLLER_ID);
    s.End();
}

// A frame window with the list in it, for input that goes through the platform. If creation fails
// the constructor just returns and Body() stays null, so a test must assert on Body() before it
// uses Hwnd() or Editor(), which dereference the root pane unchecked.
class ListWindow {
public:
    ListWindow()
    {
        // The script is a member, so the bytes handed to the frame live as long as this object.
        BuildListScript(m_script);
        m_frame = new LFrameWnd(m_script.GetBytes());
        if (!m_frame->Create(nullptr, "List", WS_OVERLAPPEDWINDOW, CRect(100, 100, 400, 300)))
            return;
        m_app.m_pMainWnd = m_frame;
        m_frame->ShowWindow(SW_SHOW);
        m_root = m_frame->GetRootPaneWnd();
        if (m_root)
            m_body = dynamic_cast<TestListBody*>(m_root->GetFirstChild()->GetNextSibling());
    }
    ~ListWindow()
    {
        // Button state belongs to the platform's input layer and not to this window, so a press
        // left open by a failed test would otherwise carry over to the next one.
        PlatformInputReleaseButtons();
        // Cleared before the close, so the application does not go on pointing to a frame that is
        // being taken down.
        m_app.m_pMainWnd = nullptr;
        m_frame->SendMessage(WM_CLOSE);
        // Lets whatever the close has queued run while the application object and the clock still
        // exist.
        PlatformProcessEvents();
    }
    // A copy would close the same frame a second time.
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;

    HWND Hwnd() const { return m_root->GetSafeHwnd(); }
    LPaneRoot* Root() const { return m_root; }
    TestListBody* Body() const { return m_body; }

    // Two clicks at one clock reading; then the clock moves past the
    // double-click time so that later clicks stand alone.
    void DoubleClick(CPoint at)
    {
        // The clock does not move between the two clicks, so they always fall within the
        // double-click time.
        for (int i = 0; i < 2; ++i) {
            PlatformInputMouse(Hwnd(), PlatformMouse::LeftDown, at.x, at.y);
            PlatformInputMouse(Hwnd(), PlatformMouse::LeftUp, at.x, at.y);
        }
        m_clock.Run(1000);
    }

    // Null when no popup editor is active, or when the active one is of another class.
    LPopupEditCtrl* Editor() const { return dynamic_cast<LPopupEditCtrl*>(m_root->GetActivePopupEdit()); }

    // The open editor's rectangle in the window.
    CRect EditorRect() const
    {
        CRect r;
        // The frame stands at (100, 100) on the screen, so the screen rectangle is converted
        // before it can be compared with window coordinates. An editor must be open.
        Editor()->GetWindowRect(&r);
        m_root->ScreenToClient(&r);
        return r;
    }

private:
    windows_test::TestApp m_app;
    input_test::TestClock m_clock;
    LPaneScriptBuilder m_script;
    LFrameWnd* m_frame = nullptr;
    LPaneRoot* m_root = nullptr;
    TestListBody* m_body = nullptr;
};

}  // namespace

TEST(GenListEditor, ADoubleClickOpensTheEditorOverTheColumnsRangeOfTheRow)
{
    struct Case {
        const char* name;
        int rows;
        LONG scrolled;   // scroll position first
        CPoint at;       // in the window
        bool opens;
        LONG row;
        LONG left, right, top;   // the editor in the window
    };
    // The editor spans the clicked column from the pixel after the previous separator: 20 to 80
    // for the name, 81 to 200 for the value. The row counts from the scroll position: with 36
    // scrolled, a click 5 pixels into the body is (36 + 5) / 18, row 2, whose top lies at the
    // body's top.
    const Case cases[] = {
        {"name column of row 1", 10, 0, CPoint(50, HEADER_H + 25), true, 1, 20, 80, HEADER_H + 18},
        {"value column runs to the list's right edge", 10, 0, CPoint(120, HEADER_H + 5), true, 0, 81, 200, HEADER_H},
        {"scrolled by two rows", 10, 36, CPoint(50, HEADER_H + 5), true, 2, 20, 80, HEADER_H},
        {"the marker column edits nothing", 10, 0, CPoint(10, HEADER_H + 5), false, 0, 0, 0, 0},
        {"below the last row", 2, 0, CPoint(50, HEADER_H + 40), false, 0, 0, 0, 0},
        {"an empty list", 0, 0, CPoint(50, HEADER_H + 5), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_data = ListData{Rows(c.rows), -1, {}};
        ListWindow w;
        ASSERT_NE(w.Body(), nullptr);
        // Has to come before the double click, as scrolling with an editor open cancels the edit.
        w.Body()->GetListScroller().SetPos(c.scrolled);
        w.DoubleClick(c.at);
        ASSERT_EQ(w.Editor() != nullptr, c.opens);
        // The list's own record and the root pane's active popup must agree, also when both are
        // null.
        EXPECT_EQ(w.Body()->GetOpenEditor(), w.Editor());
        if (!c.opens)
            continue;
        const CRect r = w.EditorRect();
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.top, c.top);
        LVariString text;
        w.Editor()->GetText(text);
        EXPECT_STREQ(static_cast<LPCSTR>(text), g_data.rows[c.row].c_str());

        // Enter hands the text to the list for its row.
        PlatformInputKey(VK_END, true);
        // End has put the caret behind the text, so the letter is appended; without Shift the X
        // key types a small x, and "row 1" becomes "row 1x".
        PlatformInputKey('X', true);
        PlatformInputKey('X', false);
        PlatformInputKey(VK_RETURN, true);
        PlatformInputKey(VK_RETURN, false);
        PlatformProcessEvents();
        EXPECT_EQ(w.Editor(), nullptr);
        const std::string edited = "row " + std::to_string(c.row) + "x";
        // Comparing the whole vector also rules out a second commit or a cancel following the
        // commit.
        EXPECT_EQ(g_data.ended, std::vector<std::string>{"commit " + std::to_string(c.row) + " " + edited});
    }
}

TEST(GenListEditor, ScrollingALockChangeOrTheListsEndCancelsTheEdit)
{
    // Kept so that the notifier current before this test can be put back at its end.
    LPrmNotifier* previous = GetCurPrmVarNotifier();
    SetCurPrmVarNotifier(&PrmVarNotifier());   // before the list joins the lock flag
    char* lock = GetHelmLockManager().GetLockFlag();
    // Storing the flag only queues the change for its listeners; the flush delivers it, so the
    // list has reacted when the lambda returns.
    auto setLock = [&](bool on) {
        LPrmListenerVar<char>::StoreVar(lock, on ? 1 : 0);
        PrmVarNotifier().Flush();
    };

    enum class Ending { Scroll, LockOn, ListGone };
    struct Case {
        const char* name;
        Ending how;
    };
    const Case cases[] = {
        {"a line down, as the bar's arrow does it", Ending::Scroll},
        {"the lock switch turns on", Ending::LockOn},
        {"the list is destroyed", Ending::ListGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_data = ListData{Rows(10), -1, {}};
        ListWindow w;
        ASSERT_NE(w.Body(), nullptr);
        w.DoubleClick(CPoint(50, HEADER_H + 25));
        ASSERT_NE(w.Editor(), nullptr);
        switch (c.how) {
        case Ending::Scroll:
            // One line step is 18 pixels, a full row.
            w.Body()->GetListScroller().LineForward();
            EXPECT_EQ(w.Body()->GetListScroller().GetPos(), 18);
            break;
        case Ending::LockOn:
            setLock(true);
            break;
        case Ending::ListGone:
            // After this the body must not be touched, which is why the checks on it below are
            // skipped for this ending.
            w.Body()->Destroy();
            break;
        }
        // Asked of the root pane, which outlives the list, so the check holds for all three
        // endings.
        EXPECT_EQ(w.Root()->GetActivePopupEdit(), nullptr);
        if (c.how != Ending::ListGone) {
            EXPECT_EQ(w.Body()->GetOpenEditor(), nullptr);
            EXPECT_EQ(g_data.ended, std::vector<std::string>{"cancel 1"});
        }
        // None of the endings may write to the row being edited.
        EXPECT_EQ(g_data.rows[1], "row 1");
        PlatformProcessEvents();   // the editor goes
        // The lock flag outlives the window; left on, it would still be set when the next case
        // opens its editor.
        setLock(false);
    }

    // Nothing open: a scroll and a lock change only scroll and redraw.
    g_data = ListData{Rows(10), -1, {}};
    ListWindow w;
    ASSERT_NE(w.Body(), nullptr);
    w.Body()->GetListScroller().LineForward();
    setLock(true);
    setLock(false);
    // With no editor open there is nothing to cancel, so neither the scroll nor the lock changes
    // may leave an entry.
    EXPECT_TRUE(g_data.ended.empty());
    SetCurPrmVarNotifier(previous);
}

TEST(GenListInput, TheWheelScrollsEighteenPixelsANotchAndAPressPicksTheRow)
{
    g_data = ListData{Rows(20), -1, {}};   // 360 pixels in a 90-pixel page
    ListWindow w;
    ASSERT_NE(w.Body(), nullptr);
    LScroller& scroller = w.Body()->GetListScroller();
    struct Turn {
        const char* name;
        int delta;   // 1/120 notches, positive away from the user
        CPoint at;
        LONG expected;
    };
    // The turns build on each other, each starting where the last one stopped: 18, then 18 + 54 =
    // 72, then 72 - 18 = 54. The furthest position is 360 - 90 = 270, where the large turn has to
    // stop.
    const Turn turns[] = {
        {"one notch towards the user", -120, CPoint(50, 60), 18},
        {"three more", -360, CPoint(150, 30), 72},
        {"one back", 120, CPoint(50, 100), 54},
        {"over the header: not the list's", 120, CPoint(50, 5), 54},
        {"far down stops at the end", -12000, CPoint(50, 60), 270},
        {"far up stops at the start", 12000, CPoint(50, 60), 0},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.name);
        PlatformInputWheel(w.Hwnd(), t.delta, t.at.x, t.at.y);
        EXPECT_EQ(scroller.GetPos(), t.expected);
    }

    // A press picks the row under it, counted from the scroll position.
    PlatformInputWheel(w.Hwnd(), -360, 50, 60);
    ASSERT_EQ(scroller.GetPos(), 54);
    PlatformInputMouse(w.Hwnd(), PlatformMouse::LeftDown, 50, HEADER_H + 20);
    PlatformInputMouse(w.Hwnd(), PlatformMouse::LeftUp, 50, HEADER_H + 20);
    // The press lies 20 pixels into the body with 54 scrolled away, and 74 / 18 rounds down to row
    // 4.
    EXPECT_EQ(w.Body()->GetCurrentIndex(), 4);
}
