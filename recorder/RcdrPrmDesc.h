// Constant descriptors of the recorder's parameter blocks and the typed element accessors.
#pragma once

#include <cstdint>

#include "recorder/PrmID.h"

// One constant record per block.
struct _prm_desc {
    std::int32_t nMin;      // a guarded write clamps to it
    std::int32_t nMax;      // a guarded write clamps to it
    std::int32_t nDefault;  // written by a reset, not clamped
    std::int16_t nType;     // storage type, PRM_TYPE_*
    std::int16_t nCount;    // elements 0 .. nCount - 1
};

enum {
    PRM_TYPE_S8 = 0,
    PRM_TYPE_S16 = 1,
    PRM_TYPE_S32 = 2,
    PRM_TYPE_U8 = 3,
    PRM_TYPE_U16 = 4,
    PRM_TYPE_S32_HALVES = 5,  // two 16-bit halves, high half first
    PRM_TYPE_COUNT = 6,
};

// Bytes of storage an element of the type takes (0 for an unknown type).
constexpr int PrmTypeWidth(int type)
{
    switch (type) {
    case PRM_TYPE_S8: case PRM_TYPE_U8: return 1;
    case PRM_TYPE_S16: case PRM_TYPE_U16: return 2;
    case PRM_TYPE_S32: case PRM_TYPE_S32_HALVES: return 4;
    default: return 0;
    }
}

// Descriptor tables, indexed by block.
constexpr int PRM_BLOCKS_PRJ_LIST = 2;
constexpr int PRM_BLOCKS_PRJ = 19;
constexpr int PRM_BLOCKS_SONG_LIST = 2;
constexpr int PRM_BLOCKS_SONG = 8;
constexpr int PRM_BLOCKS_TRK = 12;
constexpr int PRM_BLOCKS_MARKER = 3;
constexpr int PRM_BLOCKS_SYS = 15;
constexpr int PRM_BLOCKS_SYS_TEMP = 31;

extern const _prm_desc PrmDescPrjList[PRM_BLOCKS_PRJ_LIST];
extern const _prm_desc PrmDescPrj[PRM_BLOCKS_PRJ];
extern const _prm_desc PrmDescSongList[PRM_BLOCKS_SONG_LIST];
extern const _prm_desc PrmDescSong[PRM_BLOCKS_SONG];
extern const _prm_desc PrmDescTrk[PRM_BLOCKS_TRK];
extern const _prm_desc PrmDescMarker[PRM_BLOCKS_MARKER];
extern const _prm_desc PrmDescSys[PRM_BLOCKS_SYS];
extern const _prm_desc PrmDescSysTemp[PRM_BLOCKS_SYS_TEMP];

// Descriptor of the identifier's block, or nullptr. Element, sub-index and marker number are not looked at.
const _prm_desc* FindPrmDesc(PrmID id);
// Track descriptor of bits 20-25 (nullptr above 11), whatever the area.
const _prm_desc* FindTrkPrmDesc(PrmID id);
// Descriptor of a block of one area's table, or nullptr.
const _prm_desc* FindAreaPrmDesc(int area, int block);

// Element accessors by value type. Every load and store is a relaxed atomic access: the model is shared
// by the MIDI-in, list-worker, file-worker and UI threads without locks.
using PrmGetter = std::int32_t (*)(const void* storage);
using PrmSetter = std::int32_t (*)(void* storage, std::int32_t value);  // returns the stored value widened

extern const PrmGetter PrmGetters[PRM_TYPE_COUNT];
extern const PrmSetter PrmSetters[PRM_TYPE_COUNT];

// Through the tables; an unknown type or no storage reads 0 and stores nothing.
std::int32_t PrmGetValue(int type, const void* storage);
std::int32_t PrmSetValue(int type, void* storage, std::int32_t value);
