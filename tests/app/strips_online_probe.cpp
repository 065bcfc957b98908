/*
 * Drives and reads the track strips of the running main window on behalf of tests. Every call
 * looks the panes up afresh, so nothing found in one call is carried into the next. Actions scroll
 * their target into view, send mouse or key input through the platform layer to the place where
 * the pane then lies, and finish by moving the test clock past the double-click time. When the
 * strips are missing, actions do nothing and queries return false, an empty string or a marker
 * number.
 */
#include "tests/app/strips_online_probe.h"

#include <memory>

#include "app/MainFrame.h"
#include "platform/gui.h"
#include "platform/testclock.h"
#include "tests/app/strips_test_util.h"

namespace apptest {

namespace {

using stripstest::StripPanes;

std::unique_ptr<StripPanes> Panes()
{
    CMainFrame* main = GetMainFrame();
    LPaneRoot* root = main ? main->GetRootPaneWnd() : nullptr;
    if (!root)
        return nullptr;
    auto panes = std::make_unique<StripPanes>(root);
    // A partly found set counts as none, so callers may use view, header, meter and the other
    // members unchecked. Lookups by track can still give null.
    return panes->Complete() ? std::move(panes) : nullptr;
}

// Shows the column (and the section) in the view before a press on it.
void Reveal(const StripPanes& p, int track, const LPane* pane)
{
    // Columns lie 73 apart and 72 of that is asked for: track 2 needs 146 to 218.
    p.view->GetHScroller()->MakeVisible(73 * track, 73 * track + 72);
    const CRect r = pane->GetRootRect();
    const CRect shown = p.view->GetRootRect();
    LScroller* v = p.view->GetVScroller();
    // Both rectangles are in root coordinates, so their difference is the scroll distance: a pane
    // ending at 520 in a view ending at 500 scrolls 20 further down.
    if (r.bottom > shown.bottom)
        v->SetPos(v->GetPos() + r.bottom - shown.bottom);
    if (r.top < shown.top)
        v->SetPos(v->GetPos() - (shown.top - r.top));
}

void ClickPane(const StripPanes& p, int track, const LPane* pane)
{
    if (!pane)
        return;
    // Click aims at the pane's rectangle as it stands at that moment, so the scrolling has to come
    // first.
    Reveal(p, track, pane);
    stripstest::Click(p.root, pane);
    // The next press is no double click.
    PlatformAdvanceClock(::GetDoubleClickTime() + 10);
}

// Copies a recorded item with its submenus, level by level, into the type the header offers.
StripMenuItem Convert(const stripstest::MenuRecorder::Item& item)
{
    StripMenuItem out{item.text, item.id, item.checked, {}};
    for (const auto& sub : item.sub)
        out.sub.push_back(Convert(sub));
    return out;
}

}  // namespace

bool StripsReady()
{
    return Panes() != nullptr;
}

void ClickStripSolo(int track)
{
    // A track past the last column gives a null pane, which ClickPane ignores.
    if (auto p = Panes())
        ClickPane(*p, track, p->Solo(track));
}

void ClickStripPlay(int track)
{
    if (auto p = Panes())
        ClickPane(*p, track, p->Play(track));
}

void ClickStripSide(int which)
{
    auto p = Panes();
    if (!p)
        return;
    // Starting from 0 lets the overhang measured below serve as the new position: a button ending
    // 30 below the view needs SetPos(30).
    p->view->GetVScroller()->SetPos(0);
    // Any number above 5 ends at the preamp switch.
    LPane* pane = which <= 3 ? p->SideButton(which)
                  : which == 4 ? p->ZoomIn()
                  : which == 5 ? p->ZoomOut()
                               : p->root->FindPaneById(trkstrip::PREAMP_SWITCH_ID);
    if (pane) {
        // The panel follows the strips' vertical scrolling: bring the button in.
        const CRect shown = p->view->GetRootRect();
        const CRect r = pane->GetRootRect();
        if (r.bottom > shown.bottom)
            p->view->GetVScroller()->SetPos(r.bottom - shown.bottom);
        stripstest::Click(p->root, pane);
        PlatformAdvanceClock(::GetDoubleClickTime() + 10);
    }
}

std::vector<StripMenuItem> ChooseStripRouting(int track, bool input, UINT id)
{
    std::vector<StripMenuItem> out;
    auto p = Panes();
    if (!p)
        return out;
    // Takes over as menu runner until it goes out of scope, so it must exist before the press that
    // opens the menu.
    stripstest::MenuRecorder menu;
    menu.choose = id;
    ClickPane(*p, track, input ? p->Input(track) : p->Output(track));
    for (const auto& item : menu.items)
        out.push_back(Convert(item));
    return out;
}

std::string StripInputLabel(int track)
{
    auto p = Panes();
    return p ? p->Input(track)->LabelOf(p->Input(track)->GetPatch()) : std::string();
}

int StripInputPatch(int track)
{
    auto p = Panes();
    return p ? p->Input(track)->GetPatch() : -2;
}

namespace {

// Null when the track has no preamp box, or when child 2 or its value control is of another type.
CValueCtrlPrm* GainCtrl(const StripPanes& p, int track)
{
    auto* dial = dynamic_cast<CPaneDialPaGain*>(p.BoxControl(track, 2));
    return dial ? dynamic_cast<CValueCtrlPrm*>(dial->GetValueCtrl()) : nullptr;
}

}  // namespace

LONG StripGainPrm(int track)
{
    auto p = Panes();
    CValueCtrlPrm* gain = p ? GainCtrl(*p, track) : nullptr;
    return gain ? gain->GetPrmID() : PRMID_NONE;
}

int StripGainPosition(int track)
{
    auto p = Panes();
    CValueCtrlPrm* gain = p ? GainCtrl(*p, track) : nullptr;
    return gain ? gain->GetPosition(0) : -1000;
}

std::string StripGainText(int track)
{
    auto p = Panes();
    auto* box = p ? dynamic_cast<CPaneValueBoxPaGain*>(p->BoxControl(track, 3)) : nullptr;
    if (!box)
        return {};
    char text[16];
    // Formats the position the box holds now; painted pixels are not read.
    box->FormatPosition(box->GetPosition(0), text, sizeof text);
    return text;
}

bool StripPreampBoxShown(int track)
{
    auto p = Panes();
    return p && p->Box(track) && p->Box(track)->IsVisible();
}

void DragStripGain(int track, int dx)
{
    auto p = Panes();
    LPane* dial = p ? p->BoxControl(track, 2) : nullptr;
    if (!dial)
        return;
    Reveal(*p, track, dial);
    const HWND hwnd = p->root->GetSafeHwnd();
    // Taken after Reveal, which may have moved the dial.
    const CPoint at = dial->GetRootRect().CenterPoint();
    PlatformInputMouse(hwnd, PlatformMouse::LeftDown, at.x, at.y);
    // The drag goes in two steps at constant height: dx 30 moves to 15, then to 30. Halving drops
    // a remainder, but the last move and the release use the full dx.
    PlatformInputMouse(hwnd, PlatformMouse::Move, at.x + dx / 2, at.y);
    PlatformInputMouse(hwnd, PlatformMouse::Move, at.x + dx, at.y);
    PlatformInputMouse(hwnd, PlatformMouse::LeftUp, at.x + dx, at.y);
    PlatformAdvanceClock(::GetDoubleClickTime() + 10);
}

void RenameStripTrack(int track, const std::string& text)
{
    auto p = Panes();
    CPaneTrackName* name = p ? p->Name(track) : nullptr;
    if (!name)
        return;
    Reveal(*p, track, name);
    const HWND hwnd = p->root->GetSafeHwnd();
    const CPoint at = name->GetRootRect().CenterPoint();
    // Two clicks with no clock advance between them make a double click; ClickPane would keep them
    // apart.
    stripstest::ClickAt(hwnd, at);
    stripstest::ClickAt(hwnd, at);
    auto* editor = dynamic_cast<LPopupEditCtrl*>(p->root->GetActivePopupEdit());
    if (!editor)
        return;
    // Kept in a local because Enter can close the editor before the key's release is sent.
    const HWND edit = editor->m_hWnd;
    for (char ch : text)
        PlatformInputChar(static_cast<unsigned char>(ch), edit);
    PlatformInputKey(VK_RETURN, true, 0, false, edit);
    PlatformInputKey(VK_RETURN, false, 0, false, edit);
    PlatformAdvanceClock(::GetDoubleClickTime() + 10);
}

std::string StripTrackName(int track)
{
    auto p = Panes();
    return p && p->Name(track) ? std::string(p->Name(track)->GetName()) : std::string();
}

int StripMeterZoom()
{
    auto p = Panes();
    return p ? p->meter->GetBuiltZoom() : -1;
}

void StripsPicture(const char* name, bool scrolledDown)
{
    auto p = Panes();
    if (!p)
        return;
    LScroller* v = p->view->GetVScroller();
    p->view->GetHScroller()->SetPos(0);
    v->SetPos(scrolledDown ? v->GetMax() : 0);
    // The order matters: delayed pane drawing can ask for more painting, so it is flushed before
    // the paints, and both before the window is copied.
    LDelayedPaneDrawer::FlushAll();
    PlatformFlushPaints();
    HBITMAP image = PlatformCopyWindowImage(p->root->GetSafeHwnd());
    if (!image)
        return;
    const std::string path = PlatformScreenshotPath("app", name);
    PlatformSaveBitmapPng(image, path.c_str());
    ::DeleteObject(image);
}

}  // namespace apptest
