// The lock switch: its lamp on the test clock, the busy test, the flag's
// listeners, and the transmitting object refusing edits while it is on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mmtimer.h"
#include "platform/testclock.h"
#include "recorder/LEDBlink.h"
#include "recorder/PrmBindings.h"
#include "test_guarded_fixture.h"

using namespace guardtest;

namespace {

class Lamp : public CLEDBlinkListener {
public:
    explicit Lamp(CLEDBlinkServer* server) : CLEDBlinkListener(server) {}
    void OnLEDBlink() override { states.push_back(GetLEDState()); }
    std::vector<int> states;
};

class LockTest : public GuardedTest {
protected:
    void SetUp() override
    {
        GuardedTest::SetUp();
        PlatformUseTestClock(true, 900000);
        HMIPeriodicalService.SetLastTick(timeGetTime());
    }
    void TearDown() override
    {
        PlatformUseTestClock(false);
        GuardedTest::TearDown();
    }

    static void TickAfter(DWORD ms)
    {
        PlatformAdvanceClock(ms);
        HMIPeriodicalService.DoTick();
    }
    static void SetFlag(CHelmLockManager& m, bool on) { LPrmListenerVar<char>::StoreVar(m.GetLockFlag(), on); }

    // The lamp after each of n ticks of 140 ms.
    static std::string LampOverTicks(CHelmLockManager& m, int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i) {
            TickAfter(140);
            s += static_cast<char>('0' + m.GetLastLEDState());
        }
        return s;
    }
};

}  // namespace

TEST_F(LockTest, BusyTestWhileUnlockedChangesNothing)
{
    CHelmLockManager m;
    EXPECT_FALSE(m.IsLocked(true));
    EXPECT_EQ(m.GetRefusalCountdown(), 0);
    SetFlag(m, true);
    EXPECT_TRUE(m.IsLocked(false));
    EXPECT_EQ(m.GetRefusalCountdown(), 0);
    EXPECT_TRUE(m.IsLocked(true));
    EXPECT_EQ(m.GetRefusalCountdown(), 1000);
}

TEST_F(LockTest, LampDuringAndAfterARefusal)
{
    CHelmLockManager m;
    Lamp lamp(&m);
    EXPECT_EQ(LampOverTicks(m, 3), "000");
    EXPECT_TRUE(lamp.states.empty());  // unchanged: nobody told

    SetFlag(m, true);
    EXPECT_EQ(LampOverTicks(m, 3), "111");
    EXPECT_EQ(lamp.states, std::vector<int>{1});  // told once, not while steady

    // A refusal: the lamp follows the phase for 1000 ms of ticks, then is lit again.
    m.IsLocked(true);
    const std::string blink = LampOverTicks(m, 9);
    EXPECT_EQ(blink.substr(0, 7).find_first_not_of("01"), std::string::npos);
    EXPECT_NE(blink.substr(0, 7).find('0'), std::string::npos);
    EXPECT_EQ(blink.substr(7), "11");  // 7 x 140 = 980 ms in; after 1120 ms it is over
    EXPECT_EQ(m.GetRefusalCountdown(), 0);
    for (size_t i = 1; i < lamp.states.size(); ++i)
        EXPECT_NE(lamp.states[i], lamp.states[i - 1]);  // told only on a change
    const size_t told = lamp.states.size();
    EXPECT_EQ(LampOverTicks(m, 5), "11111");
    EXPECT_EQ(lamp.states.size(), told);

    // Unlocking shows the dark lamp on the next tick, even mid-blink.
    m.IsLocked(true);
    TickAfter(140);
    SetFlag(m, false);
    EXPECT_EQ(LampOverTicks(m, 1), "0");
    EXPECT_EQ(lamp.states.back(), 0);
}

TEST_F(LockTest, CountdownRunsOnElapsedTime)
{
    CHelmLockManager m;
    SetFlag(m, true);
    m.IsLocked(true);
    TickAfter(300);  // a late tick takes 300 ms off, not 140
    EXPECT_EQ(m.GetRefusalCountdown(), 700);
    TickAfter(140);
    EXPECT_EQ(m.GetRefusalCountdown(), 560);

    // A second refusal restarts it: still blinking 1000 ms after it.
    m.IsLocked(true);
    EXPECT_EQ(m.GetRefusalCountdown(), 1000);
    for (int i = 0; i < 7; ++i)
        TickAfter(140);
    EXPECT_EQ(m.GetRefusalCountdown(), 20);
    TickAfter(140);
    EXPECT_EQ(m.GetRefusalCountdown(), 0);
    EXPECT_EQ(m.GetLastLEDState(), 1);
}

TEST_F(LockTest, TwoRefusalsHalfASecondApart)
{
    CHelmLockManager m;
    SetFlag(m, true);
    m.IsLocked(true);
    LampOverTicks(m, 4);  // 560 ms
    m.IsLocked(true);
    const std::string lamp = LampOverTicks(m, 9);  // up to 1260 ms after the second
    EXPECT_NE(lamp.substr(0, 7).find('0'), std::string::npos);
    EXPECT_EQ(lamp.substr(7), "11");
}

TEST_F(LockTest, FlagListenersAreToldOnTheNextVariableFlush)
{
    RecordingPane pane;
    class Follower : public CHelmLockListener {
    public:
        using CHelmLockListener::CHelmLockListener;
        void OnHelmLockChanged() override
        {
            ++calls;
            CHelmLockListener::OnHelmLockChanged();
        }
        int calls = 0;
    } follower(&pane);
    CPrmListenerHelmLock button;  // the lock button's own listener

    button.SetValue(!button.GetValue());
    EXPECT_EQ(*GetHelmLockManager().GetLockFlag(), 1);
    EXPECT_EQ(follower.calls, 0);
    Flush();
    EXPECT_EQ(follower.calls, 1);
    ASSERT_EQ(redrawHook.panes.size(), 1u);  // a delayed redraw of its pane
    EXPECT_EQ(redrawHook.panes[0], &pane);
    EXPECT_TRUE(GetHelmLockManager().IsLocked(false));

    button.SetValue(!button.GetValue());
    Flush();
    EXPECT_EQ(follower.calls, 2);
    EXPECT_FALSE(GetHelmLockManager().IsLocked(false));

    // A listener without a pane queues nothing.
    CHelmLockListener bare;
    button.SetValue(1);
    Flush();
    EXPECT_EQ(redrawHook.panes.size(), 3u);
}

TEST_F(LockTest, EditsAreRefusedWhileLocked)
{
    CCurPrmRW_Tx& tx = GetTxPrmRW();
    const PrmID pan = MakeTrkID(TRK_PAN, 8);
    SetLockFlag(true);
    for (LONG state : {ONLINE_OFFLINE, ONLINE_ONLINE}) {
        SetRcdrOnlineState(state);
        for (int i = 0; i < 20 && GetHelmLockManager().GetRefusalCountdown() != 0; ++i)
            TickAfter(140);
        ASSERT_EQ(GetHelmLockManager().GetRefusalCountdown(), 0);
        // Answers true (the edit "took"), but nothing is stored or sent, and the lamp blinks.
        EXPECT_TRUE(tx.SetValue(pan, 30));
        EXPECT_EQ(Get(pan), 0);
        EXPECT_TRUE(sender.sent.empty());
        EXPECT_EQ(GetHelmLockManager().GetRefusalCountdown(), 1000);
        const BYTE name[] = {'A', 'B'};
        EXPECT_FALSE(tx.WriteBytes(PRMID_SONG_NAME, 1, name, 2));
        EXPECT_EQ(Get(PRMID_SONG_NAME), ' ');
        EXPECT_TRUE(sender.sent.empty());
    }
    // Received values still go into the model.
    EXPECT_TRUE(GetRcvPrmRW().SetValue(pan, 30));
    EXPECT_EQ(Get(pan), 30);

    SetLockFlag(false);
    SetRcdrOnlineState(ONLINE_OFFLINE);
    EXPECT_TRUE(tx.SetValue(pan, 31));
    EXPECT_EQ(Get(pan), 31);
}
