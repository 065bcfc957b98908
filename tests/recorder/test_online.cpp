// The online manager against the simulated unit, through the headless main
// window: going online, editing, the lock switch, going offline, a lost unit.
#include "tests/recorder/online_test_util.h"

#include <thread>

#include "recorder/MarkerManager.h"
#include "recorder/PrmBindings.h"
#include "recorder/RcdrSysEx.h"

using namespace onlinetest;

namespace {

// The connect sequence, device 7F (no identity reply came on the online port).
const std::vector<std::string> kConnectSequence = {
    "F0 41 7F 00 00 57 11 20 10 00 00 00 00 50 F7",      // library request 16, system
    "F0 41 7F 00 00 57 11 20 11 00 00 00 00 4F F7",      // 17, project
    "F0 41 7F 00 00 57 11 20 14 00 00 00 00 4C F7",      // 20, song
    "F0 41 7F 00 00 57 11 07 00 00 00 00 00 00 5D 1C F7", // system-temporary block, 93 bytes
    "F0 41 7F 00 00 57 11 07 00 01 00 00 00 01 00 77 F7", // port records, 128 bytes
    "F0 41 7F 00 00 57 11 00 00 00 00 00 00 00 0B 75 F7", // project count and current project
    "F0 41 7F 00 00 57 11 02 00 00 00 00 00 00 0B 73 F7", // song count and current song
    "F0 41 7F 00 00 57 12 09 10 00 00 16 51 F7",          // transport request 22
    "F0 41 7F 00 00 57 12 08 00 00 00 01 77 F7",          // remote mode on
};
// This is the last message of the sequence above with 00 as its data byte; 08 + 78 makes 80 hex.
const char* const kRemoteOff = "F0 41 7F 00 00 57 12 08 00 00 00 00 78 F7";

// Reads a name back from the receiving model. Its characters are separate parameters with
// consecutive identifiers, so n has to be the width of the field; a larger n would run on into
// other identifiers.
std::string ModelText(PrmID first, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>(GetRcvPrmRW().GetValue(first + i));
    return s;
}

// Sets a parameter's field in the unit's memory.
void SetUnitValue(SimRecorder& unit, PrmID id, int value)
{
    // Writes to the unit's memory and not to the model, so the value can get into the model only
    // through a message. The address is split into area, index and position, and the value is
    // coded the way the field wants it. A failing ASSERT in here ends this helper only; the
    // calling test goes on.
    std::uint32_t address = 0;
    int coding = 0;
    ASSERT_GT(GetPrmExAddress(id, &address, &coding), 0);
    ASSERT_TRUE(unit.SetValue(ExAddressArea(address), ExAddressIndex(address), ExAddressPosition(address),
                              EncodeExValue(value, coding)));
}

void SetUnitText(SimRecorder& unit, PrmID first, const std::string& text, int n)
{
    // Only the address of the first character is looked up, and n is the width of the field. Kick
    // in a field of 6 reaches the model as Kick and two blanks.
    std::uint32_t address = 0;
    int coding = 0;
    ASSERT_GT(GetPrmExAddress(first, &address, &coding), 0);
    unit.SetText(ExAddressArea(address), ExAddressIndex(address), ExAddressPosition(address), text, n);
}

bool PortsAreFree(const std::string& in, const std::string& out)
{
    LMidiPortInput input(2);
    LMidiPortOutput output;
    // The probe is to open both ports under their names; the output is tried only once the input
    // has opened.
    return input.Open(GetMidiInDevices().Find(in.c_str())) && output.Open(GetMidiOutDevices().Find(out.c_str()));
}

constexpr PrmID Pan(int t) { return MakeTrkID(TRK_PAN, t); }

}  // namespace

TEST_F(OnlineTest, GoesOnlineWithTheConnectSequenceAndTheDumpsFillTheModel)
{
    // These names and values are stored in the unit alone, so when they turn up in the model later
    // they have come from the dumps.
    SetUnitText(unit->unit, PRMID_PRJ_NAME, "Dump Project", 16);
    SetUnitText(unit->unit, PRMID_SONG_NAME, "Dump Song", 16);
    SetUnitText(unit->unit, MakeTrkID(TRK_NAME, 3), "Kick", 6);
    SetUnitValue(unit->unit, PRMID_SYS_MON_GAIN, 30);
    SetUnitValue(unit->unit, MakeTrkID(TRK_IN_PATCH, 3), 17);
    // Whatever the unit got before this point is dropped, so that the comparison below sees the
    // connect sequence and nothing else.
    unit->unit.ClearReceived();

    StateRecorder listener;
    std::vector<bool> remoteAtNotice;
    // The recorder calls this at each change of state, so the vector keeps whether the unit was in
    // remote mode at that very moment and not merely at the end.
    listener.onChange = [&] { remoteAtNotice.push_back(unit->unit.RemoteMode()); };

    GoOnline();
    EXPECT_EQ(HexOfAll(unit->unit.Received()), kConnectSequence);
    // Told twice, both times online; the remote-mode message had been sent
    // (not only queued) before anyone was told.
    EXPECT_EQ(listener.states, (std::vector<LONG>{ONLINE_ONLINE, ONLINE_ONLINE}));
    EXPECT_EQ(remoteAtNotice, (std::vector<bool>{true, true}));
    EXPECT_EQ(std::string(Online().GetUnitNameText()), UnitText(unitName));
    // The device lock stays held while the unit is online. It is what keeps another copy of the
    // program from opening the same unit.
    EXPECT_TRUE(Online().GetDeviceLock().IsHeld());

    EXPECT_EQ(ModelText(PRMID_PRJ_NAME, 16), "Dump Project    ");
    EXPECT_EQ(ModelText(PRMID_SONG_NAME, 16), "Dump Song       ");
    EXPECT_EQ(ModelText(MakeTrkID(TRK_NAME, 3), 6), "Kick  ");
    EXPECT_EQ(Rx().GetValue(PRMID_SYS_MON_GAIN), 30);
    EXPECT_EQ(Rx().GetValue(MakeTrkID(TRK_IN_PATCH, 3)), 17);

    // A scan while online lists the unit at once under the online name,
    // without asking it anything.
    unit->unit.ClearReceived();
    Online().CheckDevices();
    CAurenDevChecker* c = Checker(InName(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetState(), DEVCHK_FOUND);
    EXPECT_EQ(std::string(c->GetUnitText()), UnitText(unitName));
    EXPECT_TRUE(Online().IsOnline());
    // That nothing was sent can be checked only after a message would have had time to arrive, so
    // Settle comes before the count.
    Settle();
    EXPECT_EQ(unit->unit.ReceivedCount(), 0u);
}

TEST_F(OnlineTest, OnlineCommandOpensTheUnitDialogAndItsOkGoesOnline)
{
    FakeUiHooks& ui = wnd->Ui();
    // Offline, the command goes straight to the unit dialog; the confirmation is for leaving the
    // online state. Pump has to run after the OK, since the unit is opened when the window handles
    // its messages.
    Online().OnOnlineCmd();
    ASSERT_NE(ui.UnitDialog(), nullptr);
    EXPECT_TRUE(ui.Confirms().empty());
    ASSERT_EQ(ui.UnitDialog()->Combo().Texts(), std::vector<std::string>{UnitText(unitName)});
    ui.UnitDialog()->Combo().SetCurSel(0);
    ASSERT_TRUE(ui.PressUnitDialogOk());
    wnd->Pump();
    EXPECT_TRUE(Online().IsOnline());
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(OnlineTest, UnitHeldByAnotherCopyIsNotOpened)
{
    // A second lock object with the same name takes the part of another running copy. The refused
    // open has to leave both ports closed, announce no state and send the unit nothing.
    LMutexGlobal otherCopy(LockName(unitName).c_str());
    ASSERT_TRUE(otherCopy.TryLock());
    unit->unit.ClearReceived();
    StateRecorder listener;

    PostOpen(unit->inName);
    EXPECT_EQ(Online().GetState(), ONLINE_OFFLINE);
    ASSERT_EQ(wnd->Ui().MessageBoxes().size(), 1u);
    EXPECT_EQ(wnd->Ui().MessageBoxes()[0].text, "This unit is already used.\t");
    EXPECT_EQ(wnd->Ui().MessageBoxes()[0].style, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_FALSE(Online().GetInputPort().IsOpen());
    EXPECT_FALSE(Online().GetOutputPort().IsOpen());
    EXPECT_TRUE(listener.states.empty());

    // A silent open says nothing.
    EXPECT_FALSE(Online().Open(unit->inName.c_str(), true));
    // The count is still one: passing true suppresses the message box, but the refusal itself
    // stays.
    EXPECT_EQ(wnd->Ui().MessageBoxes().size(), 1u);
    Settle();
    EXPECT_EQ(unit->unit.ReceivedCount(), 0u);

    // Once the name is free the very same call succeeds, so it was the lock alone that stood in
    // the way.
    otherCopy.Unlock();
    EXPECT_TRUE(Online().Open(unit->inName.c_str(), true));
    EXPECT_TRUE(Online().IsOnline());
}

TEST_F(OnlineTest, UnknownOrVanishedUnitIsNotOpenedAndSaysNothing)
{
    // There are two ways to fail here without the lock being taken by others: a name that no port
    // has, and a unit whose ports are gone. Neither shows a box although the silent flag is false,
    // and the device lock must not stay held afterwards, or the unit would look used to another
    // copy.
    EXPECT_FALSE(Online().Open("No such port", false));
    unit->device.Unplug();
    // Both port lists are refreshed by hand, which removes the ports while the checker from the
    // earlier scan is still there.
    GetMidiInDevices().Refresh();
    GetMidiOutDevices().Refresh();
    EXPECT_FALSE(Online().Open(unit->inName.c_str(), false));   // its checker is still listed
    EXPECT_EQ(Online().GetState(), ONLINE_OFFLINE);
    EXPECT_TRUE(wnd->Ui().MessageBoxes().empty());
    EXPECT_FALSE(Online().GetDeviceLock().IsHeld());
}

TEST_F(OnlineTest, OfflineEditChangesTheModelAtOnce)
{
    unit->unit.ClearReceived();
    // Offline there is no echo to wait for, so the edit goes straight into the model and can be
    // read on the next line. A name is padded with blanks to its full 16 characters.
    EXPECT_TRUE(Tx().SetValue(Pan(1), 5));
    EXPECT_EQ(Rx().GetValue(Pan(1)), 5);
    CPrmListenerProjName name;
    name.SetName("Offline Name");
    EXPECT_EQ(ModelText(PRMID_PRJ_NAME, 16), "Offline Name    ");
    Settle();
    EXPECT_EQ(unit->unit.ReceivedCount(), 0u);
}

TEST_F(OnlineTest, OnlineEditIsSentAndTheModelFollowsTheEcho)
{
    GoOnline();
    SimFaults late;
    // The delay opens a gap of 500 ms between the edit and its echo, in which the model can be
    // seen with its old value.
    late.replyDelayMs = 500;
    unit->unit.SetFaults(late);
    unit->unit.ClearReceived();

    EXPECT_TRUE(Tx().SetValue(Pan(2), 7));
    // Back to the model's value before the echo: unchanged, not sent.
    EXPECT_TRUE(Tx().SetValue(Pan(3), 9));
    // As this 0 is dropped, the unit is left with 9, and track 3 ends at 9 in the model too when
    // the echo arrives.
    EXPECT_TRUE(Tx().SetValue(Pan(3), 0));
    // A parameter without a unit address: neither sent nor stored.
    const PrmID noField = MakeSysTempID(29);
    const int before = Rx().GetValue(noField);
    // 1 - before differs from the current value whatever that is, so the edit cannot be dropped as
    // unchanged. SetValue still answers true, and the model shows that nothing was stored.
    EXPECT_TRUE(Tx().SetValue(noField, 1 - before));
    EXPECT_EQ(Rx().GetValue(noField), before);
    SyncRx();
    EXPECT_EQ(HexOfAll(unit->unit.ReceivedOf(SimMsgKind::ParameterSet)),
              (std::vector<std::string>{"F0 41 7F 00 00 57 12 04 02 00 0D 07 66 F7",
                                        "F0 41 7F 00 00 57 12 04 03 00 0D 09 63 F7"}));
    // The messages are out, yet both pans are still 0: online, an edit does not touch the model
    // until the unit reports the value back.
    EXPECT_EQ(Rx().GetValue(Pan(2)), 0);
    EXPECT_EQ(Rx().GetValue(Pan(3)), 0);

    Run(500);   // the echoes
    EXPECT_TRUE(Eventually([&] { return Rx().GetValue(Pan(2)) == 7 && Rx().GetValue(Pan(3)) == 9; }));
}

TEST_F(OnlineTest, OnlineInputPatchAlsoSendsTheForcedChanges)
{
    GoOnline();
    // These lines set up the conflict: track 1 has input 5 and its record switch on, and the
    // recording state is 0 so that it does not lock the edit.
    Rx().ForceValue(PRMID_ST_REC_STATE, 0);
    Rx().ForceValue(MakeTrkID(TRK_IN_PATCH, 1), 5);
    Rx().ForceValue(MakeTrkID(TRK_REC, 1), 1);
    unit->unit.ClearReceived();

    EXPECT_TRUE(Tx().SetValue(MakeTrkID(TRK_IN_PATCH, 2), 5));
    ASSERT_TRUE(VirtualMidiDevice::WaitIdle(kWaitMs));
    // Track 1 loses the input and its record switch, then track 2 takes it.
    std::vector<std::string> sent = HexOfAll(unit->unit.ReceivedOf(SimMsgKind::ParameterSet));
    // The order matters: input 5 is released, along with the record switch, before track 2 takes
    // it, so the unit does not hold the same input on two tracks in between.
    ASSERT_EQ(sent.size(), 3u);
    // 32 characters are the first 11 bytes, from F0 to the end of the address. The values
    // themselves are checked in the model after the echo.
    EXPECT_EQ(sent[0].substr(0, 32), "F0 41 7F 00 00 57 12 04 01 00 08");   // track 1 input patch
    EXPECT_EQ(sent[1].substr(0, 32), "F0 41 7F 00 00 57 12 04 01 00 11");   // track 1 record switch
    EXPECT_EQ(sent[2].substr(0, 32), "F0 41 7F 00 00 57 12 04 02 00 08");   // track 2 input patch
    SyncRx();
    EXPECT_EQ(Rx().GetValue(MakeTrkID(TRK_IN_PATCH, 2)), 5);   // echoed
    EXPECT_EQ(Rx().GetValue(MakeTrkID(TRK_IN_PATCH, 1)), -1);
    EXPECT_EQ(Rx().GetValue(MakeTrkID(TRK_REC, 1)), 0);
}

TEST_F(OnlineTest, NamesAreSentWholeAsOneDataSet)
{
    GoOnline();
    unit->unit.ClearReceived();
    CPrmListenerProjName project;
    project.SetName("Live Take");
    // The identifier of the first character chooses the track: index 4 becomes the second address
    // byte. The data fill the 6 characters of a track name, so a shorter new name leaves no
    // letters of the old one behind.
    CPrmListenerTrkName track(MakeTrkID(TRK_NAME, 4));
    track.SetName("Bass");
    SyncRx();
    EXPECT_EQ(HexOfAll(unit->unit.ReceivedOf(SimMsgKind::ParameterSet)),
              (std::vector<std::string>{
                  // 01 00 00 00, "Live Take" and seven blanks
                  "F0 41 7F 00 00 57 12 01 00 00 00 4C 69 76 65 20 54 61 6B 65 20 20 20 20 20 20 20 6A F7",
                  // 04 04 00 00, "Bass" and two blanks
                  "F0 41 7F 00 00 57 12 04 04 00 00 42 61 73 73 20 20 2F F7"}));
    EXPECT_EQ(ModelText(PRMID_PRJ_NAME, 16), "Live Take       ");   // the echo
    EXPECT_EQ(ModelText(MakeTrkID(TRK_NAME, 4), 6), "Bass  ");
}

// A name byte with the high bit set goes out as its low 7 bits: the unit
// gets one whole data set (an F7 in the name would end it early) and echoes
// the masked name into the model.
TEST_F(OnlineTest, HighBytesOfANameReachTheUnitAsDataBytes)
{
    GoOnline();
    unit->unit.ClearReceived();
    // With the high bit gone, E9 becomes 69 (i), F7 becomes 77 (w), F0 becomes 70 (p), C1 becomes
    // 41 (A) and FF becomes 7F.
    const BYTE name[16] = {'M', 0xE9, 'x', 0xF7, 0xF0, 0xC1, 0xFF, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    Tx().WriteBytes(PRMID_PRJ_NAME, 1, name, 16);
    SyncRx();
    const std::vector<SimMessage> sets = unit->unit.ReceivedOf(SimMsgKind::ParameterSet);
    ASSERT_EQ(sets.size(), 1u);
    SimBytes expected{0xF0, 0x41, 0x7F, 0x00, 0x00, 0x57, 0x12, 0x01, 0x00, 0x00, 0x00,
                      'M', 0x69, 'x', 0x77, 0x70, 0x41, 0x7F, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    // The sum starts at index 7, where the address begins, because F0 is part of the bytes here.
    expected.push_back(SimChecksum(expected.data() + 7, expected.data() + expected.size()));
    expected.push_back(0xF7);
    EXPECT_EQ(SimHexString(sets[0].bytes), SimHexString(expected));
    EXPECT_EQ(ModelText(PRMID_PRJ_NAME, 16), "MixwpA\x7F         ");   // the echo
}

TEST_F(OnlineTest, LockSwitchRefusesWhatChangesTheUnitButNotTheConnection)
{
    *GetHelmLockManager().GetLockFlag() = 1;
    unit->unit.ClearReceived();

    // The connect sequence is sent whole while locked.
    GoOnline();
    EXPECT_EQ(HexOfAll(unit->unit.Received()), kConnectSequence);
    EXPECT_EQ(GetHelmLockManager().GetRefusalCountdown(), 0);
    // The record is cleared here and not again until the lock is released. The single library
    // request compared further down therefore also proves that none of the eight refused actions
    // reached the unit.
    unit->unit.ClearReceived();

    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"edit", [] { GetTxPrmRW().SetValue(Pan(5), 11); }},
        {"name", [] { CPrmListenerProjName n; n.SetName("Refused"); }},
        {"mmc", [] { GetOnlineManager().SendMmc(MMC_STOP); }},
        {"save project", [] { PrjCtrlSend(PRJCTRL_SAVE_PRJ); }},
        {"load project", [] { PrjCtrlLoadPrj(1, 0); }},
        {"delete project", [] { PrjCtrlDeletePrj(1); }},
        {"load song", [] { PrjCtrlLoadSong(1, 0); }},
        {"delete song", [] { PrjCtrlDeleteSong(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(1200);   // the previous refusal's blink is over
        ASSERT_EQ(GetHelmLockManager().GetRefusalCountdown(), 0);
        c.act();
        // No time runs between the action and this check, so the countdown still has its full
        // length. Together with the zero just before, this ties the refusal to this one action.
        EXPECT_EQ(GetHelmLockManager().GetRefusalCountdown(), CHelmLockManager::REFUSAL_BLINK_MS);
    }
    // While the switch is on, the senders are handed the null handler. The library request below
    // does not depend on it and still reaches the unit.
    EXPECT_EQ(&GetTxMidiHandler(), &Online().GetNullHandler());
    // Library requests go out regardless, without a blink.
    Run(1200);
    Online().RequestLibMsg(2, LIBMSG_PRJ_INFO);
    EXPECT_EQ(GetHelmLockManager().GetRefusalCountdown(), 0);
    SyncRx();
    EXPECT_EQ(HexOfAll(unit->unit.Received()),
              std::vector<std::string>{"F0 41 7F 00 00 57 11 20 12 00 00 00 02 4C F7"});
    EXPECT_EQ(Rx().GetValue(Pan(5)), 0);
    EXPECT_EQ(ModelText(PRMID_PRJ_NAME, 16).substr(0, 7), ModelText(PRMID_PRJ_NAME, 7));
    EXPECT_NE(ModelText(PRMID_PRJ_NAME, 7), "Refused");

    // Unlocked, the same senders reach the unit.
    *GetHelmLockManager().GetLockFlag() = 0;
    unit->unit.ClearReceived();
    // One sender of each kind, MMC, plain project control and project control with arguments, now
    // gets through. This rules out that they were silent above for some other reason than the
    // lock.
    Online().SendMmc(MMC_STOP);
    PrjCtrlSend(PRJCTRL_SAVE_PRJ);
    PrjCtrlLoadSong(3, 1);
    SyncRx();
    EXPECT_EQ(HexOfAll(unit->unit.Received()),
              (std::vector<std::string>{"F0 7F 7F 06 01 F7", "F0 41 7F 00 00 57 11 09 00 03 00 00 00 00 00 00 00 74 F7",
                                        "F0 41 7F 00 00 57 11 09 00 0D 00 00 00 01 00 00 03 66 F7"}));
}

TEST_F(OnlineTest, LockedEditOfflineStoresNothing)
{
    *GetHelmLockManager().GetLockFlag() = 1;
    // With the lock off, the same call offline stores its value at once and also answers true. A
    // caller cannot tell a refusal from the return value; it shows in the blink and in the
    // unchanged model.
    EXPECT_TRUE(Tx().SetValue(Pan(6), 4));   // the editor is told yes; the model keeps its value
    EXPECT_EQ(Rx().GetValue(Pan(6)), 0);
    EXPECT_EQ(GetHelmLockManager().GetRefusalCountdown(), CHelmLockManager::REFUSAL_BLINK_MS);
}

// Follows the whole way offline: the question, its OK, the closing state, the tick that closes,
// and then what is left in the model. The OK only changes the state to closing; remote mode off,
// the ports and the lock are left to the tick.
TEST_F(OnlineTest, GoingOfflineSendsRemoteOffOnceReleasesEverythingAndResetsTheUnitValues)
{
    GoOnline();
    CCurPrmRW& rx = Rx();
    // Unit-dependent values as a unit might have sent them.
    struct Value {
        PrmID id;
        int online;
        int offline;
    };
    // Each row holds a value forced in while online and the one expected afterwards. Many return
    // to the parameter's default, while a few have an offline value of their own, 0 or 1, which is
    // written out here.
    std::vector<Value> reset = {
        {PRMID_ST_REC_STATE, 3, 0},
        {PRMID_ST_EDIT_FLAG, 1, 0},
        {PRMID_ST_PREVIEW, 1, rx.GetDefault(PRMID_ST_PREVIEW)},
        {MakeSysTempID(21), 12, 1},
        {PRMID_PRJ_CURRENT, 2, rx.GetDefault(PRMID_PRJ_CURRENT)},
        {PRMID_PRJ_COUNT, 5, rx.GetDefault(PRMID_PRJ_COUNT)},
        {PRMID_SONG_CURRENT, 1, rx.GetDefault(PRMID_SONG_CURRENT)},
        {PRMID_SONG_COUNT, 4, rx.GetDefault(PRMID_SONG_COUNT)},
        {MakeSysTempID(13), 0, 1},
        {PRMID_PRJ_SAMPLE_FREQ, 2, rx.GetDefault(PRMID_PRJ_SAMPLE_FREQ)},
        {MakeSysTempID(19), 3600, rx.GetDefault(MakeSysTempID(19))},
        {MakeSysTempID(7, 0), 77, rx.GetDefault(MakeSysTempID(7, 0))},
        {MakeSysTempID(23), 1, rx.GetDefault(MakeSysTempID(23))},
        {PRMID_PRJ_PLAY_MODE, 1, rx.GetDefault(PRMID_PRJ_PLAY_MODE)},
        {PRMID_ST_AB_STATE, 2, rx.GetDefault(PRMID_ST_AB_STATE)},
        {PRMID_PRJ_TC_SRC, 1, rx.GetDefault(PRMID_PRJ_TC_SRC)},
    };
    for (int block : {1, 2, 3, 4, 5, 6, 7})
        reset.push_back({MakeSongID(block), 1 + block, rx.GetDefault(MakeSongID(block))});
    for (int port = 0; port < RCDR_NET_PORTS; ++port)
        reset.push_back({MakeSysTempID(8, 0, port), 1, rx.GetDefault(MakeSysTempID(8, 0, port))});
    // Tracks and markers are sampled at the start, in the middle and at high numbers, so a reset
    // loop that begins late or stops early is noticed.
    for (int t : {0, 23, 47}) {
        reset.push_back({MakeTrkID(TRK_PLAY_PERMIT, t), 9, rx.GetDefault(MakeTrkID(TRK_PLAY_PERMIT, t))});
        reset.push_back({MakeTrkID(TRK_PLAY, t), 1, rx.GetDefault(MakeTrkID(TRK_PLAY, t))});
        reset.push_back({MakeTrkID(TRK_SOLO, t), 1, rx.GetDefault(MakeTrkID(TRK_SOLO, t))});
    }
    for (int m : {0, 50, 99})
        reset.push_back({MakeMarkerID(MARKER_POS, m), 48000 + m, rx.GetDefault(MakeMarkerID(MARKER_POS, m))});
    // Values that stay as last received.
    const std::vector<Value> kept = {
        {MakeTrkID(TRK_IN_PATCH, 3), 17, 17},      {MakeTrkID(TRK_REC, 3), 1, 1},
        {MakeTrkID(TRK_NAME, 3), 'K', 'K'},        {PRMID_PRJ_OPAL_SETUP, 2, 2},
        {PRMID_PRJ_CLOCK_SRC, 1, 1},               {MakeNetInputID(PRJ_PA_GAIN, 41), 30, 30},
        {PRMID_SYS_MON_GAIN, 30, 30},              {MakeMarkerID(MARKER_IN_USE, 50), 1, 1},
    };
    for (const Value& v : reset)
        rx.ForceValue(v.id, v.online);
    // Marker 50 stands in both tables: its position is reset while its in-use flag stays, so the
    // line between the two groups runs through a single marker.
    for (const Value& v : kept)
        rx.ForceValue(v.id, v.online);
    // A row whose two values were equal would pass even if nothing had been reset, so such a row
    // ends the test here.
    for (const Value& v : reset)
        ASSERT_NE(v.online, v.offline) << std::hex << v.id;
    CPrmListenerProjNameX(&rx).SetName("Online Project");
    CPrmListenerSongNameX(&rx).SetName("Online Song");
    // Takes away any mark made so far, so that one seen after the close comes from the reset.
    GetMarkerManager().TakeDirty();

    unit->unit.ClearReceived();
    StateRecorder listener;
    // The marker manager's periodical may take the reset's mark before the checks below.
    struct MarkerRebuilds : CMarkerListener {
        void OnMarkerChanged() override { ++count; }
        int count = 0;
    } rebuilds;
    FakeUiHooks& ui = wnd->Ui();
    // Online, the same command asks first. The question carries the window message that its OK
    // posts, so nothing happens until Pump has run.
    Online().OnOnlineCmd();
    ASSERT_TRUE(ui.IsConfirmOpen());
    EXPECT_EQ(ui.Confirms().back().text, "Are you sure you want to change to Offline state?");
    EXPECT_EQ(ui.Confirms().back().okText, "Offline");
    EXPECT_EQ(ui.Confirms().back().message, WM_MAINFRM_GO_OFFLINE);
    EXPECT_EQ(ui.UnitDialog(), nullptr);
    ASSERT_TRUE(ui.PressConfirmOk());
    wnd->Pump();
    // In the closing state the ports have to stay open, because remote mode off still needs the
    // output port.
    EXPECT_EQ(Online().GetState(), ONLINE_CLOSING);
    EXPECT_TRUE(Online().GetOutputPort().IsOpen());   // the next tick closes

    Run(200);
    EXPECT_EQ(Online().GetState(), ONLINE_OFFLINE);
    EXPECT_EQ(listener.states, (std::vector<LONG>{ONLINE_CLOSING, ONLINE_OFFLINE}));
    // The list worker may still ask for entries of the counts above before the close.
    EXPECT_EQ(HexOfAll(WithoutKind(unit->unit.Received(), SimMsgKind::LibraryRequest)),
              std::vector<std::string>{kRemoteOff});
    EXPECT_FALSE(unit->unit.RemoteMode());
    EXPECT_FALSE(Online().GetInputPort().IsOpen());
    EXPECT_FALSE(Online().GetOutputPort().IsOpen());
    EXPECT_TRUE(PortsAreFree(InName(1), OutName(1)));
    EXPECT_FALSE(Online().GetDeviceLock().IsHeld());
    {
        // The manager's own lock saying it is free is only one side. Taking the same name through
        // a second object shows that another copy could now have the unit, and the block gives the
        // probe up again before the test goes on.
        LMutexGlobal probe(LockName(unitName).c_str());
        EXPECT_TRUE(probe.TryLock());
    }
    EXPECT_TRUE(Online().GetUnitNameText().IsEmpty());

    for (const Value& v : reset)
        EXPECT_EQ(rx.GetValue(v.id), v.offline) << std::hex << v.id;
    for (const Value& v : kept)
        EXPECT_EQ(rx.GetValue(v.id), v.online) << std::hex << v.id;
    // The names are reset to 16 blanks and not to zero characters, so they still read as padded
    // text.
    EXPECT_EQ(ModelText(PRMID_PRJ_NAME, 16), std::string(16, ' '));
    EXPECT_EQ(ModelText(PRMID_SONG_NAME, 16), std::string(16, ' '));
    EXPECT_TRUE(GetMarkerManager().IsDirty() || rebuilds.count > 0);
    EXPECT_EQ(GetTransportCtrl().GetSongPosition(), 0u);

    // Offline the command asks for a unit again.
    Online().OnOnlineCmd();
    EXPECT_NE(ui.UnitDialog(), nullptr);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(OnlineTest, OfflineQuestionWhileClosingChangesNothingMore)
{
    GoOnline();
    // The change to closing happens before the recorder exists, so it is not in the recorder's
    // list.
    Online().RequestOffline();
    StateRecorder listener;
    Online().OnOnlineCmd();
    // Neither the OK nor the second request may announce closing again. The close that is already
    // under way runs to its end, and offline is the one state the recorder gets to see.
    ASSERT_TRUE(wnd->Ui().PressConfirmOk());
    wnd->Pump();
    EXPECT_TRUE(listener.states.empty());
    Online().RequestOffline();
    EXPECT_TRUE(listener.states.empty());
    Run(200);
    EXPECT_EQ(listener.states, std::vector<LONG>{ONLINE_OFFLINE});
}

TEST_F(OnlineTest, UnpluggedUnitIsLostReportedOnceAndClosed)
{
    GoOnline();
    SetUnitValue(unit->unit, PRMID_SONG_COUNT, 3);
    // The model is given values that the checks below can tell from the reset ones; without them
    // the reset would not be visible.
    Rx().ForceValue(PRMID_SONG_COUNT, 3);
    Rx().ForceValue(MakeTrkID(TRK_SOLO, 8), 1);
    StateRecorder listener;

    unit->device.Unplug();
    Run(400);   // the removal arms the scan; the scan, then two online ticks
    EXPECT_EQ(wnd->ScanCount(), 2);
    // After the loss the manager goes through the same closing and offline states as in a
    // requested close, so the ports, the lock and the unit's values are given up here too. Three
    // states are announced, but the message box comes only once.
    EXPECT_EQ(listener.states, (std::vector<LONG>{ONLINE_LOST, ONLINE_CLOSING, ONLINE_OFFLINE}));
    ASSERT_EQ(wnd->Ui().MessageBoxes().size(), 1u);
    EXPECT_EQ(wnd->Ui().MessageBoxes()[0].text, "The USB connection was broken.\t");
    EXPECT_EQ(wnd->Ui().MessageBoxes()[0].style, 0u);
    EXPECT_FALSE(Online().GetOutputPort().IsOpen());
    EXPECT_FALSE(Online().GetDeviceLock().IsHeld());
    EXPECT_EQ(Rx().GetValue(PRMID_SONG_COUNT), Rx().GetDefault(PRMID_SONG_COUNT));
    EXPECT_EQ(Rx().GetValue(MakeTrkID(TRK_SOLO, 8)), 0);

    // Plugged in again, the unit is found again and can be opened.
    ASSERT_TRUE(unit->device.Plug(InName(1), OutName(1)));
    // The two runs give the program time to notice the unit and to finish the scan. Going online
    // again then works only if the loss has released both the ports and the lock.
    Run(30);
    Run(1100);
    ASSERT_TRUE(AllFound());
    GoOnline();
}

TEST_F(OnlineTest, RemoteModeOffReturnsWhenTheDeviceVanished)
{
    GoOnline();
    unit->device.Unplug();   // no scan yet: the ports still stand on the vanished device
    ASSERT_TRUE(Online().GetOutputPort().IsOpen());
    // The tick is called by hand, so this single call has to send, wait and close. If the wait for
    // the vanished device did not end, the test would hang here and not fail with a message.
    Online().RequestOffline();
    Online().OnPeriodical();   // remote mode off waits for the driver, which completes it
    EXPECT_EQ(Online().GetState(), ONLINE_OFFLINE);
    EXPECT_FALSE(Online().GetOutputPort().IsOpen());
    EXPECT_FALSE(Online().GetDeviceLock().IsHeld());
}

TEST_F(OnlineTest, SuspendWhileOnlineClosesAtOnce)
{
    GoOnline();
    unit->unit.ClearReceived();
    wnd->OnPowerBroadcast(HeadlessMainWnd::PBT_APMSUSPEND);
    // No tick is run between the broadcast and this check: the close has to be finished within the
    // call, because a suspended system may give the program no further tick. Remote mode off has
    // to have reached the unit by then as well.
    EXPECT_EQ(Online().GetState(), ONLINE_OFFLINE);
    EXPECT_EQ(HexOfAll(unit->unit.Received()), std::vector<std::string>{kRemoteOff});
    // The list of devices is emptied on suspend, so the unit has to be found by a new scan after
    // resume, and the Run below gives that scan its time.
    EXPECT_EQ(GetAurenDeviceManager().GetCount(), 0);
    // Resume only scans: the program stays offline.
    wnd->OnPowerBroadcast(HeadlessMainWnd::PBT_APMRESUMESUSPEND);
    Run(1100);
    ASSERT_TRUE(AllFound());
    EXPECT_EQ(Online().GetState(), ONLINE_OFFLINE);
}

TEST_F(OnlineTest, LibraryRequestOffTheUiThreadGoesOutFromTheWindow)
{
    GoOnline();
    unit->unit.ClearReceived();
    // On a second thread the request is only posted to the main window. Until the window handles
    // the message nothing may go out, which is why the count is checked once before Pump.
    std::thread worker([] { GetOnlineManager().RequestLibMsg(0x105, LIBMSG_SONG_INFO); });
    worker.join();
    Settle();
    EXPECT_EQ(unit->unit.ReceivedCount(), 0u);
    wnd->Pump();
    EXPECT_EQ(wnd->HandledCount(WM_MAINFRM_REQ_LIBMSG), 1);
    Settle();
    // The index 105 hex is 261, or 2 * 128 + 5, and goes out as the last two data bytes, 02 05.
    EXPECT_EQ(HexOfAll(unit->unit.Received()),
              std::vector<std::string>{"F0 41 7F 00 00 57 11 20 15 00 00 02 05 44 F7"});
}
