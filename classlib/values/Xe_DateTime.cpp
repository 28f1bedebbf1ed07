// Date-times as day counts: the split form below zero, calendar parts rounded to
// the second, reading "yyyyMMddHHmmss" digits, and spans.
#include "XeClassLib/Xe_DateTime.h"

#include <cmath>

#include <xeport/clock.h>

#include "classlib/values/Xe_DateParts.h"

namespace {

// Half a second in days. DateParts adds it before taking the floor, which turns truncation into
// rounding to the nearest second.
constexpr double kHalfSecond = 0.5 / 86400.0;
// 10000-01-01: the first day without calendar parts.
constexpr double kEndOfRange = 3652425.0;
// The range the standard library's 64-bit local time conversion covers:
// 1970-01-01 00:00:00 to 3000-12-31 23:59:59 UTC.
constexpr int64_t kLastUnixTime = 32535215999LL;

// Days before each month in a common year, indexed by month - 1; users add the leap day
// themselves.
const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table unchecked.
int DaysInMonth(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Whole seconds of the day from a fraction below 1 (the product can round up).
int SecondOfDay(double fraction) {
    int s = (int)(fraction * 86400.0);
    return s > 86399 ? 86399 : s < 0 ? 0 : s;
}

} // namespace

namespace xe_class {

bool DateParts(double value, Xe_DateParts& parts) {
    // Written as a negated test so that NaN is refused too.
    if (!(value >= 0.0 && value < kEndOfRange)) return false;
    // The rounding comes before the split into day and time so that it can carry into the date:
    // 1.999999 is 86399.91 seconds into day 1 and becomes day 2 at 00:00:00.
    value += kHalfSecond;
    const double whole = std::floor(value);
    const LONG day = (LONG)whole;
    const int second = SecondOfDay(value - whole);
    parts.hour = second / 3600;
    parts.minute = second / 60 % 60;
    parts.second = second % 60;
    // The year from an estimate, then corrected against the day numbers.
    int y = (int)(day / 365.2425);
    while (y > 0 && Xe_DateTime::DayNumber(y, 1, 1) > day) --y;
    while (Xe_DateTime::DayNumber(y + 1, 1, 1) <= day) ++y;
    const int dayOfYear = (int)(day - Xe_DateTime::DayNumber(y, 1, 1)); // 0-based
    int m = 1;
    // kDaysBefore[m] is where month m + 1 starts, one later from March on in a leap year. Day 59
    // (0-based) of 2000 is below 60, so it stays in February and gives the 29th; in 2001 it
    // reaches March and gives the 1st.
    while (m < 12) {
        const int before = kDaysBefore[m] + (m >= 2 && IsLeap(y) ? 1 : 0);
        if (dayOfYear < before) break;
        ++m;
    }
    parts.year = y;
    parts.month = m;
    parts.day = dayOfYear - kDaysBefore[m - 1] - (m > 2 && IsLeap(y) ? 1 : 0) + 1;
    parts.dayOfYear = dayOfYear + 1;
    parts.weekDay = (int)((day + 6) % 7); // day 0 was a Saturday
    return true;
}

const char16_t* DefaultPattern(const Xe_DateParts& p, const char16_t* date, const char16_t* time,
                               const char16_t* both) {
    // Midnight is tested first, so 1900-01-01 00:00:00 gets the date pattern, not the time one.
    if (p.hour == 0 && p.minute == 0 && p.second == 0) return date;
    if (p.year == 1900 && p.month == 1 && p.day == 1) return time;
    return both;
}

// Shifts to the C conventions: months and days of the year from 0, years from 1900. Fields not set
// here, such as tm_isdst, keep the caller's value.
void PartsToTm(const Xe_DateParts& p, struct tm& t) {
    t.tm_sec = p.second;
    t.tm_min = p.minute;
    t.tm_hour = p.hour;
    t.tm_mday = p.day;
    t.tm_mon = p.month - 1;
    t.tm_year = p.year - 1900;
    t.tm_wday = p.weekDay;
    t.tm_yday = p.dayOfYear - 1;
}

} // namespace xe_class

using xe_class::DateParts;
using xe_class::Xe_DateParts;

// ---- Xe_DateTimeSpan ----------------------------------------------------------------

void Xe_DateTimeSpan::SetDateTimeSpan(LONG days, int hours, int minutes, int seconds) {
    // Parts are summed without range checks, so 25 hours is the same as 1 day and 1 hour, and
    // negative parts subtract.
    m_span = days + hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
}

namespace {

// Truncated toward zero to 32 bits; values beyond saturate, NaN gives 0.
double Truncate32(double v) {
    if (v != v) return 0.0;
    // The bounds are tested before the cast because converting an out-of-range double to an
    // integer is undefined.
    if (!(v > -2147483649.0)) return -2147483648.0;
    if (!(v < 2147483648.0)) return 2147483647.0;
    return (double)(LONG)v;
}

// A total of the span in a unit: the magnitude with a tolerance of 0.5/86400 of
// the unit, truncated, with the span's sign, so that -x gives the negation of x.
double Total(double span, double unitsPerDay) {
    const double v = std::fabs(span) * unitsPerDay + kHalfSecond;
    return span < 0 ? -Truncate32(v) : Truncate32(v);
}

// The whole seconds of the span's magnitude (half a millisecond of tolerance
// against binary fractions); -1 for a span too large to split.
long long WholeSeconds(double span) {
    const double m = std::fabs(span);
    // Refuses NaN and infinity as well, and keeps the product below 8.64e17, well inside 64 bits.
    if (!(m < 1e13)) return -1;
    return (long long)(m * 86400.0 + 0.0005);
}

// A part of the span: the seconds' part by divisor and modulus, with its sign.
int SpanPart(double span, long long divisor, long long modulus) {
    const long long s = WholeSeconds(span);
    if (s < 0) return 0;
    // For 93784 seconds (1 day 02:03:04), hours are 93784 / 3600 % 24 = 2, minutes 93784 / 60 % 60
    // = 3 and seconds 93784 % 60 = 4.
    const int part = (int)(s / divisor % modulus);
    return span < 0 ? -part : part;
}

} // namespace

double Xe_DateTimeSpan::GetTotalHours() const {
    return Total(m_span, 24);
}
double Xe_DateTimeSpan::GetTotalMinutes() const {
    return Total(m_span, 1440);
}
double Xe_DateTimeSpan::GetTotalSeconds() const {
    return Total(m_span, 86400);
}
// Splits the same whole seconds as GetHours and the others, so the parts agree: -1.5 gives -1 day
// and -12 hours.
LONG Xe_DateTimeSpan::GetDays() const {
    const long long s = WholeSeconds(m_span);
    if (s < 0) return (LONG)Truncate32(m_span);
    const LONG days = (LONG)(s / 86400);
    return m_span < 0 ? -days : days;
}
int Xe_DateTimeSpan::GetHours() const {
    return SpanPart(m_span, 3600, 24);
}
int Xe_DateTimeSpan::GetMinutes() const {
    return SpanPart(m_span, 60, 60);
}
int Xe_DateTimeSpan::GetSeconds() const {
    return SpanPart(m_span, 1, 60);
}

// ---- Xe_DateTime ----------------------------------------------------------------------

double Xe_DateTime::ToLinear(double stored) {
    // Below zero the stored fraction counts forward from the day, so it isn't an ordinary number
    // line. Stored -1.25 is day -1 plus a quarter, which is -0.75 linear; the day is the ceiling.
    if (!(stored < 0)) return stored;
    const double c = std::ceil(stored);
    return c - (stored - c);
}

double Xe_DateTime::FromLinear(double linear) {
    if (!(linear < 0)) return linear;
    // Reverses ToLinear: -0.75 has the floor -1 and lies 0.25 after it, which is stored as -1.25.
    const double f = std::floor(linear);
    return f + (f - linear);
}

// Day 0 is 0000-01-01. The year divisions already count the leap day of y itself, so January and
// February of a leap year take it back: 2000-01-01 is 730485 and 2000-03-01 is 730545.
LONG Xe_DateTime::DayNumber(int y, int m, int d) {
    return 365 * y + y / 4 - y / 100 + y / 400 + kDaysBefore[m - 1] + d -
           (IsLeap(y) && m <= 2 ? 1 : 0);
}

Xe_DateTime& Xe_DateTime::operator=(const int64_t& unixTime) {
    // Cleared first, so a time outside the supported range leaves the value at 0 instead of the
    // previous date.
    m_dt = 0.0;
    if (unixTime < 0 || unixTime > kLastUnixTime) return *this;
    SYSTEMTIME st;
    xeport::UnixMsToSystemTime(unixTime * 1000, true, &st);
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return *this;
}

// Gives the current local date and time to the whole second, not a count of ticks.
Xe_DateTime Xe_DateTime::GetTickCount() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    Xe_DateTime now;
    now.SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return now;
}

int Xe_DateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    // The month is checked before DaysInMonth uses it as an index. On failure the stored value
    // stays unchanged.
    if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return 0;
    m_dt = DayNumber(year, month, day) + (hour * 3600 + minute * 60 + second) / 86400.0;
    return 1;
}

int Xe_DateTime::SetDateTime(const WCHAR* digits) {
    // Fields the text doesn't reach keep these defaults, so null or fewer than four characters
    // gives 0000-01-01 00:00:00.
    int parts[6] = {0, 1, 1, 0, 0, 0};
    if (digits) {
        const int length = xe_strlenW(digits);
        static const int kStart[6] = {0, 4, 6, 8, 10, 12};
        for (int i = 0; i < 6; ++i) {
            const int width = i == 0 ? 4 : 2;
            // A field that is cut short is dropped with those after it: "202403151" sets
            // 2024-03-15 and ignores the lone hour digit.
            if (length < kStart[i] + width) break;
            parts[i] = Xe_WString(digits + kStart[i], width).ToInteger();
        }
    }
    return SetDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

// The getters split the stored value anew on each call. Outside the calendar range, negative
// values included, the date getters give -1.
int Xe_DateTime::GetYear() const {
    Xe_DateParts p;
    return DateParts(m_dt, p) ? p.year : -1;
}
int Xe_DateTime::GetMonth() const {
    Xe_DateParts p;
    return DateParts(m_dt, p) ? p.month : -1;
}
int Xe_DateTime::GetDay() const {
    Xe_DateParts p;
    return DateParts(m_dt, p) ? p.day : -1;
}
int Xe_DateTime::GetDayOfWeek() const {
    Xe_DateParts p;
    // Numbered from 1 for Sunday to 7 for Saturday, one more than in Xe_DateParts.
    return DateParts(m_dt, p) ? p.weekDay + 1 : -1;
}
int Xe_DateTime::GetDayOfYear() const {
    Xe_DateParts p;
    return DateParts(m_dt, p) ? p.dayOfYear : -1;
}
// The time getters give 0 out of range, which can't be told from midnight; a date getter shows the
// difference.
int Xe_DateTime::GetHour() const {
    Xe_DateParts p;
    return DateParts(m_dt, p) ? p.hour : 0;
}
int Xe_DateTime::GetMinute() const {
    Xe_DateParts p;
    return DateParts(m_dt, p) ? p.minute : 0;
}
int Xe_DateTime::GetSecond() const {
    Xe_DateParts p;
    return DateParts(m_dt, p) ? p.second : 0;
}

LONG Xe_DateTime::ToInteger() const {
    return (LONG)Truncate32(ToDouble());
}

int Xe_DateTime::ConvertToTm(struct tm& parts) const {
    Xe_DateParts p;
    // On failure the caller's tm is left untouched.
    if (!DateParts(m_dt, p)) return 0;
    xe_class::PartsToTm(p, parts);
    return 1;
}

Xe_WString Xe_DateTime::ToString(const WCHAR* pattern) const {
    Xe_DateParts p;
    if (!DateParts(m_dt, p)) return Xe_WString();
    struct tm t = {};
    xe_class::PartsToTm(p, t);
    // Chosen from the rounded parts, so a value within half a second before midnight counts as
    // date only, on the next day.
    if (!pattern) pattern = xe_class::DefaultPattern(p, u"yyyyMMdd", u"HHmmss", u"yyyyMMddHHmmss");
    return FormatString(&t, pattern, nullptr);
}
