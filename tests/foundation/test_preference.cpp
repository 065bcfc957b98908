// Preference entries against an INI file, through the application's profile.
#include "foundation/LAppPreference.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class PreferenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string; afterwards it holds the name of the new directory, a separate one for each test.
        std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-pref-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_path = m_dir + "/Corvane Ostrel Helm.INI";
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the profile is used.
        std::ofstream(m_path) << "[Preferences]\n"
                                 "Count=42\n"
                                 "Letters=abc\n"
                                 "Short Rect=10,20,300\n"
                                 "Full Rect=1,-2,3,4\n"
                                 "Huge=99999999999\n"
                                 "Empty=\n"
                                 "[Main Window]\n"
                                 "Rect=5,6,7,8\n"
                                 "Split=250\n";
        m_profile.SetProfileName(m_path.c_str());
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed removal from throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // Reads the file directly, past the profile, so a test can compare its whole text.
    std::string FileText() const
    {
        std::ifstream in(m_path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string m_dir;
    std::string m_path;
    LAppProfile m_profile;
};

TEST_F(PreferenceTest, IntegerEntriesLoad)
{
    struct Case {
        const char* entry;
        int start;
        bool set;
        int value;
    };
    for (const Case& c : {Case{"Count", 0, true, 42},
                          Case{"Letters", 7, true, 0},        // not empty: parsed as a number, 0
                          Case{"Missing", 7, false, 7},       // nothing there: unchanged, not set
                          Case{"Empty", 7, false, 7},         // an empty text changes nothing
                          Case{"Huge", 0, true, INT32_MAX}}) {  // saturated, not overflowed
        // The start value tells the outcomes apart: Letters goes from 7 to 0 and counts as set,
        // while Missing and Empty keep 7 and stay unset.
        LAppPreferenceInt pref(c.entry, c.start);
        pref.Load(m_profile);
        EXPECT_EQ(pref.IsSet(), c.set) << c.entry;
        EXPECT_EQ(pref.GetValue(), c.value) << c.entry;
    }
}

TEST_F(PreferenceTest, RectangleEntriesLoad)
{
    struct Case {
        const char* entry;
        bool set;
        LRect value;
    };
    // Numbers missing from the text read as 0: 10,20,300 gives a fourth field of 0, and the single
    // 42 fills just the first.
    for (const Case& c : {Case{"Short Rect", true, {10, 20, 300, 0}}, Case{"Full Rect", true, {1, -2, 3, 4}},
                          Case{"Count", true, {42, 0, 0, 0}}, Case{"Missing", false, {}}}) {
        LAppPreferenceRect pref(c.entry);
        pref.Load(m_profile);
        EXPECT_EQ(pref.IsSet(), c.set) << c.entry;
        EXPECT_EQ(pref.GetValue(), c.value) << c.entry;
    }
}

TEST_F(PreferenceTest, MissingEntryKeepsTheSetValue)
{
    LAppPreferenceInt pref("Missing");
    pref.SetValue(-17);
    EXPECT_TRUE(pref.IsSet());
    // The profile hands back the text -17 as the default, which parses to the same number, so the
    // value survives a missing entry.
    pref.Load(m_profile);   // the default is the value's own text
    EXPECT_TRUE(pref.IsSet());
    EXPECT_EQ(pref.GetValue(), -17);
}

TEST_F(PreferenceTest, SaveWritesOnlySetEntries)
{
    // Comparing the whole file shows that saving an unset entry adds neither a key nor an empty
    // value.
    const std::string before = FileText();
    LAppPreferenceInt unset("New Int");
    LAppPreferenceWinRect unsetRect("New Rect");
    unset.Save(m_profile);
    unsetRect.Save(m_profile);
    EXPECT_EQ(FileText(), before);

    LAppPreferenceInt i("New Int");
    i.SetValue(-6);
    i.Save(m_profile);
    LAppPreferenceWinRect r("New Rect");
    r.SetValue(LRect{-1, 2, 1000, 2000});
    r.Save(m_profile);
    // Count already holds 42; saving replaces that value although this entry never loaded it.
    LAppPreferenceInt overwrite("Count");
    overwrite.SetValue(43);
    overwrite.Save(m_profile);

    EXPECT_EQ(m_profile.GetProfileString("Preferences", "New Int").GetText(), std::string("-6"));
    EXPECT_EQ(m_profile.GetProfileString("Preferences", "New Rect").GetText(), std::string("-1,2,1000,2000"));

    // New objects start unset, so the values checked below must come from what was saved.
    LAppPreferenceInt i2("New Int");
    LAppPreferenceWinRect r2("New Rect");
    LAppPreferenceInt c2("Count");
    i2.Load(m_profile);
    r2.Load(m_profile);
    c2.Load(m_profile);
    EXPECT_EQ(i2.GetValue(), -6);
    EXPECT_EQ(r2.GetValue(), (LRect{-1, 2, 1000, 2000}));
    EXPECT_EQ(c2.GetValue(), 43);
    // The other entries are kept.
    LAppPreferenceRect other("Short Rect");
    other.Load(m_profile);
    EXPECT_EQ(other.GetValue(), (LRect{10, 20, 300, 0}));
}

// An entry of another section, as the main window's entries are.
class MainWindowSplit : public LAppPreferenceInt {
public:
    MainWindowSplit() : LAppPreferenceInt("Split") {}
    // Load asks the entry for its section, so this override makes it read Split=250 under Main
    // Window. A plain entry of the same name looks in Preferences, finds nothing and stays unset.
    LPCSTR GetSection() const override { return "Main Window"; }
};

TEST_F(PreferenceTest, SectionComesFromTheEntry)
{
    LAppPreferenceInt base("Split");
    EXPECT_STREQ(base.GetSection(), "Preferences");
    base.Load(m_profile);
    EXPECT_FALSE(base.IsSet());

    MainWindowSplit split;
    EXPECT_STREQ(split.GetEntryName(), "Split");
    split.Load(m_profile);
    EXPECT_TRUE(split.IsSet());
    EXPECT_EQ(split.GetValue(), 250);
}

TEST(LAppProfile, WithoutAFileGivesDefaultsAndWritesNothing)
{
    // No file name is given, so reads fall back to the caller's default, or to an empty text
    // without one, and a write returns false.
    LAppProfile profile;
    EXPECT_FALSE(profile.HasProfile());
    EXPECT_STREQ(profile.GetProfileString("Preferences", "Count", "def").GetText(), "def");
    EXPECT_STREQ(profile.GetProfileString("Preferences", "Count").GetText(), "");
    EXPECT_FALSE(profile.WriteProfileString("Preferences", "Count", "1"));
    // The start value 3 does not make the entry set; with no file behind the profile, Load finds
    // nothing to apply.
    LAppPreferenceInt pref("Count", 3);
    pref.Load(profile);
    EXPECT_FALSE(pref.IsSet());
}

TEST_F(PreferenceTest, ProfileReadsLongValuesWhole)
{
    // 3000 characters would be cut by a small fixed read buffer; the comparison requires the whole
    // text to come back.
    const std::string longText(3000, 'x');
    ASSERT_TRUE(m_profile.WriteProfileString("Preferences", "Long", longText.c_str()));
    EXPECT_EQ(std::string(m_profile.GetProfileString("Preferences", "Long").GetText()), longText);
    EXPECT_STREQ(m_profile.GetProfileString("Preferences", "Nothing", "fallback").GetText(), "fallback");
    // A missing file gives the defaults too.
    LAppProfile missing;
    missing.SetProfileName((m_dir + "/none.INI").c_str());
    EXPECT_STREQ(missing.GetProfileString("Preferences", "Count", "d").GetText(), "d");
}

}  // namespace
