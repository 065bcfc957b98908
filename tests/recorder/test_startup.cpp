// The recorder singletons are built by the start-up, on the UI thread; a use
// before it is a programming error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "recorder/RcdrSingletons.h"

namespace {

TEST(RcdrStartup, SingletonsAreBuiltBeforeTheFirstTestAndAnEarlyUseIsReported)
{
    EXPECT_TRUE(RcdrSingletonsBuilt());
    // A program of its own, where nothing has built them yet.
    const int status = std::system(OSTREL_STARTUP_HELPER);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
