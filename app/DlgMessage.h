// The program's own small boxes on one template: questions whose OK posts a
// prepared message (load, save first, delete, and plain ones), the plain
// notice, and the boxes of the unit's alerts, one per source and code.
// Modeless, self-deleting; the owner and the main window are disabled while
// one is up. UI thread only.
#pragma once

#include "foundation/LObjLinker.h"
#include "foundation/LPeriodical.h"
#include "foundation/LVariString.h"
#include "panes/LWindow.h"
#include "recorder/OnlineManager.h"

constexpr UINT IDD_MESSAGE_BOX = 515;
constexpr int IDC_MSGBOX_LINE1 = 1070;
constexpr int IDC_MSGBOX_LINE2 = 1071;
constexpr int IDC_MSGBOX_BUTTON3 = 1072;
constexpr int IDC_MSGBOX_ICON = 1073;

// Closes its window when the online state changes to anything but online.
class CWinCloserByOffline : public LWindowCloser, public COnlineStateListener {
public:
    explicit CWinCloserByOffline(LWindow* window) : m_window(window) {}
    void OnOnlineStateChanged() override;

private:
    LWindow* m_window;
};

// What a box posts when it is answered; nothing without a window.
struct CDlgPendingAction {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;

    void Set(CWnd* wnd, UINT msg, WPARAM w, LPARAM l);
    // Posts and forgets the action.
    void TakeAndPost();
};

class CDlgConfirm : public LFrameDialog {
public:
    explicit CDlgConfirm(LWindow* parent);

    // A new closer by offline, replacing the one attached before.
    void AttachOfflineCloser();

    // Makes the static as large as its text (never smaller) and grows the
    // box by as much; the growth downward.
    int FitStaticToText(CWnd* control);
    // The window grows right and down; the buttons move along.
    void GrowBox(int dx, int dy);
    void LayoutButtons();

    LVariString m_caption;
    LVariString m_line1Text;
    LVariString m_line2Text;
    LVariString m_button1Text{"OK"};
    LVariString m_button2Text{"Cancel"};
    LVariString m_button3Text;
    CDlgPendingAction m_action;
    CDlgPendingAction m_action2;

    LDialogItemStatic m_iconCtrl;
    LDialogItemStatic m_line1;
    LDialogItemStatic m_line2;
    LDialogItemButton m_button1;
    LDialogItemButton m_button2;
    LDialogItemButton m_button3;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDontSave();

protected:
    DECLARE_MESSAGE_MAP()
};

class CDlgConfirmLoad : public CDlgConfirm {
public:
    // name null: "load ?". OK posts (message, 0 reloading / -1 loading, lParam).
    CDlgConfirmLoad(bool reload, LPCSTR name, LWindow* parent, UINT message, LPARAM lParam);
};

// Save (1), Don't Save (0), Cancel (nothing).
class CDlgConfirmSave : public CDlgConfirm {
public:
    CDlgConfirmSave(LWindow* parent, UINT message, LPARAM lParam);

    // Shows the box when the loaded project has edits; otherwise posts the
    // Don't Save answer at once and deletes the box unshown.
    static void ShowIfEdited(CDlgConfirmSave* box);
};

class CDlgConfirmSavePrj : public CDlgConfirmSave {
public:
    CDlgConfirmSavePrj(LWindow* parent, UINT message, LPARAM lParam);
};

class CDlgConfirmSaveSong : public CDlgConfirmSave {
public:
    CDlgConfirmSaveSong(LWindow* parent, UINT message, LPARAM lParam);
};

class CDlgConfirmDelete : public CDlgConfirm {
public:
    // name null: "Delete?". OK posts (message, 1, lParam).
    CDlgConfirmDelete(LPCSTR name, LWindow* parent, UINT message, LPARAM lParam);
};

class CDlgErrMessage;

// Cascades a new box away from the open ones with the same top-left corner.
class CDlgErrPosMemorizer : public LWinRectMemorizer {
public:
    explicit CDlgErrPosMemorizer(CDlgErrMessage* box) : m_box(box) {}
    bool Restore(CWnd* wnd) override;

private:
    CDlgErrMessage* m_box;
};

// The boxes of the unit's alerts and the base of the plain notice: one line,
// OK only, an icon by message-box style, posting nothing.
class CDlgErrMessage : public CDlgConfirm, public LObjLinker<CDlgErrMessage>, public LHMIPeriodical {
public:
    // An alert's box under the main window; the subclass fills the text.
    CDlgErrMessage(int source, int code);
    // A box with the text under the parent (null: the main window).
    CDlgErrMessage(LWindow* parent, LPCSTR text);
    ~CDlgErrMessage() override;

    // The first open box of the source and code; null when none.
    static CDlgErrMessage* FindOpen(int code, int source);
    // Raises the open box of the alert, or opens one; the box or null.
    static CDlgErrMessage* ShowAlert(int code, int source);
    // Closes the open box of the alert, if any.
    static void WithdrawAlert(int code, int source);
    static LObjLinkerAnchor& OpenList();

    BOOL OnInitDialog() override;
    void OnPanesBuilt() override;
    void OnPeriodical() override;

    int GetSource() const { return m_source; }
    int GetCode() const { return m_code; }
    int GetIconStyle() const { return m_iconStyle; }
    int GetAutoCloseTime() const { return m_autoCloseTime; }

protected:
    int m_source;
    int m_code;
    int m_iconStyle = 16;
    int m_autoCloseTime = 0;
    CDlgErrPosMemorizer m_posMemorizer{this};
};

class CDlgErrMessageRCDR : public CDlgErrMessage {
public:
    explicit CDlgErrMessageRCDR(int code);
};

class CDlgErrMessageOPAL : public CDlgErrMessage {
public:
    CDlgErrMessageOPAL(int code, int source);
};

class CDlgErrMessageInternal : public CDlgErrMessage {
public:
    explicit CDlgErrMessageInternal(int code);
};

// The plain notice: stays open when the unit goes offline.
class CDlgStdMessage : public CDlgErrMessage {
public:
    // style: a message-box icon style; 0 or another value keeps icon 128.
    CDlgStdMessage(LWindow* parent, UINT style, LPCSTR text);
};

// The program's main window, else the application's (tests): the parent of
// alert boxes and the processing popup.
LWindow* AppMainWindow();

// The plain notice over a window (null: the main window), shown.
void ShowStdMessageBox(CWnd* parent, LPCSTR text, UINT style);

// The program's entry points for these boxes (the confirmation, the notice,
// the alerts, the unsupported-character box).
void InstallMessageBoxEntries();
