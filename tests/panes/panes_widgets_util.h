// Fixtures of the widget tests: a value control that keeps its value in
// itself, colour-coded frame strips registered as skin images, and a pane
// tree painted into a small off-screen port.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/LValueCtrl.h"
#include "panes/LGraphPort.h"
#include "panes/LPane.h"
#include "panes_test_util.h"
#include "platform/resource.h"

namespace panes_widgets {

// A control over its own int; counts the owner's re-synchronisations.
class TestCtrl : public LValueCtrl {
public:
    TestCtrl(int minimum, int maximum, int value = 0) : m_value(value) { SetRange(minimum, maximum); }

    int GetValue(int) override { return m_value; }
    void SetValue(int value) override { m_value = value; }
    void Refresh() override { ++refreshes; }

    int refreshes = 0;

private:
    int m_value;
};

// The colour of frame i of the strips below.
inline std::uint32_t FrameRgb(int i)
{
    return 0x000000u | (std::uint32_t(i * 2 + 1) << 16) | (std::uint32_t(250 - i * 2) << 8) | 0x40u;
}

// A PNG of `frames` frames of w x h stacked vertically, frame i in FrameRgb(i).
inline void RegisterFrameStrip(UINT id, int frames, int w, int h)
{
    panes_test::Pixels pixels;
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            pixels.push_back(std::vector<std::uint32_t>(w, 0xFF000000u | FrameRgb(f)));
    PlatformRegisterResource("PNG", id, panes_test::MakePng(pixels));
}

// The dial's strip (image 175): 101 frames of 16 x 16, frame i in
// FrameRgb(i) with a white 2 x 2 pointer on a circle round the centre (never
// in the top rows); registered once, as the bank keeps the first image it loads.
inline void RegisterDialStrip()
{
    static const bool done = [] {
        panes_test::Pixels pixels;
        for (int f = 0; f < 101; ++f) {
            const double angle = (-135.0 + 270.0 * f / 100.0) * 3.14159265358979 / 180.0;
            const int px = 8 + static_cast<int>(std::lround(5 * std::sin(angle)));
            const int py = 8 - static_cast<int>(std::lround(5 * std::cos(angle)));
            for (int y = 0; y < 16; ++y) {
                std::vector<std::uint32_t> row(16, 0xFF000000u | FrameRgb(f));
                if (y == py || y == py - 1) {
                    row[px] = 0xFFFFFFFFu;
                    row[px - 1] = 0xFFFFFFFFu;
                }
                pixels.push_back(row);
            }
        }
        PlatformRegisterResource("PNG", 175, panes_test::MakePng(pixels));
        return true;
    }();
    (void)done;
}

// A parent pane over a port, for panes built by script under it.
struct PaintedTree {
    explicit PaintedTree(SIZE size) : port(nullptr, size), root(CRect(0, 0, size.cx, size.cy))
    {
        root.SetGraphPortTree(&port);
        panes_test::Fill(port, RGB(1, 2, 3));
    }
    ~PaintedTree()
    {
        while (LPane* child = root.GetFirstChild())
            child->Destroy();
    }

    COLORREF At(int x, int y) { return panes_test::PixelAt(port, x, y); }

    LGraphPortOffScr port;
    LPane root;
};

}  // namespace panes_widgets
