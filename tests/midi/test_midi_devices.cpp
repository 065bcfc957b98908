// Device lists: refresh with open ports, unplugging, input/output pairing,
// and refreshes racing with ports opened and closed on other threads.
#include "midi/LMidiDevice.h"
#include "midi/LMidiPortInput.h"
#include "midi/LMidiPortOutput.h"
#include "tests/midi/test_midi_input_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace miditest;

namespace {

// ---------------------------------------------------------------- a scripted system

// A device list over a scripted table of names instead of the system;
// "" stands for an index whose capabilities cannot be read.
std::vector<std::string> g_system;
int g_deleted = 0;

class FakeDevice : public LMidiDevice {
public:
    ~FakeDevice() override { ++g_deleted; }
    void SetIndex(LONG index) override
    {
        LMidiDevice::SetIndex(index);
        m_name.Assign(g_system.at(static_cast<size_t>(index)).c_str());
    }
};

class FakeDevices : public LMidiDevices {
public:
    UINT GetCount() const override { return static_cast<UINT>(g_system.size()); }
    bool GetDeviceName(UINT index, LVariString& name) const override
    {
        if (g_system.at(index).empty())
            return false;
        name.Assign(g_system[index].c_str());
        return true;
    }
    LMidiDevice* NewDevice() const override { return new FakeDevice; }
};

class DeviceRefresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_system.clear();
        g_deleted = 0;
    }
    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetListedCount(); ++i) {
            LMidiDevice* d = list.GetAt(i);
            names.push_back(d->GetName().GetText());
            EXPECT_EQ(d->GetIndex(), i) << "listed in index order";
        }
        return names;
    }

    FakeDevices list;
};

TEST_F(DeviceRefresh, OpenPortKeepsItsDeviceObjectWhileTheNameIsPresent)
{
    g_system = {"A", "B", "C"};
    list.Refresh();
    ASSERT_EQ(Listed(), (std::vector<std::string>{"A", "B", "C"}));
    LMidiDevice* b = list.Find("B");
    LMidiPort port;
    ASSERT_TRUE(port.Open(b));

    g_system = {"B", "C"};   // A went, so B moved to index 0
    list.Refresh();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(list.Find("B"), b);
    EXPECT_EQ(port.GetDevice(), b);
    EXPECT_EQ(b->GetIndex(), 0);
    EXPECT_EQ(g_deleted, 2) << "devices without ports are rebuilt";
}

TEST_F(DeviceRefresh, UnpluggedDeviceLivesUnlistedUntilItsLastPortCloses)
{
    g_system = {"A", "B"};
    list.Refresh();
    LMidiDevice* a = list.Find("A");
    LMidiPort p1, p2;
    ASSERT_TRUE(p1.Open(a));
    ASSERT_TRUE(p2.Open(a));

    g_system = {"B"};
    list.Refresh();
    EXPECT_EQ(Listed(), std::vector<std::string>{"B"});
    EXPECT_EQ(list.Find("A"), nullptr);
    ASSERT_EQ(p1.GetDevice(), a);
    EXPECT_EQ(a->GetIndex(), -1);
    EXPECT_FALSE(a->IsLinked());
    g_deleted = 0;

    p1.Close();
    EXPECT_EQ(g_deleted, 0) << "a port is still open on it";
    p2.Close();
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(p2.GetDevice(), nullptr);

    // Coming back makes a new device object.
    g_system = {"A", "B"};
    list.Refresh();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DeviceRefresh, NoDevicesEmptiesTheListAndUnreadableIndexesAreSkipped)
{
    g_system = {"A", "", "B", "A"};
    list.Refresh();
    EXPECT_EQ(list.GetListedCount(), 3);
    EXPECT_EQ(list.Find("A"), list.GetAt(0)) << "the first of two equal names";
    EXPECT_EQ(list.GetAt(1)->GetIndex(), 2);
    LMidiPort port;
    ASSERT_TRUE(port.Open(list.GetAt(2)));

    g_system.clear();
    list.Refresh();
    EXPECT_EQ(list.GetListedCount(), 0);
    EXPECT_EQ(list.GetAt(0), nullptr);
    ASSERT_NE(port.GetDevice(), nullptr);
    EXPECT_EQ(port.GetDevice()->GetIndex(), -1);
}

TEST_F(DeviceRefresh, DeletingTheListClosesPortsOnItsDevices)
{
    g_system = {"A"};
    LMidiPort port;
    {
        FakeDevices local;
        local.Refresh();
        ASSERT_TRUE(port.Open(local.Find("A")));
    }
    EXPECT_EQ(port.GetDevice(), nullptr);
    port.Close();   // nothing left to do
}

TEST_F(DeviceRefresh, PortMovesBetweenDevicesAndRefusesNull)
{
    g_system = {"A", "B"};
    list.Refresh();
    LMidiPort port;
    ASSERT_TRUE(port.Open(list.Find("A")));
    ASSERT_TRUE(port.Open(list.Find("B")));
    EXPECT_FALSE(list.Find("A")->HasPorts());
    EXPECT_FALSE(port.Open(nullptr));
    EXPECT_EQ(port.GetDevice(), nullptr);
    EXPECT_FALSE(list.Find("B")->HasPorts());
}

// ---------------------------------------------------------------- the system lists

TEST(MidiDeviceLists, RefreshFollowsVirtualDevicesAndOpenPorts)
{
    EchoDevice dev;
    ASSERT_TRUE(VirtualMidiDevice::Add(dev, "mtrans list unit", "mtrans list unit"));
    LMidiDevice* in = FindIn("mtrans list unit");
    ASSERT_NE(in, nullptr);
    EXPECT_STREQ(static_cast<LMidiInDevice*>(in)->GetCaps().szPname, "mtrans list unit");
    LMidiPortInput port(2);
    ASSERT_TRUE(port.Open(in));

    EchoDevice other;
    ASSERT_TRUE(VirtualMidiDevice::Add(other, "mtrans list other", nullptr));
    EXPECT_EQ(FindIn("mtrans list unit"), in) << "same object while present";
    EXPECT_GE(in->GetIndex(), 0);

    VirtualMidiDevice::Remove(dev);   // unplugged
    EXPECT_EQ(FindIn("mtrans list unit"), nullptr);
    ASSERT_EQ(port.GetDevice(), in);
    EXPECT_EQ(in->GetIndex(), -1);
    port.Close();   // deletes the gone device (AddressSanitizer would see a leak or a second use)
    EXPECT_EQ(port.GetDevice(), nullptr);
    VirtualMidiDevice::Remove(other);
}

TEST(MidiDeviceLists, InputPairsWithTheSameNameElseInReplacedByOut)
{
    struct Dev {
        const char* in;
        const char* out;
    };
    const Dev devs[] = {
        {"mtrans Pair A IN", nullptr},   {nullptr, "mtrans Pair A OUT"},
        {"mtrans Pair B", nullptr},      {nullptr, "mtrans Pair B OUT"},
        {"mtrans Pair C IN", nullptr},   {nullptr, "mtrans pair c OUT"},
        {"mtrans Pair D IN", "mtrans Pair D IN"}, {nullptr, "mtrans Pair D OUT"},
        {"mtrans Pair E IN 2 IN", nullptr}, {nullptr, "mtrans Pair E OUT 2 OUT"},
        {"mtrans Pair F", "mtrans Pair F"},
    };
    std::vector<std::unique_ptr<EchoDevice>> vds;
    for (const Dev& d : devs) {
        vds.push_back(std::make_unique<EchoDevice>());
        ASSERT_TRUE(VirtualMidiDevice::Add(*vds.back(), d.in, d.out));
    }
    GetMidiInDevices().Refresh();
    GetMidiOutDevices().Refresh();

    struct Case {
        const char* in;
        const char* expectedOut;   // null: none
    } cases[] = {
        {"mtrans Pair A IN", "mtrans Pair A OUT"},
        {"mtrans Pair B", nullptr},   // only an exact name pairs without " IN"
        {"mtrans Pair C IN", nullptr},   // case matters
        {"mtrans Pair D IN", "mtrans Pair D IN"},   // the same name first
        {"mtrans Pair E IN 2 IN", "mtrans Pair E OUT 2 OUT"},
        {"mtrans Pair F", "mtrans Pair F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        LMidiDevice* in = GetMidiInDevices().Find(c.in);
        ASSERT_NE(in, nullptr);
        LMidiDevice* out = FindMidiOutDeviceFor(in);
        if (!c.expectedOut) {
            EXPECT_EQ(out, nullptr);
        } else {
            ASSERT_NE(out, nullptr);
            EXPECT_STREQ(out->GetName().GetText(), c.expectedOut);
            EXPECT_EQ(out, GetMidiOutDevices().Find(c.expectedOut));
        }
    }
    EXPECT_EQ(FindMidiOutDeviceFor(nullptr), nullptr);
    EXPECT_EQ(GetMidiInDevices().Find("mtrans pair a IN"), nullptr) << "names compare case-sensitively";
}

// Two units of one model: the second gets "2- " in front of both its names,
// still paired by " IN" -> " OUT". When the unit whose ports are open is
// unplugged, a refresh leaves its ports on a gone device instead of moving
// them to the other unit; a newcomer does not take the gone unit's name
// while its port is open.
TEST(MidiDeviceLists, UnitsOfOneNameAreToldApartAndAnUnpluggedOneIsSeenGone)
{
    const char* kIn = "mtrans Twin Auren MIDI IN";
    const char* kOut = "mtrans Twin Auren MIDI OUT";
    EchoDevice first, second, third;
    ASSERT_TRUE(VirtualMidiDevice::Add(first, kIn, kOut));
    ASSERT_TRUE(VirtualMidiDevice::Add(second, kIn, kOut));
    GetMidiInDevices().Refresh();
    GetMidiOutDevices().Refresh();
    LMidiDevice* in1 = GetMidiInDevices().Find(kIn);
    LMidiDevice* in2 = GetMidiInDevices().Find("2- mtrans Twin Auren MIDI IN");
    ASSERT_NE(in1, nullptr);
    ASSERT_NE(in2, nullptr);
    ASSERT_NE(FindMidiOutDeviceFor(in1), nullptr);
    EXPECT_STREQ(FindMidiOutDeviceFor(in1)->GetName().GetText(), kOut);
    ASSERT_NE(FindMidiOutDeviceFor(in2), nullptr);
    EXPECT_STREQ(FindMidiOutDeviceFor(in2)->GetName().GetText(), "2- mtrans Twin Auren MIDI OUT");

    // Each unit answers on its own ports.
    second.echo = true;
    RecordingHandler h;
    LMidiPortInput inPort(4);
    LMidiPortOutput outPort;
    inPort.SetHandler(&h, -1);
    ASSERT_TRUE(inPort.Open(in2));
    ASSERT_TRUE(outPort.Open(FindMidiOutDeviceFor(in2)));
    outPort.OnNoteOn(LMidiPacketNoteOn(0, 61, 1));
    ASSERT_TRUE(h.WaitCount(1));
    EXPECT_TRUE(first.Received().empty());

    // The open unit goes; the other one stays listed under its own name.
    VirtualMidiDevice::Remove(second);
    GetMidiInDevices().Refresh();
    GetMidiOutDevices().Refresh();
    EXPECT_EQ(inPort.GetDevice(), in2);
    EXPECT_EQ(in2->GetIndex(), -1) << "the lost unit is seen gone";
    EXPECT_EQ(outPort.GetDevice()->GetIndex(), -1);
    // (a refresh rebuilds devices without ports: in1 is a new object now)
    ASSERT_NE(GetMidiInDevices().Find(kIn), nullptr);
    EXPECT_GE(GetMidiInDevices().Find(kIn)->GetIndex(), 0);
    EXPECT_EQ(GetMidiInDevices().Find("2- mtrans Twin Auren MIDI IN"), nullptr);

    // A newcomer of the name while the lost unit's ports are open.
    ASSERT_TRUE(VirtualMidiDevice::Add(third, kIn, kOut));
    GetMidiInDevices().Refresh();
    EXPECT_EQ(in2->GetIndex(), -1);
    EXPECT_NE(GetMidiInDevices().Find("3- mtrans Twin Auren MIDI IN"), nullptr);
    outPort.Close();
    inPort.Close();
    VirtualMidiDevice::WaitIdle();
    VirtualMidiDevice::Remove(third);
    VirtualMidiDevice::Remove(first);
}

// Unit checkers open and close their ports on their own threads while the UI
// thread refreshes the lists (run under ThreadSanitizer).
TEST(MidiDeviceLists, RefreshRacesWithPortsOpenedAndClosedOnOtherThreads)
{
    constexpr int kThreads = 3;
    constexpr int kRounds = 8;
    std::vector<std::unique_ptr<EchoDevice>> devs;
    std::vector<std::string> names;
    for (int t = 0; t < kThreads; ++t) {
        names.push_back("mtrans race " + std::to_string(t));
        devs.push_back(std::make_unique<EchoDevice>());
        ASSERT_TRUE(VirtualMidiDevice::Add(*devs.back(), names.back().c_str(), names.back().c_str()));
    }
    GetMidiInDevices().Refresh();
    GetMidiOutDevices().Refresh();

    std::atomic<int> opened{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            LMidiPortInput in(2);
            LMidiPortOutput out;
            for (int r = 0; r < kRounds; ++r) {
                LMidiDevice* inDev;
                LMidiDevice* outDev;
                {
                    LMidiDeviceLock lock(GetMidiDeviceLock());
                    inDev = GetMidiInDevices().Find(names[t].c_str());
                    outDev = FindMidiOutDeviceFor(inDev);
                    // Open under the same lock: a refresh may replace devices
                    // that have no port yet.
                    if (inDev && outDev && in.Open(inDev) && out.Open(outDev))
                        ++opened;
                }
                out.OnNoteOn(LMidiPacketNoteOn(0, 60, 1));
                out.Close();
                in.Close();
            }
        });
    }
    std::thread refresher([&] {
        while (!done.load()) {
            GetMidiInDevices().Refresh();
            GetMidiOutDevices().Refresh();
            std::this_thread::yield();
        }
    });
    for (auto& w : workers)
        w.join();
    done = true;
    refresher.join();
    EXPECT_EQ(opened.load(), kThreads * kRounds);
    VirtualMidiDevice::WaitIdle();
}

}  // namespace
