// Xe_Currency: a fixed-point amount with four decimals, the CURRENCY kind of
// Xe_Variant. One signed 64-bit count of ten-thousandths (1.5 is 15000); the most
// negative value is the overflow marker, which overflowing arithmetic and a
// division by zero give and which then takes part in arithmetic like any amount.
// Nothing throws.
#pragma once

#include <cstdint>

#include "XeClassLib/Xe_ClassDefs.h"
#include "XeBaseLib/Xe_WString.h"

class XE_CLASS_API Xe_Currency {
public:
    static constexpr int64_t OverflowMarker = INT64_MIN;

    constexpr Xe_Currency() : m_nAmount(0) {}
    Xe_Currency(const Xe_Currency&) = default;
    Xe_Currency& operator=(const Xe_Currency&) = default;
    Xe_Currency(LONG units, LONG fraction) : m_nAmount(0) { SetCurrency(units, fraction); }
    Xe_Currency(double value) : m_nAmount(0) { SetCurrency(value); }
    // A null text gives 0.
    Xe_Currency(const WCHAR* text) : m_nAmount(0) { SetCurrency(text); }
    Xe_Currency& operator=(double value) {
        SetCurrency(value);
        return *this;
    }
    Xe_Currency& operator=(const WCHAR* text) {
        SetCurrency(text);
        return *this;
    }
    Xe_Currency& operator=(LONG value) {
        SetCurrency(value, 0);
        return *this;
    }

    // units whole units (the magnitude scaled, then negated for negative units)
    // plus fraction ten-thousandths when fraction is above 0: (-2, 5000) is -1.5.
    void SetCurrency(LONG units, LONG fraction);
    // 1e16 or more in magnitude gives the overflow marker; otherwise the value
    // rounded to four decimals.
    void SetCurrency(double value);
    // Leading blanks, one leading sign, digits with ',' only between groups of
    // three, a '.' and decimals (a fifth decimal rounds); reading stops at the
    // first other character. A null text leaves the amount; no digits give 0; an
    // amount beyond the range gives the overflow marker.
    void SetCurrency(const WCHAR* text);

    // The raw count of ten-thousandths, as the binary forms store it.
    int64_t GetAmount() const { return m_nAmount; }
    void SetAmount(int64_t amount) { m_nAmount = amount; }
    static Xe_Currency FromAmount(int64_t amount) {
        Xe_Currency c;
        c.m_nAmount = amount;
        return c;
    }
    DWORD GetLow() const { return (DWORD)((uint64_t)m_nAmount & 0xFFFFFFFFu); }
    LONG GetHigh() const { return (LONG)(m_nAmount >> 32); }
    int IsOverflow() const { return m_nAmount == OverflowMarker; }

    int operator==(const Xe_Currency& c) const { return m_nAmount == c.m_nAmount; }
    int operator!=(const Xe_Currency& c) const { return m_nAmount != c.m_nAmount; }
    int operator<(const Xe_Currency& c) const { return m_nAmount < c.m_nAmount; }
    int operator>(const Xe_Currency& c) const { return m_nAmount > c.m_nAmount; }
    int operator<=(const Xe_Currency& c) const { return m_nAmount <= c.m_nAmount; }
    int operator>=(const Xe_Currency& c) const { return m_nAmount >= c.m_nAmount; }

    Xe_Currency operator+(const Xe_Currency& c) const;
    Xe_Currency operator-(const Xe_Currency& c) const;
    Xe_Currency& operator+=(const Xe_Currency& c) { return *this = *this + c; }
    Xe_Currency& operator-=(const Xe_Currency& c) { return *this = *this - c; }
    // Two's complement; the marker stays the marker.
    Xe_Currency operator-() const;
    Xe_Currency operator*(LONG n) const;
    Xe_Currency& operator*=(LONG n) { return *this = *this * n; }
    // Truncated; n = 0 gives the overflow marker.
    Xe_Currency operator/(LONG n) const;
    Xe_Currency& operator/=(LONG n) { return *this = *this / n; }

    // 1 when the amount is a whole number.
    int IsInt() const;
    // Whole units, truncated toward zero (cut to 32 bits beyond their range).
    LONG ToInteger() const;
    // The value of ToString's text, read independently of the run-time locale.
    double ToDouble() const;
    // Digits, '.' and up to four decimals without trailing zeros; "-" in front of
    // a negative amount; no group separators ("0", "1.5", "-0.0001").
    Xe_WString ToString() const;
    // The amount in the currency format of the locale (0: the process LCID);
    // ToString's text when the locale cannot format it.
    Xe_WString GetFormatString(DWORD lcid = 0) const;

private:
    int64_t m_nAmount;
};

static_assert(sizeof(Xe_Currency) == 8, "an amount is 8 bytes");
