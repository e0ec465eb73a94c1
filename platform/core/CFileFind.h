// CFileFind: the files of one folder whose names match a pattern with the
// wildcards '*' and '?', compared without regard to the case of ASCII
// letters. Results come in name order (ASCII case ignored). Names that code
// page 932 cannot represent are left out.
//
//     CFileFind ff;
//     BOOL more = ff.FindFile("/some/folder/*.bmp");
//     while (more) { more = ff.FindNextFile(); use(ff.GetFilePath()); }
#pragma once

#include "platform/core/CObject.h"
#include "platform/core/CString.h"
#include "platform/core/CTime.h"
#include "platform/core/Types.h"

#include <vector>

class CFileFind : public CObject {
public:
    CFileFind() = default;
    ~CFileFind() override = default;

    // Null searches "*" in the current folder. TRUE when anything matched;
    // call FindNextFile to reach the first match.
    virtual BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwUnused = 0);
    // Moves to the next match; FALSE when the match reached is the last.
    virtual BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;
    CString GetFileTitle() const;
    CString GetRoot() const { return m_root; }
    ULONGLONG GetLength() const;
    BOOL GetLastWriteTime(CTime& refTime) const;
    BOOL IsDirectory() const;
    BOOL IsDots() const;
    BOOL IsReadOnly() const;
    BOOL MatchesMask(DWORD dwMask) const;

private:
    struct Entry {
        CString name;
        ULONGLONG size;
        int64_t mtime;
        DWORD attributes;
    };
    const Entry* Current() const;

    CString m_root;   // the folder, ending in '/'
    std::vector<Entry> m_entries;
    INT_PTR m_index = -1;
};
