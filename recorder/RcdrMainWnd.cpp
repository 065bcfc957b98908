/*
 * Holds the main window's hook and the UI thread's identifier in atomics, so other threads can
 * post messages or ask which thread they are on.
 */
#include "recorder/RcdrMainWnd.h"

#include <atomic>

#include "platform/kernel.h"

namespace {
std::atomic<CRcdrMainWndHook*> MainWndHook{nullptr};
std::atomic<DWORD> UiThreadId{0};
}  // namespace

void SetRcdrMainWndHook(CRcdrMainWndHook* hook)
{
    MainWndHook.store(hook, std::memory_order_release);
}

CRcdrMainWndHook* GetRcdrMainWndHook()
{
    return MainWndHook.load(std::memory_order_acquire);
}

bool RcdrPostMainWnd(UINT message, WPARAM wParam, LPARAM lParam)
{
    CRcdrMainWndHook* hook = GetRcdrMainWndHook();
    return hook && hook->PostMainWndMessage(message, wParam, lParam);
}

void SetRcdrUiThreadId(DWORD threadId)
{
    UiThreadId.store(threadId, std::memory_order_release);
}

DWORD GetRcdrUiThreadId()
{
    return UiThreadId.load(std::memory_order_acquire);
}

bool IsRcdrUiThread()
{
    const DWORD ui = GetRcdrUiThreadId();
    // 0 means no UI thread is recorded; every caller then gets false.
    return ui != 0 && ui == GetCurrentThreadId();
}
