// The simulated unit's transport, an extension of SimRecorder: it takes the
// MMC commands (stop, deferred play, record strobe) and the transport requests
// (locate, go to start / end, preview, A-B, play mode, connect), keeps the
// unit's recorder state and reports it as a data set, and reports its position
// as MTC full frames while it runs and as an MMC locate when it jumps (device
// byte 7F in both).
//
// Composing: attach as many extensions to one SimRecorder as a test needs
// (lists, markers, ...); this one takes only the transport requests named
// above and leaves every other code (5, 6, 9, 12, 13, 18-21, 23) to the
// others.
//
// Time: the running position follows a millisecond clock (timeGetTime unless
// another is given). With the test clock on, every PlatformAdvanceClock step
// polls it, so a running unit sends a full frame whenever its frame label
// changed; with the real clock, call Poll.
//
// Positions are kept as the unit does, in absolute ticks of 48 samples within
// one day; the labels are worked out here from the unit's own frame-rate and
// sample-rate parameters (project blocks 7 and 4), independently of the
// program's conversion.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/testclock.h"
#include "tests/support/SimRecorder.h"

class SimTransport : public SimRecorderExt, private PlatformClockListener {
public:
    using ClockFn = std::function<uint32_t()>;
    using Labels = std::array<uint8_t, 4>;  // hours, minutes, seconds, frames

    // The unit's recorder-state values (system-temporary block 22).
    enum : int { kStop = 0, kPlay = 1, kPlayBlink = 2, kRec = 3, kPlayRecBlink = 4, kRecBlink = 5 };

    // Attaches itself to the unit.
    explicit SimTransport(SimRecorder& unit, ClockFn clock = {});
    ~SimTransport() override;
    SimTransport(const SimTransport&) = delete;
    SimTransport& operator=(const SimTransport&) = delete;

    int Status() const;
    bool IsRunning() const;
    // Absolute ticks (as of the last poll while running).
    uint32_t Position() const;
    // Relative to the song start (song block 2).
    uint32_t SongPosition() const;

    // As the unit's own panel would: the recorder state changes and is reported.
    void SetStatus(int status);
    // Jumps to an absolute position and reports it as an MMC locate.
    void Locate(uint32_t ticks);
    // Sends the position as one full frame.
    void SendFullFrame();
    // While running: the position from the clock, a full frame when its label changed.
    void Poll();

    // The unit's labels of an absolute position; its frames-per-second code (0 24, 1 25, 2 29.97
    // drop, 3 30) as the MTC hour byte carries it in bits 5-6.
    Labels LabelsOf(uint32_t ticks) const;
    int RateCode() const;
    uint32_t TicksPerDay() const;
    // The MTC full frame / MMC locate messages of a position.
    SimBytes FullFrameOf(uint32_t ticks) const;
    SimBytes LocateOf(uint32_t ticks) const;

protected:
    void OnTransportRequest(SimRecorder& unit, const uint8_t* data, size_t n) override;
    void OnMmc(SimRecorder& unit, const uint8_t* body, size_t n) override;

private:
    bool NextDueAfter(std::uint64_t, std::uint64_t*) override { return false; }
    void OnClockAdvanced(std::uint64_t) override { Poll(); }

    // The unit's lock held.
    uint32_t NowMs() const;
    uint32_t SampleRate() const;
    int32_t Memory(int area, int block) const;
    void SetMemory(int area, int block, int32_t value);
    void SetStatusLocked(int status);
    void StartRunning();
    void StopRunning();
    uint32_t PositionLocked() const;
    void LocateLocked(uint32_t ticks);

    SimRecorder& m_unit;
    ClockFn m_clock;
    int m_status = kStop;
    bool m_running = false;
    uint32_t m_position = 0;      // absolute ticks while stopped, or where the run started
    uint32_t m_runStartMs = 0;
    Labels m_lastSent{};
    bool m_sentAny = false;
};
