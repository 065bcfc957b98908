/*
 * Checks how listeners learn that a parameter or variable has changed. A store marks the bucket
 * given by the key's low 32 bits modulo the bucket count; a later Flush walks the marked buckets,
 * where listeners reread their value and report it if it differs from the cached one. Offset
 * sources shift a listener's key and rebind their followers. Variable listeners use a variable's
 * address as key and take the current global notifier when they bind. Parameter tests share a
 * model, a notifier and a log whose order shows the order of delivery.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/LPrmListener.h"
#include "test_prm_fakes.h"

using namespace prmtest;

namespace {

// Identifiers that share bucket 1 of a 31-bucket notifier, and one in bucket 2.
constexpr PrmID kA = 1;
constexpr PrmID kB = 32;
constexpr PrmID kC = 2;

class PrmNotify : public ::testing::Test {
protected:
    PrmNotify()
    {
        rw.Add(kA, 10);
        rw.Add(kB, 20);
        rw.Add(kC, 30);
        // The model needs the notifier to mark: without this link a store would change the value
        // and no bucket would be flushed.
        rw.notifier = &notifier;
    }
    // Binding waits until the object is complete because it goes through virtuals that
    // TestListener overrides. Creation order also sets the order within a bucket, which the walk
    // tests rely on.
    std::unique_ptr<TestListener> Make(PrmID id, const std::string& name)
    {
        auto l = std::make_unique<TestListener>(rw, &notifier, log, name);
        l->SetPrm(id);
        return l;
    }

    ModelRW rw;
    LPrmNotifierN notifier{31};
    Log log;
};

TEST(PrmBuckets, KeyLowBitsModuloCount)
{
    struct Case {
        PrmKey key;
        int bucket;
    };
    // Keys are reduced as unsigned numbers. As a signed value 0x80000000 would leave the remainder
    // -2, which is no bucket; unsigned it leaves 2.
    const Case cases[] = {
        {PRM_KEY_NONE, 3},                             // 0xFFFFFFFF % 31
        {0, 0},
        {31, 0},
        {0x7FFFFFFF, 0x7FFFFFFF % 31},
        {PrmKeyOf(PrmID(0x80000000u)), int(0x80000000u % 31)},
        {PrmKeyOf(0x24000E00), 0x24000E00 % 31},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LPrmNotifierN::BucketIndexOf(c.key, 31), c.bucket) << std::hex << c.key;
    if constexpr (sizeof(PrmKey) > 4) {
        // The whole 64-bit key would give 9, since 2^32 leaves 4 modulo 31; bucket 5 shows that
        // the upper half is dropped.
        EXPECT_EQ(LPrmNotifierN::BucketIndexOf(PrmKey(0x100000005LL), 31), 5);   // low 32 bits only
    }
}

TEST_F(PrmNotify, ListenerWithoutParameterSitsInBucketThree)
{
    TestListener l(rw, &notifier, log, "none");
    EXPECT_EQ(l.GetPrmKey(), PRM_KEY_NONE);
    EXPECT_EQ(l.GetBucket(), nullptr);   // not attached until bound
    // False means the cached value did not change, 0 before and after. The call still attaches the
    // listener, in bucket 3 because the empty key's low bits, 0xFFFFFFFF, leave 3 modulo 31.
    EXPECT_FALSE(l.SetPrm(PRM_KEY_NONE));
    EXPECT_EQ(l.GetBucket(), notifier.GetAnchor(3));
    EXPECT_EQ(l.GetValue(), 0);
    int lo = -5, hi = -5;
    EXPECT_EQ(l.GetRange(lo, hi), 0);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 127);
}

TEST_F(PrmNotify, ConstructorBindsWithOwnDefaults)
{
    // The identifier form runs the base virtuals: default read/write object,
    // no notifier; a derived class binds again once built.
    LPrmListener plain(PrmKeyOf(kA), nullptr);
    EXPECT_EQ(plain.GetPrmKey(), PrmKeyOf(kA));
    EXPECT_EQ(plain.GetCachedValue(), 0);
    EXPECT_EQ(plain.GetBucket(), nullptr);
}

TEST_F(PrmNotify, SameBucketMarksDeliverOnceAndOnlyRealChanges)
{
    auto a = Make(kA, "a");
    auto b = Make(kB, "b");
    auto c = Make(kC, "c");
    ASSERT_EQ(a->GetBucket(), b->GetBucket());

    // Three marks fall into one bucket and cost one walk. Values are read at the flush, so a goes
    // straight from 10 to 12 and 11 is never seen; b is asked too, finds 20 again and stays
    // silent.
    rw.Receive(kA, 11);
    rw.Receive(kA, 12);
    rw.Receive(kB, 20);   // marked, unchanged
    notifier.Flush();

    EXPECT_EQ(a->notifies, 1);
    EXPECT_EQ(b->notifies, 1);
    EXPECT_EQ(c->notifies, 0);   // its bucket was not marked
    EXPECT_EQ(log, (Log{"changed a"}));
    EXPECT_EQ(a->GetCachedValue(), 12);

    notifier.Flush();   // nothing marked any more
    EXPECT_EQ(a->notifies, 1);
}

TEST_F(PrmNotify, NotifyAllRereadsEveryListenerOnce)
{
    auto a = Make(kA, "a");
    auto c = Make(kC, "c");
    TestListener wild(rw, &notifier, log, "w");
    notifier.AttachToAll(&wild);
    EXPECT_EQ(wild.GetBucket(), &notifier.GetWildcard());

    rw.At(kC).value = 31;   // replaced wholesale, as a dump does
    notifier.NotifyAll();
    notifier.Flush();
    EXPECT_EQ(a->notifies, 1);
    EXPECT_EQ(c->notifies, 1);
    EXPECT_EQ(wild.notifies, 1);
    EXPECT_EQ(log, (Log{"changed c"}));
}

TEST_F(PrmNotify, WildcardListenerHearsAnyChange)
{
    TestListener wild(rw, &notifier, log, "w");
    notifier.AttachToAll(&wild);
    rw.Receive(kC, 1);
    notifier.Flush();
    EXPECT_EQ(wild.notifies, 1);
}

TEST_F(PrmNotify, MarksDuringTheWalkWaitForTheNextFlush)
{
    // While bucket 1 is walked, a's change writes kB (bucket 1, its
    // listener b already visited) and kC (bucket 2, walked later in this
    // flush). The bucket's mark was cleared before the walk, so kB's change
    // waits for the next flush instead of being lost; the wildcard bucket is
    // flushed last and hears everything once.
    auto b = Make(kB, "b");
    auto a = Make(kA, "a");
    auto c = Make(kC, "c");
    TestListener wild(rw, &notifier, log, "w");
    notifier.AttachToAll(&wild);

    bool once = false;
    a->onChanged = [&] {
        if (once)
            return;
        once = true;
        rw.Receive(kB, 21);
        rw.Receive(kC, 31);
    };
    rw.Receive(kA, 11);
    notifier.Flush();
    EXPECT_EQ(log, (Log{"changed a", "changed c"}));
    EXPECT_EQ(b->GetCachedValue(), 20);
    EXPECT_TRUE(notifier.GetAnchor(1)->IsChanged());
    // Flushed last, the wildcard bucket takes the marks of all three writes at once. The kB mark
    // is thereby used up for it, so the next flush leaves the count at 1.
    EXPECT_EQ(wild.notifies, 1);

    log.clear();
    notifier.Flush();
    EXPECT_EQ(log, (Log{"changed b"}));
    EXPECT_EQ(b->GetCachedValue(), 21);
    EXPECT_EQ(wild.notifies, 1);
}

// Flushes with nothing marked skip the buckets; whatever marks a bucket, the
// next flush must still walk it.
TEST_F(PrmNotify, AnyMarkAfterQuietFlushesIsDelivered)
{
    struct Case {
        const char* how;
        void (*mark)(ModelRW&, LPrmNotifierN&);
        int bucketNotifies;   // of the listener in bucket 1
        int wildNotifies;
    };
    // Marks made through the notifier reach both the bucket and the wildcard. A bucket marked
    // directly bypasses the notifier, so the wildcard listener hears nothing, and marking the
    // wildcard leaves bucket 1 silent.
    const Case cases[] = {
        {"a received value", [](ModelRW& rw, LPrmNotifierN&) { rw.Receive(kA, rw.At(kA).value + 1); }, 1, 1},
        {"NotifyAll", [](ModelRW&, LPrmNotifierN& n) { n.NotifyAll(); }, 1, 1},
        {"the bucket marked itself", [](ModelRW&, LPrmNotifierN& n) { n.GetAnchor(1)->MarkChanged(PrmKeyOf(kA)); }, 1, 0},
        {"the bucket marked whole", [](ModelRW&, LPrmNotifierN& n) { n.GetAnchor(1)->MarkAllChanged(); }, 1, 0},
        {"the wildcard marked itself", [](ModelRW&, LPrmNotifierN& n) { n.GetWildcard().MarkAllChanged(); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto a = Make(kA, "a");
        TestListener wild(rw, &notifier, log, "w");
        notifier.AttachToAll(&wild);
        // The first flush clears whatever is still marked and the second runs with nothing to do.
        // The counters are then zeroed so that they show the effect of the mark alone.
        notifier.Flush();
        notifier.Flush();
        a->notifies = 0;
        wild.notifies = 0;
        c.mark(rw, notifier);
        notifier.Flush();
        EXPECT_EQ(a->notifies, c.bucketNotifies);
        EXPECT_EQ(wild.notifies, c.wildNotifies);
        EXPECT_FALSE(notifier.GetAnchor(1)->IsChanged());
        EXPECT_FALSE(notifier.GetWildcard().IsChanged());
        notifier.Flush();
        EXPECT_EQ(a->notifies, c.bucketNotifies);
    }
}

TEST_F(PrmNotify, SameBucketWriteAheadOfTheCursorIsSeenAndStaysMarked)
{
    auto a = Make(kA, "a");
    auto b = Make(kB, "b");
    // b stands behind a in the bucket, so the running walk still reaches it and reads 22. The
    // write also marks the bucket again, because the mark was cleared before the walk; the next
    // flush asks b a second time and finds no difference.
    a->onChanged = [&] { rw.Receive(kB, 22); };
    rw.Receive(kA, 11);
    notifier.Flush();
    EXPECT_EQ(log, (Log{"changed a", "changed b"}));
    EXPECT_TRUE(notifier.GetAnchor(1)->IsChanged());
    a->onChanged = nullptr;
    notifier.Flush();
    EXPECT_EQ(b->notifies, 2);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(notifier.GetAnchor(1)->IsChanged());
}

TEST_F(PrmNotify, ListenersMayLeaveOrMoveDuringTheWalk)
{
    auto a = Make(kA, "a");
    auto b = Make(kB, "b");
    auto b2 = Make(kB, "b2");
    // a destroys b and moves b2 to bucket 2 (kC) while bucket 1 is walked.
    a->onChanged = [&] {
        b.reset();
        // SetPrm takes b2 out of the bucket being walked and rereads silently, caching kC's 30.
        // The pending 25 of kB is therefore never reported for it, and a is left alone in bucket
        // 1.
        b2->SetPrm(kC);
    };
    rw.Receive(kA, 11);
    rw.Receive(kB, 25);
    notifier.Flush();
    EXPECT_EQ(log, (Log{"changed a"}));   // b2 left before its turn; kC unchanged for it
    EXPECT_EQ(b2->GetBucket(), notifier.GetAnchor(2));
    EXPECT_EQ(notifier.GetAnchor(1)->GetListeners().GetCount(), 1);
}

TEST_F(PrmNotify, SetPrmReportsNothingChangePrmReportsRealChange)
{
    auto l = Make(kA, "l");
    EXPECT_EQ(l->GetCachedValue(), 10);
    EXPECT_TRUE(l->SetPrm(kB));   // changed, but not reported
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(l->GetCachedValue(), 20);
    EXPECT_EQ(l->GetBucket(), notifier.GetAnchor(1));

    l->ChangePrm(kC);
    EXPECT_EQ(log, (Log{"changed l"}));
    EXPECT_EQ(l->GetBucket(), notifier.GetAnchor(2));

    // Setting kA to the cached 30 separates the two effects: the binding moves back to bucket 1,
    // but with no difference in value there is nothing to report.
    rw.At(kA).value = 30;
    l->ChangePrm(kA);   // same value as cached: nothing reported
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(l->GetBucket(), notifier.GetAnchor(1));
}

TEST_F(PrmNotify, PaneFirstThenParentUpTheChain)
{
    RecordingPane pl(log, "child-pane");
    RecordingPane pp(log, "parent-pane");
    TestListener grand(rw, &notifier, log, "grand");
    TestListener parent(rw, &notifier, log, "parent");
    parent.SetPane(&pp);
    parent.SetParent(&grand);
    auto child = Make(kA, "child");
    child->SetPane(&pl);
    child->SetParent(&parent);

    rw.Receive(kA, 13);
    notifier.Flush();
    // The base OnPrmChanged redraws the listener's pane, then calls OnChildChanged on the parent,
    // which runs the parent's own OnPrmChanged. This climbs until a listener has no parent; grand
    // has no pane and logs no redraw.
    EXPECT_EQ(log, (Log{"changed child", "redraw child-pane", "child parent", "changed parent", "redraw parent-pane",
                        "child grand", "changed grand"}));
}

TEST_F(PrmNotify, RawValueBypassesGetValue)
{
    struct Doubling : TestListener {
        using TestListener::TestListener;
        int GetValue() override { return 2 * TestListener::GetValue(); }
    };
    Doubling l(rw, &notifier, log, "d");
    l.SetPrm(kA);
    EXPECT_EQ(l.GetValue(), 20);
    EXPECT_EQ(l.GetRawValue(), 10);
    // The cache is filled through the virtual GetValue, so it holds the doubled 20, not the stored
    // 10.
    EXPECT_EQ(l.GetCachedValue(), 20);
}

TEST_F(PrmNotify, SetValueWritesThroughAndMarks)
{
    auto l = Make(kA, "l");
    // ModelRW::WriteValue stores whatever number it is handed, so 500 is cut to the range limit
    // 127 before it gets there. The caller still gets 500 back, and the report waits for the
    // flush.
    EXPECT_EQ(l->SetValue(500), 500);   // returns the value given
    EXPECT_EQ(rw.At(kA).value, 127);    // clamped by the model
    notifier.Flush();
    EXPECT_EQ(log, (Log{"changed l"}));
}

TEST_F(PrmNotify, NotifierDestroyedFirstLetsListenersGo)
{
    auto l = std::make_unique<TestListener>(rw, nullptr, log, "l");
    {
        // The notifier dies while the listener is still attached, so its destructor has to clear
        // the listener's bucket link; otherwise the listener would later unlink itself from a list
        // that is gone.
        LPrmNotifierN n(7);
        l->SetNotifierForTest(&n);
        l->SetPrm(kA);
        ASSERT_NE(l->GetBucket(), nullptr);
    }
    EXPECT_EQ(l->GetBucket(), nullptr);
    l.reset();   // must not touch the dead bucket
}

// ---- offset sources ----

class PrmOffsets : public PrmNotify {
protected:
    PrmOffsets()
    {
        rw.Add(100, 1);
        rw.Add(105, 2);
        rw.Add(110, 1, -5, 5);
        rw.Add(205, 9);
    }
};

TEST_F(PrmOffsets, InvalidSourceMeansNoParameter)
{
    LPrmOfst ofst;
    TestListener l(rw, &notifier, log, "l");
    l.SetPrm(100, &ofst);
    EXPECT_EQ(l.GetPrmKey(), PRM_KEY_NONE);
    EXPECT_EQ(l.GetValue(), 0);
    EXPECT_EQ(l.GetBucket(), notifier.GetAnchor(3));
    int lo = 9, hi = 9;
    EXPECT_EQ(l.GetRange(lo, hi), 0);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 127);
    // Even with an invalid source the listener is registered as a follower; that is how it gets
    // rebound once the source turns valid.
    EXPECT_EQ(ofst.GetFollowers().GetCount(), 1);
}

TEST_F(PrmOffsets, TurningValidRebindsAndReportsOnlyChanges)
{
    LPrmOfst ofst;
    TestListener a(rw, &notifier, log, "a");
    TestListener b(rw, &notifier, log, "b");
    a.SetPrm(100, &ofst);   // 100 + 5 = 105 -> 2
    b.SetPrm(205, &ofst);   // 205 + 5 = 210 -> unresolved, 0
    // Both followers are notified, but a goes from 0 to 2 and reports, while b stays at 0 and is
    // silent.
    ofst.SetOfst(5);
    EXPECT_EQ(a.GetPrmKey(), 105);
    EXPECT_EQ(a.GetBucket(), notifier.GetAnchor(105 % 31));
    EXPECT_EQ(a.GetCachedValue(), 2);
    EXPECT_EQ(log, (Log{"changed a"}));

    log.clear();
    ofst.SetOfst(5);   // valid, same offset: nobody is called
    EXPECT_EQ(a.notifies, 1);
    EXPECT_EQ(b.notifies, 1);

    ofst.SetOfst(10);   // 110 -> 1 (range -5..5)
    EXPECT_EQ(a.GetCachedValue(), 1);
    int lo = 0, hi = 0;
    EXPECT_EQ(a.GetRange(lo, hi), 1);
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 5);
    EXPECT_EQ(log, (Log{"changed a"}));
}

TEST_F(PrmOffsets, TurningInvalidDropsTheParameter)
{
    LPrmOfst ofst;
    TestListener a(rw, &notifier, log, "a");
    a.SetPrm(100, &ofst);
    ofst.SetOfst(0);
    EXPECT_EQ(a.GetCachedValue(), 1);
    log.clear();

    // Losing the source moves the listener to the empty key in bucket 3, and the fall from 1 to 0
    // counts as a change.
    ofst.SetState(0, false);
    ofst.NotifyListeners();
    EXPECT_EQ(a.GetPrmKey(), PRM_KEY_NONE);
    EXPECT_EQ(a.GetCachedValue(), 0);
    EXPECT_EQ(a.GetBucket(), notifier.GetAnchor(3));
    EXPECT_EQ(log, (Log{"changed a"}));

    // Invalid -> valid with the offset it had: SetOfst still tells everyone.
    ofst.SetOfst(0);
    EXPECT_EQ(a.GetCachedValue(), 1);
}

TEST_F(PrmOffsets, DefaultSourceAndMovingBetweenSources)
{
    LPrmOfst s1;
    LPrmOfst s2;
    s1.SetOfst(5);
    s2.SetOfst(10);
    TestListener l(rw, &notifier, log, "l");
    l.defaultOfst = &s1;
    l.SetPrm(100);   // no source given: the default one
    EXPECT_EQ(l.GetPrmKey(), 105);
    EXPECT_EQ(l.GetOfstSource(), &s1);
    l.SetPrm(100, &s2);
    EXPECT_EQ(l.GetPrmKey(), 110);
    // A listener follows one source at a time, so binding to s2 takes it off the list of s1.
    EXPECT_EQ(s1.GetFollowers().GetCount(), 0);
    EXPECT_EQ(s2.GetFollowers().GetCount(), 1);
}

TEST_F(PrmOffsets, FollowerLeavingDuringTheWalk)
{
    LPrmOfst ofst;
    auto a = std::make_unique<TestListener>(rw, &notifier, log, "a");
    auto b = std::make_unique<TestListener>(rw, &notifier, log, "b");
    a->SetPrm(100, &ofst);
    b->SetPrm(100, &ofst);
    // b is the next follower when a's callback destroys it, so the walk over followers must
    // survive removals just as the bucket walk does.
    a->onChanged = [&] { b.reset(); };
    ofst.SetOfst(5);
    EXPECT_EQ(log, (Log{"changed a"}));
    EXPECT_EQ(ofst.GetFollowers().GetCount(), 1);
}

TEST_F(PrmOffsets, SourceDestroyedBeforeItsFollower)
{
    // An owner that keeps the source as a later member than the listener
    // destroys the source first.
    auto l = std::make_unique<TestListener>(rw, &notifier, log, "l");
    {
        LPrmOfst ofst;
        l->SetPrm(100, &ofst);
        ofst.SetOfst(5);
    }
    // The dying source cleared this pointer; otherwise the listener's destructor would unlink from
    // an object that no longer exists.
    EXPECT_EQ(l->GetOfstSource(), nullptr);
    l.reset();
}

// ---- variable listeners ----

template <class T>
struct VarCase {
    T initial;
    int read;        // GetValue of the initial bits
    int store;       // value stored with SetValue
    T stored;        // what the variable then holds
};

class PrmVariables : public ::testing::Test {
protected:
    LPrmNotifierN vars{31};
    // Declared after vars, the scope is destroyed first and restores the earlier notifier while
    // vars still exists.
    VarNotifierScope scope{&vars};

    // Runs one case through a full cycle: bind, read, store, flush, store again. The watcher is a
    // second listener on the same address that must catch up with the store after the flush. That
    // flush also leaves the shared buckets unmarked for the next case.
    template <class T>
    void Check(const VarCase<T>& c)
    {
        T var = c.initial;
        LPrmListenerVar<T> l(&var);
        EXPECT_EQ(l.GetPrmKey(), PrmKeyOfAddress(&var));
        EXPECT_EQ(l.GetBucket(), vars.GetAnchorOf(PrmKeyOfAddress(&var)));
        EXPECT_EQ(l.GetValue(), c.read);
        EXPECT_EQ(l.GetCachedValue(), c.read);

        LPrmListenerVar<T> watcher(&var);
        EXPECT_EQ(l.SetValue(c.store), c.store);
        EXPECT_EQ(var, c.stored);
        // The bucket is marked when the variable's bits change, not when the given int differs: -1
        // stored over an unsigned char 0xFF leaves 0xFF and marks nothing.
        EXPECT_EQ(l.GetBucket()->IsChanged(), c.stored != c.initial);
        vars.Flush();
        EXPECT_EQ(watcher.GetCachedValue(), l.GetValue());

        // Storing what the variable already holds sends nothing.
        l.SetValue(c.store);
        EXPECT_FALSE(l.GetBucket()->IsChanged());
    }
};

TEST_F(PrmVariables, EachWidthWidensBySignedness)
{
    // Stored numbers are cut to the variable's width: 0x17F becomes 0x7F in a char, 0x1FF becomes
    // 0xFF in an unsigned char. Reading widens again, with the sign for char and without it for
    // unsigned char.
    Check<char>({char(0xFF), -1, 0x17F, char(0x7F)});           // char is signed
    Check<char>({char(0x80), -128, 5, char(5)});
    Check<unsigned char>({0xFF, 255, -1, 0xFF});              // same bits: no change
    Check<unsigned char>({0x80, 128, 0x1FF, 0xFF});
    Check<unsigned char>({3, 3, 4, 4});
    Check<std::uint32_t>({0xFFFFFFFFu, -1, 7, 7u});
    // The read returns the low 32 bits as an int, so 0x80000000 comes out as INT32_MIN whatever
    // the width of unsigned long.
    Check<unsigned long>({0x80000000ul, INT32_MIN, -1, static_cast<unsigned long>(-1)});
    Check<unsigned long>({12345ul, 12345, 54321, 54321ul});
}

TEST_F(PrmVariables, AddressZeroReadsZeroAndStoresNothing)
{
    LPrmListenerVar<unsigned char> l;
    l.BindVar(nullptr);
    EXPECT_EQ(l.GetPrmKey(), 0);
    EXPECT_EQ(l.GetValue(), 0);
    EXPECT_EQ(l.SetValue(9), 9);
    EXPECT_FALSE(l.GetBucket()->IsChanged());

    LPrmListenerVar<unsigned char> none;   // never bound: key -1
    EXPECT_EQ(none.GetValue(), 0);
    none.SetValue(4);
    EXPECT_FALSE(vars.GetAnchor(3)->IsChanged());
}

TEST_F(PrmVariables, OffsetIsAddedToTheAddress)
{
    unsigned char bytes[4] = {1, 2, 3, 4};
    LPrmOfst ofst;
    LPrmListenerVar<unsigned char> l;
    l.SetPrm(PrmKeyOfAddress(&bytes[0]), &ofst);
    EXPECT_EQ(l.GetValue(), 0);   // invalid source
    // With offset 2 the key is the address of bytes[2], so both the read of 3 and the later store
    // go there.
    ofst.SetOfst(2);
    EXPECT_EQ(l.GetValue(), 3);
    l.SetValue(9);
    EXPECT_EQ(bytes[2], 9);
}

TEST_F(PrmVariables, ChangedVariableReachesListenersOnFlush)
{
    struct Zoom : LPrmListenerVar<unsigned char> {
        using LPrmListenerVar::LPrmListenerVar;
        int changes = 0;
        void OnPrmChanged() override { ++changes; }
    };
    unsigned char zoom = 0;
    Zoom a(&zoom);
    Zoom b(&zoom);
    LPrmListenerVar<unsigned char> writer(&zoom);
    writer.SetValue(2);
    // Two stores before one flush collapse into a single call per listener, which sees just the
    // last value, 3.
    writer.SetValue(3);
    EXPECT_EQ(a.changes, 0);   // deferred
    vars.Flush();
    EXPECT_EQ(a.changes, 1);
    EXPECT_EQ(b.changes, 1);
    EXPECT_EQ(a.GetCachedValue(), 3);
}

TEST_F(PrmVariables, StoreWithoutBindingAListener)
{
    DWORD pos = 5;
    LPrmListenersAnchor* bucket = vars.GetAnchorOf(PrmKeyOfAddress(&pos));
    LPrmListenerVar<DWORD>::StoreVar(&pos, 5);
    EXPECT_FALSE(bucket->IsChanged());
    LPrmListenerVar<DWORD>::StoreVar(&pos, 5, true);   // forced: announced anyway
    EXPECT_TRUE(bucket->IsChanged());
    vars.Flush();
    LPrmListenerVar<DWORD>::StoreVar(&pos, 6);
    EXPECT_EQ(pos, 6u);
    EXPECT_TRUE(bucket->IsChanged());
    EXPECT_EQ(bucket->GetListeners().GetCount(), 0);
    LPrmListenerVar<DWORD>::StoreVar(nullptr, 1);
}

TEST(PrmVariablesBeforeStartUp, NoNotifierUntilBoundAgain)
{
    ASSERT_EQ(GetCurPrmVarNotifier(), nullptr);
    unsigned char v = 1;
    LPrmListenerVar<unsigned char> l(&v);
    EXPECT_EQ(l.GetBucket(), nullptr);
    l.SetValue(2);   // stored, nobody to tell
    EXPECT_EQ(v, 2);

    // The notifier is looked up at binding time, so installing one later does not attach l; a
    // second BindVar does. vars dies before l here, which again relies on the notifier releasing
    // its listeners.
    LPrmNotifierN vars(31);
    VarNotifierScope scope(&vars);
    EXPECT_EQ(l.GetBucket(), nullptr);
    l.BindVar(&v);
    EXPECT_EQ(l.GetBucket(), vars.GetAnchorOf(PrmKeyOfAddress(&v)));
}

} // namespace

namespace {

TEST(PrmVarNotifierTest, ThirtyOneBucketsFlushedByTheTickNotTheService)
{
    LPrmNotifierN& n = PrmVarNotifier();
    EXPECT_EQ(&n, &PrmVarNotifier());
    EXPECT_EQ(n.GetAnchorCount(), 31);
    // Interval 0 is never due, so the service would not flush this notifier; OnPeriodical has to
    // be called from elsewhere, as done below.
    EXPECT_EQ(n.GetInterval(), 0.0);   // its periodical side never runs
    EXPECT_FALSE(n.IsPeriodicalRunning());
    EXPECT_NE(GetCurPrmVarNotifier(), &n);   // installed by start-up only

    // Its periodical operation is a flush.
    unsigned char v = 0;
    VarNotifierScope scope(&n);
    struct L : LPrmListenerVar<unsigned char> {
        using LPrmListenerVar::LPrmListenerVar;
        int changes = 0;
        void OnPrmChanged() override { ++changes; }
    } l(&v);
    LPrmListenerVar<unsigned char>::StoreVar(&v, 1);
    n.OnPeriodical();
    EXPECT_EQ(l.changes, 1);
}

} // namespace

namespace {

TEST(PrmVarNotifierTest, DestroyedNotifierUninstallsItself)
{
    ASSERT_EQ(GetCurPrmVarNotifier(), nullptr);
    {
        LPrmNotifierN n(31);
        // Set directly, not through VarNotifierScope, whose destructor would reset the pointer and
        // hide whether the notifier does it itself.
        SetCurPrmVarNotifier(&n);
    }
    EXPECT_EQ(GetCurPrmVarNotifier(), nullptr);
    unsigned char v = 0;
    LPrmListenerVar<unsigned char>::StoreVar(&v, 1);   // nobody to tell, no dangling notifier
    EXPECT_EQ(v, 1);
}

} // namespace
