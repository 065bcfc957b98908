// The simulated unit's markers, project save and status values, an extension
// of SimRecorder.
//
// Markers: the transport requests SET (5: a new marker at the play position,
// on the lowest free number), CLEAR (6: the last marker at or before the play
// position) and UPDATE (23 with a marker number: that marker to the play
// position), each reported as data sets of the marker's parameters. The
// program's own marker writes (names, positions, in-use) are stored and
// echoed by the unit core.
//
// Saving: project control 3 is counted; SimLists, which answers every project
// control, clears the edit flag (reported when it was set) when the save succeeds.
//
// Status: the system-temporary values the information panes show (clock
// lock, port links, remaining time, recording tracks, free-space factors,
// disk load, edit flag), set and reported as the unit's panel would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/SimRecorder.h"

class SimTransport;

class SimUnitState : public SimRecorderExt {
public:
    static constexpr int kMarkers = 100;
    // System-temporary blocks.
    enum : int {
        kFreeFactor1 = 4, kFreeFactor2 = 5, kFreeFactor3 = 7, kPortLink = 8, kClockLock = 13,
        kRemainTime = 19, kRecTracks = 21, kDiskLoad = 23, kEditFlag = 28,
    };

    // Attaches itself; the play position comes from the transport (0 without one).
    explicit SimUnitState(SimRecorder& unit, const SimTransport* transport = nullptr);
    ~SimUnitState() override;
    SimUnitState(const SimUnitState&) = delete;
    SimUnitState& operator=(const SimUnitState&) = delete;

    // A status value (element 0; port for the port records), stored and reported.
    void SetStatus(int block, int32_t value, int port = 0);
    int32_t Status(int block, int port = 0) const;

    // A marker as the unit's panel would set it, reported; in use.
    void SetMarker(int number, uint32_t ticks, const std::string& name);
    bool MarkerInUse(int number) const;
    uint32_t MarkerPosition(int number) const;
    std::string MarkerName(int number) const;

    // Transport requests 5, 6 and 23 received, in order; project saves.
    std::vector<int> MarkerRequests() const;
    int SaveCount() const;

protected:
    void OnTransportRequest(SimRecorder& unit, const uint8_t* data, size_t n) override;
    void OnProjectControl(SimRecorder& unit, uint8_t code, const uint8_t* operands, size_t n) override;

private:
    // The unit's lock held.
    uint32_t PlayPosition() const;
    int32_t MarkerValueLocked(int number, int block) const;
    void SetMarkerValueLocked(int number, int block, int32_t value);
    void SetStatusLocked(int block, int32_t value, int port);
    void ReportMarkerLocked(int number);

    SimRecorder& m_unit;
    const SimTransport* m_transport;
    std::vector<int> m_requests;
    int m_saves = 0;
};
