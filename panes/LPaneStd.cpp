/*
 * Implements the image, button, slider and dial panes. The stream constructors read their fields
 * in sequence after the base class has read its own. Mouse input runs through capture: a press
 * requests it, the capture callbacks change the pressed state or the position, and a redraw
 * follows from which Paint works out the picture anew. Image buttons pick a frame of a vertical
 * strip by state index, while sliders turn the distance from the press point into a position and
 * leave that conversion to derived classes such as the dial.
 */
#include "panes/LPaneStd.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/LScriptOperand.h"
#include "panes/LScriptBuilder.h"

// ---- image ----------------------------------------------------------------------------

LPaneImage::LPaneImage(LDataStream& stream, LPane* parent) : LPane(stream, parent)
{
    // The id comes first in the stream and then the mask; reading them in one expression would
    // leave their order open.
    const LONG id = ReadScriptInt32(stream);
    const LONG mask = ReadScriptInt32(stream);
    SetImage(id, mask);
}

LPaneImage::LPaneImage(LDataStream& stream, LPane* parent, LONG imageId) : LPane(stream, parent)
{
    SetImage(imageId, 0);
}

void LPaneImage::SetImage(LONG imageId, LONG maskId)
{
    m_image = LImageDataRef(imageId, maskId);
    // Without an image the design size stays as it was.
    if (LImageData* image = m_image.GetImage())
        SetDesignSize(image->GetWidth(), image->GetHeight());
}

void LPaneImage::Paint(LGraphPort* port)
{
    if (LImageData* image = m_image.GetImage())
        image->DrawAt(port, POINT{0, 0});
}

// ---- value-control pane ---------------------------------------------------------------

LPaneValueCtrl::LPaneValueCtrl(LDataStream& stream, LPane* parent) : LPane(stream, parent)
{
    SetPane(this);
}

LPaneValueCtrl::LPaneValueCtrl(LPane* parent, const RECT& rect) : LPane(parent, rect)
{
    SetPane(this);
}

LValueCtrl* LPaneValueCtrl::FindValueCtrl(LONG key)
{
    if (key == GetId())
        return GetValueCtrl();
    return LPane::FindValueCtrl(key);
}

void LPaneValueCtrl::OnValueChanged(int position)
{
    LValueCtrlOwner::OnValueChanged(position);
    ShowValueChange();
}

void LPaneValueCtrl::OnCtrlChanged()
{
    ShowValueChange();
}

// ---- push button ------------------------------------------------------------------------

LPaneButton::LPaneButton(LDataStream& stream, LPane* parent) : LPaneValueCtrl(stream, parent), LMouseHandler(this)
{
}

LPaneButton::LPaneButton(LPane* parent, const RECT& rect) : LPaneValueCtrl(parent, rect), LMouseHandler(this)
{
}

void LPaneButton::OnPressed()
{
    if (m_pressCallback)
        m_pressCallback(this, m_user);
}

void LPaneButton::OnClicked()
{
    if (m_clickCallback)
        m_clickCallback(this, m_user);
}

bool LPaneButton::ButtonHitTest(CPoint localPoint)
{
    // PtInRect leaves out the right and bottom edges: in (0, 0, 20, 10) the point (19, 9) hits and
    // (20, 10) does not.
    return GetLocalRect().PtInRect(localPoint) != FALSE;
}

LImageData* LPaneButton::GetStateImage(CPoint&)
{
    return nullptr;
}

void LPaneButton::Paint(LGraphPort* port)
{
    // A copy, because GetStateImage adds the frame's offset to it; working on the member would
    // shift the image further with each paint.
    CPoint offset = m_imageOffset;
    if (LImageData* image = GetStateImage(offset)) {
        const CRect dst = GetLocalRect();
        image->Draw(port, &dst, &offset);
    }
}

bool LPaneButton::OnLButtonDown(UINT, CPoint point)
{
    if (!ButtonHitTest(point) || !IsEnabled())
        return false;
    RequestCapture();
    return true;
}

void LPaneButton::OnCaptureStart(UINT, CPoint pressPoint)
{
    if (!ButtonHitTest(pressPoint))
        return;
    // Set before the callback and the redraw, so both find the button pressed.
    m_pressed = true;
    OnPressed();
    Redraw();
}

void LPaneButton::OnCaptureMove(UINT, CPoint point)
{
    const bool inside = ButtonHitTest(point);
    // Redraws only when the pointer crosses the edge. Leaving lifts the button and coming back
    // presses it again, without another OnPressed.
    if (inside == m_pressed)
        return;
    m_pressed = inside;
    Redraw();
}

void LPaneButton::OnCaptureRelease(UINT, CPoint)
{
    // Still set only if the pointer was last seen inside, so a release outside is no click. It is
    // cleared first, so OnClicked finds the button up.
    if (m_pressed) {
        m_pressed = false;
        OnClicked();
    }
    Redraw();
}

void LPaneButton::OnCaptureCancel()
{
    m_pressed = false;
    Redraw();
}

void LPaneButton::OnCaptureEnd()
{
    Sync();
}

void LPaneButton::SetCallbackBinder(LDataStream& stream, LPaneBase* pane)
{
    // Both values are read even when the pane is no button, which keeps the stream in step. The
    // order has to match BindCallback: pointer, then user value.
    const auto callback = ReadScriptPtr<LPaneButtonCallback>(stream);
    const LONG user = ReadScriptInt32(stream);
    if (auto* button = dynamic_cast<LPaneButton*>(pane)) {
        button->m_clickCallback = callback;
        button->m_user = user;
    }
}

LPaneScriptBuilder& LPaneButton::BindCallback(LPaneScriptBuilder& script, LPaneButtonCallback callback, LONG user)
{
    script.Bind(&SetCallbackBinder).Pointer(callback);
    script.Int32(user);
    return script;
}

// ---- image buttons ------------------------------------------------------------------------

LPaneImgBtn::LPaneImgBtn(LDataStream& stream, LPane* parent) : LPaneButton(stream, parent)
{
    const LONG id = ReadScriptInt32(stream);
    const LONG mask = ReadScriptInt32(stream);
    m_image = LImageDataRef(id, mask);
}

LPaneImgBtn::LPaneImgBtn(LDataStream& stream, LPane* parent, LONG imageId)
    : LPaneButton(stream, parent), m_image(imageId, 0)
{
}

LONG LPaneImgBtn::ImageWidth() const
{
    const LImageData* image = GetImageRef().GetImage();
    return image ? image->GetWidth() : 0;
}

LONG LPaneImgBtn::ImageHeight() const
{
    const LImageData* image = GetImageRef().GetImage();
    return image ? image->GetHeight() : 0;
}

void LPaneImgBtn::OnCreated(LDataStream& stream)
{
    for (CPoint& frame : m_frames)
        frame = CPoint(0, 0);
    // Runs before the base call, so that the design size is known by then.
    LayoutFrames();
    LPaneButton::OnCreated(stream);
}

void LPaneImgBtn::LayoutFrames()
{
    // Two frames lie one above the other: an image 40 high gives frames of 20 and puts the second
    // at (0, 20). A missing image counts as 0 by 0, and the design size becomes that too.
    const LONG frameHeight = ImageHeight() / 2;
    SetDesignSize(ImageWidth(), frameHeight);
    m_frames[1] = CPoint(0, frameHeight);
}

LImageData* LPaneImgBtn::GetStateImage(CPoint& offset)
{
    int index = GetStateIndex();
    // A state without a slot falls back to the first frame instead of reading past the array.
    if (index < 0 || index >= FRAME_SLOTS)
        index = 0;
    m_stateIndex = static_cast<BYTE>(index);
    offset += m_frames[index];
    return GetImageRef().GetImage();
}

LPaneImgBtn2sV::LPaneImgBtn2sV(LDataStream& stream, LPane* parent, LONG imageId)
    : LPaneImgBtn2s(stream, parent, imageId)
{
}

void LPaneImgBtn2sV::Toggle()
{
    // Any position other than 0 counts as on, so a position of 5 also goes to 0.
    SetPosition(GetPosition(0) == 0 ? 1 : 0);
}

void LPaneImgBtn2sV::OnPressed()
{
    // The switch happens either here or in OnClicked, and before the inherited handler, which
    // therefore finds the new position.
    if (!m_toggleOnClick)
        Toggle();
    LPaneImgBtn2s::OnPressed();
}

void LPaneImgBtn2sV::OnClicked()
{
    if (m_toggleOnClick)
        Toggle();
    LPaneImgBtn2s::OnClicked();
}

int LPaneImgBtn2sV::GetStateIndex()
{
    const bool on = GetPosition(0) != 0;
    if (!m_fourFrames)
        return on ? 2 : 0;
    // Released and off gives 3 - 1 - 2 = 0, pressed and off 1, released and on 2, pressed and on
    // 3.
    return 3 - (IsPressed() ? 0 : 1) - (on ? 0 : 2);
}

void LPaneImgBtn2sV::LayoutFrames()
{
    LONG frameHeight = 0;
    // For an image 80 high, four frames are 20 each and start at 0, 20, 40 and 60. With two frames
    // each is 40 high, and slots 2 and 3 share the lower one, so that on looks the same for either
    // index.
    if (m_fourFrames) {
        frameHeight = ImageHeight() / 4;
        SetFrameOffset(1, CPoint(0, frameHeight));
        SetFrameOffset(2, CPoint(0, 2 * frameHeight));
        SetFrameOffset(3, CPoint(0, 3 * frameHeight));
    } else {
        frameHeight = ImageHeight() / 2;
        SetFrameOffset(2, CPoint(0, frameHeight));
        SetFrameOffset(3, CPoint(0, frameHeight));
    }
    SetImageOffset(CPoint(0, 0));
    SetDesignSize(ImageWidth(), frameHeight);
}

// ---- slider --------------------------------------------------------------------------------

LPaneSlider::LPaneSlider(LDataStream& stream, LPane* parent) : LPaneValueCtrl(stream, parent), LMouseHandler(this)
{
}

LPaneSlider::LPaneSlider(LPane* parent, const RECT& rect) : LPaneValueCtrl(parent, rect), LMouseHandler(this)
{
}

CRect LPaneSlider::GetThumbRect(int)
{
    return GetLocalRect();
}

bool LPaneSlider::IsDragging() const
{
    return GetCaptureHolder() == static_cast<const LMouseHandler*>(this);
}

void LPaneSlider::Paint(LGraphPort* port)
{
    PaintBack(port);
    // The track is given the thumb's place from the last paint, so this has to come before
    // m_thumbRect is replaced.
    PaintTrack(port, m_thumbRect);
    const int position = GetPosition(0);
    m_thumbRect = GetThumbRect(position);
    PaintThumb(port, m_thumbRect, position);
}

void LPaneSlider::ShowValueChange()
{
    // A copy, because a repaint during the first redraw overwrites m_thumbRect. The old place is
    // redrawn to remove the thumb and the new one to show it.
    const CRect old = m_thumbRect;
    RedrawRect(old, true);
    RedrawRect(GetThumbRect(GetPosition(0)), true);
}

void LPaneSlider::Sync()
{
    // An outside change must not move the thumb under the user's hand; OnCaptureEnd calls Sync
    // again to catch up.
    if (IsDragging())
        return;
    LPaneValueCtrl::Sync();
}

bool LPaneSlider::OnLButtonDown(UINT, CPoint)
{
    RequestCapture();
    return true;
}

void LPaneSlider::OnCaptureStart(UINT flags, CPoint pressPoint)
{
    // Both values have to be stored before OnCaptureMove, which measures from them.
    m_valueAtPress = GetPosition(0);
    m_pressPoint = pressPoint;
    if (PressSetsValue(pressPoint))
        OnCaptureMove(flags, pressPoint);
}

void LPaneSlider::OnCaptureMove(UINT, CPoint point)
{
    // Measures the whole way from the press point, not from the last move, so rounding losses do
    // not add up during a drag.
    SetPosition(ValueFromDrag(point.x - m_pressPoint.x, point.y - m_pressPoint.y));
}

void LPaneSlider::OnCaptureEnd()
{
    Sync();
}

bool LPaneSlider::OnMouseWheel(UINT, CPoint, int axis, double notches)
{
    if (!m_wheel || axis != 0)
        return false;
    // Part notches are cut towards zero: 2.7 adds 2, -1.5 takes off 1, and 0.5 changes nothing
    // although the message still counts as handled.
    SetPosition(GetPosition(0) + static_cast<int>(std::trunc(notches)));
    return true;
}

// ---- dial ----------------------------------------------------------------------------------

LPaneDialV::LPaneDialV(LDataStream& stream, LPane* parent)
    : LPaneDial(stream, parent), m_image(IMAGE_ID, FRAME_COUNT)
{
    const CSize frame = m_image.GetFrameSize();
    SetDesignSize(frame.cx, frame.cy);
}

void LPaneDialV::OnCreated(LDataStream& stream)
{
    LPaneDial::OnCreated(stream);
    UpdateDragScale();
}

void LPaneDialV::UpdateDragScale()
{
    const LONG width = GetWidth();
    // Guards the division below; a pane without width drags at one step per pixel.
    if (width <= 0) {
        m_scale = 1.0;
        return;
    }
    int lo = 0;
    int hi = 0;
    GetValueCtrl()->GetPosRange(lo, hi);
    // Dragging across the full width covers 0.3 of the range: 0 to 127 on a pane 100 wide gives
    // 0.381 per pixel. The cast comes before the subtraction, so a wide range cannot overflow int.
    m_scale = (static_cast<double>(hi) - lo) * 0.3 / width;
    // An empty range would give a scale of 0 and a dial that does not respond.
    if (m_scale == 0.0)
        m_scale = 1.0;
}

int LPaneDialV::ValueToFrame(int position)
{
    int lo = 0;
    int hi = 0;
    GetValueCtrl()->GetPosRange(lo, hi);
    // An empty range would divide by zero below.
    if (lo == hi)
        return m_firstFrame;
    // With a first frame of 1, a span of 30 and a range of 0 to 100, position 50 gives 1 + 30 * 50
    // / 100 = 16. Wider ranges take the floating-point path, and both paths drop the fraction.
    const long long span = m_image.GetFrameCount() - m_firstFrame;
    const long long range = static_cast<long long>(hi) - lo;
    const long long offset = static_cast<long long>(position) - lo;
    if (range < 65537)
        return static_cast<int>(m_firstFrame + span * offset / range);
    return static_cast<int>(std::trunc(m_firstFrame + static_cast<double>(span) * offset / range));
}

void LPaneDialV::PaintThumb(LGraphPort* port, const CRect&, int position)
{
    m_image.DrawFrame(port, ValueToFrame(position), &m_drawOffset);
}

int LPaneDialV::ValueFromDrag(int dx, int dy)
{
    // Right and up raise the value, since y grows downwards. At a scale of 0.381, 20 right and 10
    // up make 30 * 0.381 = 11.43, so a value of 50 at the press becomes 61.
    const double value = GetValueAtPress() + std::trunc((static_cast<double>(dx) - dy) * m_scale);
    // The control clamps; keep the conversion itself inside int.
    return static_cast<int>(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}
