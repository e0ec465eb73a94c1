// Text on device contexts: TextOut, ExtTextOut and DrawText, and its
// measure. Glyphs are drawn once per font and character (without
// antialiasing) into runs of covered pixels, so that a line of text costs
// about as much as filling its pixels, and a text's width is the sum of its
// characters' advances wherever it is measured or drawn.
#include "platform/gdi/GdiFontHost.h"
#include "platform/gdi/GdiObjects.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vel::gdi {
namespace {

// One horizontal stretch of covered pixels on row y, from x0 up to but not including x1. Values
// can be negative, since a glyph may reach outside its cell.
struct Run {
    int16_t y, x0, x1; // from the cell's top-left corner
};

struct Glyph {
    int advance = 0;
    std::vector<Run> runs;
};

struct FontGlyphs {
    LOGFONT log{};
    QFont font;
    int height = 0;
    int ascent = 0;
    int aveWidth = 0;
    std::unordered_map<uint32_t, Glyph> glyphs;
};

const size_t kMaxFonts = 32;

// The glyph cache is shared: one text call at a time.
std::mutex g_textLock;

std::vector<std::unique_ptr<FontGlyphs>>& Fonts()
{
    // Held by unique_ptr so that a FontGlyphs keeps its address while the vector swaps and shifts
    // its slots.
    static std::vector<std::unique_ptr<FontGlyphs>> fonts;
    return fonts;
}

bool SameLog(const LOGFONT& a, const LOGFONT& b)
{
    // The fields before the name are compared as raw bytes; the name is compared only up to its
    // terminator, as bytes after it may differ between equal fonts.
    if (std::memcmp(&a, &b, offsetof(LOGFONT, lfFaceName)) != 0)
        return false;
    return std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

// Finds or builds the cache entry for a font; null means MakeFont failed. The caller must hold
// g_textLock for as long as it uses the pointer, since a later call may evict the entry.
FontGlyphs* GlyphsFor(const LOGFONT& lf)
{
    auto& fonts = Fonts();
    for (size_t i = 0; i < fonts.size(); ++i)
        if (SameLog(fonts[i]->log, lf)) {
            // A hit trades places with the front slot: with A, B, C cached, asking for C leaves C,
            // B, A. Eviction takes the back slot, so the order is only roughly by last use.
            if (i != 0)
                std::swap(fonts[i], fonts[0]);
            return fonts[0].get();
        }
    auto f = std::make_unique<FontGlyphs>();
    // Fails before the cache is touched, so no existing font is evicted for one that cannot be
    // made.
    if (!MakeFont(lf, f->font))
        return nullptr;
    f->log = lf;
    QFontMetrics m(f->font);
    f->height = m.height();
    f->ascent = m.ascent();
    f->aveWidth = m.horizontalAdvance(QLatin1Char('x'));
    if (fonts.size() >= kMaxFonts)
        fonts.pop_back();
    fonts.insert(fonts.begin(), std::move(f));
    return fonts[0].get();
}

inline bool IsLead(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// One character of the text: one byte, or a lead and a trail byte.
struct Char {
    uint32_t code;
    int offset; // of its first byte in the text
    int bytes;
};

void SplitChars(const char* text, int length, std::vector<Char>& out)
{
    out.clear();
    for (int i = 0; i < length;) {
        BYTE b = static_cast<BYTE>(text[i]);
        // A lead byte at the very end has no partner and counts as a one-byte character. For the
        // bytes 82 A0 41 the result is code 0x82A0 at offset 0 and code 0x41 at offset 2.
        if (IsLead(b) && i + 1 < length) {
            out.push_back({(uint32_t(b) << 8) | BYTE(text[i + 1]), i, 2});
            i += 2;
        } else {
            out.push_back({b, i, 1});
            ++i;
        }
    }
}

// Returns the cached glyph, drawing it on first use. The reference outlives later insertions,
// because unordered_map does not move its elements when it grows.
const Glyph& GlyphOf(FontGlyphs& f, uint32_t code)
{
    auto it = f.glyphs.find(code);
    if (it != f.glyphs.end())
        return it->second;
    Glyph g;
    // Control codes are cached as an empty glyph with no advance, so a tab that is not expanded
    // takes no room.
    if (code >= 0x20) {
        char bytes[2];
        int n = 0;
        if (code > 0xFF)
            bytes[n++] = static_cast<char>(code >> 8);
        bytes[n++] = static_cast<char>(code & 0xFF);
        const QString q = ToQ(bytes, n);
        QFontMetrics m(f.font);
        g.advance = m.horizontalAdvance(q);
        // Margin for strokes that leave the cell: a height of 16 gives 10 pixels on each side.
        const int pad = f.height / 2 + 2;
        QImage mask(g.advance + 2 * pad, f.height + 2 * pad, QImage::Format_RGB32);
        if (!mask.isNull()) {
            mask.fill(Qt::black);
            {
                QPainter painter(&mask);
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setRenderHint(QPainter::TextAntialiasing, false);
                painter.setFont(f.font);
                painter.setPen(Qt::white);
                // Placing the baseline at pad + ascent puts the cell's top-left corner at (pad,
                // pad), which the runs subtract again.
                painter.drawText(QPointF(pad, pad + f.ascent), q);
            }
            for (int y = 0; y < mask.height(); ++y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
                for (int x = 0; x < mask.width();) {
                    // White on black makes any channel a coverage value; 128 is the cut between
                    // background and ink.
                    if (qGreen(line[x]) < 128) {
                        ++x;
                        continue;
                    }
                    int start = x;
                    while (x < mask.width() && qGreen(line[x]) >= 128)
                        ++x;
                    // With pad 10, lit columns 12 to 14 on row 15 become the run y 5, x0 2, x1 5.
                    g.runs.push_back({int16_t(y - pad), int16_t(start - pad), int16_t(x - pad)});
                }
            }
        }
    }
    return f.glyphs.emplace(code, std::move(g)).first->second;
}

// A line laid out: its characters with their x offsets from the line start.
struct Line {
    std::vector<Char> chars;
    std::vector<int> xs;
    int width = 0;
    int underline = -1; // index into chars, or -1
};

// Sets xs and width from chars; call it again after changing chars. A dx table overrides glyph
// advances and tab stops alike.
void Layout(FontGlyphs& f, Line& line, bool expandTabs, const int* dx)
{
    line.xs.resize(line.chars.size());
    int x = 0;
    for (size_t i = 0; i < line.chars.size(); ++i) {
        line.xs[i] = x;
        const Char& c = line.chars[i];
        if (dx) {
            // dx is indexed by byte, not by character: a two-byte character at offset 4 advances
            // by dx[4] + dx[5].
            x += dx[c.offset] + (c.bytes == 2 ? dx[c.offset + 1] : 0);
        } else if (c.code == '\t' && expandTabs) {
            const int stop = std::max(1, 8 * f.aveWidth);
            // Goes to the next stop even from a stop itself: with aveWidth 7 the stops are 56
            // apart, so x 56 and x 60 both move to 112. The lower bound of 1 above avoids a
            // division by zero.
            x = (x / stop + 1) * stop;
        } else {
            x += GlyphOf(f, c.code).advance;
        }
    }
    line.width = x;
}

// Shortens the line from its end, a whole character at a time, until it and
// "..." fit in width (or one character is left), and appends "...".
void Ellipsize(FontGlyphs& f, Line& line, int width, bool expandTabs)
{
    if (line.width <= width)
        return;
    const int dots = 3 * GlyphOf(f, '.').advance;
    // Ten-pixel characters and 9 pixels of dots in a width of 50: six characters are cut to four,
    // since 50 + 9 is too wide and 40 + 9 fits.
    while (line.chars.size() > 1) {
        line.chars.pop_back();
        Layout(f, line, expandTabs, nullptr);
        if (line.width + dots <= width)
            break;
    }
    if (line.underline >= static_cast<int>(line.chars.size()))
        line.underline = -1;
    // The dots have no place in the text, hence offset -1; a dx table could not be indexed with
    // it, so this line is laid out without one.
    for (int i = 0; i < 3; ++i)
        line.chars.push_back({'.', -1, 1});
    Layout(f, line, expandTabs, nullptr);
}

bool IsBlank(const Char& c) { return c.code == ' ' || c.code == '\t'; }

// Breaks a line that is wider than width at its last blank, or else before
// the character that does not fit; every line keeps at least one character.
void WordBreak(FontGlyphs& f, Line line, int width, bool expandTabs, std::vector<Line>& out)
{
    for (;;) {
        Layout(f, line, expandTabs, nullptr);
        if (line.width <= width || line.chars.size() <= 1) {
            out.push_back(std::move(line));
            return;
        }
        // Counts the leading characters that fit, starting at one so that a cut always makes
        // progress.
        size_t fit = 1;
        while (fit < line.chars.size()) {
            const int end = line.xs[fit] + GlyphOf(f, line.chars[fit].code).advance;
            if (end > width)
                break;
            ++fit;
        }
        size_t cut = fit;
        // Searches back for a cut just after or just before a blank. In "ab cd" with 10-pixel
        // characters and width 40, fit is 4 and the cut falls at 3, giving "ab" and "cd"; with no
        // blank the cut stays at fit.
        for (size_t i = fit; i > 0; --i)
            if (IsBlank(line.chars[i - 1]) || (i < line.chars.size() && IsBlank(line.chars[i]))) {
                cut = i;
                break;
            }
        Line head;
        for (size_t i = 0; i < cut; ++i)
            head.chars.push_back(line.chars[i]);
        head.underline = line.underline < static_cast<int>(cut) ? line.underline : -1;
        size_t next = cut;
        while (next < line.chars.size() && IsBlank(line.chars[next]))
            ++next;
        Line tail;
        for (size_t i = next; i < line.chars.size(); ++i)
            tail.chars.push_back(line.chars[i]);
        // Rebases the mark to the tail: index 4 with next 3 becomes 1. A mark on a dropped blank
        // is lost.
        tail.underline = line.underline >= static_cast<int>(next) ? line.underline - static_cast<int>(next) : -1;
        // Trailing blanks go so that centring and right alignment measure the visible text.
        while (!head.chars.empty() && IsBlank(head.chars.back()))
            head.chars.pop_back();
        Layout(f, head, expandTabs, nullptr);
        out.push_back(std::move(head));
        if (tail.chars.empty())
            return;
        line = std::move(tail);
    }
}

// Draws laid-out lines with their cells' top-left corners at device (x, y).
class TextPainter {
public:
    bool Init(DC* dc, FontGlyphs* f)
    {
        m_dc = dc;
        m_font = f;
        if (!ViewOf(dc, m_view))
            return false;
        DrawableRects(dc, m_view, m_rects);
        m_ink = ColorToRaw(m_view, ResolveColor(dc, dc->textColor));
        m_bk = ColorToRaw(m_view, ResolveColor(dc, dc->bkColor));
        return true;
    }
    void ClipTo(const RECT& device)
    {
        RegionIntersect(m_rects, {device});
    }
    void Fill(const RECT& device)
    {
        const RECT box = RegionBox(m_rects);
        // Rows are limited to the drawable box, so a huge rectangle costs no more than the visible
        // part.
        for (LONG y = std::max(device.top, box.top), end = std::min(device.bottom, box.bottom); y < end; ++y)
            FillSpanClipped(m_view, m_rects, y, device.left, device.right, m_bk);
    }
    void Draw(const Line& line, LONGLONG x, LONGLONG y, bool opaque)
    {
        if (m_rects.empty())
            return;
        // The line's whole background goes down before its first glyph, so a glyph reaching into
        // its neighbour's cell is not erased.
        if (opaque)
            for (LONGLONG yy = y; yy < y + m_font->height; ++yy)
                FillSpanClipped(m_view, m_rects, yy, x, x + line.width, m_bk);
        for (size_t i = 0; i < line.chars.size(); ++i) {
            const Glyph& g = GlyphOf(*m_font, line.chars[i].code);
            const LONGLONG gx = x + line.xs[i];
            for (const Run& r : g.runs)
                FillSpanClipped(m_view, m_rects, y + r.y, gx + r.x0, gx + r.x1, m_ink);
        }
        if (line.underline >= 0) {
            const size_t u = static_cast<size_t>(line.underline);
            const LONGLONG ux = x + line.xs[u];
            FillSpanClipped(m_view, m_rects, y + m_font->ascent + 1, ux, ux + GlyphOf(*m_font, line.chars[u].code).advance,
                            m_ink);
        }
    }

private:
    DC* m_dc = nullptr;
    FontGlyphs* m_font = nullptr;
    PixelView m_view;
    std::vector<RECT> m_rects;
    DWORD m_ink = 0, m_bk = 0;
};

// 2 to the 28th, 268435456: coordinates are held within it so that they fit a LONG with room for
// further additions.
const LONGLONG kFar = 1ll << 28;

bool Reasonable(LONGLONG v) { return v > -kFar && v < kFar; }

} // namespace
} // namespace vel::gdi

using namespace vel::gdi;

// Splits the text into characters, takes out prefixes, breaks it into lines and measures them,
// then either writes the size to rc or draws. Returns a height, or 0 for bad arguments or a font
// that cannot be made.
int DrawText(HDC hdc, LPCSTR text, int length, LPRECT rc, UINT format)
{
    std::lock_guard<std::mutex> lock(g_textLock);
    DC* dc = ToDC(hdc);
    if (!dc || !rc || (length != 0 && !text))
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(text));
    FontGlyphs* f = GlyphsFor(LogOf(dc));
    if (!f)
        return 0;
    const bool expandTabs = (format & DT_EXPANDTABS) != 0;
    const bool singleLine = (format & DT_SINGLELINE) != 0;

    std::vector<Char> chars;
    SplitChars(text, length, chars);
    // Prefix characters: "&x" underlines x, "&&" is one '&'.
    int underline = -1;
    if (!(format & DT_NOPREFIX)) {
        std::vector<Char> shown;
        for (size_t i = 0; i < chars.size(); ++i) {
            // For "&File && E&xit" shown becomes "File & Exit" and underline ends as 8, the x: the
            // last prefix wins.
            if (chars[i].code == '&' && i + 1 < chars.size()) {
                ++i;
                if (chars[i].code != '&' && !(format & DT_HIDEPREFIX))
                    underline = static_cast<int>(shown.size());
            } else if (chars[i].code == '&') {
                continue;
            }
            shown.push_back(chars[i]);
        }
        chars.swap(shown);
    }

    const LONGLONG rcWidth = LONGLONG(rc->right) - rc->left;
    std::vector<Line> lines;
    if (singleLine) {
        Line line;
        line.chars = chars;
        line.underline = underline;
        lines.push_back(std::move(line));
    } else {
        Line line;
        auto flush = [&]() {
            if (format & DT_WORDBREAK)
                WordBreak(*f, std::move(line), static_cast<int>(std::clamp<LONGLONG>(rcWidth, 0, kFar)), expandTabs, lines);
            else
                lines.push_back(std::move(line));
            line = Line();
        };
        for (size_t i = 0; i < chars.size(); ++i) {
            const uint32_t c = chars[i].code;
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < chars.size() && chars[i + 1].code == '\n')
                    ++i;
                flush();
                continue;
            }
            if (static_cast<int>(i) == underline)
                line.underline = static_cast<int>(line.chars.size());
            line.chars.push_back(chars[i]);
        }
        // Runs even when nothing follows the last break, so empty text still counts as one line.
        flush();
    }
    int width = 0;
    for (Line& line : lines) {
        // WordBreak has laid its lines out already; the others still have an empty xs.
        if (line.xs.size() != line.chars.size())
            Layout(*f, line, expandTabs, nullptr);
        if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
            Ellipsize(*f, line, static_cast<int>(std::clamp<LONGLONG>(rcWidth, 0, kFar)), expandTabs);
        width = std::max(width, line.width);
    }
    const int total = static_cast<int>(std::min<LONGLONG>(LONGLONG(f->height) * LONGLONG(lines.size()), kFar));

    if (format & DT_CALCRECT) {
        // Only right and bottom change, and nothing is drawn.
        rc->right = static_cast<LONG>(std::clamp<LONGLONG>(LONGLONG(rc->left) + width, -kFar, kFar));
        rc->bottom = static_cast<LONG>(std::clamp<LONGLONG>(LONGLONG(rc->top) + total, -kFar, kFar));
        return total;
    }

    LONGLONG top = rc->top;
    // Vertical alignment applies to single lines only. With top 10, bottom 40 and height 16,
    // DT_VCENTER gives 10 + (30 - 16) / 2 = 17, and the result is 17 + 16 - 10 = 23, the distance
    // from rc->top to the text's bottom.
    if (singleLine && (format & DT_VCENTER))
        top = rc->top + (LONGLONG(rc->bottom) - rc->top - f->height) / 2;
    else if (singleLine && (format & DT_BOTTOM))
        top = LONGLONG(rc->bottom) - f->height;
    const int result = (singleLine && (format & (DT_VCENTER | DT_BOTTOM))) ? static_cast<int>(top + total - rc->top)
                                                                          : total;

    TextPainter painter;
    if (!painter.Init(dc, f))
        return result;
    if (!(format & DT_NOCLIP)) {
        RECT device = {static_cast<LONG>(std::clamp<LONGLONG>(DevX(dc, rc->left), -kFar, kFar)),
                       static_cast<LONG>(std::clamp<LONGLONG>(DevY(dc, rc->top), -kFar, kFar)),
                       static_cast<LONG>(std::clamp<LONGLONG>(DevX(dc, rc->right), -kFar, kFar)),
                       static_cast<LONG>(std::clamp<LONGLONG>(DevY(dc, rc->bottom), -kFar, kFar))};
        painter.ClipTo(device);
    }
    LONGLONG y = top;
    for (const Line& line : lines) {
        LONGLONG x = rc->left;
        if (format & DT_CENTER)
            x = rc->left + (rcWidth - line.width) / 2;
        else if (format & DT_RIGHT)
            x = LONGLONG(rc->right) - line.width;
        const LONGLONG dx = DevX(dc, x), dy = DevY(dc, y);
        if (Reasonable(dx) && Reasonable(dy))
            painter.Draw(line, dx, dy, dc->bkMode == OPAQUE);
        y += f->height;
    }
    return result;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, LPSIZE size)
{
    std::lock_guard<std::mutex> lock(g_textLock);
    DC* dc = ToDC(hdc);
    if (!dc || !size || length < 0 || (length > 0 && !text))
        return FALSE;
    FontGlyphs* f = GlyphsFor(LogOf(dc));
    if (!f)
        return FALSE;
    Line line;
    SplitChars(text, length, line.chars);
    // Tabs are not expanded, matching TextOut, so measured and drawn widths agree.
    Layout(*f, line, false, nullptr);
    size->cx = line.width;
    size->cy = f->height;
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length)
{
    if (length < 0)
        return FALSE;
    // Takes no lock here: ExtTextOut does, and std::mutex cannot be locked twice by one thread.
    return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count, const int* dx)
{
    std::lock_guard<std::mutex> lock(g_textLock);
    DC* dc = ToDC(hdc);
    if (!dc || (count > 0 && !text) || count > 0x7FFFFFFFu)
        return FALSE;
    FontGlyphs* f = GlyphsFor(LogOf(dc));
    if (!f)
        return FALSE;
    TextPainter painter;
    if (!painter.Init(dc, f))
        return FALSE;
    RECT device = {0, 0, 0, 0};
    if (rc) {
        // Sorting the edges accepts a rectangle given with its sides reversed.
        device = {static_cast<LONG>(std::clamp<LONGLONG>(DevX(dc, std::min(rc->left, rc->right)), -kFar, kFar)),
                  static_cast<LONG>(std::clamp<LONGLONG>(DevY(dc, std::min(rc->top, rc->bottom)), -kFar, kFar)),
                  static_cast<LONG>(std::clamp<LONGLONG>(DevX(dc, std::max(rc->left, rc->right)), -kFar, kFar)),
                  static_cast<LONG>(std::clamp<LONGLONG>(DevY(dc, std::max(rc->top, rc->bottom)), -kFar, kFar))};
        if (options & ETO_OPAQUE)
            painter.Fill(device);
        if (options & ETO_CLIPPED)
            painter.ClipTo(device);
    }
    // Comes after the fill, so empty text with ETO_OPAQUE still paints the rectangle.
    if (count == 0)
        return TRUE;
    Line line;
    SplitChars(text, static_cast<int>(count), line.chars);
    Layout(*f, line, false, dx);
    const LONGLONG px = DevX(dc, x), py = DevY(dc, y);
    // Leaves out the line's own background when the rectangle has been filled; it would paint
    // outside rc if the text is longer.
    if (Reasonable(px) && Reasonable(py))
        painter.Draw(line, px, py, dc->bkMode == OPAQUE && !(rc && (options & ETO_OPAQUE)));
    return TRUE;
}
