// Which connection to the unit data belongs to. Every close of the connection
// starts a new generation; a completed dump remembers the generation it arrived
// in, and the list worker applies it only while that generation is current, so
// a dump of a closed connection never lands after the offline reset.
#pragma once

#include "platform/windef.h"

// Any thread.
DWORD GetRcdrConnGeneration();

// UI thread, after the input port has closed: later dumps of the old
// connection are dropped. Waits while one is being applied.
void NextRcdrConnGeneration();

// Runs apply while generation is current, holding off NextRcdrConnGeneration
// until it returns; false (nothing run) for an older generation.
template <class Fn>
bool RunInRcdrConnGeneration(DWORD generation, Fn&& apply);

// ---- implementation ----

#include <mutex>

std::mutex& RcdrConnGenerationLock();

template <class Fn>
bool RunInRcdrConnGeneration(DWORD generation, Fn&& apply)
{
    std::lock_guard<std::mutex> lock(RcdrConnGenerationLock());
    if (generation != GetRcdrConnGeneration())
        return false;
    apply();
    return true;
}
