/*
 * Tests the data streams over memory, files, growing buffers and the null and zero sources. They
 * pin down a shared convention: a failed read leaves result -1 and a failed write -2, and the code
 * stays until ClearResult. The other main subjects are the bounds of Seek and Skip, line reading,
 * and the turning of CR LF into LF when files are read. Tests that need real files use a fixture
 * that makes a temporary folder and removes the files registered with it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/CDataStream.h"
#include "foundation/LDataStream.h"

namespace {

// Goes by the stored length and not by a terminator, so raw data and stale bytes behind the length
// are handled correctly.
std::string Text(const LVariData& d)
{
    return std::string(reinterpret_cast<const char*>(d.GetData()), static_cast<size_t>(d.GetLength()));
}

// A file in a private temporary folder, removed with the fixture.
class DataStreamFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/fdata_streamXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        for (const std::string& f : files)
            std::remove(f.c_str());
        // rmdir removes only an empty folder, so each file a test creates there must be listed in
        // files, through Write or PathOf.
        rmdir(dir.c_str());
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir + "/" + name;
        // Binary mode keeps CR LF as given. The temporary stream is closed at the end of this
        // statement, so the bytes are written before a test opens the path.
        std::ofstream(path, std::ios::binary) << bytes;
        files.push_back(path);
        return path;
    }
    // Only registers the name; the stream under test creates the file. Registering first means it
    // is removed even if an assertion ends the test early.
    std::string PathOf(const std::string& name)
    {
        files.push_back(dir + "/" + name);
        return files.back();
    }
    static std::string ReadBack(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir;
    std::vector<std::string> files;
};

TEST(DataStreamResult, CodesAreSticky)
{
    LDataStreamTable t;
    EXPECT_TRUE(t.IsOK());
    EXPECT_FALSE(t.IsError());
    // SetResult returns the state after the call, so storing an error code gives false, while
    // ClearResult gives true.
    EXPECT_FALSE(t.SetResult(-2));
    EXPECT_EQ(t.GetResult(), -2);
    EXPECT_TRUE(t.IsError());
    EXPECT_TRUE(t.ClearResult());
    EXPECT_EQ(t.GetResult(), 0);

    CDataStreamBuffer b;
    EXPECT_TRUE(b.IsOK());
    EXPECT_FALSE(b.SetResult(-1));
    EXPECT_TRUE(b.IsError());
    EXPECT_TRUE(b.ClearResult());
}

TEST(DataStreamTable, ShortReadSetsMinusOneUntilCleared)
{
    const BYTE bytes[] = {1, 2, 3, 4, 5};
    LDataStreamTable t;
    t.SetTable(bytes, 5);
    EXPECT_TRUE(t.Open());
    EXPECT_TRUE(t.Skip(2));
    BYTE out[4] = {9, 9, 9, 9};
    // After skipping 2 of 5 bytes only 3, 4 and 5 remain. A read of 4 still delivers those three
    // but reports failure, and out[3] keeps its filler 9.
    EXPECT_FALSE(t.Read(out, 4));
    EXPECT_EQ(t.GetResult(), -1);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[2], 5);
    EXPECT_EQ(out[3], 9);  // nothing past the end
    // Later good reads do not clear it.
    EXPECT_TRUE(t.Seek(0));
    EXPECT_TRUE(t.Read(out, 1));
    EXPECT_FALSE(t.IsOK());
    t.ClearResult();
    EXPECT_TRUE(t.IsOK());
    // The raw call reports by its count of 0, the checked one by false and the code -2.
    EXPECT_EQ(t.WriteRaw(out, 1), 0u);  // read-only
    EXPECT_FALSE(t.Write(out, 1));
    EXPECT_EQ(t.GetResult(), -2);
}

TEST(DataStreamTable, Read16AndUnboundedTable)
{
    const BYTE bytes[] = {0x34, 0x12, 0xFF, 0x7F, 0, 0};
    LDataStreamScript s(bytes);  // size 0: unbounded
    EXPECT_EQ(s.GetSize(), 0u);
    WORD w = 0;
    // The low byte comes first: 0x34 0x12 reads as 0x1234.
    EXPECT_TRUE(s.Read16(w));
    EXPECT_EQ(w, 0x1234);
    EXPECT_TRUE(s.Read16(w));
    EXPECT_EQ(w, 0x7FFF);
    // Without a size there is no bound to check, so this only sets the position. Nothing may be
    // read at 1000, as the array has six bytes; the next Seek comes back inside it.
    EXPECT_TRUE(s.Seek(1000));  // every offset is accepted
    EXPECT_TRUE(s.Seek(4));
    EXPECT_EQ(s.GetCurrent(), bytes + 4);
    EXPECT_TRUE(s.IsOK());

    LDataStreamTable none;  // no start: reads nothing
    BYTE b = 0;
    EXPECT_EQ(none.ReadRaw(&b, 1), 0u);
    EXPECT_FALSE(none.Read(&b, 1));
}

TEST(DataStreamSeek, BoundsOfEveryMemoryStream)
{
    const BYTE bytes[8] = {};
    LDataStreamTable table;
    table.SetTable(bytes, 8);

    LVariData data;
    data.AppendBytes(bytes, 8);
    LDataStreamVariData vari(data);

    CDataStreamBuffer attached;
    BYTE room[8] = {};
    attached.Attach(room, 8);

    CDataStreamBuffer owned;
    // An owned buffer's size is what has been written to it, so it needs these eight bytes to
    // share the bounds of the others.
    owned.OpenWrite();
    owned.Write(bytes, 8);

    // Wraps the two calls so that one loop can test differently typed streams. The lambdas hold
    // references, so the streams must outlive the table.
    struct Probe {
        const char* name;
        std::function<bool(ULONG)> seek;
        std::function<bool(LONG)> skip;
    };
    const Probe probes[] = {
        {"table", [&](ULONG o) { return table.Seek(o); }, [&](LONG d) { return table.Skip(d); }},
        {"vari data", [&](ULONG o) { return vari.Seek(o); }, [&](LONG d) { return vari.Skip(d); }},
        {"attached buffer", [&](ULONG o) { return attached.Seek(o); }, [&](LONG d) { return attached.Skip(d); }},
        {"owned buffer", [&](ULONG o) { return owned.Seek(o); }, [&](LONG d) { return owned.Skip(d); }},
    };
    for (const Probe& p : probes) {
        EXPECT_TRUE(p.seek(0)) << p.name;
        EXPECT_TRUE(p.seek(8)) << p.name;  // exactly the size
        EXPECT_FALSE(p.seek(9)) << p.name;
        EXPECT_TRUE(p.seek(4)) << p.name;
        // From 4 this reaches 8, the end. The refused skip of 1 must leave the position there: had
        // it moved to 9, going back 8 would give 1, and the last skip of -1 would wrongly succeed.
        EXPECT_TRUE(p.skip(4)) << p.name;
        EXPECT_FALSE(p.skip(1)) << p.name;
        EXPECT_TRUE(p.skip(-8)) << p.name;
        EXPECT_FALSE(p.skip(-1)) << p.name;
    }
}

TEST(DataStreamNull, ReadsZerosAndFails)
{
    LDataStreamNull null;
    EXPECT_FALSE(null.Open());
    EXPECT_EQ(null.GetSize(), 0u);
    BYTE buf[6];
    // A filler other than zero proves that the failing read really wrote the zeros.
    std::memset(buf, 0xAA, sizeof buf);
    EXPECT_FALSE(null.Read(buf, 6));
    EXPECT_EQ(null.GetResult(), -1);
    for (BYTE b : buf)
        EXPECT_EQ(b, 0);
    LVariString line("untouched");
    // The null stream leaves the caller's line as it was, whereas the memory and file streams in
    // the tests below empty it at the end.
    EXPECT_EQ(null.ReadLine(line), 0u);
    EXPECT_STREQ(line.GetText(), "untouched");
    EXPECT_TRUE(null.Seek(100));
    EXPECT_TRUE(null.Skip(-5));
    null.ClearResult();
    EXPECT_FALSE(null.WriteString("x"));
    EXPECT_EQ(null.GetResult(), -2);
    EXPECT_TRUE(NullDataStream.IsStreamValid());
}

TEST(DataStreamVariData, WriteOverwritesThenAppends)
{
    LVariData data;
    data.AppendBytes("ABCDEFGH", 8);
    LDataStreamVariData s(data);
    EXPECT_TRUE(s.Open());
    EXPECT_TRUE(s.Seek(4));
    // Starting at 4, the first four bytes replace EFGH and the other six extend the data: 4 + 10 =
    // 14.
    EXPECT_EQ(s.WriteRaw("0123456789", 10), 10u);
    EXPECT_EQ(data.GetLength(), 14);
    EXPECT_EQ(Text(data), "ABCD0123456789");
    EXPECT_EQ(s.GetPosition(), 14u);
    EXPECT_TRUE(s.Write("!", 1));
    EXPECT_TRUE(s.WriteString("end"));
    EXPECT_EQ(Text(data), "ABCD0123456789!end");
    EXPECT_TRUE(s.IsOK());

    // Reading and writing share one position, which the writes left at the end, so it has to be
    // set back before reading.
    EXPECT_TRUE(s.Seek(2));
    char out[5] = {};
    EXPECT_TRUE(s.Read(out, 4));
    EXPECT_STREQ(out, "CD01");
}

TEST(DataStreamVariData, ReadLine)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A line keeps its line feed and the returned count includes it. That is how an empty line (1)
    // can be told from the end of the data (0).
    const Case cases[] = {
        {"two lines", "one\ntwo\n", {"one\n", "two\n"}},
        {"no final line feed", "one\nlast", {"one\n", "last"}},
        {"empty lines", "\n\nx", {"\n", "\n", "x"}},
        {"CR LF stays as it is in memory", "a\r\nb\r\n", {"a\r\n", "b\r\n"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        LVariData data;
        data.AppendBytes(c.bytes.data(), static_cast<ULONG>(c.bytes.size()));
        LDataStreamVariData s(data);
        s.Open();
        LVariString line;
        for (const std::string& expected : c.lines) {
            EXPECT_EQ(s.ReadLine(line), expected.size()) << c.what;
            EXPECT_EQ(std::string(line.GetText()), expected) << c.what;
        }
        EXPECT_EQ(s.ReadLine(line), 0u) << c.what;
        EXPECT_EQ(line.GetLength(), 0) << c.what;
    }
}

TEST(DataStreamVariData, ReadLineStopsAtTheLengthOfRawData)
{
    // Raw data has no terminator: the bytes behind the length must not leak
    // into the last line.
    LVariData data;
    data.AppendBytes("line\nrestXXXXXXX", 16);
    data.SetLength(9);  // "line\nrest"; the rest of the buffer is stale
    LDataStreamVariData s(data);
    s.Open();
    LVariData line;
    EXPECT_EQ(s.ReadLine(line), 5u);
    // The length of 9 less the 5 bytes of the first line leaves 4; an answer above that would mean
    // stale X bytes were taken in.
    EXPECT_EQ(s.ReadLine(line), 4u);
    EXPECT_EQ(Text(line), "rest");
    EXPECT_EQ(s.ReadLine(line), 0u);

    // A buffer filled to its capacity: nothing past it is read.
    LVariData full;
    full.AppendBytes("0123456789abcdef", 16);
    // The case depends on this: with length equal to capacity, there is no spare byte in the
    // buffer that could stop a search for the line's end.
    EXPECT_EQ(full.GetCapacity(), 16u);
    LDataStreamVariData fs(full);
    fs.Open();
    EXPECT_EQ(fs.ReadLine(line), 16u);
    EXPECT_EQ(fs.ReadLine(line), 0u);
}

TEST_F(DataStreamFile, FileReadLineReadsLongLinesWhole)
{
    const std::string longLine(200, 'x');
    const std::string path = Write("long.txt", longLine + "\nshort\n" + std::string(63, 'y') + "\nend");
    LDataStreamFile f(path.c_str());
    ASSERT_TRUE(f.Open());
    LVariString line;
    // The counts include the line feed: 200 + 1, 5 + 1 and 63 + 1, then 3 for "end", which has
    // none.
    EXPECT_EQ(f.ReadLine(line), 201u);
    EXPECT_EQ(std::string(line.GetText()), longLine + "\n");
    EXPECT_EQ(f.ReadLine(line), 6u);
    EXPECT_EQ(f.ReadLine(line), 64u);
    EXPECT_EQ(f.ReadLine(line), 3u);
    EXPECT_STREQ(line.GetText(), "end");
    EXPECT_EQ(f.ReadLine(line), 0u);
    f.Close();
    EXPECT_EQ(f.ReadLine(line), 0u);  // closed: nothing
}

TEST_F(DataStreamFile, FileReadTurnsCrLfIntoLf)
{
    // Pieces of 64 bytes: a CR at the end of one piece and its LF at the
    // start of the next still make one LF.
    const std::string split = std::string(62, 's') + "\r\n";
    // Only a CR directly before an LF is dropped. The two in "two\r\rthree" stay, and so does the
    // one that ends the file, which comes back as a line of its own.
    const std::string bytes = "one\r\ntwo\r\rthree\n" + split + "last\r\n\r";
    const std::string path = Write("crlf.txt", bytes);

    LDataStreamFile f(path.c_str());
    ASSERT_TRUE(f.Open());
    LVariString line;
    // The null entry stands for the long split line, which is built in the loop.
    const char* expected[] = {"one\n", "two\r\rthree\n", nullptr, "last\n", "\r"};
    for (const char* e : expected) {
        const std::string want = e ? e : std::string(62, 's') + "\n";
        EXPECT_EQ(f.ReadLine(line), want.size());
        EXPECT_EQ(std::string(line.GetText()), want);
    }
    EXPECT_EQ(f.ReadLine(line), 0u);

    // Raw reads translate the same way, across small chunks too.
    std::string want = "one\ntwo\r\rthree\n" + std::string(62, 's') + "\n" + "last\n\r";
    // Opening again starts from the beginning, although the reads above had reached the end.
    ASSERT_TRUE(f.Open());
    std::string got;
    char chunk[5];
    // A read may return fewer bytes than asked for, so the count is appended each time and only 0
    // ends the loop.
    for (ULONG n; (n = f.ReadRaw(chunk, sizeof chunk)) > 0;)
        got.append(chunk, n);
    EXPECT_EQ(got, want);

    // Appending the file takes the bytes read, not the file's size.
    EXPECT_EQ(f.GetSize(), bytes.size());
    LVariString whole("[");
    // GetSize still counts the CRs on disk, 87 bytes, while three dropped CRs leave 84 to append.
    // The stream stood at its end before this call, yet the whole text is expected, and the stream
    // is closed afterwards.
    whole.AppendStream(f);
    EXPECT_EQ(std::string(whole.GetText()), "[" + want);
    EXPECT_EQ(whole.GetLength(), static_cast<LONG>(want.size() + 1));
    EXPECT_FALSE(f.IsOpen());

    LDataStreamFile again(path.c_str());
    // Building the data from a stream that was never opened by the test must give the same
    // translated text.
    LVariData raw(again);
    EXPECT_EQ(Text(raw), want);
}

TEST_F(DataStreamFile, FileExactReadOverCrLfCountsTranslatedBytes)
{
    const std::string path = Write("pairs.txt", "a\r\nb\r\n");
    LDataStreamFile f(path.c_str());
    ASSERT_TRUE(f.Open());
    char buf[4] = {};
    // Filling four bytes takes all six bytes of the file, so the request is measured in translated
    // bytes. The next read finds nothing and sets -1.
    EXPECT_TRUE(f.Read(buf, 4));
    EXPECT_EQ(std::string(buf, 4), "a\nb\n");
    EXPECT_FALSE(f.Read(buf, 1));
    EXPECT_EQ(f.GetResult(), -1);
}

TEST_F(DataStreamFile, FileWriteAndMissingFile)
{
    const std::string path = PathOf("out.txt");
    LDataStreamFile out(path.c_str());
    EXPECT_FALSE(out.WriteString("x"));  // not open
    ASSERT_TRUE(out.OpenWrite());
    EXPECT_TRUE(out.WriteString("<dict>\n"));
    EXPECT_TRUE(out.Write("ab", 2));
    out.Close();
    EXPECT_EQ(ReadBack(path), "<dict>\nab");
    // The size can be asked for after Close: 7 bytes for "<dict>\n" and 2 for "ab".
    EXPECT_EQ(out.GetSize(), 9u);

    LDataStreamFile in(path.c_str());
    ASSERT_TRUE(in.Open());
    EXPECT_TRUE(in.Seek(7));
    char c[2] = {};
    EXPECT_TRUE(in.Read(c, 2));
    EXPECT_EQ(std::string(c, 2), "ab");
    EXPECT_TRUE(in.Seek(1));
    // Skip counts from the current position: 1 + 2 = 3, where "<dict>" has its 'c'.
    EXPECT_TRUE(in.Skip(2));
    EXPECT_TRUE(in.Read(c, 1));
    EXPECT_EQ(c[0], 'c');

    // With no file behind it each operation must fail quietly. ReadLine empties its line, but
    // AppendStream keeps the text that was there.
    LDataStreamFile missing((dir + "/missing.txt").c_str());
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(missing.GetSize(), 0u);
    BYTE b;
    EXPECT_EQ(missing.ReadRaw(&b, 1), 0u);
    EXPECT_FALSE(missing.Seek(0));
    EXPECT_FALSE(missing.Skip(1));
    EXPECT_EQ(missing.WriteRaw(&b, 1), 0u);
    LVariString line("x");
    EXPECT_EQ(missing.ReadLine(line), 0u);
    EXPECT_EQ(line.GetLength(), 0);
    LVariString s("keep");
    s.AppendStream(missing);
    EXPECT_STREQ(s.GetText(), "keep");
}

TEST(DataStreamBuffer, OwnedBufferGrowsInSteps)
{
    CDataStreamBuffer b(8);
    EXPECT_FALSE(b.OpenRead());  // no buffer yet
    BYTE x = 0;
    // The raw calls of this class return the negative code itself when there is no buffer, so
    // callers cannot treat the result as an unsigned count.
    EXPECT_EQ(b.ReadRaw(&x, 1), -1);
    EXPECT_EQ(b.WriteRaw(&x, 1), -2);

    EXPECT_TRUE(b.OpenWrite());
    EXPECT_EQ(b.GetCapacity(), 8u);
    EXPECT_EQ(b.GetSize(), 0u);
    // Ten bytes do not fit in the first step of 8, so a second step is added and the capacity
    // becomes 16, while the size counts only the bytes written.
    EXPECT_TRUE(b.Write("0123456789", 10));
    EXPECT_EQ(b.GetCapacity(), 16u);
    EXPECT_EQ(b.GetSize(), 10u);
    EXPECT_TRUE(b.Seek(2));
    EXPECT_TRUE(b.Write("ab", 2));  // inside: the size stays
    EXPECT_EQ(b.GetSize(), 10u);

    // The last write left the position at 4; OpenRead has to go back to 0 for the full text to be
    // read. The "ab" written at 2 has replaced "23".
    EXPECT_TRUE(b.OpenRead());
    char out[11] = {};
    EXPECT_TRUE(b.Read(out, 10));
    EXPECT_STREQ(out, "01ab456789");
    EXPECT_EQ(b.ReadByte(), -1);  // at the end
    EXPECT_FALSE(b.Read(out, 1));
    EXPECT_TRUE(b.IsOK());  // Read reports only through its result
    // ReadChecked records the failure in the stream's result, which the plain Read above leaves
    // untouched.
    b.ReadChecked(out, 1);
    EXPECT_EQ(b.GetResult(), -1);

    b.ClearResult();
    EXPECT_TRUE(b.Seek(3));
    // The mark is at 3, the 'b' of "01ab". Reading it moves on to 4, and GoToMark must bring the
    // same byte back.
    b.SetMark();
    EXPECT_EQ(b.ReadByte(), 'b');
    EXPECT_TRUE(b.GoToMark());
    EXPECT_EQ(b.ReadByte(), 'b');

    b.Free();
    EXPECT_EQ(b.GetCapacity(), 0u);
    EXPECT_EQ(b.GetSize(), 0u);
    EXPECT_FALSE(b.OpenRead());
}

TEST(DataStreamBuffer, AttachedBufferCutsWrites)
{
    BYTE room[16] = {};
    CDataStreamBuffer b;
    b.Attach(room, 16);
    EXPECT_TRUE(b.OpenWrite());
    EXPECT_FALSE(b.IsOwned());
    BYTE src[20];
    for (int i = 0; i < 20; ++i)
        src[i] = static_cast<BYTE>(i + 1);
    // Memory supplied by the caller cannot grow, so the write is cut to the 16 bytes that fit and
    // returns that count. As src holds 1 to 20, the last place receives 16.
    EXPECT_EQ(b.WriteRaw(src, 20), 16);
    EXPECT_EQ(room[15], 16);
    EXPECT_TRUE(b.Seek(0));
    // The checked form turns the same short write into the result -2.
    b.WriteChecked(src, 20);
    EXPECT_EQ(b.GetResult(), -2);
    EXPECT_EQ(b.GetSize(), 16u);  // an attached buffer's size is its size

    b.Free();  // stays attached
    EXPECT_TRUE(b.OpenRead());
    // Free gives up only owned memory, so the attached bytes are still readable, beginning with
    // src[0], which is 1.
    EXPECT_EQ(b.ReadByte(), 1);
}

TEST(DataStreamZero, ReadsZeros)
{
    CDataStreamZero z;
    EXPECT_FALSE(z.OpenRead());
    BYTE buf[4] = {1, 2, 3, 4};
    // Although OpenRead returned false, reads deliver the full count of zeros, so ReadChecked
    // below records no error. LDataStreamNull also gives zeros but reports its read as failed.
    EXPECT_EQ(z.ReadRaw(buf, 4), 4);
    EXPECT_EQ(buf[3], 0);
    EXPECT_EQ(z.ReadByte(), 0);
    z.ReadChecked(buf, 4);
    EXPECT_TRUE(z.IsOK());
    EXPECT_TRUE(z.Seek(99));
    EXPECT_TRUE(z.Skip(-5));
}

}  // namespace
