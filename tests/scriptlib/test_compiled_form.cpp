// The compiled form against its first and later runs: every operator and every
// statement kind run once in a fresh engine and again with the same compiled code
// and its lookups kept, giving the same values, result codes and reports; and
// names that appear between two runs (a variable declared, a dataset column added)
// seen by the second.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_Script.h"
#include "XeClassLib/Xe_VarOperators.h"
#include "dataset_fixtures.h"
#include "script_doubles.h"

namespace {

using xetest::Narrow;
using xetest::TestContext;

struct Outcome {
    LONG rc = 0;
    std::string value; // type code, ":" and text
    std::string reports;
};

std::string Shown(const Xe_Variant& v) { return std::to_string(v.vt) + ":" + Narrow(v.ToString()); }

std::string TakeReports(TestContext& host) {
    std::string out;
    for (LONG code : host.reports) {
        char text[16];
        std::snprintf(text, sizeof text, "%08x;", (unsigned)code);
        out += text;
    }
    host.reports.clear();
    host.reportArgs.clear();
    return out;
}

// ---------------------------------------------------------------- expressions

struct ExprCase {
    const char16_t* text;
    const char* value;
    LONG rc;
    const char* reports;
};

// A host holding i = 4, d = 2.5, s = "abc", arr = [1, "two"], big = 2147483647.
class CompiledExpr : public ::testing::TestWithParam<ExprCase> {
protected:
    TestContext host;
    void SetUp() override {
        host.Set(u"i", Xe_Variant((LONG)4));
        host.Set(u"d", Xe_Variant(2.5));
        host.Set(u"s", Xe_Variant(u"abc"));
        host.Set(u"big", Xe_Variant((LONG)2147483647));
        Xe_VariantList items;
        items.Add(Xe_Variant((LONG)1));
        items.Add(Xe_Variant(u"two"));
        host.Set(u"arr", Xe_Variant(items));
    }
    Outcome Eval(Xe_Expr& e) {
        Xe_Variant v;
        Outcome o;
        o.rc = e.ExecExpr(&host, v);
        o.value = Shown(v);
        o.reports = TakeReports(host);
        return o;
    }
};

TEST_P(CompiledExpr, FreshAndWarmAgree) {
    const ExprCase& c = GetParam();
    Xe_Expr e(c.text);
    const Outcome fresh = Eval(e);
    EXPECT_EQ(fresh.rc, c.rc);
    EXPECT_EQ(fresh.value, c.value);
    EXPECT_EQ(fresh.reports, c.reports);
    const Outcome warm = Eval(e);
    EXPECT_EQ(warm.rc, c.rc);
    EXPECT_EQ(warm.value, c.value);
    // A text that does not compile is reported when it fails to compile only.
    EXPECT_EQ(warm.reports, c.rc == -1 ? "" : c.reports);
}

const ExprCase kExprCases[] = {
    {u"i + 3 * 2", "3:10", 0, ""},
    {u"(i + 3) * 2", "3:14", 0, ""},
    {u"10 - i - 3", "3:3", 0, ""},
    {u"i / 8", "5:0.5", 0, ""},
    // ops over many blocks of the list
    {u"1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16 + (17 * (i - 3))", "3:153", 0, ""},
    {u"i % 3", "3:1", 0, ""},
    {u"i % 0", "0:", 0, ""},
    {u"big + 1", "3:-2147483648", 0, ""},
    {u"i * d", "5:10", 0, ""},
    {u"s + i", "8:abc4", 0, ""},
    {u"-i", "3:-4", 0, ""},
    {u"+i", "3:4", 0, ""},
    {u"!i", "3:0", 0, ""},
    {u"i == 4", "3:1", 0, ""},
    {u"i = 5", "3:0", 0, ""},
    {u"i <> 4", "3:0", 0, ""},
    {u"i != 5", "3:1", 0, ""},
    {u"i < 5 and i <= 4", "3:1", 0, ""},
    {u"i > 4 or i >= 4", "3:1", 0, ""},
    {u"s == 'abc' && d > 2", "3:1", 0, ""},
    {u"0 || 0", "3:0", 0, ""},
    {u"i == 0 and nothing", "3:0", 0, ""},  // the right side is never read
    {u"i > 0 or nothing", "3:1", 0, ""},
    {u"i > 0 and nothing", "0:", XE_ERR_SCRIPT_VARIABLE, "83b03110;"},
    {u"'12' * 2", "3:24", 0, ""},
    {u"null == null", "3:1", 0, ""},
    {u"true + 1.5", "5:2.5", 0, ""},
    {u"s[1]", "8:b", 0, ""},
    {u"arr[1] + '!'", "8:two!", 0, ""},
    {u"s.length", "3:3", 0, ""},
    {u"length(s) * 2", "3:6", 0, ""},
    {u"Left(s, 2) == 'ab'", "3:1", 0, ""},
    {u"abs(-i) + abs(i - 10)", "3:10", 0, ""},
    {u"[1, i + 1, 'x']", "8192:[1,5,x]", 0, ""},
    {u"nothing + 1", "0:", XE_ERR_SCRIPT_VARIABLE, "83b03110;"},
    // a call name nothing answers (and no container to ask) leaves a group
    {u"nofunc(1) + 1", "3:2", 0, ""},
    {u"i * * 2", "0:", -1, "83b03210;"},
    {u"(1, -2)", "3:-1", 0, ""},
    {u"1 2", "3:2", 0, ""},
};
INSTANTIATE_TEST_SUITE_P(Table, CompiledExpr, ::testing::ValuesIn(kExprCases));

// Steps change the variables they name: each run starts from the same values.
TEST_F(CompiledExpr, StepsRunAgainFromTheSameValues) {
    Xe_Expr e(u"i++ + ++i");
    for (int run = 0; run < 2; ++run) {
        host.Set(u"i", Xe_Variant((LONG)1));
        const Outcome o = Eval(e);
        EXPECT_EQ(o.value, "3:4") << run;
        EXPECT_EQ(host.Get(u"i").ToInteger(), 3) << run;
    }
}

// Brackets nested deeper than the registers an expression needs (an index or a
// ref() at the bottom reads through entries, a level per bracket): every level
// keeps its own callee however deep, fresh and warm, giving what the bare
// operand gives.
TEST_F(CompiledExpr, DeepBracketsAroundAnEntryReadRun) {
    for (const char16_t* inner : {u"arr[1]", u"ref(s)", u"length(s)", u"ref(5)"}) {
        Xe_Expr bare(inner);
        const Outcome want = Eval(bare);
        for (int depth : {20, 23, 24, 25, 26, 27, 28, 29, 33, 40, 60}) {
            const std::u16string text = std::u16string(depth, u'(') + inner + std::u16string(depth, u')');
            Xe_Expr e(text.c_str());
            for (int run = 0; run < 2; ++run) {
                const Outcome o = Eval(e);
                EXPECT_EQ(o.rc, want.rc) << Narrow(Xe_WString(inner)) << " " << depth << " run " << run;
                EXPECT_EQ(o.value, want.value) << Narrow(Xe_WString(inner)) << " " << depth << " run " << run;
            }
        }
    }
}

// ---------------------------------------------------------------- statements

struct ScriptCase {
    const char16_t* body; // of main()
    const char* value;
    LONG rc;
    const char* reports;
};

// A host as the form runtime is one: the script's globals before its own names.
class Host : public TestContext {
public:
    Xe_Script* script = nullptr;
    LONG SetCtxVar(const Xe_WString& name, const Xe_Variant& value, int create) override {
        if (script)
            if (Xe_Variable* g = script->GetVariable(name)) {
                g->GetVar().Set(value);
                return 0;
            }
        return TestContext::SetCtxVar(name, value, create);
    }
};

class CompiledScript : public ::testing::TestWithParam<ScriptCase> {
protected:
    Host host;
    Xe_Script script;
    void SetUp() override {
        script.SetExternalContext(&host);
        host.script = &script;
    }
    Outcome Run() {
        Xe_Variant v;
        Outcome o;
        o.rc = script.ExecFunc(u"main", nullptr, v);
        o.value = Shown(v);
        o.reports = TakeReports(host);
        return o;
    }
};

TEST_P(CompiledScript, FreshAndWarmAgree) {
    const ScriptCase& c = GetParam();
    std::u16string text =
        u"var g = 1;\n"
        u"function add(a, b) { return a + b; }\n"
        u"function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
        u"function bump(x) { x = x + 1; }\n"
        u"function main() {\n";
    text += c.body;
    text += u"\n}\n";
    Xe_WStrList errors;
    ASSERT_EQ(script.Parse(u"t", text.c_str(), nullptr, &errors), 0);
    ASSERT_EQ(errors.Count(), 0) << Narrow(Xe_ScriptUtil::GetSyntexError(&errors));
    for (int run = 0; run < 2; ++run) {
        script.SetVarValue(u"g", Xe_Variant((LONG)1));
        const Outcome o = Run();
        EXPECT_EQ(o.rc, c.rc) << run;
        EXPECT_EQ(o.value, c.value) << run;
        EXPECT_EQ(o.reports, c.reports) << run;
    }
}

const ScriptCase kScriptCases[] = {
    {u"var x = 2, y; return x;", "3:2", 0, ""},
    {u"var a[3]; a[1] = 5; return a;", "8192:[,5,]", 0, ""},
    {u"var x = 1; x++; x++; x--; return x;", "3:2", 0, ""},
    {u"var x = 1.5; x++; return x;", "3:2", 0, ""},
    {u"x = 3; return x;", "3:3", 0, ""},
    {u"var x = 10; x += 2; x -= 1; x *= 3; x /= 11; return x;", "5:3", 0, ""},
    {u"var x = 10; x %= 4; return x;", "3:2", 0, ""},
    {u"var s = 'a'; for (var i = 0; i < 3; i++) s = s + i; return s;", "8:a012", 0, ""},
    // a text growing by itself: a text it shares stays, a tail of no text adds as + adds
    {u"var s = 'ab'; s = s + 5 * 2; var t = s; s = s + s; s = s + (s + 'c'); return t + '|' + s;",
     "8:ab10|ab10ab10ab10ab10c", 0, ""},
    {u"var s = 'ab'; s = s + nothing; return s;", "0:", 0, "83b03110;"},
    {u"var v = 'a'; bump(ref(v)); var w = 5; w = w + 'x'; return v + w;", "8:a15x", 0, ""},
    {u"add(2, 3); return add(2, 3) * 2;", "3:10", 0, ""},
    {u"g = add(g, 4); return g;", "3:5", 0, ""},
    {u"var a[2]; a[0] = 1; a[0] += 4; return a[0];", "3:5", 0, ""},
    // a return ends the call with 0 whatever its value's evaluation gave
    {u"{ var x = 1; } return x;", "0:", 0, "83b03110;"},
    {u"var s = 0; for (var i = 0; i < 5; i++) { if (i == 1) continue; if (i == 4) break; s += i; }"
     u" return s + i;", "3:9", 0, ""},
    {u"var n = 0; while (1) { n++; if (n >= 3) break; } return n;", "3:3", 0, ""},
    {u"var n = 0; while (n < 4) n += 3; return n;", "3:6", 0, ""},
    {u"var x = 7; if (x < 5) return 'small'; else if (x < 10) return 'medium'; else return 'big';",
     "8:medium", 0, ""},
    {u"var a = 0; switch (2) { case 1: a = 1; case 2: a = 2; case 3: a = 3; break; default: a = 4; }"
     u" return a;", "3:3", 0, ""},
    {u"var a = 0; switch (9) { default: a = 0; case 1: a = 1; } return a;", "3:1", 0, ""},
    {u"var a = 0; switch ('x') { case 'x': a = 5; } return a;", "3:5", 0, ""},
    // cases matched as the comparison operator matches: a numeric text, a decimal,
    // a negative integer; a text that is no number matches no integer
    {u"var a = 0; switch ('2') { case 1: a = 1; break; case 2: a = 2; } return a;", "3:2", 0, ""},
    {u"var a = 0; switch (2.0) { case 1: a = 1; break; case 2: a = 2; } return a;", "3:2", 0, ""},
    {u"var a = 0; switch (-1 * 3) { case 3: a = 1; break; case -3: a = 2; } return a;", "3:2", 0, ""},
    {u"var a = 0; switch ('q') { case 0: a = 1; break; default: a = 9; } return a;", "3:9", 0, ""},
    {u"return fib(12);", "3:144", 0, ""},
    {u"var v = 1; bump(ref(v)); bump(v); return v;", "3:2", 0, ""},
    {u"return;", "0:", 0, ""},
    {u"if (1) { y = 1; } return y;", "0:", 0, "83b03110;"},
    {u"q += 1; return 5;", "0:", XE_ERR_SCRIPT_VARIABLE, "83b03110;"},
    {u"var x = nothing; return 2;", "3:2", 0, "83b03110;"},
};
INSTANTIATE_TEST_SUITE_P(Table, CompiledScript, ::testing::ValuesIn(kScriptCases));

// A call of a name nothing answers is a group, whose code is first compiled in the
// innermost call and then taken by every caller whose frame began before that code
// existed, with more registers than the rest of the function takes.
TEST_F(CompiledScript, CodeCompiledInADeeperCallRunsInTheCallersFrames) {
    ASSERT_EQ(script.Parse(u"t",
                           u"function deep(n) {\n"
                           u"  var s = 0;\n"
                           u"  if (n > 0) s = deep(n - 1);\n"
                           u"  return s + nofunc(n * (n + (n * (n + 1))));\n"
                           u"}\n"
                           u"function main() { return deep(3); }",
                           nullptr, nullptr),
              0);
    for (int run = 0; run < 2; ++run) {
        const Outcome o = Run();
        EXPECT_EQ(o.rc, 0) << run;
        // n * (n + n * (n + 1)) over 0..3: 0 + 3 + 16 + 45
        EXPECT_EQ(o.value, "3:64") << run;
        EXPECT_EQ(o.reports, "") << run;
    }
}

// Numbers met in locals take a shorter road than the value operators; every pair of
// integers, decimals (a tiny divisor, values within the decimal tolerance) and the
// kinds beside them, an integer with a decimal among them, must give what the
// operators give, by operator and by compound assignment.
TEST_F(CompiledScript, LocalNumbersGiveWhatTheValueOperatorsGive) {
    struct Op {
        const char16_t* token;
        void (*apply)(const Xe_Variant&, const Xe_Variant&, Xe_Variant&);
    };
    const Op ops[] = {
        {u"+", [](const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& r) { Var_Add(a, b, r); }},
        {u"-", [](const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& r) { Var_Sub(a, b, r); }},
        {u"*", [](const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& r) { Var_Mul(a, b, r); }},
        {u"/", [](const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& r) { Var_Div(a, b, r); }},
        {u"==", [](const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& r) { r = (LONG)Var_Cmp(a, b, XE_VAROP_EQ); }},
        {u"!=", [](const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& r) { r = (LONG)!Var_Cmp(a, b, XE_VAROP_EQ); }},
        {u">", [](const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& r) { r = (LONG)Var_Cmp(a, b, XE_VAROP_GT); }},
        {u">=", [](const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& r) { r = (LONG)Var_Cmp(a, b, XE_VAROP_GE); }},
        {u"<", [](const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& r) { r = (LONG)Var_Cmp(a, b, XE_VAROP_LT); }},
        {u"<=", [](const Xe_Variant& a, const Xe_Variant& b, Xe_Variant& r) { r = (LONG)Var_Cmp(a, b, XE_VAROP_LE); }},
    };
    const Xe_Variant values[] = {
        Xe_Variant((LONG)0), Xe_Variant((LONG)7), Xe_Variant((LONG)-3), Xe_Variant((LONG)2147483647),
        Xe_Variant(0.0),     Xe_Variant(2.5),     Xe_Variant(-0.1),     Xe_Variant(1e-16),
        Xe_Variant(2.5 + 1e-13), Xe_Variant(1e300), Xe_Variant(u"2.5"), Xe_Variant(),
        // Against the integer 7: equal within the decimal tolerance but not within
        // the tolerance of numbers of two types, and equal within both.
        Xe_Variant(7 + 1e-11), Xe_Variant(7 - 1e-13), Xe_Variant(2147483647.0),
    };
    std::u16string text;
    for (size_t k = 0; k < std::size(ops); ++k) {
        const std::u16string n = std::u16string(u"f") + (char16_t)(u'a' + k);
        text += u"function " + n + u"(a, b) { return a " + ops[k].token + u" b; }\n";
        if (k < 4)
            text += u"function " + n + u"c(a, b) { a " + ops[k].token + u"= b; return a; }\n";
    }
    ASSERT_EQ(script.Parse(u"t", text.c_str(), nullptr, nullptr), 0);
    auto same = [](const Xe_Variant& x, const Xe_Variant& y) {
        if (x.vt != y.vt) return false;
        if (x.vt == XE_VAR_DECIMAL) return x.ToDouble() == y.ToDouble();
        return Narrow(x.ToString()) == Narrow(y.ToString());
    };
    for (size_t k = 0; k < std::size(ops); ++k)
        for (const Xe_Variant& a : values)
            for (const Xe_Variant& b : values) {
                Xe_Variant want;
                ops[k].apply(a, b, want);
                const std::u16string n = std::u16string(u"f") + (char16_t)(u'a' + k);
                for (int compound = 0; compound < (k < 4 ? 2 : 1); ++compound)
                    for (int run = 0; run < 2; ++run) {
                        Xe_VariantList args;
                        args.Add(a);
                        args.Add(b);
                        Xe_Variant got;
                        const std::u16string name = compound ? n + u"c" : n;
                        ASSERT_EQ(script.ExecFunc(name.c_str(), &args, got), 0);
                        EXPECT_TRUE(same(got, want))
                            << Shown(a) << " " << Narrow(ops[k].token) << (compound ? "=" : "") << " "
                            << Shown(b) << ": " << Shown(got) << ", operators " << Shown(want);
                    }
            }
}

// The same in a function's frame, whose callees sit between its slots and its
// registers.
TEST_F(CompiledScript, DeepBracketsAroundAnEntryReadRun) {
    std::u16string text;
    const int depths[] = {20, 25, 26, 27, 28, 29, 40, 60};
    for (size_t k = 0; k < std::size(depths); ++k)
        text += u"function f" + std::u16string(1, (char16_t)(u'a' + k)) +
                u"() { var t[2]; t[1] = \"abc\"; return length(" + std::u16string(depths[k], u'(') +
                u"t[1]" + std::u16string(depths[k], u')') + u") + 1; }\n";
    ASSERT_EQ(script.Parse(u"t", text.c_str(), nullptr, nullptr), 0);
    for (size_t k = 0; k < std::size(depths); ++k)
        for (int run = 0; run < 2; ++run) {
            const std::u16string name = u"f" + std::u16string(1, (char16_t)(u'a' + k));
            Xe_Variant got;
            ASSERT_EQ(script.ExecFunc(name.c_str(), nullptr, got), 0) << depths[k];
            EXPECT_EQ(got.ToInteger(), 4) << depths[k] << " run " << run;
        }
}

// ---------------------------------------------------------------- names appearing between runs

TEST_F(CompiledScript, AGlobalDeclaredBetweenTwoCallsIsSeen) {
    ASSERT_EQ(script.Parse(u"t", u"function f() { return v + 1; }", nullptr, nullptr), 0);
    Xe_Variant r;
    EXPECT_EQ(script.ExecFunc(u"f", nullptr, r), 0);
    EXPECT_EQ(Shown(r), "0:");
    EXPECT_EQ(TakeReports(host), "83b03110;");
    script.AddVarValue(u"v", Xe_Variant((LONG)5));
    EXPECT_EQ(script.ExecFunc(u"f", nullptr, r), 0);
    EXPECT_EQ(Shown(r), "3:6");
    // and a host name of the same spelling no longer counts once the global is there
    host.Set(u"v", Xe_Variant((LONG)100));
    EXPECT_EQ(script.ExecFunc(u"f", nullptr, r), 0);
    EXPECT_EQ(Shown(r), "3:6");
}

TEST_F(CompiledScript, ALocalDeclaredBetweenTwoRunsHidesTheOuterName) {
    host.Set(u"x", Xe_Variant((LONG)1));
    Xe_ScriptContext function(&script, &script);
    function.MarkPlainScope();
    Xe_ScriptContext block(&function, &script);
    block.MarkPlainScope();
    Xe_Expr e(u"x * 10 + 1");
    Xe_Variant v;
    EXPECT_EQ(e.ExecExpr(&block, v), 0);
    EXPECT_EQ(Shown(v), "3:11");
    function.AddCtxVar(u"x", Xe_Variant((LONG)2));
    EXPECT_EQ(e.ExecExpr(&block, v), 0);
    EXPECT_EQ(Shown(v), "3:21");
    block.AddCtxVar(u"x", Xe_Variant((LONG)3));
    EXPECT_EQ(e.ExecExpr(&block, v), 0);
    EXPECT_EQ(Shown(v), "3:31");
}

TEST_F(CompiledScript, AColumnAddedBetweenTwoRowEvaluationsIsSeen) {
    Xe_Dataset table;
    table.AddColumn(u"amount", XE_COL_INT, 4, 1);
    const int row = table.AppendRow(0);
    Xe_Variant cell((LONG)7);
    table.UpdateColumn(row, table.GetColIndex(u"amount"), &cell);
    host.Set(u"rate", Xe_Variant((LONG)2));
    Xe_DatasetCtx ctx(&host, nullptr, &table, nullptr, nullptr);
    ctx.SetCurRow(row, 0, row);
    Xe_Expr e(u"amount * rate");
    Xe_Variant v;
    EXPECT_EQ(e.ExecExpr(&ctx, v), 0);
    EXPECT_EQ(Shown(v), "3:14");
    // a column of the host's name now answers for it
    table.AddColumn(u"rate", XE_COL_INT, 4, 1);
    Xe_Variant three((LONG)3);
    table.UpdateColumn(row, table.GetColIndex(u"rate"), &three);
    EXPECT_EQ(e.ExecExpr(&ctx, v), 0);
    EXPECT_EQ(Shown(v), "3:21");
}

// ---------------------------------------------------------------- row expressions

// Rows of amount and name read through the dataset-row context: a column as
// either operand, alone, as an argument, beside a row word and through curdata,
// on every row, fresh and warm.
struct RowCase {
    const char16_t* text;
    const char* values[3]; // on rows 0, 1 and 2
};

class RowExpr : public ::testing::TestWithParam<RowCase> {
protected:
    TestContext host;
    Xe_Dataset table;
    void SetUp() override {
        table.AddColumn(u"amount", XE_COL_INT, 4, 1);
        table.AddColumn(u"name", XE_COL_STRING, 8, 1);
        const char16_t* names[] = {u"x", u"yz", u"xq"};
        for (int k = 0; k < 3; ++k) {
            const int row = table.AppendRow(0);
            Xe_Variant amount((LONG)(7 + 50 * k));
            table.UpdateColumn(row, 0, &amount);
            Xe_Variant name(names[k]);
            table.UpdateColumn(row, 1, &name);
        }
        host.Set(u"rate", Xe_Variant((LONG)2));
    }
};

TEST_P(RowExpr, EveryRowFreshAndWarm) {
    const RowCase& c = GetParam();
    Xe_DatasetCtx ctx(&host, nullptr, &table, nullptr, nullptr);
    Xe_Expr e(c.text);
    for (int pass = 0; pass < 2; ++pass)
        for (int row = 0; row < 3; ++row) {
            ctx.SetCurRow(row, 0, row);
            Xe_Variant v;
            EXPECT_EQ(e.ExecExpr(&ctx, v), 0) << row;
            EXPECT_EQ(Shown(v), c.values[row]) << "row " << row << " pass " << pass;
            EXPECT_EQ(TakeReports(host), "");
        }
}

const RowCase kRowCases[] = {
    {u"amount", {"3:7", "3:57", "3:107"}},
    {u"amount * rate + 1", {"3:15", "3:115", "3:215"}},
    {u"100 - amount", {"3:93", "3:43", "3:-7"}},
    {u"(amount > 50) + (50 < amount)", {"3:0", "3:2", "3:2"}},
    {u"name == 'x' or amount > 100", {"3:1", "3:0", "3:1"}},
    {u"Left(name, 1) + amount", {"8:x7", "8:y57", "8:x107"}},
    // a column indexed names that row's cell
    {u"name[1]", {"8:yz", "8:yz", "8:yz"}},
    {u"RowIdx * 1000 + amount", {"3:7", "3:1057", "3:2107"}},
    {u"curdata.amount + amount", {"3:14", "3:114", "3:214"}},
};
INSTANTIATE_TEST_SUITE_P(Table, RowExpr, ::testing::ValuesIn(kRowCases));

// A constant column of a host's name answers for it from the next evaluation on.
TEST_F(RowExpr, AConstantColumnAddedBetweenTwoEvaluationsIsSeen) {
    Xe_DatasetCtx ctx(&host, nullptr, &table, nullptr, nullptr);
    ctx.SetCurRow(1, 0, 1);
    Xe_Expr e(u"amount * rate");
    Xe_Variant v;
    EXPECT_EQ(e.ExecExpr(&ctx, v), 0);
    EXPECT_EQ(Shown(v), "3:114");
    table.AddConstColumn(u"rate", Xe_Variant((LONG)3));
    EXPECT_EQ(e.ExecExpr(&ctx, v), 0);
    EXPECT_EQ(Shown(v), "3:171");
}

// A row's cell that an operator reads in place gives what its copy gives: each
// expression over a column equals the same expression over a host variable
// holding that column's copy, on every position of a plain, a filtered and a
// grouped dataset (subtotal positions included) and on original rows.
TEST(RowCells, ReadInPlaceAsTheirCopiesAre) {
    xetest::GroupedFixture grouped;
    xetest::FilteredFixture filtered;
    Xe_Dataset plain;
    xetest::FillSales(plain);
    Xe_Dataset edited;
    xetest::FillSales(edited);
    edited.SetUpdate(1);
    edited.SetColumn(0, u"amount", (LONG)11);
    edited.SetColumn(0, u"name", Xe_WString(u"edited"));
    const struct {
        const char* label;
        Xe_Dataset* d;
        int original;
    } shapes[] = {{"plain", &plain, 0},
                  {"filtered", &filtered.d, 0},
                  {"grouped", &grouped.d, 0},
                  {"edited", &edited, 0},
                  {"original", &edited, 1}};
    const char* forms[] = {"@ * 2",         "2 * @",       "@ + @",        "@ - 1",
                           "@ / 4",         "@ == 'apple'", "'date' == @", "@ > 15 and @ < 45",
                           "@ == null",     "@ + 'x'",      "@ % 3"};
    const char* columns[] = {"amount", "price", "name"};
    TestContext host;
    for (const auto& shape : shapes) {
        Xe_DatasetCtx ctx(nullptr, nullptr, shape.d, nullptr, nullptr);
        for (const char* column : columns) {
            for (const char* form : forms) {
                std::string cell, copy;
                for (const char* f = form; *f; ++f) {
                    cell += *f == '@' ? std::string(column) : std::string(1, *f);
                    copy += *f == '@' ? std::string("held") : std::string(1, *f);
                }
                Xe_Expr onCell(Xe_WString(std::u16string(cell.begin(), cell.end()).c_str()));
                Xe_Expr onCopy(Xe_WString(std::u16string(copy.begin(), copy.end()).c_str()));
                Xe_Expr read(Xe_WString(std::u16string(column, column + strlen(column)).c_str()));
                for (int pass = 0; pass < 2; ++pass) {
                    for (int p = 0; p < shape.d->GetRowCount(); ++p) {
                        ctx.SetCurRow(p, shape.original, p);
                        Xe_Variant held, want, got;
                        ASSERT_EQ(read.ExecExpr(&ctx, held), 0);
                        host.Set(u"held", held);
                        const LONG wantRc = onCopy.ExecExpr(&host, want);
                        const LONG gotRc = onCell.ExecExpr(&ctx, got);
                        EXPECT_EQ(Shown(got), Shown(want))
                            << shape.label << " " << cell << " at " << p << " pass " << pass;
                        EXPECT_EQ(gotRc, wantRc) << shape.label << " " << cell << " at " << p;
                    }
                }
            }
        }
    }
    // The subtotal positions read their sums, not a stored row's cell.
    Xe_DatasetCtx ctx(nullptr, nullptr, &grouped.d, nullptr, nullptr);
    Xe_Expr twice(u"amount * 2");
    ctx.SetCurRow(2, 0, 2);
    Xe_Variant v;
    ASSERT_EQ(twice.ExecExpr(&ctx, v), 0);
    EXPECT_EQ(Shown(v), "3:60");
}

} // namespace
