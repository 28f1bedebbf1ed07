// Conversions between the two string widths, and the members that follow the
// process locale code page and the run-time locale.
#include <string>

#include <gtest/gtest.h>

#include <xeport/crtlocale.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_WString.h"

namespace {

std::u16string W(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? std::u16string(p, (size_t)s.GetLength()) : std::u16string();
}
std::string A(const Xe_AString& s) {
    const char* p = s;
    return p ? std::string(p, (size_t)s.GetLength()) : std::string();
}

// Runs a test with a locale code page of its own and puts the settings back.
class LocaleCP : public ::testing::Test {
protected:
    void Use(unsigned int cp) {
        if (!m_set)
            m_previous = XeSetLocaleCP(cp);
        else
            XeSetLocaleCP(cp);
        m_set = true;
    }
    ~LocaleCP() override {
        if (m_set) XeSetLocaleCP(m_previous);
        xeport::CrtSetLocaleC();
    }

private:
    unsigned int m_previous = 0;
    bool m_set = false;
};

const char kHangulEuc[] = "\xC7\xD1\xB1\xB9"; // 한국 in 949
const char kHangulUtf8[] = "\xED\x95\x9C\xEA\xB5\xAD";

} // namespace

TEST_F(LocaleCP, WideFromCodePages) {
    struct Case {
        const char* bytes;
        unsigned int cp;
        std::u16string text;
    } cases[] = {
        {kHangulEuc, 949, u"한국"},   {kHangulUtf8, 65001, u"한국"},
        {kHangulUtf8, 1200, u"한국"}, {"\xE9\x80", 1252, u"é€"},
        {"\x82\xA0", 932, u"あ"},     {"\xC4\xE3", 936, u"你"},
        {"abc", 12345, u""},          {"", 949, u""},
    };
    for (const Case& c : cases) {
        const Xe_WString w(c.bytes, -1, c.cp);
        EXPECT_EQ(W(w), c.text) << c.cp;
        EXPECT_EQ(w.GetLength(), (int)c.text.size());
    }
    Xe_WString w;
    w.Set(kHangulEuc, 2, 949);
    EXPECT_EQ(W(w), u"한");
    w.Set((const char*)nullptr, -1, 949);
    EXPECT_EQ((const WCHAR*)w, nullptr);

    Use(949);
    w = kHangulEuc;
    EXPECT_EQ(W(w), u"한국");
    w += "\xB8\xBB"; // 말
    EXPECT_EQ(W(w), u"한국말");
    w += "";
    w += (const char*)nullptr;
    EXPECT_EQ(w.GetLength(), 3);
    w += 'x';
    w += (char)0xE9; // a byte above 0x7F stands for itself
    EXPECT_EQ(W(w), u"한국말x\u00e9");
}

// UTF-8 text of plain ASCII takes a shorter road than other text; both must read
// the same, whatever the buffer held before.
TEST(WStringUtf8, AsciiAndOtherTextReadAlike) {
    struct Case {
        const char* bytes;
        int n;
        std::u16string text;
    } cases[] = {
        {"customer Ax", -1, u"customer Ax"},
        {"a\0b", 3, std::u16string(u"a\0b", 3)},
        {"\x7F~ ", -1, u"\x7F~ "},
        {"abc\xC3\xA9", -1, u"abc\u00e9"},
        {"\xE2\x82\xAC" "12", -1, u"\u20ac12"},
        {"abcdef", 2, u"ab"},
    };
    for (const Case& c : cases) {
        Xe_WString fresh;
        fresh.Set(c.bytes, c.n, 65001);
        EXPECT_EQ(W(fresh), c.text) << c.bytes;
        // A longer exclusive buffer is reused: the length must still be the new one.
        Xe_WString reused(u"a much longer text than any case");
        reused.Set(c.bytes, c.n, 65001);
        EXPECT_EQ(W(reused), c.text) << c.bytes;
        EXPECT_EQ(reused.GetLength(), (int)c.text.size());
        EXPECT_EQ(((const WCHAR*)reused)[c.text.size()], 0);
    }
}

TEST_F(LocaleCP, AStringFromWide) {
    Xe_AString a;
    a.Set(u"abcd", -1, 1252);
    EXPECT_GE(a.GetAllocLength(), 12); // room for three bytes a character
    EXPECT_EQ(A(a), "abcd");
    a.Set(u"한국", -1, 949);
    EXPECT_EQ(A(a), kHangulEuc);
    EXPECT_EQ(a.GetLength(), 4);
    a.Set(u"한국", -1, 65001);
    EXPECT_EQ(A(a), kHangulUtf8);
    a.Set(u"한국", -1, 12345);
    EXPECT_EQ((const char*)a, nullptr);
    a.Set(u"é", -1, 1252);
    EXPECT_EQ(A(a), "\xE9");

    // Shift sequences of the stateful code pages need more than three bytes a
    // character; the text still converts whole and reads back.
    const std::u16string japanese = u"日本語テキストとtextの混在";
    for (unsigned int cp : {50220u, 50221u, 50222u}) {
        Xe_AString iso(japanese.c_str(), -1, cp);
        EXPECT_GT(iso.GetLength(), 0) << cp;
        EXPECT_EQ(W(Xe_WString(iso, -1, cp)), japanese) << cp;
    }
    const Xe_WString one(u"日");
    Xe_AString shifted(one, -1, 50220);
    EXPECT_EQ(A(shifted), "\x1B$BF|\x1B(B");

    Use(949);
    a = u"한";
    EXPECT_EQ(A(a), "\xC7\xD1");
    a += u"국";
    a += (WCHAR)0;
    a += (const WCHAR*)nullptr;
    a += u'말';
    EXPECT_EQ(A(a), "\xC7\xD1\xB1\xB9\xB8\xBB");
    a += (char)0;
    EXPECT_EQ(a.GetLength(), 6);
}

TEST_F(LocaleCP, ConvertCodePageFrom) {
    Xe_AString a;
    EXPECT_EQ(a.ConvertCodePageFrom(949, "abcdefgh", 5, 949), 5);
    EXPECT_EQ(A(a), "abcde");
    EXPECT_EQ(a.ConvertCodePageFrom(949, nullptr, 3, 65001), 0);
    EXPECT_EQ((const char*)a, nullptr);
    EXPECT_EQ(a.ConvertCodePageFrom(65001, kHangulEuc, -1, 949), 6);
    EXPECT_EQ(A(a), kHangulUtf8);
    EXPECT_EQ(a.ConvertCodePageFrom(949, a, -1, 65001), 4); // from its own text
    EXPECT_EQ(A(a), kHangulEuc);
    EXPECT_EQ(a.ConvertCodePageFrom(932, "\x82\xA0", -1, 932), 2);
    EXPECT_EQ(a.ConvertCodePageFrom(65001, "\x82\xA0", -1, 932), 3);
    EXPECT_EQ(A(a), "\xE3\x81\x82");
    EXPECT_EQ(a.ConvertCodePageFrom(1252, "abc", 0, 949), 0);
    Use(949);
    EXPECT_EQ(a.ConvertCodePageFrom(0, kHangulEuc, 4, 949), 4); // 0 is the locale code page
    EXPECT_EQ(A(a), kHangulEuc);
    EXPECT_EQ(a.ConvertCodePageFrom(65001, kHangulEuc, -1, 0), 6);
}

TEST_F(LocaleCP, RoundTripsThroughBothWidths) {
    const std::u16string texts[] = {u"Grüße, café", u"한국어 텍스트", u"日本語のテキスト",
                                    u"中文文本"};
    const unsigned int pages[] = {1252, 949, 932, 936};
    for (int i = 0; i < 4; ++i) {
        const Xe_AString a(texts[i].c_str(), -1, pages[i]);
        const Xe_WString back(a, -1, pages[i]);
        EXPECT_EQ(W(back), texts[i]) << pages[i];
        const Xe_AString utf8(texts[i].c_str(), -1, 65001);
        EXPECT_EQ(W(Xe_WString(utf8, -1, 65001)), texts[i]);
    }
}

TEST_F(LocaleCP, LeadBytesOfCodePage932) {
    Use(932);
    // 0x95 0x5C is one character whose trail byte is the backslash.
    Xe_AString path("\x95\x5C\\dir\\");
    Xe_AString keep(path);
    EXPECT_EQ(path.Find('\\'), 2);
    EXPECT_EQ(path.Find("\\d"), 2);
    EXPECT_EQ(path.ReverseFind('\\'), 6);
    EXPECT_EQ(path.Replace('\\', '/'), 2);
    EXPECT_EQ(A(path), "\x95\x5C/dir/");
    EXPECT_EQ(A(keep), "\x95\x5C\\dir\\");
    EXPECT_EQ(keep.Replace("\\", "|"), 2);
    EXPECT_EQ(A(keep), "\x95\x5C|dir|");

    Xe_AString trail("\x95\x5C");
    trail.TrimRight("\\");
    EXPECT_EQ(A(trail), "\x95\x5C");
    Xe_AString both("\\\\\x95\x5C\\");
    both.TrimRight("\\");
    both.TrimLeft("\\");
    EXPECT_EQ(A(both), "\x95\x5C");

    Xe_AString upper("a\x95\x61z");
    upper.MakeUpper();
    EXPECT_EQ(A(upper), "A\x95\x61Z");
    Xe_AString lower("A\x95\x41Z");
    lower.MakeLower();
    EXPECT_EQ(A(lower), "a\x95\x41z");
    Xe_AString swapped("a\x95\x61");
    swapped.MakeReverse();
    EXPECT_EQ(A(swapped), "A\x95\x61");
    EXPECT_NE(Xe_AString("\x95\x41").CompareNoCase("\x95\x61"), 0);
    EXPECT_EQ(Xe_AString("x\x95\x41").CompareNoCase("X\x95\x41"), 0);
    EXPECT_EQ(Xe_AString("\x95\x61"
                         "A")
                  .Findi("a"),
              2);

    // A lone lead byte at the end is a character of its own.
    Xe_AString broken("ab\x95");
    EXPECT_EQ(broken.Replace('\x95', 'x'), 1);
    broken.MakeUpper();
    EXPECT_EQ(A(broken), "ABX");

    // Single-byte locale: every byte stands alone.
    Use(1252);
    Xe_AString plain("\x95\x5C");
    EXPECT_EQ(plain.Replace('\\', '/'), 1);
    EXPECT_EQ(A(plain), "\x95/");
}

TEST_F(LocaleCP, EightBitBytesAreUnsigned) {
    EXPECT_EQ(Xe_AString("").Compare(nullptr), 0);
    EXPECT_EQ(Xe_AString("a").Compare("b"), -1);
    EXPECT_EQ(Xe_AString("\x80").Compare("a"), 1);
    EXPECT_EQ(Xe_AString::_XeAStringHandler._CompareItem(&Xe_AString::_XeNullString,
                                                         &Xe_AString::_XeNullString),
              0);
    // Zero bytes are text when counted.
    Xe_AString z;
    z.Set("a\0b", 3);
    EXPECT_EQ(z.GetLength(), 3);
    EXPECT_EQ(A(z), std::string("a\0b", 3));
    EXPECT_EQ(z.Find('b'), -1); // searches stop at the first zero
    Xe_AString copy;
    copy += z;
    EXPECT_EQ(copy.GetLength(), 3);
}

TEST_F(LocaleCP, RunTimeLocaleCaseAndDecimalSeparator) {
    Xe_WString s(u"éa");
    s.MakeUpper();
    EXPECT_EQ(W(s), u"éA"); // "C" maps ASCII only
    EXPECT_NE(Xe_WString(u"É").CompareNoCase(u"é"), 0);
    EXPECT_DOUBLE_EQ(Xe_WString(u"2,5").ToDouble(), 2);

    XeSetLocale(u"de-DE");
    s.MakeUpper();
    EXPECT_EQ(W(s), u"ÉA");
    EXPECT_EQ(Xe_WString(u"É").CompareNoCase(u"é"), 0);
    EXPECT_DOUBLE_EQ(Xe_WString(u"2,5").ToDouble(), 2.5);
    EXPECT_DOUBLE_EQ(Xe_WString(u"2.5").ToDouble(), 2);
    EXPECT_DOUBLE_EQ(Xe_AString("-0,25").ToDouble(), -0.25);
    // The texts of numbers never follow the locale.
    EXPECT_EQ(W(Xe_WString::FromDouble(2.5)), u"2.5");
    EXPECT_EQ(A(Xe_AString::FromDouble(-0.125)), "-0.125");
    // 8-bit case changes stay ASCII.
    Xe_AString b("\xE9"
                 "a");
    b.MakeUpper();
    EXPECT_EQ(A(b), "\xE9"
                    "A");
}

TEST(WStringOperators, EqualityAndConcatenation) {
    const Xe_WString a(u"abc"), b(u"abd"), n;
    EXPECT_TRUE(a == Xe_WString(u"abc"));
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == u"abc");
    EXPECT_TRUE(u"abc" == a);
    EXPECT_TRUE(n == u"");
    EXPECT_TRUE(n == Xe_WString::_XeNullString);
    EXPECT_EQ(W(a + b), u"abcabd");
    EXPECT_EQ(W(n + n), u"");
    EXPECT_EQ((const WCHAR*)(n + n), nullptr);
    const Xe_WString sum = a + u"";
    EXPECT_EQ(sum.GetLength(), 3);
}
