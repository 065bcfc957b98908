// Window state and position, relations, default processing, destruction.
#include "platform/wnd_internal.h"

#include "platform/gdi_qt.h"

#include <QApplication>

#include <algorithm>
#include <cstring>

using namespace wnd;

// ---------------------------------------------------------------- window functions

BOOL IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

BOOL IsWindowVisible(HWND hwnd) { return EffectivelyVisible(hwnd); }

BOOL IsWindowEnabled(HWND hwnd)
{
    State* s = Find(hwnd);
    return s && s->enabled;
}

// Returns whether the window was disabled before the call, so asking for the state it already has
// sends no message and just reports that state.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return FALSE;
    const BOOL wasDisabled = !s->enabled;
    if (s->enabled == (enable != FALSE))
        return wasDisabled;
    if (!enable) {
        // Cancel goes out while the window is still enabled, so its handler can end a drag or
        // release the capture first.
        Send(hwnd, WM_CANCELMODE, 0, 0);
        // Any Send can run code that destroys the window, and DestroyWindow deletes the State. The
        // pointer must be looked up again after each one before it is used.
        if (!(s = Find(hwnd)))
            return wasDisabled;
        // The flag and the style bit change together. SetWindowLong refuses to touch WS_DISABLED,
        // so the two cannot drift apart through it.
        s->enabled = false;
        s->style |= WS_DISABLED;
        InputWindowDisabled(hwnd);
    } else {
        s->enabled = true;
        s->style &= ~WS_DISABLED;
    }
    Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// Returns whether the window was shown before the call, not whether the command worked. Showing,
// the minimized or maximized state and activation are handled in that order, and each may send
// messages that destroy the window.
BOOL ShowWindow(HWND hwnd, int cmd)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return FALSE;
    const BOOL was = s->shown;
    if (cmd == SW_HIDE) {
        if (!s->shown)
            return was;
        Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!(s = Find(hwnd)))
            return was;
        s->shown = false;
        s->style &= ~WS_VISIBLE;
        if (QWidget* outer = OuterWidget(*s))
            outer->hide();
        InputWindowHidden(hwnd);
        // A hidden window must not stay active, so activation passes on to its owner.
        if (GetActiveWindow() == hwnd)
            InputActivateOwnerOf(hwnd);
        return was;
    }
    const bool activate = cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE;
    if (!s->shown) {
        Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(s = Find(hwnd)))
            return was;
        s->shown = true;
        s->style |= WS_VISIBLE;
        if (QWidget* outer = OuterWidget(*s))
            outer->show();
        // Nothing was painted while the window was hidden, so the whole client area is marked for
        // painting.
        Invalidate(*s, QRegion(0, 0, ClientSize(*s).cx, ClientSize(*s).cy), true);
    }
    // Minimizing leaves the stored rectangle alone, reports a client size of zero and returns
    // before the activation step. A second minimize sends no further WM_SIZE.
    if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) {
        if (!s->minimized) {
            s->minimized = true;
            Send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        return was;
    }
    if (cmd == SW_MAXIMIZE && !IsChildStyle(*s) && !s->maximized) {
        RECT wa{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &wa, 0);
        // Set before SetWindowPos, because SendSizeMove reads this flag to report SIZE_MAXIMIZED
        // instead of SIZE_RESTORED.
        s->maximized = true;
        s->minimized = false;
        SetWindowPos(hwnd, nullptr, wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (!(s = Find(hwnd)))
            return was;
    } else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && (s->minimized || s->maximized)) {
        s->minimized = false;
        s->maximized = false;
        const SIZE c = ClientSize(*s);
        Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.cx), static_cast<WORD>(c.cy)));
        if (!(s = Find(hwnd)))
            return was;
    }
    if (activate && !IsChildStyle(*s))
        SetActive(hwnd, false);
    return was;
}

// Turns a finished geometry change into WM_SIZE and then WM_MOVE. DefWindowProc calls it for
// WM_WINDOWPOSCHANGED, so a window that handles that message without passing it on gets neither
// from here.
void wnd::SendSizeMove(HWND hwnd, bool sized, bool moved)
{
    State* s = Find(hwnd);
    if (!s)
        return;
    if (sized) {
        const SIZE c = ClientSize(*s);
        const WPARAM type = s->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        Send(hwnd, WM_SIZE, type, MAKELPARAM(static_cast<WORD>(c.cx), static_cast<WORD>(c.cy)));
        if (!(s = Find(hwnd)))
            return;
    }
    if (moved) {
        // Read only after WM_SIZE was handled, so a move made by that handler is already included.
        const POINT o = ClientOrigin(*s);
        Send(hwnd, WM_MOVE, 0, PlatformPackPoint(o.x, o.y));
    }
}

namespace {

// Restacks the outer widget. Qt can only order widgets that share a parent, so a reference window
// under another parent, or one without a widget, leaves the order as it was.
void ApplyZOrder(State& s, HWND after)
{
    QWidget* w = OuterWidget(s);
    if (!w)
        return;
    if (after == HWND_TOP || after == HWND_TOPMOST)
        w->raise();
    else if (after == HWND_BOTTOM)
        w->lower();
    else if (State* a = Find(after); a && OuterWidget(*a) && OuterWidget(*a)->parentWidget() == w->parentWidget())
        w->stackUnder(OuterWidget(*a));
}

}   // namespace

// The common path for position, size, z-order and visibility. It lets the window adjust the
// proposal, stores the rectangle, updates the Qt widget and the image, and only then tells the
// window what changed, so handlers see the new state.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return FALSE;
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    // With SWP_NOMOVE or SWP_NOSIZE the caller's numbers mean nothing, so the current values are
    // filled in. The handler of WM_WINDOWPOSCHANGING then always sees a complete rectangle.
    if (flags & SWP_NOMOVE) {
        wp.x = s->rect.left;
        wp.y = s->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = s->rect.right - s->rect.left;
        wp.cy = s->rect.bottom - s->rect.top;
    }
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(s = Find(hwnd)))
        return FALSE;
    // Keeps right and bottom from falling below left and top, whatever the caller or the handler
    // asked for.
    wp.cx = std::max(wp.cx, 0);
    wp.cy = std::max(wp.cy, 0);
    const RECT old = s->rect;
    // Must be taken before the rectangle changes: it decides whether the client area was resized,
    // and ResizeImage needs the old size.
    const SIZE oldClient = ClientSize(*s);
    s->rect = RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    const bool moved = old.left != s->rect.left || old.top != s->rect.top;
    const SIZE newClient = ClientSize(*s);
    const bool sized = oldClient.cx != newClient.cx || oldClient.cy != newClient.cy;
    ApplyWidgetGeometry(*s);
    if (sized)
        ResizeImage(*s, oldClient);
    if (!(flags & SWP_NOZORDER))
        ApplyZOrder(*s, insertAfter);
    // Tells the receiver what really changed. A window going from left 10 to left 30 with the same
    // client size gets SWP_NOSIZE added, so DefWindowProc sends WM_MOVE but no WM_SIZE.
    wp.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
    if (!moved && !sized)
        wp.flags |= SWP_NOMOVE | SWP_NOSIZE;
    if (moved || sized)
        Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    // The handler may have destroyed the window. The new position was applied by then, so the call
    // still counts as done.
    if (!Find(hwnd))
        return TRUE;
    // Visibility comes last and goes through ShowWindow, so the window is already in place when it
    // appears and WM_SHOWWINDOW is sent as usual.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // The null window is not read as HWND_TOP here, because SWP_NOZORDER skips the restacking.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return FALSE;
    if (QWidget* outer = OuterWidget(*s))
        outer->raise();
    // Child windows are only raised. A top-level window is activated as well, but only if it is
    // shown.
    if (!IsChildStyle(*s) && s->shown)
        SetActive(hwnd, false);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rc)
{
    State* s = Find(hwnd);
    if (!s || !rc)
        return FALSE;
    // The desktop's size is taken from the screen rectangle, moved to start at 0,0 like any other
    // client rectangle.
    if (s->desktop) {
        const RECT sr = ScreenRect();
        *rc = RECT{0, 0, sr.right - sr.left, sr.bottom - sr.top};
        return TRUE;
    }
    const SIZE c = ClientSize(*s);
    *rc = RECT{0, 0, c.cx, c.cy};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rc)
{
    State* s = Find(hwnd);
    if (!s || !rc)
        return FALSE;
    if (s->desktop) {
        *rc = ScreenRect();
        return TRUE;
    }
    // A child's rectangle is stored in its parent's client coordinates, a top-level one in screen
    // coordinates. A child at left 10 in a parent whose client area starts at screen x 100 is
    // reported at left 110, with its width unchanged.
    POINT tl{s->rect.left, s->rect.top};
    if (IsChildStyle(*s) && s->parent)
        tl = ClientToScreenPt(s->parent, tl);
    *rc = RECT{tl.x, tl.y, tl.x + s->rect.right - s->rect.left, tl.y + s->rect.bottom - s->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt)
{
    if (!Find(hwnd) || !pt)
        return FALSE;
    *pt = ClientToScreenPt(hwnd, *pt);
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt)
{
    if (!Find(hwnd) || !pt)
        return FALSE;
    *pt = ScreenToClientPt(hwnd, *pt);
    return TRUE;
}

// Shifts the points by the distance between the two client origins; a null window stands for the
// screen. From origin (100,50) to origin (30,20) the shift is (70,30), so (5,5) becomes (75,35).
// The shift is returned with x in the low word and y in the high word.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT count)
{
    if (!pts)
        return 0;
    const POINT a = from ? ClientToScreenPt(from, POINT{0, 0}) : POINT{0, 0};
    const POINT b = to ? ClientToScreenPt(to, POINT{0, 0}) : POINT{0, 0};
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// The text travels as a message, so a window class can keep its text in its own way. DefWindowProc
// stores it for the others. Null is passed on as an empty string.
BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!Find(hwnd))
        return FALSE;
    return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

// maxCount includes the terminating zero. With the default handling the result is the number of
// characters copied without it.
int GetWindowText(HWND hwnd, LPSTR text, int maxCount)
{
    if (!Find(hwnd) || !text || maxCount <= 0)
        return 0;
    return static_cast<int>(Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLength(HWND hwnd)
{
    return Find(hwnd) ? static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

HWND GetParent(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return nullptr;
    // The stored handle may name a window that is already gone, so it is returned only while it
    // can still be found. For a top-level window this is the owner.
    return Find(s->parent) ? s->parent : nullptr;
}

namespace {
// Children of a window in z-order, top first (Qt stacks the last child on top).
std::vector<HWND> ChildrenTopFirst(HWND parent)
{
    std::vector<HWND> out;
    State* p = Find(parent);
    if (p && p->widget) {
        const QObjectList& kids = p->widget->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            auto* w = qobject_cast<QWidget*>(*it);
            // Widgets that are windows of their own can be Qt children too, but they are not child
            // windows in the sense of this list.
            if (!w || w->isWindow())
                continue;
            HWND h = WndQtHandle(w);
            if (h && h != parent)
                out.push_back(h);
        }
        return out;
    }
    // Without a widget there is no Qt stacking to read, so the children come in the order of the
    // handle list.
    for (HWND h : AllHandles()) {
        State* s = Find(h);
        if (s && IsChildStyle(*s) && s->parent == parent)
            out.push_back(h);
    }
    return out;
}

// The windows among which GetWindow steps. A child's siblings come in z-order, while top-level
// windows come in the order of the handle list.
std::vector<HWND> Siblings(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s)
        return {};
    if (IsChildStyle(*s))
        return ChildrenTopFirst(s->parent);
    std::vector<HWND> tops;
    for (HWND h : AllHandles()) {
        State* t = Find(h);
        if (t && !IsChildStyle(*t))
            tops.push_back(h);
    }
    return tops;
}
}   // namespace

HWND GetWindow(HWND hwnd, UINT cmd)
{
    State* s = Find(hwnd);
    if (!s)
        return nullptr;
    switch (cmd) {
    case GW_CHILD: {
        auto kids = ChildrenTopFirst(hwnd);
        return kids.empty() ? nullptr : kids.front();
    }
    // One field holds the parent of a child and the owner of a top-level window, so a child has no
    // owner to report.
    case GW_OWNER: return IsChildStyle(*s) ? nullptr : GetParent(hwnd);
    default: break;
    }
    auto sib = Siblings(hwnd);
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (sib.empty())
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    // Both neighbours are null at the ends of the list, and also when the window itself is not in
    // it.
    case GW_HWNDNEXT: return (it != sib.end() && it + 1 != sib.end()) ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return (it != sib.end() && it != sib.begin()) ? *(it - 1) : nullptr;
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    // Null asks for a top-level window, and the first one in the handle list is taken.
    if (!hwnd) {
        for (HWND h : AllHandles())
            if (State* s = Find(h); s && !IsChildStyle(*s))
                return h;
        return nullptr;
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    State* s = Find(hwnd);
    if (!s)
        return nullptr;
    // A top-level window's parent is the desktop here, even when it has an owner. Every other flag
    // value gives the enclosing top-level window.
    if (flags == GA_PARENT)
        return IsChildStyle(*s) ? s->parent : GetDesktopWindow();
    return TopLevelOf(hwnd);
}

// A window does not count as its own child, although IsSelfOrDescendant accepts it.
BOOL IsChild(HWND parent, HWND hwnd) { return hwnd != parent && IsSelfOrDescendant(parent, hwnd); }

// Looks at direct children only, not at deeper levels. When several share the id, the first in the
// handle list wins.
HWND GetDlgItem(HWND parent, int id)
{
    for (HWND h : AllHandles()) {
        State* s = Find(h);
        if (s && IsChildStyle(*s) && s->parent == parent && s->id == id)
            return h;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    State* s = Find(hwnd);
    return s && IsChildStyle(*s) ? s->id : 0;
}

LONG GetWindowLong(HWND hwnd, int index)
{
    State* s = Find(hwnd);
    if (!s)
        return 0;
    switch (index) {
    case GWL_STYLE: return static_cast<LONG>(s->style);
    case GWL_EXSTYLE: return static_cast<LONG>(s->exStyle);
    case GWL_ID: return s->id;
    default: return 0;
    }
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    State* s = Find(hwnd);
    if (!s)
        return 0;
    LONG old = 0;
    switch (index) {
    case GWL_STYLE:
        // Passing 0 for a visible child therefore leaves WS_VISIBLE and WS_CHILD set and clears
        // the rest. The caller gets the style as it was before.
        old = static_cast<LONG>(s->style);
        // Visibility, enabling and the child bit change only through their own calls.
        s->style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED | WS_CHILD)) |
                   (s->style & (WS_VISIBLE | WS_DISABLED | WS_CHILD));
        break;
    case GWL_EXSTYLE:
        old = static_cast<LONG>(s->exStyle);
        s->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_ID:
        old = s->id;
        s->id = value;
        break;
    default: break;
    }
    return old;
}

HWND WindowFromPoint(POINT pt)
{
    QWidget* w = QApplication::widgetAt(pt.x, pt.y);
    return w ? WndQtHandle(w) : nullptr;
}

BOOL MessageBeep(UINT) { return TRUE; }

// ---------------------------------------------------------------- messages

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Send(hwnd, message, wParam, lParam);
}

// What a window does with a message it does not handle itself. Several cases send further messages
// or destroy the window, so the State pointer holds only until the first of those calls.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    State* s = Find(hwnd);
    if (!s)
        return 0;
    switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
        // The paint pair draws nothing itself, but it settles the pending update. Without it the
        // area would stay due for painting.
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // Zero tells the sender that the background was not erased, since the class has no brush
        // for it.
        if (!s->cls.hbrBackground)
            return 0;
        RECT rc{};
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, s->cls.hbrBackground);
        return 1;
    }
    case WM_SETTEXT:
        s->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        // Only a top-level window has a title for Qt to show. A child's text is just stored.
        if (OuterWidget(*s) && !IsChildStyle(*s))
            OuterWidget(*s)->setWindowTitle(QString::fromLatin1(s->text.c_str()));
        return TRUE;
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<LPSTR>(lParam);
        const int max = static_cast<int>(wParam);
        if (!out || max <= 0)
            return 0;
        // One place is kept for the terminating zero. "Hello" with room for 4 is copied as "Hel"
        // and gives 3.
        const int n = std::min<int>(static_cast<int>(s->text.size()), max - 1);
        std::memcpy(out, s->text.data(), static_cast<std::size_t>(n));
        out[n] = '\0';
        return n;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case WM_SETFONT: s->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETICON: {
        // Anything other than ICON_BIG uses the small slot. The previous icon is returned, and
        // only the big icon of a top-level window reaches Qt.
        HICON& slot = wParam == ICON_BIG ? s->iconBig : s->iconSmall;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (OuterWidget(*s) && !IsChildStyle(*s) && wParam == ICON_BIG)
            OuterWidget(*s)->setWindowIcon(slot ? PlatformLoadIcon(IconResourceId(slot)) : QIcon());
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? s->iconBig : s->iconSmall);
    case WM_NCACTIVATE: return TRUE;
    case WM_ACTIVATE:
        // Takes the focus only on activation of a window that is not minimized, and only if the
        // focus is not already inside it, so a focused child keeps it.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && !IsSelfOrDescendant(hwnd, GetFocus()))
            SetFocus(hwnd);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_SETCURSOR:
        // The parent is asked first and can settle the cursor by returning nonzero. Since it does
        // the same in turn, the outermost window decides before the inner ones.
        if (IsChildStyle(*s) && s->parent && Find(s->parent)) {
            if (Send(s->parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        }
        // Hit-test codes can be negative, hence the signed cast. The window is looked up again
        // because the parent's handler may have destroyed it.
        if (static_cast<SHORT>(LOWORD(lParam)) == HTCLIENT && (s = Find(hwnd)))
            SetCursor(ClassCursor(*s));
        return FALSE;
    case WM_MOUSEACTIVATE:
        // A parent's nonzero answer overrides the default, so a dialog can keep a click in a child
        // from activating it.
        if (IsChildStyle(*s) && s->parent && Find(s->parent)) {
            const LRESULT r = Send(s->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
        // An unhandled wheel message climbs from child to parent until a window handles it or a
        // top-level window is reached.
        if (IsChildStyle(*s) && s->parent && Find(s->parent))
            return Send(s->parent, WM_MOUSEWHEEL, wParam, lParam);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        // Size limits hold only for top-level windows with a caption or a sizing border, and only
        // when the size is to change.
        if (wp && !IsChildStyle(*s) && (s->style & (WS_CAPTION | WS_THICKFRAME)) && !(wp->flags & SWP_NOSIZE)) {
            MINMAXINFO mmi{};
            const RECT sr = ScreenRect();
            mmi.ptMaxSize = POINT{sr.right - sr.left, sr.bottom - sr.top};
            mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
            mmi.ptMaxTrackSize = POINT{32767, 32767};
            // The defaults are filled in first, so a handler needs to change only the limits it
            // cares about.
            Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
            // The upper bound is raised to at least the minimum, because std::clamp needs ordered
            // bounds. A minimum of 200 with a maximum of 100 gives exactly 200.
            wp->cx = std::clamp<int>(wp->cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
            wp->cy = std::clamp<int>(wp->cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (wp)
            SendSizeMove(hwnd, !(wp->flags & SWP_NOSIZE), !(wp->flags & SWP_NOMOVE));
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command, so they are masked off: 0xF063 also
        // counts as 0xF060.
        if ((wParam & 0xFFF0) == 0xF060)   // SC_CLOSE
            Send(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Input that gets this far was not consumed by the window's own handler, and that is noted
        // for the native side.
        NoteNativeDefault(hwnd, message);
        return 0;
    default: return 0;
    }
}

// ---------------------------------------------------------------- icons

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    // Icons are known by number only. A real string as name gives null.
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    const UINT id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
    // An icon handle is the resource number with bit 0x10000 set, not a pointer. System icon 32513
    // (0x7F01) becomes 0x17F01. These numbers need no resource, but only count with a null
    // instance.
    if (instance == nullptr && id >= 32512 && id < 32520)
        return reinterpret_cast<HICON>(std::uintptr_t{0x10000} | id);   // a system icon
    if (PlatformIconSizes(id).empty())
        return nullptr;
    return reinterpret_cast<HICON>(std::uintptr_t{0x10000} | id);
}

// LoadIcon allocates nothing, so there is nothing to free.
BOOL DestroyIcon(HICON icon) { return icon ? TRUE : FALSE; }

// ---------------------------------------------------------------- destruction

namespace {

// Lists a window before its children, at every depth. DestroyWindow relies on this: forwards gives
// parents first, backwards gives children first.
void CollectTree(HWND hwnd, std::vector<HWND>& out)
{
    out.push_back(hwnd);
    for (HWND h : AllHandles()) {
        State* s = Find(h);
        if (s && IsChildStyle(*s) && s->parent == hwnd)
            CollectTree(h, out);
    }
}

// Finds top-level windows owned by any window of the tree, not just by its root. Those already
// being destroyed are left out.
std::vector<HWND> OwnedBy(const std::vector<HWND>& tree)
{
    std::vector<HWND> owned;
    for (HWND h : AllHandles()) {
        State* s = Find(h);
        if (s && !IsChildStyle(*s) && !s->destroying &&
            std::find(tree.begin(), tree.end(), s->parent) != tree.end())
            owned.push_back(h);
    }
    return owned;
}

}   // namespace

// Takes down the window, its children and the windows they own. Everything that can run handlers
// comes while the handles still work; then each State is freed, and the Qt widget goes last. It
// works on the UI thread only.
BOOL DestroyWindow(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s || s->desktop || s->destroying || !OnUiThread())
        return FALSE;
    std::vector<HWND> tree;
    CollectTree(hwnd, tree);
    // The whole tree is marked before any message goes out, so a handler that calls DestroyWindow
    // on one of these windows gets FALSE instead of starting a second teardown.
    for (HWND h : tree)
        if (State* t = Find(h))
            t->destroying = true;
    // Owned windows go first, whole.
    for (HWND owned : OwnedBy(tree))
        DestroyWindow(owned);
    // Must be read before the loop below, which clears the activation.
    const bool wasActive = GetActiveWindow() == hwnd;
    for (HWND h : tree)
        InputWindowGone(h);   // capture (WM_CAPTURECHANGED), focus, activation
    if (wasActive && Find(hwnd))
        InputActivateOwnerOf(hwnd);
    if (State* t = Find(hwnd); t && OuterWidget(*t))
        OuterWidget(*t)->hide();
    // WM_DESTROY parent first, WM_NCDESTROY children first.
    for (HWND h : tree)
        Send(h, WM_DESTROY, 0, 0);
    // The guarded pointer turns null if a handler deletes the widget in the meantime, so it is not
    // deleted twice.
    QPointer<QWidget> widget;
    if (State* t = Find(hwnd))
        widget = OuterWidget(*t);   // the frame widget takes the window's widget with it
    // With children B and C of A, and D inside B, the list is A, B, D, C, and this loop runs C, D,
    // B, A.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        const HWND h = *it;
        Send(h, WM_NCDESTROY, 0, 0);
        State* t = Find(h);
        if (!t)
            continue;
        // Kept aside because the State is deleted before PostNcDestroy is called.
        CWnd* w = t->wnd;
        KillTimersOf(h);
        DragWindowGone(h);
        CloseDCsOf(h);
        // From here on Find no longer knows the handle, so calls made from PostNcDestroy cannot
        // reach the State about to be deleted.
        RemoveHandle(h);
        t->wnd = nullptr;
        // The widget can outlive the State, so it must stop naming a handle that no longer exists.
        if (t->widget)
            t->widget->setProperty("ostrel_hwnd", QVariant());
        if (t->frame)
            t->frame->setProperty("ostrel_frame_hwnd", QVariant());
        delete t;
        if (w) {
            w->m_hWnd = nullptr;
            w->PostNcDestroy();   // may delete w
        }
    }
    // Qt must not lose a widget while it delivers one of its events.
    if (widget) {
        if (g_filterDepth > 0 || DispatchDepth() > 0)
            widget->deleteLater();
        else
            delete widget.data();
    }
    return TRUE;
}

