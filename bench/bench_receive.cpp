// The receive path: what the unit sends, through the whole input path (a
// virtual device's driver thread, the input port's callback, the MIDI-in
// thread, the parse, the dispatch and the guarded set into the model), and
// the dumps' reassembly and decode.
//
// Each figure is also printed as a ratio to what the wire can carry: x_DIN
// against a DIN cable's 3,125 bytes per second, x_USB against about 1 MB per
// second over USB full speed. Above 1 the program keeps up with the unit.
#include <atomic>
#include <cstdint>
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

// The online handler, counting the messages it has handled.
class CountingHandler : public CMidiHandlerOstrel {
public:
    bool OnSysEx(LMidiPacketSysEx& packet) override
    {
        CMidiHandlerOstrel::OnSysEx(packet);
        m_count.fetch_add(1, std::memory_order_release);
        return true;
    }
    std::uint64_t Count() const { return m_count.load(std::memory_order_acquire); }

private:
    std::atomic<std::uint64_t> m_count{0};
};

// A virtual device feeding the program's input port, with the handler installed.
class Receiver {
public:
    Receiver()
    {
        ResetWholeModel();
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
    LMidiPortInput m_port{kBuffers};
    bool m_added = false;
    bool m_open = false;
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
    const bench::LoopClock clock;
    for (auto _ : state) {
        if (!rx.Send(frames)) {
            state.SkipWithError("the MIDI-in thread fell behind");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames.size()));
    bench::SetWireRatios(state, clock, AverageSize(frames), static_cast<double>(frames.size()));
    state.counters["bytes_per_msg"] = AverageSize(frames);
    listeners.clear();
    GetLevelMeterManager().ResetAll();
}
BENCHMARK(BM_ReceiveMeters)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- dumps ----

// The dumps of the simulated unit's power-on memory, as it sends them (F0 .. F7).
std::vector<Bytes> UnitDump(std::uint8_t type)
{
    std::vector<Bytes> sent;
    SimRecorder unit;
    unit.SetSender([&](const SimBytes& m) { sent.push_back(m); });
    unit.SetText(SimMap::kProject, 0, 0, "Bench Project", 16);
    unit.SetText(SimMap::kSong, 0, 0, "Bench Song", 16);
    unit.SendDump(type, 0);
    return sent;
}

std::size_t TotalSize(const std::vector<Bytes>& messages)
{
    std::size_t n = 0;
    for (const Bytes& m : messages)
        n += m.size();
    return n;
}

// Through the input path: the MIDI-in thread reassembles, the list worker decodes into the model.
void BM_ReceiveDump(benchmark::State& state)
{
    const auto type = static_cast<std::uint8_t>(state.range(0));
    const std::vector<Bytes> dump = UnitDump(type);
    Receiver rx;
    CLibMsgManager& worker = GetLibMsgManager();
    if (!rx.IsOpen() || !worker.Start()) {
        state.SkipWithError("input port or list worker did not start");
        return;
    }
    const bench::LoopClock clock;
    for (auto _ : state) {
        const unsigned before = worker.GetTasksRun();
        if (!rx.Send(dump) || !bench::WaitFor([&] { return worker.GetTasksRun() > before; })) {
            state.SkipWithError("the dump was not decoded");
            break;
        }
    }
    const double bytes = static_cast<double>(TotalSize(dump));
    bench::SetWireRatios(state, clock, bytes, 1);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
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
