// The common colour dialog: a starting colour, the sixteen custom colours
// that the dialogs of a process share, and a test hook for its answers.
#pragma once

#include "platform/framework/CWnd.h"

#include <array>
#include <functional>

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;      // in: the starting colour (CC_RGBINIT); out: the choice
    COLORREF* lpCustColors;  // sixteen colours, read and written back
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCTSTR lpTemplateName;
};
typedef CHOOSECOLOR* LPCHOOSECOLOR;

// TRUE when the user chose a colour (rgbResult and lpCustColors are then
// written), FALSE when the dialog was cancelled.
BOOL ChooseColor(LPCHOOSECOLOR lpcc);

class CColorDialog : public CWnd {
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    CHOOSECOLOR m_cc;

    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr);
    // The custom colours of this process, which every colour dialog starts
    // from and keeps.
    static COLORREF* GetSavedCustomColors();

private:
    CWnd* m_pParentWnd;
};

namespace vel {
// What a colour dialog asked for, and the scripted answer (tests).
struct ColorDialogRequest {
    COLORREF initial;
    DWORD flags;
    std::array<COLORREF, 16> custom;
};
struct ColorDialogAnswer {
    bool ok = false;
    COLORREF color = 0;
    std::array<COLORREF, 16> custom = {};  // what the custom colours became
};
typedef std::function<ColorDialogAnswer(const ColorDialogRequest&)> ColorDialogHook;
// Installs a hook (empty: the real dialog) and returns the previous one.
ColorDialogHook SetColorDialogHook(ColorDialogHook hook);
} // namespace vel
