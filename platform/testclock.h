// Test clock: lets tests run simulated time in a few milliseconds.
//
// With the test clock on, timeGetTime() and the multimedia timers follow a
// clock that only PlatformAdvanceClock moves. The real clock is the default.
#pragma once

#include "platform/windef.h"

#include <cstdint>

// Switches the clock. Turning the test clock on sets it to `start`; running
// timers keep their remaining time across the switch either way.
void PlatformUseTestClock(bool on, DWORD start = 100000);
bool PlatformTestClockOn();

// Moves the test clock forward by `ms`, stopping at every due time on the way:
// there the clock reads the due time, every multimedia timer due then runs on
// the timer thread (this call waits for each callback to return), then every
// clock listener's OnClockAdvanced runs on the calling thread. Ends with the
// clock at start + ms. Does nothing with the real clock on or when called
// from a timer callback.
void PlatformAdvanceClock(DWORD ms);

// For timers that live elsewhere (window timers) and must follow the test
// clock. Times are on the clock's 64-bit millisecond line, whose low 32 bits
// are timeGetTime().
class PlatformClockListener {
public:
    virtual ~PlatformClockListener() = default;
    // The earliest time after `now` at which something of this listener is due;
    // false when nothing is.
    virtual bool NextDueAfter(std::uint64_t now, std::uint64_t* due) = 0;
    // The test clock now reads `now`: deliver whatever is due by then.
    virtual void OnClockAdvanced(std::uint64_t now) = 0;
};
void PlatformAddClockListener(PlatformClockListener* listener);
void PlatformRemoveClockListener(PlatformClockListener* listener);

// The clock's 64-bit millisecond reading (test or real).
std::uint64_t PlatformClockNow();

// Test aid: how many threads are inside timeKillEvent waiting for a callback
// of the timer they kill to return.
int PlatformTimerKillsWaiting();
