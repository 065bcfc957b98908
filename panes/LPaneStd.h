// The ready-made interactive panes: a plain image, a pane bound to a value
// control, push buttons with capture behaviour and callbacks, image buttons
// drawn from stacked state frames, the two-state image button, the slider
// and the 101-frame dial. The value lives in the bound value control; the
// pane only shows and changes it. UI thread only.
#pragma once

#include "foundation/LValueCtrl.h"
#include "panes/LDataStreamPane.h"
#include "panes/LImageData.h"
#include "panes/LMouseHandler.h"
#include "panes/LPane.h"

class LPaneButton;

// Press and click callbacks of a button: (button, user value).
using LPaneButtonCallback = void (*)(LPaneButton* button, LONG user);

// ---- image ----------------------------------------------------------------------------

class LPaneImage : public LPane {
public:
    // Operands: int32 image id, int32 mask id. The design size is the image's.
    LPaneImage(LDataStream& stream, LPane* parent);
    // The image id comes from the deriving class (mask 0).
    LPaneImage(LDataStream& stream, LPane* parent, LONG imageId);

    void Paint(LGraphPort* port) override;

    const LImageDataRef& GetImageRef() const { return m_image; }

private:
    void SetImage(LONG imageId, LONG maskId);

    LImageDataRef m_image;
};

// ---- value-control pane ---------------------------------------------------------------

class LPaneValueCtrl : public LPane, public LValueCtrlOwner {
public:
    LPaneValueCtrl(LDataStream& stream, LPane* parent);
    LPaneValueCtrl(LPane* parent, const RECT& rect);

    // The bound control when the key names this pane (its id), else the
    // first match among the children.
    LValueCtrl* FindValueCtrl(LONG key) override;

    // The control moved its position (the owner's callback runs first), or
    // its value changed from outside: both show the new value.
    void OnValueChanged(int position) override;
    void OnCtrlChanged() override;

protected:
    // Shows a changed value; the base redraws the whole pane.
    virtual void ShowValueChange() { Redraw(); }
};

// ---- push button ------------------------------------------------------------------------

class LPaneButton : public LPaneValueCtrl, public LMouseHandler {
public:
    LPaneButton(LDataStream& stream, LPane* parent);
    LPaneButton(LPane* parent, const RECT& rect);

    // The press and the click callbacks with (button, user value), when set.
    virtual void OnPressed();
    virtual void OnClicked();
    // Whether a local point is on the button: inside the local rectangle.
    virtual bool ButtonHitTest(CPoint localPoint);
    // Adds the current state's frame offset to offset and answers the image
    // to draw from there; none in the base.
    virtual LImageData* GetStateImage(CPoint& offset);
    virtual int GetStateIndex() { return 0; }
    virtual bool IsPressed() { return m_pressed; }
    // A disabled button takes no press.
    virtual bool IsEnabled() { return true; }

    void Paint(LGraphPort* port) override;

    bool OnLButtonDown(UINT flags, CPoint point) override;
    void OnCaptureStart(UINT flags, CPoint pressPoint) override;
    void OnCaptureMove(UINT flags, CPoint point) override;
    void OnCaptureRelease(UINT flags, CPoint point) override;
    void OnCaptureCancel() override;
    void OnCaptureEnd() override;

    // Pane-script binder: pointer-wide function, int32 user value; they
    // become the click callback and user value of the last pane when it is a
    // button.
    static void SetCallbackBinder(LDataStream& stream, LPaneBase* pane);
    static LPaneScriptBuilder& BindCallback(LPaneScriptBuilder& script, LPaneButtonCallback callback, LONG user);

    void SetPressCallback(LPaneButtonCallback callback) { m_pressCallback = callback; }
    void SetClickCallback(LPaneButtonCallback callback) { m_clickCallback = callback; }
    LPaneButtonCallback GetClickCallback() const { return m_clickCallback; }
    LONG GetUserValue() const { return m_user; }
    void SetUserValue(LONG user) { m_user = user; }
    CPoint GetImageOffset() const { return m_imageOffset; }
    void SetImageOffset(CPoint offset) { m_imageOffset = offset; }

private:
    CPoint m_imageOffset;
    bool m_pressed = false;
    LPaneButtonCallback m_pressCallback = nullptr;
    LPaneButtonCallback m_clickCallback = nullptr;
    LONG m_user = 0;
};

// ---- image buttons ------------------------------------------------------------------------

// The image holds the state frames stacked vertically: normal, pressed.
class LPaneImgBtn : public LPaneButton {
public:
    static constexpr int FRAME_SLOTS = 6;

    // Operands: int32 image id, int32 mask id.
    LPaneImgBtn(LDataStream& stream, LPane* parent);
    // The image id comes from the deriving class (mask 0).
    LPaneImgBtn(LDataStream& stream, LPane* parent, LONG imageId);

    virtual const LImageDataRef& GetImageRef() const { return m_image; }
    // Sets the frame offsets and the design size from the image.
    virtual void LayoutFrames();

    void OnCreated(LDataStream& stream) override;
    LImageData* GetStateImage(CPoint& offset) override;
    int GetStateIndex() override { return IsPressed() ? 1 : 0; }

    BYTE GetCurrentStateIndex() const { return m_stateIndex; }
    CPoint GetFrameOffset(int index) const { return m_frames[index]; }

protected:
    void SetFrameOffset(int index, CPoint offset) { m_frames[index] = offset; }
    LONG ImageWidth() const;
    LONG ImageHeight() const;

private:
    BYTE m_stateIndex = 0;
    LImageDataRef m_image;
    CPoint m_frames[FRAME_SLOTS];
};

class LPaneImgBtn2s : public LPaneImgBtn {
public:
    using LPaneImgBtn::LPaneImgBtn;
};

// An on/off button over a value control: position 0 is off, anything else
// on. Four frames (off, off pressed, on, on pressed) or two (off, on).
class LPaneImgBtn2sV : public LPaneImgBtn2s {
public:
    LPaneImgBtn2sV(LDataStream& stream, LPane* parent, LONG imageId);

    // Position 0 becomes 1, anything else 0.
    virtual void Toggle();

    // The toggle comes before the callback, on the press or on the click.
    void OnPressed() override;
    void OnClicked() override;
    int GetStateIndex() override;
    void LayoutFrames() override;

    bool TogglesOnClick() const { return m_toggleOnClick; }
    void SetToggleOnClick(bool onClick) { m_toggleOnClick = onClick; }
    bool HasFourFrames() const { return m_fourFrames; }
    void SetFourFrames(bool four) { m_fourFrames = four; }

private:
    bool m_toggleOnClick = true;
    bool m_fourFrames = true;
};

// ---- slider --------------------------------------------------------------------------------

class LPaneSlider : public LPaneValueCtrl, public LMouseHandler {
public:
    LPaneSlider(LDataStream& stream, LPane* parent);
    LPaneSlider(LPane* parent, const RECT& rect);

    virtual void PaintBack(LGraphPort*) {}
    virtual void PaintTrack(LGraphPort*, const CRect& /*lastThumb*/) {}
    virtual void PaintThumb(LGraphPort*, const CRect& /*thumb*/, int /*position*/) {}
    virtual LONG GetSliderParam() { return m_param; }
    // Where the thumb of a position lies; the base: the whole pane.
    virtual CRect GetThumbRect(int position);
    // Whether the press itself moves the value (as a drag of 0, 0).
    virtual bool PressSetsValue(CPoint) { return false; }
    // The position for a drag of dx, dy pixels from the press point.
    virtual int ValueFromDrag(int /*dx*/, int /*dy*/) { return 0; }

    void Paint(LGraphPort* port) override;
    // Does nothing while the slider is being dragged.
    void Sync() override;

    bool OnLButtonDown(UINT flags, CPoint point) override;
    void OnCaptureStart(UINT flags, CPoint pressPoint) override;
    void OnCaptureMove(UINT flags, CPoint point) override;
    void OnCaptureEnd() override;
    bool OnMouseWheel(UINT flags, CPoint point, int axis, double notches) override;

    void SetSliderParam(LONG param) { m_param = param; }
    bool TakesWheel() const { return m_wheel; }
    void SetTakesWheel(bool wheel) { m_wheel = wheel; }
    int GetValueAtPress() const { return m_valueAtPress; }
    CRect GetLastThumbRect() const { return m_thumbRect; }
    bool IsDragging() const;

protected:
    // The old thumb, then the new one (through a transparent parent).
    void ShowValueChange() override;

private:
    LONG m_param = 0;
    CRect m_thumbRect;
    CPoint m_pressPoint;
    int m_valueAtPress = 0;
    bool m_wheel = false;
};

// ---- dial ----------------------------------------------------------------------------------

class LPaneDial : public LPaneSlider {
public:
    using LPaneSlider::LPaneSlider;
};

// A dial drawn from the 101 frames of image 175.
class LPaneDialV : public LPaneDial {
public:
    static constexpr LONG IMAGE_ID = 175;
    static constexpr int FRAME_COUNT = 101;

    LPaneDialV(LDataStream& stream, LPane* parent);

    // Value per pixel of drag from the bound control's range and the width.
    virtual void UpdateDragScale();
    virtual int ValueToFrame(int position);
    virtual LIndexedImageV& GetIndexedImage() { return m_image; }

    void OnCreated(LDataStream& stream) override;
    void PaintThumb(LGraphPort* port, const CRect& thumb, int position) override;
    bool PressSetsValue(CPoint) override { return true; }
    // Right and up increase: value at press + (dx - dy) * scale.
    int ValueFromDrag(int dx, int dy) override;

    double GetDragScale() const { return m_scale; }

private:
    double m_scale = 1.0;
    LIndexedImageV m_image;
    int m_firstFrame = 0;
    CPoint m_drawOffset;
};
