/*
 * Holds the recorder's parameter model as static areas and turns a parameter identifier into the
 * address and descriptor of the element it names. A read or write goes from the area number to
 * that area's resolver, which checks the block, and the element and sub-index where they matter,
 * and gives nullptr for what it can't place; the typed accessors then load or store through the
 * address. The copy, zero and reset walks use the same resolvers, one element at a time. Since
 * each access is a separate relaxed atomic, other threads can see a walk half done.
 */
#include "recorder/RcdrPrmModel.h"

#include <type_traits>

// The static areas must be zero before any static constructor resets them.
static_assert(std::is_trivially_default_constructible_v<_prj_area>);
static_assert(std::is_trivially_default_constructible_v<_song_area>);
static_assert(std::is_trivially_default_constructible_v<_sys_temp_area>);

// Static storage is zeroed before dynamic initialisation, and for the types asserted above no
// constructor runs later that could undo a reset made from another file's static constructor.
_prj_list_area RcdrPrjListArea0;
_prj_list_area RcdrPrjListArea1;
_prj_area RcdrPrjArea;
_song_list_area RcdrSongListArea;
_song_area RcdrSongArea;
_sys_area RcdrSysArea;
_sys_temp_area RcdrSysTempArea;

const _rcdr_model_areas& RcdrModelAreas()
{
    // The order is that of the struct's members, with the second project list sixth. Both lists
    // have the same type, so swapping them would still compile and send identifiers to the wrong
    // list.
    static const _rcdr_model_areas areas = {
        &RcdrPrjListArea0, &RcdrPrjArea, &RcdrSongListArea, &RcdrSongArea,
        &RcdrSysArea, &RcdrPrjListArea1, &RcdrSysTempArea,
    };
    return areas;
}

namespace {

// The element of a block of `count` elements, or -1.
inline int CheckedElement(PrmID id, const _prm_desc* d)
{
    // The project name has nCount 16, so element 15 gives 15 and element 16 gives -1. A block past
    // the end of its table has no descriptor and gives -1 as well, so callers need a single test.
    const int e = PrmIdElement(id);
    return (d && e < d->nCount) ? e : -1;
}

inline bool IsPort(int sub) { return sub < RCDR_NET_PORTS; }

// Both list areas: block 0 -> count, block 1 -> current.
template <class List>
void* ResolveListStorage(PrmID id, List* list)
{
    if (!list)
        return nullptr;
    // The element is not compared with nCount here, because for project lists it names the list
    // instance and the caller has already used it to choose the pointer.
    switch (PrmIdBlock20(id)) {
    case 0: return &list->count;
    case 1: return &list->current;
    default: return nullptr;
    }
}

}  // namespace

// ---- resolvers ----

void* ResolvePrjListStorage(PrmID id, _prj_list_area* list) { return ResolveListStorage(id, list); }
void* ResolveSongListStorage(PrmID id, _song_list_area* list) { return ResolveListStorage(id, list); }

void* ResolvePrjStorage(PrmID id, _prj_area* p)
{
    if (!p)
        return nullptr;
    const int block = PrmIdBlock20(id);
    // Checked before the switch, so e can index the arrays below directly.
    const int e = CheckedElement(id, FindAreaPrmDesc(PrmArea_ProjectPrm, block));
    if (e < 0)
        return nullptr;
    switch (block) {
    case 0: return &p->name[e];
    case 1: return &p->b1;
    case 2: return &p->date;
    case 3: return &p->time;
    case 4: return &p->sampleFreq;
    case 5: return &p->clockSrc;
    case 6: return &p->tcSrc;
    case 7: return &p->frameRate;
    case 8: return &p->chasePlay;
    case 9: return &p->tcOffset;
    case 10: return &p->mmc;
    case 11: return &p->mtcOut;
    case 12: return &p->opalSetup;
    case 13: return &p->paSection;
    case 14: case 15: case 16: case 17: {
        const int port = PrmIdSub(id);
        if (!IsPort(port))
            return nullptr;
        // Blocks 14-17 have nCount 80, so e is at most 79 and picks the input within the port's
        // row: block 14, sub-index 0, element 5 is netIn[0][5].gain.
        _net_input_rec& n = p->netIn[port][e];
        switch (block) {
        case 14: return &n.gain;
        case 15: return &n.pad;
        case 16: return &n.phantom;
        default: return &n.b17;
        }
    }
    case 18: return &p->playMode;
    default: return nullptr;
    }
}

void* ResolveSongStorage(PrmID id, _song_area* s)
{
    if (!s)
        return nullptr;
    const int block = PrmIdBlock20(id);
    const int e = CheckedElement(id, FindAreaPrmDesc(PrmArea_SongPrm, block));
    if (e < 0)
        return nullptr;
    switch (block) {
    case 0: return &s->name[e];
    case 1: return &s->length;
    case 2: return &s->start;
    case 3: return &s->b3;
    case 4: return &s->date;
    case 5: return &s->time;
    case 6: return &s->b6;
    case 7: return &s->tracks;
    default: return nullptr;
    }
}

// A track's blocks are split between a project record and a song record. Either pointer may be
// null, and the blocks that live in the absent record then resolve to nullptr. The track number in
// the identifier is not looked at: the caller must pass records that are already indexed and
// range-checked.
void* ResolveTrkStorage(PrmID id, _prj_trk_rec* pt, _song_trk_rec* st)
{
    const int block = PrmIdBlock20(id);
    const int e = CheckedElement(id, FindTrkPrmDesc(id));
    if (e < 0)
        return nullptr;
    switch (block) {
    case TRK_NAME: return pt ? &pt->name[e] : nullptr;
    case TRK_IN_PATCH: return pt ? &pt->inPatch : nullptr;
    case TRK_REC: return pt ? &pt->rec : nullptr;
    case TRK_BLOCK9: return pt ? &pt->b9 : nullptr;
    case TRK_OUT_PATCH: return st ? &st->outPatch : nullptr;
    case TRK_SOLO: return st ? &st->solo : nullptr;
    case TRK_PAN: return st ? &st->pan : nullptr;
    case TRK_LEVEL: return st ? &st->level : nullptr;
    case TRK_PLAY: return st ? &st->play : nullptr;
    case TRK_VIRTUAL: return st ? &st->virt : nullptr;
    case TRK_BLOCK10: return st ? &st->b10 : nullptr;
    case TRK_PLAY_PERMIT: return st ? &st->playPermit : nullptr;
    default: return nullptr;
    }
}

void* ResolveTrkStorageInPrj(PrmID id, _prj_area* p)
{
    const int t = PrmIdSub(id);
    // The track number must be tested before the address of trk[t] is formed. The null song record
    // below makes the blocks kept per song resolve to nullptr.
    if (!p || t >= RCDR_TRACKS)
        return nullptr;
    return ResolveTrkStorage(id, &p->trk[t], nullptr);
}

void* ResolveTrkStorageInSong(PrmID id, _song_area* s)
{
    const int t = PrmIdSub(id);
    if (!s || t >= RCDR_TRACKS)
        return nullptr;
    return ResolveTrkStorage(id, nullptr, &s->trk[t]);
}

// The markers pointer must lead to an array of RCDR_MARKERS records, since the marker number from
// the identifier is checked against that size only.
void* ResolveMarkerStorage(PrmID id, _marker_rec* markers)
{
    const int m = PrmIdMarker(id);
    const int block = PrmIdBlock20(id);
    const int e = CheckedElement(id, FindAreaPrmDesc(PrmArea_MarkerPrm, block));
    if (!markers || e < 0 || m >= RCDR_MARKERS)
        return nullptr;
    _marker_rec& r = markers[m];
    switch (block) {
    case MARKER_POS: return &r.pos;
    case MARKER_NAME: return &r.name[e];
    case MARKER_IN_USE: return &r.inUse;
    default: return nullptr;
    }
}

void* ResolveSysStorage(PrmID id, _sys_area* s)
{
    if (!s)
        return nullptr;
    const int block = PrmIdBlock7(id);
    const int e = CheckedElement(id, FindAreaPrmDesc(PrmArea_SysPrm, block));
    if (e < 0)
        return nullptr;
    switch (block) {
    case 0: return &s->b0;
    case 1: return &s->b1;
    case 2: return &s->b2;
    case 3: return &s->b3[e];
    case 4: return &s->b4;
    case 5: return &s->b5;
    case 6: return &s->b6;
    case 7: return &s->b7;
    case 8: return &s->b8;
    case 9: return &s->soloMode;
    case 10: return &s->monGain;
    case 11: return &s->monSource;
    case 12: return &s->b12;
    case 13: return &s->b13;
    case 14: return &s->b14[e];
    default: return nullptr;
    }
}

void* ResolveSysTempStorage(PrmID id, _sys_temp_area* s)
{
    if (!s)
        return nullptr;
    const int block = PrmIdBlock7(id);
    const int e = CheckedElement(id, FindAreaPrmDesc(PrmArea_SysTempPrm, block));
    if (e < 0)
        return nullptr;
    switch (block) {
    case 0: return &s->b0;
    case 1: return &s->b1;
    case 2: return &s->abState;
    // Blocks 3-7 have nCount 2, and e picks the medium's record: block 5, element 1 is
    // media[1].b5.
    case 3: return &s->media[e].b3;
    case 4: return &s->media[e].b4;
    case 5: return &s->media[e].b5;
    case 6: return &s->media[e].b6;
    case 7: return &s->media[e].b7;
    case 8: case 9: case 10: case 11: {
        const int port = PrmIdSub(id);
        if (!IsPort(port))
            return nullptr;
        _port_rec& r = s->ports[port];
        switch (block) {
        case 8: return &r.link;
        case 9: return &r.b9;
        case 10: return &r.b10;
        // Block 11 alone of these four has more than one element (nCount 16), so e matters just
        // here and is 0 for the others.
        default: return &r.name[e];
        }
    }
    case 12: return &s->trackMode;
    case 13: return &s->clockLock;
    case 14: return &s->b14;
    case 15: return &s->b15;
    case 16: return &s->b16;
    case 17: return &s->b17;
    case 18: return &s->b18;
    case 19: return &s->remainTime;
    case 20: return &s->preview;
    case 21: return &s->recTracks;
    case 22: return &s->recState;
    case 23: return &s->diskLoad;
    case 24: return &s->b24;
    case 25: return &s->b25[e];
    case 26: return &s->b26;
    case 27: return &s->b27;
    case 28: return &s->editFlag;
    case 29: return &s->b29[e];
    case 30: return &s->b30;
    default: return nullptr;
    }
}

// These overloads let the walk templates call one name for whatever area type they handle. The
// area test is needed because block numbers repeat between areas: block 1 is the length in a song
// but the current entry in a list.
void* ResolveAreaStorage(PrmID id, _prj_list_area* list)
{
    return PrmIdArea(id) == PrmArea_ProjectList ? ResolvePrjListStorage(id, list) : nullptr;
}

void* ResolveAreaStorage(PrmID id, _song_list_area* list)
{
    return PrmIdArea(id) == PrmArea_SongList ? ResolveSongListStorage(id, list) : nullptr;
}

void* ResolveAreaStorage(PrmID id, _prj_area* project)
{
    switch (PrmIdArea(id)) {
    case PrmArea_ProjectPrm: return ResolvePrjStorage(id, project);
    case PrmArea_TrackPrm: return ResolveTrkStorageInPrj(id, project);
    default: return nullptr;
    }
}

void* ResolveAreaStorage(PrmID id, _song_area* song)
{
    switch (PrmIdArea(id)) {
    case PrmArea_SongPrm: return ResolveSongStorage(id, song);
    case PrmArea_TrackPrm: return ResolveTrkStorageInSong(id, song);
    // A null song has to be caught here, as an address formed from its markers member would not
    // reliably compare equal to null in the resolver.
    case PrmArea_MarkerPrm: return song ? ResolveMarkerStorage(id, song->markers) : nullptr;
    default: return nullptr;
    }
}

void* ResolveAreaStorage(PrmID id, _sys_area* system)
{
    return PrmIdArea(id) == PrmArea_SysPrm ? ResolveSysStorage(id, system) : nullptr;
}

void* ResolveAreaStorage(PrmID id, _sys_temp_area* sysTemp)
{
    return PrmIdArea(id) == PrmArea_SysTempPrm ? ResolveSysTempStorage(id, sysTemp) : nullptr;
}

// ---- model resolution ----

bool ResolveRcdrStorage(const _rcdr_model_areas& a, PrmID id, const _prm_desc** desc, void** storage)
{
    const int area = PrmIdArea(id);
    void* p = nullptr;
    switch (area) {
    case PrmArea_ProjectList:
        // Element 0 names the first list and any other element the second.
        p = ResolvePrjListStorage(id, PrmIdElement(id) == 0 ? a.prjList0 : a.prjList1);
        break;
    case PrmArea_ProjectPrm:
        p = ResolvePrjStorage(id, a.project);
        break;
    case PrmArea_SongList:
        p = ResolveSongListStorage(id, a.songList);
        break;
    case PrmArea_SongPrm:
        p = ResolveSongStorage(id, a.song);
        break;
    case PrmArea_TrackPrm: {
        const int t = PrmIdSub(id);
        if (t >= RCDR_TRACKS)
            break;
        // Each record address is formed only from a present area, so a missing project still
        // leaves the song's blocks reachable, and the other way round.
        p = ResolveTrkStorage(id, a.project ? &a.project->trk[t] : nullptr, a.song ? &a.song->trk[t] : nullptr);
        break;
    }
    case PrmArea_MarkerPrm:
        p = a.song ? ResolveMarkerStorage(id, a.song->markers) : nullptr;
        break;
    case PrmArea_SysPrm:
        p = ResolveSysStorage(id, a.system);
        break;
    case PrmArea_SysTempPrm:
        p = ResolveSysTempStorage(id, a.sysTemp);
        break;
    default:
        break;
    }
    // The track descriptor must come from the same block bits that ResolveTrkStorage used, or the
    // type could belong to another block than the address.
    const _prm_desc* d = area == PrmArea_TrackPrm ? FindTrkPrmDesc(id) : FindPrmDesc(id);
    // Both outputs are set together or both nulled, on every path, so callers may pass
    // uninitialised pointers.
    const bool ok = d && p;
    if (desc)
        *desc = ok ? d : nullptr;
    if (storage)
        *storage = ok ? p : nullptr;
    return ok;
}

std::int32_t RcdrModelGet(const _rcdr_model_areas& areas, PrmID id)
{
    const _prm_desc* d;
    void* p;
    // An identifier that doesn't resolve reads 0, which can't be told from a stored 0.
    return ResolveRcdrStorage(areas, id, &d, &p) ? PrmGetValue(d->nType, p) : 0;
}

bool RcdrModelSet(const _rcdr_model_areas& areas, PrmID id, std::int32_t value)
{
    const _prm_desc* d;
    void* p;
    if (!ResolveRcdrStorage(areas, id, &d, &p))
        return false;
    // The value is not clamped to nMin and nMax, only cut to the storage width. For the preamp
    // gain (signed 8 bits, maximum 55), 60 is stored as 60 and 200 becomes -56.
    PrmSetValue(d->nType, p, value);
    return true;
}

// ---- element walks ----

namespace {

template <class Area>
void FillArea(Area* area, bool defaults)
{
    if (!area)
        return;
    ForEachIDOf(static_cast<const Area*>(area), [&](PrmID id, const _prm_desc& d) {
        // Defaults go in as they are, even below the minimum: system-temporary block 21 gets 0
        // although nMin is 1. An identifier this area doesn't hold resolves to nullptr, and
        // PrmSetValue then stores nothing.
        PrmSetValue(d.nType, ResolveAreaStorage(id, area), defaults ? d.nDefault : 0);
    });
}

// Copies element by element through the atomic accessors instead of as raw memory, because other
// threads may use either area meanwhile. The result is no snapshot: a concurrent write to the
// source may be caught in part.
template <class Area>
void CopyAreaElements(Area& dst, const Area& src)
{
    // The resolvers take non-const pointers; the address found through s goes to PrmGetValue
    // alone.
    Area* s = const_cast<Area*>(&src);  // read only
    ForEachIDOf(static_cast<const Area*>(&dst), [&](PrmID id, const _prm_desc& d) {
        PrmSetValue(d.nType, ResolveAreaStorage(id, &dst), PrmGetValue(d.nType, ResolveAreaStorage(id, s)));
    });
}

// Passes f on as an lvalue, since it is called again for each block and must not be moved from.
template <class F>
void ForEachTrkBlock(int track, F&& f)
{
    for (int b = 0; b < PRM_BLOCKS_TRK; ++b)
        ForEachBlockElement(PrmArea_TrackPrm, b, track, f);
}

}  // namespace

void CopyArea(_prj_list_area& dst, const _prj_list_area& src) { CopyAreaElements(dst, src); }
void CopyArea(_song_list_area& dst, const _song_list_area& src) { CopyAreaElements(dst, src); }
void CopyArea(_prj_area& dst, const _prj_area& src) { CopyAreaElements(dst, src); }
void CopyArea(_song_area& dst, const _song_area& src) { CopyAreaElements(dst, src); }
void CopyArea(_sys_area& dst, const _sys_area& src) { CopyAreaElements(dst, src); }
void CopyArea(_sys_temp_area& dst, const _sys_temp_area& src) { CopyAreaElements(dst, src); }

void ZeroArea(_prj_list_area& area) { FillArea(&area, false); }
void ZeroArea(_song_list_area& area) { FillArea(&area, false); }
void ZeroArea(_prj_area& area) { FillArea(&area, false); }
void ZeroArea(_song_area& area) { FillArea(&area, false); }
void ZeroArea(_sys_area& area) { FillArea(&area, false); }
void ZeroArea(_sys_temp_area& area) { FillArea(&area, false); }

// ---- resets ----

void ResetPrjListArea(_prj_list_area* list) { FillArea(list, true); }
void ResetSongListArea(_song_list_area* list) { FillArea(list, true); }
void ResetPrjArea(_prj_area* project) { FillArea(project, true); }
void ResetSysArea(_sys_area* system) { FillArea(system, true); }
void ResetSysTempArea(_sys_temp_area* sysTemp) { FillArea(sysTemp, true); }

void ResetMarkers(_marker_rec* markers)
{
    if (!markers)
        return;
    // The marker number travels inside the identifier, and ResolveMarkerStorage takes it out again
    // to find the record. By the descriptor counts a marker has 1 + 16 + 1 = 18 elements.
    for (int m = 0; m < RCDR_MARKERS; ++m)
        for (int b = 0; b < PRM_BLOCKS_MARKER; ++b)
            ForEachBlockElement(PrmArea_MarkerPrm, b, m, [&](PrmID id, const _prm_desc& d) {
                PrmSetValue(d.nType, ResolveMarkerStorage(id, markers), d.nDefault);
            });
}

// Walks all 12 track blocks whichever records are given; blocks of a null record are skipped
// because their address is nullptr. The track number only goes into the identifiers and doesn't
// select the record written.
void ResetTrkRecords(_prj_trk_rec* prjTrk, _song_trk_rec* songTrk, int track)
{
    ForEachTrkBlock(track, [&](PrmID id, const _prm_desc& d) {
        PrmSetValue(d.nType, ResolveTrkStorage(id, prjTrk, songTrk), d.nDefault);
    });
}

// Also writes defaults into the project's half of each track record when a project is given, so
// resetting a song changes the project's track names, input patches and record switches. Pass a
// null project to leave them alone.
void ResetSongArea(_song_area* song, _prj_area* project)
{
    if (!song)
        return;
    for (int b = 0; b < PRM_BLOCKS_SONG; ++b)
        ForEachBlockElement(PrmArea_SongPrm, b, 0, [&](PrmID id, const _prm_desc& d) {
            PrmSetValue(d.nType, ResolveSongStorage(id, song), d.nDefault);
        });
    ResetMarkers(song->markers);
    for (int t = 0; t < RCDR_TRACKS; ++t)
        ResetTrkRecords(project ? &project->trk[t] : nullptr, &song->trk[t], t);
}

void ResetWholeModel(const _rcdr_model_areas& a)
{
    // The zero pass must finish before the first default is written, as zeroing an area later
    // would wipe its defaults. A reader on another thread may meet the state in between: a project
    // name byte goes to 0 and then to 32. ZeroArea takes a reference, hence the null tests here;
    // the resets below test for null themselves.
    if (a.prjList0) ZeroArea(*a.prjList0);
    if (a.project) ZeroArea(*a.project);
    if (a.songList) ZeroArea(*a.songList);
    if (a.song) ZeroArea(*a.song);
    if (a.system) ZeroArea(*a.system);
    if (a.prjList1) ZeroArea(*a.prjList1);
    if (a.sysTemp) ZeroArea(*a.sysTemp);

    ResetPrjListArea(a.prjList0);
    ResetPrjArea(a.project);
    ResetSongListArea(a.songList);
    ResetSongArea(a.song, a.project);
    ResetSysArea(a.system);
    ResetPrjListArea(a.prjList1);
    ResetSysTempArea(a.sysTemp);
}

void ResetWholeModel()
{
    ResetWholeModel(RcdrModelAreas());
}
