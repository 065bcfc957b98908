// The marker manager: the list of markers in use, rebuilt on its periodical
// when something marked it dirty. Received marker data, song dumps and the
// offline reset mark it from any thread.
#pragma once

#include <atomic>

#include "platform/windef.h"

class CMarkerManager {
public:
    CMarkerManager() = default;
    CMarkerManager(const CMarkerManager&) = delete;
    CMarkerManager& operator=(const CMarkerManager&) = delete;

    // The marker list changed (any thread).
    void SetDirty() { m_dirty.store(1, std::memory_order_relaxed); }
    bool IsDirty() const { return m_dirty.load(std::memory_order_relaxed) != 0; }
    // Reads and clears: the rebuild clears before it reads the model, so a change during the rebuild
    // leads to one more.
    bool TakeDirty() { return m_dirty.exchange(0, std::memory_order_relaxed) != 0; }

private:
    std::atomic<BYTE> m_dirty{1};  // set at start
};

CMarkerManager& GetMarkerManager();
