// The transport bar, the song list and the song boxes seen from tests that
// also use the headless window's fakes (whose headers clash with the
// application's).
#pragma once

#include <string>
#include <vector>

#include "platform/winuser.h"

namespace apptest {

enum class BarPane {
    Online, Lock, AB, SongPrev, SongNext, Stop, Play, Record, Preview, PlayMode, PlayTime, Tracker, SyncSource,
    // The request buttons: to start, to end, marker set, marker clear, call.
    ToStart, ToEnd, MarkerSet, MarkerClear, Call
};

// The main window's root pane window and the pane's rectangle in it; false
// while there is none.
bool BarPaneAt(BarPane which, HWND& hwnd, RECT& rect);
// What a lamp button shows now: 0 dark, 1 lit (-1: no such button).
int BarLamp(BarPane which);
// The frame a button painted last.
int BarPaintedFrame(BarPane which);
bool PlayTimeHasFocus();
bool PlayTimeEditing();
// The play time's digits as shown ("hh:mm:ss.ff").
std::string PlayTimeText();

// The rows' names, the current row, and a row's rectangle in the root pane
// window (false when the row is not in the list).
std::vector<std::string> SongRows();
int SongCurrentRow();
bool SongRowAt(int row, HWND& hwnd, RECT& rect);
bool SongListHasFocus();
int SongDropLineY();
// The body's vertical scroll position.
int SongScrollPos();
// Scrolls the list sideways; the header's drawing offset and the body's x in the view.
void SongScrollSideways(int position);
int SongHeaderOffset();
int SongBodyX();
// Whether a row editor is open.
bool SongEditorOpen();

// The first lines of the open confirmation boxes, oldest first.
std::vector<std::string> OpenConfirmTexts();
enum class ConfirmButton { Ok, Cancel, Third };
// Clicks a button of the newest box.
void ClickConfirm(ConfirmButton button);
// A notice over the main window, as a failure report would open one.
void OpenNotice(const char* text);

// A pixel of the main window's root pane window as shown now (0x00BBGGRR).
unsigned WindowPixel(int x, int y);
// The pixels of a rectangle of it, row by row, as shown now.
std::vector<unsigned> WindowPixels(const RECT& rect);
// Paints a pane now, through its parents where it is transparent.
void RedrawBarPane(BarPane which);

// Pictures of the bar and of the song list frame for review.
void TransportBarPicture(const char* name);
void SongListPicture(const char* name);

}  // namespace apptest
