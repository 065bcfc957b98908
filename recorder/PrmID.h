// Recorder parameter identifiers: layout, field access, builders and the identifiers the program names.
#pragma once

#include <cstdint>

// 32-bit identifier; -1 (all bits set) means no parameter.
using PrmID = std::int32_t;

constexpr PrmID PRMID_NONE = -1;

//  bits 26-31  area
//  bits 20-25  block           (areas 1-5, 7)
//  bits 14-19  sub-index       (area 2: port of blocks 14-17, area 5: track, area 9: port of blocks 8-11)
//  bits  7-13  block           (areas 8, 9)
//  bits  7-13  marker number   (area 7)
//  bits  0-6   element
enum PrmArea : int {
    PrmArea_ProjectList = 1,
    PrmArea_ProjectPrm = 2,
    PrmArea_SongList = 3,
    PrmArea_SongPrm = 4,
    PrmArea_TrackPrm = 5,
    PrmArea_MarkerPrm = 7,
    PrmArea_SysPrm = 8,
    PrmArea_SysTempPrm = 9,
};

constexpr int RCDR_TRACKS = 48;
constexpr int RCDR_MARKERS = 100;
constexpr int RCDR_NET_PORTS = 4;
constexpr int RCDR_NET_CHANNELS = 80;
constexpr int RCDR_MEDIA = 2;

constexpr std::uint32_t PrmIdBits(PrmID id) { return static_cast<std::uint32_t>(id); }

constexpr int PrmIdArea(PrmID id) { return static_cast<int>(PrmIdBits(id) >> 26); }
constexpr int PrmIdBlock20(PrmID id) { return static_cast<int>((PrmIdBits(id) >> 20) & 0x3F); }
constexpr int PrmIdBlock7(PrmID id) { return static_cast<int>((PrmIdBits(id) >> 7) & 0x7F); }
constexpr int PrmIdSub(PrmID id) { return static_cast<int>((PrmIdBits(id) >> 14) & 0x3F); }
constexpr int PrmIdMarker(PrmID id) { return static_cast<int>((PrmIdBits(id) >> 7) & 0x7F); }
constexpr int PrmIdElement(PrmID id) { return static_cast<int>(PrmIdBits(id) & 0x7F); }

// The block field of the identifier's own area (bits 7-13 in the two system areas).
constexpr int PrmIdBlock(PrmID id)
{
    const int area = PrmIdArea(id);
    return (area == PrmArea_SysPrm || area == PrmArea_SysTempPrm) ? PrmIdBlock7(id) : PrmIdBlock20(id);
}

namespace prmid_detail {
constexpr PrmID Make(std::uint32_t v) { return static_cast<PrmID>(v); }
constexpr std::uint32_t U(int v, std::uint32_t mask) { return static_cast<std::uint32_t>(v) & mask; }
}  // namespace prmid_detail

// Areas 1-5: area << 26 | block << 20 | sub << 14 | element.
constexpr PrmID MakePrmID(int area, int block, int sub, int element)
{
    using namespace prmid_detail;
    return Make(U(area, 0x3F) << 26 | U(block, 0x3F) << 20 | U(sub, 0x3F) << 14 | U(element, 0x7F));
}
// Area 7: area << 26 | block << 20 | marker << 7 | element.
constexpr PrmID MakeMarkerPrmID(int block, int marker, int element)
{
    using namespace prmid_detail;
    return Make(U(PrmArea_MarkerPrm, 0x3F) << 26 | U(block, 0x3F) << 20 | U(marker, 0x7F) << 7 |
                U(element, 0x7F));
}
// Areas 8, 9: area << 26 | sub << 14 | block << 7 | element.
constexpr PrmID MakeSysPrmID(int area, int block, int sub, int element)
{
    using namespace prmid_detail;
    return Make(U(area, 0x3F) << 26 | U(sub, 0x3F) << 14 | U(block, 0x7F) << 7 | U(element, 0x7F));
}

constexpr PrmID MakePrjListID(int block, int element) { return MakePrmID(PrmArea_ProjectList, block, 0, element); }
constexpr PrmID MakePrjID(int block, int element, int port = 0) { return MakePrmID(PrmArea_ProjectPrm, block, port, element); }
constexpr PrmID MakeSongListID(int block) { return MakePrmID(PrmArea_SongList, block, 0, 0); }
constexpr PrmID MakeSongID(int block, int element = 0) { return MakePrmID(PrmArea_SongPrm, block, 0, element); }
constexpr PrmID MakeTrkID(int block, int track, int element = 0) { return MakePrmID(PrmArea_TrackPrm, block, track, element); }
constexpr PrmID MakeMarkerID(int block, int marker, int element = 0) { return MakeMarkerPrmID(block, marker, element); }
constexpr PrmID MakeSysID(int block, int element = 0) { return MakeSysPrmID(PrmArea_SysPrm, block, 0, element); }
constexpr PrmID MakeSysTempID(int block, int element = 0, int port = 0) { return MakeSysPrmID(PrmArea_SysTempPrm, block, port, element); }

// Preamp blocks of network input a (0-159): port a / 40, channel a mod 40.
constexpr PrmID MakeNetInputID(int block, int input) { return MakePrjID(block, input % 40, input / 40); }

// Project-list area.
constexpr PrmID PRMID_PRJ_COUNT = 0x04000000;
constexpr PrmID PRMID_PRJ_CURRENT = 0x04100000;
// Song-list area.
constexpr PrmID PRMID_SONG_COUNT = 0x0C000000;
constexpr PrmID PRMID_SONG_CURRENT = 0x0C100000;
// Project area.
constexpr PrmID PRMID_PRJ_NAME = 0x08000000;
constexpr PrmID PRMID_PRJ_SAMPLE_FREQ = 0x08400000;
constexpr PrmID PRMID_PRJ_CLOCK_SRC = 0x08500000;
constexpr PrmID PRMID_PRJ_TC_SRC = 0x08600000;
constexpr PrmID PRMID_PRJ_FRAME_RATE = 0x08700000;
constexpr PrmID PRMID_PRJ_OPAL_SETUP = 0x08C00000;
constexpr PrmID PRMID_PRJ_PA_SECTION = 0x08D00000;
constexpr PrmID PRMID_PRJ_PLAY_MODE = 0x09200000;
// Song area.
constexpr PrmID PRMID_SONG_NAME = 0x10000000;
constexpr PrmID PRMID_SONG_LENGTH = 0x10100000;
constexpr PrmID PRMID_SONG_START = 0x10200000;
// System area.
constexpr PrmID PRMID_SYS_SOLO_MODE = 0x20000480;
constexpr PrmID PRMID_SYS_MON_GAIN = 0x20000500;
constexpr PrmID PRMID_SYS_MON_SOURCE = 0x20000580;
// System-temporary area.
constexpr PrmID PRMID_ST_AB_STATE = 0x24000100;
constexpr PrmID PRMID_ST_PORT_LINK = 0x24000400;  // + port * 0x4000
constexpr PrmID PRMID_ST_PORT_NAME = 0x24000580;  // + port * 0x4000
constexpr PrmID PRMID_ST_TRACK_MODE = 0x24000600;
constexpr PrmID PRMID_ST_PREVIEW = 0x24000A00;
constexpr PrmID PRMID_ST_REC_STATE = 0x24000B00;
constexpr PrmID PRMID_ST_EDIT_FLAG = 0x24000E00;

// Track blocks.
enum {
    TRK_NAME = 0, TRK_IN_PATCH = 1, TRK_OUT_PATCH = 2, TRK_SOLO = 3, TRK_PAN = 4, TRK_LEVEL = 5,
    TRK_PLAY = 6, TRK_REC = 7, TRK_VIRTUAL = 8, TRK_BLOCK9 = 9, TRK_BLOCK10 = 10, TRK_PLAY_PERMIT = 11,
};
// Preamp blocks of the project area's network-input table.
enum { PRJ_PA_GAIN = 14, PRJ_PA_PAD = 15, PRJ_PA_PHANTOM = 16, PRJ_PA_BLOCK17 = 17 };
// Marker blocks.
enum { MARKER_POS = 0, MARKER_NAME = 1, MARKER_IN_USE = 2 };
