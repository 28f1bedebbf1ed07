/*
 * Checks conversion between UTF-16 and byte code pages, and how the system's default code page is
 * derived from LANG. ToBytes and ToWide carry most round trips, while tests of errors, flags and
 * short buffers call the conversion functions directly with fixed arrays. Failing calls return 0
 * and leave the reason in the last error, which several tests clear first so that an old value
 * cannot pass for a new one. The last test changes LANG for the process and must reload the locale
 * before the change shows.
 */
#include <xeport/codepage.h>
#include <xeport/lasterror.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// Converts in two passes: a call without a buffer returns the size, then a second call fills
// exactly that many bytes and must report the same count. The length is passed explicitly, so no
// terminator is written. A failed sizing call returns 0 and comes back as an empty string, just as
// empty output would.
std::string ToBytes(UINT cp, const std::u16string& text, BOOL* used = nullptr) {
    int n = WideCharToMultiByte(cp, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, used);
    std::string out((size_t)n, '\0');
    if (n) {
        EXPECT_EQ(n, WideCharToMultiByte(cp, 0, text.data(), (int)text.size(), out.data(), n,
                                         nullptr, used));
    }
    return out;
}

// The same two passes in the other direction. The flags go to both calls, because a strict flag
// has to give the same verdict when measuring and when writing.
std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
    int n = MultiByteToWideChar(cp, flags, bytes.data(), (int)bytes.size(), nullptr, 0);
    std::u16string out((size_t)n, u'\0');
    if (n) {
        EXPECT_EQ(n, MultiByteToWideChar(cp, flags, bytes.data(), (int)bytes.size(), out.data(), n));
    }
    return out;
}

struct RoundTrip {
    UINT cp;
    const char16_t* text;
    const char* firstBytes; // the encoding of the text's first character
};

TEST(CodePage, RoundTripsKeepTextAndUseTheCodePagesBytes) {
    const RoundTrip cases[] = {
        {949, u"가한국어 Hangul 123", "\xB0\xA1"},
        {949, u"똠방각하", "\x8C\x63"}, // an extended syllable whose trail byte is a letter
        {932, u"あカタカナ ひらがな 漢字 ｱｲｳ", "\x82\xA0"},
        {936, u"中文 汉字 简体", "\xD6\xD0"},
        {950, u"中文 繁體字", "\xA4\xA4"},
        {1252, u"éCafé Ünïcødé ß € ÿ", "\xE9"},
        {65001, u"é한国 カ €\U0001F600", "\xC3\xA9"},
        {1251, u"Привет", "\xCF"},
        {1253, u"Ελληνικά", "\xC5"},
        {1255, u"שלום", "\xF9"},
        {1256, u"مرحبا", "\xE3"},
        {20866, u"Привет", "\xF0"},
        {51932, u"漢字かな", "\xB4\xC1"},
    };
    // The flag starts as TRUE so that finding it FALSE proves the conversion cleared it. UTF-8
    // gets a null pointer instead, since it refuses that argument.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        BOOL used = TRUE;
        std::string bytes = ToBytes(c.cp, c.text, c.cp == 65001 ? nullptr : &used);
        if (c.cp != 65001) {
            EXPECT_FALSE(used);
        }
        // Position 0 means the output begins with these bytes. A round trip alone would also
        // succeed if both directions shared the same wrong table.
        EXPECT_EQ(0u, bytes.find(c.firstBytes));
        EXPECT_EQ(std::u16string(c.text), ToWide(c.cp, bytes));
    }
}

TEST(CodePage, EveryCodePageOfTheTablesConverts) {
    const UINT pages[] = {720,   850,   852,   862,   866,   874,   932,   936,   949,   950,
                          1250,  1251,  1252,  1253,  1254,  1255,  1256,  1257,  1258,  20866,
                          21866, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 38598, 50220,
                          50221, 50222, 50225, 51932, 52936, 65000, 65001};
    for (UINT cp : pages) {
        SCOPED_TRACE(cp);
        EXPECT_TRUE(IsValidCodePage(cp));
        EXPECT_EQ(u"Text 12!", ToWide(cp, ToBytes(cp, u"Text 12!")));
    }
    // Stateful code pages keep their shifts within one call.
    EXPECT_EQ(u"a漢字b", ToWide(50220, ToBytes(50220, u"a漢字b")));
    // The escape ESC $ B switches to the two-byte set, "4A" and ";z" are the two characters, and
    // ESC ( B returns to ASCII before the b.
    EXPECT_EQ("a\x1b$B4A;z\x1b(Bb", ToBytes(50220, u"a漢字b"));
    EXPECT_EQ(u"한국", ToWide(50225, ToBytes(50225, u"한국")));
    EXPECT_EQ(u"汉字", ToWide(52936, ToBytes(52936, u"汉字")));
    EXPECT_EQ(u"a+b €", ToWide(65000, ToBytes(65000, u"a+b €")));
}

TEST(CodePage, UnknownCodePagesConvertNothing) {
    char bytes[8];
    WCHAR wide[8];
    // The UTF-16 numbers 1200 and 1201 are refused in the same way as the made-up 12345.
    for (UINT cp : {12345u, 1200u, 1201u, 50932u}) {
        SCOPED_TRACE(cp);
        SetLastError(0);
        EXPECT_EQ(0, MultiByteToWideChar(cp, 0, "abc", 3, wide, 8));
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
        SetLastError(0);
        EXPECT_EQ(0, WideCharToMultiByte(cp, 0, u"abc", 3, bytes, 8, nullptr, nullptr));
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
        EXPECT_FALSE(IsValidCodePage(cp));
    }
}

TEST(CodePage, UnmappableCharactersBecomeTheDefaultCharacter) {
    BOOL used = FALSE;
    EXPECT_EQ("a?b?", ToBytes(1252, u"a가b中", &used));
    EXPECT_TRUE(used);
    EXPECT_EQ("?", ToBytes(949, u"\u0E01", &used)); // Thai in Korean
    EXPECT_TRUE(used);
    char out[8];
    // The caller's "*" takes the place of the "?" used above, and the count stays at one byte for
    // each of the three characters.
    EXPECT_EQ(3, WideCharToMultiByte(1252, 0, u"a가b", 3, out, 8, "*", &used));
    EXPECT_EQ("a*b", std::string(out, 3));
    // A lone surrogate cannot be written either.
    EXPECT_EQ("x?", ToBytes(932, u"x\xD800", &used));
    EXPECT_TRUE(used);
    // Stateful code pages take no default character of the caller's.
    EXPECT_EQ(0, WideCharToMultiByte(50220, 0, u"a", 1, out, 8, "*", nullptr));
    // UTF-8 takes neither argument.
    EXPECT_EQ(0, WideCharToMultiByte(65001, 0, u"a", 1, out, 8, nullptr, &used));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
}

struct BadInput {
    UINT cp;
    std::string bytes;
    std::u16string wide;
};

TEST(CodePage, InvalidInputBecomesReplacementOrFailsWhenAsked) {
    const BadInput cases[] = {
        {65001, "a\xC3", u"a\xFFFD"},
        {65001, "\xFF" "b", u"\xFFFD" "b"},
        {65001, "\xE2\x82" "x", u"\xFFFD" "x"},      // truncated sequence is one replacement
        {65001, "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"}, // encoded surrogate
        {65001, "\xC0\xAF", u"\xFFFD\xFFFD"},       // overlong
        {65001, "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {932, "a\x81", u"a\xFFFD"}, // lead byte at the end
        {949, "\xB0", u"\xFFFD"},
    };
    // Each input runs twice: leniently, where bad bytes turn into U+FFFD, and then strictly, where
    // the whole call fails even if it starts with a valid character such as the "a" of the first
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(c.wide, ToWide(c.cp, c.bytes));
        WCHAR out[16];
        SetLastError(0);
        EXPECT_EQ(0, MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(),
                                         (int)c.bytes.size(), out, 16));
        EXPECT_EQ((DWORD)ERROR_NO_UNICODE_TRANSLATION, GetLastError());
    }
    // A lead byte before the terminator does not swallow it.
    WCHAR out[8];
    // The three units are the "a", one replacement for the cut-off lead byte, and the terminator.
    // Pairing 0x81 with the zero byte would lose the end of the text.
    EXPECT_EQ(3, MultiByteToWideChar(932, 0, "a\x81", -1, out, 8));
    EXPECT_EQ(u'\0', out[2]);
}

TEST(CodePage, SizesTerminatorsAndShortBuffers) {
    // A length of -1 means terminated input, and the terminator is counted: a, é, z and the zero
    // make 4 units out of 5 bytes.
    EXPECT_EQ(4, MultiByteToWideChar(65001, 0, "a\xC3\xA9z", -1, nullptr, 0)); // with terminator
    WCHAR wide[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(4, MultiByteToWideChar(65001, 0, "a\xC3\xA9z", -1, wide, 4));
    // The explicit length of 4 takes the literal's own terminator into the comparison.
    EXPECT_EQ(std::u16string(u"aéz", 4), std::u16string(wide, 4));
    SetLastError(0);
    EXPECT_EQ(0, MultiByteToWideChar(65001, 0, "abc", 3, wide, 2));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    // A length of 0 is an error and not an empty text, so callers have to handle empty input
    // before converting.
    EXPECT_EQ(0, MultiByteToWideChar(65001, 0, "abc", 0, wide, 4));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    EXPECT_EQ(0, MultiByteToWideChar(65001, 0, nullptr, 3, wide, 4));
    EXPECT_EQ(0, MultiByteToWideChar(65001, 0x1000, "abc", 3, wide, 4));
    EXPECT_EQ((DWORD)ERROR_INVALID_FLAGS, GetLastError());

    char bytes[4];
    // The Hangul syllable takes two bytes in 949, so with a, b and the terminator the size is 5.
    // The 4-byte buffer below would hold the characters but not the terminator, and that already
    // counts as too small.
    EXPECT_EQ(5, WideCharToMultiByte(949, 0, u"가ab", -1, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(0, WideCharToMultiByte(949, 0, u"가ab", -1, bytes, 4, nullptr, nullptr));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    // Lone surrogates in UTF-8: replaced, or refused when asked.
    std::string utf8 = ToBytes(65001, u"\xDC00z");
    EXPECT_EQ("\xEF\xBF\xBDz", utf8);
    EXPECT_EQ(0, WideCharToMultiByte(65001, WC_ERR_INVALID_CHARS, u"\xDC00", 1, bytes, 4, nullptr,
                                     nullptr));
    EXPECT_EQ((DWORD)ERROR_NO_UNICODE_TRANSLATION, GetLastError());
}

TEST(CodePage, LeadBytes) {
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x81));
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xE0));
    EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA0)); // half-width katakana
    EXPECT_TRUE(IsDBCSLeadByteEx(949, 0x81));
    EXPECT_TRUE(IsDBCSLeadByteEx(936, 0xFE));
    EXPECT_FALSE(IsDBCSLeadByteEx(950, 0x80));
    EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x81));
    // 0xC3 does begin a two-byte sequence in UTF-8, but lead bytes exist only for double-byte code
    // pages.
    EXPECT_FALSE(IsDBCSLeadByteEx(65001, 0xC3));
    CPINFO info;
    ASSERT_TRUE(GetCPInfo(932, &info));
    EXPECT_EQ(2u, info.MaxCharSize);
    EXPECT_EQ('?', info.DefaultChar[0]);
    // LeadByte holds pairs of first and last byte. Index 0 opens the first range and index 3
    // closes the second, while a single-byte page has a zero at index 0.
    EXPECT_EQ(0x81, info.LeadByte[0]);
    EXPECT_EQ(0xFC, info.LeadByte[3]);
    ASSERT_TRUE(GetCPInfo(1252, &info));
    EXPECT_EQ(1u, info.MaxCharSize);
    EXPECT_EQ(0, info.LeadByte[0]);
    EXPECT_FALSE(GetCPInfo(4242, &info));
}

TEST(CodePage, SystemLocaleComesFromLang) {
    // The encoding suffix does not pick the code page: ja_JP.eucJP still gives 932 and ko_KR.UTF-8
    // gives 949. A bare language is enough, and unknown, empty or null values fall back to 1252
    // and 1033.
    struct Case {
        const char* lang;
        UINT acp;
        LCID lcid;
    } cases[] = {
        {"ko_KR.UTF-8", 949, 1042}, {"ko", 949, 1042},          {"ja_JP.eucJP", 932, 1041},
        {"zh_CN.UTF-8", 936, 2052}, {"zh_SG", 936, 2052},       {"zh_TW.Big5", 950, 1028},
        {"zh_HK.UTF-8", 950, 1028}, {"de_DE.UTF-8", 1252, 1031}, {"en_GB", 1252, 2057},
        {"fr_FR@euro", 1252, 1036}, {"en_US.UTF-8", 1252, 1033}, {"C.UTF-8", 1252, 1033},
        {"POSIX", 1252, 1033},      {"", 1252, 1033},           {nullptr, 1252, 1033},
        {"xx_YY", 1252, 1033},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "(null)");
        UINT acp = 0;
        LCID lcid = 0;
        xeport::SystemLocaleFromLang(c.lang, &acp, &lcid);
        EXPECT_EQ(c.acp, acp);
        EXPECT_EQ(c.lcid, lcid);
    }
    setenv("LANG", "ja_JP.UTF-8", 1);
    xeport::ReloadSystemLocale();
    EXPECT_EQ(932u, GetACP());
    EXPECT_EQ(932u, GetOEMCP());
    EXPECT_EQ(1041u, GetUserDefaultLCID());
    // CP_ACP follows it.
    EXPECT_EQ(u"あ", ToWide(CP_ACP, "\x82\xA0"));
    setenv("LANG", "de_AT.UTF-8", 1);
    xeport::ReloadSystemLocale();
    EXPECT_EQ(1252u, GetACP());
    // The ANSI and OEM pages part here, 1252 against 437, whereas for Japanese both are 932.
    EXPECT_EQ(437u, GetOEMCP());
    EXPECT_EQ(3079u, GetSystemDefaultLCID());
}

} // namespace
