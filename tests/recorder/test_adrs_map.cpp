// The unit address map: both translations, the value codings and the field bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "recorder/MidiExAdrsTable.h"
#include "recorder/MidiExGetter.h"
#include "recorder/MidiExValue.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrPrmModel.h"
#include "tests/recorder/prm_test_util.h"
#include "tests/support/SimAddressMap.h"

using namespace prmtest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes first, then writes the result as 7-bit digits, highest first: 159 in two bytes is 1 *
// 128 + 31, so 01 1F. The vector gets its full size beforehand because WriteExField is handed only
// a raw pointer and a length.
Bytes Send(std::int32_t v, int coding, int size)
{
    Bytes b(static_cast<std::size_t>(size));
    WriteExField(EncodeExValue(v, coding), size, b.data());
    return b;
}

// The reverse of Send. The length of the vector decides how many digits are read, so a test must
// pass exactly the bytes of one field.
std::int32_t Receive(const Bytes& b, int coding)
{
    return DecodeExValue(ReadExField(b.data(), static_cast<int>(b.size())), coding);
}

// The defaults describe an identifier that did not translate: size 0 means there is no field, and
// callers test it before they use the address.
struct Field {
    std::uint32_t address = 0;
    int coding = -1;
    int size = 0;
};

Field AddressOf(PrmID id)
{
    Field f;
    f.size = GetPrmExAddress(id, &f.address, &f.coding);
    return f;
}

// The elements of this block exist in the model only. They are the 8 taken off the system
// temporary count in the first test below.
bool HasNoAddress(PrmID id)
{
    return PrmIdArea(id) == PrmArea_SysTempPrm && PrmIdBlock7(id) == 29;
}

// Every index that the unit area takes in a1.
int IndexCount(int unitArea)
{
    // Areas other than tracks and markers are walked with index 0 alone.
    return unitArea == UNIT_AREA_TRK ? RCDR_TRACKS : unitArea == UNIT_AREA_MARKER ? RCDR_MARKERS : 1;
}

}  // namespace

// ---- both translations ----

TEST(ExAdrsMap, EveryFieldOfEveryAreaTranslatesToItsAddressAndBack)
{
    // Counts the translated elements, so that a walk which skips part of the model cannot pass
    // unnoticed.
    int fields = 0;
    for (const Element& e : AllModelElements()) {
        const Field f = AddressOf(e.id);
        if (HasNoAddress(e.id)) {
            EXPECT_EQ(f.size, 0) << std::hex << e.id;
            continue;
        }
        // Ends the test here, because the reverse translation below would mean nothing without a
        // valid address.
        ASSERT_GT(f.size, 0) << std::hex << e.id;
        ++fields;

        _ex_data_field back{};
        ASSERT_TRUE(GetExDataField(ExAddressIndex(f.address), ExAddressArea(f.address), ExAddressPosition(f.address),
                                   &back))
            << std::hex << e.id;
        // For the project lists this also proves that the two instances do not share an address:
        // bit 0 of the identifier has to survive the round trip.
        EXPECT_EQ(back.id, e.id) << std::hex << e.id << " at " << f.address;
        EXPECT_EQ(back.size, f.size) << std::hex << e.id;
        EXPECT_EQ(back.coding, f.coding) << std::hex << e.id;

        // The getter objects say the same.
        auto ag = MakeExAdrsGetter(e.id);
        ASSERT_TRUE(ag);
        EXPECT_EQ(ag->GetAddress(), f.address);
        EXPECT_EQ(ag->GetSize(), f.size);
        auto dg = MakeExDataGetter(ExAddressIndex(f.address), ExAddressArea(f.address), ExAddressPosition(f.address));
        ASSERT_TRUE(dg);
        // Load comes before IsValid and GetPrmID, which report on the row it has looked up.
        ASSERT_TRUE(dg->Load());
        EXPECT_TRUE(dg->IsValid());
        EXPECT_EQ(dg->GetPrmID(), e.id);
    }
    // List counters, project, song list, song, system, system temporary without its 8 model-only elements.
    EXPECT_EQ(fields, 4 + 1742 + 2 + 2207 + 47 + (130 - 8));
}

// Walks from the address side, which the test above cannot replace: a row pointing to an
// identifier the model lacks would never be reached from the model's own elements.
TEST(ExAdrsMap, EveryFieldStartOfTheUnitMapsToOneModelElementAndBack)
{
    for (int area = 0; area < 8; ++area) {
        for (int index = 0; index < IndexCount(area); ++index) {
            // A position combines two 7-bit digits, so 2048 positions cover 0 to 15 in the upper
            // digit and 0 to 127 in the lower.
            for (int pos = 0; pos < 2048; ++pos) {
                _ex_data_field f{};
                if (!GetExDataField(index, area, pos, &f))
                    continue;
                ASSERT_GT(f.size, 0);
                // Identifier 0 marks a byte inside a field. Such bytes are checked from the start
                // of their field, in the inner loop.
                if (f.id == 0)
                    continue;
                // The identifier exists in the model ...
                EXPECT_TRUE(ResolveRcdrStorage(RcdrModelAreas(), f.id, nullptr, nullptr)) << std::hex << f.id;
                // ... and translates back to this very byte.
                const Field a = AddressOf(f.id);
                // Splits the position back into its digits: 468 becomes 3 and 84, since 3 * 128 +
                // 84 = 468.
                EXPECT_EQ(a.address, PackExAddress(area, index, pos >> 7, pos & 0x7F)) << std::hex << f.id;
                EXPECT_EQ(a.size, f.size);
                EXPECT_EQ(a.coding, f.coding);
                // The rest of the field are continuation bytes that count down.
                for (int k = 1; k < f.size; ++k) {
                    _ex_data_field c{};
                    ASSERT_TRUE(GetExDataField(index, area, pos + k, &c));
                    EXPECT_EQ(c.id, 0);
                    // The size of a continuation byte is what remains of the field including
                    // itself, so a five-byte field reads 5, 4, 3, 2, 1.
                    EXPECT_EQ(c.size, f.size - k);
                }
            }
        }
    }
}

TEST(ExAdrsMap, AgreesWithTheSimulatedUnitsOwnMap)
{
    for (int area = 0; area < 8; ++area) {
        const int extent = SimMap::GetArea(area).extent;
        // Runs 8 positions past the extent, so the two maps must also agree on where an area ends.
        for (int pos = 0; pos < extent + 8; ++pos) {
            const SimMap::Row sim = SimMap::RowAt(area, pos);
            // One nonzero index is enough for the indexed areas, because the simulator's rows
            // depend on area and position only.
            const int index = area == UNIT_AREA_TRK ? 5 : area == UNIT_AREA_MARKER ? 7 : 0;
            _ex_data_field f{};
            const bool found = GetExDataField(index, area, pos, &f);
            ASSERT_EQ(found, sim.exists) << area << ":" << pos;
            if (!found)
                continue;
            EXPECT_EQ(f.size, sim.size) << area << ":" << pos;
            EXPECT_EQ(f.coding, sim.coding) << area << ":" << pos;
            // An identifier must be present exactly at a field start. Block and element are
            // compared only there, as continuation bytes carry no identifier.
            ASSERT_EQ(f.id != 0, sim.IsFieldStart()) << area << ":" << pos;
            if (f.id != 0) {
                EXPECT_EQ(PrmIdBlock(f.id), sim.block) << area << ":" << pos;
                EXPECT_EQ(PrmIdElement(f.id), sim.element) << area << ":" << pos;
            }
        }
    }
}

TEST(ExAdrsMap, PositionsWithoutRowsAndAreasWithoutGetters)
{
    struct Case {
        int area, position;
    } none[] = {{1, 64}, {1, 127}, {1, 1408}, {7, 93}, {7, 100}, {7, 127}, {7, 256}, {0, 23}, {2, 11},
                {3, 40}, {4, 25}, {5, 22}, {6, 64}, {1, -1}};
    for (const Case& c : none) {
        // With a null result pointer the call only answers whether the position has a row.
        EXPECT_FALSE(GetExDataField(0, c.area, c.position, nullptr)) << c.area << ":" << c.position;
        // A known area yields a getter even where the position has no row, and the failure shows
        // up only in Load. An unknown area, tested further down, yields no getter at all.
        auto g = MakeExDataGetter(0, c.area, c.position);
        ASSERT_TRUE(g);
        EXPECT_FALSE(g->Load());
        EXPECT_FALSE(g->IsValid());
        EXPECT_EQ(g->GetPrmID(), 0);
    }
    for (int area : {8, 9, 0x0A, 0x20, 0x70, -1})
        EXPECT_EQ(MakeExDataGetter(0, area, 0), nullptr) << area;

    // These identifiers belong to no area with an address getter, so the factory returns null,
    // unlike the cases of the next test, where the area is known but the element has no field.
    for (PrmID id : {PrmID(0x03FFFFFF), PrmID(0x18000000), PrmID(0x1BFFFFFF), PrmID(0x28000000), PRMID_NONE}) {
        EXPECT_EQ(MakeExAdrsGetter(id), nullptr) << std::hex << id;
        EXPECT_EQ(AddressOf(id).size, 0);
    }
}

TEST(ExAdrsMap, IdentifiersWithoutFieldKeepAreaAndIndex)
{
    struct Case {
        PrmID id;
        std::uint32_t address;
    } cases[] = {
        {MakeSysTempID(29, 0), PackExAddress(7, 0, 0, 0)},           // model only
        {MakeSysTempID(31), PackExAddress(7, 0, 0, 0)},
        {MakeSysTempID(11, 0, 4), PackExAddress(7, 0, 0, 0)},        // port 4
        {MakePrjID(PRJ_PA_GAIN, 80, 0), PackExAddress(1, 0, 0, 0)},  // channel 80
        {MakePrjID(PRJ_PA_GAIN, 0, 4), PackExAddress(1, 0, 0, 0)},
        {MakePrjID(19, 0), PackExAddress(1, 0, 0, 0)},
        {MakePrjListID(0, 127), PackExAddress(0, 0, 0, 0)},
        {MakeTrkID(12, 9), PackExAddress(4, 9, 0, 0)},
        {MakeMarkerID(3, 42), PackExAddress(5, 42, 0, 0)},
        {MakeSysID(3, 2), PackExAddress(6, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        auto g = MakeExAdrsGetter(c.id);
        ASSERT_TRUE(g) << std::hex << c.id;
        EXPECT_EQ(g->GetRow(), nullptr) << std::hex << c.id;
        EXPECT_EQ(g->GetAddress(), c.address) << std::hex << c.id;
        // Only the size tells that there is no field. The address alone can be that of a real one:
        // element 127 of the project list gives 0, 0, 0, 0, which is also the address of the
        // project count.
        EXPECT_EQ(AddressOf(c.id).size, 0) << std::hex << c.id;
    }
}

// ---- known addresses and bytes ----

TEST(ExAdrsMap, TrackInputPatchAddressAndBytes)
{
    // Track identifiers lie 0x4000 apart, so this is track 5. The same index goes into the second
    // address byte.
    const Field f = AddressOf(0x14100000 + 5 * 0x4000);
    EXPECT_EQ(f.address, (4u << 21 | 5u << 14 | 8u));
    std::uint8_t a[4];
    SplitExAddress(f.address, a);
    EXPECT_EQ(Bytes(a, a + 4), (Bytes{0x04, 0x05, 0x00, 0x08}));
    EXPECT_EQ(f.size, 2);
    // -1 keeps its low 14 bits, all ones, which gives two digits of 7F.
    EXPECT_EQ(Send(-1, f.coding, f.size), (Bytes{0x7F, 0x7F}));
    EXPECT_EQ(Send(159, f.coding, f.size), (Bytes{0x01, 0x1F}));
    EXPECT_EQ(Receive({0x7F, 0x7F}, f.coding), -1);
    EXPECT_EQ(Receive({0x01, 0x1F}, f.coding), 159);
}

TEST(ExAdrsMap, PreampAndPortNameAddresses)
{
    Field f = AddressOf(MakeNetInputID(PRJ_PA_GAIN, 45));
    // Network inputs are numbered through with 40 channels to a port, so 45 is port 1, channel 5.
    // A port takes 320 positions and a channel 4, starting at 128: 128 + 320 + 5 * 4 = 468.
    EXPECT_EQ(ExAddressPosition(f.address), 468);
    EXPECT_EQ(f.address, PackExAddress(0x01, 0x00, 0x03, 0x54));
    EXPECT_EQ(f.coding, EXCODE_S7);

    f = AddressOf(MakeNetInputID(PRJ_PA_PHANTOM, 159));  // port 3, channel 39
    EXPECT_EQ(ExAddressPosition(f.address), 128 + 3 * 320 + 39 * 4 + 2);

    f = AddressOf(PRMID_ST_PORT_NAME + 2 * 0x4000);
    EXPECT_EQ(ExAddressPosition(f.address), 208);
    EXPECT_EQ(f.address, PackExAddress(0x07, 0x00, 0x01, 0x50));

    auto g = MakeExDataGetter(0, 7, 208);
    // The cast checks which class the factory chose for the area. The result is only borrowed: g
    // still owns the object and must outlive it.
    auto* st = dynamic_cast<CMidiExSysTempPrmGetter*>(g.get());
    ASSERT_TRUE(st);
    ASSERT_TRUE(st->Load());
    EXPECT_EQ(st->GetPort(), 2);
    EXPECT_EQ(st->GetPrmID(), PRMID_ST_PORT_NAME + 2 * 0x4000);

    auto h = MakeExDataGetter(0, 1, 468);
    auto* pg = dynamic_cast<CMidiExProjectPrmGetter*>(h.get());
    ASSERT_TRUE(pg);
    // Takes position 468 apart again into the port and channel from which it was computed above.
    EXPECT_EQ(pg->GetPort(), 1);
    EXPECT_EQ(pg->GetChannel(), 5);
}

TEST(ExAdrsMap, CounterFields)
{
    struct Case {
        PrmID id;
        std::uint32_t address;
    } cases[] = {
        {PRMID_PRJ_COUNT, PackExAddress(0, 0, 0, 0)},   {PRMID_PRJ_CURRENT, PackExAddress(0, 0, 0, 6)},
        {PRMID_PRJ_COUNT | 1, PackExAddress(0, 0, 0, 12)}, {PRMID_PRJ_CURRENT | 1, PackExAddress(0, 0, 0, 18)},
        {PRMID_SONG_COUNT, PackExAddress(2, 0, 0, 0)},  {PRMID_SONG_CURRENT, PackExAddress(2, 0, 0, 6)},
        {PRMID_SONG_CURRENT | 5, PackExAddress(2, 0, 0, 6)},  // the song-list element is not used
    };
    for (const Case& c : cases) {
        const Field f = AddressOf(c.id);
        EXPECT_EQ(f.address, c.address) << std::hex << c.id;
        // The fields start 6 positions apart but take 5 bytes, so one position lies between
        // neighbours.
        EXPECT_EQ(f.size, 5);
        EXPECT_EQ(f.coding, EXCODE_S28);
    }
    const int coding = AddressOf(PRMID_PRJ_COUNT).coding;
    EXPECT_EQ(Receive({0x00, 0x00, 0x00, 0x00, 0x05}, coding), 5);
    // The sign is bit 27, and the upper bits of the first digit are ignored. This is why 00 7F 7F
    // 7F 7F and five times 7F both read as -1, although only the second form is sent.
    EXPECT_EQ(Receive({0x00, 0x7F, 0x7F, 0x7F, 0x7F}, coding), -1);
    EXPECT_EQ(Receive({0x00, 0x40, 0x00, 0x00, 0x00}, coding), -134217728);
    EXPECT_EQ(Send(-1, coding, 5), (Bytes{0x7F, 0x7F, 0x7F, 0x7F, 0x7F}));
    EXPECT_EQ(Receive({0x7F, 0x7F, 0x7F, 0x7F, 0x7F}, coding), -1);
}

TEST(ExAdrsMap, TrackLevelFloor)
{
    const Field f = AddressOf(MakeTrkID(TRK_LEVEL, 0));
    EXPECT_EQ(f.coding, EXCODE_TRK_LEVEL);
    // 78 77 is 120 * 128 + 119 = 15479, and minus 16384 that is -905, the lowest level kept as it
    // is. One step lower, 78 76, already becomes the floor of -32768.
    EXPECT_EQ(Receive({0x78, 0x77}, f.coding), -905);
    EXPECT_EQ(Receive({0x78, 0x76}, f.coding), -32768);
    EXPECT_EQ(Receive({0x40, 0x00}, f.coding), -32768);
    EXPECT_EQ(Receive({0x00, 0x00}, f.coding), 0);
    // Sent like a 14-bit signed value: the floor goes out as the lowest value.
    EXPECT_EQ(Send(-32768, f.coding, 2), (Bytes{0x40, 0x00}));
    EXPECT_EQ(Send(-905, f.coding, 2), (Bytes{0x78, 0x77}));
}

TEST(ExAdrsMap, MonitorPanSevenBitSigned)
{
    const Field f = AddressOf(MakeTrkID(TRK_PAN, 3));
    EXPECT_EQ(f.coding, EXCODE_S7);
    EXPECT_EQ(Send(-63, f.coding, f.size), (Bytes{0x41}));
    EXPECT_EQ(Receive({0x41}, f.coding), -63);
    // Values outside -64 to 63 are limited, not wrapped: 100 goes out as 63 and -100 as -64. The
    // limit applies after the cut to the low byte, so 200 escapes it as -56.
    EXPECT_EQ(Send(100, f.coding, 1), (Bytes{0x3F}));
    EXPECT_EQ(Send(-100, f.coding, 1), (Bytes{0x40}));
    EXPECT_EQ(Send(200, f.coding, 1), (Bytes{0x48}));  // the low byte as signed first: -56
    EXPECT_EQ(Receive({0x7F}, f.coding), -1);
}

TEST(ExAdrsMap, ConsecutiveFieldsOfOneDataSet)
{
    // 04 02 00 0C carrying 01 7F: solo of track 2, then its monitor pan.
    const Bytes data = {0x01, 0x7F};
    int pos = 12;
    std::size_t at = 0;
    std::vector<std::pair<PrmID, std::int32_t>> got;
    _ex_data_field f{};
    // The lookup has to come first, since it fills f for the other two conditions. A size above 0
    // guarantees progress, and the last condition keeps the read inside the data.
    while (GetExDataField(2, UNIT_AREA_TRK, pos, &f) && f.size > 0 && at + f.size <= data.size()) {
        got.push_back({f.id, DecodeExValue(ReadExField(&data[at], f.size), f.coding)});
        pos += f.size;
        at += static_cast<std::size_t>(f.size);
    }
    EXPECT_EQ(got, (std::vector<std::pair<PrmID, std::int32_t>>{{MakeTrkID(TRK_SOLO, 2), 1},
                                                                {MakeTrkID(TRK_PAN, 2), -1}}));

    // 04 02 00 09 is the second byte of the input patch: a continuation of size 1.
    ASSERT_TRUE(GetExDataField(2, UNIT_AREA_TRK, 9, &f));
    // The size still tells a reader that starts in the middle of a field how far to step to reach
    // the next one.
    EXPECT_EQ(f.id, 0);
    EXPECT_EQ(f.size, 1);
}

// ---- codings ----

TEST(ExCoding, FiveDigitFieldsAccumulateWithoutOverflow)
{
    // 35 bits of digits: the top bits fall off the 32-bit value instead of overflowing a signed sum.
    EXPECT_EQ(ReadExField(Bytes{0x08, 0x00, 0x00, 0x00, 0x00}.data(), 5), 0x80000000u);
    // Only the low four bits of the first digit fit above the other 28, so 7F contributes no more
    // than 0F would.
    EXPECT_EQ(ReadExField(Bytes{0x7F, 0x7F, 0x7F, 0x7F, 0x7F}.data(), 5), 0xFFFFFFFFu);
    EXPECT_EQ(Receive({0x08, 0x00, 0x00, 0x00, 0x00}, EXCODE_PLAIN5), INT32_MIN);
    EXPECT_EQ(Receive({0x07, 0x7F, 0x7F, 0x7F, 0x7F}, EXCODE_PLAIN5), INT32_MAX);
    // The 28-bit coding looks at the low 28 bits only.
    EXPECT_EQ(Receive({0x01, 0x00, 0x00, 0x00, 0x05}, EXCODE_S28), 5);
}

TEST(ExCoding, DecodeAndEncodeTable)
{
    struct Dec {
        std::uint32_t r;
        int coding;
        std::int32_t v;
    } decs[] = {
        {0x40, EXCODE_S7, -64},         {0x3F, EXCODE_S7, 63},         {0xBF, EXCODE_S7, 63},
        {0x2000, EXCODE_S14, -8192},    {0x1FFF, EXCODE_S14, 8191},    {0x7FFF, EXCODE_S14, -1},
        {0x08000000, EXCODE_S28, -134217728},                          {0x07FFFFFF, EXCODE_S28, 134217727},
        {0x7F, EXCODE_7F_NEG1, -1},     {0x7E, EXCODE_7F_NEG1, 126},   {0x80, EXCODE_7F_NEG1, -128},
        {0x7F, EXCODE_PLAIN, 127},      {0x3FFF, EXCODE_PLAIN3, 16383},
        {0xAB, EXCODE_NIBBLE_HI, 0xAB}, {0xAB, EXCODE_NIBBLE_LO, 0xAB},  // plain when received
    };
    // The signed codings ignore bits above their width: BF is cut to 3F and gives 63.
    // EXCODE_7F_NEG1 turns exactly 7F into -1 and takes other values as a signed byte, so 80 gives
    // -128.
    for (const Dec& d : decs)
        EXPECT_EQ(DecodeExValue(d.r, d.coding), d.v) << d.r << " coding " << d.coding;

    // Signed codings first cut to a whole byte or 16-bit word and then limit: 1FF becomes FF,
    // which is -1, while 64 survives the cut and is limited to 63. The nibble codings are not
    // reversible: AB is sent as A or B, but a received value is taken whole.
    struct Enc {
        std::int32_t v;
        int coding;
        std::int32_t sent;
    } encs[] = {
        {64, EXCODE_S7, 63},           {-65, EXCODE_S7, -64},         {0x1FF, EXCODE_S7, -1},
        {8192, EXCODE_S14, 8191},      {-8193, EXCODE_S14, -8192},    {0x1FFFF, EXCODE_S14, -1},
        {INT32_MAX, EXCODE_S28, 134217727},                           {INT32_MIN, EXCODE_S28, -134217728},
        {0xAB, EXCODE_NIBBLE_HI, 0xA}, {0xAB, EXCODE_NIBBLE_LO, 0xB},
        {-1, EXCODE_7F_NEG1, 0x7F},    {0x1FF, EXCODE_PLAIN, 0x1FF},
    };
    for (const Enc& e : encs)
        EXPECT_EQ(EncodeExValue(e.v, e.coding), e.sent) << e.v << " coding " << e.coding;
}

namespace {

// Gives the values that must survive a round trip. Track levels start at -905 because lower ones
// come back as the floor.
std::vector<std::int32_t> CodingLimits(int coding, int size)
{
    switch (coding) {
    case EXCODE_S7: return {-64, -1, 0, 63};
    case EXCODE_S14: return {-8192, -1, 0, 8191};
    case EXCODE_TRK_LEVEL: return {-905, -1, 0, 8191};
    case EXCODE_S28: return {-134217728, -1, 0, 134217727};
    default:
        // Five digits hold all 32 bits. This case must be split off before the shift below, which
        // would move by 35 bits. Shorter fields end at 127 for one byte and 16383 for two.
        if (size >= 5)
            return {INT32_MIN, -1, 0, INT32_MAX};
        return {0, (1 << (7 * size)) - 1};
    }
}

// Blocks whose range the unit's field cannot carry whole.
bool RangeExceedsField(PrmID id)
{
    const int area = PrmIdArea(id), block = PrmIdBlock(id);
    return (area == PrmArea_ProjectPrm && (block == 2 || block == 3 || block == 9 || block == 17)) ||
           (area == PrmArea_SongPrm && (block == 4 || block == 5));
}

}  // namespace

// Makes two separate checks on each field: the limits of its coding must come back unchanged, and
// the model's own range must fit, except in the blocks named by RangeExceedsField.
TEST(ExCoding, EveryFieldCarriesTheLimitsOfItsCoding)
{
    std::set<int> exceeding;
    for (const Element& e : AllModelElements()) {
        const Field f = AddressOf(e.id);
        if (f.size == 0)
            continue;
        for (std::int32_t v : CodingLimits(f.coding, f.size)) {
            const Bytes b = Send(v, f.coding, f.size);
            // Data bytes of a MIDI message must have the top bit clear.
            for (std::uint8_t x : b)
                ASSERT_LT(x, 0x80);
            ASSERT_EQ(Receive(b, f.coding), v) << std::hex << e.id << " value " << std::dec << v;
        }
        // Only the two ends of the range are sent. If either comes back changed, the field cannot
        // carry the range.
        const bool fits = Receive(Send(e.desc.nMin, f.coding, f.size), f.coding) == e.desc.nMin &&
                          Receive(Send(e.desc.nMax, f.coding, f.size), f.coding) == e.desc.nMax;
        EXPECT_EQ(fits, !RangeExceedsField(e.id)) << std::hex << e.id;
        // The key joins area and block, so the many elements of one block count once.
        if (!fits)
            exceeding.insert(PrmIdArea(e.id) << 8 | PrmIdBlock(e.id));
    }
    // Four project and two song blocks. The count proves that the walk met each listed block,
    // which the comparison per element cannot show.
    EXPECT_EQ(exceeding.size(), 6u);
}
