// Backgrounds, nine-part frames, list headers and the scroll-bar skins.
#include "tools/skin/SkinArt.h"
#include "tools/skin/SkinPaint.h"

#include <QPainterPath>

#include <utility>

namespace skin {
namespace {

const QColor kCaption(150, 160, 172);
const QColor kHeading(120, 156, 200);
const QColor kTick(120, 128, 138);

// Track numbers of the bridge: 48 of them at an 11-px pitch leave no room for a text
// font, so they are set in crisp 3 x 5 pixel digits.
constexpr unsigned short kPixelDigits[10] = {
    0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

void PixelNumber(QPainter& p, double cx, double top, int n, const QColor& c)
{
    const QString digits = QString::number(n);
    const int w = static_cast<int>(digits.size()) * 4 - 1;
    int x = static_cast<int>(cx) - w / 2;
    for (QChar ch : digits) {
        const unsigned short bits = kPixelDigits[ch.digitValue()];
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 3; ++col) {
                if ((bits >> (14 - (row * 3 + col))) & 1) Px(p, x + col, top + row, 1, 1, c);
            }
        }
        x += 4;
    }
}

// Flat band with highlight and shadow; used for header strips.
void HeaderStrip(QPainter& p, const QRectF& r) { Panel(p, r, QColor(56, 62, 70), QColor(40, 44, 50)); }

// Bitmap 130: the transport bar. Left and right caps end the bar; the middle third stretches.
void TransportBar(QPainter& p, const SkinImage& s)
{
    Panel(p, QRectF(0, 0, s.width, s.height), QColor(46, 50, 56), QColor(26, 28, 32));
    Px(p, 0, 0, s.width, 1, QColor(6, 7, 8));
    Px(p, 0, 1, s.width, 1, QColor(74, 80, 88));
    Px(p, 0, s.height - 1, s.width, 1, QColor(8, 9, 10));
    // End caps: a screw-less rail end, darker toward the window edge.
    for (int x = 0; x < 6; ++x) {
        const QColor shade(0, 0, 0, 90 - x * 15);
        Px(p, x, 2, 1, s.height - 3, shade);
        Px(p, s.width - 1 - x, 2, 1, s.height - 3, shade);
    }
}

// Image 133: the meter bridge with track numbers, lamp captions and the dB scale.
void MeterBridge(QPainter& p, const SkinImage& s)
{
    Px(p, 0, 0, s.width, s.height, Rgb(colour::kSidePanel));
    const QFont numbers = Font(Face::Condensed, 9);
    for (int g = 0; g < 6; ++g) {
        const double x0 = 47 + 98 * g;
        const QRectF group(x0 - 4, 1, 93, s.height - 2);
        Well(p, group, QColor(26, 29, 34), 3);
        for (int i = 0; i < 8; ++i) {
            const double x = x0 + 11 * i;
            Px(p, x - 1, 13, 10, 65, QColor(4, 5, 6));
            PixelNumber(p, x + 4, 5, 8 * g + i + 1, QColor(200, 208, 218));
        }
    }
    // Lamp captions at the rows of the record, play and solo lamps.
    const char* captions[] = {"REC", "PLAY", "SOLO"};
    const int lampY[] = {80, 89, 98};
    for (int i = 0; i < 3; ++i) TextRight(p, 41, lampY[i] + 7, QString::fromUtf8(captions[i]), numbers, kCaption);
    TextCentred(p, 23, 13, QStringLiteral("CLIP"), numbers, kCaption);
    // dB scale right of the last group, at the rows the bridge meters reach.
    const QRectF scale(627, 1, 27, s.height - 2);
    Well(p, scale, QColor(26, 29, 34), 3);
    TextCentred(p, 640.5, 8, QStringLiteral("dB"), numbers, kCaption);
    for (int db : {0, 6, 12, 18, 24, 36, 48}) {
        const int y = 14 + 62 - PixelsAtDb(kMeterVS, -db);
        Px(p, 630, y, 3, 1, kTick);
        TextRight(p, 651, y + 3.5, QString::number(db), numbers, QColor(196, 204, 214));
    }
}

// Left-column panels share this ground.
void LeftGround(QPainter& p, const QRectF& r) { Panel(p, r, QColor(44, 48, 54), QColor(32, 35, 40)); }

void SectionHeader(QPainter& p, const QRectF& r, const QString& title, bool grip)
{
    HeaderStrip(p, r);
    TextAt(p, r.left() + 8, r.top() + 12.5, title, Font(Face::Sans, 9), QColor(190, 200, 212));
    if (grip) {  // drag handle; clear of the last 10 columns, which stretch
        for (int i = 0; i < 3; ++i) {
            Px(p, r.right() - 30, r.top() + 5 + 3 * i, 14, 1, QColor(16, 18, 21));
            Px(p, r.right() - 30, r.top() + 6 + 3 * i, 14, 1, QColor(90, 98, 108));
        }
    }
}

// Image 134: monitor section: dial (16,34), value box (52,54), meters (124,42) and (124,54).
void MonitorSection(QPainter& p, const SkinImage& s)
{
    LeftGround(p, QRectF(0, 0, s.width, s.height));
    SectionHeader(p, QRectF(0, 0, s.width, 18), QStringLiteral("MONITOR"), false);
    const QFont small = Font(Face::Condensed, 9);
    TextAt(p, 52, 51, QStringLiteral("GAIN"), small, kCaption);
    Well(p, QRectF(51, 53, 32, 13), QColor(0, 0, 0), 2);
    TextAt(p, 86, 64, QStringLiteral("dB"), small, kCaption);
    Well(p, QRectF(122, 40, 139, 28), QColor(6, 7, 8), 2);
    TextRight(p, 119, 52, QStringLiteral("L"), small, kCaption);
    TextRight(p, 119, 64, QStringLiteral("R"), small, kCaption);
    for (int db : {0, 6, 12, 18, 24, 36, 48}) {
        const int x = 124 + PixelsAtDb(kMeterVM, -db);
        Px(p, x, 36, 1, 3, kTick);
        TextCentred(p, x + 0.5, 30, QString::number(db), small, QColor(180, 188, 198));
    }
}

// Image 135: project information rows; the values are drawn at x 130.
void ProjectInfo(QPainter& p, const SkinImage& s)
{
    LeftGround(p, QRectF(0, 0, s.width, s.height));
    const QFont caption = Font(Face::Sans, 10);
    const QFont heading = Font(Face::Sans, 9);
    // The last 10 columns stretch when the column is widened: rules and value fields run
    // through them to the right edge, so every one of those columns is the same.
    auto title = [&](int y, const char* t) {
        TextAt(p, 8, y, QString::fromUtf8(t), heading, kHeading);
        const double x = 12 + TextWidth(QString::fromUtf8(t), heading);
        Px(p, x, y - 3, s.width - x, 1, QColor(18, 20, 23));
        Px(p, x, y - 2, s.width - x, 1, QColor(64, 70, 78));
    };
    // Value fields: the items fill their own rectangle (x 130, 140 wide) with black.
    auto row = [&](int y, int h, const char* label) {
        if (label != nullptr) TextAt(p, 16, y + 8, QString::fromUtf8(label), caption, kCaption);
        Px(p, 129, y - 1, s.width - 129, h + 2, QColor(20, 22, 26));
        Px(p, 130, y, s.width - 130, h, QColor(0, 0, 0));
        Px(p, 129, y + h + 1, s.width - 129, 1, QColor(255, 255, 255, 20));
    };
    title(17, "SYNC");
    row(31, 15, "Clock Source");
    row(49, 15, "Sample Rate");
    title(89, "OPAL NETWORK");
    row(103, 70, nullptr);
    const char* ports[] = {"Opal A", "Opal B", "Opal C", "Opal D"};
    for (int i = 0; i < 4; ++i) TextAt(p, 16, 103 + 18 * i + 8, QString::fromUtf8(ports[i]), caption, kCaption);
    title(197, "RECORDER");
    row(211, 15, "Remain");
    TextAt(p, 16, 230 + 8, QStringLiteral("Disk Load"), caption, kCaption);
    Well(p, QRectF(129, 229, 102, 9), QColor(0, 0, 0), 1);
    for (int i = 0; i <= 4; ++i) Px(p, 130 + 25 * i - (i == 4 ? 1 : 0), 240, 1, 3, kTick);
}

// Image 136: project title: buttons at (6,6) and (230,6); the name on baseline 23,
// the song on 63 and its details on 90.
void ProjectTitle(QPainter& p, const SkinImage& s)
{
    LeftGround(p, QRectF(0, 0, s.width, s.height));
    Panel(p, QRectF(0, 0, s.width, 38), QColor(52, 57, 64), QColor(38, 42, 47));
    Px(p, 0, 38, s.width, 1, QColor(12, 13, 15));
    Px(p, 0, 39, s.width, 1, QColor(60, 66, 74));
    TextAt(p, 8, 63, QStringLiteral("SONG"), Font(Face::Condensed, 9), kCaption);
    // Song details band (baseline 90); full width, as the last 10 columns stretch.
    Px(p, 0, 76, s.width, 1, QColor(14, 15, 17));
    Px(p, 0, 77, s.width, 19, QColor(28, 31, 35));
    Px(p, 0, 96, s.width, 1, QColor(56, 62, 70));
}

// Image 138: one column of the params section. Rows continue the side panel's lines
// at y 0, 31, 134 and 213.
void TrackParams(QPainter& p, const SkinImage& s)
{
    const QColor ground = Rgb(colour::kSection);
    Px(p, 0, 0, s.width, s.height, ground);
    auto band = [&](int y0, int y1) {
        Panel(p, QRectF(0, y0, s.width, y1 - y0), Mix(ground, Qt::white, 0.05), Scale(ground, 0.88));
    };
    band(1, 31);
    band(32, 134);
    band(135, 213);
    band(214, 246);
    for (int y : {0, 31, 134, 213}) Px(p, 0, y, s.width, 1, QColor(0, 0, 0));
    Px(p, 0, 230, s.width, 16, ground);  // the name box fills this itself
    // Pan group (6,185) 60 x 18 sits in a shallow tray.
    Well(p, QRectF(5, 184, 62, 20), QColor(22, 24, 27), 2);
}

// Image 139: preamp box: 48V (8,12), PAD (42,12), gain dial (1,42), value box (37,62).
void PreampBox(QPainter& p, const SkinImage& s)
{
    const QColor ground = Rgb(colour::kSection);
    Panel(p, QRectF(0, 0, s.width, s.height), Mix(ground, Qt::white, 0.06), Scale(ground, 0.85));
    Px(p, 0, 0, s.width, 1, QColor(0, 0, 0));
    const QFont small = Font(Face::Condensed, 9);
    TextCentred(p, 36, 6, QStringLiteral("PREAMP"), small, kCaption);
    TextAt(p, 38, 59, QStringLiteral("GAIN"), small, kCaption);
    Well(p, QRectF(36, 61, 32, 13), QColor(0, 0, 0), 2);
}

// Nine-part grounds: a 3 x 3 grid of equal tiles; the centre stretches, so it is flat.
void MainBackground(QPainter& p, const SkinImage& s, const QColor& ground)
{
    Px(p, 0, 0, s.width, s.height, ground);
    Px(p, 0, 0, s.width, 1, Mix(ground, Qt::white, 0.06));  // top edge of the window's ground
    Px(p, 0, s.height - 1, s.width, 1, Scale(ground, 0.6));
}

// Panel frame: a 2-px ring, rounded outer corner over the ground, a 1-px bevel inside.
void PanelFrame(QPainter& p, const SkinImage& s, const QColor& outside, const QColor& inside)
{
    const int w = s.width, h = s.height;
    Px(p, 0, 0, w, h, inside);
    const QColor rim(6, 7, 8);
    Px(p, 0, 0, w, 1, rim);
    Px(p, 0, h - 1, w, 1, rim);
    Px(p, 0, 0, 1, h, rim);
    Px(p, w - 1, 0, 1, h, rim);
    const QColor light(76, 83, 92), dark(28, 31, 35);
    Px(p, 1, 1, w - 2, 1, light);
    Px(p, 1, 1, 1, h - 2, Mix(light, dark, 0.4));
    Px(p, 1, h - 2, w - 2, 1, dark);
    Px(p, w - 2, 1, 1, h - 2, dark);
    // Rounded corners: the corner pixel shows the ground, the next one blends.
    const std::pair<int, int> corners[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    for (auto [x, y] : corners) {
        Px(p, x, y, 1, 1, outside);
        Px(p, x == 0 ? 1 : x - 1, y, 1, 1, Mix(outside, rim, 0.5));
        Px(p, x, y == 0 ? 1 : y - 1, 1, 1, Mix(outside, rim, 0.5));
    }
}

// List headers: frame 0 is the blank strip (stretched as the background); titles are
// drawn from x 0 of their frame within the title width the list gives them.
struct HeaderTitle {
    const char* text;
    int width;   // title width in the column tables
    bool right;  // right-aligned columns put their title over the values' right edge
};

void ListHeader(QPainter& p, const SkinImage& s, std::initializer_list<HeaderTitle> titles)
{
    const int fh = 17;
    int f = 0;
    const QFont font = Font(Face::Sans, 10);
    for (const HeaderTitle& t : titles) {
        const QRectF r(0, f * fh, s.width, fh);
        HeaderStrip(p, r);
        if (t.text != nullptr) {
            const QString text = QString::fromUtf8(t.text);
            if (t.right) {
                TextRight(p, t.width - 2, r.top() + 12, text, font, QColor(214, 220, 228));
            } else {
                TextAt(p, 0, r.top() + 12, text, font, QColor(214, 220, 228));
            }
        }
        ++f;
    }
}

// Scroll skins: back arrow 0..10, forward arrow 10..20, thumb 20..26 (2-px caps,
// 2-px middle); the pressed copy follows at +26. Drawn horizontally; the vertical
// skin is the same picture transposed.
void ScrollSkinH(QPainter& p)
{
    const QColor track(22, 26, 31);
    for (int copy = 0; copy < 2; ++copy) {
        const double ox = 26 * copy;
        const bool pressed = copy == 1;
        Px(p, ox, 0, 26, 11, track);
        Px(p, ox, 0, 26, 1, QColor(0, 0, 0));
        for (int a = 0; a < 2; ++a) {
            const QRectF key(ox + 10 * a, 1, 10, 10);
            Px(p, key.x(), key.y(), 10, 10, pressed ? QColor(54, 80, 112) : QColor(50, 55, 62));
            Px(p, key.x(), key.y(), 10, 1, pressed ? QColor(30, 46, 66) : QColor(78, 85, 94));
            Px(p, key.x(), key.bottom() - 1, 10, 1, QColor(18, 20, 23));
            Px(p, key.right() - 1, key.y(), 1, 10, QColor(18, 20, 23));
            QPainterPath t;
            const double cy = key.center().y();
            if (a == 0) {
                t.moveTo(key.x() + 3, cy);
                t.lineTo(key.x() + 7, cy - 3.5);
                t.lineTo(key.x() + 7, cy + 3.5);
            } else {
                t.moveTo(key.x() + 7, cy);
                t.lineTo(key.x() + 3, cy - 3.5);
                t.lineTo(key.x() + 3, cy + 3.5);
            }
            t.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(pressed ? QColor(214, 234, 255) : QColor(176, 184, 194));
            p.drawPath(t.translated(0, pressed ? 0.5 : 0));
        }
        // Thumb: body rows 2..9, caps darker at the two ends.
        const QColor body = pressed ? QColor(96, 140, 196) : QColor(84, 92, 102);
        Px(p, ox + 20, 2, 6, 8, body);
        Px(p, ox + 20, 2, 6, 1, Mix(body, Qt::white, 0.3));
        Px(p, ox + 20, 9, 6, 1, Scale(body, 0.6));
        Px(p, ox + 20, 2, 1, 8, Scale(body, 0.55));
        Px(p, ox + 25, 2, 1, 8, Scale(body, 0.55));
        Px(p, ox + 20, 2, 1, 1, track);
        Px(p, ox + 25, 2, 1, 1, track);
        Px(p, ox + 20, 9, 1, 1, track);
        Px(p, ox + 25, 9, 1, 1, track);
    }
}

void ScrollCorner(QPainter& p, const SkinImage& s)
{
    Px(p, 0, 0, s.width, s.height, QColor(22, 26, 31));
    Px(p, 0, 0, s.width, 1, QColor(0, 0, 0));
    Px(p, 0, 0, 1, s.height, QColor(0, 0, 0));
    for (int i = 0; i < 3; ++i) {  // a small grip
        const int x = 8 - 2 * i;
        Px(p, x, 8, 1, 1, QColor(70, 77, 86));
        Px(p, 8, x, 1, 1, QColor(70, 77, 86));
    }
}

void Spacer(QPainter& p, const SkinImage& s)
{
    Px(p, 0, 0, s.width, s.height, QColor(30, 33, 38));
    Px(p, 0, 0, s.width, 1, QColor(12, 13, 15));
    Px(p, 0, 1, s.width, 1, QColor(46, 51, 58));
    Px(p, 0, s.height - 1, s.width, 1, QColor(0, 0, 0));
}

}  // namespace

void DrawPanel(QPainter& p, const SkinImage& s)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (s.id) {
    case 130: return TransportBar(p, s);
    case 133: return MeterBridge(p, s);
    case 134: return MonitorSection(p, s);
    case 135: return ProjectInfo(p, s);
    case 136: return ProjectTitle(p, s);
    case 138: return TrackParams(p, s);
    case 139: return PreampBox(p, s);
    case 176: return Spacer(p, s);
    case 177: return MainBackground(p, s, Rgb(colour::kDialog));
    case 178: return MainBackground(p, s, Rgb(colour::kMainBack));
    case 179: return PanelFrame(p, s, Rgb(colour::kDialog), Rgb(colour::kListRow));
    case 180: return PanelFrame(p, s, Rgb(colour::kMainBack), Rgb(colour::kLeftColumn));
    case 200:
        return ListHeader(p, s, {{nullptr, 0, false}, {"No.", 22, true}, {"Name", 35, false}, {"Time", 30, true}});
    case 201:
        return ListHeader(p, s,
            {{nullptr, 0, false}, {"Name", 40, false}, {"Date", 30, false}, {"Songs", 40, true}, {"Freq", 30, true},
                {"Size", 28, true}});
    case 202:
        return ListHeader(p, s,
            {{nullptr, 0, false}, {"Song Name", 70, false}, {"Time", 31, true}, {"Date", 30, false},
                {"Tracks", 42, true}, {"Freq", 30, true}, {"Size", 28, true}});
    case 203: return SectionHeader(p, QRectF(0, 0, s.width, s.height), QStringLiteral("PROJECT INFORMATION"), true);
    case 204: return ScrollCorner(p, s);
    case 205: return ScrollSkinH(p);
    case 206: {  // the horizontal skin transposed, pixel for pixel
        QImage h(s.height, s.width, QImage::Format_ARGB32_Premultiplied);
        h.fill(Qt::transparent);
        {
            QPainter hp(&h);
            hp.setRenderHint(QPainter::Antialiasing, true);
            ScrollSkinH(hp);
        }
        QImage v(s.width, s.height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < s.height; ++y) {
            auto* out = reinterpret_cast<QRgb*>(v.scanLine(y));
            for (int x = 0; x < s.width; ++x) out[x] = reinterpret_cast<const QRgb*>(h.constScanLine(x))[y];
        }
        p.drawImage(0, 0, v);
        return;
    }
    default: break;
    }
}

}  // namespace skin
