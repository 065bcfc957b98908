// Common controls in the MFC shape: the tool tip (a working stub that keeps
// its tools and texts and knows whether it shows) and the image list with
// its drag image, which is drawn over the drag window's own painting.
#pragma once

#include "platform/afxwin.h"

#include <string>
#include <vector>

// ---- common-control start-up ------------------------------------------------------

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
// Nothing to start here; TRUE (FALSE for a wrong dwSize).
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);
void InitCommonControls();

// ---- tool tips --------------------------------------------------------------------------

#define LPSTR_TEXTCALLBACK (reinterpret_cast<LPSTR>(static_cast<std::intptr_t>(-1)))

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_ADDTOOL = WM_USER + 4;
constexpr UINT TTM_DELTOOL = WM_USER + 5;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_UPDATETIPTEXT = WM_USER + 12;
constexpr UINT TTM_POP = WM_USER + 28;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;

constexpr UINT TTN_FIRST = 0u - 520u;
constexpr UINT TTN_GETDISPINFO = TTN_FIRST - 0;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

// Asked (WM_NOTIFY, TTN_GETDISPINFO, to the tool's parent... here: to the
// tool window's parent chain, as the tip's owner) for the text of a tool
// added with LPSTR_TEXTCALLBACK.
struct NMTTDISPINFO {
    NMHDR hdr;
    LPSTR lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};
using LPNMTTDISPINFO = NMTTDISPINFO*;

// A tool tip over whole windows (tools added by window, no rectangle). It
// draws nothing: it keeps its tools, the text it would show and whether it
// shows. A relayed WM_MOUSEMOVE over a tool's window while active shows that
// tool's text (asking for it when it is a callback text); a button message,
// Pop, Activate(FALSE) or a move over no tool hides it.
class CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr,
                 UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    int GetToolCount() const;
    void Activate(BOOL bActivate);
    void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void RelayEvent(LPMSG lpMsg);
    void Pop();

    // What a shown tip would show (empty while hidden), for tests.
    BOOL IsTipShown() const { return m_shown; }
    const char* GetShownText() const { return m_shownText.c_str(); }

private:
    struct Tool {
        HWND hwnd;
        UINT_PTR id;
        bool callback;
        std::string text;
    };
    Tool* FindTool(HWND hwnd, UINT_PTR id);
    void Show(Tool& tool);
    std::vector<Tool> m_tools;
    bool m_active = true;
    bool m_shown = false;
    HWND m_shownTool = nullptr;
    std::string m_shownText;
};

// ---- image lists ------------------------------------------------------------------------

struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;

// Images of one size, each with its mask (with ILC_MASK: the pixels of the
// mask colour given to Add are transparent). One drag runs at a time in the
// whole program: BeginDrag picks the image, DragEnter names the window over
// whose painting it is drawn (the point in that window's coordinates, which
// for a child window without border are its client coordinates), DragMove
// moves it, DragShowNolock hides and shows it, DragLeave takes it off the
// window, EndDrag ends the drag. Painting stays live meanwhile (nothing is
// locked); the image is drawn after the window's own WM_PAINT.
class CImageList {
public:
    CImageList();
    virtual ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();
    int GetImageCount() const;
    // A copy of the bitmap's pixels (cut or padded to the list's size);
    // answers the image's index, -1 on failure.
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);

    BOOL BeginDrag(int nImage, CPoint ptHotSpot);
    static BOOL DragEnter(CWnd* pWndLock, CPoint point);
    static BOOL DragMove(CPoint pt);
    static BOOL DragShowNolock(BOOL bShow);
    static BOOL DragLeave(CWnd* pWndLock);
    static void EndDrag();
};
