// The receive path over any System Exclusive body, twice: the whole input as
// the payload of a received message through the online handler (position,
// identity, maker header, data set), and the bytes after the first four as the
// data of a data set to those four address bytes, straight to the dispatch.
// The program's own model takes the values through the receiving read/write
// object with its rules; the meters have listeners (so levels raise bars,
// peaks and clips) but no thread; posts to the main window are dropped. The
// UI tick's notifier flushes run after each input, then everything the input
// changed goes back to its start.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/LPrmListener.h"
#include "midi/LMidiPacket.h"
#include "recorder/LevelMeter.h"
#include "recorder/LibMsgParser.h"
#include "recorder/MarkerManager.h"
#include "recorder/MidiExValue.h"
#include "recorder/MidiHandlerOstrel.h"
#include "recorder/PrmBindings.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrPrmModel.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrSysEx.h"
#include "recorder/TransportCtrl.h"
#include "tests/fuzz/fuzz_model.h"
#include "tests/support/RcdrTestStartup.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_sysex_dispatch: %s\n", what);
    std::abort();
}

// Takes every post; nothing the receive path posts carries a heap object.
class DroppingMainWnd : public CRcdrMainWndHook {
public:
    bool PostMainWndMessage(UINT, WPARAM, LPARAM) override { return true; }
};

class MeterListener : public CLvMeterListener {};

struct Setup {
    Setup()
    {
        SetRcdrMainWndHook(&wnd);
        SetCurPrmVarNotifier(&PrmVarNotifier());
        LvMeterPeakHoldTime.store(1000);
        LvMeterClipHoldTime.store(1000);
        LvMeterOverThreshold.store(LVMETER_TOP - 64);
        for (int i = 0; i < LVMETER_COUNT; ++i)
            if (CLevelMeter* meter = GetLevelMeterManager().GetMeter(i))
                meters[i].Attach(meter);
        ResetWholeModel();
        // Bound parameters, as the strips and the title have them (a few strips: each input re-reads them).
        for (int t : {0, 1, RCDR_TRACKS - 1})
            for (int block : {TRK_IN_PATCH, TRK_SOLO, TRK_PAN, TRK_PLAY, TRK_REC})
                listeners.push_back(std::make_unique<CPrmListener>(MakeTrkID(block, t), nullptr));
        names.push_back(std::make_unique<CPrmListenerProjName>());
        names.push_back(std::make_unique<CPrmListenerTrkName>(MakeTrkID(TRK_NAME, 0)));
        GetPrmNotifier().Flush();
        defaults = std::make_unique<fuzz::ModelSnapshot>();
    }

    DroppingMainWnd wnd;
    CMidiHandlerOstrel handler;
    MeterListener meters[LVMETER_COUNT];
    std::vector<std::unique_ptr<CPrmListener>> listeners;
    std::vector<std::unique_ptr<CPrmListenerName>> names;
    std::unique_ptr<fuzz::ModelSnapshot> defaults;
};

Setup& Fixture()
{
    static Setup* setup = new Setup;  // kept to the end: the singletons it binds to outlive every input
    return *setup;
}

void ResetAfterInput(Setup& s)
{
    // The tick's first two steps.
    GetPrmNotifier().Flush();
    PrmVarNotifier().Flush();
    for (const auto& l : s.listeners)
        if (l->GetCachedValue() != l->GetValue())
            Fail("a flushed listener missed a change");

    // A first packet too short for its header leaves the dump receiver as if
    // no dump had begun.
    ReceiveDumpPacket(PackExAddress(UNIT_AREA_DUMP, 0, 0, 0), nullptr, 0);
    s.defaults->Restore();
    GetRcvPrmRW().NotifyAll();
    GetPrmNotifier().Flush();
    GetLevelMeterManager().ResetAll();
    GetTransportCtrl().SetCurrentTc({0, 0, 0, 0});
    PrmVarNotifier().Flush();
    GetMarkerManager().TakeDirty();
    s.handler.SetDeviceID(0x7F, 0);
}

}  // namespace

// The program's start-up, before the first input.
[[maybe_unused]] static const bool s_started = rcdrtest::StartUp();

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Setup& s = Fixture();

    LMidiPacketSysEx packet(data, static_cast<ULONG>(size));
    s.handler.OnSysEx(packet);
    if (s.handler.GetDeviceID() < 0 || s.handler.GetDeviceID() > 0x7F)
        Fail("device ID outside 7 bits");

    if (size >= 4)
        DispatchExData(data, data + 4, static_cast<int>(size - 4), GetRcvPrmRW());

    for (int i = 0; i < LVMETER_COUNT; ++i) {
        const CLevelMeter* meter = GetLevelMeterManager().GetMeter(i);
        if (meter->GetInputLevel() < 0 || meter->GetInputLevel() > LVMETER_TOP)
            Fail("meter level outside its scale");
    }

    ResetAfterInput(s);
    return 0;
}
