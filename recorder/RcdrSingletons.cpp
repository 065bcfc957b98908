/*
 * Builds the program's long-lived objects once, in a fixed order, and reports code that reaches
 * for one too early. An atomic state moves from NotBuilt through Building to Built, and the
 * building thread's id is kept beside it so that constructors may use other singletons during the
 * build.
 */
#include "recorder/RcdrSingletons.h"

#include <string>
#include <thread>

#include "foundation/LCheck.h"
#include "midi/LMidiDevice.h"
#include "recorder/AurenDevice.h"
#include "recorder/GenListManager.h"
#include "recorder/LEDBlink.h"
#include "recorder/LibMsgManager.h"
#include "recorder/MarkerManager.h"
#include "recorder/OnlineManager.h"
#include "recorder/PrmNotifier.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/SongStart.h"
#include "recorder/TransportCtrl.h"

namespace rcdr_detail {

std::atomic<int> g_singletonState{NotBuilt};

namespace {
std::atomic<std::thread::id> g_builder{};
}  // namespace

void ReportEarlyUse(const char* what)
{
    // Constructors of the build reach the singletons they need first.
    if (g_singletonState.load(std::memory_order_acquire) == Building &&
        g_builder.load(std::memory_order_acquire) == std::this_thread::get_id())
        return;
    LProgrammingError((std::string(what) + " used before the start-up built it").c_str());
}

}  // namespace rcdr_detail

void RcdrBuildSingletons()
{
    using namespace rcdr_detail;
    int expected = NotBuilt;
    // Stored ahead of the state change, because ReportEarlyUse compares against it as soon as the
    // state is Building.
    g_builder.store(std::this_thread::get_id(), std::memory_order_release);
    // One caller gets past this. Another returns at once, possibly while the build is still going
    // on, so RcdrSingletonsBuilt has to be asked whether the objects are ready.
    if (!g_singletonState.compare_exchange_strong(expected, Building, std::memory_order_acq_rel))
        return;
    // This order; a constructor builds what must outlive it first (the online
    // manager its MIDI threads, device lists, unit checkers and meters).
    GetDefaultLEDBlinkServer();
    GetLibMsgManager();
    GetMarkerManager();
    GetOnlineManager();
    GetAurenDeviceManager();
    GetMidiInDevices();
    GetMidiOutDevices();
    GetHelmLockManager();
    GetTransportCtrl();
    GetPrmRwSongStart();
    GetPrjListManager();
    GetSongListManager();
    GetRcvPrmRW();
    GetTxPrmRW();
    GetPrmNotifier();
    // Pairs with the acquire load in RcdrSingletonsBuilt: a thread that reads Built also sees the
    // finished objects.
    g_singletonState.store(Built, std::memory_order_release);
}

bool RcdrSingletonsBuilt()
{
    return rcdr_detail::g_singletonState.load(std::memory_order_acquire) == rcdr_detail::Built;
}
