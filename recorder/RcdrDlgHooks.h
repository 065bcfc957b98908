// The boxes and dialogs the recorder layer opens: the program's plain message
// box, the confirmation box, and the unit-selection dialog with its combo box.
// The application fills the hooks at start-up; tests fill them with recording
// fakes. Without a hook the request is dropped.
#pragma once

#include "foundation/LVariString.h"
#include "platform/windef.h"

// The plain notice box, shown modeless over the active window.
class CRcdrMessageBoxHook {
public:
    virtual ~CRcdrMessageBoxHook() = default;
    // style: 0 or one of the MB_ICON* styles of platform/windef.h.
    virtual void ShowStdMessage(LPCSTR text, UINT style) = 0;
};

// A question whose OK posts a prepared message to the main window.
class CRcdrConfirmHook {
public:
    virtual ~CRcdrConfirmHook() = default;
    // okText null keeps "OK". On OK the box posts (message, wParam, lParam).
    virtual void ShowConfirm(LPCSTR text, LPCSTR okText, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// The drop-down list of units in the unit-selection dialog.
class CUnitComboBox {
public:
    virtual ~CUnitComboBox() = default;
    virtual int GetCount() const = 0;
    // -1 when nothing is selected.
    virtual int GetCurSel() const = 0;
    // -1 clears the selection; an index out of range selects nothing.
    virtual void SetCurSel(int index) = 0;
    // False for an index out of range.
    virtual bool GetItemText(int index, LVariString& text) const = 0;
    virtual void ResetContent() = 0;
    // Appends (the list is not sorted); the new item's index.
    virtual int AddString(LPCSTR text) = 0;
    virtual void SetItemData(int index, DWORD_PTR data) = 0;
    virtual DWORD_PTR GetItemData(int index) const = 0;
};

// Opens the unit-selection dialog, modeless over the main window.
class CRcdrUnitDialogHook {
public:
    virtual ~CRcdrUnitDialogHook() = default;
    virtual void ShowUnitSelection() = 0;
};

void SetRcdrMessageBoxHook(CRcdrMessageBoxHook* hook);
CRcdrMessageBoxHook* GetRcdrMessageBoxHook();
void SetRcdrConfirmHook(CRcdrConfirmHook* hook);
CRcdrConfirmHook* GetRcdrConfirmHook();
void SetRcdrUnitDialogHook(CRcdrUnitDialogHook* hook);
CRcdrUnitDialogHook* GetRcdrUnitDialogHook();

// Through the hooks; nothing without one.
void RcdrShowStdMessage(LPCSTR text, UINT style);
void RcdrShowConfirm(LPCSTR text, LPCSTR okText, UINT message, WPARAM wParam, LPARAM lParam);
void RcdrShowUnitSelection();
