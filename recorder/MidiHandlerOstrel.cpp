/*
 * Sorts each message body from the unit by its leading bytes and passes the contents on. Time
 * positions go to the transport and an identity reply sets the device ID, while a data set goes by
 * the first address byte to the meters, the project-control listeners, the main window, the dump
 * receiver or the parameter model. Project-control results reach their listeners on the UI thread
 * only, so NotifyAll posts itself there from other threads. The file also holds the one pointer to
 * the online handler, from which the current device ID is read.
 */
#include "recorder/MidiHandlerOstrel.h"

#include "foundation/LDataStream.h"
#include "recorder/LevelMeter.h"
#include "recorder/LibMsgParser.h"
#include "recorder/MarkerManager.h"
#include "recorder/MidiExGetter.h"
#include "recorder/MidiExValue.h"
#include "recorder/RcdrMainWnd.h"
#include "recorder/RcdrPrmRW.h"
#include "recorder/RcdrSysEx.h"
#include "recorder/TransportCtrl.h"

// ---------------------------------------------------------------------------
// Project-control results

namespace {

// Constant-initialised and trivially destroyed: usable in any static order.
constinit LObjLinkerAnchor ResultListeners;

}  // namespace

LObjLinkerAnchor& CPrjCtrlResListener::GetList()
{
    return ResultListeners;
}

CPrjCtrlResListener::~CPrjCtrlResListener()
{
    Detach();
}

bool CPrjCtrlResListener::OnPrjCtrlResult(int, int, int)
{
    return false;
}

void CPrjCtrlResListener::Attach()
{
    ResultListeners.AddTail(static_cast<LObjLinker<CPrjCtrlResListener>*>(this));
}

void CPrjCtrlResListener::Detach()
{
    auto* node = static_cast<LObjLinker<CPrjCtrlResListener>*>(this);
    // A listener that was never attached, or was already removed, has no list, so Detach may be
    // called repeatedly and from the destructor.
    if (LObjLinkerAnchor* list = node->GetList())
        list->Remove(node);
}

void CPrjCtrlResListener::NotifyAll(int kind, int command, int value)
{
    if (!IsRcdrUiThread()) {
        // The kind goes into the high 16 bits and the low 16 bits of the value below it: kind 1
        // with value 5 gives 0x00010005. Larger values are cut to 16 bits on this path.
        const LPARAM lParam = static_cast<LPARAM>(static_cast<LONG>((static_cast<DWORD>(kind) << 16) |
                                                                    (static_cast<DWORD>(value) & 0xFFFF)));
        RcdrPostMainWnd(WM_MAINFRM_PRJCTRL_RESULT, static_cast<WPARAM>(command), lParam);
        return;
    }
    // The list itself keeps the walk position, and each answer is ignored, so a listener that took
    // the result does not stop the others.
    for (LObjLinkerNode* p = ResultListeners.WalkFirst(); p; p = ResultListeners.WalkNext())
        LObjLinker<CPrjCtrlResListener>::FromNode(p)->OnPrjCtrlResult(command, kind, value);
}

// ---------------------------------------------------------------------------
// The online handler

namespace {
std::atomic<CMidiHandlerOstrel*> OnlineHandler{nullptr};
}  // namespace

void SetOnlineMidiHandler(CMidiHandlerOstrel* handler)
{
    // The release store pairs with the acquire load in GetOnlineMidiHandler: a thread that sees
    // the pointer also sees what was written to the handler before it was registered.
    OnlineHandler.store(handler, std::memory_order_release);
}

CMidiHandlerOstrel* GetOnlineMidiHandler()
{
    return OnlineHandler.load(std::memory_order_acquire);
}

int GetCurrentOstrelDeviceID()
{
    CMidiHandlerOstrel* h = GetOnlineMidiHandler();
    return h ? h->GetDeviceID() : OSTREL_DEVICE_ALL;
}

CMidiHandlerOstrel::~CMidiHandlerOstrel()
{
    CMidiHandlerOstrel* self = this;
    // Clears the pointer only if it still names this handler, so destroying an older one leaves
    // its successor registered. The exchange overwrites its first argument on failure, hence the
    // local copy.
    OnlineHandler.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void CMidiHandlerOstrel::SetDeviceID(int deviceId, DWORD)
{
    m_deviceId.store(deviceId & 0x7F, std::memory_order_relaxed);
}

CTarskPrmRW& CMidiHandlerOstrel::GetRxPrmRW() const
{
    return m_rxRW ? *m_rxRW : GetRcvPrmRW();
}

bool CMidiHandlerOstrel::OnSysEx(LMidiPacketSysEx& packet)
{
    LDataStream& stream = packet.GetStream();
    const ULONG size = stream.GetSize();
    // An oversized body is dropped whole, not cut, which keeps the read within the fixed buffer
    // below.
    if (size == 0 || size > static_cast<ULONG>(OSTREL_MAX_RX_BODY))
        return true;
    BYTE body[OSTREL_MAX_RX_BODY];
    if (!stream.Open())
        return true;
    const ULONG got = stream.ReadRaw(body, size);
    stream.Close();
    ReceiveSysEx(body, static_cast<int>(got <= size ? got : size));
    return true;
}

namespace {

void SetPositionFrom(const BYTE* hmsf)
{
    // In an MTC full-frame message the hour byte also carries the frame rate in bits 5 and 6. The
    // mask leaves the hour: 0x61 becomes 1.
    GetTransportCtrl().SetCurrentTc({hmsf[0] & 0x1F, hmsf[1], hmsf[2], hmsf[3]});
}

bool StartsWith(const BYTE* body, const BYTE* prefix, int n)
{
    for (int i = 0; i < n; ++i)
        if (body[i] != prefix[i])
            return false;
    return true;
}

}  // namespace

void CMidiHandlerOstrel::ReceiveSysEx(const BYTE* body, int length)
{
    if (!body || length <= 0 || length > OSTREL_MAX_RX_BODY)
        return;
    static const BYTE mtcFull[4] = {0x7F, 0x7F, 0x01, 0x01};
    static const BYTE mmcLocate[6] = {0x7F, 0x7F, 0x06, 0x44, 0x06, 0x01};
    // The exact length guarantees the four time bytes after the four-byte prefix, and it is tested
    // first so that StartsWith cannot read past the body.
    if (length == 8 && StartsWith(body, mtcFull, 4)) {
        SetPositionFrom(body + 4);
        return;
    }
    if (length == 11 && StartsWith(body, mmcLocate, 6)) {
        SetPositionFrom(body + 6);  // the subframe is not used
        return;
    }
    DWORD revision = 0;
    const int device = ParseIdentityReply(body, length, &revision);
    if (device >= 0) {
        SetDeviceID(device, revision);
        return;
    }
    _ostrel_header h;
    if (!ParseOstrelHeader(body, length, &h) || h.model != OSTREL_MODEL_ID)
        return;
    if (h.command != OSTREL_CMD_DT1 || h.remaining < 4)
        return;
    // The address takes body bytes 6 to 9 and the data start at 10. The test above ensures that
    // the length passed is not negative; it can be 0.
    DispatchExData(body + 6, body + 10, h.remaining - 4, GetRxPrmRW());
}

// ---------------------------------------------------------------------------
// Dispatch

void DispatchExData(const BYTE address[4], const BYTE* data, int length, CTarskPrmRW& rx)
{
    const std::uint32_t packed = PackExAddress(address[0], address[1], address[2], address[3]);
    switch (address[0]) {
    case UNIT_AREA_METER:
        DecodeExMeters(packed, data, length);
        break;
    case UNIT_AREA_PRJCTRL:
        // The first data byte is the result kind, the second its value, and the command comes from
        // the third address byte.
        if (length == 2)
            CPrjCtrlResListener::NotifyAll(data[0], address[2], data[1]);
        break;
    case UNIT_AREA_ALERT:
        // source, code
        if (length >= 2 && (address[1] == 0 || address[1] == 1)) {
            const LPARAM lParam = static_cast<LPARAM>(data[0]) << 16 | data[1];
            RcdrPostMainWnd(WM_MAINFRM_ALERT, address[1] == 0 ? 1 : 0, lParam);
        }
        break;
    case UNIT_AREA_DUMP:
        ReceiveDumpPacket(packed, data, length);
        break;
    default:
        DecodeExParameters(address, data, length, rx);
        break;
    }
}

void DecodeExMeters(std::uint32_t address, const BYTE* data, int length)
{
    // Meter data start at 08 00 01 00; each meter takes two bytes.
    const int n = static_cast<int>(address) - static_cast<int>(PackExAddress(UNIT_AREA_METER, 0, 1, 0));
    if (n < 0)
        return;
    CLevelMeterManager& meters = GetLevelMeterManager();
    // Two addresses make one meter: a data set to 08 00 01 04 has n = 4 and starts at track index
    // 2.
    int i = n / 2;
    int pos = 0;
    for (; i < RCDR_TRACKS && length - pos >= 2; ++i, pos += 2) {
        const int v = data[pos] << 7 | data[pos + 1];
        meters.GetMeter(LVMETER_FIRST_TRACK + i)->SetLevel(MeterValueToLevel(v));
    }
    // Goes on with the index and data position the track loop left, or starts here if the address
    // lies past the tracks. Indexes beyond the two monitor meters are ignored.
    for (; (i == RCDR_TRACKS || i == RCDR_TRACKS + 1) && length - pos >= 2; ++i, pos += 2) {
        const int v = data[pos] << 7 | data[pos + 1];
        meters.GetMeter(LVMETER_MONITOR_L + i - RCDR_TRACKS)->SetLevel(MeterValueToLevel(v));
    }
}

void DecodeExParameters(const BYTE address[4], const BYTE* data, int length, CTarskPrmRW& rx)
{
    const int area = address[0];
    const int index = address[1];
    std::uint32_t packed = PackExAddress(address[0], address[1], address[2], address[3]);
    _ex_data_field field;
    // Stops at the first position without a field. Area and index stay those of the start address;
    // only the position moves on.
    while (length > 0 && GetExDataField(index, area, ExAddressPosition(packed), &field)) {
        const int n = field.size;
        // A field cut off by the end of the data is not set from its partial bytes. A size of 0
        // would never advance the loop.
        if (n <= 0 || n > length)
            break;
        // A reserved or continuation byte has no identifier: its bytes are skipped.
        if (field.id != 0)
            rx.SetValue(field.id, DecodeExValue(ReadExField(data, n), field.coding));
        // The packed form carries between 7-bit address bytes by plain addition: position 00 7F
        // plus 1 becomes 01 00.
        packed += static_cast<std::uint32_t>(n);
        data += n;
        length -= n;
    }
    if (area == UNIT_AREA_MARKER)
        GetMarkerManager().SetDirty();
}
