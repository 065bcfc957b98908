#include "platform/main/program_main.h"

#include "platform/afxwin_app.h"
#include "platform/gdi_qt.h"

#include <QApplication>

#include <cstdlib>

int PlatformProgramMain(int argc, char** argv)
{
    // The skin is drawn pixel for pixel: no scaling unless asked for.
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
    // Qt's own event loop instead of glib's: the main window's 10 ms timer
    // wakes the loop a hundred times a second, and glib's bookkeeping of its
    // sources around each poll costs more than the timer's own dispatch.
    ::setenv("QT_NO_GLIB", "1", 1);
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
