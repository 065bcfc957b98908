// The unit list of the online dialog over the platform's combo box. Kept
// apart from the window headers: the recorder's box hooks name the
// message-box styles the platform names too.
#pragma once

#include "foundation/LVariString.h"
#include "platform/windef.h"

class CComboBox;

// Refills the combo box with the found units, keeping the selection.
void FillUnitComboBox(CComboBox& combo);

// The combo box's calls (defined with the online dialog).
namespace unitcombo {
int GetCount(const CComboBox& combo);
int GetCurSel(const CComboBox& combo);
void SetCurSel(CComboBox& combo, int index);
bool GetItemText(const CComboBox& combo, int index, LVariString& text);
void ResetContent(CComboBox& combo);
int AddString(CComboBox& combo, LPCSTR text);
void SetItemData(CComboBox& combo, int index, DWORD_PTR data);
DWORD_PTR GetItemData(const CComboBox& combo, int index);
}  // namespace unitcombo
