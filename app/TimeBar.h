// The transport bar's song-position panes: the drag area that locates the
// unit, the progress bar (which also takes the bar's shortcut keys), a flag
// for every marker and the marker counter. Song-relative ticks are scaled to
// a track of 200 pixels. UI thread only.
#pragma once

#include <vector>

#include "panes/LKeyManager.h"
#include "panes/LMouseHandler.h"
#include "panes/LPaneStd.h"
#include "recorder/MarkerManager.h"
#include "recorder/TransportCtrl.h"

// Locates the unit while the pointer drags over it; the flags and the bar
// are its children.
class CPaneTimeTracker : public LPane, public LMouseHandler {
public:
    static constexpr LONG TRACK_WIDTH = 200;

    CPaneTimeTracker(LDataStream& stream, LPane* parent);

    bool OnLButtonDown(UINT flags, CPoint point) override;
    void OnCaptureStart(UINT flags, CPoint pressPoint) override;
    void OnCaptureMove(UINT flags, CPoint point) override;

    // The song-relative ticks a pointer x locates to.
    DWORD TicksAt(LONG x);

private:
    LONG m_trackX = 0;
    LONG m_trackWidth = TRACK_WIDTH;
    CPrmListener m_length;   // the plain song length
};

// The filled part shows the play position within the displayed song length.
class CPaneTimeBar : public LPane, public LPrmListener, public LKeyHandler, public CTransportTimeListener {
public:
    static constexpr COLORREF FILL_COLOR = RGB(184, 218, 255);
    static constexpr COLORREF REST_COLOR = RGB(73, 87, 102);

    CPaneTimeBar(LDataStream& stream, LPane* parent);

    void OnCreated(LDataStream& stream) override;
    void Paint(LGraphPort* port) override;
    void OnPrmChanged() override;
    void OnTransportTimeChanged() override { OnPrmChanged(); }
    // Enter, space, '*' and '0' run the transport whatever the modifiers.
    bool OnKeyDown(LONG& key) override;

    // 0 nothing filled, -1 past the end, else the filled width.
    static LONG BarEnd(DWORD position, DWORD length, LONG width);
    LONG GetBarEnd() const { return m_barEnd; }

private:
    CPrmListenerSongLength m_length{static_cast<LPrmListener*>(this)};
    LONG m_barEnd = 0;
};

// A dark flag for every marker within the displayed length, the current
// marker's light.
class CPaneMarkerFlags : public LPaneImage, public LPrmListener, public CTransportTimeListener, public CMarkerListener {
public:
    static constexpr LONG IMAGE_ID = 131;
    static constexpr LONG FLAG_IMAGE_ID = 198;

    CPaneMarkerFlags(LDataStream& stream, LPane* parent);

    void Paint(LGraphPort* port) override;
    void OnPrmChanged() override;
    void OnTransportTimeChanged() override { OnPrmChanged(); }
    void OnMarkerChanged() override { OnPrmChanged(); }

    // Recomputes the flags; true when any of them or the current one moved.
    bool Recompute();
    LONG GetFlagCount() const { return m_count; }
    bool IsFlagSet(LONG x) const { return x >= 0 && x <= m_count && m_flags[static_cast<size_t>(x)] != 0; }
    LONG GetCurrentFlagX() const { return m_currentX; }

private:
    LIndexedImageV m_flag{FLAG_IMAGE_ID, 2};
    CPrmListenerSongLength m_length{static_cast<LPrmListener*>(this)};
    LONG m_count;
    std::vector<BYTE> m_flags;
    std::vector<BYTE> m_previous;
    LONG m_currentX = -1;
};

// "current/count" of the markers; a double click opens the marker window.
class CPaneMarkerInfo : public LPaneImage, public CTransportTimeListener, public CMarkerListener, public LMouseHandler {
public:
    static constexpr LONG IMAGE_ID = 132;
    static constexpr COLORREF TEXT_COLOR = RGB(147, 172, 204);

    CPaneMarkerInfo(LDataStream& stream, LPane* parent);

    void Paint(LGraphPort* port) override;
    void OnTransportTimeChanged() override { Update(); }
    void OnMarkerChanged() override { Update(); }
    bool OnLButtonDblClk(UINT flags, CPoint point) override;

    void Update();
    // "%03d/%03d", or "000/%03d" without a current marker.
    void FormatText(char* text, size_t size) const;
    LONG GetIndex() const { return m_index; }
    LONG GetCount() const { return m_count; }

private:
    LONG m_index = -1;
    LONG m_count = 0;
};
