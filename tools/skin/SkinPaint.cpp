/*
 * Supplies the fonts, colour arithmetic and shaded shapes that the skin images are built from.
 * LoadPinnedFonts has to run before the first Font call, because it fills the family names that
 * Font reads. The shapes stack flat fills and gradients from back to front, each layer leaving a
 * thin edge of the one below visible as rim or shadow. They put the painter's state back before
 * returning, so calls can follow one another freely.
 */
#include "tools/skin/SkinPaint.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace skin {
namespace {

QString g_sans, g_sansRegular, g_condensed;

// Returns the first family name in the file, or an empty string when the file can't be loaded. Qt
// needs a running QGuiApplication for this.
QString AddFont(const char* path)
{
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
    if (id < 0) return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

// Rounds before clamping, so factors above 1 saturate instead of overflowing: 226 * 1.3 becomes
// 255.
int Clamp8(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

}  // namespace

bool LoadPinnedFonts()
{
    // All three files are tried even after a failure, so the fonts that do exist are still
    // available when the result is false.
    g_sans = AddFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf");
    g_sansRegular = AddFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    g_condensed = AddFont("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf");
    return !g_sans.isEmpty() && !g_sansRegular.isEmpty() && !g_condensed.isEmpty();
}

QFont Font(Face face, int pixels)
{
    QFont f(face == Face::Condensed ? g_condensed : face == Face::Sans ? g_sans : g_sansRegular);
    // Sizes are in pixels, not points, so the result doesn't depend on the screen's resolution.
    f.setPixelSize(pixels);
    // Both Liberation files belong to one family, so the weight is what selects between them.
    f.setBold(face != Face::SansRegular);
    if (face == Face::Condensed) f.setStretch(QFont::SemiCondensed);
    // Fixed rendering: full hinting from the font's own instructions, grey antialiasing,
    // no substitution from the machine's font configuration.
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias | QFont::NoFontMerging));
    f.setKerning(true);
    return f;
}

QColor Rgb(std::uint32_t rgb, int alpha)
{
    return QColor(
        static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF), alpha);
}

QColor Scale(const QColor& c, double f)
{
    return QColor(Clamp8(c.red() * f), Clamp8(c.green() * f), Clamp8(c.blue() * f), c.alpha());
}

// Alpha is blended along with the colour. t = 0 gives a and t = 1 gives b.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor(Clamp8(a.red() + (b.red() - a.red()) * t), Clamp8(a.green() + (b.green() - a.green()) * t),
        Clamp8(a.blue() + (b.blue() - a.blue()) * t), Clamp8(a.alpha() + (b.alpha() - a.alpha()) * t));
}

// A quarter of the hue over near-black: kRed (255, 66, 54) becomes (76, 29, 28).
QColor Unlit(const QColor& hue) { return Mix(QColor(16, 17, 19), hue, 0.25); }

double TextWidth(const QString& s, const QFont& f) { return QFontMetricsF(f).horizontalAdvance(s); }

void TextAt(QPainter& p, double x, double baseline, const QString& s, const QFont& f, const QColor& c)
{
    p.save();
    p.setFont(f);
    p.setPen(c);
    // Whole-pixel positions keep the hinted glyph shapes the same wherever a label is placed.
    p.drawText(QPointF(std::round(x), std::round(baseline)), s);
    p.restore();
}

void TextCentred(QPainter& p, double cx, double cy, const QString& s, const QFont& f, const QColor& c)
{
    const QFontMetricsF m(f);
    // The baseline goes half a cap height below the centre: with capitals 8 px high, cy = 133
    // gives 137. Descenders are ignored, so labels with and without them line up.
    TextAt(p, std::floor(cx - m.horizontalAdvance(s) / 2), std::floor(cy + m.capHeight() / 2 + 0.5), s, f, c);
}

void TextRight(QPainter& p, double right, double baseline, const QString& s, const QFont& f, const QColor& c)
{
    TextAt(p, std::round(right - TextWidth(s, f)), baseline, s, f, c);
}

static QPainterPath Rounded(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QRectF Key(QPainter& p, const QRectF& frame, bool pressed, const QColor& face, double radius)
{
    p.save();
    p.setPen(Qt::NoPen);
    // The body is one pixel shorter than the frame. In a frame 20 high it covers 0 to 19 when
    // raised and 1 to 20 when pressed, and the returned face moves with it, so the caller's label
    // does too.
    const QRectF body = pressed ? frame.adjusted(0, 1, 0, 0) : frame.adjusted(0, 0, 0, -1);
    if (!pressed) {  // drop shadow under a raised key
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawPath(Rounded(frame.adjusted(0, 1, 0, 0), radius));
    }
    p.setBrush(QColor(9, 10, 12));
    p.drawPath(Rounded(body, radius));
    // One pixel of the dark body stays visible as an outline. The inner corner radius is one
    // smaller to follow the outer curve.
    const QRectF inner = body.adjusted(1, 1, -1, -1);
    const QColor top = face.isValid() ? face : QColor(70, 76, 84);
    QLinearGradient g(inner.topLeft(), inner.bottomLeft());
    if (pressed) {
        g.setColorAt(0, Scale(top, 0.72));
        g.setColorAt(1, Scale(top, 0.62));
    } else {
        g.setColorAt(0, top);
        g.setColorAt(1, Scale(top, 0.66));
    }
    p.setBrush(g);
    p.drawPath(Rounded(inner, std::max(0.5, radius - 1)));
    // Highlight on the top edge of a raised key; a pressed key has the shadow there.
    const QRectF edge(inner.left() + radius - 1, inner.top(), inner.width() - 2 * (radius - 1), 1);
    p.setBrush(pressed ? QColor(0, 0, 0, 90) : QColor(255, 255, 255, 46));
    p.drawRect(edge);
    const QRectF low(inner.left() + radius - 1, inner.bottom() - 1, inner.width() - 2 * (radius - 1), 1);
    p.setBrush(pressed ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 60));
    p.drawRect(low);
    p.restore();
    return inner;
}

QRectF LitKey(QPainter& p, const QRectF& frame, bool pressed, const QColor& h, double radius)
{
    const QRectF inner = Key(p, frame, pressed, Scale(h, 0.9), radius);
    p.save();
    p.setPen(Qt::NoPen);
    // The glow is painted as a plain rectangle, so without this clip it would spill over the key's
    // rounded corners.
    p.setClipPath(Rounded(inner, std::max(0.5, radius - 1)));
    QRadialGradient glow(inner.center(), std::max(inner.width(), inner.height()) * 0.62);
    glow.setColorAt(0, QColor(255, 255, 255, pressed ? 70 : 92));
    glow.setColorAt(0.55, QColor(255, 255, 255, 18));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(glow);
    p.drawRect(inner);
    p.restore();
    return inner;
}

// The glow of a lit lamp: its hue fading out from the centre.
static QRadialGradient Halo(const QPointF& c, double radius, const QColor& h, int alpha)
{
    QRadialGradient halo(c, radius);
    QColor a = h;
    a.setAlpha(alpha);
    halo.setColorAt(0, a);
    a.setAlpha(0);
    halo.setColorAt(1, a);
    return halo;
}

void Lamp(QPainter& p, const QRectF& r, const QColor& h, bool lit)
{
    p.save();
    p.setPen(Qt::NoPen);
    if (lit) {
        p.setBrush(Halo(r.center(), r.width() * 0.75, h, 90));
        // The halo goes first so that the lamp covers its middle. For a lamp 10 wide it fades out
        // at 7.5 px, inside the 8 px reach to either side; above and below it is cut off after 3
        // px.
        p.drawRect(r.adjusted(-r.width() * 0.3, -3, r.width() * 0.3, 3));
    }
    p.setBrush(QColor(6, 7, 8));
    p.drawPath(Rounded(r.adjusted(-1, -1, 1, 1), 1.5));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (lit) {
        g.setColorAt(0, Mix(h, Qt::white, 0.55));
        g.setColorAt(1, h);
    } else {
        g.setColorAt(0, Scale(Unlit(h), 1.15));
        g.setColorAt(1, Unlit(h));
    }
    p.setBrush(g);
    p.drawPath(Rounded(r, 1));
    p.restore();
}

void LampDot(QPainter& p, const QPointF& c, double radius, const QColor& h, bool lit)
{
    p.save();
    p.setPen(Qt::NoPen);
    if (lit) {
        p.setBrush(Halo(c, radius * 2.6, h, 110));
        // The ellipse has the same radius as the halo, so it ends where the glow reaches zero and
        // shows no edge.
        p.drawEllipse(c, radius * 2.6, radius * 2.6);
    }
    p.setBrush(QColor(6, 7, 8));
    p.drawEllipse(c, radius + 1, radius + 1);
    // Moving the centre up and left puts the bright spot there, as if lit from that corner.
    QRadialGradient g(c - QPointF(radius * 0.3, radius * 0.3), radius * 1.3);
    g.setColorAt(0, lit ? Mix(h, Qt::white, 0.7) : Scale(Unlit(h), 1.3));
    g.setColorAt(1, lit ? h : Unlit(h));
    p.setBrush(g);
    p.drawEllipse(c, radius, radius);
    p.restore();
}

void Well(QPainter& p, const QRectF& r, const QColor& fill, double radius)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 20));  // lit lower lip
    // Reaches one pixel below r; the dark rim drawn next covers everything but that line. Callers
    // need to leave that row free.
    p.drawPath(Rounded(r.adjusted(0, 0, 0, 1), radius));
    p.setBrush(QColor(4, 5, 6));
    p.drawPath(Rounded(r, radius));
    p.setBrush(fill);
    p.drawPath(Rounded(r.adjusted(1, 1, -1, -1), std::max(0.5, radius - 1)));
    p.restore();
}

void Panel(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    p.save();
    p.setPen(Qt::NoPen);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.drawRect(r);
    p.setBrush(Mix(top, Qt::white, 0.12));
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 1));
    p.setBrush(Scale(bottom, 0.6));
    // QRectF::bottom() is top plus height, unlike QRect::bottom(), so - 1 puts the shadow on the
    // last row inside r.
    p.drawRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1));
    p.restore();
}

}  // namespace skin
