#include "engine/media/MediaTempFile.h"

#include "engine/database/CTempFileList.h"
#include "engine/database/FileUtil.h"
#include "engine/database/TempFiles.h"
#include "platform/core/CFile.h"
#include "platform/core/Exceptions.h"
#include "platform/kernel/Kernel.h"

BOOL MakeMediaTempName(LPCTSTR lpszPrefix, CString& name)
{
    name.Empty();
    if (g_TempDir.IsEmpty())
        return FALSE;
    char buffer[MAX_PATH + 1] = {};
    if (GetTempFileNameA(g_TempDir, lpszPrefix, 0, buffer) == 0)
        return FALSE;
    name = buffer;
    ListMediaTempFile(name);
    return TRUE;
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
        ClearReadOnly(lpszPath);
    } catch (CException* e) {
        e->Delete();
    }
    DeleteFileA(lpszPath);
}

BOOL CopyMediaToTemp(LPCTSTR lpszSource, LPCTSTR lpszDest)
{
    BOOL ok = FALSE;
    try {
        ok = CopyFileWritable(lpszSource, lpszDest, FALSE);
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
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        RemoveMediaTempFile(lpszDest);
        return FALSE;
    }
    return TRUE;
}
