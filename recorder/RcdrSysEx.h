// The recorder's System Exclusive message set: builders for every message the
// program sends and the parsers of the universal and maker headers it receives.
// Builders collect the payload (without F0 and F7) in an LVariDataSysEx.
#pragma once

#include <cstdint>

#include "midi/LMidiPortOutput.h"
#include "platform/windef.h"
#include "recorder/PrmID.h"

constexpr BYTE OSTREL_MAKER_ID = 0x41;
constexpr std::uint32_t OSTREL_MODEL_ID = 0x000057;
constexpr BYTE OSTREL_CMD_RQ1 = 0x11;   // request
constexpr BYTE OSTREL_CMD_DT1 = 0x12;   // data set
constexpr int OSTREL_DEVICE_ALL = 0x7F;
// Builders given this take the online unit's current device ID.
constexpr int OSTREL_DEVICE_CURRENT = -1;

// Unit areas outside the parameter areas (first address byte).
enum {
    UNIT_AREA_METER = 0x08,     // meter levels, remote mode
    UNIT_AREA_PRJCTRL = 0x09,   // project control and transport requests
    UNIT_AREA_ALERT = 0x0A,
    UNIT_AREA_DUMP = 0x20,
    UNIT_AREA_UNIT_NAME = 0x70,
};

// Project-control codes the program sends.
enum {
    PRJCTRL_LOAD_PRJ = 2,
    PRJCTRL_SAVE_PRJ = 3,
    PRJCTRL_DELETE_PRJ = 4,
    PRJCTRL_CREATE_PRJ = 8,
    PRJCTRL_RENAME_PRJ = 9,
    PRJCTRL_LOAD_SONG = 13,
    PRJCTRL_DELETE_SONG = 14,
    PRJCTRL_RENAME_SONG = 15,
    PRJCTRL_AUTO_MAP = 19,
    PRJCTRL_INITIALISE = 22,
    PRJCTRL_TRK_PRM = 24,
    PRJCTRL_MOVE_SONG = 25,
};

// MIDI Machine Control commands.
enum { MMC_STOP = 0x01, MMC_DEFERRED_PLAY = 0x03, MMC_RECORD_STROBE = 0x06 };

constexpr int RCDR_NAME_LENGTH = 16;

// The device ID the builders use by default: the online unit's (7F until an identity reply).
int GetCurrentOstrelDeviceID();

// ---- builders ----

// 41 dev 00 00 57.
class CVariDataSysExOstrel : public LVariDataSysEx {
public:
    explicit CVariDataSysExOstrel(int deviceId = OSTREL_DEVICE_CURRENT);
};

// Header, 12, the four address bytes; the checksum starts at the address.
class CVariDataSysExOstrelDT1 : public CVariDataSysExOstrel {
public:
    explicit CVariDataSysExOstrelDT1(std::uint32_t address, int deviceId = OSTREL_DEVICE_CURRENT);
};

// Header, 11, the four address bytes; with a size, also the size and the checksum.
class CVariDataSysExOstrelRQ1 : public CVariDataSysExOstrel {
public:
    explicit CVariDataSysExOstrelRQ1(std::uint32_t address, int deviceId = OSTREL_DEVICE_CURRENT);
    CVariDataSysExOstrelRQ1(std::uint32_t address, std::uint32_t size, int deviceId = OSTREL_DEVICE_CURRENT);
};

// A request to 09 00 code 00 (a code outside 1-26 becomes 7F).
class CVariDataSysExPrjCtrl : public CVariDataSysExOstrelRQ1 {
public:
    explicit CVariDataSysExPrjCtrl(int code, int deviceId = OSTREL_DEVICE_CURRENT);
    // The four operand bytes 00 00 option 00.
    void AppendOption(int option);
    static std::uint32_t AddressOf(int code);
};

// Project control 24 followed by 02 00 00 00 00 00.
class CVariDataSysExTrkPrmCtrl : public CVariDataSysExPrjCtrl {
public:
    explicit CVariDataSysExTrkPrmCtrl(int deviceId = OSTREL_DEVICE_CURRENT);
};

// 7F dev 06, then the command byte unless it is negative.
class CVariDataSysExMMC : public LVariDataSysEx {
public:
    explicit CVariDataSysExMMC(int command = -1, int deviceId = OSTREL_DEVICE_CURRENT);
};

// A 14-bit index as two 7-bit bytes, bits 7-13 first.
void AppendExIndex(LVariDataSysEx& msg, int index);
// The one way a name goes to the unit: exactly count bytes, each masked to 7 bits
// (no byte can end the message early); a text shorter than count is padded with blanks.
void AppendSysExName(LVariDataSysEx& msg, LPCSTR text, int count = RCDR_NAME_LENGTH);

// Complete messages (checksum included where the message has one).
CVariDataSysExOstrelDT1 MakeExDataSet(std::uint32_t address, const BYTE* data, int length,
                                      int deviceId = OSTREL_DEVICE_CURRENT);
// One parameter field: address, size and coding from the address map. Empty when the identifier has no field.
LVariDataSysEx MakePrmFieldDataSet(PrmID id, int value, int deviceId = OSTREL_DEVICE_CURRENT);
// A name written from the parameter's address on, through AppendSysExName.
CVariDataSysExOstrelDT1 MakeExNameDataSet(std::uint32_t address, LPCSTR text, int count,
                                          int deviceId = OSTREL_DEVICE_CURRENT);
CVariDataSysExOstrelRQ1 MakeBlockRequest(std::uint32_t address, std::uint32_t size,
                                         int deviceId = OSTREL_DEVICE_CURRENT);
// One block request covering the fields of two identifiers: from the lower address, the distance to the
// higher one plus its field size. Empty when either has no field.
LVariDataSysEx MakePrmBlocksRequest(PrmID id1, PrmID id2, int deviceId = OSTREL_DEVICE_CURRENT);
CVariDataSysExOstrelRQ1 MakeLibRequest(int dumpType, int index, int deviceId = OSTREL_DEVICE_CURRENT);
CVariDataSysExOstrelDT1 MakeRemoteMode(bool on, int deviceId = OSTREL_DEVICE_CURRENT);
// Always to device 7F.
CVariDataSysExOstrelRQ1 MakeUnitNameRequest();
LVariDataSysEx MakeIdentityRequest();
CVariDataSysExMMC MakeMmc(int command, int deviceId = OSTREL_DEVICE_CURRENT);
// Data set to 09 10 00 00: the code, then the operands.
CVariDataSysExOstrelDT1 MakeRcdrReqTrans(int code, const BYTE* operands = nullptr, int count = 0,
                                         int deviceId = OSTREL_DEVICE_CURRENT);

// Project control.
CVariDataSysExPrjCtrl MakePrjCtrl(int code, int deviceId = OSTREL_DEVICE_CURRENT);  // six operand bytes 0
CVariDataSysExPrjCtrl MakePrjCtrlLoadPrj(int index, int option, int deviceId = OSTREL_DEVICE_CURRENT);
CVariDataSysExPrjCtrl MakePrjCtrlDeletePrj(int index, int deviceId = OSTREL_DEVICE_CURRENT);
// options: bit 1 and bit 0 become the two flag bytes.
CVariDataSysExPrjCtrl MakePrjCtrlCreatePrj(int sampleFreqCode, int options, LPCSTR name,
                                           int deviceId = OSTREL_DEVICE_CURRENT);
CVariDataSysExPrjCtrl MakePrjCtrlRenamePrj(int index, LPCSTR name, int option, int deviceId = OSTREL_DEVICE_CURRENT);
CVariDataSysExPrjCtrl MakePrjCtrlLoadSong(int index, int option, int deviceId = OSTREL_DEVICE_CURRENT);
CVariDataSysExPrjCtrl MakePrjCtrlDeleteSong(int index, int deviceId = OSTREL_DEVICE_CURRENT);
CVariDataSysExPrjCtrl MakePrjCtrlRenameSong(int index, LPCSTR name, int option, int deviceId = OSTREL_DEVICE_CURRENT);
CVariDataSysExPrjCtrl MakePrjCtrlInitialise(int items, int deviceId = OSTREL_DEVICE_CURRENT);
// One output patch per track (-1 none, sent as 7F 7F).
CVariDataSysExTrkPrmCtrl MakeTrkPrmCtrl(const int outPatch[RCDR_TRACKS], int deviceId = OSTREL_DEVICE_CURRENT);
CVariDataSysExPrjCtrl MakePrjCtrlMoveSong(int targetIndex, int songIndex, int deviceId = OSTREL_DEVICE_CURRENT);

// ---- parsers ----

// Identity reply: the device ID (0-7F) of our model, with the revision (bytes 9-12, most significant first);
// -2 for another device's identity reply; -1 for anything else.
int ParseIdentityReply(const BYTE* body, int length, DWORD* revision = nullptr);

struct _ostrel_header {
    int device;
    std::uint32_t model;
    int command;
    int remaining;   // bytes after the command, the checksum not counted
};
// At least 7 bytes starting with the maker ID. The checksum is neither counted nor checked.
bool ParseOstrelHeader(const BYTE* body, int length, _ostrel_header* header);

// Meter level conversion of x = 2v (0-32766): 0 at full scale, 64 more for every halving.
int ConvertMeterLevel(int x);
// A received 14-bit meter value to the meter scale (negative below the scale: the meter clamps).
inline int MeterValueToLevel(int v) { return 0x8001 - 32 * ConvertMeterLevel(2 * v); }
