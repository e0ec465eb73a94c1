#include "editor/shell/ToolTipText.h"

#include <string>

CStringArray g_ToolTipLines;
int g_ToolTipControlId = 0;

BOOL GetToolTipText(UINT, NMHDR* pNMHDR, LRESULT*)
{
    auto* info = reinterpret_cast<TOOLTIPTEXT*>(pNMHDR);
    if (!info || !(info->uFlags & TTF_IDISHWND))
        return FALSE;
    UINT nID = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(info->hdr.idFrom)));
    if (nID == 0)
        return FALSE;

    g_ToolTipControlId = static_cast<int>(nID);
    std::string text;
    if (!LoadStringText(GetProgramResourceModule(), nID, text))
        text.clear();
    g_ToolTipLines.RemoveAll();

    // The string doubles as a help text: a second line equal to the first
    // is the same text written twice and is dropped.
    CString all(text.c_str(), static_cast<int>(text.size()));
    int start = 0;
    while (start < all.GetLength()) {
        int end = all.Find('\n', start);
        if (end < 0)
            end = all.GetLength();
        g_ToolTipLines.Add(all.Mid(start, end - start));
        start = end + 1;
    }
    if (g_ToolTipLines.GetSize() >= 2 && g_ToolTipLines[1] == g_ToolTipLines[0])
        g_ToolTipLines.RemoveAt(1);

    if (g_ToolTipLines.GetSize() == 0)
        return FALSE;
    // The array keeps the text alive until the next request.
    info->lpszText = const_cast<LPSTR>(static_cast<LPCTSTR>(g_ToolTipLines[0]));
    return TRUE;
}

int ToolTipTextFromControlId(UINT, TOOLTIPTEXT* pTTT)
{
    if (!pTTT || !(pTTT->uFlags & TTF_IDISHWND))
        return 0;
    int nID = ::GetDlgCtrlID(reinterpret_cast<HWND>(pTTT->hdr.idFrom)) & 0xFFFF;
    if (nID == 0)
        return 0;
    pTTT->lpszText = MAKEINTRESOURCE(nID);
    pTTT->hinst = GetProgramResourceModule();
    return 1;
}
