/*
 * Cuts names, folders, extensions and comma fields out of strings, and fetches the program's path
 * and the system's error text. The path functions share one pattern: find the cut, then let
 * CopyOut check the room and write, so a null result leaves the caller's buffer untouched.
 */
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
        // A lead byte takes the next byte with it only when that lies in the trail range. Before a
        // '/' (0x2F) or the terminator it counts as a single byte, so the scan neither loses a
        // separator nor runs past the end.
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
    // The extra byte is for the terminator: a name of 3 bytes needs an nOutSize of at least 4.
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
    // For "a,b,c", n = 2 finds index 3; n = 5 also ends at 3, the last comma.
    for (int pos = s.Find(','); pos >= 0 && n > 0; pos = s.Find(',', pos + 1), --n)
        found = pos;
    return found;
}

char g_errorText[1024];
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
    // Covers both -1, no separator, and 0, a path like "/name" with nothing before its separator.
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

const char* GetLastErrorText()
{
    char* text = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, GetLastError(), 0x400, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (n == 0 || text == nullptr)
        return nullptr;
    // The user's default language (0x400); a longer text is cut at a
    // character boundary.
    size_t keep = 0;
    for (size_t i = 0; i < n;) {
        size_t len = IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < n ? 2 : 1;
        // Keeps the last byte for the terminator and stops before a double-byte character that
        // would not fit whole.
        if (i + len > sizeof g_errorText - 1)
            break;
        i += len;
        keep = i;
    }
    std::memcpy(g_errorText, text, keep);
    g_errorText[keep] = '\0';
    // The system allocated this text for the call, so it is freed here once copied.
    LocalFree(text);
    return g_errorText;
}

CString GetProgramPath()
{
    char full[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(nullptr, full, MAX_PATH);
    // A return equal to the buffer size means the path was cut, so it counts as no path.
    if (n >= MAX_PATH)
        n = 0;
    full[n] = '\0';
    return CString(full);
}

CString GetProgramBaseName()
{
    char fname[_MAX_FNAME] = {};
    _splitpath(GetProgramPath(), nullptr, nullptr, fname, nullptr);
    return CString(fname);
}
