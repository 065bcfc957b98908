// The parts of the ALSA sequencer backend that need no sequencer: which
// ports become devices under which names, and the MIDI bytes of an event.
#pragma once

#include "platform/windef.h"

#include <string>
#include <vector>

struct snd_seq_event;
struct snd_midi_event;

namespace ostrel_midi {

struct AlsaPortRecord {
    int client = 0;
    int port = 0;
    std::string clientName;
    std::string portName;
    unsigned caps = 0;   // SND_SEQ_PORT_CAP_*
};

struct AlsaDeviceEntry {
    int client = 0;
    int port = 0;
    bool input = false;   // a port the program reads from
    std::string name;

    bool operator==(const AlsaDeviceEntry&) const = default;
};

// The devices in the order of the records: every port that may be read by
// subscription is an input, every port that may be written an output (one
// port can be both). The system client, our own client and ports that are
// not to be exported are left out. A device is named by its port name (the
// client's name when the port has none).
std::vector<AlsaDeviceEntry> AlsaDevicesFromPorts(const std::vector<AlsaPortRecord>& ports, int ownClient);

// Appends the MIDI bytes of one event to out: a System Exclusive event's
// bytes as they came (a piece of a longer message carries no F0 or F7),
// other events through the decoder, with their status byte. False for
// events that are not MIDI data.
bool AlsaEventBytes(const snd_seq_event& ev, snd_midi_event* decoder, std::vector<BYTE>& out);

}  // namespace ostrel_midi
