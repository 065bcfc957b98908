// Shared by the benchmarks: the reference rates the figures are compared
// with, the counters that print those ratios, and the messages of the unit.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "recorder/MidiExGetter.h"
#include "recorder/MidiExValue.h"
#include "recorder/PrmID.h"

namespace bench {

using Bytes = std::vector<std::uint8_t>;

// What the unit can send at most: a DIN MIDI cable (31,250 baud, 10 bits a
// byte) and, roughly, USB full speed.
constexpr double kDinBytesPerSecond = 3125.0;
constexpr double kUsbBytesPerSecond = 1.0e6;
// The UI heartbeat.
constexpr double kTickPeriodSeconds = 0.010;

// Wall time of a benchmark's loop, for the ratios below (the library's own
// rate counters would print them "per second").
class LoopClock {
public:
    LoopClock() : m_start(std::chrono::steady_clock::now()) {}
    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

// How many times the wire rate the program takes messages in: above 1 it keeps up.
// `messageBytes` bytes per message (framing included), `messages` per iteration.
inline void SetWireRatios(benchmark::State& state, const LoopClock& clock, double messageBytes, double messages)
{
    const double seconds = clock.Seconds();
    if (seconds <= 0 || state.iterations() == 0)
        return;
    const double rate = messageBytes * messages * static_cast<double>(state.iterations()) / seconds;
    state.counters["x_DIN"] = rate / kDinBytesPerSecond;
    state.counters["x_USB"] = rate / kUsbBytesPerSecond;
}

// Share of the 10 ms period one iteration takes: below 1 it fits.
inline void SetTickRatio(benchmark::State& state, const LoopClock& clock)
{
    if (state.iterations() == 0)
        return;
    state.counters["of_10ms"] = clock.Seconds() / static_cast<double>(state.iterations()) / kTickPeriodSeconds;
}

// A maker data set, F0 .. F7, from the unit (device 10).
inline Bytes DataSet(const std::uint8_t address[4], const Bytes& data)
{
    Bytes m;
    m.reserve(data.size() + 13);
    for (std::uint8_t b : {std::uint8_t{0xF0}, std::uint8_t{0x41}, std::uint8_t{0x10}, std::uint8_t{0x00},
                           std::uint8_t{0x00}, std::uint8_t{0x57}, std::uint8_t{0x12}, address[0], address[1],
                           address[2], address[3]})
        m.push_back(b);
    for (std::uint8_t b : data)
        m.push_back(b);
    unsigned sum = 0;
    for (size_t i = 7; i < m.size(); ++i)
        sum += m[i];
    m.push_back(static_cast<std::uint8_t>((0u - sum) & 0x7F));
    m.push_back(0xF7);
    return m;
}

// The data set that carries one parameter's value, coded as the unit codes it.
inline Bytes ParameterDataSet(PrmID id, int value)
{
    std::uint32_t address = 0;
    int coding = 0;
    const int size = GetPrmExAddress(id, &address, &coding);
    if (size <= 0)
        return {};
    std::uint8_t a[4];
    SplitExAddress(address, a);
    Bytes field(static_cast<size_t>(size));
    WriteExField(EncodeExValue(value, coding), size, field.data());
    return DataSet(a, field);
}

// Allocations made so far by every thread of the program (operator new).
std::uint64_t AllocationsSoFar();

// Keeps every core busy with arithmetic while it lives: other work loading
// the machine.
class BusyCores {
public:
    BusyCores()
    {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            m_threads.emplace_back([this] {
                volatile std::uint64_t x = 1;
                while (!m_stop.load(std::memory_order_relaxed))
                    for (int k = 0; k < 1000; ++k)
                        x = x * 6364136223846793005ull + 1442695040888963407ull;
            });
    }
    ~BusyCores()
    {
        m_stop.store(true, std::memory_order_relaxed);
        for (std::thread& t : m_threads)
            t.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// Bounded wait for another thread; false on time-out.
template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace bench
