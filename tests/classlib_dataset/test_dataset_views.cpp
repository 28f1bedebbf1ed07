// Sorting, selection marks, aggregates and lookups of datasets and bound views.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "xe_ds_test.h"

namespace {

// Columns a (INT) and b (STRING), one row per pair; a null b for nullptr.
void FillRows(Xe_Dataset& d, const std::vector<std::pair<int, const WCHAR*>>& rows) {
    // Adds both columns before any row. Each row's cells are then set through the position
    // AppendRow returns.
    d.AddColumn(u"a", XE_COL_INT, 4, 1);
    d.AddColumn(u"b", XE_COL_STRING, 10, 1);
    for (const auto& [a, b] : rows) {
        const int r = d.AppendRow(0);
        d.SetColumn(r, 0, (LONG)a);
        // A null b is never written, so the cell stays as AppendRow left it; the sort and lookup
        // tests rely on that reading as null. An empty string is written and is a different value.
        if (b) d.SetColumn(r, 1, Xe_WString(b));
    }
}

// The b cells of the stored rows, "-" for null.
std::u16string ColumnB(const Xe_Dataset& d) {
    // Reads the stored rows through the NF calls, so the result is the physical order. A missing
    // cell and a null cell both come out as "-".
    std::u16string s;
    for (int i = 0; i < d.GetRowCountNF(); ++i) {
        if (!s.empty()) s += u",";
        const Xe_Variant* v = d.GetColumnNF(i, 1);
        s += v && v->vt != XE_VAR_NULL ? Str(v->ToString()) : u"-";
    }
    return s;
}

} // namespace

// The rows start as a = 4,2,1,3,5 with b = x,null,x,y,null. For "b:D,a" the y row comes first (3),
// then the two x rows by ascending a (1,4), then the nulls by a (2,5).
TEST(DatasetSort, KeysDirectionsAndNulls) {
    struct Case {
        const WCHAR* keys;
        int ascending, nullsLast;
        LONG result;
        const char* order;
    } cases[] = {
        {u"b:D,a", 1, 0, 0, "3,1,4,2,5"},   // nulls after values when descending
        {u"b:d,a", 1, 1, 0, "2,5,3,1,4"},   // nullsLast turns that round
        {u"b,a", 1, 0, 0, "2,5,1,4,3"},     // nulls first ascending
        {u"b,a", 1, 1, 0, "1,4,3,2,5"},
        {u"a", 0, 0, 0, "5,4,3,2,1"},       // default direction descending
        {u"a:A", 0, 0, 0, "1,2,3,4,5"},     // explicit direction wins
        {u"a:x", 0, 0, 0, "5,4,3,2,1"},     // unknown direction letter: the default
        {u"zz,a:D", 1, 0, -1, "5,4,3,2,1"}, // unknown key: the others still sort
        {u"zz,,yy", 1, 0, -1, "4,2,1,3,5"}, // no known key: nothing changes
        {u"", 1, 0, -1, "4,2,1,3,5"},
    };
    // Each case needs a fresh dataset, because the cases without a usable key expect the order the
    // rows were added in.
    for (const Case& c : cases) {
        Xe_Dataset d;
        FillRows(d, {{4, u"x"}, {2, nullptr}, {1, u"x"}, {3, u"y"}, {5, nullptr}});
        // A result of -1 does not mean the rows stayed put: "zz,a:D" returns -1 for the unknown
        // key and still sorts by a.
        EXPECT_EQ(d.Sort(c.keys, c.ascending, c.nullsLast, 0), c.result);
        EXPECT_EQ(Column0(d), c.order) << c.ascending << c.nullsLast;
    }
}

// Sorting is not stable, and this pins where ties end up. With keys 1,1,1,0 the rows p,q,r,s
// become s,p,r,q, so q and r swap although their keys are equal. Callers that need a fixed order
// among ties must add a further key.
TEST(DatasetSort, EqualKeysLandWhereThePartitionPutsThem) {
    struct Case {
        std::vector<std::pair<int, const WCHAR*>> rows;
        const char16_t* order;
    } cases[] = {
        {{{1, u"p"}, {1, u"q"}}, u"p,q"}, // two equal rows keep their order
        {{{1, u"p"}, {1, u"q"}, {1, u"r"}, {0, u"s"}}, u"s,p,r,q"},
        {{{2, u"a"}, {2, u"b"}, {2, u"c"}, {1, u"d"}, {2, u"e"}}, u"d,a,b,c,e"},
    };
    for (const Case& c : cases) {
        Xe_Dataset d;
        FillRows(d, c.rows);
        // Only a is a key; b is a label that tells the tied rows apart.
        EXPECT_EQ(d.Sort(u"a", 1, 0, 0), 0);
        EXPECT_EQ(ColumnB(d), c.order);
    }
}

// Checks the ordering rule between neighbours instead of a fixed list, over 300 rows with many
// repeated keys.
TEST(DatasetSort, OrdersLargerDataAndKeepsEveryRow) {
    Xe_Dataset d;
    d.AddColumn(u"k", XE_COL_INT, 4, 1);
    d.AddColumn(u"id", XE_COL_INT, 4, 1);
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same keys on every
    // run.
    uint32_t x = 12345;
    const int n = 300;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        const int r = d.AppendRow(0);
        // The remainder keeps k within 0 to 36, so 300 rows must share keys and the second sort
        // key really gets used.
        d.SetColumn(r, u"k", (LONG)((x >> 16) % 37));
        d.SetColumn(r, u"id", (LONG)i);
    }
    const int kc = d.GetColIndex(u"k"), ic = d.GetColIndex(u"id");
    // The second pass sorts what the first one left. It asks for the exact reverse, from k up and
    // id down to k down and id up, so every row has to change sides.
    for (int dir = 0; dir < 2; ++dir) {
        ASSERT_EQ(d.Sort(dir ? u"k:D,id" : u"k,id:D", 1, 0, 0), 0);
        // The ids are unique, so n reads without a repeat prove that no row was lost or doubled by
        // the swaps.
        std::vector<bool> seen(n);
        for (int i = 0; i < n; ++i) {
            const int id = d.GetColumnNF(i, ic)->ToInteger();
            ASSERT_FALSE(seen[id]);
            seen[id] = true;
            if (i == 0) continue;
            const int k0 = d.GetColumnNF(i - 1, kc)->ToInteger(), k1 = d.GetColumnNF(i, kc)->ToInteger();
            const int p = d.GetColumnNF(i - 1, ic)->ToInteger();
            if (dir) {
                // The comparison of ids is strict because two rows never share one.
                ASSERT_TRUE(k0 > k1 || (k0 == k1 && p < id)) << i;
            } else {
                ASSERT_TRUE(k0 < k1 || (k0 == k1 && p > id)) << i;
            }
        }
    }
}

// Sorting through a bound view is refused with -1. Had the call reached the base, "a:D" would have
// left it as 3,2,1.
TEST(DatasetSort, ViewsDoNotSort) {
    Xe_Dataset base, view;
    FillAB(base, 3);
    view.SetBindDataSet(&base);
    EXPECT_EQ(view.Sort(u"a:D", 1, 0, 0), -1);
    EXPECT_EQ(Column0(base), "1,2,3");
}

TEST(DatasetSelect, PhysicalMarksThroughTheRowView) {
    Xe_Dataset d;
    FillAB(d, 4);
    d.ResetRecIndex();
    d.SetFilterStat(1);
    // The level sits above the low 24 bits, which are 0 here. If the level were ignored, marking
    // position 4 would mark record 0, which the check of position 0 below would catch.
    d.AppendRowIndex(1 << 24); // a subtotal row at position 4
    d.SetSelect(1, 1);
    // On a dataset with its own rows a 7 sets the mark and reads back as 1; a bound view treats
    // values other than 1 differently, as the next test shows.
    d.SetSelect(3, 7);
    d.SetSelect(4, 1);
    // Position 9 is past the end and is ignored. ClearSelect therefore counts two marks, those at
    // positions 1 and 3.
    d.SetSelect(9, 1);
    EXPECT_EQ(d.GetSelect(1), 1);
    EXPECT_EQ(d.GetSelect(3), 1);
    EXPECT_EQ(d.GetSelect(4), 0);
    EXPECT_EQ(d.GetSelect(0), 0);
    EXPECT_EQ(d.ClearSelect(), 2);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(d.GetSelect(p), 0);
    EXPECT_EQ(d.ClearSelect(), 0);
}

// Marks made through a bound view belong to that view: neither the other view nor the base sees
// them, and clearing one view leaves the other's mark in place.
TEST(DatasetSelect, ViewsSelectIndependently) {
    Xe_Dataset base, v1, v2;
    FillAB(base, 3);
    v1.SetBindDataSet(&base);
    v2.SetBindDataSet(&base);
    v1.ResetRecIndex();
    v2.ResetRecIndex();
    v1.SetFilterStat(1);
    v1.AppendRowIndex(2 << 24);
    v1.SetSelect(0, 1);
    v1.SetSelect(2, 1);
    v1.SetSelect(3, 1); // subtotal row
    v2.SetSelect(1, 1);
    EXPECT_EQ(v1.GetSelect(0), 1);
    EXPECT_EQ(v1.GetSelect(1), 0);
    EXPECT_EQ(v1.GetSelect(3), 0);
    EXPECT_EQ(v2.GetSelect(0), 0);
    EXPECT_EQ(v2.GetSelect(1), 1);
    EXPECT_EQ(base.GetSelect(0), 0);
    v1.SetSelect(2, 2); // only exactly 1 sets the mark
    EXPECT_EQ(v1.GetSelect(2), 0);
    // Only position 0 is still marked, since the 2 written just above cleared position 2.
    EXPECT_EQ(v1.ClearSelect(), 1);
    EXPECT_EQ(v1.GetSelect(0), 0);
    EXPECT_EQ(v2.GetSelect(1), 1);
    // An unbound view has no rows to mark.
    Xe_Dataset loose;
    loose.SetLogicalType(XE_DSTYPE_BIND);
    loose.SetSelect(0, 1);
    EXPECT_EQ(loose.GetSelect(0), 0);
    EXPECT_EQ(loose.LogicalSelect_Reset(), 1);
}

// Binding raises a type below 32 to 32 and keeps 33 and 34. Unbinding sets the type to 0 whatever
// it was before.
TEST(DatasetBind, TypesOnBindingAndUnbinding) {
    Xe_Dataset base;
    FillAB(base, 2);
    for (int type : {0, 1, 33, 34}) {
        Xe_Dataset v;
        v.SetLogicalType(type);
        EXPECT_EQ(v.SetBindDataSet(&base), 1);
        EXPECT_EQ(v.GetLogicalType(), type < 32 ? 32 : type);
        EXPECT_EQ(v.GetBindDataSet(), &base);
        EXPECT_EQ(v.SetBindDataSet(nullptr), 0);
        EXPECT_EQ(v.GetLogicalType(), 0);
        EXPECT_EQ(v.GetBindDataSet(), nullptr);
    }
    Xe_Dataset v;
    v.SetBindDataSet(&base);
    EXPECT_EQ(v.GetRowCount(), 0); // no index built yet
    v.SetLogicalType(XE_DSTYPE_BIND);
    v.SetBindDataSet(nullptr);
    // Unbinding has just reset the type, so it must be set again to get a view type without a
    // dataset. That state reports -1 rows, while a bound view without an index reports 0.
    v.SetLogicalType(XE_DSTYPE_BIND);
    EXPECT_EQ(v.GetRowCount(), -1);
}

namespace {

// One INT column s with the given cells (INT_MIN: null) and a constant column c
// holding 2.
void FillSums(Xe_Dataset& d, const std::vector<double>& cells, bool firstInt) {
    // The column is declared decimal. Cells equal to INT32_MIN are skipped and stay null.
    d.AddColumn(u"s", XE_COL_DECIMAL, 8, 1);
    d.AddConstColumn(u"c", Xe_Variant((LONG)2));
    for (size_t i = 0; i < cells.size(); ++i) {
        const int r = d.AppendRow(0);
        if (cells[i] == INT32_MIN) continue;
        if (i == 0 && firstInt) {
            // The column type is switched to INT just for this one write, so the first cell holds
            // an integer while the later ones hold decimals. The sum's kind depends on that first
            // cell.
            d.GetSafeColInfo(0)->m_nType = XE_COL_INT;
            d.SetColumn(r, 0, (LONG)cells[i]);
            d.GetSafeColInfo(0)->m_nType = XE_COL_DECIMAL;
        } else {
            d.SetColumn(r, 0, cells[i]);
        }
    }
}

} // namespace

TEST(DatasetAggregates, SumTakesItsKindFromTheFirstValue) {
    // INT32_MIN converts to double exactly, so the equality test in FillSums is reliable.
    const double N = INT32_MIN;
    struct Case {
        std::vector<double> cells;
        bool firstInt;
        unsigned short type;
        double sum, avg;
    } cases[] = {
        {{1, 2, 3}, true, XE_VAR_INTEGER, 6, 2},
        {{1.5, 2, 3}, false, XE_VAR_DECIMAL, 6.5, 6.5 / 3},
        {{1, 2.7}, true, XE_VAR_INTEGER, 3, 1.5}, // 2.7 is added as 2
        {{3, N, 6}, true, XE_VAR_INTEGER, 9, 3},  // the null row counts
        {{N, 3, 6}, false, XE_VAR_DECIMAL, 9, 3},
        {{}, false, XE_VAR_DECIMAL, 0, 0},
    };
    for (const Case& c : cases) {
        Xe_Dataset d;
        FillSums(d, c.cells, c.firstInt);
        const int n = (int)c.cells.size();
        Xe_Variant sum;
        // The end of the range is exclusive, so 0 to n covers all rows. With no rows the sum is a
        // decimal 0 and the average is 0 as well.
        d.GetSum(0, 0, n, sum);
        EXPECT_EQ(sum.vt, c.type);
        EXPECT_DOUBLE_EQ(sum.ToDouble(), c.sum);
        EXPECT_DOUBLE_EQ(d.GetAvg(u"s", 0, n), c.avg);
        Xe_Variant nf;
        d.GetSumNF(u"s", 0, n, nf);
        EXPECT_EQ(nf.vt, c.type);
        EXPECT_DOUBLE_EQ(nf.ToDouble(), c.sum);
        EXPECT_DOUBLE_EQ(d.GetAvgNF(0, 0, n), c.avg);
    }
}

TEST(DatasetAggregates, SubtotalRowsConstantsAndRanges) {
    Xe_Dataset d;
    FillSums(d, {1, 2, 3, 4, 5}, true);
    d.ResetRecIndex();
    d.SetFilterStat(1);
    d.AppendRowIndex(1 << 24); // position 5: a subtotal row
    // Six positions but five detail rows. An end past the last row is cut off, and a start beyond
    // the end counts 0.
    EXPECT_EQ(d.GetCount(0, 6), 5);
    EXPECT_EQ(d.GetCount(0, 99), 5);
    EXPECT_EQ(d.GetCount(4, 2), 0);
    Xe_Variant v;
    d.GetSum(u"c", 0, 6, v); // a constant column: its value times the detail rows
    EXPECT_EQ(v.vt, XE_VAR_DECIMAL);
    EXPECT_DOUBLE_EQ(v.ToDouble(), 10);
    d.GetSum(u"zz", 0, 6, v);
    EXPECT_EQ(v.vt, XE_VAR_DECIMAL);
    EXPECT_DOUBLE_EQ(v.ToDouble(), 0);
    d.GetSum(0, 0, 9, v); // the subtotal row and positions past the end add nothing
    EXPECT_EQ(v.vt, XE_VAR_INTEGER);
    EXPECT_EQ(v.ToInteger(), 15);
    d.GetSum(0, 5, 6, v); // starting at a subtotal row: a decimal sum
    EXPECT_EQ(v.vt, XE_VAR_DECIMAL);
    // Stored rows 3 and 4 are left after the end is cut to five rows, so the constant 2 gives 4.
    d.GetSumNF(u"c", 3, 99, v);
    EXPECT_DOUBLE_EQ(v.ToDouble(), 4);
    EXPECT_DOUBLE_EQ(d.GetAvg(0, 0, 6), 3);

    Xe_Variant mx, mn;
    d.GetMax(0, 0, 6, mx);
    d.GetMin(0, 0, 6, mn);
    EXPECT_EQ(mx.ToInteger(), 5);
    EXPECT_EQ(mn.ToInteger(), 1);
    // The value passed in takes part in the comparison: 50 survives a maximum of 5, and -1
    // survives a minimum of 1. Pass an empty variant to get the range's own result.
    Xe_Variant big((LONG)50), small((LONG)-1);
    d.GetMax(0, 0, 6, big);
    d.GetMin(u"s", 0, 6, small);
    d.GetMaxNF(u"s", 0, 5, big);
    d.GetMinNF(0, 0, 5, small);
    EXPECT_EQ(big.ToInteger(), 50);
    EXPECT_EQ(small.ToInteger(), -1);
    Xe_Variant nf;
    // Rows 1 and 2 hold 2 and 3; row 3, holding 4, is outside the range.
    d.GetMaxNF(0, 1, 3, nf);
    EXPECT_EQ(nf.ToInteger(), 3);
}

TEST(DatasetAggregates, BoundViewSkipsItsSubtotalPairs) {
    Xe_Dataset base, view;
    FillSums(base, {1, 2, 3, 4}, true);
    view.SetBindDataSet(&base);
    view.SetFilterStat(1);
    // The index shows record 3 (value 4), a subtotal and record 1 (value 2), giving count 2, sum 6
    // and average 3. Record 0, the only integer cell, is not in the view.
    view.AppendRowIndex(3);
    view.AppendRowIndex(1 << 24);
    view.AppendRowIndex(1);
    EXPECT_EQ(view.GetCount(0, 9), 2);
    Xe_Variant v;
    view.GetSum(0, 0, 9, v); // the view's first row is a decimal cell
    EXPECT_EQ(v.vt, XE_VAR_DECIMAL);
    EXPECT_DOUBLE_EQ(v.ToDouble(), 6);
    EXPECT_DOUBLE_EQ(view.GetAvg(0, 0, 9), 3);
    Xe_Variant mn;
    view.GetMin(0, 0, 9, mn);
    EXPECT_EQ(mn.ToInteger(), 2);
}

TEST(DatasetLookup, RowsByTextAndPattern) {
    Xe_Dataset d;
    FillRows(d, {{0, nullptr}, {1, u""}, {2, u"Banana"}, {3, u"Annex"}, {4, u"Anna"}, {5, u"x"}});
    d.SetColumn(1, 1, Xe_WString(u""));
    const Xe_WString b(u"b");
    const Xe_WString none, empty(u"");
    struct Case {
        int as;
        const WCHAR* text; // nullptr: a text without storage
        int from, to, found;
    } cases[] = {
        {0, nullptr, 0, -1, 0},        // the first null cell
        {0, u"Anna", 0, -1, 4},
        {0, u"anna", 0, -1, -1},       // exact case
        {0, u"Anna", 0, 4, -1},        // to limits the search
        {0, u"Banana", -3, 1, 2},      // a negative from searches everything
        {0, u"Anna", 5, 99, -1},
        {0, u"Anna", 4, 2, -1},
        {1, u"%an", 0, -1, 2},         // anywhere, any case
        {1, u"An%", 0, -1, 3},         // at the start
        {1, u"an", 4, -1, 4},
        {1, u"an", 0, -1, 3},
        {1, u"%", 0, -1, 1},           // nothing left: the first cell that is not null
        {1, u"%NEX%", -2, -1, 3},
        {1, u"zz", 0, -1, -1},
    };
    for (const Case& c : cases) {
        // A default-constructed string stands for null and matches row 0, whereas the empty string
        // is a value of its own.
        const Xe_WString t = c.text ? Xe_WString(c.text) : Xe_WString();
        // The end is exclusive: "Anna" in row 4 is not found with to 4. A negative from drops the
        // end too, so "Banana" in row 2 is found despite to 1. In the pattern lookup a leading %
        // searches inside the text; without it the match is tied to the start, so "an" skips
        // Banana and finds Annex.
        const int got = c.as ? d.LookupDataRowAs(b, t, c.from, c.to)
                             : d.LookupDataRow(b, t, c.from, c.to);
        EXPECT_EQ(got, c.found) << c.from << " " << c.as;
        const int nf = c.as ? d.LookupDataRowNFAs(b, t, c.from, c.to)
                            : d.LookupDataRowNF(b, t, c.from, c.to);
        // The NF lookups are compared only for starts of 0 or more.
        if (c.from >= 0) {
            EXPECT_EQ(nf, c.found) << c.from << " " << c.as;
        }
    }
    EXPECT_EQ(d.LookupDataRow(Xe_WString(u"zz"), Xe_WString(u"x"), 0, -1), -1);

    // Through a row view the result is a view position.
    d.ResetRecIndex();
    d.SetFilterStat(1);
    d.AppendRowIndex(1 << 24);
    d.AppendRowIndex(3);
    // Records 0 to 5 take positions 0 to 5, the subtotal is 6 and the second entry for record 3 is
    // 7. Starting at 4 passes the first Annex, and the NF lookup has only rows 4 and 5 left.
    EXPECT_EQ(d.LookupDataRow(b, Xe_WString(u"Annex"), 4, -1), 7);
    EXPECT_EQ(d.LookupDataRowNF(b, Xe_WString(u"Annex"), 4, -1), -1);
}

// Finds the first row whose key cell matches the text and returns another cell of it; both rows 1
// and 2 hold "k", and row 1 gives 2.
TEST(DatasetLookup, ValueByKeyText) {
    Xe_Dataset d, view;
    FillRows(d, {{1, nullptr}, {2, u"k"}, {3, u"k"}, {4, u"m"}});
    const Xe_WString a(u"a"), b(u"b");
    const Xe_Variant* v = d.LookupDataText(b, Xe_WString(u"k"), a);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ToInteger(), 2);
    EXPECT_EQ(d.LookupDataText(b, Xe_WString(u"z"), a), nullptr);
    EXPECT_EQ(d.LookupDataText(b, Xe_WString(u"k"), Xe_WString(u"zz")), nullptr);
    Xe_Variant out((LONG)99);
    // A miss leaves the output variant untouched, so callers must set a default beforehand or they
    // keep an old value.
    d.LookupDataText(b, Xe_WString(u"z"), a, out);
    EXPECT_EQ(out.ToInteger(), 99);
    view.SetBindDataSet(&d);
    // The key column is an integer one, so its cell is matched by its text "4". The view has only
    // been bound, and the lookup still reaches the base's last row.
    view.LookupDataText(a, Xe_WString(u"4"), b, out);
    EXPECT_EQ(Text(&out), u"m");
}
