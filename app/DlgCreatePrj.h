// A new project on the unit: the create dialog takes the name, the sampling
// frequency and how the new project's tracks are filled (initialised, copied
// or from a template file), asks whether to save the current project first
// and hands the request to the project list window, whose progress dialog
// makes the unit create the project and then applies the template. UI thread.
#pragma once

#include <memory>

#include "app/DlgProgress.h"
#include "app/DlgSettings.h"
#include "panes/LWindow.h"

class CPrjTemplate;
class CDlgPrjList;

constexpr UINT IDD_CREATE_PRJ = 513;
constexpr int IDC_CREATE_NAME = 1052;
constexpr int IDC_CREATE_FREQ = 1053;
constexpr int IDC_CREATE_INIT = 1054;
constexpr int IDC_CREATE_COPY = 1055;
constexpr int IDC_CREATE_TEMPLATE = 1056;
constexpr int IDC_CREATE_PATH = 1057;
constexpr int IDC_CREATE_SELECT = 1058;
// To the dialog itself: wParam 1 save the current project first, 0 not.
constexpr UINT WM_CREATE_PRJ_GO = WM_APP + 2;

constexpr LPCSTR CREATE_TEXT_FAILED = "Create project failed.\t";

// Create flags: save the current project first, copy its track parameters.
constexpr int CREATE_FLAG_SAVE = 1;
constexpr int CREATE_FLAG_COPY = 2;

enum { CREATE_MODE_INIT = 0, CREATE_MODE_COPY = 1, CREATE_MODE_TEMPLATE = 2 };

class CDlgCreateNewPrj : public LFrameDialog {
public:
    explicit CDlgCreateNewPrj(LWindow* parent);
    ~CDlgCreateNewPrj() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Create: the save question first; the dialog stays until it is answered.
    void OnOK() override;

    afx_msg void OnModeChanged(UINT id);
    afx_msg void OnSelectTemplate();
    afx_msg LRESULT OnCreate(WPARAM wParam, LPARAM lParam);

    int GetMode() const { return m_mode; }

    CEdit m_name;
    CDlgPrmCtrlXChgCbPrjFreq m_freq;
    CEdit m_path;
    CButton m_select;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void EnableByMode();

    int m_mode = CREATE_MODE_COPY;
    // Cleared when the dialog goes: a nested file dialog may outlive it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Sends the create request and applies the settings once the unit made the project.
class CDlgProgressNewPrj : public CDlgProgressPrjCtrl {
public:
    CDlgProgressNewPrj(LWindow* parent, int flags);
    ~CDlgProgressNewPrj() override;

    // Owned from now on.
    void TakeSettings(CPrjTemplate* settings);
    CPrjTemplate* GetSettings() const { return m_settings; }
    int GetFlags() const { return m_flags; }

    BOOL OnInitDialog() override;
    void Finish(int code) override;

    afx_msg void OnOfflineApplying();

protected:
    DECLARE_MESSAGE_MAP()

private:
    CPrjTemplate* m_settings = nullptr;
    int m_flags;
};
