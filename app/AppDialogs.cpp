#include "app/AppDialogs.h"

#include "app/AppEntries.h"
#include "app/DlgMessage.h"
#include "app/DlgOnline.h"
#include "app/DlgProjectSettings.h"
#include "app/Templates.h"
#include "app/SongList.h"

void InstallDialogEntries()
{
    InstallMessageBoxEntries();
    AppEntries().unitSelection = [] { ShowOnlineDialog(); };
    InstallSettingsDialogEntries();
    InstallTemplateEntries();
    InstallSongListEntries();
}
