// The program's track strips seen from tests that also use the headless
// window's fakes (whose headers clash with the application's): presses on
// the columns' and side panel's buttons through the platform's input layer,
// what the panes show, the routing menu through an injected runner.
#pragma once

#include <string>
#include <vector>

#include "platform/windef.h"

namespace apptest {

// Whether the main window shows its strips.
bool StripsReady();

// Column buttons of track t (0-47).
void ClickStripSolo(int track);
void ClickStripPlay(int track);
// Side panel: set all 0 virtual, 1 record, 2 play; 3 solo clear; 4 zoom in;
// 5 zoom out; 6 the preamp-section switch.
void ClickStripSide(int which);

// A menu as the runner saw it.
struct StripMenuItem {
    std::string text;
    UINT id = 0;
    bool checked = false;
    std::vector<StripMenuItem> sub;
};
// Presses the input (or output) button of a track; the menu answers with
// the id (0: dismissed). The menu shown, empty when none was.
std::vector<StripMenuItem> ChooseStripRouting(int track, bool input, UINT id);

std::string StripInputLabel(int track);
// The patch the input button of a track draws.
int StripInputPatch(int track);
// The gain dial's parameter and position, the box's text (the preamp box of the track).
LONG StripGainPrm(int track);
int StripGainPosition(int track);
std::string StripGainText(int track);
bool StripPreampBoxShown(int track);
// A drag of the gain dial by dx pixels to the right.
void DragStripGain(int track, int dx);
// Double click on the name box, the text typed, Enter.
void RenameStripTrack(int track, const std::string& text);
std::string StripTrackName(int track);
// The zoom the meter section shows.
int StripMeterZoom();
// A picture of the main window under <build>/screenshots/app/, the strips
// at their top or scrolled down to their bottom.
void StripsPicture(const char* name, bool scrolledDown = false);

}  // namespace apptest
