// The posted-message queue of the UI thread, its wake-up of the Qt loop and
// the paint pass that follows each drain.
//
// Posters on any thread hand messages over through our own mutex; the Qt
// event that wakes the loop carries no data. Qt's own locking is invisible to
// ThreadSanitizer (the distribution's Qt is not instrumented), so everything
// the UI thread reads of a message is ordered by this mutex alone: the wake
// event is posted while it is held and the UI thread takes it before Qt frees
// the event.
#include "platform/wnd_internal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>

#include <cstring>
#include <deque>
#include <map>
#include <mutex>

namespace wnd {
namespace {

struct Posted {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x2100);

struct Queue {
    std::mutex m;
    std::deque<Posted> q;
    std::map<UINT, PlatformPostedMessageDeleter> deleters;
    bool wakePending = false;
    bool open = false;
    QObject* dispatcher = nullptr;   // UI thread object; posted to under m
};

Queue& Q()
{
    static Queue* queue = new Queue;   // posters may run after static destruction began
    return *queue;
}

class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override
    {
        // The wake event was made by a poster under the queue's lock: taking
        // the lock orders our reading of it after its making.
        {
            std::lock_guard<std::mutex> sync(Q().m);
        }
        if (e->type() != kWakeEvent)
            return QObject::event(e);
        DrainPosted();
        PaintPending();
        if (g_idleHook)
            g_idleHook();
        return true;
    }
    static void (*g_idleHook)();
};
void (*Dispatcher::g_idleHook)() = nullptr;

// Under q.m.
void WakeLocked(Queue& q)
{
    if (q.wakePending || !q.dispatcher)
        return;
    q.wakePending = true;
    QCoreApplication::postEvent(q.dispatcher, new QEvent(kWakeEvent));
}

void Drop(const Posted& p)
{
    PlatformPostedMessageDeleter deleter = nullptr;
    {
        Queue& q = Q();
        std::lock_guard<std::mutex> lock(q.m);
        auto it = q.deleters.find(p.message);
        if (it != q.deleters.end())
            deleter = it->second;
    }
    if (deleter)
        deleter(p.message, p.wParam, p.lParam);
}

void CloseQueue()
{
    Queue& q = Q();
    std::deque<Posted> left;
    QObject* d = nullptr;
    {
        std::lock_guard<std::mutex> lock(q.m);
        q.open = false;
        left.swap(q.q);
        d = q.dispatcher;
        q.dispatcher = nullptr;
        q.wakePending = false;
    }
    for (const Posted& p : left)
        Drop(p);
    delete d;
}

}   // namespace

void EnsureDispatcher()
{
    Queue& q = Q();
    std::lock_guard<std::mutex> lock(q.m);
    if (q.dispatcher)
        return;
    q.dispatcher = new Dispatcher;
    q.open = true;
    qAddPostRoutine(&CloseQueue);
}

void RequestWake()
{
    Queue& q = Q();
    std::lock_guard<std::mutex> lock(q.m);
    WakeLocked(q);
}

void DrainPosted()
{
    Queue& q = Q();
    for (;;) {
        Posted p;
        {
            std::lock_guard<std::mutex> lock(q.m);
            if (q.q.empty()) {
                q.wakePending = false;
                return;
            }
            p = q.q.front();
            q.q.pop_front();
        }
        if (!Find(p.hwnd)) {
            Drop(p);
            continue;
        }
        MSG msg{p.hwnd, p.message, p.wParam, p.lParam, p.time};
        WndQtDispatchQueued(msg);
    }
}

}   // namespace wnd

using namespace wnd;

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd) || hwnd == GetDesktopWindow()) {
        SetLastError(1400);   // ERROR_INVALID_WINDOW_HANDLE
        return FALSE;
    }
    Queue& q = Q();
    std::lock_guard<std::mutex> lock(q.m);
    if (!q.open) {
        SetLastError(1400);
        return FALSE;
    }
    q.q.push_back(Posted{hwnd, message, wParam, lParam, static_cast<DWORD>(PlatformClockNow())});
    WakeLocked(q);
    return TRUE;
}

void PlatformSetPostedMessageDeleter(UINT message, PlatformPostedMessageDeleter deleter)
{
    Queue& q = Q();
    std::lock_guard<std::mutex> lock(q.m);
    if (deleter)
        q.deleters[message] = deleter;
    else
        q.deleters.erase(message);
}

void WndQtDrainPosted() { DrainPosted(); }

void WndQtSetIdleHook(void (*hook)()) { Dispatcher::g_idleHook = hook; }

void PlatformFlushPaints()
{
    DrainPosted();
    PaintPending();
}

// ---------------------------------------------------------------- the painted widget

PlatformWndWidget::PlatformWndWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

namespace {

// The rectangles straight into the painter's raster image, row by row, when
// nothing the painter would add applies: no clip of its own, full opacity, a
// pure offset, 32-bit pixels that need no conversion (Qt's own blit of these
// formats is the same copy). False: the painter must draw them.
bool CopyStraight(QPainter& p, const QImage& image, const QRegion& region)
{
    if (image.format() != QImage::Format_RGB32 || p.hasClipping() || p.opacity() != 1.0 ||
        p.compositionMode() != QPainter::CompositionMode_Source)
        return false;
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return false;
    auto* dst = static_cast<QImage*>(engine->paintDevice());
    const QTransform& t = p.deviceTransform();
    if ((dst->format() != QImage::Format_RGB32 && dst->format() != QImage::Format_ARGB32_Premultiplied) ||
        dst->devicePixelRatio() != 1.0 || !dst->isDetached() || t.type() > QTransform::TxTranslate ||
        t.dx() != static_cast<int>(t.dx()) || t.dy() != static_cast<int>(t.dy()))
        return false;
    const QPoint offset(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    const QRect into = dst->rect().translated(-offset) & image.rect();
    uchar* dstBits = dst->bits();
    const qsizetype dstStride = dst->bytesPerLine();
    const uchar* srcBits = image.constBits();
    const qsizetype srcStride = image.bytesPerLine();
    for (const QRect& whole : region) {
        const QRect r = whole & into;
        if (r.isEmpty())
            continue;
        const std::size_t bytes = static_cast<std::size_t>(r.width()) * 4;
        const uchar* from = srcBits + r.top() * srcStride + r.left() * 4;
        uchar* to = dstBits + (r.top() + offset.y()) * dstStride + (r.left() + offset.x()) * 4;
        for (int y = 0; y < r.height(); ++y, from += srcStride, to += dstStride)
            std::memcpy(to, from, bytes);
    }
    return true;
}

}   // namespace

void WndQtShowImage(QPainter& p, const QImage& image, const QRegion& region, bool straight)
{
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (!straight || !CopyStraight(p, image, region)) {
        // Rectangle by rectangle, unclipped: the whole image through a clip
        // region makes Qt blend every row and hand the rows to its thread pool.
        for (const QRect& r : region) {
            p.setClipRect(r);
            p.drawImage(r.topLeft(), image, r);
        }
        p.setClipping(false);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PlatformWndWidget::paintEvent(QPaintEvent* event)
{
    const HWND hwnd = WndQtHandle(this);
    const QImage* image = WndQtImage(hwnd);
    QPainter p(this);
    if (!image) {
        p.fillRect(event->rect(), Qt::black);
        return;
    }
    WndQtShowImage(p, *image, event->region());
    PaintDragOverlay(hwnd, p, event->region());
}

// ---------------------------------------------------------------- ThreadSanitizer

// The distribution's Qt is not instrumented: ThreadSanitizer cannot see the
// synchronisation inside it (its thread pool, its own locks) and reports the
// heap calls it makes from its threads. Those calls are left out; everything
// our code touches stays checked, and our hand-offs (above) are our own.
#if defined(__SANITIZE_THREAD__)
#define OSTREL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OSTREL_TSAN 1
#endif
#endif
#ifdef OSTREL_TSAN
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libQt6DBus.so.6\n"
           // Qt's event dispatcher and D-Bus thread run on glib, uninstrumented too.
           "called_from_lib:libglib-2.0.so.0\n";
}
#endif
