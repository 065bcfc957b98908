// Level meters (unlit and lit copies), their printed scales and the bridge lamps.
#include "tools/skin/SkinArt.h"
#include "tools/skin/SkinPaint.h"

#include <QPainterPath>

#include <cmath>

namespace skin {
namespace {

// Segment colour of a level: green up to -12 dB, yellow to -3 dB, red above.
QColor BandColour(double db)
{
    if (db <= -12.0) return QColor(64, 222, 96);
    if (db <= -3.0) return QColor(255, 206, 46);
    return QColor(255, 62, 50);
}

QColor UnlitSegment(const QColor& c) { return Mix(QColor(10, 11, 12), c, 0.22); }

// One bar, segments of two pixels with a one-pixel gap along the bar. `length` pixels,
// `across` pixels wide; pixel k counted from the bar's start (bottom or left).
void Bar(QPainter& p, const QRectF& r, bool vertical, bool lit, const MeterTable& t)
{
    const int length = static_cast<int>(vertical ? r.height() : r.width());
    const double across = vertical ? r.width() : r.height();
    Px(p, r.x(), r.y(), r.width(), r.height(), QColor(6, 7, 8));
    for (int k = 0; k < length; ++k) {
        if (k % 3 == 2) continue;
        const QColor band = BandColour(DbAtPixel(t, k));
        // Lit segments are brighter in the middle of the bar, like a lens over the LED.
        for (int a = 1; a < across - 1; ++a) {
            const double centre = 1.0 - std::abs((a + 0.5) / across - 0.5) * 0.7;
            QColor c = lit ? Scale(band, centre) : UnlitSegment(band);
            if (lit && k % 3 == 0) c = Mix(c, Qt::white, 0.12);
            if (vertical) {
                Px(p, r.x() + a, r.bottom() - 1 - k, 1, 1, c);
            } else {
                Px(p, r.x() + k, r.y() + a, 1, 1, c);
            }
        }
    }
}

void ClipLamp(QPainter& p, const QRectF& r, bool lit)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.fillRect(r, QColor(6, 7, 8));
    const QRectF in = r.adjusted(1, 1, -1, -1);
    QLinearGradient g(in.topLeft(), in.bottomLeft());
    if (lit) {
        g.setColorAt(0, QColor(255, 150, 140));
        g.setColorAt(0.45, hue::kRed);
        g.setColorAt(1, Scale(hue::kRed, 0.8));
    } else {
        g.setColorAt(0, Unlit(hue::kRed));
        g.setColorAt(1, Scale(Unlit(hue::kRed), 0.85));
    }
    p.setBrush(g);
    p.drawRoundedRect(in, 1, 1);
    p.restore();
}

// Vertical meter: unlit left half, lit right half; clip lamp at the top, bar from barTop.
void VerticalMeter(QPainter& p, const SkinImage& s, int clipH, int barTop, const MeterTable& t)
{
    const int w = s.width / 2;
    for (int half = 0; half < 2; ++half) {
        const double x = half * w;
        ClipLamp(p, QRectF(x, 0, w, clipH), half == 1);
        Px(p, x, clipH, w, barTop - clipH, QColor(6, 7, 8));
        Bar(p, QRectF(x, barTop, w, s.height - barTop), true, half == 1, t);
    }
}

// Monitor meter: unlit top half, lit bottom half; bar 0..122, clip lamp 128..135.
void HorizontalMeter(QPainter& p, const SkinImage& s)
{
    const int h = s.height / 2;
    for (int half = 0; half < 2; ++half) {
        const double y = half * h;
        Bar(p, QRectF(0, y, 122, h), false, half == 1, kMeterVM);
        ClipLamp(p, QRectF(128, y, 7, h), half == 1);
    }
}

// Printed scale behind a strip meter: a black well around the meter pane (at x 3,
// 17 wide) and dB marks at the rows the bar reaches at those levels.
void MeterScale(QPainter& p, const SkinImage& s, int zoom)
{
    const MeterTable& t = kMeterZoom[zoom];
    const int meterH = s.height - 3;
    const int bottom = meterH;  // bar rows 14..meterH, pixel k at row bottom - 1 - k
    p.save();
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(1, 0, 21, meterH + 2), QColor(4, 5, 6));
    p.fillRect(QRectF(1, meterH + 2, 21, 1), QColor(255, 255, 255, 26));
    p.fillRect(QRectF(2, 0, 19, meterH + 1), QColor(8, 9, 10));
    const QColor tick(150, 158, 168);
    const QColor label(196, 202, 210);
    const QFont font = Font(Face::Condensed, 9);
    const int majors[] = {0, 6, 12, 18, 24, 36, 48};
    for (int db : majors) {
        const int y = bottom - PixelsAtDb(t, -db);
        p.fillRect(QRectF(22, y, 4, 1), tick);
        TextAt(p, 28, y + 3.5, QString::number(db), font, label);
    }
    if (zoom >= 1) {  // room for minor marks every 3 dB to -24 and every 6 dB below
        for (int db = 3; db <= 54; db += db < 24 ? 3 : 6) {
            bool major = false;
            for (int m : majors) major = major || m == db;
            if (major) continue;
            const int y = bottom - PixelsAtDb(t, -db);
            p.fillRect(QRectF(22, y, 2, 1), Scale(tick, 0.8));
            if (zoom >= 2 && db != 54)
                TextAt(p, 28, y + 3.5, QString::number(db), Font(Face::Condensed, 9), Scale(label, 0.72));
        }
    }
    p.restore();
}

void MarkerFlag(QPainter& p)
{
    const QColor dark(104, 122, 144), light(232, 242, 255);
    for (int f = 0; f < 2; ++f) {
        const QColor c = f == 0 ? dark : light;
        const int y = f * 4;
        Px(p, 0, y, 1, 4, c);
        Px(p, 1, y, 3, 2, c);
        Px(p, 1, y + 2, 1, 1, Scale(c, 0.7));
    }
}

void BridgeLamps(QPainter& p, const SkinImage& s)
{
    const QColor hues[] = {hue::kRed, hue::kGreen, hue::kYellow};
    for (int f = 0; f < 6; ++f) {
        const QRectF r(0, f * 7, s.width, 7);
        p.fillRect(r, QColor(6, 7, 8));
        const QRectF in = r.adjusted(1, 1, -1, -1);
        const QColor h = hues[f / 2];
        QLinearGradient g(in.topLeft(), in.bottomLeft());
        if (f % 2 == 1) {
            g.setColorAt(0, Mix(h, Qt::white, 0.5));
            g.setColorAt(0.5, h);
            g.setColorAt(1, Scale(h, 0.82));
        } else {
            g.setColorAt(0, Scale(Unlit(h), 1.15));
            g.setColorAt(1, Unlit(h));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(in, 1, 1);
    }
}

}  // namespace

void DrawMeter(QPainter& p, const SkinImage& s)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (s.id) {
    case 182:
    case 183:
    case 184:
    case 185:
    case 186: p.setRenderHint(QPainter::Antialiasing, true); return MeterScale(p, s, s.id - 182);
    case 190:
    case 191: return HorizontalMeter(p, s);
    case 192: return VerticalMeter(p, s, 8, 14, kMeterZoom[0]);
    case 193: return VerticalMeter(p, s, 5, 5, kMeterVS);
    case 194:
    case 195:
    case 196:
    case 197: return VerticalMeter(p, s, 8, 14, kMeterZoom[s.id - 193]);
    case 198: return MarkerFlag(p);
    case 199: p.setRenderHint(QPainter::Antialiasing, true); return BridgeLamps(p, s);
    default: break;
    }
}

}  // namespace skin
