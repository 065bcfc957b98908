// A refusal blink an earlier test started (its countdown runs on elapsed
// time) run out, so that a test can tell whether it started one itself.
#pragma once

#include "platform/testclock.h"
#include "recorder/LEDBlink.h"

namespace apptest {

inline void RunOutRefusalBlink()
{
    const bool wasTestClock = PlatformTestClockOn();
    if (!wasTestClock)
        PlatformUseTestClock(true);
    GetHelmLockManager().OnPeriodical();   // takes this clock's time
    PlatformAdvanceClock(CHelmLockManager::REFUSAL_BLINK_MS + 100);
    GetHelmLockManager().OnPeriodical();
    if (!wasTestClock)
        PlatformUseTestClock(false);
}

}  // namespace apptest
