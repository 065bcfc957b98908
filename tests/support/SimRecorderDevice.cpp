#include "tests/support/SimRecorderDevice.h"

#include "platform/mmtimer.h"

SimRecorderDevice::SimRecorderDevice(SimRecorder& unit) : m_unit(unit)
{
    m_unit.SetClock([] { return static_cast<uint32_t>(timeGetTime()); });
    m_unit.SetSender([this](const SimBytes& m) { Deliver(m.data(), m.size()); });
    PlatformAddClockListener(this);
}

SimRecorderDevice::~SimRecorderDevice()
{
    // OnReceive must not run into a half-destroyed object.
    Remove(*this);
    PlatformRemoveClockListener(this);
    m_unit.SetSender(nullptr);
    // A flush on another thread may still hold the old sender.
    m_unit.WaitIdle(10000);
    m_unit.SetClock(nullptr);
}

bool SimRecorderDevice::Plug(const std::string& inName, const std::string& outName)
{
    if (IsAdded())
        return false;
    m_unit.SetUnplugged(false);
    return Add(*this, inName.c_str(), outName.c_str());
}

void SimRecorderDevice::Unplug()
{
    m_unit.SetUnplugged(true);
    Remove(*this);
}

void SimRecorderDevice::OnReceive(const BYTE* data, size_t len)
{
    m_unit.Receive(data, len);
}

bool SimRecorderDevice::NextDueAfter(std::uint64_t now, std::uint64_t* due)
{
    bool any = false;
    for (uint32_t d : m_unit.HeldDueTimes()) {
        // Due times are timeGetTime values, the low 32 bits of the clock line.
        const int32_t ahead = static_cast<int32_t>(d - static_cast<uint32_t>(now));
        if (ahead <= 0)
            continue;
        const std::uint64_t at = now + static_cast<std::uint64_t>(ahead);
        if (!any || at < *due)
            *due = at;
        any = true;
    }
    return any;
}

void SimRecorderDevice::OnClockAdvanced(std::uint64_t now)
{
    (void)now;
    m_unit.ReleaseDue();
}
