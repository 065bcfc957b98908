// The blits painting leans on: copying an off-screen buffer the size of the
// strip sections (3504 x 620) to its window, a bitmap-font glyph through its
// mask, a frame part stretched along an edge, and a line of window-font text.
#include "platform/wingdi.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

struct MemDC {
    MemDC(int w, int h, int bpp = 32)
    {
        dc = CreateCompatibleDC(nullptr);
        bmp = bpp == 32 ? CreateCompatibleBitmap(nullptr, w, h) : CreateBitmap(w, h, 1, 1, nullptr);
        old = SelectObject(dc, bmp);
    }
    ~MemDC()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
};

constexpr int kBufW = 3504;
constexpr int kBufH = 620;

// Wall time of the whole timed loop.
class LoopTimer {
public:
    LoopTimer() : start_(std::chrono::steady_clock::now()) {}
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

private:
    std::chrono::steady_clock::time_point start_;
};

void SetFrameCounters(benchmark::State& state, const LoopTimer& timer, double pixelsPerIteration)
{
    const double seconds = timer.Seconds();
    if (state.iterations() == 0 || seconds <= 0)
        return;
    const double perIteration = seconds / static_cast<double>(state.iterations());
    state.counters["Mpixels_per_s"] = pixelsPerIteration / perIteration / 1e6;
    // The UI tick is 10 ms: one iteration's share of it.
    state.counters["of_10ms"] = perIteration / 0.010;
}

void BM_BlitWholeBuffer(benchmark::State& state)
{
    MemDC buffer(kBufW, kBufH);
    MemDC window(kBufW, kBufH);
    LoopTimer timer;
    for (auto _ : state)
        BitBlt(window.dc, 0, 0, kBufW, kBufH, buffer.dc, 0, 0, SRCCOPY);
    SetFrameCounters(state, timer, double(kBufW) * kBufH);
}
BENCHMARK(BM_BlitWholeBuffer)->Unit(benchmark::kMicrosecond);

void BM_BlitBufferPartThroughClip(benchmark::State& state)
{
    // A redraw of one strip's meter: a 60 x 400 part, through a clip region.
    MemDC buffer(kBufW, kBufH);
    MemDC window(kBufW, kBufH);
    HRGN clip = CreateRectRgn(1000, 100, 1060, 500);
    SelectClipRgn(window.dc, clip);
    LoopTimer timer;
    for (auto _ : state)
        BitBlt(window.dc, 1000, 100, 60, 400, buffer.dc, 1000, 100, SRCCOPY);
    DeleteObject(clip);
    SetFrameCounters(state, timer, 60.0 * 400);
}
BENCHMARK(BM_BlitBufferPartThroughClip)->Unit(benchmark::kNanosecond);

void BM_MaskedGlyph(benchmark::State& state)
{
    // A glyph strip of 96 glyphs 8 pixels apart, 9 high; each glyph is its
    // own mask (ink only), onto a colour buffer.
    MemDC strip(96 * 8, 9, 1);
    std::vector<BYTE> bits(static_cast<std::size_t>((96 * 8 + 15) / 16 * 2 * 9), 0x5A);
    SetBitmapBits(strip.bmp, static_cast<DWORD>(bits.size()), bits.data());
    MemDC target(200, 20);
    SetTextColor(target.dc, RGB(255, 255, 255));
    int glyph = 0;
    LoopTimer timer;
    for (auto _ : state) {
        MaskBlt(target.dc, 10 + glyph, 5, 6, 9, strip.dc, glyph * 8, 0, strip.bmp, glyph * 8, 0, 0xCCAC0000);
        glyph = (glyph + 1) % 96;
    }
    SetFrameCounters(state, timer, 6.0 * 9);
}
BENCHMARK(BM_MaskedGlyph)->Unit(benchmark::kNanosecond);

void BM_OpaqueGlyph(benchmark::State& state)
{
    MemDC strip(96 * 8, 9, 1);
    MemDC target(200, 20);
    SetTextColor(target.dc, RGB(255, 255, 255));
    SetBkColor(target.dc, RGB(0, 0, 64));
    int glyph = 0;
    LoopTimer timer;
    for (auto _ : state) {
        BitBlt(target.dc, 10 + glyph, 5, 6, 9, strip.dc, glyph * 8, 0, SRCCOPY);
        glyph = (glyph + 1) % 96;
    }
    SetFrameCounters(state, timer, 6.0 * 9);
}
BENCHMARK(BM_OpaqueGlyph)->Unit(benchmark::kNanosecond);

void BM_StretchFrameEdge(benchmark::State& state)
{
    // The middle third of a 30-pixel nine-part frame along a 600-pixel edge.
    MemDC frame(30, 30);
    MemDC target(640, 40);
    LoopTimer timer;
    for (auto _ : state)
        StretchBlt(target.dc, 10, 0, 600, 10, frame.dc, 10, 0, 10, 10, SRCCOPY);
    SetFrameCounters(state, timer, 600.0 * 10);
}
BENCHMARK(BM_StretchFrameEdge)->Unit(benchmark::kNanosecond);

void BM_WindowFontText(benchmark::State& state)
{
    // A track name in the 12-pixel window font, transparent.
    CFont font;
    font.CreatePointFont(90, "Arial Bold");
    MemDC target(200, 20);
    HGDIOBJ old = SelectObject(target.dc, font);
    SetBkMode(target.dc, TRANSPARENT);
    SetTextColor(target.dc, RGB(255, 255, 255));
    LoopTimer timer;
    for (auto _ : state)
        TextOut(target.dc, 4, 2, "Kick In 01", 10);
    SelectObject(target.dc, old);
}
BENCHMARK(BM_WindowFontText)->Unit(benchmark::kMicrosecond);

}  // namespace
