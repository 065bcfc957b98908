// Application tests paint through the platform's GUI: start it headless on the
// pinned screen, and build the recorder singletons on this (the UI) thread, as
// the program's start-up does, before GoogleTest runs.
#include <gtest/gtest.h>

#include "panes/LImageData.h"
#include "platform/gui.h"
#include "tests/support/RcdrTestStartup.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    PlatformStartGui(argc, argv);
    rcdrtest::StartUp();
    const int result = RUN_ALL_TESTS();
    g_imageBank.DeleteAll();
    PlatformStopGui();
    return result;
}
