/*
 * Builds the byte streams of the unit's bulk dumps. Sequence lists which stored values a dump
 * carries and in what order, BuildPayload fetches each through the caller's function and writes it
 * most significant byte first, and Pack makes the bytes 7-bit. Header needs the packed length, so
 * Pack comes before it; Split then joins the two and cuts them into packets. No state is kept
 * between calls.
 */
#include "tests/support/SimDump.h"

#include "tests/support/SimAddressMap.h"

#include <algorithm>

namespace SimDump {
namespace {

// Width of a block's values in the stream, from the block's storage type.
int Width(int area, int block)
{
    switch (area) {
    case SimMap::kProject:
        return (block >= 1 && block <= 3) || block == 9 ? 4 : 1;
    case SimMap::kSong:
        return block >= 1 && block <= 5 ? 4 : 1;
    case SimMap::kTrack:
        return block == 1 || block == 2 || block == 5 || block == 9 || block == 10 ? 2 : 1;
    case SimMap::kMarker:
        return block == 0 ? 4 : 1;
    default:
        return 1;
    }
}

// An element the address map lacks still gets an item, with position -1, so the stream keeps its
// length and get has to cope with that position.
void AddBlock(std::vector<Item>& out, int area, int index, int block, int count)
{
    for (int e = 0; e < count; ++e)
        out.push_back({area, index, SimMap::FindPosition(area, block, e), Width(area, block)});
}

} // namespace

std::vector<Item> Sequence(uint8_t type)
{
    using namespace SimMap;
    std::vector<Item> s;
    switch (type) {
    case kSystem: {
        static const int counts[15] = {1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 32};
        for (int b = 0; b < 15; ++b)
            AddBlock(s, SimMap::kSystem, 0, b, counts[b]);
        break;
    }
    case kProject: {
        for (int b = 0; b < 14; ++b)
            AddBlock(s, SimMap::kProject, 0, b, b == 0 ? 16 : 1);
        // The block changes fastest and the port slowest. The port must go in as sub, because
        // block and element alone do not tell the four ports apart.
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 80; ++c)
                for (int b = 14; b <= 17; ++b)
                    s.push_back({SimMap::kProject, 0, FindPosition(SimMap::kProject, b, c, p), 1});
        AddBlock(s, SimMap::kProject, 0, 18, 1);
        for (int t = 0; t < 48; ++t) {
            AddBlock(s, kTrack, t, 0, 6);
            AddBlock(s, kTrack, t, 1, 1);
            AddBlock(s, kTrack, t, 7, 1);
            AddBlock(s, kTrack, t, 9, 1);
        }
        break;
    }
    case kSong: {
        for (int b = 0; b < 8; ++b)
            AddBlock(s, SimMap::kSong, 0, b, b == 0 ? 16 : 1);
        // 11 bytes per track: blocks 2, 5 and 10 take two each, the other five one.
        for (int t = 0; t < 48; ++t)
            for (int b : {2, 3, 4, 5, 6, 8, 10, 11})
                AddBlock(s, kTrack, t, b, 1);
        for (int m = 0; m < 100; ++m) {
            AddBlock(s, kMarker, m, 0, 1);
            AddBlock(s, kMarker, m, 1, 16);
            AddBlock(s, kMarker, m, 2, 1);
        }
        break;
    }
    default:
        break;
    }
    return s;
}

std::vector<uint8_t> BuildPayload(uint8_t type, const std::function<int32_t(const Item&)>& get)
{
    std::vector<uint8_t> out;
    for (const Item& it : Sequence(type)) {
        const uint32_t v = static_cast<uint32_t>(get(it));
        for (int i = it.width - 1; i >= 0; --i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    return out;
}

// Up to seven bytes go out with bit 7 cleared, then one byte collects the removed bits, the first
// byte's at 0x40. A short last group is not padded: 80 01 becomes 00 01 40.
std::vector<uint8_t> Pack(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < payload.size(); i += 7) {
        const size_t k = std::min<size_t>(7, payload.size() - i);
        uint8_t tops = 0;
        for (size_t j = 0; j < k; ++j) {
            out.push_back(payload[i + j] & 0x7F);
            if (payload[i + j] & 0x80)
                tops |= static_cast<uint8_t>(0x40 >> j);
        }
        out.push_back(tops);
    }
    return out;
}

int UnpackedLength(uint32_t packedLength)
{
    // A leftover group spends one byte on the top bits: 10 packed bytes give 7 + 1 = 8, and a lone
    // leftover byte gives none.
    const uint32_t rest = packedLength % 8;
    return static_cast<int>((packedLength / 8) * 7 + (rest > 1 ? rest - 1 : 0));
}

std::vector<uint8_t> Header(uint16_t number, uint16_t value, uint32_t packedLength, bool noData)
{
    std::vector<uint8_t> h(kHeaderSize, 0);
    h[0] = static_cast<uint8_t>((number >> 7) & 0x7F);
    h[1] = static_cast<uint8_t>(number & 0x7F);
    // 0x7F cannot occur as a 4-bit digit, so noData differs from any value. Bytes 6 and 7 stay 0.
    for (int i = 0; i < 4; ++i)
        h[2 + i] = noData ? 0x7F : static_cast<uint8_t>((value >> (12 - 4 * i)) & 0xF);
    for (int i = 0; i < 8; ++i)
        h[8 + i] = static_cast<uint8_t>((packedLength >> (28 - 4 * i)) & 0xF);
    return h;
}

std::vector<std::vector<uint8_t>> Split(const std::vector<uint8_t>& header, const std::vector<uint8_t>& packed,
                                        int firstGroups, int laterGroups)
{
    std::vector<std::vector<uint8_t>> packets;
    const size_t first = static_cast<size_t>(std::max(firstGroups, 0)) * 8;
    // At least one group, or the loop below would never advance.
    const size_t later = static_cast<size_t>(std::max(laterGroups, 1)) * 8;
    size_t pos = std::min(first, packed.size());
    std::vector<uint8_t> p = header;
    p.insert(p.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(pos));
    // Sent even when nothing is packed, so a dump without data is one packet with the header.
    packets.push_back(std::move(p));
    while (pos < packed.size()) {
        const size_t n = std::min(later, packed.size() - pos);
        packets.emplace_back(packed.begin() + static_cast<std::ptrdiff_t>(pos),
                             packed.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    }
    return packets;
}

} // namespace SimDump
