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
// Rounds half up at digit position p (0-based) and cuts the string there. Positions
// at or beyond count read as zeros (see XeDigitAt), so a shorter string needs no
// padding.
void XeRoundDigits(Xe_DigitString& d, int p);
inline char XeDigitAt(const Xe_DigitString& d, int j) {
    return j < d.count ? d.digits[j] : '0';
}

// The number texts below write ASCII into out, which holds XE_NUMTEXT_ROOM
// characters; a precision (decimals, significant digits) above
// XE_NUMTEXT_MAX_PRECISION counts as that. Each gives the length, writes a
// terminator and sets negative from x; the text itself carries no sign. An infinite
// (or not-a-number) value gives "1#INF".
enum { XE_NUMTEXT_MAX_PRECISION = 400, XE_NUMTEXT_ROOM = XE_NUMTEXT_MAX_PRECISION + 64 };

// Fixed text with the given decimals (at most 15 significant digits; exponent form
// with 7 digits when the point lies more than 15 places from the first digit).
int XeFixedText(double x, int limit, int decimals, char* out, bool& negative);
// The fixed text with 10 decimals, trailing zeros and then a bare point removed.
int XeTrimmedFixedText(double x, char* out, bool& negative);
// Exponent form with `digits` significant digits: d.ddd, the letter, the sign and at
// least two exponent digits.
int XeExponentText(double x, int digits, char letter, char* out, bool& negative);
// Fixed or exponent form, chosen by the decimal exponent, with `digits` significant
// digits and trailing zeros dropped (the general conversion); alternate keeps a
// point that no decimal follows.
int XeGeneralText(double x, int digits, bool alternate, char letter, char* out, bool& negative);
// The text of a double as the strings' Set (double) gives it: "0" below 1e-10, else
// the trimmed fixed text, "-" in front when negative. out holds 72 characters;
// gives the length.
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
