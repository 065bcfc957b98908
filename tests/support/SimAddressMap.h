// The simulated unit's own view of its parameter memory: which byte of which
// unit area holds which field, how long the field is and how its value is
// coded. Written from the unit's side, independently of the program's
// translation tables, so that the two check each other in the tests.
#pragma once

#include <cstdint>
#include <vector>

namespace SimMap {

// Unit areas 0-7 of the parameter memory.
constexpr int kAreaCount = 8;
constexpr int kProjectList = 0;
constexpr int kProject = 1;
constexpr int kSongList = 2;
constexpr int kSong = 3;
constexpr int kTrack = 4;
constexpr int kMarker = 5;
constexpr int kSystem = 6;
constexpr int kSystemTemp = 7;

// Value codings of a field.
constexpr int kSigned7 = 0;
constexpr int kPlain = 1;
constexpr int kSigned14 = 2;
constexpr int kPlain3 = 3;
constexpr int kSigned28 = 4;
constexpr int kPlain5 = 5;
constexpr int kTrackLevel = 8;
constexpr int kMinusOne127 = 9;

// One byte position of an area. A field of n bytes has rows of size n .. 1;
// only its first row carries the block (continuation and reserved rows: -1).
struct Row {
    bool exists = false;   // false: a hole in the address space
    int16_t block = -1;
    uint8_t size = 0;
    uint8_t element = 0;
    uint8_t coding = kPlain;
    bool IsFieldStart() const { return exists && block >= 0; }
};

struct Area {
    int extent = 0;        // positions 0 .. extent-1 (holes included)
    int indexCount = 1;    // tracks in area 4, markers in area 5, else 1
    std::vector<Row> rows; // extent rows
};

const Area& GetArea(int area);
bool IsParamArea(int area);
// The row of a position; a non-existing row for anything out of range.
Row RowAt(int area, int position);

// First position whose field holds (block, element); -1 when none.
// For the network-input table (area 1, blocks 14-17) and the port records
// (area 7, blocks 8-11) pass the port as sub; elsewhere sub is ignored.
int FindPosition(int area, int block, int element, int sub = 0);

// base-128 digits, most significant first.
int32_t BytesToInt(const uint8_t* bytes, int n);
// The field value of the raw bytes, per coding.
int32_t Decode(int32_t raw, int coding);
// The n bytes that carry v in the given coding.
std::vector<uint8_t> Encode(int32_t v, int coding, int n);

} // namespace SimMap
