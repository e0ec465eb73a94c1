// CStdioFile: a CFile read line by line. There is no end-of-line translation
// on this host: ReadString removes the "\n" or "\r\n" that ends a line, and
// WriteString writes its bytes as they are (callers write "\r\n" themselves).
#pragma once

#include "platform/core/CFile.h"

class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) : CFile(lpszFileName, nOpenFlags) {}

    // The next line without its line end; FALSE at the end of the file.
    virtual BOOL ReadString(CString& rString);
    // At most nMax - 1 bytes of the next line, its "\n" kept; null at the end.
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    virtual void WriteString(LPCTSTR lpsz);
};
