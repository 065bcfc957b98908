// Panes that several of the program's windows share: the skinned scroll
// bars and their corner, an image spacer, an image that stretches its last
// columns, the numeric value box, the large dial and the centre splitter of
// the main window. UI thread only.
#pragma once

#include "foundation/LValueCtrl.h"
#include "panes/LImageData.h"
#include "panes/LMouseHandler.h"
#include "panes/LPaneStd.h"
#include "panes/LScroller.h"

class LTextFont;

// ---- skinned scroll bars ---------------------------------------------------------

// The skin of a bar: back arrow, forward arrow and thumb side by side along
// the bar's axis (10, 10 and 6 pixels); the right (H) or lower (V) half of
// the image holds the same parts pressed.
class CImgScrollBarH {
public:
    static constexpr LONG IMAGE_ID = 205;

    CImgScrollBarH() : CImgScrollBarH(IMAGE_ID, false) {}
    virtual ~CImgScrollBarH() = default;

    virtual CRect GetForwardArrowSrc(bool pressed) const { return Part(10, 20, pressed); }
    virtual CRect GetBackArrowSrc(bool pressed) const { return Part(0, 10, pressed); }
    virtual CRect GetThumbSrc(bool pressed) const { return Part(20, 26, pressed); }
    virtual void PaintTrack(LGraphPort* port, const CRect& track) const;
    virtual void PaintThumb(LGraphPort* port, const CRect& thumb, bool pressed) const;

    LImageData* GetImage() const { return m_image.GetImage(); }
    // An unscaled skin part at the top-left of the destination.
    void DrawPart(LGraphPort* port, const CRect& src, CPoint at) const;

protected:
    CImgScrollBarH(LONG imageId, bool vertical) : m_image(imageId, 0), m_vertical(vertical) {}

private:
    CRect Part(LONG from, LONG to, bool pressed) const;

    LImageDataRef m_image;
    bool m_vertical;
};

class CImgScrollBarV : public CImgScrollBarH {
public:
    static constexpr LONG IMAGE_ID = 206;
    CImgScrollBarV() : CImgScrollBarH(IMAGE_ID, true) {}
};

class CPaneScrollBarH : public LPaneScrollBar {
public:
    static constexpr LONG MIN_THUMB = 10;

    CPaneScrollBarH(LDataStream& stream, LPane* parent) : CPaneScrollBarH(stream, parent, false) {}

    void OnCreated(LDataStream& stream) override;
    LMouseRepeater* CreateRepeater(int part) override;
    CRect GetForwardArrowRect() override;
    CRect GetBackArrowRect() override;
    CRect GetTrackRect() override;
    CRect GetThumbRect() override;
    void PaintForwardArrow(LGraphPort* port, const CRect& rect) override;
    void PaintBackArrow(LGraphPort* port, const CRect& rect) override;
    void PaintTrack(LGraphPort* port, const CRect& rect) override;
    void PaintThumb(LGraphPort* port, const CRect& rect) override;

    virtual const CImgScrollBarH& GetSkin() const { return m_skinH; }

protected:
    CPaneScrollBarH(LDataStream& stream, LPane* parent, bool vertical);

private:
    CImgScrollBarH m_skinH;
};

class CPaneScrollBarV : public CPaneScrollBarH {
public:
    CPaneScrollBarV(LDataStream& stream, LPane* parent) : CPaneScrollBarH(stream, parent, true) {}
    const CImgScrollBarH& GetSkin() const override { return m_skinV; }

private:
    CImgScrollBarV m_skinV;
};

// The piece between a horizontal and a vertical bar; follows the
// bottom-right corner.
class CPaneScrollBarCorner : public LPaneImage {
public:
    static constexpr LONG IMAGE_ID = 204;
    CPaneScrollBarCorner(LDataStream& stream, LPane* parent);
};

// ---- images ------------------------------------------------------------------------

// Operands: int32 image id, int32 mask id. The image stretched over the
// pane, without its last column.
class CPaneImgSpacerH : public LPaneImage {
public:
    CPaneImgSpacerH(LDataStream& stream, LPane* parent) : LPaneImage(stream, parent) {}
    void Paint(LGraphPort* port) override;
};

// The image at the origin; its last columns stretch over any extra width.
class CPaneImageRollLeft : public LPaneImage {
public:
    CPaneImageRollLeft(LDataStream& stream, LPane* parent, LONG imageId, LONG rollWidth = 1);
    void Paint(LGraphPort* port) override;
    LONG GetRollWidth() const { return m_rollWidth; }

private:
    LONG m_rollWidth;
};

// ---- value box and dial ----------------------------------------------------------------

// The bound control's position as right-aligned text.
class CPaneValueBox : public LPaneValueCtrl {
public:
    static constexpr COLORREF TEXT_COLOR = RGB(102, 217, 87);
    static constexpr COLORREF BACK_COLOR = RGB(0, 0, 0);

    CPaneValueBox(LDataStream& stream, LPane* parent);
    void Paint(LGraphPort* port) override;

    // The text of a position: the formatter's, or "%d".
    void FormatPosition(int position, char* buffer, int size) const;
    void SetFormatter(LValueFormatter* formatter) { m_formatter = formatter; }
    void SetFont(LTextFont* font) { m_font = font; }

private:
    LValueFormatter* m_formatter = nullptr;
    LTextFont* m_font;
    LONG m_textX = -2;
    LONG m_textY = -2;
    COLORREF m_textColor = TEXT_COLOR;
    COLORREF m_backColor = BACK_COLOR;
};

// The large dial: at most 0.3 positions per pixel of drag.
class CPaneDialL : public LPaneDialV {
public:
    static constexpr double MAX_SCALE = 0.3;

    using LPaneDialV::LPaneDialV;
    void UpdateDragScale() override;
    int ValueFromDrag(int dx, int dy) override;
    double GetCappedScale() const { return m_capped; }

private:
    double m_capped = MAX_SCALE;
};

// ---- centre splitter -------------------------------------------------------------------

// Between the left pane (1000) and the right pane (1001) of its parent; their
// widths when it is made are their minimums.
class CPaneCenterSplitter : public LPane, public LMouseHandler {
public:
    static constexpr LONG LEFT_ID = 1000;
    static constexpr LONG RIGHT_ID = 1001;
    static constexpr LONG OWN_ID = 1002;

    CPaneCenterSplitter(LDataStream& stream, LPane* parent);

    void OnCreated(LDataStream& stream) override;
    void OnParentSizeChanged(SIZE newSize, SIZE oldSize) override;
    void Paint(LGraphPort*) override {}
    virtual void ApplyLimits();

    bool OnLButtonDown(UINT flags, CPoint point) override;
    void OnCaptureStart(UINT flags, CPoint pressPoint) override;
    void OnCaptureMove(UINT flags, CPoint point) override;
    int GetCursorType(CPoint) override { return LCURSOR_SIZEWE; }

    LONG GetSplit() const;
    void SetSplit(LONG width);
    void Layout(CRect right, CRect left);

    LONG GetLeftMinimum() const { return m_leftMin; }
    LONG GetRightMinimum() const { return m_rightMin; }

private:
    // Asks the main window to apply the limits once the layout settled.
    static void PostMoved();

    LPane* m_left = nullptr;
    LPane* m_right = nullptr;
    LONG m_leftMin = 0;
    LONG m_rightMin = 0;
    CRect m_startSelf;
    CRect m_startLeft;
    CRect m_startRight;
    LONG m_startX = 0;
};
