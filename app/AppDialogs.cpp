#include "app/AppDialogs.h"

#include "app/AppEntries.h"
#include "app/DlgInitAbout.h"
#include "app/DlgMessage.h"
#include "app/DlgOnline.h"
#include "app/SongList.h"

void InstallDialogEntries()
{
    InstallMessageBoxEntries();
    AppEntries().unitSelection = [] { ShowOnlineDialog(); };
    InstallInitAboutEntries();
    InstallSongListEntries();
}
