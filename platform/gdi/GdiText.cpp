// Fonts: LOGFONTs as host fonts and their metrics. Text is measured and
// drawn in DrawText.cpp.
#include "platform/gdi/GdiObjects.h"

#include "platform/core/Cp932.h"
#include "platform/gdi/GdiFontHost.h"
#include "platform/window/WinUser.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vel::gdi {

// Pixel sizes beyond this are drawn at this size.
const int kMaxPixelSize = 1024;

void SystemFontLog(LOGFONT& lf)
{
    // Clearing first leaves the width at 0, which MakeFont takes as no stretching, and the italic,
    // underline and strikeout flags off. The positive height of 16 asks for a cell height, not a
    // character size.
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

} // namespace

// Code page 932 text as a QString. Bytes that name no character become
// U+FFFD one by one, so that nothing shifts the rest of the text.
QString ToQ(const char* text, int length)
{
    // The whole text is converted in one go first; the character by character pass below runs only
    // when that fails.
    std::string in(text, static_cast<size_t>(length));
    std::string utf8;
    if (vel::Cp932ToUtf8(in, utf8))
        return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
    QString out;
    size_t i = 0;
    while (i < in.size()) {
        BYTE b = static_cast<BYTE>(in[i]);
        // These ranges start a two-byte character; 0xA1 to 0xDF between them are single-byte
        // katakana. A lead byte at the very end is taken alone, so the step does not run past the
        // text.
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

namespace {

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

// Tries the face table, then a host family of the same name, then a choice by pitch and family.
// FontMachinery must have succeeded before, as the font database is queried here.
std::string FamilyOf(const LOGFONT& lf)
{
    // lfFaceName may fill all its LF_FACESIZE bytes without a terminator; the extra zero byte ends
    // the string for strcmp.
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
    // Either the pitch bits or the FF_MODERN family make it fixed. FF_ROMAN with VARIABLE_PITCH,
    // 0x12, gives IPAPMincho.
    const bool fixed = (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
    if (roman)
        return fixed ? "IPAMincho" : "IPAPMincho";
    return fixed ? "IPAGothic" : "IPAPGothic";
}

} // namespace

// Builds the host font for a LOGFONT; out is written only on success. The order matters: style and
// weight are set before the height is measured, and the pixel size before the width.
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
    // Held in 64 bits so that negating the smallest LONG cannot overflow. A negative height is the
    // character size itself, so -12 gives 12 pixels, and 0 falls back to 16.
    int64_t height = lf.lfHeight;
    int px = 16;
    if (height < 0) {
        px = static_cast<int>(std::min<int64_t>(-height, kMaxPixelSize));
    } else if (height > 0) {
        // A positive height is the cell's height (ascent + descent).
        QFont probe(f);
        // Measures the cell at 100 pixels and scales down. If that cell is 125 high, a wanted
        // height of 16 gives 12.8, rounded to 13 pixels.
        probe.setPixelSize(100);
        int cell = QFontMetrics(probe).height();
        double want = cell > 0 ? static_cast<double>(std::min<int64_t>(height, kMaxPixelSize)) * 100.0 / cell : 16.0;
        px = std::clamp(static_cast<int>(std::lround(want)), 1, kMaxPixelSize);
    }
    f.setPixelSize(std::max(px, 1));
    if (lf.lfWidth != 0) {
        // The width asks for an average character width: stretch to it.
        int natural = QFontMetrics(f).horizontalAdvance(QLatin1Char('x'));
        // The stretch is a percentage of the natural width: a wanted 6 against a natural 8 gives
        // 75. The sign of lfWidth is ignored.
        int64_t want = std::min<int64_t>(std::llabs(static_cast<int64_t>(lf.lfWidth)), 4 * kMaxPixelSize);
        if (natural > 0)
            f.setStretch(std::clamp(static_cast<int>(want * 100 / natural), 1, 4000));
    }
    out = f;
    return true;
}

const LOGFONT& LogOf(DC* dc)
{
    // The reference points into the Font object itself, so it must not be used after that font is
    // destroyed or changed.
    return (dc->font ? dc->font : StockSystemFont())->log;
}

} // namespace vel::gdi

using namespace vel::gdi;

bool vel::HostFontFamily(const LOGFONT& lf, std::string& family)
{
    if (!FontMachinery())
        return false;
    family = FamilyOf(lf);
    return true;
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm)
{
    DC* dc = ToDC(hdc);
    if (!dc || !tm)
        return FALSE;
    const LOGFONT& lf = LogOf(dc);
    QFont f;
    // A failure here returns before tm is touched.
    if (!MakeFont(lf, f))
        return FALSE;
    QFontMetrics m(f);
    std::memset(tm, 0, sizeof *tm);
    tm->tmHeight = m.height();
    tm->tmAscent = m.ascent();
    tm->tmDescent = m.descent();
    // The part of the cell above the character size: a height of 16 with a 13 pixel font gives 3.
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
    // The family comes from the LOGFONT but the pitch from the font actually found. A request of
    // 0x31 yields 0x36 with a fixed host font and 0x37 with a proportional one.
    tm->tmPitchAndFamily = static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | 0x06 | (fixed ? 0 : 1));
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}
