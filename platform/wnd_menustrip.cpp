// The menu strip of top-level windows with a menu bar: a frame widget that
// holds the strip above the window's own (client) widget, so the client's
// rectangle, its screen position and its pixels are those of a window
// without one.
#include "platform/wnd_internal.h"

#include "platform/gdi_qt.h"
#include "platform/wndtest.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace wnd;

namespace {

const WndQtMenuStrip* g_strip = nullptr;

const char kFrameProperty[] = "ostrel_frame_hwnd";

}   // namespace

PlatformFrameWidget::PlatformFrameWidget(HWND hwnd, QWidget* owner) : QWidget(owner), m_hwnd(hwnd)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setProperty(kFrameProperty, QVariant::fromValue<qulonglong>(reinterpret_cast<std::uintptr_t>(hwnd)));
}

void PlatformFrameWidget::paintEvent(QPaintEvent* event)
{
    const QImage strip = MenuStripImage(m_hwnd);
    QPainter p(this);
    p.setClipRegion(event->region());
    if (strip.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(0, 0, strip);
}

void PlatformFrameWidget::Mouse(UINT message, QMouseEvent* event)
{
    State* s = Find(m_hwnd);
    const int bar = s ? MenuStripHeight(*s) : 0;
    const QPoint at = event ? event->position().toPoint() : QPoint(-1, -1);
    // A disabled window (a modal dialog's owner) takes no input on its bar
    // either: the pointer over it marks nothing, a press opens nothing.
    const bool inside =
        at.x() >= 0 && at.y() >= 0 && at.x() < width() && at.y() < bar && EffectivelyEnabled(m_hwnd);
    if (!g_strip || !g_strip->mouse || !s)
        return;
    if (message == WM_LBUTTONDOWN) {
        if (!inside)
            return;
        if (GetActiveWindow() != m_hwnd)
            SetActiveWindow(m_hwnd);
        if (!Find(m_hwnd))
            return;
    }
    g_strip->mouse(m_hwnd, message, inside ? POINT{at.x(), at.y()} : POINT{-1, -1});
}

bool PlatformFrameWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter && watched != this)
        Mouse(WM_MOUSEMOVE, nullptr);
    return false;
}

void PlatformFrameWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Mouse(WM_LBUTTONDOWN, event);
}

void PlatformFrameWidget::mouseMoveEvent(QMouseEvent* event) { Mouse(WM_MOUSEMOVE, event); }

void PlatformFrameWidget::leaveEvent(QEvent*) { Mouse(WM_MOUSEMOVE, nullptr); }

namespace wnd {

QWidget* OuterWidget(const State& s) { return s.frame ? s.frame.data() : s.widget.data(); }

int MenuStripHeight(const State& s) { return s.menuBar && !IsChildStyle(s) ? GetSystemMetrics(SM_CYMENU) : 0; }

QImage MenuStripImage(HWND hwnd)
{
    State* s = Find(hwnd);
    const int bar = s ? MenuStripHeight(*s) : 0;
    if (!bar)
        return QImage();
    QImage strip(std::max<int>(ClientSize(*s).cx, 1), bar, QImage::Format_RGB32);
    strip.fill(0xFF000000u);
    if (g_strip && g_strip->paint)
        if (HDC dc = PlatformCreateImageDC(&strip)) {
            g_strip->paint(hwnd, dc, RECT{0, 0, strip.width(), bar});
            DeleteDC(dc);
        }
    return strip;
}

}   // namespace wnd

void WndQtSetMenuStrip(const WndQtMenuStrip* strip) { g_strip = strip; }

void WndQtUpdateMenuStrip(HWND hwnd)
{
    if (State* s = Find(hwnd); s && s->frame)
        s->frame->update(0, 0, s->frame->width(), MenuStripHeight(*s));
}

void CWnd::PlatformSetMenuBar(bool present)
{
    State* s = Find(m_hWnd);
    if (!s || s->menuBar == present)
        return;
    if (present && !s->frame && !IsChildStyle(*s) && s->widget) {
        // The window's widget moves into a frame widget that takes its place
        // on screen (owner, title, icon, flags, visibility).
        QWidget* client = s->widget;
        auto* frame = new PlatformFrameWidget(m_hWnd, client->parentWidget());
        frame->setWindowFlags(client->windowFlags());
        frame->setWindowTitle(client->windowTitle());
        frame->setWindowIcon(client->windowIcon());
        const bool visible = client->isVisible();
        client->hide();
        client->setParent(frame);
        client->installEventFilter(frame);
        client->show();
        InstallInput(frame);
        s->frame = frame;
        if (visible)
            frame->show();
    }
    const SIZE old = ClientSize(*s);
    s->menuBar = present;
    ApplyWidgetGeometry(*s);
    ResizeImage(*s, old);
    SendSizeMove(m_hWnd, true, true);
    WndQtUpdateMenuStrip(m_hWnd);
}
