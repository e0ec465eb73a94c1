#include "engine/database/CObjectTableSet.h"

#include "engine/database/PathUtil.h"
#include "engine/database/TableIDs.h"
#include "engine/media/CMovieClip.h"
#include "engine/media/CSoundClip.h"
#include "engine/media/PictureFiles.h"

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
