#include "baselib/Xe_NumText.h"

#include <cmath>
#include <cstring>

namespace xe_base {

namespace {

void Put(Xe_DigitString& d, char c) {
    if (d.count < Xe_DigitString::CAPACITY) d.digits[d.count++] = c;
}

} // namespace

void XeMakeDigits(double x, int limit, int decimals, Xe_DigitString& d) {
    if (limit > Xe_DigitString::CAPACITY) limit = Xe_DigitString::CAPACITY;
    d.count = 0;
    d.exponent = 0;
    d.negative = std::signbit(x);
    d.infinite = !std::isfinite(x);
    if (d.infinite) {
        std::memcpy(d.digits, "1#INF", 5);
        d.count = 5;
        return;
    }
    if (x == 0) {
        d.digits[0] = '0';
        d.count = 1;
        d.exponent = 1;
        d.negative = false;
        return;
    }
    const double v = std::fabs(x);
    double I = std::floor(v);
    double F = v - I;
    int k = 0;
    if (I >= 1e14) {
        F = 0;
        while (I >= 1e15) {
            I /= 10;
            ++k;
        }
        // Only whole digits are written from here on.
        I = std::floor(I);
    } else if (F == 0) {
        // Trailing zeros of a whole number become the count k.
        do {
            const double q = I / 10;
            I = std::floor(q);
            F = q - I;
            ++k;
        } while (F == 0);
    }

    int i = 0;
    if (I != 0) {
        char rev[24];
        while (I != 0 && i < limit && i < (int)sizeof rev) {
            const double q = I / 10;
            const double whole = std::floor(q);
            int digit = (int)((q - whole + 0.03) * 10);
            if (digit > 9) digit = 9;
            rev[i++] = (char)('0' + digit);
            I = whole;
        }
        for (int j = i - 1; j >= 0; --j) Put(d, rev[j]);
    } else {
        while (F * 10 < 1) {
            F *= 10;
            --i;
        }
    }
    d.exponent = i + k;

    // Digit positions up to the decimals wanted, with one more to round on.
    int wanted = (i < 0 ? 0 : k + i) + (decimals >= 0 ? decimals + 1 : 0);
    if (wanted > limit) wanted = limit;
    while (F > 1e-13 && d.count < wanted) {
        F *= 10;
        const int digit = (int)F;
        F -= digit;
        Put(d, (char)('0' + digit));
    }
}

void XeRoundDigits(Xe_DigitString& d, int p) {
    if (d.infinite) return;
    if (p < 0) p = 0;
    if (d.count <= p) return;
    if (d.digits[p] < '5') {
        d.count = p;
        return;
    }
    int j = p - 1;
    while (j >= 0 && d.digits[j] == '9') --j;
    if (j >= 0) {
        ++d.digits[j];
        d.count = j + 1; // the 9s carried over are zeros now
        return;
    }
    // Carried out of the first digit: "1" and zeros, one place further left.
    d.digits[0] = '1';
    d.count = 1;
    ++d.exponent;
}

namespace {

// A small writer over the caller's buffer; the precisions are clamped so that
// XE_NUMTEXT_ROOM always holds the text.
struct Text {
    char* out;
    int n = 0;
    void Put(char c) { out[n++] = c; }
    void Zeros(int count) {
        while (count-- > 0) Put('0');
    }
    void Digits(const Xe_DigitString& d, int from, int to) {
        for (int j = from; j < to; ++j) Put(XeDigitAt(d, j));
    }
    // The letter, the sign of the exponent and its magnitude with at least
    // minDigits digits (three from 100 on).
    void Exponent(char letter, int e, int minDigits) {
        Put(letter);
        Put(e < 0 ? '-' : '+');
        if (e < 0) e = -e;
        if (e >= 100) Put((char)('0' + e / 100 % 10));
        if (e >= 10 || minDigits >= 2) Put((char)('0' + e / 10 % 10));
        Put((char)('0' + e % 10));
    }
    int End() {
        out[n] = 0;
        return n;
    }
};

int Clamp(int precision) {
    return precision > XE_NUMTEXT_MAX_PRECISION ? XE_NUMTEXT_MAX_PRECISION : precision;
}

int Infinity(char* out) {
    std::memcpy(out, "1#INF", 6);
    return 5;
}

// d.ddd and the exponent: `digits` significant digits, the point always.
int ExponentForm(Xe_DigitString& d, int digits, char letter, char* out) {
    XeRoundDigits(d, digits);
    Text t{out};
    t.Put(XeDigitAt(d, 0));
    t.Put('.');
    t.Digits(d, 1, digits);
    t.Exponent(letter, d.exponent - 1, 2);
    return t.End();
}

} // namespace

int XeFixedText(double x, int limit, int decimals, char* out, bool& negative) {
    decimals = Clamp(decimals);
    if (x > 1e-15 && decimals < 15) x += 1e-15;
    Xe_DigitString d;
    XeMakeDigits(x, limit, decimals, d);
    negative = d.negative;
    if (d.infinite) return Infinity(out);
    if (d.exponent < -15 || d.exponent > 15) return ExponentForm(d, 7, 'e', out);

    // No text shows more than 15 significant digits.
    const int places = decimals + d.exponent < 16 ? decimals : 15 - d.exponent;
    if (places + d.exponent < 0) {
        d.digits[0] = '0';
        d.count = 1;
        d.exponent = 1;
    } else {
        XeRoundDigits(d, places + d.exponent);
    }

    Text t{out};
    if (d.exponent > 0) {
        t.Digits(d, 0, d.exponent);
        if (places > 0) {
            t.Put('.');
            t.Digits(d, d.exponent, d.exponent + places);
        }
    } else {
        t.Put('0');
        if (decimals > 0) {
            t.Put('.');
            t.Zeros(-d.exponent);
            t.Digits(d, 0, places + d.exponent);
        }
    }
    return t.End();
}

int XeTrimmedFixedText(double x, char* out, bool& negative) {
    int n = XeFixedText(x, 32, 10, out, negative);
    if (std::memchr(out, '.', (size_t)n) && !std::memchr(out, 'e', (size_t)n)) {
        while (out[n - 1] == '0') --n;
        if (out[n - 1] == '.') --n;
        out[n] = 0;
    }
    return n;
}

namespace {

// The digits of x for a text of `digits` significant digits (clamped to 1 and up);
// false for an infinite value.
bool SignificantDigits(double x, int& digits, Xe_DigitString& d, bool& negative) {
    digits = Clamp(digits);
    if (digits < 1) digits = 1;
    XeMakeDigits(x, 15, digits, d);
    negative = d.negative;
    return !d.infinite;
}

} // namespace

int XeExponentText(double x, int digits, char letter, char* out, bool& negative) {
    Xe_DigitString d;
    if (!SignificantDigits(x, digits, d, negative)) return Infinity(out);
    return ExponentForm(d, digits, letter, out);
}

int XeGeneralText(double x, int digits, bool alternate, char letter, char* out, bool& negative) {
    Xe_DigitString d;
    if (!SignificantDigits(x, digits, d, negative)) return Infinity(out);
    // The form follows the exponent before rounding.
    const bool exponentForm = d.exponent < -3 || d.exponent - digits > 4;
    XeRoundDigits(d, digits);
    int count = d.count < digits ? d.count : digits;
    while (count > 0 && d.digits[count - 1] == '0') --count;

    Text t{out};
    if (exponentForm) {
        // Trailing zeros go, but two digits stay (one for a single digit).
        const int keep = digits == 1 ? 1 : 2;
        if (count < keep) count = keep;
        t.Put(XeDigitAt(d, 0));
        t.Put('.');
        t.Digits(d, 1, count);
        t.Exponent(letter, d.exponent - 1, 1);
        return t.End();
    }
    if (d.exponent > 0) {
        // Integer digits beyond the significant ones are written as zeros.
        t.Digits(d, 0, d.exponent);
        if (count > d.exponent || alternate) t.Put('.');
        t.Digits(d, d.exponent, count);
    } else {
        t.Put('0');
        t.Put('.');
        t.Zeros(-d.exponent);
        t.Digits(d, 0, count);
    }
    return t.End();
}

int XeDoubleText(double x, char* out) {
    if (std::fabs(x) < 1e-10) {
        out[0] = '0';
        out[1] = 0;
        return 1;
    }
    bool negative = false;
    char text[XE_NUMTEXT_ROOM];
    const int n = XeTrimmedFixedText(x, text, negative);
    int m = 0;
    if (negative) out[m++] = '-';
    std::memcpy(out + m, text, (size_t)n + 1);
    return m + n;
}

int XeIntText(int v, char* out) {
    char rev[12];
    unsigned m = v < 0 ? 0u - (unsigned)v : (unsigned)v;
    int i = 0;
    do {
        rev[i++] = (char)('0' + m % 10);
        m /= 10;
    } while (m);
    int n = 0;
    if (v < 0) out[n++] = '-';
    while (i) out[n++] = rev[--i];
    out[n] = 0;
    return n;
}

} // namespace xe_base
