/*
 * Opens, finds, operates and measures the settings dialogs for tests. Dialogs are found again at
 * each call, first among the handles that Open has recorded, then among the main window's
 * children, so a dialog closed in between is simply not found. Input helpers send mouse and key
 * events through the platform and then run the event queue, so that their effects are in place on
 * return. CloseAll ends a test's use by destroying what is open and forgetting the recorded
 * handles.
 */
#include "tests/app/settings_dialog_probe.h"

#include <cstdio>
#include <cstring>

#include "app/AppEntries.h"
#include "app/DlgMeterSettings.h"
#include "app/DlgMonitorSettings.h"
#include "app/DlgProjectSettings.h"
#include "app/MainFrame.h"
#include "platform/app_resource.h"
#include "platform/gui.h"
#include "platform/winmenu.h"
#include "platform/wndtest.h"
#include "recorder/PrmNotifier.h"
#include "tests/platform/gui/app_test_util.h"

namespace settingsprobe {

namespace {

// Every settings dialog made since the last CloseAll, by handle (a closed
// one deletes itself, so only handles are kept).
std::vector<HWND>& Opened()
{
    static std::vector<HWND> opened;
    return opened;
}

template <class T>
T* Live(HWND hwnd)
{
    // Handles of closed dialogs stay recorded until CloseAll, so each is checked before it is
    // turned into an object; a window of another kind gives null through the cast.
    if (!::IsWindow(hwnd))
        return nullptr;
    return dynamic_cast<T*>(CWnd::FromHandlePermanent(hwnd));
}

// The live one of the kind among the window's children.
template <class T>
T* ChildOf(LWindow* window)
{
    if (!window)
        return nullptr;
    LObjLinkerAnchor& children = window->GetChildWindows();
    for (LObjLinkerNode* p = children.GetHead(); p; p = p->GetNext())
        if (auto* dialog = dynamic_cast<T*>(LObjLinker<LWindow>::FromNode(p)); dialog && ::IsWindow(dialog->GetSafeHwnd()))
            return dialog;
    return nullptr;
}

// Made here, or opened over the main window by its menu command.
template <class T>
T* FindOpen()
{
    // Recorded handles come first, in the order of opening; the main window's children cover
    // dialogs that a menu command opened without Open.
    for (HWND h : Opened())
        if (T* dialog = Live<T>(h))
            return dialog;
    return ChildOf<T>(GetMainFrame());
}

CDlgPrefProject* Project() { return FindOpen<CDlgPrefProject>(); }

// Looked up only as a child of the project dialog, so it counts as closed whenever that one isn't
// found.
CDlgPrefProjectSyncOfst* Offset() { return ChildOf<CDlgPrefProjectSyncOfst>(Project()); }

CWnd* Dialog(Dlg kind)
{
    switch (kind) {
    case Dlg::Monitor:
        return FindOpen<CDlgPrefMonitor>();
    case Dlg::Meter:
        return FindOpen<CDlgPrefMeter>();
    case Dlg::Project:
        return Project();
    case Dlg::Offset:
        return Offset();
    }
    return nullptr;
}

// Chooses the item with the text in the next dropped list.
class ChoosingRunner : public PlatformMenuRunner {
public:
    explicit ChoosingRunner(const char* text) : m_text(text) {}
    UINT Run(const PlatformMenuSession& session) override
    {
        // Stands in for the user while the list is dropped: the first item whose whole text
        // matches gives its id, and 0 is returned when none does.
        for (int i = 0; i < session.ItemCount(session.Menu()); ++i) {
            PlatformMenuSession::Item item;
            if (session.GetItem(session.Menu(), i, &item) && item.text == m_text)
                return item.id;
        }
        return 0;
    }

private:
    std::string m_text;
};

}  // namespace

HWND Find(Dlg kind)
{
    CWnd* dialog = Dialog(kind);
    return dialog ? dialog->GetSafeHwnd() : nullptr;
}

bool IsOpen(Dlg kind) { return Find(kind) != nullptr; }

void Open(Dlg kind)
{
    LFrameDialog* dialog = nullptr;
    switch (kind) {
    case Dlg::Monitor:
        dialog = ShowMonitorSettings();
        break;
    case Dlg::Meter:
        dialog = ShowMeterSettings();
        break;
    case Dlg::Project:
        dialog = ShowProjectSettings();
        break;
    // Nothing is made or recorded for this kind; the call only runs the event queue.
    case Dlg::Offset:
        break;
    }
    if (dialog)
        Opened().push_back(dialog->GetSafeHwnd());
    PlatformProcessEvents();
}

void CloseAll()
{
    // Adds dialogs that Open did not record, one of each kind. All are looked up before the first
    // is destroyed, because the offset dialog can be reached only while the project dialog stands.
    for (Dlg kind : {Dlg::Offset, Dlg::Monitor, Dlg::Meter, Dlg::Project})
        if (HWND h = Find(kind))
            Opened().push_back(h);
    for (HWND h : Opened())
        if (::IsWindow(h))
            ::DestroyWindow(h);
    Opened().clear();
    PlatformProcessEvents();
}

HWND Item(Dlg kind, int id)
{
    CWnd* dialog = Dialog(kind);
    return dialog ? ::GetDlgItem(dialog->GetSafeHwnd(), id) : nullptr;
}

HWND Page(int page)
{
    CDlgPrefProject* project = Project();
    CDlgSysParams* p = project ? project->GetPage(page) : nullptr;
    return p ? p->GetSafeHwnd() : nullptr;
}

HWND PageItem(int page, int id)
{
    HWND p = Page(page);
    return p ? ::GetDlgItem(p, id) : nullptr;
}

void ClickAt(HWND hwnd, int x, int y)
{
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, x, y);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, x, y);
    PlatformProcessEvents();
}

void Click(HWND hwnd)
{
    RECT rc{};
    ::GetClientRect(hwnd, &rc);
    // A client rectangle starts at 0,0, so half of right and bottom is its middle.
    ClickAt(hwnd, rc.right / 2, rc.bottom / 2);
}

void ClickTab(int index)
{
    HWND tab = Item(Dlg::Project, IDC_PRJ_TAB);
    RECT rc{};
    ::SendMessage(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc));
    // The item rectangle is in the tab control's client coordinates but needn't start at 0, so
    // both edges count: a tab from 60 to 120 is clicked at x 90.
    ClickAt(tab, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

void Key(UINT vk, UINT modifiers)
{
    PlatformInputKey(vk, true, modifiers);
    PlatformInputKey(vk, false, modifiers);
    PlatformProcessEvents();
}

void Wheel(HWND hwnd, int notches)
{
    RECT rc{};
    ::GetClientRect(hwnd, &rc);
    // One wheel notch is 120 units, so 2 notches send 240 and a negative count turns the wheel the
    // other way.
    PlatformInputWheel(hwnd, notches * 120, rc.right / 2, rc.bottom / 2);
    PlatformProcessEvents();
}

void ChooseByMouse(HWND combo, const char* text)
{
    ChoosingRunner runner(text);
    // The runner has to be in place before the click, since the click itself drops the list and
    // asks it for the choice. It lives on this stack frame, so the former one is put back before
    // returning.
    PlatformMenuRunner* old = PlatformSetMenuRunner(&runner);
    Click(combo);
    PlatformSetMenuRunner(old);
}

std::vector<std::string> ComboItems(HWND combo)
{
    std::vector<std::string> items;
    const int n = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char buffer[128] = {};
        ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        items.emplace_back(buffer);
    }
    return items;
}

int ComboSelection(HWND combo) { return static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0)); }

std::string Text(HWND hwnd) { return apptest::TextOf(hwnd); }

bool Checked(HWND button) { return ::SendMessage(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void EditSelection(HWND edit, int& start, int& end)
{
    DWORD s = 0;
    DWORD e = 0;
    ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

int CharX(HWND edit, int index)
{
    RECT rc{};
    ::GetClientRect(edit, &rc);
    // Tries each pixel from the left at mid-height and returns the first where the edit reports
    // the wanted character or a later one. The low word of the answer is the character index. -1
    // means that no pixel of the client area reaches it.
    for (int x = 0; x < rc.right; ++x) {
        const LRESULT at = ::SendMessage(edit, EM_CHARFROMPOS, 0, MAKELPARAM(x, rc.bottom / 2));
        if (LOWORD(at) >= index)
            return x;
    }
    return -1;
}

RECT DialogRect(int x, int y, int cx, int cy)
{
    const int left = PlatformDluToPixelsX(x);
    const int top = PlatformDluToPixelsY(y);
    // Position and size are converted separately and then added, so the right and bottom edges
    // carry the rounding of both; converting x + cx at once could come out a pixel different.
    return RECT{left, top, left + PlatformDluToPixelsX(cx), top + PlatformDluToPixelsY(cy)};
}

std::string LayoutDiffers(HWND dialog, UINT templateId)
{
    const PlatformDlgTemplate* t = PlatformFindDialogTemplate(templateId);
    if (!t)
        return "no template";
    auto* owner = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(dialog));
    if (!owner)
        return "no dialog";
    const std::vector<HWND>& controls = owner->PlatformControls();
    std::string differs;
    // Controls are matched to template items by index, so too few of them ends the comparison
    // before the loop could read past the list. Additional controls after the template's are
    // ignored.
    if (static_cast<int>(controls.size()) < t->itemCount)
        return "only " + std::to_string(controls.size()) + " controls";
    for (int i = 0; i < t->itemCount; ++i) {
        const PlatformDlgItem& item = t->items[i];
        const RECT want = DialogRect(item.x, item.y, item.cx, item.cy);
        RECT got{};
        ::GetWindowRect(controls[static_cast<size_t>(i)], &got);
        // GetWindowRect gives screen coordinates; mapping both corners from the screen to the
        // dialog makes them comparable with the template's, which count from the dialog's client
        // origin.
        POINT corners[2] = {{got.left, got.top}, {got.right, got.bottom}};
        ::MapWindowPoints(nullptr, dialog, corners, 2);
        const bool combo = std::strcmp(item.windowClass, WC_COMBOBOXA) == 0;
        // The match is exact to the pixel, but a combo box's bottom edge is left out.
        const bool same = corners[0].x == want.left && corners[0].y == want.top && corners[1].x == want.right &&
                          (combo || corners[1].y == want.bottom);
        if (!same) {
            char line[200];
            std::snprintf(line, sizeof line, "item %d (%s): at %ld,%ld-%ld,%ld, template %ld,%ld-%ld,%ld\n", i,
                          item.text ? item.text : "", static_cast<long>(corners[0].x), static_cast<long>(corners[0].y),
                          static_cast<long>(corners[1].x), static_cast<long>(corners[1].y),
                          static_cast<long>(want.left), static_cast<long>(want.top), static_cast<long>(want.right),
                          static_cast<long>(want.bottom));
            // Every mismatch is gathered, one line each, so a failing test shows the whole layout
            // at once. A very long item text is cut to fit the line buffer.
            differs += line;
        }
    }
    return differs;
}

bool Picture(HWND dialog, const char* name)
{
    // Paints still waiting are done first, so the picture shows the dialog's present state.
    PlatformFlushPaints();
    return apptest::SavePicture(dialog, name);
}

void MoveSongStart(DWORD songStart)
{
    // Tells the edits directly, without changing the song start anywhere else. The sync page and
    // the offset dialog hold separate edits, so each open one is told; with no project dialog
    // nothing happens.
    if (CDlgPrefProject* project = Project())
        project->m_sync.m_offset.m_edit.GetValue().OnSongStartChanged(songStart);
    if (CDlgPrefProjectSyncOfst* offset = Offset())
        offset->m_offset.m_edit.GetValue().OnSongStartChanged(songStart);
}

void Pump()
{
    // Handling a message may queue a notification, and a flush may in turn post messages, so the
    // three queues are run in turn more than once. The count is fixed: a longer chain needs
    // another call.
    for (int round = 0; round < 3; ++round) {
        PlatformProcessEvents();
        GetPrmNotifier().Flush();
        PrmVarNotifier().Flush();
    }
}

void SetLock(bool on)
{
    LPrmListenerVar<char>::StoreVar(GetHelmLockManager().GetLockFlag(), on ? 1 : 0);
}

}  // namespace settingsprobe
