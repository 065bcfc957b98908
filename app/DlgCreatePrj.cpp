/*
 * Collects the name, the sampling frequency and the source of the track parameters for a new
 * project, then sends the create request and follows its progress. OK goes through a save
 * confirmation first, and WM_CREATE_PRJ_GO then runs OnCreate, which packs the entries into a
 * heap-allocated CPrjTemplate and posts it with the flags through the project list. The progress
 * dialog sends the request as it opens and owns the settings it is given. Finish applies them when
 * the result code is 0, and the dialog's offline button applies them at once.
 */
#include "app/DlgCreatePrj.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "app/DlgMessage.h"
#include "app/DlgPrjList.h"
#include "app/Templates.h"
#include "platform/afxdlgs.h"
#include "platform/app_resource.h"
#include "recorder/GenListManager.h"
#include "recorder/OnlineManager.h"
#include "recorder/RcdrSysEx.h"

namespace {

// WS_GROUP on IDC_CREATE_INIT opens the radio group and WS_GROUP on the path box ends it.
// DDX_Radio stores the position in the group, so the order of the three buttons has to match the
// CREATE_MODE_ values.
const PlatformDlgItem kCreateItems[] = {
    {WC_STATICA, IDC_STATIC, "Project Name:", WS_VISIBLE | SS_LEFT, 0, 12, 14, 62, 8},
    {WC_EDITA, IDC_CREATE_NAME, nullptr, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 80, 12, 120, 14},
    {WC_STATICA, IDC_STATIC, "Sampling Freq:", WS_VISIBLE | SS_LEFT, 0, 12, 34, 62, 8},
    {WC_COMBOBOXA, IDC_CREATE_FREQ, nullptr, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 80, 32, 80, 60},
    {WC_STATICA, IDC_STATIC, "Track Parameters:", WS_VISIBLE | SS_LEFT, 0, 12, 54, 66, 8},
    {WC_BUTTONA, IDC_CREATE_INIT, "Initialize", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 80, 54, 90, 10},
    {WC_BUTTONA, IDC_CREATE_COPY, "Copy Current", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 80, 68, 90, 10},
    {WC_BUTTONA, IDC_CREATE_TEMPLATE, "Load Template", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 80, 82, 90, 10},
    {WC_EDITA, IDC_CREATE_PATH, nullptr, WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 0,
     80, 98, 182, 14},
    {WC_BUTTONA, IDC_CREATE_SELECT, "Select Template...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 180, 116, 82, 14},
    {WC_BUTTONA, IDOK, "Create", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 154, 150, 50, 14},
    {WC_BUTTONA, IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 212, 150, 50, 14},
};
const PlatformDialogResource kCreateTemplate({IDD_CREATE_PRJ, "Create New Project", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                              274, 173, kCreateItems, static_cast<int>(std::size(kCreateItems))});

LVariString TextOf(const CWnd& wnd)
{
    // One byte more than the text for the terminator; the max keeps a negative length from
    // becoming a huge size.
    std::vector<char> buffer(static_cast<size_t>(std::max(wnd.GetWindowTextLength(), 0)) + 1, '\0');
    wnd.GetWindowText(buffer.data(), static_cast<int>(buffer.size()));
    return LVariString(buffer.data());
}

}  // namespace

// ---------------------------------------------------------------- the dialog

BEGIN_MESSAGE_MAP(CDlgCreateNewPrj, LFrameDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_CREATE_INIT, IDC_CREATE_TEMPLATE, OnModeChanged)
    ON_BN_CLICKED(IDC_CREATE_SELECT, OnSelectTemplate)
    ON_MESSAGE(WM_CREATE_PRJ_GO, OnCreate)
END_MESSAGE_MAP()

CDlgCreateNewPrj::CDlgCreateNewPrj(LWindow* parent) : LFrameDialog(IDD_CREATE_PRJ, parent) {}

CDlgCreateNewPrj::~CDlgCreateNewPrj() { *m_alive = false; }

void CDlgCreateNewPrj::DoDataExchange(CDataExchange* pDX)
{
    LFrameDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CREATE_NAME, m_name);
    DDX_Control(pDX, IDC_CREATE_FREQ, m_freq.m_combo);
    DDX_Radio(pDX, IDC_CREATE_INIT, m_mode);
    DDX_Control(pDX, IDC_CREATE_PATH, m_path);
    DDX_Control(pDX, IDC_CREATE_SELECT, m_select);
}

BOOL CDlgCreateNewPrj::OnInitDialog()
{
    // Set before the base call, whose first data exchange checks the radio button from it and
    // attaches the controls used below.
    m_mode = CREATE_MODE_COPY;
    LFrameDialog::OnInitDialog();
    m_name.LimitText(RCDR_NAME_LENGTH);
    LVariString name;
    MakeNewPrjName(name);
    m_name.SetWindowText(name);
    FillPrjFreqComboBox(m_freq.m_combo);
    m_freq.m_combo.SetCurSel(0);
    m_freq.PrmToCtrl();
    m_path.SetWindowText(TemplatePath());
    UpdateData(TRUE);
    EnableByMode();
    return TRUE;
}

void CDlgCreateNewPrj::EnableByMode()
{
    const BOOL fromFile = m_mode == CREATE_MODE_TEMPLATE;
    m_path.EnableWindow(fromFile);
    m_select.EnableWindow(fromFile);
}

void CDlgCreateNewPrj::OnModeChanged(UINT)
{
    // m_mode still holds the previous choice when the click arrives, so it is read from the
    // buttons before the controls are enabled by it.
    UpdateData(TRUE);
    EnableByMode();
}

void CDlgCreateNewPrj::OnSelectTemplate()
{
    // Going offline closes the list and this dialog with it while the file
    // dialog is up: then nothing of this may be touched when it returns.
    const std::shared_ptr<bool> alive = m_alive;
    CFileDialog dialog(TRUE, TEMPLATE_EXTENSION, TemplateInitialName(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       TEMPLATE_FILTER, this);
    const INT_PTR answer = dialog.DoModal();
    if (!*alive || answer != IDOK)
        return;
    m_path.SetWindowText(dialog.GetPathName().c_str());
}

void CDlgCreateNewPrj::OnOK()
{
    // The dialog is not closed here: it stays open until OnCreate has accepted the entries, so a
    // cancelled confirmation loses nothing typed.
    CDlgConfirmSave::ShowIfEdited(new CDlgConfirmSavePrj(this, WM_CREATE_PRJ_GO, 0));
}

LRESULT CDlgCreateNewPrj::OnCreate(WPARAM wParam, LPARAM)
{
    UpdateData(TRUE);
    // The name goes to the unit as a rename's would: only characters it takes.
    CVariStringPrmName name(PRMID_PRJ_NAME);
    name = TextOf(m_name);
    // Returning before anything is allocated or closed leaves the dialog up, so the name can be
    // corrected.
    if (!name.CheckChars(this))
        return 0;
    // Only the save bit is taken from wParam; the copy bit is added below from the chosen mode.
    int flags = static_cast<int>(wParam & CREATE_FLAG_SAVE);
    CPrjTemplate* settings = nullptr;
    if (m_mode == CREATE_MODE_TEMPLATE) {
        settings = CPrjTemplate::LoadFile(TextOf(m_path));
        if (!settings) {
            (new CDlgStdMessage(this, 16, TEMPLATE_TEXT_READ_FAILED))->CreateAndShow();
            return 0;
        }
    } else {
        settings = new CPrjTemplate;
        if (m_mode == CREATE_MODE_COPY)
            flags |= CREATE_FLAG_COPY;
    }
    // The name and the frequency's index in the combo box travel inside the settings, so even
    // Initialize and Copy need a CPrjTemplate. The progress dialog reads both back by key.
    settings->SetCreateEntries(name, m_freq.m_combo.GetCurSel());
    // Looked up before the dialog closes; after OnOK only local variables are used. The list takes
    // the settings over, and without one they are deleted here.
    auto* list = dynamic_cast<CDlgPrjList*>(GetParentWindow());
    LFrameDialog::OnOK();
    if (list)
        list->PostCreate(flags, settings);
    else
        delete settings;
    return 0;
}

// ---------------------------------------------------------------- its progress dialog

BEGIN_MESSAGE_MAP(CDlgProgressNewPrj, CDlgProgressPrjCtrl)
    ON_BN_CLICKED(IDC_PROGRESS_OFFLINE, OnOfflineApplying)
END_MESSAGE_MAP()

CDlgProgressNewPrj::CDlgProgressNewPrj(LWindow* parent, int flags) : CDlgProgressPrjCtrl(parent), m_flags(flags)
{
    m_command = PRJCTRL_CREATE_PRJ;
    m_timeoutCount = TIMEOUT_TICKS;
}

CDlgProgressNewPrj::~CDlgProgressNewPrj() { delete m_settings; }

void CDlgProgressNewPrj::TakeSettings(CPrjTemplate* settings)
{
    // Takes ownership and frees what was held before. Passing the pointer already held must not
    // free it, and null just drops the old settings.
    if (settings != m_settings)
        delete m_settings;
    m_settings = settings;
}

BOOL CDlgProgressNewPrj::OnInitDialog()
{
    CDlgProgressPrjCtrl::OnInitDialog();
    LFixedString name(RCDR_NAME_LENGTH);
    int frequency = 0;
    // Read before the copy case below frees the settings. Without settings, or with a key missing,
    // the name stays empty and the frequency 0.
    if (m_settings) {
        if (const LDictElement* v = TplFindValue(*m_settings, TEMPLATE_KEY_CREATE_NAME))
            name = v->GetValue();
        if (const LDictElement* v = TplFindValue(*m_settings, TEMPLATE_KEY_CREATE_FS))
            frequency = v->GetNumber();
    }
    // A copy of the current tracks needs nothing applied afterwards.
    if (m_flags & CREATE_FLAG_COPY)
        TakeSettings(nullptr);
    CVariDataSysExPrjCtrl request = MakePrjCtrlCreatePrj(frequency, m_flags, name);
    LMidiPacketSysEx packet(request);
    GetTxMidiHandler().OnSysEx(packet);
    return TRUE;
}

void CDlgProgressNewPrj::Finish(int code)
{
    // A result that comes after the dialog has finished is ignored, so the settings are not
    // applied twice.
    if (m_finished)
        return;
    // Taken out of the member so that the destructor cannot delete them when the dialog closes.
    // The text and the parent are fetched before CloseFinished for the same reason: after it only
    // local variables are used.
    CPrjTemplate* settings = m_settings;
    m_settings = nullptr;
    LVariString text;
    GetResultText(code, text);
    CPrjCtrlResListener::Detach();
    LWindow* parent = GetParentWindow();
    // The failure box must not hang on this closing dialog, so it goes over the project list or,
    // failing that, the main window.
    if (!dynamic_cast<CDlgPrjList*>(parent))
        parent = AppMainWindow();
    CloseFinished();
    if (code != 0) {
        if (text.GetLength() == 0)
            text = CREATE_TEXT_FAILED;
        (new CDlgStdMessage(parent, 16, text))->CreateAndShow();
    } else if (settings) {
        CPrjTemplate::Apply(*settings);
    }
    // Reached on success and on failure alike; deleting null is harmless when a copy left no
    // settings.
    delete settings;
}

void CDlgProgressNewPrj::OnOfflineApplying()
{
    if (!m_finished) {
        // Applied while still online, as the dialog's own OK does.
        CPrjTemplate* settings = m_settings;
        // Cleared before closing, as in Finish, so that the destructor does not free what is still
        // to be applied.
        m_settings = nullptr;
        CloseFinished();
        if (settings)
            CPrjTemplate::Apply(*settings);
        delete settings;
    }
    // Also requested when the dialog had already finished, in which case nothing is applied first.
    GetOnlineManager().RequestOffline();
}
