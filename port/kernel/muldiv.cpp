/*
 * Multiplies in 64 bits, then divides with rounding to nearest; a zero denominator or an
 * out-of-range result gives -1.
 */
#include <xeport/muldiv.h>

#include <cstdint>

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t product = int64_t(number) * numerator;
    const int64_t d = denominator;
    const uint64_t magnitude = uint64_t(product < 0 ? -product : product);
    const uint64_t divisor = uint64_t(d < 0 ? -d : d);
    // Working on magnitudes rounds halves away from zero: -7 * 1 / 2 gives (7 + 1) / 2 = 4, then
    // -4.
    const uint64_t q = (magnitude + divisor / 2) / divisor;
    const bool negative = (product < 0) != (d < 0);
    if (negative ? q > uint64_t(INT32_MAX) + 1 : q > uint64_t(INT32_MAX)) return -1;
    return negative ? int(-int64_t(q)) : int(q);
}
