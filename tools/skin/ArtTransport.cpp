// The transport bar's keys: 42-px frames, a lamp strip on the keys that have a lamp.
#include "tools/skin/SkinArt.h"
#include "tools/skin/SkinPaint.h"

#include <QPainterPath>

namespace skin {
namespace {

// Paints the transport bar's picture sheets, whose frames are stacked top to bottom at full width.
// DrawTransportButton sends two ids to painters of their own and looks up the others in kKeys;
// DrawKey then draws face, lamp and caption for each frame, or calls Icon when the row has no
// caption. An icon key therefore needs both a table row and a case in Icon, or its face stays
// blank. Frame height is the image height divided by its frame count, so the count must not be
// zero and should divide the height evenly.
const QColor kIcon(214, 220, 228);
const QColor kLabel(222, 227, 233);

// x is the left edge whichever way the triangle points, and cy its middle row, so mirrored icons
// can be laid out from the same kind of offsets.
QPainterPath Triangle(double x, double cy, double w, double h, bool right)
{
    QPainterPath t;
    if (right) {
        t.moveTo(x, cy - h / 2);
        t.lineTo(x + w, cy);
        t.lineTo(x, cy + h / 2);
    } else {
        t.moveTo(x + w, cy - h / 2);
        t.lineTo(x, cy);
        t.lineTo(x + w, cy + h / 2);
    }
    t.closeSubpath();
    return t;
}

// Saves and restores the painter, so pen and brush do not carry over into the next shape.
void Fill(QPainter& p, const QPainterPath& path, const QColor& c)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
    p.restore();
}

void Bar(QPainter& p, double x, double y, double w, double h, const QColor& c)
{
    QPainterPath b;
    b.addRect(x, y, w, h);
    Fill(p, b, c);
}

// Flag on a pole, for the marker keys.
void Flag(QPainter& p, double x, double y, const QColor& c)
{
    Bar(p, x, y, 1.5, 9, c);
    QPainterPath f;
    f.moveTo(x + 1.5, y);
    f.lineTo(x + 8, y + 2.5);
    f.lineTo(x + 1.5, y + 5);
    f.closeSubpath();
    Fill(p, f, c);
}

// Drawn in two parts: a stroked shackle, then a filled body that starts at the row where the
// shackle's legs end.
void Padlock(QPainter& p, double cx, double top, const QColor& c)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    QPen pen(c, 2);
    p.setPen(pen);
    QPainterPath shackle;
    shackle.moveTo(cx - 4, top + 7);
    shackle.lineTo(cx - 4, top + 4.5);
    // The arc starts at 180 degrees, the left end of its box at top + 1 + 3.5 = top + 4.5, exactly
    // where the left leg stops. The negative sweep runs clockwise over the top; a positive one
    // would bend the shackle downwards.
    shackle.arcTo(QRectF(cx - 4, top + 1, 8, 7), 180, -180);
    shackle.lineTo(cx + 4, top + 7);
    p.drawPath(shackle);
    p.restore();
    QPainterPath body;
    body.addRoundedRect(QRectF(cx - 6, top + 7, 12, 9), 1.5, 1.5);
    QPainterPath hole;
    hole.addRect(QRectF(cx - 1, top + 10, 2, 3.5));
    // Cutting the hole out of the path lets the key face show through, whatever its colour in that
    // frame.
    Fill(p, body.subtracted(hole), c);
}

// The hue is used only for lit frames and the lamp strip, so rows without a lamp can leave it as
// an empty QColor.
struct TransportKey {
    int id;
    bool lamp;         // four frames with a lamp strip
    QColor hue;        // lamp colour
    const char* text;  // caption, or null for an icon
};

// Searched from the top by id. Id 170 has no row because it is handled before the search. A
// newline in the text selects the two-line layout.
const TransportKey kKeys[] = {
    {147, true, hue::kBlue, "ONLINE"},
    {158, true, hue::kBlue, "A-B"},
    {159, false, QColor(), "CALL"},
    {160, true, hue::kBlue, nullptr},
    {161, false, QColor(), "CLEAR"},
    {162, false, QColor(), nullptr},
    {163, false, QColor(), nullptr},
    {164, false, QColor(), "SET"},
    {165, false, QColor(), nullptr},
    {166, true, hue::kGreen, nullptr},
    {167, false, QColor(), nullptr},
    {168, true, hue::kGreen, "PRE\nVIEW"},
    {169, true, hue::kRed, nullptr},
    {171, false, QColor(), nullptr},
};

void Icon(QPainter& p, int id, const QRectF& face, bool lit, const QColor& h)
{
    const double cx = face.center().x();
    // Adding 6 before halving moves the centre down by 3 px: on a face 36 px tall it lies at 21,
    // not 18. Keys without a lamp get the same shift, so icons line up along the bar.
    const double cy = face.top() + (face.height() + 6) / 2;  // below the lamp strip
    const QColor c = lit ? Mix(h, Qt::white, 0.25) : kIcon;
    switch (id) {
    case 160: Padlock(p, cx, cy - 9, lit ? Mix(h, Qt::white, 0.4) : kIcon); break;
    case 162:  // go to end: triangle and bar
        // Triangle from -5 to +2, a 1-px gap, bar from +3 to +5: the icon spans 5 px each side of
        // cx, and the opposite key mirrors these numbers.
        Fill(p, Triangle(cx - 5, cy, 7, 10, true), c);
        Bar(p, cx + 3, cy - 5, 2, 10, c);
        break;
    case 163:  // go to start: bar and triangle
        Bar(p, cx - 5, cy - 5, 2, 10, c);
        Fill(p, Triangle(cx - 2, cy, 7, 10, false), c);
        break;
    case 165:  // next song: two triangles and bar
        Fill(p, Triangle(cx - 7, cy, 6, 10, true), c);
        Fill(p, Triangle(cx - 1, cy, 6, 10, true), c);
        Bar(p, cx + 5, cy - 5, 2, 10, c);
        break;
    case 167:  // previous song: bar and two triangles
        Bar(p, cx - 7, cy - 5, 2, 10, c);
        Fill(p, Triangle(cx - 5, cy, 6, 10, false), c);
        Fill(p, Triangle(cx + 1, cy, 6, 10, false), c);
        break;
    // The box spans -4 to +6, but a triangle's centroid is a third of the way from its flat side,
    // here at about cx - 0.7, so it looks centred.
    case 166: Fill(p, Triangle(cx - 4, cy, 10, 12, true), c); break;
    case 169: {
        QPainterPath dot;
        dot.addEllipse(QPointF(cx, cy), 5.5, 5.5);
        // Stays a dimmed red when unlit instead of taking the grey icon colour, so the record key
        // is recognisable in either state.
        Fill(p, dot, lit ? h : Scale(hue::kRed, 0.78));
        break;
    }
    case 171: Bar(p, cx - 5, cy - 5, 10, 10, c); break;
    default: break;
    }
}

void DrawKey(QPainter& p, const SkinImage& s, const TransportKey& k)
{
    const int fh = s.height / s.frames;
    for (int f = 0; f < s.frames; ++f) {
        const bool pressed = (f % 2) == 1;
        // Without a lamp the key is never lit, whatever its frame count.
        const bool lit = k.lamp && f >= 2;
        const QRectF face = Key(p, QRectF(0, f * fh, s.width, fh), pressed);
        if (k.lamp) Lamp(p, QRectF(face.center().x() - 7, face.top() + 4, 14, 2.5), k.hue, lit);
        if (k.text != nullptr && QString::fromUtf8(k.text).contains(u'\n')) {  // two lines for a narrow key
            const QStringList lines = QString::fromUtf8(k.text).split(u'\n');
            for (int i = 0; i < lines.size(); ++i) {
                TextCentred(p, face.center().x(), face.top() + 15 + 10 * i, lines[i], Font(Face::Sans, 9),
                    lit ? QColor(255, 255, 255) : kLabel);
            }
        } else if (k.text != nullptr) {
            const QString t = QString::fromUtf8(k.text);
            // These two carry a flag above the caption: the flag takes rows 8 to 17 of the face,
            // so the text centre drops to 27.
            const bool flag = k.id == 161 || k.id == 164;
            const int px = t.size() > 5 ? 9 : 10;
            const double cy = face.top() + (flag ? 27 : (face.height() + 6) / 2);
            // Captions over five characters go down to 9 px, and to the condensed face if the key
            // is under 60 px wide. ONLINE, with six, is affected; CLEAR, with five, keeps 10-px
            // Sans.
            const QFont font = Font(t.size() > 5 && s.width < 60 ? Face::Condensed : Face::Sans, px);
            TextCentred(p, face.center().x(), cy, t, font, lit ? QColor(255, 255, 255) : kLabel);
            if (flag) Flag(p, face.center().x() - 3, face.top() + 8, kIcon);
        } else {
            Icon(p, k.id, face, lit, k.hue);
        }
    }
}

// Play modes 0-6, two frames each: a caption and the mode in a small display.
void DrawPlayMode(QPainter& p, const SkinImage& s)
{
    const int fh = s.height / s.frames;
    for (int f = 0; f < s.frames; ++f) {
        const bool pressed = (f % 2) == 1;
        const QRectF face = Key(p, QRectF(0, f * fh, s.width, fh), pressed);
        TextCentred(p, face.center().x(), face.top() + 8, QStringLiteral("PLAY MODE"), Font(Face::Condensed, 9),
            QColor(168, 176, 186));
        const QRectF win(face.left() + 5, face.top() + 16, face.width() - 10, 17);
        // Both frames of a pair show the same mode, and the number shown is one above the mode's
        // index: frames 0 and 1 read MODE 1, frames 12 and 13 read MODE 7.
        Well(p, win, QColor(8, 12, 17), 2);
        TextCentred(p, win.center().x(), win.center().y(), QStringLiteral("MODE %1").arg(f / 2 + 1),
            Font(Face::Sans, 10), hue::kBlue);
    }
}

// Sync source lamp: INT, LTC, MTC, each lit in a small window (drawn only online).
void DrawSyncSource(QPainter& p, const SkinImage& s)
{
    const char* names[] = {"INT", "LTC", "MTC"};
    const int fh = s.height / s.frames;
    for (int f = 0; f < s.frames; ++f) {
        const QRectF r(0, f * fh, s.width, fh);
        Well(p, r.adjusted(0, 0, 0, -1), QColor(10, 16, 24), 2);
        // The frame number indexes the names directly, so the image may have at most three frames,
        // in this order.
        TextCentred(p, r.center().x(), r.top() + 6, QString::fromUtf8(names[f]), Font(Face::Condensed, 9), hue::kBlue);
    }
}

}  // namespace

// The two special ids are tested first because they have no row in the table. An id found nowhere
// leaves the picture untouched.
void DrawTransportButton(QPainter& p, const SkinImage& s)
{
    if (s.id == 170) return DrawPlayMode(p, s);
    if (s.id == 181) return DrawSyncSource(p, s);
    for (const TransportKey& k : kKeys) {
        if (k.id == s.id) return DrawKey(p, s, k);
    }
}

}  // namespace skin
