// Window handles and their table, window classes, metrics, geometry helpers and dispatch.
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

// Maps window handles to State records and builds the parent chain, geometry, message dispatch,
// window classes and metrics on that. Handles are counted numbers, so Find tells whether a window
// still exists, and it is asked again after handlers that may destroy one. WndQtDispatchQueued
// offers a message to PreTranslate and then passes it to Send, which keeps it on a stack while it
// is handled. FrameSize is the base for client sizes, coordinate conversion and the placing of Qt
// widgets. A mutex guards the handle table, and once the UI thread is noted Send refuses calls
// from others.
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

// Zero means that no UI thread has been noted yet.
std::atomic<DWORD> g_uiThread{0};

// The message being handled, innermost last.
std::vector<MSG>& CurrentStack()
{
    static std::vector<MSG> stack;
    return stack;
}

// May be null; PreTranslate asks it after the windows.
CWinThread* g_appFilter = nullptr;

}   // namespace

CWnd* (*g_mainWndSource)() = nullptr;

// The map is not destroyed at exit, and its nodes do not move, so a class name handed out as a
// pointer lasts until that class is unregistered.
std::map<std::string, ClassEntry>& Classes()
{
    static auto* classes = new std::map<std::string, ClassEntry>;
    return *classes;
}

std::string Lower(LPCSTR s)
{
    std::string out = s ? s : "";
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a signed char gives for bytes above 127.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Tells a small integer passed as a name from a real pointer: 0xC001 shifted right by 16 gives 0
// and counts as an integer. Null does not count, so callers test for it separately.
bool IsIntName(LPCSTR s) { return s && (reinterpret_cast<std::uintptr_t>(s) >> 16) == 0; }

HWND NewHandle(State* state)
{
    Table& t = Tab();
    std::lock_guard<std::mutex> lock(t.m);
    const std::uintptr_t id = t.nextId++;
    t.windows[id] = state;
    state->hwnd = reinterpret_cast<HWND>(id);
    return state->hwnd;
}

// Erases only the table entry; the State is not deleted here. Ids are not handed out again, so an
// old handle simply finds nothing.
void RemoveHandle(HWND hwnd)
{
    Table& t = Tab();
    std::lock_guard<std::mutex> lock(t.m);
    t.windows.erase(IdOf(hwnd));
}

// The lock covers the lookup, not the later use of the State. Look the handle up again after a
// call that may destroy the window.
State* Find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    Table& t = Tab();
    std::lock_guard<std::mutex> lock(t.m);
    auto it = t.windows.find(IdOf(hwnd));
    return it == t.windows.end() ? nullptr : it->second;
}

// Returns a copy in creation order, so a caller can create or destroy windows while walking it. A
// handle in it may be gone by the time it is reached.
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
    // The exchange succeeds only while the value is 0, so the first thread noted stays the UI
    // thread.
    g_uiThread.compare_exchange_strong(expected, GetCurrentThreadId());
}

// Until a UI thread is noted, every thread passes.
bool OnUiThread()
{
    const DWORD ui = g_uiThread.load();
    return ui == 0 || ui == GetCurrentThreadId();
}

// Gives null for a window without the child style even if its parent field is set, so walks up the
// chain end at the top-level window.
State* ParentOf(const State& s) { return IsChildStyle(s) ? Find(s.parent) : nullptr; }

bool EffectivelyEnabled(HWND hwnd)
{
    for (State* s = Find(hwnd); s; s = ParentOf(*s))
        if (!s->enabled)
            return false;
    // An unknown handle skips the loop, and this lookup makes it count as disabled.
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

// A child whose parent cannot be found is returned as its own top level.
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
    // The order matters because styles overlap: WS_CAPTION contains the WS_BORDER and WS_DLGFRAME
    // bits, so a captioned window with a thick frame must match the first test and get 4, not 3.
    int f = 0;
    if (s.style & WS_THICKFRAME)
        f = GetSystemMetrics(SM_CXFRAME);
    else if (s.style & WS_DLGFRAME)
        f = GetSystemMetrics(SM_CXDLGFRAME);
    else if (s.style & WS_BORDER)
        f = GetSystemMetrics(SM_CXBORDER);
    int t = f;
    // WS_CAPTION is two bits, so both must be present; a plain border would pass a simple non-zero
    // test. With a thick frame, caption and menu, top is 4 + 19 + 19 = 42.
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
    // Example: a 200 by 100 window with a thick frame and caption has a client area of 192 by 73,
    // from 200 - 8 and 100 - 23 - 4.
    SIZE sz{s.rect.right - s.rect.left - 2 * dx, s.rect.bottom - s.rect.top - top - bottom};
    // A window smaller than its frame gets an empty client area, not a negative one.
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
    // Adds client origins up to the top-level window. Example: (5,5) in a borderless child at
    // (10,20) becomes (15,25); a captioned, thick-framed parent at (100,100) has its client origin
    // at (104,123), which gives (119,148). An unknown handle leaves the point unchanged.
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
    // The mapping is a plain shift, so converting the origin is enough to reverse it.
    const POINT o = ClientToScreenPt(hwnd, POINT{0, 0});
    return POINT{pt.x - o.x, pt.y - o.y};
}

void ApplyWidgetGeometry(State& s)
{
    if (!s.widget)
        return;
    const POINT o = ClientOrigin(s);
    const SIZE c = ClientSize(s);
    // setGeometry can deliver move and resize events before it returns; the flag is set for
    // exactly that time.
    s.settingGeometry = true;
    if (s.frame) {
        const int bar = MenuStripHeight(s);
        // The frame starts above the client area by the strip's height, and the widget is moved
        // down by as much inside it. With a client origin of y 123 and a strip of 19, the frame is
        // at 104 and the widget lands on 123 again.
        s.frame->setGeometry(o.x, o.y - bar, c.cx, c.cy + bar);
        s.widget->setGeometry(0, bar, c.cx, c.cy);
    } else {
        s.widget->setGeometry(o.x, o.y, c.cx, c.cy);
    }
    s.settingGeometry = false;
}

// ---------------------------------------------------------------- dispatch

int DispatchDepth() { return static_cast<int>(CurrentStack().size()); }

// Returns 0 without calling a handler for an unknown window, the desktop or a call from another
// thread.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    State* s = Find(hwnd);
    if (!s || s->desktop || !OnUiThread())
        return 0;
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(PlatformClockNow());
    // The stack holds copies, so a nested Send adds its own message on top and the outer one is
    // current again when that returns.
    CurrentStack().push_back(msg);
    // The handler may destroy the window (and delete the object): nothing of
    // it is touched after this call.
    const LRESULT r = s->wnd ? s->wnd->WindowProc(message, wParam, lParam)
                             : ::DefWindowProc(hwnd, message, wParam, lParam);
    CurrentStack().pop_back();
    return r;
}

// Offers the message to the target, then to each parent up to the top level, then to the
// application filter. True means it must not be dispatched, because it was consumed or its window
// is gone.
bool PreTranslate(MSG& msg)
{
    const HWND target = static_cast<HWND>(msg.hwnd);
    for (State* s = Find(target); s && !s->desktop;) {
        // Both values are read before the handler runs, since it may delete this State.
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
    // A missing class is registered with defaults, so a factory can be set before the application
    // registers anything. An existing class keeps its settings and gets only the new factory.
    if (it == classes.end()) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = className;
        RegisterClass(&wc);
        it = classes.find(key);
    }
    // Still missing if RegisterClass refused the name, for example an empty one.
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
    // Walks outwards because the widget may be nested inside the one that carries the handle. A
    // stored handle whose window is gone is passed over, and the search goes on with the parents.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property("ostrel_hwnd");
        if (!v.isValid())
            v = w->property("ostrel_frame_hwnd");   // the frame widget of a window with a menu strip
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

// False means that the message was not sent: the window is gone or PreTranslate stopped it.
bool WndQtDispatchQueued(MSG& msg)
{
    if (!Find(static_cast<HWND>(msg.hwnd)) || PreTranslate(msg))
        return false;
    Send(static_cast<HWND>(msg.hwnd), msg.message, msg.wParam, msg.lParam);
    return true;
}

void PlatformSetMainWndSource(CWnd* (*source)()) { g_mainWndSource = source; }
void PlatformSetAppMessageFilter(CWinThread* app) { g_appFilter = app; }

// Outside a dispatch this gives a zeroed message, so GetMessageTime returns 0. Copy the result to
// keep it, as a nested Send can move the stack's storage.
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
    // The integer test must come before the name is read, because such a value is no valid
    // address.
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
    // Points at the map's own copy of the name, since the caller's buffer may be short-lived, like
    // the local array in AfxRegisterWndClass.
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
    // The name is built from the four arguments, so equal arguments share one class: style 3,
    // cursor 0x10 and no brush or icon give Afx:3:10:0:0.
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
    // Leaves room for the terminator: with maxCount 4, "button" is cut to "but" and 3 is returned.
    const int n = std::min<int>(static_cast<int>(s->className.size()), maxCount - 1);
    std::memcpy(name, s->className.data(), static_cast<std::size_t>(n));
    name[n] = '\0';
    return n;
}

// ---------------------------------------------------------------- metrics

int GetSystemMetrics(int index)
{
    // Apart from the screen size the values are fixed pixels. FrameSize builds on them, so
    // changing one moves client areas.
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
}   // namespace

RECT wnd::ScreenRect()
{
    if (QGuiApplication* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = app->primaryScreen()) {
            const QRect g = screen->geometry();
            // RECT's right and bottom lie one past the last pixel, while QRect::right() is the
            // last pixel itself. Adding the width gives 1920 for a 1920-pixel screen at 0, not
            // 1919.
            return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        }
    }
    return RECT{0, 0, PLATFORM_SCREEN_WIDTH, PLATFORM_SCREEN_HEIGHT};
}

// The rectangle is copied; null removes the override.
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
    // The full screen is the fallback. A work area that was set wins over it, and otherwise Qt's
    // available geometry is used if there is a screen.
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
    // The initializer runs once, on first use, and takes a handle from the same counter as other
    // windows. The desktop flag keeps this window out of AllHandles and makes Send ignore it.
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

