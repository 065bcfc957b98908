// The parameter model: descriptors, accessors, storage layout, resolvers, resets and whole-area operations.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

#include "recorder/PrmID.h"
#include "recorder/RcdrPrmDesc.h"
#include "recorder/RcdrPrmModel.h"
#include "tests/recorder/prm_test_util.h"

using namespace prmtest;

namespace {

// Checks how a parameter identifier becomes a descriptor, then a storage address, then a value of
// the right width, and how whole areas are walked through the same path. The descriptor tests come
// first, since the resolvers, the resets and the copy and zero functions rely on those tables.
// Layout checks compare the element walk with direct resolving, so an element that one reaches and
// the other misses shows up. The later tests fill a model with patterned values before each
// operation, because a skipped element then keeps a value that gives it away.
static_assert(!std::is_copy_constructible_v<_song_area>);
// Plain assignment is barred at compile time, so the tests below replace an area's contents with
// CopyArea.
static_assert(!std::is_copy_assignable_v<_prj_area>);
static_assert(!std::is_copy_assignable_v<_sys_temp_area>);

// Gives the value a signed 8 or 16 bit field would hold after a store: 200 as S8 comes back as
// -56, while any other type passes through whole. Expected values must be cut this way before they
// are compared with what was read.
std::int32_t CutToType(std::int32_t v, int type)
{
    switch (type) {
    case PRM_TYPE_S8: return static_cast<std::int8_t>(v);
    case PRM_TYPE_S16: return static_cast<std::int16_t>(v);
    default: return v;
    }
}

// A value per element that differs between neighbours and between the two fills.
std::int32_t Pattern(std::size_t i, int salt, int type)
{
    // The low bytes of the two factors are 0xB1 and 0x37, neither zero, so values differ even
    // after the cut to 8 bits. Element 0 as S8 gives 110 under salt 2 and -91 under salt 3.
    return CutToType(static_cast<std::int32_t>(i * 2654435761u + static_cast<unsigned>(salt) * 40503u), type);
}

}  // namespace

// ---- descriptors ----

TEST(PrmDesc, FindsEveryBlockOfEveryAreaAndNothingPastIt)
{
    struct Case {
        int area;
        int lastBlock;
    } cases[] = {{1, 1}, {2, 18}, {3, 1}, {4, 7}, {5, 11}, {7, 2}, {8, 14}, {9, 30}};
    for (const Case& c : cases) {
        for (int b = 0; b <= c.lastBlock; ++b) {
            // Areas 8 and 9 keep the block number in other bits than the rest, so they need their
            // own builder; with the wrong one the block would land in a field the lookup ignores
            // or reads differently.
            const PrmID id = (c.area == 8 || c.area == 9) ? MakeSysPrmID(c.area, b, 0, 0) : MakePrmID(c.area, b, 0, 0);
            EXPECT_EQ(FindPrmDesc(id), FindAreaPrmDesc(c.area, b)) << c.area << "/" << b;
            EXPECT_NE(FindPrmDesc(id), nullptr) << c.area << "/" << b;
        }
        // One block past the last must give null, which catches a missing or off-by-one bound for
        // each table.
        const PrmID past = (c.area == 8 || c.area == 9) ? MakeSysPrmID(c.area, c.lastBlock + 1, 0, 0)
                                                         : MakePrmID(c.area, c.lastBlock + 1, 0, 0);
        EXPECT_EQ(FindPrmDesc(past), nullptr) << c.area;
    }
}

TEST(PrmDesc, AreasWithoutTablesAndIgnoredFields)
{
    // The area is the identifier shifted right by 26 bits. Here all lower bits are set and the
    // area is still 0, so no block or element value can make up for an area without a table.
    EXPECT_EQ(FindPrmDesc(0x03FFFFFF), nullptr);  // area 0
    EXPECT_EQ(FindPrmDesc(0x18000000), nullptr);  // area 6
    EXPECT_EQ(FindPrmDesc(0x28000000), nullptr);  // area 10
    EXPECT_EQ(FindPrmDesc(PRMID_NONE), nullptr);

    // Element, sub-index and marker number are not looked at; the system areas take the block from bits 7-13.
    EXPECT_EQ(FindPrmDesc(MakePrjID(5, 77, 33)), &PrmDescPrj[5]);
    EXPECT_EQ(FindPrmDesc(MakeMarkerID(1, 120, 100)), &PrmDescMarker[1]);
    // Bits 20 to 23 hold block bits in the other areas; setting them here must not disturb block
    // 22, which sits lower down.
    EXPECT_EQ(FindPrmDesc(PRMID_ST_REC_STATE | 0x00F00000), &PrmDescSysTemp[22]);

    // The track descriptor ignores the area.
    EXPECT_EQ(FindTrkPrmDesc(MakeSongID(5)), &PrmDescTrk[5]);
    EXPECT_EQ(FindTrkPrmDesc(MakeTrkID(11, 3)), &PrmDescTrk[11]);
    EXPECT_EQ(FindTrkPrmDesc(MakeTrkID(12, 3)), nullptr);
}

TEST(PrmDesc, NamedIdentifiersAreTheirBlocks)
{
    EXPECT_EQ(PRMID_ST_REC_STATE, MakeSysTempID(22));
    // The sub-index starts at bit 14, so adding 0x4000 moves on by one port and 2 * 0x4000 reaches
    // port 2.
    EXPECT_EQ(PRMID_ST_PORT_NAME + 2 * 0x4000, MakeSysTempID(11, 0, 2));
    EXPECT_EQ(PRMID_SYS_MON_SOURCE, MakeSysID(11));
    EXPECT_EQ(PRMID_PRJ_PLAY_MODE, MakePrjID(18, 0));
    EXPECT_EQ(MakeTrkID(TRK_IN_PATCH, 5), 0x14100000 + 5 * 0x4000);
    // The flat input number is split into sub-index and element: 45 becomes 1 and 5, that is 40 +
    // 5.
    EXPECT_EQ(MakeNetInputID(PRJ_PA_GAIN, 45), 0x08000000 | 14 << 20 | 1 << 14 | 5);
    // Markers keep their number in the bits from 7 up, leaving the low seven for the element, such
    // as a character of the name.
    EXPECT_EQ(MakeMarkerID(0, 99), 0x1C000000 | 99 << 7);
}

// ---- accessors ----

TEST(PrmAccessors, EachTypeCutsToItsWidthAndWidensBack)
{
    // The third column is the value after the trip through storage: 40000 does not fit in S16 and
    // comes back as 40000 - 65536 = -25536, while -1 in U16 comes back as 65535.
    struct Case {
        int type;
        std::int32_t written;
        std::int32_t readBack;
    } cases[] = {
        {PRM_TYPE_S8, 200, -56},        {PRM_TYPE_S8, -128, -128},   {PRM_TYPE_S16, 40000, -25536},
        {PRM_TYPE_S16, -1, -1},         {PRM_TYPE_S32, INT32_MIN, INT32_MIN},
        {PRM_TYPE_U8, 200, 200},        {PRM_TYPE_U8, -1, 255},      {PRM_TYPE_U16, -1, 65535},
        {PRM_TYPE_S32_HALVES, -2, -2},  {PRM_TYPE_S32_HALVES, 0x12348765, 0x12348765},
    };
    for (const Case& c : cases) {
        // The buffer is aligned for the widest type, and the 0xEE filling reveals a setter that
        // writes more bytes than its type has.
        alignas(4) std::uint8_t storage[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        // The setter returns the value as stored, not the one passed in, so a caller can see the
        // cut without a second read.
        EXPECT_EQ(PrmSetters[c.type](storage, c.written), c.readBack) << c.type << " " << c.written;
        EXPECT_EQ(PrmGetters[c.type](storage), c.readBack) << c.type << " " << c.written;
        // Nothing beyond the type's width is touched.
        for (int i = PrmTypeWidth(c.type); i < 4; ++i)
            EXPECT_EQ(storage[i], 0xEE) << c.type;
    }
}

TEST(PrmAccessors, HalvesAreStoredHighHalfFirst)
{
    std::uint16_t halves[2] = {0, 0};
    PrmSetValue(PRM_TYPE_S32_HALVES, halves, static_cast<std::int32_t>(0xABCD1234u));
    EXPECT_EQ(halves[0], 0xABCD);
    EXPECT_EQ(halves[1], 0x1234);
    // The halves are now written by hand to test reading alone. Were the low half 0xFFFF
    // sign-extended, it would spoil the high half instead of giving 0x0001FFFF.
    halves[0] = 0x0001;
    halves[1] = 0xFFFF;  // the low half is zero-extended
    EXPECT_EQ(PrmGetValue(PRM_TYPE_S32_HALVES, halves), 0x0001FFFF);
}

TEST(PrmAccessors, UnknownTypeReadsZeroAndStoresNothing)
{
    std::int32_t v = 1234;
    // An unknown type, above or below the valid ones, must not index past the accessor tables;
    // reading gives 0, and so does a null address with a valid type.
    EXPECT_EQ(PrmGetValue(6, &v), 0);
    EXPECT_EQ(PrmGetValue(-1, &v), 0);
    PrmSetValue(6, &v, 99);
    EXPECT_EQ(v, 1234);
    EXPECT_EQ(PrmGetValue(PRM_TYPE_S32, nullptr), 0);
}

// ---- storage layout ----

// Every element of an area has its own aligned storage of its type's width inside the area, no two
// elements share a byte, and every identifier that resolves in the area lands on one of them (so the
// element walks behind reset, copy and zero-fill reach all of it).
template <class Area>
void CheckAreaLayout(const std::vector<int>& areasOfIds, std::size_t expectedElements)
{
    auto area = std::make_unique<Area>();
    const auto* base = reinterpret_cast<const std::uint8_t*>(area.get());
    // One entry for each byte of the area holds the number of the element that owns it, or -1
    // while it is free; padding bytes simply stay -1.
    std::vector<int> owner(sizeof(Area), -1);
    std::set<const void*> storages;
    std::size_t n = 0;
    // An ASSERT inside this lambda leaves only the lambda, so the walk goes on with the next
    // element. The failed one is not counted, and the total checked afterwards falls short as
    // well.
    ForEachIDOf(static_cast<const Area*>(area.get()), [&](PrmID id, const _prm_desc& d) {
        void* p = ResolveAreaStorage(id, area.get());
        ASSERT_NE(p, nullptr) << std::hex << id;
        const int width = PrmTypeWidth(d.nType);
        const auto offset = static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) - base);
        // This must come before the ownership loop, which uses offset + i as an index into owner
        // and would otherwise run past its end.
        ASSERT_LE(offset + static_cast<std::size_t>(width), sizeof(Area)) << std::hex << id;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % static_cast<std::uintptr_t>(width), 0u) << std::hex << id;
        for (int i = 0; i < width; ++i) {
            EXPECT_EQ(owner[offset + i], -1) << std::hex << id << " overlaps element " << owner[offset + i];
            owner[offset + i] = static_cast<int>(n);
        }
        // The set is complete only when the walk has ended; the second half of the check looks up
        // each resolved address in it.
        storages.insert(p);
        ++n;
    });
    EXPECT_EQ(n, expectedElements);

    // Every identifier of the area's identifier areas: blocks, sub-indices / markers, a spread of elements.
    const int elements[] = {0, 1, 2, 5, 6, 7, 8, 15, 16, 17, 31, 32, 33, 79, 80, 81, 127};
    // One area can be reached through several identifier areas: track identifiers resolve in the
    // project area and in the song area, each holding part of a track's fields.
    for (int idArea : areasOfIds) {
        const bool sys = idArea == PrmArea_SysPrm || idArea == PrmArea_SysTempPrm;
        // The limits are the full range of each bit field, not the number of blocks in use: seven
        // bits for a system block and six otherwise. This way unused numbers are tried too.
        const int blocks = sys ? 128 : 64;
        // Marker numbers have seven bits where other areas have a six-bit sub-index, so 64 to 127
        // must be tried for them.
        const int subs = idArea == PrmArea_MarkerPrm ? 128 : 64;
        for (int b = 0; b < blocks; ++b)
            for (int s = 0; s < subs; ++s)
                for (int e : elements) {
                    const PrmID id = sys ? MakeSysPrmID(idArea, b, s, e)
                                         : idArea == PrmArea_MarkerPrm ? MakeMarkerPrmID(b, s, e)
                                                                       : MakePrmID(idArea, b, s, e);
                    // Null is a fair answer, as many of these combinations name nothing. Only an
                    // address that is not the start of a walked element is an error, since a reset
                    // or copy would then miss it.
                    if (void* p = ResolveAreaStorage(id, area.get())) {
                        ASSERT_TRUE(storages.count(p)) << std::hex << id << " resolves outside the walk";
                    }
                }
    }
}

TEST(PrmModelLayout, EveryAreaHoldsEachElementOnceAndAligned)
{
    // The expected counts are spelled out by hand, so a table change that adds or drops elements
    // must be matched here.
    CheckAreaLayout<_prj_list_area>({PrmArea_ProjectList}, 2);
    CheckAreaLayout<_song_list_area>({PrmArea_SongList}, 2);
    // The sum has 29 single fields and characters, 4 * 80 * 4 = 1280 network input values, one
    // more field and 48 * 9 = 432 track values, 1742 in all.
    CheckAreaLayout<_prj_area>({PrmArea_ProjectPrm, PrmArea_TrackPrm},
                               16 + 3 + 5 + 1 + 4 + 4 * 80 * 4 + 1 + 48 * (6 + 1 + 1 + 1));
    // Each marker has a position, 16 name characters and an in-use flag, 18 elements, so 100
    // markers add 1800.
    CheckAreaLayout<_song_area>({PrmArea_SongPrm, PrmArea_TrackPrm, PrmArea_MarkerPrm},
                                16 + 5 + 2 + 100 * (1 + 16 + 1) + 48 * 8);
    CheckAreaLayout<_sys_area>({PrmArea_SysPrm}, 3 + 2 + 10 + 32);
    CheckAreaLayout<_sys_temp_area>({PrmArea_SysTempPrm},
                                    2 + 1 + 2 * 5 + 4 * (3 + 16) + 6 + 2 + 4 + 1 + 16 + 3 + 8 + 1);
}

TEST(PrmModelLayout, FieldsSitWhereTheRecordsSayInDeclarationOrder)
{
    auto p = std::make_unique<_prj_area>();
    EXPECT_EQ(ResolvePrjStorage(MakePrjID(0, 3), p.get()), &p->name[3]);
    EXPECT_EQ(ResolvePrjStorage(MakePrjID(9, 0), p.get()), &p->tcOffset);
    // The identifier names the channel as element and the port as sub-index, while the array is
    // indexed by port first: element 79 with sub-index 3 is netIn[3][79].
    EXPECT_EQ(ResolvePrjStorage(MakePrjID(PRJ_PA_PHANTOM, 79, 3), p.get()), &p->netIn[3][79].phantom);
    EXPECT_EQ(ResolveTrkStorageInPrj(MakeTrkID(TRK_BLOCK9, 47), p.get()), &p->trk[47].b9);

    auto s = std::make_unique<_song_area>();
    EXPECT_EQ(ResolveSongStorage(MakeSongID(7), s.get()), &s->tracks);
    EXPECT_EQ(ResolveMarkerStorage(MakeMarkerID(MARKER_NAME, 99, 15), s->markers), &s->markers[99].name[15]);
    EXPECT_EQ(ResolveTrkStorageInSong(MakeTrkID(TRK_LEVEL, 10), s.get()), &s->trk[10].level);

    auto t = std::make_unique<_sys_temp_area>();
    // For media records the element picks the record; for ports the sub-index picks it and the
    // element picks the character.
    EXPECT_EQ(ResolveSysTempStorage(MakeSysTempID(5, 1), t.get()), &t->media[1].b5);
    EXPECT_EQ(ResolveSysTempStorage(MakeSysTempID(11, 15, 3), t.get()), &t->ports[3].name[15]);
    EXPECT_EQ(ResolveSysTempStorage(PRMID_ST_REC_STATE, t.get()), &t->recState);

    // A project-list entry and a song-list entry are read in the layout of the areas' first fields.
    EXPECT_EQ(offsetof(_prj_area, b1), 16u);
    // These offsets must stay fixed: a field put in front of them would shift what is read from a
    // list entry while the identifier tests still passed.
    EXPECT_EQ(offsetof(_prj_area, sampleFreq), 28u);
    EXPECT_EQ(offsetof(_song_area, b6), 36u);
    EXPECT_EQ(offsetof(_song_area, tracks), 37u);
}

// ---- resolvers over the model ----

class ModelResolve : public ::testing::Test {
protected:
    Model m;
    // Declared after m because members are initialized in declaration order and Areas() needs a
    // finished model.
    _rcdr_model_areas a = m.Areas();

    void* Storage(PrmID id)
    {
        // Both outputs start as non-null dummies that are never dereferenced, so a failed call
        // passes only if it really clears them.
        const _prm_desc* d = reinterpret_cast<const _prm_desc*>(1);
        void* p = reinterpret_cast<void*>(1);
        const bool ok = ResolveRcdrStorage(a, id, &d, &p);
        EXPECT_EQ(ok, p != nullptr);
        EXPECT_EQ(ok, d != nullptr);  // both outputs cleared on failure
        return p;
    }
};

TEST_F(ModelResolve, ProjectListElementPicksTheInstance)
{
    // Element 0 selects the first list and the other elements tried, 1 and 0x7F, the second, so
    // the element never runs out of range here. The block still can, as block 2 shows.
    EXPECT_EQ(Storage(0x04000000), &m.prjList0->count);
    EXPECT_EQ(Storage(0x04000001), &m.prjList1->count);
    EXPECT_EQ(Storage(0x0400007F), &m.prjList1->count);
    EXPECT_EQ(Storage(0x04100001), &m.prjList1->current);
    EXPECT_EQ(Storage(0x04200000), nullptr);
}

TEST_F(ModelResolve, SongListIgnoresTheElement)
{
    EXPECT_EQ(Storage(0x0C000005), Storage(0x0C000000));
    EXPECT_EQ(Storage(0x0C100000), &m.songList->current);
}

TEST_F(ModelResolve, TrackBeyondTheLastHasNoStorage)
{
    EXPECT_EQ(Storage(MakeTrkID(TRK_IN_PATCH, 47)), &m.project->trk[47].inPatch);
    EXPECT_EQ(Storage(MakeTrkID(TRK_OUT_PATCH, 47)), &m.song->trk[47].outPatch);
    // Finding a descriptor does not mean there is storage: the lookup ignores the track number, so
    // the bound of 48 tracks has to be enforced by the resolver, up to the 63 the field can hold.
    EXPECT_NE(FindTrkPrmDesc(MakeTrkID(TRK_IN_PATCH, 48)), nullptr);
    EXPECT_EQ(Storage(MakeTrkID(TRK_IN_PATCH, 48)), nullptr);
    EXPECT_EQ(Storage(MakeTrkID(TRK_OUT_PATCH, 63)), nullptr);
    EXPECT_EQ(Storage(MakeTrkID(TRK_NAME, 0, 6)), nullptr);  // past the name
    EXPECT_EQ(Storage(MakeTrkID(12, 0)), nullptr);
}

TEST_F(ModelResolve, NetworkInputTableNeedsPortAndChannel)
{
    EXPECT_EQ(Storage(MakePrjID(PRJ_PA_GAIN, 79, 3)), &m.project->netIn[3][79].gain);
    // Port 4 and channel 80 both fit in their bit fields but lie one past the table, so each index
    // needs its own bound.
    EXPECT_EQ(Storage(MakePrjID(PRJ_PA_GAIN, 0, 4)), nullptr);
    EXPECT_EQ(Storage(MakePrjID(PRJ_PA_GAIN, 80, 0)), nullptr);
    EXPECT_EQ(Storage(MakePrjID(PRJ_PA_BLOCK17, 0, 63)), nullptr);
    // Other project blocks ignore the sub-index.
    EXPECT_EQ(Storage(MakePrjID(5, 0, 3)), &m.project->clockSrc);
    EXPECT_EQ(Storage(MakePrjID(5, 0, 63)), &m.project->clockSrc);
    // Ignoring the sub-index does not loosen the element check: block 5 has a single value, so
    // element 1 is refused.
    EXPECT_EQ(Storage(MakePrjID(5, 1, 0)), nullptr);
    EXPECT_EQ(Storage(MakePrjID(19, 0, 0)), nullptr);
}

TEST_F(ModelResolve, PortRecordsStopAtThePortCount)
{
    EXPECT_EQ(Storage(MakeSysTempID(11, 0, 3)), &m.sysTemp->ports[3].name[0]);
    EXPECT_EQ(Storage(MakeSysTempID(11, 0, 4)), nullptr);
    EXPECT_EQ(Storage(MakeSysTempID(8, 0, 4)), nullptr);
    EXPECT_EQ(Storage(MakeSysTempID(11, 16, 0)), nullptr);
    // The sub-index is bounded only for port blocks; elsewhere 9 is ignored rather than refused.
    EXPECT_EQ(Storage(MakeSysTempID(12, 0, 9)), &m.sysTemp->trackMode);  // not a port block
    EXPECT_EQ(Storage(MakeSysTempID(3, 1)), &m.sysTemp->media[1].b3);
    EXPECT_EQ(Storage(MakeSysTempID(3, 2)), nullptr);
    EXPECT_EQ(Storage(MakeSysTempID(31)), nullptr);
}

TEST_F(ModelResolve, MarkerBeyondTheLastHasNoStorage)
{
    EXPECT_EQ(Storage(MakeMarkerID(MARKER_POS, 99)), &m.song->markers[99].pos);
    EXPECT_EQ(Storage(MakeMarkerID(MARKER_POS, 100)), nullptr);
    // The highest number the marker field can hold, far past the 100 records, must be refused
    // rather than address memory behind them.
    EXPECT_EQ(Storage(MakeMarkerID(MARKER_IN_USE, 127)), nullptr);
    EXPECT_EQ(Storage(MakeMarkerID(MARKER_NAME, 0, 16)), nullptr);
}

TEST_F(ModelResolve, AreasWithoutStorage)
{
    EXPECT_EQ(Storage(0x18000000), nullptr);  // area 6
    EXPECT_EQ(Storage(0x00000000), nullptr);
    EXPECT_EQ(Storage(0x28000000), nullptr);
    EXPECT_EQ(Storage(PRMID_NONE), nullptr);
    EXPECT_EQ(Storage(MakeSysID(15)), nullptr);
    // Block 3 has elements 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(Storage(MakeSysID(3, 2)), nullptr);
}

TEST_F(ModelResolve, MissingRecordsResolveToNothing)
{
    // A track's fields are split over two records. A null record makes only its own fields
    // unresolvable: the input patch needs the project record and solo the song record.
    EXPECT_EQ(ResolveTrkStorage(MakeTrkID(TRK_IN_PATCH, 0), nullptr, &m.song->trk[0]), nullptr);
    EXPECT_EQ(ResolveTrkStorage(MakeTrkID(TRK_SOLO, 0), &m.project->trk[0], nullptr), nullptr);
    EXPECT_EQ(ResolveTrkStorageInPrj(MakeTrkID(TRK_SOLO, 0), m.project.get()), nullptr);
    EXPECT_EQ(ResolveTrkStorageInSong(MakeTrkID(TRK_REC, 0), m.song.get()), nullptr);

    _rcdr_model_areas noSong = a;
    noSong.song = nullptr;
    // Null may be passed for both outputs when only the answer matters. The result follows the
    // record that holds the field, so TRK_REC still resolves without a song.
    EXPECT_FALSE(ResolveRcdrStorage(noSong, MakeTrkID(TRK_SOLO, 0), nullptr, nullptr));
    EXPECT_TRUE(ResolveRcdrStorage(noSong, MakeTrkID(TRK_REC, 0), nullptr, nullptr));
    EXPECT_FALSE(ResolveRcdrStorage(noSong, MakeMarkerID(MARKER_POS, 0), nullptr, nullptr));
}

// ---- resets ----

TEST(PrmModelReset, WholeModelHoldsEveryDefaultOfTheTables)
{
    Model m;
    const _rcdr_model_areas a = m.Areas();
    const std::vector<Element> all = AllModelElements();
    // Every element gets a value first; in a fresh model, an element the reset skipped could
    // already equal its default and go unnoticed.
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_TRUE(RcdrModelSet(a, all[i].id, Pattern(i, 1, all[i].desc.nType)));

    ResetWholeModel(a);

    // The expected value comes from the same descriptors the reset uses, so this shows that all
    // elements are reached; the literal checks below also pin some of the defaults themselves.
    for (const Element& e : all)
        EXPECT_EQ(RcdrModelGet(a, e.id), e.desc.nDefault) << std::hex << e.id;

    // Defaults outside the range stay as given; names are blanks.
    EXPECT_EQ(m.sysTemp->recTracks, 0);
    EXPECT_EQ(m.sysTemp->recState, -1);
    EXPECT_EQ(m.sysTemp->b1, 1);
    EXPECT_EQ(m.project->opalSetup, 1);
    EXPECT_EQ(m.project->trk[0].inPatch, -1);
    EXPECT_EQ(m.song->trk[47].outPatch, -1);
    EXPECT_EQ(m.song->trk[20].b10, 20);
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(m.sysTemp->ports[p].name[c], 32);
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(m.project->name[c], 32);
        EXPECT_EQ(m.song->name[c], 32);
        EXPECT_EQ(m.song->markers[99].name[c], 32);
    }
    // The last elements of multi-element blocks are checked because a walk that stops one short
    // would miss them.
    EXPECT_EQ(m.system->b14[31], 32);
    EXPECT_EQ(m.system->b3[1], 16);
}

TEST(PrmModelReset, StaticModelIsResetThroughTheSameAreas)
{
    const _rcdr_model_areas& a = RcdrModelAreas();
    EXPECT_EQ(a.prjList0, &RcdrPrjListArea0);
    EXPECT_EQ(a.prjList1, &RcdrPrjListArea1);
    EXPECT_EQ(a.sysTemp, &RcdrSysTempArea);
    // Values other than the defaults go in through the area pointers, so the later reads show that
    // the call without arguments works on these same static objects.
    RcdrModelSet(a, PRMID_ST_REC_STATE, 3);
    RcdrModelSet(a, PRMID_SONG_NAME, 'A');
    ResetWholeModel();
    EXPECT_EQ(RcdrModelGet(a, PRMID_ST_REC_STATE), -1);
    EXPECT_EQ(RcdrSongArea.name[0], 32);
    EXPECT_EQ(RcdrModelGet(a, PRMID_PRJ_OPAL_SETUP), 1);
}

TEST(PrmModelReset, SongResetTouchesTheProjectTrackRecordsOnlyWhenGiven)
{
    Model m;
    m.project->trk[3].inPatch = 7;
    m.project->trk[3].name[0] = 'X';
    m.song->trk[3].outPatch = 9;
    m.song->markers[5].inUse = 1;
    m.song->tracks = 12;

    // The call without a project has to come first: after a full reset, the project's track record
    // would hold its defaults and could no longer show that it was left alone.
    ResetSongArea(m.song.get(), nullptr);
    EXPECT_EQ(m.project->trk[3].inPatch, 7);
    EXPECT_EQ(m.project->trk[3].name[0], 'X');
    EXPECT_EQ(m.song->trk[3].outPatch, -1);
    EXPECT_EQ(m.song->markers[5].inUse, 0);
    EXPECT_EQ(m.song->tracks, 0);

    // With the project given, the same reset also covers the half of each track that lives there:
    // the patch goes from 7 to -1 and the name from 'X' to a blank.
    ResetSongArea(m.song.get(), m.project.get());
    EXPECT_EQ(m.project->trk[3].inPatch, -1);
    EXPECT_EQ(m.project->trk[3].name[0], 32);
}

TEST(PrmModelReset, TrackRecordsResetWhereGiven)
{
    Model m;
    m.project->trk[9].rec = 1;
    m.song->trk[9].play = 1;
    // Either record may be null and is then skipped. The track number is passed separately, since
    // a lone record does not say which track it belongs to.
    ResetTrkRecords(nullptr, &m.song->trk[9], 9);
    EXPECT_EQ(m.project->trk[9].rec, 1);
    EXPECT_EQ(m.song->trk[9].play, 0);
    ResetTrkRecords(&m.project->trk[9], nullptr, 9);
    EXPECT_EQ(m.project->trk[9].rec, 0);
    EXPECT_EQ(m.project->trk[9].b9, 20);
}

// ---- whole-area replacement and zero-fill ----

template <class Area>
void CheckCopyAndZero()
{
    auto src = std::make_unique<Area>();
    auto dst = std::make_unique<Area>();
    const std::vector<Element> els = ElementsOf<Area>();
    for (std::size_t i = 0; i < els.size(); ++i) {
        // Source and target get different salts, so an element that CopyArea misses keeps its salt
        // 3 value and fails the comparison with salt 2.
        PrmSetValue(els[i].desc.nType, ResolveAreaStorage(els[i].id, src.get()), Pattern(i, 2, els[i].desc.nType));
        PrmSetValue(els[i].desc.nType, ResolveAreaStorage(els[i].id, dst.get()), Pattern(i, 3, els[i].desc.nType));
    }
    CopyArea(*dst, *src);
    for (std::size_t i = 0; i < els.size(); ++i)
        ASSERT_EQ(PrmGetValue(els[i].desc.nType, ResolveAreaStorage(els[i].id, dst.get())),
                  Pattern(i, 2, els[i].desc.nType))
            << std::hex << els[i].id;
    // Zero-fill is not a reset: name characters become 0 here, not the blank 32, and fields with a
    // default of -1 become 0 too.
    ZeroArea(*dst);
    for (const Element& e : els)
        ASSERT_EQ(PrmGetValue(e.desc.nType, ResolveAreaStorage(e.id, dst.get())), 0) << std::hex << e.id;
    // The source is only read.
    for (std::size_t i = 0; i < els.size(); ++i)
        ASSERT_EQ(PrmGetValue(els[i].desc.nType, ResolveAreaStorage(els[i].id, src.get())),
                  Pattern(i, 2, els[i].desc.nType));
}

TEST(PrmModelAreas, CopyAndZeroReachEveryElement)
{
    CheckCopyAndZero<_prj_list_area>();
    CheckCopyAndZero<_song_list_area>();
    CheckCopyAndZero<_prj_area>();
    CheckCopyAndZero<_song_area>();
    CheckCopyAndZero<_sys_area>();
    CheckCopyAndZero<_sys_temp_area>();
}
