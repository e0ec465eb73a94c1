// The project settings table "[環境変数]": one row with the frame count, the
// screen mode, the frame rate, the frame-by-frame flag, the author and
// application texts and the packed settings text (icon path and exit-key
// option of an exported saver). The instance g_pEnvironmentSet points to
// feeds the project globals whenever it is opened or updated.
#pragma once

#include "engine/database/CTableSet.h"

#include <vector>

class CEnvironmentSet : public CTableSet {
public:
    // The second argument has no effect.
    explicit CEnvironmentSet(LPCTSTR lpszDatabase = nullptr, void* pUnused = nullptr);

    // The base Update; for g_pEnvironmentSet the project globals are then
    // set from the row.
    void Update() override;
    CString GetDefaultSQL() override;
    virtual CString GetDefaultDBName();
    // Builds the display-mode list, binds the eight columns, writes the
    // default row into a new or empty table, goes to the row and, for
    // g_pEnvironmentSet, sets the project globals. Without any display mode
    // the user is told and the process ends with exit code 1. The arguments
    // have no effect. Returns TRUE.
    virtual BOOL Open(UINT nOpenType = UINT(-1), LPCTSTR lpszSQL = nullptr, DWORD dwOptions = 0);

    // Store one value in the row: 0 done; 1 the write failed (reported) and
    // the old value was put back into the argument and written; 2 that
    // failed as well, the user is told and the program quits (code 1).
    int SetPixelFormat(CString& strPixelFormat);
    int SetFrameCount(LONG& lFrameCount);
    int SetSpeed(CString& strSpeed);

    // The screen mode of the row, checked against the display's modes: a
    // mode the display lacks is replaced in the row by the nearest one it
    // has. Returns 0; a call made while one runs leaves the outputs as they
    // are.
    int ParseScreenMode(int& nWidth, int& nHeight, int& nBits);
    // Writes the mode text of the first three into the row; with
    // m_bKeepRequestedMode the requested mode follows when it differs in
    // size.
    void WritePixelFormat(int nWidth, int nHeight, int nBits, int nReqWidth, int nReqHeight, int nReqBits);

    // "横%d, 縦%d, 色ビット%d".
    static CString FormatScreenMode(int nWidth, int nHeight, int nBits);
    // The packed settings text: icon path and exit-key option. Read gives
    // FALSE (and touches nothing) when the text has no icon part; the
    // exit-key value is set only when the text has one.
    static BOOL ReadPackedSettings(LPCTSTR lpszText, CString& strIconPath, int& nExitKeyCheck);
    static CString MakePackedSettings(LPCTSTR lpszIconPath, int nExitKeyCheck);

    static const char* const kTableName;
    static const char* const kDefaultSpeed;
    static const char* const kDefaultAuthor;
    static const char* const kDefaultAppInfo;
    static const LONG kDefaultFrameCount = 1001;

    CString m_strDatabase;
    int m_nBindStatus;
    // One mode text per display mode, in the display's order.
    CStringArray m_DisplayModes;
    // Set by the saver: the mode the project asked for is kept in the row
    // beside the mode chosen for this display.
    BOOL m_bKeepRequestedMode;

    LONG m_lID;
    LONG m_lFrameCount;
    CString m_strPixelFormat;
    CString m_strSpeed;
    LONG m_lFrameByFrame;
    CString m_strAuthor;
    CString m_strAppInfo;
    CString m_strPackedSettings;

private:
    struct Mode {
        int width;
        int height;
        int bits;
    };

    void ApplyGlobals();
    // Index into m_Modes of the best mode of the same size, or of the
    // nearest at least (bLarger) or at most as large; -1 when none fits.
    int FindSameSize(int nWidth, int nHeight) const;
    int FindNearest(int nWidth, int nHeight, bool bLarger) const;
    template <class T>
    int SetValue(T& member, T& value);

    std::vector<Mode> m_Modes;
    bool m_bParsing;
};
