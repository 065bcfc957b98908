// CTimeCode as a plain value: day lengths, tick/frame conversions, labels, normalisation.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "recorder/TimeCode.h"

namespace {

bool SameHmsf(const _tc_hmsf& a, const _tc_hmsf& b)
{
    return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds && a.frames == b.frames;
}

::testing::AssertionResult HmsfIs(const _tc_hmsf& got, const _tc_hmsf& want)
{
    // Returning an AssertionResult instead of a bool lets a failure print both labels at the
    // caller's line.
    if (SameHmsf(got, want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.hours << ":" << got.minutes << ":" << got.seconds << "."
                                         << got.frames << " != " << want.hours << ":" << want.minutes << ":"
                                         << want.seconds << "." << want.frames;
}

// The last four are the first four with the drop flag, in the same order.
const int kAllTypes[] = {TC_30, TC_2997, TC_25, TC_24, TC_30DF, TC_2997DF, TC_25DF, TC_24DF};
const int kAllKinds[] = {SR_48K, SR_96K, SR_44K1};

TEST(TimeCodeDay, LengthsByTypeAndKindWithUnknownsAsZero)
{
    struct Row {
        int type;
        DWORD framesPerDay;
        int fps;
    };
    // The drop-frame day is shorter by two labels in 54 minutes of each hour: 2 * 54 * 24 = 2,592,
    // and 2,592,000 - 2,592 = 2,589,408. At 25 and 24 fps the drop flag leaves the day as it is.
    // The 29.97 types count 30 labels to a second, as labels number frames rather than measure
    // time.
    const Row types[] = {
        {TC_30, 2592000, 30},     {TC_2997, 2592000, 30},   {TC_25, 2160000, 25},   {TC_24, 2073600, 24},
        {TC_30DF, 2589408, 30},   {TC_2997DF, 2589408, 30}, {TC_25DF, 2160000, 25}, {TC_24DF, 2073600, 24},
        {8, 2592000, 30},         {-1, 2592000, 30},        {12, 2592000, 30},      {-4, 2592000, 30},
    };
    for (const Row& r : types) {
        CTimeCode tc(r.type, SR_48K);
        EXPECT_EQ(tc.GetFramesPerDay(), r.framesPerDay) << "type " << r.type;
        EXPECT_EQ(tc.GetFramesPerSecond(), r.fps) << "type " << r.type;
        EXPECT_EQ(tc.GetType(), r.type);  // kept as given
    }
    struct KindRow {
        int kind;
        DWORD ticksPerDay;
    };
    // Divided by 86,400 seconds these are 1000, 2000 and 918.75 ticks a second. The fraction at
    // 44.1 kHz is why conversions there need exact ratios and not whole ticks per second.
    const KindRow kinds[] = {{SR_48K, 86400000}, {SR_96K, 172800000}, {SR_44K1, 79380000},
                             {3, 86400000},      {-1, 86400000},      {255, 86400000}};
    for (const KindRow& k : kinds) {
        CTimeCode tc(TC_30, k.kind);
        EXPECT_EQ(tc.GetTicksPerDay(), k.ticksPerDay) << "kind " << k.kind;
        // The unknown kind is only treated as 48 kHz in the arithmetic; the getter still returns
        // what was passed in.
        EXPECT_EQ(tc.GetSampleRateKind(), k.kind);
    }
}

TEST(TimeCodeDay, UnknownTypeAndKindConvertAsTypeZeroAndKindZero)
{
    // Type 12 carries bit 2 but is no drop-frame type; kind 7 is no rate.
    CTimeCode known, unknown;
    // 4,000,000 ticks are 4,000 seconds, or 120,000 frames at 30 fps, far enough into the day for
    // drop-frame labels to differ visibly from plain ones.
    known.InitAt(4000000, TC_30, SR_48K);
    unknown.InitAt(4000000, 12, 7);
    EXPECT_EQ(unknown.GetFrameCount(), known.GetFrameCount());
    EXPECT_TRUE(HmsfIs(unknown.GetHmsf(), known.GetHmsf()));
    EXPECT_TRUE(HmsfIs(unknown.SetHmsf(0, 1, 0, 0), {0, 1, 0, 0}));
    // One minute is 1,800 frames and so 60,000 ticks. Had type 12 been taken for drop-frame, the
    // label above would have come back as 0:01:00.02.
    EXPECT_EQ(unknown.GetPosition(), 60000u);
}

TEST(TimeCodeDay, InitClearsAndInitAtWrapsToTheDay)
{
    CTimeCode tc;
    tc.InitAt(12345, TC_25, SR_48K);
    // Init runs on an object that already holds a position, so count and label must be cleared
    // along with it.
    tc.Init(TC_24, SR_96K);
    EXPECT_EQ(tc.GetPosition(), 0u);
    EXPECT_EQ(tc.GetFrameCount(), 0u);
    EXPECT_TRUE(HmsfIs(tc.GetHmsf(), {0, 0, 0, 0}));

    for (int kind : kAllKinds) {
        for (int type : kAllTypes) {
            const DWORD day = CTimeCode::TicksPerDayOf(kind);
            CTimeCode a, b;
            // One day too many must give the same result as b, which starts inside the day.
            a.InitAt(day + 123457, type, kind);
            b.InitAt(123457, type, kind);
            EXPECT_EQ(a.GetPosition(), 123457u);
            EXPECT_EQ(a.GetFrameCount(), b.GetFrameCount());
            EXPECT_TRUE(HmsfIs(a.GetHmsf(), b.GetHmsf()));
            // The day's length itself is already outside the valid positions and wraps to 0.
            a.InitAt(day, type, kind);
            EXPECT_EQ(a.GetPosition(), 0u);
        }
    }
}

// Per sample-rate kind and frame rate: the first tick that rounds to frame 1 and to frame 1000, the
// ticks of frame 1 and of frame 1000, and the frame count at the last tick of the day.
struct RateRow {
    int kind;
    int type;
    // An edge lies half a frame before the exact tick of the frame. At 48 kHz and 30 fps a frame
    // is 33.33 ticks, so frame 1 starts at 16.67, hence tick 17, and frame 1000 at 999.5 * 33.33 =
    // 33,316.67, hence 33,317.
    DWORD firstTickOfFrame1;
    DWORD firstTickOfFrame1000;
    DWORD ticksOfFrame1;
    DWORD ticksOfFrame1000;
    // Rounding up can carry the last tick to the full length of the day: 86,399,999 ticks at 30
    // fps are 2,591,999.97 frames, which gives 2,592,000. At 29.97 it is 2,589,411, three more
    // than a drop-frame day has labels, so the count is not bounded by GetFramesPerDay.
    DWORD framesAtDayEnd;
};

const RateRow kRateRows[] = {
    {SR_48K, TC_30, 17, 33317, 33, 33333, 2592000},
    {SR_48K, TC_2997, 17, 33350, 33, 33367, 2589411},
    {SR_48K, TC_25, 20, 39980, 40, 40000, 2160000},
    {SR_48K, TC_24, 21, 41646, 42, 41667, 2073600},
    {SR_96K, TC_30, 34, 66634, 67, 66667, 2592000},
    {SR_96K, TC_2997, 34, 66700, 67, 66733, 2589411},
    {SR_96K, TC_25, 40, 79960, 80, 80000, 2160000},
    {SR_96K, TC_24, 42, 83292, 83, 83333, 2073600},
    {SR_44K1, TC_30, 16, 30610, 31, 30625, 2592000},
    {SR_44K1, TC_2997, 16, 30641, 31, 30656, 2589411},
    {SR_44K1, TC_25, 19, 36732, 37, 36750, 2160000},
    {SR_44K1, TC_24, 20, 38263, 38, 38281, 2073600},
};

// Uses a new object for each call, so no earlier position can influence the count. InitAt also
// reduces a position beyond the day.
DWORD FramesAt(DWORD position, int type, int kind)
{
    CTimeCode tc;
    tc.InitAt(position, type, kind);
    return tc.GetFrameCount();
}

// Sets the count directly and runs only the conversion to ticks, which keeps label handling out of
// the result.
DWORD TicksOf(DWORD frames, int type, int kind)
{
    CTimeCode tc(type, kind);
    tc.m_frameCount = frames;
    tc.FramesToTicks();
    return tc.GetPosition();
}

TEST(TimeCodeConvert, FrameEdgesRoundHalfUpForEveryRateAndKind)
{
    for (const RateRow& r : kRateRows) {
        // The drop flag does not change the rate: 4-7 convert like 0-3.
        for (int type : {r.type, r.type + 4}) {
            SCOPED_TRACE(::testing::Message() << "kind " << r.kind << " type " << type);
            // Each edge is tested from both sides, so an error of a single tick in either
            // direction fails.
            EXPECT_EQ(FramesAt(r.firstTickOfFrame1 - 1, type, r.kind), 0u);
            EXPECT_EQ(FramesAt(r.firstTickOfFrame1, type, r.kind), 1u);
            EXPECT_EQ(FramesAt(r.firstTickOfFrame1000 - 1, type, r.kind), 999u);
            EXPECT_EQ(FramesAt(r.firstTickOfFrame1000, type, r.kind), 1000u);
            EXPECT_EQ(TicksOf(1, type, r.kind), r.ticksOfFrame1);
            EXPECT_EQ(TicksOf(1000, type, r.kind), r.ticksOfFrame1000);
            EXPECT_EQ(FramesAt(CTimeCode::TicksPerDayOf(r.kind) - 1, type, r.kind), r.framesAtDayEnd);
        }
    }
}

TEST(TimeCodeConvert, KnownFrameEdges)
{
    // 48 kHz, 25 fps: 40 ticks a frame, ticks 20 to 59 are frame 1.
    EXPECT_EQ(FramesAt(19, TC_25, SR_48K), 0u);
    EXPECT_EQ(FramesAt(20, TC_25, SR_48K), 1u);
    EXPECT_EQ(FramesAt(59, TC_25, SR_48K), 1u);
    EXPECT_EQ(FramesAt(60, TC_25, SR_48K), 2u);
    // 44.1 kHz, 25 fps: 36.75 ticks a frame.
    EXPECT_EQ(TicksOf(1, TC_25, SR_44K1), 37u);
    // One hour of 29.97 non-drop labels is 3,603,600 ticks at 48 kHz.
    EXPECT_EQ(TicksOf(108000, TC_2997, SR_48K), 3603600u);
}

// Exact rational reference: frames = floor(position * fps / ticksPerSecond + 1/2).
TEST(TimeCodeConvert, AgreesWithExactRoundingAndRoundTrips)
{
    struct Rate {
        std::uint64_t num, den;
    };
    const Rate fps[4] = {{30, 1}, {30000, 1001}, {25, 1}, {24, 1}};
    // 3675/4 is 918.75 ticks a second, kept as a fraction so that the reference stays in whole
    // numbers.
    const Rate tps[3] = {{1000, 1}, {2000, 1}, {3675, 4}};
    for (int kind : kAllKinds) {
        for (int r = 0; r < 4; ++r) {
            // n / d is the number of frames per tick. For 44.1 kHz and 25 fps that is 100 / 3675.
            const std::uint64_t n = fps[r].num * tps[kind].den;
            const std::uint64_t d = fps[r].den * tps[kind].num;
            const DWORD day = CTimeCode::TicksPerDayOf(kind);
            // The start points spread out roughly threefold over the day. The next one stays below
            // 2^32 even from the end of the longest day, 172,800,000 ticks, so the loop cannot
            // wrap around and run on.
            for (DWORD p = 0; p < day; p = p * 3 + 7919) {
                // The longest frame is 83.3 ticks (96 kHz, 24 fps), so 90 ticks in a row cross at
                // least one rounding edge.
                for (DWORD q = p; q < p + 90 && q < day; ++q) {
                    // Adding d before dividing by 2 * d is the half that rounds up. With n = 100
                    // and d = 3675, tick 18 gives 7275 / 7350 = 0 and tick 19 gives 7475 / 7350 =
                    // 1.
                    const std::uint64_t want = (2 * q * n + d) / (2 * d);
                    ASSERT_EQ(FramesAt(q, r, kind), want) << "kind " << kind << " rate " << r << " tick " << q;
                }
                const DWORD frames = FramesAt(p, r, kind);
                // Frames survive the way to ticks and back because the shortest frame is over 30
                // ticks and rounding moves a tick by at most one half. The other direction would
                // not hold, as many ticks share a frame.
                ASSERT_EQ(FramesAt(TicksOf(frames, r, kind), r, kind), frames);
            }
        }
    }
}

struct LabelRow {
    DWORD frames;
    _tc_hmsf hmsf;
};

// Checks labels from frame counts and, on request, the way back through SetHmsf on a second object
// that has seen neither the count nor the label before.
void CheckLabels(int type, const LabelRow* rows, std::size_t count, bool roundTrip)
{
    for (std::size_t i = 0; i < count; ++i) {
        const LabelRow& r = rows[i];
        CTimeCode tc(type, SR_48K);
        tc.m_frameCount = r.frames;
        tc.FramesToHmsf();
        EXPECT_TRUE(HmsfIs(tc.GetHmsf(), r.hmsf)) << "type " << type << " frames " << r.frames;
        // A count at or beyond the day's length shares its label with an earlier one and cannot
        // come back: 2,592,000 at 30 fps reads 0:00:00.00, which is frame 0.
        if (roundTrip && r.frames < tc.GetFramesPerDay()) {
            CTimeCode back(type, SR_48K);
            back.SetHmsf(r.hmsf);
            EXPECT_EQ(back.GetFrameCount(), r.frames) << "type " << type;
        }
    }
}

TEST(TimeCodeLabels, NonDropTypes)
{
    const LabelRow r30[] = {
        {0, {0, 0, 0, 0}},          {29, {0, 0, 0, 29}},        {30, {0, 0, 1, 0}},
        {1799, {0, 0, 59, 29}},     {1800, {0, 1, 0, 0}},       {107999, {0, 59, 59, 29}},
        {108000, {1, 0, 0, 0}},     {2591999, {23, 59, 59, 29}}, {2592000, {0, 0, 0, 0}},
    };
    // The non-drop 29.97 type and the unknown types share the labels of 30 fps.
    for (int type : {TC_30, TC_2997, 8, -1})
        CheckLabels(type, r30, std::size(r30), true);

    const LabelRow r25[] = {
        {24, {0, 0, 0, 24}},   {25, {0, 0, 1, 0}},          {1500, {0, 1, 0, 0}},
        {90000, {1, 0, 0, 0}}, {2159999, {23, 59, 59, 24}}, {2160000, {0, 0, 0, 0}},
    };
    for (int type : {TC_25, TC_25DF})
        CheckLabels(type, r25, std::size(r25), true);

    const LabelRow r24[] = {
        {23, {0, 0, 0, 23}},   {24, {0, 0, 1, 0}},          {1440, {0, 1, 0, 0}},
        {86400, {1, 0, 0, 0}}, {2073599, {23, 59, 59, 23}}, {2073600, {0, 0, 0, 0}},
    };
    for (int type : {TC_24, TC_24DF})
        CheckLabels(type, r24, std::size(r24), true);
}

TEST(TimeCodeLabels, DropFrameSkipsTwoLabelsAMinuteExceptEveryTenth)
{
    // The first minute of each ten has 1,800 labels and the other nine have 1,798. So minute 2
    // begins at 1,800 + 1,798 = 3,598, minute 10 at 1,800 + 9 * 1,798 = 17,982, and an hour at 6 *
    // 17,982 = 107,892. The last row lies past the day and wraps to frame 3.
    const LabelRow rows[] = {
        {1799, {0, 0, 59, 29}},     {1800, {0, 1, 0, 2}},        {1801, {0, 1, 0, 3}},
        {3597, {0, 1, 59, 29}},     {3598, {0, 2, 0, 2}},        {17981, {0, 9, 59, 29}},
        {17982, {0, 10, 0, 0}},     {17983, {0, 10, 0, 1}},      {19782, {0, 11, 0, 2}},
        {107891, {0, 59, 59, 29}},  {107892, {1, 0, 0, 0}},      {2589407, {23, 59, 59, 29}},
        {2589408, {0, 0, 0, 0}},    {2589411, {0, 0, 0, 3}},
    };
    for (int type : {TC_30DF, TC_2997DF})
        CheckLabels(type, rows, std::size(rows), true);

    // Every drop-frame label of a day maps to its frame count and back.
    CTimeCode tc(TC_2997DF, SR_48K);
    for (DWORD n = 0; n < tc.GetFramesPerDay(); n += 7) {
        tc.m_frameCount = n;
        tc.FramesToHmsf();
        const _tc_hmsf h = tc.GetHmsf();
        // Frames 0 and 1 of second 0 do not exist in minutes that are not a multiple of ten, so no
        // count may produce them.
        ASSERT_FALSE(h.seconds == 0 && h.frames < 2 && h.minutes % 10 != 0) << n;
        // Works on the label just made and overwrites the count in the same object. ASSERT ends
        // the test at the first mismatch instead of reporting one for each step through the day.
        tc.HmsfToFrames();
        ASSERT_EQ(tc.GetFrameCount(), n);
    }
}

TEST(TimeCodeLabels, SetHmsfNormalises)
{
    struct Row {
        int type;
        _tc_hmsf in;
        _tc_hmsf out;
    };
    // Overflow carries upward from each field and the hours wrap at 24: 95 frames at 30 fps become
    // 3 seconds and 5 frames, and 25 hours become 1. Skipped drop-frame labels move forward to
    // frame 2 of the same second.
    const Row rows[] = {
        {TC_30, {0, 0, 0, 30}, {0, 0, 1, 0}},
        {TC_30, {0, 0, 59, 30}, {0, 1, 0, 0}},
        {TC_30, {0, 59, 59, 30}, {1, 0, 0, 0}},
        {TC_30, {23, 59, 59, 30}, {0, 0, 0, 0}},
        {TC_30, {25, 0, 0, 0}, {1, 0, 0, 0}},
        {TC_30, {0, 0, 0, 95}, {0, 0, 3, 5}},
        {TC_30, {0, 0, 125, 0}, {0, 2, 5, 0}},
        {TC_30, {0, 130, 0, 0}, {2, 10, 0, 0}},
        {TC_30, {0, 1, 0, 0}, {0, 1, 0, 0}},
        {TC_25, {0, 0, 0, 25}, {0, 0, 1, 0}},
        {TC_25, {0, 0, 0, 24}, {0, 0, 0, 24}},
        {TC_24, {0, 0, 0, 24}, {0, 0, 1, 0}},
        {TC_25DF, {0, 1, 0, 0}, {0, 1, 0, 0}},  // no drop counting at 25
        {TC_2997DF, {0, 1, 0, 0}, {0, 1, 0, 2}},
        {TC_2997DF, {0, 1, 0, 1}, {0, 1, 0, 2}},
        {TC_2997DF, {0, 1, 0, 2}, {0, 1, 0, 2}},
        {TC_2997DF, {0, 10, 0, 0}, {0, 10, 0, 0}},
        {TC_2997DF, {0, 1, 1, 0}, {0, 1, 1, 0}},
        {TC_2997DF, {0, 0, 59, 30}, {0, 1, 0, 2}},  // the carry lands on a skipped label
        {TC_30DF, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {TC_30DF, {0, 59, 0, 1}, {0, 59, 0, 2}},
    };
    for (const Row& r : rows) {
        CTimeCode tc(r.type, SR_48K);
        // The returned label and the one kept in the object must agree, so both are compared.
        const _tc_hmsf got = tc.SetHmsf(r.in);
        EXPECT_TRUE(HmsfIs(got, r.out)) << "type " << r.type;
        EXPECT_TRUE(HmsfIs(tc.GetHmsf(), r.out));
    }

    CTimeCode df(TC_2997DF, SR_48K);
    // The skipped label 0:01:00.00 is taken as 0:01:00.02, which is frame 1,800. At 1001/30 ticks
    // a frame that is 60,060 ticks.
    df.SetHmsf(0, 1, 0, 0);
    EXPECT_EQ(df.GetFrameCount(), 1800u);
    EXPECT_EQ(df.GetPosition(), 60060u);
    df.SetHmsf(1, 0, 0, 0);
    EXPECT_EQ(df.GetFrameCount(), 107892u);
    EXPECT_EQ(df.GetPosition(), 3599996u);  // 3,599,996.4 ticks
}

TEST(TimeCodeLabels, SetTypeKeepsThePosition)
{
    CTimeCode tc(TC_2997DF, SR_48K);
    tc.SetHmsf(0, 1, 0, 2);  // 60,060 ticks
    struct Row {
        int type;
        DWORD frames;
        _tc_hmsf hmsf;
    };
    // Counts follow from 60,060 ticks with halves rounded up: 1,801.8 gives 1,802 at 30 fps,
    // 1,501.5 gives 1,502 at 25 and 1,441.44 gives 1,441 at 24. The two 29.97 types share frame
    // 1,800 and differ only in its label.
    const Row rows[] = {
        {TC_30, 1802, {0, 1, 0, 2}},
        {TC_25, 1502, {0, 1, 0, 2}},
        {TC_24, 1441, {0, 1, 0, 1}},
        {TC_2997, 1800, {0, 1, 0, 0}},
        {TC_2997DF, 1800, {0, 1, 0, 2}},
    };
    // The types are set one after another on the same object. If the position were derived again
    // from the rounded count, the first step would already move it: 1,802 frames at 30 fps are
    // 60,067 ticks.
    for (const Row& r : rows) {
        EXPECT_EQ(tc.SetType(r.type), r.type);
        EXPECT_EQ(tc.GetPosition(), 60060u);
        EXPECT_EQ(tc.GetFrameCount(), r.frames) << "type " << r.type;
        EXPECT_EQ(tc.GetFramesPerDay(), CTimeCode::FramesPerDayOf(r.type));
        EXPECT_TRUE(HmsfIs(tc.GetHmsf(), r.hmsf)) << "type " << r.type;
    }
}

TEST(TimeCodeLabels, SubtractFramesWrapsInTheOthersDay)
{
    CTimeCode a(TC_30, SR_48K), other(TC_30, SR_48K);
    a.SetHmsf(0, 0, 0, 10);
    other.SetHmsf(0, 0, 0, 15);
    // The argument is the one that changes: its count becomes its own minus that of a, here 15 -
    // 10 = 5, and label and position follow. 5 frames are 166.67 ticks, rounded to 167.
    EXPECT_TRUE(HmsfIs(a.SubtractFrames(other), {0, 0, 0, 5}));
    EXPECT_EQ(other.GetPosition(), 167u);

    other.SetHmsf(0, 0, 0, 5);
    // 5 - 10 is negative and wraps to 2,592,000 - 5 = 2,591,995.
    EXPECT_TRUE(HmsfIs(a.SubtractFrames(other), {23, 59, 59, 25}));
    EXPECT_EQ(other.GetFrameCount(), 2591995u);
    EXPECT_EQ(other.GetPosition(), 86399833u);

    // This count beyond the other's day is reduced first: 2,591,999 mod 2,160,000 = 431,999.
    a.SetHmsf(23, 59, 59, 29);
    CTimeCode o25(TC_25, SR_48K);
    // Only the count is set, which is what the subtraction starts from. 100 - 431,999 + 2,160,000
    // = 1,728,101 frames, and at 25 fps that is 69,124 seconds and 1 frame, or 19:12:04.01.
    o25.m_frameCount = 100;
    EXPECT_TRUE(HmsfIs(a.SubtractFrames(o25), {19, 12, 4, 1}));
    EXPECT_EQ(o25.GetFrameCount(), 1728101u);
    EXPECT_EQ(a.GetFrameCount(), 2591999u);  // this is unchanged
}

}  // namespace
