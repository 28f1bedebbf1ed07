// The engine's own built-in functions, called through the library's table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "script_doubles.h"
#include "XeScriptLib/Xe_ExprMember.h"

#include <xeport/clock.h>
#include <xeport/registry.h>

using namespace xetest;

namespace {

// Tests look up a built-in by name, call it through the member pointer they get back, and check
// the status code and the result value separately, because a call can succeed and still yield
// null. Most expectations sit in tables of cases that parameterised tests run through Invoke, on a
// fresh context per call. Object lookups need a form tree instead, so they go through the
// fixture's Run and also inspect the reports the form has recorded. Cases that must fail, or that
// need several calls, are written as separate tests, since the table tests insist on status 0. The
// last test ties the tables back to the library's own table by name.
struct Call {
    LONG rc;
    Xe_Variant result;
};

// Calls one built-in on a throwaway context, so nothing a call leaves behind can reach the next
// one. With noList the function receives a null list pointer, which is not the same as an empty
// list: array gives null for the first and an array for the second.
Call Invoke(const WCHAR* name, std::vector<Xe_Variant> args, bool noList = false) {
    TestContext ctx;
    // With logMode 0 a failing call records no report, so these tests judge only the status and
    // the result. The tests that look at reports build their own context or form.
    ctx.logMode = 0;
    Xe_ExprIntFuncPtr f = Xe_ExprObject::GetIntFunc(name);
    // EXPECT is used because the ASSERT macros return without a value and so cannot be used in a
    // function that returns a Call. The null check below therefore has to stop the call itself.
    EXPECT_NE(f, nullptr) << Narrow(Xe_WString(name));
    // The status starts at a number that no test expects, so a name missing from the table also
    // fails the caller's check of rc and cannot pass for a success.
    Call c{-12345, Xe_Variant()};
    if (!f) return c;
    Xe_VariantList list;
    for (auto& a : args) list.Add(a);
    c.rc = (ctx.*f)(noList ? nullptr : &list, c.result);
    return c;
}

Xe_Variant S(const char16_t* s) { return Xe_Variant(s); }
Xe_Variant I(LONG n) { return Xe_Variant(n); }
Xe_Variant D(double x) { return Xe_Variant(x); }

// The vector's size is the length in bytes, so zero bytes inside the data are kept, as the UTF-16
// case of binToText needs.
Xe_Variant B(std::vector<unsigned char> bytes) {
    Xe_Variant v;
    v.SetBinary(bytes.data(), (int)bytes.size());
    return v;
}

// The value's text in UTF-8; a BLOB as "bytes" and its bytes in hexadecimal, an
// ARRAY as its items between brackets, separated by "|".
std::string Txt(const Xe_Variant& v) {
    // BLOB and ARRAY are handled before the general conversion so that their contents show in the
    // expected text. A BLOB holding 41 7a becomes "bytes 41 7a", and an empty one would be just
    // "bytes".
    if (v.vt == XE_VAR_BLOB) {
        std::string out = "bytes";
        const Xe_Buffer* b = v.GetConstBinary();
        // Four characters are exactly enough for the space, two hexadecimal digits and the
        // terminator.
        char hex[4];
        for (LONG i = 0; i < b->GetLength(); ++i) {
            std::snprintf(hex, sizeof hex, " %02x", *b->GetPtr(i));
            out += hex;
        }
        return out;
    }
    if (v.vt == XE_VAR_ARRAY) {
        const Xe_VariantList* items = v.GetConstArray();
        std::string out = "[";
        // The recursion gives nested arrays nested brackets, as in "[[a|b]|[c|d]]". A null item
        // and an empty string both print as nothing, so array(2) gives "[|]"; a test that must
        // tell the two apart has to look at the item's type.
        for (int i = 0; i < items->Count(); ++i) out += (i ? "|" : "") + Txt(*items->GetItemNN(i));
        return out + "]";
    }
    Xe_WString s = v.ToString();
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) {
        // Code units are encoded one at a time, which is enough for the expected texts here, as
        // none needs a surrogate pair. U+00E9 takes the two-byte branch and gives C3 A9; U+AC00
        // takes the three-byte branch and gives EA B0 80, the same bytes textToBin is expected to
        // produce for utf-8.
        unsigned c = s[i];
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

TEST(BuiltinTable, SortedUnderTheLookupOrderAndComplete) {
    const _EXPR_INTFUNC_INFO* rows = Xe_ExprObject::GetIntFuncMap();
    int n = Xe_ExprObject::GetIntFuncCount();
    // The count is fixed on purpose: adding or removing a built-in means changing this number, and
    // a new name also needs a row in one of the case tables for EveryNameHasCases to pass. ASSERT
    // stops the test here because the loops below rely on n.
    ASSERT_EQ(n, 96);
    // Sorting a copy with the member-table sort must change nothing.
    std::vector<_EXPR_INTFUNC_INFO> copy(rows, rows + n);
    // The sort works on the copy, so the library's own table stays as it was and can serve as the
    // reference for the comparison.
    SortIntFuncMap(copy.data(), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(Lower(copy[i].name), Lower(rows[i].name)) << i;
        EXPECT_NE(Xe_ExprObject::GetIntFunc(rows[i].name), nullptr);
        // Requiring the search to return exactly i also rules out two rows with the same name
        // under the lookup's comparison, because one name can only lead to one index.
        EXPECT_EQ(FindIntFuncIdx(rows, n, rows[i].name), i);
    }
    // The lookup ignores case but needs the whole name: LEFT is found, while lefts, one letter
    // longer than a real name, is not. The two comparisons after that pin aliases, where different
    // names must lead to the same function pointer.
    EXPECT_NE(Xe_ExprObject::GetIntFunc(u"LEFT"), nullptr);
    EXPECT_EQ(Xe_ExprObject::GetIntFunc(u"lefts"), nullptr);
    EXPECT_EQ(Xe_ExprObject::GetIntFunc(u"bound"), Xe_ExprObject::GetIntFunc(u"length"));
    EXPECT_EQ(Xe_ExprObject::GetIntFunc(u"parseFloat"), Xe_ExprObject::GetIntFunc(u"toNumber"));
}

TEST(BuiltinTable, CalledByTheEvaluatorInCallAndMemberForm) {
    TestContext ctx;
    Xe_Variant r;
    // Left gives "ab" and toupper gives "X", so the sum is "abX". The mixed spellings show that
    // the evaluator's lookup ignores case as well.
    Xe_Expr e1(u"Left(\"abcdef\", 2) + toupper(\"x\")");
    Xe_WString err;
    ASSERT_EQ(e1.Parse(err), 0);
    ASSERT_EQ(e1.ExecExpr(&ctx, r), 0);
    EXPECT_EQ(Txt(r), "abX");
    // The inner text is evaluated to a value before the multiplication: 3 * 2 is 6. Pasting the
    // text into the outer expression would give 1 + 2 * 2, which is 5.
    Xe_Expr e2(u"Eval(\"1 + 2\") * 2");
    ASSERT_EQ(e2.Parse(err), 0);
    ASSERT_EQ(e2.ExecExpr(&ctx, r), 0);
    EXPECT_EQ(r.ToInteger(), 6);
}

TEST(BuiltinTable, EvalOfEveryCompileState) {
    // Constants, single names, lists and the empty text compile to states of their
    // own; none of them is a failure.
    TestContext ctx;
    // Eval has to see the variables of the context that runs the outer expression, so the cases
    // with x yield 7, 8 and, through a nested eval, 14.
    ctx.Set(u"x", Xe_Variant((LONG)7));
    const struct {
        const char16_t* text;
        const char* value;
    } cases[] = {
        {u"eval(\"42\")", "42"},         {u"eval(\"x\")", "7"},
        {u"eval(\"'abc'\")", "abc"},     {u"eval(\"x + 1\")", "8"},
        {u"eval(\"[1, 2]\")[1]", "2"},   {u"eval(\"[]\")[0]", ""},
        {u"eval(\"\") + 'e'", "e"},      {u"eval(\" 42 \") + 1", "43"},
        {u"eval(\"eval('x')\") * 2", "14"},
    };
    for (const auto& c : cases) {
        // Parse is not called here, unlike in the test above, so ExecExpr has to compile the text
        // on its own. Both the eval argument and the expression around it go through that path.
        Xe_Expr e(c.text);
        Xe_Variant r;
        EXPECT_EQ(e.ExecExpr(&ctx, r), 0) << Narrow(c.text);
        EXPECT_EQ(Txt(r), c.value) << Narrow(c.text);
    }
    // A text that does not compile fails with the compiler's report.
    ctx.reports.clear();
    // The outer expression is well formed; the broken text is only a string inside it. The error
    // therefore appears when eval compiles that string during execution, not when the outer text
    // is compiled.
    Xe_Expr bad(u"eval(\"1 +* (\")");
    Xe_Variant r;
    EXPECT_LT(bad.ExecExpr(&ctx, r), 0);
    // This context keeps its default logMode, unlike the one in Invoke, because the report itself
    // is under test. ASSERT protects the access to the first report on the next line.
    ASSERT_FALSE(ctx.reports.empty());
    EXPECT_EQ(ctx.reports[0], XE_ERR_EXPR_SYNTAX);
}

// ---- conversions, choice and strings: name, arguments, type and text expected
struct TextCase {
    const char16_t* name;
    std::vector<Xe_Variant> args;
    // The type is checked apart from the text because Txt alone cannot tell the integer 42 from
    // the string "42", or null from an empty string.
    unsigned short type;
    const char* text;
};

class BuiltinText : public ::testing::TestWithParam<TextCase> {};

// Runs the string, format and array tables, which share this one body. A row must describe a call
// that succeeds, since a status other than 0 ends the test before type and text are compared.
TEST_P(BuiltinText, GivesTypeAndText) {
    const TextCase& c = GetParam();
    Call r = Invoke(c.name, c.args);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.result.vt, c.type);
    EXPECT_EQ(Txt(r.result), c.text);
}

const TextCase kStrings[] = {
        TextCase{u"toString", {S(u"12345"), S(u"@@@-@@")}, XE_VAR_STRING, "123-45"},
        TextCase{u"toString", {S(u"123"), S(u"@@@-@@")}, XE_VAR_STRING, "123-"},
        TextCase{u"toString", {S(u""), S(u"@@")}, XE_VAR_STRING, ""},
        TextCase{u"toString", {I(42)}, XE_VAR_STRING, "42"},
        TextCase{u"toString", {}, XE_VAR_NULL, ""},
        TextCase{u"type", {D(1.5)}, XE_VAR_STRING, "DECIMAL"},
        TextCase{u"type", {}, XE_VAR_STRING, "null"},
        TextCase{u"iif", {S(u"true"), I(1), I(2)}, XE_VAR_INTEGER, "1"},
        TextCase{u"iif", {D(0.5), I(1), I(2)}, XE_VAR_INTEGER, "2"},
        TextCase{u"iif", {I(0), I(1)}, XE_VAR_NULL, ""},
        TextCase{u"decode", {I(1), I(2)}, XE_VAR_INTEGER, "2"},
        TextCase{u"decode", {I(1), I(2), I(3)}, XE_VAR_NULL, ""},
        TextCase{u"decode", {I(1), I(1), I(5), I(6)}, XE_VAR_INTEGER, "5"},
        TextCase{u"decode", {I(1), I(2), I(5), I(6)}, XE_VAR_INTEGER, "6"},
        TextCase{u"greatest", {I(1), I(3), D(3.0)}, XE_VAR_INTEGER, "3"},
        TextCase{u"least", {I(4), D(2.5), I(3)}, XE_VAR_DECIMAL, "2.5"},
        TextCase{u"toUpper", {S(u"aB-z\u00e9")}, XE_VAR_STRING, "AB-Z\u00e9"},
        TextCase{u"toLowerCase", {S(u"AbZ")}, XE_VAR_STRING, "abz"},
        TextCase{u"quote", {S(u"")}, XE_VAR_STRING, "\"\""},
        TextCase{u"quote", {S(u"a\"b")}, XE_VAR_STRING, "\"a\\\"b\""},
        TextCase{u"unquote", {S(u"\"a\\\"b\"")}, XE_VAR_STRING, "a\"b"},
        TextCase{u"space", {I(3)}, XE_VAR_STRING, "   "},
        TextCase{u"space", {I(-1)}, XE_VAR_STRING, ""},
        TextCase{u"chr", {I(0x10041)}, XE_VAR_STRING, "A"},
        TextCase{u"asc", {S(u"")}, XE_VAR_INTEGER, "0"},
        TextCase{u"charat", {S(u"abc"), I(3)}, XE_VAR_STRING, ""},
        TextCase{u"charat", {S(u"abc"), I(1)}, XE_VAR_STRING, "b"},
        TextCase{u"left", {S(u"abc"), I(0)}, XE_VAR_STRING, "abc"},
        TextCase{u"left", {S(u"abc"), I(-1)}, XE_VAR_STRING, ""},
        TextCase{u"left", {S(u"abc"), I(2)}, XE_VAR_STRING, "ab"},
        TextCase{u"right", {S(u"abc"), I(0)}, XE_VAR_STRING, "abc"},
        TextCase{u"right", {S(u"abc"), I(2)}, XE_VAR_STRING, "bc"},
        TextCase{u"mid", {S(u"abcdef"), I(2), I(3)}, XE_VAR_STRING, "cde"},
        TextCase{u"substr", {S(u"abcdef"), I(-4), I(2)}, XE_VAR_STRING, "ab"},
        TextCase{u"substr", {S(u"abcdef"), I(4), I(99)}, XE_VAR_STRING, "ef"},
        TextCase{u"mid", {S(u"abc"), I(3)}, XE_VAR_STRING, ""},
        TextCase{u"trim", {S(u" \t a b\r\n")}, XE_VAR_STRING, "a b"},
        TextCase{u"ltrim", {S(u"  a ")}, XE_VAR_STRING, "a "},
        TextCase{u"rtrim", {S(u"")}, XE_VAR_NULL, ""},
        TextCase{u"replace", {S(u"a-b-c"), S(u"-")}, XE_VAR_STRING, "abc"},
        TextCase{u"replace", {S(u"a-b"), S(u"")}, XE_VAR_STRING, "a-b"},
        TextCase{u"replace", {S(u"a-b-c"), S(u"-"), S(u"+")}, XE_VAR_STRING, "a+b+c"},
        TextCase{u"replace", {I(7)}, XE_VAR_INTEGER, "7"},
        TextCase{u"lpad", {S(u"7"), S(u"0"), I(3)}, XE_VAR_STRING, "007"},
        TextCase{u"rpad", {S(u"7"), S(u""), I(3)}, XE_VAR_STRING, "7  "},
        TextCase{u"lpad", {S(u"1234"), S(u"0"), I(3)}, XE_VAR_STRING, "1234"},
        TextCase{u"lpad", {I(7), S(u"0")}, XE_VAR_INTEGER, "7"},
        TextCase{u"pos", {S(u"abcabc"), S(u"c")}, XE_VAR_INTEGER, "2"},
        TextCase{u"indexOf", {S(u"abcabc"), S(u"c"), I(3)}, XE_VAR_INTEGER, "5"},
        TextCase{u"pos", {S(u"abc"), S(u"")}, XE_VAR_INTEGER, "-1"},
        TextCase{u"pos", {S(u"abc"), S(u"a"), I(-1)}, XE_VAR_INTEGER, "-1"},
        TextCase{u"pos", {S(u"abc"), S(u"C")}, XE_VAR_INTEGER, "-1"},
        TextCase{u"length", {I(12345)}, XE_VAR_INTEGER, "0"},
        TextCase{u"length", {S(u"12345")}, XE_VAR_INTEGER, "5"},
        TextCase{u"bound", {}, XE_VAR_INTEGER, "0"},
        TextCase{u"NToken", {S(u"a,b,c"), S(u","), I(2)}, XE_VAR_STRING, "b"},
        TextCase{u"NToken", {S(u"a,b,c"), S(u","), I(4)}, XE_VAR_STRING, ""},
        TextCase{u"NToken", {S(u"a,b,c"), S(u","), I(0)}, XE_VAR_STRING, ""},
        TextCase{u"NToken", {S(u"a::b::c"), S(u"::"), I(3)}, XE_VAR_STRING, "c"},
        TextCase{u"NToken", {S(u""), S(u","), I(1)}, XE_VAR_NULL, ""},
        TextCase{u"urlDecode", {S(u"a%20b")}, XE_VAR_STRING, "a b"},
        TextCase{u"urlEncode", {S(u"a b")}, XE_VAR_STRING, "a%20b"},
        TextCase{u"toLower", {S(u"AÉ")}, XE_VAR_STRING, "a\u00c9"},
        TextCase{u"toUpperCase", {S(u"ab")}, XE_VAR_STRING, "AB"},
        TextCase{u"eval", {S(u"1 + 2")}, XE_VAR_INTEGER, "3"},
        TextCase{u"eval", {}, XE_VAR_NULL, ""},
        TextCase{u"dumpdatastatus", {I(1)}, XE_VAR_NULL, ""},
        TextCase{u"Half2Full", {S(u"Ab 1~")}, XE_VAR_STRING, "\uff21\uff42\u3000\uff11\uff5e"},
        TextCase{u"Half2Full", {S(u"\uff76\uff9e\uff8a\uff9f\uff73\uff9e\uff9e")}, XE_VAR_STRING,
                 "\u30ac\u30d1\u30f4\u309b"},
        TextCase{u"Half2Full", {S(u"\uffa1\uffc2\u00a5")}, XE_VAR_STRING, "\u3131\u314f\uffe5"},
        TextCase{u"Half2Full", {S(u"")}, XE_VAR_NULL, ""},
        TextCase{u"Half2Full", {I(5)}, XE_VAR_NULL, ""},
        TextCase{u"full2half", {S(u"\uff21\u3000\uff5e\u3042")}, XE_VAR_STRING, "A ~\u3042"},
        // Voiced letters split in two, so the text grows.
        TextCase{u"full2half", {S(u"\u30ac\u30d1\u30f4\u30a2")}, XE_VAR_STRING,
                 "\uff76\uff9e\uff8a\uff9f\uff73\uff9e\uff71"},
        TextCase{u"full2half", {S(u"\u3131\uffe6")}, XE_VAR_STRING, "\uffa1\u20a9"},
        TextCase{u"lengthb", {S(u"a\uac00"), I(949)}, XE_VAR_INTEGER, "3"},
        TextCase{u"lengthb", {S(u"a\uac00"), S(u"65001")}, XE_VAR_INTEGER, "4"},
        TextCase{u"lengthb", {S(u"a\uac00"), S(u"utf-8")}, XE_VAR_INTEGER, "4"},
        TextCase{u"lengthb", {S(u"a\uac00"), I(1200)}, XE_VAR_INTEGER, "4"},
        TextCase{u"lengthb", {I(12345)}, XE_VAR_INTEGER, "0"},
        TextCase{u"lengthb", {}, XE_VAR_INTEGER, "0"},
        TextCase{u"midb", {S(u"a\uac00b"), I(1), I(2), I(949)}, XE_VAR_STRING, "\uac00"},
        TextCase{u"midb", {S(u"a\uac00b"), I(1), I(-1), I(949)}, XE_VAR_STRING, "\uac00b"},
        TextCase{u"midb", {S(u"a\uac00b"), I(-3), I(1), I(949)}, XE_VAR_STRING, "a"},
        TextCase{u"midb", {S(u"abc"), I(3), I(1)}, XE_VAR_STRING, ""},
        TextCase{u"midb", {S(u"abcdef"), I(4), I(99)}, XE_VAR_STRING, "ef"},
        TextCase{u"midb", {S(u"abcdef"), I(2)}, XE_VAR_STRING, "cdef"},
        TextCase{u"binToText", {S(u"x")}, XE_VAR_STRING, "x"},
        TextCase{u"binToText", {I(5)}, XE_VAR_STRING, ""},
        TextCase{u"binToText", {B({0x41, 0xEA, 0xB0, 0x80}), S(u"utf-8")}, XE_VAR_STRING, "A\uac00"},
        TextCase{u"binToText", {B({0x41, 0x00, 0x00, 0xAC, 0x42}), I(1200)}, XE_VAR_STRING, "A\uac00"},
        TextCase{u"binToText", {B({0xB0, 0xA1}), S(u"949")}, XE_VAR_STRING, "\uac00"},
        TextCase{u"binToText", {}, XE_VAR_NULL, ""},
        TextCase{u"textToBin", {S(u"A\uac00"), I(1200)}, XE_VAR_BLOB, "bytes 41 00 00 ac"},
        TextCase{u"textToBin", {S(u"A\uac00"), S(u"utf-8")}, XE_VAR_BLOB, "bytes 41 ea b0 80"},
        TextCase{u"textToBin", {S(u"\uac00"), I(949)}, XE_VAR_BLOB, "bytes b0 a1"},
        TextCase{u"textToBin", {S(u"Az")}, XE_VAR_BLOB, "bytes 41 7a"},
        TextCase{u"textToBin", {B({1, 2})}, XE_VAR_BLOB, "bytes 01 02"},
        TextCase{u"textToBin", {}, XE_VAR_NULL, ""},
};
// BuiltinText is instantiated more than once, so each instantiation needs its own prefix. Rows are
// known by their index in the test names, as in Strings/BuiltinText.GivesTypeAndText/0, so
// inserting a row in the middle renumbers the ones after it; new rows at the end leave the names
// stable.
INSTANTIATE_TEST_SUITE_P(Strings, BuiltinText, ::testing::ValuesIn(kStrings));

// ---- character classes
struct ClassCase {
    const char16_t* name;
    // The argument's type matters as much as its value: an integer is taken as one character code,
    // a string is tested as a whole, and a decimal gives 0.
    Xe_Variant arg;
    LONG expected;
};
class BuiltinClass : public ::testing::TestWithParam<ClassCase> {};
// The type check comes on top of the value because ToInteger converts, and would accept a result
// of another type that happens to convert to 0 or 1.
TEST_P(BuiltinClass, TestsEveryCodeUnit) {
    Call r = Invoke(GetParam().name, {GetParam().arg});
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.result.vt, XE_VAR_INTEGER);
    EXPECT_EQ(r.result.ToInteger(), GetParam().expected);
}
// For isdigit the integer 57 is the code of "9" and gives 1, while the decimal 57 gives 0. All
// characters of a text must belong to the class, so "12a" fails, and the empty text gives 0 even
// though it holds no character that fails. Letters are the ASCII ones: U+00E9 is not alphabetic
// here.
const ClassCase kClasses[] = {ClassCase{u"isdigit", S(u""), 0}, ClassCase{u"isdigit", I(57), 1},
                      ClassCase{u"isdigit", S(u"123"), 1}, ClassCase{u"isdigit", S(u"12a"), 0},
                      ClassCase{u"isdigit", D(57), 0}, ClassCase{u"isalpha", S(u"aZ"), 1},
                      ClassCase{u"isalnum", S(u"a1"), 1}, ClassCase{u"isalnum", S(u"a_"), 0},
                      ClassCase{u"islower", S(u"ab"), 1}, ClassCase{u"isupper", S(u"Ab"), 0},
                      ClassCase{u"isspace", S(u" \t\r\n"), 1}, ClassCase{u"isspace", I(65), 0},
                      ClassCase{u"isalpha", S(u"\u00e9"), 0}};
INSTANTIATE_TEST_SUITE_P(Classes, BuiltinClass, ::testing::ValuesIn(kClasses));

// Stands outside the table because the parameterised test demands status 0. One argument too many
// and none at all must give the same error code.
TEST(BuiltinClass, WrongArgumentCountFails) {
    Call r = Invoke(u"isdigit", {I(1), I(2)});
    // The literal is unsigned because its top bit is set; the cast gives it the type of rc, so the
    // comparison does not mix signed and unsigned values.
    EXPECT_EQ(r.rc, (LONG)0x83b01008);
    EXPECT_EQ(r.result.vt, XE_VAR_NULL);
    EXPECT_EQ(Invoke(u"isinf", {}).rc, (LONG)0x83b01008);
}

// Three calls separate the three situations: a count gives that many items, a null list pointer
// gives null, and an empty list still gives an array.
TEST(BuiltinArray, MadeOfNullItemsOnlyWithAnArgumentList) {
    Call r = Invoke(u"array", {I(3)});
    ASSERT_EQ(r.result.vt, XE_VAR_ARRAY);
    EXPECT_EQ(r.result.GetConstArray()->Count(), 3);
    EXPECT_EQ(Invoke(u"array", {}, true).result.vt, XE_VAR_NULL);
    EXPECT_EQ(Invoke(u"array", {}).result.vt, XE_VAR_ARRAY);
}

// ---- numbers: name, arguments, expected number
struct NumCase {
    const char16_t* name;
    std::vector<Xe_Variant> args;
    unsigned short type;
    double expected;
};
class BuiltinNumber : public ::testing::TestWithParam<NumCase> {};
TEST_P(BuiltinNumber, GivesTypeAndValue) {
    const NumCase& c = GetParam();
    Call r = Invoke(c.name, c.args);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.result.vt, c.type);
    // The tolerance has a fixed part and a relative part: 1e-9 when 0 is expected, about 1e-6 for
    // 1024, and about 1e11 for 1e20, where neighbouring doubles already lie thousands apart. An
    // infinite expectation would make the tolerance infinite too, so infinite results are tested
    // separately with isinf.
    EXPECT_NEAR(r.result.ToDouble(), c.expected, 1e-9 * (1 + std::fabs(c.expected)));
}
// The absolute value of INT32_MIN is 2147483648, one more than a signed 32-bit integer can hold,
// so that row expects a DECIMAL. Base 16 input keeps its low 32 bits: "FFFFFFFF" gives -1 and
// "123456789" gives 0x23456789. Halves round away from zero, 2.5 to 3 and -2.5 to -3, while
// truncate cuts towards zero, -2.999 to -2.99. Values such as 1e20, beyond the range of a 64-bit
// integer, must come back unchanged. The random row uses equal bounds, which leaves only one
// possible answer.
const NumCase kNumbers[] = {
        NumCase{u"abs", {I(-5)}, XE_VAR_INTEGER, 5}, NumCase{u"abs", {S(u"-2.5")}, XE_VAR_DECIMAL, 2.5},
        NumCase{u"abs", {}, XE_VAR_DECIMAL, 0},
        NumCase{u"abs", {I(INT32_MIN)}, XE_VAR_DECIMAL, 2147483648.0},
        NumCase{u"sqrt", {I(9)}, XE_VAR_DECIMAL, 3}, NumCase{u"pow", {I(2), I(10)}, XE_VAR_DECIMAL, 1024},
        NumCase{u"pow", {I(2)}, XE_VAR_DECIMAL, 0}, NumCase{u"atan2", {I(1), I(1)}, XE_VAR_DECIMAL, M_PI / 4},
        NumCase{u"floor", {D(-1.5)}, XE_VAR_DECIMAL, -2}, NumCase{u"ceil", {D(1.2)}, XE_VAR_DECIMAL, 2},
        NumCase{u"round", {D(2.5)}, XE_VAR_DECIMAL, 3}, NumCase{u"round", {D(-2.5)}, XE_VAR_DECIMAL, -3},
        NumCase{u"round", {D(2.4)}, XE_VAR_DECIMAL, 2}, NumCase{u"round", {D(1.005001), I(2)}, XE_VAR_DECIMAL, 1.01},
        NumCase{u"round", {D(1.23456), I(-3)}, XE_VAR_DECIMAL, 1},
        NumCase{u"round", {D(1e20)}, XE_VAR_DECIMAL, 1e20},
        NumCase{u"round", {D(-3.5e18)}, XE_VAR_DECIMAL, -3.5e18},
        NumCase{u"truncate", {D(2.999), I(2)}, XE_VAR_DECIMAL, 2.99},
        NumCase{u"truncate", {D(-2.999), I(2)}, XE_VAR_DECIMAL, -2.99},
        NumCase{u"truncate", {D(123456.7)}, XE_VAR_DECIMAL, 123456},
        NumCase{u"truncate", {D(0.00123), I(4)}, XE_VAR_DECIMAL, 0.0012},
        NumCase{u"truncate", {D(1e20)}, XE_VAR_DECIMAL, 1e20},
        NumCase{u"truncate", {S(u"7.89"), I(1), S(u"true")}, XE_VAR_DECIMAL, 7.8},
        NumCase{u"toInteger", {S(u"0x1F"), I(16)}, XE_VAR_INTEGER, 31},
        NumCase{u"parseInt", {S(u" 1G\n"), I(16)}, XE_VAR_INTEGER, 16},
        NumCase{u"toInteger", {S(u"0X1F"), I(16)}, XE_VAR_INTEGER, 31},
        NumCase{u"toInteger", {S(u"31"), I(10)}, XE_VAR_INTEGER, 31},
        NumCase{u"toInteger", {S(u"FFFFFFFF"), I(16)}, XE_VAR_INTEGER, -1},
        NumCase{u"toInteger", {S(u"123456789"), I(16)}, XE_VAR_INTEGER, 0x23456789},
        NumCase{u"toInteger", {D(-2.7)}, XE_VAR_INTEGER, -2},
        NumCase{u"toInteger", {}, XE_VAR_INTEGER, 0},
        NumCase{u"toNumber", {S(u"12abc")}, XE_VAR_DECIMAL, 12},
        NumCase{u"toFloat", {S(u"abc")}, XE_VAR_DECIMAL, 0},
        NumCase{u"toNumber", {I(4)}, XE_VAR_DECIMAL, 4},
        NumCase{u"toNumber", {}, XE_VAR_DECIMAL, 0},
        NumCase{u"stripNum", {S(u"$1,234.50")}, XE_VAR_DECIMAL, 1234.5},
        NumCase{u"stripNum", {S(u" \\ $ ")}, XE_VAR_DECIMAL, 0},
        NumCase{u"stripNum", {I(5)}, XE_VAR_INTEGER, 5},
        NumCase{u"isinf", {D(INFINITY)}, XE_VAR_INTEGER, 1},
        NumCase{u"isinf", {D(-INFINITY)}, XE_VAR_INTEGER, 1},
        NumCase{u"isinf", {D(1e308)}, XE_VAR_INTEGER, 0},
        NumCase{u"acos", {I(1)}, XE_VAR_DECIMAL, 0}, NumCase{u"asin", {I(1)}, XE_VAR_DECIMAL, M_PI / 2},
        NumCase{u"atan", {I(1)}, XE_VAR_DECIMAL, M_PI / 4}, NumCase{u"cos", {I(0)}, XE_VAR_DECIMAL, 1},
        NumCase{u"sin", {}, XE_VAR_DECIMAL, 0}, NumCase{u"tan", {D(M_PI / 4)}, XE_VAR_DECIMAL, 1},
        NumCase{u"exp", {I(1)}, XE_VAR_DECIMAL, M_E}, NumCase{u"log", {D(M_E)}, XE_VAR_DECIMAL, 1},
        NumCase{u"random", {I(5), I(5)}, XE_VAR_INTEGER, 5},
        NumCase{u"parseFloat", {S(u"-1.5e2")}, XE_VAR_DECIMAL, -150},
        NumCase{u"currency", {D(12.5)}, XE_VAR_CURRENCY, 12.5},
        NumCase{u"currency", {}, XE_VAR_CURRENCY, 0},
        NumCase{u"currency", {S(u"3.25")}, XE_VAR_CURRENCY, 3.25},
        NumCase{u"currency", {Xe_Variant(Xe_Currency(7.75))}, XE_VAR_CURRENCY, 7.75},
        NumCase{u"parseCurrency", {I(7)}, XE_VAR_CURRENCY, 7},
        NumCase{u"parseCurrency", {}, XE_VAR_DECIMAL, 0},
        NumCase{u"parseDateTime", {D(45000)}, XE_VAR_DATE, 45000},
        NumCase{u"parseDateTime", {}, XE_VAR_DECIMAL, 0}};
INSTANTIATE_TEST_SUITE_P(Numbers, BuiltinNumber, ::testing::ValuesIn(kNumbers));

// The empty text comes back as an empty string, whereas a text that only becomes empty by
// stripping, like the row with blanks and currency signs in the table, gives the number 0. An
// array argument gives null.
TEST(BuiltinNumber, StripNumOfTheEmptyTextAndOfOtherTypes) {
    Call r = Invoke(u"stripNum", {S(u"")});
    EXPECT_EQ(r.result.vt, XE_VAR_STRING);
    EXPECT_EQ(Txt(r.result), "");
    EXPECT_EQ(Invoke(u"stripNum", {Xe_Variant(Xe_VariantList())}).result.vt, XE_VAR_NULL);
}

// The two infinities behave differently: the negative one fails and leaves a null result, the
// positive one succeeds and is returned as it is. The table cannot hold either case, one for its
// status and the other for its infinite value.
TEST(BuiltinNumber, TruncateOfNegativeInfinityFails) {
    Call r = Invoke(u"truncate", {D(-INFINITY)});
    EXPECT_EQ(r.rc, (LONG)0x83b01025);
    EXPECT_EQ(r.result.vt, XE_VAR_NULL);
    Call p = Invoke(u"truncate", {D(INFINITY)});
    EXPECT_EQ(p.rc, 0);
    EXPECT_TRUE(std::isinf(p.result.ToDouble()));
}

// Repeated draws can only show that no value leaves the range, not that every value occurs. Both
// bounds are inclusive, which the call with 5 and 5 confirms: it must return 5 and not be refused
// as empty.
TEST(BuiltinNumber, RandomStaysInItsRangeAndRefusesAnEmptyOne) {
    for (int i = 0; i < 200; ++i) {
        LONG v = Invoke(u"random", {}).result.ToInteger();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
        LONG w = Invoke(u"random", {I(5), I(7)}).result.ToInteger();
        EXPECT_GE(w, 5);
        EXPECT_LE(w, 7);
    }
    EXPECT_EQ(Invoke(u"random", {I(5), I(5)}).result.ToInteger(), 5);
    // An upper bound below the lower one leaves no value to choose, so the call must fail with a
    // null result; it must not swap the bounds.
    Call r = Invoke(u"random", {I(5), I(4)});
    EXPECT_EQ(r.rc, (LONG)0x83b01008);
    EXPECT_EQ(r.result.vt, XE_VAR_NULL);
    EXPECT_EQ(Invoke(u"random", {I(65537)}).rc, (LONG)0x83b01008);
}

const TextCase kFormats[] = {
        TextCase{u"NumFormat", {D(1234567.891), I(2)}, XE_VAR_STRING, "1,234,567.89"},
        TextCase{u"NumFormat", {D(-0.001), I(2)}, XE_VAR_STRING, "0.00"},
        TextCase{u"NumFormat", {D(1234.5), I(-1)}, XE_VAR_STRING, "1,234.5"},
        TextCase{u"NumFormat", {}, XE_VAR_STRING, "0"},
        TextCase{u"ExponentFormat", {D(1234.5)}, XE_VAR_STRING, "1.2345000e+03"},
        TextCase{u"ExponentFormat", {D(1234.5), I(0)}, XE_VAR_STRING, "1.2345000e+03"},
        TextCase{u"ExponentFormat", {D(1234.5), I(2)}, XE_VAR_STRING, "1.23e+03"},
        TextCase{u"ExponentFormat", {}, XE_VAR_STRING, "0"},
        TextCase{u"NumFormatLoc", {D(1234567.891), I(1033)}, XE_VAR_STRING, "1,234,567.89"},
        TextCase{u"NumFormatLoc", {D(-1234.5), S(u"de")}, XE_VAR_STRING, "-1.234,50"},
        TextCase{u"NumFormatLoc", {D(-1234.5), D(1031)}, XE_VAR_STRING, "-1.234,50"},
        TextCase{u"NumFormatLoc", {D(1234.5), I(1033), S(u" "), S(u",")}, XE_VAR_STRING, "1 234,50"},
        TextCase{u"NumFormatLoc", {D(1234.5), I(1033), S(u""), S(u"")}, XE_VAR_STRING, "1,234.50"},
        TextCase{u"NumFormatLoc", {D(-0.001), I(1033)}, XE_VAR_STRING, "0.00"},
        TextCase{u"NumFormatLoc", {S(u"12a"), I(1033)}, XE_VAR_STRING, ""},
        TextCase{u"NumFormatLoc", {D(1.5)}, XE_VAR_NULL, ""},
        // Amounts in the currency format of a locale; dates by pattern, else by the
        // short date ("%d") or, with a time, the general form ("%G").
        TextCase{u"toString", {Xe_Variant(Xe_Currency(1234.5)), I(1033)}, XE_VAR_STRING, "$1,234.50"},
        TextCase{u"toString", {Xe_Variant(Xe_Currency(-1234.5)), S(u"en-US")}, XE_VAR_STRING, "($1,234.50)"},
        TextCase{u"toString", {Xe_Variant(Xe_Currency(1234.5)), S(u"ko")}, XE_VAR_STRING, "\u20a91,235"},
        TextCase{u"toString", {Xe_Variant(Xe_Currency(1234.5))}, XE_VAR_STRING, "$1,234.50"},
        TextCase{u"toString", {Xe_Variant(Xe_DateTime(2024, 3, 5, 13, 5, 9)), S(u"yyyy-MM-dd HH:mm")},
                 XE_VAR_STRING, "2024-03-05 13:05"},
        TextCase{u"toString", {Xe_Variant(Xe_DateTime(2024, 3, 5, 0, 0, 0))}, XE_VAR_STRING, " 3/ 5/2024"},
        TextCase{u"toString", {Xe_Variant(Xe_DateTime(2024, 3, 5, 13, 5, 9))}, XE_VAR_STRING,
                 " 3/ 5/2024 13:05:09"}};
// The same test body as for the strings, under another prefix. These rows need no pinned clock,
// because the dates in them are given as arguments.
INSTANTIATE_TEST_SUITE_P(Formats, BuiltinText, ::testing::ValuesIn(kFormats));

// ---- dates and the lunar calendar
const TextCase kDates[] = {
        TextCase{u"addDate", {S(u"20240131"), I(1)}, XE_VAR_STRING, "20240201"},
        TextCase{u"addDate", {S(u"20240301")}, XE_VAR_STRING, "20240302"},
        TextCase{u"addDate", {S(u"20240301xyz"), I(0)}, XE_VAR_STRING, "20240301"},
        TextCase{u"addDate", {S(u"20240101"), I(-1)}, XE_VAR_STRING, "20231231"},
        TextCase{u"addDate", {S(u"2024013"), I(1)}, XE_VAR_STRING, ""},
        TextCase{u"addDate", {S(u"20240230"), I(1)}, XE_VAR_STRING, ""},
        TextCase{u"addMonth", {S(u"20240131"), I(1)}, XE_VAR_STRING, "20240229"},
        TextCase{u"addMonth", {S(u"20241231")}, XE_VAR_STRING, "20250131"},
        TextCase{u"addMonth", {S(u"2024x131")}, XE_VAR_STRING, ""},
        TextCase{u"getDay", {S(u"20190101")}, XE_VAR_INTEGER, "2"},
        TextCase{u"getDay", {S(u"20190132")}, XE_VAR_INTEGER, "-1"},
        TextCase{u"getDay", {}, XE_VAR_INTEGER, "-1"},
        // 2024-03-10 is a Sunday; the Saturday before is a working day.
        TextCase{u"WorkDate", {S(u"20240310")}, XE_VAR_STRING, "20240309"},
        TextCase{u"WorkDate", {S(u"20240311 tail")}, XE_VAR_STRING, "20240311 tail"},
        TextCase{u"solar2lunarEx", {S(u"19210208")}, XE_VAR_ARRAY, "[19210101|0]"},
        TextCase{u"lunar2solar", {S(u"19210101")}, XE_VAR_STRING, "19210208"},
        TextCase{u"solar2lunar", {S(u"20490101")}, XE_VAR_STRING, "20481127"},
        TextCase{u"lunar2solarEx", {S(u"20230201"), S(u"1")}, XE_VAR_STRING, "20230322"},
        // The clock is pinned at 2023-11-14 22:13:20.123 UTC (the tests run in UTC).
        TextCase{u"today", {}, XE_VAR_STRING, "20231114"},
        TextCase{u"getDate", {}, XE_VAR_STRING, "20231114221320"},
        TextCase{u"time", {}, XE_VAR_INTEGER, "1700000000"},
        TextCase{u"timem", {}, XE_VAR_DECIMAL, "1700000000123"},
        TextCase{u"datetime", {I(2024), I(2), I(29), I(13), I(5), I(9)}, XE_VAR_DATE, "20240229130509"},
        TextCase{u"datetime", {I(2024), I(2), I(29)}, XE_VAR_DATE, "20240229"},
        TextCase{u"datetime", {I(2023), I(2), I(29)}, XE_VAR_DATE, "00000101"},
        TextCase{u"datetime", {I(2024), I(2), I(30)}, XE_VAR_DATE, "00000101"},
        TextCase{u"datetime", {I(2024), I(2)}, XE_VAR_DATE, "00000101"},
        TextCase{u"datetime", {}, XE_VAR_DATE, "00000101"},
        TextCase{u"datetime", {S(u"2024022913")}, XE_VAR_DATE, "20240229130000"},
        TextCase{u"datetime", {S(u"2024")}, XE_VAR_DATE, "20240101"},
        TextCase{u"datetime", {D(739310.5)}, XE_VAR_DATE, "20240229120000"}};

// Dates read the layer's clock, pinned for the whole table.
class BuiltinDateText : public BuiltinText {
protected:
    // The second argument is the current time in milliseconds: timem must return it whole, and
    // time must return it without the last three digits, 1700000000. Pinning in SetUp covers every
    // row, including those that do not read the clock.
    void SetUp() override { xeport::ClockPin(1000, 1700000000123); }
    // The pin is shared state outside the fixture, so it has to be released after each case or
    // later tests would run on a frozen clock. The framework calls TearDown even when an ASSERT
    // has ended the test body early.
    void TearDown() override { xeport::ClockUnpin(); }
};
// A derived fixture does not inherit the parameterised tests of its base, so the body is repeated
// here; running the date rows under BuiltinText would leave the clock unpinned. Adding a month
// keeps the day within the target month: 20240131 plus one month is 20240229. Weekdays count from
// Sunday as 0, so 20190101, a Tuesday, gives 2, and an invalid date gives -1.
TEST_P(BuiltinDateText, GivesTypeAndText) {
    const TextCase& c = GetParam();
    Call r = Invoke(c.name, c.args);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.result.vt, c.type);
    // A DATE prints its time only when it has one: datetime(2024, 2, 29) gives "20240229", while
    // 13:05:09 adds six digits. Invalid or missing parts give "00000101", which is day 0. Numeric
    // arguments count days from there, with the fraction as time of day, so 739310.5 is noon on 29
    // February 2024.
    EXPECT_EQ(Txt(r.result), c.text);
}
INSTANTIATE_TEST_SUITE_P(Dates, BuiltinDateText, ::testing::ValuesIn(kDates));

// addDate answers an invalid date with status 0 and an empty string, but WorkDate fails with an
// error code, so these calls cannot sit in the table. Both a text of seven digits and a
// well-formed but impossible date must be refused.
TEST(BuiltinDate, WorkDateOfAnInvalidDateFails) {
    Call r = Invoke(u"WorkDate", {S(u"2024031")});
    EXPECT_EQ(r.rc, (LONG)0x83b01008);
    // The result has the string type even though the call failed, unlike the failures elsewhere
    // that leave it null.
    EXPECT_EQ(r.result.vt, XE_VAR_STRING);
    EXPECT_EQ(Invoke(u"WorkDate", {S(u"20240230")}).rc, (LONG)0x83b01008);
}

// In a leap year the same lunar date occurs twice, so the date alone cannot be converted back.
// Lunar 20230201 is solar 20230220 in the ordinary month and 20230322 in the leap month; the flag
// decides which.
TEST(BuiltinLunar, LeapMonthsAndCalendarBounds) {
    // 2023 has a leap second month: lunar 2023-02-01 (leap) fell on 2023-03-22.
    Call ex = Invoke(u"solar2lunarEx", {S(u"20230322")});
    ASSERT_EQ(ex.rc, 0);
    ASSERT_EQ(ex.result.vt, XE_VAR_ARRAY);
    // Item 0 is the lunar date and item 1 the leap flag, the two values that the reverse
    // conversion takes as its arguments.
    EXPECT_EQ(Txt(*ex.result.GetConstArray()->GetItem(0)), "20230201");
    EXPECT_EQ(ex.result.GetConstArray()->GetItem(1)->ToInteger(), 1);
    // The flag is accepted as "TRUE" or as "1", and both functions must lead to the same solar
    // date.
    EXPECT_EQ(Txt(Invoke(u"lunar2solar", {S(u"20230201"), S(u"TRUE")}).result), "20230322");
    EXPECT_EQ(Txt(Invoke(u"lunar2solarEx", {S(u"20230201"), S(u"1")}).result), "20230322");
    // Without the flag the ordinary month is meant, 30 days before the date found for the leap
    // month.
    EXPECT_EQ(Txt(Invoke(u"lunar2solar", {S(u"20230201")}).result), "20230220");
    // A leap flag for a year without that leap month is ignored.
    EXPECT_EQ(Txt(Invoke(u"lunar2solar", {S(u"20240101"), S(u"true")}).result),
              Txt(Invoke(u"lunar2solar", {S(u"20240101")}).result));

    // Dates outside the calendar's range fail with -1 and a null result. On the solar side
    // 20491231 still converts and 20500101 does not; at the lower end 19201231 is refused. The
    // last call is inside the range but names 30 February, so it fails for not being a date at
    // all.
    Call before = Invoke(u"solar2lunar", {S(u"19201231")});
    EXPECT_EQ(before.rc, -1);
    EXPECT_EQ(before.result.vt, XE_VAR_NULL);
    EXPECT_EQ(Invoke(u"solar2lunar", {S(u"20491231")}).rc, 0);
    EXPECT_EQ(Invoke(u"solar2lunar", {S(u"20500101")}).rc, -1);
    EXPECT_EQ(Invoke(u"lunar2solar", {S(u"20500101")}).rc, -1);
    EXPECT_EQ(Invoke(u"lunar2solar", {S(u"19201301")}).rc, -1);
    EXPECT_EQ(Invoke(u"solar2lunar", {S(u"20230230")}).rc, -1);
}

// Follows the type rather than the amount. With no argument, currency still returns CURRENCY, but
// parseCurrency and parseDateTime fall back to DECIMAL, so the names are not interchangeable on
// empty input.
TEST(BuiltinConversion, CurrencyAndDateValues) {
    Call c = Invoke(u"currency", {D(12.5)});
    EXPECT_EQ(c.result.vt, XE_VAR_CURRENCY);
    EXPECT_NEAR(c.result.ToDouble(), 12.5, 1e-9);
    EXPECT_EQ(Invoke(u"currency", {}).result.vt, XE_VAR_CURRENCY);
    EXPECT_NEAR(Invoke(u"currency", {S(u"3.25")}).result.ToDouble(), 3.25, 1e-9);
    // Feeds the result of the first call back in: a value that is already CURRENCY must keep its
    // type.
    EXPECT_EQ(Invoke(u"currency", {c.result}).result.vt, XE_VAR_CURRENCY);
    EXPECT_EQ(Invoke(u"parseCurrency", {I(7)}).result.vt, XE_VAR_CURRENCY);
    EXPECT_EQ(Invoke(u"parseCurrency", {}).result.vt, XE_VAR_DECIMAL);
    EXPECT_EQ(Invoke(u"parseDateTime", {D(45000)}).result.vt, XE_VAR_DATE);
    EXPECT_EQ(Invoke(u"parseDateTime", {}).result.vt, XE_VAR_DECIMAL);
}

// ---- splitting and arrays
const TextCase kArrays[] = {
    TextCase{u"array", {I(2)}, XE_VAR_ARRAY, "[|]"},
    TextCase{u"split", {S(u"a,,b"), S(u",")}, XE_VAR_ARRAY, "[a|b]"},
    TextCase{u"split", {S(u"a,,b"), S(u","), I(1)}, XE_VAR_ARRAY, "[a||b]"},
    TextCase{u"split", {S(u"aXbxc"), S(u"x"), S(u"abc")}, XE_VAR_ARRAY, "[a|b|c]"},
    TextCase{u"split", {S(u"aXXbxx"), S(u"xx"), S(u"")}, XE_VAR_ARRAY, "[a|b|]"},
    TextCase{u"split", {S(u"abc"), S(u""), S(u"w")}, XE_VAR_ARRAY, "[abc]"},
    TextCase{u"split", {S(u"a;b,,c"), S(u",;"), I(2)}, XE_VAR_ARRAY, "[a|b||c]"},
    TextCase{u"split", {S(u"a;b,,c"), S(u",;"), I(1)}, XE_VAR_ARRAY, "[a;b||c]"},
    TextCase{u"split", {S(u"a;b,,c"), S(u",;"), S(u"1")}, XE_VAR_ARRAY, "[a;b||c]"},
    TextCase{u"split", {S(u"'a,b',c"), S(u",")}, XE_VAR_ARRAY, "[a,b|c]"},
    TextCase{u"split", {S(u"'a,b',c"), S(u","), I(0), S(u"1"), S(u"0")}, XE_VAR_ARRAY, "['a,b'|c]"},
    TextCase{u"split", {S(u"'a,b',c"), S(u","), I(0), S(u"false")}, XE_VAR_ARRAY, "['a|b'|c]"},
    TextCase{u"split", {S(u"abc")}, XE_VAR_ARRAY, "[abc]"},
    TextCase{u"split", {S(u"abc"), S(u"")}, XE_VAR_ARRAY, "[abc]"},
    TextCase{u"split", {}, XE_VAR_NULL, ""},
    TextCase{u"split2", {S(u"a,b;c,d"), S(u";"), S(u",")}, XE_VAR_ARRAY, "[[a|b]|[c|d]]"},
    TextCase{u"split2", {S(u"a,b\r\nc\n"), S(u"\n"), S(u",")}, XE_VAR_ARRAY, "[[a|b]|[c]]"},
    TextCase{u"split2", {S(u"a;;b"), S(u";x"), S(u",y")}, XE_VAR_ARRAY, "[[a]|[]|[b]]"},
    TextCase{u"split2", {S(u"'x,y',z"), S(u";"), S(u",")}, XE_VAR_ARRAY, "[[x,y|z]]"},
    TextCase{u"split2", {S(u"a;b"), S(u";")}, XE_VAR_ARRAY, "[a;b]"},
    TextCase{u"split2", {}, XE_VAR_NULL, ""},
};
// The third argument of split changes how ",;" is read. For "a;b,,c" the value 1 splits at the
// comma alone and gives "[a;b||c]", while 2 splits at either character and gives "[a|b||c]"; both
// keep the empty piece, which is dropped when the argument is absent. Quotes protect a separator
// and are removed by default. For split2 with "\n", the "\r" before a line break disappears and a
// final line break adds no row, so "a,b\r\nc\n" gives two rows.
INSTANTIATE_TEST_SUITE_P(Arrays, BuiltinText, ::testing::ValuesIn(kArrays));

// ---- objects: a form with a component, a dataset and a child form
struct ObjCase {
    const char16_t* name;
    std::vector<Xe_Variant> args;
    unsigned short type;
    const char* text;     // the id of the object found, else the result's text
    const char* reported; // the name reported as not found, or null
};

// A new fixture is built for each test, so the form's list of reports starts empty and the tests
// can count on exact numbers.
class BuiltinObject : public ::testing::TestWithParam<ObjCase> {
protected:
    // The form is declared first because ds takes its address during construction; members are
    // built in order of declaration and destroyed in reverse, so the form also outlives both
    // datasets.
    TestForm form{u"main"};
    TestDataset ds{u"ds", &form};
    // Starts without a parent because the child form it belongs to does not exist until SetUp has
    // run.
    TestDataset ds2{u"ds2", nullptr};
    // Holds what AddChild returns; nothing in the fixture deletes it.
    TestForm* sub = nullptr;
    // Builds main with btn, ds and the child form sub, and sub with inner and ds2. A dataset is
    // linked both ways: it gets a parent, and the form's map gets an entry under the name used in
    // the lookups.
    void SetUp() override {
        form.AddComponent(u"btn");
        sub = form.AddChild(u"sub");
        sub->AddComponent(u"inner");
        ds2.SetParent(sub);
        form.datasets[u"ds"] = &ds;
        sub->datasets[u"ds2"] = &ds2;
    }
    // Does for the form what Invoke does for a plain context, but on the fixture's lasting object,
    // so names resolve within its tree and reports add up across calls. A name missing from the
    // table shows only through the status -12345.
    Call Run(const WCHAR* name, const std::vector<Xe_Variant>& args) {
        Call c{-12345, Xe_Variant()};
        Xe_ExprIntFuncPtr f = Xe_ExprObject::GetIntFunc(name);
        if (!f) return c;
        Xe_VariantList list;
        for (auto& a : args) list.Add(a);
        c.rc = (form.*f)(&list, c.result);
        return c;
    }
};

TEST_P(BuiltinObject, FindsByNameOrPathAndReportsMisses) {
    const ObjCase& c = GetParam();
    Call r = Run(c.name, c.args);
    ASSERT_EQ(r.rc, 0);
    // ASSERT, since the next step reads the result as an object, which makes sense only when its
    // type is the expected one.
    ASSERT_EQ(r.result.vt, c.type);
    // A found object is identified by its own ID and not by the text searched for: "SUB" must find
    // the form whose ID is "sub", and "sub.inner" the component "inner".
    if (r.result.vt == XE_VAR_OBJECT) EXPECT_EQ(Narrow(r.result.GetConstObject()->GetID()), c.text);
    else EXPECT_EQ(Txt(r.result), c.text);
    if (c.reported) {
        // A miss still returns status 0; the null result and this single report are its only
        // signs. An empty or absent name also gives null, but without a report, and those rows
        // take the other branch.
        ASSERT_EQ(form.reports.size(), 1u);
        EXPECT_EQ(form.reports[0], XE_ERR_SCRIPT_OBJECT);
        // Only part of the message is compared, so the wording around the name may change without
        // breaking the test.
        EXPECT_NE(form.reportArgs[0].find(c.reported), std::string::npos) << form.reportArgs[0];
    } else {
        EXPECT_TRUE(form.reports.empty());
    }
}

const ObjCase kObjects[] = {
    ObjCase{u"object", {S(u"btn")}, XE_VAR_OBJECT, "btn", nullptr},
    ObjCase{u"object", {S(u"SUB")}, XE_VAR_OBJECT, "sub", nullptr},
    ObjCase{u"object", {S(u"sub.inner")}, XE_VAR_OBJECT, "inner", nullptr},
    ObjCase{u"object", {S(u"ds")}, XE_VAR_OBJECT, "ds", nullptr},
    ObjCase{u"object", {S(u"sub.ds2")}, XE_VAR_OBJECT, "ds2", nullptr},
    ObjCase{u"object", {S(u"nothing")}, XE_VAR_NULL, "", "nothing"},
    ObjCase{u"object", {S(u"sub.nothing")}, XE_VAR_NULL, "", "nothing"},
    ObjCase{u"object", {S(u".btn")}, XE_VAR_NULL, "", ".btn"},
    ObjCase{u"object", {S(u"")}, XE_VAR_NULL, "", nullptr},
    ObjCase{u"object", {}, XE_VAR_NULL, "", nullptr},
    ObjCase{u"isValid", {I(5)}, XE_VAR_INTEGER, "0", nullptr},
    ObjCase{u"isValidObject", {}, XE_VAR_INTEGER, "0", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Objects, BuiltinObject, ::testing::ValuesIn(kObjects));

// Uses the parameterised fixture for its form tree only. As a TEST_F it has no parameter, so
// GetParam must not be called here.
TEST_F(BuiltinObject, IsValidWhileTheFormLives) {
    Call found = Run(u"object", {S(u"sub.inner")});
    ASSERT_EQ(found.result.vt, XE_VAR_OBJECT);
    EXPECT_EQ(Run(u"isValid", {found.result}).result.ToInteger(), 1);
    // Declared outside the inner block so that the reference outlives the form it came from.
    Xe_Variant held;
    {
        TestForm gone(u"gone");
        gone.AddComponent(u"c");
        Call r{0, Xe_Variant()};
        // Goes through the member pointer directly because Run is bound to the fixture's form and
        // always passes a list. A null list must give a null result, as it does for array.
        r.rc = (gone.*Xe_ExprObject::GetIntFunc(u"object"))(nullptr, r.result);
        EXPECT_EQ(r.result.vt, XE_VAR_NULL);
        Xe_VariantList args;
        args.Add(Xe_Variant(u"c"));
        (gone.*Xe_ExprObject::GetIntFunc(u"object"))(&args, held);
        ASSERT_EQ(held.vt, XE_VAR_OBJECT);
    }
    // The form and its component were destroyed at the end of the block, but the variant still has
    // the object type. The answer must therefore come from whether the object is alive, not from
    // the type.
    EXPECT_EQ(Run(u"isValidObject", {held}).result.ToInteger(), 0);
}

// The setting lives in the registry and not in the form, so it outlasts the call and even the
// fixture. The steps build on one another, and the report count is a running total.
TEST_F(BuiltinObject, DisableWarningSilencesTheReport) {
    const WCHAR* key = u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings";
    HKEY h = nullptr;
    // The only ASSERT in this test. The later checks are EXPECTs, so a failure among them still
    // reaches the clean-up at the end.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    auto setDword = [&](DWORD v) {
        RegSetValueExW(h, u"DisableWarning", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    };
    setDword(1);
    EXPECT_EQ(Run(u"object", {S(u"nothing")}).rc, 0);
    EXPECT_TRUE(form.reports.empty());
    EXPECT_EQ(XeIsWarningDisabled(), 1);
    // Read afresh each time: clearing it brings the report back.
    setDword(0);
    Run(u"object", {S(u"nothing")});
    // A total of one shows both that the call made while the setting was 1 added nothing and that
    // this one did.
    EXPECT_EQ(form.reports.size(), 1u);
    // Only a DWORD counts.
    RegSetValueExW(h, u"DisableWarning", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"1"), 4);
    // The string has replaced the DWORD under the same name. Its text is "1", yet the report must
    // still appear, so the value's type counts and not just its content.
    Run(u"object", {S(u"nothing")});
    EXPECT_EQ(form.reports.size(), 2u);
    // Outside system-log mode nothing is reported and the call still succeeds.
    form.logMode = 0;
    // The registry still holds the string, which does not silence anything, so an unchanged total
    // of 2 can only come from logMode.
    EXPECT_EQ(Run(u"object", {S(u"nothing")}).rc, 0);
    EXPECT_EQ(form.reports.size(), 2u);
    RegCloseKey(h);
    // Without this the key would stay in the user's registry and could affect later tests that
    // expect a report for a missing object.
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
}

// Every row of the table has cases in one of the family tables above.
TEST(BuiltinTable, EveryNameHasCases) {
    // Names are collected in lower case because the tables spell them in various ways, while the
    // lookup ignores case. Only rows of the tables count: a built-in exercised solely in a
    // separate test would still be listed as lacking cases.
    std::set<std::u16string> named;
    for (const auto& c : kStrings) named.insert(Lower(c.name));
    for (const auto& c : kClasses) named.insert(Lower(c.name));
    for (const auto& c : kNumbers) named.insert(Lower(c.name));
    for (const auto& c : kFormats) named.insert(Lower(c.name));
    for (const auto& c : kDates) named.insert(Lower(c.name));
    for (const auto& c : kArrays) named.insert(Lower(c.name));
    for (const auto& c : kObjects) named.insert(Lower(c.name));
    // The check runs from the library's table to the cases. The opposite mistake, a case naming a
    // function that does not exist, shows up when the row itself runs and the lookup returns null.
    const _EXPR_INTFUNC_INFO* rows = Xe_ExprObject::GetIntFuncMap();
    for (int i = 0; i < Xe_ExprObject::GetIntFuncCount(); ++i)
        EXPECT_TRUE(named.count(Lower(rows[i].name))) << Narrow(Xe_WString(rows[i].name));
}
