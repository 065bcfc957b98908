#include "recorder/RcdrConnGeneration.h"

#include <atomic>

namespace {
// Constant-initialised: usable in any static order.
constinit std::atomic<DWORD> Generation{1};
}  // namespace

std::mutex& RcdrConnGenerationLock()
{
    // Never destroyed: the list worker may still check while statics go.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

DWORD GetRcdrConnGeneration()
{
    return Generation.load(std::memory_order_acquire);
}

void NextRcdrConnGeneration()
{
    std::lock_guard<std::mutex> lock(RcdrConnGenerationLock());
    Generation.fetch_add(1, std::memory_order_acq_rel);
}
