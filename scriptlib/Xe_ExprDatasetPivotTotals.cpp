// The dataset object's pivot-table shape, totals along and down the pivot table, and the view recalculations.
#include "scriptlib/Xe_ExprDatasetCalc.h"

#include <algorithm>
#include <climits>

#include "XeScriptLib/Xe_Script.h"

namespace {

enum class PivotTotal { Count, Sum, Avg, Min, Max };

// The range the dataset's pivot operations take: a negative start is the whole
// extent (-1, -1); otherwise start and start + count, end exclusive, so a start
// above 0 without a count ends before it and selects nothing.
struct PivotSpan {
    int from = -1;
    int to = -1;
};

PivotSpan MakeSpan(const Xe_VariantList* args) {
    PivotSpan s;
    const int start = XeDsIntArg(args, 2, -1);
    const int count = XeDsIntArg(args, 3, -1);
    if (start < 0) return s;
    s.from = start;
    // A huge count must not wrap into a negative end, which would mean "to the end".
    s.to = (int)std::clamp<long long>((long long)start + count, INT_MIN, INT_MAX);
    return s;
}

int MinimumArgs(PivotTotal kind) { return kind == PivotTotal::Count ? 1 : 2; }

} // namespace

#define XE_DS_IMPL(name) LONG Xe_ExprDataset::name(const Xe_VariantList* args, Xe_Variant& result)

// ---------------------------------------------------------------- shape

XE_DS_IMPL(call_GetPivotRowPosition) {
    (void)args;
    result = (LONG)(m_pDataset ? m_nPivotRowPos : -1);
    return 0;
}

XE_DS_IMPL(call_GetPivotRowCount) {
    (void)args;
    result = (LONG)(m_pDataset ? m_pDataset->GetPivotTableRowCount() : 0);
    return 0;
}

// ---------------------------------------------------------------- totals

namespace {

// Down one pivot column over a range of pivot rows: (column, pivot index, start, count).
LONG PivotRowTotal(Xe_Dataset* d, const Xe_VariantList* args, Xe_Variant& result,
                   PivotTotal kind, int everyRow) {
    if (!d || XeDsArgCount(args) < MinimumArgs(kind)) {
        result = 0.0;
        return 0;
    }
    const Xe_WString text = XeDsTextArg(args, 0);
    const int pivotIndex = XeDsIntArg(args, 1, -1);
    const PivotSpan s = MakeSpan(args);
    const int v = d->GetColIndex(text);
    // An unknown column still counts cells (column -1: the cells holding a record).
    if (kind == PivotTotal::Count) {
        result = (LONG)d->GetPivotRowCount(v, pivotIndex, everyRow, s.from, s.to, 1);
        return 0;
    }
    if (v < 0) return 0;
    switch (kind) {
    case PivotTotal::Sum:
        result = d->GetPivotRowSum(v, pivotIndex, everyRow, s.from, s.to, 1);
        break;
    case PivotTotal::Avg:
        result = d->GetPivotRowAvg(v, pivotIndex, everyRow, s.from, s.to, 1);
        break;
    case PivotTotal::Min:
        d->GetPivotRowMin(result, v, pivotIndex, 0, s.from, s.to, 1);
        break;
    case PivotTotal::Max:
        d->GetPivotRowMax(result, v, pivotIndex, 0, s.from, s.to, 1);
        break;
    case PivotTotal::Count:
        break;
    }
    return 0;
}

// Along one pivot row over a range of pivot columns: (column or expression, pivot
// row, start, count). An expression is evaluated at the object's current row, one
// pivot column at a time.
LONG PivotColTotal(Xe_ExprDataset& self, const Xe_VariantList* args, Xe_Variant& result,
                   PivotTotal kind, int everyColumn) {
    Xe_Dataset* d = self.GetDataset();
    if (!d || XeDsArgCount(args) < MinimumArgs(kind)) {
        result = 0.0;
        return 0;
    }
    const Xe_WString text = XeDsTextArg(args, 0);
    const int pivotRow = XeDsIntArg(args, 1, -1);
    const PivotSpan s = MakeSpan(args);
    const int v = d->GetColIndex(text);
    if (v >= 0) {
        switch (kind) {
        case PivotTotal::Count:
            result = (LONG)d->GetPivotColCount(v, pivotRow, everyColumn, s.from, s.to, 1);
            break;
        case PivotTotal::Sum:
            result = d->GetPivotColSum(v, pivotRow, everyColumn, s.from, s.to, 1);
            break;
        case PivotTotal::Avg:
            result = d->GetPivotColAvg(v, pivotRow, everyColumn, s.from, s.to, 1);
            break;
        case PivotTotal::Min:
            d->GetPivotColMin(result, v, pivotRow, everyColumn, s.from, s.to, 1);
            break;
        case PivotTotal::Max:
            d->GetPivotColMax(result, v, pivotRow, everyColumn, s.from, s.to, 1);
            break;
        }
        return 0;
    }

    if (!XeDsIsPivotDataset(*d)) {
        // The not-null count still answers, with nothing to count.
        if (kind == PivotTotal::Count && everyColumn == 0)
            result = (LONG)d->GetPivotColCount(-1, pivotRow, 0, s.from, s.to, 1);
        return 0;
    }

    const int columns = d->GetPivotTableColCount();
    const int start = std::max(XeDsIntArg(args, 2, -1), 0);
    int count = XeDsIntArg(args, 3, -1);
    // Columns past the table have no cells: the context would fall back to the
    // object's pivot column and read it again for each of them.
    if (count < 0 || count > columns - start) count = columns - start;

    XeDsEvalCtx ec(self);
    Xe_DatasetCtx& ctx = ec.Ctx();
    Xe_Expr expr;
    expr.SetExpr(text);
    ctx.SetRowPosition(self.GetRowPosition(), self.GetCurRow(), 0, self.GetCurRow());
    ctx.SetPivotRowPosition(self.GetPivotRowPosition(), self.GetCurRow(), 0, -1);

    Xe_Variant value;
    int passed = 0, evaluated = 0;
    double sum = 0.0, extreme = 0.0;
    for (int i = start; i < start + count; ++i) {
        ctx.SetPivotColPosition(self.GetPivotColPosition(), i, 0, -1);
        ec.Eval(expr, value);
        const double x = value.ToDouble();
        if (XeDsIsTrue(value)) ++passed;
        sum += x;
        if (evaluated == 0 || (kind == PivotTotal::Min ? x < extreme : x > extreme)) extreme = x;
        ++evaluated;
    }

    switch (kind) {
    case PivotTotal::Count:
        result = (LONG)passed;
        break;
    case PivotTotal::Sum:
        result = sum;
        break;
    case PivotTotal::Avg:
        result = count > 0 ? sum / count : 0.0;
        break;
    case PivotTotal::Min:
    case PivotTotal::Max:
        if (evaluated > 0) result = extreme;
        break;
    }
    return 0;
}

} // namespace

#define XE_DS_PIVOT_ROW(name, kind, everyRow) \
    XE_DS_IMPL(name) { return PivotRowTotal(m_pDataset, args, result, PivotTotal::kind, everyRow); }
#define XE_DS_PIVOT_COL(name, kind, everyColumn) \
    XE_DS_IMPL(name) { return PivotColTotal(*this, args, result, PivotTotal::kind, everyColumn); }

XE_DS_PIVOT_ROW(call_PivotRowCount, Count, 1)
XE_DS_PIVOT_ROW(call_PivotRowCountNN, Count, 0)
XE_DS_PIVOT_ROW(call_PivotRowSum, Sum, 1)
XE_DS_PIVOT_ROW(call_PivotRowSumNN, Sum, 0)
XE_DS_PIVOT_ROW(call_PivotRowAvg, Avg, 1)
XE_DS_PIVOT_ROW(call_PivotRowAvgNN, Avg, 0)
XE_DS_PIVOT_ROW(call_PivotRowMin, Min, 0)
XE_DS_PIVOT_ROW(call_PivotRowMinNN, Min, 0)
XE_DS_PIVOT_ROW(call_PivotRowMax, Max, 0)
XE_DS_PIVOT_ROW(call_PivotRowMaxNN, Max, 0)

XE_DS_PIVOT_COL(call_PivotColCount, Count, 1)
XE_DS_PIVOT_COL(call_PivotColCountNN, Count, 0)
XE_DS_PIVOT_COL(call_PivotColSum, Sum, 1)
XE_DS_PIVOT_COL(call_PivotColSumNN, Sum, 0)
XE_DS_PIVOT_COL(call_PivotColAvg, Avg, 1)
XE_DS_PIVOT_COL(call_PivotColAvgNN, Avg, 0)
XE_DS_PIVOT_COL(call_PivotColMin, Min, 1)
XE_DS_PIVOT_COL(call_PivotColMinNN, Min, 0)
XE_DS_PIVOT_COL(call_PivotColMax, Max, 1)
XE_DS_PIVOT_COL(call_PivotColMaxNN, Max, 0)

#undef XE_DS_PIVOT_ROW
#undef XE_DS_PIVOT_COL

// ---------------------------------------------------------------- recalculation
// The positions of the object stay as they were; handlers learn of the rebuild
// through the load-completed event.

XE_DS_IMPL(call_RecalcPivot) {
    (void)args;
    (void)result;
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    m_pDataset->RecalcPivot();
    RaiseLoadCompleted(XE_DSLOAD_PIVOT);
    return 0;
}

XE_DS_IMPL(call_RecalcGroup) {
    (void)args;
    (void)result;
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    // A pivot view's groups are its pivot rows, rebuilt only with the pivot table.
    if (XeDsIsPivotDataset(*m_pDataset)) return 0;
    if (m_pDataset->IsGroup()) m_pDataset->RecalcGroupLoc();
    else m_pDataset->RecalcGroup();
    RaiseLoadCompleted(XE_DSLOAD_GROUP);
    return 0;
}

// Key states are not kept: the call changes nothing, and its arguments are not read.
XE_DS_IMPL(call_ModifyKeyStat) {
    (void)args;
    (void)result;
    if (!m_pDataset) return XE_ERR_SCRIPT_ARGUMENT;
    m_pDataset->ModifyKeyStat(0, 0, Xe_WString(), 1, 0);
    RaiseLoadCompleted(XeDsIsPivotDataset(*m_pDataset) ? XE_DSLOAD_PIVOT : XE_DSLOAD_GROUP);
    return 0;
}
