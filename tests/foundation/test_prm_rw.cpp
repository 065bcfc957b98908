/*
 * Pins down which overridable low-level steps the public LPrmRW operations run, in what order and
 * with what result. A recording subclass logs the calls, and a table of cases compares that log,
 * the returned result and the value left behind. Further tests use smaller subclasses to check the
 * base behaviour: nothing resolves, only Resolve is supplied, or an accessor carries the data. The
 * last test checks the conversion between parameter identifiers and the wider notifier keys. In
 * the recording cases Resolve comes first, and when it fails no other step follows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/LPrmRW.h"
#include "foundation/LVariString.h"

namespace {

// The one identifier the fixtures below resolve. The cases use 7 where they need an identifier
// that fails.
constexpr PrmID kId = 0x14700005;

// Resolves kId only and logs every low-level call, checking the record it
// is handed: the identifier set, and the accessor cleared before Resolve.
class RecordingRW : public LPrmRW {
public:
    // The starting value, the default and both limits all differ, so a result shows which of them
    // it came from, and a reset from 5 to 3 has to write.
    int value = 5;
    int def = 3;
    int min = 0;
    int max = 10;
    // When false, WriteValue is still logged but leaves value alone and reports failure.
    bool writeResult = true;
    std::string log;
    // Collects a word for each mismatch found in the access record. The table test expects it to
    // stay empty.
    std::string recordFault;

    bool Resolve(PrmID id, _prm_access* a) override
    {
        Note("Resolve", a);
        if (a->id != id)
            recordFault += "id ";
        if (a->accessor != nullptr)
            recordFault += "accessor ";
        if (id != kId)
            return false;
        // Serves as a marker: Note checks that each later step receives a record still carrying
        // this address.
        a->storage = &value;
        return true;
    }
    int ReadValue(_prm_access* a) override
    {
        Note("ReadValue", a);
        return value;
    }
    int ReadDefault(_prm_access* a) override
    {
        Note("ReadDefault", a);
        return def;
    }
    bool WriteValue(_prm_access* a, int v) override
    {
        // Logs the number as it arrives, so the expected strings show whether clamping happened
        // before the write.
        Note("WriteValue(" + std::to_string(v) + ")", a);
        if (writeResult)
            value = v;
        return writeResult;
    }
    int Clamp(_prm_access* a, int v) override
    {
        Note("Clamp", a);
        // The base version fetches the limits through the virtual ReadRange, which is why "Clamp
        // ReadRange" appear as a pair in the expected logs.
        return LPrmRW::Clamp(a, v);
    }
    void ReadRange(_prm_access* a, int& lo, int& hi) override
    {
        Note("ReadRange", a);
        lo = min;
        hi = max;
    }
    void OnWritten(_prm_access* a, int v) override { Note("OnWritten(" + std::to_string(v) + ")", a); }
    bool ReadText(_prm_access* a, LVariString& t) override
    {
        Note("ReadText", a);
        return LPrmRW::ReadText(a, t);
    }
    bool WriteText(_prm_access* a, LPCSTR t) override
    {
        Note("WriteText", a);
        return LPrmRW::WriteText(a, t);
    }

private:
    // Appends one step to the space-separated log and checks the record that came with it.
    void Note(const std::string& what, _prm_access* a)
    {
        if (!log.empty())
            log += ' ';
        log += what;
        // Resolve is exempt because it logs before it has set storage.
        if (what != "Resolve" && a->storage != &value)
            recordFault += "storage ";
    }
};

struct OrderCase {
    const char* name;
    std::function<void(RecordingRW&)> setup;
    // One int return type lets value, success and multi-condition checks share a single table.
    std::function<int(RecordingRW&)> op;   // result as int (bool -> 0/1)
    int result;
    const char* calls;
    int valueAfter;
};

class PrmRWOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PrmRWOrder, CallsLowLevelStepsInOrder)
{
    const OrderCase& c = GetParam();
    RecordingRW rw;
    // A nullptr setup becomes an empty std::function, which tests false here; calling it would
    // throw.
    if (c.setup)
        c.setup(rw);
    EXPECT_EQ(c.op(rw), c.result);
    EXPECT_EQ(rw.log, c.calls);
    EXPECT_EQ(rw.recordFault, "");
    EXPECT_EQ(rw.value, c.valueAfter);
}

// Setting compares the clamped number with the current one: 99 becomes 10, which is written over 5
// but skipped when the value is already 10. Forcing never reads the current value, so it writes 5
// over 5. A refused write suppresses OnWritten when setting, but not when forcing, and both still
// return true. Resetting compares with the raw default and does not clamp, so a default of 50 is
// stored despite the limit of 10, while GetDefault turns a default of 40 into 10.
const OrderCase kOrderCases[] = {
    {"GetValue", nullptr, [](RecordingRW& r) { return r.GetValue(kId); }, 5, "Resolve ReadValue", 5},
    {"GetValueUnresolved", nullptr, [](RecordingRW& r) { return r.GetValue(7); }, 0, "Resolve", 5},
    {"GetDefaultInRange", nullptr, [](RecordingRW& r) { return r.GetDefault(kId); }, 3, "Resolve ReadRange ReadDefault", 5},
    {"GetDefaultClampedHigh", [](RecordingRW& r) { r.def = 40; }, [](RecordingRW& r) { return r.GetDefault(kId); }, 10,
     "Resolve ReadRange ReadDefault", 5},
    {"GetDefaultClampedLow", [](RecordingRW& r) { r.def = -4; }, [](RecordingRW& r) { return r.GetDefault(kId); }, 0,
     "Resolve ReadRange ReadDefault", 5},
    {"GetDefaultUnresolved", nullptr, [](RecordingRW& r) { return r.GetDefault(7); }, 0, "Resolve", 5},
    {"SetChanged", nullptr, [](RecordingRW& r) { return int(r.SetValue(kId, 8)); }, 1,
     "Resolve ReadValue Clamp ReadRange WriteValue(8) OnWritten(8)", 8},
    {"SetSameValue", nullptr, [](RecordingRW& r) { return int(r.SetValue(kId, 5)); }, 1, "Resolve ReadValue Clamp ReadRange", 5},
    {"SetAboveMax", nullptr, [](RecordingRW& r) { return int(r.SetValue(kId, 99)); }, 1,
     "Resolve ReadValue Clamp ReadRange WriteValue(10) OnWritten(10)", 10},
    {"SetAboveMaxAlreadyMax", [](RecordingRW& r) { r.value = 10; }, [](RecordingRW& r) { return int(r.SetValue(kId, 99)); }, 1,
     "Resolve ReadValue Clamp ReadRange", 10},
    {"SetWriteRefused", [](RecordingRW& r) { r.writeResult = false; }, [](RecordingRW& r) { return int(r.SetValue(kId, 8)); }, 1,
     "Resolve ReadValue Clamp ReadRange WriteValue(8)", 5},
    {"SetUnresolved", nullptr, [](RecordingRW& r) { return int(r.SetValue(7, 8)); }, 0, "Resolve", 5},
    {"ForceSameValue", nullptr, [](RecordingRW& r) { return int(r.ForceValue(kId, 5)); }, 1,
     "Resolve Clamp ReadRange WriteValue(5) OnWritten(5)", 5},
    {"ForceClampsAndIgnoresWriteResult", [](RecordingRW& r) { r.writeResult = false; },
     [](RecordingRW& r) { return int(r.ForceValue(kId, -3)); }, 1, "Resolve Clamp ReadRange WriteValue(0) OnWritten(0)", 5},
    {"ForceUnresolved", nullptr, [](RecordingRW& r) { return int(r.ForceValue(7, 1)); }, 0, "Resolve", 5},
    {"ResetDiffers", nullptr, [](RecordingRW& r) { return int(r.ResetValue(kId)); }, 1,
     "Resolve ReadValue ReadDefault WriteValue(3) OnWritten(3)", 3},
    {"ResetAlreadyDefault", [](RecordingRW& r) { r.value = 3; }, [](RecordingRW& r) { return int(r.ResetValue(kId)); }, 1,
     "Resolve ReadValue ReadDefault", 3},
    {"ResetDefaultOutsideRangeUnclamped", [](RecordingRW& r) { r.def = 50; },
     [](RecordingRW& r) { return int(r.ResetValue(kId)); }, 1, "Resolve ReadValue ReadDefault WriteValue(50) OnWritten(50)", 50},
    {"ResetUnresolved", nullptr, [](RecordingRW& r) { return int(r.ResetValue(7)); }, 0, "Resolve", 5},
    {"GetRange",
     nullptr,
     [](RecordingRW& r) {
         // Starts outside the expected 0 and 10, so a limit that was not filled in fails the
         // check.
         int lo = -1, hi = -1;
         const bool ok = r.GetRange(kId, lo, hi);
         return ok && lo == 0 && hi == 10 ? 1 : 0;
     },
     1, "Resolve ReadRange", 5},
    {"GetRangeUnresolvedLeavesOutputs",
     nullptr,
     [](RecordingRW& r) {
         // Two different values, so overwriting or swapping either output would show.
         int lo = -1, hi = -2;
         const bool ok = r.GetRange(7, lo, hi);
         return !ok && lo == -1 && hi == -2 ? 1 : 0;
     },
     1, "Resolve", 5},
    {"GetTextEmptiesWithoutAccessor",
     nullptr,
     [](RecordingRW& r) {
         // Starts non-empty to prove that GetText clears the string even though the read then
         // fails.
         LVariString s("abc");
         const bool ok = r.GetText(kId, s);
         return !ok && s.GetLength() == 0 && s.GetText()[0] == 0 ? 1 : 0;
     },
     1, "Resolve ReadText", 5},
    {"GetTextUnresolvedLeavesString",
     nullptr,
     [](RecordingRW& r) {
         LVariString s("abc");
         const bool ok = r.GetText(7, s);
         return !ok && s.Equals("abc") ? 1 : 0;
     },
     1, "Resolve", 5},
    {"SetTextWithoutAccessor", nullptr, [](RecordingRW& r) { return int(r.SetText(kId, "x")); }, 0, "Resolve WriteText", 5},
    {"SetTextUnresolved", nullptr, [](RecordingRW& r) { return int(r.SetText(7, "x")); }, 0, "Resolve", 5},
};

// The case names become test name suffixes, so they must be unique and made of characters valid in
// an identifier.
INSTANTIATE_TEST_SUITE_P(PublicOperations, PrmRWOrder, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

TEST(PrmRWDefault, ResolvesNothing)
{
    LPrmRW& rw = LPrmRW::Default();
    int lo = 7, hi = 8;
    LVariString s("keep");
    // kId is included to show that the default object rejects even the identifier the other
    // fixtures accept.
    for (PrmID id : {PrmID(-1), PrmID(0), kId}) {
        EXPECT_EQ(rw.GetValue(id), 0);
        EXPECT_EQ(rw.GetDefault(id), 0);
        EXPECT_FALSE(rw.SetValue(id, 3));
        EXPECT_FALSE(rw.ForceValue(id, 3));
        EXPECT_FALSE(rw.ResetValue(id));
        EXPECT_FALSE(rw.GetRange(id, lo, hi));
        EXPECT_FALSE(rw.GetText(id, s));
        EXPECT_FALSE(rw.SetText(id, "x"));
    }
    // Checked once after the loop, since a change made for any of the three identifiers would
    // persist.
    EXPECT_EQ(lo, 7);
    EXPECT_EQ(hi, 8);
    EXPECT_TRUE(s.Equals("keep"));
}

// A resolved parameter whose implementation keeps every base low-level
// operation: range 0..0, default 0, no accessor.
class ResolveOnly : public LPrmRW {
public:
    bool Resolve(PrmID id, _prm_access*) override { return id == kId; }
};

TEST(PrmRWBase, ResolvedParameterWithBaseOperations)
{
    ResolveOnly rw;
    EXPECT_EQ(rw.GetValue(kId), 0);
    EXPECT_EQ(rw.GetDefault(kId), 0);
    int lo = 5, hi = 5;
    EXPECT_TRUE(rw.GetRange(kId, lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    // The range 0..0 clamps 9 to 0, which equals the value read, so no write is attempted.
    EXPECT_TRUE(rw.SetValue(kId, 9));   // resolved: true, nothing stored
    LVariString s("abc");
    EXPECT_FALSE(rw.GetText(kId, s));
    EXPECT_EQ(s.GetLength(), 0);
}

// An accessor installed by Resolve does the work of the base operations.
class CellAccessor : public LPrmAccessor {
public:
    // Non-zero, so a read that bypassed the accessor and returned the base result of 0 would be
    // noticed.
    int cell = 4;
    std::string text = "name";
    bool WriteValue(_prm_access*, int v) override
    {
        cell = v;
        return true;
    }
    int ReadValue(_prm_access*) override { return cell; }
    bool WriteText(_prm_access*, LPCSTR t) override
    {
        text = t;
        return true;
    }
    bool ReadText(_prm_access*, LVariString& t) override
    {
        // Appends instead of assigning, so the result is right only if the caller has emptied the
        // string; otherwise "old" would become "oldname".
        t.Append(text.c_str());
        return true;
    }
};

class AccessorRW : public LPrmRW {
public:
    CellAccessor acc;
    int written = 0;
    bool Resolve(PrmID id, _prm_access* a) override
    {
        if (id != kId)
            return false;
        // Points into this object, so the record must not be used after the AccessorRW is gone.
        a->accessor = &acc;
        return true;
    }
    // Needed because the base range of 0..0 would clamp the 60 written by the test to 0.
    void ReadRange(_prm_access*, int& lo, int& hi) override
    {
        lo = 0;
        hi = 100;
    }
    void OnWritten(_prm_access*, int) override { ++written; }
};

TEST(PrmRWBase, AccessorCarriesValueAndText)
{
    AccessorRW rw;
    EXPECT_EQ(rw.GetValue(kId), 4);
    EXPECT_TRUE(rw.SetValue(kId, 60));
    EXPECT_EQ(rw.acc.cell, 60);
    EXPECT_EQ(rw.written, 1);
    LVariString s("old");
    EXPECT_TRUE(rw.GetText(kId, s));
    EXPECT_TRUE(s.Equals("name"));   // emptied first, then read
    EXPECT_TRUE(rw.SetText(kId, "new"));
    EXPECT_EQ(rw.acc.text, "new");
}

// GetValueBase keeps the base steps even where GetValue is overridden.
class OverridingRW : public RecordingRW {
public:
    // Logs nothing, so whatever is in the log afterwards came from GetValueBase.
    int GetValue(PrmID) override { return 77; }
};

TEST(PrmRWBase, NonVirtualReadIgnoresOverride)
{
    OverridingRW rw;
    EXPECT_EQ(rw.GetValue(kId), 77);
    EXPECT_EQ(rw.GetValueBase(kId), 5);
    // The non-virtual read still goes through the overridden Resolve and ReadValue; it bypasses
    // only the GetValue override.
    EXPECT_EQ(rw.log, "Resolve ReadValue");
}

TEST(PrmKeys, IdentifiersWidenSignExtended)
{
    EXPECT_EQ(PrmKeyOf(-1), PRM_KEY_NONE);
    // Sign extension turns -1 into all one bits at any pointer width; zero extension would leave
    // the upper half clear on 64-bit.
    EXPECT_EQ(static_cast<std::uintptr_t>(PrmKeyOf(-1)), ~std::uintptr_t{0});
    EXPECT_EQ(PrmKeyOf(PrmID(0x80000000u)), PrmKey(INT32_MIN));
    EXPECT_EQ(PrmIDOf(PrmKeyOf(kId)), kId);
    EXPECT_EQ(PrmIDOf(PRM_KEY_NONE), -1);
    // Keys also carry variable addresses. Cutting 0x100000005 down to 32 bits would give 5, a
    // plausible identifier, so the conversion has to answer -1 instead.
    if constexpr (sizeof(PrmKey) > 4) {
        // A variable's address beyond 32 bits names no parameter.
        EXPECT_EQ(PrmIDOf(PrmKey(0x100000005LL)), -1);
    }
}

} // namespace
