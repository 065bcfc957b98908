// GUI tests start the application object headless on the pinned screen
// before GoogleTest runs.
#include "platform/gui.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    PlatformStartGui(argc, argv);
    const int result = RUN_ALL_TESTS();
    PlatformStopGui();
    return result;
}
