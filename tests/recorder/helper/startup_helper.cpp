// A program that uses a recorder singleton before its start-up built them:
// the use is reported as a programming error; after the start-up no use is,
// on any thread. Exits 0 when that holds.
#include <cstdio>
#include <thread>

#include "foundation/LCheck.h"
#include "recorder/MarkerManager.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrSingletons.h"

namespace {

int g_reported = 0;

void Count(const char* what)
{
    std::printf("reported: %s\n", what);
    ++g_reported;
}

}  // namespace

int main()
{
    LSetProgrammingErrorHandler(&Count);
    GetMarkerManager().SetDirty();   // too early: before the start-up
    const int early = g_reported;   // the marker manager and what it builds first
    if (early < 1 || RcdrSingletonsBuilt()) {
        std::printf("early use: %d reports\n", early);
        return 1;
    }
    RcdrBuildSingletons();
    std::thread([] { GetOnlineManager().GetState(); GetMarkerManager().SetDirty(); }).join();
    GetMarkerManager().SetDirty();
    if (g_reported != early || !RcdrSingletonsBuilt()) {
        std::printf("after the start-up: %d reports\n", g_reported);
        return 1;
    }
    return 0;
}
