// Bulk dumps: reassembly of the packets on the MIDI-in thread and decoding of
// the finished dump on the list worker thread.
//
// A dump arrives as data sets to 20 T a2 a3 (T the type, a2 << 7 | a3 the
// packet's offset). The first packet starts with a 16-byte header; the payload
// travels 7-of-8 packed; the unpacked payload is a stream of values in a fixed
// identifier order, most significant byte first.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/CDataStream.h"
#include "platform/windef.h"
#include "recorder/PrmID.h"
#include "recorder/RcdrListInfo.h"
#include "recorder/RcdrPrmDesc.h"
#include "recorder/RcdrPrmModel.h"

class CTarskPrmRW;

// Dump types.
enum : int {
    LIBMSG_SYSTEM = 0x10,
    LIBMSG_PRJ_PRM = 0x11,
    LIBMSG_PRJ_INFO = 0x12,
    LIBMSG_PRJ_NAMES = 0x13,
    LIBMSG_SONG_PRM = 0x14,
    LIBMSG_SONG_INFO = 0x15,
    LIBMSG_SONG_NAMES = 0x16,
    LIBMSG_TYPE_NONE = 255,
};

constexpr int LIBMSG_HEADER_SIZE = 16;
// A packet is one data set in one 512-byte input buffer: at most 499 data bytes.
constexpr int LIBMSG_MAX_PACKET_DATA = 499;
// The last packet's offset is 14 bits, so a dump carries at most this many packed payload bytes.
constexpr std::uint32_t LIBMSG_MAX_PACKED_LENGTH = 0x3FFF + LIBMSG_MAX_PACKET_DATA - LIBMSG_HEADER_SIZE;

// Packed length L to the unpacked length: 7 per group of 8, k - 1 for a last group of k >= 2.
std::uint32_t LibUnpackedLength(std::uint32_t packedLength);

// ---- reassembly ----

class CLibMsgRxBuf {
public:
    explicit CLibMsgRxBuf(std::uint32_t capacity);
    CLibMsgRxBuf(const CLibMsgRxBuf&) = delete;
    CLibMsgRxBuf& operator=(const CLibMsgRxBuf&) = delete;

    // False when the buffer is full.
    bool Append(BYTE b);
    std::uint32_t GetCapacity() const { return m_capacity; }
    std::uint32_t GetLength() const { return m_length; }
    bool IsFull() const { return m_length == m_capacity; }
    const BYTE* GetData() const { return m_data.get(); }

private:
    std::uint32_t m_capacity;
    std::uint32_t m_length = 0;
    std::unique_ptr<BYTE[]> m_data;
};

// Unpacks n packed bytes: full groups of 8 first, then the short last group. False when a byte would
// overflow the buffer (the bytes before it stay).
bool UnpackDumpGroups(CLibMsgRxBuf& buffer, const BYTE* data, int n);

class CLibMsgParserGen {
public:
    // Remembers the connection it arrives in.
    CLibMsgParserGen();
    CLibMsgParserGen(const CLibMsgParserGen&) = delete;
    CLibMsgParserGen& operator=(const CLibMsgParserGen&) = delete;
    virtual ~CLibMsgParserGen() = default;

    int GetType() const { return m_type; }
    int GetNumber() const { return m_number; }
    std::uint32_t GetReceived() const { return m_received; }
    int GetHeaderValue() const { return m_value; }
    std::uint32_t GetPackedLength() const { return m_packedLength; }
    std::uint32_t GetUnpackedLength() const { return m_unpackedLength; }
    int GetFlag() const { return m_flag; }
    const CLibMsgRxBuf* GetBuffer() const { return m_buffer.get(); }
    int GetUserValue() const { return m_userValue; }
    // The connection generation the dump arrived in; the list worker applies it only while it is current.
    DWORD GetGeneration() const { return m_generation; }

protected:
    BYTE m_type = LIBMSG_TYPE_NONE;
    int m_number = 0;
    std::uint32_t m_received = 0;
    int m_value = 0;
    std::uint32_t m_packedLength = 0;
    std::uint32_t m_unpackedLength = 0;
    int m_flag = 0;
    std::unique_ptr<CLibMsgRxBuf> m_buffer;
    BYTE m_userValue = 0;
    DWORD m_generation;
};

class CLibMsgParserBase : public CLibMsgParserGen {
public:
    enum : int { ADD_ERROR = 0, ADD_MORE = 1, ADD_COMPLETE = 2 };

    // One packet of type T at offset p: 0 error (the parser is reset), 1 more expected, 2 complete.
    virtual int AddPacket(int type, std::uint32_t offset, const BYTE* data, int length, int value);
    virtual void Run() {}
    // Drops the dump under way when it is of this type.
    virtual void Abort(int type);
    // Type none, everything 0, no buffer.
    virtual void Reset();
};

class CLibMsgParser : public CLibMsgParserBase {
public:
    // One handler per dump type; the base handlers do nothing.
    virtual void OnLibSystem() {}
    virtual void OnLibProjectPrm() {}
    virtual void OnLibProjectInfo() {}
    virtual void OnLibProjectNames() {}
    virtual void OnLibSongPrm() {}
    virtual void OnLibSongInfo() {}
    virtual void OnLibSongNames() {}
    // Types 0-9, 23 and 24.
    virtual void OnLibOther(int type) { (void)type; }
};

// The program's dump: its handlers replace the model's areas and hand list entries to the list worker.
class CLibMsgParserHelm : public CLibMsgParser {
public:
    // The areas a dump replaces and the object whose NotifyAll tells the listeners (the program's model
    // and the receiving object unless told otherwise).
    explicit CLibMsgParserHelm(const _rcdr_model_areas& areas = RcdrModelAreas(), CTarskPrmRW* rw = nullptr)
        : m_areas(areas), m_rw(rw)
    {
    }

    // Dispatch by type; nothing without a buffer or with an empty one. List worker thread.
    void Run() override;

    void OnLibSystem() override;
    void OnLibProjectPrm() override;
    void OnLibProjectInfo() override;
    void OnLibProjectNames() override;
    void OnLibSongPrm() override;
    void OnLibSongInfo() override;
    void OnLibSongNames() override;

protected:
    const BYTE* Data() const { return m_buffer->GetData(); }
    ULONG Size() const { return m_buffer->GetLength(); }
    void NotifyAll();

    _rcdr_model_areas m_areas;
    CTarskPrmRW* m_rw;
};

// ---- identifier sequences ----

class CLibIDMaker {
public:
    virtual ~CLibIDMaker() = default;
    // The next identifier of the sequence and its descriptor; nullptr at the end.
    virtual const _prm_desc* Next(PrmID* id);
    virtual bool HasMore() const { return false; }
    virtual const _prm_desc* GetDesc() const { return nullptr; }
    virtual PrmID GetID() const { return PRMID_NONE; }

protected:
    // Steps past the current identifier.
    virtual void Advance();

    int m_block = 0;
    int m_element = 0;
};

// System blocks 0-14.
class CLibIDMakerSystem : public CLibIDMaker {
public:
    bool HasMore() const override;
    const _prm_desc* GetDesc() const override;
    PrmID GetID() const override;
};

// Project blocks 0-13, the network-input table port by port and channel by channel (blocks 14-17 of each),
// block 18, then the project record (track blocks 0, 1, 7, 9) of each track.
class CLibIDMakerProjPrm : public CLibIDMaker {
public:
    bool HasMore() const override { return m_phase < PhaseEnd; }
    const _prm_desc* GetDesc() const override;
    PrmID GetID() const override;

protected:
    void Advance() override;

private:
    enum { PhaseBlocks, PhaseNetIn, PhasePlayMode, PhaseTracks, PhaseEnd };
    int m_phase = PhaseBlocks;
    int m_netIn = 0;    // port * 320 + channel * 4 + row
    int m_track = 0;
    int m_trkBlock = 0; // index into the project record's blocks
};

// Song blocks 0-7, the song record (track blocks 2-6, 8, 10, 11) of each track, then marker blocks 0-2 of
// each marker.
class CLibIDMakerSongPrm : public CLibIDMaker {
public:
    bool HasMore() const override { return m_phase < PhaseEnd; }
    const _prm_desc* GetDesc() const override;
    PrmID GetID() const override;

protected:
    void Advance() override;

private:
    enum { PhaseBlocks, PhaseTracks, PhaseMarkers, PhaseEnd };
    int m_phase = PhaseBlocks;
    int m_index = 0;     // track or marker
    int m_subBlock = 0;  // index into the record's blocks
};

// Project blocks 0 to the limit (4 for an entry, 0 for the names-only list).
class CLibIDMakerProjInfo : public CLibIDMaker {
public:
    explicit CLibIDMakerProjInfo(int limit) : m_limit(limit) {}
    bool HasMore() const override { return m_block <= m_limit; }
    const _prm_desc* GetDesc() const override;
    PrmID GetID() const override;

private:
    int m_limit;
};

// Song blocks 0 to the limit (7 for an entry, 0 for the names-only list).
class CLibIDMakerSongInfo : public CLibIDMaker {
public:
    explicit CLibIDMakerSongInfo(int limit) : m_limit(limit) {}
    bool HasMore() const override { return m_block <= m_limit; }
    const _prm_desc* GetDesc() const override;
    PrmID GetID() const override;

private:
    int m_limit;
};

// Bytes a value of the block type takes in the stream.
int LibValueWidth(int type);

// ---- value streams ----

// The unpacked bytes of a dump (or a buffer being written), walked in the order of its identifier
// sequence, into or out of an image of the area it fills.
class CLibStream : public CDataStreamBuffer {
public:
    // Over size bytes at data (not owned); a null data gives an owned buffer to write into.
    CLibStream(std::unique_ptr<CLibIDMaker> maker, const BYTE* data, ULONG size);

    // Reads every value of the sequence whose storage resolves into the image, each with the setter of
    // its block type; stops at the first value that cannot be read. True when nothing failed.
    bool ReadArea();
    // Writes every value of the sequence from the image. True when nothing failed.
    bool WriteArea();
    // The identifier's storage in the image, or nullptr.
    virtual void* GetValuePtr(PrmID id) = 0;

protected:
    virtual bool OnBeginWrite() { return true; }
    virtual bool OnEndWrite() { return true; }
    virtual bool OnBeginRead() { return true; }
    virtual bool OnEndRead() { return true; }

    bool ReadBig(int width, std::uint32_t* value);
    bool WriteBig(int width, std::uint32_t value);

    std::unique_ptr<CLibIDMaker> m_maker;
};

class CLibStreamSystem : public CLibStream {
public:
    CLibStreamSystem(_sys_area* image, const BYTE* data, ULONG size);
    void* GetValuePtr(PrmID id) override { return ResolveAreaStorage(id, m_image); }

private:
    _sys_area* m_image;
};

class CLibStreamProjectPrm : public CLibStream {
public:
    CLibStreamProjectPrm(_prj_area* image, const BYTE* data, ULONG size);
    void* GetValuePtr(PrmID id) override { return ResolveAreaStorage(id, m_image); }

private:
    _prj_area* m_image;
};

class CLibStreamSongPrm : public CLibStream {
public:
    CLibStreamSongPrm(_song_area* image, const BYTE* data, ULONG size);
    void* GetValuePtr(PrmID id) override { return ResolveAreaStorage(id, m_image); }

private:
    _song_area* m_image;
};

// A list entry: the 4-byte entry index, then the record's values.
class CLibStreamEntry : public CLibStream {
public:
    LONG GetIndex() const { return m_index; }
    void SetIndex(LONG index) { m_index = index; }

protected:
    using CLibStream::CLibStream;
    bool OnBeginRead() override;
    bool OnBeginWrite() override;

private:
    LONG m_index = 0;
};

class CLibStreamProjectInfo : public CLibStreamEntry {
public:
    CLibStreamProjectInfo(_project_info* image, int limit, const BYTE* data, ULONG size);
    void* GetValuePtr(PrmID id) override { return ResolvePrjInfoStorage(id, m_image); }

private:
    _project_info* m_image;
};

class CLibStreamSongInfo : public CLibStreamEntry {
public:
    CLibStreamSongInfo(_song_info* image, int limit, const BYTE* data, ULONG size);
    void* GetValuePtr(PrmID id) override { return ResolveSongInfoStorage(id, m_image); }

private:
    _song_info* m_image;
};

// ---- packet reception ----

// The dump under construction (MIDI-in thread only).
class CLibMsgReceiver {
public:
    // The areas and the object the completed dumps are made for.
    explicit CLibMsgReceiver(const _rcdr_model_areas& areas = RcdrModelAreas(), CTarskPrmRW* rw = nullptr)
        : m_areas(areas), m_rw(rw)
    {
    }

    // One packet (address 20 T a2 a3). Returns the parser when the dump is complete; the caller owns it.
    std::unique_ptr<CLibMsgParserHelm> AddPacket(std::uint32_t address, const BYTE* data, int length);
    const CLibMsgParserHelm* GetParser() const { return m_parser.get(); }

private:
    _rcdr_model_areas m_areas;
    CTarskPrmRW* m_rw;
    std::unique_ptr<CLibMsgParserHelm> m_parser;
};

// The receive dispatch's entry for unit area 20: a completed dump goes to the list worker thread.
void ReceiveDumpPacket(std::uint32_t address, const BYTE* data, int length);
