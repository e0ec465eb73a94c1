/*
 * Holds recent paths, newest first, without duplicates and no more than m_nSize of them. ReadList
 * and WriteList exchange them with the application's profile under numbered entries, and
 * UpdateMenu replaces a placeholder menu item with one item per path, labelled through
 * GetDisplayName.
 */
#include "platform/framework/CRecentFileList.h"

#include "platform/framework/AfxRes.h"
#include "platform/framework/CMenu.h"
#include "platform/framework/CWinApp.h"

#include <algorithm>

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat),
      m_nSize(std::max(1, nSize)), m_nMaxDisplayLength(nMaxDispLen)
{
}

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    if (!lpszPathName || !*lpszPathName)
        return;
    CString path = lpszPathName;
    // A known path moves to the front instead of appearing twice: adding C to A, B, C gives C, A,
    // B.
    auto same = std::find(m_arrNames.begin(), m_arrNames.end(), path);
    if (same != m_arrNames.end())
        m_arrNames.erase(same);
    m_arrNames.insert(m_arrNames.begin(), path);
    if (static_cast<int>(m_arrNames.size()) > m_nSize)
        m_arrNames.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetCount())
        m_arrNames.erase(m_arrNames.begin() + nIndex);
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    m_arrNames.clear();
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        CString path = app->GetProfileString(m_strSectionName, entry, "");
        // Empty and repeated entries are skipped, so later paths move up and an index may differ
        // from the entry's number.
        if (!path.IsEmpty() && std::find(m_arrNames.begin(), m_arrNames.end(), path) == m_arrNames.end())
            m_arrNames.push_back(path);
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // Every slot is written, so that entries of a longer list go.
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        // With four slots and two paths, entries 3 and 4 are written as null.
        app->WriteProfileString(m_strSectionName, entry, i < GetCount() ? static_cast<LPCTSTR>(m_arrNames[static_cast<size_t>(i)]) : nullptr);
    }
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, BOOL bAtLeastName) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    const CString& path = m_arrNames[static_cast<size_t>(nIndex)];
    strName = path;
    if (path.GetLength() <= m_nMaxDisplayLength)
        return TRUE;
    // "first folder/.../name", or the name alone when even that is long.
    int last = path.ReverseFind('/');
    CString name = last >= 0 ? path.Mid(last + 1) : path;
    // The search skips a leading slash so that the root does not count as the first folder. For
    // "/home/docs/reports/plan.txt" the head is "/home/", and a limit of 20 gives
    // "/home/.../plan.txt", 18 characters. A limit of 12 leaves "plan.txt", or an empty string
    // when bAtLeastName is FALSE.
    int first = path.Find('/', path.GetLength() > 0 && path[0] == '/' ? 1 : 0);
    CString head = first >= 0 && first < last ? path.Left(first + 1) : CString();
    CString shortened = head + ".../" + name;
    if (head.IsEmpty() || shortened.GetLength() > m_nMaxDisplayLength)
        shortened = bAtLeastName ? name : CString();
    strName = shortened;
    return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    CMenu* menu = pCmdUI->m_pMenu;
    // The placeholder's text is saved once, before file names take its place, so it can be
    // restored when the list is empty.
    if (m_strOriginal.IsEmpty() && menu)
        menu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
    if (GetCount() == 0) {
        // The menu's own item, disabled; entries shown before go.
        if (menu)
            for (int i = 1; i < m_nSize; ++i)
                menu->DeleteMenu(pCmdUI->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
        if (!m_strOriginal.IsEmpty())
            pCmdUI->SetText(m_strOriginal);
        pCmdUI->Enable(FALSE);
        return;
    }
    if (!menu)
        return;
    // The old entries go, then one item per file at the first one's place.
    for (int i = 0; i < m_nSize; ++i)
        menu->DeleteMenu(pCmdUI->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
    // The deletions above need the first command in m_nID, which this loop advances along with the
    // position.
    for (int i = 0; i < GetCount(); ++i) {
        CString name;
        GetDisplayName(name, i);
        // Ampersands of the name are shown, not taken as mnemonics.
        CString shown;
        for (int c = 0; c < name.GetLength(); ++c) {
            shown += name[c];
            if (name[c] == '&')
                shown += '&';
        }
        CString text;
        // Only the last digit is shown: with m_nStart 0, the tenth file gets "&0" and the eleventh
        // "&1".
        text.Format("&%d %s", (i + 1 + static_cast<int>(m_nStart)) % 10, static_cast<LPCTSTR>(shown));
        menu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID++, text);
    }
    // The loop over the menu goes on after the inserted items.
    pCmdUI->m_nIndex--;
    // Three files inserted from index 4 take 4 to 6; m_nIndex ends at 7 and steps back to 6, the
    // last new item. The count is read again because the menu's length may have changed.
    pCmdUI->m_nIndexMax = menu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}
