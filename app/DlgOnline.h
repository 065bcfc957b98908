// The unit-selection dialog of the Online command: the units the checkers
// found (" - Used" when another copy of the program holds one), kept current
// while checkers finish; OK hands the chosen unit's input port to the main
// window, which opens it. UI thread.
#pragma once

#include "panes/LWindow.h"
#include "recorder/AurenDevice.h"

constexpr UINT IDD_ONLINE = 500;
constexpr int IDC_ONLINE_UNIT = 1050;

constexpr LPCSTR ONLINE_TEXT_CANNOT_FIND =
    "Cannot find \"Ostrel\".\n\n- Check the Auren driver works correctly.\t\n- Make sure the unit is turned on.\t\n"
    "- Check the USB connection.\t\n- Make sure the USB cable is not damaged.\t";

class CDlgOnline : public LFrameDialog, public CAurenDevListener {
public:
    explicit CDlgOnline(LWindow* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnAurenDevChanged() override;

    CComboBox m_combo;
};

// Opens the dialog over the main window.
void ShowOnlineDialog();
