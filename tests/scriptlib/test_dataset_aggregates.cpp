// The dataset object's totals and conditional totals over the shared fixtures:
// typing of sums, nulls in Max and Min, view rows against stored rows, pivot
// forms, the truth test of conditions, and the answers for missing datasets,
// missing arguments and empty or negative ranges. Calls go through the method
// table by name and, where the evaluator's path matters, through expressions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "dataset_fixtures.h"
#include "script_doubles.h"

using namespace xetest;

namespace {

Xe_WString Widen(const char* text) {
    std::u16string s;
    for (const char* c = text; *c; ++c) s += (char16_t)*c;
    return Xe_WString((const WCHAR*)s.c_str());
}

// "I:3", "D:2.5", "C:1.25", "S:text", "N" (null): the kind and the value.
std::string Show(const Xe_Variant& v) {
    switch (v.vt) {
    case XE_VAR_NULL:
        return "N";
    case XE_VAR_INTEGER:
        return "I:" + std::to_string(v.ToInteger());
    case XE_VAR_DECIMAL: {
        char buf[64];
        snprintf(buf, sizeof buf, "D:%g", v.ToDouble());
        return buf;
    }
    case XE_VAR_CURRENCY: {
        char buf[64];
        snprintf(buf, sizeof buf, "C:%g", v.ToDouble());
        return buf;
    }
    case XE_VAR_STRING:
        return "S:" + Narrow(v.ToString());
    default:
        return "?" + std::to_string(v.vt) + ":" + Narrow(v.ToString());
    }
}

// An argument of a table row: an integer, or a text (a column id or an expression).
struct A {
    A(int n) : v((LONG)n) {}
    A(const char16_t* s) : v(s) {}
    Xe_Variant v;
};

// Calls a member by its table name with a result preset to the STRING "keep", so
// that a member that leaves its result shows "S:keep".
std::string Call(Xe_ExprDataset& ds, const char16_t* name, const std::vector<A>& args) {
    Xe_VariantList list;
    for (const A& a : args) list.Add(a.v);
    Xe_Variant result(u"keep");
    EXPECT_EQ(ds.CallMethod(Xe_WString(name), &list, result), 0) << Narrow(Xe_WString(name));
    return Show(result);
}

struct Case {
    const char16_t* name;
    std::vector<A> args;
    const char* expect;
};

void Check(Xe_ExprDataset& ds, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string args;
        for (const A& a : c.args) args += (args.empty() ? "" : ",") + Narrow(a.v.ToString());
        EXPECT_EQ(Call(ds, c.name, c.args), c.expect)
            << Narrow(Xe_WString(c.name)) << "(" << args << ")";
    }
}

// n (INT): 3, null, 2, 1; s (STRING): "1.5", "1.4", "-1.5", "-1.4";
// c (CURRENCY): 1.25, 2.5, 0.5, 4; x (DECIMAL): null, 1.5, null, null.
void FillValues(Xe_Dataset& d) {
    d.SetId(u"vals");
    d.AddColumn(u"n", XE_COL_INT, 4, 1);
    d.AddColumn(u"s", XE_COL_STRING, 10, 1);
    d.AddColumn(u"c", XE_COL_CURRENCY, 8, 1);
    d.AddColumn(u"x", XE_COL_DECIMAL, 8, 1);
    const int n[] = {3, -1, 2, 1};
    const char16_t* s[] = {u"1.5", u"1.4", u"-1.5", u"-1.4"};
    const double c[] = {1.25, 2.5, 0.5, 4};
    for (int i = 0; i < 4; ++i) {
        d.AppendRow(0);
        if (n[i] >= 0) d.SetColumnNF(i, u"n", (LONG)n[i]);
        d.SetColumnNF(i, u"s", Xe_WString(s[i]));
        d.SetColumnNF(i, u"c", c[i]);
        if (i == 1) d.SetColumnNF(i, u"x", 1.5);
    }
}

// A form holding dataset objects by name, for calls through the evaluator.
struct Form : TestForm {
    Form() : TestForm(u"form") {}
    std::vector<Xe_Object*> held;
    int IsValidComponent(Xe_Object* c) const override {
        for (Xe_Object* h : held)
            if (h == c) return 1;
        return TestForm::IsValidComponent(c);
    }
    void Hold(const char16_t* name, Xe_ExprDataset* ds) {
        datasets[name] = ds;
        held.push_back(ds);
        if (!defaultDataset) defaultDataset = ds;
    }
};

std::string EvalShow(Form& form, const char16_t* text) {
    Xe_Variant v;
    EXPECT_EQ(Eval(&form, text, v), 0) << Narrow(Xe_WString(text));
    return Show(v);
}

} // namespace

TEST(DatasetAggregates, SumsTakeTheirKindFromColumnsAndValues) {
    GroupedFixture g;
    Xe_Dataset vals;
    FillValues(vals);
    Form form;
    Xe_ExprDataset sales(&g.d, &form), values(&vals, &form);
    form.Hold(u"ds", &sales);
    form.Hold(u"vals", &values);

    const struct {
        const char16_t* text;
        const char* expect;
    } cases[] = {
        // Columns: by the first value of the range, subtotal rows left out.
        {u"ds.Sum(\"amount\")", "I:150"},
        {u"ds.Sum(\"price\")", "D:13"},
        {u"ds.SumNF(\"amount\")", "I:150"},
        {u"ds.TotalSum(\"price\", 3)", "D:9"},
        // Expressions: INTEGER unless a DECIMAL, CURRENCY or DATE value is seen.
        {u"vals.Sum(\"n + 0\", 2, 2)", "I:3"},
        {u"vals.Sum(\"iif(x, x, n)\")", "D:7.5"}, // one 1.5 among integers
        {u"vals.Sum(\"(s)\", 0, 2)", "I:2"},      // 2.9 truncated
        {u"vals.Sum(\"(s)\", 2, 2)", "I:-2"},     // -2.9 toward zero
        {u"vals.Sum(\"(c)\")", "D:8.25"},
        {u"vals.SumNF(\"(c)\", 1, 1)", "D:2.5"},
        // Text that names nothing: every row is empty, the sum an INTEGER 0.
        {u"vals.Sum(\"nosuch\")", "I:0"},
        {u"vals.Sum(\"((\")", "I:0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvalShow(form, c.text), c.expect) << Narrow(Xe_WString(c.text));
}

TEST(DatasetAggregates, IntegerSumsWrapToThirtyTwoBits) {
    // Far beyond any integer type: the truncated sum is reduced, not overflowed.
    const struct {
        double sum;
        LONG expect;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {4294967296.0 + 5, 5},
                 {3e9, (LONG)(3000000000LL - 4294967296LL)},
                 {1e19, (LONG)(int)(unsigned int)(10000000000000000000ULL % 4294967296ULL)},
                 {-1e19, -(LONG)(int)(unsigned int)(10000000000000000000ULL % 4294967296ULL)}};
    Xe_Dataset d;
    d.AddColumn(u"s", XE_COL_STRING, 30, 1);
    d.AppendRow(0);
    Xe_ExprDataset ds(&d, nullptr);
    for (const auto& c : cases) {
        char text[64];
        snprintf(text, sizeof text, "%.17g", c.sum);
        d.SetColumnNF(0, u"s", Widen(text));
        EXPECT_EQ(Call(ds, u"Sum", {u"(s)"}), "I:" + std::to_string(c.expect)) << text;
    }
}

TEST(DatasetAggregates, MaxAndMinOverNulls) {
    Xe_Dataset vals;
    FillValues(vals);
    Xe_ExprDataset ds(&vals, nullptr);
    Check(ds, {
                  // The plain forms let a null restart the search; the NF forms skip it.
                  {u"Max", {u"(n)", 0, 3}, "I:2"},
                  {u"MaxNF", {u"(n)", 0, 3}, "I:3"},
                  {u"TotalMax", {u"(n)", 0, 3}, "I:3"},
                  {u"Max", {u"(n)", 0, 2}, "N"},
                  {u"Min", {u"(n)", 1, 3}, "I:1"},
                  {u"MinNF", {u"(n)"}, "I:1"},
                  {u"Min", {u"(n)", 0, 2}, "N"},
                  // Columns leave null cells out and keep the column's kind.
                  {u"Max", {u"n"}, "I:3"},
                  {u"Min", {u"n", 1}, "I:1"},
                  {u"Max", {u"c"}, "C:4"},
                  {u"MinNF", {u"c"}, "C:0.5"},
                  // Strings compare as strings.
                  {u"Max", {u"(s)"}, "S:1.5"},
                  // Empty range: the result stays.
                  {u"Max", {u"n", 4}, "S:keep"},
                  {u"Min", {u"(n)", 0, 0}, "S:keep"},
              });
}

TEST(DatasetAggregates, CountsAndAveragesOverViewAndStoredRows) {
    GroupedFixture g;
    FilteredFixture f;
    Xe_ExprDataset grouped(&g.d, nullptr), filtered(&f.d, nullptr);
    // The grouped view: 10 20 S 30 40 S 50 S.
    Check(grouped, {
                       {u"Count", {}, "I:5"},
                       {u"Count", {0, 3}, "I:2"},
                       {u"Count", {3}, "I:3"},
                       {u"Count", {8}, "I:0"},
                       {u"CountNF", {}, "I:5"},
                       {u"TotalCount", {2}, "I:3"},
                       {u"CountNF", {2, 1}, "I:1"},
                       {u"CountNF", {9}, "I:0"},
                       // A column divides by its detail rows, an expression by every
                       // row of the range, subtotal rows included.
                       {u"Avg", {u"amount"}, "D:30"},
                       {u"Avg", {u"amount", 0, 3}, "D:15"},
                       {u"Avg", {u"amount * 0 + 8"}, "D:8"},
                       {u"Avg", {u"iif(amount > 0, 1, 0) * 8"}, "D:8"},
                       {u"AvgNF", {u"amount"}, "D:30"},
                       {u"Avg", {u"amount", 0, 0}, "D:0"},
                       {u"Avg", {u"amount", 9}, "D:0"},
                       {u"Sum", {u"amount", 8}, "D:0"},
                       {u"Sum", {u"amount + 0", 0, -1}, "D:0"},
                   });
    EXPECT_EQ(Call(grouped, u"Sum", {u"amount * 0 + 1"}), "I:8");
    EXPECT_EQ(Call(grouped, u"SumNF", {u"amount * 0 + 1"}), "I:5");
    EXPECT_EQ(g.d.GetFilterStat(), 1);

    // The filtered view hides the 20: 10 30 40 50.
    Check(filtered, {
                        {u"Count", {}, "I:4"},
                        {u"CountNF", {}, "I:5"},
                        {u"Sum", {u"amount"}, "I:130"},
                        {u"SumNF", {u"amount"}, "I:150"},
                        {u"SumNF", {u"amount + 0"}, "I:150"},
                        {u"Avg", {u"amount"}, "D:32.5"},
                        {u"Avg", {u"amount + 0"}, "D:32.5"},
                        {u"AvgNF", {u"amount + 0"}, "D:30"},
                        {u"TotalAvg", {u"amount", 1, 2}, "D:25"},
                        {u"MaxNF", {u"iif(amount < 25, amount, 0)"}, "I:20"},
                        {u"Max", {u"iif(amount < 25, amount, 0)"}, "I:10"},
                    });
    // The row view is switched off only for the loop.
    EXPECT_EQ(f.d.GetFilterStat(), 1);
    EXPECT_EQ(f.d.GetRowCount(), 4);

    // The property and the evaluator reach the same members.
    Form form;
    Xe_ExprDataset ds(&g.d, &form);
    form.Hold(u"ds", &ds);
    EXPECT_EQ(EvalShow(form, u"ds.count"), "I:5");
    EXPECT_EQ(EvalShow(form, u"ds.Count(3)"), "I:3");
    EXPECT_EQ(EvalShow(form, u"ds.CountNF()"), "I:5");
}

TEST(DatasetAggregates, PivotForms) {
    PivotFixture p;
    Xe_ExprDataset ds(&p.view, nullptr);
    // Pivot table (columns c1 c2 c3): r1: 4 . 2 / r2: 8 6 . / r3: . . null.
    Check(ds, {
                  // A value column takes the pivot index second.
                  {u"Sum", {u"v", 0}, "D:12"},
                  {u"Sum", {u"v", 2}, "D:2"},
                  {u"Sum", {u"v", 0, 1}, "D:8"},
                  {u"Sum", {u"v", 0, 0, 1}, "D:4"},
                  {u"SumNF", {u"v", 1}, "D:6"},
                  {u"Avg", {u"v", 0}, "D:6"},
                  {u"Max", {u"v", 0}, "I:8"},
                  {u"MinNF", {u"v", 0}, "I:4"},
                  {u"Count", {u"v", 0}, "I:2"},
                  {u"Count", {u"v", 2}, "I:1"}, // the null cell holds no value
                  {u"CountNF", {u"v", 2}, "D:1"},
                  {u"CountNF", {u"v", 0, 1, 2000000000}, "D:1"},
                  {u"CountNF", {u"v", 0, 0, -1}, "D:0"},
                  {u"CountNF", {0, 0}, "D:0"},
                  // Counts without a value column count the filled cells.
                  {u"Count", {}, "I:5"},
                  {u"Count", {0, 3, 2}, "I:2"},
                  {u"CountNF", {0, 3, 1}, "D:1"},
                  // Expressions take the pivot index last and read that column.
                  {u"Sum", {u"v + 0", 0, 3, 0}, "I:12"},
                  {u"Sum", {u"v + 0", 0, 3, 1}, "I:6"},
                  {u"Avg", {u"v + 0", 0, 3, 0}, "D:4"},
                  // Over all pivot rows an expression average divides by the
                  // filled cells of the column ...
                  {u"AvgNF", {u"v + 0", 0, 3, 0}, "D:6"},
                  // ... and gives 0 where the column has none.
                  {u"AvgNF", {u"v + 0", 2, 1, 0}, "D:0"},
                  {u"AvgNF", {u"v + 0", 2, 1, 1}, "D:0"},
                  {u"Max", {u"v + 0", 0, 2, 0}, "I:8"},
              });

    // A local filter hiding r2: the plain forms read through it, the NF forms past it,
    // over the pivot rows (not the records behind them).
    p.view.LocFilter(1);
    ASSERT_EQ(p.view.GetLocFilterStat(), 1);
    EXPECT_EQ(p.view.GetRowCount(), 2);
    EXPECT_EQ(p.view.GetRowCountNF(), 3);
    Check(ds, {
                  {u"SumNF", {u"v * 0 + 1", 0, 99, 0}, "I:3"},
                  {u"CaseCountNF", {u"1", 0, 99, 1, 1}, "I:3"},
                  {u"CaseCount", {u"1", 0, 99, 1, 1}, "I:2"},
                  {u"Sum", {u"v", 0}, "D:4"},
                  {u"SumNF", {u"v", 0}, "D:12"},
                  {u"Sum", {u"v + 0", 0, 2, 0}, "I:4"},
                  {u"SumNF", {u"v + 0", 0, 3, 0}, "I:12"},
                  {u"AvgNF", {u"v + 0", 0, 3, 0}, "D:6"},
                  {u"MaxNF", {u"v + 0", 0, 3, 0}, "I:8"},
                  {u"Count", {u"v", 0}, "I:1"},
                  {u"CountNF", {u"v", 0}, "D:2"},
              });
    EXPECT_EQ(p.view.GetLocFilterStat(), 1);
}

TEST(DatasetAggregates, PivotTablesTotalsFromCode) {
    PivotFixture p;
    Xe_ExprDataset ds(&p.view, nullptr);
    Xe_Dataset plain;
    FillValues(plain);
    Xe_ExprDataset values(&plain, nullptr);
    auto run = [](Xe_ExprDataset& on, LONG (Xe_ExprDataset::*m)(const Xe_VariantList*, Xe_Variant&),
                  const std::vector<A>& args, bool list = true) {
        Xe_VariantList l;
        for (const A& a : args) l.Add(a.v);
        Xe_Variant result(u"keep");
        EXPECT_EQ((on.*m)(list ? &l : nullptr, result), 0);
        return Show(result);
    };
    using D = Xe_ExprDataset;
    EXPECT_EQ(run(ds, &D::call_CountNN, {}), "I:5");
    EXPECT_EQ(run(ds, &D::call_CountNN, {}, false), "I:5");
    EXPECT_EQ(run(ds, &D::call_CountNN, {u"v"}), "I:4");
    EXPECT_EQ(run(ds, &D::call_CountNN, {u"v", 0, 3, 0}), "I:2");
    EXPECT_EQ(run(ds, &D::call_SumNN, {u"v"}), "D:20");
    EXPECT_EQ(run(ds, &D::call_SumNN, {u"v", 0, 3, 1}), "D:6");
    EXPECT_EQ(run(ds, &D::call_AvgNN, {u"v"}), "D:5");
    EXPECT_EQ(run(ds, &D::call_AvgNN, {u"v", 0, 3, 0}), "D:6");
    // Expressions: empty cells of the pivot column are left out.
    EXPECT_EQ(run(ds, &D::call_SumNN, {u"v * 0 + 1", 0, 3, 0}), "I:2");
    EXPECT_EQ(run(ds, &D::call_SumNN, {u"v * 0 + 1", 0, 3, 2}), "I:2");
    EXPECT_EQ(run(ds, &D::call_AvgNN, {u"v + 0", 0, 3, 0}), "D:0");
    EXPECT_EQ(run(values, &D::call_SumNN, {u"(c)"}), "D:8.25");
    // Nothing to total.
    EXPECT_EQ(run(ds, &D::call_SumNN, {}), "D:0");
    EXPECT_EQ(run(ds, &D::call_CountNN, {u"v", 3}), "I:0");
    EXPECT_EQ(run(ds, &D::call_AvgNN, {u"v", 0, 0}), "D:0");
}

TEST(DatasetAggregates, ConditionsCountOnlyTrueValues) {
    GroupedFixture g;
    Xe_ExprDataset ds(&g.d, nullptr);
    Check(ds, {
                  {u"CaseCount", {u"\"1\""}, "I:0"},
                  {u"CaseCount", {u"1"}, "I:5"},
                  {u"CaseCount", {u"\"TRUE\""}, "I:5"},
                  {u"CaseCount", {u"\"tRuE\""}, "I:5"},
                  {u"CaseCount", {u"1.0"}, "I:0"},
                  {u"CaseCount", {u"-1"}, "I:5"},
                  {u"CaseCount", {u"0"}, "I:0"},
                  {u"CaseCount", {u"nosuch"}, "I:0"},
                  {u"CaseCount", {u"amount > 15"}, "I:4"},
                  {u"CaseCount", {u"amount > 15", 0, 3}, "I:1"},
                  {u"CaseCountNF", {u"amount > 15", 0, 3}, "I:2"},
                  {u"TotalCaseCount", {u"1"}, "I:5"},
                  // The value expression is read only on true rows.
                  {u"CaseSum", {u"amount > 15", u"amount"}, "I:140"},
                  {u"CaseSum", {u"amount > 15", u"price"}, "D:11.5"},
                  {u"CaseSum", {u"\"true\"", u"1"}, "I:5"},
                  {u"CaseAvg", {u"amount < 35", u"amount"}, "D:20"},
                  {u"CaseMax", {u"amount < 35", u"amount"}, "I:30"},
                  {u"CaseMin", {u"amount > 15", u"amount"}, "I:20"},
                  {u"CaseMinNF", {u"amount > 15", u"amount"}, "I:20"},
                  // Never true: Avg, Max and Min leave the result, Sum gives 0.
                  {u"CaseAvg", {u"0", u"amount"}, "S:keep"},
                  {u"CaseAvgNF", {u"\"1\"", u"amount"}, "S:keep"},
                  {u"CaseSum", {u"0", u"amount"}, "I:0"},
                  {u"CaseMax", {u"0", u"amount"}, "N"},
                  // Empty ranges.
                  {u"CaseSum", {u"1", u"amount", 8}, "D:0"},
                  {u"CaseAvg", {u"1", u"amount", 0, 0}, "D:0"},
                  {u"CaseCount", {u"1", 8}, "I:0"},
                  {u"CaseMax", {u"1", u"amount", 8}, "S:keep"},
              });
}

TEST(DatasetAggregates, ConditionalTotalsOverGroupsAndFilters) {
    GroupedFixture g;
    FilteredFixture f;
    Xe_ExprDataset grouped(&g.d, nullptr), filtered(&f.d, nullptr);
    // View rows 2 and 3 are S(a) and b30; stored rows 2 and 3 are b30 and b40.
    Check(grouped, {
                       {u"CaseSum", {u"1", u"amount"}, "I:150"},
                       {u"CaseSum", {u"1", u"amount", 2, 2}, "I:30"},
                       {u"CaseSumNF", {u"1", u"amount", 2, 2}, "I:70"},
                       {u"TotalCaseSum", {u"1", u"amount"}, "I:150"},
                       {u"CaseAvgNF", {u"1", u"price + 0", 0, 3}, "D:1.33333"},
                       {u"CaseMaxNF", {u"1", u"amount", 1, 3}, "I:40"},
                   });
    EXPECT_EQ(g.d.GetFilterStat(), 1);
    EXPECT_EQ(g.d.GetRowCount(), 8);
    Check(filtered, {
                        {u"CaseSum", {u"1", u"amount"}, "I:130"},
                        {u"CaseSumNF", {u"1", u"amount"}, "I:150"},
                        {u"CaseCountNF", {u"amount = 20"}, "I:1"},
                        {u"CaseCount", {u"amount = 20"}, "I:0"},
                    });
    EXPECT_EQ(f.d.GetFilterStat(), 1);

    // A null value on the last true row ends the search with that null.
    Xe_Dataset vals;
    FillValues(vals);
    Xe_ExprDataset values(&vals, nullptr);
    Check(values, {
                      {u"CaseMax", {u"1", u"(n)", 0, 2}, "N"},
                      {u"CaseMax", {u"1", u"(n)"}, "I:2"},
                      {u"CaseMax", {u"n = 3 or n = 2", u"(x)"}, "N"},
                      {u"CaseMin", {u"1", u"(c)"}, "C:0.5"},
                      {u"CaseSum", {u"1", u"(s)", 0, 2}, "I:2"},
                      {u"CaseSum", {u"1", u"(c)", 0, 2}, "D:3.75"},
                  });
}

TEST(DatasetAggregates, ConditionsInAPivotKeepOrSkipEmptyCells) {
    PivotFixture p;
    Xe_ExprDataset ds(&p.view, nullptr);
    // Pivot column c2 (index 1) has a cell in r2 only; c3 (2) in r1 and r3 (null).
    Check(ds, {
                  {u"CaseCount", {u"1", 0, 3, 1}, "I:1"},
                  {u"CaseCount", {u"1", 0, 3, 1, 1}, "I:3"},
                  {u"CaseCount", {u"1", 0, 3, 2}, "I:2"},
                  {u"CaseCountNF", {u"1", 0, 3, 1}, "I:1"},
                  {u"CaseCountNF", {u"1", 0, 3, 1, 1}, "I:3"},
                  {u"CaseSum", {u"1", u"v", 0, 3, 0}, "I:12"},
                  {u"CaseSum", {u"v > 5", u"v", 0, 3, 0}, "I:8"},
                  {u"CaseAvg", {u"1", u"v", 0, 3, 2}, "D:1"},
                  {u"CaseMax", {u"1", u"v", 0, 3, 2}, "N"},
                  {u"CaseMaxNF", {u"1", u"v", 0, 3, 0}, "I:8"},
              });
    p.view.LocFilter(0); // hides r1
    Check(ds, {
                  {u"CaseSum", {u"1", u"v", 0, 2, 0}, "I:8"},
                  {u"CaseSumNF", {u"1", u"v", 0, 3, 0}, "I:12"},
                  {u"CaseCountNF", {u"1", 0, 3, 2}, "I:2"},
              });
    EXPECT_EQ(p.view.GetLocFilterStat(), 1);
}

TEST(DatasetAggregates, NegativeStartsReadFromTheFirstRow) {
    GroupedFixture g;
    PivotFixture p;
    Xe_ExprDataset grouped(&g.d, nullptr), pivot(&p.view, nullptr);
    // Each call with start -3 answers as the same call with start 0.
    const std::vector<Case> calls[] = {
        {{u"Count", {-3, 4}, ""},
         {u"CountNF", {-3, 4}, ""},
         {u"Sum", {u"amount", -3, 4}, ""},
         {u"SumNF", {u"amount + 0", -3, 4}, ""},
         {u"Avg", {u"amount", -3, 4}, ""},
         {u"AvgNF", {u"amount + 0", -3, 4}, ""},
         {u"Max", {u"amount + 0", -3, 4}, ""},
         {u"MaxNF", {u"amount", -3, 4}, ""},
         {u"Min", {u"amount", -3, 4}, ""},
         {u"MinNF", {u"amount + 0", -3, 4}, ""},
         {u"CaseCount", {u"1", -3, 4}, ""},
         {u"CaseCountNF", {u"1", -3, 4}, ""},
         {u"CaseSum", {u"1", u"amount", -3, 4}, ""},
         {u"CaseSumNF", {u"1", u"amount", -3, 4}, ""},
         {u"CaseAvg", {u"1", u"amount", -3, 4}, ""},
         {u"CaseAvgNF", {u"1", u"amount", -3, 4}, ""},
         {u"CaseMax", {u"1", u"amount", -3, 4}, ""},
         {u"CaseMaxNF", {u"1", u"amount", -3, 4}, ""},
         {u"CaseMin", {u"1", u"amount", -3, 4}, ""},
         {u"CaseMinNF", {u"1", u"amount", -3, 4}, ""}},
        {{u"Sum", {u"v", 0, -3, 4}, ""},
         {u"CountNF", {u"v", 0, -3, 4}, ""},
         {u"AvgNF", {u"v + 0", -3, 4, 0}, ""},
         {u"CaseCount", {u"1", -3, 4, 0}, ""},
         {u"CaseSumNF", {u"1", u"v", -3, 4, 0}, ""}},
    };
    Xe_ExprDataset* on[] = {&grouped, &pivot};
    for (int k = 0; k < 2; ++k)
        for (const Case& c : calls[k]) {
            std::vector<A> from0 = c.args;
            for (A& a : from0)
                if (a.v.vt == XE_VAR_INTEGER && a.v.ToInteger() == -3) a.v = (LONG)0;
            const std::string want = Call(*on[k], c.name, from0);
            EXPECT_NE(want, "S:keep") << Narrow(Xe_WString(c.name));
            EXPECT_EQ(Call(*on[k], c.name, c.args), want) << Narrow(Xe_WString(c.name));
        }
    // Only the first row reaches past a start of -3 with a count of 4.
    EXPECT_EQ(Call(grouped, u"Sum", {u"amount", -3, 1}), "I:10");
    EXPECT_EQ(Call(grouped, u"CaseCount", {u"1", -3}), "I:5");
    // Extreme arguments stay within the rows.
    EXPECT_EQ(Call(grouped, u"Sum", {u"amount", -2147483647 - 1, 2147483647}), "I:150");
    EXPECT_EQ(Call(grouped, u"CaseSumNF", {u"1", u"amount", 2147483647, 2147483647}), "D:0");
    EXPECT_EQ(Call(grouped, u"CountNF", {2147483647, 2147483647}), "I:0");
    EXPECT_EQ(Call(pivot, u"CountNF", {2147483647, 2147483647}), "D:0");
}

TEST(DatasetAggregates, MissingDatasetOrArguments) {
    Xe_ExprDataset unbound;
    GroupedFixture g;
    Xe_ExprDataset bound(&g.d, nullptr);
    using D = Xe_ExprDataset;
    const struct {
        LONG (D::*member)(const Xe_VariantList*, Xe_Variant&);
        const char* name;
        int minimum;
        const char* none; // the answer without a dataset or with too few arguments
    } members[] = {
        {&D::call_Count, "Count", 0, "D:0"},
        {&D::call_CountNF, "CountNF", 0, "D:0"},
        {&D::call_Sum, "Sum", 1, "D:0"},
        {&D::call_SumNF, "SumNF", 1, "D:0"},
        {&D::call_Avg, "Avg", 1, "S:keep"},
        {&D::call_AvgNF, "AvgNF", 1, "S:keep"},
        {&D::call_Max, "Max", 1, "S:keep"},
        {&D::call_MaxNF, "MaxNF", 1, "S:keep"},
        {&D::call_Min, "Min", 1, "S:keep"},
        {&D::call_MinNF, "MinNF", 1, "S:keep"},
        {&D::call_CountNN, "CountNN", 0, "D:0"},
        {&D::call_SumNN, "SumNN", 1, "D:0"},
        {&D::call_AvgNN, "AvgNN", 1, "D:0"},
        {&D::call_CaseCount, "CaseCount", 1, "I:0"},
        {&D::call_CaseCountNF, "CaseCountNF", 1, "I:0"},
        {&D::call_CaseSum, "CaseSum", 2, "D:0"},
        {&D::call_CaseSumNF, "CaseSumNF", 2, "D:0"},
        {&D::call_CaseAvg, "CaseAvg", 2, "D:0"},
        {&D::call_CaseAvgNF, "CaseAvgNF", 2, "D:0"},
        {&D::call_CaseMax, "CaseMax", 2, "S:keep"},
        {&D::call_CaseMaxNF, "CaseMaxNF", 2, "S:keep"},
        {&D::call_CaseMin, "CaseMin", 2, "S:keep"},
        {&D::call_CaseMinNF, "CaseMinNF", 2, "S:keep"},
    };
    for (const auto& m : members) {
        Xe_VariantList enough;
        for (int i = 0; i < m.minimum; ++i) enough.Add(Xe_Variant(u"amount"));
        Xe_Variant result(u"keep");
        EXPECT_EQ((unbound.*m.member)(&enough, result), 0) << m.name;
        EXPECT_EQ(Show(result), m.none) << m.name << " unbound";
        if (m.minimum == 0) continue;
        Xe_VariantList fewer;
        for (int i = 0; i + 1 < m.minimum; ++i) fewer.Add(Xe_Variant(u"amount"));
        result = u"keep";
        EXPECT_EQ((bound.*m.member)(&fewer, result), 0) << m.name;
        EXPECT_EQ(Show(result), m.none) << m.name << " too few";
        result = u"keep";
        EXPECT_EQ((bound.*m.member)(nullptr, result), 0) << m.name;
        EXPECT_EQ(Show(result), m.none) << m.name << " no list";
    }
    // Count needs a dataset only.
    Xe_Variant result;
    EXPECT_EQ(bound.call_Count(nullptr, result), 0);
    EXPECT_EQ(Show(result), "I:5");
}

TEST(DatasetAggregates, ExpressionsReachTheFormAndRowContexts) {
    FilteredFixture f;
    Xe_Dataset vals;
    FillValues(vals);
    Form form;
    Xe_ExprDataset sales(&f.d, &form), values(&vals, &form);
    form.Hold(u"ds", &sales);
    form.Hold(u"vals", &values);
    // Names that are not columns of the row resolve through the form.
    EXPECT_EQ(EvalShow(form, u"ds.Sum(\"amount + vals.Count()\")"), "I:146");
    EXPECT_EQ(EvalShow(form, u"ds.CaseCount(\"amount > vals.Sum(\\\"n + 0\\\") * 5\")"), "I:2");
    EXPECT_EQ(EvalShow(form, u"ds.CaseMax(\"1\", \"vals.Max(\\\"n\\\") * amount\")"), "I:150");

    // Inside a row context the dataset's members need no prefix.
    Xe_DatasetCtx ctx(&form, nullptr, &f.d, nullptr, nullptr);
    const struct {
        const char16_t* text;
        const char* expect;
    } cases[] = {
        {u"Count()", "I:4"},
        {u"CountNF()", "I:5"},
        {u"count", "I:4"},
        {u"Sum(\"amount\")", "I:130"},
        {u"TotalCaseSum(\"amount > 15\", \"amount\")", "I:140"},
        {u"Avg(\"amount\", 1, 2)", "D:35"},
    };
    for (const auto& c : cases) {
        Xe_Variant v;
        EXPECT_EQ(Eval(&ctx, c.text, v), 0) << Narrow(Xe_WString(c.text));
        EXPECT_EQ(Show(v), c.expect) << Narrow(Xe_WString(c.text));
    }
    EXPECT_EQ(f.d.GetFilterStat(), 1);
}

TEST(DatasetAggregates, CurdataInLargestAndSmallestNamesTheDatasetObject) {
    // "curdata" names the wrapper of the call's own row context, which ends with the
    // call: the total must name the dataset object called instead.
    GroupedFixture g;
    FilteredFixture f;
    PivotFixture p;
    Form form;
    Xe_ExprDataset grouped(&g.d, &form), filtered(&f.d, &form), pivot(&p.view, &form);
    form.Hold(u"g", &grouped);
    form.Hold(u"f", &filtered);
    form.Hold(u"p", &pivot);
    const char16_t* members[][2] = {
        {u"Max", nullptr},     {u"MaxNF", nullptr},  {u"Min", nullptr},
        {u"MinNF", nullptr},   {u"TotalMax", nullptr}, {u"TotalMin", nullptr},
        {u"CaseMax", u"1"},    {u"CaseMaxNF", u"1"}, {u"CaseMin", u"1"},
        {u"CaseMinNF", u"1"},
    };
    for (Xe_ExprDataset* ds : {&grouped, &filtered, &pivot}) {
        for (const auto& m : members) {
            Xe_VariantList args;
            if (m[1]) args.Add(Xe_Variant(m[1]));
            args.Add(Xe_Variant(u"curdata"));
            Xe_Variant result;
            EXPECT_EQ(ds->CallMethod(Xe_WString(m[0]), &args, result), 0);
            ASSERT_EQ(result.vt, XE_VAR_OBJECT) << Narrow(Xe_WString(m[0]));
            EXPECT_EQ(result.GetConstObject()->GetObjectW(), ds) << Narrow(Xe_WString(m[0]));
            // Still usable after the call: its members answer for the same rows.
            Xe_Variant count, direct;
            Xe_Object* named = result.GetConstObject()->GetObjectW();
            EXPECT_EQ(named->CallMethod(Xe_WString(u"Count"), nullptr, count), 0);
            EXPECT_EQ(ds->CallMethod(Xe_WString(u"Count"), nullptr, direct), 0);
            EXPECT_EQ(count.ToInteger(), direct.ToInteger()) << Narrow(Xe_WString(m[0]));
        }
    }
    // Through the evaluator, with the value read on.
    EXPECT_EQ(EvalShow(form, u"g.Max(\"curdata\").Count()"), "I:5");
    EXPECT_EQ(EvalShow(form, u"f.CaseMin(\"1\", \"curdata\").Sum(\"amount\")"), "I:130");
}
