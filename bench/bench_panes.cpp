// A meter update on the screen: one small pane deep in the main window's
// buffers (a strip section 3504 pixels wide, a strip column inside it)
// redraws, its rectangle climbs through both buffers to the root pane
// window, and the window's WM_PAINT copies it to the screen. Also a full
// repaint of the section, which flushes on to the root once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "foundation/LDataStream.h"
#include "panes/LPaneOffScreen.h"
#include "panes/LPaneRoot.h"
#include "platform/gui.h"
#include "platform/wndtest.h"

namespace {

class Block : public LPane {
public:
    Block(LPane* parent, const RECT& rect, COLORREF color) : LPane(parent, rect), color(color) {}
    void Paint(LGraphPort* port) override { port->FillSolidRect(GetLocalRect(), color); }
    COLORREF color;
};

// A level meter: a bar of the level's height over a dark background.
class Meter : public LPane {
public:
    Meter(LPane* parent, const RECT& rect) : LPane(parent, rect) {}
    void Paint(LGraphPort* port) override
    {
        const CRect r = GetLocalRect();
        port->FillSolidRect(CRect(r.left, r.top, r.right, r.bottom - level), RGB(20, 20, 20));
        port->FillSolidRect(CRect(r.left, r.bottom - level, r.right, r.bottom), RGB(0, 200, 0));
    }
    int level = 0;
};

class Section : public LPaneOffScreen {
public:
    using LPaneOffScreen::LPaneOffScreen;
    void Paint(LGraphPort* port) override { port->FillSolidRect(GetLocalRect(), RGB(40, 40, 48)); }
};

constexpr int kStrips = 48;
constexpr int kStripWidth = 73;

// The main window's shape, as far as a meter needs it.
struct MainWindowPanes {
    MainWindowPanes()
    {
        static int argc = 1;
        static char name[] = "ostrel_bench";
        static char* argv[] = {name, nullptr};
        PlatformStartGui(argc, argv);
        frame.CreateEx(0, nullptr, "bench", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 1100, 760), nullptr, 0);
        root = new LPaneRoot(&frame, CRect(0, 0, 1100, 700));
        root->OnCreated(NullDataStream);
        section = new Section(root, CRect(0, 60, 1100, 680));
        section->SetBufferSize(CSize(kStrips * kStripWidth, 620));
        section->OnCreated(NullDataStream);
        for (int i = 0; i < kStrips; ++i) {
            auto* strip = new Section(section, CRect(i * kStripWidth, 0, (i + 1) * kStripWidth, 620));
            strip->OnCreated(NullDataStream);
            new Block(strip, CRect(4, 4, 69, 60), RGB(90, 90, 110));
            new Block(strip, CRect(4, 70, 69, 180), RGB(70, 70, 90));
            meters.push_back(new Meter(strip, CRect(30, 200, 42, 600)));
        }
        frame.ShowWindow(SW_SHOW);
        root->Redraw();
        PlatformFlushPaints();
    }
    ~MainWindowPanes()
    {
        delete root;
        frame.DestroyWindow();
    }
    CWnd frame;
    LPaneRoot* root = nullptr;
    Section* section = nullptr;
    std::vector<Meter*> meters;
};

MainWindowPanes& Panes()
{
    static MainWindowPanes panes;
    return panes;
}

class LoopTimer {
public:
    LoopTimer() : m_start(std::chrono::steady_clock::now()) {}
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }

private:
    std::chrono::steady_clock::time_point m_start;
};

void SetTickShare(benchmark::State& state, const LoopTimer& timer, double perIteration = 1.0)
{
    if (state.iterations() == 0)
        return;
    // The share of the 10 ms UI tick one update takes.
    state.counters["of_10ms"] = timer.Seconds() / static_cast<double>(state.iterations()) / perIteration / 0.010;
}

// One meter at a new level each time; with paintEach the window's paint
// follows every redraw, else only the climb through the buffers is timed.
void RunMeterRedraws(benchmark::State& state, bool paintEach)
{
    Meter* meter = Panes().meters[10];
    int level = 0;
    LoopTimer timer;
    for (auto _ : state) {
        level = (level + 37) % 400;
        meter->level = level;
        meter->Redraw();
        if (paintEach)
            PlatformFlushPaints();
    }
    PlatformFlushPaints();
    SetTickShare(state, timer);
}

void BM_MeterRedrawToWindow(benchmark::State& state)
{
    RunMeterRedraws(state, true);
}
BENCHMARK(BM_MeterRedrawToWindow)->Unit(benchmark::kMicrosecond);

void BM_MeterRedrawThroughBuffers(benchmark::State& state)
{
    RunMeterRedraws(state, false);
}
BENCHMARK(BM_MeterRedrawThroughBuffers)->Unit(benchmark::kMicrosecond);

void BM_AllMetersRedrawToWindow(benchmark::State& state)
{
    // A meter tick moves every bar: 48 redraws, then one paint.
    MainWindowPanes& panes = Panes();
    int level = 0;
    LoopTimer timer;
    for (auto _ : state) {
        level = (level + 37) % 400;
        for (Meter* meter : panes.meters) {
            meter->level = level;
            meter->Redraw();
        }
        PlatformFlushPaints();
    }
    SetTickShare(state, timer);
}
BENCHMARK(BM_AllMetersRedrawToWindow)->Unit(benchmark::kMicrosecond);

void BM_SectionFullRepaint(benchmark::State& state)
{
    // The whole 3504-pixel buffer with its 48 strip buffers repainted, as
    // after a rebuild; it flushes on to the root once.
    MainWindowPanes& panes = Panes();
    LoopTimer timer;
    for (auto _ : state) {
        for (LPane* strip = panes.section->GetFirstChild(); strip; strip = strip->GetNextSibling())
            static_cast<Section*>(strip)->SetDirty();
        panes.section->DrawTree();
        PlatformFlushPaints();
    }
    SetTickShare(state, timer);
}
BENCHMARK(BM_SectionFullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
