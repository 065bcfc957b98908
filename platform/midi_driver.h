// Inside the MIDI layer: the device lists, and what a backend (ALSA,
// virtual devices) implements and calls. Not for use above platform/.
#pragma once

#include "platform/mmsystem.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel_midi {

class InPort;
class OutPort;

// One port of a device, in one direction; one entry of a device list.
class Device : public std::enable_shared_from_this<Device> {
public:
    Device(bool input, std::string name);
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const bool input;
    const std::string name;   // as the backend names it

    // The name in the device list: the name cut to what the capabilities
    // hold, with a prefix "2- ", "3- ", ... when a listed device of the same
    // direction already has it. Fixed when the device is listed.
    std::string ListName() const;

    // A port of this program opens / closes on the device (the backend
    // subscribes to it here). OnOpen runs before any data can flow.
    virtual bool OnOpen() { return true; }
    virtual void OnClose() {}
    // Output devices: one whole message, on the output port's driver thread,
    // in the order sent.
    virtual void Transmit(const BYTE* data, size_t len) { (void)data; (void)len; }

    // Input devices: bytes as received, in order. False when no port of this
    // program is open on the device.
    bool Feed(const BYTE* data, size_t len);

    // Input devices: bytes per second the port's driver takes fed bytes at,
    // as a wire would carry them; 0 (the default) takes them at once.
    void SetPace(double bytesPerSecond) { pace_.store(bytesPerSecond > 0 ? bytesPerSecond : 0, std::memory_order_relaxed); }
    double Pace() const { return pace_.load(std::memory_order_relaxed); }

private:
    friend class Registry;
    friend class InPort;
    friend class OutPort;
    std::mutex m_;
    std::shared_ptr<InPort> inPort_;    // while open
    std::shared_ptr<OutPort> outPort_;
    bool held_ = false;                 // registry lock
    bool listed_ = false;               // registry lock
    bool retired_ = false;              // registry lock: removed, never listed again
    std::string listName_;              // registry lock
    std::atomic<double> pace_{0};
};

using DevicePtr = std::shared_ptr<Device>;

// The list name for a device named name when the names in taken are in use
// (see Device::ListName): at most MAXPNAMELEN - 1 bytes; a prefix that does
// not fit replaces bytes before the name's last word, so " IN" / " OUT"
// endings stay.
std::string UniqueDeviceName(const std::string& name, const std::vector<std::string>& taken);

// Appends devices to the lists; with notify, raises the arrival notice.
void AddDevices(const std::vector<DevicePtr>& devices, bool notify);
// Takes devices out of the lists for good (a device removed before it was
// added is never listed): ports open on them see their device gone (pending
// output completes). Raises the removal notice when any was listed.
void RemoveDevices(const std::vector<DevicePtr>& devices);

// Messages in flight between the program and the devices, for WaitIdle.
void InFlightAdd(size_t n);
void InFlightDone(size_t n);
bool WaitInFlightIdle(DWORD timeoutMs);

// Starts the system backend once (from every entry point, before the lists are read).
void EnsureBackends();

// The ALSA sequencer backend (midi_alsa.cpp): enumerates its ports into the
// lists and follows arrivals and removals. Does nothing without a sequencer.
void AlsaStart();
// The same on the sequencer of that name, without looking for the device
// first; once per run (later calls only say whether it runs).
bool AlsaOpen(const char* name);

}  // namespace ostrel_midi
