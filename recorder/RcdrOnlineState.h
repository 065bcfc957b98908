// The connection state as the parameter layer sees it, and the path by which
// an edit reaches the unit while online. The online manager keeps the state
// here (it is written on the UI thread and read on others) and installs the
// sender that builds and sends the data-set messages.
#pragma once

#include "platform/windef.h"
#include "recorder/PrmID.h"

enum : LONG {
    ONLINE_OFFLINE = 0,
    ONLINE_OPENING = 1,
    ONLINE_ONLINE = 2,
    ONLINE_CLOSING = 3,
    ONLINE_LOST = 4,
};

LONG GetRcdrOnlineState();
void SetRcdrOnlineState(LONG state);
inline bool IsRcdrOnline() { return GetRcdrOnlineState() == ONLINE_ONLINE; }

// Sends an edit to the unit instead of writing the model (the unit's echo
// writes it). Runs on the UI thread.
class CPrmTxSender {
public:
    virtual ~CPrmTxSender() = default;
    // One value of a parameter, clamped already.
    virtual void SendPrmValue(PrmID id, int value) = 0;
    // A byte string (a name) to the unit address of the first parameter, as it is.
    virtual void SendPrmBytes(PrmID firstId, const BYTE* bytes, int length) = 0;
};

// Without a sender an online edit goes nowhere.
void SetPrmTxSender(CPrmTxSender* sender);
CPrmTxSender* GetPrmTxSender();
