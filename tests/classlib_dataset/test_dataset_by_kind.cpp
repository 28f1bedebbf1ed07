// The dataset's own passes over its rows (sorting, filters, views, copies, group
// datasets and pivots) read the cells by kind: a row stored by kind stays so. Each
// pass is also run over a twin whose rows were laid out as variants beforehand, and
// must answer the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "xe_ds_test.h"
#include "xe_ds_view_test.h"

namespace {

// The column list keeps its ids in order.
enum { AMOUNT, CITY, ID, MIXED, NAME, PRICE, WHEN };

// Six kinds with nulls in every column, repeated keys and a column holding
// integers, decimals and texts side by side. The cells are written by kind straight into the
// stored records.
void FillByKind(Xe_Dataset& d, int rows = 40) {
    d.AddColumn(u"id", XE_COL_INT, 4, 1);
    d.AddColumn(u"amount", XE_COL_DECIMAL, 8, 1 | XE_SUMM_SUM);
    d.AddColumn(u"name", XE_COL_STRING, 20, 1);
    d.AddColumn(u"city", XE_COL_STRING, 20, 1);
    d.AddColumn(u"when", XE_COL_DATE, 8, 1);
    d.AddColumn(u"price", XE_COL_CURRENCY, 8, 1);
    d.AddColumn(u"mixed", XE_COL_STRING, 20, 1);
    ASSERT_EQ(d.GetColIndex(u"id"), ID);
    ASSERT_EQ(d.GetColIndex(u"when"), WHEN);
    const char16_t* cities[] = {u"Oslo", u"Bergen", u"oslo", u"", u"Tromsø"};
    Xe_WString text;
    for (int i = 0; i < rows; ++i) {
        const int at = d.AppendRow(0);
        Xe_Record* r = d.GetStoredRecord(at);
        ASSERT_NE(r, nullptr);
        if (i % 9 != 4) r->SetInteger(ID, (i * 37) % 23 - 11);
        if (i % 7 != 2) r->SetDecimal(AMOUNT, (i % 5) * 1.5 - 2.0);
        // Texts that share their first units, then part within or past eight.
        text.Format(u"n-%d%s", (i * 7) % 13, i % 4 ? u"-long-name-past-eight" : u"");
        if (i % 5 != 1) r->SetStr(NAME, text);
        r->SetStr(CITY, Xe_WString(cities[i % 5]));
        if (i % 8 != 3) r->SetDate(WHEN, Xe_DateTime(40000.0 + i % 3 + 0.25 * (i % 2)));
        if (i % 6 != 5) r->SetCurrency(PRICE, Xe_Currency::FromAmount((int64_t)(i * 2500 % 17000) - 3000));
        if (i % 3 == 0) r->SetInteger(MIXED, i);
        else if (i % 3 == 1 && i % 2) r->SetDecimal(MIXED, i * 0.5 - 7.0);
        else if (i % 3 == 1) r->SetStr(MIXED, text);
    }
}

void LayOutEveryRow(Xe_Dataset& d) {
    for (int i = 0; i < d.GetRowCountNF(); ++i) {
        Xe_Record* r = d.GetStoredRecord(i);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->GetItem(0), nullptr);
        ASSERT_TRUE(r->IsLaidOutAsVariants());
    }
}

// The stored rows laid out as variants.
int LaidOut(Xe_Dataset& d) {
    int n = 0;
    for (int i = 0; i < d.GetRowCountNF(); ++i)
        if (const Xe_Record* r = d.GetStoredRecord(i)) n += r->IsLaidOutAsVariants() ? 1 : 0;
    return n;
}

std::u16string CellText(const Xe_Variant* v) {
    if (!v) return u"<none>";
    std::u16string s = Text(v);
    s += u":" + std::u16string(1, (char16_t)(u'0' + v->vt % 40));
    return s;
}

// Every cell of the shown rows (positions), read without laying a row out.
std::u16string Cells(const Xe_Dataset& d) {
    std::u16string s;
    Xe_Variant scratch;
    for (int p = 0; p < d.GetRowCount(); ++p) {
        for (int c = 0; c < d.GetColCount(); ++c) s += CellText(d.PeekColumn(p, c, scratch)) + u"|";
        s += u"\n";
    }
    return s;
}

// A dataset by kind and its twin laid out as variants.
struct Twins {
    Twins() {
        FillByKind(byKind);
        FillByKind(laidOut);
        LayOutEveryRow(laidOut);
    }
    Xe_Dataset byKind;
    Xe_Dataset laidOut;
};

} // namespace

TEST(DatasetByKind, FixtureStartsByKind) {
    Twins t;
    EXPECT_EQ(LaidOut(t.byKind), 0);
    EXPECT_EQ(LaidOut(t.laidOut), t.laidOut.GetRowCountNF());
    EXPECT_EQ(Cells(t.byKind), Cells(t.laidOut));
    EXPECT_EQ(LaidOut(t.byKind), 0);
}

namespace {

// Whether every two neighbouring rows stand in the order the keys ask, compared
// as whole values: texts by code unit, other kinds by the variant comparison.
bool Ordered(const Xe_Dataset& d, const std::vector<std::pair<int, int>>& keys, int nullsLast) {
    Xe_Variant x, y;
    for (int p = 1; p < d.GetRowCount(); ++p) {
        for (const auto& [column, dir] : keys) {
            const Xe_Variant* a = d.PeekColumn(p - 1, column, x);
            const Xe_Variant* b = d.PeekColumn(p, column, y);
            const bool an = !a || a->vt == XE_VAR_NULL, bn = !b || b->vt == XE_VAR_NULL;
            int c;
            if (an || bn) c = an == bn ? 0 : (an != (nullsLast != 0)) ? -dir : dir;
            else if (a->vt == XE_VAR_STRING && b->vt == XE_VAR_STRING)
                c = Str(*a->GetConstStr()).compare(Str(*b->GetConstStr())) * dir;
            else c = a->Compare(*b) * dir;
            if (c < 0) break;
            if (c > 0) return false;
        }
    }
    return true;
}

} // namespace

TEST(DatasetByKind, SortOrdersAsLaidOutRowsAndKeepsRowsByKind) {
    // Integers, decimals, texts past eight units, dates, amounts and a column of
    // mixed kinds, each with nulls, both null placements and both directions.
    const char16_t* keys[] = {u"id",          u"amount:D,id", u"name,id",          u"city,when:D,id",
                              u"price:D,name", u"when,price,amount", u"city:D,amount", u"mixed,id", u"mixed:D,city"};
    for (const char16_t* k : keys) {
        for (int nullsLast : {0, 1}) {
            SCOPED_TRACE(std::string(Narrow(k)) + (nullsLast ? " nulls last" : ""));
            Twins t;
            ASSERT_EQ(t.byKind.Sort(k, 1, nullsLast, 0), t.laidOut.Sort(k, 1, nullsLast, 0));
            EXPECT_EQ(Cells(t.byKind), Cells(t.laidOut));
            EXPECT_EQ(LaidOut(t.byKind), 0);
        }
    }
    const struct {
        const char16_t* keys;
        std::vector<std::pair<int, int>> columns;
    } checked[] = {
        {u"name,id", {{NAME, 1}, {ID, 1}}},
        {u"name:D,amount", {{NAME, -1}, {AMOUNT, 1}}},
        {u"price,when:D,city", {{PRICE, 1}, {WHEN, -1}, {CITY, 1}}},
        {u"mixed:D,id", {{MIXED, -1}, {ID, 1}}},
    };
    for (const auto& c : checked) {
        for (int nullsLast : {0, 1}) {
            SCOPED_TRACE(std::string(Narrow(c.keys)) + (nullsLast ? " nulls last" : ""));
            Xe_Dataset d;
            FillByKind(d);
            ASSERT_EQ(d.Sort(c.keys, 1, nullsLast, 0), 0);
            EXPECT_TRUE(Ordered(d, c.columns, nullsLast)) << Narrow(Xe_WString(Cells(d).c_str()));
        }
    }
}

TEST(DatasetByKind, SortOrdersAColumnOfMixedKindsByKindThenValue) {
    // Each kind compares unequal to every other both ways round; the sort used to
    // exchange two such cells for ever.
    Xe_Dataset d;
    d.AddColumn(u"m", XE_COL_STRING, 10, 1);
    d.AddColumn(u"k", XE_COL_INT, 4, 1);
    const int m = d.GetColIndex(u"m"), k = d.GetColIndex(u"k");
    Xe_Variant anchor((LONG)2);
    for (int i = 0; i < 12; ++i) {
        Xe_Record* r = d.GetStoredRecord(d.AppendRow(0));
        r->SetInteger(k, i);
        switch (i % 4) {
        case 0: r->SetInteger(m, 7 - i); break;
        case 1: r->SetDecimal(m, i * 0.5); break;
        case 2: r->SetStr(m, i == 2 ? Xe_WString(u"b") : Xe_WString(u"a")); break;
        default: if (i == 7) r->GetSafeItem(m)->SetReference(&anchor); break;
        }
    }
    ASSERT_EQ(d.Sort(u"m,k", 1, 0, 0), 0);
    std::u16string order;
    Xe_Variant scratch;
    for (int p = 0; p < d.GetRowCount(); ++p) {
        order += Text(d.PeekColumn(p, k, scratch));
        order += u" ";
    }
    // Nulls, then integers (the reference's 2 among them), decimals, texts.
    EXPECT_EQ(order, u"3 11 8 7 4 0 1 5 9 6 10 2 ");
}

TEST(DatasetByKind, FiltersViewsAndLookupsReadRowsByKind) {
    Twins t;
    for (Xe_Dataset* d : {&t.byKind, &t.laidOut}) ASSERT_GE(d->Filter(u"city=Oslo"), 0);
    EXPECT_EQ(t.byKind.GetRowCount(), t.laidOut.GetRowCount());
    EXPECT_EQ(Cells(t.byKind), Cells(t.laidOut));
    for (Xe_Dataset* d : {&t.byKind, &t.laidOut}) d->UnFilter();

    // A bound view sorted over the rows, and the aggregates of both the view and
    // the dataset.
    auto answers = [](Xe_Dataset& d) {
        Xe_Dataset view;
        view.SetBindDataSet(&d);
        std::u16string s;
        Xe_Variant v;
        for (int c : {ID, AMOUNT, WHEN, PRICE, NAME, MIXED}) {
            const int rows = d.GetRowCount();
            d.GetSum(c, 0, rows, v);
            s += CellText(&v);
            d.GetSumNF(c, 0, rows, v);
            s += CellText(&v);
            view.GetSum(c, 0, rows, v);
            s += CellText(&v);
            v.Clear();
            d.GetMax(c, 0, rows, v);
            s += CellText(&v);
            v.Clear();
            view.GetMin(c, 0, rows, v);
            s += CellText(&v);
            v.Clear();
            d.GetMinNF(c, 0, rows, v);
            s += CellText(&v) + u"\n";
        }
        for (const char16_t* text : {u"n3", u"n1-long-name-past-eight", u"", u"nothing"}) {
            s += std::u16string(u"row ") + (char16_t)(u'0' + d.LookupDataRow(u"name", text, -1, -1) + 1);
            s += (char16_t)(u'0' + d.LookupDataRowNFAs(u"city", u"%sl%", -1, -1) + 1);
            s += (char16_t)(u'0' + view.LookupDataRowAs(u"name", u"n4%", -1, -1) + 1);
        }
        s += CellText(d.LookupDataText(u"city", u"Bergen", u"id"));
        view.SetBindDataSet(nullptr);
        return s;
    };
    const std::u16string laidOutAnswers = answers(t.laidOut);
    EXPECT_EQ(answers(t.byKind), laidOutAnswers);
    // The value LookupDataText hands out by address is the one row lent.
    EXPECT_LE(LaidOut(t.byKind), 1);
}

TEST(DatasetByKind, CopiesReadTheirSourceByKind) {
    Twins t;
    auto copies = [](Xe_Dataset& source) {
        // Columns in another order and one the source lacks: cell by cell.
        Xe_Dataset target;
        target.AddColumn(u"price", XE_COL_CURRENCY, 8, 1);
        target.AddColumn(u"other", XE_COL_INT, 4, 1);
        target.AddColumn(u"name", XE_COL_STRING, 20, 1);
        target.AddColumn(u"id", XE_COL_INT, 4, 1);
        target.AddColumn(u"when", XE_COL_DATE, 8, 1);
        target.Append(&source, 1, 0);
        target.Merge(&source);
        Xe_DatasetList list;
        list.AddDataset(u"A", &source);
        list.AddDataset(u"B", &source);
        target.AppendData(&list);
        Xe_Dataset merged;
        merged.Merge(&list, 0);
        return Cells(target) + u"--\n" + Cells(merged);
    };
    EXPECT_EQ(copies(t.byKind), copies(t.laidOut));
    EXPECT_EQ(LaidOut(t.byKind), 0);
}

TEST(DatasetByKind, GroupDatasetsAndPivotsReadBoundRowsByKind) {
    Twins t;
    auto grouped = [](Xe_Dataset& data) {
        std::u16string s;
        const struct {
            short kind;
            int column;
        } sums[] = {{XE_SUMM_SUM, AMOUNT}, {XE_SUMM_MAX, PRICE}, {XE_SUMM_MIN, WHEN},
                    {XE_SUMM_AVG, ID},     {XE_SUMM_COUNTNN, NAME}};
        for (const auto& sum : sums) {
            Xe_Dataset g(0u, 0);
            g.SetLogicalType(XE_DSTYPE_GROUP);
            g.SetBindDataSet(&data);
            g.AddColumn(u"city", XE_COL_STRING, 20, 1, u"city", 0);
            g.AddColumn(u"when", XE_COL_DATE, 8, 1, u"when", 0);
            const Xe_WString id = data.GetColID(sum.column);
            g.AddColumn(u"v", data.GetColInfo(sum.column)->m_nType, 8, 1, (const WCHAR*)id, sum.kind);
            g.SetGroupStr(u"city,when");
            EXPECT_EQ(g.RecalcGroupLoc(), 1);
            Xe_Variant scratch;
            for (int r = 0; r < g.GetRowCountNF(); ++r) {
                for (int c = 0; c < 3; ++c) s += CellText(g.PeekColumnNF(r, c, scratch)) + u"|";
                s += u"\n";
            }
            g.SetBindDataSet(nullptr);
        }
        Xe_Dataset pivot;
        pivot.SetLogicalType(XE_DSTYPE_PIVOT);
        pivot.SetBindDataSet(&data);
        pivot.SetGroupStr(u"city");
        pivot.SetPivotKeyStr(u"when");
        EXPECT_EQ(pivot.RecalcPivot(), 1);
        Xe_Variant v;
        for (int r = 0; r < pivot.GetPivotTableRowCount(); ++r) {
            for (int c = 0; c < pivot.GetPivotTableColCount(); ++c) {
                v.Clear();
                pivot.GetColumn(r, AMOUNT, v, c);
                s += CellText(&v) + u"|";
            }
            v = pivot.GetPivotColSum(AMOUNT, r, 0, -1, -1, 1);
            s += CellText(&v) + u"\n";
        }
        for (int c = 0; c < pivot.GetPivotTableColCount(); ++c) {
            v = pivot.GetPivotRowSum(PRICE, c, 0, -1, -1, 1);
            s += CellText(&v) + u"|";
        }
        v.Clear();
        pivot.GetMaxNN(PRICE, 1, v);
        s += CellText(&v) + u"|" + (char16_t)(u'0' + pivot.GetCountNN(NAME, 1));
        pivot.SetBindDataSet(nullptr);
        return s;
    };
    EXPECT_EQ(grouped(t.byKind), grouped(t.laidOut));
    EXPECT_EQ(LaidOut(t.byKind), 0);
}

namespace {

// Every read at every position and column around the edges (rows past either end,
// a constant past the columns, subtotal rows): by kind, or by address with the
// copying read the by-kind one stands for.
std::u16string EveryRead(const Xe_Dataset& d, bool byKind) {
    std::u16string s;
    const int rows = d.GetRowCount() + 2, columns = d.GetColCount() + 2;
    for (int p = -2; p < rows; ++p) {
        for (int c = -1; c < columns; ++c) {
            Xe_Variant shown, kept, out(Xe_WString(u"unchanged"));
            const Xe_Variant* cell = byKind ? d.PeekColumn(p, c, shown) : d.GetColumn(p, c);
            const Xe_Variant* stored = byKind ? d.PeekColumnNF(p, c, kept) : d.GetColumnNF(p, c);
            s += CellText(cell) + u"," + CellText(stored);
            const int read = d.GetColumn(p, c, out);
            s += u"," + std::u16string(1, (char16_t)(u'0' + read)) + CellText(&out) + u"|";
        }
        s += u"\n";
    }
    return s;
}

} // namespace

TEST(DatasetByKind, ReadsByKindGiveWhatReadsByAddressGive) {
    Twins t;
    for (Xe_Dataset* d : {&t.byKind, &t.laidOut}) {
        ASSERT_GE(d->AddConstColumn(u"zconst", Xe_Variant(Xe_WString(u"const"))), 0);
        ASSERT_GE(d->Filter(u"city=Oslo"), 0);
    }
    EXPECT_EQ(EveryRead(t.byKind, true), EveryRead(t.laidOut, false));
    EXPECT_EQ(LaidOut(t.byKind), 0);
    // A bound view with its own filter, and subtotal rows of a grouping.
    Xe_Dataset a, b;
    a.SetBindDataSet(&t.byKind);
    b.SetBindDataSet(&t.laidOut);
    for (Xe_Dataset* v : {&a, &b}) ASSERT_GE(v->Filter(u"name=n3"), 0);
    EXPECT_EQ(LaidOut(t.byKind), 0);
    EXPECT_EQ(EveryRead(a, true), EveryRead(b, false));
    EXPECT_EQ(LaidOut(t.byKind), 0);
    a.SetBindDataSet(nullptr);
    b.SetBindDataSet(nullptr);
    for (Xe_Dataset* d : {&t.byKind, &t.laidOut}) {
        d->UnFilter();
        ASSERT_GE(d->Sort(u"city,id", 1, 0, 0), 0);
        d->SetGroupStr(Xe_WString(u"city"));
        d->RecalcGroup();
    }
    EXPECT_EQ(EveryRead(t.byKind, true), EveryRead(t.laidOut, false));
}

TEST(DatasetByKind, SubtotalsReadRowsByKindAndSumAsLaidOutRows) {
    // Every summary kind over columns of each kind, on two key levels and both
    // subtotal placements; the subtotal rows are read by value, as a caller shows them.
    const struct {
        int column;
        short kind;
    } sums[] = {{AMOUNT, XE_SUMM_SUM},   {PRICE, XE_SUMM_MAX},     {WHEN, XE_SUMM_MIN},
                {ID, XE_SUMM_AVG},       {NAME, XE_SUMM_COUNTNN},  {MIXED, XE_SUMM_TEXT},
                {CITY, XE_SUMM_COUNT}};
    auto subtotals = [&](Xe_Dataset& d, const WCHAR* keys, int reverse) {
        for (const auto& s : sums) {
            Xe_ColInfo* info = d.GetSafeColInfo(s.column);
            info->m_nFlags = (WORD)((info->m_nFlags & ~XE_SUMM_MASK) | s.kind);
            info->m_strSumText = u"Total";
        }
        d.SetGroupStr(Xe_WString(keys));
        d.SetReverseSubSumStat(reverse);
        if (!reverse) d.RecalcGroup();
        std::u16string text;
        for (int p = 0; p < d.GetRowCount(); ++p) {
            if (d.GetRowLevel(p) == 0) continue;
            text += std::u16string(1, (char16_t)(u'0' + d.GetRowLevel(p))) + u":";
            for (int c = 0; c < d.GetColCount(); ++c) {
                Xe_Variant out;
                const int read = d.GetColumn(p, c, out);
                text += std::u16string(1, (char16_t)(u'0' + read)) + CellText(&out) + u"|";
            }
            text += u"\n";
        }
        return text;
    };
    const WCHAR* keySets[] = {u"city", u"city,when", u"when,name"};
    for (int k = 0; k < 3; ++k) {
        const WCHAR* keys = keySets[k];
        for (int reverse : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "key set " << k << " reverse " << reverse);
            Twins t;
            for (Xe_Dataset* d : {&t.byKind, &t.laidOut}) ASSERT_GE(d->Sort(keys, 1, 0, 0), 0);
            const std::u16string byKind = subtotals(t.byKind, keys, reverse);
            EXPECT_NE(byKind.find(u"Total"), std::u16string::npos);
            EXPECT_EQ(byKind, subtotals(t.laidOut, keys, reverse));
            EXPECT_EQ(LaidOut(t.byKind), 0);
        }
    }
}
