// Shared by the online-manager tests: a simulated unit found by the checkers,
// the headless main window with the online manager's steps, and ways to wait
// for the MIDI-in thread and the list worker.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "midi/LMidiPortInput.h"
#include "midi/LMidiPortOutput.h"
#include "recorder/LEDBlink.h"
#include "recorder/LibMsgManager.h"
#include "recorder/LibMsgParser.h"
#include "recorder/TransportCtrl.h"
#include "recorder/MidiExGetter.h"
#include "recorder/MidiExValue.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/recorder/discovery_test_util.h"

namespace onlinetest {

using namespace disctest;

// Counts the online-state changes it is told of, with the state each time.
class StateRecorder : public COnlineStateListener {
public:
    void OnOnlineStateChanged() override
    {
        states.push_back(GetOnlineManager().GetState());
        if (onChange)
            onChange();
    }
    std::vector<LONG> states;
    std::function<void()> onChange;
};

inline std::vector<std::string> HexOfAll(const std::vector<SimMessage>& messages)
{
    std::vector<std::string> out;
    for (const SimMessage& m : messages)
        out.push_back(SimHexString(m.bytes));
    return out;
}

inline std::vector<SimMessage> WithoutKind(const std::vector<SimMessage>& in, SimMsgKind kind)
{
    std::vector<SimMessage> out;
    for (const SimMessage& m : in)
        if (m.kind != kind)
            out.push_back(m);
    return out;
}

// The unit address and field size of a parameter.
inline int UnitField(PrmID id, std::uint32_t* address, int* coding)
{
    return GetPrmExAddress(id, address, coding);
}

// A no-op dump run through the list worker: once it is gone, everything queued before it has run.
class WorkerSentinel : public CLibMsgParserHelm {
public:
    explicit WorkerSentinel(std::atomic<bool>& done) : m_done(done) {}
    ~WorkerSentinel() override { m_done.store(true); }

private:
    std::atomic<bool>& m_done;
};

class OnlineTest : public DiscoveryTest {
protected:
    OnlineTest() : unitName(UnitName('O')) {}

    void SetUp() override
    {
        ResetWholeModel();
        unit = &AddUnit(1, unitName);
        Start();
        Run(1100);
        ASSERT_TRUE(AllFound());
        ASSERT_NE(Checker(InName(1)), nullptr);
    }

    void TearDown() override
    {
        *GetHelmLockManager().GetLockFlag() = 0;
        COnlineManager& om = GetOnlineManager();
        if (om.GetState() != ONLINE_OFFLINE) {
            om.RequestOffline();
            om.OnPeriodical();
        }
        om.SetState(ONLINE_OFFLINE);
        om.Close();
        if (wnd)
            wnd->Pump();
        WaitWorkerIdle();
    }

    COnlineManager& Online() { return GetOnlineManager(); }
    CCurPrmRW& Rx() { return GetRcvPrmRW(); }
    CCurPrmRW_Tx& Tx() { return GetTxPrmRW(); }

    // Through the window, as the online dialog's OK does.
    void PostOpen(const std::string& inName)
    {
        ASSERT_TRUE(wnd->Post(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(new LVariString(inName.c_str()))));
        wnd->Pump();
    }

    // Online with the unit, its dumps applied and every answer received.
    void GoOnline()
    {
        const unsigned before = GetLibMsgManager().GetTasksRun();
        PostOpen(unit->inName);
        ASSERT_TRUE(Online().IsOnline());
        ASSERT_TRUE(Eventually([&] { return GetLibMsgManager().GetTasksRun() >= before + 3; }));
        SyncRx();
    }

    // The ticks that take a closing connection offline.
    void GoOfflineByTicks()
    {
        Online().RequestOffline();
        Run(200);
        ASSERT_EQ(Online().GetState(), ONLINE_OFFLINE);
    }

    // Everything the unit sent has been handled on the MIDI-in thread: a
    // marker value sent last must have arrived in the model.
    void SyncRx()
    {
        ASSERT_TRUE(VirtualMidiDevice::WaitIdle(kWaitMs));
        static int counter = 0;
        const int v = (++counter % 60) + 1;
        const PrmID id = MakeTrkID(TRK_PAN, RCDR_TRACKS - 1);
        std::uint32_t address = 0;
        int coding = 0;
        const int size = UnitField(id, &address, &coding);
        ASSERT_GT(size, 0);
        std::uint8_t a[4];
        SplitExAddress(address, a);
        SimBytes m{0xF0, 0x41, 0x10, 0x00, 0x00, 0x57, 0x12, a[0], a[1], a[2], a[3]};
        std::uint8_t field[8];
        WriteExField(EncodeExValue(v, coding), size, field);
        m.insert(m.end(), field, field + size);
        m.push_back(SimChecksum(m.data() + 7, m.data() + m.size()));
        m.push_back(0xF7);
        ASSERT_TRUE(unit->device.Deliver(m.data(), m.size()));
        ASSERT_TRUE(Eventually([&] { return Rx().GetValue(id) == v; }));
    }

    static void WaitWorkerIdle()
    {
        CLibMsgManager& worker = GetLibMsgManager();
        if (!worker.IsRunning())
            return;
        std::atomic<bool> done{false};
        worker.PostRunTask(new WorkerSentinel(done));
        ASSERT_TRUE(Eventually([&] { return done.load(); }));
    }

    std::string unitName;
    SimUnit* unit = nullptr;
};

}  // namespace onlinetest
