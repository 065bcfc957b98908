// The track strips of the program's main window (started once, headless):
// a zoom change, which rebuilds the 48 strip meters and lays the sections
// out again; a full repaint of the strip view; a meter frame that moves every
// strip meter. Each figure is the share of the period it must fit in.
#include "app/TrackStrips.h"
#include "bench/bench_program.h"
#include "bench/bench_util.h"
#include "panes/LPaneRoot.h"
#include "recorder/LevelMeter.h"

namespace {

constexpr double kMeterPeriodSeconds = 0.032;

CPaneTrkStripView* StripView(bench::RunningProgram& p)
{
    LPaneRoot* root = p.started ? GetMainFrame()->GetRootPaneWnd() : nullptr;
    return root ? dynamic_cast<CPaneTrkStripView*>(root->FindPaneById(trkstrip::VIEW_ID)) : nullptr;
}

void SetRatio(benchmark::State& state, const bench::LoopClock& clock, const char* name, double period)
{
    if (state.iterations() > 0)
        state.counters[name] = clock.Seconds() / static_cast<double>(state.iterations()) / period;
}

// Zoom 0 to 4 and back: two changes per iteration, each flushed by a tick.
void BM_StripsZoomChange(benchmark::State& state)
{
    bench::RunningProgram& p = bench::Program();
    if (!StripView(p)) {
        state.SkipWithError("the program did not start");
        return;
    }
    const bench::LoopClock clock;
    for (auto _ : state) {
        LPrmListenerVar<unsigned char>::StoreVar(&TrkMeterZoom, 4);
        p.Tick();
        LPrmListenerVar<unsigned char>::StoreVar(&TrkMeterZoom, 0);
        p.Tick();
    }
    // Per change, over the tick period.
    if (state.iterations() > 0)
        state.counters["of_10ms"] = clock.Seconds() / static_cast<double>(2 * state.iterations()) / 0.010;
}
BENCHMARK(BM_StripsZoomChange)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Every section repainted into its buffer, the view shown on the window.
void BM_StripsFullRepaint(benchmark::State& state)
{
    bench::RunningProgram& p = bench::Program();
    CPaneTrkStripView* view = StripView(p);
    if (!view) {
        state.SkipWithError("the program did not start");
        return;
    }
    LPane* frame = view->GetContent();
    const bench::LoopClock clock;
    for (auto _ : state) {
        for (LPane* s = frame->GetFirstChild(); s; s = s->GetNextSibling())
            if (auto* section = dynamic_cast<CPaneTrkStripSection*>(s))
                section->SetDirty();
        view->LPane::Redraw();
        ::UpdateWindow(GetMainFrame()->GetRootPaneWnd()->m_hWnd);
    }
    SetRatio(state, clock, "of_32ms", kMeterPeriodSeconds);
}
BENCHMARK(BM_StripsFullRepaint)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One meter frame: every track meter at a new level and one fall step of
// the meter thread's tick, the redraw periodical tells the strip meters (and
// the bridge's), the window paints.
void BM_StripMetersFrame(benchmark::State& state)
{
    bench::RunningProgram& p = bench::Program();
    if (!StripView(p)) {
        state.SkipWithError("the program did not start");
        return;
    }
    CLevelMeterManager& meters = GetLevelMeterManager();
    int frame = 0;
    const bench::LoopClock clock;
    for (auto _ : state) {
        ++frame;
        for (int t = 0; t < 48; ++t)
            if (CLevelMeter* m = meters.GetMeter(t + 2)) {
                m->SetLevel(((frame + t) % 2) ? 24000 - 100 * t : 6000 + 100 * t);
                m->Fall(32);
            }
        meters.OnPeriodical();
        ::UpdateWindow(GetMainFrame()->GetRootPaneWnd()->m_hWnd);
    }
    SetRatio(state, clock, "of_32ms", kMeterPeriodSeconds);
}
BENCHMARK(BM_StripMetersFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
