// The receive path: what the unit sends, through the whole input path (a
// virtual device's driver thread, the input port's callback, the MIDI-in
// thread, the parse, the dispatch and the guarded set into the model), and
// the dumps' reassembly and decode.
//
// Each figure is also printed as a ratio to what the wire can carry: x_DIN
// against a DIN cable's 3,125 bytes per second, x_USB against about 1 MB per
// second over USB full speed. Above 1 the program keeps up with the unit.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>

#include <sys/syscall.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "midi/LMidiDevice.h"
#include "midi/LMidiPortInput.h"
#include "platform/virtual_midi.h"
#include "recorder/LevelMeter.h"
#include "recorder/LibMsgManager.h"
#include "recorder/LibMsgParser.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrSysEx.h"
#include "tests/support/SimAddressMap.h"
#include "tests/support/SimDump.h"
#include "tests/support/SimRecorder.h"

using bench::Bytes;

namespace {

constexpr const char* kInName = "Bench Receive MIDI IN";
// The port's 128 input buffers: the sender stays this many messages ahead of
// the MIDI-in thread at most, so no buffer is refilled before it was parsed.
constexpr int kBuffers = 128;
constexpr std::uint64_t kWindow = 64;

// Steady-clock nanoseconds, never 0.
std::int64_t NowNs()
{
    const auto t = std::chrono::steady_clock::now().time_since_epoch();
    return std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(t).count());
}

// When something first happened since the last Arm (0: not yet); one thread
// notes, another arms while that one is idle.
class FirstTime {
public:
    void Arm() { m_at.store(0, std::memory_order_relaxed); }
    void Note()
    {
        if (m_at.load(std::memory_order_relaxed) == 0)
            m_at.store(NowNs(), std::memory_order_relaxed);
    }
    std::int64_t At() const { return m_at.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> m_at{0};
};

// A thread's time so far waiting to run while it could have run (the
// kernel's run delay), in ms; 0 for an unknown thread.
double WaitedToRunMs(long tid)
{
    if (tid == 0)
        return 0;
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    unsigned long long onCpu = 0, waiting = 0;
    return in >> onCpu >> waiting ? static_cast<double>(waiting) / 1e6 : 0;
}

// The thread that noted, once it has.
class NotingThread {
public:
    void Note()
    {
        if (m_tid.load(std::memory_order_relaxed) == 0)
            m_tid.store(static_cast<long>(::syscall(SYS_gettid)), std::memory_order_relaxed);
    }
    double WaitedToRunMs() const { return ::WaitedToRunMs(m_tid.load(std::memory_order_relaxed)); }

private:
    std::atomic<long> m_tid{0};
};

// The longest time without a message since the last Arm, and the first
// message's time; noted by the MIDI-in thread, armed while it is idle.
class Gaps {
public:
    void Arm(std::int64_t at)
    {
        m_last.store(at, std::memory_order_relaxed);
        m_longest.store(0, std::memory_order_relaxed);
        first.Arm();
    }
    void Note()
    {
        thread.Note();
        const std::int64_t now = NowNs();
        const std::int64_t gap = now - m_last.load(std::memory_order_relaxed);
        if (gap > m_longest.load(std::memory_order_relaxed))
            m_longest.store(gap, std::memory_order_relaxed);
        m_last.store(now, std::memory_order_relaxed);
        first.Note();
    }
    double LongestMs() const { return static_cast<double>(m_longest.load(std::memory_order_relaxed)) / 1e6; }

    FirstTime first;
    NotingThread thread;

private:
    std::atomic<std::int64_t> m_last{0};
    std::atomic<std::int64_t> m_longest{0};
};

// The online handler, counting the messages it has handled.
class CountingHandler : public CMidiHandlerOstrel {
public:
    explicit CountingHandler(bool watchGaps) : m_watchGaps(watchGaps) {}

    bool OnSysEx(LMidiPacketSysEx& packet) override
    {
        if (m_watchGaps)
            gaps.Note();
        CMidiHandlerOstrel::OnSysEx(packet);
        m_count.fetch_add(1, std::memory_order_release);
        return true;
    }
    std::uint64_t Count() const { return m_count.load(std::memory_order_acquire); }

    Gaps gaps;   // of the MIDI-in thread, when watched

private:
    const bool m_watchGaps;   // a clock reading a message: only where the figure is wanted
    std::atomic<std::uint64_t> m_count{0};
};

// The input port, noting its first drop.
class WatchedPort : public LMidiPortInput {
public:
    using LMidiPortInput::LMidiPortInput;
    void OnOverrun() override
    {
        firstDrop.Note();
        driverThread.Note();
    }

    FirstTime firstDrop;
    NotingThread driverThread;   // known from its first drop on
};

// A virtual device feeding the program's input port, with the handler
// installed; paced at bytesPerSecond when given, as a wire would carry them
// (and then the MIDI-in thread's gaps watched).
class Receiver {
public:
    explicit Receiver(double bytesPerSecond = 0) : m_handler(bytesPerSecond > 0)
    {
        ResetWholeModel();
        m_device.SetPace(bytesPerSecond);
        m_added = VirtualMidiDevice::Add(m_device, kInName, nullptr);
        GetMidiInDevices().Refresh();
        m_port.SetHandler(&m_handler, -1);
        m_open = m_added && m_port.Open(GetMidiInDevices().Find(kInName));
    }
    ~Receiver()
    {
        m_port.Close();
        VirtualMidiDevice::Remove(m_device);
        GetMidiInDevices().Refresh();
    }

    bool IsOpen() const { return m_open; }
    unsigned Dropped() const { return m_port.GetDroppedCount(); }
    bool Deliver(const Bytes& m) { return m_device.Deliver(m.data(), m.size()); }
    std::uint64_t Handled() const { return m_handler.Count(); }
    // Between bursts, before the next one is sent at the time given.
    void Arm(std::int64_t at)
    {
        m_handler.gaps.Arm(at);
        m_port.firstDrop.Arm();
    }
    std::int64_t FirstHandledAt() const { return m_handler.gaps.first.At(); }
    // The longest the MIDI-in thread handled nothing since Arm.
    double LongestGapMs() const { return m_handler.gaps.LongestMs(); }
    double MidiInWaitedToRunMs() const { return m_handler.gaps.thread.WaitedToRunMs(); }
    double DriverWaitedToRunMs() const { return m_port.driverThread.WaitedToRunMs(); }
    std::int64_t FirstDropAt() const { return m_port.firstDrop.At(); }

    // Sends the messages and waits until the MIDI-in thread has handled all of them.
    bool Send(const std::vector<Bytes>& messages)
    {
        const std::uint64_t start = m_handler.Count();
        std::uint64_t sent = 0;
        for (const Bytes& m : messages) {
            if (sent - (m_handler.Count() - start) >= kWindow &&
                !bench::WaitFor([&] { return sent - (m_handler.Count() - start) < kWindow; }))
                return false;
            if (!m_device.Deliver(m.data(), m.size()))
                return false;
            ++sent;
        }
        return bench::WaitFor([&] { return m_handler.Count() - start >= sent; });
    }

private:
    VirtualMidiDevice m_device;
    CountingHandler m_handler;
    WatchedPort m_port{kBuffers};
    bool m_added = false;
    bool m_open = false;
};

// Allocations on every thread while a loop runs, per message (or dump) taken in.
class AllocationCount {
public:
    AllocationCount() : m_start(bench::AllocationsSoFar()) {}
    void Report(benchmark::State& state, const char* name, double perIteration) const
    {
        const double n = static_cast<double>(bench::AllocationsSoFar() - m_start);
        if (state.iterations() > 0 && perIteration > 0)
            state.counters[name] = n / (static_cast<double>(state.iterations()) * perIteration);
    }

private:
    std::uint64_t m_start;
};

double AverageSize(const std::vector<Bytes>& messages)
{
    double n = 0;
    for (const Bytes& m : messages)
        n += static_cast<double>(m.size());
    return messages.empty() ? 0 : n / static_cast<double>(messages.size());
}

// Ten rounds over the 48 tracks, each a pan and a level data set; the values
// alternate between two sets so that every data set changes the model.
std::vector<Bytes> TrackDataSets(int set)
{
    std::vector<Bytes> out;
    for (int round = 0; round < 10; ++round)
        for (int t = 0; t < RCDR_TRACKS; ++t) {
            const int v = ((round + set) % 2) ? 20 : -20;
            out.push_back(bench::ParameterDataSet(MakeTrkID(TRK_PAN, t), v));
            out.push_back(bench::ParameterDataSet(MakeTrkID(TRK_LEVEL, t), -100 + v));
        }
    return out;
}

void BM_ReceiveTrackDataSets(benchmark::State& state)
{
    Receiver rx;
    if (!rx.IsOpen()) {
        state.SkipWithError("input port did not open");
        return;
    }
    RcdrModelSet(RcdrModelAreas(), PRMID_ST_REC_STATE, 0);  // no edit lock
    const std::vector<Bytes> streams[2] = {TrackDataSets(0), TrackDataSets(1)};
    const PrmID last = MakeTrkID(TRK_LEVEL, RCDR_TRACKS - 1);
    int which = 0;
    const AllocationCount allocations;
    const bench::LoopClock clock;
    for (auto _ : state) {
        if (!rx.Send(streams[which])) {
            state.SkipWithError("the MIDI-in thread fell behind");
            break;
        }
        // The last value is in the model.
        const int expected = ((9 + which) % 2) ? -80 : -120;
        if (GetRcvPrmRW().GetValue(last) != expected) {
            state.SkipWithError("the last value did not arrive");
            break;
        }
        which ^= 1;
    }
    const double perIteration = static_cast<double>(streams[0].size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(perIteration));
    bench::SetWireRatios(state, clock, AverageSize(streams[0]), perIteration);
    allocations.Report(state, "allocs_per_set", perIteration);
    state.counters["bytes_per_set"] = AverageSize(streams[0]);
}
BENCHMARK(BM_ReceiveTrackDataSets)->UseRealTime()->Unit(benchmark::kMillisecond);

// One meter message: the 48 tracks and the monitor pair from 08 00 01 00.
Bytes MeterMessage(int frame)
{
    const std::uint8_t address[4] = {0x08, 0x00, 0x01, 0x00};
    Bytes data;
    for (int i = 0; i < RCDR_TRACKS + 2; ++i) {
        const int v = (i * 331 + frame * 977) % 16384;
        data.push_back(static_cast<std::uint8_t>(v >> 7));
        data.push_back(static_cast<std::uint8_t>(v & 0x7F));
    }
    return bench::DataSet(address, data);
}

class MeterListener : public CLvMeterListener {};

void BM_ReceiveMeters(benchmark::State& state)
{
    Receiver rx;
    if (!rx.IsOpen()) {
        state.SkipWithError("input port did not open");
        return;
    }
    // Every meter shown, so each level raises its bar, peak and clip as on screen.
    std::vector<std::unique_ptr<MeterListener>> listeners;
    for (int i = 0; i < RCDR_TRACKS + 2; ++i) {
        listeners.push_back(std::make_unique<MeterListener>());
        listeners.back()->Attach(GetLevelMeterManager().GetMeter(i));
    }
    std::vector<Bytes> frames;
    for (int f = 0; f < 200; ++f)
        frames.push_back(MeterMessage(f));
    const AllocationCount allocations;
    const bench::LoopClock clock;
    for (auto _ : state) {
        if (!rx.Send(frames)) {
            state.SkipWithError("the MIDI-in thread fell behind");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames.size()));
    bench::SetWireRatios(state, clock, AverageSize(frames), static_cast<double>(frames.size()));
    allocations.Report(state, "allocs_per_msg", static_cast<double>(frames.size()));
    state.counters["bytes_per_msg"] = AverageSize(frames);
    listeners.clear();
    GetLevelMeterManager().ResetAll();
}
BENCHMARK(BM_ReceiveMeters)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- dumps ----

// The dumps of the simulated unit's power-on memory, as it sends them (F0 .. F7):
// packets of at most firstGroups / laterGroups groups of 8 (0: as large as fit).
std::vector<Bytes> UnitDumps(std::initializer_list<std::uint8_t> types, int firstGroups = 0, int laterGroups = 0)
{
    std::vector<Bytes> sent;
    SimRecorder unit;
    unit.SetSender([&](const SimBytes& m) { sent.push_back(m); });
    unit.SetText(SimMap::kProject, 0, 0, "Bench Project", 16);
    unit.SetText(SimMap::kSong, 0, 0, "Bench Song", 16);
    if (firstGroups > 0)
        unit.SetDumpGroups(firstGroups, laterGroups);
    for (std::uint8_t type : types)
        unit.SendDump(type, 0);
    return sent;
}

std::vector<Bytes> UnitDump(std::uint8_t type)
{
    return UnitDumps({type});
}

std::size_t TotalSize(const std::vector<Bytes>& messages)
{
    std::size_t n = 0;
    for (const Bytes& m : messages)
        n += m.size();
    return n;
}

// Dumps a receive-dump iteration sends back to back, as the unit sends them
// when asked for several (at most 64 messages in flight, as for the others).
constexpr int kDumpsInARow = 8;

// Through the input path: the MIDI-in thread reassembles, the list worker decodes into the model.
void BM_ReceiveDump(benchmark::State& state)
{
    const auto type = static_cast<std::uint8_t>(state.range(0));
    const std::vector<Bytes> dump = UnitDump(type);
    std::vector<Bytes> dumps;
    for (int i = 0; i < kDumpsInARow; ++i)
        dumps.insert(dumps.end(), dump.begin(), dump.end());
    Receiver rx;
    CLibMsgManager& worker = GetLibMsgManager();
    if (!rx.IsOpen() || !worker.Start()) {
        state.SkipWithError("input port or list worker did not start");
        return;
    }
    const AllocationCount allocations;
    const bench::LoopClock clock;
    for (auto _ : state) {
        const unsigned before = worker.GetTasksRun();
        if (!rx.Send(dumps) || !bench::WaitFor([&] { return worker.GetTasksRun() - before >= kDumpsInARow; })) {
            state.SkipWithError("the dumps were not decoded");
            break;
        }
    }
    const double bytes = static_cast<double>(TotalSize(dump));
    bench::SetWireRatios(state, clock, bytes, kDumpsInARow);
    // A dump makes its reassembly and decode objects: counted per dump, not per packet.
    allocations.Report(state, "allocs_per_dump", kDumpsInARow);
    state.SetBytesProcessed(state.iterations() * kDumpsInARow * static_cast<std::int64_t>(bytes));
    state.counters["packets"] = static_cast<double>(dump.size());
    state.counters["dump_bytes"] = bytes;
    worker.Stop();
}
BENCHMARK(BM_ReceiveDump)
    ->ArgName("type")
    ->Arg(SimDump::kSystem)
    ->Arg(SimDump::kProject)
    ->Arg(SimDump::kSong)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Latency: one message alone, from its first byte delivered to its effect in
// the model (0: a track-parameter data set; 16: the system dump, decoded by
// the list worker). Nothing else is in flight, so waiting to batch shows here.
void BM_ReceiveLatency(benchmark::State& state)
{
    const int what = static_cast<int>(state.range(0));
    Receiver rx;
    CLibMsgManager& worker = GetLibMsgManager();
    if (!rx.IsOpen() || (what != 0 && !worker.Start())) {
        state.SkipWithError("input port or list worker did not start");
        return;
    }
    RcdrModelSet(RcdrModelAreas(), PRMID_ST_REC_STATE, 0);
    const PrmID id = MakeTrkID(TRK_PAN, 7);
    const std::vector<Bytes> sets[2] = {{bench::ParameterDataSet(id, 20)}, {bench::ParameterDataSet(id, -20)}};
    const std::vector<Bytes> dump = UnitDump(SimDump::kSystem);
    int which = 0;
    for (auto _ : state) {
        bool arrived;
        if (what == 0) {
            const int expected = which ? -20 : 20;
            arrived = rx.Send(sets[which]) && GetRcvPrmRW().GetValue(id) == expected;
            which ^= 1;
        } else {
            const unsigned before = worker.GetTasksRun();
            arrived = rx.Send(dump) && bench::WaitFor([&] { return worker.GetTasksRun() > before; });
        }
        if (!arrived) {
            state.SkipWithError("the message did not arrive");
            break;
        }
    }
    if (what != 0)
        worker.Stop();
}
BENCHMARK(BM_ReceiveLatency)->ArgName("type")->Arg(0)->Arg(SimDump::kSystem)->UseRealTime()->Unit(
    benchmark::kMicrosecond);

// The connect-time dumps (system, project, song) cut into packets of 32 data
// bytes, all sent at once over a wire at the USB full-speed pace, with
// busy_cores:1 while a thread of this program computes on every core: the
// burst is more messages than the port has buffers, so it arrives whole only
// when the input keeps up with the wire. Counts the bursts that arrived whole
// and the messages lost, and what the bursts that lost messages had in
// common: in how many the MIDI-in thread had handled nothing of the burst
// when the first message found every buffer still waiting for it, and the
// longest time the MIDI-in thread handled nothing during a burst (from its
// start), in whole bursts and in the others.
void BM_ReceivePacedConnectDumps(benchmark::State& state)
{
    const std::vector<Bytes> burst = UnitDumps({SimDump::kSystem, SimDump::kProject, SimDump::kSong}, 2, 4);
    Receiver rx(bench::kUsbBytesPerSecond);
    CLibMsgManager& worker = GetLibMsgManager();
    if (!rx.IsOpen() || !worker.Start()) {
        state.SkipWithError("input port or list worker did not start");
        return;
    }
    std::unique_ptr<bench::BusyCores> load;
    if (state.range(0) != 0)
        load = std::make_unique<bench::BusyCores>();
    std::uint64_t whole = 0, lost = 0, lossy = 0, lossyUnstarted = 0;
    double wholeGapMax = 0;
    std::vector<double> lossyGaps, lossyWaits, lossyDriverWaits;
    for (auto _ : state) {
        const unsigned dropped = rx.Dropped();
        const std::uint64_t handled = rx.Handled();
        const unsigned before = worker.GetTasksRun();
        const double waitedBefore = rx.MidiInWaitedToRunMs();
        const double driverWaitedBefore = rx.DriverWaitedToRunMs();
        rx.Arm(NowNs());
        bool delivered = true;
        for (const Bytes& m : burst)
            delivered = rx.Deliver(m) && delivered;
        // Received or dropped, every message is accounted for.
        if (!delivered || !VirtualMidiDevice::WaitIdle() ||
            !bench::WaitFor([&] { return rx.Handled() - handled + (rx.Dropped() - dropped) >= burst.size(); })) {
            state.SkipWithError("the burst did not arrive");
            break;
        }
        const unsigned n = rx.Dropped() - dropped;
        lost += n;
        if (n > 0) {
            ++lossy;
            lossyGaps.push_back(rx.LongestGapMs());
            lossyWaits.push_back(rx.MidiInWaitedToRunMs() - waitedBefore);
            if (driverWaitedBefore > 0)
                lossyDriverWaits.push_back(rx.DriverWaitedToRunMs() - driverWaitedBefore);
            const std::int64_t firstHandled = rx.FirstHandledAt();
            if (firstHandled == 0 || firstHandled > rx.FirstDropAt())
                ++lossyUnstarted;
        } else {
            wholeGapMax = std::max(wholeGapMax, rx.LongestGapMs());
        }
        // A whole burst completes its three dumps.
        if (n == 0 && bench::WaitFor([&] { return worker.GetTasksRun() - before >= 3; }))
            ++whole;
    }
    const double bursts = static_cast<double>(state.iterations());
    state.counters["messages"] = static_cast<double>(burst.size());
    state.counters["wire_ms"] = static_cast<double>(TotalSize(burst)) / bench::kUsbBytesPerSecond * 1000.0;
    state.counters["whole"] = bursts > 0 ? static_cast<double>(whole) / bursts : 0;
    state.counters["lost_per_burst"] = bursts > 0 ? static_cast<double>(lost) / bursts : 0;
    std::sort(lossyGaps.begin(), lossyGaps.end());
    state.counters["lossy_unstarted"] = lossy > 0 ? static_cast<double>(lossyUnstarted) / static_cast<double>(lossy) : 0;
    state.counters["gap_ms_whole_max"] = wholeGapMax;
    state.counters["gap_ms_lossy_min"] = lossyGaps.empty() ? 0 : lossyGaps.front();
    state.counters["gap_ms_lossy_median"] = lossyGaps.empty() ? 0 : lossyGaps[lossyGaps.size() / 2];
    std::sort(lossyWaits.begin(), lossyWaits.end());
    state.counters["wait_ms_lossy_min"] = lossyWaits.empty() ? 0 : lossyWaits.front();
    state.counters["wait_ms_lossy_median"] = lossyWaits.empty() ? 0 : lossyWaits[lossyWaits.size() / 2];
    std::sort(lossyDriverWaits.begin(), lossyDriverWaits.end());
    state.counters["driver_wait_ms_lossy_median"] =
        lossyDriverWaits.empty() ? 0 : lossyDriverWaits[lossyDriverWaits.size() / 2];
    worker.Stop();
}
BENCHMARK(BM_ReceivePacedConnectDumps)->ArgName("busy_cores")->Arg(0)->Arg(1)->UseRealTime()->Unit(
    benchmark::kMillisecond);

// Reassembly and decode alone, on this thread: the packets' data to a receiver, the completed dump run.
void BM_DumpReassembleDecode(benchmark::State& state)
{
    const auto type = static_cast<std::uint8_t>(state.range(0));
    const std::vector<Bytes> dump = UnitDump(type);
    CLibMsgReceiver receiver;
    const bench::LoopClock clock;
    for (auto _ : state) {
        std::unique_ptr<CLibMsgParserHelm> done;
        for (const Bytes& m : dump) {
            // F0 41 dev 00 00 57 12 a0 a1 a2 a3 data sum F7
            const std::uint32_t address = PackExAddress(m[7], m[8], m[9], m[10]);
            done = receiver.AddPacket(address, m.data() + 11, static_cast<int>(m.size()) - 13);
        }
        if (!done) {
            state.SkipWithError("the dump did not complete");
            break;
        }
        done->Run();
    }
    const double bytes = static_cast<double>(TotalSize(dump));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    bench::SetWireRatios(state, clock, bytes, 1);
    state.counters["dump_bytes"] = bytes;
}
BENCHMARK(BM_DumpReassembleDecode)
    ->ArgName("type")
    ->Arg(SimDump::kSystem)
    ->Arg(SimDump::kProject)
    ->Arg(SimDump::kSong)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
