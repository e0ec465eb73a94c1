/*
 * Lets the user choose a font and hands it back as a LOGFONT. CFontDialog owns the structures and
 * calls ChooseFont, which turns the starting LOGFONT into a request, gets an answer from the
 * installed hook or from RunHostDialog, and has ToLogFont merge it into the starting values. A
 * font that cannot be stored brings a message and another round, so the caller's structures change
 * only on success. Sizes are points in requests and answers, pixel heights in LOGFONT.
 */
#include "platform/framework/CFontDialog.h"

#include "platform/core/Cp932.h"
#include "platform/core/MessageBox.h"
#include "platform/framework/HostDialogOwner.h"
#include "platform/window/WindowInternal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace {

vel::FontDialogHook g_hook;

// Heights and point sizes at the 96 pixels per inch the dialogs are laid out
// with.
double PointsOfHeight(LONG height)
{
    // Height 0 asks for a default size, shown as 12 points.
    if (height == 0)
        return 12.0;
    // The sign only tells character height from cell height, so it is dropped: -16 gives 12
    // points.
    return std::fabs(static_cast<double>(height)) * 72.0 / 96.0;
}

// Negative because LOGFONT marks a character height that way: 12 points give -16, 10.5 give -14.
LONG HeightOfPoints(double points) { return -static_cast<LONG>(std::lround(points * 96.0 / 72.0)); }

struct NamedColour {
    COLORREF color;
    const char* name;   // code page 932
};
// The sixteen colours the platform's font dialog offers.
const NamedColour kColours[] = {
    {RGB(0, 0, 0), "黒"},          {RGB(128, 0, 0), "栗色"},     {RGB(0, 128, 0), "緑"},
    {RGB(128, 128, 0), "オリーブ"}, {RGB(0, 0, 128), "紺"},       {RGB(128, 0, 128), "紫"},
    {RGB(0, 128, 128), "青緑"},    {RGB(128, 128, 128), "灰色"}, {RGB(192, 192, 192), "銀色"},
    {RGB(255, 0, 0), "赤"},        {RGB(0, 255, 0), "ライム"},   {RGB(255, 255, 0), "黄"},
    {RGB(0, 0, 255), "青"},        {RGB(255, 0, 255), "赤紫"},   {RGB(0, 255, 255), "水色"},
    {RGB(255, 255, 255), "白"},
};

QIcon Swatch(COLORREF c)
{
    QPixmap pixmap(24, 12);
    pixmap.fill(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    return QIcon(pixmap);
}

vel::FontDialogAnswer RunHostDialog(const vel::FontDialogRequest& request, QWidget* parent)
{
    vel::win::LoadHostTranslations();
    QDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::translate("QFontDialog", "Select Font"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(&dialog);
    // A QFontDialog is a window of its own by default; as a plain widget it sits inside this
    // layout. Its buttons are left out because the outer dialog has its own.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    QFont start(QString::fromUtf8(request.family.c_str()));
    start.setPointSizeF(request.pointSize);
    start.setWeight(QFont::Weight(request.weight));
    start.setItalic(request.italic);
    start.setUnderline(request.underline);
    start.setStrikeOut(request.strikeOut);
    fonts->setCurrentFont(start);
    layout->addWidget(fonts);

    // Bold and italic are offered for every face, as the platform draws
    // them for a face without such styles of its own; a style chosen from a
    // face that has several sets them.
    auto* row = new QHBoxLayout();
    auto* bold = new QCheckBox(vel::win::MnemonicText("太字(&B)"), &dialog);
    auto* italic = new QCheckBox(vel::win::MnemonicText("斜体(&T)"), &dialog);
    bold->setChecked(request.weight >= FW_SEMIBOLD);
    italic->setChecked(request.italic);
    // Fires on size changes too. For a face with a single style the boxes are left alone, so a
    // tick set by the user survives.
    QObject::connect(fonts, &QFontDialog::currentFontChanged, bold, [bold, italic](const QFont& f) {
        if (QFontDatabase::styles(f.family()).size() > 1) {
            bold->setChecked(f.weight() >= QFont::DemiBold);
            italic->setChecked(f.italic());
        }
    });
    row->addWidget(bold);
    row->addWidget(italic);
    row->addSpacing(24);
    QComboBox* colours = nullptr;
    // Without CF_EFFECTS there is no colour list, and the answer repeats the requested colour.
    if (request.flags & CF_EFFECTS) {
        auto* label = new QLabel(vel::win::MnemonicText("色(&C):"), &dialog);
        colours = new QComboBox(&dialog);
        label->setBuddy(colours);
        int current = -1;
        for (const NamedColour& c : kColours) {
            if (c.color == request.color)
                current = colours->count();
            colours->addItem(Swatch(c.color), vel::win::ToQ(c.name), static_cast<uint>(c.color));
        }
        // A colour outside the table gets an entry of its own, so that accepting the dialog
        // untouched returns it unchanged.
        if (current < 0) {
            current = colours->count();
            colours->addItem(Swatch(request.color), vel::win::ToQ("カスタム"), static_cast<uint>(request.color));
        }
        colours->setCurrentIndex(current);
        row->addWidget(label);
        row->addWidget(colours, 1);
    }
    row->addStretch(2);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    vel::win::PrepareHostDialog(&dialog);
    vel::FontDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted)
        return answer;
    QFont chosen = fonts->currentFont();
    answer.ok = true;
    answer.family = chosen.family().toUtf8().toStdString();
    // pointSizeF is -1 for a font sized in pixels; the requested size stands in then.
    answer.pointSize = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : request.pointSize;
    bool wasBold = request.weight >= FW_SEMIBOLD;
    // The box knows only bold or not, so the exact weight is kept unless the box ends up
    // different: 300 left unticked stays 300, while 700 unticked becomes 400.
    answer.weight = bold->isChecked() == wasBold ? request.weight : bold->isChecked() ? FW_BOLD : FW_NORMAL;
    answer.italic = italic->isChecked();
    answer.underline = chosen.underline();
    answer.strikeOut = chosen.strikeOut();
    answer.color = colours ? static_cast<COLORREF>(colours->currentData().toUInt()) : request.color;
    return answer;
}

// The answer as a LOGFONT; what the dialog does not show stays as it was at
// the start, and so does the face name while the same face is chosen (a
// platform face name that an IPA font stands for keeps its own name). False
// when the face's name does not fit or code page 932 cannot write it.
bool ToLogFont(const LOGFONT& start, bool keepFace, const vel::FontDialogRequest& shown,
               const vel::FontDialogAnswer& answer, DWORD flags, LOGFONT& out)
{
    out = start;
    if (!(keepFace && answer.family == shown.family)) {
        std::string face;
        // The length counts code page 932 bytes and must leave room for the closing NUL.
        // LF_FACESIZE is 32, so 31 bytes fit, or 15 two-byte characters.
        if (answer.family.empty() || !vel::Utf8ToCp932(answer.family, face) || face.size() >= LF_FACESIZE)
            return false;
        std::memset(out.lfFaceName, 0, sizeof out.lfFaceName);
        std::memcpy(out.lfFaceName, face.data(), face.size());
        QString family = QString::fromUtf8(answer.family.c_str());
        // Character set and pitch described the old face, so they are worked out again from the
        // new one.
        bool japanese = QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese);
        out.lfCharSet = japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
        out.lfPitchAndFamily = QFontDatabase::isFixedPitch(family) ? FIXED_PITCH : VARIABLE_PITCH;
    }
    // Compared with the size first shown, so an untouched height escapes conversion: a cell height
    // of 16 stays 16 and does not turn into -16. Height 0 is replaced by a real one.
    if (answer.pointSize > 0 && (std::fabs(answer.pointSize - shown.pointSize) >= 0.005 || start.lfHeight == 0))
        out.lfHeight = HeightOfPoints(answer.pointSize);
    // A starting weight of 0 was shown as 400; if 400 comes back, the 0 stays.
    if (answer.weight != shown.weight)
        out.lfWeight = answer.weight;
    out.lfItalic = answer.italic ? 1 : 0;
    if (flags & CF_EFFECTS) {
        out.lfUnderline = answer.underline ? 1 : 0;
        out.lfStrikeOut = answer.strikeOut ? 1 : 0;
    }
    return true;
}

} // namespace

vel::FontDialogHook vel::SetFontDialogHook(FontDialogHook hook)
{
    FontDialogHook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}

BOOL ChooseFont(LPCHOOSEFONT cf)
{
    if (!cf || !cf->lpLogFont)
        return FALSE;
    LOGFONT start;
    bool keepFace = false;
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
        start = *cf->lpLogFont;
        // A name may fill the field with no closing NUL, so the last byte is forced to zero in
        // this copy.
        start.lfFaceName[LF_FACESIZE - 1] = 0;
        // With no name given there is nothing to preserve, and ToLogFont must write the chosen
        // face.
        keepFace = start.lfFaceName[0] != 0;
    } else {
        // Without the flag the caller's LOGFONT is not read, only written on success.
        std::memset(&start, 0, sizeof start);
        start.lfHeight = HeightOfPoints(12.0);
        start.lfWeight = FW_NORMAL;
        start.lfCharSet = SHIFTJIS_CHARSET;
    }
    vel::FontDialogRequest shown;
    if (!vel::HostFontFamily(start, shown.family))
        return FALSE;
    shown.pointSize = PointsOfHeight(start.lfHeight);
    // Weights of 0 or less count as normal, and larger ones are capped at 1000.
    shown.weight = start.lfWeight > 0 ? static_cast<int>(std::min<LONG>(start.lfWeight, 1000)) : FW_NORMAL;
    shown.italic = start.lfItalic != 0;
    shown.underline = start.lfUnderline != 0;
    shown.strikeOut = start.lfStrikeOut != 0;
    // The top byte is cleared so that the colour can equal a table entry.
    shown.color = cf->rgbColors & 0x00FFFFFFu;
    shown.flags = cf->Flags;
    shown.attempt = 1;

    // shown stays as the baseline for ToLogFont, while request moves on to each refused choice.
    // Comparing with request instead would make a repeated choice look unchanged and bring back
    // the starting values.
    vel::FontDialogRequest request = shown;
    for (;;) {
        vel::FontDialogAnswer answer;
        if (g_hook)
            answer = g_hook(request);
        else if (vel::win::HaveApplication())
            answer = RunHostDialog(request, vel::HostDialogOwner(cf->hwndOwner));
        if (!answer.ok)
            return FALSE;
        LOGFONT chosen;
        if (ToLogFont(start, keepFace, shown, answer, cf->Flags, chosen)) {
            *cf->lpLogFont = chosen;
            // In tenths of a point, taken from the stored whole-pixel height, not from the answer:
            // 10 points become -13, which is 9.75 points and gives 98.
            cf->iPointSize = static_cast<INT>(std::lround(PointsOfHeight(chosen.lfHeight) * 10.0));
            if (cf->Flags & CF_EFFECTS)
                cf->rgbColors = answer.color & 0x00FFFFFFu;
            cf->nFontType = SCREEN_FONTTYPE;
            return TRUE;
        }
        AfxMessageBox("このフォントは名前が長すぎるか、名前に使用できない文字を含んでいるため選べません。"
                      "別のフォントを選んでください。",
                      MB_OK | MB_ICONEXCLAMATION);
        // The dialog opens again at the refused choice.
        request.family = answer.family;
        request.pointSize = answer.pointSize;
        request.weight = answer.weight;
        request.italic = answer.italic;
        request.underline = answer.underline;
        request.strikeOut = answer.strikeOut;
        request.color = answer.color;
        // Counts from 1, so a hook can tell a repeated request from the first.
        ++request.attempt;
    }
}

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    std::memset(&m_cf, 0, sizeof m_cf);
    std::memset(&m_lf, 0, sizeof m_lf);
    m_cf.lStructSize = sizeof m_cf;
    // The result lands in m_lf, which GetFaceName reads.
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags;
    if (lplfInitial) {
        // Works on a copy, so the caller's LOGFONT is not changed by the dialog. The flag below
        // makes ChooseFont start from it.
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

CString CFontDialog::GetFaceName() const
{
    // One byte longer than the field and zeroed, so a name that fills all of it still ends in NUL.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, m_lf.lfFaceName, LF_FACESIZE);
    return CString(face);
}

INT_PTR CFontDialog::DoModal()
{
    // An owner already set in m_cf wins. One found here is stored and used again by later calls.
    if (!m_cf.hwndOwner) {
        CWnd* owner = GetSafeOwner(m_pParentWnd);
        m_cf.hwndOwner = owner ? owner->m_hWnd : nullptr;
    }
    return ChooseFont(&m_cf) ? IDOK : IDCANCEL;
}
