/*
 * Stores and reads back the view state as one table row under ID 0. Open ties the member variables
 * to the six columns; after that, both view methods seek the row and move values through those
 * members. Open must therefore come first, with m_strDatabase already set.
 */
#include "engine/database/CWorkspaceSet.h"

const char* const CWorkspaceSet::kTableName = "[ワーク スペース環境]";

CWorkspaceSet::CWorkspaceSet(void*)
    : m_nBindStatus(0), m_lID(0), m_lWorkspaceWidth(0), m_lWorkspaceHeight(0), m_lScrollX(0), m_lScrollY(0),
      m_lCurrentFrame(0)
{
    m_nFields = 6;
}

CString CWorkspaceSet::GetDefaultSQL()
{
    return kTableName;
}

CString CWorkspaceSet::GetDefaultDBName()
{
    return m_strDatabase;
}

BOOL CWorkspaceSet::Open(UINT, LPCTSTR, DWORD)
{
    static const UINT types[] = {fieldLong, fieldLong, fieldLong, fieldLong, fieldLong, fieldLong};
    // Entry i pairs with types[i], so a change to one list needs the same change in the other.
    void* const fields[] = {&m_lID,     &m_lWorkspaceWidth, &m_lWorkspaceHeight,
                            &m_lScrollX, &m_lScrollY,        &m_lCurrentFrame};
    m_nBindStatus = BindFields(GetDefaultDBName(), GetDefaultSQL(), 6, types, fields);
    if (GetRecordCount() > 0)
        MoveFirst();
    return TRUE;
}

void CWorkspaceSet::SetViewState(LONG lScrollX, LONG lScrollY, LONG lCurrentFrame)
{
    if (GetRecordCount() == 0 || !SeekID(0)) {
        // A row with another ID must not be taken for the view row.
        m_lWorkspaceWidth = 0;
        m_lWorkspaceHeight = 0;
        AddNew();
    } else {
        // Width and height are not assigned here, unlike for a new row, where they start at 0.
        Edit();
    }
    m_lID = 0;
    m_lScrollX = lScrollX;
    m_lScrollY = lScrollY;
    m_lCurrentFrame = lCurrentFrame;
    Update();
}

void CWorkspaceSet::GetViewState(LONG& lScrollX, LONG& lScrollY, LONG& lCurrentFrame)
{
    if (GetRecordCount() == 0 || !SeekID(0)) {
        lScrollX = lScrollY = lCurrentFrame = 0;
        return;
    }
    lScrollX = m_lScrollX;
    lScrollY = m_lScrollY;
    lCurrentFrame = m_lCurrentFrame;
}
