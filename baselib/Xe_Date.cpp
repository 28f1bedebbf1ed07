// Date functions on yyyymmdd text. Every computation goes through the day number
// (1 for 0001-01-01), so moving by any count of days or months costs the same and
// never walks month by month.
#include "XeBaseLib/Xe_Date.h"

#include <xeport/clock.h>

#include <cstdint>

#include "baselib/Xe_LunarTable.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

struct Ymd {
    int y, m, d;
};

constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int MonthDays(int y, int m) {
    return m == 2 && IsLeap(y) ? 29 : kMonthDays[m - 1];
}

int DayNumber(const Ymd& v) {
    const int p = v.y - 1;
    return 365 * p + p / 4 - p / 100 + p / 400 + kDaysBefore[v.m - 1] + (v.m > 2 && IsLeap(v.y)) +
           v.d;
}

constexpr int kLastDay = 3652059; // 9999-12-31

// n from 1 to kLastDay.
Ymd FromDayNumber(int n) {
    int r = n - 1;
    const int q400 = r / 146097;
    r %= 146097;
    int q100 = r / 36524;
    if (q100 == 4) q100 = 3; // the last day of a 400-year cycle
    r -= q100 * 36524;
    const int q4 = r / 1461;
    r %= 1461;
    int q1 = r / 365;
    if (q1 == 4) q1 = 3; // the last day of a 4-year cycle
    r -= q1 * 365;
    Ymd v{400 * q400 + 100 * q100 + 4 * q4 + q1 + 1, 1, 0};
    while (v.m < 12 && r >= MonthDays(v.y, v.m)) r -= MonthDays(v.y, v.m++);
    v.d = r + 1;
    return v;
}

// Value of the first n characters when all are digits; -1 when the text ends
// before them, -2 at a non-digit.
int Digits(const char* s, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (!s[i]) return -1;
        if (s[i] < '0' || s[i] > '9') {
            for (int k = i + 1; k < n; ++k)
                if (!s[k]) return -1;
            return -2;
        }
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// The first eight characters as three numbers, unchecked beyond being digits.
bool Fields(const char* s, Ymd* v) {
    if (!s) return false;
    const int all = Digits(s, 8);
    if (all < 0) return false;
    *v = {all / 10000, all / 100 % 100, all % 100};
    return true;
}

bool ParseDate(const char* s, Ymd* v) {
    return Fields(s, v) && v->y >= 1 && v->m >= 1 && v->m <= 12 && v->d >= 1 &&
           v->d <= MonthDays(v->y, v->m);
}

// Writes v (0 to 10^width - 1) as width digits; gives the end.
char* Put(char* p, int v, int width) {
    for (int i = width - 1; i >= 0; --i, v /= 10) p[i] = (char)('0' + v % 10);
    return p + width;
}

void Write(char* out, const Ymd& v) {
    *Put(Put(Put(out, v.y, 4), v.m, 2), v.d, 2) = 0;
}

int Fail(char* out, int result) {
    if (out) out[0] = 0;
    return result;
}

// ---- Lunar calendar ----------------------------------------------------------------

struct Lunar {
    Ymd date;
    int leap;      // 1 in the leap month
    int dayOfYear; // from 1
    const XeLunarYear* row;
};

// Day number to lunar date; false outside the table.
bool ToLunar(int dayNumber, Lunar* out) {
    int n = dayNumber - kLunarDayZero;
    if (n < 1) return false;
    for (int year = kLunarFirstYear; year <= kLunarLastYear; ++year) {
        const XeLunarYear& row = *XeLunarYearRow(year);
        if (n > row.days) {
            n -= row.days;
            continue;
        }
        *out = {{year, 0, 0}, 0, n, &row};
        for (int m = 1; m <= 12; ++m) {
            const int len = XeLunarMonthDays(row, m);
            if (n <= len) {
                out->date.m = m;
                out->date.d = n;
                return true;
            }
            n -= len;
            if (m == row.leapMonth) {
                if (n <= row.leapDays) {
                    out->date.m = m;
                    out->date.d = n;
                    out->leap = 1;
                    return true;
                }
                n -= row.leapDays;
            }
        }
        return false; // rows add up, so not reached
    }
    return false;
}

// ---- Working days ------------------------------------------------------------------

struct FixedHoliday {
    int monthDay;
    int changes[2]; // years from which the status flips; 0 ends the list
};

// A holiday before its first change year, not one from it on.
constexpr FixedHoliday kFixedHolidays[] = {
    {101, {0}},  {102, {2000, 0}},  {103, {1990, 0}}, {301, {0}}, {405, {2006, 0}},
    {505, {0}},  {606, {0}},        {717, {2008, 0}}, {815, {0}}, {1001, {1990, 0}},
    {1003, {0}}, {1009, {1990, 0}}, {1225, {0}},
};

// The eve of the lunar new year is not in the list: it is the last day of the lunar
// year, the 29th or the 30th of the twelfth month.
constexpr int kLunarHolidays[] = {101, 102, 408, 814, 815, 816};

// -1 when the month and day are not in the fixed list.
int FixedWorkday(const Ymd& v) {
    for (const FixedHoliday& h : kFixedHolidays) {
        if (h.monthDay != v.m * 100 + v.d) continue;
        int passed = 0;
        for (int year : h.changes)
            if (year && year <= v.y) ++passed;
        return passed % 2;
    }
    return -1;
}

// ---- Wide forms ---------------------------------------------------------------------

// The first n code units as bytes; one above 0xFF becomes a non-digit. Null for null.
const char* Narrow(const WCHAR* text, int n, char* buf) {
    if (!text) return nullptr;
    int k = 0;
    for (; k < n && text[k]; ++k) buf[k] = text[k] > 0xFF ? '?' : (char)text[k];
    buf[k] = 0;
    return buf;
}

template <typename Fn> int WideOut(const WCHAR* date, WCHAR* out, Fn fn) {
    char in[9], result[16] = {};
    const int r = fn(Narrow(date, 8, in), out ? result : nullptr);
    if (out) xe_ascii2wide(out, result, 8);
    return r;
}

} // namespace

int xe_is_dateA(const char* date) {
    Ymd v;
    return ParseDate(date, &v) ? v.d : 0;
}

int xe_calc_lastdateA(const char* date) {
    if (!date) return 0;
    const int yyyymm = Digits(date, 6);
    if (yyyymm == -1) return 0;
    if (yyyymm == -2) return -1;
    const int m = yyyymm % 100;
    return m >= 1 && m <= 12 ? MonthDays(yyyymm / 100, m) : 0;
}

int xe_is_leapyearA(const char* date) {
    if (!date) return 0;
    const int y = Digits(date, 4);
    return y >= 0 && IsLeap(y) ? 1 : 0;
}

int xe_calc_basedaysA(const char* date) {
    Ymd v;
    return ParseDate(date, &v) ? DayNumber(v) : -1;
}

int xe_calc_daysA(const char* date1, const char* date2) {
    const int a = xe_calc_basedaysA(date1), b = xe_calc_basedaysA(date2);
    if (a < 0 || b < 0) return -1;
    return a > b ? a - b : b - a;
}

int xe_calc_weekdayA(const char* date) {
    const int n = xe_calc_basedaysA(date);
    return n < 0 ? -1 : n % 7;
}

int xe_add_daysA(const char* date, int days, char* out) {
    if (!date || !out) return Fail(out, 0);
    Ymd v;
    if (!ParseDate(date, &v)) return Fail(out, -1);
    const int64_t target = (int64_t)DayNumber(v) + days;
    if (target < 1 || target > kLastDay) return Fail(out, -1);
    const Ymd t = FromDayNumber((int)target);
    Write(out, t);
    // Stepping back into an earlier month lands on its last day as a counter of 0.
    if ((int64_t)v.d + days <= 0 && t.d == MonthDays(t.y, t.m)) return 0;
    return t.d;
}

int xe_add_monthA(const char* date, int months, char* out) {
    if (!date || !out) return Fail(out, 0);
    Ymd v;
    if (!ParseDate(date, &v)) return Fail(out, -1);
    const int64_t total = (int64_t)v.y * 12 + (v.m - 1) + months;
    if (total < 12 || total >= 12 * 10000) return Fail(out, -1);
    Ymd t{(int)(total / 12), (int)(total % 12) + 1, v.d};
    if (t.d > MonthDays(t.y, t.m)) t.d = MonthDays(t.y, t.m);
    Write(out, t);
    return t.m;
}

char* xe_todayA(char* out) {
    if (!out) return nullptr;
    SYSTEMTIME st;
    GetLocalTime(&st);
    char* p = Put(Put(Put(out, st.wYear % 10000, 4), st.wMonth, 2), st.wDay, 2);
    *Put(Put(Put(p, st.wHour, 2), st.wMinute, 2), st.wSecond, 2) = 0;
    return out;
}

int xe_lunar2solarA(const char* lunar, int leap, char* out) {
    Ymd v;
    if (!out || !Fields(lunar, &v)) return Fail(out, -1);
    const XeLunarYear* row = XeLunarYearRow(v.y);
    if (!row || v.m < 1 || v.m > 12 || v.d < 1 || v.d > 30) return Fail(out, -1);
    int n = XeLunarYearDayZero(v.y);
    for (int m = 1; m < v.m; ++m) {
        n += XeLunarMonthDays(*row, m);
        if (m == row->leapMonth) n += row->leapDays;
    }
    if (leap == 1 && v.m == row->leapMonth) {
        if (v.d > row->leapDays) return Fail(out, -1);
        n += XeLunarMonthDays(*row, v.m);
    }
    Write(out, FromDayNumber(n + v.d));
    return 0;
}

int xe_solar2lunarExA(const char* date, char* out) {
    Ymd v;
    if (!out || !Fields(date, &v)) return Fail(out, -1);
    if (v.y < kLunarFirstYear || v.y > kLunarLastYear || v.m < 1 || v.m > 12) return Fail(out, -1);
    if (v.d < 1 || v.d > MonthDays(v.y, v.m)) return Fail(out, -2);
    Lunar l;
    if (!ToLunar(DayNumber(v), &l)) return Fail(out, -1);
    Write(out, l.date);
    return l.leap;
}

int xe_solar2lunarA(const char* date, char* out) {
    return xe_solar2lunarExA(date, out);
}

int xe_is_workdayA(const char* date) {
    Ymd v;
    if (!ParseDate(date, &v)) return 0;
    const int n = DayNumber(v);
    if (n % 7 == 0) return 0;
    const int fixed = FixedWorkday(v);
    if (fixed >= 0) return fixed;
    Lunar l;
    if (v.y > kLunarLastYear || !ToLunar(n, &l)) return 0;
    if (l.dayOfYear == l.row->days) return 0; // the day before lunar 01-01
    for (int md : kLunarHolidays)             // a leap month counts as its regular month
        if (md == l.date.m * 100 + l.date.d) return 0;
    return 1;
}

int xe_is_dateW(const WCHAR* date) {
    char buf[9];
    return xe_is_dateA(Narrow(date, 8, buf));
}

int xe_calc_lastdateW(const WCHAR* date) {
    char buf[9];
    return xe_calc_lastdateA(Narrow(date, 6, buf));
}

int xe_is_leapyearW(const WCHAR* date) {
    char buf[9];
    return xe_is_leapyearA(Narrow(date, 4, buf));
}

int xe_calc_basedaysW(const WCHAR* date) {
    char buf[9];
    return xe_calc_basedaysA(Narrow(date, 8, buf));
}

int xe_calc_daysW(const WCHAR* date1, const WCHAR* date2) {
    char a[9], b[9];
    return xe_calc_daysA(Narrow(date1, 8, a), Narrow(date2, 8, b));
}

int xe_calc_weekdayW(const WCHAR* date) {
    char buf[9];
    return xe_calc_weekdayA(Narrow(date, 8, buf));
}

int xe_add_daysW(const WCHAR* date, int days, WCHAR* out) {
    return WideOut(date, out, [days](const char* d, char* o) { return xe_add_daysA(d, days, o); });
}

int xe_add_monthW(const WCHAR* date, int months, WCHAR* out) {
    return WideOut(date, out,
                   [months](const char* d, char* o) { return xe_add_monthA(d, months, o); });
}

WCHAR* xe_todayW(WCHAR* out) {
    if (!out) return nullptr;
    char buf[16];
    return xe_ascii2wide(out, xe_todayA(buf), 12);
}

int xe_lunar2solarW(const WCHAR* lunar, int leap, WCHAR* out) {
    return WideOut(lunar, out,
                   [leap](const char* d, char* o) { return xe_lunar2solarA(d, leap, o); });
}

int xe_solar2lunarExW(const WCHAR* date, WCHAR* out) {
    return WideOut(date, out, xe_solar2lunarExA);
}

int xe_solar2lunarW(const WCHAR* date, WCHAR* out) {
    return xe_solar2lunarExW(date, out);
}

int xe_is_workdayW(const WCHAR* date) {
    char buf[9];
    return xe_is_workdayA(Narrow(date, 8, buf));
}
