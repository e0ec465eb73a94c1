// The recent-file list: up to a number of paths, the latest first, kept in a
// profile section ("File1", "File2", ...) and shown in a menu in place of the
// first recent-file item.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

#include <vector>

class CCmdUI;

class CRecentFileList {
public:
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize, int nMaxDispLen = 30);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_arrNames.size()); }
    const CString& operator[](int nIndex) const { return m_arrNames[static_cast<size_t>(nIndex)]; }
    // The path goes to the front (once).
    virtual void Add(LPCTSTR lpszPathName);
    virtual void Remove(int nIndex);
    virtual void ReadList();
    virtual void WriteList();
    // The menu text of an entry: the path, or "folder/.../name" when longer
    // than the display length.
    virtual BOOL GetDisplayName(CString& strName, int nIndex, BOOL bAtLeastName = TRUE) const;
    // Replaces the recent-file items of the menu that pCmdUI stands at.
    virtual void UpdateMenu(CCmdUI* pCmdUI);

protected:
    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    int m_nSize;
    int m_nMaxDisplayLength;
    CString m_strOriginal;  // the menu's own text of the first item
    std::vector<CString> m_arrNames;
};
