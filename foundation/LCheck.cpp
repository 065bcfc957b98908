/*
 * Sends error reports to one process-wide handler, held in an atomic so that it can be replaced
 * while other threads report.
 */
#include "foundation/LCheck.h"

#include <atomic>
#include <cstdio>

namespace {

void DefaultHandler(const char* what)
{
    std::fprintf(stderr, "Ostrel Helm: programming error: %s\n", what ? what : "");
}

std::atomic<LProgrammingErrorHandler> g_handler{&DefaultHandler};

}  // namespace

void LProgrammingError(const char* what)
{
    g_handler.load(std::memory_order_acquire)(what);
}

LProgrammingErrorHandler LSetProgrammingErrorHandler(LProgrammingErrorHandler handler)
{
    // Null becomes the default, so LProgrammingError can call the stored pointer unchecked.
    return g_handler.exchange(handler ? handler : &DefaultHandler, std::memory_order_acq_rel);
}
