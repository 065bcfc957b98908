// Shared by the unit-discovery tests: simulated units on virtual ports, the
// headless main window on the test clock, and waits that let the checker
// threads catch up with simulated time.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "foundation/LMutex.h"
#include "midi/LMidiPortInput.h"
#include "platform/testclock.h"
#include "platform/virtual_midi.h"
#include "recorder/AurenDevice.h"
#include "tests/support/HeadlessMainWnd.h"
#include "tests/support/SimRecorderDevice.h"

namespace disctest {

constexpr DWORD kWaitMs = 10000;

// Seven name bytes unique to this process, ending in a blank: test processes
// running side by side must not meet on each other's device locks.
inline std::string UnitName(char tag)
{
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned v = static_cast<unsigned>(::getpid());
    std::string s(1, tag);
    for (int i = 0; i < 5; ++i, v /= 36)
        s += digits[v % 36];
    return s + " ";
}

inline std::string UnitText(const std::string& name)
{
    return "Ostrel (" + name + ")";
}

inline std::string LockName(const std::string& name)
{
    return "Ostrel Helm : Device Lock : " + UnitText(name);
}

// "Ostrel Auren MIDI <n> IN" / "... OUT".
inline std::string InName(int n)
{
    return "Ostrel Auren MIDI " + std::to_string(n) + " IN";
}
inline std::string OutName(int n)
{
    return "Ostrel Auren MIDI " + std::to_string(n) + " OUT";
}

struct SimUnit {
    SimRecorder unit;
    SimRecorderDevice device{unit};
    std::string inName;
};

// Bounded wait for something another thread makes true, without pumping the
// main window.
template <class Pred>
bool Eventually(Pred pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A port of its own through which a message follows everything the MIDI-in
// thread has queued: when it arrives, the thread has handled all before it.
class MidiInSync : public VirtualMidiDevice, private LMidiHandler {
public:
    static constexpr const char* kName = "disctest sync";

    MidiInSync()
    {
        EXPECT_TRUE(Add(*this, kName, nullptr));
        GetMidiInDevices().Refresh();
        m_port.SetHandler(this, -1);
        EXPECT_TRUE(m_port.Open(GetMidiInDevices().Find(kName)));
    }
    ~MidiInSync() override
    {
        m_port.Close();
        Remove(*this);
    }

    bool Sync()
    {
        const int before = m_count.load();
        if (!Deliver({0xF0, 0x7D, 0x00, 0xF7}))
            return false;
        return Eventually([&] { return m_count.load() > before; });
    }

private:
    bool OnSysEx(LMidiPacketSysEx&) override
    {
        ++m_count;
        return true;
    }

    std::atomic<int> m_count{0};
    LMidiPortInput m_port{4};
};

class DiscoveryTest : public ::testing::Test {
protected:
    DiscoveryTest() { PlatformUseTestClock(true); }
    ~DiscoveryTest() override
    {
        GetAurenDeviceManager().SetConnection(nullptr);
        wnd.reset();   // deletes the checkers before their devices go
        units.clear();
        m_sync.reset();
        PlatformUseTestClock(false);
    }

    SimUnit& AddUnit(const std::string& name, const std::string& in, const std::string& out,
                     const SimFaults& faults = {})
    {
        units.push_back(std::make_unique<SimUnit>());
        SimUnit& u = *units.back();
        u.unit.SetUnitName(name);
        u.unit.SetFaults(faults);
        u.inName = in;
        EXPECT_TRUE(u.device.Plug(in, out));
        return u;
    }
    SimUnit& AddUnit(int port, const std::string& name, const SimFaults& faults = {})
    {
        return AddUnit(name, InName(port), OutName(port), faults);
    }

    // The window starts; its start-up scan runs on the third tick.
    void Start(HeadlessMainWndSteps steps = DefaultHeadlessSteps())
    {
        wnd = std::make_unique<HeadlessMainWnd>(std::move(steps));
        Run(30);
        ASSERT_EQ(wnd->ScanCount(), 1);
    }

    // Nothing moves any more until the clock does: every checker thread has
    // handled what it was sent, every MIDI message in flight has arrived and
    // the MIDI-in thread has passed on what it received.
    void Settle()
    {
        for (int round = 0; round < 1000; ++round) {
            const auto before = Snapshot();
            WaitCheckersIdle();
            ASSERT_TRUE(VirtualMidiDevice::WaitIdle(kWaitMs));
            ASSERT_TRUE(m_sync->Sync());
            WaitCheckersIdle();
            ASSERT_TRUE(VirtualMidiDevice::WaitIdle(kWaitMs));
            if (Snapshot() == before)
                return;
        }
        FAIL() << "never settled";
    }

    // Simulated time in window ticks, the checkers keeping up after each.
    void Run(DWORD ms)
    {
        for (DWORD t = 0; t < ms; t += HeadlessMainWnd::kTimerMs) {
            PlatformAdvanceClock(HeadlessMainWnd::kTimerMs);
            Settle();
        }
    }

    static CAurenDevChecker* Checker(const std::string& inName)
    {
        return GetAurenDeviceManager().Find(inName.c_str());
    }

    static std::vector<LONG> States()
    {
        std::vector<LONG> out;
        LObjLinkerAnchor& list = GetAurenDeviceManager().GetCheckers();
        for (LObjLinkerNode* p = list.GetHead(); p; p = p->GetNext())
            out.push_back(LObjLinker<CAurenDevChecker>::FromNode(p)->GetState());
        return out;
    }

    // Pumps the window until every checker is found (and stopped by the poll).
    bool AllFound()
    {
        return wnd->PumpUntil([] {
            LObjLinkerAnchor& list = GetAurenDeviceManager().GetCheckers();
            for (LObjLinkerNode* p = list.GetHead(); p; p = p->GetNext()) {
                CAurenDevChecker* c = LObjLinker<CAurenDevChecker>::FromNode(p);
                if (c->GetState() != DEVCHK_FOUND || c->IsRunning())
                    return false;
            }
            return true;
        });
    }

    std::vector<std::unique_ptr<SimUnit>> units;
    std::unique_ptr<HeadlessMainWnd> wnd;

private:
    void WaitCheckersIdle()
    {
        LObjLinkerAnchor& list = GetAurenDeviceManager().GetCheckers();
        for (LObjLinkerNode* p = list.GetHead(); p; p = p->GetNext())
            ASSERT_TRUE(LObjLinker<CAurenDevChecker>::FromNode(p)->WaitThreadIdle(kWaitMs));
    }
    std::pair<std::vector<LONG>, size_t> Snapshot() const
    {
        size_t traffic = 0;
        for (const auto& u : units)
            traffic += u->unit.ReceivedCount() + u->unit.Sent().size() + u->unit.HeldCount();
        return {States(), traffic};
    }

    std::unique_ptr<MidiInSync> m_sync = std::make_unique<MidiInSync>();
};

}  // namespace disctest
