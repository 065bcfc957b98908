// The LED blink server on the test clock: the shared phase, who is told and when.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mmtimer.h"
#include "platform/testclock.h"
#include "recorder/LEDBlink.h"

namespace {

class Lamp : public CLEDBlinkListener {
public:
    explicit Lamp(CLEDBlinkServer* server, std::vector<int>* order = nullptr, int tag = 0)
        : CLEDBlinkListener(server), m_order(order), m_tag(tag)
    {
    }
    void OnLEDBlink() override
    {
        // The state is recorded before the lamp can leave, so a lamp with leaveOnBlink set still
        // logs the tick it leaves on.
        states.push_back(GetLEDState());
        if (m_order)
            m_order->push_back(m_tag);
        // Unlinks this lamp from inside the notification, while the server is still working
        // through its listeners.
        if (leaveOnBlink)
            GetServer()->GetListeners().Remove(this);
    }
    std::vector<int> states;
    bool leaveOnBlink = false;

private:
    std::vector<int>* m_order;
    int m_tag;
};

}  // namespace

class BlinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformUseTestClock(true, 500000);
        // Must follow the switch to the test clock: the service then measures its first DoTick
        // from the test time, not from a reading of the real clock.
        HMIPeriodicalService.SetLastTick(timeGetTime());
    }
    void TearDown() override { PlatformUseTestClock(false); }

    static void TickAfter(DWORD ms)
    {
        PlatformAdvanceClock(ms);
        HMIPeriodicalService.DoTick();
    }
};

TEST_F(BlinkTest, TwoLampsShareThePhaseAndAreToldOnEveryTick)
{
    CLEDBlinkServer server(400.0);
    Lamp a(&server), b(&server);
    EXPECT_EQ(a.GetLEDState(), 0);
    // 39 steps of 10 ms make 390 ms, one step short of the 400 ms period, so nobody has been told
    // yet.
    for (int i = 0; i < 39; ++i)
        TickAfter(10);
    EXPECT_TRUE(a.states.empty());
    TickAfter(10);  // 400 ms
    EXPECT_EQ(a.states, std::vector<int>{1});
    // 1200 ms more hold three periods, ending at 800, 1200 and 1600 ms, which add 0, 1, 0 to the
    // first 1.
    for (int i = 0; i < 120; ++i)
        TickAfter(10);  // 1600 ms
    EXPECT_EQ(a.states, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(b.states, a.states);
    EXPECT_EQ(a.GetLEDState(), server.GetLastLEDState());
    EXPECT_EQ(server.GetPhase(), false);
}

TEST_F(BlinkTest, DefaultServerIsTheDefault)
{
    // A null server makes the listener join the default server.
    Lamp lamp(nullptr);
    EXPECT_EQ(lamp.GetServer(), &GetDefaultLEDBlinkServer());
    EXPECT_EQ(GetDefaultLEDBlinkServer().GetTickCount(), 400);
    EXPECT_EQ(GetHelmLockManager().GetTickCount(), 140);
}

TEST_F(BlinkTest, LampLeavingDuringTheNotificationDoesNotStopTheOthers)
{
    CLEDBlinkServer server(400.0);
    std::vector<int> order;
    Lamp a(&server, &order, 1), b(&server, &order, 2), c(&server, &order, 3);
    a.leaveOnBlink = true;
    b.leaveOnBlink = true;
    TickAfter(400);
    // Lamps 1 and 2 leave during this tick, yet 3 is still told; the next tick adds just another
    // 3.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    TickAfter(400);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 3}));
}

TEST_F(BlinkTest, ListenerDestroyedBeforeItsServer)
{
    auto server = std::make_unique<CLEDBlinkServer>(400.0);
    {
        // Destroyed at the end of this scope while the server lives on, so its destructor has to
        // unlink it; the count of 1 below is for stays alone.
        Lamp gone(server.get());
    }
    Lamp stays(server.get());
    TickAfter(400);
    EXPECT_EQ(stays.states.size(), 1u);
    EXPECT_EQ(server->GetListeners().GetCount(), 1);
    // And the other way round: the server lets its listener go.
    server.reset();
    EXPECT_FALSE(stays.IsLinked());
}
