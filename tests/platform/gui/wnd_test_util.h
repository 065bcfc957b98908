// A window that records every message it gets, for the window-layer tests.
#pragma once

#include "platform/afxwin.h"
#include "platform/gui.h"
#include "platform/testclock.h"
#include "platform/wndtest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace wndtest {

struct Rec {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// One log for all windows of a test, in the order the messages came.
inline std::vector<Rec>& Log()
{
    static std::vector<Rec> log;
    return log;
}

// The recorded messages of one kind (any window when hwnd is null).
inline std::vector<Rec> Only(std::initializer_list<UINT> messages, HWND hwnd = nullptr)
{
    std::vector<Rec> out;
    for (const Rec& r : Log())
        if ((!hwnd || r.hwnd == hwnd) && std::find(messages.begin(), messages.end(), r.message) != messages.end())
            out.push_back(r);
    return out;
}

// The numbers of the recorded messages of those kinds, in order.
inline std::vector<UINT> Kinds(HWND hwnd, std::initializer_list<UINT> kinds)
{
    std::vector<UINT> out;
    for (const Rec& r : Only(kinds, hwnd))
        out.push_back(r.message);
    return out;
}

class RecWnd : public CWnd {
public:
    using Hook = std::function<bool(RecWnd&, WPARAM, LPARAM, LRESULT*)>;   // true: handled

    // A plain window (child when parent is given) at rect.
    bool Make(CWnd* parent, const RECT& rect, DWORD style = WS_VISIBLE, DWORD exStyle = 0)
    {
        if (parent)
            style |= WS_CHILD;
        return CreateEx(exStyle, nullptr, "rec", style, rect, parent, 0) != FALSE;
    }

    // Replaces the handling of one message.
    void On(UINT message, Hook hook) { m_hooks[message] = std::move(hook); }
    std::function<BOOL(MSG*)> preTranslate;
    bool deleteOnNcDestroy = false;
    int* ncDestroyed = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Log().push_back(Rec{m_hWnd, message, wParam, lParam});
        auto it = m_hooks.find(message);
        if (it != m_hooks.end()) {
            LRESULT r = 0;
            Hook hook = it->second;   // the hook may destroy this window
            if (hook(*this, wParam, lParam, &r))
                return r;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL PreTranslateMessage(MSG* msg) override { return preTranslate ? preTranslate(msg) : FALSE; }
    void PostNcDestroy() override
    {
        if (ncDestroyed)
            ++*ncDestroyed;
        if (deleteOnNcDestroy)
            delete this;
    }

private:
    std::map<UINT, Hook> m_hooks;
};

// Every test starts with an empty log, the real clock and no windows left over.
class WndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformProcessEvents();
        Log().clear();
    }
    void TearDown() override
    {
        ReleaseCapture();
        PlatformInputReleaseButtons();
        PlatformUseTestClock(false);
        PlatformProcessEvents();
        Log().clear();
    }
};

}   // namespace wndtest
