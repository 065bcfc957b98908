// Reassembly of dump packets: the header, the 7-of-8 packing, continuation and the failures.
#include <gtest/gtest.h>

#include <random>

#include "recorder/LibMsgParser.h"
#include "tests/recorder/msg_test_util.h"

using namespace msgtest;

namespace {

// A fixed seed gives the same bytes on every run, so a failure can be repeated. The cast keeps the
// low 8 bits of each number, so bytes with the top bit set occur too, and those are what the
// packing has to carry separately.
Bytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}

// Copies the bytes out, so the result stays valid after the parser is gone. A parser without a
// buffer gives an empty vector.
Bytes Contents(const CLibMsgParserGen& p)
{
    const CLibMsgRxBuf* b = p.GetBuffer();
    return b ? Bytes(b->GetData(), b->GetData() + b->GetLength()) : Bytes();
}

TEST(DumpReassembly, UnpackedLengthOfThePackedLength)
{
    // A full group of 8 gives 7 bytes, and a shorter last group gives one less than its size: 54
    // is 6 groups and 6 bytes, so 42 + 5 = 47. A last group of one byte adds nothing, which is why
    // 8 and 9 both give 7.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0}, {1, 0}, {2, 1}, {7, 6}, {8, 7}, {9, 7}, {10, 8}, {16, 14}, {17, 14}, {18, 15}, {54, 47},
    };
    for (auto [packed, unpacked] : cases)
        EXPECT_EQ(LibUnpackedLength(packed), unpacked) << packed;
}

TEST(DumpReassembly, GroupsUnpackSevenOfEightAndShortLastGroups)
{
    // The three calls below append to this one buffer: 7 bytes, then 2, then none.
    CLibMsgRxBuf buf(16);
    // A full group: bit 6 of the last byte is the first byte's top bit, bit 0 the seventh's.
    const Bytes full = Hex("01 02 03 04 05 06 07 41");
    ASSERT_TRUE(UnpackDumpGroups(buf, full.data(), 8));
    // A last group of 3: two bytes, top bits from bits 6 and 5.
    const Bytes three = Hex("11 12 20");
    ASSERT_TRUE(UnpackDumpGroups(buf, three.data(), 3));
    // A last group of 1 carries nothing.
    const Bytes one = Hex("7F");
    ASSERT_TRUE(UnpackDumpGroups(buf, one.data(), 1));
    // 0x41 has bits 6 and 0 set, so 01 becomes 81 and 07 becomes 87. 0x20 has just bit 5 set, so
    // 11 stays as it is and 12 becomes 92.
    EXPECT_EQ(HexOf(buf.GetData(), buf.GetLength()), "81 02 03 04 05 06 87 11 92");

    // Bytes past the capacity fail the packet.
    CLibMsgRxBuf small(2);
    const Bytes four = Hex("01 02 03 00");
    EXPECT_FALSE(UnpackDumpGroups(small, four.data(), 4));
    // The group holds three bytes and two fit: those are kept, and the caller learns of the
    // overflow from the return value.
    EXPECT_EQ(small.GetLength(), 2u);
}

TEST(DumpReassembly, PayloadsOfEveryShapeComeBackWhole)
{
    // The small sizes lie on and around multiples of 7, where the last group changes between full
    // and short; 47 and 1850 are the lengths of a system and a project dump.
    for (size_t n : {size_t(1), size_t(6), size_t(7), size_t(8), size_t(13), size_t(14), size_t(47), size_t(1850)}) {
        SCOPED_TRACE(n);
        const Bytes payload = RandomBytes(n, static_cast<unsigned>(n));
        const auto packets = DumpPackets(payload, 2, 3);
        CLibMsgReceiver receiver;
        std::unique_ptr<CLibMsgParserHelm> done;
        std::uint32_t offset = 0;
        for (size_t i = 0; i < packets.size(); ++i) {
            done = receiver.AddPacket(DumpAddress(0x10, offset), packets[i].data(), static_cast<int>(packets[i].size()));
            offset += static_cast<std::uint32_t>(packets[i].size());
            // The parser must come back with the last packet and no sooner. done is overwritten on
            // each turn, so a parser returned too early has to be caught here.
            EXPECT_EQ(done != nullptr, i + 1 == packets.size()) << "packet " << i;
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(done->GetType(), 0x10);
        EXPECT_EQ(done->GetNumber(), 0x123);
        EXPECT_EQ(done->GetHeaderValue(), 1);
        EXPECT_EQ(done->GetUnpackedLength(), n);
        EXPECT_EQ(Contents(*done), payload);
        EXPECT_EQ(receiver.GetParser(), nullptr);  // handed over
    }
}

TEST(DumpReassembly, HeaderCountsAsPacketDataForTheOffsets)
{
    const Bytes payload = RandomBytes(30, 3);
    auto packets = DumpPackets(payload, 1, 1);
    ASSERT_GE(packets.size(), 3u);
    CLibMsgParserBase parser;
    EXPECT_EQ(parser.AddPacket(0x11, 0, packets[0].data(), static_cast<int>(packets[0].size()), 0),
              CLibMsgParserBase::ADD_MORE);
    // The 16 header bytes and one group of 8 make 24, the offset at which the next packet must
    // start. Offset 8 counts the group alone, and the mismatch drops the dump.
    EXPECT_EQ(parser.GetReceived(), 16u + 8u);
    // The offset without the header is wrong.
    EXPECT_EQ(parser.AddPacket(0x11, 8, packets[1].data(), 8, 0), CLibMsgParserBase::ADD_ERROR);
    EXPECT_EQ(parser.GetType(), LIBMSG_TYPE_NONE);
}

TEST(DumpReassembly, AfterAFailedPacketLaterPacketsFailUntilANewFirstPacket)
{
    const Bytes payload = RandomBytes(100, 5);
    const auto packets = DumpPackets(payload, 2, 2);
    ASSERT_GE(packets.size(), 5u);
    // offsets[i] is where packet i starts, the sum of the sizes before it with the header
    // included.
    std::vector<std::uint32_t> offsets{0};
    for (const Bytes& p : packets)
        offsets.push_back(offsets.back() + static_cast<std::uint32_t>(p.size()));

    CLibMsgReceiver receiver;
    auto add = [&](size_t i, int type = 0x14) {
        return receiver.AddPacket(DumpAddress(type, offsets[i]), packets[i].data(), static_cast<int>(packets[i].size()));
    };
    EXPECT_FALSE(add(0));
    EXPECT_FALSE(add(2));  // out of order: fails
    // The receiver keeps the failed parser with its type cleared, so later packets find no dump to
    // continue.
    ASSERT_NE(receiver.GetParser(), nullptr);
    EXPECT_EQ(receiver.GetParser()->GetType(), LIBMSG_TYPE_NONE);
    // The loop starts at 1 because packet 0 has offset 0 and would begin a new dump.
    for (size_t i = 1; i < packets.size(); ++i)
        EXPECT_FALSE(add(i)) << i;  // even in order now

    // A restart at offset 0 starts the dump afresh.
    std::unique_ptr<CLibMsgParserHelm> done;
    for (size_t i = 0; i < packets.size(); ++i)
        done = add(i);
    ASSERT_TRUE(done);
    EXPECT_EQ(Contents(*done), payload);

    // Another type in a later packet, a packet under two bytes, no first packet at all.
    EXPECT_FALSE(add(0));
    EXPECT_FALSE(add(1, 0x11));
    EXPECT_FALSE(add(2));
    EXPECT_FALSE(add(0));
    EXPECT_FALSE(receiver.AddPacket(DumpAddress(0x14, offsets[1]), packets[1].data(), 1));
    // The failure has also let go of the partly filled buffer.
    EXPECT_EQ(receiver.GetParser()->GetBuffer(), nullptr);
    CLibMsgReceiver fresh;
    EXPECT_FALSE(fresh.AddPacket(DumpAddress(0x14, offsets[1]), packets[1].data(), 8));
    // Without a first packet the receiver does not even create a parser.
    EXPECT_EQ(fresh.GetParser(), nullptr);
}

TEST(DumpReassembly, ANewFirstPacketDiscardsAnUnfinishedDump)
{
    const Bytes first = RandomBytes(40, 7), second = RandomBytes(20, 8);
    CLibMsgReceiver receiver;
    // Only the first packet is fed, so the dump of type 0x11 is still open when the next one
    // begins at offset 0.
    EXPECT_FALSE(FeedDump(receiver, 0x11, {DumpPackets(first, 1, 1)[0]}));
    auto done = FeedDump(receiver, 0x10, DumpPackets(second, 1, 1));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->GetType(), 0x10);
    EXPECT_EQ(Contents(*done), second);
}

TEST(DumpReassembly, NoDataDumpCompletesAtOnceWithoutABuffer)
{
    CLibMsgReceiver receiver;
    auto done = FeedDump(receiver, 0x10, DumpPackets({}, 0, 1, true));
    ASSERT_TRUE(done);
    // The parser is handed over all the same, so Run has to cope with a null buffer.
    EXPECT_EQ(done->GetBuffer(), nullptr);
    done->Run();  // nothing to run
}

TEST(DumpReassembly, ShortFirstPacketsAndOversizedLengthsAreRejected)
{
    CLibMsgParserBase parser;
    // The header is 16 bytes long and announces 16 packed bytes. With 15 of its bytes the packet
    // fails; with the whole header and no data yet, the dump waits for more.
    const Bytes header = SimDump::Header(0, 1, 16);
    EXPECT_EQ(parser.AddPacket(0x10, 0, header.data(), 15, 0), CLibMsgParserBase::ADD_ERROR);
    EXPECT_EQ(parser.AddPacket(0x10, 0, header.data(), 16, 0), CLibMsgParserBase::ADD_MORE);

    // The largest length a dump can carry is taken; one more, or a wild one, drops the dump unallocated.
    Bytes big = SimDump::Header(0, 1, LIBMSG_MAX_PACKED_LENGTH);
    EXPECT_EQ(parser.AddPacket(0x11, 0, big.data(), 16, 0), CLibMsgParserBase::ADD_MORE);
    // 14757 is 2108 * 7 + 1, the yield of 2108 full groups and a last group of 2 bytes.
    EXPECT_EQ(parser.GetUnpackedLength(), 14757u);
    // The length comes straight from the packet, so it must be checked before it sizes a buffer.
    // 0xFFFFFFFF would ask for gigabytes, and it wraps around in 32 bits if anything is added to
    // it.
    for (std::uint32_t length : {LIBMSG_MAX_PACKED_LENGTH + 1, 0x00FFFFFFu, 0xFFFFFFFFu}) {
        big = SimDump::Header(0, 1, length);
        EXPECT_EQ(parser.AddPacket(0x11, 0, big.data(), 16, 0), CLibMsgParserBase::ADD_ERROR) << length;
        EXPECT_EQ(parser.GetBuffer(), nullptr);
    }

    // More payload than the header announced.
    Bytes packet = SimDump::Header(0, 1, 16);
    // The 16 announced bytes unpack to 14, while 21 bytes pack into three full groups, so the
    // third group has no room.
    const Bytes packed = SimDump::Pack(RandomBytes(21, 9));
    packet.insert(packet.end(), packed.begin(), packed.end());
    EXPECT_EQ(parser.AddPacket(0x11, 0, packet.data(), static_cast<int>(packet.size()), 0),
              CLibMsgParserBase::ADD_ERROR);
}

TEST(DumpReassembly, AbortDropsOnlyADumpOfThatType)
{
    CLibMsgParserBase parser;
    const auto packets = DumpPackets(RandomBytes(30, 1), 1, 1);
    ASSERT_EQ(parser.AddPacket(0x14, 0, packets[0].data(), static_cast<int>(packets[0].size()), 0),
              CLibMsgParserBase::ADD_MORE);
    // The open dump has type 0x14, so an abort for 0x10 must leave it running; the matching abort
    // clears the type and the buffer.
    parser.Abort(0x10);
    EXPECT_EQ(parser.GetType(), 0x14);
    parser.Abort(0x14);
    EXPECT_EQ(parser.GetType(), LIBMSG_TYPE_NONE);
    EXPECT_EQ(parser.GetBuffer(), nullptr);
}

}  // namespace
