#include "app/MainWndPost.h"

#include <atomic>

#include "foundation/LVariString.h"
#include "platform/winuser.h"
#include "recorder/GenListManager.h"
#include "recorder/RcdrListInfo.h"
#include "recorder/RcdrMainWnd.h"

namespace {

std::atomic<HWND> g_target{nullptr};

class MainWndPostHook : public CRcdrMainWndHook {
public:
    bool PostMainWndMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        HWND hwnd = g_target.load(std::memory_order_acquire);
        // A window destroyed since the load refuses the post itself.
        return hwnd && ::PostMessage(hwnd, message, wParam, lParam);
    }
};

constexpr UINT kPayloadMessages[] = {WM_MAINFRM_OPEN_UNIT, WM_MAINFRM_PRJLIST_READY, WM_MAINFRM_PRJ_ENTRY,
                                     WM_MAINFRM_SONGLIST_READY, WM_MAINFRM_SONG_ENTRY};

}  // namespace

void FreeMainWndPayload(UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_MAINFRM_OPEN_UNIT: delete reinterpret_cast<LVariString*>(lParam); break;
    case WM_MAINFRM_PRJLIST_READY: delete reinterpret_cast<CProjectList*>(lParam); break;
    case WM_MAINFRM_PRJ_ENTRY: delete reinterpret_cast<_project_info*>(lParam); break;
    case WM_MAINFRM_SONGLIST_READY: delete reinterpret_cast<CSongList*>(lParam); break;
    case WM_MAINFRM_SONG_ENTRY: delete reinterpret_cast<_song_info*>(lParam); break;
    default: break;
    }
}

void InstallMainWndPostHook()
{
    static MainWndPostHook* hook = new MainWndPostHook;   // never destroyed: late posters still find it
    for (UINT message : kPayloadMessages)
        PlatformSetPostedMessageDeleter(message, &FreeMainWndPayload);
    SetRcdrMainWndHook(hook);
}

void SetMainWndPostTarget(HWND hwnd)
{
    g_target.store(hwnd, std::memory_order_release);
}

HWND GetMainWndPostTarget()
{
    return g_target.load(std::memory_order_acquire);
}
