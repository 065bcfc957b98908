// The program's main: the Qt application, then the application object's
// start-up, loop and exit.
#include "platform/afxwin_app.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    PlatformSetProgramName(argc > 0 ? argv[0] : nullptr);
    return PlatformRunApp(AfxGetApp());
}
