// The placements table "[ワールド　オブジェクト　テーブル]": one row per
// placement of a material on the world. The [ID] is also the drawing order:
// ID 0 is drawn first.
#pragma once

#include "engine/database/CTableSet.h"

class CWorldObjectTableSet : public CTableSet {
public:
    explicit CWorldObjectTableSet(LPCTSTR lpszDatabase = nullptr);

    void Delete() override;
    CString GetDefaultSQL() override;
    virtual CString GetDefaultDBName();
    // Binds the six columns on m_strDatabase and renumbers the IDs to
    // 0..n-1. The arguments have no effect. Returns TRUE.
    virtual BOOL Open(UINT nOpenType = UINT(-1), LPCTSTR lpszSQL = nullptr, DWORD dwOptions = 0);

    void RenumberIDs();
    // Adds a placement with ID 0 and moves every other row up by one. The
    // IDs must be 0..n-1 (Open sees to it). The position argument is not
    // used: new rows get the fixed position text. Returns 0.
    int InsertFront(LPCTSTR lpszEventName, LPCTSTR lpszObjectName, LPCTSTR lpszPosition, LPCTSTR lpszProgram1,
                    const CByteArray& program2);

    static const char* const kTableName;
    static const char* const kPositionText;

    CString m_strDatabase;
    int m_nBindStatus;

    LONG m_lID;
    CString m_strEventName;
    CString m_strObjectName;
    CString m_strPosition;
    CString m_strProgram1;
    CByteArray m_Program2;
};
