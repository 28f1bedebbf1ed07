// The formatting engine of both string widths, the number display members and the
// debug output. Formats are written in ASCII and run through both engines, which
// must agree.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_Format.h"
#include "XeBaseLib/Xe_WString.h"

namespace {

// The cast through unsigned char keeps a byte above 0x7F in the range 0x80 to 0xFF; a signed char
// would widen to 0xFFxx. The copy stops at the first zero.
std::u16string Widen(const char* a) {
    std::u16string s;
    for (; *a; ++a) s += (char16_t)(unsigned char)*a;
    return s;
}

// The text up to the length; code units above 0x7F as "?".
std::string Narrow(const Xe_WString& s) {
    std::string r;
    const WCHAR* p = s;
    // The loop is bounded by GetLength, not by a terminator, so an empty string is never read
    // through p.
    for (int i = 0; i < s.GetLength(); ++i) r += p[i] < 0x80 ? (char)p[i] : '?';
    return r;
}

std::string Text(const Xe_AString& s) {
    const char* p = s;
    // A null text pointer becomes an empty std::string, because constructing one from null is
    // undefined. The length is passed along, so an embedded zero would show up in a comparison
    // instead of cutting the text short.
    return p ? std::string(p, (size_t)s.GetLength()) : std::string();
}

// Formats with both engines and gives the 8-bit result after checking that the wide
// one is the same text.
template <class... T> std::string Fmt(const char* format, T... args) {
    // The arguments are taken by value, so a literal such as u"ab" decays to the pointer that a
    // variable argument list needs, and the same values can be passed twice. The check of the two
    // results does not stop the test on a mismatch; the 8-bit text is returned either way.
    Xe_AString a;
    const char* pa = a.Format(format, args...);
    Xe_WString w;
    // Held in a named variable so that the pointer given to the wide engine stays valid during the
    // call.
    const std::u16string wideFormat = Widen(format);
    const WCHAR* pw = w.Format(wideFormat.c_str(), args...);
    // Both sides are character pointers, so this compares addresses: Format has to return the
    // string's own buffer, not a copy of the text.
    EXPECT_EQ(pa, static_cast<const char*>(a));
    EXPECT_EQ(pw, static_cast<const WCHAR*>(w));
    EXPECT_EQ(Narrow(w), Text(a)) << "format " << format;
    return Text(a);
}

} // namespace

TEST(Format, LiteralsAndUnknownConversions) {
    EXPECT_EQ(Fmt("plain text"), "plain text");
    EXPECT_EQ(Fmt("100%%"), "100%");
    EXPECT_EQ(Fmt("%y!"), "%y!");
    // Width applies to an unknown conversion as a whole, and the 0 flag does not bring zeros:
    // "%5%" is four spaces and "%", while "%05y" pads the two characters "%y" with three spaces.
    EXPECT_EQ(Fmt("%5%|"), "    %|");
    EXPECT_EQ(Fmt("%05y|"), "   %y|");
    // An unfinished conversion at the end writes nothing.
    EXPECT_EQ(Fmt("ab%"), "ab");
    // Flags, width, precision and a size prefix are swallowed together with the missing conversion
    // letter, so just the text before the percent sign remains.
    EXPECT_EQ(Fmt("ab%-05"), "ab");
    EXPECT_EQ(Fmt("ab%.3h"), "ab");
    EXPECT_EQ(Fmt(""), "");
}

TEST(Format, Integers) {
    // Every value is passed as an int, so "%ld" and "%lx" have to read 32 bits: -1 gives eight f
    // digits. An h prefix cuts to 16 bits first: 65537 is 0x10001 and prints as 1, and 65535
    // prints as -1 with "%hd".
    struct Case {
        // Precision sets the least number of digits and width then pads the result: "%8.3d" with
        // -7 makes "-007" and puts four spaces before it. In "%#.3o" the octal prefix counts as
        // one of the three digits, so 8 gives "010".
        const char* format;
        int value;
        // "%.0d" with 0 is expected to print "0", where standard C prints nothing.
        const char* text;
    } cases[] = {
        {"%5d", 42, "   42"},
        {"%-5d|", 42, "42   |"},
        {"%05d", -42, "-0042"},
        {"% 05d", 42, " 0042"},
        {"%+d", 5, "+5"},
        {"%+d", -5, "-5"},
        {"% d", 5, " 5"},
        {"%+ d", 5, "+5"},
        {"%.3d", 7, "007"},
        {"%.0d", 0, "0"},
        {"%8.3d|", -7, "    -007|"},
        {"%d", INT_MIN, "-2147483648"},
        {"%i", 123, "123"},
        {"%u", -1, "4294967295"},
        {"%x", 255, "ff"},
        {"%X", 255, "FF"},
        {"%#x", 255, "0xff"},
        {"%#X", 255, "0XFF"},
        {"%#x", 0, "0"},
        {"%.4x", 255, "00ff"},
        {"%o", 8, "10"},
        {"%#o", 8, "010"},
        {"%#o", 0, "0"},
        {"%#.3o", 8, "010"},
        {"%hx", 65537, "1"},
        {"%hd", 65535, "-1"},
        {"%hu", -1, "65535"},
        {"%ld", -3, "-3"},
        {"%qd", 17, "17"},
        {"%lx", -1, "ffffffff"},
        // Zero padding goes behind the sign and the alternate "0x".
        {"%#06x", 255, "0x00ff"},
        {"%-05d|", 42, "42   |"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fmt(c.format, c.value), c.text) << c.format;
}

TEST(Format, WidthAndPrecisionFromArguments) {
    EXPECT_EQ(Fmt("%*d|", 5, 42), "   42|");
    // A negative width argument means left alignment in the absolute width, here 5.
    EXPECT_EQ(Fmt("%*d|", -5, 42), "42   |");
    EXPECT_EQ(Fmt("%.*d", 4, 7), "0007");
    // A negative precision argument counts as no precision, so no leading zeros appear.
    EXPECT_EQ(Fmt("%.*d", -4, 7), "7");
    EXPECT_EQ(Fmt("%*.*f|", 8, 2, 3.14159), "    3.14|");
    // The flag in the format and the width from the argument combine.
    EXPECT_EQ(Fmt("%-*s|", 4, u"ab"), "ab  |");
    // After a lowercase letter the size or conversion follows at once.
    EXPECT_EQ(Fmt("%d%s", 1, u"x"), "1x");
}

TEST(Format, SixtyFourBitArguments) {
    // The casts and suffixes make the arguments 64 bits wide, as "ll" expects; a plain int here
    // would be read with the wrong size.
    EXPECT_EQ(Fmt("%lld", (long long)-9000000000LL), "-9000000000");
    EXPECT_EQ(Fmt("%llu", 18446744073709551615ULL), "18446744073709551615");
    EXPECT_EQ(Fmt("%016llx", 0x12345678abcULL), "0000012345678abc");
    // Each argument is read with its own type: an int after a double and a pointer.
    int x = 0;
    void* p = &x;
    const std::string text = Fmt("%f %p %d", 1.5, p, 77);
    // The pointer's text differs from run to run, so only the parts around it are compared. If the
    // double or the pointer were read with the wrong size, the trailing 77 would come out wrong.
    EXPECT_EQ(text.substr(0, 4), "1.5 ");
    EXPECT_EQ(text.substr(text.size() - 3), " 77");
}

TEST(Format, CharactersAndStrings) {
    EXPECT_EQ(Fmt("[%c]", 'A'), "[A]");
    EXPECT_EQ(Fmt("[%3c]", 'A'), "[  A]");
    // The 0 flag has no effect on characters; the padding stays blank. The same holds for strings
    // in "%05s" below.
    EXPECT_EQ(Fmt("[%03c]", 'A'), "[  A]");
    EXPECT_EQ(Fmt("[%c]", 0x141), "[A]"); // the low byte
    // A zero character ends the text.
    EXPECT_EQ(Fmt("ab%ccd", 0), "ab");

    // A typed null is needed, since a bare nullptr would reach the template as its own type. The
    // placeholder text obeys the precision like any other string, which gives "(nu" for 3.
    const WCHAR* none = nullptr;
    EXPECT_EQ(Fmt("%s", none), "(null)");
    EXPECT_EQ(Fmt("%.3s", none), "(nu");
    EXPECT_EQ(Fmt("%hs", (const char*)nullptr), "(null)");
    EXPECT_EQ(Fmt("%.2s", u"abc"), "ab");
    // The argument type depends on the size prefix and not on the engine: "%s" and "%ls" take
    // 16-bit text and "%hs" takes 8-bit text in both.
    EXPECT_EQ(Fmt("%ls|%5s|%-5s|", u"w", u"ab", u"cd"), "w|   ab|cd   |");
    EXPECT_EQ(Fmt("%05s", u"ab"), "   ab");
    EXPECT_EQ(Fmt("%hs-%s", "narrow", u"wide"), "narrow-wide");
    EXPECT_EQ(Fmt("%.3hs", "narrow"), "nar");
    // A precision lets the text end without a terminator.
    const WCHAR unterminated[3] = {'x', 'y', 'z'};
    EXPECT_EQ(Fmt("%.3s", unterminated), "xyz");
}

TEST(Format, StringsConvertThroughTheLocaleCodePage) {
    // These cases call the engines directly, because Narrow turns code units above 0x7F into "?"
    // and the two results could not match. Code page 949 stores each of these Korean characters in
    // two bytes.
    const unsigned int previous = XeSetLocaleCP(949);
    Xe_AString a;
    a.Format("<%s>", u"\uD55C"); // 한
    EXPECT_EQ(Text(a), "<\xC7\xD1>");
    a.Format("<%.1s>", u"\uD55C\uAD6D");
    // The length 3 is the two brackets and one byte of text, although the first character alone
    // takes two bytes.
    EXPECT_EQ(a.GetLength(), 3); // the precision counts bytes
    Xe_WString w;
    w.Format(u"<%hs>", "\xC7\xD1\xB1\xB9");
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(w)), u"<\uD55C\uAD6D>");
    // FormatA takes an 8-bit format for a wide string, so the literal part of the format is
    // converted through the code page as well.
    w.FormatA("\xC7\xD1 %d", 5);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(w)), u"\uD55C 5");
    // Puts the code page back for the tests that run later in the same process. The checks above
    // do not abort, so this line is reached even when one fails.
    XeSetLocaleCP(previous);
}

TEST(Format, Doubles) {
    // Without a precision "%f" shows up to ten decimals and drops trailing zeros: 2.5 stays "2.5",
    // 1/3 gets ten threes and 1e-11 becomes "0". A value as large as 1e20 switches to the exponent
    // form.
    struct Case {
        // "%g" also drops trailing zeros, but its exponent has no leading zero: 0.00001 gives
        // "1.0e-5", where "%e" writes at least two exponent digits. A precision rounds without
        // forcing the exponent form, so "%.3g" of 12345 is "12300".
        const char* format;
        double value;
        // Halves round away from zero, so "%.0f" of 2.5 is "3". Rounding may add a digit, as 9.96
        // becomes "10.0", and a negative value that rounds to zero keeps its sign: -0.04 gives
        // "-0.0".
        const char* text;
    } cases[] = {
        {"%f", 2.5, "2.5"},
        {"%f", 1.0 / 3.0, "0.3333333333"},
        {"%f", 1e-11, "0"},
        {"%f", -3.0, "-3"},
        {"%.2f", 2.5, "2.50"},
        {"%f", 1e20, "1.000000e+20"},
        {"%.0f", 2.5, "3"},
        {"%.1f", -0.04, "-0.0"},
        {"%.1f", 9.96, "10.0"},
        {"%.1f", 0.96, "1.0"},
        {"%.3f", 0.0004, "0.000"},
        {"%.3f", 0.0006, "0.001"},
        {"%.2f", 1234567.891, "1234567.89"},
        {"%08.2f", -3.14159, "-0003.14"},
        {"%+.1f", 2.0, "+2.0"},
        {"%-8.1f|", 2.0, "2.0     |"},
        // No text shows more than 15 significant digits.
        {"%.20f", 0.5, "0.500000000000000"},
        // From 1e14 on the fraction is dropped.
        {"%.3f", 123456789012345.6, "123456789012345"},
        {"%e", 12345.678, "1.234568e+04"},
        {"%.2E", 0.000123, "1.23E-04"},
        {"%e", 0.0, "0.000000e+00"},
        {"%.0e", 5.0, "5.e+00"},
        {"%e", -1e-300, "-1.000000e-300"},
        {"%.1e", 9.96, "1.0e+01"},
        {"%g", 100000.0, "100000"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 0.00001, "1.0e-5"},
        {"%.3g", 3.14159, "3.14"},
        {"%g", 1.5e20, "1.5e+20"},
        {"%G", 1.5e20, "1.5E+20"},
        {"%g", 0.0, "0"},
        {"%g", -2.5, "-2.5"},
        {"%.0g", 7.0, "7"},
        {"%#g", 100000.0, "100000."},
        {"%.3g", 12345.0, "12300"},
        {"%.3g", 9.9996e-5, "1.0e-4"}, // the form follows the unrounded exponent
        {"%g", 123456789012.0, "123456789012"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fmt(c.format, c.value), c.text) << c.format;
}

TEST(Format, Infinity) {
    EXPECT_EQ(Fmt("%f|%e|%g", HUGE_VAL, HUGE_VAL, HUGE_VAL), "1#INF|1#INF|1#INF");
    // The precision has no effect on infinity, while a width still pads it, as the next check
    // shows: "-1#INF" has six characters and gets two blanks.
    EXPECT_EQ(Fmt("%f|%.2e|%G", -HUGE_VAL, -HUGE_VAL, -HUGE_VAL), "-1#INF|-1#INF|-1#INF");
    EXPECT_EQ(Fmt("%8f|", -HUGE_VAL), "  -1#INF|");
    // Not-a-number has no text of its own and prints like positive infinity.
    EXPECT_EQ(Fmt("%f", std::nan("")), "1#INF");
}

TEST(Format, NetworkAddresses) {
    const unsigned char address[4] = {192, 168, 0, 1};
    EXPECT_EQ(Fmt("%pA", (const void*)address), "192.168.0.1");
    // The precision cuts the finished address text after seven characters, even in the middle of
    // the address.
    EXPECT_EQ(Fmt("[%.7pA]", (const void*)address), "[192.168]");
    EXPECT_EQ(Fmt("%pA", (const void*)nullptr), "(null)");
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // The port is stored in network byte order and must be printed in host order, so 80 has to
    // come out as 80 on a little-endian machine.
    sa.sin_port = htons(80);
    std::memcpy(&sa.sin_addr, address, 4);
    EXPECT_EQ(Fmt("%pI", (const void*)&sa), "192.168.0.1:80");
    sa.sin_port = htons(65535);
    EXPECT_EQ(Fmt("%20pI|", (const void*)&sa), "   192.168.0.1:65535|");
    EXPECT_EQ(Fmt("%pI", (const void*)nullptr), "(null)");
    // A plain pointer: lowercase hexadecimal, the next character kept.
    EXPECT_EQ(Fmt("(%p)", (const void*)(uintptr_t)0xabc123), "(abc123)");
    // A plain null pointer prints as the number 0, unlike the "(null)" of the two address forms.
    EXPECT_EQ(Fmt("%p", (const void*)nullptr), "0");
    EXPECT_EQ(Fmt("%pZ", (const void*)(uintptr_t)0x10), "10Z");
}

TEST(Format, LongOutputAndOwnText) {
    // Long enough to show a fixed or too small work buffer. The length 307 is two brackets, 300
    // characters and five digits.
    std::u16string longText(300, u'x');
    Xe_WString w;
    w.Format(u"<%s>%d", longText.c_str(), 12345);
    EXPECT_EQ(w.GetLength(), 307);
    EXPECT_EQ(Narrow(w), "<" + std::string(300, 'x') + ">12345");
    Xe_AString a;
    a.Format("%1000d|", 7);
    EXPECT_EQ(a.GetLength(), 1001);
    EXPECT_EQ(Text(a), std::string(999, ' ') + "7|");
    a.Format("%.600d", 1);
    EXPECT_EQ(Text(a), std::string(599, '0') + "1");

    // The string may be formatted from its own text; a sharer keeps the old one.
    w = u"abc";
    const Xe_WString sharer(w);
    // Both arguments point into the buffer of w, so Format has to finish reading them before it
    // releases or overwrites that buffer. The second reference held by sharer also requires that
    // the old text is not changed in place.
    w.Format(u"%s-%s", static_cast<const WCHAR*>(w), static_cast<const WCHAR*>(w));
    EXPECT_EQ(Narrow(w), "abc-abc");
    EXPECT_EQ(Narrow(sharer), "abc");
    a = "0123456789";
    a.Format("%s|%hs", u"w", static_cast<const char*>(a));
    EXPECT_EQ(Text(a), "w|0123456789");
}

TEST(Format, NumFormat) {
    struct Case {
        double x;
        // Grouping 1 inserts commas, while 0 and 2 do not. Decimals of -1 keep just the digits
        // needed, so 1.5 stays "1.5".
        int grouping, decimals;
        // The widths have separate expectations because they differ for a negative value that
        // rounds to zero: -0.001 with two decimals is "0.00" in the wide string and "-0.00" in the
        // narrow one.
        const char* wide;
        const char* narrow;
    } cases[] = {
        {1234567.891, 1, 2, "1,234,567.89", "1,234,567.89"},
        {1234567.891, 0, 2, "1234567.89", "1234567.89"},
        {-0.001, 1, 2, "0.00", "-0.00"},
        {1.5, 1, -1, "1.5", "1.5"},
        {100, 1, 3, "100.000", "100.000"},
        {123, 1, -1, "123", "123"},
        {-1234, 1, 0, "-1,234", "-1,234"},
        {-1234.5, 1, 0, "-1,235", "-1,235"},
        {999.5, 1, 0, "1,000", "1,000"},
        {123456, 1, 0, "123,456", "123,456"},
        {12345.25, 2, 1, "12345.3", "12345.3"},
        {-1e-11, 1, -1, "0", "0"},
        {-0.25, 1, -1, "-0.25", "-0.25"},
        {1e20, 1, 2, "1.000000e+20", "1.000000e+20"},
        {-1e20, 1, 2, "-1.000000e+20", "-1.000000e+20"},
        {HUGE_VAL, 1, 2, "1#INF", "1#INF"},
        {-HUGE_VAL, 1, -1, "-1#INF", "-1#INF"},
    };
    for (const Case& c : cases) {
        Xe_WString w;
        // The return value is the length of the new text. Grouping follows rounding, so 999.5
        // without decimals becomes "1,000", and 1e20 takes the exponent form whatever grouping and
        // decimals say.
        EXPECT_EQ(w.NumFormat(c.x, c.grouping, c.decimals), (int)std::strlen(c.wide));
        EXPECT_EQ(Narrow(w), c.wide) << c.x << " " << c.decimals;
        Xe_AString a;
        EXPECT_EQ(a.NumFormat(c.x, c.grouping, c.decimals), (int)std::strlen(c.narrow));
        EXPECT_EQ(Text(a), c.narrow) << c.x << " " << c.decimals;
    }
}

TEST(Format, NumFormatExpAndExponentFormat) {
    // One text serves both widths here: -0.001 keeps its minus sign in the wide string too, unlike
    // with NumFormat. Small values turn to the exponent form somewhere between 1e-7, still written
    // out, and 1e-9.
    struct Case {
        double x;
        int grouping, decimals;
        const char* text;
    } exp[] = {
        {-0.001, 0, 2, "-0.00"},
        {1e-9, 0, -1, "1.000000e-09"},
        {1e20, 1, -1, "1.000000e+20"},
        {-1e20, 1, -1, "-1.000000e+20"},
        {0.0, 1, -1, "0"},
        {1234567.5, 1, -1, "1,234,567.5"},
        {1e-7, 1, -1, "0.0000001"},
        {12.5, 1, 4, "12.5000"},
        {-HUGE_VAL, 1, -1, "-1#INF"},
    };
    for (const Case& c : exp) {
        Xe_WString w;
        EXPECT_EQ(w.NumFormatExp(c.x, c.grouping, c.decimals), (int)std::strlen(c.text));
        EXPECT_EQ(Narrow(w), c.text) << c.x;
        Xe_AString a;
        a.NumFormatExp(c.x, c.grouping, c.decimals);
        EXPECT_EQ(Text(a), c.text) << c.x;
    }
    struct ExpCase {
        double x;
        // Zero or a negative number selects seven decimals: 1234.5 gives "1.2345000e+03" for both
        // 0 and -3.
        int decimals;
        const char* text;
    } ef[] = {
        {1234.5, 2, "1.23e+03"},       {1234.5, 0, "1.2345000e+03"}, {-0.5, 1, "-5.0e-01"},
        {1234.5, -3, "1.2345000e+03"}, {HUGE_VAL, 2, "1#INF"},       {-HUGE_VAL, 2, "-1#INF"},
    };
    for (const ExpCase& c : ef) {
        Xe_WString w;
        EXPECT_EQ(w.ExponentFormat(c.x, c.decimals), (int)std::strlen(c.text));
        EXPECT_EQ(Narrow(w), c.text) << c.x;
        Xe_AString a;
        a.ExponentFormat(c.x, c.decimals);
        EXPECT_EQ(Text(a), c.text) << c.x;
    }
}

TEST(Format, NumbersIgnoreTheRunTimeLocale) {
    const unsigned int previous = XeGetLocaleCP();
    // German uses a comma as the decimal point, so a formatter that followed the run-time locale
    // would write "2,50".
    XeSetLocale(u"de-DE");
    Xe_AString a;
    a.Format("%.2f", 2.5);
    EXPECT_EQ(Text(a), "2.50");
    Xe_WString w;
    w.NumFormat(-0.5, 1, 2);
    EXPECT_EQ(Narrow(w), "-0.50");
    XeSetLocaleCP(previous);
}

TEST(Format, DebugOutput) {
    // Debug output goes to standard error when asked for; check that it is the
    // formatted text.
    setenv("KESTROVA_DEBUG_OUTPUT", "1", 1);
    // Capturing has to start before the first message and end before the text is examined.
    testing::internal::CaptureStderr();
    XeDebugMsg2("file.cpp", 12);
    XeDebugMsg(u"value %d of %s", 3, u"four");
    const std::string err = testing::internal::GetCapturedStderr();
    // Cleared before the checks, so later tests do not write debug output.
    unsetenv("KESTROVA_DEBUG_OUTPUT");
    // The checks search for the parts instead of comparing the whole output, which leaves room for
    // other text around them.
    EXPECT_NE(err.find("file.cpp(12): "), std::string::npos) << err;
    EXPECT_NE(err.find("value 3 of four"), std::string::npos) << err;
}
