/*
 * Builds both dialogs from templates held in memory and turns the chosen check boxes into a reset
 * of track parameters. The boxes exchange with m_states, and kItems ties a state's index to its
 * control, flag and parameter block, so the table's order is shared by the exchange and the flag
 * mask. OK packs the states into a mask and passes it either to the progress dialog or to the
 * local loop over the tracks. The dialogs are reached through the application's entries, which
 * InstallInitAboutEntries has to fill first.
 */
#include "app/DlgInitAbout.h"

#include <iterator>

#include "app/AppEntries.h"
#include "app/DlgMarker.h"
#include "app/DlgMessage.h"
#include "app/DlgProgress.h"
#include "platform/app_resource.h"
#include "recorder/LEDBlink.h"
#include "recorder/PrmBindings.h"
#include "recorder/RcdrOnlineState.h"
#include "recorder/RcdrPrmRW.h"

namespace {

constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;

// Of the check boxes, only the first has WS_GROUP, so the arrow keys treat the six boxes and the
// two buttons after them as one group.
const PlatformDlgItem kInitItems[] = {
    {WC_BUTTONA, IDOK, "Initialize", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 108, 154, 50, 14},
    {WC_BUTTONA, IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 164, 154, 50, 14},
    {WC_BUTTONA, IDC_STATIC, "Initialize Item", WS_VISIBLE | BS_GROUPBOX, 0, 12, 6, 202, 136},
    {WC_STATICA, IDC_STATIC, "Track:", WS_VISIBLE | SS_LEFT, 0, 24, 22, 30, 8},
    {WC_BUTTONA, IDC_INIT_NAME, "Name", kCheck | WS_GROUP, 0, 60, 22, 100, 10},
    {WC_BUTTONA, IDC_INIT_INPUT, "Input Patchbay", kCheck, 0, 60, 38, 100, 10},
    {WC_BUTTONA, IDC_INIT_OUTPUT, "Output Patchbay", kCheck, 0, 60, 54, 100, 10},
    {WC_BUTTONA, IDC_INIT_VIRTUAL, "Virtual", kCheck, 0, 60, 70, 100, 10},
    {WC_BUTTONA, IDC_INIT_REC, "Rec Status", kCheck, 0, 60, 86, 100, 10},
    {WC_BUTTONA, IDC_INIT_PLAY, "Play Status", kCheck, 0, 60, 102, 100, 10},
    {WC_BUTTONA, IDC_INIT_CHECK_ALL, "Check All", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 60, 118, 60, 14},
    {WC_BUTTONA, IDC_INIT_CLEAR_ALL, "Clear All", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 128, 118, 60, 14},
};
const PlatformDialogResource kInitTemplate({IDD_INITIALIZE, "Initialize", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 226,
                                            178, kInitItems, static_cast<int>(std::size(kInitItems))});

// The version line has no text here because CAboutDlg::DoDataExchange writes it. "#128" on the
// SS_ICON control names an icon resource by number.
const PlatformDlgItem kAboutItems[] = {
    {WC_STATICA, IDC_STATIC, "#128", WS_VISIBLE | SS_ICON, 0, 12, 12, 20, 20},
    {WC_STATICA, IDC_ABOUT_VERSION, nullptr, WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 48, 12, 120, 8},
    {WC_STATICA, IDC_STATIC, "Remote control for the Ostrel recorder", WS_VISIBLE | SS_LEFTNOWORDWRAP, 0, 48, 26, 126,
     8},
    {WC_BUTTONA, IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 178, 8, 50, 14},
};
const PlatformDialogResource kAboutTemplate({IDD_ABOUTBOX, "About Ostrel Helm", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                             235, 53, kAboutItems, static_cast<int>(std::size(kAboutItems))});

// The position of a row in kItems is also the index into m_states, so m_states[2] belongs to the
// output patchbay box. A new item needs a row here and a higher INIT_ITEM_COUNT.
struct InitItem {
    int control;
    int flag;
    DWORD block;   // the track parameter's block bits, (t | block) << 14
};
constexpr InitItem kItems[INIT_ITEM_COUNT] = {
    {IDC_INIT_NAME, INIT_ITEM_NAME, 0x5000},      {IDC_INIT_INPUT, INIT_ITEM_INPUT, 0x5040},
    {IDC_INIT_OUTPUT, INIT_ITEM_OUTPUT, 0x5080},  {IDC_INIT_VIRTUAL, INIT_ITEM_VIRTUAL, 0x5200},
    {IDC_INIT_REC, INIT_ITEM_REC, 0x51C0},        {IDC_INIT_PLAY, INIT_ITEM_PLAY, 0x5180},
};

// The blocks used here have their low six bits clear, so a track number from 0 to 47 fits in
// without touching the block. Track 3 with the name block gives 0x5003 << 14 = 0x1400C000.
constexpr PrmID TrackItemID(DWORD block, int track)
{
    return static_cast<PrmID>((static_cast<DWORD>(track) | block) << 14);
}

}  // namespace

// ---------------------------------------------------------------- Initialize

BEGIN_MESSAGE_MAP(CDlgInitialize, LFrameDialog)
    ON_BN_CLICKED(IDC_INIT_CHECK_ALL, OnCheckAll)
    ON_BN_CLICKED(IDC_INIT_CLEAR_ALL, OnClearAll)
END_MESSAGE_MAP()

CDlgInitialize::CDlgInitialize(LWindow* parent) : LFrameDialog(IDD_INITIALIZE, parent) {}

void CDlgInitialize::DoDataExchange(CDataExchange* pDX)
{
    LFrameDialog::DoDataExchange(pDX);
    for (int i = 0; i < INIT_ITEM_COUNT; ++i)
        DDX_Check(pDX, kItems[i].control, m_states[i]);
}

BOOL CDlgInitialize::OnInitDialog()
{
    // Set before the base call, so the first transfer to the controls shows the boxes checked.
    for (int& state : m_states)
        state = 1;
    return LFrameDialog::OnInitDialog();
}

void CDlgInitialize::SetAll(int state)
{
    for (int& s : m_states)
        s = state;
    // Pushes the new states into the boxes; without it the members would change while the screen
    // kept the old checks.
    UpdateData(FALSE);
}

void CDlgInitialize::OnCheckAll() { SetAll(1); }
void CDlgInitialize::OnClearAll() { SetAll(0); }

// Reads the members, not the controls, so the caller must run UpdateData(TRUE) first. Name and
// play checked give 0x04 | 0x80 = 0x84.
int CDlgInitialize::GetItemFlags() const
{
    int flags = 0;
    for (int i = 0; i < INIT_ITEM_COUNT; ++i)
        if (m_states[i])
            flags |= kItems[i].flag;
    return flags;
}

void CDlgInitialize::OnOK()
{
    UpdateData(TRUE);
    // Kept in a local because the dialog is closed before the mask is used.
    const int flags = GetItemFlags();
    // Closing first: the progress dialog below takes the main window's disabler.
    LFrameDialog::OnOK();
    // Checked after closing: while the lock is on, the dialog still goes away but no track is
    // changed.
    if (GetHelmLockManager().IsLocked(true))
        return;
    if (GetRcdrOnlineState() == ONLINE_ONLINE) {
        auto* progress = new CDlgProgressInit(AppMainWindow(), flags);
        progress->CreateAndShow();
        return;
    }
    InitializeTracksOffline(flags);
}

// An item whose flag is missing from the mask keeps its value on every track, so a mask of 0
// writes nothing.
void InitializeTracksOffline(int itemFlags)
{
    LPrmRW& rw = GetTxPrmRW();
    for (int t = 0; t < RCDR_TRACKS; ++t) {
        for (const InitItem& item : kItems) {
            if (!(itemFlags & item.flag))
                continue;
            const PrmID id = TrackItemID(item.block, t);
            // A name is text and is cleared through its own listener; the other items are reset by
            // parameter id.
            if (item.flag == INIT_ITEM_NAME) {
                CPrmListenerTrkName name(id);
                name.SetName("");
            } else {
                rw.ResetValue(id);
            }
        }
    }
}

// ---------------------------------------------------------------- About

CAboutDlg::CAboutDlg() : LFrameDialog(IDD_ABOUTBOX, nullptr) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    LFrameDialog::DoDataExchange(pDX);
    // m_version must be attached to its control before the next line can set the text.
    DDX_Control(pDX, IDC_ABOUT_VERSION, m_version);
    m_version.SetWindowText(ABOUT_VERSION_TEXT);
}

// ---------------------------------------------------------------- entries

void InstallInitAboutEntries()
{
    AppEntries().initialize = [] { (new CDlgInitialize(AppMainWindow()))->CreateAndShow(); };
    AppEntries().about = [] { (new CAboutDlg())->CreateAndShow(); };
    // The marker entries are installed along with these, so one call from the application covers
    // both.
    InstallMarkerEntries();
}
