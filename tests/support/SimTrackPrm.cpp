/*
 * Checks a whole message before storing anything, then takes the tracks in order: decode, store in
 * the unit's memory, queue the echo; the full set is logged last. A message with a wrong length or
 * head only raises a counter.
 */
#include "tests/support/SimTrackPrm.h"

#include <algorithm>
#include <mutex>

#include "tests/support/SimAddressMap.h"

namespace {
constexpr int kOutPatchBlock = 2;
}

SimTrackPrm::SimTrackPrm(SimRecorder& unit) : m_unit(unit) { m_unit.AddExtension(this); }

SimTrackPrm::~SimTrackPrm() { m_unit.RemoveExtension(this); }

std::vector<std::array<int, SimTrackPrm::kTracks>> SimTrackPrm::Received() const
{
    std::lock_guard<std::recursive_mutex> lock(Mutex(m_unit));
    return m_received;
}

int SimTrackPrm::Malformed() const
{
    std::lock_guard<std::recursive_mutex> lock(Mutex(m_unit));
    return m_malformed;
}

void SimTrackPrm::OnProjectControl(SimRecorder& unit, uint8_t code, const uint8_t* ops, size_t n)
{
    if (code != kCode)
        return;
    const uint8_t head[6] = {0x02, 0, 0, 0, 0, 0};
    // The length is tested first: equal reads six bytes of ops, and the loop needs 6 + 2 * 48 =
    // 102.
    if (n != 6 + 2 * kTracks || !std::equal(head, head + 6, ops)) {
        ++m_malformed;
        return;
    }
    const int position = SimMap::FindPosition(SimMap::kTrack, kOutPatchBlock, 0);
    const int size = position >= 0 ? SimMap::RowAt(SimMap::kTrack, position).size : 0;
    std::array<int, kTracks> patches{};
    for (int t = 0; t < kTracks; ++t) {
        const uint8_t hi = ops[6 + 2 * t];
        const uint8_t lo = ops[7 + 2 * t];
        // High byte first: 01 05 gives 1 * 128 + 5 = 133.
        const int v = hi == 0x7F && lo == 0x7F ? -1 : (hi << 7) | lo;
        patches[static_cast<size_t>(t)] = v;
        // Echoed only when the value was stored; the log gets it either way.
        if (position >= 0 && unit.SetValue(SimMap::kTrack, t, position, v))
            QueueParameters(unit, SimMap::kTrack, t, position, size);
    }
    m_received.push_back(patches);
}
