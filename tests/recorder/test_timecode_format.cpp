// Date, sample-rate and size formats of the lists and panes.
#include <gtest/gtest.h>

#include <string>

#include "foundation/LVariString.h"
#include "recorder/TimeFormat.h"

namespace {

std::string DateText(const CDateTime& d)
{
    LVariString s("stale");
    d.Format(s);
    return s.GetText();
}

TEST(DateTimeFormat, BinaryAndBcdDates)
{
    struct Row {
        bool bcd;
        DWORD date;
        DWORD time;
        const char* text;
    };
    const Row rows[] = {
        // The low byte of the date and the outer bytes of the time are not shown.
        {false, 0x180307AB, 0xCD0905EF, "2024.03.07 09:05"},
        {false, 0x000000FF, 0, "2000.00.00 00:00"},
        {false, 0x63FFFF00, 0x00FFFF00, "2099.255.255 255:255"},
        {true, 0x24123100, 0x00235900, "2024.12.31 23:59"},
        {true, 0x05010200, 0x00000100, "2005.01.02 00:01"},
        {true, 0x99000000, 0x00000000, "2099.00.00 00:00"},
        {true, 0xFF000000, 0x00000000, "2165.00.00 00:00"},  // not BCD: each nibble still counts
        // No date: empty whatever the time says.
        {false, 0, 0x00123400, ""},
        {true, 0, 0x00123400, ""},
    };
    for (const Row& r : rows) {
        if (r.bcd) {
            const CDateTimeDraw d(r.date, r.time);
            const CDateTime& base = d;  // the drawing form decodes through the base's Format
            EXPECT_EQ(DateText(base), r.text) << std::hex << r.date;
            EXPECT_EQ(base.IsDateSet(), r.date != 0);
        } else {
            const CDateTime d(r.date, r.time);
            EXPECT_EQ(DateText(d), r.text) << std::hex << r.date;
        }
    }
}

TEST(DateTimeFormat, ConvertFieldDirections)
{
    const CDateTime bin;
    const CDateTimeDraw bcd;
    struct Row {
        BYTE value;
        bool toBcd;
        BYTE binary;  // base
        BYTE draw;    // BCD form
    };
    const Row rows[] = {
        {23, true, 0x23, 23},  {23, false, 23, 17},  {0x23, false, 0x23, 23},
        {0x99, false, 0x99, 99}, {59, true, 0x59, 59}, {0, true, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(bin.ConvertField(r.value, r.toBcd), r.binary) << int(r.value) << " " << r.toBcd;
        EXPECT_EQ(bcd.ConvertField(r.value, r.toBcd), r.draw) << int(r.value) << " " << r.toBcd;
    }
}

TEST(SampleRateFormat, KnownKindsAndEmptyOtherwise)
{
    struct Row {
        int kind;
        const char* text;
    };
    const Row rows[] = {{0, "48 kHz"}, {1, "96 kHz"}, {2, "44.1 kHz"}, {3, ""}, {-1, ""}, {255, ""}};
    for (const Row& r : rows) {
        LVariString s("stale");
        FormatSampleRate(r.kind, s);
        EXPECT_STREQ(s.GetText(), r.text) << "kind " << r.kind;
    }
}

TEST(SizeFormat, UnitsDecimalsAndSignedThresholds)
{
    struct Row {
        DWORD kbytes;
        const char* text;
    };
    const Row rows[] = {
        {0, "0.00 MB"},
        {999, "0.98 MB"},
        {1024, "1.00 MB"},
        {1023999, "1000.00 MB"},  // 999.999 is below 1000 before rounding
        {1024000, "1000.0 MB"},
        {1048575, "1024.0 MB"},
        {1048576, "1.00 GB"},
        {1024u * 1024 * 1000, "1000.0 GB"},
        {1073741823, "1024.0 GB"},
        {1073741824, "1.00 TB"},
        {2147483647, "2.00 TB"},
        // From 2^31 the size is negative as a signed number: it falls to the MB branch.
        {0x80000000u, "2097152.0 MB"},
        {0xFFFFFFFFu, "4194304.0 MB"},
    };
    for (const Row& r : rows) {
        LVariString s;
        FormatKBytes(r.kbytes, s);
        EXPECT_STREQ(s.GetText(), r.text) << r.kbytes;
    }
}

}  // namespace
