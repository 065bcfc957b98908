// The simulated unit against the unit's byte formats.
#include "tests/support/SimAddressMap.h"
#include "tests/support/SimDump.h"
#include "tests/support/SimRecorder.h"
#include "tests/support/SimRecorderDevice.h"

#include "platform/mmsystem.h"
#include "recorder/MidiExGetter.h"
#include "recorder/RcdrPrmDesc.h"
#include "platform/testclock.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

namespace {

// The program's identity request to every device, and its unit-name request.
constexpr const char* kIdentityRequest = "F0 7E 7F 06 01 F7";
// Device ID 7F addresses any unit, command 11 asks for data, and the second group of four bytes is
// the size, 7. Checksum: 70 + 48 + 07 = BF, low seven bits 3F, 80 - 3F = 41.
constexpr const char* kNameRequest = "F0 41 7F 00 00 57 11 70 00 00 48 00 00 00 07 41 F7";
// The unit's edit flag (system-temporary block 28 at 07 00 00 5A) reported set and cleared.
constexpr const char* kEditedReport = "F0 41 10 00 00 57 12 07 00 00 5A 01 1E F7";
// The two reports differ in the flag and so in the checksum: 07 + 5A = 61 gives 1F with the flag
// at 0, and 62 gives 1E with it at 1.
constexpr const char* kSavedReport = "F0 41 10 00 00 57 12 07 00 00 5A 00 1F F7";

// A maker message from the program: 41 dev 00 00 57 cmd addr ops sum, framed.
SimBytes Maker(uint8_t dev, uint8_t cmd, const SimBytes& addrAndData)
{
    // The seven bytes up to the command stay out of the sum, so a message for another device ID
    // carries the same checksum.
    SimBytes m{0xF0, 0x41, dev, 0x00, 0x00, 0x57, cmd};
    unsigned sum = 0;
    for (uint8_t b : addrAndData) {
        m.push_back(b);
        sum += b;
    }
    // Negating before masking gives 0 for a sum that is a multiple of 128, where 128 minus the
    // remainder would give 80, which is not a data byte.
    m.push_back(static_cast<uint8_t>((0u - sum) & 0x7F));
    m.push_back(0xF7);
    return m;
}

// Command 12 stores data and 11 asks for it. The default device ID, 10, is the simulated unit's
// own; 7F reaches it as a broadcast and 11 belongs to some other unit.
SimBytes DataSet(const SimBytes& addrAndData, uint8_t dev = 0x10) { return Maker(dev, 0x12, addrAndData); }
SimBytes Request(const SimBytes& addrAndOps, uint8_t dev = 0x10) { return Maker(dev, 0x11, addrAndOps); }

class SimRecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sender runs inside Receive as long as no reply delay is set, so a test can look at
        // wire as soon as Receive returns. wire has no lock: a test that sends from several
        // threads must install another sender.
        sim.SetSender([this](const SimBytes& m) { wire.push_back(m); });
    }
    SimRecorder sim;
    std::vector<SimBytes> wire;
};

// ---- identity, name, parameter echo ----

TEST_F(SimRecorderTest, AnswersIdentityRequestWithThirteenByteReply)
{
    sim.Receive(SimHex(kIdentityRequest));
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(SimHexString(wire[0]), "F0 7E 10 06 02 41 57 02 00 00 00 01 00 00 F7");
    EXPECT_EQ(wire[0].size(), 13u + 2);

    // Addressed to its own device ID too; not to another one.
    sim.Receive(SimHex("F0 7E 10 06 01 F7"));
    // A request for ID 11 gets no answer, so the count stays at the two replies so far, but the
    // message is still logged, as OtherDevice.
    sim.Receive(SimHex("F0 7E 11 06 01 F7"));
    EXPECT_EQ(wire.size(), 2u);
    EXPECT_EQ(sim.ReceivedOf(SimMsgKind::OtherDevice).size(), 1u);
}

TEST_F(SimRecorderTest, AnswersUnitNameRequestWithSevenNameBytes)
{
    sim.Receive(SimHex(kNameRequest));
    ASSERT_EQ(wire.size(), 1u);
    // "OSTREL1", checksum (0 - (70 + 48 + the name)) & 7F = 3E
    EXPECT_EQ(SimHexString(wire[0]), "F0 41 10 00 00 57 12 70 00 00 48 4F 53 54 52 45 4C 31 3E F7");

    // A short name is filled with blanks to seven characters. The name starts at index 11, after
    // F0, six header bytes and four address bytes, and ends before the checksum and F7.
    sim.SetUnitName("AB");
    wire.clear();
    sim.Receive(SimHex(kNameRequest));
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(SimHexString(SimBytes(wire[0].begin() + 11, wire[0].end() - 2)), "41 42 20 20 20 20 20");
}

TEST_F(SimRecorderTest, AppliesAndEchoesParameterDataSet)
{
    // Track 5's input patch = 7 from a program whose device ID is 10.
    const SimBytes msg = SimHex("F0 41 10 00 00 57 12 04 05 00 08 00 07 68 F7");
    sim.Receive(msg);
    // The address reads as area 04, index 05 and position 00 * 128 + 08 = 8, the arguments used
    // here. The two data bytes are the 7-bit halves of the value, 0 * 128 + 7.
    EXPECT_EQ(sim.Bytes(SimMap::kTrack, 5, 8, 2), SimHex("00 07"));
    EXPECT_EQ(sim.Value(SimMap::kTrack, 5, 8), 7);
    // The echo, then the edit flag that the change set.
    ASSERT_EQ(wire.size(), 2u);
    EXPECT_EQ(wire[0], msg);
    EXPECT_EQ(SimHexString(wire[1]), kEditedReport);
    ASSERT_EQ(sim.Received().size(), 1u);
    EXPECT_EQ(sim.Received()[0].bytes, msg);
    EXPECT_EQ(sim.Received()[0].kind, SimMsgKind::ParameterSet);
}

TEST_F(SimRecorderTest, DataSetCarriesConsecutiveFields)
{
    // Solo switch and monitor pan of track 2 in one data set; broadcast ID accepted.
    sim.Receive(DataSet(SimHex("04 02 00 0C 01 7F"), 0x7F));
    // One data set fills positions 12 and 13 in turn. 7F is a signed 7-bit value, 127 - 128 = -1.
    EXPECT_EQ(sim.Value(SimMap::kTrack, 2, 12), 1);
    EXPECT_EQ(sim.Value(SimMap::kTrack, 2, 13), -1);
    ASSERT_EQ(wire.size(), 2u);
    // Compares address and data alone, because the request came under the broadcast ID and this
    // test makes no demand on the ID in the echo.
    EXPECT_EQ(SimHexString(SimBytes(wire[0].begin() + 7, wire[0].end() - 2)), "04 02 00 0C 01 7F");
}

TEST_F(SimRecorderTest, AnEditOfTheProjectsContentsSetsTheEditFlagOnce)
{
    struct Case {
        const char* name;
        const char* dataSet;   // address and data
        bool edits;
    };
    // The cases that count as edits lie in the project, song, track and marker areas. Data sets to
    // the project list, the system and the system-temporary area are stored without touching the
    // flag, and a position that has no parameter changes nothing.
    const Case cases[] = {
        {"preamp gain of input 45", "01 00 03 54 05", true},
        {"song name", "03 00 00 00 41", true},
        {"track 5 input patch", "04 05 00 08 00 07", true},
        {"marker 3 in use", "05 03 00 00 01", true},
        {"monitor gain", "06 00 00 15 40", false},
        {"project count", "00 00 00 00 00 00 00 00 04", false},
        {"system-temporary disk load", "07 00 00 43 10", false},
        {"no such parameter", "01 00 00 40 05", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the flag sends a report of its own if it was set by the case before, so wire is
        // emptied after this call and not ahead of it.
        sim.SetEdited(false);
        wire.clear();
        sim.Receive(DataSet(SimHex(c.dataSet)));
        EXPECT_EQ(sim.Edited(), c.edits);
        // The report follows the echo, so it is looked for at the end. The empty check comes first
        // because a case without a parameter sends nothing and back() needs an element.
        const bool reported = !wire.empty() && SimHexString(wire.back()) == kEditedReport;
        EXPECT_EQ(reported, c.edits);
        // The flag goes to the program with the system-temporary block.
        EXPECT_EQ(sim.Value(SimMap::kSystemTemp, 0, 90), c.edits ? 1 : 0);
    }

    // Set already: a further edit reports only its echo.
    sim.SetEdited(true);
    // SetEdited(true) has itself reported the change; clearing here leaves just the echo to be
    // counted.
    wire.clear();
    sim.Receive(DataSet(SimHex("04 05 00 08 00 09")));
    EXPECT_EQ(wire.size(), 1u);
    // Cleared (as by a save), reported once.
    wire.clear();
    sim.SetEdited(false);
    // The second call changes nothing and must stay quiet, which is why one report is expected for
    // two calls.
    sim.SetEdited(false);
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(SimHexString(wire[0]), kSavedReport);
    EXPECT_FALSE(sim.Edited());
}

TEST_F(SimRecorderTest, IgnoresDataSetsWithoutAParameter)
{
    // Taken from the gap between the two parts of the project area, positions 64 to 127, to show
    // that a rejected write leaves no trace there.
    const SimBytes before = sim.Bytes(SimMap::kProject, 0, 64, 64);
    // Each address misses in its own way: 40 is position 64 in the project area's gap, 64 is
    // position 100 in the system-temporary gap, track 30 is 48 where 47 is the last, marker 64 is
    // 100 where 99 is the last, and 06 00 00 40 is one past the system area.
    for (const char* addr : {"01 00 00 40 05", "07 00 00 64 05", "04 30 00 00 41", "05 64 00 00 01", "06 00 00 40 01"}) {
        SCOPED_TRACE(addr);
        sim.Receive(DataSet(SimHex(addr)));
    }
    EXPECT_TRUE(wire.empty());
    EXPECT_EQ(sim.Bytes(SimMap::kProject, 0, 64, 64), before);
    EXPECT_EQ(sim.Value(SimMap::kMarker, 99, 0), 0);
}

TEST_F(SimRecorderTest, EchoesNothingButParameterDataSets)
{
    struct Case {
        const char* name;
        SimBytes msg;
        SimMsgKind kind;
    };
    // The wrong checksum is 69 where 68 is due. The cases for another model and maker keep 68, as
    // those bytes are not summed, so they are turned down for their header alone. The name request
    // asks for 6 bytes instead of 7 and is not taken as a name request.
    const Case cases[] = {
        {"remote mode", DataSet(SimHex("08 00 00 00 01")), SimMsgKind::RemoteMode},
        {"transport request", DataSet(SimHex("09 10 00 00 16")), SimMsgKind::TransportRequest},
        {"project control", Request(SimHex("09 00 03 00 00 00 00 00 00 00")), SimMsgKind::ProjectControl},
        {"unknown library type", Request(SimHex("20 12 00 00 00 03")), SimMsgKind::LibraryRequest},
        {"MMC play", SimHex("F0 7F 10 06 03 F7"), SimMsgKind::Mmc},
        {"bad checksum", SimHex("F0 41 10 00 00 57 12 04 05 00 08 00 07 69 F7"), SimMsgKind::BadChecksum},
        {"other device", DataSet(SimHex("04 05 00 08 00 07"), 0x11), SimMsgKind::OtherDevice},
        {"other model",
         SimHex("F0 41 10 00 00 58 12 04 05 00 08 00 07 68 F7"), SimMsgKind::OtherDevice},
        {"other maker", SimHex("F0 43 10 00 00 57 12 04 05 00 08 00 07 68 F7"), SimMsgKind::Other},
        {"name request of 6 bytes", Request(SimHex("70 00 00 48 00 00 00 06"), 0x7F), SimMsgKind::OtherMaker},
        {"short message", SimHex("90 40 7F"), SimMsgKind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the log is cleared between cases. The unit itself carries on, so the remote mode
        // set by the first case must still be on after the last.
        sim.ClearReceived();
        sim.Receive(c.msg);
        ASSERT_EQ(sim.Received().size(), 1u);
        EXPECT_EQ(sim.Received()[0].kind, c.kind);
        EXPECT_EQ(sim.Received()[0].bytes, c.msg);
    }
    EXPECT_TRUE(wire.empty());
    EXPECT_TRUE(sim.RemoteMode());
    EXPECT_EQ(sim.Value(SimMap::kTrack, 5, 8), -1); // the rejected data sets stored nothing

    sim.Receive(DataSet(SimHex("08 00 00 00 00")));
    EXPECT_FALSE(sim.RemoteMode());
}

// ---- the address map and the codings ----

TEST(SimAddressMap, PlacesFieldsAtTheUnitsAddresses)
{
    // Preamp gain of network input 45 (port 1, channel 5): 01 00 03 54.
    EXPECT_EQ(SimMap::FindPosition(SimMap::kProject, 14, 5, 1), 0x03 << 7 | 0x54);
    // Port 2's name, character 0: 07 00 01 50.
    EXPECT_EQ(SimMap::FindPosition(SimMap::kSystemTemp, 11, 0, 2), 0x01 << 7 | 0x50);
    // The arguments after the area are block and element, with the port as an optional last one,
    // and the result is the position. Marker block 1 starts at position 2, so its element 15 is
    // position 17. Element 80 of the network table gives -1, because a port has channels 0 to 79.
    EXPECT_EQ(SimMap::FindPosition(SimMap::kTrack, 1, 0), 8);
    EXPECT_EQ(SimMap::FindPosition(SimMap::kSystemTemp, 22, 0), 66);
    EXPECT_EQ(SimMap::FindPosition(SimMap::kMarker, 1, 15), 17);
    EXPECT_EQ(SimMap::FindPosition(SimMap::kProject, 14, 80, 0), -1);
    EXPECT_EQ(SimMap::FindPosition(SimMap::kSystemTemp, 29, 0), -1); // never on the wire

    // Holes and row counts of every area.
    const int rows[SimMap::kAreaCount] = {23, 64 + 1280, 11, 40, 25, 22, 64, 93 + 128};
    // Counts the positions that exist, not the extent. The project area has 64 positions, a gap up
    // to 127, and then 4 ports * 80 channels * 4 bytes = 1280. The system-temporary area has 93, a
    // gap, and then 4 ports * 32 name bytes = 128.
    for (int a = 0; a < SimMap::kAreaCount; ++a) {
        int n = 0;
        for (int p = 0; p < SimMap::GetArea(a).extent; ++p)
            n += SimMap::RowAt(a, p).exists;
        EXPECT_EQ(n, rows[a]) << "area " << a;
    }
    EXPECT_FALSE(SimMap::RowAt(SimMap::kProject, 64).exists);
    EXPECT_FALSE(SimMap::RowAt(SimMap::kSystemTemp, 100).exists);
    // Input patch: a 2-byte field then its continuation of size 1.
    EXPECT_EQ(SimMap::RowAt(SimMap::kTrack, 8).size, 2);
    // The second byte of a field exists as a position but starts no field, so code that walks the
    // map has to test IsFieldStart before it takes a row for a parameter.
    EXPECT_FALSE(SimMap::RowAt(SimMap::kTrack, 9).IsFieldStart());
    EXPECT_EQ(SimMap::RowAt(SimMap::kTrack, 9).size, 1);
}

TEST(SimAddressMap, CodesValuesAsTheUnitDoes)
{
    struct Case {
        int32_t v;
        int coding;
        const char* bytes;
    };
    // 100 does not fit a signed 7-bit field and is limited to 63, which is 3F. 159 is 1 * 128 +
    // 31, hence 01 1F. The number of bytes to encode is taken from the length of the expected
    // text.
    const Case sent[] = {
        {-1, SimMap::kSigned14, "7F 7F"},  {159, SimMap::kSigned14, "01 1F"}, {-63, SimMap::kSigned7, "41"},
        {100, SimMap::kSigned7, "3F"},     {-1, SimMap::kSigned28, "7F 7F 7F 7F 7F"},
        {5, SimMap::kSigned28, "00 00 00 00 05"}, {172799999, SimMap::kPlain5, "52 32 6F 7F"},
    };
    for (const Case& c : sent)
        EXPECT_EQ(SimHexString(SimMap::Encode(c.v, c.coding, static_cast<int>(SimHex(c.bytes).size()))), c.bytes)
            << c.v << " coding " << c.coding;

    // Receiving is not the plain reverse of sending. 78 77 is 15479, and 15479 - 16384 = -905, the
    // lowest real track level; 78 76, one step lower, stands for silence and becomes -32768. A
    // signed 28-bit value is judged by its low 28 bits, so a leading 00 still gives -1.
    const Case received[] = {
        {-63, SimMap::kSigned7, "41"},          {-905, SimMap::kTrackLevel, "78 77"},
        {-32768, SimMap::kTrackLevel, "78 76"}, {5, SimMap::kSigned28, "00 00 00 00 05"},
        {-1, SimMap::kSigned28, "00 7F 7F 7F 7F"}, {-1, SimMap::kSigned14, "7F 7F"},
    };
    for (const Case& c : received) {
        const SimBytes b = SimHex(c.bytes);
        EXPECT_EQ(SimMap::Decode(SimMap::BytesToInt(b.data(), static_cast<int>(b.size())), c.coding), c.v) << c.bytes;
    }
}

// The unit's map against the program's translation tables: every position
// has the same field in both, and every field's identifier leads the
// program to the unit's address.
PrmID IdOfField(int area, int index, int position, const SimMap::Row& r)
{
    // Builds an identifier from the area in the top bits plus block, index or port, and element.
    // The shifts differ by area: the block sits at bit 20 in most of them but at bit 7 in the two
    // system areas. The song list uses no element.
    const uint32_t b = static_cast<uint32_t>(r.block), e = r.element, i = static_cast<uint32_t>(index);
    switch (area) {
    case SimMap::kProjectList: return static_cast<PrmID>(0x04000000u | b << 20 | e);
    case SimMap::kProject: {
        // Each port takes 80 * 4 = 320 positions from 128 on. Position 468 gives (468 - 128) / 320
        // = 1, so block 14, element 5 becomes 08E04005. Positions below 128 belong to no port and
        // use 0.
        const uint32_t port = position >= 128 ? static_cast<uint32_t>((position - 128) / 320) : 0;
        return static_cast<PrmID>(0x08000000u | b << 20 | port << 14 | e);
    }
    case SimMap::kSongList: return static_cast<PrmID>(0x0C000000u | b << 20);
    case SimMap::kSong: return static_cast<PrmID>(0x10000000u | b << 20 | e);
    case SimMap::kTrack: return static_cast<PrmID>(0x14000000u | b << 20 | i << 14 | e);
    case SimMap::kMarker: return static_cast<PrmID>(0x1C000000u | b << 20 | i << 7 | e);
    case SimMap::kSystem: return static_cast<PrmID>(0x20000000u | b << 7 | e);
    default: {
        // Here a port takes 32 positions: 240 gives 112 / 32 = 3.
        const uint32_t port = position >= 128 ? static_cast<uint32_t>((position - 128) / 32) : 0;
        return static_cast<PrmID>(0x24000000u | port << 14 | b << 7 | e);
    }
    }
}

TEST(SimAddressMap, AgreesWithTheProgramsTranslation)
{
    for (int area = 0; area < SimMap::kAreaCount; ++area) {
        // The highest index of each area is used, since an index lost or cut off in a translation
        // would not show with index 0.
        const int index = SimMap::GetArea(area).indexCount - 1;
        // Runs 64 positions past the end, where both sides must agree that nothing exists.
        for (int pos = 0; pos < SimMap::GetArea(area).extent + 64; ++pos) {
            SCOPED_TRACE(testing::Message() << "area " << area << " position " << pos);
            const SimMap::Row r = SimMap::RowAt(area, pos);
            _ex_data_field field{};
            const bool programHasRow = GetExDataField(index, area, pos, &field);
            ASSERT_EQ(programHasRow, r.exists);
            if (!r.exists)
                continue;
            EXPECT_EQ(field.size, r.size);
            if (!r.IsFieldStart()) {
                // The identifier belongs to the first byte of a field; its later bytes carry 0, so
                // there is no address to translate back from them.
                EXPECT_EQ(field.id, 0);
                continue;
            }
            EXPECT_EQ(field.coding, r.coding);
            const PrmID id = IdOfField(area, index, pos, r);
            EXPECT_EQ(field.id, id);
            uint32_t address = 0;
            int coding = -1;
            EXPECT_EQ(GetPrmExAddress(id, &address, &coding), r.size);
            // The address is four 7-bit bytes joined: area at bit 21, index at bit 14, position in
            // the low 14 bits. Track 47, position 8 is 4 << 21 | 47 << 14 | 8 and travels as 04 2F
            // 00 08.
            EXPECT_EQ(address, static_cast<uint32_t>(area << 21 | index << 14 | pos));
            EXPECT_EQ(coding, r.coding);
        }
    }
}

// Each dump value travels in the width of its block's storage type.
TEST(SimDump, ValueWidthsFollowTheProgramsDescriptors)
{
    for (uint8_t type : {SimDump::kSystem, SimDump::kProject, SimDump::kSong}) {
        const auto seq = SimDump::Sequence(type);
        ASSERT_FALSE(seq.empty());
        for (const SimDump::Item& it : seq) {
            SCOPED_TRACE(testing::Message() << "area " << it.area << " position " << it.position);
            const SimMap::Row r = SimMap::RowAt(it.area, it.position);
            ASSERT_TRUE(r.IsFieldStart());
            const _prm_desc* d = FindPrmDesc(IdOfField(it.area, it.index, it.position, r));
            ASSERT_NE(d, nullptr);
            // Storage type 2 takes 4 bytes and type 1 takes 2; other types take 1. The width in a
            // dump thus differs from the field's size on the wire, where a value may need up to
            // five 7-bit bytes.
            EXPECT_EQ(it.width, d->nType == 2 ? 4 : d->nType == 1 ? 2 : 1);
        }
    }
    // 15 numeric values and 32 text characters, each character being an item of its own.
    EXPECT_EQ(SimDump::Sequence(SimDump::kSystem).size(), 47u);
}

TEST_F(SimRecorderTest, PowersOnWithBlankNamesAndUnpatchedTracks)
{
    EXPECT_EQ(sim.Text(SimMap::kProject, 0, 0, 16), std::string(16, ' '));
    // The second 16 characters of the last port's block, from position 240. Together with track 47
    // below it shows that the defaults reach the end of each table.
    EXPECT_EQ(sim.Text(SimMap::kSystemTemp, 0, 128 + 3 * 32 + 16, 16), std::string(16, ' '));
    EXPECT_EQ(sim.Bytes(SimMap::kTrack, 47, 8, 4), SimHex("7F 7F 7F 7F"));
    EXPECT_EQ(sim.Value(SimMap::kProject, 0, 48), 1);
    EXPECT_EQ(sim.Value(SimMap::kSystemTemp, 0, 66), 0); // stopped
}

// ---- block requests ----

// The (address, data) of every data set in msgs.
std::vector<std::pair<SimBytes, SimBytes>> DataSets(const std::vector<SimBytes>& msgs)
{
    std::vector<std::pair<SimBytes, SimBytes>> out;
    for (const SimBytes& m : msgs) {
        // 13 is F0, six header bytes, four address bytes, checksum and F7, a data set without
        // data. Anything shorter fails here and is then skipped, since the fixed offsets below
        // would run outside it.
        EXPECT_GE(m.size(), 13u);
        if (m.size() < 13)
            continue;
        EXPECT_EQ(SimHexString(SimBytes(m.begin(), m.begin() + 7)), "F0 41 10 00 00 57 12");
        EXPECT_EQ(m.back(), 0xF7);
        EXPECT_EQ(SimChecksum(m.data() + 7, m.data() + m.size() - 2), m[m.size() - 2]);
        EXPECT_LE(m.size(), 512u);
        out.emplace_back(SimBytes(m.begin() + 7, m.begin() + 11), SimBytes(m.begin() + 11, m.end() - 2));
    }
    return out;
}

TEST_F(SimRecorderTest, AnswersConnectTimeBlockRequests)
{
    // Values are planted so that the blocks are not just their power-on contents and a reply from
    // the wrong place can be noticed.
    sim.SetValue(SimMap::kSystemTemp, 0, 66, 3);
    sim.SetText(SimMap::kSystemTemp, 0, 128 + 16, "Opal A", 16);
    sim.SetValue(SimMap::kProjectList, 0, 0, 12);
    sim.SetValue(SimMap::kSongList, 0, 6, -1);

    struct Case {
        const char* request;
        const char* address;
        int area, position, size;
    };
    // The request is an address and a size of four 7-bit bytes each: 00 00 00 5D is 93, and 00 00
    // 01 00 is 128.
    const Case cases[] = {
        {"07 00 00 00 00 00 00 5D", "07 00 00 00", SimMap::kSystemTemp, 0, 93},
        {"07 00 01 00 00 00 01 00", "07 00 01 00", SimMap::kSystemTemp, 128, 128},
        {"00 00 00 00 00 00 00 0B", "00 00 00 00", SimMap::kProjectList, 0, 11},
        {"02 00 00 00 00 00 00 0B", "02 00 00 00", SimMap::kSongList, 0, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        wire.clear();
        sim.Receive(Request(SimHex(c.request)));
        const auto sets = DataSets(wire);
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(SimHexString(sets[0].first), c.address);
        EXPECT_EQ(sets[0].second, sim.Bytes(c.area, 0, c.position, c.size));
    }
    EXPECT_EQ(sim.Value(SimMap::kProjectList, 0, 0), 12);
    EXPECT_EQ(sim.Value(SimMap::kSongList, 0, 6), -1);
}

TEST_F(SimRecorderTest, SplitsBlockAnswersAtHolesAndBufferSize)
{
    // The whole project area: 0-63, then the network-input table 128-1407 in
    // pieces that fit the 512-byte input buffers.
    sim.Receive(Request(SimHex("01 00 00 00 00 00 0B 00")));
    // The request covers 0B 00 = 11 * 128 = 1408 positions. The gap forces a first split at 64. A
    // 512-byte message has room for 512 - 13 = 499 data bytes, so the 1280 table bytes go out as
    // 499 + 499 + 282.
    const auto sets = DataSets(wire);
    ASSERT_EQ(sets.size(), 4u);
    const int starts[] = {0, 128, 128 + 499, 128 + 998};
    const size_t sizes[] = {64, 499, 499, 282};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sets[i].first[0], 0x01);
        EXPECT_EQ(sets[i].first[2] << 7 | sets[i].first[3], starts[i]);
        EXPECT_EQ(sets[i].second.size(), sizes[i]);
    }

    // A span that starts inside a field starts there too; a track index beyond 47 gets nothing.
    wire.clear();
    // Position 9 is the second byte of the input patch. The answer is that byte and the two of the
    // output patch, all 7F on an unpatched track.
    sim.Receive(Request(SimHex("04 03 00 09 00 00 00 03")));
    sim.Receive(Request(SimHex("04 30 00 00 00 00 00 19")));
    const auto part = DataSets(wire);
    ASSERT_EQ(part.size(), 1u);
    EXPECT_EQ(SimHexString(part[0].first), "04 03 00 09");
    EXPECT_EQ(SimHexString(part[0].second), "7F 7F 7F");
}

// ---- dumps ----

// Reassembles dump packets the way the receiving side does: offset-0 packet
// restarts, header, 7-of-8 groups counted within each packet; any error
// drops the dump until the next first packet.
struct DumpReader {
    // Error is also what later packets give once a dump was dropped, so the result of the last
    // packet is enough to judge a whole stream.
    enum Result { Error = 0, More = 1, Complete = 2 };
    bool active = false;
    int type = -1;
    uint32_t received = 0;
    bool noData = false;
    uint32_t packedLength = 0;
    size_t capacity = 0;
    SimBytes data;

    bool Unpack(const uint8_t* p, size_t n)
    {
        // Groups are counted from the start of each packet, so a packet cut inside a group shifts
        // what follows in the result. A single byte left over is ignored, because a group needs at
        // least one value byte besides its byte of top bits.
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            if (!Group(p + i, 8))
                return false;
        if (n - i >= 2)
            return Group(p + i, n - i);
        return true;
    }
    bool Group(const uint8_t* g, size_t k)
    {
        // The last byte of a group holds the top bits of the others, bit 6 for the first one. In
        // 05 06 40 bit 6 is set and bit 5 is clear, which gives 85 06. More data than the header
        // promised counts as an error.
        for (size_t j = 0; j + 1 < k; ++j) {
            if (data.size() >= capacity)
                return false;
            data.push_back(static_cast<uint8_t>((g[j] & 0x7F) | ((g[k - 1] >> (6 - j)) & 1) << 7));
        }
        return true;
    }
    Result Fail()
    {
        // With active off, a continuation packet fails until a packet with offset 0 starts anew.
        active = false;
        return Error;
    }
    Result Add(int t, uint32_t offset, const uint8_t* p, size_t n)
    {
        // Offset 0 throws away a dump still in progress without an error, and the first packet
        // must then bring the whole 16-byte header.
        if (offset == 0) {
            *this = DumpReader();
            active = true;
            if (n < 16)
                return Fail();
            type = t;
            // Four bytes of 7F in this place of the header mean that there is no data. The dump is
            // complete at once and its length is not read.
            if (p[2] == 0x7F && p[3] == 0x7F && p[4] == 0x7F && p[5] == 0x7F) {
                noData = true;
                return Complete;
            }
            // The packed length is sent as eight nibbles, highest first. A length of 54 is hex 36
            // and ends in 03 06. From it follows the number of data bytes at which the dump is
            // complete.
            for (int i = 0; i < 8; ++i)
                packedLength = packedLength << 4 | (p[8 + i] & 0xF);
            capacity = static_cast<size_t>(SimDump::UnpackedLength(packedLength));
            if (!Unpack(p + 16, n - 16))
                return Fail();
        } else {
            // Offsets count the payload of the dump from the start of its header. They must join
            // without a gap or overlap, and the type may not change on the way.
            if (!active || offset != received || t != type || n < 2 || !Unpack(p, n))
                return Fail();
        }
        // The whole payload is counted, header included, because that is what the next offset is
        // compared with.
        received += static_cast<uint32_t>(n);
        return data.size() == capacity ? Complete : More;
    }
    // Feeds every dump packet of msgs; the result of the last one.
    std::optional<Result> Feed(const std::vector<SimBytes>& msgs)
    {
        // Stays empty when msgs holds no dump packet, which a caller can tell from an Error.
        std::optional<Result> last;
        for (const SimBytes& m : msgs) {
            // The first address byte, 20, marks a dump. The next is its type and the last two form
            // the 14-bit offset. Other traffic, such as parameter echoes, is passed over.
            if (m.size() < 13 || m[7] != 0x20)
                continue;
            last = Add(m[8], static_cast<uint32_t>(m[9] << 7 | m[10]), m.data() + 11, m.size() - 13);
        }
        return last;
    }
};

uint32_t BigEndian(const SimBytes& b, size_t at, int width)
{
    uint32_t v = 0;
    // at() throws when a dump is too short, so the test fails there and does not read past the
    // data.
    for (int i = 0; i < width; ++i)
        v = v << 8 | b.at(at + static_cast<size_t>(i));
    return v;
}

// The packets of one dump: address 20 T, consecutive offsets, every message
// within 512 bytes, and every packet but the last a whole number of groups.
void ExpectWellFormedPackets(const std::vector<SimBytes>& msgs, uint8_t type)
{
    const auto sets = DataSets(msgs);
    uint32_t offset = 0;
    for (size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sets[i].first[0], 0x20);
        EXPECT_EQ(sets[i].first[1], type);
        EXPECT_EQ(static_cast<uint32_t>(sets[i].first[2] << 7 | sets[i].first[3]), offset);
        // The 16 header bytes are not packed and are in the first packet only, so they are taken
        // off before the group check. Every packet after it holds packed bytes alone.
        const size_t packed = sets[i].second.size() - (i == 0 ? 16 : 0);
        if (i + 1 < sets.size()) {
            EXPECT_EQ(packed % 8, 0u);
        }
        offset += static_cast<uint32_t>(sets[i].second.size());
    }
}

TEST(SimDump, PackedLengthGivesUnpackedLength)
{
    // 16 packed bytes are two groups of 8 with 7 values each. A 17th adds nothing, as it would be
    // top bits without a value; an 18th makes one value more.
    EXPECT_EQ(SimDump::UnpackedLength(16), 14);
    EXPECT_EQ(SimDump::UnpackedLength(17), 14);
    EXPECT_EQ(SimDump::UnpackedLength(18), 15);
    // A last group of 3: 2 bytes, top bits from bits 6 and 5 of the third.
    EXPECT_EQ(SimHexString(SimDump::Pack(SimHex("85 06"))), "05 06 40");
    // In the first group 82 is the second byte and 87 the seventh, so the top bits are 20 + 01 =
    // 21. The eighth value, 88, starts a group of its own: 08 40.
    EXPECT_EQ(SimHexString(SimDump::Pack(SimHex("01 82 03 04 05 06 87 88"))), "01 02 03 04 05 06 07 21 08 40");
}

TEST_F(SimRecorderTest, SystemDumpCarriesEveryValueInOrder)
{
    // Each position gets its own number plus one, so two swapped or missing values would show in
    // the comparison.
    for (int p : {0, 4, 5, 8, 9, 10, 16, 17, 18, 19, 20, 21, 22, 24, 28})
        sim.SetValue(SimMap::kSystem, 0, p, p + 1);
    sim.SetValue(SimMap::kSystem, 0, 18, -5); // the one signed 7-bit field
    sim.SetText(SimMap::kSystem, 0, 32, "System text of thirty-two chars!", 32);

    sim.Receive(Request(SimHex("20 10 00 00 00 00")));
    ASSERT_EQ(wire.size(), 1u);
    ExpectWellFormedPackets(wire, 0x10);
    DumpReader r;
    ASSERT_EQ(r.Feed(wire), DumpReader::Complete);
    EXPECT_EQ(r.type, 0x10);
    // 47 data bytes are six groups of 7, packed into 48, and a last 5 packed into 6, together 54.
    EXPECT_EQ(r.packedLength, 54u);
    const SimBytes expect = [] {
        // The ninth byte is FB: -5 is sent as an 8-bit two's complement number in a dump, not in
        // the 7-bit form it has in a data set.
        SimBytes e = SimHex("01 05 06 09 0A 0B 11 12 FB 14 15 16 17 19 1D");
        const char* text = "System text of thirty-two chars!";
        e.insert(e.end(), text, text + 32);
        return e;
    }();
    EXPECT_EQ(SimHexString(r.data), SimHexString(expect));
}

TEST_F(SimRecorderTest, ProjectDumpFollowsTheProjectSequence)
{
    sim.SetText(SimMap::kProject, 0, 0, "My Project", 16);
    sim.SetValue(SimMap::kProject, 0, 16, 0x0ABCDEF);  // block 1, 5 bytes on the wire
    sim.SetValue(SimMap::kProject, 0, 40, 123456);     // time-code offset
    sim.SetValue(SimMap::kProject, 0, 49, 1);          // block 13
    sim.SetValue(SimMap::kProject, 0, 128 + 320 + 20, 42); // gain of port 1 channel 5
    // The last position of the network table, 128 + 960 + 316 + 3 = 1407, so an error in the port
    // or channel stride would put this value elsewhere.
    sim.SetValue(SimMap::kProject, 0, 128 + 3 * 320 + 79 * 4 + 3, -7); // block 17, port 3 channel 79
    sim.SetValue(SimMap::kProject, 0, 52, 6);          // play mode
    sim.SetText(SimMap::kTrack, 5, 0, "Kick", 6);
    sim.SetValue(SimMap::kTrack, 5, 8, 159);
    sim.SetValue(SimMap::kTrack, 5, 17, 1);
    sim.SetValue(SimMap::kTrack, 5, 20, 75);
    sim.SetValue(SimMap::kTrack, 47, 10, 3); // output patch: not in the project dump

    sim.Receive(Request(SimHex("20 11 00 00 00 00")));
    ExpectWellFormedPackets(wire, 0x11);
    // 1850 data bytes are 264 groups of 7 and a last 2, packed into 2112 + 3 = 2115. At most 60
    // whole groups fit beside the header in the first packet and 62 in each later one; after the
    // first 480 bytes 1635 are left, which need four more packets.
    EXPECT_EQ(wire.size(), 5u);
    DumpReader r;
    ASSERT_EQ(r.Feed(wire), DumpReader::Complete);
    const SimBytes& d = r.data;
    // 41 bytes of project values, 1280 of the network table, one for the play mode, and 48 tracks
    // of 11 bytes each. The play mode comes after the table although its address, 52, lies before
    // it.
    ASSERT_EQ(d.size(), 1850u);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 16), "My Project      ");
    EXPECT_EQ(BigEndian(d, 16, 4), 0x0ABCDEFu);
    EXPECT_EQ(BigEndian(d, 16 + 12 + 5, 4), 123456u);
    EXPECT_EQ(d[40], 1);
    const size_t net = 41;
    EXPECT_EQ(d[net + (1 * 80 + 5) * 4], 42);
    // -7 as one two's complement byte is F9, in the table's last place.
    EXPECT_EQ(d[net + (3 * 80 + 79) * 4 + 3], 0xF9);
    EXPECT_EQ(d[net + 1280], 6);
    const size_t track5 = net + 1281 + 5 * 11;
    EXPECT_EQ(std::string(d.begin() + track5, d.begin() + track5 + 6), "Kick  ");
    EXPECT_EQ(BigEndian(d, track5 + 6, 2), 159u);
    // A track takes 6 name bytes, 2 for the input patch, 1 for position 17 and 2 for position 20.
    // Name and patch are read above, the other two follow here.
    EXPECT_EQ(d[track5 + 8], 1);
    EXPECT_EQ(BigEndian(d, track5 + 9, 2), 75u);
    const size_t track47 = net + 1281 + 47 * 11;
    EXPECT_EQ(BigEndian(d, track47 + 6, 2), 0xFFFFu); // unpatched: -1
    EXPECT_EQ(BigEndian(d, track47 + 9, 2), 20u);
}

TEST_F(SimRecorderTest, SongDumpFollowsTheSongSequence)
{
    sim.SetText(SimMap::kSong, 0, 0, "Song", 16);
    sim.SetValue(SimMap::kSong, 0, 16, 172800000);
    sim.SetValue(SimMap::kSong, 0, 24, 0x0FFFFFFF);
    sim.SetValue(SimMap::kSong, 0, 39, 48);
    sim.SetValue(SimMap::kTrack, 0, 10, 39);
    sim.SetValue(SimMap::kTrack, 0, 13, -63);
    // Sets the raw bytes, because the test is about a level on the wire that decodes to silence;
    // it appears in the dump as 8000, which is -32768 in 16 bits.
    sim.SetBytes(SimMap::kTrack, 0, 14, SimHex("78 76")); // below -905: silent
    sim.SetValue(SimMap::kTrack, 47, 24, 99);
    sim.SetValue(SimMap::kMarker, 99, 0, 1);
    sim.SetText(SimMap::kMarker, 99, 2, "Last", 16);
    sim.SetValue(SimMap::kMarker, 99, 18, 172799999);

    sim.Receive(Request(SimHex("20 14 00 00 00 00")));
    ExpectWellFormedPackets(wire, 0x14);
    DumpReader r;
    ASSERT_EQ(r.Feed(wire), DumpReader::Complete);
    const SimBytes& d = r.data;
    // 38 bytes of song values, 48 tracks of 11 bytes and 100 markers of 21 bytes: 38 + 528 + 2100
    // = 2666.
    ASSERT_EQ(d.size(), 2666u);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 4), "Song");
    EXPECT_EQ(BigEndian(d, 16, 4), 172800000u);
    EXPECT_EQ(BigEndian(d, 24, 4), 0x0FFFFFFFu);
    EXPECT_EQ(d[37], 48);
    const size_t tracks = 38;
    EXPECT_EQ(BigEndian(d, tracks, 2), 39u);
    EXPECT_EQ(d[tracks + 3], 0xC1);
    EXPECT_EQ(BigEndian(d, tracks + 4, 2), 0x8000u);
    EXPECT_EQ(BigEndian(d, tracks + 11 + 0, 2), 0xFFFFu); // track 1 unpatched
    EXPECT_EQ(d[tracks + 47 * 11 + 10], 99);
    // The order inside a marker differs from its addresses. The dump has the 4-byte time first,
    // then 16 name characters, then the in-use flag, while the address map has the flag at 0, the
    // name at 2 and the time at 18.
    const size_t marker99 = tracks + 48 * 11 + 99 * 21;
    EXPECT_EQ(BigEndian(d, marker99, 4), 172799999u);
    EXPECT_EQ(std::string(d.begin() + marker99 + 4, d.begin() + marker99 + 20), "Last            ");
    EXPECT_EQ(d[marker99 + 20], 1);
}

TEST_F(SimRecorderTest, SmallPacketsStillReassemble)
{
    // No group in the first packet and one group in each later one. The reader then meets a first
    // packet that is just a header and must not take it for a finished dump.
    sim.SetDumpGroups(0, 1);
    sim.SetText(SimMap::kSong, 0, 0, "Tiny packets", 16);
    sim.Receive(Request(SimHex("20 14 00 00 00 05")));
    ExpectWellFormedPackets(wire, 0x14);
    EXPECT_EQ(wire[0].size(), 13u + 16); // header only
    DumpReader r;
    ASSERT_EQ(r.Feed(wire), DumpReader::Complete);
    EXPECT_EQ(std::string(r.data.begin(), r.data.begin() + 12), "Tiny packets");
    // The header's number is the request's index.
    EXPECT_EQ(wire[0][11] << 7 | wire[0][12], 5);
}

TEST_F(SimRecorderTest, ConcurrentDumpsNeverInterleave)
{
    std::mutex wireMutex;
    // Two threads send here, so this sender replaces the unlocked one of SetUp before either
    // thread starts.
    sim.SetSender([&](const SimBytes& m) {
        std::lock_guard lock(wireMutex);
        wire.push_back(m);
    });
    // The smallest packets give each dump many, and with that many points at which the other
    // thread's dump could slip in.
    sim.SetDumpGroups(1, 1);
    auto ask = [&](uint8_t type) {
        for (int i = 0; i < 5; ++i)
            sim.Receive(Request(SimBytes{0x20, type, 0x00, 0x00, 0x00, 0x00}));
    };
    std::thread a(ask, 0x11), b(ask, 0x14);
    a.join();
    b.join();
    // The threads being done does not mean the unit is. Only when it is idle may wire be read
    // without the lock.
    ASSERT_TRUE(sim.WaitIdle(5000));
    // Every offset-0 packet starts a dump that then runs to completion.
    DumpReader r;
    int complete = 0;
    for (const SimBytes& m : wire) {
        const auto res = r.Feed({m});
        ASSERT_TRUE(res.has_value());
        ASSERT_NE(*res, DumpReader::Error);
        if (*res == DumpReader::Complete) {
            ++complete;
            // A new reader accepts nothing but an offset-0 packet next, so a stray packet after a
            // finished dump would be an Error.
            r = DumpReader();
        }
    }
    EXPECT_EQ(complete, 10);
}

// ---- faults ----

TEST_F(SimRecorderTest, SilentUnitHearsButNeverAnswers)
{
    SimFaults f;
    f.silent = true;
    sim.SetFaults(f);
    sim.Receive(SimHex(kIdentityRequest));
    sim.Receive(DataSet(SimHex("04 05 00 08 00 07")));
    EXPECT_TRUE(wire.empty());
    // Both messages are in the log, but the data set was not applied: the input patch still has
    // its power-on value.
    EXPECT_EQ(sim.ReceivedCount(), 2u);
    EXPECT_EQ(sim.Value(SimMap::kTrack, 5, 8), -1);
}

TEST_F(SimRecorderTest, ForeignDeviceAnswersOnlyTheIdentityRequest)
{
    SimFaults f;
    f.foreignIdentity = true;
    sim.SetFaults(f);
    sim.Receive(SimHex(kIdentityRequest));
    sim.Receive(SimHex(kNameRequest));
    sim.Receive(DataSet(SimHex("04 05 00 08 00 07")));
    // One reply for three messages: the name request and the data set bring neither an answer nor
    // an echo.
    ASSERT_EQ(wire.size(), 1u);
    // Another device's identity reply: 06 02 but not the unit's maker and model.
    EXPECT_EQ(wire[0].size(), 15u);
    EXPECT_EQ(SimHexString(SimBytes(wire[0].begin(), wire[0].begin() + 5)), "F0 7E 10 06 02");
    EXPECT_NE(wire[0][5], 0x41);
}

TEST_F(SimRecorderTest, IdentityWithoutNameReply)
{
    SimFaults f;
    f.noNameReply = true;
    sim.SetFaults(f);
    sim.Receive(SimHex(kIdentityRequest));
    sim.Receive(SimHex(kNameRequest));
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0][4], 0x02);
}

TEST_F(SimRecorderTest, LateRepliesWaitForTheClock)
{
    SimFaults f;
    f.replyDelayMs = 2500;
    sim.SetFaults(f);
    sim.Receive(SimHex(kIdentityRequest));
    // The delay runs for each reply from the moment its request came. The identity reply is due at
    // 2500 and the name reply, asked for at 1000, at 3500; so one is out at 1000 + 1499 + 1 and
    // the other 1000 later.
    sim.AdvanceClock(1000);
    sim.Receive(SimHex(kNameRequest));
    EXPECT_TRUE(wire.empty());
    EXPECT_EQ(sim.HeldCount(), 2u);
    sim.AdvanceClock(1499);
    EXPECT_TRUE(wire.empty());
    sim.AdvanceClock(1);
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0][1], 0x7E);
    sim.AdvanceClock(1000);
    ASSERT_EQ(wire.size(), 2u);
    EXPECT_EQ(wire[1][7], 0x70);

    // An outside clock, read when the reply is queued and when released.
    uint32_t now = 0xFFFFFF00u; // wraps around while held
    sim.SetClock([&] { return now; });
    sim.Receive(SimHex(kIdentityRequest));
    // FFFFFF00 + 2500 wraps to 2244 in 32 bits. A plain comparison of now with a due time would
    // release the reply too early, so the elapsed time has to be what counts.
    now += 2499;
    sim.ReleaseDue();
    EXPECT_EQ(wire.size(), 2u);
    now += 1;
    sim.ReleaseDue();
    EXPECT_EQ(wire.size(), 3u);
}

TEST_F(SimRecorderTest, DumpFaults)
{
    struct Case {
        SimDumpFault fault;
        std::optional<DumpReader::Result> result;
    };
    // More for a missing last packet means that the receiver sees no error and just waits.
    // Complete means that this reader has no objection: it checks neither the size of a message
    // nor whether it knows the type, so the switch below looks at what is special in those cases.
    const Case cases[] = {
        {SimDumpFault::OutOfOrder, DumpReader::Error},
        {SimDumpFault::ShortFirstPacket, DumpReader::Error},
        {SimDumpFault::MissingLastPacket, DumpReader::More},
        {SimDumpFault::Overlong, DumpReader::Error},
        {SimDumpFault::OversizedPacket, DumpReader::Complete},
        {SimDumpFault::UnknownType, DumpReader::Complete},
        {SimDumpFault::NoData, DumpReader::Complete},
        {SimDumpFault::ShortStream, DumpReader::Complete},
    };
    sim.SetText(SimMap::kProject, 0, 0, "Faulty", 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        SimFaults f;
        f.dumpFault = c.fault;
        sim.SetFaults(f);
        wire.clear();
        sim.Receive(Request(SimHex("20 11 00 00 00 00")));
        DumpReader r;
        const auto res = r.Feed(wire);
        EXPECT_EQ(res, c.result);
        switch (c.fault) {
        case SimDumpFault::OversizedPacket:
            ASSERT_EQ(wire.size(), 1u);
            EXPECT_GT(wire[0].size(), 512u);
            break;
        case SimDumpFault::UnknownType:
            EXPECT_EQ(r.type, 0x1F);
            break;
        case SimDumpFault::NoData:
            EXPECT_TRUE(r.noData);
            EXPECT_EQ(wire.size(), 1u);
            break;
        case SimDumpFault::ShortStream:
            // The header agrees with the short stream, so the dump is complete after 20 bytes: the
            // 16 name characters and the first 4-byte value.
            EXPECT_EQ(SimHexString(r.data), SimHexString(SimHex("46 61 75 6C 74 79 20 20 20 20 20 20 20 20 20 20 00 00 00 00")));
            break;
        default:
            break;
        }
    }

    // Misaligned: the first packet breaks the group boundary, so the bytes
    // come out wrong although every offset is right.
    sim.SetFaults({});
    // A good dump of the same unit state is needed for comparison, because the misaligned one may
    // pass the reader's checks.
    wire.clear();
    sim.Receive(Request(SimHex("20 11 00 00 00 00")));
    DumpReader good;
    ASSERT_EQ(good.Feed(wire), DumpReader::Complete);

    SimFaults f;
    f.dumpFault = SimDumpFault::MisalignedPacket;
    sim.SetFaults(f);
    wire.clear();
    sim.Receive(Request(SimHex("20 11 00 00 00 00")));
    const auto sets = DataSets(wire);
    ASSERT_GE(sets.size(), 2u);
    EXPECT_NE((sets[0].second.size() - 16) % 8, 0u);
    DumpReader bad;
    const auto res = bad.Feed(wire);
    // Either outcome counts. Wrong grouping may give too much or too little data, or the right
    // amount with the wrong bytes.
    EXPECT_TRUE(res != DumpReader::Complete || bad.data != good.data);
}

TEST_F(SimRecorderTest, MalformedBodies)
{
    struct Case {
        SimMalformed mode;
        const char* reply;
    };
    // The byte is dropped or added inside the body with F7 kept behind it, so these replies are
    // still well framed and just have the wrong length. NoEndByte leaves the body whole and takes
    // away the F7.
    const Case cases[] = {
        {SimMalformed::DropLastByte, "F0 7E 10 06 02 41 57 02 00 00 00 01 00 F7"},
        {SimMalformed::ExtraByte, "F0 7E 10 06 02 41 57 02 00 00 00 01 00 00 00 F7"},
        {SimMalformed::NoEndByte, "F0 7E 10 06 02 41 57 02 00 00 00 01 00 00"},
    };
    for (const Case& c : cases) {
        SimFaults f;
        f.malformed = c.mode;
        sim.SetFaults(f);
        wire.clear();
        sim.Receive(SimHex(kIdentityRequest));
        ASSERT_EQ(wire.size(), 1u);
        EXPECT_EQ(SimHexString(wire[0]), c.reply);
    }
    // A custom mangler for anything else.
    SimFaults f;
    // The function gets the whole framed message and changes it in place; index 2 is the device
    // ID.
    f.mangle = [](SimBytes& m) { m[2] = 0x55; };
    sim.SetFaults(f);
    wire.clear();
    sim.Receive(SimHex(kIdentityRequest));
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire[0][2], 0x55);
}

TEST_F(SimRecorderTest, UnpluggedUnitHearsAndSaysNothing)
{
    SimFaults f;
    f.replyDelayMs = 10;
    sim.SetFaults(f);
    sim.Receive(SimHex(kIdentityRequest));
    // The first reply is still held at this point. Moving the clock past its 10 ms must not send
    // it, and the request after that is not even logged, so the count stays at 1.
    sim.SetUnplugged(true);
    sim.AdvanceClock(100);
    sim.Receive(SimHex(kIdentityRequest));
    sim.SendDump(SimDump::kSystem);
    EXPECT_TRUE(wire.empty());
    EXPECT_EQ(sim.ReceivedCount(), 1u);
    sim.SetUnplugged(false);
    sim.SetFaults({});
    sim.Receive(SimHex(kIdentityRequest));
    // Exactly one message: the reply held before the unit was unplugged does not turn up later.
    EXPECT_EQ(wire.size(), 1u);
}

// ---- sending from inside the send path and from hooks ----

TEST_F(SimRecorderTest, SenderMayAnswerBackSynchronously)
{
    // A program that asks for the name as soon as the identity reply arrives.
    sim.SetSender([this](const SimBytes& m) {
        // Stored before the nested Receive, which sends the next message from inside this call;
        // otherwise wire would have the two in reverse. The test for 7E ends the recursion, since
        // the name reply has 41 in that place.
        wire.push_back(m);
        if (m.size() > 1 && m[1] == 0x7E)
            sim.Receive(SimHex(kNameRequest));
    });
    sim.Receive(SimHex(kIdentityRequest));
    ASSERT_EQ(wire.size(), 2u);
    EXPECT_EQ(wire[1][7], 0x70);
    EXPECT_EQ(sim.Sent(), wire);
}

class TransportSim : public SimRecorder {
public:
    std::vector<SimBytes> requests;

protected:
    void OnTransportRequest(const uint8_t* data, size_t n) override
    {
        // data holds what follows the address, so 01 02 03 and not 09 10 00 00.
        requests.emplace_back(data, data + n);
        // The recorder-state field changes and the unit reports it.
        if (uint8_t* p = MemoryAt(SimMap::kSystemTemp, 0, 66)) {
            *p = data[0] == 0x01 ? 1 : 0;
            // Writing through MemoryAt changes memory without telling the program. The report has
            // to be queued separately, and it leaves ahead of the data set sent below.
            QueueParameters(SimMap::kSystemTemp, 0, 66, 1);
        }
        SendDataSet(0x07, 0x00, 0x00, 0x43, {0x05}); // a public send from a hook goes out afterwards
    }
};

TEST(SimRecorderHooks, DerivedUnitAnswersTransportRequests)
{
    TransportSim sim;
    std::vector<SimBytes> wire;
    sim.SetSender([&](const SimBytes& m) { wire.push_back(m); });
    sim.Receive(DataSet(SimHex("09 10 00 00 01 02 03")));
    ASSERT_EQ(sim.requests.size(), 1u);
    EXPECT_EQ(SimHexString(sim.requests[0]), "01 02 03");
    ASSERT_EQ(wire.size(), 2u);
    // Position 66 is 42 in hex. DataSet builds the expected message with device ID 10, the ID
    // under which the unit sends.
    EXPECT_EQ(SimHexString(wire[0]), SimHexString(DataSet(SimHex("07 00 00 42 01"))));
    EXPECT_EQ(SimHexString(wire[1]), SimHexString(DataSet(SimHex("07 00 00 43 05"))));
}

// ---- on a virtual MIDI device ----

// The program's end of the wire: raw ports opened by device name.
class ProgramPorts {
public:
    ~ProgramPorts() { Close(); }

    static int FindIn(const std::string& name) { return Find(name, &midiInGetNumDevs, &midiInGetDevCapsA); }
    static int FindOut(const std::string& name) { return Find(name, &midiOutGetNumDevs, &midiOutGetDevCapsA); }

    bool Open(const std::string& inName, const std::string& outName)
    {
        // Both names are looked up before anything is opened, so a missing device leaves no port
        // half open.
        const int in = FindIn(inName), out = FindOut(outName);
        if (in < 0 || out < 0)
            return false;
        // this goes to the driver as the callback's instance value and the headers point into
        // m_bufs, so the object must stay where it is until Close.
        if (midiInOpen(&m_in, static_cast<UINT>(in), reinterpret_cast<DWORD_PTR>(&InProc),
                       reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
            return false;
        for (size_t i = 0; i < m_hdrs.size(); ++i) {
            m_hdrs[i] = MIDIHDR{};
            m_hdrs[i].lpData = m_bufs[i].data();
            m_hdrs[i].dwBufferLength = static_cast<DWORD>(m_bufs[i].size());
            midiInPrepareHeader(m_in, &m_hdrs[i], sizeof(MIDIHDR));
            // The buffers are all queued before midiInStart, so the first long message already
            // finds one to go into.
            midiInAddBuffer(m_in, &m_hdrs[i], sizeof(MIDIHDR));
        }
        midiInStart(m_in);
        return midiOutOpen(&m_out, static_cast<UINT>(out), 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR;
    }

    void Close()
    {
        // Has to come before midiInReset, which hands every queued buffer back through InProc.
        // With the flag set the callback does not queue them again, and they can be unprepared and
        // the port closed. The flag is not cleared again, so opening anew takes a new object.
        m_closing = true;
        if (m_out) {
            midiOutClose(m_out);
            m_out = nullptr;
        }
        if (m_in) {
            midiInReset(m_in);
            for (MIDIHDR& h : m_hdrs)
                midiInUnprepareHeader(m_in, &h, sizeof(MIDIHDR));
            midiInClose(m_in);
            m_in = nullptr;
        }
    }

    // Sends one System Exclusive message and waits until it is gone.
    MMRESULT Send(const SimBytes& msg)
    {
        // The driver's header wants a writable char pointer, so the message is copied. Copy and
        // header live on this stack frame and must be out of the driver's hands before the return.
        std::vector<char> data(msg.begin(), msg.end());
        MIDIHDR h{};
        h.lpData = data.data();
        h.dwBufferLength = static_cast<DWORD>(data.size());
        midiOutPrepareHeader(m_out, &h, sizeof h);
        const MMRESULT r = midiOutLongMsg(m_out, &h, sizeof h);
        // A refused message was never queued, so there is nothing to wait for. Otherwise the done
        // flag is read atomically, because the driver sets it on its own thread.
        if (r == MMSYSERR_NOERROR) {
            VirtualMidiDevice::WaitIdle(10000);
            EXPECT_TRUE(std::atomic_ref<DWORD>(h.dwFlags).load(std::memory_order_acquire) & MHDR_DONE);
        }
        // Reset makes the driver give back a buffer it might still hold after a wait that ran out;
        // unpreparing a queued header would fail.
        midiOutReset(m_out);
        midiOutUnprepareHeader(m_out, &h, sizeof h);
        return r;
    }

    std::vector<SimBytes> Got()
    {
        // Returns a copy under the lock, since InProc may add a message on the driver's thread at
        // any time.
        std::lock_guard lock(m_mutex);
        return m_got;
    }
    void ClearGot()
    {
        std::lock_guard lock(m_mutex);
        m_got.clear();
    }

private:
    // The index of the device of that name in one direction's list, or -1.
    template <class Caps>
    static int Find(const std::string& name, UINT (*count)(), MMRESULT (*getCaps)(UINT_PTR, Caps*, UINT))
    {
        // The function pointers let one search serve both directions. The index is valid only for
        // the current device list, so Open looks it up anew each time.
        for (UINT i = 0; i < count(); ++i) {
            Caps caps{};
            if (getCaps(i, &caps, sizeof caps) == MMSYSERR_NOERROR && name == caps.szPname)
                return static_cast<int>(i);
        }
        return -1;
    }

    static void CALLBACK InProc(HMIDIIN h, UINT msg, DWORD_PTR inst, DWORD_PTR p1, DWORD_PTR)
    {
        auto* self = reinterpret_cast<ProgramPorts*>(inst);
        // Open, close and short messages arrive here as well and are ignored, as are the buffers
        // that Close gets back.
        if (msg != MIM_LONGDATA || self->m_closing)
            return;
        auto* hdr = reinterpret_cast<MIDIHDR*>(p1);
        const DWORD n = std::atomic_ref<DWORD>(hdr->dwBytesRecorded).load();
        SimBytes bytes;
        for (DWORD i = 0; i < n; ++i)
            bytes.push_back(static_cast<uint8_t>(std::atomic_ref<char>(hdr->lpData[i]).load(std::memory_order_relaxed)));
        {
            std::lock_guard lock(self->m_mutex);
            self->m_got.push_back(std::move(bytes));
        }
        // The bytes were copied first, because the driver may fill the buffer again as soon as it
        // is queued. The list's lock is released by now, so it is not held during the driver call.
        midiInAddBuffer(h, hdr, sizeof(MIDIHDR));
    }

    HMIDIIN m_in = nullptr;
    HMIDIOUT m_out = nullptr;
    std::atomic<bool> m_closing{false};
    std::array<MIDIHDR, 8> m_hdrs{};
    // 512 bytes for each buffer is the limit that the unit's packets are measured against in
    // DataSets.
    std::array<std::array<char, 512>, 8> m_bufs{};
    std::mutex m_mutex;
    std::vector<SimBytes> m_got;
};

class SimDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ports exist only once the device is plugged in, and Open finds them by name, so the
        // order matters.
        ASSERT_TRUE(device.Plug());
        ASSERT_TRUE(program.Open(SimRecorderDevice::kInName, SimRecorderDevice::kOutName));
    }
    // Everything sent has arrived at both ends.
    void Settle() { ASSERT_TRUE(VirtualMidiDevice::WaitIdle(10000)); }

    // Destruction runs in reverse: program closes its ports first, then the device goes, and last
    // the unit that the device refers to.
    SimRecorder unit;
    SimRecorderDevice device{unit};
    ProgramPorts program;
};

TEST_F(SimDeviceTest, AnswersTheProgramOnItsPairedPorts)
{
    // The input's name, " IN" turned into " OUT", names the output.
    const std::string in = SimRecorderDevice::kInName;
    EXPECT_NE(in.find("Auren MIDI"), std::string::npos);
    EXPECT_EQ(in.substr(0, in.size() - 3) + " OUT", SimRecorderDevice::kOutName);

    const SimBytes identity = SimHex(kIdentityRequest);
    const SimBytes name = SimHex(kNameRequest);
    const SimBytes patch = SimHex("F0 41 10 00 00 57 12 04 05 00 08 00 07 68 F7");
    for (const SimBytes& m : {identity, name, patch})
        ASSERT_EQ(program.Send(m), MMSYSERR_NOERROR);
    Settle();
    const auto got = program.Got();
    // Four messages for three requests, because the patch brings both its echo and the edit
    // report. The unit's own log has just the three that came in.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(SimHexString(got[0]), "F0 7E 10 06 02 41 57 02 00 00 00 01 00 00 F7");
    EXPECT_EQ(SimHexString(got[1]), "F0 41 10 00 00 57 12 70 00 00 48 4F 53 54 52 45 4C 31 3E F7");
    EXPECT_EQ(got[2], patch);
    EXPECT_EQ(SimHexString(got[3]), kEditedReport);
    const auto received = unit.Received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].bytes, identity);
    EXPECT_EQ(received[1].bytes, name);
    EXPECT_EQ(received[2].bytes, patch);
}

TEST_F(SimDeviceTest, DumpPacketsArriveOneMessagePerInputBuffer)
{
    unit.SetText(SimMap::kSong, 0, 0, "Over the wire", 16);
    unit.SetValue(SimMap::kMarker, 42, 18, 4800);
    ASSERT_EQ(program.Send(Request(SimHex("20 14 00 00 00 00"))), MMSYSERR_NOERROR);
    Settle();
    const auto got = program.Got();
    // Equal lists mean that each message sent arrived whole in one buffer: a split or joined
    // message would change the number of entries.
    EXPECT_EQ(got, unit.Sent());
    ExpectWellFormedPackets(got, 0x14);
    DumpReader r;
    ASSERT_EQ(r.Feed(got), DumpReader::Complete);
    ASSERT_EQ(r.data.size(), 2666u);
    EXPECT_EQ(std::string(r.data.begin(), r.data.begin() + 13), "Over the wire");
    // Marker 42 starts at 38 + 528 + 882 = 1448 with its time, so no further offset is added.
    EXPECT_EQ(BigEndian(r.data, 38 + 48 * 11 + 42 * 21, 4), 4800u);
}

TEST_F(SimDeviceTest, LateRepliesFollowTheTestClock)
{
    // The destructor switches back to the real clock even when an ASSERT leaves the test early;
    // the setting is global and would otherwise reach later tests.
    struct TestClock {
        TestClock() { PlatformUseTestClock(true); }
        ~TestClock() { PlatformUseTestClock(false); }
    } clock;
    SimFaults f;
    f.replyDelayMs = 2000;
    unit.SetFaults(f);
    ASSERT_EQ(program.Send(SimHex(kIdentityRequest)), MMSYSERR_NOERROR);
    // The driver counts as idle although the unit still holds a reply, so this wait ends and the
    // empty list shows a reply held back, not one under way.
    Settle();
    EXPECT_TRUE(program.Got().empty());
    PlatformAdvanceClock(1999);
    Settle();
    EXPECT_TRUE(program.Got().empty());
    PlatformAdvanceClock(1);
    Settle();
    EXPECT_EQ(program.Got().size(), 1u);
}

TEST_F(SimDeviceTest, UnpluggingTakesThePortsAway)
{
    device.Unplug();
    EXPECT_EQ(ProgramPorts::FindIn(SimRecorderDevice::kInName), -1);
    EXPECT_EQ(ProgramPorts::FindOut(SimRecorderDevice::kOutName), -1);
    // The result is not checked: what matters is that the message does not reach the unit, which
    // the count of 0 below shows.
    program.Send(SimHex(kIdentityRequest));
    unit.SendDump(SimDump::kSystem);
    Settle();
    EXPECT_TRUE(program.Got().empty());
    EXPECT_EQ(unit.ReceivedCount(), 0u);

    // Plugged in again it is found under the same names.
    program.Close();
    ASSERT_TRUE(device.Plug());
    ProgramPorts again;
    ASSERT_TRUE(again.Open(SimRecorderDevice::kInName, SimRecorderDevice::kOutName));
    ASSERT_EQ(again.Send(SimHex(kIdentityRequest)), MMSYSERR_NOERROR);
    Settle();
    EXPECT_EQ(again.Got().size(), 1u);
}

} // namespace
