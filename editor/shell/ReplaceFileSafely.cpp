#include "editor/shell/ReplaceFileSafely.h"

#include "platform/core/CFile.h"
#include "platform/core/CString.h"
#include "platform/core/Exceptions.h"
#include "platform/kernel/Kernel.h"

namespace {

// The folder part of a path with its separator ("" for a bare name).
CString FolderOf(LPCTSTR lpszPath)
{
    CString path(lpszPath);
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString("./") : path.Left(slash + 1);
}

// A free name in the folder: the file is made and removed again, so that a
// rename can take it.
bool FreeName(const CString& folder, CString& name)
{
    char buffer[MAX_PATH] = {};
    if (::GetTempFileNameA(folder, "URR", 0, buffer) == 0)
        return false;
    name = buffer;
    return ::DeleteFileA(name) != FALSE;
}

bool SyncFile(LPCTSTR lpszPath)
{
    try {
        CFile file(lpszPath, CFile::modeRead);
        file.Flush();
        file.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

} // namespace

BOOL ReplaceFileSafely(LPCTSTR lpszSource, LPCTSTR lpszDest, BOOL bSync)
{
    const CString folder = FolderOf(lpszDest);
    char buffer[MAX_PATH] = {};
    if (::GetTempFileNameA(folder, "URN", 0, buffer) == 0)
        return FALSE;
    const CString temp(buffer);
    if (!::CopyFileA(lpszSource, temp, FALSE) || !::SetFileAttributesA(temp, FILE_ATTRIBUTE_NORMAL) ||
        (bSync && !SyncFile(temp))) {
        const DWORD error = ::GetLastError();
        ::DeleteFileA(temp);
        ::SetLastError(error ? error : ERROR_WRITE_PROTECT);
        return FALSE;
    }

    // The layer's rename never replaces: the old file steps aside under a
    // free name first and comes back when the new one cannot take its place.
    CString aside;
    const bool destExists = ::GetFileAttributesA(lpszDest) != INVALID_FILE_ATTRIBUTES;
    if (destExists && (!FreeName(folder, aside) || !::MoveFileA(lpszDest, aside))) {
        const DWORD error = ::GetLastError();
        ::DeleteFileA(temp);
        ::SetLastError(error);
        return FALSE;
    }
    if (!::MoveFileA(temp, lpszDest)) {
        const DWORD error = ::GetLastError();
        if (destExists)
            ::MoveFileA(aside, lpszDest);
        ::DeleteFileA(temp);
        ::SetLastError(error);
        return FALSE;
    }
    if (destExists)
        ::DeleteFileA(aside);
    ::SetLastError(ERROR_SUCCESS);
    return TRUE;
}
