/*
 * Builds the message texts of the exception classes and throws their objects. Objects are thrown
 * as pointers from new, so a handler ends with Delete, which frees the object if it is marked for
 * that. File and archive exceptions look up their cause in a message table and fill in the file
 * name; the result is then copied into the caller's buffer, cut at a character boundary if needed.
 * ReportError shows such a text in a message box.
 */
#include "platform/core/Exceptions.h"

#include "platform/kernel/Kernel.h"

#include <cstring>

namespace {

BOOL CopyMessage(const CString& text, LPTSTR lpszError, UINT nMaxError)
{
    if (lpszError == nullptr || nMaxError == 0)
        return FALSE;
    // One byte is kept for the NUL; the check above keeps nMaxError - 1 from wrapping round at 0.
    size_t n = std::min(static_cast<size_t>(text.GetLength()), static_cast<size_t>(nMaxError - 1));
    // Never cut a double-byte character in half.
    size_t keep = 0;
    // keep is the end of the last whole character that fits. With nMaxError 4 and a text of
    // double-byte characters, n is 3: the first character gives keep 2, the second would end at 4,
    // so two bytes and the NUL are written.
    for (size_t i = 0; i < n;) {
        size_t len = IsDBCSLeadByte(static_cast<BYTE>(text[i])) ? 2 : 1;
        if (i + len > n)
            break;
        i += len;
        keep = i;
    }
    std::memcpy(lpszError, text.GetString(), keep);
    lpszError[keep] = '\0';
    return TRUE;
}

// The messages of the file exception causes; %1 stands for the file name.
const char* const kFileMessages[] = {
    "エラーは発生していません。",                                    // none
    "%1 へのアクセス中に原因不明のエラーが発生しました。",           // genericException
    "%1 が見つかりません。",                                         // fileNotFound
    "%1 のパスが無効です。",                                         // badPath
    "開いているファイルが多すぎるため、%1 を開けません。",           // tooManyOpenFiles
    "%1 へのアクセスは拒否されました。",                             // accessDenied
    "%1 に無効なファイル ハンドルが使われました。",                  // invalidFile
    "%1 は現在のディレクトリなので削除できません。",                 // removeCurrentDir
    "ディレクトリがいっぱいなので %1 を作成できません。",            // directoryFull
    "%1 のシークに失敗しました。",                                   // badSeek
    "%1 へのアクセス中にハードウェアの入出力エラーが発生しました。", // hardIO
    "%1 へのアクセス中に共有違反が発生しました。",                   // sharingViolation
    "%1 へのアクセス中にロック違反が発生しました。",                 // lockViolation
    "%1 へのアクセス中にディスクがいっぱいになりました。",           // diskFull
    "%1 の終わりを越えてアクセスしようとしました。",                 // endOfFile
};

// The messages of the archive exception causes; %1 stands for the file name.
const char* const kArchiveMessages[] = {
    "エラーは発生していません。",                                // none
    "%1 へのアクセス中に原因不明のエラーが発生しました。",       // genericException
    "%1 の読み込み中に書き込もうとしました。",                   // readOnly
    "%1 の終わりを越えてアクセスしようとしました。",             // endOfFile
    "%1 の書き込み中に読み込もうとしました。",                   // writeOnly
    "%1 の形式が正しくありません。",                             // badIndex
    "%1 に予期しないオブジェクトが含まれています。",             // badClass
    "%1 のスキーマが正しくありません。",                         // badSchema
};

// Uses the cause as the table index, so the table rows must stay in the order of the cause values.
// A cause outside 0 to count - 1 takes the fallback row, and an empty file name is replaced by
// wording for an unknown file.
CString MessageFor(const char* const* table, int count, int cause, int fallback, const CString& fileName)
{
    CString text(table[(cause >= 0 && cause < count) ? cause : fallback]);
    text.Replace("%1", fileName.IsEmpty() ? CString("不明なファイル") : fileName);
    return text;
}

} // namespace

// The object may be gone after this call, so the caller must not touch it again.
void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

// The base class has no text of its own: it empties the buffer and returns FALSE, which makes
// ReportError go on to nMessageID or its default text.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError > 0)
        *lpszError = '\0';
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    char buffer[512];
    if (GetErrorMessage(buffer, sizeof buffer, nullptr))
        return AfxMessageBox(buffer, nType);
    if (nMessageID != 0)
        return AfxMessageBox(nMessageID, nType);
    return AfxMessageBox("エラー メッセージはありません。", nType);
}

BOOL CMemoryException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage("メモリが不足しています。", lpszError, nMaxError);
}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage("この操作はサポートされていません。", lpszError, nMaxError);
}

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    // The path conversions between code page 932 and UTF-8 set this error when a name cannot be
    // converted.
    case ERROR_NO_UNICODE_TRANSLATION:
    case ERROR_DIRECTORY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
        return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    // The system error is kept beside the cause, since the mapping cannot be reversed: a
    // write-protected disk and an existing file both become accessDenied.
    throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    // The count comes from the last cause, so a cause added after endOfFile needs both a new table
    // row and a new count here.
    return CopyMessage(MessageFor(kFileMessages, endOfFile + 1, m_cause, genericException, m_strFileName), lpszError,
                       nMaxError);
}

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName)
{
}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyMessage(MessageFor(kArchiveMessages, badSchema + 1, m_cause, genericException, m_strFileName),
                       lpszError, nMaxError);
}

void AfxThrowMemoryException() { throw new CMemoryException(); }
void AfxThrowNotSupportedException() { throw new CNotSupportedException(); }
void AfxThrowUserException() { throw new CUserException(); }

void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}

void AfxThrow(CException* pException)
{
    // The thrown type is CException*, whatever the object really is, so a handler for a pointer to
    // a derived class does not catch it. A null argument is replaced by a new plain CException.
    throw pException ? pException : new CException();
}
