// ALSA sequencer backend: one client "Ostrel Helm" that lists the other
// clients' ports as devices, subscribes a port of its own to each device the
// program opens, and follows the System Announce port for arrivals and removals.

#include "platform/midi_alsa.h"

#include "platform/midi_driver.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace ostrel_midi {

// Turns sequencer ports into input and output devices and moves MIDI bytes both ways. AlsaOpen
// connects, scans once and starts the event thread. There Run decodes incoming events and feeds
// them to the open inputs, and an announcement makes Rescan compare the port list with known and
// add or remove devices. AlsaIn and AlsaOut each make a local port on opening and subscribe it to
// or from their device's port. The one sequencer handle is shared under AlsaBackend::m, which is
// released before Feed, AddDevices or RemoveDevices is called.
std::vector<AlsaDeviceEntry> AlsaDevicesFromPorts(const std::vector<AlsaPortRecord>& ports, int ownClient) {
    constexpr unsigned kRead = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    constexpr unsigned kWrite = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    std::vector<AlsaDeviceEntry> out;
    for (const AlsaPortRecord& rec : ports) {
        // The System client carries timer and announcements, not an instrument's MIDI, and our own
        // ports would lead the program back to itself.
        if (rec.client == SND_SEQ_CLIENT_SYSTEM || rec.client == ownClient) continue;
        if ((rec.caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0) continue;
        const std::string& name = rec.portName.empty() ? rec.clientName : rec.portName;
        // Both bits are needed: the port must be readable and open to subscription. A port with
        // all four bits gives two entries, the input first.
        if ((rec.caps & kRead) == kRead) out.push_back(AlsaDeviceEntry{rec.client, rec.port, true, name});
        if ((rec.caps & kWrite) == kWrite) out.push_back(AlsaDeviceEntry{rec.client, rec.port, false, name});
    }
    return out;
}

// Appends the event's MIDI bytes to out and returns false when it has none to give. System
// Exclusive data is copied straight from the event, because it can be longer than the 16-byte
// buffer that takes the other messages. Those go through the decoder, which reports an error for
// events that have no MIDI form; out is then left unchanged.
bool AlsaEventBytes(const snd_seq_event& ev, snd_midi_event* decoder, std::vector<BYTE>& out) {
    if (ev.type == SND_SEQ_EVENT_SYSEX) {
        if ((ev.flags & SND_SEQ_EVENT_LENGTH_MASK) != SND_SEQ_EVENT_LENGTH_VARIABLE) return false;
        const auto* p = static_cast<const BYTE*>(ev.data.ext.ptr);
        if (p == nullptr) return ev.data.ext.len == 0;
        out.insert(out.end(), p, p + ev.data.ext.len);
        return true;
    }
    if (decoder == nullptr) return false;
    unsigned char buf[16];
    const long n = snd_midi_event_decode(decoder, buf, sizeof buf, &ev);
    if (n <= 0) return false;
    out.insert(out.end(), buf, buf + n);
    return true;
}

namespace {

class AlsaIn;

constexpr size_t kSysExPiece = 256;

// Client changes count as well as port changes, since a port without a name is listed under its
// client's.
bool IsAnnounce(int type) {
    switch (type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_EXIT:
    case SND_SEQ_EVENT_PORT_CHANGE:
        return true;
    default:
        return false;
    }
}

// State shared by the devices and the event thread. known needs no lock, because the first scan is
// over before the thread that uses it later is started.
class AlsaBackend {
public:
    std::mutex m;   // the sequencer handle and inputs
    snd_seq_t* seq = nullptr;
    int client = -1;
    int announcePort = -1;
    std::map<int, std::shared_ptr<AlsaIn>> inputs;   // by our own port

    // Start and the event thread only.
    std::vector<std::pair<AlsaDeviceEntry, DevicePtr>> known;
    std::thread thread;

    void Rescan(bool notify);
    void Run();
};

// An input fed by another client's port. While open it stands in be_.inputs under its local port
// number, and the decoder exists just as long, so Run may use Decoder() on whatever it finds there
// under the lock.
class AlsaIn final : public Device {
public:
    AlsaIn(AlsaBackend& be, AlsaDeviceEntry entry) : Device(true, entry.name), be_(be), entry_(std::move(entry)) {}

    bool OnOpen() override {
        std::lock_guard lk(be_.m);
        if (snd_midi_event_new(16, &decoder_) < 0) {
            decoder_ = nullptr;
            return false;
        }
        snd_midi_event_no_status(decoder_, 1);   // every message with its status byte
        local_ = snd_seq_create_simple_port(be_.seq, "Ostrel Helm in",
                                            SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        // A failed subscription deletes the port again, so both failures reach the next test as
        // local_ < 0.
        if (local_ >= 0 && snd_seq_connect_from(be_.seq, local_, entry_.client, entry_.port) < 0) {
            snd_seq_delete_simple_port(be_.seq, local_);
            local_ = -1;
        }
        if (local_ < 0) {
            snd_midi_event_free(decoder_);
            decoder_ = nullptr;
            return false;
        }
        // Registered under the same lock as the subscription, so Run cannot read an event for this
        // port before it can find the device.
        be_.inputs[local_] = std::static_pointer_cast<AlsaIn>(shared_from_this());
        return true;
    }

    void OnClose() override {
        std::shared_ptr<AlsaIn> self;   // the map's reference goes after the lock
        std::lock_guard lk(be_.m);
        if (local_ < 0) return;
        auto it = be_.inputs.find(local_);
        if (it != be_.inputs.end()) {
            self = std::move(it->second);
            be_.inputs.erase(it);
        }
        snd_seq_disconnect_from(be_.seq, local_, entry_.client, entry_.port);
        snd_seq_delete_simple_port(be_.seq, local_);
        local_ = -1;
        snd_midi_event_free(decoder_);
        decoder_ = nullptr;
    }

    snd_midi_event_t* Decoder() const { return decoder_; }   // under be_.m

private:
    AlsaBackend& be_;
    const AlsaDeviceEntry entry_;
    int local_ = -1;                        // under be_.m
    snd_midi_event_t* decoder_ = nullptr;   // under be_.m
};

// The counterpart of AlsaIn: the subscription runs from the local port to the device, and there is
// no entry in inputs, as nothing is received here.
class AlsaOut final : public Device {
public:
    AlsaOut(AlsaBackend& be, AlsaDeviceEntry entry) : Device(false, entry.name), be_(be), entry_(std::move(entry)) {}

    bool OnOpen() override {
        std::lock_guard lk(be_.m);
        if (snd_midi_event_new(16, &encoder_) < 0) {
            encoder_ = nullptr;
            return false;
        }
        local_ = snd_seq_create_simple_port(be_.seq, "Ostrel Helm out",
                                            SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_NO_EXPORT,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (local_ >= 0 && snd_seq_connect_to(be_.seq, local_, entry_.client, entry_.port) < 0) {
            snd_seq_delete_simple_port(be_.seq, local_);
            local_ = -1;
        }
        if (local_ < 0) {
            snd_midi_event_free(encoder_);
            encoder_ = nullptr;
            return false;
        }
        return true;
    }

    void OnClose() override {
        std::lock_guard lk(be_.m);
        if (local_ < 0) return;
        snd_seq_disconnect_to(be_.seq, local_, entry_.client, entry_.port);
        snd_seq_delete_simple_port(be_.seq, local_);
        local_ = -1;
        snd_midi_event_free(encoder_);
        encoder_ = nullptr;
    }

    // On the port's driver thread, between OnOpen and OnClose.
    void Transmit(const BYTE* data, size_t len) override {
        if (len == 0) return;
        snd_seq_event_t ev;
        if (data[0] == 0xF0 || data[0] < 0x80) {   // System Exclusive (or a piece of a huge one)
            // 600 bytes go out in order as pieces of 256, 256 and 88.
            for (size_t off = 0; off < len; off += kSysExPiece) {
                snd_seq_ev_clear(&ev);
                const size_t n = std::min(kSysExPiece, len - off);
                // The event points at data instead of holding a copy, so data must stay valid
                // until Send returns.
                snd_seq_ev_set_sysex(&ev, static_cast<unsigned>(n), const_cast<BYTE*>(data + off));
                Send(ev);
            }
            return;
        }
        // Drops whatever an earlier call may have left half encoded, so that each message starts
        // fresh.
        snd_midi_event_reset_encode(encoder_);
        snd_seq_ev_clear(&ev);
        const long used = snd_midi_event_encode(encoder_, data, static_cast<long>(len), &ev);
        if (used > 0 && ev.type != SND_SEQ_EVENT_NONE) Send(ev);
    }

private:
    // Sends one event, trying again while the kernel has no room. The lock is held for an attempt
    // but not while waiting, so the event thread and other ports can go on; local_ is tested each
    // time because the port may have been closed meanwhile. After 1000 waits of at most 10 ms,
    // about 10 seconds, the event is dropped.
    void Send(snd_seq_event_t& ev) {
        std::vector<pollfd> fds;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            {
                std::lock_guard lk(be_.m);
                if (local_ < 0) return;
                snd_seq_ev_set_source(&ev, local_);
                snd_seq_ev_set_subs(&ev);
                snd_seq_ev_set_direct(&ev);
                const int res = snd_seq_event_output_direct(be_.seq, &ev);
                if (res != -EAGAIN) return;   // sent, or refused for good
                if (fds.empty()) {
                    const int n = snd_seq_poll_descriptors_count(be_.seq, POLLOUT);
                    if (n <= 0) return;
                    fds.resize(static_cast<size_t>(n));
                    snd_seq_poll_descriptors(be_.seq, fds.data(), static_cast<unsigned>(n), POLLOUT);
                }
            }
            poll(fds.data(), fds.size(), 10);   // the kernel's output pool is full: wait for room
        }
    }

    AlsaBackend& be_;
    const AlsaDeviceEntry entry_;
    int local_ = -1;                          // under be_.m
    snd_midi_event_t* encoder_ = nullptr;     // the driver thread, between OnOpen and OnClose
};

// Reads the whole port list afresh and settles the difference from known. A device whose entry is
// unchanged keeps its object, so an open port survives the scan.
void AlsaBackend::Rescan(bool notify) {
    std::vector<AlsaPortRecord> records;
    {
        std::lock_guard lk(m);
        snd_seq_client_info_t* ci;
        snd_seq_port_info_t* pi;
        snd_seq_client_info_alloca(&ci);
        snd_seq_port_info_alloca(&pi);
        // -1 makes the query start with the first client; the port query below works the same way.
        snd_seq_client_info_set_client(ci, -1);
        while (snd_seq_query_next_client(seq, ci) >= 0) {
            const int c = snd_seq_client_info_get_client(ci);
            const char* clientName = snd_seq_client_info_get_name(ci);
            snd_seq_port_info_set_client(pi, c);
            snd_seq_port_info_set_port(pi, -1);
            while (snd_seq_query_next_port(seq, pi) >= 0) {
                AlsaPortRecord rec;
                rec.client = c;
                rec.port = snd_seq_port_info_get_port(pi);
                rec.clientName = clientName != nullptr ? clientName : "";
                const char* portName = snd_seq_port_info_get_name(pi);
                rec.portName = portName != nullptr ? portName : "";
                rec.caps = snd_seq_port_info_get_capability(pi);
                records.push_back(std::move(rec));
            }
        }
    }
    const std::vector<AlsaDeviceEntry> entries = AlsaDevicesFromPorts(records, client);

    std::vector<std::pair<AlsaDeviceEntry, DevicePtr>> next;
    std::vector<DevicePtr> removed;
    std::vector<DevicePtr> added;
    for (auto& k : known) {
        if (std::find(entries.begin(), entries.end(), k.first) != entries.end()) {
            next.push_back(k);
        } else {
            removed.push_back(k.second);
        }
    }
    for (const AlsaDeviceEntry& e : entries) {
        const bool have = std::any_of(known.begin(), known.end(), [&](const auto& k) { return k.first == e; });
        if (have) continue;
        DevicePtr dev;
        if (e.input) {
            dev = std::make_shared<AlsaIn>(*this, e);
        } else {
            dev = std::make_shared<AlsaOut>(*this, e);
        }
        next.emplace_back(e, dev);
        added.push_back(dev);
    }
    known = std::move(next);
    // known is already up to date and m is free here, as the devices' OnOpen and OnClose lock m
    // themselves.
    if (!removed.empty()) RemoveDevices(removed);
    if (!added.empty()) AddDevices(added, notify);
}

// Body of the event thread: it waits for input, collects under the lock, then acts without it. It
// ends when there are no descriptors or poll fails for a reason other than a signal.
void AlsaBackend::Run() {
    std::vector<pollfd> fds;
    {
        std::lock_guard lk(m);
        const int n = snd_seq_poll_descriptors_count(seq, POLLIN);
        if (n <= 0) return;
        fds.resize(static_cast<size_t>(n));
        snd_seq_poll_descriptors(seq, fds.data(), static_cast<unsigned>(n), POLLIN);
    }
    for (;;) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The shared pointers keep a device alive if it is closed between the unlocking and Feed.
        std::vector<std::pair<DevicePtr, std::vector<BYTE>>> feeds;
        bool rescan = false;
        {
            std::lock_guard lk(m);
            // Reads until nothing is left: the library may hold several events from one read, and
            // poll does not see those.
            for (;;) {
                snd_seq_event_t* ev = nullptr;
                const int res = snd_seq_event_input(seq, &ev);
                if (res == -ENOSPC) continue;   // our input overran: events were lost
                if (res < 0 || ev == nullptr) break;
                if (ev->dest.port == announcePort) {
                    if (ev->source.client == SND_SEQ_CLIENT_SYSTEM && IsAnnounce(ev->type)) rescan = true;
                    continue;
                }
                auto it = inputs.find(ev->dest.port);
                // An event can still be queued for an input that was closed meanwhile; it is
                // dropped.
                if (it == inputs.end()) continue;
                // Neighbouring events for one input are joined into one Feed: two 3-byte notes
                // give 6 bytes. Comparing with the last entry alone keeps the order of arrival
                // between inputs.
                if (!feeds.empty() && feeds.back().first == it->second) {
                    AlsaEventBytes(*ev, it->second->Decoder(), feeds.back().second);
                } else {
                    std::vector<BYTE> bytes;
                    if (AlsaEventBytes(*ev, it->second->Decoder(), bytes)) feeds.emplace_back(it->second, std::move(bytes));
                }
            }
        }
        for (auto& f : feeds) f.first->Feed(f.second.data(), f.second.size());
        // However many announcements a batch held, they cost one scan.
        if (rescan) Rescan(true);
    }
}

}  // namespace

bool AlsaOpen(const char* name) {
    // Allocated and not freed, so it still exists while statics are destroyed at exit.
    static std::mutex* startMutex = new std::mutex;
    static bool started = false;
    std::lock_guard lk(*startMutex);
    if (started) return true;
    snd_seq_t* seq = nullptr;
    // Non-blocking, so Run's inner loop ends with an error when no event is left, and Send gets
    // -EAGAIN when the pool is full.
    if (snd_seq_open(&seq, name, SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return false;
    // Set once the sequencer is open, so a call that failed may be repeated.
    started = true;
    auto* be = new AlsaBackend;   // lives for the whole run, like the device lists
    be->seq = seq;
    snd_seq_set_client_name(seq, "Ostrel Helm");
    be->client = snd_seq_client_id(seq);
    be->announcePort = snd_seq_create_simple_port(seq, "Ostrel Helm devices",
                                                  SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                  SND_SEQ_PORT_TYPE_APPLICATION);
    if (be->announcePort >= 0) {
        // Subscribed before the first scan, so a port that appears between that scan and the
        // thread's start has its announcement waiting.
        snd_seq_connect_from(seq, be->announcePort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    }
    be->Rescan(false);
    try {
        be->thread = std::thread([be] { be->Run(); });
    } catch (const std::system_error&) {
        // devices stay listed; arrivals and input are not followed
    }
    return true;
}

void AlsaStart() {
    // No sequencer (no sound hardware, containers, CI): no devices, and no
    // complaint from the library on the way.
    if (access("/dev/snd/seq", R_OK | W_OK) != 0) return;
    AlsaOpen("default");
}

}  // namespace ostrel_midi
