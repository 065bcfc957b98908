/*
 * Checks how dictionary trees turn into indented tag text and back, in memory and through files on
 * disk. Text goes through ReadText, which wraps it in a memory stream for ReadFrom, while the file
 * tests hand ReadFrom a file stream directly. Dump then flattens the resulting tree into one short
 * string, so a whole tree is compared in a single assertion. Other tests build trees by hand,
 * attaching heap nodes to parents that then own them, and call Write. Together the expected
 * strings record what the reader does with broken, oversized or too deeply nested input.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/LDictionary.h"

namespace {

// Compact picture of a tree: name=string, name#integer, name{children}.
std::string Dump(LDataTree* node)
{
    // A top dictionary made without a name adds nothing here, so its dump starts with the brace.
    std::string s = node->GetName();
    if (auto* dict = dynamic_cast<LDictionary*>(node)) {
        s += '{';
        for (LONG i = 0; i < dict->GetChildCount(); ++i) {
            if (i)
                s += ';';
            s += Dump(dict->GetChild(i));
        }
        return s + '}';
    }
    // Whatever is not a dictionary must be an element, because the cast result is used unchecked.
    // The tree with a plain node is therefore compared through WriteToText instead.
    auto* element = dynamic_cast<LDictElement*>(node);
    s += element->IsString() ? '=' : '#';
    // Line feeds are spelled out to keep the dump on one line. A carriage return passes through
    // unchanged, so one left in a value makes the comparison fail.
    for (const char* p = element->GetValue(); *p; ++p)
        s += *p == '\n' ? std::string("\\n") : std::string(1, *p);
    return s;
}

std::string WriteToText(LDictionary& dict)
{
    LVariData data;
    LDataStreamVariData out(data);
    dict.Write(out, "");
    // Built from pointer and length, so a NUL byte in the output does not cut the string short.
    return std::string(reinterpret_cast<const char*>(data.GetData()), static_cast<size_t>(data.GetLength()));
}

// Reads as a template reader does: skip to the first "<dict>" line, then read.
void ReadFrom(LDataStream& in, LDictionary& dict)
{
    LVariString line;
    while (in.ReadLine(line))
        if (std::strstr(line.GetText(), "<dict>")) {
            // The opening line is already consumed, so Read starts with the dictionary's first
            // entry. Text without such a line leaves dict as it was.
            dict.Read(in);
            return;
        }
}

void ReadText(const std::string& text, LDictionary& dict)
{
    LVariData data;
    data.AppendBytes(text.data(), static_cast<ULONG>(text.size()));
    LDataStreamVariData in(data);
    in.Open();
    ReadFrom(in, dict);
}

std::string ReadDump(const std::string& text)
{
    LDictionary dict;
    ReadText(text, dict);
    return Dump(&dict);
}

// Expects bare line feeds: a CR LF already in the text would come out as CR CR LF.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

TEST(Dictionary, WritesEscapedTabIndentedLines)
{
    LDictionary top;
    (new LDictElement("Name", "1 < 2 & 3 > 2"))->AttachTo(&top);
    (new LDictElement("Gain", -12))->AttachTo(&top);
    EXPECT_EQ(WriteToText(top),
              "<dict>\n"
              "\t<key>Name</key>\n"
              "\t<string>1 &lt; 2 &amp; 3 &gt; 2</string>\n"
              "\t<key>Gain</key>\n"
              "\t<integer>-12</integer>\n"
              "</dict>\n");
    EXPECT_EQ(ReadDump(WriteToText(top)), "{Name=1 < 2 & 3 > 2;Gain#-12}");
}

TEST(Dictionary, WritesNestedDictionariesOneTabDeeper)
{
    LDictionary top;
    auto* track = new LDictionary("Track 1");
    track->AttachTo(&top);
    (new LDictElement("Gain", 3))->AttachTo(track);
    (new LDictElement("Note", "two\nlines"))->AttachTo(track);
    (new LDataTree("plain node"))->AttachTo(track);  // not an element: not written
    // The second line of the note starts at column zero. A tab there would become part of the
    // value when it is read back.
    EXPECT_EQ(WriteToText(top),
              "<dict>\n"
              "\t<key>Track 1</key>\n"
              "\t<dict>\n"
              "\t\t<key>Gain</key>\n"
              "\t\t<integer>3</integer>\n"
              "\t\t<key>Note</key>\n"
              "\t\t<string>two\n"
              "lines</string>\n"
              "\t</dict>\n"
              "</dict>\n");
}

// The fixture: escaping, a multi-line value, nesting, duplicates and the
// malformed lines the reader must step over.
const char kFixture[] =
    "OSTREL TEMPLATE\n"
    "some text before the dictionary\n"
    "<dict>\n"
    "\t<key>Name</key>\n"
    "\t<string>A &amp; B &lt;live&gt;</string>\n"
    "\t<key>Escaped</key>\n"
    "\t<string>&amp;lt;</string>\n"
    "\t<key>Notes</key>\n"
    "\t<string>first line\n"
    "second line\n"
    "</string>\n"
    "\t<key>Track 1</key>\n"
    "\t<dict>\n"
    "\t\t<key>Gain</key>\n"
    "\t\t<integer>-12</integer>\n"
    "\t\t<key>Preamp</key>\n"
    "\t\t<dict>\n"
    "\t\t\t<key>Pad</key>\n"
    "\t\t\t<integer>1</integer>\n"
    "\t\t</dict>\n"
    "\t\t<key>Name</key>\n"
    "\t\t<string>Kick</string>\n"
    "\t</dict>\n"
    "\t<key>Ratio</key>\n"
    "\t<real>1.5</real>\n"
    "\t<string>orphan value</string>\n"
    "\t<key>First</key>\n"
    "\t<key>Second</key>\n"
    "\t<integer>5</integer>\n"
    "garbage line without tags\n"
    "\t<key>Broken</key>\n"
    "\t<string>no end</strung>\n"
    "\t<integer>7</integer>\n"
    "\t<key>Big</key>\n"
    "\t<integer>99999999999</integer>\n"
    "\t<key>Word</key>\n"
    "\t<integer>abc</integer>\n"
    "\t<key>Name</key>\n"
    "\t<string>duplicate</string>\n"
    "\t<key>Lost</key>\n"
    "</dict>\n"
    "\t<key>After</key>\n"
    "\t<string>behind the end</string>\n";

// How the odd lines end up: the real tag clears Ratio, so the orphan string has no key and is
// dropped. First followed by Second loses both keys, and with them the 5. The string with the
// wrong closing tag is dropped but leaves Broken pending, so the following 7 becomes its value.
// Big is clamped to the largest 32-bit integer, and abc reads as 0. Notes keeps the line feed
// before its closing tag. Lost never gets a value, and After lies behind the end of the
// dictionary.
const char kFixtureDump[] =
    "{Name=A & B <live>;Escaped=&lt;;Notes=first line\\nsecond line\\n;"
    "Track 1{Gain#-12;Preamp{Pad#1};Name=Kick};"
    "Broken#7;Big#2147483647;Word#0;Name=duplicate}";

// Gives each test its own temporary directory and removes it afterwards.
class DictionaryFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/fdata_dictXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // Files go first, since rmdir only removes an empty directory.
        for (const std::string& f : files)
            std::remove(f.c_str());
        rmdir(dir.c_str());
    }
    // Only registers the name for removal; the test creates the file. Returned by value, because a
    // later push_back may move the strings in the vector.
    std::string Path(const char* name)
    {
        files.push_back(dir + "/" + name);
        return files.back();
    }
    std::string dir;
    std::vector<std::string> files;
};

TEST(Dictionary, ReadsTheFixture)
{
    LDictionary dict;
    ReadText(kFixture, dict);
    EXPECT_EQ(Dump(&dict), kFixtureDump);

    // Duplicates are all kept; FindChild gives the first.
    auto* name = dynamic_cast<LDictElement*>(dict.FindChild("Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->GetValue(), "A & B <live>");
    EXPECT_EQ(dict.FindChild("name"), nullptr);  // case-sensitive
    EXPECT_EQ(dict.FindChild("Ratio"), nullptr);
    EXPECT_EQ(dict.FindChild("Lost"), nullptr);

    auto* track = dynamic_cast<LDictionary*>(dict.FindChild("Track 1"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetParent(), &dict);
    EXPECT_EQ(track->GetChildCount(), 3);
    EXPECT_STREQ(track->GetChildName(2), "Name");
    // Indexes outside 0 to 2 give null rather than wrapping or failing, for names and for children
    // alike.
    EXPECT_EQ(track->GetChildName(3), nullptr);
    EXPECT_EQ(track->GetChild(-1), nullptr);
    auto* gain = dynamic_cast<LDictElement*>(track->FindChild("Gain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_FALSE(gain->IsString());
    EXPECT_EQ(gain->GetNumber(), -12);
}

TEST(Dictionary, FixtureWithCrLfLineEnds)
{
    // In memory the CR stays part of the text; read from a file it is gone.
    LDictionary dict;
    ReadText(WithCrLf(kFixture), dict);
    auto* notes = dynamic_cast<LDictElement*>(dict.FindChild("Notes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_STREQ(notes->GetValue(), "first line\r\nsecond line\r\n");
}

TEST_F(DictionaryFile, FixtureFromFileWithLfAndCrLf)
{
    for (bool crlf : {false, true}) {
        const std::string path = Path(crlf ? "crlf.ostreltpl" : "lf.ostreltpl");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is opened for reading. Binary mode keeps the line ends exactly as built.
        std::ofstream(path, std::ios::binary) << (crlf ? WithCrLf(kFixture) : std::string(kFixture));
        LDataStreamFile in(path.c_str());
        ASSERT_TRUE(in.Open());
        LDictionary dict;
        ReadFrom(in, dict);
        EXPECT_EQ(Dump(&dict), kFixtureDump) << (crlf ? "CR LF" : "LF");
        EXPECT_TRUE(in.IsOK());
    }
}

TEST_F(DictionaryFile, RoundTripThroughAFile)
{
    // Covers the values most likely to change on the way: all three escaped characters, an empty
    // line inside a string and the lowest 32-bit integer.
    LDictionary top;
    (new LDictElement("Name", "x <&> y"))->AttachTo(&top);
    (new LDictElement("Lines", "a\nb\n\nc"))->AttachTo(&top);
    (new LDictElement("Min", INT32_MIN))->AttachTo(&top);
    for (int t = 1; t <= 3; ++t) {
        LVariString name;
        name.Format("Track %d", t);
        auto* track = new LDictionary(name.GetText());
        track->AttachTo(&top);
        (new LDictElement("OutPatch", t * 10))->AttachTo(track);
        auto* preamp = new LDictionary("Preamp");
        preamp->AttachTo(track);
        (new LDictElement("Phantom", "on"))->AttachTo(preamp);
    }
    (new LDictElement("", "empty key"))->AttachTo(&top);  // written, but not read back

    const std::string path = Path("round.ostreltpl");
    {
        // The inner scope ends the writing stream's life before the file is read below.
        LDataStreamFile out(path.c_str());
        ASSERT_TRUE(out.OpenWrite());
        out.WriteString("OSTREL TEMPLATE\n");
        top.Write(out, "");
        EXPECT_TRUE(out.IsOK());
    }
    // The order matters: the first pass reads the file as Write left it, the second rewrites that
    // same file with CR LF. Running them the other way round would leave no LF file to test.
    for (bool crlf : {false, true}) {
        if (crlf) {
            std::ifstream in(path, std::ios::binary);
            // All bytes are in memory before the next statement truncates the file they came from.
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            std::ofstream(path, std::ios::binary) << WithCrLf(text);
        }
        LDataStreamFile in(path.c_str());
        ASSERT_TRUE(in.Open());
        LDictionary back;
        ReadFrom(in, back);
        EXPECT_EQ(Dump(&back),
                  "{Name=x <&> y;Lines=a\\nb\\n\\nc;Min#-2147483648;"
                  "Track 1{OutPatch#10;Preamp{Phantom=on}};"
                  "Track 2{OutPatch#20;Preamp{Phantom=on}};"
                  "Track 3{OutPatch#30;Preamp{Phantom=on}}}")
            << (crlf ? "CR LF" : "LF");
    }
}

TEST(Dictionary, ReaderCases)
{
    struct Case {
        const char* what;
        const char* text;
        const char* dump;
    };
    // Rules these rows fix: an entry needs a pending, non-empty key directly before its value tag,
    // and text outside the tags is ignored. A value that is never closed properly is dropped, but
    // a missing dictionary end keeps what was read so far. Escapes are undone once only, so a
    // doubly escaped sign stays singly escaped. Integers skip leading blanks, accept a sign and
    // stop at the first non-digit, so "  +42xyz" gives 42, while -3000000000 is clamped to
    // -2147483648.
    const Case cases[] = {
        {"other tag word clears the key", "<dict>\n<key>R</key>\n<real>1.5</real>\n<string>x</string>\n</dict>\n",
         "{}"},
        {"key without value", "<dict>\n<key>K</key>\n</dict>\n", "{}"},
        {"two keys in a row", "<dict>\n<key>A</key>\n<key>B</key>\n<string>v</string>\n</dict>\n", "{}"},
        {"missing end", "<dict>\n<key>A</key>\n<integer>1</integer>\n", "{A#1}"},
        {"missing end in a nested dictionary", "<dict>\n<key>D</key>\n<dict>\n<key>A</key>\n<string>x</string>\n",
         "{D{A=x}}"},
        {"tags on one line with text around", "<dict>\nxx<key>A</key>yy\n<string>v</string>zz\n</dict>\n",
         "{A=v}"},
        {"value split over three lines", "<dict>\n<key>A</key>\n<string>1\n2\n3</string>\n</dict>\n",
         "{A=1\\n2\\n3}"},
        {"close of another tag drops the value",
         "<dict>\n<key>A</key>\n<string>1</integer>\n<string>ok</string>\n</dict>\n", "{A=ok}"},
        {"empty value", "<dict>\n<key>A</key>\n<string></string>\n</dict>\n", "{A=}"},
        {"empty key is not pending", "<dict>\n<key></key>\n<string>v</string>\n</dict>\n", "{}"},
        {"escaped escapes", "<dict>\n<key>&amp;gt;</key>\n<string>&amp;amp;</string>\n</dict>\n",
         "{&gt;=&amp;}"},
        {"nested dictionary without a key opens a bogus tag",
         "<dict>\n<dict>\n<key>A</key>\n<string>x</string>\n</dict>\n<key>B</key>\n<string>y</string>\n</dict>\n",
         "{}"},
        {"dict end inside a value ends the dictionary",
         "<dict>\n<key>A</key>\n<string>one\n</dict>\n<key>B</key>\n<string>y</string>\n", "{}"},
        {"no lines", "", "{}"},
        {"integer text", "<dict>\n<key>A</key>\n<integer>  +42xyz</integer>\n</dict>\n", "{A#42}"},
        {"integer too small", "<dict>\n<key>A</key>\n<integer>-3000000000</integer>\n</dict>\n",
         "{A#-2147483648}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDump(c.text), c.dump) << c.what;
}

// Builds the levels L1, L2 and so on around inner, each opened and closed once. The outermost
// dictionary is not included: callers put its opening line in front and close it through their
// tail text.
std::string Nested(int levels, const std::string& inner)
{
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += "<key>L" + std::to_string(i + 1) + "</key>\n<dict>\n";
    s += inner;
    for (int i = 0; i < levels; ++i)
        s += "</dict>\n";
    return s;
}

TEST(Dictionary, TooDeepDictionariesAreSkipped)
{
    const std::string leaf = "<key>Leaf</key>\n<integer>1</integer>\n";
    // Sits after the nested part as a probe: After is a child of the top only if the reader
    // matched each closing line to the right level.
    const std::string tail = "<key>After</key>\n<string>kept</string>\n</dict>\n";

    // Exactly as deep as allowed: everything is read.
    {
        LDictionary dict;
        ReadText("<dict>\n" + Nested(LDictionary::MaxDepth, leaf) + tail, dict);
        // The top itself does not count as a level, so MaxDepth steps down lead to the dictionary
        // that holds Leaf.
        LDataTree* node = &dict;
        for (int i = 0; i < LDictionary::MaxDepth; ++i) {
            node = node->GetChild(0);
            ASSERT_NE(node, nullptr) << i;
        }
        EXPECT_STREQ(node->GetChildName(0), "Leaf");
        EXPECT_NE(dict.FindChild("After"), nullptr);
    }
    // Far deeper: the too deep part is dropped, the rest of the file reads.
    {
        const int deep = 5000;
        LDictionary dict;
        ReadText("<dict>\n" + Nested(deep, leaf) + tail, dict);
        LDataTree* node = &dict;
        int depth = 0;
        while (node->GetChildCount() > 0 && dynamic_cast<LDictionary*>(node->GetChild(0))) {
            node = node->GetChild(0);
            ++depth;
        }
        EXPECT_EQ(depth, LDictionary::MaxDepth);
        // The deepest dictionary kept is empty, because its only child would have been one level
        // too deep.
        EXPECT_EQ(node->GetChildCount(), 0);
        auto* after = dynamic_cast<LDictElement*>(dict.FindChild("After"));
        ASSERT_NE(after, nullptr);
        EXPECT_STREQ(after->GetValue(), "kept");
        // L1 and After, nothing else: no skipped entry has leaked into the top.
        EXPECT_EQ(dict.GetChildCount(), 2);
    }
    // The skipped part follows the reader's rules: a key-less "<dict>" inside
    // it does not count as a level.
    {
        // This inner opening line has no closing line of its own. If the skipping code counted it,
        // one closing line too many would be used up, the reader would still be inside L1 at the
        // tail, and After would land there instead of in the top.
        const std::string inner = "<dict>\n<key>X</key>\n<string>y</string>\n";
        LDictionary dict;
        ReadText("<dict>\n" + Nested(LDictionary::MaxDepth + 1, inner) + tail, dict);
        EXPECT_NE(dict.FindChild("After"), nullptr);
    }
}

TEST(Dictionary, TreeOwnershipAndAttach)
{
    LDictionary a, b;
    auto* x = new LDictElement("x", "1");
    auto* y = new LDictElement("y", "2");
    x->AttachTo(&a);
    y->AttachTo(&a);
    EXPECT_EQ(a.GetChildCount(), 2);
    x->AttachTo(&a);  // to the end of the same parent
    EXPECT_EQ(Dump(&a), "{y=2;x=1}");
    EXPECT_EQ(a.GetChildCount(), 2);

    x->AttachTo(&b);  // moves
    EXPECT_EQ(Dump(&a), "{y=2}");
    EXPECT_EQ(Dump(&b), "{x=1}");
    EXPECT_EQ(x->GetParent(), &b);

    // Deleting an attached node unlinks it first, so the parent does not delete it a second time.
    delete y;  // leaves its parent
    EXPECT_EQ(a.GetChildCount(), 0);
    EXPECT_EQ(a.GetChild(0), nullptr);

    // A dictionary has no value of its own, so these calls return the fallback passed in.
    EXPECT_EQ(a.GetValueOr(5), 5);
    EXPECT_STREQ(a.GetTextOr("t"), "t");
    EXPECT_EQ(a.GetItem(), nullptr);
    EXPECT_EQ(b.GetChildItem(0), nullptr);
    EXPECT_FALSE(a.Load(NullDataStream));
    // b deletes x when it goes.
}

// A template-like subclass: its own factories decide what is kept.
class OnlyIntegers : public LDictionary {
public:
    using LDictionary::LDictionary;
    LDictionary* NewDictionary(LPCSTR name) override { return new OnlyIntegers(name); }
    LDictElement* NewElement(LPCSTR name, LPCSTR tag, LPCSTR text) override
    {
        // The tag arrives without its brackets, and a null result means that the entry is left
        // out.
        return std::strcmp(tag, "integer") == 0 ? LDictionary::NewElement(name, tag, text) : nullptr;
    }
};

// A subclass that keeps no nested dictionaries: their lines are skipped,
// never read as the parent's, and their "</dict>" does not end the parent.
class NoNested : public LDictionary {
public:
    using LDictionary::LDictionary;
    LDictionary* NewDictionary(LPCSTR) override { return nullptr; }
};

TEST(Dictionary, ANestedDictionaryThatIsNotMadeIsSkipped)
{
    NoNested dict;
    ReadText("<dict>\n<key>A</key>\n<integer>1</integer>\n"
             "<key>Inner</key>\n<dict>\n<key>B</key>\n<integer>2</integer>\n"
             "<key>Deeper</key>\n<dict>\n<key>C</key>\n<integer>3</integer>\n</dict>\n"
             "</dict>\n<key>D</key>\n<integer>4</integer>\n</dict>\n",
             dict);
    // Inner and Deeper each bring a closing line. Both must be consumed while skipping, otherwise
    // the top would end early and D would be missing.
    EXPECT_EQ(Dump(&dict), "{A#1;D#4}");
}

TEST(Dictionary, SubclassFactoriesAreUsedAtEveryLevel)
{
    OnlyIntegers dict;
    ReadText(kFixture, dict);
    EXPECT_EQ(Dump(&dict), "{Track 1{Gain#-12;Preamp{Pad#1}};Broken#7;Big#2147483647;Word#0}");
    EXPECT_NE(dynamic_cast<OnlyIntegers*>(dict.FindChild("Track 1")), nullptr);
}

TEST(Dictionary, RandomBytesReadWithoutHarm)
{
    // Plain noise, and noise made of the format's own pieces so that the
    // reader's deeper paths are reached.
    const char* pieces[] = {"<dict>", "</dict>", "<key>", "</key>", "<string>", "</string>", "<integer>",
                            "</integer>", "<", ">", "</", "&amp;", "&lt;", "&gt;", "&", "\n", "\r\n", "\t",
                            "k", "12", "-", "\0", "99999999999"};
    // A fixed seed makes each run produce the same bytes, so a failing round can be repeated.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const size_t size = rng() % 4096;
        if (round % 2) {
            for (size_t i = 0; i < size; ++i)
                bytes += static_cast<char>(rng() & 0xFF);
        } else {
            while (bytes.size() < size) {
                const char* p = pieces[rng() % std::size(pieces)];
                // The NUL piece has length zero as a C string, so its one byte is appended
                // explicitly.
                bytes.append(p, *p ? std::strlen(p) : 1);
            }
        }
        LDictionary dict;
        // The added opening line makes sure that the noise reaches Read instead of being skipped
        // by ReadFrom.
        ReadText("<dict>\n" + bytes, dict);
        // Whatever was read writes and reads back to the same tree, except
        // that empty names are not read back.
        const std::string written = WriteToText(dict);
        LDictionary again;
        ReadText(written, again);
        if (written.find("<key></key>") == std::string::npos) {
            EXPECT_EQ(Dump(&again), Dump(&dict)) << "round " << round;
        }
    }
}

}  // namespace
