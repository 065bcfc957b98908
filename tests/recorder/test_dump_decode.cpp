// Decoding completed dumps: what each dump type fills, bypassing the guarded set.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

#include "recorder/LibMsgManager.h"
#include "recorder/LibMsgParser.h"
#include "recorder/MarkerManager.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrConnGeneration.h"
#include "recorder/RcdrPrmRW.h"
#include "tests/recorder/msg_test_util.h"
#include "tests/recorder/prm_test_util.h"

using namespace msgtest;

namespace {

// The maker is taken by value and walked to its end, so the caller's object is not advanced. Next
// returns null once the sequence is exhausted; until then each descriptor adds the width of its
// type, which gives the payload size of a full dump of that sequence. The number of identifiers
// goes to ids when the caller asks for it.
template <class Maker>
int SequenceBytes(Maker maker, int* ids = nullptr)
{
    int bytes = 0, count = 0;
    PrmID id;
    while (const _prm_desc* d = maker.Next(&id)) {
        bytes += LibValueWidth(d->nType);
        ++count;
    }
    if (ids)
        *ids = count;
    return bytes;
}

TEST(DumpSequence, SizesOfEverySequence)
{
    int ids = 0;
    EXPECT_EQ(SequenceBytes(CLibIDMakerSystem(), &ids), 47);
    EXPECT_EQ(ids, 47);
    // The 1850 bytes are 41 for the 29 leading identifiers (a 16-byte name, four 4-byte values,
    // nine single bytes), 1280 for the network-input table, 1 for the play mode and 48 * 11 for
    // the tracks.
    EXPECT_EQ(SequenceBytes(CLibIDMakerProjPrm(), &ids), 1850);
    EXPECT_EQ(ids, 29 + 1280 + 1 + 48 * 9);
    // The 2666 bytes are 38 for the song values, 48 * 11 for the tracks and 100 * 21 for the
    // markers, a marker being a 4-byte position, 16 name bytes and an in-use byte.
    EXPECT_EQ(SequenceBytes(CLibIDMakerSongPrm(), &ids), 2666);
    EXPECT_EQ(ids, 23 + 48 * 8 + 100 * 18);
    // The added 4 is the list index that precedes an entry in its dump and that the maker does not
    // produce. The argument is the last block walked: 4 gives the name and four more values, 29
    // bytes, and 0 leaves just the 16-byte name.
    EXPECT_EQ(4 + SequenceBytes(CLibIDMakerProjInfo(4)), 33);
    EXPECT_EQ(4 + SequenceBytes(CLibIDMakerSongInfo(7)), 42);
    EXPECT_EQ(SequenceBytes(CLibIDMakerProjInfo(0)), 16);
}

// The payload carries no tags: what a byte means follows from its place in the sequence, so a
// block moved or resized shifts everything behind it. The positions checked are mostly those where
// one phase or record ends and the next begins.
TEST(DumpSequence, ProjectAndSongPhasesInOrder)
{
    CLibIDMakerProjPrm prj;
    std::vector<PrmID> v;
    PrmID id;
    while (prj.Next(&id))
        v.push_back(id);
    EXPECT_EQ(v[0], MakePrjID(0, 0));
    EXPECT_EQ(v[15], MakePrjID(0, 15));
    EXPECT_EQ(v[16], MakePrjID(1, 0));
    EXPECT_EQ(v[28], MakePrjID(13, 0));
    // The network-input table, interleaved: port 0 channel 0 blocks 14-17, then channel 1.
    EXPECT_EQ(v[29], MakePrjID(14, 0, 0));
    EXPECT_EQ(v[32], MakePrjID(17, 0, 0));
    EXPECT_EQ(v[33], MakePrjID(14, 1, 0));
    // A port takes 80 channels * 4 blocks = 320 identifiers, so port 1 begins at 29 + 320. The
    // four ports end after 1280, where the play mode follows as a single value.
    EXPECT_EQ(v[29 + 320], MakePrjID(14, 0, 1));
    EXPECT_EQ(v[29 + 1280], MakePrjID(18, 0));
    EXPECT_EQ(v[29 + 1281], MakeTrkID(TRK_NAME, 0, 0));
    // Six name characters come first, which puts the input patch at 6 and TRK_BLOCK9 at 8; the
    // next track starts 9 identifiers on.
    EXPECT_EQ(v[29 + 1281 + 6], MakeTrkID(TRK_IN_PATCH, 0));
    EXPECT_EQ(v[29 + 1281 + 8], MakeTrkID(TRK_BLOCK9, 0));
    EXPECT_EQ(v.back(), MakeTrkID(TRK_BLOCK9, 47));

    CLibIDMakerSongPrm song;
    v.clear();
    while (song.Next(&id))
        v.push_back(id);
    EXPECT_EQ(v[22], MakeSongID(7));
    EXPECT_EQ(v[23], MakeTrkID(TRK_OUT_PATCH, 0));
    EXPECT_EQ(v[23 + 7], MakeTrkID(TRK_PLAY_PERMIT, 0));
    EXPECT_EQ(v[23 + 8], MakeTrkID(TRK_OUT_PATCH, 1));
    // The 48 tracks of 8 identifiers end at 384. A marker then takes 18: its position, 16 name
    // characters at 1 to 16, and the in-use mark at 17.
    EXPECT_EQ(v[23 + 384], MakeMarkerID(MARKER_POS, 0));
    EXPECT_EQ(v[23 + 384 + 1], MakeMarkerID(MARKER_NAME, 0, 0));
    EXPECT_EQ(v[23 + 384 + 17], MakeMarkerID(MARKER_IN_USE, 0));
    EXPECT_EQ(v.back(), MakeMarkerID(MARKER_IN_USE, 99));
}

// What a stream writes from an image reads back into an empty one unchanged.
TEST(DumpStream, WriteAreaAndReadAreaRoundTrip)
{
    prmtest::Model a, b;
    ResetWholeModel(a.Areas());
    // Two values that need their full width, a negative 2-byte level and a large 4-byte position
    // on the last marker, set on top of the defaults.
    RcdrModelSet(a.Areas(), MakeTrkID(TRK_LEVEL, 7), -12345);
    RcdrModelSet(a.Areas(), MakeMarkerID(MARKER_POS, 99), 172799999);
    CLibStreamSongPrm out(a.song.get(), nullptr, 0);
    ASSERT_TRUE(out.WriteArea());
    ASSERT_EQ(out.GetSize(), 2666u);
    CLibStreamSongPrm in(b.song.get(), out.GetData(), out.GetSize());
    ASSERT_TRUE(in.ReadArea());
    for (const auto& e : prmtest::ElementsOf<_song_area>())
        ASSERT_EQ(RcdrModelGet(b.Areas(), e.id), RcdrModelGet(a.Areas(), e.id)) << std::hex << e.id;

    _project_info info{}, back{};
    std::memcpy(info.name, "Entry name      ", 16);
    // A negative size shows whether the sign survives the trip through 4 bytes.
    info.size = -2;
    info.sampleRate = 2;
    CLibStreamProjectInfo w(&info, 4, nullptr, 0);
    w.SetIndex(0x01020304);
    ASSERT_TRUE(w.WriteArea());
    ASSERT_EQ(w.GetSize(), 33u);
    // The index leads the entry with its high byte first, ahead of the 29 bytes of the info
    // itself.
    EXPECT_EQ(HexOf(w.GetData(), 4), "01 02 03 04");
    CLibStreamProjectInfo r(&back, 4, w.GetData(), w.GetSize());
    ASSERT_TRUE(r.ReadArea());
    EXPECT_EQ(r.GetIndex(), 0x01020304);
    EXPECT_EQ(std::memcmp(&info, &back, sizeof info), 0);
    // One byte short: the read fails.
    CLibStreamProjectInfo shortRead(&back, 4, w.GetData(), w.GetSize() - 1);
    EXPECT_FALSE(shortRead.ReadArea());
}

// Dumps are decoded into a private model, while the notifier, the marker manager and the list
// manager are shared by the whole process. A test typically decodes a payload with Run, reads the
// model with Get, and asks NotifiedAll whether the decoder announced a change.
class DumpDecode : public ::testing::Test {
protected:
    void SetUp() override
    {
        rx = std::make_unique<CCurPrmRW>(model.Areas());  // the model at its defaults
        // Takes away whatever earlier tests left raised in the shared objects; a stale flag would
        // otherwise pass for one set by the dump under test.
        GetPrmNotifier().Flush();
        GetMarkerManager().TakeDirty();
        for (int f = 0; f < CLibMsgManager::FLAG_COUNT; ++f)
            GetLibMsgManager().TakeFlag(f);
    }

    // Packs, reassembles and runs one dump over the private model.
    void Run(int type, const Bytes& payload)
    {
        // The finished parser runs here on the test's own thread, not through the list worker. A
        // failed ASSERT returns from this helper only, and the test body carries on with its
        // checks.
        CLibMsgReceiver receiver(model.Areas(), rx.get());
        std::unique_ptr<CLibMsgParserHelm> done = FeedDump(receiver, type, DumpPackets(payload));
        ASSERT_TRUE(done);
        done->Run();
    }
    int Get(PrmID id) const { return RcdrModelGet(model.Areas(), id); }
    static bool NotifiedAll()
    {
        // Looks at the wildcard and at anchors 0 and 31, then flushes, so a second call sees just
        // what was raised since the first. The result is false as soon as one of the three is
        // unchanged.
        const bool all = GetPrmNotifier().GetWildcard().IsChanged() && GetPrmNotifier().GetAnchor(0)->IsChanged() &&
                         GetPrmNotifier().GetAnchor(31)->IsChanged();
        GetPrmNotifier().Flush();
        return all;
    }

    prmtest::Model model;
    // Built in SetUp over the areas of model; being declared after model, it is destroyed before
    // it.
    std::unique_ptr<CCurPrmRW> rx;
    RecordingMainWnd wnd{false};   // the decoders run on the list worker, off the UI thread
};

TEST_F(DumpDecode, SystemDumpSetsEveryValueAsItIs)
{
    Bytes payload;
    for (int i = 0; i < 47; ++i)
        payload.push_back(static_cast<std::uint8_t>(i + 1));
    payload[0] = 200;  // far outside block 0's range 0-6: not clamped
    Run(LIBMSG_SYSTEM, payload);
    // The value is stored as a signed byte: 200 - 256 = -56.
    EXPECT_EQ(Get(MakeSysID(0)), -56);
    EXPECT_EQ(Get(MakeSysID(2)), 3);
    EXPECT_EQ(Get(MakeSysID(3, 1)), 5);
    EXPECT_EQ(Get(PRMID_SYS_SOLO_MODE), 11);
    EXPECT_EQ(Get(MakeSysID(13)), 15);
    // Blocks 0 to 13 take the first 15 bytes, since block 3 has two values here. Block 14
    // therefore starts at byte 15, which holds 16.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(Get(MakeSysID(14, i)), 16 + i) << i;
    EXPECT_TRUE(NotifiedAll());
}

TEST_F(DumpDecode, ShortSystemDumpLeavesTheRestZeroNotDefault)
{
    // The default 32 differs from both 1 and 0, so the checks below can tell a decoded value, a
    // cleared one and an untouched one apart.
    ASSERT_EQ(Get(MakeSysID(14, 5)), 32);
    Bytes payload(20, 1);
    Run(LIBMSG_SYSTEM, payload);
    for (int b = 0; b <= 13; ++b)
        EXPECT_EQ(Get(MakeSysID(b)), 1) << b;
    // Blocks 0 to 13 use 15 of the 20 bytes, which leaves 5 for block 14; its values 5 to 31 have
    // no data.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Get(MakeSysID(14, i)), 1);
    for (int i = 5; i < 32; ++i)
        EXPECT_EQ(Get(MakeSysID(14, i)), 0) << i;
    EXPECT_TRUE(NotifiedAll());
}

TEST_F(DumpDecode, ProjectDumpFillsTheProjectAreaAndTheTracksProjectRecords)
{
    // The payload is written by hand in dump order, not through an identifier maker, so the
    // decoder is checked against a layout spelled out separately.
    PayloadWriter w;
    w.Text("Dumped Project  ", 16);
    w.Put(4, 0x0ABCDEF);
    w.Put(4, 0x23456789);
    w.Put(4, 0x11223344);
    w.Put(1, 5);  // sampling frequency 5: above the range, kept
    for (int b = 5; b <= 8; ++b)
        w.Put(1, 1);
    w.Put(4, 123456);
    for (int b = 10; b <= 13; ++b)
        w.Put(1, b - 9);
    // Port, channel and block run from the outer to the inner loop, as in the dump. The value is
    // made from all three, modulo 56, so neighbouring cells differ.
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 80; ++c)
            for (int r = 0; r < 4; ++r)
                w.Put(1, static_cast<std::uint32_t>((p * 80 + c + r) % 56));
    w.Put(1, 6);
    for (int t = 0; t < 48; ++t) {
        w.Text("Trk   ", 6);
        w.Put(2, t < 2 ? 7 : 0xFFFF);  // tracks 0 and 1 on the same input: no rule splits them
        w.Put(1, 1);                    // record on, also where there is no input
        w.Put(2, static_cast<std::uint32_t>(t));
    }
    ASSERT_EQ(w.bytes.size(), 1850u);
    Run(LIBMSG_PRJ_PRM, w.bytes);

    EXPECT_EQ(Get(MakePrjID(0, 7)), 'P');
    EXPECT_EQ(Get(MakePrjID(1, 0)), 0x0ABCDEF);
    EXPECT_EQ(Get(MakePrjID(3, 0)), 0x11223344);
    EXPECT_EQ(Get(PRMID_PRJ_SAMPLE_FREQ), 5);
    EXPECT_EQ(Get(MakePrjID(9, 0)), 123456);
    EXPECT_EQ(Get(PRMID_PRJ_PA_SECTION), 4);
    // Input 45 is expected at port 1, channel 5 of the table: (80 + 5) % 56 = 29. The next line
    // reads the table's last cell, port 3, channel 79, block 17: 322 % 56 = 42.
    EXPECT_EQ(Get(MakeNetInputID(PRJ_PA_GAIN, 45)), (1 * 80 + 5) % 56);
    EXPECT_EQ(Get(MakePrjID(PRJ_PA_BLOCK17, 79, 3)), (3 * 80 + 79 + 3) % 56);
    EXPECT_EQ(Get(PRMID_PRJ_PLAY_MODE), 6);
    EXPECT_EQ(Get(MakeTrkID(TRK_IN_PATCH, 0)), 7);
    EXPECT_EQ(Get(MakeTrkID(TRK_IN_PATCH, 1)), 7);
    // 0xFFFF reads as -1 in the signed 2-byte patch, which stands for no input.
    EXPECT_EQ(Get(MakeTrkID(TRK_IN_PATCH, 47)), -1);
    EXPECT_EQ(Get(MakeTrkID(TRK_REC, 47)), 1);
    EXPECT_EQ(Get(MakeTrkID(TRK_BLOCK9, 33)), 33);
    EXPECT_EQ(Get(MakeTrkID(TRK_NAME, 12, 0)), 'T');
    // Song-side track values are not in the project dump.
    EXPECT_EQ(Get(MakeTrkID(TRK_OUT_PATCH, 0)), -1);
    EXPECT_TRUE(NotifiedAll());
    // A project dump asks for the project entry to be refreshed but not for the entries; a song
    // dump raises both flags.
    EXPECT_TRUE(GetLibMsgManager().TakeFlag(CLibMsgManager::FLAG_REFRESH_PRJ_ENTRY));
    EXPECT_FALSE(GetLibMsgManager().TakeFlag(CLibMsgManager::FLAG_REFRESH_ENTRIES));
}

TEST_F(DumpDecode, SongDumpFillsSongTracksAndMarkers)
{
    RcdrModelSet(model.Areas(), PRMID_SYS_SOLO_MODE, 1);  // exclusive solo: a rule would clear the others
    PayloadWriter w;
    w.Text("Dumped Song     ", 16);
    // Blocks 1 to 5 are 4 bytes each; blocks 6 and 7 follow as single bytes.
    for (std::uint32_t v : {172800000u, 1000u, 3u, 0x20240101u, 0x00123400u})
        w.Put(4, v);
    w.Put(1, 2);
    w.Put(1, 48);
    for (int t = 0; t < 48; ++t) {
        // The track number goes into the patch, so a record decoded into the wrong track shows up
        // there; the other values are the same for all 48.
        w.Put(2, static_cast<std::uint32_t>(t + 100));
        w.Put(1, 1);     // every solo on
        w.Put(1, 0xC1);  // pan -63
        w.Put(2, 0x8000);
        w.Put(1, 1);
        w.Put(1, 0);
        w.Put(2, 75);
        w.Put(1, 0);     // no play permission, yet the play switch stays on
    }
    for (int m = 0; m < 100; ++m) {
        w.Put(4, 5000);  // every marker in use at the same position
        w.Text("Marker name     ", 16);
        w.Put(1, 1);
    }
    ASSERT_EQ(w.bytes.size(), 2666u);
    Run(LIBMSG_SONG_PRM, w.bytes);

    EXPECT_EQ(Get(PRMID_SONG_NAME), 'D');
    EXPECT_EQ(Get(PRMID_SONG_LENGTH), 172800000);
    EXPECT_EQ(Get(PRMID_SONG_START), 1000);
    EXPECT_EQ(Get(MakeSongID(5)), 0x00123400);
    EXPECT_EQ(Get(MakeSongID(7)), 48);
    for (int t : {0, 23, 47}) {
        EXPECT_EQ(Get(MakeTrkID(TRK_OUT_PATCH, t)), t + 100);
        EXPECT_EQ(Get(MakeTrkID(TRK_SOLO, t)), 1);
        // 0xC1 is 193 unsigned and 193 - 256 = -63 as a signed byte. The level's 0x8000 becomes
        // -32768 in the same way, from two bytes.
        EXPECT_EQ(Get(MakeTrkID(TRK_PAN, t)), -63);
        EXPECT_EQ(Get(MakeTrkID(TRK_LEVEL, t)), -32768);
        EXPECT_EQ(Get(MakeTrkID(TRK_PLAY, t)), 1);
        EXPECT_EQ(Get(MakeTrkID(TRK_BLOCK10, t)), 75);
    }
    for (int m : {0, 99}) {
        EXPECT_EQ(Get(MakeMarkerID(MARKER_POS, m)), 5000);
        EXPECT_EQ(Get(MakeMarkerID(MARKER_NAME, m, 7)), 'n');
        EXPECT_EQ(Get(MakeMarkerID(MARKER_IN_USE, m)), 1);
    }
    EXPECT_TRUE(NotifiedAll());
    // The markers arrive with the song, so their manager has to learn that they were replaced.
    EXPECT_TRUE(GetMarkerManager().TakeDirty());
    EXPECT_TRUE(GetLibMsgManager().TakeFlag(CLibMsgManager::FLAG_REFRESH_PRJ_ENTRY));
    EXPECT_TRUE(GetLibMsgManager().TakeFlag(CLibMsgManager::FLAG_REFRESH_ENTRIES));
}

TEST_F(DumpDecode, ListEntriesGoToTheListWorker)
{
    PayloadWriter prj;
    // The list index comes first and ends up as the message's wParam; the fields after it arrive
    // as an info structure whose address is in lParam.
    prj.Put(4, 3);
    prj.Text("Third project   ", 16);
    prj.Put(4, 123456);
    prj.Put(4, 0x18030400);
    prj.Put(4, 0x000C2200);
    prj.Put(1, 1);
    ASSERT_EQ(prj.bytes.size(), 33u);
    Run(LIBMSG_PRJ_INFO, prj.bytes);

    PayloadWriter song;
    song.Put(4, 12);
    song.Text("Song twelve     ", 16);
    for (std::uint32_t v : {90000u, 500u, 2048u, 0x18030400u, 0x000C2200u})
        song.Put(4, v);
    song.Put(1, 2);
    song.Put(1, 24);
    ASSERT_EQ(song.bytes.size(), 42u);
    Run(LIBMSG_SONG_INFO, song.bytes);

    const auto prjPosts = wnd.PostsOf(WM_MAINFRM_PRJ_ENTRY);
    ASSERT_EQ(prjPosts.size(), 1u);
    EXPECT_EQ(prjPosts[0].wParam, 3u);
    const auto* p = reinterpret_cast<const _project_info*>(prjPosts[0].lParam);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->name), 16), "Third project   ");
    EXPECT_EQ(p->size, 123456);
    EXPECT_EQ(p->date, 0x18030400);
    EXPECT_EQ(p->time, 0x000C2200);
    EXPECT_EQ(p->sampleRate, 1);

    const auto songPosts = wnd.PostsOf(WM_MAINFRM_SONG_ENTRY);
    ASSERT_EQ(songPosts.size(), 1u);
    EXPECT_EQ(songPosts[0].wParam, 12u);
    const auto* s = reinterpret_cast<const _song_info*>(songPosts[0].lParam);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->name), 16), "Song twelve     ");
    EXPECT_EQ(s->length, 90000);
    EXPECT_EQ(s->start, 500);
    EXPECT_EQ(s->size, 2048);
    EXPECT_EQ(s->sampleRate, 2);
    EXPECT_EQ(s->tracks, 24);
    // Entries leave the model alone.
    EXPECT_EQ(Get(PRMID_PRJ_NAME), 32);
    EXPECT_FALSE(NotifiedAll());
}

TEST_F(DumpDecode, ShortEntriesHandNothingAndNameListsOnlyNotify)
{
    // These are one byte short of the 33 and 42 bytes an entry needs, so no message is posted for
    // either.
    Run(LIBMSG_PRJ_INFO, Bytes(32, 0x20));
    Run(LIBMSG_SONG_INFO, Bytes(41, 0x20));
    EXPECT_TRUE(wnd.Posts().empty());
    EXPECT_FALSE(NotifiedAll());

    // The payload is 4 bytes followed by names of 16 bytes each. Decoding it raises the
    // notifications, but the names go neither to the window nor into the model.
    Run(LIBMSG_PRJ_NAMES, Bytes(4 + 16 * 3, 0x41));
    EXPECT_TRUE(NotifiedAll());
    Run(LIBMSG_SONG_NAMES, Bytes(4 + 16, 0x41));
    EXPECT_TRUE(NotifiedAll());
    EXPECT_TRUE(wnd.Posts().empty());
    EXPECT_EQ(Get(PRMID_PRJ_NAME), 32);

    // Other types are reassembled and ignored.
    Run(0x17, Bytes(47, 1));
    Run(0x05, Bytes(47, 1));
    EXPECT_FALSE(NotifiedAll());
    // The ignored payloads had exactly a system dump's length, so the untouched default shows that
    // the type decides, not the size.
    EXPECT_EQ(Get(MakeSysID(14, 0)), 32);
}

TEST_F(DumpDecode, NoDataDumpChangesNothing)
{
    CLibMsgReceiver receiver(model.Areas(), rx.get());
    // The last argument asks for a dump that carries no data. It still completes and yields a
    // parser, but running that parser must neither clear the area nor notify.
    auto done = FeedDump(receiver, LIBMSG_SYSTEM, DumpPackets({}, 0, 1, true));
    ASSERT_TRUE(done);
    done->Run();
    EXPECT_EQ(Get(MakeSysID(14, 0)), 32);
    EXPECT_FALSE(NotifiedAll());
}

// The whole path: packets on a MIDI-in thread, the finished dump run on the list worker thread while the
// UI thread reads the area.
TEST_F(DumpDecode, DumpFromTheMidiInThreadRunsOnTheListWorker)
{
    ListWorkerScope worker;
    // This handler's dump lands in the program's own model, not in the fixture's, so the checks
    // read RcdrModelAreas and the last line resets that area for later tests.
    CMidiHandlerOstrel handler;
    Bytes payload(47, 3);
    const auto packets = DumpPackets(payload, 1, 1);
    // Taken before the thread starts; otherwise the task could finish first and the loop below
    // would wait for a change that had already happened.
    const unsigned start = GetLibMsgManager().GetTasksRun();
    std::thread midiIn([&] {
        std::uint32_t offset = 0;
        for (const Bytes& p : packets) {
            // The 4-byte address goes in front of the packet's data. The offset then grows by the
            // whole packet, header included, because the reassembly counts it that way.
            Bytes addr(4);
            SplitExAddress(DumpAddress(LIBMSG_SYSTEM, offset), addr.data());
            addr.insert(addr.end(), p.begin(), p.end());
            const Bytes body = DataSetBody(addr);
            handler.ReceiveSysEx(body.data(), static_cast<int>(body.size()));
            offset += static_cast<std::uint32_t>(p.size());
        }
    });
    // The UI thread goes on reading while the area is replaced.
    for (int reads = 0; GetLibMsgManager().GetTasksRun() == start && reads < 100000; ++reads)
        (void)RcdrModelGet(RcdrModelAreas(), MakeSysID(14, 31));
    // The join has to come before an ASSERT can return from the test, since destroying a joinable
    // std::thread terminates the process. The read loop above gives up after 100000 reads, so this
    // point is reached even if no task runs.
    midiIn.join();
    ASSERT_TRUE(worker.WaitTasks(1));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(RcdrModelGet(RcdrModelAreas(), MakeSysID(14, i)), 3);
    ResetSysArea(&RcdrSysArea);
}

// A dump that completed before the connection closed is not applied after it.
TEST_F(DumpDecode, DumpOfAClosedConnectionIsDropped)
{
    CLibMsgReceiver receiver(model.Areas(), rx.get());
    std::unique_ptr<CLibMsgParserHelm> done = FeedDump(receiver, LIBMSG_SYSTEM, DumpPackets(Bytes(47, 3)));
    ASSERT_TRUE(done);
    // The generation changes between the dump's completion and its run, so the dump belongs to the
    // previous connection.
    NextRcdrConnGeneration();
    ListWorkerScope worker;
    // Ownership of the parser passes to the manager. A dropped dump still counts as a task, so the
    // wait succeeds and the defaults are checked after the worker has dealt with it.
    GetLibMsgManager().PostRunTask(done.release());
    ASSERT_TRUE(worker.WaitTasks(1));
    EXPECT_EQ(Get(MakeSysID(14, 0)), 32);
    EXPECT_FALSE(NotifiedAll());
}

TEST(DumpListWorker, DumpsAreDeletedWhenNoWorkerRuns)
{
    // Without the thread the dump is deleted at once (ASan sees a leak otherwise).
    GetLibMsgManager().PostRunTask(new CLibMsgParserHelm);
    // Read after the first post, so the difference at the end is just the worker's one task.
    const unsigned before = GetLibMsgManager().GetTasksRun();
    {
        ListWorkerScope worker;
        GetLibMsgManager().PostRunTask(new CLibMsgParserHelm);
        ASSERT_TRUE(worker.WaitTasks(1));
    }
    EXPECT_EQ(GetLibMsgManager().GetTasksRun(), before + 1);
}

}  // namespace
