// The dataset-row context: names of one row of one dataset, then the parent's.
#include "XeScriptLib/Xe_DatasetCtx.h"

#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_ExprMember.h"
#include "scriptlib/Xe_ExprPrivate.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeClassLib/Xe_Variable.h"

// The table below stores its getters as Xe_Object::Xe_PropGetter, so each one has to be cast.
// GetProperty calls them on this, which is an Xe_DatasetCtx, as the cast requires.
#define P(x) static_cast<Xe_Object::Xe_PropGetter>(&Xe_DatasetCtx::x)

namespace {

// Entries stand in alphabetical order, ignoring case, and aliases repeat a getter: pivotidx and
// pivotindex share one, as do row, rowidx and rowindex. Keep that order for a new word, and note
// that an insertion shifts the indexes FindRowName hands out; firstrow is 6 now and would become 7
// if a word were put before it.
const _EXPR_SIMPLEPROP_INFO kCtxProps[] = {
    {u"count", P(GetRowCount), nullptr, 0, u""},
    {u"countNF", P(GetRowCountNF), nullptr, 0, u""},
    {u"curdataid", P(GetDataId), nullptr, 0, u""},
    {u"curpivotindex", P(GetCurPivotCol), nullptr, 0, u""},
    {u"currow", P(GetCurRowProp), nullptr, 0, u""},
    {u"currowtype", P(GetRowType), nullptr, 0, u""},
    {u"firstrow", P(GetFirstRow), nullptr, 0, u""},
    {u"lastrow", P(GetLastRow), nullptr, 0, u""},
    {u"nextrow", P(GetNextRow), nullptr, 0, u""},
    {u"pivotidx", P(GetPivotColIdx), nullptr, 0, u""},
    {u"pivotindex", P(GetPivotColIdx), nullptr, 0, u""},
    {u"pivotindexcount", P(GetPivotColCount), nullptr, 0, u""},
    {u"pivotlevel", P(GetPivotColLevel), nullptr, 0, u""},
    {u"pivotpos", P(GetPivotColPosition), nullptr, 0, u""},
    {u"pivotposition", P(GetPivotColPosition), nullptr, 0, u""},
    {u"prevrow", P(GetPrevRow), nullptr, 0, u""},
    {u"rangecount", P(GetRangeCount), nullptr, 0, u""},
    {u"rangestart", P(GetRangeStart), nullptr, 0, u""},
    {u"row", P(GetRowIdxProp), nullptr, 0, u""},
    {u"rowcount", P(GetRowCount), nullptr, 0, u""},
    {u"rowcountNF", P(GetRowCountNF), nullptr, 0, u""},
    {u"rowidx", P(GetRowIdxProp), nullptr, 0, u""},
    {u"rowindex", P(GetRowIdxProp), nullptr, 0, u""},
    {u"rowlevel", P(GetRowLevel), nullptr, 0, u""},
    {u"rowpos", P(GetRowPosition), nullptr, 0, u""},
    {u"rowposition", P(GetRowPosition), nullptr, 0, u""},
    {u"rowtype", P(GetRowType), nullptr, 0, u""},
};
constexpr int kCtxPropCount = sizeof(kCtxProps) / sizeof(kCtxProps[0]);
// A word added to or dropped from the table stops the build until this number is changed with it.
static_assert(kCtxPropCount == 27);

const _EXPR_SIMPLEPROP_INFO* FindProp(const WCHAR* name) {
    const int i = FindSimplePropFuncIdx(kCtxProps, kCtxPropCount, name);
    return i >= 0 ? &kCtxProps[i] : nullptr;
}

// Kept out of the table because it stands for a dataset, while the table words yield plain values.
// The case of the name does not matter.
bool IsCurData(const Xe_WString& name) { return !name.CompareNoCase(u"curdata"); }

} // namespace

// Either list may be null; the lookups test it before use. m_ds is built with this as its owner
// even when there is no dataset, so GetDefaultDataset has an object to return in each case.
Xe_DatasetCtx::Xe_DatasetCtx(Xe_ExprObject* parent, Xe_Script* script, Xe_Dataset* dataset,
                             Xe_VariableList* variables, Xe_DatasetList* datasets)
    : Xe_ScriptContext(parent, script), m_ds(dataset, this), m_pDatasets(datasets),
      m_pVariables(variables) {
    SetAsContainer();
}

Xe_DatasetCtx::~Xe_DatasetCtx() {}

int Xe_DatasetCtx::GetSimplePropCount() { return kCtxPropCount; }
const _EXPR_SIMPLEPROP_INFO* Xe_DatasetCtx::GetSimplePropMap() { return kCtxProps; }

// ---------------------------------------------------------------- rows

void Xe_DatasetCtx::SetRowPosition(int position, int current, int original, int rowIndex) {
    // An unbound context ignores row moves silently, here and in the setters below. The position
    // and the current row are separate values in m_ds, so both are set here, while SetCurRow alone
    // leaves the position as it was.
    if (!IsBound()) return;
    m_ds.SetRowPosition(position);
    m_ds.SetCurRow(current, original, rowIndex);
}
void Xe_DatasetCtx::SetCurRow(int current, int original, int rowIndex) {
    if (IsBound()) m_ds.SetCurRow(current, original, rowIndex);
}
void Xe_DatasetCtx::SetRowIdx(int rowIndex) {
    if (IsBound()) m_ds.SetRowIdx(rowIndex);
}
void Xe_DatasetCtx::SetPivotRowPosition(int position, int current, int ignored, int index) {
    if (!IsBound()) return;
    m_ds.SetPivotRowPosition(position);
    m_ds.SetCurPivotRow(current, ignored, index);
}
void Xe_DatasetCtx::SetCurPivotRow(int current, int ignored, int index) {
    if (IsBound()) m_ds.SetCurPivotRow(current, ignored, index);
}
void Xe_DatasetCtx::SetPivotRowIdx(int index) {
    if (IsBound()) m_ds.SetPivotRowIdx(index);
}
void Xe_DatasetCtx::SetPivotColPosition(int position, int current, int ignored, int index) {
    if (!IsBound()) return;
    m_ds.SetPivotColPosition(position);
    m_ds.SetCurPivotCol(current, ignored, index);
}
void Xe_DatasetCtx::SetCurPivotCol(int current, int ignored, int index) {
    if (IsBound()) m_ds.SetCurPivotCol(current, ignored, index);
}
void Xe_DatasetCtx::SetPivotColIdx(int index) {
    if (IsBound()) m_ds.SetPivotColIdx(index);
}

// ---------------------------------------------------------------- names

int Xe_DatasetCtx::FindRowName(const Xe_WString& name, int& word, int& column) {
    // The result says which kind matched: 0 none, 1 curdata, 2 a table word with its index in
    // word, 3 a column with its index in column. The order is that of GetVarType, so both read a
    // name the same way. An output that does not belong to the result must not be used: column,
    // for one, may be left negative when 0 is returned.
    if (!IsBound()) return 0;
    if (IsCurData(name)) return 1;
    const int i = FindSimplePropFuncIdx(kCtxProps, kCtxPropCount, name);
    if (i >= 0) {
        word = i;
        return 2;
    }
    column = m_ds.DsGetColIndex(name);
    return column >= 0 ? 3 : 0;
}

// Without a dataset both parts are set to zero, so the caller never reads unset values.
void Xe_DatasetCtx::GetRowColumnStamp(ULONGLONG& columns, unsigned int& constants) const {
    const Xe_Dataset* ds = m_ds.GetDataset();
    if (ds)
        ds->GetColumnStamp(columns, constants);
    else
        columns = 0, constants = 0;
}

// The first match wins: curdata, table words and columns of the bound row, then the dataset list,
// the variable list, the context's own variables, and at last the parent. Changing this order
// changes what existing expressions mean when two of these share a name.
int Xe_DatasetCtx::GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    if (IsBound()) {
        if (IsCurData(name)) {
            info.SetDataset(&m_ds);
            return XE_EXPR_KIND_DATASET;
        }
        // A column named like one of the words is read as the word.
        if (const _EXPR_SIMPLEPROP_INFO* p = FindProp(name)) {
            info.SetObjProp(this, name, 0, p->getter, nullptr);
            return XE_EXPR_KIND_PROPERTY;
        }
        const int column = m_ds.DsGetColIndex(name);
        if (column >= 0) {
            // The column is entered with index -1 and then given the index just found, so the info
            // already carries the resolved column.
            info.SetColumn(&m_ds, name, -1);
            info.GetObjColumn().index = column;
            return XE_EXPR_KIND_COLUMN;
        }
    }
    if (m_pDatasets && m_pDatasets->FindId(name) >= 0) {
        // FindId has already matched, so GetChildDataset finds the same list entry and returns its
        // wrapper instead of going on to the parent.
        info.SetDataset(GetChildDataset(name));
        return XE_EXPR_KIND_DATASET;
    }
    if (m_pVariables && m_pVariables->FindId(name) >= 0) {
        info.SetVarType(nullptr, name, m_pVariables->GetSafeItem((const WCHAR*)name));
        return XE_EXPR_KIND_VARIABLE;
    }
    // Variables the expression made itself live in the context's own list.
    if (m_vars.FindId(name) >= 0) {
        info.SetVarType(nullptr, name, nullptr);
        return XE_EXPR_KIND_VARIABLE;
    }
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->GetVarType(name, info) : XE_EXPR_NOTFOUND;
}

// Starts with an empty cache on each call, so the dataset's method table is searched afresh if the
// search gets that far.
int Xe_DatasetCtx::GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) {
    bool known = false;
    Xe_MethodFunc method = nullptr;
    return GetMethodType(name, info, method, known);
}

// Script functions come first, then whatever the parent chain knows, and the dataset's own methods
// last. The pair method and known is a cache held by the caller: once known is true the table is
// not searched again, even if the result was null. A caller may therefore reuse the pair only for
// the same name.
int Xe_DatasetCtx::GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info,
                                 Xe_MethodFunc& method, bool& known) {
    if (m_pScript) {
        if (Xe_ScriptFunc* f = m_pScript->GetFunc(name)) {
            info.SetScriptFunc(this, name, f);
            return XE_EXPR_KIND_SCRIPTFUNC;
        }
    }
    if (Xe_ExprObject* p = GetParentCtx()) {
        const int kind = p->GetMethodType(name, info);
        if (kind != XE_EXPR_NOTFOUND) return kind;
    }
    if (IsBound()) {
        if (!known) {
            method = Xe_ExprDataset::GetDSetMethodFunc(name);
            known = true;
        }
        if (method) {
            info.SetObjMethod(&m_ds, name, method);
            return XE_EXPR_KIND_METHOD;
        }
    }
    return XE_EXPR_NOTFOUND;
}

// Serves the table words only; curdata and columns are resolved through GetVarType. An unbound
// context gives -1, an unknown word XE_EXPR_NOMEMBER, and otherwise the getter's own result is
// passed on.
LONG Xe_DatasetCtx::GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                                Xe_Variant& result) {
    if (!IsBound()) return -1;
    const _EXPR_SIMPLEPROP_INFO* p = FindProp(name);
    if (!p) return XE_EXPR_NOMEMBER;
    return (this->*(p->getter))(args, result);
}

// No word can be assigned: a bound context answers XE_EXPR_NOMEMBER for any name.
LONG Xe_DatasetCtx::SetProperty(const Xe_WString&, const Xe_VariantList*, const Xe_Variant&) {
    return IsBound() ? XE_EXPR_NOMEMBER : -1;
}

LONG Xe_DatasetCtx::CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                               Xe_Variant& result) {
    // The name is tested before the call, so a name that is no dataset method goes to the parent
    // instead of failing in m_ds. With no parent the result is -1.
    if (IsBound() && Xe_ExprDataset::GetDSetMethodFunc(name))
        return m_ds.CallMethod(name, args, result);
    Xe_ExprObject* p = GetParentCtx();
    return p ? p->CallMethod(name, args, result) : -1;
}

// Never returns null: an unbound context asks its parent first and falls back to its own unbound
// m_ds.
Xe_ExprDataset* Xe_DatasetCtx::GetDefaultDataset() {
    if (IsBound()) return &m_ds;
    if (Xe_ExprObject* p = GetParentCtx())
        if (Xe_ExprDataset* d = p->GetDefaultDataset()) return d;
    return &m_ds;
}

// Wrappers are made on first use and kept by dataset, so asking twice for one dataset gives the
// same object. An unknown name goes to the parent, and if that has nothing, m_ds is returned, so a
// non-null result does not prove that the name exists.
Xe_ExprDataset* Xe_DatasetCtx::GetChildDataset(const Xe_WString& name) {
    if (IsCurData(name)) return GetDefaultDataset();
    if (m_pDatasets) {
        const int i = m_pDatasets->FindId(name);
        if (i >= 0) {
            Xe_Dataset* d = m_pDatasets->GetSafeItem(i, 0);
            for (auto& w : m_wrappers)
                if (w->GetDataset() == d) return w.get();
            // The vector owns the wrappers through unique_ptr, so pointers handed out earlier stay
            // good when it grows.
            m_wrappers.push_back(std::make_unique<Xe_ExprDataset>(d, this));
            return m_wrappers.back().get();
        }
    }
    if (Xe_ExprObject* p = GetParentCtx())
        if (Xe_ExprDataset* d = p->GetChildDataset(name)) return d;
    return &m_ds;
}

void Xe_DatasetCtx::AddVariableListChain(Xe_VariableListChain& chain) {
    // The context's own list is added before those of the base class.
    if (m_pVariables) chain.Add(m_pVariables);
    Xe_ScriptContext::AddVariableListChain(chain);
}

// ---------------------------------------------------------------- the 27 words

#define XE_DSCTX_IMPL(name) LONG Xe_DatasetCtx::name(const Xe_VariantList*, Xe_Variant& result)

// The IsBound test in these getters guards the use of the dataset pointer. Counts fall back to 0
// and row positions to -1.
XE_DSCTX_IMPL(GetRowCount) {
    result = (LONG)(IsBound() ? m_ds.GetDataset()->GetRowCount() : 0);
    return 0;
}
XE_DSCTX_IMPL(GetRowCountNF) {
    result = (LONG)(IsBound() ? m_ds.GetDataset()->GetRowCountNF() : 0);
    return 0;
}
XE_DSCTX_IMPL(GetDataId) {
    // When unbound, result is left as the caller passed it, though the return value is still 0;
    // GetRowType does the same.
    if (IsBound()) result = m_ds.GetDataset()->m_strId;
    return 0;
}
XE_DSCTX_IMPL(GetCurPivotCol) {
    result = (LONG)(IsBound() ? m_ds.GetCurPivotCol() : -1);
    return 0;
}
XE_DSCTX_IMPL(GetCurRowProp) {
    result = (LONG)GetCurRow();
    return 0;
}
XE_DSCTX_IMPL(GetRowType) {
    if (!IsBound()) return 0;
    const Xe_Dataset* d = m_ds.GetDataset();
    const int row = m_ds.GetRowIdx();
    // An original row has its type read from the original buffer, since its index does not refer
    // to the current rows.
    result = XeRowTypeWord(m_ds.IsOriginalRow() ? d->GetOrgBuffType(row) : d->GetRowType(row));
    return 0;
}
XE_DSCTX_IMPL(GetFirstRow) {
    // Gives 0 for a bound dataset even when it has no rows, whereas lastrow is then 0 - 1 = -1.
    result = (LONG)(IsBound() ? 0 : -1);
    return 0;
}
XE_DSCTX_IMPL(GetLastRow) {
    result = (LONG)(IsBound() ? m_ds.GetDataset()->GetRowCount() - 1 : -1);
    return 0;
}
XE_DSCTX_IMPL(GetNextRow) {
    LONG v = -1;
    if (IsBound()) {
        const int n = m_ds.GetDataset()->GetRowCount();
        const int cur = m_ds.GetCurRow();
        // Stops at the last row: with 5 rows, row 1 gives 2 and row 4 stays 4. With no rows the
        // result is -1.
        v = cur < n - 1 ? cur + 1 : n - 1;
    }
    result = v;
    return 0;
}
XE_DSCTX_IMPL(GetPivotColIdx) {
    result = (LONG)(IsBound() ? m_ds.GetPivotColIdx() : -1);
    return 0;
}
XE_DSCTX_IMPL(GetPivotColCount) {
    result = (LONG)(IsBound() ? m_ds.GetDataset()->GetPivotColCount(-1, -1, 1, -1, -1, 1) : 0);
    return 0;
}
XE_DSCTX_IMPL(GetPivotColLevel) {
    result = (LONG)(IsBound() ? m_ds.GetDataset()->GetPivotColLevel(m_ds.GetRowIdx()) : 0);
    return 0;
}
XE_DSCTX_IMPL(GetPivotColPosition) {
    result = (LONG)(IsBound() ? m_ds.GetPivotColPosition() : -1);
    return 0;
}
XE_DSCTX_IMPL(GetPrevRow) {
    LONG v = -1;
    if (IsBound()) {
        const int n = m_ds.GetDataset()->GetRowCount();
        const int cur = m_ds.GetCurRow();
        // Row 0 stays 0, and a current row outside the dataset also gives 0: with 5 rows, row 3
        // gives 2 and row 7 gives 0.
        v = cur > 0 && cur < n ? cur - 1 : 0;
    }
    result = v;
    return 0;
}
XE_DSCTX_IMPL(GetRangeStart) {
    LONG v = -1;
    if (IsBound()) {
        const Xe_Dataset* d = m_ds.GetDataset();
        const int i = m_ds.GetRowIdx();
        // An original row, or one of level 0, is its own start. A row of a higher level takes its
        // start from GetRowIndex. An index outside the rows leaves -1.
        if (m_ds.IsOriginalRow()) v = i;
        else if (i >= 0 && i < d->GetRowCount()) v = d->GetRowLevel(i) > 0 ? d->GetRowIndex(i) : i;
    }
    result = v;
    return 0;
}
XE_DSCTX_IMPL(GetRangeCount) {
    LONG v = 0;
    if (IsBound()) {
        const Xe_Dataset* d = m_ds.GetDataset();
        const int i = m_ds.GetRowIdx();
        if (m_ds.IsOriginalRow()) v = 1;
        else if (i >= 0 && i < d->GetRowCount()) {
            // Single rows count as 1. For higher levels GetCount receives bounds that depend on
            // the direction of the subtotals: with the flag at 1, row 1 whose GetRowIndex is 4
            // asks for (2, 5); otherwise row 4 whose GetRowIndex is 1 asks for (1, 4).
            if (d->GetRowLevel(i) <= 0) v = 1;
            else if (d->GetReverseSubSumStat() == 1) v = d->GetCount(i + 1, d->GetRowIndex(i) + 1);
            else v = d->GetCount(d->GetRowIndex(i), i);
        }
    }
    result = v;
    return 0;
}
XE_DSCTX_IMPL(GetRowIdxProp) {
    result = (LONG)GetRowIdx();
    return 0;
}
XE_DSCTX_IMPL(GetRowLevel) {
    LONG v = 0;
    // Original rows report level 0, the same value as an unbound context.
    if (IsBound() && !m_ds.IsOriginalRow()) v = m_ds.GetDataset()->GetRowLevel(m_ds.GetRowIdx());
    result = v;
    return 0;
}
XE_DSCTX_IMPL(GetRowPosition) {
    result = (LONG)(IsBound() ? m_ds.GetRowPosition() : -1);
    return 0;
}
