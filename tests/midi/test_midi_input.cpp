// Input ports: short-message decoding, System Exclusive bodies, the MIDI-in
// thread's hand-off, and closing with messages still queued.
#include "foundation/LCheck.h"
#include "midi/LMidiPortInput.h"
#include "midi/LMidiPortOutput.h"
#include "platform/kernel_internal.h"
#include "tests/midi/test_midi_input_helpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <memory>

using namespace miditest;

namespace {

// ---------------------------------------------------------------- short messages

// A parser whose decoding the test drives directly (what the MIDI-in thread does).
class DirectParser : public LMidiParser {};

struct ShortCase {
    const char* name;
    DWORD message;
    Event expected;   // kind "" = nothing delivered
};

class ShortDecode : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortDecode, DeliversThePacketToTheChannelsHandler)
{
    const ShortCase& c = GetParam();
    DirectParser parser;
    RecordingHandler handlers[16];
    for (int ch = 0; ch < 16; ++ch)
        parser.SetHandler(&handlers[ch], ch);

    parser.ParseShort(c.message);

    for (int ch = 0; ch < 16; ++ch) {
        std::vector<Event> got = handlers[ch].Events();
        if (c.expected.kind.empty() || ch != c.expected.channel) {
            EXPECT_TRUE(got.empty()) << c.name << ": channel " << ch << " got " << got[0];
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0], c.expected) << c.name;
    }
}

constexpr DWORD Msg(BYTE status, BYTE d1 = 0, BYTE d2 = 0)
{
    return DWORD(status) | DWORD(d1) << 8 | DWORD(d2) << 16;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortDecode,
    ::testing::Values(
        ShortCase{"note-on", Msg(0x93, 60, 100), {"on", 3, 60, 100}},
        ShortCase{"note-on velocity 0 is a note-off without velocity", Msg(0x93, 60, 0), {"off", 3, 60, 255}},
        ShortCase{"note-off keeps its velocity", Msg(0x80, 61, 64), {"off", 0, 61, 64}},
        ShortCase{"note-off velocity 0", Msg(0x8F, 1, 0), {"off", 15, 1, 0}},
        ShortCase{"poly pressure", Msg(0xA2, 10, 20), {"paf", 2, 10, 20}},
        ShortCase{"control change", Msg(0xB4, 7, 127), {"cchg", 4, 7, 127}},
        ShortCase{"program change has no banks", Msg(0xC5, 12), {"pchg", 5, 12, 255, 255}},
        ShortCase{"channel pressure", Msg(0xD6, 99), {"caf", 6, 99}},
        ShortCase{"pitch bend lowest", Msg(0xE7, 0, 0), {"bend", 7, -8192}},
        ShortCase{"pitch bend centre", Msg(0xE7, 0, 64), {"bend", 7, 0}},
        ShortCase{"pitch bend highest", Msg(0xE7, 127, 127), {"bend", 7, 8191}},
        ShortCase{"pitch bend LSB counts", Msg(0xE1, 5, 64), {"bend", 1, 5}},
        ShortCase{"data bytes are masked to 7 bits", Msg(0x90, 0xBC, 0xFF), {"on", 0, 0x3C, 127}},
        ShortCase{"clock is not decoded", Msg(0xF8), {""}},
        ShortCase{"song position is not decoded", Msg(0xF2, 1, 2), {""}}),
    [](const ::testing::TestParamInfo<ShortCase>& info) { return "case" + std::to_string(info.index); });

TEST(MidiParser, NullHandlerAndNoteCountDropPackets)
{
    DirectParser parser;
    RecordingHandler h;
    parser.SetHandler(&h, 2);
    parser.SetHandler(nullptr, 2);   // back to the null handler
    parser.ParseShort(Msg(0x92, 60, 100));
    EXPECT_EQ(h.Count(), 0u);

    // A handler whose note count refuses notes still gets everything else.
    struct Refusing : RecordingHandler {
        LMidiNoteCount& GetNoteCount(int) override { return GetMidiNoteCountNG(); }
    } refusing;
    parser.SetHandler(&refusing, 2);
    parser.ParseShort(Msg(0x92, 60, 100));
    parser.ParseShort(Msg(0x82, 60, 10));
    parser.ParseShort(Msg(0x92, 60, 0));
    parser.ParseShort(Msg(0xB2, 1, 2));
    ASSERT_EQ(refusing.Count(), 1u);
    EXPECT_EQ(refusing.Events()[0].kind, "cchg");
}

TEST(MidiParser, SetHandlerResetsTheReplacedHandlersChannel)
{
    DirectParser parser;
    RecordingHandler a, b;
    parser.SetHandler(&a, -1);   // all 17
    EXPECT_EQ(&parser.GetHandler(0), &a);
    EXPECT_EQ(&parser.GetHandler(LMidiParser::SysExHandler), &a);

    parser.SetHandler(&b, 5);
    EXPECT_EQ(a.resets, std::vector<int>{5});
    EXPECT_EQ(&parser.GetHandler(5), &b);
    EXPECT_EQ(&parser.GetHandler(4), &a);

    parser.SetHandler(&b, 17);   // no such index: nothing changes
    EXPECT_EQ(&parser.GetHandler(4), &a);
    EXPECT_EQ(a.resets.size(), 1u);
}

// ---------------------------------------------------------------- System Exclusive bodies

// Reaches the buffers of a port that is not open, to decode one buffer the
// way the MIDI-in thread does.
class BufferPort : public LMidiPortInput {
public:
    BufferPort() : LMidiPortInput(2) {}
    void Decode(const Bytes& bytes)
    {
        LMidiInExBuffer* buf = m_buffers[0];
        const size_t n = std::min<size_t>(bytes.size(), LMidiInExBuffer::Size);
        if (n)
            std::memcpy(buf->data, bytes.data(), n);
        buf->recorded.store(static_cast<DWORD>(n));
        buf->busy.store(true);
        ParseSysEx(&buf->header);
        EXPECT_FALSE(buf->busy.load()) << "a parsed buffer is free again";
    }
};

struct BodyCase {
    const char* name;
    Bytes buffer;
    bool delivered;
    Bytes body;
};

TEST(MidiSysExBody, OneBufferDecodesToItsBody)
{
    Bytes twenty = SysEx(18, 1);
    ASSERT_EQ(twenty.size(), 20u);
    Bytes noEnd = SysEx(600);
    noEnd.resize(512);   // what the first buffer of a long message holds
    Bytes continuation(88, 0x11);
    continuation.back() = 0xF7;

    const BodyCase cases[] = {
        {"20 bytes", twenty, true, BodyOf(twenty)},
        {"F0 F7", {0xF0, 0xF7}, true, {}},
        {"empty buffer", {}, false, {}},
        {"first 512 bytes of 600", noEnd, true, Bytes(noEnd.begin() + 1, noEnd.end())},
        {"continuation of a long message", continuation, false, {}},
        {"F0 alone", {0xF0}, true, {}},
        {"not System Exclusive", {0x90, 0x40, 0x40}, false, {}},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHandler h;   // outlives the port, which resets it when it closes
        BufferPort port;
        port.SetHandler(&h, LMidiParser::SysExHandler);
        port.Decode(c.buffer);
        std::vector<Event> got = h.Events();
        ASSERT_EQ(got.size(), c.delivered ? 1u : 0u);
        if (c.delivered) {
            EXPECT_EQ(got[0].body, c.body);
            EXPECT_EQ(got[0].a, 0) << "the stream reads past the body";
        }
    }
}

// ---------------------------------------------------------------- through the driver

class MidiInputPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int serial = 0;
        name_ = "mtrans in " + std::to_string(++serial);   // names hold 31 characters
        ASSERT_TRUE(VirtualMidiDevice::Add(dev_, name_.c_str(), name_.c_str()));
        in_ = FindIn(name_.c_str());
        out_ = FindOut(name_.c_str());
        ASSERT_NE(in_, nullptr);
        ASSERT_NE(out_, nullptr);
    }
    void TearDown() override
    {
        VirtualMidiDevice::WaitIdle();
        VirtualMidiDevice::Remove(dev_);
    }

    std::string name_;
    EchoDevice dev_;
    LMidiDevice* in_ = nullptr;
    LMidiDevice* out_ = nullptr;
};

TEST_F(MidiInputPort, LongMessageDeliversItsFirst511BodyBytesOnce)
{
    RecordingHandler h;
    LMidiPortInput port(8);
    port.SetHandler(&h, -1);
    ASSERT_TRUE(port.Open(in_));

    const Bytes longMsg = SysEx(598, 3);   // 600 bytes
    const Bytes after = SysEx(4, 9);
    ASSERT_TRUE(dev_.Deliver(longMsg.data(), longMsg.size()));
    ASSERT_TRUE(dev_.Deliver(after.data(), after.size()));
    ASSERT_TRUE(h.WaitCount(2));
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
    port.Close();

    std::vector<Event> got = h.Events();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].body, Bytes(longMsg.begin() + 1, longMsg.begin() + 512));
    EXPECT_EQ(got[1].body, BodyOf(after));
}

TEST_F(MidiInputPort, OpenFailsOnAGoneDeviceAndOnADeviceAlreadyOpen)
{
    LMidiPortInput first(2), second(2);
    ASSERT_TRUE(first.Open(in_));
    EXPECT_FALSE(second.Open(in_)) << "the platform holds a device for one port";
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.GetDevice(), nullptr);
    EXPECT_FALSE(second.Open(nullptr));
    first.Close();
    EXPECT_EQ(first.GetDevice(), nullptr);
    EXPECT_EQ(first.GetDeviceIndex(), -1);
}

// Holds the MIDI-in thread in a handler of a port of its own device until
// released, so that input of other ports queues meanwhile.
class HeldMidiIn {
public:
    explicit HeldMidiIn(const std::string& name) : name_(name + " hold")
    {
        holder_.onSysEx = [this] { gate_.Hold(); };
        port_.SetHandler(&holder_, -1);
    }
    ~HeldMidiIn()
    {
        Close();
        VirtualMidiDevice::Remove(dev_);
    }
    // True once the thread is held.
    bool Hold()
    {
        return VirtualMidiDevice::Add(dev_, name_.c_str(), nullptr) && port_.Open(FindIn(name_.c_str())) &&
               dev_.Deliver({0xF0, 0x01, 0xF7}) && gate_.WaitHeld();
    }
    void Release() { gate_.Open(); }
    void Close()
    {
        gate_.Open();
        if (port_.IsOpen()) {
            EXPECT_TRUE(holder_.WaitCount(1));
        }
        port_.Close();
    }

private:
    const std::string name_;
    EchoDevice dev_;
    RecordingHandler holder_;
    Gate gate_;
    LMidiPortInput port_{2};
};

// Two buffers and a MIDI-in thread that lags: the third message finds no
// free buffer and is dropped whole and counted; the two before it arrive as
// they were sent (a buffer is never refilled before it was copied out).
TEST_F(MidiInputPort, AMessageWithNoFreeBufferIsDroppedWholeAndCounted)
{
    RecordingHandler h;
    struct CountingPort : LMidiPortInput {
        CountingPort() : LMidiPortInput(2) {}
        void OnOverrun() override { ++overruns; }
        std::atomic<int> overruns{0};
    } port;
    port.SetHandler(&h, -1);
    ASSERT_TRUE(port.Open(in_));

    HeldMidiIn held(name_);
    ASSERT_TRUE(held.Hold());

    const Bytes m1 = SysEx(3, 10), m2 = SysEx(3, 20), m3 = SysEx(3, 30), m4 = SysEx(3, 40);
    for (const Bytes* m : {&m1, &m2, &m3})
        ASSERT_TRUE(dev_.Deliver(m->data(), m->size()));
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
    EXPECT_EQ(port.overruns.load(), 1);
    EXPECT_EQ(port.GetDroppedCount(), 1u);

    held.Release();
    ASSERT_TRUE(h.WaitCount(2));
    // The buffers are back with the driver: the next message gets through.
    ASSERT_TRUE(dev_.Deliver(m4.data(), m4.size()));
    ASSERT_TRUE(h.WaitCount(3));
    held.Close();
    port.Close();
    std::vector<Event> got = h.Events();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].body, BodyOf(m1));
    EXPECT_EQ(got[1].body, BodyOf(m2));
    EXPECT_EQ(got[2].body, BodyOf(m4));
    EXPECT_EQ(port.GetDroppedCount(), 1u);
}

// While the MIDI-in thread is busy, a burst of short and System Exclusive
// messages queues behind one hand-off; the thread then takes the whole burst
// in the order it came, gives every buffer back to the driver as it goes (the
// burst is larger than the port's buffers twice over), and sleeps. The next
// message finds nothing queued and is handed off once more.
TEST_F(MidiInputPort, ABurstIsOneHandOffTakenWholeInOrder)
{
    RecordingHandler h;
    LMidiPortInput port(8);
    port.SetHandler(&h, -1);
    ASSERT_TRUE(port.Open(in_));

    HeldMidiIn held(name_);
    ASSERT_TRUE(held.Hold());

    // Eight System Exclusive messages fill the buffers; each is followed by a
    // controller change on channel 2.
    const unsigned before = port.GetHandOffCount();
    std::vector<Bytes> sent;
    for (int i = 0; i < 8; ++i) {
        sent.push_back(SysEx(3, static_cast<BYTE>(i)));
        ASSERT_TRUE(dev_.Deliver(sent.back().data(), sent.back().size()));
        ASSERT_TRUE(dev_.Deliver({0xB2, 0x07, static_cast<BYTE>(i)}));
    }
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
    EXPECT_EQ(port.GetHandOffCount(), before + 1) << "one hand-off for the burst";
    held.Release();
    ASSERT_TRUE(h.WaitCount(16));
    // With nothing left the MIDI-in thread sleeps in its queue (it does not spin).
    EXPECT_TRUE(Eventually([] {
        ostrel_platform::QueueState state;
        return ostrel_platform::QueueStateOf(GetThreadMidiIn().GetRunningThreadId(), &state) && state.sleeping &&
               state.queued == 0;
    }));

    // Every buffer is back with the driver: eight more fit, and the first of
    // them, finding the thread asleep, is handed off anew.
    for (int i = 8; i < 16; ++i) {
        sent.push_back(SysEx(3, static_cast<BYTE>(i)));
        ASSERT_TRUE(dev_.Deliver(sent.back().data(), sent.back().size()));
    }
    ASSERT_TRUE(h.WaitCount(24));
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
    EXPECT_EQ(port.GetDroppedCount(), 0u);
    EXPECT_GE(port.GetHandOffCount(), before + 2);
    held.Close();
    port.Close();

    const std::vector<Event> got = h.Events();
    ASSERT_EQ(got.size(), 24u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(got[2 * i].body, BodyOf(sent[i])) << i;
        EXPECT_EQ(got[2 * i + 1], Event("cchg", 2, 7, i)) << i;
    }
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(got[8 + i].body, BodyOf(sent[i])) << i;
}

// The body of flood message i: its number in three 7-bit bytes, then 1 to 29
// bytes that depend on it, so a body made of two messages never matches.
Bytes FloodBody(std::uint32_t i)
{
    Bytes b{static_cast<BYTE>((i >> 14) & 0x7F), static_cast<BYTE>((i >> 7) & 0x7F), static_cast<BYTE>(i & 0x7F)};
    const size_t extra = 1 + (i * 7919u) % 29;
    for (size_t k = 0; k < extra; ++k)
        b.push_back(static_cast<BYTE>((i * 31u + k * 17u) & 0x7F));
    return b;
}

// Keeps only what is needed to check a flood: the bodies in order.
class FloodHandler : public LMidiHandler {
public:
    bool OnSysEx(LMidiPacketSysEx& packet) override
    {
        Bytes body = ReadBody(packet);
        if (onSysEx)
            onSysEx(body);
        std::lock_guard<std::mutex> lock(m);
        bodies.push_back(std::move(body));
        return true;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m);
        return bodies.size();
    }
    std::function<void(const Bytes&)> onSysEx;   // on the MIDI-in thread
    std::mutex m;
    std::vector<Bytes> bodies;
};

// 100,000 short messages as fast as the device can deliver them, with the
// MIDI-in thread held once half-way so that many are lost: every message
// received is one that was sent, byte for byte and in order, and every
// message sent was either received or counted as dropped.
TEST_F(MidiInputPort, AFloodLosesWholeMessagesAndNeverSplicesThem)
{
    constexpr std::uint32_t kMessages = 100000;
    constexpr std::uint32_t kHoldAt = kMessages / 2;
    FloodHandler h;
    Gate gate;
    h.onSysEx = [&](const Bytes& body) {
        if (body.size() >= 3 && ((body[0] << 14) | (body[1] << 7) | body[2]) == static_cast<int>(kHoldAt))
            gate.Hold();
    };
    LMidiPortInput port(8);
    port.SetHandler(&h, -1);
    ASSERT_TRUE(port.Open(in_));

    Bytes message;
    for (std::uint32_t i = 0; i < kMessages; ++i) {
        message.assign(1, 0xF0);
        const Bytes body = FloodBody(i);
        message.insert(message.end(), body.begin(), body.end());
        message.push_back(0xF7);
        ASSERT_TRUE(dev_.Deliver(message.data(), message.size()));
        if (i == kHoldAt) {
            // Held message by message until the handler has it (it may
            // have been dropped: then the hold comes with none).
            ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
        }
    }
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
    gate.Open();
    // Every delivered message is now received, dropped, or queued for the
    // MIDI-in thread in one of the 8 buffers.
    EXPECT_TRUE(Eventually([&] { return h.Count() + port.GetDroppedCount() >= kMessages; }));
    port.Close();

    std::lock_guard<std::mutex> lock(h.m);
    EXPECT_EQ(h.bodies.size() + port.GetDroppedCount(), kMessages);
    long last = -1;
    size_t bad = 0;
    for (const Bytes& body : h.bodies) {
        const long n = body.size() >= 3 ? (body[0] << 14) | (body[1] << 7) | body[2] : -1;
        if (n <= last || n >= static_cast<long>(kMessages) || body != FloodBody(static_cast<std::uint32_t>(n))) {
            ++bad;
            continue;
        }
        last = n;
    }
    EXPECT_EQ(bad, 0u) << "of " << h.bodies.size() << " received";
}

// Close waits for a message being decoded; the handler decoding it may
// take the device lock meanwhile, so Close must not hold it while it waits.
TEST_F(MidiInputPort, CloseWaitsForADecodeWithoutHoldingTheDeviceLock)
{
    Gate gate;
    std::atomic<bool> locked{false};
    RecordingHandler h;
    h.onSysEx = [&] {
        gate.Hold();
        locked = TakeDeviceLockWithinWait();
    };
    LMidiPortInput port(4);
    port.SetHandler(&h, -1);
    ASSERT_TRUE(port.Open(in_));
    ASSERT_TRUE(dev_.Deliver({0xF0, 0x01, 0xF7}));
    ASSERT_TRUE(gate.WaitHeld());

    std::thread closer([&] { port.Close(); });
    // Closed for the callback: Close now waits for the decode.
    ASSERT_TRUE(Eventually([&] { return !port.IsOpen(); }));
    gate.Open();
    closer.join();
    EXPECT_TRUE(locked.load());
    EXPECT_EQ(port.GetDevice(), nullptr);
}

// Where Close cannot wait outside the lock (its caller holds it), the
// mistake is reported; a closed port closes under the lock unreported.
TEST_F(MidiInputPort, ClosingAnOpenPortUnderTheDeviceLockIsReported)
{
    static std::atomic<int> reported{0};
    reported = 0;
    const LProgrammingErrorHandler before = LSetProgrammingErrorHandler([](const char*) { ++reported; });
    LMidiPortInput in(2);
    LMidiPortOutput out;
    {
        LMidiDeviceLock lock(GetMidiDeviceLock());
        ASSERT_TRUE(in.Open(in_));
        ASSERT_TRUE(out.Open(out_));
        EXPECT_EQ(reported.load(), 0);
        in.Close();
        out.Close();
        EXPECT_EQ(reported.load(), 2);
        in.Close();
        out.Close();
    }
    EXPECT_EQ(reported.load(), 2);
    LSetProgrammingErrorHandler(before);
}

// A program that exits with messages still queued for the MIDI-in thread:
// the thread decodes them after the static destructors have begun, which
// must not touch a destroyed object (checked by the sanitizer builds).
TEST(MidiInputExit, MessagesQueuedAtExitTouchNothingDestroyed)
{
    const int status = std::system(OSTREL_MIDI_EXIT_HELPER);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Close resets the handler of every slot, the System Exclusive one included,
// then every channel of every handler.
TEST_F(MidiInputPort, CloseResetsTheHandlerOfEverySlot)
{
    std::vector<std::unique_ptr<RecordingHandler>> handlers;
    LMidiPortInput port(2);
    for (int i = 0; i < LMidiParser::HandlerCount; ++i) {
        handlers.push_back(std::make_unique<RecordingHandler>());
        port.SetHandler(handlers.back().get(), i);
    }
    ASSERT_TRUE(port.Open(in_));
    for (auto& h : handlers)
        h->resets.clear();
    port.Close();
    std::vector<int> allChannels;
    for (int ch = 0; ch < 16; ++ch)
        allChannels.push_back(ch);
    for (int i = 0; i < LMidiParser::HandlerCount; ++i) {
        const std::vector<int>& resets = handlers[static_cast<size_t>(i)]->resets;
        ASSERT_FALSE(resets.empty()) << "slot " << i;
        EXPECT_EQ(resets.front(), i) << "slot " << i;
        const std::vector<int> rest(resets.begin() + 1, resets.end());
        std::vector<int> twice = allChannels;
        twice.insert(twice.end(), allChannels.begin(), allChannels.end());
        EXPECT_EQ(rest, twice) << "slot " << i;
    }
}

// Output to input through a device that plays back what it receives; every
// thread involved touches the buffers (run under ThreadSanitizer).
TEST_F(MidiInputPort, LoopBackThroughAVirtualDevice)
{
    dev_.echo = true;
    RecordingHandler h;
    LMidiPortInput in(16);
    LMidiPortOutput out;
    in.SetHandler(&h, -1);
    ASSERT_TRUE(in.Open(in_));
    ASSERT_TRUE(out.Open(out_));

    std::vector<Bytes> sent;
    constexpr int kMessages = 60;
    for (int i = 0; i < kMessages; ++i) {
        Bytes body = BodyOf(SysEx(1 + (i * 37) % 300, static_cast<BYTE>(i)));
        LVariDataSysEx data;
        data.AppendBytes(body.data(), static_cast<ULONG>(body.size()));
        if (i % 10 == 9) {
            LMidiPacketSysExWaitTx packet(data);
            out.OnSysEx(packet);
        } else {
            LMidiPacketSysEx packet(data);
            out.OnSysEx(packet);
        }
        sent.push_back(body);
        // Keep fewer messages in flight than the input has buffers.
        if (i % 8 == 7) {
            ASSERT_TRUE(h.WaitCount(sent.size()));
        }
    }
    out.OnNoteOn(LMidiPacketNoteOn(9, 36, 90));
    out.OnBender(LMidiPacketBender(2, -8192));
    ASSERT_TRUE(h.WaitCount(sent.size() + 2));
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
    out.Close();
    in.Close();
    ASSERT_TRUE(Eventually([] { return LMidiSysExSendBuffer::GetLiveCount() == 0; }));

    std::vector<Event> got = h.Events();
    ASSERT_EQ(got.size(), sent.size() + 2);
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(got[i].body, sent[i]) << "message " << i;
    EXPECT_EQ(got[sent.size()], (Event{"on", 9, 36, 90}));
    EXPECT_EQ(got[sent.size() + 1], (Event{"bend", 2, -8192}));
}

// Messages already queued on the MIDI-in thread when their port closes must
// not reach its handler, nor touch the deleted port (run under AddressSanitizer).
TEST_F(MidiInputPort, MessagesQueuedAtCloseAreDropped)
{
    EchoDevice holdDev;
    const std::string holdName = name_ + " hold";
    ASSERT_TRUE(VirtualMidiDevice::Add(holdDev, holdName.c_str(), nullptr));
    RecordingHandler holder;
    Gate gate;
    LMidiPortInput holdPort(4);
    holder.onSysEx = [&] { gate.Hold(); };
    holdPort.SetHandler(&holder, -1);
    ASSERT_TRUE(holdPort.Open(FindIn(holdName.c_str())));
    in_ = GetMidiInDevices().Find(name_.c_str());   // that refresh rebuilt devices without ports

    RecordingHandler deleted, reopened;
    auto port = std::make_unique<LMidiPortInput>(8);
    port->SetHandler(&deleted, -1);
    ASSERT_TRUE(port->Open(in_));
    LMidiPortInput again(8);
    again.SetHandler(&reopened, -1);

    ASSERT_TRUE(holdDev.Deliver({0xF0, 0x01, 0xF7}));
    ASSERT_TRUE(gate.WaitHeld());
    for (int i = 0; i < 5; ++i) {
        const Bytes m = SysEx(40, static_cast<BYTE>(i));
        ASSERT_TRUE(dev_.Deliver(m.data(), m.size()));
        ASSERT_TRUE(dev_.Deliver({0x90, 0x40, 0x7F}));
    }
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());   // all posted, none decoded yet

    port.reset();   // closes and frees the port and its buffers
    // The same device opened again: what was queued before is still stale.
    ASSERT_TRUE(again.Open(in_));

    gate.Open();
    // The hold port's second message queues behind the stale ones.
    ASSERT_TRUE(holdDev.Deliver({0xF0, 0x02, 0xF7}));
    ASSERT_TRUE(holder.WaitCount(2));
    EXPECT_EQ(deleted.Count(), 0u);
    EXPECT_EQ(reopened.Count(), 0u);

    // The reopened port receives what arrives after it opened.
    ASSERT_TRUE(dev_.Deliver({0xF0, 0x7D, 0xF7}));
    ASSERT_TRUE(reopened.WaitCount(1));
    EXPECT_EQ(reopened.Events()[0].body, Bytes{0x7D});
    again.Close();
    holdPort.Close();
    VirtualMidiDevice::Remove(holdDev);
}

}  // namespace
