#include "platform/main/program_main.h"

#include "platform/afxwin_app.h"
#include "platform/gdi_qt.h"

#include <QApplication>

#include <cstdlib>

int PlatformProgramMain(int argc, char** argv)
{
    // The skin is drawn pixel for pixel: no scaling unless asked for.
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
    int code = 0;
    {
        QApplication qapp(argc, argv);
        PlatformSetProgramName(argc > 0 ? argv[0] : nullptr);
        code = PlatformRunApp(AfxGetApp());
        // Fonts and images of the GDI layer go before the application object.
        PlatformReleaseGdiQtObjects();
    }
    return code;
}
