// Output ports: message encodings, the checksum, send buffers and their
// release, the acknowledged send, and sending to closed or vanished ports.
#include "midi/LMidiPortOutput.h"
#include "tests/midi/test_midi_input_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace miditest;

namespace {

// ---------------------------------------------------------------- encodings

class RecordingSender : public LMidiSender {
public:
    // Each call becomes its own entry in sent, so a case can check where one message ends and the
    // next begins as well as the order. Joined bytes would hide a bank select sent after its
    // program change.
    void Send3(BYTE s, BYTE d1, BYTE d2) override { sent.push_back({s, d1, d2}); }
    void Send2(BYTE s, BYTE d1) override { sent.push_back({s, d1}); }
    std::vector<Bytes> sent;
};

// Handles packets as a port does but gives RecordingSender as the destination, so the encoding is
// tested without a driver, a device or a thread.
class ToRecorder : public LMidiHandlerToSender {
public:
    LMidiSender& GetSender() override { return sender; }
    RecordingSender sender;
};

struct EncodeCase {
    const char* name;
    std::function<void(LMidiHandler&)> send;
    std::vector<Bytes> expected;
};

TEST(MidiOutputEncoding, PacketsBecomeShortMessages)
{
    // The bender value is moved up by 8192 and split into two 7-bit halves, low half first: 0
    // becomes 8192, which is 64 * 128 + 0, hence the data bytes 0, 64. 8191 becomes 16383, hence
    // 127, 127. A bank part of -1 sends no controller; given parts go out as controllers 0 and 32
    // ahead of the program. A note-off without velocity turns into a note-on with velocity 0,
    // which is why a real note-on is raised to at least 1. Channel 40 is limited to 15, giving
    // status DF.
    const EncodeCase cases[] = {
        {"bender lowest", [](LMidiHandler& h) { h.OnBender(LMidiPacketBender(1, -8192)); }, {{0xE1, 0, 0}}},
        {"bender centre", [](LMidiHandler& h) { h.OnBender(LMidiPacketBender(1, 0)); }, {{0xE1, 0, 64}}},
        {"bender highest", [](LMidiHandler& h) { h.OnBender(LMidiPacketBender(1, 8191)); }, {{0xE1, 127, 127}}},
        {"bender clamped", [](LMidiHandler& h) { h.OnBender(LMidiPacketBender(1, 99999)); }, {{0xE1, 127, 127}}},
        {"program change with banks",
         [](LMidiHandler& h) { h.OnPCHG(LMidiPacketPCHG(2, 17, 0, 5)); },
         {{0xB2, 0, 0}, {0xB2, 32, 5}, {0xC2, 17}}},
        {"program change with bank LSB only",
         [](LMidiHandler& h) { h.OnPCHG(LMidiPacketPCHG(2, 17, -1, 3)); },
         {{0xB2, 32, 3}, {0xC2, 17}}},
        {"program change without banks", [](LMidiHandler& h) { h.OnPCHG(LMidiPacketPCHG(2, 17)); }, {{0xC2, 17}}},
        {"note-off without velocity",
         [](LMidiHandler& h) { h.OnNoteOff(LMidiPacketNoteOff(3, 60, LMidiPacketPrmNote::VelocityNone)); },
         {{0x93, 60, 0}}},
        {"note-off with velocity", [](LMidiHandler& h) { h.OnNoteOff(LMidiPacketNoteOff(3, 60, 64)); }, {{0x83, 60, 64}}},
        {"note-on", [](LMidiHandler& h) { h.OnNoteOn(LMidiPacketNoteOn(15, 127, 1)); }, {{0x9F, 127, 1}}},
        {"note-on velocity at least 1", [](LMidiHandler& h) { h.OnNoteOn(LMidiPacketNoteOn(0, 1, 0)); }, {{0x90, 1, 1}}},
        {"control change", [](LMidiHandler& h) { h.OnCCHG(LMidiPacketCCHG(4, 7, 100)); }, {{0xB4, 7, 100}}},
        {"poly pressure", [](LMidiHandler& h) { h.OnPAF(LMidiPacketPAF(5, 9, 8)); }, {{0xA5, 9, 8}}},
        {"channel pressure", [](LMidiHandler& h) { h.OnCAF(LMidiPacketCAF(6, 70)); }, {{0xD6, 70}}},
        {"channel clamped", [](LMidiHandler& h) { h.OnCAF(LMidiPacketCAF(40, 200)); }, {{0xDF, 127}}},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case keeps the messages of the case before out of the
        // comparison.
        ToRecorder h;
        c.send(h);
        EXPECT_EQ(h.sender.sent, c.expected);
    }
}

// ---------------------------------------------------------------- messages being built

TEST(MidiSysExData, ChecksumMakesTheSummedBytesAMultipleOf128)
{
    // The checksum is what brings the 7-bit sum from the start index up to 128. For 40 00 7F 00
    // the sum is BF, its low seven bits are 3F, and 80 - 3F = 41. A sum that is already a multiple
    // of 128 gives 00, not 80. A start of -1, at the length or beyond it appends nothing.
    struct Case {
        const char* name;
        Bytes data;
        LONG start;
        Bytes expected;
    } cases[] = {
        {"the example", {0x40, 0x00, 0x7F, 0x00}, 0, {0x40, 0x00, 0x7F, 0x00, 0x41}},
        {"from the middle", {0x12, 0x10, 0x20}, 1, {0x12, 0x10, 0x20, 0x50}},
        {"sum already a multiple", {0x40, 0x40}, 0, {0x40, 0x40, 0x00}},
        {"no start", {0x01, 0x02}, -1, {0x01, 0x02}},
        {"start at the length", {0x01, 0x02}, 2, {0x01, 0x02}},
        {"start beyond", {0x01}, 5, {0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LVariDataSysEx d;
        d.AppendBytes(c.data.data(), static_cast<ULONG>(c.data.size()));
        d.SetChecksumStart(c.start);
        d.AppendChecksum();
        EXPECT_EQ(Bytes(d.GetData(), d.GetData() + d.GetLength()), c.expected);
        // The expected data is longer only where a checksum was due. There the append sets the
        // start back to -1, and that is what makes the second append do nothing.
        if (c.expected.size() > c.data.size()) {
            EXPECT_EQ(d.GetChecksumStart(), -1);
            d.AppendChecksum();   // once only
            EXPECT_EQ(static_cast<size_t>(d.GetLength()), c.expected.size());
        }
    }
}

TEST(MidiSysExData, Text16IsSixteenSevenBitBytes)
{
    LVariDataSysEx d;
    d.AppendByte(0x01);
    // The literal is in two pieces because B to F are hex digits and would otherwise be read as
    // part of the \xC1 escape. C1 loses its top bit and becomes 41. Of the 19 characters 16 are
    // kept, so the last one is P, at index 16 after the leading 01.
    d.AppendText16("\xC1" "BCDEFGHIJKLMNOPQRS");
    ASSERT_EQ(d.GetLength(), 17);
    EXPECT_EQ(d.GetData()[1], 0x41);
    EXPECT_EQ(d.GetData()[16], 'P');

    // A shorter text stops at its end and is padded with blanks.
    LVariDataSysEx shortText;
    // E3 is masked to 63 like the characters of a full-length text; the 13 blanks after it make up
    // the fixed width of 16.
    shortText.AppendText16("Ab\xE3");
    ASSERT_EQ(shortText.GetLength(), 16);
    EXPECT_EQ(Bytes(shortText.GetData(), shortText.GetData() + 16),
              (Bytes{'A', 'b', 0x63, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
}

TEST(MidiSysExData, SendBufferFramesTheBody)
{
    LVariDataSysEx body;
    for (BYTE b = 0; b < 10; ++b)
        body.AppendByte(b);
    // The packet is given the bare body. MakeSendBuffer adds the F0 and F7, so ten bytes become
    // twelve and body byte n is found at index n + 1.
    LMidiPacketSysEx packet(body);
    LMidiSysExSendBuffer* buf = packet.MakeSendBuffer();
    ASSERT_NE(buf, nullptr);
    const LVariData& d = buf->GetData();
    ASSERT_EQ(d.GetLength(), 12);
    EXPECT_EQ(d.GetData()[0], 0xF0);
    EXPECT_EQ(d.GetData()[1], 0);
    EXPECT_EQ(d.GetData()[10], 9);
    EXPECT_EQ(d.GetData()[11], 0xF7);
    // This buffer was never passed to Send, so the test still owns it and deletes it. After Send
    // that is no longer the caller's job, as RefusedBufferIsReleasedAtOnce shows.
    delete buf;

    // A packet over memory, and an empty one.
    const BYTE fixed[] = {0x7E, 0x7F, 0x06, 0x01};
    LMidiPacketSysEx identity(fixed, sizeof fixed);
    buf = identity.MakeSendBuffer();
    EXPECT_EQ(Bytes(buf->GetData().GetData(), buf->GetData().GetData() + buf->GetData().GetLength()),
              (Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    delete buf;
    LMidiPacketSysEx empty(fixed, 0);
    buf = empty.MakeSendBuffer();
    EXPECT_EQ(buf->GetData().GetLength(), 2);
    delete buf;
    // The live count covers the whole process, so zero here shows that the three buffers made
    // above are all gone.
    EXPECT_EQ(LMidiSysExSendBuffer::GetLiveCount(), 0);
}

// ---------------------------------------------------------------- through the driver

class MidiOutputPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The number runs on across the tests of this fixture, so no two of them share a device
        // name and FindOut cannot return a device left from an earlier test.
        static int serial = 0;
        name_ = "mtrans out " + std::to_string(++serial);   // names hold 31 characters
        ASSERT_TRUE(VirtualMidiDevice::Add(dev_, nullptr, name_.c_str()));
        out_ = FindOut(name_.c_str());
        ASSERT_NE(out_, nullptr);
        // The tests compare the live count with zero, not with a value noted earlier, so a buffer
        // left over from another test has to stop this one at the start.
        ASSERT_EQ(LMidiSysExSendBuffer::GetLiveCount(), 0);
    }
    void TearDown() override
    {
        // The driver finishes its queued messages before the device is taken away. The count is
        // then polled, because a buffer may be released on another thread shortly after the driver
        // is done with it.
        VirtualMidiDevice::WaitIdle();
        VirtualMidiDevice::Remove(dev_);
        EXPECT_TRUE(Eventually([] { return LMidiSysExSendBuffer::GetLiveCount() == 0; }))
            << "every send buffer is released";
    }

    // The type of the packet decides whether the send waits: LMidiPacketSysExWaitTx for an
    // acknowledged send, LMidiPacketSysEx for a plain one. The body is passed without F0 and F7.
    // Body and packet end with this call, while a plain message may still be queued.
    static void SendBody(LMidiHandler& to, const Bytes& body, bool wait = false)
    {
        LVariDataSysEx data;
        data.AppendBytes(body.data(), static_cast<ULONG>(body.size()));
        if (wait) {
            LMidiPacketSysExWaitTx packet(data);
            to.OnSysEx(packet);
        } else {
            LMidiPacketSysEx packet(data);
            to.OnSysEx(packet);
        }
    }

    std::string name_;
    EchoDevice dev_;
    LMidiDevice* out_ = nullptr;
};

TEST_F(MidiOutputPort, SendingToAClosedPortDoesNothing)
{
    LMidiPortOutput port;
    // A closed port hands out the shared null sender instead of a null pointer, so the handler
    // methods need no check for an open port. Close has to put it back, which the second half of
    // the test covers.
    EXPECT_EQ(&port.GetSender(), &GetNullMidiSender());
    SendBody(port, {1, 2, 3});
    SendBody(port, {1, 2, 3}, true);   // does not wait for anything
    port.OnNoteOn(LMidiPacketNoteOn(0, 60, 100));
    EXPECT_EQ(LMidiSysExSendBuffer::GetLiveCount(), 0) << "no buffer is made";

    ASSERT_TRUE(port.Open(out_));
    EXPECT_NE(&port.GetSender(), &GetNullMidiSender());
    port.Close();
    SendBody(port, {4, 5});
    port.OnCCHG(LMidiPacketCCHG(0, 1, 2));
    EXPECT_EQ(LMidiSysExSendBuffer::GetLiveCount(), 0);
    // Waiting first gives a message sent by mistake the time to reach the device; without it the
    // empty list would prove little.
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
    EXPECT_TRUE(dev_.Received().empty());
}

TEST_F(MidiOutputPort, AcknowledgedSendReturnsOnceTheDriverHasSentIt)
{
    LMidiPortOutput port;
    ASSERT_TRUE(port.Open(out_));
    // SendBody frames what it is given, so the frame bytes are taken off here and the device
    // should see the full SysEx(30, 5) again.
    const Bytes body = BodyOf(SysEx(30, 5));
    SendBody(port, body, true);
    // No waiting here: the message has left before the send returned.
    std::vector<Bytes> got = dev_.Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], SysEx(30, 5));

    // Interleaved with plain sends and short messages, in order.
    SendBody(port, {0x10});
    port.OnNoteOn(LMidiPacketNoteOn(1, 2, 3));
    SendBody(port, {0x20}, true);
    // Again no wait: the last send was acknowledged, and because the order is kept, the plain
    // message and the note before it have left too.
    got = dev_.Received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1], (Bytes{0xF0, 0x10, 0xF7}));
    EXPECT_EQ(got[2], (Bytes{0x91, 2, 3}));
    EXPECT_EQ(got[3], (Bytes{0xF0, 0x20, 0xF7}));
    port.Close();
}

TEST_F(MidiOutputPort, CloseReleasesEveryQueuedBuffer)
{
    LMidiPortOutput port;
    ASSERT_TRUE(port.Open(out_));
    // Plain sends do not wait, so Close may meet many messages still in the queue. The test asks
    // for the release of their buffers, not for their arrival at the device.
    for (int i = 0; i < 50; ++i)
        SendBody(port, BodyOf(SysEx(200, static_cast<BYTE>(i))));
    port.Close();
    EXPECT_TRUE(Eventually([] { return LMidiSysExSendBuffer::GetLiveCount() == 0; }));
    EXPECT_EQ(port.GetDevice(), nullptr);
}

// Close waits for the message being sent; the device receiving it may take
// the device lock meanwhile, so Close must not hold it while it waits.
TEST_F(MidiOutputPort, CloseWaitsForASendWithoutHoldingTheDeviceLock)
{
    class LockingDevice : public VirtualMidiDevice {
    public:
        // Removing the device in this destructor happens while gate and locked still exist;
        // members are destroyed only after the destructor body has run.
        ~LockingDevice() override { Remove(*this); }
        void OnReceive(const BYTE*, size_t) override
        {
            // Keeps the message in the driver's hands until the test has seen Close begin. If
            // Close held the device lock while waiting, the attempt after it would time out and
            // locked would stay false.
            gate.Hold();
            locked = TakeDeviceLockWithinWait();
        }
        Gate gate;
        std::atomic<bool> locked{false};
    } dev;
    // ResetAllChannels is overridden to report that Close has started. The flag is atomic because
    // the closer thread sets it and the test thread polls it.
    struct WatchedPort : LMidiPortOutput {
        void ResetAllChannels() override
        {
            closing = true;   // the first step of Close
            LMidiPortOutput::ResetAllChannels();
        }
        std::atomic<bool> closing{false};
    } port;
    const std::string name = name_ + " lock";
    ASSERT_TRUE(VirtualMidiDevice::Add(dev, nullptr, name.c_str()));
    ASSERT_TRUE(port.Open(FindOut(name.c_str())));
    port.closing = false;   // Open closed it first
    SendBody(port, {0x01});
    // Close may start only once the device is inside OnReceive; otherwise there might be no
    // message for it to wait for.
    ASSERT_TRUE(dev.gate.WaitHeld());

    // Close blocks until the message is done, and this thread is the one that opens the gate, so
    // Close needs a thread of its own.
    std::thread closer([&] { port.Close(); });
    ASSERT_TRUE(Eventually([&] { return port.closing.load(); }));
    dev.gate.Open();
    closer.join();
    EXPECT_TRUE(dev.locked.load());
    EXPECT_EQ(port.GetDevice(), nullptr);
}

// A device that goes while the port is open refuses further messages; the
// refused buffer is released at once instead of waiting for a done flag
// that the driver never sets.
TEST_F(MidiOutputPort, RefusedBufferIsReleasedAtOnce)
{
    LMidiPortOutput port;
    ASSERT_TRUE(port.Open(out_));
    // The port stays open and is not told; it is the driver that turns down the next message.
    VirtualMidiDevice::Remove(dev_);

    LVariDataSysEx data;
    data.AppendByte(0x42);
    LMidiPacketSysEx packet(data);
    LMidiSysExSendBuffer* buf = packet.MakeSendBuffer();
    // buf must not be used after this call, whatever it returned, since the refused buffer has
    // already been deleted.
    EXPECT_FALSE(buf->Send(port));
    EXPECT_EQ(LMidiSysExSendBuffer::GetLiveCount(), 0) << "released before Send returned";

    SendBody(port, {0x42}, true);   // returns: nothing to wait for
    EXPECT_EQ(LMidiSysExSendBuffer::GetLiveCount(), 0);
    port.Close();
}

TEST_F(MidiOutputPort, OpenFailsOnNoDeviceOrAGoneOne)
{
    LMidiPortOutput port;
    EXPECT_FALSE(port.Open(nullptr));
    // The open holder keeps the device object in the list through the refresh. The object is
    // marked by index -1, and Open has to turn it down although the pointer is still valid.
    LMidiPortOutput holder;
    ASSERT_TRUE(holder.Open(out_));
    VirtualMidiDevice::Remove(dev_);
    GetMidiOutDevices().Refresh();
    ASSERT_EQ(holder.GetDevice(), out_);
    EXPECT_EQ(out_->GetIndex(), -1);
    EXPECT_FALSE(port.Open(out_));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.GetDevice(), nullptr);
    // From here on out_ must not be used. TearDown works with dev_ alone.
    holder.Close();   // last port: the gone device goes with it
}

}  // namespace
