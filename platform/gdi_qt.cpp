// Qt glue of the GDI layer: bitmaps as QImages, DCs over external images,
// regions, fonts for widgets, icons and images from resources.
#include "platform/gdi_qt.h"

#include "platform/gdi_internal.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QPixmap>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

using namespace ostrel_platform::gdi;

// The returned image is a view of the bitmap's own memory, not a copy, and does not keep the
// bitmap alive. It must not be used after the pixels are gone; take a copy() to keep it longer.
QImage PlatformBitmapImage(HBITMAP bitmap)
{
    auto b = Find<BitmapObject>(bitmap);
    if (!b)
        return QImage();
    const Surface& s = b->Pixels();
    if (s.Mono()) {
        QImage img(s.bits, s.width, s.height, s.stride, QImage::Format_Mono);
        // Matches the bit convention of Surface, where 0 is black and 1 is white.
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        return img;
    }
    return QImage(s.bits, s.width, s.height, s.stride, QImage::Format_ARGB32_Premultiplied);
}

// Copies the pixels, so the bitmap is independent of the image. The caller owns the new handle.
HBITMAP PlatformCreateBitmapFromImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto b = BitmapObject::Create(src.width(), src.height(), 32);
    if (!b)
        return nullptr;
    const Surface& s = b->Pixels();
    // Copied row by row because the two buffers may pad their rows differently; only the width * 4
    // bytes of real pixels are taken.
    for (int y = 0; y < s.height; ++y)
        std::memcpy(s.Row(y), src.constScanLine(y), static_cast<std::size_t>(s.width) * 4);
    return static_cast<HBITMAP>(AddObject(b));
}

namespace {

// Holds a plain pointer, so the QImage has to outlive the DC drawing on it.
class ImageSurface final : public ExternalSurface {
public:
    explicit ImageSurface(QImage* image) : image_(image) {}
    // Reads the image afresh each time, since it may have been resized, reassigned or converted
    // after the DC was made. An unsuitable image gives an empty Surface, whose Valid() is false.
    Surface Get() override
    {
        const QImage::Format f = image_->format();
        if (image_->isNull() || (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
                                 f != QImage::Format_ARGB32_Premultiplied))
            return Surface{};
        // bits() detaches a shared image, so we always draw into this one's own buffer.
        return Surface{image_->bits(), image_->width(), image_->height(), static_cast<int>(image_->bytesPerLine()), 32};
    }

private:
    QImage* image_;
};

// Accepts the same three formats as ImageSurface::Get, all of them one 32-bit word per pixel. The
// two lists must agree, or a DC could be made that has no surface to draw on.
bool DrawableFormat(const QImage* image)
{
    if (!image || image->isNull())
        return false;
    const QImage::Format f = image->format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// A QRegion's rectangles never overlap: no merging needed.
Region FromQRegion(const QRegion& r)
{
    std::vector<RECT> rects;
    rects.reserve(static_cast<std::size_t>(r.rectCount()));
    // QRect::right() is the last column inside, while RECT wants the one after it, hence left +
    // width: left 10 and width 5 give 15, not 14.
    for (const QRect& q : r)
        rects.push_back(RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()});
    return Region::FromDisjointRects(std::move(rects));
}

QRegion ToQRegion(const Region& r)
{
    QRegion out;
    for (const RECT& rc : r.Rects())
        out += QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    return out;
}

}  // namespace

// An empty clip is still a clip: the DC then shows nothing. The overload without a region sets
// none, which means the whole image.
HDC PlatformCreateImageDC(QImage* image, const QRegion& systemClip)
{
    if (!DrawableFormat(image))
        return nullptr;
    return NewImageDc(std::make_unique<ImageSurface>(image), FromQRegion(systemClip));
}

HDC PlatformCreateImageDC(QImage* image)
{
    if (!DrawableFormat(image))
        return nullptr;
    return NewImageDc(std::make_unique<ImageSurface>(image), std::nullopt);
}

// Replaces the previous system clip and leaves the application clip in the DC's state as it is.
// DCs of another kind are refused.
BOOL PlatformSetImageDCSystemClip(HDC dc, const QRegion& systemClip)
{
    auto d = Find<DcObject>(dc);
    if (!d || d->kind != DcObject::Kind::Image)
        return FALSE;
    d->systemClip = FromQRegion(systemClip);
    return TRUE;
}

// Like PlatformBitmapImage, this returns a view of live pixels, valid only while the bitmap or the
// external image keeps its buffer.
QImage PlatformDCImage(HDC dc)
{
    auto d = Find<DcObject>(dc);
    if (!d)
        return QImage();
    if (d->kind == DcObject::Kind::Memory)
        return PlatformBitmapImage(static_cast<HBITMAP>(d->state.bitmapHandle));
    const Surface s = d->GetSurface();
    if (!s.Valid())
        return QImage();
    if (s.Mono())
        return QImage(s.bits, s.width, s.height, s.stride, QImage::Format_Mono);
    return QImage(s.bits, s.width, s.height, s.stride, QImage::Format_ARGB32_Premultiplied);
}

QRegion PlatformDCVisibleRegion(HDC dc)
{
    auto d = Find<DcObject>(dc);
    return d ? ToQRegion(d->Visible()) : QRegion();
}

// The region is copied into a new object that the caller owns; later changes to the QRegion do not
// reach it.
HRGN PlatformCreateRegion(const QRegion& region)
{
    auto obj = std::make_shared<RegionObject>();
    obj->region = FromQRegion(region);
    return static_cast<HRGN>(AddObject(obj));
}

QRegion PlatformRegion(HRGN rgn)
{
    auto r = Find<RegionObject>(rgn);
    return r ? ToQRegion(r->region) : QRegion();
}

// ---- fonts for widgets ---------------------------------------------------------------

namespace {

// Font files registered with Qt's font database, by path: family and style.
// Plain strings, so nothing of Qt outlives the application object here.
struct AppFonts {
    std::mutex m;
    // A file that could not be registered is kept with empty strings, so it is not tried again
    // until the map is cleared.
    std::map<std::string, std::pair<std::string, std::string>> byPath;
};

AppFonts& Fonts()
{
    static AppFonts* f = new AppFonts;
    return *f;
}

void ReleaseAtExit() { PlatformReleaseGdiQtObjects(); }

}  // namespace

QFont PlatformQFont(HFONT font)
{
    auto f = Find<FontObject>(font);
    // Qt's font database needs the application object, so before it exists the caller gets a
    // default QFont.
    if (!f || !QCoreApplication::instance())
        return QFont();
    static std::once_flag once;
    // Registered once for the process; Qt calls the routine when the application object is
    // destroyed.
    std::call_once(once, [] { qAddPostRoutine(ReleaseAtExit); });
    const std::string path = FontFilePath(f->logFont);
    std::string family, style;
    {
        AppFonts& a = Fonts();
        // Held while the file is being registered too, so two threads cannot register the same
        // font twice.
        std::lock_guard<std::mutex> lock(a.m);
        auto it = a.byPath.find(path);
        if (it == a.byPath.end()) {
            const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
            std::pair<std::string, std::string> entry;
            if (id >= 0) {
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty()) {
                    entry.first = families.first().toStdString();
                    const QStringList styles = QFontDatabase::styles(families.first());
                    // The style of this very file: the one whose name the file's names match.
                    const bool bold = path.find("Bold") != std::string::npos;
                    const bool condensed = path.find("Condensed") != std::string::npos;
                    for (const QString& st : styles) {
                        const bool sb = st.contains(QLatin1String("Bold"));
                        const bool sc = st.contains(QLatin1String("Condensed"));
                        const bool si = st.contains(QLatin1String("Italic")) || st.contains(QLatin1String("Oblique"));
                        const bool fi = path.find("Italic") != std::string::npos || path.find("Oblique") != std::string::npos;
                        // All three traits have to agree. A path with "CondensedBold" takes the
                        // style "Condensed Bold" and passes over plain "Bold". Without a match the
                        // style stays empty and no style name is set below.
                        if (sb == bold && sc == condensed && si == fi) {
                            entry.second = st.toStdString();
                            break;
                        }
                    }
                }
            }
            it = a.byPath.emplace(path, entry).first;
        }
        // Copied while the lock is held, because PlatformReleaseGdiQtObjects may clear the map
        // afterwards.
        family = it->second.first;
        style = it->second.second;
    }
    QFont q(QString::fromStdString(family));
    if (!style.empty())
        q.setStyleName(QString::fromStdString(style));
    // Boldness follows the file that was chosen, not lfWeight, so the QFont asks for the weight
    // that file has.
    q.setBold(path.find("Bold") != std::string::npos);
    q.setPixelSize(FontPixelSize(f->logFont));
    q.setItalic(f->logFont.lfItalic != 0);
    q.setUnderline(f->logFont.lfUnderline != 0);
    q.setStrikeOut(f->logFont.lfStrikeOut != 0);
    // CharAdvance measures a character without its neighbours, so kerned widget text could differ
    // in width from text measured that way.
    q.setKerning(false);
    return q;
}

// A size whose bytes are not found or do not decode is skipped, so the icon holds whatever sizes
// worked and is null when none did.
QIcon PlatformLoadIcon(UINT id)
{
    QIcon icon;
    for (int px : PlatformIconSizes(id)) {
        const BYTE* bytes = nullptr;
        std::size_t size = 0;
        QPixmap pm;
        if (PlatformIconBytes(id, px, &bytes, &size) && pm.loadFromData(bytes, static_cast<uint>(size)))
            icon.addPixmap(pm);
    }
    return icon;
}

// The image format is recognised from the data itself. A resource that is not found or does not
// decode gives a null image.
QImage PlatformLoadResourceImage(LPCSTR type, UINT id)
{
    HRSRC res = FindResource(nullptr, MAKEINTRESOURCE(id), type);
    if (!res)
        return QImage();
    const auto* bytes = static_cast<const uchar*>(LockResource(LoadResource(nullptr, res)));
    QImage img;
    img.loadFromData(bytes, static_cast<int>(SizeofResource(nullptr, res)));
    return img;
}

void PlatformReleaseGdiQtObjects()
{
    // The font database forgets application fonts with the application object.
    AppFonts& a = Fonts();
    std::lock_guard<std::mutex> lock(a.m);
    // The next PlatformQFont call then registers its file again instead of naming a family the
    // database has dropped. Calling this twice is harmless.
    a.byPath.clear();
}
