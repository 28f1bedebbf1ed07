// Number and currency formats of a locale, and the character filter.
#include "grid/model/Xe_GridNumberFormat.h"

#include <cstring>
#include <vector>

#include "XeBaseLib/Xe_AString.h"
#include "XePlatformLib/Xe_RegExp.h"

namespace {

// A numeric locale value: read as text into a work buffer and parsed as C's
// wcstoul reads it in base 0 (a leading 0x hexadecimal, a leading 0 octal).
UINT LocaleNumber(LCID lcid, LCTYPE type) {
    WCHAR buffer[100] = {};
    if (GetLocaleInfoW(lcid, type, buffer, 100) <= 0) return 0;
    const WCHAR* p = buffer;
    while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r' || *p == u'\v' || *p == u'\f')
        ++p;
    if (*p == u'+') ++p;
    unsigned base = 10;
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == u'0') {
        base = 8;
    }
    unsigned long long value = 0;
    for (;; ++p) {
        unsigned digit;
        if (*p >= u'0' && *p <= u'9')
            digit = (unsigned)(*p - u'0');
        else if (*p >= u'a' && *p <= u'f')
            digit = (unsigned)(*p - u'a' + 10);
        else if (*p >= u'A' && *p <= u'F')
            digit = (unsigned)(*p - u'A' + 10);
        else
            break;
        if (digit >= base) break;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return (UINT)value;
}

// A separator text straight into the object's buffer of ten characters.
void LocaleText(LCID lcid, LCTYPE type, WCHAR (&buffer)[10]) {
    buffer[0] = 0;
    if (GetLocaleInfoW(lcid, type, buffer, 10) <= 0) buffer[0] = 0;
    buffer[9] = 0;
}

UINT LocaleGrouping(LCID lcid, LCTYPE type) {
    WCHAR buffer[100] = {};
    if (GetLocaleInfoW(lcid, type, buffer, 100) <= 0) return 0;
    return XeGridGroupingOfText(buffer);
}

// The locale values both formats hold: decimals, separators, the sign order and the
// grouping, read in that order; the leading zero is the same query for both.
struct FormatKinds {
    LCTYPE digits, decimal, thousand, negative, grouping;
};

template <class Format>
void FillFormat(Format& format, LCID lcid, const FormatKinds& kinds, WCHAR (&decimal)[10],
                WCHAR (&thousand)[10]) {
    std::memset(&format, 0, sizeof format);
    format.NumDigits = LocaleNumber(lcid, kinds.digits);
    format.LeadingZero = LocaleNumber(lcid, LOCALE_ILZERO);
    LocaleText(lcid, kinds.decimal, decimal);
    format.lpDecimalSep = decimal;
    LocaleText(lcid, kinds.thousand, thousand);
    format.lpThousandSep = thousand;
    format.NegativeOrder = LocaleNumber(lcid, kinds.negative);
    format.Grouping = LocaleGrouping(lcid, kinds.grouping);
}

int Length(const WCHAR* text) {
    int n = 0;
    while (text[n]) ++n;
    return n;
}

} // namespace

UINT XeGridGroupingOfText(const WCHAR* text) {
    UINT grouping = 0;
    for (const WCHAR* p = text; p && *p; ++p) {
        if (*p >= u'1' && *p <= u'9') grouping = grouping * 10 + (UINT)(*p - u'0');
        // The last character taken ends the text: a last group repeats.
        if (*p != u'0' && !p[1]) grouping *= 10;
    }
    return grouping;
}

// ---- numbers

Xe_GridNumberFormat::Xe_GridNumberFormat() : Xe_GridNumberFormat(LOCALE_SYSTEM_DEFAULT) {}

Xe_GridNumberFormat::Xe_GridNumberFormat(LCID lcid) {
    SetDefaultFormat(lcid);
}

int Xe_GridNumberFormat::SetDefaultFormat(LCID lcid) {
    m_Lcid = lcid;
    FillFormat(
        m_NumberFmt, lcid,
        {LOCALE_IDIGITS, LOCALE_SDECIMAL, LOCALE_STHOUSAND, LOCALE_INEGNUMBER, LOCALE_SGROUPING},
        m_DecimalBuf, m_ThousandBuf);
    return 1;
}

Xe_WString Xe_GridNumberFormat::GetFormatNumber(Xe_WString& number, double value, int grouping,
                                                int decimals) {
    NUMBERFMTW format = m_NumberFmt;
    if (grouping == 0) format.Grouping = 0;
    if (decimals >= 0) format.NumDigits = (UINT)decimals;

    const int point = number.Find(u'.', 0);
    const Xe_WString text = decimals < 0 && point > 0 ? number.Left(point) : number;

    const int size = GetNumberFormatW(m_Lcid, 0, text, &format, nullptr, 0);
    if (size <= 0) return Xe_WString();
    std::vector<WCHAR> buffer((size_t)size + 1, 0);
    if (GetNumberFormatW(m_Lcid, 0, text, &format, buffer.data(), size) <= 0) return Xe_WString();
    Xe_WString result(buffer.data());

    if (decimals < 0) {
        // The formatter's fraction goes; the number text's own takes its place. A
        // negative mark after the number stays after the fraction.
        Xe_WString trailing;
        if (text.GetAt(0) == u'-') {
            static const WCHAR* const kAfter[5] = {u")", u"", u"", u"-", u" -"};
            const WCHAR* mark = format.NegativeOrder < 5 ? kAfter[format.NegativeOrder] : u"";
            const int length = result.GetLength(), markLength = Length(mark);
            if (markLength > 0 && length >= markLength &&
                result.Mid(length - markLength) == Xe_WString(mark)) {
                trailing = mark;
                result = result.Left(length - markLength);
            }
        }
        if (format.lpDecimalSep && format.lpDecimalSep[0]) {
            const int cut = result.Find(format.lpDecimalSep[0], 0);
            if (cut >= 0) result = result.Left(cut);
        }
        if (point >= 0) {
            result += format.lpDecimalSep ? format.lpDecimalSep : u"";
            result += number.Mid(point + 1);
        }
        result += trailing;
    }

    // The formatter drops the sign of a number whose digits read as 0.
    const int length = result.GetLength();
    if (value < 0 && length > 0 && result.GetAt(0) != u'-' && result.GetAt(0) != u'(' &&
        result.GetAt(length - 1) != u'-') {
        switch (format.NegativeOrder) {
        case 0:
            result = Xe_WString(u"(") + result + u")";
            break;
        case 1:
            result = Xe_WString(u"-") + result;
            break;
        case 2:
            result = Xe_WString(u"- ") + result;
            break;
        case 3:
            result += u"-";
            break;
        case 4:
            result += u" -";
            break;
        default:
            break;
        }
    }
    return result;
}

Xe_WString Xe_GridNumberFormat::GetUnFormatNumber(Xe_WString& text) {
    text.Trim();
    Xe_WString result;
    const int length = text.GetLength();
    if (length == 0 || text.IsEmpty()) return result;

    const WCHAR* thousand = m_NumberFmt.lpThousandSep ? m_NumberFmt.lpThousandSep : u"";
    const WCHAR* decimal = m_NumberFmt.lpDecimalSep ? m_NumberFmt.lpDecimalSep : u"";
    const int thousandLength = Length(thousand), decimalLength = Length(decimal);

    if (m_NumberFmt.NegativeOrder <= 4) {
        const WCHAR first = text.GetAt(0), last = text.GetAt(length - 1);
        if ((first == u'(' && last == u')') || first == u'-' || last == u'-') result += u'-';
    }
    for (int i = 0; i < length;) {
        const WCHAR c = text.GetAt(i);
        if (c == u' ' || c == u'(' || c == u')' || c == u'+' || c == u'-') {
            ++i;
        } else if (thousandLength > 0 && c == thousand[0]) {
            i += thousandLength;
        } else if (decimalLength > 0 && c == decimal[0]) {
            result += u'.';
            i += decimalLength;
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

// ---- currency

Xe_GridCurrencyFormat::Xe_GridCurrencyFormat() : Xe_GridCurrencyFormat(LOCALE_SYSTEM_DEFAULT) {}

Xe_GridCurrencyFormat::Xe_GridCurrencyFormat(LCID lcid) {
    SetDefaultFormat(lcid);
}

int Xe_GridCurrencyFormat::SetDefaultFormat(LCID lcid) {
    m_Lcid = lcid;
    FillFormat(m_CurrencyFmt, lcid,
               {LOCALE_ICURRDIGITS, LOCALE_SMONDECIMALSEP, LOCALE_SMONTHOUSANDSEP, LOCALE_INEGCURR,
                LOCALE_SMONGROUPING},
               m_DecimalBuf, m_ThousandBuf);
    LocaleText(lcid, LOCALE_SCURRENCY, m_SymbolBuf);
    m_CurrencyFmt.lpCurrencySymbol = m_SymbolBuf;
    m_CurrencyFmt.PositiveOrder = LocaleNumber(lcid, LOCALE_ICURRENCY);
    return 1;
}

Xe_WString Xe_GridCurrencyFormat::GetFormatCurrency(Xe_WString&, double, int, int) {
    return Xe_WString();
}

// ---- the filter

Xe_RegExprFilter::~Xe_RegExprFilter() {
    Clear();
}

void Xe_RegExprFilter::SetRegExpr(const Xe_WString& pattern) {
    Clear();
    m_pRegExp = new Xe_RegExp_Object(pattern, Xe_WString());
    // A pattern that does not compile leaves an object that matches nothing.
    m_pRegExp->Compile(Xe_WString());
}

void Xe_RegExprFilter::Clear() {
    delete m_pRegExp;
    m_pRegExp = nullptr;
}

int Xe_RegExprFilter::Check(WCHAR c) const {
    if (!m_pRegExp) return 0;
    const WCHAR text[2] = {c, 0};
    const Xe_AString utf8(text, 1, 65001);
    const int bytes = utf8.GetLength();
    if (bytes <= 0) return 0;
    return m_pRegExp->Test((const char*)utf8, bytes) ? 1 : 0;
}

// ---- the module's defaults

namespace {
Xe_GridCurrencyFormat g_defaultCurrencyFormat;
} // namespace

// The paint pass resets it to the locale of its grid: each user-interface thread has
// its own, made from the system's default on the thread's first use.
Xe_GridNumberFormat& XeGridDefaultNumberFormat() {
    thread_local Xe_GridNumberFormat format(LOCALE_SYSTEM_DEFAULT);
    return format;
}

Xe_GridCurrencyFormat& XeGridDefaultCurrencyFormat() {
    return g_defaultCurrencyFormat;
}

Xe_GridLocaleOptions& XeGridLocaleOptions() {
    thread_local Xe_GridLocaleOptions options;
    return options;
}
