/*
 * Lets the device manager fill a platform combo box through the recorder's own list interface: a
 * small adapter passes each call on to the unitcombo function of the same name.
 */
#include "app/UnitCombo.h"

#include "recorder/AurenDevice.h"
#include "recorder/RcdrDlgHooks.h"

namespace {

class UnitCombo : public CUnitComboBox {
public:
    explicit UnitCombo(CComboBox& combo) : m_combo(combo) {}
    int GetCount() const override { return unitcombo::GetCount(m_combo); }
    int GetCurSel() const override { return unitcombo::GetCurSel(m_combo); }
    void SetCurSel(int index) override { unitcombo::SetCurSel(m_combo, index); }
    bool GetItemText(int index, LVariString& text) const override
    {
        return unitcombo::GetItemText(m_combo, index, text);
    }
    void ResetContent() override { unitcombo::ResetContent(m_combo); }
    int AddString(LPCSTR text) override { return unitcombo::AddString(m_combo, text); }
    void SetItemData(int index, DWORD_PTR data) override { unitcombo::SetItemData(m_combo, index, data); }
    DWORD_PTR GetItemData(int index) const override { return unitcombo::GetItemData(m_combo, index); }

private:
    // Held by reference, so the combo box must outlive the adapter.
    CComboBox& m_combo;
};

}  // namespace

void FillUnitComboBox(CComboBox& combo)
{
    // The adapter ends with this function, so it serves only for the length of the call below.
    UnitCombo unitCombo(combo);
    GetAurenDeviceManager().FillUnitCombo(unitCombo);
}
