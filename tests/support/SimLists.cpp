/*
 * Plays the unit's media: it keeps the project and song lists, mirrors the loaded entries into the
 * unit's memory and answers entry requests and project-control operations. Tests change the lists
 * through the public methods, which take the unit's lock; the two On... handlers take none and
 * count on the caller holding it, as do the ...Locked and Queue... helpers. An operation changes
 * the list first, then rewrites the memory, then queues what the program should see, because the
 * song dump is built from that memory at the moment it is queued.
 */
#include "tests/support/SimLists.h"

#include <algorithm>
#include <mutex>

#include "tests/support/SimAddressMap.h"
#include "tests/support/SimDump.h"

namespace {

constexpr int kNameLength = 16;
// Codes of the operations the unit knows.
enum : uint8_t {
    kLoadPrj = 2, kSavePrj = 3, kDeletePrj = 4, kCreatePrj = 8, kRenamePrj = 9,
    kLoadSong = 13, kDeleteSong = 14, kRenameSong = 15, kInitialise = 22, kMoveSong = 25,
};
// The loaded project or song cannot be deleted.
constexpr int kFailBusy = 3;

// Most significant byte first. The cast to unsigned makes negative values travel as two's
// complement: -1 in width 4 gives FF FF FF FF.
void Put(SimBytes& out, int32_t v, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// Always 16 bytes: a longer name is cut, a shorter one filled with blanks, which NameOf takes off
// again.
void PutName(SimBytes& out, const std::string& name)
{
    for (int i = 0; i < kNameLength; ++i)
        out.push_back(i < static_cast<int>(name.size()) ? static_cast<uint8_t>(name[static_cast<size_t>(i)]) : ' ');
}

// 16 name bytes of a project-control message, trailing blanks cut.
std::string NameOf(const uint8_t* bytes)
{
    // Reads 16 bytes whatever they hold, so callers check the operand length first. An all-blank
    // name becomes empty.
    std::string s(reinterpret_cast<const char*>(bytes), kNameLength);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Two 7-bit digits, high one first: 2, 44 gives 2 * 128 + 44 = 300.
int IndexAt(const uint8_t* ops)
{
    return ops[0] << 7 | ops[1];
}

int Pos(int area, int block, int element = 0)
{
    return SimMap::FindPosition(area, block, element);
}

}  // namespace

// The unit is held by reference and must outlive this object, whose destructor detaches it again.
// With no projects yet, the counters start as 0 entries and current index -1 in both lists.
SimLists::SimLists(SimRecorder& unit) : m_unit(unit)
{
    m_unit.AddExtension(this);
    std::lock_guard lock(Mutex(m_unit));
    WriteCountersLocked();
}

SimLists::~SimLists()
{
    m_unit.RemoveExtension(this);
}

// ---- the media ----

void SimLists::SetProjects(std::vector<SimProject> projects, int current, int currentSong)
{
    std::lock_guard lock(Mutex(m_unit));
    m_projects = std::move(projects);
    // Also loads the song and writes the counters, so nothing more is needed here. An index
    // outside the new list ends as -1.
    LoadProjectLocked(current, currentSong);
}

std::vector<SimProject> SimLists::Projects() const
{
    std::lock_guard lock(Mutex(m_unit));
    return m_projects;
}

int SimLists::CurrentProject() const
{
    std::lock_guard lock(Mutex(m_unit));
    return m_current;
}

int SimLists::CurrentSong() const
{
    std::lock_guard lock(Mutex(m_unit));
    return m_currentSong;
}

std::vector<SimSong> SimLists::Songs() const
{
    std::lock_guard lock(Mutex(m_unit));
    return m_current >= 0 ? m_projects[static_cast<size_t>(m_current)].songs : std::vector<SimSong>{};
}

// The callback runs with the unit's lock held. An index outside the list is ignored without
// calling it.
void SimLists::ChangeProject(int index, const std::function<void(SimProject&)>& change)
{
    std::lock_guard lock(Mutex(m_unit));
    if (index < 0 || index >= static_cast<int>(m_projects.size()))
        return;
    change(m_projects[static_cast<size_t>(index)]);
    // Reloading checks the song index again: if the change removed the loaded song's place in the
    // list, no song is loaded afterwards.
    if (index == m_current)
        LoadProjectLocked(m_current, m_currentSong);
}

void SimLists::ChangeSong(int index, const std::function<void(SimSong&)>& change)
{
    std::lock_guard lock(Mutex(m_unit));
    std::vector<SimSong>* songs = SongsLocked();
    if (!songs || index < 0 || index >= static_cast<int>(songs->size()))
        return;
    change((*songs)[static_cast<size_t>(index)]);
    if (index == m_currentSong)
        LoadSongLocked(m_currentSong);
}

// Appending shifts no index, so the loaded project stays as it is and only the count in memory
// changes.
void SimLists::AddProject(SimProject project)
{
    std::lock_guard lock(Mutex(m_unit));
    m_projects.push_back(std::move(project));
    WriteCountersLocked();
}

void SimLists::AddSong(SimSong song)
{
    std::lock_guard lock(Mutex(m_unit));
    // Without a loaded project there is no list to add to, and the song is dropped.
    if (std::vector<SimSong>* songs = SongsLocked())
        songs->push_back(std::move(song));
    WriteCountersLocked();
}

// Null when no project is loaded. The pointer goes into m_projects, so it must not be used after
// projects are added or removed.
std::vector<SimSong>* SimLists::SongsLocked()
{
    return m_current >= 0 && m_current < static_cast<int>(m_projects.size())
               ? &m_projects[static_cast<size_t>(m_current)].songs
               : nullptr;
}

// An index outside the list means no project: the name becomes blank and the sample rate 0, taken
// from an empty entry.
void SimLists::LoadProjectLocked(int index, int song)
{
    if (index < 0 || index >= static_cast<int>(m_projects.size()))
        index = -1;
    // Set before LoadSongLocked, which finds its song list through m_current.
    m_current = index;
    const SimProject none;
    const SimProject& p = index >= 0 ? m_projects[static_cast<size_t>(index)] : none;
    m_unit.SetText(SimMap::kProject, 0, Pos(SimMap::kProject, 0), p.name, kNameLength);
    m_unit.SetValue(SimMap::kProject, 0, Pos(SimMap::kProject, 4), p.sampleRate);
    LoadSongLocked(song);
}

// Expects m_current to be set already. An index outside the loaded project's songs unloads the
// song, which clears name, length, start and markers in memory.
void SimLists::LoadSongLocked(int index)
{
    std::vector<SimSong>* songs = SongsLocked();
    if (!songs || index < 0 || index >= static_cast<int>(songs->size()))
        index = -1;
    m_currentSong = index;
    const SimSong none;
    const SimSong& s = index >= 0 ? (*songs)[static_cast<size_t>(index)] : none;
    m_unit.SetText(SimMap::kSong, 0, Pos(SimMap::kSong, 0), s.name, kNameLength);
    m_unit.SetValue(SimMap::kSong, 0, Pos(SimMap::kSong, 1), s.length);
    m_unit.SetValue(SimMap::kSong, 0, Pos(SimMap::kSong, 2), s.start);
    // All 100 markers are cleared first; otherwise those of the previously loaded song would
    // remain and travel in the next song dump.
    for (int m = 0; m < 100; ++m) {
        m_unit.SetValue(SimMap::kMarker, m, Pos(SimMap::kMarker, 0), 0);
        m_unit.SetText(SimMap::kMarker, m, Pos(SimMap::kMarker, 1), "", kNameLength);
        m_unit.SetValue(SimMap::kMarker, m, Pos(SimMap::kMarker, 2), 0);
    }
    // The marker's number, not its place in the vector, picks its memory slot, so with a repeated
    // number the last one wins. Block 2 set to 1 marks the slot as used.
    for (const SimMarker& mk : s.markers) {
        m_unit.SetValue(SimMap::kMarker, mk.number, Pos(SimMap::kMarker, 0), mk.position);
        m_unit.SetText(SimMap::kMarker, mk.number, Pos(SimMap::kMarker, 1), mk.name, kNameLength);
        m_unit.SetValue(SimMap::kMarker, mk.number, Pos(SimMap::kMarker, 2), 1);
    }
    WriteCountersLocked();
}

// Must follow each change of list size or current index, and come before QueueCountersLocked. The
// song count is 0 when no project is loaded.
void SimLists::WriteCountersLocked()
{
    const std::vector<SimSong>* songs = SongsLocked();
    m_unit.SetValue(SimMap::kProjectList, 0, Pos(SimMap::kProjectList, 0), static_cast<int32_t>(m_projects.size()));
    m_unit.SetValue(SimMap::kProjectList, 0, Pos(SimMap::kProjectList, 1), m_current);
    m_unit.SetValue(SimMap::kSongList, 0, Pos(SimMap::kSongList, 0), songs ? static_cast<int32_t>(songs->size()) : 0);
    m_unit.SetValue(SimMap::kSongList, 0, Pos(SimMap::kSongList, 1), m_currentSong);
}

// For use inside a handler, with the lock held; SendCounters is the counterpart for calls from a
// test.
void SimLists::QueueCountersLocked()
{
    QueueParameters(m_unit, SimMap::kProjectList, 0, 0, 11);
    QueueParameters(m_unit, SimMap::kSongList, 0, 0, 11);
}

void SimLists::SendCounters()
{
    m_unit.SendParameters(SimMap::kProjectList, 0, 0, 11);
    m_unit.SendParameters(SimMap::kSongList, 0, 0, 11);
}

// ---- entries ----

bool SimLists::EntryPayloadLocked(uint8_t type, int index, SimBytes& payload)
{
    // Cleared first, so a failed call leaves the payload empty. Any type other than kPrjEntry is
    // treated as a song.
    payload.clear();
    if (type == kPrjEntry) {
        if (index < 0 || index >= static_cast<int>(m_projects.size()))
            return false;
        const SimProject& p = m_projects[static_cast<size_t>(index)];
        // A project entry is 33 bytes: index 4, name 16, three values of 4 and the sample rate 1.
        Put(payload, index, 4);
        PutName(payload, p.name);
        Put(payload, p.size, 4);
        Put(payload, p.date, 4);
        Put(payload, p.time, 4);
        Put(payload, p.sampleRate, 1);
    } else {
        const std::vector<SimSong>* songs = SongsLocked();
        if (!songs || index < 0 || index >= static_cast<int>(songs->size()))
            return false;
        const SimSong& s = (*songs)[static_cast<size_t>(index)];
        // A song entry is 42 bytes: index 4, name 16, five values of 4, then sample rate and
        // tracks with 1 each.
        Put(payload, index, 4);
        PutName(payload, s.name);
        for (int32_t v : {s.length, s.start, s.size, s.date, s.time})
            Put(payload, v, 4);
        Put(payload, s.sampleRate, 1);
        Put(payload, s.tracks, 1);
    }
    return true;
}

void SimLists::QueueEntry(uint8_t type, int index)
{
    SimBytes payload;
    // The dump number is cut to 14 bits, as much as two 7-bit bytes hold; the payload carries the
    // index in full. An index outside the list queues nothing.
    if (EntryPayloadLocked(type, index, payload))
        QueueDump(m_unit, type, static_cast<uint16_t>(index & 0x3FFF), std::move(payload));
}

bool SimLists::OnLibraryRequest(SimRecorder&, uint8_t type, uint16_t index)
{
    // Other types are declined with false. For the two entry types the result is true even when no
    // answer follows.
    if (type != kPrjEntry && type != kSongEntry)
        return false;
    // Recorded before the drop and hold checks, so EntryRequests also lists requests that were
    // dropped or kept back. A dropped request is never held.
    m_requests.push_back({type, index});
    if (m_drop && m_drop(type, index))
        return true;
    if (m_hold)
        m_held.push_back({type, index});
    else
        QueueEntry(type, index);
    return true;
}

void SimLists::SendEntry(uint8_t type, int index)
{
    SimBytes payload;
    {
        // The lock covers only the building of the payload and is released before the unit is told
        // to send.
        std::lock_guard lock(Mutex(m_unit));
        if (!EntryPayloadLocked(type, index, payload))
            return;
    }
    m_unit.SendDumpPayload(type, static_cast<uint16_t>(index & 0x3FFF), payload);
}

std::vector<int> SimLists::EntryRequests(uint8_t type) const
{
    std::lock_guard lock(Mutex(m_unit));
    std::vector<int> out;
    for (const Request& r : m_requests)
        if (r.type == type)
            out.push_back(r.index);
    return out;
}

void SimLists::ClearEntryRequests()
{
    std::lock_guard lock(Mutex(m_unit));
    m_requests.clear();
}

void SimLists::HoldEntries(bool hold)
{
    std::lock_guard lock(Mutex(m_unit));
    m_hold = hold;
}

size_t SimLists::HeldEntryCount() const
{
    std::lock_guard lock(Mutex(m_unit));
    return m_held.size();
}

void SimLists::ReleaseEntries(int n)
{
    std::vector<Request> answer;
    {
        std::lock_guard lock(Mutex(m_unit));
        // A positive n counts down; a negative one never reaches 0, so the loop runs until nothing
        // is held. With n = 0 nothing is released.
        for (; n != 0 && !m_held.empty(); n = n > 0 ? n - 1 : n) {
            answer.push_back(m_held.front());
            m_held.pop_front();
        }
    }
    // Sent after the lock is released, since SendEntry takes it itself. Payloads are built now, so
    // they show the lists as they are at release, and an index that has since gone sends nothing.
    for (const Request& r : answer)
        SendEntry(r.type, r.index);
}

void SimLists::SetEntryDrop(std::function<bool(uint8_t, int)> drop)
{
    std::lock_guard lock(Mutex(m_unit));
    m_drop = std::move(drop);
}

// ---- project control ----

void SimLists::FailNext(int code)
{
    std::lock_guard lock(Mutex(m_unit));
    m_failNext = code;
}

void SimLists::SetSilent(bool silent)
{
    std::lock_guard lock(Mutex(m_unit));
    m_silent = silent;
}

void SimLists::SetProgressSteps(int steps)
{
    std::lock_guard lock(Mutex(m_unit));
    // The step count and each position travel as one 7-bit value, hence the limit of 127. With 0
    // steps the range is followed directly by the outcome.
    m_steps = std::clamp(steps, 0, 127);
}

std::vector<int> SimLists::ControlCodes() const
{
    std::lock_guard lock(Mutex(m_unit));
    return m_codes;
}

std::vector<int> SimLists::InitialisedItems() const
{
    std::lock_guard lock(Mutex(m_unit));
    return m_initialised;
}

void SimLists::QueueResult(uint8_t code, int kind, int value)
{
    const uint8_t data[2] = {static_cast<uint8_t>(kind & 0x7F), static_cast<uint8_t>(value & 0x7F)};
    QueueDataSet(m_unit, 0x09, 0x00, code, 0x00, data, 2);
}

// Queues the range, the positions, whatever RunControl queues, and the end, in that order.
void SimLists::OnProjectControl(SimRecorder&, uint8_t code, const uint8_t* ops, size_t n)
{
    // Recorded even when silent. The silent return also leaves a code set by FailNext pending for
    // the next answered operation.
    m_codes.push_back(code);
    if (m_silent)
        return;
    QueueResult(code, 0, m_steps);
    for (int i = 1; i <= m_steps; ++i)
        QueueResult(code, 1, i);
    // Used up by one operation. A non-zero code skips RunControl altogether, so lists and memory
    // stay untouched; 0 means no failure is set.
    int result = m_failNext;
    m_failNext = 0;
    if (result == 0)
        result = RunControl(code, ops, n);
    // Queued last, so the changed counters, names and dumps are ahead of it when the program sees
    // the end.
    QueueResult(code, 2, result);
}

// The operation's effect; its result code.
int SimLists::RunControl(uint8_t code, const uint8_t* ops, size_t n)
{
    const int prjCount = static_cast<int>(m_projects.size());
    std::vector<SimSong>* songs = SongsLocked();
    // With no project loaded the count is 0, so each song index check below fails before songs is
    // used.
    const int songCount = songs ? static_cast<int>(songs->size()) : 0;
    // The inner lambda is called on the spot, so the payload is a snapshot of memory at this
    // moment; load the song first.
    const auto sendSongDump = [this] {
        QueueDump(m_unit, SimDump::kSong, 0, [this] {
            return SimDump::BuildPayload(SimDump::kSong, [this](const SimDump::Item& it) -> int32_t {
                const SimMap::Row r = SimMap::RowAt(it.area, it.position);
                const uint8_t* p = MemoryAt(m_unit, it.area, it.index, it.position);
                // A position without a field gives 0 rather than being left out, which keeps the
                // later values at their place in the stream.
                if (!r.IsFieldStart() || !p)
                    return 0;
                return SimMap::Decode(SimMap::BytesToInt(p, r.size), r.coding);
            });
        }());
    };
    switch (code) {
    case kLoadPrj: {
        // The index follows four operand bytes, so six are needed; a shorter message gives -1 and
        // fails the check below.
        const int index = n >= 6 ? IndexAt(ops + 4) : -1;
        if (index < 0 || index >= prjCount)
            return kFailNoSuchEntry;
        // The first song is loaded with the project, or none when the project is empty.
        LoadProjectLocked(index, m_projects[static_cast<size_t>(index)].songs.empty() ? -1 : 0);
        QueueParameters(m_unit, SimMap::kProject, 0, 0, kNameLength);
        QueueCountersLocked();
        sendSongDump();
        SetUnitEdited(m_unit, false);
        return 0;
    }
    case kSavePrj:
        SetUnitEdited(m_unit, false);
        return 0;
    case kDeletePrj: {
        const int index = n >= 6 ? IndexAt(ops + 4) : -1;
        if (index < 0 || index >= prjCount)
            return kFailNoSuchEntry;
        if (index == m_current)
            return kFailBusy;
        m_projects.erase(m_projects.begin() + index);
        // Entries behind the erased one move up, so a loaded index of 3 becomes 2 when project 1
        // is deleted. With -1 loaded nothing changes.
        if (m_current > index)
            --m_current;
        WriteCountersLocked();
        QueueCountersLocked();
        return 0;
    }
    case kCreatePrj: {
        // Four operands, two further bytes and 16 name bytes make 22.
        if (n < 22)
            return kFailNoSuchEntry;
        SimProject p;
        p.name = NameOf(ops + 6);
        // The first operand is read as signed, so a byte of FF would be -1.
        p.sampleRate = static_cast<int8_t>(ops[0]);
        m_projects.push_back(std::move(p));
        // The new project, without songs, is the loaded one; the track
        // parameters stay as they were (the program sets them afterwards).
        LoadProjectLocked(static_cast<int>(m_projects.size()) - 1, -1);
        QueueParameters(m_unit, SimMap::kProject, 0, 0, kNameLength);
        QueueCountersLocked();
        sendSongDump();
        SetUnitEdited(m_unit, false);
        return 0;
    }
    case kRenamePrj: {
        const int index = n >= 22 ? IndexAt(ops + 4) : -1;
        if (index < 0 || index >= prjCount)
            return kFailNoSuchEntry;
        m_projects[static_cast<size_t>(index)].name = NameOf(ops + 6);
        // Only the loaded project's name is in memory; renaming another one changes the list and
        // queues nothing but the result.
        if (index == m_current) {
            m_unit.SetText(SimMap::kProject, 0, Pos(SimMap::kProject, 0), NameOf(ops + 6), kNameLength);
            QueueParameters(m_unit, SimMap::kProject, 0, 0, kNameLength);
        }
        return 0;
    }
    case kLoadSong: {
        const int index = n >= 6 ? IndexAt(ops + 4) : -1;
        if (index < 0 || index >= songCount)
            return kFailNoSuchEntry;
        LoadSongLocked(index);
        QueueCountersLocked();
        sendSongDump();
        SetUnitEdited(m_unit, false);
        return 0;
    }
    case kDeleteSong: {
        const int index = n >= 6 ? IndexAt(ops + 4) : -1;
        if (index < 0 || index >= songCount)
            return kFailNoSuchEntry;
        if (index == m_currentSong)
            return kFailBusy;
        songs->erase(songs->begin() + index);
        // Keeps pointing at the same song after the gap closes. The loaded song itself was refused
        // above, so the memory needs no reload.
        if (m_currentSong > index)
            --m_currentSong;
        WriteCountersLocked();
        QueueCountersLocked();
        return 0;
    }
    case kRenameSong: {
        const int index = n >= 22 ? IndexAt(ops + 4) : -1;
        if (index < 0 || index >= songCount)
            return kFailNoSuchEntry;
        (*songs)[static_cast<size_t>(index)].name = NameOf(ops + 6);
        // As with projects, memory and program hear of the new name only when the song is the
        // loaded one.
        if (index == m_currentSong) {
            m_unit.SetText(SimMap::kSong, 0, Pos(SimMap::kSong, 0), NameOf(ops + 6), kNameLength);
            QueueParameters(m_unit, SimMap::kSong, 0, 0, kNameLength);
        }
        return 0;
    }
    case kInitialise:
        // The track items chosen, in the two bytes after the four operands.
        if (n < 6)
            return kFailNoSuchEntry;
        // IndexAt serves here just to join two 7-bit bytes into one 14-bit set of flags.
        m_initialised.push_back(IndexAt(ops + 4));
        return 0;
    case kMoveSong: {
        // The target comes from the first two operand bytes, the source from the two after the
        // fourth.
        const int to = n >= 6 ? IndexAt(ops) : -1;
        const int from = n >= 6 ? IndexAt(ops + 4) : -1;
        if (from < 0 || from >= songCount || to < 0 || to >= songCount)
            return kFailNoSuchEntry;
        SimSong moved = std::move((*songs)[static_cast<size_t>(from)]);
        songs->erase(songs->begin() + from);
        // The target counts in the list after the removal, so it is the song's final index: moving
        // 0 to 2 turns A B C into B C A. The last index inserts at the end.
        songs->insert(songs->begin() + to, std::move(moved));
        // The loaded song keeps its identity, not its index. With song 1 loaded, moving 0 to 2
        // makes it 0, and moving 2 to 0 makes it 2; a move wholly on one side of it changes
        // nothing.
        if (m_currentSong == from)
            m_currentSong = to;
        else if (from < m_currentSong && to >= m_currentSong)
            --m_currentSong;
        else if (from > m_currentSong && to <= m_currentSong)
            ++m_currentSong;
        WriteCountersLocked();
        QueueCountersLocked();
        return 0;
    }
    default:
        return 0;   // the unit does it; no list changes
    }
}
