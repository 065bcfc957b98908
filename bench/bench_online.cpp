// Going online against the simulated recorder with 99 projects and 99 songs
// in the loaded project: from the open request that the online dialog posts
// (the first connect request goes out while it is handled) until the shown
// project and song lists hold every entry.
//
// The headless main window runs on the real clock with its 10 ms heartbeat,
// sleeping between ticks as the program does. The figure is the processor
// time of the whole process over that span ("CPU"): the program's threads and
// the simulated unit answering it on the virtual device's thread. "Time" is
// the wall time, paced by the 100 ms periodicals and the entry-by-entry fetch.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/bench_util.h"
#include "foundation/LVariString.h"
#include "recorder/AurenDevice.h"
#include "recorder/GenListManager.h"
#include "recorder/LibMsgManager.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrPrmModel.h"
#include "tests/support/HeadlessMainWnd.h"
#include "tests/support/SimLists.h"
#include "tests/support/SimRecorderDevice.h"

namespace {

constexpr int kProjects = 99;
constexpr int kSongs = 99;
constexpr const char* kInName = "Bench Auren MIDI IN";
constexpr const char* kOutName = "Bench Auren MIDI OUT";

// Seven name bytes of this process: a second run side by side must not meet this one's device lock.
std::string UnitName()
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned v = static_cast<unsigned>(::getpid());
    std::string s = "B";
    for (int i = 0; i < 5; ++i, v /= 36)
        s += digits[v % 36];
    return s + " ";
}

std::string Name(const char* kind, int i)
{
    return std::string(kind) + " " + std::to_string(i + 1);
}

std::vector<SimProject> Media()
{
    std::vector<SimProject> projects(kProjects);
    for (int p = 0; p < kProjects; ++p) {
        projects[p].name = Name("Project", p);
        projects[p].size = 100000 * (p + 1);
        projects[p].date = 0x24060100 + p;
    }
    for (int s = 0; s < kSongs; ++s) {
        SimSong song;
        song.name = Name("Song", s);
        song.length = 60000 * (s + 1);
        song.tracks = 48;
        projects[0].songs.push_back(song);
    }
    return projects;
}

template <class L>
bool Complete(const L* list, const char* kind, int count)
{
    if (list->GetCount() != count)
        return false;
    const std::string last = Name(kind, count - 1);
    return std::string(reinterpret_cast<const char*>(list->GetEntry(count - 1)->name), last.size()) == last;
}

bool ListsComplete()
{
    return Complete(GetPrjListManager().GetList(), "Project", kProjects) &&
           Complete(GetSongListManager().GetList(), "Song", kSongs);
}

// The window's heartbeat on the real clock until done() holds; false after the time-out.
template <class Pred>
bool RunUntil(HeadlessMainWnd& wnd, Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    for (;;) {
        wnd.Pump();
        wnd.Tick();
        if (done())
            return true;
        next += std::chrono::milliseconds(HeadlessMainWnd::kTimerMs);
        if (next - start > timeout)
            return false;
        std::this_thread::sleep_until(next);
    }
}

bool ListsEmpty()
{
    return GetPrjListManager().GetList()->GetCount() == 0 && GetSongListManager().GetList()->GetCount() == 0;
}

void BM_GoOnlineUntilListsComplete(benchmark::State& state)
{
    ResetWholeModel();
    SimRecorder unit;
    SimRecorderDevice device(unit);
    SimLists lists(unit);
    lists.SetProjects(Media(), 0, 0);
    unit.SetUnitName(UnitName());
    if (!device.Plug(kInName, kOutName)) {
        state.SkipWithError("the simulated unit did not plug in");
        return;
    }
    {
        HeadlessMainWnd wnd;
        // The start-up scan finds the unit.
        const bool found = RunUntil(wnd, [] {
            const CAurenDevChecker* c = GetAurenDeviceManager().Find(kInName);
            return c && c->GetState() == DEVCHK_FOUND;
        });
        if (!found) {
            state.SkipWithError("the unit was not found");
            return;
        }
        COnlineManager& online = GetOnlineManager();
        int ticks = 0;
        for (auto _ : state) {
            wnd.Post(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(new LVariString(kInName)));
            const int before = wnd.TickCount();
            if (!RunUntil(wnd, ListsComplete)) {
                state.SkipWithError("the lists did not complete");
                break;
            }
            ticks += wnd.TickCount() - before;

            // Offline, and the list worker has seen the counters' offline values (the lists are emptied),
            // so the next connection fetches them again.
            state.PauseTiming();
            online.RequestOffline();
            const bool offline = RunUntil(wnd, [&] { return online.GetState() == ONLINE_OFFLINE && ListsEmpty(); });
            state.ResumeTiming();
            if (!offline) {
                state.SkipWithError("did not go offline");
                break;
            }
        }
        if (state.iterations() > 0)
            state.counters["ticks"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
        state.counters["entries"] = kProjects + kSongs;
    }
    device.Unplug();
}
BENCHMARK(BM_GoOnlineUntilListsComplete)
    ->MeasureProcessCPUTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
