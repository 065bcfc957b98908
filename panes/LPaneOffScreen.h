// A pane whose subtree paints into its own back buffer, repainted only when
// marked dirty and otherwise copied into its parent's port; also the
// coordinate bridge of its subtree (nested in its parent's) and a mouse
// handler in its parent's bridge. UI thread only.
#pragma once

#include "panes/LCoordinateBridge.h"
#include "panes/LGraphPort.h"
#include "panes/LMouseHandler.h"
#include "panes/LPane.h"

class LPaneOffScreen : public LPane, public LCoordinateBridge, public LMouseHandler {
public:
    LPaneOffScreen(LDataStream& stream, LPane* parent);
    // A pane without parent.
    explicit LPaneOffScreen(const RECT& rect);
    // Made by code under a parent; its owner calls OnCreated.
    LPaneOffScreen(LPane* parent, const RECT& rect);
    // The subtree goes first, while the bridge, port and handler part still stand.
    ~LPaneOffScreen() override;

    // Sizes the buffer (the pane's size unless one was set) and marks it dirty.
    void OnCreated(LDataStream& stream) override;
    void OnSizeChanged(SIZE oldSize) override;
    // The children paint at (0, 0) of the buffer.
    CPoint GetPortOrigin() const override;
    CRect GetVisibleRect() const override;
    CRect CalcVisibleRect() const override;
    // Copies the rectangle on to the parent's port (repainting first when dirty).
    void RedrawRect(const RECT& rect, bool throughParent) override;
    LGraphPort* GetGraphPort() const override { return &m_buffer; }
    // Repaints the buffer when dirty, then copies it into the parent's port.
    void Draw() override;
    // Repaints the whole buffer; it flushes once, when the subtree is done.
    void DrawTree() override;
    LCoordinateBridge* GetCoordinateBridge() const override;

    virtual void SetBufferSizeFromPane();
    virtual void OnBufferResized() {}

    // Bridge part: local = point in the parent bridge - the pane's place there.
    CPoint PointToLocal(CPoint windowPoint) const override;
    CPoint PointToWindow(CPoint bridgePoint) const override;
    LCoordinateBridge* GetParentBridge() const override;

    // Handler part: the hover moves on to the children.
    bool KeepsHover(CPoint windowPoint) override;

    LGraphPortOffScr* GetBufferPort() const { return &m_buffer; }
    CSize GetBufferSize() const { return CSize(m_bufferWidth, m_bufferHeight); }
    // Before OnCreated: the size the buffer gets instead of the pane's.
    void SetBufferSize(SIZE size);
    bool IsBufferReady() const { return m_bufferReady; }
    bool IsDirty() const { return m_dirty; }
    void SetDirty() { m_dirty = true; }
    bool GetFollowSize() const { return m_followSize; }
    void SetFollowSize(bool follow) { m_followSize = follow; }

protected:
    // (0, 0, buffer width, buffer height); the pane's size while none is set.
    CRect GetBufferRect() const;
    // Repaints the buffer when dirty, without copying it anywhere.
    void UpdateBuffer();
    // The part of the buffer inside the clip (whole pane: null) into the
    // port at the pane's place there, inside a paint context of the pane.
    void CopyIntoPort(LGraphPort* port, const RECT* clip);
    void DestroyChildren();
    // The children's visible rectangles follow the buffer's size.
    void RecalcChildRects();

private:
    mutable LGraphPortOffScr m_buffer;
    LONG m_bufferWidth = -1;
    LONG m_bufferHeight = -1;
    bool m_dirty = true;
    bool m_followSize = false;
    bool m_wholeBuffer = false;
    bool m_bufferReady = false;
    // A paint context being set up over the parent's port: it asks for the
    // pane's place there, not for the children's origin.
    bool m_placing = false;
    // Draw repaints the buffer and copies all of it afterwards.
    bool m_repainting = false;
};
