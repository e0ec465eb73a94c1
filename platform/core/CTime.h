// CTime: a point in time (seconds since 1970, UTC) shown in local time;
// CTimeSpan: a signed number of seconds.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Types.h"

#include <cstdint>

// Holds one signed count of seconds. The GetTotal methods give the whole span in one unit, whereas
// GetHours, GetMinutes and GetSeconds give what is left after the next larger unit: 90061 seconds
// are 1 day, 1 hour, 1 minute and 1 second.
class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(int64_t seconds) : m_span(seconds) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    // Division truncates toward zero, so the parts of a negative span are zero or negative: -3661
    // seconds give 0 days, -1 hour, -1 minute and -1 second.
    LONGLONG GetDays() const { return m_span / 86400; }
    LONGLONG GetTotalHours() const { return m_span / 3600; }
    // For 90061 seconds this is 25 total hours less 1 * 24, which is 1; the result stays within
    // -23 to 23.
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return m_span / 60; }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return m_span; }
    LONG GetSeconds() const { return static_cast<LONG>(m_span - GetTotalMinutes() * 60); }
    int64_t GetTimeSpan() const { return m_span; }

    CTimeSpan operator+(CTimeSpan s) const { return CTimeSpan(m_span + s.m_span); }
    CTimeSpan operator-(CTimeSpan s) const { return CTimeSpan(m_span - s.m_span); }
    CTimeSpan& operator+=(CTimeSpan s) { m_span += s.m_span; return *this; }
    CTimeSpan& operator-=(CTimeSpan s) { m_span -= s.m_span; return *this; }
    bool operator==(CTimeSpan s) const { return m_span == s.m_span; }
    bool operator!=(CTimeSpan s) const { return m_span != s.m_span; }
    bool operator<(CTimeSpan s) const { return m_span < s.m_span; }
    bool operator>(CTimeSpan s) const { return m_span > s.m_span; }
    bool operator<=(CTimeSpan s) const { return m_span <= s.m_span; }
    bool operator>=(CTimeSpan s) const { return m_span >= s.m_span; }

private:
    int64_t m_span = 0;
};

// Stores only the second count; the time zone comes in when fields are read or text is formatted.
// Comparison and arithmetic work on the count alone, so adding a span of one day moves the time by
// exactly 86400 seconds, and the local hour can shift across a daylight-saving change.
class CTime {
public:
    CTime() = default;
    CTime(int64_t time) : m_time(time) {}
    // Local time; nDST -1 lets the C library decide about daylight saving.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    // The milliseconds and the day of the week in st are ignored.
    CTime(const SYSTEMTIME& st, int nDST = -1);

    static CTime GetCurrentTime();

    int64_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;      // 1..12
    int GetDay() const;        // 1..31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;

    // strftime codes, local time and UTC.
    CString Format(LPCTSTR pszFormat) const;
    CString FormatGmt(LPCTSTR pszFormat) const;

    // A plain integer on the right of the minus is ambiguous, because it converts equally well to
    // CTime and CTimeSpan; wrap it in the type that is meant.
    CTimeSpan operator-(CTime t) const { return CTimeSpan(m_time - t.m_time); }
    CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
    CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
    CTime& operator+=(CTimeSpan s) { m_time += s.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan s) { m_time -= s.GetTimeSpan(); return *this; }
    bool operator==(CTime t) const { return m_time == t.m_time; }
    bool operator!=(CTime t) const { return m_time != t.m_time; }
    bool operator<(CTime t) const { return m_time < t.m_time; }
    bool operator>(CTime t) const { return m_time > t.m_time; }
    bool operator<=(CTime t) const { return m_time <= t.m_time; }
    bool operator>=(CTime t) const { return m_time >= t.m_time; }

private:
    int64_t m_time = 0;
};

namespace vel {
// Tests: CTime::GetCurrentTime answers this time from now on; null returns
// to the clock.
void SetFixedCurrentTime(const CTime* time);
} // namespace vel
