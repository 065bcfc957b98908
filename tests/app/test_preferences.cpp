// The meter preferences through the INI file: what each stored text reads as,
// what is written back, and what the meters are given.
#include <climits>

#include "foundation/LMutex.h"
#include "recorder/LevelMeter.h"
#include "tests/app/app_test_util.h"

using namespace apptest;

namespace {

// One row of the round trip: the INI text to load, the three values it must give, and the text a
// save must then produce.
struct PrefCase {
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* ini;   // null: no file
    // holdTime is a position in MeterHoldTimeTexts. overLevel is the stored number negated: "-6
    // dB" reads as 6 and "12 dB" as -12.
    int peakHold, holdTime, overLevel;
    // Leaves out the [Preferences] header, which the test puts in front.
    const char* written;
};

// A save negates the over level again, so ordinary values come back as they were. The extremes do
// not: -2147483648 has no positive int counterpart, so it reads as INT_MAX and is written as
// -2147483647.
const PrefCase kPrefCases[] = {
    {"FirstRunWithoutAFile", nullptr, 0, 0, 0,
     "Meter Peak Hold=off\nMeter Hold Time=1 sec\nMeter Over Level=0 dB\n"},
    {"EveryKeyAsWritten", "[Preferences]\nMeter Peak Hold=on\nMeter Hold Time=continue\nMeter Over Level=-6 dB\n",
     1, 4, 6, "Meter Peak Hold=on\nMeter Hold Time=continue\nMeter Over Level=-6 dB\n"},
    {"CapitalOnReadsOff", "[Preferences]\nMeter Peak Hold=On\n", 0, 0, 0,
     "Meter Peak Hold=off\nMeter Hold Time=1 sec\nMeter Over Level=0 dB\n"},
    {"UnknownHoldTimeIsTheFirst", "[Preferences]\nMeter Hold Time=5 sec\n", 0, 0, 0,
     "Meter Peak Hold=off\nMeter Hold Time=1 sec\nMeter Over Level=0 dB\n"},
    {"HoldTimeIsCaseSensitive", "[Preferences]\nMeter Hold Time=3 SEC\n", 0, 0, 0,
     "Meter Peak Hold=off\nMeter Hold Time=1 sec\nMeter Over Level=0 dB\n"},
    {"PositiveOverLevelStaysNegated", "[Preferences]\nMeter Over Level=12 dB\n", 0, 0, -12,
     "Meter Peak Hold=off\nMeter Hold Time=1 sec\nMeter Over Level=12 dB\n"},
    {"OverLevelWithoutANumberIsZero", "[Preferences]\nMeter Over Level=loud\n", 0, 0, 0,
     "Meter Peak Hold=off\nMeter Hold Time=1 sec\nMeter Over Level=0 dB\n"},
    {"HugeOverLevelSaturates", "[Preferences]\nMeter Over Level=-99999999999 dB\n", 0, 0, INT_MAX,
     "Meter Peak Hold=off\nMeter Hold Time=1 sec\nMeter Over Level=-2147483647 dB\n"},
    {"HugePositiveOverLevelSaturates", "[Preferences]\nMeter Over Level=99999999999 dB\n", 0, 0, -INT_MAX,
     "Meter Peak Hold=off\nMeter Hold Time=1 sec\nMeter Over Level=2147483647 dB\n"},
    {"LowestIntOverLevelNegatesWithoutOverflow", "[Preferences]\nMeter Over Level=-2147483648 dB\n", 0, 0, INT_MAX,
     "Meter Peak Hold=off\nMeter Hold Time=1 sec\nMeter Over Level=-2147483647 dB\n"},
};

// googletest finds this by argument-dependent lookup; without it a failure would print the row's
// raw bytes.
void PrintTo(const PrefCase& c, std::ostream* os)
{
    *os << c.name;
}

// Serves both the TEST_P and the TEST_F cases below; the latter have no parameter and must not
// call GetParam().
class PreferenceRoundTrip : public ::testing::TestWithParam<PrefCase> {
protected:
    void SetUp() override
    {
        // These are globals shared by the whole process, so a value left by an earlier test would
        // hide a key that was not read.
        MeterPeakHold = MeterHoldTimeIndex = MeterOverLevelIndex = 0;
        AppProfile.SetProfileName(config.IniPath().c_str());
    }
    void TearDown() override
    {
        AppProfile.SetProfileName("");
        MeterPeakHold = MeterHoldTimeIndex = MeterOverLevelIndex = 0;
        // Loading also sets the meters' own hold times and threshold, which zeroing the indexes
        // above does not touch.
        ApplyLvMeterPrefs(0, 0, 0);
    }
    ConfigFolder config;
};

}  // namespace

TEST_P(PreferenceRoundTrip, ReadsTheTextsAndWritesThemBack)
{
    const PrefCase& c = GetParam();
    if (c.ini)
        config.WriteIni(c.ini);
    LoadMeterPreferences(AppProfile);
    EXPECT_EQ(MeterPeakHold, c.peakHold);
    EXPECT_EQ(MeterHoldTimeIndex, c.holdTime);
    EXPECT_EQ(MeterOverLevelIndex, c.overLevel);
    // A save keeps entries it finds in the file, so the input goes first and the comparison sees
    // only what the save wrote.
    std::remove(config.IniPath().c_str());
    SaveMeterPreferences(AppProfile);
    EXPECT_EQ(config.ReadIni(), std::string("[Preferences]\n") + c.written);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreferenceRoundTrip, ::testing::ValuesIn(kPrefCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceRoundTrip, TheMetersGetWhatWasRead)
{
    config.WriteIni("[Preferences]\nMeter Peak Hold=on\nMeter Hold Time=3 sec\nMeter Over Level=-3 dB\n");
    LoadMeterPreferences(AppProfile);
    EXPECT_EQ(LvMeterPeakHoldTime.load(), 3000);
    EXPECT_EQ(LvMeterOverThreshold.load(), LvMeterOverThresholdOf(3));
    config.WriteIni("[Preferences]\nMeter Peak Hold=off\nMeter Hold Time=continue\n");
    LoadMeterPreferences(AppProfile);
    // Peak hold off overrides the hold time for peaks only; clips still take theirs from
    // "continue".
    EXPECT_EQ(LvMeterPeakHoldTime.load(), -1);   // off
    EXPECT_EQ(LvMeterClipHoldTime.load(), 0);    // until cleared
}

TEST_F(PreferenceRoundTrip, AnIndexOutsideTheHoldTimesIsWrittenEmptyAndOtherEntriesStay)
{
    config.WriteIni("[Other]\nKeep=1\n[Preferences]\nMeter Peak Hold=on\nUnrelated=x\n");
    LoadMeterPreferences(AppProfile);
    // Set after the load, which would replace it. The texts occupy 0 to 4, so 7 has none.
    MeterHoldTimeIndex = 7;
    SaveMeterPreferences(AppProfile);
    const std::string ini = config.ReadIni();
    EXPECT_NE(ini.find("[Other]\nKeep=1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Unrelated=x\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Meter Hold Time=\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Meter Peak Hold=on\n"), std::string::npos) << ini;
}

TEST(MeterHoldTimeTexts, ExactTextsInIndexOrder)
{
    const char* const texts[] = {"1 sec", "2 sec", "3 sec", "4 sec", "continue"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(MeterHoldTimeFromText(texts[i]), i) << texts[i];
    // The null entry marks the end of the table.
    EXPECT_EQ(MeterHoldTimeTexts[5], nullptr);
    // Matching is exact, with no trimming or case folding. A miss gives 0, the same result as "1
    // sec".
    for (const char* other : {"", " 2 sec", "2 sec ", "Continue", "2"})
        EXPECT_EQ(MeterHoldTimeFromText(other), 0) << other;
}
