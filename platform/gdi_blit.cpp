// Drawing on DCs: blits with the monochrome conversions, fills, frames,
// lines and pixels. Every operation works in device coordinates (logical +
// origin) inside what the DC lets it paint.
#include "platform/gdi_internal.h"
#include "platform/kernel.h"
#include "platform/wingdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ostrel_platform::gdi;

namespace {

// Writes the overlap into out even when it returns false, so out is then inverted or empty and
// must not be drawn. Rectangles that only touch do not overlap: 0..10 and 10..20 give left 10,
// right 10, hence false. out may be the same object as a or b, since the result is built before it
// is assigned.
bool Intersect(RECT& out, const RECT& a, const RECT& b)
{
    out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    return out.right > out.left && out.bottom > out.top;
}

enum class Rop { Copy, And, Or, Xor, NotCopy, Erase, NotErase, MergePaint, DstInvert, Black, White, Pattern, Invalid };

// Matches the whole DWORD, so a known code with extra flag bits added comes out as Invalid.
Rop RopOf(DWORD rop)
{
    switch (rop) {
    case SRCCOPY: return Rop::Copy;
    case SRCAND: return Rop::And;
    case SRCPAINT: return Rop::Or;
    case SRCINVERT: return Rop::Xor;
    case NOTSRCCOPY: return Rop::NotCopy;
    case SRCERASE: return Rop::Erase;
    case NOTSRCERASE: return Rop::NotErase;
    case MERGEPAINT: return Rop::MergePaint;
    case DSTINVERT: return Rop::DstInvert;
    case BLACKNESS: return Rop::Black;
    case WHITENESS: return Rop::White;
    case PATCOPY: return Rop::Pattern;
    default: return Rop::Invalid;
    }
}

// True for Invalid as well, so callers have to test for Invalid themselves. Copy sends the
// operations without a source to PatBlt, and PatBlt refuses the ones that need one.
bool UsesSource(Rop r) { return r != Rop::DstInvert && r != Rop::Black && r != Rop::White && r != Rop::Pattern; }

BOOL Refuse()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// The two DCs of a blit and what they draw on; `go` false: nothing to draw
// (an extent not positive, or an empty surface).
struct Blit {
    // Shared ownership keeps both DCs alive until the blit is finished.
    std::shared_ptr<DcObject> d, s;
    Surface ds, ss;
    bool go = false;
};

// FALSE means a bad handle, with the error already set by FindDc. TRUE with go false means the
// call succeeds without painting, so callers must test both results.
BOOL OpenBlit(HDC dst, HDC src, bool extentsPositive, Blit& b)
{
    b.d = FindDc(dst);
    b.s = FindDc(src);
    if (!b.d || !b.s)
        return FALSE;
    b.ds = b.d->GetSurface();
    b.ss = b.s->GetSurface();
    b.go = extentsPositive && b.ds.Valid() && b.ss.Valid();
    return TRUE;
}

// s and d are both 32-bit pixels or both 0/1 bits (in the low bit).
std::uint32_t Apply(Rop r, std::uint32_t s, std::uint32_t d, bool mono)
{
    // The bits an operation may change: one bit on monochrome, the three colour bytes on 32-bit
    // pixels.
    const std::uint32_t all = mono ? 1u : 0x00FFFFFFu;
    std::uint32_t v;
    switch (r) {
    case Rop::Copy: return s;   // 32-bit copies keep the source's alpha
    case Rop::And: v = s & d; break;
    case Rop::Or: v = s | d; break;
    case Rop::Xor: v = s ^ d; break;
    case Rop::NotCopy: v = ~s; break;
    case Rop::Erase: v = s & ~d; break;
    case Rop::NotErase: v = ~(s | d); break;
    case Rop::MergePaint: v = ~s | d; break;
    case Rop::DstInvert: v = ~d; break;
    case Rop::Black: v = 0; break;
    case Rop::White: v = all; break;
    default: v = s; break;
    }
    // The inversions above also flip the unused high bits, so they are cut off here. Colour
    // results become opaque: a pixel XORed with itself gives 0xFF000000, not a transparent 0.
    return mono ? (v & 1u) : (0xFF000000u | (v & all));
}

// Reads source pixels converted for the destination's format.
struct SourceReader {
    // May be the private copy made by SourceCopy, which then has to outlive this reader.
    Surface s;
    bool dstMono = false;
    std::uint32_t monoZero = 0;   // source bit 0 on a colour destination: its text colour
    std::uint32_t monoOne = 0;    // bit 1: its background colour
    std::uint32_t key = 0;        // colour source on a mono destination: the source's background colour

    // Four cases: mono to mono passes the bit on, mono to colour picks one of two pixels, colour
    // to mono gives 1 only where the pixel equals key, and colour to colour is unchanged. There is
    // no bounds check; callers clip x and y first.
    std::uint32_t At(int x, int y) const
    {
        if (s.Mono()) {
            const bool bit = s.Bit(x, y);
            return dstMono ? (bit ? 1u : 0u) : (bit ? monoOne : monoZero);
        }
        const std::uint32_t p = s.Row32(y)[x];
        // The top byte is masked out of the comparison, so alpha cannot keep a pixel from matching
        // the background colour.
        return dstMono ? (((p ^ key) & 0x00FFFFFFu) == 0 ? 1u : 0u) : p;
    }
};

// The colours come from different DCs: text and background from the destination for expanding
// bits, the key from the source for reducing colours. ss is passed apart from src because it may
// already be the private copy.
SourceReader MakeReader(const DcObject& dst, const DcObject& src, const Surface& ss, const Surface& ds)
{
    SourceReader r;
    r.s = ss;
    r.dstMono = ds.Mono();
    r.monoZero = ToPixel(dst.state.textColor);
    r.monoOne = ToPixel(dst.state.bkColor);
    r.key = ToPixel(src.state.bkColor);
    return r;
}

// A private copy when source and destination share pixels, so that
// overlapping copies read what was there before.
struct SourceCopy {
    // Backs the Surface that Take returns, so this object must live as long as that surface is
    // read.
    std::vector<std::uint8_t> bytes;
    Surface Take(const Surface& ss, const Surface& ds)
    {
        // Compares only the start of the pixel memory, so the copy is made even when the two
        // rectangles are far apart.
        if (ss.bits != ds.bits)
            return ss;
        // Takes the whole surface, padding included: with a stride of 400 and 50 rows that is
        // 20000 bytes. Size and stride stay as they were, so source coordinates need no
        // adjustment.
        bytes.assign(ss.bits, ss.bits + static_cast<std::size_t>(ss.stride) * ss.height);
        Surface c = ss;
        c.bits = bytes.data();
        return c;
    }
};

// No bounds check here: x and y must already lie inside the surface. On monochrome only the lowest
// bit of v counts.
void Write(const Surface& ds, int x, int y, std::uint32_t v)
{
    if (ds.Mono())
        ds.SetBit(x, y, v & 1u);
    else
        ds.Row32(y)[x] = v;
}

std::uint32_t Read(const Surface& ds, int x, int y) { return ds.Mono() ? (ds.Bit(x, y) ? 1u : 0u) : ds.Row32(y)[x]; }

// Fills inside the clip with a pixel value (a bit on monochrome), through the raster operation.
void FillDevice(const Surface& ds, const Region& clip, const RECT& rc, Rop rop, std::uint32_t value)
{
    // rc is cut only by the clip rectangles, never by the surface size, so the clip itself must
    // lie within the surface. DcObject::Visible() guarantees that. An inverted rc meets no
    // rectangle and paints nothing.
    for (const RECT& c : clip.Rects()) {
        RECT r;
        if (!Intersect(r, c, rc))
            continue;
        for (int y = r.top; y < r.bottom; ++y) {
            // A plain colour fill doesn't depend on the old pixels, so whole rows are set at once.
            // Monochrome and the other operations go pixel by pixel below.
            if (!ds.Mono() && (rop == Rop::Copy || rop == Rop::Pattern)) {
                std::fill(ds.Row32(y) + r.left, ds.Row32(y) + r.right, value);
                continue;
            }
            // Pattern becomes Copy because the brush colour has already been turned into value,
            // which Apply takes as its source.
            for (int x = r.left; x < r.right; ++x)
                Write(ds, x, y, Apply(rop == Rop::Pattern ? Rop::Copy : rop, value, Read(ds, x, y), ds.Mono()));
        }
    }
}

// A 1-pixel outline just inside the rectangle.
void FrameDevice(const Surface& ds, const Region& vis, const RECT& r, std::uint32_t v)
{
    // The top and bottom edges own the corners and the sides skip those rows. For {0,0,4,3} the
    // top is row 0, the bottom row 2, and the sides are only row 1 at x 0 and x 3.
    const RECT edges[] = {{r.left, r.top, r.right, r.top + 1},
                          {r.left, r.bottom - 1, r.right, r.bottom},
                          {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                          {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
    // Cutting each edge by r matters for tiny rectangles: with zero width the left edge would
    // otherwise still paint a column, and the right edge would land outside.
    for (const RECT& e : edges) {
        RECT inside;
        if (Intersect(inside, e, r))
            FillDevice(ds, vis, inside, Rop::Copy, v);
    }
}

// Turns a COLORREF into what Write and FillDevice expect: 0 or 1 on monochrome, a 32-bit pixel
// otherwise.
std::uint32_t ValueFor(const Surface& ds, COLORREF c) { return ds.Mono() ? (MonoBit(c) ? 1u : 0u) : ToPixel(c); }

// The sign of w and h is kept, so a negative extent gives right < left. PatBlt sorts that out; the
// blits reject or skip such extents.
RECT DeviceRect(const DcObject& d, int x, int y, int w, int h)
{
    const POINT o = d.Origin();
    return RECT{x + o.x, y + o.y, x + o.x + w, y + o.y + h};
}

// Doesn't sort the sides either: an inverted rectangle stays inverted and FillDevice then paints
// nothing.
RECT DeviceRect(const DcObject& d, const RECT& rc)
{
    const POINT o = d.Origin();
    return RECT{rc.left + o.x, rc.top + o.y, rc.right + o.x, rc.bottom + o.y};
}

}  // namespace

namespace ostrel_platform::gdi {

// Takes rc in surface coordinates, with no DC origin added. The caller's clip must stay inside the
// surface, as FillDevice requires.
void FillDeviceRect(const Surface& s, const Region& clip, const RECT& rc, COLORREF color)
{
    if (s.Valid())
        FillDevice(s, clip, rc, Rop::Copy, ValueFor(s, color));
}

}  // namespace ostrel_platform::gdi

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    auto d = FindDc(dc);
    const Rop r = RopOf(rop);
    if (!d || r == Rop::Invalid || UsesSource(r))
        return FALSE;
    const Surface ds = d->GetSurface();
    // A valid DC without pixels counts as success, as in the other drawing calls.
    if (!ds.Valid())
        return TRUE;
    // A negative extent is allowed here and reaches back from the start: x 10 with width -4 gives
    // 10..6, swapped to 6..10, so columns 6 to 9 are painted.
    RECT rc = DeviceRect(*d, x, y, width, height);
    if (rc.right < rc.left)
        std::swap(rc.left, rc.right);
    if (rc.bottom < rc.top)
        std::swap(rc.top, rc.bottom);
    // Stays 0 for DSTINVERT, BLACKNESS and WHITENESS, since Apply doesn't look at the source value
    // for them.
    std::uint32_t value = 0;
    if (r == Rop::Pattern) {
        const auto& b = d->state.brush;
        if (!b || b->brush.lbStyle == BS_NULL)
            return TRUE;
        value = ValueFor(ds, b->brush.lbColor);
    }
    FillDevice(ds, d->Visible(), rc, r, value);
    return TRUE;
}

namespace {

// BitBlt and StretchBlt: the source rectangle onto the destination one,
// nearest source pixel (an unscaled copy is the identity).
BOOL Copy(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
          DWORD rop)
{
    // Invalid has to be caught before the UsesSource test, which would let it through as an
    // operation with a source.
    const Rop r = RopOf(rop);
    if (r == Rop::Invalid)
        return Refuse();
    // src is not looked up on this path, so it may be null, and the source rectangle is ignored.
    if (!UsesSource(r))
        return PatBlt(dst, x, y, width, height, rop);
    Blit b;
    // No mirroring: a non-positive extent draws nothing.
    if (!OpenBlit(dst, src, width > 0 && height > 0 && srcWidth > 0 && srcHeight > 0, b))
        return FALSE;
    if (!b.go)
        return TRUE;
    const Surface& ds = b.ds;
    const RECT dr = DeviceRect(*b.d, x, y, width, height);
    const POINT so = b.s->Origin();
    // Source start in the source's device coordinates. It may be negative or past the edge; the
    // pixels that fall outside are skipped further down.
    const int sx0 = xSrc + so.x, sy0 = ySrc + so.y;
    // The source pixel under each destination pixel's centre; an unscaled
    // axis needs no table (its pixel is at the same offset).
    const bool sameWidth = width == srcWidth;
    const bool sameHeight = height == srcHeight;
    // A table stays empty when its axis is unscaled, and the lookups below then use a plain offset
    // instead.
    std::vector<int> mapX(sameWidth ? 0 : static_cast<std::size_t>(width));
    std::vector<int> mapY(sameHeight ? 0 : static_cast<std::size_t>(height));
    // The centre i + 0.5 scaled by srcWidth / width, doubled to stay in integers. Shrinking 4 to 2
    // picks offsets 1 and 3; growing 2 to 4 picks 0, 0, 1, 1. The result is below srcWidth at the
    // last i, and long long keeps the product from overflowing.
    for (std::size_t i = 0; i < mapX.size(); ++i)
        mapX[i] = sx0 + static_cast<int>((2LL * static_cast<long long>(i) + 1) * srcWidth / (2LL * width));
    for (std::size_t j = 0; j < mapY.size(); ++j)
        mapY[j] = sy0 + static_cast<int>((2LL * static_cast<long long>(j) + 1) * srcHeight / (2LL * height));
    // xx must lie within dr, or the table index would leave the table. Cutting each clip rectangle
    // by dr ensures it.
    const auto sourceX = [&](int xx) {
        return sameWidth ? sx0 + (xx - dr.left) : mapX[static_cast<std::size_t>(xx - dr.left)];
    };
    // Declared ahead of ss and reader because both may point into its bytes.
    SourceCopy copy;
    const Surface ss = copy.Take(b.ss, ds);
    const SourceReader reader = MakeReader(*b.d, *b.s, ss, ds);
    // Colour to colour with SRCCOPY needs neither conversion nor the old destination pixel, so
    // Apply can be bypassed.
    const bool fast = r == Rop::Copy && !ss.Mono() && !ds.Mono();
    for (const RECT& c : b.d->Visible().Rects()) {
        RECT rc;
        if (!Intersect(rc, c, dr))
            continue;
        // Moves the source's columns into destination coordinates. With dr.left 10, sx0 -3 and a
        // source 5 wide this is 13..18: column 13 reads source 0 and column 17 reads source 4. A
        // scaled axis can't be cut this way, so its loops test each sx.
        if (sameWidth) {
            // Only the columns the source has.
            const RECT inSource{dr.left - sx0, rc.top, dr.left - sx0 + ss.width, rc.bottom};
            if (!Intersect(rc, rc, inSource))
                continue;
        }
        for (int yy = rc.top; yy < rc.bottom; ++yy) {
            // Rows get no cut in advance on either path; each is tested here, and where the source
            // has no row the destination keeps its pixels.
            const int sy = sameHeight ? sy0 + (yy - dr.top) : mapY[static_cast<std::size_t>(yy - dr.top)];
            if (sy < 0 || sy >= ss.height)
                continue;
            if (fast && sameWidth) {
                // Relies on the column cut above, as there is no test per pixel. memcpy must not
                // overlap, which is why a surface blitted onto itself is read from the private
                // copy. The factor 4 is the bytes per pixel.
                std::memcpy(ds.Row32(yy) + rc.left, ss.Row32(sy) + (rc.left - dr.left + sx0),
                            static_cast<std::size_t>(rc.right - rc.left) * 4);
                continue;
            }
            // Scaled colour copy: same pixels as the general loop would give, without the
            // conversion and the read of the destination.
            if (fast) {
                const std::uint32_t* srow = ss.Row32(sy);
                std::uint32_t* drow = ds.Row32(yy);
                for (int xx = rc.left; xx < rc.right; ++xx) {
                    const int sx = sourceX(xx);
                    if (sx >= 0 && sx < ss.width)
                        drow[xx] = srow[sx];
                }
                continue;
            }
            for (int xx = rc.left; xx < rc.right; ++xx) {
                const int sx = sourceX(xx);
                if (sx < 0 || sx >= ss.width)
                    continue;
                // The general path: convert the source pixel to the destination's format first,
                // then combine the two, so Apply sees both operands in one format.
                Write(ds, xx, yy, Apply(r, reader.At(sx, sy), Read(ds, xx, yy), ds.Mono()));
            }
        }
    }
    return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
    // Passing the same extents twice makes both axes unscaled, so no tables are built.
    return Copy(dst, x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop)
{
    // The stretch mode stored in the DC has no influence: Copy takes the nearest pixel in every
    // mode.
    return Copy(dst, x, y, width, height, src, xSrc, ySrc, srcWidth, srcHeight, rop);
}

BOOL MaskBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask, int xMask,
             int yMask, DWORD rop)
{
    // The one combination the program uses: source where the mask is 0,
    // destination where it is 1.
    if (rop != 0xCCAC0000u)
        return Refuse();
    // Equal extents on both sides: this call never scales, so one offset per axis is enough below.
    Blit b;
    if (!OpenBlit(dst, src, width > 0 && height > 0, b))
        return FALSE;
    if (!mask)
        return TRUE;   // only the foreground operation, which keeps the destination
    // The mask is checked before b.go, so a wrong or coloured mask is refused even when the extent
    // is empty.
    auto m = Find<BitmapObject>(mask);
    if (!m || !m->Pixels().Mono())
        return Refuse();
    if (!b.go)
        return TRUE;
    const auto& d = b.d;
    const auto& s = b.s;
    const Surface& ds = b.ds;
    const Surface& ss0 = b.ss;
    const Surface ms = m->Pixels();
    const RECT dr = DeviceRect(*d, x, y, width, height);
    const POINT so = s->Origin();
    // Offsets from destination to source and mask coordinates. With a source start of 5 and
    // dr.left 20, dx is -15, so column 20 reads source column 5.
    const int dx = xSrc + so.x - dr.left;
    const int dy = ySrc + so.y - dr.top;
    const int mx = xMask - dr.left;
    const int my = yMask - dr.top;
    // The source and mask bounds, expressed in destination coordinates. With dx -15 the source
    // begins at column 15.
    RECT inSource{-dx, -dy, ss0.width - dx, ss0.height - dy};
    RECT inMask{-mx, -my, ms.width - mx, ms.height - my};
    RECT area;
    // After this cut each pixel of area exists in the source and the mask, so the loop below needs
    // no bounds tests.
    if (!Intersect(area, dr, inSource) || !Intersect(area, area, inMask))
        return TRUE;   // outside the mask the destination stays
    SourceCopy copy;
    const Surface ss = copy.Take(ss0, ds);
    const SourceReader reader = MakeReader(*d, *s, ss, ds);
    for (const RECT& c : d->Visible().Rects()) {
        RECT rc;
        if (!Intersect(rc, c, area))
            continue;
        // The mask is read with its own offsets, and a set bit leaves the destination pixel alone.
        // The reader still converts between monochrome and colour.
        for (int yy = rc.top; yy < rc.bottom; ++yy)
            for (int xx = rc.left; xx < rc.right; ++xx)
                if (!ms.Bit(xx + mx, yy + my))
                    Write(ds, xx, yy, reader.At(xx + dx, yy + dy));
    }
    return TRUE;
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend)
{
    // Negative extents are an error here, unlike in Copy; a zero extent passes and returns TRUE
    // with nothing drawn.
    if (blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return Refuse();
    Blit b;
    if (!OpenBlit(dst, src, width > 0 && height > 0 && srcWidth > 0 && srcHeight > 0, b))
        return FALSE;
    // A monochrome destination is accepted but left unchanged. From here on the destination has
    // 32-bit pixels, which the direct Row32 access below depends on.
    if (!b.go || b.ds.Mono())
        return TRUE;
    const auto& d = b.d;
    const auto& s = b.s;
    const Surface& ds = b.ds;
    const Surface& ss0 = b.ss;
    const RECT dr = DeviceRect(*d, x, y, width, height);
    const POINT so = s->Origin();
    const int sx0 = xSrc + so.x, sy0 = ySrc + so.y;
    // The whole source rectangle must fit, also the part that clipping would hide. In return the
    // loop can use sx and sy unchecked.
    if (sx0 < 0 || sy0 < 0 || sx0 + srcWidth > ss0.width || sy0 + srcHeight > ss0.height) {
        return Refuse();   // Windows refuses a source outside its bitmap
    }
    SourceCopy copy;
    const Surface ss = copy.Take(ss0, ds);
    const SourceReader reader = MakeReader(*d, *s, ss, ds);
    const std::uint32_t sca = blend.SourceConstantAlpha;
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    for (const RECT& c : d->Visible().Rects()) {
        RECT rc;
        if (!Intersect(rc, c, dr))
            continue;
        for (int yy = rc.top; yy < rc.bottom; ++yy) {
            // Same centre rule as in Copy, computed in place instead of from a table.
            const int sy = sy0 + static_cast<int>((2LL * (yy - dr.top) + 1) * srcHeight / (2LL * height));
            for (int xx = rc.left; xx < rc.right; ++xx) {
                const int sx = sx0 + static_cast<int>((2LL * (xx - dr.left) + 1) * srcWidth / (2LL * width));
                const std::uint32_t p = reader.At(sx, sy);
                const std::uint32_t dp = ds.Row32(yy)[xx];
                // The effective opacity: the pixel's alpha, or 255 without AC_SRC_ALPHA, scaled by
                // the constant alpha. Adding 127 before dividing by 255 rounds to the nearest
                // value.
                std::uint32_t a = perPixel ? (p >> 24) : 255u;
                a = (a * sca + 127) / 255;
                std::uint32_t out = 0;
                for (int shift = 0; shift <= 24; shift += 8) {
                    std::uint32_t sc = (p >> shift) & 0xFF;
                    // Without per-pixel alpha the source's top byte has no meaning, so the pixel
                    // is treated as opaque.
                    if (shift == 24 && !perPixel)
                        sc = 255;
                    // Scaled by the constant alpha only, not by the pixel's own alpha: with
                    // AC_SRC_ALPHA the colours are expected to be premultiplied.
                    const std::uint32_t cs = (sc * sca + 127) / 255;
                    const std::uint32_t cd = (dp >> shift) & 0xFF;
                    // Example without per-pixel alpha: constant 128, source 200, destination 100.
                    // Then a is 128, cs is 100, the destination adds 50, and v is 150. The cap
                    // stops a channel from spilling into the next one when a source colour is
                    // larger than its alpha allows.
                    const std::uint32_t v = std::min<std::uint32_t>(255, cs + (cd * (255 - a) + 127) / 255);
                    out |= v << shift;
                }
                ds.Row32(yy)[xx] = out;
            }
        }
    }
    return TRUE;
}

int FillRect(HDC dc, const RECT* rc, HBRUSH brush)
{
    auto d = FindDc(dc);
    auto b = Find<BrushObject>(brush);
    if (!d || !rc || !b)
        return 0;
    const Surface ds = d->GetSurface();
    // A BS_NULL brush or a surface without pixels paints nothing but still reports success.
    if (ds.Valid() && b->brush.lbStyle != BS_NULL)
        FillDevice(ds, d->Visible(), DeviceRect(*d, *rc), Rop::Copy, ValueFor(ds, b->brush.lbColor));
    return 1;
}

int FrameRect(HDC dc, const RECT* rc, HBRUSH brush)
{
    auto d = FindDc(dc);
    auto b = Find<BrushObject>(brush);
    if (!d || !rc || !b)
        return 0;
    // An inverted rectangle is a success without drawing, whereas Rectangle sorts its corners.
    if (rc->right < rc->left || rc->bottom < rc->top)
        return 1;
    const Surface ds = d->GetSurface();
    if (!ds.Valid() || b->brush.lbStyle == BS_NULL)
        return 1;
    FrameDevice(ds, d->Visible(), DeviceRect(*d, *rc), ValueFor(ds, b->brush.lbColor));
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rc)
{
    auto d = FindDc(dc);
    if (!d || !rc)
        return FALSE;
    const Surface ds = d->GetSurface();
    // The value 0 is unused by DstInvert. Inverting the same area twice brings the colours back.
    if (ds.Valid())
        FillDevice(ds, d->Visible(), DeviceRect(*d, *rc), Rop::DstInvert, 0);
    return TRUE;
}

namespace {

// Only the style is checked. The pen's width is not used: outlines and lines are one pixel thick.
bool PenVisible(const DcObject& d) { return d.state.pen && d.state.pen->pen.lopnStyle != PS_NULL; }

// A 1-pixel line in device coordinates, the end point left out.
void DeviceLine(const Surface& ds, const Region& vis, int x0, int y0, int x1, int y1, std::uint32_t v)
{
    // Leftwards from 5 to 2 the rectangle is 3..6, so pixels 5, 4 and 3 are set and 2, the end, is
    // left out. A line of zero length lands here too and gives an empty rectangle.
    if (y0 == y1) {
        const RECT r = x1 < x0 ? RECT{x1 + 1, y0, x0 + 1, y0 + 1} : RECT{x0, y0, x1, y0 + 1};
        FillDevice(ds, vis, r, Rop::Copy, v);
        return;
    }
    // Same shift by one as above when the line runs upwards, so that the start is drawn and the
    // end is not.
    if (x0 == x1) {
        const RECT r = y1 < y0 ? RECT{x0, y1 + 1, x0 + 1, y0 + 1} : RECT{x0, y0, x0 + 1, y1};
        FillDevice(ds, vis, r, Rop::Copy, v);
        return;
    }
    // Bresenham's algorithm with dy kept negative, so one error term serves all slopes. From (0,0)
    // to (3,1) it sets (0,0), (1,0) and (2,1) and stops on (3,1) without drawing it.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        // Hidden pixels are skipped but still walked over, so clipping never changes which pixels
        // the line passes through.
        if (x >= 0 && y >= 0 && x < ds.width && y < ds.height && vis.Contains(x, y))
            Write(ds, x, y, v);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    auto d = FindDc(dc);
    if (!d)
        return FALSE;
    const Surface ds = d->GetSurface();
    if (!ds.Valid())
        return TRUE;
    // The corners may come in any order; they are sorted before the origin is added.
    const RECT r = DeviceRect(*d, RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                                 std::max(top, bottom)});
    const Region vis = d->Visible();
    const bool pen = PenVisible(*d);
    // The outline covers left..right-1 and top..bottom-1; the brush the inside.
    if (d->state.brush && d->state.brush->brush.lbStyle != BS_NULL) {
        // For {0,0,10,8} the brush fills {1,1,9,7} inside a pen outline, and {0,0,9,7} without
        // one: the last column and row stay unpainted then.
        const RECT inside = pen ? RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}
                                : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
        FillDevice(ds, vis, inside, Rop::Copy, ValueFor(ds, d->state.brush->brush.lbColor));
    }
    if (pen)
        FrameDevice(ds, vis, r, ValueFor(ds, d->state.pen->pen.lopnColor));
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    auto d = FindDc(dc);
    if (!d)
        return FALSE;
    const POINT from = d->state.position;
    // The position moves even when nothing can be drawn, for instance with a PS_NULL pen, so a
    // following LineTo starts from the right place.
    d->state.position = POINT{x, y};
    const Surface ds = d->GetSurface();
    if (!ds.Valid() || !PenVisible(*d))
        return TRUE;
    // The position is stored in logical units, so both ends are shifted by the origin in force
    // now, not the one at the time of MoveToEx.
    const POINT o = d->Origin();
    DeviceLine(ds, d->Visible(), from.x + o.x, from.y + o.y, x + o.x, y + o.y,
               ValueFor(ds, d->state.pen->pen.lopnColor));
    return TRUE;
}

namespace {

// The device pixel of a logical point when the DC may touch it.
bool VisiblePixel(HDC dc, int x, int y, Surface& ds, POINT& at)
{
    auto d = FindDc(dc);
    if (!d)
        return false;
    ds = d->GetSurface();
    const POINT o = d->Origin();
    at = POINT{x + o.x, y + o.y};
    // Visible() never reaches beyond the surface, so a true result also means that at is a valid
    // pixel to read or write.
    return ds.Valid() && d->Visible().Contains(at.x, at.y);
}

}  // namespace

COLORREF GetPixel(HDC dc, int x, int y)
{
    Surface ds;
    POINT at{};
    // A bad handle, a surface without pixels and a point outside the clip all give CLR_INVALID.
    if (!VisiblePixel(dc, x, y, ds, at))
        return CLR_INVALID;
    if (ds.Mono())
        return ds.Bit(at.x, at.y) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return FromPixel(ds.Row32(at.y)[at.x]);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    Surface ds;
    POINT at{};
    if (!VisiblePixel(dc, x, y, ds, at))
        return CLR_INVALID;
    Write(ds, at.x, at.y, ValueFor(ds, color));
    // Returns the colour as stored, not as asked for: black or white on monochrome, otherwise the
    // colour without its top byte.
    return ds.Mono() ? (MonoBit(color) ? RGB(255, 255, 255) : RGB(0, 0, 0)) : (color & 0x00FFFFFFu);
}
