// Amounts: construction, text reading and writing, arithmetic with the overflow
// marker, and the locales' currency formats.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <xeport/crtlocale.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_Currency.h"

namespace {

// The marker is the smallest 64-bit value, as its text in ToStringTrimsZeros shows. Real amounts
// therefore run from -INT64_MAX to INT64_MAX, and each of them can be negated without overflow.
constexpr int64_t kMarker = Xe_Currency::OverflowMarker;

std::u16string Str(const Xe_WString& s) {
    return s.IsEmpty() ? u"" : std::u16string(s);
}

// Keeps the low byte of each unit, which is enough for the ASCII texts of the cases it prints.
std::string Narrow(const char16_t* s) {
    std::string out;
    for (; *s; ++s) out += (char)*s;
    return out;
}

// Takes the raw stored number, unscaled: Amount(5) is 0.0005, while Xe_Currency(5, 0) is 5.
Xe_Currency Amount(int64_t tenThousandths) {
    return Xe_Currency::FromAmount(tenThousandths);
}

TEST(Currency, UnitsAndFraction) {
    EXPECT_EQ(25000, Xe_Currency(2, 5000).GetAmount());
    // The fraction is added to the units and does not follow their sign: -20000 + 5000 = -15000,
    // which is -1.5 and not -2.5. A negative fraction, as in the next line, counts as zero.
    EXPECT_EQ(-15000, Xe_Currency(-2, 5000).GetAmount());
    EXPECT_EQ(30000, Xe_Currency(3, -1).GetAmount());
    Xe_Currency c;
    c = (LONG)-7;
    EXPECT_EQ(-70000, c.GetAmount());
    // Low word first, then the signed high word.
    const Xe_Currency big = Amount(-2);
    // -2 is FFFFFFFF FFFFFFFE in 64 bits: the low half reads as unsigned, the high half as -1.
    EXPECT_EQ(0xFFFFFFFEu, big.GetLow());
    EXPECT_EQ(-1, big.GetHigh());
}

struct TextCase {
    const char16_t* text;
    int64_t amount;
};

TEST(Currency, ReadsText) {
    // Amounts are in ten-thousandths. A fifth decimal rounds away from zero on both sides, so
    // 0.00005 gives 1 and -0.00005 gives -1. The limits differ by one unit: ...5807 is the largest
    // amount and ...5808 already gives the marker. A comma is skipped only between digits with a
    // group of three behind it; otherwise reading stops there, so "12,34" is 12.
    const TextCase cases[] = {
        {u"12.5", 125000},
        {u"-0.25", -2500},
        {u"1.23456", 12346}, // the fifth decimal rounds
        {u"1.23454", 12345},
        {u"0.00005", 1},
        {u"0.00004", 0},
        {u"-0.00005", -1},
        {u"abc", 0},
        {u"", 0},
        {u".5", 5000},
        {u"+7", 70000},
        {u"   -3", -30000},
        {u"1.2.3", 12000},
        {u"922337203685477.5807", INT64_MAX},
        {u"-922337203685477.5807", -INT64_MAX},
        {u"922337203685477.5808", kMarker},
        {u"99999999999999999999999", kMarker},
        // Thousands separators and trailing text do not scale the amount.
        {u"1,234.5", 12345000},
        {u"1,234,567", 12345670000},
        {u"12 ", 120000},
        {u"12abc", 120000},
        // A comma that is no thousands separator ends the number.
        {u"1,5", 10000},
        {u"12,34", 120000},
        {u",123", 0},
        // A minus counts only in front.
        {u"3-", 30000},
        {u"5-2", 50000},
        {u"--5", 0},
    };
    for (const TextCase& c : cases) {
        Xe_Currency v(c.text);
        EXPECT_EQ(c.amount, v.GetAmount()) << Narrow(c.text);
    }
}

TEST(Currency, NullTextKeepsTheAmount) {
    Xe_Currency c(1, 0);
    // A null text changes nothing, whereas an empty text reads as 0. The cast picks the text
    // overload, since a bare nullptr names no character type.
    c.SetCurrency(static_cast<const WCHAR*>(nullptr));
    EXPECT_EQ(10000, c.GetAmount());
    EXPECT_EQ(0, Xe_Currency(static_cast<const WCHAR*>(nullptr)).GetAmount());
}

TEST(Currency, FromDouble) {
    EXPECT_EQ(123457, Xe_Currency(12.34567).GetAmount());
    EXPECT_EQ(-25000, Xe_Currency(-2.5).GetAmount());
    EXPECT_EQ(0, Xe_Currency(0.0).GetAmount());
    EXPECT_EQ(kMarker, Xe_Currency(1e16).GetAmount());
    EXPECT_EQ(kMarker, Xe_Currency(-1e16).GetAmount());
    // Past the largest amount but below 1e16.
    EXPECT_EQ(kMarker, Xe_Currency(1e15).GetAmount());
    EXPECT_EQ(kMarker, Xe_Currency(std::numeric_limits<double>::infinity()).GetAmount());
    // NaN fails every ordered comparison, so a check that only asks for too large or too small
    // would let it through.
    EXPECT_EQ(kMarker, Xe_Currency(std::nan("")).GetAmount());
    // 922337203685478 units are 9223372036854780000 ten-thousandths, 4193 more than INT64_MAX. The
    // last line of the test, 9e18, still fits.
    EXPECT_EQ(kMarker, Xe_Currency(922337203685478.0).GetAmount());
    EXPECT_EQ(kMarker, Xe_Currency(-5e15).GetAmount());
    EXPECT_EQ(9999999999990000, Xe_Currency(999999999999.0).GetAmount());
    EXPECT_EQ(9000000000000000000, Xe_Currency(900000000000000.0).GetAmount());
}

TEST(Currency, ToStringTrimsZeros) {
    // Only zeros behind the decimal point are trimmed, and the point goes with the last of them:
    // 100000 is "10", not "1". The marker has no text of its own and prints as its number.
    const struct {
        int64_t amount;
        const char16_t* text;
    } cases[] = {
        {0, u"0"},
        {15000, u"1.5"},
        {-5000, u"-0.5"},
        {123456, u"12.3456"},
        {100000, u"10"},
        {-1, u"-0.0001"},
        {105000, u"10.5"},
        {500, u"0.05"},
        {INT64_MAX, u"922337203685477.5807"},
        {kMarker, u"-922337203685477.5808"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, Str(Amount(c.amount).ToString()));
}

TEST(Currency, IntegerAndDouble) {
    EXPECT_EQ(2, Xe_Currency(u"2.75").ToInteger());
    // Cuts toward zero; rounding down would give -3.
    EXPECT_EQ(-2, Xe_Currency(u"-2.75").ToInteger());
    EXPECT_DOUBLE_EQ(-2.75, Xe_Currency(u"-2.75").ToDouble());
    EXPECT_DOUBLE_EQ(12.3456, Amount(123456).ToDouble());

    EXPECT_EQ(1, Xe_Currency(3, 0).IsInt());
    EXPECT_EQ(1, Xe_Currency().IsInt());
    EXPECT_EQ(0, Xe_Currency(u"3.5").IsInt());
    // The whole amount counts, not its low 32 bits.
    EXPECT_EQ(1, Xe_Currency(-1, 0).IsInt());
    EXPECT_EQ(1, Amount(4294967296LL * 10000).IsInt());
    // The low 32 bits of this amount are all zero, so a test on them alone would call 429496.7296
    // a whole number. The reverse holds for -1 above, whose low half is no multiple of 10000.
    EXPECT_EQ(0, Amount(4294967296LL).IsInt()); // 429496.7296
}

TEST(Currency, ToDoubleIgnoresTheRunTimeLocale) {
    ASSERT_TRUE(xeport::CrtSetLocale(1031, 1252, nullptr));
    // Makes sure the decimal comma is in force; without it the two checks below would pass and
    // prove nothing.
    ASSERT_EQ(u',', xeport::CrtDecimalPoint());
    EXPECT_DOUBLE_EQ(1.5, Xe_Currency(u"1.5").ToDouble());
    EXPECT_EQ(15000, Xe_Currency(1.5).GetAmount());
    // The run-time locale belongs to the process, so it goes back to "C" for the tests that
    // follow.
    xeport::CrtSetLocaleC();
}

TEST(Currency, SumsAndDifferencesOverflowToTheMarker) {
    EXPECT_EQ(35000, (Xe_Currency(1, 0) + Xe_Currency(2, 5000)).GetAmount());
    EXPECT_EQ(kMarker, (Amount(INT64_MAX) + Amount(1)).GetAmount());
    EXPECT_EQ(kMarker, (Amount(kMarker + 1) - Amount(2)).GetAmount());
    EXPECT_EQ(kMarker, (Amount(INT64_MAX) - Amount(-1)).GetAmount());
    // Evaluated from the left, INT64_MAX - 1 + 1 stays in range at each step, so no marker appears
    // on the way.
    EXPECT_EQ(INT64_MAX, (Amount(INT64_MAX) + Amount(-1) + Amount(1)).GetAmount());
    // The smallest 64-bit value has no positive counterpart, so negation returns it as it is.
    EXPECT_EQ(kMarker, (-Amount(kMarker)).GetAmount());
    EXPECT_EQ(-5, (-Amount(5)).GetAmount());
    Xe_Currency c(1, 0);
    c += Xe_Currency(0, 1);
    c -= Xe_Currency(2, 0);
    EXPECT_EQ(-9999, c.GetAmount());
}

TEST(Currency, ProductsAndQuotients) {
    EXPECT_EQ(40000, (Xe_Currency(-2, 0) * -2).GetAmount());
    EXPECT_EQ(-75000, (Xe_Currency(u"2.5") * -3).GetAmount());
    // The marker takes part in products as a plain number: times 0 it becomes 0, and the overflow
    // can no longer be seen.
    EXPECT_EQ(0, (Amount(kMarker) * 0).GetAmount());
    EXPECT_EQ(kMarker, (Amount(kMarker) * 1).GetAmount());
    EXPECT_EQ(kMarker, (Amount(kMarker) * -1).GetAmount());
    // INT64_MAX / 2 + 1 is 2^62, and doubling it gives 2^63, one more than fits. The next line is
    // the largest even product that still does.
    EXPECT_EQ(kMarker, (Amount(INT64_MAX / 2 + 1) * 2).GetAmount());
    EXPECT_EQ(INT64_MAX - 1, (Amount(INT64_MAX / 2) * 2).GetAmount());

    EXPECT_EQ(33333, (Xe_Currency(10, 0) / 3).GetAmount());
    EXPECT_EQ(-25000, (Xe_Currency(-5, 0) / 2).GetAmount());
    EXPECT_EQ(0, (Amount(1) / 2).GetAmount());
    EXPECT_EQ(kMarker, (Amount(5) / 0).GetAmount());
    EXPECT_EQ(-37500, (Xe_Currency(u"-7.5") / 2).GetAmount());
    // -70001 / 7 is -10000.14 and is cut toward zero, like the other quotients here.
    EXPECT_EQ(-10000, (Xe_Currency(u"-7.0001") / 7).GetAmount());
    // This quotient would be 2^63 and does not fit in 64 bits; like the division by zero above it
    // has to be caught before the machine divides.
    EXPECT_EQ(kMarker, (Amount(kMarker) / -1).GetAmount());
    Xe_Currency c(3, 0);
    c *= 4;
    c /= -6;
    EXPECT_EQ(-20000, c.GetAmount());
}

TEST(Currency, OrderIsSigned) {
    EXPECT_TRUE(Amount(kMarker) < Amount(-1));
    // These pairs separate the two halves of the amount: the high half must compare as signed and
    // the low half as unsigned, and equality must look at both.
    EXPECT_TRUE(Amount(-1) < Amount(0x100000000LL));
    EXPECT_TRUE(Amount(0xFFFFFFFFLL) < Amount(0x100000000LL));
    EXPECT_TRUE(Amount(7) == Amount(7));
    EXPECT_TRUE(Amount(7) != Amount(0x700000007LL));
    EXPECT_TRUE(Amount(7) >= Amount(7) && Amount(7) <= Amount(7));
}

TEST(Currency, LocaleFormats) {
    // The amount is rounded to the digits the locale shows: 1234.5 becomes 1,235 for 1042, which
    // has no decimals, and 0.0049 becomes $0.00 for 1033. Sign placement also comes from the
    // locale, as in ($1,234.50) and -₩1,235.
    const struct {
        DWORD lcid;
        int64_t amount;
        const char16_t* text;
    } cases[] = {
        {1033, 12345000, u"$1,234.50"},
        {1033, -12345000, u"($1,234.50)"},
        {1033, 49, u"$0.00"},
        {1042, 12345000, u"₩1,235"},
        {1042, -12345000, u"-₩1,235"},
        {1041, 12344000, u"¥1,234"},
        {2052, -15000, u"¥-1.50"},
        {1028, 15000, u"NT$1.50"},
        {1031, 12345000, u"1.234,50 €"},
        {9999, 15000, u"¤1.50"}, // no table of its own: the invariant locale
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, Str(Amount(c.amount).GetFormatString(c.lcid)));
}

TEST(Currency, LocaleFormatOfTheProcessLcid) {
    const unsigned previous = XeSetLCID(1042);
    EXPECT_EQ(u"₩3", Str(Xe_Currency(3, 0).GetFormatString()));
    XeSetLCID(1033);
    // An LCID of 0 means the one set for the process, the same as leaving the argument out.
    EXPECT_EQ(u"$3.00", Str(Xe_Currency(3, 0).GetFormatString(0)));
    // The LCID is shared by the whole process, so the former one is restored.
    XeSetLCID(previous);
}

} // namespace
