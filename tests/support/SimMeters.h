// The simulated unit's level meters: while the unit is in remote mode it sends
// its meter values as data sets to 08 00 01 00, two 7-bit bytes per meter
// (the 48 tracks, then monitor left and right; 16383 is full scale).
//
// Composes with any SimRecorder (derived or extended) through its public
// calls only: the values are kept here, frames go out through the unit's
// sender, and a frame is sent only while the unit says it is in remote mode.
// Frames go out when asked (SendFrame) or, once streaming, every period of
// the platform clock (with the test clock on, PlatformAdvanceClock sends them
// on the calling thread).
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/testclock.h"
#include "tests/support/SimRecorder.h"

class SimMeters : private PlatformClockListener {
public:
    static constexpr int kTracks = 48;
    static constexpr int kSlots = kTracks + 2;   // then monitor left, right
    static constexpr uint16_t kFullScale = 16383;

    // The unit must outlive this object.
    explicit SimMeters(SimRecorder& unit);
    ~SimMeters() override;
    SimMeters(const SimMeters&) = delete;
    SimMeters& operator=(const SimMeters&) = delete;

    // Values are kept to 14 bits.
    void SetTrack(int track, uint16_t value);  // 0-47
    void SetMonitor(int side, uint16_t value); // 0 left, 1 right
    void SetAll(uint16_t value);
    uint16_t Value(int slot) const;

    // Slots [first, first + count) as one data set, only in remote mode; true when sent.
    bool SendSlots(int first, int count);
    // All 50 meters.
    bool SendFrame() { return SendSlots(0, kSlots); }
    // A frame every periodMs of the platform clock from now on (0 stops).
    void Stream(uint32_t periodMs);
    // Frames sent so far (by either way).
    int FramesSent() const;

    // The data set that carries values for slots from firstSlot on.
    static SimBytes FrameMessage(uint8_t deviceId, int firstSlot, const uint16_t* values, int count);

private:
    bool NextDueAfter(std::uint64_t now, std::uint64_t* due) override;
    void OnClockAdvanced(std::uint64_t now) override;

    SimRecorder& m_unit;
    mutable std::mutex m_mutex;
    std::array<uint16_t, kSlots> m_values{};
    uint32_t m_period = 0;
    std::uint64_t m_nextDue = 0;
    int m_frames = 0;
};
