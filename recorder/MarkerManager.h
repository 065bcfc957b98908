// The marker manager: the markers in use of the current song, sorted by
// position, each with its frame count in the project's time code. It rebuilds
// the list on its 300 ms periodical when something marked it dirty and tells
// its listeners. Received marker data, song dumps and the offline reset mark
// it from any thread; everything else runs on the UI thread.
#pragma once

#include <atomic>

#include "foundation/LObjLinker.h"
#include "foundation/LPeriodical.h"
#include "foundation/LVariString.h"
#include "platform/windef.h"
#include "recorder/PrmBindings.h"
#include "recorder/PrmID.h"

constexpr double MARKER_PERIOD_MS = 300.0;

// Told after every rebuild (UI thread). Joins the tail of the manager's list
// when built and leaves it when destroyed.
class CMarkerListener : public LObjLinker<CMarkerListener> {
public:
    CMarkerListener();
    CMarkerListener(const CMarkerListener&) = delete;
    CMarkerListener& operator=(const CMarkerListener&) = delete;
    ~CMarkerListener() override;

    virtual void OnMarkerChanged() {}
};

class CMarkerManager : public LHMIPeriodical, public CPrmListener {
public:
    struct Entry {
        LONG number;     // marker number 0-99
        DWORD position;  // ticks from the song start
        DWORD frames;    // frame count of the absolute position
    };

    CMarkerManager();
    CMarkerManager(const CMarkerManager&) = delete;
    CMarkerManager& operator=(const CMarkerManager&) = delete;
    ~CMarkerManager() override;

    // The main window's creation: frame counts follow the project frame rate.
    void Bind();

    LONG GetMarkerCount() const { return m_count; }
    // The list index of the marker number, -1 when it is not in the list.
    LONG FindIndex(LONG number) const;
    // 0 outside the list.
    DWORD GetPosition(LONG index) const;
    // -1 outside the list.
    LONG GetNumber(LONG index) const;
    // 0 outside the list.
    DWORD GetFrames(LONG index) const;
    // The marker's name from the model, trailing white space removed; empty outside the list.
    LVariString GetName(LONG index) const;
    // The last marker at or before the transport's current position (by frame count); -1 when none.
    LONG GetIndexAtSongPosition() const;

    // Through the transmitting read/write object (sent to the unit while online); only the lock's
    // refusal blink while the lock switch is on.
    void ClearMarker(LONG index);
    // The entry takes the position at once, whatever the write did.
    void SetPosition(DWORD position, LONG index);

    // The marker list changed (any thread). Release: the rebuild that takes
    // the mark sees the values written before it.
    void SetDirty() { m_dirty.store(1, std::memory_order_release); }
    bool IsDirty() const { return m_dirty.load(std::memory_order_acquire) != 0; }
    // Reads and clears: the rebuild clears before it reads the model, so a change during the rebuild
    // leads to one more.
    bool TakeDirty() { return m_dirty.exchange(0, std::memory_order_acquire) != 0; }

    // Every 300 ms: when dirty, rebuild and tell the listeners.
    void OnPeriodical() override;
    void Rebuild();
    // The frame counts again (the frame rate changed).
    void OnPrmChanged() override;

    LObjLinkerAnchor& GetListeners() { return m_listeners; }

protected:
    void Sort();

private:
    LObjLinkerAnchor m_listeners;
    Entry m_entries[RCDR_MARKERS] = {};
    LONG m_count = 0;
    std::atomic<BYTE> m_dirty{1};  // set at start
};

CMarkerManager& GetMarkerManager();
