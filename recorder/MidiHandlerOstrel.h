// Receiving from the unit: the MIDI handler of the online port and the
// dispatch of every message the unit sends (MIDI-in thread), and the listeners
// of project-control results.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/LObjLinker.h"
#include "midi/LMidiPacket.h"
#include "platform/windef.h"

class CTarskPrmRW;

// Bodies longer than this are ignored.
constexpr int OSTREL_MAX_RX_BODY = 1000;

// Result kinds: 0 the value is the progress range, 1 the progress position, 2 the result code.
enum { PRJCTRL_RES_RANGE = 0, PRJCTRL_RES_POSITION = 1, PRJCTRL_RES_END = 2 };

class CPrjCtrlResListener : public LObjLinker<CPrjCtrlResListener> {
public:
    CPrjCtrlResListener() = default;
    CPrjCtrlResListener(const CPrjCtrlResListener&) = delete;
    CPrjCtrlResListener& operator=(const CPrjCtrlResListener&) = delete;
    ~CPrjCtrlResListener() override;

    // Whether the listener took the result; the base takes none.
    virtual bool OnPrjCtrlResult(int command, int kind, int value);

    // Joins the tail of the list (leaving any list first). UI thread.
    void Attach();
    void Detach();

    // On the UI thread every listener from head to tail, whatever each answers (a listener may leave
    // during the walk); on any other thread posted to the main window as WM_MAINFRM_PRJCTRL_RESULT.
    static void NotifyAll(int kind, int command, int value);
    static LObjLinkerAnchor& GetList();
};

class CMidiHandlerOstrel : public LMidiHandler {
public:
    CMidiHandlerOstrel() = default;
    ~CMidiHandlerOstrel() override;

    // Copies the body (up to OSTREL_MAX_RX_BODY bytes) and runs ReceiveSysEx.
    bool OnSysEx(LMidiPacketSysEx& packet) override;
    // Takes an identity reply's device ID (masked to 7 bits); the revision is not kept.
    virtual void SetDeviceID(int deviceId, DWORD revision);

    int GetDeviceID() const { return m_deviceId.load(std::memory_order_relaxed); }

    // The receive path over a body without F0 and F7.
    void ReceiveSysEx(const BYTE* body, int length);

    // Received values go through this read/write object (the receiving object unless set).
    void SetRxPrmRW(CTarskPrmRW* rw) { m_rxRW = rw; }
    CTarskPrmRW& GetRxPrmRW() const;

private:
    std::atomic<int> m_deviceId{0x7F};
    CTarskPrmRW* m_rxRW = nullptr;
};

// The handler of the online unit, whose device ID the message builders use. The online manager
// registers itself; until then the builders use 7F.
void SetOnlineMidiHandler(CMidiHandlerOstrel* handler);
CMidiHandlerOstrel* GetOnlineMidiHandler();

// A data set to the four address bytes (8 bits each as read), by unit area.
void DispatchExData(const BYTE address[4], const BYTE* data, int length, CTarskPrmRW& rx);
// Meter data of a data set to area 08.
void DecodeExMeters(std::uint32_t address, const BYTE* data, int length);
// Parameter data of a data set to areas 00-07: each field through the guarded set.
void DecodeExParameters(const BYTE address[4], const BYTE* data, int length, CTarskPrmRW& rx);
