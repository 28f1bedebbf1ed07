// The dataset-row context: its 27 words, bare columns at the row index, the
// dataset under "curdata", its methods without a prefix, the extra lists and the
// parent fallback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_DatasetCtx.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "script_doubles.h"

using namespace xetest;

namespace {

// amount (INT) and count (INT, named like a word): rows (5,50), (7,70), (12,120).
void Fill(Xe_Dataset& d) {
    d.SetId(u"lines");
    d.AddColumn(u"amount", XE_COL_INT, 4, 1);
    d.AddColumn(u"count", XE_COL_INT, 4, 1);
    const LONG a[] = {5, 7, 12};
    for (LONG v : a) {
        const int r = d.AppendRow(0);
        d.SetColumn(r, 0, v);
        d.SetColumn(r, 1, (LONG)(v * 10));
    }
}

class DatasetCtx : public ::testing::Test {
protected:
    void SetUp() override { Fill(d); }
    Xe_Variant Value(Xe_ExprObject* x, const WCHAR* text, LONG expect = 0) {
        Xe_Variant v;
        EXPECT_EQ(Eval(x, text, v), expect) << Narrow(text);
        return v;
    }
    std::string Str(Xe_ExprObject* x, const WCHAR* text) {
        return Narrow(Value(x, text).ToString());
    }
    Xe_Dataset d;
};

TEST_F(DatasetCtx, TableHoldsTwentySevenSortedWords) {
    ASSERT_EQ(Xe_DatasetCtx::GetSimplePropCount(), 27);
    const _EXPR_SIMPLEPROP_INFO* t = Xe_DatasetCtx::GetSimplePropMap();
    for (int i = 1; i < 27; ++i) EXPECT_LT(xe_stricmp2W(t[i - 1].name, t[i].name), 0);
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(t[i].setter, nullptr);
        EXPECT_NE(t[i].getter, nullptr);
    }
}

TEST_F(DatasetCtx, WordsDescribeTheRow) {
    Xe_DatasetCtx ctx(nullptr, nullptr, &d, nullptr, nullptr);
    ctx.SetRowPosition(1, 2, 0, -1);
    struct Case {
        const WCHAR* text;
        const char* value;
    } cases[] = {
        {u"count", "3"}, // the word, not the column of that name
        {u"COUNT", "3"},
        {u"countNF", "3"},
        {u"rowcount", "3"},
        {u"curdataid", "lines"},
        {u"currow", "2"},
        {u"row", "2"},
        {u"rowidx", "2"},
        {u"rowindex", "2"},
        {u"rowpos", "1"},
        {u"rowposition", "1"},
        {u"firstrow", "0"},
        {u"lastrow", "2"},
        {u"nextrow", "2"}, // the last row stays the last row
        {u"prevrow", "1"},
        {u"rowtype", "normal"},
        {u"currowtype", "normal"},
        {u"rowlevel", "0"},
        {u"rangestart", "2"},
        {u"rangecount", "1"},
        {u"curpivotindex", "-1"},
        {u"pivotidx", "-1"},
        {u"pivotindex", "-1"},
        {u"pivotpos", "-1"},
        {u"pivotposition", "-1"},
        {u"pivotindexcount", "0"},
        {u"pivotlevel", "0"},
        {u"amount", "12"},
        {u"amount + 1", "13"},
        {u"curdata.rowcount", "3"},
        {u"CurData.amount", "7"}, // through the dataset: its row position
        {u"GetColType(\"count\")", "INT"},
        {u"GetColumn(0, \"count\")", "50"},
    };
    for (const auto& c : cases) EXPECT_EQ(Str(&ctx, c.text), c.value) << Narrow(c.text);

    ctx.SetCurRow(0, 0, -1);
    EXPECT_EQ(Str(&ctx, u"prevrow"), "0"); // the first row: 0, not -1
    EXPECT_EQ(Str(&ctx, u"nextrow"), "1");
    // A bare column reads the row index, not the current row.
    ctx.SetCurRow(0, 0, 1);
    EXPECT_EQ(Str(&ctx, u"amount"), "7");
    EXPECT_EQ(Str(&ctx, u"currow"), "0");

    // No word can be written.
    EXPECT_EQ(ctx.SetProperty(Xe_WString(u"currow"), nullptr, Xe_Variant((LONG)1)), -2);
    Xe_Variant out;
    EXPECT_EQ(ctx.GetProperty(Xe_WString(u"nosuchword"), nullptr, out), -2);
    // Without a parent: unknown names and methods.
    Xe_ExprObjInfo info;
    EXPECT_EQ(ctx.GetVarType(Xe_WString(u"nowhere"), info), 1000);
    EXPECT_EQ(ctx.CallMethod(Xe_WString(u"NoSuchMethod"), nullptr, out), -1);
    EXPECT_EQ(ctx.GetDefaultDataset(), &ctx.GetDatasetObject());
}

TEST_F(DatasetCtx, RowTypesLevelsAndRanges) {
    d.SetUpdate(1);
    d.SetColumn(0, 0, (LONG)6);
    d.AppendRow(1);
    Xe_DatasetCtx ctx(nullptr, nullptr, &d, nullptr, nullptr);
    ctx.SetCurRow(0, 0, -1);
    EXPECT_EQ(Str(&ctx, u"rowtype"), "update");
    ctx.SetCurRow(3, 0, -1);
    EXPECT_EQ(Str(&ctx, u"rowtype"), "insert");
    // Read from the original buffer: its type, and level 0.
    ctx.SetCurRow(0, 1, -1);
    EXPECT_EQ(ctx.IsOriginalRow(), 1);
    EXPECT_EQ(Str(&ctx, u"rowtype"), "update");
    EXPECT_EQ(Str(&ctx, u"rowlevel"), "0");
    EXPECT_EQ(Str(&ctx, u"rangecount"), "1");
    EXPECT_EQ(Str(&ctx, u"amount"), "5"); // the saved original
}

TEST_F(DatasetCtx, SubtotalRowRange) {
    d.AppendRowIndex(0);
    d.AppendRowIndex(1);
    d.AppendRowIndex(1 << 24);
    d.AppendRowIndex(2);
    d.SetFilterStat(1);
    Xe_DatasetCtx ctx(nullptr, nullptr, &d, nullptr, nullptr);
    ctx.SetCurRow(2, 0, -1);
    EXPECT_EQ(Str(&ctx, u"rowlevel"), "1");
    EXPECT_EQ(Str(&ctx, u"rangestart"), "0");
    EXPECT_EQ(Str(&ctx, u"rangecount"), "2");
    EXPECT_EQ(Str(&ctx, u"amount.sum"), "12");
    ctx.SetCurRow(9, 0, -1); // past the rows: the position stands in (none)
    EXPECT_EQ(Str(&ctx, u"rangestart"), "-1");
    EXPECT_EQ(Str(&ctx, u"rangecount"), "0");
}

TEST_F(DatasetCtx, UnboundContextAsksItsParentAndExtraLists) {
    TestContext parent;
    parent.vars[u"currow"] = Xe_Variable(u"currow", Xe_Variant((LONG)42));
    Xe_Dataset other;
    Fill(other);
    other.SetId(u"other");
    Xe_DatasetList datasets;
    datasets.AddDataset(u"other", &other);
    Xe_VariableList variables;
    variables.AddVariable(u"rate", Xe_Variant((LONG)3));

    Xe_DatasetCtx ctx(&parent, nullptr, nullptr, &variables, &datasets);
    Xe_Variant out;
    EXPECT_EQ(ctx.GetProperty(Xe_WString(u"currow"), nullptr, out), -1);
    EXPECT_EQ(ctx.SetProperty(Xe_WString(u"currow"), nullptr, out), -1);
    EXPECT_EQ(Str(&ctx, u"currow"), "42"); // the words are skipped without a dataset
    EXPECT_EQ(Str(&ctx, u"rate * 2"), "6");
    EXPECT_EQ(Str(&ctx, u"other.rowcount"), "3");
    Xe_ExprDataset* w = ctx.GetChildDataset(Xe_WString(u"other"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w, ctx.GetChildDataset(Xe_WString(u"OTHER"))); // one wrapper per dataset
    EXPECT_EQ(Narrow(w->GetID()), "other");

    // Binding later makes the words and columns the context's own.
    ctx.SetDefaultDataset(&d);
    ctx.SetRowPosition(0, 0, 0, -1);
    EXPECT_EQ(Str(&ctx, u"currow"), "0");
    EXPECT_EQ(Str(&ctx, u"CURDATA.id"), "lines");
    EXPECT_EQ(ctx.GetChildDataset(Xe_WString(u"curdata")), &ctx.GetDatasetObject());
}

// Compiled expressions evaluated again after the columns moved, and an entry read
// after the move: each read finds the column by its name at the time of the read.
TEST_F(DatasetCtx, ColumnsAreFoundWhereTheyAreAtEachRead) {
    Xe_DatasetCtx ctx(nullptr, nullptr, &d, nullptr, nullptr);
    ctx.SetRowPosition(2, 2, 0, -1);
    struct Case {
        const WCHAR* text;
        const char* before; // amount 12 at row 2, 7 at row 1
        const char* other;  // the other dataset: amount 40 at row 2, 30 at row 1
    } cases[] = {
        {u"amount", "12", "40"},       {u"amount > 10", "1", "1"},
        {u"amount + 1", "13", "41"},   {u"(amount) * 2", "24", "80"},
        {u"amount[1]", "7", "30"},     {u"amount < 10 or amount > 11", "1", "1"},
        {u"count", "3", "3"},          {u"curdata.amount", "12", "40"},
    };
    std::vector<std::unique_ptr<Xe_Expr>> exprs;
    for (const Case& c : cases) {
        exprs.push_back(std::make_unique<Xe_Expr>(c.text));
        Xe_Variant v;
        EXPECT_EQ(exprs.back()->ExecExpr(&ctx, v), 0);
        EXPECT_EQ(Narrow(v.ToString()), c.before) << Narrow(c.text);
    }
    Xe_ExprStackObj entry;
    ASSERT_EQ(Xe_Expr(u"amount").ExecExprObj(&ctx, entry), 0);

    // A column sorted in front moves amount one place on, here between the name
    // and its read (AddColumn answers the place 0, the row amount[0] reads).
    Xe_Variant v;
    ASSERT_EQ(Eval(&ctx, u"amount[AddColumn('aaa')]", v), 0);
    EXPECT_EQ(Narrow(v.ToString()), "5");
    ASSERT_EQ(d.GetColIndex(u"aaa"), 0);
    for (int r = 0; r < 3; ++r) d.SetColumn(r, 0, (LONG)999);
    EXPECT_EQ(entry.GetObjValue(&ctx, v, 0), 0);
    EXPECT_EQ(Narrow(v.ToString()), "12");
    for (size_t i = 0; i < exprs.size(); ++i) {
        EXPECT_EQ(exprs[i]->ExecExpr(&ctx, v), 0);
        EXPECT_EQ(Narrow(v.ToString()), cases[i].before) << Narrow(cases[i].text);
    }

    // Another dataset with amount elsewhere.
    Xe_Dataset other(0u, 0);
    other.AddColumn(u"x", XE_COL_INT, 4, 1);
    other.AddColumn(u"y", XE_COL_INT, 4, 1);
    other.AddColumn(u"amount", XE_COL_INT, 4, 1);
    for (LONG a : {20, 30, 40}) other.SetColumn(other.AppendRow(0), 2, a);
    ctx.SetDefaultDataset(&other);
    ctx.SetRowPosition(2, 2, 0, -1);
    for (size_t i = 0; i < exprs.size(); ++i) {
        EXPECT_EQ(exprs[i]->ExecExpr(&ctx, v), 0);
        EXPECT_EQ(Narrow(v.ToString()), cases[i].other) << Narrow(cases[i].text);
    }
}

} // namespace
