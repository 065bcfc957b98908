// Monitor/Solo Settings: the monitor source and the solo mode, written at
// once; closed when the unit goes offline. UI thread.
#pragma once

#include "app/DlgSettings.h"

constexpr UINT IDD_PREF_MONITOR = 509;
constexpr int IDC_PREF_SOLO_ADD_ON = 1011;
constexpr int IDC_PREF_SOLO_LAST = 1012;
constexpr int IDC_PREF_MON_SOURCE = 1016;
// "Off", "All On", then the 24 track pairs.
constexpr int MONITOR_SOURCE_COUNT = 26;

class CDlgPrefMonitor : public CDlgSysParams {
public:
    explicit CDlgPrefMonitor(LWindow* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    CDlgPrmCtrlXChgComboBox m_source;
    CDlgPrmCtrlXChgInt m_soloMode;
    CDlgPrmCtrlXChgDmyBtn m_addOn;
    CDlgPrmCtrlXChgDmyBtn m_last;

protected:
    DECLARE_MESSAGE_MAP()
};

// Opens a new one over the main window; null when it could not be made.
CDlgPrefMonitor* ShowMonitorSettings();
