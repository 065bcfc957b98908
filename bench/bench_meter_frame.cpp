// One 32 ms meter frame of the meter bridge and the monitor pair, over the
// program's skin: every bound meter ticked as the meter thread does, the
// redraw periodical telling the panes, and the window's paint copying what
// they flushed to the screen. With all 50 meters changing, and with none.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/MeterPanes.h"
#include "bench_util.h"
#include "foundation/LDataStream.h"
#include "panes/LDataStreamPane.h"
#include "panes/LPaneRoot.h"
#include "platform/gui.h"
#include "platform/wndtest.h"
#include "recorder/LevelMeter.h"

namespace {

constexpr double kMeterFrameSeconds = LVMETER_PERIOD_MS / 1000.0;

// A window with the bridge and, below it, the monitor pair.
struct MeterWindow {
    MeterWindow()
    {
        static int argc = 1;
        static char name[] = "ostrel_bench";
        static char* argv[] = {name, nullptr};
        PlatformStartGui(argc, argv);
        gdiplus = std::make_unique<LGDIPlus>();
        frame.CreateEx(0, nullptr, "meters", WS_OVERLAPPED | WS_CAPTION, CRect(0, 0, 700, 200), nullptr, 0);
        root = new LPaneRoot(&frame, CRect(0, 0, 700, 150));
        root->OnCreated(NullDataStream);
        script.Create(&LPaneFactoryOf<CPaneMeterBridge>, 0, 0, 0, 0);
        script.Create(&LPaneFactoryOf<CPaneLevelMeterHML>, 124, 120, 0, 0).Op16(METER_NUMBER_MONITOR_L);
        script.Create(&LPaneFactoryOf<CPaneLevelMeterHMR>, 124, 132, 0, 0).Op16(METER_NUMBER_MONITOR_R);
        script.End();
        LDataStreamPane::BuildPanes(script.GetBytes(), root);
        frame.ShowWindow(SW_SHOW);
        root->Redraw();
        PlatformFlushPaints();
        LvMeterPeakHoldTime = 0;
    }
    CWnd frame;
    LPaneRoot* root = nullptr;
    LPaneScriptBuilder script;
    std::unique_ptr<LGDIPlus> gdiplus;
};

MeterWindow& Window()
{
    static MeterWindow window;   // kept for the run: the image bank outlives it
    return window;
}

// The meter thread's tick with new levels (or the same ones), then the UI's
// periodical and paint.
void RunFrames(benchmark::State& state, bool changing)
{
    Window();
    CLevelMeterManager& meters = GetLevelMeterManager();
    int step = 0;
    bench::LoopClock clock;
    for (auto _ : state) {
        if (changing)
            step = (step + 1) % 16;
        for (int m = 0; m < LVMETER_FIRST_TRACK + RCDR_TRACKS; ++m) {
            CLevelMeter* meter = meters.GetMeter(m);
            // Rising and falling by more than a pixel of every meter each frame.
            meter->SetLevel(changing ? 4000 + ((step * 1900 + m * 613) % 28000) : 20000);
            meter->Fall(LVMETER_PERIOD_MS);
        }
        meters.OnPeriodical();
        PlatformFlushPaints();
    }
    if (state.iterations() > 0)
        state.counters["of_32ms"] = clock.Seconds() / static_cast<double>(state.iterations()) / kMeterFrameSeconds;
}

void BM_MeterFrameAllChanging(benchmark::State& state)
{
    RunFrames(state, true);
}
BENCHMARK(BM_MeterFrameAllChanging)->Unit(benchmark::kMicrosecond);

void BM_MeterFrameNoneChanging(benchmark::State& state)
{
    RunFrames(state, false);
}
BENCHMARK(BM_MeterFrameNoneChanging)->Unit(benchmark::kMicrosecond);

}  // namespace
