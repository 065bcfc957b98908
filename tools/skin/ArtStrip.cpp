// Keys of the track strips, the side panel, the project title and the dialogs.
#include "tools/skin/SkinArt.h"
#include "tools/skin/SkinPaint.h"

#include <QPainterPath>

namespace skin {
namespace {

// Paints the picture sheets of the strip, side-panel, project and dialog keys, one image per call.
// DrawStripButton picks a helper by image id, and the helper, RowMarker apart, walks a fixed
// number of frames, drawing a face with Key or LitKey and then a caption, lamp or glyph placed
// from the rectangle that call returned. In four-frame sheets an odd frame is the pressed copy,
// and frames 2 and 3 are the second state: on, at the limit, or disabled. Nothing is kept between
// calls but the colours below.
const QColor kLabel(222, 227, 233);
const QColor kLabelDim(150, 158, 168);

// Turns the integer frame rectangle into floating point, so callers can inset by fractions and
// take centres. The layout of the frames is left to FrameOf, and the helpers here take positions
// from this rectangle instead of assuming where a frame lies.
QRectF FrameRectOf(const SkinImage& s, int f)
{
    const FrameRect r = FrameOf(s, f);
    return QRectF(r.x, r.y, r.w, r.h);
}

// Square switches: the face itself is the lamp. Off shows the hue at a quarter in the
// caption, on lights the whole face.
void SquareSwitch(QPainter& p, const SkinImage& s, const QColor& h, const char* caption, int px)
{
    const QString text = QString::fromUtf8(caption);
    for (int f = 0; f < 4; ++f) {
        // Frames run off, off pressed, on, on pressed. The sheet must keep this order, because the
        // state is worked out from the index alone.
        const bool pressed = f == 1 || f == 3;
        const bool on = f >= 2;
        const QRectF frame = FrameRectOf(s, f);
        QRectF face;
        if (on) {
            face = LitKey(p, frame, pressed, h);
        } else {
            // The unlit face takes a slight tint of the hue, so switches of different colours can
            // be told apart even when off.
            face = Key(p, frame, pressed, Mix(QColor(62, 67, 74), h, 0.10));
        }
        // Without a caption the frame is complete once its face is drawn; continue, not return,
        // because the remaining frames still need theirs.
        if (text.isEmpty()) continue;
        // White would be hard to read on the bright hues, so these three get dark brown text when
        // lit, while green and red get white. The test is for exact equality: a caller has to pass
        // the hue constant itself, since a mixed or scaled copy would fall through to white.
        const bool darkText = on && (h == hue::kYellow || h == hue::kOrange || h == hue::kBlue);
        const QColor c = on ? (darkText ? QColor(44, 30, 6) : QColor(255, 255, 255)) : Mix(h, QColor(40, 40, 40), 0.18);
        TextCentred(p, face.center().x(), face.center().y(), text, Font(Face::Sans, px), c);
    }
}

// A key with a lamp strip above its caption (side panel, project save).
void LampKey(QPainter& p, const SkinImage& s, const QStringList& lines, const QColor& h, int px)
{
    for (int f = 0; f < 4; ++f) {
        const bool pressed = f == 1 || f == 3;
        const bool on = f >= 2;
        const QRectF face = Key(p, FrameRectOf(s, f), pressed);
        // Half of the 14-px width is taken off the centre to centre the strip. It covers rows 3 to
        // 5 of the face, one pixel short of where the caption area starts.
        Lamp(p, QRectF(face.center().x() - 7, face.top() + 3, 14, 2), h, on);
        const double top = face.top() + 6;
        // The space under the lamp is shared equally among the lines and each is centred in its
        // share. With a face 30 px tall, 24 px remain: two lines are 12 px each, centred 12 and 24
        // px below the face top, while a single line sits at 18.
        const double lh = (face.bottom() - top) / lines.size();
        for (int i = 0; i < lines.size(); ++i) {
            TextCentred(p, face.center().x(), top + lh * (i + 0.5), lines[i], Font(Face::Sans, px),
                on ? QColor(255, 255, 255) : kLabel);
        }
    }
}

void PushKey(QPainter& p, const SkinImage& s, const QString& caption, bool arrow)
{
    for (int f = 0; f < 2; ++f) {
        const QRectF face = Key(p, FrameRectOf(s, f), f == 1);
        const QFont font = Font(Face::Sans, 9);
        double cx = face.center().x();
        // The arrow adds 7 px on the right, a 3-px gap and 4 px of triangle, so the caption moves
        // left by about half of that to keep the pair centred.
        if (arrow) cx -= 3;
        TextCentred(p, cx, face.center().y(), caption, font, kLabel);
        if (arrow) {  // points at the row it sets
            // Measured with the same font the caption is drawn in; a different one would let the
            // arrow touch the text or drift away from it.
            const double x = cx + TextWidth(caption, font) / 2 + 3;
            QPainterPath t;
            t.moveTo(x, face.center().y() - 3.5);
            t.lineTo(x + 4, face.center().y());
            t.lineTo(x, face.center().y() + 3.5);
            t.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(kLabelDim);
            p.drawPath(t);
        }
    }
}

void VirtualSwitch(QPainter& p, const SkinImage& s)
{
    for (int f = 0; f < 4; ++f) {
        const bool pressed = f == 1 || f == 3;
        const bool on = f >= 2;
        const QRectF face = Key(p, FrameRectOf(s, f), pressed);
        LampDot(p, QPointF(face.left() + 8, face.center().y()), 2.2, hue::kBlue, on);
        // Shifted 5 px right to make room for the lamp dot at the left end.
        TextCentred(p, face.center().x() + 5, face.center().y(), QStringLiteral("VIRTUAL"), Font(Face::Condensed, 9),
            on ? QColor(255, 255, 255) : kLabelDim);
    }
}

// Monitor pan: three 20 x 18 keys per frame; a lit key is the pan in force.
void MonitorPan(QPainter& p, const SkinImage& s)
{
    const char* letters[] = {"L", "C", "R"};
    for (int f = 0; f < 4; ++f) {
        const bool pressed = f == 1 || f == 3;
        const bool on = f >= 2;
        const QRectF frame = FrameRectOf(s, f);
        for (int i = 0; i < 3; ++i) {
            // Each key is inset by 1 px in its 20-px slot, so neighbours are 2 px apart: with the
            // frame at 0 they span 1 to 19, 21 to 39 and 41 to 59. All three share the frame's
            // state, so showing just one letter lit means taking its slot from a lit frame and the
            // others from an unlit one.
            const QRectF part(frame.left() + 20 * i + 1, frame.top(), 18, frame.height());
            const QRectF face = on ? LitKey(p, part, pressed, hue::kBlue, 2) : Key(p, part, pressed, QColor(), 2);
            TextCentred(p, face.center().x(), face.center().y(), QString::fromUtf8(letters[i]), Font(Face::Sans, 10),
                on ? QColor(14, 34, 62) : kLabel);
        }
    }
}

// Track patch: a flat bar the label is drawn over, with a menu arrow.
void PatchButton(QPainter& p, const SkinImage& s)
{
    for (int f = 0; f < 2; ++f) {
        const QRectF r = FrameRectOf(s, f).adjusted(1, 0, -1, 0);
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(8, 9, 11));
        p.drawRoundedRect(r, 2, 2);
        // The dark shape drawn before stays visible as a 1-px rim, because the gradient fill is
        // inset by one pixel.
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, f == 1 ? QColor(52, 80, 118) : QColor(36, 40, 45));
        g.setColorAt(1, f == 1 ? QColor(38, 60, 92) : QColor(26, 29, 33));
        p.setBrush(g);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 1.5, 1.5);
        // The line under the top rim gives the depth: a faint highlight when released, a shadow
        // when pressed. It stops 2 px short of each side to stay off the rounded corners.
        p.setBrush(f == 1 ? QColor(0, 0, 0, 70) : QColor(255, 255, 255, 22));
        p.drawRect(QRectF(r.left() + 2, r.top() + 1, r.width() - 4, 1));
        QPainterPath t;
        const double x = r.right() - 9, y = r.center().y() - 1;
        t.moveTo(x, y);
        t.lineTo(x + 5, y);
        t.lineTo(x + 2.5, y + 3);
        t.closeSubpath();
        p.setBrush(f == 1 ? QColor(200, 222, 248) : kLabelDim);
        p.drawPath(t);
        p.restore();
    }
}

void Magnifier(QPainter& p, const QPointF& c, bool plus, const QColor& col)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(col, 1.6));
    p.drawEllipse(c, 5, 5);
    p.setPen(QPen(col, 2.4, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 5.4 px from the centre, just beyond the radius of 5 but within the
    // ring's stroke, so the two join without the handle showing inside the lens.
    p.drawLine(c + QPointF(3.8, 3.8), c + QPointF(7, 7));
    p.setPen(QPen(col, 1.5));
    p.drawLine(c + QPointF(-2.5, 0), c + QPointF(2.5, 0));
    if (plus) p.drawLine(c + QPointF(0, -2.5), c + QPointF(0, 2.5));
    p.restore();
}

// Zoom keys: the "on" frames mean the zoom is at its limit, shown dimmed.
void ZoomKey(QPainter& p, const SkinImage& s, bool plus)
{
    for (int f = 0; f < 4; ++f) {
        const bool pressed = f == 1 || f == 3;
        const bool limit = f >= 2;
        const QRectF frame = FrameRectOf(s, f).adjusted(5, 0, -6, 0);
        const QRectF face = Key(p, frame, pressed, limit ? QColor(52, 56, 62) : QColor());
        // The handle makes the glyph reach from -5 to +7 on both axes, so its middle is 1 px right
        // of and below the lens centre. Moving the lens up and left by one pixel centres the whole
        // glyph.
        Magnifier(p, face.center() - QPointF(1, 1), plus, limit ? QColor(112, 118, 126) : kLabel);
    }
}

// Project list (frames 2, 3: offline, dimmed) with a list glyph.
void ProjectList(QPainter& p, const SkinImage& s)
{
    for (int f = 0; f < 4; ++f) {
        const bool pressed = f == 1 || f == 3;
        const bool disabled = f >= 2;
        const QRectF face = Key(p, FrameRectOf(s, f), pressed, disabled ? QColor(50, 54, 60) : QColor());
        const QColor c = disabled ? QColor(100, 106, 114) : kLabel;
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int i = 0; i < 3; ++i) {
            // Three 2-px rows at a 4-px pitch cover -5 to +5 around the centre, and bullet plus
            // line cover -8 to +8, so the glyph is centred both ways.
            const double y = face.center().y() - 5 + 4 * i;
            p.drawRect(QRectF(face.center().x() - 8, y, 2, 2));
            p.drawRect(QRectF(face.center().x() - 4, y, 12, 2));
        }
        p.restore();
    }
}

// Project save (frames 2, 3: nothing to save or offline, dimmed). The lamp is the edit flag.
void ProjectSave(QPainter& p, const SkinImage& s)
{
    for (int f = 0; f < 4; ++f) {
        const bool pressed = f == 1 || f == 3;
        const bool disabled = f >= 2;
        const QRectF face = Key(p, FrameRectOf(s, f), pressed, disabled ? QColor(50, 54, 60) : QColor());
        // The lamp follows the enabled state, so it is lit in frames 0 and 1 and dark in the
        // dimmed ones; there is no separate lamp frame.
        LampDot(p, QPointF(face.left() + 9, face.center().y()), 2.2, hue::kOrange, !disabled);
        TextCentred(p, face.center().x() + 5, face.center().y(), QStringLiteral("SAVE"), Font(Face::Sans, 10),
            disabled ? QColor(100, 106, 114) : kLabel);
    }
}

// A single picture at fixed coordinates, about 8 px wide and 10 px high, with no frames to step
// through.
void RowMarker(QPainter& p)
{
    QPainterPath t;
    t.moveTo(1, 0.5);
    t.lineTo(7.5, 5);
    t.lineTo(1, 9.5);
    t.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    // The shadow goes first and 0.6 px lower, so the marker covers all but a thin dark edge
    // underneath.
    p.drawPath(t.translated(0, 0.6));
    QLinearGradient g(0, 0, 0, 10);
    g.setColorAt(0, QColor(226, 240, 255));
    g.setColorAt(1, hue::kBlue);
    p.setBrush(g);
    p.drawPath(t);
}

void SpareLamp(QPainter& p, const SkinImage& s)
{
    for (int f = 0; f < 2; ++f) {
        const QRectF r = FrameRectOf(s, f);
        Lamp(p, r.adjusted(1, 1, -1, -1), hue::kBlue, f == 1);
    }
}

}  // namespace

// Each id is tied to a helper with a fixed frame count, so the image must be declared with as many
// frames as its helper draws: two for PushKey, PatchButton and SpareLamp, four for the other
// framed ones. An id without a case paints nothing. The smoothness of slanted edges depends on the
// painter's antialiasing hint, which is not set here.
void DrawStripButton(QPainter& p, const SkinImage& s)
{
    switch (s.id) {
    case 140: return PushKey(p, s, QStringLiteral("SET ALL"), true);
    case 141: return RowMarker(p);
    case 142: return LampKey(p, s, {QStringLiteral("SOLO"), QStringLiteral("CLEAR")}, hue::kYellow, 9);
    case 143: return PatchButton(p, s);
    case 144: return PushKey(p, s, QStringLiteral("SET"), false);
    case 145: return PushKey(p, s, QStringLiteral("UPDATE"), false);
    case 146: return MonitorPan(p, s);
    case 148: return LampKey(p, s, {QStringLiteral("PREAMP")}, hue::kBlue, 9);
    case 149: return ProjectList(p, s);
    case 150: return PushKey(p, s, QStringLiteral("NEW"), false);
    case 151: return ProjectSave(p, s);
    case 152: return SquareSwitch(p, s, hue::kGreen, "PLAY", 10);
    case 153: return SquareSwitch(p, s, hue::kRed, "REC", 10);
    case 154: return SquareSwitch(p, s, hue::kYellow, "SOLO", 10);
    case 155: return SquareSwitch(p, s, hue::kOrange, "CLR", 9);
    case 156: return SquareSwitch(p, s, hue::kOrange, "48V", 9);
    case 157: return SquareSwitch(p, s, hue::kYellow, "PAD", 9);
    case 172: return VirtualSwitch(p, s);
    case 173: return ZoomKey(p, s, true);
    case 174: return ZoomKey(p, s, false);
    case 187: return PushKey(p, s, QString(), false);
    case 188: return SquareSwitch(p, s, hue::kBlue, "", 9);
    case 189: return SpareLamp(p, s);
    default: break;
    }
}

}  // namespace skin
