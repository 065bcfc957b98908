// A stand-in picture of the main window at its start size, assembled from the skin at
// the panes' positions with the colours and texts the panes paint, so the art can be
// judged in place before the real window exists. For review only.
#include "tools/skin/SkinMock.h"

#include "tools/skin/SkinArt.h"
#include "tools/skin/SkinPaint.h"

#include <QPainter>

#include <map>

namespace skin {
namespace {

// Holds one finished picture per skin image and copies pieces of it by image id, scaling a piece
// where source and target sizes differ. The helpers only read the pictures, so their order matters
// just for what ends up on top.
class Mock {
public:
    explicit Mock(const std::function<QImage(const SkinImage&)>& image)
    {
        // Each picture is made once, up front, and the icon is left out. The map keeps a pointer
        // to the table row, so kImages has to outlive the Mock.
        for (const SkinImage& s : kImages) {
            if (s.kind != Kind::Icon) images_[s.id] = {&s, image(s)};
        }
    }

    const QImage& Img(int id) { return images_[id].image; }
    // The id must be one the constructor stored, so not the icon's: for another id the map would
    // add an Entry whose row pointer is null.
    const SkinImage& Row(int id) { return *images_[id].entry; }

    // Copies one state of a multi-state image at its natural size; FrameOf turns the table row and
    // the index into the source rectangle.
    void Frame(QPainter& p, int id, int index, int x, int y)
    {
        const FrameRect f = FrameOf(Row(id), index);
        p.drawImage(QPoint(x, y), Img(id), QRect(f.x, f.y, f.w, f.h));
    }
    void Part(QPainter& p, int id, QRect src, QRect dst) { p.drawImage(dst, Img(id), src); }

    // The three-column stretch and the nine-part frames as the toolkit draws them.
    void Stretch3(QPainter& p, int id, QRect src, QRect dst)
    {
        // The outer thirds keep their width and the middle third takes up the rest. The transport
        // bar's 45 px source gives t = 15, so a 969 px target gets a 939 px middle. The target
        // must be at least 2 * t wide.
        const int t = src.width() / 3;
        Part(p, id, QRect(src.left(), src.top(), t, src.height()), QRect(dst.left(), dst.top(), t, dst.height()));
        Part(p, id, QRect(src.left() + t, src.top(), t, src.height()),
            QRect(dst.left() + t, dst.top(), dst.width() - 2 * t, dst.height()));
        // QRect::right() is the last column inside the rectangle, not the one after it, hence the
        // + 1; without it the right end would sit one pixel too far left.
        Part(p, id, QRect(src.left() + 2 * t, src.top(), t, src.height()),
            QRect(dst.right() + 1 - t, dst.top(), t, dst.height()));
    }
    // Corners keep their size, edges stretch along one axis and the centre along both. With fill
    // false the centre is not drawn, so whatever was painted inside the frame before stays
    // visible. The target must have room for two corners each way.
    void NinePart(QPainter& p, int id, QRect d, bool fill)
    {
        const QImage& im = Img(id);
        const int W = im.width(), H = im.height(), tw = W / 3, th = H / 3;
        Stretch3(p, id, QRect(0, 0, W, th), QRect(d.left(), d.top(), d.width(), th));
        Part(p, id, QRect(0, th, tw, th), QRect(d.left(), d.top() + th, tw, d.height() - 2 * th));
        if (fill)
            Part(p, id, QRect(tw, th, tw, th),
                QRect(d.left() + tw, d.top() + th, d.width() - 2 * tw, d.height() - 2 * th));
        Part(p, id, QRect(2 * tw, th, tw, th), QRect(d.right() + 1 - tw, d.top() + th, tw, d.height() - 2 * th));
        Stretch3(p, id, QRect(0, 2 * th, W, th), QRect(d.left(), d.bottom() + 1 - th, d.width(), th));
    }
    void RollLeft(QPainter& p, int id, int x, int y, int w)
    {
        const QImage& im = Img(id);
        p.drawImage(QPoint(x, y), im);
        // The last 10 columns are drawn again, stretched to end at x + w, so only the plain tail
        // of the picture is widened. When w is not larger, the picture keeps its own width and is
        // not cropped.
        if (w > im.width())
            Part(p, id, QRect(im.width() - 10, 0, 10, im.height()),
                QRect(x + im.width() - 10, y, w - im.width() + 10, im.height()));
    }

    // Image 205 holds two 10 px arrows, then a thumb cut into three 2 px slices: start cap,
    // stretchable body and end cap. thumbAt counts from the inner edge of the left arrow, and
    // thumbLen includes both caps, so it has to be more than 4.
    void ScrollH(QPainter& p, QRect r, int thumbAt, int thumbLen)
    {
        p.fillRect(r, QColor(22, 26, 31));
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::black);
        Part(p, 205, QRect(0, 0, 10, 11), QRect(r.left(), r.top(), 10, 11));
        Part(p, 205, QRect(10, 0, 10, 11), QRect(r.right() - 9, r.top(), 10, 11));
        const int x = r.left() + 10 + thumbAt;
        Part(p, 205, QRect(20, 0, 2, 11), QRect(x, r.top(), 2, 11));
        Part(p, 205, QRect(22, 0, 2, 11), QRect(x + 2, r.top(), thumbLen - 4, 11));
        Part(p, 205, QRect(24, 0, 2, 11), QRect(x + thumbLen - 2, r.top(), 2, 11));
    }
    // The same layout turned upright, from image 206. For the song list (top 117, height 177,
    // thumbAt 6, thumbLen 60) the thumb starts at 133, its body fills 56 px from 135, and the end
    // cap sits at 191.
    void ScrollV(QPainter& p, QRect r, int thumbAt, int thumbLen)
    {
        p.fillRect(r, QColor(22, 26, 31));
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), Qt::black);
        Part(p, 206, QRect(0, 0, 11, 10), QRect(r.left(), r.top(), 11, 10));
        Part(p, 206, QRect(0, 10, 11, 10), QRect(r.left(), r.bottom() - 9, 11, 10));
        const int y = r.top() + 10 + thumbAt;
        Part(p, 206, QRect(0, 20, 11, 2), QRect(r.left(), y, 11, 2));
        Part(p, 206, QRect(0, 22, 11, 2), QRect(r.left(), y + 2, 11, thumbLen - 4));
        Part(p, 206, QRect(0, 24, 11, 2), QRect(r.left(), y + thumbLen - 2, 11, 2));
    }

    // Vertical meter: the lit copy up to v pixels, as the meter panes draw it.
    void MeterV(QPainter& p, int id, int x, int y, int clipH, int barTop, int v, bool clip)
    {
        // The image holds two copies side by side, unlit on the left and lit on the right. The top
        // clipH rows come from the lit copy when clip is set; below barTop the lower v rows are
        // lit and the rest are not.
        const SkinImage& s = Row(id);
        const int w = s.width / 2, H = s.height - barTop;
        Part(p, id, QRect(clip ? w : 0, 0, w, clipH), QRect(x, y, w, clipH));
        // Source and target rows match, so the colour bands stay in place as the level moves. v
        // has to stay within 0 to H, the height below barTop.
        Part(p, id, QRect(0, barTop, w, H - v), QRect(x, y + barTop, w, H - v));
        Part(p, id, QRect(w, barTop + H - v, w, v), QRect(x, y + barTop + H - v, w, v));
    }
    void MeterH(QPainter& p, int id, int x, int y, int v)
    {
        // Here the two copies lie one above the other, 12 rows each. With v = 96, the first 96
        // columns come from the lower copy and the other 26 from the upper one. The 7 px block at
        // 128 is taken from the upper copy whatever the level.
        Part(p, id, QRect(v, 0, 122 - v, 12), QRect(x + v, y, 122 - v, 12));
        Part(p, id, QRect(0, 12, v, 12), QRect(x, y, v, 12));
        Part(p, id, QRect(128, 0, 7, 12), QRect(x + 128, y, 7, 12));
    }

private:
    struct Entry {
        const SkinImage* entry = nullptr;
        QImage image;
    };
    // A map keeps references to its elements valid when others are added, so a reference from Img
    // or Row can be held across further lookups.
    std::map<int, Entry> images_;
};

const QColor kValue(147, 172, 204);

// Paints one 18 px line of the song list. The highlight of the current song takes priority over
// the odd and even striping, and the texts share one baseline 13 px below the top of the row.
void Song(QPainter& p, int y, int row, bool current, bool loaded, Mock& m, const char* name, const char* len)
{
    const QRect r(9, y, 274, 18);
    p.fillRect(r, current ? QColor(130, 86, 32) : row % 2 ? QColor(41, 41, 41) : QColor(46, 51, 54));
    if (loaded) m.Frame(p, 141, 0, r.left() + 6, r.top() + 4);
    const QFont f = Font(Face::Sans, 12);
    TextAt(p, r.left() + 30, r.top() + 13, QString::fromUtf8(name), f, Qt::white);
    TextRight(p, r.left() + 236, r.top() + 13, QString::fromUtf8(len), f, Qt::white);
    TextAt(p, r.left() + 254, r.top() + 13, QStringLiteral("202"), f, Qt::white);
}

}  // namespace

QImage MainWindowMock(const std::function<QImage(const SkinImage&)>& image)
{
    Mock m(image);
    QImage out(969, 698, QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    const QFont a10 = Font(Face::Sans, 10), a12 = Font(Face::Sans, 12), a16 = Font(Face::Sans, 16);

    // The outer frame is filled and goes first as the background; the two inner frames leave their
    // centre open. It ends at 655, which leaves the last 43 rows of the 698 for the transport bar.
    m.NinePart(p, 178, QRect(0, 0, 969, 655), true);
    m.NinePart(p, 180, QRect(7, 7, 289, 641), false);
    m.NinePart(p, 180, QRect(302, 7, 660, 641), false);

    // Left column.
    m.RollLeft(p, 136, 9, 9, 285);
    m.Frame(p, 149, 0, 15, 15);
    m.Frame(p, 151, 0, 239, 15);
    TextAt(p, 64, 32, QStringLiteral("Live 2026"), a12, Qt::white);
    TextAt(p, 54, 72, QStringLiteral("Opening Set"), a16, kValue);
    TextAt(p, 29, 99, QStringLiteral("00:04:12"), a12, kValue);
    TextAt(p, 98, 99, QStringLiteral("2026.03.14 19:42"), a12, kValue);
    TextRight(p, 284, 99, QStringLiteral("24 Tracks"), a12, kValue);

    m.Part(p, 202, QRect(0, 0, 71, 17), QRect(9, 117, 274, 17));
    // Each entry is the source row, the x offset in the header and the width. Image 202 is cut
    // into 17 px rows: row 0 was stretched as the background above, and {2, 206, 31} copies 31 px
    // from source y 34 to x 215.
    const int titles[][3] = {{1, 30, 70}, {2, 206, 31}, {3, 254, 30}};
    for (auto& t : titles) m.Part(p, 202, QRect(0, 17 * t[0], t[2], 17), QRect(9 + t[1], 117, t[2], 17));
    const char* songs[][2] = {{"Soundcheck", "00:10:12"}, {"Opening Set", "00:04:12"}, {"Northbound", "00:05:18"},
        {"Glass Harbour", "00:06:41"}, {"Slow Burn", "00:04:47"}, {"Interlude", "00:01:36"},
        {"Paper Lanterns", "00:05:44"}, {"Wildfire", "00:04:35"}, {"Tidal", "00:06:02"}};
    // Nine rows of 18 px run from 134 to 296, two pixels past the list's lower edge at 294. The
    // horizontal scroll bar is drawn later and covers them.
    for (int i = 0; i < 9; ++i) Song(p, 134 + 18 * i, i, i == 1, i == 1, m, songs[i][0], songs[i][1]);
    // The column lines come after the rows, whose fills would hide them; the header part is then
    // redrawn in black.
    for (int x : {19, 166, 245}) p.fillRect(QRect(9 + x, 117, 1, 177), QColor(26, 26, 26));
    for (int x : {19, 166, 245}) p.fillRect(QRect(9 + x, 117, 1, 17), Qt::black);
    m.ScrollV(p, QRect(283, 117, 11, 177), 6, 60);
    m.ScrollH(p, QRect(9, 294, 274, 11), 0, 120);
    m.Frame(p, 204, 0, 283, 294);

    m.RollLeft(p, 203, 9, 305, 285);
    p.drawImage(QPoint(9, 323), m.Img(135));
    // The thumb fills the whole track: 251 px less two 10 px arrows is 231.
    m.ScrollV(p, QRect(283, 323, 11, 251), 0, 231);
    const int ix = 9 + 130;
    TextAt(p, ix, 323 + 31 + 8, QStringLiteral("Word Clock (Locked)"), a10, kValue);
    TextAt(p, ix, 323 + 49 + 8, QStringLiteral("48 kHz"), a10, kValue);
    const char* ports[] = {"OK", "OK", "Linking...", "Unplugged"};
    for (int i = 0; i < 4; ++i) TextAt(p, ix, 323 + 103 + 8 + 18 * i, QString::fromUtf8(ports[i]), a10, kValue);
    TextAt(p, ix, 323 + 211 + 9, QStringLiteral("02:41:37 (182.4 GB)"), a10, kValue);
    // The bar is 100 px wide, so its lit width reads as a percentage, here 22.
    p.fillRect(QRect(ix, 323 + 230, 100, 7), Rgb(0x495766));
    p.fillRect(QRect(ix, 323 + 230, 22, 7), Rgb(0xB8DAFF));

    m.RollLeft(p, 134, 9, 574, 285);
    m.Frame(p, 175, 64, 25, 608);
    p.fillRect(QRect(61, 628, 30, 11), Qt::black);
    // Right-aligned, so the value ends two pixels inside the black field, which spans x 61 to 90.
    TextRight(p, 89, 637, QStringLiteral("-6"), Font(Face::Sans, 11), QColor(102, 217, 87));
    m.MeterH(p, 190, 133, 616, 96);
    m.MeterH(p, 191, 133, 628, 90);

    // Meter bridge.
    p.fillRect(QRect(304, 9, 656, 107), Rgb(colour::kSidePanel));
    p.drawImage(QPoint(304, 9), m.Img(133));
    m.Frame(p, 155, 0, 314, 30);
    for (int t = 0; t < 48; ++t) {
        // Meters are 11 px apart, with 10 px more after each group of eight: meter 7 is at 428 and
        // meter 8 at 449.
        const int x = 304 + 47 + 11 * t + 10 * (t / 8);
        // Since 37 % 36 is 1, the term equals t here, so the first 24 levels climb from 20 to 43.
        // The other 24 stay at 0.
        const int v = t < 24 ? 20 + (t * 37) % 36 : 0;
        m.MeterV(p, 193, x, 23, 5, 5, v, t == 1);
        m.Frame(p, 199, (t % 5 == 0) ? 1 : 0, x, 9 + 80);
        m.Frame(p, 199, t < 24 ? 3 : 2, x, 9 + 89);
        m.Frame(p, 199, t == 2 ? 5 : 4, x, 9 + 98);
    }
    p.setPen(QColor(128, 185, 255));
    p.setBrush(Qt::NoBrush);
    // drawRect with a 1 px pen covers one pixel more than the given width and height, hence the -
    // 1. The second outline is inset by one on each side, which makes a 2 px border around the
    // first eight meters, drawn last to lie on top.
    p.drawRect(QRect(304 + 44, 10, 58 + 77 - 44 - 1, 106 - 1));
    p.drawRect(QRect(304 + 45, 11, 58 + 77 - 44 - 3, 106 - 3));

    // Spacer, side panel, strips.
    m.Part(p, 176, QRect(0, 0, 7, 10), QRect(304, 116, 656, 10));
    p.fillRect(QRect(304, 126, 62, 520), Rgb(colour::kSidePanel));
    p.fillRect(QRect(304 + 61, 126, 1, 520), Qt::black);
    p.fillRect(QRect(304, 126 + 31, 61, 1), Qt::black);
    m.Frame(p, 173, 0, 315, 168);
    m.Frame(p, 174, 2, 315, 198);
    m.Frame(p, 148, 0, 308, 126 + 149);
    // The same 184 px offset as pr in the strips below, so the side panel's buttons line up with
    // the strip rows. Change both together.
    const int sp = 126 + 184;
    for (int y : {0, 31, 134, 213}) p.fillRect(QRect(304, sp + y, 61, 1), Qt::black);
    m.Frame(p, 140, 0, 310, sp + 3);
    m.Frame(p, 140, 0, 310, sp + 49);
    m.Frame(p, 140, 0, 310, sp + 99);
    m.Frame(p, 142, 2, 308, sp + 146);

    // Eight strips of 73 px need 584, one more than the view. The clip cuts off the last divider
    // at x 949, where the vertical scroll bar begins.
    p.setClipRect(QRect(366, 126, 583, 509));
    p.fillRect(QRect(366, 126, 583, 509), Rgb(colour::kSection));
    const char* names[] = {"Kick", "Snare", "HiHat", "Tom 1", "Tom 2", "OH L", "OH R", "BassDI"};
    for (int c = 0; c < 8; ++c) {
        const int x = 366 + 73 * c;
        p.fillRect(QRect(x + 72, 126, 1, 509), Qt::black);
        if (c == 4) p.fillRect(QRect(x, 126, 72, 15), QColor(102, 139, 204));
        TextCentred(p, x + 36, 126 + 7, QString::number(c + 1), a12, Qt::white);
        p.fillRect(QRect(x, 126 + 31, 72, 1), Qt::black);
        m.Frame(p, 143, c == 2 ? 1 : 0, x, 126 + 16);
        TextCentred(p, x + 36, 126 + 16 + 6, QStringLiteral("A: IN %1").arg(c + 1), a10, Qt::white);
        // The meter's backdrop has to come before the bar, which is drawn over it 3 px further in.
        p.drawImage(QPoint(x + 24, 126 + 42), m.Img(182));
        const int levels[] = {96, 118, 60, 40, 30, 70, 74, 100};
        m.MeterV(p, 192, x + 27, 126 + 42, 8, 14, levels[c], c == 1);
        const int pr = 126 + 184;
        p.drawImage(QPoint(x, pr), m.Img(138));
        m.Frame(p, 172, c == 4 ? 2 : 0, x + 7, pr + 7);
        m.Frame(p, 153, (c % 3 == 0) ? 2 : 0, x + 19, pr + 46);
        m.Frame(p, 152, c < 6 ? 2 : 0, x + 19, pr + 96);
        m.Frame(p, 154, c == 2 ? 2 : 0, x + 19, pr + 147);
        for (int i = 0; i < 3; ++i) {
            // Image 146 is a grid of 20 by 18 px cells, with the button as column and the state as
            // row. Strip 4 has 4 % 3 = 1, so its middle button uses row 2, copied from (20, 36).
            const int f = i == (c % 3) ? 2 : 0;
            m.Part(p, 146, QRect(20 * i, f * 18, 20, 18), QRect(x + 6 + 20 * i, pr + 185, 20, 18));
        }
        m.Frame(p, 143, 0, x, pr + 214);
        TextCentred(p, x + 36, pr + 214 + 6, QStringLiteral("A: OUT %1").arg(c + 1), a10, Qt::white);
        p.fillRect(QRect(x, pr + 230, 72, 15), c == 4 ? QColor(102, 139, 204) : Rgb(colour::kSection));
        TextCentred(p, x + 36, pr + 237, QString::fromUtf8(names[c]), a12, Qt::white);
    }
    // The scroll bars and their corner lie outside the strip area and would vanish under the clip.
    p.setClipping(false);
    m.ScrollV(p, QRect(949, 126, 11, 509), 0, 420);
    m.ScrollH(p, QRect(366, 635, 583, 11), 0, 80);
    m.Frame(p, 204, 0, 949, 635);

    // Transport bar.
    m.Stretch3(p, 130, QRect(0, 0, 45, 43), QRect(0, 655, 969, 43));
    const int tx = 15, ty = 656;
    // Each entry is the image id, the frame to show and the x offset from tx.
    const int keys[][3] = {{147, 2, 0}, {160, 0, 81}, {163, 0, 129}, {162, 0, 170}, {164, 0, 210}, {161, 0, 250},
        {170, 0, 290}, {158, 0, 623}, {159, 0, 660}, {167, 0, 696}, {165, 0, 732}, {171, 0, 768}, {166, 2, 809},
        {169, 0, 855}, {168, 0, 901}};
    for (auto& k : keys) m.Frame(p, k[0], k[1], tx + k[2], ty);
    m.Frame(p, 181, 0, tx + 369, ty + 3);
    p.drawImage(QPoint(tx + 411, ty + 1), m.Img(137));
    // Left edge of each character of tc: digits take 12 px and separators 7. The table needs one
    // entry per character, so both must change together.
    const int cx[] = {0, 12, 24, 31, 43, 55, 62, 74, 86, 93, 105};
    const QString tc = QStringLiteral("00:01:23.15");
    // Marks the two minute digits, which start at offset 31, and has to be painted before them.
    p.fillRect(QRect(tx + 411 + 31, ty + 1, 26, 20), QColor(130, 86, 32));
    for (int i = 0; i < tc.size(); ++i) {
        if (!tc[i].isDigit()) continue;
        // The digits lie side by side in image 207, 12 px each, so a 3 is copied from x 36.
        // Separators are skipped above but keep their space.
        m.Part(p, 207, QRect(tc[i].digitValue() * 12, 0, 12, 18), QRect(tx + 411 + cx[i] + 1, ty + 2, 12, 18));
    }
    p.drawImage(QPoint(tx + 369, ty + 23), m.Img(131));
    for (int fx : {20, 64, 130}) m.Frame(p, 198, 0, tx + 369 + fx, ty + 23);
    // Draws over the middle one of the three markers just placed, to show it in its other state.
    m.Frame(p, 198, 1, tx + 369 + 64, ty + 23);
    p.fillRect(QRect(tx + 369, ty + 28, 200, 2), QColor(73, 87, 102));
    p.fillRect(QRect(tx + 369, ty + 28, 82, 2), QColor(184, 218, 255));
    p.drawImage(QPoint(tx + 368, ty + 31), m.Img(132));
    TextAt(p, tx + 368 + 50, ty + 31 + 9, QStringLiteral("003/012"), Font(Face::Condensed, 10), kValue);
    // The painter has to let go of the image before it is returned.
    p.end();
    return out;
}

}  // namespace skin
