/*
 * Reserves unique names in the temporary folder, fills such files by copying or by writing bytes,
 * and deletes them again. A name from MakeMediaTempName already exists as an empty file, which a
 * later copy or write overwrites. Both of those turn a caught exception into FALSE and note a full
 * disk in one shared flag, which stays set until TakeMediaTempDiskFull reads and resets it.
 */
#include "engine/media/MediaTempFile.h"

#include "engine/database/CTempFileList.h"
#include "engine/database/FileUtil.h"
#include "engine/database/TempFiles.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/kernel/Kernel.h"

namespace {
// A copy or write of a medium ran out of disk space since the last look.
bool g_bDiskFull = false;

bool IsDiskFull(DWORD dwError) { return dwError == ERROR_DISK_FULL || dwError == ERROR_HANDLE_DISK_FULL; }
} // namespace

BOOL TakeMediaTempDiskFull()
{
    const bool full = g_bDiskFull;
    g_bDiskFull = false;
    return full ? TRUE : FALSE;
}

BOOL MakeMediaTempName(LPCTSTR lpszPrefix, CString& name)
{
    name.Empty();
    if (g_TempDir.IsEmpty() || lpszPrefix == nullptr)
        return FALSE;
    // The system's temporary names take three characters of a prefix; a
    // longer prefix is given by renaming the reserved file, which never
    // replaces an existing one.
    const CString prefix(lpszPrefix);
    const CString shortPrefix = prefix.Left(3);
    // A rename that fails gives up its reserved file and tries again with a fresh one, at most 16
    // times; failing to reserve a file ends the search at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        char buffer[MAX_PATH + 1] = {};
        if (GetTempFileNameA(g_TempDir, shortPrefix, 0, buffer) == 0)
            return FALSE;
        CString reserved(buffer);
        if (prefix.GetLength() <= 3) {
            name = reserved;
            ListMediaTempFile(name);
            return TRUE;
        }
        // Swaps the short prefix for the full one and keeps the unique tail: with prefix "movie",
        // a reserved "mov1A2B.tmp" becomes "movie1A2B.tmp". The offset counts on g_TempDir ending
        // in its separator.
        CString longer = g_TempDir + prefix + reserved.Mid(g_TempDir.GetLength() + shortPrefix.GetLength());
        BOOL moved = MoveFileA(reserved, longer);
        if (!moved)
            DeleteFileA(reserved);
        if (moved) {
            name = longer;
            ListMediaTempFile(name);
            return TRUE;
        }
    }
    return FALSE;
}

void ListMediaTempFile(LPCTSTR lpszPath)
{
    if (g_pTempFileList != nullptr)
        g_pTempFileList->Add(lpszPath);
}

void RemoveMediaTempFile(LPCTSTR lpszPath)
{
    if (lpszPath == nullptr || *lpszPath == '\0' || _access(lpszPath, 0) != 0)
        return;
    try {
        // Clearing the attribute may throw; the deletion below is tried even then.
        ClearReadOnly(lpszPath);
    } catch (CException* e) {
        e->Delete();
    }
    DeleteFileA(lpszPath);
}

void RemoveMediaTempCopy(CString*& pTempPath, CString& reservedName)
{
    if (pTempPath != nullptr) {
        RemoveMediaTempFile(*pTempPath);
        delete pTempPath;
        pTempPath = nullptr;
    }
    if (!reservedName.IsEmpty()) {
        RemoveMediaTempFile(reservedName);
        reservedName.Empty();
    }
}

BOOL CopyMediaToTemp(LPCTSTR lpszSource, LPCTSTR lpszDest)
{
    BOOL ok = FALSE;
    try {
        ok = CopyFileWritable(lpszSource, lpszDest, FALSE);
        // The error code is read before the removal below, whose own calls could overwrite it.
        if (!ok && IsDiskFull(GetLastError()))
            g_bDiskFull = true;
    } catch (CFileException* e) {
        if (IsDiskFull(static_cast<DWORD>(e->m_lOsError)) || e->m_cause == CFileException::diskFull)
            g_bDiskFull = true;
        e->Delete();
        ok = FALSE;
    } catch (CException* e) {
        e->Delete();
        ok = FALSE;
    }
    if (!ok)
        RemoveMediaTempFile(lpszDest);
    return ok;
}

BOOL WriteMediaToTemp(LPCTSTR lpszDest, const void* pBytes, DWORD nLength)
{
    CFile file;
    try {
        CFileException fe;
        if (!file.Open(lpszDest, CFile::modeCreate | CFile::modeWrite, &fe)) {
            RemoveMediaTempFile(lpszDest);
            return FALSE;
        }
        if (nLength != 0)
            file.Write(pBytes, nLength);
        // Closing inside the try makes an error raised by the close count as a failed write.
        file.Close();
    } catch (CFileException* e) {
        if (IsDiskFull(static_cast<DWORD>(e->m_lOsError)) || e->m_cause == CFileException::diskFull)
            g_bDiskFull = true;
        e->Delete();
        // Abort closes the handle without throwing, so the file is no longer open when it is
        // removed.
        file.Abort();
        RemoveMediaTempFile(lpszDest);
        return FALSE;
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        RemoveMediaTempFile(lpszDest);
        return FALSE;
    }
    return TRUE;
}
