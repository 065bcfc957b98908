// Fixtures of the frame-window and dialog tests: the application object the
// disablers ask for the main window, dialog templates, and pixels of windows.
#pragma once

#include <gtest/gtest.h>

#include "panes/LWindow.h"
#include "platform/afxwin_app.h"
#include "platform/app_resource.h"
#include "platform/gui.h"
#include "platform/wndtest.h"

namespace windows_test {

// An empty dialog of the given client size in dialog units.
constexpr UINT DLG_PLAIN = 9501;
constexpr UINT DLG_PANES = 9502;
inline void RegisterDialogTemplates()
{
    static const PlatformDlgTemplate plain{DLG_PLAIN, "Plain", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 80, 40, nullptr, 0};
    static const PlatformDlgTemplate panes{DLG_PANES, "Panes", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 80, 40, nullptr, 0};
    static PlatformDialogResource one(plain);
    static PlatformDialogResource two(panes);
}

// The application object for the length of a test: its main window is what
// the disablers and the safe owner find.
class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("panes tests") { PlatformSetMainWndSource(&AfxGetMainWnd); }
    ~TestApp() override
    {
        m_pMainWnd = nullptr;
        PlatformSetMainWndSource(nullptr);
    }
};

// A copy of what a window shows, read by pixel.
class WindowPicture {
public:
    explicit WindowPicture(CWnd* wnd)
    {
        PlatformFlushPaints();
        m_bitmap = PlatformCopyWindowImage(wnd->GetSafeHwnd());
        m_dc.CreateCompatibleDC(nullptr);
        if (m_bitmap)
            m_old = ::SelectObject(m_dc.GetSafeHdc(), m_bitmap);
    }
    ~WindowPicture()
    {
        if (m_old)
            ::SelectObject(m_dc.GetSafeHdc(), m_old);
        if (m_bitmap)
            ::DeleteObject(m_bitmap);
    }
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;

    bool Valid() const { return m_bitmap != nullptr; }
    COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }
    HBITMAP Bitmap() const { return m_bitmap; }
    CDC& DC() { return m_dc; }

private:
    HBITMAP m_bitmap = nullptr;
    CDC m_dc;
    HGDIOBJ m_old = nullptr;
};

}  // namespace windows_test
