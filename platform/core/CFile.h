// CFile: an unbuffered binary file. Paths are code-page-932 strings; they are
// converted to the host's UTF-8 names at this boundary. Sharing follows the
// framework's flags with advisory locks: an exclusive open (shareExclusive,
// or no share flag) is refused while the file is open anywhere else, and any
// other open is refused while someone holds it exclusively; a refusal is a
// sharing violation (GetLastError 32, CFileException::sharingViolation).
// A file whose owner may not write it is read-only and refuses write opens.
#pragma once

#include "platform/core/CObject.h"
#include "platform/core/CString.h"
#include "platform/core/CTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

struct CFileStatus {
    CTime m_ctime;          // status change time
    CTime m_mtime;          // last write
    CTime m_atime;          // last access
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;   // CFile::Attribute bits
    BYTE m_padding = 0;
    TCHAR m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000
    };
    enum Attribute {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

    CFile();
    // Opens the file or throws the CFileException* of the failure.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;   // closes an open file, ignoring errors

    // FALSE on failure; pError (when given) then receives the cause, the
    // system error number and the file name.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // Reads up to nCount bytes; fewer (0 at the end) is not an error.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes all nCount bytes or throws (diskFull when the disk is full).
    virtual void Write(const void* lpBuf, UINT nCount);
    // Returns the new position; a position before the start throws badSeek.
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual void Flush();
    // Close throws on a failure; Abort closes and ignores every error.
    virtual void Close();
    virtual void Abort();

    BOOL IsOpen() const { return m_fd >= 0; }
    virtual CString GetFilePath() const { return m_strFileName; }
    virtual CString GetFileName() const;    // the name after the last '/'
    virtual CString GetFileTitle() const;   // the name without its extension
    virtual void SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }

    BOOL GetStatus(CFileStatus& rStatus) const;
    // FALSE when the file does not exist.
    static BOOL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);
    // Writes the times (those that are not 0) and the read-only attribute;
    // throws CFileException* on a failure.
    static void SetStatus(LPCTSTR lpszFileName, const CFileStatus& status);
    // Both throw CFileException* on a failure. A file that is open or
    // read-only is not removed; Rename never replaces an existing file.
    static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void Remove(LPCTSTR lpszFileName);

protected:
    // Throws a CFileException for the last system error of this file.
    [[noreturn]] void ThrowLastError() const;

    int m_fd = -1;
    CString m_strFileName;
};
