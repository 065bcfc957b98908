/*
 * Shows the project list and runs create, load, rename and delete on it. For load and delete, the
 * list body opens a question box whose answer returns to the list window as a posted message, and
 * the handler then opens a progress dialog that issues the command. Dialogs that refer to a row
 * get a closer that shuts them when the project list changes, since the row number might then mean
 * another project. Settings for a new project stay registered with the window until their message
 * is handled.
 */
#include "app/DlgPrjList.h"

#include <algorithm>
#include <iterator>

#include "app/CommonWidgets.h"
#include "app/DlgCreatePrj.h"
#include "app/MainFrame.h"
#include "app/OstrelHelmApp.h"
#include "app/Templates.h"
#include "panes/LDataStreamPane.h"
#include "panes/LFrameDraw.h"
#include "panes/LGraphPort.h"
#include "panes/LPaneRoot.h"
#include "panes/LPaneStd.h"
#include "platform/app_resource.h"
#include "recorder/LEDBlink.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/RcdrSysEx.h"
#include "recorder/TimeFormat.h"

namespace {

// No controls: the client area is the pane tree.
const PlatformDialogResource kPrjListTemplate({IDD_PRJLIST, "Project", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                                               WS_EX_DLGMODALFRAME, 318, 207, nullptr, 0});

constexpr LONG kHeaderImage = 201;
constexpr LONG kNewButtonImage = 150;
constexpr COLORREF kRowCurrent = RGB(130, 86, 32);
constexpr COLORREF kText = RGB(255, 255, 255);
constexpr LONG kDateX = 176;
constexpr LONG kFreqRight = 360;
constexpr LONG kSizeRight = 435;

// The x positions 176, 360 and 435 are repeated in the constants used by PaintCell, so a column
// that moves must be changed in both places.
const _list_column kPrjColumns[] = {
    {0, 0, 0, 0, 19},
    {1, 30, 40, 30, 166},
    {2, 176, 30, 176, 291},
    {4, 334, 30, 360, 370},
    {5, 410, 28, 435, -1},
    {-1, 0, 0, 0, 0},
};

// Both point to the object constructed last. A destructor clears its pointer only if it still
// names that object, so an older one going away later does not wipe out a newer one.
CDlgPrjList* g_openList = nullptr;
CPanePrjListBody* g_body = nullptr;

// The new name of a rename in progress.
LVariString& PendingPrjName()
{
    // Static, so the text handed to the progress dialog stays valid after Rename returns; the next
    // online rename overwrites it.
    static LVariString name;
    return name;
}

class CPeStylePrjName : public CPeStyleListName {};

CPeStylePrjName& PrjNameStyle()
{
    static CPeStylePrjName style;
    return style;
}

void OnNewClicked(LPaneButton* button, LONG)
{
    if (GetHelmLockManager().IsLocked(true))
        return;
    // The cast gives null when the button sits in some other window, and the click then does
    // nothing.
    if (auto* list = dynamic_cast<CDlgPrjList*>(button->GetLWindow()))
        list->StartCreate();
}

LPane* NewButtonFactory(LDataStream& stream, LPane* parent)
{
    return LPaneFactoryOf<LPaneImgBtn>(stream, parent);
}

// Builds the script on the first call, and later windows reuse the same bytes from the static
// builder. Children and End must stay paired: the outer frame holds the New button and the list
// frame, and the list frame holds the header, the body and the scroll bar.
const BYTE* PrjListScript()
{
    static LPaneScriptBuilder s;
    if (s.GetSize() == 0) {
        s.Create(&LPaneFactoryOf<LPaneFrameFill>, 0, 0, -1, -1).OpPtr(&g_frameDlgBack).OpPtr(nullptr);
        s.RszFollow(&g_rszStretchXY);
        s.Children();
        s.Create(&NewButtonFactory, 10, 10, 0, 0).Op32(kNewButtonImage).Op32(0);
        LPaneButton::BindCallback(s, &OnNewClicked, 0);
        s.Transparent();
        s.Create(&LPaneFactoryOf<LPaneFrameFill>, 9, 45, 460, 273).OpPtr(&g_frameDlgList).OpPtr(nullptr);
        s.RszFollow(&g_rszStretchY);
        s.Children();
        s.Create(&LPaneFactoryOf<CPanePrjListHeader>, 0, 0, -12, 17);
        s.Create(&LPaneFactoryOf<CPanePrjListBody>, 0, 17, -12, -1).RszFollow(&g_rszStretchXY);
        s.Create(&LPaneFactoryOf<CPaneScrollBarV>, 445, 0, 0, -1);
        // The body sets the same id with SetScrollerId; that shared id is what joins the scroll
        // bar to the list.
        LScrollListener::BindScroller(s, -1, PRJLIST_SCROLLER_ID);
        s.End();
        s.End();
    }
    return s.GetBytes();
}

CWinCloserByPrjList* ListCloserOf(LWindow* window)
{
    // Null for a missing window and also for a window with another kind of closer, so callers have
    // to test the result.
    return window ? dynamic_cast<CWinCloserByPrjList*>(window->GetCloser()) : nullptr;
}

template <class Dialog>
void ShowWithListCloser(Dialog* dialog)
{
    // The closer is attached before the window is created because CDlgProgressPrjName looks it up
    // in OnInitDialog to mute it.
    dialog->SetCloser(new CWinCloserByPrjList(dialog));
    dialog->CreateAndShow();
}

}  // namespace

// ---------------------------------------------------------------- closer

void CWinCloserByPrjList::OnPrjListChanged()
{
    // A change that arrives while muted is dropped, not remembered, so unmuting does not close the
    // window afterwards.
    if (!m_muted)
        m_window->Close();
}

// ---------------------------------------------------------------- header and body

CPanePrjListHeader::CPanePrjListHeader(LDataStream& stream, LPane* parent)
    : CPaneGenListHeader(stream, parent, kHeaderImage)
{
    SetColumns(kPrjColumns);
}

CPanePrjListBody::CPanePrjListBody(LDataStream& stream, LPane* parent)
    : CPaneGenListBody(stream, parent), m_current(PRMID_PRJ_CURRENT, nullptr)
{
    SetColumns(kPrjColumns);
    SetScrollerId(PRJLIST_SCROLLER_ID);
    m_current.SetPane(this);
    g_body = this;
}

CPanePrjListBody::~CPanePrjListBody()
{
    // Undoes the AddKeyHandler call of OnCreated, so that the root does not keep a pointer to a
    // destroyed pane.
    UnlinkKeyHandler();
    if (g_body == this)
        g_body = nullptr;
}

void CPanePrjListBody::OnCreated(LDataStream& stream)
{
    CPaneGenListBody::OnCreated(stream);
    // Remembered so that OnPrjListChanged can tell a changed number of rows from a change within
    // the rows.
    m_knownCount = GetRowCount();
    if (LPaneRoot* root = GetRoot()) {
        SetOwnerRoot(root);
        root->AddKeyHandler(this);
    }
}

LONG CPanePrjListBody::GetRowCount() { return GetPrjListManager().GetList()->GetCount(); }

LWindow* CPanePrjListBody::OwnerWindow() const { return GetLWindow(); }

// Decides where a name editor may open, but also acts as the click handler for loading. A click up
// to the first separator starts a load and returns -1, so no editor appears; one up to the second
// returns column 1, the name; further right nothing is editable. When locked, neither happens.
int CPanePrjListBody::GetEditColumnAt(CPoint point, LONG row)
{
    if (GetHelmLockManager().IsLocked(true))
        return -1;
    if (point.x <= kPrjColumns[0].separatorX) {
        StartLoad(row);
        return -1;
    }
    if (point.x <= kPrjColumns[1].separatorX)
        return 1;
    return -1;
}

LPopupEditCtrl* CPanePrjListBody::CreateRowEditor(LONG row, int, LVariString& startText)
{
    auto* editor = new LPopupEditCtrl(this, 16, &PrjNameStyle());
    // The row travels with the editor, so the commit renames the row that was clicked even if the
    // current row has moved since.
    editor->SetOwnerValue(0, row);
    startText = GetPrjName(row);
    return editor;
}

void CPanePrjListBody::OnPopupEditCommit(LPopupEditCtrl* editor)
{
    LVariString text;
    editor->GetText(text);
    Rename(editor->GetOwnerValue(0), text);
}

// Puts the text into a project name parameter first, so that the character check and the
// comparison work on the value as that type holds it. A null text counts as empty, and an
// unchanged name sends nothing. Online the command is issued by a progress dialog, offline
// directly from here.
void CPanePrjListBody::Rename(LONG row, LPCSTR text)
{
    const LVariString old = GetPrjName(row);
    CVariStringPrmName name(PRMID_PRJ_NAME);
    name = text ? text : "";
    LWindow* window = OwnerWindow();
    if (!name.CheckChars(window ? window->GetOwnerWnd() : nullptr))
        return;
    if (name == old)
        return;
    if (IsRcdrOnline()) {
        PendingPrjName() = name;
        ShowWithListCloser(new CDlgProgressPrjName(window, row, PendingPrjName(), 0));
        return;
    }
    PrjCtrlRenamePrj(row, name, 0);
}

void CPanePrjListBody::StartLoad(LONG row)
{
    const CProjectList* list = GetPrjListManager().GetList();
    if (!list->IsValidIndex(row))
        return;
    // The project already loaded is reloaded, which skips the question about saving. For row 3 the
    // box posts (WM_PRJLIST_LOAD, 0, 3) if row 3 is current, otherwise (WM_PRJLIST_LOAD, -1, 3);
    // OnPrjListLoad takes it from there.
    const bool reload = row == m_current.GetValue();
    const LVariString name = GetPrjName(row);
    ShowWithListCloser(new CDlgConfirmLoad(reload, name, OwnerWindow(), WM_PRJLIST_LOAD, row));
}

void CPanePrjListBody::StartDelete(LONG row)
{
    if (!GetPrjListManager().GetList()->IsValidIndex(row))
        return;
    const LVariString name = GetPrjName(row);
    // OK posts 1 with the row, the one answer OnPrjListDelete acts on.
    ShowWithListCloser(new CDlgConfirmDelete(name, OwnerWindow(), WM_PRJLIST_DELETE, row));
}

// Looks at the low 16 bits of the key: 262 starts a load, 260 and 261 a delete, both behind a
// question box. When locked, these keys are still reported as handled, so they do nothing. Without
// a valid current row they go to MoveCurrent like other keys.
bool CPanePrjListBody::OnKeyDown(LONG& key)
{
    const LONG code = key & 0xFFFF;
    const LONG row = GetCurrentIndex();
    const bool action = code == 260 || code == 261 || code == 262;
    if (action && IsValidIndex(row)) {
        if (GetHelmLockManager().IsLocked(true))
            return true;
        if (code == 262)
            StartLoad(row);
        else
            StartDelete(row);
        return true;
    }
    return MoveCurrent(key);
}

void CPanePrjListBody::PaintCell(LGraphPort* port, const CRect& cell, LONG index, bool current)
{
    // The background comes before the entry is looked up, so a row without an entry still gets its
    // stripe. The current row's colour takes precedence over the stripes.
    port->FillSolidRect(cell, current ? kRowCurrent : (index & 1) ? STRIPE_ODD : STRIPE_EVEN);
    const _project_info* entry = GetPrjListManager().GetList()->GetEntry(index);
    if (!entry)
        return;
    // The marker shows the project the unit has as current, which is not the same as the list's
    // current row passed in as a parameter.
    if (index == m_current.GetValue())
        DrawRowMarker(port, cell);
    port->SetFont(&WinFontArial12);
    port->SetColors(kText, static_cast<COLORREF>(-1));
    DrawNameCell(port, cell, GetPrjName(index));
    LVariString text;
    CDateTimeDraw(static_cast<DWORD>(entry->date), static_cast<DWORD>(entry->time)).Format(text);
    port->MoveTo(cell.left + kDateX, cell.top + 1);
    port->DrawText(text);
    FormatSampleRate(entry->sampleRate, text);
    // Right-aligned by subtracting the text width: a text 40 wide starts at 320 and ends at 360.
    port->MoveTo(cell.left + kFreqRight - WinFontArial12.GetTextWidth(text), cell.top + 1);
    port->DrawText(text);
    FormatKBytes(static_cast<DWORD>(entry->size), text);
    port->MoveTo(cell.left + kSizeRight - WinFontArial12.GetTextWidth(text), cell.top + 1);
    port->DrawText(text);
}

// Adjusts the list to the new row count. The cell count is set before the content height is asked
// for, so that the scroll range fits the new rows. The redraw happens even with an equal count,
// because a rename changes a row without changing their number.
void CPanePrjListBody::OnPrjListChanged()
{
    const LONG count = GetRowCount();
    if (count != m_knownCount) {
        m_knownCount = count;
        SetCellCount(count);
        GetListScroller().SetRange(0, GetContentHeight());
        // Keeps the current row inside a shorter list: with row 4 current and three rows left, row
        // 2 becomes current.
        if (GetCurrentIndex() >= count)
            SetCurrent(count - 1, true);
    }
    if (GetCurrentIndex() < 0)
        SetCurrent(0, true);
    GetListScroller().NotifyChanged();
    RedrawLater();
}

// ---------------------------------------------------------------- the window

BEGIN_MESSAGE_MAP(CDlgPrjList, CDlgWithRootPane)
    ON_WM_GETMINMAXINFO()
    ON_MESSAGE(WM_PRJLIST_CREATE, OnPrjListCreate)
    ON_MESSAGE(WM_PRJLIST_LOAD, OnPrjListLoad)
    ON_MESSAGE(WM_PRJLIST_DELETE, OnPrjListDelete)
END_MESSAGE_MAP()

namespace {
// Lives outside the window so that the remembered rectangle is still there when the next list
// window is constructed.
LWinRectMemorizer g_prjListRect;
}

CDlgPrjList* CDlgPrjList::Open()
{
    // The window's closer shuts it when the unit leaves the online state; this check keeps it from
    // being opened in that state at all.
    if (!IsRcdrOnline())
        return nullptr;
    auto* list = new CDlgPrjList(AppMainWindow());
    return static_cast<CDlgPrjList*>(list->CreateAndShow());
}

CDlgPrjList* CDlgPrjList::GetOpen() { return g_openList; }

LWinRectMemorizer& CDlgPrjList::Placement() { return g_prjListRect; }

CDlgPrjList::CDlgPrjList(LWindow* parent)
    : CDlgWithRootPane(IDD_PRJLIST, PrjListScript(), parent, PRJLIST_CLIENT_WIDTH, PRJLIST_CLIENT_HEIGHT)
{
    SetCloser(new CWinCloserByOffline(this));
    SetMemorizer(&g_prjListRect);
    g_openList = this;
}

CDlgPrjList::~CDlgPrjList()
{
    if (g_openList == this)
        g_openList = nullptr;
    // Settings whose message was never handled still belong to the window and are freed with it.
    for (CPrjTemplate* settings : m_pendingSettings)
        delete settings;
}

BOOL CDlgPrjList::OnInitDialog() { return CDlgWithRootPane::OnInitDialog(); }

void CDlgPrjList::OnPanesBuilt() { CDlgWithRootPane::OnPanesBuilt(); }

CPanePrjListBody* CDlgPrjList::GetBody() const
{
    return g_body;
}

void CDlgPrjList::StartCreate() { (new CDlgCreateNewPrj(this))->CreateAndShow(); }

// Takes ownership of the settings in all cases. They are registered before posting so that the
// handler can find them, and a failed post removes and frees them again.
void CDlgPrjList::PostCreate(int flags, CPrjTemplate* settings)
{
    if (!settings)
        return;
    m_pendingSettings.push_back(settings);
    if (!PostMessage(WM_PRJLIST_CREATE, static_cast<WPARAM>(flags), reinterpret_cast<LPARAM>(settings))) {
        m_pendingSettings.pop_back();
        delete settings;
    }
}

void CDlgPrjList::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CDlgWithRootPane::OnGetMinMaxInfo(info);
    // Until the root pane window exists, the base class's limits stand, and the current width is
    // not yet used as a limit.
    if (!GetRootPaneWnd())
        return;
    CRect window;
    GetWindowRect(&window);
    // The same width serves as minimum and maximum, so the operator can change only the height.
    info->ptMinTrackSize.x = window.Width();
    info->ptMinTrackSize.y = PRJLIST_MIN_HEIGHT;
    info->ptMaxTrackSize.x = window.Width();
}

LRESULT CDlgPrjList::OnPrjListCreate(WPARAM wParam, LPARAM lParam)
{
    // Only an object this window handed out is taken, and only once.
    auto* settings = reinterpret_cast<CPrjTemplate*>(lParam);
    auto it = std::find(m_pendingSettings.begin(), m_pendingSettings.end(), settings);
    if (it == m_pendingSettings.end())
        return 0;
    // From here on the handler owns the settings: it frees them when locked, otherwise it passes
    // them to the progress dialog.
    m_pendingSettings.erase(it);
    if (GetHelmLockManager().IsLocked(true)) {
        delete settings;
        return 0;
    }
    auto* progress = new CDlgProgressNewPrj(this, static_cast<int>(wParam));
    progress->TakeSettings(settings);
    progress->CreateAndShow();
    return 0;
}

// One message carries both stages of a load. Step -1 asks about saving, and that box posts the
// same message again with 1 for Save or 0 for Don't Save, which starts the load. Cancel posts
// nothing, so the load ends there. A reload arrives with 0 directly.
LRESULT CDlgPrjList::OnPrjListLoad(WPARAM wParam, LPARAM lParam)
{
    // WPARAM is unsigned, so the signed cast is needed to get the posted -1 back.
    const auto step = static_cast<int>(static_cast<INT_PTR>(wParam));
    const auto row = static_cast<LONG>(lParam);
    if (step == -1) {
        auto* box = new CDlgConfirmSavePrj(this, WM_PRJLIST_LOAD, row);
        // The closer is attached by hand because ShowIfEdited decides whether the box is shown;
        // without edits it posts the answer and deletes the box.
        box->SetCloser(new CWinCloserByPrjList(box));
        CDlgConfirmSave::ShowIfEdited(box);
        return 0;
    }
    if (step == 0 || step == 1)
        ShowWithListCloser(new CDlgProgressPrjLoad(this, row, step));
    return 0;
}

LRESULT CDlgPrjList::OnPrjListDelete(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 1)
        ShowWithListCloser(new CDlgProgressPrjDelete(this, static_cast<LONG>(lParam)));
    return 0;
}

// ---------------------------------------------------------------- progress dialogs

CDlgProgressPrjLoad::CDlgProgressPrjLoad(LWindow* parent, LONG row, int option)
    : CDlgProgressPrjCtrl(parent), m_row(row), m_option(option)
{
    m_command = PRJCTRL_LOAD_PRJ;
    m_failureText = PRJLIST_TEXT_LOAD_FAILED;
    m_timeoutCount = TIMEOUT_TICKS;
}

BOOL CDlgProgressPrjLoad::OnInitDialog()
{
    // The base class is set up first, so the dialog is ready before the command is issued.
    CDlgProgressPrjCtrl::OnInitDialog();
    PrjCtrlLoadPrj(m_row, m_option);
    return TRUE;
}

CDlgProgressPrjDelete::CDlgProgressPrjDelete(LWindow* parent, LONG row) : CDlgProgressPrjCtrl(parent), m_row(row)
{
    m_command = PRJCTRL_DELETE_PRJ;
    m_failureText = PRJLIST_TEXT_DELETE_FAILED;
    m_timeoutCount = TIMEOUT_TICKS;
}

BOOL CDlgProgressPrjDelete::OnInitDialog()
{
    CDlgProgressPrjCtrl::OnInitDialog();
    PrjCtrlDeletePrj(m_row);
    return TRUE;
}

CDlgProgressPrjName::CDlgProgressPrjName(LWindow* parent, LONG row, LPCSTR name, int option)
    : CDlgProgressPrjCtrl(parent), m_row(row), m_name(name), m_option(option)
{
    m_command = PRJCTRL_RENAME_PRJ;
    m_failureText = PRJLIST_TEXT_RENAME_FAILED;
    m_timeoutCount = TIMEOUT_TICKS;
}

BOOL CDlgProgressPrjName::OnInitDialog()
{
    CDlgProgressPrjCtrl::OnInitDialog();
    // The rename stores the new name and tells the list's listeners at once:
    // that change is this dialog's own and must not close it while it is made.
    CWinCloserByPrjList* closer = ListCloserOf(this);
    if (closer)
        closer->SetMuted(true);
    PrjCtrlRenamePrj(m_row, m_name, m_option);
    // The muting spans just the rename call, so a later change of the list closes this dialog like
    // the others.
    if (closer)
        closer->SetMuted(false);
    return TRUE;
}
