// The scrolling list the song, project and marker lists derive from: a
// header of column titles over a body of 18-pixel rows in alternating
// stripes, with a row marker and an in-place editor for a row's column.
// A deriving list sets the column table (header and body share it) and the
// body scroller's id in its constructor; scroll bars bind to that id. UI
// thread only.
#pragma once

#include <cstdint>

#include "foundation/LVariString.h"
#include "panes/LImageData.h"
#include "panes/LPopupEditCtrl.h"
#include "panes/LScroller.h"
#include "recorder/LEDBlink.h"

// One column of a list; a table ends at the first negative frame index.
struct _list_column {
    std::int16_t frame;        // title frame index in the header image; negative ends the table
    std::int16_t titleX;       // where the title frame goes
    std::int16_t titleWidth;   // 0: no title
    std::int16_t textX;        // cell text x
    std::int16_t separatorX;   // negative: the column runs to the pane's right edge
};

// Column titles: the header image's first 17-pixel strip stretched over the
// pane, each title frame unscaled on it, a black line at each separator.
// The in-place editor of a list's name column: Arial 12, black on white, the
// whole name selected. The song, project and marker lists derive their own.
class CPeStyleListName : public LPopupEditStyle {
public:
    CPeStyleListName();
};

class CPaneGenListHeader : public LPane {
public:
    static constexpr LONG FRAME_HEIGHT = 17;

    CPaneGenListHeader(LDataStream& stream, LPane* parent, LONG imageId);

    void Paint(LGraphPort* port) override;

    void SetColumns(const _list_column* columns) { m_columns = columns; }
    const _list_column* GetColumns() const { return m_columns; }
    LImageData* GetImage() const { return m_image.GetImage(); }

private:
    LImageDataRef m_image;
    LONG m_srcWidth;   // the image without its last column
    LONG m_frameHeight = FRAME_HEIGHT;
    LONG m_xOffset = 0;
    const _list_column* m_columns = nullptr;
};

// Rows over a scroller of its own. A deriving list answers the row count,
// paints its rows (DrawNameCell for the name, DrawRowMarker on the row it
// marks) and, for editing, the column under a double click and the editor.
// When its data changes it calls OnDataChanged.
class CPaneGenListBody : public LPaneScrollCellV, public LPopupEditOwner, public CHelmLockListener {
public:
    static constexpr LONG ROW_HEIGHT = 18;
    static constexpr LONG MARKER_IMAGE_ID = 141;
    static constexpr LONG MARKER_X = 6;
    static constexpr LONG MARKER_Y = 4;
    static constexpr COLORREF SEPARATOR_COLOR = RGB(26, 26, 26);
    static constexpr COLORREF STRIPE_EVEN = RGB(46, 51, 54);
    static constexpr COLORREF STRIPE_ODD = RGB(41, 41, 41);

    CPaneGenListBody(LDataStream& stream, LPane* parent);
    // Cancels its open editor; a deriving list is gone by then and is not told.
    ~CPaneGenListBody() override;

    // Takes its own scroller, sets the page, and on a new row count the range
    // and the current row; row 0 then becomes current. Lists run it again
    // (through OnDataChanged) when their data changes.
    void OnCreated(LDataStream& stream) override;
    void OnSizeChanged(SIZE oldSize) override;
    LScroller* FindScroller(LONG id) override;
    void Paint(LGraphPort* port) override;
    // Stripes of 18 pixels continuing the rows' numbering from the index.
    void PaintRest(LGraphPort* port, const CRect& rect, LONG index) override;
    // Opens the row editor over the column's range; true when it opened.
    bool OnLButtonDblClk(UINT flags, CPoint point) override;
    // Scrolling cancels an open edit.
    void OnScrollChanged(LScroller* scroller) override;
    // So does a change of the lock switch.
    void OnHelmLockChanged() override;

    // The column whose text a double click at the point edits, or -1.
    virtual int GetEditColumnAt(CPoint point, LONG row);
    // Left: 0 for column 0, else one past the previous separator; right: the
    // column's separator, or the pane width for a negative one.
    virtual bool GetColumnRange(int column, LONG& left, LONG& right);
    // A new editor owned by this list with its start text, or null.
    virtual LPopupEditCtrl* CreateRowEditor(LONG row, int column, LVariString& startText);
    virtual LONG GetRowCount() { return 0; }

    // The text in the port's font and colours, clipped to the name column
    // (the second column's text x to its separator - 2).
    void DrawNameCell(LGraphPort* port, const CRect& cell, LPCSTR text);
    // The row-marker image at (cell left + 6, cell top + 4).
    void DrawRowMarker(LGraphPort* port, const CRect& cell);
    // Runs the creation steps again without a stream.
    void OnDataChanged();

    void SetColumns(const _list_column* columns) { m_columns = columns; }
    const _list_column* GetColumns() const { return m_columns; }
    LScroller& GetListScroller() { return m_scroller; }
    void SetScrollerId(LONG id) { m_scroller.SetId(id); }
    LImageData* GetMarkerImage() const { return m_marker.GetImage(); }

private:
    void TakeRowCount();
    // The open editor, when it is this list's.
    void CancelOpenEditor();

    LScroller m_scroller;
    LImageDataRef m_marker;
    const _list_column* m_columns = nullptr;
};
