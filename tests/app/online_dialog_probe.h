// The online dialog and the program's notices seen from tests that also use
// the headless window's fakes (whose headers clash with the application's).
#pragma once

#include <string>
#include <vector>

namespace apptest {

// Whether the program's online dialog is open.
bool OnlineDialogOpen();
// Its unit list and selection.
std::vector<std::string> OnlineDialogItems();
int OnlineDialogSelection();
void OnlineDialogSelect(int index);
// A click on its "Online" button, or Enter / Escape typed to it.
void OnlineDialogClickOnline();
void OnlineDialogKey(bool enter);
// The open plain notices' texts and icon styles; closes them.
std::vector<std::string> OpenNoticeTexts();
void CloseNotices();
// The Initialise progress dialog over the main window; whether a progress
// dialog is open; a click on its Offline button.
void OpenInitProgress(int itemFlags);
bool ProgressOpen();
void ProgressClickOffline();
// The open alert boxes' texts.
std::vector<std::string> AlertTexts();
// Pictures of the dialog and of the first notice under <build>/screenshots/app/.
void OnlineDialogPicture(const char* name);
void NoticePicture(const char* name);

}  // namespace apptest
