#include "recorder/MidiExAdrsTable.h"

#include <array>
#include <cstddef>

namespace {

// The tables are written as runs of positions and expanded into one row per byte at compile time;
// a run that leaves a gap, overlaps or does not fit its kind fails the build.
enum SpanKind { SPAN_FIELD, SPAN_EACH, SPAN_RESERVED };

struct _span {
    int first, last;
    SpanKind kind;
    int block, element, bytes, coding;
};

// One field of `bytes` bytes over first..last.
constexpr _span FIELD(int first, int last, int block, int element, int bytes, int coding)
{
    return {first, last, SPAN_FIELD, block, element, bytes, coding};
}
// One-byte fields, element = position - first.
constexpr _span EACH(int first, int last, int block, int bytes, int coding)
{
    return {first, last, SPAN_EACH, block, 0, bytes, coding};
}
// Reserved runs of `bytes` bytes each over first..last (coding 1).
constexpr _span RSV(int first, int last, int bytes)
{
    return {first, last, SPAN_RESERVED, -1, 0, bytes, EXCODE_PLAIN};
}

constexpr _ex_adrs_row Row(int block, int size, int element, int coding)
{
    return {static_cast<std::int16_t>(block), static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(element),
            static_cast<std::uint8_t>(coding), 0};
}

template <std::size_t N, std::size_t S>
constexpr std::array<_ex_adrs_row, N> Expand(const _span (&spans)[S])
{
    std::array<_ex_adrs_row, N> rows{};
    int pos = 0;
    for (const _span& s : spans) {
        const int len = s.last - s.first + 1;
        if (s.first != pos || len < 1 || s.last >= static_cast<int>(N) || s.bytes < 1)
            throw "address table runs must follow each other without gaps";
        switch (s.kind) {
        case SPAN_FIELD:
            if (s.bytes != len)
                throw "a field's run must be as long as the field";
            for (int i = 0; i < len; ++i)
                rows[pos + i] = Row(i == 0 ? s.block : -1, len - i, s.element, s.coding);
            break;
        case SPAN_EACH:
            if (s.bytes != 1)
                throw "runs of one-byte fields only";
            for (int i = 0; i < len; ++i)
                rows[pos + i] = Row(s.block, 1, i, s.coding);
            break;
        case SPAN_RESERVED:
            if (len % s.bytes != 0)
                throw "reserved runs must fill their positions";
            for (int i = 0; i < len; ++i)
                rows[pos + i] = Row(-1, s.bytes - i % s.bytes, 0, s.coding);
            break;
        }
        pos = s.last + 1;
    }
    if (pos != static_cast<int>(N))
        throw "address table ends early";
    return rows;
}

// Unit area 0, project-list counters.
constexpr _span kPrjList[] = {
    //     positions  block              element  bytes  coding
    FIELD(  0,  4,    0,                 0,       5,     4 ),  // project count
    RSV(    5,  5,                                1        ),
    FIELD(  6, 10,    1,                 0,       5,     4 ),  // current project
    RSV(   11, 11,                                1        ),
    FIELD( 12, 16,    0,                 1,       5,     4 ),
    RSV(   17, 17,                                1        ),
    FIELD( 18, 22,    1,                 1,       5,     4 ),
};

// Unit area 1, project parameters.
constexpr _span kPrj[] = {
    //     positions  block              element  bytes  coding
    EACH(   0, 15,    0,              /* position */  1, 1 ),  // name
    FIELD( 16, 20,    1,                 0,       5,     5 ),
    RSV(   21, 21,                                1        ),
    FIELD( 22, 25,    2,                 0,       4,     5 ),
    FIELD( 26, 29,    3,                 0,       4,     5 ),
    FIELD( 30, 30,    4,                 0,       1,     0 ),  // sampling frequency
    RSV(   31, 31,                                1        ),
    FIELD( 32, 32,    5,                 0,       1,     0 ),  // clock source
    RSV(   33, 35,                                3        ),  // sizes 3, 2, 1
    FIELD( 36, 36,    6,                 0,       1,     0 ),
    FIELD( 37, 37,    7,                 0,       1,     0 ),
    FIELD( 38, 38,    8,                 0,       1,     0 ),
    RSV(   39, 39,                                1        ),
    FIELD( 40, 43,    9,                 0,       4,     5 ),  // time-code offset
    FIELD( 44, 44,   10,                 0,       1,     0 ),
    FIELD( 45, 45,   11,                 0,       1,     0 ),
    RSV(   46, 47,                                2        ),  // sizes 2, 1
    FIELD( 48, 48,   12,                 0,       1,     0 ),  // network setup
    FIELD( 49, 49,   13,                 0,       1,     0 ),
    RSV(   50, 51,                                2        ),  // sizes 2, 1
    FIELD( 52, 52,   18,                 0,       1,     0 ),  // play mode
    RSV(   53, 63,                               11        ),  // sizes 11 down to 1
};

// Network-input table of unit area 1, at 128 + port * 320 + channel * 4 + row; element = the channel.
constexpr _span kNetIn[] = {
    //     rows       block              element  bytes  coding
    FIELD(  0,  0,   14,                 0,       1,     0 ),  // preamp gain
    FIELD(  1,  1,   15,                 0,       1,     0 ),  // pad
    FIELD(  2,  2,   16,                 0,       1,     0 ),  // phantom power
    FIELD(  3,  3,   17,                 0,       1,     0 ),
};

// Unit area 2, song-list counters.
constexpr _span kSongList[] = {
    //     positions  block              element  bytes  coding
    FIELD(  0,  4,    0,                 0,       5,     4 ),  // song count
    RSV(    5,  5,                                1        ),
    FIELD(  6, 10,    1,                 0,       5,     4 ),  // current song
};

// Unit area 3, song parameters.
constexpr _span kSong[] = {
    //     positions  block              element  bytes  coding
    EACH(   0, 15,    0,              /* position */  1, 1 ),  // name
    FIELD( 16, 19,    1,                 0,       4,     5 ),  // length
    FIELD( 20, 23,    2,                 0,       4,     5 ),  // start
    FIELD( 24, 28,    3,                 0,       5,     5 ),
    RSV(   29, 29,                                1        ),
    FIELD( 30, 33,    4,                 0,       4,     5 ),
    FIELD( 34, 37,    5,                 0,       4,     5 ),
    FIELD( 38, 38,    6,                 0,       1,     0 ),
    FIELD( 39, 39,    7,                 0,       1,     0 ),  // number of tracks
};

// Unit area 4, track parameters (a1 = track).
constexpr _span kTrk[] = {
    //     positions  block              element  bytes  coding
    EACH(   0,  5,    0,              /* position */  1, 1 ),  // name
    RSV(    6,  7,                                2        ),  // sizes 2, 1
    FIELD(  8,  9,    1,                 0,       2,     2 ),  // input patch
    FIELD( 10, 11,    2,                 0,       2,     2 ),  // output patch
    FIELD( 12, 12,    3,                 0,       1,     1 ),  // solo
    FIELD( 13, 13,    4,                 0,       1,     0 ),  // monitor pan
    FIELD( 14, 15,    5,                 0,       2,     8 ),  // level
    FIELD( 16, 16,    6,                 0,       1,     1 ),  // play
    FIELD( 17, 17,    7,                 0,       1,     1 ),  // record
    FIELD( 18, 18,    8,                 0,       1,     1 ),  // virtual
    RSV(   19, 19,                                1        ),
    FIELD( 20, 21,    9,                 0,       2,     2 ),
    FIELD( 22, 23,   10,                 0,       2,     2 ),
    FIELD( 24, 24,   11,                 0,       1,     1 ),  // play permission
};

// Unit area 5, marker parameters (a1 = marker).
constexpr _span kMarker[] = {
    //     positions  block              element  bytes  coding
    FIELD(  0,  0,    2,                 0,       1,     1 ),  // in use
    RSV(    1,  1,                                1        ),
    EACH(   2, 17,    1,          /* position - 2 */  1, 1 ),  // name
    FIELD( 18, 21,    0,                 0,       4,     5 ),  // position
};

// Unit area 6, system parameters.
constexpr _span kSys[] = {
    //     positions  block              element  bytes  coding
    FIELD(  0,  0,    0,                 0,       1,     1 ),
    RSV(    1,  3,                                3        ),  // sizes 3, 2, 1
    FIELD(  4,  4,    1,                 0,       1,     1 ),
    FIELD(  5,  5,    2,                 0,       1,     1 ),
    RSV(    6,  7,                                2        ),  // sizes 2, 1
    EACH(   8,  9,    3,          /* position - 8 */  1, 1 ),
    FIELD( 10, 10,    4,                 0,       1,     1 ),
    RSV(   11, 15,                                5        ),  // sizes 5 down to 1
    FIELD( 16, 16,    5,                 0,       1,     1 ),
    FIELD( 17, 17,    6,                 0,       1,     1 ),
    FIELD( 18, 18,    7,                 0,       1,     0 ),
    FIELD( 19, 19,    8,                 0,       1,     1 ),
    FIELD( 20, 20,    9,                 0,       1,     1 ),  // solo mode
    FIELD( 21, 21,   10,                 0,       1,     1 ),  // monitor gain
    FIELD( 22, 22,   11,                 0,       1,     1 ),  // monitor source
    RSV(   23, 23,                                1        ),
    FIELD( 24, 24,   12,                 0,       1,     1 ),
    RSV(   25, 27,                                3        ),  // sizes 3, 2, 1
    FIELD( 28, 28,   13,                 0,       1,     1 ),
    RSV(   29, 31,                                3        ),  // sizes 3, 2, 1
    EACH(  32, 63,   14,         /* position - 32 */  1, 1 ),
};

// Unit area 7, system-temporary parameters.
constexpr _span kSysTemp[] = {
    //     positions  block              element  bytes  coding
    FIELD(  0,  3,    0,                 0,       4,     5 ),
    FIELD(  4,  7,    1,                 0,       4,     5 ),
    FIELD(  8,  8,    2,                 0,       1,     1 ),  // A-B state
    RSV(    9, 11,                                3        ),  // sizes 3, 2, 1
    FIELD( 12, 12,    3,                 0,       1,     1 ),
    FIELD( 13, 13,    4,                 0,       1,     1 ),
    FIELD( 14, 15,    5,                 0,       2,     3 ),
    FIELD( 16, 19,    6,                 0,       4,     5 ),
    FIELD( 20, 23,    7,                 0,       4,     5 ),
    FIELD( 24, 24,    3,                 1,       1,     1 ),
    FIELD( 25, 25,    4,                 1,       1,     1 ),
    FIELD( 26, 27,    5,                 1,       2,     3 ),
    FIELD( 28, 31,    6,                 1,       4,     5 ),
    FIELD( 32, 35,    7,                 1,       4,     5 ),
    RSV(   36, 47,                                3        ),  // four runs of sizes 3, 2, 1
    FIELD( 48, 48,   12,                 0,       1,     1 ),  // track mode
    FIELD( 49, 49,   13,                 0,       1,     1 ),  // clock lock
    FIELD( 50, 50,   14,                 0,       1,     1 ),
    FIELD( 51, 51,   15,                 0,       1,     1 ),
    FIELD( 52, 52,   16,                 0,       1,     0 ),
    FIELD( 53, 53,   17,                 0,       1,     0 ),
    RSV(   54, 55,                                2        ),  // sizes 2, 1
    FIELD( 56, 59,   18,                 0,       4,     5 ),
    FIELD( 60, 63,   19,                 0,       4,     5 ),  // remaining time
    FIELD( 64, 64,   20,                 0,       1,     1 ),  // preview
    FIELD( 65, 65,   21,                 0,       1,     1 ),  // recording tracks
    FIELD( 66, 66,   22,                 0,       1,     0 ),  // recorder state
    FIELD( 67, 67,   23,                 0,       1,     1 ),  // disk load
    FIELD( 68, 71,   24,                 0,       4,     5 ),
    EACH(  72, 87,   25,         /* position - 72 */  1, 1 ),
    FIELD( 88, 88,   26,                 0,       1,     1 ),
    FIELD( 89, 89,   27,                 0,       1,     1 ),
    FIELD( 90, 90,   28,                 0,       1,     1 ),  // edit flag
    RSV(   91, 91,                                1        ),
    FIELD( 92, 92,   30,                 0,       1,     1 ),
};

// Port records of unit area 7, at 128 + port * 32 + row.
constexpr _span kPort[] = {
    //     rows       block              element  bytes  coding
    FIELD(  0,  0,    8,                 0,       1,     1 ),  // link state
    FIELD(  1,  1,    9,                 0,       1,     1 ),
    FIELD(  2,  2,   10,                 0,       1,     1 ),
    RSV(    3,  3,                                1        ),
    RSV(    4, 15,                                4        ),  // three runs of sizes 4, 3, 2, 1
    EACH(  16, 31,   11,             /* row - 16 */   1, 1 ),  // port name
};

constexpr auto kPrjListRows = Expand<23>(kPrjList);
constexpr auto kPrjRows = Expand<64>(kPrj);
constexpr auto kNetInRows = Expand<4>(kNetIn);
constexpr auto kSongListRows = Expand<11>(kSongList);
constexpr auto kSongRows = Expand<40>(kSong);
constexpr auto kTrkRows = Expand<25>(kTrk);
constexpr auto kMarkerRows = Expand<22>(kMarker);
constexpr auto kSysRows = Expand<64>(kSys);
constexpr auto kSysTempRows = Expand<93>(kSysTemp);
constexpr auto kPortRows = Expand<32>(kPort);

template <std::size_t N>
constexpr _ex_adrs_table Table(const std::array<_ex_adrs_row, N>& rows)
{
    return {rows.data(), static_cast<int>(N)};
}

}  // namespace

constinit const _ex_adrs_table ExAdrsPrjList = Table(kPrjListRows);
constinit const _ex_adrs_table ExAdrsPrj = Table(kPrjRows);
constinit const _ex_adrs_table ExAdrsNetIn = Table(kNetInRows);
constinit const _ex_adrs_table ExAdrsSongList = Table(kSongListRows);
constinit const _ex_adrs_table ExAdrsSong = Table(kSongRows);
constinit const _ex_adrs_table ExAdrsTrk = Table(kTrkRows);
constinit const _ex_adrs_table ExAdrsMarker = Table(kMarkerRows);
constinit const _ex_adrs_table ExAdrsSys = Table(kSysRows);
constinit const _ex_adrs_table ExAdrsSysTemp = Table(kSysTempRows);
constinit const _ex_adrs_table ExAdrsPort = Table(kPortRows);
