// The program's one top-level window: a frame window whose client area is
// the main pane tree. Its 10 ms timer is the program's heartbeat; it watches
// device arrivals and power events and takes the main-window messages through
// which other threads and the dialogs hand work to the UI thread.
#pragma once

#include <functional>

#include "foundation/LVariString.h"
#include "panes/LWindow.h"
#include "recorder/RcdrMainWnd.h"

constexpr int MAINFRM_CLIENT_WIDTH = 969;
constexpr int MAINFRM_CLIENT_HEIGHT = 698;
constexpr int MAINFRM_MIN_CLIENT_HEIGHT = 404;
constexpr UINT MAINFRM_TIMER_MS = 10;
constexpr LPCSTR MAINFRM_CLASS_NAME = "Ostrel Helm:MainFrame";

class CMainFrame : public LFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LPaneRoot* CreateRootPane(const CRect& clientRect) override;
    void ReleaseWindow() override;

    // Arms the device-scan countdown: the scan runs on the third tick.
    void ArmDeviceScan() { m_scanCountdown = 1; }
    int GetScanCountdown() const { return m_scanCountdown; }
    // What the countdown's scan and a resume run (the online manager's device check).
    void SetCheckDevices(std::function<void()> check) { m_checkDevices = std::move(check); }
    HDEVNOTIFY GetDeviceNotification() const { return m_devNotify; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnDeviceChange(UINT event, DWORD_PTR data);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* mmi);
    afx_msg UINT OnPowerBroadcast(UINT event, LPARAM data);

    afx_msg LRESULT OnFitWindow(WPARAM, LPARAM);
    afx_msg LRESULT OnDevChkChanged(WPARAM, LPARAM);
    afx_msg LRESULT OnOpenUnit(WPARAM, LPARAM);
    afx_msg LRESULT OnGoOffline(WPARAM, LPARAM);
    afx_msg LRESULT OnPrjListReady(WPARAM, LPARAM);
    afx_msg LRESULT OnPrjEntry(WPARAM, LPARAM);
    afx_msg LRESULT OnSongListReady(WPARAM, LPARAM);
    afx_msg LRESULT OnSongEntry(WPARAM, LPARAM);
    afx_msg LRESULT OnReqLibMsg(WPARAM, LPARAM);
    afx_msg LRESULT OnAutoMap(WPARAM, LPARAM);
    afx_msg LRESULT OnLoadSong(WPARAM, LPARAM);
    afx_msg LRESULT OnDeleteSong(WPARAM, LPARAM);
    afx_msg LRESULT OnRemoteRequest(WPARAM, LPARAM);
    afx_msg LRESULT OnPrjCtrlResult(WPARAM, LPARAM);
    afx_msg LRESULT OnSplitterMoved(WPARAM, LPARAM);
    afx_msg LRESULT OnAlert(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void CheckDevices();

    HDEVNOTIFY m_devNotify = nullptr;
    int m_scanCountdown = 0;
    LVariString m_unitName;   // for a reconnect after a resume; never set
    std::function<void()> m_checkDevices;
};

// The main window while it exists (the dialogs' parent), else null.
CMainFrame* GetMainFrame();

// The upper half of a main-window message's lParam as a signed 16-bit value,
// and the lower half unsigned.
inline int MainMsgHighSigned(LPARAM lParam)
{
    return static_cast<SHORT>(static_cast<WORD>((static_cast<ULONG_PTR>(lParam) >> 16) & 0xFFFF));
}
inline int MainMsgLowUnsigned(LPARAM lParam)
{
    return static_cast<int>(static_cast<ULONG_PTR>(lParam) & 0xFFFF);
}

// The main pane script (app/MainPanes.cpp).
const BYTE* MainPaneScript();
