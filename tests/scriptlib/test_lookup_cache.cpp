// What a lookup kept for an op or a statement is used again only while a fresh
// lookup would find the same: each case changes what a name denotes between two
// evaluations of the same compiled expression or statement and compares with the
// answer of a never-evaluated copy (which looks everything up afresh).
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_Script.h"
#include "script_doubles.h"

namespace {

using xetest::Narrow;

std::string Eval(Xe_Expr& expr, Xe_ExprObject* ctx, LONG* rc = nullptr) {
    Xe_Variant v;
    LONG r = expr.ExecExpr(ctx, v);
    if (rc) *rc = r;
    return Narrow(v.ToString());
}

// The same text evaluated by a copy that has never run.
std::string Fresh(const Xe_Expr& expr, Xe_ExprObject* ctx, LONG* rc = nullptr) {
    Xe_Expr copy(expr.GetText());
    return Eval(copy, ctx, rc);
}

// A scope chain as the interpreter makes it: block, loop, function, script.
struct Scopes {
    Xe_Script script;
    Xe_ScriptContext function{&script, &script};
    Xe_ScriptContext loop{&function, &script};
    Xe_ScriptContext block{&loop, &script};
    Scopes() {
        function.MarkPlainScope();
        loop.MarkPlainScope();
        block.MarkPlainScope();
    }
};

TEST(LookupCache, ANameDeclaredInAnInnerScopeBetweenTwoEvaluations) {
    Scopes s;
    s.function.AddCtxVar(u"x", Xe_Variant((LONG)1));
    Xe_Expr expr(u"x * 10 + 2");
    Xe_Expr single(u"x");
    EXPECT_EQ(Eval(expr, &s.block), "12");
    EXPECT_EQ(Eval(single, &s.block), "1");

    // Between the function's x and the block: the loop's scope gets one.
    s.loop.AddCtxVar(u"x", Xe_Variant((LONG)3));
    EXPECT_EQ(Eval(expr, &s.block), Fresh(expr, &s.block));
    EXPECT_EQ(Eval(expr, &s.block), "32");
    EXPECT_EQ(Eval(single, &s.block), "3");

    // The starting scope itself.
    s.block.AddCtxVar(u"X", Xe_Variant((LONG)4));
    EXPECT_EQ(Eval(expr, &s.block), "42");
    EXPECT_EQ(Eval(single, &s.block), "4");

    // Gone again: the loop's, then the function's.
    s.block.GetVariables().Clear();
    EXPECT_EQ(Eval(expr, &s.block), "32");
    s.loop.GetVariables().Delete(s.loop.GetVariables().FindId(u"x"));
    EXPECT_EQ(Eval(expr, &s.block), Fresh(expr, &s.block));
    EXPECT_EQ(Eval(expr, &s.block), "12");

    // Another starting scope at the same depth finds its own.
    Xe_ScriptContext other(&s.loop, &s.script);
    other.MarkPlainScope();
    other.AddCtxVar(u"x", Xe_Variant((LONG)9));
    EXPECT_EQ(Eval(expr, &other), "92");
    EXPECT_EQ(Eval(expr, &s.block), "12");
}

TEST(LookupCache, AVariableWhoseItemMovedIsFoundWhereItIsNow) {
    Scopes s;
    s.function.AddCtxVar(u"m", Xe_Variant((LONG)5));
    Xe_Expr expr(u"m + 1");
    EXPECT_EQ(Eval(expr, &s.block), "6");
    // Names sorting before it move its item; a copy of the list shares the items
    // until one side writes.
    s.function.AddCtxVar(u"a", Xe_Variant((LONG)0));
    s.function.AddCtxVar(u"b", Xe_Variant((LONG)0));
    Xe_VariableList shared(s.function.GetVariables());
    s.function.SetCtxVar(u"m", Xe_Variant((LONG)7), 0);
    EXPECT_EQ(Eval(expr, &s.block), "8");
    EXPECT_EQ(Narrow(shared.Var(u"m").ToString()), "5");
}

TEST(LookupCache, StatementsSeeAVariableDeclaredBetweenTwoPasses) {
    Xe_Script script;
    Xe_WStrList errors;
    // The first pass reads the function's x and y; each pass then declares them in
    // the loop's scope, which the next pass reads (x by an expression, y by a
    // compound assignment and a step, s by a text appended to itself).
    ASSERT_EQ(script.Parse(u"t",
                           u"function main() {\n"
                           u"  var x = 1, y = 10, s = 'a', r = 0;\n"
                           u"  for (var i = 0; i < 3; i++) {\n"
                           u"    r = r * 10 + x; y += 1; y++; s = s + 'b';\n"
                           u"    var x = i + 5; var y = 100 * (i + 1); var s = 'c';\n"
                           u"  }\n"
                           u"  return r + ':' + x + ':' + y + ':' + s;\n"
                           u"}",
                           nullptr, &errors),
              0);
    Xe_Variant v;
    EXPECT_EQ(script.ExecFunc(u"main", nullptr, v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "156:1:12:ab");
}

TEST(LookupCache, AFunctionDefinedOrReplacedBetweenTwoCalls) {
    xetest::TestContext host;
    host.logMode = 0;
    Xe_Script script;
    script.SetExternalContext(&host);
    Xe_WStrList errors;
    ASSERT_EQ(script.Parse(u"t", u"function main() { return g(2); }", nullptr, &errors), 0);
    // No function, built-in or container answers g: the name stays empty and the
    // parenthesis is a group.
    Xe_Variant v;
    EXPECT_EQ(script.ExecFunc(u"main", nullptr, v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "2");

    ASSERT_EQ(script.Parse(u"t2", u"function g(n) { return n * 3; }", nullptr, &errors), 0);
    EXPECT_EQ(script.ExecFunc(u"main", nullptr, v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "6");

    ASSERT_EQ(script.Parse(u"t3", u"function g(n) { return n * 4; }", nullptr, &errors), 0);
    EXPECT_EQ(script.ExecFunc(u"main", nullptr, v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "8");

    script.Clear();
    ASSERT_EQ(script.Parse(u"t4", u"function main() { return g(2); }", nullptr, &errors), 0);
    EXPECT_EQ(script.ExecFunc(u"main", nullptr, v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "2");
}

TEST(LookupCache, AHostAnsweringDifferentlyIsAskedEachTime) {
    Scopes s;
    xetest::TestContext host;
    host.logMode = 0;
    s.script.SetExternalContext(&host);
    host.Set(u"h", Xe_Variant((LONG)2));
    Xe_Expr expr(u"h * 5");
    EXPECT_EQ(Eval(expr, &s.block), "10");
    host.Set(u"h", Xe_Variant(Xe_WString(u"3")));
    EXPECT_EQ(Eval(expr, &s.block), Fresh(expr, &s.block));
    host.vars.clear();
    LONG rc = 0, fresh = 0;
    EXPECT_EQ(Eval(expr, &s.block, &rc), Fresh(expr, &s.block, &fresh));
    EXPECT_EQ(rc, fresh);
    EXPECT_NE(rc, 0);
    // A global of the script now stands before the host's names.
    host.Set(u"h", Xe_Variant((LONG)2));
    s.script.AddVarValue(u"h", Xe_Variant((LONG)7));
    EXPECT_EQ(Eval(expr, &s.block), "35");
}

// An object whose member table changes while it lives: rows built at run time.
class ChangingObject : public Xe_ExprObject {
public:
    int version = 1;
    int GetPropertyInfo(const Xe_WString& name, int& index, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override {
        if (name.CompareNoCase(u"Value")) return 0;
        index = 0;
        setter = nullptr;
        getter = version == 1 ? static_cast<Xe_PropGetter>(&ChangingObject::One)
                              : static_cast<Xe_PropGetter>(&ChangingObject::Two);
        return 1;
    }
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList*, Xe_Variant& result) override {
        if (name.CompareNoCase(u"Other")) return XE_EXPR_NOMEMBER;
        result = (LONG)(version * 100);
        return 0;
    }
    LONG One(const Xe_VariantList*, Xe_Variant& result) {
        result = (LONG)1;
        return 0;
    }
    LONG Two(const Xe_VariantList*, Xe_Variant& result) {
        result = (LONG)2;
        return 0;
    }
};

TEST(LookupCache, AMemberTableChangedByItsHost) {
    ChangingObject obj;
    xetest::TestContext host;
    host.logMode = 0;
    Xe_Variant held;
    held.SetObject(nullptr, &obj, &obj);
    host.Set(u"o", held);
    Scopes s;
    s.script.SetExternalContext(&host);
    s.function.AddCtxVar(u"o", held);
    for (Xe_ExprObject* ctx : {static_cast<Xe_ExprObject*>(&host), static_cast<Xe_ExprObject*>(&s.block)}) {
        obj.version = 1;
        Xe_Expr value(u"o.Value + o.Other");
        EXPECT_EQ(Eval(value, ctx), "101");
        obj.version = 2;
        EXPECT_EQ(Eval(value, ctx), Fresh(value, ctx));
        EXPECT_EQ(Eval(value, ctx), "202");
    }
}

TEST(LookupCache, AColumnAddedOrMovedBetweenTwoEvaluations) {
    Xe_Dataset ds;
    ds.AddColumn(u"a", XE_COL_INT, 4, 1);
    const int row = ds.AppendRow(0);
    Xe_Variant v((LONG)4);
    ds.UpdateColumn(row, ds.GetColIndex(u"a"), &v);
    xetest::TestContext parent;
    parent.logMode = 0;
    Xe_DatasetCtx ctx(&parent, nullptr, &ds, nullptr, nullptr);
    ctx.SetCurRow(row, 0, row);

    Xe_Expr expr(u"a * 10 + b");
    Xe_Expr single(u"b");
    LONG rc = 0, fresh = 0;
    EXPECT_EQ(Eval(expr, &ctx, &rc), Fresh(expr, &ctx, &fresh));
    EXPECT_EQ(rc, fresh);
    EXPECT_EQ(Eval(single, &ctx, &rc), "");
    EXPECT_EQ(rc, XE_ERR_SCRIPT_VARIABLE);

    // A column b, sorting before a by its index: a moves.
    ds.AddColumn(u"b", XE_COL_INT, 4, 1);
    v = (LONG)7;
    ds.UpdateColumn(row, ds.GetColIndex(u"b"), &v);
    EXPECT_EQ(Eval(expr, &ctx), Fresh(expr, &ctx));
    EXPECT_EQ(Eval(expr, &ctx), "47");
    EXPECT_EQ(Eval(single, &ctx), "7");

    // Another dataset bound to the same context.
    Xe_Dataset other;
    other.AddColumn(u"b", XE_COL_INT, 4, 1);
    other.AddColumn(u"a", XE_COL_INT, 4, 1);
    const int r2 = other.AppendRow(0);
    v = (LONG)1;
    other.UpdateColumn(r2, other.GetColIndex(u"a"), &v);
    v = (LONG)2;
    other.UpdateColumn(r2, other.GetColIndex(u"b"), &v);
    ctx.SetDefaultDataset(&other);
    ctx.SetCurRow(r2, 0, r2);
    EXPECT_EQ(Eval(expr, &ctx), "12");
    EXPECT_EQ(Eval(single, &ctx), "2");
    ctx.SetDefaultDataset(nullptr);
}

// The same column count but other columns: a column renamed in place, and constant
// columns added before a kept one.
TEST(LookupCache, AColumnRenamedOrAConstantAddedBetweenTwoEvaluations) {
    Xe_Dataset ds(0, 0); // unsorted: a column can be renamed where it is
    ds.AddColumn(u"a", XE_COL_INT, 4, 1);
    ds.AddColumn(u"b", XE_COL_INT, 4, 1);
    ds.AddConstColumn(u"k", Xe_Variant((LONG)100));
    const int row = ds.AppendRow(0);
    Xe_Variant v((LONG)3);
    ds.UpdateColumn(row, ds.GetColIndex(u"a"), &v);
    v = (LONG)5;
    ds.UpdateColumn(row, ds.GetColIndex(u"b"), &v);
    xetest::TestContext parent;
    parent.logMode = 0;
    Xe_DatasetCtx ctx(&parent, nullptr, &ds, nullptr, nullptr);
    ctx.SetCurRow(row, 0, row);

    Xe_Expr expr(u"a * 10 + b + k");
    Xe_Expr single(u"a");
    EXPECT_EQ(Eval(expr, &ctx), "135");
    EXPECT_EQ(Eval(single, &ctx), "3");

    // b becomes a, at the same count; the old a is gone.
    ds.GetSafeColInfo(0)->m_strId = u"x";
    ds.GetSafeColInfo(1)->m_strId = u"a";
    LONG rc = 0, fresh = 0;
    EXPECT_EQ(Eval(single, &ctx, &rc), Fresh(single, &ctx, &fresh));
    EXPECT_EQ(rc, fresh);
    EXPECT_EQ(Eval(single, &ctx), "5");
    EXPECT_EQ(Eval(expr, &ctx, &rc), Fresh(expr, &ctx, &fresh));
    EXPECT_EQ(rc, fresh);

    // Constant columns added before k move it.
    ds.GetSafeColInfo(0)->m_strId = u"b";
    ds.AddConstColumn(u"c", Xe_Variant((LONG)1000));
    ds.AddConstColumn(u"d", Xe_Variant((LONG)2000));
    ds.AddConstColumn(u"j", Xe_Variant((LONG)4000));
    EXPECT_EQ(Eval(expr, &ctx), Fresh(expr, &ctx));
    EXPECT_EQ(Eval(expr, &ctx), "153");
}

// A call kept the built-in it found; a host putting another table of built-ins in
// place between two evaluations is seen, both ways.
TEST(LookupCache, ATableOfBuiltinsPutInPlaceBetweenTwoCalls) {
    xetest::TestContext ctx;
    ctx.logMode = 0;
    Xe_Expr call(u"bump() + 1");
    LONG rc = 0, fresh = 0;
    const std::string own = Eval(call, &ctx, &rc);
    EXPECT_EQ(own, Fresh(call, &ctx, &fresh));
    EXPECT_EQ(rc, fresh);
    EXPECT_NE(own, "2") << "the library has no built-in bump";

    xetest::TestContext::InstallBuiltins();
    EXPECT_EQ(Eval(call, &ctx, &rc), "2");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Eval(call, &ctx), Fresh(call, &ctx));

    xetest::TestContext::UninstallBuiltins();
    EXPECT_EQ(Eval(call, &ctx, &rc), own);
    EXPECT_EQ(rc, fresh);
}

// A dataset method called bare from the row context: the context unbound, a parent
// that starts answering the name and another dataset are all seen between calls.
TEST(LookupCache, ARowContextMethodBetweenBindingsAndParentAnswers) {
    Xe_Dataset ds;
    ds.AddColumn(u"a", XE_COL_INT, 4, 1);
    ds.AppendRow(0);
    ds.AppendRow(0);
    xetest::TestContext parent;
    parent.logMode = 0;
    Xe_DatasetCtx ctx(&parent, nullptr, &ds, nullptr, nullptr);
    ctx.SetCurRow(0, 0, 0);

    Xe_Expr call(u"GetColCount() * 10 + GetRowCount()");
    LONG rc = 0, fresh = 0;
    EXPECT_EQ(Eval(call, &ctx, &rc), "12");
    EXPECT_EQ(rc, 0);

    ctx.SetDefaultDataset(nullptr);
    EXPECT_EQ(Eval(call, &ctx, &rc), Fresh(call, &ctx, &fresh));
    EXPECT_EQ(rc, fresh);
    EXPECT_NE(rc, 0);

    Xe_Dataset other;
    other.AddColumn(u"a", XE_COL_INT, 4, 1);
    other.AddColumn(u"b", XE_COL_INT, 4, 1);
    other.AppendRow(0);
    ctx.SetDefaultDataset(&other);
    ctx.SetCurRow(0, 0, 0);
    EXPECT_EQ(Eval(call, &ctx), "21");

    // The parent's own function of that name comes first once it has one.
    parent.functions[u"getrowcount"] = [](const Xe_VariantList*, Xe_Variant& r) {
        r = (LONG)7;
        return 0;
    };
    EXPECT_EQ(Eval(call, &ctx), Fresh(call, &ctx));
    EXPECT_EQ(Eval(call, &ctx), "27");
    ctx.SetDefaultDataset(nullptr);
}

// A row context binds a built-in call once and calls it row after row with one
// argument list, on its own or under parents (a grid's cells under their form):
// every row gives what a never-run copy gives, however the calls nest, how many
// arguments each takes, whether an argument fails, and whatever stands above.
TEST(LookupCache, BuiltinsCalledRowAfterRowFromARowContext) {
    Xe_Dataset ds;
    ds.AddColumn(u"c", XE_COL_STRING, 8, 1);
    ds.AddColumn(u"n", XE_COL_INT, 4, 1);
    const struct {
        const char16_t* c;
        LONG n;
    } rows[] = {{u"xa", 1}, {u"yb", 2}, {u"", 0}, {u"xyz", 3}};
    for (const auto& r : rows) {
        const int row = ds.AppendRow(0);
        Xe_Variant c{Xe_WString(r.c)}, n(r.n);
        ds.UpdateColumn(row, ds.GetColIndex(u"c"), &c);
        ds.UpdateColumn(row, ds.GetColIndex(u"n"), &n);
    }
    const WCHAR* texts[] = {
        u"left(c, 1) == \"x\"",
        u"left(c, n)",
        u"length(left(c, 2)) * 10 + length(c)",
        u"left(c, n) + \"-\" + left(c, 1) + length(c)",
        u"iif(n > 1, left(c, 1), \"none\")",
        u"eval(\"left(c, 1)\") + left(c, 2)",
        u"left(c, nosuch) + \"!\"",
        u"left(c)",
        u"left(c, 1)(2)",
        u"twice(left(c, n)) + length(c)",
    };
    Xe_WStrList errors;
    Xe_Script form;
    ASSERT_EQ(form.Parse(u"f", u"function twice(s) { return s + s; }", nullptr, &errors), 0);
    Xe_ScriptContext scope(&form, &form);
    xetest::TestContext host; // answers by itself: no stamp
    host.logMode = 0;
    Xe_ScriptContext underHost(&host, nullptr);
    Xe_ExprObject* parents[] = {nullptr, &form, &scope, &host, &underHost};
    for (size_t p = 0; p < std::size(parents); ++p) {
        Xe_DatasetCtx ctx(parents[p], nullptr, &ds, nullptr, nullptr);
        for (const WCHAR* text : texts) {
            Xe_Expr expr(text);
            for (int pass = 0; pass < 2; ++pass) {
                for (int row = 0; row < ds.GetRowCount(); ++row) {
                    ctx.SetCurRow(row, 0, row);
                    LONG rc = 0, fresh = 0;
                    EXPECT_EQ(Eval(expr, &ctx, &rc), Fresh(expr, &ctx, &fresh))
                        << Narrow(Xe_WString(text)) << " row " << row << " pass " << pass
                        << " parent " << p;
                    EXPECT_EQ(rc, fresh) << Narrow(Xe_WString(text)) << " row " << row;
                }
            }
        }
        ctx.SetCurRow(1, 0, 1);
        Xe_Expr sample(u"left(c, 1) + length(c)");
        EXPECT_EQ(Eval(sample, &ctx), "y2");
    }
}

// What a parentless row context's call means changes between rows: its script
// gains a function of that name, or a host puts another table of built-ins in
// place.
TEST(LookupCache, ARowContextCallTakenByAScriptFunctionOrAnotherTable) {
    Xe_Dataset ds;
    ds.AddColumn(u"c", XE_COL_STRING, 8, 1);
    const int row = ds.AppendRow(0);
    Xe_Variant c{Xe_WString(u"abc")};
    ds.UpdateColumn(row, ds.GetColIndex(u"c"), &c);
    xetest::TestContext host;
    host.logMode = 0;
    Xe_Script script;
    script.SetExternalContext(&host);
    Xe_DatasetCtx ctx(nullptr, &script, &ds, nullptr, nullptr);
    ctx.SetCurRow(row, 0, row);

    Xe_Expr call(u"left(c, 2) + iif(1, \"t\", \"f\")");
    EXPECT_EQ(Eval(call, &ctx), "abt");
    EXPECT_EQ(Eval(call, &ctx), "abt");

    Xe_WStrList errors;
    ASSERT_EQ(script.Parse(u"t", u"function left(s, n) { return \"S\" + n; }", nullptr, &errors), 0);
    EXPECT_EQ(Eval(call, &ctx), Fresh(call, &ctx));
    EXPECT_EQ(Eval(call, &ctx), "S2t");
    script.Clear();
    EXPECT_EQ(Eval(call, &ctx), "abt");

    // The stand-in table has its own Left but no iif.
    xetest::TestContext::InstallBuiltins();
    LONG rc = 0, fresh = 0;
    EXPECT_EQ(Eval(call, &ctx, &rc), Fresh(call, &ctx, &fresh));
    EXPECT_EQ(rc, fresh);
    EXPECT_NE(Eval(call, &ctx), "abt");
    xetest::TestContext::UninstallBuiltins();
    EXPECT_EQ(Eval(call, &ctx, &rc), "abt");
    EXPECT_EQ(rc, 0);
}

// What a parent answers for a built-in's name changes between two rows: the
// parent, or one above it, gains a function of that name and loses it again, or
// another parent takes its place.
TEST(LookupCache, ARowContextSeesWhatItsParentsGainBetweenRows) {
    Xe_Dataset ds;
    ds.AddColumn(u"c", XE_COL_STRING, 8, 1);
    for (const char16_t* text : {u"abc", u"xyz"}) {
        const int row = ds.AppendRow(0);
        Xe_Variant c{Xe_WString(text)};
        ds.UpdateColumn(row, ds.GetColIndex(u"c"), &c);
    }
    Xe_Script top, form, other;
    form.SetExternalContext(&top);
    Xe_DatasetCtx ctx(&form, nullptr, &ds, nullptr, nullptr);
    Xe_Expr call(u"left(c, 2)");
    Xe_WStrList errors;
    const WCHAR* own = u"function left(s, n) { return \"F\" + n; }";
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* row0;
        const char* row1;
    } steps[] = {
        {"built-in", [] {}, "ab", "xy"},
        {"the parent gains it", [&] { ASSERT_EQ(form.Parse(u"f", own, nullptr, &errors), 0); }, "F2", "F2"},
        {"the parent loses it", [&] { form.Clear(); }, "ab", "xy"},
        {"the one above gains it",
         [&] { ASSERT_EQ(top.Parse(u"t", u"function LEFT(s, n) { return \"T\" + n; }", nullptr, &errors), 0); },
         "T2", "T2"},
        {"the one above loses it", [&] { top.Clear(); }, "ab", "xy"},
        {"another parent with it",
         [&] {
             ASSERT_EQ(other.Parse(u"o", u"function left(s, n) { return \"O\" + n; }", nullptr, &errors), 0);
             ctx.SetParentCtx(&other);
         },
         "O2", "O2"},
        {"the first parent again", [&] { ctx.SetParentCtx(&form); }, "ab", "xy"},
    };
    for (const Step& step : steps) {
        // Row 0 runs before the change so that the call is bound and kept.
        ctx.SetCurRow(0, 0, 0);
        Eval(call, &ctx);
        step.change();
        ctx.SetCurRow(1, 0, 1);
        EXPECT_EQ(Eval(call, &ctx), step.row1) << step.what;
        ctx.SetCurRow(0, 0, 0);
        EXPECT_EQ(Eval(call, &ctx), step.row0) << step.what;
        EXPECT_EQ(Eval(call, &ctx), Fresh(call, &ctx)) << step.what;
    }
}

} // namespace
