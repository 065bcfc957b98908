// Common controls: start-up, the tool tip stub, image lists and the drag image.
#include "platform/wnd_internal.h"

#include "platform/gdi_qt.h"

#include <QPainter>

#include <map>

using namespace wnd;

// Keeps tool tip state and image lists in memory, and runs one image drag drawn over a Qt-backed
// window. Relayed mouse messages pick a tool by its window, and the outcome is recorded as shown
// text. Image lists live in a map under numeric handles, and CImageList reaches its pixels through
// that map. The drag is one global record shared by the image lists: BeginDrag sets the picture,
// DragEnter the window, DragMove the position, and EndDrag resets it. PaintDragOverlay then draws
// the picture with the painter it is given.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc)
{
    return icc && icc->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

void InitCommonControls() {}

// ---------------------------------------------------------------- tool tips

CToolTipCtrl::CToolTipCtrl() = default;
CToolTipCtrl::~CToolTipCtrl() = default;

// Only the low 16 bits of dwStyle pass, so a caller can add control styles but cannot replace
// WS_POPUP.
BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    return CreateEx(WS_EX_TOPMOST, nullptr, nullptr, WS_POPUP | (dwStyle & 0xFFFF), 0, 0, 0, 0,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, nullptr);
}

// The result points into m_tools, so it holds only until a tool is added or removed.
CToolTipCtrl::Tool* CToolTipCtrl::FindTool(HWND hwnd, UINT_PTR id)
{
    for (Tool& t : m_tools)
        if (t.hwnd == hwnd && t.id == id)
            return &t;
    return nullptr;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT, UINT_PTR nIDTool)
{
    if (!m_hWnd || !pWnd || !IsWindow(pWnd->m_hWnd))
        return FALSE;
    // LPSTR_TEXTCALLBACK is a marker compared by address, not a readable string, so it must be
    // ruled out before a std::string is built from the pointer.
    const bool callback = lpszText == LPSTR_TEXTCALLBACK;
    Tool t{pWnd->m_hWnd, nIDTool, callback, callback || !lpszText ? std::string() : std::string(lpszText)};
    // The window and id together are the key: adding the same pair again replaces the entry and
    // leaves the count as it was.
    if (Tool* old = FindTool(t.hwnd, nIDTool))
        *old = t;
    else
        m_tools.push_back(t);
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    return AddTool(pWnd, "", lpRectTool, nIDTool);   // string resources are the application's
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    if (!pWnd)
        return;
    // The tip comes down first, so the shown state does not outlive the tool it came from.
    if (m_shown && m_shownTool == pWnd->m_hWnd)
        Pop();
    std::erase_if(m_tools, [&](const Tool& t) { return t.hwnd == pWnd->m_hWnd && t.id == nIDTool; });
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(m_tools.size()); }

void CToolTipCtrl::Activate(BOOL bActivate)
{
    m_active = bActivate != FALSE;
    if (!m_active)
        Pop();
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    if (!pWnd)
        return;
    Tool* t = FindTool(pWnd->m_hWnd, nIDTool);
    if (!t)
        return;
    t->callback = lpszText == LPSTR_TEXTCALLBACK;
    t->text = t->callback || !lpszText ? std::string() : std::string(lpszText);
    // A visible tip has to be refreshed here, because RelayEvent leaves a tip alone while the
    // mouse stays in the same window.
    if (m_shown && m_shownTool == t->hwnd)
        Show(*t);
}

// A callback tool asks the owner for its text on each call. The answer goes to m_shownText and is
// not stored in the tool.
void CToolTipCtrl::Show(Tool& tool)
{
    std::string text = tool.text;
    if (tool.callback) {
        NMTTDISPINFO info{};
        info.hdr.hwndFrom = m_hWnd;
        info.hdr.idFrom = reinterpret_cast<UINT_PTR>(tool.hwnd);
        info.hdr.code = TTN_GETDISPINFO;
        // Tells the owner that idFrom is a window handle and not a tool id.
        info.uFlags = TTF_IDISHWND;
        if (CWnd* owner = GetOwner())
            owner->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
        // The owner may point lpszText at its own string or fill szText. With no answer the zeroed
        // structure gives an empty text, and strnlen stops at the buffer's end if the terminator
        // is absent.
        if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK)
            text = info.lpszText;
        else
            text.assign(info.szText, strnlen(info.szText, sizeof info.szText));
    }
    m_shown = true;
    m_shownTool = tool.hwnd;
    m_shownText = text;
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    if (!lpMsg || !m_active)
        return;
    switch (lpMsg->message) {
    case WM_MOUSEMOVE: {
        Tool* t = nullptr;
        // The loop runs on after a match, so of several tools on one window the last in the list
        // is used.
        for (Tool& tool : m_tools)
            if (tool.hwnd == lpMsg->hwnd)
                t = &tool;
        if (!t)
            Pop();
        else if (!m_shown || m_shownTool != t->hwnd)
            Show(*t);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        Pop();
        break;
    default: break;
    }
}

void CToolTipCtrl::Pop()
{
    m_shown = false;
    m_shownTool = nullptr;
    m_shownText.clear();
}

// ---------------------------------------------------------------- image lists

namespace {

struct ImageList {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    std::vector<QImage> images;   // ARGB32 premultiplied, transparent where masked
};

// Map nodes stay in place when other lists are added or erased, so a pointer from ListOf lasts
// until its own list is deleted.
std::map<std::uintptr_t, ImageList>& Lists()
{
    static std::map<std::uintptr_t, ImageList> lists;
    return lists;
}
// The counter only goes up, so the handle of a deleted list does not come to mean a newer one.
std::uintptr_t g_nextList = 0x30000;

ImageList* ListOf(HIMAGELIST h)
{
    auto it = Lists().find(reinterpret_cast<std::uintptr_t>(h));
    return it == Lists().end() ? nullptr : &it->second;
}

// A null list means that no drag is running. The image is drawn only while entered and shown are
// both set.
struct Drag {
    HIMAGELIST list = nullptr;
    int image = -1;
    POINT hotspot{};
    HWND window = nullptr;
    POINT pos{};   // window coordinates
    bool entered = false;
    bool shown = false;
} g_drag;

QImage DragImage()
{
    ImageList* l = ListOf(g_drag.list);
    if (!l || g_drag.image < 0 || g_drag.image >= static_cast<int>(l->images.size()))
        return QImage();
    return l->images[static_cast<std::size_t>(g_drag.image)];
}

// Where the image's top-left goes in the window's client area (the drag
// point is in window coordinates).
QPoint DragTopLeft(const State& s)
{
    // Example: a frame with dx 4 and top 23, a drag point of (50,60) and a hotspot of (8,8) put
    // the image at (38,29).
    int dx = 0, top = 0, bottom = 0;
    FrameSize(s, &dx, &top, &bottom);
    return QPoint(g_drag.pos.x - dx - g_drag.hotspot.x, g_drag.pos.y - top - g_drag.hotspot.y);
}

// Writes *at only when it returns true.
bool DragPlace(HWND hwnd, QPoint* at)
{
    State* s = Find(hwnd);
    if (!s || !g_drag.entered || !g_drag.shown || g_drag.window != hwnd)
        return false;
    *at = DragTopLeft(*s);
    return true;
}

// Uses the current drag state, so it must run before that state is changed or reset. Without an
// image the rectangle is empty and nothing is repainted.
void UpdateDragArea()
{
    State* s = Find(g_drag.window);
    if (s && s->widget)
        s->widget->update(QRect(DragTopLeft(*s), DragImage().size()));
}

// A change of the running drag: the old place and the new one are repainted.
template <class Change>
BOOL ChangeDrag(Change change)
{
    if (!g_drag.list)
        return FALSE;
    // update() only queues a repaint, so both areas are later painted with the new state. After
    // DragLeave the second call finds no window and does nothing.
    UpdateDragArea();
    change();
    UpdateDragArea();
    return TRUE;
}

}   // namespace

namespace wnd {

void PaintDragOverlay(HWND hwnd, QPainter& painter, const QRegion& clip)
{
    QPoint at;
    if (DragPlace(hwnd, &at)) {
        const QImage img = DragImage();
        painter.setClipRegion(clip);
        if (!img.isNull())
            painter.drawImage(at, img);
    }
}

// Keeps the list and image, so the drag can still enter another window.
void DragWindowGone(HWND hwnd)
{
    if (g_drag.window == hwnd) {
        g_drag.window = nullptr;
        g_drag.entered = false;
    }
}

QImage ComposeWindowImage(HWND hwnd)
{
    const QImage* base = WndQtImage(hwnd);
    if (!base)
        return QImage();
    // Find cannot give null here, since WndQtImage has just found an image for the same handle.
    const SIZE c = ClientSize(*Find(hwnd));
    // The copy keeps the overlay out of the window's own image. At least 1 by 1 pixel is taken,
    // because a painter cannot work on a null image.
    QImage out = base->copy(0, 0, std::max<int>(c.cx, 1), std::max<int>(c.cy, 1)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    PaintDragOverlay(hwnd, p, QRegion(out.rect()));
    return out;
}

}   // namespace wnd

CImageList::CImageList() = default;
CImageList::~CImageList() { DeleteImageList(); }

// Fails if this object already holds a list; DeleteImageList has to come first.
BOOL CImageList::Create(int cx, int cy, UINT nFlags, int, int)
{
    if (m_hImageList || cx <= 0 || cy <= 0)
        return FALSE;
    const std::uintptr_t id = g_nextList++;
    ImageList& l = Lists()[id];
    l.cx = cx;
    l.cy = cy;
    l.flags = nFlags;
    m_hImageList = reinterpret_cast<HIMAGELIST>(id);
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // The drag ends while the list still exists, because EndDrag needs the image's size to repaint
    // the place it covered.
    if (g_drag.list == m_hImageList)
        EndDrag();
    Lists().erase(reinterpret_cast<std::uintptr_t>(m_hImageList));
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::GetImageCount() const
{
    ImageList* l = ListOf(m_hImageList);
    return l ? static_cast<int>(l->images.size()) : 0;
}

namespace {
// Does not scale: a larger source is cropped, and a 16 by 16 source in a 32 by 32 list leaves the
// rest opaque black. Source mode copies alpha as it is instead of blending it.
QImage Fit(const QImage& src, int cx, int cy)
{
    QImage out(cx, cy, QImage::Format_ARGB32);
    out.fill(0xFF000000u);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, src.convertToFormat(QImage::Format_ARGB32));
    return out;
}

// The bitmap's pixels at the list's size; null when either is missing.
QImage LoadForList(ImageList* l, CBitmap* bitmap)
{
    if (!l || !bitmap)
        return QImage();
    const QImage src = PlatformBitmapImage(static_cast<HBITMAP>(bitmap->m_hObject));
    return src.isNull() ? QImage() : Fit(src, l->cx, l->cy);
}
// Converts after masking, which works on plain ARGB32 pixels. The result is the new image's index,
// 0 for the first.
int Append(ImageList* l, const QImage& img)
{
    l->images.push_back(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return static_cast<int>(l->images.size()) - 1;
}
}   // namespace

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    ImageList* l = ListOf(m_hImageList);
    QImage img = LoadForList(l, pbmImage);
    // Also covers an unknown list, since LoadForList then returns a null image; l may be used from
    // here on.
    if (img.isNull())
        return -1;
    if (l->flags & ILC_MASK) {
        const QRgb key = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            // The alpha byte is left out of the comparison, so with a key of RGB(255,0,255) both
            // 0xFFFF00FF and 0x00FF00FF become 0, fully transparent.
            for (int x = 0; x < img.width(); ++x)
                if ((row[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu))
                    row[x] = 0;
        }
    }
    return Append(l, img);
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    ImageList* l = ListOf(m_hImageList);
    QImage img = LoadForList(l, pbmImage);
    if (img.isNull())
        return -1;
    if (pbmMask && (l->flags & ILC_MASK)) {
        // One 32-bit format lets the loop read masks of different depths alike. A missing mask
        // image has height 0, so the picture stays unmasked, as do pixels beyond a smaller mask.
        const QImage mask = PlatformBitmapImage(static_cast<HBITMAP>(pbmMask->m_hObject)).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height() && y < mask.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < img.width() && x < mask.width(); ++x)
                if (qGray(m[x]) > 127)   // mask 1 (white): transparent
                    row[x] = 0;
        }
    }
    return Append(l, img);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT)
{
    ImageList* l = ListOf(m_hImageList);
    if (!l || !pDC || nImage < 0 || nImage >= static_cast<int>(l->images.size()))
        return FALSE;
    QImage target = PlatformDCImage(pDC->m_hDC);
    if (target.isNull())
        return FALSE;
    // The caller's point is in logical units, while the painter works in the target image's
    // pixels.
    POINT dp = pt;
    ::LPtoDP(pDC->m_hDC, &dp, 1);
    QPainter p(&target);
    p.setClipRegion(PlatformDCVisibleRegion(pDC->m_hDC));
    p.drawImage(QPoint(dp.x, dp.y), l->images[static_cast<std::size_t>(nImage)]);
    return TRUE;
}

// The index is checked before EndDrag, so a failed call leaves a running drag alone. Nothing is
// drawn until DragEnter names a window.
BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot)
{
    ImageList* l = ListOf(m_hImageList);
    if (!l || nImage < 0 || nImage >= static_cast<int>(l->images.size()))
        return FALSE;
    EndDrag();
    g_drag.list = m_hImageList;
    g_drag.image = nImage;
    g_drag.hotspot = ptHotSpot;
    return TRUE;
}

BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    return ChangeDrag([&] {
        g_drag.window = pWndLock ? pWndLock->m_hWnd : nullptr;
        g_drag.pos = point;
        g_drag.entered = true;
        g_drag.shown = true;
    });
}

BOOL CImageList::DragMove(CPoint pt)
{
    return ChangeDrag([&] { g_drag.pos = pt; });
}

BOOL CImageList::DragShowNolock(BOOL bShow)
{
    return ChangeDrag([&] { g_drag.shown = bShow != FALSE; });
}

// The list, image and hotspot remain, so DragEnter can follow without another BeginDrag.
BOOL CImageList::DragLeave(CWnd*)
{
    return ChangeDrag([] {
        g_drag.entered = false;
        g_drag.window = nullptr;
    });
}

void CImageList::EndDrag()
{
    UpdateDragArea();
    g_drag = Drag{};
}
