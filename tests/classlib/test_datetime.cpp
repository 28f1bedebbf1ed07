// Date-times and spans: day numbers, validation, rounding to the second, the
// split form below zero, digit texts, local times, and both formatters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <xeport/clock.h>
#include <xeport/codepage.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_DateTime.h"

namespace {

std::u16string Str(const Xe_WString& s) {
    return s.IsEmpty() ? u"" : std::u16string(s);
}

// Fails the calling test when the date is refused, so a mistyped date does not slip through as day
// 0.
Xe_DateTime Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    Xe_DateTime t;
    EXPECT_EQ(1, t.SetDateTime(y, mo, d, h, mi, s));
    return t;
}

// Goes through ConvertToTm rather than filling the fields by hand, so that weekday and day of the
// year match the date.
struct tm Parts(int y, int mo, int d, int h, int mi, int s) {
    struct tm t = {};
    EXPECT_EQ(1, Date(y, mo, d, h, mi, s).ConvertToTm(t));
    return t;
}

// Sets the process LCID for one test and puts it back.
class WithLcid {
public:
    // XeSetLCID returns the LCID it replaces, so one call both sets the new one and saves the old.
    explicit WithLcid(unsigned lcid) : m_previous(XeSetLCID(lcid)) {}
    // Runs at the end of the scope even when a fatal assertion leaves the test early.
    ~WithLcid() { XeSetLCID(m_previous); }

private:
    unsigned m_previous;
};

TEST(DateTime, ReferenceDayNumbers) {
    // Day 0 is 0000-01-01 in the Gregorian calendar carried back before its introduction. Year 0
    // is a leap year there: year 1 starts at 366, and 0000-03-01 is 31 + 29 = 60.
    const struct {
        int y, m, d;
        double day;
    } cases[] = {{0, 1, 1, 0},          {1, 1, 1, 366},       {1899, 12, 30, 693959},
                 {1970, 1, 1, 719528},  {2000, 1, 1, 730485}, {9999, 12, 31, 3652424},
                 {2024, 1, 15, 739265}, {0, 3, 1, 60},        {2000, 3, 1, 730545}};
    for (const auto& c : cases) {
        const Xe_DateTime t = Date(c.y, c.m, c.d);
        EXPECT_EQ(c.day, t.ToDouble()) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(c.y, t.GetYear());
        EXPECT_EQ(c.m, t.GetMonth());
        EXPECT_EQ(c.d, t.GetDay());
    }
    // Days of the year count from 1: March 1 of a common year is 31 + 28 + 1 = 60.
    EXPECT_EQ(366, Date(2024, 12, 31).GetDayOfYear());
    EXPECT_EQ(60, Date(2023, 3, 1).GetDayOfYear());
}

TEST(DateTime, RejectsInvalidParts) {
    Xe_DateTime t = Date(2024, 1, 15);
    // Besides plain range errors this holds the calendar rules: 1900 is no leap year although it
    // divides by 4, April has 30 days, and neither hour 24 nor second 60 is accepted.
    const int bad[][6] = {{2023, 2, 29, 0, 0, 0}, {10000, 1, 1, 0, 0, 0}, {-1, 1, 1, 0, 0, 0},
                          {2024, 0, 1, 0, 0, 0},  {2024, 13, 1, 0, 0, 0}, {2024, 4, 31, 0, 0, 0},
                          {1900, 2, 29, 0, 0, 0}, {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0},
                          {2024, 1, 1, 0, 0, 60}, {2024, 1, 1, -1, 0, 0}, {2024, 1, 0, 0, 0, 0}};
    for (const auto& p : bad) {
        EXPECT_EQ(0, t.SetDateTime(p[0], p[1], p[2], p[3], p[4], p[5])) << p[0] << "-" << p[1];
        // A refused date leaves the former value in place, here the day number of 2024-01-15.
        EXPECT_EQ(739265.0, t.ToDouble());
    }
    EXPECT_EQ(1, t.SetDateTime(2024, 2, 29, 23, 59, 59));
    EXPECT_EQ(1, t.SetDateTime(2000, 2, 29, 0, 0, 0));
    EXPECT_EQ(1, t.SetDateTime(0, 2, 29, 0, 0, 0));
    EXPECT_EQ(59.0, t.ToDouble());
    // The constructor has no result to report a refusal with; an invalid date gives day 0.
    EXPECT_EQ(0.0, Xe_DateTime(2023, 2, 29, 0, 0, 0).ToDouble());
    // SetTime drops the date: t held day 59 before and is 0.5 afterwards, not 59.5.
    EXPECT_EQ(1, t.SetTime(12, 0, 0));
    EXPECT_EQ(0.5, t.ToDouble());
}

TEST(DateTime, WeekDays) {
    // Days run from 1 for Sunday to 7 for Saturday. Day 0 is a Saturday, so the number is the day
    // modulo 7 with 0 read as 7: 739265 leaves 2, Monday.
    EXPECT_EQ(2, Date(2024, 1, 15).GetDayOfWeek()); // Monday
    EXPECT_EQ(7, Xe_DateTime(0.0).GetDayOfWeek());  // Saturday
    EXPECT_EQ(1, Date(2024, 1, 14).GetDayOfWeek());
    EXPECT_EQ(5, Date(1970, 1, 1).GetDayOfWeek());
}

TEST(DateTime, PartsAreRoundedToTheSecond) {
    // 0.999995 days are 86399.568 seconds, which round to 86400 and carry into the next day. The
    // parts must all come from the rounded value, or the day would stay 15 beside hour 0. The
    // second value, 86399.136, rounds down and stays on its day.
    const Xe_DateTime late(739265.999995); // 23:59:59.568
    EXPECT_EQ(16, late.GetDay());
    EXPECT_EQ(0, late.GetHour());
    EXPECT_EQ(0, late.GetSecond());
    const Xe_DateTime before(739265.99999); // 23:59:59.136
    EXPECT_EQ(15, before.GetDay());
    EXPECT_EQ(23, before.GetHour());
    EXPECT_EQ(59, before.GetMinute());
    EXPECT_EQ(59, before.GetSecond());
    EXPECT_EQ(u"20240115235959", Str(before.ToString()));
    // Having been rounded to midnight, the value prints as a date without a time.
    EXPECT_EQ(u"20240116", Str(late.ToString()));
    const Xe_DateTime noon = Date(2024, 1, 15, 12, 34, 56);
    EXPECT_EQ(12, noon.GetHour());
    EXPECT_EQ(34, noon.GetMinute());
    EXPECT_EQ(56, noon.GetSecond());
}

TEST(DateTime, OutsideTheRangeHasNoParts) {
    // The range starts at day 0 and ends before 3652425, the day after 9999-12-31. Date parts
    // answer -1 outside it, but the time parts answer 0, which cannot be told from midnight.
    for (double v : {-0.5, -1.0, 3652425.0, 1e300}) {
        const Xe_DateTime t(v);
        EXPECT_EQ(-1, t.GetYear());
        EXPECT_EQ(-1, t.GetMonth());
        EXPECT_EQ(-1, t.GetDay());
        EXPECT_EQ(-1, t.GetDayOfWeek());
        EXPECT_EQ(-1, t.GetDayOfYear());
        EXPECT_EQ(0, t.GetHour());
        EXPECT_EQ(0, t.GetMinute());
        EXPECT_EQ(0, t.GetSecond());
        EXPECT_EQ(u"", Str(t.ToString()));
        EXPECT_EQ(u"", Str(t.Format(u"%Y")));
        struct tm parts = {};
        // A value no conversion would produce, to show that a failed ConvertToTm leaves the
        // structure untouched.
        parts.tm_mday = 99;
        EXPECT_EQ(0, t.ConvertToTm(parts));
        EXPECT_EQ(99, parts.tm_mday);
    }
    EXPECT_EQ(9999, Xe_DateTime(3652424.99).GetYear());
}

TEST(DateTime, SplitFormBelowZero) {
    // -1.25 days is 18:00 of day -2: stored as the day toward zero and the time.
    const Xe_DateTime t(-1.25);
    EXPECT_EQ(-2.75, t.GetStoredValue());
    EXPECT_EQ(-1.25, t.ToDouble());
    EXPECT_EQ(-1, t.ToInteger());
    // -1.5 is stored as -2.5, which is greater than the -2.75 of t although the time is earlier.
    // Comparisons must therefore work on the ordinary numbers.
    EXPECT_TRUE(Xe_DateTime(-1.5) < t);
    EXPECT_TRUE(Xe_DateTime(-1.0) > t);
    // Crossing zero in either direction has to go through the ordinary number too; adding 1 to the
    // stored -1.5 would give -0.5.
    EXPECT_EQ(0.5, (Xe_DateTime(-0.5) + Xe_DateTimeSpan(1.0)).ToDouble());
    EXPECT_EQ(-0.5, (Xe_DateTime(0.5) - Xe_DateTimeSpan(1.0)).ToDouble());
    EXPECT_EQ(-1.5, (Xe_DateTime(0.5) - Xe_DateTimeSpan(1.0)).GetStoredValue());
    EXPECT_EQ(1.75, (Xe_DateTime(0.5) - t).GetTotalDays());
    Xe_DateTime u;
    // Takes the split form as it is, so -2.75 here means the same time as -1.25 in the
    // constructor.
    u.SetStoredValue(-2.75);
    EXPECT_TRUE(u == t);
    EXPECT_FALSE(Xe_DateTime(-1.75) == t);
}

TEST(DateTime, Arithmetic) {
    Xe_DateTime t = Date(2024, 1, 15);
    t += Xe_DateTimeSpan(1, 12, 0, 0);
    EXPECT_EQ(16, t.GetDay());
    EXPECT_EQ(12, t.GetHour());
    t -= Xe_DateTimeSpan(0.5);
    // Exact equality holds because halves of a day have an exact binary form.
    EXPECT_TRUE(t == Date(2024, 1, 16));
    EXPECT_EQ(31.0, (Date(2024, 2, 15) - Date(2024, 1, 15)).GetTotalDays());
    EXPECT_TRUE(Date(2024, 1, 15) < Date(2024, 1, 16));
    EXPECT_TRUE(Date(2024, 1, 15) <= Date(2024, 1, 15));
    EXPECT_TRUE(Date(2024, 1, 15) != Date(2024, 1, 16));
}

TEST(DateTime, ReadsDigits) {
    const struct {
        const char16_t* text;
        int result;
        double value;
    } cases[] = {
        {u"20240115", 1, 739265},
        {u"2024011512", 1, 739265.5},
        {u"202401151230", 1, 739265 + 750.0 / 1440},
        {u"20240115123456", 1, 739265 + 45296.0 / 86400},
        {u"2024", 1, 739251},   // month and day start at 1
        {u"202402", 1, 739282}, // 2024-02-01
        {u"12", 1, 0},          // too short for a year: year 0
        {u"", 1, 0},
        {u"20231301", 0, -7}, // invalid: the value stays
        {u"20230229", 0, -7},
    };
    for (const auto& c : cases) {
        // Starts from -7 so that a value left alone after a refused text differs from one reset to
        // 0.
        Xe_DateTime t(-7.0);
        EXPECT_EQ(c.result, t.SetDateTime(c.text));
        EXPECT_DOUBLE_EQ(c.value, t.ToDouble());
    }
    Xe_DateTime t(5.0);
    // A null text acts like an empty one: it succeeds and sets day 0.
    EXPECT_EQ(1, t.SetDateTime(static_cast<const WCHAR*>(nullptr)));
    EXPECT_EQ(0.0, t.ToDouble());
}

TEST(DateTime, DefaultText) {
    // The default text leaves out what carries nothing: at midnight the time is dropped, and on
    // 1900-01-01 the date is dropped, as that day stands for a time alone. With both at once the
    // date is written, so the text is not empty.
    EXPECT_EQ(u"20240115", Str(Xe_DateTime(739265.0).ToString()));
    EXPECT_EQ(u"20240115120000", Str(Xe_DateTime(739265.5).ToString()));
    EXPECT_EQ(u"123000", Str(Date(1900, 1, 1, 12, 30, 0).ToString()));
    EXPECT_EQ(u"19000101", Str(Date(1900, 1, 1).ToString()));
    EXPECT_EQ(u"00000101", Str(Xe_DateTime().ToString()));
    EXPECT_EQ(u"2024/01/15", Str(Date(2024, 1, 15).ToString(u"yyyy/MM/dd")));
}

TEST(DateTime, FromUnixTimeAsLocalTime) {
    EXPECT_EQ(719528.0, Xe_DateTime((int64_t)0).ToDouble());
    // 129600 seconds are one and a half days after 1970-01-01, day 719528. These checks expect
    // local time to equal UTC.
    EXPECT_EQ(719529.5, Xe_DateTime((int64_t)129600).ToDouble());
    EXPECT_EQ(0.0, Xe_DateTime((int64_t)-1).ToDouble());
    // The first second refused; the one before it, tested next, still lies in the year 3000.
    // Negative times and times from here on give day 0.
    EXPECT_EQ(0.0, Xe_DateTime((int64_t)32535216000LL).ToDouble());
    EXPECT_EQ(3000, Xe_DateTime((int64_t)32535215999LL).GetYear());
    // In POSIX zone texts the sign counts westward, so KST-9 lies nine hours ahead of UTC. The C
    // library picks up the changed variable when tzset is called.
    setenv("TZ", "KST-9", 1);
    tzset();
    Xe_DateTime t;
    t = (int64_t)0;
    EXPECT_EQ(9, t.GetHour());
    // The zone belongs to the whole process, so it is set to UTC again for later tests.
    setenv("TZ", "UTC", 1);
    tzset();
}

TEST(DateTime, NowComesFromTheLayersClock) {
    // 2024-01-15 12:00:00.999 UTC: whole seconds only.
    xeport::ClockPin(0, 1705320000999LL);
    EXPECT_EQ(739265.5, Xe_DateTime::GetTickCount().ToDouble());
    // 61 seconds lead to 12:01:01, so the minute becomes 1.
    xeport::ClockAdvance(61000);
    EXPECT_EQ(1, Xe_DateTime::GetTickCount().GetMinute());
    // Releases the clock, which later tests would otherwise find standing still.
    xeport::ClockUnpin();
}

TEST(DateTime, ConvertToTm) {
    const struct tm t = Parts(2024, 3, 5, 7, 8, 9);
    // struct tm counts years from 1900, and months and days of the year from 0: March 5 of a leap
    // year is 31 + 29 + 5 - 1 = 64. Its weekday starts at 0 for Sunday, one less than GetDayOfWeek
    // gives.
    EXPECT_EQ(124, t.tm_year);
    EXPECT_EQ(2, t.tm_mon);
    EXPECT_EQ(5, t.tm_mday);
    EXPECT_EQ(7, t.tm_hour);
    EXPECT_EQ(8, t.tm_min);
    EXPECT_EQ(9, t.tm_sec);
    EXPECT_EQ(2, t.tm_wday); // Tuesday
    EXPECT_EQ(64, t.tm_yday);
}

TEST(DateTimeSpan, Parts) {
    const Xe_DateTimeSpan s(1.5);
    EXPECT_EQ(1, s.GetDays());
    EXPECT_EQ(12, s.GetHours());
    // GetHours gives what is left beside the whole days, 12, while GetTotalHours covers the full
    // span, 36.
    EXPECT_EQ(36.0, s.GetTotalHours());
    EXPECT_EQ(2160.0, s.GetTotalMinutes());
    EXPECT_EQ(129600.0, s.GetTotalSeconds());
    const Xe_DateTimeSpan t(2, 3, 4, 5);
    EXPECT_EQ(2, t.GetDays());
    EXPECT_EQ(3, t.GetHours());
    EXPECT_EQ(4, t.GetMinutes());
    EXPECT_EQ(5, t.GetSeconds());
    // 0.999999 days is 23:59:59.91: every part is of the same whole seconds.
    const Xe_DateTimeSpan almost(0.999999);
    EXPECT_EQ(0, almost.GetDays());
    EXPECT_EQ(23, almost.GetHours());
    EXPECT_EQ(59, almost.GetMinutes());
    EXPECT_EQ(59, almost.GetSeconds());
    // Spans cut to whole seconds where date-times round: 86399.91 becomes 86399. The total in
    // hours is then cut as well, 86399 / 3600 giving 23 and not 23.99.
    EXPECT_EQ(23.0, almost.GetTotalHours());
    EXPECT_EQ(86399.0, almost.GetTotalSeconds());
}

TEST(DateTimeSpan, NegativeSpansMirrorPositiveOnes) {
    const Xe_DateTimeSpan s(-1.5);
    // Every part carries the sign. Rounding down instead would split -1.5 into -2 days and +12
    // hours.
    EXPECT_EQ(-1, s.GetDays());
    EXPECT_EQ(-12, s.GetHours());
    EXPECT_EQ(-36.0, s.GetTotalHours());
    const Xe_DateTimeSpan t = -Xe_DateTimeSpan(2, 3, 4, 5);
    EXPECT_EQ(-2, t.GetDays());
    EXPECT_EQ(-3, t.GetHours());
    EXPECT_EQ(-4, t.GetMinutes());
    EXPECT_EQ(-5, t.GetSeconds());
    // 2 * 86400 + 3 * 3600 + 4 * 60 + 5 = 183845, negated.
    EXPECT_EQ(-183845.0, t.GetTotalSeconds());
}

TEST(DateTimeSpan, ArithmeticAndOrder) {
    Xe_DateTimeSpan s(1.0);
    s += Xe_DateTimeSpan(0.5);
    s -= Xe_DateTimeSpan(0.25);
    EXPECT_EQ(1.25, (double)s);
    EXPECT_TRUE(Xe_DateTimeSpan(1.0) < s);
    EXPECT_TRUE(s == Xe_DateTimeSpan(1.25));
    EXPECT_EQ(2.5, (s + s).GetTotalDays());
    EXPECT_EQ(0.0, (s - s).GetTotalDays());
}

// ---- FormatString ---------------------------------------------------------------------

struct PatternCase {
    const char16_t* pattern;
    const char16_t* text;
};

// A null parts pointer asks for the empty template instead of a date. The index in the message
// tells which case failed.
void ExpectPatterns(const struct tm* parts, const PatternCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(cases[i].text, Str(Xe_DateTime::FormatString(parts, cases[i].pattern, nullptr)))
            << i;
}

TEST(FormatString, Fields) {
    WithLcid lcid(1033);
    const struct tm t = Parts(2024, 1, 5, 9, 7, 3);
    // A single letter pads with a blank to two places, a double one with a zero. A run longer than
    // the longest field leaves its surplus as text, so "yyyyy" is 2024 and a y. Quotes of both
    // kinds and the backslash protect letters; an open quote reaches to the end of the pattern,
    // and a backslash at the end writes nothing.
    const PatternCase cases[] = {
        {u"yyyy-MM-dd HH:mm:ss", u"2024-01-05 09:07:03"},
        {u"y/M/d H:m:s", u"24/ 1/ 5  9: 7: 3"},
        {u"yyy", u"2024"},
        {u"yyyyy", u"2024y"},
        {u"HHH", u"09H"},
        {u"MMMMM", u"JanuaryM"},
        {u"ddd dddd MMM MMMM", u"Fri Friday Jan January"},
        {u"'HH' \"mm\" \\s ss", u"HH mm s 03"},
        {u"hh tt a", u"09 AM AM"},
        {u"x HH 'open", u"x 09 open"},
        {u"HH\\", u"09"},
    };
    ExpectPatterns(&t, cases, std::size(cases));
}

TEST(FormatString, TwelveHourClock) {
    WithLcid lcid(1033);
    struct tm t = Parts(2024, 1, 15, 12, 0, 0);
    // The twelve-hour field is the hour modulo 12, so noon is 0 PM and midnight 00 AM; 12 does not
    // appear.
    EXPECT_EQ(u" 0 PM", Str(Xe_DateTime::FormatString(&t, u"h tt", nullptr)));
    t = Parts(2024, 1, 15, 0, 0, 0);
    EXPECT_EQ(u"00 AM", Str(Xe_DateTime::FormatString(&t, u"hh tt", nullptr)));
    t = Parts(2024, 1, 15, 23, 0, 0);
    EXPECT_EQ(u"11", Str(Xe_DateTime::FormatString(&t, u"hh", nullptr)));
}

TEST(FormatString, TemplateWithoutParts) {
    WithLcid lcid(1033);
    // Without parts each field becomes underscores in the width it would take, such as an input
    // mask needs. A single M or d is two places wide, and names have a fixed width per locale:
    // seven for the month and six for the weekday here.
    const PatternCase cases[] = {
        {u"HH:mm", u"__:__"},
        {u"yyyy-MM-dd", u"____-__-__"},
        {u"yy MMM MMMM", u"__ ___ _______"},
        {u"ddd dddd tt", u"___ ______ __"},
        {u"", u""},
        {u"d", u"__/__/____"}, // the short date pattern M/d/yyyy
    };
    ExpectPatterns(nullptr, cases, std::size(cases));
    EXPECT_EQ(u"", Str(Xe_DateTime::FormatString(nullptr, nullptr, nullptr)));
}

TEST(FormatString, StandardPatternsOf1033) {
    WithLcid lcid(1033);
    const struct tm t = Parts(2024, 1, 15, 13, 5, 7);
    // A pattern of one letter selects a standard pattern, and %t or %d does so inside a longer
    // one. A letter with no standard pattern writes nothing, hence the empty text for "H" alone.
    // The r and U patterns print the hour as given, without a shift to universal time.
    const PatternCase cases[] = {
        {u"d", u" 1/15/2024"},
        {u"D", u"Monday, January 15, 2024"},
        {u"f", u"Monday, January 15, 2024 01:05 PM"},
        {u"F", u"Monday, January 15, 2024 01:05:07 PM"},
        {u"g", u" 1/15/2024 13:05"},
        {u"G", u" 1/15/2024 13:05:07"},
        {u"m", u"January 15"},
        {u"r", u"Mon, 15 Jan 2024 13:05:07 GMT"},
        {u"s", u"2024-01-15 13:05:07"},
        {u"t", u"13:05"},
        {u"T", u"13:05:07"},
        {u"U", u"Monday, January 15, 2024 01:05:07 PM"},
        {u"y", u"January, 2024"},
        {u"H", u""},
        {u"[%t|%d]", u"[13:05| 1/15/2024]"},
        {u"%q-HH", u"-13"},
        {u"", u" 1/15/2024 13:05"},
    };
    ExpectPatterns(&t, cases, std::size(cases));
    const struct tm midnight = Parts(2024, 1, 15, 0, 0, 0);
    // A null pattern drops the time at midnight; the empty pattern above writes date and time for
    // 13:05.
    EXPECT_EQ(u" 1/15/2024", Str(Xe_DateTime::FormatString(&midnight, nullptr, nullptr)));
}

TEST(FormatString, StandardPatternsOf1042) {
    WithLcid lcid(1042);
    const struct tm t = Parts(2024, 1, 15, 13, 5, 7);
    const PatternCase cases[] = {
        {u"d", u"2024-01-15"},
        {u"D", u"2024년  1월 15일 월요일"},
        {u"g", u"2024-01-15 13:05"},
        {u"f", u"2024년  1월 15일 월요일 01:05 오후"},
        {u"tt hh:mm", u"오후 01:05"},
        {u"ddd MMM MMMM", u"월 1월 1월"},
        {u"m", u"1월 15"},
    };
    ExpectPatterns(&t, cases, std::size(cases));
    // Template widths follow the locale: the designator has two characters here and the short
    // weekday one, where 1033 uses three.
    EXPECT_EQ(u"____-__-__ __ _",
              Str(Xe_DateTime::FormatString(nullptr, u"yyyy-MM-dd tt ddd", nullptr)));
}

TEST(FormatString, OtherLocales) {
    const struct tm t = Parts(2024, 3, 5, 9, 0, 0);
    const struct {
        unsigned lcid;
        const char16_t* text;
    } cases[] = {
        {1041, u"2024年 3月 5日"}, {2052, u"2024年 3月 5日"},
        {1028, u"2024年 3月 5日"}, {1031, u"Dienstag,  5. März 2024"},
        {2057, u"05 March 2024"},  {9999, u"Tuesday, 05 March 2024"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so the LCID is put back before the next case sets its own.
        WithLcid lcid(c.lcid);
        EXPECT_EQ(c.text, Str(Xe_DateTime::FormatString(&t, u"D", nullptr))) << c.lcid;
    }
}

TEST(FormatString, FieldPositions) {
    WithLcid lcid(1033);
    const struct tm t = Parts(2024, 1, 15, 13, 5, 7);
    XE_DATETIME_FORMATINFO info;
    EXPECT_EQ(u"January 15, 2024 01:05 PM",
              Str(Xe_DateTime::FormatString(&t, u"MMMM dd, yyyy hh:mm tt", &info)));
    // Positions and lengths refer to the text produced, not to the pattern: "January" takes seven
    // places where MMMM has four, which puts the year at 7 + 1 + 2 + 2 = 12.
    EXPECT_EQ(12, info.nYearPos);
    EXPECT_EQ(4, info.nYearLen);
    EXPECT_EQ(0, info.nMonthPos);
    EXPECT_EQ(7, info.nMonthLen);
    // 1 marks a month written as a name and 0 one written as a number. For the hour, 2 marks the h
    // field and 1 the H field.
    EXPECT_EQ(1, info.nMonthKind);
    EXPECT_EQ(8, info.nDayPos);
    EXPECT_EQ(17, info.nHourPos);
    EXPECT_EQ(2, info.nHourKind);
    EXPECT_EQ(20, info.nMinutePos);
    EXPECT_EQ(-1, info.nSecondPos);
    EXPECT_EQ(23, info.nAmPmPos);
    EXPECT_EQ(2, info.nAmPmLen);
    EXPECT_EQ(1, info.nPM);

    // A number field sets the month; a later name does not move it. An H field
    // comes first, so a later h does not take the hour.
    Xe_DateTime::FormatString(&t, u"yy MM MMM HH hh ss", &info);
    // The text is "24 01 Jan 13 01 07", so the number month stands at 3, the H hour at 10 and the
    // seconds at 16.
    EXPECT_EQ(0, info.nYearPos);
    EXPECT_EQ(2, info.nYearLen);
    EXPECT_EQ(3, info.nMonthPos);
    EXPECT_EQ(2, info.nMonthLen);
    EXPECT_EQ(0, info.nMonthKind);
    EXPECT_EQ(10, info.nHourPos);
    EXPECT_EQ(1, info.nHourKind);
    EXPECT_EQ(16, info.nSecondPos);
    // Taken from the hour of the parts, so it is set although the pattern has no tt.
    EXPECT_EQ(1, info.nPM);
    EXPECT_EQ(-1, info.nAmPmPos);

    // Initial values where no field stands; no PM without parts.
    Xe_DateTime::FormatString(nullptr, u"tt '-'", &info);
    // Only the tt field is reported, at 0 with length 2. The structure still held the previous
    // results, so the comparison also shows that each call resets it.
    const XE_DATETIME_FORMATINFO expected = {-1, 0, -1, 0, -1, -1, -1, -1, -1, -1, 0, 2, 0};
    EXPECT_EQ(0, std::memcmp(&expected, &info, sizeof info));
}

TEST(FormatString, EmptyDesignator) {
    // de-DE has no AM/PM texts: the field writes nothing, yet its place is known.
    WithLcid lcid(1031);
    const struct tm t = Parts(2024, 1, 15, 13, 5, 7);
    XE_DATETIME_FORMATINFO info;
    EXPECT_EQ(u"13 ", Str(Xe_DateTime::FormatString(&t, u"HH tt", &info)));
    // The place is the end of the text, 3, with length 0; the PM flag still tells the half of the
    // day.
    EXPECT_EQ(3, info.nAmPmPos);
    EXPECT_EQ(0, info.nAmPmLen);
    EXPECT_EQ(1, info.nPM);
    EXPECT_EQ(u"", Str(Xe_DateTime::FormatString(nullptr, u"tt", nullptr)));
}

TEST(FormatString, CutsAtTheWorkingArea) {
    WithLcid lcid(1033);
    const struct tm t = Parts(2024, 1, 15, 13, 5, 7);
    const std::u16string longText(200, u'x');
    // The result holds at most 127 characters and is cut there without an error.
    EXPECT_EQ(127, Xe_DateTime::FormatString(&t, longText.c_str(), nullptr).GetLength());
    // A field that does not fit is not reported.
    XE_DATETIME_FORMATINFO info;
    // 126 characters leave room for one more, and the year needs four. The text still fills up to
    // 127, but the year's position stays at -1.
    const std::u16string pattern = std::u16string(126, u'x') + u"yyyy";
    EXPECT_EQ(127, Xe_DateTime::FormatString(&t, pattern.c_str(), &info).GetLength());
    EXPECT_EQ(-1, info.nYearPos);
}

TEST(FormatString, OddPartsStayInBounds) {
    WithLcid lcid(1033);
    struct tm t = {};
    // Adding 1900 exceeds a 32-bit int, so the year must be computed in a wider type to print
    // 2147485547.
    t.tm_year = 2147483647;
    // Month 40 and weekday 9 lie outside the name tables; the name fields fall back to template
    // underscores instead of reading past the tables. The number field still prints 40 + 1.
    t.tm_mon = 40;
    t.tm_mday = -3;
    t.tm_wday = 9;
    t.tm_hour = -5;
    EXPECT_EQ(u"2147485547 47 41 __ ___ _______ ______ -5 AM",
              Str(Xe_DateTime::FormatString(&t, u"yyyy yy MM dd MMM MMMM dddd HH tt", nullptr)));
}

// ---- Format ---------------------------------------------------------------------------

class FormatTest : public ::testing::Test {
protected:
    void UseLang(const char* lang) {
        setenv("LANG", lang, 1);
        // Changing the variable is not enough; the layer has to be told to read the locale again.
        xeport::ReloadSystemLocale();
    }
    // Runs after each test, failed ones included, so a language set here does not leak into
    // others.
    void TearDown() override { UseLang("C"); }
};

TEST_F(FormatTest, Conversions) {
    UseLang("en_US.UTF-8");
    const Xe_DateTime t = Date(2024, 1, 5, 13, 7, 3);
    // January 5, 2024 is a Friday in a year that began on a Monday. Weeks from Monday (%W) are
    // thus at 01, while weeks from Sunday (%U) stay at 00 until January 7. The # flag drops
    // leading zeros from numbers and turns %x into the long date. An unknown conversion and a lone
    // % write nothing.
    const PatternCase cases[] = {
        {u"%Y-%m-%d %H:%M:%S", u"2024-01-05 13:07:03"},
        {u"%a %A %b %B %h", u"Fri Friday Jan January Jan"},
        {u"%I %p %j %w %u %y %C", u"01 PM 005 5 5 24 20"},
        {u"%#d %#m %#H %e", u"5 1 13  5"},
        {u"%D %F %R %T", u"01/05/24 2024-01-05 13:07 13:07:03"},
        {u"%r", u"01:07:03 PM"},
        {u"%x|%#x|%X", u"1/5/2024|Friday, January 5, 2024|1:07:03 PM"},
        {u"%c", u"1/5/2024 1:07:03 PM"},
        {u"%U %W", u"00 01"},
        {u"100%%%n%t", u"100%\n\t"},
        {u"%Q", u""},
        {u"%", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, Str(t.Format(c.pattern))) << (int)(&c - cases);
}

TEST_F(FormatTest, NamesOfTheUsersLanguage) {
    // Format follows the user's language, set here through LANG, where the FormatString tests set
    // the process LCID.
    UseLang("ko_KR.UTF-8");
    const Xe_DateTime t = Date(2024, 1, 15, 9, 0, 0);
    EXPECT_EQ(u"월요일 1월 오전", Str(t.Format(u"%A %B %p")));
    EXPECT_EQ(u"2024-01-15 오전 9:00:00", Str(t.Format(u"%c")));
}

TEST_F(FormatTest, DefaultPatternsAndLimit) {
    // Leaves out midnight and the date 1900-01-01 as ToString does, but writes the time with
    // colons and a blank before it.
    EXPECT_EQ(u"20240115", Str(Date(2024, 1, 15).Format()));
    EXPECT_EQ(u"12:30:00", Str(Date(1900, 1, 1, 12, 30, 0).Format()));
    EXPECT_EQ(u"20240115 12:30:00", Str(Date(2024, 1, 15, 12, 30, 0).Format()));
    const std::u16string longText(128, u'x');
    // One character over the limit gives an empty text, not a shortened one as in FormatString.
    // Skipping the first character leaves 127, which just fits.
    EXPECT_EQ(u"", Str(Date(2024, 1, 15).Format(longText.c_str())));
    EXPECT_EQ(127, Date(2024, 1, 15).Format(longText.c_str() + 1).GetLength());
}

} // namespace
