// Xe_ExprDataset: what a script sees of a dataset. It wraps one Xe_Dataset without
// owning it, keeps the row position and the cursors expressions evaluate against,
// announces changes through thirteen virtual operations (the dataset component
// turns them into script events), and serves the dataset's method and property
// tables. Xe_ExprDatasetObject is the short-lived view of a row set, a row, a
// column set or a cell that indexing a dataset object gives.
//
// The engine reads cells and totals only through the Ds* operations; they answer
// from the wrapped dataset, so a class that stands in rows of its own (a test
// double, a benchmark) overrides them instead of binding a dataset.
#pragma once

#include "XeScriptLib/Xe_ExprObject.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeClassLib/Xe_MsgCodes.h"

class Xe_Component;
class Xe_Dataset;
class Xe_ExprDatasetHandler;
class Xe_Result;
struct _EXPR_OBJMETHOD_INFO;
struct _EXPR_SIMPLEPROP_INFO;

// Load-completed reasons.
enum : int {
    XE_DSLOAD_LOADED = 0,
    XE_DSLOAD_COLUMN = 1,
    XE_DSLOAD_COPY = 2,
    XE_DSLOAD_MERGE = 3,
    XE_DSLOAD_APPEND = 4,
    XE_DSLOAD_SORT = 5,
    XE_DSLOAD_FILTER = 6,
    XE_DSLOAD_GROUP = 7,
    XE_DSLOAD_DELETE = 8,
    XE_DSLOAD_STATE = 9,
    XE_DSLOAD_CLEARED = 30,
    XE_DSLOAD_MOVED = 40,
    XE_DSLOAD_EXCHANGED = 50,
    XE_DSLOAD_ASSIGNED = 60,
    XE_DSLOAD_PIVOT = 70,
};

// The error script event of the dataset component; failures are reported only
// when a derived class has a handler for it.
enum : int { XE_DS_ERROR_EVENT = 99909 };

#define XE_ERR_DS_SETCOLUMN (XE_MSG_SET_COLUMN)
#define XE_ERR_DS_ROWPOS (XE_MSG_ROWPOS_LOCKED)
#define XE_ERR_DS_ADDROW (XE_MSG_ADD_ROW)
#define XE_ERR_DS_LOGICAL (XE_MSG_LOGICAL_METHOD)

class XE_SCRIPT_API Xe_ExprDataset : public Xe_ExprObject {
public:
    // Event-in-progress flags, in this order; 1 idle, 0 while the event is raised.
    enum EventFlag {
        EV_CANROWPOSCHANGE, EV_CANCOLUMNCHANGE, EV_ONROWDELETING, EV_ONCOLUMNCHANGED,
        EV_ONROWPOSCHANGED, EV_ONROWINSERTED, EV_ONROWDELETED, EV_COUNT
    };

    explicit Xe_ExprDataset(Xe_ExprObject* parent = nullptr);
    Xe_ExprDataset(Xe_Dataset* dataset, Xe_ExprObject* parent);
    // Every member is copied, pointers as pointers; the copy has its own reference
    // count and is never a registered container.
    Xe_ExprDataset(const Xe_ExprDataset& other);
    Xe_ExprDataset& operator=(const Xe_ExprDataset& other);
    ~Xe_ExprDataset() override;

    // Objects held by Xe_ExprDatasetList live in the handler's pool.
    static void InitWithMemory(Xe_ExprDataset* p);
    static void FreeWithMemory(Xe_ExprDataset* p);
    static Xe_ExprDatasetHandler _XeExprDatasetHandler;

    // ---- binding and identity
    // Null unbinds; every position is forgotten. No event.
    void SetDataset(Xe_Dataset* dataset);
    Xe_Dataset* GetDataset() const { return m_pDataset; }
    int IsFireEvent() const { return m_bFireEvent; }
    void SetFireEvent(int on) { m_bFireEvent = on; }
    // The dataset object a logical dataset is a view of (set by the dataset component).
    Xe_ExprDataset* GetBindDataset() const { return m_pBindObject; }
    void SetBindDataset(Xe_ExprDataset* object) { m_pBindObject = object; }
    int GetRowCount() const;
    int GetPivotRowCount() const;
    int GetPivotColCount() const;
    // What a derived class may read while it handles an event.
    int GetEventFlag(EventFlag flag) const { return m_nEventFlags[flag]; }
    int GetPivotAppendFlag() const { return m_bPivotAppend; }
    int GetNotifyCause() const { return m_nNotifyCause; }
    int GetWriteThrough() const { return m_nWriteThrough; }
    Xe_Variant& GetExtraValue() { return m_varExtra; }
    const Xe_Variant* GetPivotValue() const { return nullptr; }
    int SetPivotValue(const Xe_Variant&) { return 1; }

    // ---- row position and expression cursors (view rows; -1 none)
    int GetRowPosition() const { return m_nRowPos; }
    // 1 moved or unchanged, 0 refused; may raise CanRowPosChange and OnRowPosChanged.
    virtual int SetRowPosition(int row);
    int GetPivotRowPosition() const { return m_nPivotRowPos; }
    int SetPivotRowPosition(int row);
    int GetPivotColPosition() const { return m_nPivotColPos; }
    // Accepts -2 as well.
    int SetPivotColPosition(int column);
    void SetCurRow(int current, int original, int rowIndex);
    void SetRowIdx(int rowIndex);
    int GetCurRow() const { return m_nCurRow; }
    int GetRowIdx() const { return m_nRowIdx; }
    int IsOriginalRow() const { return m_bOriginal; }
    void SetCurPivotRow(int current, int ignored, int index);
    void SetPivotRowIdx(int index);
    int GetCurPivotRow() const { return m_nCurPivotRow; }
    int GetPivotRowIdx() const { return m_nPivotRowIdx; }
    void SetCurPivotCol(int current, int ignored, int index);
    void SetPivotColIdx(int index);
    int GetCurPivotCol() const { return m_nCurPivotCol; }
    int GetPivotColIdx() const { return m_nPivotColIdx; }

    // ---- reading cells (no event); 1 read, 0 unbound (result untouched)
    int GetColumn(int row, int column, Xe_Variant& result, int pivotIndex) const;
    int GetColumn(int row, const Xe_WString& column, Xe_Variant& result, int pivotIndex) const;
    int GetColumn(const Xe_WString& column, Xe_Variant& result, int pivotIndex) const;
    // Never null: the shared null value when unbound or out of range.
    const Xe_Variant* GetColumn(int row, int column, int pivotIndex) const;
    const Xe_Variant* GetColumn(int row, const Xe_WString& column, int pivotIndex) const;
    const Xe_Variant* GetColumn(const Xe_WString& column, int pivotIndex) const;
    const Xe_Variant* GetConstColumn(int index) const;
    const Xe_Variant* GetConstColumn(const Xe_WString& column) const;

    // ---- writing cells: 1 when the cell holds the value afterwards, 0 refused or
    // impossible. Permission is asked, the write goes through Xe_Dataset (or, for a
    // logical dataset, into the stored row of the bound dataset object), then the
    // change is announced.
    // True when bound and the dataset has a column of that id.
    virtual int IsColumn(const Xe_WString& name);
    virtual int SetColumn(int row, int column, const Xe_Variant* value,
                          const Xe_Component* component, int pivotIndex);
    int SetColumn(int row, const Xe_WString& column, const Xe_Variant* value,
                  const Xe_Component* component, int pivotIndex);
    int SetColumnNF(int storedRow, int column, const Xe_Variant* value,
                    const Xe_Component* component, int pivotIndex);
    int SetColumnNF(int storedRow, const Xe_WString& column, const Xe_Variant* value,
                    const Xe_Component* component, int pivotIndex);
    int SetConstColumn(int index, const Xe_Variant* value, const Xe_Component* component);
    int SetConstColumn(const Xe_WString& column, const Xe_Variant* value,
                       const Xe_Component* component);

    // ---- row operations
    // The new row's view position, or -1.
    int AppendRow();
    int InsertRow(int beforeRow);
    // The dataset's DeleteRow answer, or -1.
    int DeleteRow(int row);
    // The number of rows deleted.
    int DeleteAll();
    int DeleteSelected();
    int ClearSelect();
    // The mark the row had before.
    int SelectRow(int row, int mark);
    // What a selection operation announces once marks were set directly in the
    // dataset: OnColumnChanged with an empty column id for the row, then
    // OnLoadCompleted with reason 9 while the notify cause is 2. Nothing while
    // events are off.
    void AnnounceSelection(int row);
    // The row count it had.
    int ClearAll();

    // ---- the events; the base allows everything and announces nothing
    virtual int IsExistsEvent(int eventId);
    virtual void OnLoadCompleted(int error, const Xe_WString& message, int reason);
    virtual void OnFail(const Xe_Result& result);
    virtual int CanColumnChange(const Xe_WString& column, const Xe_Variant& oldValue,
                                const Xe_Variant& newValue, int row,
                                const Xe_Component* component, int pivotIndex);
    virtual void OnColumnChanged(const Xe_WString& column, const Xe_Variant& oldValue,
                                 const Xe_Variant& newValue, int row,
                                 const Xe_Component* component, int pivotIndex);
    virtual int CanRowPosChange(int oldRow, int newRow);
    virtual void OnRowPosChanged(int oldRow, int newRow);
    virtual void OnRowInserted(int row, int count);
    virtual void OnRowDeleting(int row, int count);
    virtual void OnRowDeleted(int row, int count);
    virtual void* vfnReserved0(void*) { return nullptr; }
    virtual void* vfnReserved1(void*) { return nullptr; }
    virtual void* vfnReserved2(void*) { return nullptr; }

    // ---- script access
    Xe_WString GetID() const override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     const Xe_Variant& value) override;
    LONG CallMethod(const Xe_WString& name, const Xe_VariantList* args,
                    Xe_Variant& result) override;
    int GetPropertyInfo(const Xe_WString& name, int& index, Xe_PropGetter& getter,
                        Xe_PropSetter& setter) override;
    int GetMethodInfo(const Xe_WString& name, Xe_MethodFunc& method) override;
    const WCHAR* GetDefaultProp() const override { return nullptr; }
    int GetItemCount() const override;
    // A column set of that column, or a row view of that row; 0, result untouched
    // when there is none.
    LONG GetItem(const Xe_WString& name, Xe_Variant& result) override;
    LONG GetItem(int row, Xe_Variant& result) override;
    int ConvToString(Xe_WString& text) const override;
    // 0 unbound, else 1 with a column set over the row (a subtotal row: its group).
    int GetColumnSet(int row, int column, Xe_Variant& result, int pivotIndex);
    int GetColumnSet(int row, const Xe_WString& column, Xe_Variant& result, int pivotIndex);
    int GetColumnSet(const Xe_WString& column, Xe_Variant& result, int pivotIndex);

    // ---- the method and property tables (sorted as stored)
    static int GetDSetMethodCount();
    static const _EXPR_OBJMETHOD_INFO* GetDSetMethodMap();
    static Xe_MethodFunc GetDSetMethodFunc(const WCHAR* name);
    static int GetDSetPropCount();
    static const _EXPR_SIMPLEPROP_INFO* GetDSetPropMap();
    static Xe_PropGetter GetDSetGetPropFunc(const WCHAR* name);
    static Xe_PropSetter GetDSetSetPropFunc(const WCHAR* name);
    static const _EXPR_SIMPLEPROP_INFO* GetDSetPropFuncInfo(const WCHAR* name);

    // ---- the script members; 0 done, 0x83b01008 unbound or too few arguments.
#define XE_DS_MEMBER(name) LONG name(const Xe_VariantList* args, Xe_Variant& result)
    XE_DS_MEMBER(call_AddColumn); XE_DS_MEMBER(call_AddConstColumn); XE_DS_MEMBER(call_AddRow);
    XE_DS_MEMBER(call_Append); XE_DS_MEMBER(call_ApplyChange); XE_DS_MEMBER(call_Assign);
    XE_DS_MEMBER(call_Avg); XE_DS_MEMBER(call_AvgNF); XE_DS_MEMBER(call_CaseAvg);
    XE_DS_MEMBER(call_CaseAvgNF); XE_DS_MEMBER(call_CaseCount); XE_DS_MEMBER(call_CaseCountNF);
    XE_DS_MEMBER(call_CaseMax); XE_DS_MEMBER(call_CaseMaxNF); XE_DS_MEMBER(call_CaseMin);
    XE_DS_MEMBER(call_CaseMinNF); XE_DS_MEMBER(call_CaseSum); XE_DS_MEMBER(call_CaseSumNF);
    XE_DS_MEMBER(call_Clear); XE_DS_MEMBER(call_ClearData); XE_DS_MEMBER(call_ClearSelect);
    XE_DS_MEMBER(call_Copy); XE_DS_MEMBER(call_CopyColumn); XE_DS_MEMBER(call_CopyF);
    XE_DS_MEMBER(call_CopyRow); XE_DS_MEMBER(call_CopytoColumn); XE_DS_MEMBER(call_CopytoRow);
    XE_DS_MEMBER(call_Count); XE_DS_MEMBER(call_CountNF); XE_DS_MEMBER(call_DeleteAll);
    XE_DS_MEMBER(call_DeleteRow); XE_DS_MEMBER(call_DeleteSelected);
    XE_DS_MEMBER(call_ExChangeRow); XE_DS_MEMBER(call_Filter); XE_DS_MEMBER(call_FindRow);
    XE_DS_MEMBER(call_FindRowAs); XE_DS_MEMBER(call_FindRowNF); XE_DS_MEMBER(call_FindRowNFAs);
    XE_DS_MEMBER(call_GetColCount); XE_DS_MEMBER(call_GetColID);
    XE_DS_MEMBER(call_GetColIdxbyOrder); XE_DS_MEMBER(call_GetColIndex);
    XE_DS_MEMBER(call_GetColMapValue); XE_DS_MEMBER(call_GetColSize);
    XE_DS_MEMBER(call_GetColType); XE_DS_MEMBER(call_GetColumn); XE_DS_MEMBER(call_GetColumnNF);
    XE_DS_MEMBER(call_GetColumnSet); XE_DS_MEMBER(call_GetConstColID);
    XE_DS_MEMBER(call_GetConstColumn); XE_DS_MEMBER(call_GetConstCount);
    XE_DS_MEMBER(call_GetDelColumn); XE_DS_MEMBER(call_GetDelRowCount);
    XE_DS_MEMBER(call_GetFirstRow); XE_DS_MEMBER(call_GetID); XE_DS_MEMBER(call_GetLastRow);
    XE_DS_MEMBER(call_GetNextRow); XE_DS_MEMBER(call_GetOrgBuffColumn);
    XE_DS_MEMBER(call_GetOrgBuffCount); XE_DS_MEMBER(call_GetOrgBuffType);
    XE_DS_MEMBER(call_GetOrgColumn); XE_DS_MEMBER(call_GetOrgColumnNF);
    XE_DS_MEMBER(call_GetPivotColCount); XE_DS_MEMBER(call_GetPivotColPosition);
    XE_DS_MEMBER(call_GetPrevRow); XE_DS_MEMBER(call_GetRangeCount);
    XE_DS_MEMBER(call_GetRangeStart); XE_DS_MEMBER(call_GetRowCount);
    XE_DS_MEMBER(call_GetRowCountNF); XE_DS_MEMBER(call_GetRowIndexNF);
    XE_DS_MEMBER(call_GetRowLevel); XE_DS_MEMBER(call_GetRowPosition);
    XE_DS_MEMBER(call_GetRowType); XE_DS_MEMBER(call_GetRowTypeNF);
    XE_DS_MEMBER(call_GetSelect); XE_DS_MEMBER(call_GetUpdateFlag);
    XE_DS_MEMBER(call_InsertRow); XE_DS_MEMBER(call_LoadCSV); XE_DS_MEMBER(call_LoadXML);
    XE_DS_MEMBER(call_Lookup); XE_DS_MEMBER(call_Max); XE_DS_MEMBER(call_MaxNF);
    XE_DS_MEMBER(call_Merge); XE_DS_MEMBER(call_Min); XE_DS_MEMBER(call_MinNF);
    XE_DS_MEMBER(call_ModifyKeyStat); XE_DS_MEMBER(call_MoveRow);
    XE_DS_MEMBER(call_PivotColAvgNN); XE_DS_MEMBER(call_PivotColCountNN);
    XE_DS_MEMBER(call_PivotColMax); XE_DS_MEMBER(call_PivotColMin);
    XE_DS_MEMBER(call_PivotColSum); XE_DS_MEMBER(call_RecalcFilter);
    XE_DS_MEMBER(call_RecalcGroup); XE_DS_MEMBER(call_RecalcPivot); XE_DS_MEMBER(call_Reset);
    XE_DS_MEMBER(call_SaveBIN); XE_DS_MEMBER(call_SaveCSV); XE_DS_MEMBER(call_SaveXML);
    XE_DS_MEMBER(call_SearchRow); XE_DS_MEMBER(call_SearchRowNF); XE_DS_MEMBER(call_SelectRow);
    XE_DS_MEMBER(call_SetColumn); XE_DS_MEMBER(call_SetColumnNF);
    XE_DS_MEMBER(call_SetConstColumn); XE_DS_MEMBER(call_SetRowType);
    XE_DS_MEMBER(call_SetUpdateMode); XE_DS_MEMBER(call_Sort); XE_DS_MEMBER(call_Sum);
    XE_DS_MEMBER(call_SumNF); XE_DS_MEMBER(call_UnFilter); XE_DS_MEMBER(call_addLogicalColumn);
    XE_DS_MEMBER(call_GetCurRowLevel); XE_DS_MEMBER(call_SetRowPosition);
    XE_DS_MEMBER(call_SetRowTypeNF);
#undef XE_DS_MEMBER
    LONG set_RowPosition(const Xe_VariantList* args, const Xe_Variant& value);

    // ---- pivot-table totals only code reaches (no script name)
#define XE_DS_MEMBER(name) LONG name(const Xe_VariantList* args, Xe_Variant& result)
    XE_DS_MEMBER(call_CountNN); XE_DS_MEMBER(call_SumNN); XE_DS_MEMBER(call_AvgNN);

    // ---- pivot shape and totals only code reaches (no script name)
    XE_DS_MEMBER(call_GetPivotRowPosition); XE_DS_MEMBER(call_GetPivotRowCount);
    XE_DS_MEMBER(call_PivotRowCount); XE_DS_MEMBER(call_PivotRowCountNN);
    XE_DS_MEMBER(call_PivotRowSum); XE_DS_MEMBER(call_PivotRowSumNN);
    XE_DS_MEMBER(call_PivotRowAvg); XE_DS_MEMBER(call_PivotRowAvgNN);
    XE_DS_MEMBER(call_PivotRowMin); XE_DS_MEMBER(call_PivotRowMinNN);
    XE_DS_MEMBER(call_PivotRowMax); XE_DS_MEMBER(call_PivotRowMaxNN);
    XE_DS_MEMBER(call_PivotColCount); XE_DS_MEMBER(call_PivotColSumNN);
    XE_DS_MEMBER(call_PivotColAvg); XE_DS_MEMBER(call_PivotColMinNN);
    XE_DS_MEMBER(call_PivotColMaxNN);
#undef XE_DS_MEMBER

    // ---- filtering from code: mode 1 the main filter (the dataset's filter text,
    // set by the dataset component), 0 the script filter; 1 applied, 0 refused.
    int ExprFilter(const Xe_WString& text, int mode);

    // ---- the wrapped dataset's operations the engine calls
    virtual int HasDataset() const { return m_pDataset != nullptr; }
    // -1 for an unknown column.
    virtual int DsGetColIndex(const Xe_WString& column) const;
    virtual int DsIsPivot() const;
    // View rows (the original buffer's rows for the second).
    virtual int DsGetRowCount() const;
    virtual int DsGetOrgBuffCount() const;
    virtual int DsGetPivotTableColCount() const;
    // The cell at a view row; pivot index -1 for none.
    virtual void DsGetColumn(int row, int column, Xe_Variant& value, int pivotIndex) const;
    // The value in the original buffer of updated rows.
    virtual void DsGetOrgBuffColumn(int row, int column, Xe_Variant& value) const;
    // Subtotal level of a view row, 0 for a detail row.
    virtual int DsGetRowLevel(int row) const;
    // The stored row behind a view row (for a subtotal row the start of its range).
    virtual int DsGetRowIndex(int row) const;
    // 1 when subtotal rows stand before their group's rows.
    virtual int DsGetReverseSubSumStat() const;
    // Totals over view rows [start, end).
    virtual int DsGetCount(int start, int end) const;
    virtual void DsGetSum(const Xe_WString& column, int start, int end, Xe_Variant& result,
                          int pivotIndex) const;
    virtual void DsGetMax(const Xe_WString& column, int start, int end, Xe_Variant& result,
                          int pivotIndex) const;
    virtual void DsGetMin(const Xe_WString& column, int start, int end, Xe_Variant& result,
                          int pivotIndex) const;
    virtual double DsGetAvg(const Xe_WString& column, int start, int end, int pivotIndex) const;

protected:
    friend class Xe_ExprDatasetHandler;
    // AppendRow and InsertRow; reportAlways hands failures to OnFail even without
    // a handler of the error event.
    int AddRowAt(int beforeRow, int reportAlways);
    // Raises the flag around a call; the flag is lowered only when lower is set.
    struct FlagGuard {
        FlagGuard(int& flag, bool lower) : m_flag(flag), m_lowered(lower) {
            if (lower) m_flag = 0;
        }
        ~FlagGuard() {
            if (m_lowered) m_flag = 1;
        }
        int& m_flag;
        bool m_lowered;
    };
    // Asks CanColumnChange under the rules of permission: 1 allowed, 0 refused.
    int AskColumnChange(const Xe_WString& column, const Xe_Variant& oldValue,
                        const Xe_Variant& newValue, int row, const Xe_Component* component,
                        int pivotIndex);
    // Hands a report to OnFail when a handler of the error event exists.
    void ReportSetColumn(const Xe_WString& row, const Xe_WString& column,
                         const Xe_Variant* oldValue, const Xe_Variant* newValue,
                         const char* file, int line);
    int ReportFailure(LONG code, const Xe_WString& argument, int always, const char* file,
                      int line);
    // Writes through the bound dataset object into its stored row.
    int WriteThrough(int storedRow, int column, const Xe_Variant* value);
    // A dataset argument: an object value holding a dataset object, or a name the
    // parent context knows; null when it names no bound dataset object.
    Xe_ExprDataset* FindDatasetArg(const Xe_Variant& value);
    // LoadXML and LoadCSV; a failed read keeps the rows the dataset had.
    LONG LoadInto(const Xe_VariantList* args, Xe_Variant& result, bool csv);
    // OnLoadCompleted(0, "", reason) when set to raise events.
    void RaiseLoadCompleted(int reason);
    // Refuses a physical-only member on a logical dataset; 0 when allowed.
    LONG RefuseLogical(const WCHAR* member);
    int CheckRow(int row, int count) const;
    int CursorRow(int current, int index, int count, int position) const;

    Xe_Dataset* m_pDataset = nullptr; // not owned
    int m_bFireEvent = 0;
    int m_nRowPos = -1;
    int m_bOriginal = 0;
    int m_nCurRow = -1;
    int m_nRowIdx = -1;
    Xe_ExprDataset* m_pBindObject = nullptr; // not owned
    int m_nPivotRowPos = -1;
    int m_nCurPivotRow = -1;
    int m_nPivotRowIdx = -1;
    int m_nPivotColPos = -1;
    int m_nCurPivotCol = -1;
    int m_nPivotColIdx = -1;
    Xe_Variant m_varExtra;
    int m_nWriteThrough = 1;
    int m_nNotifyCause = 0;
    int m_nEventFlags[EV_COUNT] = {1, 1, 1, 1, 1, 1, 1};
    int m_bPivotAppend = 0;
};

// A view of part of a dataset object: 1 row set, 2 row view, 3 column set, 4 cell.
// Every read goes to the dataset at the moment of the call. The view keeps a
// reference on its dataset object so that a view a script keeps never points at a
// freed object.
class XE_SCRIPT_API Xe_ExprDatasetObject : public Xe_ExprObject {
public:
    enum Kind { ROWSET = 1, ROW = 2, COLSET = 3, CELL = 4 };
    Xe_ExprDatasetObject(int kind, Xe_ExprDataset* dataset, int start, int count,
                         const Xe_WString& column, int pivotIndex = -1);
    ~Xe_ExprDatasetObject() override;

    int GetKind() const { return m_nKind; }
    int GetStart() const { return m_nStart; }
    int GetCount() const { return m_nCount; }
    const Xe_WString& GetColumnId() const { return m_strColumn; }
    int GetPivotIndex() const { return m_nPivotIndex; }

    // Hands a new view to a value: the container of the dataset object as context,
    // the dataset object as component; the value then holds the only reference.
    static void MakeValue(Xe_Variant& result, int kind, Xe_ExprDataset* dataset, int start,
                          int count, const Xe_WString& column, int pivotIndex = -1);

    void DestroyObject() override { delete this; }
    Xe_WString GetID() const override;
    LONG GetProperty(const Xe_WString& name, const Xe_VariantList* args,
                     Xe_Variant& result) override;
    LONG SetProperty(const Xe_WString&, const Xe_VariantList*, const Xe_Variant&) override {
        return -1;
    }
    LONG CallMethod(const Xe_WString&, const Xe_VariantList*, Xe_Variant&) override { return -1; }
    int GetPropertyInfo(const Xe_WString&, int&, Xe_PropGetter&, Xe_PropSetter&) override {
        return 0;
    }
    const WCHAR* GetDefaultProp() const override { return u"Value"; }
    int GetItemCount() const override;
    LONG GetItem(int index, Xe_Variant& result) override;
    LONG GetItem(const Xe_WString& name, Xe_Variant& result) override;
    int ConvToString(Xe_WString& text) const override;

private:
    Xe_Dataset* Dataset() const;
    int EffectiveCount() const;
    // The range of a subtotal cell's group.
    void GroupRange(int& from, int& to) const;

    int m_nKind;
    Xe_ExprDataset* m_pDataset; // one reference held
    int m_nStart;
    int m_nCount;
    Xe_WString m_strColumn;
    int m_nPivotIndex;
};

// Keeps dataset objects in pool memory. An item added to a list is a fresh object
// that wraps the same dataset under the same parent context; its positions start
// anew.
class XE_SCRIPT_API Xe_ExprDatasetHandler : public Xe_ItemHandler<Xe_ExprDataset> {
public:
    Xe_ExprDatasetHandler();
    // Only the wrapped dataset and the parent context (both null for a null source).
    void _AssignItem(void* target, const void* source) override;
    // An equality test, not an order: 0 for one item or two that wrap the same
    // dataset, -1 when only the first is null, otherwise 1.
    int _CompareItem(const void* a, const void* b) override;
};

class XE_SCRIPT_API Xe_ExprDatasetList : public Xe_ObjList {
public:
    Xe_ExprDatasetList() : Xe_ObjList(&Xe_ExprDataset::_XeExprDatasetHandler, 0) {}
    // The index of the copy, -1 when it could not be added.
    int Add(const Xe_ExprDataset* dataset) { return Xe_ObjList::Add(dataset); }
    // The index of the first item that wraps the dataset, -1 when none does.
    int FindComp(const Xe_Dataset* dataset) const;
    Xe_ExprDataset* GetItem(int index) const {
        return static_cast<Xe_ExprDataset*>(Xe_ObjList::GetItem(index));
    }
};
