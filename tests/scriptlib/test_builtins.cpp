// The engine's own built-in functions, called through the library's table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "script_doubles.h"
#include "Xe_ExprMember.h"

using namespace xetest;

namespace {

struct Call {
    LONG rc;
    Xe_Variant result;
};

Call Invoke(const WCHAR* name, std::vector<Xe_Variant> args, bool noList = false) {
    TestContext ctx;
    ctx.logMode = 0;
    Xe_ExprIntFuncPtr f = Xe_ExprObject::GetIntFunc(name);
    EXPECT_NE(f, nullptr) << Narrow(Xe_WString(name));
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

std::string Txt(const Xe_Variant& v) { return Narrow(v.ToString()); }

} // namespace

TEST(BuiltinTable, SortedUnderTheLookupOrderAndComplete) {
    const _EXPR_INTFUNC_INFO* rows = Xe_ExprObject::GetIntFuncMap();
    int n = Xe_ExprObject::GetIntFuncCount();
    ASSERT_EQ(n, 96);
    // Sorting a copy with the member-table sort must change nothing.
    std::vector<_EXPR_INTFUNC_INFO> copy(rows, rows + n);
    SortIntFuncMap(copy.data(), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(Lower(copy[i].name), Lower(rows[i].name)) << i;
        EXPECT_NE(Xe_ExprObject::GetIntFunc(rows[i].name), nullptr);
        EXPECT_EQ(FindIntFuncIdx(rows, n, rows[i].name), i);
    }
    EXPECT_NE(Xe_ExprObject::GetIntFunc(u"LEFT"), nullptr);
    EXPECT_EQ(Xe_ExprObject::GetIntFunc(u"lefts"), nullptr);
    EXPECT_EQ(Xe_ExprObject::GetIntFunc(u"bound"), Xe_ExprObject::GetIntFunc(u"length"));
    EXPECT_EQ(Xe_ExprObject::GetIntFunc(u"parseFloat"), Xe_ExprObject::GetIntFunc(u"toNumber"));
}

TEST(BuiltinTable, FunctionsNotAvailableAnswerTheUnknownFunctionError) {
    EXPECT_EQ(Invoke(u"split2", {S(u"a,b"), S(u","), S(u";")}).rc, XE_ERR_SCRIPT_FUNCTION);
}

TEST(BuiltinTable, CalledByTheEvaluatorInCallAndMemberForm) {
    TestContext ctx;
    Xe_Variant r;
    Xe_Expr e1(u"Left(\"abcdef\", 2) + toupper(\"x\")");
    Xe_WString err;
    ASSERT_EQ(e1.Parse(err), 0);
    ASSERT_EQ(e1.ExecExpr(&ctx, r), 0);
    EXPECT_EQ(Txt(r), "abX");
    Xe_Expr e2(u"Eval(\"1 + 2\") * 2");
    ASSERT_EQ(e2.Parse(err), 0);
    ASSERT_EQ(e2.ExecExpr(&ctx, r), 0);
    EXPECT_EQ(r.ToInteger(), 6);
}

// ---- conversions, choice and strings: name, arguments, type and text expected
struct TextCase {
    const char16_t* name;
    std::vector<Xe_Variant> args;
    unsigned short type;
    const char* text;
};

class BuiltinText : public ::testing::TestWithParam<TextCase> {};

TEST_P(BuiltinText, GivesTypeAndText) {
    const TextCase& c = GetParam();
    Call r = Invoke(c.name, c.args);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.result.vt, c.type);
    EXPECT_EQ(Txt(r.result), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, BuiltinText,
    ::testing::Values(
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
        TextCase{u"toUpper", {S(u"aB-z\u00e9")}, XE_VAR_STRING, "AB-Z\xe9"},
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
        TextCase{u"urlDecode", {S(u"a%20b")}, XE_VAR_STRING, "a b"}));

// ---- character classes
struct ClassCase {
    const char16_t* name;
    Xe_Variant arg;
    LONG expected;
};
class BuiltinClass : public ::testing::TestWithParam<ClassCase> {};
TEST_P(BuiltinClass, TestsEveryCodeUnit) {
    Call r = Invoke(GetParam().name, {GetParam().arg});
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.result.vt, XE_VAR_INTEGER);
    EXPECT_EQ(r.result.ToInteger(), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Classes, BuiltinClass,
    ::testing::Values(ClassCase{u"isdigit", S(u""), 0}, ClassCase{u"isdigit", I(57), 1},
                      ClassCase{u"isdigit", S(u"123"), 1}, ClassCase{u"isdigit", S(u"12a"), 0},
                      ClassCase{u"isdigit", D(57), 0}, ClassCase{u"isalpha", S(u"aZ"), 1},
                      ClassCase{u"isalnum", S(u"a1"), 1}, ClassCase{u"isalnum", S(u"a_"), 0},
                      ClassCase{u"islower", S(u"ab"), 1}, ClassCase{u"isupper", S(u"Ab"), 0},
                      ClassCase{u"isspace", S(u" \t\r\n"), 1}, ClassCase{u"isspace", I(65), 0},
                      ClassCase{u"isalpha", S(u"\u00e9"), 0}));

TEST(BuiltinClass, WrongArgumentCountFails) {
    Call r = Invoke(u"isdigit", {I(1), I(2)});
    EXPECT_EQ(r.rc, (LONG)0x83b01008);
    EXPECT_EQ(r.result.vt, XE_VAR_NULL);
    EXPECT_EQ(Invoke(u"isinf", {}).rc, (LONG)0x83b01008);
}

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
    EXPECT_NEAR(r.result.ToDouble(), c.expected, 1e-9 * (1 + std::fabs(c.expected)));
}
INSTANTIATE_TEST_SUITE_P(
    Numbers, BuiltinNumber,
    ::testing::Values(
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
        NumCase{u"isinf", {D(1e308)}, XE_VAR_INTEGER, 0}));

TEST(BuiltinNumber, StripNumOfTheEmptyTextAndOfOtherTypes) {
    Call r = Invoke(u"stripNum", {S(u"")});
    EXPECT_EQ(r.result.vt, XE_VAR_STRING);
    EXPECT_EQ(Txt(r.result), "");
    EXPECT_EQ(Invoke(u"stripNum", {Xe_Variant(Xe_VariantList())}).result.vt, XE_VAR_NULL);
}

TEST(BuiltinNumber, TruncateOfNegativeInfinityFails) {
    Call r = Invoke(u"truncate", {D(-INFINITY)});
    EXPECT_EQ(r.rc, (LONG)0x83b01025);
    EXPECT_EQ(r.result.vt, XE_VAR_NULL);
    Call p = Invoke(u"truncate", {D(INFINITY)});
    EXPECT_EQ(p.rc, 0);
    EXPECT_TRUE(std::isinf(p.result.ToDouble()));
}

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
    Call r = Invoke(u"random", {I(5), I(4)});
    EXPECT_EQ(r.rc, (LONG)0x83b01008);
    EXPECT_EQ(r.result.vt, XE_VAR_NULL);
    EXPECT_EQ(Invoke(u"random", {I(65537)}).rc, (LONG)0x83b01008);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BuiltinText,
    ::testing::Values(
        TextCase{u"NumFormat", {D(1234567.891), I(2)}, XE_VAR_STRING, "1,234,567.89"},
        TextCase{u"NumFormat", {D(-0.001), I(2)}, XE_VAR_STRING, "0.00"},
        TextCase{u"NumFormat", {D(1234.5), I(-1)}, XE_VAR_STRING, "1,234.5"},
        TextCase{u"NumFormat", {}, XE_VAR_STRING, "0"},
        TextCase{u"ExponentFormat", {D(1234.5)}, XE_VAR_STRING, "1.2345000e+03"},
        TextCase{u"ExponentFormat", {D(1234.5), I(0)}, XE_VAR_STRING, "1.2345000e+03"},
        TextCase{u"ExponentFormat", {D(1234.5), I(2)}, XE_VAR_STRING, "1.23e+03"},
        TextCase{u"ExponentFormat", {}, XE_VAR_STRING, "0"}));

// ---- dates and the lunar calendar
INSTANTIATE_TEST_SUITE_P(
    Dates, BuiltinText,
    ::testing::Values(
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
        TextCase{u"solar2lunarEx", {S(u"19210208")}, XE_VAR_ARRAY, "[19210101,0]"},
        TextCase{u"lunar2solar", {S(u"19210101")}, XE_VAR_STRING, "19210208"}));

TEST(BuiltinDate, WorkDateOfAnInvalidDateFails) {
    Call r = Invoke(u"WorkDate", {S(u"2024031")});
    EXPECT_EQ(r.rc, (LONG)0x83b01008);
    EXPECT_EQ(r.result.vt, XE_VAR_STRING);
    EXPECT_EQ(Invoke(u"WorkDate", {S(u"20240230")}).rc, (LONG)0x83b01008);
}

TEST(BuiltinLunar, LeapMonthsAndCalendarBounds) {
    // 2023 has a leap second month: lunar 2023-02-01 (leap) fell on 2023-03-22.
    Call ex = Invoke(u"solar2lunarEx", {S(u"20230322")});
    ASSERT_EQ(ex.rc, 0);
    ASSERT_EQ(ex.result.vt, XE_VAR_ARRAY);
    EXPECT_EQ(Txt(*ex.result.GetConstArray()->GetItem(0)), "20230201");
    EXPECT_EQ(ex.result.GetConstArray()->GetItem(1)->ToInteger(), 1);
    EXPECT_EQ(Txt(Invoke(u"lunar2solar", {S(u"20230201"), S(u"TRUE")}).result), "20230322");
    EXPECT_EQ(Txt(Invoke(u"lunar2solarEx", {S(u"20230201"), S(u"1")}).result), "20230322");
    EXPECT_EQ(Txt(Invoke(u"lunar2solar", {S(u"20230201")}).result), "20230220");
    // A leap flag for a year without that leap month is ignored.
    EXPECT_EQ(Txt(Invoke(u"lunar2solar", {S(u"20240101"), S(u"true")}).result),
              Txt(Invoke(u"lunar2solar", {S(u"20240101")}).result));

    Call before = Invoke(u"solar2lunar", {S(u"19201231")});
    EXPECT_EQ(before.rc, -1);
    EXPECT_EQ(before.result.vt, XE_VAR_NULL);
    EXPECT_EQ(Invoke(u"solar2lunar", {S(u"20491231")}).rc, 0);
    EXPECT_EQ(Invoke(u"solar2lunar", {S(u"20500101")}).rc, -1);
    EXPECT_EQ(Invoke(u"lunar2solar", {S(u"20500101")}).rc, -1);
    EXPECT_EQ(Invoke(u"lunar2solar", {S(u"19201301")}).rc, -1);
    EXPECT_EQ(Invoke(u"solar2lunar", {S(u"20230230")}).rc, -1);
}

TEST(BuiltinConversion, CurrencyAndDateValues) {
    Call c = Invoke(u"currency", {D(12.5)});
    EXPECT_EQ(c.result.vt, XE_VAR_CURRENCY);
    EXPECT_NEAR(c.result.ToDouble(), 12.5, 1e-9);
    EXPECT_EQ(Invoke(u"currency", {}).result.vt, XE_VAR_CURRENCY);
    EXPECT_NEAR(Invoke(u"currency", {S(u"3.25")}).result.ToDouble(), 3.25, 1e-9);
    EXPECT_EQ(Invoke(u"currency", {c.result}).result.vt, XE_VAR_CURRENCY);
    EXPECT_EQ(Invoke(u"parseCurrency", {I(7)}).result.vt, XE_VAR_CURRENCY);
    EXPECT_EQ(Invoke(u"parseCurrency", {}).result.vt, XE_VAR_DECIMAL);
    EXPECT_EQ(Invoke(u"parseDateTime", {D(45000)}).result.vt, XE_VAR_DATE);
    EXPECT_EQ(Invoke(u"parseDateTime", {}).result.vt, XE_VAR_DECIMAL);
}
