/*
 * Connects the dialogs to the application by running their installers and filling the
 * unit-selection entry itself, so callers of an entry need no dialog header.
 */
#include "app/AppDialogs.h"

#include "app/AppEntries.h"
#include "app/DlgInitAbout.h"
#include "app/DlgMessage.h"
#include "app/DlgOnline.h"
#include "app/DlgProjectSettings.h"
#include "app/SongList.h"
#include "app/Templates.h"

void InstallDialogEntries()
{
    InstallMessageBoxEntries();
    AppEntries().unitSelection = [] { ShowOnlineDialog(); };
    InstallInitAboutEntries();
    InstallSongListEntries();
    InstallTemplateEntries();
    InstallSettingsDialogEntries();
}
