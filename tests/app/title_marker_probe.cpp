/*
 * Drives the application's live windows for tests: it finds panes and dialogs by their C++ type,
 * reads their text or state, and feeds them synthetic mouse, key and clock input. Searches start
 * at the main frame or at the open marker dialog, and no pointer is kept between calls, so every
 * call sees the windows as they are at that moment. Helpers that send input then pump events, so a
 * caller can read the outcome straight afterwards. When the main frame, dialog or pane is absent,
 * text readers give "(none)" and actions do nothing.
 */
#include "tests/app/title_marker_probe.h"

#include <functional>

#include "app/DlgInitAbout.h"
#include "app/DlgMarker.h"
#include "app/DlgProgress.h"
#include "app/MainFrame.h"
#include "app/TimeBar.h"
#include "app/TitlePanes.h"
#include "app/TransportBar.h"
#include "panes/LPaneRoot.h"
#include "panes/LPopupEditCtrl.h"
#include "platform/app_resource.h"
#include "platform/gui.h"
#include "platform/testclock.h"
#include "platform/wndtest.h"
#include "tests/platform/gui/app_test_util.h"

namespace apptest {

namespace {

// Depth-first search that tests a pane before its children, so the outermost match comes first and
// earlier siblings win. The cast also accepts classes derived from T. A null pane gives null,
// which lets callers pass a root pane without checking it.
template <class T>
T* Find(LPane* pane)
{
    if (!pane)
        return nullptr;
    if (auto* t = dynamic_cast<T*>(pane))
        return t;
    for (LPane* child = pane->GetFirstChild(); child; child = child->GetNextSibling())
        if (T* t = Find<T>(child))
            return t;
    return nullptr;
}

template <class T>
T* InMain()
{
    CMainFrame* main = GetMainFrame();
    return main ? Find<T>(main->GetRootPaneWnd()) : nullptr;
}

// T only has to offer GetItemText. A missing pane gives "(none)", which keeps it distinct from a
// pane whose text is empty.
template <class T>
std::string TextOf(T* item)
{
    if (!item)
        return "(none)";
    LVariString text;
    item->GetItemText(text);
    return text.GetText();
}

void ClickAt(HWND hwnd, CPoint p)
{
    // Moves the test clock on before pressing, so this click is separated in time from an earlier
    // one and the two are less likely to pair up as a double-click.
    PlatformAdvanceClock(1000);
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, p.x, p.y);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, p.x, p.y);
    PlatformProcessEvents();
}

void DoubleClickAt(HWND hwnd, CPoint p)
{
    PlatformAdvanceClock(1000);
    // The clock stays still between the two presses, so both fall at the same test time and can
    // count as one double-click. Events are pumped only after the second release.
    for (int i = 0; i < 2; ++i) {
        PlatformInputMouse(hwnd, PlatformMouse::LeftDown, p.x, p.y);
        PlatformInputMouse(hwnd, PlatformMouse::LeftUp, p.x, p.y);
    }
    PlatformProcessEvents();
}

// The rectangle is relative to the root pane, so the click goes to the root's window. A pane that
// is null or has no root is ignored.
void ClickPane(LPane* pane)
{
    if (!pane || !pane->GetRoot())
        return;
    const CRect r = pane->GetRootRect();
    ClickAt(pane->GetRoot()->GetSafeHwnd(), r.CenterPoint());
}

CPaneMarkerListBody* Body()
{
    CDlgMarker* dialog = CDlgMarker::GetOpen();
    return dialog ? dialog->GetBody() : nullptr;
}

CDlgInitialize* InitDialog()
{
    CMainFrame* main = GetMainFrame();
    if (!main)
        return nullptr;
    CDlgInitialize* found = nullptr;
    // The walk does not stop at a match, so with several such dialogs the last one visited is
    // returned.
    main->GetChildWindows().Walk<LWindow>([&found](LWindow* w) {
        if (auto* d = dynamic_cast<CDlgInitialize*>(w))
            found = d;
    });
    return found;
}

}  // namespace

TitleTexts ReadTitle()
{
    TitleTexts t;
    // Each pane is looked up separately, and a missing one leaves its fields as TitleTexts
    // initialises them. The single text buffer is reused, so each value must be taken out before
    // the next getter runs.
    if (auto* title = InMain<CPaneProjectTitle>()) {
        LVariString text;
        title->GetProjectName(text);
        t.project = text.GetText();
        title->GetSongName(text);
        t.song = text.GetText();
        title->GetSongLength(text);
        t.length = text.GetText();
        title->GetTrackCount(text);
        t.tracks = text.GetText();
    }
    if (auto* list = InMain<CPaneBtnPrjList>())
        t.listPosition = list->GetPosition(0);
    if (auto* save = InMain<CPaneBtnPrjSave>())
        t.savePosition = save->GetPosition(0);
    return t;
}

InfoTexts ReadInfo()
{
    InfoTexts i;
    i.clock = TextOf(InMain<CPanePrjInfoClkSrc>());
    i.rate = TextOf(InMain<CPanePrjInfoClkStatus>());
    i.links = TextOf(InMain<CPanePrjInfoOpalStat>());
    i.remain = TextOf(InMain<CPanePrjInfoRemain>());
    return i;
}

void ClickSave() { ClickPane(InMain<CPaneBtnPrjSave>()); }

void ClickTransportRequest(int code)
{
    CMainFrame* main = GetMainFrame();
    // Find would stop at the first button of this type whatever its code, so this search compares
    // the code as well. The lambda needs a named std::function to call itself, and it requires a
    // non-null pane, which the check before the call ensures.
    std::function<CPaneBtnRcdrReqTrans*(LPane*)> find = [&find, code](LPane* pane) -> CPaneBtnRcdrReqTrans* {
        if (auto* b = dynamic_cast<CPaneBtnRcdrReqTrans*>(pane); b && b->GetCode() == code)
            return b;
        for (LPane* child = pane->GetFirstChild(); child; child = child->GetNextSibling())
            if (CPaneBtnRcdrReqTrans* b = find(child))
                return b;
        return nullptr;
    };
    if (main && main->GetRootPaneWnd())
        ClickPane(find(main->GetRootPaneWnd()));
}

void MarkerCounterDoubleClick()
{
    CPaneMarkerInfo* counter = InMain<CPaneMarkerInfo>();
    if (!counter || !counter->GetRoot())
        return;
    DoubleClickAt(counter->GetRoot()->GetSafeHwnd(), counter->GetRootRect().CenterPoint());
}

bool AnyProgressOpen()
{
    CMainFrame* main = GetMainFrame();
    if (!main)
        return false;
    bool found = false;
    main->GetChildWindows().Walk<LWindow>([&found](LWindow* w) { found = found || dynamic_cast<CDlgProgress*>(w); });
    return found;
}

std::string ProgressText()
{
    CMainFrame* main = GetMainFrame();
    if (!main)
        return "(none)";
    CDlgProgress* dialog = nullptr;
    main->GetChildWindows().Walk<LWindow>([&dialog](LWindow* w) {
        if (auto* d = dynamic_cast<CDlgProgress*>(w))
            dialog = d;
    });
    if (!dialog)
        return "(none)";
    // Text beyond 63 characters is cut off to leave room for the terminator. Zero-filling makes a
    // failed read come out as an empty string.
    char caption[64] = {};
    char line[64] = {};
    ::GetWindowText(dialog->GetSafeHwnd(), caption, sizeof caption);
    ::GetWindowText(::GetDlgItem(dialog->GetSafeHwnd(), IDC_STATIC), line, sizeof line);
    return std::string(caption) + " / " + line;
}

void MainWindowPicture(const char* name)
{
    CMainFrame* main = GetMainFrame();
    if (!main)
        return;
    PlatformFlushPaints();
    LPaneRoot* root = main->GetRootPaneWnd();
    // The copied bitmap belongs to this function, so it is deleted once saved.
    if (HBITMAP image = root ? PlatformCopyWindowImage(root->GetSafeHwnd()) : nullptr) {
        PlatformSaveBitmapPng(image, PlatformScreenshotPath("app", name).c_str());
        ::DeleteObject(image);
    }
}

bool MarkerWindowOpen() { return CDlgMarker::GetOpen() != nullptr; }

void CloseMarkerWindow()
{
    if (CDlgMarker* dialog = CDlgMarker::GetOpen())
        dialog->Close();
    PlatformProcessEvents();
}

// The open window's list body supplies the row count, while the marker manager supplies the
// contents. With the window closed the result is empty, whatever the manager holds.
std::vector<MarkerRow> MarkerRows()
{
    std::vector<MarkerRow> rows;
    CMarkerManager& m = GetMarkerManager();
    if (!Body())
        return rows;
    for (LONG i = 0; i < Body()->GetCellCount(); ++i)
        rows.push_back({m.GetNumber(i), m.GetName(i).GetText(), m.GetPosition(i)});
    return rows;
}

// Here and in the next function, -2 means that there is no list body to ask.
long MarkerCurrentRow() { return Body() ? Body()->GetCurrentIndex() : -2; }
long MarkerPositionRow() { return Body() ? Body()->GetPositionRow() : -2; }

// Relies on the first button of this type in the dialog's tree being the wanted one.
void MarkerClickSet()
{
    if (CDlgMarker* dialog = CDlgMarker::GetOpen())
        ClickPane(Find<CPaneBtnRcdrReqTrans>(dialog->GetRootPaneWnd()));
}

void MarkerClickUpdate()
{
    CDlgMarker* dialog = CDlgMarker::GetOpen();
    if (!dialog)
        return;
    // The second image button: UPDATE.
    LPane* set = Find<CPaneBtnRcdrReqTrans>(dialog->GetRootPaneWnd());
    // The button is found by position, so changing the order of the sibling panes would change
    // what gets clicked.
    ClickPane(set ? set->GetNextSibling() : nullptr);
}

void MarkerDoubleClick(long row, int x)
{
    CPaneMarkerListBody* body = Body();
    if (!body)
        return;
    const CRect r = body->GetRootRect();
    // Rows are taken as 18 units high and the 9 aims at the middle: row 2 is hit 2 * 18 + 9 = 45
    // below the top of the body.
    DoubleClickAt(body->GetRoot()->GetSafeHwnd(), CPoint(r.left + x, r.top + static_cast<int>(row) * 18 + 9));
}

// True means an editor was open and received the keys, not that the text was accepted.
bool MarkerTypeAndEnter(const std::string& text)
{
    CPaneMarkerListBody* body = Body();
    LPopupEditCtrl* editor = body ? body->GetOpenEditor() : nullptr;
    if (!editor)
        return false;
    const HWND hwnd = editor->GetSafeHwnd();
    // The cast stops characters above 127 from turning into negative codes where char is signed.
    for (char ch : text)
        PlatformInputChar(static_cast<unsigned char>(ch), hwnd);
    PlatformInputKey(VK_RETURN, true, 0, false, hwnd);
    PlatformInputKey(VK_RETURN, false, 0, false, hwnd);
    PlatformProcessEvents();
    return true;
}

// Sends the key to the dialog's root pane window, whereas MarkerEditorKey targets the open cell
// editor.
void MarkerKey(unsigned vk)
{
    CDlgMarker* dialog = CDlgMarker::GetOpen();
    if (!dialog)
        return;
    const HWND hwnd = dialog->GetRootPaneWnd()->GetSafeHwnd();
    PlatformInputKey(vk, true, 0, false, hwnd);
    PlatformInputKey(vk, false, 0, false, hwnd);
    PlatformProcessEvents();
}

bool MarkerEditorKey(unsigned vk)
{
    CPaneMarkerListBody* body = Body();
    LPopupEditCtrl* editor = body ? body->GetOpenEditor() : nullptr;
    if (!editor)
        return false;
    PlatformInputKey(vk, true, 0, false, editor->GetSafeHwnd());
    PlatformInputKey(vk, false, 0, false, editor->GetSafeHwnd());
    PlatformProcessEvents();
    return true;
}

void MarkerWindowPicture(const char* name)
{
    if (CDlgMarker* dialog = CDlgMarker::GetOpen()) {
        // Pending paints are finished first so that the picture shows the current state.
        PlatformFlushPaints();
        SavePicture(dialog->GetSafeHwnd(), name);
    }
}

bool InitializeOpen() { return InitDialog() != nullptr; }

void InitializeClick(int id)
{
    CDlgInitialize* dialog = InitDialog();
    if (!dialog)
        return;
    const HWND control = ::GetDlgItem(dialog->GetSafeHwnd(), id);
    RECT rect;
    ::GetClientRect(control, &rect);
    // The mouse input goes to the control's own window, in its client coordinates. These start at
    // 0,0, so half of right and bottom is the centre: an 80 by 24 control is hit at 40,12.
    PlatformInputMouse(control, PlatformMouse::LeftDown, rect.right / 2, rect.bottom / 2);
    PlatformInputMouse(control, PlatformMouse::LeftUp, rect.right / 2, rect.bottom / 2);
    PlatformProcessEvents();
}

}  // namespace apptest
