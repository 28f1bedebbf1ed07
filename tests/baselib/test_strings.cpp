// Behaviour both string widths share, run over Xe_WString and Xe_AString alike. The
// cases are written in ASCII and widened for the wide string.
#include <cmath>
#include <cstring>
#include <list>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "XeBaseLib/Xe_AString.h"
#include "XeBaseLib/Xe_WString.h"

namespace {

// Runs one set of string tests over two classes that differ in character type. Str supplies the
// character type and literal conversion for each class, and the Strings fixture builds on it: L
// and Make turn ASCII literals into test input, A turns results back into ASCII, and Header
// reaches the buffer header so that sharing and reference counts can be checked. The suite
// registration instantiates the tests once per class, which is why their bodies reach the fixture
// through this-> and name its types through TestFixture.
template <class S> struct Str;

template <> struct Str<Xe_WString> {
    using C = WCHAR;
    static std::u16string L(const char* a) {
        std::u16string s;
        // Going through unsigned char keeps a byte above 0x7F at its own value where char is
        // signed.
        for (; *a; ++a) s += (char16_t)(unsigned char)*a;
        return s;
    }
};

template <> struct Str<Xe_AString> {
    using C = char;
    static std::string L(const char* a) { return a; }
};

template <class S> class Strings : public ::testing::Test {
protected:
    using C = typename Str<S>::C;
    using Text = std::basic_string<C>;

    // Literals in the string's width; kept alive for the test.
    const C* L(const char* a) {
        // The pointer returned below belongs to this stored copy, so it holds until the fixture is
        // destroyed at the end of the test.
        m_keep.push_back(Str<S>::L(a));
        return m_keep.back().c_str();
    }
    // Length -1 means that the text runs to its terminating zero.
    S Make(const char* a) { return S(L(a), -1); }
    // The text up to the length, as ASCII ('0' standing for a zero character).
    static std::string A(const S& s) {
        std::string r;
        const C* p = s;
        // Walks the counted length, not the terminator, so zeros inside the text show up. A real
        // digit 0 looks the same in the result.
        for (int i = 0; i < s.GetLength(); ++i) r += p[i] ? (char)p[i] : '0';
        return r;
    }
    // The header lies directly in front of the characters, so one step back from the text finds
    // it. A string without a buffer has none, and null is returned.
    static Xe_BufferData* Header(const S& s) {
        const C* p = s;
        return p ? reinterpret_cast<Xe_BufferData*>(const_cast<C*>(p)) - 1 : nullptr;
    }

private:
    // A growing vector could move short strings, whose characters may lie inside the string
    // object, and leave earlier pointers from L dangling.
    std::list<Text> m_keep; // never moves its strings
};

using Both = ::testing::Types<Xe_WString, Xe_AString>;
TYPED_TEST_SUITE(Strings, Both);

} // namespace

TYPED_TEST(Strings, EmptyStringsHaveNoBuffer) {
    TypeParam a;
    TypeParam b(this->L(""), -1);
    for (const TypeParam* s : {&a, &b}) {
        EXPECT_EQ((const typename TestFixture::C*)*s, nullptr);
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_EQ(s->GetAllocLength(), 0);
        EXPECT_EQ(s->IsEmpty(), 1);
    }
    TypeParam c = this->Make("abc");
    // A count of 0 gives up the buffer, so the string again reads as a null pointer.
    c.Set(this->L("abc"), 0);
    EXPECT_EQ((const typename TestFixture::C*)c, nullptr);
    c.Set(this->L("abcdef"), 3);
    EXPECT_EQ(this->A(c), "abc");
    // Index 3 is the length of the text; reading there or at -1 gives 0.
    EXPECT_EQ(c.GetAt(3), 0);
    EXPECT_EQ(c.GetAt(-1), 0);
    EXPECT_EQ(TypeParam::_XeNullString.GetLength(), 0);
}

TYPED_TEST(Strings, CopiesShareAndWritersUnshare) {
    TypeParam a = this->Make("abc");
    TypeParam b;
    b = a;
    EXPECT_EQ(this->Header(a), this->Header(b));
    EXPECT_EQ(this->Header(a)->nRefs, 2);
    // The writer gets its own buffer: the shared count of 2 falls to 1 for the old buffer, and the
    // new one starts at 1.
    b.SetAt(0, 'x');
    EXPECT_EQ(this->A(a), "abc");
    EXPECT_EQ(this->A(b), "xbc");
    EXPECT_EQ(this->Header(a)->nRefs, 1);
    EXPECT_EQ(this->Header(b)->nRefs, 1);
    b.SetAt(3, 'y'); // out of range: nothing
    EXPECT_EQ(this->A(b), "xbc");
    const TypeParam& same = b;
    // Self-assignment must neither release the buffer nor count it twice.
    b = same;
    EXPECT_EQ(this->Header(b)->nRefs, 1);
}

TYPED_TEST(Strings, GetSafeBufferAndFreeExtra) {
    TypeParam own = this->Make("ab");
    // Asking for 5 makes the length 5 at once: ab stays and the three new characters are zero.
    auto* p = own.GetSafeBuffer(5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(own.GetLength(), 5);
    EXPECT_EQ(this->A(own), "ab000");

    TypeParam shared = this->Make("ab");
    TypeParam other(shared);
    // The buffer has two owners here, so the call must move this string to a copy and leave the
    // other's text alone.
    auto* q = shared.GetSafeBuffer(5);
    EXPECT_NE(this->Header(shared), this->Header(other));
    EXPECT_EQ(q[0], 'a');
    EXPECT_EQ(q[1], 'b');
    EXPECT_EQ(q[2], 0);
    EXPECT_EQ(shared.GetLength(), 5);
    EXPECT_EQ(this->A(other), "ab");
    // A second owner again, so that the request for 0 below has to drop a reference and not the
    // text.
    const TypeParam third(other);
    EXPECT_EQ(other.GetSafeBuffer(0), nullptr); // unshared to nothing
    EXPECT_EQ(this->Header(other), nullptr);
    EXPECT_EQ(this->A(third), "ab");

    TypeParam w;
    auto* d = w.GetSafeBuffer(10);
    d[0] = 'h';
    d[1] = 'i';
    d[2] = 0;
    // With -1 the length is found from the zero written at index 2, so a caller that fills the
    // buffer itself must terminate the text first.
    w.FreeExtra(-1);
    EXPECT_EQ(w.GetLength(), 2);
    // Asking with -1 returns the buffer in use, without moving it.
    EXPECT_EQ(w.GetSafeBuffer(-1), d);
    // A length beyond the present one changes nothing.
    w.FreeExtra(20);
    EXPECT_EQ(w.GetLength(), 2);
    EXPECT_EQ(TypeParam().GetSafeBuffer(0), nullptr);
}

// The text is abcabc, with length 6. A start at or past the end finds no text, while empty text is
// found at the start index itself.
TYPED_TEST(Strings, Search) {
    const TypeParam s = this->Make("abcabc");
    struct Case {
        const char* what;
        int start, expected;
    } finds[] = {{"c", 0, 2},  {"c", 3, 5}, {"c", 6, -1}, {"c", 7, -1},
                 {"bc", 2, 4}, {"", 2, 2},  {"x", 0, -1}, {"abcabcd", 0, -1}};
    for (const Case& c : finds)
        EXPECT_EQ(s.Find(this->L(c.what), c.start), c.expected) << c.what << " " << c.start;
    EXPECT_EQ(s.Find('c', 3), 5);
    // Searching for a zero finds the terminator, so the result is the length. The cast is needed
    // because a plain 0 is also a null pointer constant.
    EXPECT_EQ(s.Find((typename TestFixture::C)0, 3), 6);
    EXPECT_EQ(s.Find((typename TestFixture::C)0, 6), 6);
    EXPECT_EQ(s.Find(nullptr, 1), 1);
    EXPECT_EQ(TypeParam().Find('a'), -1);
    // A string without a buffer finds nothing, not even empty text.
    EXPECT_EQ(TypeParam().Find(this->L("")), -1);
    EXPECT_EQ(s.ReverseFind('b'), 4);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    EXPECT_EQ(s.ReverseFind((typename TestFixture::C)0), 6);
    EXPECT_EQ(s.Findi(this->L("CA"), 0), 2);
    EXPECT_EQ(s.Findi(this->L("CA"), 3), -1);
    EXPECT_EQ(s.FindOneOf(this->L("xyz")), -1);
    EXPECT_EQ(s.FindOneOf(this->L("")), -1);
    EXPECT_EQ(s.FindOneOf(this->L("zc")), 2);
    // Null gives 0, unlike the empty set above, which gives -1.
    EXPECT_EQ(s.FindOneOf(nullptr), 0);
    EXPECT_EQ(TypeParam().FindOneOf(this->L("a")), -1);
}

TYPED_TEST(Strings, ReplaceRemoveInsertDelete) {
    struct Case {
        const char* text;
        const char* from;
        const char* to; // null: delete the occurrences
        int count;
        const char* result;
    } replaces[] = {
        {"abcab", "ab", "xyz", 2, "xyzcxyz"}, {"aaa", "aa", "b", 1, "ba"},
        {"banana", "a", nullptr, 3, "bnn"},   {"abc", "x", "y", 0, "abc"},
        {"abc", "", "y", 0, "abc"},           {"abab", "ab", "ab", 2, "abab"},
        {"xaxbx", "x", "", 3, "ab"},          {"a", "a", "longer text", 1, "longer text"},
    };
    // In "aaa" the search goes on behind the first "aa", so matches do not overlap and the result
    // is "ba". An empty search text matches nothing, and replacing text by itself still counts.
    for (const Case& c : replaces) {
        TypeParam s = this->Make(c.text);
        // This second owner makes each replacement work on a shared buffer; its text must come
        // through unchanged.
        TypeParam keep(s);
        EXPECT_EQ(s.Replace(this->L(c.from), c.to ? this->L(c.to) : nullptr), c.count) << c.text;
        EXPECT_EQ(this->A(s), c.result) << c.text;
        EXPECT_EQ(this->A(keep), c.text);
    }
    TypeParam s = this->Make("abc");
    // The character form returns 0 when both characters are equal, unlike the text form, which
    // counts ab replaced by ab.
    EXPECT_EQ(s.Replace('a', 'a'), 0);
    EXPECT_EQ(s.Replace('x', 'y'), 0);
    EXPECT_EQ(this->A(s), "abc");
    EXPECT_EQ(s.Replace('b', 'B'), 1);
    EXPECT_EQ(this->A(s), "aBc");
    EXPECT_EQ(TypeParam().Replace(this->L("a"), this->L("b")), 0);
    // The replacement may be the string itself.
    TypeParam self = this->Make("a-b");
    // The replacement points into the buffer being changed, so it has to be read before that
    // buffer is overwritten or released. The dash becomes a-b, giving aa-bb.
    self.Replace(this->L("-"), (const typename TestFixture::C*)self);
    EXPECT_EQ(this->A(self), "aa-bb");

    TypeParam r = this->Make("banana");
    EXPECT_EQ(r.Remove('a'), 3);
    EXPECT_EQ(this->A(r), "bnn");

    struct Ins {
        int at;
        const char* what;
        int length;
        const char* result;
    } inserts[] = {
        {-5, "x", 3, "xab"}, {99, "cd", 4, "abcd"}, {1, "", 2, "ab"}, {1, "-", 3, "a-b"}};
    // The index is clamped to the text: -5 inserts at the front, 99 at the end. The new length is
    // returned even when nothing is inserted.
    for (const Ins& c : inserts) {
        TypeParam t = this->Make("ab");
        EXPECT_EQ(t.Insert(c.at, this->L(c.what)), c.length);
        EXPECT_EQ(this->A(t), c.result);
    }
    TypeParam z = this->Make("ab");
    // An inserted zero is counted as a character, though the += operator ignores one.
    EXPECT_EQ(z.Insert(1, (typename TestFixture::C)0), 3);
    EXPECT_EQ(this->A(z), "a0b");
    TypeParam n;
    EXPECT_EQ(n.Insert(0, 'q'), 1);
    EXPECT_EQ(this->A(n), "q");

    struct Del {
        int at, n, length;
        const char* result;
    } deletes[] = {
        {1, 99, 1, "a"}, {3, 1, 3, "abc"}, {-2, 1, 2, "bc"}, {1, 0, 3, "abc"}, {0, 3, 0, ""}};
    // Position -2 counts as 0 without shortening the count, so one character goes and bc is left.
    // A count of 99 stops at the end.
    for (const Del& c : deletes) {
        TypeParam t = this->Make("abc");
        EXPECT_EQ(t.Delete(c.at, c.n), c.length) << c.at << "," << c.n;
        EXPECT_EQ(this->A(t), c.result);
    }
    EXPECT_EQ(TypeParam().Delete(0, 1), 0);
}

TYPED_TEST(Strings, PartsOfTheText) {
    const TypeParam s = this->Make("abcd");
    struct Case {
        int first, n;
        const char* result;
    } mids[] = {{1, 2, "bc"}, {3, 5, "d"}, {9, 1, ""}, {-1, 2, "ab"}, {4, 1, ""}, {2, -1, ""}};
    // Mid treats a negative start as 0 and keeps the count, so -1 with 2 gives ab; a negative
    // count gives an empty string.
    for (const Case& c : mids)
        EXPECT_EQ(this->A(s.Mid(c.first, c.n)), c.result) << c.first << "," << c.n;
    EXPECT_EQ(this->A(s.Mid(1)), "bcd");
    EXPECT_EQ(this->A(s.Left(0)), "");
    EXPECT_EQ(this->A(s.Left(-3)), "");
    EXPECT_EQ(this->A(s.Left(2)), "ab");
    EXPECT_EQ(this->A(s.Right(3)), "bcd");
    EXPECT_EQ(this->A(s.Right(-1)), "");
    // The whole text shares the buffer.
    EXPECT_EQ(this->Header(s.Right(10)), this->Header(s));
    EXPECT_EQ(this->Header(s.Left(4)), this->Header(s));
    EXPECT_EQ(this->Header(s.Mid(0, 4)), this->Header(s));
    EXPECT_EQ(this->Header(s.Mid(-2)), this->Header(s));
    EXPECT_EQ(this->Header(s.Mid(9, 1)), nullptr);
}

TYPED_TEST(Strings, Trimming) {
    TypeParam white = this->Make(" \t\r\n ");
    white.Trim();
    EXPECT_EQ(white.GetLength(), 0);
    // Trimming everything away keeps the buffer with length 0, unlike Set with a count of 0.
    EXPECT_NE(this->Header(white), nullptr);

    struct Case {
        const char* text;
        int how; // 0 Trim, 1 TrimLeft, 2 TrimRight, 3 TrimLeft('x'), 4 TrimRight('x'),
                 // 5 TrimLeft("xy"), 6 TrimRight("xy"), 7 TrimLeft(""), 8 TrimRight(null)
        const char* result;
    } cases[] = {
        {"  a b  ", 0, "a b"}, {"  a b  ", 1, "a b  "}, {"  a b  ", 2, "  a b"},
        {"xxaxx", 3, "axx"},   {"xxaxx", 4, "xxa"},     {"yxaxy", 5, "axy"},
        {"abxyyx", 6, "ab"},   {"xa", 7, "xa"},         {"ax", 8, "ax"},
        {"\va\v", 0, "\va\v"}, {"xxx", 3, ""},
    };
    // Vertical tab is not in the default white space, so that row stays whole. An empty or null
    // set trims nothing.
    for (const Case& c : cases) {
        TypeParam s = this->Make(c.text);
        const TypeParam other(s);
        switch (c.how) {
        case 0:
            s.Trim();
            break;
        case 1:
            s.TrimLeft();
            break;
        case 2:
            s.TrimRight();
            break;
        case 3:
            s.TrimLeft('x');
            break;
        case 4:
            s.TrimRight('x');
            break;
        case 5:
            s.TrimLeft(this->L("xy"));
            break;
        case 6:
            s.TrimRight(this->L("xy"));
            break;
        case 7:
            s.TrimLeft(this->L(""));
            break;
        case 8:
            s.TrimRight((const typename TestFixture::C*)nullptr);
            break;
        }
        EXPECT_EQ(this->A(s), c.result) << c.text << " " << c.how;
        EXPECT_EQ(this->A(other), c.text); // the sharer keeps its text
        // Equal texts mean that nothing was trimmed, and then the string must not have made a
        // copy.
        if (!strcmp(c.text, c.result)) {
            EXPECT_EQ(this->Header(s), this->Header(other)); // nothing removed: still shared
        }
    }

    struct Brace {
        const char* text;
        int decode;
        const char* result;
    } braces[] = {{" \"a\\tb\" x", 1, "a\tb"},
                  {"[1,[2]]z", 0, "1,[2]"},
                  {"  (x) ", 0, "x"},
                  {"plain ", 0, "plain"},
                  {"'q'", 0, "q"}};
    // TrimBrace skips leading blanks, takes what lies between the opening mark and its partner,
    // and drops the rest. Brackets are matched by depth: [1,[2]]z gives 1,[2]. Without an opening
    // mark, as in "plain ", blanks are trimmed. The flag also decodes escapes, so \t in the first
    // row becomes a tab.
    for (const Brace& c : braces) {
        TypeParam s = this->Make(c.text);
        s.TrimBrace(c.decode);
        EXPECT_EQ(this->A(s), c.result) << c.text;
    }
}

TYPED_TEST(Strings, Numbers) {
    struct Int {
        const char* text;
        int value;
    } ints[] = {{"TRUE", 1},
                {"True", 1},
                {" true", 0},
                {"truex", 0},
                {"12abc", 12},
                {"-7", -7},
                {"  +42", 42},
                {"", 0},
                {"abc", 0},
                {"99999999999", 2147483647},
                {"-99999999999", -2147483647 - 1}};
    // The word true counts in either case but must be the whole text, so a leading blank or a
    // trailing x gives 0. Numbers do allow leading blanks and stop at the first other character.
    // Values too large for an int end at its limits.
    for (const Int& c : ints) EXPECT_EQ(this->Make(c.text).ToInteger(), c.value) << c.text;
    EXPECT_EQ(TypeParam().ToInteger(), 0);
    EXPECT_DOUBLE_EQ(this->Make("2.5").ToDouble(), 2.5);
    EXPECT_DOUBLE_EQ(this->Make(" -1.5e3x").ToDouble(), -1500);
    EXPECT_DOUBLE_EQ(TypeParam().ToDouble(), 0);

    struct Dbl {
        double value;
        const char* text;
    } doubles[] = {
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {100.0, "100"},
        {1e-11, "0"},
        {0.0, "0"},
        {123456789.123456789, "123456789.123457"},
        {1e20, "1.000000e+20"},
        {1234567890123456.0, "1.234568e+15"},
        {3.0, "3"},
        {0.0012, "0.0012"},
        {-0.5, "-0.5"},
        {1.0 / 3.0, "0.3333333333"},
        {2.0 / 3.0, "0.6666666667"},
        {123456.789, "123456.789"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1.000000e+15"},
        {HUGE_VAL, "1#INF"},
        {-HUGE_VAL, "-1#INF"},
    };
    // The rows show up to ten decimals and fifteen significant digits with trailing zeros removed:
    // 1/3 stops after ten decimals, and 123456789.123456789 becomes 123456789.123457. From 1e15 on
    // the exponent form is used, and 1e-11 rounds to 0.
    for (const Dbl& c : doubles) {
        TypeParam s;
        s = c.value;
        EXPECT_EQ(this->A(s), c.text) << c.value;
        EXPECT_EQ(this->A(TypeParam::FromDouble(c.value)), c.text);
    }
    struct IntText {
        int value;
        const char* text;
    } intTexts[] = {
        {0, "0"}, {-2147483647 - 1, "-2147483648"}, {2147483647, "2147483647"}, {-5, "-5"}};
    for (const IntText& c : intTexts) {
        TypeParam s;
        s = c.value;
        EXPECT_EQ(this->A(s), c.text);
        EXPECT_EQ(this->A(TypeParam::FromInteger(c.value)), c.text);
    }
    TypeParam cat = this->Make("n=");
    // An int is appended as decimal text, not as the character with code 42.
    cat += 42;
    cat += this->L(";");
    cat += 2.5;
    EXPECT_EQ(this->A(cat), "n=42;2.5");
}

TYPED_TEST(Strings, CompareAndCase) {
    const TypeParam s = this->Make("abc");
    EXPECT_EQ(s.Compare(this->L("abc")), 0);
    // Compare returns exactly -1, 0 or 1; for CompareNoCase below, the sign alone is checked when
    // texts differ.
    EXPECT_EQ(s.Compare(this->L("abd")), -1);
    EXPECT_EQ(s.Compare(this->L("ab")), 1);
    // Null compares like empty text: less than abc, equal to an empty string.
    EXPECT_EQ(s.Compare(nullptr), 1);
    EXPECT_EQ(TypeParam().Compare(this->L("")), 0);
    EXPECT_EQ(TypeParam().Compare(nullptr), 0);
    EXPECT_EQ(TypeParam().Compare(this->L("a")), -1);
    EXPECT_EQ(s.CompareNoCase(this->L("ABC")), 0);
    EXPECT_LT(s.CompareNoCase(this->L("ABD")), 0);
    EXPECT_EQ(TypeParam().CompareNoCase(nullptr), 0);

    TypeParam r = this->Make("aBc1");
    const TypeParam keep(r);
    // The case of each letter is swapped; the order of the characters stays.
    r.MakeReverse();
    EXPECT_EQ(this->A(r), "AbC1");
    EXPECT_EQ(this->A(keep), "aBc1");
    r.MakeUpper();
    EXPECT_EQ(this->A(r), "ABC1");
    r.MakeLower();
    EXPECT_EQ(this->A(r), "abc1");
    TypeParam none;
    // A case change on a string without a buffer must not create one.
    none.MakeUpper();
    EXPECT_EQ(this->Header(none), nullptr);
}

TYPED_TEST(Strings, AssignAndAppendCharacters) {
    using C = typename TestFixture::C;
    TypeParam z;
    // Assigning a zero stores it, so the length is 1, yet IsEmpty still answers 1; its answer does
    // not follow from the length alone.
    z = (C)0;
    EXPECT_EQ(z.GetLength(), 1);
    EXPECT_EQ(z.IsEmpty(), 1);
    TypeParam s = this->Make("ab");
    s += (C)0;
    EXPECT_EQ(this->A(s), "ab");
    s += (C)'c';
    s += this->L("");
    s += (const C*)nullptr;
    EXPECT_EQ(this->A(s), "abc");
    EXPECT_EQ(this->A(TypeParam((C)'x', 3)), "xxx");
    // Neither a zero character nor a count of 0 allocates anything.
    EXPECT_EQ(this->Header(TypeParam((C)0, 3)), nullptr);
    EXPECT_EQ(this->Header(TypeParam((C)'x', 0)), nullptr);
    EXPECT_EQ(this->A(this->Make("a") + this->Make("b")), "ab");
    EXPECT_EQ(this->A(this->Make("a") + this->L("b")), "ab");
    EXPECT_EQ(this->A(this->L("a") + this->Make("b")), "ab");
}

TYPED_TEST(Strings, AppendingToItselfDoubles) {
    TypeParam s = this->Make("0123456789abc"); // grows out of its size class
    // The source is the string's own buffer, so when the text outgrows it, the old characters must
    // be copied before they are released. Four doublings turn 13 characters into 208.
    for (int i = 0; i < 4; ++i) s += s;
    EXPECT_EQ(s.GetLength(), 13 * 16);
    // Starts at 195, the last of the sixteen copies.
    EXPECT_EQ(this->A(s.Mid(13 * 15)), "0123456789abc");
    TypeParam t = this->Make("ab");
    t.GetSafeBuffer(20); // room to grow in place
    // Brings the length back to 2 after the larger request, so the append starts behind ab.
    t.FreeExtra(2);
    t += t;
    EXPECT_EQ(this->A(t), "abab");
    TypeParam u = this->Make("xy");
    // The source lies one character into the string's own text and must survive until it has been
    // copied.
    u.Set((const typename TestFixture::C*)u + 1, -1); // from its own text
    EXPECT_EQ(this->A(u), "y");
}

TYPED_TEST(Strings, PooledObjectsAndListItems) {
    TypeParam* p = new TypeParam(this->L("pooled"), -1);
    ASSERT_NE(p, nullptr);
    // A pooled object has its slot header directly in front of it, holding the reference count and
    // the block it came from.
    Xe_ObjBufData* slot = reinterpret_cast<Xe_ObjBufData*>(p) - 1;
    EXPECT_EQ(slot->nRefs, 1);
    EXPECT_NE(slot->pBlock, nullptr);
    EXPECT_EQ(this->A(*p), "pooled");
    delete p;
    // Deleting null must do nothing, also where the class has its own delete.
    delete static_cast<TypeParam*>(nullptr);

    // Both branches are compiled for each class, so the two handlers are cast to their common base
    // to give the conditional one type.
    Xe_ListObjHandler& h = std::is_same_v<TypeParam, Xe_WString>
                               ? static_cast<Xe_ListObjHandler&>(Xe_WString::_XeWStringHandler)
                               : static_cast<Xe_ListObjHandler&>(Xe_AString::_XeAStringHandler);
    const bool wide = std::is_same_v<TypeParam, Xe_WString>;
    EXPECT_STREQ(h.m_pool.m_szName, wide ? "Xe_WString" : "Xe_AString");
    EXPECT_EQ(h.m_pool.m_nPerBlock, 256);
    const TypeParam a = this->Make("a"), b = this->Make("b"), e;
    struct Case {
        const TypeParam *x, *y;
        int result;
    } cases[] = {{&a, &b, -1}, {&b, &a, 1}, {&a, &a, 0}, {&e, &a, -1}, {&e, &e, 0}};
    for (const Case& c : cases) EXPECT_EQ(h._CompareItem(c.x, c.y), c.result);
    alignas(TypeParam) unsigned char raw[sizeof(TypeParam)];
    // The filler makes sure _InitItem sets every member itself; anything left at 0x5a would show
    // up as a wrong length.
    std::memset(raw, 0x5a, sizeof raw);
    auto* item = static_cast<TypeParam*>(h._InitItem(raw));
    EXPECT_EQ(item->GetLength(), 0);
    h._AssignItem(item, &a);
    EXPECT_EQ(this->Header(*item), this->Header(a));
    // The raw bytes get no destructor call, so this has to release the shared buffer; the count of
    // 1 below proves that it did.
    h._FreeItem(item);
    EXPECT_EQ(this->Header(a)->nRefs, 1);
}
