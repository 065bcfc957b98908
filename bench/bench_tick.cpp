// The UI heartbeat: one 10 ms tick of the headless main window (the
// recorder-parameter notifier's flush, the program-variable notifier's flush,
// the periodical service, the queued pane redraws), with the parameters of
// 48 track strips and the title bound. of_10ms is the share of the tick's
// period one tick takes.
#include <memory>
#include <vector>

#include "bench/bench_util.h"
#include "foundation/LPrmListener.h"
#include "recorder/PrmBindings.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/support/HeadlessMainWnd.h"

namespace {

// What one strip column binds: the switches, patches, pan and level, the play
// permission, the name, and the preamp of the input with the track's number.
struct Strips {
    Strips()
    {
        for (int t = 0; t < RCDR_TRACKS; ++t) {
            for (int block : {TRK_IN_PATCH, TRK_OUT_PATCH, TRK_SOLO, TRK_PAN, TRK_LEVEL, TRK_PLAY, TRK_REC,
                              TRK_PLAY_PERMIT})
                listeners.push_back(std::make_unique<CPrmListener>(MakeTrkID(block, t), nullptr));
            for (int block : {PRJ_PA_GAIN, PRJ_PA_PAD, PRJ_PA_PHANTOM})
                listeners.push_back(std::make_unique<CPrmListener>(MakeNetInputID(block, t), nullptr));
            listeners.push_back(std::make_unique<CPrmListenerTrkName>(MakeTrkID(TRK_NAME, t)));
        }
        listeners.push_back(std::make_unique<CPrmListenerProjName>());
    }
    std::vector<std::unique_ptr<CPrmListener>> listeners;
};

HeadlessMainWndSteps Steps()
{
    HeadlessMainWndSteps steps = DefaultHeadlessSteps();
    steps.armDeviceScan = false;  // no unit to find
    return steps;
}

void BM_UiTickIdle(benchmark::State& state)
{
    ResetWholeModel();
    HeadlessMainWnd wnd(Steps());
    Strips strips;
    wnd.Tick();
    const bench::LoopClock clock;
    for (auto _ : state)
        wnd.Tick();
    bench::SetTickRatio(state, clock);
    state.counters["listeners"] = static_cast<double>(strips.listeners.size());
}
BENCHMARK(BM_UiTickIdle)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Every bucket of both notifiers marked, as after a dump: every bound listener re-reads.
void BM_UiTickAllDirty(benchmark::State& state)
{
    ResetWholeModel();
    HeadlessMainWnd wnd(Steps());
    Strips strips;
    wnd.Tick();
    const bench::LoopClock clock;
    for (auto _ : state) {
        GetRcvPrmRW().NotifyAll();
        PrmVarNotifier().NotifyAll();
        wnd.Tick();
    }
    bench::SetTickRatio(state, clock);
    state.counters["listeners"] = static_cast<double>(strips.listeners.size());
}
BENCHMARK(BM_UiTickAllDirty)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
