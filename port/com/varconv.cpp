// VariantChangeType and the OLE DATE. Text conversions follow invariant rules
// (see oleauto.h), never the C library's locale.
#include <xeportcom/comutil.h>
#include "port/com/variantimpl.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace xeport::com;

namespace {

// Converts VARIANT values between types, and OLE DATE values to and from calendar parts and text.
// VariantChangeTypeEx first resolves a by-reference source into a private copy, then Convert
// settles arrays, null, errors and objects and passes scalars to ToTarget. For a target other than
// text, SourceValue reduces the source to a Value, which is then checked against the target's
// range; text targets go through ValueText. An object is replaced by its default property, which
// runs through Convert again. The result is built apart from the destination, so a failed
// conversion leaves the destination as it was.
typedef unsigned __int128 U128;

// ---------------------------------------------------------------------------
// Dates: civil-date arithmetic on a proleptic Gregorian calendar.

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last. That keeps the month formula below regular.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first; yoe then stays within 0
    // to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Days from 1 March to the given day. For 30 December the month index is 9, (153 * 9 + 2) / 5
    // is 275, and doy is 275 + 30 - 1 = 304.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years hold 146097 days, and 719468 moves day 0 to 1970-01-01. For 1899-12-30 this gives
    // 4 * 146097 + 109511 - 719468 = -25569.
    return era * 146097 + int64_t(doe) - 719468;
}

// Inverse of DaysFromCivil: it undoes the shift, splits off 400-year eras and works in years that
// start in March.
void CivilFromDays(int64_t z, int* y, int* m, int* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, doe 146096, it
    // yields 145999 / 365 = 399; without the final term it would be 400, one year too far.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Recovers the month index counted from March. A doy of 304 gives 1522 / 153 = 9, which is
    // December, and the day becomes 304 - 275 + 1 = 30.
    const unsigned mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yy + (*m <= 2));
}

// Day 0 of an OLE DATE, expressed in the 1970-based day count of the functions above: -25569. Add
// it to go from a DATE to that count, subtract it to go back.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);
constexpr double kMinDate = -657434.0;            // 0100-01-01
constexpr double kMaxDate = 2958465.99999999;     // 9999-12-31 23:59:59

// The month indexes the table directly, so m must already be within 1 to 12. PartsToDate tests the
// month before it calls this.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return days[m - 1];
}

} // namespace

namespace xeport::com {

bool DateToParts(DATE date, int* y, int* mo, int* d, int* h, int* mi, int* s) {
    // The extra day on each side lets edge values through, such as -657434.75, which is still
    // 0100-01-01; the year check below decides. Writing the test negated also rejects NaN.
    if (!(date >= kMinDate - 1 && date <= kMaxDate + 1))
        return false;
    double whole = std::trunc(date);
    // The fraction counts forward from midnight even when the date is negative: -1.75 is day -1
    // (1899-12-29) at 18:00, not a quarter day after day -2.
    double frac = std::fabs(date - whole);
    int64_t day = int64_t(whole);
    int64_t secs = int64_t(std::llround(frac * 86400.0));
    // Rounding to whole seconds can reach a full day, for example 0.999999 * 86400 = 86399.9. The
    // carry keeps the hour below 24 and moves to the next day.
    if (secs >= 86400) {
        secs -= 86400;
        ++day;
    }
    CivilFromDays(kEpoch + day, y, mo, d);
    if (*y < 100 || *y > 9999)
        return false;
    *h = int(secs / 3600);
    *mi = int(secs / 60 % 60);
    *s = int(secs % 60);
    return true;
}

bool PartsToDate(int y, int mo, int d, int h, int mi, int s, int ms, DATE* out) {
    // The order of the tests matters: DaysInMonth is reached only once the month is known to be
    // valid. Nothing is written to out when a part is out of range.
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 ||
        h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        return false;
    double day = double(DaysFromCivil(y, unsigned(mo), unsigned(d)) - kEpoch);
    // The time is added away from zero to match how DateToParts reads it: 1899-12-29 06:00 is day
    // -1 with t 0.25, stored as -1.25.
    double t = (h * 3600.0 + mi * 60.0 + s + ms / 1000.0) / 86400.0;
    *out = day >= 0 ? day + t : day - t;
    return true;
}

std::u16string FormatDouble(double v, int digits) {
    if (v == 0) // also -0
        return std::u16string(1, u'0');
    char buf[64];
    // digits counts significant digits, not decimals, and the general format drops trailing zeros.
    // The conversion ignores the locale, so the decimal separator is a point.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    std::u16string out;
    for (char* p = buf; p < r.ptr; ++p) {
        // "1e+05" reads "1E+5" in Automation's form.
        if (*p == 'e') {
            out += u'E';
            if (p + 1 < r.ptr)
                out += char16_t(*++p);
            // The exponent is written with at least two digits, so one leading zero is skipped
            // here: "1e-05" ends up as "1E-5", while "1e+100" keeps its three digits.
            if (p + 2 < r.ptr && p[1] == '0')
                ++p;
            continue;
        }
        out += char16_t(*p);
    }
    return out;
}

std::u16string FormatDate(DATE date) {
    int y, mo, d, h, mi, s;
    if (!DateToParts(date, &y, &mo, &d, &h, &mi, &s))
        return {};
    char buf[40];
    // Midnight drops the time part. Date 0 therefore prints as "12/30/1899" rather than
    // "00:00:00", because timeOnly excludes it.
    bool dateOnly = h == 0 && mi == 0 && s == 0;
    // A DATE whose whole part is 0 is treated as a bare time of day, so 0.5 prints as "12:00:00"
    // without a date.
    bool timeOnly = std::trunc(date) == 0 && !dateOnly;
    if (dateOnly)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", mo, d, y);
    else if (timeOnly)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, s);
    else
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", mo, d, y, h, mi, s);
    std::u16string out;
    for (char* p = buf; *p; ++p)
        out += char16_t(*p);
    return out;
}

namespace {

struct Scanner {
    const char16_t* p;
    const char16_t* end;
    void Blanks() {
        while (p < end && (*p == u' ' || *p == u'\t'))
            ++p;
    }
    // Reads up to maxDigits digits and leaves the rest in place, so an overlong number fails at
    // the next expected separator. The small limits passed by the callers keep v from overflowing.
    bool Number(int* out, int maxDigits, int* count = nullptr) {
        int n = 0, v = 0;
        while (p < end && *p >= u'0' && *p <= u'9' && n < maxDigits) {
            v = v * 10 + (*p++ - u'0');
            ++n;
        }
        if (count)
            *count = n;
        *out = v;
        return n > 0;
    }
    bool Char(char16_t c) {
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
};

// Reads H:MM or H:MM:SS with an optional AM or PM, and leaves the scanner after it; the caller
// checks for trailing text. The outputs may be changed even when it fails.
bool ParseTime(Scanner& sc, int* h, int* mi, int* s) {
    *s = 0;
    if (!sc.Number(h, 2) || !sc.Char(u':') || !sc.Number(mi, 2))
        return false;
    if (sc.Char(u':') && !sc.Number(s, 2))
        return false;
    sc.Blanks();
    if (sc.end - sc.p >= 2) {
        char16_t a = FoldAscii(sc.p[0]), m = FoldAscii(sc.p[1]);
        if ((a == u'a' || a == u'p') && m == u'm') {
            // With AM or PM the hour must be 1 to 12. Taking it modulo 12 first makes 12 AM hour 0
            // and 12 PM hour 12, while 3 PM becomes 15.
            if (*h < 1 || *h > 12)
                return false;
            *h = *h % 12 + (a == u'p' ? 12 : 0);
            sc.p += 2;
        }
    }
    return *h < 24 && *mi < 60 && *s < 60;
}

} // namespace

bool ParseDate(const char16_t* text, size_t n, DATE* out) {
    Scanner sc{text, text + n};
    sc.Blanks();
    // The defaults are the epoch day 1899-12-30, so a text with only a time yields a pure
    // fraction: "6:00" becomes 0.25.
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
    const char16_t* start = sc.p;
    int a = 0, digits = 0;
    if (!sc.Number(&a, 4, &digits))
        return false;
    // The first number may be an hour, a year or a month; the character after it tells which. For
    // a time the scanner goes back so that ParseTime reads the hour itself.
    if (sc.p < sc.end && *sc.p == u':') {
        sc.p = start;
        if (!ParseTime(sc, &h, &mi, &s))
            return false;
    } else {
        // Year-first dates need exactly four year digits, so "03-01-02" is refused. With slashes
        // the order is month, day, year.
        if (digits == 4 && sc.Char(u'-')) {
            y = a;
            if (!sc.Number(&mo, 2) || !sc.Char(u'-') || !sc.Number(&d, 2))
                return false;
        } else if (sc.Char(u'/')) {
            mo = a;
            int yd = 0;
            if (!sc.Number(&d, 2) || !sc.Char(u'/') || !sc.Number(&y, 4, &yd))
                return false;
            // Years of one or two digits are windowed: 0 to 29 become 2000 to 2029 and 30 to 99
            // become 1930 to 1999. The digit count decides, so "0029" stays year 29 and is then
            // refused by PartsToDate.
            if (yd <= 2)
                y += y < 30 ? 2000 : 1900;
        } else {
            return false;
        }
        // A time may follow after a single T or a space, with further blanks allowed. Nothing
        // after the separator leaves the time at midnight.
        if (sc.p < sc.end && (*sc.p == u'T' || *sc.p == u' ')) {
            ++sc.p;
            sc.Blanks();
            if (sc.p < sc.end && !ParseTime(sc, &h, &mi, &s))
                return false;
        }
    }
    sc.Blanks();
    // The whole text must be used up; otherwise "1/2/2003 abc" would pass as a date.
    if (sc.p != sc.end)
        return false;
    return PartsToDate(y, mo, d, h, mi, s, 0, out);
}

} // namespace xeport::com

INT SystemTimeToVariantTime(const SYSTEMTIME* st, DOUBLE* date) {
    if (!st || !date)
        return FALSE;
    // Milliseconds are passed as 0, so the result has whole seconds. The weekday in st is not
    // looked at.
    return PartsToDate(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond, 0,
                       date)
               ? TRUE
               : FALSE;
}

INT VariantTimeToSystemTime(DOUBLE date, SYSTEMTIME* st) {
    if (!st)
        return FALSE;
    int y, mo, d, h, mi, s;
    if (!DateToParts(date, &y, &mo, &d, &h, &mi, &s))
        return FALSE;
    st->wYear = WORD(y);
    st->wMonth = WORD(mo);
    st->wDay = WORD(d);
    st->wHour = WORD(h);
    st->wMinute = WORD(mi);
    st->wSecond = WORD(s);
    st->wMilliseconds = 0;
    int64_t days = DaysFromCivil(y, unsigned(mo), unsigned(d));
    // days % 7 lies within -6 to 6, and adding 11 keeps the sum positive for days before 1970. Day
    // 0 gives 11 % 7 = 4, Thursday, and day -1 gives 3, Wednesday.
    st->wDayOfWeek = WORD(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    return TRUE;
}

namespace {

// 1 to 12 for an English month name or its three-letter form, 0 otherwise.
int MonthOfName(const char16_t* p, const char16_t* end) {
    static const char* const kNames[] = {"january", "february", "march",     "april",
                                         "may",     "june",     "july",      "august",
                                         "september", "october", "november", "december"};
    const size_t n = size_t(end - p);
    if (n < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const char* name = kNames[m];
        const size_t len = std::strlen(name);
        // The length must be 3 or that of the full name, so "sep" and "september" match while
        // "sept" does not.
        if (n != 3 && n != len)
            continue;
        size_t i = 0;
        while (i < n && FoldAscii(p[i]) == char16_t(name[i]))
            ++i;
        if (i == n)
            return m + 1;
    }
    return 0;
}

// "Mon D YYYY", "Mon D HH:MM[:SS]" or "D Mon YYYY".
bool ParseMonthNameDate(const char16_t* text, size_t n, DATE* out) {
    Scanner sc{text, text + n};
    sc.Blanks();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Takes a run of ASCII letters and returns its month. No letters, or an unknown word, gives 0,
    // which both callers below treat as failure.
    auto word = [&sc]() {
        const char16_t* start = sc.p;
        while (sc.p < sc.end && FoldAscii(*sc.p) >= u'a' && FoldAscii(*sc.p) <= u'z')
            ++sc.p;
        return MonthOfName(start, sc.p);
    };
    if (sc.p < sc.end && *sc.p >= u'0' && *sc.p <= u'9') {
        if (!sc.Number(&d, 2))
            return false;
        sc.Blanks();
        if (!(mo = word()))
            return false;
        sc.Blanks();
        if (!sc.Number(&y, 4))
            return false;
    } else {
        if (!(mo = word()))
            return false;
        sc.Blanks();
        if (!sc.Number(&d, 2))
            return false;
        sc.Blanks();
        // The number after the day is either a year or an hour. The position is kept so that
        // ParseTime can read the hour again once a colon shows up.
        const char16_t* at = sc.p;
        int first = 0;
        if (!sc.Number(&first, 4))
            return false;
        if (sc.p < sc.end && *sc.p == u':') {
            sc.p = at;
            if (!ParseTime(sc, &h, &mi, &s))
                return false;
            // A text with a time but no year is placed in the current local year, so the same text
            // gives different dates in different years.
            SYSTEMTIME now;
            GetLocalTime(&now);
            y = now.wYear;
        } else {
            y = first;
        }
    }
    sc.Blanks();
    if (sc.p != sc.end)
        return false;
    // No two-digit window applies here: "5 Jan 03" gives year 3, which PartsToDate refuses. It
    // also catches days such as 31 February.
    return PartsToDate(y, mo, d, h, mi, s, 0, out);
}

} // namespace

HRESULT VarDateFromStr(const OLECHAR* text, LCID, ULONG, DATE* out) {
    if (!text || !out)
        return E_INVALIDARG;
    size_t n = 0;
    while (text[n])
        ++n;
    // Numeric forms are tried first, then month names. Neither parser writes to out until it
    // succeeds, so out keeps its old value when both fail.
    if (ParseDate(text, n, out) || ParseMonthNameDate(text, n, out))
        return S_OK;
    return DISP_E_TYPEMISMATCH;
}

// ---------------------------------------------------------------------------
// Conversion through one intermediate value.

namespace {

// The value of a source: an exact integer, a real or a decimal.
struct Value {
    // kind tells which field below holds the value, and Int is the default. SourceValue relies on
    // that: many of its cases set only i.
    enum Kind { Int, UInt, Real, Cy, Dec } kind = Int;
    int64_t i = 0;   // Int; Cy in ten-thousandths
    uint64_t u = 0;  // UInt
    double r = 0;    // Real
    DECIMAL dec{};   // Dec
};

U128 DecMantissa(const DECIMAL& d) { return (U128(d.Hi32) << 64) | d.Lo64; }

double DecToDouble(const DECIMAL& d) {
    long double v = (long double)DecMantissa(d);
    for (int i = 0; i < d.scale; ++i)
        v /= 10;
    return double(d.sign ? -v : v);
}

double ToDouble(const Value& v) {
    switch (v.kind) {
    case Value::Int:
        return double(v.i);
    case Value::UInt:
        return double(v.u);
    case Value::Cy:
        return double(v.i) / 10000.0;
    case Value::Dec:
        return DecToDouble(v.dec);
    default:
        return v.r;
    }
}

// Rounds half to even into a signed integer range.
bool ToInt(const Value& v, int64_t lo, int64_t hi, int64_t* out) {
    if (v.kind == Value::Int) {
        if (v.i < lo || v.i > hi)
            return false;
        *out = v.i;
        return true;
    }
    if (v.kind == Value::UInt) {
        // Compares unsigned against hi and skips lo, which is correct as long as lo is not
        // positive, as in the calls here.
        if (v.u > uint64_t(hi))
            return false;
        *out = int64_t(v.u);
        return true;
    }
    if (v.kind == Value::Cy) {
        // Integer division leaves a remainder with the sign of the value, and a tie moves away
        // from zero only when q is odd: 2.5 (25000) stays 2, 3.5 (35000) becomes 4, and -3.5
        // becomes -4.
        int64_t q = v.i / 10000, rem = v.i % 10000;
        if (rem > 5000 || (rem == 5000 && (q & 1)))
            ++q;
        else if (rem < -5000 || (rem == -5000 && (q & 1)))
            --q;
        if (q < lo || q > hi)
            return false;
        *out = q;
        return true;
    }
    // In the default rounding mode ties go to the even neighbour, matching the currency case
    // above: 2.5 becomes 2 and 3.5 becomes 4.
    double d = std::nearbyint(ToDouble(v));
    // double(INT64_MAX) is 2^63, which no int64_t holds.
    if (!(d >= double(lo) && d <= double(hi)) || d >= 9223372036854775808.0)
        return false;
    *out = int64_t(d);
    return true;
}

bool ToUInt64(const Value& v, uint64_t* out) {
    if (v.kind == Value::UInt) {
        *out = v.u;
        return true;
    }
    if (v.kind == Value::Real || v.kind == Value::Dec) {
        double d = std::nearbyint(ToDouble(v));
        // The upper bound is 2^64, the first value that no longer fits, hence the strict
        // comparison. NaN and negative results fail as well, but -0.5 rounds to -0 and passes as
        // 0.
        if (!(d >= 0 && d < 18446744073709551616.0))
            return false;
        *out = uint64_t(d);
        return true;
    }
    int64_t i;
    // Signed integers and currency come here; a lower bound of 0 turns negative values away.
    if (!ToInt(v, 0, std::numeric_limits<int64_t>::max(), &i))
        return false;
    *out = uint64_t(i);
    return true;
}

// Decimal digits, an optional point and exponent, into a DECIMAL. False when
// the value does not fit.
bool DigitsToDec(const std::string& text, DECIMAL* out) {
    DECIMAL d{};
    size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        neg = text[i++] == '-';
    U128 m = 0;
    int scale = 0, digits = 0;
    bool point = false;
    // The mantissa of a DECIMAL has 96 bits. m stays within them, so m * 10 plus a digit cannot
    // overflow the 128-bit type before it is compared.
    const U128 max96 = (U128(1) << 96) - 1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            if (point)
                return false;
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        if (m * 10 + unsigned(c - '0') > max96 || (point && scale >= 28)) {
            // A digit before the point cannot be dropped without changing the magnitude, so the
            // number does not fit.
            if (!point)
                return false;
            continue; // further fraction digits are dropped
        }
        m = m * 10 + unsigned(c - '0');
        if (point)
            ++scale;
        ++digits;
    }
    if (!digits)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        int exp = 0;
        auto r = std::from_chars(text.data() + i + 1, text.data() + text.size(), exp);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size())
            return false;
        // The exponent shifts the scale rather than the mantissa: "1.234e-05" has mantissa 1234
        // and scale 3, and ends with scale 8.
        scale -= exp;
        // A DECIMAL has no negative scale, so zeros move into the mantissa instead: "5e3" starts
        // at scale -3 and becomes 5000 at scale 0. It fails once 96 bits are exceeded.
        while (scale < 0) {
            if (m * 10 > max96)
                return false;
            m *= 10;
            ++scale;
        }
        // 28 is the largest scale, so digits beyond it are cut off, not rounded.
        while (scale > 28) {
            m /= 10;
            --scale;
        }
    } else if (i != text.size()) {
        return false;
    }
    d.scale = BYTE(scale);
    // Zero never gets a sign, so "-0" is stored as plain zero.
    d.sign = neg && m ? DECIMAL_NEG : 0;
    d.Hi32 = ULONG(m >> 64);
    d.Lo64 = ULONGLONG(m);
    *out = d;
    return true;
}

std::u16string DecToText(const DECIMAL& d) {
    U128 m = DecMantissa(d);
    std::string digits;
    // Runs at least once, so a zero mantissa still yields the digit 0.
    do {
        digits.insert(digits.begin(), char('0' + int(m % 10)));
        m /= 10;
    } while (m);
    // Pads until a digit stands before the point: mantissa 5 with scale 2 becomes "005" and then
    // "0.05".
    while (int(digits.size()) <= d.scale)
        digits.insert(digits.begin(), '0');
    if (d.scale) {
        digits.insert(digits.size() - d.scale, 1, '.');
        // Stripping is done only after a point was inserted, so the zeros of a whole number such
        // as 100 survive. 2.000 loses its zeros and then its point, leaving "2".
        while (digits.back() == '0')
            digits.pop_back();
        if (digits.back() == '.')
            digits.pop_back();
    }
    if (d.sign && digits != "0")
        digits.insert(digits.begin(), '-');
    return std::u16string(digits.begin(), digits.end());
}

bool ToDec(const Value& v, DECIMAL* out) {
    if (v.kind == Value::Dec) {
        *out = v.dec;
        return true;
    }
    std::string text;
    if (v.kind == Value::Int || v.kind == Value::Cy) {
        text = std::to_string(v.i);
        if (v.kind == Value::Cy) {
            bool neg = v.i < 0;
            std::string abs = neg ? text.substr(1) : text;
            // Five digits leave at least one before the four decimals. An amount of -12 becomes
            // "00012", then "0.0012", and gets its sign back as "-0.0012". The sign is removed
            // first so that it is not counted as a digit.
            while (abs.size() < 5)
                abs.insert(abs.begin(), '0');
            abs.insert(abs.size() - 4, 1, '.');
            text = (neg ? "-" : "") + abs;
        }
    } else if (v.kind == Value::UInt) {
        text = std::to_string(v.u);
    } else {
        if (!std::isfinite(v.r))
            return false;
        // Fifteen significant digits hide the binary tail of a double: 0.1 becomes mantissa 1 with
        // scale 1. Infinity and NaN were turned away above, as they have no digits.
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v.r, std::chars_format::general, 15);
        text.assign(buf, r.ptr);
    }
    return DigitsToDec(text, out);
}

std::u16string Trim(const BSTR s) {
    // A null BSTR counts as an empty string, and the stored length is used, so embedded nulls do
    // not cut the text short.
    std::u16string t(s ? s : u"", SysStringLen(s));
    size_t a = t.find_first_not_of(u" \t");
    if (a == std::u16string::npos)
        return {};
    size_t b = t.find_last_not_of(u" \t");
    return t.substr(a, b - a + 1);
}

// Number text: sign, digits, fraction, exponent; "&H"/"&O" integers.
bool ParseNumber(const BSTR s, Value* out) {
    std::u16string t = Trim(s);
    if (t.empty())
        return false;
    std::string a;
    for (char16_t c : t) {
        if (c > 0x7F)
            return false;
        a += char(c);
    }
    if (a.size() > 2 && a[0] == '&' && (a[1] == 'H' || a[1] == 'h' || a[1] == 'O' || a[1] == 'o')) {
        int base = (a[1] == 'H' || a[1] == 'h') ? 16 : 8;
        uint64_t u = 0;
        auto r = std::from_chars(a.data() + 2, a.data() + a.size(), u, base);
        if (r.ec != std::errc() || r.ptr != a.data() + a.size() || u > 0xFFFFFFFFull)
            return false;
        // Up to 16 bits is a 16-bit value, up to 32 bits a 32-bit one, as Automation reads them.
        out->kind = Value::Int;
        // The width decides the sign: &HFFFF is read as 16 bits and gives -1, &H10000 gives 65536,
        // and &HFFFFFFFF gives -1 again.
        out->i = u <= 0xFFFF ? int16_t(uint16_t(u)) : int32_t(uint32_t(u));
        return true;
    }
    size_t start = a[0] == '+' ? 1 : 0;
    const char* b = a.data() + start;
    const char* e = a.data() + a.size();
    int64_t i;
    // Integers are tried first so that 64-bit values stay exact. Text beyond that range, such as
    // "9223372036854775808", fails here and is read as a double below.
    auto ri = std::from_chars(b, e, i);
    if (ri.ec == std::errc() && ri.ptr == e) {
        out->kind = Value::Int;
        out->i = i;
        return true;
    }
    double d;
    auto rd = std::from_chars(b, e, d, std::chars_format::general);
    // from_chars also accepts words such as "inf" and "nan", with or without a minus sign; they
    // are not numbers for Automation text and are refused by their first letter.
    if (rd.ec != std::errc() || rd.ptr != e || (b < e && (*b == 'i' || *b == 'I' || *b == 'n' || *b == 'N')) ||
        (b + 1 < e && *b == '-' && (b[1] == 'i' || b[1] == 'I' || b[1] == 'n' || b[1] == 'N')))
        return false;
    out->kind = Value::Real;
    out->r = d;
    return true;
}

// Expects v freshly constructed, since the integer cases leave kind at its default Int. target
// matters only for strings, where it selects extra text forms to try first.
HRESULT SourceValue(const VARIANT& s, VARTYPE target, Value* v) {
    switch (s.vt) {
    case VT_EMPTY:
        v->kind = Value::Int;
        v->i = 0;
        return S_OK;
    case VT_I1:
        v->i = s.cVal;
        return S_OK;
    case VT_UI1:
        v->i = s.bVal;
        return S_OK;
    case VT_I2:
        v->i = s.iVal;
        return S_OK;
    case VT_UI2:
        v->i = s.uiVal;
        return S_OK;
    case VT_I4:
    case VT_INT:
        v->i = s.lVal;
        return S_OK;
    case VT_UI4:
    case VT_UINT:
        v->i = s.ulVal;
        return S_OK;
    case VT_I8:
        v->i = s.llVal;
        return S_OK;
    case VT_UI8:
        v->kind = Value::UInt;
        v->u = s.ullVal;
        return S_OK;
    case VT_BOOL:
        // True is -1 in Automation, so converting it to a number gives -1, not 1.
        v->i = s.boolVal ? -1 : 0;
        return S_OK;
    case VT_R4:
        v->kind = Value::Real;
        v->r = s.fltVal;
        return S_OK;
    case VT_R8:
    case VT_DATE:
        v->kind = Value::Real;
        v->r = s.dblVal;
        return S_OK;
    case VT_CY:
        v->kind = Value::Cy;
        v->i = s.cyVal.int64;
        return S_OK;
    case VT_DECIMAL:
        v->kind = Value::Dec;
        v->dec = s.decVal;
        // In a VARIANT this word of the DECIMAL shares its place with vt, so it holds the type
        // code and is cleared in the copy.
        v->dec.wReserved = 0;
        return S_OK;
    case VT_BSTR: {
        // A text that is no date falls through to the number parser, so "1.5" is accepted as the
        // serial date 1.5.
        if (target == VT_DATE) {
            DATE d;
            if (ParseDate(s.bstrVal ? s.bstrVal : u"", SysStringLen(s.bstrVal), &d)) {
                v->kind = Value::Real;
                v->r = d;
                return S_OK;
            }
        }
        if (target == VT_BOOL) {
            std::u16string t = Trim(s.bstrVal);
            if (EqualNoCase(t, u"true") || EqualNoCase(t, u"#true#")) {
                v->i = -1;
                return S_OK;
            }
            if (EqualNoCase(t, u"false") || EqualNoCase(t, u"#false#")) {
                v->i = 0;
                return S_OK;
            }
        }
        // Reads the digits straight into a DECIMAL, which keeps more of them than a double could.
        // Forms refused here, such as "&H10", still get their chance in ParseNumber.
        if (target == VT_DECIMAL) {
            std::u16string t = Trim(s.bstrVal);
            std::string a(t.begin(), t.end());
            bool ascii = true;
            for (char16_t c : t)
                ascii = ascii && c < 0x80;
            if (ascii && DigitsToDec(a, &v->dec)) {
                v->kind = Value::Dec;
                return S_OK;
            }
        }
        return ParseNumber(s.bstrVal, v) ? S_OK : DISP_E_TYPEMISMATCH;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

std::u16string ValueText(const VARIANT& s, USHORT flags) {
    switch (s.vt) {
    case VT_EMPTY:
        return {};
    case VT_BOOL:
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
            return s.boolVal ? u"True" : u"False";
        return s.boolVal ? u"-1" : u"0";
    case VT_R4:
        // Seven digits suit a float: 0.1f prints as "0.1" instead of showing the error that
        // appears once it is widened to double.
        return FormatDouble(s.fltVal, 7);
    case VT_R8:
        return FormatDouble(s.dblVal, 15);
    case VT_DATE:
        return FormatDate(s.date);
    case VT_DECIMAL:
        return DecToText(s.decVal);
    case VT_CY: {
        DECIMAL d;
        Value v;
        v.kind = Value::Cy;
        v.i = s.cyVal.int64;
        ToDec(v, &d);
        return DecToText(d);
    }
    case VT_UI8: {
        std::string t = std::to_string(s.ullVal);
        return std::u16string(t.begin(), t.end());
    }
    default: {
        Value v;
        // The remaining integer types all land in v.i. VT_UI8 needs its own case above because its
        // value goes into u.
        SourceValue(s, VT_I8, &v);
        std::string t = std::to_string(v.i);
        return std::u16string(t.begin(), t.end());
    }
    }
}

HRESULT ToTarget(const VARIANT& s, USHORT flags, VARTYPE vt, VARIANT* out) {
    VariantInit(out);
    if (vt == VT_BSTR) {
        if (s.vt == VT_BSTR) {
            out->bstrVal = SysAllocStringLen(s.bstrVal, SysStringLen(s.bstrVal));
        } else {
            // FormatDate reports a date it cannot express by an empty string, and this turns it
            // into an error instead of returning empty text.
            if (s.vt == VT_DATE && FormatDate(s.date).empty())
                return DISP_E_OVERFLOW;
            std::u16string t = ValueText(s, flags);
            out->bstrVal = SysAllocStringLen(t.data(), UINT(t.size()));
        }
        if (!out->bstrVal)
            return E_OUTOFMEMORY;
        out->vt = VT_BSTR;
        return S_OK;
    }
    Value v;
    HRESULT hr = SourceValue(s, vt, &v);
    if (FAILED(hr))
        return hr;
    // Integer targets: range, then the low bytes of the value in place.
    static const struct {
        VARTYPE vt;
        int64_t lo, hi;
    } ranges[] = {{VT_I1, -128, 127},
                  {VT_UI1, 0, 255},
                  {VT_I2, -32768, 32767},
                  {VT_UI2, 0, 65535},
                  {VT_I4, INT32_MIN, INT32_MAX},
                  {VT_INT, INT32_MIN, INT32_MAX},
                  {VT_UI4, 0, UINT32_MAX},
                  {VT_UINT, 0, UINT32_MAX},
                  {VT_I8, INT64_MIN, INT64_MAX}};
    // VT_UI8 is not in the table since its upper limit does not fit the int64_t bounds; it is
    // handled in the switch below.
    for (const auto& r : ranges) {
        if (r.vt != vt)
            continue;
        int64_t i = 0;
        if (!ToInt(v, r.lo, r.hi, &i))
            return DISP_E_OVERFLOW;
        out->llVal = 0;
        std::memcpy(&out->llVal, &i, ScalarSize(vt)); // little-endian: the low bytes
        out->vt = vt;
        return S_OK;
    }
    switch (vt) {
    case VT_UI8:
        if (!ToUInt64(v, &out->ullVal))
            return DISP_E_OVERFLOW;
        break;
    case VT_R4: {
        double d = ToDouble(v);
        // A finite value beyond the float range, such as 1e39, is an overflow, whereas infinity
        // and NaN are passed on as they are.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
            return DISP_E_OVERFLOW;
        out->fltVal = float(d);
        break;
    }
    case VT_R8:
        out->dblVal = ToDouble(v);
        break;
    case VT_DATE: {
        double d = ToDouble(v);
        if (!(d >= kMinDate && d <= kMaxDate))
            return DISP_E_OVERFLOW;
        out->date = d;
        break;
    }
    case VT_BOOL:
        // Tests the value without rounding, so 0.25 is true although it would convert to the
        // integer 0.
        out->boolVal = ToDouble(v) != 0 || (v.kind == Value::Int && v.i) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_CY: {
        if (v.kind == Value::Cy) {
            out->cyVal.int64 = v.i;
        } else if (v.kind == Value::Int) {
            // Currency counts ten-thousandths, so the bound is checked before the multiplication,
            // which could otherwise overflow. The largest whole amount accepted is
            // 922337203685477.
            if (v.i > INT64_MAX / 10000 || v.i < INT64_MIN / 10000)
                return DISP_E_OVERFLOW;
            out->cyVal.int64 = v.i * 10000;
        } else {
            double d = std::nearbyint(ToDouble(v) * 10000.0);
            if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
                return DISP_E_OVERFLOW;
            out->cyVal.int64 = int64_t(d);
        }
        break;
    }
    case VT_DECIMAL: {
        DECIMAL d;
        if (!ToDec(v, &d))
            return DISP_E_OVERFLOW;
        // This assignment also covers the place of vt, so the type may be set only afterwards, as
        // happens at the end. On the error paths vt is still VT_EMPTY and the caller has nothing
        // to release.
        out->decVal = d;
        break;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
    out->vt = vt;
    return S_OK;
}

// Convert asks this before ToTarget, so an unsupported target type is reported as
// DISP_E_BADVARTYPE before the source is examined as a scalar.
bool IsScalarTarget(VARTYPE vt) {
    return vt == VT_I1 || vt == VT_UI1 || vt == VT_I2 || vt == VT_UI2 || vt == VT_I4 ||
           vt == VT_UI4 || vt == VT_INT || vt == VT_UINT || vt == VT_I8 || vt == VT_UI8 ||
           vt == VT_R4 || vt == VT_R8 || vt == VT_CY || vt == VT_DATE || vt == VT_BOOL ||
           vt == VT_BSTR || vt == VT_DECIMAL;
}

HRESULT Convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT* out, int depth);

// The value of an object: its DISPID_VALUE property.
HRESULT ObjectValue(IUnknown* unk, VARTYPE srcVt, USHORT flags, VARTYPE vt, VARIANT* out, int depth) {
    // The depth limit ends chains of objects whose default property is again an object, or even
    // the same one. Depths 0 to 8 are asked and depth 9 is refused.
    if (!unk || (flags & VARIANT_NOVALUEPROP) || depth > 8)
        return DISP_E_TYPEMISMATCH;
    IDispatch* disp = nullptr;
    if (srcVt == VT_DISPATCH) {
        // The extra reference matches the one QueryInterface would return, so the single Release
        // below is right for both paths.
        disp = (IDispatch*)unk;
        disp->AddRef();
    } else if (FAILED(unk->QueryInterface(IID_IDispatch, (void**)&disp)) || !disp) {
        return DISP_E_TYPEMISMATCH;
    }
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = disp->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                              &none, &value, nullptr, nullptr);
    disp->Release();
    if (FAILED(hr))
        return DISP_E_TYPEMISMATCH;
    // out receives its own string, array or reference, so the property value can be cleared right
    // after.
    hr = Convert(value, flags, vt, out, depth + 1);
    VariantClear(&value);
    return hr;
}

HRESULT Convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT* out, int depth) {
    VariantInit(out);
    if (vt == VT_EMPTY)
        return S_OK;
    // Arrays are never converted element by element; the target must have exactly the same type,
    // and the result is a separate copy.
    if (src.vt & VT_ARRAY) {
        if (vt != src.vt)
            return DISP_E_TYPEMISMATCH;
        return VariantCopy(out, &src);
    }
    if (vt & VT_ARRAY)
        return DISP_E_TYPEMISMATCH;
    if (vt == VT_NULL) {
        if (src.vt != VT_NULL)
            return DISP_E_TYPEMISMATCH;
        out->vt = VT_NULL;
        return S_OK;
    }
    // Null turns into nothing but null, or empty by the first test; it is not read as 0 or as an
    // empty string.
    if (src.vt == VT_NULL)
        return DISP_E_TYPEMISMATCH;
    if (vt == VT_ERROR) {
        if (src.vt != VT_ERROR)
            return DISP_E_TYPEMISMATCH;
        *out = src;
        return S_OK;
    }
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        // An empty source gives a null object pointer of the requested type.
        if (src.vt == VT_EMPTY) {
            out->vt = vt;
            out->punkVal = nullptr;
            return S_OK;
        }
        if (src.vt != VT_DISPATCH && src.vt != VT_UNKNOWN)
            return DISP_E_TYPEMISMATCH;
        out->vt = vt;
        out->punkVal = nullptr;
        if (!src.punkVal)
            return S_OK;
        // The reference returned by QueryInterface belongs to out. If it fails, out is reset
        // because its type was already set above.
        HRESULT hr = src.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                                 (void**)&out->punkVal);
        if (FAILED(hr)) {
            VariantInit(out);
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    // Reached only when the target is not an object type, so the object must supply a plain value
    // through its default property.
    if (src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN)
        return ObjectValue(src.punkVal, src.vt, flags, vt, out, depth);
    if (src.vt == VT_ERROR)
        return DISP_E_TYPEMISMATCH;
    if (!IsScalarTarget(vt))
        return DISP_E_BADVARTYPE;
    return ToTarget(src, flags, vt, out);
}

} // namespace

HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID, USHORT flags,
                            VARTYPE vt) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (vt & VT_BYREF)
        return DISP_E_BADVARTYPE;
    VARIANT plain;
    VariantInit(&plain);
    const VARIANT* from = src;
    // plain owns a copy of the referenced value and is cleared after the conversion on success and
    // failure alike. For other sources it stays empty and clearing it does nothing.
    if (src->vt & VT_BYREF) {
        HRESULT hr = VariantCopyInd(&plain, src);
        if (FAILED(hr))
            return hr;
        from = &plain;
    }
    VARIANT result;
    HRESULT hr = Convert(*from, flags, vt, &result, 0);
    VariantClear(&plain);
    if (FAILED(hr))
        return hr;
    // dest is cleared only after the result is complete, so src and dest may be the same variant.
    // If the clearing fails, the finished result has to be released here.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // Moves ownership of any string, array or reference from result to dest; result must not be
    // cleared afterwards.
    std::memcpy(dest, &result, sizeof(VARIANT));
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
    return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}
