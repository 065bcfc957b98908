// The guarded set: its order, its answers, the transmitting object's choices
// and the notification it leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder/PrmBindings.h"
#include "test_guarded_fixture.h"
#include "prm_test_util.h"

using namespace guardtest;

namespace {

// Logs every step of the guarded set for the identifier being set (the
// rules' own reads of other parameters are left out), over a private model.
// Its stand-in raw write answers false, as a sent or refused write does.
class TraceRW : public CCurPrmRW_Tx {
public:
    explicit TraceRW(const _rcdr_model_areas& areas) : CCurPrmRW_Tx(areas) {}

    bool Resolve(PrmID id, _prm_access* a) override
    {
        const bool ok = CCurPrmRW_Tx::Resolve(id, a);
        if (id == target)
            log.push_back(ok ? "resolve" : "resolve-failed");
        return ok;
    }
    int ReadValue(_prm_access* a) override
    {
        if (a->id == target)
            log.push_back("read");
        return CCurPrmRW_Tx::ReadValue(a);
    }
    void ReadRange(_prm_access* a, int& lo, int& hi) override
    {
        if (a->id == target)
            log.push_back("range");
        CCurPrmRW_Tx::ReadRange(a, lo, hi);
    }
    bool RunBeforeCheckers(PrmID id, int v) override
    {
        log.push_back("before " + std::to_string(v));
        return CCurPrmRW_Tx::RunBeforeCheckers(id, v);
    }
    bool WriteValue(_prm_access* a, int v) override
    {
        log.push_back("write " + std::to_string(v));
        if (standInRawWrite)
            return false;  // sent or refused
        return CCurPrmRW_Tx::WriteValue(a, v);
    }
    void OnWritten(_prm_access* a, int v) override
    {
        log.push_back("notify " + std::to_string(v));
        CCurPrmRW_Tx::OnWritten(a, v);
    }
    bool RunAfterCheckers(PrmID id, int v) override
    {
        log.push_back("after " + std::to_string(v));
        return CCurPrmRW_Tx::RunAfterCheckers(id, v);
    }
    void OnVetoed(_prm_access*, int old) override { log.push_back("vetoed " + std::to_string(old)); }

    bool SetValue(PrmID id, int value) override
    {
        target = id;
        return CCurPrmRW_Tx::SetValue(id, value);
    }

    std::vector<std::string> log;
    PrmID target = PRMID_NONE;
    bool standInRawWrite = false;
};

using Log = std::vector<std::string>;

class GuardedSetTest : public GuardedTest {
protected:
    prmtest::Model model;
};

}  // namespace

TEST_F(GuardedSetTest, OrderOfTheSteps)
{
    TraceRW rw(model.Areas());
    RcdrModelSet(model.Areas(), PRMID_ST_REC_STATE, 0);
    const PrmID pan = MakeTrkID(TRK_PAN, 4);

    // A change: every step, in the order of the guarded set.
    EXPECT_TRUE(rw.SetValue(pan, 100));
    EXPECT_EQ(rw.log, (Log{"resolve", "read", "range", "before 63", "write 63", "notify 63", "after 63"}));
    EXPECT_EQ(RcdrModelGet(model.Areas(), pan), 63);

    // Unchanged after the clamp: stops before the rules.
    rw.log.clear();
    EXPECT_TRUE(rw.SetValue(pan, 70));
    EXPECT_EQ(rw.log, (Log{"resolve", "read", "range"}));

    // A veto ends it with the old value reported.
    rw.log.clear();
    const PrmID rec = MakeTrkID(TRK_REC, 4);  // no input patch
    EXPECT_FALSE(rw.SetValue(rec, 1));
    EXPECT_EQ(rw.log, (Log{"resolve", "read", "range", "before 1", "vetoed 0"}));
    EXPECT_EQ(RcdrModelGet(model.Areas(), rec), 0);

    // Nothing past a failed resolve.
    rw.log.clear();
    EXPECT_FALSE(rw.SetValue(MakeTrkID(TRK_PAN, 48), 1));
    EXPECT_EQ(rw.log, (Log{"resolve-failed"}));
}

TEST_F(GuardedSetTest, RawWriteResultIsNotLookedAt)
{
    TraceRW rw(model.Areas());
    RcdrModelSet(model.Areas(), PRMID_ST_REC_STATE, 0);
    rw.standInRawWrite = true;
    const PrmID pan = MakeTrkID(TRK_PAN, 1);
    EXPECT_TRUE(rw.SetValue(pan, -5));
    // Notified and followed by the after-rules although nothing was stored.
    EXPECT_EQ(rw.log, (Log{"resolve", "read", "range", "before -5", "write -5", "notify -5", "after -5"}));
    EXPECT_EQ(RcdrModelGet(model.Areas(), pan), 0);
    EXPECT_TRUE(Marked(pan));
}

TEST_F(GuardedSetTest, ClampsToTheRange)
{
    CCurPrmRW_Tx& tx = GetTxPrmRW();
    EXPECT_TRUE(tx.SetValue(PRMID_SYS_MON_GAIN, 1000));
    EXPECT_EQ(Get(PRMID_SYS_MON_GAIN), 36);
    EXPECT_TRUE(tx.SetValue(PRMID_SYS_MON_GAIN, -7));
    EXPECT_EQ(Get(PRMID_SYS_MON_GAIN), 0);
    // The recording-track count clamps to its minimum 1 (its default 0 lies outside).
    EXPECT_EQ(Get(MakeSysTempID(21)), 0);
    EXPECT_TRUE(GetRcvPrmRW().SetValue(MakeSysTempID(21), 0));
    EXPECT_EQ(Get(MakeSysTempID(21)), 1);
}

TEST_F(GuardedSetTest, OnlineEditIsSentNotStoredAndStillAnswersTrue)
{
    SetRcdrOnlineState(ONLINE_ONLINE);
    CCurPrmRW_Tx& tx = GetTxPrmRW();
    const PrmID pan = MakeTrkID(TRK_PAN, 9);
    Put(pan, 3);

    EXPECT_TRUE(tx.SetValue(pan, 12));
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].id, pan);
    EXPECT_EQ(sender.sent[0].value, 12);
    EXPECT_EQ(Get(pan), 3);

    // An edit back to the model's value is unchanged: nothing goes out.
    EXPECT_TRUE(tx.SetValue(pan, 3));
    EXPECT_EQ(sender.sent.size(), 1u);

    // The unit's echo, through the receiving object, writes the model.
    EXPECT_TRUE(GetRcvPrmRW().SetValue(pan, 12));
    EXPECT_EQ(Get(pan), 12);
    EXPECT_EQ(sender.sent.size(), 1u);

    // Not online (opening, closing, lost): stored, nothing sent.
    for (LONG s : {ONLINE_OFFLINE, ONLINE_OPENING, ONLINE_CLOSING, ONLINE_LOST}) {
        SetRcdrOnlineState(s);
        EXPECT_TRUE(tx.SetValue(pan, s));
        EXPECT_EQ(Get(pan), s);
    }
    EXPECT_EQ(sender.sent.size(), 1u);
}

TEST_F(GuardedSetTest, OnlineRuleSideChangesAreSentToo)
{
    SetRcdrOnlineState(ONLINE_ONLINE);
    Put(MakeTrkID(TRK_IN_PATCH, 7), 5);
    Put(MakeTrkID(TRK_REC, 7), 1);
    EXPECT_TRUE(GetTxPrmRW().SetValue(MakeTrkID(TRK_IN_PATCH, 2), 5));
    ASSERT_EQ(sender.sent.size(), 3u);
    EXPECT_EQ(sender.sent[0].id, MakeTrkID(TRK_IN_PATCH, 7));
    EXPECT_EQ(sender.sent[0].value, -1);
    EXPECT_EQ(sender.sent[1].id, MakeTrkID(TRK_REC, 7));
    EXPECT_EQ(sender.sent[1].value, 0);
    EXPECT_EQ(sender.sent[2].id, MakeTrkID(TRK_IN_PATCH, 2));
    EXPECT_EQ(sender.sent[2].value, 5);
    // The model waits for the echoes.
    EXPECT_EQ(Get(MakeTrkID(TRK_IN_PATCH, 7)), 5);
    EXPECT_EQ(Get(MakeTrkID(TRK_IN_PATCH, 2)), -1);
}

TEST_F(GuardedSetTest, NotificationMarksTheBucketAndTheWildcard)
{
    const PrmID pan = MakeTrkID(TRK_PAN, 3);
    EXPECT_TRUE(GetTxPrmRW().SetValue(pan, 10));
    EXPECT_TRUE(Marked(pan));
    EXPECT_TRUE(WildcardMarked());
    EXPECT_EQ(MarkedBuckets(), 1);
    ClearMarks();

    // Unchanged and vetoed writes mark nothing.
    EXPECT_TRUE(GetTxPrmRW().SetValue(pan, 10));
    EXPECT_FALSE(GetTxPrmRW().SetValue(MakeTrkID(TRK_REC, 3), 1));
    EXPECT_EQ(MarkedBuckets(), 0);
    EXPECT_FALSE(WildcardMarked());

    // A dump's NotifyAll marks all 32 and the wildcard.
    GetRcvPrmRW().NotifyAll();
    EXPECT_EQ(MarkedBuckets(), 32);
    EXPECT_TRUE(WildcardMarked());
}

TEST_F(GuardedSetTest, ListenerSeesOfflineEditOnTheNextFlush)
{
    RecordingPane pane;
    const PrmID pan = MakeTrkID(TRK_PAN, 0);
    CPrmListener l(pan, nullptr);
    l.SetPane(&pane);
    EXPECT_TRUE(GetTxPrmRW().SetValue(pan, -20));
    EXPECT_EQ(pane.redraws, 0);
    Flush();
    EXPECT_EQ(pane.redraws, 1);
    EXPECT_EQ(l.GetCachedValue(), -20);

    // Online the bucket is marked but the value has not changed: no redraw.
    SetRcdrOnlineState(ONLINE_ONLINE);
    EXPECT_TRUE(GetTxPrmRW().SetValue(pan, 5));
    EXPECT_TRUE(Marked(pan));
    Flush();
    EXPECT_EQ(pane.redraws, 1);
}

TEST_F(GuardedSetTest, ForceAndResetBypassTheRules)
{
    Put(PRMID_ST_REC_STATE, 4);
    CCurPrmRW_Tx& tx = GetTxPrmRW();
    const PrmID in = MakeTrkID(TRK_IN_PATCH, 1);
    EXPECT_FALSE(tx.SetValue(in, 3));
    EXPECT_TRUE(tx.ForceValue(in, 3));
    EXPECT_EQ(Get(in), 3);
    EXPECT_TRUE(tx.ResetValue(in));
    EXPECT_EQ(Get(in), -1);
    // ResetValue stores the default unclamped.
    Put(MakeSysTempID(21), 5);
    EXPECT_TRUE(GetRcvPrmRW().ResetValue(MakeSysTempID(21)));
    EXPECT_EQ(Get(MakeSysTempID(21)), 0);
}

TEST_F(GuardedSetTest, ReceivedValuesPassTheEditLockAndTheRules)
{
    CCurPrmRW& rcv = GetRcvPrmRW();
    Put(MakeTrkID(TRK_IN_PATCH, 3), 8);
    Put(PRMID_ST_REC_STATE, 4);
    EXPECT_FALSE(rcv.SetValue(MakeTrkID(TRK_REC, 3), 1));
    EXPECT_EQ(Get(MakeTrkID(TRK_REC, 3)), 0);
    EXPECT_FALSE(rcv.SetValue(MakeTrkID(TRK_IN_PATCH, 3), 9));
    EXPECT_EQ(Get(MakeTrkID(TRK_IN_PATCH, 3)), 8);

    Put(PRMID_ST_REC_STATE, 0);
    Put(MakeTrkID(TRK_REC, 3), 1);
    EXPECT_TRUE(rcv.SetValue(MakeTrkID(TRK_IN_PATCH, 20), 8));
    EXPECT_EQ(Get(MakeTrkID(TRK_IN_PATCH, 3)), -1);
    EXPECT_EQ(Get(MakeTrkID(TRK_REC, 3)), 0);
    EXPECT_EQ(Get(MakeTrkID(TRK_IN_PATCH, 20)), 8);

    // The lock switch holds edits only; received values still go in.
    SetLockFlag(true);
    EXPECT_TRUE(rcv.SetValue(MakeTrkID(TRK_PAN, 2), 7));
    EXPECT_EQ(Get(MakeTrkID(TRK_PAN, 2)), 7);
}

TEST_F(GuardedSetTest, WriteBytesOffline)
{
    const BYTE name[] = {'A', 200, 'C', 0x7F, 0x80, 31};
    EXPECT_TRUE(GetTxPrmRW().WriteBytes(MakeTrkID(TRK_NAME, 5), 1, name, 6));
    const int expect[] = {'A', 32, 'C', 127, 32, 32};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Get(MakeTrkID(TRK_NAME, 5, i)), expect[i]) << i;

    // A step other than 1: every second element of the system text.
    const BYTE two[] = {'x', 'y'};
    EXPECT_TRUE(GetRcvPrmRW().WriteBytes(MakeSysID(14, 0), 2, two, 2));
    EXPECT_EQ(Get(MakeSysID(14, 0)), 'x');
    EXPECT_EQ(Get(MakeSysID(14, 1)), 32);
    EXPECT_EQ(Get(MakeSysID(14, 2)), 'y');
}

TEST_F(GuardedSetTest, WriteBytesOnlineGoesOutWhole)
{
    SetRcdrOnlineState(ONLINE_ONLINE);
    const BYTE name[] = {'M', 'i', 'x', 200};
    EXPECT_FALSE(GetTxPrmRW().WriteBytes(PRMID_PRJ_NAME, 1, name, 4));
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].id, PRMID_PRJ_NAME);
    EXPECT_EQ(sender.sent[0].bytes, std::string("Mix\xC8"));  // raw, not clamped
    EXPECT_EQ(Get(PRMID_PRJ_NAME), 32);

    // A first identifier that does not resolve sends nothing.
    EXPECT_FALSE(GetTxPrmRW().WriteBytes(MakeTrkID(TRK_NAME, 50), 1, name, 4));
    EXPECT_EQ(sender.sent.size(), 1u);

    // The receiving object writes the model whatever the state.
    EXPECT_TRUE(GetRcvPrmRW().WriteBytes(PRMID_PRJ_NAME, 1, name, 3));
    EXPECT_EQ(Get(PRMID_PRJ_NAME + 2), 'x');
    EXPECT_EQ(sender.sent.size(), 1u);
}

// A rule at the tail of the list that records what it is asked.
class TailRule : public CTarskPrmChecker {
public:
    using CTarskPrmChecker::CTarskPrmChecker;
    bool Check(CTarskPrmRW*, PrmID id, int value) override
    {
        seen.emplace_back(id, value);
        return true;
    }
    std::vector<std::pair<PrmID, int>> seen;
};

TEST_F(GuardedSetTest, RuleWalkSurvivesANestedGuardedSet)
{
    CCurPrmRW_Tx& tx = GetTxPrmRW();
    TailRule tail(tx);
    Put(PRMID_PRJ_OPAL_SETUP, 2);
    Put(PRMID_PRJ_CLOCK_SRC, 1);

    // The network-setup rule sets the clock source through the guarded set;
    // the outer walk still reaches the rules after it.
    EXPECT_TRUE(tx.SetValue(PRMID_PRJ_OPAL_SETUP, 0));
    using Seen = std::vector<std::pair<PrmID, int>>;
    EXPECT_EQ(tail.seen, (Seen{{PRMID_PRJ_CLOCK_SRC, 0}, {PRMID_PRJ_OPAL_SETUP, 0}}));
    EXPECT_EQ(Get(PRMID_PRJ_CLOCK_SRC), 0);
    EXPECT_EQ(Get(PRMID_PRJ_OPAL_SETUP), 0);

    // The walk after that one is whole again.
    tail.seen.clear();
    EXPECT_TRUE(tx.SetValue(MakeTrkID(TRK_PAN, 0), 1));
    EXPECT_EQ(tail.seen, (Seen{{MakeTrkID(TRK_PAN, 0), 1}}));
}

TEST_F(GuardedSetTest, NestedSetOnlineSendsBoth)
{
    SetRcdrOnlineState(ONLINE_ONLINE);
    Put(PRMID_PRJ_OPAL_SETUP, 3);
    Put(PRMID_PRJ_CLOCK_SRC, 2);
    EXPECT_TRUE(GetTxPrmRW().SetValue(PRMID_PRJ_OPAL_SETUP, 1));
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(sender.sent[0].id, PRMID_PRJ_CLOCK_SRC);
    EXPECT_EQ(sender.sent[0].value, 0);
    EXPECT_EQ(sender.sent[1].id, PRMID_PRJ_OPAL_SETUP);
    EXPECT_EQ(sender.sent[1].value, 1);
}
