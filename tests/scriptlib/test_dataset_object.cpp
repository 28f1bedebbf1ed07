// The script dataset object over a real dataset: its tables, positions and cursors,
// guarded cell writes with their events, row operations, the read-only members and
// the view objects, seen directly and through the evaluator.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeScriptLib/Xe_Script.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "dataset_fixtures.h"
#include "recording_dataset.h"
#include "script_doubles.h"

using namespace xetest;

namespace {

// amount (INT) and name (STRING): (5,"a"), (7,"b"), (12,"c"), ...
void Fill(Xe_Dataset& d, int rows) {
    d.SetId(u"orders");
    d.AddColumn(u"amount", XE_COL_INT, 4, 1);
    d.AddColumn(u"name", XE_COL_STRING, 10, 1);
    static const LONG amounts[] = {5, 7, 12, 20, 33};
    for (int i = 0; i < rows; ++i) {
        const int r = d.AppendRow(0);
        d.SetColumn(r, 0, amounts[i % 5]);
        const WCHAR name[2] = {(WCHAR)(u'a' + i), 0};
        d.SetColumn(r, 1, Xe_WString(name));
    }
}

LONG Cell(const Xe_Dataset& d, int row, int col) { return d.GetColumnNN(row, col).ToInteger(); }

std::u16string ArgText(const Xe_Result& r, int i) {
    const Xe_Message* m = r.GetMessageW(0);
    const Xe_WString* s = m ? m->GetArg(i) : nullptr;
    return s && !s->IsEmpty() ? std::u16string((const WCHAR*)*s) : std::u16string();
}

TEST(DatasetTables, HoldSortedRowsWithSharedMembers) {
    ASSERT_EQ(Xe_ExprDataset::GetDSetMethodCount(), 137);
    ASSERT_EQ(Xe_ExprDataset::GetDSetPropCount(), 16);
    const _EXPR_OBJMETHOD_INFO* m = Xe_ExprDataset::GetDSetMethodMap();
    for (int i = 1; i < 137; ++i)
        EXPECT_LT(xe_stricmp2W(m[i - 1].name, m[i].name), 0) << Narrow(m[i].name);
    const _EXPR_SIMPLEPROP_INFO* p = Xe_ExprDataset::GetDSetPropMap();
    for (int i = 1; i < 16; ++i)
        EXPECT_LT(xe_stricmp2W(p[i - 1].name, p[i].name), 0) << Narrow(p[i].name);
    for (int i = 0; i < 137; ++i) {
        EXPECT_NE(m[i].method, nullptr);
        EXPECT_EQ(m[i].id, 0);
    }

    auto f = [](const WCHAR* n) { return Xe_ExprDataset::GetDSetMethodFunc(n); };
    const std::vector<std::vector<const WCHAR*>> shared = {
        {u"AddRow", u"AppendRow"},
        {u"ColCount", u"GetColCount"},
        {u"ConstCount", u"GetConstCount"},
        {u"GetID", u"ID"},
        {u"GetCurrow", u"GetRowPos", u"GetRowPosition"},
        {u"GetCount", u"GetRowCount", u"RowCount"},
        {u"GetCountNF", u"GetRowCountNF", u"GetTotalRowCount", u"RowCountNF", u"TotalRowCount"},
        {u"GetRowTypeNF", u"GetTotalRowType"},
        {u"GetOrgBuffCount", u"OrgBuffCount"},
        {u"SetColumnNF", u"SetTotalColumn"},
        {u"SumNF", u"TotalSum"},
        {u"CaseMinNF", u"TotalCaseMin"},
    };
    for (const auto& group : shared)
        for (const WCHAR* n : group) EXPECT_EQ(f(n), f(group[0])) << Narrow(n);
    EXPECT_NE(f(u"Sum"), f(u"SumNF"));
    EXPECT_EQ(f(u"rowcount"), f(u"ROWCOUNT"));
    EXPECT_EQ(f(u"NoSuchMethod"), nullptr);

    // Properties: three of them can be written, all through one setter.
    EXPECT_EQ(Xe_ExprDataset::GetDSetGetPropFunc(u"currow"),
              Xe_ExprDataset::GetDSetGetPropFunc(u"RowPosition"));
    EXPECT_EQ(Xe_ExprDataset::GetDSetSetPropFunc(u"currow"), nullptr);
    EXPECT_NE(Xe_ExprDataset::GetDSetSetPropFunc(u"row"), nullptr);
    EXPECT_EQ(Xe_ExprDataset::GetDSetSetPropFunc(u"rowpos"),
              Xe_ExprDataset::GetDSetSetPropFunc(u"rowposition"));
    ASSERT_NE(Xe_ExprDataset::GetDSetPropFuncInfo(u"pivotindexcount"), nullptr);
    EXPECT_EQ(std::u16string(Xe_ExprDataset::GetDSetPropFuncInfo(u"pivotindexcount")->text),
              u"pivotcount");
    // Value flags are 0 only in the rows of commands.
    int zero = 0;
    for (int i = 0; i < 137; ++i) zero += m[i].valueFlag == 0;
    EXPECT_EQ(zero, 9);
}

TEST(DatasetObject, SetRowPositionRules) {
    Xe_Dataset empty;
    empty.AddColumn(u"a", XE_COL_INT, 4, 1);
    RecordingDataset e(&empty);
    EXPECT_EQ(e.SetRowPosition(0), 1); // no rows: becomes "none", unchanged
    EXPECT_EQ(e.GetRowPosition(), -1);
    EXPECT_EQ(e.Log(), "");

    Xe_Dataset d;
    Fill(d, 3);
    RecordingDataset ds(&d);
    EXPECT_EQ(ds.SetRowPosition(3), 0);
    EXPECT_EQ(ds.SetRowPosition(-2), 0);
    EXPECT_EQ(ds.Log(), "");
    EXPECT_EQ(ds.SetRowPosition(1), 1);
    EXPECT_EQ(ds.Log(), "canpos -1>1; pos -1>1");
    EXPECT_EQ(ds.SetRowPosition(1), 1);
    EXPECT_EQ(ds.Log(), "");
    ds.allowRowPos = 0;
    EXPECT_EQ(ds.SetRowPosition(2), 0);
    EXPECT_EQ(ds.GetRowPosition(), 1);
    EXPECT_EQ(ds.Log(), "canpos 1>2");
    ds.allowRowPos = 1;
    EXPECT_EQ(ds.SetRowPosition(-1), 1);
    EXPECT_EQ(ds.Log(), "canpos 1>-1; pos 1>-1");
    // Not raising events: nothing is asked.
    ds.SetFireEvent(0);
    EXPECT_EQ(ds.SetRowPosition(2), 1);
    EXPECT_EQ(ds.Log(), "");

    Xe_ExprDataset unbound;
    EXPECT_EQ(unbound.SetRowPosition(-1), 0);
    // The base moves to the first row when rows arrive while there is none.
    Xe_ExprDataset plain(&d, nullptr);
    plain.OnLoadCompleted(0, Xe_WString(), XE_DSLOAD_LOADED);
    EXPECT_EQ(plain.GetRowPosition(), 0);
}

TEST(DatasetObject, CursorsFollowTheRowCounts) {
    Xe_Dataset d;
    Fill(d, 3);
    Xe_ExprDataset ds(&d, nullptr);
    ds.SetRowPosition(1);
    struct Case {
        int current, original, index;
        int curRow, rowIdx, orgFlag;
    } cases[] = {
        {2, 0, -1, 2, 2, 0}, {0, 0, 2, 0, 2, 0}, {5, 0, -1, 1, 1, 0},
        {0, 0, 3, 0, -1, 0}, {-1, 1, 2, -1, 2, 0}, {-3, 0, -1, -3, -3, 0},
        {0, 1, -1, 1, 1, 1}, // the original buffer is empty: the position stands in
    };
    for (const auto& c : cases) {
        ds.SetCurRow(c.current, c.original, c.index);
        EXPECT_EQ(ds.GetCurRow(), c.curRow) << c.current << "," << c.index;
        EXPECT_EQ(ds.GetRowIdx(), c.rowIdx) << c.current << "," << c.index;
        EXPECT_EQ(ds.IsOriginalRow(), c.orgFlag) << c.current << "," << c.index;
    }
    ds.SetCurRow(2, 0, 0);
    ds.SetRowIdx(-1);
    EXPECT_EQ(ds.GetRowIdx(), 2);
    ds.SetRowIdx(7);
    EXPECT_EQ(ds.GetRowIdx(), -1);
    // Without a pivot table any column up to 0 means none; rows stop at -1.
    EXPECT_EQ(ds.SetPivotColPosition(-2), 1);
    EXPECT_EQ(ds.GetPivotColPosition(), -1);
    EXPECT_EQ(ds.SetPivotColPosition(1), 0);
    EXPECT_EQ(ds.SetPivotRowPosition(-2), 0);
    EXPECT_EQ(ds.SetPivotRowPosition(2), 1);
}

TEST(DatasetObject, ColumnWritesAskAnnounceAndRefuse) {
    Xe_Dataset d;
    Fill(d, 3);
    RecordingDataset ds(&d);
    Xe_Variant v((LONG)9);
    EXPECT_EQ(ds.SetColumn(1, 0, &v, nullptr, -1), 1);
    EXPECT_EQ(ds.Log(), "can amount 7>9 @1 p-1; changed amount 7>9 @1 p-1 flag0");
    EXPECT_EQ(Cell(d, 1, 0), 9);
    // The value it already holds: nothing asked, nothing announced.
    EXPECT_EQ(ds.SetColumn(1, Xe_WString(u"amount"), &v, nullptr, -1), 1);
    EXPECT_EQ(ds.Log(), "");

    ds.allowColumn = 0;
    Xe_Variant w((LONG)4);
    EXPECT_EQ(ds.SetColumn(0, 0, &w, nullptr, -1), 0);
    EXPECT_EQ(Cell(d, 0, 0), 5);
    EXPECT_EQ(ds.Log(), "can amount 5>4 @0 p-1");
    ASSERT_EQ(ds.fails.size(), 1u);
    const Xe_Message* msg = ds.fails[0].GetMessageW(0);
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->GetCode(), (int)XE_ERR_DS_SETCOLUMN);
    const std::vector<std::u16string> args = {u"orders", u"0", u"amount", u"5", u"4"};
    ASSERT_EQ(msg->GetArgCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ArgText(ds.fails[0], i), args[i]);
    // Without a handler of the error event nothing is reported.
    ds.hasErrorEvent = 0;
    EXPECT_EQ(ds.SetColumn(0, 0, &w, nullptr, -1), 0);
    EXPECT_EQ(ds.fails.size(), 1u);
    ds.hasErrorEvent = 1;
    ds.allowColumn = 1;
    ds.Log();

    // Unknown columns are reported with an empty old value.
    EXPECT_EQ(ds.SetColumn(0, Xe_WString(u"nope"), &w, nullptr, -1), 0);
    ASSERT_EQ(ds.fails.size(), 2u);
    EXPECT_EQ(ArgText(ds.fails[1], 2), u"nope");
    EXPECT_EQ(ArgText(ds.fails[1], 3), u"");
    EXPECT_EQ(ds.Log(), "");

    // A write the dataset cannot make passes the failure on and announces nothing.
    EXPECT_EQ(ds.SetColumn(99, 0, &w, nullptr, -1), 0);
    EXPECT_EQ(ds.Log(), "can amount >4 @99 p-1");
    EXPECT_EQ(ds.fails.size(), 3u);
}

TEST(DatasetObject, ReentrantWritesFromHandlers) {
    Xe_Dataset d;
    Fill(d, 3);
    RecordingDataset ds(&d);
    Xe_Variant inner(u"z");
    ds.onCanColumnChange = [&] {
        ds.onCanColumnChange = nullptr;
        ds.innerAnswer = ds.SetColumn(2, 1, &inner, nullptr, -1);
    };
    Xe_Variant v((LONG)1);
    EXPECT_EQ(ds.SetColumn(0, 0, &v, nullptr, -1), 1);
    EXPECT_EQ(ds.innerAnswer, 0); // asked from inside the permission event
    EXPECT_EQ(Narrow(d.GetColumnNN(2, 1).ToString()), "c");
    ds.Log();
    // A write from the change announcement goes through with its own events.
    ds.onColumnChanged = [&] {
        ds.onColumnChanged = nullptr;
        ds.innerAnswer = ds.SetColumn(2, 1, &inner, nullptr, -1);
    };
    Xe_Variant v2((LONG)2);
    EXPECT_EQ(ds.SetColumn(0, 0, &v2, nullptr, -1), 1);
    EXPECT_EQ(ds.innerAnswer, 1);
    EXPECT_EQ(Narrow(d.GetColumnNN(2, 1).ToString()), "z");
    EXPECT_EQ(ds.Log(),
              "can amount 1>2 @0 p-1; changed amount 1>2 @0 p-1 flag0; can name c>z @2 p-1; "
              "changed name c>z @2 p-1 flag0");
}

TEST(DatasetObject, SubtotalHiddenAndConstantCells) {
    Xe_Dataset d;
    Fill(d, 3);
    d.AddConstColumn(u"rate", Xe_Variant((LONG)3));
    // View: stored rows 2 and 0 with a subtotal row between them; row 1 is hidden.
    d.AppendRowIndex(2);
    d.AppendRowIndex(1 << 24);
    d.AppendRowIndex(0);
    d.SetFilterStat(1);
    RecordingDataset ds(&d);
    Xe_Variant v((LONG)8);
    EXPECT_EQ(ds.SetColumn(1, 0, &v, nullptr, -1), 0); // a subtotal row
    EXPECT_TRUE(ds.fails.empty());
    EXPECT_EQ(ds.SetColumnNF(1, 0, &v, nullptr, -1), 1); // hidden: written silently
    EXPECT_EQ(Cell(d, 0, 0), 12);                        // view row 0 is stored row 2
    EXPECT_EQ(d.GetColumnNFNN(1, 0).ToInteger(), 8);
    EXPECT_EQ(ds.Log(), "");
    EXPECT_EQ(ds.SetColumnNF(2, 0, &v, nullptr, -1), 1); // shown at view row 0
    EXPECT_EQ(ds.Log(), "can amount 12>8 @0 p-1; changed amount 12>8 @0 p-1 flag1");

    // A column index past the normal columns names the constant column.
    Xe_Variant r((LONG)4);
    EXPECT_EQ(ds.SetColumn(0, 2, &r, nullptr, -1), 1);
    EXPECT_EQ(ds.GetConstColumn(Xe_WString(u"rate"))->ToInteger(), 4);
    EXPECT_EQ(ds.Log(), "can rate 3>4 @-1 p-1; changed rate 3>4 @-1 p-1 flag1");
    ds.allowColumn = 0;
    Xe_Variant r2((LONG)5);
    EXPECT_EQ(ds.SetConstColumn(Xe_WString(u"rate"), &r2, nullptr), 0);
    EXPECT_EQ(ds.GetConstColumn(0)->ToInteger(), 4); // the first constant column
    ASSERT_FALSE(ds.fails.empty());
    EXPECT_EQ(ArgText(ds.fails.back(), 1), u"-1");
    EXPECT_EQ(ds.SetConstColumn(Xe_WString(u"none"), &r2, nullptr), 0);
}

TEST(DatasetObject, RowOperationsMoveThePosition) {
    Xe_Dataset d;
    Fill(d, 3);
    RecordingDataset ds(&d);
    EXPECT_EQ(ds.AppendRow(), 3);
    EXPECT_EQ(ds.Log(), "canpos -1>3; inserted 3,1; pos -1>3");
    EXPECT_EQ(ds.InsertRow(0), 0);
    EXPECT_EQ(ds.Log(), "canpos 3>4; inserted 0,1; pos 3>0");
    ds.allowRowPos = 0;
    EXPECT_EQ(ds.AppendRow(), -1);
    EXPECT_EQ(d.GetRowCount(), 5);
    ASSERT_EQ(ds.fails.size(), 1u);
    EXPECT_EQ(ds.fails[0].GetMessageW(0)->GetCode(), (int)XE_ERR_DS_ROWPOS);
    ds.allowRowPos = 1;
    ds.Log();

    // Deleting before the position moves it up; deleting the current row keeps it
    // when a row slides in and still announces it.
    ds.SetFireEvent(0);
    ds.SetRowPosition(3);
    ds.SetFireEvent(1);
    EXPECT_EQ(ds.DeleteRow(0), 0);
    EXPECT_EQ(ds.GetRowPosition(), 2);
    EXPECT_EQ(ds.Log(), "deleting 0,1; deleted 0,1; pos -1>2");
    EXPECT_EQ(ds.DeleteRow(2), 0);
    EXPECT_EQ(ds.GetRowPosition(), 2);
    EXPECT_EQ(ds.Log(), "deleting 2,1; deleted 2,1; pos -1>2");
    EXPECT_EQ(ds.DeleteRow(1), 0);
    EXPECT_EQ(ds.GetRowPosition(), 1);
    ds.Log();
    // With no current row the last row becomes current.
    ds.SetFireEvent(0);
    ds.SetRowPosition(-1);
    ds.SetFireEvent(1);
    EXPECT_EQ(ds.DeleteRow(0), 0);
    EXPECT_EQ(ds.GetRowPosition(), 0);
    EXPECT_EQ(ds.Log(), "deleting 0,1; deleted 0,1; pos -1>0");
    EXPECT_EQ(ds.DeleteRow(-1), -1);

    EXPECT_EQ(ds.SelectRow(0, 1), 0);
    EXPECT_EQ(ds.SelectRow(0, 5), 1); // already marked: nothing
    EXPECT_EQ(ds.Log(), "changed  > @0 p-1 flag1");
    EXPECT_EQ(ds.ClearSelect(), 1);
    EXPECT_EQ(ds.Log(), "load 9");
    EXPECT_EQ(ds.lastLoadCause, 2);
    EXPECT_EQ(ds.GetNotifyCause(), 0);
    EXPECT_EQ(ds.DeleteAll(), 1);
    EXPECT_EQ(ds.GetRowPosition(), -1);
    EXPECT_EQ(ds.Log(), "deleting 0,1; load 8");

    // A view bound to a dataset object takes no rows of its own.
    Xe_Dataset view;
    view.SetLogicalType(XE_DSTYPE_FILTER);
    view.SetBindDataSet(&d);
    RecordingDataset v(&view);
    v.SetBindDataset(&ds);
    EXPECT_EQ(v.AppendRow(), -1);
    EXPECT_EQ(v.Log(), "");
    EXPECT_TRUE(v.fails.empty());
}

class DatasetScript : public ::testing::Test {
protected:
    void SetUp() override {
        Fill(d, 3);
        ds.SetRowPosition(1);
        ds.SetCurRow(1, 0, 1);
        form.datasets[u"ds"] = &ds;
        form.held = &ds;
        form.defaultDataset = &ds;
    }
    Xe_Variant Value(const WCHAR* text, LONG expect = 0) {
        Xe_Variant v;
        EXPECT_EQ(Eval(&form, text, v), expect) << Narrow(text);
        return v;
    }
    LONG Int(const WCHAR* text) { return Value(text).ToInteger(); }
    std::string Str(const WCHAR* text) { return Narrow(Value(text).ToString()); }

    // A form that holds the dataset object as one of its components.
    struct Form : TestForm {
        Form() : TestForm(u"form") {}
        Xe_Object* held = nullptr;
        int IsValidComponent(Xe_Object* c) const override {
            return c == held || TestForm::IsValidComponent(c);
        }
    } form;
    Xe_Dataset d;
    Xe_ExprDataset ds{&d, &form};
};

TEST_F(DatasetScript, ColumnsViewsAndMembers) {
    EXPECT_EQ(Int(u"ds.amount"), 7);
    EXPECT_EQ(Str(u"ds.name"), "b");
    EXPECT_EQ(Int(u"ds[\"amount\"][0].Value"), 5);
    EXPECT_EQ(Int(u"ds[\"amount\"][2]"), 12);
    EXPECT_EQ(Int(u"ds[\"amount\"].sum"), 24);
    EXPECT_EQ(Int(u"ds[\"amount\"].count"), 3);
    EXPECT_EQ(Int(u"ds[1].amount"), 7);
    EXPECT_EQ(Int(u"ds.rowcount"), 3);
    EXPECT_EQ(Int(u"ds.ROWCOUNT"), 3);
    EXPECT_EQ(Int(u"ds.prevrow"), 0);
    EXPECT_EQ(Int(u"ds.nextrow"), 2);
    EXPECT_EQ(Str(u"ds.id"), "orders");
    EXPECT_EQ(Str(u"ds.GetColType(\"amount\")"), "INT");
    EXPECT_EQ(Int(u"ds.GetColumn(0, \"amount\")"), 5);
    EXPECT_EQ(Int(u"ds.GetColumn(0, 1)"), 0); // index 1 is the text column
    EXPECT_EQ(Str(u"ds.GetColumn(0, 1)"), "a");
    EXPECT_EQ(Str(u"ds.GetRowType(99)"), "normal");
    EXPECT_EQ(Int(u"ds.GetColSize(\"\")"), -1);
    // Writes through the table members.
    EXPECT_EQ(Int(u"ds.SetColumn(0, \"amount\", 40)"), 1);
    EXPECT_EQ(Cell(d, 0, 0), 40);
    EXPECT_EQ(ds.SetProperty(Xe_WString(u"row"), nullptr, Xe_Variant((LONG)2)), 0);
    EXPECT_EQ(ds.GetRowPosition(), 2);
    // Out of range: the position stays, and the setter still answers 0.
    EXPECT_EQ(ds.SetProperty(Xe_WString(u"rowpos"), nullptr, Xe_Variant((LONG)5)), 0);
    EXPECT_EQ(ds.SetProperty(Xe_WString(u"currow"), nullptr, Xe_Variant((LONG)0)), -1);
    EXPECT_EQ(ds.GetRowPosition(), 2);
    EXPECT_EQ(Int(u"ds.currow"), 2);
}

TEST_F(DatasetScript, SubtotalRowsSumTheirGroup) {
    // View rows: stored 0, stored 1, then a subtotal row over them.
    d.AppendRowIndex(0);
    d.AppendRowIndex(1);
    d.AppendRowIndex(1 << 24);
    d.SetFilterStat(1);
    ds.SetRowPosition(2);
    EXPECT_EQ(Int(u"ds.amount.sum"), 12);
    EXPECT_EQ(Int(u"ds.amount.count"), 2);
    ds.SetRowPosition(0);
    EXPECT_EQ(Int(u"ds.amount.sum"), 5);
    // A cell of a subtotal row reads the group's sum as its value.
    Xe_Variant cell;
    ds.GetItem(2, cell);
    Xe_Variant amount;
    ASSERT_NE(cell.GetObjectW(), nullptr);
    EXPECT_EQ(cell.GetObjectW()->GetProperty(Xe_WString(u"amount"), nullptr, amount), 0);
    Xe_Variant value;
    EXPECT_EQ(amount.GetObjectW()->GetProperty(Xe_WString(u"Value"), nullptr, value), 0);
    EXPECT_EQ(value.ToInteger(), 12);
    EXPECT_EQ(Int(u"ds.GetRangeCount(2)"), 2);
    EXPECT_EQ(Int(u"ds.GetRangeStart(2)"), 0);
}

TEST(DatasetObject, LogicalDatasetRefusesPhysicalMembers) {
    Xe_Dataset d;
    Fill(d, 2);
    Xe_Dataset view;
    view.SetLogicalType(XE_DSTYPE_FILTER);
    view.SetBindDataSet(&d);
    struct Ctx : TestContext {
        std::u16string arg;
        void OnSystemError(const Xe_Result& r) override {
            if (const Xe_Message* m = r.GetMessageW(0))
                if (m->GetArgCount() > 0) arg = (const WCHAR*)*m->GetArg(0);
        }
    } ctx;
    Xe_ExprDataset v(&view, &ctx);
    Xe_VariantList args;
    args.Add(Xe_Variant((LONG)0));
    Xe_Variant r;
    EXPECT_EQ(v.CallMethod(Xe_WString(u"GetRowType"), &args, r), XE_ERR_DS_LOGICAL);
    EXPECT_EQ(ctx.arg, u"GetRowType()");
    EXPECT_EQ(v.CallMethod(Xe_WString(u"Reset"), nullptr, r), XE_ERR_DS_LOGICAL);
    EXPECT_EQ(ctx.arg, u"Reset()");
    Xe_ExprDataset unbound;
    EXPECT_EQ(unbound.CallMethod(Xe_WString(u"GetRowCount"), nullptr, r), -1);
    EXPECT_EQ(unbound.GetProperty(Xe_WString(u"rowcount"), nullptr, r), -1);
}

} // namespace

namespace {

// A pivot view (rows by g, columns by k, value v) over the rows of a dataset
// object, written through to those rows.
TEST(DatasetObject, PivotViewWritesIntoTheBoundRows) {
    Xe_Dataset data(0u, 0);
    data.SetId(u"data");
    data.AddColumn(u"g", XE_COL_STRING, 10, 1);
    data.AddColumn(u"k", XE_COL_STRING, 10, 1);
    data.AddColumn(u"v", XE_COL_INT, 4, 1);
    const WCHAR* keys[][2] = {{u"r1", u"c1"}, {u"r1", u"c2"}, {u"r2", u"c1"}};
    const LONG values[] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        const int r = data.AppendRow(0);
        data.SetColumn(r, 0, Xe_WString(keys[i][0]));
        data.SetColumn(r, 1, Xe_WString(keys[i][1]));
        data.SetColumn(r, 2, values[i]);
    }
    Xe_Dataset view;
    view.SetLogicalType(XE_DSTYPE_PIVOT);
    view.SetBindDataSet(&data);
    view.SetGroupStr(u"g");
    view.SetPivotKeyStr(u"k");
    ASSERT_EQ(view.RecalcPivot(), 1);

    RecordingDataset base(&data);
    RecordingDataset pivot(&view);
    pivot.SetBindDataset(&base);
    int writeThroughSeen = -1;
    base.onColumnChanged = [&] { writeThroughSeen = base.GetWriteThrough(); };

    Xe_Variant v((LONG)11);
    EXPECT_EQ(pivot.SetColumn(0, 2, &v, nullptr, 0), 1);
    EXPECT_EQ(data.GetColumnNFNN(0, 2).ToInteger(), 11);
    EXPECT_EQ(pivot.Log(), "can v 10>11 @0 p0; changed v 10>11 @0 p0 flag0");
    EXPECT_EQ(base.Log(), "can v 10>11 @0 p-1; changed v 10>11 @0 p-1 flag1");
    EXPECT_EQ(writeThroughSeen, 0); // cleared while the view writes through
    EXPECT_EQ(base.GetWriteThrough(), 1);

    // The empty cell r2/c2 gets a record of its own in the bound rows.
    pivot.log.clear();
    Xe_Variant w((LONG)40);
    base.onColumnChanged = nullptr;
    EXPECT_EQ(pivot.SetColumn(1, 2, &w, nullptr, 1), 1);
    ASSERT_EQ(data.GetRowCountNF(), 4);
    EXPECT_EQ(data.GetColumnNFNN(3, 2).ToInteger(), 40);
    Xe_Variant cell;
    view.GetColumn(1, 2, cell, 1);
    EXPECT_EQ(cell.ToInteger(), 40);
    EXPECT_EQ(pivot.GetPivotAppendFlag(), 0);
    // A refused write leaves the cell as it was.
    pivot.allowColumn = 0;
    Xe_Variant x((LONG)1);
    EXPECT_EQ(pivot.SetColumn(0, 2, &x, nullptr, 0), 0);
    EXPECT_EQ(data.GetColumnNFNN(0, 2).ToInteger(), 11);
    // A refused write into an empty cell takes back the record made for it.
    Xe_Variant six((LONG)6);
    data.SetColumn(3, 2, (LONG)40);
    EXPECT_EQ(data.DeleteRow(3), 0);
    ASSERT_EQ(view.RecalcPivot(), 1);
    ASSERT_EQ(data.GetRowCountNF(), 3);
    base.Log();
    EXPECT_EQ(pivot.SetColumn(1, 2, &six, nullptr, 1), 0);
    EXPECT_EQ(data.GetRowCountNF(), 3);
    Xe_Variant empty;
    view.GetColumn(1, 2, empty, 1);
    EXPECT_EQ(empty.vt, XE_VAR_NULL);
    EXPECT_EQ(view.GetColumnNN(1, 2, 0).ToInteger(), 30); // the neighbour cell is intact
    view.SetBindDataSet(nullptr);
}

// The object's pivot counts take every cell, empty ones too, of the pivot rows the
// local filter leaves.
TEST(DatasetObject, PivotCountsOfTheBoundPivot) {
    Xe_Dataset data(0u, 0);
    data.AddColumn(u"g", XE_COL_STRING, 10, 1);
    data.AddColumn(u"k", XE_COL_STRING, 10, 1);
    data.AddColumn(u"v", XE_COL_INT, 4, 1);
    // rows r1 r2 r3 by columns c1 c2; r2/c2 and r3/c1 are empty
    const WCHAR* keys[][2] = {{u"r1", u"c1"}, {u"r1", u"c2"}, {u"r2", u"c1"}, {u"r3", u"c2"}};
    for (int i = 0; i < 4; ++i) {
        const int r = data.AppendRow(0);
        data.SetColumn(r, 0, Xe_WString(keys[i][0]));
        data.SetColumn(r, 1, Xe_WString(keys[i][1]));
        data.SetColumn(r, 2, (LONG)(i + 1));
    }
    Xe_Dataset view;
    view.SetLogicalType(XE_DSTYPE_PIVOT);
    view.SetBindDataSet(&data);
    view.SetGroupStr(u"g");
    view.SetPivotKeyStr(u"k");
    ASSERT_EQ(view.RecalcPivot(), 1);

    Xe_ExprDataset pivot(&view, nullptr);
    EXPECT_EQ(pivot.GetPivotRowCount(), 6);
    EXPECT_EQ(pivot.GetPivotColCount(), 6);
    Xe_Variant columns;
    EXPECT_EQ(pivot.GetProperty(Xe_WString(u"pivotindexcount"), nullptr, columns), 0);
    EXPECT_EQ(columns.ToInteger(), 2);
    view.LocFilter(1); // hides r2
    EXPECT_EQ(pivot.GetPivotRowCount(), 4);
    EXPECT_EQ(pivot.GetPivotColCount(), 4);

    Xe_ExprDataset physical(&data, nullptr), unbound;
    EXPECT_EQ(physical.GetPivotRowCount(), 0);
    EXPECT_EQ(physical.GetPivotColCount(), 0);
    EXPECT_EQ(unbound.GetPivotRowCount(), 0);
    EXPECT_EQ(unbound.GetPivotColCount(), 0);
    view.SetBindDataSet(nullptr);
}

// A filtered view (not a pivot) over a dataset object: a view row is written into
// the record it shows, with the view's events and the bound object's own.
TEST(DatasetObject, FilteredViewWritesIntoTheRecordItShows) {
    Xe_Dataset data(0u, 0);
    Fill(data, 5); // amounts 5 7 12 20 33
    Xe_Dataset view;
    view.SetLogicalType(XE_DSTYPE_BIND);
    view.SetBindDataSet(&data);
    view.Filter(1); // shows records 0 2 3 4
    RecordingDataset base(&data);
    RecordingDataset filtered(&view);
    filtered.SetBindDataset(&base);
    int writeThroughSeen = -1;
    base.onColumnChanged = [&] { writeThroughSeen = base.GetWriteThrough(); };

    Xe_Variant v((LONG)13);
    EXPECT_EQ(filtered.SetColumn(1, 0, &v, nullptr, -1), 1);
    EXPECT_EQ(Cell(data, 2, 0), 13);
    EXPECT_EQ(Cell(data, 1, 0), 7); // the hidden record is untouched
    EXPECT_EQ(filtered.Log(), "can amount 12>13 @1 p-1; changed amount 12>13 @1 p-1 flag0");
    EXPECT_EQ(base.Log(), "can amount 12>13 @2 p-1; changed amount 12>13 @2 p-1 flag1");
    EXPECT_EQ(writeThroughSeen, 0);
    EXPECT_EQ(base.GetWriteThrough(), 1);
    // The same value again: nothing to do, no event.
    EXPECT_EQ(filtered.SetColumn(1, u"amount", &v, nullptr, -1), 1);
    EXPECT_EQ(filtered.Log(), "");
    EXPECT_EQ(base.Log(), "");

    // Under the local filter the view row counts the rows left; the unfiltered form
    // takes the row view as it was before the local filter.
    view.ResetFilIndex();
    view.SetLocFilterStat(1);
    view.LocFilter(0); // shows records 2 3 4
    Xe_Variant w((LONG)21);
    EXPECT_EQ(filtered.SetColumn(1, 0, &w, nullptr, -1), 1);
    EXPECT_EQ(Cell(data, 3, 0), 21);
    Xe_Variant first(Xe_WString(u"z"));
    EXPECT_EQ(filtered.SetColumnNF(0, u"name", &first, nullptr, -1), 1);
    EXPECT_EQ(data.GetColumnNN(0, 1).ToString(), Xe_WString(u"z"));
    EXPECT_EQ(filtered.Log(),
              "can amount 20>21 @1 p-1; changed amount 20>21 @1 p-1 flag0; "
              "can name a>z @0 p-1; changed name a>z @0 p-1 flag0");
    base.log.clear();

    // Refused by the view: no write, no event on either object.
    filtered.allowColumn = 0;
    Xe_Variant x((LONG)99);
    EXPECT_EQ(filtered.SetColumn(0, 0, &x, nullptr, -1), 0);
    EXPECT_EQ(Cell(data, 2, 0), 13);
    EXPECT_EQ(filtered.fails.size(), 1u);
    EXPECT_EQ(base.Log(), "");
    // Refused by the bound object: the failure is passed on and nothing is announced.
    filtered.allowColumn = 1;
    base.allowColumn = 0;
    filtered.log.clear();
    EXPECT_EQ(filtered.SetColumn(0, 0, &x, nullptr, -1), 0);
    EXPECT_EQ(Cell(data, 2, 0), 13);
    EXPECT_EQ(filtered.Log(), "can amount 13>99 @0 p-1");
    // Rows the view does not show.
    base.allowColumn = 1;
    EXPECT_EQ(filtered.SetColumn(3, 0, &x, nullptr, -1), 0);
    EXPECT_EQ(filtered.SetColumnNF(4, 0, &x, nullptr, -1), 0);
    EXPECT_EQ(filtered.SetColumn(-1, 0, &x, nullptr, -1), 0);
    EXPECT_EQ(Cell(data, 4, 0), 33);
    view.SetBindDataSet(nullptr);
}

} // namespace

namespace {

LONG Call(Xe_ExprDataset& ds, const WCHAR* name, std::vector<Xe_Variant> values,
          Xe_Variant& result) {
    Xe_VariantList args;
    for (auto& v : values) args.Add(v);
    return ds.CallMethod(Xe_WString(name), &args, result);
}

TEST(DatasetObject, RowTypeMoveAndColumnMembers) {
    Xe_Dataset d;
    Fill(d, 3);
    RecordingDataset ds(&d);
    Xe_Variant r;
    struct TypeCase {
        const WCHAR* text;
        int type;
    } types[] = {{u"deleted", 8}, {u"Insert", 2}, {u"u", 4}, {u"x", 1}, {u"", 1}};
    for (const auto& c : types) {
        EXPECT_EQ(Call(ds, u"SetRowType", {Xe_Variant((LONG)1), Xe_Variant(c.text)}, r), 0);
        EXPECT_EQ(d.GetRowType(1), c.type) << Narrow(c.text);
    }
    d.SetUpdate(1);
    EXPECT_EQ(Call(ds, u"SetRowType", {Xe_Variant((LONG)1), Xe_Variant(u"d")}, r), 0);
    EXPECT_EQ(r.ToInteger(), 0); // change tracking on: nothing changes
    EXPECT_EQ(d.GetRowType(1), 1);
    d.SetUpdate(0);
    EXPECT_EQ(Call(ds, u"SetRowType", {Xe_Variant((LONG)1)}, r), XE_ERR_SCRIPT_ARGUMENT);

    Xe_Variant untouched(u"kept");
    EXPECT_EQ(Call(ds, u"MoveRow", {Xe_Variant((LONG)0), Xe_Variant((LONG)3)}, untouched), 0);
    EXPECT_EQ(Narrow(untouched.ToString()), "kept"); // out of range: no result
    EXPECT_EQ(Call(ds, u"MoveRow", {Xe_Variant((LONG)0), Xe_Variant((LONG)2)}, r), 0);
    EXPECT_EQ(Cell(d, 2, 0), 5);
    EXPECT_EQ(ds.Log(), "load 40");
    EXPECT_EQ(Call(ds, u"ExChangeRow", {Xe_Variant((LONG)0), Xe_Variant((LONG)2)}, r), 0);
    EXPECT_EQ(Cell(d, 0, 0), 5);
    EXPECT_EQ(ds.Log(), "load 50");

    EXPECT_EQ(Call(ds, u"AddColumn", {Xe_Variant(u"qty"), Xe_Variant(u"INT")}, r), 0);
    EXPECT_GE(d.GetColIndex(u"qty"), 0);
    EXPECT_EQ(d.GetColInfo(d.GetColIndex(u"qty"))->GetType(), XE_COL_INT);
    EXPECT_EQ(ds.Log(), "load 1");
    EXPECT_EQ(Call(ds, u"AddColumn", {Xe_Variant(u"a"), Xe_Variant(u"INT"), Xe_Variant((LONG)4),
                                      Xe_Variant((LONG)1)},
                   r),
              XE_ERR_SCRIPT_ARGUMENT);
    EXPECT_EQ(Call(ds, u"AddConstColumn", {Xe_Variant(u"rate"), Xe_Variant((LONG)12)}, r), 0);
    EXPECT_EQ(Call(ds, u"GetColType", {Xe_Variant(u"rate")}, r), 0);
    EXPECT_EQ(Narrow(r.ToString()), "INTEGER"); // a constant column names its value's type
    ds.Log();

    // ClearData leaves no deleted rows and keeps the tracking mode.
    d.SetUpdate(1);
    ds.SetRowPosition(1);
    ds.Log();
    EXPECT_EQ(Call(ds, u"ClearData", {}, r), 0);
    EXPECT_EQ(d.GetRowCount(), 0);
    EXPECT_EQ(d.GetDelRowCount(), 0);
    EXPECT_EQ(d.GetUpdate(), 1);
    EXPECT_EQ(ds.GetRowPosition(), -1);
    EXPECT_EQ(ds.Log(), "canpos 1>-1; pos 1>-1; load 8");
    EXPECT_EQ(Call(ds, u"ApplyChange", {}, r), 0);
    EXPECT_EQ(ds.Log(), "load 9");
    EXPECT_EQ(ds.lastLoadCause, 3);
}

} // namespace

namespace {

// Two datasets under one context: the copy members find the other by name or as
// an object value.
TEST(DatasetObject, CopyRowGrammarAndWholeDatasets) {
    TestContext ctx;
    Xe_Dataset a, b;
    Fill(a, 3);
    b.SetId(u"src");
    b.AddColumn(u"amount", XE_COL_INT, 4, 1);
    b.AddColumn(u"name", XE_COL_STRING, 10, 1);
    b.AddColumn(u"price", XE_COL_INT, 4, 1);
    const int r = b.AppendRow(0);
    b.SetColumn(r, 0, (LONG)100);
    b.SetColumn(r, 1, Xe_WString(u"src"));
    b.SetColumn(r, 2, (LONG)77);
    RecordingDataset da(&a, &ctx), db(&b, &ctx);
    ctx.datasets[u"src"] = &db;
    ctx.datasets[u"orders"] = &da;

    struct Case {
        const WCHAR* list;
        LONG amount;
        const char* name;
    } cases[] = {
        {u"amount=price,name", 77, "src"}, // price into amount, name into name
        {u"amount=", 100, "a"},            // nothing after "=": the same column
        {u",,name,,", 5, "src"},           // doubled commas count as one
        {u" amount = price ", 77, "a"},
        {u"", 100, "src"},                 // no list: every column by its id
    };
    for (const auto& c : cases) {
        a.SetColumn(0, 0, (LONG)5);
        a.SetColumn(0, 1, Xe_WString(u"a"));
        da.Log();
        Xe_Variant res(u"kept");
        EXPECT_EQ(Call(da, u"CopyRow", {Xe_Variant((LONG)0), Xe_Variant(u"src"),
                                        Xe_Variant((LONG)0), Xe_Variant(c.list)},
                       res),
                  0);
        EXPECT_EQ(Cell(a, 0, 0), c.amount) << Narrow(c.list);
        EXPECT_EQ(Narrow(a.GetColumnNN(0, 1).ToString()), c.name) << Narrow(c.list);
        EXPECT_EQ(Narrow(res.ToString()), "kept");
        EXPECT_EQ(da.Log(), "changed  > @0 p-1 flag1"); // one notice, no permission asked
    }
    // A name that is no dataset, or a row outside: nothing happens.
    Xe_Variant res;
    EXPECT_EQ(Call(da, u"CopyRow", {Xe_Variant((LONG)0), Xe_Variant(u"nothing"),
                                    Xe_Variant((LONG)0)},
                   res),
              0);
    EXPECT_EQ(Call(da, u"CopyRow", {Xe_Variant((LONG)0), Xe_Variant(u"src"), Xe_Variant((LONG)1)},
                   res),
              0);
    EXPECT_EQ(da.Log(), "");

    // CopytoRow asks the target per cell, then gives one notice.
    EXPECT_EQ(Call(da, u"CopytoRow", {Xe_Variant((LONG)2), Xe_Variant(u"src"),
                                      Xe_Variant((LONG)0), Xe_Variant(u"price=amount")},
                   res),
              0);
    EXPECT_EQ(b.GetColumnNN(0, 2).ToInteger(), 12);
    EXPECT_EQ(db.Log(),
              "can price 77>12 @0 p-1; changed price 77>12 @0 p-1 flag0; changed  > @0 p-1 flag1");

    // CopyColumn goes through this object's permission.
    da.allowColumn = 0;
    EXPECT_EQ(Call(da, u"CopyColumn", {Xe_Variant((LONG)1), Xe_Variant(u"amount"), Xe_Variant(u"src"),
                                       Xe_Variant((LONG)0), Xe_Variant((LONG)2)},
                   res),
              0);
    EXPECT_EQ(res.ToInteger(), 0);
    EXPECT_EQ(Cell(a, 1, 0), 7);
    da.allowColumn = 1;
    EXPECT_EQ(Call(da, u"CopyColumn", {Xe_Variant((LONG)1), Xe_Variant(u"amount"), Xe_Variant(u"src"),
                                       Xe_Variant((LONG)0), Xe_Variant((LONG)2)},
                   res),
              0);
    EXPECT_EQ(res.ToInteger(), 1);
    EXPECT_EQ(Cell(a, 1, 0), 12);
    da.Log();

    // Whole datasets, by name and as an object value.
    Xe_Variant obj;
    obj.SetObject(&ctx, &db, &db);
    EXPECT_EQ(Call(da, u"Assign", {obj, obj}, res), XE_ERR_SCRIPT_ARGUMENT);
    EXPECT_EQ(Call(da, u"Copy", {Xe_Variant(u"nothing")}, res), 0);
    EXPECT_EQ(a.GetRowCount(), 3);
    EXPECT_EQ(Call(da, u"AppendDataset", {obj}, res), 0);
    EXPECT_EQ(a.GetRowCount(), 4);
    EXPECT_EQ(da.Log(), "load 4");
    EXPECT_EQ(Call(da, u"Copy", {Xe_Variant(u"src")}, res), 0);
    EXPECT_EQ(a.GetRowCount(), 1);
    EXPECT_EQ(a.GetColCount(), 3);
    EXPECT_EQ(Narrow(a.m_strId), "orders");
    EXPECT_EQ(da.GetRowPosition(), 0);
    EXPECT_EQ(da.Log(), "load 2"); // already at row 0: the earlier load moved it there
}

} // namespace

namespace {

TEST(DatasetObject, LoadAndSaveAsScriptValues) {
    Xe_Dataset a;
    Fill(a, 3);
    RecordingDataset da(&a);
    Xe_Variant xml, bin, csv, full;
    EXPECT_EQ(Call(da, u"SaveXML", {Xe_Variant(u"other"), Xe_Variant(u""), Xe_Variant((LONG)0)}, xml), 0);
    EXPECT_EQ(xml.vt, XE_VAR_STRING);
    EXPECT_NE(Narrow(xml.ToString()).find("other"), std::string::npos);
    EXPECT_EQ(Call(da, u"SaveXML", {}, full), 0);
    EXPECT_EQ(full.vt, XE_VAR_STRING);
    EXPECT_NE(Narrow(full.ToString()).find("root"), std::string::npos);
    EXPECT_EQ(Call(da, u"SaveBIN", {}, bin), 0);
    EXPECT_EQ(bin.vt, XE_VAR_BLOB);
    EXPECT_EQ(Call(da, u"SaveCSV", {}, csv), 0);
    EXPECT_EQ(csv.vt, XE_VAR_STRING);
    EXPECT_EQ(Narrow(a.m_strId), "orders"); // saving never changes the dataset
    EXPECT_EQ(da.Log(), "");

    // Loading keeps this dataset's id whatever the data calls it.
    Xe_Dataset b;
    b.SetId(u"mine");
    RecordingDataset db(&b);
    Xe_Variant r;
    EXPECT_EQ(Call(db, u"LoadXML", {xml}, r), 0);
    EXPECT_EQ(r.ToInteger(), 3);
    EXPECT_EQ(b.GetRowCount(), 3);
    EXPECT_EQ(Narrow(b.m_strId), "mine");
    EXPECT_EQ(b.GetColumnNN(2, u"amount").ToInteger(), 12);
    EXPECT_EQ(db.Log(), "canpos -1>0; pos -1>0; load 0");
    // Without clearing the rows are appended.
    EXPECT_EQ(Call(db, u"LoadXML", {bin, Xe_Variant((LONG)0), Xe_Variant((LONG)1)}, r), 0);
    EXPECT_EQ(b.GetRowCount(), 6);
    EXPECT_EQ(db.Log(), "load 4");

    // A failed load keeps the rows and reports its error with the event.
    Xe_Variant junk;
    const BYTE bytes[] = {0xFF, 0x10, 0x00, 0x07, 0x41};
    junk.SetBinary(bytes, sizeof bytes);
    EXPECT_EQ(Call(db, u"LoadXML", {junk, Xe_Variant((LONG)1), Xe_Variant((LONG)1)}, r), 0);
    EXPECT_LT(r.ToInteger(), 0);
    EXPECT_EQ(b.GetRowCount(), 6);
    EXPECT_EQ(Narrow(b.m_strId), "mine");
    EXPECT_EQ(db.Log(), "load 0!");
    EXPECT_EQ(db.lastLoadError, r.ToInteger());
    Xe_Variant untouched(u"kept");
    EXPECT_EQ(Call(db, u"LoadXML", {}, untouched), 0);
    EXPECT_EQ(Narrow(untouched.ToString()), "kept");

    Xe_Dataset c;
    c.SetId(u"c");
    RecordingDataset dc(&c);
    EXPECT_EQ(Call(dc, u"LoadCSV", {csv}, r), 0);
    EXPECT_EQ(c.GetRowCount(), 3);
    EXPECT_EQ(Narrow(c.m_strId), "c");
    dc.Log();
    // Bytes that are no CSV stream: the rows stay, the event carries the error.
    EXPECT_EQ(Call(dc, u"LoadCSV", {junk, Xe_Variant((LONG)0)}, r), 0);
    EXPECT_LT(r.ToInteger(), 0);
    EXPECT_EQ(c.GetRowCount(), 3);
    EXPECT_EQ(c.GetColumnNN(2, u"amount").ToInteger(), 12);
    EXPECT_EQ(dc.Log(), "load 4!");
    EXPECT_EQ(dc.lastLoadError, r.ToInteger());
}

// One decimal column: the language decides the decimal mark in the data, the
// code page the bytes the text is made of.
TEST(DatasetObject, LoadAndSaveTakeLanguageAndCodePage) {
    Xe_Dataset a;
    a.SetId(u"prices");
    a.AddColumn(u"price", XE_COL_DECIMAL, 8, 1);
    a.AddColumn(u"name", XE_COL_STRING, 10, 1);
    a.AppendRow(0);
    a.SetColumn(0, u"price", 1.5);
    a.SetColumn(0, u"name", Xe_WString(u"\uD55C"));
    RecordingDataset da(&a);
    auto text = [](const Xe_Variant& v) { return std::u16string((const WCHAR*)v.ToString()); };
    auto has = [](const std::u16string& s, const std::u16string& part) {
        return s.find(part) != std::u16string::npos;
    };
    const LONG comma = (LONG)XeLangToLCID(u"de");
    ASSERT_TRUE(XeChkLCID((unsigned)comma));

    struct SaveCase {
        std::vector<Xe_Variant> args;
        const char16_t* number;
    } saves[] = {
        {{Xe_Variant(u""), Xe_Variant(u""), Xe_Variant((LONG)0)}, u">1.5<"},
        {{Xe_Variant(u""), Xe_Variant(u""), Xe_Variant((LONG)0), Xe_Variant((LONG)65001),
          Xe_Variant(u"de")},
         u">1,5<"},
        {{Xe_Variant(u""), Xe_Variant(u""), Xe_Variant((LONG)0), Xe_Variant(u"utf-8"),
          Xe_Variant(comma)},
         u">1,5<"},
        {{Xe_Variant(u""), Xe_Variant(u""), Xe_Variant((LONG)1), Xe_Variant(u"utf-8"),
          Xe_Variant(u"de")},
         u">1,5<"},
    };
    for (const auto& c : saves) {
        Xe_Variant out;
        EXPECT_EQ(Call(da, u"SaveXML", c.args, out), 0);
        EXPECT_TRUE(has(text(out), c.number)) << Narrow(out.ToString());
    }
    // The code page, by charset name or number, names the encoding of the document.
    for (const auto& cp : {Xe_Variant(u"utf-8"), Xe_Variant((LONG)949)}) {
        Xe_Variant out;
        EXPECT_EQ(Call(da, u"SaveXML", {Xe_Variant(u""), Xe_Variant(u""), Xe_Variant((LONG)1), cp},
                       out),
                  0);
        const unsigned int page = cp.vt == XE_VAR_STRING ? 65001u : 949u;
        const std::string encoding = std::string("encoding=") + '"' + xe_findcharset(page) + '"';
        EXPECT_NE(Narrow(out.ToString()).find(encoding), std::string::npos)
            << Narrow(out.ToString());
        EXPECT_TRUE(has(text(out), u"\uD55C"));
    }
    // A code page that cannot hold the text loses it; one that can keeps it.
    Xe_Variant western, utf8;
    EXPECT_EQ(Call(da, u"SaveCSV", {Xe_Variant(u""), Xe_Variant(u""), Xe_Variant((LONG)1252)},
                   western),
              0);
    EXPECT_EQ(Call(da, u"SaveCSV", {Xe_Variant(u""), Xe_Variant(u""), Xe_Variant(u"utf-8")}, utf8),
              0);
    EXPECT_FALSE(has(text(western), u"\uD55C"));
    EXPECT_TRUE(has(text(utf8), u"\uD55C"));

    // Reading: a comma is the decimal mark only under a language that writes one.
    Xe_Variant saved;
    EXPECT_EQ(Call(da, u"SaveXML", {Xe_Variant(u""), Xe_Variant(u""), Xe_Variant((LONG)0),
                                    Xe_Variant((LONG)65001), Xe_Variant(u"de")},
                   saved),
              0);
    struct LoadCase {
        std::vector<Xe_Variant> extra;
        bool exact;
    } loads[] = {
        {{Xe_Variant(u"de")}, true},
        {{Xe_Variant(comma)}, true},
        {{}, false},
    };
    for (const auto& c : loads) {
        Xe_Dataset b;
        RecordingDataset db(&b);
        std::vector<Xe_Variant> args = {saved, Xe_Variant((LONG)1), Xe_Variant((LONG)0)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Xe_Variant r;
        EXPECT_EQ(Call(db, u"LoadXML", args, r), 0);
        EXPECT_EQ(r.ToInteger(), 1);
        EXPECT_EQ(b.GetColumnNN(0, u"price").ToDouble() == 1.5, c.exact) << c.extra.size();
    }
}

} // namespace

namespace {

TEST(DatasetObject, ResetUndoesTheChangesAndKeepsThePositionInRange) {
    Xe_Dataset d;
    Fill(d, 3);
    d.SetUpdate(1);
    RecordingDataset ds(&d);
    Xe_Variant nine((LONG)9);
    EXPECT_EQ(ds.SetColumn(0, 0, &nine, nullptr, -1), 1);
    EXPECT_EQ(ds.AppendRow(), 3);
    ds.Log();
    Xe_Variant kept(u"kept");
    EXPECT_EQ(Call(ds, u"Reset", {}, kept), 0);
    EXPECT_EQ(Narrow(kept.ToString()), "kept");
    EXPECT_EQ(d.GetRowCount(), 3);
    EXPECT_EQ(Cell(d, 0, 0), 5);
    EXPECT_EQ(d.GetRowType(0), XE_ROW_NORMAL);
    EXPECT_EQ(ds.GetRowPosition(), 2); // the appended row it stood on is gone
    EXPECT_EQ(ds.Log(), "canpos 3>2; pos 3>2; load 9");
    EXPECT_EQ(ds.lastLoadCause, 4);
    EXPECT_EQ(ds.GetNotifyCause(), 0);
    // A position still inside the rows stays, with no row event.
    ds.SetRowPosition(1);
    ds.Log();
    EXPECT_EQ(Call(ds, u"Reset", {}, kept), 0);
    EXPECT_EQ(ds.GetRowPosition(), 1);
    EXPECT_EQ(ds.Log(), "load 9");
    Xe_ExprDataset unbound;
    EXPECT_EQ(unbound.call_Reset(nullptr, kept), XE_ERR_SCRIPT_ARGUMENT);
}

TEST(DatasetObject, ResetPutsRowsBackIntoTheirGroups) {
    GroupedFixture g;
    g.d.SetUpdate(1);
    RecordingDataset ds(&g.d);
    ASSERT_EQ(g.d.GetRowCount(), 8);
    EXPECT_EQ(ds.DeleteRow(0), 0); // a10
    // a20 changes group: c20 S(c) b30 b40 S(b) c50 S(c)
    g.d.SetColumnNF(0, u"g", Xe_WString(u"c"));
    g.d.RecalcGroup();
    ASSERT_EQ(g.d.GetRowCount(), 7);
    Xe_Variant r;
    EXPECT_EQ(Call(ds, u"Reset", {}, r), 0);
    ASSERT_EQ(g.d.GetRowCount(), 8);
    const int levels[] = {0, 0, 1, 0, 0, 1, 0, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g.d.GetRowLevel(i), levels[i]) << i;
    EXPECT_EQ(g.d.GetColumnNN(0, u"amount").ToInteger(), 10);
    Xe_Variant sum;
    g.d.GetSum(u"amount", 0, 2, sum, -1);
    EXPECT_EQ(sum.ToInteger(), 30);
}

TEST(DatasetObject, DeleteSelectedLeavesThePositionEvenPastTheEnd) {
    Xe_Dataset d;
    Fill(d, 3);
    RecordingDataset ds(&d);
    ds.SetRowPosition(2);
    EXPECT_EQ(ds.DeleteSelected(), 0); // nothing selected: no event
    ds.SelectRow(1, 1);
    ds.SelectRow(2, 1);
    ds.Log();
    Xe_Variant r;
    EXPECT_EQ(Call(ds, u"DeleteSelected", {}, r), 0);
    EXPECT_EQ(r.ToInteger(), 2);
    EXPECT_EQ(d.GetRowCount(), 1);
    EXPECT_EQ(ds.GetRowPosition(), 2);
    EXPECT_EQ(ds.Log(), "load 8");
}

TEST(DatasetObject, InsertRowReportsEveryFailure) {
    Xe_Dataset d;
    Fill(d, 3);
    RecordingDataset ds(&d);
    ds.hasErrorEvent = 0;
    ds.allowRowPos = 0;
    // Appending reports only to a handler of the error event; inserting always.
    EXPECT_EQ(ds.AppendRow(), -1);
    EXPECT_TRUE(ds.fails.empty());
    EXPECT_EQ(ds.InsertRow(1), -1);
    EXPECT_EQ(ds.InsertRow(-1), -1);
    ASSERT_EQ(ds.fails.size(), 2u);
    for (const Xe_Result& f : ds.fails) {
        EXPECT_EQ(f.GetMessageW(0)->GetCode(), (int)XE_ERR_DS_ROWPOS);
        EXPECT_EQ(ArgText(f, 0), u"-1");
    }
    EXPECT_EQ(d.GetRowCount(), 3);

    // Through the table: no argument inserts before row 0, -1 appends.
    ds.allowRowPos = 1;
    ds.SetRowPosition(1);
    ds.Log();
    Xe_Variant r;
    EXPECT_EQ(Call(ds, u"InsertRow", {}, r), 0);
    EXPECT_EQ(r.ToInteger(), 0);
    EXPECT_EQ(d.GetColumnNN(0, 0).vt, XE_VAR_NULL);
    EXPECT_EQ(Cell(d, 1, 0), 5);
    EXPECT_EQ(ds.Log(), "canpos 1>3; inserted 0,1; pos 1>0");
    EXPECT_EQ(Call(ds, u"InsertRow", {Xe_Variant((LONG)-1)}, r), 0);
    EXPECT_EQ(r.ToInteger(), 4);
    EXPECT_EQ(ds.GetRowPosition(), 4);

    // A dataset that takes no rows of its own (a view with no dataset object).
    Xe_Dataset view;
    view.SetId(u"view");
    view.SetLogicalType(XE_DSTYPE_FILTER);
    view.SetBindDataSet(&d);
    RecordingDataset v(&view);
    v.hasErrorEvent = 0;
    EXPECT_EQ(v.AppendRow(), -1);
    EXPECT_TRUE(v.fails.empty());
    EXPECT_EQ(v.InsertRow(0), -1);
    ASSERT_EQ(v.fails.size(), 1u);
    EXPECT_EQ(v.fails[0].GetMessageW(0)->GetCode(), (int)XE_ERR_DS_ADDROW);
    EXPECT_EQ(ArgText(v.fails[0], 0), u"view");
    v.hasErrorEvent = 1;
    EXPECT_EQ(v.AppendRow(), -1);
    EXPECT_EQ(v.fails.size(), 2u);
    view.SetBindDataSet(nullptr);
}

// The bound object sees the pivot-append flag raised while it appends the record
// for an empty cell, and only then.
TEST(DatasetObject, PivotAppendFlagMarksTheRecordOfAnEmptyCell) {
    PivotFixture f;
    RecordingDataset base(&f.data);
    RecordingDataset pivot(&f.view);
    pivot.SetBindDataset(&base);
    int seen = -1;
    base.onRowInserted = [&] { seen = pivot.GetPivotAppendFlag(); };

    Xe_Variant v((LONG)5);
    EXPECT_EQ(pivot.SetColumn(0, 2, &v, nullptr, 1), 1); // r1/c2 is empty
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(pivot.GetPivotAppendFlag(), 0);
    EXPECT_EQ(base.GetPivotAppendFlag(), 0);
    ASSERT_EQ(f.data.GetRowCountNF(), 6);
    EXPECT_EQ(f.data.GetColumnNFNN(5, 2).ToInteger(), 5);
    EXPECT_EQ(base.Log(), "canpos -1>5; inserted 5,1; pos -1>5; can v >5 @5 p-1; "
                          "changed v >5 @5 p-1 flag1");
    // A cell that has its record appends nothing.
    seen = -1;
    Xe_Variant w((LONG)6);
    EXPECT_EQ(pivot.SetColumn(0, 2, &w, nullptr, 0), 1);
    EXPECT_EQ(seen, -1);
    EXPECT_EQ(f.data.GetRowCountNF(), 6);
}

// A view a script keeps holds its dataset object: the object lives until the
// last view is gone.
TEST(DatasetObject, ViewsKeepTheirDatasetObjectAlive) {
    Xe_Dataset d;
    Fill(d, 3);
    struct Owned : Xe_ExprDataset {
        Owned(Xe_Dataset* d, bool* gone) : Xe_ExprDataset(d, nullptr), m_gone(gone) {}
        ~Owned() override { *m_gone = true; }
        void DestroyObject() override { delete this; }
        bool* m_gone;
    };
    bool gone = false;
    auto* ds = new Owned(&d, &gone);
    Xe_Variant column, row;
    ds->GetItem(Xe_WString(u"amount"), column);
    ds->GetItem(1, row);
    ASSERT_NE(column.GetObjectW(), nullptr);
    EXPECT_EQ(ds->GetRefCount(), 3);
    ds->Release();
    EXPECT_FALSE(gone);
    Xe_Variant sum;
    EXPECT_EQ(column.GetObjectW()->GetProperty(Xe_WString(u"sum"), nullptr, sum), 0);
    EXPECT_EQ(sum.ToInteger(), 24);
    column.Clear();
    EXPECT_FALSE(gone);
    // A cell taken from a row view holds the object as well.
    Xe_Variant name;
    EXPECT_EQ(row.GetObjectW()->GetProperty(Xe_WString(u"name"), nullptr, name), 0);
    row.Clear();
    EXPECT_FALSE(gone);
    Xe_Variant value;
    EXPECT_EQ(name.GetObjectW()->GetProperty(Xe_WString(u"Value"), nullptr, value), 0);
    EXPECT_EQ(Narrow(value.ToString()), "b");
    name.Clear();
    EXPECT_TRUE(gone);
}

TEST(DatasetObject, CopiesTakeEveryMember) {
    TestContext ctx;
    Xe_Dataset d, other;
    Fill(d, 3);
    Xe_ExprDataset bound(&other, nullptr);
    Xe_ExprDataset a(&d, &ctx);
    a.SetFireEvent(1);
    a.SetRowPosition(2);
    a.SetCurRow(1, 0, 0);
    a.SetPivotRowPosition(1);
    a.SetBindDataset(&bound);
    a.GetExtraValue() = Xe_Variant(u"extra");
    a.AddRef();
    auto same = [&](const Xe_ExprDataset& c) {
        EXPECT_EQ(c.GetDataset(), &d);
        EXPECT_EQ(c.GetParentCtx(), &ctx);
        EXPECT_EQ(c.IsFireEvent(), 1);
        EXPECT_EQ(c.GetRowPosition(), 2);
        EXPECT_EQ(c.GetCurRow(), 1);
        EXPECT_EQ(c.GetRowIdx(), 0);
        EXPECT_EQ(c.GetPivotRowPosition(), 1);
        EXPECT_EQ(c.GetPivotColPosition(), -1);
        EXPECT_EQ(c.GetBindDataset(), &bound);
        EXPECT_EQ(c.GetWriteThrough(), 1);
        EXPECT_EQ(c.GetEventFlag(Xe_ExprDataset::EV_CANCOLUMNCHANGE), 1);
        EXPECT_EQ(Narrow(const_cast<Xe_ExprDataset&>(c).GetExtraValue().ToString()), "extra");
        EXPECT_EQ(c.GetRefCount(), 1); // its own count
    };
    Xe_ExprDataset copy(a);
    same(copy);
    Xe_ExprDataset assigned;
    assigned = a;
    same(assigned);
    assigned = assigned;
    same(assigned);
    // Values are copied, not shared.
    copy.GetExtraValue() = Xe_Variant(u"changed");
    EXPECT_EQ(Narrow(a.GetExtraValue().ToString()), "extra");
    EXPECT_EQ(copy.SetRowPosition(0), 1);
    EXPECT_EQ(a.GetRowPosition(), 2);
    a.Release();
}

} // namespace
