// The dataset object's searches, lookups, filters and sort over the shared fixtures,
// called by their script names, with the events they raise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeScriptLib/Xe_Script.h"
#include "dataset_fixtures.h"
#include "recording_dataset.h"
#include "script_doubles.h"

#include <xeport/registry.h>

using namespace xetest;

namespace {

struct Call {
    LONG rc;
    Xe_Variant result;
};

// Calls a member by its script name; the result starts as the text "keep" so that
// a member that leaves it shows.
Call Member(Xe_ExprDataset& ds, const WCHAR* name, std::vector<Xe_Variant> values) {
    Xe_VariantList args;
    for (auto& v : values) args.Add(v);
    Call c{0, Xe_Variant(u"keep")};
    c.rc = ds.CallMethod(Xe_WString(name), &args, c.result);
    return c;
}

LONG MemberInt(Xe_ExprDataset& ds, const WCHAR* name, std::vector<Xe_Variant> values) {
    Call c = Member(ds, name, std::move(values));
    EXPECT_EQ(c.rc, 0) << Narrow(Xe_WString(name));
    EXPECT_EQ(c.result.vt, XE_VAR_INTEGER) << Narrow(Xe_WString(name));
    return c.result.ToInteger();
}

Xe_Variant S(const char16_t* s) { return Xe_Variant(s); }
Xe_Variant I(LONG n) { return Xe_Variant(n); }

std::u16string MessageArg(const Xe_Result& r, int i) {
    const Xe_Message* m = r.GetMessageW(0);
    const Xe_WString* s = m ? m->GetArg(i) : nullptr;
    return s && !s->IsEmpty() ? std::u16string((const WCHAR*)*s) : std::u16string();
}

// ---------------------------------------------------------------- searches

TEST(DatasetSearch, SearchRowOverViewRowsWithSubtotals) {
    // View rows: 0 a10, 1 a20, 2 S(a), 3 b30, 4 b40, 5 S(b), 6 c50, 7 S(c).
    GroupedFixture g;
    Xe_ExprDataset ds(&g.d, nullptr);
    struct Case {
        std::vector<Xe_Variant> args;
        LONG row;
    } cases[] = {
        {{S(u"amount > 35")}, 4},
        {{S(u"amount > 25")}, 2},           // the subtotal row of a reads 30
        {{S(u"amount > 25"), I(3)}, 3},
        {{S(u"rowlevel > 0")}, 2},          // a subtotal row is searched too
        {{S(u"rowlevel > 0"), I(3)}, 5},
        {{S(u"amount = 50"), I(0), I(100)}, 6}, // the end is cut to the last row
        {{S(u"amount = 50"), I(0), I(5)}, -1},  // the end is inclusive
        {{S(u"amount = 10"), I(8)}, -1},        // start at the row count
        {{S(u"amount = 10"), I(3), I(2)}, -1},  // end below start
        {{S(u"amount = 10"), I(-3)}, 0},        // a negative start searches from 0
        {{S(u"'TRUE'")}, 0},                    // the text true in any case is found
        {{S(u"'yes'")}, -1},
        {{S(u"1.5")}, -1},                      // only an INTEGER other than 0 counts
        {{S(u"nosuch(1)")}, -1},                // nothing evaluates: nothing found
        {{}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("no args") : Narrow(c.args[0].ToString()));
        EXPECT_EQ(MemberInt(ds, u"SearchRow", c.args), c.row);
    }
    // The search positions only its own context.
    EXPECT_EQ(ds.GetRowPosition(), -1);
}

TEST(DatasetSearch, SearchRowNFReadsStoredRowsAndRestoresTheViews) {
    // View rows 0 a10, 1 b30, 2 b40, 3 c50; stored row 1 (a20) is hidden.
    FilteredFixture f;
    Xe_ExprDataset ds(&f.d, nullptr);
    struct Case {
        std::vector<Xe_Variant> args;
        LONG row;
    } cases[] = {
        {{S(u"amount = 20")}, 1},
        {{S(u"amount = 30")}, 2},
        {{S(u"amount = 30"), I(3)}, -1},
        {{S(u"amount = 10"), I(-2)}, 0},
        {{S(u"amount = 10"), I(5)}, -1}, // start at the stored row count
        {{S(u"rowcount = 5")}, 0},       // the views are off while it searches
        {{}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("no args") : Narrow(c.args[0].ToString()));
        EXPECT_EQ(MemberInt(ds, u"SearchRowNF", c.args), c.row);
        EXPECT_EQ(f.d.GetFilterStat(), 1);
        EXPECT_EQ(Amounts(f.d), "10 30 40 50");
    }
    EXPECT_EQ(MemberInt(ds, u"SearchRow", {S(u"amount = 20")}), -1);

    // Both switches on: both are turned back on.
    f.d.LocFilter(0);
    ASSERT_EQ(f.d.GetLocFilterStat(), 1);
    ASSERT_EQ(Amounts(f.d), "30 40 50");
    EXPECT_EQ(MemberInt(ds, u"SearchRowNF", {S(u"amount = 10")}), 0);
    EXPECT_EQ(f.d.GetFilterStat(), 1);
    EXPECT_EQ(f.d.GetLocFilterStat(), 1);
    EXPECT_EQ(Amounts(f.d), "30 40 50");
}

TEST(DatasetSearch, FindRowFamily) {
    // Stored rows: a 10 1.5 apple / a 20 2.5 Banana / b 30 null cherry / b 40 4 date /
    // c 50 5 fig.
    Xe_Dataset d;
    FillSales(d);
    Xe_ExprDataset ds(&d, nullptr);
    struct Case {
        const WCHAR* member;
        std::vector<Xe_Variant> args;
        LONG row;
    } cases[] = {
        {u"FindRow", {S(u"name"), S(u"apple")}, 0},
        {u"FindRow", {S(u"name"), S(u"app")}, -1}, // whole texts only
        {u"FindRow", {S(u"name"), S(u"banana")}, -1},
        {u"FindRowAs", {S(u"name"), S(u"app")}, 0}, // begins with
        {u"FindRowAs", {S(u"name"), S(u"APP%")}, 0},
        {u"FindRowAs", {S(u"name"), S(u"%pl")}, 0}, // contains
        {u"FindRowAs", {S(u"name"), S(u"%ERR%")}, 2},
        {u"FindRowAs", {S(u"name"), S(u"banana")}, 1},
        {u"FindRowAs", {S(u"name"), S(u"x")}, -1},
        {u"FindRow", {S(u"amount"), S(u"40")}, 3},
        {u"FindRow", {S(u"price"), Xe_Variant()}, 2}, // null: the first null cell
        {u"FindRowNF", {S(u"price"), Xe_Variant()}, 2},
        {u"FindRow", {S(u"g"), S(u"a"), I(1)}, 1},
        {u"FindRow", {S(u"g"), S(u"a"), I(2)}, -1},
        {u"FindRow", {S(u"g"), S(u"b"), I(0), I(3)}, 2},
        {u"FindRow", {S(u"g"), S(u"b"), I(0), I(2)}, -1}, // the end is exclusive
        {u"FindRow", {S(u"g"), S(u"c"), I(-4), I(1)}, 4}, // a negative start searches all
        {u"FindRow", {S(u"nothing"), S(u"a")}, -1},
        {u"FindRow", {S(u"g")}, -1},
        {u"FindRowNF", {S(u"g")}, -1},
        {u"FindRowAs", {}, -1},
        {u"FindRowNFAs", {S(u"g")}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(Xe_WString(c.member)) + " " +
                     (c.args.size() > 1 ? Narrow(c.args[1].ToString()) : std::string()));
        EXPECT_EQ(MemberInt(ds, c.member, c.args), c.row);
    }
}

TEST(DatasetSearch, FindRowNeverAnswersASubtotalRowAndNFTakesStoredRows) {
    GroupedFixture g;
    Xe_ExprDataset grouped(&g.d, nullptr);
    // The cells of the subtotal row of group a (view row 2) read as null.
    ASSERT_EQ(g.d.GetColumnNN(2, u"price").vt, XE_VAR_NULL);
    EXPECT_EQ(MemberInt(grouped, u"FindRow", {S(u"price"), Xe_Variant()}), 3);
    EXPECT_EQ(MemberInt(grouped, u"FindRow", {S(u"amount"), S(u"30")}), 3);
    EXPECT_EQ(MemberInt(grouped, u"FindRowAs", {S(u"g"), S(u"c")}), 6);
    EXPECT_EQ(MemberInt(grouped, u"FindRow", {S(u"g"), S(u"c"), I(7)}), -1);

    FilteredFixture f;
    Xe_ExprDataset filtered(&f.d, nullptr);
    struct Case {
        const WCHAR* member;
        const char16_t* column;
        const char16_t* value;
        LONG row;
    } cases[] = {
        {u"FindRow", u"amount", u"20", -1},      {u"FindRowNF", u"amount", u"20", 1},
        {u"FindRow", u"amount", u"30", 1},       {u"FindRowNF", u"amount", u"30", 2},
        {u"FindRowAs", u"name", u"%an", -1},     {u"FindRowNFAs", u"name", u"%an", 1},
        {u"FindRowAs", u"name", u"CH", 1},       {u"FindRowNFAs", u"name", u"CH", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(Xe_WString(c.member)) + " " + Narrow(Xe_WString(c.value)));
        EXPECT_EQ(MemberInt(filtered, c.member, {S(c.column), S(c.value)}), c.row);
    }
}

TEST(DatasetSearch, LookupLeavesTheResultWhenNothingMatches) {
    Xe_Dataset d;
    FillSales(d);
    Xe_ExprDataset ds(&d, nullptr);
    Call hit = Member(ds, u"Lookup", {S(u"name"), S(u"cherry"), S(u"amount")});
    EXPECT_EQ(hit.rc, 0);
    EXPECT_EQ(hit.result.ToInteger(), 30);
    // A null cell is its value.
    hit = Member(ds, u"LOOKUP", {S(u"name"), S(u"cherry"), S(u"price")});
    EXPECT_EQ(hit.result.vt, XE_VAR_NULL);
    const std::vector<std::vector<Xe_Variant>> misses = {
        {S(u"name"), S(u"Cherry"), S(u"amount")}, // exact texts only
        {S(u"name"), S(u"cherry")},               // no output column
        {S(u"nothing"), S(u"cherry"), S(u"amount")},
        {S(u"name")},
        {},
    };
    for (const auto& args : misses) {
        Call c = Member(ds, u"Lookup", args);
        EXPECT_EQ(c.rc, 0);
        EXPECT_EQ(Narrow(c.result.ToString()), "keep") << args.size();
    }
    Xe_ExprDataset unbound;
    Call c = Member(unbound, u"Lookup", {S(u"name"), S(u"cherry"), S(u"amount")});
    EXPECT_EQ(c.rc, -1); // an unbound object serves no member
}

TEST(DatasetSearch, ScriptNamesFromAnExpression) {
    TestForm form(u"form");
    Xe_Dataset d;
    FillSales(d);
    Xe_ExprDataset ds(&d, &form);
    form.datasets[u"ds"] = &ds;
    form.Set(u"limit", Xe_Variant((LONG)35));
    Xe_Variant v;
    // Names other than columns resolve through the form.
    EXPECT_EQ(Eval(&form, u"ds.SearchRow(\"amount > limit\")", v), 0);
    EXPECT_EQ(v.ToInteger(), 3);
    EXPECT_EQ(Eval(&form, u"ds.findrowas(\"name\", \"%RR\")", v), 0);
    EXPECT_EQ(v.ToInteger(), 2);
    EXPECT_EQ(Eval(&form, u"ds.Lookup(\"g\", \"c\", \"name\")", v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "fig");
    EXPECT_EQ(Eval(&form, u"ds.Filter(\"amount <> 10\")", v), 0);
    EXPECT_EQ(Amounts(d), "20 30 40 50");
    EXPECT_EQ(Eval(&form, u"ds.UnFilter()", v), 0);
    EXPECT_EQ(v.ToInteger(), 1);
    EXPECT_EQ(Eval(&form, u"ds.Sort(\"amount:D\")", v), 0);
    EXPECT_EQ(v.ToInteger(), 0);
    EXPECT_EQ(Amounts(d), "50 40 30 20 10");
}

// ---------------------------------------------------------------- filters

// The sales rows with a STRING column flag: "FALSE", "true", null, "false", "x".
struct FlagFixture {
    Xe_Dataset d;
    FlagFixture() {
        FillSales(d);
        d.AddColumn(u"flag", XE_COL_STRING, 10, 1);
        const WCHAR* flags[] = {u"FALSE", u"true", nullptr, u"false", u"x"};
        for (int i = 0; i < 5; ++i)
            if (flags[i]) d.SetColumnNF(i, u"flag", Xe_WString(flags[i]));
    }
};

TEST(DatasetFilter, WhatAFilterExpressionHides) {
    struct Case {
        const char16_t* text;
        const char* rows;
    } cases[] = {
        {u"amount > 20", "30 40 50"},        // INTEGER 0 hides
        {u"flag", "20 30 50"},               // the text false in any case hides
        {u"price", "10 20 30 40 50"},        // DECIMAL values and null keep
        {u"price * 0", "10 20 30 40 50"},
        {u"nothing_known", "10 20 30 40 50"}, // nothing evaluates: every row stays
        {u"nosuch(0)", "10 20 30 40 50"},
        {u"0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(Xe_WString(c.text)));
        FlagFixture f;
        RecordingDataset ds(&f.d);
        Call r = Member(ds, u"Filter", {S(c.text)});
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(Narrow(r.result.ToString()), "keep");
        EXPECT_EQ(Amounts(f.d), c.rows);
        EXPECT_EQ(Narrow(f.d.GetFilterStr2()), Narrow(Xe_WString(c.text)));
        EXPECT_EQ(ds.GetRowPosition(), f.d.GetRowCount() > 0 ? 0 : -1);
        EXPECT_EQ(ds.log.back(), "load 6");
    }
}

TEST(DatasetFilter, ScriptFilterOverTheMainFilter) {
    Xe_Dataset d;
    FillSales(d);
    RecordingDataset ds(&d);
    // The dataset component's FilterExpr: the main filter.
    d.SetFilterStr(Xe_WString(u"amount >= 20"));
    EXPECT_EQ(ds.ExprFilter(d.GetFilterStr(), 1), 1);
    ASSERT_EQ(Amounts(d), "20 30 40 50");
    EXPECT_EQ(ds.Log(), "");

    // The script filter narrows the main filter's rows.
    EXPECT_EQ(Member(ds, u"Filter", {S(u"g <> 'b'")}).rc, 0);
    EXPECT_EQ(Amounts(d), "20 50");
    EXPECT_EQ(d.GetLocFilterStat(), 1);
    EXPECT_EQ(ds.Log(), "canpos -1>0; pos -1>0; load 6");
    // Applying another script filter replaces it, the main filter stays.
    EXPECT_EQ(Member(ds, u"Filter", {S(u"amount <> 30")}).rc, 0);
    EXPECT_EQ(Amounts(d), "20 40 50");
    EXPECT_EQ(ds.Log(), "load 6");
    EXPECT_EQ(Member(ds, u"Filter", {S(u"g <> 'b'")}).rc, 0);
    ds.Log();

    // UnFilter: the rows hidden by both filters, the main filter's rows again.
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 3);
    EXPECT_EQ(Amounts(d), "20 30 40 50");
    EXPECT_EQ(d.GetFilterStr2().IsEmpty(), true);
    EXPECT_EQ(ds.Log(), "load 6");
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 1);
    EXPECT_EQ(Amounts(d), "20 30 40 50");

    // Filter "" ends both levels and keeps the second filter text; UnFilter then
    // brings the main filter back and clears that text.
    EXPECT_EQ(Member(ds, u"Filter", {S(u"g <> 'b'")}).rc, 0);
    ds.Log();
    EXPECT_EQ(Member(ds, u"Filter", {S(u"")}).rc, 0);
    EXPECT_EQ(Amounts(d), "10 20 30 40 50");
    EXPECT_EQ(Narrow(d.GetFilterStr2()), "g <> 'b'");
    EXPECT_EQ(ds.Log(), "load 6");
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 0);
    EXPECT_EQ(Amounts(d), "20 30 40 50");
    EXPECT_TRUE(d.GetFilterStr2().IsEmpty());
    EXPECT_EQ(ds.Log(), "load 6");
}

TEST(DatasetFilter, ScriptFilterWhenTheMainFilterHidNothing) {
    Xe_Dataset d;
    FillSales(d);
    Xe_ExprDataset ds(&d, nullptr);
    d.SetFilterStr(Xe_WString(u"amount > 0"));
    ASSERT_EQ(ds.ExprFilter(d.GetFilterStr(), 1), 1);
    ASSERT_EQ(Amounts(d), "10 20 30 40 50");
    EXPECT_EQ(Member(ds, u"Filter", {S(u"amount > 30")}).rc, 0);
    EXPECT_EQ(Amounts(d), "40 50");
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 3);
    EXPECT_EQ(Amounts(d), "10 20 30 40 50");
}

TEST(DatasetFilter, EmptyTextAndUnFilterWithoutAFilter) {
    Xe_Dataset d;
    FillSales(d);
    RecordingDataset ds(&d);
    // Nothing hidden: nothing happens, no event.
    EXPECT_EQ(Member(ds, u"Filter", {S(u"")}).rc, 0);
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 0);
    EXPECT_EQ(ds.Log(), "");
    EXPECT_EQ(Member(ds, u"Filter", {}).rc, XE_ERR_SCRIPT_ARGUMENT);

    // A row view hiding a row is ended by Filter "".
    FilteredFixture f;
    RecordingDataset fd(&f.d);
    EXPECT_EQ(Member(fd, u"Filter", {S(u"")}).rc, 0);
    EXPECT_EQ(Amounts(f.d), "10 20 30 40 50");
    EXPECT_EQ(fd.Log(), "canpos -1>0; pos -1>0; load 6");
}

TEST(DatasetFilter, GroupedRowsAreFilteredAndRegrouped) {
    GroupedFixture g;
    RecordingDataset ds(&g.d);
    // Subtotal rows are no hidden rows: nothing to show again.
    EXPECT_EQ(Member(ds, u"Filter", {S(u"")}).rc, 0);
    EXPECT_EQ(Amounts(g.d), "10 20 S 30 40 S 50 S");
    EXPECT_EQ(ds.Log(), "");
    // UnFilter ends the grouped row view and groups again.
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 0);
    EXPECT_EQ(Amounts(g.d), "10 20 S 30 40 S 50 S");
    EXPECT_EQ(ds.Log(), "canpos -1>0; pos -1>0; load 6");

    EXPECT_EQ(Member(ds, u"Filter", {S(u"amount <> 20")}).rc, 0);
    EXPECT_EQ(Amounts(g.d), "10 S 30 40 S 50 S");
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 1);
    EXPECT_EQ(Amounts(g.d), "10 20 S 30 40 S 50 S");
    EXPECT_EQ(Member(ds, u"Filter", {S(u"g = 'b'")}).rc, 0);
    EXPECT_EQ(Amounts(g.d), "30 40 S");
    EXPECT_EQ(Member(ds, u"Filter", {S(u"")}).rc, 0);
    EXPECT_EQ(Amounts(g.d), "10 20 S 30 40 S 50 S");
}

TEST(DatasetFilter, RefusedMoveKeepsThePosition) {
    Xe_Dataset d;
    FillSales(d);
    RecordingDataset ds(&d);
    ASSERT_EQ(ds.SetRowPosition(1), 1);
    ds.Log();
    ds.allowRowPos = 0;
    EXPECT_EQ(Member(ds, u"Filter", {S(u"amount > 10")}).rc, 0);
    EXPECT_EQ(Amounts(d), "20 30 40 50");
    EXPECT_EQ(ds.GetRowPosition(), 1);
    EXPECT_EQ(ds.Log(), "canpos 1>0; load 6");
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 1);
    EXPECT_EQ(ds.GetRowPosition(), 1);
    EXPECT_EQ(MemberInt(ds, u"Sort", {S(u"amount:D")}), 0);
    EXPECT_EQ(ds.GetRowPosition(), 1);
    EXPECT_EQ(ds.Log(), "canpos 1>0; load 6; canpos 1>0; load 5");
    ds.allowRowPos = 1;
    EXPECT_EQ(Member(ds, u"Filter", {S(u"amount > 10")}).rc, 0);
    EXPECT_EQ(ds.GetRowPosition(), 0);
    // Not raising events: nothing is asked or announced.
    ds.SetFireEvent(0);
    ds.Log();
    ASSERT_EQ(ds.SetRowPosition(2), 1);
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 1);
    EXPECT_EQ(ds.GetRowPosition(), 0);
    EXPECT_EQ(ds.Log(), "");
}

// Rows (x, y, z, k, v) grouped by x, y, z with subtotal pivot rows, pivot key k:
// pivot rows 0 apl, 1 ap2, 2 S(ap), 3 aq1, 4 S(aq), 5 S(a), 6 bp1, 7 S(bp), 8 S(b).
struct ThreeKeyPivot {
    Xe_Dataset data{0u, 0};
    Xe_Dataset view;
    ThreeKeyPivot() {
        data.SetId(u"data");
        for (const WCHAR* id : {u"x", u"y", u"z", u"k"}) data.AddColumn(id, XE_COL_STRING, 10, 1);
        data.AddColumn(u"v", XE_COL_INT, 4, 1);
        const WCHAR* rows[][4] = {{u"a", u"p", u"1", u"c"},
                                  {u"a", u"p", u"2", u"c"},
                                  {u"a", u"q", u"1", u"c"},
                                  {u"b", u"p", u"1", u"c"}};
        const LONG values[] = {1, 2, 4, 8};
        for (int r = 0; r < 4; ++r) {
            const int i = data.AppendRow(0);
            for (int c = 0; c < 4; ++c) data.SetColumn(i, c, Xe_WString(rows[r][c]));
            data.SetColumn(i, 4, values[r]);
        }
        view.SetId(u"pivot3");
        view.SetLogicalType(XE_DSTYPE_PIVOT);
        view.SetBindDataSet(&data);
        view.SetGroupStr(u"x,y,z");
        view.SetPivotKeyStr(u"k");
        view.RecalcPivot();
    }
    ~ThreeKeyPivot() { view.SetBindDataSet(nullptr); }
};

TEST(DatasetFilter, PivotViewHidesPivotRowsLocally) {
    PivotFixture p;
    RecordingDataset ds(&p.view);
    ds.SetBindDataset(nullptr);
    // A pivot view has no main filter.
    EXPECT_EQ(ds.ExprFilter(Xe_WString(u"1"), 1), 0);
    EXPECT_EQ(Member(ds, u"Filter", {S(u"")}).rc, 0);
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 0);
    EXPECT_EQ(ds.Log(), "");

    EXPECT_EQ(Member(ds, u"Filter", {S(u"r <> 'r2'")}).rc, 0);
    EXPECT_EQ(p.view.GetRowCount(), 2);
    EXPECT_EQ(p.view.GetLocFilterStat(), 1);
    EXPECT_EQ(ds.log.back(), "load 6");
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 1);
    EXPECT_EQ(p.view.GetRowCount(), 3);
    EXPECT_EQ(p.view.GetLocFilterStat(), 0);
    EXPECT_EQ(Member(ds, u"Filter", {S(u"r = 'r3'")}).rc, 0);
    EXPECT_EQ(p.view.GetRowCount(), 1);
    ds.Log();
    EXPECT_EQ(Member(ds, u"Filter", {S(u"")}).rc, 0);
    EXPECT_EQ(p.view.GetRowCount(), 3);
    EXPECT_EQ(ds.Log(), "load 6");

    // Every pivot row is visited, the rows after the subtotal pivot rows included,
    // and the subtotal entries are rebuilt over the rows kept.
    ThreeKeyPivot q;
    ASSERT_EQ(q.view.GetRowCount(), 9);
    Xe_ExprDataset pv(&q.view, nullptr);
    EXPECT_EQ(Member(pv, u"Filter", {S(u"x <> 'b'")}).rc, 0);
    EXPECT_EQ(q.view.GetCount(0, q.view.GetRowCount()), 3);
    for (int r = 0; r < q.view.GetRowCount(); ++r) {
        if (q.view.GetRowLevel(r) == 0) {
            EXPECT_EQ(Narrow(q.view.GetColumnNN(r, 0, 0).ToString()), "a") << r;
        }
    }
    EXPECT_EQ(MemberInt(pv, u"UnFilter", {}), 1);
    EXPECT_EQ(q.view.GetRowCount(), 9);
}

TEST(DatasetFilter, BoundViewMainFilterAndRecalcFilter) {
    Xe_Dataset d;
    FillSales(d);
    RecordingDataset base(&d);
    Xe_Dataset view;
    view.SetId(u"view");
    view.SetLogicalType(XE_DSTYPE_FILTER);
    view.SetBindDataSet(&d);
    RecordingDataset ds(&view);
    ds.SetBindDataset(&base);

    // An empty text over a bound view shows every row of the bound dataset.
    EXPECT_EQ(ds.ExprFilter(Xe_WString(), 1), 1);
    EXPECT_EQ(Amounts(view), "10 20 30 40 50");
    EXPECT_EQ(view.GetFilterStat(), 1);
    view.SetFilterStr(Xe_WString(u"amount < 30"));
    EXPECT_EQ(Member(ds, u"RecalcFilter", {}).rc, 0);
    EXPECT_EQ(Amounts(view), "10 20");
    EXPECT_EQ(ds.Log(), "load 6");
    // The script filter on a view works on top of its rows.
    EXPECT_EQ(Member(ds, u"Filter", {S(u"amount > 10")}).rc, 0);
    EXPECT_EQ(Amounts(view), "20");
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 4);
    EXPECT_EQ(Amounts(view), "10 20");

    // RecalcFilter leaves physical and pivot datasets alone.
    EXPECT_EQ(Member(base, u"RecalcFilter", {}).rc, 0);
    PivotFixture p;
    RecordingDataset pv(&p.view);
    EXPECT_EQ(Member(pv, u"RecalcFilter", {}).rc, 0);
    EXPECT_EQ(base.Log() + pv.Log(), "");
}

TEST(DatasetFilter, ExprFilterRefusals) {
    Xe_ExprDataset unbound;
    EXPECT_EQ(unbound.ExprFilter(Xe_WString(u"1"), 1), 0);
    EXPECT_EQ(unbound.ExprFilter(Xe_WString(u"1"), 0), 0);
    for (const WCHAR* name : {u"Filter", u"UnFilter", u"RecalcFilter", u"Sort"}) {
        Xe_Variant r;
        Xe_VariantList args;
        args.Add(S(u"amount"));
        Xe_ExprDataset none;
        // The dataset-less object is reached through the member itself.
        Xe_Object::Xe_MethodFunc f = Xe_ExprDataset::GetDSetMethodFunc(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ((none.*f)(&args, r), XE_ERR_SCRIPT_ARGUMENT) << Narrow(Xe_WString(name));
    }
}

// ---------------------------------------------------------------- sort

class DatasetSort : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(h);
        SetDisableWarning(0);
        FillSales(d);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSettings); }
    static void SetDisableWarning(DWORD v) {
        HKEY h = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_ALL_ACCESS, &h),
                  ERROR_SUCCESS);
        RegSetValueExW(h, u"DisableWarning", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v),
                       sizeof v);
        RegCloseKey(h);
    }
    static std::string Names(const Xe_Dataset& d) {
        std::string s;
        for (int p = 0; p < d.GetRowCount(); ++p)
            s += (s.empty() ? "" : " ") + Narrow(d.GetColumnNN(p, u"name").ToString());
        return s;
    }
    static constexpr const WCHAR* kSettings =
        u"SOFTWARE\\AppDataLow\\SoftWare\\Pellmora\\kestrova330U\\Settings";
    Xe_Dataset d;
};

TEST_F(DatasetSort, KeysDirectionsAndTheMissingColumnReport) {
    struct Case {
        const char16_t* keys;
        LONG flag;
        LONG rc;
        const char* rows;
    } cases[] = {
        {u"g,amount:D", 0, 0, "50 40 30 20 10"}, // the default direction descending
        {u"g,amount:A", 0, 0, "50 30 40 10 20"},
        {u"g:D,amount", 1, 0, "50 30 40 10 20"},
        {u"amount:A,x", 1, -1, "10 20 30 40 50"}, // unknown columns are left out
        {u"price:d", 1, 0, "50 40 20 10 30"},     // null is the smallest value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(Xe_WString(c.keys)));
        Xe_Dataset data;
        FillSales(data);
        data.Sort(u"name:D", 1, 0, 0); // start from another order
        RecordingDataset ds(&data);
        EXPECT_EQ(MemberInt(ds, u"Sort", {S(c.keys), I(c.flag)}), c.rc);
        EXPECT_EQ(Amounts(data), c.rows);
        EXPECT_EQ(ds.Log(), "canpos -1>0; pos -1>0; load 5");
        ASSERT_EQ(ds.systemErrors.size(), c.rc == -1 ? 1u : 0u);
        if (c.rc == -1) {
            EXPECT_EQ(ds.systemErrors[0].GetLastCode(), (LONG)0x83b01109);
            EXPECT_EQ(MessageArg(ds.systemErrors[0], 0), u"sales");
            EXPECT_EQ(MessageArg(ds.systemErrors[0], 1), c.keys);
        }
    }
    // Nulls above every value.
    RecordingDataset ds(&d);
    EXPECT_EQ(MemberInt(ds, u"Sort", {S(u"price"), I(1), I(1)}), 0);
    EXPECT_EQ(Amounts(d), "10 20 40 50 30");
}

TEST_F(DatasetSort, TheWarningOnlyInSystemLogModeAndNeverWhenDisabled) {
    RecordingDataset ds(&d);
    ds.logMode = 0;
    EXPECT_EQ(MemberInt(ds, u"Sort", {S(u"x")}), -1);
    EXPECT_TRUE(ds.systemErrors.empty());
    ds.logMode = 1;
    SetDisableWarning(1);
    EXPECT_EQ(MemberInt(ds, u"Sort", {S(u"x,amount")}), -1);
    EXPECT_TRUE(ds.systemErrors.empty());
    // Read afresh on every sort.
    SetDisableWarning(0);
    EXPECT_EQ(MemberInt(ds, u"Sort", {S(u"x")}), -1);
    EXPECT_EQ(ds.systemErrors.size(), 1u);
    // Without the key the warning is reported.
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettings);
    EXPECT_EQ(MemberInt(ds, u"Sort", {S(u"x")}), -1);
    EXPECT_EQ(ds.systemErrors.size(), 2u);
}

TEST_F(DatasetSort, ViewsAreRefusedAndFiltersAreAppliedAgain) {
    FilteredFixture f;
    Xe_Dataset view;
    view.SetLogicalType(XE_DSTYPE_FILTER);
    view.SetBindDataSet(&d);
    view.ResetRecIndex();
    view.SetFilterStat(1);
    PivotFixture p;
    for (Xe_Dataset* v : {&view, &p.view}) {
        RecordingDataset ds(v);
        const int rows = v->GetRowCount();
        Call c = Member(ds, u"Sort", {S(u"amount:D")});
        EXPECT_EQ(c.rc, (LONG)0x83b01530);
        EXPECT_EQ(Narrow(c.result.ToString()), "keep");
        ASSERT_EQ(ds.systemErrors.size(), 1u);
        EXPECT_EQ(ds.systemErrors[0].GetLastCode(), (LONG)0x83b01530);
        EXPECT_EQ(MessageArg(ds.systemErrors[0], 0), u"Sort()");
        EXPECT_EQ(v->GetRowCount(), rows);
        EXPECT_EQ(ds.Log(), "");
    }
    EXPECT_EQ(Amounts(view), "10 20 30 40 50");

    RecordingDataset ds(&d);
    EXPECT_EQ(Member(ds, u"Sort", {}).rc, XE_ERR_SCRIPT_ARGUMENT);
    EXPECT_EQ(Member(ds, u"Sort", {S(u"")}).rc, XE_ERR_SCRIPT_ARGUMENT);
    EXPECT_EQ(ds.Log(), "");

    // Both filter levels follow the new order.
    d.SetFilterStr(Xe_WString(u"amount >= 20"));
    ds.ExprFilter(d.GetFilterStr(), 1);
    Member(ds, u"Filter", {S(u"g <> 'b'")});
    ASSERT_EQ(Amounts(d), "20 50");
    EXPECT_EQ(MemberInt(ds, u"Sort", {S(u"amount:D")}), 0);
    EXPECT_EQ(Amounts(d), "50 20");
    EXPECT_EQ(MemberInt(ds, u"UnFilter", {}), 3);
    EXPECT_EQ(Amounts(d), "50 40 30 20");
    // The grouping is made again after the sort.
    GroupedFixture g;
    RecordingDataset gd(&g.d);
    EXPECT_EQ(MemberInt(gd, u"Sort", {S(u"amount:D")}), 0);
    EXPECT_EQ(Amounts(g.d), "50 S 40 30 S 20 10 S");
    EXPECT_EQ(Names(g.d).substr(0, 3), "fig");
}

} // namespace
