/*
 * One dialog, CDlgConfirm, serves as question, alert and plain notice, sizing itself to its texts.
 * Constructors and callers fill in texts and actions first, and OnInitDialog lays the box out from
 * them, so they must be set before CreateAndShow. The boxes are modeless: an answer comes back as
 * a posted message held in a CDlgPendingAction, not as a return value. Alerts also join a shared
 * list of open boxes, which serves to avoid duplicates, to withdraw an alert and to stagger
 * positions.
 */
#include "app/DlgMessage.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/AppEntries.h"
#include "app/DlgProgress.h"
#include "app/MainFrame.h"
#include "platform/app_resource.h"
#include "recorder/PrmBindings.h"
#include "recorder/RcdrOnlineState.h"

namespace {

constexpr DWORD kStaticLine = WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX;
const PlatformDlgItem kMessageBoxItems[] = {
    {WC_STATICA, IDC_MSGBOX_ICON, "#128", WS_VISIBLE | SS_ICON, 0, 12, 12, 20, 20},
    {WC_STATICA, IDC_MSGBOX_LINE1, "title", kStaticLine, 0, 48, 6, 120, 12},
    {WC_STATICA, IDC_MSGBOX_LINE2, "msg", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 48, 24, 120, 8},
    {WC_BUTTONA, IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 48, 30, 50, 14},
    {WC_BUTTONA, IDC_MSGBOX_BUTTON3, "", WS_TABSTOP | BS_PUSHBUTTON, 0, 78, 30, 50, 14},
    {WC_BUTTONA, IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 120, 30, 50, 14},
};
const PlatformDialogResource kMessageBoxTemplate({IDD_MESSAGE_BOX, "Ostrel Helm", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                                  178, 53, kMessageBoxItems,
                                                  static_cast<int>(std::size(kMessageBoxItems))});

// A control's rectangle in its dialog's client coordinates.
CRect ClientRectOf(CWnd* control, CWnd* dialog)
{
    CRect rect;
    control->GetWindowRect(&rect);
    dialog->ScreenToClient(&rect);
    return rect;
}

bool HasText(const LVariString& text) { return text.GetLength() > 0; }

// Takes the icon bits of a MessageBox style, so 48 is MB_ICONEXCLAMATION. The icons are shared
// system ones and must not be destroyed. Null tells the caller to keep the template's icon.
HICON IconOfStyle(int style)
{
    switch (style) {
    case 16:
        return ::LoadIcon(nullptr, IDI_HAND);
    case 32:
        return ::LoadIcon(nullptr, IDI_QUESTION);
    case 48:
        return ::LoadIcon(nullptr, IDI_EXCLAMATION);
    case 64:
        return ::LoadIcon(nullptr, IDI_ASTERISK);
    default:
        return nullptr;
    }
}

}  // namespace

// Falls back to MFC's main window when there is no main frame. The result can be null, so callers
// have to check it.
LWindow* AppMainWindow()
{
    if (CMainFrame* main = GetMainFrame())
        return main;
    return dynamic_cast<LWindow*>(AfxGetMainWnd());
}

// ---------------------------------------------------------------- closer and actions

void CWinCloserByOffline::OnOnlineStateChanged()
{
    // Closing the window deletes this closer: nothing may follow.
    if (GetRcdrOnlineState() != ONLINE_ONLINE && m_window)
        m_window->Close();
}

// Keeps the window handle and not the object, so a receiver destroyed before the answer makes the
// post fail instead of leaving a dangling pointer. A null window means that nothing will be
// posted.
void CDlgPendingAction::Set(CWnd* wnd, UINT msg, WPARAM w, LPARAM l)
{
    window = wnd ? wnd->GetSafeHwnd() : nullptr;
    message = msg;
    wParam = w;
    lParam = l;
}

// The action is cleared before posting, so the same object delivers its message at most once.
void CDlgPendingAction::TakeAndPost()
{
    const CDlgPendingAction taken = *this;
    *this = CDlgPendingAction{};
    if (taken.window)
        ::PostMessage(taken.window, taken.message, taken.wParam, taken.lParam);
}

// ---------------------------------------------------------------- confirmation box

BEGIN_MESSAGE_MAP(CDlgConfirm, LFrameDialog)
    ON_BN_CLICKED(IDC_MSGBOX_BUTTON3, OnDontSave)
END_MESSAGE_MAP()

CDlgConfirm::CDlgConfirm(LWindow* parent) : LFrameDialog(IDD_MESSAGE_BOX, parent)
{
    AttachOfflineCloser();
}

// The base constructor installs this for the whole family of boxes; CDlgStdMessage takes it off
// again.
void CDlgConfirm::AttachOfflineCloser() { SetCloser(new CWinCloserByOffline(this)); }

void CDlgConfirm::DoDataExchange(CDataExchange* pDX)
{
    LFrameDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MSGBOX_ICON, m_iconCtrl);
    DDX_Control(pDX, IDC_MSGBOX_LINE1, m_line1);
    DDX_Control(pDX, IDC_MSGBOX_LINE2, m_line2);
    DDX_Control(pDX, IDOK, m_button1);
    DDX_Control(pDX, IDCANCEL, m_button2);
    DDX_Control(pDX, IDC_MSGBOX_BUTTON3, m_button3);
}

BOOL CDlgConfirm::OnInitDialog()
{
    LFrameDialog::OnInitDialog();
    if (HasText(m_caption))
        SetWindowText(m_caption.GetText());

    m_line1.SetWindowText(m_line1Text.GetText());
    const int dy1 = FitStaticToText(&m_line1);

    m_line2.SetWindowText(m_line2Text.GetText());
    if (HasText(m_line2Text)) {
        m_line2.ShowWindow(SW_SHOW);
        const CRect line1 = ClientRectOf(&m_line1, this);
        CRect line2 = ClientRectOf(&m_line2, this);
        line2.OffsetRect(0, dy1);
        line2.right = line2.left + line1.Width();
        m_line2.MoveWindow(&line2, FALSE);
        GrowBox(0, line2.Height() + 10);
        FitStaticToText(&m_line2);
    } else {
        m_line2.ShowWindow(SW_HIDE);
    }

    m_button1.SetWindowText(m_button1Text.GetText());
    m_button1.ShowWindow(SW_SHOW);
    m_button2.SetWindowText(m_button2Text.GetText());
    m_button2.ShowWindow(HasText(m_button2Text) ? SW_SHOW : SW_HIDE);
    m_button3.SetWindowText(m_button3Text.GetText());
    m_button3.ShowWindow(HasText(m_button3Text) ? SW_SHOW : SW_HIDE);
    LayoutButtons();
    return TRUE;
}

// Grows the control and the box by the same amount and never shrinks either. A 180 by 20 control
// whose text needs 230 by 34 grows by 50 and 14. The height growth is returned so the caller can
// move what lies below.
int CDlgConfirm::FitStaticToText(CWnd* control)
{
    const CSize extent = LGetWindowTextExtent(control);
    CRect rect;
    control->GetWindowRect(&rect);
    const int dx = std::max(0, static_cast<int>(extent.cx) - rect.Width());
    const int dy = std::max(0, static_cast<int>(extent.cy) - rect.Height());
    if (dx != 0 || dy != 0) {
        LSetWindowSize(CSize(rect.Width() + dx, rect.Height() + dy), control);
        GrowBox(dx, dy);
    }
    return dy;
}

void CDlgConfirm::GrowBox(int dx, int dy)
{
    CRect rect;
    GetWindowRect(&rect);
    SetWindowPos(nullptr, 0, 0, rect.Width() + dx, rect.Height() + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // The buttons move along with the bottom right corner. LayoutButtons sets their final x later,
    // but their y comes from here.
    for (CWnd* button : {static_cast<CWnd*>(&m_button1), static_cast<CWnd*>(&m_button2), static_cast<CWnd*>(&m_button3)})
        LOffsetWindow(button, dx, dy);
}

// Places the buttons that have text, in the order first, third, second, so a save question reads
// Save, Don't Save, Cancel. The array is packed, so the cases below depend on the count and not on
// which buttons are present.
void CDlgConfirm::LayoutButtons()
{
    CWnd* buttons[3];
    int count = 0;
    if (HasText(m_button1Text))
        buttons[count++] = &m_button1;
    if (HasText(m_button3Text))
        buttons[count++] = &m_button3;
    if (HasText(m_button2Text))
        buttons[count++] = &m_button2;
    if (count == 0)
        return;

    const CRect line = ClientRectOf(&m_line1, this);
    const int half = line.Width() / 2;
    CRect window;
    GetWindowRect(&window);
    CRect rects[3];
    for (int i = 0; i < count; ++i)
        rects[i] = ClientRectOf(buttons[i], this);
    const int y = rects[0].top;
    int xs[3] = {};
    if (count == 1) {
        // The window's width with the client's x, as the box always did.
        xs[0] = window.Width() / 2 - rects[0].Width() / 2 + 20;
        LSetWindowPos(CPoint(xs[0], rects[0].top), buttons[0]);
    } else {
        const int w0 = rects[0].Width();
        const int w1 = rects[1].Width();
        if (count == 2) {
            const int offset = std::max(0, half - (w0 + w1 + 20) / 2);
            xs[0] = line.left + offset;
            xs[1] = line.left + offset + w0 + 20;
        } else {
            const int w2 = rects[2].Width();
            // Two gaps of 16 make the 32. If the row is wider than the line, the offset stops at 0
            // and the row starts at the line's left edge: with a line of 200 and buttons of 75,
            // they stand at 0, 91 and 182.
            const int offset = std::max(0, half - (w0 + w1 + w2 + 32) / 2);
            xs[0] = line.left + offset;
            xs[1] = xs[0] + w0 + 16;
            xs[2] = xs[0] + w0 + w1 + 32;
        }
        for (int i = 0; i < count; ++i)
            LSetWindowPos(CPoint(xs[i], y), buttons[i]);
    }
    // A button row wider than the text can reach past the window, so the window is widened to
    // leave 20 beyond the last button.
    const CRect last = ClientRectOf(buttons[count - 1], this);
    if (window.Width() < last.right + 20)
        SetWindowPos(nullptr, 0, 0, last.right + 20, window.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void CDlgConfirm::OnOK()
{
    // Posted after the close request, so the receiver runs once the box is gone.
    CDlgPendingAction action = m_action;
    // Both members are emptied, so a second click while the box is closing posts nothing. Cancel
    // does not come through here, and its answer is silence.
    m_action = CDlgPendingAction{};
    m_action2 = CDlgPendingAction{};
    LFrameDialog::OnOK();
    action.TakeAndPost();
}

// Closes the same way as OnOK but delivers the second action. A box that set none has no window in
// it, and nothing is posted.
void CDlgConfirm::OnDontSave()
{
    CDlgPendingAction action = m_action2;
    m_action = CDlgPendingAction{};
    m_action2 = CDlgPendingAction{};
    LFrameDialog::OnOK();
    action.TakeAndPost();
}

// ---------------------------------------------------------------- the questions

namespace {

// The window that receives the answers. Without a parent it is null, and the box then closes
// without telling anyone.
CWnd* ParentWnd(LWindow* parent) { return parent ? parent->GetOwnerWnd() : nullptr; }

}  // namespace

// The receiver tells the two requests apart by wParam: 0 for a reload, -1 for a load. lParam is
// handed through unchanged.
CDlgConfirmLoad::CDlgConfirmLoad(bool reload, LPCSTR name, LWindow* parent, UINT message, LPARAM lParam)
    : CDlgConfirm(parent)
{
    if (name)
        m_line1Text.Format("Do you want to %s \"%s\" ?", reload ? "reload" : "load", name);
    else
        m_line1Text = "load ?";
    m_action.Set(ParentWnd(parent), message, reload ? 0 : static_cast<WPARAM>(-1), lParam);
}

// Both answers use the same message and differ in wParam: 1 to save, 0 to go on without saving.
// Cancel posts nothing, so the receiver must not wait for a reply.
CDlgConfirmSave::CDlgConfirmSave(LWindow* parent, UINT message, LPARAM lParam) : CDlgConfirm(parent)
{
    m_button1Text = "Save";
    m_button3Text = "Don't Save";
    m_action.Set(ParentWnd(parent), message, 1, lParam);
    m_action2.Set(ParentWnd(parent), message, 0, lParam);
}

// Takes over the box. If nothing was edited, the box is deleted unshown and its "Don't Save"
// answer is posted, so the caller handles both cases in its one message handler. The caller must
// not touch the box afterwards.
void CDlgConfirmSave::ShowIfEdited(CDlgConfirmSave* box)
{
    if (!box)
        return;
    CPrmListenerEditFlag flag;
    flag.SetPrms();
    if (flag.GetValue() != 0) {
        box->CreateAndShow();
        return;
    }
    // Copied out first because the next line destroys the box that holds it.
    CDlgPendingAction answer = box->m_action2;
    delete box;
    answer.TakeAndPost();
}

CDlgConfirmSavePrj::CDlgConfirmSavePrj(LWindow* parent, UINT message, LPARAM lParam)
    : CDlgConfirmSave(parent, message, lParam)
{
    m_line1Text.Format("Do you want to save current %s?", "project");
}

CDlgConfirmSaveSong::CDlgConfirmSaveSong(LWindow* parent, UINT message, LPARAM lParam)
    : CDlgConfirmSave(parent, message, lParam)
{
    m_line1Text.Format("Do you want to save current %s?", "song");
}

CDlgConfirmDelete::CDlgConfirmDelete(LPCSTR name, LWindow* parent, UINT message, LPARAM lParam)
    : CDlgConfirm(parent)
{
    if (name)
        m_line1Text.Format("Do you want to delete \"%s\"?", name);
    else
        m_line1Text = "Delete?";
    m_button1Text = "OK";
    // Only agreement is reported, with wParam 1; a cancelled delete sends nothing.
    m_action.Set(ParentWnd(parent), message, 1, lParam);
}

// ---------------------------------------------------------------- alert boxes

LObjLinkerAnchor& CDlgErrMessage::OpenList()
{
    // Created at first use, so it exists before the first box links itself in.
    static LObjLinkerAnchor list;
    return list;
}

CDlgErrMessage::CDlgErrMessage(int source, int code) : CDlgConfirm(AppMainWindow()), m_source(source), m_code(code)
{
    // An empty text hides the Cancel button, leaving an alert with OK alone.
    m_button2Text = "";
    OpenList().AddTail(static_cast<LObjLinker<CDlgErrMessage>*>(this));
}

CDlgErrMessage::CDlgErrMessage(LWindow* parent, LPCSTR text)
    : CDlgConfirm(parent ? parent : AppMainWindow()), m_source(-1), m_code(0)
{
    // A null text becomes an empty line. Source -1 marks a plain notice, which ShowAlert and
    // WithdrawAlert cannot match because they accept sources 0 to 6 only.
    m_line1Text = text ? text : "";
    m_button2Text = "";
    OpenList().AddTail(static_cast<LObjLinker<CDlgErrMessage>*>(this));
}

CDlgErrMessage::~CDlgErrMessage()
{
    // Must happen before the box is gone, or the searches over the open list would run into a dead
    // node.
    OpenList().Remove(static_cast<LObjLinker<CDlgErrMessage>*>(this));
}

// The list itself holds the walk position, so no other walk over it may start inside this loop.
CDlgErrMessage* CDlgErrMessage::FindOpen(int code, int source)
{
    LObjLinkerAnchor& list = OpenList();
    for (LObjLinkerNode* p = list.WalkFirst(); p; p = list.WalkNext()) {
        CDlgErrMessage* box = LObjLinker<CDlgErrMessage>::FromNode(p);
        if (box->m_source == source && box->m_code == code)
            return box;
    }
    return nullptr;
}

// Shows at most one box for a pair of code and source; a repeated alert raises the open one.
// Sources 1 to 4 share one class, and source 5 drives the processing manager instead of a box. The
// result is null when no box is shown.
CDlgErrMessage* CDlgErrMessage::ShowAlert(int code, int source)
{
    // Sources outside the table never match a plain notice (source -1).
    if (static_cast<unsigned>(source) > 6)
        return nullptr;
    if (CDlgErrMessage* open = FindOpen(code, source)) {
        open->BringWindowToTop();
        return open;
    }
    CDlgErrMessage* box = nullptr;
    if (source == 0)
        box = new CDlgErrMessageRCDR(code);
    else if (source <= 4)
        box = new CDlgErrMessageOPAL(code, source);
    else if (source == 6)
        box = new CDlgErrMessageInternal(code);
    else {
        // Source 5: the unit's processing notices, no box.
        if (code == 0)
            GetProcessingManager().OnStart();
        else if (code == 1)
            GetProcessingManager().OnEnd();
        return nullptr;
    }
    if (!HasText(box->m_line1Text)) {
        delete box;
        return nullptr;
    }
    return static_cast<CDlgErrMessage*>(box->CreateAndShow());
}

// Closes the box if it is still open. An alert the user has already dismissed is not found, and
// nothing happens.
void CDlgErrMessage::WithdrawAlert(int code, int source)
{
    if (static_cast<unsigned>(source) > 6)
        return;
    if (CDlgErrMessage* open = FindOpen(code, source))
        open->Close();
}

BOOL CDlgErrMessage::OnInitDialog()
{
    CDlgConfirm::OnInitDialog();
    if (HICON icon = IconOfStyle(m_iconStyle))
        m_iconCtrl.SetIcon(icon);
    // An auto-close time of 0 means that the box waits for the user.
    if (m_autoCloseTime != 0) {
        SetInterval(m_autoCloseTime);
        ArmPeriodical();
    }
    return TRUE;
}

void CDlgErrMessage::OnPeriodical()
{
    // Stops the timer before closing, so that it cannot fire again while the box goes away.
    PausePeriodical();
    Close();
}

// Centres the box first and only then lets the memorizer shift it, because Restore starts from the
// place where the box stands.
void CDlgErrMessage::OnPanesBuilt()
{
    LWindow::OnPanesBuilt();
    CRect rect;
    CalcCenteredRect(rect);
    MoveWindow(&rect, TRUE);
    SetMemorizer(&m_posMemorizer);
    m_posMemorizer.Restore(this);
}

// Moves the box 20 right and down for as long as another open box has the same top left corner.
// With boxes at 100,100 and 120,120, one centred at 100,100 ends at 140,140. The walk restarts
// after a shift, since the new place may be taken by a box already passed; it ends because the
// shifts go one way and the boxes are finite.
bool CDlgErrPosMemorizer::Restore(CWnd* wnd)
{
    CRect rect;
    wnd->GetClientRect(&rect);
    wnd->ClientToScreen(&rect);
    LObjLinkerAnchor& list = CDlgErrMessage::OpenList();
    bool moved = true;
    while (moved) {
        moved = false;
        for (LObjLinkerNode* p = list.WalkFirst(); p; p = list.WalkNext()) {
            CDlgErrMessage* other = LObjLinker<CDlgErrMessage>::FromNode(p);
            // The box itself and boxes not made yet take no place.
            if (other == m_box || !::IsWindow(other->GetSafeHwnd()))
                continue;
            CRect client;
            other->GetClientRect(&client);
            other->ClientToScreen(&client);
            if (client.left == rect.left && client.top == rect.top) {
                rect.OffsetRect(20, 20);
                moved = true;
                break;
            }
        }
    }
    // Clamped after the shifting, so a long cascade does not leave the work area.
    ClampToWorkArea(rect);
    m_rect = rect;
    return LWinRectMemorizer::Restore(wnd);
}

CDlgErrMessageRCDR::CDlgErrMessageRCDR(int code) : CDlgErrMessage(0, code)
{
    static const char* const kTexts[] = {
        nullptr,
        nullptr,
        "Media is busy.",
        "Media is full.",
        "No projects.",
        "No record tracks.",
        "No songs.",
        "Cannot lock external clock. (Unlock)",
        "Cannot lock external clock. (No signal)",
        "Cannot operate the EXTERNAL STORAGE.",
        "Can not record/play this REMOVABLE STORAGE.\n(Unsupported cluster size)",
        "Read error.",
        "Cannot split.",
    };
    if (code >= 0 && code < static_cast<int>(std::size(kTexts)) && kTexts[code])
        m_line1Text = kTexts[code];
    // The notices "No projects.", "No record tracks." and "No songs." go away by themselves.
    if (code >= 4 && code <= 6)
        m_autoCloseTime = 2000;
}

CDlgErrMessageOPAL::CDlgErrMessageOPAL(int code, int source) : CDlgErrMessage(source, code)
{
    static const char* const kTexts[] = {
        "Fan stop.", "Temperature high.", "Sampling frequency mismatch.", "Link down.", "Link down while recording.",
        "Bad connection.",
    };
    // The source becomes a letter, 1 to 4 giving A to D: source 2 with code 3 reads "Opal B Link
    // down."
    if (code >= 0 && code < static_cast<int>(std::size(kTexts)))
        m_line1Text.Format("Opal %c %s", static_cast<char>(64 + source), kTexts[code]);
}

CDlgErrMessageInternal::CDlgErrMessageInternal(int code) : CDlgErrMessage(6, code)
{
    static const char* const kTexts[] = {
        "Internal fan has stopped.",      "SUB: Internal data rx error.",  "MAIN: Internal data rx error.",
        "SUB: Internal sci data error.", "MAIN: Internal sci data error.",
    };
    // A code outside the table leaves the line empty, so ShowAlert shows nothing for it.
    if (code >= 0 && code < static_cast<int>(std::size(kTexts)))
        m_line1Text = kTexts[code];
}

// ---------------------------------------------------------------- the notice

CDlgStdMessage::CDlgStdMessage(LWindow* parent, UINT style, LPCSTR text) : CDlgErrMessage(parent, text)
{
    m_caption = "";
    // Keeps just the icon bits of the MessageBox style, the form IconOfStyle expects; button bits
    // in the style have no effect.
    m_iconStyle = static_cast<int>(style & 0x70);
    // A notice stays when the unit goes offline.
    SetCloser(nullptr);
}

void ShowStdMessageBox(CWnd* parent, LPCSTR text, UINT style)
{
    // If the parent is null or not an LWindow, the cast gives null and the box falls back to the
    // main window.
    auto* box = new CDlgStdMessage(dynamic_cast<LWindow*>(parent), style, text);
    box->CreateAndShow();
}

void InstallMessageBoxEntries()
{
    AppUiEntries& entries = AppEntries();
    entries.showStdMessage = [](CWnd* parent, LPCSTR text, UINT style) { ShowStdMessageBox(parent, text, style); };
    entries.confirm = [](LPCSTR line1, LPCSTR line2, LPCSTR okText, UINT message, WPARAM wParam, LPARAM lParam) {
        LWindow* main = AppMainWindow();
        auto* box = new CDlgConfirm(main);
        box->m_line1Text = line1 ? line1 : "";
        box->m_line2Text = line2 ? line2 : "";
        // Without a text of its own, the first button keeps the label it already has.
        if (okText)
            box->m_button1Text = okText;
        // Only the first action is set, so the caller hears of OK and of nothing else. Without a
        // main window the answer has no receiver.
        box->m_action.Set(main ? main->GetOwnerWnd() : nullptr, message, wParam, lParam);
        box->CreateAndShow();
    };
    entries.unsupportedChar = [](CWnd* owner, LPCSTR text) {
        // Unlike the standard notice above, this box keeps the offline closer and disappears when
        // the unit goes offline.
        auto* box = new CDlgErrMessage(dynamic_cast<LWindow*>(owner), text);
        box->CreateAndShow();
    };
    entries.showAlert = [](int code, int source) { CDlgErrMessage::ShowAlert(code, source); };
    entries.withdrawAlert = [](int code, int source) { CDlgErrMessage::WithdrawAlert(code, source); };
}
