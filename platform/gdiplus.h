// GDI+ in the shape the program calls: start-up, bitmaps decoded from PNG or
// JPG bytes (a stream on a global memory block, or the bytes themselves), and
// drawing them onto a GDI DC. Drawing goes through the DC's viewport origin
// and clip, source over with per-pixel alpha, sampling the nearest source
// pixel whatever the interpolation mode.
#pragma once

#include "platform/resource.h"
#include "platform/wingdi.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// ---- COM bits: result codes and a stream on a global memory block --------------

using HRESULT = LONG;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

// Reference counted; Release at 0 deletes the stream (and the block when the
// stream was made with deleteOnRelease).
class IStream {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT Read(void* out, ULONG bytes, ULONG* read) = 0;
    virtual HRESULT Write(const void* data, ULONG bytes, ULONG* written) = 0;
    virtual HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) = 0;

protected:
    virtual ~IStream() = default;
};
using LPSTREAM = IStream*;

// A stream over the block's bytes (the whole block; writes past its end grow
// it). A null block makes a new, empty one.
HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, LPSTREAM* stream);

namespace Gdiplus {

using INT = int;
using UINT32 = std::uint32_t;
using REAL = float;
using ARGB = DWORD;

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

struct GdiplusStartupInput {
    UINT32 GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
    void* NotificationHook = nullptr;
    void* NotificationUnhook = nullptr;
};

// Always Ok (version 1) with a non-zero token; Shutdown takes it back.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

struct Rect {
    Rect() = default;
    Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
    INT X = 0;
    INT Y = 0;
    INT Width = 0;
    INT Height = 0;
};

class Color {
public:
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b) : argb_(0xFF000000u | (DWORD(r) << 16) | (DWORD(g) << 8) | b) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_((DWORD(a) << 24) | (DWORD(r) << 16) | (DWORD(g) << 8) | b) {}
    explicit Color(ARGB argb) : argb_(argb) {}
    BYTE GetA() const { return BYTE(argb_ >> 24); }
    BYTE GetR() const { return BYTE(argb_ >> 16); }
    BYTE GetG() const { return BYTE(argb_ >> 8); }
    BYTE GetB() const { return BYTE(argb_); }
    ARGB GetValue() const { return argb_; }
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }

private:
    ARGB argb_ = 0xFF000000u;
};

class Graphics;

class Image {
public:
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    UINT GetWidth() const;
    UINT GetHeight() const;
    Status GetLastStatus() const { return status_; }
    static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);

    struct Pixels;   // decoded pixels, premultiplied 0xAARRGGBB
    const Pixels* GetPixels() const { return pixels_.get(); }

protected:
    Image() = default;
    void Decode(const BYTE* bytes, std::size_t size);
    std::unique_ptr<Pixels> pixels_;
    Status status_ = Ok;
};

class Bitmap : public Image {
public:
    // Decodes the whole stream (from its current position); GetLastStatus
    // answers Ok or the failure.
    explicit Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    // Decodes PNG, JPG or BMP bytes.
    Bitmap(const BYTE* bytes, std::size_t size);
    // A transparent bitmap of the size.
    Bitmap(INT width, INT height);
    static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);

    Status GetPixel(INT x, INT y, Color* color) const;   // unpremultiplied
    // A new 32-bit GDI bitmap of the image over the background colour.
    Status GetHBITMAP(const Color& background, HBITMAP* out) const;
};

class Graphics {
public:
    explicit Graphics(HDC dc);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }

    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return mode_; }
    Status GetLastStatus() const { return status_; }

    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status DrawImage(Image* image, const Rect& dest);
    // The source rectangle (in pixels) into the destination rectangle.
    Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit,
                     const void* imageAttributes = nullptr, void* callback = nullptr, void* callbackData = nullptr);
    Status DrawImage(Image* image, INT x, INT y, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit);

private:
    HDC dc_;
    InterpolationMode mode_ = InterpolationModeDefault;
    Status status_ = Ok;
};

}  // namespace Gdiplus
