// Frame painters (a rectangle's border, and optionally its inside, from one
// nine-part image of the bank) and the frame panes that use a painter as
// their background and keep its frame free of children. UI thread only.
#pragma once

#include "panes/LPane.h"
#include "platform/wingdi.h"

class LGraphPort;
class LImageDataRef;

class LFrameDraw {
public:
    constexpr LFrameDraw() = default;
    LFrameDraw(const LFrameDraw&) = delete;
    LFrameDraw& operator=(const LFrameDraw&) = delete;
    virtual ~LFrameDraw() = default;

    virtual void DrawFrame(LGraphPort* port, const RECT& rect) = 0;
    virtual void DrawFill(LGraphPort* port, const RECT& rect) = 0;
    // The frame's widths at left, top, right and bottom.
    virtual void GetInsets(RECT& insets) const { ::SetRectEmpty(&insets); }
};

class LFrameDraw9p : public LFrameDraw {
public:
    constexpr LFrameDraw9p(LONG imageId, LONG left, LONG top, LONG right, LONG bottom)
        : m_imageId(imageId), m_left(left), m_top(top), m_right(right), m_bottom(bottom)
    {
    }
    ~LFrameDraw9p() override;

    // Corners unscaled, edges stretched, centre left alone.
    void DrawFrame(LGraphPort* port, const RECT& rect) override;
    // The same with the centre stretched too.
    void DrawFill(LGraphPort* port, const RECT& rect) override;
    void GetInsets(RECT& insets) const override { ::SetRect(&insets, m_left, m_top, m_right, m_bottom); }
    // Looks the image up in the bank once (and prepares it when asked to).
    virtual void EnsureImage();

    // Draw from a device bitmap: faster, without the image's transparency.
    void SetPrepare();
    LONG GetImageId() const { return m_imageId; }
    LImageDataRef* GetImageRef() const { return m_ref; }

private:
    LONG m_imageId;
    LImageDataRef* m_ref = nullptr;   // owned; the image itself stays in the bank
    LONG m_left;
    LONG m_top;
    LONG m_right;
    LONG m_bottom;
    BYTE m_prepare = 0;
};

// The program's painters.
extern LFrameDraw9p g_frameMainBack;
extern LFrameDraw9p g_frameMainPanel;
extern LFrameDraw9p g_frameDlgBack;
extern LFrameDraw9p g_frameDlgList;

// A pane painted by a frame painter, with an optional draw script over it at
// the top-left of its client rectangle. Script operands after x, y, w, h:
// the painter and the draw script (0: none), both pointers.
class LPaneFrameDraw : public LPane {
public:
    LPaneFrameDraw(LDataStream& stream, LPane* parent);
    LPaneFrameDraw(LPane* parent, const RECT& rect, LFrameDraw* painter, const void* drawScript = nullptr);

    // The local rectangle inset by the frame.
    CRect GetClientRect() const override;
    void Paint(LGraphPort* port) override;
    virtual const void* GetDrawScript() const { return m_drawScript; }

    LFrameDraw* GetPainter() const { return m_painter; }

protected:
    void PaintWith(LGraphPort* port, bool fill);

private:
    LFrameDraw* m_painter = nullptr;
    const void* m_drawScript = nullptr;
};

class LPaneFrameFill : public LPaneFrameDraw {
public:
    using LPaneFrameDraw::LPaneFrameDraw;

    void Paint(LGraphPort* port) override { PaintWith(port, true); }
};
