/*
 * Holds the two user-interface hooks in atomic pointers and forwards requests through them.
 */
#include "recorder/RcdrUiHooks.h"

#include <atomic>

namespace {
// The hooks are not owned: whoever sets one keeps it alive while calls can still reach it.
std::atomic<CRcdrPaneRedrawHook*> PaneRedrawHook{nullptr};
std::atomic<CRcdrUnsupportedCharHook*> UnsupportedCharHook{nullptr};
}  // namespace

void SetRcdrPaneRedrawHook(CRcdrPaneRedrawHook* hook)
{
    PaneRedrawHook.store(hook, std::memory_order_release);
}

CRcdrPaneRedrawHook* GetRcdrPaneRedrawHook()
{
    return PaneRedrawHook.load(std::memory_order_acquire);
}

void SetRcdrUnsupportedCharHook(CRcdrUnsupportedCharHook* hook)
{
    UnsupportedCharHook.store(hook, std::memory_order_release);
}

CRcdrUnsupportedCharHook* GetRcdrUnsupportedCharHook()
{
    return UnsupportedCharHook.load(std::memory_order_acquire);
}

void RcdrRedrawPaneLater(LPaneBase* pane)
{
    if (!pane)
        return;
    // The pointer is loaded once, so clearing the hook meanwhile cannot make it null between test
    // and call.
    if (CRcdrPaneRedrawHook* hook = GetRcdrPaneRedrawHook())
        hook->RedrawPaneLater(pane);
}

void RcdrShowUnsupportedChar(CWnd* owner, LPCSTR text)
{
    if (CRcdrUnsupportedCharHook* hook = GetRcdrUnsupportedCharHook())
        hook->ShowUnsupportedChar(owner, text);
}
