// Painting: update regions, the WM_PAINT pass, paint and client DCs over a
// window's client image.
#include "platform/wnd_internal.h"

#include "platform/gdi_qt.h"

#include <QPainter>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

using namespace wnd;

// ---------------------------------------------------------------- painting

// The union of any rectangles in QRegion's own form, band by band: rows of
// the same rectangles, each row's pieces merged where they overlap or touch,
// equal rows one under the other joined. Uniting them one by one instead
// copies the growing region for each.
QRegion WndQtUniteRects(const std::vector<QRect>& rects)
{
    // The edges of all bands: each rectangle gives its top and its bottom, the latter exclusive.
    // Rectangles (0,0) 10x10 and (5,5) 10x10 give 0, 5, 10, 15, so three bands with the spans
    // [0,10), [0,15) and [5,15).
    std::vector<int> ys;
    ys.reserve(rects.size() * 2);
    for (const QRect& r : rects)
        if (!r.isEmpty()) {
            ys.push_back(r.top());
            ys.push_back(r.top() + r.height());
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<QRect> out;
    std::vector<std::pair<int, int>> spans, above;   // [left, right) of this band and the one above
    std::size_t aboveFrom = 0;
    for (std::size_t b = 0; b + 1 < ys.size(); ++b) {
        const int top = ys[b], bottom = ys[b + 1];
        spans.clear();
        // No rectangle ends inside a band, since its edges are in ys too. It either covers the
        // band's full height or misses it, and two comparisons settle which.
        for (const QRect& r : rects)
            if (!r.isEmpty() && r.top() <= top && r.top() + r.height() >= bottom)
                spans.emplace_back(r.left(), r.left() + r.width());
        // A gap between rows. Forgetting the row above keeps an equal row below the gap from being
        // joined to it across the empty band.
        if (spans.empty()) {
            above.clear();
            continue;
        }
        std::sort(spans.begin(), spans.end());
        std::size_t n = 0;
        // Merges in place: the first n spans are finished. Sorted by left edge, a span can only
        // meet the last finished one, and <= also joins those that just touch: [0,5) and [5,9)
        // become [0,9).
        for (const auto& sp : spans) {
            if (n > 0 && sp.first <= spans[n - 1].second)
                spans[n - 1].second = std::max(spans[n - 1].second, sp.second);
            else
                spans[n++] = sp;
        }
        spans.resize(n);
        // Same spans as the row above: its rectangles, from aboveFrom on, grow down instead of new
        // ones being added. QRect's bottom is inclusive, hence bottom - 1.
        if (spans == above) {
            for (std::size_t i = aboveFrom; i < out.size(); ++i)
                out[i].setBottom(bottom - 1);
            continue;
        }
        aboveFrom = out.size();
        for (const auto& sp : spans)
            out.emplace_back(sp.first, top, sp.second - sp.first, bottom - top);
        above.swap(spans);
    }
    QRegion region;
    // setRects takes the list as it is, so it relies on the order built above: top to bottom, left
    // to right, no overlaps, one height per row.
    region.setRects(out.data(), static_cast<int>(out.size()));
    return region;
}

namespace wnd {

// Merges the waiting rectangles into region_ in one sweep. The old region's rectangles go in as
// further input, so the result replaces region_ without losing any of it.
void UpdateArea::Fold()
{
    if (pending_.empty())
        return;
    if (!region_.isEmpty())
        pending_.insert(pending_.end(), region_.begin(), region_.end());
    region_ = WndQtUniteRects(pending_);
    pending_.clear();
}

namespace {
// A QRect or a QRegion.
template <class Area>
void InvalidateArea(State& s, const Area& area, bool erase)
{
    // Only windows with a client image collect update areas. For others this does nothing, though
    // InvalidateRect and InvalidateRgn still answer TRUE.
    if (!s.image)
        return;
    const SIZE c = ClientSize(s);
    const Area add = area.intersected(QRect(0, 0, c.cx, c.cy));
    if (add.isEmpty())
        return;
    s.update.Add(add);
    // Once asked for, erasing stays due until BeginPaint takes the flag; a later call with erase
    // false does not cancel it.
    s.erase = s.erase || erase;
    // Nothing is painted here: the wake event runs PaintPending after the posted messages. Many
    // calls before that share one event.
    RequestWake();
}
}   // namespace

void Invalidate(State& s, const QRegion& region, bool erase) { InvalidateArea(s, region, erase); }

void Invalidate(State& s, const QRect& rect, bool erase) { InvalidateArea(s, rect, erase); }

void ResizeImage(State& s, SIZE oldClient)
{
    if (!s.image)
        return;
    const SIZE c = ClientSize(s);
    // At least 1x1, because a QImage without width or height is null and could not be painted on.
    auto img = std::make_shared<QImage>(std::max<int>(c.cx, 1), std::max<int>(c.cy, 1), QImage::Format_RGB32);
    img->fill(0xFF000000u);
    {
        QPainter p(img.get());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, *s.image);
    }
    s.image = img;   // DCs still open on the old image keep it alive
    // Parts of the update region that lie outside the new size are dropped.
    s.update.Set(s.update.Region() & QRegion(0, 0, c.cx, c.cy));
    // Either style redraws the whole client area, whichever side changed. Otherwise only the newly
    // uncovered part is due: from 100x50 to 120x50 that is x 100 to 119, and shrinking adds
    // nothing.
    if (s.cls.style & (CS_HREDRAW | CS_VREDRAW))
        Invalidate(s, QRegion(0, 0, c.cx, c.cy), true);
    else
        Invalidate(s, QRegion(0, 0, c.cx, c.cy).subtracted(QRegion(0, 0, oldClient.cx, oldClient.cy)), true);
}

void PaintPending()
{
    for (HWND h : AllHandles()) {
        // Looked up afresh for each handle, since an earlier window's handler may have destroyed
        // this one. Hidden windows are skipped with their update region kept, so they are painted
        // in a pass after they show.
        State* s = Find(h);
        if (!s || s->update.IsEmpty() || !EffectivelyVisible(h))
            continue;
        MSG msg{h, WM_PAINT, 0, 0, static_cast<DWORD>(PlatformClockNow())};
        WndQtDispatchQueued(msg);
        // A handler that paints nothing would be asked again and again.
        if ((s = Find(h)))
            s->update.Clear();
    }
}

}   // namespace wnd

namespace {
// What closing a DC needs: the window it was opened for, and the region to show on screen then.
// The image is held here because the DC itself is made from a bare pointer to it.
struct OpenDC {
    HWND hwnd;
    std::shared_ptr<QImage> image;
    QRegion region;
};
std::map<HDC, OpenDC>& OpenDCs()
{
    static std::map<HDC, OpenDC> dcs;
    return dcs;
}
// A DC for windows that do not paint themselves: nothing drawn shows.
std::shared_ptr<QImage> ScratchImage(const State& s)
{
    const SIZE c = ClientSize(s);
    auto img = std::make_shared<QImage>(std::max<int>(c.cx, 1), std::max<int>(c.cy, 1), QImage::Format_RGB32);
    img->fill(0xFF000000u);
    return img;
}
}   // namespace

// Deletes the DCs still open for the window. Unlike CloseDC it asks for no widget update.
void wnd::CloseDCsOf(HWND hwnd)
{
    for (auto dc = OpenDCs().begin(); dc != OpenDCs().end();) {
        if (dc->second.hwnd == hwnd) {
            DeleteDC(dc->first);
            dc = OpenDCs().erase(dc);
        } else {
            ++dc;
        }
    }
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    State* s = Find(hwnd);
    if (!s || !ps || s->desktop)
        return nullptr;
    *ps = PAINTSTRUCT{};
    const SIZE c = ClientSize(*s);
    const QRegion region = s->update.Region().intersected(QRect(0, 0, c.cx, c.cy));
    const bool erase = s->erase;
    // The region and the erase flag are taken over before any handler code runs, so a second
    // BeginPaint without new invalidation gets an empty region.
    s->update.Clear();
    s->erase = false;
    std::shared_ptr<QImage> img = s->image ? s->image : ScratchImage(*s);
    HDC dc = PlatformCreateImageDC(img.get(), region);
    if (!dc)
        return nullptr;
    // Recorded before WM_ERASEBKGND goes out, so that CloseDC and CloseDCsOf already know the DC
    // while the handler runs.
    OpenDCs()[dc] = OpenDC{hwnd, img, region};
    ps->hdc = dc;
    const QRect b = region.boundingRect();
    // RECT's right and bottom are exclusive: a region covering x 10 to 19 gives left 10, right 20.
    ps->rcPaint = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    ps->fErase = TRUE;
    // A nonzero answer means the window has erased its background, so fErase becomes FALSE.
    if (erase)
        ps->fErase = Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

namespace {
// Ends a DC from BeginPaint or GetDC. One that is unknown, already closed or opened for another
// window is refused and left alone.
BOOL CloseDC(HWND hwnd, HDC dc)
{
    auto& dcs = OpenDCs();
    auto it = dcs.find(dc);
    if (it == dcs.end() || it->second.hwnd != hwnd)
        return FALSE;
    const QRegion region = it->second.region;
    dcs.erase(it);
    DeleteDC(dc);
    // The drawing is already in the image; this schedules the widget to show it. The whole region
    // of the DC is refreshed, whatever was drawn, which for GetDC is the full client area.
    if (State* s = Find(hwnd); s && s->widget && s->image)
        s->widget->update(region);
    return TRUE;
}
}   // namespace

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) { return ps ? CloseDC(hwnd, ps->hdc) : FALSE; }

// Covers the whole client area and leaves the update region alone, so a WM_PAINT that is due still
// comes.
HDC GetDC(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return nullptr;
    std::shared_ptr<QImage> img = s->image ? s->image : ScratchImage(*s);
    const SIZE c = ClientSize(*s);
    const QRegion region(0, 0, c.cx, c.cy);
    HDC dc = PlatformCreateImageDC(img.get(), region);
    if (dc)
        OpenDCs()[dc] = OpenDC{hwnd, img, region};
    return dc;
}

// Has the same origin and extent as a client DC.
HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND hwnd, HDC dc) { return CloseDC(hwnd, dc) ? 1 : 0; }

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return FALSE;
    const SIZE c = ClientSize(*s);
    // The two-point QRect includes its last point, hence the - 1: RECT{0,0,10,10} becomes (0,0) to
    // (9,9), 10 wide. RECT{5,5,5,5} becomes a null rectangle, which adds nothing.
    const QRect r = rc ? QRect(QPoint(rc->left, rc->top), QPoint(rc->right - 1, rc->bottom - 1))
                       : QRect(0, 0, c.cx, c.cy);
    Invalidate(*s, r, erase != FALSE);
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase)
{
    State* s = Find(hwnd);
    if (!s || s->desktop)
        return FALSE;
    const SIZE c = ClientSize(*s);
    Invalidate(*s, rgn ? PlatformRegion(rgn) : QRegion(0, 0, c.cx, c.cy), erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rc)
{
    State* s = Find(hwnd);
    if (!s)
        return FALSE;
    // Null validates everything. The erase flag stays as it was in both cases.
    if (!rc)
        s->update.Clear();
    else
        s->update.Set(s->update.Region() -
                      QRegion(QRect(QPoint(rc->left, rc->top), QPoint(rc->right - 1, rc->bottom - 1))));
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL)
{
    State* s = Find(hwnd);
    if (!s)
        return FALSE;
    // The bounding box, which may cover more than the region itself. Asking changes nothing: the
    // region stays due and no erase message is sent.
    const QRect b = s->update.Region().boundingRect();
    if (rc)
        *rc = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return b.isEmpty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    State* s = Find(hwnd);
    if (!s)
        return FALSE;
    if (!s->update.IsEmpty() && EffectivelyVisible(hwnd)) {
        // Sent straight to the window, ahead of posted messages and past the filters that
        // PaintPending's WM_PAINT goes through. The handler may destroy the window, hence the
        // second lookup.
        Send(hwnd, WM_PAINT, 0, 0);
        if ((s = Find(hwnd)))
            s->update.Clear();
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags)
{
    if (!Find(hwnd))
        return FALSE;
    if (flags & RDW_INVALIDATE) {
        // A region takes precedence over the rectangle; with both null the whole client area is
        // invalidated.
        if (rgn)
            InvalidateRgn(hwnd, rgn, (flags & RDW_ERASE) != 0);
        else
            InvalidateRect(hwnd, rc, (flags & RDW_ERASE) != 0);
    }
    if (flags & RDW_VALIDATE)
        ValidateRect(hwnd, rc);
    // Children are handled over their full client area, whatever rc says. IsChild holds for deeper
    // descendants too, so the flag is removed to keep the calls from repeating them. Without
    // RDW_UPDATENOW they wait for the next paint pass.
    if (flags & RDW_ALLCHILDREN)
        for (HWND h : AllHandles())
            if (IsChild(hwnd, h))
                RedrawWindow(h, nullptr, nullptr, flags & ~(RDW_ALLCHILDREN | RDW_UPDATENOW));
    // Comes last so that the area invalidated above is part of this paint.
    if (flags & RDW_UPDATENOW)
        UpdateWindow(hwnd);
    return TRUE;
}

// ---------------------------------------------------------------- DCs

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}, m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (HDC dc = ::BeginPaint(m_hWnd, &m_ps))
        Attach(dc);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC) {
        // EndPaint deletes the DC by the handle in m_ps, so this object must let go of it first.
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
}

// Keeps the handle rather than the CWnd, so the destructor does not need the object any more. If
// no DC was opened, nothing is released.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (HDC dc = ::GetDC(m_hWnd))
        Attach(dc);
}

CClientDC::~CClientDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (HDC dc = ::GetWindowDC(m_hWnd))
        Attach(dc);
}

CWindowDC::~CWindowDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

