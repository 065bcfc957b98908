/*
 * Keeps the simulated unit's markers and status values in the unit's own parameter memory and
 * queues data sets to report changes; only the request log and the save count live in the object
 * itself. The setters take the unit's lock, write and queue through the Locked helpers, and call
 * ReleaseDue once the lock is gone. The callbacks use the same helpers without locking, so they
 * must be entered with the lock already held. Places in memory come from SimMap::FindPosition,
 * where a negative result means there is none.
 */
#include "tests/support/SimUnitState.h"

#include <mutex>

#include "tests/support/SimAddressMap.h"
#include "tests/support/SimTransport.h"

namespace {

constexpr int kPositionBlock = 0;
constexpr int kNameBlock = 1;
constexpr int kInUseBlock = 2;
constexpr int kNameLength = 16;
constexpr uint8_t kSaveCode = 3;

}  // namespace

SimUnitState::SimUnitState(SimRecorder& unit, const SimTransport* transport) : m_unit(unit), m_transport(transport)
{
    m_unit.AddExtension(this);
}

SimUnitState::~SimUnitState() { m_unit.RemoveExtension(this); }

void SimUnitState::SetStatus(int block, int32_t value, int port)
{
    {
        std::lock_guard lock(Mutex(m_unit));
        SetStatusLocked(block, value, port);
    }
    m_unit.ReleaseDue();   // sends what the lock held back
}

int32_t SimUnitState::Status(int block, int port) const
{
    const int pos = SimMap::FindPosition(SimMap::kSystemTemp, block, 0, port);
    return pos < 0 ? 0 : m_unit.Value(SimMap::kSystemTemp, 0, pos);
}

// Queues nothing when the block has no position or SetValue returns false.
void SimUnitState::SetStatusLocked(int block, int32_t value, int port)
{
    const int pos = SimMap::FindPosition(SimMap::kSystemTemp, block, 0, port);
    if (pos < 0 || !m_unit.SetValue(SimMap::kSystemTemp, 0, pos, value))
        return;
    QueueParameters(m_unit, SimMap::kSystemTemp, 0, pos, SimMap::RowAt(SimMap::kSystemTemp, pos).size);
}

void SimUnitState::SetMarker(int number, uint32_t ticks, const std::string& name)
{
    if (number < 0 || number >= kMarkers)
        return;
    {
        std::lock_guard lock(Mutex(m_unit));
        SetMarkerValueLocked(number, kPositionBlock, static_cast<int32_t>(ticks));
        m_unit.SetText(SimMap::kMarker, number, SimMap::FindPosition(SimMap::kMarker, kNameBlock, 0), name, kNameLength);
        // The flag is written after position and name, and the report follows all three writes, so
        // the data sets describe the finished marker.
        SetMarkerValueLocked(number, kInUseBlock, 1);
        ReportMarkerLocked(number);
    }
    m_unit.ReleaseDue();
}

bool SimUnitState::MarkerInUse(int number) const
{
    std::lock_guard lock(Mutex(m_unit));
    return MarkerValueLocked(number, kInUseBlock) != 0;
}

uint32_t SimUnitState::MarkerPosition(int number) const
{
    std::lock_guard lock(Mutex(m_unit));
    return static_cast<uint32_t>(MarkerValueLocked(number, kPositionBlock));
}

std::string SimUnitState::MarkerName(int number) const
{
    return m_unit.Text(SimMap::kMarker, number, SimMap::FindPosition(SimMap::kMarker, kNameBlock, 0), kNameLength);
}

// A copy taken under the lock; a 23 is logged without its marker number.
std::vector<int> SimUnitState::MarkerRequests() const
{
    std::lock_guard lock(Mutex(m_unit));
    return m_requests;
}

int SimUnitState::SaveCount() const
{
    std::lock_guard lock(Mutex(m_unit));
    return m_saves;
}

int32_t SimUnitState::MarkerValueLocked(int number, int block) const
{
    const int pos = SimMap::FindPosition(SimMap::kMarker, block, 0);
    return pos < 0 ? 0 : m_unit.Value(SimMap::kMarker, number, pos);
}

void SimUnitState::SetMarkerValueLocked(int number, int block, int32_t value)
{
    const int pos = SimMap::FindPosition(SimMap::kMarker, block, 0);
    if (pos >= 0)
        m_unit.SetValue(SimMap::kMarker, number, pos, value);
}

void SimUnitState::ReportMarkerLocked(int number)
{
    for (int block : {kPositionBlock, kNameBlock, kInUseBlock}) {
        const int pos = SimMap::FindPosition(SimMap::kMarker, block, 0);
        if (pos < 0)
            continue;
        // A name is reported as kNameLength positions from its first one; the other two values
        // take their size from the map's row.
        const int n = block == kNameBlock ? kNameLength : SimMap::RowAt(SimMap::kMarker, pos).size;
        QueueParameters(m_unit, SimMap::kMarker, number, pos, n);
    }
}

// Without a transport a new marker lands at 0, and request 6 finds only markers at 0.
uint32_t SimUnitState::PlayPosition() const
{
    return m_transport ? m_transport->SongPosition() : 0;
}

void SimUnitState::OnTransportRequest(SimRecorder&, const uint8_t* data, size_t n)
{
    if (n < 1)
        return;
    const int code = data[0];
    if (code != 5 && code != 6 && code != 23)
        return;
    // Logged before any marker is looked up, so a request that changes nothing, such as a 6 with
    // no marker in use, still shows.
    m_requests.push_back(code);
    const uint32_t here = PlayPosition();
    if (code == 5) {
        // With all kMarkers in use the request changes nothing. The name is not written, so a
        // reused number keeps and reports the name it had.
        for (int m = 0; m < kMarkers; ++m) {
            if (MarkerValueLocked(m, kInUseBlock) != 0)
                continue;
            SetMarkerValueLocked(m, kPositionBlock, static_cast<int32_t>(here));
            SetMarkerValueLocked(m, kInUseBlock, 1);
            ReportMarkerLocked(m);
            return;
        }
        return;
    }
    if (code == 6) {
        // Equal positions go to the higher number because of the >=: with markers 0, 1 and 2 at
        // 100, 500 and 500 and the play position at 600, marker 2 is cleared. Only its flag
        // changes; position and name stay in memory.
        int best = -1;
        uint32_t bestPos = 0;
        for (int m = 0; m < kMarkers; ++m) {
            const uint32_t p = static_cast<uint32_t>(MarkerValueLocked(m, kPositionBlock));
            if (MarkerValueLocked(m, kInUseBlock) != 0 && p <= here && (best < 0 || p >= bestPos)) {
                best = m;
                bestPos = p;
            }
        }
        if (best >= 0) {
            SetMarkerValueLocked(best, kInUseBlock, 0);
            ReportMarkerLocked(best);
        }
        return;
    }
    // 23: the marker's number follows the code; one outside the markers is ignored.
    if (n < 2 || data[1] >= kMarkers || MarkerValueLocked(data[1], kInUseBlock) == 0)
        return;
    SetMarkerValueLocked(data[1], kPositionBlock, static_cast<int32_t>(here));
    ReportMarkerLocked(data[1]);
}

void SimUnitState::OnProjectControl(SimRecorder&, uint8_t code, const uint8_t*, size_t)
{
    if (code != kSaveCode)
        return;
    // SimLists answers it and clears the edit flag only when the save succeeds.
    ++m_saves;
}
