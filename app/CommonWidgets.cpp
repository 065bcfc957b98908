/*
 * Draws and lays out the shared panes. A scroll bar derives its arrow and track rectangles from
 * the size of its skin's parts and leaves the painting to GetSkin(), so the vertical bar needs
 * just its own skin and the vertical flag. The centre splitter remembers the starting widths of
 * its two neighbours, and its moves go through Layout, which sets all three rectangles together.
 * SetSplit and a resized parent also post a message to the main window; a drag does not.
 */
#include "app/CommonWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/MainFrame.h"
#include "app/OstrelHelmApp.h"
#include "panes/LGraphPort.h"
#include "panes/LTextFont.h"

namespace {

const LPaneRszFollowFit g_rszBarH(0x12);
const LPaneRszFollowFit g_rszBarV(0x21);
const LPaneRszFollowFit g_rszCorner(0x11);

constexpr COLORREF TRACK_COLOR = RGB(22, 26, 31);

}  // namespace

// ---- skins -------------------------------------------------------------------------------

CRect CImgScrollBarH::Part(LONG from, LONG to, bool pressed) const
{
    // The pressed parts lie half an image further on: in a horizontal skin 52 wide, Part(10, 20,
    // true) starts as columns 10 to 20 and moves by 26 to 36 to 46. Without an image the size
    // across the bar is 0, but the length along it remains, so the arrows still take up their room
    // in the layout.
    const LImageData* image = GetImage();
    const LONG w = image ? image->GetWidth() : 0;
    const LONG h = image ? image->GetHeight() : 0;
    CRect part = m_vertical ? CRect(0, from, w, to) : CRect(from, 0, to, h);
    if (pressed)
        part.OffsetRect(m_vertical ? 0 : w / 2, m_vertical ? h / 2 : 0);
    return part;
}

void CImgScrollBarH::DrawPart(LGraphPort* port, const CRect& src, CPoint at) const
{
    if (LImageData* image = GetImage())
        LGPDrawImagePart(port, image, src, at);
}

void CImgScrollBarH::PaintTrack(LGraphPort* port, const CRect& track) const
{
    if (track.IsRectEmpty())
        return;
    // The fill leaves out the first column (or row) because the black line takes it. The line is
    // drawn at 0, which matches the track's edge only for rectangles that start there, as those
    // from GetTrackRect do.
    CRect fill = track;
    if (m_vertical) {
        fill.left += 1;
        port->FillSolidRect(fill, TRACK_COLOR);
        LGPDrawLine(port, POINT{0, track.bottom}, POINT{0, track.top}, RGB(0, 0, 0));
    } else {
        fill.top += 1;
        port->FillSolidRect(fill, TRACK_COLOR);
        LGPDrawLine(port, POINT{track.right, 0}, POINT{track.left, 0}, RGB(0, 0, 0));
    }
}

void CImgScrollBarH::PaintThumb(LGraphPort* port, const CRect& thumb, bool pressed) const
{
    LImageData* image = GetImage();
    if (thumb.IsRectEmpty() || !image)
        return;
    const CRect src = GetThumbSrc(pressed);
    // The caps, each a third of the source length, are drawn unscaled and only the middle is
    // stretched, so the ends keep their shape. A source 6 long gives caps of 2, and a thumb of 20
    // is drawn as 2, 16 and 2. The middle has a positive length only when the thumb is longer than
    // both caps together.
    const LONG cap = (m_vertical ? src.Height() : src.Width()) / 3;
    if (m_vertical) {
        DrawPart(port, CRect(src.left, src.top, src.right, src.top + cap), thumb.TopLeft());
        DrawPart(port, CRect(src.left, src.bottom - cap, src.right, src.bottom), CPoint(thumb.left, thumb.bottom - cap));
        const CRect middle(src.left, src.top + cap, src.right, src.bottom - cap);
        image->StretchDraw(port, CRect(thumb.left, thumb.top + cap, thumb.left + src.Width(), thumb.bottom - cap), &middle);
    } else {
        DrawPart(port, CRect(src.left, src.top, src.left + cap, src.bottom), thumb.TopLeft());
        DrawPart(port, CRect(src.right - cap, src.top, src.right, src.bottom), CPoint(thumb.right - cap, thumb.top));
        const CRect middle(src.left + cap, src.top, src.right - cap, src.bottom);
        image->StretchDraw(port, CRect(thumb.left + cap, thumb.top, thumb.right - cap, thumb.top + src.Height()), &middle);
    }
}

// ---- bars --------------------------------------------------------------------------------

CPaneScrollBarH::CPaneScrollBarH(LDataStream& stream, LPane* parent, bool vertical) : LPaneScrollBar(stream, parent)
{
    SetDesignSize(11, 11);
    SetMinThumbLength(MIN_THUMB);
    SetVertical(vertical);
    SetRszFollow(vertical ? &g_rszBarV : &g_rszBarH);
}

void CPaneScrollBarH::OnCreated(LDataStream& stream)
{
    LPaneScrollBar::OnCreated(stream);
    // Done here and not in the constructor because GetSkin is virtual: while the base is being
    // constructed it would still return the horizontal skin, even for a vertical bar.
    if (LImageData* image = GetSkin().GetImage())
        image->Prepare();
}

// Returns a new object that nothing here keeps or deletes, or null for a part that does not
// repeat, such as the thumb.
LMouseRepeater* CPaneScrollBarH::CreateRepeater(int part)
{
    switch (part) {
    case PART_FORWARD_ARROW:
    case PART_BACK_ARROW:
        return new LMouseRepeatLBtn(this, 400, 80);
    case PART_TRACK_AFTER:
    case PART_TRACK_BEFORE:
        return new LMouseRepeatLBtn(this, 500, 200);
    default:
        return nullptr;
    }
}

CRect CPaneScrollBarH::GetForwardArrowRect()
{
    // The unpressed source is enough for the size, since Part only shifts a pressed one.
    // GetTrackRect builds on this rectangle and the back arrow's.
    const CRect src = GetSkin().GetForwardArrowSrc(false);
    const CRect r = GetLocalRect();
    return IsVertical() ? CRect(0, r.bottom - src.Height(), r.right, r.bottom)
                        : CRect(r.right - src.Width(), 0, r.right, r.bottom);
}

CRect CPaneScrollBarH::GetBackArrowRect()
{
    const CRect src = GetSkin().GetBackArrowSrc(false);
    const CRect r = GetLocalRect();
    return IsVertical() ? CRect(0, 0, r.right, src.Height()) : CRect(0, 0, src.Width(), r.bottom);
}

CRect CPaneScrollBarH::GetTrackRect()
{
    const CRect back = GetBackArrowRect();
    const CRect forward = GetForwardArrowRect();
    const CRect r = GetLocalRect();
    // The track is what the arrows leave: with arrows of 10, a bar 60 long has its track from 10
    // to 50. At 20 or less the arrows meet or overlap, and the empty rectangle makes the skin's
    // PaintTrack return at once.
    if (IsVertical())
        return back.bottom < forward.top ? CRect(0, back.bottom, r.right, forward.top) : CRect();
    return back.right < forward.left ? CRect(back.right, 0, forward.left, r.bottom) : CRect();
}

CRect CPaneScrollBarH::GetThumbRect()
{
    const CRect track = GetTrackRect();
    // A track of 9 or less cannot hold a thumb of MIN_THUMB (10). The empty rectangle then keeps
    // the skin from painting one.
    if ((IsVertical() ? track.Height() : track.Width()) <= 9)
        return CRect();
    return LPaneScrollBar::GetThumbRect();
}

void CPaneScrollBarH::PaintForwardArrow(LGraphPort* port, const CRect& rect)
{
    GetSkin().DrawPart(port, GetSkin().GetForwardArrowSrc(GetPressedPart() == PART_FORWARD_ARROW), rect.TopLeft());
}

void CPaneScrollBarH::PaintBackArrow(LGraphPort* port, const CRect& rect)
{
    GetSkin().DrawPart(port, GetSkin().GetBackArrowSrc(GetPressedPart() == PART_BACK_ARROW), rect.TopLeft());
}

void CPaneScrollBarH::PaintTrack(LGraphPort* port, const CRect& rect)
{
    GetSkin().PaintTrack(port, rect);
}

void CPaneScrollBarH::PaintThumb(LGraphPort* port, const CRect& rect)
{
    GetSkin().PaintThumb(port, rect, GetPressedPart() == PART_THUMB);
}

CPaneScrollBarCorner::CPaneScrollBarCorner(LDataStream& stream, LPane* parent)
    : LPaneImage(stream, parent, IMAGE_ID)
{
    SetRszFollow(&g_rszCorner);
}

// ---- images ------------------------------------------------------------------------------

void CPaneImgSpacerH::Paint(LGraphPort* port)
{
    LImageData* image = GetImageRef().GetImage();
    if (!image || GetLocalRect().IsRectEmpty())
        return;
    const CRect src(0, 0, image->GetWidth() - 1, image->GetHeight());
    image->StretchDraw(port, GetLocalRect(), &src);
}

CPaneImageRollLeft::CPaneImageRollLeft(LDataStream& stream, LPane* parent, LONG imageId, LONG rollWidth)
    : LPaneImage(stream, parent, imageId), m_rollWidth(rollWidth)
{
    if (LImageData* image = GetImageRef().GetImage())
        image->Prepare();
}

void CPaneImageRollLeft::Paint(LGraphPort* port)
{
    LImageData* image = GetImageRef().GetImage();
    if (!image)
        return;
    image->DrawAt(port, POINT{0, 0});
    const LONG w = image->GetWidth();
    // Clamped so that the source never starts left of the image. With an image 40 wide, a roll of
    // 4 and a pane 100 wide, columns 36 to 40 are stretched over 36 to 100, on top of the copy
    // just drawn. A roll below 1, or a pane no wider than the image, leaves that copy as it is.
    const LONG r = std::min(m_rollWidth, w);
    if (r >= 1 && w < GetWidth()) {
        const CRect src(w - r, 0, w, image->GetHeight());
        image->StretchDraw(port, CRect(w - r, 0, GetWidth(), image->GetHeight()), &src);
    }
}

// ---- value box -----------------------------------------------------------------------------

CPaneValueBox::CPaneValueBox(LDataStream& stream, LPane* parent)
    : LPaneValueCtrl(stream, parent), m_font(&WinFontArial11)
{
    SetDesignSize(30, 11);
}

void CPaneValueBox::FormatPosition(int position, char* buffer, int size) const
{
    if (size <= 0)
        return;
    if (m_formatter)
        m_formatter->Format(position, buffer, size);
    else
        std::snprintf(buffer, static_cast<size_t>(size), "%d", position);
    // Ends the text even if a formatter filled the whole buffer. The size check at the top keeps
    // this index from going below 0.
    buffer[size - 1] = '\0';
}

void CPaneValueBox::Paint(LGraphPort* port)
{
    // Room for any int in decimal, as "-2147483648" needs 12 bytes with its terminator; a
    // formatter is told this limit.
    char text[16];
    FormatPosition(const_cast<CPaneValueBox*>(this)->GetPosition(0), text, sizeof text);
    const CRect r = GetLocalRect();
    port->FillSolidRect(r, m_backColor);
    LGPFontSaver fontSaver(port);
    port->SetFont(m_font);
    port->SetColors(m_textColor, CLR_NONE);
    // Right-aligns by measuring the text: with r.right at 30, m_textX at -2 and a text 12 wide,
    // drawing starts at 16. The font must be the one set on the port, or the width would not fit
    // what is drawn.
    port->MoveTo(r.right + m_textX - m_font->GetTextWidth(text), r.top + m_textY);
    port->DrawText(text);
}

// ---- dial ----------------------------------------------------------------------------------

void CPaneDialL::UpdateDragScale()
{
    // The base must run first, since it works out the scale that is capped next.
    LPaneDialV::UpdateDragScale();
    m_capped = std::min(GetDragScale(), MAX_SCALE);
}

int CPaneDialL::ValueFromDrag(int dx, int dy)
{
    // Moving right or up raises the value, as dy grows downwards. At a scale of 0.3, 10 right and
    // 5 up make 15 * 0.3 = 4.5, cut to 4 positions. Each call starts from the value at the press,
    // so the fractions cut off do not add up over a drag. The sum stays a double until it is
    // clamped, because converting an out-of-range double to int is undefined.
    const double value = GetValueAtPress() + std::trunc((static_cast<double>(dx) - dy) * m_capped);
    return static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

// ---- splitter ------------------------------------------------------------------------------

CPaneCenterSplitter::CPaneCenterSplitter(LDataStream& stream, LPane* parent) : LPane(stream, parent), LMouseHandler(this)
{
    SetId(OWN_ID);
    if (parent) {
        // The neighbours are looked up once, among the children the parent has at this moment, so
        // both must exist before the splitter is made. If either is missing, ApplyLimits, SetSplit
        // and the mouse handling do nothing.
        for (LPane* child = parent->GetFirstChild(); child; child = child->GetNextSibling()) {
            if (!m_left && child->GetId() == LEFT_ID)
                m_left = child;
            else if (!m_right && child->GetId() == RIGHT_ID)
                m_right = child;
        }
    }
    if (m_left)
        m_leftMin = m_left->GetWidth();
    if (m_right)
        m_rightMin = m_right->GetWidth();
}

void CPaneCenterSplitter::OnCreated(LDataStream& stream)
{
    LPane::OnCreated(stream);
    ApplyLimits();
}

void CPaneCenterSplitter::ApplyLimits()
{
    if (m_left && m_right)
        Layout(m_right->GetRectInParent(), m_left->GetRectInParent());
}

// Both neighbours must be set, which the callers check. The left minimum is applied first and the
// right one second, so the right one wins when there is no room for both. With minimums of 100 and
// 200, left 0 to 80 and right 84 to 300 first become 0 to 100 and 104 to 300, then 0 to 96 and 100
// to 300.
void CPaneCenterSplitter::Layout(CRect right, CRect left)
{
    if (left.Width() < m_leftMin) {
        const LONG shift = left.left + m_leftMin - left.right;
        left.right += shift;
        right.left += shift;
    }
    if (right.Width() < m_rightMin) {
        const LONG shift = right.left - (right.right - m_rightMin);
        right.left -= shift;
        left.right -= shift;
    }
    m_left->SetRect(left, true);
    m_right->SetRect(right, true);
    // The splitter fills the gap between the two. Both edges were shifted by the same amount
    // above, so the gap keeps its width.
    SetRect(CRect(left.right, left.top, right.left, right.bottom), true);
}

void CPaneCenterSplitter::OnParentSizeChanged(SIZE newSize, SIZE oldSize)
{
    LPane::OnParentSizeChanged(newSize, oldSize);
    // Posted rather than applied here, because the neighbours may still have their old rectangles
    // during the parent's resize.
    PostMoved();
}

LONG CPaneCenterSplitter::GetSplit() const
{
    return m_left ? m_left->GetWidth() : 0;
}

void CPaneCenterSplitter::SetSplit(LONG width)
{
    if (!m_left || !m_right)
        return;
    CRect left = m_left->GetRectInParent();
    CRect right = m_right->GetRectInParent();
    // The requested width less the present one: a left pane from 0 to 100 and a width of 130 give
    // 30. Layout may still stop the border at a minimum, so GetSplit can then differ from the
    // width asked for.
    const LONG shift = left.left + width - left.right;
    left.right += shift;
    right.left += shift;
    Layout(right, left);
    PostMoved();
}

bool CPaneCenterSplitter::OnLButtonDown(UINT, CPoint)
{
    if (!m_left || !m_right)
        return false;
    RequestCapture();
    return true;
}

void CPaneCenterSplitter::OnCaptureStart(UINT, CPoint pressPoint)
{
    m_startSelf = GetRectInParent();
    m_startLeft = m_left ? m_left->GetRectInParent() : CRect();
    m_startRight = m_right ? m_right->GetRectInParent() : CRect();
    // Kept in window coordinates because the splitter moves during the drag, which would shift its
    // own coordinates under a resting pointer.
    m_startX = PointToWindow(pressPoint).x;
}

void CPaneCenterSplitter::OnCaptureMove(UINT, CPoint point)
{
    if (!m_left || !m_right)
        return;
    const LONG dx = PointToWindow(point).x - m_startX;
    // Starts from the rectangles at the press, not from the last step, so a border held at a
    // minimum meets the pointer again when the pointer comes back.
    CRect right = m_startRight;
    CRect left = m_startLeft;
    right.left += dx;
    left.right += dx;
    Layout(right, left);
}

void CPaneCenterSplitter::PostMoved()
{
    // Without a main window, or before it has a handle, the message is dropped.
    if (CMainFrame* frame = GetMainFrame(); frame && frame->GetSafeHwnd())
        frame->PostMessage(WM_MAINFRM_SPLITTER_MOVED, 0, 0);
}
