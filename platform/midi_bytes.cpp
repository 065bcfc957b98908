/*
 * Cuts MIDI byte streams into messages, with one state machine for each direction and one length
 * table for both. Input bytes leave the assembler as packed words or in buffers taken from the
 * sink; output arrives as packed words or long buffers and leaves the splitter as whole byte
 * messages. Both machines keep running status and a half-read message between calls, so a stream
 * may be split at any byte. Nothing here locks, so the caller must let one thread at a time into
 * an object and feed the bytes in order.
 */
#include "platform/midi_bytes.h"

#include <atomic>
#include <cstring>

namespace ostrel_midi {

// Channel messages carry two data bytes except C0 to DF, which carry one: 0x90 gives 3, 0xC5 gives
// 2.
int MidiMessageLength(BYTE status) {
    if (status < 0x80) return 0;
    if (status < 0xC0) return 3;
    if (status < 0xE0) return 2;
    if (status < 0xF0) return 3;
    switch (status) {
    case 0xF0: return 0;
    case 0xF1: case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;   // F4 .. F7, real-time
    }
}

int UnpackShortMessage(DWORD msg, BYTE out[3]) {
    const BYTE status = static_cast<BYTE>(msg & 0xFF);
    const int len = MidiMessageLength(status);
    // F7 has length 1 in the table but is only an end mark, so it is refused here. The word
    // 0x00643C90 gives 90 3C 64 and 3.
    if (len == 0 || status == 0xF7) return 0;
    out[0] = status;
    out[1] = static_cast<BYTE>((msg >> 8) & 0xFF);
    out[2] = static_cast<BYTE>((msg >> 16) & 0xFF);
    return len;
}

// ---- input ----

void MidiInAssembler::Feed(const BYTE* data, size_t len, Sink& sink) {
    for (size_t i = 0; i < len; ++i) {
        const BYTE b = data[i];
        if (b >= 0xF8) {   // real-time: anywhere, even inside other messages
            sink.ShortMessage(b);
            continue;
        }
        if (inSysEx_) {
            if (b < 0x80) {
                PutSysEx(b, sink);
                continue;
            }
            if (b == 0xF7) {
                PutSysEx(b, sink);
                EndSysEx(sink);
                continue;
            }
            // The buffer goes back without an F7, and b is then handled below as the start of its
            // own message.
            EndSysEx(sink);   // any other status cuts the message short
        }
        if (b == 0xF0) {
            inSysEx_ = true;
            sysExLost_ = false;
            running_ = 0;
            status_ = 0;
            PutSysEx(b, sink);
            continue;
        }
        if (b == 0xF7) continue;   // stray end byte
        if (b >= 0x80) {
            if (b < 0xF0) running_ = b;
            else running_ = 0;     // system common cancels running status
            status_ = b;
            need_ = MidiMessageLength(b) - 1;
            have_ = 0;
            if (need_ == 0) {
                sink.ShortMessage(b);
                status_ = 0;
            }
            continue;
        }
        // data byte
        if (status_ == 0) {
            if (running_ == 0) continue;   // no status to go with it
            // Running status: after 90 3C 64, the bytes 3E 64 alone give a second message,
            // 0x00643E90.
            status_ = running_;
            need_ = MidiMessageLength(running_) - 1;
            have_ = 0;
        }
        data_[have_++] = b;
        if (have_ == need_) {
            DWORD msg = status_;
            msg |= static_cast<DWORD>(data_[0]) << 8;
            if (need_ == 2) msg |= static_cast<DWORD>(data_[1]) << 16;
            status_ = 0;
            sink.ShortMessage(msg);
        }
    }
}

void MidiInAssembler::PutSysEx(BYTE b, Sink& sink) {
    if (sysExLost_) return;
    if (cur_ == nullptr) {
        cur_ = sink.TakeBuffer();
        fill_ = 0;
        if (cur_ == nullptr) {
            // Only a loss at F0 is reported. When a later piece finds no buffer, the ones already
            // returned stand and the rest is skipped until the message ends.
            sysExLost_ = true;
            if (b == 0xF0)
                sink.SysExDropped();
            return;
        }
    }
    // Relaxed atomic stores: the buffer's bytes are read on another thread
    // once it has been returned.
    std::atomic_ref<char>(cur_->lpData[fill_]).store(static_cast<char>(b), std::memory_order_relaxed);
    ++fill_;
    // A full buffer goes back at once and the next byte takes another: 10 bytes in 4-byte buffers
    // come as 4, 4 and 2.
    if (fill_ >= cur_->dwBufferLength) ReturnCurrent(sink);
}

void MidiInAssembler::EndSysEx(Sink& sink) {
    if (cur_ != nullptr) ReturnCurrent(sink);
    inSysEx_ = false;
    sysExLost_ = false;
}

void MidiInAssembler::ReturnCurrent(Sink& sink) {
    MIDIHDR* hdr = cur_;
    cur_ = nullptr;
    std::atomic_ref<DWORD>(hdr->dwBytesRecorded).store(fill_, std::memory_order_relaxed);
    fill_ = 0;
    sink.ReturnBuffer(hdr);
}

MIDIHDR* MidiInAssembler::Abandon() {
    MIDIHDR* hdr = cur_;
    // The caller has to hand this buffer back to the program, since the sink is not told.
    if (hdr != nullptr) std::atomic_ref<DWORD>(hdr->dwBytesRecorded).store(fill_, std::memory_order_relaxed);
    cur_ = nullptr;
    fill_ = 0;
    inSysEx_ = false;
    sysExLost_ = false;
    running_ = 0;
    status_ = 0;
    have_ = 0;
    need_ = 0;
    return hdr;
}

// ---- output ----

void MidiOutSplitter::Emit(Sink& sink, const BYTE* data, size_t len) {
    // sysEx_ is empty right after a piece of kMaxSysEx bytes went out; a status that cuts the
    // message there sends nothing more.
    if (len > 0) sink.Message(data, len);
}

void MidiOutSplitter::FeedLong(const BYTE* data, size_t len, Sink& sink) {
    for (size_t i = 0; i < len; ++i) {
        const BYTE b = data[i];
        if (b >= 0xF8) {
            Emit(sink, &b, 1);
            continue;
        }
        if (inSysEx_) {
            if (b < 0x80 || b == 0xF7) {
                sysEx_.push_back(b);
                if (b == 0xF7) {
                    Emit(sink, sysEx_.data(), sysEx_.size());
                    sysEx_.clear();
                    inSysEx_ = false;
                } else if (sysEx_.size() >= kMaxSysEx) {
                    // inSysEx_ stays set, so the following bytes are still collected and the last
                    // piece ends with F7.
                    Emit(sink, sysEx_.data(), sysEx_.size());
                    sysEx_.clear();
                }
                continue;
            }
            // cut short by another status: pass on what there is
            Emit(sink, sysEx_.data(), sysEx_.size());
            sysEx_.clear();
            inSysEx_ = false;
        }
        if (b == 0xF0) {
            inSysEx_ = true;
            running_ = 0;
            need_ = 0;
            sysEx_.push_back(b);
            continue;
        }
        if (b == 0xF7) continue;
        if (b >= 0x80) {
            running_ = b < 0xF0 ? b : 0;
            msg_[0] = b;
            need_ = MidiMessageLength(b);
            have_ = 1;
            if (have_ == need_) {
                Emit(sink, msg_, 1);
                need_ = 0;
            }
            continue;
        }
        if (need_ == 0) {
            if (running_ == 0) continue;
            msg_[0] = running_;
            need_ = MidiMessageLength(running_);
            have_ = 1;
        }
        msg_[have_++] = b;
        if (have_ == need_) {
            Emit(sink, msg_, static_cast<size_t>(need_));
            need_ = 0;
        }
    }
}

bool MidiOutSplitter::FeedShort(DWORD msg, Sink& sink) {
    BYTE bytes[3];
    int len = UnpackShortMessage(msg, bytes);
    if (len == 0) {
        // running status: the packed word starts with a data byte
        const BYTE first = static_cast<BYTE>(msg & 0xFF);
        // After a 0x90 message, the word 0x0000643C becomes 90 3C 64.
        if (first >= 0x80 || running_ == 0) return false;
        bytes[0] = running_;
        bytes[1] = first;
        bytes[2] = static_cast<BYTE>((msg >> 8) & 0xFF);
        len = MidiMessageLength(running_);
    } else if (bytes[0] < 0xF0) {
        running_ = bytes[0];
    } else if (bytes[0] < 0xF8) {
        // Real-time bytes reach neither branch and leave running status as it was.
        running_ = 0;
    }
    Emit(sink, bytes, static_cast<size_t>(len));
    return true;
}

void MidiOutSplitter::Reset() {
    sysEx_.clear();
    inSysEx_ = false;
    running_ = 0;
    need_ = 0;
    have_ = 0;
}

void CopyDeviceName(const char* name, CHAR (&out)[MAXPNAMELEN]) {
    std::memset(out, 0, sizeof out);
    if (name == nullptr) return;
    size_t len = std::strlen(name);
    if (len > MAXPNAMELEN - 1) {
        // If bytes 30 and 31 are one two-byte character, name[31] is a continuation byte, so len
        // drops to 30 and the whole character is left out.
        len = MAXPNAMELEN - 1;
        // do not leave half a UTF-8 character at the end
        while (len > 0 && (static_cast<unsigned char>(name[len]) & 0xC0) == 0x80) --len;
    }
    std::memcpy(out, name, len);
}

}  // namespace ostrel_midi
