/*
 * Turns a step request into the index next to the current song, hands it to the lists, then queues
 * the counters and a dump read from the unit's memory, in that order.
 */
#include "tests/support/SimSongStep.h"

#include <mutex>

#include "tests/support/SimAddressMap.h"
#include "tests/support/SimDump.h"

SimSongStep::SimSongStep(SimRecorder& unit, SimLists& lists) : m_unit(unit), m_lists(lists)
{
    m_unit.AddExtension(this);
}

SimSongStep::~SimSongStep()
{
    m_unit.RemoveExtension(this);
}

std::vector<int> SimSongStep::Steps() const
{
    std::lock_guard lock(Mutex(m_unit));
    return m_steps;
}

void SimSongStep::OnTransportRequest(SimRecorder& unit, const uint8_t* data, size_t n)
{
    if (n == 0 || (data[0] != 12 && data[0] != 13))
        return;
    const int step = data[0] == 12 ? -1 : 1;
    // Logged before the range check, so a step from song 0 to -1 still shows in Steps.
    m_steps.push_back(step);
    const int target = m_lists.CurrentSong() + step;
    if (target < 0 || target >= static_cast<int>(m_lists.Songs().size()))
        return;
    // The lock is recursive: the lists take it again.
    m_lists.SetProjects(m_lists.Projects(), m_lists.CurrentProject(), target);
    QueueParameters(unit, SimMap::kSongList, 0, 0, 11);
    // Each dump item is decoded from its raw bytes; one outside the address map or not at a
    // field's start goes out as 0.
    QueueDump(unit, SimDump::kSong, 0, SimDump::BuildPayload(SimDump::kSong, [&unit](const SimDump::Item& it) -> int32_t {
        const SimMap::Row r = SimMap::RowAt(it.area, it.position);
        const uint8_t* p = MemoryAt(unit, it.area, it.index, it.position);
        if (!r.IsFieldStart() || !p)
            return 0;
        return SimMap::Decode(SimMap::BytesToInt(p, r.size), r.coding);
    }));
}
