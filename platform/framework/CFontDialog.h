// The common font dialog: a LOGFONT in and out (face names in code page
// 932), the effects (underline, strike-out, colour) and a test hook for its
// answers. A face whose name LOGFONT cannot hold, or code page 932 cannot
// write, is refused and the dialog asks again.
#pragma once

#include "platform/framework/CWnd.h"
#include "platform/gdi/GdiText.h"

#include <functional>
#include <string>

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004
#define CF_ENABLEHOOK 0x00000008
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_USESTYLE 0x00000080
#define CF_EFFECTS 0x00000100
#define CF_APPLY 0x00000200
#define CF_ANSIONLY 0x00000400
#define CF_NOVECTORFONTS 0x00000800
#define CF_NOSIMULATIONS 0x00001000
#define CF_LIMITSIZE 0x00002000
#define CF_FIXEDPITCHONLY 0x00004000
#define CF_FORCEFONTEXIST 0x00010000
#define CF_SCALABLEONLY 0x00020000
#define CF_TTONLY 0x00040000
#define CF_NOFACESEL 0x00080000
#define CF_NOSTYLESEL 0x00100000
#define CF_NOSIZESEL 0x00200000
#define CF_NOVERTFONTS 0x01000000

#define SCREEN_FONTTYPE 0x2000

class CDC;

struct CHOOSEFONT {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LPLOGFONT lpLogFont;   // in (CF_INITTOLOGFONTSTRUCT) and out
    INT iPointSize;        // out: tenths of a point
    DWORD Flags;
    COLORREF rgbColors;    // in and out with CF_EFFECTS
    LPARAM lCustData;
    void* lpfnHook;
    LPCTSTR lpTemplateName;
    HINSTANCE hInstance;
    LPTSTR lpszStyle;
    WORD nFontType;
    INT nSizeMin;
    INT nSizeMax;
};
typedef CHOOSEFONT* LPCHOOSEFONT;

// TRUE when the user chose a font (*lpLogFont, iPointSize and, with
// CF_EFFECTS, rgbColors are then written), FALSE when cancelled.
BOOL ChooseFont(LPCHOOSEFONT lpcf);

class CFontDialog : public CWnd {
public:
    explicit CFontDialog(LPLOGFONT lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);

    CHOOSEFONT m_cf;
    LOGFONT m_lf;   // the font shown at the start, and the choice

    virtual INT_PTR DoModal();
    void GetCurrentFont(LPLOGFONT lplf) const { *lplf = m_lf; }
    CString GetFaceName() const;
    int GetSize() const { return m_cf.iPointSize; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return static_cast<int>(m_lf.lfWeight); }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut ? TRUE : FALSE; }
    BOOL IsUnderline() const { return m_lf.lfUnderline ? TRUE : FALSE; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD ? TRUE : FALSE; }
    BOOL IsItalic() const { return m_lf.lfItalic ? TRUE : FALSE; }

private:
    CWnd* m_pParentWnd;
};

namespace vel {
// What a font dialog shows at its start, in the host's terms, and the
// scripted answer (tests). Family names are UTF-8, as the host lists them.
struct FontDialogRequest {
    std::string family;   // the host family the starting face stands for
    double pointSize;
    int weight;           // FW_THIN .. FW_HEAVY
    bool italic, underline, strikeOut;
    COLORREF color;
    DWORD flags;
    int attempt;          // 1, then 2, ... after a refused face
};
struct FontDialogAnswer {
    bool ok = false;
    std::string family;
    double pointSize = 0;
    int weight = FW_NORMAL;
    bool italic = false, underline = false, strikeOut = false;
    COLORREF color = 0;
};
typedef std::function<FontDialogAnswer(const FontDialogRequest&)> FontDialogHook;
// Installs a hook (empty: the real dialog) and returns the previous one.
FontDialogHook SetFontDialogHook(FontDialogHook hook);
} // namespace vel
