// Amounts in ten-thousandths: arithmetic with the overflow marker, text reading
// and writing, and the locale's currency format.
#include "XeClassLib/Xe_Currency.h"

#include <charconv>
#include <cmath>

#include <xeport/locale.h>

#include "XeBaseLib/Xe_CodePage.h"

namespace {

constexpr int64_t kMarker = Xe_Currency::OverflowMarker;
constexpr uint64_t kUnit = 10000;
constexpr double kLargestAmount = 922337203685477.5807;

uint64_t Magnitude(int64_t v) {
    return v < 0 ? 0 - (uint64_t)v : (uint64_t)v;
}

// The magnitude given the sign; magnitudes of 2^63 and more make the marker.
int64_t Signed(uint64_t magnitude, bool negative) {
    if (magnitude > (uint64_t)INT64_MAX) return kMarker;
    return negative ? -(int64_t)magnitude : (int64_t)magnitude;
}

bool IsDigit(WCHAR c) {
    return c >= u'0' && c <= u'9';
}
bool IsBlank(WCHAR c) {
    return c == u' ' || c == u'\t';
}

// A ',' counts as a thousands separator when digits stand before it and exactly
// three digits follow it before the next non-digit.
bool IsGroupSeparator(const WCHAR* p, bool digitsBefore) {
    if (*p != u',' || !digitsBefore) return false;
    return IsDigit(p[1]) && IsDigit(p[2]) && IsDigit(p[3]) && !IsDigit(p[4]);
}

} // namespace

void Xe_Currency::SetCurrency(LONG units, LONG fraction) {
    const int64_t whole = (int64_t)Magnitude(units) * (int64_t)kUnit;
    m_nAmount = units < 0 ? -whole : whole;
    if (fraction > 0) m_nAmount += fraction;
}

void Xe_Currency::SetCurrency(double value) {
    // Past the largest amount the text would be in exponent form (read as a small
    // number) or overflow on reading; infinities and NaN are no amounts either.
    if (!(value < kLargestAmount && value > -kLargestAmount)) {
        m_nAmount = kMarker;
        return;
    }
    Xe_WString text;
    text.Format(u"%21.4f", value);
    SetCurrency(static_cast<const WCHAR*>(text));
}

void Xe_Currency::SetCurrency(const WCHAR* text) {
    if (!text) return;
    const WCHAR* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
    uint64_t v = 0;
    bool overflow = false;
    bool digits = false;
    for (;; ++p) {
        if (IsDigit(*p)) {
            const uint64_t d = (uint64_t)(*p - u'0') * kUnit;
            if (v > (UINT64_MAX - d) / 10)
                overflow = true;
            else
                v = v * 10 + d;
            digits = true;
        } else if (!IsGroupSeparator(p, digits)) {
            break;
        }
    }
    if (*p == u'.') {
        ++p;
        uint64_t step = kUnit;
        for (int place = 0; IsDigit(*p); ++p, ++place) {
            const uint64_t d = (uint64_t)(*p - u'0');
            if (place == 4) {
                // The fifth decimal rounds the fourth, half away from zero.
                if (d >= 5) {
                    if (v == UINT64_MAX)
                        overflow = true;
                    else
                        ++v;
                }
                break;
            }
            step /= 10;
            if (v > UINT64_MAX - d * step)
                overflow = true;
            else
                v += d * step;
        }
    }
    m_nAmount = overflow ? kMarker : Signed(v, negative);
}

Xe_Currency Xe_Currency::operator+(const Xe_Currency& c) const {
    const int64_t sum = (int64_t)((uint64_t)m_nAmount + (uint64_t)c.m_nAmount);
    const bool sameSigns = (m_nAmount < 0) == (c.m_nAmount < 0);
    if (sameSigns && (sum < 0) != (m_nAmount < 0)) return FromAmount(kMarker);
    return FromAmount(sum);
}

Xe_Currency Xe_Currency::operator-(const Xe_Currency& c) const {
    const int64_t difference = (int64_t)((uint64_t)m_nAmount - (uint64_t)c.m_nAmount);
    const bool differentSigns = (m_nAmount < 0) != (c.m_nAmount < 0);
    if (differentSigns && (difference < 0) != (m_nAmount < 0)) return FromAmount(kMarker);
    return FromAmount(difference);
}

Xe_Currency Xe_Currency::operator-() const {
    return FromAmount((int64_t)(0 - (uint64_t)m_nAmount));
}

Xe_Currency Xe_Currency::operator*(LONG n) const {
    if (m_nAmount == 0 || n == 0) return Xe_Currency();
    if (m_nAmount == kMarker && n == 1) return *this;
    const uint64_t a = Magnitude(m_nAmount), b = Magnitude(n);
    if (a > (uint64_t)INT64_MAX / b) return FromAmount(kMarker);
    return FromAmount(Signed(a * b, (m_nAmount < 0) != (n < 0)));
}

Xe_Currency Xe_Currency::operator/(LONG n) const {
    if (n == 0) return FromAmount(kMarker);
    const uint64_t q = Magnitude(m_nAmount) / Magnitude(n);
    // The marker divided by 1 or -1 keeps a magnitude of 2^63: the marker again.
    return FromAmount(Signed(q, (m_nAmount < 0) != (n < 0)));
}

int Xe_Currency::IsInt() const {
    return m_nAmount % (int64_t)kUnit == 0;
}

LONG Xe_Currency::ToInteger() const {
    return (LONG)(m_nAmount / (int64_t)kUnit);
}

double Xe_Currency::ToDouble() const {
    // ToString's text read with '.' as the decimal point whatever the run-time
    // locale says, so that the value never depends on it.
    char text[32];
    const Xe_WString s = ToString();
    int n = 0;
    for (const WCHAR* p = s; p && *p && n < 31; ++p) text[n++] = (char)*p;
    double value = 0;
    std::from_chars(text, text + n, value);
    return value;
}

Xe_WString Xe_Currency::ToString() const {
    // Digits of the magnitude, right to left, with the point before the last four.
    WCHAR text[32];
    int i = 31;
    text[i] = 0;
    uint64_t m = Magnitude(m_nAmount);
    int written = 0;
    while (m || written < 5) {
        if (written == 4) text[--i] = u'.';
        text[--i] = (WCHAR)(u'0' + m % 10);
        m /= 10;
        ++written;
    }
    if (m_nAmount < 0) text[--i] = u'-';
    int end = 31;
    while (text[end - 1] == u'0') --end;
    if (text[end - 1] == u'.') --end;
    return Xe_WString(text + i, end - i);
}

Xe_WString Xe_Currency::GetFormatString(DWORD lcid) const {
    const Xe_WString plain = ToString();
    if (!lcid) lcid = XeGetLCID();
    WCHAR out[128];
    if (GetCurrencyFormatW(lcid, LOCALE_NOUSEROVERRIDE, plain, nullptr, out, 128) <= 0)
        return plain;
    return Xe_WString(out);
}
