/*
 * Builds the recorder's outgoing System Exclusive payloads and picks apart the headers of incoming
 * ones. Each constructor in the class chain appends its own part of the header, and the free
 * functions then add the operands and, last, the checksum. The sum has to be started just before
 * the address and appended after the final operand; a request built without a size stays open
 * until its caller does that. Project-control messages share a layout of six operand bytes before
 * any name or track data. Universal messages carry no checksum.
 */
#include "recorder/RcdrSysEx.h"

#include "recorder/MidiExGetter.h"
#include "recorder/MidiExValue.h"

namespace {

BYTE DeviceByte(int deviceId)
{
    // Any negative ID means the current unit, looked up when the message is built, so a message
    // kept for later does not follow a change of unit.
    if (deviceId < 0)
        deviceId = GetCurrentOstrelDeviceID();
    // Data bytes inside a System Exclusive message must have the top bit clear.
    return static_cast<BYTE>(deviceId & 0x7F);
}

// Also used for a request's size, which travels in the same four-byte form as an address.
void AppendAddress(LVariDataSysEx& msg, std::uint32_t address)
{
    BYTE a[4];
    SplitExAddress(address, a);
    msg.AppendBytes(a, 4);
}

}  // namespace

// ---------------------------------------------------------------------------
// Builders

CVariDataSysExOstrel::CVariDataSysExOstrel(int deviceId)
{
    AppendByte(OSTREL_MAKER_ID);
    AppendByte(DeviceByte(deviceId));
    // The model number goes out most significant byte first; each cast drops the higher bits,
    // which gives 00 00 57.
    AppendByte(static_cast<BYTE>(OSTREL_MODEL_ID >> 16));
    AppendByte(static_cast<BYTE>(OSTREL_MODEL_ID >> 8));
    AppendByte(static_cast<BYTE>(OSTREL_MODEL_ID));
}

CVariDataSysExOstrelDT1::CVariDataSysExOstrelDT1(std::uint32_t address, int deviceId)
    : CVariDataSysExOstrel(deviceId)
{
    AppendByte(OSTREL_CMD_DT1);
    // Started after the command byte so that the maker, device, model and command bytes stay out
    // of the sum.
    StartChecksum();
    AppendAddress(*this, address);
}

// Leaves the message open, with neither size nor checksum. Whoever uses this form appends the
// operands and must then close it with AppendChecksum.
CVariDataSysExOstrelRQ1::CVariDataSysExOstrelRQ1(std::uint32_t address, int deviceId)
    : CVariDataSysExOstrel(deviceId)
{
    AppendByte(OSTREL_CMD_RQ1);
    StartChecksum();
    AppendAddress(*this, address);
}

CVariDataSysExOstrelRQ1::CVariDataSysExOstrelRQ1(std::uint32_t address, std::uint32_t size, int deviceId)
    : CVariDataSysExOstrelRQ1(address, deviceId)
{
    // The size falls inside the checksum, which the delegated constructor started before the
    // address.
    AppendAddress(*this, size);
    AppendChecksum();
}

std::uint32_t CVariDataSysExPrjCtrl::AddressOf(int code)
{
    return PackExAddress(UNIT_AREA_PRJCTRL, 0, (code >= 1 && code <= 26) ? code : 0x7F, 0);
}

CVariDataSysExPrjCtrl::CVariDataSysExPrjCtrl(int code, int deviceId)
    : CVariDataSysExOstrelRQ1(AddressOf(code), deviceId)
{
}

// Fills four of the six operand bytes; two more must follow to complete the layout.
void CVariDataSysExPrjCtrl::AppendOption(int option)
{
    const BYTE ops[4] = {0, 0, static_cast<BYTE>(option & 0x7F), 0};
    AppendBytes(ops, 4);
}

CVariDataSysExTrkPrmCtrl::CVariDataSysExTrkPrmCtrl(int deviceId) : CVariDataSysExPrjCtrl(PRJCTRL_TRK_PRM, deviceId)
{
    const BYTE ops[6] = {0x02, 0, 0, 0, 0, 0};
    AppendBytes(ops, 6);
}

CVariDataSysExMMC::CVariDataSysExMMC(int command, int deviceId)
{
    AppendByte(0x7F);
    AppendByte(DeviceByte(deviceId));
    AppendByte(0x06);
    // Without a command byte the message is left for the caller to complete.
    if (command >= 0)
        AppendByte(static_cast<BYTE>(command));
}

// Index 300 goes out as 02 2C, since 300 = 2 x 128 + 44. Bits above 13 are lost, so 16384 would go
// out as 0.
void AppendExIndex(LVariDataSysEx& msg, int index)
{
    msg.AppendByte(static_cast<BYTE>((index >> 7) & 0x7F));
    msg.AppendByte(static_cast<BYTE>(index & 0x7F));
}

void AppendSysExName(LVariDataSysEx& msg, LPCSTR text, int count)
{
    // Once the terminator is seen, or with a null text, the flag stays set and text is not read
    // again, so a short string is never overrun. With count 4, "AB" gives 41 42 20 20.
    bool ended = text == nullptr;
    for (int i = 0; i < count; ++i) {
        if (!ended && text[i] == '\0')
            ended = true;
        msg.AppendByte(ended ? static_cast<BYTE>(' ') : static_cast<BYTE>(text[i] & 0x7F));
    }
}

CVariDataSysExOstrelDT1 MakeExDataSet(std::uint32_t address, const BYTE* data, int length, int deviceId)
{
    CVariDataSysExOstrelDT1 msg(address, deviceId);
    // Null or empty data still yields a complete message, holding just the address and the
    // checksum.
    if (data && length > 0)
        msg.AppendBytes(data, static_cast<ULONG>(length));
    msg.AppendChecksum();
    return msg;
}

LVariDataSysEx MakePrmFieldDataSet(PrmID id, int value, int deviceId)
{
    std::uint32_t address = 0;
    int coding = 0;
    const int size = GetPrmExAddress(id, &address, &coding);
    if (size <= 0)
        return LVariDataSysEx();
    // The field size from the address map has to fit in these eight bytes.
    BYTE field[8];
    WriteExField(EncodeExValue(value, coding), size, field);
    // Converting to the base type loses nothing, since the derived builders add no data members.
    return MakeExDataSet(address, field, size, deviceId);
}

CVariDataSysExOstrelDT1 MakeExNameDataSet(std::uint32_t address, LPCSTR text, int count, int deviceId)
{
    CVariDataSysExOstrelDT1 msg(address, deviceId);
    AppendSysExName(msg, text, count);
    msg.AppendChecksum();
    return msg;
}

CVariDataSysExOstrelRQ1 MakeBlockRequest(std::uint32_t address, std::uint32_t size, int deviceId)
{
    return CVariDataSysExOstrelRQ1(address, size, deviceId);
}

LVariDataSysEx MakePrmBlocksRequest(PrmID id1, PrmID id2, int deviceId)
{
    std::uint32_t a1 = 0, a2 = 0;
    int coding = 0;
    const int n1 = GetPrmExAddress(id1, &a1, &coding);
    const int n2 = GetPrmExAddress(id2, &a2, &coding);
    if (n1 <= 0 || n2 <= 0)
        return LVariDataSysEx();
    const std::uint32_t low = a1 < a2 ? a1 : a2;
    const std::uint32_t high = a1 < a2 ? a2 : a1;
    // The span ends with the higher field, so that field's size counts. Addresses 0x100 and 0x110
    // with a 4-byte field at 0x110 give 0x10 + 4 = 0x14 bytes.
    const int highSize = a1 < a2 ? n2 : n1;
    return MakeBlockRequest(low, high - low + static_cast<std::uint32_t>(highSize), deviceId);
}

CVariDataSysExOstrelRQ1 MakeLibRequest(int dumpType, int index, int deviceId)
{
    // The two index bytes take the place of a size, hence the open form of the request.
    CVariDataSysExOstrelRQ1 msg(PackExAddress(UNIT_AREA_DUMP, dumpType, 0, 0), deviceId);
    AppendExIndex(msg, index);
    msg.AppendChecksum();
    return msg;
}

CVariDataSysExOstrelDT1 MakeRemoteMode(bool on, int deviceId)
{
    const BYTE data = on ? 1 : 0;
    return MakeExDataSet(PackExAddress(UNIT_AREA_METER, 0, 0, 0), &data, 1, deviceId);
}

CVariDataSysExOstrelRQ1 MakeUnitNameRequest()
{
    return CVariDataSysExOstrelRQ1(PackExAddress(UNIT_AREA_UNIT_NAME, 0, 0, 0x48), 7, OSTREL_DEVICE_ALL);
}

LVariDataSysEx MakeIdentityRequest()
{
    LVariDataSysEx msg;
    const BYTE body[4] = {0x7E, 0x7F, 0x06, 0x01};
    msg.AppendBytes(body, 4);
    return msg;
}

CVariDataSysExMMC MakeMmc(int command, int deviceId)
{
    return CVariDataSysExMMC(command, deviceId);
}

CVariDataSysExOstrelDT1 MakeRcdrReqTrans(int code, const BYTE* operands, int count, int deviceId)
{
    CVariDataSysExOstrelDT1 msg(PackExAddress(UNIT_AREA_PRJCTRL, 0x10, 0, 0), deviceId);
    // The code and the operands are not masked here, so they have to be 7-bit values already.
    msg.AppendByte(static_cast<BYTE>(code));
    if (operands && count > 0)
        msg.AppendBytes(operands, static_cast<ULONG>(count));
    msg.AppendChecksum();
    return msg;
}

// ---- project control ----

CVariDataSysExPrjCtrl MakePrjCtrl(int code, int deviceId)
{
    CVariDataSysExPrjCtrl msg(code, deviceId);
    const BYTE ops[6] = {};
    msg.AppendBytes(ops, 6);
    msg.AppendChecksum();
    return msg;
}

namespace {

// code, 00 00 option 00, the index; the caller appends the rest.
CVariDataSysExPrjCtrl PrjCtrlWithIndex(int code, int option, int index, int deviceId)
{
    CVariDataSysExPrjCtrl msg(code, deviceId);
    msg.AppendOption(option);
    AppendExIndex(msg, index);
    return msg;
}

CVariDataSysExPrjCtrl Finish(CVariDataSysExPrjCtrl msg)
{
    msg.AppendChecksum();
    return msg;
}

}  // namespace

CVariDataSysExPrjCtrl MakePrjCtrlLoadPrj(int index, int option, int deviceId)
{
    return Finish(PrjCtrlWithIndex(PRJCTRL_LOAD_PRJ, option, index, deviceId));
}

CVariDataSysExPrjCtrl MakePrjCtrlDeletePrj(int index, int deviceId)
{
    return Finish(PrjCtrlWithIndex(PRJCTRL_DELETE_PRJ, 0, index, deviceId));
}

CVariDataSysExPrjCtrl MakePrjCtrlCreatePrj(int sampleFreqCode, int options, LPCSTR name, int deviceId)
{
    CVariDataSysExPrjCtrl msg(PRJCTRL_CREATE_PRJ, deviceId);
    // Options 2 gives the flag bytes 1 0, options 1 gives 0 1, and higher bits are ignored. The
    // three zeros keep the name at the same offset as in the rename messages.
    const BYTE ops[6] = {static_cast<BYTE>(sampleFreqCode & 0x7F), static_cast<BYTE>((options >> 1) & 1),
                         static_cast<BYTE>(options & 1), 0, 0, 0};
    msg.AppendBytes(ops, 6);
    AppendSysExName(msg, name);
    return Finish(std::move(msg));
}

CVariDataSysExPrjCtrl MakePrjCtrlRenamePrj(int index, LPCSTR name, int option, int deviceId)
{
    CVariDataSysExPrjCtrl msg = PrjCtrlWithIndex(PRJCTRL_RENAME_PRJ, option, index, deviceId);
    AppendSysExName(msg, name);
    return Finish(std::move(msg));
}

CVariDataSysExPrjCtrl MakePrjCtrlLoadSong(int index, int option, int deviceId)
{
    return Finish(PrjCtrlWithIndex(PRJCTRL_LOAD_SONG, option, index, deviceId));
}

CVariDataSysExPrjCtrl MakePrjCtrlDeleteSong(int index, int deviceId)
{
    return Finish(PrjCtrlWithIndex(PRJCTRL_DELETE_SONG, 0, index, deviceId));
}

CVariDataSysExPrjCtrl MakePrjCtrlRenameSong(int index, LPCSTR name, int option, int deviceId)
{
    CVariDataSysExPrjCtrl msg = PrjCtrlWithIndex(PRJCTRL_RENAME_SONG, option, index, deviceId);
    AppendSysExName(msg, name);
    return Finish(std::move(msg));
}

CVariDataSysExPrjCtrl MakePrjCtrlInitialise(int items, int deviceId)
{
    // The items value travels in the index position and is therefore limited to 14 bits.
    return Finish(PrjCtrlWithIndex(PRJCTRL_INITIALISE, 0, items, deviceId));
}

CVariDataSysExTrkPrmCtrl MakeTrkPrmCtrl(const int outPatch[RCDR_TRACKS], int deviceId)
{
    CVariDataSysExTrkPrmCtrl msg(deviceId);
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        const int v = outPatch[t];
        // Both branches write two bytes, so the pair for track t starts 2t bytes after the fixed
        // operands. Patch 16383 would also encode as 7F 7F, so real patches have to stay below it.
        if (v < 0) {
            msg.AppendByte(0x7F);
            msg.AppendByte(0x7F);
        } else {
            AppendExIndex(msg, v);
        }
    }
    msg.AppendChecksum();
    return msg;
}

CVariDataSysExPrjCtrl MakePrjCtrlMoveSong(int targetIndex, int songIndex, int deviceId)
{
    // PrjCtrlWithIndex does not fit here: the target takes the first two operand bytes, and the
    // song to move takes the last two.
    CVariDataSysExPrjCtrl msg(PRJCTRL_MOVE_SONG, deviceId);
    AppendExIndex(msg, targetIndex);
    msg.AppendByte(0);
    msg.AppendByte(0);
    AppendExIndex(msg, songIndex);
    return Finish(std::move(msg));
}

// ---------------------------------------------------------------------------
// Parsers

int ParseIdentityReply(const BYTE* body, int length, DWORD* revision)
{
    if (!body || length < 3 || body[0] != 0x7E)
        return -1;
    static const BYTE ours[7] = {0x06, 0x02, 0x41, 0x57, 0x02, 0x00, 0x00};
    // The 13 bytes are 7E, the device ID, seven fixed bytes and four revision bytes. The length is
    // tested first because the loop reads up to body[8].
    if (length == 13) {
        bool match = true;
        for (int i = 0; i < 7; ++i)
            match = match && body[2 + i] == ours[i];
        if (match) {
            if (revision)
                *revision = DWORD(body[9]) << 24 | DWORD(body[10]) << 16 | DWORD(body[11]) << 8 | body[12];
            return body[1] & 0x7F;
        }
    }
    // A 13-byte reply whose fixed bytes differ also ends here, so another model counts as another
    // device.
    if (length >= 4 && body[2] == 0x06 && body[3] == 0x02)
        return -2;
    return -1;
}

bool ParseOstrelHeader(const BYTE* body, int length, _ostrel_header* header)
{
    // Seven bytes are the maker, the device, three for the model, the command and the checksum. On
    // failure the header is left untouched; the model is reported but not compared, which is up to
    // the caller.
    if (!body || length < 7 || body[0] != OSTREL_MAKER_ID)
        return false;
    header->device = body[1];
    header->model = std::uint32_t(body[2]) << 16 | std::uint32_t(body[3]) << 8 | body[4];
    header->command = body[5];
    header->remaining = length - 7;
    return true;
}

namespace {

// 64 x log2(256 / i) for i = 64 to 255, rounded.
const BYTE MeterLogTable[192] = {
    128, 127, 126, 124, 123, 121, 120, 119, 118, 116, 115, 114, 113, 111, 110, 109,
    108, 107, 105, 104, 103, 102, 101, 100, 99, 98, 97, 96, 95, 94, 93, 92,
    91, 90, 89, 88, 87, 86, 85, 84, 83, 83, 82, 81, 80, 79, 78, 77,
    77, 76, 75, 74, 73, 73, 72, 71, 70, 69, 69, 68, 67, 66, 66, 65,
    64, 63, 63, 62, 61, 61, 60, 59, 59, 58, 57, 57, 56, 55, 55, 54,
    53, 53, 52, 51, 51, 50, 50, 49, 48, 48, 47, 46, 46, 45, 45, 44,
    44, 43, 42, 42, 41, 41, 40, 40, 39, 38, 38, 37, 37, 36, 36, 35,
    35, 34, 34, 33, 33, 32, 32, 31, 31, 30, 30, 29, 29, 28, 28, 27,
    27, 26, 26, 25, 25, 24, 24, 23, 23, 22, 22, 21, 21, 21, 20, 20,
    19, 19, 18, 18, 17, 17, 17, 16, 16, 15, 15, 14, 14, 14, 13, 13,
    12, 12, 12, 11, 11, 10, 10, 10, 9, 9, 8, 8, 8, 7, 7, 6,
    6, 6, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 1, 1, 1, 1,
};

// The index has to lie in 64 to 255; the shifts in ConvertMeterLevel keep it there.
int T(int i)
{
    return MeterLogTable[i - 64];
}

}  // namespace

int ConvertMeterLevel(int x)
{
    // Without this case full scale would land on T(255), which is 1 and not 0.
    if (x >= 32766)
        return 0;
    // Each band spans a factor of four, shifts x into the table's range and adds 128 per band
    // below the top. 16384 gives T(128) = 64, and 4096, two halvings lower, gives T(128) + 128 =
    // 192. The bands join smoothly: 8192 gives 128 and 8191 gives 129.
    if (x >= 8192)
        return T(x >> 7);
    if (x >= 2048)
        return T(x >> 5) + 128;
    if (x >= 512)
        return T(x >> 3) + 256;
    if (x >= 128)
        return T(x >> 1) + 384;
    if (x >= 32)
        return T(x << 1) + 512;
    // Too quiet for the table; MeterValueToLevel turns this into a large negative level.
    return 32767;
}
