// Headless input for tests: real Qt events into the window layer.
#include "platform/wndtest.h"

#include "platform/gdi_qt.h"
#include "platform/wnd_internal.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

using namespace wnd;

namespace {

// The buttons held down between calls, shared by mouse and wheel input. PlatformInputFrameMouse
// neither reads nor changes them.
Qt::MouseButtons g_buttons;

Qt::KeyboardModifiers Mods(UINT modifiers)
{
    Qt::KeyboardModifiers m;
    if (modifiers & PLATFORM_MOD_SHIFT)
        m |= Qt::ShiftModifier;
    if (modifiers & PLATFORM_MOD_CONTROL)
        m |= Qt::ControlModifier;
    if (modifiers & PLATFORM_MOD_ALT)
        m |= Qt::AltModifier;
    return m;
}

// Event times come from the platform clock, so they follow the test clock when it is on.
ulong Now() { return static_cast<ulong>(PlatformClockNow()); }

}   // namespace

BOOL PlatformInputMouse(HWND hwnd, PlatformMouse action, int x, int y, UINT modifiers)
{
    QWidget* w = WndQtWidget(hwnd);
    if (!w)
        return FALSE;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    // g_buttons changes before the event is built, because Qt's buttons() includes the button just
    // pressed and excludes the one just released. Left down, then right down reports both; left up
    // then reports right alone.
    switch (action) {
    case PlatformMouse::Move: break;
    case PlatformMouse::LeftDown: type = QEvent::MouseButtonPress; button = Qt::LeftButton; g_buttons |= button; break;
    case PlatformMouse::LeftUp: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; g_buttons &= ~button; break;
    case PlatformMouse::RightDown: type = QEvent::MouseButtonPress; button = Qt::RightButton; g_buttons |= button; break;
    case PlatformMouse::RightUp: type = QEvent::MouseButtonRelease; button = Qt::RightButton; g_buttons &= ~button; break;
    }
    const QPointF local(x, y);
    const POINT screen = ClientToScreenPt(hwnd, POINT{x, y});
    QMouseEvent e(type, local, local, QPointF(screen.x, screen.y), button, g_buttons, Mods(modifiers));
    e.setTimestamp(Now());
    // Handlers run before this returns. TRUE means the event was delivered, not that anything
    // handled it.
    QApplication::sendEvent(w, &e);
    return TRUE;
}

// Resets the state only; no release event reaches a window.
void PlatformInputReleaseButtons() { g_buttons = Qt::NoButton; }

BOOL PlatformInputWheel(HWND hwnd, int delta, int x, int y, UINT modifiers)
{
    QWidget* w = WndQtWidget(hwnd);
    if (!w)
        return FALSE;
    const POINT screen = ClientToScreenPt(hwnd, POINT{x, y});
    // The pixel delta stays empty and delta becomes the vertical angle delta, where 120 is one
    // notch of a usual wheel.
    QWheelEvent e(QPointF(x, y), QPointF(screen.x, screen.y), QPoint(), QPoint(0, delta), g_buttons,
                  Mods(modifiers), Qt::NoScrollPhase, false);
    e.setTimestamp(Now());
    QApplication::sendEvent(w, &e);
    return TRUE;
}

BOOL PlatformInputKey(UINT vk, bool down, UINT modifiers, bool autoRepeat, HWND hwnd)
{
    // Without a window the key goes to the one with the focus; if that has no widget either,
    // nothing is sent.
    QWidget* w = WndQtWidget(hwnd ? hwnd : GetFocus());
    if (!w)
        return FALSE;
    const bool shift = modifiers & PLATFORM_MOD_SHIFT;
    int key = 0;
    QString text;
    if (!PlatformKeyForVk(vk, shift, &key, &text))
        return FALSE;
    // Ctrl with a letter types a control character, as a keyboard does: Ctrl+C gives 'C' - 'A' + 1
    // = 3.
    if ((modifiers & PLATFORM_MOD_CONTROL) && vk >= 'A' && vk <= 'Z')
        text = QString(QChar(static_cast<char16_t>(vk - 'A' + 1)));
    // The caller's modifiers, corrected below for modifier keys: VK_CONTROL down with modifiers 0
    // still carries Control, and its release with PLATFORM_MOD_CONTROL does not.
    Qt::KeyboardModifiers mods = Mods(modifiers);
    // As the X11 backends report them: a modifier key's press carries its
    // own modifier, its release does not.
    if (vk == VK_SHIFT)
        mods.setFlag(Qt::ShiftModifier, down);
    if (vk == VK_CONTROL)
        mods.setFlag(Qt::ControlModifier, down);
    if (vk == VK_MENU)
        mods.setFlag(Qt::AltModifier, down);
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, 0, 0, 0, text, autoRepeat);
    e.setTimestamp(Now());
    QApplication::sendEvent(w, &e);
    return TRUE;
}

BOOL PlatformInputChar(unsigned char ch, HWND hwnd)
{
    QWidget* w = WndQtWidget(hwnd ? hwnd : GetFocus());
    if (!w)
        return FALSE;
    const QString text(QChar(static_cast<char16_t>(ch)));
    // Qt names letter keys by their capital, so 0xE4 is sent as key 0xC4 while the text keeps the
    // small letter.
    const int key = ch >= 0xC0 ? static_cast<int>(QChar(static_cast<char16_t>(ch)).toUpper().unicode()) : ch;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    press.setTimestamp(Now());
    QApplication::sendEvent(w, &press);
    // Looked up again because the press may have destroyed the window or moved the focus. With
    // hwnd null the release goes to whichever window has the focus now; if there is none it is
    // left out, and the answer is still TRUE.
    if (QWidget* again = WndQtWidget(hwnd ? hwnd : GetFocus())) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        release.setTimestamp(Now());
        QApplication::sendEvent(again, &release);
    }
    return TRUE;
}

HBITMAP PlatformCopyWindowImage(HWND hwnd)
{
    const QImage img = ComposeWindowImage(hwnd);
    return img.isNull() ? nullptr : PlatformCreateBitmapFromImage(img);
}

HBITMAP PlatformCopyFrameImage(HWND hwnd)
{
    State* s = Find(hwnd);
    const QImage client = ComposeWindowImage(hwnd);
    if (!s || client.isNull())
        return nullptr;
    const QImage strip = MenuStripImage(hwnd);
    // The strip sits on top of the client image: a strip 20 high over a client 100 high gives 120
    // rows, with the client from row 20. Without a strip its height is 0 and the client starts at
    // the top.
    QImage out(client.width(), strip.height() + client.height(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // A new QImage's pixels are uninitialised, so the sources must replace them, not blend with
    // them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (!strip.isNull())
        p.drawImage(0, 0, strip);
    p.drawImage(0, strip.height(), client);
    // Painting has to be finished before the image is handed on.
    p.end();
    return PlatformCreateBitmapFromImage(out);
}

BOOL PlatformInputFrameMouse(HWND hwnd, PlatformMouse action, int x, int y, UINT modifiers)
{
    State* s = Find(hwnd);
    if (!s || !s->frame)
        return FALSE;
    // y counts from the top of the client area, so points in the strip are negative: with a strip
    // 20 high, y = -5 is row 15 of the frame widget.
    const int bar = MenuStripHeight(*s);
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (action) {
    case PlatformMouse::Move: break;
    case PlatformMouse::LeftDown: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case PlatformMouse::LeftUp: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case PlatformMouse::RightDown: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case PlatformMouse::RightUp: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    }
    const QPointF local(x, y + bar);
    // Takes the client point as given, without the strip's height, since that offset belongs only
    // to frame coordinates.
    const POINT screen = ClientToScreenPt(hwnd, POINT{x, y});
    // Each call stands alone: only a press reports a held button, and a move is never a drag here.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent e(type, local, local, QPointF(screen.x, screen.y), button, held, Mods(modifiers));
    e.setTimestamp(Now());
    QApplication::sendEvent(s->frame, &e);
    return TRUE;
}
