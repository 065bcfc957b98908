/*
 * Ties the monitor source and the solo mode to unit parameters through binding objects. The
 * constructor registers the bindings with the base class, the data exchange attaches them to their
 * controls, and the list is filled before the first refresh. Control events go to handlers
 * inherited from CDlgSysParams, so this code only sets up the connections.
 */
#include "app/DlgMonitorSettings.h"

#include <iterator>

#include "app/DlgMessage.h"
#include "platform/app_resource.h"

namespace {

const PlatformDlgItem kMonitorItems[] = {
    {WC_BUTTONA, IDC_STATIC, "Monitor", WS_VISIBLE | BS_GROUPBOX, 0, 12, 6, 162, 36},
    {WC_STATICA, IDC_STATIC, "Source:", WS_VISIBLE | SS_LEFT, 0, 26, 21, 40, 8},
    {WC_COMBOBOXA, IDC_PREF_MON_SOURCE, nullptr, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 71, 19,
     90, 144},
    {WC_BUTTONA, IDC_STATIC, "Solo", WS_VISIBLE | BS_GROUPBOX, 0, 12, 48, 162, 48},
    {WC_STATICA, IDC_STATIC, "Mode:", WS_VISIBLE | SS_RIGHT, 0, 45, 66, 21, 8},
    {WC_BUTTONA, IDC_PREF_SOLO_ADD_ON, "Add On", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 72, 66, 40,
     10},
    {WC_BUTTONA, IDC_PREF_SOLO_LAST, "Last", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 72, 78, 29, 10},
    {WC_BUTTONA, IDOK, "OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0, 126, 108, 50, 14},
};
const PlatformDialogResource kMonitorTemplate({IDD_PREF_MONITOR, "Monitor/Solo Settings",
                                               WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 184, 130, kMonitorItems,
                                               static_cast<int>(std::size(kMonitorItems))});

}  // namespace

BEGIN_MESSAGE_MAP(CDlgPrefMonitor, CDlgSysParams)
    ON_CBN_SELCHANGE(IDC_PREF_MON_SOURCE, OnCtrlChanged)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PREF_SOLO_ADD_ON, IDC_PREF_SOLO_LAST, OnCtrlRangeChanged)
END_MESSAGE_MAP()

CDlgPrefMonitor::CDlgPrefMonitor(LWindow* parent)
    : CDlgSysParams(IDD_PREF_MONITOR, parent),
      m_source(Listener(), PRMID_SYS_MON_SOURCE),
      m_soloMode(Listener(), PRMID_SYS_SOLO_MODE),
      m_addOn(Listener()),
      m_last(Listener())
{
    // The bindings are members registered by address, so they must stay members or otherwise live
    // as long as the dialog uses them.
    AddBinding(&m_source);
    AddBinding(&m_soloMode);
    AddBinding(&m_addOn);
    AddBinding(&m_last);
    SetCloser(new CWinCloserByOffline(this));
}

void CDlgPrefMonitor::DoDataExchange(CDataExchange* pDX)
{
    CDlgSysParams::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREF_MON_SOURCE, m_source.m_combo);
    // DDX_Radio takes the first button of a group and counts from it: 0 is Add On, 1 is Last. The
    // WS_GROUP styles on Add On and on OK mark where the group starts and ends, so a button put
    // between them would become a further value.
    DDX_Radio(pDX, IDC_PREF_SOLO_ADD_ON, m_soloMode.m_value);
    DDX_Control(pDX, IDC_PREF_SOLO_ADD_ON, m_addOn.m_button);
    DDX_Control(pDX, IDC_PREF_SOLO_LAST, m_last.m_button);
}

BOOL CDlgPrefMonitor::OnInitDialog()
{
    CDlgSysParams::OnInitDialog();
    CComboBox& combo = m_source.m_combo;
    combo.ResetContent();
    combo.AddString("Off");
    combo.AddString("All On");
    // Steps over the odd tracks, from "Track 01/02" at index 2 to "Track 47/48" at index 25. With
    // the two fixed entries that makes the 26 of MONITOR_SOURCE_COUNT.
    for (int n = 1; n < 48; n += 2) {
        LVariString text;
        text.Format("Track %02d/%02d", n, n + 1);
        combo.AddString(text);
    }
    // Comes after the list is filled, because a combo box cannot select an entry it does not hold
    // yet.
    FirstRefresh();
    return TRUE;
}

CDlgPrefMonitor* ShowMonitorSettings()
{
    auto* dialog = new CDlgPrefMonitor(AppMainWindow());
    return static_cast<CDlgPrefMonitor*>(dialog->CreateAndShow());
}
