/*
 * Checks the null-terminated string routines in their wide (W), narrow (A) and mixed (WA) forms,
 * mostly on literals and small stack buffers. The brace tests take wide tables, run the wide
 * function and then narrow the same text for the narrow one, so both must agree. Narrow results
 * depend on a process-wide code page, so tests that rely on a particular page set it first, and
 * those that choose a double-byte page set 1252 at the end. Strings that a routine may reallocate
 * come from the _xe_strdup functions and go back through xe_free.
 */
#include <XeBaseLib/Xe_BaseUtil.h>
#include <XeBaseLib/Xe_CodePage.h>
#include <XeBaseLib/Xe_StrFunc.h>

#include <xeport/crtlocale.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

using W = std::u16string;

// Null and an empty string look the same here, so where the difference matters the tests compare
// the pointer with nullptr directly.
W Wide(const WCHAR* s) { return s ? W(s) : W(); }

TEST(StrFunc, ComparisonsTreatNullAsEmpty) {
    // The results are exactly -1, 0 or 1, not just a sign.
    EXPECT_EQ(0, xe_strcmp2W(nullptr, u""));
    EXPECT_EQ(-1, xe_strcmp2W(nullptr, u"a"));
    EXPECT_EQ(1, xe_strcmp2W(u"a", nullptr));
    EXPECT_EQ(0, xe_strcmpW(nullptr, nullptr));
    EXPECT_EQ(-1, xe_stricmpW(u"", u"a"));
    EXPECT_EQ(0, xe_stricmpA(nullptr, ""));
    EXPECT_EQ(-1, xe_strcmpA(nullptr, "a"));
    EXPECT_EQ(0, xe_strcmpWA(nullptr, ""));
    EXPECT_EQ(0, xe_strnicmpW(nullptr, u"", 3));
    // A count of zero compares nothing, so different texts are equal.
    EXPECT_EQ(0, xe_strncmpA("ab", "ac", 0));
}

TEST(StrFunc, ComparisonOrders) {
    xeport::CrtSetLocaleC();
    EXPECT_EQ(1, xe_strcmpA("\x80", "a")); // unsigned bytes
    EXPECT_EQ(-1, xe_strcmp2W(u"B", u"a"));
    // Code units are compared by value, so 0xE000 ranks above the surrogate 0xD800.
    EXPECT_EQ(1, xe_strcmp2W(u"\xE000", u"\xD800"));
    EXPECT_EQ(0, xe_stricmp2W(u"ABC", u"abc"));
    EXPECT_EQ(-1, xe_stricmp2W(u"abc", u"ABD"));
    EXPECT_EQ(0, xe_strncmp2W(u"abcX", u"abcY", 3));
    EXPECT_EQ(0, xe_strnicmp2W(u"ABcX", u"abCY", 3));
    EXPECT_EQ(0, xe_strnicmpA("TRUE", "true", 4));
    // The fifth position sets 'x' against the terminator, which makes the longer text greater.
    EXPECT_EQ(1, xe_strnicmpA("truex", "true", 5));
    const char* same = "x";
    EXPECT_EQ(0, xe_stricmpA(same, same));
    // WA forms: a byte of 0x80 or more is a negative character.
    EXPECT_EQ(0, xe_strcmpWA(u"abc", "abc"));
    // As a signed char the byte 0xE9 is -23, which is less than the wide 0xE9, 233.
    EXPECT_EQ(1, xe_strcmpWA(u"\xE9", "\xE9"));
    EXPECT_EQ(0, xe_stricmpWA(u"ABC", "abc"));
    EXPECT_EQ(-1, xe_strncmpWA(u"abc", "abd", 3));
    EXPECT_EQ(0, xe_strnicmpWA(u"ABcx", "abCy", 3));
}

TEST(StrFunc, Copies) {
    WCHAR w[8];
    char a[8];
    // Unlike the mixed comparisons, this conversion widens the byte as unsigned, so 0xE9 becomes
    // U+00E9.
    EXPECT_EQ(W(u"a\xE9"), Wide(xe_ascii2wide(w, "a\xE9", 5)));
    EXPECT_EQ(W(u"ab"), Wide(xe_ascii2wide(w, "abc", 2)));
    // A null source writes an empty string, while a null destination gives null back.
    EXPECT_EQ(W(), Wide(xe_ascii2wide(w, nullptr, 2)));
    EXPECT_EQ(nullptr, xe_ascii2wide(nullptr, "a", 1));
    EXPECT_STREQ("aA", xe_wide2ascii(a, u"a\xAC41", 5)); // low bytes
    // The count leaves out the terminator: a count of 3 writes four characters, and the buffer
    // must have room for them.
    EXPECT_STREQ("abc", xe_strncpyA(a, "abcdef", 3));
    EXPECT_EQ(W(u"ab"), Wide(xe_strncpyW(w, u"ab", 5)));
    WCHAR overlap[8] = u"abcdef";
    // Source and destination overlap, so the copy must not overwrite characters it has yet to
    // read.
    xe_strcpyW(overlap, overlap + 2);
    EXPECT_EQ(W(u"cdef"), Wide(overlap));
    EXPECT_EQ(W(), Wide(xe_strcpyW(w, nullptr)));
    xe_strcpyA(a, "ab");
    EXPECT_STREQ("abcd", xe_strncatA(a, "cdef", 2));
    EXPECT_STREQ("abcd", xe_strncatA(a, "x", 0));
    EXPECT_STREQ("abcdxy", xe_strcatA(a, "xy"));
    EXPECT_EQ(0, xe_strlenW(nullptr));
    // Duplicating an empty string gives null, so a null result does not by itself mean that the
    // allocation failed.
    EXPECT_EQ(nullptr, _xe_strdupA(""));
    WCHAR* dup = _xe_strdupW(u"dup");
    EXPECT_EQ(W(u"dup"), Wide(dup));
    xe_free(dup);
}

TEST(StrFunc, Searches) {
    const WCHAR* t = u"abcabc";
    EXPECT_EQ(t + 1, xe_strchrW(t, u'b'));
    EXPECT_EQ(t + 4, xe_strrchrW(t, u'b'));
    EXPECT_EQ(nullptr, xe_strchrW(nullptr, u'b'));
    EXPECT_EQ(t + 2, xe_strstrW(t, u"ca"));
    // An empty or null search text matches at the start.
    EXPECT_EQ(t, xe_strstrW(t, u""));
    EXPECT_EQ(t, xe_strstrW(t, nullptr));
    EXPECT_EQ(nullptr, xe_strstrW(nullptr, u"a"));
    EXPECT_EQ(t + 1, xe_stristrW(t, u"BC"));
    EXPECT_EQ(t + 2, xe_strpbrkW(t, u"xc"));
    // A null set returns the text itself, whereas a set with no match returns null.
    EXPECT_EQ(t, xe_strpbrkW(t, nullptr));
    EXPECT_EQ(nullptr, xe_strpbrkW(t, u"xyz"));
    EXPECT_EQ(nullptr, xe_strpbrkW(u"", u"a"));
    EXPECT_EQ(6, xe_strspnW(t, u"abc"));
    EXPECT_EQ(2, xe_strspnA("abx", "ba"));
    // For null text the result is -1, which keeps it apart from a span of zero.
    EXPECT_EQ(-1, xe_strspnA(nullptr, "a"));
    // Matches do not overlap: "aa" is counted at 0 and 2, not at 1.
    EXPECT_EQ(2, xe_countstrW(u"aaaa", u"aa"));
    EXPECT_EQ(0, xe_countstrW(u"aaaa", u""));
    EXPECT_EQ(0, xe_countstrA(nullptr, "a"));
    EXPECT_EQ(3, xe_countstrA("a-b-c-", "-"));
    const char* s = "xAbyaB";
    EXPECT_EQ(s + 1, xe_stristrA(s, "ab"));
    EXPECT_EQ(s, xe_stristrA(s, ""));
    EXPECT_EQ(nullptr, xe_stristrA(nullptr, "a"));
    EXPECT_EQ(s + 4, xe_strrchrA(s, 'a'));
    EXPECT_EQ(s + 3, xe_strstrA(s, "ya"));
}

// The expected index counts from the start of the text, not from the position, and -1 means no
// partner was found.
struct BraceCase {
    const WCHAR* text;
    int position;
    int expected;
};

TEST(StrFunc, FindBrace) {
    // The position must hold an opening bracket or quote. Only brackets of its own kind nest, so
    // "[a(b]" closes at 4. A quoted part hides brackets: in "(a')'b)" the one at 3 is passed over
    // and 6 is found. A backslash counts only inside quotes, so "(a\)b)" closes at 3.
    const BraceCase cases[] = {
        {u"(a(b)c)d", 0, 6},   {u"(a\")\"b)", 0, 6}, {u"\"a\\\"b\"", 0, 5}, {u"abc", 0, -1},
        {u"(a(b)c)d", 2, 4},   {u"[a(b]", 0, 4},     {u"{a{b}c", 0, -1},    {u"'a\\'", 0, -1},
        {u"(a'(')b)", 0, 5}, {u"(a')'b)", 0, 6},   {u"(a\\)b)", 0, 3},   {u"\"ab", 0, -1},      {u"(", 0, -1},
        {u"x(a)", 1, 3},       {u"(a)", 5, -1},      {u"(a)", -1, -1},      {nullptr, 0, -1},
        {u"(\"a\\\"\")\")", 0, 6},
    };
    for (const auto& c : cases) {
        // Names the failing case. The text is narrowed for the message, and null gets a label
        // because it cannot be read.
        SCOPED_TRACE(testing::Message() << (c.text ? std::string(c.text, c.text + xe_strlenW(c.text)) : "(null)"));
        EXPECT_EQ(c.expected, xe_findbraceW(c.text, c.position));
        if (c.text) {
            char narrow[32];
            // Stopping at 31 leaves room for the terminator. The cases are ASCII, so the byte
            // index equals the character index.
            xe_wide2ascii(narrow, c.text, 31);
            EXPECT_EQ(c.expected, xe_findbraceA(narrow, c.position));
        }
    }
}

struct TrimBraceCase {
    const WCHAR* text;
    int unescape;
    const WCHAR* expected;
};

TEST(StrFunc, TrimBrace) {
    // Outer white space goes first, then a leading bracket or quote, and the text ends at its
    // partner. Without a partner the rest is kept, so "(abc" gives "abc". When unescape is 0, a
    // backslash does not protect a quote, so the third row ends at the inner one. Otherwise \n, \r
    // and \t become control characters, other escapes lose the backslash, and a final lone
    // backslash stays.
    const TrimBraceCase cases[] = {
        {u" \"a\\tb\" x", 1, u"a\tb"}, {u"[1,[2]]z", 0, u"1,[2]"}, {u" 'a\\nb\\'c' ", 1, u"a\nb'c"},
        {u"\"a\\\"b\"", 0, u"a\\"},    {u"(abc", 0, u"abc"},      {u"  plain  ", 1, u"plain"},
        {u"\"ab", 1, u"ab"},           {u"\"a\\", 1, u"a\\"},     {u"   ", 1, u""},
        {u"{x}", 0, u"x"},             {u"\"\\q\\r\"", 1, u"q\r"},
    };
    for (const auto& c : cases) {
        WCHAR buf[32];
        // The function edits its argument in place, so it needs a writable copy of the literal.
        xe_strcpyW(buf, c.text);
        int n = xe_trimbraceW(buf, c.unescape);
        EXPECT_EQ(W(c.expected), Wide(buf));
        EXPECT_EQ(xe_strlenW(c.expected), n);
        char narrow[32], expected[32];
        xe_wide2ascii(narrow, c.text, 31);
        xe_wide2ascii(expected, c.expected, 31);
        EXPECT_EQ(xe_strlenA(expected), xe_trimbraceA(narrow, c.unescape));
        EXPECT_STREQ(expected, narrow);
    }
    EXPECT_EQ(0, xe_trimbraceW(nullptr, 1));
}

TEST(StrFunc, WhiteSpaceAndTrimming) {
    const WCHAR* t = u" \t\r\nab \n";
    EXPECT_EQ(t + 4, xe_skipspaceW(t, 10));
    // The second argument limits the scan, which stops after two characters although more white
    // space follows.
    EXPECT_EQ(t + 2, xe_skipspaceW(t, 2));
    EXPECT_EQ(nullptr, xe_skipspaceA(nullptr, 3));
    EXPECT_EQ(4, xe_findskipW(t, 10));
    EXPECT_EQ(2, xe_findrskipW(t, 8));
    EXPECT_EQ(0, xe_findrskipA(" a ", 0));
    // Only the first three characters, " a ", are looked at, so one trailing blank is counted.
    EXPECT_EQ(1, xe_findrskipA(" a  ", 3));
    EXPECT_EQ(4, xe_findrskipA("    ", 99)); // never past the terminator
    WCHAR w[16] = u"  ab";
    // The result is minus the number of characters removed, and a second call that finds nothing
    // returns 0.
    EXPECT_EQ(-2, xe_ltrimW(w));
    EXPECT_EQ(W(u"ab"), Wide(w));
    EXPECT_EQ(0, xe_ltrimW(w));
    char a[16] = "\tab \r\n";
    EXPECT_EQ(3, xe_rtrimA(a));
    EXPECT_STREQ("\tab", a);
    EXPECT_EQ(2, xe_trimA(a));
    EXPECT_STREQ("ab", a);
    EXPECT_EQ(0, xe_trimW(nullptr));
    char v[16] = "\v a\v";
    EXPECT_EQ(4, xe_trimA(v)); // vertical tab is not white space here
    EXPECT_STREQ("\v a\v", v);
}

TEST(StrFunc, PadAndPack) {
    char a[8] = "7";
    // The last argument is the total width, not the number of characters to add. The buffer must
    // hold that width plus the terminator.
    EXPECT_EQ(3, xe_lpadA(a, '0', 3));
    EXPECT_STREQ("007", a);
    char b[8] = "ab";
    // Text already at or beyond the width is left uncut.
    EXPECT_EQ(2, xe_rpadA(b, '*', 1));
    EXPECT_STREQ("ab", b);
    EXPECT_EQ(4, xe_rpadA(b, '*', 4));
    EXPECT_STREQ("ab**", b);
    WCHAR w[8] = u"x";
    EXPECT_EQ(3, xe_lpadW(w, u' ', 3));
    EXPECT_EQ(W(u"  x"), Wide(w));
    EXPECT_EQ(0, xe_lpadA(nullptr, '0', 3));

    WCHAR p[16] = u" a, b ;c";
    // White space goes as well as the characters of the set. With a null set, as below, only white
    // space goes and the comma stays.
    EXPECT_EQ(3, xe_packstrW(p, u",;"));
    EXPECT_EQ(W(u"abc"), Wide(p));
    char q[16] = " a,\tb\r\n";
    EXPECT_EQ(3, xe_packstrA(q, nullptr));
    EXPECT_STREQ("a,b", q);
}

TEST(StrFunc, SubstringsAndCase) {
    WCHAR w[16];
    EXPECT_EQ(W(u"cd"), Wide(xe_substrW(u"abcdef", 2, 2, w)));
    // A count that runs past the end is clipped. A start at or outside the ends, or a count of
    // zero, gives an empty string.
    EXPECT_EQ(W(u"ef"), Wide(xe_substrW(u"abcdef", 4, 9, w)));
    EXPECT_EQ(W(), Wide(xe_substrW(u"abc", 3, 1, w)));
    EXPECT_EQ(W(), Wide(xe_substrW(u"abc", -1, 2, w)));
    EXPECT_EQ(W(), Wide(xe_substrW(u"abc", 0, 0, w)));
    EXPECT_EQ(nullptr, xe_substrW(u"abc", 0, 1, nullptr));
    char a[16];
    EXPECT_STREQ("ef", xe_rightA("abcdef", 2, a));
    EXPECT_STREQ("abc", xe_rightA("abc", 5, a));
    EXPECT_STREQ("", xe_rightA("abc", -1, a));
    EXPECT_STREQ("", xe_rightA(nullptr, 2, a));

    WCHAR r[8] = u"aBc1";
    // Swaps upper and lower case and keeps the order of the characters.
    EXPECT_EQ(W(u"AbC1"), Wide(xe_strrevW(r)));
    char c[8] = "aBc1";
    EXPECT_STREQ("AbC1", xe_strrevA(c));
    EXPECT_STREQ("ABC1", xe_struprA(c));
    EXPECT_STREQ("abc1", xe_strlwrA(c));
    // The next two results depend on the C locale, where the accented letter has no case mapping.
    xeport::CrtSetLocaleC();
    WCHAR e[8] = u"Éa";
    EXPECT_EQ(W(u"Éa"), Wide(xe_strlwrW(e))); // "C" maps ASCII only
    EXPECT_EQ(W(u"ÉA"), Wide(xe_struprW(e)));
}

TEST(StrFunc, Replace) {
    WCHAR* text = _xe_strdupW(u"a-b-c");
    // The returned pointer takes the place of the one passed in, since the text may have moved.
    // When nothing matches, the same pointer comes back.
    text = xe_replaceW(text, u"-", u"--");
    EXPECT_EQ(W(u"a--b--c"), Wide(text));
    WCHAR* same = xe_replaceW(text, u"x", u"y");
    EXPECT_EQ(text, same);
    EXPECT_EQ(same, xe_replaceW(same, nullptr, u"y"));
    EXPECT_EQ(same, xe_replaceW(same, u"", u"y"));
    same = xe_replaceW(same, u"--", nullptr); // null replacement is empty
    EXPECT_EQ(W(u"abc"), Wide(same));
    // Three characters grow to 40, more than the first allocation had to hold.
    same = xe_replaceW(same, u"abc", u"0123456789012345678901234567890123456789");
    EXPECT_EQ(40, xe_strlenW(same));
    xe_free(same);

    char* empty = _xe_strdupA("x");
    empty[0] = 0;
    // Empty text gives null, yet the caller still owns the block and frees it.
    EXPECT_EQ(nullptr, xe_replaceA(empty, "a", "b"));
    xe_free(empty);
    EXPECT_EQ(nullptr, xe_replaceA(nullptr, "a", "b"));
    char* a = _xe_strdupA("aaaa");
    // The scan continues after each match, so "aaaa" gives two replacements.
    a = xe_replaceA(a, "aa", "b");
    EXPECT_STREQ("bb", a);
    EXPECT_EQ(a, xe_replaceA(a, nullptr, "x"));
    xe_free(a);
}

// Lead bytes of 932: 0x81 to 0x9F and 0xE0 to 0xFC. "\x83\x5C" is katakana so, whose
// trail byte is a backslash; "\x82\x61" is a full-width A whose trail byte is 'a'.
TEST(StrFunc, DoubleByteTextIn932) {
    // The setting is process-wide and stays in force until the last line of this test sets 1252.
    XeSetLocaleCP(932);
    char up[16] = "a\x82\x61z";
    EXPECT_STREQ("A\x82\x61Z", xe_struprA(up));
    char lo[16] = "A\x82\x41Z";
    EXPECT_STREQ("a\x82\x41z", xe_strlwrA(lo));
    char rev[16] = "a\x82\x61Z";
    EXPECT_STREQ("A\x82\x61z", xe_strrevA(rev));
    // A trail byte is never compared as a letter.
    EXPECT_NE(0, xe_stricmpA("\x82\x61", "\x82\x41"));
    EXPECT_EQ(0, xe_stricmpA("X\x82\x61", "x\x82\x61"));
    EXPECT_NE(0, xe_strnicmpA("\x82\x61", "\x82\x41", 2));
    // A match never starts on a trail byte.
    EXPECT_EQ(nullptr, xe_stristrA("\x82\x61", "a"));
    // The literal is split because \x61A would be read as one hex escape.
    const char* s = "\x82\x61" "A";
    EXPECT_EQ(s + 2, xe_stristrA(s, "a"));
    // Escapes and quotes inside double-byte characters do not count.
    EXPECT_EQ(3, xe_findbraceA("\"\x83\x5C\"", 0));
    EXPECT_EQ(-1, xe_findbraceA("(\x83\x5C\")", 0)); // the quote opens a nested quote
    EXPECT_EQ(5, xe_findbraceA("(\x83\x5C\"\")", 0));
    char tb[16] = " \"\x83\x5C\" ";
    EXPECT_EQ(2, xe_trimbraceA(tb, 1));
    EXPECT_STREQ("\x83\x5C", tb);
    char pk[16] = "\x82\x20 a";
    EXPECT_EQ(3, xe_packstrA(pk, nullptr)); // 0x20 after a lead byte is a trail byte
    EXPECT_STREQ("\x82\x20" "a", pk);
    // Malformed: a lead byte standing last is taken alone.
    char last[8] = "ab\x82";
    EXPECT_STREQ("AB\x82", xe_struprA(last));
    EXPECT_EQ(-1, xe_findbraceA("\"a\x82", 0));
    char tbl[8] = "\"a\x82";
    EXPECT_EQ(2, xe_trimbraceA(tbl, 1));
    EXPECT_STREQ("a\x82", tbl);
    XeSetLocaleCP(1252);
}

TEST(StrFunc, SingleByteCodePageHasNoLeadBytes) {
    XeSetLocaleCP(1252);
    char up[8] = "\x82\x61";
    // In 1252 the byte 0x82 stands alone, so 0x61 is an ordinary 'a' and is raised to 0x41.
    EXPECT_STREQ("\x82\x41", xe_struprA(up));
    EXPECT_EQ(0, xe_stricmpA("\x82\x61", "\x82\x41"));
}

// Multibyte searches follow the run-time locale's code page.
TEST(StrFunc, MultibyteSearches) {
    XeSetLocaleCP(949);
    // The searches below depend on the run-time locale having followed the call, so the test stops
    // here if it did not.
    ASSERT_EQ(949u, xeport::CrtMultiByteCodePage());
    // In 949 this is a double-byte character at 0, a plain 'a' at 2, the double-byte character
    // again at 3 and the terminator at 5.
    const char* t = "\xB0\x61" "a\xB0\x61";
    EXPECT_EQ(t + 2, xe_strchrA(t, 'a'));
    // A double-byte character is passed as one number with the lead byte in the high half.
    EXPECT_EQ(t, xe_strchrA(t, 0xB061));
    EXPECT_EQ(t + 3, xe_strrchrA(t, 0xB061));
    EXPECT_EQ(t + 2, xe_strrchrA(t, 'a'));
    EXPECT_EQ(t + 2, xe_strstrA(t, "a"));
    EXPECT_EQ(1, xe_countstrA(t, "a"));
    EXPECT_EQ(t + 5, xe_strchrA(t, 0));
    char* r = _xe_strdupA(t);
    r = xe_replaceA(r, "a", "b");
    EXPECT_STREQ("\xB0\x61" "b\xB0\x61", r);
    xe_free(r);
    XeSetLocaleCP(1252);
    EXPECT_EQ(t + 1, xe_strchrA(t, 'a'));
    // With single bytes, both trail bytes count as letters too: the matches are at 1, 2 and 4.
    EXPECT_EQ(3, xe_countstrA(t, "a"));
}

} // namespace
