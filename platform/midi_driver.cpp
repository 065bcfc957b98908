// The winmm-shaped MIDI calls: device lists, checked handles, and one driver
// thread per open port that runs the callbacks (input) or hands messages to
// the device (output).

#include "platform/midi_driver.h"

#include "platform/kernel.h"
#include "platform/midi_bytes.h"
#include "platform/ring.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>

namespace ostrel_midi {

namespace {

// The acquire pairs with the release in MarkDone: a thread that sees MHDR_DONE here also sees the
// buffer's bytes and dwBytesRecorded.
DWORD LoadFlags(MIDIHDR* hdr) {
    return std::atomic_ref<DWORD>(hdr->dwFlags).load(std::memory_order_acquire);
}

void StoreFlags(MIDIHDR* hdr, DWORD flags) {
    std::atomic_ref<DWORD>(hdr->dwFlags).store(flags, std::memory_order_release);
}

// Out of the queue and done; the release publishes the bytes and the count.
void MarkDone(MIDIHDR* hdr) {
    std::atomic_ref<DWORD> flags(hdr->dwFlags);
    // The loop changes both bits in one step, so nobody sees a header that is out of the queue but
    // not yet done. The other bits, such as MHDR_PREPARED, are kept.
    DWORD old = flags.load(std::memory_order_relaxed);
    while (!flags.compare_exchange_weak(old, (old & ~MHDR_INQUEUE) | MHDR_DONE, std::memory_order_release,
                                        std::memory_order_relaxed)) {
    }
}

MMRESULT CheckHeader(const MIDIHDR* hdr, UINT size) {
    if (hdr == nullptr || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

MMRESULT PrepareHeader(MIDIHDR* hdr) {
    // An empty buffer is refused because the assembler stores a byte before it compares the fill
    // with dwBufferLength.
    if (hdr->lpData == nullptr || hdr->dwBufferLength == 0) return MMSYSERR_INVALPARAM;
    std::atomic_ref<DWORD>(hdr->dwFlags).fetch_or(MHDR_PREPARED, std::memory_order_acq_rel);
    return MMSYSERR_NOERROR;
}

MMRESULT UnprepareHeader(MIDIHDR* hdr) {
    const DWORD flags = LoadFlags(hdr);
    // A queued header still belongs to the driver. Unpreparing one that was not prepared succeeds
    // and changes nothing.
    if ((flags & MHDR_INQUEUE) != 0) return MIDIERR_STILLPLAYING;
    std::atomic_ref<DWORD>(hdr->dwFlags).fetch_and(~MHDR_PREPARED, std::memory_order_acq_rel);
    return MMSYSERR_NOERROR;
}

bool ValidCallbackType(DWORD type, DWORD_PTR callback) {
    if (type == CALLBACK_NULL) return true;
    if (type == CALLBACK_THREAD || type == CALLBACK_FUNCTION) return callback != 0;
    return false;
}

// ---- messages in flight ----

struct InFlight {
    // Counts input pieces and output items of all ports from queueing until they are handled or
    // dropped. The mutex and the condition variable serve only those who wait for zero.
    std::mutex m;
    std::condition_variable cv;
    std::atomic<size_t> count{0};
};

InFlight& Flight() {
    static InFlight* f = new InFlight;   // lives past every static destructor
    return *f;
}

// ---- device-change notices ----

struct Subscription {
    DWORD_PTR cookie;
    MIDIDEVCHANGEPROC proc;
    DWORD_PTR instance;
};

// Guarded by m, which is released while a proc runs. Meanwhile running keeps other threads from
// delivering a notice or finishing an unsubscribe.
struct Notices {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Subscription> subs;
    DWORD_PTR nextCookie = 1;
    std::thread::id running;   // the thread delivering a notice
};

Notices& TheNotices() {
    static Notices* n = new Notices;
    return *n;
}

void Notify(UINT change) {
    Notices& n = TheNotices();
    std::unique_lock lk(n.m);
    const auto self = std::this_thread::get_id();
    const bool nested = n.running == self;   // a proc that added or removed a device
    if (!nested) {
        // Notices from different threads go out one after the other. A nested one must not wait
        // here, as it would wait for itself.
        n.cv.wait(lk, [&] { return n.running == std::thread::id(); });
        n.running = self;
    }
    // The procs run without the lock and may change the list, so the loop walks a copy and looks
    // each cookie up again. Whoever subscribes during the loop does not get this notice.
    const std::vector<Subscription> copy = n.subs;
    for (const Subscription& s : copy) {
        const bool still = std::any_of(n.subs.begin(), n.subs.end(),
                                       [&](const Subscription& x) { return x.cookie == s.cookie; });
        if (!still) continue;
        lk.unlock();
        s.proc(change, s.instance);
        lk.lock();
    }
    // A nested call leaves running to the outer one, which is still going through its own copy.
    if (!nested) {
        n.running = std::thread::id();
        n.cv.notify_all();
    }
}

}  // namespace

// ---- registry ----

class Registry {
public:
    static Registry& Get() {
        static Registry* r = new Registry;   // ports may close from static destructors
        return *r;
    }

    // Guards the lists, the maps, nextId and the devices' held, listed and retired marks and list
    // names. Where a device's own mutex is needed too, this one is taken first; keep that order.
    std::mutex m;
    std::vector<DevicePtr> ins;
    std::vector<DevicePtr> outs;
    std::unordered_map<uintptr_t, std::shared_ptr<InPort>> inPorts;
    std::unordered_map<uintptr_t, std::shared_ptr<OutPort>> outPorts;
    std::vector<DevicePtr> goneHeld;   // removed while a port was open on them
    // One counter serves both directions and only goes up, so a handle kept after its close does
    // not match a newer port.
    uintptr_t nextId = 0x10;

    static bool& Held(Device& d) { return d.held_; }
    static bool& Listed(Device& d) { return d.listed_; }
    static bool& Retired(Device& d) { return d.retired_; }
    static std::mutex& DevMutex(Device& d) { return d.m_; }

    // The device's open port of type Port (InPort, OutPort).
    template <class Port>
    static std::shared_ptr<Port>& PortOf(Device& d) {
        if constexpr (std::is_same_v<Port, InPort>) {
            return d.inPort_;
        } else {
            return d.outPort_;
        }
    }

    // The open ports of type Port by handle.
    template <class Port>
    std::unordered_map<uintptr_t, std::shared_ptr<Port>>& Ports() {
        if constexpr (std::is_same_v<Port, InPort>) {
            return inPorts;
        } else {
            return outPorts;
        }
    }

    // Takes the device at index for a new port; under m.
    MMRESULT Take(bool input, UINT index, DevicePtr& dev, uintptr_t& id) {
        std::vector<DevicePtr>& list = input ? ins : outs;
        if (index >= list.size()) return MMSYSERR_BADDEVICEID;
        dev = list[index];
        // held_ stays set until Release, so also while a port is still being opened or the backend
        // is closing. A second open in that time ends here.
        if (dev->held_) return MMSYSERR_ALLOCATED;
        dev->held_ = true;
        id = nextId++;
        return MMSYSERR_NOERROR;
    }

    static const std::string& ListNameOf(const Device& d) { return d.listName_; }

    // Two units of one model give one name; the list tells them apart, so a
    // port open on one is never taken for the other. A removed device whose
    // port is still open keeps its name too: a newcomer under it would look
    // like the lost one come back. Under m.
    void AssignListName(Device& d) {
        // d is not in the list yet, so it cannot collide with itself.
        std::vector<std::string> taken;
        for (const DevicePtr& other : d.input ? ins : outs) taken.push_back(other->listName_);
        // Entries whose port has been closed since are dropped only here, which frees their names.
        goneHeld.erase(std::remove_if(goneHeld.begin(), goneHeld.end(), [](const DevicePtr& g) { return !g->held_; }),
                       goneHeld.end());
        for (const DevicePtr& other : goneHeld)
            if (other->input == d.input) taken.push_back(other->listName_);
        // With "Synth" taken, the next device of that name is listed as "2- Synth" and a third as
        // "3- Synth".
        d.listName_ = UniqueDeviceName(d.name, taken);
    }

    void Release(Device& dev) {
        std::lock_guard lk(m);
        dev.held_ = false;
    }
};

// ---- ports ----

// What a port of either direction has: its device and handle, the callback,
// the driver thread that runs Run, and the state under m_.
template <class H>
class PortBase {
public:
    using HandleType = H;

    PortBase(DevicePtr dev, uintptr_t id, DWORD type, DWORD_PTR callback, DWORD_PTR instance)
        : dev_(std::move(dev)), id_(id), type_(type), callback_(callback), instance_(instance) {}
    virtual ~PortBase() = default;

    // The handle is the id in pointer form, not an address; Find turns it back into the map's key.
    HandleType Handle() const { return reinterpret_cast<HandleType>(id_); }
    const DevicePtr& Dev() const { return dev_; }

    bool StartThread() {
        try {
            // The thread can run before workerId_ is stored, but it finds nothing queued: the port
            // is listed only after StartThread has returned.
            worker_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            return false;
        }
        std::lock_guard lk(m_);
        workerId_ = worker_.get_id();
        return true;
    }

    // On a port that failed to open: no callbacks ran, nothing is queued.
    void Abort() {
        {
            // Set under m_, so the worker cannot miss it between its check and its wait.
            std::lock_guard lk(m_);
            closed_ = true;
            quit_ = true;
        }
        cv_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

protected:
    virtual void Run() = 0;

    const DevicePtr dev_;
    const uintptr_t id_;
    const DWORD type_;
    const DWORD_PTR callback_;
    const DWORD_PTR instance_;

    std::mutex m_;
    std::condition_variable cv_;
    std::thread::id workerId_;
    // closing_ refuses new work while the last buffers go back; closed_ follows once they have.
    // gone_ means the device was removed under an open port, and quit_ ends the worker.
    bool closing_ = false;
    bool closed_ = false;
    bool gone_ = false;
    bool quit_ = false;
    // Close or Abort has to join it before the port is destroyed, since destroying a joinable
    // std::thread terminates the program.
    std::thread worker_;
};

// ---- input port ----

class InPort final : public PortBase<HMIDIIN>, public MidiInAssembler::Sink {
public:
    using PortBase::PortBase;

    void Invoke(UINT msg, DWORD_PTR p1, DWORD_PTR p2) {
        if (type_ == CALLBACK_NULL) return;
        // m_ is released so that the callback can call into this port, for instance to add a
        // buffer. The token stays held, so no other thread runs the assembler meanwhile. For
        // MIM_OPEN there is no lock and lk_ is null.
        if (lk_ != nullptr) lk_->unlock();
        if (type_ == CALLBACK_FUNCTION) {
            reinterpret_cast<MIDIINPROC>(callback_)(Handle(), msg, instance_, p1, p2);
        } else {
            // A thread message has room for the handle and one value, so the time stamp in p2 is
            // not passed on.
            PostThreadMessage(static_cast<DWORD>(callback_), msg, reinterpret_cast<WPARAM>(Handle()),
                              static_cast<LPARAM>(p1));
        }
        if (lk_ != nullptr) lk_->lock();
    }

    bool Feed(const BYTE* data, size_t len) {
        std::unique_lock lk(m_);
        // False means the bytes were not taken. A port that is open but not started does take
        // them, and Run throws them away.
        if (closing_ || closed_ || gone_) return false;
        if (len == 0) return true;
        Clock::time_point due{};
        if (const double pace = dev_->Pace(); pace > 0) {
            // When the wire has carried the last byte, after what it carries already.
            const auto now = Clock::now();
            // At a pace of 3125 bytes a second, 3 bytes on an idle wire are due 0.96 ms from now,
            // and 3 more fed right behind them after 1.92 ms.
            wireFree_ = std::max(wireFree_, now) +
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(len / pace));
            due = wireFree_;
        }
        feederCpu_ = sched_getcpu();
        pending_.insert(pending_.end(), data, data + len);
        // The mark holds an offset into pending_, so the two vectors must be swapped and cleared
        // together.
        pendingMarks_.push_back(Mark{pending_.size(), due});
        // Counted before the lock is released, so the worker cannot report the piece done before
        // it was added.
        InFlightAdd(1);
        // A worker that is awake takes this before it sleeps: one signal a
        // burst, given after the lock (the caller holds the port).
        const bool signal = workerSleeping_;
        // Cleared by the feeder, so more pieces fed before the worker wakes give no second signal.
        workerSleeping_ = false;
        lk.unlock();
        if (signal) cv_.notify_all();
        return true;
    }

    void DeviceGone() {
        std::lock_guard lk(m_);
        // The queued buffers stay with the port until a reset or close returns them. A piece
        // already in the assembler is finished; later ones are skipped.
        gone_ = true;
        DropChunksLocked();
    }

    MMRESULT Prepare(MIDIHDR* hdr) {
        std::lock_guard lk(m_);
        if (closed_) return MMSYSERR_INVALHANDLE;
        return PrepareHeader(hdr);
    }

    MMRESULT Unprepare(MIDIHDR* hdr) {
        std::lock_guard lk(m_);
        // closing_ alone does not refuse this, so a callback can unprepare the buffers that Close
        // hands back.
        if (closed_) return MMSYSERR_INVALHANDLE;
        return UnprepareHeader(hdr);
    }

    MMRESULT Add(MIDIHDR* hdr) {
        std::lock_guard lk(m_);
        if (closing_ || closed_) return MMSYSERR_INVALHANDLE;
        const DWORD flags = LoadFlags(hdr);
        if ((flags & MHDR_PREPARED) == 0) return MIDIERR_UNPREPARED;
        if ((flags & MHDR_INQUEUE) != 0) return MIDIERR_STILLPLAYING;
        std::atomic_ref<DWORD>(hdr->dwBytesRecorded).store(0, std::memory_order_relaxed);
        // MHDR_PREPARED is kept, so a returned header can be added again without preparing it
        // anew.
        StoreFlags(hdr, (flags & ~MHDR_DONE) | MHDR_INQUEUE);
        queue_.push_back(hdr);
        return MMSYSERR_NOERROR;
    }

    MMRESULT Start() {
        std::lock_guard lk(m_);
        if (closing_ || closed_) return MMSYSERR_INVALHANDLE;
        if (gone_) return MIDIERR_NODEVICE;
        // A second start without a stop keeps the first start time, so time stamps do not jump
        // back.
        if (!started_) {
            started_ = true;
            startTime_ = timeGetTime();
        }
        return MMSYSERR_NOERROR;
    }

    MMRESULT Stop() { return Halt(false); }
    MMRESULT Reset() { return Halt(true); }

    MMRESULT Close() {
        std::unique_lock lk(m_);
        if (closing_ || closed_) return MMSYSERR_INVALHANDLE;
        // A callback runs with the token held by its own thread, so waiting for the token here
        // would never end.
        if (token_ == std::this_thread::get_id()) return MMSYSERR_ERROR;
        // Set before the wait, so new calls are refused while a running callback finishes.
        closing_ = true;
        AcquireToken(lk);
        // With started_ off, the buffers returned below carry time stamp 0.
        started_ = false;
        DropChunksLocked();
        lk_ = &lk;
        ReturnAll();
        Invoke(MIM_CLOSE, 0, 0);
        lk_ = nullptr;
        closed_ = true;
        quit_ = true;
        ReleaseToken();
        lk.unlock();
        // The worker needs m_ to see quit_, so the lock is given up before the join.
        if (worker_.joinable()) worker_.join();
        return MMSYSERR_NOERROR;
    }

private:
    // Stop (false) or reset (true).
    MMRESULT Halt(bool reset) {
        std::unique_lock lk(m_);
        if (closing_ || closed_) return MMSYSERR_INVALHANDLE;
        if (token_ == std::this_thread::get_id()) return MMSYSERR_ERROR;
        AcquireToken(lk);
        // Another thread may have begun a close while this one waited for the token.
        if (closing_ || closed_) {
            ReleaseToken();
            return MMSYSERR_INVALHANDLE;
        }
        started_ = false;
        DropChunksLocked();
        lk_ = &lk;
        // A stop gives back just the partly filled buffer and leaves the empty ones queued for the
        // next start; a reset gives back all of them.
        if (reset) {
            ReturnAll();
        } else if (MIDIHDR* part = asm_.Abandon()) {
            ReturnBuffer(part);
        }
        lk_ = nullptr;
        ReleaseToken();
        return MMSYSERR_NOERROR;
    }

    // The partly filled buffer, then every queued one, empty.
    void ReturnAll() {
        MIDIHDR* part = asm_.Abandon();
        ostrel_platform::Ring<MIDIHDR*> queued;
        // Swapped out first, because each callback runs without the lock and may add buffers.
        // Those stay queued; a loop over queue_ itself might not end.
        queued.swap(queue_);
        if (part != nullptr) ReturnBuffer(part);
        for (; !queued.empty(); queued.pop_front()) {
            MIDIHDR* hdr = queued.front();
            std::atomic_ref<DWORD>(hdr->dwBytesRecorded).store(0, std::memory_order_relaxed);
            ReturnBuffer(hdr);
        }
    }

    // The token is the right to run the assembler and the callbacks. A
    // worker waiting for the wire to carry its bytes gives it up at once.
    void AcquireToken(std::unique_lock<std::mutex>& lk) {
        // The count ends a worker's timed wait early. notify_all is needed because the worker and
        // other waiters share cv_.
        ++tokenWaiters_;
        cv_.notify_all();
        cv_.wait(lk, [&] { return token_ == std::thread::id(); });
        --tokenWaiters_;
        token_ = std::this_thread::get_id();
    }

    void ReleaseToken() {
        token_ = std::thread::id();
        cv_.notify_all();
    }

    void DropChunksLocked() {
        const size_t n = pendingMarks_.size();
        pending_.clear();
        pendingMarks_.clear();
        // Dropped pieces count as done, or WaitInFlightIdle would wait for them until its timeout.
        if (n > 0) InFlightDone(n);
    }

    DWORD_PTR Stamp() const {
        if (!started_) return 0;
        // Milliseconds since the start. The unsigned difference also holds when the timer wraps:
        // start 0xFFFFFFF0 and now 0x10 give 0x20, which is 32 ms.
        return static_cast<DWORD>(timeGetTime() - startTime_);
    }

    // Takes everything fed so far in one go and sleeps only when nothing is
    // left; the buffers swap, so their storage is reused.
    void Run() override {
        std::unique_lock lk(m_);
        for (;;) {
            // Emptied: when the device feeds from this core, yield once so it
            // can go on with its burst, and sleep only when it has fed nothing
            // meanwhile (a device on another core wakes this thread at once).
            bool yielded = false;
            // The worker also waits while another thread has the token, even with pieces pending;
            // ReleaseToken wakes it.
            while (!quit_ && (pendingMarks_.empty() || token_ != std::thread::id())) {
                if (!yielded && feederCpu_ == sched_getcpu()) {
                    yielded = true;
                    lk.unlock();
                    std::this_thread::yield();
                    lk.lock();
                    continue;
                }
                workerSleeping_ = true;
                cv_.wait(lk);
                workerSleeping_ = false;
            }
            if (quit_) break;
            // Callbacks and timed waits release m_, so feeders fill the swapped-in empty vectors
            // while this thread reads the others.
            work_.swap(pending_);
            workMarks_.swap(pendingMarks_);
            token_ = std::this_thread::get_id();
            size_t begin = 0;
            for (const Mark& mark : workMarks_) {
                if (mark.due != Clock::time_point{} &&
                    cv_.wait_until(lk, mark.due, [&] { return quit_ || tokenWaiters_ > 0; }))
                    break;   // stopped or closed while the bytes were on the wire: they are lost
                // Checked for each piece, since the lock may have been released in between. Bytes
                // fed before midiInStart get no further than this.
                if (started_ && !gone_) {
                    lk_ = &lk;
                    asm_.Feed(work_.data() + begin, mark.end - begin, *this);
                    lk_ = nullptr;
                }
                begin = mark.end;
            }
            // The whole batch counts as done, including pieces left over by the break above.
            const size_t n = workMarks_.size();
            work_.clear();
            workMarks_.clear();
            // The token goes back before the count falls, so whoever WaitInFlightIdle wakes finds
            // this batch's callbacks finished.
            ReleaseToken();
            InFlightDone(n);
        }
    }

    // Sink, called by the token holder with m_ held.
    MIDIHDR* TakeBuffer() override {
        if (queue_.empty()) return nullptr;
        // The header keeps MHDR_INQUEUE until ReturnBuffer, so it cannot be unprepared or added
        // again while it is being filled.
        MIDIHDR* hdr = queue_.front();
        queue_.pop_front();
        return hdr;
    }

    void ReturnBuffer(MIDIHDR* hdr) override {
        // Marked before the callback, so the callback can already unprepare the header or queue it
        // again.
        MarkDone(hdr);
        Invoke(MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(hdr), Stamp());
    }

    void ShortMessage(DWORD msg) override { Invoke(MIM_DATA, msg, Stamp()); }

    // Reported as a long error without a header.
    void SysExDropped() override { Invoke(MIM_LONGERROR, 0, Stamp()); }

    using Clock = std::chrono::steady_clock;
    // Where a fed piece ends in the bytes, and when the wire has carried it
    // (the epoch: at once).
    struct Mark {
        size_t end;
        Clock::time_point due;
    };

    std::vector<BYTE> pending_;   // fed, not taken yet
    std::vector<Mark> pendingMarks_;
    std::vector<BYTE> work_;      // taken by the worker
    std::vector<Mark> workMarks_;
    Clock::time_point wireFree_{};   // paced: when the wire has carried what was fed
    bool workerSleeping_ = false;
    int feederCpu_ = -1;   // the core the last bytes were fed from
    int tokenWaiters_ = 0;
    ostrel_platform::Ring<MIDIHDR*> queue_;
    // An empty id means that the token is free.
    std::thread::id token_;
    bool started_ = false;
    DWORD startTime_ = 0;   // timeGetTime at midiInStart

    // Token holder only.
    MidiInAssembler asm_;
    // Set while callbacks may run, so that Invoke can release the holder's lock; null otherwise.
    std::unique_lock<std::mutex>* lk_ = nullptr;
};

// ---- output port ----

class OutPort final : public PortBase<HMIDIOUT>, public MidiOutSplitter::Sink {
public:
    using PortBase::PortBase;

    void Invoke(UINT msg, DWORD_PTR p1) {
        // Called without m_ held, so a callback can queue more messages or reset the port. With
        // CALLBACK_NULL neither branch runs.
        if (type_ == CALLBACK_FUNCTION) {
            reinterpret_cast<MIDIOUTPROC>(callback_)(Handle(), msg, instance_, p1, 0);
        } else if (type_ == CALLBACK_THREAD) {
            PostThreadMessage(static_cast<DWORD>(callback_), msg, reinterpret_cast<WPARAM>(Handle()),
                              static_cast<LPARAM>(p1));
        }
    }

    MMRESULT Short(DWORD msg) {
        const BYTE status = static_cast<BYTE>(msg & 0xFF);
        // A word that starts with a data byte passes, because its status depends on what the
        // worker has sent before; the splitter settles that later.
        if (status == 0xF0 || status == 0xF7) return MMSYSERR_INVALPARAM;
        std::lock_guard lk(m_);
        if (closing_ || closed_) return MMSYSERR_INVALHANDLE;
        if (gone_) return MIDIERR_NODEVICE;
        items_.push_back(Item{nullptr, msg});
        InFlightAdd(1);
        cv_.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Long(MIDIHDR* hdr) {
        std::lock_guard lk(m_);
        if (closing_ || closed_) return MMSYSERR_INVALHANDLE;
        const DWORD flags = LoadFlags(hdr);
        if ((flags & MHDR_PREPARED) == 0) return MIDIERR_UNPREPARED;
        if ((flags & MHDR_INQUEUE) != 0) return MIDIERR_STILLPLAYING;
        // Checked before the flags change, so a refused header is not left marked as queued.
        if (gone_) return MIDIERR_NODEVICE;
        StoreFlags(hdr, (flags & ~MHDR_DONE) | MHDR_INQUEUE);
        // The port keeps the pointer, not a copy, so the header and its bytes must stay in place
        // until it is done.
        items_.push_back(Item{hdr, 0});
        InFlightAdd(1);
        cv_.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Prepare(MIDIHDR* hdr) {
        std::lock_guard lk(m_);
        if (closing_ || closed_) return MMSYSERR_INVALHANDLE;
        return PrepareHeader(hdr);
    }

    MMRESULT Unprepare(MIDIHDR* hdr) {
        std::lock_guard lk(m_);
        if (closed_) return MMSYSERR_INVALHANDLE;
        return UnprepareHeader(hdr);
    }

    MMRESULT Reset() {
        std::unique_lock lk(m_);
        if (closing_ || closed_) return MMSYSERR_INVALHANDLE;
        // The splitter belongs to the worker, so this only leaves a note. Before its next item the
        // worker forgets running status and any unfinished System Exclusive message.
        resetSplitter_ = true;
        Drain(lk);
        return MMSYSERR_NOERROR;
    }

    void DeviceGone() {
        std::unique_lock lk(m_);
        if (closed_) return;
        // Set before the drain, so an item the worker takes from now on is completed without being
        // sent.
        gone_ = true;
        Drain(lk);
    }

    MMRESULT Close() {
        std::unique_lock lk(m_);
        if (closing_ || closed_) return MMSYSERR_INVALHANDLE;
        // Close joins the worker, so a callback running on the worker cannot do it.
        if (workerId_ == std::this_thread::get_id()) return MMSYSERR_ERROR;
        closing_ = true;
        Drain(lk);
        closed_ = true;
        quit_ = true;
        cv_.notify_all();
        lk.unlock();
        if (worker_.joinable()) worker_.join();
        // Comes after the join, so the worker's last MOM_DONE has already run.
        Invoke(MOM_CLOSE, 0);
        return MMSYSERR_NOERROR;
    }

private:
    struct Item {
        MIDIHDR* hdr;   // null: a short message
        DWORD msg;
    };

    // Completes everything queued, after the message being sent, in order.
    void Drain(std::unique_lock<std::mutex>& lk) {
        std::deque<Item> items;
        items.swap(items_);
        // In a reset called from the worker's own callback this wait would never end: sending_ is
        // cleared only after the callback returns.
        if (workerId_ != std::this_thread::get_id()) cv_.wait(lk, [&] { return !sending_; });
        // A count and not a flag, since a reset and a device removal can drain at the same time.
        ++blocked_;   // the worker takes nothing new until these have completed
        lk.unlock();
        for (const Item& it : items) {
            if (it.hdr != nullptr) Complete(it.hdr);
        }
        // Short messages dropped here get no callback but still count as done.
        if (!items.empty()) InFlightDone(items.size());
        lk.lock();
        --blocked_;
        cv_.notify_all();
    }

    void Complete(MIDIHDR* hdr) {
        MarkDone(hdr);   // the header may be freed from here on
        Invoke(MOM_DONE, reinterpret_cast<DWORD_PTR>(hdr));
    }

    void Run() override {
        std::unique_lock lk(m_);
        for (;;) {
            cv_.wait(lk, [&] { return quit_ || (!items_.empty() && blocked_ == 0); });
            if (quit_) break;
            const Item it = items_.front();
            items_.pop_front();
            // The item has left the queue but is not complete; this tells Drain to wait for it.
            sending_ = true;
            // Read under the lock and used after it: sending may take time, and callers must be
            // able to queue meanwhile.
            const bool deliver = !gone_;
            const bool resetSplitter = resetSplitter_;
            resetSplitter_ = false;
            lk.unlock();
            if (resetSplitter) splitter_.Reset();
            if (deliver) {
                if (it.hdr != nullptr) {
                    // All dwBufferLength bytes are sent. If they end inside a System Exclusive
                    // message, the splitter keeps that piece, and the header completes before the
                    // device gets those bytes.
                    splitter_.FeedLong(reinterpret_cast<const BYTE*>(it.hdr->lpData), it.hdr->dwBufferLength,
                                       *this);
                } else {
                    splitter_.FeedShort(it.msg, *this);
                }
            }
            // Done also when the device is gone, so the program gets its header back.
            if (it.hdr != nullptr) Complete(it.hdr);
            InFlightDone(1);
            lk.lock();
            sending_ = false;
            cv_.notify_all();
        }
    }

    void Message(const BYTE* data, size_t len) override { dev_->Transmit(data, len); }

    std::deque<Item> items_;
    bool sending_ = false;
    int blocked_ = 0;
    bool resetSplitter_ = false;

    MidiOutSplitter splitter_;   // worker only
};

// ---- devices ----

Device::Device(bool isInput, std::string deviceName) : input(isInput), name(std::move(deviceName)) {}

Device::~Device() = default;

bool Device::Feed(const BYTE* data, size_t len) {
    std::shared_ptr<InPort> port;
    {
        std::lock_guard lk(m_);
        // The copy keeps the port alive if it is closed meanwhile; its Feed then returns false.
        port = inPort_;
    }
    return port != nullptr && port->Feed(data, len);
}

namespace {

// Cuts text to at most max bytes at a UTF-8 character boundary.
std::string CutName(const std::string& text, size_t max) {
    if (text.size() <= max) return text;
    size_t len = max;
    while (len > 0 && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80) --len;
    return text.substr(0, len);
}

// prefix + name in at most max bytes: what does not fit is cut from the end
// of the part before the name's last word.
std::string FitName(const std::string& prefix, const std::string& name, size_t max) {
    const std::string whole = prefix + name;
    if (whole.size() <= max) return whole;
    if (prefix.empty()) return CutName(name, max);   // as the capabilities cut it
    const size_t space = name.rfind(' ');
    // The last word keeps its leading space. A name of a single word has none and is cut from its
    // end.
    const std::string last = space == std::string::npos || space == 0 ? std::string() : name.substr(space);
    if (prefix.size() + last.size() >= max) return CutName(whole, max);
    // "2- " before the 31 bytes "Electric Stage Piano MIDI Out 1" is 34 bytes. The last word " 1"
    // leaves 31 - 3 - 2 = 26 for the head, which loses "Out" and its trailing space: "2- Electric
    // Stage Piano MIDI 1".
    std::string head = CutName(name.substr(0, name.size() - last.size()), max - prefix.size() - last.size());
    while (!head.empty() && head.back() == ' ') head.pop_back();
    return prefix + head + last;
}

}  // namespace

std::string UniqueDeviceName(const std::string& name, const std::vector<std::string>& taken) {
    constexpr size_t kMax = MAXPNAMELEN - 1;
    auto used = [&](const std::string& n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
    std::string candidate = FitName("", name, kMax);
    // Names that differ only past byte 31 are equal once cut, so they get a number as well.
    for (unsigned n = 2; used(candidate); ++n) candidate = FitName(std::to_string(n) + "- ", name, kMax);
    return candidate;
}

std::string Device::ListName() const {
    std::lock_guard lk(Registry::Get().m);
    return listName_;
}

void AddDevices(const std::vector<DevicePtr>& devices, bool notify) {
    Registry& r = Registry::Get();
    bool any = false;
    {
        std::lock_guard lk(r.m);
        for (const DevicePtr& d : devices) {
            // A removed device cannot be listed again; a unit that comes back needs a new Device
            // object.
            if (d == nullptr || Registry::Listed(*d) || Registry::Retired(*d)) continue;
            std::vector<DevicePtr>& list = d->input ? r.ins : r.outs;
            r.AssignListName(*d);
            Registry::Listed(*d) = true;
            list.push_back(d);
            any = true;
        }
    }
    // Sent after the lock is released, because a proc may ask for the device list, which takes the
    // same lock.
    if (notify && any) Notify(MIDI_DEVICE_ARRIVAL);
}

void RemoveDevices(const std::vector<DevicePtr>& devices) {
    Registry& r = Registry::Get();
    std::vector<std::shared_ptr<InPort>> ins;
    std::vector<std::shared_ptr<OutPort>> outs;
    bool any = false;
    {
        std::lock_guard lk(r.m);
        for (const DevicePtr& d : devices) {
            if (d == nullptr) continue;
            // Set even when the device is not listed, so an AddDevices that comes later skips it.
            Registry::Retired(*d) = true;
            if (!Registry::Listed(*d)) continue;
            Registry::Listed(*d) = false;
            std::vector<DevicePtr>& list = d->input ? r.ins : r.outs;
            list.erase(std::remove(list.begin(), list.end(), d), list.end());
            // This includes a device whose port is still being opened; OpenPort then finds it
            // unlisted and backs out.
            if (Registry::Held(*d)) r.goneHeld.push_back(d);
            any = true;
            std::lock_guard dl(Registry::DevMutex(*d));
            if (Registry::PortOf<InPort>(*d) != nullptr) ins.push_back(Registry::PortOf<InPort>(*d));
            if (Registry::PortOf<OutPort>(*d) != nullptr) outs.push_back(Registry::PortOf<OutPort>(*d));
        }
    }
    // Called without the registry lock, since draining an output port runs callbacks, and these
    // may make calls that look up a handle.
    for (const auto& p : ins) p->DeviceGone();
    for (const auto& p : outs) p->DeviceGone();
    if (any) Notify(MIDI_DEVICE_REMOVAL);
}

// Counted without the lock; the lock is taken only to wake WaitIdle.
void InFlightAdd(size_t n) { Flight().count.fetch_add(n, std::memory_order_relaxed); }

void InFlightDone(size_t n) {
    InFlight& f = Flight();
    size_t old = f.count.load(std::memory_order_relaxed);
    // The subtraction stops at zero, so the unsigned count cannot wrap around.
    while (!f.count.compare_exchange_weak(old, old - std::min(n, old), std::memory_order_acq_rel)) {
    }
    if (old - std::min(n, old) == 0) {
        std::lock_guard lk(f.m);   // a waiter between its look and its wait sees this
        f.cv.notify_all();
    }
}

bool WaitInFlightIdle(DWORD timeoutMs) {
    InFlight& f = Flight();
    std::unique_lock lk(f.m);
    // False when something is still in flight at the timeout. From a MIM_DATA callback it runs
    // into the timeout, because the batch being handled still counts.
    return f.cv.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                         [&] { return f.count.load(std::memory_order_acquire) == 0; });
}

void EnsureBackends() {
    static std::once_flag once;
    // Concurrent first callers wait here until the start has returned.
    std::call_once(once, [] { AlsaStart(); });
}

namespace {

template <class Port>
std::shared_ptr<Port> Find(typename Port::HandleType h) {
    Registry& r = Registry::Get();
    std::lock_guard lk(r.m);
    auto& ports = r.Ports<Port>();
    auto it = ports.find(reinterpret_cast<uintptr_t>(h));
    // The shared pointer keeps the port alive if another thread closes it now; the port's own
    // flags then refuse the call.
    return it == ports.end() ? nullptr : it->second;
}

// op(args) on the port of handle h; MMSYSERR_INVALHANDLE when there is none.
template <class Port, class... Params, class... Args>
MMRESULT CallPort(typename Port::HandleType h, MMRESULT (Port::*op)(Params...), Args... args) {
    auto port = Find<Port>(h);
    // Runs without the registry lock, as op may wait or run callbacks that look up handles.
    return port ? ((*port).*op)(args...) : MMSYSERR_INVALHANDLE;
}

// The same for the calls that take a header, which is checked first.
template <class Port>
MMRESULT CallPortWithHeader(typename Port::HandleType h, MMRESULT (Port::*op)(MIDIHDR*), LPMIDIHDR pmh, UINT cbmh) {
    if (const MMRESULT res = CheckHeader(pmh, cbmh); res != MMSYSERR_NOERROR) return res;
    return CallPort(h, op, pmh);
}

bool DeviceName(bool input, UINT_PTR index, std::string& name) {
    EnsureBackends();
    Registry& r = Registry::Get();
    std::lock_guard lk(r.m);
    const std::vector<DevicePtr>& list = input ? r.ins : r.outs;
    // The index is unsigned, so -1 also falls outside the list.
    if (index >= list.size()) return false;
    name = Registry::ListNameOf(*list[index]);
    return true;
}

UINT DeviceCount(bool input) {
    EnsureBackends();
    Registry& r = Registry::Get();
    std::lock_guard lk(r.m);
    // A snapshot: devices may come or go before the program uses an index, so the later calls
    // check it again.
    return static_cast<UINT>(input ? r.ins.size() : r.outs.size());
}

// Capabilities of either direction: the common fields, then extra(caps).
template <class Caps, class Extra>
MMRESULT GetCaps(bool input, UINT_PTR index, Caps* out, UINT size, Extra extra) {
    if (out == nullptr) return MMSYSERR_INVALPARAM;
    std::string name;
    if (!DeviceName(input, index, name)) return MMSYSERR_BADDEVICEID;
    Caps caps{};
    caps.wMid = 0xFFFF;
    caps.wPid = 0xFFFF;
    caps.vDriverVersion = 0x0100;
    CopyDeviceName(name.c_str(), caps.szPname);
    extra(caps);
    // A smaller size gets just the first bytes of the structure; with a larger one the rest of the
    // caller's memory is left alone.
    std::memcpy(out, &caps, std::min<size_t>(size, sizeof caps));
    return MMSYSERR_NOERROR;
}

// Opens a port of type Port on the device at index (both directions).
template <class Port, class Handle>
MMRESULT OpenPort(bool input, Handle* out, UINT index, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
    if (out == nullptr) return MMSYSERR_INVALPARAM;
    *out = nullptr;
    const DWORD type = flags & CALLBACK_TYPEMASK;
    if (type != CALLBACK_NULL && type != CALLBACK_THREAD && type != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
    if (!ValidCallbackType(type, callback)) return MMSYSERR_INVALPARAM;
    EnsureBackends();
    Registry& r = Registry::Get();
    DevicePtr dev;
    uintptr_t id = 0;
    {
        std::lock_guard lk(r.m);
        const MMRESULT res = r.Take(input, index, dev, id);
        if (res != MMSYSERR_NOERROR) return res;
    }
    // The backend opens without the registry lock, while held_ keeps the device reserved. Each
    // failure from here on has to undo the earlier steps and release the device, or it would stay
    // allocated.
    if (!dev->OnOpen()) {
        r.Release(*dev);
        return MMSYSERR_ERROR;
    }
    auto port = std::make_shared<Port>(dev, id, type, callback, instance);
    if (!port->StartThread()) {
        dev->OnClose();
        r.Release(*dev);
        return MMSYSERR_NOMEM;
    }
    bool listed;
    {
        std::lock_guard lk(r.m);
        // Check and listing share one lock, so RemoveDevices either finds the port and tells it,
        // or came first and is noticed here.
        listed = Registry::Listed(*dev);
        if (listed) {
            std::lock_guard dl(Registry::DevMutex(*dev));
            Registry::PortOf<Port>(*dev) = port;
            r.Ports<Port>()[id] = port;
        }
    }
    if (!listed) {   // removed while we opened it
        port->Abort();
        dev->OnClose();
        r.Release(*dev);
        return MIDIERR_NODEVICE;
    }
    *out = port->Handle();
    if constexpr (std::is_same_v<Port, InPort>) {
        // Runs on the caller's thread after *out is filled, so the callback can already use the
        // handle.
        port->Invoke(MIM_OPEN, 0, 0);
    } else {
        port->Invoke(MOM_OPEN, 0);
    }
    return MMSYSERR_NOERROR;
}

// After a port's Close: forget the handle and give the device back.
template <class Port>
void Forget(const std::shared_ptr<Port>& port, uintptr_t id) {
    Registry& r = Registry::Get();
    const DevicePtr& dev = port->Dev();
    {
        std::lock_guard lk(r.m);
        r.Ports<Port>().erase(id);
        std::lock_guard dl(Registry::DevMutex(*dev));
        std::shared_ptr<Port>& open = Registry::PortOf<Port>(*dev);
        if (open == port) open.reset();
    }
    // The backend is closed before the release, so a new open cannot reach it while the old one is
    // still closing.
    dev->OnClose();
    r.Release(*dev);
}

template <class Port>
MMRESULT ClosePort(typename Port::HandleType h) {
    auto port = Find<Port>(h);
    if (!port) return MMSYSERR_INVALHANDLE;
    const MMRESULT res = port->Close();
    // A refused close, as from a callback, leaves the handle listed. Of two concurrent closes only
    // one succeeds, so the device is given back once.
    if (res == MMSYSERR_NOERROR) Forget(port, reinterpret_cast<uintptr_t>(h));
    return res;
}

}  // namespace

}  // namespace ostrel_midi

using namespace ostrel_midi;

// ---- the calls ----

UINT midiInGetNumDevs() { return DeviceCount(true); }

UINT midiOutGetNumDevs() { return DeviceCount(false); }

MMRESULT midiInGetDevCapsA(UINT_PTR uDeviceID, MIDIINCAPSA* pmic, UINT cbmic) {
    return GetCaps(true, uDeviceID, pmic, cbmic, [](MIDIINCAPSA&) {});
}

MMRESULT midiOutGetDevCapsA(UINT_PTR uDeviceID, MIDIOUTCAPSA* pmoc, UINT cbmoc) {
    return GetCaps(false, uDeviceID, pmoc, cbmoc, [](MIDIOUTCAPSA& caps) {
        caps.wTechnology = MOD_MIDIPORT;
        // One bit for each of the 16 channels.
        caps.wChannelMask = 0xFFFF;
    });
}

MMRESULT midiInOpen(LPHMIDIIN phmi, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) {
    return OpenPort<InPort>(true, phmi, uDeviceID, dwCallback, dwInstance, fdwOpen);
}

MMRESULT midiInPrepareHeader(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh) {
    return CallPortWithHeader(hmi, &InPort::Prepare, pmh, cbmh);
}

MMRESULT midiInUnprepareHeader(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh) {
    return CallPortWithHeader(hmi, &InPort::Unprepare, pmh, cbmh);
}

MMRESULT midiInAddBuffer(HMIDIIN hmi, LPMIDIHDR pmh, UINT cbmh) {
    return CallPortWithHeader(hmi, &InPort::Add, pmh, cbmh);
}

MMRESULT midiInStart(HMIDIIN hmi) { return CallPort(hmi, &InPort::Start); }

MMRESULT midiInStop(HMIDIIN hmi) { return CallPort(hmi, &InPort::Stop); }

MMRESULT midiInReset(HMIDIIN hmi) { return CallPort(hmi, &InPort::Reset); }

MMRESULT midiInClose(HMIDIIN hmi) { return ClosePort<InPort>(hmi); }

MMRESULT midiOutOpen(LPHMIDIOUT phmo, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen) {
    return OpenPort<OutPort>(false, phmo, uDeviceID, dwCallback, dwInstance, fdwOpen);
}

// Returns once the message is queued; the port's worker sends it.
MMRESULT midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg) { return CallPort(hmo, &OutPort::Short, dwMsg); }

MMRESULT midiOutPrepareHeader(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh) {
    return CallPortWithHeader(hmo, &OutPort::Prepare, pmh, cbmh);
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh) {
    return CallPortWithHeader(hmo, &OutPort::Unprepare, pmh, cbmh);
}

MMRESULT midiOutLongMsg(HMIDIOUT hmo, LPMIDIHDR pmh, UINT cbmh) {
    return CallPortWithHeader(hmo, &OutPort::Long, pmh, cbmh);
}

MMRESULT midiOutReset(HMIDIOUT hmo) { return CallPort(hmo, &OutPort::Reset); }

MMRESULT midiOutClose(HMIDIOUT hmo) { return ClosePort<OutPort>(hmo); }

DWORD_PTR midiSubscribeDeviceChange(MIDIDEVCHANGEPROC proc, DWORD_PTR dwInstance) {
    // 0 stands for failure, which is why the cookies start at 1.
    if (proc == nullptr) return 0;
    Notices& n = TheNotices();
    std::lock_guard lk(n.m);
    const DWORD_PTR cookie = n.nextCookie++;
    n.subs.push_back(Subscription{cookie, proc, dwInstance});
    return cookie;
}

BOOL midiUnsubscribeDeviceChange(DWORD_PTR cookie) {
    Notices& n = TheNotices();
    std::unique_lock lk(n.m);
    auto it = std::find_if(n.subs.begin(), n.subs.end(), [&](const Subscription& s) { return s.cookie == cookie; });
    if (it == n.subs.end()) return FALSE;
    n.subs.erase(it);
    const auto self = std::this_thread::get_id();
    // On return the proc is not running on another thread, so the data behind its instance value
    // can be freed. From inside a proc this does not wait, as that would block its own notice.
    n.cv.wait(lk, [&] { return n.running == std::thread::id() || n.running == self; });
    return TRUE;
}
