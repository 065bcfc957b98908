// The program's boxes headless on the pinned screen: their layout on the
// real control rectangles, answers through real clicks and keys to a
// recording window, the alert boxes on the test clock, and what going
// offline closes. Pictures of each kind go to <build>/screenshots/app/.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/DlgMessage.h"
#include "app/DlgProgress.h"
#include "foundation/LPeriodical.h"
#include "platform/app_resource.h"
#include "platform/gui.h"
#include "platform/testclock.h"
#include "platform/wndtest.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrOnlineState.h"
#include "tests/platform/gui/app_test_util.h"

namespace {

// Drives message boxes, alerts, notices and progress dialogs as a user would, then checks the
// messages, window states and texts that result. The fixture's receiver window is both the parent
// of the boxes and the target of their answers. Input and results are mostly queued, so a test
// feeds a click, key, tick or result, drains the queue with PlatformProcessEvents, and then looks.
// Tests on the test clock switch it on and tick the periodical service once before opening a timed
// box. The list of open boxes, the online state and the clock are shared by the whole process, so
// TearDown puts them back for the next test.
constexpr UINT kAnswer = WM_APP + 40;

struct Answer {
    WPARAM wParam;
    LPARAM lParam;
    bool boxStillThere;
};

// Records every answer and whether the box that gave it still existed.
class Receiver : public LFrameWnd {
public:
    std::vector<Answer> answers;
    // Set by Show to the handle of the latest box; while it is null, boxStillThere is recorded as
    // false.
    HWND box = nullptr;

protected:
    LRESULT OnAnswer(WPARAM wParam, LPARAM lParam)
    {
        // The window is tested at the moment the message arrives, because by the time a test reads
        // the answers the box would be gone in either case.
        answers.push_back({wParam, lParam, box && ::IsWindow(box)});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Receiver, LFrameWnd)
    ON_MESSAGE(kAnswer, OnAnswer)
END_MESSAGE_MAP()

class BoxesApp : public CWinApp {
public:
    // Hands the platform layer the function that finds the main window; the destructor takes it
    // back, so the pairing holds for each test's own app object.
    BoxesApp() : CWinApp("boxes tests") { PlatformSetMainWndSource(&AfxGetMainWnd); }
    ~BoxesApp() override
    {
        m_pMainWnd = nullptr;
        PlatformSetMainWndSource(nullptr);
    }
};

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drains what an earlier test may have left in the queue before this test's windows exist.
        PlatformProcessEvents();
        SetRcdrUiThreadId(::GetCurrentThreadId());   // results are delivered, not posted
        receiver = new Receiver();
        // A failed assertion here skips the test body, but TearDown still runs, which is why it
        // checks that the receiver has a window before destroying it.
        ASSERT_TRUE(receiver->Create(nullptr, "receiver", WS_OVERLAPPEDWINDOW, CRect(100, 100, 700, 500)));
        receiver->ShowWindow(SW_SHOW);
        app.m_pMainWnd = receiver;
    }
    void TearDown() override
    {
        PlatformInputReleaseButtons();
        // Whatever a test left open goes with the receiver.
        LObjLinkerAnchor& open = CDlgErrMessage::OpenList();
        // Takes the head afresh on each round instead of walking on, since closing a box changes
        // the list. The loop ends because Close takes the box off the list before it returns.
        while (LObjLinkerNode* node = open.GetHead())
            LObjLinker<CDlgErrMessage>::FromNode(node)->Close();
        // Cleared before the receiver is destroyed, so the app does not point to a dead window
        // while the last events run.
        app.m_pMainWnd = nullptr;
        if (::IsWindow(receiver->GetSafeHwnd()))
            receiver->DestroyWindow();
        PlatformProcessEvents();
        SetRcdrOnlineState(ONLINE_OFFLINE);
        PlatformUseTestClock(false);
    }

    // A question over the receiver that answers to it.
    template <class Box, class... Args>
    Box* Show(Args... args)
    {
        // The box's own arguments come first, then the parent, the message and the lParam 7, which
        // the tests look for in the answer.
        auto* box = new Box(args..., receiver, kAnswer, 7);
        EXPECT_EQ(box->CreateAndShow(), box);
        // The handle has to be stored before the queue runs, so that an answer arriving early is
        // still judged against this box.
        receiver->box = box->GetSafeHwnd();
        PlatformProcessEvents();
        return box;
    }

    // Turns the control's screen rectangle into the box's client coordinates, the system in which
    // the template's places are given.
    static CRect ClientRectOf(CWnd* control, CWnd* box)
    {
        CRect rect;
        control->GetWindowRect(&rect);
        box->ScreenToClient(&rect);
        return rect;
    }

    // Presses and releases at the button's middle, in the button's own client coordinates. The
    // handle and rectangle are read before the press, so the button object is not needed once the
    // click has begun. The queue is left to the caller to drain.
    static void Click(CWnd* button)
    {
        CRect rect;
        button->GetClientRect(&rect);
        const HWND hwnd = button->GetSafeHwnd();
        PlatformInputMouse(hwnd, PlatformMouse::LeftDown, rect.Width() / 2, rect.Height() / 2);
        PlatformInputMouse(hwnd, PlatformMouse::LeftUp, rect.Width() / 2, rect.Height() / 2);
    }

    static void Key(UINT vk, HWND hwnd)
    {
        PlatformInputKey(vk, true, 0, false, hwnd);
        PlatformInputKey(vk, false, 0, false, hwnd);
    }

    static void Picture(CWnd* box, const char* name)
    {
        // Pending paints are carried out first; otherwise the picture could miss a change just
        // made.
        PlatformFlushPaints();
        EXPECT_TRUE(apptest::SavePicture(box->GetSafeHwnd(), name));
    }

    BoxesApp app;
    Receiver* receiver = nullptr;
};

// ---------------------------------------------------------------- layout

struct LayoutCase {
    // The button texts stand in the order the buttons have on the screen, 1, 3, 2, and not in the
    // order of their numbers. The table below is filled in that order.
    const char* name;
    const char* line1;
    const char* line2;
    const char* b1;
    const char* b3;
    const char* b2;
};

const LayoutCase kLayoutCases[] = {
    {"one_line_two_buttons", "Delete?", "", "OK", "", "Cancel"},
    {"two_lines_two_buttons", "Are you sure you want to change to Offline state?", "The unit stops.", "Offline", "", "Cancel"},
    {"save_three_buttons", "Do you want to save current project?", "", "Save", "Don't Save", "Cancel"},
    {"one_button", "Media is full.", "", "OK", "", ""},
    {"one_button_two_lines", "Media is busy.", "Second line", "OK", "", ""},
    {"long_name",
     "Do you want to delete \"A very long project name that is much wider than the line of the template\"?", "",
     "OK", "", "Cancel"},
    {"line_breaks", "Can not record/play this REMOVABLE STORAGE.\n(Unsupported cluster size)", "", "OK", "", ""},
};

TEST_F(MessageBoxes, LayoutFollowsTheTextsAndTheButtonRules)
{
    // The template's places in pixels.
    const CRect line1Tpl(CPoint(PlatformDluToPixelsX(48), PlatformDluToPixelsY(6)),
                         CSize(PlatformDluToPixelsX(120), PlatformDluToPixelsY(12)));
    const int line2H = PlatformDluToPixelsY(8);
    const int buttonY = PlatformDluToPixelsY(30);
    const int buttonW = PlatformDluToPixelsX(50);

    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.name);
        auto* box = new CDlgConfirm(receiver);
        box->m_line1Text = c.line1;
        box->m_line2Text = c.line2;
        box->m_button1Text = c.b1;
        box->m_button2Text = c.b2;
        box->m_button3Text = c.b3;
        // The size of a box with no growth at all, against which the real box's width and height
        // are compared.
        CRect plain;
        {
            // The same box without texts: the template's own size.
            auto* empty = new CDlgConfirm(receiver);
            empty->m_line1Text = "";
            ASSERT_EQ(empty->CreateAndShow(), empty);
            empty->GetWindowRect(&plain);
            empty->Close();
        }
        ASSERT_EQ(box->CreateAndShow(), box);

        // Measured after CreateAndShow, since the control whose text is measured has no window
        // before that.
        const CSize extent1 = LGetTextExtent(c.line1, &box->m_line1);
        // How far the text exceeds the template's line, never negative: a text of 260 pixels in a
        // line of 200 gives 60, one of 150 gives 0 and the line keeps its template width.
        const int dx = std::max(0, static_cast<int>(extent1.cx) - line1Tpl.Width());
        const int dy1 = std::max(0, static_cast<int>(extent1.cy) - line1Tpl.Height());
        const bool hasLine2 = c.line2[0] != 0;

        const CRect line1 = ClientRectOf(&box->m_line1, box);
        EXPECT_EQ(line1.TopLeft(), line1Tpl.TopLeft());
        EXPECT_EQ(line1.Width(), line1Tpl.Width() + dx);
        EXPECT_EQ(line1.Height(), line1Tpl.Height() + dy1);
        EXPECT_EQ(box->m_line2.IsWindowVisible() != FALSE, hasLine2);

        CRect window;
        box->GetWindowRect(&window);
        int growth = dy1;
        if (hasLine2) {
            const CRect line2 = ClientRectOf(&box->m_line2, box);
            EXPECT_EQ(line2.top, PlatformDluToPixelsY(24) + dy1);
            EXPECT_EQ(line2.Width(), line1.Width());
            growth += line2H + 10;
        }
        EXPECT_EQ(window.Height(), plain.Height() + growth);

        std::vector<CRect> shown;
        // Collected from left to right on the screen, button 3 between 1 and 2, because the gaps
        // below are taken between neighbours in this vector.
        for (CWnd* b : {static_cast<CWnd*>(&box->m_button1), static_cast<CWnd*>(&box->m_button3),
                        static_cast<CWnd*>(&box->m_button2)}) {
            if (b->IsWindowVisible())
                shown.push_back(ClientRectOf(b, box));
        }
        const size_t expectedButtons = (c.b1[0] ? 1 : 0) + (c.b2[0] ? 1 : 0) + (c.b3[0] ? 1 : 0);
        // Has to be fatal: the checks below read the first and last entries, and each case has at
        // least its first button.
        ASSERT_EQ(shown.size(), expectedButtons);
        for (const CRect& b : shown) {
            EXPECT_EQ(b.top, buttonY + growth);
            EXPECT_EQ(b.Width(), buttonW);
        }
        if (shown.size() == 1) {
            // The window's width against the client's x.
            EXPECT_EQ(shown[0].left, window.Width() / 2 - buttonW / 2 + 20);
        } else {
            const int gap = shown.size() == 3 ? 16 : 20;
            // Starting at minus one gap leaves n widths and n - 1 gaps: three buttons of 100 give
            // -16 + 3 * 116 = 332, two give -20 + 2 * 120 = 220.
            int total = -gap;
            for (const CRect& b : shown)
                total += b.Width() + gap;
            for (size_t i = 1; i < shown.size(); ++i)
                EXPECT_EQ(shown[i].left - shown[i - 1].right, gap);
            EXPECT_EQ(shown[0].left, line1.left + std::max(0, line1.Width() / 2 - (total + 0) / 2));
        }
        // The last button keeps 20 pixels of the window's width beside it.
        EXPECT_GE(window.Width(), shown.back().right + 20);
        if (dx > 0) {
            EXPECT_EQ(window.Width(), std::max(plain.Width() + dx, static_cast<int>(shown.back().right) + 20));
        }

        Picture(box, (std::string("box_") + c.name + ".png").c_str());
        box->Close();
        PlatformProcessEvents();
    }
}

// ---------------------------------------------------------------- answers

TEST_F(MessageBoxes, AnswersArePostedOnceAfterTheBoxIsGone)
{
    struct Case {
        const char* name;
        bool save;              // the save question, else a load question
        int action;             // 0 click button 1, 1 click button 3, 2 click button 2, 3 Enter, 4 Escape, 5 Enter twice
        // The wParams that must arrive, in order. An empty list means the question was cancelled
        // and the receiver hears nothing.
        std::vector<WPARAM> expected;
    };
    const Case cases[] = {
        {"load OK", false, 0, {static_cast<WPARAM>(-1)}},
        {"load Enter", false, 3, {static_cast<WPARAM>(-1)}},
        {"load Enter twice", false, 5, {static_cast<WPARAM>(-1)}},
        {"load Cancel", false, 2, {}},
        {"load Escape", false, 4, {}},
        {"save Save", true, 0, {1}},
        {"save Don't Save", true, 1, {0}},
        {"save Cancel", true, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One receiver serves all cases, so answers of the case before must not be counted here.
        receiver->answers.clear();
        // The two Show calls return different types, so both are cast to the common base to let
        // the conditional have one type.
        CDlgConfirm* box = c.save ? static_cast<CDlgConfirm*>(Show<CDlgConfirmSavePrj>())
                                  : static_cast<CDlgConfirm*>(Show<CDlgConfirmLoad>(false, "Song 1"));
        // Kept apart from the box, because after the answer the object may no longer be used and
        // the handle is all that can be asked about.
        const HWND hwnd = box->GetSafeHwnd();
        // An open question disables its parent; the check after the answer shows that the parent
        // is enabled again.
        EXPECT_FALSE(receiver->IsWindowEnabled());
        switch (c.action) {
        case 0:
            Click(&box->m_button1);
            break;
        case 1:
            Click(&box->m_button3);
            break;
        case 2:
            Click(&box->m_button2);
            break;
        case 3:
            Key(VK_RETURN, hwnd);
            break;
        case 4:
            Key(VK_ESCAPE, hwnd);
            break;
        case 5:
            // Both presses reach the queue before anything runs.
            Key(VK_RETURN, hwnd);
            // Guards the second press in case the first one has already closed the box.
            if (::IsWindow(hwnd))
                Key(VK_RETURN, hwnd);
            break;
        }
        PlatformProcessEvents();
        EXPECT_FALSE(::IsWindow(hwnd));
        EXPECT_TRUE(receiver->IsWindowEnabled());
        // Fatal, so the loop below cannot index past the answers. For two Enter presses it also
        // proves that a single answer was sent.
        ASSERT_EQ(receiver->answers.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(receiver->answers[i].wParam, c.expected[i]);
            EXPECT_EQ(receiver->answers[i].lParam, 7);
            EXPECT_FALSE(receiver->answers[i].boxStillThere);
        }
    }
}

TEST_F(MessageBoxes, QuestionTexts)
{
    // These boxes are never shown: the constructor alone sets the text and the prepared action, so
    // both can be read without a window.
    struct Case {
        CDlgConfirm* box;
        const char* line1;
        // The value prepared by the constructor, before a button is pressed: 0 for a reload, -1
        // for a load, 1 for save and delete.
        WPARAM wParam;
    };
    const Case cases[] = {
        {new CDlgConfirmLoad(true, "Song 1", receiver, kAnswer, 3), "Do you want to reload \"Song 1\" ?", 0},
        {new CDlgConfirmLoad(false, "Song 2", receiver, kAnswer, 3), "Do you want to load \"Song 2\" ?",
         static_cast<WPARAM>(-1)},
        {new CDlgConfirmLoad(false, nullptr, receiver, kAnswer, 3), "load ?", static_cast<WPARAM>(-1)},
        {new CDlgConfirmSaveSong(receiver, kAnswer, 3), "Do you want to save current song?", 1},
        {new CDlgConfirmDelete("Take 3", receiver, kAnswer, 3), "Do you want to delete \"Take 3\"?", 1},
        {new CDlgConfirmDelete(nullptr, receiver, kAnswer, 3), "Delete?", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line1);
        EXPECT_STREQ(c.box->m_line1Text.GetText(), c.line1);
        EXPECT_EQ(c.box->m_action.message, kAnswer);
        EXPECT_EQ(c.box->m_action.wParam, c.wParam);
        EXPECT_EQ(c.box->m_action.lParam, 3);
        // No window was ever created, so the test deletes the object itself. The checks above are
        // not fatal, so this line is reached for each box.
        delete c.box;
    }
}

TEST_F(MessageBoxes, SaveQuestionWithoutEditsAnswersDontSaveAtOnceUnshown)
{
    // The model's offline defaults: no project loaded, no edits.
    auto* box = new CDlgConfirmSavePrj(receiver, kAnswer, 9);
    // With nothing edited the answer is the same as for Don't Save, wParam 0 with the caller's own
    // lParam. The box is not touched after this call.
    CDlgConfirmSave::ShowIfEdited(box);
    // Checked before the queue is drained: a question on the screen would have disabled the
    // receiver.
    EXPECT_TRUE(receiver->IsWindowEnabled());   // nothing shown
    PlatformProcessEvents();
    ASSERT_EQ(receiver->answers.size(), 1u);
    EXPECT_EQ(receiver->answers[0].wParam, 0u);
    EXPECT_EQ(receiver->answers[0].lParam, 9);
}

// ---------------------------------------------------------------- offline

TEST_F(MessageBoxes, GoingOfflineClosesQuestionsAndAlertsNotNotices)
{
    // Must come before the boxes open, because it is the change away from the state at opening
    // that closes them.
    SetRcdrOnlineState(ONLINE_ONLINE);
    // Opened while online: a state change closes them.
    CDlgConfirm* question = Show<CDlgConfirmDelete>("Take 3");
    const HWND questionHwnd = question->GetSafeHwnd();
    // ShowAlert takes the code first and the source second: code 3 of source 0 is "Media is full."
    CDlgErrMessage* alert = CDlgErrMessage::ShowAlert(3, 0);
    ASSERT_NE(alert, nullptr);
    const HWND alertHwnd = alert->GetSafeHwnd();
    auto* notice = new CDlgStdMessage(receiver, 16, "Project save failed.\t");
    ASSERT_EQ(notice->CreateAndShow(), notice);
    const HWND noticeHwnd = notice->GetSafeHwnd();
    // A second closer on the same list, after the closed ones.
    CDlgErrMessage* second = CDlgErrMessage::ShowAlert(3, 1);
    ASSERT_NE(second, nullptr);
    const HWND secondHwnd = second->GetSafeHwnd();
    PlatformProcessEvents();

    // Online to online tells nothing to close.
    GetOnlineManager().NotifyStateChanged();
    EXPECT_TRUE(::IsWindow(questionHwnd));

    // Setting the state and telling the manager are separate steps, and the closing state is
    // already enough to close the boxes.
    SetRcdrOnlineState(ONLINE_CLOSING);
    GetOnlineManager().NotifyStateChanged();
    PlatformProcessEvents();
    EXPECT_FALSE(::IsWindow(questionHwnd));
    EXPECT_FALSE(::IsWindow(alertHwnd));
    EXPECT_FALSE(::IsWindow(secondHwnd));
    EXPECT_TRUE(::IsWindow(noticeHwnd));
    EXPECT_EQ(CDlgErrMessage::FindOpen(3, 0), nullptr);
    // The delete question was open with an answer prepared, so an empty list shows that closing it
    // this way does not count as consent.
    EXPECT_TRUE(receiver->answers.empty());   // closed as if cancelled
    notice->Close();
}

// ---------------------------------------------------------------- alerts

TEST_F(MessageBoxes, AlertTextsBySourceAndCode)
{
    struct Case {
        int source;
        int code;
        const char* text;   // null: no box
        int autoClose;
    };
    // The rows give source before code, the reverse of ShowAlert's arguments. The null rows cover
    // codes without a text inside known sources as well as sources without alert boxes, among them
    // 5, -1 and 7.
    const Case cases[] = {
        {0, 2, "Media is busy.", 0},
        {0, 3, "Media is full.", 0},
        {0, 4, "No projects.", 2000},
        {0, 5, "No record tracks.", 2000},
        {0, 6, "No songs.", 2000},
        {0, 7, "Cannot lock external clock. (Unlock)", 0},
        {0, 10, "Can not record/play this REMOVABLE STORAGE.\n(Unsupported cluster size)", 0},
        {0, 12, "Cannot split.", 0},
        {0, 0, nullptr, 0},
        {0, 1, nullptr, 0},
        {0, 13, nullptr, 0},
        {1, 0, "Opal A Fan stop.", 0},
        {3, 3, "Opal C Link down.", 0},
        {4, 5, "Opal D Bad connection.", 0},
        {2, 6, nullptr, 0},
        {6, 0, "Internal fan has stopped.", 0},
        {6, 4, "MAIN: Internal sci data error.", 0},
        {6, 5, nullptr, 0},
        {5, 0, nullptr, 0},
        {7, 0, nullptr, 0},
        {-1, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << "/" << c.code);
        CDlgErrMessage* box = CDlgErrMessage::ShowAlert(c.code, c.source);
        if (!c.text) {
            EXPECT_EQ(box, nullptr);
            continue;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->m_line1Text.GetText(), c.text);
        EXPECT_EQ(box->GetAutoCloseTime(), c.autoClose);
        EXPECT_FALSE(box->m_button2.IsWindowVisible());
        EXPECT_TRUE(box->m_button1.IsWindowVisible());
        char caption[64] = {};
        box->GetWindowText(caption, sizeof caption);
        EXPECT_STREQ(caption, "Ostrel Helm");
        if (c.source == 0 && c.code == 10)
            Picture(box, "alert_two_lines.png");
        // Closed and drained before the next row, so each alert opens with no other box beside it.
        box->Close();
        PlatformProcessEvents();
    }
}

TEST_F(MessageBoxes, OneBoxPerAlertRaisedWithdrawnAndClosedByTime)
{
    PlatformUseTestClock(true);
    HMIPeriodicalService.DoTick();
    CDlgErrMessage* full = CDlgErrMessage::ShowAlert(3, 0);
    ASSERT_NE(full, nullptr);
    // An alert is identified by its code and source together, so the second call returns the box
    // already open and the list still counts one.
    EXPECT_EQ(CDlgErrMessage::ShowAlert(3, 0), full);   // raised, not a second
    EXPECT_EQ(CDlgErrMessage::OpenList().GetCount(), 1);

    // A notice (source -1, code 0) is no alert: field 0xFFFF neither raises nor withdraws it.
    auto* notice = new CDlgStdMessage(receiver, 0, "notice");
    ASSERT_EQ(notice->CreateAndShow(), notice);
    // Notices are listed under the same pair, code 0 and source -1, so FindOpen finds the notice
    // although ShowAlert refuses the pair.
    EXPECT_EQ(CDlgErrMessage::ShowAlert(0, -1), nullptr);
    CDlgErrMessage::WithdrawAlert(0, -1);
    PlatformProcessEvents();
    EXPECT_EQ(CDlgErrMessage::FindOpen(0, -1), notice);

    CDlgErrMessage* none = CDlgErrMessage::ShowAlert(4, 0);   // "No projects.", 2 s
    ASSERT_NE(none, nullptr);
    const HWND noneHwnd = none->GetSafeHwnd();
    const HWND fullHwnd = full->GetSafeHwnd();
    // 199 steps of 10 ms, 1990 ms in all, stop just short of the 2000 ms. The next loop adds 30
    // ms, to 2020 ms, and the box must be gone.
    for (int ms = 0; ms < 1990; ms += 10) {
        PlatformAdvanceClock(10);
        HMIPeriodicalService.DoTick();
    }
    PlatformProcessEvents();
    EXPECT_TRUE(::IsWindow(noneHwnd));
    for (int ms = 0; ms < 30; ms += 10) {
        PlatformAdvanceClock(10);
        HMIPeriodicalService.DoTick();
    }
    PlatformProcessEvents();
    EXPECT_FALSE(::IsWindow(noneHwnd));
    EXPECT_TRUE(::IsWindow(fullHwnd));   // "Media is full." stays

    CDlgErrMessage::WithdrawAlert(3, 0);
    PlatformProcessEvents();
    EXPECT_FALSE(::IsWindow(fullHwnd));
    // Withdrawing an alert that is no longer open has no effect, and the notice stays.
    CDlgErrMessage::WithdrawAlert(3, 0);   // none open: nothing
    EXPECT_EQ(CDlgErrMessage::FindOpen(0, -1), notice);
    notice->Close();
}

TEST_F(MessageBoxes, EqualBoxesCascadeFromTheFirst)
{
    // The list is evaluated from left to right, so the array index is the order of opening. The
    // codes differ because an equal one would return the first box again.
    CDlgErrMessage* boxes[3] = {CDlgErrMessage::ShowAlert(3, 0), CDlgErrMessage::ShowAlert(2, 0),
                                CDlgErrMessage::ShowAlert(11, 0)};
    CPoint corners[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(boxes[i], nullptr);
        CRect client;
        boxes[i]->GetClientRect(&client);
        boxes[i]->ClientToScreen(&client);
        corners[i] = client.TopLeft();
    }
    EXPECT_EQ(corners[1], corners[0] + CPoint(20, 20));
    EXPECT_EQ(corners[2], corners[0] + CPoint(40, 40));
    // The first is centred over its parent at a third of its height.
    CRect parent;
    receiver->GetWindowRect(&parent);
    CRect first;
    boxes[0]->GetWindowRect(&first);
    // With the receiver 600 by 400 at 100,100, a box of 300 by 120 would stand at left 100 + 300 -
    // 150 = 250 and top 100 + 133 - 60 = 173.
    EXPECT_EQ(first.left, parent.left + parent.Width() / 2 - first.Width() / 2);
    EXPECT_EQ(first.top, parent.top + parent.Height() / 3 - first.Height() / 2);

    // When the middle one goes, a new box takes its place.
    const CPoint middle = corners[1];
    boxes[1]->Close();
    PlatformProcessEvents();
    CDlgErrMessage* again = CDlgErrMessage::ShowAlert(12, 0);
    ASSERT_NE(again, nullptr);
    CRect client;
    again->GetClientRect(&client);
    again->ClientToScreen(&client);
    // The new box goes into the freed place 20 pixels from the first, not to the end of the
    // cascade at 60.
    EXPECT_EQ(client.TopLeft(), middle);
}

TEST_F(MessageBoxes, NoticeIconsAndPictures)
{
    struct Case {
        UINT style;
        const char* picture;
    };
    const Case cases[] = {{16, "notice_hand.png"}, {0x24, "notice_question.png"}, {48, "notice_exclamation.png"},
                          {64, "notice_asterisk.png"}, {0, "notice_program_icon.png"}};
    // Filled by the one case without an icon style, and compared after the loop with a system icon
    // to show that it is a different one.
    HICON programIcon = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        ShowStdMessageBox(receiver, "Cannot read the template file.\t", c.style);
        // ShowStdMessageBox is used here without a result, so the box is looked up under the pair
        // that notices share.
        CDlgErrMessage* box = CDlgErrMessage::FindOpen(0, -1);
        ASSERT_NE(box, nullptr);
        // The mask keeps the icon bits and drops the button bits: 0x24 & 0x70 is 0x20, the
        // question icon.
        EXPECT_EQ(box->GetIconStyle(), static_cast<int>(c.style & 0x70));
        const HICON icon = box->m_iconCtrl.GetIcon();
        const char* systemIcon = c.style == 16 ? IDI_HAND : (c.style & 0x70) == 32 ? IDI_QUESTION
                                 : c.style == 48                             ? IDI_EXCLAMATION
                                 : c.style == 64                             ? IDI_ASTERISK
                                                                             : nullptr;
        if (systemIcon)
            EXPECT_EQ(icon, ::LoadIcon(nullptr, systemIcon));
        else
            programIcon = icon;
        EXPECT_NE(icon, nullptr);
        Picture(box, c.picture);
        box->Close();
        PlatformProcessEvents();
    }
    EXPECT_NE(programIcon, ::LoadIcon(nullptr, IDI_HAND));
}

}  // namespace

// ---------------------------------------------------------------- progress dialogs


namespace {

// A project-control dialog with settings of its own. Command 9 marks the results meant for it, and
// the failure text serves done codes that have no text of their own.
class RenameProgress : public CDlgProgressPrjCtrl {
public:
    explicit RenameProgress(LWindow* parent) : CDlgProgressPrjCtrl(parent)
    {
        m_command = 9;
        m_failureText = "Project name change failed.\t";
        // Counted in steps of 100 ms, so 300 is 30 seconds.
        m_timeoutCount = 300;
    }
};

// The open notices' texts, in the order they opened.
std::vector<std::string> NoticeTexts()
{
    std::vector<std::string> texts;
    CDlgErrMessage::OpenList().Walk<CDlgErrMessage>([&](CDlgErrMessage* box) {
        // Source -1 picks the notices out from the alerts on the same list, and the window test
        // leaves out a box that is still linked but already destroyed.
        if (box->GetSource() == -1 && ::IsWindow(box->GetSafeHwnd()))
            texts.push_back(box->m_line1Text.GetText());
    });
    return texts;
}

// Moves the test clock in steps of 10 ms with a service tick after each, rounding up, so 25 would
// advance 30 ms. The queue is drained once at the end, so anything the ticks post waits until
// then.
void Tick(int ms)
{
    for (int t = 0; t < ms; t += 10) {
        PlatformAdvanceClock(10);
        HMIPeriodicalService.DoTick();
    }
    PlatformProcessEvents();
}

void Result(int command, int kind, int value)
{
    // NotifyAll takes the kind before the command, the reverse of this helper's own parameters.
    CPrjCtrlResListener::NotifyAll(kind, command, value);
    PlatformProcessEvents();
}

}  // namespace

TEST_F(MessageBoxes, ProgressFinishesOnceWithTheTextOfItsDoneCode)
{
    struct Case {
        int code;
        const char* text;   // null: none
    };
    // Code 0 is success and brings no notice. Codes 1, 3 and 4 have texts of their own, while 2
    // and 9 fall back on the dialog's failure text.
    const Case cases[] = {
        {0, nullptr},
        {1, "Media is busy."},
        {2, "Project name change failed.\t"},
        {3, "Media is full."},
        {4, "Same name already exist.\t"},
        {9, "Project name change failed.\t"},
    };
    PlatformUseTestClock(true);
    HMIPeriodicalService.DoTick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto* dialog = new RenameProgress(receiver);
        ASSERT_EQ(dialog->CreateAndShow(), dialog);
        const HWND hwnd = dialog->GetSafeHwnd();
        EXPECT_TRUE(dialog->m_offline.IsWindowVisible());
        EXPECT_FALSE(dialog->m_close.IsWindowVisible());
        EXPECT_FALSE(receiver->IsWindowEnabled());
        // Escape is no way out.
        Key(VK_ESCAPE, hwnd);
        PlatformProcessEvents();
        EXPECT_TRUE(::IsWindow(hwnd));

        Result(9, PRJCTRL_RES_END, c.code);
        // A second done result and the time-out find it finished.
        CPrjCtrlResListener::NotifyAll(PRJCTRL_RES_END, 9, 2);
        // One second beyond the 30 s time-out. Had the dialog not finished, a second notice would
        // appear and the comparison with the single expected text would fail.
        Tick(31000);
        EXPECT_FALSE(::IsWindow(hwnd));
        // A failure notice may keep its parent disabled while it is open, so the receiver has to
        // be enabled only where no text is expected.
        EXPECT_TRUE(receiver->IsWindowEnabled() || c.text);
        const std::vector<std::string> expected = c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{};
        EXPECT_EQ(NoticeTexts(), expected);
        if (CDlgErrMessage* notice = CDlgErrMessage::FindOpen(0, -1)) {
            EXPECT_EQ(notice->GetIconStyle(), 16);
            if (c.code == 4)
                Picture(notice, "progress_failed_notice.png");
            notice->Close();
            PlatformProcessEvents();
        }
    }
}

TEST_F(MessageBoxes, ProgressFollowsItsOwnCommandAndTimesOut)
{
    PlatformUseTestClock(true);
    HMIPeriodicalService.DoTick();
    auto* dialog = new RenameProgress(receiver);
    ASSERT_EQ(dialog->CreateAndShow(), dialog);
    const HWND hwnd = dialog->GetSafeHwnd();
    EXPECT_NE(dialog->m_progress.GetStyle() & PBS_MARQUEE, 0u);
    Picture(dialog, "progress_marquee.png");

    // The first range ends the marquee: the bar now runs from 0 to 5 and can show a position.
    Result(9, PRJCTRL_RES_RANGE, 5);
    EXPECT_EQ(dialog->m_progress.GetStyle() & PBS_MARQUEE, 0u);
    int low = -1;
    int high = -1;
    dialog->m_progress.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 5);
    Result(9, PRJCTRL_RES_POSITION, 3);
    EXPECT_EQ(dialog->m_progress.GetPos(), 3);
    Result(2, PRJCTRL_RES_POSITION, 1);   // another command's: ignored
    EXPECT_EQ(dialog->m_progress.GetPos(), 3);
    Picture(dialog, "progress_range.png");

    // Each result of its own command, of any kind, restarts the 30 s; others do not.
    Tick(29000);
    Result(9, 7, 0);
    // 58 s have passed since the start but 29 s since the last own result, so the dialog must
    // still be open.
    Tick(29000);
    EXPECT_TRUE(::IsWindow(hwnd));
    // Command 2 does not restart the time: 900 ms later the count stands at 29.9 s, and another
    // 200 ms bring it to 30.1 s, past the limit.
    Result(2, PRJCTRL_RES_RANGE, 1);
    Tick(900);
    EXPECT_TRUE(::IsWindow(hwnd));
    Tick(200);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(NoticeTexts(), std::vector<std::string>{"Project name change failed.\t"});
}

TEST_F(MessageBoxes, OfflineFromAProgressDialogClosesItOnceAndGoesOffline)
{
    SetRcdrOnlineState(ONLINE_ONLINE);
    auto* dialog = new RenameProgress(receiver);
    ASSERT_EQ(dialog->CreateAndShow(), dialog);
    const HWND hwnd = dialog->GetSafeHwnd();
    PlatformProcessEvents();
    // Its own closer fires inside the click.
    Click(&dialog->m_offline);
    // Looked at without draining the queue, so the dialog has to close within the click itself.
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(GetRcdrOnlineState(), ONLINE_CLOSING);
    // A failure that arrives late finds no dialog to report it, so no notice may open.
    Result(9, PRJCTRL_RES_END, 2);
    PlatformProcessEvents();
    EXPECT_TRUE(NoticeTexts().empty());
    EXPECT_TRUE(receiver->IsWindowEnabled());
}

TEST_F(MessageBoxes, ProcessingNoticesOnTheTestClock)
{
    PlatformUseTestClock(true);
    HMIPeriodicalService.DoTick();
    // Returns the popup that has a live window, or null. The cast is needed because the list also
    // holds handlers of other kinds.
    const auto popup = [] {
        CDlgProgressUnknown* found = nullptr;
        CProcessingMsgHandler::List().Walk<CProcessingMsgHandler>([&](CProcessingMsgHandler* h) {
            if (auto* p = dynamic_cast<CDlgProgressUnknown*>(h); p && ::IsWindow(p->GetSafeHwnd()))
                found = p;
        });
        return found;
    };

    // Start, 200 ms: the popup; a second start 150 ms in does not restart it.
    CDlgErrMessage::ShowAlert(0, 5);
    Tick(150);
    CDlgErrMessage::ShowAlert(0, 5);
    // 190 ms after the first start there is no popup yet, and at 210 ms there is. Had the second
    // start restarted the delay, the popup would be due only at 350 ms.
    Tick(40);
    EXPECT_EQ(popup(), nullptr);
    Tick(20);
    CDlgProgressUnknown* shown = popup();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->m_offline.IsWindowVisible());
    const HWND shownHwnd = shown->GetSafeHwnd();
    Tick(40000);   // no time-out
    EXPECT_TRUE(::IsWindow(shownHwnd));
    CDlgErrMessage::ShowAlert(1, 5);   // the end closes it
    PlatformProcessEvents();
    EXPECT_FALSE(::IsWindow(shownHwnd));

    // The end before the 200 ms: nothing.
    CDlgErrMessage::ShowAlert(0, 5);
    Tick(100);
    CDlgErrMessage::ShowAlert(1, 5);
    Tick(500);
    EXPECT_EQ(popup(), nullptr);

    // A progress dialog takes the start: no popup, and its time-out starts again.
    auto* dialog = new RenameProgress(receiver);
    ASSERT_EQ(dialog->CreateAndShow(), dialog);
    Tick(20000);
    // Of the 300 counts about 200 are used up after 20 s; the start then puts the countdown back
    // to the full 300.
    EXPECT_LT(dialog->GetCountdown(), 200);
    CDlgErrMessage::ShowAlert(0, 5);
    EXPECT_EQ(dialog->GetCountdown(), 300);
    Tick(500);
    EXPECT_EQ(popup(), nullptr);
    dialog->Close();
    PlatformProcessEvents();
}

namespace {

// Lives on the test's stack and outlasts the worker, which holds just a pointer to it. The initial
// values differ from the expected ones, so a field never written shows up.
struct WorkerSeen {
    bool done = false;
    DWORD doneThread = 0;
    WPARAM wParam = 0;
    int result = -1;
    bool joined = false;
};

// DoWork runs on the worker's thread and OnDone on the UI thread. The value returned by the first
// arrives as the result of the second.
class Worker : public CThreadWithProgress {
public:
    explicit Worker(WorkerSeen* seen) : m_seen(seen) {}
    int DoWork() override
    {
        m_written = 42;   // read on the UI thread after the join only
        return 5;
    }
    void OnDone(WPARAM wParam, int result) override
    {
        m_seen->doneThread = ::GetCurrentThreadId();
        m_seen->wParam = wParam;
        m_seen->result = result;
        // m_written is a plain int, so reading it here relies on the thread having ended and been
        // joined.
        m_seen->joined = !IsRunning() && m_written == 42;
        // Set last, so the waiting loop finds the other fields filled.
        m_seen->done = true;
    }

private:
    WorkerSeen* m_seen;
    int m_written = 0;
};

}  // namespace

TEST_F(MessageBoxes, WorkerResultReachesOnDoneOnTheUiThreadAfterTheJoin)
{
    WorkerSeen seen;
    auto* dialog = new CDlgProgress(receiver);
    // Attached before the dialog is shown; the test never starts or deletes the worker itself.
    dialog->AttachWorker(new Worker(&seen));
    ASSERT_EQ(dialog->CreateAndShow(), dialog);
    const HWND hwnd = dialog->GetSafeHwnd();
    EXPECT_FALSE(dialog->m_offline.IsWindowVisible());
    // The worker's message, whenever its thread gets to post it.
    for (int i = 0; i < 4000 && !seen.done; ++i) {
        PlatformProcessEvents();
        if (!seen.done)
            ::Sleep(5);
    }
    ASSERT_TRUE(seen.done);
    EXPECT_EQ(seen.doneThread, ::GetCurrentThreadId());
    EXPECT_EQ(seen.wParam, 1u);
    EXPECT_EQ(seen.result, 5);
    EXPECT_TRUE(seen.joined);
    PlatformProcessEvents();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(receiver->IsWindowEnabled());
}
