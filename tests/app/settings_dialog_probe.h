// The settings dialogs driven the way an operator drives them: opened,
// found, clicked, typed into and pictured through the platform's input
// layer, from tests that may also use the headless window's fakes (whose
// headers clash with the application's). UI thread.
#pragma once

#include <string>
#include <vector>

#include "platform/winuser.h"

namespace settingsprobe {

enum class Dlg { Monitor, Meter, Project, Offset };

// The open dialog of the kind (the offset dialog: the one over the open
// Project Setting), or null.
HWND Find(Dlg kind);
bool IsOpen(Dlg kind);
// Opens one as its menu command does.
void Open(Dlg kind);
// Closes every open settings dialog.
void CloseAll();

// A control of the dialog, or of the project dialog's page (0 to 2).
HWND Item(Dlg kind, int id);
HWND PageItem(int page, int id);
HWND Page(int page);

// Mouse clicks at the middle of a window, or at a client point of it.
void Click(HWND hwnd);
void ClickAt(HWND hwnd, int x, int y);
// A tab of the project dialog, by the mouse.
void ClickTab(int index);
// A key typed to the focus window (press and release).
void Key(UINT vk, UINT modifiers = 0);
void Wheel(HWND hwnd, int notches);
// The combo box's list dropped by a click, the item with the text chosen in it.
void ChooseByMouse(HWND combo, const char* text);

// What a combo box holds and shows.
std::vector<std::string> ComboItems(HWND combo);
int ComboSelection(HWND combo);
std::string Text(HWND hwnd);
bool Checked(HWND button);
// The selection of an edit.
void EditSelection(HWND edit, int& start, int& end);
// The client x of the left edge of the edit's character index.
int CharX(HWND edit, int index);

// Dialog units to pixels, as the dialogs lay out.
RECT DialogRect(int x, int y, int cx, int cy);
// Each control of the template against where it is in its dialog: an
// empty text when all sit at their template rectangles (combo boxes: the
// height is the font's), else what differs.
std::string LayoutDiffers(HWND dialog, UINT templateId);

// The dialog (with its visible children) as a picture under the build folder.
bool Picture(HWND dialog, const char* name);

// The song start moved as the open offset edits (the sync page's and the
// offset dialog's) hear of it from the song-start service.
void MoveSongStart(DWORD songStart);

// Offline and lock-free settings reach the model and are flushed to the
// dialogs: messages, the recorder and variable notifiers, a few rounds.
void Pump();
void SetLock(bool on);

}  // namespace settingsprobe
