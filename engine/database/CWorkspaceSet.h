// The workspace-state table "[ワーク スペース環境]": the size of the
// workspace, its scroll position and the current frame, in the row with
// ID 0. Every project has the table; it normally stays empty.
#pragma once

#include "engine/database/CTableSet.h"

class CWorkspaceSet : public CTableSet {
public:
    // The argument has no effect; the owner sets m_strDatabase before Open.
    explicit CWorkspaceSet(void* pUnused = nullptr);

    CString GetDefaultSQL() override;
    virtual CString GetDefaultDBName();
    // Binds the six columns and goes to the first row when there is one.
    // The arguments have no effect. Returns TRUE.
    virtual BOOL Open(UINT nOpenType = UINT(-1), LPCTSTR lpszSQL = nullptr, DWORD dwOptions = 0);

    // Scroll position and current frame into the row with ID 0 (added when
    // the table is empty).
    void SetViewState(LONG lScrollX, LONG lScrollY, LONG lCurrentFrame);
    // The three values of the row with ID 0; zeros when the table is empty.
    void GetViewState(LONG& lScrollX, LONG& lScrollY, LONG& lCurrentFrame);

    static const char* const kTableName;

    CString m_strDatabase;
    int m_nBindStatus;

    LONG m_lID;
    LONG m_lWorkspaceWidth;
    LONG m_lWorkspaceHeight;
    LONG m_lScrollX;
    LONG m_lScrollY;
    LONG m_lCurrentFrame;
};
