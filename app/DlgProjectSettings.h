// Project Setting: the project's audio-network setup, clocking, time code
// and MIDI synchronisation on three pages of a tabbed dialog, written at
// once; closed when the unit goes offline. The time-code offset is shown
// read-only on the sync page; a click on it opens the offset dialog, which
// writes on OK. UI thread.
#pragma once

#include "app/DlgSettings.h"
#include "platform/afxcmn.h"

constexpr UINT IDD_PREF_PROJECT = 504;
constexpr UINT IDD_PREF_PROJECT_OPAL = 505;
constexpr UINT IDD_PREF_PROJECT_SYNC = 506;
constexpr UINT IDD_PREF_PROJECT_MIDI = 507;
constexpr UINT IDD_PREF_PROJECT_OFFSET = 508;

constexpr int IDC_PRJ_TAB = 1020;
constexpr int IDC_PRJ_OPAL_FIRST = 1021;   // .. 1024
constexpr int IDC_PRJ_OPAL_LAST = 1024;
constexpr int IDC_PRJ_CLOCK_SRC = 1025;
constexpr int IDC_PRJ_SAMPLE_FREQ = 1026;
constexpr int IDC_PRJ_TC_SRC = 1027;
constexpr int IDC_PRJ_FRAME_RATE = 1028;
constexpr int IDC_PRJ_TC_OFFSET = 1029;
constexpr int IDC_PRJ_CHASE_PLAY = 1030;
constexpr int IDC_PRJ_MMC_FIRST = 1031;    // .. 1033
constexpr int IDC_PRJ_MMC_LAST = 1033;
constexpr int IDC_PRJ_MTC_OUT = 1034;

// Project parameters of these pages that the recorder layer names nowhere else.
constexpr PrmID PRMID_PRJ_CHASE_PLAY = 0x08800000;
constexpr PrmID PRMID_PRJ_TC_OFFSET = 0x08900000;
constexpr PrmID PRMID_PRJ_MMC_MODE = 0x08A00000;
constexpr PrmID PRMID_PRJ_MTC_OUT = 0x08B00000;

// Gives the keyboard focus to the offset edit, posted by the offset dialog to itself.
constexpr UINT WM_PRJ_OFFSET_FOCUS = WM_APP + 3;

// Four buttons in a row of ids, enabled and disabled with the page's other
// controls.
class CDlgDmyBtnRun {
public:
    static constexpr int COUNT = 4;
    explicit CDlgDmyBtnRun(CDlgSysParams& page);
    // Appends them to the page's bindings.
    void AddTo(CDlgSysParams& page);
    void Exchange(CDataExchange* pDX, int firstId);

    CDlgPrmCtrlXChgDmyBtn m_buttons[COUNT];
};

// A page whose initialisation is the base's and the first refresh.
class CDlgPrefProjectPage : public CDlgSysParamsTab {
public:
    using CDlgSysParamsTab::CDlgSysParamsTab;
    BOOL OnInitDialog() override;
};

class CDlgPrefProjectOpal : public CDlgPrefProjectPage {
public:
    explicit CDlgPrefProjectOpal(CDlgSysParams* owner);
    void DoDataExchange(CDataExchange* pDX) override;

    CDlgPrmCtrlXChgInt m_setup;
    CDlgDmyBtnRun m_buttons;

protected:
    DECLARE_MESSAGE_MAP()
};

class CDlgPrefProjectSync : public CDlgSysParamsTab {
public:
    explicit CDlgPrefProjectSync(CDlgSysParams* owner);
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    CDlgPrmCtrlXChgComboBox m_clockSource;
    CDlgPrmCtrlXChgPrjFreq m_sampleRate;
    CDlgPrmCtrlXChgComboBox m_tcSource;
    CDlgPrmCtrlXChgPrjFrmRate m_frameRate;
    CDlgPrmCtrlXChgTimeCode m_offset;
    CDlgPrmCtrlXChgInt m_chase;
    CDlgPrmCtrlXChgDmyBtn m_chaseButton;

protected:
    DECLARE_MESSAGE_MAP()
};

class CDlgPrefProjectMidi : public CDlgPrefProjectPage {
public:
    explicit CDlgPrefProjectMidi(CDlgSysParams* owner);
    void DoDataExchange(CDataExchange* pDX) override;

    CDlgPrmCtrlXChgInt m_mmc;
    CDlgPrmCtrlXChgInt m_mtc;
    CDlgDmyBtnRun m_buttons;

protected:
    DECLARE_MESSAGE_MAP()
};

class CDlgPrefProject : public CDlgSysParams {
public:
    static constexpr int PAGE_COUNT = 3;

    explicit CDlgPrefProject(LWindow* owner);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // Creates the page in the tab control's display area, adds its tab and
    // lists it; only page 0 is shown.
    bool AddPage(CDlgSysParams& page, UINT templateId, int index, LPCSTR name);
    CDlgSysParams* GetPage(int index);

    CTabCtrl m_tab;
    CDlgPrefProjectOpal m_opal;
    CDlgPrefProjectSync m_sync;
    CDlgPrefProjectMidi m_midi;

protected:
    afx_msg void OnTabChanged(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};

// The offset dialog: edits the time-code offset in place; OK writes it.
class CDlgPrefProjectSyncOfst : public CDlgSysParams {
public:
    explicit CDlgPrefProjectSyncOfst(LWindow* owner);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CDlgPrmCtrlXChgTimeCode m_offset;
    // Not listed: it only makes a frame-rate change refresh the dialog.
    CDlgPrmCtrlXChgPrjFrmRate m_frameRate;

protected:
    afx_msg LRESULT OnFocusOffset(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// Opens a new Project Setting over the main window; null when it could not be made.
CDlgPrefProject* ShowProjectSettings();
// The settings dialogs' menu entries.
void InstallSettingsDialogEntries();
