// The dataset object's totals of columns and expressions, and the conditional totals.
#include "scriptlib/Xe_ExprDatasetCalc.h"

#include <climits>

#include "XeClassLib/Xe_VarOperators.h"

#define XE_DS_IMPL(name) LONG Xe_ExprDataset::name(const Xe_VariantList* args, Xe_Variant& result)

namespace {

// What the first argument names and where the other arguments stand.
struct XeDsTarget {
    Xe_WString text;
    int column = -1;          // -1: the text is an expression
    bool pivot = false;       // the dataset is a pivot dataset
    bool valueColumn = false; // ... and the text names one of its value columns
};

XeDsTarget ReadTarget(const Xe_Dataset& d, const Xe_VariantList* args) {
    XeDsTarget t;
    t.text = XeDsTextArg(args, 0);
    t.column = d.GetColIndex(t.text);
    t.pivot = XeDsIsPivotDataset(d);
    t.valueColumn = t.pivot && t.column >= 0 && d.GetPivotColType(t.column) == 0;
    return t;
}

struct XeDsLayout {
    XeDsRange range;
    int pivotIndex = -1;
};

// Start rows below 0 address no row; they are raised to 0 in every member so that
// no total reads before the first row.
constexpr bool kRaiseStart = true;

// A value column of a pivot dataset takes the pivot index second; anything else
// takes the range second and the pivot index last. `first` is the position of the
// start argument in the second case (1 after a column or expression, 0 for counts).
XeDsLayout ReadLayout(const Xe_VariantList* args, bool valueColumn, int first, int rows) {
    XeDsLayout l;
    if (valueColumn) {
        l.pivotIndex = XeDsIntArg(args, 1, -1);
        l.range = XeDsMakeRange(args, 2, 3, rows, kRaiseStart);
    } else {
        l.range = XeDsMakeRange(args, first, first + 1, rows, kRaiseStart);
        l.pivotIndex = XeDsIntArg(args, first + 2, -1);
    }
    return l;
}

// The row context of one call and the two ways of moving it from row to row.
class XeDsRowEval {
public:
    XeDsRowEval(Xe_ExprDataset& owner, bool pivot)
        : m_owner(owner), m_eval(owner), m_pivot(pivot) {}

    // The object's own current row stays the context's current row; only the row
    // that column references read moves.
    void Carried(int row, int pivotIndex) {
        Xe_DatasetCtx& c = m_eval.Ctx();
        c.SetRowPosition(m_owner.GetRowPosition(), m_owner.GetCurRow(), 0, row);
        if (!m_pivot) return;
        c.SetPivotRowPosition(m_owner.GetPivotRowPosition(), m_owner.GetCurRow(), 0, -1);
        c.SetPivotColPosition(m_owner.GetPivotColPosition(), pivotIndex, 0, -1);
    }
    // The loop row is both the current row and the row column references read.
    void Loop(int row, int pivotIndex) {
        Xe_DatasetCtx& c = m_eval.Ctx();
        c.SetRowPosition(m_owner.GetRowPosition(), row, 0, -1);
        if (!m_pivot) return;
        c.SetPivotRowPosition(m_owner.GetPivotRowPosition(), row, 0, -1);
        c.SetPivotColPosition(m_owner.GetPivotColPosition(), pivotIndex, 0, -1);
    }
    void Eval(Xe_Expr& expr, Xe_Variant& out) { m_eval.Eval(expr, out); }

private:
    Xe_ExprDataset& m_owner;
    XeDsEvalCtx m_eval;
    bool m_pivot;
};

// Running sum of expression values with the kind they make.
struct XeDsSum {
    double sum = 0.0;
    bool decimal = false;
    void Add(const Xe_Variant& v) {
        if (XeDsIsDecimalKind(v)) decimal = true;
        sum += v.ToDouble();
    }
    void Write(Xe_Variant& result) const { XeDsSumResult(sum, decimal, result); }
};

// The value replaces the running extreme when the extreme is null or does not stand
// on the kept side of it (op GE for the largest, LE for the smallest); a null value
// never stands on either side, so it replaces a non-null extreme.
void KeepExtreme(Xe_Variant& result, const Xe_Variant& v, short op) {
    if (result.vt == XE_VAR_NULL || !Var_Cmp(result, v, op)) result = v;
}

// Sum of an expression over a range by the carried scheme; `cellOnly` leaves out
// the rows whose cell in that pivot column is empty.
void SumExpression(Xe_ExprDataset& self, const XeDsTarget& t, const XeDsLayout& l,
                   Xe_Variant& result, bool cellOnly) {
    Xe_Dataset& d = *self.GetDataset();
    XeDsRowEval ev(self, t.pivot);
    Xe_Expr expr;
    expr.SetExpr(t.text);
    XeDsSum s;
    Xe_Variant v;
    for (int i = l.range.start; i < l.range.End(); ++i) {
        if (cellOnly && d.GetPivotRowPos(i, l.pivotIndex, 0) < 0) continue;
        ev.Carried(i, l.pivotIndex);
        ev.Eval(expr, v);
        s.Add(v);
    }
    s.Write(result);
}

} // namespace

// ---------------------------------------------------------------- counts

XE_DS_IMPL(call_Count) {
    if (!m_pDataset) {
        result = 0.0;
        return 0;
    }
    Xe_Dataset& d = *m_pDataset;
    const XeDsTarget t = ReadTarget(d, args);
    const XeDsLayout l = ReadLayout(args, t.valueColumn, 0, d.GetRowCount());
    if (l.range.Empty()) {
        result = (LONG)0;
        return 0;
    }
    if (t.pivot)
        result =
            (LONG)d.GetPivotRowCount(t.column, l.pivotIndex, 0, l.range.start, l.range.End(), 1);
    else
        result = (LONG)d.GetCount(l.range.start, l.range.End());
    return 0;
}

XE_DS_IMPL(call_CountNF) {
    if (!m_pDataset) {
        result = 0.0;
        return 0;
    }
    Xe_Dataset& d = *m_pDataset;
    const XeDsTarget t = ReadTarget(d, args);
    const int rows = d.GetRowCountNF();
    if (t.pivot) {
        // The pivot operations bound the range themselves, so the count is not cut;
        // a count of 0 or less would read as "all rows" there and answers the
        // empty range here.
        const XeDsLayout l = ReadLayout(args, t.valueColumn, 0, rows);
        const int count = XeDsIntArg(args, t.valueColumn ? 3 : 1, rows);
        if (count <= 0) {
            result = 0.0;
            return 0;
        }
        const long long end = (long long)l.range.start + count;
        result = (double)d.GetPivotRowCount(t.column, l.pivotIndex, 0, l.range.start,
                                            end > INT_MAX ? INT_MAX : (int)end, 0);
        return 0;
    }
    const XeDsLayout l = ReadLayout(args, false, 0, rows);
    result = (LONG)(l.range.Empty() ? 0 : l.range.count);
    return 0;
}

// ---------------------------------------------------------------- sums

namespace {

LONG Sum(Xe_ExprDataset& self, const Xe_VariantList* args, Xe_Variant& result, bool nf) {
    Xe_Dataset* pd = self.GetDataset();
    if (!pd || XeDsArgCount(args) < 1) {
        result = 0.0;
        return 0;
    }
    Xe_Dataset& d = *pd;
    const XeDsTarget t = ReadTarget(d, args);
    const XeDsLayout l =
        ReadLayout(args, t.valueColumn, 1, nf ? d.GetRowCountNF() : d.GetRowCount());
    if (l.range.Empty()) {
        result = 0.0;
        return 0;
    }
    if (t.column >= 0) {
        if (t.pivot)
            result = d.GetPivotRowSum(t.column, l.pivotIndex, 0, l.range.start, l.range.End(),
                                      nf ? 0 : 1);
        else if (nf)
            d.GetSumNF(t.column, l.range.start, l.range.End(), result, -1);
        else
            d.GetSum(t.column, l.range.start, l.range.End(), result, -1);
        return 0;
    }
    XeDsViewsOff off(d, nf);
    SumExpression(self, t, l, result, false);
    return 0;
}

} // namespace

XE_DS_IMPL(call_Sum) {
    return Sum(*this, args, result, false);
}
XE_DS_IMPL(call_SumNF) {
    return Sum(*this, args, result, true);
}

// ---------------------------------------------------------------- averages

namespace {

LONG Avg(Xe_ExprDataset& self, const Xe_VariantList* args, Xe_Variant& result, bool nf) {
    Xe_Dataset* pd = self.GetDataset();
    if (!pd || XeDsArgCount(args) < 1) return 0;
    Xe_Dataset& d = *pd;
    const XeDsTarget t = ReadTarget(d, args);
    const XeDsLayout l =
        ReadLayout(args, t.valueColumn, 1, nf ? d.GetRowCountNF() : d.GetRowCount());
    if (l.range.Empty()) {
        result = 0.0;
        return 0;
    }
    const int from = l.range.start, to = l.range.End();
    if (t.column >= 0) {
        if (t.pivot)
            result = d.GetPivotRowAvg(t.column, l.pivotIndex, 0, from, to, nf ? 0 : 1);
        else
            result = nf ? d.GetAvgNF(t.column, from, to, -1) : d.GetAvg(t.column, from, to, -1);
        return 0;
    }
    XeDsViewsOff off(d, nf);
    XeDsRowEval ev(self, t.pivot);
    Xe_Expr expr;
    expr.SetExpr(t.text);
    double sum = 0.0;
    Xe_Variant v;
    for (int i = from; i < to; ++i) {
        ev.Carried(i, l.pivotIndex);
        ev.Eval(expr, v);
        sum += v.ToDouble();
    }
    int divisor = l.range.count;
    // Over all pivot rows an average is one of the pivot column's filled cells.
    if (nf && t.pivot) divisor = d.GetPivotRowCount(-1, l.pivotIndex, 0, from, to, 0);
    result = divisor > 0 ? sum / divisor : 0.0;
    return 0;
}

} // namespace

XE_DS_IMPL(call_Avg) {
    return Avg(*this, args, result, false);
}
XE_DS_IMPL(call_AvgNF) {
    return Avg(*this, args, result, true);
}

// ---------------------------------------------------------------- largest and smallest

namespace {

LONG Extreme(Xe_ExprDataset& self, const Xe_VariantList* args, Xe_Variant& result, bool nf,
             bool largest) {
    Xe_Dataset* pd = self.GetDataset();
    if (!pd || XeDsArgCount(args) < 1) return 0;
    Xe_Dataset& d = *pd;
    const XeDsTarget t = ReadTarget(d, args);
    const XeDsLayout l =
        ReadLayout(args, t.valueColumn, 1, nf ? d.GetRowCountNF() : d.GetRowCount());
    if (l.range.Empty()) return 0;
    const int from = l.range.start, to = l.range.End();
    result.Clear();
    if (t.column >= 0) {
        const int local = nf ? 0 : 1;
        if (t.pivot) {
            if (largest)
                d.GetPivotRowMax(result, t.column, l.pivotIndex, 0, from, to, local);
            else
                d.GetPivotRowMin(result, t.column, l.pivotIndex, 0, from, to, local);
        } else if (nf) {
            if (largest)
                d.GetMaxNF(t.column, from, to, result, -1);
            else
                d.GetMinNF(t.column, from, to, result, -1);
        } else {
            if (largest)
                d.GetMax(t.column, from, to, result, -1);
            else
                d.GetMin(t.column, from, to, result, -1);
        }
        return 0;
    }
    const short op = largest ? XE_VAROP_GE : XE_VAROP_LE;
    XeDsViewsOff off(d, nf);
    XeDsRowEval ev(self, t.pivot);
    Xe_Expr expr;
    expr.SetExpr(t.text);
    Xe_Variant v;
    for (int i = from; i < to; ++i) {
        ev.Carried(i, l.pivotIndex);
        ev.Eval(expr, v);
        if (nf && v.vt == XE_VAR_NULL) continue;
        KeepExtreme(result, v, op);
    }
    return 0;
}

} // namespace

XE_DS_IMPL(call_Max) {
    return Extreme(*this, args, result, false, true);
}
XE_DS_IMPL(call_MaxNF) {
    return Extreme(*this, args, result, true, true);
}
XE_DS_IMPL(call_Min) {
    return Extreme(*this, args, result, false, false);
}
XE_DS_IMPL(call_MinNF) {
    return Extreme(*this, args, result, true, false);
}

// ---------------------------------------------------------------- pivot-table totals

namespace {

enum class XeDsTotal { Count, Sum, Avg };

LONG PivotTotal(Xe_ExprDataset& self, const Xe_VariantList* args, Xe_Variant& result,
                XeDsTotal kind) {
    Xe_Dataset* pd = self.GetDataset();
    if (!pd || XeDsArgCount(args) < (kind == XeDsTotal::Count ? 0 : 1)) {
        result = 0.0;
        return 0;
    }
    Xe_Dataset& d = *pd;
    XeDsTarget t = ReadTarget(d, args);
    XeDsLayout l;
    l.range = XeDsMakeRange(args, 1, 2, d.GetRowCount(), kRaiseStart);
    l.pivotIndex = XeDsIntArg(args, 3, -1);
    const int local = XeDsIntArg(args, 4, 1);
    if (l.range.Empty()) {
        if (kind == XeDsTotal::Count)
            result = (LONG)0;
        else
            result = 0.0;
        return 0;
    }
    const int from = l.range.start, to = l.range.End();
    if (t.column >= 0 || kind == XeDsTotal::Count) {
        const bool inColumn = t.pivot && l.pivotIndex >= 0;
        switch (kind) {
        case XeDsTotal::Count:
            result =
                (LONG)(inColumn ? d.GetPivotRowCount(t.column, l.pivotIndex, 0, from, to, local)
                                : d.GetCountNN(t.column, local));
            break;
        case XeDsTotal::Sum:
            if (inColumn)
                result = d.GetPivotRowSum(t.column, l.pivotIndex, 0, from, to, local);
            else
                d.GetSumNN(t.column, local, result);
            break;
        case XeDsTotal::Avg:
            result = inColumn ? d.GetPivotRowAvg(t.column, l.pivotIndex, 0, from, to, local)
                              : d.GetAvgNN(t.column, local);
            break;
        }
        return 0;
    }
    if (kind == XeDsTotal::Avg) {
        // An average of an expression over a pivot column has no meaning here.
        result = 0.0;
        return 0;
    }
    SumExpression(self, t, l, result, t.pivot && l.pivotIndex >= 0);
    return 0;
}

} // namespace

XE_DS_IMPL(call_CountNN) {
    return PivotTotal(*this, args, result, XeDsTotal::Count);
}
XE_DS_IMPL(call_SumNN) {
    return PivotTotal(*this, args, result, XeDsTotal::Sum);
}
XE_DS_IMPL(call_AvgNN) {
    return PivotTotal(*this, args, result, XeDsTotal::Avg);
}

// ---------------------------------------------------------------- conditional totals

namespace {

enum class XeDsCase { Count, Sum, Avg, Max, Min };

LONG CaseTotal(Xe_ExprDataset& self, const Xe_VariantList* args, Xe_Variant& result, XeDsCase kind,
               bool nf) {
    const bool counting = kind == XeDsCase::Count;
    const bool extreme = kind == XeDsCase::Max || kind == XeDsCase::Min;
    auto answerEmpty = [&] {
        if (counting)
            result = (LONG)0;
        else if (!extreme)
            result = 0.0;
    };
    Xe_Dataset* pd = self.GetDataset();
    if (!pd || XeDsArgCount(args) < (counting ? 1 : 2)) {
        answerEmpty();
        return 0;
    }
    Xe_Dataset& d = *pd;
    const int first = counting ? 1 : 2;
    const XeDsRange range = XeDsMakeRange(args, first, first + 1,
                                          nf ? d.GetRowCountNF() : d.GetRowCount(), kRaiseStart);
    const int pivotIndex = XeDsIntArg(args, first + 2, -1);
    const int countNull = XeDsIntArg(args, first + 3, 0);
    if (range.Empty()) {
        answerEmpty();
        return 0;
    }
    const bool pivot = XeDsIsPivotDataset(d);
    // Subtotal rows and, in a pivot, rows whose cell in the pivot column is empty.
    auto skip = [&](int i) {
        if (!pivot) return !nf && d.GetRowLevel(i) > 0;
        if (nf)
            return d.GetRowLevel(i) > 0 || (!countNull && d.GetPivotRowPos(i, pivotIndex, 1) < 0);
        const int level = kind == XeDsCase::Avg ? d.GetRowLevel(i) : d.GetPivotRowLevel(i);
        return level > 0 || (!countNull && d.GetPivotRowPos(i, pivotIndex, 0) < 0);
    };

    XeDsViewsOff off(d, nf);
    XeDsRowEval ev(self, pivot);
    Xe_Expr condition, value;
    condition.SetExpr(XeDsTextArg(args, 0));
    if (!counting) value.SetExpr(XeDsTextArg(args, 1));
    if (extreme) result.Clear();
    const short op = kind == XeDsCase::Max ? XE_VAROP_GE : XE_VAROP_LE;
    XeDsSum s;
    int trueRows = 0;
    Xe_Variant c, v;
    for (int i = range.start; i < range.End(); ++i) {
        if (skip(i)) continue;
        ev.Loop(i, pivotIndex);
        ev.Eval(condition, c);
        if (!XeDsIsTrue(c)) continue;
        ++trueRows;
        if (counting) continue;
        ev.Eval(value, v);
        if (extreme)
            KeepExtreme(result, v, op);
        else
            s.Add(v);
    }
    switch (kind) {
    case XeDsCase::Count:
        result = (LONG)trueRows;
        break;
    case XeDsCase::Sum:
        s.Write(result);
        break;
    case XeDsCase::Avg:
        if (trueRows > 0) result = s.sum / trueRows;
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

XE_DS_IMPL(call_CaseCount) {
    return CaseTotal(*this, args, result, XeDsCase::Count, false);
}
XE_DS_IMPL(call_CaseCountNF) {
    return CaseTotal(*this, args, result, XeDsCase::Count, true);
}
XE_DS_IMPL(call_CaseSum) {
    return CaseTotal(*this, args, result, XeDsCase::Sum, false);
}
XE_DS_IMPL(call_CaseSumNF) {
    return CaseTotal(*this, args, result, XeDsCase::Sum, true);
}
XE_DS_IMPL(call_CaseAvg) {
    return CaseTotal(*this, args, result, XeDsCase::Avg, false);
}
XE_DS_IMPL(call_CaseAvgNF) {
    return CaseTotal(*this, args, result, XeDsCase::Avg, true);
}
XE_DS_IMPL(call_CaseMax) {
    return CaseTotal(*this, args, result, XeDsCase::Max, false);
}
XE_DS_IMPL(call_CaseMaxNF) {
    return CaseTotal(*this, args, result, XeDsCase::Max, true);
}
XE_DS_IMPL(call_CaseMin) {
    return CaseTotal(*this, args, result, XeDsCase::Min, false);
}
XE_DS_IMPL(call_CaseMinNF) {
    return CaseTotal(*this, args, result, XeDsCase::Min, true);
}
