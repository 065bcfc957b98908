// Meter Settings: the program's meter preferences (peak hold, hold time,
// over level), applied to the meters at once. Not a recorder setting: it
// stays open offline and ignores the lock switch. UI thread.
#pragma once

#include "app/DlgSettings.h"

constexpr UINT IDD_PREF_METER = 510;
constexpr int IDC_PREF_PEAK_HOLD = 1013;
constexpr int IDC_PREF_HOLD_TIME = 1014;
constexpr int IDC_PREF_OVER_LEVEL = 1015;
// "0 dB" to "-18 dB".
constexpr int METER_OVER_LEVEL_COUNT = 19;

class CDlgPrefMeter : public CDlgSysParams {
public:
    explicit CDlgPrefMeter(LWindow* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Both take the controls into the preferences and apply them.
    void OnCtrlRangeChanged(UINT id) override;
    void OnCtrlChanged() override;
    void EnableByLock(bool) override {}
    void OnHelmLockChanged() override {}

    int* m_peakHold;
    CComboBox m_holdTime;
    CComboBox m_overLevel;

protected:
    DECLARE_MESSAGE_MAP()
};

// Opens a new one over the main window; null when it could not be made.
CDlgPrefMeter* ShowMeterSettings();
