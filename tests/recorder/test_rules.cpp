// The rule checkers and the edit lock, as tables: a model set-up, one write,
// its answer and what the model holds afterwards.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "test_guarded_fixture.h"

using namespace guardtest;

namespace {

// A parameter and its value, used both to seed the model and to state what it must hold
// afterwards.
struct Val {
    PrmID id;
    int value;
};

// One row of the rule table. Only the parameters named in expect are compared, so a side effect
// that matters has to be listed. ok is the answer of SetValue alone: a row may expect true and
// still expect another value in the model, as with solo on track 30 in 24-track mode, which is
// accepted but ends at 0.
struct RuleCase {
    const char* name;
    std::vector<Val> setup;
    PrmID id;
    int value;
    bool ok;
    std::vector<Val> expect;
    // Last and defaulted, so that rows for the transmitting object can leave it out.
    bool received = false;  // through the receiving object instead of the transmitting one
};

// These builders take zero-based indices: tracks run from 0 to 47, and the marker rows reach from
// 0 to 99.
PrmID In(int t) { return MakeTrkID(TRK_IN_PATCH, t); }
PrmID Out(int t) { return MakeTrkID(TRK_OUT_PATCH, t); }
PrmID Rec(int t) { return MakeTrkID(TRK_REC, t); }
PrmID Solo(int t) { return MakeTrkID(TRK_SOLO, t); }
PrmID Play(int t) { return MakeTrkID(TRK_PLAY, t); }
PrmID Permit(int t) { return MakeTrkID(TRK_PLAY_PERMIT, t); }
PrmID MPos(int m) { return MakeMarkerID(MARKER_POS, m); }
PrmID MUse(int m) { return MakeMarkerID(MARKER_IN_USE, m); }
constexpr PrmID kSetup = PRMID_PRJ_OPAL_SETUP;
constexpr PrmID kClock = PRMID_PRJ_CLOCK_SRC;
constexpr PrmID kSoloMode = PRMID_SYS_SOLO_MODE;
constexpr PrmID kTrackMode = PRMID_ST_TRACK_MODE;

// Rows name only what differs from the fixture's starting model; "record in 48-track mode", for
// one, sets no track mode. With kTrackMode at 1 the count is 24, so index 23 is the last track
// that may play and index 24 the first that may not record. Names become test names and must stay
// distinct once punctuation and blanks have turned into underscores.
std::vector<RuleCase> RuleCases()
{
    return {
        // Input patch: stealing and the record switch.
        {"in steals from another track", {{In(7), 5}, {Rec(7), 1}}, In(2), 5, true,
         {{In(2), 5}, {In(7), -1}, {Rec(7), 0}}},
        {"in steals on a received value", {{In(7), 5}, {Rec(7), 1}}, In(2), 5, true,
         {{In(2), 5}, {In(7), -1}, {Rec(7), 0}}, true},
        {"in steals from every holder", {{In(0), 9}, {In(47), 9}, {Rec(47), 1}}, In(20), 9, true,
         {{In(0), -1}, {In(47), -1}, {Rec(47), 0}, {In(20), 9}}},
        {"in to a free input leaves others", {{In(7), 5}, {Rec(7), 1}}, In(2), 6, true,
         {{In(2), 6}, {In(7), 5}, {Rec(7), 1}}},
        {"in moving keeps own record switch", {{In(2), 4}, {Rec(2), 1}}, In(2), 6, true, {{In(2), 6}, {Rec(2), 1}}},
        {"in none turns own record off", {{In(3), 4}, {Rec(3), 1}}, In(3), -1, true, {{In(3), -1}, {Rec(3), 0}}},
        {"in none steals nothing", {{In(3), 4}, {Rec(5), 1}, {In(5), 8}}, In(3), -1, true, {{In(5), 8}, {Rec(5), 1}}},
        // Output patch.
        {"out steals", {{Out(1), 10}}, Out(5), 10, true, {{Out(5), 10}, {Out(1), -1}}},
        {"out steals on a received value", {{Out(1), 10}}, Out(5), 10, true, {{Out(5), 10}, {Out(1), -1}}, true},
        {"out none leaves the others", {{Out(3), 4}, {Out(1), -1}, {Out(2), 7}}, Out(3), -1, true,
         {{Out(3), -1}, {Out(1), -1}, {Out(2), 7}}},
        // Solo mode "Last" clears every solo.
        {"solo mode last clears solos", {{Solo(0), 1}, {Solo(20), 1}, {Solo(47), 1}}, kSoloMode, 1, true,
         {{kSoloMode, 1}, {Solo(0), 0}, {Solo(20), 0}, {Solo(47), 0}}},
        {"solo mode add-on keeps solos", {{kSoloMode, 1}, {Solo(0), 1}}, kSoloMode, 0, true,
         {{kSoloMode, 0}, {Solo(0), 1}}},
        // Solo switch, after the write.
        {"solo exclusive in mode last", {{kSoloMode, 1}, {Solo(10), 1}, {Solo(40), 1}}, Solo(4), 1, true,
         {{Solo(4), 1}, {Solo(10), 0}, {Solo(40), 0}}},
        {"solo beyond 24 tracks does not stay", {{kTrackMode, 1}, {Solo(3), 1}}, Solo(30), 1, true,
         {{Solo(30), 0}, {Solo(3), 1}}},
        {"solo in 24-track mode clears the upper tracks", {{kTrackMode, 1}, {Solo(40), 1}}, Solo(10), 1, true,
         {{Solo(10), 1}, {Solo(40), 0}}},
        {"solo add-on with 48 tracks stays", {{Solo(3), 1}}, Solo(30), 1, true, {{Solo(30), 1}, {Solo(3), 1}}},
        {"solo off has no side effect", {{kSoloMode, 1}, {Solo(4), 1}, {Solo(9), 1}}, Solo(4), 0, true,
         {{Solo(4), 0}, {Solo(9), 1}}},
        // Network setup sets the clock source to the network.
        {"setup 0 sets the clock", {{kSetup, 2}, {kClock, 2}}, kSetup, 0, true, {{kSetup, 0}, {kClock, 0}}},
        {"setup 1 sets the clock", {{kSetup, 3}, {kClock, 1}}, kSetup, 1, true, {{kSetup, 1}, {kClock, 0}}},
        {"setup 2 keeps the clock", {{kSetup, 0}, {kClock, 0}}, kSetup, 2, true, {{kSetup, 2}, {kClock, 0}}},
        {"setup 3 keeps the clock", {{kSetup, 2}, {kClock, 1}}, kSetup, 3, true, {{kSetup, 3}, {kClock, 1}}},
        {"setup 0 received sets the clock", {{kSetup, 2}, {kClock, 2}}, kSetup, 0, true, {{kSetup, 0}, {kClock, 0}},
         true},
        // Markers in use keep distinct positions.
        {"marker onto another's position", {{MUse(3), 1}, {MPos(3), 100}, {MUse(5), 1}, {MPos(5), 200}}, MPos(5),
         100, false, {{MPos(5), 200}}},
        {"marker onto a free position", {{MUse(3), 1}, {MPos(3), 100}, {MUse(5), 1}, {MPos(5), 200}}, MPos(5), 300,
         true, {{MPos(5), 300}}},
        {"marker onto an unused one's position", {{MPos(3), 100}, {MUse(5), 1}, {MPos(5), 200}}, MPos(5), 100, true,
         {{MPos(5), 100}}},
        {"unused marker anywhere", {{MUse(3), 1}, {MPos(3), 100}}, MPos(7), 100, true, {{MPos(7), 100}}},
        {"marker 99 against marker 0", {{MUse(0), 1}, {MPos(0), 55}, {MUse(99), 1}, {MPos(99), 1}}, MPos(99), 55,
         false, {{MPos(99), 1}}},
        // Play switch.
        {"play without permission", {{Permit(2), 0}}, Play(2), 1, false, {{Play(2), 0}}},
        {"play with permission", {{Permit(2), 1}}, Play(2), 1, true, {{Play(2), 1}}},
        {"play off always", {{Permit(2), 0}, {Play(2), 1}}, Play(2), 0, true, {{Play(2), 0}}},
        {"play beyond the track count", {{kTrackMode, 1}, {Permit(30), 1}}, Play(30), 1, false, {{Play(30), 0}}},
        {"play on the last counted track", {{kTrackMode, 1}, {Permit(23), 1}}, Play(23), 1, true, {{Play(23), 1}}},
        {"play received without permission", {{Permit(2), 0}}, Play(2), 1, false, {{Play(2), 0}}, true},
        // Record switch.
        {"record without input", {}, Rec(4), 1, false, {{Rec(4), 0}}},
        {"record with input", {{In(4), 0}}, Rec(4), 1, true, {{Rec(4), 1}}},
        {"record off always", {{Rec(4), 1}}, Rec(4), 0, true, {{Rec(4), 0}}},
        {"record beyond the track count", {{kTrackMode, 1}, {In(24), 3}}, Rec(24), 1, false, {{Rec(24), 0}}},
        {"record in 48-track mode", {{In(47), 3}}, Rec(47), 1, true, {{Rec(47), 1}}},
    };
}

class RuleTest : public GuardedTest, public ::testing::WithParamInterface<RuleCase> {};

}  // namespace

// Seeds the model, makes the single write through the chosen object, then compares the answer and
// the listed parameters.
TEST_P(RuleTest, Applies)
{
    const RuleCase& c = GetParam();
    // Seeding goes through Put because some rows start from a state that the checkers would
    // refuse, such as play on without permission or record on without an input.
    for (const Val& v : c.setup)
        Put(v.id, v.value);
    // The cast gives both arms of the conditional a common base type, so one reference can stand
    // for either object.
    CCurPrmRW& rw = c.received ? static_cast<CCurPrmRW&>(GetRcvPrmRW()) : GetTxPrmRW();
    // A wrong answer does not end the test: the values below are still compared, which shows
    // whether the model was changed as well.
    EXPECT_EQ(rw.SetValue(c.id, c.value), c.ok);
    for (const Val& v : c.expect)
        EXPECT_EQ(Get(v.id), v.value) << std::hex << "0x" << v.id;
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleTest, ::testing::ValuesIn(RuleCases()), [](const auto& info) {
    std::string n = info.param.name;
    // Test names may hold only letters, digits and underscores, so "marker onto another's
    // position" becomes marker_onto_another_s_position. The cast matters because isalnum is
    // undefined for a negative char.
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

// Clock source against the network setup: only the network clock (0) while
// the setup is 0 or 1.
TEST_F(GuardedTest, ClockSourceByNetworkSetup)
{
    // Four setups, three starting sources and two different targets for each make 24 combinations.
    for (int setup = 0; setup <= 3; ++setup) {
        for (int from = 0; from <= 2; ++from) {
            for (int to = 0; to <= 2; ++to) {
                // Writing the source already held would change nothing, so the value check could
                // not tell refusal from acceptance.
                if (from == to)
                    continue;
                Put(kSetup, setup);
                // The clock is put in after the setup, so from is what stands when the write
                // comes, even for pairs such as setup 0 with clock 2 that the rule would not let
                // through.
                Put(kClock, from);
                // With setup 1 a change from 2 to 1 is refused and 2 remains, while 2 to 0 passes.
                // With setup 2 or 3 both succeed.
                const bool allowed = to == 0 || setup >= 2;
                SCOPED_TRACE("setup " + std::to_string(setup) + " " + std::to_string(from) + "->" +
                             std::to_string(to));
                EXPECT_EQ(GetTxPrmRW().SetValue(kClock, to), allowed);
                EXPECT_EQ(Get(kClock), allowed ? to : from);
            }
        }
    }
}

// Every solo switch of the 48 goes off in solo mode "Last", except the new one.
TEST_F(GuardedTest, SoloLastLeavesExactlyOne)
{
    // Put builds a state that the solo rule would not leave standing: mode "Last" with 48 solos on
    // at once.
    Put(kSoloMode, 1);
    for (int t = 0; t < RCDR_TRACKS; ++t)
        Put(Solo(t), 1);
    EXPECT_TRUE(GetTxPrmRW().SetValue(Solo(0), 0));
    // Track 33 is switched off first so that the next write is a real change from 0 to 1.
    // Switching off has no side effect, so 46 solos are still on at that point and must be cleared
    // by that one write.
    EXPECT_TRUE(GetTxPrmRW().SetValue(Solo(33), 0));
    EXPECT_TRUE(GetTxPrmRW().SetValue(Solo(33), 1));
    for (int t = 0; t < RCDR_TRACKS; ++t)
        EXPECT_EQ(Get(Solo(t)), t == 33 ? 1 : 0) << t;
}

// ---- the edit lock by recorder state ----

namespace {

// One row of the lock table. The value must differ from what the parameter holds after the set-up,
// otherwise a refused write and an accepted one would leave the same model. It must also satisfy
// the rule checkers, so that a refusal can only come from the lock.
struct LockCase {
    const char* name;
    PrmID id;
    std::vector<Val> setup;
    int value;
    // An empty list means that the parameter stays editable in each state tried.
    std::vector<int> lockedIn;  // recorder states in which the write is refused
};

// The states tried are -1 to 6, and 0 is the only one missing here: these parameters can be edited
// in state 0 alone.
const std::vector<int> kNotIdle = {-1, 1, 2, 3, 4, 5, 6};

// Set-ups clear the way for the write. The clock row uses setup 2, where source 0 is a real change
// from 1, and the record rows patch an input first, since switching record on without one is
// refused in any state. Record switches are locked in states 3, 4 and 5 only, unlike the patches.
std::vector<LockCase> LockCases()
{
    return {
        {"sampling frequency", PRMID_PRJ_SAMPLE_FREQ, {}, 1, kNotIdle},
        {"clock source", kClock, {{kSetup, 2}, {kClock, 1}}, 0, kNotIdle},
        {"time-code source", PRMID_PRJ_TC_SRC, {}, 2, kNotIdle},
        {"frame rate", PRMID_PRJ_FRAME_RATE, {}, 3, kNotIdle},
        {"chase play", MakePrjID(8, 0), {}, 1, kNotIdle},
        {"time-code offset", MakePrjID(9, 0), {}, 1234, kNotIdle},
        {"machine control", MakePrjID(10, 0), {}, 2, {}},
        {"time-code output", MakePrjID(11, 0), {}, 1, kNotIdle},
        {"network setup", kSetup, {}, 2, kNotIdle},
        {"preamp section", PRMID_PRJ_PA_SECTION, {}, 1, {}},
        {"input patch", In(6), {}, 12, kNotIdle},
        {"output patch", Out(6), {}, 12, kNotIdle},
        {"record switch on", Rec(6), {{In(6), 2}}, 1, {3, 4, 5}},
        {"record switch off", Rec(6), {{In(6), 2}, {Rec(6), 1}}, 0, {3, 4, 5}},
        {"monitor pan", MakeTrkID(TRK_PAN, 6), {}, 9, {}},
        {"solo mode", kSoloMode, {}, 1, {}},
        {"song length", PRMID_SONG_LENGTH, {}, 99, {}},
    };
}

class EditLockTest : public GuardedTest, public ::testing::WithParamInterface<LockCase> {};

}  // namespace

// Checks the lock twice for each state: as the answer of the static query, and as the effect on
// real writes through both objects.
TEST_P(EditLockTest, ByRecorderState)
{
    const LockCase& c = GetParam();
    for (int s = -1; s <= 6; ++s) {
        SCOPED_TRACE("recorder state " + std::to_string(s));
        // A fresh model for each state keeps the writes of the previous round from leaking into
        // this one.
        ResetWholeModel();
        for (const Val& v : c.setup)
            Put(v.id, v.value);
        // The state goes in after the set-up and before the writes, as it decides whether they are
        // refused.
        Put(PRMID_ST_REC_STATE, s);
        // Read after the set-up, so it is the value that a refused write has to leave in place.
        const int before = Get(c.id);
        bool locked = false;
        for (int l : c.lockedIn)
            locked = locked || l == s;
        EXPECT_EQ(CTarskCurPrmRW::IsEditLocked(c.id, s), locked);
        // Edits and received values alike.
        for (CCurPrmRW* rw : {static_cast<CCurPrmRW*>(&GetTxPrmRW()), &GetRcvPrmRW()}) {
            // Restores the value for the second object; without this its write would find the new
            // value already there and prove nothing.
            Put(c.id, before);
            EXPECT_EQ(rw->SetValue(c.id, c.value), !locked);
            EXPECT_EQ(Get(c.id), locked ? before : c.value);
        }
    }
}

// The same naming rule as for the rule table: "time-code source" becomes time_code_source.
INSTANTIATE_TEST_SUITE_P(EditLock, EditLockTest, ::testing::ValuesIn(LockCases()), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

// The recorder state's default (-1, before the offline reset) locks.
TEST_F(GuardedTest, DefaultRecorderStateLocks)
{
    ResetWholeModel();
    EXPECT_EQ(Get(PRMID_ST_REC_STATE), -1);
    EXPECT_FALSE(GetTxPrmRW().SetValue(In(0), 3));
    // The state itself can still be received while the lock holds, which is the way out of it. The
    // same input patch that was refused a line earlier then succeeds.
    EXPECT_TRUE(GetRcvPrmRW().SetValue(PRMID_ST_REC_STATE, 0));
    EXPECT_TRUE(GetTxPrmRW().SetValue(In(0), 3));
    EXPECT_EQ(Get(In(0)), 3);
}
