/*
 * Defines the main menu, the accelerators and the strings as constant tables and hands them to the
 * platform layer. RegisterAppResources wraps them in static objects, so a second call changes
 * nothing. The menu, the accelerators and one of the strings share the id IDR_MAINFRAME.
 */
#include "app/AppResources.h"

#include <iterator>

#include "app/AppCommands.h"
#include "platform/afxwin_app.h"

namespace {

const PlatformStringRow kStrings[] = {
    {IDP_OLE_INIT_FAILED, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {IDR_MAINFRAME, "Ostrel Helm"},
};

// The rows are a flattened tree: an MF_POPUP row opens a submenu, and the rows after it belong to
// it up to the one with MF_END. The last popup carries MF_END too, so a row added at the end of a
// submenu or of the bar must take that flag over.
const PlatformMenuRow kMainMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_FILE_LOAD_TEMPLATE, "Load Template..."},
    {MF_STRING, ID_FILE_SAVE_TEMPLATE, "Save as Template..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_EXPORT_TRACK_NAME, "Export Track Name..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_PROJECT_SETTINGS, "Project Settings..."},
    {MF_STRING, ID_FILE_MONITOR_SETTINGS, "Monitor/Solo Settings..."},
    {MF_STRING, ID_FILE_METER_SETTINGS, "Meter Settings..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, ID_FILE_QUIT, "Quit Ostrel Helm\tCTRL+Q"},
    {MF_POPUP, 0, "&Edit"},
    {MF_STRING, ID_EDIT_INITIALIZE, "Initialize..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, ID_EDIT_MARKER, "Marker..."},
    {MF_POPUP, 0, "Track"},
    {MF_STRING | MF_END, ID_TRACK_AUTO_MAP, "Auto Map..."},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_STRING | MF_END, ID_HELP_ABOUT, "&About Ostrel Helm..."},
};

// ID_APP_EXIT is the framework's standard id with the number of ID_FILE_QUIT, 57665, so Ctrl+Q and
// the Quit item arrive as the same command.
const ACCEL kMainAccel[] = {
    {FVIRTKEY | FCONTROL, 'C', static_cast<WORD>(ID_EDIT_COPY)},
    {FVIRTKEY | FCONTROL, VK_INSERT, static_cast<WORD>(ID_EDIT_COPY)},
    {FVIRTKEY | FCONTROL, 'X', static_cast<WORD>(ID_EDIT_CUT)},
    {FVIRTKEY | FSHIFT, VK_DELETE, static_cast<WORD>(ID_EDIT_CUT)},
    {FVIRTKEY | FCONTROL, 'V', static_cast<WORD>(ID_EDIT_PASTE)},
    {FVIRTKEY | FSHIFT, VK_INSERT, static_cast<WORD>(ID_EDIT_PASTE)},
    {FVIRTKEY | FCONTROL, 'Z', static_cast<WORD>(ID_EDIT_UNDO)},
    {FVIRTKEY | FALT, VK_BACK, static_cast<WORD>(ID_EDIT_UNDO)},
    {FVIRTKEY, VK_F6, static_cast<WORD>(ID_NEXT_PANE)},
    {FVIRTKEY | FSHIFT, VK_F6, static_cast<WORD>(ID_PREV_PANE)},
    {FVIRTKEY | FCONTROL, 'Q', static_cast<WORD>(ID_APP_EXIT)},
};

}  // namespace

void RegisterAppResources()
{
    static const PlatformStringTable strings(kStrings);
    static const PlatformMenuResource menu({IDR_MAINFRAME, kMainMenu, static_cast<int>(std::size(kMainMenu))});
    static const PlatformAccelResource accel({IDR_MAINFRAME, kMainAccel, static_cast<int>(std::size(kMainAccel))});
}
