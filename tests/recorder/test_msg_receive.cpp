// The receive dispatch: what each message from the unit does.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "foundation/LPrmListener.h"
#include "recorder/LevelMeter.h"
#include "recorder/MarkerManager.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrSysEx.h"
#include "recorder/TimeCode.h"
#include "recorder/TransportCtrl.h"
#include "tests/recorder/msg_test_util.h"
#include "tests/recorder/prm_test_util.h"

using namespace msgtest;

namespace {

// Feeds messages to a handler of its own and looks at what they leave in a private model. The
// handler is given a plain pointer to the parameter object, which in turn works on the model's
// areas. Members are destroyed in reverse order, so the handler goes first, then the parameter
// object, then the model; keep the declarations in this order.
class MsgReceive : public ::testing::Test {
protected:
    void SetUp() override
    {
        rx = std::make_unique<CCurPrmRW>(model.Areas());
        handler.SetRxPrmRW(rx.get());
        RcdrModelSet(model.Areas(), PRMID_ST_REC_STATE, 0);  // no edit lock
    }

    // Takes the body without F0 and F7 and runs the dispatch on the calling thread. A test can
    // therefore check the result on the next line, or call this from a second thread to play the
    // part of the MIDI input.
    void Receive(const Bytes& body) { handler.ReceiveSysEx(body.data(), static_cast<int>(body.size())); }
    void ReceiveDataSet(const std::string& addrAndData) { Receive(DataSetBody(Hex(addrAndData))); }
    int Get(PrmID id) const { return RcdrModelGet(model.Areas(), id); }

    prmtest::Model model;
    std::unique_ptr<CCurPrmRW> rx;
    CMidiHandlerOstrel handler;
    RecordingMainWnd wnd;
};

// ---- position ----

class MsgReceivePosition : public MsgReceive {
protected:
    // The transport is reached through a global accessor, so its position can carry over from one
    // test to the next. Each test therefore starts from a zero full frame, and the Flush after it
    // drops the mark that frame may have left.
    void SetUp() override
    {
        MsgReceive::SetUp();
        // The position follows the program's own project: 30 fps, 48 kHz, song start 0.
        RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE, 0);
        RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_SAMPLE_FREQ, 0);
        SetSongStartReader(nullptr);
        // The current notifier is global as well. The old one is kept so that TearDown can put it
        // back before varNotifier is destroyed with the fixture.
        previous = GetCurPrmVarNotifier();
        SetCurPrmVarNotifier(&varNotifier);
        Receive(Hex("7F 7F 01 01 00 00 00 00"));
        Flush();
    }
    void TearDown() override { SetCurPrmVarNotifier(previous); }

    // Whether the song position was announced since the last call.
    bool Flush()
    {
        // The mark has to be read before the notifier's own Flush, which clears it. A second call
        // with no announcement in between therefore returns false.
        LPrmListenersAnchor* a = varNotifier.GetAnchorOf(PrmKeyOfAddress(GetTransportCtrl().GetSongPositionVar()));
        const bool marked = a->IsChanged();
        varNotifier.Flush();
        return marked;
    }
    static bool SameTc(const _tc_hmsf& a, const _tc_hmsf& b)
    {
        return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds && a.frames == b.frames;
    }

    LPrmNotifierN varNotifier{31};
    LPrmNotifier* previous = nullptr;
};

TEST_F(MsgReceivePosition, MtcFullFrameSetsThePositionAndTellsTheListeners)
{
    // The hour byte carries the frame-rate code in bits 5-6.
    Receive(Hex("7F 7F 01 01 61 00 00 00"));
    // 61 hex has 3 in bits 5-6 and leaves 1 for the hour. One hour gives 3600000, so the song
    // position counts milliseconds.
    EXPECT_TRUE(SameTc(GetTransportCtrl().GetCurrentTc(), {1, 0, 0, 0}));
    EXPECT_EQ(GetTransportCtrl().GetSongPosition(), 3600000u);
    EXPECT_TRUE(Flush());

    // The same frame again tells nobody.
    Receive(Hex("7F 7F 01 01 61 00 00 00"));
    EXPECT_FALSE(Flush());

    // Other numbers for the same ticks still tell the listeners.
    Receive(Hex("7F 7F 01 01 00 00 00 1E"));  // 00:00:00.30
    // Frame 30 (1E) at 30 fps is a full second, so this time code and the next give the same
    // ticks. The comparison has to look at the numbers too, or the listeners would be left with
    // the old ones.
    const DWORD ticks = GetTransportCtrl().GetSongPosition();
    EXPECT_TRUE(Flush());
    Receive(Hex("7F 7F 01 01 00 00 01 00"));  // 00:00:01.00
    EXPECT_EQ(GetTransportCtrl().GetSongPosition(), ticks);
    EXPECT_TRUE(Flush());

    // Not eight bytes: not a full frame.
    Receive(Hex("7F 7F 01 01 02 00 00"));
    // One message is a byte short and the other a byte long; had either been taken, the hour would
    // now be 2.
    Receive(Hex("7F 7F 01 01 02 00 00 00 00"));
    EXPECT_TRUE(SameTc(GetTransportCtrl().GetCurrentTc(), {0, 0, 1, 0}));
    EXPECT_FALSE(Flush());
}

TEST_F(MsgReceivePosition, MmcLocateSetsThePosition)
{
    // A locate has to be 11 bytes long. The hour byte 20 holds rate bits and an hour of 0, so the
    // target is one minute, 60000.
    Receive(Hex("7F 7F 06 44 06 01 20 01 00 00 55"));  // the subframe is not used
    EXPECT_TRUE(SameTc(GetTransportCtrl().GetCurrentTc(), {0, 1, 0, 0}));
    EXPECT_EQ(GetTransportCtrl().GetSongPosition(), 60000u);
    EXPECT_TRUE(Flush());
    Receive(Hex("7F 7F 06 44 06 01 02 00 00 00"));  // 10 bytes: ignored
    EXPECT_TRUE(SameTc(GetTransportCtrl().GetCurrentTc(), {0, 1, 0, 0}));
}

TEST_F(MsgReceivePosition, ResetTransportGoesToTheSongStart)
{
    // The test first moves away from the song start and clears the mark, so that the reset has
    // something to change and the last Flush reports the reset's own announcement.
    Receive(Hex("7F 7F 01 01 02 03 04 05"));
    ASSERT_NE(GetTransportCtrl().GetSongPosition(), 0u);
    Flush();
    GetTransportCtrl().ResetTransport();
    EXPECT_TRUE(SameTc(GetTransportCtrl().GetCurrentTc(), {0, 0, 0, 0}));
    EXPECT_EQ(GetTransportCtrl().GetSongPosition(), 0u);
    EXPECT_TRUE(Flush());
}

// ---- identity ----

TEST_F(MsgReceive, IdentityReplySetsTheDeviceIdOnlyWhenItIsOurs)
{
    // A reply counts as ours only with exactly 13 bytes, 41 as the maker and 57 02 after it. In
    // the second case the device 90 loses its high bit and becomes 10.
    struct Case {
        const char* body;
        int device;
    } cases[] = {
        {"7E 10 06 02 41 57 02 00 00 00 01 00 00", 0x10},
        {"7E 90 06 02 41 57 02 00 00 00 01 00 00", 0x10},  // masked to 7 bits
        {"7E 05 06 02 7D 00 00 00 00 00 00 00 01", 0x7F},  // another maker's device
        {"7E 05 06 02 41 57 03 00 00 00 01 00 00", 0x7F},  // another model
        {"7E 10 06 02 41 57 02 00 00 00 01 00", 0x7F},     // 12 bytes
        {"7E 10 06 02 41 57 02 00 00 00 01 00 00 00", 0x7F},
        {"7E 10 06 02", 0x7F},
        {"7E 10 06", 0x7F},
        {"7E 10", 0x7F},
        {"7E", 0x7F},
    };
    for (const Case& c : cases) {
        // Each case gets a new handler, which starts with device 7F, so an ID accepted in one case
        // cannot carry over into the next.
        CMidiHandlerOstrel h;
        const Bytes body = Hex(c.body);
        h.ReceiveSysEx(body.data(), static_cast<int>(body.size()));
        EXPECT_EQ(h.GetDeviceID(), c.device) << c.body;
    }

    // The last four bytes are the revision, highest byte first. A result of -2 means an identity
    // reply that is not ours, and -1 means no identity reply at all: the call with three bytes
    // lacks the 02 that marks a reply.
    DWORD revision = 0;
    const Bytes ours = Hex("7E 10 06 02 41 57 02 00 00 01 02 03 04");
    EXPECT_EQ(ParseIdentityReply(ours.data(), 13, &revision), 0x10);
    EXPECT_EQ(revision, 0x01020304u);
    const Bytes foreign = Hex("7E 05 06 02");
    EXPECT_EQ(ParseIdentityReply(foreign.data(), 4), -2);
    EXPECT_EQ(ParseIdentityReply(foreign.data(), 3), -1);
}

// ---- meters ----

TEST(MsgMeterLevel, ConversionAtTheEdgesOfItsRanges)
{
    // The result counts steps down from full level, 64 for each halving: from 8192 to 2048 is two
    // halvings, and 128 becomes 256. Below 32 the scale ends and the result jumps to 32767.
    // Neighbours such as 8192 and 8191 check both sides of a range border.
    struct Case {
        int x;
        int result;
    } cases[] = {
        {32767, 0}, {32766, 0}, {32765, 1}, {8192, 128}, {8191, 129},
        {2048, 256}, {2047, 257}, {512, 384}, {511, 385}, {128, 512},
        {127, 513}, {32, 640}, {31, 32767}, {0, 32767},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertMeterLevel(c.x), c.result) << c.x;
    // The level is 32769 less 32 for each step down. 16383 is no step, 16382 is one, and 8192 is
    // 64 steps, which makes 2048. Zero counts as 32767 steps and gives a large negative level, so
    // SetLevel has to clamp it.
    EXPECT_EQ(MeterValueToLevel(16383), 32769);
    EXPECT_EQ(MeterValueToLevel(16382), 32737);
    EXPECT_EQ(MeterValueToLevel(8192), 32769 - 2048);  // 6 dB less: 2048 lower
    EXPECT_EQ(MeterValueToLevel(8191), 32769 - 32 * 65);
    EXPECT_EQ(MeterValueToLevel(0), 32769 - 32 * 32767);
    EXPECT_LT(MeterValueToLevel(0), 0);
}

class MsgReceiveMeters : public MsgReceive {
protected:
    void SetUp() override
    {
        MsgReceive::SetUp();
        // The meters come from a global manager, so each is first set to 12345, a level that none
        // of the messages below produces. A meter that still has it was not touched.
        for (int i = 0; i < LVMETER_COUNT; ++i)
            Meter(i)->SetLevel(Mark);
    }
    static CLevelMeter* Meter(int n) { return GetLevelMeterManager().GetMeter(n); }
    static constexpr int Mark = 12345;
};

TEST_F(MsgReceiveMeters, MonitorPairAndLastTrackByAddress)
{
    // Track meters come first in the address range, two bytes each, and the monitor pair follows:
    // offset 2t is track t, kept as meter t + 2, while offsets 96 and 98 are meters 0 and 1. The
    // pairs are 7-bit digits, so 7F 7E is 127 * 128 + 126 = 16382.
    ReceiveDataSet("08 00 01 60 7F 7F 7F 7E");  // n = 96: both monitor meters
    EXPECT_EQ(Meter(0)->GetInputLevel(), 32769);
    EXPECT_EQ(Meter(1)->GetInputLevel(), 32737);
    EXPECT_EQ(Meter(49)->GetInputLevel(), Mark);

    // 94 is 2 * 47, the last track. The data then run on into the monitor range, so the second
    // pair lands on meter 0. 40 00 is 8192, which lies 2048 below the top.
    ReceiveDataSet("08 00 01 5E 40 00 00 00");  // n = 94: track meter 47, then monitor left
    EXPECT_EQ(Meter(49)->GetInputLevel(), 32769 - 2048);
    EXPECT_EQ(Meter(0)->GetInputLevel(), 0);  // a negative level is clamped
    EXPECT_EQ(Meter(1)->GetInputLevel(), 32737);
    EXPECT_EQ(Meter(48)->GetInputLevel(), Mark);
}

TEST_F(MsgReceiveMeters, AllMetersFromTheStartAndNothingBeforeIt)
{
    std::string hex = "08 00 01 00";
    // 48 track pairs and 2 monitor pairs use up the valid range. The two left over have to be
    // dropped, not written to meters 50 and 51.
    for (int i = 0; i < 52; ++i)  // two pairs more than there are meters
        hex += " 7F 7F";
    ReceiveDataSet(hex);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Meter(i)->GetInputLevel(), 32769) << i;
    EXPECT_EQ(Meter(50)->GetInputLevel(), Mark);
    EXPECT_EQ(Meter(51)->GetInputLevel(), Mark);

    // The first part has overwritten the meters, so they are marked again before the three bad
    // messages.
    for (int i = 0; i < LVMETER_COUNT; ++i)
        Meter(i)->SetLevel(Mark);
    ReceiveDataSet("08 00 00 7F 7F 7F");     // below the meter data
    ReceiveDataSet("08 00 01 02 7F");        // half a pair
    ReceiveDataSet("08 00 02 00 7F 7F");     // past the last meter
    for (int i = 0; i < LVMETER_COUNT; ++i)
        EXPECT_EQ(Meter(i)->GetInputLevel(), Mark) << i;
}

TEST(MsgMeter, SetLevelClampsAndRaisesOnlyAWatchedMeter)
{
    // The input level is stored with or without a listener, but the displayed level follows only
    // while one is attached. That is why 30000 is set twice, once before Attach and once after it.
    CLevelMeter meter;
    meter.SetLevel(30000);
    EXPECT_EQ(meter.GetInputLevel(), 30000);
    EXPECT_EQ(meter.GetDisplayedLevel(), 0);  // no listener: nothing drawn

    CLvMeterListener listener;
    listener.Attach(&meter);
    EXPECT_TRUE(meter.HasListeners());
    meter.SetLevel(30000);
    EXPECT_EQ(meter.GetDisplayedLevel(), 30000);
    meter.SetLevel(-5);
    EXPECT_EQ(meter.GetInputLevel(), 0);
    EXPECT_EQ(meter.GetFallLevel(), 30000);  // the bar falls on the meter thread, not here
    // 32769 is the top of the scale, the level that the highest meter value, 16383, converts to.
    meter.SetLevel(40000);
    EXPECT_EQ(meter.GetInputLevel(), 32769);
    EXPECT_EQ(meter.GetDisplayedLevel(), 32769);
    EXPECT_TRUE(meter.IsClipHeld());  // at the over threshold
    EXPECT_TRUE(meter.IsChanged());
    meter.Reset();
    EXPECT_EQ(meter.GetInputLevel(), 0);
    EXPECT_EQ(meter.GetFallLevel(), 0);
    EXPECT_FALSE(meter.IsClipHeld());
    listener.Detach();
    EXPECT_FALSE(meter.HasListeners());
}

TEST(MsgMeter, ClosingResetsEveryMeter)
{
    for (int i = 0; i < LVMETER_COUNT; ++i)
        GetLevelMeterManager().GetMeter(i)->SetLevel(20000);
    // The levels are read right after the call with nothing pumped in between, so the reset has to
    // be done when PostResetAll returns. Numbers outside 0 to LVMETER_COUNT - 1 give a null meter,
    // which callers have to expect.
    GetLevelMeterManager().PostResetAll();
    for (int i = 0; i < LVMETER_COUNT; ++i)
        EXPECT_EQ(GetLevelMeterManager().GetMeter(i)->GetInputLevel(), 0) << i;
    EXPECT_EQ(GetLevelMeterManager().GetMeter(-1), nullptr);
    EXPECT_EQ(GetLevelMeterManager().GetMeter(LVMETER_COUNT), nullptr);
}

// ---- project-control results ----

class CountingResult : public CPrjCtrlResListener {
public:
    // Registers itself on construction, and the calls come in the order of declaration. The
    // listeners of a test write their numbers into one shared vector, which has to outlive them.
    CountingResult(std::vector<int>& order, int id, bool takes, bool leaves = false)
        : m_order(order), m_id(id), m_takes(takes), m_leaves(leaves)
    {
        Attach();
    }
    // Everything is noted before Detach, which here runs in the middle of the notification. The
    // return value says whether the listener takes the result.
    bool OnPrjCtrlResult(int command, int kind, int value) override
    {
        m_order.push_back(m_id);
        last = {command, kind, value};
        if (m_leaves)
            Detach();
        return m_takes;
    }
    struct {
        int command = -1, kind = -1, value = -1;
    } last;

private:
    std::vector<int>& m_order;
    int m_id;
    bool m_takes;
    bool m_leaves;
};

TEST_F(MsgReceive, ResultReachesEveryListenerWhateverEachAnswers)
{
    std::vector<int> order;
    // The first listener answers true and also detaches itself while it is being called. The two
    // after it still have to be reached, so the walk over the listeners may neither stop at a true
    // answer nor lose its place.
    CountingResult a(order, 1, true, true), b(order, 2, true), c(order, 3, false);
    ReceiveDataSet("09 05 02 7F 02 03");  // kind 2, command 2 (a2), value 3; a1 and a3 not looked at
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(c.last.command, 2);
    EXPECT_EQ(c.last.kind, 2);
    EXPECT_EQ(c.last.value, 3);

    // Only exactly two data bytes make a result; the listener that left is not called again.
    order.clear();
    ReceiveDataSet("09 00 02 00 02");
    ReceiveDataSet("09 00 02 00 02 03 04");
    EXPECT_TRUE(order.empty());
    ReceiveDataSet("09 00 04 00 01 10");
    EXPECT_EQ(order, (std::vector<int>{2, 3}));
    // On this thread the listeners are called directly, without a detour through the main window.
    EXPECT_TRUE(wnd.Posts().empty());
}

TEST_F(MsgReceive, ResultOffTheUiThreadIsPostedToTheMainWindow)
{
    std::vector<int> order;
    CountingResult a(order, 1, false);
    std::thread midiIn([&] { ReceiveDataSet("09 00 08 00 01 2A"); });
    // The thread is joined before anything is checked, so the post is complete and the vector is
    // not used by two threads at once.
    midiIn.join();
    EXPECT_TRUE(order.empty());
    const auto posts = wnd.PostsOf(WM_MAINFRM_PRJCTRL_RESULT);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].wParam, 8u);
    // The kind goes into the high word and the value into the low word, giving 1002A hex, with the
    // command in wParam. NotifyAll below gets them taken apart the same way.
    EXPECT_EQ(posts[0].lParam, (1 << 16) | 0x2A);
    // The main window delivers it again on the UI thread.
    CPrjCtrlResListener::NotifyAll(static_cast<SHORT>(HIWORD(posts[0].lParam)), static_cast<int>(posts[0].wParam),
                                   LOWORD(posts[0].lParam));
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_EQ(a.last.command, 8);
    EXPECT_EQ(a.last.kind, 1);
    EXPECT_EQ(a.last.value, 0x2A);
}

// ---- alerts ----

TEST_F(MsgReceive, AlertsShowAndWithdrawWithBothDataBytes)
{
    // The second address byte chooses: 00 shows an alert and is posted with wParam 1, 01 withdraws
    // it and is posted with wParam 0. Both data bytes travel in lParam, 03 in the high word and 21
    // in the low word. Unlike a result, an alert is posted even from this thread.
    ReceiveDataSet("0A 00 00 00 03 21");
    ReceiveDataSet("0A 01 00 00 03 21");
    ReceiveDataSet("0A 02 00 00 03 21");  // another a1: ignored
    ReceiveDataSet("0A 00 00 00 03");     // one data byte: ignored
    ReceiveDataSet("0A 00 00 00");
    const auto posts = wnd.PostsOf(WM_MAINFRM_ALERT);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].wParam, 1u);
    EXPECT_EQ(posts[0].lParam, (3 << 16) | 0x21);
    EXPECT_EQ(posts[1].wParam, 0u);
    EXPECT_EQ(posts[1].lParam, (3 << 16) | 0x21);
}

// ---- parameter data ----

TEST_F(MsgReceive, DataSetCarriesConsecutiveFieldsThroughTheGuardedSet)
{
    // Solo is at position 0C and the pan at 0D, one byte each, so the second data byte moves on to
    // the next field. 7F is -1 in 7-bit two's complement.
    ReceiveDataSet("04 02 00 0C 01 7F");  // solo, then monitor pan
    EXPECT_EQ(Get(MakeTrkID(TRK_SOLO, 2)), 1);
    EXPECT_EQ(Get(MakeTrkID(TRK_PAN, 2)), -1);

    // Clamped like an edit: -64 is below the pan's range.
    ReceiveDataSet("04 02 00 0D 40");
    EXPECT_EQ(Get(MakeTrkID(TRK_PAN, 2)), -63);

    // The checksum is not verified.
    Bytes body = DataSetBody(Hex("04 03 00 0C 01"));
    // Only the last byte, the checksum, is spoiled; the address and the data stay as they were.
    body.back() ^= 0x55;
    Receive(body);
    EXPECT_EQ(Get(MakeTrkID(TRK_SOLO, 3)), 1);
}

TEST_F(MsgReceive, DataSetStartingInsideAFieldOrOverReservedBytes)
{
    // Position 9 is the second byte of the input patch: skipped.
    ReceiveDataSet("04 02 00 09 05");
    // The patch keeps its -1, because half a field must not be stored as if it were the whole
    // value.
    EXPECT_EQ(Get(MakeTrkID(TRK_IN_PATCH, 2)), -1);

    // Name character 5, the reserved positions 6 and 7, then the input patch.
    ReceiveDataSet("04 05 00 05 41 7F 7F 01 1F");
    // The five data bytes cover positions 5 to 9: the letter, two bytes passed over, then 01 1F,
    // which is 128 + 31 = 159.
    EXPECT_EQ(Get(MakeTrkID(TRK_NAME, 5, 5)), 0x41);
    EXPECT_EQ(Get(MakeTrkID(TRK_IN_PATCH, 5)), 159);

    // A reserved byte, then the project's date field (4 bytes).
    ReceiveDataSet("01 00 00 15 7F 00 00 01 02");
    // Position 15 hex is passed over, so the date field starts at 16 hex. Its four 7-bit digits 00
    // 00 01 02 make 128 + 2, or 82 hex.
    EXPECT_EQ(Get(MakePrjID(2, 0)), 0x82);

    // A field cut short stops the data set.
    ReceiveDataSet("04 06 00 0B 05 00 01");
    EXPECT_EQ(Get(MakeTrkID(TRK_OUT_PATCH, 6)), -1);
    ReceiveDataSet("04 06 00 0A 00 05 01");  // output patch, then solo
    EXPECT_EQ(Get(MakeTrkID(TRK_OUT_PATCH, 6)), 5);
    EXPECT_EQ(Get(MakeTrkID(TRK_SOLO, 6)), 1);

    // Positions without a row.
    const int sampleFreq = Get(PRMID_PRJ_SAMPLE_FREQ);
    ReceiveDataSet("01 00 00 40 01 01 01");
    ReceiveDataSet("07 00 00 64 01");
    ReceiveDataSet("0B 00 00 00 01");
    EXPECT_EQ(Get(PRMID_PRJ_SAMPLE_FREQ), sampleFreq);
}

TEST_F(MsgReceive, MarkerDataMarksTheMarkerList)
{
    // The marker manager is global and may still be marked from before. TakeDirty returns the mark
    // and clears it, so the checks below see only what the two messages do: track data leave it
    // alone, marker data set it.
    GetMarkerManager().TakeDirty();
    ReceiveDataSet("04 00 00 0C 01");
    EXPECT_FALSE(GetMarkerManager().IsDirty());
    ReceiveDataSet("05 03 00 00 01");
    EXPECT_EQ(Get(MakeMarkerID(MARKER_IN_USE, 3)), 1);
    EXPECT_TRUE(GetMarkerManager().TakeDirty());
}

TEST_F(MsgReceive, ForeignAndMalformedMakerMessagesAreDropped)
{
    // The messages that follow differ from a valid solo switch for track 1 in one point each: the
    // command, the model byte, the maker byte or the cut-off end. The last one is complete and
    // does set the switch, which shows that the field could be reached all along.
    const PrmID solo = MakeTrkID(TRK_SOLO, 1);
    Receive(DataSetBody(Hex("04 01 00 0C 01"), 0x10, 0x11));  // a request
    Bytes model = DataSetBody(Hex("04 01 00 0C 01"));
    model[4] = 0x58;
    Receive(model);
    Bytes maker = DataSetBody(Hex("04 01 00 0C 01"));
    maker[0] = 0x43;
    Receive(maker);
    Receive(Hex("41 10 00 00 57 12 04 01 00"));  // no room for the address
    EXPECT_EQ(Get(solo), 0);
    // Any device ID is accepted.
    Receive(DataSetBody(Hex("04 01 00 0C 01"), 0x33));
    EXPECT_EQ(Get(solo), 1);
}

TEST_F(MsgReceive, BodiesOverAThousandBytesAreIgnored)
{
    // A data set from the project name on: the fields stop at position 64, the rest is padding.
    auto body = [](size_t size) {
        // Ten header and address bytes are followed by 41 up to one byte short of the wanted size.
        // The closing 00 stands in the checksum's place and need not be right, since the checksum
        // is not verified.
        Bytes b = Hex("41 10 00 00 57 12 01 00 00 00");
        while (b.size() + 1 < size)
            b.push_back(0x41);
        b.push_back(0x00);
        return b;
    };
    // The body that is too long goes first, while the name still holds its blank, 32. The same
    // content at exactly 1000 bytes then fills the name from its first character to its sixteenth,
    // so the length alone makes the difference.
    const Bytes over = body(1001);
    LMidiPacketSysEx tooLong(over.data(), static_cast<ULONG>(over.size()));
    handler.OnSysEx(tooLong);
    EXPECT_EQ(Get(PRMID_PRJ_NAME), 32);

    const Bytes limit = body(1000);
    LMidiPacketSysEx longest(limit.data(), static_cast<ULONG>(limit.size()));
    handler.OnSysEx(longest);
    EXPECT_EQ(Get(PRMID_PRJ_NAME), 0x41);
    EXPECT_EQ(Get(MakePrjID(0, 15)), 0x41);
}

}  // namespace
