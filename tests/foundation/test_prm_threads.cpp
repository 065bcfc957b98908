// Marks made on other threads while the UI thread flushes. Run under
// ThreadSanitizer: the dirty bits and the values they guard must not race,
// and no change may be lost between a write and the next flush.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/LPrmListener.h"
#include "test_prm_fakes.h"

using namespace prmtest;

namespace {

// A model whose cells are read on the UI thread and written elsewhere.
class AtomicRW : public LPrmRW {
public:
    static constexpr int kCount = 64;
    std::atomic<int> cells[kCount] = {};
    LPrmNotifier* notifier = nullptr;

    bool Resolve(PrmID id, _prm_access* a) override
    {
        if (id < 0 || id >= kCount)
            return false;
        a->storage = &cells[id];
        return true;
    }
    int ReadValue(_prm_access* a) override { return Cell(a).load(std::memory_order_relaxed); }
    bool WriteValue(_prm_access* a, int v) override
    {
        Cell(a).store(v, std::memory_order_relaxed);
        return true;
    }
    void ReadRange(_prm_access*, int& lo, int& hi) override
    {
        lo = 0;
        hi = 1 << 30;
    }
    void OnWritten(_prm_access* a, int) override { notifier->Notify(PrmKeyOf(a->id)); }

private:
    static std::atomic<int>& Cell(_prm_access* a) { return *static_cast<std::atomic<int>*>(a->storage); }
};

class Watcher : public LPrmListener {
public:
    Watcher(AtomicRW& rw, LPrmNotifier& n) : m_rw(&rw), m_n(&n) {}
    LPrmRW* GetPrmRW() override { return m_rw; }
    LPrmNotifier* GetNotifier() override { return m_n; }
    void OnPrmChanged() override
    {
        if (GetCachedValue() < last)
            wentBack = true;
        last = GetCachedValue();
    }
    int last = 0;
    bool wentBack = false;

private:
    AtomicRW* m_rw;
    LPrmNotifier* m_n;
};

TEST(PrmThreads, WritesOnOtherThreadsAreNeverLost)
{
    constexpr int kWrites = 20000;
    AtomicRW rw;
    LPrmNotifierN notifier(31);
    rw.notifier = &notifier;
    // 1 and 32 share a bucket; 2 has its own.
    const PrmID ids[] = {1, 32, 2};
    std::vector<std::unique_ptr<Watcher>> watchers;
    for (PrmID id : ids) {
        watchers.push_back(std::make_unique<Watcher>(rw, notifier));
        watchers.back()->SetPrm(id);
    }

    std::atomic<int> running{3};
    std::vector<std::thread> writers;
    for (PrmID id : ids) {
        writers.emplace_back([&rw, &running, id] {
            for (int v = 1; v <= kWrites; ++v)
                rw.SetValue(id, v);
            running.fetch_sub(1, std::memory_order_release);
        });
    }
    while (running.load(std::memory_order_acquire) > 0)
        notifier.Flush();
    for (auto& t : writers)
        t.join();
    notifier.Flush();

    for (auto& w : watchers) {
        EXPECT_EQ(w->last, kWrites);
        EXPECT_FALSE(w->wentBack);
    }
}

// A model area written plainly on another thread and handed over by the
// mark alone (as a dump is): the mark must publish the stores (release) and
// the flush must take them before re-reading (acquire).
class PlainRW : public LPrmRW {
public:
    int payload = 0;
    bool Resolve(PrmID id, _prm_access*) override { return id == 7; }
    int ReadValue(_prm_access*) override { return payload; }
};

TEST(PrmThreads, TheMarkPublishesPlainStores)
{
    constexpr int kRounds = 2000;
    PlainRW rw;
    LPrmNotifierN notifier(31);
    struct Reader : LPrmListener {
        Reader(PlainRW& rw, LPrmNotifier& n) : m_rw(&rw), m_n(&n) {}
        LPrmRW* GetPrmRW() override { return m_rw; }
        LPrmNotifier* GetNotifier() override { return m_n; }
        PlainRW* m_rw;
        LPrmNotifier* m_n;
    } reader(rw, notifier);
    reader.SetPrm(7);

    std::atomic<int> ack{0};
    std::atomic<bool> stuck{false};
    std::thread writer([&] {
        for (int round = 1; round <= kRounds && !stuck.load(std::memory_order_relaxed); ++round) {
            rw.payload = round;
            notifier.Notify(7);
            long spins = 0;
            while (ack.load(std::memory_order_acquire) != round) {
                if (++spins > 200000000L) {
                    stuck.store(true);
                    return;
                }
                std::this_thread::yield();
            }
        }
    });
    long spins = 0;
    while (ack.load(std::memory_order_relaxed) < kRounds && !stuck.load(std::memory_order_relaxed)) {
        notifier.Flush();
        if (reader.GetCachedValue() != ack.load(std::memory_order_relaxed))
            ack.store(reader.GetCachedValue(), std::memory_order_release);
        if (++spins > 200000000L)
            stuck.store(true);
    }
    writer.join();
    EXPECT_FALSE(stuck.load());
    EXPECT_EQ(reader.GetCachedValue(), kRounds);
}

TEST(PrmThreads, DumpMarksEverythingFromAnotherThread)
{
    AtomicRW rw;
    LPrmNotifierN notifier(31);
    rw.notifier = &notifier;
    Watcher w(rw, notifier);
    w.SetPrm(40);
    std::atomic<bool> done{false};
    std::thread dump([&] {
        for (int round = 1; round <= 2000; ++round) {
            for (auto& c : rw.cells)   // areas replaced wholesale, then one mark
                c.store(round, std::memory_order_relaxed);
            notifier.NotifyAll();
        }
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire))
        notifier.Flush();
    dump.join();
    notifier.Flush();
    EXPECT_EQ(w.last, 2000);
    EXPECT_FALSE(w.wentBack);
}

TEST(PrmThreads, VariableStoredOnAnotherThread)
{
    // The song position: stored on the receiving thread without binding a
    // listener there, watched on the UI thread.
    LPrmNotifierN vars(31);
    VarNotifierScope scope(&vars);
    DWORD position = 0;
    struct PlayTime : LPrmListenerVar<DWORD> {
        using LPrmListenerVar::LPrmListenerVar;
        void OnPrmChanged() override { seen = GetCachedValue(); }
        int seen = 0;
    } watcher(&position);

    std::atomic<bool> done{false};
    std::thread midiIn([&] {
        for (int v = 1; v <= 20000; ++v)
            LPrmListenerVar<DWORD>::StoreVar(&position, v);
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire))
        vars.Flush();
    midiIn.join();
    vars.Flush();
    EXPECT_EQ(watcher.seen, 20000);
}

} // namespace
