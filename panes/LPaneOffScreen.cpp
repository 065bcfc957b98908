/*
 * Keeps the picture of a pane subtree in m_buffer and copies it into the parent's port. Draw and
 * RedrawRect reach that port through CopyIntoPort; when m_dirty is set, UpdateBuffer first has
 * DrawTree repaint the buffer. OnCreated has to run before that, since DrawTree paints nothing
 * until the buffer is ready. The flags m_wholeBuffer and m_placing change what the geometry
 * overrides answer, so where they are set around a paint context matters. PointToLocal and
 * PointToWindow follow the chain of bridges in opposite directions.
 */
#include "panes/LPaneOffScreen.h"

LPaneOffScreen::LPaneOffScreen(LDataStream& stream, LPane* parent)
    : LPane(stream, parent), LCoordinateBridge(this), LMouseHandler(this), m_buffer(this)
{
}

LPaneOffScreen::LPaneOffScreen(const RECT& rect)
    : LPane(rect), LCoordinateBridge(this), LMouseHandler(this), m_buffer(this)
{
}

LPaneOffScreen::LPaneOffScreen(LPane* parent, const RECT& rect)
    : LPane(parent, rect), LCoordinateBridge(this), LMouseHandler(this), m_buffer(this)
{
}

LPaneOffScreen::~LPaneOffScreen()
{
    DestroyChildren();
}

void LPaneOffScreen::DestroyChildren()
{
    // The first child is fetched anew each round, so Destroy has to unlink the child or the loop
    // would not end.
    while (LPane* child = GetFirstChild())
        child->Destroy();
}

void LPaneOffScreen::OnCreated(LDataStream& stream)
{
    LPane::OnCreated(stream);
    m_dirty = true;
    SetBufferSizeFromPane();
    m_buffer.SetSize(CSize(m_bufferWidth, m_bufferHeight));
    m_bufferReady = true;
    RecalcChildRects();
}

void LPaneOffScreen::SetBufferSizeFromPane()
{
    // One negative side counts as no size at all: a set size of 200 by -1 is replaced by the
    // pane's width and height.
    if (m_bufferWidth >= 0 && m_bufferHeight >= 0)
        return;
    m_bufferWidth = GetWidth();
    m_bufferHeight = GetHeight();
}

void LPaneOffScreen::SetBufferSize(SIZE size)
{
    m_bufferWidth = size.cx;
    m_bufferHeight = size.cy;
}

void LPaneOffScreen::OnSizeChanged(SIZE oldSize)
{
    if (!m_followSize || !m_bufferReady) {
        LPane::OnSizeChanged(oldSize);
        return;
    }
    m_bufferWidth = GetWidth();
    m_bufferHeight = GetHeight();
    m_buffer.GrowToFit(CSize(m_bufferWidth, m_bufferHeight));
    // The subtree's rectangles were computed against the old buffer.
    RecalcChildRects();
    LPane::OnSizeChanged(oldSize);
    m_dirty = true;
    // The base call asks for the parent's port; the override returns the buffer's address and
    // would never be null.
    if (LPane::GetGraphPort() && !GetPendingDrawer())
        RedrawLater();
}

CRect LPaneOffScreen::GetBufferRect() const
{
    const LONG w = m_bufferWidth >= 0 ? m_bufferWidth : GetWidth();
    const LONG h = m_bufferHeight >= 0 ? m_bufferHeight : GetHeight();
    return CRect(0, 0, w, h);
}

CPoint LPaneOffScreen::GetPortOrigin() const
{
    return m_placing ? LPane::GetPortOrigin() : CPoint(0, 0);
}

CRect LPaneOffScreen::GetVisibleRect() const
{
    return m_wholeBuffer ? GetBufferRect() : LPane::GetVisibleRect();
}

CRect LPaneOffScreen::CalcVisibleRect() const
{
    return GetBufferRect();
}

LCoordinateBridge* LPaneOffScreen::GetCoordinateBridge() const
{
    return const_cast<LPaneOffScreen*>(this);
}

void LPaneOffScreen::UpdateBuffer()
{
    if (!m_dirty)
        return;
    // Cleared before painting, because DrawTree sets it again when it puts the repaint off.
    m_dirty = false;
    LBuildPanesNestSaver saver;
    m_repainting = true;
    DrawTree();
    m_repainting = false;
}

void LPaneOffScreen::Draw()
{
    UpdateBuffer();
    if (LGraphPort* port = LPane::GetGraphPort())
        CopyIntoPort(port, nullptr);
}

void LPaneOffScreen::DrawTree()
{
    if (g_buildPanesNestCount != 0) {
        // Painted when the build is over.
        m_dirty = true;
        return;
    }
    if (!m_bufferReady)
        return;
    const CRect local = GetLocalRect();
    m_wholeBuffer = true;
    // One context over the whole repaint: the children's contexts nest in
    // it, so the buffer flushes once with the union when they are all done.
    LGPFocusDraw focus(&m_buffer, this, &local, false);
    Paint(&m_buffer);
    m_wholeBuffer = false;
    for (LPane* child = GetFirstChild(); child; child = child->GetNextSibling())
        child->Draw();
}

void LPaneOffScreen::RedrawRect(const RECT& rect, bool)
{
    // Draw copies the whole buffer once the repaint is done.
    if (m_repainting)
        return;
    LGraphPort* port = LPane::GetGraphPort();
    if (!port)
        return;
    if (m_dirty) {
        Draw();
        return;
    }
    CopyIntoPort(port, &rect);
}

void LPaneOffScreen::CopyIntoPort(LGraphPort* port, const RECT* clip)
{
    // A local rectangle (0, 0, 100, 80) and a clip (50, 40, 150, 120) leave (50, 40, 100, 80) to
    // copy.
    CRect area = GetLocalRect();
    if (clip)
        area &= *clip;
    // Raised only while the context is built; left on, GetPortOrigin would go on giving the pane's
    // place instead of the children's (0, 0).
    m_placing = true;
    LGPFocusDraw focus(port, this, clip, false);
    m_placing = false;
    if (!area.IsRectEmpty())
        m_buffer.CopyTo(area, port);
}

void LPaneOffScreen::RecalcChildRects()
{
    struct Walk {
        static void Tree(LPane* pane)
        {
            for (LPane* child = pane->GetFirstChild(); child; child = child->GetNextSibling()) {
                child->RecalcRects();
                Tree(child);
            }
        }
    };
    Walk::Tree(this);
}

CPoint LPaneOffScreen::PointToLocal(CPoint windowPoint) const
{
    const LCoordinateBridge* parent = GetParentBridge();
    // Window point (130, 90) with no parent bridge, the pane at (100, 50) and buffer origin (0,
    // 10) gives (30, 40), then (30, 50). PointToWindow undoes the steps in reverse order.
    CPoint p = parent ? parent->PointToLocal(windowPoint) : windowPoint;
    p -= GetBridgeRect().TopLeft();
    p += m_buffer.GetOrigin();
    return p;
}

CPoint LPaneOffScreen::PointToWindow(CPoint bridgePoint) const
{
    CPoint p = bridgePoint;
    p -= m_buffer.GetOrigin();
    p += GetBridgeRect().TopLeft();
    const LCoordinateBridge* parent = GetParentBridge();
    return parent ? parent->PointToWindow(p) : p;
}

LCoordinateBridge* LPaneOffScreen::GetParentBridge() const
{
    // The base version gives the bridge above. The override returns this pane, so PointToLocal
    // would call itself without end.
    return LPane::GetCoordinateBridge();
}

bool LPaneOffScreen::KeepsHover(CPoint)
{
    return false;
}
