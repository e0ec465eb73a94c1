/*
 * Keeps the materials table: binds its five columns to members, numbers the IDs from 0 without
 * gaps and adds rows for new materials. Open has to come first, since it binds the members that
 * AddRecord fills between AddNew and Update. AddFile stores the path of a file, not its bytes, and
 * leaves the choice of name and ID to AddRecord. After a successful add the new row is the current
 * one, so its members can be read at once.
 */
#include "engine/database/CObjectTableSet.h"

#include "engine/database/CObjectData.h"
#include "engine/database/PathUtil.h"
#include "engine/database/TableIDs.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/CSoundClip.h"
#include "engine/media/PictureFiles.h"
#include "platform/core/Exceptions.h"
#include "platform/window/WinUser.h"

#include <cstring>

const char* const CObjectTableSet::kTableName = "[オブジェクト　テーブル]";

CObjectTableSet::CObjectTableSet(void*) : m_nBindStatus(0), m_lID(0)
{
    m_nFields = 5;
}

CString CObjectTableSet::GetDefaultSQL()
{
    return kTableName;
}

CString CObjectTableSet::GetDefaultDBName()
{
    return m_strDatabase;
}

BOOL CObjectTableSet::Open(UINT, LPCTSTR, DWORD)
{
    static const UINT types[] = {fieldLong, fieldText, fieldBinary, fieldText, fieldText};
    void* const fields[] = {&m_lID, &m_strName, &m_Object, &m_strKind, &m_strOtherData};
    m_nBindStatus = BindFields(GetDefaultDBName(), GetDefaultSQL(), 5, types, fields);
    RenumberIDs();
    return TRUE;
}

void CObjectTableSet::RenumberIDs()
{
    RenumberTableIDs(*this, m_lID);
}

BOOL CObjectTableSet::AddRecord(LPCTSTR lpszName, const BYTE* pData, DWORD nSize, LPCTSTR lpszOtherData,
                                LPCTSTR lpszKind)
{
    try {
        if (!IsEOF())
            MoveFirst();
        CString name = MakeUniqueObjectName(lpszName ? lpszName : "", nullptr, nullptr);
        AddNew();
        // IDs run from 0 to n-1 after Open, so the record count serves as the next ID.
        LONG id = GetRecordCount();
        m_lID = id;
        m_strName = name;
        // Null data gives an empty blob, whatever nSize says.
        m_Object.SetSize(pData ? nSize : 0);
        if (pData && nSize)
            std::memcpy(m_Object.GetData(), pData, nSize);
        m_strKind = lpszKind ? lpszKind : "";
        m_strOtherData = lpszOtherData ? lpszOtherData : "";
        Update();
        // The row is looked up again by its ID to leave the table on it; if it cannot be found,
        // the message loop is told to end.
        if (!SeekID(id)) {
            PostQuitMessage(1);
            return FALSE;
        }
        return TRUE;
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return FALSE;
    }
}

INT CObjectTableSet::AddFile(LPCTSTR lpszPath, BOOL bTestOnly)
{
    if (!lpszPath || !IsMaterialFile(lpszPath))
        return 1;
    char name[260];
    if (!GetPathFileName(name, sizeof(name), lpszPath))
        return 1;
    if (bTestOnly)
        return 0;
    char ext[260];
    CString lower(GetPathExtension(ext, sizeof(ext), lpszPath) ? ext : "");
    lower.MakeLower();
    CString kind;
    if (IsPictureFile(lower))
        kind = "bmp";
    if (IsMovieFile(lower))
        kind = "avi";
    if (IsSoundFile(lower))
        kind = "wav";
    // The NUL is counted in, because a blob is recognised as a path only when it is
    // NUL-terminated.
    DWORD nSize = DWORD(std::strlen(lpszPath) + 1);
    return AddRecord(name, reinterpret_cast<const BYTE*>(lpszPath), nSize, "", kind) ? 0 : -1;
}

LONG CObjectTableSet::GetLastID()
{
    LONG last = 0;
    for (MoveFirst(); !IsEOF(); MoveNext())
        last = m_lID;
    return last;
}

BOOL IsMaterialFile(LPCTSTR lpszPath)
{
    if (!lpszPath)
        return FALSE;
    char ext[260];
    LPCTSTR name = GetPathExtension(ext, sizeof(ext), lpszPath);
    if (!name) {
        if (std::strlen(lpszPath) >= 260)
            return FALSE;
        name = lpszPath;
    }
    return IsPictureFile(name) || IsSoundFile(name) || IsMovieFile(name);
}
