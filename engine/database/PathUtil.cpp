#include "engine/database/PathUtil.h"

#include "platform/kernel/Kernel.h"

#include <cstring>

namespace {
// Byte index of the last occurrence of ch outside double-byte characters,
// or -1.
int LastSeparator(LPCTSTR s, char ch)
{
    int last = -1;
    for (int i = 0; s[i] != '\0';) {
        BYTE next = static_cast<BYTE>(s[i + 1]);
        if (IsDBCSLeadByte(static_cast<BYTE>(s[i])) && next >= 0x40 && next != 0x7F && next <= 0xFC) {
            i += 2;
            continue;
        }
        if (s[i] == ch)
            last = i;
        ++i;
    }
    return last;
}

char* CopyOut(char* out, UINT nOutSize, const char* p, size_t n)
{
    if (out == nullptr || n + 1 > nOutSize)
        return nullptr;
    std::memcpy(out, p, n);
    out[n] = '\0';
    return out;
}

// Index of the n-th comma (1-based), the last one when there are fewer, or
// -1 when there is none. n below 1 counts as 1.
int NthComma(const CString& s, int n)
{
    if (n < 1)
        n = 1;
    int found = -1;
    for (int pos = s.Find(','); pos >= 0 && n > 0; pos = s.Find(',', pos + 1), --n)
        found = pos;
    return found;
}

} // namespace

char* GetPathExtension(char* out, UINT nOutSize, LPCTSTR lpszPath)
{
    char ext[_MAX_PATH + 1] = {};
    if (lpszPath == nullptr || std::strlen(lpszPath) > _MAX_PATH)
        return nullptr;
    _splitpath(lpszPath, nullptr, nullptr, nullptr, ext);
    return CopyOut(out, nOutSize, ext, std::strlen(ext));
}

char* GetPathFileName(char* out, UINT nOutSize, LPCTSTR lpszPath)
{
    if (lpszPath == nullptr)
        return nullptr;
    int sep = LastSeparator(lpszPath, '/');
    if (sep <= 0)
        return nullptr;
    const char* name = lpszPath + sep + 1;
    return CopyOut(out, nOutSize, name, std::strlen(name));
}

char* GetPathFolder(char* out, UINT nOutSize, LPCTSTR lpszPath)
{
    if (lpszPath == nullptr)
        return nullptr;
    int sep = LastSeparator(lpszPath, '/');
    if (sep <= 0)
        return nullptr;
    return CopyOut(out, nOutSize, lpszPath, static_cast<size_t>(sep));
}

int DropCommaFields(CString& s, int n)
{
    int comma = NthComma(s, n);
    if (comma >= 0)
        s = s.Mid(comma + 1);
    return 0;
}

void KeepCommaFields(CString& s, int n)
{
    int comma = NthComma(s, n);
    if (comma >= 0)
        s = s.Left(comma);
}
