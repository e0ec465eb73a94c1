// Clipping, saved states and the origins of device contexts.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>

namespace vel::gdi {

// Keeps the clip, the saved states and the coordinate origins of a context, and answers questions
// about what is visible. The clip is held in device coordinates and replaced as a whole: a call
// copies it with CurrentClip, changes the copy with the region arithmetic, stores it and reports
// its kind within the pixels through ClipKind. An empty clip with hasClip set means nothing can be
// drawn, whereas hasClip unset means no limit but the pixels. SaveDC pushes a snapshot that counts
// as a selection of its pen, brush, font and palette, and RestoreDC or ReleaseSavedStates gives
// those counts back.
struct DC::Saved {
    Pen* pen;
    Brush* brush;
    Font* font;
    Palette* palette;
    Bitmap* bitmap;
    int stretchMode;
    COLORREF bkColor;
    COLORREF textColor;
    int bkMode;
    int rop2;
    POINT position;
    POINT viewportOrg;
    POINT windowOrg;
    POINT brushOrg;
    bool hasClip;
    std::vector<RECT> clip;
};

namespace {

// Far beyond any pixels: the clip of a context that has none.
const RECT kEverything = {-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF};

// Null is accepted because slots can be empty; a null font, for one, stands for the stock system
// font.
template <class T>
void Hold(T* obj, int delta)
{
    if (obj)
        obj->selectCount += delta;
}

// Moves one selection from the old object to the new one, so selectCount keeps matching the number
// of slots that point at it. Selecting the same object again leaves its count as it was.
template <class T>
void Reselect(T*& slot, T* obj)
{
    Hold(slot, -1);
    slot = obj;
    Hold(slot, +1);
}

// The pixels' rectangle, or everything for a context without pixels.
RECT Bounds(DC* dc)
{
    PixelView v;
    if (ViewOf(dc, v))
        return {0, 0, v.width, v.height};
    return kEverything;
}

// Returns a copy for the caller to modify. Without a clip it starts from the pixel rectangle, so
// excluding an area from an unclipped context leaves the rest of the pixels.
std::vector<RECT> CurrentClip(DC* dc)
{
    if (dc->hasClip)
        return dc->clip;
    return {Bounds(dc)};
}

// The kind describes the clip cut to the pixels, not the stored list: a clip lying wholly outside
// the bitmap is stored but reported as NULLREGION.
int ClipKind(DC* dc)
{
    std::vector<RECT> r = CurrentClip(dc);
    RegionIntersect(r, {Bounds(dc)});
    return RegionKind(r);
}

// Keeps coordinates within plus or minus 0x3FFFFFFF, so that the difference of two of them, at
// most 0x7FFFFFFE, still fits a signed 32-bit value.
LONG Clamp(LONGLONG v)
{
    return static_cast<LONG>(std::clamp<LONGLONG>(v, kEverything.left, kEverything.right));
}

// Orders the corners, then converts them in 64 bits and clamps last, so large logical values
// cannot wrap. With windowOrg.x 10 and viewportOrg.x 100, a logical x of 15 becomes 105.
RECT DeviceRect(DC* dc, int left, int top, int right, int bottom)
{
    return {Clamp(DevX(dc, std::min(left, right))), Clamp(DevY(dc, std::min(top, bottom))),
            Clamp(DevX(dc, std::max(left, right))), Clamp(DevY(dc, std::max(top, bottom)))};
}

Region* ToRegion(HRGN h)
{
    Object* o = ToObject(h);
    return o && o->type == OBJ_REGION ? static_cast<Region*>(o) : nullptr;
}

// Undoes the four Hold calls of SaveDC; an object kind added there must be added here as well. The
// bitmap is not counted.
void Release(DC::Saved* s)
{
    Hold(s->pen, -1);
    Hold(s->brush, -1);
    Hold(s->font, -1);
    Hold(s->palette, -1);
    delete s;
}

} // namespace

void DrawableRects(const DC* dc, const PixelView& view, std::vector<RECT>& out)
{
    out.clear();
    const RECT all = {0, 0, view.width, view.height};
    if (!dc->hasClip) {
        if (view.width > 0 && view.height > 0)
            out.push_back(all);
        return;
    }
    // Cuts each clip rectangle to the view and drops what becomes empty. The clip is disjoint, so
    // the output is too, and no pixel gets drawn twice.
    for (const RECT& r : dc->clip) {
        RECT i = {std::max(r.left, all.left), std::max(r.top, all.top), std::min(r.right, all.right),
                  std::min(r.bottom, all.bottom)};
        if (i.left < i.right && i.top < i.bottom)
            out.push_back(i);
    }
}

void ReleaseSavedStates(DC* dc)
{
    for (DC::Saved* s : dc->saved)
        Release(s);
    dc->saved.clear();
}

} // namespace vel::gdi

using namespace vel::gdi;

int SelectClipRgn(HDC hdc, HRGN rgn)
{
    return ExtSelectClipRgn(hdc, rgn, RGN_COPY);
}

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return RGN_ERROR;
    // A null region with RGN_COPY removes the clip altogether; with another mode there is nothing
    // to combine, so it is an error.
    if (!rgn) {
        if (mode != RGN_COPY)
            return RGN_ERROR;
        dc->hasClip = false;
        dc->clip.clear();
        return ClipKind(dc);
    }
    Region* r = ToRegion(rgn);
    if (!r)
        return RGN_ERROR;
    // The region is taken as device coordinates: unlike the rectangle calls below, no origin is
    // applied. The region is copied, so later changes to it do not reach the context.
    std::vector<RECT> clip = CurrentClip(dc);
    switch (mode) {
    case RGN_COPY: clip = r->rects; break;
    case RGN_AND: RegionIntersect(clip, r->rects); break;
    case RGN_OR: RegionUnion(clip, r->rects); break;
    case RGN_DIFF: RegionSubtract(clip, r->rects); break;
    case RGN_XOR: {
        std::vector<RECT> other = r->rects;
        RegionSubtract(other, clip);
        RegionSubtract(clip, r->rects);
        clip.insert(clip.end(), other.begin(), other.end());
        break;
    }
    // Returns before anything is stored, so an unknown mode leaves the old clip in force.
    default: return RGN_ERROR;
    }
    dc->hasClip = true;
    dc->clip.swap(clip);
    return ClipKind(dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return RGN_ERROR;
    std::vector<RECT> clip = CurrentClip(dc);
    RegionIntersect(clip, {DeviceRect(dc, left, top, right, bottom)});
    dc->hasClip = true;
    dc->clip.swap(clip);
    return ClipKind(dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return RGN_ERROR;
    std::vector<RECT> clip = CurrentClip(dc);
    RegionSubtract(clip, {DeviceRect(dc, left, top, right, bottom)});
    dc->hasClip = true;
    dc->clip.swap(clip);
    return ClipKind(dc);
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return RGN_ERROR;
    if (dc->hasClip)
        for (RECT& r : dc->clip) {
            r.left = Clamp(LONGLONG(r.left) + dx);
            r.right = Clamp(LONGLONG(r.right) + dx);
            r.top = Clamp(LONGLONG(r.top) + dy);
            r.bottom = Clamp(LONGLONG(r.bottom) + dy);
        }
    return ClipKind(dc);
}

int GetClipBox(HDC hdc, LPRECT rc)
{
    DC* dc = ToDC(hdc);
    if (!dc || !rc)
        return RGN_ERROR;
    std::vector<RECT> r = CurrentClip(dc);
    RegionIntersect(r, {Bounds(dc)});
    RECT box = RegionBox(r);
    // The inverse of DevX and DevY, as callers expect logical coordinates: with windowOrg.x 10 and
    // viewportOrg.x 100, dx is -90 and a device x of 105 comes back as 15.
    const LONG dx = dc->windowOrg.x - dc->viewportOrg.x, dy = dc->windowOrg.y - dc->viewportOrg.y;
    *rc = {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
    return RegionKind(r);
}

int GetClipRgn(HDC hdc, HRGN rgn)
{
    DC* dc = ToDC(hdc);
    Region* r = ToRegion(rgn);
    if (!dc || !r)
        return -1;
    // The result tells three cases apart: -1 for a bad handle, 0 for no clip, with the region left
    // untouched, and 1 when the clip was copied. The copy stays in device coordinates and is not
    // cut to the pixels.
    if (!dc->hasClip)
        return 0;
    r->rects = dc->clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    const LONGLONG dx = DevX(dc, x), dy = DevY(dc, y);
    std::vector<RECT> r = CurrentClip(dc);
    RegionIntersect(r, {Bounds(dc)});
    for (const RECT& rc : r)
        if (dx >= rc.left && dx < rc.right && dy >= rc.top && dy < rc.bottom)
            return TRUE;
    return FALSE;
}

int SaveDC(HDC hdc)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return 0;
    // The initialisers are positional and must follow the field order of DC::Saved.
    auto* s = new DC::Saved{dc->pen,     dc->brush,       dc->font,      dc->palette,   dc->bitmap,
                            dc->stretchMode, dc->bkColor, dc->textColor, dc->bkMode,    dc->rop2,
                            dc->position, dc->viewportOrg, dc->windowOrg, dc->brushOrg, dc->hasClip,
                            dc->clip};
    Hold(s->pen, +1);
    Hold(s->brush, +1);
    Hold(s->font, +1);
    Hold(s->palette, +1);
    dc->saved.push_back(s);
    // The returned number is the depth of the stack, counted from 1, which RestoreDC accepts as a
    // positive argument.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved)
{
    DC* dc = ToDC(hdc);
    if (!dc || saved == 0)
        return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    // A negative number counts back from the newest state, a positive one names a depth. With
    // three states saved, -1 gives index 2 and 1 gives index 0.
    const int index = saved < 0 ? count + saved : saved - 1;
    if (index < 0 || index >= count)
        return FALSE;
    DC::Saved* s = dc->saved[static_cast<size_t>(index)];
    Reselect(dc->pen, s->pen);
    Reselect(dc->brush, s->brush);
    Reselect(dc->font, s->font);
    Reselect(dc->palette, s->palette);
    // The bitmap comes back when it still exists and no other context holds it.
    if (dc->memory && s->bitmap != dc->bitmap) {
        // SaveDC puts no hold on the bitmap, so the pointer is checked through ToObject before its
        // fields are read.
        Object* o = ToObject(s->bitmap);
        if (o && o->type == OBJ_BITMAP && !s->bitmap->selected) {
            if (dc->bitmap)
                dc->bitmap->selected = false;
            s->bitmap->selected = true;
            dc->bitmap = s->bitmap;
        }
    }
    dc->stretchMode = s->stretchMode;
    dc->bkColor = s->bkColor;
    dc->textColor = s->textColor;
    dc->bkMode = s->bkMode;
    dc->rop2 = s->rop2;
    dc->position = s->position;
    dc->viewportOrg = s->viewportOrg;
    dc->windowOrg = s->windowOrg;
    dc->brushOrg = s->brushOrg;
    dc->hasClip = s->hasClip;
    dc->clip = s->clip;
    // Drops the restored state and all newer ones. This must come last, since s is deleted here,
    // and its holds keep the objects counted while they are being reselected.
    for (int i = count - 1; i >= index; --i)
        Release(dc->saved[static_cast<size_t>(i)]);
    dc->saved.resize(static_cast<size_t>(index));
    return TRUE;
}

int SetMapMode(HDC hdc, int mode)
{
    // MM_TEXT is the only mode, so it is also the previous mode that a successful call returns; 0
    // means failure.
    return ToDC(hdc) && mode == MM_TEXT ? MM_TEXT : 0;
}

int GetMapMode(HDC hdc)
{
    return ToDC(hdc) ? MM_TEXT : 0;
}

namespace {

// One body for the three origins, chosen by member pointer. With offset set, x and y are added to
// the present origin instead of replacing it; old receives the value from before the change.
BOOL SetOrigin(HDC hdc, POINT DC::*which, LONG x, LONG y, LPPOINT old, bool offset)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    POINT& p = dc->*which;
    if (old)
        *old = p;
    if (offset) {
        p.x += x;
        p.y += y;
    } else {
        p = {x, y};
    }
    return TRUE;
}

BOOL GetOrigin(HDC hdc, POINT DC::*which, LPPOINT pt)
{
    DC* dc = ToDC(hdc);
    if (!dc || !pt)
        return FALSE;
    *pt = dc->*which;
    return TRUE;
}

} // namespace

// Moving the viewport or window origin affects later conversions only. The clip stays on the same
// pixels, because it is stored in device coordinates.
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SetOrigin(hdc, &DC::viewportOrg, x, y, old, false); }
BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt) { return GetOrigin(hdc, &DC::viewportOrg, pt); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) { return SetOrigin(hdc, &DC::viewportOrg, dx, dy, old, true); }
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SetOrigin(hdc, &DC::windowOrg, x, y, old, false); }
BOOL GetWindowOrgEx(HDC hdc, LPPOINT pt) { return GetOrigin(hdc, &DC::windowOrg, pt); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) { return SetOrigin(hdc, &DC::windowOrg, dx, dy, old, true); }
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) { return SetOrigin(hdc, &DC::brushOrg, x, y, old, false); }
BOOL GetBrushOrgEx(HDC hdc, LPPOINT pt) { return GetOrigin(hdc, &DC::brushOrg, pt); }

BOOL LPtoDP(HDC hdc, LPPOINT points, int count)
{
    DC* dc = ToDC(hdc);
    if (!dc || (count > 0 && !points))
        return FALSE;
    // Converts in place with clamping, so DPtoLP gives back the original point only when nothing
    // was clamped. A count of zero or less succeeds without touching points.
    for (int i = 0; i < count; ++i)
        points[i] = {Clamp(DevX(dc, points[i].x)), Clamp(DevY(dc, points[i].y))};
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT points, int count)
{
    DC* dc = ToDC(hdc);
    if (!dc || (count > 0 && !points))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = {Clamp(LONGLONG(points[i].x) + dc->windowOrg.x - dc->viewportOrg.x),
                     Clamp(LONGLONG(points[i].y) + dc->windowOrg.y - dc->viewportOrg.y)};
    return TRUE;
}
