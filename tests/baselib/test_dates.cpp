/*
 * Exercises the date functions, which work on text of eight digits, year, month and day: validity,
 * day numbers, weekdays, moves by days and months, today's date, the Korean lunar calendar and
 * working days. Expected values come from fixed tables, from the standard chrono calendar and from
 * converting there and back. Many rows run through both the 8-bit and the wide form. Output
 * buffers start with junk text, so a call that fails must be seen to clear them. What a result
 * means differs by function: a day, a month, a leap flag or an error below zero.
 */
#include <XeBaseLib/Xe_Date.h>

#include <xeport/clock.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

// The year is padded to four digits, without which dates in the first thousand years would not be
// eight characters long.
std::string Text(const year_month_day& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", (int)d.year(), (unsigned)d.month(),
                  (unsigned)d.day());
    return buf;
}

// Day number of the calendar library: 1 for 0001-01-01.
int Ordinal(const year_month_day& d) {
    // The difference between a day and itself is 0, so 1 is added to make 0001-01-01 day 1, the
    // same origin xe_calc_basedays uses.
    return (int)(sys_days(d) - sys_days(year(1) / January / 1)).count() + 1;
}

// Inverse of Ordinal: day 1 is the origin itself, hence n - 1.
year_month_day FromOrdinal(int n) {
    return year_month_day(sys_days(year(1) / January / 1) + days(n - 1));
}

std::u16string Wide(const char* s) {
    // Widens character by character, which is right for the plain ASCII dates used here and
    // involves no code page.
    return std::u16string(s, s + std::char_traits<char>::length(s));
}

struct Moved {
    int result;
    std::string out;
};

struct MoveCase {
    const char* date;
    int n;
    int result;
    const char* out;
};

// Runs a table through the 8-bit and the wide form of a move.
template <size_t N>
void CheckMoves(const MoveCase (&cases)[N], int (*fnA)(const char*, int, char*),
                int (*fnW)(const WCHAR*, int, WCHAR*)) {
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + std::to_string(c.n));
        // Nine elements hold eight digits and the terminator. For a row with an empty result, the
        // junk has to be gone afterwards.
        char a[9] = "garbage";
        EXPECT_EQ(c.result, fnA(c.date, c.n, a));
        EXPECT_STREQ(c.out, a);
        WCHAR w[9] = u"garbage";
        EXPECT_EQ(c.result, fnW(Wide(c.date).c_str(), c.n, w));
        EXPECT_EQ(Wide(c.out), std::u16string(w));
    }
}

Moved AddDays(const char* date, int n) {
    char out[9] = "garbage";
    const int r = xe_add_daysA(date, n, out);
    return {r, out};
}

Moved ToSolar(const char* lunar, int leap) {
    char out[9] = "garbage";
    const int r = xe_lunar2solarA(lunar, leap, out);
    return {r, out};
}

// The result is the leap-month flag, 1 or 0, when the conversion works, and negative when it does
// not.
Moved ToLunar(const char* solar) {
    char out[9] = "garbage";
    const int r = xe_solar2lunarA(solar, out);
    return {r, out};
}

// The three functions read different amounts of the text: xe_is_date needs all eight digits,
// xe_calc_lastdate the first six, xe_is_leapyear the first four. So "20240" is no date and has no
// last day, yet its year is leap. xe_is_date returns the day itself, not just a yes. For the last
// day, text that is too short gives 0, while a non-digit gives -1.
TEST(Dates, Validity) {
    struct Case {
        const char* text;
        int day, lastDate, leap;
    } const cases[] = {
        {"20240229", 29, 29, 1},  {"20230229", 0, 28, 0}, {"2024022a", 0, 29, 1},
        {"20241231", 31, 31, 1},  {"20240431", 0, 30, 1}, {"20241301", 0, 0, 1},
        {"20240001", 0, 0, 1},    {"20240100", 0, 31, 1}, {"19000229", 0, 28, 0},
        {"20000229", 29, 29, 1},  {"00010101", 1, 31, 0}, {"00000101", 0, 31, 1}, // no year 0
        {"2024030112", 1, 31, 1}, // characters after the eighth are not read
        {"2024031", 0, 31, 1},    {"20240", 0, 0, 1},     {"2024a1", 0, -1, 1},
        {"202", 0, 0, 0},         {"2a24", 0, 0, 0},      {"", 0, 0, 0},
        {" 2024031", 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.day, xe_is_dateA(c.text));
        EXPECT_EQ(c.lastDate, xe_calc_lastdateA(c.text));
        EXPECT_EQ(c.leap, xe_is_leapyearA(c.text));
        const std::u16string w = Wide(c.text);
        EXPECT_EQ(c.day, xe_is_dateW(w.c_str()));
        EXPECT_EQ(c.lastDate, xe_calc_lastdateW(w.c_str()));
        EXPECT_EQ(c.leap, xe_is_leapyearW(w.c_str()));
    }
    EXPECT_EQ(0, xe_is_dateA(nullptr));
    EXPECT_EQ(0, xe_calc_lastdateW(nullptr));
    EXPECT_EQ(0, xe_is_leapyearA(nullptr));
    // A code unit whose low byte is a digit is still not one.
    EXPECT_EQ(0, xe_is_dateW(u"2024\u0130229"));
    // U+AC30 and U+0134 have the low bytes 0x30 and 0x34, the digits 0 and 4. Code that narrowed
    // the characters first would read February 2020 and the leap year 2024 here.
    EXPECT_EQ(-1, xe_calc_lastdateW(u"202\uAC3002"));
    EXPECT_EQ(0, xe_is_leapyearW(u"202\u0134"));
}

// Weekdays run from 0 for Sunday, as 3 March 2024 shows. A date that cannot be used gives -1,
// which is neither a weekday nor a day number.
TEST(Dates, DayNumbersAndWeekdays) {
    EXPECT_EQ(1, xe_calc_basedaysA("00010101"));
    EXPECT_EQ(0, xe_calc_weekdayA("20240303"));
    EXPECT_EQ(1, xe_calc_weekdayA("00010101"));
    EXPECT_EQ(701304, xe_calc_basedaysA("19210208"));
    EXPECT_EQ(-1, xe_calc_basedaysA("20230229"));
    EXPECT_EQ(-1, xe_calc_weekdayA(nullptr));
    EXPECT_EQ(-1, xe_calc_weekdayW(u"2024"));
    EXPECT_EQ(366, xe_calc_daysA("20240101", "20250101"));
    // The distance has no sign: swapping the dates gives the same 366, so -1 is free to mean an
    // error.
    EXPECT_EQ(366, xe_calc_daysW(u"20250101", u"20240101"));
    EXPECT_EQ(-1, xe_calc_daysA("20240101", "2025"));
    EXPECT_EQ(-1, xe_calc_daysW(nullptr, u"20250101"));

    // Against the standard calendar over the whole range.
    for (int n = 1; n <= Ordinal(year(9999) / December / 31); n += 997) {
        // A step of 997 days moves the weekday on by three each time, so the samples pass through
        // all seven while spanning years 1 to 9999.
        const year_month_day d = FromOrdinal(n);
        const std::string t = Text(d);
        SCOPED_TRACE(t);
        ASSERT_EQ(n, xe_calc_basedaysA(t.c_str()));
        ASSERT_EQ((int)weekday(sys_days(d)).c_encoding(), xe_calc_weekdayA(t.c_str()));
        ASSERT_EQ((int)(unsigned)d.day(), xe_is_dateA(t.c_str()));
    }
    // The step above does not land on the last supported day, so it is checked on its own.
    EXPECT_EQ(Ordinal(year(9999) / December / 31), xe_calc_basedaysW(u"99991231"));
}

// The result is the day of the month reached, except when going back ends on a month's last day:
// then it is 0. From 15 March, 44 days back is 15 - 44 = -29; adding February's 29 gives 0, and
// the text reads 31 January. One day less far back, the result would be a plain 1. Leaving years 1
// to 9999 gives -1 and empty text, and so do the extreme int values, which must not overflow into
// a valid date.
TEST(Dates, AddDays) {
    const MoveCase cases[] = {
        {"20240228", 2, 1, "20240301"},
        {"20240315", -15, 0, "20240229"}, // a counter of 0: the month before's last day
        {"20241231", 1, 1, "20250101"},
        {"20240315", -16, 28, "20240228"},
        {"20240315", -44, 0, "20240131"},
        {"20240315", -14, 1, "20240301"},
        {"20240131", 0, 31, "20240131"},
        {"2024013199", 0, 31, "20240131"},
        {"20240101", 366, 1, "20250101"},
        {"20240131", 29, 29, "20240229"},
        {"20000101", -1, 0, "19991231"},
        {"00010102", -1, 1, "00010101"},
        {"99991230", 1, 31, "99991231"},
        {"00010101", -1, -1, ""},
        {"99991231", 1, -1, ""},
        {"20240101", INT_MAX, -1, ""},
        {"20240101", INT_MIN, -1, ""},
        {"00010101", 3652058, 31, "99991231"},
        {"20230229", 1, -1, ""},
        {"2024010", 1, -1, ""},
    };
    CheckMoves(cases, xe_add_daysA, xe_add_daysW);
    char out[9];
    // A null argument gives 0, unlike an unusable date, which gives -1.
    EXPECT_EQ(0, xe_add_daysA(nullptr, 1, out));
    EXPECT_EQ(0, xe_add_daysA("20240101", 1, nullptr));
    EXPECT_EQ(0, xe_add_daysW(u"20240101", 1, nullptr));

    // Every step of one day matches the calendar across a leap century.
    std::string d = "18991225";
    for (year_month_day c = year(1899) / December / 25; c <= year(2101) / January / 5;) {
        // The loop advances here, since its header has no step. The text is carried on from the
        // function's own output, not from the calendar, so one wrong day cannot be hidden by a
        // fresh start. The span crosses 1900 and 2100, which are not leap years, and 2000, which
        // is.
        c = year_month_day(sys_days(c) + days(1));
        const Moved m = AddDays(d.c_str(), 1);
        ASSERT_EQ(Text(c), m.out);
        ASSERT_EQ((int)(unsigned)c.day(), m.result);
        d = m.out;
    }
}

// The result is the month reached, and the day is cut to that month's length: 31 January plus one
// month is 29 February in 2024 and 28 February in 2023. Years carry over in both directions:
// November 2024 plus 14 is month 25, so January two years later.
TEST(Dates, AddMonths) {
    const MoveCase cases[] = {
        {"20240131", 1, 2, "20240229"},   {"20240115", -1, 12, "20231215"},
        {"20241130", 14, 1, "20260130"},  {"20230131", 1, 2, "20230228"},
        {"20240331", -1, 2, "20240229"},  {"20240531", 0, 5, "20240531"},
        {"20240115", -12, 1, "20230115"}, {"20240115", -13, 12, "20221215"},
        {"20240115", -24, 1, "20220115"}, {"00010115", -1, -1, ""},
        {"99991215", 1, -1, ""},          {"20240115", INT_MAX, -1, ""},
        {"20240115", INT_MIN, -1, ""},    {"20241315", 1, -1, ""},
    };
    CheckMoves(cases, xe_add_monthA, xe_add_monthW);
    char out[9];
    EXPECT_EQ(0, xe_add_monthA(nullptr, 1, out));
    EXPECT_EQ(0, xe_add_monthW(u"20240101", 1, nullptr));
}

TEST(Dates, TodayReadsTheLayersClock) {
    // 2024-03-05 06:07:08.9 UTC; the tests run with TZ=UTC.
    xeport::ClockPin(0, 1709618828900);
    // The 8-bit form writes fourteen digits down to the second, the wide form twelve down to the
    // minute; each buffer has one more element for the terminator.
    char a[15];
    WCHAR w[13];
    EXPECT_STREQ("20240305060708", xe_todayA(a));
    EXPECT_EQ(std::u16string(u"202403050607"), std::u16string(xe_todayW(w)));
    // 86400000 milliseconds is one day, so the date moves on and the time of day stays.
    xeport::ClockAdvance(86400000);
    EXPECT_STREQ("20240306060708", xe_todayA(a));
    // From here the real clock runs again, so the checks below look at lengths and not at digits.
    xeport::ClockUnpin();
    EXPECT_EQ(nullptr, xe_todayA(nullptr));
    EXPECT_EQ(nullptr, xe_todayW(nullptr));
    EXPECT_EQ(14u, std::char_traits<char>::length(xe_todayA(a)));
    EXPECT_EQ(12u, std::char_traits<char16_t>::length(xe_todayW(w)));
}

TEST(Dates, LunarConversions) {
    struct Case {
        const char* lunar;
        int leap;
        const char* solar;
    } const pairs[] = {
        {"20230101", 0, "20230122"}, {"20230201", 0, "20230220"},
        {"20230201", 1, "20230322"}, // the leap month after month 2
        {"19991124", 0, "19991231"}, {"19210101", 0, "19210208"},
        {"20491229", 0, "20500122"}, // the last day of the table
        {"20240101", 0, "20240210"}, {"20240815", 0, "20240917"},
        {"20331101", 1, "20331222"},
    };
    for (const Case& c : pairs) {
        SCOPED_TRACE(c.lunar);
        const Moved m = ToSolar(c.lunar, c.leap);
        EXPECT_EQ(0, m.result);
        EXPECT_EQ(c.solar, m.out);
        // The fourth character is the last digit of the year. Among these rows only the solar date
        // in 2050 has a zero there, and it lies past what the solar-to-lunar direction accepts.
        if (c.solar[3] != '0') { // solar years up to 2049
            const Moved l = ToLunar(c.solar);
            EXPECT_EQ(c.leap, l.result);
            EXPECT_EQ(c.lunar, l.out);
        }
    }
    // A leap flag for a month without a leap month is ignored.
    EXPECT_EQ("20240210", ToSolar("20240101", 1).out);
    // Lunar 2023 does have a leap month, but after month 2, so the flag has no effect on month 1
    // either.
    EXPECT_EQ("20230122", ToSolar("20230101", 1).out);

    struct Bad {
        const char* text;
        int leap;
    } const badLunar[] = {
        {"19201201", 0}, {"20500101", 0}, {"20231301", 0}, {"20230001", 0},
        {"20230100", 0}, {"20230131", 0}, {"20230230", 1}, // the leap month has 29 days
        {"2023010", 0},  {"2023O101", 0}, {"", 0},
    };
    // The rows cover years outside 1921 to 2049, months and days out of range, short text and a
    // letter among the digits.
    for (const Bad& b : badLunar) {
        SCOPED_TRACE(b.text);
        const Moved m = ToSolar(b.text, b.leap);
        EXPECT_EQ(-1, m.result);
        EXPECT_EQ("", m.out);
    }
    // A regular month of 29 days takes a 30th day as the day after its 29th.
    EXPECT_EQ("20230219", ToSolar("20230129", 0).out);
    // This is the same solar day as the first of month 2, so two lunar texts can lead to one solar
    // date. A leap month does not allow it: its 30th is refused above. LunarMonthDays has to deal
    // with both cases.
    EXPECT_EQ("20230220", ToSolar("20230130", 0).out);

    struct BadSolar {
        const char* text;
        int result;
    } const badSolar[] = {
        {"19200101", -1}, {"20240230", -2}, {"20240200", -2}, {"20500101", -1}, {"20241301", -1},
        {"20240001", -1}, {"19210207", -1}, {"19210101", -1}, {"2024020", -1},  {"2024020x", -1},
    };
    // A day the month does not have gives -2. A bad month, malformed text or a date outside the
    // table gives -1.
    for (const BadSolar& b : badSolar) {
        SCOPED_TRACE(b.text);
        const Moved m = ToLunar(b.text);
        EXPECT_EQ(b.result, m.result);
        EXPECT_EQ("", m.out);
    }
    char out[9];
    // Null arguments give -1 here, whereas the functions that move a date answer 0.
    EXPECT_EQ(-1, xe_solar2lunarA(nullptr, out));
    EXPECT_EQ(-1, xe_solar2lunarExA("20240210", nullptr));
    EXPECT_EQ(-1, xe_lunar2solarA(nullptr, 0, out));
    EXPECT_EQ(-1, xe_lunar2solarA("20240101", 0, nullptr));

    WCHAR w[9];
    // The result 1 says that the day lies in the leap month. The text alone cannot, since both
    // second months are written as 02.
    EXPECT_EQ(1, xe_solar2lunarW(u"20230322", w));
    EXPECT_EQ(std::u16string(u"20230201"), std::u16string(w));
    EXPECT_EQ(0, xe_solar2lunarExW(u"2023012212", w));
    EXPECT_EQ(std::u16string(u"20230101"), std::u16string(w));
    EXPECT_EQ(0, xe_lunar2solarW(u"20230201", 1, w));
    EXPECT_EQ(std::u16string(u"20230322"), std::u16string(w));
    EXPECT_EQ(-1, xe_lunar2solarW(u"20231301", 0, w));
    EXPECT_EQ(std::u16string(), std::u16string(w));
}

// Length of a lunar month through the conversions: the 30th exists when it converts
// back to itself.
int LunarMonthDays(int y, int m, int leap) {
    char lunar[32], solar[9], back[9];
    std::snprintf(lunar, sizeof lunar, "%04d%02d30", y, m);
    // Covers a leap month of 29 days, whose 30th is refused outright.
    if (xe_lunar2solarA(lunar, leap, solar) != 0) return 29;
    // Past 2049 the 30th of the last month would be the lunar new year of 2050,
    // 23 January 2050.
    if (xe_solar2lunarA(solar, back) < 0) return std::string(solar) == "20500123" ? 29 : 30;
    // In a regular month of 29 days the 30th converts, but comes back as the first day of the next
    // month. Comparing both the flag and the text detects that.
    return xe_solar2lunarA(solar, back) == leap && std::string(back) == lunar ? 30 : 29;
}

// Rebuilds each year's shape from the conversions alone and compares it with known values. Twelve
// months of 29 days, one more for each set bit and the leap month make up the total: 0x6B5 for
// 2023 has seven bits set, so 348 + 7 + 29 = 384.
TEST(Dates, LunarYearRows) {
    struct Row {
        int year;
        int mask, leapMonth, leapDays, days;
    } const rows[] = {
        {1921, 0xA4B, 0, 0, 354},   {1922, 0xB4B, 5, 29, 384}, {1923, 0x6A9, 0, 0, 354},
        {2000, 0xC96, 0, 0, 354},   {2023, 0x6B5, 2, 29, 384}, {2049, 0xADA, 0, 0, 355},
        {1984, 0xB27, 10, 29, 384}, {2020, 0xB95, 4, 29, 384}, {2033, 0x4AF, 11, 29, 384},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.year);
        int mask = 0, leapMonth = 0, leapDays = 0, total = 0;
        for (int m = 1; m <= 12; ++m) {
            const int len = LunarMonthDays(r.year, m, 0);
            total += len;
            // Month 1 is the highest of the twelve bits and month 12 the lowest; a set bit means
            // 30 days.
            if (len == 30) mask |= 1 << (12 - m);
            char lunar[32], solar[9], back[9];
            std::snprintf(lunar, sizeof lunar, "%04d%02d01", r.year, m);
            // Asks for the leap form of each month. Where there is none, the flag is ignored and
            // the regular month comes back with 0, so only the real leap month answers 1.
            xe_lunar2solarA(lunar, 1, solar);
            if (xe_solar2lunarA(solar, back) == 1) {
                leapMonth = m;
                leapDays = LunarMonthDays(r.year, m, 1);
                total += leapDays;
            }
        }
        EXPECT_EQ(r.mask, mask);
        EXPECT_EQ(r.leapMonth, leapMonth);
        EXPECT_EQ(r.leapDays, leapDays);
        EXPECT_EQ(r.days, total);
    }
}

TEST(Dates, LunarNewYearsAreKnownDates) {
    // Seollal as observed in Korea; 1997, 2027 and 1954 differ from the Chinese
    // calendar by a day.
    const char* const newYears[][2] = {
        {"1921", "19210208"}, {"1954", "19540204"}, {"1985", "19850220"},
        {"1997", "19970208"}, {"2000", "20000205"}, {"2024", "20240210"},
        {"2025", "20250129"}, {"2027", "20270207"}, {"2049", "20490202"},
    };
    for (const auto& y : newYears) {
        SCOPED_TRACE(y[0]);
        // The first day of the first lunar month is the new year, which is never in a leap month
        // here, hence the flag 0.
        EXPECT_EQ(y[1], ToSolar((std::string(y[0]) + "0101").c_str(), 0).out);
    }
}

TEST(Dates, LunarRoundTripOverTheWholeTable) {
    // Each solar day from the first lunar day to the end of 2049 converts to the
    // lunar day after the one before and back to itself.
    int y = 1921, m = 1, d = 0, leap = 0;
    // The lunar day above starts at 0, so the very first date, the 1st of month 1, passes as an
    // ordinary next day. This counter hides the chrono type of the same name, which is why the
    // loop header spells it out in full.
    int days = 0;
    const year_month_day last = year(2049) / December / 31;
    for (year_month_day s = year(1921) / February / 8; s <= last;
         s = year_month_day(sys_days(s) + std::chrono::days(1))) {
        const std::string solar = Text(s);
        char lunar[9], back[9];
        const int isLeap = xe_solar2lunarA(solar.c_str(), lunar);
        ASSERT_GE(isLeap, 0) << solar;
        int ly, lm, ld;
        // The field widths split the eight digits, which have no separators between them.
        ASSERT_EQ(3, std::sscanf(lunar, "%4d%2d%2d", &ly, &lm, &ld)) << solar;
        if (ld == d + 1 && lm == m && ly == y && isLeap == leap) {
            ++d;
        } else {
            // Anything but the next day of the same month must be the first of a new one, and the
            // month just ended must have had 29 or 30 days.
            ASSERT_EQ(1, ld) << solar;
            ASSERT_TRUE(d == 29 || d == 30) << solar;
            if (isLeap) {
                // A leap month repeats the number of the regular month before it, and cannot
                // follow another leap month.
                ASSERT_TRUE(lm == m && !leap) << solar;
            } else if (lm == 1) {
                ASSERT_EQ(12, m) << solar;
                ASSERT_EQ(y + 1, ly) << solar;
            } else {
                // Holds after a leap month too, because that carries the number of the month it
                // repeats.
                ASSERT_EQ(m + 1, lm) << solar;
                ASSERT_EQ(y, ly) << solar;
            }
            y = ly, m = lm, d = 1, leap = isLeap;
        }
        // The flag has to go back in with the text, or a day of a leap month would turn into the
        // same day of the regular month.
        ASSERT_EQ(0, xe_lunar2solarA(lunar, isLeap, back));
        ASSERT_EQ(solar, back);
        ++days;
    }
    // The first lunar day has day number 701304. Taking away one less counts both ends of the
    // range.
    EXPECT_EQ(Ordinal(last) - 701303, days);
    // The last solar day of 2049 still belongs to lunar year 2049, whose successor starts on 23
    // January 2050.
    EXPECT_EQ(2049, y);
}

// A Saturday counts as a working day unless a holiday falls on it; a Sunday does not. Some
// holidays hold only in certain years: 17 July is off in 1989 but not in 2008. Lunar holidays need
// the conversion table, so a date outside it answers 0 even on a weekday, as 7 February 1921, a
// Monday, shows. Invalid text gives 0 as well, so callers cannot tell it from a day off.
TEST(Dates, WorkingDays) {
    struct Case {
        const char* date;
        int work;
    } const cases
        [] =
            {
                {"20240301", 0}, // fixed holiday
                {"20240302", 1}, // Saturday
                {"20240303", 0}, // Sunday
                {"20240210", 0}, // Saturday, lunar 0101
                {"20240917", 0}, // Tuesday, lunar 0815
                {"19890717", 0},   {"20080717", 1}, {"20240304", 1},
                {"19990102", 0}, // a holiday before 2000, Saturday or not
                {"20010102", 1}, // not a holiday from 2000 on
                {"19891009", 0},   {"19901009", 1}, {"20050405", 0},
                {"20060405", 1},   {"19891001", 0}, {"19901001", 1},
                {"19890103", 0},   {"19900103", 1}, {"20241225", 0},
                {"20240606", 0},   {"20240815", 0}, {"20241003", 0},
                {"20240209", 0}, // lunar 2023-12-30, the eve
                {"20250128", 0}, // lunar 2024-12-29, the eve of a year whose 12th month has 29
                {"20250127", 1}, // lunar 2024-12-28
                {"20220131", 0}, // lunar 2021-12-29, the eve
                {"20240515", 0}, // lunar 0408
                {"20240916", 0},   {"20240918", 0}, {"20240919", 1},
                {"20200530", 0}, // lunar leap 4/8 counts as 0408
                {"19210207", 0}, // before the first lunar year
                {"20500302", 0}, // after the table
                {"20241301", 0},   {"2024030", 0},  {"", 0},
                {"2024030112", 0}, // the first eight characters are the date
            };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(c.work, xe_is_workdayA(c.date));
        EXPECT_EQ(c.work, xe_is_workdayW(Wide(c.date).c_str()));
    }
    EXPECT_EQ(0, xe_is_workdayA(nullptr));
    EXPECT_EQ(0, xe_is_workdayW(nullptr));
}

} // namespace
