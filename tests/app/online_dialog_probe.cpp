/*
 * Drives and reads the program's online dialog, progress dialog and message boxes for tests.
 * Dialogs are looked up anew at each call among the main window's children, message boxes in the
 * list of open ones, so nothing is held between calls and a missing dialog gives an empty answer
 * or no action. Clicks and keys go in through the platform's input layer rather than by calling
 * handlers.
 */
#include "tests/app/online_dialog_probe.h"

#include "app/DlgMessage.h"
#include "app/DlgOnline.h"
#include "app/DlgProgress.h"
#include "app/MainFrame.h"
#include "platform/gui.h"
#include "platform/wndtest.h"
#include "tests/platform/gui/app_test_util.h"

namespace apptest {

namespace {

// The main window's open child of the kind.
template <class T>
T* Child()
{
    CMainFrame* main = GetMainFrame();
    if (!main)
        return nullptr;
    // The walk doesn't stop at a match: with several open dialogs of the kind, the last in the
    // list is returned. The IsWindow test passes over objects still linked whose window is gone.
    T* found = nullptr;
    LObjLinkerAnchor& children = main->GetChildWindows();
    for (LObjLinkerNode* p = children.GetHead(); p; p = p->GetNext()) {
        if (auto* dialog = dynamic_cast<T*>(LObjLinker<LWindow>::FromNode(p)); dialog && ::IsWindow(dialog->GetSafeHwnd()))
            found = dialog;
    }
    return found;
}

CDlgOnline* Dialog() { return Child<CDlgOnline>(); }

}  // namespace

bool OnlineDialogOpen() { return Dialog() != nullptr; }

std::vector<std::string> OnlineDialogItems()
{
    std::vector<std::string> items;
    if (CDlgOnline* dialog = Dialog())
        for (int i = 0; i < dialog->m_combo.GetCount(); ++i)
            items.push_back(dialog->m_combo.PlatformGetLBText(i));
    return items;
}

int OnlineDialogSelection()
{
    CDlgOnline* dialog = Dialog();
    // -2 means no dialog, which keeps it apart from the -1 a combo box gives when nothing is
    // selected.
    return dialog ? dialog->m_combo.GetCurSel() : -2;
}

void OnlineDialogSelect(int index)
{
    if (CDlgOnline* dialog = Dialog())
        dialog->m_combo.SetCurSel(index);
}

void OnlineDialogClickOnline()
{
    CDlgOnline* dialog = Dialog();
    if (!dialog)
        return;
    CWnd* button = dialog->GetDlgItem(IDOK);
    CRect rect;
    button->GetClientRect(&rect);
    // Press and release both land on the middle of the button's client area, for example 40,10 on
    // one of 80 by 20.
    PlatformInputMouse(button->GetSafeHwnd(), PlatformMouse::LeftDown, rect.Width() / 2, rect.Height() / 2);
    PlatformInputMouse(button->GetSafeHwnd(), PlatformMouse::LeftUp, rect.Width() / 2, rect.Height() / 2);
    PlatformProcessEvents();
}

void OnlineDialogKey(bool enter)
{
    CDlgOnline* dialog = Dialog();
    if (!dialog)
        return;
    const UINT vk = enter ? VK_RETURN : VK_ESCAPE;
    PlatformInputKey(vk, true, 0, false, dialog->GetSafeHwnd());
    PlatformInputKey(vk, false, 0, false, dialog->GetSafeHwnd());
    PlatformProcessEvents();
}

std::vector<std::string> OpenNoticeTexts()
{
    std::vector<std::string> texts;
    CDlgErrMessage::OpenList().Walk<CDlgErrMessage>([&](CDlgErrMessage* box) {
        // Source -1 marks a plain notice; AlertTexts takes the boxes with a source of 0 or more. A
        // nonzero icon style shows up as " (icon)" after the text, so a test can compare both in
        // one string.
        if (box->GetSource() == -1 && ::IsWindow(box->GetSafeHwnd()))
            texts.push_back(box->m_line1Text.GetText() + std::string(box->GetIconStyle() == 0 ? "" : " (icon)"));
    });
    return texts;
}

void CloseNotices()
{
    LObjLinkerAnchor& open = CDlgErrMessage::OpenList();
    // Takes the head anew each time instead of stepping on, since closing changes the list. The
    // loop ends only because Close unlinks the box, and it takes alert boxes along with the
    // notices.
    while (LObjLinkerNode* node = open.GetHead())
        LObjLinker<CDlgErrMessage>::FromNode(node)->Close();
    PlatformProcessEvents();
}

void OpenInitProgress(int itemFlags) { (new CDlgProgressInit(GetMainFrame(), itemFlags))->CreateAndShow(); }

bool ProgressOpen() { return Child<CDlgProgress>() != nullptr; }

void ProgressClickOffline()
{
    CDlgProgress* dialog = Child<CDlgProgress>();
    if (!dialog)
        return;
    CRect rect;
    dialog->m_offline.GetClientRect(&rect);
    // Unlike the Online click, this one doesn't run the event queue afterwards; a caller that
    // depends on posted messages has to do so.
    const HWND button = dialog->m_offline.GetSafeHwnd();
    PlatformInputMouse(button, PlatformMouse::LeftDown, rect.Width() / 2, rect.Height() / 2);
    PlatformInputMouse(button, PlatformMouse::LeftUp, rect.Width() / 2, rect.Height() / 2);
}

std::vector<std::string> AlertTexts()
{
    std::vector<std::string> texts;
    CDlgErrMessage::OpenList().Walk<CDlgErrMessage>([&](CDlgErrMessage* box) {
        if (box->GetSource() >= 0 && ::IsWindow(box->GetSafeHwnd()))
            texts.push_back(box->m_line1Text.GetText());
    });
    return texts;
}

void OnlineDialogPicture(const char* name)
{
    if (CDlgOnline* dialog = Dialog()) {
        // Pending paints are carried out first, or the picture could show an older state.
        PlatformFlushPaints();
        SavePicture(dialog->GetSafeHwnd(), name);
    }
}

void NoticePicture(const char* name)
{
    if (CDlgErrMessage* box = CDlgErrMessage::FindOpen(0, -1)) {
        PlatformFlushPaints();
        SavePicture(box->GetSafeHwnd(), name);
    }
}

}  // namespace apptest
