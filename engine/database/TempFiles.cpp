#include "engine/database/TempFiles.h"

#include "platform/kernel/Kernel.h"

#include <cstring>

CString g_TempDir;
CTempFileList* g_pTempFileList = nullptr;

const CString& ChooseTempDir()
{
    if (!g_TempDir.IsEmpty())
        return g_TempDir;
    // Only the user's private folder will do: a shared or the program's own
    // folder would let others see, change or block what we write.
    char buffer[MAX_PATH + 1] = {};
    DWORD n = GetTempPathA(MAX_PATH, buffer);
    if (n == 0 || n >= MAX_PATH)
        return g_TempDir;
    CString dir(buffer);
    if (dir[dir.GetLength() - 1] != '/')
        dir += '/';
    g_TempDir = dir;
    return g_TempDir;
}

BOOL IsInTempDir(LPCTSTR lpszPath)
{
    if (lpszPath == nullptr || g_TempDir.IsEmpty())
        return FALSE;
    size_t n = static_cast<size_t>(g_TempDir.GetLength());
    if (std::strncmp(lpszPath, g_TempDir, n) != 0 || lpszPath[n] == '\0')
        return FALSE;
    // Every step below the folder must be a plain name.
    for (const char* p = lpszPath + n; *p != '\0';) {
        const char* end = std::strchr(p, '/');
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if ((len == 2 && p[0] == '.' && p[1] == '.') || (len == 1 && p[0] == '.'))
            return FALSE;
        if (end == nullptr)
            break;
        p = end + 1;
    }
    return TRUE;
}
