// What arrives while the connection closes, and the online state seen from
// other threads.
#include "tests/recorder/online_test_util.h"

#include <thread>

#include "recorder/RcdrConnGeneration.h"

using namespace onlinetest;

namespace {

// Drives a connection through closing and reopening, and checks that messages and queued dumps
// reach the parameter model only while they belong to the live connection. Bytes come in from the
// simulated unit, song dumps wait in the worker's queue, and the tests read the model back to see
// what was applied. The order of steps is forced with events and idle waits, so the close falls
// between the arrival of a dump and its processing.
std::string ModelText(PrmID first, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>(GetRcvPrmRW().GetValue(first + i));
    return s;
}

// Holds the list worker up after it ran, outside the generation check.
class StallingDump : public CLibMsgParserHelm {
public:
    StallingDump(HANDLE entered, HANDLE release) : m_entered(entered), m_release(release) {}
    ~StallingDump() override
    {
        // Signalling first tells the test that the worker is now held here; the wait is bounded,
        // so a test that stops early cannot block the worker for good.
        SetEvent(m_entered);
        WaitForSingleObject(m_release, disctest::kWaitMs);
    }

private:
    HANDLE m_entered;
    HANDLE m_release;
};

}  // namespace

TEST(RcdrConnGeneration, OnlyTheCurrentGenerationIsApplied)
{
    const DWORD g = GetRcdrConnGeneration();
    int runs = 0;
    EXPECT_TRUE(RunInRcdrConnGeneration(g, [&] { ++runs; }));
    NextRcdrConnGeneration();
    EXPECT_EQ(GetRcdrConnGeneration(), g + 1);
    // The number g is now one behind, so the callback must not run at all: of the three calls only
    // the first and last count, which gives runs == 2.
    EXPECT_FALSE(RunInRcdrConnGeneration(g, [&] { ++runs; }));
    EXPECT_TRUE(RunInRcdrConnGeneration(g + 1, [&] { ++runs; }));
    EXPECT_EQ(runs, 2);
}

TEST_F(OnlineTest, DumpQueuedAtTheCloseIsNotAppliedAfterTheOfflineReset)
{
    GoOnline();
    CLibMsgManager& worker = GetLibMsgManager();
    HANDLE entered = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const unsigned before = worker.GetTasksRun();
    worker.PostRunTask(new StallingDump(entered, release));
    // Without this wait the worker could take the song dump before the close, and the test would
    // no longer cover a queued dump.
    ASSERT_EQ(WaitForSingleObject(entered, kWaitMs), WAIT_OBJECT_0);

    // A song dump completes while the worker is busy: it waits in the queue.
    std::uint32_t address = 0;
    int coding = 0;
    ASSERT_GT(GetPrmExAddress(PRMID_SONG_NAME, &address, &coding), 0);
    unit->unit.SetText(ExAddressArea(address), 0, ExAddressPosition(address), "Late Song", 16);
    unit->unit.SendDump(0x14);
    SyncRx();

    Online().RequestOffline();
    Online().OnPeriodical();
    ASSERT_EQ(Online().GetState(), ONLINE_OFFLINE);
    EXPECT_EQ(ModelText(PRMID_SONG_NAME, 16), std::string(16, ' '));

    SetEvent(release);
    WaitWorkerIdle();
    // Two more finished tasks prove that the song dump left the queue, so a name that is still
    // blank means it was refused, not that it is still waiting.
    EXPECT_GE(worker.GetTasksRun(), before + 2);   // the stalling one and the song dump
    EXPECT_EQ(ModelText(PRMID_SONG_NAME, 16), std::string(16, ' '));
    // The worker waits on these handles inside the destructor, so they are closed only after it is
    // idle.
    CloseHandle(entered);
    CloseHandle(release);

    // The next connection's dumps are applied.
    GoOnline();
    EXPECT_EQ(ModelText(PRMID_SONG_NAME, 16), "Late Song       ");
}

TEST_F(OnlineTest, HandlerDropsWhatArrivesWhileTheInputPortIsClosed)
{
    const PrmID pan = MakeTrkID(TRK_PAN, 4);
    // 41 10 00 00 57 12, track 4 pan = 9.
    const BYTE body[] = {0x41, 0x10, 0x00, 0x00, 0x57, 0x12, 0x04, 0x04, 0x00, 0x0D, 0x09, 0x62};
    LMidiPacketSysEx dropped(body, sizeof body);
    // True is returned although the pan stays 0, so the result does not tell whether the value was
    // stored.
    EXPECT_TRUE(Online().OnSysEx(dropped));
    EXPECT_EQ(GetRcvPrmRW().GetValue(pan), 0);

    CMidiHandlerOstrel plain;   // the same message through a handler without a port
    LMidiPacketSysEx taken(body, sizeof body);
    plain.OnSysEx(taken);
    EXPECT_EQ(GetRcvPrmRW().GetValue(pan), 9);
}

TEST_F(OnlineTest, OnlineStateIsReadOnOtherThreadsWhileItChanges)
{
    std::atomic<bool> stop{false};
    std::atomic<int> onlineSeen{0};
    std::thread reader([&] {
        while (!stop.load()) {
            if (GetOnlineManager().IsOnline() && IsRcdrOnline())
                onlineSeen.fetch_add(1);
            (void)GetOnlineManager().IsOpening();
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 2; ++i) {
        GoOnline();
        // The reader must see both online queries true in each round; the count is cleared after
        // going offline so that round two needs its own sighting.
        ASSERT_TRUE(Eventually([&] { return onlineSeen.load() > 0; }));
        GoOfflineByTicks();
        onlineSeen = 0;
    }
    stop = true;
    reader.join();
}
