// The winmm-shaped ports end to end, through virtual devices.
#include "platform/kernel.h"
#include "platform/mmsystem.h"
#include "platform/virtual_midi.h"
#include "tests/platform/midi_port_util.h"

#include <gtest/gtest.h>

#include <chrono>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform_test::Bytes;
using platform_test::FindIn;
using platform_test::FindOut;
using platform_test::Input;
using platform_test::ShortBytes;

// The total counts F0 and F7 and must be at least 2. Different seeds give messages of equal length
// different data, so that a mix-up or a swap shows in the comparison.
Bytes SysEx(size_t total, unsigned seed = 1) {
    Bytes m(total);
    m[0] = 0xF0;
    for (size_t i = 1; i + 1 < total; ++i) m[i] = static_cast<BYTE>((i * 13 + seed) & 0x7F);
    m[total - 1] = 0xF7;
    return m;
}

// Input buffers of at most 512 bytes: how a message arrives.
std::vector<Bytes> InBuffers(const Bytes& msg, size_t size = 512) {
    std::vector<Bytes> out;
    // 1100 bytes give pieces of 512, 512 and 76. Exactly 512 bytes give one piece, with no empty
    // one after it.
    for (size_t off = 0; off < msg.size(); off += size) {
        out.emplace_back(msg.begin() + off, msg.begin() + std::min(msg.size(), off + size));
    }
    return out;
}

// A device that records what the program sends; optionally echoes it back
// and runs a hook.
class Unit : public VirtualMidiDevice {
public:
    // Has to happen here, while the mutex, the list and the hook still exist, because the driver
    // may be calling OnReceive from its own thread. The tests declare the unit ahead of their
    // ports, so the ports are closed first.
    ~Unit() override { Remove(*this); }

    void OnReceive(const BYTE* data, size_t len) override {
        {
            // The lock covers just the list. Some hooks block or remove the unit, and holding the
            // mutex meanwhile would make Received wait for them.
            std::lock_guard lk(m_);
            received_.emplace_back(data, data + len);
        }
        if (echo) Deliver(data, len);
        if (hook) hook(data, len);
    }

    std::vector<Bytes> Received() {
        // Returns a copy made under the lock, as OnReceive may be adding to the list on another
        // thread.
        std::lock_guard lk(m_);
        return received_;
    }

    bool echo = false;                                 // set before sending
    std::function<void(const BYTE*, size_t)> hook;     // set before sending

private:
    std::mutex m_;
    std::vector<Bytes> received_;
};

// The program's output side: every long message gets a header of its own.
class Output {
public:
    ~Output() {
        // Tests that close the port themselves set h to null so that it is not closed twice. The
        // packets are destroyed after this body has run, so the headers are still there when the
        // driver gives them back.
        if (h != nullptr) midiOutClose(h);
    }

    MMRESULT Open(int index, DWORD thread) {
        // Completions are posted as messages to the queue of the given thread, so that thread has
        // to read them; no callback function is involved.
        return midiOutOpen(&h, static_cast<UINT>(index), thread, 0, CALLBACK_THREAD);
    }

    // The header and its bytes belong to this object until it is destroyed, well after the driver
    // is done with them. The returned pointer is how a test recognizes the completion later; it is
    // null when the port refused the message.
    MIDIHDR* Send(const Bytes& msg, DWORD_PTR user = 0) {
        Packet& p = packets_.emplace_back();
        p.data.assign(msg.begin(), msg.end());
        std::memset(&p.hdr, 0, sizeof p.hdr);
        p.hdr.lpData = p.data.data();
        p.hdr.dwBufferLength = static_cast<DWORD>(p.data.size());
        p.hdr.dwUser = user;
        EXPECT_EQ(midiOutPrepareHeader(h, &p.hdr, sizeof p.hdr), MMSYSERR_NOERROR);
        const MMRESULT res = midiOutLongMsg(h, &p.hdr, sizeof p.hdr);
        EXPECT_EQ(res, MMSYSERR_NOERROR);
        return res == MMSYSERR_NOERROR ? &p.hdr : nullptr;
    }

    HMIDIOUT h = nullptr;

private:
    struct Packet {
        std::vector<char> data;
        MIDIHDR hdr;
    };
    std::list<Packet> packets_;   // stable addresses
};

// The completions posted to this thread: header -> count.
std::vector<MIDIHDR*> TakeCompletions(HMIDIOUT h) {
    std::vector<MIDIHDR*> done;
    MSG msg;
    // Does not wait: it takes what is in the queue now. Callers therefore first wait for the
    // driver to go idle or close the port.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != MM_MOM_DONE) continue;
        EXPECT_EQ(reinterpret_cast<HMIDIOUT>(msg.wParam), h);
        auto* hdr = reinterpret_cast<MIDIHDR*>(msg.lParam);
        // The driver finishes headers on another thread, so the flags are read as an atomic.
        // Acquire order makes what was written ahead of the flag visible here too.
        const DWORD flags = std::atomic_ref<DWORD>(hdr->dwFlags).load(std::memory_order_acquire);
        EXPECT_NE(flags & MHDR_DONE, 0u);
        // A header that is done must be out of the queue by the time its message is read, or the
        // program could not reuse it.
        EXPECT_EQ(flags & MHDR_INQUEUE, 0u);
        done.push_back(hdr);
    }
    return done;
}

// Throws away whatever is pending, so that completions left by one test are not counted by the
// next.
void DrainQueue() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

class MidiVirtual : public ::testing::Test {
protected:
    void SetUp() override {
        DrainQueue();
        // Output ports opened with this id post their completions to the thread that runs the
        // test.
        thread = GetCurrentThreadId();
    }
    void TearDown() override {
        // Runs after the test's local objects are gone, so units and ports have already been taken
        // down. A driver that still does not come to rest fails the test here.
        EXPECT_TRUE(VirtualMidiDevice::WaitIdle());
        DrainQueue();
    }

    // A looping unit with the program's input and output open on it.
    void OpenLoop(Unit& unit, Input& in, Output& out) {
        // Set before the unit is added, because from then on the driver thread may read it.
        unit.echo = true;
        ASSERT_TRUE(VirtualMidiDevice::Add(unit, "Loop IN", "Loop OUT"));
        ASSERT_EQ(in.Open(FindIn("Loop IN")), MMSYSERR_NOERROR);
        ASSERT_EQ(out.Open(FindOut("Loop OUT"), thread), MMSYSERR_NOERROR);
    }

    DWORD thread = 0;
};

}  // namespace

TEST_F(MidiVirtual, LoopBackShortAndSysEx) {
    Unit unit;
    Input in;
    Output out;
    OpenLoop(unit, in, out);

    const Bytes identity = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    const Bytes dataSet = SysEx(20);
    // Short and long messages are mixed on purpose: they have to share one order on the way out,
    // or a program change could overtake the data sent ahead of it.
    EXPECT_EQ(midiOutShortMsg(out.h, 0x643C90), MMSYSERR_NOERROR);
    MIDIHDR* h1 = out.Send(identity);
    EXPECT_EQ(midiOutShortMsg(out.h, 0x05C3), MMSYSERR_NOERROR);
    MIDIHDR* h2 = out.Send(dataSet);
    // Sending and echoing happen on the driver's thread, so the lists are complete only once it is
    // idle.
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());

    const std::vector<Bytes> want = {{0x90, 0x3C, 0x64}, identity, {0xC3, 0x05}, dataSet};
    EXPECT_EQ(unit.Received(), want);
    // The echo arrives as it was sent. The program change comes back with its two bytes, without
    // padding from the packed form.
    EXPECT_EQ(in.Events(), want);
    EXPECT_EQ(in.badFlags, 0);
    // Two completions for four messages: short ones have no header and post nothing.
    EXPECT_EQ(TakeCompletions(out.h), (std::vector<MIDIHDR*>{h1, h2}));
}

TEST_F(MidiVirtual, LongSysExSpansBuffers) {
    Unit unit;
    Input in;
    Output out;
    OpenLoop(unit, in, out);

    const Bytes big = SysEx(600);
    out.Send(big);
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());

    EXPECT_EQ(unit.Received(), std::vector<Bytes>{big});   // the device gets it whole
    const std::vector<Bytes> events = in.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], Bytes(big.begin(), big.begin() + 512));
    EXPECT_EQ(events[1], Bytes(big.begin() + 512, big.end()));
    // The two input buffers do not matter to the output side, where one header means one
    // completion.
    EXPECT_EQ(TakeCompletions(out.h).size(), 1u);
}

TEST_F(MidiVirtual, ManyMessagesInARow) {
    Unit unit;
    Input in;
    Output out;
    OpenLoop(unit, in, out);

    std::vector<Bytes> sent;
    std::vector<Bytes> wantIn;
    std::vector<MIDIHDR*> headers;
    for (int i = 0; i < 400; ++i) {
        if (i % 3 == 2) {
            // Channel and note follow i, so neighbours differ: i = 2 gives 0x400292, which is 92
            // 02 40. The note wraps at 128 to stay a data byte.
            const DWORD msg = 0x90u | static_cast<DWORD>(i % 16) | (static_cast<DWORD>(i % 128) << 8) | (0x40u << 16);
            ASSERT_EQ(midiOutShortMsg(out.h, msg), MMSYSERR_NOERROR);
            sent.push_back(ShortBytes(msg));
            wantIn.push_back(sent.back());
        } else {
            // Lengths run from the bare F0 F7 up to 1201 bytes, so a message may need one, two or
            // three input buffers. For i = 33 the length is 2 + 1221 % 1200 = 23.
            const Bytes m = SysEx(2 + static_cast<size_t>(i * 37) % 1200, static_cast<unsigned>(i));
            headers.push_back(out.Send(m));
            sent.push_back(m);
            // The device sees the message whole, the program sees it in buffers, hence the two
            // separate lists of expected data.
            for (Bytes& b : InBuffers(m)) wantIn.push_back(std::move(b));
        }
    }
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());

    EXPECT_EQ(unit.Received(), sent);
    EXPECT_EQ(in.Events(), wantIn);
    EXPECT_EQ(in.badFlags, 0);
    EXPECT_EQ(TakeCompletions(out.h), headers);   // each once, in order
}

TEST_F(MidiVirtual, OpeningAHeldPortFails) {
    Unit unit;
    ASSERT_TRUE(VirtualMidiDevice::Add(unit, "Held IN", "Held OUT"));
    const int inIndex = FindIn("Held IN");
    const int outIndex = FindOut("Held OUT");

    HMIDIIN in1 = nullptr, in2 = nullptr;
    HMIDIOUT out1 = nullptr, out2 = nullptr;
    ASSERT_EQ(midiInOpen(&in1, static_cast<UINT>(inIndex), 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    // The port has a single owner at a time, even within one program. The refused open leaves the
    // handle null.
    EXPECT_EQ(midiInOpen(&in2, static_cast<UINT>(inIndex), 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
    EXPECT_EQ(in2, nullptr);
    ASSERT_EQ(midiOutOpen(&out1, static_cast<UINT>(outIndex), 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutOpen(&out2, static_cast<UINT>(outIndex), 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);

    // Closed, they can be taken again.
    EXPECT_EQ(midiInClose(in1), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out1), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInOpen(&in2, static_cast<UINT>(inIndex), 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutOpen(&out2, static_cast<UINT>(outIndex), 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_NE(in2, in1);   // a new id, so the old handle stays dead
    // The old handle must not reach the port that is now open under a new one.
    EXPECT_EQ(midiInStart(in1), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiInClose(in2), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out2), MMSYSERR_NOERROR);

    // Both calls fail on their arguments, not on the port, which is free again: the first for its
    // flags, the second because it asks for a function callback and passes none.
    EXPECT_EQ(midiInOpen(&in1, 0, 0, 0, 0x00070000), MMSYSERR_INVALFLAG);
    EXPECT_EQ(midiInOpen(&in1, static_cast<UINT>(inIndex), 0, 0, CALLBACK_FUNCTION), MMSYSERR_INVALPARAM);
}

// Unplugged while the driver is sending: the buffers not yet sent complete
// too, and the port refuses more.
TEST_F(MidiVirtual, UnplugWhileOutputPendingCompletesIt) {
    std::promise<void> queued;
    std::shared_future<void> allQueued = queued.get_future().share();
    Unit unit;
    unit.hook = [&](const BYTE*, size_t) {   // gone while sending the first, the others queued
        // Holds the driver inside the first message until the other two are queued. The limit
        // turns a mistake in the test into a failure and not a hang.
        EXPECT_EQ(allQueued.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        // This removes the device from inside its own OnReceive, so Remove must not wait for that
        // call to finish.
        VirtualMidiDevice::Remove(unit);
    };
    ASSERT_TRUE(VirtualMidiDevice::Add(unit, "Plug IN", "Plug OUT"));
    Output out;
    ASSERT_EQ(out.Open(FindOut("Plug OUT"), thread), MMSYSERR_NOERROR);

    MIDIHDR* a = out.Send(SysEx(10));
    MIDIHDR* b = out.Send(SysEx(11));
    MIDIHDR* c = out.Send(SysEx(12));
    queued.set_value();
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());

    // The first was already with the device. The other two never reach it, yet their headers must
    // still come back.
    EXPECT_EQ(unit.Received(), std::vector<Bytes>{SysEx(10)});
    std::vector<MIDIHDR*> done = TakeCompletions(out.h);
    // Sorted because the order of completions is not part of this check; what counts is that each
    // header comes back exactly once.
    std::sort(done.begin(), done.end());
    std::vector<MIDIHDR*> want = {a, b, c};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(done, want);
    EXPECT_EQ(FindOut("Plug OUT"), -1);

    MIDIHDR late{};
    char byte = 0;
    late.lpData = &byte;
    late.dwBufferLength = 1;
    // The handle outlives the device until the program closes it. Preparing and unpreparing still
    // work, so the program can clean up, and sending is what fails.
    EXPECT_EQ(midiOutPrepareHeader(out.h, &late, sizeof late), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutLongMsg(out.h, &late, sizeof late), MIDIERR_NODEVICE);
    EXPECT_EQ(midiOutShortMsg(out.h, 0x643C90), MIDIERR_NODEVICE);
    EXPECT_EQ(midiOutUnprepareHeader(out.h, &late, sizeof late), MMSYSERR_NOERROR);
}

// A sender that waits for its buffer is released whether the buffer was
// sent or the device went first.
TEST_F(MidiVirtual, UnplugReleasesAWaitingSender) {
    // Holds the device inside OnReceive until the test opens it. The mutex guards both fields, and
    // once open is true, later calls pass straight through.
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        int entered = 0;
    } gate;
    Unit unit;
    unit.hook = [&](const BYTE*, size_t) {
        std::unique_lock lk(gate.m);
        ++gate.entered;
        gate.cv.notify_all();
        gate.cv.wait_for(lk, std::chrono::seconds(10), [&] { return gate.open; });
    };
    ASSERT_TRUE(VirtualMidiDevice::Add(unit, "Ack IN", "Ack OUT"));

    // The release thread: signals the event a header carries in its user word.
    std::promise<DWORD> started;
    std::atomic<int> completions{0};
    std::thread release([&] {
        // The port needs this thread's id when it is opened, so the id is handed over before the
        // loop starts.
        started.set_value(GetCurrentThreadId());
        MSG msg;
        // Ends when WM_QUIT arrives, for which GetMessage returns 0.
        while (GetMessage(&msg, nullptr, 0, 0)) {
            if (msg.message != MM_MOM_DONE) continue;
            auto* hdr = reinterpret_cast<MIDIHDR*>(msg.lParam);
            EXPECT_NE(std::atomic_ref<DWORD>(hdr->dwFlags).load(std::memory_order_acquire) & MHDR_DONE, 0u);
            ++completions;
            // The first message carries 0 here and is just counted. The second carries the event
            // its sender waits for, so the completion itself releases that thread.
            if (hdr->dwUser != 0) SetEvent(reinterpret_cast<HANDLE>(hdr->dwUser));
        }
    });
    const DWORD releaseId = started.get_future().get();

    Output out;
    ASSERT_EQ(out.Open(FindOut("Ack OUT"), releaseId), MMSYSERR_NOERROR);
    out.Send(SysEx(8));   // the device sits on this one
    {
        // Once the hook has been entered, the driver is busy with the first message and the next
        // one has to queue behind it.
        std::unique_lock lk(gate.m);
        ASSERT_TRUE(gate.cv.wait_for(lk, std::chrono::seconds(10), [&] { return gate.entered == 1; }));
    }
    HANDLE ack = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::promise<void> queued;
    std::thread sender([&] {
        out.Send(SysEx(9), reinterpret_cast<DWORD_PTR>(ack));
        // Tells the test that the message is queued, so that the unplugging below cannot come
        // before the send.
        queued.set_value();
        EXPECT_EQ(WaitForSingleObject(ack, 10000), WAIT_OBJECT_0);
    });
    queued.get_future().wait();
    // On a thread of its own, because the gate is still shut at this point. Whether the removal or
    // the opened gate wins is left to chance: the second message is either sent or handed back,
    // and the sender must wake in both cases.
    std::thread unplug([&] { VirtualMidiDevice::Remove(unit); });
    {
        std::lock_guard lk(gate.m);
        gate.open = true;
    }
    gate.cv.notify_all();
    sender.join();
    unplug.join();
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());

    EXPECT_EQ(midiOutClose(out.h), MMSYSERR_NOERROR);
    out.h = nullptr;
    // Posted after the driver is idle and the port closed, so that both completions are in the
    // queue ahead of it and are counted.
    PostThreadMessage(releaseId, WM_QUIT, 0, 0);
    release.join();
    // One for each message, no matter which way the second one went.
    EXPECT_EQ(completions, 2);
    const std::vector<Bytes> got = unit.Received();
    EXPECT_GE(got.size(), 1u);   // the second may or may not have gone out
    EXPECT_EQ(got[0], SysEx(8));
    CloseHandle(ack);
}

// Input still queued in the driver when the port closes: no callback after
// midiInClose, and every buffer comes back.
TEST_F(MidiVirtual, NoCallbackAfterClose) {
    Unit unit;
    ASSERT_TRUE(VirtualMidiDevice::Add(unit, "Busy IN", nullptr));
    Input in;
    ASSERT_EQ(in.Open(FindIn("Busy IN")), MMSYSERR_NOERROR);
    std::vector<Bytes> sent;
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 50 to 349 bytes, so a message fits one input buffer and event i can be
        // compared with message i below.
        sent.push_back(SysEx(50 + static_cast<size_t>(i), static_cast<unsigned>(i)));
        ASSERT_TRUE(unit.Deliver(sent.back().data(), sent.back().size()));
    }
    // Called with no wait beforehand, so that deliveries are likely to be still queued. Those must
    // be dropped, not reported late.
    EXPECT_EQ(in.Close(), MMSYSERR_NOERROR);
    EXPECT_FALSE(unit.Deliver({0x90, 0x3C, 0x64}));   // nobody listens any more
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());

    EXPECT_EQ(in.afterClose, 0);
    EXPECT_EQ(in.badFlags, 0);
    const std::vector<UINT> msgs = in.Messages();
    ASSERT_FALSE(msgs.empty());
    // MIM_OPEN comes ahead of any data and MIM_CLOSE after the last of it, which is what lets a
    // program free its state on MIM_CLOSE.
    EXPECT_EQ(msgs.front(), MIM_OPEN);
    EXPECT_EQ(msgs.back(), MIM_CLOSE);
    // what did arrive is a prefix of what was sent, intact
    const std::vector<Bytes> got = in.Events();
    ASSERT_LE(got.size(), sent.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], sent[i]) << i;
    for (size_t i = 0; i < 8; ++i) {
        // No header is left queued or prepared once the port is closed.
        EXPECT_EQ(in.Header(i).dwFlags & (MHDR_INQUEUE | MHDR_PREPARED), 0u);
    }
}

TEST_F(MidiVirtual, StopAndResetReturnBuffers) {
    Unit unit;
    ASSERT_TRUE(VirtualMidiDevice::Add(unit, "Halt IN", nullptr));
    Input in(4);
    ASSERT_EQ(in.Open(FindIn("Halt IN")), MMSYSERR_NOERROR);

    // The message has no F7, so its buffer stays with the driver, partly filled, and nothing is
    // reported yet.
    ASSERT_TRUE(unit.Deliver({0xF0, 0x01, 0x02}));   // no end yet
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
    EXPECT_TRUE(in.Events().empty());
    EXPECT_EQ(midiInStop(in.h), MMSYSERR_NOERROR);   // gives the part it has
    // Checked with no wait in between: the partial buffer is back by the time midiInStop returns.
    EXPECT_EQ(in.Events(), (std::vector<Bytes>{{0xF0, 0x01, 0x02}}));
    EXPECT_EQ(in.emptyReturns, 0);   // empty buffers stay queued

    // Deliver still succeeds, because the port is open; the data is discarded since input is
    // stopped. With the port closed it would return false.
    ASSERT_TRUE(unit.Deliver({0x90, 0x3C, 0x64}));   // stopped: not taken
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
    EXPECT_EQ(in.Events().size(), 1u);

    ASSERT_EQ(midiInStart(in.h), MMSYSERR_NOERROR);
    ASSERT_TRUE(unit.Deliver({0x03, 0xF7, 0x90, 0x3C, 0x64}));   // the old message is forgotten
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
    // Of the five bytes delivered, 03 F7 belonged to the message given up by the stop and is
    // skipped. The note-on is reported.
    EXPECT_EQ(in.Events(), (std::vector<Bytes>{{0xF0, 0x01, 0x02}, {0x90, 0x3C, 0x64}}));

    in.open = false;   // no re-queueing from here on
    EXPECT_EQ(midiInReset(in.h), MMSYSERR_NOERROR);
    // All four are back in the queue by now, the partly filled one included, and the note-on used
    // none.
    EXPECT_EQ(in.emptyReturns, 4);
    EXPECT_EQ(in.badFlags, 0);
    // The reset marks the headers as done but leaves them prepared; unpreparing is up to the
    // program.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(in.Header(i).dwFlags, MHDR_DONE | MHDR_PREPARED);
}

namespace {

// Global because the callback is a plain function, which cannot capture the test's locals.
std::atomic<int> g_arrivals{0};
std::atomic<int> g_removals{0};
std::atomic<int> g_other{0};

void CALLBACK OnDeviceChange(UINT change, DWORD_PTR instance) {
    // The word given at subscription comes back unchanged with each notification.
    EXPECT_EQ(instance, 42u);
    if (change == MIDI_DEVICE_ARRIVAL) {
        ++g_arrivals;
    } else if (change == MIDI_DEVICE_REMOVAL) {
        ++g_removals;
    } else {
        ++g_other;
    }
}

}  // namespace

TEST_F(MidiVirtual, IndexesShiftWhenDevicesComeAndGo) {
    // The machine may have devices of its own, so positions are counted from what is there at the
    // start. With none, A, B and C get inputs 0, 1 and 2.
    const int in0 = static_cast<int>(midiInGetNumDevs());
    const int out0 = static_cast<int>(midiOutGetNumDevs());
    g_arrivals = 0;
    g_removals = 0;
    const DWORD_PTR cookie = midiSubscribeDeviceChange(&OnDeviceChange, 42);
    ASSERT_NE(cookie, 0u);

    Unit a, b, c;
    ASSERT_TRUE(VirtualMidiDevice::Add(a, "Dev A IN", "Dev A OUT"));
    ASSERT_TRUE(VirtualMidiDevice::Add(b, "Dev B IN", "Dev B OUT"));
    ASSERT_TRUE(VirtualMidiDevice::Add(c, "Dev C IN", "Dev C OUT"));
    // A device that is already in the list is refused, and the refusal sends no arrival.
    EXPECT_FALSE(VirtualMidiDevice::Add(c, "Again", "Again"));
    // Three and not six: a device with two ports is announced once. No wait is needed, as the
    // notification has been made by the time Add returns.
    EXPECT_EQ(g_arrivals, 3);
    EXPECT_EQ(FindIn("Dev A IN"), in0);
    EXPECT_EQ(FindIn("Dev C IN"), in0 + 2);
    EXPECT_EQ(FindOut("Dev B OUT"), out0 + 1);

    Input onC;
    // Opened by its index, which shifts when B goes. The handle has to follow the device, not the
    // position.
    ASSERT_EQ(onC.Open(in0 + 2), MMSYSERR_NOERROR);

    VirtualMidiDevice::Remove(b);
    EXPECT_EQ(g_removals, 1);
    EXPECT_EQ(FindIn("Dev B IN"), -1);
    EXPECT_EQ(FindIn("Dev C IN"), in0 + 1);   // moved up
    EXPECT_EQ(FindOut("Dev C OUT"), out0 + 1);
    EXPECT_EQ(static_cast<int>(midiInGetNumDevs()), in0 + 2);
    MIDIINCAPSA caps;
    // This index was C's a moment ago. With three inputs reduced to two, it is now past the end.
    EXPECT_EQ(midiInGetDevCapsA(static_cast<UINT>(in0 + 2), &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    // the open port is not disturbed by another device going
    ASSERT_TRUE(c.Deliver({0x90, 0x3C, 0x64}));
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
    EXPECT_EQ(onC.Events().size(), 1u);

    // Its own device gone: no more input, the handle still closes cleanly.
    VirtualMidiDevice::Remove(c);
    EXPECT_FALSE(c.IsAdded());
    EXPECT_FALSE(c.Deliver({0x90, 0x3C, 0x64}));
    // Stopping still works without the device, so a program can run its usual shutdown; starting
    // again is refused.
    EXPECT_EQ(midiInStop(onC.h), MMSYSERR_NOERROR);
    EXPECT_EQ(midiInStart(onC.h), MIDIERR_NODEVICE);
    EXPECT_EQ(onC.Close(), MMSYSERR_NOERROR);

    // Added again, it goes to the end; a long name is cut to 31 characters;
    // a device may have only an input.
    ASSERT_TRUE(VirtualMidiDevice::Add(c, "Dev C IN", "Dev C OUT"));
    EXPECT_EQ(FindIn("Dev C IN"), in0 + 1);
    Unit d, e;
    ASSERT_TRUE(VirtualMidiDevice::Add(d, "A device name that is much too long", nullptr));
    // The cut leaves 31 characters, and the last one is a space that is kept.
    EXPECT_EQ(FindIn("A device name that is much too "), in0 + 2);
    EXPECT_EQ(static_cast<int>(midiOutGetNumDevs()), out0 + 2);
    EXPECT_FALSE(VirtualMidiDevice::Add(e, nullptr, ""));
    // A, B, C, then C a second time and D. The two refused calls are not counted.
    EXPECT_EQ(g_arrivals, 5);
    EXPECT_EQ(g_removals, 2);

    EXPECT_TRUE(midiUnsubscribeDeviceChange(cookie));
    // A cookie is good for one cancellation.
    EXPECT_FALSE(midiUnsubscribeDeviceChange(cookie));
    VirtualMidiDevice::Remove(a);
    // A is gone, but the subscription ended first, so the count stays at two.
    EXPECT_EQ(g_removals, 2);
    EXPECT_EQ(g_other, 0);
}

TEST_F(MidiVirtual, HandlesAndHeadersAreChecked) {
    Unit unit;
    unit.hook = [](const BYTE*, size_t) {};
    ASSERT_TRUE(VirtualMidiDevice::Add(unit, "Check IN", "Check OUT"));
    Output out;
    ASSERT_EQ(out.Open(FindOut("Check OUT"), thread), MMSYSERR_NOERROR);

    char data[4] = {'\xF0', 0x01, 0x02, '\xF7'};
    MIDIHDR hdr{};
    hdr.lpData = data;
    hdr.dwBufferLength = sizeof data;
    // The header has everything but the prepared flag, which is enough for a refusal.
    EXPECT_EQ(midiOutLongMsg(out.h, &hdr, sizeof hdr), MIDIERR_UNPREPARED);
    // The size is checked too, so a caller with a smaller idea of the structure is turned away.
    EXPECT_EQ(midiOutPrepareHeader(out.h, &hdr, sizeof hdr - 1), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiOutPrepareHeader(out.h, &hdr, sizeof hdr), MMSYSERR_NOERROR);
    // A System Exclusive start needs a long message. The handle is open and the device present; it
    // is the value that is refused.
    EXPECT_EQ(midiOutShortMsg(out.h, 0xF0), MMSYSERR_INVALPARAM);

    // After close, the release thread's unprepare fails and leaves the header alone.
    EXPECT_EQ(midiOutClose(out.h), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(out.h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutUnprepareHeader(out.h, &hdr, sizeof hdr), MMSYSERR_INVALHANDLE);
    // Exactly the flag set by the prepare above. A failed unprepare must not clear it, nor may the
    // close mark as done a header that was not sent.
    EXPECT_EQ(hdr.dwFlags, MHDR_PREPARED);
    EXPECT_EQ(midiOutShortMsg(out.h, 0x643C90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiInClose(reinterpret_cast<HMIDIIN>(out.h)), MMSYSERR_INVALHANDLE);   // not an input
    EXPECT_EQ(midiInStart(nullptr), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiInStart(reinterpret_cast<HMIDIIN>(0x12345678)), MMSYSERR_INVALHANDLE);
    // The handle is already closed, so the destructor must not try again.
    out.h = nullptr;

    HMIDIIN in = nullptr;
    ASSERT_EQ(midiInOpen(&in, static_cast<UINT>(FindIn("Check IN")), 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    MIDIHDR ih{};
    std::vector<char> buf(16);
    ih.lpData = buf.data();
    ih.dwBufferLength = static_cast<DWORD>(buf.size());
    EXPECT_EQ(midiInAddBuffer(in, &ih, sizeof ih), MIDIERR_UNPREPARED);
    EXPECT_EQ(midiInPrepareHeader(in, &ih, sizeof ih), MMSYSERR_NOERROR);
    EXPECT_EQ(midiInAddBuffer(in, &ih, sizeof ih), MMSYSERR_NOERROR);
    // A header can be in the queue once. While it is there it cannot be unprepared either, since
    // the driver may still write to its buffer.
    EXPECT_EQ(midiInAddBuffer(in, &ih, sizeof ih), MIDIERR_STILLPLAYING);
    EXPECT_EQ(midiInUnprepareHeader(in, &ih, sizeof ih), MIDIERR_STILLPLAYING);
    MIDIHDR empty{};
    // No data pointer and no length, so there is nothing to prepare.
    EXPECT_EQ(midiInPrepareHeader(in, &empty, sizeof empty), MMSYSERR_INVALPARAM);
    EXPECT_EQ(midiInClose(in), MMSYSERR_NOERROR);   // returns the queued buffer
    // Closing hands the unused buffer back as done but leaves it prepared. The unprepare after it
    // then fails, because the handle is gone; a program has to unprepare before it closes.
    EXPECT_EQ(ih.dwFlags, MHDR_DONE | MHDR_PREPARED);
    EXPECT_EQ(midiInUnprepareHeader(in, &ih, sizeof ih), MMSYSERR_INVALHANDLE);
}

// The program's open of both ports, then its close, with input arriving all
// the time on another thread.
TEST_F(MidiVirtual, OpenAndCloseWhileTheDeviceTalks) {
    Unit unit;
    ASSERT_TRUE(VirtualMidiDevice::Add(unit, "Chatty IN", "Chatty OUT"));
    std::atomic<bool> stop{false};
    std::thread talker([&] {
        const Bytes m = SysEx(700);
        while (!stop) {
            // The result is ignored: it is false whenever no port is open, which happens between
            // rounds.
            unit.Deliver(m.data(), m.size());
            unit.Deliver({0xF8});
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 20; ++round) {
        // Just two buffers against a constant stream, so the port may well run out and drop the
        // rest of a message. The checks below allow for that.
        Input in(2);
        ASSERT_EQ(in.Open(FindIn("Chatty IN")), MMSYSERR_NOERROR);
        Output out;
        ASSERT_EQ(out.Open(FindOut("Chatty OUT"), thread), MMSYSERR_NOERROR);
        out.Send(SysEx(30));
        EXPECT_EQ(in.Close(), MMSYSERR_NOERROR);
        // Kept because out.h is cleared to stop a second close, while the completion still has to
        // be matched to this handle.
        const HMIDIOUT h = out.h;
        EXPECT_EQ(midiOutClose(out.h), MMSYSERR_NOERROR);
        out.h = nullptr;
        EXPECT_EQ(in.afterClose, 0);
        EXPECT_EQ(in.badFlags, 0);
        for (const Bytes& b : in.Events()) {
            ASSERT_FALSE(b.empty());
            if (b[0] == 0xF0) {
                EXPECT_LE(b.size(), 512u);
            } else if (b != Bytes{0xF8}) {
                // A piece that does not begin with F0 can only be the tail of the 700-byte
                // message, so at most 188 bytes.
                EXPECT_LE(b.size(), 700u - 512u);   // the rest of a message in the next buffer
            }
        }
        EXPECT_EQ(TakeCompletions(h).size(), 1u);   // sent or closed, once
    }
    // The thread uses the unit, so it has to end before the unit is destroyed.
    stop = true;
    talker.join();
}

// A paced input carries bytes no faster than its pace, whole and in order,
// however fast they are delivered; closing the port while bytes are still on
// the wire returns, and nothing arrives after it.
TEST_F(MidiVirtual, APacedInputCarriesBytesAtItsPace) {
    constexpr double kPace = 200000;   // bytes per second
    Unit unit;
    // Set before the device is added, so that the pace applies from the first byte.
    unit.SetPace(kPace);
    ASSERT_TRUE(VirtualMidiDevice::Add(unit, "Paced IN", nullptr));
    Input in;
    ASSERT_EQ(in.Open(FindIn("Paced IN")), MMSYSERR_NOERROR);

    std::vector<Bytes> sent;
    size_t total = 0;
    for (unsigned i = 0; i < 40; ++i) {
        sent.push_back(SysEx(100, i));
        total += sent.back().size();
    }
    // Taken before the first delivery, so the measured time cannot come out shorter than the
    // transfer really took.
    const auto start = std::chrono::steady_clock::now();
    for (const Bytes& m : sent) ASSERT_TRUE(unit.Deliver(m.data(), m.size()));
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 40 messages of 100 bytes are 4000 bytes, which need at least 0.02 seconds at this pace.
    // There is no upper limit, because a busy machine may take longer.
    EXPECT_GE(seconds, static_cast<double>(total) / kPace) << "faster than the wire";
    EXPECT_EQ(in.Events(), sent);

    // Ten seconds of bytes on the wire, then the port closes.
    for (unsigned i = 0; i < 20000; ++i) ASSERT_TRUE(unit.Deliver(sent[i % 40].data(), 100));
    // The driver is already sending, so this may include some of the new messages. That makes no
    // difference to the comparison below.
    const size_t before = in.Events().size();
    EXPECT_EQ(in.Close(), MMSYSERR_NOERROR);
    // The 2,000,000 bytes would take ten seconds. After the close the driver must drop what is
    // left and come to rest.
    EXPECT_TRUE(VirtualMidiDevice::WaitIdle());
    // Fewer than the 20000 queued messages got through, so the close did not wait for the wire to
    // empty.
    EXPECT_LT(in.Events().size(), before + 20000);
    VirtualMidiDevice::Remove(unit);
}
