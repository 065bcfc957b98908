// How the simulated unit turns its parameter memory into bulk dumps:
// the value stream, the 7-of-8 packing, the first-packet header and the
// split into packets that fit the program's input buffers.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace SimDump {

constexpr uint8_t kSystem = 0x10;
constexpr uint8_t kProject = 0x11;
constexpr uint8_t kProjectEntry = 0x12;
constexpr uint8_t kProjectNames = 0x13;
constexpr uint8_t kSong = 0x14;
constexpr uint8_t kSongEntry = 0x15;
constexpr uint8_t kSongNames = 0x16;

constexpr int kHeaderSize = 16;
// A whole message (F0 .. F7) must fit one 512-byte input buffer; a data set
// adds 13 bytes of framing, header, address and checksum to its data.
constexpr int kMaxMessage = 512;
constexpr int kMaxDataSetData = kMaxMessage - 13;

// One value of a dump: where the unit keeps it and how wide it travels.
struct Item {
    int area;
    int index;
    int position;
    int width; // 1, 2 or 4 bytes, most significant first
};

// The values of the system, project or song dump, in stream order; empty
// for any other type.
std::vector<Item> Sequence(uint8_t type);

// The value stream of a dump, reading each value through get(item) (the
// decoded field value). Empty for a type without a sequence.
std::vector<uint8_t> BuildPayload(uint8_t type, const std::function<int32_t(const Item&)>& get);

// 7-of-8 packing of a payload.
std::vector<uint8_t> Pack(const std::vector<uint8_t>& payload);
// Packed length L to unpacked length.
int UnpackedLength(uint32_t packedLength);

// The 16-byte first-packet header. noData: the dump carries nothing.
std::vector<uint8_t> Header(uint16_t number, uint16_t value, uint32_t packedLength, bool noData = false);

// Packet data (header and packed bytes) for one dump: the first packet
// carries the header and at most firstGroups groups of 8, every later
// packet at most laterGroups groups, the last one the rest.
std::vector<std::vector<uint8_t>> Split(const std::vector<uint8_t>& header, const std::vector<uint8_t>& packed,
                                        int firstGroups, int laterGroups);

// Largest group counts that keep each packet's message within kMaxMessage.
constexpr int kMaxFirstGroups = (kMaxDataSetData - kHeaderSize) / 8;
constexpr int kMaxLaterGroups = kMaxDataSetData / 8;

} // namespace SimDump
