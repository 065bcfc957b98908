/*
 * Holds the connection state and the installed sender in two process-wide atomics, read without
 * locks.
 */
#include "recorder/RcdrOnlineState.h"

#include <atomic>

namespace {
std::atomic<LONG> OnlineState{ONLINE_OFFLINE};
std::atomic<CPrmTxSender*> TxSender{nullptr};
}  // namespace

LONG GetRcdrOnlineState()
{
    return OnlineState.load(std::memory_order_relaxed);
}

void SetRcdrOnlineState(LONG state)
{
    OnlineState.store(state, std::memory_order_relaxed);
}

void SetPrmTxSender(CPrmTxSender* sender)
{
    // Release pairs with the acquire in GetPrmTxSender, so a reader sees the sender fully built.
    TxSender.store(sender, std::memory_order_release);
}

CPrmTxSender* GetPrmTxSender()
{
    return TxSender.load(std::memory_order_acquire);
}
