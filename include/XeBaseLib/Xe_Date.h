// Calendar dates as yyyymmdd text: validity, day numbers, moving by days and months,
// weekdays, today, the Korean lunisolar calendar (lunar years 1921 to 2049) and the
// working-day test with the built-in public holidays.
//
// Only the first eight characters of a date are read. A date is valid when they are
// digits, the year is 0001 to 9999, the month 1 to 12 and the day within the month.
// The wide forms read the first eight code units (six for xe_calc_lastdateW, four
// for xe_is_leapyearW); a code unit above 0xFF is never a digit. Out buffers hold
// nine characters (fifteen for xe_todayA, thirteen for xe_todayW). Nothing throws.
#pragma once

#include "XeBaseLib/Xe_BaseDefs.h"

// Day of the month (1 to 31) for a valid date, else 0.
XE_BASE_API int xe_is_dateA(const char* date);
XE_BASE_API int xe_is_dateW(const WCHAR* date);
// Days in the month of the first six characters (yyyymm): 28 to 31; 0 for null,
// fewer than six characters or a month outside 1 to 12; -1 for a non-digit.
XE_BASE_API int xe_calc_lastdateA(const char* date);
XE_BASE_API int xe_calc_lastdateW(const WCHAR* date);
// 1 when the year of the first four characters is a leap year, else 0.
XE_BASE_API int xe_is_leapyearA(const char* date);
XE_BASE_API int xe_is_leapyearW(const WCHAR* date);
// Day number, 1 for 00010101; -1 for an invalid date.
XE_BASE_API int xe_calc_basedaysA(const char* date);
XE_BASE_API int xe_calc_basedaysW(const WCHAR* date);
// Days between two dates, never negative; -1 when either is invalid.
XE_BASE_API int xe_calc_daysA(const char* date1, const char* date2);
XE_BASE_API int xe_calc_daysW(const WCHAR* date1, const WCHAR* date2);
// 0 Sunday to 6 Saturday; -1 for an invalid date.
XE_BASE_API int xe_calc_weekdayA(const char* date);
XE_BASE_API int xe_calc_weekdayW(const WCHAR* date);

// The date moved by days into out. Gives the day of the new date, except 0 when the
// move went back into an earlier month and ended on its last day; a copy and its day
// for 0 days. 0 for a null date or out; -1 (out emptied) for an invalid date or a
// result outside 00010101 to 99991231.
XE_BASE_API int xe_add_daysA(const char* date, int days, char* out);
XE_BASE_API int xe_add_daysW(const WCHAR* date, int days, WCHAR* out);
// The date moved by months into out, the day cut to the last day of the new month.
// Gives the new month (the date's month for 0); 0 for null; -1 (out emptied) for an
// invalid date or a year outside 0001 to 9999.
XE_BASE_API int xe_add_monthA(const char* date, int months, char* out);
XE_BASE_API int xe_add_monthW(const WCHAR* date, int months, WCHAR* out);

// Local date and time (the layer's clock): yyyymmddhhmmss in xe_todayA, its first
// twelve characters (yyyymmddhhmm) in xe_todayW. Null for a null out.
XE_BASE_API char* xe_todayA(char* out);
XE_BASE_API WCHAR* xe_todayW(WCHAR* out);

// Lunar date to solar date. leap 1: the date lies in the leap month that follows
// month mm (ignored when mm is not the year's leap month). 0 on success; -1 for
// null, a non-digit, a year outside 1921 to 2049, a month outside 1 to 12, a day of
// 00 or above 30, or a leap day beyond the leap month's length.
XE_BASE_API int xe_lunar2solarA(const char* lunar, int leap, char* out);
XE_BASE_API int xe_lunar2solarW(const WCHAR* lunar, int leap, WCHAR* out);
// Solar date to lunar date: 0 for a regular month, 1 for the leap month (out holds
// the number of the month it follows); -1 for null, a non-digit, a month outside 1
// to 12 or a date outside 8 February 1921 to 31 December 2049; -2 for a day of 00 or
// beyond the length of its month. The Ex names are the same functions.
XE_BASE_API int xe_solar2lunarA(const char* date, char* out);
XE_BASE_API int xe_solar2lunarExA(const char* date, char* out);
XE_BASE_API int xe_solar2lunarW(const WCHAR* date, WCHAR* out);
XE_BASE_API int xe_solar2lunarExW(const WCHAR* date, WCHAR* out);

// 1 for a working day, 0 for a Sunday, a public holiday (fixed dates by their years
// of change, lunar holidays including the eve of the lunar new year), an invalid
// date or a date the lunar calendar does not cover. Saturdays are working days.
XE_BASE_API int xe_is_workdayA(const char* date);
XE_BASE_API int xe_is_workdayW(const WCHAR* date);
