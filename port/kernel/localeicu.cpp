// Locale rows from ICU's locale data for the LCIDs the layer's own table lacks. The
// texts are turned into what Windows locales give: patterns in Windows syntax,
// currency orders as LOCALE_ICURRENCY and LOCALE_INEGCURR count them, grouping as
// "3;0", Monday-first day names and nominative month names.
#include "port/kernel/localerow.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace xeport::locale {

namespace {

// One table from LCID to the locale ICU keeps its data under, with the ANSI code page
// Windows gives that locale (0 for the locales Windows gives none).
struct IcuName {
    LCID lcid;
    const char* name;
    UINT codePage;
};

// IcuRow scans this list from the top and takes the first match. An LCID appears once, while one
// name may serve two: 1063 and 2087 both use lt-LT and get separate rows that differ in lcid
// alone.
const IcuName kIcuNames[] = {
    {1026, "bg-BG", 1251},      {1027, "ca-ES", 1252},      {1029, "cs-CZ", 1250},
    {1030, "da-DK", 1252},      {1032, "el-GR", 1253},      {1035, "fi-FI", 1252},
    {1037, "he-IL", 1255},      {1038, "hu-HU", 1250},      {1039, "is-IS", 1252},
    {1043, "nl-NL", 1252},      {1044, "nb-NO", 1252},      {1045, "pl-PL", 1250},
    {1048, "ro-RO", 1250},      {1050, "hr-HR", 1250},      {1051, "sk-SK", 1250},
    {1052, "sq-AL", 1250},      {1053, "sv-SE", 1252},      {1054, "th-TH", 874},
    {1055, "tr-TR", 1254},      {1057, "id-ID", 1252},      {1058, "uk-UA", 1251},
    {1059, "be-BY", 1251},      {1060, "sl-SI", 1250},      {1061, "et-EE", 1257},
    {1062, "lv-LV", 1257},      {1063, "lt-LT", 1257},      {1066, "vi-VN", 1258},
    {1069, "eu-ES", 1252},      {1079, "ka-GE", 0},         {1080, "fo-FO", 1252},
    {1086, "ms-MY", 1252},      {1087, "kk-KZ", 1251},      {1091, "uz-Latn-UZ", 1254},
    {1092, "tt-RU", 1251},      {1104, "mn-MN", 1251},      {2055, "de-CH", 1252},
    {2058, "es-MX", 1252},      {2060, "fr-BE", 1252},      {2064, "it-CH", 1252},
    {2067, "nl-BE", 1252},      {2070, "pt-PT", 1252},      {2077, "sv-FI", 1252},
    {2087, "lt-LT", 1257},      {2110, "ms-BN", 1252},      {2115, "uz-Cyrl-UZ", 1251},
    {3079, "de-AT", 1252},      {3081, "en-AU", 1252},      {3084, "fr-CA", 1252},
    {3098, "sr-Cyrl-RS", 1251}, {4105, "en-CA", 1252},      {4106, "es-GT", 1252},
    {4108, "fr-CH", 1252},      {5121, "ar-DZ", 1256},      {5129, "en-NZ", 1252},
    {5130, "es-CR", 1252},      {6154, "es-PA", 1252},      {7178, "es-DO", 1252},
    {8202, "es-VE", 1252},      {9226, "es-CO", 1252},      {10250, "es-PE", 1252},
    {11274, "es-AR", 1252},     {12298, "es-EC", 1252},     {13322, "es-CL", 1252},
    {14346, "es-UY", 1252},     {15370, "es-PY", 1252},     {16394, "es-BO", 1252},
    {17418, "es-SV", 1252},     {18442, "es-HN", 1252},     {19466, "es-NI", 1252},
    {20490, "es-PR", 1252},
};

using Text = std::u16string;

bool IsBidiMark(char16_t c) {
    return c == 0x200E || c == 0x200F || c == 0x061C;
}

// ICU's text as Windows writes it: no direction marks, a narrow no-break space as the
// no-break space, the minus sign as a hyphen.
Text Windows(Text t) {
    // Works on single UTF-16 units. The characters changed here lie outside the surrogate range,
    // so a surrogate pair passes through whole.
    Text out;
    for (char16_t c : t) {
        if (IsBidiMark(c)) continue;
        out += c == 0x202F ? u'\u00A0' : c == 0x2212 ? u'-' : c;
    }
    return out;
}

// A text longer than the buffer makes ICU report an overflow error, so the result is empty, not
// cut short. Exactly 64 units is a success without a terminator, which is why the text is built
// from n.
Text Symbol(const UNumberFormat* f, UNumberFormatSymbol which) {
    UChar buffer[64];
    UErrorCode st = U_ZERO_ERROR;
    const int32_t n = unum_getSymbol(f, which, buffer, 64, &st);
    return U_SUCCESS(st) && n > 0 && n <= 64 ? Windows(Text(buffer, (size_t)n)) : Text();
}

// Windows() also turns U+2212 into '-', the one minus sign that Layout recognises.
Text Formatted(const UNumberFormat* f, double v) {
    UChar buffer[128];
    UErrorCode st = U_ZERO_ERROR;
    const int32_t n = unum_formatDouble(f, v, buffer, 128, nullptr, &st);
    return U_SUCCESS(st) && n > 0 && n <= 128 ? Windows(Text(buffer, (size_t)n)) : Text();
}

// Sizes 3 and 2 give "3;2;0"; 3 with no second size, or with a second size of 3, gives "3;0". A
// first size outside 1 to 9 cannot be written as one digit and counts as no grouping, "0".
Text Grouping(const UNumberFormat* f) {
    const int32_t first = unum_getAttribute(f, UNUM_GROUPING_SIZE);
    const int32_t second = unum_getAttribute(f, UNUM_SECONDARY_GROUPING_SIZE);
    if (first <= 0 || first > 9) return u"0";
    Text g(1, (char16_t)(u'0' + first));
    if (second > 0 && second <= 9 && second != first) g += Text(u";") + (char16_t)(u'0' + second);
    return g + u";0";
}

// The narrow no-break space needs no test here, as Windows() has already made it U+00A0.
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\u00A0';
}

// The layout of a formatted amount: S the symbol, n the number, and the blanks,
// signs and brackets between them ("-S n").
std::string Layout(const Text& formatted, const Text& symbol) {
    Text t = formatted;
    // The symbol is swapped for S before the scan, because its own letters would be dropped and a
    // full stop in it would be taken for part of the number. Both texts have gone through
    // Windows(), so they can match.
    const size_t at = symbol.empty() ? Text::npos : t.find(symbol);
    if (at != Text::npos) t.replace(at, symbol.size(), u"S");
    std::string out;
    bool inNumber = false;
    for (char16_t c : t) {
        // A run of these characters becomes a single n. "1,00 €" turns into "1,00 S" and then "n
        // S"; "-1,00 €" becomes "-n S".
        const bool part = (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'\'';
        if (part) {
            if (!inNumber) out += 'n';
            inNumber = true;
            continue;
        }
        inNumber = false;
        // Characters not named here are left out, digits other than ASCII ones included. A layout
        // without its n then matches no order, and MakeRow uses its fallback.
        if (c == u'S' || c == u'-' || c == u'(' || c == u')')
            out += (char)c;
        else if (IsSpace(c) && (out.empty() || out.back() != ' '))
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(out.begin());
    return out;
}

// The index returned is itself the value stored in the row, so the entries of the order arrays
// must keep their places. -1 means that no order fits.
int Order(const std::string& layout, const char* const* orders, int count) {
    for (int i = 0; i < count; ++i)
        if (layout == orders[i]) return i;
    return -1;
}

// Windows letters for an ICU date or time pattern: fields renamed, quoted text kept,
// letters Windows has no field for (eras, zones) dropped with the blank before them.
Text WindowsPattern(const Text& icu, bool fullYear) {
    Text out;
    // The loop header does not advance i; each branch has to move it past what it has read, or the
    // loop would not end.
    for (size_t i = 0; i < icu.size();) {
        const char16_t c = icu[i];
        if (c == u'\'') {
            // A quoted part, '' standing for one quote: copied as it is.
            size_t j = i + 1;
            while (j < icu.size()) {
                if (icu[j] == u'\'') {
                    // A doubled quote inside quoted text is a literal quote, so the scan steps
                    // over both and goes on looking for the closing one.
                    if (j + 1 < icu.size() && icu[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // j stands on the closing quote, so the copy includes both quotes. If the closing
            // quote is absent, j is the size, substr stops at the end of the text, and the new i
            // ends the loop.
            out += icu.substr(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (IsBidiMark(c)) {
            ++i;
            continue;
        }
        if (!letter) {
            // Here a narrow no-break space becomes a plain blank, not U+00A0 as in Windows(), so
            // the trimming of blanks below applies to it. Letters outside ASCII also come this way
            // and are copied as literal text.
            out += c == 0x202F ? u' ' : c;
            ++i;
            continue;
        }
        // The length of a run of one letter selects the form of the field, so the whole run is
        // consumed at once.
        size_t run = 1;
        while (i + run < icu.size() && icu[i + run] == c) ++run;
        i += run;
        switch (c) {
        case u'y':
        case u'Y':
        case u'u':
            // A single y is ICU's full year, so only the exact run "yy" can stay short. With
            // fullYear set, "dd.MM.yy" becomes "dd.MM.yyyy".
            out += run == 2 && !fullYear ? u"yy" : u"yyyy";
            break;
        case u'M':
        case u'L':
            // L is the stand-alone form of the month and maps like M. Runs longer than four end up
            // as the full name too.
            out += run == 1 ? u"M" : run == 2 ? u"MM" : run == 3 ? u"MMM" : u"MMMM";
            break;
        case u'd':
            out += run == 1 ? u"d" : u"dd";
            break;
        case u'E':
        case u'c':
        case u'e':
            // Runs below four give the short day name, even where ICU's e or c would stand for a
            // number.
            out += run >= 4 ? u"dddd" : u"ddd";
            break;
        case u'H':
        case u'k':
            // H counts hours from 0 and k from 1. Both land on the one 24-hour field, and h and K
            // likewise share the 12-hour field below.
            out += run == 1 ? u"H" : u"HH";
            break;
        case u'h':
        case u'K':
            out += run == 1 ? u"h" : u"hh";
            break;
        case u'm':
            out += run == 1 ? u"m" : u"mm";
            break;
        case u's':
            out += run == 1 ? u"s" : u"ss";
            break;
        case u'a':
        case u'b':
        case u'B':
            out += u"tt";
            break;
        // The separator before a dropped field goes with it: "d MMMM y G" has reached "d MMMM yyyy
        // " when G is read, and becomes "d MMMM yyyy".
        default:
            while (!out.empty() && (out.back() == u' ' || out.back() == u',')) out.pop_back();
            break;
        }
    }
    while (!out.empty() && out.back() == u' ') out.pop_back();
    while (!out.empty() && out.front() == u' ') out.erase(out.begin());
    return out;
}

Text DatePattern(const char* locale, UDateFormatStyle date, UDateFormatStyle time, bool fullYear) {
    UErrorCode st = U_ZERO_ERROR;
    // udat_open takes the time style first and the date style second, the reverse of this
    // function's parameters. UDAT_NONE leaves that half out of the pattern.
    UDateFormat* f = udat_open(time, date, locale, nullptr, 0, nullptr, 0, &st);
    if (U_FAILURE(st) || !f) return Text();
    UChar buffer[128];
    // The 0 asks for the pattern in ICU's standard letters, not the locale's own, since
    // WindowsPattern understands just those.
    const int32_t n = udat_toPattern(f, 0, buffer, 128, &st);
    udat_close(f);
    return U_SUCCESS(st) && n > 0 && n <= 128 ? WindowsPattern(Text(buffer, (size_t)n), fullYear)
                                              : Text();
}

// The base of index depends on type: weekdays start at 1 for Sunday, months and the day halves at
// 0. Failure gives an empty text, which GenitiveMonths uses to give up.
Text DateSymbol(const UDateFormat* f, UDateFormatSymbolType type, int32_t index) {
    UChar buffer[64];
    UErrorCode st = U_ZERO_ERROR;
    const int32_t n = udat_getSymbols(f, type, index, buffer, 64, &st);
    return U_SUCCESS(st) && n > 0 && n <= 64 ? Windows(Text(buffer, (size_t)n)) : Text();
}

// A row and the texts it points at.
struct Made {
    LocaleRow row{};
    // A deque, because adding at its end leaves the earlier strings where they are. In a vector,
    // growth would move short strings, whose characters sit inside the object, and the row's
    // pointers would dangle.
    std::deque<Text> texts;
    // The row's name lists point into these arrays, so a Made must not be copied or moved; it is
    // handed around by unique_ptr.
    const char16_t* days[7] = {};
    const char16_t* abbrevDays[7] = {};
    const char16_t* months[12] = {};
    const char16_t* abbrevMonths[12] = {};

    // An empty text yields a pointer to an empty string, so a missing ICU text does not put null
    // into the row.
    const char16_t* Keep(Text t) {
        texts.push_back(std::move(t));
        return texts.back().c_str();
    }
};

Text Ascii(const char* s) {
    Text t;
    // The step through unsigned char keeps a byte above 0x7F from being sign-extended into a
    // different character.
    for (; *s; ++s) t += (char16_t)(unsigned char)*s;
    return t;
}

// The answer is in English whatever the locale, as "en" is the display language passed to each of
// ICU's three functions used here.
Text Display(int32_t (*get)(const char*, const char*, UChar*, int32_t, UErrorCode*),
             const char* locale) {
    UChar buffer[128];
    UErrorCode st = U_ZERO_ERROR;
    const int32_t n = get(locale, "en", buffer, 128, &st);
    return U_SUCCESS(st) && n > 0 && n <= 128 ? Text(buffer, (size_t)n) : Text();
}

// Gives null when ICU cannot open the number, currency or date formatter. A single text that
// cannot be read stays empty and does not reject the row.
std::unique_ptr<Made> MakeRow(const IcuName& entry) {
    auto m = std::make_unique<Made>();
    LocaleRow& r = m->row;
    // Dates in the Gregorian calendar, as the layer's date functions count them.
    const std::string dated = std::string(entry.name) + "@calendar=gregorian";
    // The plain name serves for everything but dates. With the keyword attached, the display name
    // would mention the calendar, and GenitiveMonths, which adds the keyword itself, would get it
    // twice.
    const char* name = entry.name;
    r.lcid = entry.lcid;
    r.name = m->Keep(Ascii(name));
    r.engLanguage = m->Keep(Display(uloc_getDisplayLanguage, name));
    r.engCountry = m->Keep(Display(uloc_getDisplayCountry, name));
    r.language = m->Keep(Display(uloc_getDisplayName, name));
    r.ansiCodePage = entry.codePage;

    UErrorCode st = U_ZERO_ERROR;
    UNumberFormat* number = unum_open(UNUM_DECIMAL, nullptr, 0, name, nullptr, &st);
    if (U_FAILURE(st)) return nullptr;
    r.decimal = m->Keep(Symbol(number, UNUM_DECIMAL_SEPARATOR_SYMBOL));
    r.thousand = m->Keep(Symbol(number, UNUM_GROUPING_SEPARATOR_SYMBOL));
    r.grouping = m->Keep(Grouping(number));
    // These two are the same for all rows made here and are not read from ICU.
    r.digits = 2;
    r.negNumber = 1;
    unum_close(number);

    st = U_ZERO_ERROR;
    UNumberFormat* money = unum_open(UNUM_CURRENCY, nullptr, 0, name, nullptr, &st);
    if (U_FAILURE(st)) return nullptr;
    const Text symbol = Symbol(money, UNUM_CURRENCY_SYMBOL);
    r.currency = m->Keep(symbol);
    r.intlSymbol = m->Keep(Symbol(money, UNUM_INTL_CURRENCY_SYMBOL));
    r.monDecimal = m->Keep(Symbol(money, UNUM_MONETARY_SEPARATOR_SYMBOL));
    r.monThousand = m->Keep(Symbol(money, UNUM_MONETARY_GROUPING_SEPARATOR_SYMBOL));
    r.monGrouping = m->Keep(Grouping(money));
    // A currency without minor units gives 0, which is kept; a value outside 0 to 9 becomes 2.
    const int32_t fraction = unum_getAttribute(money, UNUM_MAX_FRACTION_DIGITS);
    r.currDigits = fraction >= 0 && fraction <= 9 ? (UINT)fraction : 2;
    static const char* const kPositive[4] = {"Sn", "nS", "S n", "n S"};
    static const char* const kNegative[16] = {"(Sn)", "-Sn",  "S-n",   "Sn-",  "(nS)", "-nS",
                                              "n-S",  "nS-",  "-n S",  "-S n", "n S-", "S n-",
                                              "S -n", "n- S", "(S n)", "(n S)"};
    // The sample amount is below a thousand on purpose: a blank as grouping separator would split
    // the number, and "1 000" would come out as "n n".
    const int positive = Order(Layout(Formatted(money, 1.0), symbol), kPositive, 4);
    r.currPositive = positive < 0 ? 0 : (UINT)positive;
    const int negative = Order(Layout(Formatted(money, -1.0), symbol), kNegative, 16);
    // Without a layout of its own the minus goes before the positive one.
    static const UINT kMinusBefore[4] = {1, 5, 9, 8};
    // The fallback keeps the symbol's side and spacing: positive order 3, "n S", leads to 8, "-n
    // S", and order 0, "Sn", leads to 1, "-Sn".
    r.currNegative = negative < 0 ? kMinusBefore[r.currPositive] : (UINT)negative;
    unum_close(money);

    r.shortDate = m->Keep(DatePattern(dated.c_str(), UDAT_SHORT, UDAT_NONE, true));
    r.longDate = m->Keep(DatePattern(dated.c_str(), UDAT_LONG, UDAT_NONE, true));
    r.timeFormat = m->Keep(DatePattern(dated.c_str(), UDAT_NONE, UDAT_MEDIUM, true));

    st = U_ZERO_ERROR;
    UDateFormat* dates = udat_open(UDAT_NONE, UDAT_LONG, dated.c_str(), nullptr, 0, nullptr, 0, &st);
    if (U_FAILURE(st) || !dates) return nullptr;
    r.am = m->Keep(DateSymbol(dates, UDAT_AM_PMS, 0));
    r.pm = m->Keep(DateSymbol(dates, UDAT_AM_PMS, 1));
    // ICU counts weekdays from Sunday (1); the rows from Monday.
    for (int i = 0; i < 7; ++i) {
        // i = 0 gives 2, Monday; i = 5 gives 7, Saturday; i = 6 wraps round to 1, Sunday.
        const int32_t icuDay = (i + 1) % 7 + 1;
        m->days[i] = m->Keep(DateSymbol(dates, UDAT_STANDALONE_WEEKDAYS, icuDay));
        m->abbrevDays[i] = m->Keep(DateSymbol(dates, UDAT_STANDALONE_SHORT_WEEKDAYS, icuDay));
    }
    for (int i = 0; i < 12; ++i) {
        m->months[i] = m->Keep(DateSymbol(dates, UDAT_STANDALONE_MONTHS, i));
        m->abbrevMonths[i] = m->Keep(DateSymbol(dates, UDAT_STANDALONE_SHORT_MONTHS, i));
    }
    udat_close(dates);
    // These point into the Made itself, which stays at its heap address when the unique_ptr is
    // returned and stored.
    r.dayNames = m->days;
    r.abbrevDayNames = m->abbrevDays;
    r.monthNames = m->months;
    r.abbrevMonthNames = m->abbrevMonths;

    st = U_ZERO_ERROR;
    UCalendar* calendar = ucal_open(nullptr, 0, dated.c_str(), UCAL_GREGORIAN, &st);
    // 2 is ICU's Monday and stands in when the calendar cannot be opened.
    const int32_t first = U_SUCCESS(st) ? ucal_getAttribute(calendar, UCAL_FIRST_DAY_OF_WEEK) : 2;
    if (calendar) ucal_close(calendar);
    // Turns ICU's count from Sunday = 1 into the row's count from Monday = 0: 2 gives 0, 7 gives 5
    // and 1 gives 6.
    r.firstDayOfWeek = (UINT)((first + 5) % 7);
    return m;
}

struct Genitive {
    std::deque<Text> texts;
    const char16_t* names[12] = {};
};

// Guards the caches of both functions below and is held while ICU is read, so two threads do not
// build the same entry. It is not recursive: MakeRow must not call IcuRow or GenitiveMonths.
std::mutex g_lock;

} // namespace

const LocaleRow* IcuRow(LCID lcid) {
    const IcuName* entry = nullptr;
    for (const IcuName& n : kIcuNames)
        if (n.lcid == lcid) {
            entry = &n;
            break;
        }
    if (!entry) return nullptr;
    static std::map<LCID, std::unique_ptr<Made>> made;
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = made.find(lcid);
    // A null from MakeRow is stored as well, so a locale that failed once is not tried again.
    if (it == made.end()) it = made.emplace(lcid, MakeRow(*entry)).first;
    return it->second ? &it->second->row : nullptr;
}

const char16_t* const* GenitiveMonths(const char16_t* name) {
    if (!name || !*name) return nullptr;
    std::string locale;
    // Locale names are ASCII; any other unit becomes '_' instead of being cut down to some
    // unrelated byte.
    for (const char16_t* p = name; *p; ++p) locale += (char)(*p < 0x80 ? *p : '_');
    static std::map<std::string, std::unique_ptr<Genitive>> known;
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = known.find(locale);
    // A stored null means that the locale was looked up before and has no separate form.
    if (it != known.end()) return it->second ? it->second->names : nullptr;
    std::unique_ptr<Genitive> g;
    UErrorCode st = U_ZERO_ERROR;
    const std::string dated = locale + "@calendar=gregorian";
    UDateFormat* f = udat_open(UDAT_NONE, UDAT_LONG, dated.c_str(), nullptr, 0, nullptr, 0, &st);
    if (U_SUCCESS(st) && f) {
        // ICU's names of the format context are the genitive where the language has
        // one; where they are the stand-alone names there is none.
        auto made = std::make_unique<Genitive>();
        bool differs = false;
        for (int i = 0; i < 12; ++i) {
            Text format = DateSymbol(f, UDAT_MONTHS, i);
            const Text alone = DateSymbol(f, UDAT_STANDALONE_MONTHS, i);
            // Leaves fewer than 12 texts behind, so the size test below rejects the incomplete
            // list.
            if (format.empty()) break;
            // One differing month is enough. In Polish "marca" stands against "marzec", and then
            // all twelve format names are returned.
            differs = differs || format != alone;
            made->texts.push_back(std::move(format));
            made->names[i] = made->texts.back().c_str();
        }
        if (differs && made->texts.size() == 12) g = std::move(made);
        udat_close(f);
    }
    // Taken before g is moved into the map. The array belongs to the heap object, so the pointer
    // stays good after the move.
    const char16_t* const* names = g ? g->names : nullptr;
    known.emplace(locale, std::move(g));
    return names;
}

} // namespace xeport::locale
