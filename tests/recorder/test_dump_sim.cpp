// Dumps sent by the simulated unit, reassembled and decoded by the program's own dump code.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "midi/LMidiDevice.h"
#include "midi/LMidiPortInput.h"
#include "recorder/LibMsgParser.h"
#include "recorder/MidiExGetter.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/recorder/msg_test_util.h"
#include "tests/recorder/prm_test_util.h"
#include "tests/support/SimDump.h"
#include "tests/support/SimRecorder.h"
#include "tests/support/SimRecorderDevice.h"

using namespace msgtest;

namespace {

// Any type other than the system and project dumps gets the song sequence, so callers should pass
// one of the types in kTypes.
std::unique_ptr<CLibIDMaker> MakerOf(int type)
{
    switch (type) {
    case LIBMSG_SYSTEM: return std::make_unique<CLibIDMakerSystem>();
    case LIBMSG_PRJ_PRM: return std::make_unique<CLibIDMakerProjPrm>();
    default: return std::make_unique<CLibIDMakerSongPrm>();
    }
}

// One step of a dump: the program's identifier and descriptor beside the area, index and position
// under which the simulated unit holds the same value. desc is the pointer the maker returned and
// is not freed here.
struct Item {
    PrmID id;
    const _prm_desc* desc;
    int area, index, position;
};

// The program's sequence of a dump type, with each identifier's place in the unit's memory.
std::vector<Item> ProgramSequence(int type)
{
    std::vector<Item> items;
    auto maker = MakerOf(type);
    PrmID id;
    while (const _prm_desc* d = maker->Next(&id)) {
        std::uint32_t address = 0;
        int coding = 0;
        // The identifier is translated to its address, whose parts locate the value in the unit. A
        // missing address fails the test but the walk goes on, since ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_GT(GetPrmExAddress(id, &address, &coding), 0) << std::hex << id;
        items.push_back({id, d, ExAddressArea(address), ExAddressIndex(address), ExAddressPosition(address)});
    }
    return items;
}

constexpr int kTypes[] = {LIBMSG_SYSTEM, LIBMSG_PRJ_PRM, LIBMSG_SONG_PRM};

TEST(DumpSim, ProgramAndUnitWalkTheSameSequence)
{
    for (int type : kTypes) {
        SCOPED_TRACE(type);
        const auto ours = ProgramSequence(type);
        const auto unit = SimDump::Sequence(static_cast<uint8_t>(type));
        // The sizes must agree before the loop, which indexes unit by the length of ours. Equal
        // order and widths then mean that both sides cut the byte stream at the same places.
        ASSERT_EQ(ours.size(), unit.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            ASSERT_EQ(ours[i].area, unit[i].area) << i;
            ASSERT_EQ(ours[i].index, unit[i].index) << i;
            ASSERT_EQ(ours[i].position, unit[i].position) << i;
            ASSERT_EQ(LibValueWidth(ours[i].desc->nType), unit[i].width) << i;
        }
    }
}

// A test fills the unit, lets it send a dump, reassembles and runs it, then compares the model
// with the unit. The sender appends the unit's messages to wire, which has to be cleared before
// another dump is sent, or Reassemble would take in the old packets again.
class DumpFromSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        rx = std::make_unique<CCurPrmRW>(model.Areas());
        sim.SetSender([this](const SimBytes& m) { wire.push_back(m); });
    }

    // Random values within each block's range into the unit's memory.
    void FillUnit(int type, unsigned seed)
    {
        std::mt19937 rng(seed);
        for (const Item& it : ProgramSequence(type)) {
            // Both ends of the range are included, and the seed makes the values repeatable.
            std::uniform_int_distribution<int> pick(it.desc->nMin, it.desc->nMax);
            sim.SetValue(it.area, it.index, it.position, pick(rng));
        }
    }

    // Every dump packet the unit sent, through a receiver over the private model.
    std::unique_ptr<CLibMsgParserHelm> Reassemble()
    {
        // The receiver lives for one call, so an unfinished dump disappears on return and cannot
        // join up with the next one.
        CLibMsgReceiver receiver(model.Areas(), rx.get());
        std::unique_ptr<CLibMsgParserHelm> done;
        for (const SimBytes& m : wire) {
            // F0 41 dev 00 00 57 12 20 T a2 a3 data sum F7
            if (m.size() < 13 || m[1] != 0x41 || m[6] != 0x12 || m[7] != 0x20)
                continue;
            // The address is bytes 7 to 10 and the data starts at 11. The 13 subtracted below is
            // those first 11 bytes plus the checksum and F7; the size check above keeps the length
            // from going negative.
            const std::uint32_t address = PackExAddress(m[7], m[8], m[9], m[10]);
            auto p = receiver.AddPacket(address, m.data() + 11, static_cast<int>(m.size() - 13));
            if (p)
                done = std::move(p);
        }
        // A later packet that completes nothing does not erase a finished parser. Null here means
        // that no dump was completed.
        return done;
    }

    // What the unit holds, as the model stores a value of the block's type.
    int32_t UnitValue(const Item& it) const
    {
        // PrmSetValue converts the unit's number by the block's type into this scratch variable,
        // and the value it returns is what the model is compared with.
        std::int32_t storage = 0;
        return PrmSetValue(it.desc->nType, &storage, sim.Value(it.area, it.index, it.position));
    }

    void ExpectModelEqualsUnit(int type)
    {
        // Mismatches are all counted, but only the first five are printed, which keeps the output
        // readable when a long dump is shifted.
        int mismatches = 0;
        for (const Item& it : ProgramSequence(type)) {
            const int got = RcdrModelGet(model.Areas(), it.id);
            if (got != UnitValue(it) && ++mismatches <= 5)
                ADD_FAILURE() << std::hex << "id " << it.id << std::dec << ": " << got << " != " << UnitValue(it);
        }
        EXPECT_EQ(mismatches, 0);
    }

    prmtest::Model model;
    std::unique_ptr<CCurPrmRW> rx;
    SimRecorder sim;
    std::vector<SimBytes> wire;
    RecordingMainWnd wnd;
};

TEST_F(DumpFromSim, SystemProjectAndSongDumpsFillTheModelExactly)
{
    // The seed differs for each type. Model and unit keep what earlier rounds put there, and a
    // type is compared right after its own dump has run.
    unsigned seed = 11;
    for (int type : kTypes) {
        SCOPED_TRACE(type);
        FillUnit(type, seed++);
        wire.clear();
        sim.SendDump(static_cast<uint8_t>(type));
        auto done = Reassemble();
        ASSERT_TRUE(done);
        EXPECT_EQ(done->GetType(), type);
        done->Run();
        ExpectModelEqualsUnit(type);
    }
}

TEST_F(DumpFromSim, PacketSizesDoNotMatter)
{
    FillUnit(LIBMSG_SONG_PRM, 5);
    // Sets how many groups go into a packet; the decoded song must not depend on where the stream
    // is cut.
    sim.SetDumpGroups(1, 3);
    sim.SendDump(LIBMSG_SONG_PRM);
    auto done = Reassemble();
    ASSERT_TRUE(done);
    done->Run();
    ExpectModelEqualsUnit(LIBMSG_SONG_PRM);
}

TEST_F(DumpFromSim, FaultyDumpsChangeNothing)
{
    const SimDumpFault faults[] = {SimDumpFault::OutOfOrder, SimDumpFault::ShortFirstPacket, SimDumpFault::Overlong,
                                   SimDumpFault::MissingLastPacket};
    FillUnit(LIBMSG_PRJ_PRM, 3);
    for (SimDumpFault f : faults) {
        // A new SimFaults for each round, so one fault does not carry over into the next.
        SimFaults sf;
        sf.dumpFault = f;
        sim.SetFaults(sf);
        wire.clear();
        sim.SendDump(LIBMSG_PRJ_PRM);
        // None of these dumps may complete: without a parser there is nothing to run, and so
        // nothing that writes to the model.
        EXPECT_EQ(Reassemble(), nullptr) << static_cast<int>(f);
    }
    EXPECT_EQ(RcdrModelGet(model.Areas(), PRMID_PRJ_NAME), 32);  // still the default
}

TEST_F(DumpFromSim, ShortStreamNoDataAndUnknownType)
{
    FillUnit(LIBMSG_SYSTEM, 4);
    SimFaults sf;
    sf.dumpFault = SimDumpFault::ShortStream;
    // The system dump's values are one byte each, so 20 bytes fill items 0 to 19 and the loop
    // below can compare by item number; the remaining items must read 0.
    sf.shortStreamBytes = 20;
    sim.SetFaults(sf);
    sim.SendDump(LIBMSG_SYSTEM);
    auto done = Reassemble();
    ASSERT_TRUE(done);
    done->Run();
    const auto items = ProgramSequence(LIBMSG_SYSTEM);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(RcdrModelGet(model.Areas(), items[i].id), i < 20 ? UnitValue(items[i]) : 0) << i;

    // Back to the defaults, because the zeros left by the short dump would hide whether the next
    // two dumps leave the area alone.
    ResetSysArea(model.system.get());
    for (SimDumpFault f : {SimDumpFault::NoData, SimDumpFault::UnknownType}) {
        sf.dumpFault = f;
        sim.SetFaults(sf);
        wire.clear();
        sim.SendDump(LIBMSG_SYSTEM);
        // Both dumps complete and give a parser, yet running it must leave the defaults, 32 and 6,
        // in place.
        done = Reassemble();
        ASSERT_TRUE(done) << static_cast<int>(f);
        done->Run();
    }
    EXPECT_EQ(RcdrModelGet(model.Areas(), MakeSysID(14, 0)), 32);
    EXPECT_EQ(RcdrModelGet(model.Areas(), MakeSysID(0)), 6);
}

// The unit on a virtual MIDI device: its dump crosses the input port and the MIDI-in thread, and the
// list worker decodes it into the program's model.
TEST(DumpSimDevice, ProjectDumpOverTheInputPortFillsTheModel)
{
    SimRecorder unit;
    std::mt19937 rng(21);
    const auto items = ProgramSequence(LIBMSG_PRJ_PRM);
    for (const Item& it : items)
        unit.SetValue(it.area, it.index, it.position, std::uniform_int_distribution<int>(it.desc->nMin, it.desc->nMax)(rng));

    SimRecorderDevice device(unit);
    ASSERT_TRUE(device.Plug("msg dump unit IN", "msg dump unit OUT"));
    // The device list has to be read again after Plug, so that Find can see the new port.
    GetMidiInDevices().Refresh();
    CMidiHandlerOstrel handler;
    LMidiPortInput port(128);
    // The handler is set before the port opens, so it is in place when the first message arrives.
    port.SetHandler(&handler, -1);
    ASSERT_TRUE(port.Open(GetMidiInDevices().Find("msg dump unit IN")));
    {
        // The worker has to exist before the dump is sent: with no worker running, a finished dump
        // is deleted instead of decoded.
        ListWorkerScope worker;
        unit.SendDump(LIBMSG_PRJ_PRM);
        // First the virtual device must finish delivering, then the worker must finish its task.
        // The worker's scope ends before the model is read below.
        ASSERT_TRUE(VirtualMidiDevice::WaitIdle());
        ASSERT_TRUE(worker.WaitTasks(1));
    }
    port.Close();
    device.Unplug();

    int mismatches = 0;
    for (const Item& it : items) {
        std::int32_t storage = 0;
        const int want = PrmSetValue(it.desc->nType, &storage, unit.Value(it.area, it.index, it.position));
        if (RcdrModelGet(RcdrModelAreas(), it.id) != want)
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    // The dump went into the program's own model, so its project area is reset for the tests that
    // follow.
    ResetPrjArea(&RcdrPrjArea);
}

}  // namespace
