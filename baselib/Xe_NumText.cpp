#include "Xe_NumText.h"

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
    if (p > Xe_DigitString::CAPACITY - 1) p = Xe_DigitString::CAPACITY - 1;
    if (d.count <= p) {
        while (d.count < p) d.digits[d.count++] = '0';
        return;
    }
    if (d.digits[p] < '5') {
        d.count = p;
        return;
    }
    int j = p - 1;
    while (j >= 0 && d.digits[j] == '9') d.digits[j--] = '0';
    if (j >= 0) {
        ++d.digits[j];
        d.count = p;
        return;
    }
    // Carried out of the first digit: one more digit in front.
    d.digits[0] = '1';
    for (int m = 1; m <= p; ++m) d.digits[m] = '0';
    d.count = p + 1;
    ++d.exponent;
}

namespace {

int ExponentText(Xe_DigitString& d, int digits, char* out) {
    XeRoundDigits(d, digits);
    int n = 0;
    out[n++] = d.digits[0];
    out[n++] = '.';
    for (int j = 1; j < digits; ++j) out[n++] = j < d.count ? d.digits[j] : '0';
    out[n++] = 'e';
    int e = d.exponent - 1;
    out[n++] = e < 0 ? '-' : '+';
    if (e < 0) e = -e;
    if (e >= 100) out[n++] = (char)('0' + e / 100 % 10);
    out[n++] = (char)('0' + e / 10 % 10);
    out[n++] = (char)('0' + e % 10);
    out[n] = 0;
    return n;
}

} // namespace

int XeFixedText(double x, int limit, int decimals, char* out, bool& negative) {
    if (x > 1e-15 && decimals < 15) x += 1e-15;
    Xe_DigitString d;
    XeMakeDigits(x, limit, decimals, d);
    negative = d.negative;
    if (d.infinite) {
        std::memcpy(out, "1#INF", 6);
        return 5;
    }
    if (d.exponent < -15 || d.exponent > 15) return ExponentText(d, 7, out);

    // No text shows more than 15 significant digits.
    const int places = decimals + d.exponent < 16 ? decimals : 15 - d.exponent;
    if (places + d.exponent < 0) {
        d.digits[0] = '0';
        d.count = 1;
        for (int j = 0; j < places && d.count < Xe_DigitString::CAPACITY; ++j)
            d.digits[d.count++] = '0';
        d.exponent = 1;
    } else {
        XeRoundDigits(d, places + d.exponent);
        while (d.count < d.exponent) d.digits[d.count++] = '0';
    }

    int n = 0;
    if (d.exponent > 0) {
        for (int j = 0; j < d.exponent; ++j) out[n++] = d.digits[j];
        if (d.count > d.exponent) {
            out[n++] = '.';
            for (int j = d.exponent; j < d.count; ++j) out[n++] = d.digits[j];
        }
    } else {
        out[n++] = '0';
        if (decimals > 0) {
            out[n++] = '.';
            for (int j = 0; j < -d.exponent; ++j) out[n++] = '0';
            for (int j = 0; j < d.count; ++j) out[n++] = d.digits[j];
        }
    }
    out[n] = 0;
    return n;
}

int XeDoubleText(double x, char* out) {
    if (std::fabs(x) < 1e-10) {
        out[0] = '0';
        out[1] = 0;
        return 1;
    }
    bool negative = false;
    char* text = out + 1;
    int n = XeFixedText(x, 32, 10, text, negative);
    if (std::memchr(text, '.', (size_t)n) && !std::memchr(text, 'e', (size_t)n)) {
        while (text[n - 1] == '0') --n;
        if (text[n - 1] == '.') --n;
        text[n] = 0;
    }
    if (negative) {
        out[0] = '-';
        return n + 1;
    }
    std::memmove(out, text, (size_t)n + 1);
    return n;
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
