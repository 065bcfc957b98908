// Pane tests paint through the platform's GUI: start it headless on the
// pinned screen before GoogleTest runs.
#include <gtest/gtest.h>

#include "panes/LImageData.h"
#include "platform/gui.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    PlatformStartGui(argc, argv);
    int result = 0;
    {
        LGDIPlus gdiplus;   // as the application object holds it
        result = RUN_ALL_TESTS();
        // Images go before GDI+ and the GUI, as the application does at exit.
        g_imageBank.DeleteAll();
    }
    PlatformStopGui();
    return result;
}
