/*
 * Lets the operator choose a unit and passes the name of its input port to the main window. The
 * list is filled when the dialog opens and again when the devices change. On OK the item data of
 * the chosen entry serves as an index into the device manager, and the port name travels as a heap
 * string whose ownership moves with the posted message.
 */
#include "app/DlgOnline.h"

#include <iterator>

#include "app/AppEntries.h"
#include "app/DlgMessage.h"
#include "app/MainFrame.h"
#include "app/UnitCombo.h"
#include "platform/app_resource.h"
#include "recorder/RcdrMainWnd.h"

namespace {

const PlatformDlgItem kOnlineItems[] = {
    {WC_STATICA, IDC_STATIC, "Unit:", WS_VISIBLE | SS_LEFT, 0, 23, 9, 16, 8},
    {WC_COMBOBOXA, IDC_ONLINE_UNIT, nullptr, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 50, 7, 118, 30},
    {WC_BUTTONA, IDOK, "Online", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 60, 30, 50, 14},
    {WC_BUTTONA, IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 120, 30, 50, 14},
};
const PlatformDialogResource kOnlineTemplate({IDD_ONLINE, "Online", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 184, 53,
                                              kOnlineItems, static_cast<int>(std::size(kOnlineItems))});

}  // namespace

// ---------------------------------------------------------------- the combo box's calls

namespace unitcombo {
int GetCount(const CComboBox& combo) { return combo.GetCount(); }
int GetCurSel(const CComboBox& combo) { return combo.GetCurSel(); }
void SetCurSel(CComboBox& combo, int index) { combo.SetCurSel(index); }
// Returns false and leaves the text alone for an index outside the list, such as the -1 that
// GetCurSel gives without a selection.
bool GetItemText(const CComboBox& combo, int index, LVariString& text)
{
    if (index < 0 || index >= combo.GetCount())
        return false;
    text = combo.PlatformGetLBText(index).c_str();
    return true;
}
void ResetContent(CComboBox& combo) { combo.ResetContent(); }
int AddString(CComboBox& combo, LPCSTR text) { return combo.AddString(text); }
void SetItemData(CComboBox& combo, int index, DWORD_PTR data) { combo.SetItemData(index, data); }
DWORD_PTR GetItemData(const CComboBox& combo, int index) { return combo.GetItemData(index); }
}  // namespace unitcombo

// ---------------------------------------------------------------- dialog

CDlgOnline::CDlgOnline(LWindow* parent) : LFrameDialog(IDD_ONLINE, parent) {}

void CDlgOnline::DoDataExchange(CDataExchange* pDX)
{
    LFrameDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ONLINE_UNIT, m_combo);
}

BOOL CDlgOnline::OnInitDialog()
{
    LFrameDialog::OnInitDialog();
    FillUnitComboBox(m_combo);
    return TRUE;
}

void CDlgOnline::OnAurenDevChanged()
{
    // The dialog object listens for device changes, but its combo box may not have a window at
    // that moment, for instance before the dialog is created.
    if (::IsWindow(m_combo.GetSafeHwnd()))
        FillUnitComboBox(m_combo);
}

void CDlgOnline::OnOK()
{
    CAurenDevChecker* checker = nullptr;
    const int selected = m_combo.GetCurSel();
    if (selected >= 0)
        checker = GetAurenDeviceManager().GetAt(static_cast<int>(m_combo.GetItemData(selected)));
    // Covers both no selection and an index for which the manager has no checker. Returning before
    // the base class's OnOK leaves the dialog open for another try.
    if (!checker) {
        ::ShowStdMessage(ONLINE_TEXT_CANNOT_FIND, 0);
        return;
    }
    // The name is copied to the heap because the message is handled after this function has
    // returned. It is taken before the dialog closes, and from there on only this local is used.
    auto* portName = new LVariString(checker->GetInPortName());
    LFrameDialog::OnOK();
    // The receiver owns the name; an undelivered one is ours to free.
    if (!RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(portName)))
        delete portName;
}

void ShowOnlineDialog()
{
    auto* dialog = new CDlgOnline(AppMainWindow());
    dialog->CreateAndShow();
}
