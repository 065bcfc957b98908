// The skin resource tests start the GUI headless on the pinned screen and GDI+, as the
// application does, before GoogleTest runs.
#include "platform/gdiplus.h"
#include "platform/gui.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    PlatformStartGui(argc, argv);
    ULONG_PTR token = 0;
    const Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    const int result = RUN_ALL_TESTS();
    Gdiplus::GdiplusShutdown(token);
    PlatformStopGui();
    return result;
}
