/*
 * Scales the song position and the markers to pixels of the transport bar, and turns drags, double
 * clicks and shortcut keys into commands. The bar, the flags and the counter keep the values
 * behind their last picture; a listener call recomputes them and asks for a redraw only when they
 * differ. Painting uses the kept values. The tracker works the other way, from a pointer x back to
 * ticks.
 */
#include "app/TimeBar.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/AppEntries.h"
#include "app/OstrelHelmApp.h"
#include "panes/LGraphPort.h"
#include "panes/LPaneRoot.h"
#include "panes/LTextFont.h"
#include "recorder/LEDBlink.h"

// ---- tracker ---------------------------------------------------------------------------

CPaneTimeTracker::CPaneTimeTracker(LDataStream& stream, LPane* parent) : LPane(stream, parent), LMouseHandler(this)
{
    m_length.SetPrm(PrmKeyOf(PRMID_SONG_LENGTH));
}

DWORD CPaneTimeTracker::TicksAt(LONG x)
{
    // A captured drag can leave the track on either side; the clamp holds it between tick 0 and
    // the song length.
    const LONG along = std::clamp<LONG>(x - m_trackX, 0, m_trackWidth);
    const std::int64_t length = m_length.GetValue();
    // The product is taken in 64 bits, because a long song's ticks times 200 can exceed 32. With a
    // length of 1000, 50 pixels along a 200-pixel track gives 1000 * 50 / 200 = 250.
    return static_cast<DWORD>(length * along / m_trackWidth);
}

bool CPaneTimeTracker::OnLButtonDown(UINT, CPoint)
{
    // With a song length of 0 every x would locate to tick 0, so the press is refused before a
    // capture is requested.
    if (GetHelmLockManager().IsLocked(true) || m_length.GetValue() < 1)
        return false;
    RequestCapture();
    return true;
}

void CPaneTimeTracker::OnCaptureStart(UINT flags, CPoint pressPoint) { OnCaptureMove(flags, pressPoint); }

void CPaneTimeTracker::OnCaptureMove(UINT, CPoint point) { TrnsLocate(TicksAt(point.x)); }

// ---- bar -------------------------------------------------------------------------------

CPaneTimeBar::CPaneTimeBar(LDataStream& stream, LPane* parent) : LPane(stream, parent) {}

void CPaneTimeBar::OnCreated(LDataStream& stream)
{
    LPane::OnCreated(stream);
    if (LPaneRoot* root = GetRoot())
        root->AddKeyHandler(this);
    m_barEnd = BarEnd(GetTransportCtrl().GetSongPosition(), static_cast<DWORD>(m_length.GetValue()), GetWidth());
}

// Length 0 is tested first, which keeps it out of the division and fills nothing whatever the
// position. Between the ends the result rounds down: position 250 of 1000 in a width of 200 ends
// at 50.
LONG CPaneTimeBar::BarEnd(DWORD position, DWORD length, LONG width)
{
    if (length == 0)
        return 0;
    if (position > length)
        return -1;
    if (position == length)
        return width;
    return static_cast<LONG>(static_cast<std::uint64_t>(position) * static_cast<std::uint64_t>(width) / length);
}

void CPaneTimeBar::OnPrmChanged()
{
    const LONG end = BarEnd(GetTransportCtrl().GetSongPosition(), static_cast<DWORD>(m_length.GetValue()), GetWidth());
    if (end == m_barEnd)
        return;
    m_barEnd = end;
    RedrawLater();
}

void CPaneTimeBar::Paint(LGraphPort* port)
{
    CRect rest = GetLocalRect();
    if (m_barEnd > 0) {
        CRect filled = rest;
        filled.right = std::min(rest.right, rest.left + m_barEnd);
        port->FillSolidRect(filled, FILL_COLOR);
        rest.left = filled.right;
    }
    if (!rest.IsRectEmpty())
        port->FillSolidRect(rest, REST_COLOR);
}

bool CPaneTimeBar::OnKeyDown(LONG& key)
{
    switch (GetKeyCode(key)) {
    case LKEY_ENTER:
        TrnsPlay();
        return true;
    case LKEY_CHAR + ' ':
        TrnsPlayStop();
        return true;
    case LKEY_CHAR + '*':
        TrnsRec();
        return true;
    case LKEY_CHAR + '0':
        TrnsStop();
        return true;
    default:
        return false;
    }
}

// ---- marker flags ----------------------------------------------------------------------

CPaneMarkerFlags::CPaneMarkerFlags(LDataStream& stream, LPane* parent) : LPaneImage(stream, parent, IMAGE_ID)
{
    const LImageData* back = GetImageRef().GetImage();
    const LONG width = back ? back->GetWidth() : 0;
    // The last x at which a whole flag still fits on the background: 210 wide with a 10-wide flag
    // gives 200. Without an image the count is 1.
    m_count = std::max<LONG>(1, width - m_flag.GetFrameSize().cx);
    m_flags.assign(static_cast<size_t>(m_count) + 1, 0);
    m_previous = m_flags;
    Recompute();
}

bool CPaneMarkerFlags::Recompute()
{
    m_previous = m_flags;
    const LONG previousX = m_currentX;
    std::fill(m_flags.begin(), m_flags.end(), BYTE{0});
    m_currentX = -1;

    const auto length = static_cast<std::uint64_t>(static_cast<DWORD>(m_length.GetValue()));
    const DWORD position = GetTransportCtrl().GetSongPosition();
    // A position past the displayed length clears all flags and the current one, as a length of 0
    // does.
    if (length != 0 && length >= position) {
        const CMarkerManager& markers = GetMarkerManager();
        const auto xOf = [&](DWORD p) { return static_cast<size_t>(p * static_cast<std::uint64_t>(m_count) / length); };
        for (LONG i = 0; i < markers.GetMarkerCount(); ++i) {
            const DWORD p = markers.GetPosition(i);
            // A marker at or past the end is left out, which keeps the index below m_count.
            // Markers that round to the same pixel share one flag.
            if (p < length)
                m_flags[xOf(p)] = 1;
        }
        const LONG current = markers.GetIndexAtSongPosition();
        if (current >= 0 && markers.GetPosition(current) < length)
            m_currentX = static_cast<LONG>(xOf(markers.GetPosition(current)));
    }
    // The current marker can change while the set of flags stays the same, so both are compared.
    return m_currentX != previousX || m_flags != m_previous;
}

void CPaneMarkerFlags::OnPrmChanged()
{
    if (Recompute())
        RedrawLater();
}

void CPaneMarkerFlags::Paint(LGraphPort* port)
{
    LPaneImage::Paint(port);
    for (LONG x = 0; x <= m_count; ++x) {
        if (m_flags[static_cast<size_t>(x)]) {
            const CPoint at(x, 0);
            m_flag.DrawFrame(port, 0, &at);
        }
    }
    // Drawn after the loop so that frame 1 covers frame 0 at the same x.
    if (m_currentX != -1) {
        const CPoint at(m_currentX, 0);
        m_flag.DrawFrame(port, 1, &at);
    }
}

// ---- marker counter --------------------------------------------------------------------

CPaneMarkerInfo::CPaneMarkerInfo(LDataStream& stream, LPane* parent)
    : LPaneImage(stream, parent, IMAGE_ID), LMouseHandler(this)
{
    m_index = GetMarkerManager().GetIndexAtSongPosition();
    m_count = GetMarkerManager().GetMarkerCount();
}

void CPaneMarkerInfo::Update()
{
    const LONG index = GetMarkerManager().GetIndexAtSongPosition();
    const LONG count = GetMarkerManager().GetMarkerCount();
    if (index == m_index && count == m_count)
        return;
    m_index = index;
    m_count = count;
    RedrawLater();
}

void CPaneMarkerInfo::FormatText(char* text, size_t size) const
{
    // The index counts from 0 and is shown from 1: index 0 of 12 markers reads "001/012".
    if (m_index >= 0)
        std::snprintf(text, size, "%03d/%03d", static_cast<int>(m_index + 1), static_cast<int>(m_count));
    else
        std::snprintf(text, size, "000/%03d", static_cast<int>(m_count));
}

void CPaneMarkerInfo::Paint(LGraphPort* port)
{
    LPaneImage::Paint(port);
    char text[24];
    FormatText(text, sizeof text);
    LGPFontSaver font(port);
    port->SetFont(&WinFontTahoma10);
    port->SetColors(TEXT_COLOR, static_cast<COLORREF>(-1));
    port->MoveToBaseline(50, 9);
    port->DrawText(text);
}

bool CPaneMarkerInfo::OnLButtonDblClk(UINT, CPoint)
{
    if (AppEntries().marker)
        AppEntries().marker();
    return false;
}
