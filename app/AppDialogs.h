// The program's boxes and dialogs onto the application's entry points and
// the recorder's hooks; once, at start-up, after the hooks are installed.
#pragma once

void InstallDialogEntries();
