// Xe_DateTime, Xe_DateTimeSpan and the date pattern formatter.
//
// A date-time is a double count of days since 0000-01-01 00:00 in the proleptic
// Gregorian calendar (year 0 is a leap year; 0001-01-01 is day 366, 1970-01-01 is
// day 719528); the fraction is the time of day. Calendar parts exist from 0 up to,
// not including, 3652425 (10000-01-01) and are those of the value rounded to the
// nearest second. Below zero the value is kept in split form: the whole days
// toward zero, and the time of day as the absolute fraction; arithmetic and
// ordering work on the linear count. Names and patterns come from the locale
// tables of the layer (xeport/locale.h), never from the C library's locale.
#pragma once

#include <cstdint>
#include <ctime>

#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_WString.h"

// Where each field of a pattern landed in the text of Xe_DateTime::FormatString:
// character offsets, -1 for a field that is absent.
struct XE_DATETIME_FORMATINFO {
    int32_t nYearPos;   // -1
    int32_t nYearLen;   // 2 or 4; initially 0
    int32_t nMonthPos;  // -1
    int32_t nMonthLen;  // characters; initially 0
    int32_t nMonthKind; // 0 number, 1 full name, 2 abbreviated name; initially -1
    int32_t nDayPos;    // -1
    int32_t nHourPos;   // -1
    int32_t nHourKind;  // 1 24-hour field (H), 2 12-hour field (h); initially -1
    int32_t nMinutePos; // -1
    int32_t nSecondPos; // -1
    int32_t nAmPmPos;   // -1
    int32_t nAmPmLen;   // initially 0
    int32_t nPM;        // 1 when the hour is above 11 and the pattern has h, a or t
};

class XE_CLASS_API Xe_DateTimeSpan {
public:
    constexpr Xe_DateTimeSpan() : m_span(0.0) {}
    Xe_DateTimeSpan(const Xe_DateTimeSpan&) = default;
    Xe_DateTimeSpan& operator=(const Xe_DateTimeSpan&) = default;
    constexpr Xe_DateTimeSpan(double days) : m_span(days) {}
    Xe_DateTimeSpan& operator=(double days) {
        m_span = days;
        return *this;
    }
    Xe_DateTimeSpan(LONG days, int hours, int minutes, int seconds) : m_span(0.0) {
        SetDateTimeSpan(days, hours, minutes, seconds);
    }
    void SetDateTimeSpan(LONG days, int hours, int minutes, int seconds);

    double GetTotalDays() const { return m_span; }
    operator double() const { return m_span; }
    // Whole hours, minutes or seconds of the span, rounded at half a second.
    double GetTotalHours() const;
    double GetTotalMinutes() const;
    double GetTotalSeconds() const;
    LONG GetDays() const;
    // Parts of the day's fraction, with the sign of the span.
    int GetHours() const;
    int GetMinutes() const;
    int GetSeconds() const;

    int operator==(const Xe_DateTimeSpan& s) const { return m_span == s.m_span; }
    int operator!=(const Xe_DateTimeSpan& s) const { return m_span != s.m_span; }
    int operator<(const Xe_DateTimeSpan& s) const { return m_span < s.m_span; }
    int operator>(const Xe_DateTimeSpan& s) const { return m_span > s.m_span; }
    int operator<=(const Xe_DateTimeSpan& s) const { return m_span <= s.m_span; }
    int operator>=(const Xe_DateTimeSpan& s) const { return m_span >= s.m_span; }
    Xe_DateTimeSpan operator+(const Xe_DateTimeSpan& s) const { return m_span + s.m_span; }
    Xe_DateTimeSpan operator-(const Xe_DateTimeSpan& s) const { return m_span - s.m_span; }
    Xe_DateTimeSpan& operator+=(const Xe_DateTimeSpan& s) {
        m_span += s.m_span;
        return *this;
    }
    Xe_DateTimeSpan& operator-=(const Xe_DateTimeSpan& s) {
        m_span -= s.m_span;
        return *this;
    }
    Xe_DateTimeSpan operator-() const { return -m_span; }

private:
    double m_span;
};

class XE_CLASS_API Xe_DateTime {
public:
    constexpr Xe_DateTime() : m_dt(0.0) {}
    Xe_DateTime(const Xe_DateTime&) = default;
    Xe_DateTime& operator=(const Xe_DateTime&) = default;
    // A linear day count, kept in split form below zero.
    Xe_DateTime(double days) : m_dt(FromLinear(days)) {}
    Xe_DateTime& operator=(double days) {
        m_dt = FromLinear(days);
        return *this;
    }
    // Seconds since 1970-01-01 UTC as local calendar parts (TZ); 0.0 for a time
    // before 1970 or after 3000-12-31 23:59:59 UTC.
    explicit Xe_DateTime(int64_t unixTime) : m_dt(0.0) { *this = unixTime; }
    Xe_DateTime& operator=(const int64_t& unixTime);
    // 0.0 when the parts are invalid.
    Xe_DateTime(int year, int month, int day, int hour, int minute, int second) : m_dt(0.0) {
        SetDateTime(year, month, day, hour, minute, second);
    }

    // Now, in whole seconds, as a local date-time (the layer's clock).
    static Xe_DateTime GetTickCount();

    // Year 0 to 9999, month 1 to 12, day within the month, hour 0 to 23, minute
    // and second 0 to 59: stores and gives 1; otherwise gives 0 and keeps the value.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    // The time on day 0.
    int SetTime(int hour, int minute, int second) {
        return SetDateTime(0, 1, 1, hour, minute, second);
    }
    // "yyyyMMddHHmmss" by position; the parts a shorter text lacks are month 1,
    // day 1 and 0 for the rest. A null or empty text gives day 0 and 1.
    int SetDateTime(const WCHAR* digits);

    // Calendar parts (month 1-12, day 1-31, weekday 1 Sunday to 7 Saturday, day of
    // the year 1-366); -1 outside the valid range.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetDayOfWeek() const;
    int GetDayOfYear() const;
    // 0 outside the valid range.
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    // The linear count, truncated toward zero (the day number).
    LONG ToInteger() const;
    double ToDouble() const { return ToLinear(m_dt); }
    // The stored double, split form included, as the binary forms keep it.
    double GetStoredValue() const { return m_dt; }
    void SetStoredValue(double stored) { m_dt = stored; }

    // The parts in broken-down form (tm_mon 0-11, tm_year from 1900, tm_wday 0
    // Sunday, tm_yday 0-365; tm_isdst untouched). Gives 1, or 0 (parts untouched)
    // outside the valid range.
    int ConvertToTm(struct tm& parts) const;

    // Stored doubles compared exactly.
    int operator==(const Xe_DateTime& d) const { return m_dt == d.m_dt; }
    int operator!=(const Xe_DateTime& d) const { return m_dt != d.m_dt; }
    // Linear counts compared.
    int operator<(const Xe_DateTime& d) const { return ToDouble() < d.ToDouble(); }
    int operator>(const Xe_DateTime& d) const { return ToDouble() > d.ToDouble(); }
    int operator<=(const Xe_DateTime& d) const { return ToDouble() <= d.ToDouble(); }
    int operator>=(const Xe_DateTime& d) const { return ToDouble() >= d.ToDouble(); }

    Xe_DateTime operator+(const Xe_DateTimeSpan& s) const {
        return Xe_DateTime(ToDouble() + s.GetTotalDays());
    }
    Xe_DateTime operator-(const Xe_DateTimeSpan& s) const {
        return Xe_DateTime(ToDouble() - s.GetTotalDays());
    }
    Xe_DateTime& operator+=(const Xe_DateTimeSpan& s) { return *this = *this + s; }
    Xe_DateTime& operator-=(const Xe_DateTimeSpan& s) { return *this = *this - s; }
    Xe_DateTimeSpan operator-(const Xe_DateTime& d) const {
        return Xe_DateTimeSpan(ToDouble() - d.ToDouble());
    }

    // FormatString of the parts with the pattern. A null pattern: "yyyyMMdd" when
    // the time is 00:00:00, "HHmmss" on 1900-01-01, else "yyyyMMddHHmmss". Empty
    // outside the valid range.
    Xe_WString ToString(const WCHAR* pattern = nullptr) const;
    // strftime-style conversions ("%Y-%m-%d %H:%M:%S", "%#x", ...) with the names
    // of the user's default locale; a null pattern: "%Y%m%d" at 00:00:00,
    // "%H:%M:%S" on 1900-01-01, else "%Y%m%d %H:%M:%S". Empty when the text
    // passes 127 characters, for an unknown conversion or outside the valid range.
    Xe_WString Format(const WCHAR* pattern = nullptr) const;

    // Windows-style pattern (y, M, d, H, h, m, s, a/t fields; quotes and '\'
    // escapes; one-letter and "%x" standard patterns) of the parts, with the names
    // of the process LCID. Null parts give a template of underscores. info, when
    // given, receives where the fields landed. At most 127 characters are written.
    static Xe_WString FormatString(const struct tm* parts, const WCHAR* pattern,
                                   XE_DATETIME_FORMATINFO* info);

    // Day number of a valid date (no checks): 0000-01-01 is 0.
    static LONG DayNumber(int year, int month, int day);

private:
    // Stored form to linear count and back; both change nothing from 0 on.
    static double ToLinear(double stored);
    static double FromLinear(double linear);

    double m_dt;
};

static_assert(sizeof(Xe_DateTime) == 8 && sizeof(Xe_DateTimeSpan) == 8, "8-byte values");
