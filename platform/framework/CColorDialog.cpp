/*
 * Runs the colour picker behind ChooseColor, with CColorDialog as a thin object around a
 * CHOOSECOLOR record. A call turns the record into a request, gets an answer from the installed
 * hook or else from a Qt dialog, and copies it back only on acceptance. Without a hook or an
 * application the answer stays negative and the call returns FALSE. Dialog objects start with
 * lpCustColors pointing at one shared table, so colours saved through one appear in the next.
 */
#include "platform/framework/CColorDialog.h"

#include "platform/framework/HostDialogOwner.h"
#include "platform/window/WindowInternal.h"

#include <QColor>
#include <QColorDialog>

#include <cstring>

namespace {

vel::ColorDialogHook g_hook;
COLORREF g_custom[16] = {
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
};

QColor ToHost(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromHost(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// The colour as the dialog hands it on: palette-relative and palette-index
// forms of a colour keep only their red, green and blue.
COLORREF Plain(COLORREF c) { return c & 0x00FFFFFFu; }

} // namespace

vel::ColorDialogHook vel::SetColorDialogHook(ColorDialogHook hook)
{
    ColorDialogHook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}

BOOL ChooseColor(LPCHOOSECOLOR cc)
{
    if (!cc || !cc->lpCustColors)
        return FALSE;
    vel::ColorDialogRequest request;
    request.initial = (cc->Flags & CC_RGBINIT) ? Plain(cc->rgbResult) : RGB(0, 0, 0);
    request.flags = cc->Flags;
    for (int i = 0; i < 16; ++i)
        request.custom[i] = Plain(cc->lpCustColors[i]);

    vel::ColorDialogAnswer answer;
    // Seeds the answer with the caller's colours, so slots the Qt loop does not reach keep their
    // old values. A hook's answer replaces the whole object, so a hook that accepts must fill
    // custom itself or the slots turn black.
    answer.custom = request.custom;
    if (g_hook) {
        answer = g_hook(request);
    } else if (vel::win::HaveApplication()) {
        vel::win::LoadHostTranslations();
        // Qt keeps its custom colours in static storage, so the caller's are loaded before the
        // dialog runs and read back after it.
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ToHost(request.custom[i]));
        QColorDialog dialog(ToHost(request.initial), vel::HostDialogOwner(cc->hwndOwner));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        vel::win::PrepareHostDialog(&dialog);
        if (dialog.exec() == QDialog::Accepted) {
            answer.ok = true;
            answer.color = FromHost(dialog.selectedColor());
        }
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            answer.custom[i] = FromHost(QColorDialog::customColor(i));
    }
    if (!answer.ok)
        return FALSE;
    cc->rgbResult = Plain(answer.color);
    for (int i = 0; i < 16; ++i)
        cc->lpCustColors[i] = Plain(answer.custom[i]);
    return TRUE;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
    std::memset(&m_cc, 0, sizeof m_cc);
    m_cc.lStructSize = sizeof m_cc;
    m_cc.lpCustColors = g_custom;
    m_cc.Flags = dwFlags;
    // Black leaves the flag off; ChooseColor starts at black without it, so the starting colour is
    // the same.
    if (clrInit != 0)
        m_cc.Flags |= CC_RGBINIT;
    m_cc.rgbResult = clrInit;
}

void CColorDialog::SetCurrentColor(COLORREF clr)
{
    m_cc.rgbResult = clr;
    m_cc.Flags |= CC_RGBINIT;
}

COLORREF* CColorDialog::GetSavedCustomColors() { return g_custom; }

INT_PTR CColorDialog::DoModal()
{
    if (!m_cc.hwndOwner) {
        CWnd* owner = GetSafeOwner(m_pParentWnd);
        m_cc.hwndOwner = owner ? owner->m_hWnd : nullptr;
    }
    return ChooseColor(&m_cc) ? IDOK : IDCANCEL;
}
