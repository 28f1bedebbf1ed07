// String and buffer lists: the tokenizer in both widths, duplicates, merging and
// the never-null item access.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <xeport/crtlocale.h>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_StrList.h"

namespace {

// Drives Xe_AStrList, Xe_WStrList and Xe_BuffList and compares what they hold with plain
// standard-library values. The tokenizer tests feed rows of ParseCase through Parse8 and
// ParseWide, whose results come back as Tokens, so one expected value can serve both widths. The
// remaining tests call the lists directly and check returned indexes, order and sharing. The 8-bit
// tokenizer follows the locale code page, which outlives a test, so the tests that change it do so
// through CodePageScope.
std::string A(const Xe_AString& s) {
    const char* p = s;
    return p ? std::string(p, (size_t)s.GetLength()) : std::string();
}
// The conversion gives a null pointer for a string without a buffer, so null becomes an empty
// result. Building from the counted length keeps zero characters inside the text.
std::u16string W(const Xe_WString& s) {
    const WCHAR* p = s;
    return p ? std::u16string(p, (size_t)s.GetLength()) : std::u16string();
}
// Each char is converted by value, so input must be ASCII: where char is signed, byte 0xE9 would
// become 0xFFE9 and not U+00E9.
std::u16string Widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

std::vector<std::string> Items(const Xe_AStrList& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(A(l[i]));
    return v;
}
std::vector<std::u16string> Items(const Xe_WStrList& l) {
    std::vector<std::u16string> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(W(l[i]));
    return v;
}

typedef std::vector<std::string> Tokens;

// One row of a tokenizer table. The members after the label stand in the order of Parse's
// arguments, and the rows are filled by position, so a member moved here silently changes the
// meaning of the rows.
struct ParseCase {
    const char* what;
    const char* text;
    const char* seps;
    // Zero turns escaping off; a backslash in the text is then an ordinary character.
    char escape;
    // With run 1, adjacent separators end one token. With quotes or brackets on, separators inside
    // them do not split; strip takes the quote marks away and does nothing while quotes is 0. With
    // drop 0 and run 0, a separator stays as the first character of the next token.
    int run, quotes, strip, drop, brackets;
    Tokens tokens;
};

Tokens Parse8(const ParseCase& c) {
    Xe_AStrList l;
    // Parse must replace earlier contents: the rows with null or empty text expect no tokens, so
    // this item has to be gone even then.
    l.Add("stale");
    const int n = l.Parse(c.text, c.seps, c.escape, c.run, c.quotes, c.strip, c.drop, c.brackets);
    EXPECT_EQ(n, l.Count());
    return Items(l);
}

Tokens ParseWide(const ParseCase& c) {
    Xe_WStrList l;
    // A std::string must not be built from a null pointer, so null is replaced here and handed on
    // as a real null in the call below.
    const std::u16string text = c.text ? Widen(c.text) : u"";
    const std::u16string seps = c.seps ? Widen(c.seps) : u"";
    const int n = l.Parse(c.text ? text.c_str() : nullptr, c.seps ? seps.c_str() : nullptr,
                          c.escape, c.run, c.quotes, c.strip, c.drop, c.brackets);
    EXPECT_EQ(n, l.Count());
    Tokens out;
    // Narrows each character back to a char, which is lossless for the ASCII rows this is used
    // with.
    for (const std::u16string& t : Items(l)) out.emplace_back(t.begin(), t.end());
    return out;
}

// A locale code page for one scope; the settings go back to what they were.
struct CodePageScope {
    // XeSetLocaleCP returns the page that was set before, which the destructor needs.
    explicit CodePageScope(unsigned int cp) : previous(XeSetLocaleCP(cp)) {}
    ~CodePageScope() {
        XeSetLocaleCP(previous);
        xeport::CrtSetLocaleC();
    }
    const unsigned int previous;
};

} // namespace

TEST(Parse, CaseTableInBothWidths) {
    const ParseCase cases[] = {
        // what, text, separators, escape, run, quotes, strip, drop, brackets
        {"empty items kept", "a,b,,c", ",", 0, 0, 0, 0, 1, 0, {"a", "b", "", "c"}},
        {"a run ends one token", "a,b,,c", ",", 0, 1, 0, 0, 1, 0, {"a", "b", "c"}},
        {"run mode 1 never keeps separators", "a,,b", ",", 0, 1, 0, 0, 0, 0, {"a", "b"}},
        {"leading separator", ",a", ",", 0, 1, 0, 0, 1, 0, {"", "a"}},
        {"trailing separator dropped", "a,", ",", 0, 0, 0, 0, 1, 0, {"a"}},
        {"separator begins the next token", "a,b", ",", 0, 0, 0, 0, 0, 0, {"a", ",b"}},
        {"trailing kept separator", "a,b,", ",", 0, 0, 0, 0, 0, 0, {"a", ",b", ","}},
        {"any of the separators", "a;b c", "; ", 0, 0, 0, 0, 1, 0, {"a", "b", "c"}},
        {"no separators", "a,b", nullptr, 0, 0, 0, 0, 1, 0, {"a,b"}},
        {"null text", nullptr, ",", 0, 0, 0, 0, 1, 0, {}},
        {"empty text", "", ",", 0, 0, 0, 0, 1, 0, {}},
        {"quotes stripped", "x=\"1,2\",y", ",", 0, 0, 1, 1, 1, 0, {"x=1,2", "y"}},
        {"quotes kept", "x=\"1,2\",y", ",", 0, 0, 1, 0, 1, 0, {"x=\"1,2\"", "y"}},
        {"single quotes", "'a,b',c", ",", 0, 0, 1, 1, 1, 0, {"a,b", "c"}},
        {"other mark inside", "\"it's\",x", ",", 0, 0, 1, 1, 1, 0, {"it's", "x"}},
        {"quotes off", "\"a,b\"", ",", 0, 0, 0, 1, 1, 0, {"\"a", "b\""}},
        {"backslash-quote stays inside", "\"a\\\"b\",c", ",", 0, 0, 1, 1, 1, 0, {"a\\\"b", "c"}},
        {"backslash-quote outside", "\\\"a,b", ",", 0, 0, 1, 1, 1, 0, {"\\\"a", "b"}},
        {"quoted path ends in a backslash",
         "\"C:\\dir\\\",x",
         ",",
         0,
         0,
         1,
         1,
         1,
         0,
         {"C:\\dir\\", "x"}},
        {"quoted path at the end", "\"C:\\dir\\\"", ",", 0, 0, 1, 1, 1, 0, {"C:\\dir\\"}},
        {"escape inside quotes, stripped",
         "\"a\\nb\\tc\\\\d\"",
         ",",
         '\\',
         0,
         1,
         1,
         1,
         0,
         {"a\nb\tc\\d"}},
        {"escape inside quotes, kept", "\"a\\nb\"", ",", '\\', 0, 1, 0, 1, 0, {"\"a\\\nb\""}},
        {"escaped mark inside quotes", "\"a\\\"b\",c", ",", '\\', 0, 1, 1, 1, 0, {"a\"b", "c"}},
        {"escape at the very end", "\"ab\\", ",", '\\', 0, 1, 1, 1, 0, {"ab"}},
        {"escape dropped outside quotes", "a\\b,c\\", ",", '\\', 0, 1, 1, 1, 0, {"ab", "c"}},
        {"escaped separator still splits", "a\\,b", ",", '\\', 0, 0, 0, 1, 0, {"a", "b"}},
        {"brackets group", "f(a,b),c", ",", 0, 0, 0, 0, 1, 1, {"f(a,b)", "c"}},
        {"brackets off", "f(a,b),c", ",", 0, 0, 0, 0, 1, 0, {"f(a", "b)", "c"}},
        {"brackets do not nest", "{a,[b},c]", ",", 0, 0, 0, 0, 1, 1, {"{a,[b}", "c]"}},
        {"quotes mean nothing in brackets", "[a,\"b],c", ",", 0, 0, 1, 1, 1, 1, {"[a,\"b]", "c"}},
        {"CR-LF lines", "l1\r\nl2\r\n", "\n", 0, 0, 0, 0, 1, 0, {"l1", "l2"}},
        {"CR kept in run mode 2", "l1\r\nl2", "\n", 0, 2, 0, 0, 1, 0, {"l1\r", "l2"}},
        {"CR kept without LF separator", "a\rb;c", ";", 0, 0, 0, 0, 1, 0, {"a\rb", "c"}},
        {"blank-separated with quotes",
         "  run \"my file\"  x",
         " ",
         0,
         1,
         1,
         1,
         1,
         0,
         {"", "run", "my file", "x"}},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(Parse8(c), c.tokens) << c.what;
        EXPECT_EQ(ParseWide(c), c.tokens) << c.what;
    }
}

// Compare the row "a," in the table above: nothing follows its separator, and both widths give one
// token. Here characters do follow, but stripping or escaping removes them.
TEST(Parse, EightBitFormKeepsTheTokenOfEmptyEndings) {
    // Text ending in characters that produced nothing still gives its token in the
    // 8-bit form; the wide form adds no empty last token.
    const ParseCase cases[] = {
        {"stripped quotes", "a,\"\"", ",", 0, 0, 1, 1, 1, 0, {"a", ""}},
        {"dropped escape", "a,\\", ",", '\\', 0, 0, 0, 1, 0, {"a", ""}},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(Parse8(c), c.tokens) << c.what;
        EXPECT_EQ(ParseWide(c), Tokens{"a"}) << c.what;
    }
}

TEST(Parse, WideEscapeMatchesOnlyAscii) {
    Xe_WStrList w;
    // The escape is passed as a char. Its value 0xE9 must not match U+00E9 in wide text, so the
    // letter stays; the 8-bit call below drops the same byte.
    EXPECT_EQ(w.Parse(u"a\u00E9b,c", u",", '\xE9', 0, 0, 0, 1, 0), 2);
    EXPECT_EQ(W(w[0]), u"a\u00E9b");
    Xe_AStrList a;
    // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
    // the \xE9 escape.
    EXPECT_EQ(a.Parse("a\xE9"
                      "b,c",
                      ",", '\xE9', 0, 0, 0, 1, 0),
              2);
    EXPECT_EQ(A(a[0]), "ab");
}

TEST(Parse, TrailBytesAreNeverSeparatorsQuotesOrBrackets) {
    // 0x95 0x5C and 0x83 0x5D are characters of code page 932 whose trail bytes
    // are a backslash and a closing square bracket.
    const ParseCase cases[] = {
        {"trail as separator", "\x95\x5C\\a", "\\", 0, 0, 0, 0, 1, 0, {"\x95\x5C", "a"}},
        {"trail as escape", "\x95\x5C,a", ",", '\\', 0, 0, 0, 1, 0, {"\x95\x5C", "a"}},
        {"trail in brackets", "[\x83\x5D,z],y", ",", 0, 0, 0, 0, 1, 1, {"[\x83\x5D,z]", "y"}},
        {"trail in quotes", "\"\x95\x5C\",x", ",", '\\', 0, 1, 1, 1, 0, {"\x95\x5C", "x"}},
        {"trail is no backslash",
         "\"\x95\x5C\\\"b\",x",
         ",",
         0,
         0,
         1,
         1,
         1,
         0,
         {"\x95\x5C\\\"b", "x"}},
        {"lead byte at the end", "ab\x95", ",", 0, 0, 0, 0, 1, 0, {"ab\x95"}},
        {"backslash-quote inside quotes", "\"a\\\"b\",c", ",", 0, 0, 1, 1, 1, 0, {"a\\\"b", "c"}},
    };
    {
        // The inner block ends this scope, and so restores the page, before the scope for 1252
        // begins.
        const CodePageScope cp(932);
        for (const ParseCase& c : cases) EXPECT_EQ(Parse8(c), c.tokens) << c.what;
    }
    // Other code pages read every byte as one character.
    const CodePageScope cp(1252);
    // The bytes are 95 5C 5C 61. Read singly, both 5C bytes are separators, with an empty token
    // between them. The checks pick rows by index, so the order of the table matters.
    EXPECT_EQ(Parse8(cases[0]), (Tokens{"\x95", "", "a"}));
    // Here 5D closes the bracket at once, so the comma after it splits.
    EXPECT_EQ(Parse8(cases[2]), (Tokens{"[\x83]", "z]", "y"}));
}

TEST(StrLists, MergeAndRemoveDuplicates) {
    Xe_AStrList a;
    a.Add("ab");
    a.Add("");
    a.Add((const char*)nullptr);
    a.Add("cd");
    EXPECT_EQ(A(a.MergeAll(0)), "abcd");
    // A nonzero argument joins the items from last to first; the text within an item keeps its
    // order.
    EXPECT_EQ(A(a.MergeAll(1)), "cdab");
    EXPECT_TRUE(Xe_AStrList().MergeAll(0).IsEmpty());

    for (const char* s : {"A", "b", "a", "B", "c", "b"}) a.Add(s);
    // Removes ab, the two empty items and cd. That "A" is still there afterwards shows that null
    // text was added as an item of its own.
    a.Delete(0, 4);
    // Returns the number of items left. Case is ignored and the first of equal items stays: A, b,
    // a, B, c, b becomes A, b, c.
    EXPECT_EQ(a.RemoveDupList(), 3);
    EXPECT_EQ(Items(a), (std::vector<std::string>{"A", "b", "c"}));

    Xe_WStrList w;
    for (const char16_t* s : {u"A", u"b", u"a", u"B", u"c", u"\u00C9", u"\u00E9"}) w.Add(s);
    // Seven items become five: a and B go, but the accented pair stays, as its case is not folded
    // here.
    EXPECT_EQ(w.RemoveDupList(), 5);
    EXPECT_EQ(Items(w), (std::vector<std::u16string>{u"A", u"b", u"c", u"\u00C9", u"\u00E9"}));
    EXPECT_EQ(W(w.MergeAll(1)), u"\u00E9\u00C9cbA");
}

TEST(StrLists, MissingItemsAreASharedEmptyItem) {
    Xe_AStrList a;
    a.Add("x");
    // Asserted, not just expected, because the item is dereferenced below.
    ASSERT_NE(a.GetItemNN(-1), nullptr);
    EXPECT_EQ(a.GetItemNN(-1), a.GetItemNN(1));
    EXPECT_TRUE(a.GetItemNN(1)->IsEmpty());
    EXPECT_EQ(a.GetItem(1), nullptr);
    EXPECT_EQ(a.GetSafeItem(1), nullptr);
    EXPECT_EQ(A(a[0]), "x");

    Xe_WStrList w;
    EXPECT_TRUE(w[0].IsEmpty());
    EXPECT_EQ(w.GetItem(0), nullptr);
    Xe_BuffList b;
    EXPECT_TRUE(b[3].IsEmpty());
    EXPECT_EQ(b.GetItemNN(-1), b.GetItemNN(0));
}

TEST(StrLists, TextFormsAndCodePages) {
    Xe_AStrList a;
    EXPECT_EQ(a.Add(u"\uAC00", 949), 0);
    EXPECT_EQ(A(a[0]), "\xB0\xA1");
    EXPECT_EQ(a.Insert(0, "first"), 0);
    // An index past the end appends, so 9 in a list of two gives 2; a negative index is refused
    // with -1.
    EXPECT_EQ(a.Insert(9, u"last", 0), 2);
    EXPECT_EQ(a.Insert(-1, "no"), -1);
    EXPECT_EQ(Items(a), (std::vector<std::string>{"first", "\xB0\xA1", "last"}));
    EXPECT_EQ(a.Find("last"), 2);
    EXPECT_EQ(a.Find("LAST"), -1);

    Xe_WStrList w;
    EXPECT_EQ(w.Add("\xB0\xA1", 949), 0);
    EXPECT_EQ(W(w[0]), u"\uAC00");
    EXPECT_EQ(w.Insert(0, u"z"), 0);
    EXPECT_EQ(w.Find(u"\uAC00"), 1);

    // Copies share the items until one list changes an item.
    Xe_WStrList copy(w);
    *copy.GetSafeItem(0) = u"changed";
    EXPECT_EQ(W(w[0]), u"z");
    EXPECT_EQ(W(copy[0]), u"changed");
    // Append returns the new count, two and two here; a null list adds nothing.
    EXPECT_EQ(copy.Append(&w), 4);
    EXPECT_EQ(copy.Append(nullptr), 4);
    EXPECT_EQ(W(copy[3]), u"\uAC00");
}

// The constructor argument 1 makes a sorted list. Text forms and Parse add nothing to it, while
// item forms return the place the order gives.
TEST(StrLists, SortedListsTakeOnlyItems) {
    Xe_AStrList s(1);
    EXPECT_EQ(s.Add("b"), -1);
    EXPECT_EQ(s.Parse("b,a", ",", 0, 0, 0, 0, 1, 0), 0);
    EXPECT_EQ(s.Add(Xe_AString("m")), 0);
    EXPECT_EQ(s.Add(Xe_AString("c")), 0);
    // The requested index 0 is ignored: x sorts after c and m and lands at 2.
    EXPECT_EQ(s.Insert(0, Xe_AString("x")), 2);
    EXPECT_EQ(Items(s), (std::vector<std::string>{"c", "m", "x"}));
    EXPECT_EQ(s.Find("x"), 2);
    EXPECT_EQ(s.Find("d"), -1);

    Xe_WStrList w(1);
    w.Add(Xe_WString(u"\u00E9"));
    w.Add(Xe_WString(u"Z"));
    // Z is 0x5A and the accented letter 0xE9, so the order follows character values.
    EXPECT_EQ(Items(w), (std::vector<std::u16string>{u"Z", u"\u00E9"}));
}

TEST(BuffList, CopiesOfBytes) {
    Xe_BuffList l;
    const BYTE bytes[] = {1, 0, 2};
    EXPECT_EQ(l.Add(bytes, 3), 0);
    EXPECT_EQ(l.Insert(0, bytes, 1), 0);
    EXPECT_EQ(l.Insert(-2, bytes, 1), -1);
    ASSERT_EQ(l.Count(), 2);
    // The insert at 0 moved the three-byte item to index 1. Its zero byte does not end the copy.
    EXPECT_EQ(l[1].GetLength(), 3);
    EXPECT_EQ(l[1].GetAt(2), 2);
    EXPECT_NE(l[1].GetPtr(0), bytes);

    Xe_Buffer shared(bytes, 2);
    EXPECT_EQ(l.Add(shared), 2);
    EXPECT_EQ(l[2].GetPtr(0), shared.GetPtr(0)) << "the item form shares the buffer";
    // Writing through GetSafeItem gives the list item a buffer of its own, so the outside buffer
    // still reads 1.
    l.GetSafeItem(2)->SetAt(0, 9);
    EXPECT_EQ(shared.GetAt(0), 1);
    EXPECT_EQ(l[2].GetAt(0), 9);
}
