// Shared by the tests that run the program beside simulated units on
// virtual ports, on the test clock: simulated time in window ticks, each
// tick's work (checkers, MIDI traffic, the list worker, the window's queue)
// done before the next.
#pragma once

#include <atomic>
#include <functional>

#include "platform/gui.h"
#include "recorder/LibMsgManager.h"
#include "tests/recorder/lists_test_util.h"
#include "tests/recorder/online_test_util.h"

namespace apptest {

class ProgramOnlineTest : public disctest::DiscoveryTest {
protected:
    // Each test starts afresh: no lists shown, no list fetch pending, the
    // model as at power-on.
    static void ResetListsAndModel()
    {
        liststest::ResetShownLists();
        for (int f = 0; f < CLibMsgManager::FLAG_COUNT; ++f)
            GetLibMsgManager().TakeFlag(f);
        ResetWholeModel();
    }

    // Tick by tick until the condition holds.
    bool RunUntil(const std::function<bool()>& done, DWORD maxMs = 20000)
    {
        for (DWORD t = 0; t <= maxMs; t += 10) {
            Quiet();
            if (done())
                return true;
            PlatformAdvanceClock(10);
        }
        return false;
    }
    // Nothing moves any more until the clock does. A list fetch goes back
    // and forth with the unit one entry a round (the worker asks through the
    // window's queue), so rounds go on until one in which nothing reached or
    // left the units, the last of its sends having arrived too.
    void Quiet()
    {
        for (int round = 0; round < 1000; ++round) {
            const size_t before = Progress();
            Settle();
            WaitWorkerIdle();
            PlatformProcessEvents();
            Settle();
            if (round >= 2 && Progress() == before)
                return;
        }
        FAIL() << "never quiet";
    }
    size_t Progress() const
    {
        size_t moved = 0;
        for (const auto& u : units)
            moved += u->unit.ReceivedCount() + u->unit.Sent().size() + u->unit.HeldCount();
        return moved;
    }

    // Everything posted to the list worker before has run.
    static void WaitWorkerIdle()
    {
        CLibMsgManager& worker = GetLibMsgManager();
        if (!worker.IsRunning())
            return;
        std::atomic<bool> done{false};
        worker.PostRunTask(new onlinetest::WorkerSentinel(done));
        ASSERT_TRUE(disctest::Eventually([&] { return done.load(); }));
    }
};

}  // namespace apptest
