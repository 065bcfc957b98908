// In-process MIDI devices: an input and an output port under given names in
// the device lists of platform/mmsystem.h, for tests and for tools that
// simulate a unit inside the program.
#pragma once

#include "platform/windef.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <mutex>

class VirtualMidiDevice {
public:
    VirtualMidiDevice();
    // Removes the device when it is still added. A derived class whose
    // OnReceive may still be called must Remove in its own destructor.
    virtual ~VirtualMidiDevice();
    VirtualMidiDevice(const VirtualMidiDevice&) = delete;
    VirtualMidiDevice& operator=(const VirtualMidiDevice&) = delete;

    // Each whole message the program sends to the device's output, in order,
    // on the output port's driver thread: short messages as 1 to 3 bytes
    // (status included), System Exclusive messages F0 .. F7 whole.
    // It may Deliver, but must not close the program's port.
    virtual void OnReceive(const BYTE* data, size_t len);

    // Bytes to the program's input port, as the device's driver would receive
    // them (any cut into pieces; running status allowed). Handled later on
    // the input port's driver thread. False when no port of the program is
    // open on the device's input (the bytes are lost, as on a wire).
    bool Deliver(const BYTE* data, size_t len);
    bool Deliver(std::initializer_list<BYTE> bytes);

    bool IsAdded() const;

    // Bytes per second the input carries Delivered bytes at, as a wire would
    // (USB full speed: about 1,000,000); 0, the default, hands them on at
    // once. Bytes delivered faster wait their turn on the wire. Set before
    // or after Add; kept until changed.
    void SetPace(double bytesPerSecond);

    // Appends the input inName and the output outName (either may be null or
    // empty for a device without that port) to the device lists and raises
    // one arrival notice. False when the device is already added or has no port.
    static bool Add(VirtualMidiDevice& device, const char* inName, const char* outName);
    // Takes the device's ports out of the lists and raises one removal
    // notice; ports open on it see their device gone, pending output
    // completes. After it returns, OnReceive is not running and is not called
    // again (unless Remove is called from inside OnReceive).
    static void Remove(VirtualMidiDevice& device);

    // Waits until every message in flight, to and from every device, has been
    // delivered (OnReceive and the input callbacks have returned, completions
    // are posted). False on time-out.
    static bool WaitIdle(DWORD timeoutMs = 10000);

private:
    struct State;
    mutable std::mutex m_;
    std::shared_ptr<State> state_;
    double pace_ = 0;
};
