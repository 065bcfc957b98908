// The project list window, the create-project dialog and templates online,
// against the simulated recorder on a virtual port with the headless main
// window: the window's size rules, the load, delete, rename and create flows
// through their boxes and progress dialogs, what a list change closes, the
// create request's bytes, and a template sent to the unit. Pictures of both
// dialogs go to <build>/screenshots/app/.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/DlgCreatePrj.h"
#include "app/DlgPrjList.h"
#include "app/Templates.h"
#include "panes/LImageData.h"
#include "panes/LPopupEditCtrl.h"
#include "panes/LPaneRoot.h"
#include "platform/afxdlgs.h"
#include "platform/gui.h"
#include "platform/wndtest.h"
#include "recorder/RcdrSysEx.h"
#include "recorder/RcdrUiHooks.h"
#include "tests/app/file_chooser_stub.h"
#include "tests/platform/gui/app_test_util.h"
#include "tests/recorder/lists_test_util.h"
#include "tests/support/SimTrackPrm.h"

using namespace liststest;

namespace {

// Top of a body row in the window: below the list frame's header strip.
int RowTop(int row) { return 64 + 18 * row; }

// Lends the platform layer this app's main window for the life of one test. The destructor undoes
// both steps, so that later platform code does not ask for a window that the fixture has already
// destroyed.
class ListApp : public CWinApp {
public:
    ListApp() : CWinApp("project list tests") { PlatformSetMainWndSource(&AfxGetMainWnd); }
    ~ListApp() override
    {
        m_pMainWnd = nullptr;
        PlatformSetMainWndSource(nullptr);
    }
};

// Walks the parent's child links and returns the first one whose dynamic type is T or derives from
// it, or nullptr if there is none or no parent. Grandchildren are not searched: a box opened over
// the create dialog has to be looked up with that dialog as the parent, not with the list.
template <class T>
T* FindChildWindow(LWindow* parent)
{
    if (!parent)
        return nullptr;
    for (LObjLinkerNode* p = parent->GetChildWindows().GetHead(); p; p = p->GetNext())
        if (auto* w = dynamic_cast<T*>(LObjLinker<LWindow>::FromNode(p)))
            return w;
    return nullptr;
}

// The open notice with the text, if any.
CDlgErrMessage* FindNotice(const char* text)
{
    LObjLinkerAnchor& open = CDlgErrMessage::OpenList();
    for (LObjLinkerNode* p = open.GetHead(); p; p = p->GetNext()) {
        auto* box = LObjLinker<CDlgErrMessage>::FromNode(p);
        // The whole text has to match, down to a trailing tab such as the one in the notice about
        // a name already in use.
        if (box->m_line1Text == text)
            return box;
    }
    return nullptr;
}

// Where the recorder layer would open the "Unsupported character exists." box.
class RecordingCharHook : public CRcdrUnsupportedCharHook {
public:
    // Takes the global hook's place for the scope of the object and puts the earlier one back at
    // the end, so a test can count the boxes of a single step by declaring one of these inside its
    // loop.
    RecordingCharHook() : m_old(GetRcdrUnsupportedCharHook()) { SetRcdrUnsupportedCharHook(this); }
    ~RecordingCharHook() override { SetRcdrUnsupportedCharHook(m_old); }
    void ShowUnsupportedChar(CWnd* owner, LPCSTR text) override { shown.emplace_back(owner, text); }
    std::vector<std::pair<CWnd*, std::string>> shown;

private:
    CRcdrUnsupportedCharHook* m_old;
};

// Cuts the 11 bytes before the operands and the 2 after them. A message of 35 bytes therefore
// gives 22 operands, one of exactly 13 gives none, and a shorter one is refused before the
// iterators could cross.
SimBytes OperandsOf(const SimMessage& m)
{
    // F0 41 dev 00 00 57 11 09 00 code 00 | operands | checksum F7
    if (m.bytes.size() < 13)
        return {};
    return SimBytes(m.bytes.begin() + 11, m.bytes.end() - 2);
}

// Brings up a main window, a simulated unit holding three projects with the first one loaded, and
// an online connection that has already fetched the list. Each test then drives the dialogs and
// checks three sides: the windows that are open, the messages the unit received and the unit's own
// projects.
class PrjListOnline : public ListsTest {
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        // An ASSERT in the base SetUp returns from that function alone, so its failure has to be
        // asked for here before anything is built on a unit that may not be there.
        if (HasFatalFailure())
            return;
        receiver = new LFrameWnd();
        ASSERT_TRUE(receiver->Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(100, 100, 1000, 700)));
        receiver->ShowWindow(SW_SHOW);
        app.m_pMainWnd = receiver;
        // Listens on the simulated unit for the output patch message. It refers to the unit, so
        // TearDown drops it before the base class takes the unit down.
        trackPrm = std::make_unique<SimTrackPrm>(unit->unit);
        std::vector<SimProject> projects = MakeProjects(3, 1);
        projects[2].date = 0;   // never stored: an empty date
        // The projects have to be in the unit before it goes online, because the fetch in the next
        // call is what fills the shown list.
        lists->SetProjects(std::move(projects), 0);
        GoOnlineAndFetch();
        ASSERT_EQ(ShownProjects()->GetCount(), 3);
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ostrel-prjlist-XXXXXX";
        dir = ::mkdtemp(pattern);
    }
    void TearDown() override
    {
        // Windows go first, then the track listener, the main window and finally the base's
        // connection. The list is closed through its own Close, which also takes its child boxes
        // along while their parent still exists.
        if (CDlgPrjList* list = CDlgPrjList::GetOpen())
            list->Close();
        LObjLinkerAnchor& open = CDlgErrMessage::OpenList();
        // The head is read anew on each pass, since closing a box takes its node off this very
        // list and a saved next pointer could be stale.
        while (LObjLinkerNode* node = open.GetHead())
            LObjLinker<CDlgErrMessage>::FromNode(node)->Close();
        PlatformProcessEvents();
        trackPrm.reset();
        app.m_pMainWnd = nullptr;
        // The frame is destroyed here only if its window still exists; a SetUp that stopped early
        // leaves the pointer null or without a window.
        if (::IsWindow(receiver->GetSafeHwnd()))
            receiver->DestroyWindow();
        PlatformProcessEvents();
        ListsTest::TearDown();
        // rmdir removes empty directories only, so the one file that WriteTemplate can leave there
        // has to go first.
        std::remove((dir + "/t.ostreltpl").c_str());
        ::rmdir(dir.c_str());
    }

    // The unit, the worker, the headless window and the dialogs' own queue, until all is still.
    void Calm(DWORD ms = 300)
    {
        // Both ends are included: the default of 300 runs for t = 0, 100, 200 and 300, which makes
        // four steps of 100. Events are handled before each step so that posted work reaches the
        // unit, and after it so that the unit's answers reach the dialogs.
        for (DWORD t = 0; t <= ms; t += 100) {
            PlatformProcessEvents();
            Step(100);
            PlatformProcessEvents();
        }
    }

    // The list's create dialog, opened by its NEW button's flow.
    CDlgCreateNewPrj* OpenCreate(CDlgPrjList* list)
    {
        // The dialog is searched for after the event queue has run, and directly under the list. A
        // failed search is reported here but still returned as nullptr, so callers assert on it
        // before use.
        list->StartCreate();
        PlatformProcessEvents();
        auto* dialog = FindChildWindow<CDlgCreateNewPrj>(list);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    CDlgPrjList* OpenList()
    {
        // Open gives nullptr while offline, so the tests call this with the connection up. Pending
        // events are handled before the window is returned.
        CDlgPrjList* list = CDlgPrjList::Open();
        EXPECT_NE(list, nullptr);
        PlatformProcessEvents();
        return list;
    }

    std::vector<SimMessage> ControlsOf(int code)
    {
        std::vector<SimMessage> out;
        // Filters by byte 9, the command code in the layout shown at OperandsOf, and keeps the
        // order of arrival. The result counts from the last ClearReceived, or from the start of
        // the test if there was none.
        for (const SimMessage& m : unit->unit.ReceivedOf(SimMsgKind::ProjectControl))
            if (m.bytes.size() > 9 && m.bytes[9] == code)
                out.push_back(m);
        return out;
    }

    std::string WriteTemplate(const std::string& body)
    {
        const std::string path = dir + "/t.ostreltpl";
        // Binary mode keeps the CRLF line ends as written. The stream is a temporary, so the file
        // is flushed and closed by the end of this statement and can be read as soon as the path
        // is returned. A second call in a test overwrites the first file.
        std::ofstream(path, std::ios::binary) << std::string(TEMPLATE_HEADER) << "\r\n<dict>\r\n" << body << "</dict>\r\n";
        return path;
    }

    // The skin's images decode only while it is up, as in the program.
    LGDIPlus gdiPlus;
    // Declared after gdiPlus and so destroyed before it.
    ListApp app;
    LFrameWnd* receiver = nullptr;
    std::unique_ptr<SimTrackPrm> trackPrm;
    std::string dir;
};

}  // namespace

// ---------------------------------------------------------------- the window

TEST_F(PrjListOnline, OpensOnlyOnlineWithAFixedWidthAndClosesOffline)
{
    CDlgPrjList::Placement().SetRect(RECT{});   // as at the program's start
    CDlgPrjList* list = OpenList();
    ASSERT_NE(list, nullptr);
    CRect client;
    list->GetClientRect(&client);
    EXPECT_EQ(client.Width(), PRJLIST_CLIENT_WIDTH);
    EXPECT_EQ(client.Height(), PRJLIST_CLIENT_HEIGHT);
    CRect window;
    list->GetWindowRect(&window);
    MINMAXINFO info{};
    list->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // Equal smallest and largest widths are what makes the width fixed; the height has a lower
    // bound of its own.
    EXPECT_EQ(info.ptMinTrackSize.x, window.Width());
    EXPECT_EQ(info.ptMaxTrackSize.x, window.Width());
    EXPECT_EQ(info.ptMinTrackSize.y, PRJLIST_MIN_HEIGHT);

    // Three rows, the loaded one marked; the picture for a person to look at.
    ASSERT_NE(list->GetBody(), nullptr);
    EXPECT_EQ(list->GetBody()->GetCellCount(), 3);
    PlatformFlushPaints();
    EXPECT_TRUE(apptest::SavePicture(list->GetSafeHwnd(), "project_list.png"));
    // White text in the date column of the rows with a date, none in the one without.
    const auto whiteInDate = [&](int row) {
        // Counts pure white pixels in the date cell of a row, on a copy of the window's picture.
        // For row 1 that is x from 187 to 301 and y from 82 to 99. The bitmap is taken out of the
        // device context before both are deleted, because GDI does not delete a bitmap that is
        // still selected.
        HBITMAP image = PlatformCopyWindowImage(list->GetRootPaneWnd()->GetSafeHwnd());
        HDC dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, image);
        int white = 0;
        for (int x = 11 + 176; x < 11 + 291; ++x)
            for (int y = RowTop(row); y < RowTop(row) + 18; ++y)
                white += ::GetPixel(dc, x, y) == RGB(255, 255, 255);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ::DeleteObject(image);
        return white;
    };
    // Row 1 has a date and row 2 is the project whose date was set to 0, so the pair shows both
    // that dates are drawn and that an empty one leaves its cell blank.
    EXPECT_GT(whiteInDate(1), 0);
    EXPECT_EQ(whiteInDate(2), 0);

    // Reopened within the run, it comes back where it was when it closed.
    list->MoveWindow(window.left + 37, window.top + 21, window.Width(), window.Height() - 50);
    PlatformProcessEvents();
    CRect moved;
    list->GetWindowRect(&moved);
    // The position is remembered on closing, so the rectangle is read just before, and both place
    // and height are changed beforehand to differ from the opening defaults.
    list->Close();
    PlatformProcessEvents();
    list = OpenList();
    ASSERT_NE(list, nullptr);
    CRect again;
    list->GetWindowRect(&again);
    EXPECT_EQ(again, moved);

    // Going offline closes the window without a call from the test, and a new Open is then
    // refused.
    GoOfflineByTicks();
    PlatformProcessEvents();
    EXPECT_EQ(CDlgPrjList::GetOpen(), nullptr);
    EXPECT_EQ(CDlgPrjList::Open(), nullptr);
}

// The delete box was opened for a row number, which may stand for another project once the list
// has changed. A notification therefore closes the box without sending anything, even though the
// list here is in fact the same, and the selection stays on row 2.
TEST_F(PrjListOnline, AListChangeKeepsTheCurrentRowAndClosesAConfirmation)
{
    CDlgPrjList* list = OpenList();
    CPanePrjListBody* body = list->GetBody();
    ASSERT_TRUE(body->SetCurrent(2, true));
    body->StartDelete(2);
    PlatformProcessEvents();
    ASSERT_NE(FindChildWindow<CDlgConfirmDelete>(list), nullptr);
    GetPrjListManager().NotifyListeners();
    PlatformProcessEvents();
    EXPECT_EQ(FindChildWindow<CDlgConfirmDelete>(list), nullptr);
    EXPECT_EQ(body->GetCurrentIndex(), 2);
    EXPECT_TRUE(ControlsOf(PRJCTRL_DELETE_PRJ).empty());
}

// ---------------------------------------------------------------- load, delete, rename

TEST_F(PrjListOnline, LoadingAnotherProjectAsksThenLoadsIt)
{
    CDlgPrjList* list = OpenList();
    // Enter acts on the current row, so row 1 is selected first; row 0 is the loaded project and
    // would bring the reload question instead.
    ASSERT_TRUE(list->GetBody()->SetCurrent(1, true));
    EXPECT_TRUE(list->OnKeyCode(262));   // Enter, through the window's root
    PlatformProcessEvents();
    auto* box = FindChildWindow<CDlgConfirmLoad>(list);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->m_line1Text), "Do you want to load \"Project B\" ?");
    box->OnOK();
    Calm();
    ASSERT_EQ(ControlsOf(PRJCTRL_LOAD_PRJ).size(), 1u);
    EXPECT_EQ(lists->CurrentProject(), 1);
    EXPECT_EQ(FindChildWindow<CDlgProgressPrjLoad>(list), nullptr);
}

// Covers the two ways a load meets unsaved edits: loading another project asks whether to save,
// and a list change closes that question, while reloading the current project skips it.
TEST_F(PrjListOnline, TheSaveQuestionAfterALoadConfirmationClosesWithAListChange)
{
    GetRcvPrmRW().SetValue(PRMID_ST_EDIT_FLAG, 1);
    CDlgPrjList* list = OpenList();
    // With the edit flag set, this message brings the save question for project 2 instead of a
    // load command. It enters the flow past the first confirmation.
    list->PostMessage(WM_PRJLIST_LOAD, static_cast<WPARAM>(-1), 2);
    PlatformProcessEvents();
    ASSERT_NE(FindChildWindow<CDlgConfirmSavePrj>(list), nullptr);
    GetPrjListManager().NotifyListeners();
    PlatformProcessEvents();
    EXPECT_EQ(FindChildWindow<CDlgConfirmSavePrj>(list), nullptr);
    // A reload never asks.
    list->GetBody()->StartLoad(0);
    PlatformProcessEvents();
    auto* box = FindChildWindow<CDlgConfirmLoad>(list);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->m_line1Text), "Do you want to reload \"Project A\" ?");
    box->OnOK();
    Calm();
    EXPECT_EQ(FindChildWindow<CDlgConfirmSavePrj>(list), nullptr);
    ASSERT_EQ(ControlsOf(PRJCTRL_LOAD_PRJ).size(), 1u);
    // This checks all six operand bytes, and no load of project 2 was sent before, since the
    // closed question left a single load command in total.
    EXPECT_EQ(OperandsOf(ControlsOf(PRJCTRL_LOAD_PRJ)[0]), SimHex("00 00 00 00 00 00"));
}

// The selected project is the last of three. After the delete, row 2 no longer exists, so the
// selection has to move to row 1, the last one left.
TEST_F(PrjListOnline, DeletingAProjectAsksThenTheListLosesIt)
{
    CDlgPrjList* list = OpenList();
    CPanePrjListBody* body = list->GetBody();
    ASSERT_TRUE(body->SetCurrent(2, true));
    LONG key = 260;   // Delete
    EXPECT_TRUE(body->OnKeyDown(key));
    PlatformProcessEvents();
    auto* box = FindChildWindow<CDlgConfirmDelete>(list);
    ASSERT_NE(box, nullptr);
    box->OnOK();
    Calm();
    ASSERT_EQ(ControlsOf(PRJCTRL_DELETE_PRJ).size(), 1u);
    EXPECT_EQ(ShownProjectNames(), (std::vector<std::string>{"Project A", "Project B"}));
    EXPECT_EQ(body->GetCellCount(), 2);
    EXPECT_EQ(body->GetCurrentIndex(), 1);
}

TEST_F(PrjListOnline, ARenameKeepsItsProgressDialogThroughItsOwnListChange)
{
    CDlgPrjList* list = OpenList();
    // The new name enters the shown list at once and notifies the listeners, among them this
    // window. Unlike a confirmation, the progress dialog has to survive that notification, because
    // it still waits for the unit's answer.
    list->GetBody()->Rename(1, "Mixdown");
    PlatformProcessEvents();
    // Its own list change came while it was being made; it waits for the unit.
    EXPECT_NE(FindChildWindow<CDlgProgressPrjName>(list), nullptr);
    Calm();
    ASSERT_EQ(ControlsOf(PRJCTRL_RENAME_PRJ).size(), 1u);
    // The unit's copy is compared by its first 7 characters and the shown name as a whole, so
    // padding after the name in the unit does not matter.
    EXPECT_EQ(lists->Projects()[1].name.substr(0, 7), "Mixdown");
    EXPECT_EQ(ShownProjectNames()[1], "Mixdown");
    EXPECT_EQ(FindChildWindow<CDlgProgressPrjName>(list), nullptr);

    // The same name (after trimming) and a name the unit cannot take send nothing.
    list->GetBody()->Rename(1, "Mixdown  ");
    list->GetBody()->Rename(1, "Mix\x01");
    Calm();
    // Still the one command of the first rename, so neither of the two later calls added another.
    EXPECT_EQ(ControlsOf(PRJCTRL_RENAME_PRJ).size(), 1u);
}

// One row of the failure table: which flow to run, the result the unit is told to give, and the
// notice expected. Result 9 brings the text of the flow itself, while 4 and 1 bring a text of
// their own.
struct UnitFailureCase {
    const char* flow;
    int code;   // the unit's result
    const char* text;
};

TEST_F(PrjListOnline, AFailureOfTheUnitShowsTheFlowsTextAndChangesNothing)
{
    const UnitFailureCase cases[] = {
        {"load", 9, PRJLIST_TEXT_LOAD_FAILED},
        {"delete", 9, PRJLIST_TEXT_DELETE_FAILED},
        {"rename", 9, PRJLIST_TEXT_RENAME_FAILED},
        {"rename", 4, "Same name already exist.\t"},
        {"load", 1, "Media is busy."},
    };
    CDlgPrjList* list = OpenList();
    CPanePrjListBody* body = list->GetBody();
    for (const UnitFailureCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flow << " " << c.code);
        // Armed before the flow starts, so that the next command of the unit is the one that
        // fails.
        lists->FailNext(c.code);
        const std::string flow = c.flow;
        // Stays 0 for a rename, which has no confirmation box. The branch below uses this to tell
        // it from load and delete, where the command goes out after OnOK.
        int command = 0;
        CDlgConfirm* box = nullptr;
        if (flow == "load") {
            command = PRJCTRL_LOAD_PRJ;
            body->StartLoad(1);
            PlatformProcessEvents();
            box = FindChildWindow<CDlgConfirmLoad>(list);
        } else if (flow == "delete") {
            command = PRJCTRL_DELETE_PRJ;
            body->StartDelete(2);
            PlatformProcessEvents();
            box = FindChildWindow<CDlgConfirmDelete>(list);
        }
        if (command) {
            ASSERT_NE(box, nullptr);
            box->OnOK();
        } else {
            command = PRJCTRL_RENAME_PRJ;
            // Result 4 stands for a name already in use, so that case really asks for the name of
            // project 0.
            body->Rename(2, c.code == 4 ? "Project A" : "Renamed");
        }
        Calm();
        EXPECT_EQ(lists->ControlCodes().back(), command);
        CDlgErrMessage* notice = FindNotice(c.text);
        ASSERT_NE(notice, nullptr);
        // The notice belongs to the list window and not to the progress dialog, which is gone by
        // the time the answer has been handled.
        EXPECT_EQ(notice->GetParentWindow(), list);
        notice->Close();
        PlatformProcessEvents();
        // With the one notice closed no other is left, so a failure shows a single box, and the
        // next case starts without an old text for FindNotice to find.
        EXPECT_EQ(CDlgErrMessage::OpenList().GetHead(), nullptr);
        EXPECT_EQ(FindChildWindow<CDlgProgressPrjLoad>(list), nullptr);
        EXPECT_EQ(FindChildWindow<CDlgProgressPrjDelete>(list), nullptr);
        EXPECT_EQ(FindChildWindow<CDlgProgressPrjName>(list), nullptr);
        // The unit's projects as they were.
        EXPECT_EQ(lists->CurrentProject(), 0);
        ASSERT_EQ(lists->Projects().size(), 3u);
        EXPECT_EQ(lists->Projects()[2].name.substr(0, 9), "Project C");
        EXPECT_EQ(CDlgPrjList::GetOpen(), list);
    }
}

// ---------------------------------------------------------------- create

struct CreateCase {
    // Added to the id of the first radio button to pick the mode, so the mode values have to
    // follow the order of the buttons.
    int mode;
    int save;
    const char* operands;   // the six operand bytes after the frequency code
};

TEST_F(PrjListOnline, TheCreateModeAndTheSaveAnswerGiveTheRequestBytes)
{
    const std::string path = WriteTemplate("");
    TemplatePath() = path.c_str();
    // Init and template expect the same bytes: the unit creates a plain project in both cases, and
    // the template's values are sent afterwards. The first byte is 01 for copy, the second is the
    // save answer.
    const CreateCase cases[] = {
        {CREATE_MODE_INIT, 0, "00 00 00 00 00"},     {CREATE_MODE_INIT, 1, "00 01 00 00 00"},
        {CREATE_MODE_COPY, 0, "01 00 00 00 00"},     {CREATE_MODE_COPY, 1, "01 01 00 00 00"},
        {CREATE_MODE_TEMPLATE, 0, "00 00 00 00 00"}, {CREATE_MODE_TEMPLATE, 1, "00 01 00 00 00"},
    };
    CDlgPrjList* list = OpenList();
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " save " << c.save);
        // The messages of the previous case have to go, as each case expects exactly one create
        // command.
        unit->unit.ClearReceived();
        CDlgCreateNewPrj* dialog = OpenCreate(list);
        ASSERT_NE(dialog, nullptr);
        // Each opening starts at copy, even after the previous case chose another mode.
        EXPECT_EQ(dialog->GetMode(), CREATE_MODE_COPY);
        dialog->CheckRadioButton(IDC_CREATE_INIT, IDC_CREATE_TEMPLATE, IDC_CREATE_INIT + c.mode);
        dialog->m_name.SetWindowText("New One");
        // Carries the save answer directly, so the save question is passed over and both answers
        // can be tried without the edit flag.
        dialog->SendMessage(WM_CREATE_PRJ_GO, static_cast<WPARAM>(c.save), 0);
        Calm();
        const std::vector<SimMessage> creates = ControlsOf(PRJCTRL_CREATE_PRJ);
        ASSERT_EQ(creates.size(), 1u);
        const SimBytes ops = OperandsOf(creates[0]);
        // One byte for the frequency, five compared with the table, and 16 for the name. "New One"
        // has 7 characters and is filled up with 9 spaces.
        ASSERT_EQ(ops.size(), 22u);
        EXPECT_EQ(SimHexString(SimBytes(ops.begin() + 1, ops.begin() + 6)), c.operands);
        EXPECT_EQ(std::string(ops.begin() + 6, ops.end()), "New One         ");
        // Copy applies nothing afterwards; the others send the output patches.
        EXPECT_EQ(ControlsOf(SimTrackPrm::kCode).size(), c.mode == CREATE_MODE_COPY ? 0u : 1u);
        EXPECT_EQ(FindChildWindow<CDlgCreateNewPrj>(list), nullptr);
    }
    // The path lives outside the fixture, so it is emptied here or the next test would start with
    // it.
    TemplatePath() = "";
}

TEST_F(PrjListOnline, CreatingFromATemplateSendsItsValuesAfterTheProject)
{
    // The file names a project and a frequency that must not be used, and gives values for track 1
    // and one preamp that must. Everything else is absent, which shows later as -1 for the output
    // patch of track 2.
    const std::string path = WriteTemplate(
        "\t<key>_Create Name</key>\r\n\t<string>Not mine</string>\r\n"
        "\t<key>_Create Fs</key>\r\n\t<integer>200</integer>\r\n"
        "\t<key>Track 1</key>\r\n\t<dict>\r\n\t\t<key>InPatch</key>\r\n\t\t<integer>5</integer>\r\n"
        "\t\t<key>OutPatch</key>\r\n\t\t<integer>7</integer>\r\n\t</dict>\r\n"
        "\t<key>Opal A</key>\r\n\t<dict>\r\n\t\t<key>Ch 1</key>\r\n\t\t<dict>\r\n\t\t\t<key>Preamp</key>\r\n"
        "\t\t\t<dict>\r\n\t\t\t\t<key>Gain</key>\r\n\t\t\t\t<integer>20</integer>\r\n\t\t\t</dict>\r\n\t\t</dict>\r\n\t</dict>\r\n");
    apptest::FileChooserStub chooser;
    chooser.answer = path;
    CDlgPrjList* list = OpenList();
    CDlgCreateNewPrj* dialog = OpenCreate(list);
    ASSERT_NE(dialog, nullptr);
    dialog->CheckRadioButton(IDC_CREATE_INIT, IDC_CREATE_TEMPLATE, IDC_CREATE_TEMPLATE);
    // CheckRadioButton changes the marks without notifying the parent, so the click is sent by
    // hand for the dialog to react to the new mode.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CREATE_TEMPLATE, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(IDC_CREATE_TEMPLATE)->GetSafeHwnd()));
    dialog->OnSelectTemplate();
    // The count is taken after both the click and OnSelectTemplate, so choosing the mode opens no
    // file dialog by itself.
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].defaultExtension, "ostreltpl");
    PlatformFlushPaints();
    EXPECT_TRUE(apptest::SavePicture(dialog->GetSafeHwnd(), "create_project.png"));
    unit->unit.ClearReceived();
    dialog->OnOK();   // no edits: no question
    Calm();

    // A copy in order of arrival, from which the order of the command and the values is read
    // below.
    const std::vector<SimMessage> all = unit->unit.Received();
    ASSERT_EQ(ControlsOf(PRJCTRL_CREATE_PRJ).size(), 1u);
    // The typed name and the chosen frequency, not the file's.
    const SimBytes ops = OperandsOf(ControlsOf(PRJCTRL_CREATE_PRJ)[0]);
    // The name the dialog offered by default: 12 characters and 4 spaces.
    EXPECT_EQ(std::string(ops.begin() + 6, ops.end()), "Project 0001    ");
    EXPECT_EQ(ops[0], 0);
    ASSERT_EQ(trackPrm->Received().size(), 1u);
    EXPECT_EQ(trackPrm->Received()[0][0], 7);
    EXPECT_EQ(trackPrm->Received()[0][1], -1);
    // The command went first, the values after the unit's answer.
    size_t createAt = all.size();
    // Both positions start at all.size(), meaning not found, and take the first match only. A
    // missing create command thus fails the comparison, since no position can be greater than
    // that.
    size_t firstSet = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind == SimMsgKind::ProjectControl && all[i].bytes[9] == PRJCTRL_CREATE_PRJ && createAt == all.size())
            createAt = i;
        if (all[i].kind == SimMsgKind::ParameterSet && firstSet == all.size())
            firstSet = i;
    }
    EXPECT_LT(createAt, firstSet);
    // Track 1 and channel 1 of the file are index 0 here. The values are also in the local
    // parameter store, not just in the messages.
    EXPECT_EQ(GetRcvPrmRW().GetValue(TplInPatch(0)), 5);
    EXPECT_EQ(GetRcvPrmRW().GetValue(TplGain(0, 0)), 20);
    EXPECT_EQ(GetRcvPrmRW().GetValue(TplOutPatch(0)), 7);
}

// Two refusals that come before any command: a template file that does not exist and a name the
// unit cannot hold. In both, the very same dialog has to stay so that the input can be corrected.
TEST_F(PrjListOnline, AnUnreadableTemplateOrABadNameKeepsTheCreateDialogOpen)
{
    CDlgPrjList* list = OpenList();
    CDlgCreateNewPrj* dialog = OpenCreate(list);
    ASSERT_NE(dialog, nullptr);
    dialog->CheckRadioButton(IDC_CREATE_INIT, IDC_CREATE_TEMPLATE, IDC_CREATE_TEMPLATE);
    dialog->m_path.SetWindowText((dir + "/missing.ostreltpl").c_str());
    dialog->SendMessage(WM_CREATE_PRJ_GO, 0, 0);
    PlatformProcessEvents();
    EXPECT_NE(FindNotice(TEMPLATE_TEXT_READ_FAILED), nullptr);
    EXPECT_EQ(FindChildWindow<CDlgCreateNewPrj>(list), dialog);

    // A name the unit cannot take is refused as a rename's is, over this dialog.
    dialog->CheckRadioButton(IDC_CREATE_INIT, IDC_CREATE_TEMPLATE, IDC_CREATE_INIT);
    // The bytes tried are 7F, a control character, and values from 80 up, which do not fit in
    // seven bits.
    for (const char* bad : {"Bad\x7F\x01", "Caf\xE9", "\xFF"}) {
        SCOPED_TRACE(bad);
        RecordingCharHook chars;
        dialog->m_name.SetWindowText(bad);
        dialog->SendMessage(WM_CREATE_PRJ_GO, 0, 0);
        Calm();
        ASSERT_EQ(chars.shown.size(), 1u);
        // The box is owned by the create dialog, so it appears over that one and not over the list
        // behind it.
        EXPECT_EQ(chars.shown[0].first, dialog);
        EXPECT_EQ(chars.shown[0].second, "Unsupported character exists.");
        EXPECT_EQ(FindChildWindow<CDlgCreateNewPrj>(list), dialog);
        EXPECT_TRUE(ControlsOf(PRJCTRL_CREATE_PRJ).empty());
    }
}

// Bytes from 80 up are status bytes in MIDI and would break a system exclusive message in the
// middle. The dialog refuses such names, but PostCreate can be called without it, so the request
// itself has to reduce name, frequency and save answer to seven bits. The cases use a frequency
// with bit 7 set, 0x81, and one wider than a byte, 0x1FF.
TEST_F(PrjListOnline, ACreateRequestCarriesOnlySevenBitBytes)
{
    // Settings that reach the list by another way than the dialog's checks.
    const struct {
        const char* name;
        int frequency;
    } cases[] = {{"Caf\xE9 \xFF\x80", 0}, {"Mix", 0x81}, {"\xC3\xA9t\xC3\xA9", 0x1FF}};
    CDlgPrjList* list = OpenList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unit->unit.ClearReceived();
        // Allocated with new and not deleted here, because PostCreate takes the settings over.
        auto* settings = new CPrjTemplate;
        settings->SetCreateEntries(c.name, c.frequency);
        list->PostCreate(0xFF, settings);
        Calm();
        const std::vector<SimMessage> creates = ControlsOf(PRJCTRL_CREATE_PRJ);
        ASSERT_EQ(creates.size(), 1u);
        const SimBytes& bytes = creates[0].bytes;
        ASSERT_EQ(OperandsOf(creates[0]).size(), 22u);
        EXPECT_EQ(bytes.front(), 0xF0);
        EXPECT_EQ(bytes.back(), 0xF7);
        // Starts after F0 and stops before F7, the two bytes that are meant to have the high bit.
        for (size_t i = 1; i + 1 < bytes.size(); ++i)
            EXPECT_LT(bytes[i], 0x80) << "byte " << i;
    }
}

// A successful creation with these settings would be followed by the output patch message. After a
// failure there is no new project to receive it, and sending it would change the one still loaded.
TEST_F(PrjListOnline, AFailedCreationShowsItsTextAndAppliesNothing)
{
    CDlgPrjList* list = OpenList();
    lists->FailNext(9);
    auto* settings = new CPrjTemplate;
    settings->SetCreateEntries("X", 0);
    list->PostCreate(0, settings);
    Calm();
    EXPECT_EQ(ControlsOf(PRJCTRL_CREATE_PRJ).size(), 1u);
    EXPECT_NE(FindNotice(CREATE_TEXT_FAILED), nullptr);
    EXPECT_TRUE(trackPrm->Received().empty());
}

TEST_F(PrjListOnline, ACreateRequestUnderTheLockOrNotHandedOutTakesNothing)
{
    // Opened before the lock is set, so that it is the request that gets refused and not the
    // window.
    CDlgPrjList* list = OpenList();
    *GetHelmLockManager().GetLockFlag() = 1;
    auto* settings = new CPrjTemplate;
    list->PostCreate(0, settings);   // freed by the refusal
    // Runs while the lock is still on, so a request that had been queued would be handled under it
    // too.
    Calm();
    *GetHelmLockManager().GetLockFlag() = 0;
    // On the stack on purpose: the list frees the settings it takes, and doing so with this object
    // would be fatal. A pointer that did not come through PostCreate therefore has to be left
    // alone.
    CPrjTemplate foreign;
    list->SendMessage(WM_PRJLIST_CREATE, 0, reinterpret_cast<LPARAM>(&foreign));   // not its own: ignored
    Calm();
    EXPECT_TRUE(ControlsOf(PRJCTRL_CREATE_PRJ).empty());
}

TEST_F(PrjListOnline, GoingOfflineWhileTheTemplateFileDialogIsUpLeavesTheGoneDialogAlone)
{
    CDlgPrjList* list = OpenList();
    CDlgCreateNewPrj* dialog = OpenCreate(list);
    ASSERT_NE(dialog, nullptr);
    apptest::FileChooserStub chooser;
    chooser.answer = dir + "/t.ostreltpl";
    // Runs while OnSelectTemplate is still on the stack waiting for its answer. Going offline
    // there destroys the list and the create dialog, so after the chooser returns the method may
    // not touch its own members, although it was given a path.
    chooser.whileOpen = [&] {
        GoOfflineByTicks();
        PlatformProcessEvents();
    };
    dialog->OnSelectTemplate();
    EXPECT_EQ(CDlgPrjList::GetOpen(), nullptr);
}

TEST_F(PrjListOnline, OfflineDuringACreationAppliesTheSettingsFirst)
{
    CDlgPrjList* list = OpenList();
    // Without an answer from the unit the progress dialog keeps waiting, which is the state this
    // test needs.
    lists->SetSilent(true);
    // Built directly instead of through PostCreate, so that the test has the pointer to call
    // OnOfflineApplying on. The settings pass to it in TakeSettings and must be there before it is
    // shown.
    auto* progress = new CDlgProgressNewPrj(list, 0);
    auto* settings = new CPrjTemplate;
    settings->SetCreateEntries("Late", 1);
    progress->TakeSettings(settings);
    ASSERT_EQ(progress->CreateAndShow(), progress);
    Calm();
    ASSERT_EQ(ControlsOf(PRJCTRL_CREATE_PRJ).size(), 1u);
    EXPECT_EQ(OperandsOf(ControlsOf(PRJCTRL_CREATE_PRJ)[0])[0], 1);
    // Sends the settings although the unit has not confirmed the creation, and then lets the
    // connection go down. Done in the other order, the output patch message could no longer be
    // sent.
    progress->OnOfflineApplying();
    Step(200);
    PlatformProcessEvents();
    EXPECT_EQ(Online().GetState(), ONLINE_OFFLINE);
    EXPECT_EQ(ControlsOf(SimTrackPrm::kCode).size(), 1u);
}

// ---------------------------------------------------------------- templates online

TEST_F(PrjListOnline, AnEmptyTemplateOnlineSendsOnlyTheOutputPatchMessage)
{
    Quiet();
    unit->unit.ClearReceived();
    CPrjTemplate empty;
    CPrjTemplate::Apply(empty);
    Calm();
    // Transport requests are left out, as they are not part of the template and would upset the
    // count.
    const std::vector<SimMessage> sent = onlinetest::WithoutKind(unit->unit.Received(), SimMsgKind::TransportRequest);
    ASSERT_EQ(sent.size(), 1u);
    std::string patches;
    // A track without an output patch is sent as -1, which is 7F 7F in two bytes of seven bits.
    // The message therefore has a fixed length, with one pair for each track, even when the
    // template holds nothing.
    for (int t = 0; t < RCDR_TRACKS; ++t)
        patches += " 7F 7F";
    EXPECT_EQ(SimHexString(OperandsOf(sent[0])), "02 00 00 00 00 00" + patches);
}

TEST_F(PrjListOnline, OnlineEveryPresentValueIsSentChangedOrNot)
{
    Quiet();
    // Built from the current values, so applying it changes nothing. That makes it a check that
    // values are sent even when they equal what is already there.
    std::unique_ptr<CPrjTemplate> tpl(CPrjTemplate::Build());
    unit->unit.ClearReceived();
    CPrjTemplate::Apply(*tpl);
    Calm();
    // A name is one data set; input patch, virtual, record switch and pan one each; three per preamp.
    EXPECT_EQ(unit->unit.ReceivedOf(SimMsgKind::ParameterSet).size(), 48u + 48u * 4u + 160u * 3u);
    // The output patches of the tracks travel together in this one message and are not among the
    // sets counted above, which come to 48 + 192 + 480 = 720.
    EXPECT_EQ(ControlsOf(SimTrackPrm::kCode).size(), 1u);
    EXPECT_EQ(trackPrm->Malformed(), 0);
}

// The pairs for tracks 1 to 3 are operands 6 to 11. 500 is cut to 159, sent as 01 1F because 1 *
// 128 + 31 = 159. -7 is raised to -1, sent as 7F 7F. The third number does not fit in 32 bits and
// still has to end at 159 instead of wrapping round.
TEST_F(PrjListOnline, OutputPatchesOutsideTheRangeAreClampedInTheMessage)
{
    const std::string path = WriteTemplate(
        "<key>Track 1</key>\n<dict>\n<key>OutPatch</key>\n<integer>500</integer>\n</dict>\n"
        "<key>Track 2</key>\n<dict>\n<key>OutPatch</key>\n<integer>-7</integer>\n</dict>\n"
        "<key>Track 3</key>\n<dict>\n<key>OutPatch</key>\n<integer>99999999999999</integer>\n</dict>\n");
    std::unique_ptr<CPrjTemplate> tpl(CPrjTemplate::LoadFile(path.c_str()));
    ASSERT_NE(tpl, nullptr);
    unit->unit.ClearReceived();
    CPrjTemplate::Apply(*tpl);
    Calm();
    const std::vector<SimMessage> sent = ControlsOf(SimTrackPrm::kCode);
    ASSERT_EQ(sent.size(), 1u);
    const SimBytes ops = OperandsOf(sent[0]);
    EXPECT_EQ(SimHexString(SimBytes(ops.begin() + 6, ops.begin() + 12)), "01 1F 7F 7F 01 1F");
}

// ---------------------------------------------------------------- mouse, keys and the lock

namespace {

// Points inside the name column and the mark column. RowY gives the middle of an 18 high row, for
// row 1 that is 64 + 18 + 9 = 91.
constexpr int kNameX = 111;
constexpr int kMarkX = 21;
int RowY(int row) { return RowTop(row) + 9; }

void DoubleClick(CDlgPrjList* list, int x, int y)
{
    const HWND hwnd = list->GetRootPaneWnd()->GetSafeHwnd();
    // Two presses at one point with no clock step between them count as a double click. Calls that
    // follow each other need PlatformAdvanceClock first, or their clicks would join the earlier
    // ones.
    for (int i = 0; i < 2; ++i) {
        PlatformInputMouse(hwnd, PlatformMouse::LeftDown, x, y);
        PlatformInputMouse(hwnd, PlatformMouse::LeftUp, x, y);
    }
    PlatformProcessEvents();
}

void ClickNew(CDlgPrjList* list)
{
    const HWND hwnd = list->GetRootPaneWnd()->GetSafeHwnd();
    // A point in the header strip above the first row, where the NEW button is.
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, 25, 20);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, 25, 20);
    PlatformProcessEvents();
}

LPopupEditCtrl* OpenEditor(CDlgPrjList* list)
{
    // Gives nullptr both when no editor is open and when the active one is of another type.
    return dynamic_cast<LPopupEditCtrl*>(list->GetRootPaneWnd()->GetActivePopupEdit());
}

}  // namespace

TEST_F(PrjListOnline, TheMouseRenamesInTheNameColumnAndLoadsFromTheMarkColumn)
{
    CDlgPrjList* list = OpenList();
    DoubleClick(list, kNameX, RowY(1));
    LPopupEditCtrl* editor = OpenEditor(list);
    ASSERT_NE(editor, nullptr);
    LVariString text;
    editor->GetText(text);
    EXPECT_EQ(std::string(text), "Project B");
    // The same 16 characters that a name takes up in the create request.
    EXPECT_EQ(editor->GetTextLimit(), 16);
    editor->SetText("Vocals");
    // Takes the typed text as the Enter key would and starts the rename, which goes out without a
    // confirmation.
    editor->Commit();
    Calm();
    ASSERT_EQ(ControlsOf(PRJCTRL_RENAME_PRJ).size(), 1u);
    EXPECT_EQ(ShownProjectNames()[1], "Vocals");

    PlatformAdvanceClock(1000);   // the next clicks are a double click of their own
    DoubleClick(list, kMarkX, RowY(0));
    EXPECT_EQ(OpenEditor(list), nullptr);
    auto* box = FindChildWindow<CDlgConfirmLoad>(list);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->m_line1Text), "Do you want to reload \"Project A\" ?");
}

// Tries each way into an operation while the lock is set: the NEW button, three keys, and a double
// click in both columns. The keys still count as handled, but no editor or child window may appear
// and the selection stays. The same click on NEW after unlocking shows that the point was right
// and the lock was the cause.
TEST_F(PrjListOnline, TheLockRefusesEveryOperationOfTheListWithoutABox)
{
    CDlgPrjList* list = OpenList();
    ASSERT_TRUE(list->GetBody()->SetCurrent(1, true));
    *GetHelmLockManager().GetLockFlag() = 1;
    ClickNew(list);
    EXPECT_TRUE(list->OnKeyCode(262));
    EXPECT_TRUE(list->OnKeyCode(260));
    EXPECT_TRUE(list->OnKeyCode(261));
    DoubleClick(list, kNameX, RowY(1));
    // Keeps the two double clicks apart, so that the second is judged by itself.
    PlatformAdvanceClock(1000);
    DoubleClick(list, kMarkX, RowY(1));
    EXPECT_EQ(OpenEditor(list), nullptr);
    EXPECT_EQ(list->GetChildWindows().GetHead(), nullptr);
    EXPECT_EQ(list->GetBody()->GetCurrentIndex(), 1);

    *GetHelmLockManager().GetLockFlag() = 0;
    PlatformAdvanceClock(1000);
    ClickNew(list);
    EXPECT_NE(FindChildWindow<CDlgCreateNewPrj>(list), nullptr);
}

TEST_F(PrjListOnline, TheCreateSaveQuestionSendsItsAnswerAndItsCancelCreatesNothing)
{
    // The edit flag is what makes OnOK ask before it creates.
    GetRcvPrmRW().SetValue(PRMID_ST_EDIT_FLAG, 1);
    CDlgPrjList* list = OpenList();
    CDlgCreateNewPrj* dialog = OpenCreate(list);
    ASSERT_NE(dialog, nullptr);
    dialog->OnOK();
    PlatformProcessEvents();
    // This question is a child of the create dialog, so it is looked for there and not under the
    // list.
    auto* question = FindChildWindow<CDlgConfirmSavePrj>(dialog);
    ASSERT_NE(question, nullptr);
    question->OnCancel();
    Calm();
    EXPECT_TRUE(ControlsOf(PRJCTRL_CREATE_PRJ).empty());
    // Cancel withdraws the answer but not the input: the same dialog is still open and OnOK can be
    // tried again.
    ASSERT_EQ(FindChildWindow<CDlgCreateNewPrj>(list), dialog);

    dialog->OnOK();
    PlatformProcessEvents();
    question = FindChildWindow<CDlgConfirmSavePrj>(dialog);
    ASSERT_NE(question, nullptr);
    question->OnOK();   // Save
    Calm();
    ASSERT_EQ(ControlsOf(PRJCTRL_CREATE_PRJ).size(), 1u);
    // 17 characters are the first six bytes in hex with the spaces between them: frequency 0, copy
    // mode 01, which is the default, and the save answer 01.
    EXPECT_EQ(SimHexString(OperandsOf(ControlsOf(PRJCTRL_CREATE_PRJ)[0])).substr(0, 17), "00 01 01 00 00 00");
}
