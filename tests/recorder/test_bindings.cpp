// The application's bindings: plain, name and edit-flag listeners, the name
// string and the parameter value control, with the notifier's buckets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/LDataStream.h"
#include "recorder/PrmBindings.h"
#include "test_guarded_fixture.h"

using namespace guardtest;

namespace {

std::string ModelName(PrmID first, int length)
{
    std::string s;
    for (int i = 0; i < length; ++i)
        s += static_cast<char>(Get(first + i));
    return s;
}

void PutName(PrmID first, const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
        Put(first + static_cast<PrmID>(i), text[i]);
}

class BindingTest : public GuardedTest {};

}  // namespace

TEST_F(BindingTest, BucketOfAnIdentifier)
{
    struct {
        PrmID id;
        int bucket;
    } cases[] = {
        {PRMID_PRJ_COUNT, 1},
        {PRMID_SONG_COUNT, 3},
        {PRMID_PRJ_CURRENT, 2},
        {-1, (63 + 63 + 63 + 127 + 127) % 32},
        {PRMID_ST_REC_STATE, (9 + 22) % 32},                         // block in bits 7-13
        {PRMID_ST_EDIT_FLAG, (9 + 28) % 32},
        {MakeTrkID(TRK_PAN, 47), (5 + 4 + 47) % 32},
        {MakeMarkerID(MARKER_NAME, 99, 15), (7 + 1 + 99 + 15) % 32},
        {MakePrjID(PRJ_PA_GAIN, 79, 3), (2 + 14 + 3 + 79) % 32},
        {MakeSysTempID(11, 15, 3), (9 + 3 + 11 + 15) % 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPrmNotifier::BucketOf(c.id), c.bucket) << std::hex << c.id;
    EXPECT_EQ(CPrmNotifier::BucketOf(-1), 27);

    // A listener joins its parameter's bucket; one without a parameter the bucket of -1.
    CPrmListener l(MakeTrkID(TRK_PAN, 47), nullptr);
    EXPECT_EQ(l.GetBucket(), GetPrmNotifier().GetAnchor(CPrmNotifier::BucketOf(MakeTrkID(TRK_PAN, 47))));
    CPrmListener none(PRMID_NONE, nullptr);
    EXPECT_EQ(none.GetBucket(), GetPrmNotifier().GetAnchor(27));
    EXPECT_EQ(none.GetValue(), 0);
    // A key that is no identifier (a variable's address) counts as -1.
    int var = 0;
    EXPECT_EQ(GetPrmNotifier().GetAnchorOf(PrmKeyOfAddress(&var)), GetPrmNotifier().GetAnchor(27));
}

TEST_F(BindingTest, ListenerReadsAndWritesThroughTheTransmittingObject)
{
    RecordingPane pane;
    CPrmListener l(&pane);
    l.SetPrm(PrmKeyOf(PRMID_SYS_MON_GAIN));
    EXPECT_EQ(l.GetPrmRW(), &GetTxPrmRW());
    EXPECT_EQ(l.GetNotifier(), &GetPrmNotifier());
    l.SetValue(20);
    EXPECT_EQ(Get(PRMID_SYS_MON_GAIN), 20);
    EXPECT_EQ(pane.redraws, 0);
    Flush();
    EXPECT_EQ(pane.redraws, 1);

    // Following an offset source.
    LPrmOfst ofst;
    CPrmListener f(MakeTrkID(TRK_PAN, 0), &ofst);
    EXPECT_EQ(f.GetPrmID(), PRMID_NONE);
    Put(MakeTrkID(TRK_PAN, 5), 11);
    ofst.SetOfst(5 << 14);
    EXPECT_EQ(f.GetPrmID(), MakeTrkID(TRK_PAN, 5));
    EXPECT_EQ(f.GetCachedValue(), 11);
}

TEST_F(BindingTest, NameListenerIsToldOfEveryChange)
{
    PutName(PRMID_PRJ_NAME, "Session");
    RecordingPane pane;
    CPrmListenerProjName name;
    name.SetPane(&pane);
    EXPECT_EQ(name.GetBucket(), &GetPrmNotifier().GetWildcard());
    EXPECT_STREQ(name.GetName(), "");  // read on the first refresh

    // Any change re-reads it; it redraws only when a character changed.
    GetTxPrmRW().SetValue(MakeTrkID(TRK_PAN, 1), 3);
    Flush();
    EXPECT_STREQ(name.GetName(), "Session         ");
    EXPECT_EQ(pane.redraws, 1);
    GetTxPrmRW().SetValue(MakeTrkID(TRK_PAN, 1), 4);
    Flush();
    EXPECT_EQ(pane.redraws, 1);
    GetTxPrmRW().SetValue(PRMID_PRJ_NAME + 15, 'X');
    Flush();
    EXPECT_STREQ(name.GetName(), "Session        X");
    EXPECT_EQ(pane.redraws, 2);

    // The song name through the same 16-character listener.
    CPrmListenerProjName song(PRMID_SONG_NAME);
    PutName(PRMID_SONG_NAME, "Take 2");
    EXPECT_TRUE(song.Refresh());
    EXPECT_STREQ(song.GetName(), "Take 2          ");
}

// Names of every length, with characters outside the range, on the 16- and
// the 6-character names: cut, padded with blanks, never rejected.
TEST_F(BindingTest, SetNameOfEveryLength)
{
    struct Target {
        PrmID id;
        int length;
    } targets[] = {{PRMID_PRJ_NAME, 16}, {MakeTrkID(TRK_NAME, 9), 6}};
    for (const Target& target : targets) {
        CPrmListenerName l(target.id);
        l.SetNameFormat(target.length, 1);
        for (int n = 0; n <= 20; ++n) {
            std::string text;
            for (int i = 0; i < n; ++i)
                text += i % 5 == 1 ? '\t' : i % 5 == 3 ? '\xC8' : static_cast<char>('a' + i);
            std::string expect;
            for (int i = 0; i < target.length; ++i)
                expect += i < n ? (i % 5 == 1 || i % 5 == 3 ? ' ' : static_cast<char>('a' + i)) : ' ';
            PutName(target.id, std::string(static_cast<size_t>(target.length), '#'));
            l.SetName(text.c_str());
            EXPECT_EQ(ModelName(target.id, target.length), expect) << "length " << n;
        }
    }
    // Nobody is told, and the parameters after the names are untouched.
    EXPECT_TRUE(charHook.shown.empty());
    EXPECT_EQ(Get(MakeTrkID(TRK_IN_PATCH, 9)), -1);
    EXPECT_EQ(Get(MakeTrkID(TRK_NAME, 10)), ' ');
}

TEST_F(BindingTest, SetNameOnlineSendsOneMessageAndKeepsTheOldName)
{
    PutName(PRMID_PRJ_NAME, "Old");
    CPrmListenerProjName name;
    name.Refresh();
    SetRcdrOnlineState(ONLINE_ONLINE);
    name.SetName("New\x7F\x80");
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].id, PRMID_PRJ_NAME);
    EXPECT_EQ(sender.sent[0].bytes, std::string("New\x7F             ", 16));
    Flush();
    EXPECT_STREQ(name.GetName(), "Old             ");

    // The echo through the receiving object.
    GetRcvPrmRW().WriteBytes(PRMID_PRJ_NAME, 1, reinterpret_cast<const BYTE*>(sender.sent[0].bytes.data()), 16);
    Flush();
    EXPECT_STREQ(name.GetName(), "New\x7F            ");

    // The X form writes through the object it is given: the receiving one stores at once.
    CPrmListenerSongNameX song(&GetRcvPrmRW());
    song.SetName("");
    EXPECT_EQ(ModelName(PRMID_SONG_NAME, 16), std::string(16, ' '));
    EXPECT_EQ(sender.sent.size(), 1u);
}

TEST_F(BindingTest, SetNameWhileLockedWritesNothing)
{
    CPrmListenerTrkName name(MakeTrkID(TRK_NAME, 0));
    SetLockFlag(true);
    name.SetName("Kick");
    EXPECT_EQ(ModelName(MakeTrkID(TRK_NAME, 0), 6), std::string(6, ' '));
    EXPECT_EQ(GetHelmLockManager().GetRefusalCountdown(), CHelmLockManager::REFUSAL_BLINK_MS);
    SetLockFlag(false);
    name.SetName("Kick");
    EXPECT_EQ(ModelName(MakeTrkID(TRK_NAME, 0), 6), "Kick  ");
}

TEST_F(BindingTest, NameThatDoesNotResolve)
{
    CPrmListenerTrkNameX name(&GetTxPrmRW(), MakeTrkID(TRK_NAME, 48));
    Put(MakeTrkID(TRK_NAME, 47), 'Z');
    EXPECT_FALSE(name.Refresh());
    EXPECT_STREQ(name.GetName(), "");
    name.SetName("abc");
    EXPECT_EQ(Get(MakeTrkID(TRK_NAME, 47)), 'Z');
    // Bound to nothing at all.
    CPrmListenerName none(PRMID_NONE);
    none.SetNameFormat(16, 1);
    none.SetName("abc");
    EXPECT_FALSE(none.Refresh());
}

TEST_F(BindingTest, FixCharsAndCheckChars)
{
    struct {
        const char* in;
        const char* out;
        bool clean;
    } cases[] = {
        {"Verse\tTwo", "Verse Two", false},
        {"Intro  ", "Intro", true},
        {"Caf\xE9", "Caf", false},
        {"", "", true},
        {"\t", "", false},
        {"~ok~", "~ok~", true},
        {"a\x7F", "a\x7F", true},
    };
    for (const auto& c : cases) {
        CVariStringPrmName s(PRMID_SONG_NAME);
        s = c.in;
        EXPECT_EQ(s.FixChars(), c.clean) << c.in;
        EXPECT_STREQ(s.GetText(), c.out);
    }

    // The port names allow 0-127: a tab is kept.
    CVariStringPrmName port(PRMID_ST_PORT_NAME);
    port = "A\tB";
    EXPECT_TRUE(port.FixChars());
    EXPECT_STREQ(port.GetText(), "A\tB");

    // No range (no parameter): every character is unsupported.
    CVariStringPrmName none(PRMID_NONE);
    none = "x";
    EXPECT_FALSE(none.FixChars());
    EXPECT_STREQ(none.GetText(), "");

    // Only CheckChars tells the operator, once, over the given window.
    auto* owner = reinterpret_cast<CWnd*>(&charHook);
    CVariStringPrmName clean(MakeMarkerID(MARKER_NAME, 4));
    clean = "Chorus";
    EXPECT_TRUE(clean.CheckChars(owner));
    EXPECT_TRUE(charHook.shown.empty());
    CVariStringPrmName bad(MakeMarkerID(MARKER_NAME, 4));
    bad = "Ch\xF6rus";
    EXPECT_FALSE(bad.CheckChars(owner));
    ASSERT_EQ(charHook.shown.size(), 1u);
    EXPECT_EQ(charHook.shown[0].first, owner);
    EXPECT_EQ(charHook.shown[0].second, "Unsupported character exists.");
    EXPECT_STREQ(bad.GetText(), "Ch rus");

    // Without a hook nothing is shown and the answer is the same.
    SetRcdrUnsupportedCharHook(nullptr);
    bad = "\x01";
    EXPECT_FALSE(bad.CheckChars(owner));
}

TEST_F(BindingTest, EditFlagNeedsALoadedProject)
{
    struct {
        int count, current, flag, expect;
    } cases[] = {
        {0, 0, 1, 0}, {3, -1, 1, 0}, {3, 0, 1, 1}, {3, 2, 0, 0}, {1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        Put(PRMID_PRJ_COUNT, c.count);
        Put(PRMID_PRJ_CURRENT, c.current);
        Put(PRMID_ST_EDIT_FLAG, c.flag);
        CPrmListenerEditFlag l;  // read at once after it is built
        EXPECT_EQ(l.GetValue(), c.expect) << c.count << " " << c.current << " " << c.flag;
    }
}

TEST_F(BindingTest, EditFlagFollowsItsChildren)
{
    Put(PRMID_PRJ_COUNT, 0);
    Put(PRMID_PRJ_CURRENT, 0);
    Put(PRMID_ST_EDIT_FLAG, 1);
    RecordingPane pane;
    CPrmListenerEditFlag l(&pane);
    EXPECT_EQ(pane.redraws, 0);
    EXPECT_EQ(l.GetPrmID(), PRMID_ST_EDIT_FLAG);

    // The project count arrives: the flag now reads 1.
    GetRcvPrmRW().SetValue(PRMID_PRJ_COUNT, 3);
    Flush();
    EXPECT_EQ(pane.redraws, 1);
    EXPECT_EQ(l.GetCachedValue(), 1);

    // The flag itself clears.
    GetRcvPrmRW().SetValue(PRMID_ST_EDIT_FLAG, 0);
    Flush();
    EXPECT_EQ(pane.redraws, 2);
    EXPECT_EQ(l.GetCachedValue(), 0);

    // A change that leaves the answer alone redraws nothing.
    GetRcvPrmRW().SetValue(PRMID_PRJ_COUNT, 5);
    Flush();
    EXPECT_EQ(pane.redraws, 2);
}

namespace {

class OwnerPane : public LPaneBase, public LValueCtrlOwner {
public:
    void Redraw() override { ++redraws; }
    void OnValueChanged(int position) override { changes.push_back(position); }
    void OnOverflow(int amount) override { overflows.push_back(amount); }
    int redraws = 0;
    std::vector<int> changes;
    std::vector<int> overflows;
};

}  // namespace

TEST_F(BindingTest, ValueControlFromAScript)
{
    const BYTE script[] = {0x00, 0x05, 0x00, 0x20};  // 0x20000500, the monitor gain
    LDataStreamScript stream(script, sizeof(script));
    Put(PRMID_SYS_MON_GAIN, 12);
    OwnerPane pane;
    pane.AdoptValueCtrl(CValueCtrlPrm::Create(stream));
    auto* ctrl = static_cast<CValueCtrlPrm*>(pane.GetValueCtrl());
    EXPECT_EQ(ctrl->GetPrmID(), PRMID_SYS_MON_GAIN);
    EXPECT_EQ(ctrl->GetPrmListener().GetCachedValue(), 12);
    int lo = -1, hi = -1;
    ctrl->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 36);
    EXPECT_EQ(pane.GetPosition(0), 12);

    // A move past the end is clamped, stored through the guarded set and reported.
    EXPECT_EQ(pane.SetPosition(40), 36);
    EXPECT_EQ(Get(PRMID_SYS_MON_GAIN), 36);
    EXPECT_EQ(pane.changes, std::vector<int>{36});
    EXPECT_EQ(pane.overflows, std::vector<int>{4});

    // A change from outside redraws the owner's pane on the next flush.
    GetRcvPrmRW().SetValue(PRMID_SYS_MON_GAIN, 5);
    EXPECT_EQ(pane.redraws, 0);
    Flush();
    EXPECT_EQ(pane.redraws, 1);
}

TEST_F(BindingTest, ValueControlWritesThroughTheRules)
{
    CValueCtrlPrm rec(MakeTrkID(TRK_REC, 2));
    rec.SetValue(1);  // no input patch: vetoed
    EXPECT_EQ(rec.GetValue(0), 0);
    Put(MakeTrkID(TRK_IN_PATCH, 2), 1);
    rec.SetValue(1);
    EXPECT_EQ(rec.GetValue(0), 1);

    // One that does not resolve: range (0, 0), reads 0, writes nothing.
    CValueCtrlPrm none(MakeTrkID(TRK_PAN, 60));
    int lo = -1, hi = -1;
    none.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(none.GetValue(0), 0);
    CValueCtrlPrm empty;
    EXPECT_EQ(empty.GetPrmID(), PRMID_NONE);
    EXPECT_EQ(empty.GetValue(0), 0);
}
