// The song list's rows painted: stripes, the loaded song's mark, the
// columns' texts where the column table puts them; and how a list change
// moves the current row and the drop target of a drag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/SongList.h"
#include "panes/LDataStreamPane.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrPrmModel.h"
#include "tests/panes/panes_test_util.h"
#include "tests/panes/panes_widgets_util.h"
#include "widgets_fixture.h"

namespace {

using panes_test::Ref;

constexpr COLORREF UNDER = RGB(1, 2, 3);

_song_info Song(const char* name, int length, int tracks)
{
    _song_info s{};
    std::memset(s.name, ' ', sizeof s.name);
    std::memcpy(s.name, name, std::min(std::strlen(name), sizeof s.name));
    s.length = length;
    s.size = 2048;
    s.date = 0x24061500;
    s.time = 0x00123000;
    s.sampleRate = 0;
    s.tracks = static_cast<std::int8_t>(tracks);
    return s;
}

class SongListPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRcdrUiThreadId(GetCurrentThreadId());
        SetList(4);
        SetLoaded(1);
        LPaneScriptBuilder s;
        s.Create(&LPaneFactoryOf<CPaneSongListBody>, 0, 0, 582, 100);
        s.End();
        LDataStreamPane::BuildPanes(s.GetBytes(), &tree.root);
        body = dynamic_cast<CPaneSongListBody*>(tree.root.GetFirstChild());
        ASSERT_NE(body, nullptr);
    }
    void TearDown() override
    {
        while (LPane* child = tree.root.GetFirstChild())
            child->Destroy();
        GetSongListManager().SetList(new CSongList(0));
        SetLoaded(0);
        SetRcdrUiThreadId(0);
    }

    static void SetList(int n)
    {
        auto* list = new CSongList(n);
        for (int i = 0; i < n; ++i) {
            const std::string name = "Song " + std::to_string(i);
            list->SetEntry(i, Song(name.c_str(), 60000 * (i + 1), 8 + i));
        }
        GetSongListManager().SetList(list);
    }
    static void SetLoaded(int row)
    {
        RcdrModelSet(RcdrModelAreas(), PRMID_SONG_CURRENT, row);
        GetPrmNotifier().Notify(PrmKeyOf(PRMID_SONG_CURRENT));
        GetPrmNotifier().Flush();
    }
    void Paint()
    {
        panes_test::Fill(tree.port, UNDER);
        body->Draw();
    }
    // The x range of the white text in a row between two x (excluded end); -1, -1 when none.
    std::pair<int, int> TextSpan(int row, int from, int to)
    {
        int first = -1, last = -1;
        for (int y = row * 18; y < row * 18 + 18; ++y)
            for (int x = from; x < to; ++x) {
                const COLORREF c = tree.At(x, y);
                if (GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200) {
                    first = first < 0 ? x : std::min(first, x);
                    last = std::max(last, x);
                }
            }
        return {first, last};
    }

    panes_widgets::PaintedTree tree{SIZE{600, 110}};
    CPaneSongListBody* body = nullptr;
};

}  // namespace

TEST_F(SongListPanes, RowsStripesTheLoadedMarkAndTheColumnsTexts)
{
    Paint();
    // Stripes: even rows RGB(46, 51, 54), odd RGB(41, 41, 41); the rest goes on.
    EXPECT_EQ(tree.At(2, 2), CPaneGenListBody::STRIPE_EVEN);
    EXPECT_EQ(tree.At(2, 20), CPaneGenListBody::STRIPE_ODD);
    EXPECT_EQ(tree.At(2, 72), CPaneGenListBody::STRIPE_EVEN);   // row 4, past the list
    EXPECT_EQ(tree.At(2, 90), CPaneGenListBody::STRIPE_ODD);
    // The loaded song's mark at (6, 4) of its row only.
    EXPECT_EQ(tree.At(7, 18 + 5), Ref(widgets_test::ROW_MARKER));
    EXPECT_EQ(tree.At(7, 5), CPaneGenListBody::STRIPE_EVEN);
    EXPECT_EQ(tree.At(7, 36 + 5), CPaneGenListBody::STRIPE_EVEN);
    // Separators at every column's x.
    for (int x : {19, 166, 245, 371, 429, 507})
        EXPECT_EQ(tree.At(x, 30), CPaneGenListBody::SEPARATOR_COLOR) << x;

    // Left-aligned texts start at their x, right-aligned ones end at it.
    struct Column {
        const char* name;
        int from, to;   // the column's pixels
        int textX;
        bool right;
    };
    const Column columns[] = {
        {"name", 20, 166, 30, false}, {"time", 167, 245, 236, true},  {"date", 246, 371, 254, false},
        {"tracks", 372, 429, 420, true}, {"freq", 430, 507, 498, true}, {"size", 508, 582, 573, true},
    };
    for (const Column& c : columns) {
        SCOPED_TRACE(c.name);
        const auto [first, last] = TextSpan(0, c.from, c.to);
        ASSERT_GE(first, 0);
        if (c.right) {
            EXPECT_LT(last, c.textX);
            EXPECT_GE(last, c.textX - 6);   // a glyph's own side bearing
        } else {
            EXPECT_GE(first, c.textX);
            EXPECT_LE(first, c.textX + 3);
        }
    }
    // A row past the list has no text.
    EXPECT_EQ(TextSpan(4, 0, 582).first, -1);
}

TEST_F(SongListPanes, AListChangeKeepsTheCurrentRowAndRowZeroOnlyWhenThereIsNone)
{
    ASSERT_TRUE(body->SetCurrent(2, false));
    SetList(4);   // same count, new list
    EXPECT_EQ(body->GetCurrentIndex(), 2);
    SetList(6);
    EXPECT_EQ(body->GetCurrentIndex(), 2);
    SetList(2);   // the current row is gone: the last one
    EXPECT_EQ(body->GetCurrentIndex(), 1);
    SetList(0);
    SetList(3);   // none current: row 0
    EXPECT_EQ(body->GetCurrentIndex(), 0);
    EXPECT_EQ(body->GetCellCount(), 3);
}

TEST_F(SongListPanes, TheDropRowIsTheNearestGapAndNoneOnTheSourcesOwnPlace)
{
    // Pressed on row 1 (of four); the pane is 100 high.
    ASSERT_TRUE(static_cast<LMouseHandler*>(body)->OnLButtonDown(MK_LBUTTON, CPoint(60, 18 + 5)));
    LMouseHandler::CancelCapture();
    struct Case {
        LONG y;
        LONG target;
    };
    const Case cases[] = {
        {-50, 0},   // above the pane: the top
        {0, 0},     {8, 0},
        {9, -1},    // just above the source's own gap
        {26, -1},   // just below it
        {27, -1},   // at the gap under the source (target 2 = source + 1)
        {44, -1},
        {45, 3},    {63, 4},
        {200, 4},   // below the pane: after the last row
    };
    for (const Case& c : cases)
        EXPECT_EQ(body->DropTargetAt(c.y), c.target) << "y " << c.y;
}
