// Start-up of the recorder tests: before any test, on the main thread.
#include "tests/support/RcdrTestStartup.h"

namespace {
[[maybe_unused]] const bool s_started = rcdrtest::StartUp();
}  // namespace
