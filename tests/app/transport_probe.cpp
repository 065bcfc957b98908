/*
 * Finds panes of the running main window by class or request code, reads what they show, and
 * drives some of them by scroller or by the platform's input layer. Pane lookups start afresh from
 * the main frame's root pane, so no pointer is kept between calls and a rebuilt window is picked
 * up. A missing window or pane ends in a fallback value or in doing nothing. Pixel readers flush
 * pending paints before they copy the window image, so they see the state after the last change.
 */
#include "tests/app/transport_probe.h"

#include <cstdio>
#include <typeinfo>

#include "app/DlgMessage.h"
#include "app/MainFrame.h"
#include "app/SongList.h"
#include "app/TimeBar.h"
#include "app/TransportBar.h"
#include "panes/LPaneRoot.h"
#include "platform/gui.h"
#include "platform/wndtest.h"

namespace apptest {

namespace {

// Null while there is no main frame; the searches below take that null and find nothing.
LPaneRoot* Root()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetRootPaneWnd() : nullptr;
}

// The first pane of exactly that class.
template <class T>
T* FindIn(LPane* pane)
{
    // Depth first: a pane is tested before its children, and its children before its next sibling.
    // The pane passed in is not tested itself.
    for (LPane* p = pane ? pane->GetFirstChild() : nullptr; p; p = p->GetNextSibling()) {
        // Comparing typeid demands the exact dynamic class. A dynamic_cast would also accept a
        // derived pane that happens to come earlier in the tree.
        if (typeid(*p) == typeid(T))
            return static_cast<T*>(p);
        if (T* t = FindIn<T>(p))
            return t;
    }
    return nullptr;
}

template <class T>
T* Find()
{
    return FindIn<T>(Root());
}

// The request button sending that code.
LPane* RequestButton(int code, LPane* pane)
{
    // These buttons share one class, so the request code tells them apart; the walk has the same
    // order as FindIn.
    for (LPane* p = pane ? pane->GetFirstChild() : nullptr; p; p = p->GetNextSibling()) {
        if (auto* button = dynamic_cast<CPaneBtnRcdrReqTrans*>(p); button && button->GetCode() == code)
            return button;
        if (LPane* found = RequestButton(code, p))
            return found;
    }
    return nullptr;
}

LPane* PaneOf(BarPane which)
{
    // There is no default case, so a value without a case falls through to the null at the end.
    switch (which) {
    case BarPane::Online: return Find<CPaneBtnOnline>();
    case BarPane::Lock: return Find<CPaneBtnHelmLock>();
    case BarPane::AB: return Find<CPaneBtnTrnsAB>();
    case BarPane::SongPrev: return Find<CPaneBtnTrnsSongPrev>();
    case BarPane::SongNext: return Find<CPaneBtnTrnsSongNext>();
    case BarPane::Stop: return Find<CPaneBtnTrnsStop>();
    case BarPane::Play: return Find<CPaneBtnTrnsPlay>();
    case BarPane::Record: return Find<CPaneBtnTrnsRec>();
    case BarPane::Preview: return Find<CPaneBtnTrnsPreview>();
    case BarPane::PlayMode: return Find<CPaneTrnsPlayMode>();
    case BarPane::PlayTime: return Find<CPanePlayTime>();
    case BarPane::Tracker: return Find<CPaneTimeTracker>();
    case BarPane::SyncSource: return Find<CPaneSyncSrc>();
    case BarPane::ToStart: return RequestButton(RCDR_REQ_TRANS_TO_START, Root());
    case BarPane::ToEnd: return RequestButton(RCDR_REQ_TRANS_TO_END, Root());
    case BarPane::MarkerSet: return RequestButton(RCDR_REQ_TRANS_SET, Root());
    case BarPane::MarkerClear: return RequestButton(RCDR_REQ_TRANS_CLEAR, Root());
    case BarPane::Call: return RequestButton(RCDR_REQ_TRANS_CALL, Root());
    }
    return nullptr;
}

// The newest open confirmation box (not a notice or an alert).
CDlgConfirm* NewestConfirm()
{
    CMainFrame* main = GetMainFrame();
    if (!main)
        return nullptr;
    // The loop runs to the end of the list and the last match wins, so "newest" rests on the child
    // windows being listed in opening order.
    CDlgConfirm* found = nullptr;
    for (LObjLinkerNode* p = main->GetChildWindows().GetHead(); p; p = p->GetNext()) {
        auto* box = dynamic_cast<CDlgConfirm*>(LObjLinker<LWindow>::FromNode(p));
        // A box that is also a CDlgErrMessage is passed over, and so is an object still in the
        // list whose window no longer exists.
        if (box && !dynamic_cast<CDlgErrMessage*>(box) && ::IsWindow(box->GetSafeHwnd()))
            found = box;
    }
    return found;
}

// Copies the whole root window and cuts the pane out of it, so the picture includes whatever its
// parents painted behind it.
void Picture(LPane* pane, const char* name)
{
    LPaneRoot* root = Root();
    if (!pane || !root)
        return;
    PlatformFlushPaints();
    HBITMAP whole = PlatformCopyWindowImage(root->GetSafeHwnd());
    if (!whole)
        return;
    // Root coordinates match the pixels of the copied image, so the rectangle's left and top serve
    // directly as the source offset of the blit.
    const CRect r = pane->GetRootRect();
    HDC screen = ::GetDC(nullptr);
    HDC from = ::CreateCompatibleDC(screen);
    HDC to = ::CreateCompatibleDC(screen);
    // Made from the screen DC on purpose: a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with it would lose the colours.
    HBITMAP part = ::CreateCompatibleBitmap(screen, r.Width(), r.Height());
    HGDIOBJ oldFrom = ::SelectObject(from, whole);
    HGDIOBJ oldTo = ::SelectObject(to, part);
    ::BitBlt(to, 0, 0, r.Width(), r.Height(), from, r.left, r.top, SRCCOPY);
    ::SelectObject(from, oldFrom);
    ::SelectObject(to, oldTo);
    ::DeleteDC(from);
    ::DeleteDC(to);
    ::ReleaseDC(nullptr, screen);
    // Both bitmaps have been selected out of their DCs by now, which GDI requires before they can
    // be deleted.
    PlatformSaveBitmapPng(part, PlatformScreenshotPath("app", name).c_str());
    ::DeleteObject(part);
    ::DeleteObject(whole);
}

}  // namespace

// The two out parameters are written only on success; after false they hold what the caller put
// there.
bool BarPaneAt(BarPane which, HWND& hwnd, RECT& rect)
{
    LPane* pane = PaneOf(which);
    if (!pane || !Root())
        return false;
    hwnd = Root()->GetSafeHwnd();
    rect = pane->GetRootRect();
    return true;
}

int BarPaintedFrame(BarPane which)
{
    // The cast yields null both for a missing pane and for one that is no image button, so -1
    // covers both.
    auto* button = dynamic_cast<LPaneImgBtn*>(PaneOf(which));
    return button ? button->GetCurrentStateIndex() : -1;
}

int BarLamp(BarPane which)
{
    auto* button = dynamic_cast<LPaneImgBtn2sV*>(PaneOf(which));
    // Any position other than 0 counts as lit.
    return button ? (button->GetPosition(0) != 0 ? 1 : 0) : -1;
}

bool PlayTimeHasFocus()
{
    CPanePlayTime* time = Find<CPanePlayTime>();
    return time && time->HasFocus();
}

bool PlayTimeEditing()
{
    CPanePlayTime* time = Find<CPanePlayTime>();
    return time && time->GetEditor().IsEditing();
}

std::string PlayTimeText()
{
    CPanePlayTime* time = Find<CPanePlayTime>();
    if (!time)
        return {};
    const _tc_hmsf& t = time->GetShownPosition();
    char text[32];
    // The casts match the fields to %d whatever their own types are. Hours 1, minutes 2, seconds 3
    // and frames 4 give "01:02:03.04".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", static_cast<int>(t.hours), static_cast<int>(t.minutes),
                  static_cast<int>(t.seconds), static_cast<int>(t.frames));
    return text;
}

std::vector<std::string> SongRows()
{
    std::vector<std::string> rows;
    CPaneSongListBody* body = Find<CPaneSongListBody>();
    // A missing body gives no rows. The count comes from the pane but the names from the song
    // list, both by the same index.
    for (LONG i = 0; body && i < body->GetRowCount(); ++i)
        rows.push_back(GetSongName(i).GetText());
    return rows;
}

int SongCurrentRow()
{
    CPaneSongListBody* body = Find<CPaneSongListBody>();
    // A missing body gives -2, so that a -1 from the list itself can still be told apart.
    return body ? body->GetCurrentIndex() : -2;
}

bool SongRowAt(int row, HWND& hwnd, RECT& rect)
{
    CPaneSongListBody* body = Find<CPaneSongListBody>();
    if (!body || !Root() || row < 0 || row >= body->GetRowCount())
        return false;
    hwnd = Root()->GetSafeHwnd();
    CRect cell = body->GetCellRect(row, true);
    // The cell is relative to the body and has to be moved into the root pane window: a cell at
    // (0, 18) in a body at (5, 60) ends up at (5, 78).
    cell.OffsetRect(body->GetRootRect().TopLeft());
    rect = cell;
    return true;
}

bool SongListHasFocus()
{
    CPaneSongListBody* body = Find<CPaneSongListBody>();
    return body && body->HasFocus();
}

int SongDropLineY()
{
    CPaneSongListBody* body = Find<CPaneSongListBody>();
    return body ? body->GetDropLineY() : -2;
}

int SongScrollPos()
{
    CPaneSongListBody* body = Find<CPaneSongListBody>();
    return body ? body->GetListScroller().GetPos() : -1;
}

void SongScrollSideways(int position)
{
    if (CPaneSongListView* view = Find<CPaneSongListView>())
        if (LScroller* h = view->GetHScroller())
            h->SetPos(position);
}

int SongHeaderOffset()
{
    CPaneSongListHeader* header = Find<CPaneSongListHeader>();
    // A missing header gives 1, so that it does not read as an offset of 0.
    return header ? header->GetDrawOffset() : 1;
}

int SongBodyX()
{
    CPaneSongListBody* body = Find<CPaneSongListBody>();
    return body ? body->GetRectInParent().left : 1;
}

bool SongEditorOpen()
{
    CPaneSongListBody* body = Find<CPaneSongListBody>();
    return body && body->GetOpenEditor() != nullptr;
}

std::vector<unsigned> WindowPixels(const RECT& rect)
{
    // Pixel (x, y) lands at index (y - top) * width + (x - left). For a rectangle from (10, 20) to
    // (13, 22), pixel (11, 21) is entry 4.
    std::vector<unsigned> pixels;
    LPaneRoot* root = Root();
    if (!root)
        return pixels;
    PlatformFlushPaints();
    HBITMAP image = PlatformCopyWindowImage(root->GetSafeHwnd());
    if (!image)
        return pixels;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, image);
    for (LONG y = rect.top; y < rect.bottom; ++y)
        for (LONG x = rect.left; x < rect.right; ++x)
            pixels.push_back(::GetPixel(dc, x, y));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(image);
    return pixels;
}

unsigned WindowPixel(int x, int y)
{
    const std::vector<unsigned> one = WindowPixels(RECT{x, y, x + 1, y + 1});
    // The top byte of a COLORREF made by RGB is 0, so this value cannot be mistaken for a painted
    // colour.
    return one.empty() ? 0xFFFFFFFFu : one[0];
}

void RedrawBarPane(BarPane which)
{
    if (LPane* pane = PaneOf(which)) {
        pane->Redraw();
        // Without the flush the painting could still be pending when the caller reads pixels or
        // the painted frame.
        PlatformFlushPaints();
    }
}

std::vector<std::string> OpenConfirmTexts()
{
    std::vector<std::string> texts;
    CMainFrame* main = GetMainFrame();
    if (!main)
        return texts;
    for (LObjLinkerNode* p = main->GetChildWindows().GetHead(); p; p = p->GetNext()) {
        auto* box = dynamic_cast<CDlgConfirm*>(LObjLinker<LWindow>::FromNode(p));
        // The same filter as in NewestConfirm, so the last text returned belongs to the box that
        // ClickConfirm would press.
        if (box && !dynamic_cast<CDlgErrMessage*>(box) && ::IsWindow(box->GetSafeHwnd()))
            texts.push_back(box->m_line1Text.GetText());
    }
    return texts;
}

void ClickConfirm(ConfirmButton button)
{
    CDlgConfirm* box = NewestConfirm();
    if (!box)
        return;
    const int id = button == ConfirmButton::Ok ? IDOK : button == ConfirmButton::Cancel ? IDCANCEL : IDC_MSGBOX_BUTTON3;
    CWnd* item = box->GetDlgItem(id);
    if (!item)
        return;
    CRect rect;
    // Client coordinates begin at the button's own corner, as the input calls below expect: a
    // button of 100 x 24 is hit at (50, 12).
    item->GetClientRect(&rect);
    PlatformInputMouse(item->GetSafeHwnd(), PlatformMouse::LeftDown, rect.Width() / 2, rect.Height() / 2);
    PlatformInputMouse(item->GetSafeHwnd(), PlatformMouse::LeftUp, rect.Width() / 2, rect.Height() / 2);
    // Runs what the click has queued, so the box has had its chance to react before the test goes
    // on.
    PlatformProcessEvents();
}

void OpenNotice(const char* text) { ShowStdMessageBox(nullptr, text, 16); }

void TransportBarPicture(const char* name) { Picture(Find<CPaneTransportFrm>(), name); }

void SongListPicture(const char* name) { Picture(Find<CPaneSongListFrame>(), name); }

}  // namespace apptest
