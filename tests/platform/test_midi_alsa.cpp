// The ALSA backend's pieces that need no sequencer: port naming, and the
// System Exclusive pieces the kernel delivers joined into input buffers.
#include "platform/midi_alsa.h"
#include "platform/midi_bytes.h"
#include "platform/mmsystem.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <deque>

using ostrel_midi::AlsaDeviceEntry;
using ostrel_midi::AlsaDevicesFromPorts;
using ostrel_midi::AlsaEventBytes;
using ostrel_midi::AlsaPortRecord;

namespace {

// A port has to offer both the access and the subscription right. Reading from a port makes it an
// input device for the program, writing to it an output.
constexpr unsigned kIn = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kOut = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

}  // namespace

TEST(MidiAlsa, PortsBecomeDevicesNamedByTheirPorts) {
    // Client and port numbers come first, then the two names and the capability bits. A port with
    // both directions, such as 14:0, yields two devices, the input ahead of the output.
    const std::vector<AlsaPortRecord> ports = {
        {SND_SEQ_CLIENT_SYSTEM, 0, "System", "Timer", kIn | kOut},
        {SND_SEQ_CLIENT_SYSTEM, 1, "System", "Announce", kIn},
        {14, 0, "Midi Through", "Midi Through Port-0", kIn | kOut},
        {24, 0, "Auren", "Auren MIDI 1 IN", kIn},
        {24, 1, "Auren", "Auren MIDI 1 OUT", kOut},
        {24, 2, "Auren", "", kIn},                                                  // unnamed port: the client's name
        {24, 3, "Auren", "Read only", SND_SEQ_PORT_CAP_READ},                       // no subscription: not a device
        {30, 0, "Hidden", "Private", kIn | kOut | SND_SEQ_PORT_CAP_NO_EXPORT},
        {128, 0, "Ostrel Helm", "Ostrel Helm in", kIn | kOut},                      // our own client
    };
    const std::vector<AlsaDeviceEntry> want = {
        {14, 0, true, "Midi Through Port-0"},
        {14, 0, false, "Midi Through Port-0"},
        {24, 0, true, "Auren MIDI 1 IN"},
        {24, 1, false, "Auren MIDI 1 OUT"},
        {24, 2, true, "Auren"},
    };
    // The 128 is the program's own client number, which removes the last record. Both ports of the
    // system client are left out too, although their capabilities would qualify.
    EXPECT_EQ(AlsaDevicesFromPorts(ports, 128), want);
}

namespace {

// A sink with four buffers of 512 bytes that circulate: the assembler takes one from the front,
// and a returned one is copied to got and goes to the back. The queue points into the object's own
// arrays, so an instance must not be copied or moved.
class Buffers : public ostrel_midi::MidiInAssembler::Sink {
public:
    Buffers() {
        for (int i = 0; i < 4; ++i) {
            store_[i].assign(512, 0);
            std::memset(&hdr_[i], 0, sizeof hdr_[i]);
            hdr_[i].lpData = store_[i].data();
            hdr_[i].dwBufferLength = 512;
            queue_.push_back(&hdr_[i]);
        }
    }
    MIDIHDR* TakeBuffer() override {
        if (queue_.empty()) return nullptr;
        MIDIHDR* h = queue_.front();
        queue_.pop_front();
        return h;
    }
    void ReturnBuffer(MIDIHDR* hdr) override {
        // Copied before the header is queued again, because a later message overwrites the same
        // storage.
        got.emplace_back(hdr->lpData, hdr->lpData + hdr->dwBytesRecorded);
        queue_.push_back(hdr);
    }
    void ShortMessage(DWORD msg) override { shorts.push_back(msg); }

    std::vector<std::vector<char>> got;
    std::vector<DWORD> shorts;

private:
    std::vector<char> store_[4];
    MIDIHDR hdr_[4];
    std::deque<MIDIHDR*> queue_;
};

}  // namespace

TEST(MidiAlsa, SysExPiecesAreJoinedIntoBuffers) {
    // 600 bytes as the kernel delivers them: pieces of 256, 256 and 88, and a
    // note-on between two messages.
    std::vector<BYTE> msg(600);
    msg[0] = 0xF0;
    // The mask keeps data bytes below 0x80, so none can pass for a status byte: i = 127 gives
    // 0x7F, i = 128 starts again at 0.
    for (size_t i = 1; i < 599; ++i) msg[i] = static_cast<BYTE>(i & 0x7F);
    msg[599] = 0xF7;

    snd_midi_event_t* decoder = nullptr;
    ASSERT_EQ(snd_midi_event_new(16, &decoder), 0);
    // Turns running status off in the decoder. Otherwise the second of two equal notes would come
    // out without its 0x92.
    snd_midi_event_no_status(decoder, 1);

    std::vector<BYTE> bytes;
    // Offsets 0, 256 and 512 give pieces of 256, 256 and 88 bytes. The bytes of successive events
    // collect in one vector, which is fed to the assembler in one go later.
    for (size_t off = 0; off < msg.size(); off += 256) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        // The event holds a pointer to the data, not a copy, so msg has to outlive the conversion.
        snd_seq_ev_set_sysex(&ev, static_cast<unsigned>(std::min<size_t>(256, msg.size() - off)), msg.data() + off);
        ASSERT_TRUE(AlsaEventBytes(ev, decoder, bytes));
    }
    for (int i = 0; i < 2; ++i) {   // the same note twice: both with their status byte
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_noteon(&ev, 2, 60, 100);
        ASSERT_TRUE(AlsaEventBytes(ev, decoder, bytes));
    }
    {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        ev.type = SND_SEQ_EVENT_PORT_START;   // not MIDI data
        EXPECT_FALSE(AlsaEventBytes(ev, decoder, bytes));
    }
    snd_midi_event_free(decoder);

    ostrel_midi::MidiInAssembler a;
    Buffers sink;
    a.Feed(bytes.data(), bytes.size(), sink);
    ASSERT_EQ(sink.got.size(), 2u);
    // The piece borders at 256 and 512 leave no trace: the first buffer is filled to its 512 bytes
    // and the second takes the remaining 88, up to the 0xF7.
    EXPECT_EQ(sink.got[0], std::vector<char>(msg.begin(), msg.begin() + 512));
    EXPECT_EQ(sink.got[1], std::vector<char>(msg.begin() + 512, msg.end()));
    // Channel 2, note 60 and velocity 100 are the bytes 92 3C 64, packed with the status lowest.
    // Two entries also show that the port event added no bytes.
    EXPECT_EQ(sink.shorts, (std::vector<DWORD>{0x643C92, 0x643C92}));
}

// These machines have no sequencer: the lists are empty and nothing fails.
TEST(MidiAlsa, WithoutSequencerThereAreNoDevices) {
    if (access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "this machine has a sequencer";
    EXPECT_EQ(midiInGetNumDevs(), 0u);
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    HMIDIIN in = nullptr;
    // With no devices, even index 0 is out of range, and the failed open must leave the handle
    // null.
    EXPECT_EQ(midiInOpen(&in, 0, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(in, nullptr);
    MIDIOUTCAPSA caps;
    EXPECT_EQ(midiOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}
