// The string codecs of both widths: XML entities, URL encoding, Base64 into a
// buffer, quoting, the mask and the text tests. Cases are written in ASCII and
// widened for the wide string.
#include <list>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_Buffer.h"
#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_WString.h"

namespace {

// Maps a string class to its character type. The primary template is only declared, so a class
// added to Both without its own specialization fails to compile.
template <class S> struct Width;
template <> struct Width<Xe_WString> { using C = WCHAR; };
template <> struct Width<Xe_AString> { using C = char; };

// Runs each typed test once per string width. Input goes in through L or Make and comes back
// through A, so both sides of a comparison can be written as char literals. Test bodies need
// this-> because the base class is dependent.
template <class S> class Codecs : public ::testing::Test {
protected:
    using C = typename Width<S>::C;

    // A literal in the string's width, kept alive for the test.
    const C* L(const char* a, int n = -1) {
        // A negative count measures up to the terminator. Text with a zero inside must pass its
        // count, as "12\0x" does with 4.
        if (n < 0) n = (int)std::strlen(a);
        std::basic_string<C> s;
        // Going through unsigned char keeps a byte such as 0xE9 from being sign-extended to 0xFFE9
        // in the wide string.
        for (int i = 0; i < n; ++i) s += (C)(unsigned char)a[i];
        // A list does not move its elements when it grows, so pointers handed out earlier stay
        // valid, even for short strings stored inside the object itself.
        m_keep.push_back(s);
        return m_keep.back().c_str();
    }
    S Make(const char* a) { return S(L(a), -1); }
    // The text up to the length as ASCII ('0' for a zero character).
    static std::string A(const S& s) {
        std::string r;
        const C* p = s;
        // Showing a zero as '0' exposes a length that runs past a terminator: a three-character
        // result holding 'a', zero, 'b' reads "a0b" and does not match "a". Wide characters are
        // cut to their low byte, so this suits ASCII results.
        for (int i = 0; i < s.GetLength(); ++i) r += p[i] ? (char)p[i] : '0';
        return r;
    }
    static bool Shares(const S& a, const S& b) {
        // Sharing means the same buffer address. The null test comes first so that two empty
        // strings without a buffer do not pass as shared.
        return static_cast<const C*>(a) && static_cast<const C*>(a) == static_cast<const C*>(b);
    }

private:
    std::list<std::basic_string<C>> m_keep;
};

using Both = ::testing::Types<Xe_WString, Xe_AString>;
TYPED_TEST_SUITE(Codecs, Both);

// Takes the length from the buffer, so zero bytes survive, and turns a null pointer into an empty
// string.
std::string Bytes(const Xe_Buffer& b) {
    const char* p = b;
    return p ? std::string(p, (size_t)b.GetLength()) : std::string();
}

// Runs a test with a locale code page of its own.
class LocalePage {
public:
    // XeSetLocaleCP returns the page it replaces. The destructor puts that page back, so the
    // change ends with the enclosing scope, even when an assertion leaves the test early.
    explicit LocalePage(unsigned int cp) : m_previous(XeSetLocaleCP(cp)) {}
    ~LocalePage() { XeSetLocaleCP(m_previous); }

private:
    unsigned int m_previous;
};

} // namespace

TYPED_TEST(Codecs, EncodeXml) {
    // Blanks, tabs and line breaks become decimal references, while the five markup characters get
    // their named entities.
    EXPECT_EQ(this->A(this->Make("a<b & \"c\"").EncodeXml()), "a&lt;b&#32;&amp;&#32;&quot;c&quot;");
    EXPECT_EQ(this->A(this->Make("\t\n\r'>").EncodeXml()), "&#9;&#10;&#13;&apos;&gt;");
    const TypeParam plain = this->Make("abc");
    // With nothing to escape, the result shares the source's buffer instead of copying it.
    EXPECT_TRUE(this->Shares(plain.EncodeXml(), plain));
    EXPECT_EQ(TypeParam().EncodeXml().GetLength(), 0);
    // Round trip through the decoder.
    const TypeParam all = this->Make("<x a='1' b=\"2\">\t&amp;\r\n</x>");
    EXPECT_EQ(this->A(all.EncodeXml().DecodeXml()), this->A(all));
}

TYPED_TEST(Codecs, DecodeXml) {
    // Each case goes through the member that returns a string and the one that fills its object
    // from a pointer. Decoding is a single pass, so "&amp;amp;" gives "&amp;". Hex digits are read
    // up to the first bad one, so "&#x4g;" gives 4. A zero reference ends the text.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"&lt;p&gt;&amp;amp;", "<p>&amp;"},
        {"&quot;&apos;", "\"'"},
        {"&#65;&#x42;&#X63;", "ABc"},
        {"& x", "& x"},
        {"&#65", "&#65"},
        {"a&#0;b", "a"},
        {"&unknown;", "&unknown;"},
        {"&lt", "&lt"},
        {"&#x4g;", "\x04"},
        {"x&", "x&"},
        {"&&lt;", "&<"},
        {"&#x10041;", "A"}, // wraps at 16 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(this->A(this->Make(c.in).DecodeXml()), c.out) << c.in;
        TypeParam s;
        s.DecodeXml(this->L(c.in), -1);
        EXPECT_EQ(this->A(s), c.out) << c.in;
    }
    // A text without "&" is shared; an empty source empties.
    const TypeParam plain = this->Make("plain");
    EXPECT_TRUE(this->Shares(plain.DecodeXml(), plain));
    TypeParam target = this->Make("old");
    target.DecodeXml(plain);
    EXPECT_TRUE(this->Shares(target, plain));
    target.DecodeXml(TypeParam());
    // Decoding an empty source leaves a null text pointer, not an allocated empty string.
    EXPECT_EQ(static_cast<const typename TestFixture::C*>(target), nullptr);
    target.DecodeXml(nullptr, 5);
    EXPECT_EQ(target.GetLength(), 0);
    // Only the given characters are read: an entity cut off by n stays text.
    target.DecodeXml(this->L("a&lt;b"), 3);
    EXPECT_EQ(this->A(target), "a&l");
    // Eight characters cover "&#65;" and then "&#6", which has no semicolon and therefore stays as
    // written.
    target.DecodeXml(this->L("&#65;&#66;"), 8);
    EXPECT_EQ(this->A(target), "A&#6");
    // The source may be the string's own text.
    target = this->Make("&lt;&gt;");
    // The decoder must finish reading before it releases or replaces its own buffer.
    target.DecodeXml(static_cast<const typename TestFixture::C*>(target), target.GetLength());
    EXPECT_EQ(this->A(target), "<>");
}

TEST(CodecsWide, DecodeXmlNumericReferences) {
    // 44032 is 0xAC00. The blank and the tab between the digits are skipped, so the last reference
    // reads as 123, which is '{'.
    Xe_WString w(u"&#44032;&#x20AC;&#1 2\t3;");
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(w.DecodeXml())), u"\uAC00\u20AC{");
}

TEST(CodecsNarrow, DecodeXmlWritesTheLocaleCodePage) {
    {
        // In page 949 the single character U+AC00 is written as the two bytes B0 A1.
        const LocalePage page(949);
        Xe_AString a("&#44032;|&#65;");
        const Xe_AString d = a.DecodeXml();
        EXPECT_EQ(std::string(static_cast<const char*>(d)), "\xB0\xA1|A");
        // atoi rules: leading blanks and a sign.
        EXPECT_EQ(std::string(static_cast<const char*>(Xe_AString("&# 66;").DecodeXml())), "B");
        // -65471 plus 65536 is 65, the code of 'A'.
        EXPECT_EQ(std::string(static_cast<const char*>(Xe_AString("&#-65471;").DecodeXml())),
                  "A"); // wraps at 16 bits
    }
    const LocalePage page(65001);
    // 8364 is 0x20AC, which takes three bytes in UTF-8.
    EXPECT_EQ(std::string(static_cast<const char*>(Xe_AString("&#8364;").DecodeXml())),
              "\xE2\x82\xAC");
}

TYPED_TEST(Codecs, EncodeUrl) {
    // A blank becomes %20, not a plus sign. The hyphen and the tilde are escaped too, while the
    // dot is kept.
    EXPECT_EQ(this->A(this->Make("a b-c~d.e").EncodeUrl()), "a%20b%2Dc%7Ed.e");
    EXPECT_EQ(this->A(this->Make("x+y/z?=&").EncodeUrl()), "x%2By%2Fz%3F%3D%26");
    EXPECT_EQ(this->A(this->Make("!$'()*._").EncodeUrl()), "!$'()*._");
    EXPECT_EQ(TypeParam().EncodeUrl().GetLength(), 0);
}

TEST(CodecsNarrow, EncodeUrlSharesAndEncodesBytes) {
    const Xe_AString plain("A_1!");
    EXPECT_EQ(static_cast<const char*>(plain.EncodeUrl()), static_cast<const char*>(plain));
    // The bytes are escaped one at a time as unsigned values, without regard to double-byte
    // characters.
    const Xe_AString bytes("\xC7\xD1\x01", 3);
    EXPECT_EQ(std::string(static_cast<const char*>(bytes.EncodeUrl())), "%C7%D1%01");
}

TEST(CodecsWide, UrlGoesThroughTheLocaleCodePage) {
    {
        const LocalePage page(949);
        // The wide text is first converted to the locale code page and each resulting byte is then
        // escaped. U+D55C is C7 D1 in 949, hence two escapes for one character.
        const Xe_WString w(u"\uD55C a");
        EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(w.EncodeUrl())), u"%C7%D1%20a");
        // Decoding runs the other way: the bytes are collected first and then converted to wide
        // text. Hex digits of either case work, and a plus sign stays a plus sign.
        const Xe_WString back = Xe_WString(u"%C7%d1+%41").DecodeUrl();
        EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(back)), u"\uD55C+A");
        // A character the code page cannot hold becomes its default character.
        EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(Xe_WString(u"\u0E01").EncodeUrl())),
                  u"%3F");
    }
    const LocalePage page(65001);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(Xe_WString(u"\u20AC").EncodeUrl())),
              u"%E2%82%AC");
    // The wide member gives a new string even when nothing changes.
    const Xe_WString plain(u"abc");
    const Xe_WString encoded = plain.EncodeUrl();
    EXPECT_NE(static_cast<const WCHAR*>(encoded), static_cast<const WCHAR*>(plain));
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(encoded)), u"abc");
}

TYPED_TEST(Codecs, DecodeUrl) {
    // An incomplete or invalid escape is kept as text and the scan goes on, so "%zz%41" gives
    // "%zzA". A decoded zero ends the result.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a%20b+c%2f", "a b+c/"}, {"%41%4a%4A", "AJJ"}, {"100%", "100%"}, {"%4", "%4"},
        {"%zz%41", "%zzA"},       {"a%00b", "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(this->A(this->Make(c.in).DecodeUrl()), c.out) << c.in;
        TypeParam s;
        s.DecodeUrl(this->Make(c.in));
        EXPECT_EQ(this->A(s), c.out) << c.in;
    }
    const TypeParam plain = this->Make("no-escapes");
    EXPECT_TRUE(this->Shares(plain.DecodeUrl(), plain));
    TypeParam s;
    s.DecodeUrl(this->L("x%41"), -1);
    EXPECT_EQ(this->A(s), "xA");
    s.DecodeUrl(this->L("x%41"), 3); // the escape is cut off
    EXPECT_EQ(this->A(s), "x%4");
    // The count must hold even when there is no escape to decode.
    s.DecodeUrl(this->L("abc"), 2);
    EXPECT_EQ(this->A(s), "ab");
    s.DecodeUrl(nullptr, -1);
    EXPECT_EQ(s.GetLength(), 0);
}

TYPED_TEST(Codecs, DecodeBase64) {
    EXPECT_EQ(Bytes(this->Make("Zm9vYmFy").DecodeBase64()), "foobar");
    // Blanks and line breaks are skipped, also between groups. The padded group "Yg==" adds one
    // byte.
    EXPECT_EQ(Bytes(this->Make(" Zm9v\r\nYg==").DecodeBase64()), "foob");
    EXPECT_EQ(TypeParam().DecodeBase64().GetLength(), 0);
}

TEST(CodecsWide, DecodeBase64ReadsTheGivenCodePage) {
    // A character outside the alphabet is skipped whatever it becomes.
    EXPECT_EQ(Bytes(Xe_WString(u"Zm9v\uAC00YmFy").DecodeBase64(65001)), "foobar");
    EXPECT_EQ(Bytes(Xe_WString(u"Zm9v").DecodeBase64(949)), "foo");
}

TYPED_TEST(Codecs, Quoting) {
    // QuoteStr puts a backslash before the quote and before a backslash. SingleQuoteStr doubles
    // the quote and leaves backslashes alone. The arguments 'x' and 0, which are not quotes, give
    // double quotes.
    EXPECT_EQ(this->A(this->Make("it's").QuoteStr('\'')), "'it\\'s'");
    EXPECT_EQ(this->A(this->Make("a\\b").QuoteStr('"')), "\"a\\\\b\"");
    EXPECT_EQ(this->A(this->Make("say \"hi\"").QuoteStr('x')), "\"say \\\"hi\\\"\"");
    EXPECT_EQ(this->A(this->Make("plain").QuoteStr('\'')), "'plain'");
    EXPECT_EQ(this->A(this->Make("it's").SingleQuoteStr('\'')), "'it''s'");
    EXPECT_EQ(this->A(this->Make("a\"b\\c").SingleQuoteStr(0)), "\"a\"\"b\\c\"");
    // An empty string stays empty and does not become a pair of quotes.
    EXPECT_EQ(TypeParam().QuoteStr('\'').GetLength(), 0);
    EXPECT_EQ(TypeParam().SingleQuoteStr('\'').GetLength(), 0);

    // The opening quote goes, and a closing one goes only at the very end, so "'a'b" gives "a'b".
    // A missing closing quote is accepted. A backslash is dropped and the next character kept as
    // it is, so "\n" written out gives "n", and a trailing backslash vanishes.
    struct Case {
        const char* in;
        const char* out;
    } unquote[] = {
        {"'a\\'b'", "a'b"}, {"\"abc", "abc"}, {"\"a\\\\b\"", "a\\b"}, {"'a'b", "a'b"},
        {"''", ""},         {"'x\\", "x"},    {"\"a'\"", "a'"},       {"'\\n'", "n"},
    };
    for (const Case& c : unquote) EXPECT_EQ(this->A(this->Make(c.in).UnQuoteStr()), c.out) << c.in;
    const TypeParam plain = this->Make("abc");
    EXPECT_TRUE(this->Shares(plain.UnQuoteStr(), plain));
    EXPECT_EQ(TypeParam().UnQuoteStr().GetLength(), 0);
    // Quoting and unquoting give the text back.
    const TypeParam tricky = this->Make("a'b\"c\\d");
    EXPECT_EQ(this->A(tricky.QuoteStr('\'').UnQuoteStr()), this->A(tricky));
    EXPECT_EQ(this->A(tricky.QuoteStr('"').UnQuoteStr()), this->A(tricky));
}

TEST(CodecsNarrow, QuotingStepsOverTrailBytes) {
    const LocalePage page(932);
    // 0x83 0x5C is one character whose trail byte is a backslash.
    const Xe_AString sjis("\x83\x5C'");
    // Reading 0x5C as a backslash would add a second one after it.
    EXPECT_EQ(std::string(static_cast<const char*>(sjis.QuoteStr('\''))), "'\x83\x5C\\''");
    EXPECT_EQ(std::string(static_cast<const char*>(sjis.SingleQuoteStr('\''))), "'\x83\x5C'''");
    EXPECT_EQ(std::string(static_cast<const char*>(Xe_AString("'\x83\x5C\\''").UnQuoteStr())),
              "\x83\x5C'");
    // Here the backslash escapes a whole double-byte character, so both of its bytes are copied.
    EXPECT_EQ(std::string(static_cast<const char*>(Xe_AString("'\\\x83\x5C'").UnQuoteStr())),
              "\x83\x5C");
    EXPECT_EQ(Xe_AString("\x83\x5C").IsName(), 1);
}

TYPED_TEST(Codecs, MaskStr) {
    TypeParam s;
    // Each @ takes the next source character and other mask characters are copied. Five digits
    // fill "(@@@) @@", and the last two places become blanks. The return value is the resulting
    // length, 11.
    EXPECT_EQ(s.MaskStr(this->Make("12345"), this->Make("(@@@) @@-@@")), 11);
    EXPECT_EQ(this->A(s), "(123) 45-  ");
    // A mask without @ uses nothing from the source, and the surplus is dropped.
    EXPECT_EQ(s.MaskStr(this->Make("abc"), this->Make("no mask")), 7);
    EXPECT_EQ(this->A(s), "no mask");
    EXPECT_EQ(s.MaskStr(TypeParam(), this->Make("@-@")), 3);
    EXPECT_EQ(this->A(s), " - ");
    EXPECT_EQ(s.MaskStr(this->Make("abc"), TypeParam()), 0);
    EXPECT_EQ(s.GetLength(), 0);
    // The mask's other sharers keep their text.
    const TypeParam mask = this->Make("@@");
    s.MaskStr(this->Make("xy"), mask);
    EXPECT_EQ(this->A(mask), "@@");
    EXPECT_EQ(this->A(s), "xy");
}

TYPED_TEST(Codecs, Tests) {
    // A number is an optional sign followed by digits and dots, so "+" and "1.2.3" count but "1e5"
    // does not. A string needs an opening quote and may lack the closing one, but nothing may
    // follow it. A name may not start with a digit.
    struct Case {
        const char* text;
        int number, string, name;
    } cases[] = {
        {"-12.5", 1, 0, 0},      {"+", 1, 0, 0},    {"1.2.3", 1, 0, 0}, {".", 1, 0, 0},
        {"1e5", 0, 0, 0},        {"1 2", 0, 0, 0},  {"", 0, 0, 0},      {"12-", 0, 0, 0},
        {"'abc'", 0, 1, 0},      {"'abc", 0, 1, 0}, {"'a'b", 0, 0, 0},  {"abc", 0, 0, 1},
        {"\"a\\\"b\"", 0, 1, 0}, {"_a1", 0, 0, 1},  {"1a", 0, 0, 0},    {"a-b", 0, 0, 0},
        {"A_Z9", 0, 0, 1},
    };
    for (const Case& c : cases) {
        const TypeParam s = this->Make(c.text);
        EXPECT_EQ(s.IsNumber(), c.number) << c.text;
        EXPECT_EQ(s.IsString(), c.string) << c.text;
        EXPECT_EQ(s.IsName(), c.name) << c.text;
    }
    // A zero character ends the walk.
    const TypeParam zero(this->L("12\0x", 4), 4);
    EXPECT_EQ(zero.IsNumber(), 1);
    EXPECT_EQ(TypeParam(this->L("ab\0-", 4), 4).IsName(), 1);
}

TEST(CodecsWide, NamesInHangul) {
    EXPECT_EQ(Xe_WString(u"\uD55C\uAE00_1").IsName(), 1);
    EXPECT_EQ(Xe_WString(u"\uD55C-").IsName(), 0);
    const LocalePage page(949);
    // The narrow text holds the same two syllables as 949 bytes, so the locale page is set to 949
    // before the check.
    EXPECT_EQ(Xe_AString(Xe_WString(u"\uD55C\uAE00"), 2, 949).IsName(), 1);
}
