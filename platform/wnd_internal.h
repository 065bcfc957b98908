// Shared by the window layer's sources only.
#pragma once

#include "platform/testclock.h"
#include "platform/wnd_qt.h"

#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The widget of a window that paints itself: it shows the window's client
// image, with a running drag image over it.
class PlatformWndWidget : public QWidget {
public:
    explicit PlatformWndWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The top-level widget of a window with a menu bar: the bar's strip on top,
// the window's own widget (its client area) below it. The application layer
// draws the strip and takes its mouse (WndQtSetMenuStrip).
class PlatformFrameWidget : public QWidget {
public:
    PlatformFrameWidget(HWND hwnd, QWidget* owner);
    bool eventFilter(QObject* watched, QEvent* event) override;   // the pointer leaves the strip for the client

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Mouse(UINT message, QMouseEvent* event);
    HWND m_hwnd;
};

namespace wnd {

// One window. Everything but the table membership is touched on the UI thread only.
// A window's update region. A meter frame invalidates dozens of small
// rectangles: they are kept as they come and united once, pairwise, when the
// region is read, instead of copying the growing region for each one.
class UpdateArea {
public:
    void Add(const QRect& r)
    {
        if (!r.isEmpty())
            pending_.push_back(r);
    }
    void Add(const QRegion& r) { pending_.insert(pending_.end(), r.begin(), r.end()); }
    bool IsEmpty() const { return pending_.empty() && region_.isEmpty(); }
    const QRegion& Region()
    {
        Fold();
        return region_;
    }
    void Set(const QRegion& r)
    {
        pending_.clear();
        region_ = r;
    }
    void Clear() { Set(QRegion()); }

private:
    void Fold();

    std::vector<QRect> pending_;
    QRegion region_;
};

struct State {
    HWND hwnd = nullptr;
    CWnd* wnd = nullptr;     // null once the window is gone
    bool desktop = false;
    QPointer<QWidget> widget;
    bool native = false;     // a factory-made widget that paints itself
    std::shared_ptr<QImage> image;   // client image of a window that paints itself
    UpdateArea update;       // client coordinates
    bool erase = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HWND parent = nullptr;   // parent of a child, owner of a top-level window
    bool enabled = true;
    bool shown = false;      // its own WS_VISIBLE
    bool minimized = false;
    bool maximized = false;
    RECT rect{};             // window rectangle: parent client (child) or screen (top-level)
    bool menuBar = false;
    QPointer<QWidget> frame;   // top-level widget holding the menu strip and `widget` (made with the first menu)
    std::string text;
    HICON iconSmall = nullptr;
    HICON iconBig = nullptr;
    HFONT font = nullptr;
    WNDCLASS cls{};
    std::string className;
    bool destroying = false;
    bool settingGeometry = false;   // our own setGeometry: Qt's resize/move events are ours
};

// Window classes (UI thread), compared without regard to case.
struct ClassEntry {
    WNDCLASS cls{};
    std::string name;
    WndWidgetFactory factory = nullptr;
};
std::map<std::string, ClassEntry>& Classes();
std::string Lower(LPCSTR s);
bool IsIntName(LPCSTR s);
extern CWnd* (*g_mainWndSource)();
RECT ScreenRect();

// Table (thread-safe membership).
HWND NewHandle(State* state);
void RemoveHandle(HWND hwnd);
State* Find(HWND hwnd);   // UI thread
std::vector<HWND> AllHandles();   // in creation order
bool OnUiThread();
void NoteUiThread();

inline bool IsChildStyle(const State& s) { return (s.style & WS_CHILD) != 0; }
State* ParentOf(const State& s);   // the parent of a child window, else null
bool EffectivelyEnabled(HWND hwnd);
bool EffectivelyVisible(HWND hwnd);
HWND TopLevelOf(HWND hwnd);
bool IsSelfOrDescendant(HWND ancestor, HWND hwnd);   // through the child chain

// Geometry (our own model; the widget follows it).
void FrameSize(const State& s, int* dx, int* top, int* bottom);
SIZE ClientSize(const State& s);
POINT ClientOrigin(const State& s);   // in the parent's client area (child) or on the screen
POINT ClientToScreenPt(HWND hwnd, POINT pt);
POINT ScreenToClientPt(HWND hwnd, POINT pt);
void ApplyWidgetGeometry(State& s);
// The widget that is the window on screen: the frame widget of a window with
// a menu strip, else the window's own widget.
QWidget* OuterWidget(const State& s);
int MenuStripHeight(const State& s);   // 0 without a menu bar
// The strip as the application layer draws it now (null image without one).
QImage MenuStripImage(HWND hwnd);

// Dispatch.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool PreTranslate(MSG& msg);   // true: swallowed
int DispatchDepth();

void SendSizeMove(HWND hwnd, bool sized, bool moved);   // WM_SIZE, WM_MOVE

// Painting.
void Invalidate(State& s, const QRegion& region, bool erase);
void Invalidate(State& s, const QRect& rect, bool erase);
void ResizeImage(State& s, SIZE oldClient);
void PaintPending();   // WM_PAINT to every visible window with an update region
void CloseDCsOf(HWND hwnd);

// Queue (wnd_queue.cpp).
void EnsureDispatcher();
void RequestWake();   // UI thread: run the paint pass soon
void DrainPosted();

// Timers (wnd_timer.cpp).
void KillTimersOf(HWND hwnd);

// Input (wnd_input.cpp).
extern int g_filterDepth;   // Qt events of ours being delivered
void InstallInput(QWidget* widget);
void InputWindowGone(HWND hwnd);   // capture, focus, activation, double-click memory
void InputWindowHidden(HWND hwnd);
// The active top-level window going away (hidden, destroyed): its owner, when it can
// take input, becomes active, so that keys do not go nowhere.
void InputActivateOwnerOf(HWND hwnd);
void InputWindowDisabled(HWND hwnd);
void NoteNativeDefault(HWND hwnd, UINT message);   // DefWindowProc reached for an input message
void ReleaseCaptureTo(HWND newHolder);
void SetActive(HWND top, bool fromMouse);
HCURSOR ClassCursor(const State& s);

// Drag image (wnd_commctrl.cpp).
// The running drag image over the window, clipped to the region.
void PaintDragOverlay(HWND hwnd, QPainter& painter, const QRegion& clip);
void DragWindowGone(HWND hwnd);
QImage ComposeWindowImage(HWND hwnd);

// Icons (wnd_core.cpp).
UINT IconResourceId(HICON icon);

}   // namespace wnd

// The Qt key and typed text of a virtual key on a US layout (test input).
bool PlatformKeyForVk(UINT vk, bool shift, int* qtKey, QString* text);
