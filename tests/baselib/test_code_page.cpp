/*
 * Exercises the code page layer: the process-wide code page and LCID settings, the lookup tables
 * for charset names, code pages and language tags, and the conversions between bytes and UTF-16.
 * The setters return the previous value, and a conversion given code page 0 uses the current
 * setting. Since the settings outlive a single test, the unset state is checked in a child
 * process, and tests that depend on a setting make it themselves. Conversions return a count, with
 * 0 for failure, and most edge cases turn on that count and on the terminator.
 */
#include <XeBaseLib/Xe_CodePage.h>
#include <XeBaseLib/Xe_StrFunc.h>

#include <xeport/codepage.h>
#include <xeport/crtlocale.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// The settings start unset: checked in a fresh process (the threadsafe death-test
// style runs the statement in a newly started copy of this program).
bool FirstUseIsLazy() {
    // LANG has to be set before the reload, and both before the first getter, because the first
    // use takes its value from the system locale.
    setenv("LANG", "ko_KR.UTF-8", 1);
    xeport::ReloadSystemLocale();
    // The chain stops at the first mismatch, and its order matters: each setter reports what the
    // steps before it left behind. The getter runs first, so the setter then answers 949 and not
    // 0.
    bool ok = XeGetLocaleCP() == 949 && XeGetLCID() == 1042 && XeHasLeadBytes() == 1;
    ok = ok && XeSetLocaleCP(1252) == 949;
    ok = ok && XeGetLCID() == 1042; // the LCID is a setting of its own
    // With the LCID unset again, the getter derives it from the code page in force, now 1252,
    // which gives 1033.
    ok = ok && XeSetLCID(0) == 1042 && XeGetLCID() == 1033; // unset again: from the code page
    return ok;
}

TEST(CodePageSettings, FirstUseTakesTheSystemsCodePageAndItsLCID) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process reports through its exit code: 0 when each step held, 1 otherwise.
    EXPECT_EXIT(std::exit(FirstUseIsLazy() ? 0 : 1), testing::ExitedWithCode(0), "");
    // Unset settings answer 0 as their previous value.
    EXPECT_EXIT(std::exit(XeSetLocaleCP(936) == 0 && XeSetLCID(1) == 0 ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

TEST(CodePageSettings, SetLocaleCPChangesWhatCodePageZeroMeans) {
    // Fixes the system locale, so that unsetting the code page further down falls back to 1252
    // whatever machine runs the test.
    setenv("LANG", "en_US.UTF-8", 1);
    xeport::ReloadSystemLocale();
    // The result of this first call is ignored because it depends on what ran before. The second
    // call has a known previous value.
    XeSetLocaleCP(949);
    EXPECT_EQ(949u, XeSetLocaleCP(949));
    EXPECT_EQ(949u, XeGetLocaleCP());
    WCHAR wide[8];
    // The two bytes form one double-byte character in code page 949. The room of 7 leaves the
    // eighth element for the terminator.
    EXPECT_EQ(1, XeToUnicode(wide, 7, "\xB0\xA1", 2, 0));
    EXPECT_EQ(std::u16string(u"가"), std::u16string(wide));
    EXPECT_EQ(1, XeHasLeadBytes());
    EXPECT_EQ(1, XeIsLeadByte(0xB0));
    // Zero unsets the code page; the next getter asks the system again and finds 1252.
    EXPECT_EQ(949u, XeSetLocaleCP(0));
    EXPECT_EQ(1252u, XeGetLocaleCP());
    EXPECT_EQ(0, XeHasLeadBytes());
    XeSetLocaleCP(932);
    EXPECT_EQ(1, XeIsLeadByte(0x81));
    EXPECT_EQ(1, XeIsLeadByte((char)0xE0)); // sign-extended bytes work too
    EXPECT_EQ(0, XeIsLeadByte(0xA0));
    // UTF-8 has multi-byte sequences but no lead bytes in the double-byte sense, so even 0xC3
    // answers 0.
    XeSetLocaleCP(65001);
    EXPECT_EQ(0, XeIsLeadByte(0xC3));
}

// Case is ignored, but the whole name must match: a trailing x or a bare prefix gives 0. Hyphen
// and underscore are distinct too, as euc-jp gives 51932 while euc_jp gives 932.
TEST(CodePageTables, CharsetNames) {
    struct Case {
        const char* name;
        unsigned int cp;
    } cases[] = {
        {"UTF-8", 65001},         {"utf-8", 65001},        {"Utf8", 65001},
        {"ks_c_5601-1987", 949},  {"KS_C_5601-1987", 949}, {"us-ascii", 1252},
        {"euc-jp", 51932},        {"euc_jp", 932},         {"eucjp", 51932},
        {"iso-2022-kr", 50225},   {"ansi_x3.4-1986", 1252}, {"windows-1258", 1258},
        {"x0212", 932},           {"utf_8", 65001},        {"iso_646.irv:1991", 1252},
        {"cp720", 720},           {"visual", 28598},       {"big5", 950},
        {"", 0},                  {nullptr, 0},            {"utf-9", 0},
        {"a", 0},                 {"zzz", 0},              {"iso-8859-1x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(c.cp, xe_findcodepageA(c.name));
    }
    EXPECT_EQ(65001u, xe_findcodepageW(u"UTF-8"));
    EXPECT_EQ(949u, xe_findcodepageW(u"ks_c_5601-1987"));
    // Only the first 32 characters count.
    EXPECT_EQ(0u, xe_findcodepageW(u"utf-8                            x"));
    EXPECT_EQ(0u, xe_findcodepageW(nullptr));
}

TEST(CodePageTables, CharsetTableIsSortedUnderItsComparator) {
    for (unsigned int cp : {1252u, 932u}) { // a double-byte locale keeps the order of ASCII names
        XeSetLocaleCP(cp);
        int count = 0;
        const char* previous = nullptr;
        // A null name marks the end of the table, and count is then the number of rows.
        for (unsigned int code = 0; const char* name = XeCharsetNameAt(count, &code); ++count) {
            if (previous) {
                // Strictly less, so a name listed twice fails just as one out of order does.
                EXPECT_LT(xe_stricmpA(previous, name), 0) << previous << " / " << name;
            }
            EXPECT_EQ(code, xe_findcodepageA(name)) << name; // every row is found
            previous = name;
        }
        EXPECT_EQ(165, count);
    }
}

TEST(CodePageTables, CodePagesCharsetsAndLCIDs) {
    // Many names can lead to one code page, but the way back picks a single name: 1252 gives
    // iso-8859-1, although us-ascii also maps to 1252.
    EXPECT_STREQ("euc-kr", xe_findcharset(949));
    EXPECT_STREQ("iso-8859-1", xe_findcharset(1252));
    EXPECT_STREQ("ASCII", xe_findcharset(437));
    EXPECT_STREQ("utf-8", xe_findcharset(65001));
    EXPECT_STREQ("iso-8859-8-i", xe_findcharset(38598));

    EXPECT_EQ(65001u, xe_activecodepage(1200));
    EXPECT_EQ(1252u, xe_activecodepage(28591));
    EXPECT_EQ(932u, xe_activecodepage(50221));
    EXPECT_EQ(1251u, xe_activecodepage(20866));
    EXPECT_EQ(1256u, xe_activecodepage(720));
    EXPECT_EQ(949u, xe_activecodepage(51949));
    EXPECT_EQ(1252u, xe_activecodepage(0));

    EXPECT_EQ(129, xe_getcharset(949));
    EXPECT_EQ(128, xe_getcharset(51932));
    EXPECT_EQ(0, xe_getcharset(437));
    EXPECT_EQ(1, xe_getcharset(65001));
    EXPECT_EQ(1, xe_getcharset(866));
    EXPECT_EQ(178, xe_getcharset(28596));

    EXPECT_EQ(1042u, XeCPtoLCID(949));
    EXPECT_EQ(1033u, XeCPtoLCID(1252));
    EXPECT_EQ(3076u, XeCPtoLCID(950));
    EXPECT_EQ(1024u, XeCPtoLCID(65001));

    EXPECT_EQ(1, XeChkLCID(1031));
    EXPECT_EQ(0, XeChkLCID(1033));
    // Both LCIDs are asked twice, in alternation, so an answer that depended on the call before
    // would show.
    EXPECT_EQ(0, XeChkLCID(1033));
    EXPECT_EQ(1, XeChkLCID(1031));
    EXPECT_EQ(1, XeChkLCID(1030));
    EXPECT_EQ(0, XeChkLCID(1028));
    EXPECT_EQ(1, XeChkLCID(3098));

    EXPECT_EQ(1, xe_isrtllang(1037));
    EXPECT_EQ(1, xe_isrtllang(16385));
    EXPECT_EQ(0, xe_isrtllang(1056));

    EXPECT_STREQ("Korean_Korea.949", XeGetCrtLocaleName(1042));
    EXPECT_STREQ("Malay", XeGetCrtLocaleName(2110));
    // 1024 is what the lookups answer when nothing fits, and it has no locale name.
    EXPECT_EQ(nullptr, XeGetCrtLocaleName(1024));
}

// A tag matches as a whole, ignoring case. The bare "ko" gives the same LCID as "ko-KR", while the
// cut-off "ko-" and the single letter "k" fall back to 1024. In the other direction an unknown
// LCID gives "en", not an empty tag.
TEST(CodePageTables, LanguageTags) {
    struct Case {
        const WCHAR* tag;
        unsigned int lcid;
    } cases[] = {
        {u"ko", 1042},      {u"KO-kr", 1042}, {u"ko-KR", 1042}, {u"en", 1033},
        {u"en-GB", 2057},   {u"zh", 4},       {u"zh-tw", 1028}, {u"es-ES_tradnl", 1034},
        {u"xx", 1024},      {u"k", 1024},     {u"ko-", 1024},   {u"", 1024},
        {nullptr, 1024},    {u"sr-Latn", 2074},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lcid, XeLangToLCID(c.tag));
    EXPECT_EQ(std::u16string(u"ko-KR"), XeLCIDToLang(1042));
    EXPECT_EQ(std::u16string(u"en"), XeLCIDToLang(9999));
    EXPECT_EQ(std::u16string(u""), XeLCIDToLang(2087)); // listed without a tag
    EXPECT_EQ(std::u16string(u"es-ES_tradnl"), XeLCIDToLang(1034));
}

struct TextCase {
    unsigned int cp;
    const char16_t* text;
};

TEST(CodePageConversions, RoundTripsThroughTheLocaleFunctions) {
    const TextCase cases[] = {
        {949, u"한국어 가나다 ABC"}, {932, u"カタカナ ひらがな 漢字"},
        {936, u"中文 汉字"},         {950, u"中文 繁體"},
        {1252, u"Café Ünïcødé ß"},  {65001, u"한 カ 中 é \U0001F600"},
        {1200, u"한 カ 中 é"},       {65000, u"UTF-7 text é"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        // The copy supplies the length in UTF-16 units. The emoji in the UTF-8 row is a surrogate
        // pair and counts as two.
        std::u16string text = c.text;
        char bytes[128];
        int n = XeToAscii(bytes, 127, text.data(), (int)text.size(), c.cp);
        // Stops here on failure, since n is used as an index and as the input length below.
        ASSERT_GT(n, 0);
        EXPECT_EQ('\0', bytes[n]);
        WCHAR wide[128];
        int k = XeToUnicode(wide, 127, bytes, n, c.cp);
        EXPECT_EQ(text, std::u16string(wide, (size_t)k));
        EXPECT_EQ(u'\0', wide[k]);
    }
}

// A count of 0 stands for several refusals: no room, an unknown code page, or text longer than the
// room.
TEST(CodePageConversions, EdgeRules) {
    WCHAR wide[8] = {u'x'};
    // The Unicode family is read as UTF-8.
    EXPECT_EQ(1, XeToUnicode(wide, 7, "\xC3\xA9", 2, 1200));
    EXPECT_EQ(u'é', wide[0]);
    EXPECT_EQ(1, XeToUnicode(wide, 7, "\xC3\xA9", 2, 1201));
    // No room: nothing.
    EXPECT_EQ(0, XeToUnicode(wide, 0, "abc", 3, 1252));
    // Unknown code page: nothing.
    EXPECT_EQ(0, XeToUnicode(wide, 7, "abc", 3, 4242));
    EXPECT_EQ(0, XeToAscii((char*)wide, 7, u"abc", 3, 4242));
    // -1 takes the terminator too.
    EXPECT_EQ(4, XeToUnicode(wide, 7, "abc", -1, 1252));
    // A null output with no room asks for the size.
    EXPECT_EQ(9, XeToAscii(nullptr, 0, u"가나다", 3, 65001));
    EXPECT_EQ(3, XeToUnicode(nullptr, 0, "\xEA\xB0\x80" "ab", 5, 65001));
    // Too little room gives nothing rather than a cut text.
    char small[4];
    // Two Hangul syllables need six bytes in UTF-8, and only three are offered.
    EXPECT_EQ(0, XeToAscii(small, 3, u"가나", 2, 65001));
    // Unmappable characters become '?'.
    char bytes[8];
    EXPECT_EQ(3, XeToAscii(bytes, 7, u"a가b", 3, 1252));
    EXPECT_STREQ("a?b", bytes);
}

TEST(CodePageConversions, ConvCodePage) {
    char out[64];
    const char* euckr = "\xB0\xA1\xB3\xAA a"; // 가나 a
    int n = Xe_ConvCodePage(out, euckr, -1, 949, 65001);
    // Two syllables of three bytes, a space and a letter make 8. Unlike XeToUnicode with -1, the
    // count leaves out the terminator.
    EXPECT_EQ(8, n);
    EXPECT_STREQ("\xEA\xB0\x80\xEB\x82\x98 a", out);
    char back[64];
    EXPECT_EQ(6, Xe_ConvCodePage(back, out, -1, 65001, 949));
    EXPECT_STREQ(euckr, back);
    EXPECT_EQ(0, Xe_ConvCodePage(nullptr, "a", 1, 1252, 949));
    EXPECT_EQ(0, Xe_ConvCodePage(out, nullptr, 1, 1252, 949));
    // A marker is planted before each call that gives nothing, to prove that the output is reset
    // to an empty string.
    out[0] = 'x';
    EXPECT_EQ(0, Xe_ConvCodePage(out, "", -1, 1252, 949));
    EXPECT_EQ('\0', out[0]);
    out[0] = 'x';
    EXPECT_EQ(0, Xe_ConvCodePage(out, "abc", 3, 4242, 949));
    EXPECT_EQ('\0', out[0]);
    // The output room is n / 2 + n + 1 bytes: a text that needs more is not cut,
    // it converts to nothing.
    char room[3 / 2 + 3 + 1];
    // The room is 1 + 3 + 1 = 5 bytes. Here the accented letter takes two bytes and the others one
    // each, so 4 plus the terminator just fits. With two accented letters the text needs 5 plus
    // the terminator, one too many.
    EXPECT_EQ(4, Xe_ConvCodePage(room, "\xE9" "ab", 3, 1252, 65001));
    EXPECT_STREQ("\xC3\xA9" "ab", room);
    EXPECT_EQ(0, Xe_ConvCodePage(room, "\xE9\xE9" "a", 3, 1252, 65001));
    EXPECT_STREQ("", room);
}

} // namespace
