// GDI+: start-up tokens, streams on global memory, decoded bitmaps and
// drawing them onto DCs (source over, nearest pixel, through origin and clip).
#include "platform/gdiplus.h"

#include "platform/gdi_internal.h"
#include "platform/kernel.h"

#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace ostrel_platform {
// CreateStreamOnHGlobal treats a null result as a bad handle. The stream keeps the shared vector
// and reads, writes and resizes through it.
std::shared_ptr<std::vector<BYTE>> GlobalBlockBytes(HGLOBAL mem);
}

using namespace ostrel_platform::gdi;

// ---- stream on a global memory block ------------------------------------------

namespace {

class HGlobalStream final : public IStream {
public:
    HGlobalStream(HGLOBAL mem, std::shared_ptr<std::vector<BYTE>> bytes, bool deleteOnRelease)
        : mem_(mem), bytes_(std::move(bytes)), deleteOnRelease_(deleteOnRelease)
    {
    }

    ULONG AddRef() override { return ++refs_; }

    // The count is kept in a local because the object may be gone by the return. The memory block
    // is freed first, while mem_ can still be read.
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0) {
            if (deleteOnRelease_)
                GlobalFree(mem_);
            delete this;
        }
        return left;
    }

    HRESULT Read(void* out, ULONG bytes, ULONG* read) override
    {
        if (!out && bytes)
            return E_POINTER;
        const std::size_t size = bytes_->size();
        // The position may lie past the end after a Seek, and size - pos_ would then wrap around,
        // so that case is answered with 0 bytes first.
        const std::size_t n = pos_ >= size ? 0 : std::min<std::size_t>(bytes, size - pos_);
        if (n)
            std::memcpy(out, bytes_->data() + pos_, n);
        pos_ += n;
        if (read)
            *read = static_cast<ULONG>(n);
        // A short read is not an error but S_FALSE: with 10 bytes and the position at 8, asking
        // for 4 delivers 2.
        return n == bytes ? S_OK : S_FALSE;
    }

    HRESULT Write(const void* data, ULONG bytes, ULONG* written) override
    {
        if (!data && bytes)
            return E_POINTER;
        // Grows the block when needed. Writing 2 bytes at position 6 of a 4-byte block makes it 8
        // long, and resize fills the gap at 4 and 5 with zeros.
        if (pos_ + bytes > bytes_->size()) {
            // Failed growth is turned into a result code so that no exception leaves the
            // interface; position and contents stay unchanged.
            try {
                bytes_->resize(pos_ + bytes);
            } catch (const std::exception&) {
                return E_OUTOFMEMORY;
            }
        }
        if (bytes)
            std::memcpy(bytes_->data() + pos_, data, bytes);
        pos_ += bytes;
        if (written)
            *written = bytes;
        return S_OK;
    }

    HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) override
    {
        LONGLONG base = 0;
        switch (origin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(pos_); break;
        case STREAM_SEEK_END: base = static_cast<LONGLONG>(bytes_->size()); break;
        default: return E_INVALIDARG;
        }
        // Only positions before the start are refused. Past the end is allowed: Read then returns
        // nothing and Write extends the block.
        if (base + move < 0)
            return E_INVALIDARG;
        pos_ = static_cast<std::size_t>(base + move);
        if (newPosition)
            *newPosition = pos_;
        return S_OK;
    }

    // The bytes from the current position on.
    std::vector<BYTE> Rest() const
    {
        if (pos_ >= bytes_->size())
            return {};
        return std::vector<BYTE>(bytes_->begin() + static_cast<std::ptrdiff_t>(pos_), bytes_->end());
    }

private:
    // Private, so a stream cannot be deleted from outside or put on the stack; its life ends
    // through Release.
    ~HGlobalStream() override = default;
    HGLOBAL mem_;
    std::shared_ptr<std::vector<BYTE>> bytes_;
    bool deleteOnRelease_;
    // The creator holds the first reference, so a new stream needs no AddRef.
    std::atomic<ULONG> refs_{1};
    std::size_t pos_ = 0;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, LPSTREAM* stream)
{
    if (!stream)
        return E_INVALIDARG;
    *stream = nullptr;
    // Without a block the stream starts on a new empty one, which Write enlarges.
    if (!mem) {
        mem = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!mem)
            return E_OUTOFMEMORY;
    }
    auto bytes = ostrel_platform::GlobalBlockBytes(mem);
    if (!bytes)
        return E_INVALIDARG;
    *stream = new HGlobalStream(mem, std::move(bytes), deleteOnRelease != FALSE);
    return S_OK;
}

namespace Gdiplus {

namespace {
// Successful start-ups not yet shut down. Decode refuses to work while it is 0.
std::atomic<int> g_started{0};
std::atomic<ULONG_PTR> g_nextToken{0x6D0};
}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    *token = ++g_nextToken;
    if (output)
        *output = GdiplusStartupOutput{};
    ++g_started;
    return Ok;
}

// Images decoded earlier keep their own pixels and stay usable; only new decoding depends on the
// count.
void GdiplusShutdown(ULONG_PTR token)
{
    if (token && g_started.load() > 0)
        --g_started;
}

// Rows lie one after another without padding, so pixel (x, y) is at y * width + x. Colours are
// already multiplied by alpha, which Over and GetPixel depend on.
struct Image::Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;   // premultiplied
};

// Placed after Image::Pixels so that the type is complete when pixels_ is destroyed.
Image::~Image() = default;

UINT Image::GetWidth() const { return pixels_ ? static_cast<UINT>(pixels_->width) : 0; }
UINT Image::GetHeight() const { return pixels_ ? static_cast<UINT>(pixels_->height) : 0; }

// Drops the old pixels first, so after any failure the image has none, its size reads 0 and
// status_ tells the reason.
void Image::Decode(const BYTE* bytes, std::size_t size)
{
    pixels_.reset();
    if (g_started.load() <= 0) {
        status_ = GdiplusNotInitialized;
        return;
    }
    // The size is cast to int for Qt below, so anything larger must be turned away here.
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        status_ = InvalidParameter;
        return;
    }
    QImage img;
    if (!img.loadFromData(bytes, static_cast<int>(size))) {
        status_ = UnknownImageFormat;
        return;
    }
    // Whatever the file's format, one layout is stored from here on, so drawing needs no case for
    // each format.
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto p = std::make_unique<Pixels>();
    p->width = img.width();
    p->height = img.height();
    p->argb.resize(static_cast<std::size_t>(p->width) * p->height);
    // Copied through constScanLine row by row, so the packed array does not depend on how QImage
    // spaces its rows.
    for (int y = 0; y < p->height; ++y)
        std::memcpy(p->argb.data() + static_cast<std::size_t>(y) * p->width, img.constScanLine(y),
                    static_cast<std::size_t>(p->width) * 4);
    pixels_ = std::move(p);
    status_ = Ok;
}

Image* Image::FromStream(IStream* stream, BOOL useEmbeddedColorManagement)
{
    return Bitmap::FromStream(stream, useEmbeddedColorManagement);
}

Bitmap::Bitmap(IStream* stream, BOOL)
{
    // Needs access to the stream's bytes, so only streams made by CreateStreamOnHGlobal are
    // accepted; null or another IStream fails the cast.
    auto* s = dynamic_cast<HGlobalStream*>(stream);
    if (!s) {
        status_ = InvalidParameter;
        return;
    }
    // Starts at the current position, so a caller who has just written the data must seek back
    // first. The stream's position is not moved.
    const std::vector<BYTE> bytes = s->Rest();
    Decode(bytes.data(), bytes.size());
}

Bitmap::Bitmap(const BYTE* bytes, std::size_t size) { Decode(bytes, size); }

// Makes a fully transparent image, all pixels 0. Nothing is decoded, so GdiplusStartup is not
// checked here.
Bitmap::Bitmap(INT width, INT height)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        status_ = InvalidParameter;
        return;
    }
    auto p = std::make_unique<Pixels>();
    p->width = width;
    p->height = height;
    p->argb.assign(static_cast<std::size_t>(width) * height, 0);
    pixels_ = std::move(p);
}

// Returns an object even when decoding failed, so callers must check its status rather than test
// for null. It is created with new and belongs to the caller.
Bitmap* Bitmap::FromStream(IStream* stream, BOOL useEmbeddedColorManagement)
{
    return new Bitmap(stream, useEmbeddedColorManagement);
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const
{
    if (!pixels_ || !color || x < 0 || y < 0 || x >= pixels_->width || y >= pixels_->height)
        return InvalidParameter;
    const std::uint32_t p = pixels_->argb[static_cast<std::size_t>(y) * pixels_->width + x];
    const std::uint32_t a = p >> 24;
    // Undoes the multiplication by alpha with rounding: alpha 128 and stored 64 give (64 * 255 +
    // 64) / 128 = 128. Alpha 0 holds no colour and must not be divided by.
    auto un = [a](std::uint32_t c) { return static_cast<BYTE>(a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0); };
    *color = Color(static_cast<BYTE>(a), un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF));
    return Ok;
}

namespace {

// Source over for premultiplied pixels: the source is added as it is and the destination scaled by
// 255 - alpha. Half red 0x80800000 over white gives 0xFFFF7F7F. Alpha is treated like the colours.
std::uint32_t Over(std::uint32_t s, std::uint32_t d)
{
    const std::uint32_t a = s >> 24;
    if (a == 0xFF)
        return s;
    if (a == 0)
        return d;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const std::uint32_t v = ((s >> shift) & 0xFF) + ((((d >> shift) & 0xFF) * (255 - a) + 127) / 255);
        // A channel above 255 would otherwise carry into its neighbour.
        out |= std::min<std::uint32_t>(255, v) << shift;
    }
    return out;
}

// One unscaled row: opaque runs are copied whole, transparent pixels left alone.
void BlendRow(const std::uint32_t* s, std::uint32_t* d, int n)
{
    int i = 0;
    while (i < n) {
        const std::uint32_t a = s[i] >> 24;
        if (a == 0xFF) {
            int j = i + 1;
            while (j < n && (s[j] >> 24) == 0xFF)
                ++j;
            std::memcpy(d + i, s + i, static_cast<std::size_t>(j - i) * 4);
            i = j;
            continue;
        }
        if (a != 0)
            d[i] = Over(s[i], d[i]);
        ++i;
    }
}

}  // namespace

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) const
{
    if (!pixels_ || !out)
        return InvalidParameter;
    HBITMAP h = ::CreateCompatibleBitmap(nullptr, pixels_->width, pixels_->height);
    auto b = Find<BitmapObject>(h);
    if (!b)
        return OutOfMemory;
    const Surface& s = b->Pixels();
    // The background's own alpha is replaced by 255, so the finished bitmap is opaque wherever the
    // image is transparent or partly so.
    const std::uint32_t bk = 0xFF000000u | (background.GetValue() & 0x00FFFFFFu);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.Row32(y)[x] = Over(pixels_->argb[static_cast<std::size_t>(y) * pixels_->width + x], bk);
    *out = h;
    return Ok;
}

// ---- Graphics -----------------------------------------------------------------

Graphics::Graphics(HDC dc) : dc_(dc)
{
    // Only the handle is kept. DrawImage looks the DC up on each call, so a DC deleted in between
    // gives an error there.
    if (!Find<DcObject>(dc))
        status_ = InvalidParameter;
}

Graphics::~Graphics() = default;

Status Graphics::SetInterpolationMode(InterpolationMode mode)
{
    if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
        return InvalidParameter;
    mode_ = mode;
    return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    // Checked here because the size is read from the image before the full overload gets to test
    // it.
    if (!image)
        return InvalidParameter;
    return DrawImage(image, Rect(x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight())), 0,
                     0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height)
{
    return DrawImage(image, Rect(x, y, width, height));
}

Status Graphics::DrawImage(Image* image, const Rect& dest)
{
    if (!image)
        return InvalidParameter;
    return DrawImage(image, dest, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                     UnitPixel);
}

// Source and destination have the same size, so on a 32-bit surface this takes the unscaled path.
Status Graphics::DrawImage(Image* image, INT x, INT y, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit)
{
    return DrawImage(image, Rect(x, y, srcWidth, srcHeight), srcX, srcY, srcWidth, srcHeight, srcUnit);
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit,
                           const void*, void*, void*)
{
    // Each outcome is also stored in status_, so it reflects the latest full draw call.
    if (!image || !image->GetPixels())
        return status_ = InvalidParameter;
    auto d = Find<DcObject>(dc_);
    if (!d)
        return status_ = InvalidParameter;
    status_ = Ok;
    // Empty or negative sizes count as success with nothing drawn; past this point the divisions
    // by the destination size are well defined.
    if (dest.Width <= 0 || dest.Height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return Ok;
    const Image::Pixels& px = *image->GetPixels();
    const Surface ds = d->GetSurface();
    if (!ds.Valid())
        return Ok;
    const POINT o = d->Origin();
    // The destination in device coordinates, matching the visible region and the surface rows.
    const RECT dr{dest.X + o.x, dest.Y + o.y, dest.X + o.x + dest.Width, dest.Y + o.y + dest.Height};
    const bool mono = ds.Mono();
    // Unscaled, each destination pixel takes the source pixel at the same offset.
    const bool unscaled = !mono && dest.Width == srcWidth && dest.Height == srcHeight;
    for (const RECT& c : d->Visible().Rects()) {
        // May come out reversed when the clip rectangle misses the destination; the loops below
        // then do nothing.
        const RECT r{std::max(c.left, dr.left), std::max(c.top, dr.top), std::min(c.right, dr.right),
                     std::min(c.bottom, dr.bottom)};
        if (unscaled) {
            // Adding dx to a device column gives the source column: with dr.left 100 and srcX 5,
            // dx is -95 and column 100 reads source column 5.
            const long long dx = static_cast<long long>(srcX) - dr.left;
            const long long dy = static_cast<long long>(srcY) - dr.top;
            // Limits the columns to those whose source lies within 0 to width - 1, since the
            // requested source rectangle may reach beyond the image.
            const long long x0 = std::max<long long>(r.left, -dx), x1 = std::min<long long>(r.right, px.width - dx);
            const long long y0 = std::max<long long>(r.top, -dy), y1 = std::min<long long>(r.bottom, px.height - dy);
            // The test of x0 against x1 keeps an empty span from becoming a negative length in
            // BlendRow.
            for (long long yy = y0; x0 < x1 && yy < y1; ++yy)
                BlendRow(px.argb.data() + static_cast<std::size_t>(yy + dy) * px.width + (x0 + dx),
                         ds.Row32(static_cast<int>(yy)) + x0, static_cast<int>(x1 - x0));
            continue;
        }
        for (int yy = r.top; yy < r.bottom; ++yy) {
            // Samples at the middle of each destination pixel: enlarging 2 rows to 4 takes source
            // rows 0, 0, 1, 1, and reducing 4 to 2 takes 1 and 3. The 64-bit factors keep the
            // product from overflowing.
            const long long sy = srcY + (2LL * (yy - dr.top) + 1) * srcHeight / (2LL * dest.Height);
            // Rows outside the image are skipped, leaving the destination as it was.
            if (sy < 0 || sy >= px.height)
                continue;
            const std::uint32_t* srow = px.argb.data() + static_cast<std::size_t>(sy) * px.width;
            for (int xx = r.left; xx < r.right; ++xx) {
                const long long sx = srcX + (2LL * (xx - dr.left) + 1) * srcWidth / (2LL * dest.Width);
                if (sx < 0 || sx >= px.width)
                    continue;
                const std::uint32_t s = srow[sx];
                // One bit cannot be blended, so a pixel counts as fully drawn from alpha 128 up
                // and as absent below.
                if (mono) {
                    if ((s >> 24) >= 128)
                        ds.SetBit(xx, yy, MonoBit(FromPixel(s)));
                    continue;
                }
                std::uint32_t& p = ds.Row32(yy)[xx];
                p = Over(s, p);
            }
        }
    }
    return Ok;
}

}  // namespace Gdiplus
