/*
 * Shows the markers as a list in a pane tree built from a script, and turns clicks, keys and
 * in-place edits into marker changes. Rows follow the marker manager's order and can shift at any
 * change, so the selection and open editors are tied to marker numbers and turned back into rows
 * when needed. OnMarkerChanged brings the list in line with the manager, while
 * OnTransportTimeChanged only moves the position mark. g_marker holds the one window from its
 * constructor to its destructor and is what the application's entries consult.
 */
#include "app/DlgMarker.h"

#include <cstdio>

#include "app/AppEntries.h"
#include "app/CommonWidgets.h"
#include "app/DlgMessage.h"
#include "app/OstrelHelmApp.h"
#include "app/TimeCodeEdit.h"
#include "app/TransportBar.h"
#include "panes/LDataStreamPane.h"
#include "panes/LFrameDraw.h"
#include "panes/LGraphPort.h"
#include "panes/LPaneRoot.h"
#include "panes/LPaneStd.h"
#include "platform/app_resource.h"
#include "recorder/LEDBlink.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/TimeCode.h"

namespace {

// No controls: the client area is the pane tree.
const PlatformDialogResource kMarkerTemplate({IDD_MARKER, "Marker", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                                              0, 217, 207, nullptr, 0});

constexpr LONG kSetImage = 144;
constexpr LONG kUpdateImage = 145;
constexpr int kSetCode = 5;
// Sent by OnUpdateClicked and not stored in the script like kSetCode, because it goes out with a
// marker number that is known only at the click.
constexpr int kUpdateCode = 23;
constexpr int kNameLength = 16;
// Parameter id of marker 0's name; the next marker's name lies 128 further on. Marker 3 has
// 0x1C100000 + 384 = 0x1C100180.
constexpr PrmID kMarkerName = 0x1C100000;

// Header and body share this table, which keeps titles and cells aligned. GetEditColumnAt takes
// its click ranges from the separators, so moving one moves the clickable area too. No count is
// passed along; the row starting with -1 closes the table.
const _list_column kMarkerColumns[] = {
    {1, 21, 22, 41, 51},
    {2, 61, 35, 61, 198},
    {3, 254, 30, 284, -1},
    {-1, 0, 0, 0, 0},
};

const LPaneRszFollowFit g_rszHeightFollows(0x20);

class CPeStyleMarkerName : public CPeStyleListName {};

class CPeStyleMarkerTick : public CPeStyleMarkerName {
public:
    CPeStyleMarkerTick() { m_windowStyle = 0x50800082; }
};

// Editors receive the address of the style, so it lives in a function static that outlasts them
// and is built at first use.
CPeStyleMarkerName& NameStyle()
{
    static CPeStyleMarkerName style;
    return style;
}

CPeStyleMarkerTick& TickStyle()
{
    static CPeStyleMarkerTick style;
    return style;
}

CDlgMarker* g_marker = nullptr;
// Outlives the window, so what it holds is still there when the next marker window is opened.
LWinRectMemorizer g_markerRect;

LPane* SetButtonFactory(LDataStream& stream, LPane* parent)
{
    LPane* pane = LPaneFactoryOf<CPaneBtnRcdrReqTrans>(stream, parent);
    if (pane)
        pane->SetTransparent(true);
    return pane;
}

LPane* UpdateButtonFactory(LDataStream& stream, LPane* parent)
{
    LPane* pane = LPaneFactoryOf<LPaneImgBtn>(stream, parent);
    if (pane)
        pane->SetTransparent(true);
    return pane;
}

// The button has no link to the list, so the body is looked up by id through the common root. With
// no body or no valid current row, nothing is sent. The value sent is the marker's number, not its
// row.
void OnUpdateClicked(LPaneButton* button, LONG)
{
    LPaneRoot* root = button->GetRoot();
    auto* body = root ? dynamic_cast<CPaneMarkerListBody*>(root->FindPaneById(MARKER_BODY_ID)) : nullptr;
    if (!body)
        return;
    const LONG row = body->GetCurrentIndex();
    if (body->IsValidIndex(row))
        SendRcdrReqTransValue(kUpdateCode, GetMarkerManager().GetNumber(row));
}

// The script is built on the first call and reused afterwards; a size of 0 means not built yet.
// The builder is static, so the returned bytes stay valid for later windows. The two Children
// calls are closed by the two End calls, and panes created between them belong to the frame
// before.
const BYTE* MarkerScript()
{
    static LPaneScriptBuilder s;
    if (s.GetSize() == 0) {
        s.Create(&LPaneFactoryOf<LPaneFrameFill>, 0, 0, -1, -1).OpPtr(&g_frameDlgBack).OpPtr(nullptr);
        s.RszFollow(&g_rszStretchXY);
        s.Children();
        s.Create(&SetButtonFactory, 10, 10, 0, 0).Op32(kSetImage).Op32(0).Op16(kSetCode);
        s.Create(&UpdateButtonFactory, 235, 10, 0, 0).Op32(kUpdateImage).Op32(0);
        LPaneButton::BindCallback(s, &OnUpdateClicked, 0);
        s.Create(&LPaneFactoryOf<LPaneFrameFill>, 9, 45, 308, 273).OpPtr(&g_frameDlgList).OpPtr(nullptr);
        s.RszFollow(&g_rszHeightFollows);
        s.Children();
        s.Create(&LPaneFactoryOf<CPaneMarkerListHeader>, 0, 0, -12, 17);
        // The id is what OnUpdateClicked and GetBody search for; the scroller id bound below must
        // match the one the body sets in its constructor.
        s.Create(&LPaneFactoryOf<CPaneMarkerListBody>, 0, 17, -12, -1).RszFollow(&g_rszStretchXY).SetId(MARKER_BODY_ID);
        s.Create(&LPaneFactoryOf<CPaneScrollBarV>, 293, 0, 0, -1);
        LScrollListener::BindScroller(s, -1, MARKER_SCROLLER_ID);
        s.End();
        s.End();
    }
    return s.GetBytes();
}

}  // namespace

// ---------------------------------------------------------------- header and body

CPaneMarkerListHeader::CPaneMarkerListHeader(LDataStream& stream, LPane* parent)
    : CPaneGenListHeader(stream, parent, IMAGE_ID)
{
    SetColumns(kMarkerColumns);
}

CPaneMarkerListBody::CPaneMarkerListBody(LDataStream& stream, LPane* parent)
    : CPaneGenListBody(stream, parent), m_frameRate(PRMID_PRJ_FRAME_RATE, nullptr)
{
    SetColumns(kMarkerColumns);
    SetScrollerId(MARKER_SCROLLER_ID);
    // The time column is written in frames, so the frame rate parameter is tied to this pane.
    m_frameRate.SetPane(this);
}

// Counterpart of AddKeyHandler in OnCreated, so the root is not left with a handler that no longer
// exists.
CPaneMarkerListBody::~CPaneMarkerListBody() { UnlinkKeyHandler(); }

void CPaneMarkerListBody::OnCreated(LDataStream& stream)
{
    CPaneGenListBody::OnCreated(stream);
    if (LPaneRoot* root = GetRoot()) {
        SetOwnerRoot(root);
        root->AddKeyHandler(this);
    }
    // Fills the list from the manager at once; otherwise it would stay empty until the next marker
    // change.
    OnMarkerChanged();
}

void CPaneMarkerListBody::Paint(LGraphPort* port)
{
    CPaneGenListBody::Paint(port);
    const LONG row = GetCurrentIndex();
    // Remembers the drawn selection by marker number, which OnMarkerChanged uses to find the same
    // marker after rows have moved. -1 means nothing was selected.
    m_selected = IsValidIndex(row) ? GetMarkerManager().GetNumber(row) : -1;
}

void CPaneMarkerListBody::PaintCell(LGraphPort* port, const CRect& cell, LONG index, bool current)
{
    // Filled before the range check, so rows below the last marker still get their stripes.
    port->FillSolidRect(cell, current ? ROW_CURRENT : (index & 1) ? STRIPE_ODD : STRIPE_EVEN);
    CMarkerManager& markers = GetMarkerManager();
    if (index < 0 || index >= markers.GetMarkerCount())
        return;
    if (index == m_positionRow)
        DrawRowMarker(port, cell);
    port->SetFont(&WinFontArial12);
    port->SetColors(TEXT_COLOR, static_cast<COLORREF>(-1));
    char number[16];
    // The number shown is the row plus one, not the marker's own number: row 0 reads "001".
    std::snprintf(number, sizeof number, "%03d", static_cast<int>(index + 1));
    // Right-aligned: the text starts its own width to the left of the column's right edge.
    port->MoveTo(cell.left + NUMBER_RIGHT - WinFontArial12.GetTextWidth(number), cell.top + 1);
    port->DrawText(number);
    DrawNameCell(port, cell, markers.GetName(index).GetText());
    LVariString time;
    CTimeCodeCurSong(markers.GetPosition(index)).FormatHmsf(time);
    port->MoveTo(cell.left + TIME_RIGHT - WinFontArial12.GetTextWidth(time.GetText()), cell.top + 1);
    port->DrawText(time.GetText());
}

// Besides choosing the column to edit, this acts on a click in the number cell: it locates to that
// marker and returns -1, so no editor opens. While the lock is on, neither happens.
int CPaneMarkerListBody::GetEditColumnAt(CPoint point, LONG row)
{
    if (GetHelmLockManager().IsLocked(true))
        return -1;
    if (point.x >= 0 && point.x <= kMarkerColumns[0].separatorX) {
        if (IsValidIndex(row))
            TrnsLocate(GetMarkerManager().GetPosition(row));
        return -1;
    }
    if (point.x > kMarkerColumns[0].separatorX && point.x <= kMarkerColumns[1].separatorX)
        return 1;
    if (point.x > kMarkerColumns[1].separatorX && point.x <= GetWidth() - TIME_RIGHT_INSET)
        return 2;
    return -1;
}

bool CPaneMarkerListBody::GetColumnRange(int column, LONG& left, LONG& right)
{
    CPaneGenListBody::GetColumnRange(column, left, right);
    // Narrows the time column by the same inset GetEditColumnAt uses, so the editor covers the
    // area that reacts to a click.
    if (column == 2)
        right -= TIME_RIGHT_INSET;
    return true;
}

// The editor carries the marker's number, since the row may have changed by the time the edit is
// committed. The name edit starts from startText; the time edit takes the position directly and
// leaves startText alone. A null return means no editor opens.
LPopupEditCtrl* CPaneMarkerListBody::CreateRowEditor(LONG row, int column, LVariString& startText)
{
    if (!IsValidIndex(row))
        return nullptr;
    CMarkerManager& markers = GetMarkerManager();
    const LONG number = markers.GetNumber(row);
    if (column == 1) {
        startText = markers.GetName(row);
        auto* editor = new LPopupEditCtrl(this, kNameLength, &NameStyle());
        editor->SetOwnerValue(0, number);
        return editor;
    }
    if (column == 2) {
        auto* editor = new CPuEditTimeCode(this, &TickStyle(), markers.GetPosition(row));
        editor->SetOwnerValue(0, number + MARKER_TIME_TAG);
        return editor;
    }
    return nullptr;
}

// The tag tells which kind of edit ended. A value below RCDR_MARKERS is a name edit; otherwise
// MARKER_TIME_TAG is taken off, so 0x10005 is the time of marker 5. Tags outside both ranges are
// ignored.
void CPaneMarkerListBody::OnPopupEditCommit(LPopupEditCtrl* editor)
{
    const LONG tag = editor->GetOwnerValue(0);
    CMarkerManager& markers = GetMarkerManager();
    if (tag >= 0 && tag < RCDR_MARKERS) {
        LVariString text;
        editor->GetText(text);
        CommitName(tag, text.GetText());
        return;
    }
    const LONG number = tag - MARKER_TIME_TAG;
    if (number < 0 || number >= RCDR_MARKERS)
        return;
    auto* time = dynamic_cast<CPuEditTimeCode*>(editor);
    if (!time)
        return;
    // A marker the unit removed meanwhile is no longer in the list: nothing is written.
    markers.SetPosition(time->GetRelTicks(), markers.FindIndex(number));
    markers.SetDirty();
}

void CPaneMarkerListBody::CommitName(LONG number, LPCSTR text)
{
    const PrmID id = kMarkerName + number * 128;
    CVariStringPrmName name(id);
    name = text ? text : "";
    LWindow* window = GetLWindow();
    // Text that fails the character check is dropped here, before anything is written, so the
    // marker keeps its old name.
    if (!name.CheckChars(window ? window->GetOwnerWnd() : nullptr))
        return;
    CPrmListenerName writer(id);
    writer.SetNameFormat(kNameLength, 1);
    writer.SetName(name.GetText());
    GetMarkerManager().SetDirty();
}

// The count is handled first so that the current row is valid before the selection is restored.
// With row 4 current and 5 markers shrinking to 3, the current row becomes 2. If the last painted
// marker still exists, its new row then wins: marker 7 pushed from row 2 to row 3 by an earlier
// marker stays selected.
void CPaneMarkerListBody::OnMarkerChanged()
{
    CMarkerManager& markers = GetMarkerManager();
    const LONG count = markers.GetMarkerCount();
    if (count != m_knownCount) {
        m_knownCount = count;
        SetCellCount(count);
        GetListScroller().SetRange(0, GetContentHeight());
        if (GetCurrentIndex() >= count)
            SetCurrent(count - 1, true);
        // As the generic list does with a new count: the first row then.
        if (GetCurrentIndex() < 0 && count > 0)
            SetCurrent(0, true);
    }
    GetListScroller().NotifyChanged();
    m_positionRow = markers.GetIndexAtSongPosition();
    const LONG row = m_selected >= 0 ? markers.FindIndex(m_selected) : -1;
    if (row >= 0)
        SetCurrent(row, true);
    // No redraw is requested without a window or while one is already pending.
    if (GetLWindow() && !GetPendingDrawer())
        RedrawLater();
}

void CPaneMarkerListBody::OnTransportTimeChanged()
{
    const LONG row = GetMarkerManager().GetIndexAtSongPosition();
    // The time changes far more often than the row does, so the list is redrawn only when the mark
    // moves to another row.
    if (row == m_positionRow)
        return;
    m_positionRow = row;
    if (GetLWindow() && !GetPendingDrawer())
        RedrawLater();
}

// Codes 260 and 261 clear the current marker and 262 locates to it. While the lock is on, these
// keys are swallowed without effect. Other keys, or these without a valid row, go to MoveCurrent.
bool CPaneMarkerListBody::OnKeyDown(LONG& key)
{
    const LONG code = key & 0xFFFF;
    const LONG row = GetCurrentIndex();
    if (IsValidIndex(row) && (code == 260 || code == 261 || code == 262)) {
        if (GetHelmLockManager().IsLocked(true))
            return true;
        CMarkerManager& markers = GetMarkerManager();
        if (code == 262) {
            TrnsLocate(markers.GetPosition(row));
        } else {
            markers.ClearMarker(row);
            // The list shown again now, not on the next 300 ms tick.
            markers.OnPeriodical();
        }
        return true;
    }
    return MoveCurrent(key);
}

// ---------------------------------------------------------------- the window

void CDlgMarker::OpenOrRaise()
{
    if (g_marker) {
        g_marker->BringWindowToTop();
        return;
    }
    if (!IsRcdrOnline())
        return;
    (new CDlgMarker())->CreateOnDesktop();
}

CDlgMarker* CDlgMarker::GetOpen() { return g_marker; }

CDlgMarker::CDlgMarker()
    : CDlgWithRootPane(IDD_MARKER, MarkerScript(), nullptr, MARKER_CLIENT_WIDTH, MARKER_CLIENT_HEIGHT)
{
    // Closes the window when the unit leaves the online state, which matches the check in
    // OpenOrRaise.
    SetCloser(new CWinCloserByOffline(this));
    SetMemorizer(&g_markerRect);
    g_marker = this;
}

CDlgMarker::~CDlgMarker()
{
    if (g_marker == this)
        g_marker = nullptr;
}

// Returns null while there is no pane root, so callers must check the result.
CPaneMarkerListBody* CDlgMarker::GetBody() const
{
    LPaneRoot* root = GetRootPaneWnd();
    return root ? dynamic_cast<CPaneMarkerListBody*>(root->FindPaneById(MARKER_BODY_ID)) : nullptr;
}

void InstallMarkerEntries()
{
    AppEntries().marker = [] { CDlgMarker::OpenOrRaise(); };
    AppEntries().markerWindowOpen = [] { return g_marker != nullptr; };
    // Does nothing when no marker window is open, so it may be called at any time.
    AppEntries().closeMarkerWindow = [] {
        if (g_marker)
            g_marker->Close();
    };
}
