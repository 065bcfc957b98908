/*
 * Checks a growable byte buffer, its terminated text form, its fixed-width padded form and a
 * conversion from text to number. The buffer grows in steps of 16, and text needs room for a
 * terminator on top, so many lengths sit right at a step. Other cases pass a source that lies
 * inside the buffer being changed, or a stream that delivers less than it promised. The fixed form
 * has to return to its width after every change.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "foundation/LDataStream.h"
#include "foundation/LVariData.h"

namespace {

TEST(VariData, NewObjectsStartWithOneStep)
{
    LVariData raw;
    EXPECT_EQ(raw.GetCapacity(), 16u);
    EXPECT_EQ(raw.GetLength(), 0);
    EXPECT_EQ(raw.GetGrowthStep(), 16);
    LVariString text;
    EXPECT_EQ(text.GetCapacity(), 16u);
    EXPECT_EQ(text.GetLength(), 0);
    EXPECT_STREQ(text.GetText(), "");
}

// Raw data rounds n up to a multiple of 16, text rounds n + 1 to leave room for the terminator. So
// 16 gives 16 raw but 32 for text, and 0 gives 0 raw but 16 for text.
TEST(VariData, CapacityRules)
{
    struct Case {
        LONG n;
        ULONG raw;
        ULONG text;
    };
    const Case cases[] = {{0, 0, 16}, {1, 16, 16}, {15, 16, 16}, {16, 16, 32}, {17, 32, 32}, {32, 32, 48}};
    LVariData raw;
    LVariString text;
    for (const Case& c : cases) {
        EXPECT_EQ(raw.CalcCapacity(c.n), c.raw) << c.n;
        EXPECT_EQ(text.CalcCapacity(c.n), c.text) << c.n;
    }
}

TEST(VariData, AssignGrowsAtFifteenCharactersAndNeverShrinks)
{
    LVariString s;
    s.Assign("abcdefghijklmn");  // 14
    EXPECT_EQ(s.GetCapacity(), 16u);
    // Assign grows one character before CalcCapacity alone would: CalcCapacity(15) is 16 for text,
    // yet storing 15 characters takes the buffer to 32.
    s.Assign("abcdefghijklmno");  // 15
    EXPECT_EQ(s.GetCapacity(), 32u);
    EXPECT_EQ(s.GetLength(), 15);
    s.Assign("ab");
    EXPECT_EQ(s.GetCapacity(), 32u);
    EXPECT_STREQ(s.GetText(), "ab");
    s.Assign(nullptr);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_STREQ(s.GetText(), "");
}

TEST(VariData, GrowthKeepsOldBytes)
{
    LVariData raw;
    for (int i = 0; i < 100; ++i)
        raw.AppendByte(static_cast<BYTE>(i));
    EXPECT_EQ(raw.GetLength(), 100);
    // 100 bytes need seven steps of 16, which is 112. The loop crosses six growth points, and the
    // check below proves that no old byte was lost.
    EXPECT_EQ(raw.GetCapacity(), 112u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(raw.GetData()[i], i);
    const BYTE more[3] = {0, 7, 0};
    raw.AppendBytes(more, 3);  // raw data keeps NUL bytes
    EXPECT_EQ(raw.GetLength(), 103);
    EXPECT_EQ(raw.GetData()[101], 7);
}

TEST(VariData, AppendBuildsText)
{
    LVariString s("ab");
    s.Append("cd");
    // The count is an upper limit: copying stops at the terminator, so 5 adds two characters here,
    // while 2 below cuts ghij to gh.
    s.AppendN("ef", 5);
    EXPECT_STREQ(s.GetText(), "abcdef");
    s.AppendN("ghij", 2);
    EXPECT_STREQ(s.GetText(), "abcdefgh");
    EXPECT_EQ(s.GetLength(), 8);
    s.AppendByte('!');
    EXPECT_STREQ(s.GetText(), "abcdefgh!");

    LVariString one("x");
    one.AppendN("ab", 5);
    EXPECT_EQ(one.GetLength(), 3);
    EXPECT_STREQ(one.GetText(), "xab");

    LVariString copy(s);
    EXPECT_STREQ(copy.GetText(), "abcdefgh!");
    EXPECT_NE(copy.GetData(), s.GetData());
    LVariString other;
    other.AssignFrom(s);
    EXPECT_STREQ(other.GetText(), "abcdefgh!");
    EXPECT_TRUE(other == s);
    EXPECT_TRUE(other == "abcdefgh!");
    EXPECT_TRUE("abcdefgh!" == other);
    EXPECT_FALSE(other == "abcdefgh");
}

TEST(VariData, AssignAndAppendFromOwnBuffer)
{
    LVariString s("0123456789abcd");  // 14 characters, capacity 16
    s.Append(s.GetText());            // grows while reading itself
    EXPECT_STREQ(s.GetText(), "0123456789abcd0123456789abcd");

    // Source and target overlap: the last 18 of 28 characters move to the front, so the copy must
    // cope with overlap.
    s.Assign(s.GetText() + 10);
    EXPECT_STREQ(s.GetText(), "abcd0123456789abcd");
    s.Assign(s.GetText());
    EXPECT_STREQ(s.GetText(), "abcd0123456789abcd");

    LVariString t("abcdefghijklmn");
    t.AppendN(t.GetText() + 2, 10);
    EXPECT_STREQ(t.GetText(), "abcdefghijklmncdefghijkl");

    LVariData raw;
    // Fills the capacity exactly, so the next append has to grow the buffer its own source points
    // into.
    raw.AppendBytes("0123456789abcdef", 16);
    raw.AppendBytes(raw.GetData() + 4, 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.GetData()), 28),
              "0123456789abcdef456789abcdef");

    LFixedString f(20);
    f.Assign("abc");
    f.Assign(f.GetText() + 1);
    EXPECT_STREQ(f.GetText(), "bc                  ");
}

TEST(VariData, TrimRight)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"name \t\r\n", "name"}, {"two words  ", "two words"}, {"   ", ""}, {"", ""}, {"keep", "keep"},
        {"x\xA0", "x\xA0"},  // bytes above 127 are not white space
    };
    // Trimming stops at the last character that is not white space, so inner blanks stay. The
    // length has to follow the text, down to 0 for a string of blanks.
    for (const Case& c : cases) {
        LVariString s(c.in);
        s.TrimRight();
        EXPECT_STREQ(s.GetText(), c.out) << '"' << c.in << '"';
        EXPECT_EQ(s.GetLength(), static_cast<LONG>(std::strlen(c.out)));
    }
}

TEST(VariData, ZeroFill)
{
    LVariString s("1 2_3");
    // The blank and the underscore both turn into the digit 0 in place, so the length stays 5.
    s.ZeroFill();
    EXPECT_STREQ(s.GetText(), "10203");
    EXPECT_EQ(s.GetLength(), 5);
}

// Matches are taken from the left without overlap, so aaa with aa replaced by b gives ba. Inserted
// text is not searched again, otherwise replacing an ampersand by text that contains one would
// never end.
TEST(VariData, Replace)
{
    struct Case {
        const char* in;
        const char* pattern;
        const char* replacement;
        const char* out;
    };
    const Case cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"a&b", "&", "&amp;", "a&amp;b"},
        {"&&", "&", "&amp;", "&amp;&amp;"},
        {"plain", "x", "y", "plain"},
        {"abcabc", "abc", "", ""},
        {"1<2<3", "<", "&lt;", "1&lt;2&lt;3"},
        {"edge", "edge", "a much longer replacement text", "a much longer replacement text"},
        {"same", "", "x", "same"},  // an empty pattern changes nothing
    };
    for (const Case& c : cases) {
        LVariString s(c.in);
        s.Replace(c.pattern, c.replacement);
        EXPECT_STREQ(s.GetText(), c.out) << c.in << " / " << c.pattern;
        EXPECT_EQ(s.GetLength(), static_cast<LONG>(std::strlen(c.out)));
    }
}

TEST(VariData, Format)
{
    LVariString s;
    EXPECT_EQ(s.Format("%d", 1234), 4);
    EXPECT_STREQ(s.GetText(), "1234");
    EXPECT_EQ(s.GetCapacity(), 16u);

    const std::string big(100, 'x');
    // 100 + 1 + 1 characters are 102, and with the terminator 103, which rounds up to 112.
    EXPECT_EQ(s.Format("%s-%d", big.c_str(), 7), 102);
    EXPECT_EQ(s.GetLength(), 102);
    EXPECT_EQ(s.GetCapacity(), 112u);
    EXPECT_EQ(std::string(s.GetText()), big + "-7");

    // long arguments keep their full width.
    EXPECT_EQ(s.Format("%ld|%ld", static_cast<long>(INT32_MIN), static_cast<long>(INT32_MAX)), 22);
    EXPECT_STREQ(s.GetText(), "-2147483648|2147483647");

    s.Format("%s", "");
    EXPECT_EQ(s.GetLength(), 0);
}

TEST(VariData, FixedString)
{
    LFixedString f(5);
    EXPECT_STREQ(f.GetText(), "     ");
    EXPECT_EQ(f.GetLength(), 5);
    EXPECT_GE(f.GetCapacity(), 6u);

    struct Step {
        const char* assign;
        const char* append;
        const char* out;
    };
    // The steps share one object, and each Assign replaces what the one before left. Longer text
    // is cut to 5 and shorter text is padded, so Append finds the width already full.
    const Step steps[] = {
        {"ab", nullptr, "ab   "},
        {"abcdefg", nullptr, "abcde"},
        {"ab", "cd", "ab   "},  // Append goes behind the padding: cut off
        {nullptr, nullptr, "     "},
        {"", nullptr, "     "},
    };
    for (const Step& st : steps) {
        f.Assign(st.assign);
        if (st.append)
            f.Append(st.append);
        EXPECT_STREQ(f.GetText(), st.out) << (st.assign ? st.assign : "(null)");
        EXPECT_EQ(f.GetLength(), 5);
    }

    f.Format("%d", 123456789);
    EXPECT_STREQ(f.GetText(), "12345");
    f.Assign("a b");
    f.Replace(" ", "_");  // the padding is text too
    EXPECT_STREQ(f.GetText(), "a_b__");
    f.Assign("ab");
    f.TrimRight();  // the padding comes back
    EXPECT_STREQ(f.GetText(), "ab   ");

    // A negative width counts as 0, so the string stays empty whatever is assigned.
    LFixedString negative(-3);
    EXPECT_EQ(negative.GetWidth(), 0);
    negative.Assign("abc");
    EXPECT_STREQ(negative.GetText(), "");
    EXPECT_EQ(negative.GetLength(), 0);

    LFixedString sixteen(16);
    sixteen.Assign("Song");
    EXPECT_STREQ(sixteen.GetText(), "Song            ");
    LFixedString copy(sixteen);
    EXPECT_EQ(copy.GetWidth(), 16);
    EXPECT_STREQ(copy.GetText(), "Song            ");
}

TEST(VariData, FromStream)
{
    LVariData empty;
    LDataStreamVariData emptyStream(empty);
    LVariData fromEmpty(emptyStream);
    // An empty stream still leaves one step of 16, although CalcCapacity(0) is 0 for raw data.
    EXPECT_EQ(fromEmpty.GetCapacity(), 16u);
    EXPECT_EQ(fromEmpty.GetLength(), 0);

    LVariData source;
    source.AppendBytes("0123456789012345678", 19);
    LDataStreamVariData stream(source);
    LVariData copy(stream);
    EXPECT_EQ(copy.GetLength(), 19);
    EXPECT_EQ(copy.GetCapacity(), 32u);
    EXPECT_EQ(std::memcmp(copy.GetData(), source.GetData(), 19), 0);

    // A stream that fails to open adds nothing.
    LVariString s("keep");
    s.AppendStream(NullDataStream);
    EXPECT_STREQ(s.GetText(), "keep");

    // Appending to a string keeps it terminated.
    LVariString text("ab");
    LVariData tail;
    tail.AppendBytes("cdefghijklmnopqrstuv", 20);
    LDataStreamVariData tailStream(tail);
    text.AppendStream(tailStream);
    EXPECT_STREQ(text.GetText(), "abcdefghijklmnopqrstuv");
}

// A stream that claims more bytes than it delivers.
class ShortStream : public LDataStreamTable {
public:
    // The table gets the real size while GetSize reports the claimed one, so a reader that goes by
    // GetSize expects more than Read can deliver.
    ShortStream(const void* data, ULONG real, ULONG claimed) : m_claimed(claimed) { SetTable(data, real); }
    ULONG GetSize() override { return m_claimed; }

private:
    ULONG m_claimed;
};

TEST(VariData, AppendStreamKeepsOnlyBytesRead)
{
    ShortStream stream("abc", 3, 10);
    LVariData raw;
    raw.AppendByte('>');
    raw.AppendStream(stream);
    EXPECT_EQ(raw.GetLength(), 4);
    EXPECT_EQ(std::memcmp(raw.GetData(), ">abc", 4), 0);

    ShortStream again("abc", 3, 10);
    LVariString s;
    s.AppendStream(again);
    // The terminator has to follow the third character, not the tenth that was promised.
    EXPECT_STREQ(s.GetText(), "abc");
    EXPECT_EQ(s.GetLength(), 3);
}

// Leading white space is skipped, one sign is accepted, and digits are read up to the first other
// character. So 1.5 gives 1, 0x10 gives 0, and a blank after the sign gives 0. Values beyond the
// range stop at the nearer limit, however many digits follow, and null counts as 0.
TEST(VariData, StrToLongSaturates)
{
    struct Case {
        const char* text;
        LONG value;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"  -12", -12},
        {"+7x", 7},
        {"\t99 bottles", 99},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999999999999999", INT32_MIN},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"- 5", 0},
        {"1.5", 1},
        {"0x10", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LStrToLong(c.text), c.value) << (c.text ? c.text : "(null)");
}

}  // namespace
