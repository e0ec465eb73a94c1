/*
 * Implements a byte string in m_str whose contents may mix one- and two-byte code-page-932
 * characters. Indexes, counts and lengths are in bytes, but searches, case changes and
 * replacements step from the start of the string one character at a time with CharLen, because a
 * trail byte can equal an ASCII letter or a backslash. Constructors, assignments and comparisons
 * take a null pointer as empty text. Format and LoadString build their result in a temporary and
 * then swap it in.
 */
#include "platform/core/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

vel::StringLoader g_stringLoader = nullptr;

// Length in bytes of the character that starts at s[i] (a lead byte at the
// very end stands alone).
inline size_t CharLen(const char* s, size_t len, size_t i)
{
    return (IsDBCSLeadByte(static_cast<BYTE>(s[i])) && i + 1 < len) ? 2 : 1;
}

inline size_t CharLen(const std::string& s, size_t i) { return CharLen(s.data(), s.size(), i); }

// True when the character [ch, ch + n) occurs as a whole character of set.
bool SetHasChar(LPCTSTR set, const char* ch, size_t n)
{
    if (set == nullptr)
        return false;
    size_t len = std::strlen(set);
    for (size_t i = 0; i < len;) {
        size_t m = CharLen(set, len, i);
        if (m == n && std::memcmp(set + i, ch, n) == 0)
            return true;
        i += m;
    }
    return false;
}

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Unsigned byte-wise three-way comparison of two byte ranges.
int CompareBytes(const char* a, size_t na, const char* b, size_t nb)
{
    // memcmp compares unsigned bytes and does not stop at a NUL. Just the sign of its result is
    // defined, so it is reduced to -1 or 1; when the common part is equal, the shorter range comes
    // first.
    int r = std::memcmp(a, b, std::min(na, nb));
    if (r != 0)
        return r < 0 ? -1 : 1;
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

// Character-aware search of sub in s from byte start; npos when absent.
size_t FindAtBoundary(const std::string& s, const char* sub, size_t subLen, size_t start)
{
    if (subLen > s.size())
        return std::string::npos;
    // The walk begins at 0, not at start, since character boundaries are found by counting from
    // the beginning. In the bytes 83 5C 5C a search for a backslash (5C) skips the trail byte at 1
    // and finds 2.
    for (size_t i = 0; i + subLen <= s.size();) {
        if (i >= start && std::memcmp(s.data() + i, sub, subLen) == 0)
            return i;
        i += CharLen(s, i);
    }
    return std::string::npos;
}

} // namespace

namespace vel {
void SetStringLoader(StringLoader loader) { g_stringLoader = loader; }
StringLoader GetStringLoader() { return g_stringLoader; }
}

CString::CString(LPCTSTR psz) : m_str(psz ? psz : "") {}

CString::CString(LPCTSTR pch, int nLength)
{
    // A null pointer or a length of 0 or less leaves the string empty. assign takes the length as
    // given, so NUL bytes inside the range are kept.
    if (pch != nullptr && nLength > 0)
        m_str.assign(pch, static_cast<size_t>(nLength));
}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCTSTR>(psz)) {}

CString::CString(char ch, int nRepeat)
{
    if (nRepeat > 0)
        m_str.assign(static_cast<size_t>(nRepeat), ch);
}

CString& CString::operator=(LPCTSTR psz)
{
    m_str.assign(psz ? psz : "");
    return *this;
}

CString& CString::operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCTSTR>(psz); }

CString& CString::operator=(char ch)
{
    m_str.assign(1, ch);
    return *this;
}

char CString::GetAt(int nIndex) const
{
    // The position equal to the length also yields NUL, so a caller can scan to a terminator
    // without checking the length.
    if (nIndex < 0 || nIndex >= GetLength())
        return '\0';
    return m_str[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex >= 0 && nIndex < GetLength())
        m_str[static_cast<size_t>(nIndex)] = ch;
}

CString& CString::operator+=(const CString& s)
{
    m_str += s.m_str;
    return *this;
}

CString& CString::operator+=(LPCTSTR psz)
{
    if (psz)
        m_str += psz;
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_str += ch;
    return *this;
}

int CString::Compare(LPCTSTR psz) const
{
    if (psz == nullptr)
        psz = "";
    return CompareBytes(m_str.data(), m_str.size(), psz, std::strlen(psz));
}

int CString::Compare(const CString& s) const
{
    return CompareBytes(m_str.data(), m_str.size(), s.m_str.data(), s.m_str.size());
}

int CString::CompareNoCase(LPCTSTR psz) const
{
    if (psz == nullptr)
        psz = "";
    size_t nb = std::strlen(psz);
    size_t i = 0;
    const char* a = m_str.data();
    size_t na = m_str.size();
    while (i < na && i < nb) {
        size_t la = CharLen(a, na, i);
        size_t lb = CharLen(psz, nb, i);
        // Single-byte letters are folded; a lead byte is compared as it stands, and so is the
        // trail byte below, since folding it would make different characters equal. Folding to
        // lower case also decides the order: '_' (0x5F) comes before 'A', which counts as 0x61.
        unsigned char ca = static_cast<unsigned char>(la == 1 ? AsciiLower(a[i]) : a[i]);
        unsigned char cb = static_cast<unsigned char>(lb == 1 ? AsciiLower(psz[i]) : psz[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (la == 2 && lb == 2) {
            unsigned char ta = static_cast<unsigned char>(a[i + 1]);
            unsigned char tb = static_cast<unsigned char>(psz[i + 1]);
            if (ta != tb)
                return ta < tb ? -1 : 1;
        }
        i += la;
    }
    bool aEnd = i >= na, bEnd = i >= nb;
    if (aEnd && bEnd)
        return 0;
    return aEnd ? -1 : 1;
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const
{
    int len = GetLength();
    // nFirst is clamped first because the limit for nCount depends on it: Mid(4, 9) of "abcdef"
    // has 2 bytes left to take and returns "ef". Both values count bytes, not characters.
    nFirst = Clamp(nFirst, 0, len);
    nCount = Clamp(nCount, 0, len - nFirst);
    return CString(m_str.data() + nFirst, nCount);
}

CString CString::Left(int nCount) const
{
    nCount = Clamp(nCount, 0, GetLength());
    return CString(m_str.data(), nCount);
}

CString CString::Right(int nCount) const
{
    nCount = Clamp(nCount, 0, GetLength());
    return CString(m_str.data() + (GetLength() - nCount), nCount);
}

CString CString::SpanIncluding(LPCTSTR lpszCharSet) const
{
    size_t i = 0;
    while (i < m_str.size()) {
        size_t n = CharLen(m_str, i);
        // A null set contains nothing, so the result is empty here, whereas SpanExcluding then
        // returns the whole string.
        if (!SetHasChar(lpszCharSet, m_str.data() + i, n))
            break;
        i += n;
    }
    return CString(m_str.data(), static_cast<int>(i));
}

CString CString::SpanExcluding(LPCTSTR lpszCharSet) const
{
    size_t i = 0;
    while (i < m_str.size()) {
        size_t n = CharLen(m_str, i);
        if (SetHasChar(lpszCharSet, m_str.data() + i, n))
            break;
        i += n;
    }
    return CString(m_str.data(), static_cast<int>(i));
}

void CString::MakeUpper()
{
    for (size_t i = 0; i < m_str.size();) {
        size_t n = CharLen(m_str, i);
        // Two-byte characters, full-width letters included, keep their bytes.
        if (n == 1)
            m_str[i] = AsciiUpper(m_str[i]);
        i += n;
    }
}

void CString::MakeLower()
{
    for (size_t i = 0; i < m_str.size();) {
        size_t n = CharLen(m_str, i);
        if (n == 1)
            m_str[i] = AsciiLower(m_str[i]);
        i += n;
    }
}

void CString::MakeReverse()
{
    std::string out;
    out.reserve(m_str.size());
    for (size_t i = 0; i < m_str.size();) {
        size_t n = CharLen(m_str, i);
        // Each character goes in front of those before it with its own bytes in order; reversing
        // plain bytes would break the two-byte pairs.
        out.insert(0, m_str, i, n);
        i += n;
    }
    m_str.swap(out);
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    for (size_t i = 0; i < m_str.size();) {
        size_t n = CharLen(m_str, i);
        if (n == 1 && i >= static_cast<size_t>(nStart) && m_str[i] == ch)
            return static_cast<int>(i);
        i += n;
    }
    return -1;
}

int CString::Find(LPCTSTR lpszSub, int nStart) const
{
    if (lpszSub == nullptr || nStart > GetLength())
        return -1;
    if (nStart < 0)
        nStart = 0;
    size_t subLen = std::strlen(lpszSub);
    // An empty search text is reported as not found, unlike in std::string::find.
    if (subLen == 0)
        return -1;
    size_t pos = FindAtBoundary(m_str, lpszSub, subLen, static_cast<size_t>(nStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const
{
    int found = -1;
    for (size_t i = 0; i < m_str.size();) {
        size_t n = CharLen(m_str, i);
        // A forward walk that keeps the latest hit passes over trail bytes, which a backward scan
        // could not tell from single characters.
        if (n == 1 && m_str[i] == ch)
            found = static_cast<int>(i);
        i += n;
    }
    return found;
}

int CString::FindOneOf(LPCTSTR lpszCharSet) const
{
    for (size_t i = 0; i < m_str.size();) {
        size_t n = CharLen(m_str, i);
        if (SetHasChar(lpszCharSet, m_str.data() + i, n))
            return static_cast<int>(i);
        i += n;
    }
    return -1;
}

void CString::TrimLeft()
{
    size_t i = 0;
    // No CharLen is needed: blanks are single bytes, so i stays on a character start until the
    // loop ends.
    while (i < m_str.size() && IsSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
}

void CString::TrimLeft(char chTarget)
{
    size_t i = 0;
    while (i < m_str.size() && CharLen(m_str, i) == 1 && m_str[i] == chTarget)
        ++i;
    m_str.erase(0, i);
}

void CString::TrimLeft(LPCTSTR lpszTargets)
{
    size_t i = 0;
    while (i < m_str.size()) {
        size_t n = CharLen(m_str, i);
        if (!SetHasChar(lpszTargets, m_str.data() + i, n))
            break;
        i += n;
    }
    m_str.erase(0, i);
}

void CString::TrimRight()
{
    // Walk forward so that a trail byte that happens to be a blank is kept.
    size_t keep = 0;
    for (size_t i = 0; i < m_str.size();) {
        size_t n = CharLen(m_str, i);
        // keep is the end of the last character that is not blank: 2 for "ab" followed by two
        // spaces, and 0 for a string of blanks, which erase then empties.
        if (!(n == 1 && IsSpace(m_str[i])))
            keep = i + n;
        i += n;
    }
    m_str.erase(keep);
}

void CString::TrimRight(char chTarget)
{
    size_t keep = 0;
    for (size_t i = 0; i < m_str.size();) {
        size_t n = CharLen(m_str, i);
        if (!(n == 1 && m_str[i] == chTarget))
            keep = i + n;
        i += n;
    }
    m_str.erase(keep);
}

void CString::TrimRight(LPCTSTR lpszTargets)
{
    size_t keep = 0;
    for (size_t i = 0; i < m_str.size();) {
        size_t n = CharLen(m_str, i);
        if (!SetHasChar(lpszTargets, m_str.data() + i, n))
            keep = i + n;
        i += n;
    }
    m_str.erase(keep);
}

int CString::Replace(char chOld, char chNew)
{
    int count = 0;
    for (size_t i = 0; i < m_str.size();) {
        size_t n = CharLen(m_str, i);
        if (n == 1 && m_str[i] == chOld) {
            m_str[i] = chNew;
            ++count;
        }
        i += n;
    }
    return count;
}

int CString::Replace(LPCTSTR lpszOld, LPCTSTR lpszNew)
{
    if (lpszOld == nullptr)
        return 0;
    size_t oldLen = std::strlen(lpszOld);
    if (oldLen == 0)
        return 0;
    const char* repl = lpszNew ? lpszNew : "";
    std::string out;
    int count = 0;
    size_t i = 0;
    while (i < m_str.size()) {
        // The comparison is made at character starts, so a match cannot begin on a trail byte.
        // Inserted text is not searched again: replacing "a" by "aa" in "aba" gives "aabaa" and a
        // count of 2.
        if (i + oldLen <= m_str.size() && std::memcmp(m_str.data() + i, lpszOld, oldLen) == 0) {
            out += repl;
            i += oldLen;
            ++count;
            continue;
        }
        size_t n = CharLen(m_str, i);
        out.append(m_str, i, n);
        i += n;
    }
    if (count)
        m_str.swap(out);
    return count;
}

int CString::Remove(char chRemove)
{
    std::string out;
    int count = 0;
    for (size_t i = 0; i < m_str.size();) {
        size_t n = CharLen(m_str, i);
        if (n == 1 && m_str[i] == chRemove)
            ++count;
        else
            out.append(m_str, i, n);
        i += n;
    }
    if (count)
        m_str.swap(out);
    return count;
}

int CString::Insert(int nIndex, char ch)
{
    nIndex = Clamp(nIndex, 0, GetLength());
    m_str.insert(static_cast<size_t>(nIndex), 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, LPCTSTR psz)
{
    nIndex = Clamp(nIndex, 0, GetLength());
    if (psz)
        m_str.insert(static_cast<size_t>(nIndex), psz);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    int len = GetLength();
    if (nIndex < 0)
        nIndex = 0;
    // Reducing nCount to what remains lets a large count mean "to the end". A negative nIndex has
    // become 0 without shortening nCount, so Delete(-2, 3) removes the first three bytes.
    if (nIndex < len && nCount > 0)
        m_str.erase(static_cast<size_t>(nIndex), static_cast<size_t>(std::min(nCount, len - nIndex)));
    return GetLength();
}

void CString::Format(LPCTSTR lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    FormatV(lpszFormat, args);
    va_end(args);
}

void CString::AppendFormat(LPCTSTR lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    AppendFormatV(lpszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCTSTR lpszFormat, va_list args)
{
    // Formatting into a separate string keeps this one intact while arguments may still point into
    // it, as when a string is formatted into itself. A null format or a formatting error leaves
    // out empty, so the old text is cleared.
    CString out;
    out.AppendFormatV(lpszFormat, args);
    m_str.swap(out.m_str);
}

void CString::AppendFormatV(LPCTSTR lpszFormat, va_list args)
{
    if (lpszFormat == nullptr)
        return;
    char small[256];
    va_list copy;
    // vsnprintf uses up the va_list it is given, and a long result needs a second pass, so each
    // pass works on its own copy.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, lpszFormat, copy);
    va_end(copy);
    if (n < 0)
        return;
    // n does not count the terminator: 255 bytes fit in small, while 256 need a heap buffer of
    // 257.
    if (static_cast<size_t>(n) < sizeof small) {
        m_str.append(small, static_cast<size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<size_t>(n) + 1);
    va_copy(copy, args);
    std::vsnprintf(big.data(), big.size(), lpszFormat, copy);
    va_end(copy);
    m_str.append(big.data(), static_cast<size_t>(n));
}

BOOL CString::LoadString(UINT nID)
{
    CString loaded;
    // The loader fills a temporary, so a partial result from a failed load is dropped and the
    // string ends up empty.
    if (g_stringLoader == nullptr || !g_stringLoader(nID, loaded)) {
        Empty();
        return FALSE;
    }
    m_str.swap(loaded.m_str);
    return TRUE;
}

LPTSTR CString::GetBuffer(int nMinBufLength)
{
    // Grows the text to nMinBufLength but does not shrink it; the added bytes are NUL. The caller
    // writes into m_str itself and must call ReleaseBuffer to set the true length. The pointer
    // holds until the string is next changed.
    if (nMinBufLength > GetLength())
        m_str.resize(static_cast<size_t>(nMinBufLength));
    return &m_str[0];
}

LPTSTR CString::GetBufferSetLength(int nNewLength)
{
    m_str.resize(static_cast<size_t>(std::max(nNewLength, 0)));
    return &m_str[0];
}

void CString::ReleaseBuffer(int nNewLength)
{
    // A negative length means the text ends at the first NUL; strnlen stops at the current size if
    // there is none. A larger nNewLength is cut to the current length, so this call cannot grow
    // the string.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(strnlen(m_str.c_str(), m_str.size()));
    m_str.resize(static_cast<size_t>(std::min(nNewLength, GetLength())));
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, LPCTSTR b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(LPCTSTR a, const CString& b)
{
    // The constructor turns a null a into an empty string, so the result is then just b.
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}
