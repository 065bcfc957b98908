// Inside the platform layer only: the objects behind GDI handles. No Qt here:
// bitmaps, fonts and DCs may be made during static initialisation, before any
// application object exists, and must not hold Qt objects.
#pragma once

#include "platform/wingdi.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel_platform::gdi {

// A view of pixels: 32 bits (premultiplied 0xAARRGGBB words) or 1 bit per
// pixel (most significant bit leftmost, 1 = white); rows `stride` bytes apart.
struct Surface {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bpp = 32;

    bool Valid() const { return bits && width > 0 && height > 0; }
    bool Mono() const { return bpp == 1; }
    std::uint8_t* Row(int y) const { return bits + static_cast<std::ptrdiff_t>(y) * stride; }
    std::uint32_t* Row32(int y) const { return reinterpret_cast<std::uint32_t*>(Row(y)); }
    bool Bit(int x, int y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    void SetBit(int x, int y, bool on) const
    {
        std::uint8_t& b = Row(y)[x >> 3];
        const std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (x & 7));
        b = on ? (b | m) : (b & ~m);
    }
};

// COLORREF <-> opaque device pixel.
inline std::uint32_t ToPixel(COLORREF c)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
COLORREF FromPixel(std::uint32_t p);   // unpremultiplied
// A colour drawn on a monochrome surface: white-ish is 1.
inline bool MonoBit(COLORREF c)
{
    return GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11 >= 128 * 100;
}

// A set of disjoint, non-empty rectangles.
class Region {
public:
    Region() = default;
    explicit Region(const RECT& rc);
    static Region FromRects(const std::vector<RECT>& rects);   // any rectangles; overlaps merged
    // Rectangles known to be disjoint (another region's); empty ones are left out.
    static Region FromDisjointRects(std::vector<RECT> rects);

    const std::vector<RECT>& Rects() const& { return rects_; }
    std::vector<RECT> Rects() && { return std::move(rects_); }   // safe on temporaries in range-for
    bool Empty() const { return rects_.empty(); }
    RECT Bounds() const;
    int Type() const;   // NULLREGION, SIMPLEREGION or COMPLEXREGION
    bool Contains(int x, int y) const;
    bool Intersects(const RECT& rc) const;
    void Offset(int dx, int dy);
    void IntersectRect(const RECT& rc);
    void Intersect(const Region& other);
    void Subtract(const Region& other);
    void Unite(const Region& other);
    void Xor(const Region& other);
    bool operator==(const Region& other) const;   // the same area

private:
    std::vector<RECT> rects_;
};

class GdiObject {
public:
    virtual ~GdiObject() = default;
    virtual DWORD Type() const = 0;
    bool stock = false;   // stock objects ignore DeleteObject
};

class BitmapObject final : public GdiObject {
public:
    static bool OfType(DWORD type) { return type == OBJ_BITMAP; }
    // Zero-filled pixels (black), or null when the size is not possible.
    static std::shared_ptr<BitmapObject> Create(int width, int height, int bpp);
    DWORD Type() const override { return OBJ_BITMAP; }
    const Surface& Pixels() const { return surface_; }
    // Windows' row length for the bitmap's format (mono rows word-aligned).
    int WidthBytes() const;

private:
    std::vector<std::uint8_t> storage_;
    Surface surface_;
};

class PenObject final : public GdiObject {
public:
    static bool OfType(DWORD type) { return type == OBJ_PEN; }
    DWORD Type() const override { return OBJ_PEN; }
    LOGPEN pen{};
};

class BrushObject final : public GdiObject {
public:
    static bool OfType(DWORD type) { return type == OBJ_BRUSH; }
    DWORD Type() const override { return OBJ_BRUSH; }
    LOGBRUSH brush{};
};

class RegionObject final : public GdiObject {
public:
    static bool OfType(DWORD type) { return type == OBJ_REGION; }
    DWORD Type() const override { return OBJ_REGION; }
    Region region;
};

class FontFace;   // font file at a pixel size (font_ft.cpp)

class FontObject final : public GdiObject {
public:
    static bool OfType(DWORD type) { return type == OBJ_FONT; }
    DWORD Type() const override { return OBJ_FONT; }
    LOGFONT logFont{};
    // The face, loaded on first use.
    std::shared_ptr<FontFace> Face();

private:
    std::shared_ptr<FontFace> face_;
    bool resolved_ = false;
};

// What a DC over pixels it does not own draws on, asked for at every call
// (the owner may have moved its buffer).
class ExternalSurface {
public:
    virtual ~ExternalSurface() = default;
    virtual Surface Get() = 0;
};

struct DcState {
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int mapMode = MM_TEXT;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT position{0, 0};
    std::optional<Region> appClip;   // device coordinates
    HGDIOBJ penHandle = nullptr;
    HGDIOBJ brushHandle = nullptr;
    HGDIOBJ fontHandle = nullptr;
    HGDIOBJ bitmapHandle = nullptr;
    // The selected objects stay alive while selected, whatever happens to their handles.
    std::shared_ptr<PenObject> pen;
    std::shared_ptr<BrushObject> brush;
    std::shared_ptr<FontObject> font;
    std::shared_ptr<BitmapObject> bitmap;
};

class DcObject final : public GdiObject {
public:
    static bool OfType(DWORD type) { return type == OBJ_MEMDC || type == OBJ_DC; }
    enum class Kind { Memory, Display, Image };
    explicit DcObject(Kind kind) : kind(kind) {}
    DWORD Type() const override { return kind == Kind::Memory ? OBJ_MEMDC : OBJ_DC; }

    Surface GetSurface() const;
    // Device coordinates: the system clip AND the application clip, cut to the surface.
    Region Visible() const;
    int VisibleType() const;   // Visible().Type(), without making the region where it can
    Region SystemClip() const;
    POINT Origin() const
    {
        return POINT{state.viewportOrg.x - state.windowOrg.x, state.viewportOrg.y - state.windowOrg.y};
    }

    const Kind kind;
    DcState state;
    std::vector<DcState> saved;
    std::unique_ptr<ExternalSurface> external;   // Kind::Image
    std::optional<Region> systemClip;            // Kind::Image; none = the whole image
};

// A DC over pixels it does not own (gdi_qt.cpp); no system clip = the whole surface.
HDC NewImageDc(std::unique_ptr<ExternalSurface> surface, std::optional<Region> systemClip);

// The DC of a handle; null (error ERROR_INVALID_HANDLE) when it is none.
std::shared_ptr<DcObject> FindDc(HDC dc);

// ---- handle table ----------------------------------------------------------
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle);
// Every kind of object is a final class with types of its own: its type
// tells it, without a dynamic cast (the DCs are looked up at every call).
template <class T>
std::shared_ptr<T> Find(HGDIOBJ handle)
{
    std::shared_ptr<GdiObject> object = FindObject(handle);
    if (!object || !T::OfType(object->Type()))
        return nullptr;
    return std::static_pointer_cast<T>(std::move(object));
}
// Takes the handle out of the table (not for stock objects); false when unknown.
bool RemoveObject(HGDIOBJ handle);
// The stock 1 x 1 monochrome bitmap every memory DC starts with.
HBITMAP StockBitmap();
// Initial state of a new DC (stock objects selected).
DcState DefaultDcState();
// A DC whose handle is removed: MFC wrappers forget it.
void ForgetWrappers(HGDIOBJ handle);

// ---- fonts (font_ft.cpp) ----------------------------------------------------
struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;   // ascent + descent
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};
std::shared_ptr<FontFace> ResolveFace(const LOGFONT& lf);
FontMetrics GetMetrics(const FontFace* face, const LOGFONT& lf);
int CharAdvance(FontFace* face, const LOGFONT& lf, unsigned char c);
// Paints the glyphs of text (Latin-1) with their cell's top-left at (x, y),
// device coordinates, in colour, clipped to the region.
void DrawGlyphs(FontFace* face, const LOGFONT& lf, const Surface& s, const Region& clip, int x, int y,
                const unsigned char* text, int count, COLORREF color);
// The path of the font file used for the LOGFONT (for Qt widgets).
const char* FontFilePath(const LOGFONT& lf);
// The pixel size (em) used for the LOGFONT.
int FontPixelSize(const LOGFONT& lf);

// ---- drawing helpers (gdi_blit.cpp) -------------------------------------------
// Fills a device rectangle within the clip.
void FillDeviceRect(const Surface& s, const Region& clip, const RECT& rc, COLORREF color);
// BMP file bytes (with or without the file header) to a bitmap; null when they
// do not decode.
std::shared_ptr<BitmapObject> DecodeBmp(const BYTE* bytes, std::size_t size);

}  // namespace ostrel_platform::gdi
