// Regions as lists of disjoint rectangles, and the region calls.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>

namespace vel::gdi {
namespace {

// Does area arithmetic on lists of disjoint, non-empty rectangles and builds the region calls on
// top of it. The calls turn a handle into a Region through ToRegion, change or probe its list and,
// where they return a kind, take it from RegionKind. RegionSubtract is the core step: union, XOR
// and the equality test are made from it, which is what keeps joined lists free of overlap.
// Rectangles are half-open, so the right column and bottom row lie outside and touching neighbours
// share no pixel.
bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Joins rectangles that share a whole edge, so that a region that is one
// rectangle is held as one.
void Merge(std::vector<RECT>& rects)
{
    // The scan restarts after each join, because the grown rectangle may now fit one that was
    // already passed. Each join removes one rectangle, so the loop ends.
    bool changed = true;
    while (changed) {
        changed = false;
        for (size_t i = 0; i < rects.size() && !changed; ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                RECT& a = rects[i];
                const RECT& b = rects[j];
                bool rows = a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left);
                bool cols = a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top);
                // Only a whole shared edge counts, since the bounding box of the pair then covers
                // exactly their area: {0,0,5,10} and {5,0,10,10} become {0,0,10,10}. Rectangles
                // forming an L stay apart.
                if (rows || cols) {
                    // b refers into the same vector, so the join must be stored before erase moves
                    // the later elements. As j > i, the slot of a does not move.
                    a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                         std::max(a.bottom, b.bottom)};
                    rects.erase(rects.begin() + static_cast<ptrdiff_t>(j));
                    changed = true;
                    break;
                }
            }
        }
    }
}

// a minus b as up to four rectangles.
void SubtractOne(const RECT& a, const RECT& b, std::vector<RECT>& out)
{
    // Full-width bands above and below the overlap come first, then the pieces beside it, limited
    // to the overlap's rows so that no piece overlaps another. {0,0,10,10} minus {3,3,6,6} gives
    // {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    RECT i = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (Empty(i)) {
        out.push_back(a);
        return;
    }
    if (a.top < i.top)
        out.push_back({a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom)
        out.push_back({a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left)
        out.push_back({a.left, i.top, i.left, i.bottom});
    if (i.right < a.right)
        out.push_back({i.right, i.top, a.right, i.bottom});
}

Region* ToRegion(HRGN h)
{
    Object* o = ToObject(h);
    return o && o->type == OBJ_REGION ? static_cast<Region*>(o) : nullptr;
}

RECT Ordered(int left, int top, int right, int bottom)
{
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

} // namespace

// Pairs every rectangle of a with every one of b. Both lists being disjoint, the overlaps are
// disjoint too; an empty list on either side leaves a empty.
void RegionIntersect(std::vector<RECT>& a, const std::vector<RECT>& b)
{
    std::vector<RECT> out;
    for (const RECT& x : a)
        for (const RECT& y : b) {
            RECT i = {std::max(x.left, y.left), std::max(x.top, y.top), std::min(x.right, y.right),
                      std::min(x.bottom, y.bottom)};
            if (!Empty(i))
                out.push_back(i);
        }
    Merge(out);
    a.swap(out);
}

void RegionSubtract(std::vector<RECT>& a, const std::vector<RECT>& b)
{
    // Each rectangle of b cuts what the earlier ones left over. b must be a different list from a,
    // because a is swapped inside this loop.
    for (const RECT& y : b) {
        std::vector<RECT> out;
        for (const RECT& x : a)
            SubtractOne(x, y, out);
        a.swap(out);
    }
    Merge(a);
}

void RegionUnion(std::vector<RECT>& a, const std::vector<RECT>& b)
{
    // Only the part of b outside a is appended; appending b itself would break the disjointness
    // that the other operations rely on.
    std::vector<RECT> extra = b;
    RegionSubtract(extra, a);
    a.insert(a.end(), extra.begin(), extra.end());
    Merge(a);
}

int RegionKind(const std::vector<RECT>& rects)
{
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT RegionBox(const std::vector<RECT>& rects)
{
    if (rects.empty())
        return {0, 0, 0, 0};
    // Starts from a real rectangle, not from zeros, which would pull the origin into the box.
    RECT box = rects.front();
    for (const RECT& r : rects) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

} // namespace vel::gdi

using namespace vel::gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    Region* r = new Region;
    r->type = OBJ_REGION;
    RECT rc = Ordered(left, top, right, bottom);
    // An empty rectangle gives a valid region with no rectangles, reported as NULLREGION.
    if (!Empty(rc))
        r->rects.push_back(rc);
    RegisterObject(r);
    return reinterpret_cast<HRGN>(r);
}

HRGN CreateRectRgnIndirect(const RECT* rc)
{
    return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    Region* r = ToRegion(rgn);
    if (!r)
        return FALSE;
    r->rects.clear();
    RECT rc = Ordered(left, top, right, bottom);
    if (!Empty(rc))
        r->rects.push_back(rc);
    return TRUE;
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode)
{
    Region* d = ToRegion(dst);
    Region* a = ToRegion(src1);
    // RGN_COPY ignores src2, so a null or stale handle there does no harm.
    Region* b = mode == RGN_COPY ? a : ToRegion(src2);
    if (!d || !a || !b)
        return RGN_ERROR;
    // Works on a copy, so dst may also be a source, and an unknown mode returns with dst
    // unchanged.
    std::vector<RECT> out = a->rects;
    switch (mode) {
    case RGN_AND: RegionIntersect(out, b->rects); break;
    case RGN_OR: RegionUnion(out, b->rects); break;
    case RGN_DIFF: RegionSubtract(out, b->rects); break;
    case RGN_XOR: {
        // Both differences need the original operands, hence the second copy: a's list is read
        // before out is cut down, and the two halves cannot overlap.
        std::vector<RECT> other = b->rects;
        RegionSubtract(other, a->rects);
        RegionSubtract(out, b->rects);
        out.insert(out.end(), other.begin(), other.end());
        break;
    }
    case RGN_COPY: break;
    default: return RGN_ERROR;
    }
    d->rects.swap(out);
    return RegionKind(d->rects);
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    Region* r = ToRegion(rgn);
    if (!r)
        return RGN_ERROR;
    for (RECT& rc : r->rects) {
        rc.left += dx;
        rc.right += dx;
        rc.top += dy;
        rc.bottom += dy;
    }
    return RegionKind(r->rects);
}

int GetRgnBox(HRGN rgn, LPRECT rc)
{
    Region* r = ToRegion(rgn);
    if (!r || !rc)
        return RGN_ERROR;
    *rc = RegionBox(r->rects);
    return RegionKind(r->rects);
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    Region* r = ToRegion(rgn);
    if (!r)
        return FALSE;
    for (const RECT& rc : r->rects)
        if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom)
            return TRUE;
    return FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rc)
{
    Region* r = ToRegion(rgn);
    if (!r || !rc)
        return FALSE;
    std::vector<RECT> probe = {Ordered(rc->left, rc->top, rc->right, rc->bottom)};
    RegionIntersect(probe, r->rects);
    return probe.empty() ? FALSE : TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    Region* x = ToRegion(a);
    Region* y = ToRegion(b);
    if (!x || !y)
        return FALSE;
    // The same area may be cut into different rectangles, so the lists are not compared directly;
    // the regions are equal when neither has anything left outside the other.
    std::vector<RECT> d1 = x->rects, d2 = y->rects;
    RegionSubtract(d1, y->rects);
    RegionSubtract(d2, x->rects);
    return d1.empty() && d2.empty();
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush)
{
    Region* r = ToRegion(rgn);
    DC* dc = ToDC(hdc);
    // All three handles are checked before the first fill. An empty region draws nothing and still
    // succeeds.
    if (!r || !dc || !ToObject(brush))
        return FALSE;
    // Region coordinates are logical here, as for FillRect.
    for (const RECT& rc : r->rects)
        FillRect(hdc, &rc, brush);
    return TRUE;
}
