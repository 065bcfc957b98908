// The simulated unit's track-parameter message (project control 24): the
// output patch of every track, two 7-bit bytes each (7F 7F: none), stored in
// the track area and echoed as data sets, as the unit does.
#pragma once

#include <array>
#include <vector>

#include "tests/support/SimRecorder.h"

class SimTrackPrm : public SimRecorderExt {
public:
    static constexpr int kTracks = 48;
    static constexpr uint8_t kCode = 24;

    explicit SimTrackPrm(SimRecorder& unit);
    ~SimTrackPrm() override;
    SimTrackPrm(const SimTrackPrm&) = delete;
    SimTrackPrm& operator=(const SimTrackPrm&) = delete;

    // The output patches of each message received, in order (-1 none).
    std::vector<std::array<int, kTracks>> Received() const;
    // Messages whose operands were not 02 00 00 00 00 00 and 96 patch bytes.
    int Malformed() const;

    void OnProjectControl(SimRecorder& unit, uint8_t code, const uint8_t* operands, size_t n) override;

private:
    SimRecorder& m_unit;
    std::vector<std::array<int, kTracks>> m_received;
    int m_malformed = 0;
};
