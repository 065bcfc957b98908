/*
 * Records what the recorder layer asks of its user interface and plays back a user's answers. Once
 * Install has registered the object, box and redraw requests land in vectors guarded by one mutex,
 * and the readers hand out copies, so a test can look while another thread adds more. Pressing OK
 * turns the open confirmation or the selected unit into a message sent through RcdrPostMainWnd.
 * Pane redraws are collected and run in one later flush. The unit dialog and its combo take no
 * lock, so they belong to one thread.
 */
#include "tests/support/HeadlessUiFakes.h"

#include <algorithm>

#include "foundation/LPaneBase.h"
#include "recorder/RcdrMainWnd.h"

// ---------------------------------------------------------------- combo

bool FakeUnitCombo::GetItemText(int index, LVariString& text) const
{
    // On a bad index the caller's text is left untouched.
    if (index < 0 || index >= GetCount())
        return false;
    text.Assign(m_items[static_cast<size_t>(index)].text.c_str());
    return true;
}

void FakeUnitCombo::ResetContent()
{
    m_items.clear();
    // The selection must go with the items: SelectedText indexes the list with m_sel and checks
    // only that it is not negative.
    m_sel = -1;
}

int FakeUnitCombo::AddString(LPCSTR text)
{
    m_items.push_back({text ? text : "", 0});
    return GetCount() - 1;
}

void FakeUnitCombo::SetItemData(int index, DWORD_PTR data)
{
    if (index >= 0 && index < GetCount())
        m_items[static_cast<size_t>(index)].data = data;
}

DWORD_PTR FakeUnitCombo::GetItemData(int index) const
{
    // A bad index and an item whose data was never set both give 0, so the result alone cannot
    // tell them apart.
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].data : 0;
}

std::vector<std::string> FakeUnitCombo::Texts() const
{
    std::vector<std::string> out;
    for (const Item& item : m_items)
        out.push_back(item.text);
    return out;
}

std::string FakeUnitCombo::SelectedText() const
{
    return m_sel >= 0 ? m_items[static_cast<size_t>(m_sel)].text : std::string();
}

// ---------------------------------------------------------------- dialog

FakeUnitDialog::FakeUnitDialog()
{
    // The first fill counts too: FillCount is 1 on a new dialog and 2 after the first checker
    // change.
    OnAurenDevChanged();
}

void FakeUnitDialog::OnAurenDevChanged()
{
    ++m_fills;
    GetAurenDeviceManager().FillUnitCombo(m_combo);
}

// ---------------------------------------------------------------- hooks

FakeUiHooks::FakeUiHooks() = default;

FakeUiHooks::~FakeUiHooks()
{
    Uninstall();
}

void FakeUiHooks::Install()
{
    SetRcdrMessageBoxHook(this);
    SetRcdrConfirmHook(this);
    SetRcdrUnitDialogHook(this);
    SetRcdrUnsupportedCharHook(this);
    SetRcdrPaneRedrawHook(this);
}

void FakeUiHooks::Uninstall()
{
    // Each slot is emptied only while it still holds this object, so hooks installed later by
    // another set survive, and a second call, as from the destructor, does no harm.
    if (GetRcdrMessageBoxHook() == this)
        SetRcdrMessageBoxHook(nullptr);
    if (GetRcdrConfirmHook() == this)
        SetRcdrConfirmHook(nullptr);
    if (GetRcdrUnitDialogHook() == this)
        SetRcdrUnitDialogHook(nullptr);
    if (GetRcdrUnsupportedCharHook() == this)
        SetRcdrUnsupportedCharHook(nullptr);
    if (GetRcdrPaneRedrawHook() == this)
        SetRcdrPaneRedrawHook(nullptr);
    m_unitDialog.reset();
}

void FakeUiHooks::ShowStdMessage(LPCSTR text, UINT style)
{
    std::lock_guard<std::mutex> lock(m_);
    m_boxes.push_back({text ? text : "", style});
}

std::vector<FakeUiHooks::MessageBox> FakeUiHooks::MessageBoxes() const
{
    std::lock_guard<std::mutex> lock(m_);
    return m_boxes;
}

void FakeUiHooks::ClearMessageBoxes()
{
    std::lock_guard<std::mutex> lock(m_);
    m_boxes.clear();
}

void FakeUiHooks::ShowConfirm(LPCSTR text, LPCSTR okText, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(m_);
    m_confirms.push_back({text ? text : "", okText ? okText : "OK", message, wParam, lParam});
    // One flag serves the whole list. If a second box is asked while the first is open, only the
    // second can be answered.
    m_confirmOpen = true;
}

std::vector<FakeUiHooks::Confirm> FakeUiHooks::Confirms() const
{
    std::lock_guard<std::mutex> lock(m_);
    return m_confirms;
}

bool FakeUiHooks::IsConfirmOpen() const
{
    std::lock_guard<std::mutex> lock(m_);
    return m_confirmOpen;
}

bool FakeUiHooks::PressConfirmOk()
{
    Confirm c;
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!m_confirmOpen)
            return false;
        m_confirmOpen = false;
        // The list is never empty here, because the flag is set only after an entry was added and
        // entries are never removed.
        c = m_confirms.back();
    }
    // Posted after the lock is released, since m_ is not recursive and the hooks take it
    // themselves. The box stays closed even if the post is refused.
    return RcdrPostMainWnd(c.message, c.wParam, c.lParam);
}

void FakeUiHooks::PressConfirmCancel()
{
    std::lock_guard<std::mutex> lock(m_);
    m_confirmOpen = false;
}

void FakeUiHooks::ShowUnitSelection()
{
    // A request while the dialog is open still counts, but keeps the existing dialog with its list
    // and selection.
    ++m_unitDialogOpens;
    if (!m_unitDialog)
        m_unitDialog = std::make_unique<FakeUnitDialog>();
}

bool FakeUiHooks::PressUnitDialogOk()
{
    if (!m_unitDialog)
        return false;
    FakeUnitCombo& combo = m_unitDialog->Combo();
    const int sel = combo.GetCurSel();
    // The item data serves as the checker's index in the device manager, not the position in the
    // combo.
    CAurenDevChecker* checker =
        sel >= 0 ? GetAurenDeviceManager().GetAt(static_cast<int>(combo.GetItemData(sel))) : nullptr;
    if (!checker) {
        RcdrShowStdMessage(kCannotFindText, 0);
        return true;
    }
    auto* name = new LVariString(checker->GetInPortName());
    m_unitDialog.reset();
    // The heap string belongs to the receiver only once the post is accepted; a refused one is
    // freed here.
    if (!RcdrPostMainWnd(WM_MAINFRM_OPEN_UNIT, 0, reinterpret_cast<LPARAM>(name)))
        delete name;
    return true;
}

void FakeUiHooks::PressUnitDialogCancel()
{
    m_unitDialog.reset();
}

void FakeUiHooks::ShowUnsupportedChar(CWnd* owner, LPCSTR text)
{
    (void)owner;
    std::lock_guard<std::mutex> lock(m_);
    m_unsupported.push_back(text ? text : "");
}

std::vector<std::string> FakeUiHooks::UnsupportedCharTexts() const
{
    std::lock_guard<std::mutex> lock(m_);
    return m_unsupported;
}

void FakeUiHooks::RedrawPaneLater(LPaneBase* pane)
{
    std::lock_guard<std::mutex> lock(m_);
    // Counts duplicates and null panes as well: three requests for one pane give RedrawRequests 3
    // but PendingRedraws 1.
    ++m_redrawRequests;
    // One pending redraw per pane, as the toolkit queues them.
    if (pane && std::find(m_queued.begin(), m_queued.end(), pane) == m_queued.end())
        m_queued.push_back(pane);
}

void FakeUiHooks::FlushPaneRedraws()
{
    std::vector<LPaneBase*> panes;
    {
        std::lock_guard<std::mutex> lock(m_);
        // The queue is taken over whole and the panes redraw without the lock, so a Redraw that
        // asks for another one does not deadlock; that request waits for the next flush.
        panes.swap(m_queued);
    }
    for (LPaneBase* pane : panes)
        pane->Redraw();
}

void FakeUiHooks::ForgetPane(LPaneBase* pane)
{
    std::lock_guard<std::mutex> lock(m_);
    m_queued.erase(std::remove(m_queued.begin(), m_queued.end(), pane), m_queued.end());
}

int FakeUiHooks::RedrawRequests() const
{
    std::lock_guard<std::mutex> lock(m_);
    return m_redrawRequests;
}

int FakeUiHooks::PendingRedraws() const
{
    std::lock_guard<std::mutex> lock(m_);
    return static_cast<int>(m_queued.size());
}
