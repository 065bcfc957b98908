// Window handles, classes, creation and destruction, geometry, message dispatch.
#include "platform/wnd_internal.h"

#include "platform/gdi_qt.h"
#include "platform/gui.h"

#include <QApplication>
#include <QPainter>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace wnd {
namespace {

struct Table {
    std::mutex m;
    std::map<std::uintptr_t, State*> windows;   // ordered by id = creation order
    std::uintptr_t nextId = 0x10000;
};

Table& Tab()
{
    static Table* table = new Table;   // lives as long as the process: posters may outlive statics
    return *table;
}

std::uintptr_t IdOf(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

std::atomic<DWORD> g_uiThread{0};

struct ClassEntry {
    WNDCLASS cls{};
    std::string name;
    WndWidgetFactory factory = nullptr;
};

std::map<std::string, ClassEntry>& Classes()
{
    static auto* classes = new std::map<std::string, ClassEntry>;
    return *classes;
}

std::string Lower(LPCSTR s)
{
    std::string out = s ? s : "";
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsIntName(LPCSTR s) { return s && (reinterpret_cast<std::uintptr_t>(s) >> 16) == 0; }

// The message being handled, innermost last.
std::vector<MSG>& CurrentStack()
{
    static std::vector<MSG> stack;
    return stack;
}

CWnd* (*g_mainWndSource)() = nullptr;
CWinThread* g_appFilter = nullptr;

}   // namespace

HWND NewHandle(State* state)
{
    Table& t = Tab();
    std::lock_guard<std::mutex> lock(t.m);
    const std::uintptr_t id = t.nextId++;
    t.windows[id] = state;
    state->hwnd = reinterpret_cast<HWND>(id);
    return state->hwnd;
}

void RemoveHandle(HWND hwnd)
{
    Table& t = Tab();
    std::lock_guard<std::mutex> lock(t.m);
    t.windows.erase(IdOf(hwnd));
}

State* Find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    Table& t = Tab();
    std::lock_guard<std::mutex> lock(t.m);
    auto it = t.windows.find(IdOf(hwnd));
    return it == t.windows.end() ? nullptr : it->second;
}

std::vector<HWND> AllHandles()
{
    Table& t = Tab();
    std::lock_guard<std::mutex> lock(t.m);
    std::vector<HWND> out;
    out.reserve(t.windows.size());
    for (auto& [id, s] : t.windows)
        if (!s->desktop)
            out.push_back(s->hwnd);
    return out;
}

void NoteUiThread()
{
    DWORD expected = 0;
    g_uiThread.compare_exchange_strong(expected, GetCurrentThreadId());
}

bool OnUiThread()
{
    const DWORD ui = g_uiThread.load();
    return ui == 0 || ui == GetCurrentThreadId();
}

State* ParentOf(const State& s) { return IsChildStyle(s) ? Find(s.parent) : nullptr; }

bool EffectivelyEnabled(HWND hwnd)
{
    for (State* s = Find(hwnd); s; s = ParentOf(*s))
        if (!s->enabled)
            return false;
    return Find(hwnd) != nullptr;
}

bool EffectivelyVisible(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s)
        return false;
    for (; s; s = ParentOf(*s))
        if (!s->shown && !s->desktop)
            return false;
    return true;
}

HWND TopLevelOf(HWND hwnd)
{
    State* s = Find(hwnd);
    while (s && IsChildStyle(*s) && ParentOf(*s))
        s = ParentOf(*s);
    return s ? s->hwnd : nullptr;
}

bool IsSelfOrDescendant(HWND ancestor, HWND hwnd)
{
    for (State* s = Find(hwnd); s; s = ParentOf(*s))
        if (s->hwnd == ancestor)
            return true;
    return false;
}

// ---------------------------------------------------------------- geometry

void FrameSize(const State& s, int* dx, int* top, int* bottom)
{
    int f = 0;
    if (s.style & WS_THICKFRAME)
        f = GetSystemMetrics(SM_CXFRAME);
    else if (s.style & WS_DLGFRAME)
        f = GetSystemMetrics(SM_CXDLGFRAME);
    else if (s.style & WS_BORDER)
        f = GetSystemMetrics(SM_CXBORDER);
    int t = f;
    if ((s.style & WS_CAPTION) == WS_CAPTION)
        t += GetSystemMetrics(SM_CYCAPTION);
    if (s.menuBar)
        t += GetSystemMetrics(SM_CYMENU);
    *dx = f;
    *top = t;
    *bottom = f;
}

SIZE ClientSize(const State& s)
{
    int dx = 0, top = 0, bottom = 0;
    FrameSize(s, &dx, &top, &bottom);
    SIZE sz{s.rect.right - s.rect.left - 2 * dx, s.rect.bottom - s.rect.top - top - bottom};
    sz.cx = std::max<LONG>(sz.cx, 0);
    sz.cy = std::max<LONG>(sz.cy, 0);
    return sz;
}

POINT ClientOrigin(const State& s)
{
    int dx = 0, top = 0, bottom = 0;
    FrameSize(s, &dx, &top, &bottom);
    return POINT{s.rect.left + dx, s.rect.top + top};
}

POINT ClientToScreenPt(HWND hwnd, POINT pt)
{
    for (State* s = Find(hwnd); s && !s->desktop; s = IsChildStyle(*s) ? Find(s->parent) : nullptr) {
        const POINT o = ClientOrigin(*s);
        pt.x += o.x;
        pt.y += o.y;
        if (!IsChildStyle(*s))
            break;
    }
    return pt;
}

POINT ScreenToClientPt(HWND hwnd, POINT pt)
{
    const POINT o = ClientToScreenPt(hwnd, POINT{0, 0});
    return POINT{pt.x - o.x, pt.y - o.y};
}

void ApplyWidgetGeometry(State& s)
{
    if (!s.widget)
        return;
    const POINT o = ClientOrigin(s);
    const SIZE c = ClientSize(s);
    s.settingGeometry = true;
    s.widget->setGeometry(o.x, o.y, c.cx, c.cy);
    s.settingGeometry = false;
}

// ---------------------------------------------------------------- dispatch

int DispatchDepth() { return static_cast<int>(CurrentStack().size()); }

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    State* s = Find(hwnd);
    if (!s || !s->wnd || !OnUiThread())
        return 0;
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(PlatformClockNow());
    CurrentStack().push_back(msg);
    // The handler may destroy the window (and delete the object): nothing of
    // it is touched after this call.
    const LRESULT r = s->wnd->WindowProc(message, wParam, lParam);
    CurrentStack().pop_back();
    return r;
}

bool PreTranslate(MSG& msg)
{
    const HWND target = static_cast<HWND>(msg.hwnd);
    for (State* s = Find(target); s && !s->desktop;) {
        const bool top = !IsChildStyle(*s);
        const HWND parent = s->parent;
        if (s->wnd && s->wnd->PreTranslateMessage(&msg))
            return true;
        if (!Find(target))
            return true;   // gone meanwhile
        if (top)
            break;
        s = Find(parent);
    }
    if (g_appFilter && g_appFilter->PreTranslateMessage(&msg))
        return true;
    return !Find(target);
}

UINT IconResourceId(HICON icon) { return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(icon) & 0xFFFF); }

}   // namespace wnd

using namespace wnd;

// ---------------------------------------------------------------- public Qt glue

void WndQtRegisterWidgetClass(LPCSTR className, WndWidgetFactory factory)
{
    const std::string key = Lower(className);
    auto& classes = Classes();
    auto it = classes.find(key);
    if (it == classes.end()) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = className;
        RegisterClass(&wc);
        it = classes.find(key);
    }
    if (it != classes.end())
        it->second.factory = factory;
}

QWidget* WndQtWidget(HWND hwnd)
{
    State* s = Find(hwnd);
    return s ? s->widget.data() : nullptr;
}

HWND WndQtHandle(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property("ostrel_hwnd");
        if (v.isValid()) {
            HWND h = reinterpret_cast<HWND>(v.value<qulonglong>());
            if (Find(h))
                return h;
        }
    }
    return nullptr;
}

bool WndQtInputAllowed(HWND hwnd) { return EffectivelyEnabled(hwnd); }

const QImage* WndQtImage(HWND hwnd)
{
    State* s = Find(hwnd);
    return s && s->image ? s->image.get() : nullptr;
}

bool WndQtDispatchQueued(MSG& msg)
{
    if (!Find(static_cast<HWND>(msg.hwnd)) || PreTranslate(msg))
        return false;
    Send(static_cast<HWND>(msg.hwnd), msg.message, msg.wParam, msg.lParam);
    return true;
}

void PlatformSetMainWndSource(CWnd* (*source)()) { g_mainWndSource = source; }
void PlatformSetAppMessageFilter(CWinThread* app) { g_appFilter = app; }

const MSG* PlatformGetCurrentMessage()
{
    static const MSG empty{};
    auto& stack = CurrentStack();
    return stack.empty() ? &empty : &stack.back();
}

DWORD GetMessageTime() { return PlatformGetCurrentMessage()->time; }

// ---------------------------------------------------------------- classes

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || IsIntName(wc->lpszClassName) || !*wc->lpszClassName)
        return 0;
    const std::string key = Lower(wc->lpszClassName);
    auto& classes = Classes();
    if (classes.count(key))
        return 0;   // already registered
    ClassEntry e;
    e.cls = *wc;
    e.name = wc->lpszClassName;
    auto& stored = classes[key] = e;
    stored.cls.lpszClassName = stored.name.c_str();
    stored.cls.lpszMenuName = nullptr;
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, LPWNDCLASS wc)
{
    if (!className || IsIntName(className) || !wc)
        return FALSE;
    auto& classes = Classes();
    auto it = classes.find(Lower(className));
    if (it == classes.end())
        return FALSE;
    *wc = it->second.cls;
    return TRUE;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE)
{
    if (!className || IsIntName(className))
        return FALSE;
    return Classes().erase(Lower(className)) ? TRUE : FALSE;
}

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%llx:%llx:%llx", classStyle,
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(cursor)),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(background)),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(icon)));
    auto& classes = Classes();
    auto it = classes.find(Lower(name));
    if (it == classes.end()) {
        WNDCLASS wc{};
        wc.style = classStyle;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        RegisterClass(&wc);
        it = classes.find(Lower(name));
    }
    return it->second.name.c_str();
}

int GetClassName(HWND hwnd, LPSTR name, int maxCount)
{
    State* s = Find(hwnd);
    if (!s || !name || maxCount <= 0)
        return 0;
    const int n = std::min<int>(static_cast<int>(s->className.size()), maxCount - 1);
    std::memcpy(name, s->className.data(), static_cast<std::size_t>(n));
    name[n] = '\0';
    return n;
}

// ---------------------------------------------------------------- metrics

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: {
        RECT rc{};
        GetClientRect(GetDesktopWindow(), &rc);
        return rc.right;
    }
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN: {
        RECT rc{};
        GetClientRect(GetDesktopWindow(), &rc);
        return rc.bottom;
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
    }
}

namespace {
bool g_workAreaSet = false;
RECT g_workArea{};

RECT ScreenRect()
{
    if (QGuiApplication* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = app->primaryScreen()) {
            const QRect g = screen->geometry();
            return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        }
    }
    return RECT{0, 0, PLATFORM_SCREEN_WIDTH, PLATFORM_SCREEN_HEIGHT};
}
}   // namespace

void PlatformSetWorkArea(const RECT* workArea)
{
    g_workAreaSet = workArea != nullptr;
    if (workArea)
        g_workArea = *workArea;
}

BOOL SystemParametersInfo(UINT action, UINT, void* pvParam, UINT)
{
    if (action != SPI_GETWORKAREA || !pvParam)
        return FALSE;
    RECT rc = ScreenRect();
    if (g_workAreaSet)
        rc = g_workArea;
    else if (QGuiApplication* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = app->primaryScreen()) {
            const QRect g = screen->availableGeometry();
            rc = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        }
    }
    *static_cast<RECT*>(pvParam) = rc;
    return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

// ---------------------------------------------------------------- the desktop window

namespace {
CWnd* Desktop()
{
    static CWnd* desktop = [] {
        auto* w = new CWnd;   // never destroyed: handles may be asked for at any time
        auto* s = new State;
        s->desktop = true;
        s->wnd = w;
        s->shown = true;
        w->m_hWnd = NewHandle(s);
        return w;
    }();
    return desktop;
}
}   // namespace

HWND GetDesktopWindow() { return Desktop()->m_hWnd; }

// ---------------------------------------------------------------- window functions

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) { return EffectivelyVisible(hwnd); }

BOOL IsWindowEnabled(HWND hwnd)
{
    State* s = Find(hwnd);
    return s && s->enabled;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return FALSE;
    const BOOL wasDisabled = !s->enabled;
    if (s->enabled == (enable != FALSE))
        return wasDisabled;
    if (!enable) {
        Send(hwnd, WM_CANCELMODE, 0, 0);
        if (!(s = Find(hwnd)))
            return wasDisabled;
        s->enabled = false;
        s->style |= WS_DISABLED;
        InputWindowDisabled(hwnd);
    } else {
        s->enabled = true;
        s->style &= ~WS_DISABLED;
    }
    Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int cmd)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return FALSE;
    const BOOL was = s->shown;
    if (cmd == SW_HIDE) {
        if (!s->shown)
            return was;
        Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!(s = Find(hwnd)))
            return was;
        s->shown = false;
        s->style &= ~WS_VISIBLE;
        if (s->widget)
            s->widget->hide();
        InputWindowHidden(hwnd);
        return was;
    }
    const bool activate = cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE;
    if (!s->shown) {
        Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(s = Find(hwnd)))
            return was;
        s->shown = true;
        s->style |= WS_VISIBLE;
        if (s->widget)
            s->widget->show();
        Invalidate(*s, QRegion(0, 0, ClientSize(*s).cx, ClientSize(*s).cy), true);
    }
    if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) {
        if (!s->minimized) {
            s->minimized = true;
            Send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        return was;
    }
    if (cmd == SW_MAXIMIZE && !IsChildStyle(*s) && !s->maximized) {
        RECT wa{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &wa, 0);
        s->maximized = true;
        s->minimized = false;
        SetWindowPos(hwnd, nullptr, wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (!(s = Find(hwnd)))
            return was;
    } else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && (s->minimized || s->maximized)) {
        s->minimized = false;
        s->maximized = false;
        const SIZE c = ClientSize(*s);
        Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.cx), static_cast<WORD>(c.cy)));
        if (!(s = Find(hwnd)))
            return was;
    }
    if (activate && !IsChildStyle(*s))
        SetActive(hwnd, false);
    return was;
}

namespace {

void SendSizeMove(HWND hwnd, bool sized, bool moved)
{
    State* s = Find(hwnd);
    if (!s)
        return;
    if (sized) {
        const SIZE c = ClientSize(*s);
        const WPARAM type = s->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        Send(hwnd, WM_SIZE, type, MAKELPARAM(static_cast<WORD>(c.cx), static_cast<WORD>(c.cy)));
        if (!(s = Find(hwnd)))
            return;
    }
    if (moved) {
        const POINT o = ClientOrigin(*s);
        Send(hwnd, WM_MOVE, 0, PlatformPackPoint(o.x, o.y));
    }
}

void ApplyZOrder(State& s, HWND after)
{
    if (!s.widget)
        return;
    if (after == HWND_TOP || after == HWND_TOPMOST)
        s.widget->raise();
    else if (after == HWND_BOTTOM)
        s.widget->lower();
    else if (State* a = Find(after); a && a->widget && a->widget->parentWidget() == s.widget->parentWidget())
        s.widget->stackUnder(a->widget);
}

}   // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return FALSE;
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) {
        wp.x = s->rect.left;
        wp.y = s->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = s->rect.right - s->rect.left;
        wp.cy = s->rect.bottom - s->rect.top;
    }
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(s = Find(hwnd)))
        return FALSE;
    wp.cx = std::max(wp.cx, 0);
    wp.cy = std::max(wp.cy, 0);
    const RECT old = s->rect;
    const SIZE oldClient = ClientSize(*s);
    s->rect = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    const bool moved = old.left != s->rect.left || old.top != s->rect.top;
    const SIZE newClient = ClientSize(*s);
    const bool sized = oldClient.cx != newClient.cx || oldClient.cy != newClient.cy;
    ApplyWidgetGeometry(*s);
    if (sized)
        ResizeImage(*s, oldClient);
    if (!(flags & SWP_NOZORDER))
        ApplyZOrder(*s, insertAfter);
    wp.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
    if (!moved && !sized)
        wp.flags |= SWP_NOMOVE | SWP_NOSIZE;
    if (moved || sized)
        Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    if (!Find(hwnd))
        return TRUE;
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return FALSE;
    if (s->widget)
        s->widget->raise();
    if (!IsChildStyle(*s) && s->shown)
        SetActive(hwnd, false);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rc)
{
    State* s = Find(hwnd);
    if (!s || !rc)
        return FALSE;
    if (s->desktop) {
        const RECT sr = ScreenRect();
        *rc = RECT{0, 0, sr.right - sr.left, sr.bottom - sr.top};
        return TRUE;
    }
    const SIZE c = ClientSize(*s);
    *rc = RECT{0, 0, c.cx, c.cy};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rc)
{
    State* s = Find(hwnd);
    if (!s || !rc)
        return FALSE;
    if (s->desktop) {
        *rc = ScreenRect();
        return TRUE;
    }
    POINT tl{s->rect.left, s->rect.top};
    if (IsChildStyle(*s) && s->parent)
        tl = ClientToScreenPt(s->parent, tl);
    *rc = RECT{tl.x, tl.y, tl.x + s->rect.right - s->rect.left, tl.y + s->rect.bottom - s->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt)
{
    if (!Find(hwnd) || !pt)
        return FALSE;
    *pt = ClientToScreenPt(hwnd, *pt);
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt)
{
    if (!Find(hwnd) || !pt)
        return FALSE;
    *pt = ScreenToClientPt(hwnd, *pt);
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count)
{
    if (!pts)
        return 0;
    const POINT a = from ? ClientToScreenPt(from, POINT{0, 0}) : POINT{0, 0};
    const POINT b = to ? ClientToScreenPt(to, POINT{0, 0}) : POINT{0, 0};
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!Find(hwnd))
        return FALSE;
    return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR text, int maxCount)
{
    if (!Find(hwnd) || !text || maxCount <= 0)
        return 0;
    return static_cast<int>(Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLength(HWND hwnd)
{
    return Find(hwnd) ? static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

HWND GetParent(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return nullptr;
    return Find(s->parent) ? s->parent : nullptr;
}

namespace {
// Children of a window in z-order, top first (Qt stacks the last child on top).
std::vector<HWND> ChildrenTopFirst(HWND parent)
{
    std::vector<HWND> out;
    State* p = Find(parent);
    if (p && p->widget) {
        const QObjectList& kids = p->widget->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            auto* w = qobject_cast<QWidget*>(*it);
            if (!w || w->isWindow())
                continue;
            HWND h = WndQtHandle(w);
            if (h && h != parent)
                out.push_back(h);
        }
        return out;
    }
    for (HWND h : AllHandles()) {
        State* s = Find(h);
        if (s && IsChildStyle(*s) && s->parent == parent)
            out.push_back(h);
    }
    return out;
}

std::vector<HWND> Siblings(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s)
        return {};
    if (IsChildStyle(*s))
        return ChildrenTopFirst(s->parent);
    std::vector<HWND> tops;
    for (HWND h : AllHandles()) {
        State* t = Find(h);
        if (t && !IsChildStyle(*t))
            tops.push_back(h);
    }
    return tops;
}
}   // namespace

HWND GetWindow(HWND hwnd, UINT cmd)
{
    State* s = Find(hwnd);
    if (!s)
        return nullptr;
    switch (cmd) {
    case GW_CHILD: {
        auto kids = ChildrenTopFirst(hwnd);
        return kids.empty() ? nullptr : kids.front();
    }
    case GW_OWNER: return IsChildStyle(*s) ? nullptr : GetParent(hwnd);
    default: break;
    }
    auto sib = Siblings(hwnd);
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (sib.empty())
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT: return (it != sib.end() && it + 1 != sib.end()) ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return (it != sib.end() && it != sib.begin()) ? *(it - 1) : nullptr;
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    if (!hwnd) {
        for (HWND h : AllHandles())
            if (State* s = Find(h); s && !IsChildStyle(*s))
                return h;
        return nullptr;
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    State* s = Find(hwnd);
    if (!s)
        return nullptr;
    if (flags == GA_PARENT)
        return IsChildStyle(*s) ? s->parent : GetDesktopWindow();
    return TopLevelOf(hwnd);
}

BOOL IsChild(HWND parent, HWND hwnd) { return hwnd != parent && IsSelfOrDescendant(parent, hwnd); }

HWND GetDlgItem(HWND parent, int id)
{
    for (HWND h : AllHandles()) {
        State* s = Find(h);
        if (s && IsChildStyle(*s) && s->parent == parent && s->id == id)
            return h;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    State* s = Find(hwnd);
    return s && IsChildStyle(*s) ? s->id : 0;
}

LONG GetWindowLong(HWND hwnd, int index)
{
    State* s = Find(hwnd);
    if (!s)
        return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG>(s->style);
    case GWL_EXSTYLE: return static_cast<LONG>(s->exStyle);
    case GWL_ID: return s->id;
    default: return 0;
    }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    State* s = Find(hwnd);
    if (!s)
        return 0;
    LONG old = 0;
    switch (index) {
    case GWL_STYLE:
        old = static_cast<LONG>(s->style);
        // Visibility, enabling and the child bit change only through their own calls.
        s->style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED | WS_CHILD)) |
                   (s->style & (WS_VISIBLE | WS_DISABLED | WS_CHILD));
        break;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(s->exStyle);
        s->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_ID:
        old = s->id;
        s->id = value;
        break;
    default: break;
    }
    return old;
}

HWND WindowFromPoint(POINT pt)
{
    QWidget* w = QApplication::widgetAt(pt.x, pt.y);
    return w ? WndQtHandle(w) : nullptr;
}

BOOL MessageBeep(UINT) { return TRUE; }

// ---------------------------------------------------------------- messages

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Send(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    State* s = Find(hwnd);
    if (!s)
        return 0;
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (!s->cls.hbrBackground)
            return 0;
        RECT rc{};
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, s->cls.hbrBackground);
        return 1;
    }
    case WM_SETTEXT:
        s->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        if (s->widget && !IsChildStyle(*s))
            s->widget->setWindowTitle(QString::fromLatin1(s->text.c_str()));
        return TRUE;
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<LPSTR>(lParam);
        const int max = static_cast<int>(wParam);
        if (!out || max <= 0)
            return 0;
        const int n = std::min<int>(static_cast<int>(s->text.size()), max - 1);
        std::memcpy(out, s->text.data(), static_cast<std::size_t>(n));
        out[n] = '\0';
        return n;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case WM_SETFONT: s->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETICON: {
        HICON& slot = wParam == ICON_BIG ? s->iconBig : s->iconSmall;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (s->widget && !IsChildStyle(*s) && wParam == ICON_BIG)
            s->widget->setWindowIcon(slot ? PlatformLoadIcon(IconResourceId(slot)) : QIcon());
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? s->iconBig : s->iconSmall);
    case WM_NCACTIVATE: return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !IsSelfOrDescendant(hwnd, GetFocus()))
            SetFocus(hwnd);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_SETCURSOR:
        if (IsChildStyle(*s) && s->parent && Find(s->parent)) {
            if (Send(s->parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        }
        if (static_cast<SHORT>(LOWORD(lParam)) == HTCLIENT && (s = Find(hwnd)))
            SetCursor(ClassCursor(*s));
        return FALSE;
    case WM_MOUSEACTIVATE:
        if (IsChildStyle(*s) && s->parent && Find(s->parent)) {
            const LRESULT r = Send(s->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
        if (IsChildStyle(*s) && s->parent && Find(s->parent))
            return Send(s->parent, WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (wp && !IsChildStyle(*s) && (s->style & (WS_CAPTION | WS_THICKFRAME)) && !(wp->flags & SWP_NOSIZE)) {
            MINMAXINFO mmi{};
            const RECT sr = ScreenRect();
            mmi.ptMaxSize = POINT{sr.right - sr.left, sr.bottom - sr.top};
            mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
            mmi.ptMaxTrackSize = POINT{32767, 32767};
            Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
            wp->cx = std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
            wp->cy = std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (wp)
            SendSizeMove(hwnd, !(wp->flags & SWP_NOSIZE), !(wp->flags & SWP_NOMOVE));
        return 0;
    }
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == 0xF060)   // SC_CLOSE
            Send(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        NoteNativeDefault(hwnd, message);
        return 0;
    default: return 0;
    }
}

// ---------------------------------------------------------------- painting

namespace wnd {

void Invalidate(State& s, const QRegion& region, bool erase)
{
    if (!s.image)
        return;
    const SIZE c = ClientSize(s);
    const QRegion add = region.intersected(QRect(0, 0, c.cx, c.cy));
    if (add.isEmpty())
        return;
    s.update += add;
    s.erase = s.erase || erase;
    RequestWake();
}

void ResizeImage(State& s, SIZE oldClient)
{
    if (!s.image)
        return;
    const SIZE c = ClientSize(s);
    auto img = std::make_shared<QImage>(std::max<int>(c.cx, 1), std::max<int>(c.cy, 1), QImage::Format_RGB32);
    img->fill(0xFF000000u);
    {
        QPainter p(img.get());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, *s.image);
    }
    s.image = img;   // DCs still open on the old image keep it alive
    s.update &= QRegion(0, 0, c.cx, c.cy);
    if (s.cls.style & (CS_HREDRAW | CS_VREDRAW))
        Invalidate(s, QRegion(0, 0, c.cx, c.cy), true);
    else
        Invalidate(s, QRegion(0, 0, c.cx, c.cy).subtracted(QRegion(0, 0, oldClient.cx, oldClient.cy)), true);
}

void PaintPending()
{
    for (HWND h : AllHandles()) {
        State* s = Find(h);
        if (!s || s->update.isEmpty() || !EffectivelyVisible(h))
            continue;
        MSG msg{h, WM_PAINT, 0, 0, static_cast<DWORD>(PlatformClockNow())};
        WndQtDispatchQueued(msg);
        // A handler that paints nothing would be asked again and again.
        if ((s = Find(h)))
            s->update = QRegion();
    }
}

}   // namespace wnd

namespace {
struct OpenDC {
    HWND hwnd;
    std::shared_ptr<QImage> image;
    QRegion region;
};
std::map<HDC, OpenDC>& OpenDCs()
{
    static std::map<HDC, OpenDC> dcs;
    return dcs;
}
// A DC for windows that do not paint themselves: nothing drawn shows.
std::shared_ptr<QImage> ScratchImage(const State& s)
{
    const SIZE c = ClientSize(s);
    auto img = std::make_shared<QImage>(std::max<int>(c.cx, 1), std::max<int>(c.cy, 1), QImage::Format_RGB32);
    img->fill(0xFF000000u);
    return img;
}
}   // namespace

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    State* s = Find(hwnd);
    if (!s || !ps || s->desktop)
        return nullptr;
    *ps = PAINTSTRUCT{};
    const SIZE c = ClientSize(*s);
    const QRegion region = s->update.intersected(QRect(0, 0, c.cx, c.cy));
    const bool erase = s->erase;
    s->update = QRegion();
    s->erase = false;
    std::shared_ptr<QImage> img = s->image ? s->image : ScratchImage(*s);
    HDC dc = PlatformCreateImageDC(img.get(), region);
    if (!dc)
        return nullptr;
    OpenDCs()[dc] = OpenDC{hwnd, img, region};
    ps->hdc = dc;
    const QRect b = region.boundingRect();
    ps->rcPaint = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    ps->fErase = TRUE;
    if (erase)
        ps->fErase = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

namespace {
BOOL CloseDC(HWND hwnd, HDC dc)
{
    auto& dcs = OpenDCs();
    auto it = dcs.find(dc);
    if (it == dcs.end() || it->second.hwnd != hwnd)
        return FALSE;
    const QRegion region = it->second.region;
    dcs.erase(it);
    DeleteDC(dc);
    if (State* s = Find(hwnd); s && s->widget && s->image)
        s->widget->update(region);
    return TRUE;
}
}   // namespace

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) { return ps ? CloseDC(hwnd, ps->hdc) : FALSE; }

HDC GetDC(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return nullptr;
    std::shared_ptr<QImage> img = s->image ? s->image : ScratchImage(*s);
    const SIZE c = ClientSize(*s);
    const QRegion region(0, 0, c.cx, c.cy);
    HDC dc = PlatformCreateImageDC(img.get(), region);
    if (dc)
        OpenDCs()[dc] = OpenDC{hwnd, img, region};
    return dc;
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND hwnd, HDC dc) { return CloseDC(hwnd, dc) ? 1 : 0; }

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return FALSE;
    const SIZE c = ClientSize(*s);
    const QRect r = rc ? QRect(QPoint(rc->left, rc->top), QPoint(rc->right - 1, rc->bottom - 1))
                       : QRect(0, 0, c.cx, c.cy);
    Invalidate(*s, QRegion(r), erase != FALSE);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return FALSE;
    const SIZE c = ClientSize(*s);
    Invalidate(*s, rgn ? PlatformRegion(rgn) : QRegion(0, 0, c.cx, c.cy), erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rc)
{
    State* s = Find(hwnd);
    if (!s)
        return FALSE;
    if (!rc)
        s->update = QRegion();
    else
        s->update -= QRegion(QRect(QPoint(rc->left, rc->top), QPoint(rc->right - 1, rc->bottom - 1)));
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL)
{
    State* s = Find(hwnd);
    if (!s)
        return FALSE;
    const QRect b = s->update.boundingRect();
    if (rc)
        *rc = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return b.isEmpty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s)
        return FALSE;
    if (!s->update.isEmpty() && EffectivelyVisible(hwnd)) {
        Send(hwnd, WM_PAINT, 0, 0);
        if ((s = Find(hwnd)))
            s->update = QRegion();
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags)
{
    if (!Find(hwnd))
        return FALSE;
    if (flags & RDW_INVALIDATE) {
        if (rgn)
            InvalidateRgn(hwnd, rgn, (flags & RDW_ERASE) != 0);
        else
            InvalidateRect(hwnd, rc, (flags & RDW_ERASE) != 0);
    }
    if (flags & RDW_VALIDATE)
        ValidateRect(hwnd, rc);
    if (flags & RDW_ALLCHILDREN)
        for (HWND h : AllHandles())
            if (IsChild(hwnd, h))
                RedrawWindow(h, nullptr, nullptr, flags & ~(RDW_ALLCHILDREN | RDW_UPDATENOW));
    if (flags & RDW_UPDATENOW)
        UpdateWindow(hwnd);
    return TRUE;
}

// ---------------------------------------------------------------- icons

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    if (instance == nullptr && id >= 32512 && id < 32520)
        return reinterpret_cast<HICON>(std::uintptr_t{0x10000} | id);   // a system icon
    if (PlatformIconSizes(id).empty())
        return nullptr;
    return reinterpret_cast<HICON>(std::uintptr_t{0x10000} | id);
}

BOOL DestroyIcon(HICON icon) { return icon ? TRUE : FALSE; }

// ---------------------------------------------------------------- destruction

namespace {

void CollectTree(HWND hwnd, std::vector<HWND>& out)
{
    out.push_back(hwnd);
    for (HWND h : AllHandles()) {
        State* s = Find(h);
        if (s && IsChildStyle(*s) && s->parent == hwnd)
            CollectTree(h, out);
    }
}

std::vector<HWND> OwnedBy(const std::vector<HWND>& tree)
{
    std::vector<HWND> owned;
    for (HWND h : AllHandles()) {
        State* s = Find(h);
        if (s && !IsChildStyle(*s) && !s->destroying &&
            std::find(tree.begin(), tree.end(), s->parent) != tree.end())
            owned.push_back(h);
    }
    return owned;
}

}   // namespace

BOOL DestroyWindow(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s || s->desktop || s->destroying || !OnUiThread())
        return FALSE;
    std::vector<HWND> tree;
    CollectTree(hwnd, tree);
    for (HWND h : tree)
        if (State* t = Find(h))
            t->destroying = true;
    // Owned windows go first, whole.
    for (HWND owned : OwnedBy(tree))
        DestroyWindow(owned);
    for (HWND h : tree)
        InputWindowGone(h);   // capture (WM_CAPTURECHANGED), focus, activation
    if (State* t = Find(hwnd); t && t->widget)
        t->widget->hide();
    // WM_DESTROY parent first, WM_NCDESTROY children first.
    for (HWND h : tree)
        Send(h, WM_DESTROY, 0, 0);
    QPointer<QWidget> widget;
    if (State* t = Find(hwnd))
        widget = t->widget;
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        const HWND h = *it;
        Send(h, WM_NCDESTROY, 0, 0);
        State* t = Find(h);
        if (!t)
            continue;
        CWnd* w = t->wnd;
        KillTimersOf(h);
        DragWindowGone(h);
        for (auto dc = OpenDCs().begin(); dc != OpenDCs().end();) {
            if (dc->second.hwnd == h) {
                DeleteDC(dc->first);
                dc = OpenDCs().erase(dc);
            } else {
                ++dc;
            }
        }
        RemoveHandle(h);
        t->wnd = nullptr;
        if (t->widget)
            t->widget->setProperty("ostrel_hwnd", QVariant());
        delete t;
        if (w) {
            w->m_hWnd = nullptr;
            w->PostNcDestroy();   // may delete w
        }
    }
    // Qt must not lose a widget while it delivers one of its events.
    if (widget) {
        if (g_filterDepth > 0 || DispatchDepth() > 0)
            widget->deleteLater();
        else
            delete widget.data();
    }
    return TRUE;
}

// ---------------------------------------------------------------- CCmdTarget

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfnInvoke; ++e) {
            if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::DispatchMapEntry(UINT message, UINT code, UINT id, AFX_MSGCALL& call)
{
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), message, code, id);
    return e ? e->pfnInvoke(this, call) : FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (!e)
        return FALSE;
    if (pHandlerInfo)
        return TRUE;   // only asked whether there is a handler
    AFX_MSGCALL call{WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), static_cast<WORD>(nCode)), 0, pExtra, 0};
    return e->pfnInvoke(this, call);
}

namespace afx_detail {
CWnd* WndFromHandle(WPARAM handle) { return CWnd::FromHandle(reinterpret_cast<HWND>(handle)); }
CDC* DCFromHandle(WPARAM hdc) { return CDC::FromHandle(reinterpret_cast<HDC>(hdc)); }
}   // namespace afx_detail

// ---------------------------------------------------------------- CWnd

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_hWnd && Find(m_hWnd) && !Find(m_hWnd)->desktop)
        ::DestroyWindow(m_hWnd);
}

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

CWnd* CWnd::FromHandle(HWND hwnd)
{
    State* s = Find(hwnd);
    return s ? s->wnd : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

void CWnd::PostNcDestroy() {}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    const bool child = (dwStyle & WS_CHILD) != 0;
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    child ? reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(nID)) : nullptr, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd || !OnUiThread() || !QApplication::instance())
        return FALSE;
    NoteUiThread();
    EnsureDispatcher();
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs))
        return FALSE;
    const DWORD style = static_cast<DWORD>(cs.style);
    const bool child = (style & WS_CHILD) != 0;
    HWND parent = cs.hwndParent == ::GetDesktopWindow() ? nullptr : cs.hwndParent;
    State* ps = Find(parent);
    if (parent && !ps)
        return FALSE;
    if (child && !ps)
        return FALSE;
    if (!child && ps && IsChildStyle(*ps))
        parent = TopLevelOf(parent);   // a top-level window's owner is a top-level window
    ps = Find(parent);

    // The class.
    ClassEntry plain;
    plain.cls.style = CS_DBLCLKS;
    plain.cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    const ClassEntry* ce = &plain;
    if (cs.lpszClass && !IsIntName(cs.lpszClass)) {
        auto it = Classes().find(Lower(cs.lpszClass));
        if (it != Classes().end())
            ce = &it->second;
    }

    auto* s = new State;
    s->wnd = this;
    s->style = style & ~(WS_VISIBLE | WS_DISABLED);
    s->exStyle = cs.dwExStyle;
    s->parent = parent;
    s->id = child ? static_cast<int>(reinterpret_cast<std::uintptr_t>(cs.hMenu)) : 0;
    s->cls = ce->cls;
    s->className = ce->name.empty() ? std::string("") : ce->name;
    s->enabled = (style & WS_DISABLED) == 0;
    if (!s->enabled)
        s->style |= WS_DISABLED;
    s->text = cs.lpszName ? cs.lpszName : "";
    s->rect = RECT{cs.x, cs.y, cs.x + std::max(cs.cx, 0), cs.y + std::max(cs.cy, 0)};
    m_hWnd = NewHandle(s);
    const HWND self = m_hWnd;

    QWidget* parentWidget = ps ? ps->widget.data() : nullptr;
    QWidget* widget = ce->factory ? ce->factory(this, cs, parentWidget) : nullptr;
    s->native = widget != nullptr;
    if (!widget)
        widget = new PlatformWndWidget(parentWidget);
    else if (widget->parentWidget() != parentWidget)
        widget->setParent(parentWidget);
    if (!child) {
        widget->setWindowFlags(Qt::Window);
        widget->setWindowTitle(QString::fromLatin1(s->text.c_str()));
    }
    widget->setProperty("ostrel_hwnd", QVariant::fromValue<qulonglong>(reinterpret_cast<std::uintptr_t>(self)));
    widget->hide();
    s->widget = widget;
    if (!s->native) {
        const SIZE c = ClientSize(*s);
        s->image = std::make_shared<QImage>(std::max<int>(c.cx, 1), std::max<int>(c.cy, 1), QImage::Format_RGB32);
        s->image->fill(0xFF000000u);
    }
    ApplyWidgetGeometry(*s);
    InstallInput(widget);

    // Top-level windows take the size limits their handlers give.
    if (!child && (s->style & (WS_CAPTION | WS_THICKFRAME))) {
        WINDOWPOS wp{self, nullptr, cs.x, cs.y, s->rect.right - s->rect.left, s->rect.bottom - s->rect.top, 0};
        ::DefWindowProc(self, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(s = Find(self)))
            return FALSE;
        s->rect.right = s->rect.left + wp.cx;
        s->rect.bottom = s->rect.top + wp.cy;
        ApplyWidgetGeometry(*s);
        if (s->image)
            ResizeImage(*s, ClientSize(*s));
    }

    CREATESTRUCT created = cs;
    created.style = static_cast<LONG>(s->style);
    if (!Send(self, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&created)) ||
        Send(self, WM_CREATE, 0, reinterpret_cast<LPARAM>(&created)) == -1) {
        ::DestroyWindow(self);
        return FALSE;
    }
    if (!Find(self))
        return FALSE;
    SendSizeMove(self, true, true);
    if (!(s = Find(self)))
        return FALSE;
    {
        const SIZE c = ClientSize(*s);
        wnd::Invalidate(*s, QRegion(0, 0, c.cx, c.cy), true);
    }
    if (style & WS_VISIBLE)
        ::ShowWindow(self, SW_SHOW);
    return Find(self) != nullptr;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    LRESULT& out = pResult ? *pResult : dummy;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        out = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
        out = r;
        return TRUE;
    }
    AFX_MSGCALL call{message, wParam, lParam, nullptr, 0};
    UINT lookup = message;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        lookup = WM_CTLCOLOR;
        call.pExtra = reinterpret_cast<void*>(static_cast<std::uintptr_t>(message - WM_CTLCOLORMSGBOX));
    }
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), lookup, 0, 0);
    if (!e || !e->pfnInvoke(this, call))
        return FALSE;
    out = call.result;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    return OnCmdMsg(LOWORD(wParam), static_cast<int>(HIWORD(wParam)), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    const AFX_MSGMAP_ENTRY* e =
        AfxFindMessageEntry(GetMessageMap(), WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom));
    if (!e)
        return FALSE;
    AFX_MSGCALL call{WM_NOTIFY, static_cast<WPARAM>(hdr->idFrom), lParam, hdr, 0};
    if (!e->pfnInvoke(this, call))
        return FALSE;
    if (pResult)
        *pResult = call.result;
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::Default()
{
    const MSG* m = PlatformGetCurrentMessage();
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

const MSG* CWnd::GetCurrentMessage() { return PlatformGetCurrentMessage(); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    for (HWND h : AllHandles()) {
        State* s = Find(h);
        if (!s || !IsChildStyle(*s))
            continue;
        if (bDeep ? ::IsChild(m_hWnd, h) : s->parent == m_hWnd)
            ::SendMessage(h, message, wParam, lParam);
    }
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect)
        ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                     bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    if (lpRect)
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    if (lpRect)
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    RECT me{};
    GetWindowRect(&me);
    RECT around{};
    CWnd* owner = pAlternateOwner ? pAlternateOwner : GetParent();
    if (owner && owner->m_hWnd)
        owner->GetWindowRect(&around);
    else
        SystemParametersInfo(SPI_GETWORKAREA, 0, &around, 0);
    const int w = me.right - me.left, h = me.bottom - me.top;
    POINT tl{(around.left + around.right) / 2 - w / 2, (around.top + around.bottom) / 2 - h / 2};
    if (State* s = Find(m_hWnd); s && IsChildStyle(*s))
        tl = ScreenToClientPt(s->parent, tl);
    ::SetWindowPos(m_hWnd, nullptr, tl.x, tl.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase)
{
    ::InvalidateRgn(m_hWnd, pRgn ? static_cast<HRGN>(*pRgn) : nullptr, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? static_cast<HRGN>(*prgnUpdate) : nullptr, flags);
}

CDC* CWnd::GetDC()
{
    HDC dc = ::GetDC(m_hWnd);
    return dc ? CDC::FromHandle(dc) : nullptr;
}

int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

BOOL CWnd::IsIconic() const
{
    State* s = Find(m_hWnd);
    return s && s->minimized;
}

BOOL CWnd::IsZoomed() const
{
    State* s = Find(m_hWnd);
    return s && s->maximized;
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    State* s = Find(m_hWnd);
    if (!s)
        return FALSE;
    const DWORD old = s->style;
    ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>((old & ~dwRemove) | dwAdd));
    return old != s->style;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    State* s = Find(m_hWnd);
    if (!s)
        return FALSE;
    const DWORD old = s->exStyle;
    s->exStyle = (old & ~dwRemove) | dwAdd;
    return old != s->exStyle;
}

void CWnd::SetWindowText(LPCSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(
        ::SendMessage(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return reinterpret_cast<HICON>(::SendMessage(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? static_cast<HFONT>(*pFont) : nullptr),
                  bRedraw);
}

CFont* CWnd::GetFont() const
{
    HFONT f = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    return f ? CFont::FromHandle(f) : nullptr;
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::GetOwner() const
{
    State* s = Find(m_hWnd);
    return s && !IsChildStyle(*s) ? FromHandle(s->parent) : GetParent();
}

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(TopLevelOf(m_hWnd)); }

CWnd* CWnd::GetParentOwner() const
{
    HWND h = m_hWnd;
    for (State* s = Find(h); s && IsChildStyle(*s) && Find(s->parent); s = Find(h))
        h = s->parent;
    return FromHandle(::GetParent(h) ? ::GetParent(h) : h);
}

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return ::SetWindowLong(m_hWnd, GWL_ID, nID); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
CWnd* CWnd::GetDesktopWindow() { return Desktop(); }

CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    HWND h = pParent ? pParent->m_hWnd : nullptr;
    if (!h && g_mainWndSource) {
        CWnd* main = g_mainWndSource();
        h = main ? main->m_hWnd : nullptr;
    }
    if (!Find(h) || h == ::GetDesktopWindow())
        h = nullptr;
    h = h ? TopLevelOf(h) : nullptr;
    if (pWndTop) {
        HWND top = h;
        while (top && ::GetParent(top))
            top = ::GetParent(top);
        *pWndTop = top;
    }
    return FromHandle(h);
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

void CWnd::PlatformSetMenuBar(bool present)
{
    State* s = Find(m_hWnd);
    if (!s || s->menuBar == present)
        return;
    const SIZE old = ClientSize(*s);
    s->menuBar = present;
    ApplyWidgetGeometry(*s);
    ResizeImage(*s, old);
    SendSizeMove(m_hWnd, true, true);
}

// Handlers: default processing.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
UINT CWnd::OnPowerBroadcast(UINT, LPARAM) { return static_cast<UINT>(Default()); }

// ---------------------------------------------------------------- DCs

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}, m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (HDC dc = ::BeginPaint(m_hWnd, &m_ps))
        Attach(dc);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC) {
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (HDC dc = ::GetDC(m_hWnd))
        Attach(dc);
}

CClientDC::~CClientDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (HDC dc = ::GetWindowDC(m_hWnd))
        Attach(dc);
}

CWindowDC::~CWindowDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}
