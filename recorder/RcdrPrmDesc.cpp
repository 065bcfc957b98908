#include "recorder/RcdrPrmDesc.h"

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace {

// Rows are written in the order the tables are read: count, type, minimum, maximum, default.
constexpr _prm_desc D(int count, int type, std::int32_t min, std::int32_t max, std::int32_t def)
{
    return _prm_desc{min, max, def, static_cast<std::int16_t>(type), static_cast<std::int16_t>(count)};
}

}  // namespace

// Area 1, project list (both list instances).
const _prm_desc PrmDescPrjList[PRM_BLOCKS_PRJ_LIST] = {
    //  count type  min         max         default     block
    D(  1,    2,    0,          134217727,  0       ),  //  0 number of projects
    D(  1,    2,    -1,         134217727,  0       ),  //  1 current project, negative: none
};

// Area 3, song list.
const _prm_desc PrmDescSongList[PRM_BLOCKS_SONG_LIST] = {
    //  count type  min         max         default     block
    D(  1,    2,    0,          134217727,  0       ),  //  0 number of songs
    D(  1,    2,    -1,         134217727,  0       ),  //  1 current song, negative: none
};

// Area 2, project parameters.
const _prm_desc PrmDescPrj[PRM_BLOCKS_PRJ] = {
    //  count type  min         max         default     block
    D(  16,   0,    32,         127,        32      ),  //  0 project name
    D(  1,    2,    0,          2147483647, 0       ),  //  1
    D(  1,    2,    0,          2147483647, 0       ),  //  2 date and time, first word
    D(  1,    2,    0,          2147483647, 0       ),  //  3 date and time, second word
    D(  1,    0,    0,          2,          0       ),  //  4 sampling frequency
    D(  1,    0,    0,          2,          0       ),  //  5 clock source
    D(  1,    0,    0,          2,          0       ),  //  6 time-code source
    D(  1,    0,    0,          4,          0       ),  //  7 frame rate
    D(  1,    0,    0,          1,          0       ),  //  8 chase play
    D(  1,    2,    0,          2147483647, 0       ),  //  9 time-code offset
    D(  1,    0,    0,          2,          0       ),  // 10 MIDI machine control
    D(  1,    0,    0,          1,          0       ),  // 11 transmit MIDI time code
    D(  1,    0,    0,          3,          1       ),  // 12 network setup
    D(  1,    0,    0,          1,          0       ),  // 13 preamp section switch
    D(  80,   0,    0,          55,         0       ),  // 14 preamp gain (sub-index = port)
    D(  80,   0,    0,          1,          0       ),  // 15 preamp pad
    D(  80,   0,    0,          1,          0       ),  // 16 phantom power
    D(  80,   0,    0,          127,        0       ),  // 17
    D(  1,    0,    0,          6,          0       ),  // 18 play mode
};

// Area 4, song parameters.
const _prm_desc PrmDescSong[PRM_BLOCKS_SONG] = {
    //  count type  min         max         default     block
    D(  16,   0,    32,         127,        32      ),  //  0 song name
    D(  1,    2,    0,          172800000,  0       ),  //  1 song length, ticks
    D(  1,    2,    0,          172799999,  0       ),  //  2 song start, ticks
    D(  1,    2,    0,          2147483647, 0       ),  //  3
    D(  1,    2,    0,          2147483647, 0       ),  //  4 date and time, first word
    D(  1,    2,    0,          2147483647, 0       ),  //  5 date and time, second word
    D(  1,    0,    0,          2,          0       ),  //  6
    D(  1,    0,    0,          48,         0       ),  //  7 number of tracks
};

// Area 5, track parameters (sub-index = track).
const _prm_desc PrmDescTrk[PRM_BLOCKS_TRK] = {
    //  count type  min         max         default     block         record
    D(  6,    0,    32,         127,        32      ),  //  0 name          project
    D(  1,    1,    -1,         159,        -1      ),  //  1 input patch   project
    D(  1,    1,    -1,         159,        -1      ),  //  2 output patch  song
    D(  1,    0,    0,          1,          0       ),  //  3 solo          song
    D(  1,    0,    -63,        63,         0       ),  //  4 monitor pan   song
    D(  1,    1,    -32768,     0,          0       ),  //  5 level         song
    D(  1,    0,    0,          1,          0       ),  //  6 play          song
    D(  1,    0,    0,          1,          0       ),  //  7 record        project
    D(  1,    0,    0,          1,          0       ),  //  8 virtual       song
    D(  1,    1,    0,          75,         20      ),  //  9               project
    D(  1,    1,    0,          75,         20      ),  // 10               song
    D(  1,    0,    0,          99,         0       ),  // 11 play permit   song
};

// Area 7, marker parameters.
const _prm_desc PrmDescMarker[PRM_BLOCKS_MARKER] = {
    //  count type  min         max         default     block
    D(  1,    2,    0,          172799999,  0       ),  //  0 position, ticks
    D(  16,   0,    32,         127,        32      ),  //  1 name
    D(  1,    0,    0,          1,          0       ),  //  2 in use
};

// Area 8, system parameters.
const _prm_desc PrmDescSys[PRM_BLOCKS_SYS] = {
    //  count type  min         max         default     block
    D(  1,    0,    0,          6,          6       ),  //  0
    D(  1,    0,    0,          1,          0       ),  //  1
    D(  1,    0,    0,          2,          0       ),  //  2
    D(  2,    0,    0,          31,         16      ),  //  3
    D(  1,    0,    0,          1,          0       ),  //  4
    D(  1,    0,    0,          1,          0       ),  //  5
    D(  1,    0,    0,          4,          0       ),  //  6
    D(  1,    0,    -18,        0,          0       ),  //  7
    D(  1,    0,    0,          2,          1       ),  //  8
    D(  1,    0,    0,          1,          0       ),  //  9 solo mode
    D(  1,    0,    0,          36,         0       ),  // 10 monitor gain
    D(  1,    0,    0,          25,         1       ),  // 11 monitor source
    D(  1,    0,    0,          1,          0       ),  // 12
    D(  1,    0,    0,          1,          0       ),  // 13
    D(  32,   0,    32,         127,        32      ),  // 14 32-character text
};

// Area 9, system-temporary parameters (sub-index = port for blocks 8-11).
const _prm_desc PrmDescSysTemp[PRM_BLOCKS_SYS_TEMP] = {
    //  count type  min         max         default     block
    D(  1,    2,    0,          172799999,  0       ),  //  0
    D(  1,    2,    1,          172800000,  1       ),  //  1
    D(  1,    0,    0,          2,          0       ),  //  2 A-B repeat state
    D(  2,    0,    0,          4,          0       ),  //  3 (per medium)
    D(  2,    0,    0,          127,        0       ),  //  4 free-space factor
    D(  2,    1,    0,          16383,      0       ),  //  5 free-space factor
    D(  2,    2,    0,          268435455,  0       ),  //  6
    D(  2,    2,    0,          268435455,  0       ),  //  7 free-space factor
    D(  1,    0,    0,          2,          0       ),  //  8 port link state
    D(  1,    0,    0,          40,         0       ),  //  9 (per port)
    D(  1,    0,    0,          40,         0       ),  // 10 (per port)
    D(  16,   0,    0,          127,        32      ),  // 11 port name
    D(  1,    0,    0,          2,          0       ),  // 12 track mode
    D(  1,    0,    0,          2,          0       ),  // 13 clock lock
    D(  1,    0,    0,          2,          2       ),  // 14
    D(  1,    0,    0,          1,          0       ),  // 15
    D(  1,    0,    0,          13,         0       ),  // 16
    D(  1,    0,    -7,         7,          0       ),  // 17
    D(  1,    2,    0,          172799999,  0       ),  // 18
    D(  1,    2,    0,          268435455,  0       ),  // 19 remaining recording time, seconds
    D(  1,    0,    0,          1,          0       ),  // 20 preview state
    D(  1,    0,    1,          48,         0       ),  // 21 recording tracks (default below minimum)
    D(  1,    0,    -1,         6,          -1      ),  // 22 recorder state
    D(  1,    0,    0,          100,        0       ),  // 23 disk load, percent
    D(  1,    2,    0,          268435455,  0       ),  // 24
    D(  16,   0,    32,         127,        32      ),  // 25 16-character text
    D(  1,    0,    0,          2,          0       ),  // 26
    D(  1,    0,    0,          1,          1       ),  // 27
    D(  1,    0,    0,          1,          0       ),  // 28 edit flag
    D(  8,    0,    0,          1,          0       ),  // 29
    D(  1,    0,    0,          1,          0       ),  // 30
};

namespace {

// The table's row of the block, or nullptr past its end.
template <std::size_t N>
const _prm_desc* Row(const _prm_desc (&table)[N], int block)
{
    return block >= 0 && static_cast<std::size_t>(block) < N ? &table[block] : nullptr;
}

}  // namespace

const _prm_desc* FindAreaPrmDesc(int area, int block)
{
    switch (area) {
    case PrmArea_ProjectList: return Row(PrmDescPrjList, block);
    case PrmArea_ProjectPrm: return Row(PrmDescPrj, block);
    case PrmArea_SongList: return Row(PrmDescSongList, block);
    case PrmArea_SongPrm: return Row(PrmDescSong, block);
    case PrmArea_TrackPrm: return Row(PrmDescTrk, block);
    case PrmArea_MarkerPrm: return Row(PrmDescMarker, block);
    case PrmArea_SysPrm: return Row(PrmDescSys, block);
    case PrmArea_SysTempPrm: return Row(PrmDescSysTemp, block);
    default: return nullptr;
    }
}

const _prm_desc* FindPrmDesc(PrmID id)
{
    return FindAreaPrmDesc(PrmIdArea(id), PrmIdBlock(id));
}

const _prm_desc* FindTrkPrmDesc(PrmID id)
{
    return FindAreaPrmDesc(PrmArea_TrackPrm, PrmIdBlock20(id));
}

// ---- accessors ----

namespace {

template <class T>
std::atomic_ref<T> Element(const void* storage)
{
    static_assert(std::atomic_ref<T>::is_always_lock_free);
    static_assert(std::atomic_ref<T>::required_alignment == alignof(T));
    T* p = static_cast<T*>(const_cast<void*>(storage));
    assert(reinterpret_cast<std::uintptr_t>(p) % alignof(T) == 0);
    return std::atomic_ref<T>(*p);
}

template <class T>
std::int32_t Get(const void* storage)
{
    return static_cast<std::int32_t>(Element<T>(storage).load(std::memory_order_relaxed));
}

template <class T>
std::int32_t Set(void* storage, std::int32_t value)
{
    // Cut to the width (modular), then widen the stored value again.
    const T v = static_cast<T>(value);
    Element<T>(storage).store(v, std::memory_order_relaxed);
    return static_cast<std::int32_t>(v);
}

std::int32_t GetHalves(const void* storage)
{
    const auto* h = static_cast<const std::uint16_t*>(storage);
    const std::uint32_t hi = static_cast<std::uint16_t>(Get<std::uint16_t>(h));
    const std::uint32_t lo = static_cast<std::uint16_t>(Get<std::uint16_t>(h + 1));
    return static_cast<std::int32_t>(hi << 16 | lo);
}

std::int32_t SetHalves(void* storage, std::int32_t value)
{
    auto* h = static_cast<std::uint16_t*>(storage);
    const auto u = static_cast<std::uint32_t>(value);
    Set<std::uint16_t>(h, static_cast<std::int32_t>(u >> 16));
    Set<std::uint16_t>(h + 1, static_cast<std::int32_t>(u & 0xFFFF));
    return value;
}

}  // namespace

const PrmGetter PrmGetters[PRM_TYPE_COUNT] = {
    &Get<std::int8_t>, &Get<std::int16_t>, &Get<std::int32_t>, &Get<std::uint8_t>, &Get<std::uint16_t>, &GetHalves,
};

const PrmSetter PrmSetters[PRM_TYPE_COUNT] = {
    &Set<std::int8_t>, &Set<std::int16_t>, &Set<std::int32_t>, &Set<std::uint8_t>, &Set<std::uint16_t>, &SetHalves,
};

std::int32_t PrmGetValue(int type, const void* storage)
{
    if (!storage || type < 0 || type >= PRM_TYPE_COUNT)
        return 0;
    return PrmGetters[type](storage);
}

std::int32_t PrmSetValue(int type, void* storage, std::int32_t value)
{
    if (!storage || type < 0 || type >= PRM_TYPE_COUNT)
        return 0;
    return PrmSetters[type](storage, value);
}
