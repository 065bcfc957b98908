/*
 * Describes eight parameter areas as tables with one row per byte position, and converts values to
 * and from their seven-bit bytes. The Make functions lay out the areas through Builder; the tables
 * are built together on first use and stay constant afterwards. RowAt goes from a position to its
 * field, and FindPosition goes the other way. Reading a value takes BytesToInt and then Decode,
 * while Encode does both steps in reverse, so a change to a coding must be made in Decode and
 * Encode together.
 */
#include "tests/support/SimAddressMap.h"

#include <algorithm>
#include <array>

namespace SimMap {
namespace {

// Writes rows by position without a range check, so every field must end within the extent given
// to the constructor. Positions that no call covers keep a default Row.
class Builder {
public:
    Builder(int extent, int indexCount)
    {
        m_area.extent = extent;
        m_area.indexCount = indexCount;
        m_area.rows.resize(static_cast<size_t>(extent));
    }
    // One field of n bytes at pos.
    Builder& Field(int pos, int block, int element, int n, int coding)
    {
        for (int i = 0; i < n; ++i) {
            Row& r = m_area.rows[static_cast<size_t>(pos + i)];
            r.exists = true;
            // Only the first byte names the block and element; the others carry -1 and the number
            // of bytes left. A five-byte field has sizes 5, 4, 3, 2, 1. Reserved runs have -1 from
            // their first byte on.
            r.block = static_cast<int16_t>(i == 0 ? block : -1);
            r.size = static_cast<uint8_t>(n - i);
            r.element = static_cast<uint8_t>(i == 0 ? element : 0);
            r.coding = static_cast<uint8_t>(coding);
        }
        return *this;
    }
    // count one-byte fields of one block, elements first .. first+count-1.
    Builder& Chars(int pos, int block, int count, int coding = kPlain)
    {
        for (int i = 0; i < count; ++i)
            Field(pos + i, block, i, 1, coding);
        return *this;
    }
    // A reserved run of n bytes.
    Builder& Reserved(int pos, int n) { return Field(pos, -1, 0, n, kPlain); }
    // Moves the table out, so the builder is spent after this call.
    Area Done() { return std::move(m_area); }

private:
    Area m_area;
};

// Two records of twelve bytes, the element being the record number: block 1 of element 1 starts at
// 18 and ends the area at 22.
Area MakeProjectList()
{
    Builder b(23, 1);
    b.Field(0, 0, 0, 5, kSigned28).Reserved(5, 1);
    b.Field(6, 1, 0, 5, kSigned28).Reserved(11, 1);
    b.Field(12, 0, 1, 5, kSigned28).Reserved(17, 1);
    b.Field(18, 1, 1, 5, kSigned28);
    return b.Done();
}

// Positions 64 to 127 get no field. The table from 128 takes 4 * 80 * 4 = 1280 bytes, which gives
// the extent of 1408.
Area MakeProject()
{
    Builder b(1408, 1);
    b.Chars(0, 0, 16);
    b.Field(16, 1, 0, 5, kPlain5).Reserved(21, 1);
    b.Field(22, 2, 0, 4, kPlain5).Field(26, 3, 0, 4, kPlain5);
    b.Field(30, 4, 0, 1, kSigned7).Reserved(31, 1);
    b.Field(32, 5, 0, 1, kSigned7).Reserved(33, 3);
    b.Field(36, 6, 0, 1, kSigned7).Field(37, 7, 0, 1, kSigned7).Field(38, 8, 0, 1, kSigned7);
    b.Reserved(39, 1).Field(40, 9, 0, 4, kPlain5);
    b.Field(44, 10, 0, 1, kSigned7).Field(45, 11, 0, 1, kSigned7).Reserved(46, 2);
    b.Field(48, 12, 0, 1, kSigned7).Field(49, 13, 0, 1, kSigned7).Reserved(50, 2);
    b.Field(52, 18, 0, 1, kSigned7).Reserved(53, 11);
    // Network inputs: 4 ports x 80 channels x {gain, pad, phantom, block 17}.
    for (int d = 0; d < 4 * 80 * 4; ++d)
        b.Field(128 + d, 14 + d % 4, (d / 4) % 80, 1, kSigned7);
    return b.Done();
}

Area MakeSongList()
{
    Builder b(11, 1);
    b.Field(0, 0, 0, 5, kSigned28).Reserved(5, 1).Field(6, 1, 0, 5, kSigned28);
    return b.Done();
}

Area MakeSong()
{
    Builder b(40, 1);
    b.Chars(0, 0, 16);
    b.Field(16, 1, 0, 4, kPlain5).Field(20, 2, 0, 4, kPlain5);
    b.Field(24, 3, 0, 5, kPlain5).Reserved(29, 1);
    b.Field(30, 4, 0, 4, kPlain5).Field(34, 5, 0, 4, kPlain5);
    b.Field(38, 6, 0, 1, kSigned7).Field(39, 7, 0, 1, kSigned7);
    return b.Done();
}

// The rows describe a single entry; the 48 is only stored as the index count and does not multiply
// the extent.
Area MakeTrack()
{
    Builder b(25, 48);
    b.Chars(0, 0, 6).Reserved(6, 2);
    b.Field(8, 1, 0, 2, kSigned14).Field(10, 2, 0, 2, kSigned14);
    b.Field(12, 3, 0, 1, kPlain).Field(13, 4, 0, 1, kSigned7);
    b.Field(14, 5, 0, 2, kTrackLevel);
    b.Field(16, 6, 0, 1, kPlain).Field(17, 7, 0, 1, kPlain).Field(18, 8, 0, 1, kPlain);
    b.Reserved(19, 1);
    b.Field(20, 9, 0, 2, kSigned14).Field(22, 10, 0, 2, kSigned14);
    b.Field(24, 11, 0, 1, kPlain);
    return b.Done();
}

// Block numbers do not follow the positions here: block 2 comes first and block 0 last.
Area MakeMarker()
{
    Builder b(22, 100);
    b.Field(0, 2, 0, 1, kPlain).Reserved(1, 1);
    b.Chars(2, 1, 16);
    b.Field(18, 0, 0, 4, kPlain5);
    return b.Done();
}

Area MakeSystem()
{
    Builder b(64, 1);
    b.Field(0, 0, 0, 1, kPlain).Reserved(1, 3);
    b.Field(4, 1, 0, 1, kPlain).Field(5, 2, 0, 1, kPlain).Reserved(6, 2);
    b.Chars(8, 3, 2);
    b.Field(10, 4, 0, 1, kPlain).Reserved(11, 5);
    b.Field(16, 5, 0, 1, kPlain).Field(17, 6, 0, 1, kPlain);
    b.Field(18, 7, 0, 1, kSigned7).Field(19, 8, 0, 1, kPlain);
    b.Field(20, 9, 0, 1, kPlain).Field(21, 10, 0, 1, kPlain).Field(22, 11, 0, 1, kPlain);
    b.Reserved(23, 1).Field(24, 12, 0, 1, kPlain).Reserved(25, 3);
    b.Field(28, 13, 0, 1, kPlain).Reserved(29, 3);
    b.Chars(32, 14, 32);
    return b.Done();
}

Area MakeSystemTemp()
{
    Builder b(256, 1);
    b.Field(0, 0, 0, 4, kPlain5).Field(4, 1, 0, 4, kPlain5);
    b.Field(8, 2, 0, 1, kPlain).Reserved(9, 3);
    for (int e = 0; e < 2; ++e) {
        const int p = 12 + e * 12;
        b.Field(p, 3, e, 1, kPlain).Field(p + 1, 4, e, 1, kPlain);
        b.Field(p + 2, 5, e, 2, kPlain3);
        b.Field(p + 4, 6, e, 4, kPlain5).Field(p + 8, 7, e, 4, kPlain5);
    }
    // Four runs instead of one of twelve bytes, because the size counts down within a run and so
    // restarts at 3 on 36, 39, 42 and 45.
    for (int i = 0; i < 4; ++i)
        b.Reserved(36 + i * 3, 3);
    b.Field(48, 12, 0, 1, kPlain).Field(49, 13, 0, 1, kPlain);
    b.Field(50, 14, 0, 1, kPlain).Field(51, 15, 0, 1, kPlain);
    b.Field(52, 16, 0, 1, kSigned7).Field(53, 17, 0, 1, kSigned7).Reserved(54, 2);
    b.Field(56, 18, 0, 4, kPlain5).Field(60, 19, 0, 4, kPlain5);
    b.Field(64, 20, 0, 1, kPlain).Field(65, 21, 0, 1, kPlain);
    b.Field(66, 22, 0, 1, kSigned7).Field(67, 23, 0, 1, kPlain);
    b.Field(68, 24, 0, 4, kPlain5);
    b.Chars(72, 25, 16);
    b.Field(88, 26, 0, 1, kPlain).Field(89, 27, 0, 1, kPlain).Field(90, 28, 0, 1, kPlain);
    b.Reserved(91, 1).Field(92, 30, 0, 1, kPlain);
    // Port records, one per network port.
    for (int p = 0; p < 4; ++p) {
        // Blocks 8 to 11 repeat with the same elements in each record, so a row alone does not
        // tell its port. FindPosition relies on the start at 128 and the step of 32.
        const int base = 128 + p * 32;
        b.Field(base, 8, 0, 1, kPlain).Field(base + 1, 9, 0, 1, kPlain);
        b.Field(base + 2, 10, 0, 1, kPlain).Reserved(base + 3, 1);
        for (int i = 0; i < 3; ++i)
            b.Reserved(base + 4 + i * 4, 4);
        b.Chars(base + 16, 11, 16);
    }
    return b.Done();
}

const std::array<Area, kAreaCount>& Areas()
{
    // The order is the area numbering: GetArea uses the area number directly as the index.
    static const std::array<Area, kAreaCount> areas = {
        MakeProjectList(), MakeProject(), MakeSongList(), MakeSong(),
        MakeTrack(), MakeMarker(), MakeSystem(), MakeSystemTemp(),
    };
    return areas;
}

} // namespace

const Area& GetArea(int area)
{
    // An area out of range, negative ones included, throws std::out_of_range; RowAt and
    // FindPosition test it first and return an empty row or -1.
    return Areas().at(static_cast<size_t>(area));
}

bool IsParamArea(int area)
{
    return area >= 0 && area < kAreaCount;
}

Row RowAt(int area, int position)
{
    if (!IsParamArea(area))
        return {};
    const Area& a = GetArea(area);
    if (position < 0 || position >= a.extent)
        return {};
    return a.rows[static_cast<size_t>(position)];
}

// Returns the first position of a field, or -1. The sub argument picks the port for project blocks
// 14 to 17 and system-temp blocks 8 to 11, and is ignored for the rest.
int FindPosition(int area, int block, int element, int sub)
{
    if (!IsParamArea(area))
        return -1;
    const Area& a = GetArea(area);
    if (area == kProject && block >= 14 && block <= 17) {
        if (sub < 0 || sub > 3 || element < 0 || element >= 80)
            return -1;
        // Computed, since a search would always stop at the first port. Port 1, element 1, block
        // 15 gives 128 + 320 + 4 + 1 = 453.
        return 128 + sub * 320 + element * 4 + (block - 14);
    }
    int from = 0, to = a.extent;
    if (area == kSystemTemp && block >= 8 && block <= 11) {
        if (sub < 0 || sub > 3)
            return -1;
        // Searching one record only selects the port: for sub 2 the range is 192 to 223, and block
        // 11, element 5 is found at 213.
        from = 128 + sub * 32;
        to = from + 32;
    }
    for (int p = from; p < to; ++p) {
        const Row& r = a.rows[static_cast<size_t>(p)];
        if (r.IsFieldStart() && r.block == block && r.element == element)
            return p;
    }
    return -1;
}

int32_t BytesToInt(const uint8_t* bytes, int n)
{
    uint32_t r = 0;
    for (int i = 0; i < n; ++i)
        r = (r << 7) | (bytes[i] & 0x7Fu);
    return static_cast<int32_t>(r);
}

int32_t Decode(int32_t raw, int coding)
{
    const uint32_t r = static_cast<uint32_t>(raw);
    switch (coding) {
    case kSigned7: {
        const int32_t v = static_cast<int32_t>(r & 0x7F);
        // The upper half of the range is negative: 63 stays 63, 64 becomes -64 and 127 becomes -1.
        return v >= 64 ? v - 128 : v;
    }
    case kSigned14:
    case kTrackLevel: {
        int32_t v = static_cast<int32_t>(r & 0x3FFF);
        if (v >= 0x2000)
            v -= 0x4000;
        // -905 is kept, while -906 and below all become -32768. Encode clamps -32768 to -8192,
        // which comes back here as -32768.
        if (coding == kTrackLevel && v < -905)
            v = -32768;
        return v;
    }
    case kSigned28: {
        int32_t v = static_cast<int32_t>(r & 0x0FFFFFFF);
        if (v & 0x08000000)
            v -= 0x10000000;
        return v;
    }
    case kMinusOne127: {
        const int32_t v = static_cast<int8_t>(r & 0xFF);
        return v == 127 ? -1 : v;
    }
    default:
        return raw;
    }
}

std::vector<uint8_t> Encode(int32_t v, int coding, int n)
{
    switch (coding) {
    case kSigned7:
        // The value is cut to its low byte before clamping, so 100 becomes 63 but 200 is first
        // read as -56 and stays so. The 14-bit case does the same with the low 16 bits.
        v = std::clamp<int32_t>(static_cast<int8_t>(v & 0xFF), -64, 63);
        break;
    case kSigned14:
    case kTrackLevel:
        v = std::clamp<int32_t>(static_cast<int16_t>(v & 0xFFFF), -8192, 8191);
        break;
    case kSigned28:
        v = std::clamp<int32_t>(v, -134217728, 134217727);
        break;
    case kMinusOne127:
        // Turns -1 into 127, which Decode maps back to -1.
        v &= 0x7F;
        break;
    default:
        break;
    }
    // A count of zero or less gives an empty vector. Bits that do not fit are lost: a plain 300 in
    // one byte becomes 44.
    std::vector<uint8_t> out(static_cast<size_t>(std::max(n, 0)));
    for (int i = n - 1; i >= 0; --i) {
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7; // arithmetic: negative values fill the leading bytes with 7F
    }
    return out;
}

} // namespace SimMap
