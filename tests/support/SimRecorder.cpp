/*
 * Simulates the unit's side of the message exchange: bytes given to Receive are logged, classified
 * and dispatched to a handler that changes the parameter memory or queues a reply. Replies pass
 * through QueueMessage, which applies the configured faults and puts them in m_out, or in m_held
 * when they are delayed; Flush then hands m_out to the sender. One recursive mutex guards the
 * state, so handlers can call the public methods while it is held. The Send methods follow the
 * same route: queue under the lock, release it, then flush.
 */
#include "tests/support/SimRecorder.h"

#include "tests/support/SimAddressMap.h"
#include "tests/support/SimDump.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace {

constexpr uint8_t kMaker = 0x41;
constexpr uint8_t kRequest = 0x11;
constexpr uint8_t kDataSet = 0x12;
constexpr uint8_t kBroadcast = 0x7F;
// 41 dev 00 00 57 cmd a0 a1 a2 a3 ... sum
constexpr size_t kMakerMin = 11;

// The simulator whose handler runs on this thread: sends made inside a
// handler are left to the flush that follows it.
thread_local const SimRecorder* t_inHandler = nullptr;

// Marks this thread as running a handler and restores the previous mark on exit. That lets
// simulators nest: if A's handler makes B receive something, B's scope ends by putting A back, so
// A's sends still wait.
class HandlerScope {
public:
    explicit HandlerScope(const SimRecorder* sim) : m_prev(t_inHandler) { t_inHandler = sim; }
    ~HandlerScope() { t_inHandler = m_prev; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    const SimRecorder* m_prev;
};

// The unit's power-on contents that are not 0: blank names, unpatched
// tracks, and the like. (area, block, value) for every element and index.
struct PowerOn {
    int area;
    int block;
    int32_t value;
};
constexpr PowerOn kPowerOn[] = {
    {SimMap::kProject, 0, 32},    {SimMap::kProject, 12, 1},   {SimMap::kSong, 0, 32},
    {SimMap::kTrack, 0, 32},      {SimMap::kTrack, 1, -1},     {SimMap::kTrack, 2, -1},
    {SimMap::kTrack, 9, 20},      {SimMap::kTrack, 10, 20},    {SimMap::kMarker, 1, 32},
    {SimMap::kSystem, 0, 6},      {SimMap::kSystem, 3, 16},    {SimMap::kSystem, 8, 1},
    {SimMap::kSystem, 11, 1},     {SimMap::kSystem, 14, 32},   {SimMap::kSystemTemp, 1, 1},
    {SimMap::kSystemTemp, 11, 32}, {SimMap::kSystemTemp, 14, 2}, {SimMap::kSystemTemp, 25, 32},
    {SimMap::kSystemTemp, 27, 1},
};

// The edit flag: system-temporary block 28.
constexpr int kEditFlagBlock = 28;

int EditFlagPosition()
{
    static const int position = SimMap::FindPosition(SimMap::kSystemTemp, kEditFlagBlock, 0);
    return position;
}

// The areas whose contents are saved with the project.
bool IsProjectContent(int area)
{
    return area == SimMap::kProject || area == SimMap::kSong || area == SimMap::kTrack || area == SimMap::kMarker;
}

} // namespace

// Turns hex text into bytes. Digits pair up from the left and any other character ends the current
// byte, so "F0 7e 1" gives F0 7E 01 and "123" gives 12 03. A "0x" prefix is not skipped: its 0
// becomes a byte of its own.
SimBytes SimHex(std::string_view text)
{
    SimBytes out;
    int nibbles = 0;
    uint8_t cur = 0;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else {
            if (nibbles)
                out.push_back(cur);
            nibbles = 0;
            cur = 0;
            continue;
        }
        cur = static_cast<uint8_t>(cur << 4 | v);
        if (++nibbles == 2) {
            out.push_back(cur);
            nibbles = 0;
            cur = 0;
        }
    }
    if (nibbles)
        out.push_back(cur);
    return out;
}

std::string SimHexString(const SimBytes& bytes)
{
    std::string s;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        s += buf;
    }
    return s;
}

// Gives the 7-bit value that brings the sum of the range to a multiple of 128. For bytes 70 and 48
// (hex) the sum is B8, and the result 48 brings it to 100. An empty range gives 0.
uint8_t SimChecksum(const uint8_t* first, const uint8_t* last)
{
    unsigned sum = 0;
    for (; first != last; ++first)
        sum += *first;
    return static_cast<uint8_t>((0u - sum) & 0x7F);
}

SimRecorder::SimRecorder()
    : m_firstGroups(SimDump::kMaxFirstGroups), m_laterGroups(SimDump::kMaxLaterGroups)
{
    for (int a = 0; a < SimMap::kAreaCount; ++a) {
        const SimMap::Area& area = SimMap::GetArea(a);
        m_memory[static_cast<size_t>(a)].assign(static_cast<size_t>(area.extent * area.indexCount), 0);
    }
    SetUnitName("OSTREL1");
    ResetMemory();
}

SimRecorder::~SimRecorder() = default;

void SimRecorder::SetSender(SendFn send)
{
    std::lock_guard lock(m_mutex);
    m_send = std::move(send);
}

void SimRecorder::SetClock(ClockFn clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

void SimRecorder::SetDeviceId(uint8_t id)
{
    std::lock_guard lock(m_mutex);
    m_deviceId = id & 0x7F;
}

uint8_t SimRecorder::DeviceId() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceId;
}

void SimRecorder::SetUnitName(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_name.size(); ++i)
        m_name[i] = i < name.size() ? static_cast<uint8_t>(name[i] & 0x7F) : ' ';
}

std::string SimRecorder::UnitName() const
{
    std::lock_guard lock(m_mutex);
    return std::string(m_name.begin(), m_name.end());
}

void SimRecorder::SetRevision(const std::array<uint8_t, 4>& revision)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < 4; ++i)
        m_revision[i] = revision[i] & 0x7F;
}

void SimRecorder::SetFaults(const SimFaults& faults)
{
    std::lock_guard lock(m_mutex);
    m_faults = faults;
}

SimFaults SimRecorder::Faults() const
{
    std::lock_guard lock(m_mutex);
    return m_faults;
}

void SimRecorder::SetUnplugged(bool unplugged)
{
    std::lock_guard lock(m_mutex);
    m_unplugged = unplugged;
    // Replies still waiting are dropped here, so plugging in again does not deliver them late.
    if (unplugged) {
        m_held.clear();
        m_out.clear();
    }
}

bool SimRecorder::IsUnplugged() const
{
    std::lock_guard lock(m_mutex);
    return m_unplugged;
}

void SimRecorder::SetDumpGroups(int firstPacket, int laterPackets)
{
    std::lock_guard lock(m_mutex);
    m_firstGroups = std::clamp(firstPacket, 0, SimDump::kMaxFirstGroups);
    m_laterGroups = std::clamp(laterPackets, 1, SimDump::kMaxLaterGroups);
}

// ---- receiving ----

void SimRecorder::Receive(const uint8_t* data, size_t n)
{
    {
        std::lock_guard lock(m_mutex);
        // An unplugged unit or an empty message leaves no trace in the log; a silent unit, below,
        // still logs what it ignores.
        if (m_unplugged || n == 0)
            return;
        SimMessage msg;
        msg.bytes.assign(data, data + n);
        const bool framed = data[0] == 0xF0;
        const uint8_t* body = data;
        size_t len = n;
        // The body handed on has no F0 and no F7. A missing F7 is tolerated, and data without F0
        // is passed whole and classified as Other.
        if (framed) {
            ++body;
            --len;
            if (len > 0 && body[len - 1] == 0xF7)
                --len;
        }
        msg.kind = Classify(body, len, framed);
        m_received.push_back(msg);
        if (!m_faults.silent) {
            // The scope ends before the Flush below, which would return at once if the mark were
            // still set.
            HandlerScope scope(this);
            Dispatch(body, len, msg.kind);
        }
    }
    m_cv.notify_all();
    Flush();
}

// Sorts a body by its leading bytes. Order matters: the device bytes are checked before the
// checksum, so a damaged message for another device counts as OtherDevice, not BadChecksum.
// Messages from this maker that are too short or match no known form end as OtherMaker. Callers
// hold the mutex, since m_deviceId is read.
SimMsgKind SimRecorder::Classify(const uint8_t* b, size_t n, bool framed) const
{
    if (!framed || n == 0)
        return SimMsgKind::Other;
    const auto forUs = [this](uint8_t dev) { return dev == kBroadcast || dev == m_deviceId; };
    if (b[0] == 0x7E) {
        if (n == 4 && b[2] == 0x06 && b[3] == 0x01)
            return forUs(b[1]) ? SimMsgKind::IdentityRequest : SimMsgKind::OtherDevice;
        return SimMsgKind::Other;
    }
    if (b[0] == 0x7F) {
        if (n >= 3 && b[2] == 0x06)
            return forUs(b[1]) ? SimMsgKind::Mmc : SimMsgKind::OtherDevice;
        return SimMsgKind::Other;
    }
    if (b[0] != kMaker)
        return SimMsgKind::Other;
    if (n < kMakerMin)
        return SimMsgKind::OtherMaker;
    if (b[2] != 0x00 || b[3] != 0x00 || b[4] != 0x57 || !forUs(b[1]))
        return SimMsgKind::OtherDevice;
    if (SimChecksum(b + 6, b + n - 1) != b[n - 1])
        return SimMsgKind::BadChecksum;
    const uint8_t cmd = b[5], a0 = b[6], a1 = b[7], a2 = b[8], a3 = b[9];
    const size_t ops = n - kMakerMin; // operand or data bytes
    if (cmd == kRequest) {
        if (a0 == 0x70 && a1 == 0 && a2 == 0 && a3 == 0x48 && ops == 4 && b[10] == 0 && b[11] == 0 && b[12] == 0 &&
            b[13] == 7)
            return SimMsgKind::UnitNameRequest;
        if (SimMap::IsParamArea(a0) && ops == 4)
            return SimMsgKind::BlockRequest;
        if (a0 == 0x20 && a2 == 0 && a3 == 0 && ops == 2)
            return SimMsgKind::LibraryRequest;
        if (a0 == 0x09 && a1 == 0 && a3 == 0)
            return SimMsgKind::ProjectControl;
    } else if (cmd == kDataSet) {
        if (SimMap::IsParamArea(a0) && ops > 0)
            return SimMsgKind::ParameterSet;
        if (a0 == 0x08 && a1 == 0 && a2 == 0 && a3 == 0 && ops == 1)
            return SimMsgKind::RemoteMode;
        if (a0 == 0x09 && a1 == 0x10 && a2 == 0 && a3 == 0 && ops > 0)
            return SimMsgKind::TransportRequest;
    }
    return SimMsgKind::OtherMaker;
}

void SimRecorder::Dispatch(const uint8_t* b, size_t n, SimMsgKind kind)
{
    if (kind == SimMsgKind::IdentityRequest) {
        QueueIdentityReply();
        return;
    }
    if (m_faults.foreignIdentity)
        return; // another maker's device understands nothing else
    switch (kind) {
    case SimMsgKind::UnitNameRequest:
        if (!m_faults.noNameReply)
            QueueUnitName();
        break;
    case SimMsgKind::BlockRequest:
    case SimMsgKind::LibraryRequest:
    case SimMsgKind::ProjectControl:
        HandleRequest(b, n);
        break;
    case SimMsgKind::ParameterSet:
    case SimMsgKind::RemoteMode:
    case SimMsgKind::TransportRequest:
        HandleDataSet(b, n);
        break;
    case SimMsgKind::Mmc:
        OnMmc(b, n);
        for (SimRecorderExt* e : m_extensions)
            e->OnMmc(*this, b, n);
        break;
    case SimMsgKind::OtherMaker:
        OnOtherMaker(b, n);
        break;
    default:
        break;
    }
}

void SimRecorder::HandleRequest(const uint8_t* b, size_t n)
{
    const uint8_t a0 = b[6], a1 = b[7], a2 = b[8], a3 = b[9];
    const uint8_t* ops = b + 10;
    const size_t nOps = n - kMakerMin;
    if (a0 == 0x20) {
        // Two 7-bit bytes form the number: 01 05 gives 128 + 5 = 133.
        const uint16_t index = static_cast<uint16_t>(ops[0] << 7 | ops[1]);
        // Extensions are asked only if the unit's own handler declines, and the first one that
        // accepts ends the search, so a request gets one taker.
        if (!OnLibraryRequest(a1, index))
            for (SimRecorderExt* e : m_extensions)
                if (e->OnLibraryRequest(*this, a1, index))
                    break;
    } else if (a0 == 0x09) {
        OnProjectControl(a2, ops, nOps);
        for (SimRecorderExt* e : m_extensions)
            e->OnProjectControl(*this, a2, ops, nOps);
    } else {
        const int64_t size = static_cast<int64_t>(SimMap::BytesToInt(ops, 4));
        const int position = a2 << 7 | a3;
        // The requested size is cut at the end of the area, in 64 bits so that a very large size
        // cannot overflow. With an extent of 200, position 144 and size 100 give 56 bytes. A size
        // of 0 or a start past the end gets no reply.
        const int64_t end = std::min<int64_t>(position + size, SimMap::GetArea(a0).extent);
        if (a1 < SimMap::GetArea(a0).indexCount && end > position)
            QueueParameters(a0, a1, position, static_cast<int>(end - position));
    }
}

// Applies a remote mode switch, a transport request or a parameter write. A parameter write is
// stored, echoed, marked as an edit if it is project content, and then reported to the hooks, so
// the hooks see the new values and what they queue follows the echo.
void SimRecorder::HandleDataSet(const uint8_t* b, size_t n)
{
    const uint8_t a0 = b[6], a1 = b[7], a2 = b[8], a3 = b[9];
    const uint8_t* data = b + 10;
    const size_t nData = n - kMakerMin;
    if (a0 == 0x08) {
        m_remote = data[0] != 0;
        OnRemoteMode(m_remote);
        return;
    }
    if (a0 == 0x09) {
        OnTransportRequest(data, nData);
        for (SimRecorderExt* e : m_extensions)
            e->OnTransportRequest(*this, data, nData);
        return;
    }
    const int position = a2 << 7 | a3;
    if (a1 >= SimMap::GetArea(a0).indexCount || !SimMap::RowAt(a0, position).exists)
        return; // no such parameter: the unit takes nothing and says nothing
    for (size_t i = 0; i < nData; ++i)
        if (uint8_t* p = MemoryAt(a0, a1, position + static_cast<int>(i)))
            *p = data[i] & 0x7F;
    // The echo repeats the data as received, including bytes that found no parameter to be stored
    // in.
    QueueDataSet(a0, a1, a2, a3, data, nData);
    if (IsProjectContent(a0))
        SetEditedLocked(true);
    OnParameterSet(a0, a1, position, nData);
    for (SimRecorderExt* e : m_extensions)
        e->OnParameterSet(*this, a0, a1, position, nData);
}

bool SimRecorder::OnLibraryRequest(uint8_t type, uint16_t index)
{
    if (type != SimDump::kSystem && type != SimDump::kProject && type != SimDump::kSong)
        return false;
    QueueDump(type, index, DumpPayloadLocked(type));
    return true;
}

// ---- extensions ----

void SimRecorder::AddExtension(SimRecorderExt* ext)
{
    std::lock_guard lock(m_mutex);
    if (ext && std::find(m_extensions.begin(), m_extensions.end(), ext) == m_extensions.end())
        m_extensions.push_back(ext);
}

void SimRecorder::RemoveExtension(SimRecorderExt* ext)
{
    std::lock_guard lock(m_mutex);
    // Dispatch runs under the same mutex, so on return no other thread is still inside this
    // extension's hooks.
    m_extensions.erase(std::remove(m_extensions.begin(), m_extensions.end(), ext), m_extensions.end());
}

// These forwarders take no lock: inside a hook the mutex is already held, and elsewhere the caller
// must lock Mutex(unit) first. What they queue goes out at the next flush.
void SimRecorderExt::QueueMessage(SimRecorder& unit, SimBytes message)
{
    unit.QueueMessage(std::move(message));
}

void SimRecorderExt::QueueDataSet(SimRecorder& unit, uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, const uint8_t* data,
                                  size_t n)
{
    unit.QueueDataSet(a0, a1, a2, a3, data, n);
}

void SimRecorderExt::QueueParameters(SimRecorder& unit, int area, int index, int position, int n)
{
    unit.QueueParameters(area, index, position, n);
}

void SimRecorderExt::QueueDump(SimRecorder& unit, uint8_t type, uint16_t number, SimBytes payload)
{
    unit.QueueDump(type, number, std::move(payload));
}

void SimRecorderExt::SetUnitEdited(SimRecorder& unit, bool edited)
{
    unit.SetEditedLocked(edited);
}

uint8_t* SimRecorderExt::MemoryAt(SimRecorder& unit, int area, int index, int position)
{
    return unit.MemoryAt(area, index, position);
}

// The mutex is recursive, and Flush and the Wait methods release only one level of it. Code that
// locks it here should let go before calling them, or the sender runs, or the wait blocks, with
// the mutex still held.
std::recursive_mutex& SimRecorderExt::Mutex(SimRecorder& unit)
{
    return unit.m_mutex;
}

// ---- replies ----

void SimRecorder::QueueIdentityReply()
{
    SimBytes m;
    if (m_faults.foreignIdentity)
        m = {0xF0, 0x7E, m_deviceId, 0x06, 0x02, 0x7D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF7};
    else
        m = {0xF0, 0x7E, m_deviceId, 0x06, 0x02, 0x41, 0x57, 0x02, 0x00, 0x00,
             m_revision[0], m_revision[1], m_revision[2], m_revision[3], 0xF7};
    QueueMessage(std::move(m));
}

void SimRecorder::QueueUnitName()
{
    QueueDataSet(0x70, 0x00, 0x00, 0x48, m_name.data(), m_name.size());
}

// Replies and unasked messages both pass here, so the faults apply to both. Callers hold the
// mutex. Nothing is sent yet: the message waits in m_out for a flush, or in m_held until its delay
// is over.
void SimRecorder::QueueMessage(SimBytes m)
{
    if (m_unplugged)
        return;
    if (m.size() >= 2 && m.front() == 0xF0 && m.back() == 0xF7) {
        switch (m_faults.malformed) {
        case SimMalformed::DropLastByte:
            // Removes the byte before F7, which in a data set is the checksum.
            m.erase(m.end() - 2);
            break;
        case SimMalformed::ExtraByte:
            m.insert(m.end() - 1, 0x00);
            break;
        case SimMalformed::NoEndByte:
            m.pop_back();
            break;
        case SimMalformed::None:
            break;
        }
    }
    if (m_faults.mangle)
        m_faults.mangle(m);
    // The due time is fixed here: changing the delay later does not move messages already held,
    // and with no delay a new message overtakes them.
    if (m_faults.replyDelayMs > 0)
        m_held.push_back({NowLocked() + m_faults.replyDelayMs, std::move(m)});
    else
        m_out.push_back(std::move(m));
}

void SimRecorder::QueueDataSet(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, const uint8_t* data, size_t n)
{
    SimBytes m{0xF0, kMaker, m_deviceId, 0x00, 0x00, 0x57, kDataSet, a0, a1, a2, a3};
    m.insert(m.end(), data, data + n);
    // The first 7 bytes, F0 up to the command, stay outside the checksum, which starts at a0.
    m.push_back(SimChecksum(m.data() + 7, m.data() + m.size()));
    m.push_back(0xF7);
    QueueMessage(std::move(m));
}

void SimRecorder::QueueParameters(int area, int index, int position, int n)
{
    if (!SimMap::IsParamArea(area) || index < 0 || index >= SimMap::GetArea(area).indexCount)
        return;
    const int end = std::min(position + n, SimMap::GetArea(area).extent);
    int p = std::max(position, 0);
    // One data set per run of existing positions, cut only between fields
    // (a data set that starts inside a field loses that field).
    while (p < end) {
        if (!SimMap::RowAt(area, p).exists) {
            ++p;
            continue;
        }
        const int start = p;
        while (p < end) {
            const SimMap::Row r = SimMap::RowAt(area, p);
            if (!r.exists)
                break;
            const int f = std::min<int>(r.size, end - p);
            // If the limit were 100 with 98 bytes collected, a 4-byte field would start the next
            // data set. The p > start test lets a field through even when it alone exceeds the
            // limit; otherwise the outer loop would never get past it.
            if (p > start && p + f - start > SimDump::kMaxDataSetData)
                break;
            p += f;
        }
        QueueDataSet(static_cast<uint8_t>(area), static_cast<uint8_t>(index), static_cast<uint8_t>(start >> 7),
                     static_cast<uint8_t>(start & 0x7F), MemoryAt(area, index, start), static_cast<size_t>(p - start));
    }
}

// Builds a dump payload from the current memory: BuildPayload names the items it wants and this
// callback returns each decoded value. An item that is missing or not at a field start counts as
// 0.
SimBytes SimRecorder::DumpPayloadLocked(uint8_t type) const
{
    return SimDump::BuildPayload(type, [this](const SimDump::Item& it) -> int32_t {
        const SimMap::Row r = SimMap::RowAt(it.area, it.position);
        const uint8_t* p = MemoryAt(it.area, it.index, it.position);
        if (!r.IsFieldStart() || !p)
            return 0;
        return SimMap::Decode(SimMap::BytesToInt(p, r.size), r.coding);
    });
}

// Turns a payload into data sets under address byte 0x20: pack, build the header, split into
// packets, give each its offset, then queue them. Each dump fault acts at the stage it concerns.
// Callers hold the mutex; payload is taken by value because two of the faults alter it.
void SimRecorder::QueueDump(uint8_t type, uint16_t number, SimBytes payload)
{
    const SimFaults& f = m_faults;
    if (f.dumpFault == SimDumpFault::ShortStream && payload.size() > static_cast<size_t>(std::max(f.shortStreamBytes, 0)))
        payload.resize(static_cast<size_t>(std::max(f.shortStreamBytes, 0)));
    SimBytes packed = SimDump::Pack(payload);
    // Taken before the overlong fault adds bytes, so the header announces less than follows. A
    // short stream was cut earlier, so there the announced size matches what is sent.
    const uint32_t announced = static_cast<uint32_t>(packed.size());
    if (f.dumpFault == SimDumpFault::Overlong) {
        payload.insert(payload.end(), 7, 0x00);
        packed = SimDump::Pack(payload);
    }
    const bool noData = f.dumpFault == SimDumpFault::NoData;
    if (noData)
        packed.clear();
    const SimBytes header = SimDump::Header(number, 0x0001, noData ? 0 : announced, noData);
    std::vector<SimBytes> packets;
    if (f.dumpFault == SimDumpFault::OversizedPacket)
        packets = SimDump::Split(header, packed, static_cast<int>(packed.size() / 8 + 1), 1);
    else
        packets = SimDump::Split(header, packed, m_firstGroups, m_laterGroups);
    // Moves the last 3 bytes of the first packet to the front of the second, so the cut shifts but
    // the joined stream stays the same. The size test keeps the header whole.
    if (f.dumpFault == SimDumpFault::MisalignedPacket && packets.size() >= 2 && packets[0].size() >= SimDump::kHeaderSize + 3) {
        packets[1].insert(packets[1].begin(), packets[0].end() - 3, packets[0].end());
        packets[0].resize(packets[0].size() - 3);
    }

    // Offsets follow the order the unit meant; the faults below only change what goes out.
    std::vector<std::pair<uint32_t, SimBytes>> out;
    // Each packet's offset is the total size before it: sizes 100, 120 and 80 get offsets 0, 100
    // and 220.
    uint32_t offset = 0;
    for (SimBytes& p : packets) {
        const uint32_t n = static_cast<uint32_t>(p.size());
        out.emplace_back(offset, std::move(p));
        offset += n;
    }
    switch (f.dumpFault) {
    case SimDumpFault::OutOfOrder:
        // With three or more packets the first stays in front, so only later data is out of order;
        // a single packet goes out as it is.
        if (out.size() >= 3)
            std::swap(out[1], out[2]);
        else if (out.size() == 2)
            std::swap(out[0], out[1]);
        break;
    case SimDumpFault::ShortFirstPacket:
        // The offsets are already fixed, so the bytes cut here leave a gap before the second
        // packet.
        out[0].second.resize(std::min<size_t>(out[0].second.size(), 12));
        break;
    case SimDumpFault::MissingLastPacket:
        out.pop_back();
        break;
    default:
        break;
    }
    const uint8_t t = f.dumpFault == SimDumpFault::UnknownType ? (f.unknownDumpType & 0x7F) : type;
    // The offset goes out as two 7-bit address bytes, 200 as 01 48, and starts again from 0 after
    // 16383.
    for (const auto& [off, data] : out)
        QueueDataSet(0x20, t, static_cast<uint8_t>((off >> 7) & 0x7F), static_cast<uint8_t>(off & 0x7F), data.data(),
                     data.size());
}

// ---- sending and time ----

uint32_t SimRecorder::NowLocked() const
{
    return m_clock ? m_clock() : m_manualNow;
}

// Moves due messages from m_held to m_out in the order they were held; callers flush afterwards.
// With all set, the due times are ignored.
void SimRecorder::ReleaseDueLocked(bool all)
{
    const uint32_t now = NowLocked();
    std::vector<Held> keep;
    for (Held& h : m_held) {
        // The signed difference keeps the test right when the 32-bit clock wraps: with now 5 and
        // due 0xFFFFFFFB it is 10, so the message is due. This holds while the two are less than
        // 2^31 ms apart.
        if (all || static_cast<int32_t>(now - h.due) >= 0)
            m_out.push_back(std::move(h.message));
        else
            keep.push_back(std::move(h));
    }
    m_held = std::move(keep);
}

void SimRecorder::AdvanceClock(uint32_t ms)
{
    {
        std::lock_guard lock(m_mutex);
        m_manualNow += ms;
        ReleaseDueLocked(false);
    }
    Flush();
}

void SimRecorder::ReleaseDue()
{
    {
        std::lock_guard lock(m_mutex);
        ReleaseDueLocked(false);
    }
    Flush();
}

void SimRecorder::ReleaseAll()
{
    {
        std::lock_guard lock(m_mutex);
        ReleaseDueLocked(true);
    }
    Flush();
}

size_t SimRecorder::HeldCount() const
{
    std::lock_guard lock(m_mutex);
    return m_held.size();
}

std::vector<uint32_t> SimRecorder::HeldDueTimes() const
{
    std::lock_guard lock(m_mutex);
    std::vector<uint32_t> out;
    for (const Held& h : m_held)
        out.push_back(h.due);
    return out;
}

// Sends what is in m_out, one message at a time. Only one thread flushes at once; others leave
// their messages to it and return, which keeps the queue's order. A send from within the sender
// callback likewise returns, and the loop picks its message up.
void SimRecorder::Flush()
{
    // Inside a handler Receive still holds the recursive mutex, so the unlock below would free
    // just one level and the sender would run under the lock.
    if (t_inHandler == this)
        return;
    std::unique_lock lock(m_mutex);
    if (m_flushing)
        return; // the caller already flushing sends what we queued
    m_flushing = true;
    while (!m_out.empty()) {
        SimBytes m = std::move(m_out.front());
        m_out.pop_front();
        if (m_unplugged)
            continue;
        m_sent.push_back(m);
        // A copy, because SetSender may replace m_send while the lock is released.
        SendFn send = m_send;
        lock.unlock();
        if (send)
            send(m);
        lock.lock();
    }
    m_flushing = false;
    lock.unlock();
    // WaitIdle needs both an empty queue and m_flushing cleared, so waiters are woken after the
    // flag changes.
    m_cv.notify_all();
}

void SimRecorder::SendMessage(const SimBytes& message)
{
    {
        std::lock_guard lock(m_mutex);
        QueueMessage(message);
    }
    Flush();
}

void SimRecorder::SendDataSet(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, const SimBytes& data)
{
    {
        std::lock_guard lock(m_mutex);
        QueueDataSet(a0, a1, a2, a3, data.data(), data.size());
    }
    Flush();
}

void SimRecorder::SendParameters(int area, int index, int position, int n)
{
    {
        std::lock_guard lock(m_mutex);
        QueueParameters(area, index, position, n);
    }
    Flush();
}

void SimRecorder::SendDump(uint8_t type, uint16_t number)
{
    {
        std::lock_guard lock(m_mutex);
        QueueDump(type, number, DumpPayloadLocked(type));
    }
    Flush();
}

void SimRecorder::SendDumpPayload(uint8_t type, uint16_t number, const SimBytes& payload)
{
    {
        std::lock_guard lock(m_mutex);
        QueueDump(type, number, payload);
    }
    Flush();
}

// ---- logs ----

std::vector<SimMessage> SimRecorder::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<SimMessage> SimRecorder::ReceivedOf(SimMsgKind kind) const
{
    std::lock_guard lock(m_mutex);
    std::vector<SimMessage> out;
    for (const SimMessage& m : m_received)
        if (m.kind == kind)
            out.push_back(m);
    return out;
}

size_t SimRecorder::ReceivedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_received.size();
}

void SimRecorder::ClearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

std::vector<SimBytes> SimRecorder::Sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

void SimRecorder::ClearSent()
{
    std::lock_guard lock(m_mutex);
    m_sent.clear();
}

// Waits until the log holds at least count messages in total, not count new ones. Returns true at
// once when enough are there, and false on timeout.
bool SimRecorder::WaitReceived(size_t count, uint32_t timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_received.size() >= count; });
}

// Idle means nothing queued and no sender call still running. Messages held back by a reply delay
// do not count; HeldCount shows those.
bool SimRecorder::WaitIdle(uint32_t timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_out.empty() && !m_flushing; });
}

// ---- memory ----

uint8_t* SimRecorder::MemoryAt(int area, int index, int position)
{
    // as_const picks the const overload below; without it this would call itself without end.
    return const_cast<uint8_t*>(std::as_const(*this).MemoryAt(area, index, position));
}

// Returns null when the area, index or position does not exist, so callers must test the result.
// The indexes of an area lie one after another: with an extent of 100, index 2 and position 5 are
// at offset 205. Callers hold the mutex.
const uint8_t* SimRecorder::MemoryAt(int area, int index, int position) const
{
    if (!SimMap::IsParamArea(area))
        return nullptr;
    const SimMap::Area& a = SimMap::GetArea(area);
    if (index < 0 || index >= a.indexCount || !SimMap::RowAt(area, position).exists)
        return nullptr;
    return m_memory[static_cast<size_t>(area)].data() + static_cast<size_t>(index * a.extent + position);
}

SimBytes SimRecorder::Bytes(int area, int index, int position, int n) const
{
    std::lock_guard lock(m_mutex);
    SimBytes out;
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = MemoryAt(area, index, position + i);
        out.push_back(p ? *p : 0);
    }
    return out;
}

// Changes memory only: unlike a received data set, this sends no echo, leaves the edit flag alone
// and calls no hooks.
void SimRecorder::SetBytes(int area, int index, int position, const SimBytes& bytes)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < bytes.size(); ++i)
        if (uint8_t* p = MemoryAt(area, index, position + static_cast<int>(i)))
            *p = bytes[i] & 0x7F;
}

// Decodes the field that starts at position. A position inside a field or outside the map gives 0,
// which cannot be told from a stored 0.
int32_t SimRecorder::Value(int area, int index, int position) const
{
    std::lock_guard lock(m_mutex);
    const SimMap::Row r = SimMap::RowAt(area, position);
    const uint8_t* p = MemoryAt(area, index, position);
    if (!r.IsFieldStart() || !p)
        return 0;
    return SimMap::Decode(SimMap::BytesToInt(p, r.size), r.coding);
}

bool SimRecorder::SetValue(int area, int index, int position, int32_t v)
{
    std::lock_guard lock(m_mutex);
    const SimMap::Row r = SimMap::RowAt(area, position);
    uint8_t* p = MemoryAt(area, index, position);
    if (!r.IsFieldStart() || !p)
        return false;
    const SimBytes bytes = SimMap::Encode(v, r.coding, r.size);
    std::copy(bytes.begin(), bytes.end(), p);
    return true;
}

void SimRecorder::SetText(int area, int index, int position, std::string_view text, int count)
{
    SimBytes bytes;
    // Shorter text is padded with spaces, so an old longer text leaves nothing behind within
    // count; longer text is cut.
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<size_t>(i) < text.size() ? static_cast<uint8_t>(text[static_cast<size_t>(i)]) : ' ');
    SetBytes(area, index, position, bytes);
}

std::string SimRecorder::Text(int area, int index, int position, int count) const
{
    const SimBytes b = Bytes(area, index, position, count);
    return std::string(b.begin(), b.end());
}

// Returns the memory to its power-on contents without sending anything. Clearing to 0 first
// matters because the table lists only the other values; the edit flag is not in it, so it ends up
// off. Device id, unit name, faults and remote mode stay as they are.
void SimRecorder::ResetMemory()
{
    std::lock_guard lock(m_mutex);
    for (SimBytes& m : m_memory)
        std::fill(m.begin(), m.end(), 0);
    for (const PowerOn& d : kPowerOn) {
        const SimMap::Area& a = SimMap::GetArea(d.area);
        for (int pos = 0; pos < a.extent; ++pos) {
            const SimMap::Row r = a.rows[static_cast<size_t>(pos)];
            if (!r.IsFieldStart() || r.block != d.block)
                continue;
            const SimBytes bytes = SimMap::Encode(d.value, r.coding, r.size);
            for (int i = 0; i < a.indexCount; ++i)
                std::copy(bytes.begin(), bytes.end(), MemoryAt(d.area, i, pos));
        }
    }
}

bool SimRecorder::RemoteMode() const
{
    std::lock_guard lock(m_mutex);
    return m_remote;
}

// Stores the flag and queues it as a data set only when it changes, so a run of parameter writes
// reports the edit once. Callers hold the mutex and see to the flush.
void SimRecorder::SetEditedLocked(bool edited)
{
    const int position = EditFlagPosition();
    uint8_t* flag = MemoryAt(SimMap::kSystemTemp, 0, position);
    if (!flag || (*flag != 0) == edited)
        return;
    *flag = edited ? 1 : 0;
    QueueParameters(SimMap::kSystemTemp, 0, position, 1);
}

void SimRecorder::SetEdited(bool edited)
{
    {
        std::lock_guard lock(m_mutex);
        SetEditedLocked(edited);
    }
    Flush();
}

bool SimRecorder::Edited() const
{
    return Value(SimMap::kSystemTemp, 0, EditFlagPosition()) != 0;
}
