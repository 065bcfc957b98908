/*
 * Edits the program's three meter preferences, which live in variables outside the dialog. The
 * dialog copies them into its controls once, when it opens. After that a click or a new selection
 * runs through OnCtrlChanged, which copies the controls back and hands the three values to the
 * meters together. A change therefore takes effect as it is made, and closing the dialog restores
 * nothing.
 */
#include "app/DlgMeterSettings.h"

#include <iterator>

#include "app/DlgMessage.h"
#include "app/MeterPrefs.h"
#include "platform/app_resource.h"
#include "recorder/LevelMeter.h"

namespace {

// The height of a drop-down combo box counts its opened list, hence 84 and 115 units for controls
// that look one line high.
const PlatformDlgItem kMeterItems[] = {
    {WC_BUTTONA, IDC_STATIC, nullptr, WS_VISIBLE | BS_GROUPBOX, 0, 12, 6, 192, 78},
    {WC_BUTTONA, IDC_PREF_PEAK_HOLD, "Peak Hold", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 78, 18, 47, 10},
    {WC_STATICA, IDC_STATIC, "Hold Time:", WS_VISIBLE | SS_LEFT, 0, 24, 38, 46, 8},
    {WC_COMBOBOXA, IDC_PREF_HOLD_TIME, nullptr, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 78, 36, 84,
     84},
    {WC_STATICA, IDC_STATIC, "Over Level:", WS_VISIBLE | SS_LEFT, 0, 30, 56, 38, 8},
    {WC_COMBOBOXA, IDC_PREF_OVER_LEVEL, nullptr, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 78, 54, 84,
     115},
    {WC_BUTTONA, IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 156, 90, 50, 14},
};
const PlatformDialogResource kMeterTemplate({IDD_PREF_METER, "Meter Settings", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                             214, 113, kMeterItems, static_cast<int>(std::size(kMeterItems))});

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPrefMeter, CDlgSysParams)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PREF_PEAK_HOLD, IDC_PREF_PEAK_HOLD, OnCtrlRangeChanged)
    ON_CBN_SELCHANGE(IDC_PREF_HOLD_TIME, OnCtrlChanged)
    ON_CBN_SELCHANGE(IDC_PREF_OVER_LEVEL, OnCtrlChanged)
END_MESSAGE_MAP()

CDlgPrefMeter::CDlgPrefMeter(LWindow* parent) : CDlgSysParams(IDD_PREF_METER, parent), m_peakHold(&MeterPeakHold) {}

void CDlgPrefMeter::DoDataExchange(CDataExchange* pDX)
{
    CDlgSysParams::DoDataExchange(pDX);
    // The pointer leads straight to MeterPeakHold, so reading the controls writes the preference
    // itself, with no copy to keep in step.
    DDX_Check(pDX, IDC_PREF_PEAK_HOLD, *m_peakHold);
    DDX_Control(pDX, IDC_PREF_HOLD_TIME, m_holdTime);
    DDX_Control(pDX, IDC_PREF_OVER_LEVEL, m_overLevel);
}

BOOL CDlgPrefMeter::OnInitDialog()
{
    CDlgSysParams::OnInitDialog();
    m_holdTime.ResetContent();
    for (int i = 0; i < METER_HOLD_TIME_COUNT; ++i)
        m_holdTime.AddString(MeterHoldTimeTexts[i]);
    m_overLevel.ResetContent();
    // The position in the list is the stored index and also the level without its sign: index 0
    // reads "0 dB", index 18 "-18 dB".
    for (int n = 0; n < METER_OVER_LEVEL_COUNT; ++n) {
        LVariString text;
        text.Format("%d dB", -n);
        m_overLevel.AddString(text);
    }
    // An index the lists do not hold (from the INI file) shows no selection.
    m_holdTime.SetCurSel(MeterHoldTimeIndex);
    m_overLevel.SetCurSel(MeterOverLevelIndex);
    FirstRefresh();
    return TRUE;
}

// The id is not needed, as OnCtrlChanged reads all three controls.
void CDlgPrefMeter::OnCtrlRangeChanged(UINT)
{
    OnCtrlChanged();
}

void CDlgPrefMeter::OnCtrlChanged()
{
    // Brings MeterPeakHold up to date; the two lists are only attached by the data exchange, so
    // their selections are read by hand below.
    UpdateData(TRUE);
    // Only a list with a selection is taken: an index kept from the INI file
    // stays as it is until the operator chooses in that list.
    if (const int hold = m_holdTime.GetCurSel(); hold >= 0)
        MeterHoldTimeIndex = hold;
    if (const int over = m_overLevel.GetCurSel(); over >= 0)
        MeterOverLevelIndex = over;
    ApplyLvMeterPrefs(MeterPeakHold, MeterHoldTimeIndex, MeterOverLevelIndex);
}

CDlgPrefMeter* ShowMeterSettings()
{
    auto* dialog = new CDlgPrefMeter(AppMainWindow());
    return static_cast<CDlgPrefMeter*>(dialog->CreateAndShow());
}
