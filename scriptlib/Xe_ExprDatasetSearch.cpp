// The dataset object's searches, lookups, the two filter levels and the sort.
#include "XeScriptLib/Xe_ExprColumnTest.h"
#include "scriptlib/Xe_ExprDatasetCalc.h"
#include "XeClassLib/Xe_MessageList.h"
#include "XeScriptLib/Xe_Script.h"
#include "XeClassLib/Xe_MsgCodes.h"

#define XE_DS_IMPL(name) LONG Xe_ExprDataset::name(const Xe_VariantList* args, Xe_Variant& result)

#define XE_ERR_DS_SORTKEY (XE_MSG_NO_COLUMN)

namespace {

// Stored rows hidden from the view by both filter levels. Subtotal rows are not
// counted on either side; a pivot view counts its pivot rows, a bound view the
// rows of the dataset it shows.
int HiddenRows(const Xe_Dataset& d) {
    const int shown = d.GetCount(0, d.GetRowCount());
    int all;
    if (d.IsPivot()) all = d.GetPivotTableRowCount();
    else if (d.IsLogical() && !d.IsGroup() && d.GetBindDataSet())
        all = d.GetBindDataSet()->GetRowCountNF();
    else all = d.GetRowCountNF();
    return all > shown ? all - shown : 0;
}

} // namespace

// ---------------------------------------------------------------- lookup and searches

XE_DS_IMPL(call_Lookup) {
    if (!m_pDataset || XeDsArgCount(args) < 2) return 0;
    m_pDataset->LookupDataText(XeDsTextArg(args, 0), XeDsTextArg(args, 1), XeDsTextArg(args, 2),
                               result);
    return 0;
}

namespace {

// The first row from first to last whose condition passes the found test, else -1;
// the object's own position and current row stay the context's.
int SearchRows(Xe_ExprDataset& self, const Xe_WString& condition, int first, int last) {
    XeDsEvalCtx ev(self);
    Xe_Expr expr;
    expr.SetExpr(condition);
    Xe_Variant v;
    for (int i = first; i <= last; ++i) {
        ev.Ctx().SetRowPosition(self.GetRowPosition(), self.GetCurRow(), 0, i);
        ev.Eval(expr, v);
        if (XeDsIsTrue(v)) return i;
    }
    return -1;
}

} // namespace

XE_DS_IMPL(call_SearchRow) {
    result = (LONG)-1;
    if (!m_pDataset || XeDsArgCount(args) < 1) return 0;
    const int last = m_pDataset->GetRowCount() - 1;
    // A negative start would position the context outside the rows.
    int start = XeDsIntArg(args, 1, 0);
    if (start < 0) start = 0;
    int end = XeDsIntArg(args, 2, last);
    if (end > last) end = last;
    if (start > last) return 0;
    result = (LONG)SearchRows(*this, XeDsTextArg(args, 0), start, end);
    return 0;
}

XE_DS_IMPL(call_SearchRowNF) {
    result = (LONG)-1;
    if (!m_pDataset || XeDsArgCount(args) < 1) return 0;
    const int rows = m_pDataset->GetRowCountNF();
    int start = XeDsIntArg(args, 1, 0);
    if (start < 0) start = 0;
    if (start >= rows) return 0;
    XeDsViewsOff off(*m_pDataset, true, true);
    result = (LONG)SearchRows(*this, XeDsTextArg(args, 0), start, rows - 1);
    return 0;
}

namespace {

enum FindKind { FIND_VIEW, FIND_STORED, FIND_VIEW_PATTERN, FIND_STORED_PATTERN };

void FindRowIn(const Xe_Dataset* d, const Xe_VariantList* args, FindKind kind,
               Xe_Variant& result) {
    if (!d || XeDsArgCount(args) < 2) {
        result = (LONG)-1;
        return;
    }
    const Xe_WString column = XeDsTextArg(args, 0);
    const Xe_Variant& value = XeDsArg(args, 1);
    const bool pattern = kind == FIND_VIEW_PATTERN || kind == FIND_STORED_PATTERN;
    // A text without storage asks for the first null cell.
    const Xe_WString text = !pattern && value.vt == XE_VAR_NULL ? Xe_WString() : value.ToString();
    const int from = XeDsIntArg(args, 2, 0);
    const int to = XeDsIntArg(args, 3, -1);
    int row = -1;
    switch (kind) {
    case FIND_VIEW: row = d->LookupDataRow(column, text, from, to); break;
    case FIND_STORED: row = d->LookupDataRowNF(column, text, from, to); break;
    case FIND_VIEW_PATTERN: row = d->LookupDataRowAs(column, text, from, to); break;
    case FIND_STORED_PATTERN: row = d->LookupDataRowNFAs(column, text, from, to); break;
    }
    result = (LONG)row;
}

} // namespace

XE_DS_IMPL(call_FindRow) {
    FindRowIn(m_pDataset, args, FIND_VIEW, result);
    return 0;
}
XE_DS_IMPL(call_FindRowNF) {
    FindRowIn(m_pDataset, args, FIND_STORED, result);
    return 0;
}
XE_DS_IMPL(call_FindRowAs) {
    FindRowIn(m_pDataset, args, FIND_VIEW_PATTERN, result);
    return 0;
}
XE_DS_IMPL(call_FindRowNFAs) {
    FindRowIn(m_pDataset, args, FIND_STORED_PATTERN, result);
    return 0;
}

// ---------------------------------------------------------------- filters

namespace {

// A filter condition asked row after row. The first row runs the expression, which
// compiles it; a condition that only compares a column with a literal is then
// answered from the cell for every row whose cell the evaluator reads plainly.
class RowCondition {
public:
    RowCondition(XeDsEvalCtx& ev, const Xe_WString& text) : m_ev(ev) { m_expr.SetExpr(text); }

    bool Hidden() {
        LONG answer;
        if (m_quick.IsBound() && m_quick.Eval(m_ev.Ctx(), answer)) return answer == 0;
        m_ev.Eval(m_expr, m_value);
        if (!m_bTried) {
            m_bTried = true;
            m_quick.Bind(m_expr, m_ev.Ctx());
        }
        return XeDsIsHidden(m_value);
    }

private:
    XeDsEvalCtx& m_ev;
    Xe_Expr m_expr;
    Xe_Variant m_value;
    Xe_ExprColumnTest m_quick;
    bool m_bTried = false;
};

} // namespace

int Xe_ExprDataset::ExprFilter(const Xe_WString& text, int mode) {
    Xe_Dataset* d = m_pDataset;
    if (!d) return 0;
    bool local;
    if (mode == 1) {
        if (d->IsPivot() || d->IsGroup()) return 0;
        local = false;
    } else {
        local = d->IsPhysical() != 1 || d->GetLocFilterStat() || !d->GetFilterStr().IsEmpty();
    }

    if (local) {
        d->LocUnFilter();
        if (text.IsEmpty()) return 1;
        const bool pivot = d->IsPivot() != 0;
        // The local filter hides positions of the row view; a main filter that hid
        // nothing left the row view off, so it is put in place over every row.
        if (!pivot && !d->GetFilterStat()) {
            if (d->IsPhysical()) d->ResetRecIndex();
            d->SetFilterStat(1);
        }
        XeDsEvalCtx ev(*this);
        RowCondition condition(ev, text);
        // With the local filter off the view shows every row, in a pivot view every
        // pivot row with the subtotal pivot rows (which the local filter keeps).
        const int rows = d->GetRowCount();
        for (int r = rows - 1; r >= 0; --r) {
            ev.Ctx().SetRowPosition(m_nRowPos, r, 0, -1);
            if (pivot) {
                ev.Ctx().SetPivotRowPosition(m_nPivotRowPos, r, 0, -1);
                ev.Ctx().SetPivotColPosition(-1, -1, 0, -1);
            }
            if (condition.Hidden()) d->LocFilter(r);
        }
        if (!d->GetGroupStr().IsEmpty()) {
            if (pivot) d->PivotLocSubSum_Reset();
            else d->RecalcGroup();
        }
        return 1;
    }

    d->LocUnFilter();
    d->UnFilter();
    if (!text.IsEmpty() || (d->IsLogical() && m_pBindObject)) {
        XeDsEvalCtx ev(*this);
        RowCondition condition(ev, text);
        const Xe_Dataset* bound = m_pBindObject ? m_pBindObject->GetDataset() : nullptr;
        const int rows = bound ? bound->GetRowCountNF() : d->GetRowCount();
        if (rows > 0) {
            d->ResetRecIndex();
            for (int r = rows - 1; r >= 0; --r) {
                ev.Ctx().SetRowPosition(m_nRowPos, r, 0, -1);
                if (condition.Hidden()) d->Filter(r);
            }
        }
    }
    if (!d->IsPhysical() && !d->GetFilterStat()) {
        d->ResetRecIndex();
        d->SetFilterStat(1);
    }
    if (!text.IsEmpty() && mode == 0) d->RecalcGroup();
    return 1;
}

XE_DS_IMPL(call_Filter) {
    (void)result;
    Xe_Dataset* d = m_pDataset;
    if (!d || XeDsArgCount(args) < 1) return XE_ERR_SCRIPT_ARGUMENT;
    const Xe_WString text = XeDsTextArg(args, 0);
    if (!text.IsEmpty()) {
        ExprFilter(text, 0);
        d->SetFilterStr2(text);
        // A refused move keeps the position the handler chose to keep.
        SetRowPosition(0);
        RaiseLoadCompleted(XE_DSLOAD_FILTER);
        return 0;
    }
    if (d->IsPivot()) {
        if (!d->GetLocFilterStat()) return 0;
        d->LocUnFilter();
    } else {
        if (HiddenRows(*d) == 0) return 0;
        // Ends both levels; the subtotal rows the row view carried come back.
        d->UnFilter();
        d->RecalcGroup();
    }
    SetRowPosition(0);
    RaiseLoadCompleted(XE_DSLOAD_FILTER);
    return 0;
}

XE_DS_IMPL(call_UnFilter) {
    (void)args;
    Xe_Dataset* d = m_pDataset;
    if (!d) return XE_ERR_SCRIPT_ARGUMENT;
    d->SetFilterStr2(Xe_WString());
    const int hidden = HiddenRows(*d);
    result = (LONG)hidden;
    if (d->IsPivot()) {
        if (d->GetLocFilterStat()) d->LocUnFilter();
        else if (hidden == 0) return 0;
    } else {
        if (d->GetLocFilterStat()) {
            d->LocUnFilter();
        } else {
            // A main filter text is applied again even when it hides nothing now
            // (after Filter "" ended it).
            if (hidden == 0 && !d->GetFilterStat() && d->GetFilterStr().IsEmpty()) return 0;
            d->UnFilter();
            if (!d->GetFilterStr().IsEmpty()) ExprFilter(d->GetFilterStr(), 1);
        }
        d->RecalcGroup();
    }
    SetRowPosition(0);
    RaiseLoadCompleted(XE_DSLOAD_FILTER);
    return 0;
}

XE_DS_IMPL(call_RecalcFilter) {
    (void)args;
    (void)result;
    Xe_Dataset* d = m_pDataset;
    if (!d) return XE_ERR_SCRIPT_ARGUMENT;
    if (d->IsLogical() && !d->IsPivot() && !d->IsGroup()) {
        ExprFilter(d->GetFilterStr(), 1);
        RaiseLoadCompleted(XE_DSLOAD_FILTER);
    }
    return 0;
}

// ---------------------------------------------------------------- sort

XE_DS_IMPL(call_Sort) {
    Xe_Dataset* d = m_pDataset;
    if (!d || XeDsArgCount(args) < 1) return XE_ERR_SCRIPT_ARGUMENT;
    if (LONG refused = RefuseLogical(u"Sort")) return refused;
    const Xe_WString keys = XeDsTextArg(args, 0);
    if (keys.IsEmpty()) return XE_ERR_SCRIPT_ARGUMENT;
    const LONG rc = d->Sort((const WCHAR*)keys, XeDsIntArg(args, 1, 1), XeDsIntArg(args, 2, 0),
                            XeDsIntArg(args, 3, 0));
    result = rc;
    // Both filter levels are applied again to the new order (copies: the pass
    // rewrites the row views the texts belong to).
    const Xe_WString mainText = d->GetFilterStr();
    const Xe_WString scriptText = d->GetFilterStr2();
    ExprFilter(mainText, 1);
    ExprFilter(scriptText, 0);
    d->RecalcGroup();
    SetRowPosition(0);
    RaiseLoadCompleted(XE_DSLOAD_SORT);
    if (rc == -1 && IsSystemLogMode() && !XeIsWarningDisabled()) {
        Xe_Result r;
        const Xe_WString id = GetID();
        r.AddMsg(XE_ERR_DS_SORTKEY, __FILE__, __LINE__, id.IsEmpty() ? u"" : (const WCHAR*)id,
                 (const WCHAR*)keys, (const WCHAR*)nullptr);
        OnSystemError(r);
    }
    return 0;
}
