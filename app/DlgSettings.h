// The settings dialogs' framework: each dialog control is tied to one
// recorder parameter by a binding; the dialog copies every parameter into
// its control when it opens and whenever a bound parameter changes, writes a
// control's value at once when the operator changes it (through the guarded
// set: a refused or clamped value snaps back on the re-read that follows),
// and enables or disables its controls with the lock switch. OK only closes.
// UI thread only.
#pragma once

#include "app/TimeCodeEdit.h"
#include "foundation/LObjLinker.h"
#include "panes/LWindow.h"
#include "recorder/LEDBlink.h"
#include "recorder/PrmBindings.h"
#include "recorder/PrmID.h"

class CDlgSysParams;

// Re-reads after a commit, posted by the dialog to itself.
constexpr UINT WM_SYSPARAMS_REFRESH = WM_APP + 2;

// The project sample rate's texts by value (0 48 kHz, 1 96 kHz, 2 44.1 kHz).
constexpr int PRJ_FREQ_COUNT = 3;
extern const char* const PrjFreqTexts[PRJ_FREQ_COUNT];
// Empties the list and adds the three texts in value order.
void FillPrjFreqComboBox(CComboBox& combo);

// One dialog control tied to one parameter; reads and writes go through the
// listener (the transmitting read/write object with its guarded set). A
// write of an unchanged value does nothing.
class CDlgPrmCtrlXChg : public CPrmListener, public LObjLinker<CDlgPrmCtrlXChg> {
public:
    // parent: the dialog's listener (null: none); id: the bound parameter
    // (PRMID_NONE: none).
    CDlgPrmCtrlXChg(LPrmListener* parent, PrmID id);
    ~CDlgPrmCtrlXChg() override;

    virtual void PrmToCtrl() {}
    virtual void CtrlToPrm() {}
    virtual void EnableCtrl(bool) {}
    virtual bool IsCtrlEnabled() { return true; }

    // Writes when the value differs from the parameter's.
    void WriteIfChanged(int value);
};

// An int the dialog's DDX_Radio or DDX_Check exchanges with its buttons.
class CDlgPrmCtrlXChgInt : public CDlgPrmCtrlXChg {
public:
    using CDlgPrmCtrlXChg::CDlgPrmCtrlXChg;
    void PrmToCtrl() override { m_value = GetValue(); }
    void CtrlToPrm() override { WriteIfChanged(m_value); }

    int m_value = 0;
};

// A radio button or check box of an int binding, only enabled and disabled.
class CDlgPrmCtrlXChgDmyBtn : public CDlgPrmCtrlXChg {
public:
    explicit CDlgPrmCtrlXChgDmyBtn(LPrmListener* parent) : CDlgPrmCtrlXChg(parent, PRMID_NONE) {}
    void EnableCtrl(bool enable) override;
    bool IsCtrlEnabled() override;

    CButton m_button;
};

// A drop-down list whose selection is the value.
class CDlgPrmCtrlXChgComboBox : public CDlgPrmCtrlXChg {
public:
    using CDlgPrmCtrlXChg::CDlgPrmCtrlXChg;
    void PrmToCtrl() override;
    void CtrlToPrm() override;
    void EnableCtrl(bool enable) override;
    bool IsCtrlEnabled() override;

    CComboBox m_combo;
};

// The project sample-rate list of the create-project and online dialogs:
// bound to the sample rate, with no parent listener unless given one.
class CDlgPrmCtrlXChgCbPrjFreq : public CDlgPrmCtrlXChgComboBox {
public:
    explicit CDlgPrmCtrlXChgCbPrjFreq(LPrmListener* parent = nullptr, PrmID id = PRMID_PRJ_SAMPLE_FREQ)
        : CDlgPrmCtrlXChgComboBox(parent, id)
    {
    }
};

// A static text, only there to be listed.
class CDlgPrmCtrlXChgStatic : public CDlgPrmCtrlXChg {
public:
    explicit CDlgPrmCtrlXChgStatic(LPrmListener* parent, PrmID id = PRMID_NONE) : CDlgPrmCtrlXChg(parent, id) {}

    CStatic m_static;
};

// The project sample rate shown as text; nothing writes it.
class CDlgPrmCtrlXChgPrjFreq : public CDlgPrmCtrlXChgStatic {
public:
    using CDlgPrmCtrlXChgStatic::CDlgPrmCtrlXChgStatic;
    void PrmToCtrl() override;
};

// The five frame rates; a value outside them shows no selection.
class CDlgPrmCtrlXChgPrjFrmRate : public CDlgPrmCtrlXChgComboBox {
public:
    static constexpr int FRAME_RATE_COUNT = 5;
    using CDlgPrmCtrlXChgComboBox::CDlgPrmCtrlXChgComboBox;
    void PrmToCtrl() override;
    void CtrlToPrm() override;
};

// A time code in a dialog's edit. A held editor makes it a display field:
// it never writes, and a click opens the offset dialog over the owner.
class CDlgPrmCtrlXChgTimeCode : public CDlgPrmCtrlXChg {
public:
    CDlgPrmCtrlXChgTimeCode(LPrmListener* parent, PrmID id);
    void PrmToCtrl() override;
    void CtrlToPrm() override;
    void EnableCtrl(bool enable) override;
    bool IsCtrlEnabled() override;

    // Shows and writes the value as an absolute time code (song start 0),
    // also after the song start moved while the dialog is open.
    void SetAbsolute();

    CPuEditTimeCodeDlg m_edit;
    // The window that owns the offset dialog a click on a held edit opens.
    LWindow* m_offsetOwner = nullptr;

private:
    bool m_absolute = false;
};

// Base of every settings dialog and page: the bindings (in construction
// order), the pages of a tabbed dialog, the lock switch and the
// commit-then-re-read cycle.
class CDlgSysParams : public LFrameDialog,
                      public CPrmListener,
                      public CHelmLockListener,
                      public LObjLinker<CDlgSysParams> {
public:
    CDlgSysParams(UINT templateId, LWindow* parent);
    ~CDlgSysParams() override;

    // Every binding's control from its parameter, the radio and check ints
    // to their buttons, then every page.
    virtual void RefreshCtrls();
    // Every binding's control to its parameter, then every page.
    virtual void Commit();
    virtual void EnableByLock(bool locked);
    // A click in a range of controls, and one control's change: the
    // controls to the members, a commit, and a re-read posted.
    virtual void OnCtrlRangeChanged(UINT id);
    virtual void OnCtrlChanged();

    // A bound parameter changed, or the lock: refresh, pages, lock enabling.
    void OnPrmChanged() override;
    void OnHelmLockChanged() override;

    // Appends in construction order; the object stays the caller's.
    void AddBinding(CDlgPrmCtrlXChg* binding);
    void AddPage(CDlgSysParams* page);
    // The dialog's own listener, the parent of its bindings.
    LPrmListener* Listener() { return static_cast<CPrmListener*>(this); }
    static bool IsLockOn();

    LObjLinkerAnchor& GetPages() { return m_pages; }
    LObjLinkerAnchor& GetBindings() { return m_bindings; }
    bool IsBusy() const { return m_busy != 0; }

protected:
    // The dialog's initialisation: the base's (data exchange, panes) is done
    // by the caller; this is the first refresh and lock enabling.
    void FirstRefresh() { OnPrmChanged(); }
    afx_msg LRESULT OnRefresh(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    template <class Fn>
    void ForEachBinding(Fn&& fn)
    {
        m_bindings.Walk<CDlgPrmCtrlXChg>(fn);
    }
    template <class Fn>
    void ForEachPage(Fn&& fn)
    {
        m_pages.Walk<CDlgSysParams>(fn);
    }

    LObjLinkerAnchor m_pages;
    LObjLinkerAnchor m_bindings;
    BYTE m_busy = 0;
};

// A page of a tabbed settings dialog: Enter and Escape act on the whole dialog.
class CDlgSysParamsTab : public CDlgSysParams {
public:
    CDlgSysParamsTab(UINT templateId, CDlgSysParams* owner) : CDlgSysParams(templateId, nullptr), m_owner(owner) {}

    void OnOK() override;
    void OnCancel() override;

    CDlgSysParams* GetOwnerDialog() const { return m_owner; }

private:
    CDlgSysParams* m_owner;
};
