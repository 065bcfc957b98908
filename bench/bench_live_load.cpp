// The processor load of live use: the program's real main window (offscreen)
// in the test program of the end-to-end scenario, online with the simulated
// unit, which streams its meters every 32 ms and, playing, MTC full frames at
// 30 frames a second. Over a fixed stretch of real time the whole process's
// processor time (every thread, the simulated unit's included) is taken from
// /proc; cpu_share is that time per second of wall time, as a share of one
// core (the goal: under 0.01); sim_share is the part the simulated unit's
// pulse and command threads take (the program itself: the difference).
#ifdef OSTREL_E2E_PROGRAM

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "tests/e2e/e2e_protocol.h"
#include "tests/e2e/x_session.h"

namespace {

// User and system time of a process or thread (/proc/<pid>[/task/<tid>]), in seconds.
double StatSeconds(const std::string& proc)
{
    std::ifstream in(proc + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double ProcessSeconds(pid_t pid) { return StatSeconds("/proc/" + std::to_string(pid)); }

// The simulated unit's own threads (the test program names them sim-*).
double SimulatorSeconds(pid_t pid)
{
    double sum = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("sim-", 0) == 0)
            sum += StatSeconds(task.path().string());
    }
    return sum;
}

int CountFrom(const e2e::LogReader& log, size_t from, const std::string& part)
{
    int n = 0;
    for (size_t i = from; i < log.Size(); ++i)
        n += log.Lines()[i].find(part) != std::string::npos ? 1 : 0;
    return n;
}

void BM_LiveUseProcessLoad(benchmark::State& state)
{
    const int seconds = static_cast<int>(state.range(0));
    char dir[] = "/tmp/ostrel-live-XXXXXX";
    if (!::mkdtemp(dir)) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string log = std::string(dir) + "/sim.log";
    for (auto _ : state) {
        e2e::Child program;
        e2e::LogReader reader(log);
        if (!program.Start(OSTREL_E2E_PROGRAM, {{"QT_QPA_PLATFORM", "offscreen"},
                                                {"XDG_CONFIG_HOME", dir},
                                                {"XDG_RUNTIME_DIR", dir},
                                                {e2e::kLogEnv, log}})) {
            state.SkipWithError("the test program did not start");
            return;
        }
        // Found by the start-up scan, then online as the dialog's OK makes it.
        if (reader.WaitLine(0, {"rx unit-name"}, 30000) < 0) {
            state.SkipWithError("the start-up scan did not find the unit");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        program.Send("open");
        if (reader.WaitLine(0, {"rx remote F0 41 7F 00 00 57 12 08 00 00 00 01"}, 30000) < 0) {
            state.SkipWithError("the program did not go online");
            return;
        }
        // The lists fetched after connecting, then playing.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        program.Send("status 1");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        reader.Update();
        const size_t from = reader.Size();
        const double cpu0 = ProcessSeconds(program.Pid());
        const double sim0 = SimulatorSeconds(program.Pid());
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double cpu1 = ProcessSeconds(program.Pid());
        const double sim1 = SimulatorSeconds(program.Pid());
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        reader.Update();
        state.SetIterationTime(wall);
        state.counters["cpu_share"] = (cpu1 - cpu0) / wall;
        state.counters["sim_share"] = (sim1 - sim0) / wall;
        state.counters["program_share"] = (cpu1 - cpu0 - (sim1 - sim0)) / wall;
        state.counters["mtc_per_s"] = CountFrom(reader, from, "tx F0 7F 7F 01 01") / wall;
        state.counters["meters_per_s"] = CountFrom(reader, from, "meters ") * 100 / wall;
        program.Send("status 0");
        ::kill(program.Pid(), SIGTERM);
        if (program.Wait(30000) != 0)
            state.SkipWithError("the program did not end well");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LiveUseProcessLoad)->ArgName("seconds")->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

#endif
