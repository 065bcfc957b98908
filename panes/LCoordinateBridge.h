// Routing object of mouse input for a pane tree (or an off-screen subtree):
// the pane whose coordinates it speaks and the mouse handlers linked to it.
// Panes keep a pointer to theirs and measure their bridge rectangle from the
// bridge's pane. The routing itself comes with the pane windows.
#pragma once

#include "foundation/LObjLinker.h"

class LPane;

class LCoordinateBridge {
public:
    explicit LCoordinateBridge(LPane* pane) : m_pane(pane) {}
    LCoordinateBridge(const LCoordinateBridge&) = delete;
    LCoordinateBridge& operator=(const LCoordinateBridge&) = delete;
    virtual ~LCoordinateBridge() = default;

    LPane* GetPane() const { return m_pane; }
    LObjLinkerAnchor& GetHandlers() { return m_handlers; }

private:
    LPane* m_pane;
    LObjLinkerAnchor m_handlers;
};
