// Profile (INI) files.
#include "platform/profile.h"

#include "platform/kernel.h"
#include "tests/platform/platform_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform_test::ScopedEnv;
using platform_test::TempDir;

// Binary mode hands back the bytes as stored, so the tests can tell "\r\n" from "\n" and see a
// missing final line break. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed at the
// end of the statement, before the profile functions open the same path.
void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Comments, odd spacing, mixed case, a line without '=', a value holding '=',
// and a key that only looks like it belongs to the first section.
const char* const kFixture =
    "; Corvane settings\n"
    "orphan=before any section\n"
    "[Preferences]\n"
    "Meter Peak Hold=on\n"
    "   meter hold time   =   2 sec   \n"
    "\tMeter Over Level\t=\t-6 dB\n"
    "; a comment line = not a key\n"
    "no equals sign here\n"
    "Formula=a=b\n"
    "Empty=\n"
    "\n"
    "  [ Main Window ]  \n"
    "Rect=10,20,300,400\n"
    "Meter Peak Hold=from another section\n"
    "[preferences]\n"
    "Late=the first section of a name wins\n";

// gtest builds a new object for each test, so each starts with an untouched copy of kFixture and
// may rewrite the file or point path_ elsewhere.
class Profile : public ::testing::Test {
protected:
    // env_ takes its value from dir_, so the folder has to exist first. Pointing XDG_CONFIG_HOME
    // at it makes PlatformAppDataFolder() answer with the test's own folder.
    Profile() : env_("XDG_CONFIG_HOME", dir_.path())
    {
        path_ = dir_ / "fixture.ini";
        WriteAll(path_, kFixture);
    }

    // Reads through a buffer one byte longer than the size it reports and checks the result's
    // shape on the way. With size 4 the buffer has 5 bytes: buf[4] must still be '#', and the
    // returned count must point at the terminating NUL. path_ is looked up at each call, so a test
    // can change it between reads.
    std::string Get(const char* section, const char* key, const char* def = "<default>", DWORD size = 256)
    {
        std::vector<char> buf(size + 1, '#');
        const DWORD n = GetPrivateProfileStringA(section, key, def, buf.data(), size, path_.c_str());
        EXPECT_EQ(buf[n], '\0');
        EXPECT_EQ(buf[size], '#');   // never writes past size
        return std::string(buf.data(), n);
    }

    // Keep dir_ declared before env_: members are built in declaration order, whatever the
    // initializer list says, and env_ reads dir_.path().
    TempDir dir_;
    ScopedEnv env_;
    std::string path_;
};

TEST_F(Profile, ReadsValuesTheWayTheProfileFunctionsDo)
{
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Each row pins one rule of lookup. Names match in any case, blanks around key and value are
    // dropped, and only the first '=' splits, so "Formula=a=b" gives "a=b". A key with nothing
    // after '=' counts as present and gives "", not the default. Comment lines, lines without '='
    // and lines before the first section are no keys. "Late" sits under a second [preferences],
    // which a lookup does not reach.
    const Case cases[] = {
        {"Preferences", "Meter Peak Hold", "on"},
        {"PREFERENCES", "meter peak hold", "on"},
        {"preferences", "Meter Hold Time", "2 sec"},
        {"Preferences", "Meter Over Level", "-6 dB"},
        {"Preferences", "Formula", "a=b"},
        {"Preferences", "Empty", ""},
        {"Preferences", "; a comment line", "<default>"},
        {"Preferences", "no equals sign here", "<default>"},
        {"Preferences", "Rect", "<default>"},
        {"Preferences", "Late", "<default>"},
        {"Preferences", "orphan", "<default>"},
        {"Main Window", "rect", "10,20,300,400"},
        {"main window", "Meter Peak Hold", "from another section"},
        {"Missing", "Meter Peak Hold", "<default>"},
        {"Preferences", "Missing", "<default>"},
    };
    for (const Case& c : cases) {
        // All rows share one expectation, so the trace is what names the failing one.
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        EXPECT_EQ(Get(c.section, c.key), c.expected);
    }
}

TEST_F(Profile, DefaultsAndTruncation)
{
    // A null default acts as an empty string.
    EXPECT_EQ(Get("Preferences", "Missing", nullptr), "");
    EXPECT_EQ(Get("Preferences", "Missing", "off  "), "off");   // trailing blanks of a default go
    // The size includes the NUL, so 4 leaves room for three characters of "-6 dB". The blank that
    // ends up last after the cut stays.
    EXPECT_EQ(Get("Preferences", "Meter Over Level", "", 4), "-6 ");
    EXPECT_EQ(Get("Preferences", "Meter Over Level", "", 1), "");
    // With size 0 there is no room even for the NUL, so the null buffer must not be touched.
    EXPECT_EQ(GetPrivateProfileStringA("Preferences", "Meter Peak Hold", "x", nullptr, 0, path_.c_str()), 0u);

    // Neither a missing file nor a missing folder is an error for a read: both give the default.
    path_ = dir_ / "no such file.ini";
    EXPECT_EQ(Get("Preferences", "Meter Peak Hold", "off"), "off");
    path_ = dir_ / "no such folder/file.ini";
    EXPECT_EQ(Get("Preferences", "Meter Peak Hold", "off"), "off");
}

// A null section asks for the section names, a null key for the key names of one section. The
// answer is a run of NUL-terminated names closed by one more NUL.
TEST_F(Profile, ListsSectionAndKeyNames)
{
    char buf[256];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, path_.c_str());
    // The length is given because the literal holds NULs: 11 + 1 + 11 + 1 = 24. The count includes
    // the NUL after each name but not the closing one, which the next check looks for. The second
    // [preferences] adds no entry.
    EXPECT_EQ(std::string(buf, n), std::string("Preferences\0Main Window\0", 24));
    EXPECT_EQ(buf[n], '\0');

    n = GetPrivateProfileStringA("main window", nullptr, "", buf, sizeof buf, path_.c_str());
    // 4 + 1 + 15 + 1 = 21. The names come back as the file spells them, although the section was
    // asked for in lower case.
    EXPECT_EQ(std::string(buf, n), std::string("Rect\0Meter Peak Hold\0", 21));

    // Too small: cut, still two NULs at the end, size - 2 returned.
    n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, 8, path_.c_str());
    // 8 - 2 = 6, so the first name is cut to "Prefer" and the last two bytes are the NULs.
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(std::string(buf, 8), std::string("Prefer\0\0", 8));

    n = GetPrivateProfileStringA("Missing", nullptr, "", buf, sizeof buf, path_.c_str());
    // An empty list still gets both NULs, so a caller walking the names stops at once.
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '\0');
}

TEST_F(Profile, ReadsIntegers)
{
    WriteAll(path_, "[S]\nA=42\nB=-5\nC=12 dB\nD=abc\n");
    EXPECT_EQ(GetPrivateProfileIntA("S", "A", 7, path_.c_str()), 42u);
    // A negative number reads as 0, not as a large unsigned value.
    EXPECT_EQ(GetPrivateProfileIntA("S", "B", 7, path_.c_str()), 0u);
    // Digits are taken up to the first character that is not one, so "12 dB" gives 12.
    EXPECT_EQ(GetPrivateProfileIntA("S", "C", 7, path_.c_str()), 12u);
    // The key exists but has no leading digits, which gives 0. Only a missing key, as in the next
    // check, gives the default 7.
    EXPECT_EQ(GetPrivateProfileIntA("S", "D", 7, path_.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("S", "E", 7, path_.c_str()), 7u);
}

TEST_F(Profile, AWriteReplacesTheValueInPlaceAndKeepsEveryOtherLine)
{
    // Section and key are named in another case than the file uses. The line is still found, and
    // keeps its own spelling, its indentation and the blanks around '='.
    ASSERT_TRUE(WritePrivateProfileStringA("preferences", "METER HOLD TIME", "continue", path_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Preferences", "Meter Peak Hold", "off", path_.c_str()));
    // Editing a copy of the fixture and comparing the whole file makes a change to any other byte
    // fail the test.
    std::string expected = kFixture;
    // The eight characters are "2 sec" and its three trailing blanks: the new value replaces those
    // blanks too.
    expected.replace(expected.find("2 sec   "), 8, "continue");
    expected.replace(expected.find("Meter Peak Hold=on"), 18, "Meter Peak Hold=off");
    EXPECT_EQ(ReadAll(path_), expected);
    EXPECT_EQ(Get("Preferences", "Meter Hold Time"), "continue");
}

TEST_F(Profile, AWriteAddsKeysAndSections)
{
    ASSERT_TRUE(WritePrivateProfileStringA("Main Window", "Split", "120", path_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Preferences", "New Key", "  spaced  ", path_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Brand New", "K", "V", path_.c_str()));
    const std::string text = ReadAll(path_);
    // A new key goes after the section's last key, before its blank line.
    EXPECT_NE(text.find("Empty=\nNew Key=  spaced  \n\n"), std::string::npos) << text;
    // This section has no blank line at its end, so the new key lands directly before the next
    // header.
    EXPECT_NE(text.find("Meter Peak Hold=from another section\nSplit=120\n[preferences]"), std::string::npos) << text;
    // "[Brand New]\n" is 12 characters and "K=V\n" is 4, so the last 16 show that a new section
    // goes to the end of the file.
    EXPECT_EQ(text.substr(text.size() - 16), "[Brand New]\nK=V\n");
    // The blanks were written as given, as the text above shows. It is the read that trims them.
    EXPECT_EQ(Get("Preferences", "New Key"), "spaced");
    EXPECT_EQ(Get("brand new", "k"), "V");
    EXPECT_EQ(Get("Main Window", "Split"), "120");
}

TEST_F(Profile, DeletesKeysAndSections)
{
    // A null value deletes the key, and only in the named section.
    ASSERT_TRUE(WritePrivateProfileStringA("Main Window", "Rect", nullptr, path_.c_str()));
    EXPECT_EQ(Get("Main Window", "Rect"), "<default>");
    EXPECT_EQ(Get("Main Window", "Meter Peak Hold"), "from another section");
    // A null key deletes the whole section, but just the first one of that name.
    ASSERT_TRUE(WritePrivateProfileStringA("Preferences", nullptr, nullptr, path_.c_str()));
    EXPECT_EQ(Get("Preferences", "Meter Peak Hold"), "<default>");
    // Now the second [preferences] is the first of its name.
    EXPECT_EQ(Get("Preferences", "Late"), "the first section of a name wins");
    // Deleting what is not there counts as success.
    EXPECT_TRUE(WritePrivateProfileStringA("Missing", nullptr, nullptr, path_.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("Missing", "Key", nullptr, path_.c_str()));
}

TEST_F(Profile, AWriteCreatesFolderAndFileInTheApplicationDataFolder)
{
    const std::string folder = PlatformAppDataFolder();
    EXPECT_EQ(folder, dir_.path());
    const std::string path = PlatformProfilePath();
    EXPECT_EQ(path, dir_.path() + "/Corvane Ostrel Helm.INI");

    // Neither "a" nor "a/b" exists yet, so the write has to create both levels.
    const std::string nested = dir_ / "a/b/Corvane Ostrel Helm.INI";
    ASSERT_TRUE(WritePrivateProfileStringA("Preferences", "Meter Peak Hold", "off", nested.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Preferences", "Meter Hold Time", "1 sec", nested.c_str()));
    EXPECT_EQ(ReadAll(nested), "[Preferences]\nMeter Peak Hold=off\nMeter Hold Time=1 sec\n");
    // Only the file itself is left: the temporary files were renamed.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "a/b"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Corvane Ostrel Helm.INI"});
}

TEST_F(Profile, KeepsTheFileModeAndLineEndings)
{
    // The blanks around '=' in "A = 1" and the missing break after "B=2" are what the two writes
    // below have to deal with.
    WriteAll(path_, "[S]\r\nA = 1\r\nB=2");   // no final line break
    // A mode that a new file would not get under the common umask of 022. A write puts a new file
    // in place by renaming, so the old mode has to be carried over.
    chmod(path_.c_str(), 0640);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "A", "x", path_.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("S", "C", "3", path_.c_str()));
    // "A = 1" becomes "A = x" with its blanks kept. "B=2" first gets the break it lacked, or "C=3"
    // would run on from it, and the new line ends in "\r\n" like the rest.
    EXPECT_EQ(ReadAll(path_), "[S]\r\nA = x\r\nB=2\r\nC=3\r\n");
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    // The mask drops the file type bits, which st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Get("S", "A"), "x");
    EXPECT_EQ(Get("S", "B"), "2");
}

TEST_F(Profile, AFileCutBetweenCrAndLfKeepsItsLastLine)
{
    // The lone '\r' at the end is half of a line break. It must not become part of the header, and
    // the write completes it to "\r\n" before adding the key.
    WriteAll(path_, "[S]\r\nA=1\r\n[T]\r");
    ASSERT_TRUE(WritePrivateProfileStringA("T", "K", "v", path_.c_str()));
    EXPECT_EQ(ReadAll(path_), "[S]\r\nA=1\r\n[T]\r\nK=v\r\n");
    EXPECT_EQ(Get("T", "K"), "v");
}

TEST_F(Profile, RefusesWritesThatWouldBreakTheFile)
{
    const std::string before = ReadAll(path_);
    // Stored as it is, the value would spill onto a second line.
    EXPECT_FALSE(WritePrivateProfileStringA("Preferences", "Key", "two\nlines", path_.c_str()));
    // This would read back as key "a" with value "b=v", since the first '=' splits.
    EXPECT_FALSE(WritePrivateProfileStringA("Preferences", "a=b", "v", path_.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("Pre]ferences", "k", "v", path_.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", path_.c_str()));
    // Checks the error of the call just above, the one with the null section.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ReadAll(path_), before);

    // A folder in the way of the file.
    const std::string blocked = dir_ / "plain";
    WriteAll(blocked, "x");
    // "plain" is a regular file, so no folder of that name can be made to hold file.ini.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", (blocked + "/file.ini").c_str()));
}

// The path names something that is not a profile: a FIFO (opening it to
// read would wait for a writer), a device without end, a folder, a file far
// larger than any profile. Each reads as empty (the defaults), a write fails
// and leaves it as it was.
TEST_F(Profile, OnlyARegularFileOfBoundedSizeIsReadOrReplaced)
{
    const std::string fifo = dir_ / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir_ / "folder.ini";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string big = dir_ / "big.ini";
    {
        std::ofstream out(big, std::ios::binary);
        // The key stands at the very start, followed by 5 MiB of line breaks. A reader that merely
        // stopped at a limit would still find "v", so getting the default shows that the file is
        // refused as a whole.
        out << "[S]\nk=v\n" << std::string(5u << 20, '\n');
    }
    const auto bigSize = std::filesystem::file_size(big);
    {
        // A reader that blocks on the FIFO fails the test instead of hanging it.
        auto read = std::async(std::launch::async, [&] {
            char buf[8];
            return GetPrivateProfileStringA("S", "k", "def", buf, sizeof buf, fifo.c_str());
        });
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "reading a FIFO blocks";
            // Opening the write end lets a stuck reader's open return, and closing it gives that
            // reader end of file, so get() below can finish. O_NONBLOCK keeps this open from
            // waiting when no reader is there.
            const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (w >= 0)
                ::close(w);
        }
        // 3 is the length of "def".
        EXPECT_EQ(read.get(), 3u);
    }
    for (const std::string& path : {fifo, std::string("/dev/zero"), folder, big}) {
        SCOPED_TRACE(path);
        char buf[64] = "#";
        EXPECT_EQ(GetPrivateProfileStringA("S", "k", "def", buf, sizeof buf, path.c_str()), 3u);
        EXPECT_STREQ(buf, "def");
        EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, path.c_str()), 0u);
        // No write is tried on the system's own device.
        if (path == "/dev/zero")
            continue;
        EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "w", path.c_str()));
    }
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    // A replacing rename would have left a regular file under this name.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(std::filesystem::file_size(big), bigSize);

    // Just under the bound still reads.
    {
        std::ofstream out(big, std::ios::binary | std::ios::trunc);
        // 4 MiB - 16 + 8 is 8 bytes below 4 MiB. The section comes last, so it is found only if
        // the file is read to its end.
        out << std::string((4u << 20) - 16, '\n') << "[S]\nk=v\n";
    }
    char buf[64];
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "def", buf, sizeof buf, big.c_str()), 1u);
    EXPECT_STREQ(buf, "v");
}

// Listing every key of a large section, or every section, gives each name
// once in the order first seen (the same name in another case is the same).
TEST_F(Profile, ListsManyNamesOnceEachInFirstSeenOrder)
{
    std::string text = "[Big]\n";
    std::string expectedKeys, expectedSections;
    constexpr int kKeys = 40000;
    for (int i = 0; i < kKeys; ++i) {
        const std::string key = "Key" + std::to_string(i);
        text += key + "=1\n";
        // Adds a real NUL character, as the listing has after each name.
        expectedKeys += key + '\0';
    }
    // Every seventh key comes again in upper case and must add nothing to the list.
    for (int i = 0; i < kKeys; i += 7)
        text += "KEY" + std::to_string(i) + "=again\n";
    for (int i = 0; i < 5000; ++i) {
        // Each section appears twice, as "[Sec0]" and then "[sec0]". The first spelling is the one
        // listed.
        text += "[Sec" + std::to_string(i) + "]\n[sec" + std::to_string(i) + "]\n";
        expectedSections += "Sec" + std::to_string(i) + '\0';
    }
    WriteAll(path_, text);
    // The 40000 key names with their NULs take 348890 bytes, so 1 MiB holds the list uncut.
    std::vector<char> buf(1u << 20);
    const DWORD n = GetPrivateProfileStringA("Big", nullptr, "", buf.data(), static_cast<DWORD>(buf.size()), path_.c_str());
    EXPECT_EQ(std::string(buf.data(), n), expectedKeys);
    const DWORD m = GetPrivateProfileStringA(nullptr, nullptr, "", buf.data(), static_cast<DWORD>(buf.size()), path_.c_str());
    // The NUL after "Big" is added as a string of its own, because a literal "Big\0" would end at
    // the NUL when converted.
    EXPECT_EQ(std::string(buf.data(), m), "Big" + std::string(1, '\0') + expectedSections);
}

TEST(ProfileFolder, FallsBackToDotConfigInTheHome)
{
    ScopedEnv home("HOME", "/home/someone");
    // Unset, empty and relative values all fall back to .config in the home folder. The cast gives
    // the list a single element type, which a bare nullptr would prevent.
    for (const char* bad : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        // The null entry goes in as nullopt because a std::string cannot be built from a null
        // pointer.
        ScopedEnv config("XDG_CONFIG_HOME", bad ? std::optional<std::string>(bad) : std::nullopt);
        EXPECT_EQ(PlatformAppDataFolder(), "/home/someone/.config");
    }
    ScopedEnv config("XDG_CONFIG_HOME", "/elsewhere/conf/");
    // The trailing slash is dropped, so callers can add "/name" themselves.
    EXPECT_EQ(PlatformAppDataFolder(), "/elsewhere/conf");
}

}  // namespace
