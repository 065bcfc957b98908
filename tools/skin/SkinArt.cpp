/*
 * Draws the picture for one row of the skin table, and converts between decibels and lit meter
 * pixels. DrawImage makes a transparent image of the row's size, lets one family routine chosen by
 * id paint into it, then flattens the result or keeps its alpha. PixelsAtDb and DbAtPixel read the
 * same curve in opposite directions, so scale marks and bars agree.
 */
#include "tools/skin/SkinArt.h"
#include "tools/skin/SkinPaint.h"

#include <cmath>

namespace skin {
namespace {

int Shift(const MeterTable& t)
{
    // Gives log2(n) for a power of two: 128 gives 7. Callers shift by 15 minus this, so n may not
    // exceed 32768.
    int s = 0;
    while ((1 << s) < t.n) ++s;
    return s;
}

// The n steps span 96 dB. The bar starts at 3n/8 (-60 dB) and changes slope at -48 and -24 dB;
// index n jumps to full.
int Entry(const MeterTable& t, int i)
{
    const int n = t.n;
    if (i >= n) return t.full;
    if (i < 3 * n / 8) return 0;
    if (i < n / 2) return t.a + (t.b - t.a) * (i - 3 * n / 8) / (n / 8);
    if (i < 3 * n / 4) return t.b + (t.c - t.b) * (i - n / 2) / (n / 4);
    return t.c + (t.d - t.c) * (i - 3 * n / 4) / (n / 4);
}

}  // namespace

int PixelsAtDb(const MeterTable& t, double db)
{
    // For kMeterVS, -6 dB gives level 30721, index 120 and 47 pixels.
    const long level = 32769 + std::lround(db * 1024.0 / 3.0);
    if (level < 1) return 0;
    return Entry(t, static_cast<int>((level - 1) >> (15 - Shift(t))));
}

double DbAtPixel(const MeterTable& t, int k)
{
    // Index n is included so that full can match. Pixel 0 of kMeterVS first lights at index 48,
    // -60 dB.
    for (int i = 0; i <= t.n; ++i) {
        if (Entry(t, i) > k) {
            const long level = (static_cast<long>(i) << (15 - Shift(t))) + 1;
            return static_cast<double>(level - 32769) * 3.0 / 1024.0;
        }
    }
    return 0;
}

QImage DrawImage(const SkinImage& s)
{
    QImage img(s.width, s.height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The inner scope ends this painter before img is read or converted.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        switch (s.id) {
        case 147:
        case 158:
        case 159:
        case 160:
        case 161:
        case 162:
        case 163:
        case 164:
        case 165:
        case 166:
        case 167:
        case 168:
        case 169:
        case 170:
        case 171:
        case 181: DrawTransportButton(p, s); break;
        case 140:
        case 141:
        case 142:
        case 143:
        case 144:
        case 145:
        case 146:
        case 148:
        case 149:
        case 150:
        case 151:
        case 152:
        case 153:
        case 154:
        case 155:
        case 156:
        case 157:
        case 172:
        case 173:
        case 174:
        case 187:
        case 188:
        case 189: DrawStripButton(p, s); break;
        case 182:
        case 183:
        case 184:
        case 185:
        case 186:
        case 190:
        case 191:
        case 192:
        case 193:
        case 194:
        case 195:
        case 196:
        case 197:
        case 198:
        case 199: DrawMeter(p, s); break;
        case 131:
        case 132:
        case 137:
        case 175:
        case 207:
        case 208:
        case 128: DrawDisplay(p, s); break;
        default: DrawPanel(p, s); break;
        }
    }
    if (s.opaque || s.kind == Kind::Bitmap) {
        // Whatever is left transparent shows the panel colour, as the prepared image would.
        QImage flat(s.width, s.height, QImage::Format_RGB32);
        flat.fill(Rgb(s.panel));
        QPainter p(&flat);
        p.drawImage(0, 0, img);
        p.end();
        return flat;
    }
    return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace skin
