// The art of every image of the table (SkinTable.h).
#pragma once

#include "tools/skin/SkinTable.h"

#include <QImage>
#include <QPainter>

namespace skin {

// The image of one table row, exactly its size, ARGB32 (RGB32 for opaque ones).
QImage DrawImage(const SkinImage& entry);

// Image families, each drawing into a transparent image of its table row's size.
void DrawTransportButton(QPainter& p, const SkinImage& s);  // 147, 158-171, 181
void DrawStripButton(QPainter& p, const SkinImage& s);      // 140-150, 151-157, 172-174, 187-189
void DrawMeter(QPainter& p, const SkinImage& s);            // 182-186, 190-199
void DrawPanel(QPainter& p, const SkinImage& s);            // backgrounds, frames, headers, scroll skins
void DrawDisplay(QPainter& p, const SkinImage& s);          // 131, 132, 137, 175, 207, 208, icon

// Level to pixels of the meters: the level tables of the meter panes, so the printed
// scales and the colour bands sit exactly where the bars reach those levels.
struct MeterTable {
    int n, a, b, c, d, full;
};
inline constexpr MeterTable kMeterVS{128, 3, 7, 23, 55, 57};
inline constexpr MeterTable kMeterVM{512, 3, 12, 48, 120, 122};
inline constexpr MeterTable kMeterZoom[5] = {{512, 3, 12, 48, 120, 122}, {512, 3, 21, 93, 237, 240},
    {1024, 3, 30, 138, 354, 356}, {1024, 3, 39, 183, 471, 474}, {1024, 3, 48, 228, 588, 590}};
// Pixels lit at `db` below the top of the scale (0 >= db >= -96).
int PixelsAtDb(const MeterTable& t, double db);
// Level in dB that first lights pixel k (0 = the first pixel of the bar).
double DbAtPixel(const MeterTable& t, int k);

}  // namespace skin
