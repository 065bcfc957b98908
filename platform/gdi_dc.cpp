// Device contexts: creation, state, selection, origins and clipping.
#include "platform/gdi_internal.h"
#include "platform/kernel.h"
#include "platform/wingdi.h"

#include <algorithm>
#include <cstring>

using namespace ostrel_platform::gdi;

namespace ostrel_platform::gdi {

// An Image DC asks its external surface anew on each call, the others use the selected bitmap.
// With neither, the result is an empty Surface, so callers test Valid() before touching pixels.
Surface DcObject::GetSurface() const
{
    if (kind == Kind::Image)
        return external ? external->Get() : Surface{};
    return state.bitmap ? state.bitmap->Pixels() : Surface{};
}

// The area the DC may touch before the program's own clip. It is cut to the surface even when a
// system clip was supplied, and it is empty for an invalid surface. The unchecked pixel writes in
// the drawing code depend on this.
Region DcObject::SystemClip() const
{
    const Surface s = GetSurface();
    const RECT whole{0, 0, s.Valid() ? s.width : 0, s.Valid() ? s.height : 0};
    if (kind == Kind::Image && systemClip) {
        Region r = *systemClip;
        r.IntersectRect(whole);
        return r;
    }
    return Region(whole);
}

// The program's clip can only narrow the system clip, never widen it. The result is a fresh
// Region, so the caller may change it without affecting the DC.
Region DcObject::Visible() const
{
    Region r = SystemClip();
    if (state.appClip)
        r.Intersect(*state.appClip);
    return r;
}

int DcObject::VisibleType() const
{
    if (kind == Kind::Image && systemClip)
        return Visible().Type();
    // The whole surface, cut by the clip's disjoint rectangles.
    const Surface s = GetSurface();
    const RECT whole{0, 0, s.Valid() ? s.width : 0, s.Valid() ? s.height : 0};
    if (!state.appClip)
        return whole.right > 0 && whole.bottom > 0 ? SIMPLEREGION : NULLREGION;
    int n = 0;
    // Counts the clip rectangles that reach the surface and stops at the second. On a surface 100
    // wide, a clip of 0..10 and 200..210 has one left and is a SIMPLEREGION. Counting like this
    // works only because the rectangles are disjoint.
    for (const RECT& r : state.appClip->Rects()) {
        if (std::max(r.left, whole.left) < std::min(r.right, whole.right) &&
            std::max(r.top, whole.top) < std::min(r.bottom, whole.bottom) && ++n > 1)
            return COMPLEXREGION;
    }
    return n == 0 ? NULLREGION : SIMPLEREGION;
}

}  // namespace ostrel_platform::gdi

namespace ostrel_platform::gdi {

// Sets the last error on failure, so callers just return their own failure value. The returned
// pointer keeps the DC alive while it is held.
std::shared_ptr<DcObject> FindDc(HDC dc)
{
    auto d = Find<DcObject>(dc);
    if (!d)
        SetLastError(ERROR_INVALID_HANDLE);
    return d;
}

}  // namespace ostrel_platform::gdi

namespace {

std::shared_ptr<DcObject> Dc(HDC dc) { return FindDc(dc); }

// A field of the DC's state: the old value comes back (fail for a bad DC or value).
template <class T>
T Swap(HDC dc, T DcState::*field, T value, bool valid, T fail)
{
    // A bad DC or a value the caller marked invalid leaves the field as it was and returns fail.
    auto d = Dc(dc);
    if (!d || !valid)
        return fail;
    T old = d->state.*field;
    d->state.*field = value;
    return old;
}

template <class T>
T Read(HDC dc, T DcState::*field, T fail)
{
    auto d = Dc(dc);
    return d ? d->state.*field : fail;
}

BOOL SwapPoint(HDC dc, POINT DcState::*field, POINT value, LPPOINT old)
{
    auto d = Dc(dc);
    if (!d)
        return FALSE;
    // old is optional and is filled before the field is overwritten.
    if (old)
        *old = d->state.*field;
    d->state.*field = value;
    return TRUE;
}

BOOL ReadPoint(HDC dc, POINT DcState::*field, LPPOINT out)
{
    auto d = Dc(dc);
    if (!d || !out)
        return FALSE;
    *out = d->state.*field;
    return TRUE;
}

HDC NewDc(DcObject::Kind kind)
{
    auto d = std::make_shared<DcObject>(kind);
    d->state = DefaultDcState();
    if (kind == DcObject::Kind::Display) {
        // The screen's DC draws into a pixel of its own.
        auto bmp = BitmapObject::Create(1, 1, 32);
        d->state.bitmap = bmp;
        // No handle stands for the internal bitmap, so GetCurrentObject returns null for
        // OBJ_BITMAP here.
        d->state.bitmapHandle = nullptr;
    }
    return static_cast<HDC>(AddObject(d));
}

}  // namespace

namespace ostrel_platform::gdi {

// For gdi_qt.cpp.
HDC NewImageDc(std::unique_ptr<ExternalSurface> surface, std::optional<Region> systemClip)
{
    // An Image DC draws on the surface it takes ownership of, so the default bitmap is dropped. An
    // absent systemClip means that the whole surface may be painted.
    auto d = std::make_shared<DcObject>(DcObject::Kind::Image);
    d->state = DefaultDcState();
    d->state.bitmap.reset();
    d->state.bitmapHandle = nullptr;
    d->external = std::move(surface);
    d->systemClip = std::move(systemClip);
    return static_cast<HDC>(AddObject(d));
}

}  // namespace ostrel_platform::gdi

HDC CreateCompatibleDC(HDC dc)
{
    // The given DC is only checked, nothing is copied from it; null is accepted too.
    if (dc && !Dc(dc))
        return nullptr;
    return NewDc(DcObject::Kind::Memory);
}

HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void*)
{
    // Just these two spellings are accepted, so a mixed-case name fails. The remaining parameters
    // are ignored.
    if (!driver || (std::strcmp(driver, "DISPLAY") != 0 && std::strcmp(driver, "display") != 0))
        return nullptr;
    return NewDc(DcObject::Kind::Display);
}

BOOL DeleteDC(HDC dc)
{
    // Checks the type first, so the handle of a pen or bitmap is refused instead of being removed
    // from the table.
    if (!Dc(dc))
        return FALSE;
    RemoveObject(dc);
    ForgetWrappers(dc);
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (dc && !Dc(dc))
        return 0;
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Derived from the resolution: 1920 / 96 * 25.4 = 508, and 1080 / 96 * 25.4 = 285.75, rounded
    // to 286. Changing HORZRES, VERTRES or LOGPIXELS means changing these as well.
    case HORZSIZE: return 508;   // mm at 96 dpi
    case VERTSIZE: return 286;
    case HORZRES: return 1920;
    case VERTRES: return 1080;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0080 | 0x0800;   // BITBLT, BITMAP64, DI_BITMAP, STRETCHBLT
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    default: return 0;
    }
}

int SaveDC(HDC dc)
{
    auto d = Dc(dc);
    if (!d)
        return 0;
    // Copies the whole state, including the shared pointers to the selected objects, which
    // therefore stay alive while saved. The returned level counts from 1, so 0 is free to mean
    // failure.
    d->saved.push_back(d->state);
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int saved)
{
    auto d = Dc(dc);
    if (!d)
        return FALSE;
    const int n = static_cast<int>(d->saved.size());
    // Negative values count back from the newest level: with 3 saved, -1 is level 3 and -3 is
    // level 1. Zero stays 0 and is rejected below.
    const int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n)
        return FALSE;
    // Copied out before the resize, which destroys this entry together with all newer ones.
    // Restoring level 2 of 3 leaves one saved.
    DcState st = d->saved[static_cast<std::size_t>(level - 1)];
    d->saved.resize(static_cast<std::size_t>(level - 1));
    // Only Memory DCs can have bitmaps selected, so the others keep the bitmap they have now
    // rather than the saved one.
    if (d->kind != DcObject::Kind::Memory) {
        st.bitmap = d->state.bitmap;
        st.bitmapHandle = d->state.bitmapHandle;
    }
    d->state = std::move(st);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj)
{
    auto d = Dc(dc);
    auto o = FindObject(obj);
    if (!d || !o)
        return nullptr;
    DcState& s = d->state;
    HGDIOBJ prev = nullptr;
    // The object's dynamic type decides which slot it goes into. Pointer and handle must change
    // together: drawing uses the pointer, while the handle is what the next selection returns.
    if (auto p = std::dynamic_pointer_cast<PenObject>(o)) {
        prev = s.penHandle;
        s.pen = p;
        s.penHandle = obj;
    } else if (auto b = std::dynamic_pointer_cast<BrushObject>(o)) {
        prev = s.brushHandle;
        s.brush = b;
        s.brushHandle = obj;
    } else if (auto f = std::dynamic_pointer_cast<FontObject>(o)) {
        prev = s.fontHandle;
        s.font = f;
        s.fontHandle = obj;
    } else if (auto bm = std::dynamic_pointer_cast<BitmapObject>(o)) {
        // Other kinds of DC have a fixed surface; the refusal leaves the state unchanged.
        if (d->kind != DcObject::Kind::Memory)
            return nullptr;
        prev = s.bitmapHandle;
        s.bitmap = bm;
        s.bitmapHandle = obj;
    } else if (std::dynamic_pointer_cast<RegionObject>(o)) {
        // A region has no previous handle to return: the result is the region type from
        // SelectClipRgn cast to a handle, so callers must not select it back.
        return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(SelectClipRgn(dc, static_cast<HRGN>(obj))));
    }
    return prev;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    auto d = Dc(dc);
    if (!d)
        return nullptr;
    switch (type) {
    case OBJ_PEN: return d->state.penHandle;
    case OBJ_BRUSH: return d->state.brushHandle;
    case OBJ_FONT: return d->state.fontHandle;
    case OBJ_BITMAP: return d->state.bitmapHandle;
    default: return nullptr;
    }
}

COLORREF SetTextColor(HDC dc, COLORREF c) { return Swap(dc, &DcState::textColor, c, true, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return Read(dc, &DcState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return Swap(dc, &DcState::bkColor, c, true, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return Read(dc, &DcState::bkColor, CLR_INVALID); }
// 0 is not a valid mode, so it can signal both a bad DC and a rejected mode.
int SetBkMode(HDC dc, int mode) { return Swap(dc, &DcState::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE, 0); }
int GetBkMode(HDC dc) { return Read(dc, &DcState::bkMode, 0); }
int SetMapMode(HDC dc, int mode) { return Swap(dc, &DcState::mapMode, mode, mode >= 1 && mode <= 8, 0); }
int GetMapMode(HDC dc) { return Read(dc, &DcState::mapMode, 0); }
UINT SetTextAlign(HDC dc, UINT align) { return Swap(dc, &DcState::textAlign, align, true, 0xFFFFFFFFu); }
UINT GetTextAlign(HDC dc) { return Read(dc, &DcState::textAlign, 0xFFFFFFFFu); }
int SetStretchBltMode(HDC dc, int mode)
{
    return Swap(dc, &DcState::stretchMode, mode, mode >= BLACKONWHITE && mode <= HALFTONE, 0);
}
int GetStretchBltMode(HDC dc) { return Read(dc, &DcState::stretchMode, 0); }

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) { return SwapPoint(dc, &DcState::viewportOrg, POINT{x, y}, old); }
BOOL GetViewportOrgEx(HDC dc, LPPOINT org) { return ReadPoint(dc, &DcState::viewportOrg, org); }
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) { return SwapPoint(dc, &DcState::windowOrg, POINT{x, y}, old); }
BOOL GetWindowOrgEx(HDC dc, LPPOINT org) { return ReadPoint(dc, &DcState::windowOrg, org); }
// Draws nothing; it only sets the point where the next LineTo starts.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old) { return SwapPoint(dc, &DcState::position, POINT{x, y}, old); }
BOOL GetCurrentPositionEx(HDC dc, LPPOINT pt) { return ReadPoint(dc, &DcState::position, pt); }

// The old origin is read into a local first, since the new one is computed from it. old has been
// filled by the time of the set call, hence the nullptr there.
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old)
{
    POINT o{};
    if (!GetViewportOrgEx(dc, &o))
        return FALSE;
    if (old)
        *old = o;
    return SetViewportOrgEx(dc, o.x + dx, o.y + dy, nullptr);
}

// Adds the origin and never scales, whatever mapping mode is stored. A null pts is accepted only
// when count is not positive.
BOOL LPtoDP(HDC dc, LPPOINT pts, int count)
{
    auto d = Dc(dc);
    if (!d || (!pts && count > 0))
        return FALSE;
    const POINT o = d->Origin();
    for (int i = 0; i < count; ++i) {
        pts[i].x += o.x;
        pts[i].y += o.y;
    }
    return TRUE;
}

// The exact inverse of LPtoDP as long as the origin doesn't change in between.
BOOL DPtoLP(HDC dc, LPPOINT pts, int count)
{
    auto d = Dc(dc);
    if (!d || (!pts && count > 0))
        return FALSE;
    const POINT o = d->Origin();
    for (int i = 0; i < count; ++i) {
        pts[i].x -= o.x;
        pts[i].y -= o.y;
    }
    return TRUE;
}

// ---- clipping ------------------------------------------------------------------

int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode)
{
    auto d = Dc(dc);
    if (!d)
        return ERROR;
    std::optional<Region>& clip = d->state.appClip;
    // A null region is allowed only with RGN_COPY, where it removes the clip altogether.
    if (!rgn) {
        if (mode != RGN_COPY)
            return ERROR;
        clip.reset();
        return d->VisibleType();
    }
    auto r = Find<RegionObject>(rgn);
    if (!r)
        return ERROR;
    // Used as device coordinates: no origin is added, unlike in IntersectClipRect. The DC stores a
    // copy, so later changes to the region object don't affect it.
    const Region& given = r->region;
    switch (mode) {
    case RGN_COPY: clip = given; break;
    // With no clip yet, the visible area AND the region is the region itself; Visible() cuts it to
    // the surface later.
    case RGN_AND:
        if (clip)
            clip->Intersect(given);
        else
            clip = given;
        break;
    case RGN_OR:
        // Without a clip region everything is visible already.
        if (clip)
            clip->Unite(given);
        break;
    // Subtracting needs a real area to start from, so a missing clip is replaced by the system
    // clip. On a 100x100 surface, removing 0..50 across the full height leaves 50..100.
    case RGN_DIFF: {
        Region base = clip ? *clip : d->SystemClip();
        base.Subtract(given);
        clip = std::move(base);
        break;
    }
    // Same starting area as RGN_DIFF, for the same reason.
    case RGN_XOR: {
        Region base = clip ? *clip : d->SystemClip();
        base.Xor(given);
        clip = std::move(base);
        break;
    }
    default: return ERROR;
    }
    return d->VisibleType();
}

int SelectClipRgn(HDC dc, HRGN rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

namespace {

// Sorts the sides before shifting, so reversed corners work: left 30 and right 10 with origin 5
// become 15..35.
RECT ToDevice(const DcObject& d, int l, int t, int r, int b)
{
    const POINT o = d.Origin();
    return RECT{std::min(l, r) + o.x, std::min(t, b) + o.y, std::max(l, r) + o.x, std::max(t, b) + o.y};
}

}  // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    auto d = Dc(dc);
    if (!d)
        return ERROR;
    const RECT rc = ToDevice(*d, left, top, right, bottom);
    // The clip only shrinks with repeated calls; the first one on a DC without a clip simply sets
    // it.
    if (d->state.appClip)
        d->state.appClip->IntersectRect(rc);
    else
        d->state.appClip = Region(rc);
    return d->VisibleType();
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    auto d = Dc(dc);
    if (!d)
        return ERROR;
    // Starts from the system clip when none is set, since a hole can only be cut out of an
    // existing area.
    Region base = d->state.appClip ? *d->state.appClip : d->SystemClip();
    base.Subtract(Region(ToDevice(*d, left, top, right, bottom)));
    d->state.appClip = std::move(base);
    return d->VisibleType();
}

int GetClipBox(HDC dc, LPRECT rc)
{
    auto d = Dc(dc);
    if (!d || !rc)
        return ERROR;
    const Region vis = d->Visible();
    RECT b = vis.Bounds();
    // The box is returned in logical coordinates, so the origin is taken off again. An empty box
    // is left alone, or it would turn into a shifted rectangle.
    if (!vis.Empty()) {
        const POINT o = d->Origin();
        ::OffsetRect(&b, -o.x, -o.y);
    }
    *rc = b;
    return vis.Type();
}

int GetClipRgn(HDC dc, HRGN rgn)
{
    auto d = Dc(dc);
    auto r = Find<RegionObject>(rgn);
    if (!d || !r)
        return -1;
    // 0 means that no clip is set, and rgn then keeps its old contents. Otherwise it receives only
    // the program's clip in device coordinates, without the system clip or the surface bounds.
    if (!d->state.appClip)
        return 0;
    r->region = *d->state.appClip;
    return 1;
}

BOOL PtVisible(HDC dc, int x, int y)
{
    auto d = Dc(dc);
    if (!d)
        return FALSE;
    const POINT o = d->Origin();
    return d->Visible().Contains(x + o.x, y + o.y);
}

BOOL RectVisible(HDC dc, const RECT* rc)
{
    auto d = Dc(dc);
    if (!d || !rc)
        return FALSE;
    // True as soon as any part of the rectangle is visible; its corners may be reversed, as
    // ToDevice sorts them.
    return d->Visible().Intersects(ToDevice(*d, rc->left, rc->top, rc->right, rc->bottom));
}
