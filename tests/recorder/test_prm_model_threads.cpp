// The model is shared between threads without locks: whole-area replacement, zero-fill and single writes
// on one thread while another reads every element (run under the thread sanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "recorder/RcdrPrmModel.h"
#include "tests/recorder/prm_test_util.h"

using namespace prmtest;

// Two prepared images and a reader that knows which values they can hold turn a torn read into
// something countable. The writer works on live while the test's own thread sweeps the elements
// again and again.
TEST(PrmModelThreads, AreaReplacedWhileAnotherThreadReadsIt)
{
    const std::vector<Element> els = ElementsOf<_song_area>();
    auto live = std::make_unique<_song_area>();
    auto imageA = std::make_unique<_song_area>();
    auto imageB = std::make_unique<_song_area>();
    // The accepted values come from here: imageA is a reset area, imageB gets nMax in each listed
    // element. A new kind of write in the writer needs its value added to the reader's check.
    ResetSongArea(imageA.get(), nullptr);
    for (const Element& e : els)
        PrmSetValue(e.desc.nType, ResolveAreaStorage(e.id, imageB.get()), e.desc.nMax);

    constexpr int kRounds = 40;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < kRounds; ++i) {
            CopyArea(*live, (i & 1) ? *imageB : *imageA);
            // This lone write is why the reader accepts 1 as well.
            PrmSetValue(PRM_TYPE_S8, ResolveAreaStorage(MakeTrkID(TRK_SOLO, 3), live.get()), 1);
            // Zeroing happens in rounds 7, 15, 23, 31 and 39, so the final round also leaves
            // zeros.
            if (i % 8 == 7)
                ZeroArea(*live);
        }
        done.store(true, std::memory_order_relaxed);
    });

    // Every value read is one that some writer stored whole: never a torn mix of two.
    int bad = 0;
    bool last = false;
    while (!last) {
        // Loading the flag before the sweep gives one more full pass after the writer has
        // finished, and at least one pass if it finished early. Relaxed order is enough, as the
        // flag publishes no data.
        last = done.load(std::memory_order_relaxed);
        for (const Element& e : els) {
            const std::int32_t v = PrmGetValue(e.desc.nType, ResolveAreaStorage(e.id, live.get()));
            if (v != 0 && v != e.desc.nDefault && v != e.desc.nMax && v != 1)
                ++bad;
        }
    }
    writer.join();
    EXPECT_EQ(bad, 0);
}

TEST(PrmModelThreads, ResetAndSingleWritesAgainstReaders)
{
    Model m;
    const _rcdr_model_areas a = m.Areas();
    std::thread writer([&] {
        for (int i = 0; i < 20; ++i) {
            ResetWholeModel(a);
            // The state runs through 0 to 5; -1 is what a reader sees between the reset and this
            // write.
            RcdrModelSet(a, PRMID_ST_REC_STATE, i % 6);
            // With i below 20, i % 48 is i itself, so track i receives i and no patch reaches 20.
            RcdrModelSet(a, MakeTrkID(TRK_IN_PATCH, i % 48), i);
        }
    });
    std::thread reader([&] {
        for (int i = 0; i < 200; ++i) {
            const std::int32_t s = RcdrModelGet(a, PRMID_ST_REC_STATE);
            EXPECT_TRUE(s >= -1 && s <= 5);
            const std::int32_t p = RcdrModelGet(a, MakeTrkID(TRK_IN_PATCH, i % 48));
            EXPECT_TRUE(p >= -1 && p < 20);
        }
    });
    writer.join();
    reader.join();
    // Read after both joins: the last round, i = 19, leaves state 1.
    EXPECT_EQ(RcdrModelGet(a, PRMID_ST_REC_STATE), 19 % 6);
}
