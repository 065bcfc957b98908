// The program's main window's heartbeat: one WM_TIMER of the real window
// (both notifier flushes, the periodicals, the queued pane redraws, the
// countdown) with every track parameter of the 48 strips bound, nothing dirty
// and every bucket dirty. of_10ms is the share of the tick's period one tick
// takes. The program is started once, headless, and kept for every run.
#include <memory>
#include <vector>

#include "app/MainFrame.h"
#include "panes/LPaneRoot.h"
#include "app/OstrelHelmApp.h"
#include "bench/bench_program.h"
#if __has_include("app/TrackStrips.h")
#include "app/TrackStrips.h"
#endif
#include "bench/bench_util.h"
#include "foundation/LPrmListener.h"
#include "platform/gui.h"
#include "recorder/PrmBindings.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"

namespace {

void BM_MainWindowTickIdle(benchmark::State& state)
{
    bench::RunningProgram& p = bench::Program();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    const bench::LoopClock clock;
    for (auto _ : state)
        p.Tick();
    bench::SetTickRatio(state, clock);
    state.counters["listeners"] = static_cast<double>(p.listeners.size());
}
BENCHMARK(BM_MainWindowTickIdle)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_MainWindowTickAllDirty(benchmark::State& state)
{
    bench::RunningProgram& p = bench::Program();
    if (!p.started) {
        state.SkipWithError("the program did not start");
        return;
    }
    const bench::LoopClock clock;
    for (auto _ : state) {
        GetRcvPrmRW().NotifyAll();
        PrmVarNotifier().NotifyAll();
        p.Tick();
    }
    bench::SetTickRatio(state, clock);
    state.counters["listeners"] = static_cast<double>(p.listeners.size());
}
BENCHMARK(BM_MainWindowTickAllDirty)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A full repaint of the main window's pane tree into its buffer and onto the
// window; of_32ms is its share of the meter redraw period. Grows as the
// panes of later parts replace the placeholders. zoom is the strips' meter
// zoom (the strips rebuild their meters on the tick after it changes).
void BM_MainWindowFullRepaint(benchmark::State& state)
{
    bench::RunningProgram& p = bench::Program();
    LPaneRoot* root = p.started ? GetMainFrame()->GetRootPaneWnd() : nullptr;
    if (!root) {
        state.SkipWithError("the program did not start");
        return;
    }
#if __has_include("app/TrackStrips.h")
    LPrmListenerVar<unsigned char>::StoreVar(&TrkMeterZoom, static_cast<int>(state.range(0)));
    p.Tick();
    state.counters["zoom"] = TrkMeterZoom;
#else
    state.counters["zoom"] = -1;   // no strips yet
#endif
    const bench::LoopClock clock;
    for (auto _ : state) {
        root->Draw();
        root->RedrawRect(root->GetLocalRect(), false);
        ::UpdateWindow(root->m_hWnd);
    }
    if (state.iterations() > 0)
        state.counters["of_32ms"] = clock.Seconds() / static_cast<double>(state.iterations()) / 0.032;
}
BENCHMARK(BM_MainWindowFullRepaint)->ArgName("zoom")->Arg(0)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
