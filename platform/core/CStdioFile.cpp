/*
 * Reads lines in blocks through CFile::Read and seeks back over what follows the line end, so the
 * file position is at the next line when a call returns. This needs a seekable file.
 */
#include "platform/core/CStdioFile.h"

#include <cstring>
#include <string>

BOOL CStdioFile::ReadString(CString& rString)
{
    std::string line;
    bool any = false;
    char buffer[512];
    for (;;) {
        UINT n = Read(buffer, sizeof buffer);
        if (n == 0)
            break;
        any = true;
        const void* nl = std::memchr(buffer, '\n', n);
        if (nl != nullptr) {
            UINT used = static_cast<UINT>(static_cast<const char*>(nl) - buffer);
            // With "ab\r\ncdefgh" read as 10 bytes, used is 3 and the seek goes back 6, to the
            // 'c'.
            line.append(buffer, used);
            // Give back what follows the line end.
            Seek(-static_cast<LONGLONG>(n - used - 1), current);
            // Testing line, not buffer, also catches a '\r' that ended the previous block.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            rString = CString(line.data(), static_cast<int>(line.size()));
            return TRUE;
        }
        line.append(buffer, n);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    rString = CString(line.data(), static_cast<int>(line.size()));
    // A last line without a line end still returns TRUE.
    return any ? TRUE : FALSE;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (lpsz == nullptr || nMax == 0)
        return nullptr;
    UINT n = Read(lpsz, nMax - 1);
    if (n == 0) {
        lpsz[0] = '\0';
        return nullptr;
    }
    const void* nl = std::memchr(lpsz, '\n', n);
    UINT keep = n;
    if (nl != nullptr) {
        keep = static_cast<UINT>(static_cast<const char*>(nl) - lpsz) + 1;
        Seek(-static_cast<LONGLONG>(n - keep), current);
        // "ab\r\n" becomes "ab\n", so keep drops from 4 to 3.
        if (keep >= 2 && lpsz[keep - 2] == '\r') {
            lpsz[keep - 2] = '\n';
            --keep;
        }
    }
    lpsz[keep] = '\0';
    return lpsz;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (lpsz != nullptr)
        Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}
