// Time codes of the current project and song: project parameters, song start, parsing, subtraction,
// elapsed time.
#include <gtest/gtest.h>

#include <string>

#include "foundation/LVariString.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/TimeCode.h"

namespace {

// Song start handed to the code under test through TestSongStart, registered in SetUp. A test that
// uses CTimeCodeCurSong writes this before building the time code, whereas CTimeCodeCurPrj tests
// pass their start to SetSongStart directly.
DWORD g_songStart = 0;
DWORD TestSongStart() { return g_songStart; }

// Sets the project's frame-rate and sample-rate parameters in the model and the song start, and puts
// them back afterwards.
class ProjectTc : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The model outlives each test, so both parameters are read before Project overwrites
        // them; saving them later would make TearDown restore the test's own values.
        m_frameRate = RcdrModelGet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE);
        m_sampleFreq = RcdrModelGet(RcdrModelAreas(), PRMID_PRJ_SAMPLE_FREQ);
        g_songStart = 0;
        SetSongStartReader(&TestSongStart);
        // Baseline of 30 fps at 48 kHz. At this rate a day has 86400000 ticks, so one tick is one
        // millisecond and a frame is 33.33 ticks.
        Project(0, SR_48K);
    }
    void TearDown() override
    {
        Project(m_frameRate, m_sampleFreq);
        // With no reader the song start counts as 0, so later tests do not depend on this
        // fixture's variable.
        SetSongStartReader(nullptr);
        g_songStart = 0;
    }
    // frameRate is the parameter's value (0 30, 1 29.97 drop, 2 29.97, 3 25, 4 24).
    static void Project(int frameRate, int kind)
    {
        RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_FRAME_RATE, frameRate);
        RcdrModelSet(RcdrModelAreas(), PRMID_PRJ_SAMPLE_FREQ, kind);
    }
    static std::string Hmsf(const CTimeCodeCurPrj& tc)
    {
        LVariString s;
        tc.FormatHmsf(s);
        return s.GetText();
    }
    static std::string Elapsed(CTimeCodeCurPrj& tc)
    {
        LVariString s;
        tc.FormatElapsed(s);
        return s.GetText();
    }

private:
    int m_frameRate = 0;
    int m_sampleFreq = 0;
};

TEST_F(ProjectTc, ProjectTypeAndKindComeFromTheModel)
{
    struct Row {
        int frameRate;
        int type;
    };
    // Frame-rate values outside 0 to 4 fall back to TC_30, negative ones included.
    const Row rows[] = {{0, TC_30}, {1, TC_2997DF}, {2, TC_2997}, {3, TC_25}, {4, TC_24},
                        {5, TC_30}, {-1, TC_30},    {127, TC_30}};
    for (const Row& r : rows) {
        Project(r.frameRate, SR_48K);
        EXPECT_EQ(GetPrjTcType(), r.type) << "frame rate " << r.frameRate;
        CTimeCodeCurPrj tc;
        EXPECT_EQ(tc.GetType(), r.type);
        EXPECT_EQ(tc.GetSongStart(), 0u);
    }
    // An unknown kind such as 5 is reported back unchanged by the getters; only the tick
    // arithmetic treats it as 48 kHz.
    for (int kind : {SR_48K, SR_96K, SR_44K1, 5}) {
        Project(0, kind);
        EXPECT_EQ(GetPrjSampleRate(), kind);
        CTimeCodeCurPrj tc;
        EXPECT_EQ(tc.GetSampleRateKind(), kind);
        EXPECT_EQ(tc.GetTicksPerDay(), CTimeCode::TicksPerDayOf(kind));
    }
    // Relies on the loop above ending with kind 5, which is still in the model when this time code
    // is built.
    CTimeCodeCurPrj unknown;  // kind 5 works as 48 kHz
    EXPECT_EQ(unknown.GetTicksPerDay(), 86400000u);
    unknown.SetTicks(1000);
    EXPECT_EQ(Hmsf(unknown), "00:00:01.00");
    EXPECT_EQ(Elapsed(unknown), "00:00:01");
}

TEST_F(ProjectTc, SongRelativeTicksWrapAtTheDay)
{
    struct Row {
        DWORD songStart;
        DWORD ticks;
        DWORD position;
    };
    // Position is the song start plus the ticks, less one day when the sum reaches 86400000. For
    // example 86000000 + 500000 - 86400000 = 100000, and 10000 + 86390000 lands exactly on the
    // day's end and becomes 0.
    const Row rows[] = {
        {0, 0, 0},
        {1000, 500, 1500},
        {86000000, 500000, 100000},        // past the end of the day
        {86000000, 86399999, 85999999},
        {10000, 86390000, 0},
    };
    for (const Row& r : rows) {
        CTimeCodeCurPrj tc;
        tc.SetSongStart(r.songStart);
        tc.SetTicks(r.ticks);
        EXPECT_EQ(tc.GetPosition(), r.position) << r.songStart << " + " << r.ticks;
        EXPECT_EQ(tc.GetTicks(), r.ticks);
    }
    CTimeCodeCurPrj tc;
    tc.SetSongStart(1000);
    tc.SetTicks(10500);
    // The label shows the position, not the song-relative ticks: 1000 + 10500 = 11500 ms, which is
    // 11 seconds and 15 frames of 30.
    EXPECT_EQ(Hmsf(tc), "00:00:11.15");
}

TEST_F(ProjectTc, ElapsedIsRealTimeAtTheSampleRate)
{
    struct Row {
        int kind;
        DWORD ticks;
        const char* text;
    };
    // Seconds are cut off, never rounded up: one tick short of an hour still reads 00:59:59. At 96
    // kHz a second has 2000 ticks and at 44.1 kHz it has 918.75, so 56105 ticks are 61.07 seconds.
    const Row rows[] = {
        {SR_96K, 7200000, "01:00:00"},  {SR_96K, 7199999, "00:59:59"},  {SR_48K, 3600000, "01:00:00"},
        {SR_48K, 3599999, "00:59:59"},  {SR_48K, 86399999, "23:59:59"}, {SR_44K1, 3307500, "01:00:00"},
        {SR_44K1, 3307499, "00:59:59"}, {SR_44K1, 56105, "00:01:01"},   {7, 61000, "00:01:01"},
    };
    for (const Row& r : rows) {
        Project(0, r.kind);
        CTimeCodeCurPrj tc;
        // A start other than zero shows that elapsed time counts from the song start; were the
        // position used, 3599999 ticks at 48 kHz would read 01:00:04.
        tc.SetSongStart(5000);
        tc.SetTicks(r.ticks);
        EXPECT_EQ(Elapsed(tc), r.text) << "kind " << r.kind << " ticks " << r.ticks;
    }
}

TEST_F(ProjectTc, SongTimeCodesReadTheSongStart)
{
    g_songStart = 10000;
    // The default constructor places the time code at position 0, not at the song start. Ten
    // seconds before the start, its ticks wrap to 86400000 - 10000.
    CTimeCodeCurSong atZero;
    EXPECT_EQ(atZero.GetSongStart(), 10000u);
    EXPECT_EQ(atZero.GetPosition(), 0u);
    EXPECT_EQ(atZero.GetTicks(), 86390000u);

    CTimeCodeCurSong fromTicks(500);
    EXPECT_EQ(fromTicks.GetPosition(), 10500u);
    EXPECT_EQ(Hmsf(fromTicks), "00:00:10.15");

    // Labels are absolute, unlike the tick argument above: 10 seconds 15 frames is position 10500,
    // and the ticks are what remains after the start, 500.
    CTimeCodeCurSong fromHmsf(_tc_hmsf{0, 0, 10, 15});
    EXPECT_EQ(fromHmsf.GetPosition(), 10500u);
    EXPECT_EQ(fromHmsf.GetTicks(), 500u);

    // The start moves and the project changed to 25 fps: same position, new start, labels in 25.
    Project(3, SR_48K);
    // The argument is taken as the new start even though the registered reader still returns
    // 10000. Ticks are no longer 500 afterwards, because the position is what stays fixed.
    fromHmsf.OnSongStartChanged(20000);
    EXPECT_EQ(fromHmsf.GetSongStart(), 20000u);
    EXPECT_EQ(fromHmsf.GetPosition(), 10500u);
    EXPECT_EQ(fromHmsf.GetType(), TC_25);
    EXPECT_EQ(Hmsf(fromHmsf), "00:00:10.13");  // 262.5 frames round up

    SetSongStartReader(nullptr);
    CTimeCodeCurSong noService(500);
    EXPECT_EQ(noService.GetSongStart(), 0u);
    EXPECT_EQ(noService.GetPosition(), 500u);
}

// One parse attempt. Rejected rows carry a null result, which the loop must not read, so it checks
// accepted first.
struct ParseRow {
    int frameRate;  // project parameter
    const char* text;
    bool accepted;
    const char* result;  // labels after an accepted parse
};

TEST_F(ProjectTc, ParseAcceptsOnlyNormalForm)
{
    // Blanks and underscores count as empty digits, but the width must still be right. The short
    // drop-frame comparison lets 00:01:00.00 match its replacement 00:01:00.02, since both begin
    // with "00:01:00.0". It also explains the last rows: "00:00:05.1" reads as frame 1, whose
    // label begins "00:00:05.0", so it does not match.
    const ParseRow rows[] = {
        {0, "01:02:03.04", true, "01:02:03.04"},
        {0, "00:00:00.00", true, "00:00:00.00"},
        {0, "23:59:59.29", true, "23:59:59.29"},
        {0, " 1:02:03.04", true, "01:02:03.04"},
        {0, "_1:_2:_3._4", true, "01:02:03.04"},
        {0, "__:__:__.__", true, "00:00:00.00"},
        {0, "1:02:03.04", false, nullptr},
        {0, "00:60:00.00", false, nullptr},
        {0, "00:00:60.00", false, nullptr},
        {0, "00:00:00.30", false, nullptr},
        {0, "24:00:00.00", false, nullptr},
        {0, "01:02:03", false, nullptr},
        {0, "01:02:03.4", false, nullptr},
        {0, "01:02:03.040", false, nullptr},
        {0, "01:02:03.04 ", false, nullptr},
        {0, "001:02:03.04", false, nullptr},
        {0, "01:02:03:04", false, nullptr},
        {0, "01-02-03.04", false, nullptr},
        {0, "", false, nullptr},
        {0, "99999999999:99999999999:99999999999.99999999999", false, nullptr},
        {0, "00:00:00.99999999999", false, nullptr},
        {3, "00:00:00.24", true, "00:00:00.24"},
        {3, "00:00:00.25", false, nullptr},
        {4, "00:00:00.23", true, "00:00:00.23"},
        {4, "00:00:00.24", false, nullptr},
        {2, "00:01:00.00", true, "00:01:00.00"},  // 29.97 non-drop keeps every label
        // 29.97 drop-frame: a skipped label is accepted and becomes frame 02.
        {1, "00:01:00.00", true, "00:01:00.02"},
        {1, "00:01:00.01", true, "00:01:00.02"},
        {1, "00:01:00.02", true, "00:01:00.02"},
        {1, "00:10:00.00", true, "00:10:00.00"},
        {1, "00:01:00.0", true, "00:01:00.02"},
        {1, "00:00:05.0", true, "00:00:05.00"},  // frames below 2 compare one character short
        {1, "00:00:05.1", false, nullptr},
        {1, "00:00:00.30", false, nullptr},
    };
    for (const ParseRow& r : rows) {
        Project(r.frameRate, SR_48K);
        CTimeCodeCurPrj tc;
        // A start other than zero reveals a rejected parse that clears the time code or stores
        // only some of the fields.
        tc.SetHmsf(0, 0, 7, 7);
        const DWORD before = tc.GetPosition();
        EXPECT_EQ(tc.ParseHmsf(r.text), r.accepted) << "\"" << r.text << "\" frame rate " << r.frameRate;
        if (r.accepted) {
            EXPECT_EQ(Hmsf(tc), r.result) << r.text;
        } else {
            EXPECT_EQ(Hmsf(tc), "00:00:07.07") << r.text;
            // A label spans about 33 ticks, so the position is compared too, to catch a shift
            // within the same frame.
            EXPECT_EQ(tc.GetPosition(), before);
        }
    }
}

TEST_F(ProjectTc, ParseRejectsSignsAndOtherCharactersInAField)
{
    // Each of these read as in-range numbers by a plain decimal reader; "-5" would reach a
    // negative frame count and a position outside the day.
    const char* const texts[] = {"00:00:00.-5", "-1:02:03.04", "+1:02:03.04", "00:00:+5.00",
                                 "00:0\t:00.00", "00:00:00.0x", "00:00:00.00.5"};
    // Covers both comparisons, the full one and the shorter drop-frame one.
    for (int frameRate : {0, 1}) {
        Project(frameRate, SR_48K);
        for (const char* text : texts) {
            CTimeCodeCurPrj tc;
            tc.SetHmsf(0, 0, 7, 7);
            EXPECT_FALSE(tc.ParseHmsf(text)) << "\"" << text << "\" frame rate " << frameRate;
            EXPECT_EQ(Hmsf(tc), "00:00:07.07");
            EXPECT_LT(tc.GetPosition(), tc.GetTicksPerDay());
        }
    }
    CTimeCodeCurPrj tc;
    EXPECT_FALSE(tc.ParseHmsf(nullptr));
}

TEST_F(ProjectTc, ParseKeepsTheSongStart)
{
    g_songStart = 10000;
    CTimeCodeCurSong tc;
    // The text is an absolute label, so 11 seconds is position 11000 and 1000 ticks past the
    // start.
    ASSERT_TRUE(tc.ParseHmsf("00:00:11.00"));
    EXPECT_EQ(tc.GetPosition(), 11000u);
    EXPECT_EQ(tc.GetTicks(), 1000u);
}

struct SubRow {
    int frameRate;
    DWORD songStart;
    _tc_hmsf start;
    _tc_hmsf offset;
    const char* result;
    // Expected return value: whether the song-relative ticks wrapped, which means the result lies
    // before the song start and not necessarily before midnight.
    bool wrapped;
};

TEST_F(ProjectTc, SubtractHmsfBorrowsAndReportsTheWrap)
{
    // The two extra drop-frame steps keep the distance right. 00:01:01.00 is frame 1828; taking
    // off a second gives the skipped label 00:01:00.00, and two frames back is 00:00:59.28, frame
    // 1798, exactly 30 earlier. Minute ten skips no labels, so 00:10:00.00 stays.
    const SubRow rows[] = {
        {0, 0, {0, 0, 1, 0}, {0, 0, 0, 1}, "00:00:00.29", false},
        {0, 0, {0, 0, 0, 0}, {0, 0, 0, 1}, "23:59:59.29", true},
        {0, 0, {1, 0, 0, 0}, {0, 0, 1, 0}, "00:59:59.00", false},
        {0, 0, {0, 0, 0, 5}, {1, 0, 0, 0}, "23:00:00.05", true},
        {0, 0, {0, 30, 0, 0}, {0, 31, 0, 0}, "23:59:00.00", true},
        {0, 0, {5, 4, 3, 2}, {1, 1, 1, 1}, "04:03:02.01", false},
        {3, 0, {0, 0, 0, 0}, {0, 0, 0, 1}, "23:59:59.24", true},
        {4, 0, {0, 0, 1, 0}, {0, 0, 0, 1}, "00:00:00.23", false},
        // Drop-frame: borrowing onto a skipped label steps two frames further back.
        {1, 0, {0, 1, 0, 2}, {0, 0, 0, 1}, "00:00:59.29", false},
        {1, 0, {0, 2, 0, 3}, {0, 0, 0, 2}, "00:01:59.29", false},
        {1, 0, {0, 10, 0, 0}, {0, 0, 0, 1}, "00:09:59.29", false},
        {1, 0, {0, 10, 0, 1}, {0, 0, 0, 1}, "00:10:00.00", false},
        {1, 0, {0, 1, 1, 0}, {0, 0, 1, 0}, "00:00:59.28", false},
        // One frame before a song start of ten seconds wraps the song-relative ticks.
        {0, 10000, {0, 0, 10, 0}, {0, 0, 0, 1}, "00:00:09.29", true},
        {0, 10000, {0, 0, 10, 1}, {0, 0, 0, 1}, "00:00:10.00", false},
    };
    for (const SubRow& r : rows) {
        Project(r.frameRate, SR_48K);
        CTimeCodeCurPrj tc;
        tc.SetSongStart(r.songStart);
        tc.SetHmsf(r.start);
        EXPECT_EQ(tc.SubtractHmsf(r.offset), r.wrapped) << r.result;
        EXPECT_EQ(Hmsf(tc), r.result);
        // A borrow past midnight must come back inside the day, whatever the return value says.
        EXPECT_LT(tc.GetPosition(), tc.GetTicksPerDay());
    }
}

TEST_F(ProjectTc, FrameBeforeSongStart)
{
    struct Row {
        int frameRate;
        DWORD songStart;
        const char* result;
        DWORD position;
    };
    // The start is rounded to a frame, one frame is taken off, and the result is rounded to ticks.
    // 10010 is frame 300.3, so 300, then 299, which is 9966.67 and becomes 9967. In drop-frame,
    // 60060 is frame 1800, and frame 1799 gives 60026.63, so 60027.
    const Row rows[] = {
        {0, 10000, "00:00:09.29", 9967},
        {0, 0, "23:59:59.29", 86399967},
        {0, 10010, "00:00:09.29", 9967},  // snaps to the start's nearest frame first
        {1, 60060, "00:00:59.29", 60027},
        {3, 0, "23:59:59.24", 86399960},
    };
    for (const Row& r : rows) {
        Project(r.frameRate, SR_48K);
        CTimeCodeCurPrj tc;
        tc.SetSongStart(r.songStart);
        tc.SetFrameBeforeSongStart();
        EXPECT_EQ(Hmsf(tc), r.result) << r.songStart;
        // The label alone would hide a rounding error of a few ticks.
        EXPECT_EQ(tc.GetPosition(), r.position) << r.songStart;
    }
}

}  // namespace
