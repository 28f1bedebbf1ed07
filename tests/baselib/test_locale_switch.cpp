// The emulated run-time locale switched through the base library's settings.
#include <XeBaseLib/Xe_CodePage.h>
#include <XeBaseLib/Xe_StrFunc.h>

#include <xeport/codepage.h>
#include <xeport/crtlocale.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

// One row of expected results per locale. By code units "a" (0x61) sorts after "B" (0x42) and the
// hyphen before "b". Language collation puts "a" first and gives the hyphen so little weight that
// "a-c" compares like "ac", after "ab".
struct Expect {
    int aVersusB;       // xe_strcmpW("a", "B")
    int hyphenated;     // xe_strcmpW("a-c", "ab")
    // Korean collation sorts the hanja by its reading, before 나; English places it after the
    // Hangul.
    int hanjaVersusNa;  // xe_strcmpW("加", "나")
    int noCaseAccented; // xe_stricmpW("É", "é")
    WCHAR lowerE;       // xe_tolowerW('É')
    WCHAR decimal;
};

void Check(const Expect& e) {
    EXPECT_EQ(e.aVersusB, xe_strcmpW(u"a", u"B"));
    EXPECT_EQ(e.hyphenated, xe_strcmpW(u"a-c", u"ab"));
    EXPECT_EQ(e.hanjaVersusNa, xe_strcmpW(u"加", u"나"));
    // Reduced to 0 for equal and 1 for different, so the direction of the difference does not
    // matter.
    EXPECT_EQ(e.noCaseAccented, xe_stricmpW(u"É", u"é") == 0 ? 0 : 1);
    EXPECT_EQ(e.lowerE, xe_tolowerW(u'É'));
    // A writable array, because the text is lowered in place.
    WCHAR buf[4] = u"É";
    EXPECT_EQ(e.lowerE, xe_strlwrW(buf)[0]);
    EXPECT_EQ(e.lowerE == u'é' ? 0 : 1, xe_stricmp2W(u"É", u"é") == 0 ? 0 : 1);
    EXPECT_EQ(e.decimal, XeGetDecimalPoint());
    // The code-unit forms never change.
    EXPECT_EQ(-1, xe_strcmp2W(u"B", u"a"));
    EXPECT_EQ(-1, xe_strcmp2W(u"a-c", u"ab"));
}

const Expect kC{1, -1, -1, 1, u'É', u'.'};
const Expect kEnglish{-1, 1, 1, 0, u'é', u'.'};
const Expect kKorean{-1, 1, -1, 0, u'é', u'.'};

TEST(LocaleSwitch, CollationCaseAndDecimalFollowTheRunTimeLocale) {
    // LANG must be set before the reload, which takes the system default from it. Unknown tags
    // further down fall back to this default.
    setenv("LANG", "en_US.UTF-8", 1);
    xeport::ReloadSystemLocale();
    xeport::CrtSetLocaleC();
    {
        SCOPED_TRACE("C");
        Check(kC);
    }
    XeSetLocaleCP(1252);
    EXPECT_STREQ("English_United States.1252", xeport::CrtLocaleName());
    {
        SCOPED_TRACE("English through the code page");
        Check(kEnglish);
    }
    XeSetLocaleCP(949);
    EXPECT_STREQ("Korean_Korea.949", xeport::CrtLocaleName());
    EXPECT_EQ(1, xe_ismbblead(0xB0));
    {
        SCOPED_TRACE("Korean through the code page");
        Check(kKorean);
    }
    // XeSetLocale names the locale but keeps the code page and the LCID.
    XeSetLCID(1042);
    EXPECT_EQ(949u, XeSetLocale(u"en-US"));
    EXPECT_EQ(949u, XeGetLocaleCP());
    EXPECT_EQ(1042u, XeGetLCID());
    EXPECT_STREQ("English_United States.1252", xeport::CrtLocaleName());
    {
        SCOPED_TRACE("English by name");
        Check(kEnglish);
    }
    XeSetLocale(u"ko");
    EXPECT_STREQ("Korean_Korea.949", xeport::CrtLocaleName());
    {
        SCOPED_TRACE("Korean by name");
        Check(kKorean);
    }
    XeSetLocale(u"de-DE");
    EXPECT_STREQ("German_Germany.1252", xeport::CrtLocaleName());
    EXPECT_EQ(u',', XeGetDecimalPoint());
    // The emulated conversion accepts the comma, while the C library's strtod below stops there
    // and returns 2.
    EXPECT_DOUBLE_EQ(2.5, xeport::CrtStrtod("2,5", nullptr));
    // The C library's own locale is never touched.
    EXPECT_STREQ(".", std::localeconv()->decimal_point);
    EXPECT_DOUBLE_EQ(2.0, std::strtod("2,5", nullptr));
    XeSetLocale(u"Bulgarian" /* no such tag */);
    // A tag without a run-time locale selects the system's default locale.
    EXPECT_STREQ("English_United States.1252", xeport::CrtLocaleName());
    XeSetLocale(u"bg-BG");
    EXPECT_STREQ("Bulgarian", xeport::CrtLocaleName());
    EXPECT_EQ(1251u, xeport::CrtMultiByteCodePage());
    EXPECT_EQ(0xE0, xe_tolowerA(0xC0)); // Cyrillic А in 1251
    xeport::CrtSetLocaleC();
    {
        SCOPED_TRACE("C again");
        Check(kC);
    }
}

TEST(LocaleSwitch, CodePageWithoutDefaultLCIDKeepsTheSystemLanguage) {
    setenv("LANG", "ja_JP.UTF-8", 1);
    xeport::ReloadSystemLocale();
    // Code page 65001 implies no language, so the language comes from LANG: Japanese, LCID 1041.
    XeSetLocaleCP(65001);
    EXPECT_EQ(1041u, xeport::CrtLocaleLCID());
    EXPECT_STREQ("Japanese_Japan.65001", xeport::CrtLocaleName());
    // The unknown tag selects the system default, which brings back its code page 932 in place of
    // 65001.
    XeSetLocale(u"xx");
    EXPECT_EQ(1041u, xeport::CrtLocaleLCID());
    EXPECT_EQ(932u, xeport::CrtMultiByteCodePage());
}

} // namespace
