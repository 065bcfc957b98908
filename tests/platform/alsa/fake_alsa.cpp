/*
 * Simulates the ALSA sequencer in memory: one shared Fake keeps clients, ports and subscriptions
 * behind a single mutex. Tests play the MIDI units through the fakealsa functions, while a program
 * uses the snd_seq_* C functions on the same state. Events from both sides go through Deliver,
 * which queues them for program clients and records them at the ports of units. A pipe per program
 * makes poll work, and a condition variable lets tests wait for what the program does. The
 * snd_midi_event_* functions convert between raw bytes and events without touching the shared
 * state.
 */
#include "tests/platform/alsa/fake_alsa.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace fakealsa {
namespace {

// The event owns its variable-length data here, because the pointer inside ev would refer to a
// buffer of the sender. That pointer is filled in only when the event is handed out by
// snd_seq_event_input.
struct Event {
    snd_seq_event_t ev{};
    Bytes ext;   // a variable-length event's data
};

struct Port {
    std::string name;
    unsigned caps = 0;
    std::vector<Event> received;   // ports of the units
};

// One sequencer client, either a program or a simulated unit. The ordered port map lets
// snd_seq_query_next_port walk the ports by rising number.
struct Client {
    std::string name;
    std::map<int, Port> ports;
    // Only counts up, so the number of a deleted port is not given to a new one.
    int nextPort = 0;
    bool program = false;          // opened with snd_seq_open
    std::deque<Event> queue;       // the program's input
    // Holds one byte per queued event. Units have no pipe and keep -1.
    int pipe[2] = {-1, -1};        // readable while the queue holds events
};

// A directed link: events flow from source to destination. The equality lets the disconnect
// functions find a link by value.
struct Sub {
    int srcClient, srcPort, dstClient, dstPort;
    bool operator==(const Sub&) const = default;
};

// The mutex guards everything in here. The member functions don't lock, so callers must already
// hold it; it is not recursive, and locking again inside them would deadlock.
struct Fake {
    std::mutex m;
    std::condition_variable cv;
    std::map<int, Client> clients;
    std::vector<Sub> subs;
    // Units and programs draw their numbers from the same counter, and numbers are not reused.
    int nextClient = 128;

    // The system client must exist from the start, because connecting to a port that isn't there
    // is refused. Programs hear of units coming and going through its announce port.
    Fake()
    {
        Client& system = clients[SND_SEQ_CLIENT_SYSTEM];
        system.name = "System";
        system.ports[SND_SEQ_PORT_SYSTEM_TIMER] = Port{"Timer", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, {}};
        system.ports[SND_SEQ_PORT_SYSTEM_ANNOUNCE] = Port{"Announce", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, {}};
    }

    bool HasPort(int client, int port) const
    {
        // Uses find and not operator[], which would create the client merely by asking for it.
        auto c = clients.find(client);
        return c != clients.end() && c->second.ports.count(port) != 0;
    }

    // To every subscriber of (client, port); under m.
    void Deliver(int client, int port, const Event& e)
    {
        for (const Sub& s : subs) {
            if (s.srcClient != client || s.srcPort != port)
                continue;
            // A subscriber whose client no longer exists is skipped.
            auto c = clients.find(s.dstClient);
            if (c == clients.end())
                continue;
            // One copy per subscriber, since each carries its own destination address.
            Event copy = e;
            copy.ev.source.client = static_cast<unsigned char>(client);
            copy.ev.source.port = static_cast<unsigned char>(port);
            copy.ev.dest.client = static_cast<unsigned char>(s.dstClient);
            copy.ev.dest.port = static_cast<unsigned char>(s.dstPort);
            // A program has one queue for all its ports; dest.port tells it which one was meant.
            if (c->second.program) {
                c->second.queue.push_back(std::move(copy));
                // The byte makes the pipe readable for poll. The pipe doesn't block, so this can't
                // stall while the mutex is held. The odd cast only silences the warning about an
                // unused result.
                const char one = 1;
                (void)!::write(c->second.pipe[1], &one, 1);
            } else if (auto p = c->second.ports.find(s.dstPort); p != c->second.ports.end()) {
                p->second.received.push_back(std::move(copy));
            }
        }
        cv.notify_all();
    }

    // Goes the ordinary way through Deliver, so only subscribers of the announce port get it. The
    // event's source is the system client; the client and port it is about travel in data.addr.
    void Announce(int type, int client, int port)
    {
        Event e;
        e.ev.type = static_cast<snd_seq_event_type_t>(type);
        e.ev.data.addr.client = static_cast<unsigned char>(client);
        e.ev.data.addr.port = static_cast<unsigned char>(port);
        Deliver(SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE, e);
    }

    void DropSubs(int client, int port)   // port < 0: all of the client's
    {
        subs.erase(std::remove_if(subs.begin(), subs.end(),
                                  [&](const Sub& s) {
                                      // Links are dropped in both directions, whether the port was
                                      // the source or the destination.
                                      return (s.srcClient == client && (port < 0 || s.srcPort == port)) ||
                                             (s.dstClient == client && (port < 0 || s.dstPort == port));
                                  }),
                   subs.end());
    }
};

Fake& TheFake()
{
    // Never deleted, so it stays valid for threads and static destructors that still run at
    // program exit.
    static Fake* fake = new Fake;
    return *fake;
}

// ---- MIDI bytes and events ----

int StatusLength(unsigned char status)
{
    // Lengths include the status byte: program change and channel pressure have one data byte, the
    // other channel messages two. Everything from 0xF0 up counts as a single byte.
    if (status < 0xC0)
        return 3;
    if (status < 0xE0)
        return 2;
    if (status < 0xF0)
        return 3;
    return 1;   // real-time
}

// Needs at least one byte. Answers false for an incomplete message or a status it doesn't know;
// bytes after the first message are ignored. Only the type and data are written, the other fields
// of the event stay as they were.
bool BytesToEvent(const unsigned char* b, int n, snd_seq_event_t* ev)
{
    const unsigned char status = b[0];
    // Real-time messages have no data and no channel, so they are settled first. 0xF9 and 0xFD are
    // missing from the table and answer false.
    if (status >= 0xF8) {
        static const std::map<int, snd_seq_event_type_t> realtime = {
            {0xF8, SND_SEQ_EVENT_CLOCK}, {0xFA, SND_SEQ_EVENT_START}, {0xFB, SND_SEQ_EVENT_CONTINUE},
            {0xFC, SND_SEQ_EVENT_STOP}, {0xFE, SND_SEQ_EVENT_SENSING}, {0xFF, SND_SEQ_EVENT_RESET}};
        auto it = realtime.find(status);
        if (it == realtime.end())
            return false;
        ev->type = it->second;
        return true;
    }
    if (n < StatusLength(status))
        return false;
    const unsigned char ch = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: ev->type = SND_SEQ_EVENT_NOTEOFF; ev->data.note = {ch, b[1], b[2], 0, 0}; return true;
    // A velocity of 0 stays a note-on and isn't turned into a note-off.
    case 0x90: ev->type = SND_SEQ_EVENT_NOTEON; ev->data.note = {ch, b[1], b[2], 0, 0}; return true;
    case 0xA0: ev->type = SND_SEQ_EVENT_KEYPRESS; ev->data.note = {ch, b[1], b[2], 0, 0}; return true;
    case 0xB0:
        ev->type = SND_SEQ_EVENT_CONTROLLER;
        ev->data.control.channel = ch;
        ev->data.control.param = b[1];
        ev->data.control.value = b[2];
        return true;
    case 0xC0: ev->type = SND_SEQ_EVENT_PGMCHANGE; ev->data.control.channel = ch; ev->data.control.value = b[1]; return true;
    case 0xD0: ev->type = SND_SEQ_EVENT_CHANPRESS; ev->data.control.channel = ch; ev->data.control.value = b[1]; return true;
    case 0xE0:
        ev->type = SND_SEQ_EVENT_PITCHBEND;
        ev->data.control.channel = ch;
        // Two 7-bit halves, low one first, shifted so that the centre is 0: bytes 00 40 give 8192
        // - 8192 = 0, and 7F 7F give 16383 - 8192 = 8191.
        ev->data.control.value = (b[1] | (b[2] << 7)) - 8192;
        return true;
    default:
        return false;
    }
}

// The reverse of BytesToEvent. The output needs room for 3 bytes; the result is the length, or
// -ENOENT for types without a short form, SysEx among them.
long EventToBytes(const snd_seq_event_t& ev, unsigned char* out)
{
    // Used for the controller-like events only; the note events take the channel from their own
    // part of the union.
    const unsigned char ch = ev.data.control.channel & 0x0F;
    switch (ev.type) {
    case SND_SEQ_EVENT_NOTEOFF: out[0] = 0x80 | (ev.data.note.channel & 0x0F); out[1] = ev.data.note.note; out[2] = ev.data.note.velocity; return 3;
    case SND_SEQ_EVENT_NOTEON: out[0] = 0x90 | (ev.data.note.channel & 0x0F); out[1] = ev.data.note.note; out[2] = ev.data.note.velocity; return 3;
    case SND_SEQ_EVENT_KEYPRESS: out[0] = 0xA0 | (ev.data.note.channel & 0x0F); out[1] = ev.data.note.note; out[2] = ev.data.note.velocity; return 3;
    case SND_SEQ_EVENT_CONTROLLER:
        out[0] = 0xB0 | ch;
        out[1] = static_cast<unsigned char>(ev.data.control.param & 0x7F);
        out[2] = static_cast<unsigned char>(ev.data.control.value & 0x7F);
        return 3;
    case SND_SEQ_EVENT_PGMCHANGE: out[0] = 0xC0 | ch; out[1] = static_cast<unsigned char>(ev.data.control.value & 0x7F); return 2;
    case SND_SEQ_EVENT_CHANPRESS: out[0] = 0xD0 | ch; out[1] = static_cast<unsigned char>(ev.data.control.value & 0x7F); return 2;
    case SND_SEQ_EVENT_PITCHBEND: {
        // Back to the unsigned 14-bit range, with values outside it limited: 0 becomes 8192 and is
        // sent as 00 40.
        const int v = std::clamp(ev.data.control.value + 8192, 0, 16383);
        out[0] = 0xE0 | ch;
        out[1] = static_cast<unsigned char>(v & 0x7F);
        out[2] = static_cast<unsigned char>(v >> 7);
        return 3;
    }
    case SND_SEQ_EVENT_CLOCK: out[0] = 0xF8; return 1;
    case SND_SEQ_EVENT_START: out[0] = 0xFA; return 1;
    case SND_SEQ_EVENT_CONTINUE: out[0] = 0xFB; return 1;
    case SND_SEQ_EVENT_STOP: out[0] = 0xFC; return 1;
    case SND_SEQ_EVENT_SENSING: out[0] = 0xFE; return 1;
    case SND_SEQ_EVENT_RESET: out[0] = 0xFF; return 1;
    default:
        return -ENOENT;
    }
}

// An event with no byte form gives an empty entry instead of being left out, so the list from
// Received still has one entry per event.
Bytes Flatten(const Event& e)
{
    if (e.ev.type == SND_SEQ_EVENT_SYSEX)
        return e.ext;
    unsigned char buf[3];
    const long n = EventToBytes(e.ev, buf);
    return n > 0 ? Bytes(buf, buf + n) : Bytes{};
}

}  // namespace

// ---- the units' side ----

int AddClient(const std::string& name, const std::vector<std::pair<std::string, unsigned>>& ports)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    const int id = f.nextClient++;
    Client& c = f.clients[id];
    c.name = name;
    // Ports are numbered from 0 in the order given, so a test knows their numbers without asking.
    for (const auto& [portName, caps] : ports)
        c.ports[c.nextPort++] = Port{portName, caps, {}};
    // Announced only when all ports are in place, the client first and then its ports. The lock is
    // held throughout, so a program reacting to the first event finds the complete client.
    f.Announce(SND_SEQ_EVENT_CLIENT_START, id, 0);
    for (const auto& [port, info] : c.ports)
        f.Announce(SND_SEQ_EVENT_PORT_START, id, port);
    return id;
}

void RemovePort(int client, int port)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    auto c = f.clients.find(client);
    // An unknown client or port is ignored and nothing is announced.
    if (c == f.clients.end() || c->second.ports.erase(port) == 0)
        return;
    // Otherwise Readers and Writers would still count links to a port that is gone.
    f.DropSubs(client, port);
    f.Announce(SND_SEQ_EVENT_PORT_EXIT, client, port);
}

void RemoveClient(int client)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    auto c = f.clients.find(client);
    if (c == f.clients.end())
        return;
    // The numbers are saved first, because erasing the client destroys its port map and the
    // announcements below need them.
    std::vector<int> ports;
    for (const auto& [port, info] : c->second.ports)
        ports.push_back(port);
    f.clients.erase(c);
    f.DropSubs(client, -1);
    for (int port : ports)
        f.Announce(SND_SEQ_EVENT_PORT_EXIT, client, port);
    // The client's exit comes last, after those of its ports.
    f.Announce(SND_SEQ_EVENT_CLIENT_EXIT, client, 0);
}

void SendShort(int client, int port, const Bytes& message)
{
    Event e;
    // The empty check must come first, as BytesToEvent reads the first byte unconditionally. The
    // conversion touches no shared state and needs no lock.
    if (message.empty() || !BytesToEvent(message.data(), static_cast<int>(message.size()), &e.ev))
        return;
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    if (f.HasPort(client, port))
        f.Deliver(client, port, e);
}

// The piece goes out unchanged as one event, with no check for start or end bytes, so a long dump
// can be sent in several parts. Length and pointer are set when the program reads it.
void SendSysEx(int client, int port, const Bytes& piece)
{
    Event e;
    e.ev.type = SND_SEQ_EVENT_SYSEX;
    e.ev.flags = SND_SEQ_EVENT_LENGTH_VARIABLE;
    e.ext = piece;
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    if (f.HasPort(client, port))
        f.Deliver(client, port, e);
}

// Copies of all messages the port has received, oldest first. Nothing is cleared, so each call
// returns the whole history. A program's ports give an empty list, since their events go to the
// queue.
std::vector<Bytes> Received(int client, int port)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    std::vector<Bytes> out;
    auto c = f.clients.find(client);
    if (c == f.clients.end())
        return out;
    auto p = c->second.ports.find(port);
    if (p == c->second.ports.end())
        return out;
    for (const Event& e : p->second.received)
        out.push_back(Flatten(e));
    return out;
}

// The count is the total since the port was added, not the number of new messages.
bool WaitReceived(int client, int port, size_t n)
{
    struct Ctx {
        int client, port;
        size_t n;
    } ctx{client, port, n};
    return WaitUntil(
        [](void* p) {
            auto* x = static_cast<Ctx*>(p);
            // WaitUntil calls this with the mutex held, so it looks at the state directly; calling
            // Received here would deadlock.
            Fake& f = TheFake();
            auto c = f.clients.find(x->client);
            if (c == f.clients.end())
                return false;
            auto port = c->second.ports.find(x->port);
            return port != c->second.ports.end() && port->second.received.size() >= x->n;
        },
        &ctx);
}

// Counts the links that lead out of the port, that is, who listens to it.
int Readers(int client, int port)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    return static_cast<int>(std::count_if(f.subs.begin(), f.subs.end(),
                                          [&](const Sub& s) { return s.srcClient == client && s.srcPort == port; }));
}

// The opposite direction: links that lead into the port.
int Writers(int client, int port)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    return static_cast<int>(std::count_if(f.subs.begin(), f.subs.end(),
                                          [&](const Sub& s) { return s.dstClient == client && s.dstPort == port; }));
}

// With equal names the lowest client number wins, as the map is ordered.
int ClientNamed(const std::string& name)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    for (const auto& [id, c] : f.clients)
        if (c.name == name)
            return id;
    return -1;
}

// An unknown client answers 0, just like one without ports.
int PortCount(int client)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    auto c = f.clients.find(client);
    return c == f.clients.end() ? 0 : static_cast<int>(c->second.ports.size());
}

// The condition is tested at once and again after each notification, for at most 10 seconds; false
// means it still didn't hold. It runs under the mutex and must not lock it.
bool WaitUntil(bool (*pred)(void* context), void* context)
{
    Fake& f = TheFake();
    std::unique_lock lk(f.m);
    return f.cv.wait_for(lk, std::chrono::seconds(10), [&] { return pred(context); });
}

}  // namespace fakealsa

// ---- the library's side ----

using namespace fakealsa;

struct _snd_seq {
    int client = -1;
    // The pointer returned by snd_seq_event_input leads in here, so it is valid only until the
    // next event is read from the same handle.
    Event current;   // the last event handed out by snd_seq_event_input
};

// Callers learn only the size and supply the memory themselves, so this and the port info must
// stay plain data without constructors.
struct _snd_seq_client_info {
    int client;
    char name[64];
};

struct _snd_seq_port_info {
    int client;
    int port;
    char name[64];
    unsigned caps;
};

// Collects one short message: have counts the bytes so far, need is the full length from
// StatusLength, at most 3.
struct snd_midi_event {
    unsigned char buf[3];
    int have = 0;
    int need = 0;
};

namespace {

// Names longer than 63 bytes are cut. The buffer is zeroed first, so the text is always
// terminated.
void CopyName(char (&out)[64], const std::string& name)
{
    std::memset(out, 0, sizeof out);
    std::memcpy(out, name.data(), std::min(name.size(), sizeof out - 1));
}

}  // namespace

extern "C" {

// Registers a program client with a default name such as "Client-130". The open mode and direction
// arguments are ignored, and unlike AddClient nothing is announced.
int snd_seq_open(snd_seq_t** handle, const char*, int, int)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    auto* seq = new _snd_seq;
    seq->client = f.nextClient++;
    Client& c = f.clients[seq->client];
    c.name = "Client-" + std::to_string(seq->client);
    c.program = true;
    // On failure the client just registered is removed again and the caller's handle is left
    // unset.
    if (::pipe2(c.pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        f.clients.erase(seq->client);
        delete seq;
        return -errno;
    }
    *handle = seq;
    return 0;
}

int snd_seq_client_id(snd_seq_t* seq) { return seq->client; }

int snd_seq_set_client_name(snd_seq_t* seq, const char* name)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    f.clients[seq->client].name = name ? name : "";
    return 0;
}

int snd_seq_poll_descriptors_count(snd_seq_t*, short) { return 1; }

int snd_seq_poll_descriptors(snd_seq_t* seq, struct pollfd* pfds, unsigned int space, short events)
{
    if (space < 1)
        return 0;
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    // The pipe's read end, which poll reports as readable while bytes for queued events are in it.
    pfds[0].fd = f.clients[seq->client].pipe[0];
    pfds[0].events = events;
    pfds[0].revents = 0;
    return 1;
}

// The port type is ignored and the capabilities are only stored. Numbers start at 0 for each
// client.
int snd_seq_create_simple_port(snd_seq_t* seq, const char* name, unsigned int caps, unsigned int)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    Client& c = f.clients[seq->client];
    const int port = c.nextPort++;
    c.ports[port] = Port{name ? name : "", caps, {}};
    return port;
}

int snd_seq_delete_simple_port(snd_seq_t* seq, int port)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    if (f.clients[seq->client].ports.erase(port) == 0)
        return -ENOENT;
    // Events already queued for the port stay in the queue; only new deliveries stop.
    f.DropSubs(seq->client, port);
    f.cv.notify_all();
    return 0;
}

// The program's port becomes the destination. Both ends must exist, otherwise nothing is stored.
int snd_seq_connect_from(snd_seq_t* seq, int myPort, int srcClient, int srcPort)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    if (!f.HasPort(srcClient, srcPort) || !f.HasPort(seq->client, myPort))
        return -ENOENT;
    f.subs.push_back(Sub{srcClient, srcPort, seq->client, myPort});
    f.cv.notify_all();
    return 0;
}

// The program's port is the source here, so its output reaches the other port.
int snd_seq_connect_to(snd_seq_t* seq, int myPort, int dstClient, int dstPort)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    if (!f.HasPort(dstClient, dstPort) || !f.HasPort(seq->client, myPort))
        return -ENOENT;
    f.subs.push_back(Sub{seq->client, myPort, dstClient, dstPort});
    f.cv.notify_all();
    return 0;
}

int snd_seq_disconnect_from(snd_seq_t* seq, int myPort, int srcClient, int srcPort)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    const Sub s{srcClient, srcPort, seq->client, myPort};
    const auto before = f.subs.size();
    // Removes every link equal to this one. Success is told by the list having become shorter.
    f.subs.erase(std::remove(f.subs.begin(), f.subs.end(), s), f.subs.end());
    f.cv.notify_all();
    return f.subs.size() < before ? 0 : -ENOENT;
}

// As snd_seq_disconnect_from, with the two ends exchanged.
int snd_seq_disconnect_to(snd_seq_t* seq, int myPort, int dstClient, int dstPort)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    const Sub s{seq->client, myPort, dstClient, dstPort};
    const auto before = f.subs.size();
    f.subs.erase(std::remove(f.subs.begin(), f.subs.end(), s), f.subs.end());
    f.cv.notify_all();
    return f.subs.size() < before ? 0 : -ENOENT;
}

int snd_seq_event_output_direct(snd_seq_t* seq, snd_seq_event_t* ev)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    // The source port must belong to the caller, otherwise the event is rejected before anything
    // is copied.
    if (!f.HasPort(seq->client, ev->source.port))
        return -EINVAL;
    Event e;
    e.ev = *ev;
    if ((ev->flags & SND_SEQ_EVENT_LENGTH_MASK) == SND_SEQ_EVENT_LENGTH_VARIABLE) {
        // The caller's buffer is sure to be valid only during this call, so the data is copied and
        // the pointer cleared.
        const auto* p = static_cast<const std::uint8_t*>(ev->data.ext.ptr);
        e.ext.assign(p, p + ev->data.ext.len);
        e.ev.data.ext.ptr = nullptr;
    }
    // Only events addressed to the subscribers are passed on.
    if (ev->dest.client == SND_SEQ_ADDRESS_SUBSCRIBERS)
        f.Deliver(seq->client, ev->source.port, e);
    return static_cast<int>(sizeof *ev);
}

// Doesn't wait: an empty queue gives -EAGAIN, and the program is expected to poll for the next
// event.
int snd_seq_event_input(snd_seq_t* seq, snd_seq_event_t** ev)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    Client& c = f.clients[seq->client];
    if (c.queue.empty())
        return -EAGAIN;
    seq->current = std::move(c.queue.front());
    c.queue.pop_front();
    // Takes out the byte that Deliver wrote for this event, so the pipe runs empty together with
    // the queue.
    char one;
    (void)!::read(c.pipe[0], &one, 1);
    if (seq->current.ev.type == SND_SEQ_EVENT_SYSEX) {
        // Set after the move, because the data now belongs to the handle's current event.
        seq->current.ev.data.ext.len = static_cast<unsigned>(seq->current.ext.size());
        seq->current.ev.data.ext.ptr = seq->current.ext.data();
    }
    *ev = &seq->current.ev;
    // The number of events that were waiting, this one included: with 3 queued, 2 remain and the
    // result is 3.
    return static_cast<int>(c.queue.size()) + 1;
}

size_t snd_seq_client_info_sizeof(void) { return sizeof(_snd_seq_client_info); }
int snd_seq_client_info_get_client(const snd_seq_client_info_t* info) { return info->client; }
const char* snd_seq_client_info_get_name(snd_seq_client_info_t* info) { return info->name; }
void snd_seq_client_info_set_client(snd_seq_client_info_t* info, int client) { info->client = client; }

int snd_seq_query_next_client(snd_seq_t*, snd_seq_client_info_t* info)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    // The number in info is the cursor: the next higher client is found, so starting from -1 gives
    // the system client. Each call searches afresh, so clients may come and go between calls. At
    // the end info stays unchanged.
    auto it = f.clients.upper_bound(info->client);
    if (it == f.clients.end())
        return -ENOENT;
    info->client = it->first;
    CopyName(info->name, it->second.name);
    return 0;
}

size_t snd_seq_port_info_sizeof(void) { return sizeof(_snd_seq_port_info); }
int snd_seq_port_info_get_port(const snd_seq_port_info_t* info) { return info->port; }
const char* snd_seq_port_info_get_name(const snd_seq_port_info_t* info) { return info->name; }
unsigned int snd_seq_port_info_get_capability(const snd_seq_port_info_t* info) { return info->caps; }
void snd_seq_port_info_set_client(snd_seq_port_info_t* info, int client) { info->client = client; }
void snd_seq_port_info_set_port(snd_seq_port_info_t* info, int port) { info->port = port; }

int snd_seq_query_next_port(snd_seq_t*, snd_seq_port_info_t* info)
{
    Fake& f = TheFake();
    std::lock_guard lk(f.m);
    auto c = f.clients.find(info->client);
    if (c == f.clients.end())
        return -ENOENT;
    // The same kind of walk within one client: start from port -1 to include port 0.
    auto it = c->second.ports.upper_bound(info->port);
    if (it == c->second.ports.end())
        return -ENOENT;
    info->port = it->first;
    CopyName(info->name, it->second.name);
    info->caps = it->second.caps;
    return 0;
}

// The size asked for is ignored, as the buffer always holds one short message.
int snd_midi_event_new(size_t, snd_midi_event_t** rdev)
{
    *rdev = new snd_midi_event;
    return 0;
}

void snd_midi_event_free(snd_midi_event_t* dev) { delete dev; }

// Nothing to switch: decoding writes the status byte every time.
void snd_midi_event_no_status(snd_midi_event_t*, int) {}

// Forgets a half-collected message, so following data bytes are skipped until a new status byte
// arrives.
void snd_midi_event_reset_encode(snd_midi_event_t* dev)
{
    dev->have = 0;
    dev->need = 0;
}

// Returns the number of bytes used and stops after the first complete event; the caller goes on
// with the rest. A partial message is kept for the next call: 90 3C uses 2 bytes and leaves type
// NONE, then 40 completes the note-on.
long snd_midi_event_encode(snd_midi_event_t* dev, const unsigned char* buf, long count, snd_seq_event_t* ev)
{
    ev->type = SND_SEQ_EVENT_NONE;
    for (long i = 0; i < count; ++i) {
        const unsigned char b = buf[i];
        // A real-time byte may come in the middle of another message, so it is reported without
        // touching the collected bytes. With 90 3C F8 40 the clock comes first, and the next call
        // finishes the note.
        if (b >= 0xF8) {
            const unsigned char one[1] = {b};
            BytesToEvent(one, 1, ev);
            return i + 1;
        }
        if (b >= 0x80) {
            // A new status byte discards an unfinished message.
            dev->buf[0] = b;
            dev->have = 1;
            dev->need = StatusLength(b);
        } else if (dev->have > 0 && dev->have < 3) {
            dev->buf[dev->have++] = b;
        }
        if (dev->have > 0 && dev->have == dev->need) {
            const bool ok = BytesToEvent(dev->buf, dev->have, ev);
            // The status is dropped with the message, so there is no running status: data bytes
            // that follow without a new status are skipped. A status of 0xF0 to 0xF7 ends here
            // too, without an event, and the loop goes on.
            dev->have = 0;
            if (ok)
                return i + 1;
        }
    }
    return count;
}

long snd_midi_event_decode(snd_midi_event_t*, unsigned char* buf, long count, const snd_seq_event_t* ev)
{
    // Converted into a local buffer first, so the caller's buffer is untouched when the event has
    // no byte form or doesn't fit.
    unsigned char bytes[3];
    const long n = EventToBytes(*ev, bytes);
    if (n < 0)
        return n;
    if (n > count)
        return -ENOMEM;
    std::memcpy(buf, bytes, static_cast<size_t>(n));
    return n;
}

}  // extern "C"
