// The materials table "[オブジェクト　テーブル]": one row per material with
// its ID, name, data (a path with its NUL, or embedded data), kind word and
// option text.
#pragma once

#include "engine/database/CTableSet.h"

class CObjectTableSet : public CTableSet {
public:
    // The argument has no effect; the owner sets m_strDatabase before Open.
    explicit CObjectTableSet(void* pUnused = nullptr);

    CString GetDefaultSQL() override;
    virtual CString GetDefaultDBName();
    // Binds the five columns on m_strDatabase and renumbers the IDs to
    // 0..n-1. The arguments have no effect. Returns TRUE.
    virtual BOOL Open(UINT nOpenType = UINT(-1), LPCTSTR lpszSQL = nullptr, DWORD dwOptions = 0);

    void RenumberIDs();
    // Adds a material row under a name made unique among materials and
    // placements, with the next ID, and leaves the table on it. TRUE when
    // the row was written and found again; FALSE after a reported failure.
    BOOL AddRecord(LPCTSTR lpszName, const BYTE* pData, DWORD nSize, LPCTSTR lpszOtherData, LPCTSTR lpszKind);
    // 1 when the path names no material file; with bTestOnly that is all.
    // Otherwise the file's row (its name, the path with its NUL, its kind
    // word) is added: 0, or -1 when the row could not be written.
    INT AddFile(LPCTSTR lpszPath, BOOL bTestOnly = FALSE);
    // The highest [ID] (the last row of an ID-ordered walk), 0 when empty.
    LONG GetLastID();

    static const char* const kTableName;

    CString m_strDatabase;
    // Status of the first read of Open (CTableSet::BindFields): not 0 when
    // the file or the table had to be created.
    int m_nBindStatus;

    LONG m_lID;
    CString m_strName;
    CByteArray m_Object;
    CString m_strKind;
    CString m_strOtherData;
};

// TRUE when the path's extension (or, without one that can be taken, the
// whole path of fewer than 260 characters) names a picture, a sound or a
// movie.
BOOL IsMaterialFile(LPCTSTR lpszPath);
