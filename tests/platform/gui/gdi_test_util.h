// Colour-coded fixtures for the GDI tests: a letter per pixel.
#pragma once

#include "platform/wingdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gditest {

// K black, W white, R red, G green, B blue, Y yellow, C cyan, M magenta.
inline COLORREF Colour(char c)
{
    switch (c) {
    case 'K': return RGB(0, 0, 0);
    case 'W': return RGB(255, 255, 255);
    case 'R': return RGB(255, 0, 0);
    case 'G': return RGB(0, 255, 0);
    case 'B': return RGB(0, 0, 255);
    case 'Y': return RGB(255, 255, 0);
    case 'C': return RGB(0, 255, 255);
    case 'M': return RGB(255, 0, 255);
    default: ADD_FAILURE() << "no colour " << c; return RGB(1, 2, 3);
    }
}

inline char Code(COLORREF c)
{
    for (char k : std::string("KWRGBYCM"))
        if (Colour(k) == c)
            return k;
    return '?';
}

// What the DC shows at device (0, 0) .. (w, h), read with the origin at 0
// and no clip (both are put back).
inline std::vector<std::string> Grid(HDC dc, int w, int h)
{
    POINT org{};
    SetViewportOrgEx(dc, 0, 0, &org);
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = GetClipRgn(dc, saved) == 1;
    SelectClipRgn(dc, nullptr);
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x)
            row.push_back(Code(GetPixel(dc, x, y)));
        rows.push_back(row);
    }
    if (hadClip)
        SelectClipRgn(dc, saved);
    DeleteObject(saved);
    SetViewportOrgEx(dc, org.x, org.y, nullptr);
    return rows;
}

// A memory DC with a 32-bit bitmap painted from rows of colour letters.
class PaintedDC {
public:
    explicit PaintedDC(const std::vector<std::string>& rows)
    {
        const int h = static_cast<int>(rows.size());
        const int w = h ? static_cast<int>(rows[0].size()) : 0;
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateCompatibleBitmap(nullptr, w, h);
        old = SelectObject(dc, bmp);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                SetPixel(dc, x, y, Colour(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
    }
    ~PaintedDC()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    PaintedDC(const PaintedDC&) = delete;
    PaintedDC& operator=(const PaintedDC&) = delete;

    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
};

// A monochrome bitmap from rows of '0' and '1'.
inline HBITMAP MonoBitmap(const std::vector<std::string>& rows)
{
    const int h = static_cast<int>(rows.size());
    const int w = static_cast<int>(rows[0].size());
    const int stride = ((w + 15) / 16) * 2;
    std::vector<BYTE> bits(static_cast<std::size_t>(stride * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '1')
                bits[static_cast<std::size_t>(y * stride + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
    return CreateBitmap(w, h, 1, 1, bits.data());
}

// A memory DC with a monochrome bitmap of rows of '0' and '1' selected.
class MonoDC {
public:
    explicit MonoDC(const std::vector<std::string>& rows)
        : dc(CreateCompatibleDC(nullptr)), bmp(MonoBitmap(rows)), old(SelectObject(dc, bmp))
    {
    }
    ~MonoDC()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    MonoDC(const MonoDC&) = delete;
    MonoDC& operator=(const MonoDC&) = delete;

    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
};

}  // namespace gditest
