// The transport controller without a unit: the transport state and lamps from the recorder state, the
// play position and its listeners, the song length while recording, and the offline reset.
#include "tests/recorder/transport_test_util.h"

#include <vector>

#include "midi/LMidiPacket.h"
#include "recorder/RcdrSysEx.h"

using namespace transtest;

namespace {

TEST(TransportTable, StatesAndLampsFromTheRecorderState)
{
    struct Case {
        int status;
        LONG state;
        int play;
        int rec;
    };
    const Case cases[] = {
        {0, TRNS_STOP, TRNS_LED_OFF, TRNS_LED_OFF},
        {1, TRNS_PLAY, TRNS_LED_ON, TRNS_LED_OFF},
        {2, TRNS_PLAY_BLINK, TRNS_LED_BLINK, TRNS_LED_OFF},
        {3, TRNS_REC, TRNS_LED_ON, TRNS_LED_ON},
        {4, TRNS_PLAYREC_BLINK, TRNS_LED_BLINK, TRNS_LED_BLINK},
        {5, TRNS_REC_BLINK, TRNS_LED_OFF, TRNS_LED_BLINK},
        {6, TRNS_STOP, TRNS_LED_OFF, TRNS_LED_OFF},
        {-1, TRNS_STOP, TRNS_LED_OFF, TRNS_LED_OFF},
        {127, TRNS_STOP, TRNS_LED_OFF, TRNS_LED_OFF},
    };
    for (const Case& c : cases) {
        const LONG s = CTransportCtrl::StateOfStatus(c.status);
        EXPECT_EQ(s, c.state) << c.status;
        EXPECT_EQ(CTransportCtrl::PlayLEDOf(s), c.play) << c.status;
        EXPECT_EQ(CTransportCtrl::RecLEDOf(s), c.rec) << c.status;
    }
}

TEST(TransportTable, TimeCodeHelpers)
{
    _tc_hmsf t{};
    CopyTcHmsf(t, _tc_hmsf{1, 2, 3, 4});
    EXPECT_EQ(TcText(t), "01:02:03.04");
    EXPECT_EQ(CompareTcHmsf(t, {1, 2, 3, 4}), 0);
    EXPECT_LT(CompareTcHmsf(t, {1, 2, 3, 5}), 0);
    EXPECT_GT(CompareTcHmsf(t, {0, 59, 59, 29}), 0);  // hours count first
    EXPECT_NE(CompareTcHmsf(t, {1, 3, 3, 4}), 0);

    // The packed word keeps every number, negative ones too.
    for (const _tc_hmsf& v : {_tc_hmsf{23, 59, 59, 29}, _tc_hmsf{31, 127, 127, 127}, _tc_hmsf{-1, 0, -5, 2}})
        EXPECT_TRUE(SameTc(CTransportCtrl::UnpackTc(CTransportCtrl::PackTc(v)), v)) << TcText(v);
}

class TransportState : public TransportTest {};

TEST_F(TransportState, TheControllerFollowsTheRecorderStateOnTheTick)
{
    StateCounter listener;
    CTransportCtrl& ctrl = GetTransportCtrl();
    ASSERT_EQ(ctrl.GetTransportState(), TRNS_STOP);

    struct Step {
        int status;
        LONG state;
        int notices;  // total so far
    };
    const Step steps[] = {
        {1, TRNS_PLAY, 1},
        {1, TRNS_PLAY, 1},  // the same status again tells nobody
        {2, TRNS_PLAY_BLINK, 2},
        {5, TRNS_REC_BLINK, 3},
        {3, TRNS_REC, 4},
        {4, TRNS_PLAYREC_BLINK, 5},
        {6, TRNS_STOP, 6},
        {0, TRNS_STOP, 6},  // another stopping value: still stopped, nobody told
        {-1, TRNS_STOP, 6},
    };
    for (const Step& s : steps) {
        const LONG before = ctrl.GetTransportState();
        Set(PRMID_ST_REC_STATE, s.status);
        EXPECT_EQ(ctrl.GetTransportState(), before);  // nothing before the tick
        Tick();
        EXPECT_EQ(ctrl.GetTransportState(), s.state) << s.status;
        EXPECT_EQ(ctrl.GetPlayLED(), CTransportCtrl::PlayLEDOf(s.state));
        EXPECT_EQ(ctrl.GetRecLED(), CTransportCtrl::RecLEDOf(s.state));
        EXPECT_EQ(listener.count, s.notices) << s.status;
    }
}

TEST_F(TransportState, ListenersAreToldInOrderAndMayLeaveDuringTheWalk)
{
    std::vector<int> order;
    class Recorder : public CTransportListener {
    public:
        Recorder(std::vector<int>& log, int id) : m_log(log), m_id(id) {}
        void OnTransportChanged() override
        {
            m_log.push_back(m_id);
            if (leaveWith)
                delete leaveWith;
            leaveWith = nullptr;
        }
        CTransportListener* leaveWith = nullptr;

    private:
        std::vector<int>& m_log;
        int m_id;
    };
    Recorder first(order, 1);
    auto* second = new Recorder(order, 2);
    Recorder third(order, 3);
    first.leaveWith = second;  // the first deletes the second while being told
    Set(PRMID_ST_REC_STATE, 1);
    Tick();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(GetTransportCtrl().GetListeners().GetCount(), 2);
}

TEST_F(TransportState, TheDefaultListenerRedrawsItsButton)
{
    struct Pane : LPaneBase {
        void Redraw() override { ++redraws; }
        int redraws = 0;
    } pane;
    CTransportListener withButton(&pane);
    CTransportListener without;
    Set(PRMID_ST_REC_STATE, 1);
    Tick();
    EXPECT_EQ(pane.redraws, 1);
}

TEST_F(TransportState, ResetStopsAndReturnsToTheSongStart)
{
    StateCounter listener;
    TimeCounter time;
    CTransportCtrl& ctrl = GetTransportCtrl();
    Set(PRMID_ST_REC_STATE, 1);
    Tick();
    ctrl.SetCurrentTc({0, 2, 0, 0});
    Tick();
    ASSERT_EQ(ctrl.GetSongPosition(), 120000u);
    ASSERT_EQ(listener.count, 1);
    const int timeBefore = time.count;

    // The offline reset has changed the model; its tick has not come yet.
    RcdrModelSet(RcdrModelAreas(), PRMID_ST_REC_STATE, 0);
    ctrl.ResetTransport();
    EXPECT_EQ(ctrl.GetTransportState(), TRNS_STOP);
    EXPECT_EQ(listener.count, 2);
    EXPECT_TRUE(SameTc(ctrl.GetCurrentTc(), {0, 0, 0, 0}));
    EXPECT_EQ(ctrl.GetSongPosition(), 0u);
    Tick();
    EXPECT_EQ(time.count, timeBefore + 1);
    EXPECT_EQ(listener.count, 2);

    // Already stopped: nobody is told of the state again.
    ctrl.ResetTransport();
    EXPECT_EQ(listener.count, 2);
}

TEST_F(TransportState, ResetTakesASongStartTheTickHasNotDeliveredYet)
{
    CTransportCtrl& ctrl = GetTransportCtrl();
    ctrl.SetCurrentTc({0, 0, 5, 0});
    Tick();
    // The song start changes in the model (the offline reset, or a value just received).
    RcdrModelSet(RcdrModelAreas(), PRMID_SONG_START, 2000);
    GetPrmNotifier().Notify(PrmKeyOf(PRMID_SONG_START));
    ctrl.ResetTransport();
    EXPECT_EQ(ctrl.GetSongStart(), 2000u);
    EXPECT_TRUE(SameTc(ctrl.GetCurrentTc(), {0, 0, 2, 0}));
    EXPECT_EQ(ctrl.GetSongPosition(), 0u);
}

// ---- play position ----

class TransportPosition : public TransportTest {};

TEST_F(TransportPosition, TimeListenersHearEveryChangeOfTheFourNumbers)
{
    TimeCounter time;
    CTransportCtrl& ctrl = GetTransportCtrl();
    const int base = time.count;

    ctrl.SetCurrentTc({0, 0, 1, 0});
    EXPECT_EQ(ctrl.GetSongPosition(), 1000u);  // stored at once
    EXPECT_EQ(time.count, base);               // told on the tick
    Tick();
    EXPECT_EQ(time.count, base + 1);
    EXPECT_TRUE(SameTc(time.GetPlayTimeListener().GetCachedTc(), {0, 0, 1, 0}));

    // The same frame again: nobody.
    ctrl.SetCurrentTc({0, 0, 1, 0});
    Tick();
    EXPECT_EQ(time.count, base + 1);

    // 00:00:00.30 and 00:00:01.00 are the same ticks, but the numbers changed.
    ctrl.SetCurrentTc({0, 0, 0, 30});
    Tick();
    EXPECT_EQ(ctrl.GetSongPosition(), 1000u);
    EXPECT_EQ(time.count, base + 2);

    // Several positions between two ticks: one notice, of the last.
    ctrl.SetCurrentTc({0, 0, 2, 0});
    ctrl.SetCurrentTc({0, 0, 3, 0});
    Tick();
    EXPECT_EQ(time.count, base + 3);
    EXPECT_TRUE(SameTc(time.GetPlayTimeListener().GetCachedTc(), {0, 0, 3, 0}));
}

TEST_F(TransportPosition, ThePositionIsRelativeToTheSongStartAndWrapsTheDay)
{
    CTransportCtrl& ctrl = GetTransportCtrl();
    Set(PRMID_SONG_START, 3600000);  // 01:00:00.00
    Tick();
    ctrl.SetCurrentTc({1, 0, 0, 15});
    EXPECT_EQ(ctrl.GetSongPosition(), 500u);
    ctrl.SetCurrentTc({0, 59, 59, 0});  // before the start: a day later
    EXPECT_EQ(ctrl.GetSongPosition(), 86400000u - 1000u);
    EXPECT_TRUE(SameTc(GetSongStartHmsf(), {1, 0, 0, 0}));
    EXPECT_EQ(GetSongTicks({1, 0, 1, 0}), 1000u);
}

TEST_F(TransportPosition, StartPutsThePositionAtTheSongStart)
{
    Set(PRMID_SONG_START, 1000);
    Tick();
    GetTransportCtrl().SetCurrentTc({0, 0, 9, 0});
    GetTransportCtrl().Start();
    EXPECT_TRUE(SameTc(GetTransportCtrl().GetCurrentTc(), {0, 0, 1, 0}));
    EXPECT_EQ(GetTransportCtrl().GetSongPosition(), 0u);
}

// ---- song length ----

class SongLength : public TransportTest {};

TEST_F(SongLength, RecordingLengthDoublesPastHalf)
{
    struct Case {
        int frameRate;
        int songStart;
        DWORD position;
        DWORD length;
    };
    const Case cases[] = {
        {0, 0, 0, 300000},          // five minutes
        {0, 0, 150000, 300000},     // half of it: not past
        {0, 0, 150001, 600000},
        {0, 0, 360000, 1200000},    // six minutes: twenty
        {0, 1020, 0, 300000 - 1033},  // minus the frame-snapped start
        {3, 0, 0, 300000},          // 25 fps: the same five minutes
    };
    for (const Case& c : cases) {
        Set(PRMID_PRJ_FRAME_RATE, c.frameRate);
        Set(PRMID_SONG_START, c.songStart);
        Tick();
        EXPECT_EQ(CPrmListenerSongLength::RecordingLength(c.position), c.length)
            << c.frameRate << " " << c.songStart << " " << c.position;
    }
    // A song start past five minutes: the length wraps by a day.
    Set(PRMID_PRJ_FRAME_RATE, 0);
    Set(PRMID_SONG_START, 600000);
    Tick();
    EXPECT_EQ(CPrmListenerSongLength::RecordingLength(0), 86400000u - 300000u);
}

TEST_F(SongLength, TheListenerFollowsStateAndPosition)
{
    ParentCounter owner;
    CPrmListenerSongLength length(&owner);
    CTransportCtrl& ctrl = GetTransportCtrl();
    Set(PRMID_SONG_LENGTH, 90000);
    Tick();
    EXPECT_EQ(length.GetCachedValue(), 90000);
    EXPECT_EQ(owner.count, 1);

    // Recording: five minutes, told through the transport listener part.
    Set(PRMID_ST_REC_STATE, 3);
    Tick();
    EXPECT_EQ(length.GetValue(), 300000);
    EXPECT_EQ(length.GetCachedValue(), 300000);
    EXPECT_EQ(owner.count, 2);

    // The position passes half: doubled, told through the time listener part.
    ctrl.SetCurrentTc({0, 2, 40, 0});  // 160000
    Tick();
    EXPECT_EQ(length.GetCachedValue(), 600000);
    EXPECT_EQ(owner.count, 3);
    ctrl.SetCurrentTc({0, 2, 41, 0});  // same length: nobody told
    Tick();
    EXPECT_EQ(owner.count, 3);

    // Stopped: the parameter again.
    Set(PRMID_ST_REC_STATE, 0);
    Tick();
    EXPECT_EQ(length.GetCachedValue(), 90000);
    EXPECT_EQ(owner.count, 4);
}

// ---- the remote-request sender ----

class RecordingHandler : public LMidiHandler {
public:
    bool OnSysEx(LMidiPacketSysEx& packet) override
    {
        LDataStream& s = packet.GetStream();
        std::vector<BYTE> bytes(s.GetSize());
        if (s.Open()) {
            s.ReadRaw(bytes.data(), static_cast<ULONG>(bytes.size()));
            s.Close();
        }
        sent.push_back(bytes);
        return true;
    }
    std::vector<std::vector<BYTE>> sent;
};

TEST(TransportSender, RequestToAGivenHandler)
{
    RecordingHandler h;
    SendRcdrReqTransTo(h, 12);
    SendRcdrReqTransTo(h, 0x8C);  // never a byte that ends the message
    ASSERT_EQ(h.sent.size(), 2u);
    const int dev = GetCurrentOstrelDeviceID();
    EXPECT_EQ(h.sent[0], (std::vector<BYTE>{0x41, static_cast<BYTE>(dev), 0x00, 0x00, 0x57, 0x12, 0x09, 0x10, 0x00,
                                            0x00, 0x0C, 0x5B}));
    EXPECT_EQ(h.sent[1][10], 0x0C);
}

}  // namespace
