// The simulated unit's song step, an extension of SimRecorder next to
// SimLists: transport requests 12 (previous song) and 13 (next song) load the
// neighbour of the loaded song, as the unit's own song keys do, and report it
// with the song-list counters and a song dump. Nothing happens at either end
// of the list. Every other request is left to the other extensions.
#pragma once

#include <vector>

#include "tests/support/SimLists.h"

class SimSongStep : public SimRecorderExt {
public:
    // Attaches itself to the unit; the lists must outlive it.
    SimSongStep(SimRecorder& unit, SimLists& lists);
    ~SimSongStep() override;
    SimSongStep(const SimSongStep&) = delete;
    SimSongStep& operator=(const SimSongStep&) = delete;

    // The steps received (-1, +1), in order, whether they moved or not.
    std::vector<int> Steps() const;

protected:
    void OnTransportRequest(SimRecorder& unit, const uint8_t* data, size_t n) override;

private:
    SimRecorder& m_unit;
    SimLists& m_lists;
    std::vector<int> m_steps;
};
