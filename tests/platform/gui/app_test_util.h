// Helpers of the application-layer tests: a menu runner that chooses by
// text, a file chooser that answers from a script, and a few dialog aids.
#pragma once

#include "tests/platform/gui/wnd_test_util.h"

#include "platform/afxcmn.h"
#include "platform/afxdlgs.h"
#include "platform/afxwin_app.h"

#include <map>
#include <string>
#include <vector>

namespace apptest {

// Removes a WM_QUIT that a closed main window left in the UI thread's queue.
inline void DrainQuit()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// Installed while it lives: records each menu shown (item text -> flags)
// and chooses the item whose text is `choose` (nothing when empty or absent).
class MenuScript : public PlatformMenuRunner {
public:
    MenuScript() { m_previous = PlatformSetMenuRunner(this); }
    ~MenuScript() override { PlatformSetMenuRunner(m_previous); }

    std::string choose;
    std::vector<std::map<std::string, UINT>> shown;
    std::vector<PlatformMenuSession::Item> items;   // of the last menu, in order
    std::function<void(const PlatformMenuSession&)> during;   // runs while the menu is up

    UINT Run(const PlatformMenuSession& session) override
    {
        std::map<std::string, UINT> flags;
        items.clear();
        UINT chosen = 0;
        for (int i = 0; i < session.ItemCount(session.Menu()); ++i) {
            PlatformMenuSession::Item item;
            if (!session.GetItem(session.Menu(), i, &item))
                continue;
            items.push_back(item);
            flags[item.text] = item.flags;
            if (!choose.empty() && item.text == choose)
                chosen = item.id;
        }
        shown.push_back(flags);
        if (during)
            during(session);
        return chosen;
    }

private:
    PlatformMenuRunner* m_previous = nullptr;
};

class AppTest : public wndtest::WndTest {
protected:
    void TearDown() override
    {
        DrainQuit();
        WndTest::TearDown();
    }
};

inline std::string TextOf(HWND hwnd)
{
    char buffer[256] = {};
    ::GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

// The dialog's image with its children's drawn over it, in z-order.
inline void Compose(HDC dc, HWND hwnd, POINT at)
{
    if (!::IsWindowVisible(hwnd))
        return;
    if (HBITMAP image = PlatformCopyWindowImage(hwnd)) {
        HDC src = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(src, image);
        RECT rc;
        ::GetClientRect(hwnd, &rc);
        ::BitBlt(dc, at.x, at.y, rc.right, rc.bottom, src, 0, 0, SRCCOPY);
        ::SelectObject(src, old);
        ::DeleteDC(src);
        ::DeleteObject(image);
    }
    std::vector<HWND> children;
    for (HWND c = ::GetWindow(hwnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        POINT p{0, 0};
        ::MapWindowPoints(*it, hwnd, &p, 1);
        Compose(dc, *it, POINT{at.x + p.x, at.y + p.y});
    }
}


// A picture of the window and its children, saved for review.
inline bool SavePicture(HWND hwnd, const char* name)
{
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP picture = ::CreateCompatibleBitmap(nullptr, rc.right, rc.bottom);
    HGDIOBJ old = ::SelectObject(dc, picture);
    Compose(dc, hwnd, POINT{0, 0});
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    const bool ok = PlatformSaveBitmapPng(picture, PlatformScreenshotPath("app", name).c_str()) != FALSE;
    ::DeleteObject(picture);
    return ok;
}

}   // namespace apptest
