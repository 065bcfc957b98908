// The song list of the main window's left column and the song operations:
// load (with the question whether to save first), delete, rename and move,
// each through a confirmation and a progress dialog that follows the unit's
// results; and the song step of the transport bar. A row number never
// outlives the list it was taken from: every box that carries one closes
// when the list changes or the unit goes offline. UI thread only.
#pragma once

#include "app/DlgMessage.h"
#include "app/DlgProgress.h"
#include "foundation/LVariString.h"
#include "app/GenList.h"
#include "foundation/LPeriodical.h"
#include "panes/LCursor.h"
#include "panes/LImageData.h"
#include "panes/LMouseHandler.h"
#include "panes/LPane.h"
#include "panes/LScroller.h"
#include "recorder/GenListManager.h"
#include "recorder/PrmBindings.h"

// The song list's frame in the left column: the view, the two scroll bars
// and the header, with the corner square between the bars.
class CPaneSongListFrame : public LPane {
public:
    static constexpr LONG OWN_ID = 1003;
    static constexpr LONG CORNER_IMAGE_ID = 204;

    CPaneSongListFrame(LDataStream& stream, LPane* parent);
    void Paint(LGraphPort* port) override;

private:
    LImageDataRef m_corner{CORNER_IMAGE_ID, 0};
};

// The columns of the song list: mark, name, time, date, tracks, frequency, size.
extern const _list_column g_songListColumns[8];

// The in-place editor's look for song names.
class CPopupEditStyleSongList : public CPeStyleListName {};

// Operands: int32 horizontal scroller id, int32 vertical scroller id. It
// scrolls the body sideways only (the body scrolls its rows itself); the
// content is at least as wide as the columns.
class CPaneSongListView : public LPaneScrollView {
public:
    static constexpr LONG MIN_CONTENT_WIDTH = 582;

    CPaneSongListView(LDataStream& stream, LPane* parent) : LPaneScrollView(stream, parent) {}
    void CreateScrollers(LDataStream& stream) override;
    LONG GetContentWidth() const override;
};

// The titles, moved sideways with the body.
class CPaneSongListHeader : public CPaneGenListHeader, public LScrollListener {
public:
    static constexpr LONG IMAGE_ID = 202;

    CPaneSongListHeader(LDataStream& stream, LPane* parent);
    void Paint(LGraphPort* port) override;
    void OnScrollChanged(LScroller* scroller) override;
    LONG GetDrawOffset() const { return m_offset; }

private:
    LONG m_offset = 0;
};

// The rows: one song each, the loaded one marked. Enter loads, Delete and
// Backspace delete, a double click loads (mark column) or renames (name
// column), a drag moves a song.
class CPaneSongListBody : public CPaneGenListBody, public CSongListListener, public LHMIPeriodical, public LCursor {
public:
    static constexpr COLORREF CURRENT_COLOR = RGB(130, 86, 32);
    static constexpr COLORREF TEXT_COLOR = RGB(255, 255, 255);
    static constexpr COLORREF DROP_LINE_COLOR = RGB(0, 160, 233);
    static constexpr LONG SCROLLER_ID = 1;
    static constexpr LONG AUTO_SCROLL_MS = 200;

    CPaneSongListBody(LDataStream& stream, LPane* parent);
    ~CPaneSongListBody() override;

    LONG GetRowCount() override;
    int GetEditColumnAt(CPoint point, LONG row) override;
    LPopupEditCtrl* CreateRowEditor(LONG row, int column, LVariString& startText) override;
    void OnPopupEditCommit(LPopupEditCtrl* editor) override;
    void PaintCell(LGraphPort* port, const CRect& rect, LONG row, bool current) override;
    void Paint(LGraphPort* port) override;
    void OnSongListChanged() override;
    bool OnKeyDown(LONG& key) override;

    bool OnLButtonDown(UINT flags, CPoint point) override;
    void OnCaptureMove(UINT flags, CPoint point) override;
    void OnCaptureEnd() override;
    void OnDragEnd(bool dropped) override;
    void OnPeriodical() override;

    // The drop row for a pointer y, -1 for none (on the source's own place).
    LONG DropTargetAt(LONG y);
    LONG GetDropTarget() const { return m_dropTarget; }
    LONG GetDropLineY() const { return m_dropLineY; }
    bool IsDragging() const;

private:
    void PaintRow(LGraphPort* port, const CRect& rect, LONG row, bool highlight, bool clipName);
    void UpdateDropTarget();
    void StartDrag(CPoint point);

    CPrmListener m_loaded;
    bool m_dragPending = false;
    LONG m_dragSource = -1;
    LONG m_dropTarget = -1;
    LONG m_pointerX = 0;
    LONG m_pointerY = 0;
    LONG m_dropLineY = -1;
    LONG m_lastCount = -1;
    bool m_noCurrent = false;
};

// Closes its window when the unit leaves the online state or the song list
// changes.
class CWinCloserBySongList : public CWinCloserByOffline, public CSongListListener {
public:
    explicit CWinCloserBySongList(LWindow* window) : CWinCloserByOffline(window), m_target(window) {}
    void OnSongListChanged() override;

private:
    LWindow* m_target;
};

class CDlgProgressSongLoad : public CDlgProgressPrjCtrl {
public:
    CDlgProgressSongLoad(LWindow* parent, int row, int option);
    BOOL OnInitDialog() override;

private:
    int m_row;
    int m_option;
};

class CDlgProgressSongDelete : public CDlgProgressPrjCtrl {
public:
    CDlgProgressSongDelete(LWindow* parent, int row);
    BOOL OnInitDialog() override;

private:
    int m_row;
};

class CDlgProgressSongName : public CDlgProgressPrjCtrl {
public:
    CDlgProgressSongName(LWindow* parent, int row, LPCSTR name, int option);
    BOOL OnInitDialog() override;

private:
    int m_row;
    LVariString m_name;
    int m_option;
};

// Follows a move, which the list sends itself; no failure text.
class CDlgProgressSongMove : public CDlgProgressPrjCtrl {
public:
    CDlgProgressSongMove();
};

// The entry's name without trailing blanks; empty outside the list.
LVariString GetSongName(LONG row);
// Whether the row is the song the unit has loaded.
bool IsLoadedSong(LONG row);

// The load confirmation of a row over the window: "reload" for the loaded
// song (whose OK loads without the save question), else "load". With a
// request code, OK sends that transport request instead (the song step).
void ConfirmSongLoad(LWindow* over, LONG row, int requestCode = -1);
// The delete confirmation of a row over the window.
void ConfirmSongDelete(LWindow* over, LONG row);
// The main window's load message from a step: -1 the save question, 0 or 1
// the load with that option.
void LoadSongStep(int step, LONG row);
// The main window's delete message, confirmed.
void DeleteSongConfirmed(LONG row);
// A rename from the row editor: nothing for an unchanged name or one with
// unsupported characters (the box says so); online through the progress
// dialog, offline at once.
void RenameSong(CWnd* owner, LONG row, LPCSTR text);
// Project control 25: the song at source goes to destination.
void SendSongMove(int destination, int source);

// The transport bar's song previous (-1) and next (+1): nothing while
// recording; in play modes 2, 3 and 6 the request at once, else the load
// confirmation of the neighbour (nothing past either end).
void SelectSongRelative(int step);

// The song entries of the application (load, delete).
void InstallSongListEntries();
