// Device-interface notices to windows, over the MIDI layer's device-change
// notices.
#include "platform/afxwin_app.h"
#include "platform/mmsystem.h"

namespace {

// What a capture-class arrival or removal says; the same for every notice,
// so a posted message can point at it without owning anything.
const DEV_BROADCAST_DEVICEINTERFACE_A kCaptureInterface = {
    sizeof(DEV_BROADCAST_DEVICEINTERFACE_A), DBT_DEVTYP_DEVICEINTERFACE, 0, KSCATEGORY_CAPTURE, {'\0'}};

void CALLBACK OnMidiDeviceChange(UINT change, DWORD_PTR instance)
{
    // The MIDI layer's thread: only post.
    const UINT event = change == MIDI_DEVICE_ARRIVAL ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
    ::PostMessage(reinterpret_cast<HWND>(instance), WM_DEVICECHANGE, event,
                  reinterpret_cast<LPARAM>(&kCaptureInterface));
}

}  // namespace

HDEVNOTIFY RegisterDeviceNotificationA(HANDLE recipient, LPVOID filter, DWORD flags)
{
    const auto* f = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(filter);
    if (!f || flags != DEVICE_NOTIFY_WINDOW_HANDLE || !::IsWindow(static_cast<HWND>(recipient)) ||
        f->dbcc_size < sizeof(DEV_BROADCAST_HDR) + sizeof(GUID) || f->dbcc_devicetype != DBT_DEVTYP_DEVICEINTERFACE ||
        !(f->dbcc_classguid == KSCATEGORY_CAPTURE))
        return nullptr;
    const DWORD_PTR cookie = midiSubscribeDeviceChange(&OnMidiDeviceChange, reinterpret_cast<DWORD_PTR>(recipient));
    return reinterpret_cast<HDEVNOTIFY>(cookie);
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY handle)
{
    return handle ? midiUnsubscribeDeviceChange(reinterpret_cast<DWORD_PTR>(handle)) : FALSE;
}
