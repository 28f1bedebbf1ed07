// Three small datasets the dataset object's totals, searches and filters are
// tested on: a grouped one with subtotal rows, a filtered one, and a pivot view.
// Each fixture owns its datasets; a dataset object over them is built by the test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_Dataset.h"

namespace xetest {

// Columns g (STRING key), amount (INT), price (DECIMAL), name (STRING).
// Stored rows: a 10 1.5 "apple" / a 20 2.5 "Banana" / b 30 null "cherry" /
// b 40 4 "date" / c 50 5 "fig". The column list is sorted by id: amount 0, g 1,
// name 2, price 3.
inline void FillSales(Xe_Dataset& d) {
    d.SetId(u"sales");
    d.AddColumn(u"g", XE_COL_STRING, 10, 1);
    d.AddColumn(u"amount", XE_COL_INT, 4, 1);
    d.AddColumn(u"price", XE_COL_DECIMAL, 8, 1);
    d.AddColumn(u"name", XE_COL_STRING, 20, 1);
    struct Row {
        const WCHAR* g;
        LONG amount;
        double price; // < 0: null
        const WCHAR* name;
    } rows[] = {{u"a", 10, 1.5, u"apple"},
                {u"a", 20, 2.5, u"Banana"},
                {u"b", 30, -1, u"cherry"},
                {u"b", 40, 4, u"date"},
                {u"c", 50, 5, u"fig"}};
    for (const Row& r : rows) {
        const int i = d.GetRowCountNF();
        d.AppendRow(0);
        d.SetColumnNF(i, u"g", Xe_WString(r.g));
        d.SetColumnNF(i, u"amount", r.amount);
        if (r.price >= 0) d.SetColumnNF(i, u"price", r.price);
        d.SetColumnNF(i, u"name", Xe_WString(r.name));
    }
}

// The sales rows grouped by g, subtotal rows after their groups:
// view rows 0 a10, 1 a20, 2 S(a), 3 b30, 4 b40, 5 S(b), 6 c50, 7 S(c).
struct GroupedFixture {
    Xe_Dataset d;
    GroupedFixture() {
        FillSales(d);
        d.SetGroupStr(Xe_WString(u"g"));
        d.RecalcGroup();
    }
};

// The sales rows with the row view hiding stored row 1 (a 20):
// view rows 0 a10, 1 b30, 2 b40, 3 c50.
struct FilteredFixture {
    Xe_Dataset d;
    FilteredFixture() {
        FillSales(d);
        d.SetFilterStat(1);
        d.ResetRecIndex();
        d.Filter(1);
    }
};

// A pivot view over rows (r, k, v): pivot rows by r, pivot columns by k, value v.
// Stored rows: r1 c1 4 / r1 c3 2 / r2 c2 6 / r2 c1 8 / r3 c3 null.
// Pivot table (columns c1 c2 c3):   r1: 4 . 2   r2: 8 6 .   r3: . . null
// Column indexes in the order of adding (the column list is not sorted): r 0,
// k 1, v 2.
struct PivotFixture {
    Xe_Dataset data{0u, 0};
    Xe_Dataset view;
    PivotFixture() {
        data.SetId(u"data");
        data.AddColumn(u"r", XE_COL_STRING, 10, 1);
        data.AddColumn(u"k", XE_COL_STRING, 10, 1);
        data.AddColumn(u"v", XE_COL_INT, 4, 1);
        struct Row {
            const WCHAR* r;
            const WCHAR* k;
            int v; // < 0: null
        } rows[] = {{u"r1", u"c1", 4}, {u"r1", u"c3", 2}, {u"r2", u"c2", 6},
                    {u"r2", u"c1", 8}, {u"r3", u"c3", -1}};
        for (const Row& r : rows) {
            const int i = data.AppendRow(0);
            data.SetColumn(i, 0, Xe_WString(r.r));
            data.SetColumn(i, 1, Xe_WString(r.k));
            if (r.v >= 0) data.SetColumn(i, 2, (LONG)r.v);
        }
        view.SetId(u"pivot");
        view.SetLogicalType(XE_DSTYPE_PIVOT);
        view.SetBindDataSet(&data);
        view.SetGroupStr(u"r");
        view.SetPivotKeyStr(u"k");
        view.RecalcPivot();
    }
    ~PivotFixture() { view.SetBindDataSet(nullptr); }
};

// The amounts of the view rows, "S" for a subtotal row.
inline std::string Amounts(const Xe_Dataset& d) {
    std::string s;
    for (int p = 0; p < d.GetRowCount(); ++p) {
        if (!s.empty()) s += " ";
        if (d.GetRowLevel(p) > 0) s += "S";
        else s += std::to_string(d.GetColumnNN(p, u"amount").ToInteger());
    }
    return s;
}

} // namespace xetest
