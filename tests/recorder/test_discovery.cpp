// Unit checkers against the simulated unit, in simulated time.
#include "tests/recorder/discovery_test_util.h"

#include "midi/LMidiPortInput.h"
#include "midi/LMidiPortOutput.h"

using namespace disctest;

namespace {

const char* const kIdentityRequest = "F0 7E 7F 06 01 F7";
// Bytes 7 to 10 are the address 70 00 00 48 that MalformedNameRepliesAreIgnored alters in the
// reply. Byte 2 is the device, 7F here, and stays so for each of the device IDs the suite runs
// with.
const char* const kNameRequest = "F0 41 7F 00 00 57 11 70 00 00 48 00 00 00 07 41 F7";

// Gives the messages in the order they arrived, so that one comparison checks their number, order
// and content together.
std::vector<std::string> ReceivedHex(const SimRecorder& unit)
{
    std::vector<std::string> out;
    for (const SimMessage& m : unit.Received())
        out.push_back(SimHexString(m.bytes));
    return out;
}

// True when the program can open both ports of the device again.
bool PortsAreFree(const std::string& in, const std::string& out)
{
    // Both lists are refreshed first, so that Find looks among the devices present now. The two
    // ports are locals, so the probe itself does not keep them open after the return.
    GetMidiInDevices().Refresh();
    GetMidiOutDevices().Refresh();
    LMidiPortInput input(2);
    LMidiPortOutput output;
    return input.Open(GetMidiInDevices().Find(in.c_str())) && output.Open(GetMidiOutDevices().Find(out.c_str()));
}

}  // namespace

class DiscoveryFoundTest : public DiscoveryTest, public ::testing::WithParamInterface<int> {};

// The unit-name request goes to device 7F whatever ID the identity reply gave.
INSTANTIATE_TEST_SUITE_P(DeviceIds, DiscoveryFoundTest, ::testing::Values(0x10, 0x00, 0x7E));

// The checker holds its ports while it waits for more than 1000 ms, sends the identity request,
// and asks for the name as soon as the identity reply is in. The result then stops its timer,
// frees both ports and is reported to the window once.
TEST_P(DiscoveryFoundTest, AsksIdentityAfterMoreThanASecondThenTheName)
{
    const std::string name = UnitName('A');
    SimUnit& u = AddUnit(1, name);
    u.unit.SetDeviceId(static_cast<uint8_t>(GetParam()));
    Start();

    CAurenDevChecker* c = Checker(InName(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetState(), DEVCHK_IDLE);
    EXPECT_EQ(std::string(c->GetOutPortName()), OutName(1));

    Run(1000);   // exactly 1000 ms since the ports opened: not yet
    EXPECT_EQ(c->GetState(), DEVCHK_IDLE);
    EXPECT_EQ(u.unit.ReceivedCount(), 0u);

    Run(100);
    // The answers travel without the simulated clock moving, so the test waits for the second
    // request here instead of running more time.
    ASSERT_TRUE(u.unit.WaitReceived(2, kWaitMs));
    EXPECT_EQ(ReceivedHex(u.unit), (std::vector<std::string>{kIdentityRequest, kNameRequest}));

    ASSERT_TRUE(AllFound());
    EXPECT_EQ(std::string(c->GetUnitText()), UnitText(name));   // trailing blank kept
    EXPECT_EQ(std::string(c->GetInPortName()), InName(1));
    EXPECT_FALSE(c->IsTimerRunning());
    EXPECT_TRUE(PortsAreFree(InName(1), OutName(1)));
    EXPECT_EQ(wnd->HandledCount(WM_MAINFRM_DEVCHK_CHANGED), 1);
}

TEST_F(DiscoveryTest, NameBytesArriveAsTheyCame)
{
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \x7F escape. The parts make exactly seven bytes: a, %, s, 7F, b and two blanks. The %s would
    // show if the name were ever used as a format string, and the blanks if it were trimmed.
    const std::string name = "a%s\x7F" "b  ";
    AddUnit(1, name);
    Start();
    Run(1100);
    ASSERT_TRUE(AllFound());
    EXPECT_EQ(std::string(Checker(InName(1))->GetUnitText()), "Ostrel (" + name + ")");
}

TEST_F(DiscoveryTest, SilenceForMoreThanTwoSecondsIsNotAUnit)
{
    SimFaults silent;
    silent.silent = true;
    SimUnit& u = AddUnit(1, UnitName('A'), silent);
    Start();
    // The request goes out at 1100 ms, the first step past the 1000 ms wait. More than 2000 ms of
    // silence are then needed, so 3100 ms is still in time and 3200 ms is not.
    Run(1100);
    ASSERT_EQ(States(), std::vector<LONG>{DEVCHK_IDENTITY});

    Run(2000);   // 2000 ms since the request: still waiting
    ASSERT_EQ(States(), std::vector<LONG>{DEVCHK_IDENTITY});

    Run(100);
    // Handling the checker's report is what removes it from the manager, so the window has to be
    // pumped before the count can drop to 0.
    ASSERT_TRUE(wnd->PumpUntil([] { return GetAurenDeviceManager().GetCount() == 0; }));
    EXPECT_EQ(ReceivedHex(u.unit), std::vector<std::string>{kIdentityRequest});
    EXPECT_TRUE(PortsAreFree(InName(1), OutName(1)));
}

TEST_F(DiscoveryTest, ForeignIdentityReplyIsNotAUnitAtOnce)
{
    SimFaults foreign;
    foreign.foreignIdentity = true;
    SimUnit& u = AddUnit(1, UnitName('A'), foreign);
    Start();
    // The reply to the request sent at 1100 ms settles the checker by itself. Had it been ignored
    // like a malformed name reply, the checker would stay until the time-out and the wait below
    // would fail.
    Run(1100);
    // No more simulated time passes.
    ASSERT_TRUE(wnd->PumpUntil([] { return GetAurenDeviceManager().GetCount() == 0; }));
    EXPECT_EQ(ReceivedHex(u.unit), std::vector<std::string>{kIdentityRequest});
}

TEST_F(DiscoveryTest, NameThatNeverComesIsNotAUnit)
{
    SimFaults noName;
    noName.noNameReply = true;
    SimUnit& u = AddUnit(1, UnitName('A'), noName);
    Start();
    Run(1100);
    ASSERT_TRUE(u.unit.WaitReceived(2, kWaitMs));
    CAurenDevChecker* c = Checker(InName(1));
    // The unit can have the name request before the checker's new state is visible here, so the
    // state is polled and not read once.
    ASSERT_TRUE(Eventually([&] { return c->GetState() == DEVCHK_NAME; }));

    // The name has a time-out of its own, counted from the name request: the identity phase took
    // no simulated time, so the limit again falls between 3100 and 3200 ms.
    Run(2000);   // the name request went out at the identity reply
    ASSERT_EQ(States(), std::vector<LONG>{DEVCHK_NAME});
    Run(100);
    ASSERT_TRUE(wnd->PumpUntil([] { return GetAurenDeviceManager().GetCount() == 0; }));
    EXPECT_EQ(u.unit.ReceivedCount(), 2u);
}

// A name reply that is not exactly a 7-byte data set to 70 00 00 48 is ignored.
TEST_F(DiscoveryTest, MalformedNameRepliesAreIgnored)
{
    struct Case {
        const char* what;
        std::function<void(SimBytes&)> mangle;
    };
    // Picks out the name reply and leaves other messages whole, so that the identity step still
    // succeeds. The size test comes first because it makes the indexes 1, 7 and 10 valid.
    const auto isName = [](const SimBytes& m) { return m.size() > 10 && m[1] == 0x41 && m[7] == 0x70; };
    // Each case spoils one property. Index 11 is the first name byte, just behind the address in 7
    // to 10, so erasing or inserting there gives six or eight bytes. Index 5 is 57 in a proper
    // message, and 11 at index 6 is what the request itself carries.
    const std::vector<Case> cases = {
        {"six bytes", [=](SimBytes& m) { if (isName(m)) m.erase(m.begin() + 11); }},
        {"eight bytes", [=](SimBytes& m) { if (isName(m)) m.insert(m.begin() + 11, 0x41); }},
        {"other address", [=](SimBytes& m) { if (isName(m)) m[10] = 0x49; }},
        {"request command", [=](SimBytes& m) { if (isName(m)) m[6] = 0x11; }},
        {"other model", [=](SimBytes& m) { if (isName(m)) m[5] = 0x58; }},
    };
    // Each case gets a port and a unit of its own, so all of them go through the same simulated
    // seconds side by side.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        SimFaults f;
        f.mangle = cases[i].mangle;
        AddUnit(static_cast<int>(i) + 1, UnitName(static_cast<char>('A' + i)), f);
    }
    Start();
    Run(1100);
    for (auto& u : units)
        ASSERT_TRUE(u->unit.WaitReceived(2, kWaitMs));
    // Ignored means still waiting, not rejected: all five checkers must stay in the name state
    // until their time-out. The 5 has to match the number of cases.
    ASSERT_TRUE(Eventually([] { return States() == std::vector<LONG>(5, DEVCHK_NAME); }));
    Run(2100);
    ASSERT_TRUE(wnd->PumpUntil([] { return GetAurenDeviceManager().GetCount() == 0; }));
}

TEST_F(DiscoveryTest, LateIdentityReplyIsIgnored)
{
    SimFaults late;
    late.replyDelayMs = 2500;   // due 400 ms after the time-out
    SimUnit& u = AddUnit(1, UnitName('A'), late);
    Start();
    // On this time line the request goes out at 1100 ms, the time-out comes at 3200 ms and the
    // reply is due at 1100 + 2500 = 3600 ms. The last Run ends at 3700 ms, so the reply has left
    // by then.
    Run(1100);
    EXPECT_EQ(u.unit.HeldCount(), 1u);
    Run(2100);
    ASSERT_TRUE(wnd->PumpUntil([] { return GetAurenDeviceManager().GetCount() == 0; }));
    Run(500);
    EXPECT_EQ(u.unit.HeldCount(), 0u);   // it went out, to closed ports
    // Gives a stray effect of the late reply the chance to show before the test states that
    // nothing changed.
    Settle();
    EXPECT_EQ(GetAurenDeviceManager().GetCount(), 0);
    EXPECT_EQ(ReceivedHex(u.unit), std::vector<std::string>{kIdentityRequest});
}

// What reaches a checker after its result (a late reply, a time-out tick
// still queued) leaves the result, the unit text and the ports alone.
TEST_F(DiscoveryTest, SettledCheckerKeepsItsResult)
{
    SimFaults foreign;
    foreign.foreignIdentity = true;
    const std::string name = UnitName('A');
    SimUnit& found = AddUnit(1, name);
    SimUnit& other = AddUnit(2, UnitName('B'), foreign);
    Start();
    // Stops 10 ms before the requests go out at 1100 ms, so that the window can be held before
    // either checker has a result to report.
    Run(1090);
    CAurenDevChecker* f = Checker(InName(1));
    CAurenDevChecker* n = Checker(InName(2));
    // The window does not take its messages: neither checker gets polled.
    wnd->HoldMessages(true);
    Run(10);
    ASSERT_TRUE(Eventually([&] { return f->GetState() == DEVCHK_FOUND && n->GetState() == DEVCHK_NOT_UNIT; }));
    // Both threads must still be running, or PostThreadMessage below would have nobody to post to.
    // Holding the window's messages is what keeps them alive after their results.
    ASSERT_TRUE(f->IsRunning() && n->IsRunning());

    for (CAurenDevChecker* c : {f, n}) {
        const DWORD id = c->GetRunningThreadId();
        // Each checker is first told the opposite of its result. The messages that follow play a
        // late identity reply, a late name of seven Z and a late change to found.
        ASSERT_TRUE(PostThreadMessage(id, WM_DEVCHK_SET_STATE, c == f ? DEVCHK_NOT_UNIT : DEVCHK_FOUND, 0));
        const BYTE other7[] = {'Z', 'Z', 'Z', 'Z', 'Z', 'Z', 'Z'};
        ASSERT_TRUE(PostThreadMessage(id, WM_DEVCHK_IDENTITY_OK, 0, 0));
        ASSERT_TRUE(PostThreadMessage(id, WM_DEVCHK_NAME_RECEIVED, 0, CAurenDevChecker::PackName(other7)));
        ASSERT_TRUE(PostThreadMessage(id, WM_DEVCHK_SET_STATE, DEVCHK_FOUND, 0));
    }
    Settle();
    EXPECT_EQ(f->GetState(), DEVCHK_FOUND);
    EXPECT_EQ(std::string(f->GetUnitText()), UnitText(name));
    EXPECT_EQ(n->GetState(), DEVCHK_NOT_UNIT);
    EXPECT_EQ(std::string(n->GetUnitText()), "");
    // Two requests are the identity and the name request of the normal course; a third would mean
    // that the posted WM_DEVCHK_IDENTITY_OK had started the name step again.
    EXPECT_EQ(found.unit.ReceivedCount(), 2u);   // no second name request
    EXPECT_EQ(other.unit.ReceivedCount(), 1u);
    EXPECT_TRUE(PortsAreFree(InName(1), OutName(1)));
    EXPECT_TRUE(PortsAreFree(InName(2), OutName(2)));

    // One report each.
    wnd->HoldMessages(false);
    EXPECT_EQ(wnd->Pump(), 2);
    // Handling the two reports drops the checker that found no unit and keeps the other.
    EXPECT_EQ(States(), std::vector<LONG>{DEVCHK_FOUND});
}

// Only inputs whose name holds "Auren MIDI" (as written) get a checker; each
// is paired with the output of its name or its " IN" -> " OUT" name.
TEST_F(DiscoveryTest, ChecksOnlyAurenInputsWithTheirOutputs)
{
    struct Port {
        std::string in, out;
        bool checked;    // gets a checker
        bool paired;     // the checker finds an output
    };
    // The match is case-sensitive and needs the blank. The lone input looks for "Lone Auren MIDI
    // OUT", which does not exist, and OUTPUT does not count as that name. In "Auren MIDI INPUT"
    // the " IN" is replaced inside the name, which gives "Auren MIDI OUTPUT".
    const std::vector<Port> ports = {
        {"Ostrel Auren MIDI IN", "Ostrel Auren MIDI OUT", true, true},
        {"Auren MIDI", "Auren MIDI", true, true},
        {"Other MIDI IN", "Other MIDI OUT", false, false},
        {"auren midi IN", "auren midi OUT", false, false},
        {"AurenMIDI IN", "AurenMIDI OUT", false, false},
        {"Lone Auren MIDI IN", "Lone Auren MIDI OUTPUT", true, false},
        {"Auren MIDI INPUT", "Auren MIDI OUTPUT", true, true},
    };
    for (size_t i = 0; i < ports.size(); ++i)
        AddUnit(UnitName(static_cast<char>('A' + i)), ports[i].in, ports[i].out);
    Start();

    std::vector<std::string> checked;
    LObjLinkerAnchor& list = GetAurenDeviceManager().GetCheckers();
    for (LObjLinkerNode* p = list.GetHead(); p; p = p->GetNext())
        checked.push_back(LObjLinker<CAurenDevChecker>::FromNode(p)->GetDeviceName().GetText());
    std::vector<std::string> expected;
    for (const Port& p : ports)
        if (p.checked)
            expected.push_back(p.in);
    // The input without an output has a checker at this point too; it is gone once the others are
    // found.
    EXPECT_EQ(checked, expected);   // in port order

    Run(1100);
    ASSERT_TRUE(AllFound());
    for (size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(ports[i].in);
        CAurenDevChecker* c = Checker(ports[i].in);
        // No checker is left for the unpaired input, and neither its unit nor the unchecked ones
        // received a single byte.
        EXPECT_EQ(c != nullptr, ports[i].checked && ports[i].paired);
        if (c) {
            EXPECT_EQ(std::string(c->GetOutPortName()), ports[i].out);
        }
        EXPECT_EQ(units[i]->unit.ReceivedCount(), ports[i].checked && ports[i].paired ? 2u : 0u);
    }
}

TEST_F(DiscoveryTest, RescanReplacesTheCheckersAndAsksAgain)
{
    SimUnit& a = AddUnit(1, UnitName('A'));
    Start();
    Run(1100);
    ASSERT_TRUE(AllFound());
    wnd->Ui().ShowUnitSelection();
    FakeUnitDialog* dialog = wnd->Ui().UnitDialog();
    ASSERT_EQ(dialog->Combo().GetCount(), 1);

    // A device arrives: the window scans on the third tick after the notice.
    SimUnit& b = AddUnit(2, UnitName('B'));
    Run(20);
    EXPECT_EQ(wnd->ScanCount(), 1);
    const int fills = dialog->FillCount();
    Run(10);
    EXPECT_EQ(wnd->ScanCount(), 2);
    EXPECT_EQ(dialog->FillCount(), fills + 1);   // told of the empty list
    EXPECT_EQ(dialog->Combo().GetCount(), 0);
    EXPECT_EQ(States(), (std::vector<LONG>{DEVCHK_IDLE, DEVCHK_IDLE}));

    Run(1100);
    ASSERT_TRUE(AllFound());
    // Unit A was asked once by each of the two scans, B just by the second: a scan starts afresh
    // and carries no earlier result over.
    EXPECT_EQ(a.unit.ReceivedOf(SimMsgKind::IdentityRequest).size(), 2u);
    EXPECT_EQ(b.unit.ReceivedOf(SimMsgKind::IdentityRequest).size(), 1u);
    EXPECT_EQ(dialog->Combo().Texts(),
              (std::vector<std::string>{UnitText(UnitName('A')), UnitText(UnitName('B'))}));
}

// A checker deleted in the middle of asking: its timer, thread, queued
// messages and in-flight replies never reach it or its successor.
TEST_F(DiscoveryTest, RescanWhileAskingLeavesNothingBehind)
{
    SimUnit& u = AddUnit(1, UnitName('A'));
    Start();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Run(1100);   // the identity request is out; its answers are on their way
        // Each round yields once more than the one before, which shifts the point in the exchange
        // at which the scan deletes the checker.
        for (int i = 0; i < round; ++i)
            std::this_thread::yield();
        wnd->OnPowerBroadcast(HeadlessMainWnd::PBT_APMRESUMESUSPEND);   // scans at once
        Settle();
        // The new checker must still be idle: a reply meant for its predecessor would have moved
        // it on.
        ASSERT_EQ(States(), std::vector<LONG>{DEVCHK_IDLE});
    }
    Run(1100);
    ASSERT_TRUE(AllFound());
    // Four interrupted rounds and the final one sent one identity request each.
    EXPECT_EQ(u.unit.ReceivedOf(SimMsgKind::IdentityRequest).size(), 5u);
}

TEST_F(DiscoveryTest, SuspendDeletesTheCheckersAndResumeScans)
{
    AddUnit(1, UnitName('A'));
    Start();
    Run(500);
    wnd->OnPowerBroadcast(HeadlessMainWnd::PBT_APMSUSPEND);
    // Suspending acts inside the call, without a pump or a tick, and the deleted checker gives up
    // the ports it held open while idle.
    EXPECT_EQ(GetAurenDeviceManager().GetCount(), 0);
    EXPECT_TRUE(PortsAreFree(InName(1), OutName(1)));
    wnd->OnPowerBroadcast(HeadlessMainWnd::PBT_APMRESUMESTANDBY);
    EXPECT_EQ(States(), std::vector<LONG>{DEVCHK_IDLE});
    // The checker made on resume starts its wait from the beginning, so it needs the full 1100 ms
    // and not the 600 ms that the first one had left.
    Run(1100);
    EXPECT_TRUE(AllFound());
}

namespace {

// Stands in for the online manager's connection to one unit.
class FakeConnection : public CAurenDevConnection {
public:
    bool Open(const std::string& in, const std::string& out, const std::string& unitName)
    {
        m_name = unitName;
        GetMidiInDevices().Refresh();
        GetMidiOutDevices().Refresh();
        return m_in.Open(GetMidiInDevices().Find(in.c_str())) && m_out.Open(GetMidiOutDevices().Find(out.c_str()));
    }
    bool IsOpenOn(const LMidiDevice* in, const LMidiDevice* out) const override
    {
        // Both devices must match, compared as pointers and not by name.
        return m_in.GetDevice() == in && m_out.GetDevice() == out;
    }
    void GetUnitName(LVariString& name) const override { name.Assign(m_name.c_str()); }

private:
    LMidiPortInput m_in{2};
    LMidiPortOutput m_out;
    std::string m_name;
};

}  // namespace

TEST_F(DiscoveryTest, UnitWeAreOnlineWithIsFoundWithoutAsking)
{
    SimUnit& online = AddUnit(1, UnitName('A'));
    SimUnit& free = AddUnit(2, UnitName('B'));
    FakeConnection connection;
    ASSERT_TRUE(connection.Open(InName(1), OutName(1), UnitText(UnitName('A'))));
    // Set before Start, because the first scan already decides which inputs need no asking.
    GetAurenDeviceManager().SetConnection(&connection);

    HeadlessMainWndSteps steps = DefaultHeadlessSteps();
    steps.startOnlineManager = nullptr;   // the fake stands in for it
    Start(std::move(steps));
    CAurenDevChecker* c = Checker(InName(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetState(), DEVCHK_FOUND);
    // The result comes from the connection, so no checker thread is started and no simulated time
    // has to pass.
    EXPECT_FALSE(c->IsRunning());
    EXPECT_EQ(std::string(c->GetUnitText()), UnitText(UnitName('A')));
    EXPECT_EQ(std::string(c->GetOutPortName()), OutName(1));
    EXPECT_EQ(wnd->Pump(), 1);   // reported at once

    Run(1100);
    ASSERT_TRUE(AllFound());
    EXPECT_EQ(online.unit.ReceivedCount(), 0u);
    EXPECT_EQ(free.unit.ReceivedCount(), 2u);
    // The connection is a local of this test, so the manager must drop its pointer before the
    // object goes away.
    GetAurenDeviceManager().SetConnection(nullptr);
}
