// Leaves the program with System Exclusive messages still queued for the
// MIDI-in thread and an input port open: the static destructors run while
// that thread still decodes. Exits 0 when nothing went wrong on the way out
// (the sanitizers turn a touch of a destroyed object into a failure).
#include "midi/LMidiDevice.h"
#include "midi/LMidiPortInput.h"
#include "platform/virtual_midi.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

struct Hold {
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    bool open = false;
};

Hold* g_hold = nullptr;

// Holds the MIDI-in thread at the first message until the static
// destructors reach this object.
class HoldingHandler : public LMidiHandler {
public:
    bool OnSysEx(LMidiPacketSysEx&) override
    {
        std::unique_lock<std::mutex> lock(g_hold->m);
        g_hold->held = true;
        g_hold->cv.notify_all();
        g_hold->cv.wait(lock, [] { return g_hold->open; });
        return true;
    }
};

struct Releaser {
    ~Releaser()
    {
        std::lock_guard<std::mutex> lock(g_hold->m);
        g_hold->open = true;
        g_hold->cv.notify_all();
    }
};

}  // namespace

// Reachable to the end (external, so the stores stay), never reported as leaks.
VirtualMidiDevice* g_device = nullptr;
LMidiPortInput* g_port = nullptr;
LMidiHandler* g_handler = nullptr;

int main()
{
    g_hold = new Hold;
    // Built in this order, destroyed in the reverse: the releaser goes after
    // what the first input port builds and before the device lists (whose
    // deletion closes the port, waiting for the held decode) and the thread.
    GetThreadMidiIn();
    GetMidiInDevices();
    static Releaser releaser;
    g_device = new VirtualMidiDevice;
    g_handler = new HoldingHandler;
    g_port = new LMidiPortInput(8);
    if (!VirtualMidiDevice::Add(*g_device, "exit helper in", nullptr))
        return 2;
    GetMidiInDevices().Refresh();
    g_port->SetHandler(g_handler, -1);
    if (!g_port->Open(GetMidiInDevices().Find("exit helper in")))
        return 3;
    const BYTE message[] = {0xF0, 0x01, 0x02, 0xF7};
    for (int i = 0; i < 4; ++i)
        g_device->Deliver(message, sizeof message);
    {
        std::unique_lock<std::mutex> lock(g_hold->m);
        g_hold->cv.wait(lock, [] { return g_hold->held; });
    }
    if (!VirtualMidiDevice::WaitIdle())
        return 4;
    std::fflush(stdout);
    return 0;   // three messages wait in the MIDI-in thread's queue
}
