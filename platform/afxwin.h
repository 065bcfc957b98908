// MFC-shaped windows: CCmdTarget with message maps, CWnd over a Qt widget,
// CPaintDC and CClientDC.
//
// Message maps, in the framework's shape:
//   class CMyWnd : public CWnd { ...
//       afx_msg int OnCreate(LPCREATESTRUCT cs);
//       afx_msg void OnPaint();
//       afx_msg LRESULT OnMyMessage(WPARAM, LPARAM);
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//       ON_WM_CREATE()
//       ON_WM_PAINT()
//       ON_MESSAGE(WM_APP + 1, OnMyMessage)
//   END_MESSAGE_MAP()
// Handlers are plain members with the framework's names and signatures; the
// map finds them (they need not be virtual). A message the maps of the class
// and its bases leave goes to DefWindowProc; a handler gets that default
// processing by calling its base's handler or Default().
//
// Adding entry kinds (commands, notifications, control messages): an entry is
// {message, code, first id, last id, invoker}. OnWndMsg looks up
// (message, 0, 0) for ordinary messages; WM_COMMAND goes to the virtual
// OnCommand, which by default runs OnCmdMsg(LOWORD(wParam), HIWORD(wParam))
// and that looks up (WM_COMMAND, code, id) with the extra pointer it was
// given; WM_NOTIFY goes to OnNotify, which looks up (WM_NOTIFY, code, idFrom)
// with the NMHDR as extra; every WM_CTLCOLORxxx looks up WM_CTLCOLOR. A new
// kind of entry needs only a macro and an invoker (AFX_MSG_INVOKE): see the
// ON_WM_xxx macros below and AfxFindMessageEntry.
//
// Driving windows headless (tests):
// - Start the GUI with PlatformStartGui (gui.h); windows are Qt widgets on
//   the offscreen platform. PlatformProcessEvents runs the Qt loop until it
//   is idle: posted messages, then WM_PAINT of visible windows.
// - Messages: SendMessage calls the handler at once; PostMessage queues.
//   Creation, MoveWindow, SetWindowPos and ShowWindow send their WM_CREATE,
//   WM_SIZE, WM_MOVE and WM_SHOWWINDOW at once, so tests need no event loop
//   for them.
// - Input: real Qt events (QMouseEvent, QKeyEvent, QWheelEvent, as QTest
//   makes them, sent with QApplication::sendEvent to the window's widget, or
//   through the window system) are turned into WM_ messages by the platform
//   exactly as for a user: WM_SETCURSOR before moves, double clicks by time
//   and distance (Qt's own double-click events are ignored), WM_KEYDOWN then
//   WM_CHAR, capture redirection, disabled windows skipped. platform/wndtest.h
//   makes such events without Qt headers (for tests above platform/).
// - Painting: every window that paints itself has an image of its client
//   area; WM_PAINT draws into it through CPaintDC and the widget shows it.
//   PlatformCopyWindowImage (wndtest.h) gives a copy for pixel checks.
// - Timers follow the platform test clock (testclock.h): PlatformAdvanceClock.
#pragma once

#include "platform/afxwin_thread.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"

#include <type_traits>

#define afx_msg

class CCmdTarget;
class CWnd;

// ---- message maps -----------------------------------------------------------------

// What an invoker gets: the message and, for commands and notifications, the
// extra pointer (CCmdUI*, NMHDR*, ...). It stores the handler's answer in
// result and tells whether it handled the message.
struct AFX_MSGCALL {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    void* pExtra;
    LRESULT result;
};
using AFX_MSG_INVOKE = BOOL (*)(CCmdTarget* target, AFX_MSGCALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;   // 0 with a null invoker ends the table
    UINT nCode;      // notification or command code (0 for plain messages)
    UINT nID;        // first and last control or command id (0, 0 for plain messages)
    UINT nLastID;
    AFX_MSG_INVOKE pfnInvoke;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();   // null for CCmdTarget's own
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The first entry of the map chain (most derived first) that matches.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);

namespace afx_detail {
// The handler as a member of the mapped class with the signature the entry
// wants (a handler of a base class converts; a wrong signature does not).
template <class T, class Sig, auto F>
inline constexpr Sig Fn = F;
CWnd* WndFromHandle(WPARAM handle);   // CWnd::FromHandle of a handle carried in a parameter
CDC* DCFromHandle(WPARAM hdc);

template <class T, class Sig, auto F>
BOOL Void(CCmdTarget* t, AFX_MSGCALL&)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)();
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL Create(CCmdTarget* t, AFX_MSGCALL& c)
{
    c.result = (static_cast<T*>(t)->*Fn<T, Sig, F>)(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL Size(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<UINT>(c.wParam), static_cast<SHORT>(LOWORD(c.lParam)),
                     static_cast<SHORT>(HIWORD(c.lParam)));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL Move(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<SHORT>(LOWORD(c.lParam)), static_cast<SHORT>(HIWORD(c.lParam)));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL WndArg(CCmdTarget* t, AFX_MSGCALL& c)   // OnSetFocus, OnKillFocus (wParam)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(WndFromHandle(c.wParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL WndLParam(CCmdTarget* t, AFX_MSGCALL& c)   // OnCaptureChanged (lParam)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(WndFromHandle(static_cast<WPARAM>(c.lParam)));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL Activate(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(LOWORD(c.wParam), WndFromHandle(static_cast<WPARAM>(c.lParam)), HIWORD(c.wParam) != 0);
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL Timer(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<UINT_PTR>(c.wParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL EraseBkgnd(CCmdTarget* t, AFX_MSGCALL& c)
{
    c.result = (static_cast<T*>(t)->*Fn<T, Sig, F>)(DCFromHandle(c.wParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL BoolArg(CCmdTarget* t, AFX_MSGCALL& c)   // OnNcActivate → BOOL
{
    c.result = (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<BOOL>(c.wParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL Enable(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<BOOL>(c.wParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL ShowWindowSig(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL MinMax(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(reinterpret_cast<MINMAXINFO*>(c.lParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL SetCursorSig(CCmdTarget* t, AFX_MSGCALL& c)
{
    c.result = (static_cast<T*>(t)->*Fn<T, Sig, F>)(WndFromHandle(c.wParam), static_cast<SHORT>(LOWORD(c.lParam)), HIWORD(c.lParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL Mouse(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<UINT>(c.wParam), CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL Wheel(CCmdTarget* t, AFX_MSGCALL& c)
{
    c.result = (static_cast<T*>(t)->*Fn<T, Sig, F>)(GET_KEYSTATE_WPARAM(c.wParam), GET_WHEEL_DELTA_WPARAM(c.wParam),
                                CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL Key(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL CtlColor(CCmdTarget* t, AFX_MSGCALL& c)
{
    c.result = reinterpret_cast<LRESULT>(
        (static_cast<T*>(t)->*Fn<T, Sig, F>)(DCFromHandle(c.wParam), WndFromHandle(static_cast<WPARAM>(c.lParam)),
                         static_cast<UINT>(reinterpret_cast<std::uintptr_t>(c.pExtra))));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL DeviceChange(CCmdTarget* t, AFX_MSGCALL& c)
{
    c.result = (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<UINT>(c.wParam), static_cast<DWORD_PTR>(c.lParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL PowerBroadcast(CCmdTarget* t, AFX_MSGCALL& c)
{
    c.result = (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<UINT>(c.wParam), c.lParam);
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL MouseActivate(CCmdTarget* t, AFX_MSGCALL& c)
{
    c.result = (static_cast<T*>(t)->*Fn<T, Sig, F>)(WndFromHandle(c.wParam), static_cast<SHORT>(LOWORD(c.lParam)), HIWORD(c.lParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL WindowPos(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(reinterpret_cast<WINDOWPOS*>(c.lParam));
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL SysCommand(CCmdTarget* t, AFX_MSGCALL& c)
{
    (static_cast<T*>(t)->*Fn<T, Sig, F>)(static_cast<UINT>(c.wParam), c.lParam);
    return TRUE;
}
template <class T, class Sig, auto F>
BOOL Message(CCmdTarget* t, AFX_MSGCALL& c)   // ON_MESSAGE: LRESULT (WPARAM, LPARAM)
{
    c.result = (static_cast<T*>(t)->*Fn<T, Sig, F>)(c.wParam, c.lParam);
    return TRUE;
}
}   // namespace afx_detail

// Checks the handler's signature and makes the entry.
#define AFX_WM_ENTRY(message, invoker, signature, memberFxn) \
    {(message), 0, 0, 0, &afx_detail::invoker<ThisClass, signature, &ThisClass::memberFxn>},

#define DECLARE_MESSAGE_MAP()                                 \
protected:                                                    \
    static const AFX_MSGMAP* GetThisMessageMap();             \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                \
    const AFX_MSGMAP* theClass::GetMessageMap() const         \
    {                                                         \
        return GetThisMessageMap();                           \
    }                                                         \
    const AFX_MSGMAP* theClass::GetThisMessageMap()           \
    {                                                         \
        using ThisClass = theClass;                           \
        using TheBaseClass = baseClass;                       \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                     \
            {0, 0, 0, 0, nullptr}};                           \
        static const AFX_MSGMAP map = {                       \
            &TheBaseClass::GetThisMessageMap, entries};       \
        return &map;                                          \
    }

#define ON_MESSAGE(message, memberFxn) \
    AFX_WM_ENTRY(message, Message, LRESULT (ThisClass::*)(WPARAM, LPARAM), memberFxn)
#define ON_WM_CREATE() AFX_WM_ENTRY(WM_CREATE, Create, int (ThisClass::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, Void, void (ThisClass::*)(), OnDestroy)
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, Void, void (ThisClass::*)(), OnNcDestroy)
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, Void, void (ThisClass::*)(), OnPaint)
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, Void, void (ThisClass::*)(), OnClose)
#define ON_WM_CANCELMODE() AFX_WM_ENTRY(WM_CANCELMODE, Void, void (ThisClass::*)(), OnCancelMode)
#define ON_WM_SIZE() AFX_WM_ENTRY(WM_SIZE, Size, void (ThisClass::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() AFX_WM_ENTRY(WM_MOVE, Move, void (ThisClass::*)(int, int), OnMove)
#define ON_WM_ACTIVATE() AFX_WM_ENTRY(WM_ACTIVATE, Activate, void (ThisClass::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_NCACTIVATE() AFX_WM_ENTRY(WM_NCACTIVATE, BoolArg, BOOL (ThisClass::*)(BOOL), OnNcActivate)
#define ON_WM_SETFOCUS() AFX_WM_ENTRY(WM_SETFOCUS, WndArg, void (ThisClass::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM_ENTRY(WM_KILLFOCUS, WndArg, void (ThisClass::*)(CWnd*), OnKillFocus)
#define ON_WM_ENABLE() AFX_WM_ENTRY(WM_ENABLE, Enable, void (ThisClass::*)(BOOL), OnEnable)
#define ON_WM_SHOWWINDOW() AFX_WM_ENTRY(WM_SHOWWINDOW, ShowWindowSig, void (ThisClass::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_ERASEBKGND() AFX_WM_ENTRY(WM_ERASEBKGND, EraseBkgnd, BOOL (ThisClass::*)(CDC*), OnEraseBkgnd)
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, Timer, void (ThisClass::*)(UINT_PTR), OnTimer)
#define ON_WM_GETMINMAXINFO() \
    AFX_WM_ENTRY(WM_GETMINMAXINFO, MinMax, void (ThisClass::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_WINDOWPOSCHANGED() \
    AFX_WM_ENTRY(WM_WINDOWPOSCHANGED, WindowPos, void (ThisClass::*)(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_SETCURSOR() \
    AFX_WM_ENTRY(WM_SETCURSOR, SetCursorSig, BOOL (ThisClass::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_MOUSEACTIVATE() \
    AFX_WM_ENTRY(WM_MOUSEACTIVATE, MouseActivate, int (ThisClass::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_MOUSEMOVE() AFX_WM_ENTRY(WM_MOUSEMOVE, Mouse, void (ThisClass::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_WM_ENTRY(WM_LBUTTONDOWN, Mouse, void (ThisClass::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM_ENTRY(WM_LBUTTONUP, Mouse, void (ThisClass::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() \
    AFX_WM_ENTRY(WM_LBUTTONDBLCLK, Mouse, void (ThisClass::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_WM_ENTRY(WM_RBUTTONDOWN, Mouse, void (ThisClass::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM_ENTRY(WM_RBUTTONUP, Mouse, void (ThisClass::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() \
    AFX_WM_ENTRY(WM_RBUTTONDBLCLK, Mouse, void (ThisClass::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_WM_ENTRY(WM_MBUTTONDOWN, Mouse, void (ThisClass::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_WM_ENTRY(WM_MBUTTONUP, Mouse, void (ThisClass::*)(UINT, CPoint), OnMButtonUp)
#define ON_WM_MOUSEWHEEL() \
    AFX_WM_ENTRY(WM_MOUSEWHEEL, Wheel, BOOL (ThisClass::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_CAPTURECHANGED() \
    AFX_WM_ENTRY(WM_CAPTURECHANGED, WndLParam, void (ThisClass::*)(CWnd*), OnCaptureChanged)
#define ON_WM_KEYDOWN() AFX_WM_ENTRY(WM_KEYDOWN, Key, void (ThisClass::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() AFX_WM_ENTRY(WM_KEYUP, Key, void (ThisClass::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() AFX_WM_ENTRY(WM_CHAR, Key, void (ThisClass::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() AFX_WM_ENTRY(WM_SYSKEYDOWN, Key, void (ThisClass::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_WM_ENTRY(WM_SYSKEYUP, Key, void (ThisClass::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_WM_ENTRY(WM_SYSCHAR, Key, void (ThisClass::*)(UINT, UINT, UINT), OnSysChar)
#define ON_WM_SYSCOMMAND() AFX_WM_ENTRY(WM_SYSCOMMAND, SysCommand, void (ThisClass::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_CTLCOLOR() AFX_WM_ENTRY(WM_CTLCOLOR, CtlColor, HBRUSH (ThisClass::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_DEVICECHANGE() \
    AFX_WM_ENTRY(WM_DEVICECHANGE, DeviceChange, BOOL (ThisClass::*)(UINT, DWORD_PTR), OnDeviceChange)
#define ON_WM_POWERBROADCAST() \
    AFX_WM_ENTRY(WM_POWERBROADCAST, PowerBroadcast, UINT (ThisClass::*)(UINT, LPARAM), OnPowerBroadcast)

// ---- CCmdTarget ---------------------------------------------------------------------

class CCmdTarget {
public:
    CCmdTarget();
    virtual ~CCmdTarget();
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs the handler of (WM_COMMAND, code, id) in this target's map with
    // pExtra as the call's extra pointer; FALSE when there is none. Command
    // routing (frame to view to application) overrides it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // Finds and runs the handler of (message, code, id); FALSE when there is none.
    BOOL DispatchMapEntry(UINT message, UINT code, UINT id, AFX_MSGCALL& call);
};

// ---- CWnd ---------------------------------------------------------------------------

class CWnd : public CCmdTarget {
public:
    CWnd();
    // Destroys the window when it still exists (the derived parts are gone by then).
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The CWnd of a window of ours; null for any other handle (the desktop
    // window has one).
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    // Binds this object to an existing window (made by another CWnd, for
    // example a control a dialog made from its template): from then on the
    // window's messages come to this object's map; the other object lets go
    // of the handle. Detach (UnsubclassWindow) gives the window back to no
    // object: its messages then get only default processing.
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd) { return Attach(hWnd); }
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow() { return Detach(); }

    // Creation. The class name picks the window class (null: the plain one,
    // or a class that PreCreateWindow put there); the rectangle is in the
    // parent's client coordinates for WS_CHILD windows, else on the screen.
    // A window without WS_CHILD is top-level; its parent is its owner. Sends
    // WM_GETMINMAXINFO (top-level), WM_NCCREATE, WM_CREATE (-1 destroys the
    // window and fails), WM_SIZE and WM_MOVE before it returns, then shows the
    // window when the style has WS_VISIBLE.
    // Not virtual, so that controls can have their own Create without hiding
    // warnings; PreCreateWindow is the hook.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    // Called before the window is made; may change the style and class. TRUE to go on.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL DestroyWindow();
    // The last call a window makes, after WM_NCDESTROY; the object may delete itself.
    virtual void PostNcDestroy();

    // Message handling: WindowProc runs OnWndMsg and, when that leaves the
    // message, DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Offered every queued message (posted, input, timer) whose target is
    // this window or one of its children, the target first, then up the
    // parent chain to the top-level window; TRUE swallows the message.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Default processing of the current message.
    LRESULT Default();
    static const MSG* GetCurrentMessage();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);

    // Position and size.
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL BringWindowToTop();

    // Painting.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // A client DC (CDC::FromHandle, valid until ReleaseDC).
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);

    // State.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Changes style bits; nothing visible changes (frames are fixed here).
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void SetWindowText(LPCSTR lpszString);
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
    int GetWindowTextLength() const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);   // WM_SETICON
    HICON GetIcon(BOOL bBigIcon) const;
    // WM_SETFONT / WM_GETFONT (the window keeps the handle; it does not own it).
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;

    // Relations.
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetParentOwner() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetTopWindow() const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    BOOL IsChild(const CWnd* pWnd) const;
    static CWnd* GetDesktopWindow();
    // The nearest ancestor of pParent that is not a child window (pParent
    // itself when it is top-level); with no parent, the application's main
    // window (see PlatformSetMainWndSource). Null when neither exists.
    static CWnd* GetSafeOwner(CWnd* pParent = nullptr, HWND* pWndTop = nullptr);

    // Focus, activation, capture.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Message handlers with their default processing (Default()); derived
    // classes declare their own and list them in their map.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnNcDestroy();
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnCancelMode();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg BOOL OnNcActivate(BOOL bActive);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);   // pt on the screen
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    afx_msg UINT OnPowerBroadcast(UINT nPowerEvent, LPARAM nEventData);

    static const AFX_MSGMAP* GetThisMessageMap();

protected:
    const AFX_MSGMAP* GetMessageMap() const override;
    // For frame windows with a menu bar: GetWindowRect then counts SM_CYMENU.
    void PlatformSetMenuBar(bool present);

private:
    friend struct WndAccess;
};

// The application layer names its main window for GetSafeOwner(nullptr).
void PlatformSetMainWndSource(CWnd* (*source)());
// The application's message filter (its PreTranslateMessage: accelerators),
// offered every queued message that the window chain did not swallow. Null
// removes it.
void PlatformSetAppMessageFilter(CWinThread* app);

// ---- paint and client DCs ---------------------------------------------------------------

// BeginPaint / EndPaint: a DC over the window's image clipped to the update
// region (GetClipBox gives its bounds), which it validates.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

// GetDC / ReleaseDC: the whole client area; what is drawn shows at once.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
