/*
 * Answers whether a menu command is enabled by looking its id up in one table and testing the rule
 * found there against the online state or the lock switch, both passed in by the caller.
 */
#include "app/AppCommands.h"

#include "recorder/RcdrOnlineState.h"

const AppCommandRow AppCommandTable[] = {
    {ID_FILE_LOAD_TEMPLATE, AppCmdEnable::Always},   // refused by the lock when chosen, not greyed
    {ID_FILE_SAVE_TEMPLATE, AppCmdEnable::Always},
    {ID_FILE_EXPORT_TRACK_NAME, AppCmdEnable::Always},
    {ID_FILE_PROJECT_SETTINGS, AppCmdEnable::Online},
    {ID_FILE_MONITOR_SETTINGS, AppCmdEnable::Online},
    {ID_FILE_METER_SETTINGS, AppCmdEnable::Always},
    {ID_FILE_QUIT, AppCmdEnable::Always},
    {ID_EDIT_INITIALIZE, AppCmdEnable::LockOff},
    {ID_EDIT_MARKER, AppCmdEnable::Online},
    {ID_TRACK_AUTO_MAP, AppCmdEnable::Online},
    {ID_HELP_ABOUT, AppCmdEnable::Always},
    {ID_ONLINE, AppCmdEnable::Offline},
    {ID_OFFLINE, AppCmdEnable::Online},
};
const int AppCommandCount = static_cast<int>(sizeof AppCommandTable / sizeof AppCommandTable[0]);

AppCmdEnable AppCommandEnableOf(UINT id)
{
    for (const AppCommandRow& row : AppCommandTable)
        if (row.id == id)
            return row.enable;
    // An id with no row counts as enabled, so a command that must be greyed needs a row of its
    // own.
    return AppCmdEnable::Always;
}

bool AppCommandEnabled(UINT id, LONG onlineState, bool lockOn)
{
    switch (AppCommandEnableOf(id)) {
    // Both state rules test for equality, so a state that is neither ONLINE_OFFLINE nor
    // ONLINE_ONLINE would disable the Offline and the Online commands alike.
    case AppCmdEnable::Offline: return onlineState == ONLINE_OFFLINE;
    case AppCmdEnable::Online: return onlineState == ONLINE_ONLINE;
    case AppCmdEnable::LockOff: return !lockOn;
    case AppCmdEnable::Always: break;
    }
    return true;
}
