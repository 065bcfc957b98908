// Widget tests paint through the platform's GUI: start it headless on the
// pinned screen, build the recorder singletons and register the fixture
// skins before GoogleTest runs.
#include <gtest/gtest.h>

#include "panes/LImageData.h"
#include "platform/gui.h"
#include "meter_fixture.h"
#include "tests/support/RcdrTestStartup.h"
#include "widgets_fixture.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    PlatformStartGui(argc, argv);
    rcdrtest::StartUp();   // the lists and the transport bar follow the recorder
    widgets_test::RegisterFixtureSkins();
    meter_fixture::RegisterMeterImages();
    int result = 0;
    {
        LGDIPlus gdiplus;
        result = RUN_ALL_TESTS();
        g_imageBank.DeleteAll();
    }
    PlatformStopGui();
    return result;
}
