// The ALSA sequencer backend's own code paths against the stand-in sequencer
// of fake_alsa: units arriving and leaving, the program subscribing to the
// ports it opens, events in (System Exclusive pieces joined) and out, a port
// vanishing mid-message, a client leaving with ports open.
#include "platform/midi_driver.h"
#include "tests/platform/alsa/fake_alsa.h"
#include "tests/platform/midi_port_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using fakealsa::Bytes;
using platform_test::FindIn;
using platform_test::FindOut;
using platform_test::Input;

// It lacks both read capabilities, so a port with these flags can be subscribed to for writing but
// not read from.
constexpr unsigned kWriteOnly = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

// Bounded wait for a state of the program that the backend's thread makes.
bool Eventually(const std::function<bool()>& pred)
{
    // The deadline runs on the steady clock, so a change of the system time neither shortens nor
    // stretches the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The predicate is tried before the clock, so a state that already holds returns at once, and
    // one reached during the last sleep still counts.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Atomic because the callback may run on another thread than the test. No test resets the counts,
// so tests compare against a value taken beforehand.
std::atomic<int> g_arrivals{0};
std::atomic<int> g_removals{0};

// Anything other than MIDI_DEVICE_ARRIVAL is counted as a removal.
void CALLBACK OnDeviceChange(UINT change, DWORD_PTR)
{
    (change == MIDI_DEVICE_ARRIVAL ? g_arrivals : g_removals).fetch_add(1);
}

// The backend is opened once for the whole suite, so the tests share its device list. Each uses
// unit names of its own and removes its client at the end.
class AlsaBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(ostrel_midi::AlsaOpen("default"));
        // A function-local static is initialised once per process, so repeating the suite in one
        // run does not register the callback again.
        static const DWORD_PTR cookie = midiSubscribeDeviceChange(&OnDeviceChange, 0);
        (void)cookie;
    }

    // The unit is listed (or gone) in both directions as asked.
    static bool Listed(const char* name, bool in, bool out)
    {
        // Both directions must match in the same look. Asking for (false, false) succeeds at once
        // for a name not yet listed, so tests first wait for the unit to appear, then ask for its
        // removal.
        return Eventually([&] { return (FindIn(name) >= 0) == in && (FindOut(name) >= 0) == out; });
    }
};

TEST_F(AlsaBackend, UnitsAppearAndLeaveWithTheirPortsAsDevices)
{
    const int before = g_arrivals.load();
    // One client covers four cases by port number: 0 named and duplex, 1 write-only, 2 without a
    // name, 3 duplex but marked NO_EXPORT.
    const int unit = fakealsa::AddClient("Fake Unit", {{"Fake Auren MIDI 1", fakealsa::kDuplexCaps},
                                                        {"Fake Write Only", kWriteOnly},
                                                        {"", fakealsa::kDuplexCaps},
                                                        {"Fake Hidden", fakealsa::kDuplexCaps | SND_SEQ_PORT_CAP_NO_EXPORT}});
    ASSERT_TRUE(Listed("Fake Auren MIDI 1", true, true));
    EXPECT_TRUE(Listed("Fake Write Only", false, true)) << "a port the program may only write is an output";
    EXPECT_TRUE(Listed("Fake Unit", true, true)) << "a port without a name goes by its client's";
    EXPECT_TRUE(Listed("Fake Hidden", false, false));
    EXPECT_TRUE(Listed("Ostrel Helm devices", false, false)) << "the program's own ports are not devices";
    EXPECT_GT(g_arrivals.load(), before);

    const int removals = g_removals.load();
    // Only port 1 goes here, and the client stays, so the check on port 0 shows that one port's
    // exit does not take its siblings along.
    fakealsa::RemovePort(unit, 1);
    EXPECT_TRUE(Listed("Fake Write Only", false, false));
    EXPECT_TRUE(Listed("Fake Auren MIDI 1", true, true));
    fakealsa::RemoveClient(unit);
    EXPECT_TRUE(Listed("Fake Auren MIDI 1", false, false));
    EXPECT_TRUE(Listed("Fake Unit", false, false));
    EXPECT_GT(g_removals.load(), removals);
}

TEST_F(AlsaBackend, InputJoinsSystemExclusivePiecesAndKeepsShortMessagesApart)
{
    const int unit = fakealsa::AddClient("Fake In Unit", {{"Fake In Port", fakealsa::kDuplexCaps}});
    ASSERT_TRUE(Listed("Fake In Port", true, true));
    // Being listed must not subscribe by itself; the reader count rises only when the program
    // opens the port.
    EXPECT_EQ(fakealsa::Readers(unit, 0), 0);
    Input in(4);
    ASSERT_EQ(in.Open(FindIn("Fake In Port")), MMSYSERR_NOERROR);
    EXPECT_EQ(fakealsa::Readers(unit, 0), 1) << "the program subscribed to the unit's port";

    fakealsa::SendShort(unit, 0, {0x93, 60, 100});
    // The first piece has no closing 0xF7 and the second no opening 0xF0, so only the two together
    // make a message.
    fakealsa::SendSysEx(unit, 0, {0xF0, 0x41, 0x10});
    fakealsa::SendSysEx(unit, 0, {0x42, 0x43, 0xF7});
    // Pitch bend at its centre: data bytes 0x00 and 0x40 give 0x40 * 128 = 8192, which the
    // sequencer carries as a signed 0, so the offset has to be added back.
    fakealsa::SendShort(unit, 0, {0xE1, 0x00, 0x40});
    // Program change has one data byte and the clock after it none, so a fixed length of three
    // would show up as extra bytes.
    fakealsa::SendShort(unit, 0, {0xC2, 0x05});
    fakealsa::SendShort(unit, 0, {0xF8});
    // Six sends make five events, since the two System Exclusive pieces count as one.
    ASSERT_TRUE(Eventually([&] { return in.Events().size() >= 5; }));
    EXPECT_EQ(in.Events(), (std::vector<Bytes>{{0x93, 60, 100},
                                                {0xF0, 0x41, 0x10, 0x42, 0x43, 0xF7},
                                                {0xE1, 0x00, 0x40},
                                                {0xC2, 0x05},
                                                {0xF8}}));
    EXPECT_EQ(in.Close(), MMSYSERR_NOERROR);
    // Read without waiting, so the subscription has to be gone by the time Close returns.
    EXPECT_EQ(fakealsa::Readers(unit, 0), 0) << "closing unsubscribes";
    fakealsa::RemoveClient(unit);
    EXPECT_TRUE(Listed("Fake In Port", false, false));
}

TEST_F(AlsaBackend, OutputBecomesSequencerEventsWithLongMessagesInPieces)
{
    const int unit = fakealsa::AddClient("Fake Out Unit", {{"Fake Out Port", fakealsa::kDuplexCaps}});
    ASSERT_TRUE(Listed("Fake Out Port", true, true));
    HMIDIOUT out = nullptr;
    // The cast relies on the assertion above: an absent device gives a negative index, which would
    // turn into a huge UINT.
    ASSERT_EQ(midiOutOpen(&out, static_cast<UINT>(FindOut("Fake Out Port")), 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(fakealsa::Writers(unit, 0), 1);

    // The status is in the lowest byte: 0x00643C90 goes out as 0x90, 0x3C, 0x64.
    EXPECT_EQ(midiOutShortMsg(out, 0x00643C90), MMSYSERR_NOERROR);
    // With at most 256 bytes in a piece, 600 bytes need three, for example 256 + 256 + 88.
    Bytes big(600);
    big.front() = 0xF0;
    // The mask keeps the body below 0x80, so no byte inside looks like a status byte: 127 stays
    // 0x7F, 128 becomes 0x00.
    for (size_t i = 1; i + 1 < big.size(); ++i)
        big[i] = static_cast<BYTE>(i & 0x7F);
    big.back() = 0xF7;
    MIDIHDR hdr{};
    // The header points into the vector's own storage, so the vector must not be resized or
    // destroyed before the header is unprepared.
    hdr.lpData = reinterpret_cast<LPSTR>(big.data());
    hdr.dwBufferLength = static_cast<DWORD>(big.size());
    ASSERT_EQ(midiOutPrepareHeader(out, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutLongMsg(out, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    // Sent straight after the long message to check the order: it must arrive behind the last
    // piece, as the fifth event.
    EXPECT_EQ(midiOutShortMsg(out, 0x000040B2), MMSYSERR_NOERROR);
    ASSERT_TRUE(fakealsa::WaitReceived(unit, 0, 5));

    const std::vector<Bytes> got = fakealsa::Received(unit, 0);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], (Bytes{0x90, 0x3C, 0x64}));
    Bytes joined;
    for (size_t i = 1; i <= 3; ++i) {
        EXPECT_LE(got[i].size(), 256u) << i;
        joined.insert(joined.end(), got[i].begin(), got[i].end());
    }
    EXPECT_EQ(joined, big);
    EXPECT_EQ(got[4], (Bytes{0xB2, 0x40, 0x00}));
    // The flag may be set from another thread, hence the atomic read. Unprepare refuses a header
    // that is still queued, so the wait comes first.
    ASSERT_TRUE(Eventually([&] { return (std::atomic_ref<DWORD>(hdr.dwFlags).load() & MHDR_DONE) != 0; }));
    EXPECT_EQ(midiOutUnprepareHeader(out, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    EXPECT_EQ(fakealsa::Writers(unit, 0), 0);
    fakealsa::RemoveClient(unit);
}

// Half a message, then the port goes: nothing of it is delivered as a
// message, and the unit back under the same name delivers whole ones only.
TEST_F(AlsaBackend, APortVanishingMidMessageLeavesNoHalfMessage)
{
    int unit = fakealsa::AddClient("Fake Vanishing", {{"Fake Vanishing Port", fakealsa::kDuplexCaps}});
    ASSERT_TRUE(Listed("Fake Vanishing Port", true, true));
    Input in(4);
    ASSERT_EQ(in.Open(FindIn("Fake Vanishing Port")), MMSYSERR_NOERROR);
    // A whole message first proves that the subscription delivers, so the later absence of the
    // half is not just a dead connection.
    fakealsa::SendShort(unit, 0, {0x90, 1, 1});
    ASSERT_TRUE(Eventually([&] { return in.Events().size() >= 1; }));
    fakealsa::SendSysEx(unit, 0, {0xF0, 0x11, 0x22});
    fakealsa::RemovePort(unit, 0);
    ASSERT_TRUE(Listed("Fake Vanishing Port", false, false));
    // Starting the input serves as a probe: the open handle reports that its device has gone,
    // which may happen later than the list change.
    EXPECT_TRUE(Eventually([&] { return midiInStart(in.h) == MIDIERR_NODEVICE; })) << "the port's device is gone";
    // Nothing completes the half: it comes back only with the buffers at close.
    EXPECT_EQ(in.Events(), (std::vector<Bytes>{{0x90, 1, 1}}));
    EXPECT_EQ(in.Close(), MMSYSERR_NOERROR);
    fakealsa::RemoveClient(unit);
    ASSERT_TRUE(Listed("Fake Vanishing Port", false, false));

    unit = fakealsa::AddClient("Fake Vanishing", {{"Fake Vanishing Port", fakealsa::kDuplexCaps}});
    ASSERT_TRUE(Listed("Fake Vanishing Port", true, true));
    Input again(4);
    ASSERT_EQ(again.Open(FindIn("Fake Vanishing Port")), MMSYSERR_NOERROR);
    // Had the earlier half been kept, this tail would complete it to 0xF0 0x11 0x22 0x33 0xF7.
    fakealsa::SendSysEx(unit, 0, {0x33, 0xF7});   // the rest of nothing
    fakealsa::SendSysEx(unit, 0, {0xF0, 0x44, 0xF7});
    // The whole message was sent after the stray tail, so once it is here the tail has had its
    // turn, and the exact comparison would show it.
    ASSERT_TRUE(Eventually([&] { return again.Events().size() >= 1; }));
    EXPECT_EQ(again.Events(), (std::vector<Bytes>{{0xF0, 0x44, 0xF7}}));
    EXPECT_EQ(again.Close(), MMSYSERR_NOERROR);
    fakealsa::RemoveClient(unit);
}

// The unit's client leaves while the program has both ports open: both
// devices go, output is refused, and closing leaves nothing of the program's
// behind on the sequencer.
TEST_F(AlsaBackend, AClientLeavingWithPortsOpen)
{
    const int unit = fakealsa::AddClient("Fake Leaving", {{"Fake Leaving Port", fakealsa::kDuplexCaps}});
    ASSERT_TRUE(Listed("Fake Leaving Port", true, true));
    Input in(4);
    ASSERT_EQ(in.Open(FindIn("Fake Leaving Port")), MMSYSERR_NOERROR);
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, static_cast<UINT>(FindOut("Fake Leaving Port")), 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    ASSERT_EQ(fakealsa::Readers(unit, 0), 1);
    ASSERT_EQ(fakealsa::Writers(unit, 0), 1);
    const int program = fakealsa::ClientNamed("Ostrel Helm");
    ASSERT_GE(program, 0);
    // Counted while both ports are open, so it includes the two that closing has to take away.
    const int programPorts = fakealsa::PortCount(program);

    fakealsa::RemoveClient(unit);
    ASSERT_TRUE(Listed("Fake Leaving Port", false, false));
    // Output may still be accepted until the backend has handled the departure, so the send is
    // repeated until it is refused.
    EXPECT_TRUE(Eventually([&] { return midiOutShortMsg(out, 0x00403C90) == MIDIERR_NODEVICE; }));
    // Closing must succeed on both handles even though their device no longer exists.
    EXPECT_EQ(in.Close(), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    EXPECT_EQ(fakealsa::PortCount(program), programPorts - 2) << "the program's own two ports are deleted";
    EXPECT_TRUE(in.Events().empty());
}

}  // namespace
