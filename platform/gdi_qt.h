// Inside the platform layer (and its tests) only: Qt glue of the GDI layer.
#pragma once

#include "platform/resource.h"
#include "platform/wingdi.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QRegion>

// The pixels of a bitmap as a QImage that shares them (no copy): 32-bit
// bitmaps as Format_ARGB32_Premultiplied, monochrome ones as Format_Mono
// (index 0 black, 1 white). Valid while the bitmap lives; drawing on it is
// drawing on the bitmap. Null image for a bad handle.
QImage PlatformBitmapImage(HBITMAP bitmap);
// A new 32-bit bitmap holding a copy of the image (converted as needed).
HBITMAP PlatformCreateBitmapFromImage(const QImage& image);

// A DC that draws into an image it does not own: Format_RGB32, ARGB32 or
// ARGB32_Premultiplied (others fail: null). The image must outlive the DC and
// keep its size and pixel buffer. The system clip is the region in device
// coordinates (the whole image when empty is not wanted: pass the image
// rect), cut to the image; the application clip, origin, colours and objects
// behave as on any DC. DeleteDC (or ~CDC) releases only the DC. This is what
// a window's paint and client DCs are made of.
HDC PlatformCreateImageDC(QImage* image, const QRegion& systemClip);
HDC PlatformCreateImageDC(QImage* image);   // system clip: the whole image
// Replaces the system clip of an image DC (device coordinates).
BOOL PlatformSetImageDCSystemClip(HDC dc, const QRegion& systemClip);
// What the DC draws on, sharing the pixels (bitmap or external image);
// null image for a bad handle.
QImage PlatformDCImage(HDC dc);
// The area the DC may paint, in device coordinates: system clip AND the
// application clip.
QRegion PlatformDCVisibleRegion(HDC dc);

// A region object from Qt and back (device coordinates, as regions are).
HRGN PlatformCreateRegion(const QRegion& region);
QRegion PlatformRegion(HRGN rgn);

// The Qt font for a GDI font, for widgets that show text in it: the same font
// file at the same pixel size. Needs the GUI running.
QFont PlatformQFont(HFONT font);
// The icon resource id at every size it has (null icon when there is none).
QIcon PlatformLoadIcon(UINT id);
// A resource decoded as an image (PNG, JPG or BMP bytes); null when missing.
QImage PlatformLoadResourceImage(LPCSTR type, UINT id);

// Frees every Qt object the GDI layer made (fonts for widgets); done before
// the application object goes. Registered with qAddPostRoutine as well.
void PlatformReleaseGdiQtObjects();
