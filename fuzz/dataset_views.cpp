// Filters, groups and row operations of a small dataset and a bound view, driven by
// arbitrary bytes: each byte picks an operation, the next ones its positions. After
// every step each view position must read without fault and every detail entry must
// name a distinct row that exists.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"

namespace {

// Aborting makes a broken rule count as a crash for the fuzzer, and unlike assert it still works
// when NDEBUG is defined.
void Check(bool ok) {
    if (!ok) std::abort();
}

// "zz" names no column of the dataset built below, so grouping by an unknown key is tried too.
const WCHAR* const kKeys[] = {u"k", u"k,s", u"s:k", u"n", u"zz", u"", u"s,k,n"};
const WCHAR* const kTexts[] = {u"k=a", u"k=b", u"s=", u"n=2", u"zz=1", u""};
const WCHAR* const kValues[] = {u"a", u"b", u"c"};

// The caller passes the unfiltered row count of the underlying dataset as records, because a view
// position maps back to a row there and not to a position in the view.
void Walk(const Xe_Dataset& d, int records) {
    const int count = d.GetRowCount();
    std::vector<char> seen((size_t)records + 1, 0);
    Xe_Variant out;
    for (int p = 0; p < count; ++p) {
        // The main dataset has columns 0 to 2, so -1 and 3 probe one step past either end.
        for (int c = -1; c < 4; ++c) {
            d.GetColumn(p, c);
            d.GetColumn(p, c, out);
        }
        d.GetRowType(p);
        // Positions with a level above 0 are subtotals and stand for no single record, so only
        // detail positions go through the index checks.
        if (d.GetRowLevel(p) > 0) continue;
        const int r = d.GetRowIndex(p);
        Check(r >= 0 && r < records);
        // If positions 2 and 5 both gave row 3, the second would abort here.
        Check(!seen[(size_t)r]);
        seen[(size_t)r] = 1;
    }
    Xe_Variant sum;
    d.GetSum(1, 0, count, sum);
    d.GetCnn(1, 0, count, sum);
    d.FindFilterBindRowPos(records / 2);
}

// A pivot's positions, cells and totals read without fault; a subtotal position
// names a position of its view.
void WalkPivot(const Xe_Dataset& pv) {
    const int count = pv.GetRowCount();
    Xe_Variant out;
    // Starts at -1 so that the readers also meet a position before the first row.
    for (int p = -1; p < count; ++p) {
        for (int c = -1; c < 4; ++c)
            for (int pc = -1; pc < 3; ++pc) pv.GetColumn(p, c, out, pc);
        pv.GetRowType(p);
        pv.GetSelect(p);
        // The level is asked only from 0 on, and a subtotal's sum is then taken with p + 1 as the
        // end of the range.
        if (p >= 0 && pv.GetRowLevel(p) > 0) {
            Xe_Variant s;
            pv.GetSum(1, 0, p + 1, s, -1);
        }
    }
    pv.GetCountNN(1, 1);
    pv.GetPivotRowSum(1, -1, 0, -1, -1, 1);
    pv.GetPivotColSum(1, -1, 0, -1, -1, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every step walks all three datasets in full, so the cap on input size bounds the time of one
    // run.
    if (size > 512) return 0;
    Xe_Dataset d;
    d.AddColumn(u"k", XE_COL_STRING, 4, 1);
    d.AddColumn(u"n", XE_COL_INT, 4, 1 | XE_SUMM_SUM);
    d.AddColumn(u"s", XE_COL_STRING, 4, 1);
    // Gives k the values a, b, c, a, b, c and n the values 0, 1, 2, 3, 0, 1, while s is never set.
    // "k=a" therefore fits rows 0 and 3, and "n=2" only row 2.
    for (int i = 0; i < 6; ++i) {
        d.AppendRow(0);
        d.SetColumnNF(i, 0, Xe_WString(kValues[i % 3]));
        d.SetColumnNF(i, 1, (LONG)(i % 4));
    }
    // The view and the pivot are bound to d and declared after it, so they are destroyed before
    // it.
    Xe_Dataset view;
    view.SetBindDataSet(&d);
    Xe_Dataset pivot;
    pivot.SetLogicalType(XE_DSTYPE_PIVOT);
    pivot.SetBindDataSet(&d);
    size_t i = 0;
    // Yields 0 once the bytes run out, so an operation cut off at the end still gets arguments.
    auto next = [&]() { return i < size ? data[i++] : 0; };
    // Gives -1 to count + 1: with 6 rows the remainder is 0 to 8 and the position -1 to 7, of
    // which 0 to 5 exist. Adding 3 also keeps the divisor above zero when no rows are left.
    auto pos = [&](const Xe_Dataset& x) { return (int)(next() % (unsigned)(x.GetRowCount() + 3)) - 1; };
    while (i < size) {
        const int op = next() % 30;
        switch (op) {
        case 0: d.Filter(pos(d)); break;
        case 1:
            if (!d.GetLocFilterStat()) d.ResetFilIndex();
            d.LocFilter(pos(d));
            break;
        case 2: d.UnFilter(); break;
        case 3: d.LocUnFilter(); break;
        case 4: d.InsertRow(pos(d), next() & 1); break;
        case 5: d.DeleteRow(pos(d)); break;
        case 6: {
            // The first position is read into a local because C++ leaves the evaluation order of
            // arguments open, and two reads inside one call could swap between builds.
            const int a = pos(d);
            d.MoveRow(a, pos(d));
            break;
        }
        case 7: {
            const int a = pos(d);
            d.ExChangeRow(a, pos(d));
            break;
        }
        case 8: d.AppendRow(next() & 1); break;
        case 9:
            d.SetGroupStr(Xe_WString(kKeys[next() % 7]));
            d.RecalcGroup();
            break;
        case 10: d.SetReverseSubSumStat(next() & 1); break;
        case 11: d.Reset(); break;
        case 12: d.SetUpdate(next() & 1); break;
        case 13: d.Filter(kTexts[next() % 6]); break;
        case 14: d.LocFilter(kTexts[next() % 6]); break;
        case 15: view.Filter(pos(view)); break;
        case 16:
            view.SetGroupStr(Xe_WString(kKeys[next() % 7]));
            view.RecalcGroup();
            break;
        case 17: d.SetColumn(pos(d), next() % 3, Xe_WString(kValues[next() % 3])); break;
        case 18: d.Sort(u"k,n", 1, 0, 1); break;
        case 19: d.SetSingleGroupLevel(next() % 3); break;
        case 20: d.ClearGroup(); break;
        case 22: d.ReverseRow(); break;
        case 23: d.Sort(u"n:D,k", 1, next() & 1, 0); break;
        case 24:
            // Both the group keys and the pivot key are set before the recalculation that uses
            // them.
            pivot.SetGroupStr(Xe_WString(kKeys[next() % 7]));
            pivot.SetPivotKeyStr(Xe_WString(next() & 1 ? u"n" : u"s"));
            pivot.RecalcPivot();
            break;
        case 25:
            // The index is reset only on an odd byte, so the local filter also runs on top of what
            // earlier steps left.
            if (next() & 1) pivot.ResetFilIndex();
            pivot.LocFilter(pos(pivot));
            break;
        case 26: pivot.PivotLocSubSum_Reset(); break;
        case 27: pivot.LocFilter(kTexts[next() % 6]); break;
        case 28: pivot.SetSelect(pos(pivot), next() & 3); break;
        case 29:
            if (next() & 1) pivot.ClearSelect();
            else pivot.LocUnFilter();
            break;
        // Of the values 0 to 29 only 21 has no case of its own, so it alone lands here and takes
        // the view's filter off and its record index back.
        default:
            view.UnFilter();
            view.ResetRecIndex();
            view.SetFilterStat(1);
            break;
        }
        // All three are walked whichever one was changed, since an operation on d must leave the
        // bound ones readable. The count is fetched anew because inserts and deletes alter it.
        Walk(d, d.GetRowCountNF());
        Walk(view, d.GetRowCountNF());
        WalkPivot(pivot);
    }
    return 0;
}
