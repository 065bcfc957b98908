// Start-up of the benchmarks: before any benchmark, on the main thread.
#include "tests/support/RcdrTestStartup.h"

namespace {
[[maybe_unused]] const bool s_started = rcdrtest::StartUp();
}  // namespace
