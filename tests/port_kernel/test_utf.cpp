// The layer's UTF-8 / UTF-16 converter: what cannot be read becomes U+FFFD, one
// for each lone surrogate and each maximal ill-formed UTF-8 subpart; the strict
// forms refuse it.
#include <xeport/codepage.h>
#include <xeport/utf.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// One conversion case: out is the lenient result, and valid says whether the strict form accepts
// the input.
struct Wide16 {
    const char* name;
    std::u16string in;
    std::string out;
    bool valid;
};

TEST(Utf, Utf16ToUtf8ReplacesEachLoneSurrogate) {
    const Wide16 cases[] = {
        {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80", true},
        {"ascii and bmp", u"a\x00E9\x20AC", "a\xC3\xA9\xE2\x82\xAC", true},
        {"replacement itself", u"\xFFFD", "\xEF\xBF\xBD", true},
        {"lone high at the end", u"a\xD800", "a\xEF\xBF\xBD", false},
        {"lone high before a letter", u"\xD800z", "\xEF\xBF\xBDz", false},
        {"lone low", u"\xDC00y", "\xEF\xBF\xBDy", false},
        {"pair the wrong way round", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD", false},
        {"high, then a pair", u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80", false},
    };
    for (const Wide16& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xeport::Utf16ToUtf8(c.in), c.out);
        // The strict call starts from a string that already holds text, which tells appending
        // apart from overwriting. After a refusal only the return value is checked, not what the
        // string holds.
        std::string strict = "x";
        EXPECT_EQ(xeport::Utf16ToUtf8(c.in, strict, true), c.valid);
        if (c.valid) {
            EXPECT_EQ(strict, "x" + c.out); // appended
        }
        // The code page layer follows the same rule.
        char buf[32];
        // The length is passed explicitly, so no terminator is converted or counted. The longest
        // expected output is 7 bytes, well within the 32.
        const int n = WideCharToMultiByte(CP_UTF8, 0, c.in.data(), (int)c.in.size(), buf,
                                          (int)sizeof buf, nullptr, nullptr);
        // A failed call returns 0 and gives an empty string here, which matches no row because
        // each expected text has at least one byte.
        EXPECT_EQ(std::string(buf, (size_t)(n > 0 ? n : 0)), c.out);
    }
}

// There is no valid flag as in Wide16: the test derives it from whether out contains U+FFFD. A row
// whose input is a properly encoded U+FFFD would therefore be judged wrongly.
struct Narrow8 {
    const char* name;
    std::string in;
    std::u16string out;
};

TEST(Utf, Utf8ToUtf16ReplacesEachMaximalIllFormedSubpart) {
    // A subpart is as long as the bytes could still begin a valid form. E2 82 is a good start cut
    // short, so it gives one U+FFFD; after E0 a byte 80 is not allowed, so E0 80 AF gives three.
    const Narrow8 cases[] = {
        {"four bytes make a pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"stray continuation", "\x80z", u"\xFFFDz"},
        {"truncated at the end", "a\xC3", u"a\xFFFD"},
        {"truncated before a letter", "\xE2\x82x", u"\xFFFDx"},
        {"overlong two bytes", "\xC0\xAF", u"\xFFFD\xFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"bytes never used", "\xFE\xFF", u"\xFFFD\xFFFD"},
    };
    for (const Narrow8& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xeport::Utf8ToUtf16(c.in), c.out);
        std::u16string strict;
        const bool valid = c.out.find(u'\xFFFD') == std::u16string::npos;
        EXPECT_EQ(xeport::Utf8ToUtf16(c.in, strict, true), valid);
    }
}

// The buffer forms: a size query (no buffer), a short buffer and one of the exact
// size, over texts whose ASCII runs come after what went before.
TEST(Utf, Utf8ToUtf16IntoABufferCountsWhatDoesNotFit) {
    // The literals are split because a hex escape takes in every hex digit after it: "\xA9"
    // followed directly by "abcdef" would be read as one escape.
    const Narrow8 cases[] = {
        {"run after a two-byte form",
         "\xC3\xA9"
         "abcdef",
         u"\x00E9"
         u"abcdef"},
        {"run after a bad byte", "#\xFF\xFFxyz", u"#\xFFFD\xFFFDxyz"},
        {"runs between pairs",
         "ab\xF0\x9F\x98\x80"
         "cd\xED\xA0\x80"
         "ef",
         u"ab\xD83D\xDE00"
         u"cd\xFFFD\xFFFD\xFFFD"
         u"ef"},
    };
    for (const Narrow8& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xeport::Utf8ToUtf16(c.in, nullptr, 0, false, nullptr), c.out.size());
        // With 11 expected units the rooms are 0, 1, 5 and 11. The return value stays 11 for each
        // of them, so a caller can learn the needed size from a call that was too short.
        for (size_t room : {size_t(0), size_t(1), c.out.size() / 2, c.out.size()}) {
            // One unit more than the text needs, so that even the exact-size call leaves a '*'
            // behind it to check.
            std::u16string buf(c.out.size() + 1, u'*');
            EXPECT_EQ(xeport::Utf8ToUtf16(c.in, buf.data(), room, false, nullptr), c.out.size());
            EXPECT_EQ(buf.substr(0, room), c.out.substr(0, room));
            EXPECT_EQ(buf.substr(room), std::u16string(buf.size() - room, u'*')); // never past room
        }
    }
    // The code page layer's size query goes the same way.
    const char text[] = "#\0ab\xFF\xFF\xFF\xFF\xFF\xFF"
                        "c\xC3\xA9\xED\xA0\x80\xF0\x9F\x98\x80";
    // The text holds a NUL, so its length comes from sizeof less the terminator. The 17 units are
    // 4 for "#\0ab", 6 for the FF bytes, 2 for c and U+00E9, 3 for the encoded surrogate and 2 for
    // the pair.
    const int need = MultiByteToWideChar(CP_UTF8, 0, text, (int)sizeof text - 1, nullptr, 0);
    EXPECT_EQ(need, 17);
    std::u16string wide((size_t)need, u'\0');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, (int)sizeof text - 1, wide.data(), need), need);
    EXPECT_EQ(wide, std::u16string(u"#\0ab\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"
                                   u"c\x00E9"
                                   u"\xFFFD\xFFFD\xFFFD\xD83D\xDE00",
                                   17));
}

TEST(Utf, ValidTextRoundTrips) {
    const std::u16string text = u"Kestrova \xD55C\xAE00 \x65E5\x672C \xD83D\xDE00 end";
    EXPECT_EQ(xeport::Utf8ToUtf16(xeport::Utf16ToUtf8(text)), text);
    // Code points one by one: pairs joined, lone surrogates replaced.
    const std::u16string mixed = u"a\xD83D\xDE00\xDC00";
    // The index counts UTF-16 units and moves on with each call: 1 after the letter, 3 after the
    // pair, 4 after the lone surrogate.
    size_t i = 0;
    EXPECT_EQ(xeport::NextCodePoint(mixed, &i), U'a');
    EXPECT_EQ(xeport::NextCodePoint(mixed, &i), U'\x1F600');
    EXPECT_EQ(xeport::NextCodePoint(mixed, &i), U'\xFFFD');
    EXPECT_EQ(i, mixed.size());
}

} // namespace
