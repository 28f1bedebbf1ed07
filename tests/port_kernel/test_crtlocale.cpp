/*
 * Checks the C runtime's locale layer: collation, sort keys, case mapping, number parsing and
 * character classes, in the "C" locale and in named ones. The current locale is state shared by
 * all threads, so each test sets the one it needs and the fixture goes back to "C" afterwards.
 * Many cases ask the same question before and after a switch, because the answers are meant to
 * differ. Sort keys are checked against Collate, which makes collation the reference for them.
 */
#include <xeport/crtlocale.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Reduces the result to -1, 0 or 1, so tests depend on the order and not on the size of the
// number. The lengths of -1 mark both texts as terminated.
int Collate(const char16_t* a, const char16_t* b) {
    int r = xeport::CrtCollate(a, -1, b, -1);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Without the reset, a locale chosen by one test would carry over into the next, even when an
// ASSERT leaves the test early.
class CrtLocale : public testing::Test {
protected:
    void TearDown() override { xeport::CrtSetLocaleC(); }
};

// In the C locale terminated texts and counted ones order alike (the terminated
// form compares without measuring first).
TEST_F(CrtLocale, CTerminatedAndCountedCompareAlike) {
    xeport::CrtSetLocaleC();
    const char16_t* pairs[][2] = {{u"", u""},       {u"", u"a"},     {u"ab", u"abc"},
                                  {u"abc", u"abd"}, {u"B", u"a"},    {u"ABC", u"abc"},
                                  {u"\u00e9", u"e"}, {u"z", u"\u00e9"}, {u"same", u"same"}};
    auto sign = [](int r) { return r < 0 ? -1 : r > 0 ? 1 : 0; };
    for (const auto& p : pairs) {
        const int na = (int)std::char_traits<char16_t>::length(p[0]);
        const int nb = (int)std::char_traits<char16_t>::length(p[1]);
        // Runs each pair with and without case folding. Besides matching the counted form,
        // swapping the two texts must flip the sign, which also forces equal texts to give 0.
        for (int fold = 0; fold < 2; ++fold) {
            auto cmp = fold ? xeport::CrtCollateNoCase : xeport::CrtCollate;
            EXPECT_EQ(sign(cmp(p[0], -1, p[1], -1)), sign(cmp(p[0], na, p[1], nb)))
                << fold << " " << na << " " << nb;
            EXPECT_EQ(sign(cmp(p[0], -1, p[1], -1)), -sign(cmp(p[1], -1, p[0], -1)));
        }
    }
    // A null text counts as empty: equal to "" and ordered before "a".
    EXPECT_EQ(0, xeport::CrtCollate(nullptr, -1, u"", -1));
    EXPECT_EQ(-1, sign(xeport::CrtCollate(nullptr, -1, u"a", -1)));
}

TEST_F(CrtLocale, StartsAsCAndComesBack) {
    xeport::CrtSetLocaleC();
    EXPECT_TRUE(xeport::CrtIsCLocale());
    EXPECT_STREQ("C", xeport::CrtLocaleName());
    EXPECT_EQ(0u, xeport::CrtLocaleLCID());
    EXPECT_EQ(GetACP(), xeport::CrtMultiByteCodePage());
    EXPECT_EQ(u'.', xeport::CrtDecimalPoint());
    EXPECT_EQ(-1, Collate(u"B", u"a")); // code units
    // By code unit the hyphen (0x2D) comes before b (0x62). A locale with word sort gives the
    // opposite answer for the same pair.
    EXPECT_EQ(-1, Collate(u"a-c", u"ab"));
    EXPECT_EQ(0, xeport::CrtCollateNoCase(u"ABC", -1, u"abc", -1));
    // In "C" only ASCII letters fold, so É and é stay different here and É has no lower case
    // below.
    EXPECT_NE(0, xeport::CrtCollateNoCase(u"É", -1, u"é", -1));
    EXPECT_EQ(u'É', xeport::CrtToLowerW(u'É'));
    EXPECT_EQ(u'a', xeport::CrtToLowerW(u'A'));
    EXPECT_EQ(0xC9, xeport::CrtToLowerA(0xC9));
    EXPECT_EQ('A', xeport::CrtToUpperA('a'));

    ASSERT_TRUE(xeport::CrtSetLocale(1033, 1252, nullptr));
    EXPECT_FALSE(xeport::CrtIsCLocale());
    xeport::CrtSetLocaleC();
    EXPECT_TRUE(xeport::CrtIsCLocale());
    EXPECT_EQ(-1, Collate(u"B", u"a"));
}

TEST_F(CrtLocale, NamedLocaleCollatesWithWordSort) {
    ASSERT_TRUE(xeport::CrtSetLocale(1033, 1252, "English_United States.1252"));
    EXPECT_STREQ("English_United States.1252", xeport::CrtLocaleName());
    EXPECT_EQ(1033u, xeport::CrtLocaleLCID());
    EXPECT_EQ(-1, Collate(u"a", u"B"));
    EXPECT_EQ(-1, Collate(u"a", u"A")); // case breaks ties, lower first
    EXPECT_EQ(-1, Collate(u"cote", u"côte"));
    // Hyphen and apostrophe are passed over, and only tell equal words apart.
    EXPECT_EQ(1, Collate(u"a-c", u"ab"));
    // With the marks passed over, "cant" is a prefix of "cantx" and sorts first. In the same way
    // "co-op" is compared as "coop", which precedes "cop" because o comes before p.
    EXPECT_EQ(-1, Collate(u"can't", u"cant-x"));
    EXPECT_NE(0, Collate(u"co-op", u"coop"));
    EXPECT_EQ(-1, Collate(u"co-op", u"cop"));
    EXPECT_EQ(0, Collate(u"", nullptr));
    EXPECT_EQ(1, Collate(u"a", nullptr));
    // Lengths bound the texts.
    EXPECT_EQ(0, xeport::CrtCollate(u"abcX", 3, u"abcY", 3));
    EXPECT_EQ(0, xeport::CrtCollateNoCase(u"Côte", -1, u"côte", -1));
    EXPECT_NE(0, xeport::CrtCollateNoCase(u"cote", -1, u"côte", -1));
}

TEST_F(CrtLocale, CaseMappingFollowsTheLocale) {
    ASSERT_TRUE(xeport::CrtSetLocale(1033, 1252, nullptr));
    EXPECT_EQ(u'é', xeport::CrtToLowerW(u'É'));
    EXPECT_EQ(u'Ω', xeport::CrtToUpperW(u'ω'));
    EXPECT_EQ(0xE9, xeport::CrtToLowerA(0xC9)); // É in 1252
    EXPECT_EQ(0xC9, xeport::CrtToUpperA(0xE9));
    // A byte whose capital does not fit in one byte of the code page comes back unchanged.
    EXPECT_EQ(0xDF, xeport::CrtToUpperA(0xDF)); // ß has no single-byte capital
    EXPECT_EQ(0x8A, xeport::CrtToUpperA(0x9A)); // š -> Š
    ASSERT_TRUE(xeport::CrtSetLocale(1042, 949, nullptr));
    EXPECT_EQ(0xC9, xeport::CrtToLowerA(0xC9)); // a lead byte in 949
    EXPECT_TRUE(xeport::CrtIsLeadByte(0xB0));
    EXPECT_EQ(949u, xeport::CrtMultiByteCodePage());
}

TEST_F(CrtLocale, DecimalSeparatorAndNumberParsing) {
    const char* end = nullptr;
    EXPECT_DOUBLE_EQ(1.5, xeport::CrtStrtod(" 1.5x", &end));
    EXPECT_EQ('x', *end);
    ASSERT_TRUE(xeport::CrtSetLocale(1031, 1252, nullptr));
    EXPECT_EQ(u',', xeport::CrtDecimalPoint());
    EXPECT_DOUBLE_EQ(-1.25, xeport::CrtStrtod("-1,25", &end));
    EXPECT_EQ('\0', *end);
    // With a comma as separator the point ends the number, so parsing gives 1.0 and leaves end on
    // the point.
    EXPECT_DOUBLE_EQ(1.0, xeport::CrtStrtod("1.5", &end));
    EXPECT_EQ('.', *end);
    const WCHAR* wend = nullptr;
    // The comma is the separator and the exponent still applies: 2.5 × 10² = 250, with the end
    // pointer left on the semicolon.
    EXPECT_DOUBLE_EQ(250.0, xeport::CrtWcstod(u"2,5e2;", &wend));
    EXPECT_EQ(u';', *wend);
    // When no number is found the result is 0 and end points back at the start, which is how a
    // caller tells it from a real zero.
    EXPECT_DOUBLE_EQ(0.0, xeport::CrtStrtod("abc", &end));
    EXPECT_STREQ("abc", end);
    EXPECT_DOUBLE_EQ(0.0, xeport::CrtStrtod(",", &end));
    // Overflow gives a value above 1e308 and not 0, and the end pointer may be null.
    EXPECT_TRUE(xeport::CrtStrtod("1e999", nullptr) > 1e308);
    ASSERT_TRUE(xeport::CrtSetLocale(1042, 949, nullptr));
    EXPECT_EQ(u'.', xeport::CrtDecimalPoint());
}

TEST_F(CrtLocale, KoreanOrdersHanjaByReading) {
    // 加 reads 가, so Korean puts it before 나; other locales put Han after Hangul.
    EXPECT_EQ(-1, Collate(u"加", u"나")); // code units
    ASSERT_TRUE(xeport::CrtSetLocale(1033, 1252, nullptr));
    EXPECT_EQ(1, Collate(u"加", u"나"));
    ASSERT_TRUE(xeport::CrtSetLocale(1042, 949, nullptr));
    EXPECT_EQ(-1, Collate(u"加", u"나"));
    EXPECT_EQ(-1, Collate(u"가", u"나"));
}

TEST_F(CrtLocale, ReadersMayRunWhileTheLocaleChanges) {
    // Both checks of the readers hold in all three locales used here, so any failure must come
    // from a reader that saw a locale halfway through its change.
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop.load()) {
                if (xeport::CrtCollate(u"abc", -1, u"abd", -1) >= 0)
                    ++bad;
                if (xeport::CrtToLowerW(u'A') != u'a')
                    ++bad;
            }
        });
    for (int i = 0; i < 200; ++i) {
        // Even rounds set Korean and odd ones English, and every third round goes on to "C", so
        // readers meet switches in several directions.
        xeport::CrtSetLocale(i % 2 ? 1033 : 1042, i % 2 ? 1252 : 949, nullptr);
        if (i % 3 == 0)
            xeport::CrtSetLocaleC();
    }
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(0, bad.load());
    // An unknown locale identifier is refused with false.
    EXPECT_FALSE(xeport::CrtSetLocale(0x7FFF0, 1252, nullptr));
}

} // namespace

namespace {

// Compares bytes as unsigned values over the shorter length; if those are equal, the shorter key
// comes first. The check on n keeps memcmp away from the possibly null data pointer of an empty
// vector.
int KeyOrder(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    const size_t n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

} // namespace

// Keys order texts as collating them does, in "C" and in other locales, with case,
// accents, the word sort's ignored hyphen and apostrophe, and texts that differ
// only by them.
TEST_F(CrtLocale, SortKeysOrderAsCollation) {
    const std::u16string pieces[] = {u"a", u"A", u"b", u"\u00e4", u"\u00c4", u"-", u"'", u"z", u"ss", u"\u00df", u"1", u" ", u"\uac00"};
    // The order of these entries matters: indexes 2 and 3, "co-op" and "coop", are used again at
    // the end of the test.
    std::vector<std::u16string> texts = {u"", u"-", u"co-op", u"coop", u"co'op", u"Coop"};
    // A fixed seed gives the same texts on every run, so a failure can be repeated. Each text
    // joins 0 to 4 pieces.
    unsigned state = 7;
    auto next = [&](unsigned n) {
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7FFF) % n;
    };
    for (int i = 0; i < 150; ++i) {
        std::u16string t;
        for (unsigned k = next(5); k > 0; --k) t += pieces[next(std::size(pieces))];
        texts.push_back(t);
    }
    for (LCID lcid : {(LCID)0, (LCID)1031, (LCID)1033, (LCID)1042}) {
        // The locale has to be set before any key is built, since keys only compare with others
        // from the same locale.
        if (lcid) ASSERT_TRUE(xeport::CrtSetLocale(lcid, lcid == 1042 ? 949 : 1252, nullptr));
        else xeport::CrtSetLocaleC();
        std::vector<std::vector<unsigned char>> keys(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) xeport::CrtSortKey(texts[i].c_str(), -1, keys[i]);
        // Compares every ordered pair, 156 × 156 = 24336 for the 6 fixed and 150 generated texts,
        // and reports one count instead of a failure for each pair.
        int wrong = 0;
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = 0; j < texts.size(); ++j)
                if (KeyOrder(keys[i], keys[j]) != Collate(texts[i].c_str(), texts[j].c_str()))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << lcid;
        // A key is appended; a length stops the text early.
        std::vector<unsigned char> both = keys[2], part;
        xeport::CrtSortKey(u"coop", -1, both);
        EXPECT_EQ(both.size(), keys[2].size() + keys[3].size()) << lcid;
        // The length of 4 cuts "coopers" to "coop", so its key must equal the one made from the
        // terminated text.
        xeport::CrtSortKey(u"coopers", 4, part);
        EXPECT_EQ(part, keys[3]) << lcid;
    }
}

// The wide printable class is Unicode's in every locale: blanks and letters of any
// script print, controls, surrogate halves, private use and unassigned points do not.
TEST_F(CrtLocale, ThePrintableClassIsUnicodesInEveryLocale) {
    struct Case {
        char16_t c;
        bool printable;
    } cases[] = {
        {u' ', true},    {u'~', true},    {u'a', true},    {0x7F, false},
        {0x1F, false},   {u'\r', false},  {u'\t', false},  {0x85, false},
        {0xA0, true},    {0xE9, true},    {0xAC00, true},  {0x3000, true},
        {0xD800, false}, {0xDC00, false}, {0xE000, false}, {0x0378, false},
    };
    // The value 0 sets no locale: that pass relies on "C" being in force at the start of the test.
    for (unsigned int lcid : {0u, 1042u}) {
        if (lcid) {
            ASSERT_TRUE(xeport::CrtSetLocale(lcid, 949, nullptr));
        }
        for (const Case& c : cases)
            EXPECT_EQ(c.printable, xeport::CrtIsPrintW(c.c)) << std::hex << (int)c.c << " " << lcid;
    }
}
