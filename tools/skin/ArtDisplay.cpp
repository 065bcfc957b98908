// Displays: time-code digits and window, marker strip and counter, the dial, the icon.
#include "tools/skin/SkinArt.h"
#include "tools/skin/SkinPaint.h"

#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skin {
namespace {

// Seven segments a (top), b, c, d, e, f, g (middle) of a digit in a 12 x 18 cell.
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// One segment as a closed hexagon two pixels thick, with (x, y) the top left of the digit cell.
// The tips stop e short of the corner where the centre lines meet: in a cell at 0, 0 the top bar
// runs from x 3.9 to 10.1 and the upper left one starts at y 2.9. That leaves a diagonal gap, so
// the segments of a digit do not overlap.
QPainterPath Segment(int seg, double x, double y)
{
    // Stroke centres: verticals at x 3 and 11, horizontals at y 2, 9 and 16.
    const double L = x + 3, R = x + 11, T = y + 2, M = y + 9, B = y + 16, e = 0.9;
    QPainterPath path;
    auto horizontal = [&](double cy) {
        path.moveTo(L + e, cy);
        path.lineTo(L + e + 1, cy - 1);
        path.lineTo(R - e - 1, cy - 1);
        path.lineTo(R - e, cy);
        path.lineTo(R - e - 1, cy + 1);
        path.lineTo(L + e + 1, cy + 1);
        path.closeSubpath();
    };
    auto vertical = [&](double cx, double y0, double y1) {
        path.moveTo(cx, y0 + e);
        path.lineTo(cx + 1, y0 + e + 1);
        path.lineTo(cx + 1, y1 - e - 1);
        path.lineTo(cx, y1 - e);
        path.lineTo(cx - 1, y1 - e - 1);
        path.lineTo(cx - 1, y0 + e + 1);
        path.closeSubpath();
    };
    switch (seg) {
    case 0: horizontal(T); break;
    case 1: vertical(R, T, M); break;
    case 2: vertical(R, M, B); break;
    case 3: horizontal(B); break;
    case 4: vertical(L, M, B); break;
    case 5: vertical(L, T, M); break;
    default: horizontal(M); break;
    }
    return path;
}

// Bit seg of the digit's mask selects the segment: 1 has 0x06, bits 1 and 2, the two right-hand
// verticals. With ghost set all seven are taken and d does not matter. The path keeps Qt's default
// odd-even fill, which would cut holes where segments overlapped.
QPainterPath Digit(int d, double x, double y, bool ghost)
{
    QPainterPath path;
    for (int seg = 0; seg < 7; ++seg) {
        if (ghost || (kSegments[d] >> seg) & 1) path.addPath(Segment(seg, x, y));
    }
    return path;
}

const QColor kIce(178, 220, 255);
const QColor kGhost(22, 34, 48);

void Digits(QPainter& p, bool lit)
{
    p.setPen(Qt::NoPen);
    for (int d = 0; d < 10; ++d) {
        const QPainterPath path = Digit(d, d * 12, 0, false);
        if (lit) {  // a faint glow around the lit segments
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(120, 190, 255, 46), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(path);
            // The pen goes off again, or the fill below would draw the glow a second time as its
            // outline.
            p.setPen(Qt::NoPen);
            p.setBrush(kIce);
        } else {
            p.setBrush(QColor(16, 32, 56));
        }
        p.drawPath(path);
    }
}

// The time-code window: ghost 88:88:88.88 behind the digit cells, the colons and point lit.
void PlayTimeWindow(QPainter& p, const SkinImage& s)
{
    Well(p, QRectF(0, 0, s.width, s.height - 1), QColor(5, 8, 12), 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kGhost);
    // Pairs start 31 apart: two 12-pixel cells and a 7-pixel gap. The first pair ends at 25 and
    // the next starts at 32, so the colon is centred at 28.5; 59.5 and the point's centre, 90.5,
    // follow the same way.
    const int digitX[] = {1, 13, 32, 44, 63, 75, 94, 106};
    for (int x : digitX) p.drawPath(Digit(8, x, 1, true));
    p.setBrush(kIce);
    for (double cx : {28.5, 59.5}) {
        p.drawRect(QRectF(cx - 1, 6, 2, 2));
        p.drawRect(QRectF(cx - 1, 12, 2, 2));
    }
    p.drawRect(QRectF(89.5, 15, 2, 2));
}

void MarkerStrip(QPainter& p, const SkinImage& s)
{
    p.fillRect(QRectF(0, 0, s.width, s.height), QColor(12, 13, 15));
    p.fillRect(QRectF(0, s.height - 1, s.width, 1), QColor(28, 31, 35));
}

void MarkerCounter(QPainter& p, const SkinImage& s)
{
    TextRight(p, 46, 9, QStringLiteral("MARKER:"), Font(Face::Condensed, 9), QColor(110, 128, 152));
    Well(p, QRectF(48, 0, s.width - 48, s.height - 1), QColor(8, 10, 13), 2);
}

// Dial frame i of 101: a knob over a 270-degree ring, the ring lit up to the value.
void Dial(QPainter& p, const SkinImage& s)
{
    const int fh = s.height / s.frames;
    for (int i = 0; i < s.frames; ++i) {
        const QPointF c(s.width / 2.0, i * fh + fh / 2.0);
        // Fixed to 101 frames: frame 0 gives 0 and frame 100 gives 1.
        const double f = i / 100.0;
        const QRectF ring(c.x() - 15, c.y() - 15, 30, 30);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(8, 9, 11), 3.2, Qt::SolidLine, Qt::FlatCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The ring starts at 225 degrees, lower left, and the negative span runs clockwise over
        // the top to the lower right.
        p.drawArc(ring, 225 * 16, -270 * 16);
        if (i > 0) {
            // The wide translucent arc goes first, as a glow under the narrow one. Frame 50 spans
            // -2160 sixteenths, or 135 degrees, and ends at the top.
            p.setPen(QPen(QColor(120, 190, 255, 60), 4.4, Qt::SolidLine, Qt::FlatCap));
            p.drawArc(ring, 225 * 16, static_cast<int>(std::lround(-270 * 16 * f)));
            p.setPen(QPen(kIce, 2.2, Qt::SolidLine, Qt::FlatCap));
            p.drawArc(ring, 225 * 16, static_cast<int>(std::lround(-270 * 16 * f)));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 120));
        p.drawEllipse(c + QPointF(0, 1), 11.5, 11.5);
        p.setBrush(QColor(8, 9, 11));
        p.drawEllipse(c, 11.5, 11.5);
        QLinearGradient g(c - QPointF(0, 10.5), c + QPointF(0, 10.5));
        g.setColorAt(0, QColor(92, 98, 107));
        g.setColorAt(1, QColor(40, 43, 48));
        p.setBrush(g);
        p.drawEllipse(c, 10.5, 10.5);
        QLinearGradient top(c - QPointF(0, 8), c + QPointF(0, 8));
        top.setColorAt(0, QColor(64, 69, 76));
        top.setColorAt(1, QColor(50, 54, 60));
        p.setBrush(top);
        p.drawEllipse(c, 8.5, 8.5);
        // Same angles as the ring, so the pointer and the lit end agree: frame 50 gives 225 - 135
        // = 90 degrees, straight up. The sine is negated below because y grows downwards in the
        // image.
        const double a = (225.0 - 270.0 * f) * std::numbers::pi / 180.0;
        const QPointF dir(std::cos(a), -std::sin(a));
        p.setPen(QPen(QColor(240, 244, 248), 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + dir * 3.0, c + dir * 8.5);
    }
}

// The program icon: a dark key with the ring of the dial, a lit arc and a record lamp.
void ProgramIcon(QPainter& p, const SkinImage& s)
{
    // Scale against a 32-pixel icon: 0.5 at 16 pixels.
    const double k = s.width / 32.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(6, 7, 8));
    p.drawRoundedRect(QRectF(0.5, 0.5, s.width - 1, s.height - 1), 6 * k, 6 * k);
    QLinearGradient g(0, 0, 0, s.height);
    g.setColorAt(0, QColor(70, 76, 84));
    g.setColorAt(1, QColor(32, 35, 40));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1.5, 1.5, s.width - 3, s.height - 3), 5 * k, 5 * k);
    const QPointF c(s.width / 2.0, s.height / 2.0);
    const double r = s.width >= 32 ? 10.0 : 5.0;
    const QRectF ring(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.setBrush(Qt::NoBrush);
    // The lower limits keep the strokes from getting too thin: at 16 pixels 3.6 * 0.5 = 1.8 is
    // raised to 2.6, and the lit arc's 1.3 to 1.8.
    p.setPen(QPen(QColor(10, 12, 14), std::max(2.6, 3.6 * k), Qt::SolidLine, Qt::FlatCap));
    p.drawArc(ring, 225 * 16, -270 * 16);
    p.setPen(QPen(kIce, std::max(1.8, 2.6 * k), Qt::SolidLine, Qt::FlatCap));
    p.drawArc(ring, 225 * 16, -190 * 16);
    // The record lamp: a plain bright dot (a halo would blur the small size).
    const double d = s.width >= 32 ? 3.6 : 2.2;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(6, 7, 8));
    // A dark disc one pixel larger in radius sets the lamp off from the key's face.
    p.drawEllipse(c, d + 1, d + 1);
    QRadialGradient dot(c - QPointF(d * 0.35, d * 0.35), d * 1.4);
    dot.setColorAt(0, QColor(255, 190, 180));
    dot.setColorAt(1, hue::kRed);
    p.setBrush(dot);
    p.drawEllipse(c, d, d);
}

}  // namespace

// Picks the drawing by image id; an id without a case draws nothing. The functions above change
// pen and brush without restoring them, so a caller that goes on with the same painter has to set
// its own.
void DrawDisplay(QPainter& p, const SkinImage& s)
{
    switch (s.id) {
    case 131: return MarkerStrip(p, s);
    case 132: return MarkerCounter(p, s);
    case 137: return PlayTimeWindow(p, s);
    case 175: return Dial(p, s);
    case 207: return Digits(p, true);
    case 208: return Digits(p, false);
    case 128: return ProgramIcon(p, s);
    default: break;
    }
}

}  // namespace skin
