// Rectangles, MulDiv and rectangle-list regions.
#include "platform/gdi_internal.h"
#include "platform/wingdi.h"

#include <algorithm>
#include <climits>

using namespace ostrel_platform::gdi;

// Works in 64 bits, so the product cannot overflow, and rounds halves away from zero: MulDiv(7, 1,
// 2) gives 4 and MulDiv(-7, 1, 2) gives -4. The failure value -1 can also be a genuine result.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long p = static_cast<long long>(number) * numerator;
    long long q = p / denominator;
    const long long r = p % denominator;
    // Half away from zero.
    const long long twice = 2 * (r < 0 ? -r : r);
    // Widened before the negation, because -INT_MIN does not fit an int.
    const long long d = denominator < 0 ? -static_cast<long long>(denominator) : denominator;
    // The direction comes from the operands' signs and not from q, which may have truncated to 0:
    // for -1 * 1 / 2, q is 0 and the result must still become -1.
    if (twice >= d)
        q += ((p < 0) != (denominator < 0)) ? -1 : 1;
    if (q > INT_MAX || q < INT_MIN)
        return -1;
    return static_cast<int>(q);
}

BOOL SetRect(LPRECT rc, int left, int top, int right, int bottom)
{
    if (!rc)
        return FALSE;
    *rc = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rc) { return SetRect(rc, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dst, const RECT* src)
{
    if (!dst || !src)
        return FALSE;
    *dst = *src;
    return TRUE;
}

// Right and bottom are exclusive, so equal edges mean empty, and so do reversed ones. A null
// pointer counts as empty too.
BOOL IsRectEmpty(const RECT* rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }

// Compares the edges field by field, so two empty rectangles at different places are not equal.
BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Left and top edges are inside, right and bottom outside: {0,0,10,10} holds (9,9) but not (10,9).
BOOL PtInRect(const RECT* rc, POINT pt)
{
    return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

BOOL OffsetRect(LPRECT rc, int dx, int dy)
{
    if (!rc)
        return FALSE;
    rc->left += dx;
    rc->right += dx;
    rc->top += dy;
    rc->bottom += dy;
    return TRUE;
}

// Each side moves, so the width changes by twice dx. Negative values shrink and can reverse the
// edges: {0,0,10,10} by -6 becomes {6,6,4,4}, which IsRectEmpty reports as empty.
BOOL InflateRect(LPRECT rc, int dx, int dy)
{
    if (!rc)
        return FALSE;
    rc->left -= dx;
    rc->right += dx;
    rc->top -= dy;
    rc->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    // Built in a local first, so dst may be the same rectangle as a or b. Rectangles that only
    // share an edge give equal left and right (or top and bottom), hence no intersection.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    // Empty inputs are left out of the bounding box; otherwise {0,0,0,0} joined with {50,50,60,60}
    // would stretch to the origin.
    const bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    if (ea) {
        *dst = *b;
        return TRUE;
    }
    if (eb) {
        *dst = *a;
        return TRUE;
    }
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

// The result must be a single rectangle, so a is trimmed only from one side. With a {0,0,10,10}
// and b {6,-5,20,20} the overlap is {6,0,10,10} and the result {0,0,6,10}; a strip through the
// middle or a bite from a corner leaves a whole.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        // Only when b covers a whole side of a does the result shrink.
        if (i.top == a->top && i.bottom == a->bottom) {
            // When b covers a completely this branch runs as well: left moves onto the right edge,
            // r becomes empty and the call returns FALSE.
            if (i.left == a->left)
                r.left = i.right;
            else if (i.right == a->right)
                r.right = i.left;
        } else if (i.left == a->left && i.right == a->right) {
            if (i.top == a->top)
                r.top = i.bottom;
            else if (i.bottom == a->bottom)
                r.bottom = i.top;
        }
    }
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

// ---- Region ------------------------------------------------------------------

namespace ostrel_platform::gdi {
namespace {

bool NonEmpty(const RECT& r) { return r.right > r.left && r.bottom > r.top; }

// a minus b: up to four pieces.
void SubtractInto(const RECT& a, const RECT& b, std::vector<RECT>& out)
{
    RECT i{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Without an overlap a survives in one piece.
    if (!NonEmpty(i)) {
        out.push_back(a);
        return;
    }
    // The top and bottom bands take a's full width, while the left and right pieces span only the
    // height of the overlap, so no two pieces overlap. Cutting {3,3,6,6} out of {0,0,10,10} leaves
    // {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    if (a.top < i.top)
        out.push_back(RECT{a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom)
        out.push_back(RECT{a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left)
        out.push_back(RECT{a.left, i.top, i.left, i.bottom});
    if (i.right < a.right)
        out.push_back(RECT{i.right, i.top, a.right, i.bottom});
}

// Applies the cuts one after another, each to the pieces the previous one left. Disjoint input
// therefore gives disjoint output, which the Region operations rely on.
std::vector<RECT> Minus(const std::vector<RECT>& from, const std::vector<RECT>& cut)
{
    std::vector<RECT> cur = from;
    for (const RECT& c : cut) {
        // Most cuts miss every piece (a rectangle united into a region of
        // many): no copy for those.
        const bool hits = std::any_of(cur.begin(), cur.end(), [&c](const RECT& r) {
            return std::max(r.left, c.left) < std::min(r.right, c.right) &&
                   std::max(r.top, c.top) < std::min(r.bottom, c.bottom);
        });
        if (!hits)
            continue;
        std::vector<RECT> next;
        next.reserve(cur.size() + 4);
        for (const RECT& r : cur)
            SubtractInto(r, c, next);
        cur.swap(next);
    }
    return cur;
}

}  // namespace

// An empty or reversed rectangle yields an empty region. Together with the set operations below
// this keeps rects_ a list of non-empty rectangles that do not overlap.
Region::Region(const RECT& rc)
{
    if (NonEmpty(rc))
        rects_.push_back(rc);
}

// The input may overlap, since Unite adds only what is not yet covered; the price is testing each
// rectangle against those already collected.
Region Region::FromRects(const std::vector<RECT>& rects)
{
    Region r;
    for (const RECT& rc : rects)
        r.Unite(Region(rc));
    return r;
}

// Skips the overlap tests of FromRects, so the caller must pass rectangles that do not overlap.
// Empty ones are dropped here.
Region Region::FromDisjointRects(std::vector<RECT> rects)
{
    Region r;
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const RECT& rc) { return !NonEmpty(rc); }), rects.end());
    r.rects_ = std::move(rects);
    return r;
}

RECT Region::Bounds() const
{
    if (rects_.empty())
        return RECT{0, 0, 0, 0};
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// Judged by the number of stored rectangles, not by the shape: neighbours are not merged, so
// {0,0,10,10} united with {10,0,20,10} is COMPLEXREGION although it covers one rectangle.
int Region::Type() const
{
    if (rects_.empty())
        return NULLREGION;
    return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::Contains(int x, int y) const
{
    for (const RECT& r : rects_)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

bool Region::Intersects(const RECT& rc) const
{
    for (const RECT& r : rects_)
        if (std::max(r.left, rc.left) < std::min(r.right, rc.right) &&
            std::max(r.top, rc.top) < std::min(r.bottom, rc.bottom))
            return true;
    return false;
}

void Region::Offset(int dx, int dy)
{
    for (RECT& r : rects_)
        ::OffsetRect(&r, dx, dy);
}

void Region::IntersectRect(const RECT& rc)
{
    std::vector<RECT> out;
    for (const RECT& r : rects_) {
        RECT i{std::max(r.left, rc.left), std::max(r.top, rc.top), std::min(r.right, rc.right),
               std::min(r.bottom, rc.bottom)};
        if (NonEmpty(i))
            out.push_back(i);
    }
    rects_.swap(out);
}

// Intersects every pair. Both lists are free of overlaps, so the results are too, and collecting
// them in a separate vector lets other be this same region.
void Region::Intersect(const Region& other)
{
    std::vector<RECT> out;
    for (const RECT& a : rects_)
        for (const RECT& b : other.rects_) {
            RECT i{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
            if (NonEmpty(i))
                out.push_back(i);
        }
    rects_.swap(out);
}

void Region::Subtract(const Region& other) { rects_ = Minus(rects_, other.rects_); }

// Appends only the parts of other outside this region: {0,0,10,10} united with {5,0,15,10} gains
// just {10,0,15,10}.
void Region::Unite(const Region& other)
{
    std::vector<RECT> add = Minus(other.rects_, rects_);
    rects_.insert(rects_.end(), add.begin(), add.end());
}

// Both differences are taken before rects_ changes, because the second still needs the old
// contents. They cannot overlap each other, so joining them keeps the list disjoint.
void Region::Xor(const Region& other)
{
    std::vector<RECT> a = Minus(rects_, other.rects_);
    std::vector<RECT> b = Minus(other.rects_, rects_);
    a.insert(a.end(), b.begin(), b.end());
    rects_.swap(a);
}

// Equal means the same area, however it is cut up: neither region has anything left once the other
// is removed. Comparing the lists directly would tell apart equal shapes built in a different
// order.
bool Region::operator==(const Region& other) const
{
    return Minus(rects_, other.rects_).empty() && Minus(other.rects_, rects_).empty();
}

}  // namespace ostrel_platform::gdi

// ---- region objects ----------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto obj = std::make_shared<RegionObject>();
    // Windows orders the corners.
    obj->region = Region(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                              std::max(top, bottom)});
    return static_cast<HRGN>(AddObject(obj));
}

// Going through CreateRectRgn orders reversed corners, which the Region constructor alone would
// treat as empty.
HRGN CreateRectRgnIndirect(const RECT* rc)
{
    if (!rc)
        return nullptr;
    return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

// Replaces the shape inside the existing object, so the handle stays valid for whoever holds it.
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    auto obj = Find<RegionObject>(rgn);
    if (!obj)
        return FALSE;
    obj->region = Region(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                              std::max(top, bottom)});
    return TRUE;
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode)
{
    auto d = Find<RegionObject>(dst);
    auto a = Find<RegionObject>(src1);
    if (!d || !a)
        return ERROR;
    // Handled before src2 is looked up, so a copy needs no second source.
    if (mode == RGN_COPY) {
        d->region = a->region;
        return d->region.Type();
    }
    auto b = Find<RegionObject>(src2);
    if (!b)
        return ERROR;
    // The work is done on a copy, so dst may also be one of the sources, and an unknown mode
    // leaves dst as it was.
    Region r = a->region;
    switch (mode) {
    case RGN_AND: r.Intersect(b->region); break;
    case RGN_OR: r.Unite(b->region); break;
    case RGN_XOR: r.Xor(b->region); break;
    case RGN_DIFF: r.Subtract(b->region); break;
    default: return ERROR;
    }
    d->region = std::move(r);
    return d->region.Type();
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    auto obj = Find<RegionObject>(rgn);
    if (!obj)
        return ERROR;
    obj->region.Offset(dx, dy);
    return obj->region.Type();
}

// An empty region is no error: the box is all zeros and the result NULLREGION.
int GetRgnBox(HRGN rgn, LPRECT rc)
{
    auto obj = Find<RegionObject>(rgn);
    if (!obj || !rc)
        return ERROR;
    *rc = obj->region.Bounds();
    return obj->region.Type();
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    auto obj = Find<RegionObject>(rgn);
    return obj && obj->region.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc)
{
    auto obj = Find<RegionObject>(rgn);
    return obj && rc && obj->region.Intersects(*rc);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = Find<RegionObject>(a);
    auto rb = Find<RegionObject>(b);
    return ra && rb && ra->region == rb->region;
}
