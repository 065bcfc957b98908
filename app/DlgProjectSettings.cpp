/*
 * Puts the project's settings into a three-tab dialog and a small dialog for the time code offset,
 * with the controls bound to parameters. The pages follow one order: the constructor registers the
 * bindings, the data exchange attaches them to the controls, and FirstRefresh comes last. Clicks
 * and list choices go through the message maps to OnCtrlChanged or OnCtrlRangeChanged. The offset
 * is read-only on the sync page; a held click on it opens the small dialog, which commits on OK.
 */
#include "app/DlgProjectSettings.h"

#include <iterator>

#include "app/AppEntries.h"
#include "app/DlgMessage.h"
#include "app/DlgMeterSettings.h"
#include "app/DlgMonitorSettings.h"
#include "platform/app_resource.h"

namespace {

// Neither WS_TABSTOP nor WS_GROUP is included: the first button of a group adds both, so that Tab
// stops once per group and the arrow keys stay inside it.
constexpr DWORD kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kGroupBox = WS_VISIBLE | BS_GROUPBOX;
// Without WS_VISIBLE a page is created hidden, until AddPage or OnTabChanged shows it.
constexpr DWORD kPage = WS_CHILD;

const PlatformDlgItem kProjectItems[] = {
    {WC_TABCONTROLA, IDC_PRJ_TAB, nullptr, WS_VISIBLE | WS_TABSTOP, 0, 12, 12, 228, 174},
    {WC_BUTTONA, IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 192, 192, 50, 14},
};
const PlatformDialogResource kProjectTemplate({IDD_PREF_PROJECT, "Project Setting", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                               0, 250, 215, kProjectItems,
                                               static_cast<int>(std::size(kProjectItems))});

// The ids must run without a gap and in the order of the values: the message map takes them as a
// range, CDlgDmyBtnRun counts up from the first, and DDX_Radio numbers the buttons from 0, so
// "Sound Check" is 1.
const PlatformDlgItem kOpalItems[] = {
    {WC_STATICA, IDC_STATIC, "Opal Setup:", kLabel, 0, 12, 12, 48, 8},
    {WC_BUTTONA, 1021, "REC Only", kRadio | WS_TABSTOP | WS_GROUP, 0, 72, 12, 46, 10},
    {WC_BUTTONA, 1022, "Sound Check", kRadio, 0, 72, 30, 57, 10},
    {WC_BUTTONA, 1023, "External Sync for Auren", kRadio, 0, 72, 48, 97, 10},
    {WC_BUTTONA, 1024, "External Sync for Fernline", kRadio, 0, 72, 66, 114, 10},
};
const PlatformDialogResource kOpalTemplate({IDD_PREF_PROJECT_OPAL, nullptr, kPage, 0, 214, 90, kOpalItems,
                                            static_cast<int>(std::size(kOpalItems))});

const PlatformDlgItem kSyncItems[] = {
    {WC_BUTTONA, IDC_STATIC, "Word Clock", kGroupBox, 0, 12, 6, 210, 54},
    {WC_STATICA, IDC_STATIC, "Clock Source:", kLabel, 0, 35, 20, 54, 8},
    {WC_COMBOBOXA, IDC_PRJ_CLOCK_SRC, nullptr, kList, 0, 95, 18, 108, 96},
    {WC_STATICA, IDC_STATIC, "Sampling Freq:", kLabel, 0, 35, 38, 54, 8},
    {WC_STATICA, IDC_PRJ_SAMPLE_FREQ, nullptr, kLabel, 0, 96, 39, 108, 8},
    {WC_BUTTONA, IDC_STATIC, "Timecode", kGroupBox, 0, 12, 66, 210, 84},
    {WC_STATICA, IDC_STATIC, "Timecode Source:", kLabel, 0, 18, 78, 68, 8},
    {WC_COMBOBOXA, IDC_PRJ_TC_SRC, nullptr, kList, 0, 95, 78, 108, 126},
    {WC_STATICA, IDC_STATIC, "Frame Rate", kLabel, 0, 35, 96, 54, 8},
    {WC_COMBOBOXA, IDC_PRJ_FRAME_RATE, nullptr, kList, 0, 95, 96, 108, 126},
    {WC_STATICA, IDC_STATIC, "Offset:", kLabel, 0, 35, 114, 54, 8},
    {WC_EDITA, IDC_PRJ_TC_OFFSET, nullptr, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 95, 114, 108, 14},
    {WC_BUTTONA, IDC_PRJ_CHASE_PLAY, "Chase Play", kCheck, 0, 95, 132, 51, 10},
};
const PlatformDialogResource kSyncTemplate({IDD_PREF_PROJECT_SYNC, nullptr, kPage, 0, 246, 154, kSyncItems,
                                            static_cast<int>(std::size(kSyncItems))});

// WS_GROUP on "Transmit MTC" ends the radio group, so DDX_Radio counts only Off (0), Master (1)
// and Slave (2).
const PlatformDlgItem kMidiItems[] = {
    {WC_BUTTONA, IDC_STATIC, "MIDI Machine Control (MMC)", kGroupBox, 0, 12, 12, 186, 54},
    {WC_BUTTONA, 1031, "Off", kRadio | WS_TABSTOP | WS_GROUP, 0, 48, 24, 27, 10},
    {WC_BUTTONA, 1032, "Master", kRadio, 0, 48, 36, 38, 10},
    {WC_BUTTONA, 1033, "Slave", kRadio, 0, 48, 48, 33, 10},
    {WC_BUTTONA, IDC_STATIC, "MIDI Time Code (MTC)", kGroupBox, 0, 12, 78, 186, 30},
    {WC_BUTTONA, IDC_PRJ_MTC_OUT, "Transmit MTC", kCheck | WS_GROUP, 0, 48, 90, 59, 10},
};
const PlatformDialogResource kMidiTemplate({IDD_PREF_PROJECT_MIDI, nullptr, kPage, 0, 212, 122, kMidiItems,
                                            static_cast<int>(std::size(kMidiItems))});

const PlatformDlgItem kOffsetItems[] = {
    {WC_STATICA, IDC_STATIC, "Timecode Offset", kLabel, 0, 6, 8, 54, 8},
    {WC_EDITA, IDC_PRJ_TC_OFFSET, nullptr, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 72, 6, 102, 14},
    {WC_BUTTONA, IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 66, 30, 50, 14},
    {WC_BUTTONA, IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 126, 30, 50, 14},
};
const PlatformDialogResource kOffsetTemplate({IDD_PREF_PROJECT_OFFSET, "Project Setting",
                                              WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 184, 53, kOffsetItems,
                                              static_cast<int>(std::size(kOffsetItems))});

// The combo boxes are unsorted (no CBS_SORT), so an entry's index is its place in these arrays:
// "25.00" is 3. Moving a text changes the index it is chosen by.
const char* const kClockSourceTexts[] = {"Opal", "WORD CLOCK", "VIDEO SYNC"};
const char* const kTcSourceTexts[] = {"INTERNAL", "SMPTE (LTC)", "MIDI (MTC)"};
const char* const kFrameRateTexts[] = {"30.00", "29.97 (drop)", "29.97 (non-drop)", "25.00", "24.00"};

// The length is deduced from the array, so a text added to a table needs no change here.
template <size_t N>
void FillList(CComboBox& combo, const char* const (&texts)[N])
{
    combo.ResetContent();
    for (const char* text : texts)
        combo.AddString(text);
}

// The tab control's client area less the tab row and a margin.
constexpr int kPageInsetLeft = 3;
constexpr int kPageInsetTop = 22;
constexpr int kPageInsetRightBottom = 5;

void OpenOffsetDialog(LWindow* owner)
{
    auto* dialog = new CDlgPrefProjectSyncOfst(owner);
    dialog->CreateAndShow();
}

}  // namespace

// ---------------------------------------------------------------- network page

CDlgDmyBtnRun::CDlgDmyBtnRun(CDlgSysParams& page)
    : m_buttons{CDlgPrmCtrlXChgDmyBtn(page.Listener()), CDlgPrmCtrlXChgDmyBtn(page.Listener()),
                CDlgPrmCtrlXChgDmyBtn(page.Listener()), CDlgPrmCtrlXChgDmyBtn(page.Listener())}
{
}

// The page is handed pointers into m_buttons, so the run must live as long as the page; as its
// member it does.
void CDlgDmyBtnRun::AddTo(CDlgSysParams& page)
{
    for (auto& button : m_buttons)
        page.AddBinding(&button);
}

void CDlgDmyBtnRun::Exchange(CDataExchange* pDX, int firstId)
{
    for (int i = 0; i < COUNT; ++i)
        DDX_Control(pDX, firstId + i, m_buttons[i].m_button);
}

BOOL CDlgPrefProjectPage::OnInitDialog()
{
    CDlgSysParamsTab::OnInitDialog();
    // The base's OnInitDialog runs the data exchange that attaches the controls; an earlier
    // refresh would have none to write to.
    FirstRefresh();
    return TRUE;
}

BEGIN_MESSAGE_MAP(CDlgPrefProjectOpal, CDlgPrefProjectPage)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PRJ_OPAL_FIRST, IDC_PRJ_OPAL_LAST, OnCtrlRangeChanged)
END_MESSAGE_MAP()

CDlgPrefProjectOpal::CDlgPrefProjectOpal(CDlgSysParams* owner)
    : CDlgPrefProjectPage(IDD_PREF_PROJECT_OPAL, owner), m_setup(Listener(), PRMID_PRJ_OPAL_SETUP), m_buttons(*this)
{
    AddBinding(&m_setup);
    m_buttons.AddTo(*this);
}

void CDlgPrefProjectOpal::DoDataExchange(CDataExchange* pDX)
{
    CDlgPrefProjectPage::DoDataExchange(pDX);
    // DDX_Radio turns the group into one number: 0 to 3 for the checked button, -1 for none.
    DDX_Radio(pDX, IDC_PRJ_OPAL_FIRST, m_setup.m_value);
    m_buttons.Exchange(pDX, IDC_PRJ_OPAL_FIRST);
}

// ---------------------------------------------------------------- sync page

BEGIN_MESSAGE_MAP(CDlgPrefProjectSync, CDlgSysParamsTab)
    ON_CBN_SELCHANGE(IDC_PRJ_CLOCK_SRC, OnCtrlChanged)
    ON_CBN_SELCHANGE(IDC_PRJ_TC_SRC, OnCtrlChanged)
    ON_CBN_SELCHANGE(IDC_PRJ_FRAME_RATE, OnCtrlChanged)
    ON_BN_CLICKED(IDC_PRJ_CHASE_PLAY, OnCtrlChanged)
END_MESSAGE_MAP()

CDlgPrefProjectSync::CDlgPrefProjectSync(CDlgSysParams* owner)
    : CDlgSysParamsTab(IDD_PREF_PROJECT_SYNC, owner),
      m_clockSource(Listener(), PRMID_PRJ_CLOCK_SRC),
      m_sampleRate(Listener(), PRMID_PRJ_SAMPLE_FREQ),
      m_tcSource(Listener(), PRMID_PRJ_TC_SRC),
      m_frameRate(Listener(), PRMID_PRJ_FRAME_RATE),
      m_offset(Listener(), PRMID_PRJ_TC_OFFSET),
      m_chase(Listener(), PRMID_PRJ_CHASE_PLAY),
      m_chaseButton(Listener())
{
    AddBinding(&m_clockSource);
    AddBinding(&m_sampleRate);
    AddBinding(&m_tcSource);
    AddBinding(&m_frameRate);
    AddBinding(&m_offset);
    AddBinding(&m_chase);
    AddBinding(&m_chaseButton);
    // The owner is set in the tabbed dialog's OnInitDialog; until then a held click does nothing.
    // The lambda is kept by a member of this page, so the captured pointer does not outlive it.
    m_offset.m_edit.onHeldClick = [this] {
        if (m_offset.m_offsetOwner)
            OpenOffsetDialog(m_offset.m_offsetOwner);
    };
}

void CDlgPrefProjectSync::DoDataExchange(CDataExchange* pDX)
{
    CDlgSysParamsTab::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRJ_CLOCK_SRC, m_clockSource.m_combo);
    DDX_Control(pDX, IDC_PRJ_SAMPLE_FREQ, m_sampleRate.m_static);
    DDX_Control(pDX, IDC_PRJ_TC_SRC, m_tcSource.m_combo);
    DDX_Control(pDX, IDC_PRJ_FRAME_RATE, m_frameRate.m_combo);
    DDX_Control(pDX, IDC_PRJ_TC_OFFSET, m_offset.m_edit);
    // One check box, two bindings: m_chase holds its state as a value, m_chaseButton the control
    // itself.
    DDX_Check(pDX, IDC_PRJ_CHASE_PLAY, m_chase.m_value);
    DDX_Control(pDX, IDC_PRJ_CHASE_PLAY, m_chaseButton.m_button);
}

BOOL CDlgPrefProjectSync::OnInitDialog()
{
    // This page builds on CDlgSysParamsTab, not on CDlgPrefProjectPage, whose OnInitDialog calls
    // FirstRefresh at once: the lists would still be empty then, with no entry to select.
    CDlgSysParamsTab::OnInitDialog();
    FillList(m_clockSource.m_combo, kClockSourceTexts);
    FillList(m_tcSource.m_combo, kTcSourceTexts);
    FillList(m_frameRate.m_combo, kFrameRateTexts);
    m_frameRate.m_combo.SetCurSel(0);
    m_offset.m_edit.SendMessage(EM_SETREADONLY, TRUE);
    // The offset is an absolute time code, and only shown here.
    m_offset.SetAbsolute();
    m_offset.m_edit.SetHold();
    FirstRefresh();
    return TRUE;
}

// ---------------------------------------------------------------- MIDI page

BEGIN_MESSAGE_MAP(CDlgPrefProjectMidi, CDlgPrefProjectPage)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_PRJ_MMC_FIRST, IDC_PRJ_MTC_OUT, OnCtrlRangeChanged)
END_MESSAGE_MAP()

CDlgPrefProjectMidi::CDlgPrefProjectMidi(CDlgSysParams* owner)
    : CDlgPrefProjectPage(IDD_PREF_PROJECT_MIDI, owner),
      m_mmc(Listener(), PRMID_PRJ_MMC_MODE),
      m_mtc(Listener(), PRMID_PRJ_MTC_OUT),
      m_buttons(*this)
{
    // Two parameters share one run of buttons: the MMC mode through the radio group, the MTC
    // output through the check box.
    AddBinding(&m_mmc);
    AddBinding(&m_mtc);
    m_buttons.AddTo(*this);
}

void CDlgPrefProjectMidi::DoDataExchange(CDataExchange* pDX)
{
    CDlgPrefProjectPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_PRJ_MMC_FIRST, m_mmc.m_value);
    DDX_Check(pDX, IDC_PRJ_MTC_OUT, m_mtc.m_value);
    m_buttons.Exchange(pDX, IDC_PRJ_MMC_FIRST);
}

// ---------------------------------------------------------------- the tabbed dialog

BEGIN_MESSAGE_MAP(CDlgPrefProject, CDlgSysParams)
    ON_NOTIFY(TCN_SELCHANGE, IDC_PRJ_TAB, OnTabChanged)
END_MESSAGE_MAP()

CDlgPrefProject::CDlgPrefProject(LWindow* owner)
    : CDlgSysParams(IDD_PREF_PROJECT, owner), m_opal(this), m_sync(this), m_midi(this)
{
    SetCloser(new CWinCloserByOffline(this));
}

void CDlgPrefProject::DoDataExchange(CDataExchange* pDX)
{
    CDlgSysParams::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRJ_TAB, m_tab);
}

// The index is the tab's, so the cases must keep the order in which OnInitDialog adds the pages.
// Any other index gives null, which OnTabChanged tests for.
CDlgSysParams* CDlgPrefProject::GetPage(int index)
{
    switch (index) {
    case 0:
        return &m_opal;
    case 1:
        return &m_sync;
    case 2:
        return &m_midi;
    default:
        return nullptr;
    }
}

bool CDlgPrefProject::AddPage(CDlgSysParams& page, UINT templateId, int index, LPCSTR name)
{
    // The page becomes a child of the tab control, so the area below is in the tab control's own
    // coordinates. If creation fails, neither the tab nor the page is added.
    if (!page.Create(templateId, &m_tab))
        return false;
    CRect area;
    m_tab.GetClientRect(&area);
    // A client area of 300 by 200 leaves the page from (3, 22) to (295, 195), which is 292 by 173.
    area.left += kPageInsetLeft;
    area.top += kPageInsetTop;
    area.right -= kPageInsetRightBottom;
    area.bottom -= kPageInsetRightBottom;
    page.MoveWindow(&area, FALSE);
    m_tab.InsertItem(index, name);
    if (index == 0)
        page.ShowWindow(SW_SHOW);
    // The class name is needed: the four-argument AddPage hides the base's one.
    CDlgSysParams::AddPage(&page);
    return true;
}

BOOL CDlgPrefProject::OnInitDialog()
{
    CDlgSysParams::OnInitDialog();
    AddPage(m_opal, IDD_PREF_PROJECT_OPAL, 0, "Opal");
    AddPage(m_sync, IDD_PREF_PROJECT_SYNC, 1, "Sync");
    AddPage(m_midi, IDD_PREF_PROJECT_MIDI, 2, "MIDI");
    // The offset dialog is owned by this dialog rather than by the sync page, which is only a
    // child window.
    m_sync.m_offset.m_offsetOwner = this;
    m_tab.SetCurFocus(0);
    FirstRefresh();
    return TRUE;
}

void CDlgPrefProject::OnTabChanged(NMHDR*, LRESULT* result)
{
    // Unless the tabs are button-style, moving the tab control's focus also selects, so the
    // focused tab is the one whose page is to show.
    const int shown = m_tab.GetCurFocus();
    // Goes through all the pages, so that at most one is left visible; a page that was not created
    // has no window and is passed over.
    for (int i = 0; i < PAGE_COUNT; ++i)
        if (CDlgSysParams* page = GetPage(i); page && page->GetSafeHwnd())
            page->ShowWindow(i == shown ? SW_SHOW : SW_HIDE);
    if (result)
        *result = 0;
}

// ---------------------------------------------------------------- offset dialog

BEGIN_MESSAGE_MAP(CDlgPrefProjectSyncOfst, CDlgSysParams)
    ON_MESSAGE(WM_PRJ_OFFSET_FOCUS, OnFocusOffset)
END_MESSAGE_MAP()

CDlgPrefProjectSyncOfst::CDlgPrefProjectSyncOfst(LWindow* owner)
    : CDlgSysParams(IDD_PREF_PROJECT_OFFSET, owner),
      m_offset(Listener(), PRMID_PRJ_TC_OFFSET),
      m_frameRate(Listener(), PRMID_PRJ_FRAME_RATE)
{
    AddBinding(&m_offset);
}

void CDlgPrefProjectSyncOfst::DoDataExchange(CDataExchange* pDX)
{
    CDlgSysParams::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRJ_TC_OFFSET, m_offset.m_edit);
}

BOOL CDlgPrefProjectSyncOfst::OnInitDialog()
{
    CDlgSysParams::OnInitDialog();
    CPuEditTimeCodeDlg& edit = m_offset.m_edit;
    m_offset.SetAbsolute();
    FirstRefresh();
    // A cursor at the minutes position or later goes back to position 0; an earlier one stays
    // where it is.
    if (edit.GetCursor() >= CTimeCodeEditor::CURSOR_MINUTES)
        edit.SetCursor(0, true, false);
    // Posted, so that it is handled after the dialog's start: returning TRUE lets the system give
    // the focus to the default control, which would undo a SetFocus made here.
    PostMessage(WM_PRJ_OFFSET_FOCUS);
    return TRUE;
}

void CDlgPrefProjectSyncOfst::OnOK()
{
    // The commit comes before the base closes the window, while the edit field still exists.
    Commit();
    CDlgSysParams::OnOK();
}

LRESULT CDlgPrefProjectSyncOfst::OnFocusOffset(WPARAM, LPARAM)
{
    m_offset.m_edit.SetFocus();
    return 0;
}

// ---------------------------------------------------------------- entries

CDlgPrefProject* ShowProjectSettings()
{
    auto* dialog = new CDlgPrefProject(AppMainWindow());
    return static_cast<CDlgPrefProject*>(dialog->CreateAndShow());
}

void InstallSettingsDialogEntries()
{
    // The lambdas capture nothing, so they depend on no object's lifetime; ShowProjectSettings
    // looks up the main window at each call, and the pointer it returns is dropped.
    AppEntries().projectSettings = [] { ShowProjectSettings(); };
    AppEntries().monitorSettings = [] { ShowMonitorSettings(); };
    AppEntries().meterSettings = [] { ShowMeterSettings(); };
}
