/*
 * Keeps one 14-bit level per slot and turns a run of slots into a data set message, which goes out
 * through the unit's SendMessage. Explicit sends and the clock callback meet in SendSlots, which
 * checks the unit's state and then copies the levels under m_mutex. That mutex is released before
 * the message is handed over, so the unit's sender may call back into this object.
 */
#include "tests/support/SimMeters.h"

#include <algorithm>

SimMeters::SimMeters(SimRecorder& unit) : m_unit(unit)
{
    PlatformAddClockListener(this);
}

SimMeters::~SimMeters()
{
    PlatformRemoveClockListener(this);
}

void SimMeters::SetTrack(int track, uint16_t value)
{
    if (track < 0 || track >= kTracks)
        return;
    std::lock_guard lock(m_mutex);
    m_values[static_cast<size_t>(track)] = value & 0x3FFF;
}

void SimMeters::SetMonitor(int side, uint16_t value)
{
    if (side < 0 || side > 1)
        return;
    std::lock_guard lock(m_mutex);
    m_values[static_cast<size_t>(kTracks + side)] = value & 0x3FFF;
}

void SimMeters::SetAll(uint16_t value)
{
    std::lock_guard lock(m_mutex);
    m_values.fill(value & 0x3FFF);
}

uint16_t SimMeters::Value(int slot) const
{
    if (slot < 0 || slot >= kSlots)
        return 0;
    std::lock_guard lock(m_mutex);
    return m_values[static_cast<size_t>(slot)];
}

SimBytes SimMeters::FrameMessage(uint8_t deviceId, int firstSlot, const uint16_t* values, int count)
{
    // Meter slot i starts at position 0x80 + 2i of area 08.
    const int position = 0x80 + 2 * firstSlot;
    // The position is split into two 7-bit bytes: slot 48 gives 0x80 + 96 = 224, sent as 01 60.
    SimBytes m{0xF0, 0x41, deviceId, 0x00, 0x00, 0x57, 0x12, 0x08, 0x00,
               static_cast<uint8_t>(position >> 7 & 0x7F), static_cast<uint8_t>(position & 0x7F)};
    for (int i = 0; i < count; ++i) {
        m.push_back(static_cast<uint8_t>(values[i] >> 7 & 0x7F));
        m.push_back(static_cast<uint8_t>(values[i] & 0x7F));
    }
    m.push_back(SimChecksum(m.data() + 7, m.data() + m.size()));
    m.push_back(0xF7);
    return m;
}

bool SimMeters::SendSlots(int first, int count)
{
    first = std::clamp(first, 0, kSlots);
    // Slots past the end are cut off, not refused: first 48 with count 10 sends 2.
    count = std::clamp(count, 0, kSlots - first);
    if (count == 0 || !m_unit.RemoteMode() || m_unit.IsUnplugged())
        return false;
    std::array<uint16_t, kSlots> values;
    {
        std::lock_guard lock(m_mutex);
        values = m_values;
        ++m_frames;
    }
    m_unit.SendMessage(FrameMessage(m_unit.DeviceId(), first, values.data() + first, count));
    return true;
}

void SimMeters::Stream(uint32_t periodMs)
{
    std::lock_guard lock(m_mutex);
    m_period = periodMs;
    m_nextDue = PlatformClockNow() + periodMs;
}

int SimMeters::FramesSent() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

bool SimMeters::NextDueAfter(std::uint64_t now, std::uint64_t* due)
{
    std::lock_guard lock(m_mutex);
    // With no period, or a due time already reached, there is nothing ahead to report.
    if (m_period == 0 || m_nextDue <= now)
        return false;
    *due = m_nextDue;
    return true;
}

void SimMeters::OnClockAdvanced(std::uint64_t now)
{
    bool send = false;
    {
        std::lock_guard lock(m_mutex);
        // A clock jump over several periods sends one frame, not a backlog: with period 50 and due
        // time 50, advancing to 170 moves the due time to 200.
        if (m_period != 0 && now >= m_nextDue) {
            send = true;
            while (m_nextDue <= now)
                m_nextDue += m_period;
        }
    }
    // Outside remote mode the unit keeps quiet; the stream goes on for when it returns.
    if (send)
        SendFrame();
}
