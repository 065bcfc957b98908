#include "app/AppDialogs.h"

#include "app/AppEntries.h"
#include "app/DlgMessage.h"
#include "app/DlgOnline.h"
#include "app/Templates.h"

void InstallDialogEntries()
{
    InstallMessageBoxEntries();
    AppEntries().unitSelection = [] { ShowOnlineDialog(); };
    InstallTemplateEntries();
}
