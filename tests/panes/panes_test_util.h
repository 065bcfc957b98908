// Fixtures of the pane tests: a spying pane, small off-screen ports read by
// pixel, and tiny BMP and PNG files made in memory for resource fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "panes/LGraphPort.h"
#include "panes/LPane.h"
#include "platform/gui.h"
#include "platform/resource.h"

namespace panes_test {

// What spy panes did, in order ("paint A", "layout A", ...).
inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// A pane that fills its local rectangle with a colour and counts its hooks.
class SpyPane : public LPane {
public:
    SpyPane(LDataStream& stream, LPane* parent) : LPane(stream, parent) {}
    SpyPane(LPane* parent, const RECT& rect, COLORREF color = RGB(255, 0, 0), const char* name = "")
        : LPane(parent, rect), m_color(color), m_name(name)
    {
    }
    explicit SpyPane(const RECT& rect) : LPane(rect) {}

    void OnLayout() override { ++layouts; }
    void OnSizeChanged(SIZE oldSize) override
    {
        ++sizeChanges;
        LPane::OnSizeChanged(oldSize);
    }
    void OnChildrenCreated(LDataStream&) override { ++childrenCreated; }
    void OnHide() override { ++hides; }
    void Paint(LGraphPort* port) override
    {
        ++paints;
        Log().push_back("paint " + m_name);
        port->FillSolidRect(GetLocalRect(), m_color);
    }

    void SetColor(COLORREF color) { m_color = color; }
    void SetName(const char* name) { m_name = name; }

    int layouts = 0;
    int sizeChanges = 0;
    int childrenCreated = 0;
    int hides = 0;
    int paints = 0;

private:
    COLORREF m_color = RGB(255, 0, 0);
    std::string m_name;
};

// An off-screen port that records what it flushed.
class SpyPort : public LGraphPortOffScr {
public:
    explicit SpyPort(SIZE size) : LGraphPortOffScr(nullptr, size) {}
    void FlushRect(const RECT& rect) override { flushes.push_back(CRect(rect)); }
    std::vector<CRect> flushes;
};

inline COLORREF PixelAt(LGraphPort& port, int x, int y)
{
    return port.GetDC()->GetPixel(x, y);
}

// The colours of one row from x0 to x1 (excluded).
inline std::vector<COLORREF> Row(LGraphPort& port, int y, int x0, int x1)
{
    std::vector<COLORREF> row;
    for (int x = x0; x < x1; ++x)
        row.push_back(PixelAt(port, x, y));
    return row;
}

inline void Fill(LGraphPort& port, COLORREF color)
{
    const CSize size = static_cast<LGraphPortOffScr&>(port).GetBitmapSize();
    port.FillSolidRect(CRect(0, 0, size.cx, size.cy), color);
}

#if defined(__SANITIZE_THREAD__)
#define PANES_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PANES_TEST_TSAN 1
#endif
#endif

// For review: a picture under the build folder. Not under ThreadSanitizer,
// where Qt's own (uninstrumented) threaded image conversion reports races.
inline void SaveScreenshot(LGraphPort& port, const char* name)
{
#ifndef PANES_TEST_TSAN
    PlatformSaveDCPng(port.GetDC()->GetSafeHdc(), PlatformScreenshotPath("panes", name).c_str());
#else
    (void)port;
    (void)name;
#endif
}

// ---- image files in memory -----------------------------------------------------

// pixels: rows top to bottom of 0x00RRGGBB (BMP) or 0xAARRGGBB (PNG).
using Pixels = std::vector<std::vector<std::uint32_t>>;

inline void Put16(std::vector<BYTE>& out, std::uint32_t v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}
inline void Put32(std::vector<BYTE>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline void Put32BE(std::vector<BYTE>& out, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(BYTE(v >> s));
}

// A 24-bit BMP file.
inline std::vector<BYTE> MakeBmp(const Pixels& pixels)
{
    const int h = static_cast<int>(pixels.size());
    const int w = h ? static_cast<int>(pixels[0].size()) : 0;
    const int stride = (w * 3 + 3) / 4 * 4;
    std::vector<BYTE> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + stride * h);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, w);
    Put32(out, h);
    Put16(out, 1);
    Put16(out, 24);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = pixels[y][x];
            out.push_back(BYTE(p));
            out.push_back(BYTE(p >> 8));
            out.push_back(BYTE(p >> 16));
        }
        for (int pad = w * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

// A monochrome BMP file: bits rows top to bottom, 1 = white.
inline std::vector<BYTE> MakeMonoBmp(const std::vector<std::vector<int>>& bits)
{
    const int h = static_cast<int>(bits.size());
    const int w = h ? static_cast<int>(bits[0].size()) : 0;
    const int stride = ((w + 31) / 32) * 4;
    std::vector<BYTE> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, 62 + stride * h);
    Put32(out, 0);
    Put32(out, 62);
    Put32(out, 40);
    Put32(out, w);
    Put32(out, h);
    Put16(out, 1);
    Put16(out, 1);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    Put32(out, 0x00000000);   // palette: black, white
    Put32(out, 0x00FFFFFF);
    for (int y = h - 1; y >= 0; --y) {
        std::vector<BYTE> row(stride, 0);
        for (int x = 0; x < w; ++x)
            if (bits[y][x])
                row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

inline std::uint32_t Crc32(const BYTE* data, size_t n, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline void PngChunk(std::vector<BYTE>& out, const char* type, const std::vector<BYTE>& data)
{
    Put32BE(out, static_cast<std::uint32_t>(data.size()));
    std::vector<BYTE> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32BE(out, Crc32(body.data(), body.size()));
}

// An RGBA PNG file with stored (uncompressed) deflate blocks.
inline std::vector<BYTE> MakePng(const Pixels& pixels)
{
    const int h = static_cast<int>(pixels.size());
    const int w = h ? static_cast<int>(pixels[0].size()) : 0;
    std::vector<BYTE> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = pixels[y][x];
            raw.push_back(BYTE(p >> 16));
            raw.push_back(BYTE(p >> 8));
            raw.push_back(BYTE(p));
            raw.push_back(BYTE(p >> 24));
        }
    }
    std::vector<BYTE> z{0x78, 0x01};
    size_t pos = 0;
    do {
        const size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        z.push_back(pos + n == raw.size() ? 1 : 0);
        Put16(z, static_cast<std::uint32_t>(n));
        Put16(z, static_cast<std::uint32_t>(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (BYTE c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32BE(z, (b << 16) | a);

    std::vector<BYTE> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<BYTE> ihdr;
    Put32BE(ihdr, w);
    Put32BE(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PngChunk(out, "IHDR", ihdr);
    PngChunk(out, "IDAT", z);
    PngChunk(out, "IEND", {});
    return out;
}

// w x h of one colour.
inline Pixels Solid(int w, int h, std::uint32_t color)
{
    return Pixels(h, std::vector<std::uint32_t>(w, color));
}

// COLORREF of a 0x00RRGGBB value.
constexpr COLORREF Ref(std::uint32_t rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace panes_test
