// The program's application object: starts and stops the program in a fixed
// order, carries the menu's command map with its enabling rules and keeps the
// meter preferences in the INI file. Also the five window fonts and the two
// main-window preference records, which last for the run only.
#pragma once

#include "foundation/LAppPreference.h"
#include "foundation/LVariString.h"
#include "panes/LImageData.h"
#include "panes/LTextFont.h"
#include "panes/LWindow.h"
#include "platform/afxwin_app.h"

constexpr LPCSTR APP_INI_FILE_NAME = "Corvane Ostrel Helm.INI";
constexpr LPCSTR APP_SAVE_PREF_MUTEX = "Ostrel Helm : Save Preference";

class COstrelHelmApp : public CWinApp {
public:
    COstrelHelmApp();
    ~COstrelHelmApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    bool ReadPeakHold() const;
    void LoadPreferences();
    void SavePreferences();

    LVariString& GetTemplatePath() { return m_templatePath; }

    afx_msg void OnLoadTemplate();
    afx_msg void OnSaveTemplate();
    afx_msg void OnExportTrackName();
    afx_msg void OnProjectSettings();
    afx_msg void OnMonitorSettings();
    afx_msg void OnMeterSettings();
    afx_msg void OnInitialize();
    afx_msg void OnMarker();
    afx_msg void OnAutoMap();
    afx_msg void OnAppAbout();
    afx_msg void OnOnlineOffline();
    afx_msg void OnUpdateOnline(CCmdUI* ui);
    afx_msg void OnUpdateNeedOnline(CCmdUI* ui);
    afx_msg void OnUpdateInitialize(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    LGDIPlus m_gdiPlus;
    LVariString m_templatePath;
};

// The INI path: the user's application-data folder and APP_INI_FILE_NAME.
LVariString AppIniPath();

// Auto Map's question.
constexpr LPCSTR AUTO_MAP_TEXT_1 = "Are you sure you want to execute Auto Map?";
constexpr LPCSTR AUTO_MAP_TEXT_2 = "This function automatically sets track input/output,\naccording to the connected Opal devices.";
constexpr LPCSTR AUTO_MAP_OK_TEXT = "Execute";

// Window fonts: the same character height on every screen.
extern LTextFontWin WinFontArial10;
extern LTextFontWin WinFontArial11;
extern LTextFontWin WinFontArial12;
extern LTextFontWin WinFontArial16;
extern LTextFontWin WinFontTahoma10;

// Main-window records, for the run only (never loaded or saved).
class CWinAppPrefMainFrmRect : public LAppPreferenceWinRect, public LWinRectMemorizer {
public:
    CWinAppPrefMainFrmRect() : LAppPreferenceWinRect("Rect") {}
    LPCSTR GetSection() const override { return "Main Window"; }
};
class CWinAppPrefMainFrmSplit : public LAppPreferenceInt {
public:
    CWinAppPrefMainFrmSplit() : LAppPreferenceInt("Split", 0) {}
    LPCSTR GetSection() const override { return "Main Window"; }
};
extern CWinAppPrefMainFrmRect MainFrmRectPref;
extern CWinAppPrefMainFrmSplit MainFrmSplitPref;
