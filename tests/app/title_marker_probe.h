// The program's title and information panes, its marker window and its
// Initialize dialog seen from tests that also use the headless window's fakes
// (whose headers clash with the application's). Input goes through the
// platform's input layer.
#pragma once

#include <string>
#include <vector>

namespace apptest {

struct TitleTexts {
    std::string project, song, length, tracks;
    int listPosition = -1, savePosition = -1;
};
TitleTexts ReadTitle();

struct InfoTexts {
    std::string clock, rate, links, remain;
};
InfoTexts ReadInfo();

// A click on the project save button of the main window.
void ClickSave();
// Whether a progress dialog is open over the main window.
bool AnyProgressOpen();
// The open progress dialog's caption and line, "caption / line".
std::string ProgressText();
// A click on the transport bar's request button of this code.
void ClickTransportRequest(int code);
// A double click on the marker counter of the time bar.
void MarkerCounterDoubleClick();
// A picture of the main window under <build>/screenshots/app/.
void MainWindowPicture(const char* name);

// The marker window.
bool MarkerWindowOpen();
void CloseMarkerWindow();
struct MarkerRow {
    long number;
    std::string name;
    unsigned long position;
};
std::vector<MarkerRow> MarkerRows();
long MarkerCurrentRow();
long MarkerPositionRow();
void MarkerClickSet();
void MarkerClickUpdate();
// A double click at x of a row of the list.
void MarkerDoubleClick(long row, int x);
// Typed into the open row editor, then Enter.
bool MarkerTypeAndEnter(const std::string& text);
// A key to the window (VK code), or to its open row editor.
void MarkerKey(unsigned vk);
bool MarkerEditorKey(unsigned vk);
void MarkerWindowPicture(const char* name);

// The Initialize dialog: open, its boxes clicked by id, and its buttons.
bool InitializeOpen();
void InitializeClick(int id);

}  // namespace apptest
