// The framework's edit control.
#pragma once

#include "platform/framework/CWnd.h"

// Drives a native edit control through window messages. Create makes a WC_EDIT window with empty
// text, and each other method sends it one message, so text, limit and selection live in the
// window and nothing is cached here.
class CEdit : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(WC_EDIT, "", dwStyle, rect, pParentWnd, nID);
    }
    void SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
    void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
    UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    // With EM_SETSEL, 0 and -1 select the whole text. The unnamed flag is ignored.
    void SetSel(int nStartChar, int nEndChar, BOOL = FALSE) { SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar); }
    void GetSel(int& nStartChar, int& nEndChar) const
    {
        // EM_GETSEL writes through DWORD pointers, hence these locals.
        DWORD s = 0, e = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        nStartChar = static_cast<int>(s);
        nEndChar = static_cast<int>(e);
    }
    // The 0 makes the replacement one that cannot be undone.
    void ReplaceSel(LPCTSTR lpszNewText, BOOL = FALSE) { SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(lpszNewText)); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(bReadOnly))); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
};
