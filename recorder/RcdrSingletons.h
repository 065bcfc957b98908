// The recorder layer's singletons: built together on the UI thread at
// start-up, in a fixed order, before any port opens or worker runs. A first
// use anywhere else (the MIDI-in thread, the list worker, a static
// initialiser) would build one off the UI thread, racing with what the UI
// thread walks; it is reported as a programming error (LProgrammingError)
// and the object is built then, as a last resort.
#pragma once

#include <atomic>

// Builds every singleton of the layer in order; the first call only. The
// thread that calls it is the UI thread.
void RcdrBuildSingletons();
bool RcdrSingletonsBuilt();

namespace rcdr_detail {
enum : int { NotBuilt, Building, Built };
extern std::atomic<int> g_singletonState;
void ReportEarlyUse(const char* what);
}  // namespace rcdr_detail

// In each singleton's getter, before its object is made.
inline void RcdrCheckSingletonUse(const char* what)
{
    if (rcdr_detail::g_singletonState.load(std::memory_order_acquire) != rcdr_detail::Built)
        rcdr_detail::ReportEarlyUse(what);
}
