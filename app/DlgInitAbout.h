// The Initialize dialog (which track items of all 48 tracks go back to their
// initial values: online the unit does it under a progress dialog, offline the
// model is reset here) and the About box. Both modeless, self-deleting.
// UI thread.
#pragma once

#include "panes/LWindow.h"

constexpr UINT IDD_INITIALIZE = 503;
constexpr int IDC_INIT_NAME = 1001;
constexpr int IDC_INIT_INPUT = 1002;
constexpr int IDC_INIT_OUTPUT = 1003;
constexpr int IDC_INIT_VIRTUAL = 1004;
constexpr int IDC_INIT_REC = 1005;
constexpr int IDC_INIT_PLAY = 1006;
constexpr int IDC_INIT_CHECK_ALL = 1062;
constexpr int IDC_INIT_CLEAR_ALL = 1063;

constexpr UINT IDD_ABOUTBOX = 100;
constexpr int IDC_ABOUT_VERSION = 1040;
constexpr LPCSTR ABOUT_VERSION_TEXT = "Ostrel Helm Version 1.003";

// The item flags of the six check boxes, in their order.
enum : int {
    INIT_ITEM_NAME = 0x04,
    INIT_ITEM_INPUT = 0x08,
    INIT_ITEM_OUTPUT = 0x10,
    INIT_ITEM_VIRTUAL = 0x20,
    INIT_ITEM_REC = 0x40,
    INIT_ITEM_PLAY = 0x80,
};
constexpr int INIT_ITEM_COUNT = 6;

class CDlgInitialize : public LFrameDialog {
public:
    explicit CDlgInitialize(LWindow* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnCheckAll();
    afx_msg void OnClearAll();

    // The flags of the states as they stand.
    int GetItemFlags() const;
    int GetState(int i) const { return m_states[i]; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    void SetAll(int state);

    int m_states[INIT_ITEM_COUNT] = {};
};

// The chosen items of every track back to their defaults, through the
// transmitting read/write object (offline that is the model itself).
void InitializeTracksOffline(int itemFlags);

class CAboutDlg : public LFrameDialog {
public:
    CAboutDlg();
    void DoDataExchange(CDataExchange* pDX) override;

    CStatic m_version;
};

// The Initialize, About and marker-window entries of the application object.
void InstallInitAboutEntries();
