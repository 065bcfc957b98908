/*
 * Forwards message, confirmation and unit-selection requests to hooks held in atomic pointers.
 * Setters store with release and getters load with acquire, so a thread that sees a hook also sees
 * what was written before it was set. The hooks are not owned here and must outlive their use.
 */
#include "recorder/RcdrDlgHooks.h"

#include <atomic>

namespace {
std::atomic<CRcdrMessageBoxHook*> MessageBoxHook{nullptr};
std::atomic<CRcdrConfirmHook*> ConfirmHook{nullptr};
std::atomic<CRcdrUnitDialogHook*> UnitDialogHook{nullptr};
}  // namespace

void SetRcdrMessageBoxHook(CRcdrMessageBoxHook* hook)
{
    MessageBoxHook.store(hook, std::memory_order_release);
}

CRcdrMessageBoxHook* GetRcdrMessageBoxHook()
{
    return MessageBoxHook.load(std::memory_order_acquire);
}

void SetRcdrConfirmHook(CRcdrConfirmHook* hook)
{
    ConfirmHook.store(hook, std::memory_order_release);
}

CRcdrConfirmHook* GetRcdrConfirmHook()
{
    return ConfirmHook.load(std::memory_order_acquire);
}

void SetRcdrUnitDialogHook(CRcdrUnitDialogHook* hook)
{
    UnitDialogHook.store(hook, std::memory_order_release);
}

CRcdrUnitDialogHook* GetRcdrUnitDialogHook()
{
    return UnitDialogHook.load(std::memory_order_acquire);
}

void RcdrShowStdMessage(LPCSTR text, UINT style)
{
    if (CRcdrMessageBoxHook* hook = GetRcdrMessageBoxHook())
        hook->ShowStdMessage(text ? text : "", style);
}

void RcdrShowConfirm(LPCSTR text, LPCSTR okText, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer is loaded once, so clearing the hook meanwhile cannot make it null between test
    // and call. A null okText passes through, as it selects the default caption.
    if (CRcdrConfirmHook* hook = GetRcdrConfirmHook())
        hook->ShowConfirm(text ? text : "", okText, message, wParam, lParam);
}

void RcdrShowUnitSelection()
{
    if (CRcdrUnitDialogHook* hook = GetRcdrUnitDialogHook())
        hook->ShowUnitSelection();
}
