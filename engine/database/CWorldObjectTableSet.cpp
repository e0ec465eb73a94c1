#include "engine/database/CWorldObjectTableSet.h"

#include "engine/database/TableIDs.h"

const char* const CWorldObjectTableSet::kTableName = "[ワールド　オブジェクト　テーブル]";
const char* const CWorldObjectTableSet::kPositionText = "[位置]自分で作りながら使い方がわからん！！";

CWorldObjectTableSet::CWorldObjectTableSet(LPCTSTR lpszDatabase) : m_nBindStatus(0), m_lID(0)
{
    m_nFields = 6;
    m_strDatabase.Format("%s", lpszDatabase ? lpszDatabase : "");
}

void CWorldObjectTableSet::Delete()
{
    CTableSet::Delete();
}

CString CWorldObjectTableSet::GetDefaultSQL()
{
    return kTableName;
}

CString CWorldObjectTableSet::GetDefaultDBName()
{
    return m_strDatabase;
}

BOOL CWorldObjectTableSet::Open(UINT, LPCTSTR, DWORD)
{
    static const UINT types[] = {fieldLong, fieldText, fieldText, fieldText, fieldText, fieldBinary};
    void* const fields[] = {&m_lID, &m_strEventName, &m_strObjectName, &m_strPosition, &m_strProgram1, &m_Program2};
    m_nBindStatus = BindFields(GetDefaultDBName(), GetDefaultSQL(), 6, types, fields);
    RenumberIDs();
    return TRUE;
}

void CWorldObjectTableSet::RenumberIDs()
{
    RenumberTableIDs(*this, m_lID);
}

int CWorldObjectTableSet::InsertFront(LPCTSTR lpszEventName, LPCTSTR lpszObjectName, LPCTSTR,
                                      LPCTSTR lpszProgram1, const CByteArray& program2)
{
    AddNew();
    m_lID = GetRecordCount();
    m_strEventName = lpszEventName;
    m_strObjectName = lpszObjectName;
    m_strPosition = kPositionText;
    m_strProgram1 = lpszProgram1;
    // The binary column of the new row is the caller's, not what the last
    // row read left in the member.
    m_Program2.Copy(program2);
    Update();

    LONG id = 0;
    for (MoveFirst(); !IsEOF(); MoveNext())
        id = m_lID;

    // From the top down, every row moves up by one; the new row ends at
    // the top and is then put to the front.
    LONG rows = GetRecordCount();
    for (LONG n = 0; n < rows && id >= 0; ++n) {
        while (id >= 0 && !SeekID(id))
            --id;
        if (id < 0)
            break;
        Edit();
        m_lID = id + 1;
        Update();
        --id;
    }
    if (SeekID(GetRecordCount())) {
        Edit();
        m_lID = 0;
        Update();
    }
    return 0;
}
