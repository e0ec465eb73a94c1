// Fonts and text: measured and drawn with Qt's font machinery, without
// antialiasing, straight onto the context's pixels.
#include "platform/gdi/GdiObjects.h"

#include "platform/core/Cp932.h"
#include "platform/window/WinUser.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vel::gdi {

// Pixel sizes beyond this are drawn at this size.
const int kMaxPixelSize = 1024;

void SystemFontLog(LOGFONT& lf)
{
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::strcpy(lf.lfFaceName, "System");
}

namespace {

bool FontMachinery()
{
    return vel::EnsureApplication();
}

// Code page 932 text as a QString. Bytes that name no character become
// U+FFFD one by one, so that nothing shifts the rest of the text.
QString ToQ(const char* text, int length)
{
    std::string in(text, static_cast<size_t>(length));
    std::string utf8;
    if (vel::Cp932ToUtf8(in, utf8))
        return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
    QString out;
    size_t i = 0;
    while (i < in.size()) {
        BYTE b = static_cast<BYTE>(in[i]);
        bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        size_t n = lead && i + 1 < in.size() ? 2 : 1;
        std::string part;
        if (vel::Cp932ToUtf8(in.substr(i, n), part) && !part.empty())
            out += QString::fromUtf8(part.data(), static_cast<int>(part.size()));
        else
            out += QChar(0xFFFD);
        i += n;
    }
    return out;
}

struct FaceMap {
    const char* face; // code page 932
    const char* family;
};

// The platform's faces and the IPA fonts that stand for them.
const FaceMap kFaces[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"MS UI Gothic", "IPAPGothic"},
    {"MS Gothic", "IPAGothic"},
    {"MS Mincho", "IPAMincho"},
    {"MS PGothic", "IPAPGothic"},
    {"MS PMincho", "IPAPMincho"},
    {"System", "IPAGothic"},
    {"FixedSys", "IPAGothic"},
    {"Terminal", "IPAGothic"},
};

std::string FamilyOf(const LOGFONT& lf)
{
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    for (const FaceMap& m : kFaces)
        if (std::strcmp(face, m.face) == 0)
            return m.family;
    std::string utf8;
    if (!vel::Cp932ToUtf8(face, utf8))
        utf8.clear();
    if (!utf8.empty() && QFontDatabase::hasFamily(QString::fromUtf8(utf8.c_str())))
        return utf8;
    // Unknown or no face: pick by family and pitch.
    const bool roman = (lf.lfPitchAndFamily & 0xF0) == FF_ROMAN;
    const bool fixed = (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
    if (roman)
        return fixed ? "IPAMincho" : "IPAPMincho";
    return fixed ? "IPAGothic" : "IPAPGothic";
}

bool MakeFont(const LOGFONT& lf, QFont& out)
{
    if (!FontMachinery())
        return false;
    QFont f(QString::fromUtf8(FamilyOf(lf).c_str()));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    LONG weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
    f.setWeight(QFont::Weight(weight));
    int64_t height = lf.lfHeight;
    int px = 16;
    if (height < 0) {
        px = static_cast<int>(std::min<int64_t>(-height, kMaxPixelSize));
    } else if (height > 0) {
        // A positive height is the cell's height (ascent + descent).
        QFont probe(f);
        probe.setPixelSize(100);
        int cell = QFontMetrics(probe).height();
        double want = cell > 0 ? static_cast<double>(std::min<int64_t>(height, kMaxPixelSize)) * 100.0 / cell : 16.0;
        px = std::clamp(static_cast<int>(std::lround(want)), 1, kMaxPixelSize);
    }
    f.setPixelSize(std::max(px, 1));
    if (lf.lfWidth != 0) {
        // The width asks for an average character width: stretch to it.
        int natural = QFontMetrics(f).horizontalAdvance(QLatin1Char('x'));
        int64_t want = std::min<int64_t>(std::llabs(static_cast<int64_t>(lf.lfWidth)), 4 * kMaxPixelSize);
        if (natural > 0)
            f.setStretch(std::clamp(static_cast<int>(want * 100 / natural), 1, 4000));
    }
    out = f;
    return true;
}

const LOGFONT& LogOf(DC* dc)
{
    return (dc->font ? dc->font : StockSystemFont())->log;
}

} // namespace
} // namespace vel::gdi

using namespace vel::gdi;

bool vel::HostFontFamily(const LOGFONT& lf, std::string& family)
{
    if (!FontMachinery())
        return false;
    family = FamilyOf(lf);
    return true;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, LPSIZE size)
{
    DC* dc = ToDC(hdc);
    if (!dc || !size || length < 0 || (length > 0 && !text))
        return FALSE;
    QFont f;
    if (!MakeFont(LogOf(dc), f))
        return FALSE;
    QFontMetrics m(f);
    size->cx = length > 0 ? m.horizontalAdvance(ToQ(text, length)) : 0;
    size->cy = m.height();
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm)
{
    DC* dc = ToDC(hdc);
    if (!dc || !tm)
        return FALSE;
    const LOGFONT& lf = LogOf(dc);
    QFont f;
    if (!MakeFont(lf, f))
        return FALSE;
    QFontMetrics m(f);
    std::memset(tm, 0, sizeof *tm);
    tm->tmHeight = m.height();
    tm->tmAscent = m.ascent();
    tm->tmDescent = m.descent();
    tm->tmInternalLeading = std::max(0, m.height() - f.pixelSize());
    tm->tmExternalLeading = std::max(0, m.leading());
    tm->tmAveCharWidth = m.horizontalAdvance(QLatin1Char('x'));
    tm->tmMaxCharWidth = m.maxWidth();
    tm->tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = lf.lfItalic ? 0xFF : 0;
    tm->tmUnderlined = lf.lfUnderline ? 0xFF : 0;
    tm->tmStruckOut = lf.lfStrikeOut ? 0xFF : 0;
    // Outline fonts; the low bit set means a variable pitch.
    const bool fixed = QFontInfo(f).fixedPitch();
    tm->tmPitchAndFamily = static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | 0x06 | (fixed ? 0 : 1));
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length)
{
    DC* dc = ToDC(hdc);
    if (!dc || length < 0 || (length > 0 && !text))
        return FALSE;
    x += dc->viewportOrg.x;  // logical to device
    y += dc->viewportOrg.y;
    PixelView view;
    if (!ViewOf(dc, view))
        return FALSE;
    QFont f;
    if (!MakeFont(LogOf(dc), f))
        return FALSE;
    QFontMetrics m(f);
    const QString q = length > 0 ? ToQ(text, length) : QString();
    const int64_t advance = q.isEmpty() ? 0 : m.horizontalAdvance(q);
    const int64_t height = m.height();

    if (dc->bkMode == OPAQUE) {
        const DWORD bk = ColorToRaw(view, ResolveColor(dc, dc->bkColor));
        const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(int64_t(x) + advance, view.width);
        const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(int64_t(y) + height, view.height);
        for (int64_t yy = y0; yy < y1; ++yy)
            for (int64_t xx = x0; xx < x1; ++xx)
                WritePixel(view, LONG(xx), LONG(yy), bk);
    }
    if (q.isEmpty())
        return TRUE;

    // The glyphs may reach out of the cell (slanted or overhanging ones):
    // draw them into a mask a little larger than the cell, clipped to the
    // pixels, and set the pixels the glyphs cover.
    const int64_t pad = height + 2;
    const int64_t left = std::max<int64_t>(int64_t(x) - pad, 0);
    const int64_t right = std::min<int64_t>(int64_t(x) + advance + pad, view.width);
    const int64_t top = std::max<int64_t>(int64_t(y) - pad / 2, 0);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + height + pad / 2, view.height);
    if (left >= right || top >= bottom)
        return TRUE;
    QImage mask(int(right - left), int(bottom - top), QImage::Format_RGB32);
    if (mask.isNull())
        return FALSE;
    mask.fill(Qt::black);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(f);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(double(int64_t(x) - left), double(int64_t(y) - top + m.ascent())), q);
    }
    const DWORD ink = ColorToRaw(view, ResolveColor(dc, dc->textColor));
    for (int row = 0; row < mask.height(); ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(row));
        for (int col = 0; col < mask.width(); ++col)
            if (qGreen(line[col]) >= 128)
                WritePixel(view, LONG(left + col), LONG(top + row), ink);
    }
    return TRUE;
}
