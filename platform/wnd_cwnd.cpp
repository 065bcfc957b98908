// CCmdTarget and CWnd: message maps, creation, and the members over the
// window functions.
#include "platform/wnd_internal.h"

#include <QApplication>

#include <algorithm>

using namespace wnd;

// ---------------------------------------------------------------- CCmdTarget

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    // The walk starts at the map it is given and follows pfnGetBaseMap towards the base, so the
    // first match wins and a derived class's entry hides its base's entry for the same message. A
    // null pfnGetBaseMap ends it.
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        // The entry whose pfnInvoke is null ends the table, so a real entry without an invoker
        // would hide the ones after it.
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfnInvoke; ++e) {
            // The ID range includes both ends: an entry for 100 to 110 takes 110 but not 111.
            // Plain window messages are looked up with code 0 and ID 0, so their entries need code
            // 0 and a range that holds 0.
            if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // An empty table still needs its terminating entry. Both objects are static because callers
    // keep only pointers to them, and the null base makes this map the end of the chain.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::DispatchMapEntry(UINT message, UINT code, UINT id, AFX_MSGCALL& call)
{
    // FALSE has two sources, no entry and an invoker that declined, and the caller can't tell them
    // apart.
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), message, code, id);
    return e ? e->pfnInvoke(this, call) : FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (!e)
        return FALSE;
    // pHandlerInfo is used only as a flag here: nothing is written through it, and a non-null
    // pointer keeps the handler from running.
    if (pHandlerInfo)
        return TRUE;   // only asked whether there is a handler
    // The handler gets a rebuilt WM_COMMAND: the ID in the low word, the code in the high word and
    // no control handle in lParam. call.result is dropped, so only the invoker's BOOL reaches the
    // caller.
    AFX_MSGCALL call{WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), static_cast<WORD>(nCode)), 0, pExtra, 0};
    return e->pfnInvoke(this, call);
}

namespace afx_detail {
CWnd* WndFromHandle(WPARAM handle) { return CWnd::FromHandle(reinterpret_cast<HWND>(handle)); }
CDC* DCFromHandle(WPARAM hdc) { return CDC::FromHandle(reinterpret_cast<HDC>(hdc)); }
}   // namespace afx_detail

// ---------------------------------------------------------------- CWnd

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // An object without a live window has nothing to destroy, and the desktop's window must
    // outlast its object. Derived destructors have already run by now, so virtual calls made while
    // the window goes end at CWnd's versions; a derived class that needs its own handlers then
    // must destroy the window earlier.
    State* s = m_hWnd ? Find(m_hWnd) : nullptr;
    if (!s || s->desktop)
        return;
    // Deleted while its window is being destroyed (a child deleted in its
    // parent's WM_DESTROY): the destruction goes on without this object.
    if (s->destroying) {
        // The link is cut on both sides: FromHandle gives null for this window from now on, and
        // the rest of the destruction can't reach the freed object.
        s->wnd = nullptr;
        m_hWnd = nullptr;
        return;
    }
    ::DestroyWindow(m_hWnd);
}

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    // The base link is a function and not a pointer to a map, so no order of static initialization
    // between classes matters.
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

CWnd* CWnd::FromHandle(HWND hwnd)
{
    // No temporary wrapper is made: a live window that has no CWnd attached gives null, just as an
    // unknown handle does. Callers must test the result.
    State* s = Find(hwnd);
    return s ? s->wnd : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) { return FromHandle(hwnd); }

BOOL CWnd::Attach(HWND hWndNew)
{
    State* s = Find(hWndNew);
    // An object holds one window at a time, so Detach has to come before a second Attach. Unknown
    // handles and the desktop are refused.
    if (m_hWnd || !s || s->desktop)
        return FALSE;
    // The window changes hands. The former object loses its handle, otherwise its destructor would
    // destroy a window that now belongs to this one.
    if (s->wnd && s->wnd != this)
        s->wnd->m_hWnd = nullptr;
    s->wnd = this;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach()
{
    const HWND h = m_hWnd;
    // The state is cleared only if it still points here, so a window that another object has taken
    // over keeps its new owner. After Detach the destructor leaves the window alone.
    if (State* s = Find(h); s && s->wnd == this)
        s->wnd = nullptr;
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    return pParent ? Attach(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID))) : FALSE;
}

// CreateEx calls this before it allocates anything, so FALSE stops the creation with nothing to
// undo. Changes made to the structure take effect, because CreateEx reads its values from there
// afterwards.
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

void CWnd::PostNcDestroy() {}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*)
{
    // WS_CHILD is forced on, so this call fails in CreateEx when there is no parent window.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    const bool child = (dwStyle & WS_CHILD) != 0;
    // The rectangle becomes a position and a size: {10, 20, 110, 70} gives x 10, y 20, width 100,
    // height 50. A child's ID travels in the menu argument; for other windows nID is not used.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    child ? reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(nID)) : nullptr, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    // The object must not hold a window yet, and the widgets made below need the UI thread and an
    // existing QApplication.
    if (m_hWnd || !OnUiThread() || !QApplication::instance())
        return FALSE;
    NoteUiThread();
    EnsureDispatcher();
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.lpCreateParams = lpParam;
    // The hook runs once the structure is full and may change any field, so everything below reads
    // cs and not the parameters.
    if (!PreCreateWindow(cs))
        return FALSE;
    const DWORD style = static_cast<DWORD>(cs.style);
    const bool child = (style & WS_CHILD) != 0;
    // The desktop as parent means no parent, so a child window of the desktop is refused two tests
    // further down.
    HWND parent = cs.hwndParent == ::GetDesktopWindow() ? nullptr : cs.hwndParent;
    State* ps = Find(parent);
    if (parent && !ps)
        return FALSE;
    if (child && !ps)
        return FALSE;
    if (!child && ps && IsChildStyle(*ps))
        parent = TopLevelOf(parent);   // a top-level window's owner is a top-level window
    // The lookup is repeated because parent may just have been replaced by its top-level window.
    ps = Find(parent);

    // The class.
    ClassEntry plain;
    // A null, integer or unregistered class name does not fail: the window gets this plain class
    // with double clicks and the arrow cursor. It is declared at this level because ce may point
    // to it until the function ends.
    plain.cls.style = CS_DBLCLKS;
    plain.cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    const ClassEntry* ce = &plain;
    // An integer name is a number in a pointer's place and must not be read as a string. Real
    // names are looked up in lower case, so their case doesn't matter.
    if (cs.lpszClass && !IsIntName(cs.lpszClass)) {
        auto it = Classes().find(Lower(cs.lpszClass));
        if (it != Classes().end())
            ce = &it->second;
    }

    auto* s = new State;
    s->wnd = this;
    // Both bits are held back. WS_DISABLED returns below together with the enabled flag, so the
    // two agree, and showing waits for the ShowWindow call at the end, when the window is
    // complete.
    s->style = style & ~(WS_VISIBLE | WS_DISABLED);
    s->exStyle = cs.dwExStyle;
    s->parent = parent;
    s->id = child ? static_cast<int>(reinterpret_cast<std::uintptr_t>(cs.hMenu)) : 0;
    s->cls = ce->cls;
    s->className = ce->name.empty() ? std::string("") : ce->name;
    s->enabled = (style & WS_DISABLED) == 0;
    if (!s->enabled)
        s->style |= WS_DISABLED;
    s->text = cs.lpszName ? cs.lpszName : "";
    // Negative sizes count as zero: x 10 with cx -5 gives left 10 and right 10, never an inverted
    // rectangle.
    s->rect = RECT{cs.x, cs.y, cs.x + std::max(cs.cx, 0), cs.y + std::max(cs.cy, 0)};
    // The handle is in place before the factory and the first message run, so handlers can already
    // use m_hWnd. The copy in self is for the code below, since a handler may destroy the window
    // and clear the member.
    m_hWnd = NewHandle(s);
    const HWND self = m_hWnd;

    QWidget* parentWidget = ps ? ps->widget.data() : nullptr;
    // A class may bring a factory for its widget. When it has none, or the factory returns null,
    // the window gets a PlatformWndWidget that draws from the image made below.
    QWidget* widget = ce->factory ? ce->factory(this, cs, parentWidget) : nullptr;
    s->native = widget != nullptr;
    if (!widget)
        widget = new PlatformWndWidget(parentWidget);
    else if (widget->parentWidget() != parentWidget)
        widget->setParent(parentWidget);
    if (!child) {
        // Without the Window flag, Qt would embed a widget that has a parent inside that parent.
        // With it, the window stands alone while its owner's widget stays its Qt parent, which
        // also means that deleting the owner's widget deletes this one.
        widget->setWindowFlags(Qt::Window);
        widget->setWindowTitle(QString::fromLatin1(s->text.c_str()));
    }
    // The input filter finds the window through this property, so it has to be set before
    // InstallInput.
    widget->setProperty("ostrel_hwnd", QVariant::fromValue<qulonglong>(reinterpret_cast<std::uintptr_t>(self)));
    widget->hide();
    s->widget = widget;
    if (!s->native) {
        const SIZE c = ClientSize(*s);
        // The image is at least 1 by 1, because a QImage with a zero side is a null image.
        s->image = std::make_shared<QImage>(std::max<int>(c.cx, 1), std::max<int>(c.cy, 1), QImage::Format_RGB32);
        s->image->fill(0xFF000000u);
    }
    ApplyWidgetGeometry(*s);
    InstallInput(widget);

    // Top-level windows take the size limits their handlers give.
    if (!child && (s->style & (WS_CAPTION | WS_THICKFRAME))) {
        // The proposed size passes through WM_WINDOWPOSCHANGING before the window is announced.
        // Only cx and cy are taken back; a position changed there has no effect.
        WINDOWPOS wp{self, nullptr, cs.x, cs.y, s->rect.right - s->rect.left, s->rect.bottom - s->rect.top, 0};
        ::DefWindowProc(self, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        // Handlers have run and may have destroyed the window, which would leave s dangling. The
        // same lookup follows each later step that sends messages.
        if (!(s = Find(self)))
            return FALSE;
        s->rect.right = s->rect.left + wp.cx;
        s->rect.bottom = s->rect.top + wp.cy;
        ApplyWidgetGeometry(*s);
        if (s->image)
            ResizeImage(*s, ClientSize(*s));
    }

    // Both creation messages share this copy, so what a WM_NCCREATE handler changes is seen by
    // WM_CREATE, while cs stays as it was. Its style is the stored one, without WS_VISIBLE.
    CREATESTRUCT created = cs;
    created.style = static_cast<LONG>(s->style);
    // The two messages refuse in different ways: WM_NCCREATE with 0, WM_CREATE with -1. After a
    // refused WM_NCCREATE, WM_CREATE isn't sent at all.
    if (!Send(self, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&created)) ||
        Send(self, WM_CREATE, 0, reinterpret_cast<LPARAM>(&created)) == -1) {
        ::DestroyWindow(self);
        return FALSE;
    }
    // A handler can destroy the window and still return success.
    if (!Find(self))
        return FALSE;
    // Size and move messages come after WM_CREATE, so their handlers can rely on what OnCreate set
    // up.
    SendSizeMove(self, true, true);
    if (!(s = Find(self)))
        return FALSE;
    {
        const SIZE c = ClientSize(*s);
        wnd::Invalidate(*s, QRegion(0, 0, c.cx, c.cy), true);
    }
    // The local style is tested because the stored one had WS_VISIBLE removed.
    if (style & WS_VISIBLE)
        ::ShowWindow(self, SW_SHOW);
    return Find(self) != nullptr;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // FALSE from OnWndMsg means that no handler took the message, and only then does the default
    // processing supply the result.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT dummy = 0;
    LRESULT& out = pResult ? *pResult : dummy;
    // Commands and notifications are matched by code and ID as well, so they go through OnCommand
    // and OnNotify and not through the plain lookup below. A handled command reports 1.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        out = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
        out = r;
        return TRUE;
    }
    AFX_MSGCALL call{message, wParam, lParam, nullptr, 0};
    UINT lookup = message;
    // The whole family of colour messages shares the one map entry WM_CTLCOLOR. The kind of
    // control goes into pExtra as an offset: WM_CTLCOLORBTN (0x135) less WM_CTLCOLORMSGBOX (0x132)
    // gives 3. call.message keeps the original number.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        lookup = WM_CTLCOLOR;
        call.pExtra = reinterpret_cast<void*>(static_cast<std::uintptr_t>(message - WM_CTLCOLORMSGBOX));
    }
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), lookup, 0, 0);
    // An invoker that returns FALSE counts as no handler, and the caller's result stays untouched.
    if (!e || !e->pfnInvoke(this, call))
        return FALSE;
    out = call.result;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    // A wParam of 0x00010005 is split into ID 5 and code 1. The control handle in lParam isn't
    // passed on to OnCmdMsg.
    return OnCmdMsg(LOWORD(wParam), static_cast<int>(HIWORD(wParam)), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    // The control's ID and the notification code both come from the header, not from wParam. The
    // header itself goes to the handler in pExtra.
    const AFX_MSGMAP_ENTRY* e =
        AfxFindMessageEntry(GetMessageMap(), WM_NOTIFY, hdr->code, static_cast<UINT>(hdr->idFrom));
    if (!e)
        return FALSE;
    AFX_MSGCALL call{WM_NOTIFY, static_cast<WPARAM>(hdr->idFrom), lParam, hdr, 0};
    if (!e->pfnInvoke(this, call))
        return FALSE;
    if (pResult)
        *pResult = call.result;
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::Default()
{
    // The message is taken from the record of the one being handled, not from the handler's
    // arguments, so this belongs inside a handler.
    const MSG* m = PlatformGetCurrentMessage();
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

const MSG* CWnd::GetCurrentMessage() { return PlatformGetCurrentMessage(); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    for (HWND h : AllHandles()) {
        // An earlier recipient may have destroyed this window. Windows without the child style are
        // skipped because their parent field names an owner, which would otherwise match in the
        // shallow case.
        State* s = Find(h);
        if (!s || !IsChildStyle(*s))
            continue;
        // With bDeep descendants at any depth match, without it only direct children.
        if (bDeep ? ::IsChild(m_hWnd, h) : s->parent == m_hWnd)
            ::SendMessage(h, message, wParam, lParam);
    }
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect)
        ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                     bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    // A RECT is laid out as two POINTs, so its corners are mapped as an array of two. The null
    // handle stands for the screen.
    if (lpRect)
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    if (lpRect)
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    RECT me{};
    GetWindowRect(&me);
    RECT around{};
    CWnd* owner = pAlternateOwner ? pAlternateOwner : GetParent();
    // Without a parent or owner that has a window, the work area of the screen is the frame to
    // centre in.
    if (owner && owner->m_hWnd)
        owner->GetWindowRect(&around);
    else
        SystemParametersInfo(SPI_GETWORKAREA, 0, &around, 0);
    const int w = me.right - me.left, h = me.bottom - me.top;
    // An owner from 100 to 500 and a window 200 wide give 300 - 100 = 200 as the left edge.
    POINT tl{(around.left + around.right) / 2 - w / 2, (around.top + around.bottom) / 2 - h / 2};
    // The point is in screen coordinates so far, but a child is placed relative to its parent's
    // client area.
    if (State* s = Find(m_hWnd); s && IsChildStyle(*s))
        tl = ScreenToClientPt(s->parent, tl);
    ::SetWindowPos(m_hWnd, nullptr, tl.x, tl.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase)
{
    ::InvalidateRgn(m_hWnd, pRgn ? static_cast<HRGN>(*pRgn) : nullptr, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? static_cast<HRGN>(*prgnUpdate) : nullptr, flags);
}

CDC* CWnd::GetDC()
{
    HDC dc = ::GetDC(m_hWnd);
    return dc ? CDC::FromHandle(dc) : nullptr;
}

int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

BOOL CWnd::IsIconic() const
{
    State* s = Find(m_hWnd);
    return s && s->minimized;
}

BOOL CWnd::IsZoomed() const
{
    State* s = Find(m_hWnd);
    return s && s->maximized;
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    State* s = Find(m_hWnd);
    if (!s)
        return FALSE;
    // The old style is kept for the comparison below, so TRUE means that the stored style really
    // changed. A bit given in both dwRemove and dwAdd ends up set, since adding comes last.
    const DWORD old = s->style;
    ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>((old & ~dwRemove) | dwAdd));
    return old != s->style;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    State* s = Find(m_hWnd);
    if (!s)
        return FALSE;
    const DWORD old = s->exStyle;
    // The extended style is written straight into the state; no message is sent from here, while
    // ModifyStyle goes through SetWindowLong.
    s->exStyle = (old & ~dwRemove) | dwAdd;
    return old != s->exStyle;
}

void CWnd::SetWindowText(LPCSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(
        ::SendMessage(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return reinterpret_cast<HICON>(::SendMessage(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? static_cast<HFONT>(*pFont) : nullptr),
                  bRedraw);
}

CFont* CWnd::GetFont() const
{
    HFONT f = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    return f ? CFont::FromHandle(f) : nullptr;
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::GetOwner() const
{
    State* s = Find(m_hWnd);
    // The state's parent field has two meanings: the parent of a child window and the owner of any
    // other. The style decides which one it is.
    return s && !IsChildStyle(*s) ? FromHandle(s->parent) : GetParent();
}

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(TopLevelOf(m_hWnd)); }

CWnd* CWnd::GetParentOwner() const
{
    HWND h = m_hWnd;
    // The climb ends at the first window that isn't a child or whose parent is unknown. The result
    // is that window's owner or, if it has none, the window itself.
    for (State* s = Find(h); s && IsChildStyle(*s) && Find(s->parent); s = Find(h))
        h = s->parent;
    return FromHandle(::GetParent(h) ? ::GetParent(h) : h);
}

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return ::SetWindowLong(m_hWnd, GWL_ID, nID); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    HWND h = pParent ? pParent->m_hWnd : nullptr;
    // A null pParent and a pParent without a window both fall back to the application's main
    // window, if a source for it is set.
    if (!h && g_mainWndSource) {
        CWnd* main = g_mainWndSource();
        h = main ? main->m_hWnd : nullptr;
    }
    // A dead handle or the desktop can't be an owner, so the result is null then.
    if (!Find(h) || h == ::GetDesktopWindow())
        h = nullptr;
    h = h ? TopLevelOf(h) : nullptr;
    if (pWndTop) {
        // The returned window is only the nearest top-level one; pWndTop gets the far end of its
        // chain of owners. If a dialog is owned by the main window, the dialog is returned and the
        // main window goes into pWndTop. Without an owner, null is written.
        HWND top = h;
        while (top && ::GetParent(top))
            top = ::GetParent(top);
        *pWndTop = top;
    }
    return FromHandle(h);
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

// Handlers: default processing.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// These handlers leave their parameters unused because Default replays the recorded message. An
// override that calls its base with changed arguments still gets the default processing of the
// message as it arrived.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
// The default's LRESULT carries the brush handle, so it is cast back to the type the handler
// returns.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
UINT CWnd::OnPowerBroadcast(UINT, LPARAM) { return static_cast<UINT>(Default()); }

