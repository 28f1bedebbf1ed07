// Locale information and currency formatting over our own table of locales. The
// texts are written in Windows pattern syntax and with Windows' names, since the
// callers format dates and amounts the way Windows locales describe them.
#include <xeport/lasterror.h>
#include <xeport/locale.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "port/kernel/localerow.h"

namespace {

using xeport::locale::LocaleRow;

// Day tables run from Monday to Sunday and month tables from January to December, because Lookup
// indexes them by the distance from LOCALE_SDAYNAME1 or LOCALE_SMONTHNAME1. The rows keep bare
// pointers, so a table must have its full 7 or 12 entries. The English tables serve en-US, en-GB
// and the invariant row.
const char16_t* const kEnDays[7] = {u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                    u"Friday", u"Saturday", u"Sunday"};
const char16_t* const kEnAbbrevDays[7] = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
const char16_t* const kEnMonths[12] = {u"January",   u"February", u"March",    u"April",
                                       u"May",       u"June",     u"July",     u"August",
                                       u"September", u"October",  u"November", u"December"};
const char16_t* const kEnAbbrevMonths[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                             u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

const char16_t* const kKoDays[7] = {u"월요일", u"화요일", u"수요일", u"목요일",
                                    u"금요일", u"토요일", u"일요일"};
const char16_t* const kKoAbbrevDays[7] = {u"월", u"화", u"수", u"목", u"금", u"토", u"일"};
// Serves as both the full and the abbreviated month names of ko-KR.
const char16_t* const kKoMonths[12] = {u"1월", u"2월", u"3월", u"4월",  u"5월",  u"6월",
                                       u"7월", u"8월", u"9월", u"10월", u"11월", u"12월"};

const char16_t* const kJaDays[7] = {u"月曜日", u"火曜日", u"水曜日", u"木曜日",
                                    u"金曜日", u"土曜日", u"日曜日"};
const char16_t* const kJaAbbrevDays[7] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
// Full month names for ja-JP, but the abbreviated ones for zh-CN, so an edit here reaches two
// locales in different roles.
const char16_t* const kCjkMonths[12] = {u"1月", u"2月", u"3月", u"4月",  u"5月",  u"6月",
                                        u"7月", u"8月", u"9月", u"10月", u"11月", u"12月"};
// The abbreviated months of ja-JP are bare numbers, so a pattern with MMM must bring its own month
// sign.
const char16_t* const kNumberMonths[12] = {u"1", u"2", u"3", u"4",  u"5",  u"6",
                                           u"7", u"8", u"9", u"10", u"11", u"12"};

// Shared by the zh-CN, zh-TW and zh-HK rows; only the abbreviated day names differ between them.
const char16_t* const kZhDays[7] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                    u"星期五", u"星期六", u"星期日"};
const char16_t* const kZhCnAbbrevDays[7] = {u"周一", u"周二", u"周三", u"周四",
                                            u"周五", u"周六", u"周日"};
// Used by zh-TW and zh-HK.
const char16_t* const kZhTwAbbrevDays[7] = {u"週一", u"週二", u"週三", u"週四",
                                            u"週五", u"週六", u"週日"};
// Full names in the three Chinese rows, and the abbreviated names as well in zh-TW and zh-HK.
const char16_t* const kZhMonths[12] = {u"一月", u"二月", u"三月", u"四月", u"五月",   u"六月",
                                       u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};

const char16_t* const kDeDays[7] = {u"Montag",  u"Dienstag", u"Mittwoch", u"Donnerstag",
                                    u"Freitag", u"Samstag",  u"Sonntag"};
const char16_t* const kDeAbbrevDays[7] = {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"};
const char16_t* const kDeMonths[12] = {u"Januar",    u"Februar", u"März",     u"April",
                                       u"Mai",       u"Juni",    u"Juli",     u"August",
                                       u"September", u"Oktober", u"November", u"Dezember"};
const char16_t* const kDeAbbrevMonths[12] = {u"Jan", u"Feb", u"Mär", u"Apr", u"Mai", u"Jun",
                                             u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};

const char16_t* const kFrDays[7] = {u"lundi",    u"mardi",  u"mercredi", u"jeudi",
                                    u"vendredi", u"samedi", u"dimanche"};
const char16_t* const kFrAbbrevDays[7] = {u"lun.", u"mar.", u"mer.", u"jeu.",
                                          u"ven.", u"sam.", u"dim."};
const char16_t* const kFrMonths[12] = {u"janvier",   u"février", u"mars",     u"avril",
                                       u"mai",       u"juin",    u"juillet",  u"août",
                                       u"septembre", u"octobre", u"novembre", u"décembre"};
const char16_t* const kFrAbbrevMonths[12] = {u"janv.", u"févr.", u"mars",  u"avr.",
                                             u"mai",   u"juin",  u"juil.", u"août",
                                             u"sept.", u"oct.",  u"nov.",  u"déc."};

const char16_t* const kItDays[7] = {u"lunedì",  u"martedì", u"mercoledì", u"giovedì",
                                    u"venerdì", u"sabato",  u"domenica"};
const char16_t* const kItAbbrevDays[7] = {u"lun", u"mar", u"mer", u"gio", u"ven", u"sab", u"dom"};
const char16_t* const kItMonths[12] = {u"gennaio",   u"febbraio", u"marzo",    u"aprile",
                                       u"maggio",    u"giugno",   u"luglio",   u"agosto",
                                       u"settembre", u"ottobre",  u"novembre", u"dicembre"};
const char16_t* const kItAbbrevMonths[12] = {u"gen", u"feb", u"mar", u"apr", u"mag", u"giu",
                                             u"lug", u"ago", u"set", u"ott", u"nov", u"dic"};

const char16_t* const kEsDays[7] = {u"lunes",   u"martes", u"miércoles", u"jueves",
                                    u"viernes", u"sábado", u"domingo"};
const char16_t* const kEsAbbrevDays[7] = {u"lun.", u"mar.", u"mié.", u"jue.",
                                          u"vie.", u"sáb.", u"dom."};
const char16_t* const kEsMonths[12] = {u"enero",      u"febrero", u"marzo",     u"abril",
                                       u"mayo",       u"junio",   u"julio",     u"agosto",
                                       u"septiembre", u"octubre", u"noviembre", u"diciembre"};
const char16_t* const kEsAbbrevMonths[12] = {u"ene.", u"feb.", u"mar.", u"abr.", u"may.", u"jun.",
                                             u"jul.", u"ago.", u"sep.", u"oct.", u"nov.", u"dic."};

const char16_t* const kPtDays[7] = {u"segunda-feira", u"terça-feira", u"quarta-feira",
                                    u"quinta-feira",  u"sexta-feira", u"sábado",
                                    u"domingo"};
const char16_t* const kPtAbbrevDays[7] = {u"seg", u"ter", u"qua", u"qui", u"sex", u"sáb", u"dom"};
const char16_t* const kPtMonths[12] = {u"janeiro",  u"fevereiro", u"março",    u"abril",
                                       u"maio",     u"junho",     u"julho",    u"agosto",
                                       u"setembro", u"outubro",   u"novembro", u"dezembro"};
const char16_t* const kPtAbbrevMonths[12] = {u"jan", u"fev", u"mar", u"abr", u"mai", u"jun",
                                             u"jul", u"ago", u"set", u"out", u"nov", u"dez"};

const char16_t* const kRuDays[7] = {u"понедельник", u"вторник", u"среда",      u"четверг",
                                    u"пятница",     u"суббота", u"воскресенье"};
const char16_t* const kRuAbbrevDays[7] = {u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб", u"Вс"};
// These are the forms for a month standing alone. Behind a day number, Expand asks GenitiveMonths
// for the other form instead of reading this table.
const char16_t* const kRuMonths[12] = {u"Январь",   u"Февраль", u"Март",   u"Апрель",
                                       u"Май",      u"Июнь",    u"Июль",   u"Август",
                                       u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
const char16_t* const kRuAbbrevMonths[12] = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                                             u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};

// The invariant locale is the last row: the answer for every LCID without a row.
const LocaleRow kLocales[] = {
    {1033,
     u"en-US",
     u"English",
     u"United States",
     u"English (United States)",
     1252,
     u".",
     u",",
     u"3;0",
     2,
     1,
     u"$",
     u"USD",
     u".",
     u",",
     u"3;0",
     2,
     0,
     0,
     u"M/d/yyyy",
     u"dddd, MMMM d, yyyy",
     u"h:mm:ss tt",
     u"AM",
     u"PM",
     6,
     kEnDays,
     kEnAbbrevDays,
     kEnMonths,
     kEnAbbrevMonths},
    {1042,
     u"ko-KR",
     u"Korean",
     u"Korea",
     u"Korean (Korea)",
     949,
     u".",
     u",",
     u"3;0",
     2,
     1,
     u"₩",
     u"KRW",
     u".",
     u",",
     u"3;0",
     0,
     0,
     1,
     u"yyyy-MM-dd",
     u"yyyy'년' M'월' d'일' dddd",
     u"tt h:mm:ss",
     u"오전",
     u"오후",
     6,
     kKoDays,
     kKoAbbrevDays,
     kKoMonths,
     kKoMonths},
    {1041,
     u"ja-JP",
     u"Japanese",
     u"Japan",
     u"Japanese (Japan)",
     932,
     u".",
     u",",
     u"3;0",
     2,
     1,
     u"¥",
     u"JPY",
     u".",
     u",",
     u"3;0",
     0,
     0,
     1,
     u"yyyy/MM/dd",
     u"yyyy'年'M'月'd'日'",
     u"H:mm:ss",
     u"午前",
     u"午後",
     6,
     kJaDays,
     kJaAbbrevDays,
     kCjkMonths,
     kNumberMonths},
    {2052,
     u"zh-CN",
     u"Chinese",
     u"People's Republic of China",
     u"Chinese (Simplified, PRC)",
     936,
     u".",
     u",",
     u"3;0",
     2,
     1,
     u"¥",
     u"CNY",
     u".",
     u",",
     u"3;0",
     2,
     0,
     2,
     u"yyyy/M/d",
     u"yyyy'年'M'月'd'日'",
     u"H:mm:ss",
     u"上午",
     u"下午",
     0,
     kZhDays,
     kZhCnAbbrevDays,
     kZhMonths,
     kCjkMonths},
    {1028,
     u"zh-TW",
     u"Chinese",
     u"Taiwan",
     u"Chinese (Traditional, Taiwan)",
     950,
     u".",
     u",",
     u"3;0",
     2,
     1,
     u"NT$",
     u"TWD",
     u".",
     u",",
     u"3;0",
     2,
     0,
     1,
     u"yyyy/M/d",
     u"yyyy'年'M'月'd'日'",
     u"tt hh:mm:ss",
     u"上午",
     u"下午",
     6,
     kZhDays,
     kZhTwAbbrevDays,
     kZhMonths,
     kZhMonths},
    {3076,
     u"zh-HK",
     u"Chinese",
     u"Hong Kong S.A.R.",
     u"Chinese (Traditional, Hong Kong S.A.R.)",
     950,
     u".",
     u",",
     u"3;0",
     2,
     1,
     u"HK$",
     u"HKD",
     u".",
     u",",
     u"3;0",
     2,
     0,
     0,
     u"d/M/yyyy",
     u"yyyy'年'M'月'd'日'",
     u"H:mm:ss",
     u"上午",
     u"下午",
     6,
     kZhDays,
     kZhTwAbbrevDays,
     kZhMonths,
     kZhMonths},
    {1031,
     u"de-DE",
     u"German",
     u"Germany",
     u"German (Germany)",
     1252,
     u",",
     u".",
     u"3;0",
     2,
     1,
     u"€",
     u"EUR",
     u",",
     u".",
     u"3;0",
     2,
     3,
     8,
     u"dd.MM.yyyy",
     u"dddd, d. MMMM yyyy",
     u"HH:mm:ss",
     u"",
     u"",
     0,
     kDeDays,
     kDeAbbrevDays,
     kDeMonths,
     kDeAbbrevMonths},
    {1036,
     u"fr-FR",
     u"French",
     u"France",
     u"French (France)",
     1252,
     u",",
     u"\u00a0",
     u"3;0",
     2,
     1,
     u"€",
     u"EUR",
     u",",
     u"\u00a0",
     u"3;0",
     2,
     3,
     8,
     u"dd/MM/yyyy",
     u"dddd d MMMM yyyy",
     u"HH:mm:ss",
     u"",
     u"",
     0,
     kFrDays,
     kFrAbbrevDays,
     kFrMonths,
     kFrAbbrevMonths},
    {1040,
     u"it-IT",
     u"Italian",
     u"Italy",
     u"Italian (Italy)",
     1252,
     u",",
     u".",
     u"3;0",
     2,
     1,
     u"€",
     u"EUR",
     u",",
     u".",
     u"3;0",
     2,
     2,
     9,
     u"dd/MM/yyyy",
     u"dddd d MMMM yyyy",
     u"HH:mm:ss",
     u"",
     u"",
     0,
     kItDays,
     kItAbbrevDays,
     kItMonths,
     kItAbbrevMonths},
    {1034,
     u"es-ES_tradnl",
     u"Spanish",
     u"Spain",
     u"Spanish - Traditional Sort",
     1252,
     u",",
     u".",
     u"3;0",
     2,
     1,
     u"€",
     u"EUR",
     u",",
     u".",
     u"3;0",
     2,
     3,
     8,
     u"dd/MM/yyyy",
     u"dddd, d' de 'MMMM' de 'yyyy",
     u"H:mm:ss",
     u"",
     u"",
     0,
     kEsDays,
     kEsAbbrevDays,
     kEsMonths,
     kEsAbbrevMonths},
    {1046,
     u"pt-BR",
     u"Portuguese",
     u"Brazil",
     u"Portuguese (Brazil)",
     1252,
     u",",
     u".",
     u"3;0",
     2,
     1,
     u"R$",
     u"BRL",
     u",",
     u".",
     u"3;0",
     2,
     2,
     9,
     u"dd/MM/yyyy",
     u"dddd, d' de 'MMMM' de 'yyyy",
     u"HH:mm:ss",
     u"",
     u"",
     6,
     kPtDays,
     kPtAbbrevDays,
     kPtMonths,
     kPtAbbrevMonths},
    {1049,
     u"ru-RU",
     u"Russian",
     u"Russia",
     u"Russian (Russia)",
     1251,
     u",",
     u"\u00a0",
     u"3;0",
     2,
     1,
     u"₽",
     u"RUB",
     u",",
     u"\u00a0",
     u"3;0",
     2,
     3,
     8,
     u"dd.MM.yyyy",
     u"d MMMM yyyy 'г.'",
     u"H:mm:ss",
     u"",
     u"",
     0,
     kRuDays,
     kRuAbbrevDays,
     kRuMonths,
     kRuAbbrevMonths},
    {2057,
     u"en-GB",
     u"English",
     u"United Kingdom",
     u"English (United Kingdom)",
     1252,
     u".",
     u",",
     u"3;0",
     2,
     1,
     u"£",
     u"GBP",
     u".",
     u",",
     u"3;0",
     2,
     0,
     1,
     u"dd/MM/yyyy",
     u"dd MMMM yyyy",
     u"HH:mm:ss",
     u"AM",
     u"PM",
     0,
     kEnDays,
     kEnAbbrevDays,
     kEnMonths,
     kEnAbbrevMonths},
    {LOCALE_INVARIANT,
     u"",
     u"Invariant Language",
     u"Invariant Country",
     u"Invariant Language (Invariant Country)",
     1252,
     u".",
     u",",
     u"3;0",
     2,
     1,
     u"¤",
     u"XDR",
     u".",
     u",",
     u"3;0",
     2,
     0,
     0,
     u"MM/dd/yyyy",
     u"dddd, dd MMMM yyyy",
     u"HH:mm:ss",
     u"AM",
     u"PM",
     0,
     kEnDays,
     kEnAbbrevDays,
     kEnMonths,
     kEnAbbrevMonths},
};

// FindRow takes index kLocaleCount - 1 as its fallback, so new rows must go in before the
// invariant one.
constexpr int kLocaleCount = sizeof kLocales / sizeof kLocales[0];

// Turns the neutral and default LCIDs into real ones, so that FindRow compares plain language ids.
// For example 0x10407 loses its sort bits and becomes 0x0407, which is 1031, the de-DE row.
LCID ResolveLcid(LCID lcid) {
    // The sort identifier (bits 16 to 19) does not change these texts.
    lcid &= 0xFFFF;
    // The defaults are masked again, since they come from another call and might carry sort bits
    // of their own, which would keep them from matching a row.
    if (lcid == LOCALE_NEUTRAL || lcid == LOCALE_USER_DEFAULT) return GetUserDefaultLCID() & 0xFFFF;
    if (lcid == LOCALE_SYSTEM_DEFAULT) return GetSystemDefaultLCID() & 0xFFFF;
    return lcid;
}

// The layer's own row, else one made from ICU for the LCIDs the system's tables name,
// else the invariant row.
const LocaleRow* FindRow(LCID lcid, bool* exact) {
    // Never returns null, so callers use the row unchecked. They also never free it; a row from
    // IcuRow is handed on as it is. exact may be null when the caller does not care whether the
    // fallback was taken.
    lcid = ResolveLcid(lcid);
    for (int i = 0; i < kLocaleCount; ++i)
        if (kLocales[i].lcid == lcid) {
            // The invariant locale asked for by its own LCID is found here too and counts as
            // exact; only the fallback at the end reports false.
            if (exact) *exact = true;
            return &kLocales[i];
        }
    if (const LocaleRow* made = xeport::locale::IcuRow(lcid)) {
        if (exact) *exact = true;
        return made;
    }
    if (exact) *exact = false;
    return &kLocales[kLocaleCount - 1];
}

// The information as text, or false for an unknown kind; numbers go to *number.
bool Lookup(const LocaleRow& r, LCTYPE type, bool genitiveNames, std::u16string& text,
            DWORD* number, bool* numeric) {
    *numeric = false;
    // Fills both forms of a number, the value and its decimal text, because GetLocaleInfoW decides
    // only afterwards which one the caller gets.
    auto num = [&](DWORD v) {
        *numeric = true;
        *number = v;
        text = std::u16string(u"");
        for (char c : std::to_string(v)) text += (char16_t)c;
        return true;
    };
    // Leaves *numeric false, which makes GetLocaleInfoW refuse LOCALE_RETURN_NUMBER for the kind.
    // The row's pointer must not be null, since it is assigned straight to a string.
    auto str = [&](const char16_t* s) {
        text = s;
        return true;
    };
    // The day and month kinds are consecutive values, so the distance from the first is the table
    // index. LOCALE_SDAYNAME1 gives index 0, Monday.
    if (type >= LOCALE_SDAYNAME1 && type <= LOCALE_SDAYNAME7)
        return str(r.dayNames[type - LOCALE_SDAYNAME1]);
    if (type >= LOCALE_SABBREVDAYNAME1 && type <= LOCALE_SABBREVDAYNAME7)
        return str(r.abbrevDayNames[type - LOCALE_SABBREVDAYNAME1]);
    if (type >= LOCALE_SMONTHNAME1 && type <= LOCALE_SMONTHNAME12) {
        // The genitive forms apply only to full month names. Where GenitiveMonths has none for the
        // locale's name, the row's ordinary names are used.
        const char16_t* const* genitive =
            genitiveNames ? xeport::locale::GenitiveMonths(r.name) : nullptr;
        return str((genitive ? genitive : r.monthNames)[type - LOCALE_SMONTHNAME1]);
    }
    if (type >= LOCALE_SABBREVMONTHNAME1 && type <= LOCALE_SABBREVMONTHNAME12)
        return str(r.abbrevMonthNames[type - LOCALE_SABBREVMONTHNAME1]);
    switch (type) {
    // Cannot go through num, whose text is decimal: 1033 must read 0409 here while *number still
    // gets 1033. For an LCID that fell back, the id written is that of the invariant row.
    case LOCALE_ILANGUAGE: {
        // Four hexadecimal digits of the language id.
        static const char hex[] = "0123456789abcdef";
        text.clear();
        // Takes four bits at a time from the top, so leading zeros are kept and the text is four
        // characters long.
        for (int shift = 12; shift >= 0; shift -= 4) text += (char16_t)hex[(r.lcid >> shift) & 15];
        *numeric = true;
        *number = r.lcid;
        return true;
    }
    case LOCALE_SLANGUAGE:
        return str(r.language);
    case LOCALE_SENGLISHLANGUAGENAME:
        return str(r.engLanguage);
    case LOCALE_SENGLISHCOUNTRYNAME:
        return str(r.engCountry);
    case LOCALE_SNAME:
        return str(r.name);
    case LOCALE_IDEFAULTANSICODEPAGE:
        return num(r.ansiCodePage);
    case LOCALE_SDECIMAL:
        return str(r.decimal);
    case LOCALE_STHOUSAND:
        return str(r.thousand);
    case LOCALE_SGROUPING:
        return str(r.grouping);
    case LOCALE_IDIGITS:
        return num(r.digits);
    case LOCALE_ILZERO:
        // Constant for every row, in step with the number and currency calls, which start with
        // leadingZero true when no format is given.
        return num(1);
    case LOCALE_INEGNUMBER:
        return num(r.negNumber);
    case LOCALE_SCURRENCY:
        return str(r.currency);
    case LOCALE_SINTLSYMBOL:
        return str(r.intlSymbol);
    case LOCALE_SMONDECIMALSEP:
        return str(r.monDecimal);
    case LOCALE_SMONTHOUSANDSEP:
        return str(r.monThousand);
    case LOCALE_SMONGROUPING:
        return str(r.monGrouping);
    case LOCALE_ICURRDIGITS:
        return num(r.currDigits);
    case LOCALE_ICURRENCY:
        return num(r.currPositive);
    case LOCALE_INEGCURR:
        return num(r.currNegative);
    case LOCALE_SSHORTDATE:
        return str(r.shortDate);
    case LOCALE_SLONGDATE:
        return str(r.longDate);
    case LOCALE_STIMEFORMAT:
        return str(r.timeFormat);
    case LOCALE_S1159:
        return str(r.am);
    case LOCALE_S2359:
        return str(r.pm);
    case LOCALE_IFIRSTDAYOFWEEK:
        return num(r.firstDayOfWeek);
    // The 13th month is a known kind with an empty name, so asking for it succeeds with just a
    // terminator instead of failing as an unknown kind.
    case LOCALE_SMONTHNAME13:
    case LOCALE_SABBREVMONTHNAME13:
        return str(u"");
    default:
        // GetLocaleInfoW turns this into ERROR_INVALID_FLAGS.
        return false;
    }
}

// Copies text and terminator into out as the locale calls do.
int Deliver(const std::u16string& text, LPWSTR out, int chars) {
    // Counts the terminator, in the size answer as well as in the result after a copy: a text of 5
    // characters gives 6.
    const int need = (int)text.size() + 1;
    if (chars < 0 || (chars > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A size of 0 is a question for the needed room; out is not touched and may be null.
    if (chars == 0) return need;
    if (chars < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // c_str ends in a terminator, so copying need units brings it along.
    std::memcpy(out, text.c_str(), sizeof(WCHAR) * (size_t)need);
    return need;
}

// Group sizes of a "3;2;0" text: the sizes in order; a final 0 repeats the last.
struct Grouping {
    // Entries below count are never 0, whichever parser filled them. GroupDigits depends on that,
    // as a size of 0 would put a separator before the first digit it writes.
    int sizes[8] = {};
    int count = 0;
    bool repeat = false;
};

// Reads the text form used in the rows: "3;2;0" gives the sizes 3 and 2 with repeat set, "3" gives
// one size without repeat. Null or empty text gives no sizes, which means no grouping.
Grouping ParseGrouping(const char16_t* text) {
    Grouping g;
    for (const char16_t* p = text; p && *p;) {
        if (*p >= '1' && *p <= '9') {
            int v = 0;
            while (*p >= '0' && *p <= '9' && v < 100) v = v * 10 + (*p++ - '0');
            // Sizes past the eighth are read but dropped, so the array cannot overflow.
            if (g.count < 8) g.sizes[g.count++] = v;
        } else if (*p == '0') {
            g.repeat = true;
            ++p;
        } else {
            // Steps over separators and anything else that is not a digit, which also makes sure
            // the loop moves on.
            ++p;
        }
    }
    return g;
}

Grouping GroupingOfFormat(UINT grouping) {
    // The numeric form of the format records: 3 is "3;0", 32 is "3;2;0", 30 is "3"
    // (a last digit 0 stops the repeat), 0 none.
    Grouping g;
    if (grouping == 0) return g;
    char digits[12];
    int n = 0;
    // Stores the lowest digit first, so digits[0] is the last one written. The loop further down
    // reads from the other end: 32 is stored as '2', '3' and yields the sizes 3, 2.
    for (UINT v = grouping; v && n < 10; v /= 10) digits[n++] = (char)('0' + v % 10);
    // Only the last digit decides about repeating. For 30 it is '0', so the sizes are just 3 and
    // the digits left of that group stay together.
    g.repeat = digits[0] != '0';
    while (n > 0 && g.count < 8) {
        const int d = digits[--n] - '0';
        if (d) g.sizes[g.count++] = d;
    }
    return g;
}

// With sizes 3, 2 and repeat, "1234567" becomes "12,34,567". With the single size 3 and no repeat
// it becomes "1234,567".
std::u16string GroupDigits(std::u16string_view digits, const Grouping& g, std::u16string_view sep) {
    if (g.count == 0 || sep.empty()) return std::u16string(digits);
    // Cut groups from the right by the sizes in order; what is left is one group.
    // Built backwards in one buffer, since a long number has many groups.
    std::u16string out;
    out.reserve(digits.size() * (1 + sep.size()));
    // Without repeat, the size after the listed ones is the length of the whole number, which the
    // remaining digits cannot exceed, so no further cut happens.
    const size_t repeated = g.repeat ? (size_t)g.sizes[g.count - 1] : digits.size();
    int index = 0;
    auto nextSize = [&]() -> size_t {
        return index < g.count ? (size_t)g.sizes[index++] : repeated;
    };
    size_t size = nextSize(), inGroup = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        // Tested before a digit is added, so a separator appears only when another digit follows:
        // "123" with size 3 gets none.
        if (inGroup == size) {
            // Appended back to front because the whole buffer is reversed at the end; otherwise a
            // separator of several characters would come out mirrored.
            out.append(sep.rbegin(), sep.rend());
            size = nextSize();
            inGroup = 0;
        }
        out += digits[i];
        ++inGroup;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// Adds one to a string of decimal digits (which may grow by one).
void IncrementDigits(std::u16string& digits) {
    // Carries from the right: "129" turns its 9 into 0, raises the 2 and stops at "130".
    for (int i = (int)digits.size() - 1; i >= 0; --i) {
        if (digits[(size_t)i] != u'9') {
            ++digits[(size_t)i];
            return;
        }
        digits[(size_t)i] = u'0';
    }
    // Reached only when every digit was 9 and is now 0, so "99" becomes "100". RoundValue finds
    // this growth by comparing lengths.
    digits.insert(digits.begin(), u'1');
}

} // namespace

int GetLocaleInfoW(LCID lcid, LCTYPE type, LPWSTR data, int chars) {
    // The modifier bits are read before they are cleared below, since Lookup compares the bare
    // kind.
    const bool asNumber = (type & LOCALE_RETURN_NUMBER) != 0;
    const bool genitive = (type & LOCALE_RETURN_GENITIVE_NAMES) != 0;
    type &= ~(LCTYPE)(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER | LOCALE_RETURN_GENITIVE_NAMES);
    const LocaleRow* row = FindRow(lcid, nullptr);
    std::u16string text;
    DWORD number = 0;
    bool numeric = false;
    // Fails for an unknown kind, and also when a number is wanted of a kind that exists only as
    // text.
    if (!Lookup(*row, type, genitive, text, &number, &numeric) || (asNumber && !numeric)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (asNumber) {
        // The buffer is measured in WCHARs, so the four bytes of the number take 2 of them, with
        // no terminator.
        const int need = (int)(sizeof(DWORD) / sizeof(WCHAR));
        if (chars == 0) return need;
        // As chars is signed, this also stops negative sizes.
        if (chars < need || !data) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        // Copied as bytes, because a WCHAR buffer need not be aligned for a DWORD.
        std::memcpy(data, &number, sizeof number);
        return need;
    }
    return Deliver(text, data, chars);
}

namespace {

// The value of the format calls: optional '-', digits, optional '.' and digits.
bool SplitValue(LPCWSTR value, bool& negative, std::u16string& whole, std::u16string& fraction) {
    // whole and fraction must come in empty, as the digits are appended to them. Both formatters
    // report a false result as ERROR_INVALID_PARAMETER.
    if (!value) return false;
    const WCHAR* p = value;
    negative = false;
    if (*p == u'-') {
        negative = true;
        ++p;
    }
    while (*p >= u'0' && *p <= u'9') whole += *p++;
    // The decimal sign of the input is '.' in every locale; the locale's own separator appears
    // only in the output.
    if (*p == u'.') {
        ++p;
        while (*p >= u'0' && *p <= u'9') fraction += *p++;
    }
    // The text must be used up and hold at least one digit. "-.5" and "5." pass, while "-", ".",
    // "+5", "1,000" and a leading space fail.
    return !*p && !(whole.empty() && fraction.empty());
}

// Rounds half away from zero to digits decimals, pads the fraction, drops leading
// zeros of the whole part (keeping one with leadingZero); a value that rounds to
// zero loses its sign.
void RoundValue(bool& negative, std::u16string& whole, std::u16string& fraction, UINT digits,
                bool leadingZero) {
    // Works on the digits as text, so long values lose nothing to floating point. "9.995" at 2
    // decimals drops the last 5, raises "999" to "1000" and splits it into "10" and "00".
    if (fraction.size() > digits) {
        // The first dropped digit settles the direction; the digits behind it cannot change it.
        const bool up = fraction[digits] >= u'5';
        fraction.resize(digits);
        if (up) {
            std::u16string all = whole + fraction;
            if (all.empty()) all = u"0";
            const size_t before = all.size();
            IncrementDigits(all);
            // A carry out of the top digit makes the string one longer. That digit belongs to the
            // whole part, while the fraction keeps its length.
            const size_t wholeLen = whole.size() + (all.size() - before);
            whole = all.substr(0, wholeLen);
            fraction = all.substr(wholeLen);
        }
    }
    while (fraction.size() < digits) fraction += u'0';
    // "007" becomes "7", and a whole part of zeros only becomes empty until leadingZero puts one
    // back.
    size_t firstNonZero = whole.find_first_not_of(u'0');
    whole = firstNonZero == std::u16string::npos ? std::u16string() : whole.substr(firstNonZero);
    if (whole.empty() && leadingZero) whole = u"0";
    // Has to come after the rounding: "-0.001" at 2 decimals is now 0.00 and is shown without a
    // sign.
    if ((whole + fraction).find_first_not_of(u'0') == std::u16string::npos) negative = false;
}

} // namespace

int GetNumberFormatW(LCID lcid, DWORD flags, LPCWSTR value, const NUMBERFMTW* format, LPWSTR out,
                     int chars) {
    (void)flags;
    bool negative = false;
    std::u16string whole, fraction;
    if (!SplitValue(value, negative, whole, fraction)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LocaleRow* row = FindRow(lcid, nullptr);
    // Starts from the row's settings. A format replaces them all, so with one given the locale has
    // no influence on the text.
    UINT digits = row->digits, negativeOrder = row->negNumber;
    bool leadingZero = true;
    Grouping grouping = ParseGrouping(row->grouping);
    std::u16string decimalSep = row->decimal, thousandSep = row->thousand;
    if (format) {
        // These limits must hold before the values are used: NegativeOrder indexes the five-entry
        // tables below.
        if (format->NumDigits > 9 || format->NegativeOrder > 4 || !format->lpDecimalSep ||
            !format->lpThousandSep) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        digits = format->NumDigits;
        leadingZero = format->LeadingZero != 0;
        grouping = GroupingOfFormat(format->Grouping);
        decimalSep = format->lpDecimalSep;
        thousandSep = format->lpThousandSep;
        negativeOrder = format->NegativeOrder;
    }
    // Rounding comes before grouping because a carry can add a digit: "999.995" becomes 1000.00
    // and only then "1,000.00".
    RoundValue(negative, whole, fraction, digits, leadingZero);
    std::u16string number = GroupDigits(whole, grouping, thousandSep);
    // With no decimals the separator is left out as well.
    if (digits > 0) number += decimalSep + fraction;
    if (negative) {
        // Orders 0 to 4 write minus 1.1 as (1.1), -1.1, - 1.1, 1.1- and 1.1 -.
        static const char16_t* const kBefore[5] = {u"(", u"-", u"- ", u"", u""};
        static const char16_t* const kAfter[5] = {u")", u"", u"", u"-", u" -"};
        number = kBefore[negativeOrder] + number + kAfter[negativeOrder];
    }
    return Deliver(number, out, chars);
}

int GetCurrencyFormatW(LCID lcid, DWORD flags, LPCWSTR value, const CURRENCYFMTW* format,
                       LPWSTR out, int chars) {
    (void)flags; // no user overrides exist
    bool negative = false;
    std::u16string whole, fraction;
    if (!SplitValue(value, negative, whole, fraction)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }

    const LocaleRow* row = FindRow(lcid, nullptr);
    // Uses the row's money fields, which can differ from the plain number ones: ko-KR has 2 digits
    // for numbers but 0 for money, so "1234.5" gives ₩1,235.
    UINT digits = row->currDigits, positive = row->currPositive, negativeOrder = row->currNegative;
    bool leadingZero = true;
    Grouping grouping = ParseGrouping(row->monGrouping);
    std::u16string decimalSep = row->monDecimal, thousandSep = row->monThousand,
                   symbol = row->currency;
    if (format) {
        // PositiveOrder and NegativeOrder index tables of 4 and 16 templates below, so larger
        // values must be refused here.
        if (format->NumDigits > 9 || format->NegativeOrder > 15 || format->PositiveOrder > 3 ||
            !format->lpDecimalSep || !format->lpThousandSep || !format->lpCurrencySymbol) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        digits = format->NumDigits;
        leadingZero = format->LeadingZero != 0;
        grouping = GroupingOfFormat(format->Grouping);
        decimalSep = format->lpDecimalSep;
        thousandSep = format->lpThousandSep;
        negativeOrder = format->NegativeOrder;
        positive = format->PositiveOrder;
        symbol = format->lpCurrencySymbol;
    }

    RoundValue(negative, whole, fraction, digits, leadingZero);

    std::u16string number = GroupDigits(whole, grouping, thousandSep);
    if (digits > 0) number += decimalSep + fraction;

    // Templates in which S stands for the symbol and n for the number; other characters are
    // written as they are. The index is the Windows order value, so entries must not be moved. The
    // de-DE row has 8 for negative amounts, "-n S", which turns "-1234.5" into -1.234,50 €.
    static const char* const kPositive[4] = {"Sn", "nS", "S n", "n S"};
    static const char* const kNegative[16] = {"(Sn)", "-Sn",  "S-n",   "Sn-",  "(nS)", "-nS",
                                              "n-S",  "nS-",  "-n S",  "-S n", "n S-", "S n-",
                                              "S -n", "n- S", "(S n)", "(n S)"};
    std::u16string text;
    // Only the template is scanned, never the inserted texts, so a symbol that itself contains S
    // or n does no harm.
    for (const char* t = negative ? kNegative[negativeOrder] : kPositive[positive]; *t; ++t) {
        if (*t == 'S')
            text += symbol;
        else if (*t == 'n')
            text += number;
        else
            text += (char16_t)*t;
    }
    return Deliver(text, out, chars);
}

namespace xeport {

// True for a row of the table, one made by IcuRow, or the invariant LCID itself; false where
// FindRow had to fall back.
BOOL LocaleHasTable(LCID lcid) {
    bool exact = false;
    FindRow(lcid, &exact);
    return exact ? TRUE : FALSE;
}

std::u16string GroupNumberDigits(std::u16string_view digits, UINT grouping,
                                 std::u16string_view separator) {
    // Takes the numeric form of grouping, 3 or 32, not the "3;0" text of the rows.
    return GroupDigits(digits, GroupingOfFormat(grouping), separator);
}

} // namespace xeport

// ---- Dates and times in Windows patterns ------------------------------------------

namespace {

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, since it indexes the table.
int DaysInMonth(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// 0 Sunday to 6 Saturday (proleptic Gregorian; 0000-01-01 was a Saturday).
int WeekDay(int y, int m, int d) {
    static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // Counts days from the start of year 0. y / 4 and its companions already include the leap day
    // of year y, so it is taken off again in January and February. For 2024-03-05 the count is
    // 739315, and (739315 + 6) % 7 is 2, Tuesday.
    const long long day =
        365LL * y + y / 4 - y / 100 + y / 400 + kBefore[m - 1] + d - (IsLeap(y) && m <= 2 ? 1 : 0);
    return (int)((day + 6) % 7);
}

bool ValidDate(const SYSTEMTIME& st) {
    // The month is checked before DaysInMonth uses it as an index, so the order of the tests
    // matters. Year 0 is accepted. wDayOfWeek is not looked at, because Expand works out the
    // weekday from the date.
    return st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysInMonth(st.wYear, st.wMonth);
}

bool ValidTime(const SYSTEMTIME& st) {
    // The fields are unsigned, so upper limits are enough. A leap second of 60 is refused.
    return st.wHour <= 23 && st.wMinute <= 59 && st.wSecond <= 59;
}

void AppendNumber(std::u16string& out, int v, int width) {
    std::string digits = std::to_string(v);
    // The width is a minimum: 5 at width 2 becomes "05", while 12 at width 1 stays "12".
    for (int i = (int)digits.size(); i < width; ++i) out += u'0';
    for (char c : digits) out += (char16_t)c;
}

// Names by weekday (0 Sunday) and month (1 to 12); the rows start on Monday.
std::u16string DayNameOf(const LocaleRow& r, int weekDay, bool abbreviated) {
    // Moves Sunday from 0 to 6 and Monday from 1 to 0, to match the tables.
    const int index = (weekDay + 6) % 7;
    return std::u16string(abbreviated ? r.abbrevDayNames[index] : r.dayNames[index]);
}

std::u16string MonthNameOf(const LocaleRow& r, int month, bool abbreviated) {
    return std::u16string(abbreviated ? r.abbrevMonthNames[month - 1] : r.monthNames[month - 1]);
}

// Expands the date letters (date) or the time letters (time) of a pattern.
std::u16string Expand(const LocaleRow& r, const SYSTEMTIME& st, const char16_t* pattern,
                      bool date) {
    // The date or time part of st must already be valid, as the month is used as an index without
    // a check.
    std::u16string out;
    // A full month name behind the day's number takes the form that follows a day
    // where the language has one ("5 марта 2024"); alone it stays as it is ("Март 2024").
    bool dayBefore = false;
    for (const char16_t* p = pattern; *p;) {
        const char16_t c = *p;
        // Quoted text is copied without being read as fields, so "d' de 'MMMM" keeps its "de". Two
        // quotes inside it give one quote, and a missing closing quote makes the rest of the
        // pattern literal.
        if (c == u'\'') {
            for (++p; *p; ++p) {
                if (*p == u'\'') {
                    if (p[1] != u'\'') break;
                    ++p;
                }
                out += *p;
            }
            // The closing quote is skipped only if there is one; at the end of the pattern, a
            // further step would pass the terminator.
            if (*p) ++p;
            continue;
        }
        // The length of a run of one letter selects the form of the field. Since c is not the
        // terminator, the count stops at the end of the pattern.
        int run = 1;
        while (p[run] == c) ++run;
        bool field = true;
        if (date && c == u'd') {
            if (run == 1 || run == 2) {
                AppendNumber(out, st.wDay, run);
                // Stays set for the rest of the pattern, and only the day's number sets it. In
                // "dddd, MMMM d, yyyy" the month comes first, so it keeps its plain form.
                dayBefore = true;
            } else
                out += DayNameOf(r, WeekDay(st.wYear, st.wMonth, st.wDay), run == 3);
        } else if (date && c == u'M') {
            const char16_t* const* genitive =
                run >= 4 && dayBefore ? xeport::locale::GenitiveMonths(r.name) : nullptr;
            if (run <= 2)
                AppendNumber(out, st.wMonth, run);
            else if (genitive)
                out += genitive[st.wMonth - 1];
            else
                out += MonthNameOf(r, st.wMonth, run == 3);
        } else if (date && c == u'y') {
            // One or two letters give the year within its century, so 2005 is "5" or "05"; longer
            // runs give at least four digits.
            if (run <= 2)
                AppendNumber(out, st.wYear % 100, run);
            else
                AppendNumber(out, st.wYear, 4);
        } else if (!date && (c == u'h' || c == u'H')) {
            int h = st.wHour;
            if (c == u'h') {
                // On the 12-hour clock both midnight and noon leave 0 and are shown as 12, while
                // 13 becomes 1.
                h %= 12;
                if (h == 0) h = 12;
            }
            AppendNumber(out, h, run >= 2 ? 2 : 1);
        } else if (!date && c == u'm') {
            AppendNumber(out, st.wMinute, run >= 2 ? 2 : 1);
        } else if (!date && c == u's') {
            AppendNumber(out, st.wSecond, run >= 2 ? 2 : 1);
        } else if (!date && c == u't') {
            const char16_t* marker = st.wHour > 11 ? r.pm : r.am;
            if (run == 1) {
                // Rows such as de-DE have empty markers; without this test a zero character would
                // end up in the text.
                if (*marker) out += *marker;
            } else {
                out += marker;
            }
        } else {
            // Letters of the other kind are literal text: an h in a date pattern is copied, not
            // expanded.
            field = false;
        }
        if (field) {
            p += run;
        } else {
            out += c;
            // Advances by one character even in a longer run, so each literal character passes
            // through here once.
            ++p;
        }
    }
    return out;
}

int FormatDateOrTime(LCID lcid, DWORD flags, const SYSTEMTIME* st, LPCWSTR format, LPWSTR out,
                     int chars, bool date) {
    flags &= ~(DWORD)LOCALE_NOUSEROVERRIDE;
    // Time patterns have no variants here, so a time call accepts no flag beyond the override bit
    // cleared above.
    const DWORD allowed = date ? (DWORD)(DATE_SHORTDATE | DATE_LONGDATE) : 0;
    // The short and long flags exclude each other, and either one conflicts with a pattern of the
    // caller's own.
    if ((flags & ~allowed) || flags == (DATE_SHORTDATE | DATE_LONGDATE) || (format && flags)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    SYSTEMTIME now;
    // Without a time the current local time is used. now is declared outside the branch because st
    // points to it until the end of the function.
    if (!st) {
        GetLocalTime(&now);
        st = &now;
    }
    // Only the half being formatted is checked, so a time call works with a SYSTEMTIME whose date
    // fields are unset.
    if (date ? !ValidDate(*st) : !ValidTime(*st)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LocaleRow* row = FindRow(lcid, nullptr);
    // For dates, the short pattern is the default when neither flag is given.
    if (!format)
        format = date ? (flags & DATE_LONGDATE ? row->longDate : row->shortDate) : row->timeFormat;
    return Deliver(Expand(*row, *st, format, date), out, chars);
}

} // namespace

int GetDateFormatW(LCID lcid, DWORD flags, const SYSTEMTIME* st, LPCWSTR format, LPWSTR out,
                   int chars) {
    return FormatDateOrTime(lcid, flags, st, format, out, chars, true);
}

int GetTimeFormatW(LCID lcid, DWORD flags, const SYSTEMTIME* st, LPCWSTR format, LPWSTR out,
                   int chars) {
    return FormatDateOrTime(lcid, flags, st, format, out, chars, false);
}
