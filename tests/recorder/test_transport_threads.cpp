// The received position against the UI thread: the MIDI-in thread stores and announces it while the
// UI thread resets the transport, moves the song start, builds song time codes and flushes.
#include "tests/recorder/transport_test_util.h"

#include <atomic>
#include <thread>

#include "recorder/MidiHandlerOstrel.h"

using namespace transtest;

namespace {

class TransportThreads : public TransportTest {};

TEST_F(TransportThreads, TheReceivedPositionIsNeverTornAndBuildsNoListener)
{
    CMidiHandlerOstrel handler;
    TimeCounter time;
    const int listenersBefore = GetPrmRwSongStart().GetListenerCount();
    std::atomic<bool> done{false};

    std::thread midiIn([&] {
        const BYTE a[8] = {0x7F, 0x7F, 0x01, 0x01, 0x01, 0x02, 0x03, 0x04};
        const BYTE b[8] = {0x7F, 0x7F, 0x01, 0x01, 0x05, 0x06, 0x07, 0x08};
        for (int i = 0; i < 20000; ++i)
            handler.ReceiveSysEx(i % 2 ? a : b, 8);
        done.store(true);
    });

    // Positions that may be seen: the two received ones and the song starts of the resets.
    const _tc_hmsf allowed[] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {0, 0, 0, 0}, {0, 0, 1, 0}};
    int torn = 0;
    for (int round = 0; !done.load() && round < 1000000; ++round) {
        const _tc_hmsf now = GetTransportCtrl().GetCurrentTc();
        bool ok = false;
        for (const _tc_hmsf& t : allowed)
            ok = ok || SameTc(now, t);
        torn += ok ? 0 : 1;
        if (round % 64 == 0) {
            Set(PRMID_SONG_START, (round / 64) % 2 ? 1000 : 0);
            CTimeCodeCurSong song(100u);
            Tick();
            GetTransportCtrl().ResetTransport();
        }
        PrmVarNotifier().Flush();
    }
    midiIn.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(GetPrmRwSongStart().GetListenerCount(), listenersBefore);
    Tick();
    EXPECT_GT(time.count, 0);
}

}  // namespace
