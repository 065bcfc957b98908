// A stand-in for the part of libasound's sequencer API that the ALSA backend
// calls, linked into the ALSA backend tests in place of the library: clients
// and ports in this process, subscriptions routing events between them, and
// the System Announce port raising arrivals and removals. The functions
// below play the other clients (the units): they appear, send, receive and
// leave.
#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fakealsa {

using Bytes = std::vector<std::uint8_t>;

constexpr unsigned kDuplexCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_WRITE |
                                 SND_SEQ_PORT_CAP_SUBS_WRITE;

// A client with ports 0, 1, ... of these names and capabilities; announced
// (client start, then each port start). Returns its id.
int AddClient(const std::string& name, const std::vector<std::pair<std::string, unsigned>>& ports);
// Takes a port away with its subscriptions; announced.
void RemovePort(int client, int port);
// Takes a client away with its ports; announced (port exits, client exit).
void RemoveClient(int client);

// The unit sends from its port to every subscriber: MIDI bytes of one short
// message, or a System Exclusive event carrying these bytes as they are.
void SendShort(int client, int port, const Bytes& message);
void SendSysEx(int client, int port, const Bytes& piece);

// What reached a unit's port, one entry per event: a System Exclusive event's
// bytes, or a short message as MIDI bytes.
std::vector<Bytes> Received(int client, int port);
// Waits (bounded) until at least n events reached the port.
bool WaitReceived(int client, int port, size_t n);
// Subscriptions that read from / write to the port.
int Readers(int client, int port);
int Writers(int client, int port);
// The client of that name (the program's is "Ostrel Helm"), -1 when none;
// how many ports it has.
int ClientNamed(const std::string& name);
int PortCount(int client);
// Waits (bounded) until pred holds, looked at under the fake's lock each time
// anything changes.
bool WaitUntil(bool (*pred)(void* context), void* context);

}  // namespace fakealsa
