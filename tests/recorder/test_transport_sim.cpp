// The transport end to end: the program, through the headless main window, against the simulated unit
// with its transport: play, the position following MTC full frames and MMC locates, stop, record, the
// transport requests, the lock switch, and the reset when going offline.
#include "tests/recorder/online_test_util.h"

#include <functional>
#include <memory>

#include "recorder/RcdrSysEx.h"
#include "tests/recorder/transport_test_util.h"
#include "tests/support/SimAddressMap.h"
#include "tests/support/SimTransport.h"

using namespace onlinetest;
using transtest::ParentCounter;
using transtest::StateCounter;
using transtest::TcText;
using transtest::TimeCounter;

namespace {

std::string LabelText(const SimTransport::Labels& l)
{
    return TcText({l[0], l[1], l[2], l[3]});
}

void SetUnitSong(SimRecorder& unit, int block, int32_t value)
{
    ASSERT_TRUE(unit.SetValue(SimMap::kSong, 0, SimMap::FindPosition(SimMap::kSong, block, 0), value));
}

// The online fixture with the unit's transport attached.
class TransportSim : public OnlineTest {
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        transport = std::make_unique<SimTransport>(unit->unit);
    }
    void TearDown() override
    {
        OnlineTest::TearDown();
        transport.reset();
    }

    // What was just sent has reached the unit, its answers have reached the model, and one tick (without
    // moving the clock) has told the listeners.
    void Deliver()
    {
        Settle();
        wnd->Tick();
    }

    // The program's position is the unit's last one, as its labels say.
    void ExpectPositionFollowsTheUnit()
    {
        const SimTransport::Labels l = transport->LabelsOf(transport->Position());
        EXPECT_EQ(TcText(GetTransportCtrl().GetCurrentTc()), LabelText(l));
        EXPECT_EQ(GetTransportCtrl().GetSongPosition(), GetSongTicks({l[0], l[1], l[2], l[3]}));
    }

    std::unique_ptr<SimTransport> transport;
};

TEST_F(TransportSim, PlayFollowsTheFullFramesAndTheLocatesUntilStop)
{
    GoOnline();
    wnd->Tick();
    CTransportCtrl& ctrl = GetTransportCtrl();
    StateCounter states;
    TimeCounter time;
    ASSERT_EQ(ctrl.GetTransportState(), TRNS_STOP);
    unit->unit.ClearReceived();

    TrnsPlay();
    Deliver();
    EXPECT_EQ(HexOfAll(unit->unit.ReceivedOf(SimMsgKind::Mmc)), std::vector<std::string>{"F0 7F 7F 06 03 F7"});
    ASSERT_TRUE(transport->IsRunning());
    EXPECT_EQ(ctrl.GetTransportState(), TRNS_PLAY);
    EXPECT_EQ(ctrl.GetPlayLED(), TRNS_LED_ON);
    EXPECT_EQ(ctrl.GetRecLED(), TRNS_LED_OFF);
    EXPECT_EQ(states.count, 1);

    // One second of play: thirty frames, each a full frame from the unit.
    Run(1000);
    wnd->Tick();
    EXPECT_EQ(transport->SongPosition(), 1000u);
    EXPECT_EQ(TcText(ctrl.GetCurrentTc()), "00:00:01.00");
    EXPECT_EQ(ctrl.GetSongPosition(), 1000u);
    EXPECT_GE(time.count, 20);  // frames that arrived between two ticks count once
    EXPECT_TRUE(transtest::SameTc(time.GetPlayTimeListener().GetCachedTc(), ctrl.GetCurrentTc()));

    // A locate while playing: the unit answers with an MMC locate and plays on from there.
    TrnsLocate(60000);
    Deliver();
    EXPECT_EQ(TcText(ctrl.GetCurrentTc()), "00:01:00.00");
    EXPECT_EQ(ctrl.GetSongPosition(), 60000u);
    Run(500);
    EXPECT_EQ(transport->SongPosition(), 60500u);
    ExpectPositionFollowsTheUnit();
    EXPECT_EQ(ctrl.GetSongPosition(), 60500u);

    TrnsStop();
    Deliver();
    EXPECT_EQ(unit->unit.ReceivedOf(SimMsgKind::Mmc).back().bytes, SimHex("F0 7F 7F 06 01 F7"));
    EXPECT_FALSE(transport->IsRunning());
    EXPECT_EQ(ctrl.GetTransportState(), TRNS_STOP);
    EXPECT_EQ(ctrl.GetPlayLED(), TRNS_LED_OFF);
    EXPECT_EQ(states.count, 2);

    // Stopped, the unit sends nothing more and the position stays.
    const int told = time.count;
    Run(300);
    wnd->Tick();
    EXPECT_EQ(time.count, told);
    ExpectPositionFollowsTheUnit();
    EXPECT_EQ(ctrl.GetSongPosition(), 60500u);

    // A locate while stopped moves the position too.
    TrnsLocate(3000);
    Deliver();
    EXPECT_EQ(ctrl.GetSongPosition(), 3000u);
    EXPECT_EQ(time.count, told + 1);
}

TEST_F(TransportSim, RecordStrobeArmsAndPunchesInAndTheLengthGrows)
{
    SetUnitSong(unit->unit, 1, 500);  // the song is half a second long
    GoOnline();
    wnd->Tick();
    CTransportCtrl& ctrl = GetTransportCtrl();
    ParentCounter owner;
    CPrmListenerSongLength length(&owner);
    ASSERT_EQ(length.GetValue(), 500);

    // Stopped: the strobe arms recording.
    TrnsRec();
    Deliver();
    EXPECT_EQ(unit->unit.ReceivedOf(SimMsgKind::Mmc).back().bytes, SimHex("F0 7F 7F 06 06 F7"));
    EXPECT_EQ(ctrl.GetTransportState(), TRNS_REC_BLINK);
    EXPECT_EQ(ctrl.GetPlayLED(), TRNS_LED_OFF);
    EXPECT_EQ(ctrl.GetRecLED(), TRNS_LED_BLINK);
    EXPECT_EQ(length.GetCachedValue(), 500);

    // Play while armed records: both lamps lit, the shown length is five minutes.
    TrnsPlay();
    Deliver();
    EXPECT_EQ(ctrl.GetTransportState(), TRNS_REC);
    EXPECT_EQ(ctrl.GetPlayLED(), TRNS_LED_ON);
    EXPECT_EQ(ctrl.GetRecLED(), TRNS_LED_ON);
    EXPECT_EQ(length.GetCachedValue(), 300000);
    const int told = owner.count;

    Run(2000);
    wnd->Tick();
    EXPECT_EQ(ctrl.GetSongPosition(), 2000u);
    EXPECT_EQ(length.GetCachedValue(), 300000);
    EXPECT_EQ(owner.count, told);  // the position moved, the length did not

    // Stop: the unit has lengthened the song to what was recorded, and the length is the parameter again.
    TrnsStop();
    Deliver();
    EXPECT_EQ(ctrl.GetTransportState(), TRNS_STOP);
    EXPECT_EQ(Rx().GetValue(PRMID_SONG_LENGTH), 2000);
    EXPECT_EQ(length.GetCachedValue(), 2000);

    // Playing, the strobe punches in.
    TrnsPlay();
    Deliver();
    ASSERT_EQ(ctrl.GetTransportState(), TRNS_PLAY);
    TrnsRec();
    Deliver();
    EXPECT_EQ(ctrl.GetTransportState(), TRNS_REC);
    TrnsStop();
    Deliver();
}

TEST_F(TransportSim, TheSongStartAndTheResetWhenGoingOffline)
{
    // The unit's song starts at 01:00:00.00 and its position is there.
    SetUnitSong(unit->unit, 2, 3600000);
    transport->Locate(3600000);
    GoOnline();
    wnd->Tick();
    CTransportCtrl& ctrl = GetTransportCtrl();
    EXPECT_EQ(ctrl.GetSongStart(), 3600000u);
    EXPECT_EQ(TcText(GetSongStartHmsf()), "01:00:00.00");
    EXPECT_EQ(TcText(ctrl.GetCurrentTc()), "01:00:00.00");  // the connect request's full frame
    EXPECT_EQ(ctrl.GetSongPosition(), 0u);

    TrnsPlay();
    Deliver();
    Run(500);
    EXPECT_EQ(TcText(ctrl.GetCurrentTc()), "01:00:00.15");
    EXPECT_EQ(ctrl.GetSongPosition(), 500u);

    // Back to the song's start.
    SendRcdrReqTrans(RCDR_REQ_TRANS_TO_START);
    Deliver();
    EXPECT_EQ(ctrl.GetSongPosition(), 0u);
    Run(300);
    ASSERT_EQ(ctrl.GetTransportState(), TRNS_PLAY);
    ASSERT_EQ(ctrl.GetSongPosition(), 300u);

    // Offline while the unit plays on: stopped, at the offline song start, and it stays there.
    StateCounter states;
    TimeCounter time;
    GoOfflineByTicks();
    EXPECT_EQ(ctrl.GetTransportState(), TRNS_STOP);
    EXPECT_EQ(states.count, 1);
    EXPECT_EQ(ctrl.GetSongStart(), 0u);
    EXPECT_EQ(TcText(ctrl.GetCurrentTc()), "00:00:00.00");
    EXPECT_EQ(ctrl.GetSongPosition(), 0u);
    EXPECT_GE(time.count, 1);
    ASSERT_TRUE(transport->IsRunning());
    Run(200);
    EXPECT_EQ(ctrl.GetSongPosition(), 0u);
    EXPECT_EQ(ctrl.GetPlayLED(), TRNS_LED_OFF);
}

TEST_F(TransportSim, RequestsReachTheUnitAndItsAnswersTheModel)
{
    SetUnitSong(unit->unit, 1, 90000);
    GoOnline();
    unit->unit.ClearReceived();

    // Preview on press and release.
    SendRcdrReqTrans(RCDR_REQ_TRANS_PREVIEW_ON);
    Deliver();
    EXPECT_EQ(Rx().GetValue(PRMID_ST_PREVIEW), 1);
    SendRcdrReqTrans(RCDR_REQ_TRANS_PREVIEW_OFF);
    Deliver();
    EXPECT_EQ(Rx().GetValue(PRMID_ST_PREVIEW), 0);

    // A-B: A set, A-B on, off.
    for (int expected : {1, 2, 0}) {
        SendRcdrReqTrans(RCDR_REQ_TRANS_AB);
        Deliver();
        EXPECT_EQ(Rx().GetValue(PRMID_ST_AB_STATE), expected);
    }

    // Play mode with its value.
    SendRcdrReqTransValue(RCDR_REQ_TRANS_PLAY_MODE, 3);
    Deliver();
    EXPECT_EQ(Rx().GetValue(PRMID_PRJ_PLAY_MODE), 3);

    // Go to the end: the song's length.
    SendRcdrReqTrans(RCDR_REQ_TRANS_TO_END);
    Deliver();
    EXPECT_EQ(GetTransportCtrl().GetSongPosition(), 90000u);

    // A locate's 28-bit position, bits 21-27 first.
    unit->unit.ClearReceived();
    TrnsLocate((1u << 21) + (1u << 7) + 1);
    Deliver();
    EXPECT_EQ(HexOfAll(unit->unit.Received()),
              std::vector<std::string>{"F0 41 7F 00 00 57 12 09 10 00 00 11 01 00 01 01 53 F7"});
    ExpectPositionFollowsTheUnit();
    const DWORD pos = GetTransportCtrl().GetSongPosition();
    EXPECT_LE((1u << 21) + (1u << 7) + 1 - pos, 34u);  // the frame the unit is in

    // Only the 28 low bits are sent.
    unit->unit.ClearReceived();
    SendRcdrReqTransLocate(0xF0000000u | 5u);
    Settle();
    EXPECT_EQ(HexOfAll(unit->unit.Received()),
              std::vector<std::string>{"F0 41 7F 00 00 57 12 09 10 00 00 11 00 00 00 05 51 F7"});

    // The main window's remote-request message sends the code it carries.
    unit->unit.ClearReceived();
    ASSERT_TRUE(wnd->Post(WM_MAINFRM_REMOTE_REQUEST, RCDR_REQ_TRANS_SONG_NEXT, 0));
    wnd->Pump();
    Settle();
    EXPECT_EQ(HexOfAll(unit->unit.Received()), std::vector<std::string>{"F0 41 7F 00 00 57 12 09 10 00 00 0D 5A F7"});
}

// ---- without the unit's transport: what is sent ----

TEST_F(OnlineTest, PlayStopToggleSendsDeferredPlayBelowPlayElseStop)
{
    GoOnline();
    struct Case {
        int status;
        LONG state;
        const char* sent;
    };
    const Case cases[] = {
        {0, TRNS_STOP, "F0 7F 7F 06 03 F7"},          {4, TRNS_PLAYREC_BLINK, "F0 7F 7F 06 03 F7"},
        {5, TRNS_REC_BLINK, "F0 7F 7F 06 03 F7"},     {1, TRNS_PLAY, "F0 7F 7F 06 01 F7"},
        {2, TRNS_PLAY_BLINK, "F0 7F 7F 06 01 F7"},    {3, TRNS_REC, "F0 7F 7F 06 01 F7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        transtest::SetModel(PRMID_ST_REC_STATE, c.status);
        wnd->Tick();
        ASSERT_EQ(GetTransportCtrl().GetTransportState(), c.state);
        unit->unit.ClearReceived();
        TrnsPlayStop();
        SyncRx();
        EXPECT_EQ(HexOfAll(unit->unit.ReceivedOf(SimMsgKind::Mmc)), std::vector<std::string>{c.sent});
    }
    transtest::SetModel(PRMID_ST_REC_STATE, 0);
    wnd->Tick();
}

TEST_F(OnlineTest, TheLockSwitchRefusesEveryTransportSender)
{
    GoOnline();
    *GetHelmLockManager().GetLockFlag() = 1;
    unit->unit.ClearReceived();
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"stop", [] { TrnsStop(); }},
        {"play", [] { TrnsPlay(); }},
        {"play/stop", [] { TrnsPlayStop(); }},
        {"record", [] { TrnsRec(); }},
        {"request", [] { SendRcdrReqTrans(RCDR_REQ_TRANS_CALL); }},
        {"request with value", [] { SendRcdrReqTransValue(RCDR_REQ_TRANS_PLAY_MODE, 2); }},
        {"locate", [] { TrnsLocate(1000); }},
        {"remote-request message", [this] {
             ASSERT_TRUE(wnd->Post(WM_MAINFRM_REMOTE_REQUEST, RCDR_REQ_TRANS_SONG_PREV, 0));
             wnd->Pump();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(1200);  // the previous refusal's blink is over
        ASSERT_EQ(GetHelmLockManager().GetRefusalCountdown(), 0);
        c.act();
        EXPECT_EQ(GetHelmLockManager().GetRefusalCountdown(), CHelmLockManager::REFUSAL_BLINK_MS);
    }
    SyncRx();
    EXPECT_EQ(unit->unit.ReceivedOf(SimMsgKind::Mmc).size(), 0u);
    EXPECT_EQ(unit->unit.ReceivedOf(SimMsgKind::TransportRequest).size(), 0u);

    // Unlocked, each reaches the unit.
    *GetHelmLockManager().GetLockFlag() = 0;
    for (const Case& c : cases)
        c.act();
    SyncRx();
    EXPECT_EQ(HexOfAll(unit->unit.ReceivedOf(SimMsgKind::Mmc)),
              (std::vector<std::string>{"F0 7F 7F 06 01 F7", "F0 7F 7F 06 03 F7", "F0 7F 7F 06 03 F7",
                                        "F0 7F 7F 06 06 F7"}));
    EXPECT_EQ(HexOfAll(unit->unit.ReceivedOf(SimMsgKind::TransportRequest)),
              (std::vector<std::string>{"F0 41 7F 00 00 57 12 09 10 00 00 09 5E F7",
                                        "F0 41 7F 00 00 57 12 09 10 00 00 0E 02 57 F7",
                                        "F0 41 7F 00 00 57 12 09 10 00 00 11 00 00 07 68 67 F7",
                                        "F0 41 7F 00 00 57 12 09 10 00 00 0C 5B F7"}));
}

}  // namespace

// ---- the simulated transport itself ----

namespace {

TEST(SimTransportLabels, TheUnitCountsItsOwnFrames)
{
    SimRecorder unit;
    SimTransport transport(unit, [] { return 0u; });
    const int frameRate = SimMap::FindPosition(SimMap::kProject, 7, 0);
    const int sampleRate = SimMap::FindPosition(SimMap::kProject, 4, 0);
    struct Case {
        int rate;
        int kind;
        uint32_t ticks;
        const char* labels;
        const char* fullFrame;
    };
    const Case cases[] = {
        {0, 0, 1000, "00:00:01.00", "F0 7F 7F 01 01 60 00 01 00 F7"},
        {0, 0, 1033, "00:00:01.00", "F0 7F 7F 01 01 60 00 01 00 F7"},  // the frame it is in
        {0, 0, 1034, "00:00:01.01", "F0 7F 7F 01 01 60 00 01 01 F7"},
        {1, 0, 60060, "00:01:00.02", "F0 7F 7F 01 01 40 01 00 02 F7"},    // 29.97 drop: frame 1800
        {1, 0, 600001, "00:10:00.00", "F0 7F 7F 01 01 40 0A 00 00 F7"},   // frame 17982
        {2, 0, 60060, "00:01:00.00", "F0 7F 7F 01 01 60 01 00 00 F7"},    // 29.97 non-drop
        {3, 2, 37, "00:00:00.01", "F0 7F 7F 01 01 20 00 00 01 F7"},       // 25 fps, 44.1 kHz
        {4, 1, 7200000, "01:00:00.00", "F0 7F 7F 01 01 01 00 00 00 F7"},  // 24 fps, 96 kHz
    };
    for (const Case& c : cases) {
        unit.SetValue(SimMap::kProject, 0, frameRate, c.rate);
        unit.SetValue(SimMap::kProject, 0, sampleRate, c.kind);
        const SimTransport::Labels l = transport.LabelsOf(c.ticks);
        EXPECT_EQ(TcText({l[0], l[1], l[2], l[3]}), c.labels) << c.rate << " " << c.ticks;
        EXPECT_EQ(SimHexString(transport.FullFrameOf(c.ticks)), c.fullFrame) << c.rate << " " << c.ticks;
    }
    EXPECT_EQ(SimHexString(transport.LocateOf(7200000)), "F0 7F 7F 06 44 06 01 01 00 00 00 00 F7");
}

}  // namespace
