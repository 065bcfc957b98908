// The simulated unit on a virtual MIDI device: what the program sends to the
// device's output goes to the unit, the unit's replies go to the program's
// input port under the device's input name.
//
// Late replies follow the platform clock (timeGetTime): with the test clock
// on, PlatformAdvanceClock releases them when due; with the real clock only
// SimRecorder::ReleaseDue / ReleaseAll do.
#pragma once

#include "platform/testclock.h"
#include "platform/virtual_midi.h"
#include "tests/support/SimRecorder.h"

#include <string>

class SimRecorderDevice : public VirtualMidiDevice, private PlatformClockListener {
public:
    // The program pairs an input with the output of the same name or with
    // the name whose " IN" became " OUT".
    static constexpr const char* kInName = "Ostrel Auren MIDI IN";
    static constexpr const char* kOutName = "Ostrel Auren MIDI OUT";

    // The unit must outlive the device.
    explicit SimRecorderDevice(SimRecorder& unit);
    ~SimRecorderDevice() override;

    SimRecorder& Unit() { return m_unit; }

    // Adds the device's ports to the device lists (one arrival notice).
    // False when already plugged in.
    bool Plug(const std::string& inName = kInName, const std::string& outName = kOutName);
    // Pulls the device: the unit falls silent, the ports leave the lists
    // (one removal notice) and the program's open ports see their device gone.
    void Unplug();
    bool IsPlugged() const { return IsAdded(); }

protected:
    void OnReceive(const BYTE* data, size_t len) override;

private:
    bool NextDueAfter(std::uint64_t now, std::uint64_t* due) override;
    void OnClockAdvanced(std::uint64_t now) override;

    SimRecorder& m_unit;
};
