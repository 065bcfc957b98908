// Shared by the MIDI transport tests: a handler that records what the MIDI-in
// thread delivers, a gate to hold that thread, and virtual devices found in
// the program's device lists.
#pragma once

#include "midi/LMidiDevice.h"
#include "midi/LMidiPacket.h"
#include "platform/virtual_midi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace miditest {

using Bytes = std::vector<BYTE>;
constexpr auto kWait = std::chrono::seconds(10);

// One delivered packet, flattened for comparison.
struct Event {
    Event(std::string k = "", int ch = -1, int a_ = -1, int b_ = -1, int c_ = -1)
        : kind(std::move(k)), channel(ch), a(a_), b(b_), c(c_)
    {
    }
    std::string kind;
    int channel = -1;
    int a = -1, b = -1, c = -1;
    Bytes body;
    bool operator==(const Event& o) const
    {
        return kind == o.kind && channel == o.channel && a == o.a && b == o.b && c == o.c && body == o.body;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Event& e)
{
    os << e.kind << " ch" << e.channel << " " << e.a << "," << e.b << "," << e.c << " body[" << e.body.size() << "]";
    return os;
}

// Reads the whole body through the packet's stream, as a receiver would.
inline Bytes ReadBody(LMidiPacketSysEx& packet)
{
    LDataStream& s = packet.GetStream();
    Bytes out;
    s.Open();
    const ULONG size = s.GetSize();
    out.resize(size);
    if (size)
        s.Read(out.data(), size);
    s.Close();
    return out;
}

class RecordingHandler : public LMidiHandler {
public:
    bool OnSysEx(LMidiPacketSysEx& packet) override
    {
        Event e{"sysex"};
        e.body = ReadBody(packet);
        // A body must end where it says: one more byte is never there.
        BYTE extra;
        e.a = packet.GetStream().ReadRaw(&extra, 1) == 0 ? 0 : 1;
        if (onSysEx)
            onSysEx();
        Add(e);
        return true;
    }
    bool OnBender(const LMidiPacketBender& p) override { return Add({"bend", p.GetChannel(), p.GetValue()}); }
    bool OnCAF(const LMidiPacketCAF& p) override { return Add({"caf", p.GetChannel(), p.GetPressure()}); }
    bool OnPCHG(const LMidiPacketPCHG& p) override
    {
        return Add({"pchg", p.GetChannel(), p.GetProgram(), p.GetBankMSB(), p.GetBankLSB()});
    }
    bool OnCCHG(const LMidiPacketCCHG& p) override { return Add({"cchg", p.GetChannel(), p.GetController(), p.GetValue()}); }
    bool OnPAF(const LMidiPacketPAF& p) override { return Add({"paf", p.GetChannel(), p.GetNote(), p.GetPressure()}); }
    bool OnNoteOn(const LMidiPacketNoteOn& p) override { return Add({"on", p.GetChannel(), p.GetNote(), p.GetVelocity()}); }
    bool OnNoteOff(const LMidiPacketNoteOff& p) override
    {
        return Add({"off", p.GetChannel(), p.GetNote(), p.GetVelocity()});
    }
    void ResetChannel(int channel) override
    {
        std::lock_guard<std::mutex> lock(m_);
        resets.push_back(channel);
    }

    // Waits (bounded) until at least n events arrived.
    bool WaitCount(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, kWait, [&] { return events_.size() >= n; });
    }
    std::vector<Event> Events()
    {
        std::lock_guard<std::mutex> lock(m_);
        return events_;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_);
        return events_.size();
    }

    std::function<void()> onSysEx;   // runs on the MIDI-in thread before recording
    std::vector<int> resets;

private:
    bool Add(const Event& e)
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            events_.push_back(e);
        }
        cv_.notify_all();
        return true;
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Event> events_;
};

// Holds the MIDI-in thread inside a handler until opened.
class Gate {
public:
    // On the MIDI-in thread.
    void Hold()
    {
        std::unique_lock<std::mutex> lock(m_);
        held_ = true;
        cv_.notify_all();
        cv_.wait_for(lock, kWait, [&] { return open_; });
    }
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, kWait, [&] { return held_; });
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool held_ = false;
    bool open_ = false;
};

// A virtual device whose output records what the program sends and, with
// echo on, plays it back into the device's input.
class EchoDevice : public VirtualMidiDevice {
public:
    ~EchoDevice() override { Remove(*this); }

    void OnReceive(const BYTE* data, size_t len) override
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            received_.emplace_back(data, data + len);
        }
        cv_.notify_all();
        if (echo)
            Deliver(data, len);
    }
    bool WaitReceived(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, kWait, [&] { return received_.size() >= n; });
    }
    std::vector<Bytes> Received()
    {
        std::lock_guard<std::mutex> lock(m_);
        return received_;
    }

    bool echo = false;

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Bytes> received_;
};

// Refreshes both lists and finds the devices by name.
inline LMidiDevice* FindIn(const char* name)
{
    GetMidiInDevices().Refresh();
    return GetMidiInDevices().Find(name);
}
inline LMidiDevice* FindOut(const char* name)
{
    GetMidiOutDevices().Refresh();
    return GetMidiOutDevices().Find(name);
}

// Bounded wait for a condition that another thread makes true.
template <class Pred>
bool Eventually(Pred pred)
{
    const auto end = std::chrono::steady_clock::now() + kWait;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// What a handler or a virtual device may do: take the device lock. True
// when it got it within the bounded wait (then it has let it go again).
inline bool TakeDeviceLockWithinWait()
{
    const auto end = std::chrono::steady_clock::now() + kWait;
    while (!GetMidiDeviceLock().try_lock()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    GetMidiDeviceLock().unlock();
    return true;
}

inline Bytes SysEx(size_t bodyLen, BYTE seed = 0)
{
    Bytes m{0xF0};
    for (size_t i = 0; i < bodyLen; ++i)
        m.push_back(static_cast<BYTE>((seed + i) & 0x7F));
    m.push_back(0xF7);
    return m;
}

inline Bytes BodyOf(const Bytes& message)
{
    return Bytes(message.begin() + 1, message.end() - 1);
}

}  // namespace miditest
