// Colour values from their text forms and back, and the locale helpers beside them.
#include <gtest/gtest.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XePlatformLib/Xe_PlatformGlobal.h"
#include "XePlatformLib/Xe_PlatformUtil.h"
#include "xeport/codepage.h"
#include "xeport/sysparams.h"
#include "xeport/utf.h"

namespace {

// The second argument 0 asks for the bare code, so system and user colours come back as 0x80000000
// or 0x40000000 plus their index. Texts that name no colour give -1.
TEST(ColorValue, TextForms) {
    struct Case {
        const WCHAR* text;
        DWORD value;
    };
    // Hex digits are read as red, green, blue and land in a COLORREF, red lowest. Missing digits
    // count as zero: "#fff" is red ff, green f0, blue 00, hence 0x00f0ff. Digits after the sixth
    // are dropped, and reading stops at a bad one, so "#12g4" keeps only red 12. Decimal text is
    // cut to a whole number, and one too large for 32 bits gives 0.
    const Case cases[] = {
        {u"RED", 0x0000ff},
        {u"Red", 0x0000ff},
        {u"red", 0x0000ff},
        {u"navy", 0x800000},
        {u"WINDOW", 0x80000005},
        {u"window", 0x80000005},
        {u"BtnFace", 0x8000000f},
        {u"INFOBK", 0x80000018},
        {u"user0", 0x40000000},
        {u"USER63", 0x4000003f},
        {u"user64", 0xffffffff},
        {u"-1", 0xffffffff},
        {u"-12", 0xffffffff},
        {u"default", 0xffffffff},
        {u"-5", 0xffffffff},
        {u" red", 0xffffffff},
        {u"red ", 0xffffffff},
        {u"nosuch", 0xffffffff},
        {u"#", 0x000000},
        {u"#ff", 0x0000ff},
        {u"#fff", 0x00f0ff},
        {u"#FFFFFF", 0xffffff},
        {u"#123456", 0x563412},
        {u"#1234567", 0x563412},
        {u"#12g4", 0x000012},
        {u"255", 0x0000ff},
        {u"16777215", 0xffffff},
        {u"2147483653", 0x80000005},
        {u"1e30", 0},
        {u"4294967296", 0},
        {u"12.9xyz", 12},
        {u"1e3", 1000},
        {u"darkviolet", 0xd30094},
        {u"darkseagreen", 0x8fbc8f},
        {u"cornflower", 0xed9564},
        {u"fuchia", 0xff00ff},
        {u"lightgrey", 0xd3d3d3},
        {u"lightgray", 0xffffffff},
        {u"cyan", 0xffff00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, (DWORD)GetColorValue(c.text, 0, nullptr)) << xeport::Utf16ToUtf8(c.text);
    // Null and empty text give -1 even when resolving is asked for.
    EXPECT_EQ(-1, GetColorValue(nullptr, 1, nullptr));
    EXPECT_EQ(-1, GetColorValue(u"", 1, nullptr));
}

TEST(ColorValue, DecimalFollowsTheRunTimeLocale) {
    // The fraction separator of the emulated locale decides where the number ends.
    XeSetLocale(u"de-DE");
    // With a comma as separator "1,5e3" is 1500, while in "1.5e3" the dot ends the number after
    // the 1.
    EXPECT_EQ(1500, GetColorValue(u"1,5e3", 0, nullptr));
    EXPECT_EQ(1, GetColorValue(u"1.5e3", 0, nullptr));
    // The setting outlasts the test, so it ends on en-US, where the two results swap.
    XeSetLocale(u"en-US");
    EXPECT_EQ(1, GetColorValue(u"1,5e3", 0, nullptr));
    EXPECT_EQ(1500, GetColorValue(u"1.5e3", 0, nullptr));
}

TEST(ColorValue, Resolving) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), (DWORD)GetColorValue(u"WINDOW", 1, nullptr));
    // 2147483653 is 0x80000005, the code of WINDOW, so a number resolves just as the name does.
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), (DWORD)GetColorValue(u"2147483653", 1, nullptr));
    // Without a global a user colour stays a code; plain colours and -1 never change.
    EXPECT_EQ(0x40000005, GetColorValue(u"user5", 1, nullptr));
    EXPECT_EQ(0x0000ff, GetColorValue(u"red", 1, nullptr));
    EXPECT_EQ(-1, GetColorValue(u"default", 1, nullptr));

    Xe_PlatformGlobal global;
    EXPECT_EQ(global.GetUserColor(5), (DWORD)GetColorValue(u"user5", 1, &global));
    // The index is the low byte only; the bits between are ignored.
    EXPECT_EQ(global.GetUserColor(5), GetRGBColor(0x40ff0005, &global));
    // Index 0x40 is 64, one past the last user colour, and yields 0.
    EXPECT_EQ(0u, GetRGBColor(0x40000040, &global));
    EXPECT_EQ(0x40000005u, GetRGBColor(0x40000005, nullptr));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetRGBColor(0x8000000f, nullptr));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), GetRGBColor(0x80ff0005, nullptr));
    // Has the system bit set as well, yet must pass through as "no colour" and not be taken for an
    // index.
    EXPECT_EQ(0xffffffffu, GetRGBColor(0xffffffff, &global));
    EXPECT_EQ(0x12345678u, GetRGBColor(0x12345678, &global));
}

// Where two names share a value one is chosen: 0x00ffff00 gives "aqua", never "cyan". Values
// without a name become hex with red first, so 0x00abcdef reads "#efcdab". An index out of range
// falls back to its low three bytes, which makes 0x40000040 "#400000".
TEST(ColorValue, NamesOfValues) {
    struct Case {
        DWORD value;
        const WCHAR* text;
    };
    const Case cases[] = {
        {0x00ffff00, u"aqua"},       {0x00ff00ff, u"fuchia"},     {0, u"black"},
        {0xffffffff, u"default"},    {0x40000005, u"user5"},      {0x4000003f, u"user63"},
        {0x8000000f, u"BTNFACE"},    {0x40000040, u"#400000"},    {0x00563412, u"#123456"},
        {0x00ed9564, u"cornflower"}, {0x00d30094, u"darkviolet"}, {0x00000080, u"maroon"},
        {0x00abcdef, u"#efcdab"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(GetRGBColorValue(c.value) == c.text) << std::hex << c.value;
}

TEST(ColorValue, EveryNameReadsBackToItsValue) {
    // Walk the values the table holds; each name's text must read to its value,
    // so a row out of order (a name shadowed by an earlier equal value) shows.
    int names = 0;
    for (DWORD v = 0; v < 64; ++v) {
        Xe_WString text = GetRGBColorValue(0x40000000 + v);
        EXPECT_EQ(0x40000000 + v, (DWORD)GetColorValue((const WCHAR*)text, 0, nullptr));
        ++names;
    }
    for (DWORD v = 0; v < 25; ++v) {
        Xe_WString text = GetRGBColorValue(0x80000000 + v);
        // A leading '#' would mean the index had no name and fell back to hex.
        EXPECT_NE(u'#', ((const WCHAR*)text)[0]);
        EXPECT_EQ(0x80000000 + v, (DWORD)GetColorValue((const WCHAR*)text, 0, nullptr));
        ++names;
    }
    // Index 25 is the first one past the system names.
    EXPECT_TRUE(GetRGBColorValue(0x80000019) == u"#190000");
    // 64 user colours and 25 system colours.
    EXPECT_EQ(89, names);
}

TEST(ColorValue, LanguageIdsAndCharacterSets) {
    EXPECT_EQ(0x411, XeMakeLangID(932));
    EXPECT_EQ(0x804, XeMakeLangID(936));
    EXPECT_EQ(0x412, XeMakeLangID(949));
    EXPECT_EQ(0x404, XeMakeLangID(950));
    // A code page without a language of its own gets 0x400.
    EXPECT_EQ(0x400, XeMakeLangID(1252));

    const unsigned int before = XeSetLocaleCP(GetACP());
    // While the locale's code page equals the system's, the character set is the default one, 1.
    EXPECT_EQ(1, XeGetlfCharSet());
    struct Case {
        unsigned int cp;
        BYTE charset;
    };
    const Case cases[] = {{932, 128},  {936, 134},  {949, 129},  {950, 136},
                          {1251, 204}, {1252, 0},   {1253, 161}, {1254, 162},
                          {1255, 177}, {1256, 178}, {1257, 186}, {874, 1}};
    for (const Case& c : cases) {
        // The system's own code page would give 1 instead of the listed value.
        if (c.cp == GetACP()) continue;
        XeSetLocaleCP(c.cp);
        EXPECT_EQ(c.charset, XeGetlfCharSet()) << c.cp;
    }
    // The code page is shared state, so the one found at the start is put back for later tests.
    XeSetLocaleCP(before);
}

} // namespace
