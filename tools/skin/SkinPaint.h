// Drawing primitives of the skin: one key, one lamp, one label font for every
// image, so the set keeps one visual language.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <cstdint>

namespace skin {

// The pinned fonts, loaded from their files so every machine draws the same pixels.
// Returns false when a file is missing.
bool LoadPinnedFonts();

enum class Face { Sans, SansRegular, Condensed };
QFont Font(Face face, int pixels);

QColor Rgb(std::uint32_t rgb, int alpha = 255);
QColor Scale(const QColor& c, double f);                 // brightness, alpha kept
QColor Mix(const QColor& a, const QColor& b, double t);  // a -> b

// Meaning colours of lamps: the lit hue; an unlit lamp is the same hue dimmed.
namespace hue {
inline const QColor kRed(255, 66, 54);
inline const QColor kGreen(72, 226, 96);
inline const QColor kYellow(255, 212, 44);
inline const QColor kOrange(255, 146, 34);
inline const QColor kBlue(176, 218, 255);
}  // namespace hue
QColor Unlit(const QColor& hue);

// A plain rectangle of pixels (no antialiasing at whole coordinates).
inline void Px(QPainter& p, double x, double y, double w, double h, const QColor& c) { p.fillRect(QRectF(x, y, w, h), c); }

// Text with its left edge at x and its baseline at y.
void TextAt(QPainter& p, double x, double baseline, const QString& s, const QFont& f, const QColor& c);
// Text centred on (cx, cy): horizontally on the advance, vertically on the cap height.
void TextCentred(QPainter& p, double cx, double cy, const QString& s, const QFont& f, const QColor& c);
void TextRight(QPainter& p, double right, double baseline, const QString& s, const QFont& f, const QColor& c);
double TextWidth(const QString& s, const QFont& f);

// A physical key filling `frame` (the bottom row is its drop shadow). Pressed keys sit
// 1 px lower with highlight and shadow swapped. `face` tints the key top (invalid = grey).
// Returns the key's face rectangle, where the caller draws the label.
QRectF Key(QPainter& p, const QRectF& frame, bool pressed, const QColor& face = QColor(), double radius = 3);
// A lit key face: the hue with a soft glow from the centre.
QRectF LitKey(QPainter& p, const QRectF& frame, bool pressed, const QColor& hue, double radius = 3);

// A lamp strip (transport keys) or dot centred on `r`.
void Lamp(QPainter& p, const QRectF& r, const QColor& hue, bool lit);
void LampDot(QPainter& p, const QPointF& c, double radius, const QColor& hue, bool lit);

// A recessed well (display windows, value fields).
void Well(QPainter& p, const QRectF& r, const QColor& fill = QColor(10, 11, 13), double radius = 2);

// Panel gradient with a 1-px top highlight and bottom shadow.
void Panel(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom);

}  // namespace skin
