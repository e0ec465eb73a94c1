// CString: a length-counted string of code-page-932 bytes with the
// framework's multibyte rules. Searches, trims, replacements and case changes
// work on whole characters: a double-byte character (lead byte 0x81-0x9F or
// 0xE0-0xFC followed by a trail byte) is never split and its trail byte is
// never matched on its own. Positions and lengths are in bytes.
#pragma once

#include "platform/core/Types.h"

#include <cstdarg>
#include <string>
#include <type_traits>

#if defined(__GNUC__)
#define VEL_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VEL_PRINTF_FORMAT(fmt, args)
#endif

// True for a byte that starts a double-byte character of code page 932.
inline bool IsDBCSLeadByte(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

class CString {
public:
    CString() = default;
    CString(const CString& other) = default;
    CString(CString&& other) noexcept = default;
    CString(LPCTSTR psz);                     // null gives an empty string
    CString(LPCTSTR pch, int nLength);        // nLength bytes, NULs included
    CString(const unsigned char* psz);
    explicit CString(char ch, int nRepeat = 1);

    CString& operator=(const CString& other) = default;
    CString& operator=(CString&& other) noexcept = default;
    CString& operator=(LPCTSTR psz);
    CString& operator=(const unsigned char* psz);
    CString& operator=(char ch);

    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    template <typename I, typename = std::enable_if_t<std::is_integral<I>::value>>
    char operator[](I nIndex) const { return GetAt(static_cast<int>(nIndex)); }

    operator LPCTSTR() const { return m_str.c_str(); }
    LPCTSTR GetString() const { return m_str.c_str(); }

    CString& operator+=(const CString& s);
    CString& operator+=(LPCTSTR psz);
    CString& operator+=(char ch);

    // Byte-wise comparison (unsigned bytes); the NoCase forms fold ASCII
    // letters only and never fold a trail byte. Results are <0, 0, >0.
    int Compare(LPCTSTR psz) const;
    int Compare(const CString& s) const;
    int CompareNoCase(LPCTSTR psz) const;
    int Collate(LPCTSTR psz) const { return Compare(psz); }
    int CollateNoCase(LPCTSTR psz) const { return CompareNoCase(psz); }

    // Sub-strings; out-of-range positions and counts are clamped.
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCTSTR lpszCharSet) const;
    CString SpanExcluding(LPCTSTR lpszCharSet) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();

    // Search: -1 when not found. The start position is a byte index; a match
    // is reported only at a character boundary at or after it.
    int Find(char ch) const { return Find(ch, 0); }
    int Find(char ch, int nStart) const;
    int Find(LPCTSTR lpszSub) const { return Find(lpszSub, 0); }
    int Find(LPCTSTR lpszSub, int nStart) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCTSTR lpszCharSet) const;

    // Whitespace, or the characters of a set (whole characters).
    void TrimLeft();
    void TrimLeft(char chTarget);
    void TrimLeft(LPCTSTR lpszTargets);
    void TrimRight();
    void TrimRight(char chTarget);
    void TrimRight(LPCTSTR lpszTargets);
    void Trim() { TrimRight(); TrimLeft(); }

    int Replace(char chOld, char chNew);
    int Replace(LPCTSTR lpszOld, LPCTSTR lpszNew);
    int Remove(char chRemove);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCTSTR psz);
    int Delete(int nIndex, int nCount = 1);

    void Format(LPCTSTR lpszFormat, ...) VEL_PRINTF_FORMAT(2, 3);
    void AppendFormat(LPCTSTR lpszFormat, ...) VEL_PRINTF_FORMAT(2, 3);
    void FormatV(LPCTSTR lpszFormat, va_list args);
    void AppendFormatV(LPCTSTR lpszFormat, va_list args);

    // Loads a string resource of the running program; FALSE (string left
    // empty) when there is no such string or no loader is installed.
    BOOL LoadString(UINT nID);

    // Direct access. The buffer holds at least nMinBufLength bytes plus a
    // terminating NUL; ReleaseBuffer(-1) takes the length up to the first NUL.
    LPTSTR GetBuffer(int nMinBufLength = 0);
    LPTSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    void FreeExtra() { m_str.shrink_to_fit(); }

    // The bytes as a standard string, for the layer.
    const std::string& Bytes() const { return m_str; }

private:
    std::string m_str;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCTSTR b);
CString operator+(LPCTSTR a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCTSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCTSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCTSTR b) { return a.Compare(b) < 0; }
inline bool operator<(LPCTSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCTSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCTSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCTSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCTSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCTSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCTSTR a, const CString& b) { return b.Compare(a) <= 0; }

namespace vel {
// The resource layer installs the loader behind CString::LoadString (and the
// string-id forms of the message box). It returns FALSE when the program has
// no string of that number.
typedef BOOL (*StringLoader)(UINT nID, CString& out);
void SetStringLoader(StringLoader loader);
StringLoader GetStringLoader();
}
