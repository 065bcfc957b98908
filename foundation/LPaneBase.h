// The one thing the parameter framework asks of a pane: to redraw itself.
// The pane toolkit's LPane derives from this; listeners and value-control
// owners keep their pane as an LPaneBase so that this library does not
// depend on the toolkit.
#pragma once

class LPaneBase {
public:
    LPaneBase() = default;
    LPaneBase(const LPaneBase&) = default;
    LPaneBase& operator=(const LPaneBase&) = default;
    virtual ~LPaneBase() = default;

    // Redraws the whole pane and its subtree now.
    virtual void Redraw() = 0;
};
