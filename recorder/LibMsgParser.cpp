/*
 * Turns the packets of a bulk dump back into parameter values. Packets go through the receiver
 * into a parser, which reads the header, unpacks the 7-bit groups into a buffer and reports when
 * the buffer is full; the finished parser is then handed to the list worker. There Run picks a
 * handler by dump type, and a value stream reads the buffer while an identifier maker says which
 * parameter comes next. Values carry no identifiers of their own, so the order in which a maker
 * walks its blocks is the data format itself. A dump must start at offset 0 and continue without a
 * gap.
 */
#include "recorder/LibMsgParser.h"

#include "recorder/LibMsgManager.h"
#include "recorder/MarkerManager.h"
#include "recorder/MidiExValue.h"
#include "recorder/RcdrConnGeneration.h"
#include "recorder/RcdrPrmRW.h"

// Eight packed bytes give seven data bytes; a shorter last group gives one less than its size,
// since its last byte holds the top bits. For 20 packed bytes: 2 * 7 + 3 = 17. A single left-over
// byte gives nothing, as in UnpackDumpGroups.
std::uint32_t LibUnpackedLength(std::uint32_t packedLength)
{
    const std::uint32_t rest = packedLength % 8;
    return packedLength / 8 * 7 + (rest > 1 ? rest - 1 : 0);
}

// ---------------------------------------------------------------------------
// Reassembly

CLibMsgRxBuf::CLibMsgRxBuf(std::uint32_t capacity) : m_capacity(capacity), m_data(new BYTE[capacity ? capacity : 1]())
{
}

// The capacity comes from the length in the dump's header, so a false here means the packets carry
// more than the header announced; AddPacket then drops the whole dump.
bool CLibMsgRxBuf::Append(BYTE b)
{
    if (m_length >= m_capacity)
        return false;
    m_data[m_length++] = b;
    return true;
}

namespace {

// A group of k packed bytes: k - 1 low-7-bit bytes, then their top bits (bit 6 for the first).
bool UnpackGroup(CLibMsgRxBuf& buffer, const BYTE* g, int k)
{
    const BYTE tops = g[k - 1];
    for (int j = 0; j + 1 < k; ++j) {
        // The first byte takes bit 6 of the tops in a short group too. With g[0] = 0x01 and tops =
        // 0x40 the result is 0x81.
        const BYTE b = static_cast<BYTE>((g[j] & 0x7F) | (((tops >> (6 - j)) & 1) << 7));
        if (!buffer.Append(b))
            return false;
    }
    return true;
}

}  // namespace

// Groups start afresh with each call, so a group never continues from one packet into the next.
// Bytes appended before a failure stay in the buffer, and the caller has to discard it.
bool UnpackDumpGroups(CLibMsgRxBuf& buffer, const BYTE* data, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        if (!UnpackGroup(buffer, data + i, 8))
            return false;
    // A single byte left over could only be a top-bits byte without data, so it is passed over
    // without an error.
    if (n - i >= 2)
        return UnpackGroup(buffer, data + i, n - i);
    return true;
}

// The generation is taken when the first packet arrives, not when the dump is run. The worker
// compares against it, so a dump begun on an earlier connection does not overwrite the state of
// the present one.
CLibMsgParserGen::CLibMsgParserGen() : m_generation(GetRcdrConnGeneration())
{
}

// Dropping the buffer is also what marks the parser as idle: without one, AddPacket refuses a
// packet whose offset is not 0.
void CLibMsgParserBase::Reset()
{
    m_type = LIBMSG_TYPE_NONE;
    m_number = 0;
    m_received = 0;
    m_value = 0;
    m_packedLength = 0;
    m_unpackedLength = 0;
    m_flag = 0;
    m_buffer.reset();
    m_userValue = 0;
}

// A dump of another type that is being received is left alone.
void CLibMsgParserBase::Abort(int type)
{
    if (type == m_type)
        Reset();
}

// The offset counts bytes as sent, header included, because m_received grows by the full packet
// length. A packet at offset 0 discards whatever was gathered so far.
int CLibMsgParserBase::AddPacket(int type, std::uint32_t offset, const BYTE* data, int length, int value)
{
    if (offset == 0) {
        Reset();
        // The header fields below are read up to data[15], so the length has to be checked before
        // them.
        if (!data || length < LIBMSG_HEADER_SIZE) {
            Reset();
            return ADD_ERROR;
        }
        m_type = static_cast<BYTE>(type);
        m_userValue = static_cast<BYTE>(value);
        // Two 7-bit halves, high one first: 1 and 2 give 1 * 128 + 2 = 130.
        m_number = (data[0] & 0x7F) << 7 | (data[1] & 0x7F);
        // This must come before the value is decoded, since the 4-bit masks below would turn the
        // four 0x7F bytes into a plain 0xFFFF. No buffer is made, and Run does nothing for such a
        // dump.
        if (data[2] == 0x7F && data[3] == 0x7F && data[4] == 0x7F && data[5] == 0x7F)
            return ADD_COMPLETE;  // a dump without data
        m_value = (data[2] & 0xF) << 12 | (data[3] & 0xF) << 8 | (data[4] & 0xF) << 4 | (data[5] & 0xF);
        m_flag = data[6] & 1;
        std::uint32_t packed = 0;
        // Eight 4-bit digits, highest first. The digits 0 0 0 0 0 1 2 0 give 0x120 = 288 packed
        // bytes, which unpack to 252.
        for (int i = 0; i < 8; ++i)
            packed = packed << 4 | (data[8 + i] & 0xFu);
        // The header is outside input: no dump can carry more than this.
        if (packed > LIBMSG_MAX_PACKED_LENGTH) {
            Reset();
            return ADD_ERROR;
        }
        m_packedLength = packed;
        m_unpackedLength = LibUnpackedLength(packed);
        m_buffer = std::make_unique<CLibMsgRxBuf>(m_unpackedLength);
        // The first packet may already carry data behind its header.
        if (!UnpackDumpGroups(*m_buffer, data + LIBMSG_HEADER_SIZE, length - LIBMSG_HEADER_SIZE)) {
            Reset();
            return ADD_ERROR;
        }
    } else {
        // A gap, a repeated packet or a change of type loses the whole dump, not just this packet.
        // The buffer is tested before the unpacking uses it, and a packet under two bytes cannot
        // hold a data byte.
        if (offset != m_received || !m_buffer || type != m_type || !data || length < 2 ||
            !UnpackDumpGroups(*m_buffer, data, length)) {
            Reset();
            return ADD_ERROR;
        }
    }
    m_received += static_cast<std::uint32_t>(length);
    // The end is found by the count of unpacked bytes; no packet is marked as the last.
    return m_buffer->IsFull() ? ADD_COMPLETE : ADD_MORE;
}

// ---------------------------------------------------------------------------
// Running a completed dump

void CLibMsgParserHelm::NotifyAll()
{
    (m_rw ? *m_rw : static_cast<CTarskPrmRW&>(GetRcvPrmRW())).NotifyAll();
}

// Runs on the list worker thread, within the generation check of OnRunTask.
void CLibMsgParserHelm::Run()
{
    if (!m_buffer || m_buffer->GetLength() == 0)
        return;
    switch (m_type) {
    case LIBMSG_SYSTEM: OnLibSystem(); break;
    case LIBMSG_PRJ_PRM: OnLibProjectPrm(); break;
    case LIBMSG_PRJ_INFO: OnLibProjectInfo(); break;
    case LIBMSG_PRJ_NAMES: OnLibProjectNames(); break;
    case LIBMSG_SONG_PRM: OnLibSongPrm(); break;
    case LIBMSG_SONG_INFO: OnLibSongInfo(); break;
    case LIBMSG_SONG_NAMES: OnLibSongNames(); break;
    default:
        // The named types have been dealt with above; the remaining numbers in these two ranges go
        // to the common handler and other types are ignored.
        if (m_type <= 9 || (m_type >= 16 && m_type <= 24))
            OnLibOther(m_type);
        break;
    }
}

// A short stream leaves the rest of the image 0 (not the defaults): the image starts zero-filled and
// replaces the area whole.
void CLibMsgParserHelm::OnLibSystem()
{
    auto image = std::make_unique<_sys_area>();
    CLibStreamSystem(image.get(), Data(), Size()).ReadArea();
    // The copy comes before the notification, so that listeners reading the area find the new
    // values.
    CopyArea(*m_areas.system, *image);
    NotifyAll();
}

void CLibMsgParserHelm::OnLibProjectPrm()
{
    auto image = std::make_unique<_prj_area>();
    CLibStreamProjectPrm(image.get(), Data(), Size()).ReadArea();
    CopyArea(*m_areas.project, *image);
    NotifyAll();
    // This only sets a flag. The manager's periodical turns it into a message, and the worker then
    // asks for the current project's list entry.
    GetLibMsgManager().SetRefreshPrjEntry();
}

void CLibMsgParserHelm::OnLibProjectInfo()
{
    _project_info info{};
    CLibStreamProjectInfo stream(&info, 4, Data(), Size());
    // Only a record read in full is passed on. The index from the head of the stream places it in
    // the list, and during a fetch SetPrjEntry also uses it to ask for the next entry.
    if (stream.ReadArea())
        GetLibMsgManager().SetPrjEntry(info, stream.GetIndex());
}

void CLibMsgParserHelm::OnLibProjectNames()
{
    _project_info scratch{};
    CLibStreamProjectInfo(&scratch, 0, Data(), Size()).ReadArea();
    NotifyAll();
}

void CLibMsgParserHelm::OnLibSongPrm()
{
    auto image = std::make_unique<_song_area>();
    CLibStreamSongPrm(image.get(), Data(), Size()).ReadArea();
    CopyArea(*m_areas.song, *image);
    NotifyAll();
    // Set after the copy, so that markers rebuilt from the song area are taken from the new song.
    GetMarkerManager().SetDirty();
    GetLibMsgManager().SetRefreshPrjEntry();
    GetLibMsgManager().SetRefreshEntries();
}

void CLibMsgParserHelm::OnLibSongInfo()
{
    _song_info info{};
    CLibStreamSongInfo stream(&info, 7, Data(), Size());
    if (stream.ReadArea())
        GetLibMsgManager().SetSongEntry(info, stream.GetIndex());
}

void CLibMsgParserHelm::OnLibSongNames()
{
    _song_info scratch{};
    CLibStreamSongInfo(&scratch, 0, Data(), Size()).ReadArea();
    NotifyAll();
}

// ---------------------------------------------------------------------------
// Identifier sequences

const _prm_desc* CLibIDMaker::Next(PrmID* id)
{
    // A null ends the loops in ReadArea and WriteArea, whether the walk is over or GetDesc has
    // nothing for the present position.
    if (!HasMore())
        return nullptr;
    const _prm_desc* desc = GetDesc();
    if (id)
        *id = GetID();
    // Descriptor and identifier both depend on the position, so they are taken before it moves.
    Advance();
    return desc;
}

void CLibIDMaker::Advance()
{
    // Moves through the elements of a block, then to element 0 of the next one. A block of 16
    // elements is left after element 15; one without a descriptor is left at once.
    const _prm_desc* desc = GetDesc();
    if (!desc || ++m_element >= desc->nCount) {
        m_element = 0;
        ++m_block;
    }
}

bool CLibIDMakerSystem::HasMore() const
{
    return m_block < PRM_BLOCKS_SYS;
}

const _prm_desc* CLibIDMakerSystem::GetDesc() const
{
    return FindAreaPrmDesc(PrmArea_SysPrm, m_block);
}

PrmID CLibIDMakerSystem::GetID() const
{
    return MakeSysID(m_block, m_element);
}

namespace {

constexpr int PRJ_LAST_PLAIN_BLOCK = 13;
constexpr int NETIN_ROWS = 4;  // blocks 14-17 of one input
// The network inputs are walked across the blocks, not block by block: all four rows of one
// channel, then the next channel, then the next port.
constexpr int NETIN_ITEMS = RCDR_NET_PORTS * RCDR_NET_CHANNELS * NETIN_ROWS;
constexpr int PRJ_PLAY_MODE_BLOCK = 18;
constexpr int PRJ_TRK_BLOCK_COUNT = sizeof(PRJ_TRK_BLOCKS) / sizeof(PRJ_TRK_BLOCKS[0]);
constexpr int SONG_TRK_BLOCK_COUNT = sizeof(SONG_TRK_BLOCKS) / sizeof(SONG_TRK_BLOCKS[0]);

}  // namespace

const _prm_desc* CLibIDMakerProjPrm::GetDesc() const
{
    switch (m_phase) {
    case PhaseBlocks: return FindAreaPrmDesc(PrmArea_ProjectPrm, m_block);
    case PhaseNetIn: return FindAreaPrmDesc(PrmArea_ProjectPrm, PRJ_PA_GAIN + m_netIn % NETIN_ROWS);
    case PhasePlayMode: return FindAreaPrmDesc(PrmArea_ProjectPrm, PRJ_PLAY_MODE_BLOCK);
    case PhaseTracks: return FindAreaPrmDesc(PrmArea_TrackPrm, PRJ_TRK_BLOCKS[m_trkBlock]);
    default: return nullptr;
    }
}

PrmID CLibIDMakerProjPrm::GetID() const
{
    switch (m_phase) {
    case PhaseBlocks: return MakePrjID(m_block, m_element);
    // The row changes fastest, then the channel, then the port. With two or more channels, item 6
    // is row 2 of channel 1 on port 0.
    case PhaseNetIn: {
        const int port = m_netIn / (RCDR_NET_CHANNELS * NETIN_ROWS);
        const int channel = m_netIn / NETIN_ROWS % RCDR_NET_CHANNELS;
        return MakePrjID(PRJ_PA_GAIN + m_netIn % NETIN_ROWS, channel, port);
    }
    case PhasePlayMode: return MakePrjID(PRJ_PLAY_MODE_BLOCK, 0);
    case PhaseTracks: return MakeTrkID(PRJ_TRK_BLOCKS[m_trkBlock], m_track, m_element);
    default: return PRMID_NONE;
    }
}

// Plain blocks, network inputs, the single play mode value, then the tracks. Within the tracks the
// element moves fastest, then the block, then the track, so one track's values lie together.
void CLibIDMakerProjPrm::Advance()
{
    switch (m_phase) {
    case PhaseBlocks:
        CLibIDMaker::Advance();
        if (m_block > PRJ_LAST_PLAIN_BLOCK)
            m_phase = PhaseNetIn;
        break;
    case PhaseNetIn:
        if (++m_netIn >= NETIN_ITEMS)
            m_phase = PhasePlayMode;
        break;
    case PhasePlayMode:
        m_phase = PhaseTracks;
        m_element = 0;
        break;
    case PhaseTracks: {
        const _prm_desc* desc = GetDesc();
        if (!desc || ++m_element >= desc->nCount) {
            m_element = 0;
            if (++m_trkBlock >= PRJ_TRK_BLOCK_COUNT) {
                m_trkBlock = 0;
                if (++m_track >= RCDR_TRACKS)
                    m_phase = PhaseEnd;
            }
        }
        break;
    }
    default:
        break;
    }
}

const _prm_desc* CLibIDMakerSongPrm::GetDesc() const
{
    switch (m_phase) {
    case PhaseBlocks: return FindAreaPrmDesc(PrmArea_SongPrm, m_block);
    case PhaseTracks: return FindAreaPrmDesc(PrmArea_TrackPrm, SONG_TRK_BLOCKS[m_subBlock]);
    case PhaseMarkers: return FindAreaPrmDesc(PrmArea_MarkerPrm, m_subBlock);
    default: return nullptr;
    }
}

PrmID CLibIDMakerSongPrm::GetID() const
{
    switch (m_phase) {
    case PhaseBlocks: return MakeSongID(m_block, m_element);
    case PhaseTracks: return MakeTrkID(SONG_TRK_BLOCKS[m_subBlock], m_index, m_element);
    case PhaseMarkers: return MakeMarkerID(m_subBlock, m_index, m_element);
    default: return PRMID_NONE;
    }
}

void CLibIDMakerSongPrm::Advance()
{
    if (m_phase == PhaseBlocks) {
        CLibIDMaker::Advance();
        if (m_block >= PRM_BLOCKS_SONG) {
            m_phase = PhaseTracks;
            // The same three counters serve tracks and markers, so each of these phases has to
            // begin with them at 0.
            m_index = m_subBlock = m_element = 0;
        }
        return;
    }
    if (m_phase >= PhaseEnd)
        return;
    // Tracks and markers share the steps below and differ only in these two limits: element first,
    // then sub-block, then track or marker.
    const int blocks = m_phase == PhaseTracks ? SONG_TRK_BLOCK_COUNT : PRM_BLOCKS_MARKER;
    const int count = m_phase == PhaseTracks ? RCDR_TRACKS : RCDR_MARKERS;
    const _prm_desc* desc = GetDesc();
    if (desc && ++m_element < desc->nCount)
        return;
    m_element = 0;
    if (++m_subBlock < blocks)
        return;
    m_subBlock = 0;
    if (++m_index < count)
        return;
    m_index = 0;
    // Relies on the phase values following one another as tracks, markers, end.
    ++m_phase;
}

const _prm_desc* CLibIDMakerProjInfo::GetDesc() const
{
    return FindAreaPrmDesc(PrmArea_ProjectPrm, m_block);
}

PrmID CLibIDMakerProjInfo::GetID() const
{
    return MakePrjID(m_block, m_element);
}

const _prm_desc* CLibIDMakerSongInfo::GetDesc() const
{
    return FindAreaPrmDesc(PrmArea_SongPrm, m_block);
}

PrmID CLibIDMakerSongInfo::GetID() const
{
    return MakeSongID(m_block, m_element);
}

int LibValueWidth(int type)
{
    switch (type) {
    case PRM_TYPE_S8:
    case PRM_TYPE_U8:
        return 1;
    case PRM_TYPE_S16:
    case PRM_TYPE_U16:
        return 2;
    case PRM_TYPE_S32:
    case PRM_TYPE_S32_HALVES:
        return 4;
    default:
        // An unknown type has width 0, which ReadBig and WriteBig refuse, so the walk stops there
        // instead of reading on out of step.
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Value streams

CLibStream::CLibStream(std::unique_ptr<CLibIDMaker> maker, const BYTE* data, ULONG size) : m_maker(std::move(maker))
{
    if (data)
        Attach(const_cast<BYTE*>(data), size);  // read only
}

// Highest byte first: 01 02 at width 2 gives 258. The sign is not extended, and on failure the
// value is left untouched.
bool CLibStream::ReadBig(int width, std::uint32_t* value)
{
    BYTE b[4];
    if (width < 1 || width > 4 || !Read(b, static_cast<ULONG>(width)))
        return false;
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v = v << 8 | b[i];
    *value = v;
    return true;
}

// The counterpart of ReadBig: 258 at width 2 is written as 01 02.
bool CLibStream::WriteBig(int width, std::uint32_t value)
{
    BYTE b[4];
    for (int i = 0; i < width; ++i)
        b[i] = static_cast<BYTE>(value >> (8 * (width - 1 - i)));
    return width >= 1 && width <= 4 && Write(b, static_cast<ULONG>(width));
}

bool CLibStream::ReadArea()
{
    if (!OpenRead() || !OnBeginRead())
        return false;
    bool ok = true;
    PrmID id = PRMID_NONE;
    while (const _prm_desc* desc = m_maker->Next(&id)) {
        void* storage = GetValuePtr(id);
        // An identifier without storage takes no bytes from the stream. GetValuePtr therefore
        // helps to define the layout: giving storage to one more parameter shifts every value
        // after it.
        if (!storage)
            continue;
        std::uint32_t v = 0;
        if (!ReadBig(LibValueWidth(desc->nType), &v)) {
            // Values stored before the stream ran out are kept and the rest of the image stays as
            // the caller set it. The callers that read whole areas rely on this and ignore the
            // result.
            ok = false;
            break;
        }
        // A one-byte FF arrives here as 255; the type passed along decides how it is stored.
        PrmSetValue(desc->nType, storage, static_cast<std::int32_t>(v));
    }
    // OnEndRead stands first so that it is also called after a failed read.
    return OnEndRead() && ok;
}

bool CLibStream::WriteArea()
{
    if (!OpenWrite() || !OnBeginWrite())
        return false;
    bool ok = true;
    PrmID id = PRMID_NONE;
    while (const _prm_desc* desc = m_maker->Next(&id)) {
        void* storage = GetValuePtr(id);
        // Skips the same identifiers as ReadArea, which keeps the written layout readable.
        if (!storage)
            continue;
        if (!WriteBig(LibValueWidth(desc->nType), static_cast<std::uint32_t>(PrmGetValue(desc->nType, storage)))) {
            ok = false;
            break;
        }
    }
    return OnEndWrite() && ok;
}

CLibStreamSystem::CLibStreamSystem(_sys_area* image, const BYTE* data, ULONG size)
    : CLibStream(std::make_unique<CLibIDMakerSystem>(), data, size), m_image(image)
{
}

CLibStreamProjectPrm::CLibStreamProjectPrm(_prj_area* image, const BYTE* data, ULONG size)
    : CLibStream(std::make_unique<CLibIDMakerProjPrm>(), data, size), m_image(image)
{
}

CLibStreamSongPrm::CLibStreamSongPrm(_song_area* image, const BYTE* data, ULONG size)
    : CLibStream(std::make_unique<CLibIDMakerSongPrm>(), data, size), m_image(image)
{
}

CLibStreamProjectInfo::CLibStreamProjectInfo(_project_info* image, int limit, const BYTE* data, ULONG size)
    : CLibStreamEntry(std::make_unique<CLibIDMakerProjInfo>(limit), data, size), m_image(image)
{
}

// An entry stream starts with its list index in four bytes, ahead of the values the maker walks.
// FF FF FF FF reads as -1.
bool CLibStreamEntry::OnBeginRead()
{
    std::uint32_t v = 0;
    if (!ReadBig(4, &v))
        return false;
    m_index = static_cast<LONG>(v);
    return true;
}

bool CLibStreamEntry::OnBeginWrite()
{
    return WriteBig(4, static_cast<std::uint32_t>(m_index));
}

CLibStreamSongInfo::CLibStreamSongInfo(_song_info* image, int limit, const BYTE* data, ULONG size)
    : CLibStreamEntry(std::make_unique<CLibIDMakerSongInfo>(limit), data, size), m_image(image)
{
}


// ---------------------------------------------------------------------------
// List records

void* ResolvePrjInfoStorage(PrmID id, _project_info* info)
{
    // Info dumps use the ordinary project identifiers; this maps them onto a list record instead
    // of the project area. A null makes the stream pass over the identifier.
    if (!info || PrmIdArea(id) != PrmArea_ProjectPrm)
        return nullptr;
    const int e = PrmIdElement(id);
    switch (PrmIdBlock20(id)) {
    // Each of the 16 name characters is an element of its own; the other fields are single values
    // at element 0.
    case 0: return e < 16 ? &info->name[e] : nullptr;
    case 1: return e == 0 ? &info->size : nullptr;
    case 2: return e == 0 ? &info->date : nullptr;
    case 3: return e == 0 ? &info->time : nullptr;
    case 4: return e == 0 ? &info->sampleRate : nullptr;
    default: return nullptr;
    }
}

void* ResolveSongInfoStorage(PrmID id, _song_info* info)
{
    if (!info || PrmIdArea(id) != PrmArea_SongPrm)
        return nullptr;
    const int e = PrmIdElement(id);
    // Block numbers are those of the song area and differ from the project's: block 1 is the
    // length here but the size there.
    switch (PrmIdBlock20(id)) {
    case 0: return e < 16 ? &info->name[e] : nullptr;
    case 1: return e == 0 ? &info->length : nullptr;
    case 2: return e == 0 ? &info->start : nullptr;
    case 3: return e == 0 ? &info->size : nullptr;
    case 4: return e == 0 ? &info->date : nullptr;
    case 5: return e == 0 ? &info->time : nullptr;
    case 6: return e == 0 ? &info->sampleRate : nullptr;
    case 7: return e == 0 ? &info->tracks : nullptr;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Packet reception

std::unique_ptr<CLibMsgParserHelm> CLibMsgReceiver::AddPacket(std::uint32_t address, const BYTE* data, int length)
{
    const int type = ExAddressIndex(address);
    const std::uint32_t offset = static_cast<std::uint32_t>(ExAddressPosition(address));
    // A new first packet replaces a dump still in progress, so one dump at a time is gathered.
    if (offset == 0)
        m_parser = std::make_unique<CLibMsgParserHelm>(m_areas, m_rw);
    // Also the state after a completed dump, whose parser has been moved out: packets arriving
    // then are dropped until the next one at offset 0.
    if (!m_parser)
        return nullptr;
    // A failed packet leaves the parser reset: later packets fail until a new first packet.
    if (m_parser->AddPacket(type, offset, data, length, 0) == CLibMsgParserBase::ADD_COMPLETE)
        return std::move(m_parser);
    return nullptr;
}

namespace {

// One receiver keeps the state between packets. It has no lock, so packets have to come from a
// single thread.
CLibMsgReceiver& DumpReceiver()
{
    static CLibMsgReceiver receiver;
    return receiver;
}

}  // namespace

void ReceiveDumpPacket(std::uint32_t address, const BYTE* data, int length)
{
    // Ownership passes to PostRunTask, which deletes the dump itself when no worker can take it.
    if (std::unique_ptr<CLibMsgParserHelm> done = DumpReceiver().AddPacket(address, data, length))
        GetLibMsgManager().PostRunTask(done.release());
}
