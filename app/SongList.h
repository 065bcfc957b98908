// The song list of the main window's left column and the song operations:
// load (with the question whether to save first), delete, rename and move,
// each through a confirmation and a progress dialog that follows the unit's
// results; and the song step of the transport bar. A row number never
// outlives the list it was taken from: every box that carries one closes
// when the list changes or the unit goes offline. UI thread only.
#pragma once

#include "app/DlgMessage.h"
#include "app/DlgProgress.h"
#include "foundation/LVariString.h"
#include "panes/LImageData.h"
#include "panes/LPane.h"
#include "recorder/GenListManager.h"

// The song list's frame in the left column: the view, the two scroll bars
// and the header, with the corner square between the bars.
class CPaneSongListFrame : public LPane {
public:
    static constexpr LONG OWN_ID = 1003;
    static constexpr LONG CORNER_IMAGE_ID = 204;

    CPaneSongListFrame(LDataStream& stream, LPane* parent);
    void Paint(LGraphPort* port) override;

private:
    LImageDataRef m_corner{CORNER_IMAGE_ID, 0};
};

// Closes its window when the unit leaves the online state or the song list
// changes.
class CWinCloserBySongList : public CWinCloserByOffline, public CSongListListener {
public:
    explicit CWinCloserBySongList(LWindow* window) : CWinCloserByOffline(window), m_target(window) {}
    void OnSongListChanged() override;

private:
    LWindow* m_target;
};

class CDlgProgressSongLoad : public CDlgProgressPrjCtrl {
public:
    CDlgProgressSongLoad(LWindow* parent, int row, int option);
    BOOL OnInitDialog() override;

private:
    int m_row;
    int m_option;
};

class CDlgProgressSongDelete : public CDlgProgressPrjCtrl {
public:
    CDlgProgressSongDelete(LWindow* parent, int row);
    BOOL OnInitDialog() override;

private:
    int m_row;
};

class CDlgProgressSongName : public CDlgProgressPrjCtrl {
public:
    CDlgProgressSongName(LWindow* parent, int row, LPCSTR name, int option);
    BOOL OnInitDialog() override;

private:
    int m_row;
    LVariString m_name;
    int m_option;
};

// Follows a move, which the list sends itself; no failure text.
class CDlgProgressSongMove : public CDlgProgressPrjCtrl {
public:
    CDlgProgressSongMove();
};

// The entry's name without trailing blanks; empty outside the list.
LVariString GetSongName(LONG row);
// Whether the row is the song the unit has loaded.
bool IsLoadedSong(LONG row);

// The load confirmation of a row over the window: "reload" for the loaded
// song (whose OK loads without the save question), else "load". With a
// request code, OK sends that transport request instead (the song step).
void ConfirmSongLoad(LWindow* over, LONG row, int requestCode = -1);
// The delete confirmation of a row over the window.
void ConfirmSongDelete(LWindow* over, LONG row);
// The main window's load message from a step: -1 the save question, 0 or 1
// the load with that option.
void LoadSongStep(int step, LONG row);
// The main window's delete message, confirmed.
void DeleteSongConfirmed(LONG row);
// A rename from the row editor: nothing for an unchanged name or one with
// unsupported characters (the box says so); online through the progress
// dialog, offline at once.
void RenameSong(CWnd* owner, LONG row, LPCSTR text);
// Project control 25: the song at source goes to destination.
void SendSongMove(int destination, int source);

// The transport bar's song previous (-1) and next (+1): nothing while
// recording; in play modes 2, 3 and 6 the request at once, else the load
// confirmation of the neighbour (nothing past either end).
void SelectSongRelative(int step);

// The song entries of the application (load, delete).
void InstallSongListEntries();
