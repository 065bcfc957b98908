/*
 * Shows the songs as a scrolling table and carries out loading, deleting, renaming and moving
 * them. Header and body share one column table, and the header shifts its titles with the
 * horizontal scroll position. Loading and deleting start with a confirm box that carries a
 * main-window message and the row; LoadSongStep and DeleteSongConfirmed, installed as hooks, then
 * open the progress dialogs that send the requests. Moving is done by dragging a row. Songs are
 * named by row index alone, so a change of the list closes open confirm boxes and ends a drag.
 */
#include "app/SongList.h"

#include <algorithm>

#include "app/AppEntries.h"
#include "app/OstrelHelmApp.h"
#include "panes/LGraphPort.h"
#include "panes/LPaneRoot.h"
#include "panes/LTextFont.h"
#include "recorder/TimeCode.h"
#include "recorder/TimeFormat.h"
#include "recorder/LEDBlink.h"
#include "recorder/OnlineManager.h"
#include "recorder/PrmBindings.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrSysEx.h"
#include "recorder/TransportCtrl.h"
#include "midi/LMidiPacket.h"

namespace {

// Accepts a null window and gives a null owner for it.
CWnd* OwnerOf(LWindow* window) { return window ? window->GetOwnerWnd() : nullptr; }

}  // namespace

// ---- frame ------------------------------------------------------------------------------

CPaneSongListFrame::CPaneSongListFrame(LDataStream& stream, LPane* parent) : LPane(stream, parent)
{
    SetId(OWN_ID);
    SetRszFollow(&g_rszStretchX);
}

// The corner image sits against the bottom right edge, so its place is worked out anew from the
// pane's size at each paint.
void CPaneSongListFrame::Paint(LGraphPort* port)
{
    if (LImageData* corner = m_corner.GetImage())
        corner->DrawAt(port, CPoint(GetWidth() - corner->GetWidth(), GetHeight() - corner->GetHeight()));
}

// ---- columns, editor style, view and header ------------------------------------------------

const _list_column g_songListColumns[8] = {
    {0, 0, 0, 0, 19},        {1, 30, 70, 30, 166},    {2, 206, 31, 236, 245}, {3, 254, 30, 254, 371},
    {4, 381, 42, 420, 429},  {5, 470, 30, 498, 507},  {6, 547, 28, 573, 582}, {-1, 0, 0, 0, 0},
};

namespace {

// One style object serves all name editors. As a function-local static it is built at first use
// and outlives them.
CPopupEditStyleSongList& SongEditStyle()
{
    static CPopupEditStyleSongList style;
    return style;
}

}  // namespace

void CPaneSongListView::CreateScrollers(LDataStream& stream)
{
    // The base class creates the scrollers, so the line step can be set only after this call.
    LPaneScrollView::CreateScrollers(stream);
    if (LScroller* h = GetHScroller())
        h->SetLineStep(CPaneGenListBody::ROW_HEIGHT);
}

// The lower limit keeps a narrow pane from squeezing the content; the rest is reached by scrolling
// sideways.
LONG CPaneSongListView::GetContentWidth() const { return std::max(MIN_CONTENT_WIDTH, LPaneScrollView::GetContentWidth()); }

CPaneSongListHeader::CPaneSongListHeader(LDataStream& stream, LPane* parent)
    : CPaneGenListHeader(stream, parent, IMAGE_ID)
{
    SetColumns(g_songListColumns);
    SetRszFollow(&g_rszStretchX);
    SetBindingTarget(this);
}

void CPaneSongListHeader::Paint(LGraphPort* port)
{
    if (m_offset == 0) {
        CPaneGenListHeader::Paint(port);
        return;
    }
    // The strip under the whole pane first: shifted, the titles leave its right end bare.
    if (LImageData* image = GetImage()) {
        const CRect strip(0, 0, image->GetWidth() - 1, FRAME_HEIGHT);
        image->StretchDraw(port, GetLocalRect(), &strip);
    }
    CDC* dc = port->GetDC();
    // Moving the origin shifts everything the base class paints: at scroll position 30 the offset
    // is -30 and the titles appear 30 pixels further left. The old origin must be put back, or
    // later drawing on this DC would be shifted too.
    const CPoint old = dc->OffsetViewportOrg(m_offset, 0);
    CPaneGenListHeader::Paint(port);
    dc->SetViewportOrg(old);
}

void CPaneSongListHeader::OnScrollChanged(LScroller* scroller)
{
    m_offset = scroller ? -scroller->GetPos() : 0;
    RedrawLater();
}

// ---- body -------------------------------------------------------------------------------

CPaneSongListBody::CPaneSongListBody(LDataStream& stream, LPane* parent)
    : CPaneGenListBody(stream, parent), LCursor(this), m_loaded(static_cast<LPane*>(this))
{
    SetColumns(g_songListColumns);
    SetScrollerId(SCROLLER_ID);
    SetRszFollow(&g_rszStretchXY);
    // Binds the pane to the current-song parameter, on which the loaded-song marker depends.
    m_loaded.SetPrm(PrmKeyOf(PRMID_SONG_CURRENT));
    SetInterval(AUTO_SCROLL_MS);
    // The timer is armed from construction on, not per drag; OnPeriodical returns at once while
    // nothing is being dragged.
    ArmPeriodical();
}

CPaneSongListBody::~CPaneSongListBody()
{
    // A drag must not outlive its source, or the drag object would be left pointing at a destroyed
    // pane.
    if (LDragObject::GetDragSource() == this)
        LDragObject::EndDrag(false);
}

LONG CPaneSongListBody::GetRowCount() { return GetSongListManager().GetList()->GetCount(); }

// Besides choosing the column to edit, this acts on the click: one in the first column asks to
// load the row's song and opens no editor. Only the name column returns an editable column; -1
// means no edit, as it does under the lock.
int CPaneSongListBody::GetEditColumnAt(CPoint point, LONG row)
{
    if (GetHelmLockManager().IsLocked(true))
        return -1;
    if (point.x <= g_songListColumns[0].separatorX) {
        ConfirmSongLoad(GetLWindow(), row);
        return -1;
    }
    return point.x <= g_songListColumns[1].separatorX ? 1 : -1;
}

LPopupEditCtrl* CPaneSongListBody::CreateRowEditor(LONG row, int, LVariString& startText)
{
    auto* editor = new LPopupEditCtrl(this, RCDR_NAME_LENGTH, &SongEditStyle());
    // The row is stored in the editor, so that the commit renames the song the edit began on,
    // whatever row is current by then.
    editor->SetOwnerValue(0, row);
    startText = GetSongName(row);
    return editor;
}

void CPaneSongListBody::OnPopupEditCommit(LPopupEditCtrl* editor)
{
    LVariString text;
    editor->GetText(text);
    RenameSong(GetLWindow() ? GetLWindow()->GetOwnerWnd() : nullptr, editor->GetOwnerValue(0), text.GetText());
}

void CPaneSongListBody::PaintCell(LGraphPort* port, const CRect& rect, LONG row, bool current)
{
    // The current row is highlighted only while the list has the focus.
    PaintRow(port, rect, row, current && HasFocus(), true);
}

// Paints one row into either the list or a drag image, so all positions are relative to rect.
// StartDrag passes false for both flags, which gives the image no highlight and an unclipped name.
void CPaneSongListBody::PaintRow(LGraphPort* port, const CRect& rect, LONG row, bool highlight, bool clipName)
{
    if (highlight)
        port->FillSolidRect(rect, CURRENT_COLOR);
    else
        port->FillSolidRect(rect, (row & 1) ? STRIPE_ODD : STRIPE_EVEN);
    if (IsLoadedSong(row))
        DrawRowMarker(port, rect);
    const _song_info* entry = GetSongListManager().GetList()->GetEntry(row);
    // A row with no entry still gets its background and, if it applies, the marker.
    if (!entry)
        return;

    LGPFontSaver font(port);
    port->SetFont(&WinFontArial12);
    // A background of -1 has the same value as CLR_NONE, leaving the stripe visible behind the
    // text.
    port->SetColors(TEXT_COLOR, static_cast<COLORREF>(-1));
    const LONG top = rect.top + 1;
    const LVariString name = GetSongName(row);
    if (clipName) {
        DrawNameCell(port, rect, name.GetText());
    } else {
        port->MoveTo(rect.left + g_songListColumns[1].textX, top);
        port->DrawText(name.GetText());
    }
    // For these columns textX is the right edge: with textX at 236, a text 40 pixels wide starts
    // at 196.
    const auto right = [&](int column, const LVariString& text) {
        port->MoveTo(rect.left + g_songListColumns[column].textX - WinFontArial12.GetTextWidth(text.GetText()), top);
        port->DrawText(text.GetText());
    };
    LVariString text;
    CTimeCodeCurSong length(static_cast<DWORD>(entry->length));
    length.FormatElapsed(text);
    right(2, text);
    CDateTimeDraw(static_cast<DWORD>(entry->date), static_cast<DWORD>(entry->time)).Format(text);
    port->MoveTo(rect.left + g_songListColumns[3].textX, top);
    port->DrawText(text.GetText());
    text.Format("%d", static_cast<int>(entry->tracks));
    right(4, text);
    FormatSampleRate(entry->sampleRate, text);
    right(5, text);
    FormatKBytes(static_cast<DWORD>(entry->size), text);
    right(6, text);
}

void CPaneSongListBody::Paint(LGraphPort* port)
{
    CPaneGenListBody::Paint(port);
    // Drawn after the rows so that the line lies over them; a negative position means there is no
    // line to show.
    if (IsDragging() && m_dropLineY >= 0)
        LGPDrawLine(port, POINT{0, m_dropLineY}, POINT{GetWidth(), m_dropLineY}, DROP_LINE_COLOR);
}

void CPaneSongListBody::OnSongListChanged()
{
    const LONG count = GetRowCount();
    // Range and selection are adjusted only when the number of songs changes. A rename or a move
    // keeps the count and needs just the redraw below.
    if (count != m_lastCount) {
        m_lastCount = count;
        SetCellCount(count);
        GetListScroller().SetRange(0, GetContentHeight());
        // If row 7 was current and 5 songs are left, row 4 becomes current.
        if (GetCurrentIndex() >= count)
            SetCurrent(count - 1, true);
    }
    // An emptied list has no current row, so the next one starts at row 0.
    if (count == 0)
        m_noCurrent = true;
    // The flag is cleared only when SetCurrent succeeds; otherwise the next list change tries
    // again.
    if ((m_noCurrent || !IsValidIndex(GetCurrentIndex())) && SetCurrent(0, true))
        m_noCurrent = false;
    GetListScroller().NotifyChanged();
    // The remembered source row may now be a different song, so both a waiting and a running drag
    // are dropped.
    m_dragPending = false;
    if (LDragObject::GetDragSource() == this)
        LDragObject::EndDrag(false);
    RedrawLater();
}

bool CPaneSongListBody::OnKeyDown(LONG& key)
{
    const LONG code = GetKeyCode(key);
    const LONG row = GetCurrentIndex();
    // Delete and Backspace both lead to the delete question, Enter to the load question. Without a
    // valid row these keys fall through to MoveCurrent like the others.
    const bool action = code == LKEY_DELETE || code == LKEY_BACKSPACE || code == LKEY_ENTER;
    if (action && IsValidIndex(row)) {
        // The key counts as handled under the lock, so it does not reach MoveCurrent.
        if (GetHelmLockManager().IsLocked(true))
            return true;
        if (code == LKEY_ENTER)
            ConfirmSongLoad(GetLWindow(), row);
        else
            ConfirmSongDelete(GetLWindow(), row);
        return true;
    }
    return MoveCurrent(key);
}

bool CPaneSongListBody::OnLButtonDown(UINT, CPoint point)
{
    if (LPaneRoot* root = CPaneGenListBody::GetRoot())
        root->SetFocusCursor(this);
    const LONG row = IndexAtPoint(point.y);
    // A press only notes the row; the drag starts in OnCaptureMove once the pointer leaves the
    // press point. A press below the last row prepares no drag but still takes the capture.
    if (IsValidIndex(row)) {
        m_dragSource = row;
        m_dropTarget = row;
        m_dragPending = true;
        SetCurrent(row, true);
    }
    RedrawLater();
    RequestCapture();
    return true;
}

// The cast picks the LMouseHandler part of this object, so that the two addresses compared are of
// the same type.
bool CPaneSongListBody::IsDragging() const { return LDragObject::GetDragSource() == static_cast<const LMouseHandler*>(this); }

void CPaneSongListBody::StartDrag(CPoint point)
{
    m_dragPending = false;
    const CRect row = GetCellRect(m_dragSource, true);
    auto* image = new LDragObject(row.Size());
    PaintRow(image, CRect(0, 0, row.Width(), row.Height()), m_dragSource, false, false);
    // The hotspot is the pointer's place within the row: with the row's top at 40 and the pointer
    // at 47 it is 7 down, so the image does not jump under the pointer.
    image->SetHotspot(CPoint(point.x - row.left, point.y - row.top));
    m_pointerX = point.x;
    m_pointerY = point.y;
    // Both are reset before the drag begins, so no line shows until UpdateDropTarget finds a gap.
    m_dropTarget = -1;
    m_dropLineY = -1;
    LDragObject::BeginDrag(image, this);
}

void CPaneSongListBody::OnCaptureMove(UINT, CPoint point)
{
    if (m_dragPending) {
        const CPoint press = GetPressPoint();
        // One pixel of movement in either direction is enough. The move that starts the drag sets
        // no drop target; the next one does.
        if ((point.x != press.x || point.y != press.y) && IsValidIndex(m_dragSource))
            StartDrag(point);
        return;
    }
    if (!IsDragging())
        return;
    m_pointerX = point.x;
    m_pointerY = point.y;
    UpdateDropTarget();
}

void CPaneSongListBody::OnCaptureEnd()
{
    // A click that never moved leaves no drag waiting for the next capture.
    m_dragPending = false;
    CPaneGenListBody::OnCaptureEnd();
}

// Returns the gap between rows nearest to y, from 0 (above the first) to the row count (below the
// last). With a row height of 20, y = 35 and a scroll position of 40, (35 + 40 + 10) / 20 gives
// gap 4. The gaps on either side of the dragged row would leave it in place, so they return -1:
// for row 3 those are gaps 3 and 4.
LONG CPaneSongListBody::DropTargetAt(LONG y)
{
    y = std::clamp<LONG>(y, 0, GetHeight());
    LONG target = (y + GetListScroller().GetPos() + ROW_HEIGHT / 2) / ROW_HEIGHT;
    target = std::min(target, GetRowCount());
    if (target == m_dragSource || target == m_dragSource + 1)
        return -1;
    return target;
}

void CPaneSongListBody::UpdateDropTarget()
{
    const LONG target = DropTargetAt(m_pointerY);
    if (target == m_dropTarget)
        return;
    m_dropTarget = target;
    // Back from content to pane coordinates: gap 4 with 20-pixel rows and a scroll position of 40
    // lies at 80 - 40 = 40.
    m_dropLineY = target < 0 ? -1 : ROW_HEIGHT * target - GetListScroller().GetPos();
    RedrawLater();
}

void CPaneSongListBody::OnPeriodical()
{
    if (!IsDragging())
        return;
    LScroller& scroller = GetListScroller();
    const LONG before = scroller.GetPos();
    // Scrolling starts when the pointer is more than half a row outside the pane, and goes one row
    // per tick for as long as it stays there.
    if (m_pointerY < -ROW_HEIGHT / 2)
        scroller.SetPos(before - ROW_HEIGHT);
    else if (m_pointerY > GetHeight() + ROW_HEIGHT / 2)
        scroller.SetPos(before + ROW_HEIGHT);
    // The position is compared because it may not have moved. -2 is never a result of
    // DropTargetAt, so UpdateDropTarget cannot take its early exit.
    if (scroller.GetPos() != before) {
        m_dropTarget = -2;   // the line moved with the rows: draw it again
        UpdateDropTarget();
    }
}

void CPaneSongListBody::OnDragEnd(bool dropped)
{
    m_dragPending = false;
    // Copied first, because the members are cleared before the checks below can return.
    const LONG target = m_dropTarget;
    const LONG source = m_dragSource;
    m_dropTarget = -1;
    m_dropLineY = -1;
    RedrawLater();
    if (!dropped || target < 0 || !GetOnlineManager().IsOnline())
        return;
    // Refused under the lock before a progress dialog waits for a request never sent.
    if (GetHelmLockManager().IsLocked(true))
        return;
    // A gap below the source moves up by one once the song is taken out: row 2 dropped at gap 5
    // ends at row 4, while row 5 dropped at gap 2 ends at row 2.
    const LONG destination = source < target ? target - 1 : target;
    (new CDlgProgressSongMove())->CreateAndShow();
    SendSongMove(static_cast<int>(destination), static_cast<int>(source));
    // The selection follows the song at once, without waiting for the reply.
    SetCurrent(destination, true);
}

// ---- closer -----------------------------------------------------------------------------

void CWinCloserBySongList::OnSongListChanged()
{
    // Closing deletes this closer: nothing may follow.
    if (m_target)
        m_target->Close();
}

// ---- progress dialogs ---------------------------------------------------------------------

CDlgProgressSongLoad::CDlgProgressSongLoad(LWindow* parent, int row, int option)
    : CDlgProgressPrjCtrl(parent), m_row(row), m_option(option)
{
    // The command identifies which project request this dialog belongs to; it is set here, before
    // OnInitDialog sends that request.
    m_command = PRJCTRL_LOAD_SONG;
    m_failureText = "Load song failed.\t";
    m_timeoutCount = TIMEOUT_TICKS;
}

BOOL CDlgProgressSongLoad::OnInitDialog()
{
    // The base class sets the dialog up before the request goes out, so a quick answer finds it
    // ready.
    CDlgProgressPrjCtrl::OnInitDialog();
    PrjCtrlLoadSong(m_row, m_option);
    return TRUE;
}

CDlgProgressSongDelete::CDlgProgressSongDelete(LWindow* parent, int row) : CDlgProgressPrjCtrl(parent), m_row(row)
{
    m_command = PRJCTRL_DELETE_SONG;
    m_failureText = "Delete song failed.\t";
    m_timeoutCount = TIMEOUT_TICKS;
}

BOOL CDlgProgressSongDelete::OnInitDialog()
{
    CDlgProgressPrjCtrl::OnInitDialog();
    // Sent only after the base set-up, as in the load dialog.
    PrjCtrlDeleteSong(m_row);
    return TRUE;
}

CDlgProgressSongName::CDlgProgressSongName(LWindow* parent, int row, LPCSTR name, int option)
    : CDlgProgressPrjCtrl(parent), m_row(row), m_name(name), m_option(option)
{
    m_command = PRJCTRL_RENAME_SONG;
    m_failureText = "Song name change failed.\t";
    m_timeoutCount = TIMEOUT_TICKS;
}

BOOL CDlgProgressSongName::OnInitDialog()
{
    CDlgProgressPrjCtrl::OnInitDialog();
    // m_name is the dialog's own member, so the text does not depend on the caller's string still
    // existing when the request is sent.
    PrjCtrlRenameSong(m_row, m_name.GetText(), m_option);
    return TRUE;
}

// Unlike the other progress dialogs this one sends nothing itself: OnDragEnd shows it and then
// calls SendSongMove. It also sets no failure text.
CDlgProgressSongMove::CDlgProgressSongMove() : CDlgProgressPrjCtrl(nullptr)
{
    m_command = PRJCTRL_MOVE_SONG;
    m_timeoutCount = TIMEOUT_TICKS;
}

// ---- rows -------------------------------------------------------------------------------

LVariString GetSongName(LONG row)
{
    LVariString name;
    const _song_info* entry = GetSongListManager().GetList()->GetEntry(row);
    if (!entry)
        return name;
    // One byte longer than the stored name and zeroed, because a name that fills its field has no
    // terminating zero of its own.
    char text[sizeof entry->name + 1] = {};
    for (size_t i = 0; i < sizeof entry->name && entry->name[i] != 0; ++i)
        text[i] = static_cast<char>(entry->name[i]);
    name = text;
    name.TrimRight();
    return name;
}

// The test on row keeps a negative row from matching a negative current-song value.
bool IsLoadedSong(LONG row) { return row >= 0 && GetTxPrmRW().GetValue(PRMID_SONG_CURRENT) == row; }

// ---- flows ------------------------------------------------------------------------------

void ConfirmSongLoad(LWindow* over, LONG row, int requestCode)
{
    const bool reload = IsLoadedSong(row);
    const LVariString name = GetSongName(row);
    auto* box = new CDlgConfirmLoad(reload, name.GetText(), over, WM_MAINFRM_LOAD_SONG, row);
    // A code of zero or more, as SelectSongRelative passes, puts a remote-request message with
    // that code in the box's action; a negative one leaves the action alone.
    if (requestCode >= 0)
        box->m_action.Set(OwnerOf(over), WM_MAINFRM_REMOTE_REQUEST, static_cast<WPARAM>(requestCode), 0);
    // The box remembers only the row, so it must close when the list changes: the same index could
    // then mean another song.
    box->SetCloser(new CWinCloserBySongList(box));
    box->CreateAndShow();
}

void ConfirmSongDelete(LWindow* over, LONG row)
{
    const LVariString name = GetSongName(row);
    auto* box = new CDlgConfirmDelete(name.GetText(), over, WM_MAINFRM_DELETE_SONG, row);
    // Needed here for the same reason as in ConfirmSongLoad, and more so, since the wrong song
    // would be deleted.
    box->SetCloser(new CWinCloserBySongList(box));
    box->CreateAndShow();
}

// Step -1 puts the save question first and passes the row along. Steps 0 and 1 start the load,
// with the step handed on as its option; other values do nothing.
void LoadSongStep(int step, LONG row)
{
    LWindow* main = AppMainWindow();
    if (step == -1) {
        // The row rides along: the same closer keeps it from naming another song.
        auto* box = new CDlgConfirmSaveSong(main, WM_MAINFRM_LOAD_SONG, row);
        box->SetCloser(new CWinCloserBySongList(box));
        CDlgConfirmSave::ShowIfEdited(box);
        return;
    }
    if (step == 0 || step == 1)
        (new CDlgProgressSongLoad(main, static_cast<int>(row), step))->CreateAndShow();
}

void DeleteSongConfirmed(LONG row) { (new CDlgProgressSongDelete(AppMainWindow(), static_cast<int>(row)))->CreateAndShow(); }

void RenameSong(CWnd* owner, LONG row, LPCSTR text)
{
    const LVariString old = GetSongName(row);
    CVariStringPrmName name(PRMID_SONG_NAME);
    // A null text counts as an empty name.
    name = text ? text : "";
    if (!name.CheckChars(owner))
        return;
    // Compared after the character check, so an unchanged name sends no request.
    if (name == old)
        return;
    // Online, the dialog sends the rename from its OnInitDialog and waits for the result. Offline
    // the same request function is called directly, with no dialog.
    if (GetOnlineManager().IsOnline())
        (new CDlgProgressSongName(AppMainWindow(), static_cast<int>(row), name.GetText(), 0))->CreateAndShow();
    else
        PrjCtrlRenameSong(row, name.GetText(), 0);
}

void SendSongMove(int destination, int source)
{
    CVariDataSysExPrjCtrl msg(PRJCTRL_MOVE_SONG);
    // SysEx data bytes hold 7 bits, so each row is split into a high and a low part: 200 becomes 1
    // and 72. Two bytes reach up to 16383. The destination comes before the source.
    const BYTE ops[6] = {static_cast<BYTE>((destination >> 7) & 0x7F), static_cast<BYTE>(destination & 0x7F), 0, 0,
                         static_cast<BYTE>((source >> 7) & 0x7F), static_cast<BYTE>(source & 0x7F)};
    msg.AppendBytes(ops, 6);
    // Must come last, as it covers the bytes appended before it.
    msg.AppendChecksum();
    LMidiPacketSysEx packet(msg);
    GetTxMidiHandler().OnSysEx(packet);
}

void SelectSongRelative(int step)
{
    const LONG state = GetTransportCtrl().GetTransportState();
    // While recording, or in either of the two blinking states, the request is dropped.
    if (state == TRNS_PLAYREC_BLINK || state == TRNS_REC_BLINK || state == TRNS_REC)
        return;
    const int code = step < 0 ? RCDR_REQ_TRANS_SONG_PREV : RCDR_REQ_TRANS_SONG_NEXT;
    const int mode = GetTxPrmRW().GetValue(PRMID_PRJ_PLAY_MODE);
    // In these play modes the previous or next request is sent as it is, with no question and no
    // range check here.
    if (mode == 2 || mode == 3 || mode == 6) {
        SendRcdrReqTrans(code);
        return;
    }
    // Otherwise the neighbouring song is offered in the load question, and the list does not wrap:
    // a step of -1 from row 0 gives -1 and does nothing.
    const LONG target = GetTxPrmRW().GetValue(PRMID_SONG_CURRENT) + step;
    if (target >= 0 && target < GetSongListManager().GetList()->GetCount())
        ConfirmSongLoad(AppMainWindow(), target, code);
}

// Until this has run, the two hooks do not lead to this code, so it must come before the first
// confirmed load or delete.
void InstallSongListEntries()
{
    AppEntries().loadSong = [](int step, int song) { LoadSongStep(step, song); };
    AppEntries().deleteSong = [](int song) { DeleteSongConfirmed(song); };
}
