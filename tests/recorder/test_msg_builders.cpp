// Every message the program sends, byte by byte.
#include <gtest/gtest.h>

#include "recorder/MidiExAdrsTable.h"
#include "recorder/MidiExValue.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrSysEx.h"
#include "tests/recorder/msg_test_util.h"

using namespace msgtest;

namespace {

// Body bytes plus the checksum over everything from `from` on.
std::string WithSum(const std::string& hex, size_t from = 6)
{
    // The default start of 6 skips the maker, device, model and command bytes, so the sum begins
    // at the address. For 20 10 00 00 00 00 the bytes add up to 30 hex, and the checksum fills
    // that up to 80 hex: 50.
    Bytes b = Hex(hex);
    b.push_back(Checksum(b, from));
    return HexOf(b);
}

// The track index 5 comes out as the second address byte and the field's position 08 as the last
// one. The value 7 takes two bytes, 00 07; 04 + 05 + 08 + 07 is 18 hex, which leaves 68 for the
// checksum.
TEST(MsgBuilders, ParameterDataSetOfTrack5InputPatch)
{
    const PrmID inPatch5 = 0x14100000 + 5 * 0x4000;
    EXPECT_EQ(HexOf(MakePrmFieldDataSet(inPatch5, 7, 0x10)), "41 10 00 00 57 12 04 05 00 08 00 07 68");
    // -1 fills both bytes; a negative pan is 7-bit two's complement.
    EXPECT_EQ(HexOf(MakePrmFieldDataSet(inPatch5, -1, 0x10)), WithSum("41 10 00 00 57 12 04 05 00 08 7F 7F"));
    // The pan is a single byte: 128 - 63 = 65, or 41 hex.
    EXPECT_EQ(HexOf(MakePrmFieldDataSet(MakeTrkID(TRK_PAN, 0), -63, 0x10)),
              WithSum("41 10 00 00 57 12 04 00 00 0D 41"));
    // An identifier without a field builds nothing.
    EXPECT_EQ(MakePrmFieldDataSet(MakeSysTempID(29), 1, 0x10).GetLength(), 0);
}

TEST(MsgBuilders, UnitNameAndIdentityRequests)
{
    EXPECT_EQ(HexOf(MakeUnitNameRequest()), "41 7F 00 00 57 11 70 00 00 48 00 00 00 07 41");
    EXPECT_EQ(HexOf(MakeIdentityRequest()), "7E 7F 06 01");
}

TEST(MsgBuilders, TheConnectRequests)
{
    const int dev = 0x10;
    // The order is that of the sequence test_online.cpp expects on going online. There the device
    // byte is 7F, yet the checksums are the same, since the device byte lies before the summed
    // part.
    const std::string built[] = {
        HexOf(MakeLibRequest(0x10, 0, dev)),
        HexOf(MakeLibRequest(0x11, 0, dev)),
        HexOf(MakeLibRequest(0x14, 0, dev)),
        HexOf(MakeBlockRequest(PackExAddress(7, 0, 0, 0), 93, dev)),
        HexOf(MakeBlockRequest(PackExAddress(7, 0, 1, 0), 128, dev)),
        HexOf(MakePrmBlocksRequest(PRMID_PRJ_COUNT, PRMID_PRJ_CURRENT, dev)),
        HexOf(MakePrmBlocksRequest(PRMID_SONG_CURRENT, PRMID_SONG_COUNT, dev)),
        HexOf(MakeRcdrReqTrans(22, nullptr, 0, dev)),
        HexOf(MakeRemoteMode(true, dev)),
    };
    // Sizes are written in 7-bit digits: 93 fits in one byte as 5D, while 128 becomes 01 00. The
    // project and song count requests each span two parameters, so one message for 11 bytes (0B)
    // covers the count and the current entry.
    const char* expected[] = {
        "41 10 00 00 57 11 20 10 00 00 00 00 50",
        "41 10 00 00 57 11 20 11 00 00 00 00 4F",
        "41 10 00 00 57 11 20 14 00 00 00 00 4C",
        "41 10 00 00 57 11 07 00 00 00 00 00 00 5D 1C",
        "41 10 00 00 57 11 07 00 01 00 00 00 01 00 77",
        "41 10 00 00 57 11 00 00 00 00 00 00 00 0B 75",
        "41 10 00 00 57 11 02 00 00 00 00 00 00 0B 73",
        "41 10 00 00 57 12 09 10 00 00 16 51",
        "41 10 00 00 57 12 08 00 00 00 01 77",
    };
    // The 9 has to follow both arrays when a request is added, or the new one is never compared.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(built[i], expected[i]) << "request " << i;
    // In the library request below, 5234 hex keeps only its low 14 bits, 1234 hex or 4660. That is
    // 36 * 128 + 52, so the two index bytes are 24 34.
    EXPECT_EQ(HexOf(MakeRemoteMode(false, dev)), "41 10 00 00 57 12 08 00 00 00 00 78");
    // The library request's index is 14 bits, high part first.
    EXPECT_EQ(HexOf(MakeLibRequest(0x12, 0x1234 | 0x4000, dev)), WithSum("41 10 00 00 57 11 20 12 00 00 24 34"));
}

TEST(MsgBuilders, EveryProjectControlRequest)
{
    const int dev = 0x10;
    // The patches cover three codings: 159 needs both 7-bit digits (128 + 31 gives 01 1F), 0 gives
    // 00 00, and -1 has to stay distinct from it as 7F 7F.
    int patches[RCDR_TRACKS];
    std::string patchHex;
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        patches[t] = t == 0 ? 159 : (t == 1 ? 0 : -1);
        patchHex += t == 0 ? " 01 1F" : (t == 1 ? " 00 00" : " 7F 7F");
    }
    // After ten header and address bytes come six argument bytes, then a name of 16 bytes or the
    // patches where the command has them. An entry number sits in the last two: 300 is 2 * 128 +
    // 44, so 02 2C. The second argument of MakePrjCtrlCreatePrj is split by bit over two bytes: 3
    // gives 01 01, 2 gives 01 00.
    struct Case {
        std::string built;
        std::string body;  // without the checksum
    } cases[] = {
        {HexOf(MakePrjCtrlLoadPrj(0x85, 3, dev)), "41 10 00 00 57 11 09 00 02 00 00 00 03 00 01 05"},
        {HexOf(MakePrjCtrl(PRJCTRL_SAVE_PRJ, dev)), "41 10 00 00 57 11 09 00 03 00 00 00 00 00 00 00"},
        {HexOf(MakePrjCtrlDeletePrj(7, dev)), "41 10 00 00 57 11 09 00 04 00 00 00 00 00 00 07"},
        {HexOf(MakePrjCtrlCreatePrj(1, 3, "New Project 1   ", dev)),
         "41 10 00 00 57 11 09 00 08 00 01 01 01 00 00 00 4E 65 77 20 50 72 6F 6A 65 63 74 20 31 20 20 20"},
        {HexOf(MakePrjCtrlCreatePrj(2, 2, "AB", dev)),
         "41 10 00 00 57 11 09 00 08 00 02 01 00 00 00 00 41 42 20 20 20 20 20 20 20 20 20 20 20 20 20 20"},
        {HexOf(MakePrjCtrlRenamePrj(2, "Song\xC1", 1, dev)),
         "41 10 00 00 57 11 09 00 09 00 00 00 01 00 00 02 53 6F 6E 67 41 20 20 20 20 20 20 20 20 20 20 20"},
        {HexOf(MakePrjCtrlLoadSong(300, 0, dev)), "41 10 00 00 57 11 09 00 0D 00 00 00 00 00 02 2C"},
        {HexOf(MakePrjCtrlDeleteSong(4, dev)), "41 10 00 00 57 11 09 00 0E 00 00 00 00 00 00 04"},
        {HexOf(MakePrjCtrlRenameSong(1, "Take 2          ", 2, dev)),
         "41 10 00 00 57 11 09 00 0F 00 00 00 02 00 00 01 54 61 6B 65 20 32 20 20 20 20 20 20 20 20 20 20"},
        {HexOf(MakePrjCtrl(PRJCTRL_AUTO_MAP, dev)), "41 10 00 00 57 11 09 00 13 00 00 00 00 00 00 00"},
        {HexOf(MakePrjCtrlInitialise(0x0B, dev)), "41 10 00 00 57 11 09 00 16 00 00 00 00 00 00 0B"},
        {HexOf(MakeTrkPrmCtrl(patches, dev)), "41 10 00 00 57 11 09 00 18 00 02 00 00 00 00 00" + patchHex},
        {HexOf(MakePrjCtrlMoveSong(3, 5, dev)), "41 10 00 00 57 11 09 00 19 00 00 03 00 00 00 05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, WithSum(c.body)) << c.body;
    // The track-parameter message carries 48 pairs.
    EXPECT_EQ(MakeTrkPrmCtrl(patches, dev).GetLength(), 10 + 6 + 96 + 1);
}

TEST(MsgBuilders, ProjectControlCodeOutsideItsRangeBecomes7F)
{
    // The accepted codes run from 1 to 26, so 0 and 27 are the nearest refused ones. The
    // constructor alone writes neither arguments nor a checksum, and these messages end with the
    // address.
    for (int code : {0, 27, -1, 200})
        EXPECT_EQ(HexOf(CVariDataSysExPrjCtrl(code, 0x10)), "41 10 00 00 57 11 09 00 7F 00") << code;
    EXPECT_EQ(HexOf(CVariDataSysExPrjCtrl(1, 0x10)), "41 10 00 00 57 11 09 00 01 00");
    EXPECT_EQ(HexOf(CVariDataSysExPrjCtrl(26, 0x10)), "41 10 00 00 57 11 09 00 1A 00");
}

TEST(MsgBuilders, MmcAndTransportRequests)
{
    EXPECT_EQ(HexOf(MakeMmc(MMC_STOP, 0x10)), "7F 10 06 01");
    EXPECT_EQ(HexOf(MakeMmc(MMC_DEFERRED_PLAY, 0x10)), "7F 10 06 03");
    EXPECT_EQ(HexOf(MakeMmc(MMC_RECORD_STROBE, 0x05)), "7F 05 06 06");
    // A command of -1 leaves the command byte out, so the message stops after 06.
    EXPECT_EQ(HexOf(MakeMmc(-1, 0x10)), "7F 10 06");
    const BYTE locate[4] = {0x01, 0x00, 0x01, 0x01};
    EXPECT_EQ(HexOf(MakeRcdrReqTrans(0x11, locate, 4, 0x10)), WithSum("41 10 00 00 57 12 09 10 00 00 11 01 00 01 01"));
}

// Name bytes never carry a status byte, whatever the text holds.
TEST(MsgBuilders, NamesAreMaskedToSevenBitsAndPadded)
{
    char name[17];
    // The characters run from C1 to D0, all with the high bit set; masked they are 41 to 50, the
    // letters A to P.
    for (int i = 0; i < 16; ++i)
        name[i] = static_cast<char>(0x80 + 0x41 + i);
    name[16] = '\0';
    const LVariDataSysEx msgs[] = {
        MakePrjCtrlCreatePrj(0, 0, name, 0x10),
        MakePrjCtrlRenamePrj(1, name, 0, 0x10),
        MakePrjCtrlRenameSong(1, name, 0, 0x10),
        MakeExNameDataSet(PackExAddress(3, 0, 0, 0), name, 16, 0x10),
    };
    // The built messages hold no F0 or F7 frame, so the test can demand that each byte is below 80
    // hex.
    for (const LVariDataSysEx& m : msgs) {
        const std::string hex = HexOf(m);
        for (int i = 0; i < m.GetLength(); ++i)
            EXPECT_LT(m.GetData()[i], 0x80) << hex;
        EXPECT_NE(hex.find("41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50"), std::string::npos) << hex;
    }
    LVariDataSysEx m;
    // The last argument is a fixed field width: two letters get four blanks, and a null text gives
    // blanks for its whole width, here two.
    AppendSysExName(m, "ab", 6);
    AppendSysExName(m, nullptr, 2);
    EXPECT_EQ(HexOf(m), "61 62 20 20 20 20 20 20");
}

// Option and sampling-frequency bytes from the caller are masked like every
// other field: 0x80 and above never put a status byte into the message.
TEST(MsgBuilders, OptionAndSampleRateBytesAreMaskedToSevenBits)
{
    const int dev = 0x10;
    // The low seven bits are what remains: 80 becomes 00, 83 becomes 03, FF becomes 7F and 81
    // becomes 01.
    struct Case {
        std::string built;
        std::string body;  // without the checksum
    } cases[] = {
        {HexOf(MakePrjCtrlLoadPrj(5, 0x80, dev)), "41 10 00 00 57 11 09 00 02 00 00 00 00 00 00 05"},
        {HexOf(MakePrjCtrlLoadSong(5, 0x83, dev)), "41 10 00 00 57 11 09 00 0D 00 00 00 03 00 00 05"},
        {HexOf(MakePrjCtrlRenamePrj(1, "A", 0xFF, dev)),
         "41 10 00 00 57 11 09 00 09 00 00 00 7F 00 00 01 41 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"},
        {HexOf(MakePrjCtrlRenameSong(1, "A", 0x81, dev)),
         "41 10 00 00 57 11 09 00 0F 00 00 00 01 00 00 01 41 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"},
        {HexOf(MakePrjCtrlCreatePrj(0x81, 0, "A", dev)),
         "41 10 00 00 57 11 09 00 08 00 01 00 00 00 00 00 41 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, WithSum(c.body)) << c.body;
}

TEST(MsgBuilders, DeviceIdOfTheOnlineUnitWhenNoneIsGiven)
{
    EXPECT_EQ(HexOf(CVariDataSysExOstrel()), "41 7F 00 00 57");
    // The handler lives on this test's stack while a global refers to it, so it has to be
    // unregistered before the test ends. The checks are all EXPECT, which lets a failing test
    // still reach that line.
    CMidiHandlerOstrel handler;
    SetOnlineMidiHandler(&handler);
    handler.SetDeviceID(0x93, 0);  // masked to 7 bits
    EXPECT_EQ(HexOf(CVariDataSysExOstrel()), "41 13 00 00 57");
    EXPECT_EQ(HexOf(MakeMmc(MMC_STOP)), "7F 13 06 01");
    // The unit-name request goes to every device.
    EXPECT_EQ(HexOf(MakeUnitNameRequest()), "41 7F 00 00 57 11 70 00 00 48 00 00 00 07 41");
    SetOnlineMidiHandler(nullptr);
    // With the handler gone 7F is back, so the device ID is looked up for each message and not
    // remembered.
    EXPECT_EQ(HexOf(CVariDataSysExOstrel()), "41 7F 00 00 57");
    // A given ID is masked too.
    EXPECT_EQ(HexOf(CVariDataSysExOstrel(0xFF)), "41 7F 00 00 57");
}

}  // namespace
