/*
 * Converts numbers between plain form and a locale's written form, and settles which locale an
 * owner's number engines use. The format object pairs a Windows NUMBERFMTW record with separator
 * buffers of its own, so whatever replaces the record must point it at those buffers again. Format
 * hands a copy of the record to GetNumberFormatW, and Unformat reads such text back with the same
 * separators. The owner's choice is read from its settings under a lock, then kept and shared as a
 * constant object.
 */
#include "components/mask/Xe_MaskNumberFormat.h"

#include <cstring>

#include <xeport/codepage.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "components/mask/Xe_MaskText.h"

// Each digit 1 to 9 appends itself, and a text that does not end in 0 repeats its
// last group, which the number says with a trailing 0 ("3" is 30). Eight digits at
// most, so that the number stays within the record's range.
UINT Xe_MaskNumberFormat::GroupingOfText(const WCHAR* text) {
    UINT grouping = 0;
    int digits = 0;
    WCHAR last = 0;
    for (const WCHAR* p = text; p && *p; ++p) {
        if (*p >= u'1' && *p <= u'9' && digits < 8) {
            grouping = grouping * 10 + (UINT)(*p - u'0');
            ++digits;
        }
        last = *p;
    }
    // "3;2;0" ends in 0 and stays 32, while "3;2" ends in 2 and becomes 320. A null or empty text
    // leaves last at 0 and gives 0, which means no grouping.
    if (last && last != u'0') grouping *= 10;
    return grouping;
}

Xe_MaskNumberFormat::Xe_MaskNumberFormat() {
    m_decimal[0] = u'.';
    m_thousand[0] = u',';
    m_format.NumDigits = 2;
    m_format.LeadingZero = 1;
    m_format.Grouping = 3;
    m_format.NegativeOrder = 1;
    PointRecordAtBuffers();
}

Xe_MaskNumberFormat::Xe_MaskNumberFormat(const Xe_MaskNumberFormat& other) {
    *this = other;
}

Xe_MaskNumberFormat& Xe_MaskNumberFormat::operator=(const Xe_MaskNumberFormat& other) {
    m_lcid = other.m_lcid;
    std::memcpy(m_decimal, other.m_decimal, sizeof m_decimal);
    std::memcpy(m_thousand, other.m_thousand, sizeof m_thousand);
    m_format = other.m_format;
    // The record just copied still points at the other object's buffers; left so, it would follow
    // that object's later changes and dangle once it is gone.
    PointRecordAtBuffers();
    return *this;
}

Xe_MaskNumberFormat::~Xe_MaskNumberFormat() = default;

void Xe_MaskNumberFormat::PointRecordAtBuffers() {
    m_format.lpDecimalSep = m_decimal;
    m_format.lpThousandSep = m_thousand;
}

int Xe_MaskNumberFormat::Load(LCID lcid) {
    m_lcid = lcid;
    std::memset(m_decimal, 0, sizeof m_decimal);
    std::memset(m_thousand, 0, sizeof m_thousand);
    m_format = NUMBERFMTW{};
    // Clearing the record also nulled its separator pointers. The look-ups below fill the buffers,
    // not the pointers.
    PointRecordAtBuffers();
    int ok = 1;
    auto number = [&](LCTYPE type, UINT& field) {
        // With LOCALE_RETURN_NUMBER Windows writes a DWORD into the buffer, yet the size is still
        // counted in characters: 4 / 2 = 2.
        DWORD value = 0;
        if (GetLocaleInfoW(lcid, type | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value),
                           (int)(sizeof value / sizeof(WCHAR))) > 0)
            field = value;
        else
            ok = 0;
    };
    auto text = [&](LCTYPE type, WCHAR* buffer, int chars) {
        if (GetLocaleInfoW(lcid, type, buffer, chars) <= 0) {
            std::memset(buffer, 0, sizeof(WCHAR) * (size_t)chars);
            ok = 0;
        }
    };
    number(LOCALE_IDIGITS, m_format.NumDigits);
    number(LOCALE_ILZERO, m_format.LeadingZero);
    text(LOCALE_SDECIMAL, m_decimal, 10);
    text(LOCALE_STHOUSAND, m_thousand, 10);
    number(LOCALE_INEGNUMBER, m_format.NegativeOrder);
    WCHAR grouping[32] = {};
    text(LOCALE_SGROUPING, grouping, 32);
    m_format.Grouping = GroupingOfText(grouping);
    return ok;
}

void Xe_MaskNumberFormat::Set(LCID lcid, const NUMBERFMTW& record) {
    m_lcid = lcid;
    m_format = record;
    auto copy = [](WCHAR* buffer, const WCHAR* text) {
        std::memset(buffer, 0, sizeof(WCHAR) * 10);
        // At most indexes 0 to 8 are written, so the tenth element stays 0 and ends the text. A
        // null separator becomes an empty one.
        for (int i = 0; text && text[i] && i < 9; ++i) buffer[i] = text[i];
    };
    copy(m_decimal, record.lpDecimalSep);
    copy(m_thousand, record.lpThousandSep);
    PointRecordAtBuffers();
}

std::u16string Xe_MaskNumberFormat::Format(std::u16string_view plain, int grouping,
                                           int fractionDigits) const {
    // GetNumberFormatW accepts digits, one point and a leading minus sign, but no plus sign.
    if (!plain.empty() && plain.front() == u'+') plain.remove_prefix(1);
    std::u16string value(plain);
    NUMBERFMTW record = m_format;
    if (!grouping) record.Grouping = 0;
    // To keep the fraction as it is, the number is formatted with a one-digit
    // stand-in fraction that the real digits then replace: the sign decoration of
    // every negative order stays where the locale puts it.
    std::u16string fraction;
    const size_t point = value.find(u'.');
    // With the default format and a negative count, "-1234.567" is sent as "-1234.1" with one
    // digit, comes back as "-1,234.1", and the 1 after the separator is replaced by "567". Nothing
    // is rounded. "12." has no digit after the point and takes the next branch, which cuts it to
    // "12".
    const bool keepFraction =
        fractionDigits < 0 && point != std::u16string::npos && point + 1 < value.size();
    if (keepFraction) {
        fraction = value.substr(point + 1);
        value.resize(point + 1);
        value += u'1';
        record.NumDigits = 1;
    } else if (fractionDigits < 0) {
        if (point != std::u16string::npos) value.resize(point);
        record.NumDigits = 0;
    } else {
        record.NumDigits = (UINT)fractionDigits;
    }
    WCHAR out[256];
    const int n = GetNumberFormatW(m_lcid, 0, value.c_str(), &record, out, 256);
    if (n <= 0) return std::u16string();
    // The count returned by GetNumberFormatW includes the terminating zero.
    std::u16string text(out, (size_t)n - 1);
    if (keepFraction) {
        // An empty separator would be found at position 0 and the fraction would overwrite the
        // first character, so it counts as not found and the result is empty.
        const size_t sep = m_decimal[0] ? text.find(m_decimal) : std::u16string::npos;
        if (sep == std::u16string::npos) return std::u16string();
        text.replace(sep + std::char_traits<char16_t>::length(m_decimal), 1, fraction);
    }
    return text;
}

std::u16string Xe_MaskNumberFormat::Unformat(std::u16string_view text) const {
    text = xemask::Trimmed(text);
    std::u16string out;
    out.reserve(text.size() + 1);
    // The sign is settled before the loop, because the loop drops signs and parentheses wherever
    // they stand. With the default separators "(1,234.50)" becomes "-1234.50". Parentheses count
    // only as a pair.
    const bool negative = m_format.NegativeOrder <= 4 && !text.empty() &&
                          ((text.front() == u'(' && text.back() == u')') || text.front() == u'-' ||
                           text.back() == u'-');
    if (negative) out += u'-';
    // The loop passes over an empty separator: it would match at every position and advance i by
    // 0, so the loop would never end.
    const std::u16string_view thousand(m_thousand), decimal(m_decimal);
    for (size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        if (c == u'(' || c == u')' || c == u'-' || c == u'+' || c == u' ') {
            ++i;
        } else if (!thousand.empty() && text.substr(i, thousand.size()) == thousand) {
            i += thousand.size();
        } else if (!decimal.empty() && text.substr(i, decimal.size()) == decimal) {
            out += u'.';
            i += decimal.size();
        } else {
            // Other characters, letters included, are copied unchanged; the result is not checked
            // to be a number.
            out += c;
            ++i;
        }
    }
    return out;
}

std::shared_ptr<const Xe_MaskNumberLocale> XeMaskDefaultNumberLocale() {
    static const std::shared_ptr<const Xe_MaskNumberLocale> kDefault =
        std::make_shared<const Xe_MaskNumberLocale>();
    return kDefault;
}

Xe_MaskNumberEnv::~Xe_MaskNumberEnv() = default;

std::shared_ptr<const Xe_MaskNumberLocale> Xe_MaskNumberEnv::GetNumberLocale() {
    // The lock is held while the settings are read, so threads that arrive together share one
    // reading. The owner's three virtual functions must not call back into this method, since the
    // mutex is not recursive.
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_locale) return m_locale;
    // The default is returned without being stored, so a later call can still read the settings
    // once the owner is on a form.
    if (!IsOnForm()) return XeMaskDefaultNumberLocale();
    m_locale = std::make_shared<const Xe_MaskNumberLocale>(XeMaskReadNumberLocale(*this));
    return m_locale;
}

Xe_MaskNumberLocale XeMaskReadNumberLocale(Xe_MaskNumberEnv& env) {
    Xe_MaskNumberLocale chosen;

    Xe_WString use = env.GetRegistryValue(u"UseLocaleFormat");
    use.Remove(u' ');
    if (WCHAR* d = use.GetSafeBuffer(-1))
        for (int i = 0, n = use.GetLength(); i < n; ++i)
            if (d[i] >= u'A' && d[i] <= u'Z') d[i] = (WCHAR)(d[i] + 32);
    if (!use.IsEmpty()) {
        if (use.IsNumber()) {
            chosen.nUseLocale = use.ToInteger();
        } else {
            const std::u16string_view items(use, (size_t)use.GetLength());
            // "grid,maskeditnumber" gives the items 0 to 4 and 5 to 19; begin then becomes 20,
            // past the size of 19, and the loop ends. Items must match whole.
            for (size_t begin = 0; begin <= items.size();) {
                size_t end = items.find(u',', begin);
                if (end == std::u16string_view::npos) end = items.size();
                if (items.substr(begin, end - begin) == u"maskeditnumber") chosen.nUseLocale = 1;
                begin = end + 1;
            }
        }
    }

    Xe_WString locale = env.GetRegistryValue(u"LocaleFormat");
    locale.Trim();
    if (!locale.IsEmpty()) {
        const int id = locale.IsNumber() ? locale.ToInteger() : (int)XeLangToLCID(locale);
        if (id == -1)
            chosen.lcid = env.GetFormLcid();
        else if (id == -9)
            chosen.lcid = GetUserDefaultLCID();
        else
            chosen.lcid = (LCID)id;
    }

    // An empty "LocaleFormat" leaves lcid at 0, so the flag alone loads nothing.
    if (chosen.nUseLocale && chosen.lcid) {
        // Load can fail after filling some fields, so a fresh default replaces the partly zeroed
        // record while the flag and lcid stay as read.
        if (chosen.format.Load(chosen.lcid))
            chosen.nLoaded = 1;
        else
            chosen.format = Xe_MaskNumberFormat(); // the engines keep the defaults
    }
    return chosen;
}
