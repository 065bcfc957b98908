// What the application and the main window hand to dialogs, boxes and
// workers that later parts of the program fill in. An empty entry does
// nothing (a message's heap object is freed by its handler either way).
// UI thread.
#pragma once

#include <functional>

#include "platform/windef.h"

class CWnd;

struct AppUiEntries {
    // Menu commands.
    std::function<void()> loadTemplate;
    std::function<void()> saveTemplate;
    std::function<void()> exportTrackName;
    std::function<void()> projectSettings;
    std::function<void()> monitorSettings;
    std::function<void()> meterSettings;
    std::function<void()> initialize;
    std::function<void()> marker;
    std::function<void()> about;
    // The marker window: open, and closed by the exit and the main window's end.
    std::function<bool()> markerWindowOpen;
    std::function<void()> closeMarkerWindow;

    // The confirmation box over the main window: two lines (line2 may be
    // null), the OK button's text (null: "OK"); OK posts the message to the
    // main window.
    std::function<void(LPCSTR line1, LPCSTR line2, LPCSTR okText, UINT message, WPARAM wParam, LPARAM lParam)> confirm;
    // The plain message box, modeless over the parent (null: none).
    std::function<void(CWnd* parent, LPCSTR text, UINT style)> showStdMessage;
    // The unit-selection dialog, and the unsupported-character box.
    std::function<void()> unitSelection;
    std::function<void(CWnd* owner, LPCSTR text)> unsupportedChar;

    // Main-window messages: the song-load flow from a step, the song delete,
    // the unit's alert shown and withdrawn, the centre splitter's limits.
    std::function<void(int step, int song)> loadSong;
    std::function<void(int song)> deleteSong;
    std::function<void(int code, int source)> showAlert;
    std::function<void(int code, int source)> withdrawAlert;
    std::function<void()> splitterMoved;
};

AppUiEntries& AppEntries();

// The program's plain message box: over the active window of ours when it
// still exists, else the main window (when it still exists).
void ShowStdMessage(LPCSTR text, UINT style);

// The recorder layer's box, dialog and redraw hooks onto the entries above;
// installed once, for the program's run.
void InstallAppUiHooks();
