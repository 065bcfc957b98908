// Recording stand-ins for the user-interface hooks of the recorder layer:
// message boxes, the confirmation box, the unit-selection dialog with its
// combo box, the unsupported-character box and delayed pane redraws.
// HeadlessMainWnd installs one set; tests read what was asked of them and
// press the boxes' buttons.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "recorder/AurenDevice.h"
#include "recorder/RcdrDlgHooks.h"
#include "recorder/RcdrUiHooks.h"

// A drop-down list kept in memory.
class FakeUnitCombo : public CUnitComboBox {
public:
    struct Item {
        std::string text;
        DWORD_PTR data = 0;
    };

    int GetCount() const override { return static_cast<int>(m_items.size()); }
    int GetCurSel() const override { return m_sel; }
    void SetCurSel(int index) override { m_sel = index >= 0 && index < GetCount() ? index : -1; }
    bool GetItemText(int index, LVariString& text) const override;
    void ResetContent() override;
    int AddString(LPCSTR text) override;
    void SetItemData(int index, DWORD_PTR data) override;
    DWORD_PTR GetItemData(int index) const override;

    const std::vector<Item>& Items() const { return m_items; }
    std::vector<std::string> Texts() const;
    // The selected item's text, "" when none.
    std::string SelectedText() const;

private:
    std::vector<Item> m_items;
    int m_sel = -1;
};

// What the online dialog does with its list, without a window: fills it when
// opened and on every checker change, and on OK hands the chosen unit's input
// port name to the main window.
class FakeUnitDialog : public CAurenDevListener {
public:
    FakeUnitDialog();
    void OnAurenDevChanged() override;

    FakeUnitCombo& Combo() { return m_combo; }
    int FillCount() const { return m_fills; }

private:
    FakeUnitCombo m_combo;
    int m_fills = 0;
};

class FakeUiHooks : public CRcdrMessageBoxHook,
                    public CRcdrConfirmHook,
                    public CRcdrUnitDialogHook,
                    public CRcdrUnsupportedCharHook,
                    public CRcdrPaneRedrawHook {
public:
    static constexpr LPCSTR kCannotFindText =
        "Cannot find \"Ostrel\".\n\n- Check the Auren driver works correctly.\t\n- Make sure the unit is turned "
        "on.\t\n- Check the USB connection.\t\n- Make sure the USB cable is not damaged.\t";

    struct MessageBox {
        std::string text;
        UINT style = 0;
    };
    struct Confirm {
        std::string text;
        std::string okText;
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };

    FakeUiHooks();
    ~FakeUiHooks() override;

    // Makes these the recorder layer's hooks; Uninstall clears them.
    void Install();
    void Uninstall();

    // Hooks.
    void ShowStdMessage(LPCSTR text, UINT style) override;
    void ShowConfirm(LPCSTR text, LPCSTR okText, UINT message, WPARAM wParam, LPARAM lParam) override;
    void ShowUnitSelection() override;
    void ShowUnsupportedChar(CWnd* owner, LPCSTR text) override;
    void RedrawPaneLater(LPaneBase* pane) override;

    // Message boxes shown, in order.
    std::vector<MessageBox> MessageBoxes() const;
    void ClearMessageBoxes();

    // Confirmation boxes asked, in order; the last one is open until answered.
    std::vector<Confirm> Confirms() const;
    bool IsConfirmOpen() const;
    // OK posts the prepared message to the main window; both close the box.
    bool PressConfirmOk();
    void PressConfirmCancel();

    // The unit-selection dialog (null while closed) and how often it was opened.
    FakeUnitDialog* UnitDialog() { return m_unitDialog.get(); }
    int UnitDialogOpenCount() const { return m_unitDialogOpens; }
    // OK: with a selected item whose checker still exists, closes the dialog
    // and posts WM_MAINFRM_OPEN_UNIT with that checker's input port name;
    // otherwise shows the "Cannot find" box and stays open. False when the
    // dialog is not open.
    bool PressUnitDialogOk();
    void PressUnitDialogCancel();

    std::vector<std::string> UnsupportedCharTexts() const;

    // The tick's redraw step: every queued pane redraws once, in request order.
    void FlushPaneRedraws();
    // A pane that is going away must leave the queue.
    void ForgetPane(LPaneBase* pane);
    int RedrawRequests() const;
    int PendingRedraws() const;

private:
    mutable std::mutex m_;
    std::vector<MessageBox> m_boxes;
    std::vector<Confirm> m_confirms;
    bool m_confirmOpen = false;
    std::unique_ptr<FakeUnitDialog> m_unitDialog;
    int m_unitDialogOpens = 0;
    std::vector<std::string> m_unsupported;
    std::vector<LPaneBase*> m_queued;
    int m_redrawRequests = 0;
};
