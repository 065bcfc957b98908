// Project templates and the track-name export offline: the file's bytes, a
// round trip through a file, the files the reader refuses (nothing applied),
// the order and defaults of applying, the create dialog's entries and the
// file replacement that never leaves a half-written file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/Templates.h"
#include "recorder/LEDBlink.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"

// POSIX leaves it to the program to declare this variable. The last test copies the environment
// from it for its child process.
extern char** environ;

namespace {

// The parent test passes the file's path to the child test under this name. Without it the child
// test skips itself, so a normal run of the whole suite never lowers its own file-size limit.
constexpr const char* kChildEnv = "OSTREL_TEMPLATE_CHILD_PATH";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Each piece keeps its line feed so that callers can check the line ends. Text after the last line
// feed becomes a piece of its own: "a\r\nb" gives "a\r\n" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size() - 1;
        lines.push_back(text.substr(start, end + 1 - start));
        start = end + 1;
    }
    return lines;
}

// Names come in whatever order readdir gives them. A folder that cannot be opened yields an empty
// list, just as an empty folder does.
std::vector<std::string> DirEntries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

LPrmRW& Tx() { return GetTxPrmRW(); }

// One parameter holds one character, at consecutive ids from first. Shorter text is padded with
// blanks and longer text is cut: "Kick" at length 6 puts K, i, c, k and two blanks, so nothing of
// an older name remains.
void SetName(PrmID first, const std::string& text, int length)
{
    for (int i = 0; i < length; ++i)
        Tx().SetValue(static_cast<PrmID>(PrmIdBits(first) + static_cast<std::uint32_t>(i)),
                      i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : ' ');
}

// Every template parameter of the model, in one comparable list.
std::vector<int> ModelValues()
{
    // The loops fix the order, so an index means the same parameter in every snapshot, and two
    // snapshots can be compared with == to see whether anything changed.
    std::vector<int> v;
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        for (int i = 0; i < TPL_TRACK_NAME_LENGTH; ++i)
            v.push_back(Tx().GetValue(TplTrackName(t) + i));
        for (PrmID id : {TplInPatch(t), TplOutPatch(t), TplVirtual(t), TplRecSw(t), TplMonitorPan(t)})
            v.push_back(Tx().GetValue(id));
    }
    for (int p = 0; p < TPL_PORTS; ++p)
        for (int c = 0; c < TPL_CHANNELS; ++c)
            for (PrmID id : {TplGain(p, c), TplPad(p, c), TplPhantom(p, c)})
                v.push_back(Tx().GetValue(id));
    return v;
}

class TemplatesOffline : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Online state, lock flag and model are shared by the whole process, so each test sets
        // them itself and does not rely on what ran before.
        SetRcdrOnlineState(ONLINE_OFFLINE);
        *GetHelmLockManager().GetLockFlag() = 0;
        ResetOffline();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ostrel-tpl-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        dir = made;
    }
    void TearDown() override
    {
        // unlink removes files, links and pipes but no folders, and rmdir needs an empty folder. A
        // test that makes a subfolder therefore has to remove it itself.
        for (const std::string& name : DirEntries(dir))
            ::unlink((dir + "/" + name).c_str());
        ::rmdir(dir.c_str());
        ResetWholeModel();
    }
    // As going offline leaves it: the edit lock lets go.
    static void ResetOffline()
    {
        ResetWholeModel();
        // Written through the receive object and after the reset, so the record state ends at 0
        // whatever the reset leaves there.
        GetRcvPrmRW().SetValue(PRMID_ST_REC_STATE, 0);
    }
    std::string Path(const char* name) const { return dir + "/" + name; }

    // A set-up that differs from the defaults everywhere a template reaches.
    static void FillModel()
    {
        // Values vary by track so that a mix-up between tracks shows. Virtual alternates 0, 1 and
        // the record switch goes 0, 0, 1, 1, which gives all four pairs within four tracks. Pans
        // start at -63; track 48 (t = 47) gets input 141, output 329 % 160 = 9 and pan -16. The
        // input patch is set before the record switch, because a track without an input does not
        // hold its switch on.
        for (int t = 0; t < RCDR_TRACKS; ++t) {
            SetName(TplTrackName(t), t == 0 ? "Kick" : "T" + std::to_string(t + 1), TPL_TRACK_NAME_LENGTH);
            Tx().SetValue(TplInPatch(t), (t * 3) % 160);
            Tx().SetValue(TplOutPatch(t), (t * 7) % 160);
            Tx().SetValue(TplVirtual(t), t & 1);
            Tx().SetValue(TplRecSw(t), (t >> 1) & 1);
            Tx().SetValue(TplMonitorPan(t), (t % 127) - 63);
        }
        for (int p = 0; p < TPL_PORTS; ++p)
            for (int c = 0; c < TPL_CHANNELS; ++c) {
                // The index runs on across ports and wraps at 56, so gains stay within 0 to 55.
                // Port 0 gets 0 to 39; port 1 starts at 40 and wraps to 0 at its channel index 16.
                Tx().SetValue(TplGain(p, c), (p * 40 + c) % 56);
                Tx().SetValue(TplPad(p, c), c & 1);
                Tx().SetValue(TplPhantom(p, c), (c >> 1) & 1);
            }
    }

    std::string dir;
};

}  // namespace

// ---------------------------------------------------------------- the file

TEST_F(TemplatesOffline, TheFileHasTheHeaderTabsKeyOrderAndCrLfToTheByte)
{
    FillModel();
    // Track 1 and the first preamp channel get the exact values spelled out in the expected text
    // below; only the name "Kick" still comes from FillModel. The output of -1 also shows that
    // numbers are written with their sign.
    Tx().SetValue(TplMonitorPan(0), -12);
    Tx().SetValue(TplInPatch(0), 3);
    Tx().SetValue(TplOutPatch(0), -1);
    Tx().SetValue(TplVirtual(0), 0);
    Tx().SetValue(TplRecSw(0), 1);
    Tx().SetValue(TplGain(0, 0), 12);
    Tx().SetValue(TplPad(0, 0), 1);
    Tx().SetValue(TplPhantom(0, 0), 0);
    // The caller owns the object that Build returns. The text is a separate string, so the
    // template can go as soon as it is made.
    CPrjTemplate* tpl = CPrjTemplate::Build();
    const std::string text = tpl->ToFileText();
    delete tpl;

    const std::string head =
        "<!-- Corvane Ostrel Helm Project Template -->\r\n"
        "<dict>\r\n"
        "\t<key>Track 1</key>\r\n"
        "\t<dict>\r\n"
        "\t\t<key>Name</key>\r\n"
        "\t\t<string>Kick</string>\r\n"
        "\t\t<key>InPatch</key>\r\n"
        "\t\t<integer>3</integer>\r\n"
        "\t\t<key>OutPatch</key>\r\n"
        "\t\t<integer>-1</integer>\r\n"
        "\t\t<key>Virtual</key>\r\n"
        "\t\t<integer>0</integer>\r\n"
        "\t\t<key>RecSw</key>\r\n"
        "\t\t<integer>1</integer>\r\n"
        "\t\t<key>MonitorPan</key>\r\n"
        "\t\t<integer>-12</integer>\r\n"
        "\t</dict>\r\n"
        "\t<key>Track 2</key>\r\n";
    // Only as many bytes as the expected piece has are compared, so a mismatch prints a short
    // excerpt and not the whole file.
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string port =
        "\t<key>Opal A</key>\r\n"
        "\t<dict>\r\n"
        "\t\t<key>Ch 1</key>\r\n"
        "\t\t<dict>\r\n"
        "\t\t\t<key>Preamp</key>\r\n"
        "\t\t\t<dict>\r\n"
        "\t\t\t\t<key>Gain</key>\r\n"
        "\t\t\t\t<integer>12</integer>\r\n"
        "\t\t\t\t<key>Pad</key>\r\n"
        "\t\t\t\t<integer>1</integer>\r\n"
        "\t\t\t\t<key>Phantom</key>\r\n"
        "\t\t\t\t<integer>0</integer>\r\n"
        "\t\t\t</dict>\r\n"
        "\t\t</dict>\r\n"
        "\t\t<key>Ch 2</key>\r\n";
    const size_t portAt = text.find("\t<key>Opal A</key>");
    // This must stop the test, because substr throws when its start is npos.
    ASSERT_NE(portAt, std::string::npos);
    EXPECT_EQ(text.substr(portAt, port.size()), port);
    // Track 48 comes right before the ports, and port D with channel 40 ends the file.
    EXPECT_NE(text.rfind("\t<key>Track 48</key>", portAt), std::string::npos);
    EXPECT_LT(text.find("\t<key>Opal B</key>"), text.find("\t<key>Opal C</key>"));
    const std::string tail = "\t\t</dict>\r\n\t</dict>\r\n</dict>\r\n";
    // The three closing lines end the last channel, its port and the top dictionary.
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    // Header, top start and end, 48 tracks of 15 lines, 4 ports of 3 + 40 x 12.
    const std::vector<std::string> lines = Lines(text);
    // A track has a key line, two dictionary lines and six fields of two lines, which makes 15. A
    // channel has two keys, four dictionary lines and three fields of two lines, which makes 12.
    // In all 3 + 720 + 4 x 483 = 2655 lines.
    EXPECT_EQ(lines.size(), 1u + 2u + 48u * 15u + 4u * (3u + 40u * 12u));
    for (const std::string& line : lines) {
        // A shorter line would make size() - 2 wrap around, so the test stops here first.
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n") << line;
        // find gives the first carriage return, so this also rules out a stray one earlier in the
        // line.
        EXPECT_EQ(line.find('\r'), line.size() - 2) << line;
    }
}

TEST_F(TemplatesOffline, ASavedTemplateLoadsBackIntoTheModel)
{
    FillModel();
    const std::vector<int> saved = ModelValues();
    // DoWork is called directly on the test's thread, without a progress dialog. It returns 0 on
    // success and 1 when the file could not be written.
    CThreadSaveTemplate save(Path("set.ostreltpl").c_str());
    ASSERT_EQ(save.DoWork(), 0);

    ResetOffline();
    // Proves that the reset really changed the model; otherwise the last comparison could hold
    // without Apply doing anything.
    ASSERT_NE(ModelValues(), saved);
    CPrjTemplate* tpl = CPrjTemplate::LoadFile(Path("set.ostreltpl").c_str());
    ASSERT_NE(tpl, nullptr);
    CPrjTemplate::Apply(*tpl);
    delete tpl;
    EXPECT_EQ(ModelValues(), saved);
}

// In the file, track 1 lists RecSw before InPatch, yet its switch must end up on. Applying
// therefore cannot simply follow the file's order: the patch has to be in the model before the
// switch is set. Track 2 brings no patch, so its input stays -1 and its switch stays 0.
TEST_F(TemplatesOffline, ARecordSwitchFollowsTheInputPatchOfTheSameTrackOnly)
{
    // Track 1 gets its patch from the template, track 2 has none: its switch stays off.
    Tx().SetValue(TplInPatch(0), -1);
    Tx().SetValue(TplInPatch(1), -1);
    // Checks the model's rule that the test builds on: with no input the switch does not stay at
    // 1, whether SetValue reports a refusal or the value just remains off.
    ASSERT_FALSE(Tx().SetValue(TplRecSw(1), 1) && Tx().GetValue(TplRecSw(1)) == 1);
    // Plain line feeds and no tabs: the reader does not depend on the layout that the writer
    // produces.
    const std::string file = std::string(TEMPLATE_HEADER) +
                             "\n<dict>\n<key>Track 1</key>\n<dict>\n<key>RecSw</key>\n<integer>1</integer>\n"
                             "<key>InPatch</key>\n<integer>5</integer>\n</dict>\n"
                             "<key>Track 2</key>\n<dict>\n<key>RecSw</key>\n<integer>1</integer>\n</dict>\n</dict>\n";
    WriteAll(Path("rec.ostreltpl"), file);
    CPrjTemplate* tpl = CPrjTemplate::LoadFile(Path("rec.ostreltpl").c_str());
    ASSERT_NE(tpl, nullptr);
    CPrjTemplate::Apply(*tpl);
    delete tpl;
    EXPECT_EQ(Tx().GetValue(TplInPatch(0)), 5);
    EXPECT_EQ(Tx().GetValue(TplRecSw(0)), 1);
    EXPECT_EQ(Tx().GetValue(TplRecSw(1)), 0);
}

TEST_F(TemplatesOffline, AMissingPanTakesItsDefaultAndAMissingTrackKeepsItsPan)
{
    // Starting from 40 makes the three outcomes distinct: -20 comes from the file, the default
    // from a track entry without a pan, and 40 means the track was left alone.
    for (int t = 0; t < 3; ++t)
        Tx().SetValue(TplMonitorPan(t), 40);
    const int def = Tx().GetDefault(TplMonitorPan(0));
    ASSERT_NE(def, 40);
    // Track 1 has a pan, track 2 a dictionary without one, track 3 none at all.
    const std::string file = std::string(TEMPLATE_HEADER) +
                             "\r\n<dict>\r\n\t<key>Track 1</key>\r\n\t<dict>\r\n\t\t<key>MonitorPan</key>\r\n"
                             "\t\t<integer>-20</integer>\r\n\t</dict>\r\n\t<key>Track 2</key>\r\n\t<dict>\r\n"
                             "\t\t<key>Name</key>\r\n\t\t<string>Snare</string>\r\n\t</dict>\r\n</dict>\r\n";
    WriteAll(Path("pan.ostreltpl"), file);
    CPrjTemplate* tpl = CPrjTemplate::LoadFile(Path("pan.ostreltpl").c_str());
    ASSERT_NE(tpl, nullptr);
    CPrjTemplate::Apply(*tpl);
    delete tpl;
    EXPECT_EQ(Tx().GetValue(TplMonitorPan(0)), -20);
    EXPECT_EQ(Tx().GetValue(TplMonitorPan(1)), def);
    EXPECT_EQ(Tx().GetValue(TplMonitorPan(2)), 40);
    EXPECT_EQ(static_cast<char>(Tx().GetValue(TplTrackName(1))), 'S');
    // "Snare" has five characters, so the one at offset 5 shows that applying pads a short name
    // with blanks.
    EXPECT_EQ(static_cast<char>(Tx().GetValue(TplTrackName(1) + 5)), ' ');
}

// ---------------------------------------------------------------- what the reader refuses

struct ReadCase {
    const char* name;
    std::string bytes;
    // True when LoadFile must return a template; applying it must then put 7 into track 1's input
    // patch. False means a null result and an unchanged model.
    bool loads;
};

TEST_F(TemplatesOffline, MalformedFilesAreRefusedAndApplyNothing)
{
    const std::string h = TEMPLATE_HEADER;
    const std::string body = "<dict>\n\t<key>Track 1</key>\n\t<dict>\n\t\t<key>InPatch</key>\n\t\t<integer>7</integer>\n\t</dict>\n</dict>\n";
    // Stops with both the track's and the top dictionary open. The case cut_after_track closes
    // only the track, so a file that lacks just its last closing line is refused as well.
    const std::string cut = "<dict>\n\t<key>Track 1</key>\n\t<dict>\n\t\t<key>InPatch</key>\n\t\t<integer>7</integer>\n";
    // The rules behind the cases: the header must be exactly the first line, ended by LF or CR LF;
    // other text may stand before the first dictionary; each dictionary must be closed; and the
    // final line feed may be missing. The NUL is added as a one-character string because a C
    // string literal would end at it.
    const ReadCase cases[] = {
        {"good", h + "\n" + body, true},
        {"cr_lf", h + "\r\n" + "<dict>\r\n\t<key>Track 1</key>\r\n\t<dict>\r\n\t\t<key>InPatch</key>\r\n\t\t<integer>7</integer>\r\n\t</dict>\r\n</dict>\r\n", true},
        {"text_before_dict", h + "\nsaved by hand\n\n" + body, true},
        {"no_final_line_feed", h + "\n" + body.substr(0, body.size() - 1), true},
        {"empty_file", "", false},
        {"header_trailing_blank", h + " \n" + body, false},
        {"header_other_case", "<!-- corvane ostrel helm project template -->\n" + body, false},
        {"header_not_first", "\n" + h + "\n" + body, false},
        {"no_dict", h + "\n<key>Track 1</key>\n", false},
        {"header_only", h, false},
        {"cut_inside_track", h + "\n" + cut, false},
        {"cut_after_track", h + "\n" + cut + "\t</dict>\n", false},
        {"nul_in_header", std::string(TEMPLATE_HEADER, 10) + std::string(1, '\0') + "x\n" + body, false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset model, so a 7 applied by an earlier case cannot make a
        // later one pass.
        ResetOffline();
        const std::vector<int> before = ModelValues();
        const std::string path = Path("case.ostreltpl");
        WriteAll(path, c.bytes);
        CPrjTemplate* tpl = CPrjTemplate::LoadFile(path.c_str());
        EXPECT_EQ(tpl != nullptr, c.loads);
        if (tpl) {
            CPrjTemplate::Apply(*tpl);
            delete tpl;
            EXPECT_EQ(Tx().GetValue(TplInPatch(0)), 7);
        } else {
            EXPECT_EQ(ModelValues(), before);
        }
        ::unlink(path.c_str());
    }
}

TEST_F(TemplatesOffline, OnlyARegularFileOfBoundedSizeIsRead)
{
    // An empty dictionary is enough to load, which shows that the refusals below come from the
    // path, the file type or the size and not from the content.
    const std::string good = std::string(TEMPLATE_HEADER) + "\n<dict>\n</dict>\n";
    WriteAll(Path("good.ostreltpl"), good);
    EXPECT_NE(std::unique_ptr<CPrjTemplate>(CPrjTemplate::LoadFile(Path("good.ostreltpl").c_str())), nullptr);
    EXPECT_EQ(CPrjTemplate::LoadFile(Path("missing.ostreltpl").c_str()), nullptr);
    EXPECT_EQ(CPrjTemplate::LoadFile(dir.c_str()), nullptr);
    EXPECT_EQ(CPrjTemplate::LoadFile(""), nullptr);
    // A pipe with no writer would block a plain open.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    EXPECT_EQ(CPrjTemplate::LoadFile(Path("pipe").c_str()), nullptr);
    // A valid template padded past the bound.
    std::string big = std::string(TEMPLATE_HEADER) + "\n";
    // Blank lines between header and dictionary are allowed, so the size is the only reason left
    // to refuse this file.
    big.append(static_cast<size_t>(TEMPLATE_MAX_FILE_BYTES), '\n');
    big += "<dict>\n</dict>\n";
    WriteAll(Path("big.ostreltpl"), big);
    EXPECT_EQ(CPrjTemplate::LoadFile(Path("big.ostreltpl").c_str()), nullptr);
}

TEST_F(TemplatesOffline, TheCreateEntriesReplaceAnyOfTheirNamesFromTheFile)
{
    // The file brings its own create entries, one of them twice, so replacing only the first match
    // would leave a second rate behind. The rates 2 and 1 both differ from the 0 set below.
    const std::string file = std::string(TEMPLATE_HEADER) +
                             "\n<dict>\n<key>_Create Name</key>\n<string>Evil</string>\n"
                             "<key>_Create Fs</key>\n<integer>2</integer>\n<key>_Create Fs</key>\n<integer>1</integer>\n</dict>\n";
    WriteAll(Path("c.ostreltpl"), file);
    std::unique_ptr<CPrjTemplate> tpl(CPrjTemplate::LoadFile(Path("c.ostreltpl").c_str()));
    ASSERT_NE(tpl, nullptr);
    tpl->SetCreateEntries("Mine", 0);
    int names = 0;
    int rates = 0;
    // Walks the top-level children and counts by name, since a lookup by key alone would not
    // reveal a duplicate.
    for (LONG i = 0; i < tpl->GetChildCount(); ++i) {
        names += std::string(tpl->GetChildName(i)) == TEMPLATE_KEY_CREATE_NAME;
        rates += std::string(tpl->GetChildName(i)) == TEMPLATE_KEY_CREATE_FS;
    }
    EXPECT_EQ(names, 1);
    EXPECT_EQ(rates, 1);
    EXPECT_STREQ(TplFindValue(*tpl, TEMPLATE_KEY_CREATE_NAME)->GetValue(), "Mine");
    EXPECT_EQ(TplFindValue(*tpl, TEMPLATE_KEY_CREATE_FS)->GetNumber(), 0);
}

// ---------------------------------------------------------------- export

TEST_F(TemplatesOffline, TheExportTrimsNamesAndLeavesNothingAfterAnEmptyOnesTab)
{
    SetName(PRMID_PRJ_NAME, "", 16);
    SetName(PRMID_SONG_NAME, "Song A", 16);
    for (int t = 0; t < RCDR_TRACKS; ++t)
        SetName(TplTrackName(t), "", TPL_TRACK_NAME_LENGTH);
    // Track index t lands in lines[t + 2], after the project and song lines, and is numbered t +
    // 1. Index 9 is therefore lines[11] and reads "10", with its padding blanks trimmed.
    SetName(TplTrackName(9), "Kick  ", TPL_TRACK_NAME_LENGTH);
    CThreadExportTrkName exporter(Path("names.txt").c_str());
    ASSERT_EQ(exporter.DoWork(), 0);
    const std::vector<std::string> lines = Lines(ReadAll(Path("names.txt")));
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines[0], "PROJECT\t\r\n");
    EXPECT_EQ(lines[1], "SONG\tSong A\r\n");
    EXPECT_EQ(lines[2], "1\t\r\n");
    EXPECT_EQ(lines[11], "10\tKick\r\n");
    EXPECT_EQ(lines[49], "48\t\r\n");
}

// ---------------------------------------------------------------- replacing the file

TEST_F(TemplatesOffline, AReplacedFileKeepsItsModeAndALinkKeepsPointingAtIt)
{
    const std::string real = Path("real.ostreltpl");
    WriteAll(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    // The relative target is resolved from the link's own folder, so the link points at the real
    // file beside it.
    ASSERT_EQ(::symlink("real.ostreltpl", Path("link.ostreltpl").c_str()), 0);
    ASSERT_TRUE(WriteFileReplacing(Path("link.ostreltpl").c_str(), "new bytes"));
    EXPECT_EQ(ReadAll(real), "new bytes");
    struct stat st;
    // lstat looks at the link itself. Renaming a new file onto the link's name would have turned
    // it into a regular file, and this check would catch that. The stat below follows the link's
    // target for the mode.
    ASSERT_EQ(::lstat(Path("link.ostreltpl").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The mask drops the file-type bits and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Nothing else is left beside them.
    EXPECT_EQ(DirEntries(dir).size(), 2u);
}

TEST_F(TemplatesOffline, WhatCannotBeWrittenFailsAndLeavesNothingBehind)
{
    ASSERT_EQ(::mkdir(Path("sub").c_str(), 0700), 0);
    EXPECT_FALSE(WriteFileReplacing(Path("sub").c_str(), "x"));                 // a folder
    EXPECT_FALSE(WriteFileReplacing(Path("nofolder/a.txt").c_str(), "x"));      // no such folder
    ASSERT_EQ(::chmod(Path("sub").c_str(), 0500), 0);
    // Root is not bound by the folder's permission bits, so the write would succeed there and the
    // check is left out.
    if (::geteuid() != 0) {
        EXPECT_FALSE(WriteFileReplacing(Path("sub/a.txt").c_str(), "x"));      // a folder we cannot write
    }
    ASSERT_EQ(::chmod(Path("sub").c_str(), 0700), 0);
    EXPECT_TRUE(DirEntries(Path("sub")).empty());
    ::rmdir(Path("sub").c_str());
    CThreadSaveTemplate save(Path("nofolder/t.ostreltpl").c_str());
    EXPECT_EQ(save.DoWork(), 1);
}

// The child's half of the next test: writes under a file-size limit.
TEST(TemplateFileChild, WritesUnderTheLimit)
{
    // The limit below lasts for the rest of the process, so this half runs in a process of its
    // own.
    const char* path = std::getenv(kChildEnv);
    if (!path)
        GTEST_SKIP() << "run by FailingPartWayKeepsTheOldFile";
    ::signal(SIGXFSZ, SIG_IGN);
    // 200000 bytes cannot fit into 4096, so the write breaks off part way. With SIGXFSZ ignored
    // the write returns an error and the signal does not kill the process, so WriteFileReplacing
    // can report it. Exit code 20 means it reported failure and 10 that it claimed success; _exit
    // keeps the test framework from ending with a code of its own.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(WriteFileReplacing(path, std::string(200000, 'x')) ? 10 : 20);
}

TEST_F(TemplatesOffline, FailingPartWayKeepsTheOldFile)
{
    const std::string path = Path("old.ostreltpl");
    const std::string old = std::string(TEMPLATE_HEADER) + "\r\n<dict>\r\n</dict>\r\n";
    WriteAll(path, old);
    char exe[4096];
    // readlink adds no terminating zero, so one byte of the buffer is kept free for it.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    std::string filter = "--gtest_filter=TemplateFileChild.WritesUnderTheLimit";
    std::string env = std::string(kChildEnv) + "=" + path;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    // envp holds bare pointers into env and into this process's environment, so these strings must
    // stay unchanged until execve has run. The null pointer ends the list.
    envp.push_back(env.data());
    envp.push_back(nullptr);
    char* argv[] = {exe, filter.data(), nullptr};
    // Strings and lists are built before the fork, so the child only calls execve and _exit, which
    // stay permitted even if other threads held locks at that moment.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execve(exe, argv, envp.data());
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // False if a signal ended the child, in which case there would be no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    // Only a reported write failure gives 20. A skipped child test would end with 0 and a failed
    // execve with 127, so neither can pass for it.
    EXPECT_EQ(WEXITSTATUS(status), 20);
    EXPECT_EQ(ReadAll(path), old);
    // A single name in the folder shows that no partly written helper file stayed beside the old
    // one.
    EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"old.ostreltpl"});
}
