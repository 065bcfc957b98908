/*
 * Draws a table in two panes, a header cut from slices of one image and a scrolling body of
 * striped rows, and opens an editor over a cell on a double click. Both panes read a column table
 * that ends at an entry with a negative frame. For an edit, overridable methods choose the column
 * and create the editor, while the body works out its rectangle. Scrolling, a lock change or the
 * body's destruction cancels an open editor.
 */
#include "app/GenList.h"

#include <algorithm>

#include "app/OstrelHelmApp.h"
#include "panes/LCoordinateBridge.h"
#include "panes/LGraphPort.h"

namespace {

constexpr COLORREF HEADER_SEPARATOR = RGB(0, 0, 0);

template <class F>
void ForEachColumn(const _list_column* columns, F&& f)
{
    if (!columns)
        return;
    for (int i = 0; columns[i].frame >= 0; ++i)
        f(i, columns[i]);
}

}  // namespace

// ---- header --------------------------------------------------------------------------------

CPaneGenListHeader::CPaneGenListHeader(LDataStream& stream, LPane* parent, LONG imageId)
    : LPane(stream, parent), m_image(imageId, 0)
{
    const LImageData* image = m_image.GetImage();
    m_srcWidth = image ? image->GetWidth() - 1 : 0;
}

void CPaneGenListHeader::Paint(LGraphPort* port)
{
    LImageData* image = m_image.GetImage();
    if (!image)
        return;
    // Frames are stacked downwards in the image: frame 0 is the background, stretched over the
    // pane, and the others hold titles. With a frame height of 20, frame 2 is read from y 40 to
    // 60.
    const CRect strip(0, 0, m_srcWidth, m_frameHeight);
    image->StretchDraw(port, GetLocalRect(), &strip);
    ForEachColumn(m_columns, [&](int, const _list_column& c) {
        if (c.titleWidth != 0) {
            const LONG top = m_frameHeight * c.frame;
            LGPDrawImagePart(port, image, CRect(0, top, c.titleWidth, top + m_frameHeight),
                POINT{c.titleX + m_xOffset, 0});
        }
        if (c.separatorX >= 0)
            LGPDrawLine(port, POINT{c.separatorX, m_frameHeight}, POINT{c.separatorX, 0}, HEADER_SEPARATOR);
    });
}

// ---- body ----------------------------------------------------------------------------------

CPaneGenListBody::CPaneGenListBody(LDataStream& stream, LPane* parent)
    : LPaneScrollCellV(stream, parent),
      LPopupEditOwner(this),
      CHelmLockListener(this),
      m_scroller(-1, ROW_HEIGHT, -1),
      m_marker(MARKER_IMAGE_ID, 0)
{
    SetCellHeight(ROW_HEIGHT);
}

CPaneGenListBody::~CPaneGenListBody()
{
    CancelOpenEditor();
    // Its own scroller goes first: leave it before the member dies.
    SetScroller(nullptr);
}

void CPaneGenListBody::OnCreated(LDataStream& stream)
{
    LPaneScrollCellV::OnCreated(stream);
    TakeRowCount();
}

void CPaneGenListBody::OnDataChanged()
{
    TakeRowCount();
}

void CPaneGenListBody::TakeRowCount()
{
    SetScroller(&m_scroller);
    m_scroller.SetPage(GetHeight());
    const LONG count = GetRowCount();
    // The scroll range is renewed only for a new count. If row 7 is current and the list drops to
    // 5 rows, row 4 is made current first, then row 0.
    if (count != GetCellCount()) {
        SetCellCount(count);
        m_scroller.SetRange(0, GetContentHeight());
        if (GetCurrentIndex() >= count)
            SetCurrent(count - 1, true);
    }
    // As the lists have it: a data change always brings row 0 back.
    SetCurrent(0, true);
}

void CPaneGenListBody::OnSizeChanged(SIZE oldSize)
{
    LPaneScrollCellV::OnSizeChanged(oldSize);
    m_scroller.SetPage(GetHeight());
}

LScroller* CPaneGenListBody::FindScroller(LONG id)
{
    if (m_scroller.GetId() == id)
        return &m_scroller;
    return LPaneScrollCellV::FindScroller(id);
}

void CPaneGenListBody::Paint(LGraphPort* port)
{
    LPaneScrollCellV::Paint(port);
    const LONG h = GetHeight();
    ForEachColumn(m_columns, [&](int, const _list_column& c) {
        LGPDrawLine(port, POINT{c.separatorX, h}, POINT{c.separatorX, 0}, SEPARATOR_COLOR);
    });
}

// The colour follows the row's index, not its place on screen: index 5 starts with the odd colour.
// The last stripe is cut at rect.bottom.
void CPaneGenListBody::PaintRest(LGraphPort* port, const CRect& rect, LONG index)
{
    for (LONG top = rect.top, row = index; top < rect.bottom; top += ROW_HEIGHT, ++row) {
        const CRect stripe(rect.left, top, rect.right, std::min(top + ROW_HEIGHT, rect.bottom));
        port->FillSolidRect(stripe, (row & 1) == 0 ? STRIPE_EVEN : STRIPE_ODD);
    }
}

bool CPaneGenListBody::OnLButtonDblClk(UINT, CPoint point)
{
    LScroller* scroller = GetScroller();
    if (!scroller)
        return false;
    // Adding the scroll position turns the pane's y into one in the whole list: y 30 in a list
    // scrolled by 200 is looked up at 230.
    const LONG row = IndexAtY(point.y + scroller->GetPos(), false);
    if (row >= GetCellCount())
        return false;
    const int column = GetEditColumnAt(point, row);
    if (column < 0)
        return false;
    LVariString text;
    // The new editor is this method's to delete until Open succeeds; after that it is left alone
    // here.
    LPopupEditCtrl* editor = CreateRowEditor(row, column, text);
    if (!editor)
        return false;
    CRect rect = GetCellRect(row, true);
    LONG left = rect.left;
    LONG right = rect.right;
    if (GetColumnRange(column, left, right)) {
        rect.left = left;
        rect.right = right;
    }
    // Pane-local to the host window's client area, through the bridge.
    rect.OffsetRect(GetBridgeRect().TopLeft());
    // Shifts by the difference between converted and unconverted corner, which keeps the size: if
    // (10, 20) converts to (110, 70), the rectangle moves by (100, 50).
    if (LCoordinateBridge* bridge = GetCoordinateBridge())
        rect.OffsetRect(bridge->PointToWindow(rect.TopLeft()) - rect.TopLeft());
    if (editor->Open(rect, nullptr, text, false))
        return true;
    delete editor;
    return false;
}

void CPaneGenListBody::OnScrollChanged(LScroller* scroller)
{
    // The editor's rectangle was worked out for the old scroll position, so it would no longer lie
    // over its row.
    CancelOpenEditor();
    LPaneScrollCellV::OnScrollChanged(scroller);
}

void CPaneGenListBody::OnHelmLockChanged()
{
    CancelOpenEditor();
}

int CPaneGenListBody::GetEditColumnAt(CPoint, LONG)
{
    return -1;
}

bool CPaneGenListBody::GetColumnRange(int column, LONG& left, LONG& right)
{
    // A column starts one pixel past the previous separator; a negative separator of its own
    // extends it to the pane's width. With separators 40, 160 and -1, column 1 spans 41 to 160 and
    // column 2 runs from 161 to the right edge. The column must be an index within the table.
    left = column == 0 || !m_columns ? 0 : m_columns[column - 1].separatorX + 1;
    const LONG separator = m_columns ? m_columns[column].separatorX : -1;
    right = separator < 0 ? GetWidth() : separator;
    return true;
}

LPopupEditCtrl* CPaneGenListBody::CreateRowEditor(LONG, int, LVariString&)
{
    return nullptr;
}

void CPaneGenListBody::DrawNameCell(LGraphPort* port, const CRect& cell, LPCSTR text)
{
    // Entry 0 is tested first because it may end the table, leaving no entry 1 to read.
    if (!m_columns || m_columns[0].frame < 0 || m_columns[1].frame < 0)
        return;
    const _list_column& name = m_columns[1];
    // With textX 30 and separatorX 160 in a cell at 0, the text is clipped to 30..158, clear of
    // the separator.
    const CRect clip(cell.left + name.textX, cell.top, cell.left + name.separatorX - 2, cell.bottom);
    // A focus draw starts from the default font and, when it ends, removes the
    // whole clip: the caller's font and cell clip are put back.
    LGPFontSaver savedFont(port);
    LTextFont* font = port->GetFont();
    LGPClipSaver savedClip(port, this);
    LGPFocusDraw focus(port, this, &clip);
    port->SetFont(font);
    port->MoveTo(cell.left + name.textX, cell.top + 1);
    port->DrawText(text);
}

void CPaneGenListBody::DrawRowMarker(LGraphPort* port, const CRect& cell)
{
    if (LImageData* image = m_marker.GetImage())
        LGPDrawImagePart(port, image, CRect(0, 0, image->GetWidth(), image->GetHeight()),
            POINT{cell.left + MARKER_X, cell.top + MARKER_Y});
}

void CPaneGenListBody::CancelOpenEditor()
{
    if (LPopupEditCtrl* editor = GetOpenEditor())
        editor->Cancel();
}

CPeStyleListName::CPeStyleListName()
{
    m_windowStyle = 0x50800080;
    // Only the shared font's address is kept, so that font must outlive the style.
    m_font = &WinFontArial12.GetFont();
    m_leftMargin = 8;
    m_rightMargin = 0;
    m_extraLineHeight = 6;
    m_textColor = RGB(0, 0, 0);
    m_bkColor = RGB(255, 255, 255);
    m_selectAll = true;
}
