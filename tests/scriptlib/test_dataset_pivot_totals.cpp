// The dataset object's pivot shape, its totals down and along the pivot table
// (column and expression forms) and the recalculation commands with their events.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeScriptLib/Xe_Script.h"
#include "dataset_fixtures.h"
#include "recording_dataset.h"
#include "script_doubles.h"

using namespace xetest;

namespace {

using Member = LONG (Xe_ExprDataset::*)(const Xe_VariantList*, Xe_Variant&);

Xe_Variant I(LONG n) { return Xe_Variant(n); }
Xe_Variant T(const WCHAR* s) { return Xe_Variant(s); }

// "6d" a DECIMAL, "3i" an INTEGER, "null", or the text of any other value.
std::string Show(const Xe_Variant& v) {
    char buf[64];
    switch (v.vt) {
    case XE_VAR_NULL:
        return "null";
    case XE_VAR_INTEGER:
        return std::to_string(v.ToInteger()) + "i";
    case XE_VAR_DECIMAL:
        std::snprintf(buf, sizeof buf, "%gd", v.ToDouble());
        return buf;
    default:
        return Narrow(v.ToString());
    }
}

// Calls a member with a result that starts as the text "kept" (or as given).
std::string Call(Xe_ExprDataset& ds, Member m, const std::vector<Xe_Variant>& values,
                const Xe_Variant& start = Xe_Variant(u"kept"), LONG* code = nullptr) {
    Xe_VariantList args;
    for (const Xe_Variant& v : values) args.Add(v);
    Xe_Variant r(start);
    const LONG rc = (ds.*m)(&args, r);
    if (code) *code = rc;
    else EXPECT_EQ(rc, 0);
    return Show(r);
}

// The member a script name reaches, run as a script call would run it.
std::string Script(Xe_ExprDataset& ds, const WCHAR* name, const std::vector<Xe_Variant>& values,
                   const Xe_Variant& start = Xe_Variant(u"kept")) {
    Xe_VariantList args;
    for (const Xe_Variant& v : values) args.Add(v);
    Xe_Variant r(start);
    EXPECT_EQ(ds.CallMethod(Xe_WString(name), &args, r), 0) << Narrow(name);
    return Show(r);
}

// Pivot fixture cells (columns c1 c2 c3):   r1: 4 . 2   r2: 8 6 .   r3: . . null

TEST(PivotShape, PositionsAndCounts) {
    Xe_ExprDataset unbound;
    Xe_Variant r;
    // Script names do not reach an unbound object; its members answer all the same.
    const struct {
        const WCHAR* name;
        const char* value;
    } names[] = {{u"GetPivotIndex", "-1i"}, {u"GetPivotCount", "0i"}};
    for (const auto& c : names) {
        Xe_Object::Xe_MethodFunc f = Xe_ExprDataset::GetDSetMethodFunc(c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ((unbound.*f)(nullptr, r), 0);
        EXPECT_EQ(Show(r), c.value) << Narrow(c.name);
    }
    EXPECT_EQ(Call(unbound, &Xe_ExprDataset::call_GetPivotRowPosition, {}), "-1i");
    EXPECT_EQ(Call(unbound, &Xe_ExprDataset::call_GetPivotRowCount, {}), "0i");

    PivotFixture p;
    Xe_ExprDataset ds(&p.view, nullptr);
    EXPECT_EQ(Script(ds, u"GetPivotCount", {}), "3i");
    EXPECT_EQ(Script(ds, u"GetPivotIndex", {}), "-1i");
    EXPECT_EQ(Call(ds, &Xe_ExprDataset::call_GetPivotRowCount, {}), "3i");
    EXPECT_EQ(Call(ds, &Xe_ExprDataset::call_GetPivotRowPosition, {}), "-1i");
    ASSERT_EQ(ds.SetPivotRowPosition(1), 1);
    ASSERT_EQ(ds.SetPivotColPosition(2), 1);
    EXPECT_EQ(Call(ds, &Xe_ExprDataset::call_GetPivotRowPosition, {}), "1i");
    EXPECT_EQ(Script(ds, u"GetPivotIndex", {}), "2i");
    ASSERT_EQ(ds.GetProperty(Xe_WString(u"pivotindex"), nullptr, r), 0);
    EXPECT_EQ(Show(r), "2i");
    ASSERT_EQ(ds.GetProperty(Xe_WString(u"pivotindexcount"), nullptr, r), 0);
    EXPECT_EQ(Show(r), "3i");

    // A dataset that is no pivot view has no pivot table.
    GroupedFixture g;
    Xe_ExprDataset plain(&g.d, nullptr);
    EXPECT_EQ(Script(plain, u"GetPivotCount", {}), "0i");
    EXPECT_EQ(Call(plain, &Xe_ExprDataset::call_GetPivotRowCount, {}), "0i");
}

// Down one pivot column: (column, pivot index, start, count).
TEST(PivotTotals, DownAPivotColumn) {
    PivotFixture p;
    Xe_ExprDataset ds(&p.view, nullptr);
    using X = Xe_ExprDataset;
    const Xe_Variant null;
    const struct Case {
        Member m;
        std::vector<Xe_Variant> args;
        const char* value;
        Xe_Variant start = Xe_Variant(u"kept");
    } cases[] = {
        // counts: the plain form every detail pivot row, NN the non-null values
        {&X::call_PivotRowCount, {T(u"v"), I(0)}, "3i"},
        {&X::call_PivotRowCountNN, {T(u"v"), I(0)}, "2i"},
        {&X::call_PivotRowCountNN, {T(u"v"), I(2)}, "1i"},
        {&X::call_PivotRowCountNN, {T(u"v"), I(-1)}, "4i"},
        {&X::call_PivotRowCountNN, {T(u"v")}, "4i"},
        // an unknown column still counts: the cells that hold a record
        {&X::call_PivotRowCountNN, {T(u"nope"), I(2)}, "2i"},
        {&X::call_PivotRowCount, {T(u"nope"), I(2)}, "3i"},
        {&X::call_PivotRowCountNN, {T(u"v"), I(0), I(1), I(2)}, "1i"},
        // sums and averages
        {&X::call_PivotRowSum, {T(u"v"), I(0)}, "12d"},
        {&X::call_PivotRowSumNN, {T(u"v"), I(0)}, "12d"},
        {&X::call_PivotRowSum, {T(u"v"), I(-1)}, "20d"},
        {&X::call_PivotRowSum, {T(u"v"), I(0), I(0)}, "12d"},
        {&X::call_PivotRowSum, {T(u"v"), I(0), I(1)}, "0d"},
        {&X::call_PivotRowSum, {T(u"v"), I(0), I(1), I(1)}, "8d"},
        {&X::call_PivotRowSum, {T(u"v"), I(0), I(-5), I(1)}, "12d"},
        {&X::call_PivotRowSum, {T(u"v"), I(0), I(2147483647), I(5)}, "0d"},
        {&X::call_PivotRowAvg, {T(u"v"), I(0)}, "4d"},
        {&X::call_PivotRowAvgNN, {T(u"v"), I(0)}, "6d"},
        {&X::call_PivotRowAvgNN, {T(u"v"), I(2)}, "2d"},
        {&X::call_PivotRowAvgNN, {T(u"v"), I(1), I(2), I(1)}, "0d"},
        // extremes write the cell's own value, or leave the result without one
        {&X::call_PivotRowMin, {T(u"v"), I(0)}, "4i", null},
        {&X::call_PivotRowMinNN, {T(u"v"), I(-1)}, "2i", null},
        {&X::call_PivotRowMax, {T(u"v"), I(0)}, "8i", null},
        {&X::call_PivotRowMaxNN, {T(u"v"), I(1)}, "6i", null},
        {&X::call_PivotRowMax, {T(u"v"), I(1), I(0), I(1)}, "null", null},
        // an unknown column leaves the result
        {&X::call_PivotRowSum, {T(u"nope"), I(0)}, "kept"},
        {&X::call_PivotRowAvgNN, {T(u"nope"), I(0)}, "kept"},
        {&X::call_PivotRowMax, {T(u"nope"), I(0)}, "kept"},
        // too few arguments
        {&X::call_PivotRowCount, {}, "0d"},
        {&X::call_PivotRowSum, {T(u"v")}, "0d"},
        {&X::call_PivotRowMinNN, {T(u"v")}, "0d"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Call(ds, cases[i].m, cases[i].args, cases[i].start), cases[i].value)
            << "case " << i;

    // The extremes start from the result as it comes in.
    EXPECT_EQ(Call(ds, &X::call_PivotRowMin, {T(u"v"), I(0)}, I(1)), "1i");
    EXPECT_EQ(Call(ds, &X::call_PivotRowMax, {T(u"v"), I(0)}, I(1)), "8i");

    Xe_ExprDataset unbound;
    EXPECT_EQ(Call(unbound, &X::call_PivotRowCount, {T(u"v"), I(0)}), "0d");
    EXPECT_EQ(Call(unbound, &X::call_PivotRowMax, {T(u"v"), I(0)}), "0d");
    Xe_Variant r(u"kept");
    EXPECT_EQ(ds.call_PivotRowSum(nullptr, r), 0);
    EXPECT_EQ(Show(r), "0d");
}

// Along one pivot row with a column: (column, pivot row, start, count).
TEST(PivotTotals, AlongAPivotRowByColumn) {
    PivotFixture p;
    Xe_ExprDataset ds(&p.view, nullptr);
    using X = Xe_ExprDataset;
    const Xe_Variant null;
    const struct Case {
        const WCHAR* script; // null: a member no script name reaches
        Member m;
        std::vector<Xe_Variant> args;
        const char* value;
        Xe_Variant start = Xe_Variant(u"kept");
    } cases[] = {
        {u"PivotSum", &X::call_PivotColSum, {T(u"v"), I(0)}, "6d"},
        {u"PivotSum", &X::call_PivotColSum, {T(u"v"), I(0), I(0)}, "6d"},
        {u"PivotSum", &X::call_PivotColSum, {T(u"v"), I(0), I(2)}, "0d"},
        {u"PivotSum", &X::call_PivotColSum, {T(u"v"), I(0), I(2), I(1)}, "2d"},
        {u"PivotSum", &X::call_PivotColSum, {T(u"v"), I(1), I(1), I(1)}, "6d"},
        {u"PivotSum", &X::call_PivotColSum, {T(u"v"), I(-1)}, "20d"},
        {u"PivotSum", &X::call_PivotColSum, {T(u"v"), I(0), I(-2), I(1)}, "6d"},
        {nullptr, &X::call_PivotColSumNN, {T(u"v"), I(1)}, "14d"},
        {u"PivotAvg", &X::call_PivotColAvgNN, {T(u"v"), I(0)}, "3d"},
        {nullptr, &X::call_PivotColAvg, {T(u"v"), I(0)}, "2d"},
        {u"PivotAvg", &X::call_PivotColAvgNN, {T(u"v"), I(2)}, "0d"},
        {u"PivotCount", &X::call_PivotColCountNN, {T(u"v"), I(0)}, "2i"},
        {u"PivotCount", &X::call_PivotColCountNN, {T(u"v"), I(2)}, "0i"},
        {u"PivotCount", &X::call_PivotColCountNN, {T(u"v")}, "4i"},
        {nullptr, &X::call_PivotColCount, {T(u"v"), I(0)}, "3i"},
        {u"PivotMin", &X::call_PivotColMin, {T(u"v"), I(1)}, "6i", null},
        {nullptr, &X::call_PivotColMinNN, {T(u"v"), I(0)}, "2i", null},
        {u"PivotMax", &X::call_PivotColMax, {T(u"v"), I(1)}, "8i", null},
        {nullptr, &X::call_PivotColMaxNN, {T(u"v"), I(0), I(1), I(1)}, "null", null},
        {u"PivotMax", &X::call_PivotColMax, {T(u"v"), I(2)}, "null", null}, // only a null
        {u"PivotMax", &X::call_PivotColMax, {T(u"nope-"), I(2)}, "0d"}, // fails: empty values
        // too few arguments
        {u"PivotSum", &X::call_PivotColSum, {T(u"v")}, "0d"},
        {u"PivotCount", &X::call_PivotColCountNN, {}, "0d"},
        {u"PivotMin", &X::call_PivotColMin, {T(u"v")}, "0d"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(Call(ds, c.m, c.args, c.start), c.value) << "case " << i;
        if (c.script) {
            EXPECT_EQ(Xe_ExprDataset::GetDSetMethodFunc(c.script), (Xe_Object::Xe_MethodFunc)c.m);
            EXPECT_EQ(Script(ds, c.script, c.args, c.start), c.value) << "script case " << i;
        }
    }
    Xe_ExprDataset unbound;
    EXPECT_EQ(Call(unbound, &X::call_PivotColSum, {T(u"v"), I(0)}), "0d");

    // Under the local filter the pivot rows are those the filter leaves.
    p.view.LocFilter(0); // hides r1
    EXPECT_EQ(Call(ds, &X::call_PivotColSum, {T(u"v"), I(0)}), "14d");
    EXPECT_EQ(Call(ds, &X::call_PivotRowSum, {T(u"v"), I(0)}), "8d");
}

// The text names no column: it is evaluated at the object's current row, once per
// pivot column of the range; the pivot row argument is not used.
TEST(PivotTotals, AlongAPivotRowByExpression) {
    PivotFixture p;
    Xe_ExprDataset ds(&p.view, nullptr);
    ds.SetCurRow(1, 0, -1); // r2: 8 6 .
    using X = Xe_ExprDataset;
    const struct Case {
        Member m;
        std::vector<Xe_Variant> args;
        const char* value;
    } cases[] = {
        // the expression 1 counts every pivot column, whatever the pivot row says
        {&X::call_PivotColCountNN, {T(u"1"), I(0)}, "3i"},
        {&X::call_PivotColCountNN, {T(u"1"), I(-1)}, "3i"},
        {&X::call_PivotColCountNN, {T(u"1"), I(7)}, "3i"},
        {&X::call_PivotColCount, {T(u"1")}, "3i"},
        // the truth test: pivotindex 0 is false, the text "true" is true, "1" is not
        {&X::call_PivotColCountNN, {T(u"pivotindex"), I(0)}, "2i"},
        {&X::call_PivotColCountNN, {T(u"\"TRUE\""), I(0)}, "3i"},
        {&X::call_PivotColCountNN, {T(u"\"1\""), I(0)}, "0i"},
        // cells of the current row, column by column
        {&X::call_PivotColSum, {T(u"v+0"), I(0)}, "14d"},
        {&X::call_PivotColSum, {T(u"v+0"), I(2)}, "14d"},
        {&X::call_PivotColSum, {T(u"v*2"), I(0), I(1), I(1)}, "12d"},
        // a number first is an expression, not a column index
        {&X::call_PivotColSum, {I(2), I(0)}, "6d"},
        {&X::call_PivotColSum, {I(2), I(0), I(1)}, "4d"},
        // a negative start is raised to 0; a count past the table is cut to it
        {&X::call_PivotColSum, {T(u"1"), I(0), I(-3)}, "3d"},
        {&X::call_PivotColSum, {T(u"1"), I(0), I(1), I(99)}, "2d"},
        {&X::call_PivotColSum, {T(u"1"), I(0), I(4)}, "0d"},
        // averages divide by the columns of the range
        {&X::call_PivotColAvgNN, {T(u"pivotindex"), I(0)}, "1d"},
        {&X::call_PivotColAvg, {T(u"pivotindex"), I(0), I(1)}, "1.5d"},
        {&X::call_PivotColAvgNN, {T(u"pivotindex"), I(0), I(3)}, "0d"},
        // extremes by value, written only when a column was evaluated
        {&X::call_PivotColMax, {T(u"pivotindex-5"), I(0)}, "-3d"},
        {&X::call_PivotColMaxNN, {T(u"0-pivotindex-5"), I(0)}, "-5d"},
        {&X::call_PivotColMin, {T(u"pivotindex+1"), I(0)}, "1d"},
        {&X::call_PivotColMinNN, {T(u"pivotindex+1"), I(0), I(2)}, "3d"},
        {&X::call_PivotColMax, {T(u"pivotindex"), I(0), I(3)}, "kept"},
        {&X::call_PivotColMax, {T(u"pivotindex"), I(0), I(9), I(2)}, "kept"},
        {&X::call_PivotColMin, {T(u"pivotindex"), I(0), I(0), I(0)}, "kept"},
        {&X::call_PivotColMin, {T(u"pivotindex"), I(0), I(1), I(-4)}, "1d"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Call(ds, cases[i].m, cases[i].args), cases[i].value) << "case " << i;

    // The script names: the number 2 first sums 2 once per pivot column.
    EXPECT_EQ(Script(ds, u"PivotSum", {I(2), I(0)}), "6d");
    EXPECT_EQ(Script(ds, u"PivotCount", {I(1), I(5)}), "3i");
    EXPECT_EQ(Script(ds, u"PivotMax", {T(u"pivotindex-5"), I(0), I(7)}), "kept");

    // The object's own positions are not moved by the loop.
    EXPECT_EQ(ds.GetPivotColPosition(), -1);
    EXPECT_EQ(ds.GetCurRow(), 1);
    ds.SetCurRow(0, 0, -1); // r1: 4 . 2
    EXPECT_EQ(Call(ds, &X::call_PivotColSum, {T(u"v+0"), I(1)}), "6d");
}

// A dataset that is no pivot view: column totals are 0, an expression leaves the
// result, but the not-null count answers 0.
TEST(PivotTotals, OnADatasetThatIsNoPivot) {
    GroupedFixture g;
    Xe_ExprDataset ds(&g.d, nullptr);
    ds.SetCurRow(0, 0, -1);
    using X = Xe_ExprDataset;
    const struct Case {
        Member m;
        std::vector<Xe_Variant> args;
        const char* value;
    } cases[] = {
        {&X::call_PivotColSum, {T(u"amount"), I(0)}, "0d"},
        {&X::call_PivotColCountNN, {T(u"amount"), I(0)}, "0i"},
        {&X::call_PivotRowSum, {T(u"amount"), I(0)}, "0d"},
        {&X::call_PivotRowCount, {T(u"amount"), I(0)}, "0i"},
        {&X::call_PivotRowMax, {T(u"amount"), I(0)}, "kept"},
        {&X::call_PivotColMax, {T(u"amount"), I(0)}, "kept"},
        {&X::call_PivotColSum, {T(u"1"), I(0)}, "kept"},
        {&X::call_PivotColAvgNN, {T(u"1"), I(0)}, "kept"},
        {&X::call_PivotColCount, {T(u"1"), I(0)}, "kept"},
        {&X::call_PivotColCountNN, {T(u"1"), I(0)}, "0i"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Call(ds, cases[i].m, cases[i].args), cases[i].value) << "case " << i;
}

// Script text reaching the totals through a form that holds the dataset object.
TEST(PivotTotals, ThroughTheEvaluator) {
    PivotFixture p;
    struct Form : TestForm {
        Form() : TestForm(u"form") {}
        Xe_Object* held = nullptr;
        int IsValidComponent(Xe_Object* c) const override {
            return c == held || TestForm::IsValidComponent(c);
        }
    } form;
    Xe_ExprDataset ds(&p.view, &form);
    form.datasets[u"pv"] = &ds;
    form.held = &ds;
    ds.SetCurRow(0, 0, -1);
    const struct {
        const WCHAR* text;
        const char* value;
    } cases[] = {
        {u"pv.PivotSum(\"v\", 1)", "14d"},
        {u"pv.pivotsum(\"v\", 0, 2)", "0d"},
        {u"pv.PivotAvg(\"v\", 0)", "3d"},
        {u"pv.PivotCount(1, 9)", "3i"},
        {u"pv.PivotMax(\"v\", -1)", "8i"},
        {u"pv.PivotMin(\"pivotindex - 5\", 0)", "-5d"},
        {u"pv.PivotSum(\"v + 1\", 0)", "9d"},
        {u"pv.GetPivotCount()", "3i"},
        {u"pv.GetPivotIndex()", "-1i"},
        {u"pv.pivotindexcount", "3i"},
    };
    for (const auto& c : cases) {
        Xe_Variant v;
        EXPECT_EQ(Eval(&form, c.text, v), 0) << Narrow(c.text);
        EXPECT_EQ(Show(v), c.value) << Narrow(c.text);
    }
}

// ---------------------------------------------------------------- recalculation

TEST(PivotRecalc, UnboundCommandsFail) {
    RecordingDataset unbound(nullptr);
    for (const WCHAR* name : {u"RecalcPivot", u"RecalcGroup", u"ModifyKeyStat"}) {
        Xe_Object::Xe_MethodFunc f = Xe_ExprDataset::GetDSetMethodFunc(name);
        ASSERT_NE(f, nullptr);
        Xe_Variant r(u"kept");
        EXPECT_EQ((unbound.*f)(nullptr, r), XE_ERR_SCRIPT_ARGUMENT) << Narrow(name);
        EXPECT_EQ(Show(r), "kept");
    }
    EXPECT_EQ(unbound.Log(), "");
}

TEST(PivotRecalc, RebuildsAndAnnounces) {
    // RecalcPivot takes rows added to the bound dataset into the pivot table.
    {
        PivotFixture p;
        RecordingDataset ds(&p.view);
        ASSERT_EQ(ds.SetRowPosition(1), 1);
        ASSERT_EQ(ds.SetPivotColPosition(1), 1);
        ds.Log();
        const int row = p.data.AppendRow(0);
        p.data.SetColumn(row, 0, Xe_WString(u"r4"));
        p.data.SetColumn(row, 1, Xe_WString(u"c2"));
        p.data.SetColumn(row, 2, (LONG)7);
        EXPECT_EQ(Script(ds, u"RecalcPivot", {}), "kept");
        EXPECT_EQ(ds.Log(), "load 70");
        EXPECT_EQ(p.view.GetPivotTableRowCount(), 4);
        EXPECT_EQ(Call(ds, &Xe_ExprDataset::call_PivotRowSum, {T(u"v"), I(1)}), "13d");
        EXPECT_EQ(ds.GetRowPosition(), 1);
        EXPECT_EQ(ds.GetPivotRowPosition(), 1);
        EXPECT_EQ(ds.GetPivotColPosition(), 1);

        // RecalcGroup leaves a pivot view alone and says nothing; ModifyKeyStat
        // changes nothing but announces the pivot reason.
        const int more = p.data.AppendRow(0);
        p.data.SetColumn(more, 0, Xe_WString(u"r5"));
        p.data.SetColumn(more, 1, Xe_WString(u"c1"));
        EXPECT_EQ(Script(ds, u"RecalcGroup", {}), "kept");
        EXPECT_EQ(ds.Log(), "");
        EXPECT_EQ(p.view.GetPivotTableRowCount(), 4);
        EXPECT_EQ(Script(ds, u"ModifyKeyStat", {I(1), I(2), T(u"v"), I(0), I(3)}), "kept");
        EXPECT_EQ(ds.Log(), "load 70");
        EXPECT_EQ(p.view.GetPivotTableRowCount(), 4);
    }

    // A grouped dataset rebuilds its subtotal rows; a key-state change leaves them.
    {
        GroupedFixture g;
        RecordingDataset ds(&g.d);
        ds.Log();
        const int row = g.d.GetRowCountNF();
        g.d.AppendRow(0);
        g.d.SetColumnNF(row, u"g", Xe_WString(u"d"));
        g.d.SetColumnNF(row, u"amount", (LONG)60);
        EXPECT_EQ(Script(ds, u"RecalcGroup", {}), "kept");
        EXPECT_EQ(ds.Log(), "load 7");
        ASSERT_EQ(g.d.GetRowCount(), 10);
        EXPECT_EQ(g.d.GetRowLevel(9), 1);
        EXPECT_EQ(g.d.GetColumnNN(8, u"amount").ToInteger(), 60);
        EXPECT_EQ(Script(ds, u"ModifyKeyStat", {I(1), I(1), T(u"amount")}), "kept");
        EXPECT_EQ(ds.Log(), "load 7");
        EXPECT_EQ(g.d.GetRowCount(), 10);
        EXPECT_EQ(Script(ds, u"ModifyKeyStat", {}), "kept");
        EXPECT_EQ(ds.Log(), "load 7");
        // Not set to raise events: the work is done, nothing is announced.
        ds.SetFireEvent(0);
        EXPECT_EQ(Script(ds, u"RecalcGroup", {}), "kept");
        EXPECT_EQ(ds.Log(), "");
    }

    // A group dataset rebuilds its rows from its bound dataset.
    {
        Xe_Dataset data(0u, 0);
        data.AddColumn(u"k", XE_COL_STRING, 10, 1);
        data.AddColumn(u"v", XE_COL_INT, 4, 1);
        const WCHAR* keys[] = {u"a", u"b", u"a"};
        for (int i = 0; i < 3; ++i) {
            const int r = data.AppendRow(0);
            data.SetColumn(r, 0, Xe_WString(keys[i]));
            data.SetColumn(r, 1, (LONG)(i + 1));
        }
        Xe_Dataset group(0u, 0);
        group.SetLogicalType(XE_DSTYPE_GROUP);
        group.SetBindDataSet(&data);
        group.AddColumn(u"k", XE_COL_STRING, 10, 1, u"k", 0);
        group.AddColumn(u"v", XE_COL_DECIMAL, 8, 1, u"v", XE_SUMM_SUM);
        group.SetGroupStr(u"k");
        ASSERT_EQ(group.RecalcGroupLoc(), 1);
        ASSERT_TRUE(group.IsGroup());
        ASSERT_EQ(group.GetRowCountNF(), 2);

        RecordingDataset ds(&group);
        const int r = data.AppendRow(0);
        data.SetColumn(r, 0, Xe_WString(u"c"));
        data.SetColumn(r, 1, (LONG)9);
        EXPECT_EQ(Script(ds, u"RecalcGroup", {}), "kept");
        EXPECT_EQ(ds.Log(), "load 7");
        ASSERT_EQ(group.GetRowCountNF(), 3);
        EXPECT_EQ(group.GetColumnNF(2, 1)->ToInteger(), 9);
        EXPECT_EQ(Script(ds, u"ModifyKeyStat", {I(0), I(0), T(u"k")}), "kept");
        EXPECT_EQ(ds.Log(), "load 7");
        group.SetBindDataSet(nullptr);
    }
}

} // namespace
