// The project list window: the projects on the unit's media with the loaded
// one marked; load, delete, rename and create, each through a confirmation
// and a progress dialog that follows the unit's results. Online only: it
// closes when the unit leaves the online state. UI thread only.
#pragma once

#include <vector>

#include "app/DlgMessage.h"
#include "app/DlgProgress.h"
#include "app/GenList.h"
#include "panes/LKeyManager.h"
#include "recorder/GenListManager.h"
#include "recorder/PrmBindings.h"

class CPrjTemplate;

constexpr UINT IDD_PRJLIST = 512;
constexpr int PRJLIST_CLIENT_WIDTH = 478;
constexpr int PRJLIST_CLIENT_HEIGHT = 336;
constexpr int PRJLIST_MIN_HEIGHT = 160;
constexpr LONG PRJLIST_SCROLLER_ID = 2;

// wParam the create flags, lParam the settings object (a CPrjTemplate, the receiver's).
constexpr UINT WM_PRJLIST_CREATE = WM_APP + 2;
// wParam the step (-1 confirmed: ask to save; 0 go; 1 save first and go), lParam the row.
constexpr UINT WM_PRJLIST_LOAD = WM_APP + 3;
// wParam 1, lParam the row.
constexpr UINT WM_PRJLIST_DELETE = WM_APP + 4;

constexpr LPCSTR PRJLIST_TEXT_LOAD_FAILED = "Load project failed.\t";
constexpr LPCSTR PRJLIST_TEXT_DELETE_FAILED = "Delete project failed.\t";
constexpr LPCSTR PRJLIST_TEXT_RENAME_FAILED = "Project name change failed.\t";

// Closes its window when the unit goes offline or the project list changes,
// so that a pending row never names another project.
class CWinCloserByPrjList : public CWinCloserByOffline, public CPrjListListener {
public:
    explicit CWinCloserByPrjList(LWindow* window) : CWinCloserByOffline(window), m_window(window) {}
    void OnPrjListChanged() override;

    // The list changes that the window's own request makes pass unseen.
    void SetMuted(bool muted) { m_muted = muted; }

private:
    LWindow* m_window;
    bool m_muted = false;
};

class CPanePrjListHeader : public CPaneGenListHeader {
public:
    CPanePrjListHeader(LDataStream& stream, LPane* parent);
};

class CPanePrjListBody : public CPaneGenListBody, public CPrjListListener, public LKeyHandler {
public:
    CPanePrjListBody(LDataStream& stream, LPane* parent);
    ~CPanePrjListBody() override;

    void OnCreated(LDataStream& stream) override;
    LONG GetRowCount() override;
    int GetEditColumnAt(CPoint point, LONG row) override;
    LPopupEditCtrl* CreateRowEditor(LONG row, int column, LVariString& startText) override;
    void OnPopupEditCommit(LPopupEditCtrl* editor) override;
    void PaintCell(LGraphPort* port, const CRect& cell, LONG index, bool current) override;
    void OnPrjListChanged() override;
    bool OnKeyDown(LONG& key) override;

    // The flows, as the mouse and the keys start them.
    void StartLoad(LONG row);
    void StartDelete(LONG row);
    void Rename(LONG row, LPCSTR text);

private:
    LWindow* OwnerWindow() const;

    CPrmListener m_current;
    LONG m_knownCount = -1;
    LONG m_editRow = -1;
};

class CDlgPrjList : public CDlgWithRootPane {
public:
    // Only while online: a new list under the main window, shown; else null.
    static CDlgPrjList* Open();
    // The open one, if any.
    static CDlgPrjList* GetOpen();

    explicit CDlgPrjList(LWindow* parent);
    ~CDlgPrjList() override;

    BOOL OnInitDialog() override;
    void OnPanesBuilt() override;

    CPanePrjListBody* GetBody() const;

    // The create button's flow: the create-project dialog under this window.
    void StartCreate();
    // Posts the create request to itself; the settings are this window's
    // from now on, deleted unless the request takes them.
    void PostCreate(int flags, CPrjTemplate* settings);

    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg LRESULT OnPrjListCreate(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrjListLoad(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrjListDelete(WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::vector<CPrjTemplate*> m_pendingSettings;
};

// ---- progress dialogs of the list's operations ----

class CDlgProgressPrjLoad : public CDlgProgressPrjCtrl {
public:
    CDlgProgressPrjLoad(LWindow* parent, LONG row, int option);
    BOOL OnInitDialog() override;

private:
    LONG m_row;
    int m_option;
};

class CDlgProgressPrjDelete : public CDlgProgressPrjCtrl {
public:
    CDlgProgressPrjDelete(LWindow* parent, LONG row);
    BOOL OnInitDialog() override;

private:
    LONG m_row;
};

class CDlgProgressPrjName : public CDlgProgressPrjCtrl {
public:
    CDlgProgressPrjName(LWindow* parent, LONG row, LPCSTR name, int option);
    BOOL OnInitDialog() override;

private:
    LONG m_row;
    LVariString m_name;
    int m_option;
};
