// Bitmaps: creation, bits, BMP resources.
#include "platform/gdi_internal.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/wingdi.h"

#include <cstring>

using namespace ostrel_platform::gdi;

namespace ostrel_platform::gdi {

namespace {
// Creates bitmaps, copies their bits in and out, and decodes BMP data into them. Storage comes
// from BitmapObject::Create, which bounds the size and returns null on failure; the API functions
// wrap the result in a handle through AddObject. Pixels are held as 1 or 32 bits, and rows have
// one stride inside and another in callers' buffers, so bits are copied row by row.
constexpr int kMaxSide = 32767;
// The side limit alone isn't enough: 32767 by 32767 at 4 bytes a pixel would be nearly 4 GiB.
constexpr std::size_t kMaxBytes = std::size_t(1) << 30;

// Rows inside a bitmap are 4-byte aligned (what QImage wants); Windows'
// monochrome rows, as callers pass and take them, are 2-byte aligned.
int InternalStride(int width, int bpp) { return bpp == 1 ? ((width + 31) / 32) * 4 : width * 4; }
// A monochrome row 10 pixels wide is 2 bytes here but 4 inside; at 32 bits both strides are the
// same.
int WindowsStride(int width, int bpp) { return bpp == 1 ? ((width + 15) / 16) * 2 : width * 4; }
}  // namespace

std::shared_ptr<BitmapObject> BitmapObject::Create(int width, int height, int bpp)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || (bpp != 1 && bpp != 32))
        return nullptr;
    const int stride = InternalStride(width, bpp);
    // Multiplied as size_t, since stride times height can exceed an int within the allowed sides.
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (bytes > kMaxBytes)
        return nullptr;
    auto b = std::make_shared<BitmapObject>();
    try {
        b->storage_.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (bpp == 32) {
        // Opaque black.
        auto* p = reinterpret_cast<std::uint32_t*>(b->storage_.data());
        for (std::size_t i = 0; i < bytes / 4; ++i)
            p[i] = 0xFF000000u;
    }
    // The surface points into storage_, so storage_ must not be resized after this.
    b->surface_ = Surface{b->storage_.data(), width, height, stride, bpp};
    return b;
}

int BitmapObject::WidthBytes() const { return WindowsStride(surface_.width, surface_.bpp); }

namespace {

std::uint16_t U16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const BYTE* p)
{
    // Each byte is widened first; shifting a plain int by 24 could run into its sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::shared_ptr<BitmapObject> DecodeBmp(const BYTE* bytes, std::size_t size)
{
    if (!bytes)
        return nullptr;
    // The file header is optional. With "BM" the pixel offset is read from it; without, pixelsAt
    // stays 0 and is worked out below as the first byte after the header and palette.
    std::size_t infoAt = 0;
    std::size_t pixelsAt = 0;
    if (size >= 14 && bytes[0] == 'B' && bytes[1] == 'M') {
        infoAt = 14;
        pixelsAt = U32(bytes + 10);
    }
    if (size < infoAt + 40)
        return nullptr;
    const BYTE* h = bytes + infoAt;
    const std::uint32_t headerSize = U32(h);
    // Checked against what remains after infoAt, so the palette position below can't start from a
    // header longer than the data.
    if (headerSize < 40 || headerSize > size - infoAt)
        return nullptr;
    const auto width = static_cast<std::int32_t>(U32(h + 4));
    const auto rawHeight = static_cast<std::int32_t>(U32(h + 8));
    const int bitCount = U16(h + 14);
    const std::uint32_t compression = U32(h + 16);
    std::uint32_t colorsUsed = U32(h + 32);
    // The bounds also keep the negation of rawHeight below from overflowing.
    if (width <= 0 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide || rawHeight > kMaxSide)
        return nullptr;
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return nullptr;
    // Uncompressed only (32-bit with the standard masks is the same thing).
    if (compression != 0 && !(compression == 3 && bitCount == 32))
        return nullptr;
    std::uint32_t palette[256] = {};
    if (bitCount <= 8) {
        const std::uint32_t maxColors = 1u << bitCount;
        // Zero means a full palette, 16 entries for 4 bits, and a larger count is cut to that.
        // Indexes beyond a shorter table read the zeros set above, which are black.
        if (colorsUsed == 0 || colorsUsed > maxColors)
            colorsUsed = maxColors;
        const std::size_t palAt = infoAt + headerSize + (compression == 3 ? 12 : 0);
        if (palAt + colorsUsed * 4 > size)
            return nullptr;
        for (std::uint32_t i = 0; i < colorsUsed; ++i) {
            const BYTE* q = bytes + palAt + i * 4;
            // Palette entries are stored blue, green, red, with a fourth byte that is ignored.
            palette[i] = RGB(q[2], q[1], q[0]);
        }
        if (!pixelsAt)
            pixelsAt = palAt + colorsUsed * 4;
    } else if (!pixelsAt) {
        pixelsAt = infoAt + headerSize + (compression == 3 ? 12 : 0);
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32 = 4 words,
    // 16 bytes.
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    // The offset is compared first so that size - pixelsAt can't wrap around. After this the loops
    // below read without further checks.
    if (pixelsAt > size || rowBytes * static_cast<std::size_t>(height) > size - pixelsAt)
        return nullptr;

    const bool mono = bitCount == 1;
    auto bmp = BitmapObject::Create(width, height, mono ? 1 : 32);
    if (!bmp)
        return nullptr;
    const Surface& s = bmp->Pixels();
    for (int y = 0; y < height; ++y) {
        // A positive height means the bottom row comes first, so y 0 is read from the last row.
        const BYTE* row = bytes + pixelsAt + rowBytes * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            COLORREF c;
            switch (bitCount) {
            // The leftmost pixel is the highest bit: x 10 is in byte 1, shifted down by 5.
            case 1: c = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            // The even pixel is the high half of the byte.
            case 4: c = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF]; break;
            case 8: c = palette[row[x]]; break;
            case 24: c = RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
            default: c = RGB(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]); break;
            }
            // The bit is taken from the palette colour, not from the index, so a file with its two
            // colours swapped still decodes to the right picture.
            if (mono)
                s.SetBit(x, y, MonoBit(c));
            else
                s.Row32(y)[x] = ToPixel(c);
        }
    }
    return bmp;
}

}  // namespace ostrel_platform::gdi

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    // The DC is only checked, and null is accepted; it has no say in the format, which is 32 bits.
    if (dc && !Find<DcObject>(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An empty size gives a 1 by 1 monochrome bitmap, not a failure. Tested before the sign, so
    // width 0 with a negative height also ends here.
    if (width == 0 || height == 0)
        return static_cast<HBITMAP>(AddObject(BitmapObject::Create(1, 1, 1)));
    auto b = BitmapObject::Create(width, height, 32);
    if (!b) {
        // Create gives no reason for a null, so it is told from the arguments: a negative side is
        // a bad parameter, anything else was too large or could not be allocated.
        SetLastError(width < 0 || height < 0 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HBITMAP>(AddObject(b));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32) || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0)
        return static_cast<HBITMAP>(AddObject(BitmapObject::Create(1, 1, 1)));
    auto b = BitmapObject::Create(width, height, static_cast<int>(bitsPerPixel));
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Create fills 32-bit bitmaps with opaque black, so the alpha bytes have to be cleared as
    // well.
    if (bitsPerPixel == 32 && !bits) {
        // All bits 0, as asked.
        const Surface& s = b->Pixels();
        for (int y = 0; y < s.height; ++y)
            std::memset(s.Row(y), 0, static_cast<std::size_t>(s.width) * 4);
    }
    HBITMAP h = static_cast<HBITMAP>(AddObject(b));
    // SetBitmapBits works on a handle, so the object is registered first. The caller's buffer must
    // hold height rows of WidthBytes each.
    if (bits)
        SetBitmapBits(h, static_cast<DWORD>(b->WidthBytes() * height), bits);
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm)
{
    if (!bm)
        return nullptr;
    // CreateBitmap isn't told the row width and assumes its own, so a buffer laid out differently
    // is refused instead of being read skewed.
    if (bm->bmBits && bm->bmWidthBytes != ((bm->bmBitsPixel == 1) ? ((bm->bmWidth + 15) / 16) * 2 : bm->bmWidth * 4))
        return nullptr;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

LONG GetBitmapBits(HBITMAP bmp, LONG bytes, LPVOID bits)
{
    auto b = Find<BitmapObject>(bmp);
    if (!b || bytes < 0)
        return 0;
    const Surface& s = b->Pixels();
    const int wb = b->WidthBytes();
    // Without a buffer the answer is the size needed for all rows.
    if (!bits)
        return wb * s.height;
    LONG done = 0;
    auto* out = static_cast<BYTE*>(bits);
    for (int y = 0; y < s.height && done < bytes; ++y) {
        // The last row may be partial when the buffer is short. Only the Windows row width is
        // copied, never the internal padding.
        const LONG n = std::min<LONG>(wb, bytes - done);
        std::memcpy(out + done, s.Row(y), static_cast<std::size_t>(n));
        done += n;
    }
    return done;
}

LONG SetBitmapBits(HBITMAP bmp, DWORD bytes, const void* bits)
{
    auto b = Find<BitmapObject>(bmp);
    if (!b || !bits)
        return 0;
    const Surface& s = b->Pixels();
    const LONG wb = b->WidthBytes();
    LONG done = 0;
    const auto* in = static_cast<const BYTE*>(bits);
    // Stops at the end of the bitmap or of the input, whichever is first; rows not reached keep
    // their old pixels.
    for (int y = 0; y < s.height && static_cast<DWORD>(done) < bytes; ++y) {
        const LONG n = std::min<LONG>(wb, static_cast<LONG>(bytes) - done);
        std::memcpy(s.Row(y), in + done, static_cast<std::size_t>(n));
        done += n;
    }
    return done;
}

HBITMAP LoadBitmap(void*, LPCSTR name)
{
    HRSRC res = FindResource(nullptr, name, RT_BITMAP);
    if (!res)
        return nullptr;
    const void* data = LockResource(LoadResource(nullptr, res));
    auto b = DecodeBmp(static_cast<const BYTE*>(data), SizeofResource(nullptr, res));
    // Each successful call decodes again and adds a new object, so two loads of one name give
    // separate bitmaps.
    return b ? static_cast<HBITMAP>(AddObject(b)) : nullptr;
}
