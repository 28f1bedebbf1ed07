// Key trees, group datasets and pivot views.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "classlib/dataset/Xe_DatasetKeyTree.h"
#include "xe_ds_test.h"

namespace {

// A dataset with string columns named by ids and one INT column "v"; null for a
// nullptr cell.
struct Rows {
    std::vector<const WCHAR*> ids;
    std::vector<std::vector<const WCHAR*>> keys;
    std::vector<int> values;
};

void Fill(Xe_Dataset& d, const Rows& rows) {
    // Unsorted columns: the key columns keep the indexes 0.. in the order given.
    for (const WCHAR* id : rows.ids) d.AddColumn(id, XE_COL_STRING, 10, 1);
    const int v = d.AddColumn(u"v", XE_COL_INT, 4, 1);
    for (size_t r = 0; r < rows.keys.size(); ++r) {
        const int at = d.AppendRow(0);
        for (size_t c = 0; c < rows.keys[r].size(); ++c)
            if (rows.keys[r][c]) d.SetColumn(at, (int)c, Xe_WString(rows.keys[r][c]));
        d.SetColumn(at, v, (LONG)rows.values[r]);
    }
}

// Tree levels for k key entries: the combination list, then one node list each.
struct Levels {
    explicit Levels(int k) {
        list.Add(&combos);
        for (int i = 0; i < k; ++i) list.Add(new Xe_PtrList());
    }
    Xe_PtrList list;
    Xe_IntList combos;
    const Xe_PtrList* Depth(int d) const { return static_cast<const Xe_PtrList*>(list.Items(d + 1)); }
};

int Add(Xe_Dataset& view, Levels& levels, const Xe_IntList& keys, int record) {
    int depth = 0, pos = 0;
    Xe_KeyNode* node = nullptr;
    const int found = view.PivotIndex_FindByRec(levels.Depth(0), keys, record, depth, node, pos);
    if (found >= 0) return found;
    return view.PivotIndex_InsertByRec(levels.list, node, pos, keys, record, depth, 0, 0);
}

std::u16string Cell(const Xe_Dataset& d, int row, int column, int p = -1) {
    Xe_Variant v;
    if (!d.GetColumn(row, column, v, p)) return u"<none>";
    return Text(&v);
}

} // namespace

TEST(KeyTree, OneKeyNumbersCombinationsInOrderMetAndRanksThemByValue) {
    Xe_Dataset data(0u, 0);
    Fill(data, {{u"k"}, {{u"b"}, {u"a"}, {u"b"}}, {1, 2, 3}});
    Xe_Dataset view;
    view.SetBindDataSet(&data);
    Xe_IntList keys;
    keys.Add(0 | 1 << 24);
    Levels levels(1);
    EXPECT_EQ(Add(view, levels, keys, 0), 0);
    EXPECT_EQ(Add(view, levels, keys, 1), 1);
    EXPECT_EQ(Add(view, levels, keys, 2), 0);
    ASSERT_EQ(levels.combos.Count2(), 2);
    EXPECT_EQ(view.PivotValue_Reset(levels.list, levels.combos), 1);
    EXPECT_EQ(levels.combos.GetItem2(0, 0), 1); // b
    EXPECT_EQ(levels.combos.GetItem2(1, 0), 0); // a
    EXPECT_EQ(levels.combos.GetItem2(0, 1), -1);
    view.PivotIndex_ClearAll(levels.list, levels.combos);
    EXPECT_EQ(levels.list.Count(), 0);
    EXPECT_EQ(levels.combos.Count(), 0);
}

TEST(KeyTree, TwoKeysBuildOneNodePerOuterValue) {
    Xe_Dataset data(0u, 0);
    Fill(data, {{u"x", u"y"}, {{u"x1", u"y2"}, {u"x1", u"y1"}, {u"x2", u"y1"}}, {0, 0, 0}});
    Xe_Dataset view;
    view.SetBindDataSet(&data);
    // "x,y": y is the finer level 1, x the coarser level 2 on top.
    Xe_IntList keys;
    keys.Add(1 | 1 << 24);
    keys.Add(0 | 2 << 24);
    Levels levels(2);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Add(view, levels, keys, r), r);
    EXPECT_EQ(view.PivotDepth_Reset(levels.list, &levels.combos, 0), 1);
    ASSERT_EQ(levels.Depth(0)->Count(), 1);
    ASSERT_EQ(levels.Depth(1)->Count(), 2);
    const auto* root = static_cast<const Xe_KeyNode*>(levels.Depth(0)->Items(0));
    ASSERT_EQ(root->Count(), 3); // header and x1, x2
    EXPECT_EQ(Text(data.GetColumnNF((int)root->pairs[1].first, 0)), u"x1");
    EXPECT_EQ(Text(data.GetColumnNF((int)root->pairs[2].first, 0)), u"x2");
    const auto* x1 = static_cast<const Xe_KeyNode*>(levels.Depth(1)->Items(0));
    EXPECT_EQ(root->Child(1), x1);
    ASSERT_EQ(x1->Count(), 3); // y1, y2
    EXPECT_EQ(x1->pairs[1].second, 1);
    EXPECT_EQ(x1->pairs[2].second, 0);
    // Headers name the node list of their depth and the place there.
    EXPECT_EQ(x1->pairs[0].first, (intptr_t)levels.Depth(1));
    EXPECT_EQ(x1->pairs[0].second, 0);
    view.PivotValue_Reset(levels.list, levels.combos);
    EXPECT_EQ(levels.combos.GetItem2(0, 0), 1);
    EXPECT_EQ(levels.combos.GetItem2(1, 0), 0);
    EXPECT_EQ(levels.combos.GetItem2(2, 0), 2);
    view.PivotIndex_ClearAll(levels.list, levels.combos);
}

TEST(KeyTree, EqualValuesShareACombinationAmongNullsAndManyValues) {
    // Nulls and values interleaved in every order, so the search runs through
    // nodes wide enough for the golden-section steps.
    Xe_Dataset data(0u, 0);
    Rows rows{{u"k"}, {}, {}};
    std::vector<std::u16string> texts;
    unsigned seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 214013u + 2531011u;
        const int n = (int)((seed >> 16) % 61);
        texts.push_back(n == 60 ? u"" : std::u16string(1, (char16_t)(u'0' + n)));
    }
    for (const auto& t : texts) rows.keys.push_back({t.empty() ? nullptr : t.c_str()});
    rows.values.assign(texts.size(), 0);
    Fill(data, rows);
    Xe_Dataset view;
    view.SetBindDataSet(&data);
    Xe_IntList keys;
    keys.Add(0 | 1 << 24);
    Levels levels(1);
    std::map<std::u16string, int> seen;
    for (int r = 0; r < (int)texts.size(); ++r) {
        const int c = Add(view, levels, keys, r);
        ASSERT_GE(c, 0);
        const auto [it, fresh] = seen.emplace(texts[r], c);
        EXPECT_EQ(it->second, c) << r;
        (void)fresh;
    }
    ASSERT_EQ(levels.combos.Count2(), (int)seen.size());
    view.PivotValue_Reset(levels.list, levels.combos);
    // Key order: null first, then the values by code unit.
    int rank = 0;
    for (const auto& [text, combo] : seen) EXPECT_EQ(levels.combos.GetItem2(combo, 0), rank++);
    // A search between nodes' pairs reports the insertion pair.
    const auto* root = static_cast<const Xe_KeyNode*>(levels.Depth(0)->Items(0));
    const Xe_Variant before(u"/");
    EXPECT_EQ(view._Fibonacci_Search(root, 1, root->Count(), 0, 1, &before), -2);
    const Xe_Variant after(u"~");
    EXPECT_EQ(view._Fibonacci_Search(root, 1, root->Count(), 0, 1, &after), -root->Count());
    view.PivotIndex_ClearAll(levels.list, levels.combos);
}

namespace {

// A group dataset over data with key columns k.. and value column v summarised by
// kind.
void MakeGroup(Xe_Dataset& g, Xe_Dataset& data, const std::vector<const WCHAR*>& keyIds,
               short kind, short type = XE_COL_DECIMAL) {
    g.SetLogicalType(XE_DSTYPE_GROUP);
    g.SetBindDataSet(&data);
    for (const WCHAR* id : keyIds) g.AddColumn(id, XE_COL_STRING, 10, 1, id, 0);
    g.AddColumn(u"v", type, 8, 1, u"v", kind);
}

std::u16string GroupCells(const Xe_Dataset& g, int column) {
    std::u16string s;
    for (int r = 0; r < g.GetRowCountNF(); ++r) {
        if (!s.empty()) s += u",";
        const Xe_Variant* v = g.GetColumnNF(r, column);
        s += Text(v);
        if (v && v->vt == XE_VAR_INTEGER) s += u"i";
    }
    return s;
}

} // namespace

TEST(GroupDataset, SummaryKindsOverOneKey) {
    struct Case {
        short kind;
        const char16_t* values;
    } cases[] = {
        {XE_SUMM_SUM, u"4,2"},
        {0, u"4,2"},
        {XE_SUMM_AVG, u"2,2"},
        {XE_SUMM_COUNT, u"2,1i"}, // a decimal once a second row joins
        {XE_SUMM_COUNTNN, u"2,1i"},
        {XE_SUMM_MAX, u"3i,2i"}, // the source value itself
        {XE_SUMM_MIN, u"1i,2i"},
        {0xA0, u"1,2"},
        {0xC0, u"3,2"},
        {0xD0, u"3,2"},
        {0x70, u"<null>,<null>"},
    };
    Xe_Dataset data(0u, 0);
    Fill(data, {{u"k"}, {{u"a"}, {u"b"}, {u"a"}}, {1, 2, 3}});
    for (const Case& c : cases) {
        Xe_Dataset g(0u, 0);
        MakeGroup(g, data, {u"k"}, c.kind);
        g.SetGroupStr(u"k");
        ASSERT_EQ(g.RecalcGroupLoc(), 1);
        EXPECT_EQ(GroupCells(g, 0), u"a,b");
        EXPECT_EQ(GroupCells(g, 1), c.values) << c.kind;
        // The count cell behind the last column.
        EXPECT_EQ(g.GetColumnNF(0, 2), nullptr);
        EXPECT_EQ(g.GetRowCount(), 2);
        g.SetBindDataSet(nullptr);
    }
}

TEST(GroupDataset, TextKindAndRowsLeftOut) {
    Xe_Dataset data(0u, 0);
    Fill(data, {{u"k"}, {{u"b"}, {u"a"}, {u"b"}, {u"c"}}, {1, 2, 3, 4}});
    data.SetRowTypeNF(3, XE_ROW_DELETE);
    Xe_Dataset g(0u, 0);
    MakeGroup(g, data, {u"k"}, XE_SUMM_TEXT, XE_COL_INT);
    g.AddColumn(u"t", XE_COL_STRING, 8, 1, u"k", XE_SUMM_TEXT);
    g.GetSafeColInfo(2)->m_strSumText = u"total";
    g.SetGroupStr(u"k");
    ASSERT_EQ(g.RecalcGroupLoc(), 1);
    EXPECT_EQ(GroupCells(g, 0), u"a,b"); // the deleted c row makes no group
    EXPECT_EQ(GroupCells(g, 1), u"0i,0i");
    EXPECT_EQ(GroupCells(g, 2), u"total,total");
    EXPECT_EQ(g.FindGroupBindRowPos(0, 0, 0), 1);
    EXPECT_EQ(g.FindGroupBindRowPos(1, 0, 0), 0);
    EXPECT_EQ(g.FindGroupBindRowPos(3, 0, 0), -1);
    // Pivot indexes of the source pass through as they are.
    for (int column : {-1, 0, 2, 7}) EXPECT_EQ(g.FindGroupBindColPos(column, 0, 0), column);
    g.SetBindDataSet(nullptr);
}

TEST(GroupDataset, TwoKeysStoreSubtotalRecordsAfterOrBeforeEachOuterGroup) {
    Xe_Dataset data(0u, 0);
    Fill(data, {{u"x", u"y"},
                {{u"x2", u"y1"}, {u"x1", u"y2"}, {u"x1", u"y1"}, {u"x1", u"y2"}},
                {4, 2, 1, 5}});
    Xe_Dataset g(0u, 0);
    MakeGroup(g, data, {u"x", u"y"}, XE_SUMM_SUM);
    g.SetGroupStr(u"x,y");
    ASSERT_EQ(g.RecalcGroupLoc(), 1);
    // Group rows in key order, a subtotal record of level 2 after each x group.
    EXPECT_EQ(GroupCells(g, 0), u"x1,x1,x1,x2,x2");
    EXPECT_EQ(GroupCells(g, 1), u"y1,y2,,y1,");
    EXPECT_EQ(GroupCells(g, 2), u"1,7,8,4,4");
    std::vector<int> flags, levels;
    for (int r = 0; r < g.GetRowCount(); ++r) {
        flags.push_back(g.GetRowTypeNF(r));
        levels.push_back(g.GetRowLevel(r));
    }
    EXPECT_EQ(flags, (std::vector<int>{1, 1, XE_ROW_SUBSUM, 1, XE_ROW_SUBSUM}));
    EXPECT_EQ(levels, (std::vector<int>{0, 0, 2, 0, 2}));
    EXPECT_EQ(g.FindGroupBindRowPos(0, 0, 0), 3); // x2,y1 behind the first subtotal

    g.SetReverseSubSumStat(1);
    EXPECT_EQ(GroupCells(g, 0), u"x1,x1,x1,x2,x2");
    EXPECT_EQ(GroupCells(g, 2), u"8,1,7,4,4");
    EXPECT_EQ(g.GetRowTypeNF(0), XE_ROW_SUBSUM);
    EXPECT_EQ(g.GetRowTypeNF(3), XE_ROW_SUBSUM);
    EXPECT_EQ(g.GetRowTypeNF(4), 1);

    // One key: no stored subtotal rows.
    g.SetReverseSubSumStat(0);
    g.SetGroupStr(u"x");
    ASSERT_EQ(g.RecalcGroupLoc(), 1);
    EXPECT_EQ(GroupCells(g, 2), u"8,4");
    EXPECT_EQ(g.RemoveGroupRecord(), 1);
    EXPECT_EQ(g.GetRowCountNF(), 2);
    // No keys: no tree to hold a group row.
    g.SetGroupStr(u"");
    EXPECT_EQ(g.RecalcGroupLoc(), 0);
    EXPECT_EQ(g.GetRowCountNF(), 0);
    g.SetBindDataSet(nullptr);
    Xe_Dataset plain;
    EXPECT_EQ(plain.RecalcGroupLoc(), 0);
    EXPECT_EQ(plain.CreateGroupRecord(), 0);
    EXPECT_EQ(plain.FindGroupBindRowPos(5, 0, 0), 5);
}

namespace {

// The pivot of the issue: rows r1/r2 by columns c1/c2 over value v.
struct Pivot {
    explicit Pivot(const Rows& rows, const WCHAR* group = u"g", const WCHAR* pivot = u"k") {
        Fill(data, rows);
        view.SetLogicalType(XE_DSTYPE_PIVOT);
        view.SetBindDataSet(&data);
        view.SetGroupStr(group);
        view.SetPivotKeyStr(pivot);
    }
    ~Pivot() { view.SetBindDataSet(nullptr); }
    Xe_Dataset data{0u, 0};
    Xe_Dataset view;
};

const Rows kExample{{u"g", u"k"}, {{u"r1", u"c1"}, {u"r1", u"c2"}, {u"r2", u"c1"}}, {10, 20, 30}};

} // namespace

TEST(PivotDataset, ExampleCellsAndTotals) {
    Pivot p(kExample);
    Xe_Dataset& d = p.view;
    ASSERT_EQ(d.RecalcPivot(), 1);
    const int v = 2;
    EXPECT_EQ(d.GetRowCount(), 2);
    EXPECT_EQ(d.GetPivotTableRowCount(), 2);
    EXPECT_EQ(d.GetPivotTableColCount(), 2);
    EXPECT_EQ(d.GetPivotColType(0), 1);
    EXPECT_EQ(d.GetPivotColType(1), 2);
    EXPECT_EQ(d.GetPivotColType(2), 0);
    EXPECT_DOUBLE_EQ(d.GetPivotColSum(v, 0, 0, -1, -1, 1), 30.0);
    EXPECT_DOUBLE_EQ(d.GetPivotRowSum(v, 0, 0, -1, -1, 1), 40.0);
    EXPECT_EQ(d.GetCountNN(v, 1), 3);
    Xe_Variant sum;
    d.GetSumNN(v, 1, sum);
    EXPECT_EQ(sum.vt, XE_VAR_DECIMAL);
    EXPECT_DOUBLE_EQ(sum.ToDouble(), 60.0);
    EXPECT_DOUBLE_EQ(d.GetAvgNN(v, 1), 20.0);
    // Cells, the empty one null in both reads.
    EXPECT_EQ(Cell(d, 0, v, 0), u"10");
    EXPECT_EQ(Cell(d, 0, v, 1), u"20");
    EXPECT_EQ(Cell(d, 1, v, 0), u"30");
    EXPECT_EQ(Cell(d, 1, v, 1), u"<null>");
    EXPECT_EQ(Text(d.GetColumnNF(1, v, 1)), u"<null>");
    EXPECT_EQ(Text(d.GetColumn(1, v, 1)), u"<null>");
    EXPECT_EQ(Text(d.GetColumnNF(1, v, 0)), u"30");
    // Keys of rows and column headers; totals along a row and over all.
    EXPECT_EQ(Cell(d, 1, 0, 0), u"r2");
    EXPECT_EQ(Cell(d, -1, 1, 1), u"c2");
    EXPECT_EQ(Cell(d, 0, v, -1), u"30");
    EXPECT_EQ(Cell(d, -1, v, -1), u"60");
    EXPECT_EQ(d.GetRealPivotRowPos(1, 0), 2);
    EXPECT_EQ(d.GetPivotRowPos(1, 1, 0), -1);
    EXPECT_EQ(d.GetPivotRowPos(-1, 1, 0), 1);
    // The aggregates read down a pivot column.
    Xe_Variant s, m;
    d.GetSum(v, 0, 2, s, 0);
    EXPECT_DOUBLE_EQ(s.ToDouble(), 40.0);
    d.GetMax(v, 0, 2, m, 0);
    EXPECT_DOUBLE_EQ(m.ToDouble(), 30.0);
    EXPECT_EQ(d.GetCount(0, 2), 2);
    EXPECT_DOUBLE_EQ(d.GetAvg(v, 0, 2, 0), 20.0);
    EXPECT_DOUBLE_EQ(d.GetAvg(v, 0, 2, 1), 10.0); // one value over two rows
    // Counting modes and extremes.
    EXPECT_EQ(d.GetPivotColCount(v, 1, 0, -1, -1, 1), 1);
    EXPECT_EQ(d.GetPivotColCount(v, 1, 1, 0, -1, 1), 2);
    EXPECT_EQ(d.GetPivotColCount(v, -1, 1, -1, -1, 1), 4);
    EXPECT_EQ(d.GetPivotRowCount(v, 1, 1, -1, -1, 1), 2);
    EXPECT_EQ(d.GetPivotRowCount(-1, -1, 0, -1, -1, 1), 3);
    // GetCnn on a pivot counts the detail pivot rows holding a cell.
    Xe_Variant cnn;
    d.GetCnn(v, 0, 2, cnn, 1);
    EXPECT_EQ(cnn.vt, XE_VAR_INTEGER);
    EXPECT_EQ(cnn.ToInteger(), d.GetPivotRowCount(v, 1, 1, 0, 2, 1));
    EXPECT_DOUBLE_EQ(d.GetPivotRowMin(v, 1, 0, -1, -1, 1), 20.0);
    EXPECT_DOUBLE_EQ(d.GetPivotRowMin(v, 1, 1, -1, -1, 1), 0.0); // the empty cell reads 0
    Xe_Variant low;
    d.GetMinNN(v, 1, low);
    EXPECT_EQ(Text(&low), u"10");
    int row = 0, col = 0;
    EXPECT_EQ(d.GetPivotRowIndex(2, row, col), 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
}

TEST(PivotDataset, ExtremesLastRecordAndSkippedRows) {
    {
        Pivot p({{u"g", u"k"}, {{u"r", u"a"}, {u"r", u"b"}}, {-5, -3}});
        ASSERT_EQ(p.view.RecalcPivot(), 1);
        EXPECT_DOUBLE_EQ(p.view.GetPivotColMax(2, 0, 0, -1, -1, 1), -3.0);
        EXPECT_DOUBLE_EQ(p.view.GetPivotColMax(2, 0, 0, 5, 6, 1), -1.7e308);
        EXPECT_DOUBLE_EQ(p.view.GetPivotColMin(2, 0, 0, 5, 6, 1), 1.7e308);
    }
    {
        // A later record with the same keys takes the cell.
        Pivot p({{u"g", u"k"}, {{u"r", u"a"}, {u"r", u"a"}}, {1, 99}});
        ASSERT_EQ(p.view.RecalcPivot(), 1);
        EXPECT_EQ(Cell(p.view, 0, 2, 0), u"99");
        EXPECT_EQ(p.view.GetCountNN(2, 1), 1);
    }
    {
        // A deleted bound row is skipped and the rows after it keep their cells.
        Pivot p(kExample);
        p.data.SetRowTypeNF(1, XE_ROW_DELETE);
        ASSERT_EQ(p.view.RecalcPivot(), 1);
        EXPECT_EQ(Cell(p.view, 1, 2, 0), u"30");
        EXPECT_EQ(Cell(p.view, 0, 2, 1), u"<null>");
        EXPECT_EQ(p.view.GetCountNN(2, 1), 2);
    }
}

TEST(PivotDataset, SubtotalRowsAfterOrBeforeOuterGroups) {
    const Rows rows{{u"x", u"y", u"k"},
                    {{u"x1", u"y1", u"c"}, {u"x1", u"y2", u"c"}, {u"x2", u"y1", u"c"}},
                    {1, 2, 4}};
    Pivot p(rows, u"x,y", u"k");
    Xe_Dataset& d = p.view;
    ASSERT_EQ(d.RecalcPivot(), 1);
    auto levels = [&] {
        std::vector<int> l;
        for (int r = 0; r < d.GetRowCount(); ++r) l.push_back(d.GetRowLevel(r));
        return l;
    };
    EXPECT_EQ(levels(), (std::vector<int>{0, 0, 1, 0, 1}));
    EXPECT_EQ(d.GetRowType(2), XE_ROW_SUBSUM);
    EXPECT_EQ(d.GetRowType(0), 1);
    EXPECT_EQ(Cell(d, 2, 3, 0), u"3");  // the sum of the x1 group
    EXPECT_EQ(Cell(d, 4, 3, 0), u"4");  // one detail row: its value
    EXPECT_EQ(Cell(d, 2, 0, 0), u"x1"); // the coarser key of its own group
    EXPECT_EQ(Text(d.GetColumn(2, 3, 0)), u"<none>");
    EXPECT_DOUBLE_EQ(d.GetPivotColSum(3, 2, 0, -1, -1, 1), 3.0);
    EXPECT_EQ(d.GetCount(0, 5), 3);
    int row = 0, col = 0;
    EXPECT_EQ(d.GetPivotRowIndex(2, row, col), 1);
    EXPECT_EQ(row, 3);

    d.SetReverseSubSumStat(1);
    EXPECT_EQ(levels(), (std::vector<int>{1, 0, 0, 1, 0}));
    EXPECT_EQ(Cell(d, 0, 3, 0), u"3");
    EXPECT_EQ(Cell(d, 3, 3, 0), u"4");
    EXPECT_EQ(Cell(d, 0, 0, 0), u"x1");
    EXPECT_EQ(Cell(d, 2, 3, 0), u"2");
}

TEST(PivotDataset, KeysRefusedAndCellsPlacedByHand) {
    Xe_Dataset plain;
    EXPECT_EQ(plain.SetPivotKeyStr(u"a"), -1);
    Pivot p(kExample, u"g", u"g,k,zz");
    Xe_Dataset& d = p.view;
    // The group key and the unknown id are refused.
    EXPECT_EQ(d.SetPivotKeyStr(u"g,k,zz"), 2);
    EXPECT_EQ(d.GetPivotKeyStr(), Xe_WString(u"g,k,zz"));
    ASSERT_EQ(d.RecalcPivot(), 1);
    // A new bound row placed into the empty cell (r2, c2).
    const int r = p.data.AppendRow(0);
    p.data.SetColumnNF(r, 2, (LONG)7);
    EXPECT_EQ(d.SetPivotRowKey(r, 1, 1), 1);
    EXPECT_EQ(Text(p.data.GetColumnNF(r, 0)), u"r2");
    EXPECT_EQ(Text(p.data.GetColumnNF(r, 1)), u"c2");
    // The row view lists the bound rows; the new one joins it as the caller would.
    d.AppendRowIndex(r);
    EXPECT_EQ(d.SetPivotRowPos(r, 1, 1), 1);
    EXPECT_EQ(Cell(d, 1, 2, 1), u"7");
    EXPECT_EQ(d.SetPivotRowPos(r, 1, 5), 0);
    EXPECT_EQ(d.SetPivotRowPos(r, 9, 0), 0);
    // Without pivot keys there is no cross table: the view is grouped by its group
    // keys instead, over the four bound rows.
    d.SetPivotKeyStr(u"");
    EXPECT_EQ(d.RecalcPivot(), 1);
    ASSERT_EQ(d.GetRowCount(), 6);
    std::vector<int> levels;
    for (int i = 0; i < d.GetRowCount(); ++i) levels.push_back(d.GetRowLevel(i));
    EXPECT_EQ(levels, (std::vector<int>{0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(Cell(d, 3, 0, 0), u"r2");
    // Neither keys nor a filter: nothing to do.
    d.SetGroupStr(u"");
    EXPECT_EQ(d.RecalcPivot(), 0);
}

TEST(PivotDataset, MatchesACrossTableBuiltByHand) {
    // Two int group keys (nulls among the finer one) by a string pivot key.
    Xe_Dataset data(0u, 0);
    data.AddColumn(u"x", XE_COL_INT, 4, 1);
    data.AddColumn(u"y", XE_COL_INT, 4, 1);
    data.AddColumn(u"p", XE_COL_STRING, 4, 1);
    data.AddColumn(u"v", XE_COL_INT, 4, 1);
    // (x, y or -1 for null) -> p -> the last row with those keys.
    std::map<std::pair<int, int>, std::map<std::u16string, int>> expected;
    unsigned seed = 11;
    auto next = [&](unsigned n) {
        seed = seed * 214013u + 2531011u;
        return (int)((seed >> 16) % n);
    };
    for (int i = 0; i < 400; ++i) {
        const int x = next(5), y = next(5) - 1;
        const std::u16string p(1, (char16_t)(u'a' + next(6)));
        const int r = data.AppendRow(0);
        data.SetColumn(r, 0, (LONG)x);
        if (y >= 0) data.SetColumn(r, 1, (LONG)y);
        data.SetColumn(r, 2, Xe_WString(p.c_str()));
        data.SetColumn(r, 3, (LONG)i);
        expected[{x, y}][p] = i;
    }
    Xe_Dataset d;
    d.SetLogicalType(XE_DSTYPE_PIVOT);
    d.SetBindDataSet(&data);
    d.SetGroupStr(u"x,y");
    d.SetPivotKeyStr(u"p");
    ASSERT_EQ(d.RecalcPivot(), 1);
    const int columns = d.GetPivotTableColCount();
    ASSERT_EQ(columns, 6);
    int row = 0, details = 0, cells = 0, lastX = -1;
    for (const auto& [keys, line] : expected) {
        if (lastX >= 0 && keys.first != lastX) {
            EXPECT_EQ(d.GetRowLevel(row), 1) << row;
            ++row;
        }
        lastX = keys.first;
        ASSERT_EQ(d.GetRowLevel(row), 0) << row;
        EXPECT_EQ(Cell(d, row, 0, -1), Str(Xe_Variant((LONG)keys.first).ToString()));
        for (int c = 0; c < columns; ++c) {
            const std::u16string p(1, (char16_t)(u'a' + c));
            const auto it = line.find(p);
            EXPECT_EQ(Cell(d, row, 3, c),
                      it == line.end() ? u"<null>" : Str(Xe_Variant((LONG)it->second).ToString()))
                << row << " " << c;
        }
        cells += (int)line.size();
        ++row;
        ++details;
    }
    EXPECT_EQ(d.GetRowLevel(row), 1);
    EXPECT_EQ(d.GetRowCount(), row + 1);
    EXPECT_EQ(d.GetPivotTableRowCount(), details);
    EXPECT_EQ(d.GetCountNN(3, 1), cells);
    d.SetBindDataSet(nullptr);
}

TEST(GroupDataset, SumsAndSubtotalsMatchAGroupingByHand) {
    Xe_Dataset data(0u, 0);
    Rows rows{{u"x", u"y"}, {}, {}};
    std::vector<std::u16string> texts;
    unsigned seed = 5;
    auto next = [&](unsigned n) {
        seed = seed * 214013u + 2531011u;
        return (int)((seed >> 16) % n);
    };
    std::map<std::u16string, std::map<std::u16string, std::pair<double, int>>> expected;
    for (int i = 0; i < 300; ++i) {
        texts.push_back(std::u16string(1, (char16_t)(u'a' + next(4))));
        texts.push_back(std::u16string(1, (char16_t)(u'p' + next(5))));
        rows.values.push_back(next(100));
        auto& cell = expected[texts[texts.size() - 2]][texts.back()];
        cell.first += rows.values.back();
        cell.second += 1;
    }
    for (size_t i = 0; i < texts.size(); i += 2) rows.keys.push_back({texts[i].c_str(), texts[i + 1].c_str()});
    Fill(data, rows);
    for (int reverse = 0; reverse < 2; ++reverse) {
        Xe_Dataset g(0u, 0);
        MakeGroup(g, data, {u"x", u"y"}, XE_SUMM_SUM);
        g.AddColumn(u"n", XE_COL_DECIMAL, 8, 1, u"v", XE_SUMM_COUNT);
        g.SetGroupStr(u"x,y");
        if (reverse) g.SetReverseSubSumStat(1);
        ASSERT_EQ(g.RecalcGroupLoc(), 1);
        int r = 0;
        for (const auto& entry : expected) {
            // clang 14 cannot capture structured bindings in a lambda.
            const auto& x = entry.first;
            const auto& line = entry.second;
            double total = 0.0;
            int count = 0;
            for (const auto& [y, cell] : line) {
                total += cell.first;
                count += cell.second;
            }
            auto subtotal = [&] {
                EXPECT_EQ(g.GetRowTypeNF(r), XE_ROW_SUBSUM) << r;
                EXPECT_EQ(Text(g.GetColumnNF(r, 0)), x);
                EXPECT_DOUBLE_EQ(g.GetColumnNFNN(r, 2).ToDouble(), total) << r;
                EXPECT_DOUBLE_EQ(g.GetColumnNFNN(r, 3).ToDouble(), count) << r;
                ++r;
            };
            if (reverse) subtotal();
            for (const auto& [y, cell] : line) {
                EXPECT_EQ(g.GetRowTypeNF(r), 1);
                EXPECT_EQ(Text(g.GetColumnNF(r, 1)), y);
                EXPECT_DOUBLE_EQ(g.GetColumnNFNN(r, 2).ToDouble(), cell.first) << r;
                EXPECT_DOUBLE_EQ(g.GetColumnNFNN(r, 3).ToDouble(), cell.second) << r;
                ++r;
            }
            if (!reverse) subtotal();
        }
        EXPECT_EQ(g.GetRowCountNF(), r);
        g.SetBindDataSet(nullptr);
    }
}

namespace {

// Three group keys give subtotal pivot rows of two levels.
const Rows kThreeKeys{{u"x", u"y", u"z", u"k"},
                      {{u"a", u"p", u"1", u"c"},
                       {u"a", u"p", u"2", u"c"},
                       {u"a", u"q", u"1", u"c"},
                       {u"b", u"p", u"1", u"c"}},
                      {1, 2, 4, 8}};
constexpr int kV = 4;

std::vector<int> RowLevels(const Xe_Dataset& d) {
    std::vector<int> l;
    for (int r = 0; r < d.GetRowCount(); ++r) l.push_back(d.GetRowLevel(r));
    return l;
}

std::vector<std::u16string> CellsOfColumn0(const Xe_Dataset& d) {
    std::vector<std::u16string> c;
    for (int r = 0; r < d.GetRowCount(); ++r) c.push_back(Cell(d, r, kV, 0));
    return c;
}

} // namespace

TEST(PivotLocalFilter, SubtotalEntriesRebuiltAfterHidingInBothDirections) {
    struct Case {
        int reverse;
        std::vector<int> pivotLevels;
        int hide; // the pivot row of record 1 (a p 2)
        std::vector<int> localLevels;
        std::vector<std::u16string> sums;
    };
    const Case cases[] = {
        {0, {0, 0, 1, 0, 1, 2, 0, 1, 2}, 1, {0, 1, 0, 1, 2, 0, 1, 2},
         {u"1", u"1", u"4", u"4", u"5", u"8", u"8", u"8"}},
        {1, {2, 1, 0, 0, 1, 0, 2, 1, 0}, 3, {2, 1, 0, 1, 0, 2, 1, 0},
         {u"5", u"1", u"1", u"4", u"4", u"8", u"8", u"8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reverse);
        Pivot p(kThreeKeys, u"x,y,z", u"k");
        Xe_Dataset& d = p.view;
        d.SetReverseSubSumStat(c.reverse);
        ASSERT_EQ(d.RecalcPivot(), 1);
        ASSERT_EQ(RowLevels(d), c.pivotLevels);
        EXPECT_EQ(d.PivotLocSubSum_Reset(), 0); // no local filter yet
        // A subtotal pivot row and a position past the pivot rows hide nothing.
        const int sub = c.reverse ? 0 : 2;
        EXPECT_EQ(d.LocFilter(sub), 0);
        EXPECT_EQ(d.LocFilter(9), 0);
        EXPECT_EQ(d.GetLocFilterStat(), 0);
        EXPECT_EQ(d.LocFilter(c.hide), 0);
        EXPECT_EQ(d.GetLocFilterStat(), 1);
        // Until rebuilt, a subtotal pivot row reads as a subtotal entry.
        EXPECT_EQ(d.GetRowCount(), 8);
        EXPECT_EQ(d.GetRowType(c.reverse ? 0 : 1), XE_ROW_SUBSUM);
        EXPECT_EQ(d.PivotLocSubSum_Reset(), 1);
        EXPECT_EQ(RowLevels(d), c.localLevels);
        EXPECT_EQ(CellsOfColumn0(d), c.sums);
        // Rebuilding again changes nothing.
        EXPECT_EQ(d.PivotLocSubSum_Reset(), 1);
        EXPECT_EQ(CellsOfColumn0(d), c.sums);
        // The pivot members read local positions when asked to.
        EXPECT_DOUBLE_EQ(d.GetPivotRowSum(kV, 0, 0, -1, -1, 1), 13.0);
        EXPECT_DOUBLE_EQ(d.GetPivotRowSum(kV, 0, 0, -1, -1, 0), 15.0);
        EXPECT_EQ(d.GetCountNN(kV, 1), 3);
        EXPECT_EQ(d.GetCountNN(kV, 0), 4);
        EXPECT_EQ(d.GetCount(0, d.GetRowCount()), 3);
        const int outer = c.reverse ? 0 : 4; // the subtotal row of group a
        EXPECT_DOUBLE_EQ(d.GetPivotColSum(kV, outer, 0, -1, -1, 1), 5.0);
        const int q = c.reverse ? 4 : 2; // the detail row (a q 1)
        EXPECT_EQ(d.GetRealPivotRowPos(q, 0), 2);
        EXPECT_EQ(d.GetRealPivotRowPosNF(c.hide, 0), 1); // a pivot row, the local filter ignored
        Xe_Variant low;
        d.GetMinNN(kV, 1, low);
        EXPECT_EQ(Text(&low), u"1");
        // Dropping the local filter shows every pivot row again.
        EXPECT_EQ(d.LocUnFilter(), 0);
        EXPECT_EQ(d.GetLocFilterStat(), 0);
        EXPECT_EQ(RowLevels(d), c.pivotLevels);
    }
}

TEST(PivotLocalFilter, HidingFromTheLastRowAndTheTextFilter) {
    Pivot p(kThreeKeys, u"x,y,z", u"k");
    Xe_Dataset& d = p.view;
    ASSERT_EQ(d.RecalcPivot(), 1);
    // The caller's order: reset the local index, hide from the last pivot row.
    EXPECT_EQ(d.ResetFilIndex(), 1);
    d.SetLocFilterStat(1);
    EXPECT_EQ(d.GetRowCount(), 9);
    for (int r = 8; r >= 0; --r)
        if (r == 0 || r == 6) d.LocFilter(r);
    EXPECT_EQ(d.PivotLocSubSum_Reset(), 1);
    EXPECT_EQ(RowLevels(d), (std::vector<int>{0, 1, 0, 1, 2}));
    EXPECT_EQ(CellsOfColumn0(d), (std::vector<std::u16string>{u"2", u"2", u"4", u"4", u"6"}));
    // Every pivot row hidden: no subtotal entries are left either.
    Pivot q(kThreeKeys, u"x,y,z", u"k");
    ASSERT_EQ(q.view.RecalcPivot(), 1);
    for (int r : {6, 3, 1, 0}) q.view.LocFilter(r);
    EXPECT_EQ(q.view.PivotLocSubSum_Reset(), 1);
    EXPECT_EQ(q.view.GetRowCount(), 0);

    // The text filter hides detail pivot rows by the record of their first cell.
    EXPECT_EQ(d.LocFilter(u"y=p"), 0);
    EXPECT_EQ(d.GetLocFilterStat(), 1);
    EXPECT_EQ(RowLevels(d), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(CellsOfColumn0(d), (std::vector<std::u16string>{u"4", u"4", u"4"}));
    EXPECT_EQ(d.LocFilter(u"zz=p"), -1);
    // No match: the local filter stays off.
    EXPECT_EQ(d.LocFilter(u"y=none"), 0);
    EXPECT_EQ(d.GetLocFilterStat(), 0);
    EXPECT_EQ(d.GetRowCount(), 9);
    // Recalculating the pivot drops a local filter over the old pivot rows.
    for (int r : {6, 0}) d.LocFilter(r);
    ASSERT_EQ(d.GetLocFilterStat(), 1);
    ASSERT_EQ(d.RecalcPivot(), 1);
    EXPECT_EQ(d.GetLocFilterStat(), 0);
    EXPECT_EQ(d.GetRowCount(), 9);
}

TEST(PivotSelection, OneMarkPerTableRowThroughTheLocalFilter) {
    Pivot p(kThreeKeys, u"x,y,z", u"k");
    Xe_Dataset& d = p.view;
    ASSERT_EQ(d.RecalcPivot(), 1);
    auto marks = [&] {
        std::vector<int> m;
        for (int r = 0; r < d.GetRowCount(); ++r) m.push_back(d.GetSelect(r));
        return m;
    };
    // Pivot rows 0 0 S 0 S S 0 S S; a subtotal row takes no mark.
    d.SetSelect(1, 1);
    d.SetSelect(2, 1);
    d.SetSelect(6, 1);
    d.SetSelect(-1, 1);
    d.SetSelect(40, 1);
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 0, 0, 0, 0, 1, 0, 0}));
    // Only 1 selects.
    d.SetSelect(6, 2);
    EXPECT_EQ(d.GetSelect(6), 0);
    d.SetSelect(6, 1);
    // Under the local filter a position names its pivot row's mark.
    d.LocFilter(0);
    d.PivotLocSubSum_Reset();
    EXPECT_EQ(marks(), (std::vector<int>{1, 0, 0, 0, 0, 1, 0, 0}));
    d.SetSelect(2, 1); // pivot row 3
    d.SetSelect(1, 1); // a local subtotal entry
    d.LocUnFilter();
    EXPECT_EQ(marks(), (std::vector<int>{0, 1, 0, 1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(d.ClearSelect(), 3);
    EXPECT_EQ(marks(), std::vector<int>(9, 0));
    EXPECT_EQ(d.ClearSelect(), 0);
    // A rebuilt pivot starts with no marks.
    d.SetSelect(0, 1);
    ASSERT_EQ(d.RecalcPivot(), 1);
    EXPECT_EQ(d.GetSelect(0), 0);
    // The marks are the pivot's own: the bound rows keep theirs.
    EXPECT_EQ(p.data.GetSelect(0), 0);
}
