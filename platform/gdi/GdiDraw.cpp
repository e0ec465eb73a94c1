// Pens, lines, shapes, binary raster operations and patterned brushes.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vel::gdi {
namespace {

// The % operator keeps the sign of v, so a negative remainder is moved up into 0 .. m - 1: -3 with
// m = 8 gives 5. This lets a pattern repeat without a break left of and above its origin. m must
// be positive.
inline LONGLONG Mod(LONGLONG v, LONG m)
{
    LONGLONG r = v % m;
    return r < 0 ? r + m : r;
}

// Raw value of a colour in a view; a monochrome view takes white and the
// background colour as 1 and every other colour as 0, as the blits do.
DWORD RawOf(DC* dc, const PixelView& v, COLORREF color)
{
    // Palette-style colours carry a marker in the high byte, so they are resolved before the
    // comparisons with white and black below.
    COLORREF c = ResolveColor(dc, color);
    // The order of the tests counts: black gives 0 even when it is also the background colour.
    if (v.mono)
        return c == 0xFFFFFFu ? 1u : (c == 0 ? 0u : (c == ResolveColor(dc, dc->bkColor) ? 1u : 0u));
    return ColorToRaw(v, c);
}

// Tells whether a pixel of the 8 x 8 hatch cell lies on a line. x and y must already be in 0 .. 7;
// an unknown hatch has no lines.
bool HatchBit(LONG_PTR hatch, LONGLONG x, LONGLONG y)
{
    switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
    }
}

} // namespace

void FillSpanClipped(const PixelView& view, const std::vector<RECT>& rects, LONGLONG y, LONGLONG x0, LONGLONG x1,
                     DWORD raw)
{
    // The span is cut to each rectangle in turn, with x1 exclusive: 5 .. 20 against a rectangle
    // from 10 to 15 writes pixels 10 to 14. The raw value is stored as it is, with no binary
    // raster operation.
    for (const RECT& r : rects) {
        if (y < r.top || y >= r.bottom)
            continue;
        LONG a = static_cast<LONG>(std::max<LONGLONG>(x0, r.left));
        LONG b = static_cast<LONG>(std::min<LONGLONG>(x1, r.right));
        if (a >= b)
            continue;
        BYTE* bytes = view.top + static_cast<ptrdiff_t>(y) * view.pitch;
        // Whole DWORDs may be stored only when the row starts on a 4-byte boundary; other rows and
        // depths go through WritePixel.
        if (view.bpp == 32 && reinterpret_cast<uintptr_t>(bytes) % 4 == 0) {
            DWORD* row = reinterpret_cast<DWORD*>(bytes);
            std::fill(row + a, row + b, raw);
        } else {
            for (LONG x = a; x < b; ++x)
                WritePixel(view, x, static_cast<LONG>(y), raw);
        }
    }
}

// The bits of a raw pixel that carry colour: 0xFF at 8 bits, the union of the masks above that. A
// 32-bit view with three 8-bit fields in the low bytes gives 0x00FFFFFF, which leaves the top byte
// out.
DWORD ColorBits(const PixelView& v)
{
    if (v.bpp <= 8)
        return (1u << v.bpp) - 1u;
    return v.masks[0] | v.masks[1] | v.masks[2];
}

// Translates the brush into raw values for this one view, using the context's colours at the
// moment of the call. Run it again for another view or after a colour change. False means there is
// nothing to fill with.
bool BrushPixels::Init(DC* dc, const PixelView& view, Brush* brush)
{
    if (!brush || brush->log.lbStyle == BS_NULL)
        return false;
    // Patterns are aligned to the brush origin and not to the shape, so shapes drawn side by side
    // show one unbroken pattern.
    m_orgX = dc->brushOrg.x;
    m_orgY = dc->brushOrg.y;
    switch (brush->log.lbStyle) {
    case BS_HATCHED: {
        m_solid = false;
        m_w = m_h = 8;
        m_mayKeep = dc->bkMode == TRANSPARENT;
        const DWORD fg = RawOf(dc, view, brush->log.lbColor), bg = RawOf(dc, view, dc->bkColor);
        m_values.resize(64);
        m_keep.assign(64, 0);
        for (LONG y = 0; y < 8; ++y)
            for (LONG x = 0; x < 8; ++x) {
                bool on = HatchBit(static_cast<LONG_PTR>(brush->log.lbHatch), x, y);
                m_values[size_t(y * 8 + x)] = on ? fg : bg;
                // Marks the gaps between hatch lines as pixels to leave alone in transparent mode.
                // Their background value is stored all the same, and readers must check the mark.
                m_keep[size_t(y * 8 + x)] = (!on && m_mayKeep) ? 1 : 0;
            }
        return true;
    }
    case BS_PATTERN: {
        // Row and At divide by the pattern size, so an empty pattern has to be turned away here.
        if (brush->patternWidth <= 0 || brush->patternHeight <= 0)
            return false;
        m_solid = false;
        m_w = brush->patternWidth;
        m_h = brush->patternHeight;
        m_values.resize(brush->pattern.size());
        // A monochrome pattern has no colours of its own: its 0 bits take the text colour and its
        // 1 bits the background colour, both looked up when drawing and not when the brush was
        // made.
        const DWORD zero = RawOf(dc, view, dc->textColor), one = RawOf(dc, view, dc->bkColor);
        for (size_t i = 0; i < brush->pattern.size(); ++i)
            m_values[i] = brush->monoPattern ? (brush->pattern[i] ? one : zero) : RawOf(dc, view, brush->pattern[i]);
        return true;
    }
    default:
        // BS_SOLID, like any style without a case above, is drawn in lbColor.
        m_solid = true;
        m_value = RawOf(dc, view, brush->log.lbColor);
        return true;
    }
}

// Writes n raw values for the pixels from x0 on row y; out must have room for n. keep may be null
// when the caller does not need the marks.
void BrushPixels::Row(LONGLONG y, LONGLONG x0, LONG n, DWORD* out, BYTE* keep) const
{
    if (m_solid) {
        std::fill(out, out + n, m_value);
        if (keep)
            std::memset(keep, 0, static_cast<size_t>(n));
        return;
    }
    const size_t row = static_cast<size_t>(Mod(y - m_orgY, m_h)) * static_cast<size_t>(m_w);
    // The phase is worked out once and then stepped. With a width of 8, origin 3 and x0 = 1,
    // Mod(-2, 8) starts at column 6, followed by 7, 0 and 1.
    LONG px = static_cast<LONG>(Mod(x0 - m_orgX, m_w));
    for (LONG i = 0; i < n; ++i) {
        out[i] = m_values[row + static_cast<size_t>(px)];
        if (keep)
            keep[i] = m_keep.empty() ? 0 : m_keep[row + static_cast<size_t>(px)];
        if (++px == m_w)
            px = 0;
    }
}

// The single-pixel form of Row. Here keep must not be null, as it is written in every case.
DWORD BrushPixels::At(LONGLONG x, LONGLONG y, bool* keep) const
{
    if (m_solid) {
        *keep = false;
        return m_value;
    }
    // m_keep stays empty for a BS_PATTERN brush, so it is tested for emptiness before it is
    // indexed.
    size_t i = static_cast<size_t>(Mod(y - m_orgY, m_h)) * static_cast<size_t>(m_w) +
               static_cast<size_t>(Mod(x - m_orgX, m_w));
    *keep = !m_keep.empty() && m_keep[i];
    return m_values[i];
}

namespace {

// Draws pixels of one context through its clip and binary raster operation.
class Painter {
public:
    // Must succeed before any other method is used. The drawable rectangles and raster operation
    // are taken once, so later changes to the context do not reach this painter.
    bool Init(HDC hdc)
    {
        m_dc = ToDC(hdc);
        if (!m_dc || !ViewOf(m_dc, m_view))
            return false;
        DrawableRects(m_dc, m_view, m_rects);
        // The box may span gaps between the rectangles. It only shortens loops; the real clip test
        // is still made against each rectangle.
        m_box = RegionBox(m_rects);
        m_mask = ColorBits(m_view);
        m_rop2 = m_dc->rop2;
        return true;
    }
    // The bounds of what may be drawn (device pixels).
    const RECT& Box() const { return m_box; }
    // FirstRow and EndRow limit a shape's loop to rows that can show. With a box of rows 0 .. 99,
    // a shape from -5000 to 5000 loops over 0 .. 99; one wholly below gets a start past its end
    // and no loop.
    LONG FirstRow(LONGLONG top) const { return static_cast<LONG>(std::max<LONGLONG>(top, m_box.top)); }
    LONG EndRow(LONGLONG bottom) const { return static_cast<LONG>(std::min<LONGLONG>(bottom, m_box.bottom)); }
    DC* Dc() const { return m_dc; }
    const PixelView& View() const { return m_view; }
    // Overrides the operation for this painter alone; the context keeps its own.
    void SetRop2(int rop2) { m_rop2 = rop2; }
    DWORD Mask() const { return m_mask; }

    bool Visible(LONGLONG x, LONGLONG y) const
    {
        for (const RECT& r : m_rects)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return true;
        return false;
    }

    void Plot(LONGLONG x, LONGLONG y, DWORD raw)
    {
        if (!Visible(x, y))
            return;
        // The narrowing loses nothing, because a visible point lies inside a rectangle with LONG
        // edges.
        LONG lx = static_cast<LONG>(x), ly = static_cast<LONG>(y);
        Put(lx, ly, raw);
    }

    // Device pixels x0 .. x1 - 1 of row y in one raw value.
    void SpanRaw(LONGLONG y, LONGLONG x0, LONGLONG x1, DWORD raw)
    {
        // Each rectangle is drawn on its own, so they must not overlap: a pixel in two of them
        // would be combined twice, and an inverting operation would undo itself.
        for (const RECT& r : m_rects) {
            if (y < r.top || y >= r.bottom)
                continue;
            LONG a = static_cast<LONG>(std::max<LONGLONG>(x0, r.left));
            LONG b = static_cast<LONG>(std::min<LONGLONG>(x1, r.right));
            for (LONG x = a; x < b; ++x)
                Put(x, static_cast<LONG>(y), raw);
        }
    }

    // The same with the brush's values.
    void SpanBrush(LONGLONG y, LONGLONG x0, LONGLONG x1, const BrushPixels& brush)
    {
        if (brush.Solid()) {
            SpanRaw(y, x0, x1, brush.Value());
            return;
        }
        for (const RECT& r : m_rects) {
            if (y < r.top || y >= r.bottom)
                continue;
            LONG a = static_cast<LONG>(std::max<LONGLONG>(x0, r.left));
            LONG b = static_cast<LONG>(std::min<LONGLONG>(x1, r.right));
            for (LONG x = a; x < b; ++x) {
                bool keep = false;
                DWORD v = brush.At(x, y, &keep);
                // A kept pixel skips Put altogether, so the raster operation does not touch the
                // gaps of a transparent hatch.
                if (!keep)
                    Put(x, static_cast<LONG>(y), v);
            }
        }
    }

private:
    // Operations that combine with the destination keep its bits outside
    // the colour fields.
    void Put(LONG x, LONG y, DWORD raw)
    {
        if (m_rop2 == R2_COPYPEN) {
            WritePixel(m_view, x, y, raw);
        } else if (m_rop2 != R2_NOP) {
            // With m_mask 0x00FFFFFF and d = 0x80112233, the part carried over is 0x80000000. It
            // is ORed in, so the combined value must stay within the mask.
            const DWORD d = ReadPixel(m_view, x, y);
            WritePixel(m_view, x, y, ApplyRop2(m_rop2, raw, d, m_mask) | (d & ~m_mask));
        }
    }

    DC* m_dc = nullptr;
    PixelView m_view;
    std::vector<RECT> m_rects;
    RECT m_box = {0, 0, 0, 0};
    DWORD m_mask = 0;
    int m_rop2 = R2_COPYPEN;
};

// On and off runs of the styled pens, in pixels.
const std::vector<int>& StylePattern(UINT style)
{
    // Even entries are ink and odd entries gaps. The single entry here is how DrawLine tells a
    // solid pen from a styled one.
    static const std::vector<int> solid = {1};
    static const std::vector<int> dash = {18, 6};
    static const std::vector<int> dot = {3, 3};
    static const std::vector<int> dashDot = {9, 6, 3, 6};
    static const std::vector<int> dashDotDot = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return solid;
    }
}

LONG PenWidth(const Pen* pen)
{
    return pen->log.lopnWidth.x <= 1 ? 1 : pen->log.lopnWidth.x;
}

// The points of a line from (x0, y0) toward (x1, y1), the end point
// included only when last is set.
template <class F>
void Walk(LONGLONG x0, LONGLONG y0, LONGLONG x1, LONGLONG y1, bool last, F plot)
{
    // Steps along the longer axis, while err decides when the other one moves. From (0, 0) to (4,
    // 2) it visits (0, 0), (1, 0), (2, 1), (3, 1), and (4, 2) only if last is set. A line of zero
    // length gives one point with last set and none without.
    LONGLONG dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    LONGLONG err = dx - dy;
    LONGLONG x = x0, y = y0;
    const LONGLONG steps = std::max(dx, dy);
    for (LONGLONG i = 0; i < steps || (last && i == steps); ++i) {
        plot(x, y);
        if (i == steps)
            break;
        LONGLONG e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

// A line in device coordinates with the context's pen.
void DrawLine(Painter& p, LONGLONG x0, LONGLONG y0, LONGLONG x1, LONGLONG y1)
{
    DC* dc = p.Dc();
    const Pen* pen = dc->pen;
    if (!pen || pen->log.lopnStyle == PS_NULL)
        return;
    // Lines far outside the pixels are not walked pixel by pixel.
    const LONGLONG limit = 1ll << 24;
    if (std::llabs(x0) > limit || std::llabs(y0) > limit || std::llabs(x1) > limit || std::llabs(y1) > limit)
        return;
    const DWORD ink = RawOf(dc, p.View(), pen->log.lopnColor);
    const LONG width = PenWidth(pen);
    // A line wholly beside what may be drawn leaves nothing.
    const RECT& box = p.Box();
    // Padding by the full width is more than the pen can reach, so no visible line is dropped
    // here.
    if (std::max(x0, x1) + width < box.left || std::min(x0, x1) - width >= box.right ||
        std::max(y0, y1) + width < box.top || std::min(y0, y1) - width >= box.bottom)
        return;
    // Styles count only for this width; wider pens are drawn solid below.
    if (width == 1) {
        const std::vector<int>& runs = StylePattern(pen->log.lopnStyle);
        const bool styled = runs.size() > 1;
        const bool gapsPainted = styled && dc->bkMode == OPAQUE;
        const DWORD bk = RawOf(dc, p.View(), dc->bkColor);
        // The pattern starts afresh on each call, so every segment of a polyline and every side of
        // a rectangle begins with ink.
        size_t run = 0;
        int left = runs[0];
        // The end point is left out so that joined segments draw their shared point once, which
        // matters when the raster operation inverts.
        Walk(x0, y0, x1, y1, false, [&](LONGLONG x, LONGLONG y) {
            const bool on = (run % 2) == 0;
            if (on || !styled)
                p.Plot(x, y, ink);
            else if (gapsPainted)
                p.Plot(x, y, bk);
            // For PS_DASH, 18 ink pixels bring left to 0, run 1 then counts 6 gap pixels, and the
            // remainder leads back to run 0.
            if (styled && --left == 0) {
                run = (run + 1) % runs.size();
                left = runs[run];
            }
        });
        return;
    }
    // A wide pen: a round brush along the line, each pixel drawn once.
    const double r = width / 2.0;
    std::vector<std::pair<int, int>> disc;
    const int reach = static_cast<int>(std::ceil(r));
    for (int oy = -reach; oy <= reach; ++oy)
        for (int ox = -reach; ox <= reach; ++ox) {
            // An even width has its centre between pixels. Width 2 keeps offsets -1 and 0 on both
            // axes, a 2 x 2 block; width 3 gives a 3 x 3 block around the point.
            double cx = ox + ((width % 2) ? 0.0 : 0.5), cy = oy + ((width % 2) ? 0.0 : 0.5);
            if (cx * cx + cy * cy <= r * r)
                disc.push_back({ox, oy});
        }
    std::vector<std::pair<LONGLONG, LONGLONG>> pixels;
    Walk(x0, y0, x1, y1, true, [&](LONGLONG x, LONGLONG y) {
        // Stored as (y, x), so that sorting puts the pixels in row order.
        for (const auto& d : disc)
            pixels.push_back({y + d.second, x + d.first});
    });
    // Neighbouring discs overlap heavily. Without removing duplicates, an inverting raster
    // operation would flip shared pixels several times.
    std::sort(pixels.begin(), pixels.end());
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    for (const auto& px : pixels)
        p.Plot(px.second, px.first, ink);
}

RECT Normalized(DC* dc, int left, int top, int right, int bottom)
{
    // Corners are sorted after mapping, since the caller or the mapping may reverse them. The
    // clamp to 1 << 28 leaves room for later sums and differences of two edges in a LONG.
    LONGLONG l = DevX(dc, left), t = DevY(dc, top), r = DevX(dc, right), b = DevY(dc, bottom);
    const LONGLONG limit = 1ll << 28;
    auto clamp = [limit](LONGLONG v) { return static_cast<LONG>(std::clamp(v, -limit, limit)); };
    return {clamp(std::min(l, r)), clamp(std::min(t, b)), clamp(std::max(l, r)), clamp(std::max(t, b))};
}

Brush* ToBrush(HBRUSH h)
{
    Object* o = ToObject(h);
    // The type is checked before the cast, so a pen or bitmap handle gives null instead of being
    // read as a Brush.
    return o && o->type == OBJ_BRUSH ? static_cast<Brush*>(o) : nullptr;
}

// Only sets the type. The caller fills in the rest and then passes the brush to RegisterObject.
Brush* NewBrush()
{
    Brush* b = new Brush;
    b->type = OBJ_BRUSH;
    return b;
}

// The half-width of an ellipse of semi-axes a, b at vertical distance dy
// from its centre; negative outside.
double HalfWidth(double a, double b, double dy)
{
    // Ellipse passes its axes less the pen width, so a thick pen can bring them to zero or below;
    // -1 then means there is no interior.
    if (a <= 0 || b <= 0)
        return -1;
    double t = dy / b;
    if (t * t > 1.0)
        return -1;
    // The ellipse equation solved for x: with a = b = 5 and dy = 3, the half-width is 4.
    return a * std::sqrt(1.0 - t * t);
}

// What a rectangle and an ellipse share: the box in device units, the pen
// and the brush's pixels, handed to draw. FALSE for a handle that is no
// context; TRUE without drawing when there are no pixels or the box is empty.
template <class Draw>
BOOL DrawInBox(HDC hdc, int left, int top, int right, int bottom, Draw draw)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    Painter p;
    if (!p.Init(hdc))
        return TRUE;
    RECT rc = Normalized(dc, left, top, right, bottom);
    if (rc.right - rc.left < 1 || rc.bottom - rc.top < 1)
        return TRUE;
    const Pen* pen = dc->pen;
    const bool nullPen = !pen || pen->log.lopnStyle == PS_NULL;
    BrushPixels brush;
    // This has to follow the painter's Init, as the brush values are made for the painter's view.
    const bool fill = brush.Init(dc, p.View(), dc->brush);
    return draw(dc, p, rc, pen, nullPen, brush, fill);
}

} // namespace
} // namespace vel::gdi

using namespace vel::gdi;

int SetROP2(HDC hdc, int rop2)
{
    DC* dc = ToDC(hdc);
    // 0 can serve as the failure result because valid operations start at R2_BLACK, which is 1.
    if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    int old = dc->rop2;
    dc->rop2 = rop2;
    return old;
}

int GetROP2(HDC hdc)
{
    DC* dc = ToDC(hdc);
    return dc ? dc->rop2 : 0;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->position;
    // The position is kept in logical units and mapped only when a line is drawn, so a mapping
    // change before LineTo moves the start point too.
    dc->position = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt)
{
    DC* dc = ToDC(hdc);
    if (!dc || !pt)
        return FALSE;
    *pt = dc->position;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    DC* dc = ToDC(hdc);
    if (!dc)
        return FALSE;
    Painter p;
    if (p.Init(hdc))
        DrawLine(p, DevX(dc, dc->position.x), DevY(dc, dc->position.y), DevX(dc, x), DevY(dc, y));
    // The position moves on even when there were no pixels to draw on, so a chain of LineTo calls
    // stays consistent.
    dc->position = {x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    DC* dc = ToDC(hdc);
    if (!dc || count < 2 || !points)
        return FALSE;
    Painter p;
    if (!p.Init(hdc))
        return TRUE;
    // Neither reads nor moves the current position. Each segment omits its end, so joints are
    // drawn once and the last point is not drawn.
    for (int i = 1; i < count; ++i)
        DrawLine(p, DevX(dc, points[i - 1].x), DevY(dc, points[i - 1].y), DevX(dc, points[i].x),
                 DevY(dc, points[i].y));
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    return DrawInBox(hdc, left, top, right, bottom,
                     [](DC* dc, Painter& p, const RECT& rc, const Pen* pen, bool nullPen, BrushPixels& brush,
                        bool fill) -> BOOL {
        // Without a pen the last row and column stay unpainted: a box from 0 to 10 fills pixels 0
        // to 8 on each axis.
        if (nullPen) {
            if (fill)
                for (LONG y = p.FirstRow(rc.top), end = p.EndRow(LONGLONG(rc.bottom) - 1); y < end; ++y)
                    p.SpanBrush(y, rc.left, rc.right - 1, brush);
            return TRUE;
        }
        // The border is held to half the shorter side so that opposite bands cannot overlap: a pen
        // of 6 on a 10 x 8 box gives min(6, 4) = 4. It does not go below 1.
        const LONG w = std::min<LONG>(PenWidth(pen), std::max<LONG>(1, std::min(rc.right - rc.left, rc.bottom - rc.top) / 2));
        if (fill)
            for (LONG y = p.FirstRow(LONGLONG(rc.top) + w), end = p.EndRow(LONGLONG(rc.bottom) - w); y < end; ++y)
                p.SpanBrush(y, rc.left + w, rc.right - w, brush);
        // This tests the pen and not w, because w can also shrink to 1 for a wide pen in a small
        // box, and that pen must not be styled.
        if (PenWidth(pen) == 1) {
            // One pixel wide, possibly styled: four lines that meet without overlap.
            const LONG r = rc.right - 1, b = rc.bottom - 1;
            // In a box one pixel wide or high, four sides would retrace each other. One line is
            // drawn instead, plus the end point that DrawLine leaves out; a 1 x 1 box gets its
            // pixel from Plot.
            if (r == rc.left || b == rc.top) {
                DrawLine(p, rc.left, rc.top, r, b);
                const DWORD ink = RawOf(dc, p.View(), pen->log.lopnColor);
                p.Plot(r, b, ink);
                return TRUE;
            }
            // The sides run round in one direction, so each corner is drawn by the side that
            // starts there.
            DrawLine(p, rc.left, rc.top, r, rc.top);
            DrawLine(p, r, rc.top, r, b);
            DrawLine(p, r, b, rc.left, b);
            DrawLine(p, rc.left, b, rc.left, rc.top);
            return TRUE;
        }
        const DWORD ink = RawOf(dc, p.View(), pen->log.lopnColor);
        for (LONG y = p.FirstRow(rc.top), end = p.EndRow(rc.bottom); y < end; ++y) {
            if (y < rc.top + w || y >= rc.bottom - w) {
                p.SpanRaw(y, rc.left, rc.right, ink);
            } else {
                p.SpanRaw(y, rc.left, rc.left + w, ink);
                p.SpanRaw(y, rc.right - w, rc.right, ink);
            }
        }
        return TRUE;
    });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return DrawInBox(hdc, left, top, right, bottom,
                     [](DC* dc, Painter& p, const RECT& rc, const Pen* pen, bool nullPen, BrushPixels& brush,
                        bool fill) -> BOOL {
        const LONG w = nullPen ? 0 : PenWidth(pen);
        const DWORD ink = nullPen ? 0 : RawOf(dc, p.View(), pen->log.lopnColor);
        // The centre is in pixel positions: for a box from 0 to 10 it is 4.5, with a semi-axis of
        // 5.
        const double cx = (rc.left + rc.right - 1) / 2.0, cy = (rc.top + rc.bottom - 1) / 2.0;
        const double a = (rc.right - rc.left) / 2.0, b = (rc.bottom - rc.top) / 2.0;
        auto span = [&](double aa, double bb, LONG y, LONGLONG& x0, LONGLONG& x1) {
            double hw = HalfWidth(aa, bb, y - cy);
            if (hw < 0) {
                x0 = x1 = 0;
                return false;
            }
            // The small tolerance keeps an edge pixel that rounding would lose. In a 10 x 10 box
            // at 0, row 0 has a half-width of about 2.18, so x runs from ceil(2.32) = 3 to
            // floor(6.68) = 6, and x1 is 7.
            x0 = static_cast<LONGLONG>(std::ceil(cx - hw - 1e-9));
            x1 = static_cast<LONGLONG>(std::floor(cx + hw + 1e-9)) + 1;
            return x0 < x1;
        };
        for (LONG y = p.FirstRow(rc.top), end = p.EndRow(rc.bottom); y < end; ++y) {
            LONGLONG o0, o1, i0, i1;
            if (!span(a, b, y, o0, o1))
                continue;
            if (w == 0) {
                if (fill)
                    p.SpanBrush(y, o0, o1, brush);
                continue;
            }
            // Rows above and below the inner ellipse are all border. Elsewhere ink, fill and ink
            // follow one another without overlap, so each pixel is combined once.
            if (!span(a - w, b - w, y, i0, i1)) {
                p.SpanRaw(y, o0, o1, ink);
                continue;
            }
            p.SpanRaw(y, o0, i0, ink);
            if (fill)
                p.SpanBrush(y, i0, i1, brush);
            p.SpanRaw(y, i1, o1, ink);
        }
        return TRUE;
    });
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush)
{
    if (!rc || !ToDC(hdc) || !ToBrush(brush))
        return 0;
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return 1;
    // The bands are in logical units, which FillRect takes. The side bands leave out the top and
    // bottom rows, and for a height of 2 or less they are empty or reversed and skipped below.
    const RECT bands[4] = {
        {rc->left, rc->top, rc->right, rc->top + 1},
        {rc->left, rc->bottom - 1, rc->right, rc->bottom},
        {rc->left, rc->top + 1, rc->left + 1, rc->bottom - 1},
        {rc->right - 1, rc->top + 1, rc->right, rc->bottom - 1},
    };
    for (const RECT& band : bands)
        if (band.left < band.right && band.top < band.bottom)
            FillRect(hdc, &band, brush);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rc)
{
    if (!rc)
        return FALSE;
    // An empty rectangle succeeds without drawing, provided the handle is a context.
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return ToDC(hdc) ? TRUE : FALSE;
    return PatBlt(hdc, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, DSTINVERT);
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc)
{
    DC* dc = ToDC(hdc);
    if (!dc || !rc)
        return FALSE;
    Painter p;
    if (!p.Init(hdc))
        return TRUE;
    // Inverting means that a second call with the same rectangle removes the first. The raw value
    // passed to Plot plays no part in it.
    p.SetRop2(R2_NOT);
    RECT r = Normalized(dc, rc->left, rc->top, rc->right, rc->bottom);
    if (r.right <= r.left || r.bottom <= r.top)
        return TRUE;
    auto dot = [&](LONG x, LONG y) {
        // The dots follow the parity of x + y in device pixels, so the pattern does not depend on
        // the rectangle's corner.
        if (((x + y) & 1) == 0)
            p.Plot(x, y, 0);
    };
    const RECT& box = p.Box();
    for (LONG x = std::max(r.left, box.left), end = std::min(r.right, box.right); x < end; ++x) {
        dot(x, r.top);
        // In a rectangle one row high, both edges are the same row; inverting it twice would leave
        // nothing visible.
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    // Starts below the top row and stops above the bottom one, because the corners have already
    // been inverted.
    for (LONG y = std::max(r.top + 1, box.top), end = std::min(r.bottom - 1, box.bottom); y < end; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    return TRUE;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    Brush* b = NewBrush();
    b->log.lbStyle = BS_HATCHED;
    b->log.lbColor = color;
    b->log.lbHatch = static_cast<ULONG_PTR>(hatch);
    RegisterObject(b);
    return reinterpret_cast<HBRUSH>(b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    Object* o = ToObject(bitmap);
    if (!o || o->type != OBJ_BITMAP)
        return nullptr;
    const Bitmap* bm = static_cast<Bitmap*>(o);
    PixelView v;
    MakeView(*bm, v);
    Brush* b = NewBrush();
    b->log.lbStyle = BS_PATTERN;
    // The handle is only recorded here. Drawing uses the copy of the pixels made below, so later
    // changes to the bitmap do not alter the brush.
    b->log.lbHatch = reinterpret_cast<ULONG_PTR>(bitmap);
    b->patternWidth = bm->width;
    b->patternHeight = bm->height;
    b->monoPattern = bm->mono;
    b->pattern.resize(static_cast<size_t>(bm->width) * static_cast<size_t>(bm->height));
    for (LONG y = 0; y < bm->height; ++y)
        for (LONG x = 0; x < bm->width; ++x) {
            DWORD raw = ReadPixel(v, x, y);
            // Monochrome pixels stay as bits, to be coloured by BrushPixels::Init. Others become
            // colours independent of the bitmap's format, so the brush can draw on a view of
            // another depth.
            b->pattern[static_cast<size_t>(y) * static_cast<size_t>(bm->width) + static_cast<size_t>(x)] =
                bm->mono ? (raw & 1u) : RawToColor(v, raw);
        }
    RegisterObject(b);
    return reinterpret_cast<HBRUSH>(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // Hands out the shared stock brush, where the other styles create a new object.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: return nullptr;
    }
}
