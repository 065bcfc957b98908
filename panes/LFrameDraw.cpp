/*
 * Paints frames from nine-part bank images, and the panes that use them as background. A painter
 * holds an image id, insets and a flag until its first draw, when EnsureImage makes the image
 * reference that later draws reuse. A frame pane lets its painter cover the whole local rectangle,
 * then runs its draw script from the client corner, so the script's output lies over the frame.
 */
#include "panes/LFrameDraw.h"

#include "panes/LDrawScript.h"
#include "panes/LGraphPort.h"
#include "panes/LImageData.h"
#include "panes/LScriptBuilder.h"

// Constant-initialised, so other static constructors can use the painters; the bank is not touched
// until EnsureImage runs.
constinit LFrameDraw9p g_frameMainBack(178, 0, 0, 0, 0);
constinit LFrameDraw9p g_frameMainPanel(180, 2, 2, 2, 2);
constinit LFrameDraw9p g_frameDlgBack(177, 0, 0, 0, 0);
constinit LFrameDraw9p g_frameDlgList(179, 2, 2, 2, 2);

// ---------------------------------------------------------------------------
// LFrameDraw9p

LFrameDraw9p::~LFrameDraw9p()
{
    delete m_ref;
}

void LFrameDraw9p::EnsureImage()
{
    if (m_ref)
        return;
    m_ref = new LImageDataRef(m_imageId, 0);
    // The reference can come back without an image; the draw methods then paint nothing.
    if (m_prepare && m_ref->GetImage())
        m_ref->GetImage()->Prepare();
}

void LFrameDraw9p::SetPrepare()
{
    m_prepare = 1;
    // Works before or after the first draw: without a reference yet, the flag makes EnsureImage do
    // the preparing.
    if (m_ref && m_ref->GetImage())
        m_ref->GetImage()->Prepare();
}

void LFrameDraw9p::DrawFrame(LGraphPort* port, const RECT& rect)
{
    EnsureImage();
    if (LImageData* image = m_ref->GetImage())
        LGPDrawImage9Frame(port, image, rect);
}

void LFrameDraw9p::DrawFill(LGraphPort* port, const RECT& rect)
{
    EnsureImage();
    if (LImageData* image = m_ref->GetImage())
        LGPDrawImage9Fill(port, image, rect);
}

// ---------------------------------------------------------------------------
// Frame panes

LPaneFrameDraw::LPaneFrameDraw(LDataStream& stream, LPane* parent) : LPane(stream, parent)
{
    m_painter = ReadScriptPtr<LFrameDraw*>(stream);
    m_drawScript = ReadScriptPtr<const BYTE*>(stream);
}

LPaneFrameDraw::LPaneFrameDraw(LPane* parent, const RECT& rect, LFrameDraw* painter, const void* drawScript)
    : LPane(parent, rect), m_painter(painter), m_drawScript(drawScript)
{
}

CRect LPaneFrameDraw::GetClientRect() const
{
    CRect client = GetLocalRect();
    if (m_painter) {
        CRect insets;
        m_painter->GetInsets(insets);
        // Insets of 2 turn (0, 0, 100, 50) into (2, 2, 98, 48).
        client.DeflateRect(&insets);
    }
    return client;
}

void LPaneFrameDraw::Paint(LGraphPort* port)
{
    PaintWith(port, false);
}

void LPaneFrameDraw::PaintWith(LGraphPort* port, bool fill)
{
    if (m_painter) {
        if (fill)
            m_painter->DrawFill(port, GetLocalRect());
        else
            m_painter->DrawFrame(port, GetLocalRect());
    }
    const CPoint at = GetClientRect().TopLeft();
    LDrawScript::DrawScriptAt(port, GetDrawScript(), &at);
}
