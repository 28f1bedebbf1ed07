// Locale information, currency, date and time formats from the layer's table.
#include <xeport/lasterror.h>
#include <xeport/locale.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// The returned length includes the closing zero, hence n - 1. An empty value gives n = 1 and an
// empty string, so it stays distinct from a failure, which gives "<error>".
std::u16string Info(LCID lcid, LCTYPE type) {
    WCHAR buffer[128];
    const int n = GetLocaleInfoW(lcid, type, buffer, 128);
    return n > 0 ? std::u16string(buffer, (size_t)n - 1) : u"<error>";
}

// A null format means the conventions of the locale; otherwise those of the structure are used.
std::u16string Currency(LCID lcid, const char16_t* value, const CURRENCYFMTW* format = nullptr) {
    WCHAR buffer[64];
    const int n = GetCurrencyFormatW(lcid, 0, value, format, buffer, 64);
    return n > 0 ? std::u16string(buffer, (size_t)n - 1) : u"<error>";
}

// The day of the week stays 0. The date tests expect the right weekday all the same, so the
// formatter has to work it out from the date.
SYSTEMTIME Time(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME st = {};
    st.wYear = (WORD)y;
    st.wMonth = (WORD)mo;
    st.wDay = (WORD)d;
    st.wHour = (WORD)h;
    st.wMinute = (WORD)mi;
    st.wSecond = (WORD)s;
    return st;
}

TEST(LocaleInfo, PatternsAndNamesOf1033And1042) {
    EXPECT_EQ(u"M/d/yyyy", Info(1033, LOCALE_SSHORTDATE));
    EXPECT_EQ(u"dddd, MMMM d, yyyy", Info(1033, LOCALE_SLONGDATE));
    EXPECT_EQ(u"AM", Info(1033, LOCALE_S1159));
    // Days are numbered from Monday, so name 7 is Sunday.
    EXPECT_EQ(u"Sunday", Info(1033, LOCALE_SDAYNAME7));
    EXPECT_EQ(u"Mon", Info(1033, LOCALE_SABBREVDAYNAME1));
    EXPECT_EQ(u"December", Info(1033, LOCALE_SMONTHNAME12));
    EXPECT_EQ(u"$", Info(1033, LOCALE_SCURRENCY));
    EXPECT_EQ(u"English", Info(1033, LOCALE_SENGLANGUAGE));
    EXPECT_EQ(u"yyyy-MM-dd", Info(1042, LOCALE_SSHORTDATE));
    EXPECT_EQ(u"yyyy'년' M'월' d'일' dddd", Info(1042, LOCALE_SLONGDATE));
    EXPECT_EQ(u"오후", Info(1042, LOCALE_S2359));
    EXPECT_EQ(u"일요일", Info(1042, LOCALE_SDAYNAME7));
    EXPECT_EQ(u"12월", Info(1042, LOCALE_SABBREVMONTHNAME12));
    EXPECT_EQ(u"Korean", Info(1042, LOCALE_SENGLANGUAGE));
    EXPECT_EQ(u"0", Info(1042, LOCALE_ICURRDIGITS));
    EXPECT_EQ(u"0412", Info(1042, LOCALE_ILANGUAGE));
    // A thirteenth month is a valid question with an empty answer, not an error.
    EXPECT_EQ(u"", Info(1042, LOCALE_SMONTHNAME13));
}

TEST(LocaleInfo, EveryTableLocaleAnswers) {
    for (LCID lcid : {1033u, 1042u, 1041u, 2052u, 1028u, 3076u, 1031u, 1036u, 1040u, 1034u, 1046u,
                      1049u, 2057u}) {
        EXPECT_TRUE(xeport::LocaleHasTable(lcid)) << lcid;
        // The loop relies on the day and month name constants being consecutive, full and short
        // forms together.
        for (LCTYPE t = LOCALE_SDAYNAME1; t <= LOCALE_SABBREVMONTHNAME12; ++t)
            EXPECT_NE(u"", Info(lcid, t)) << lcid << " " << t;
        EXPECT_NE(u"", Info(lcid, LOCALE_SSHORTDATE));
        EXPECT_NE(u"", Info(lcid, LOCALE_SCURRENCY));
    }
}

TEST(LocaleInfo, FallbackAndDefaults) {
    EXPECT_FALSE(xeport::LocaleHasTable(9999));
    // An unknown locale does not fail but answers with the invariant pattern, which differs from
    // the "M/d/yyyy" of 1033.
    EXPECT_EQ(u"MM/dd/yyyy", Info(9999, LOCALE_SSHORTDATE));
    EXPECT_EQ(u"Invariant Language", Info(LOCALE_INVARIANT, LOCALE_SENGLANGUAGE));
    // The sort bits do not matter.
    EXPECT_EQ(u"yyyy-MM-dd", Info(0x10412, LOCALE_SSHORTDATE));

    setenv("LANG", "ko_KR.UTF-8", 1);
    // The locale must be reloaded after LANG changes for the default locales to follow it.
    xeport::ReloadSystemLocale();
    EXPECT_EQ(u"yyyy-MM-dd", Info(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE));
    EXPECT_EQ(u"Korean", Info(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGLANGUAGE));
    setenv("LANG", "C", 1);
    xeport::ReloadSystemLocale();
    EXPECT_EQ(u"English", Info(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE));
}

TEST(LocaleInfo, SizesNumbersAndErrors) {
    // A null buffer of size 0 asks for the length: the 8 characters of "M/d/yyyy" and the closing
    // zero.
    EXPECT_EQ(9, GetLocaleInfoW(1033, LOCALE_SSHORTDATE, nullptr, 0));
    WCHAR small[4];
    SetLastError(0);
    EXPECT_EQ(0, GetLocaleInfoW(1033, LOCALE_SSHORTDATE, small, 4));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    // The type is checked before the size: the buffer is as small as before, but the error is now
    // about the flags.
    EXPECT_EQ(0, GetLocaleInfoW(1033, 0x7777, small, 4));
    EXPECT_EQ((DWORD)ERROR_INVALID_FLAGS, GetLastError());
    DWORD digits = 0;
    // The number is written as a DWORD into the text buffer, so the size of 2 counts the two
    // 16-bit units it fills.
    EXPECT_EQ(2, GetLocaleInfoW(1031, LOCALE_ICURRENCY | LOCALE_RETURN_NUMBER,
                                reinterpret_cast<LPWSTR>(&digits), 2));
    EXPECT_EQ(3u, digits);
    // A currency symbol is not a number, so asking for it as one is refused.
    EXPECT_EQ(0, GetLocaleInfoW(1031, LOCALE_SCURRENCY | LOCALE_RETURN_NUMBER,
                                reinterpret_cast<LPWSTR>(&digits), 2));
    EXPECT_EQ(u"€", Info(1031, LOCALE_SCURRENCY | LOCALE_NOUSEROVERRIDE));
}

TEST(CurrencyFormat, Locales) {
    // Besides the patterns, the rows check rounding. A half goes up (0.005 gives 0.01), a carry
    // can open a new group (999.995 gives 1,000.00), and a negative amount that rounds to zero
    // loses its sign. 1042 has no decimals, so 1234.5 becomes 1,235.
    const struct {
        LCID lcid;
        const char16_t* value;
        const char16_t* text;
    } cases[] = {
        {1033, u"1234.5", u"$1,234.50"},
        {1033, u"-1234.5", u"($1,234.50)"},
        {1033, u"0.005", u"$0.01"},
        {1033, u"-0.004", u"$0.00"},
        {1033, u"999.995", u"$1,000.00"},
        {1033, u"-.5", u"($0.50)"},
        {1033, u"1234567890123", u"$1,234,567,890,123.00"},
        {1042, u"1234.5", u"₩1,235"},
        {1042, u"-1234.4", u"-₩1,234"},
        {1041, u"99.5", u"¥100"},
        {2052, u"-3", u"¥-3.00"},
        {1028, u"-3", u"-NT$3.00"},
        {1031, u"-1234.5", u"-1.234,50 €"},
        {1036, u"1234567.891", u"1\u00a0234\u00a0567,89 €"},
        {1040, u"-7", u"-€ 7,00"},
        {1046, u"7", u"R$ 7,00"},
        {2057, u"-7", u"-£7.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, Currency(c.lcid, c.value)) << c.lcid;
}

TEST(CurrencyFormat, OverridesAndErrors) {
    WCHAR dot[] = u".", comma[] = u",", symbol[] = u"Rs";
    // In order: 2 decimals, a leading zero, grouping 32, the separators, negative order 1,
    // positive order 2 and the symbol. Grouping 32 means three digits next to the decimal point
    // and then twos, so 12345678 becomes 1,23,45,678.
    CURRENCYFMTW f = {2, 1, 32, dot, comma, 1, 2, symbol};
    EXPECT_EQ(u"Rs 1,23,45,678.00", Currency(1033, u"12345678", &f));
    EXPECT_EQ(u"-Rs1,000.10", Currency(1033, u"-1000.1", &f));
    // Grouping 0 sets no separators. Without decimals or a leading zero, 0.2 rounds to a 0 that is
    // then left out, so just the symbol and its blank remain.
    f.Grouping = 0;
    f.NumDigits = 0;
    f.LeadingZero = 0;
    EXPECT_EQ(u"Rs 12345678", Currency(1033, u"12345678", &f));
    EXPECT_EQ(u"Rs ", Currency(1033, u"0.2", &f));
    // The negative orders end at 15, so 16 is refused.
    f.NegativeOrder = 16;
    EXPECT_EQ(u"<error>", Currency(1033, u"-1", &f));
    // The value must be plain digits with at most one leading minus and one point. Blanks, a plus
    // sign, an exponent or a missing digit make the call fail.
    for (const char16_t* bad : {u"", u"-", u"12a", u"1.2.3", u" 1", u"+1", u"1e5"}) {
        // Cleared so that the error of the case before cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(u"<error>", Currency(1033, bad));
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    }
    EXPECT_EQ(0, GetCurrencyFormatW(1033, 0, nullptr, nullptr, nullptr, 0));
    // "$1,234.50" has 9 characters and needs 10 with the closing zero. The buffer of 9 below is
    // therefore one short and must be refused, not filled without its end.
    EXPECT_EQ(10, GetCurrencyFormatW(1033, 0, u"1234.5", nullptr, nullptr, 0));
    WCHAR small[9];
    EXPECT_EQ(0, GetCurrencyFormatW(1033, 0, u"1234.5", nullptr, small, 9));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
}

// With no pattern the flags choose one of the locale's own; a pattern of the caller goes with
// flags of 0.
std::u16string DateText(LCID lcid, DWORD flags, const SYSTEMTIME& st, const char16_t* f = nullptr) {
    WCHAR buffer[128];
    const int n = GetDateFormatW(lcid, flags, &st, f, buffer, 128);
    return n > 0 ? std::u16string(buffer, (size_t)n - 1) : u"<error>";
}

std::u16string TimeText(LCID lcid, const SYSTEMTIME& st, const char16_t* f = nullptr) {
    WCHAR buffer[128];
    const int n = GetTimeFormatW(lcid, 0, &st, f, buffer, 128);
    return n > 0 ? std::u16string(buffer, (size_t)n - 1) : u"<error>";
}

TEST(DateFormat, LocalePatterns) {
    const SYSTEMTIME st = Time(2024, 1, 5, 13, 7, 3);
    EXPECT_EQ(u"1/5/2024", DateText(1033, DATE_SHORTDATE, st));
    EXPECT_EQ(u"Friday, January 5, 2024", DateText(1033, DATE_LONGDATE, st));
    // Flags of 0 mean the short date.
    EXPECT_EQ(u"2024-01-05", DateText(1042, 0, st));
    EXPECT_EQ(u"2024년 1월 5일 금요일", DateText(1042, DATE_LONGDATE, st));
    EXPECT_EQ(u"Freitag, 5. Januar 2024", DateText(1031, DATE_LONGDATE, st));
    EXPECT_EQ(u"viernes, 5 de enero de 2024", DateText(1034, DATE_LONGDATE, st));
    EXPECT_EQ(u"1:07:03 PM", TimeText(1033, st));
    EXPECT_EQ(u"오후 1:07:03", TimeText(1042, st));
    EXPECT_EQ(u"13:07:03", TimeText(1031, st));
    // Midnight is 12 on the twelve-hour clock, not 0.
    EXPECT_EQ(u"上午 12:00:00", TimeText(1028, Time(2024, 1, 5, 0, 0, 0)));
}

TEST(DateFormat, PatternsAndErrors) {
    const SYSTEMTIME st = Time(2009, 2, 3, 4, 5, 6);
    // The number of equal letters chooses the form: one gives the bare number, two add a zero, and
    // for days and months three and four give the short and the full name.
    EXPECT_EQ(u"9 09 2009 2 02 Feb February 3 03 Tue Tuesday",
              DateText(1033, 0, st, u"y yy yyyy M MM MMM MMMM d dd ddd dddd"));
    // Quoted text is taken as it stands, and a doubled quote inside it gives one quote. Time
    // letters mean nothing to the date formatter and pass through, as yyyy does in the time
    // pattern below.
    EXPECT_EQ(u"it's hh 2009", DateText(1033, 0, st, u"'it''s' hh yyyy"));
    EXPECT_EQ(u"4 04 4 04 5 05 6 06 A AM yyyy",
              TimeText(1033, st, u"h hh H HH m mm s ss t tt yyyy"));
    // 2023 is not a leap year, so the date is refused and not moved to 1 March.
    EXPECT_EQ(u"<error>", DateText(1033, 0, Time(2023, 2, 29, 0, 0, 0)));
    EXPECT_EQ(u"<error>", DateText(1033, DATE_SHORTDATE | DATE_LONGDATE, st));
    // A flag that names a pattern and a pattern of the caller exclude each other.
    EXPECT_EQ(u"<error>", DateText(1033, DATE_SHORTDATE, st, u"yyyy"));
    EXPECT_EQ(u"<error>", TimeText(1033, Time(2024, 1, 1, 24, 0, 0)));
    // Year 0 is accepted by the formatter, and yyyy still fills four places.
    EXPECT_EQ(u"0000", DateText(1033, 0, Time(0, 1, 1, 0, 0, 0), u"yyyy"));
}

} // namespace

namespace {

std::u16string Number(LCID lcid, const char16_t* value, const NUMBERFMTW* format = nullptr) {
    WCHAR buffer[64];
    const int n = GetNumberFormatW(lcid, 0, value, format, buffer, 64);
    return n > 0 ? std::u16string(buffer, (size_t)n - 1) : u"<error>";
}

// Asks for the length first and then maps into a buffer of just that size. The text is passed by
// length, so no closing zero is counted, and both calls must agree on the length.
std::u16string Width(DWORD flags, const std::u16string& text) {
    const int need = LCMapStringW(1041, flags, text.data(), (int)text.size(), nullptr, 0);
    if (need <= 0) return u"<error>";
    std::u16string out((size_t)need, u'\0');
    return LCMapStringW(1041, flags, text.data(), (int)text.size(), out.data(), need) == need
               ? out
               : u"<error>";
}

} // namespace

TEST(NumberFormat, LocalesGroupingAndNegativeOrders) {
    EXPECT_EQ(u"1,234,567.89", Number(1033, u"1234567.891"));
    EXPECT_EQ(u"-1.234,50", Number(1031, u"-1234.5"));
    // Rounding to two decimals leaves zero, and the minus sign goes with it.
    EXPECT_EQ(u"0.00", Number(1033, u"-0.001"));
    WCHAR dot[] = u".", comma[] = u",";
    // In order: 1 decimal, no leading zero, grouping 30, the separators and negative order 0,
    // which puts parentheses round the number.
    NUMBERFMTW f = {1, 0, 30, dot, comma, 0};
    // A grouping number ending in 0 groups once, then no more.
    EXPECT_EQ(u"1234,567.9", Number(1033, u"1234567.89", &f));
    // Without a final 0 the last size repeats: three digits, then twos up to the front.
    f.Grouping = 32;
    EXPECT_EQ(u"12,34,567.9", Number(1033, u"1234567.89", &f));
    f.Grouping = 3;
    EXPECT_EQ(u"(1,234,567.9)", Number(1033, u"-1234567.89", &f));
    // 0.49 rounds to 0.5, and the zero in front is left out as the structure asks.
    EXPECT_EQ(u".5", Number(1033, u"0.49", &f));
    // The position in the array is the NegativeOrder value; 5, the first value past its end, is
    // refused below.
    const char16_t* orders[5] = {u"(1.0)", u"-1.0", u"- 1.0", u"1.0-", u"1.0 -"};
    for (UINT o = 0; o < 5; ++o) {
        f.NegativeOrder = o;
        EXPECT_EQ(orders[o], Number(1033, u"-1", &f));
    }
    f.NegativeOrder = 5;
    EXPECT_EQ(u"<error>", Number(1033, u"-1", &f));
    // The input takes a point as its decimal mark in whatever locale, and no separators.
    EXPECT_EQ(u"<error>", Number(1033, u"1,5"));
    // The currency format's grouping follows the same rule.
    WCHAR symbol[] = u"$";
    CURRENCYFMTW c = {0, 1, 30, dot, comma, 1, 0, symbol};
    EXPECT_EQ(u"$1234,567", Currency(1033, u"1234567", &c));
}

// The whole-part grouping on its own: the rule GetNumberFormatW follows, applied to
// the digits as given (a number formatter that keeps leading zeros relies on it).
TEST(NumberFormat, GroupDigitsAlone) {
    // The decimal digits of the grouping are group sizes, counted from the right end of the
    // number. 320 takes 3, then 2, and its 0 leaves the rest whole: 1234,56,789. An empty
    // separator or an empty number is not an error.
    struct Case {
        const char16_t* digits;
        UINT grouping;
        const char16_t* separator;
        const char16_t* grouped;
    } cases[] = {
        {u"123456789", 3, u",", u"123,456,789"},
        {u"123456789", 32, u",", u"12,34,56,789"},
        {u"123456789", 30, u",", u"123456,789"},
        {u"123456789", 320, u",", u"1234,56,789"},
        {u"123456789", 2, u".", u"1.23.45.67.89"},
        {u"123456789", 0, u",", u"123456789"},
        {u"0012", 3, u",", u"0,012"},
        {u"123", 3, u",", u"123"},
        {u"1234", 3, u"\u00a0", u"1\u00a0234"},
        {u"", 3, u",", u""},
        {u"1234", 3, u"", u"1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.grouped, xeport::GroupNumberDigits(c.digits, c.grouping, c.separator))
            << "grouping " << c.grouping;
}

TEST(WidthMapping, BothWaysAndErrors) {
    EXPECT_EQ(u"\uff21\uff5a\u3000\uff10\uffe5", Width(LCMAP_FULLWIDTH, u"Az 0\u00a5"));
    EXPECT_EQ(u"Az 0\u00a5", Width(LCMAP_HALFWIDTH, u"\uff21\uff5a\u3000\uff10\uffe5"));
    // Voiced and semi-voiced marks join going full, split going half.
    EXPECT_EQ(u"\u30ac\u30d1\u30f4\u30d0\u309b", Width(LCMAP_FULLWIDTH, u"\uff76\uff9e\uff8a\uff9f\uff73\uff9e\uff8a\uff9e\uff9e"));
    // One voiced kana becomes a base and a separate mark, so three characters grow to six. The
    // result can be longer than the input, which is why Width asks for the size.
    EXPECT_EQ(u"\uff76\uff9e\uff8a\uff9f\uff73\uff9e", Width(LCMAP_HALFWIDTH, u"\u30ac\u30d1\u30f4"));
    // Kana without a voiced form keeps the mark apart; hiragana has no half width.
    EXPECT_EQ(u"\u30a2\u309b\u3042", Width(LCMAP_FULLWIDTH, u"\uff71\uff9e\u3042"));
    // A character with no narrow form is passed through unchanged, not dropped.
    EXPECT_EQ(u"\u3042", Width(LCMAP_HALFWIDTH, u"\u3042"));
    EXPECT_EQ(u"\u3131\u3164\u3163", Width(LCMAP_FULLWIDTH, u"\uffa1\uffa0\uffdc"));
    EXPECT_EQ(u"\uffa1\uffa0\uffdc", Width(LCMAP_HALFWIDTH, u"\u3131\u3164\u3163"));

    WCHAR out[4];
    SetLastError(0);
    // Just one of the two directions must be given: none and both are refused alike.
    EXPECT_EQ(0, LCMapStringW(1041, 0, u"a", 1, out, 4));
    EXPECT_EQ((DWORD)ERROR_INVALID_FLAGS, GetLastError());
    EXPECT_EQ(0, LCMapStringW(1041, LCMAP_FULLWIDTH | LCMAP_HALFWIDTH, u"a", 1, out, 4));
    // Two voiced kana need four places and the buffer is said to have three, so the call fails.
    EXPECT_EQ(0, LCMapStringW(1041, LCMAP_HALFWIDTH, u"\u30ac\u30ac", 2, out, 3));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    // A length of -1 means the text runs to its closing zero, which is then mapped and counted
    // too: 2 for one letter.
    EXPECT_EQ(2, LCMapStringW(1041, LCMAP_FULLWIDTH, u"a", -1, out, 4));
    EXPECT_EQ(u'\uff41', out[0]);
    EXPECT_EQ(u'\0', out[1]);
}

// Some languages use another form of the month's name after a day number. The formatter has to
// look at what stands before MMMM in the pattern, not just at the month.
TEST(LocaleInfo, MonthNamesFollowingADayTakeTheFormOfThatContext) {
    const SYSTEMTIME march5 = Time(2024, 3, 5, 0, 0, 0);
    EXPECT_EQ(u"5 марта 2024 г.", DateText(1049, DATE_LONGDATE, march5));
    EXPECT_EQ(u"05 марта", DateText(1049, 0, march5, u"dd MMMM"));
    // A month alone, or before its day, keeps the name of the table.
    EXPECT_EQ(u"Март 2024", DateText(1049, 0, march5, u"MMMM yyyy"));
    EXPECT_EQ(u"Март 5", DateText(1049, 0, march5, u"MMMM d"));
    // Month constants are consecutive, so the first plus 2 is March. The flag asks for the form
    // used after a day.
    EXPECT_EQ(u"марта", Info(1049, (LOCALE_SMONTHNAME1 + 2) | LOCALE_RETURN_GENITIVE_NAMES));
    EXPECT_EQ(u"Март", Info(1049, (LOCALE_SMONTHNAME1 + 2)));
    // Languages without such a form are unchanged.
    EXPECT_EQ(u"Tuesday, March 5, 2024", DateText(1033, DATE_LONGDATE, march5));
    // Where a language has no such form the flag gives the normal name, not an error or an empty
    // text.
    EXPECT_EQ(u"March", Info(1033, (LOCALE_SMONTHNAME1 + 2) | LOCALE_RETURN_GENITIVE_NAMES));
    EXPECT_EQ(u"5. März 2024", DateText(1031, 0, march5, u"d. MMMM yyyy"));
    // And so for a locale from ICU's data.
    EXPECT_EQ(u"5 marca 2024", DateText(1045, DATE_LONGDATE, march5));
    EXPECT_EQ(u"marzec 2024", DateText(1045, 0, march5, u"MMMM yyyy"));
}

TEST(LocaleInfo, LocalesOfTheSystemsTablesAnswerFromIcu) {
    // The rows cover code pages and separators of locales beyond those listed in
    // EveryTableLocaleAnswers. A null thousands separator skips that one check.
    const struct {
        LCID lcid;
        const char16_t* codePage;
        const char16_t* decimal;
        const char16_t* thousand; // null: not checked
    } cases[] = {
        {1045, u"1250", u",", u"\u00a0"}, {1029, u"1250", u",", u"\u00a0"},
        {1055, u"1254", u",", u"."},      {1054, u"874", u".", u","},
        {1037, u"1255", u".", u","},      {5121, u"1256", u",", u"."},
        {1066, u"1258", u",", u"."},      {1058, u"1251", u",", u"\u00a0"},
        {1032, u"1253", u",", u"."},      {2087, u"1257", u",", u"\u00a0"},
        {1063, u"1257", u",", u"\u00a0"}, {1091, u"1254", u",", u"\u00a0"},
        {1053, u"1252", u",", u"\u00a0"}, {3084, u"1252", u",", u"\u00a0"},
        {11274, u"1252", u",", u"."},     {3081, u"1252", u".", u","},
        {2070, u"1252", u",", u"\u00a0"}, {1043, u"1252", u",", u"."},
        {3098, u"1251", u",", u"."},      {2055, u"1252", u".", nullptr},
    };
    for (const auto& c : cases) {
        // Adds the locale to each failure message, as the checks below do not print it themselves.
        SCOPED_TRACE(c.lcid);
        EXPECT_TRUE(xeport::LocaleHasTable(c.lcid));
        EXPECT_EQ(c.codePage, Info(c.lcid, LOCALE_IDEFAULTANSICODEPAGE));
        EXPECT_EQ(c.decimal, Info(c.lcid, LOCALE_SDECIMAL));
        if (c.thousand) {
            EXPECT_EQ(c.thousand, Info(c.lcid, LOCALE_STHOUSAND));
        }
        // As text, "3;0" means groups of three repeated to the front, which is what 3 means as a
        // number in the format structures. In the number 30 the final 0 does the opposite and
        // stops the grouping.
        EXPECT_EQ(u"3;0", Info(c.lcid, LOCALE_SGROUPING));
        for (LCTYPE t = LOCALE_SDAYNAME1; t <= LOCALE_SABBREVMONTHNAME12; ++t)
            EXPECT_NE(u"", Info(c.lcid, t)) << t;
    }
    EXPECT_EQ(u"pl-PL", Info(1045, LOCALE_SNAME));
    EXPECT_EQ(u"Polish", Info(1045, LOCALE_SENGLANGUAGE));
    EXPECT_EQ(u"Polish (Poland)", Info(1045, LOCALE_SLANGUAGE));
    // Days count from 0 for Monday, so 6 is Sunday.
    EXPECT_EQ(u"0", Info(1045, LOCALE_IFIRSTDAYOFWEEK));
    EXPECT_EQ(u"6", Info(4105, LOCALE_IFIRSTDAYOFWEEK));

    // Numbers, amounts, dates and times in their conventions.
    EXPECT_EQ(u"1\u00a0234\u00a0567,89", Number(1045, u"1234567.891"));
    EXPECT_EQ(u"-1\u00a0234,50 zł", Currency(1045, u"-1234.5"));
    EXPECT_EQ(u"1\u00a0234,50 zł", Currency(1045, u"1234.5"));
    EXPECT_EQ(u"-₺1.234,50", Currency(1055, u"-1234.5"));
    // The minus stands between symbol and digits here, while 1055 above puts it in front of the
    // symbol: the order belongs to the locale, not to the currency.
    EXPECT_EQ(u"€ -1.234,50", Currency(1043, u"-1234.5"));
    EXPECT_EQ(u"€ 1.234,50", Currency(1043, u"1234.5"));
    EXPECT_EQ(u"-1\u00a0234,50 kr", Currency(1053, u"-1234.5"));
    EXPECT_EQ(u"-$ 1.234,50", Currency(11274, u"-1234.5"));
    const SYSTEMTIME march5 = Time(2024, 3, 5, 13, 5, 9);
    EXPECT_EQ(u"5.03.2024", DateText(1045, DATE_SHORTDATE, march5));
    EXPECT_EQ(u"5 มีนาคม 2024", DateText(1054, DATE_LONGDATE, march5));
    EXPECT_EQ(u"2024-03-05", DateText(1053, DATE_SHORTDATE, march5));
    EXPECT_EQ(u"13:05:09", TimeText(1045, march5));
    // Same time as in the row before, but on the twelve-hour clock and with this locale's own text
    // for the afternoon.
    EXPECT_EQ(u"1:05:09 p.m.", TimeText(4105, march5));
    EXPECT_EQ(u"13 h 05 min 09 s", TimeText(3084, march5));

    // The table's own rows keep their conventions; an LCID no table names is the
    // invariant locale still.
    EXPECT_EQ(u"($1,234.50)", Currency(1033, u"-1234.5"));
    EXPECT_EQ(u"-€ 1.234,50", Currency(1040, u"-1234.5"));
    // An unlisted locale still answers, with the invariant code page, so a caller who must know
    // the difference has to ask LocaleHasTable.
    EXPECT_FALSE(xeport::LocaleHasTable(1081));
    EXPECT_EQ(u"1252", Info(1081, LOCALE_IDEFAULTANSICODEPAGE));
}
