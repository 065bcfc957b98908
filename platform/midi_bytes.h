// Byte-stream halves of the MIDI drivers: cutting a port's raw input into
// winmm-style input events, and cutting the program's output into whole
// messages for a device. No threads and no locks here.
#pragma once

#include "platform/mmsystem.h"

#include <cstddef>
#include <vector>

namespace ostrel_midi {

// Bytes a message with this status byte has, status included; 0 for F0
// (variable length) and for data bytes.
int MidiMessageLength(BYTE status);

// Packed short message (status | data1 << 8 | data2 << 16) as bytes.
// Returns the length, 0 when the status byte is missing or is F0/F7.
int UnpackShortMessage(DWORD msg, BYTE out[3]);

// Turns the byte stream of one input port into short messages and filled
// System Exclusive buffers.
class MidiInAssembler {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        // The next queued buffer, taken out of the queue to be filled; null when none.
        virtual MIDIHDR* TakeBuffer() = 0;
        // A buffer is complete; dwBytesRecorded is already set.
        virtual void ReturnBuffer(MIDIHDR* hdr) = 0;
        virtual void ShortMessage(DWORD msg) = 0;
        // A System Exclusive message found no buffer at its start and is dropped whole.
        virtual void SysExDropped() {}
    };

    void Feed(const BYTE* data, size_t len, Sink& sink);
    // Gives up the buffer being filled (dwBytesRecorded set to what it holds),
    // or null, and forgets any message in progress.
    MIDIHDR* Abandon();

private:
    void PutSysEx(BYTE b, Sink& sink);
    void EndSysEx(Sink& sink);
    void ReturnCurrent(Sink& sink);

    MIDIHDR* cur_ = nullptr;  // being filled; never empty while held
    DWORD fill_ = 0;
    bool inSysEx_ = false;
    bool sysExLost_ = false;  // a piece found no buffer: drop the rest of the message
    BYTE running_ = 0;        // running status of channel messages
    BYTE status_ = 0;         // status of the message being collected, 0 when none
    int need_ = 0;
    int have_ = 0;
    BYTE data_[2] = {0, 0};
};

// Cuts the program's output into whole messages: short messages of 1 to 3
// bytes, System Exclusive messages F0 .. F7 whole, even when the program
// splits one over several long buffers.
class MidiOutSplitter {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void Message(const BYTE* data, size_t len) = 0;
    };

    void FeedLong(const BYTE* data, size_t len, Sink& sink);
    // False when the message is not a valid short message.
    bool FeedShort(DWORD msg, Sink& sink);
    void Reset();

    static constexpr size_t kMaxSysEx = 1u << 20;   // longer unterminated ones are passed on in pieces

private:
    void Emit(Sink& sink, const BYTE* data, size_t len);

    std::vector<BYTE> sysEx_;
    bool inSysEx_ = false;
    BYTE running_ = 0;
    BYTE msg_[3] = {0, 0, 0};
    int need_ = 0;
    int have_ = 0;
};

// Copies a device name into a capabilities field of MAXPNAMELEN bytes:
// at most 31 bytes, cut at a character boundary of UTF-8 text, NUL-terminated.
void CopyDeviceName(const char* name, CHAR (&out)[MAXPNAMELEN]);

}  // namespace ostrel_midi
