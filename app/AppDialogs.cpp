#include "app/AppDialogs.h"

#include "app/DlgMessage.h"

void InstallDialogEntries()
{
    InstallMessageBoxEntries();
}
