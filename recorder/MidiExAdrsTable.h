// The unit's address map of the parameter areas: one row per address byte of each unit area.
#pragma once

#include <cstdint>

// Row of an address table. A field of n bytes has rows of size n, n-1, ..., 1; only its first row
// carries the block, the others (and reserved bytes) have block -1.
struct _ex_adrs_row {
    std::int16_t block;    // block whose field starts here, or -1
    std::uint8_t size;     // bytes from here to the end of the field
    std::uint8_t element;  // element of the block
    std::uint8_t coding;   // EXCODE_*
    std::uint8_t pad;
};
static_assert(sizeof(_ex_adrs_row) == 6);

struct _ex_adrs_table {
    const _ex_adrs_row* rows;
    int count;
};

// Unit areas (first address byte) of the parameter areas.
enum {
    UNIT_AREA_PRJ_LIST = 0,
    UNIT_AREA_PRJ = 1,
    UNIT_AREA_SONG_LIST = 2,
    UNIT_AREA_SONG = 3,
    UNIT_AREA_TRK = 4,
    UNIT_AREA_MARKER = 5,
    UNIT_AREA_SYS = 6,
    UNIT_AREA_SYS_TEMP = 7,
};

// Value codings.
enum {
    EXCODE_S7 = 0,         // 7-bit signed
    EXCODE_PLAIN = 1,
    EXCODE_S14 = 2,        // 14-bit signed
    EXCODE_PLAIN3 = 3,
    EXCODE_S28 = 4,        // 28-bit signed
    EXCODE_PLAIN5 = 5,
    EXCODE_NIBBLE_HI = 6,  // sent only
    EXCODE_NIBBLE_LO = 7,  // sent only
    EXCODE_TRK_LEVEL = 8,  // 14-bit signed with a floor
    EXCODE_7F_NEG1 = 9,    // 127 = -1
};

// The project area's network-input table and the system-temporary port records.
constexpr int EX_NETIN_BASE = 128;
constexpr int EX_NETIN_PORT_STEP = 320;
constexpr int EX_NETIN_CHANNEL_STEP = 4;
constexpr int EX_NETIN_END = EX_NETIN_BASE + 4 * EX_NETIN_PORT_STEP;  // 1408
constexpr int EX_PORT_BASE = 128;
constexpr int EX_PORT_STEP = 32;
constexpr int EX_PORT_END = EX_PORT_BASE + 4 * EX_PORT_STEP;          // 256

extern const _ex_adrs_table ExAdrsPrjList;   // unit area 0, 23 rows
extern const _ex_adrs_table ExAdrsPrj;       // unit area 1, 64 rows
extern const _ex_adrs_table ExAdrsNetIn;     // unit area 1 from 128, 4 rows per port and channel
extern const _ex_adrs_table ExAdrsSongList;  // unit area 2, 11 rows
extern const _ex_adrs_table ExAdrsSong;      // unit area 3, 40 rows
extern const _ex_adrs_table ExAdrsTrk;       // unit area 4, 25 rows
extern const _ex_adrs_table ExAdrsMarker;    // unit area 5, 22 rows
extern const _ex_adrs_table ExAdrsSys;       // unit area 6, 64 rows
extern const _ex_adrs_table ExAdrsSysTemp;   // unit area 7, 93 rows
extern const _ex_adrs_table ExAdrsPort;      // unit area 7 from 128, 32 rows per port
