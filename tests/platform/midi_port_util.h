// Shared by the tests of the MIDI ports through the winmm-shaped calls:
// finding devices by name, and the program's input side with its buffers.
#pragma once

#include "platform/mmsystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform_test {

using Bytes = std::vector<BYTE>;

// Looks up MIDI devices by exact name and runs an input port whose buffers circulate between the
// program and the port. Open queues the buffers, and Proc then records what arrives and queues
// each returned buffer again while the open flag is set. Close clears that flag before the reset,
// so returned buffers stay out and can be unprepared. Proc may run on another thread, so the
// records are guarded by a mutex and the counters are atomic.
inline int FindIn(const char* name) {
    const UINT n = midiInGetNumDevs();
    for (UINT i = 0; i < n; ++i) {
        MIDIINCAPSA caps;
        // A device whose query fails is skipped and the search goes on. Of several equal names the
        // first wins.
        if (midiInGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR && std::strcmp(caps.szPname, name) == 0) {
            return static_cast<int>(i);
        }
    }
    // Check for -1 before calling Open, where the cast to UINT would turn it into the value of
    // MIDI_MAPPER.
    return -1;
}

// Outputs are numbered separately from inputs, so this index is no use to Input::Open.
inline int FindOut(const char* name) {
    const UINT n = midiOutGetNumDevs();
    for (UINT i = 0; i < n; ++i) {
        MIDIOUTCAPSA caps;
        if (midiOutGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR && std::strcmp(caps.szPname, name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

inline Bytes ShortBytes(DWORD msg) {
    const BYTE s = static_cast<BYTE>(msg & 0xFF);
    // The status byte decides the length: 0xF8 keeps one byte, 0xC5 masks to 0xC0 and keeps two,
    // 0x90 masks to 0x80 and keeps three. So 0x00643C90 becomes 90 3C 64.
    const size_t len = (s >= 0xF8 || s == 0xF6) ? 1 : ((s & 0xE0) == 0xC0 ? 2 : 3);
    Bytes b = {s, static_cast<BYTE>((msg >> 8) & 0xFF), static_cast<BYTE>((msg >> 16) & 0xFF)};
    b.resize(len);
    return b;
}

// The program's input side as the MIDI layer above uses it: a ring of
// buffers, each prepared and added again from inside the callback while the
// port is open.
class Input {
public:
    explicit Input(int buffers = 8, DWORD size = 512) : store_(static_cast<size_t>(buffers)), hdrs_(store_.size()) {
        for (size_t i = 0; i < store_.size(); ++i) {
            store_[i].assign(size, 0);
            std::memset(&hdrs_[i], 0, sizeof(MIDIHDR));
            // The header keeps a raw pointer into store_, so neither the vector nor its buffers
            // may be resized later.
            hdrs_[i].lpData = store_[i].data();
            hdrs_[i].dwBufferLength = size;
        }
    }
    ~Input() { Close(); }

    MMRESULT Open(int index, bool start = true) {
        const MMRESULT res =
            midiInOpen(&h, static_cast<UINT>(index), reinterpret_cast<DWORD_PTR>(&Proc), reinterpret_cast<DWORD_PTR>(this),
                       CALLBACK_FUNCTION);
        if (res != MMSYSERR_NOERROR) return res;
        // Set before any buffer is queued, so that even the first one returned is queued again.
        open = true;
        for (MIDIHDR& hdr : hdrs_) {
            EXPECT_EQ(midiInPrepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
            EXPECT_EQ(midiInAddBuffer(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
        }
        return start ? midiInStart(h) : MMSYSERR_NOERROR;
    }

    // As the program closes: stop re-queueing, reset, unprepare, close.
    MMRESULT Close() {
        // Makes a second call harmless, as when the destructor follows an explicit Close.
        if (h == nullptr) return MMSYSERR_NOERROR;
        // The reset returns the queued buffers through Proc. With the flag still set Proc would
        // queue them again, and unpreparing them would fail.
        open = false;
        EXPECT_EQ(midiInReset(h), MMSYSERR_NOERROR);
        for (MIDIHDR& hdr : hdrs_) EXPECT_EQ(midiInUnprepareHeader(h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
        const MMRESULT res = midiInClose(h);
        // Set only after midiInClose returns, so callbacks made during closing do not count in
        // afterClose.
        closed = true;
        h = nullptr;
        return res;
    }

    // Short messages as bytes and filled buffers, in arrival order.
    std::vector<Bytes> Events() {
        std::lock_guard lk(m_);
        return events_;
    }
    std::vector<UINT> Messages() {
        std::lock_guard lk(m_);
        return messages_;
    }
    // A reference to the live header, not guarded by m_.
    MIDIHDR& Header(size_t i) { return hdrs_[i]; }

    HMIDIIN h = nullptr;
    std::atomic<bool> open{false};
    std::atomic<bool> closed{false};
    std::atomic<int> afterClose{0};
    // Counts buffers returned without MHDR_DONE or still marked MHDR_INQUEUE.
    std::atomic<int> badFlags{0};
    std::atomic<int> emptyReturns{0};

private:
    static void CALLBACK Proc(HMIDIIN h, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR) {
        auto* self = reinterpret_cast<Input*>(instance);
        if (self->closed) ++self->afterClose;
        // Held to the end, also while the buffer is queued again, so midiInAddBuffer must not call
        // Proc on this same thread.
        std::lock_guard lk(self->m_);
        self->messages_.push_back(msg);
        if (msg == MIM_DATA) {
            self->events_.push_back(ShortBytes(static_cast<DWORD>(p1)));
        } else if (msg == MIM_LONGDATA) {
            auto* hdr = reinterpret_cast<MIDIHDR*>(p1);
            // The acquire load keeps the later reads of the length and data from moving ahead of
            // the flags.
            const DWORD flags = std::atomic_ref<DWORD>(hdr->dwFlags).load(std::memory_order_acquire);
            if ((flags & MHDR_DONE) == 0 || (flags & MHDR_INQUEUE) != 0) ++self->badFlags;
            if (hdr->dwBytesRecorded > 0) {
                // Copied now, because the buffer may be overwritten once it is queued again.
                self->events_.emplace_back(hdr->lpData, hdr->lpData + hdr->dwBytesRecorded);
            } else {
                ++self->emptyReturns;
            }
            if (self->open) {   // give it back at once, from inside the callback
                hdr->dwFlags = 0;
                // Cleared so that a buffer coming back unused does not show its previous length.
                hdr->dwBytesRecorded = 0;
                EXPECT_EQ(midiInPrepareHeader(h, hdr, sizeof *hdr), MMSYSERR_NOERROR);
                EXPECT_EQ(midiInAddBuffer(h, hdr, sizeof *hdr), MMSYSERR_NOERROR);
            }
        }
    }

    // Must stay declared before hdrs_, whose initializer reads store_.size().
    std::vector<std::vector<char>> store_;
    std::vector<MIDIHDR> hdrs_;
    std::mutex m_;
    std::vector<Bytes> events_;
    std::vector<UINT> messages_;
};

}  // namespace platform_test
