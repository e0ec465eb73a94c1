/*
 * Converts between second counts since 1970 and calendar fields through the C library. The field
 * getters, GetAsSystemTime and Format each break the stored count down into local time anew, while
 * FormatGmt does so in UTC; both formatters then share one strftime helper. The current time comes
 * from the system clock unless a fixed time has been set.
 */
#include "platform/core/CTime.h"

#include <ctime>
#include <vector>

namespace {

bool Local(int64_t t, std::tm& out)
{
    time_t tt = static_cast<time_t>(t);
    return localtime_r(&tt, &out) != nullptr;
}

CString FormatTm(const std::tm& tm, LPCTSTR pszFormat)
{
    if (pszFormat == nullptr || *pszFormat == '\0')
        return CString();
    std::vector<char> buffer(256);
    // strftime returns 0 both when the buffer is too small and when the result is empty, so growth
    // stops after eight tries, from 256 bytes up to 4 MB, and the answer is then an empty string.
    for (int tries = 0; tries < 8; ++tries) {
        size_t n = std::strftime(buffer.data(), buffer.size(), pszFormat, &tm);
        if (n > 0)
            return CString(buffer.data(), static_cast<int>(n));
        buffer.resize(buffer.size() * 4);
    }
    return CString();
}

} // namespace

CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : m_span(static_cast<int64_t>(lDays) * 86400 + static_cast<int64_t>(nHours) * 3600 + nMins * 60 + nSecs)
{
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    std::tm tm{};
    // A std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMin;
    tm.tm_sec = nSec;
    tm.tm_isdst = nDST;
    // mktime normalises fields beyond their range, so 32 January becomes 1 February; its failure
    // value -1 is stored as time 0.
    time_t t = std::mktime(&tm);
    m_time = t == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(t);
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)
{
}

namespace {
bool g_FixedTimeSet = false;
int64_t g_FixedTime = 0;
} // namespace

void vel::SetFixedCurrentTime(const CTime* time)
{
    // The flag is separate from the value so that time 0 can be fixed too.
    g_FixedTimeSet = time != nullptr;
    g_FixedTime = time ? time->GetTime() : 0;
}

CTime CTime::GetCurrentTime()
{
    if (g_FixedTimeSet)
        return CTime(g_FixedTime);
    return CTime(static_cast<int64_t>(std::time(nullptr)));
}

int CTime::GetYear() const { std::tm tm{}; return Local(m_time, tm) ? tm.tm_year + 1900 : 0; }
int CTime::GetMonth() const { std::tm tm{}; return Local(m_time, tm) ? tm.tm_mon + 1 : 0; }
int CTime::GetDay() const { std::tm tm{}; return Local(m_time, tm) ? tm.tm_mday : 0; }
int CTime::GetHour() const { std::tm tm{}; return Local(m_time, tm) ? tm.tm_hour : 0; }
int CTime::GetMinute() const { std::tm tm{}; return Local(m_time, tm) ? tm.tm_min : 0; }
int CTime::GetSecond() const { std::tm tm{}; return Local(m_time, tm) ? tm.tm_sec : 0; }
int CTime::GetDayOfWeek() const { std::tm tm{}; return Local(m_time, tm) ? tm.tm_wday + 1 : 0; }

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    std::tm tm{};
    if (!Local(m_time, tm))
        return FALSE;
    st.wYear = static_cast<WORD>(tm.tm_year + 1900);
    st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    // Counts from 0 for Sunday, unlike GetDayOfWeek, which starts at 1.
    st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st.wDay = static_cast<WORD>(tm.tm_mday);
    st.wHour = static_cast<WORD>(tm.tm_hour);
    st.wMinute = static_cast<WORD>(tm.tm_min);
    st.wSecond = static_cast<WORD>(tm.tm_sec);
    st.wMilliseconds = 0;
    return TRUE;
}

CString CTime::Format(LPCTSTR pszFormat) const
{
    std::tm tm{};
    if (!Local(m_time, tm))
        return CString();
    return FormatTm(tm, pszFormat);
}

CString CTime::FormatGmt(LPCTSTR pszFormat) const
{
    std::tm tm{};
    time_t tt = static_cast<time_t>(m_time);
    if (gmtime_r(&tt, &tm) == nullptr)
        return CString();
    return FormatTm(tm, pszFormat);
}
