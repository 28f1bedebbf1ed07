// The evaluator against the doubles: arithmetic, short circuits, steps, indexing,
// references, members, built-ins, the fallbacks and the host rule, and reports.
#include <gtest/gtest.h>

#include <string>

#include "XeScriptLib/Xe_Script.h"
#include "script_doubles.h"

using namespace xetest;

namespace {

class ExprEval : public ::testing::Test {
protected:
    void SetUp() override { TestContext::InstallBuiltins(); }
    void TearDown() override { TestContext::UninstallBuiltins(); }

    Xe_Variant Value(const WCHAR* text, LONG expect = 0) {
        Xe_Variant v;
        EXPECT_EQ(Eval(&ctx, text, v), expect) << Narrow(text);
        return v;
    }
    LONG Int(const WCHAR* text) { return Value(text).ToInteger(); }
    std::string Str(const WCHAR* text) { return Narrow(Value(text).ToString()); }

    TestForm ctx{u"form"};
};

TEST_F(ExprEval, Arithmetic) {
    struct Case {
        const WCHAR* text;
        LONG value;
    } cases[] = {
        {u"2*(3+4)", 14}, {u"10-4-3", 3},   {u"2 + 3 * 4", 14}, {u"(2 + 3) * 4", 20},
        {u"-5 + 2", -3},  {u"!0", 1},       {u"!3", 0},         {u"7 % 3", 1},
        {u"8 / 2 = 4", 1}, {u"1 < 2 and 2 <= 2", 1}, {u"3 <> 3", 0}, {u"3 != 4", 1},
        {u"2 >= 3 or 4 > 3", 1}, {u"-(2 + 3) * 2", -10}, {u"((((1))))", 1},
        {u"1 + 2 * 3 - 4 / 2 + 5 % 3", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(Int(c.text), c.value) << Narrow(c.text);
    EXPECT_EQ(Str(u"'ab' + \"cd\""), "abcd");
    EXPECT_DOUBLE_EQ(Value(u"1.5 * 2").ToDouble(), 3.0);
}

TEST_F(ExprEval, ConstantNeedsNoContext) {
    Xe_Expr e(u"42");
    Xe_Variant v;
    EXPECT_EQ(e.ExecExpr(&ctx, v), 0);
    EXPECT_EQ(v.ToInteger(), 42);
    v.Clear();
    EXPECT_EQ(e.ExecExpr(nullptr, v), 0);
    EXPECT_EQ(v.ToInteger(), 42);
    // Never compiled and no context: empty, nothing compiled.
    Xe_Expr f(u"a + 1");
    v = (LONG)9;
    EXPECT_EQ(f.ExecExpr(nullptr, v), 0);
    EXPECT_EQ(v.vt, XE_VAR_NULL);
    EXPECT_EQ(f.GetState(), XE_EXPR_UNCOMPILED);
}

TEST_F(ExprEval, ShortCircuits) {
    ctx.Set(u"a", Xe_Variant((LONG)5));
    ctx.Set(u"z", Xe_Variant((LONG)0));
    ctx.Set(u"c", Xe_Variant((LONG)3));
    ctx.Set(u"x", Xe_Variant(Xe_VariantList()));
    ctx.functions[u"f"] = [](const Xe_VariantList*, Xe_Variant& r) {
        r = (LONG)1;
        return 0;
    };
    EXPECT_EQ(Int(u"z or 5"), 1);
    EXPECT_EQ(Int(u"a or b"), 1); // b is never read: no error
    EXPECT_EQ(Int(u"z and f()"), 0);
    EXPECT_EQ(ctx.functionCalls[u"f"], 0);
    EXPECT_EQ(Int(u"z and b[1] or c"), 1);
    EXPECT_EQ(Int(u"z and b or c"), 1);
    EXPECT_EQ(Int(u"z and (b + f()) or z"), 0);
    EXPECT_EQ(Int(u"a or f(b, g(q)) and z"), 1);
    EXPECT_EQ(ctx.functionCalls[u"f"], 0);
    EXPECT_EQ(Int(u"a and f()"), 1);
    EXPECT_EQ(ctx.functionCalls[u"f"], 1);
    EXPECT_TRUE(ctx.reports.empty());
    // The index of x[a or b] is 1.
    ctx.Set(u"x", Xe_Variant(u"pq"));
    EXPECT_EQ(Str(u"x[a or b]"), "q");
    // An undefined name read for real is an error.
    Value(u"z or b", XE_ERR_SCRIPT_VARIABLE);
}

TEST_F(ExprEval, Steps) {
    ctx.Set(u"i", Xe_Variant((LONG)4));
    EXPECT_EQ(Int(u"i++"), 4);
    EXPECT_EQ(ctx.Get(u"i").ToInteger(), 5);
    EXPECT_EQ(Int(u"++i"), 6);
    EXPECT_EQ(ctx.Get(u"i").ToInteger(), 6);
    EXPECT_EQ(Int(u"i-- + 10"), 16);
    EXPECT_EQ(Int(u"--i * 2"), 8);
    EXPECT_EQ(ctx.Get(u"i").ToInteger(), 4);
    Xe_VariantList items;
    items.Add(Xe_Variant((LONG)1));
    ctx.Set(u"arr", Xe_Variant(items));
    Value(u"arr++");
    Value(u"++arr");
    EXPECT_EQ(ctx.Get(u"arr").vt, XE_VAR_ARRAY);
    Value(u"5++", -1);
    // Steps wrap in 32 bits.
    ctx.Set(u"big", Xe_Variant((LONG)2147483647));
    EXPECT_EQ(Int(u"++big"), (LONG)-2147483647 - 1);
    EXPECT_EQ(Int(u"big--"), (LONG)-2147483647 - 1);
    EXPECT_EQ(ctx.Get(u"big").ToInteger(), 2147483647);
}

TEST_F(ExprEval, Indexing) {
    ctx.Set(u"s", Xe_Variant(u"abc"));
    Xe_VariantList items;
    items.Add(Xe_Variant((LONG)10));
    items.Add(Xe_Variant(u"two"));
    ctx.Set(u"arr", Xe_Variant(items));
    EXPECT_EQ(Str(u"s[1]"), "b");
    EXPECT_EQ(Int(u"arr[0]"), 10);
    EXPECT_EQ(Str(u"arr[1]"), "two");
    EXPECT_EQ(Str(u"arr[1][2]"), "o");
    EXPECT_EQ(Value(u"arr[5]").vt, XE_VAR_NULL);
    // A component indexed by a key or a number asks its items.
    ctx.AddComponent(u"lst");
    EXPECT_EQ(Str(u"lst['k']"), "k!");
    EXPECT_EQ(Int(u"lst[2] + 1"), 21);
    Value(u"lst[5]", -1);
    // ... and so does an object held in a variable.
    Xe_Variant held;
    held.SetObject(&ctx, ctx.GetComponent(Xe_WString(u"lst")), nullptr);
    ctx.Set(u"o", held);
    EXPECT_EQ(Str(u"o['q']"), "q!");
    EXPECT_EQ(Int(u"o[1]"), 10);
    // Writing an array item of a variable the context holds only as a copy.
    ctx.handOutVariables = false;
    Xe_Expr target(u"arr[1]");
    Xe_ExprStackObj entry;
    ASSERT_EQ(target.ExecExprObj(&ctx, entry), 0);
    EXPECT_EQ(entry.m_info.GetKind(), XE_EXPR_KIND_VARINDEX);
    Xe_Variant nv(u"new");
    EXPECT_EQ(entry.SetObjValue(&ctx, nv), 0);
    Xe_Variant arr = ctx.Get(u"arr");
    EXPECT_EQ(arr.GetArray()->GetItemNN(0)->ToInteger(), 10);
    EXPECT_EQ(Narrow(arr.GetArray()->GetItemNN(1)->ToString()), "new");
    // Writing a code unit of a string.
    Xe_Expr ch(u"s[0]");
    ASSERT_EQ(ch.ExecExprObj(&ctx, entry), 0);
    Xe_Variant z(u"z");
    EXPECT_EQ(entry.SetObjValue(&ctx, z), 0);
    EXPECT_EQ(Narrow(ctx.Get(u"s").ToString()), "zbc");
    // A key given as text is kept on the indexed variable.
    Xe_Expr keyed(u"arr['name']");
    ASSERT_EQ(keyed.ExecExprObj(&ctx, entry), 0);
    EXPECT_EQ(entry.m_info.GetKind(), XE_EXPR_KIND_VARINDEX);
    EXPECT_EQ(Narrow(entry.m_strKey), "name");
    // An array without an index is reported.
    ctx.reports.clear();
    Value(u"arr['name']");
    ASSERT_EQ(ctx.reports.size(), 1u);
    EXPECT_EQ(ctx.reports[0], XE_ERR_OBJECT_INDEX);
}

// The entry of an item far past the end: writing it would grow the array to a size
// no declaration may make, so it fails and the array stays as it was.
TEST_F(ExprEval, WritingAnItemFarPastTheEndIsRefused) {
    Xe_VariantList items;
    items.Add(Xe_Variant((LONG)10));
    ctx.Set(u"arr", Xe_Variant(items));
    Xe_Expr target(u"arr[99999999]");
    Xe_ExprStackObj entry;
    ASSERT_EQ(target.ExecExprObj(&ctx, entry), 0);
    Xe_Variant one((LONG)1);
    EXPECT_EQ(entry.SetObjValue(&ctx, one), XE_ERR_SCRIPT_ARGUMENT);
    ASSERT_EQ(ctx.reports.size(), 1u);
    EXPECT_EQ(ctx.reports[0], XE_ERR_SCRIPT_ARGUMENT);
    EXPECT_EQ(ctx.Get(u"arr").GetArray()->Count(), 1);
    // Within the limit the array still grows to the item written.
    Xe_Expr near(u"arr[3]");
    ASSERT_EQ(near.ExecExprObj(&ctx, entry), 0);
    EXPECT_EQ(entry.SetObjValue(&ctx, one), 0);
    EXPECT_EQ(ctx.Get(u"arr").GetArray()->Count(), 4);
}

TEST_F(ExprEval, Lists) {
    Xe_Variant v = Value(u"[1, 2 + 3, 'x,y']");
    ASSERT_EQ(v.vt, XE_VAR_ARRAY);
    ASSERT_EQ(v.GetArray()->Count(), 3);
    EXPECT_EQ(v.GetArray()->GetItemNN(1)->ToInteger(), 5);
    EXPECT_EQ(Narrow(v.GetArray()->GetItemNN(2)->ToString()), "x,y");
    v = Value(u"[]");
    ASSERT_EQ(v.vt, XE_VAR_ARRAY);
    EXPECT_EQ(v.GetArray()->Count(), 0);
    // Nesting without end is refused, not followed.
    std::u16string deep;
    for (int i = 0; i < 500; ++i) deep += u"[";
    for (int i = 0; i < 500; ++i) deep += u"]";
    Xe_Variant out;
    EXPECT_NE(Eval(&ctx, deep.c_str(), out), 0);
}

TEST_F(ExprEval, Calls) {
    std::vector<int> counts;
    ctx.functions[u"f"] = [&](const Xe_VariantList* args, Xe_Variant& r) {
        counts.push_back(args ? args->Count() : 0);
        r = (LONG)(args && args->Count() ? args->GetItemNN(0)->ToInteger() * 10 : -1);
        return 0;
    };
    EXPECT_EQ(Int(u"f(3, 4)"), 30);
    EXPECT_EQ(Int(u"f()"), -1);
    EXPECT_EQ(Int(u"f(f(2)) + 1"), 201);
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 0);
    // ref(x) passes the variable itself.
    ctx.Set(u"x", Xe_Variant((LONG)1));
    ctx.functions[u"setto9"] = [](const Xe_VariantList* args, Xe_Variant& r) {
        Xe_Variant* target = args->GetItem(0);
        if (target->vt == XE_VAR_REFERENCE) target->Set(Xe_Variant((LONG)9));
        else target->Set(Xe_Variant((LONG)-9)); // a copy: the variable stays
        r.Clear();
        return 0;
    };
    Value(u"setTo9(ref(x))");
    EXPECT_EQ(ctx.Get(u"x").ToInteger(), 9);
    Value(u"setTo9(x)");
    EXPECT_EQ(ctx.Get(u"x").ToInteger(), 9);
    // A script function of the context wins over a built-in of that name.
    ctx.functions[u"abs"] = [](const Xe_VariantList*, Xe_Variant& r) {
        r = (LONG)-100;
        return 0;
    };
    EXPECT_EQ(Int(u"abs(-3)"), -100);
    ctx.functions.erase(u"abs");
    EXPECT_EQ(Int(u"abs(-3)"), 3);
    // A name that nothing serves.
    ctx.reports.clear();
    Value(u"nosuch(1)", XE_ERR_SCRIPT_FUNCTION);
    ASSERT_EQ(ctx.reports.size(), 1u);
    EXPECT_EQ(ctx.reportArgs[0], "nosuch");
    // A call name where the entry already denotes something.
    Value(u"a f(1)", XE_ERR_SCRIPT_PARSE);
}

TEST_F(ExprEval, ReferencesNeverOutliveTheArgumentsTheyPointInto) {
    ctx.Set(u"a", Xe_Variant((LONG)3));
    ctx.functions[u"f"] = [](const Xe_VariantList* args, Xe_Variant& r) {
        r = (LONG)(args ? args->Count() : 0);
        return 0;
    };
    Xe_Variant v;
    // ref(...) of a value leaves a reference into the marker's arguments; an
    // operator after it must take the value, not the reference.
    EXPECT_EQ(Eval(&ctx, u"ref(5) && 1", v), 0);
    EXPECT_EQ(v.ToInteger(), 1);
    EXPECT_EQ(Eval(&ctx, u"ref(a) + 1", v), 0);
    EXPECT_EQ(v.ToInteger(), 4);
    Eval(&ctx, u"+ f(ref(x[a or b] && 'q\\n')|| a1. f(ref(5", v);
}

TEST_F(ExprEval, NestedReferencesToTemporariesGiveTheirValues) {
    ctx.Set(u"a", Xe_Variant((LONG)3));
    ctx.Set(u"s", Xe_Variant(u"xy"));
    // f sees its first argument as it is handed over: a reference must still lead
    // to live memory when the call happens.
    ctx.functions[u"f"] = [](const Xe_VariantList* args, Xe_Variant& r) {
        r.Set(args && args->Count() ? *args->GetItem(0) : Xe_Variant());
        return 0;
    };
    const struct {
        const char16_t* text;
        const char* value;
    } cases[] = {
        {u"ref(ref(5))", "5"},
        {u"ref(ref(1+2))", "3"},
        {u"ref(ref(ref(s + 'z')))", "xyz"},
        {u"ref(ref(5)) + 1", "6"},
        {u"ref(ref(a))", "3"},
        {u"f(ref(5))", "5"},
        {u"f(ref(ref(1 + 1)))", "2"},
        {u"f(ref(ref(ref(a))))", "3"},
        {u"[ref(ref(4)), 1]", "[4,1]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Str(c.text), c.value) << Narrow(c.text);
    // Through a reference chain the variable itself is still reached.
    ctx.functions[u"setto9"] = [](const Xe_VariantList* args, Xe_Variant& r) {
        args->GetItem(0)->Set(Xe_Variant((LONG)9));
        r.Clear();
        return 0;
    };
    Value(u"setTo9(ref(ref(a)))");
    EXPECT_EQ(ctx.Get(u"a").ToInteger(), 9);
}

TEST_F(ExprEval, BuiltinsAsMembers) {
    ctx.Set(u"s", Xe_Variant(u"hello"));
    EXPECT_EQ(Str(u"Left(s, 2)"), "he");
    EXPECT_EQ(Str(u"s.Left(2)"), "he");
    EXPECT_EQ(Str(u"s.left(2) + 'y'"), "hey");
    EXPECT_EQ(Int(u"s.length"), 5);
    EXPECT_EQ(Int(u"'abc'.length + 1"), 4);
    Value(u"s.nosuch", -1);
    ctx.reports.clear();
    Value(u"s.nosuch(1)", XE_ERR_SCRIPT_METHOD);
    ASSERT_EQ(ctx.reports.size(), 1u);
    EXPECT_EQ(ctx.reportArgs[0], "s.nosuch(1),");
}

TEST_F(ExprEval, ComponentsAndForms) {
    TestComponent* edt = ctx.AddComponent(u"edt");
    TestForm* child = ctx.AddChild(u"frm");
    TestComponent* inner = child->AddComponent(u"edt");
    inner->text = Xe_Variant(u"inside");
    edt->text = Xe_Variant(u"outside");
    EXPECT_EQ(Str(u"frm.edt.Text"), "inside");
    EXPECT_EQ(Str(u"edt.Text"), "outside");
    EXPECT_EQ(Str(u"edt.caption"), "cap"); // a row without a getter reads by name
    EXPECT_EQ(Int(u"edt.Items(1, 2, 3)"), 6); // a property taking arguments
    // Assigning through the entry calls the setter.
    Xe_Expr target(u"frm.edt.Text");
    Xe_ExprStackObj entry;
    ASSERT_EQ(target.ExecExprObj(&ctx, entry), 0);
    EXPECT_EQ(entry.m_info.GetKind(), XE_EXPR_KIND_PROPERTY);
    EXPECT_EQ(inner->textReads, 1); // resolving the target read nothing
    Xe_Variant nv(u"set");
    EXPECT_EQ(entry.SetObjValue(&ctx, nv), 0);
    EXPECT_EQ(Narrow(inner->text.ToString()), "set");
    // A component used as a value stands for its default property.
    edt->value = Xe_Variant((LONG)41);
    EXPECT_EQ(Int(u"edt + 1"), 42);
    Xe_Expr whole(u"edt");
    ASSERT_EQ(whole.ExecExprObj(&ctx, entry), 0);
    Xe_Variant seven((LONG)7);
    EXPECT_EQ(entry.SetObjValue(&ctx, seven), 0);
    EXPECT_EQ(edt->value.ToInteger(), 7);
    // Methods: by pointer, and by name.
    EXPECT_EQ(Int(u"edt.SetText('m')"), 1);
    EXPECT_EQ(Narrow(edt->text.ToString()), "m");
    EXPECT_EQ(Str(u"edt.Echo('e')"), "e");
}

TEST_F(ExprEval, MethodFallsBackToProperty) {
    TestComponent* edt = ctx.AddComponent(u"edt");
    edt->caption = Xe_Variant(u"fallback");
    // Caption is no method: the by-name call answers -2 and the property is read.
    EXPECT_EQ(Str(u"edt.Caption()"), "fallback");
    Value(u"edt.Unknown()", XE_EXPR_NOMEMBER);
}

TEST_F(ExprEval, HostRule) {
    // Close answers 9998 ("test whether the host survived").
    TestComponent* edt = ctx.AddComponent(u"edt");
    TestForm* sub = ctx.AddChild(u"sub");
    TestForm* subsub = sub->AddChild(u"subsub");
    sub->hasClose = true;
    subsub->hasClose = true;
    TestContext inSub(sub), inSubSub(subsub), inForm(&ctx);
    Xe_Variant v;
    // On a control inside the context's container the evaluation goes on.
    EXPECT_EQ(Eval(&inForm, u"edt.Close() + 1", v), 0);
    EXPECT_EQ(v.ToInteger(), 8);
    EXPECT_EQ(edt->closeCalls, 1);
    // The final read gives the 9998 back as it came.
    EXPECT_EQ(Eval(&inForm, u"edt.Close()", v), XE_EXPR_CHECKHOST);
    // On the context's container, or one of its ancestors, it stops with 9999.
    EXPECT_EQ(Eval(&inSub, u"sub.Close() + 1", v), XE_EXPR_HOSTGONE);
    EXPECT_EQ(Eval(&inSubSub, u"sub.Close() + 1", v), XE_EXPR_HOSTGONE);
    EXPECT_EQ(Eval(&inSub, u"sub.Close()", v), XE_EXPR_HOSTGONE);
    // On a child container it goes on.
    EXPECT_EQ(Eval(&inSub, u"subsub.Close() + 1", v), 0);
    EXPECT_EQ(v.ToInteger(), 8);
    EXPECT_EQ(sub->closeCalls, 3);
    // Another kind answering 9998 ends the evaluation like any error.
    ctx.functions[u"g"] = [](const Xe_VariantList*, Xe_Variant&) { return (LONG)XE_EXPR_CHECKHOST; };
    EXPECT_EQ(Eval(&inForm, u"g() + 1", v), XE_EXPR_CHECKHOST);
}

TEST_F(ExprEval, ReportsOnlyInSystemLogMode) {
    ctx.logMode = 0;
    Xe_Variant v;
    EXPECT_EQ(Eval(&ctx, u"nosuch + 1", v), XE_ERR_SCRIPT_VARIABLE);
    EXPECT_EQ(Eval(&ctx, u"a - - b", v), XE_EXPR_SYNTAXERROR);
    EXPECT_TRUE(ctx.reports.empty());
    ctx.logMode = 1;
    EXPECT_EQ(Eval(&ctx, u"nosuch + 1", v), XE_ERR_SCRIPT_VARIABLE);
    ASSERT_EQ(ctx.reports.size(), 1u);
    EXPECT_EQ(ctx.reports[0], XE_ERR_SCRIPT_VARIABLE);
    EXPECT_EQ(ctx.reportArgs[0], "nosuch");
    // A syntax error is reported on the failed compile only.
    Xe_Expr bad(u"a - - b");
    EXPECT_EQ(bad.ExecExpr(&ctx, v), XE_EXPR_SYNTAXERROR);
    EXPECT_EQ(bad.ExecExpr(&ctx, v), XE_EXPR_SYNTAXERROR);
    ASSERT_EQ(ctx.reports.size(), 2u);
    EXPECT_EQ(ctx.reports[1], XE_ERR_EXPR_SYNTAX);
    EXPECT_EQ(ctx.reportArgs[1], "Invalid Operator -,a - - b");
}

TEST_F(ExprEval, AutomaticVariablesAndSingleNames) {
    Xe_Variant v;
    // Unknown name: reading fails, assigning creates it.
    Xe_Expr target(u"fresh");
    Xe_ExprStackObj entry;
    ASSERT_EQ(target.ExecExprObj(&ctx, entry), 0);
    EXPECT_EQ(entry.m_info.GetKind(), XE_EXPR_KIND_AUTOVAR);
    EXPECT_EQ(entry.GetObjValue(&ctx, v, 0), XE_ERR_SCRIPT_VARIABLE);
    Xe_Variant three((LONG)3);
    EXPECT_EQ(entry.SetObjValue(&ctx, three), 0);
    EXPECT_EQ(ctx.Get(u"fresh").ToInteger(), 3);
    // A single variable resolves through GetVarType only the first time.
    Xe_Expr single(u"fresh");
    int before = ctx.getVarTypeCalls;
    EXPECT_EQ(single.ExecExpr(&ctx, v), 0);
    EXPECT_EQ(v.ToInteger(), 3);
    EXPECT_EQ(single.GetState(), XE_EXPR_SINGLEVAR);
    EXPECT_EQ(single.ExecExpr(&ctx, v), 0);
    EXPECT_EQ(v.ToInteger(), 3);
    EXPECT_EQ(ctx.getVarTypeCalls, before + 1);
    ctx.vars.clear();
    EXPECT_EQ(single.ExecExpr(&ctx, v), XE_ERR_SCRIPT_VARIABLE);
}

TEST_F(ExprEval, TraceCallsNeedTraceMode) {
    int calls = 0;
    ctx.functions[u"trace"] = [&](const Xe_VariantList*, Xe_Variant& r) {
        ++calls;
        r = (LONG)1;
        return 0;
    };
    Xe_Expr t(u"trace(1)");
    Xe_Variant v((LONG)5);
    EXPECT_EQ(t.ExecExpr(&ctx, v), 0); // compiled, then known as a trace call
    EXPECT_EQ(t.GetState(), XE_EXPR_TRACE);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(v.ToInteger(), 5);
    ctx.traceMode = 1;
    EXPECT_EQ(t.ExecExpr(&ctx, v), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(v.ToInteger(), 1);
}

TEST_F(ExprEval, DatasetColumnsAndAggregates) {
    TestDataset ds(u"ds", &ctx);
    ds.AddColumn(u"amount");
    ds.AddColumn(u"name");
    ds.AddRow({Xe_Variant((LONG)5), Xe_Variant(u"a")});
    ds.AddRow({Xe_Variant((LONG)7), Xe_Variant(u"b")});
    ds.AddRow({Xe_Variant((LONG)12), Xe_Variant()}); // a subtotal row over rows 0 and 1
    ds.levels = {0, 0, 2};
    ds.starts = {0, 1, 0};
    ctx.datasets[u"ds"] = &ds;
    ctx.defaultDataset = &ds;
    ds.SetRowPosition(1);
    ds.SetCurRow(1, 0, 1);
    EXPECT_EQ(Int(u"ds.amount"), 7);
    EXPECT_EQ(Int(u"amount * 2"), 14);
    EXPECT_EQ(Str(u"ds.name"), "b");
    EXPECT_EQ(Int(u"ds.amount[0]"), 5);
    EXPECT_EQ(Int(u"ds.amount.count"), 1);
    EXPECT_EQ(Int(u"ds.amount.sum"), 7);
    ds.SetRowPosition(2);
    EXPECT_EQ(Int(u"ds.amount.sum"), 12);
    EXPECT_EQ(Int(u"ds.amount.count"), 2);
    EXPECT_EQ(Str(u"ds.name.Left(1)"), "");
    ds.SetRowPosition(0);
    EXPECT_EQ(Str(u"ds.name.Left(1)"), "a");
    // Writing a cell goes through the dataset object.
    Xe_Expr target(u"ds.amount");
    Xe_ExprStackObj entry;
    ASSERT_EQ(target.ExecExprObj(&ctx, entry), 0);
    Xe_Variant nine((LONG)9);
    EXPECT_EQ(entry.SetObjValue(&ctx, nine), 0);
    ASSERT_EQ(ds.writes.size(), 1u);
    EXPECT_EQ(ds.writes[0].row, 0);
    EXPECT_EQ(ds.writes[0].column, 0);
    EXPECT_EQ(ds.writes[0].value.ToInteger(), 9);
    // A column the dataset does not have.
    ctx.reports.clear();
    Xe_ExprStackObj missing;
    missing.m_info.SetColumn(&ds, Xe_WString(u"nope"), -1);
    Xe_Variant v;
    EXPECT_EQ(missing.GetObjValue(&ctx, v, 0), XE_ERR_SCRIPT_COLUMN);
    ASSERT_EQ(ctx.reports.size(), 1u);
    EXPECT_EQ(ctx.reportArgs[0], "ds,nope");
}

} // namespace
