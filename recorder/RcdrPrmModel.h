// The recorder parameter model: storage areas, resolvers, resets and whole-area operations.
//
// The areas are shared by the MIDI-in, list-worker, file-worker and UI threads without locks. Every element
// is read and written only through PrmGetters / PrmSetters (relaxed atomic accesses); never copy or clear a
// live area with memcpy, memset or assignment: use CopyArea / ZeroArea, which go element by element.
// The areas are not copyable for that reason. A dump image is an area of the same type.
#pragma once

#include <cstdint>

#include "recorder/PrmID.h"
#include "recorder/RcdrPrmDesc.h"

#define RCDR_AREA_NO_COPY(T)      \
    T() = default;                \
    T(const T&) = delete;         \
    T& operator=(const T&) = delete

struct _prj_list_area {
    std::int32_t count;    // block 0
    std::int32_t current;  // block 1
    RCDR_AREA_NO_COPY(_prj_list_area);
};

struct _song_list_area {
    std::int32_t count;    // block 0
    std::int32_t current;  // block 1
    RCDR_AREA_NO_COPY(_song_list_area);
};

// One entry of the project's network-input table.
struct _net_input_rec {
    std::int8_t gain;     // block 14
    std::int8_t pad;      // block 15
    std::int8_t phantom;  // block 16
    std::int8_t b17;      // block 17
};

// A track's record in the project area.
struct _prj_trk_rec {
    std::int8_t name[6];     // track block 0
    std::int16_t inPatch;    // track block 1
    std::int8_t rec;         // track block 7
    std::int16_t b9;         // track block 9
};

struct _prj_area {
    std::int8_t name[16];        // block 0
    std::int32_t b1;             // block 1
    std::int32_t date;           // block 2
    std::int32_t time;           // block 3
    std::int8_t sampleFreq;      // block 4
    std::int8_t clockSrc;        // block 5
    std::int8_t tcSrc;           // block 6
    std::int8_t frameRate;       // block 7
    std::int8_t chasePlay;       // block 8
    std::int32_t tcOffset;       // block 9
    std::int8_t mmc;             // block 10
    std::int8_t mtcOut;          // block 11
    std::int8_t opalSetup;       // block 12
    std::int8_t paSection;       // block 13
    _net_input_rec netIn[RCDR_NET_PORTS][RCDR_NET_CHANNELS];  // blocks 14-17 [port][channel]
    std::int8_t playMode;        // block 18
    _prj_trk_rec trk[RCDR_TRACKS];
    RCDR_AREA_NO_COPY(_prj_area);
};

struct _marker_rec {
    std::int32_t pos;        // marker block 0
    std::int8_t name[16];    // marker block 1
    std::int8_t inUse;       // marker block 2
};

// A track's record in the song area.
struct _song_trk_rec {
    std::int16_t outPatch;   // track block 2
    std::int8_t solo;        // track block 3
    std::int8_t pan;         // track block 4
    std::int16_t level;      // track block 5
    std::int8_t play;        // track block 6
    std::int8_t virt;        // track block 8
    std::int16_t b10;        // track block 10
    std::int8_t playPermit;  // track block 11
};

struct _song_area {
    std::int8_t name[16];    // block 0
    std::int32_t length;     // block 1
    std::int32_t start;      // block 2
    std::int32_t b3;         // block 3
    std::int32_t date;       // block 4
    std::int32_t time;       // block 5
    std::int8_t b6;          // block 6
    std::int8_t tracks;      // block 7
    _marker_rec markers[RCDR_MARKERS];
    _song_trk_rec trk[RCDR_TRACKS];
    RCDR_AREA_NO_COPY(_song_area);
};

struct _sys_area {
    std::int8_t b0, b1, b2;  // blocks 0-2
    std::int8_t b3[2];       // block 3
    std::int8_t b4, b5, b6, b7, b8;
    std::int8_t soloMode;    // block 9
    std::int8_t monGain;     // block 10
    std::int8_t monSource;   // block 11
    std::int8_t b12, b13;
    std::int8_t b14[32];     // block 14
    RCDR_AREA_NO_COPY(_sys_area);
};

// System-temporary record of one storage medium (element e of blocks 3-7).
struct _medium_rec {
    std::int8_t b3;
    std::int8_t b4;
    std::int16_t b5;
    std::int32_t b6;
    std::int32_t b7;
};

// System-temporary record of one network port (sub-index p of blocks 8-11).
struct _port_rec {
    std::int8_t link;        // block 8
    std::int8_t b9;          // block 9
    std::int8_t b10;         // block 10
    std::int8_t name[16];    // block 11
};

struct _sys_temp_area {
    std::int32_t b0;         // block 0
    std::int32_t b1;         // block 1
    std::int8_t abState;     // block 2
    _medium_rec media[RCDR_MEDIA];    // blocks 3-7, element = medium
    _port_rec ports[RCDR_NET_PORTS];  // blocks 8-11, sub-index = port
    std::int8_t trackMode;   // block 12
    std::int8_t clockLock;   // block 13
    std::int8_t b14, b15, b16, b17;
    std::int32_t b18;        // block 18
    std::int32_t remainTime; // block 19
    std::int8_t preview;     // block 20
    std::int8_t recTracks;   // block 21
    std::int8_t recState;    // block 22
    std::int8_t diskLoad;    // block 23
    std::int32_t b24;        // block 24
    std::int8_t b25[16];     // block 25
    std::int8_t b26, b27;
    std::int8_t editFlag;    // block 28
    std::int8_t b29[8];      // block 29
    std::int8_t b30;         // block 30
    RCDR_AREA_NO_COPY(_sys_temp_area);
};

#undef RCDR_AREA_NO_COPY

// ---- storage resolvers: the element's storage, or nullptr ----

// Block 0 -> count, block 1 -> current; the element is not checked (the caller picks the instance).
void* ResolvePrjListStorage(PrmID id, _prj_list_area* list);
void* ResolveSongListStorage(PrmID id, _song_list_area* list);
// Blocks 14-17 need the sub-index (port) 0-3.
void* ResolvePrjStorage(PrmID id, _prj_area* project);
void* ResolveSongStorage(PrmID id, _song_area* song);
// Track block of one track's records; nullptr when the record holding the block is not given.
void* ResolveTrkStorage(PrmID id, _prj_trk_rec* prjTrk, _song_trk_rec* songTrk);
// Blocks 0, 1, 7, 9 of the track's project record / blocks 2-6, 8, 10, 11 of its song record.
void* ResolveTrkStorageInPrj(PrmID id, _prj_area* project);
void* ResolveTrkStorageInSong(PrmID id, _song_area* song);
// markers points at the song area's RCDR_MARKERS marker records.
void* ResolveMarkerStorage(PrmID id, _marker_rec* markers);
void* ResolveSysStorage(PrmID id, _sys_area* system);
// Blocks 8-11 need the sub-index (port) 0-3.
void* ResolveSysTempStorage(PrmID id, _sys_temp_area* sysTemp);

// Every identifier whose element lives in the area, through the resolvers above (the project area holds
// the tracks' project records, the song area the tracks' song records and the markers).
void* ResolveAreaStorage(PrmID id, _prj_list_area* list);
void* ResolveAreaStorage(PrmID id, _song_list_area* list);
void* ResolveAreaStorage(PrmID id, _prj_area* project);
void* ResolveAreaStorage(PrmID id, _song_area* song);
void* ResolveAreaStorage(PrmID id, _sys_area* system);
void* ResolveAreaStorage(PrmID id, _sys_temp_area* sysTemp);

// ---- the model ----

// The seven areas, in the order the read/write objects keep them.
struct _rcdr_model_areas {
    _prj_list_area* prjList0;  // project-list area, element 0
    _prj_area* project;
    _song_list_area* songList;
    _song_area* song;
    _sys_area* system;
    _prj_list_area* prjList1;  // project-list area, any other element
    _sys_temp_area* sysTemp;
};

// The program's one static copy of the model.
extern _prj_list_area RcdrPrjListArea0;
extern _prj_list_area RcdrPrjListArea1;
extern _prj_area RcdrPrjArea;
extern _song_list_area RcdrSongListArea;
extern _song_area RcdrSongArea;
extern _sys_area RcdrSysArea;
extern _sys_temp_area RcdrSysTempArea;

const _rcdr_model_areas& RcdrModelAreas();

// Descriptor and storage of the identifier over a set of areas (the read/write objects' ResolveStorage).
// Clears both outputs; true only when both were found.
bool ResolveRcdrStorage(const _rcdr_model_areas& areas, PrmID id, const _prm_desc** desc, void** storage);

// Convenience reads and writes through the resolvers, without range, rules or notification.
// An identifier that does not resolve reads 0 and stores nothing (false).
std::int32_t RcdrModelGet(const _rcdr_model_areas& areas, PrmID id);
bool RcdrModelSet(const _rcdr_model_areas& areas, PrmID id, std::int32_t value);

// ---- resets: the default of every element, through the setter of its type; no clamping ----

void ResetPrjListArea(_prj_list_area* list);
void ResetSongListArea(_song_list_area* list);
void ResetPrjArea(_prj_area* project);                      // blocks 0-18, then the 48 track records
void ResetSongArea(_song_area* song, _prj_area* project);   // project may be nullptr
void ResetMarkers(_marker_rec* markers);                    // the RCDR_MARKERS markers
void ResetTrkRecords(_prj_trk_rec* prjTrk, _song_trk_rec* songTrk, int track);  // either may be nullptr
void ResetSysArea(_sys_area* system);
void ResetSysTempArea(_sys_temp_area* sysTemp);

// Zero-fills the seven areas, then resets them in the model's order.
void ResetWholeModel(const _rcdr_model_areas& areas);
void ResetWholeModel();

// ---- whole-area replacement and zero-fill, element by element ----

void CopyArea(_prj_list_area& dst, const _prj_list_area& src);
void CopyArea(_song_list_area& dst, const _song_list_area& src);
void CopyArea(_prj_area& dst, const _prj_area& src);
void CopyArea(_song_area& dst, const _song_area& src);
void CopyArea(_sys_area& dst, const _sys_area& src);
void CopyArea(_sys_temp_area& dst, const _sys_temp_area& src);

void ZeroArea(_prj_list_area& area);
void ZeroArea(_song_list_area& area);
void ZeroArea(_prj_area& area);
void ZeroArea(_song_area& area);
void ZeroArea(_sys_area& area);
void ZeroArea(_sys_temp_area& area);

// ---- the identifiers of every element of an area, in storage order ----
// f(PrmID, const _prm_desc&) is called once per element. The project-list and song-list walks give
// element 0.

template <class F>
void ForEachBlockElement(int area, int block, int sub, F&& f)
{
    const _prm_desc* d = FindAreaPrmDesc(area, block);
    if (!d)
        return;
    for (int e = 0; e < d->nCount; ++e) {
        PrmID id;
        if (area == PrmArea_SysPrm || area == PrmArea_SysTempPrm)
            id = MakeSysPrmID(area, block, sub, e);
        else if (area == PrmArea_MarkerPrm)
            id = MakeMarkerPrmID(block, sub, e);
        else
            id = MakePrmID(area, block, sub, e);
        f(id, *d);
    }
}

template <class F>
void ForEachIDOf(const _prj_list_area*, F&& f)
{
    for (int b = 0; b < PRM_BLOCKS_PRJ_LIST; ++b)
        ForEachBlockElement(PrmArea_ProjectList, b, 0, f);
}

template <class F>
void ForEachIDOf(const _song_list_area*, F&& f)
{
    for (int b = 0; b < PRM_BLOCKS_SONG_LIST; ++b)
        ForEachBlockElement(PrmArea_SongList, b, 0, f);
}

inline constexpr int PRJ_TRK_BLOCKS[] = {TRK_NAME, TRK_IN_PATCH, TRK_REC, TRK_BLOCK9};
inline constexpr int SONG_TRK_BLOCKS[] = {TRK_OUT_PATCH, TRK_SOLO, TRK_PAN, TRK_LEVEL,
                                          TRK_PLAY, TRK_VIRTUAL, TRK_BLOCK10, TRK_PLAY_PERMIT};

template <class F>
void ForEachIDOf(const _prj_area*, F&& f)
{
    for (int b = 0; b < PRM_BLOCKS_PRJ; ++b) {
        if (b >= PRJ_PA_GAIN && b <= PRJ_PA_BLOCK17) {
            for (int p = 0; p < RCDR_NET_PORTS; ++p)
                ForEachBlockElement(PrmArea_ProjectPrm, b, p, f);
        } else {
            ForEachBlockElement(PrmArea_ProjectPrm, b, 0, f);
        }
    }
    for (int t = 0; t < RCDR_TRACKS; ++t)
        for (int b : PRJ_TRK_BLOCKS)
            ForEachBlockElement(PrmArea_TrackPrm, b, t, f);
}

template <class F>
void ForEachIDOf(const _song_area*, F&& f)
{
    for (int b = 0; b < PRM_BLOCKS_SONG; ++b)
        ForEachBlockElement(PrmArea_SongPrm, b, 0, f);
    for (int m = 0; m < RCDR_MARKERS; ++m)
        for (int b = 0; b < PRM_BLOCKS_MARKER; ++b)
            ForEachBlockElement(PrmArea_MarkerPrm, b, m, f);
    for (int t = 0; t < RCDR_TRACKS; ++t)
        for (int b : SONG_TRK_BLOCKS)
            ForEachBlockElement(PrmArea_TrackPrm, b, t, f);
}

template <class F>
void ForEachIDOf(const _sys_area*, F&& f)
{
    for (int b = 0; b < PRM_BLOCKS_SYS; ++b)
        ForEachBlockElement(PrmArea_SysPrm, b, 0, f);
}

template <class F>
void ForEachIDOf(const _sys_temp_area*, F&& f)
{
    for (int b = 0; b < PRM_BLOCKS_SYS_TEMP; ++b) {
        if (b >= 8 && b <= 11) {
            for (int p = 0; p < RCDR_NET_PORTS; ++p)
                ForEachBlockElement(PrmArea_SysTempPrm, b, p, f);
        } else {
            ForEachBlockElement(PrmArea_SysTempPrm, b, 0, f);
        }
    }
}
