// Received values, dumps' NotifyAll and UI edits on their own threads, with
// listeners flushed on the UI thread: no data race, and the listeners end up
// showing the model.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "recorder/PrmBindings.h"
#include "test_guarded_fixture.h"

using namespace guardtest;

// Sets received values and NotifyAll going on two threads of their own while the test's thread
// makes edits and flushes, then compares what the listeners cached with the model. Nothing is
// asserted while the threads run, because the order of the writes is open; the comparison holds
// once both are joined and one last flush is done.
TEST_F(GuardedTest, ReceivedValuesWhileTheUiEditsAndFlushes)
{
    std::vector<std::unique_ptr<CPrmListener>> listeners;
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        listeners.push_back(std::make_unique<CPrmListener>(MakeTrkID(TRK_PAN, t), nullptr));
        listeners.push_back(std::make_unique<CPrmListener>(MakeTrkID(TRK_IN_PATCH, t), nullptr));
        listeners.push_back(std::make_unique<CPrmListener>(MakeTrkID(TRK_SOLO, t), nullptr));
    }
    CPrmListenerProjName name;

    std::atomic<bool> done{false};
    std::thread midiIn([&] {
        CCurPrmRW& rcv = GetRcvPrmRW();
        for (int i = 0; i < 3000; ++i) {
            const int t = i % RCDR_TRACKS;
            // Runs from -63 to 63, so negative values are covered as well.
            rcv.SetValue(MakeTrkID(TRK_PAN, t), i % 127 - 63);
            rcv.SetValue(MakeTrkID(TRK_IN_PATCH, t), i % 160);  // steals from other tracks
            rcv.SetValue(MakeTrkID(TRK_SOLO, t), i & 1);
            rcv.SetValue(PRMID_PRJ_NAME + i % 16, 'a' + i % 26);
        }
        done = true;
    });
    std::thread listWorker([&] {
        for (int i = 0; i < 200; ++i)
            GetRcvPrmRW().NotifyAll();
    });

    CCurPrmRW_Tx& tx = GetTxPrmRW();
    // Goes on until the receiving thread is through, but makes at least 100 passes if that one
    // finishes first.
    for (int i = 0; !done || i < 100; ++i) {
        tx.SetValue(MakeTrkID(TRK_PAN, (i * 7) % RCDR_TRACKS), i % 50);
        tx.SetValue(PRMID_SYS_SOLO_MODE, i & 1);
        Flush();
    }
    midiIn.join();
    listWorker.join();

    // Picks up marks set after the loop's last flush; without it a listener could still hold an
    // older value.
    Flush();
    for (auto& l : listeners)
        EXPECT_EQ(l->GetCachedValue(), Get(l->GetPrmID())) << std::hex << l->GetPrmID();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(name.GetName()[i], Get(PRMID_PRJ_NAME + i));
}
