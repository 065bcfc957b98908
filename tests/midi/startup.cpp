// Start-up of the MIDI tests (the simulated recorder uses the recorder layer): before any test, on the main thread.
#include "tests/support/RcdrTestStartup.h"

namespace {
[[maybe_unused]] const bool s_started = rcdrtest::StartUp();
}  // namespace
