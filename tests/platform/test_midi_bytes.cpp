// Cutting raw MIDI input into buffers and short messages, and program output
// into whole messages.
#include "platform/midi_bytes.h"
#include "platform/midi_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

using ostrel_midi::CopyDeviceName;
using ostrel_midi::MidiInAssembler;
using ostrel_midi::MidiOutSplitter;

namespace {

using Bytes = std::vector<BYTE>;

// What the assembler gave back: "S:<packed hex>" or "B:<bytes hex>".
class RecordingSink : public MidiInAssembler::Sink {
public:
    // Both vectors get their final size before the first pointer is taken. Growing them later
    // would leave the queue and the lpData fields pointing at freed memory.
    explicit RecordingSink(int buffers, DWORD size = 512) {
        storage_.resize(static_cast<size_t>(buffers));
        headers_.resize(static_cast<size_t>(buffers));
        for (int i = 0; i < buffers; ++i) {
            storage_[i].assign(size, 0);
            MIDIHDR& h = headers_[i];
            std::memset(&h, 0, sizeof h);
            h.lpData = storage_[i].data();
            h.dwBufferLength = size;
            queue_.push_back(&h);
        }
    }

    // An empty queue is a normal answer, not an error: null tells the assembler that the program
    // has no buffer to offer.
    MIDIHDR* TakeBuffer() override {
        if (queue_.empty()) return nullptr;
        MIDIHDR* h = queue_.front();
        queue_.pop_front();
        return h;
    }
    // The copy is taken before the header goes back in the queue, since its storage may be filled
    // again at once. With requeue off, a buffer serves a single time and the queue runs dry.
    void ReturnBuffer(MIDIHDR* hdr) override {
        buffers.emplace_back(hdr->lpData, hdr->lpData + hdr->dwBytesRecorded);
        events.push_back("B" + std::to_string(buffers.size() - 1));
        if (requeue) queue_.push_back(hdr);
    }
    void ShortMessage(DWORD msg) override {
        shorts.push_back(msg);
        events.push_back("S" + std::to_string(shorts.size() - 1));
    }
    // Lets a test hand in a buffer late. The sink just keeps the pointer, so header and storage
    // stay with the caller and must live as long as they are queued.
    void AddBuffer(MIDIHDR* h) { queue_.push_back(h); }

    bool requeue = true;
    std::vector<std::vector<char>> buffers;
    std::vector<DWORD> shorts;
    // Entries are a letter and an index into the matching list: "S0" is shorts[0], "B1" is
    // buffers[1]. The two separate lists could not show how they interleave.
    std::vector<std::string> events;   // order of both kinds

private:
    std::vector<std::vector<char>> storage_;
    std::vector<MIDIHDR> headers_;
    std::deque<MIDIHDR*> queue_;
};

std::vector<char> AsChars(const Bytes& b) { return std::vector<char>(b.begin(), b.end()); }

// Builds a message of total bytes including F0 and F7, so total must be at least 2. The seed
// varies the data: SysEx(20) has 7 + 1 = 8 as its second byte, SysEx(512, 3) has 10.
Bytes SysEx(size_t total, BYTE seed = 1) {
    Bytes m(total);
    m[0] = 0xF0;
    for (size_t i = 1; i + 1 < total; ++i) m[i] = static_cast<BYTE>((i * 7 + seed) & 0x7F);
    m[total - 1] = 0xF7;
    return m;
}

void Feed(MidiInAssembler& a, RecordingSink& s, const Bytes& b) { a.Feed(b.data(), b.size(), s); }

}  // namespace

TEST(MidiInAssembler, ShortMessagesCarryTheirStatus) {
    struct Case {
        const char* what;
        Bytes in;
        std::vector<DWORD> out;
    };
    // A packed message has the status in the low byte and the data bytes above it: 90 3C 64
    // becomes 0x643C90. Under running status, 3E 00 alone becomes 0x003E90, with the remembered
    // 0x90 put back in. A real-time byte goes out at once without disturbing the message around
    // it, while F2 clears the remembered status, so the 3E 64 after it is lost.
    const Case cases[] = {
        {"note on", {0x90, 0x3C, 0x64}, {0x643C90}},
        {"running status expanded", {0x90, 0x3C, 0x64, 0x3E, 0x00, 0x40, 0x7F}, {0x643C90, 0x003E90, 0x7F4090}},
        {"program change and pressure", {0xC3, 0x05, 0x06, 0xD1, 0x40}, {0x05C3, 0x06C3, 0x40D1}},
        {"real-time between data bytes", {0xB0, 0x07, 0xF8, 0x64}, {0xF8, 0x6407B0}},
        {"system common cancels running status", {0x90, 0x3C, 0x64, 0xF2, 0x01, 0x02, 0x3E, 0x64}, {0x643C90, 0x0201F2}},
        {"one-byte system common", {0xF6, 0xF1, 0x12}, {0xF6, 0x12F1}},
        {"data without status dropped", {0x12, 0x34, 0x80, 0x3C, 0x00}, {0x003C80}},
        {"stray end byte ignored", {0xF7, 0x90, 0x3C, 0x01}, {0x013C90}},
    };
    for (const Case& c : cases) {
        // A new assembler for each case, because running status would otherwise carry over from
        // one case to the next.
        MidiInAssembler a;
        RecordingSink s(2);
        Feed(a, s, c.in);
        EXPECT_EQ(s.shorts, c.out) << c.what;
        // Holds for the stray F7 as well: an end without a start must not take or return a buffer.
        EXPECT_TRUE(s.buffers.empty()) << c.what;
    }
}

TEST(MidiInAssembler, SysExBuffersFollowMessageBoundaries) {
    const Bytes m20 = SysEx(20);
    const Bytes m512 = SysEx(512, 3);
    const Bytes m600 = SysEx(600, 5);
    {   // fits: one buffer
        MidiInAssembler a;
        RecordingSink s(2);
        Feed(a, s, m20);
        ASSERT_EQ(s.buffers.size(), 1u);
        EXPECT_EQ(s.buffers[0], AsChars(m20));
    }
    {   // exactly one buffer long: still one buffer
        MidiInAssembler a;
        RecordingSink s(2);
        Feed(a, s, m512);
        // The F7 that ends the message is also the byte that fills the buffer. The buffer must
        // come back once, with no empty one behind it.
        ASSERT_EQ(s.buffers.size(), 1u);
        EXPECT_EQ(s.buffers[0], AsChars(m512));
    }
    {   // longer: continues in the next buffer
        MidiInAssembler a;
        RecordingSink s(2);
        Feed(a, s, m600);
        ASSERT_EQ(s.buffers.size(), 2u);
        EXPECT_EQ(s.buffers[0], std::vector<char>(m600.begin(), m600.begin() + 512));
        EXPECT_EQ(s.buffers[1], std::vector<char>(m600.begin() + 512, m600.end()));
    }
    {   // two messages in one feed: each starts its own buffer
        MidiInAssembler a;
        RecordingSink s(4);
        Bytes both = m20;
        both.insert(both.end(), m20.begin(), m20.end());
        Feed(a, s, both);
        // The two messages make 40 bytes and would fit in one buffer. A buffer ends with its
        // message all the same, so that the program finds F0 at the start of each.
        ASSERT_EQ(s.buffers.size(), 2u);
        EXPECT_EQ(s.buffers[1], AsChars(m20));
    }
}

TEST(MidiInAssembler, CutMessagesAndRealTime) {
    MidiInAssembler a;
    RecordingSink s(4);
    // real-time inside, a new F0 before the end, a status byte cutting short
    Feed(a, s, {0xF0, 0x01, 0xF8, 0x02, 0xF0, 0x03, 0x90, 0x3C, 0x64, 0xF0, 0x04, 0xF7});
    // A message can end without F7. The second F0 returns the first buffer as it stands, and the
    // 0x90 returns the second and then begins a note-on of its own.
    ASSERT_EQ(s.buffers.size(), 3u);
    EXPECT_EQ(s.buffers[0], AsChars({0xF0, 0x01, 0x02}));
    EXPECT_EQ(s.buffers[1], AsChars({0xF0, 0x03}));
    EXPECT_EQ(s.buffers[2], AsChars({0xF0, 0x04, 0xF7}));
    EXPECT_EQ(s.shorts, (std::vector<DWORD>{0xF8, 0x643C90}));
    // F8 overtakes the message it sits in, because the buffer is not returned before its message
    // ends. The cut buffer B1 comes ahead of S1, the note that cut it.
    EXPECT_EQ(s.events, (std::vector<std::string>{"S0", "B0", "B1", "S1", "B2"}));
}

// However the driver cuts the stream, the program sees the same events.
TEST(MidiInAssembler, PiecesGiveTheSameResultAsOneFeed) {
    Bytes stream = SysEx(600, 9);
    const Bytes tail = {0x90, 0x3C, 0x64, 0x3E, 0x00, 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7, 0xFE, 0xB1, 0x07, 0x10};
    stream.insert(stream.end(), tail.begin(), tail.end());
    const Bytes more = SysEx(1100, 2);
    stream.insert(stream.end(), more.begin(), more.end());

    MidiInAssembler whole;
    // Three buffers are enough for the six that will be returned, since the sink queues each one
    // again.
    RecordingSink ref(3);
    Feed(whole, ref, stream);

    // One byte at a time splits inside every message, the running-status pair included. Sizes 511
    // and 513 put the cuts on either side of a full 512-byte buffer.
    for (size_t piece : {1u, 2u, 7u, 256u, 511u, 513u}) {
        MidiInAssembler a;
        RecordingSink s(3);
        for (size_t off = 0; off < stream.size(); off += piece) {
            // The last piece is shorter when the stream does not divide evenly, hence the min.
            a.Feed(stream.data() + off, std::min(piece, stream.size() - off), s);
        }
        EXPECT_EQ(s.buffers, ref.buffers) << "pieces of " << piece;
        EXPECT_EQ(s.shorts, ref.shorts) << "pieces of " << piece;
        EXPECT_EQ(s.events, ref.events) << "pieces of " << piece;
    }
    // 600 bytes take two buffers, the six-byte message in the tail one, and 1100 bytes three (512
    // + 512 + 76). This keeps the comparison above from passing on two equally empty results.
    EXPECT_EQ(ref.buffers.size(), 2u + 1u + 3u);
}

TEST(MidiInAssembler, WithoutBufferTheRestOfTheMessageIsDropped) {
    MidiInAssembler a;
    RecordingSink s(1);
    // With the returned buffer not queued again, TakeBuffer answers null when the message needs
    // its second one.
    s.requeue = false;
    const Bytes m600 = SysEx(600);
    Feed(a, s, m600);   // first 512 in the only buffer, the rest lost
    // The 88 bytes left over vanish without an empty or partial return.
    ASSERT_EQ(s.buffers.size(), 1u);
    EXPECT_EQ(s.buffers[0].size(), 512u);
    Feed(a, s, {0x90, 0x3C, 0x64});   // short messages need no buffer
    EXPECT_EQ(s.shorts, std::vector<DWORD>{0x643C90});

    // A buffer that comes mid-message does not get a headless continuation...
    std::vector<char> store(512);
    MIDIHDR h{};
    h.lpData = store.data();
    h.dwBufferLength = 512;
    // No buffer is there when the message starts, so the assembler must remember that it is
    // skipping this one until its end.
    Feed(a, s, {0xF0, 0x01});
    s.AddBuffer(&h);
    Feed(a, s, {0x02, 0xF7});
    // Still the one from before: 02 F7 would look like a message without F0 if it were put in the
    // new buffer.
    EXPECT_EQ(s.buffers.size(), 1u);
    // ...but the next message uses it.
    Feed(a, s, {0xF0, 0x05, 0xF7});
    ASSERT_EQ(s.buffers.size(), 2u);
    EXPECT_EQ(s.buffers[1], AsChars({0xF0, 0x05, 0xF7}));
}

TEST(MidiInAssembler, AbandonGivesThePartlyFilledBuffer) {
    MidiInAssembler a;
    RecordingSink s(2);
    // Null means that no message is being collected.
    EXPECT_EQ(a.Abandon(), nullptr);
    Feed(a, s, {0xF0, 0x01, 0x02});
    // Hands the header straight to the caller and not through ReturnBuffer, which is why the
    // sink's list is still empty at the end. The byte count has to be filled in by then.
    MIDIHDR* part = a.Abandon();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->dwBytesRecorded, 3u);
    // the message is forgotten: its continuation is not taken as a message
    Feed(a, s, {0x03, 0xF7, 0x90, 0x3C, 0x64});
    EXPECT_TRUE(s.buffers.empty());
    // The leftover 03 F7 is skipped, and the note-on after it is read normally, so abandoning
    // leaves the assembler ready for new input.
    EXPECT_EQ(s.shorts, std::vector<DWORD>{0x643C90});
}

namespace {

class MessageSink : public MidiOutSplitter::Sink {
public:
    // Copies the bytes during the call, so the test does not depend on how long the splitter keeps
    // them.
    void Message(const BYTE* data, size_t len) override { messages.emplace_back(data, data + len); }
    std::vector<Bytes> messages;
};

}  // namespace

TEST(MidiOutSplitter, LongBuffersBecomeWholeMessages) {
    struct Case {
        const char* what;
        std::vector<Bytes> buffers;
        std::vector<Bytes> out;
    };
    // Message borders, not buffer borders, decide what goes out. A System Exclusive message is
    // held until it ends, which is why an F8 inside it is sent first, and why a message split over
    // two buffers leaves as one. When a status byte cuts it short, it goes out as far as it got,
    // without an added F7.
    const Case cases[] = {
        {"one System Exclusive message", {{0xF0, 0x41, 0x10, 0xF7}}, {{0xF0, 0x41, 0x10, 0xF7}}},
        {"split over two buffers", {{0xF0, 0x41}, {0x10, 0xF7}}, {{0xF0, 0x41, 0x10, 0xF7}}},
        {"two in one buffer", {{0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7}}, {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF7}}},
        {"running status", {{0x90, 0x3C, 0x64, 0x3E, 0x00}}, {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x00}}},
        {"real-time inside goes first", {{0xF0, 0x01, 0xF8, 0x02, 0xF7}}, {{0xF8}, {0xF0, 0x01, 0x02, 0xF7}}},
        {"cut short by a status", {{0xF0, 0x01, 0xC0, 0x05}}, {{0xF0, 0x01}, {0xC0, 0x05}}},
        {"data without status", {{0x01, 0x02, 0xF6}}, {{0xF6}}},
    };
    for (const Case& c : cases) {
        MidiOutSplitter sp;
        MessageSink sink;
        // One splitter takes all buffers of a case, because the unfinished message is kept between
        // calls.
        for (const Bytes& b : c.buffers) sp.FeedLong(b.data(), b.size(), sink);
        EXPECT_EQ(sink.messages, c.out) << c.what;
    }
}

TEST(MidiOutSplitter, ShortMessages) {
    MidiOutSplitter sp;
    MessageSink sink;
    EXPECT_TRUE(sp.FeedShort(0x643C90, sink));
    // The low byte 0x40 is below 0x80 and so is data, not a status. The splitter adds the
    // remembered 0x90 and sends 90 40 64.
    EXPECT_TRUE(sp.FeedShort(0x6440, sink));   // running status of the note-on
    // The message length follows from the status: C3 takes one data byte, so the 77 is ignored.
    EXPECT_TRUE(sp.FeedShort(0x7705C3, sink));   // program change: two bytes only
    EXPECT_TRUE(sp.FeedShort(0xF8, sink));
    // System Exclusive cannot start in a packed message. The refused call adds nothing to the
    // sink.
    EXPECT_FALSE(sp.FeedShort(0xF0, sink));
    sp.Reset();
    EXPECT_FALSE(sp.FeedShort(0x6440, sink));   // no running status after a reset
    EXPECT_EQ(sink.messages,
              (std::vector<Bytes>{{0x90, 0x3C, 0x64}, {0x90, 0x40, 0x64}, {0xC3, 0x05}, {0xF8}}));
}

TEST(MidiOutSplitter, ResetDropsAMessageInProgress) {
    MidiOutSplitter sp;
    MessageSink sink;
    const Bytes first = {0xF0, 0x01, 0x02};
    sp.FeedLong(first.data(), first.size(), sink);
    // Forgets the three bytes held so far without sending them. The 03 F7 that follows then
    // belongs to no message and is dropped too.
    sp.Reset();
    const Bytes next = {0x03, 0xF7, 0xF0, 0x04, 0xF7};
    sp.FeedLong(next.data(), next.size(), sink);
    EXPECT_EQ(sink.messages, (std::vector<Bytes>{{0xF0, 0x04, 0xF7}}));
}

TEST(MidiDeviceName, CutToThirtyOneBytesAtACharacterBoundary) {
    CHAR out[MAXPNAMELEN];
    CopyDeviceName("Auren MIDI 1", out);
    EXPECT_STREQ(out, "Auren MIDI 1");
    CopyDeviceName("0123456789012345678901234567890123456789", out);
    // 31 characters plus the terminating zero fill the 32 of MAXPNAMELEN.
    EXPECT_STREQ(out, "0123456789012345678901234567890");
    // 30 ASCII bytes then a two-byte character: it does not fit whole
    const std::string name = std::string(30, 'a') + "\xC3\xA9" + "z";
    CopyDeviceName(name.c_str(), out);
    // The two-byte character would take bytes 31 and 32, but 31 is the last one available. Half a
    // character would be invalid UTF-8, so the name stops at 30.
    EXPECT_EQ(std::string(out), std::string(30, 'a'));
    CopyDeviceName(nullptr, out);
    EXPECT_STREQ(out, "");
}

// Devices of one name in one list get "2- ", "3- ", ... in front; what does
// not fit in 31 bytes is cut before the name's last word, so the " IN" /
// " OUT" endings that pairing relies on stay.
TEST(MidiDeviceName, ASecondDeviceOfOneNameGetsANumberInFront) {
    // With "2- " in front this name would have 33 bytes. Cutting before the last word drops the 12
    // and keeps " IN", for a result of 30 bytes.
    const std::string long31 = "Ostrel Auren MIDI Studio 12 IN";   // 30 bytes
    // The number is the lowest free one from 2 up, whatever the order of the taken names. Names
    // are compared in their cut form: forty letters w become 31, which is taken, so the result is
    // "2- " and 28 of them.
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::string> taken;
        std::string expected;
    } cases[] = {
        {"first of its name", "Auren MIDI IN", {"Other"}, "Auren MIDI IN"},
        {"second", "Auren MIDI IN", {"Auren MIDI IN"}, "2- Auren MIDI IN"},
        {"third", "Auren MIDI IN", {"2- Auren MIDI IN", "Auren MIDI IN"}, "3- Auren MIDI IN"},
        {"a gap is filled", "Auren MIDI IN", {"Auren MIDI IN", "3- Auren MIDI IN"}, "2- Auren MIDI IN"},
        {"long, prefixed", long31, {long31}, "2- Ostrel Auren MIDI Studio IN"},
        {"long, cut alone as the capabilities cut it", "0123456789012345678901234567890123456789", {},
         "0123456789012345678901234567890"},
        {"one long word", std::string(40, 'w'), {std::string(31, 'w')}, "2- " + std::string(28, 'w')},
    };
    for (const Case& c : cases) {
        const std::string got = ostrel_midi::UniqueDeviceName(c.name, c.taken);
        EXPECT_EQ(got, c.expected) << c.what;
        // One less than MAXPNAMELEN, to leave room for the terminating zero in the capability
        // structures.
        EXPECT_LE(got.size(), size_t(MAXPNAMELEN - 1)) << c.what;
    }
}
