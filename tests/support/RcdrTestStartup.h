// What the program's start-up does before anything else, for the test and
// benchmark programs: programming errors stop the run, and the recorder
// singletons are built on the main thread (the UI thread of the tests).
#pragma once

#include <cstdio>
#include <cstdlib>

#include "foundation/LCheck.h"
#include "recorder/RcdrSingletons.h"

namespace rcdrtest {

inline void StopOnProgrammingError(const char* what)
{
    std::fprintf(stderr, "programming error: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

inline bool StartUp()
{
    LSetProgrammingErrorHandler(&StopOnProgrammingError);
    RcdrBuildSingletons();
    return true;
}

}  // namespace rcdrtest
