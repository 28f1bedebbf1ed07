// The library's own number texts, shared by both string widths: the decimal digit
// generator behind the texts of doubles, and the integer parsing of atol (never
// dependent on the C library's locale).
#pragma once

#include <cstdint>

namespace xe_base {

// A double as significant decimal digits and the position of the point relative to
// the first digit: the value is 0.d1d2d3... x 10^exponent (3 for 123.4, 0 for 0.5,
// -2 for 0.0012). An infinite (or not-a-number) value holds the text "1#INF".
struct Xe_DigitString {
    enum { CAPACITY = 64 };
    char digits[CAPACITY + 2];
    int count;
    int exponent;
    bool negative;
    bool infinite;
};

// Digits of x with at most limit digits in all, enough for decimals behind the point.
void XeMakeDigits(double x, int limit, int decimals, Xe_DigitString& out);
// Rounds half up at digit position p (0-based), or pads with zeros up to p.
void XeRoundDigits(Xe_DigitString& d, int p);
// Fixed text of the magnitude of x with the given decimals (at most 15 significant
// digits; exponent form with 7 digits beyond 15 integer digits). Writes at most 64
// characters and a terminator; gives the length. Sets negative from x.
int XeFixedText(double x, int limit, int decimals, char* out, bool& negative);
// The text of a double as the strings' Set (double) gives it: "0" below 1e-10, else
// the fixed text with 10 decimals, trailing zeros trimmed, "-" in front when
// negative. out holds 72 characters; gives the length.
int XeDoubleText(double x, char* out);
// Decimal text of an int; out holds 12 characters; gives the length.
int XeIntText(int v, char* out);

template <class C> inline bool XeIsCSpace(C c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

// Leading blanks, an optional sign and the leading digits, saturated to the int
// range; 0 without digits.
template <class C> int XeParseInt(const C* p) {
    if (!p) return 0;
    while (XeIsCSpace(*p)) ++p;
    bool neg = false;
    if (*p == '-' || *p == '+') neg = *p++ == '-';
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > (int64_t)INT32_MAX + 1) v = (int64_t)INT32_MAX + 1;
    }
    if (neg) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return (int)v;
}

} // namespace xe_base
