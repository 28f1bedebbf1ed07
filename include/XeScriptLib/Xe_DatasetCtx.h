// Xe_DatasetCtx: the context in which an expression is evaluated against one row
// of one dataset (grid cells, component expressions, aggregate and filter
// expressions). A bare column id reads the context's row, "curdata" names the
// dataset, 27 read-only words describe the row's position, the dataset's methods
// are called without a prefix, and every other name goes on to the parent.
#pragma once

#include <memory>
#include <vector>

#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeScriptLib/Xe_Script.h"

class Xe_DatasetList;
class Xe_VariableList;

class XE_SCRIPT_API Xe_DatasetCtx : public Xe_ScriptContext {
public:
    Xe_DatasetCtx(Xe_ExprObject* parent, Xe_Script* script, Xe_Dataset* dataset,
                  Xe_VariableList* variables, Xe_DatasetList* datasets);
    ~Xe_DatasetCtx() override;

    void SetDefaultDataset(Xe_Dataset* dataset) { m_ds.SetDataset(dataset); }
    // The extra lists, for a context made before its owner's lists were known
    // (neither is owned).
    void SetExtraLists(Xe_VariableList* variables, Xe_DatasetList* datasets) {
        m_pVariables = variables;
        m_pDatasets = datasets;
        m_wrappers.clear();
        NewMethodEpoch();
    }
    Xe_ExprDataset& GetDatasetObject() { return m_ds; }
    int IsBound() const { return m_ds.GetDataset() != nullptr; }

    // ---- the row the expression reads (nothing on an unbound context)
    void SetRowPosition(int position, int current, int original, int rowIndex);
    void SetCurRow(int current, int original, int rowIndex);
    void SetRowIdx(int rowIndex);
    int GetCurRow() const { return IsBound() ? m_ds.GetCurRow() : -1; }
    int GetRowIdx() const { return IsBound() ? m_ds.GetRowIdx() : -1; }
    int IsOriginalRow() const { return IsBound() ? m_ds.IsOriginalRow() : 0; }
    void SetPivotRowPosition(int position, int current, int ignored, int index);
    void SetCurPivotRow(int current, int ignored, int index);
    void SetPivotRowIdx(int index);
    int GetCurPivotRow() const { return IsBound() ? m_ds.GetCurPivotRow() : -1; }
    int GetPivotRowIdx() const { return IsBound() ? m_ds.GetPivotRowIdx() : -1; }
    void SetPivotColPosition(int position, int current, int ignored, int index);
    void SetCurPivotCol(int current, int ignored, int index);
    void SetPivotColIdx(int index);

    // ---- script-facing operations
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetVarType(const Xe_WString& name, Xe_ExprObjInfo& info) override;
    int GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info) override;
    // The same answer, with the dataset method of that name (the methods' table
    // never changes) kept by the caller: method is looked up and known set when
    // known is false.
    int GetMethodType(const Xe_WString& name, Xe_ExprObjInfo& info, Xe_MethodFunc& method,
                      bool& known);
    // None: the answers also follow the dataset it is bound to.
    ULONGLONG GetMethodStamp() override { return 0; }
    Xe_ExprDataset* GetDefaultDataset() override;
    Xe_ExprDataset* GetChildDataset(const Xe_WString& name) override;
    void AddVariableListChain(Xe_VariableListChain& chain) override;

    static int GetSimplePropCount();
    static const _EXPR_SIMPLEPROP_INFO* GetSimplePropMap();

    // For the evaluator's slots: what a bound context answers for a name among
    // "curdata" (1), its words (2, the word's row in word) and the bound dataset's
    // columns (3, the index in column); 0 for any other name or when unbound.
    int FindRowName(const Xe_WString& name, int& word, int& column);
    // The bound dataset's column stamp (Xe_Dataset::GetColumnStamp): a column index
    // FindRowName gave holds while it is unchanged.
    void GetRowColumnStamp(ULONGLONG& columns, unsigned int& constants) const;

    // ---- the simple properties' getters
#define XE_DSCTX_PROP(name) LONG name(const Xe_VariantList* args, Xe_Variant& result)
    XE_DSCTX_PROP(GetRowCount); XE_DSCTX_PROP(GetRowCountNF); XE_DSCTX_PROP(GetDataId);
    XE_DSCTX_PROP(GetCurPivotCol); XE_DSCTX_PROP(GetCurRowProp); XE_DSCTX_PROP(GetRowType);
    XE_DSCTX_PROP(GetFirstRow); XE_DSCTX_PROP(GetLastRow); XE_DSCTX_PROP(GetNextRow);
    XE_DSCTX_PROP(GetPivotColIdx); XE_DSCTX_PROP(GetPivotColCount);
    XE_DSCTX_PROP(GetPivotColLevel); XE_DSCTX_PROP(GetPivotColPosition);
    XE_DSCTX_PROP(GetPrevRow); XE_DSCTX_PROP(GetRangeCount); XE_DSCTX_PROP(GetRangeStart);
    XE_DSCTX_PROP(GetRowIdxProp); XE_DSCTX_PROP(GetRowLevel); XE_DSCTX_PROP(GetRowPosition);
#undef XE_DSCTX_PROP

private:
    Xe_ExprDataset m_ds;
    Xe_DatasetList* m_pDatasets;    // not owned
    Xe_VariableList* m_pVariables;  // not owned
    std::vector<std::unique_ptr<Xe_ExprDataset>> m_wrappers;
};
