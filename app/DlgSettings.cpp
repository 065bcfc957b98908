/*
 * Carries values both ways between recorder parameters and dialog controls. A refresh loads each
 * binding from its parameter, then lets the data exchange fill the buttons; a control's change
 * runs the other way, exchange before commit, and then posts a refresh that shows what the
 * parameter now holds. Tabbed dialogs pass refresh, commit and lock state down to their listed
 * pages. The lists only link bindings and pages, which unlink themselves when destroyed.
 */
#include "app/DlgSettings.h"

const char* const PrjFreqTexts[PRJ_FREQ_COUNT] = {"48 kHz", "96 kHz", "44.1 kHz"};

// The list index stands for the parameter value, so index 2 has to be "44.1 kHz"; a combo box with
// a sorting style would break this.
void FillPrjFreqComboBox(CComboBox& combo)
{
    combo.ResetContent();
    for (const char* text : PrjFreqTexts)
        combo.AddString(text);
}

// ---------------------------------------------------------------- bindings

CDlgPrmCtrlXChg::CDlgPrmCtrlXChg(LPrmListener* parent, PrmID id) : CPrmListener(parent)
{
    SetPrm(id);
}

// A dialog's member bindings die before the base that holds the list, so the list is still there
// to be left.
CDlgPrmCtrlXChg::~CDlgPrmCtrlXChg()
{
    auto* node = static_cast<LObjLinker<CDlgPrmCtrlXChg>*>(this);
    if (LObjLinkerAnchor* list = node->GetList())
        list->Remove(node);
}

void CDlgPrmCtrlXChg::WriteIfChanged(int value)
{
    if (value != GetValue())
        SetValue(value);
}

namespace {

void EnableIfExists(CWnd& wnd, bool enable)
{
    if (wnd.GetSafeHwnd())
        wnd.EnableWindow(enable ? TRUE : FALSE);
}

bool EnabledIfExists(CWnd& wnd)
{
    return wnd.GetSafeHwnd() && wnd.IsWindowEnabled();
}

}  // namespace

void CDlgPrmCtrlXChgDmyBtn::EnableCtrl(bool enable) { EnableIfExists(m_button, enable); }
bool CDlgPrmCtrlXChgDmyBtn::IsCtrlEnabled() { return EnabledIfExists(m_button); }

void CDlgPrmCtrlXChgComboBox::PrmToCtrl()
{
    if (!m_combo.GetSafeHwnd())
        return;
    const int value = GetValue();
    if (value != m_combo.GetCurSel())
        m_combo.SetCurSel(value);
}

void CDlgPrmCtrlXChgComboBox::CtrlToPrm()
{
    if (m_combo.GetSafeHwnd())
        WriteIfChanged(m_combo.GetCurSel());
}

void CDlgPrmCtrlXChgComboBox::EnableCtrl(bool enable) { EnableIfExists(m_combo, enable); }
bool CDlgPrmCtrlXChgComboBox::IsCtrlEnabled() { return EnabledIfExists(m_combo); }

void CDlgPrmCtrlXChgPrjFreq::PrmToCtrl()
{
    // A value outside 0..2 leaves the previous text standing.
    const int value = GetValue();
    if (m_static.GetSafeHwnd() && value >= 0 && value < PRJ_FREQ_COUNT)
        m_static.SetWindowText(PrjFreqTexts[value]);
}

void CDlgPrmCtrlXChgPrjFrmRate::PrmToCtrl()
{
    if (!m_combo.GetSafeHwnd())
        return;
    const int value = GetValue();
    const int selection = value >= 0 && value < FRAME_RATE_COUNT ? value : -1;
    if (selection != m_combo.GetCurSel())
        m_combo.SetCurSel(selection);
}

void CDlgPrmCtrlXChgPrjFrmRate::CtrlToPrm()
{
    if (!m_combo.GetSafeHwnd())
        return;
    const int selection = m_combo.GetCurSel();
    // No selection is written as 0, so a parameter outside 0..4, shown as none, becomes 0 at the
    // next commit, whichever control caused it.
    WriteIfChanged(selection >= 0 && selection < FRAME_RATE_COUNT ? selection : 0);
}

CDlgPrmCtrlXChgTimeCode::CDlgPrmCtrlXChgTimeCode(LPrmListener* parent, PrmID id) : CDlgPrmCtrlXChg(parent, id) {}

void CDlgPrmCtrlXChgTimeCode::SetAbsolute()
{
    m_absolute = true;
    m_edit.SetSongStart(0);
}

void CDlgPrmCtrlXChgTimeCode::PrmToCtrl()
{
    // The editor's value follows the current song's start; the position it
    // keeps is what counts here.
    if (m_absolute)
        m_edit.SetSongStart(0);
    m_edit.SetTicks(static_cast<DWORD>(GetValue()), false);
    m_edit.RefreshText();
}

void CDlgPrmCtrlXChgTimeCode::CtrlToPrm()
{
    if (m_absolute)
        m_edit.SetSongStart(0);
    if (!m_edit.IsHeld())
        WriteIfChanged(static_cast<int>(m_edit.GetValueTicks()));
}

void CDlgPrmCtrlXChgTimeCode::EnableCtrl(bool enable) { EnableIfExists(m_edit, enable); }
bool CDlgPrmCtrlXChgTimeCode::IsCtrlEnabled() { return EnabledIfExists(m_edit); }

// ---------------------------------------------------------------- dialog

BEGIN_MESSAGE_MAP(CDlgSysParams, LFrameDialog)
    ON_MESSAGE(WM_SYSPARAMS_REFRESH, OnRefresh)
END_MESSAGE_MAP()

CDlgSysParams::CDlgSysParams(UINT templateId, LWindow* parent) : LFrameDialog(templateId, parent) {}

CDlgSysParams::~CDlgSysParams()
{
    // Releases entries that outlive this object; a derived dialog's own bindings and pages have
    // already unlinked themselves by now.
    m_bindings.RemoveAll();
    m_pages.RemoveAll();
    auto* node = static_cast<LObjLinker<CDlgSysParams>*>(this);
    if (LObjLinkerAnchor* list = node->GetList())
        list->Remove(node);
}

bool CDlgSysParams::IsLockOn()
{
    return *GetHelmLockManager().GetLockFlag() != 0;
}

void CDlgSysParams::AddBinding(CDlgPrmCtrlXChg* binding)
{
    m_bindings.AddTail(static_cast<LObjLinker<CDlgPrmCtrlXChg>*>(binding));
}

void CDlgSysParams::AddPage(CDlgSysParams* page)
{
    m_pages.AddTail(static_cast<LObjLinker<CDlgSysParams>*>(page));
}

void CDlgSysParams::RefreshCtrls()
{
    // Bindings go first: the radio and check ints must hold the new values before
    // UpdateData(FALSE) copies them to the buttons.
    ForEachBinding([](CDlgPrmCtrlXChg* b) { b->PrmToCtrl(); });
    if (GetSafeHwnd())
        UpdateData(FALSE);
    ForEachPage([](CDlgSysParams* p) { p->RefreshCtrls(); });
}

void CDlgSysParams::Commit()
{
    // Expects the radio and check ints to be exchanged already; pages write the ints they hold, as
    // no exchange is run for them here.
    ForEachBinding([](CDlgPrmCtrlXChg* b) { b->CtrlToPrm(); });
    ForEachPage([](CDlgSysParams* p) { p->Commit(); });
}

void CDlgSysParams::EnableByLock(bool locked)
{
    ForEachBinding([locked](CDlgPrmCtrlXChg* b) { b->EnableCtrl(!locked); });
    ForEachPage([locked](CDlgSysParams* p) { p->EnableByLock(locked); });
}

void CDlgSysParams::OnCtrlRangeChanged(UINT)
{
    OnCtrlChanged();
}

void CDlgSysParams::OnCtrlChanged()
{
    if (m_busy)
        return;
    // Keeps a change notified during the commit from starting a second one. The refresh is posted
    // because a direct send would arrive with m_busy still 1, and OnRefresh would return without
    // re-reading.
    m_busy = 1;
    UpdateData(TRUE);
    Commit();
    PostMessage(WM_SYSPARAMS_REFRESH);
    m_busy = 0;
}

LRESULT CDlgSysParams::OnRefresh(WPARAM, LPARAM)
{
    if (m_busy)
        return 0;
    m_busy = 1;
    RefreshCtrls();
    m_busy = 0;
    return 0;
}

void CDlgSysParams::OnPrmChanged()
{
    RefreshCtrls();
    ForEachPage([](CDlgSysParams* p) { p->OnPrmChanged(); });
    EnableByLock(IsLockOn());
}

void CDlgSysParams::OnHelmLockChanged()
{
    OnPrmChanged();
}

// The base's OnOK is not called, since it would end the page alone; without an owner Enter does
// nothing.
void CDlgSysParamsTab::OnOK()
{
    if (m_owner)
        m_owner->OnOK();
}

void CDlgSysParamsTab::OnCancel()
{
    if (m_owner)
        m_owner->OnCancel();
}
