// Device-interface and power notices to windows.
#include "tests/platform/gui/app_test_util.h"

#include "platform/virtual_midi.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Checks that device and power news reaches a window as messages. A recording window turns each
// WM_DEVICECHANGE into an entry in a shared list, and the device tests read that list after
// PlatformProcessEvents, because those notices are posted rather than sent. The sleep test swaps
// in a pipe as the delay lock, so a handler can ask at the moment of the message whether the lock
// is still held.
struct DeviceEvent {
    WPARAM event;
    DWORD type;
    bool capture;
};

class Notices : public apptest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(wnd.Make(nullptr, RECT{0, 0, 50, 50}, WS_POPUP));
        wnd.On(WM_DEVICECHANGE, [this](wndtest::RecWnd&, WPARAM w, LPARAM l, LRESULT* r) {
            const auto* rec = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(l);
            // A message without a record is stored as type 0 and not capture, so a null lParam
            // fails the expectations instead of crashing the handler.
            events.push_back(DeviceEvent{w, rec ? rec->dbcc_devicetype : 0, rec && rec->dbcc_classguid == KSCATEGORY_CAPTURE});
            *r = TRUE;
            return true;
        });
    }
    DEV_BROADCAST_DEVICEINTERFACE_A Filter(GUID guid, DWORD type = DBT_DEVTYP_DEVICEINTERFACE)
    {
        DEV_BROADCAST_DEVICEINTERFACE_A f{};
        // The fixed part of the structure: three DWORDs, a 16-byte GUID and one char make 29
        // bytes, rounded up to 32 by the 4-byte alignment.
        f.dbcc_size = 32;
        f.dbcc_devicetype = type;
        f.dbcc_classguid = guid;
        return f;
    }
    wndtest::RecWnd wnd;
    std::vector<DeviceEvent> events;
};

}   // namespace

TEST_F(Notices, MidiDevicesArrivingAndGoingReachTheWindowAsCaptureInterfaceChanges)
{
    auto filter = Filter(KSCATEGORY_CAPTURE);
    HDEVNOTIFY handle = RegisterDeviceNotificationA(wnd.m_hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(handle, nullptr);
    VirtualMidiDevice device;
    ASSERT_TRUE(VirtualMidiDevice::Add(device, "Notice Test IN", "Notice Test OUT"));
    VirtualMidiDevice::Remove(device);
    EXPECT_TRUE(events.empty());   // posted: they come through the queue
    PlatformProcessEvents();
    // One arrival and one removal, although the device has both an IN and an OUT name. ASSERT
    // stops the test here on a wrong count, before the indexing below runs off the list.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, DBT_DEVICEARRIVAL);
    EXPECT_EQ(events[1].event, DBT_DEVICEREMOVECOMPLETE);
    for (const DeviceEvent& e : events) {
        EXPECT_EQ(e.type, DBT_DEVTYP_DEVICEINTERFACE);
        EXPECT_TRUE(e.capture);
    }
    EXPECT_TRUE(UnregisterDeviceNotification(handle));
    events.clear();
    // The same device comes and goes again after the registration ended, so an entry now would
    // mean the handle was still served.
    ASSERT_TRUE(VirtualMidiDevice::Add(device, "Notice Test IN", nullptr));
    VirtualMidiDevice::Remove(device);
    PlatformProcessEvents();
    EXPECT_TRUE(events.empty());
    // The handle was used up by the first call; giving it back twice is reported as failure.
    EXPECT_FALSE(UnregisterDeviceNotification(handle));
}

TEST_F(Notices, OnlyCaptureInterfaceFiltersForWindowsAreServed)
{
    const GUID other = {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
    auto wrongClass = Filter(other);
    // Each refused call has a single fault: here the class is right and the type wrong, above the
    // other way round. The good filter is refused for its null window alone.
    auto wrongType = Filter(KSCATEGORY_CAPTURE, 2);
    auto good = Filter(KSCATEGORY_CAPTURE);
    EXPECT_EQ(RegisterDeviceNotificationA(wnd.m_hWnd, &wrongClass, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_EQ(RegisterDeviceNotificationA(wnd.m_hWnd, &wrongType, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_EQ(RegisterDeviceNotificationA(nullptr, &good, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_EQ(RegisterDeviceNotificationA(wnd.m_hWnd, nullptr, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
}

TEST_F(Notices, AWindowGoneBeforeItsNoticeLosesOnlyThatNotice)
{
    auto filter = Filter(KSCATEGORY_CAPTURE);
    HDEVNOTIFY handle = RegisterDeviceNotificationA(wnd.m_hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(handle, nullptr);
    VirtualMidiDevice device;
    ASSERT_TRUE(VirtualMidiDevice::Add(device, "Notice Test IN", nullptr));
    // The arrival is still in the queue at this point, so it has no window left to go to when the
    // events are processed.
    wnd.DestroyWindow();
    PlatformProcessEvents();
    VirtualMidiDevice::Remove(device);   // no window: the post fails quietly
    PlatformProcessEvents();
    EXPECT_TRUE(events.empty());
    // The registration outlives its window and still has to be given back by its owner.
    EXPECT_TRUE(UnregisterDeviceNotification(handle));
}

namespace {

// The delay lock of a test: the write end of a pipe; the read end sees EOF
// once the lock is let go.
int g_lockReadEnd = -1;
// Hands the write end to the caller, who lets the lock go by closing it. On failure it answers -1
// and leaves the previous read end in place.
int TakeTestLock()
{
    int fds[2];
    // Close-on-exec matters: a child process that inherited the write end would keep the pipe
    // open, and EOF would never show.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    if (g_lockReadEnd >= 0)
        ::close(g_lockReadEnd);
    g_lockReadEnd = fds[0];
    return fds[1];
}
bool LockHeld()
{
    pollfd p{g_lockReadEnd, POLLIN, 0};
    // Nobody writes to the pipe, so poll answers 0 while the write end is open and 1 on the
    // hang-up. The descriptor is tested first because poll ignores a negative one and would also
    // answer 0.
    return g_lockReadEnd >= 0 && ::poll(&p, 1, 0) == 0;   // no EOF yet
}

class PowerApp : public CWinApp {};

}   // namespace

TEST_F(Notices, SleepNoticesReachTheMainWindowWhileTheDelayLockIsHeld)
{
    PowerApp app;
    app.m_pMainWnd = &wnd;
    PlatformSetSleepInhibitorSource(&TakeTestLock);
    std::vector<std::pair<WPARAM, bool>> seen;   // event, lock held meanwhile
    wnd.On(WM_POWERBROADCAST, [&](wndtest::RecWnd&, WPARAM w, LPARAM, LRESULT* r) {
        // The lock is sampled inside the handler, since after the call returns it may already have
        // been let go.
        seen.emplace_back(w, LockHeld());
        *r = 0;
        return true;
    });
    PlatformSimulatePrepareForSleep(false);   // awake: takes the lock
    EXPECT_TRUE(LockHeld());
    PlatformSimulatePrepareForSleep(true);
    EXPECT_FALSE(LockHeld());   // let go after the handler: the system may sleep
    PlatformSimulatePrepareForSleep(false);
    EXPECT_TRUE(LockHeld());
    // True throughout: the lock is taken before a resume is told and let go after a suspend is
    // told.
    EXPECT_EQ(seen, (std::vector<std::pair<WPARAM, bool>>{
                        {PBT_APMRESUMESUSPEND, true}, {PBT_APMSUSPEND, true}, {PBT_APMRESUMESUSPEND, true}}));
    // Taking the source away must also release the lock still held from the last resume.
    PlatformSetSleepInhibitorSource(nullptr);
    EXPECT_FALSE(LockHeld());
    // The window belongs to the fixture, so the application lets go of it before it is destroyed
    // itself.
    app.m_pMainWnd = nullptr;
    ::close(g_lockReadEnd);
    g_lockReadEnd = -1;
}
