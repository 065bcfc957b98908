// Where the recorder layer meets the user interface: small hooks that the
// application fills at start-up (tests fill them with recording fakes).
// Without a hook the request is dropped.
#pragma once

#include "platform/windef.h"

class LPaneBase;
class CWnd;

// Queues one delayed redraw of a pane: only when the pane has been built into
// a window and has no delayed redraw pending (the pane toolkit knows both).
class CRcdrPaneRedrawHook {
public:
    virtual ~CRcdrPaneRedrawHook() = default;
    virtual void RedrawPaneLater(LPaneBase* pane) = 0;
};

// Opens the unsupported-character error box, modeless over the owner window.
class CRcdrUnsupportedCharHook {
public:
    virtual ~CRcdrUnsupportedCharHook() = default;
    virtual void ShowUnsupportedChar(CWnd* owner, LPCSTR text) = 0;
};

void SetRcdrPaneRedrawHook(CRcdrPaneRedrawHook* hook);
CRcdrPaneRedrawHook* GetRcdrPaneRedrawHook();
void SetRcdrUnsupportedCharHook(CRcdrUnsupportedCharHook* hook);
CRcdrUnsupportedCharHook* GetRcdrUnsupportedCharHook();

// Through the hooks; nothing without a hook (or without a pane).
void RcdrRedrawPaneLater(LPaneBase* pane);
void RcdrShowUnsupportedChar(CWnd* owner, LPCSTR text);
