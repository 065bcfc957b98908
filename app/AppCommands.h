// The program's menu commands and when each is enabled: one table, read by
// the application object's update handlers.
#pragma once

#include "platform/windef.h"

constexpr UINT ID_FILE_LOAD_TEMPLATE = 57601;
constexpr UINT ID_FILE_SAVE_TEMPLATE = 57604;
constexpr UINT ID_FILE_EXPORT_TRACK_NAME = 32779;
constexpr UINT ID_FILE_PROJECT_SETTINGS = 32773;
constexpr UINT ID_FILE_MONITOR_SETTINGS = 32775;
constexpr UINT ID_FILE_METER_SETTINGS = 32774;
constexpr UINT ID_FILE_QUIT = 57665;
constexpr UINT ID_EDIT_INITIALIZE = 32776;
constexpr UINT ID_EDIT_MARKER = 32778;
constexpr UINT ID_TRACK_AUTO_MAP = 32777;
constexpr UINT ID_HELP_ABOUT = 57664;
constexpr UINT ID_ONLINE = 32771;
constexpr UINT ID_OFFLINE = 32772;

enum class AppCmdEnable : BYTE {
    Always,     // no update handler
    Offline,    // only in the offline state
    Online,     // only in the online state
    LockOff,    // only while the lock switch is off
};

struct AppCommandRow {
    UINT id;
    AppCmdEnable enable;
};

extern const AppCommandRow AppCommandTable[];
extern const int AppCommandCount;

// Always for an id not in the table.
AppCmdEnable AppCommandEnableOf(UINT id);
bool AppCommandEnabled(UINT id, LONG onlineState, bool lockOn);
