/*
 * Joins a VirtualMidiDevice to the program's MIDI device lists. Add builds the ports and hands
 * them over; from then on Deliver feeds bytes to the input port, and what the program transmits on
 * the output port arrives in OnReceive. m_ guards state_ and pace_, and is free while ports are
 * fed, listed or removed.
 */
#include "platform/virtual_midi.h"

#include "platform/midi_driver.h"

#include <string>
#include <vector>

namespace {

class VirtualOut final : public ostrel_midi::Device {
public:
    VirtualOut(std::string name, VirtualMidiDevice* owner) : Device(false, std::move(name)), owner_(owner) {}

    // The port stops calling this before Remove returns (its device is gone).
    void Transmit(const BYTE* data, size_t len) override { owner_->OnReceive(data, len); }

private:
    VirtualMidiDevice* const owner_;
};

}  // namespace

struct VirtualMidiDevice::State {
    ostrel_midi::DevicePtr in;
    ostrel_midi::DevicePtr out;
};

// Stores the pace for a later Add and passes it to a present input under one lock, so an Add
// running alongside cannot miss it.
void VirtualMidiDevice::SetPace(double bytesPerSecond) {
    std::lock_guard lk(m_);
    pace_ = bytesPerSecond;
    if (state_ != nullptr && state_->in != nullptr) state_->in->SetPace(bytesPerSecond);
}

VirtualMidiDevice::VirtualMidiDevice() = default;

// By now a derived object's own part is gone, so a late Transmit would reach the base OnReceive,
// not the override.
VirtualMidiDevice::~VirtualMidiDevice() { Remove(*this); }

void VirtualMidiDevice::OnReceive(const BYTE* data, size_t len) {
    (void)data;
    (void)len;
}

bool VirtualMidiDevice::Deliver(const BYTE* data, size_t len) {
    std::shared_ptr<State> state;
    {
        std::lock_guard lk(m_);
        state = state_;
    }
    if (state == nullptr || state->in == nullptr) return false;
    return state->in->Feed(data, len);
}

bool VirtualMidiDevice::Deliver(std::initializer_list<BYTE> bytes) { return Deliver(bytes.begin(), bytes.size()); }

bool VirtualMidiDevice::IsAdded() const {
    std::lock_guard lk(m_);
    return state_ != nullptr;
}

bool VirtualMidiDevice::Add(VirtualMidiDevice& device, const char* inName, const char* outName) {
    const bool hasIn = inName != nullptr && inName[0] != '\0';
    const bool hasOut = outName != nullptr && outName[0] != '\0';
    if (!hasIn && !hasOut) return false;
    ostrel_midi::EnsureBackends();   // system devices first, as at start-up
    auto state = std::make_shared<State>();
    if (hasIn) state->in = std::make_shared<ostrel_midi::Device>(true, inName);

    if (hasOut) state->out = std::make_shared<VirtualOut>(outName, &device);
    {
        std::lock_guard lk(device.m_);
        // A repeated Add drops the ports it just built, which are in no list yet.
        if (device.state_ != nullptr) return false;
        if (hasIn) state->in->SetPace(device.pace_);
        device.state_ = state;
    }
    ostrel_midi::AddDevices({state->in, state->out}, true);
    return true;
}

void VirtualMidiDevice::Remove(VirtualMidiDevice& device) {
    std::shared_ptr<State> state;
    {
        std::lock_guard lk(device.m_);
        state.swap(device.state_);
    }
    // Called with m_ free: removal waits for a running OnReceive, which may call Deliver and so
    // need m_.
    if (state != nullptr) ostrel_midi::RemoveDevices({state->in, state->out});
}

bool VirtualMidiDevice::WaitIdle(DWORD timeoutMs) { return ostrel_midi::WaitInFlightIdle(timeoutMs); }
