// Inside the platform layer (and its tests) only: Qt glue of the window layer.
//
// Every window is a QWidget: windows that paint themselves get the layer's
// own widget, which shows the window's client image; other window classes
// (standard controls, dialogs) get the widget their class factory makes.
// Input reaches windows only through the layer's event filter on each
// window's widget, which turns Qt events into messages; a factory-made
// widget gets the Qt event itself when the window's handling of the message
// ends in DefWindowProc (its "default processing"). Qt shortcuts never fire
// while a window of ours has the focus (the filter takes ShortcutOverride):
// accelerators belong in the application's message filter, after the
// window chain's PreTranslateMessage, as the framework does them.
#pragma once

#include "platform/afxwin.h"
#include "platform/commctrl.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <vector>

// Makes the widget of windows created with this class name (compared without
// regard to case), parented to parentWidget (null for a top-level window;
// the layer sets the window flags, geometry and visibility itself). A null
// answer gives the layer's own painted widget. Registers the class as well
// when it is not registered yet (CS_DBLCLKS, arrow cursor).
using WndWidgetFactory = QWidget* (*)(CWnd* wnd, const CREATESTRUCT& cs, QWidget* parentWidget);
void WndQtRegisterWidgetClass(LPCSTR className, WndWidgetFactory factory);

QWidget* WndQtWidget(HWND hwnd);
// The window of the widget, or of its nearest ancestor that is a window.
HWND WndQtHandle(const QWidget* widget);
// Whether the window may take input now: it and its parent chain are enabled
// (for menus and accelerators of a frame, too).
bool WndQtInputAllowed(HWND hwnd);
// A popup menu (or another modal tracker) takes the mouse: the capture
// window gets WM_CAPTURECHANGED with newHolder (may be null).
void WndQtLoseCapture(HWND newHolder);
// The client image of a window that paints itself (null for others).
const QImage* WndQtImage(HWND hwnd);
// The region of a client image through a widget's painter, as its paint event
// shows it. Straight: copied into the painter's raster image where nothing of
// the painter applies; otherwise (and with straight false) drawn by it.
void WndQtShowImage(QPainter& painter, const QImage& image, const QRegion& region, bool straight = true);
// The union of the rectangles (empty ones add nothing), the same region as
// uniting them one by one gives.
QRegion WndQtUniteRects(const std::vector<QRect>& rects);
// Handles the posted messages queued now (and those posted meanwhile).
void WndQtDrainPosted();
// The path of a queued message: the window chain's PreTranslateMessage and
// the application's filter, then the window. False when it was swallowed or
// its window is gone.
bool WndQtDispatchQueued(MSG& msg);
// Called when the queue has been drained and the paints are done (the
// framework's idle time). Null removes it.
void WndQtSetIdleHook(void (*hook)());

// The menu strip above the client area of top-level windows with a menu bar
// (CWnd::PlatformSetMenuBar). The application layer draws it, in strip
// coordinates (0,0 top-left), and takes its mouse: WM_MOUSEMOVE and
// WM_LBUTTONDOWN at a strip point, WM_MOUSEMOVE at (-1,-1) when the pointer
// leaves the strip. Presses come only while the window takes input.
struct WndQtMenuStrip {
    void (*paint)(HWND hwnd, HDC dc, const RECT& strip);
    void (*mouse)(HWND hwnd, UINT message, POINT pt);
};
void WndQtSetMenuStrip(const WndQtMenuStrip* strip);
// The strip shows something else now: it is drawn again.
void WndQtUpdateMenuStrip(HWND hwnd);
