/*
 * Offers a handle-based folder search on top of CFileFind. The handle is a pointer to a heap
 * object holding the finder and a flag read one step ahead: FindNextFile moves onto an entry and
 * tells whether another follows it. FindFirstFileA opens the search and reports the first entry,
 * FindNextFileA reports one more while the flag is set, and FindClose deletes the object, after
 * which the handle must not be used.
 */
#include "platform/kernel/Kernel.h"

#include "platform/core/CFileFind.h"

#include <cstring>

namespace {

// Works in whole seconds. For t = 0 the value is 116444736000000000 (0x019DB1DED53E8000), so the
// low half is 0xD53E8000 and the high half 0x019DB1DE.
FILETIME FileTimeFromUnix(int64_t t)
{
    // 100-nanosecond units since 1601-01-01.
    ULONGLONG v = static_cast<ULONGLONG>(t + 11644473600LL) * 10000000ULL;
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

void Fill(const CFileFind& ff, WIN32_FIND_DATAA* data)
{
    std::memset(data, 0, sizeof *data);
    DWORD attributes = 0;
    if (ff.IsDirectory())
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (ff.IsReadOnly())
        attributes |= FILE_ATTRIBUTE_READONLY;
    // FILE_ATTRIBUTE_NORMAL stands alone, so it is given only when no other bit was set.
    data->dwFileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    CTime written;
    ff.GetLastWriteTime(written);
    data->ftLastWriteTime = FileTimeFromUnix(written.GetTime());
    data->ftCreationTime = data->ftLastWriteTime;
    data->ftLastAccessTime = data->ftLastWriteTime;
    ULONGLONG size = ff.GetLength();
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    CString name = ff.GetFileName();
    // Copies at most MAX_PATH - 1 bytes; the memset above left the last byte zero, so a longer
    // name is cut but still terminated.
    std::strncpy(data->cFileName, name, MAX_PATH - 1);
}

struct FindHandle {
    CFileFind finder;
    BOOL more = FALSE;
};

} // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, WIN32_FIND_DATAA* lpFindFileData)
{
    if (lpFindFileData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    FindHandle* h = new FindHandle;
    if (!h->finder.FindFile(lpFileName)) {
        // Saved because destroying the finder may change the last error.
        DWORD err = GetLastError();
        delete h;
        SetLastError(err);
        return INVALID_HANDLE_VALUE;
    }
    h->more = h->finder.FindNextFile();
    Fill(h->finder, lpFindFileData);
    SetLastError(ERROR_SUCCESS);
    return h;
}

BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData)
{
    FindHandle* h = static_cast<FindHandle*>(hFindFile);
    if (h == nullptr || hFindFile == INVALID_HANDLE_VALUE || lpFindFileData == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!h->more) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    // With two entries, the first call left more TRUE; this step reaches the second and leaves it
    // FALSE, so the following call ends with ERROR_NO_MORE_FILES.
    h->more = h->finder.FindNextFile();
    Fill(h->finder, lpFindFileData);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    if (hFindFile == nullptr || hFindFile == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete static_cast<FindHandle*>(hFindFile);
    return TRUE;
}
