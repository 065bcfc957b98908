// The main window's pane tree: its layout at several sizes, the centre
// splitter through real input, the monitor section's dial and box, and a
// picture for review.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/AppResources.h"
#include "app/MainPanes.h"
#include "app/MeterPanes.h"
#include "app/TrackStrips.h"
#include "app_test_util.h"
#include "panes/LPaneRoot.h"
#include "platform/gui.h"
#include "platform/wndtest.h"
#include "recorder/RcdrMainWnd.h"

using apptest::AppRun;

namespace {

// Gives the class of the object itself, not of the pointer, without its namespaces: "a::B" becomes
// "B". If demangling fails, the raw type name is used instead. The demangled buffer comes from
// malloc, hence the free, which accepts null too.
std::string ClassOf(const LPane* pane)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*pane).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*pane).name();
    std::free(name);
    // The placeholders live in an unnamed namespace: their class is just a pane.
    const auto colon = out.rfind("::");
    return colon == std::string::npos ? out : out.substr(colon + 2);
}

// Every pane of the tree in script order, with its rectangle in root coordinates.
void Walk(LPane* pane, std::vector<std::pair<std::string, CRect>>& out, const std::string& path)
{
    // Counts the siblings at this level, so a path such as "/0/1/5" means first child, its second
    // child, then that one's sixth. A pane inserted among siblings shifts the paths of those after
    // it and of their children.
    int index = 0;
    for (LPane* child = pane->GetFirstChild(); child; child = child->GetNextSibling(), ++index) {
        const std::string here = path + "/" + std::to_string(index);
        // Added before the descent, so a parent comes ahead of its children. An id of 0 is left
        // out, while -1 counts as nonzero and is printed as "#-1".
        out.emplace_back(here + " " + ClassOf(child) + (child->GetId() ? " #" + std::to_string(child->GetId()) : ""),
                         child->GetRootRect());
        // The bridge's own tests place its 48 meters and its button, the
        // strips' tests the columns of the sections and the side panel.
        if (!dynamic_cast<CPaneMeterBridge*>(child) && !dynamic_cast<CPaneTrkStripSection*>(child) &&
            !dynamic_cast<CPaneTrkStripSide*>(child))
            Walk(child, out, here);
    }
}

// Starts the whole application for one test and finds the panes through its root. The tests work
// on the live window, so they call Advance after an action to let the posted messages run before
// they check anything.
class MainPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A second test in the same process is skipped before start-up, leaving root null. To run
        // them all, each needs a process of its own.
        if (AppRun::RanBefore())
            GTEST_SKIP() << "one start-up per process";
        ASSERT_TRUE(run.Start());
        root = run.Frame()->GetRootPaneWnd();
        ASSERT_NE(root, nullptr);
        run.Advance(20);
    }
    // The client area to cx x cy, then the posted messages handled.
    void Resize(int cx, int cy)
    {
        // SetWindowPos takes the outer size, so the borders are measured as window minus client
        // and added. With a window 977 wide around a client of 969, asking for 1400 would set
        // 1408.
        CRect w, c;
        ::GetWindowRect(run.Hwnd(), &w);
        ::GetClientRect(run.Hwnd(), &c);
        ::SetWindowPos(run.Hwnd(), nullptr, 0, 0, cx + w.Width() - c.Width(), cy + w.Height() - c.Height(),
                       SWP_NOMOVE | SWP_NOZORDER);
        run.Advance(20);
    }
    CPaneCenterSplitter* Splitter() { return FindCenterSplitter(root); }
    LPane* Pane(LONG id) { return root->FindPaneById(id); }

    AppRun run;
    LPaneRoot* root = nullptr;
};

}  // namespace

// Walks the live tree at each size and compares it with the table row by row. Order counts as well
// as content, so adding, removing or moving a pane means changing the table at the same position.
TEST_F(MainPanes, RectanglesByIdAndClassAtThreeSizes)
{
    // Path of child indices, class, id; rectangles in root coordinates at
    // 969 x 698 (the start), 1400 x 900 and 969 x 404 (the smallest client).
    // Plain panes stand for the parts built later (their design sizes come then);
    // the transport bar's buttons keep to the middle of a wider window.
    struct Row {
        // Must match the text Walk builds, character by character: the path, a space, the class,
        // then the id if it is not 0.
        const char* pane;
        // Left, top, right, bottom for each of the three sizes. These are whole rectangles, not
        // clipped to the parent: the track strips reach x 3869 in a view that ends at 949.
        CRect start, large, small;
    };
    // The bottom bar is 43 high, so the upper frame ends at 698 - 43 = 655, 900 - 43 = 857 and 404
    // - 43 = 361. The group of transport controls is 938 wide and starts at (1400 - 938) / 2 = 231
    // in the large window, against 15 at the start, so its children all move right by 216. Hidden
    // panes are listed too, which is why the preamp and params sections overlap.
    const Row rows[] = {
        {"/0 LPaneFrameFill #-1", {0, 0, 969, 655}, {0, 0, 1400, 857}, {0, 0, 969, 361}},
        {"/0/0 LPaneFrameDraw #1000", {7, 7, 296, 648}, {7, 7, 296, 850}, {7, 7, 296, 354}},
        {"/0/0/0 CPaneProjectTitle #-1", {9, 9, 294, 117}, {9, 9, 294, 117}, {9, 9, 294, 117}},
        {"/0/0/0/0 CPaneBtnPrjList #-1", {15, 15, 54, 41}, {15, 15, 54, 41}, {15, 15, 54, 41}},
        {"/0/0/0/1 CPaneBtnPrjSave #-1", {239, 15, 288, 41}, {239, 15, 288, 41}, {239, 15, 288, 41}},
        {"/0/0/1 CPaneSongListFrame #1003", {9, 117, 294, 305}, {9, 117, 294, 507}, {9, 117, 294, 179}},
        {"/0/0/1/0 CPaneSongListView #-1", {9, 134, 283, 294}, {9, 134, 283, 496}, {9, 134, 283, 168}},
        {"/0/0/1/0/0 CPaneSongListBody #-1", {9, 134, 591, 294}, {9, 134, 591, 496}, {9, 134, 591, 168}},
        {"/0/0/1/1 CPaneScrollBarV #-1", {283, 117, 294, 294}, {283, 117, 294, 496}, {283, 117, 294, 168}},
        {"/0/0/1/2 CPaneScrollBarH #-1", {9, 294, 283, 305}, {9, 496, 283, 507}, {9, 168, 283, 179}},
        {"/0/0/1/3 CPaneSongListHeader #-1", {9, 117, 283, 134}, {9, 117, 283, 134}, {9, 117, 283, 134}},
        {"/0/0/2 CPanePrjInfoFrame #-1", {9, 305, 294, 574}, {9, 507, 294, 776}, {9, 179, 294, 280}},
        {"/0/0/2/0 CPanePrjInfoBody #-1", {9, 323, 283, 574}, {9, 525, 283, 776}, {9, 197, 283, 448}},
        {"/0/0/2/0/0 CPanePrjInfoClkSrc #-1", {139, 354, 279, 369}, {139, 556, 279, 571}, {139, 228, 279, 243}},
        {"/0/0/2/0/1 CPanePrjInfoClkStatus #-1", {139, 372, 279, 387}, {139, 574, 279, 589}, {139, 246, 279, 261}},
        {"/0/0/2/0/2 CPanePrjInfoOpalStat #-1", {139, 426, 279, 496}, {139, 628, 279, 698}, {139, 300, 279, 370}},
        {"/0/0/2/0/3 CPanePrjInfoRemain #-1", {139, 534, 279, 549}, {139, 736, 279, 751}, {139, 408, 279, 423}},
        {"/0/0/2/0/4 CPanePrjInfoDiskLoad #-1", {139, 553, 239, 560}, {139, 755, 239, 762}, {139, 427, 239, 434}},
        {"/0/0/2/1 CPaneScrollBarV #-1", {283, 323, 294, 574}, {283, 525, 294, 776}, {283, 197, 294, 280}},
        {"/0/0/3 CPaneMonitorFrame #-1", {9, 574, 294, 646}, {9, 776, 294, 848}, {9, 280, 294, 352}},
        {"/0/0/3/0 CPaneDialL #-1", {25, 608, 61, 644}, {25, 810, 61, 846}, {25, 314, 61, 350}},
        {"/0/0/3/1 CPaneValueBoxMonGain #-1", {61, 628, 91, 639}, {61, 830, 91, 841}, {61, 334, 91, 345}},
        {"/0/0/3/2 CPaneLevelMeterHML #-1", {133, 616, 268, 628}, {133, 818, 268, 830}, {133, 322, 268, 334}},
        {"/0/0/3/3 CPaneLevelMeterHMR #-1", {133, 628, 268, 640}, {133, 830, 268, 842}, {133, 334, 268, 346}},
        {"/0/1 CPaneMeterBridgeFrm #1001", {302, 7, 962, 648}, {302, 7, 1393, 850}, {302, 7, 962, 354}},
        {"/0/1/0 CPaneImgSpacerH #-1", {304, 116, 960, 126}, {304, 116, 1391, 126}, {304, 116, 960, 126}},
        {"/0/1/1 CPaneTrkStripView #1004", {366, 126, 949, 635}, {366, 126, 1380, 837}, {366, 126, 949, 341}},
        // Zoom 0, preamps hidden: the params section right below the meters.
        {"/0/1/1/0 CPaneTrkStripFrm #-1", {366, 126, 3869, 556}, {366, 126, 3869, 556}, {366, 126, 3869, 556}},
        {"/0/1/1/0/0 CPaneTrkStripHeader #-1", {366, 126, 3870, 158}, {366, 126, 3870, 158}, {366, 126, 3870, 158}},
        {"/0/1/1/0/1 CPaneTrkStripMeter #-1", {366, 158, 3870, 310}, {366, 158, 3870, 310}, {366, 158, 3870, 310}},
        {"/0/1/1/0/2 CPaneTrkStripPreamp #-1", {366, 310, 3870, 390}, {366, 310, 3870, 390}, {366, 310, 3870, 390}},
        {"/0/1/1/0/3 CPaneTrkStripParams #-1", {366, 310, 3870, 556}, {366, 310, 3870, 556}, {366, 310, 3870, 556}},
        {"/0/1/2 CPaneScrollBarV #-1", {949, 126, 960, 635}, {1380, 126, 1391, 837}, {949, 126, 960, 341}},
        {"/0/1/3 CPaneScrollBarH #-1", {366, 635, 949, 646}, {366, 837, 1380, 848}, {366, 341, 949, 352}},
        {"/0/1/4 CPaneScrollBarCorner #-1", {949, 635, 960, 646}, {1380, 837, 1391, 848}, {949, 341, 960, 352}},
        {"/0/1/5 CPaneBgTrkStripSide #-1", {304, 126, 366, 646}, {304, 126, 366, 848}, {304, 126, 366, 352}},
        {"/0/1/5/0 CPaneTrkStripSide #-1", {304, 126, 365, 1103}, {304, 126, 365, 1103}, {304, 126, 365, 1103}},
        // Centred in the frame's whole width (660 at the start), not in its client.
        {"/0/1/6 CPaneMeterBridge #-1", {306, 9, 962, 116}, {521, 9, 1177, 116}, {306, 9, 962, 116}},
        {"/0/2 CPaneCenterSplitter #1002", {296, 7, 302, 648}, {296, 7, 302, 850}, {296, 7, 302, 354}},
        {"/1 CPaneTransportFrm #-1", {0, 655, 969, 698}, {0, 857, 1400, 900}, {0, 361, 969, 404}},
        {"/1/0 LPane #-1", {15, 656, 953, 698}, {231, 858, 1169, 900}, {15, 362, 953, 404}},
        {"/1/0/0 CPaneBtnOnline #-1", {15, 656, 93, 698}, {231, 858, 309, 900}, {15, 362, 93, 404}},
        {"/1/0/1 CPaneBtnHelmLock #-1", {96, 656, 141, 698}, {312, 858, 357, 900}, {96, 362, 141, 404}},
        {"/1/0/2 CPaneBtnRcdrReqTrans #-1", {144, 656, 182, 698}, {360, 858, 398, 900}, {144, 362, 182, 404}},
        {"/1/0/3 CPaneBtnRcdrReqTrans #-1", {185, 656, 222, 698}, {401, 858, 438, 900}, {185, 362, 222, 404}},
        {"/1/0/4 CPaneBtnRcdrReqTrans #-1", {225, 656, 262, 698}, {441, 858, 478, 900}, {225, 362, 262, 404}},
        {"/1/0/5 CPaneBtnRcdrReqTrans #-1", {265, 656, 302, 698}, {481, 858, 518, 900}, {265, 362, 302, 404}},
        {"/1/0/6 CPaneTrnsPlayMode #-1", {305, 656, 381, 698}, {521, 858, 597, 900}, {305, 362, 381, 404}},
        {"/1/0/7 CPaneSyncSrc #-1", {384, 659, 410, 672}, {600, 861, 626, 874}, {384, 365, 410, 378}},
        {"/1/0/8 CPanePlayTime #-1", {426, 657, 545, 677}, {642, 859, 761, 879}, {426, 363, 545, 383}},
        {"/1/0/9 CPaneTimeTracker #-1", {384, 679, 588, 686}, {600, 881, 804, 888}, {384, 385, 588, 392}},
        {"/1/0/9/0 CPaneMarkerFlags #-1", {384, 679, 588, 684}, {600, 881, 804, 886}, {384, 385, 588, 390}},
        {"/1/0/9/1 CPaneTimeBar #-1", {384, 684, 584, 686}, {600, 886, 800, 888}, {384, 390, 584, 392}},
        {"/1/0/10 CPaneMarkerInfo #-1", {383, 687, 483, 698}, {599, 889, 699, 900}, {383, 393, 483, 404}},
        {"/1/0/11 CPaneBtnTrnsAB #-1", {638, 656, 672, 698}, {854, 858, 888, 900}, {638, 362, 672, 404}},
        {"/1/0/12 CPaneBtnRcdrReqTrans #-1", {675, 656, 708, 698}, {891, 858, 924, 900}, {675, 362, 708, 404}},
        {"/1/0/13 CPaneBtnTrnsSongPrev #-1", {711, 656, 744, 698}, {927, 858, 960, 900}, {711, 362, 744, 404}},
        {"/1/0/14 CPaneBtnTrnsSongNext #-1", {747, 656, 780, 698}, {963, 858, 996, 900}, {747, 362, 780, 404}},
        {"/1/0/15 CPaneBtnTrnsStop #-1", {783, 656, 821, 698}, {999, 858, 1037, 900}, {783, 362, 821, 404}},
        {"/1/0/16 CPaneBtnTrnsPlay #-1", {824, 656, 867, 698}, {1040, 858, 1083, 900}, {824, 362, 867, 404}},
        {"/1/0/17 CPaneBtnTrnsRec #-1", {870, 656, 913, 698}, {1086, 858, 1129, 900}, {870, 362, 913, 404}},
        {"/1/0/18 CPaneBtnTrnsPreview #-1", {916, 656, 953, 698}, {1132, 858, 1169, 900}, {916, 362, 953, 404}},
    };
    // Each size is paired with a pointer to the Row member that holds its rectangles, so one loop
    // can read any of the three columns.
    const std::pair<CSize, CRect Row::*> sizes[] = {
        {CSize(969, 698), &Row::start}, {CSize(1400, 900), &Row::large}, {CSize(969, 404), &Row::small}};
    // The sizes are applied in turn to the same window, so the smallest layout is reached by
    // shrinking from the largest and must not keep anything of it.
    for (const auto& [size, which] : sizes) {
        SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
        Resize(size.cx, size.cy);
        // Confirms that the client really got the requested size, since the rectangles below
        // depend on it.
        EXPECT_EQ(root->GetLocalRect(), CRect(0, 0, size.cx, size.cy));
        std::vector<std::pair<std::string, CRect>> tree;
        Walk(root, tree, "");
        // Stops the test on a different count, because the loop below indexes rows by the position
        // in the tree.
        ASSERT_EQ(tree.size(), std::size(rows));
        for (size_t i = 0; i < tree.size(); ++i) {
            EXPECT_EQ(tree[i].first, rows[i].pane);
            EXPECT_EQ(tree[i].second, rows[i].*which) << rows[i].pane;
        }
    }
}

TEST_F(MainPanes, SplitterDragsAfterResizingTheWindowAndTheMessagesItPosts)
{
    CPaneCenterSplitter* splitter = Splitter();
    ASSERT_NE(splitter, nullptr);
    // The creation's SetSplit(0) gave the scripted width.
    EXPECT_EQ(splitter->GetSplit(), 289);
    const HWND hwnd = root->GetSafeHwnd();
    // Counted through the splitterMoved entry, which is replaced on the next line.
    int moved = 0;   // +17 messages handled
    AppEntries().splitterMoved = [&moved] { ++moved; };
    struct Case {
        const char* name;
        int width;   // of the client, before the drag
        // Pointer travel from the press to the release; negative is to the left.
        int dx;
        // The cases build on each other: 289 + 150 = 439, then 439 - 100 = 339. From there 339 +
        // 900 would be 1239 but is held at 720, and 720 - 900 is held at the minimum of 289.
        // Reordering the cases changes these numbers.
        int leftWidth;
        // Follows from the left width: 7 px of margin at either side and the 6 px splitter leave
        // width - 20 for both panes. At 1400 that is 1380, so 439 on the left gives 941, and a
        // right minimum of 660 caps the left at 720. At 969 the 949 px are exactly the two
        // minimums, so nothing can move.
        int rightWidth;
    };
    // Minimums: 289 and 660. The right pane ends 7 px inside the client.
    const Case cases[] = {
        {"at the starting width it cannot move", 969, 120, 289, 660},
        {"widened, it follows the pointer", 1400, 150, 439, 941},
        {"and back", 1400, -100, 339, 1041},
        {"far right leaves the right pane at its minimum", 1400, 900, 720, 660},
        {"far left leaves the left pane at its minimum", 1400, -900, 289, 1091},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Resize(c.width, 698);
        // Taken after the resize, which posts messages of its own; only those from the drag may
        // count below.
        const int movedBefore = moved;
        // The splitter is 6 px wide, so 3 px in is its middle. It has moved since the last case,
        // so the position is read anew.
        const int x = splitter->GetRectInParent().left + 3;
        PlatformInputMouse(hwnd, PlatformMouse::LeftDown, x, 300);
        // A stop halfway makes the drag two moves, so a splitter that added the full distance at
        // each move would end up too far.
        PlatformInputMouse(hwnd, PlatformMouse::Move, x + c.dx / 2, 300);
        PlatformInputMouse(hwnd, PlatformMouse::Move, x + c.dx, 300);
        PlatformInputMouse(hwnd, PlatformMouse::LeftUp, x + c.dx, 300);
        run.Advance(600);   // presses apart, not double clicks
        EXPECT_EQ(moved, movedBefore);   // a drag posts nothing
        EXPECT_EQ(Pane(CPaneCenterSplitter::LEFT_ID)->GetWidth(), c.leftWidth);
        EXPECT_EQ(Pane(CPaneCenterSplitter::RIGHT_ID)->GetWidth(), c.rightWidth);
        // The outer edge stays where it was; only the border between the two panes moves.
        EXPECT_EQ(Pane(CPaneCenterSplitter::RIGHT_ID)->GetRectInParent().right, c.width - 7);
    }

    // A parent resize and SetSplit post +17; its handler applies the limits.
    int movedBefore = moved;
    Resize(1400, 900);
    // Only more than before is required, as a resize may post several messages. SetSplit below
    // must post exactly one.
    EXPECT_GT(moved, movedBefore);
    movedBefore = moved;
    splitter->SetSplit(350);
    run.Advance(20);
    EXPECT_EQ(moved, movedBefore + 1);
    // 350 lies between the limits of 289 and 720 at this width, so the handler leaves it as it was
    // set.
    EXPECT_EQ(splitter->GetSplit(), 350);

    // Released, the window remembers the split for the run.
    ::DestroyWindow(run.Hwnd());
    // Read only after the window is destroyed, as that is when the split is stored.
    EXPECT_EQ(MainFrmSplitPref.GetValue(), 350);
    EXPECT_TRUE(MainFrmSplitPref.IsSet());
}

TEST_F(MainPanes, ASecondMainWindowGetsTheRememberedSplit)
{
    CPaneCenterSplitter* splitter = Splitter();
    ASSERT_NE(splitter, nullptr);
    // The window must be widened first: a split of 500 needs 500 + 660 + 20 = 1180 px, and at the
    // starting 969 it would be held at 289.
    Resize(1400, 698);
    splitter->SetSplit(500);
    run.Advance(20);
    ::DestroyWindow(run.Hwnd());
    // The first frame must be gone before the second is made, so that the second takes its split
    // from the stored value.
    ASSERT_EQ(GetMainFrame(), nullptr);

    auto* second = new CMainFrame;   // deletes itself with its window
    ASSERT_TRUE(second->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    run.Advance(20);
    CPaneCenterSplitter* again = FindCenterSplitter(second->GetRootPaneWnd());
    ASSERT_NE(again, nullptr);
    // The window comes back at its remembered size, the split with it.
    CRect c;
    ::GetClientRect(second->m_hWnd, &c);
    // The width is checked along with the split because 500 fits only in a window this wide.
    EXPECT_EQ(c.Width(), 1400);
    EXPECT_EQ(again->GetSplit(), 500);
    ::DestroyWindow(second->m_hWnd);
}

// Drags the dial through real input and compares the control's position with a calculated one
// after each drag, then checks that the value box agrees in both position and text.
TEST_F(MainPanes, MonitorDialDragsChangeTheGainOfflineAndTheBoxFollows)
{
    // Searched by class among the children of the left pane, because the monitor section has no id
    // of its own to look up.
    LPane* frame = nullptr;
    for (LPane* p = Pane(CPaneCenterSplitter::LEFT_ID)->GetFirstChild(); p; p = p->GetNextSibling())
        if (dynamic_cast<CPaneMonitorFrame*>(p))
            frame = p;
    ASSERT_NE(frame, nullptr);
    // Relies on the order of the children: the dial is first and the value box comes right after
    // it. If that changes, the casts give null and the test stops here.
    auto* dial = dynamic_cast<CPaneDialL*>(frame->GetFirstChild());
    ASSERT_NE(dial, nullptr);
    auto* box = dynamic_cast<CPaneValueBoxMonGain*>(dial->GetNextSibling());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(dial->IsTransparent());
    LValueCtrl* gain = dial->GetValueCtrl();
    ASSERT_NE(gain, nullptr);
    int lo = 0, hi = 0;
    gain->GetPosRange(lo, hi);
    ASSERT_LT(lo, hi);
    // Starts well above the lower end, so the steps are not cut off there. Without a limit at the
    // top they lead from lo + 40 to 43, 49, 43, 34 and 34.
    gain->SetPosition(lo + 40);
    run.Advance(20);

    const HWND hwnd = root->GetSafeHwnd();
    // In root coordinates, as the input goes to the root's window. The layout does not change
    // during the test, so one reading serves every step.
    const CPoint at = dial->GetRootRect().CenterPoint();
    struct Step {
        // Screen y grows downwards, so a negative dy is an upward drag and raises the value.
        int dx, dy;
    };
    // 0.3 positions per pixel of (dx - dy), from the value at the press.
    const Step steps[] = {{10, 0}, {10, -10}, {-20, 0}, {0, 30}, {5, 5}};
    for (const Step& st : steps) {
        SCOPED_TRACE(std::to_string(st.dx) + "," + std::to_string(st.dy));
        // Read anew before each press, because a drag counts from the value it starts at, not from
        // the first one.
        const int before = gain->GetPosition(0);
        PlatformInputMouse(hwnd, PlatformMouse::LeftDown, at.x, at.y);
        PlatformInputMouse(hwnd, PlatformMouse::Move, at.x + st.dx, at.y + st.dy);
        PlatformInputMouse(hwnd, PlatformMouse::LeftUp, at.x + st.dx, at.y + st.dy);
        // Each press lands on the same point, so without this wait the next one could be taken as
        // a double click.
        run.Advance(600);
        // The cast drops the fraction towards zero. For (10, -10) the distance is 20 and the
        // change 6; for (0, 30) it is -30 and -9; for (5, 5) the two directions cancel and the
        // value stays.
        const int expected = std::clamp(before + static_cast<int>((st.dx - st.dy) * 0.3), lo, hi);
        EXPECT_EQ(gain->GetPosition(0), expected);
        // The box shows the same control's position, minus 36.
        EXPECT_EQ(box->GetValueCtrl()->GetPosition(0), expected);
        char text[16];
        box->FormatPosition(box->GetPosition(0), text, sizeof text);
        // Position 43 reads "7" and position 30 would read "-6".
        EXPECT_EQ(std::string(text), std::to_string(expected - 36));
    }
}

TEST_F(MainPanes, TheRootPassesALeftPressOnAndReportsItNotHandled)
{
    auto* rootPane = dynamic_cast<CPaneRoot*>(root);
    ASSERT_NE(rootPane, nullptr);
    // Called directly because the return value is what is checked. At the starting size the point
    // lies inside the track strip view, so there is a pane below the root to pass the press to.
    EXPECT_FALSE(static_cast<LMouseHandler*>(rootPane)->OnLButtonDown(MK_LBUTTON, CPoint(500, 300)));
}

TEST_F(MainPanes, PictureOfTheMainWindowForReview)
{
    // Lets the window settle, and then the flush carries out the waiting paints, so the copy below
    // shows a finished picture.
    run.Advance(100);
    PlatformFlushPaints();
    // The copy belongs to the test, which deletes it at the end.
    HBITMAP client = PlatformCopyWindowImage(root->m_hWnd);
    ASSERT_NE(client, nullptr);
    const std::string path = PlatformScreenshotPath("app", "main-window.png");
    // An EXPECT, not an ASSERT, so that the bitmap is still deleted when saving fails. The path is
    // printed with the failure.
    EXPECT_TRUE(PlatformSaveBitmapPng(client, path.c_str())) << path;
    ::DeleteObject(client);
}
