// Xe_Dataset: the table exchanged with servers and bound to components, and
// Xe_DatasetList, the datasets that travel together.
//
// Column index space: the normal columns 0..N-1 in the order of the column list,
// then the constant columns N..N+C-1; a negative row addresses the constant
// columns. A row argument is a view position unless the member's name ends in NF
// (a stored row index); a name ending in NN gives a shared empty object instead of
// none. With change tracking on, the original buffer keeps the saved originals of
// updated rows and the deleted rows with their former places.
//
// The row view index (one int per view row: the stored index in the low 24 bits, a
// level above 0 in the top 8 bits marking a subtotal row) and the local filter index
// on top of it decide which rows a view position shows; the filters and groups
// that fill them live with the views.
#pragma once

#include <vector>

#include "XeClassLib/Xe_ClassDefs.h"
#include "XeClassLib/Xe_ColInfo.h"
#include "XeClassLib/Xe_DomNode.h"
#include "XeClassLib/Xe_NamedStr.h"
#include "XeBaseLib/Xe_ObjList.h"
#include "XeBaseLib/Xe_PtrList.h"
#include "XeClassLib/Xe_Record.h"
#include "XeBaseLib/Xe_SlabArena.h"
#include "XeClassLib/Xe_Variable.h"
#include "XeClassLib/Xe_Variant.h"
#include "XeBaseLib/Xe_WString.h"

class Xe_DatasetList;
class Xe_DOMElement;
class Xe_Buffer;
class IXMLDOMNodeList;
class Xe_XmlOut;
struct Xe_DatasetTestAccess;
struct Xe_KeyNode;
class Xe_NamedStrList;

// A dataset write refused because an original index needs more than 16 bits.
constexpr int XE_BINSTREAM_ORGINDEX = -20;

// Logical types.
enum : int {
    XE_DSTYPE_DATASET = 1,
    XE_DSTYPE_WEBSERVICE = 16,
    XE_DSTYPE_BIND = 32,
    XE_DSTYPE_PIVOT = 33,
    XE_DSTYPE_FILTER = 34,
    XE_DSTYPE_GROUP = 35,
};

class Xe_Dataset;

class XE_CLASS_API Xe_DatasetHandler : public Xe_ItemHandler<Xe_Dataset> {
public:
    Xe_DatasetHandler();
    // AssignNF of the source.
    void _AssignItem(void* target, const void* source) override;
    // The ids by xe_stricmp2W; a key may be a bare id (the dataset's first field).
    int _CompareItem(const void* a, const void* b) override;
};

class XE_CLASS_API Xe_Dataset {
    // The streaming XML reader fills rows and originals as the document reader does.
    friend class Xe_DataSAXCtxHandler;

public:
    // ---- construction and code page
    Xe_Dataset();
    // Columns sorted unless sortColumns is 0; code page 0: the locale's; 1200 is
    // kept as 65001.
    Xe_Dataset(unsigned int codePage, int sortColumns);
    explicit Xe_Dataset(const Xe_WString& id, unsigned int codePage = 0);
    explicit Xe_Dataset(const WCHAR* id, unsigned int codePage = 0);
    Xe_Dataset(const Xe_Dataset& other);
    Xe_Dataset& operator=(const Xe_Dataset& other);
    ~Xe_Dataset();

    void SetId(const Xe_WString& id) { m_strId = id; }
    void SetId(const WCHAR* id, int length = -1) { m_strId.Set(id, length); }
    void SetId(const char* id, int length = -1) { m_strId.Set(id, length, 0); }
    unsigned int GetCurrentCodePage() const { return m_nCodePage; }
    // A different code page empties the dataset first.
    void SetCurrentCodePage(unsigned int codePage);
    int Change2CodePage(unsigned int) { return 1; }
    int GetUpdate() const { return m_nUpdate; }
    // The previous value.
    int SetUpdate(int on);
    int ModifyKeyStat(int, int, Xe_WString, int, int) { return 1; }
    int fnIntReserved0(int, int, int, int, int, int) { return 0; }
    int fnIntReserved1(int, int, int, int, int, int) { return 0; }
    int fnIntReserved2(int, int, int, int, int, int) { return 0; }
    int fnIntReserved3(int, int, int, int, int, int) { return 0; }
    void* fnPtrReserved0(void*) { return nullptr; }
    void* fnPtrReserved1(void*) { return nullptr; }
    void* fnPtrReserved2(void*) { return nullptr; }
    void* fnPtrReserved3(void*) { return nullptr; }
    int GetAutoRecalcStat() const { return m_nAutoRecalc; }
    void SetAutoRecalcStat(int on) { m_nAutoRecalc = on; }
    // Off while the owner still applies its settings one by one (keys are parsed,
    // views not yet recalculated); the owner turns it on when it is done.
    int GetRecalcSwitch() const { return m_nRecalcSwitch; }
    void SetRecalcSwitch(int on) { m_nRecalcSwitch = on; }
    // Received rows are appended in the client's column layout.
    int GetKeepLayout() const { return m_nKeepLayout; }
    void SetKeepLayout(int on) { m_nKeepLayout = on; }

    // ---- logical type and view state
    int IsLogical() const { return m_nLogicalType >= XE_DSTYPE_BIND; }
    int IsPivot() const { return m_nLogicalType == XE_DSTYPE_PIVOT && m_bPivot; }
    int IsGroup() const { return m_nLogicalType == XE_DSTYPE_GROUP && m_bGroup; }
    int IsPhysical() const { return m_nLogicalType < XE_DSTYPE_BIND || IsGroup(); }
    int GetLogicalType() const { return m_nLogicalType; }
    int SetLogicalType(int type);
    // Binds (1) or, with null, unbinds (0): a view reads the bound dataset's lists,
    // never owns it and builds no index on binding.
    int SetBindDataSet(Xe_Dataset* dataset);
    Xe_Dataset* GetBindDataSet() const { return m_pBindDataset; }
    int GetFilterStat() const { return m_bRowIndex; }
    void SetFilterStat(int on) { m_bRowIndex = on; }
    int GetLocFilterStat() const { return m_bLocIndex; }
    void SetLocFilterStat(int on) { m_bLocIndex = on; }
    const Xe_WString& GetFilterStr() const { return m_strFilter; }
    // Drops both views; a physical dataset with a text shows no row until the
    // filter pass admits rows again.
    int SetFilterStr(const Xe_WString& text);
    const Xe_WString& GetFilterStr2() const { return m_strFilter2; }
    int SetFilterStr2(const Xe_WString& text) {
        m_strFilter2 = text;
        return 1;
    }

    // ---- filters: the script engine evaluates the filter text and hides rows from
    // the last view position to the first; hides are gathered and taken out of the
    // index in one pass when it is next read.
    int RecalcFilter() { return 1; }
    LONG Filter(int position);
    // "column=value": hides the rows whose cell reads as value (code units); -1
    // when no column is named or it is unknown. A missing value reads as empty.
    LONG Filter(const WCHAR* text);
    LONG UnFilter();
    // -1 when the row view is off.
    LONG LocFilter(int position);
    LONG LocFilter(const WCHAR* text);
    LONG LocUnFilter();
    int ResetFilIndex();
    int FindFilterBindRowPos(int record, int = 0, int = 0) const;
    int FindFilterBindColPos(int column, int = 0, int = 0) const { return column; }
    int GetRealFilterRowPos(int position, int ignoreLocal) const;
    int ResetBindColIndex();

    // ---- groups and subtotal rows
    int SetGroupStr(const Xe_WString& text);
    const Xe_WString& GetGroupStr() const;
    // The number of refused keys.
    int ParseGroup();
    // 1 when subtotal entries were made or removed.
    int RecalcGroup();
    int ClearGroup();
    int GetGroupColType(int, int column) const;
    int IsSingleGroupKey(int from, int to, int level, int column) const;
    void SetSingleGroupLevel(int level);
    int GetSingleGroupLevel(int = 0) const { return m_nSingleGroupLevel; }
    void SetReverseSubSumStat(int on);
    int GetReverseSubSumStat() const { return m_nReverseSubSum; }
    // Non-null cells over view positions from..to-1, detail rows only; out gets an
    // integer.
    void GetCnn(int column, int from, int to, Xe_Variant& out, int p = -1) const;

    // The record at a view position; the shared empty record for a subtotal row or
    // no row.
    const Xe_Record& operator[](int position) const;

    // ---- columns
    int GetColCount() const;
    int GetNormalCount() const;
    int GetConstCount() const;
    int GetColIndex(const WCHAR* id) const;
    const Xe_WString& GetColID(int index) const;
    const Xe_WString& GetConstColID(int k) const;
    // What a column index found by GetColIndex depends on: the column list's stamp
    // and the constant columns' generation, of the dataset whose columns these are
    // (a view's bound dataset). Both unchanged: every id has the same index. 0, 0
    // without columns to read.
    void GetColumnStamp(ULONGLONG& columns, unsigned int& constants) const;
    int GetColIdxByOrder(int position) const;
    const Xe_ColInfo* GetColInfo(int index) const;
    Xe_ColInfo* GetSafeColInfo(int index);
    const Xe_ColList& GetColList() const { return m_colList; }
    // The new column's index; 0 when the id is already a column; -1 for a view
    // without a bound dataset.
    int AddColumn(const Xe_WString& id, short type, short size, short flags);
    int AddColumn(const WCHAR* id, short type, short size, short flags);
    int AddColumn(const Xe_WString& id, short type, short size, short flags,
                  const Xe_WString& bindColumn, short groupSummary);
    int AddColumn(const WCHAR* id, short type, short size, short flags, const WCHAR* bindColumn,
                  short groupSummary);
    int AddColumn(const Xe_WString& id, short type, short size, const Xe_WString& mapValue,
                  short flags);
    int AddColumn(const WCHAR* id, short type, short size, const WCHAR* mapValue, short flags);
    int AddColumn(const Xe_ColInfo* description);
    int AppendColList(const Xe_ColList* list);

    // ---- constant columns
    int AddConstColumn(const Xe_WString& id, const Xe_Variant& value) { return AddConstColumn((const WCHAR*)id, &value); }
    int AddConstColumn(const Xe_WString& id, const Xe_Variant* value) { return AddConstColumn((const WCHAR*)id, value); }
    int AddConstColumn(const WCHAR* id, const Xe_Variant& value) { return AddConstColumn(id, &value); }
    int AddConstColumn(const WCHAR* id, const Xe_Variant* value);
    int AddConstStr(const Xe_WString& id, const Xe_WString& text);
    int AddConstStr(const WCHAR* id, const Xe_WString& text);
    int AddConstStr(const Xe_WString& id, const WCHAR* text, int length);
    int AddConstStr(const WCHAR* id, const WCHAR* text, int length);
    const Xe_Variant* GetConstColumn(const WCHAR* id) const;
    const Xe_Variant* GetConstColumn(int k) const;
    int SetConstColumn(const WCHAR* id, const Xe_Variant* value);
    int SetConstColumn(const WCHAR* id, LONG value);
    int SetConstColumn(const WCHAR* id, double value);
    int SetConstColumn(const WCHAR* id, const Xe_WString& value);
    int SetConstColumn(const WCHAR* id, const WCHAR* text, int length);
    int SetConstColumn(int k, const Xe_Variant* value);
    int SetConstColumn(int k, LONG value);
    int SetConstColumn(int k, double value);
    int SetConstColumn(int k, const Xe_WString& value);
    int SetConstColumn(int k, const WCHAR* text, int length);

    // ---- reading cells (p: the pivot column of a pivot view, else -1)
    const Xe_Variant* GetColumn(int row, int column, int p = -1) const;
    const Xe_Variant* GetColumn(int row, const WCHAR* id, int p = -1) const;
    const Xe_Variant& GetColumnNN(int row, int column, int p = -1) const;
    const Xe_Variant& GetColumnNN(int row, const WCHAR* id, int p = -1) const;
    // Copies into out; out unchanged when nothing is found.
    int GetColumn(int row, int column, Xe_Variant& out, int p = -1) const;
    int GetColumn(int row, const WCHAR* id, Xe_Variant& out, int p = -1) const;
    // Whether the borrowing GetColumn reads position row as the copying form does
    // (null where that finds nothing), so that a reader may use the cell in place:
    // a plain dataset's row, or outside its rows. Pivot, live-linked, bound-view
    // and group datasets, and subtotal positions, answer 0.
    int LendsCellAt(int row) const {
        if (IsLinkedLive() || IsPivot() || IsLogical() || IsGroup()) return 0;
        return row < 0 || MapPosition(row) != -2;
    }
    const Xe_Variant* GetColumnNF(int storedRow, int column, int p = -1) const;
    const Xe_Variant* GetColumnNF(int storedRow, const WCHAR* id, int p = -1) const;
    const Xe_Variant& GetColumnNFNN(int storedRow, int column, int p = -1) const;
    const Xe_Variant& GetColumnNFNN(int storedRow, const WCHAR* id, int p = -1) const;
    // Copies the cell of a stored row; out unchanged when nothing is found (a view
    // gives null for a row or column out of range).
    void GetColumnNF(int storedRow, int column, Xe_Variant& out, int p = -1) const;
    void GetColumnNF(int storedRow, const WCHAR* id, Xe_Variant& out, int p = -1) const;
    // The cell the borrowing GetColumn and GetColumnNF hand out (null where they give
    // null), read without laying its row out as variants: a cell of a row stored by
    // kind comes as a copy in scratch; the address of the cell itself only where a
    // copy could differ (a list, an object or a reference) or costs nothing (a row
    // already laid out, a constant, a subtotal, a pivot's or a link's cell).
    const Xe_Variant* PeekColumn(int row, int column, Xe_Variant& scratch) const;
    const Xe_Variant* PeekColumnNF(int storedRow, int column, Xe_Variant& scratch) const;

    // ---- writing cells: 1 written (or nothing to change), 0 nothing written
    int SetColumn(int row, int column, const Xe_Variant* value, int p = -1);
    int SetColumn(int row, int column, LONG value, int p = -1);
    int SetColumn(int row, int column, double value, int p = -1);
    int SetColumn(int row, int column, const Xe_WString& value, int p = -1);
    int SetColumn(int row, int column, const WCHAR* text, int length, int p = -1);
    int SetColumn(int row, const WCHAR* id, const Xe_Variant* value, int p = -1);
    int SetColumn(int row, const WCHAR* id, LONG value, int p = -1);
    int SetColumn(int row, const WCHAR* id, double value, int p = -1);
    int SetColumn(int row, const WCHAR* id, const Xe_WString& value, int p = -1);
    int SetColumn(int row, const WCHAR* id, const WCHAR* text, int length, int p = -1);
    int SetColumnNF(int storedRow, int column, const Xe_Variant* value);
    int SetColumnNF(int storedRow, int column, LONG value);
    int SetColumnNF(int storedRow, int column, double value);
    int SetColumnNF(int storedRow, int column, const Xe_WString& value);
    int SetColumnNF(int storedRow, int column, const WCHAR* text, int length);
    int SetColumnNF(int storedRow, const WCHAR* id, const Xe_Variant* value);
    int SetColumnNF(int storedRow, const WCHAR* id, LONG value);
    int SetColumnNF(int storedRow, const WCHAR* id, double value);
    int SetColumnNF(int storedRow, const WCHAR* id, const Xe_WString& value);
    int SetColumnNF(int storedRow, const WCHAR* id, const WCHAR* text, int length);
    // The one place a cell is written: conversion to the column's type and change
    // tracking.
    int UpdateColumn(int storedRow, int column, const Xe_Variant* value);

    // ---- originals and deleted rows
    int GetOrgIdx(int rowViewPosition) const;
    int GetOrgIdxNF(int storedRow) const;
    const Xe_Variant* GetOrgColumn(int row, int column) const;
    const Xe_Variant* GetOrgColumn(int row, const WCHAR* id) const;
    const Xe_Variant& GetOrgColumnNN(int row, int column) const;
    const Xe_Variant& GetOrgColumnNN(int row, const WCHAR* id) const;
    const Xe_Variant* GetOrgColumnNF(int storedRow, int column) const;
    const Xe_Variant* GetOrgColumnNF(int storedRow, const WCHAR* id) const;
    const Xe_Variant& GetOrgColumnNFNN(int storedRow, int column) const;
    const Xe_Variant& GetOrgColumnNFNN(int storedRow, const WCHAR* id) const;
    const Xe_Variant* GetOrgBuffColumn(int i, int column) const;
    const Xe_Variant* GetOrgBuffColumn(int i, const WCHAR* id) const;
    const Xe_Variant& GetOrgBuffColumnNN(int i, int column) const;
    const Xe_Variant& GetOrgBuffColumnNN(int i, const WCHAR* id) const;
    int GetDelRowIdx(int n) const;
    const Xe_Variant* GetDelColumn(int n, int column) const;
    const Xe_Variant* GetDelColumn(int n, const WCHAR* id) const;
    const Xe_Variant& GetDelColumnNN(int n, int column) const;
    const Xe_Variant& GetDelColumnNN(int n, const WCHAR* id) const;

    // ---- row counts and types
    int GetRowCount() const;
    int GetRowCountNF() const;
    int GetOrgBuffCount() const;
    // For readers of other stream layouts: the record of a stored row (null when
    // none), an original added for a stored row (its row type, the two linked both
    // ways: the original's index, or -1), and an original by that index.
    Xe_Record* GetStoredRecord(int storedRow);
    int AddOrgRecord(int storedRow);
    Xe_Record* GetOrgRecord(int index);
    int GetDelRowCount() const;
    int GetUpdateRowCount() const;
    int GetRowType(int position) const;
    int GetRowTypeNF(int storedRow) const;
    int GetType(int position) const;
    int GetOrgBuffType(int i) const;
    int GetRowLevel(int position) const;
    int GetRowIndex(int position) const;
    int GetRowIdxNF(int storedRow) const;
    int SetRowType(int position, int type);
    int SetRowTypeNF(int storedRow, int type);
    void SetType(int position, int type) { SetRowType(position, type); }
    int IsUpdated() const;
    // Selection marks of the stored rows (views keep theirs with the views).
    int GetSelect(int position) const;
    void SetSelect(int position, int on);
    int ClearSelect();
    int GetInsertCount() const { return m_nInsertCount; }
    // A view clears its own marks only; a group dataset its records'.
    int LogicalSelect_Reset();

    // ---- sort: keys "id[:A|:D],..." (at most 64; backslash escapes); -1 when a key
    // is unknown (the others still sort), when none is known, or for a view.
    // Not stable: equal keys land where the partition steps put them.
    LONG Sort(const WCHAR* keys, int ascending, int nullsLast, int regroup);
    int _CompareRecord(const int* columns, int keyCount, int rowA, int rowB,
                       const int* directions, int nullsLast) const;
    LONG _qsort(const int* columns, int keyCount, int first, int last, const int* directions,
                int nullsLast);

    // ---- aggregates over view positions from..to-1 (subtotal rows skipped; a
    // null cell counts as 0). A sum takes its kind from the cell at from: an
    // integer there makes a 32-bit integer sum, anything else a decimal one.
    int GetCount(int from, int to) const;
    void GetSum(int column, int from, int to, Xe_Variant& out, int p = -1) const;
    void GetSum(const WCHAR* id, int from, int to, Xe_Variant& out, int p = -1) const;
    // acc is not cleared; on ties the earlier value stays.
    void GetMax(int column, int from, int to, Xe_Variant& acc, int p = -1) const;
    void GetMax(const WCHAR* id, int from, int to, Xe_Variant& acc, int p = -1) const;
    void GetMin(int column, int from, int to, Xe_Variant& acc, int p = -1) const;
    void GetMin(const WCHAR* id, int from, int to, Xe_Variant& acc, int p = -1) const;
    // Null cells count as rows.
    double GetAvg(int column, int from, int to, int p = -1) const;
    double GetAvg(const WCHAR* id, int from, int to, int p = -1) const;
    // The same over stored rows.
    void GetSumNF(int column, int from, int to, Xe_Variant& out, int p = -1) const;
    void GetSumNF(const WCHAR* id, int from, int to, Xe_Variant& out, int p = -1) const;
    double GetAvgNF(int column, int from, int to, int p = -1) const;
    double GetAvgNF(const WCHAR* id, int from, int to, int p = -1) const;
    void GetMaxNF(int column, int from, int to, Xe_Variant& acc, int p = -1) const;
    void GetMaxNF(const WCHAR* id, int from, int to, Xe_Variant& acc, int p = -1) const;
    void GetMinNF(int column, int from, int to, Xe_Variant& acc, int p = -1) const;
    void GetMinNF(const WCHAR* id, int from, int to, Xe_Variant& acc, int p = -1) const;

    // ---- lookups by a cell's text: a view position (NF: a stored row), -1 when
    // none. A text without storage finds the first null cell. The As forms take
    // "pre%" (prefix) or "%part%" (anywhere), both without regard to case.
    int LookupDataRow(const Xe_WString& columnId, const Xe_WString& text, int from, int to) const;
    int LookupDataRowAs(const Xe_WString& columnId, const Xe_WString& pattern, int from,
                        int to) const;
    int LookupDataRowNF(const Xe_WString& columnId, const Xe_WString& text, int from,
                        int to) const;
    int LookupDataRowNFAs(const Xe_WString& columnId, const Xe_WString& pattern, int from,
                          int to) const;
    // The value cell of the first stored row whose key cell reads as keyText.
    const Xe_Variant* LookupDataText(const Xe_WString& keyColumnId, const Xe_WString& keyText,
                                     const Xe_WString& valueColumnId) const;
    // out unchanged when nothing is found.
    void LookupDataText(const Xe_WString& keyColumnId, const Xe_WString& keyText,
                        const Xe_WString& valueColumnId, Xe_Variant& out) const;

    // ---- row operations
    int InsertRow(int position, int asInserted);
    int AppendRow(int asInserted);
    int AppendRowIndex(int entry);
    int ResetRecIndex();
    int ReverseRow();
    LONG DeleteRow(int position);
    int DeleteSelected();
    void DeleteAll();
    int MoveRow(int from, int to);
    int ExChangeRow(int a, int b);
    void ApplyChange();
    void Reset();
    void ClearAll();

    // ---- copy, append and merge
    int Assign(const Xe_Dataset* source);
    int AssignNF(const Xe_Dataset* source);
    int Copy(const Xe_Dataset* source, unsigned int = 0);
    int CopyF(const Xe_Dataset* source, unsigned int = 0);
    int Append(const Xe_Dataset* source, int matchById, int takeConstants);
    int AppendData(const Xe_DatasetList* list);
    int Merge(const Xe_Dataset* source);
    int Merge(const Xe_DatasetList* list, int mode);

    // ---- rows from a node list of an XML document (MSXML through COM). Live mode
    // (editable flag 0): each node is a row and every cell is read from the
    // document when asked; copy mode (editable flag 1): the nodes are copied into
    // ordinary rows once. The DOM's failures never escape: each member ends with
    // its failure value.
    // 0 when linked (or nothing to link); the HRESULT of a list that is no
    // IXMLDOMNodeList (the dataset is then left as it was).
    LONG SetXMLDomNodList(IDispatch* nodeList);
    void ReleaseXMLDomNodeList();
    // "xmlns:prefix=uri;..." or "prefix=uri;...": the prefixes MapValue paths use.
    void MakeNameSpaceList(const Xe_WString& text);
    const Xe_NamedStrList& GetNameSpaceList() const { return m_nsList; }
    // The kept selection of the rows (no reference added); null when not linked.
    IXMLDOMNodeList* GetXMLDomNodeList() const { return m_pNodeList; }
    // 0 found, -1 not.
    LONG GetAttributeNamedItem(IDispatch* node, const Xe_WString& name, Xe_Variant& out) const;
    // 0, -1 without a node.
    LONG GetNodeValue(IDispatch* node, const Xe_WString& step, const Xe_WString& attribute,
                      Xe_Variant& out) const;
    void SetEditableFlag(int on) { m_nEditable = on; }
    int GetEditableFlag() const { return m_nEditable; }
    int GetLinkMode() const { return m_nLinkMode; }
    int IsLinkedLive() const { return m_nEditable == 0 && m_nLinkMode == 1; }
    // The rows of a live-linked dataset for the three stream writers (mode
    // ignored: linked rows carry no row types, originals or deleted rows): "record"
    // elements appended to the dataset's element; CSV lines appended to the text;
    // second-layout records and the end mark appended to the buffer. The number
    // of node rows; the buffer's new length for the binary form.
    int SaveXmlDataByLink(Xe_DOMElement& dataset, int mode) const;
    int SaveCSVDataByLink(Xe_WString& out, int mode) const;
    int SaveData2ByLink(Xe_Buffer& out, int mode) const;
    // ==== key trees, group datasets and pivots ====
    // Key tree: one level per key entry, coarsest on top; each node keeps its
    // distinct values sorted through representative bound records, the leaves
    // number the combinations. A levels list holds the combination list at item 0
    // and the node lists of depths 0..K-1 after it.
    int _Fibonacci_Search(const Xe_KeyNode* node, int first, int end, int boundColumn,
                          int direction, const Xe_Variant* value) const;
    // The combination number, negative when absent; the outs tell where the search
    // stopped (unchanged without a root).
    int PivotIndex_FindByRec(const Xe_PtrList* depth0, const Xe_IntList& keys, int record,
                             int& depth, Xe_KeyNode*& node, int& position) const;
    int PivotIndex_InsertByRec(Xe_PtrList& levels, Xe_KeyNode* node, int position,
                               const Xe_IntList& keys, int record, int depth, int noInner,
                               int noLeaf);
    // At depth 0 node is the combination list.
    int PivotDepth_Reset(Xe_PtrList& levels, void* node, int depth);
    int PivotValue_Reset(Xe_PtrList& levels, Xe_IntList& combos);
    int PivotIndex_ClearAll(Xe_PtrList& levels, Xe_IntList& combos);
    int PivotTable_ClearAll();

    // Group datasets: one own row per key combination of the source rows, each
    // column summarised by its group summary kind; a count cell after the last
    // column; stored subtotal records (flag word 16) for the coarser levels.
    int RecalcGroupLoc();
    int GroupDepthReset();
    int GroupValueReset();
    int GroupTableReset();
    int CreateGroupRecord();
    int RemoveGroupRecord();
    int FindGroupBindRowPos(int record, int, int);
    // A pivot index of the source is the group dataset's own: it passes unchanged.
    int FindGroupBindColPos(int column, int = 0, int = 0) const { return column; }

    // Pivots: group keys make the pivot rows, pivot keys the pivot columns; a cell
    // keeps the last bound record with its keys.
    int SetPivotKeyStr(const Xe_WString& text);
    const Xe_WString& GetPivotKeyStr() const { return m_strPivotKey; }
    int ParsePivotKey();
    int RecalcPivot();
    int PivotTable_Reset();
    int PivotSubSum_Reset();
    int PivotLocSubSum_Reset();
    int PivotSubSum_Reset(Xe_PtrList& levels, Xe_IntList& rows, Xe_KeyNode* node, int& next,
                          int& detail, int& groupPosition, int depth);
    int GetPivotColType(int boundColumn) const;
    int GetPivotRowLevel(int pivotRow) const;
    int GetPivotColLevel(int) const { return 0; }
    int GetPivotTableRowCount() const;
    int GetPivotTableColCount() const;
    int GetPivotRowPos(int pivotRow, int pivotColumn, int ignoreLocal) const;
    int GetRealPivotRowPos(int pivotRow, int pivotColumn) const;
    int GetRealPivotRowPosNF(int pivotRow, int pivotColumn) const;
    int SetPivotRowPos(int record, int pivotRow, int pivotColumn);
    int SetPivotRowKey(int record, int pivotRow, int pivotColumn);
    int GetPivotRowIndex(int record, int& pivotRow, int& pivotColumn);
    int FindPivotBindRowPos(int record, int, int) { return record; }
    int FindPivotBindColPos(int column, int, int) { return column; }
    // (value column, pivot row or column, mode, from, to, useLocal): "Col" runs
    // along a pivot row, "Row" down a pivot column.
    int GetPivotColCount(int v, int row, int mode, int from, int to, int useLocal) const;
    int GetPivotRowCount(int v, int column, int mode, int from, int to, int useLocal) const;
    double GetPivotColSum(int v, int row, int mode, int from, int to, int useLocal) const;
    double GetPivotRowSum(int v, int column, int mode, int from, int to, int useLocal) const;
    double GetPivotColAvg(int v, int row, int mode, int from, int to, int useLocal) const;
    double GetPivotRowAvg(int v, int column, int mode, int from, int to, int useLocal) const;
    double GetPivotColMin(int v, int row, int mode, int from, int to, int useLocal) const;
    double GetPivotRowMin(int v, int column, int mode, int from, int to, int useLocal) const;
    double GetPivotColMax(int v, int row, int mode, int from, int to, int useLocal) const;
    double GetPivotRowMax(int v, int column, int mode, int from, int to, int useLocal) const;
    // Value forms: out is not cleared; ties keep the first value.
    void GetPivotColMin(Xe_Variant& out, int v, int row, int mode, int from, int to,
                        int useLocal) const;
    void GetPivotRowMin(Xe_Variant& out, int v, int column, int mode, int from, int to,
                        int useLocal) const;
    void GetPivotColMax(Xe_Variant& out, int v, int row, int mode, int from, int to,
                        int useLocal) const;
    void GetPivotRowMax(Xe_Variant& out, int v, int column, int mode, int from, int to,
                        int useLocal) const;
    // Totals over every detail pivot row.
    int GetCountNN(int v, int useLocal) const;
    void GetSumNN(int v, int useLocal, Xe_Variant& out) const;
    double GetAvgNN(int v, int useLocal) const;
    void GetMinNN(int v, int useLocal, Xe_Variant& out) const;
    void GetMaxNN(int v, int useLocal, Xe_Variant& out) const;
    // ==== end of key trees, group datasets and pivots ====
    // ---- binary stream blocks (the first layout below version 4000). Writers
    // append and give the buffer's new length, or a negative value: -1 for a view,
    // XE_BINSTREAM_ORGINDEX when an original index does not fit its 16-bit field.
    // Readers give the offset they reached or a negative value.
    int Save(Xe_Buffer& buffer, int mode, unsigned int codePage, int version) const;
    int Save2(Xe_Buffer& buffer, int mode, int version) const;
    int SaveNext(Xe_Buffer& buffer, unsigned int codePage, int start, int count) const;
    int SaveNext2(Xe_Buffer& buffer, int start, int count, int withHead, int withEnd,
                  unsigned int version, int = 0) const;
    int Load(const Xe_Buffer& buffer, int offset);
    int LoadDataBin(const Xe_Buffer& buffer, int clear);
    int LoadHead2(const Xe_Buffer& buffer, int offset, int sortedReading);
    int LoadHead2(const Xe_Buffer& buffer, int offset) { return LoadHead2(buffer, offset, 0); }
    int LoadData2(const Xe_Buffer& buffer, int offset, int& count, int& done);
    int LoadNext(const Xe_Buffer& buffer, int offset, int& count);
    int LoadNext2(const Xe_Buffer& buffer, int offset, int& count, int& done);

    // ---- CSV text (8-bit in a code page; see Xe_DataStream.h for the stream)
    int SaveCSV(Xe_Buffer& out, int withCharset, int mode, unsigned int codePage) const;
    int SaveCSVHead(Xe_WString& text) const;
    int SaveCSVData(Xe_WString& text, int mode) const;
    // The deleted rows and the closing empty line; their count.
    int SaveCSVDeleteData(Xe_WString& text) const;
    int LoadCSV(const Xe_Buffer& in, int clear);
    int LoadCSV(const Xe_WString& text, int position, unsigned int, int clear);
    int LoadCSVHead(const Xe_WString& text, int position);
    int LoadCSVData(const Xe_WString& text, int position, int& end);
    int LoadCSVNext(const Xe_WString& text, int position, int& added, int& end);

    // ---- XML "dataset" elements
    int SaveDataXml2(Xe_DOMElement& target, int withDeclaration, int mode, int lcid) const;
    int SaveDataXml2(Xe_Buffer& out, int pretty, int withDeclaration, int mode,
                     unsigned int codePage, int lcid) const;
    int SaveDataXml(Xe_DOMElement& target, int withDeclaration, int mode) const {
        return SaveDataXml2(target, withDeclaration, mode, -1);
    }
    int SaveDataXml(Xe_Buffer& out, int pretty, int withDeclaration, int mode,
                    unsigned int codePage) const {
        return SaveDataXml2(out, pretty, withDeclaration, mode, codePage, -1);
    }
    int LoadDataXml2(const Xe_DOMElement& element, int clear, int lcid);
    int LoadDataXml2(const Xe_Buffer& in, int clear, int lcid);
    int LoadDataXml2(const Xe_WString& text, int clear, int lcid);
    int LoadDataXml(const Xe_DOMElement& element, int clear) { return LoadDataXml2(element, clear, -1); }
    int LoadDataXml(const Xe_Buffer& in, int clear) { return LoadDataXml2(in, clear, -1); }
    int LoadDataXml(const Xe_WString& text, int clear) { return LoadDataXml2(text, clear, -1); }
    static int GetXmlTypeValue(const Xe_NamedStrList* attributes);

    static void InitWithMemory(Xe_Dataset* p);
    static void FreeWithMemory(Xe_Dataset* p);

    // The locale with which the streaming XML reader converts decimal texts.
    int m_nNumberLCID = -1;

    // The id comes first: dataset lists take a bare id as the lookup key.
    Xe_WString m_strId;

    static Xe_Dataset _XeNullDataset;
    static Xe_DatasetHandler _XeDatasetHandler;

protected:
    int SaveHead(Xe_Buffer& buffer, unsigned int codePage, int version) const;
    int SaveData(Xe_Buffer& buffer, unsigned int codePage, int mode) const;
    int SaveDeleteData(Xe_Buffer& buffer, unsigned int codePage) const;
    int SaveHead2(Xe_Buffer& buffer, int version) const;
    int SaveData2(Xe_Buffer& buffer, int mode) const;
    int SaveDeleteData2(Xe_Buffer& buffer) const;
    int LoadHead(const Xe_Buffer& buffer, int offset);
    int LoadData(const Xe_Buffer& buffer, int offset, int& count);

private:
    friend struct Xe_DatasetTestAccess;
    // ---- linked rows (node rows, node index, cells read from the document)
    int GetRowCountByLink() const;
    int GetRowCountNFByLink() const;
    int GetRowTypeByLink(int position) const;
    int GetRowTypeNFByLink(int node) const;
    int GetRowIdxByLink(int n) const;
    void GetColumnByLink(int row, int column, Xe_Variant& out) const;
    void GetColumnNFByLink(int node, int column, Xe_Variant& out) const;
    const Xe_Variant& GetColumnNNByLink(int, int) const { return Xe_Variant::_XeNullVariant; }
    int GetColIndexByLink(const WCHAR* name) const;
    int SetColumnByLink(int node, int child, const Xe_Variant* value);
    int InsertRowByLink(int position, int ignored);
    int AppendRowByLink(int ignored);
    LONG DeleteRowByLink(int position);
    int ExChangeRowByLink(int a, int b);
    int MoveRowByLink(int from, int to);
    int ClearGroupByLink();
    int RecalcGroupByLink();
    int MakeColumns();
    void MakeDomNodeList();
    int MakeRecords(int byName);
    int MakeRowByMapValue();
    int MakeRowByNoMapValue();
    void GetParentNode(IXMLDOMNode*& node, const Xe_WString& step) const;
    // 0 when the path was read (out unchanged when it found nothing), -1 when not.
    int GetColumnByMapValue(IXMLDOMNode* node, int column, Xe_Variant& out) const;
    void GetColumnByNoMapValue(IXMLDOMNode* node, int column, Xe_Variant& out) const;
    void SetXMLDSFlag(int mode) { m_nLinkMode = mode; }
    // A copy that takes the link mode takes the linked rows too (same nodes).
    void CopyLinkFrom(const Xe_Dataset* source);
    // A cell of a node row (no views), and of a subtotal entry of the node index.
    void ReadNodeCell(int node, int column, Xe_Variant& out) const;
    void ReadSubtotalCell(int position, int entry, int column, Xe_Variant& out) const;
    // The element made by InsertRowByLink and AppendRowByLink (a new reference).
    IXMLDOMNode* NewRowElement(IXMLDOMNode* model) const;

    // Rows of a binary piece: the view indexes dropped, the grouping redone.
    void AfterPiece();
    int LoadBlock(const Xe_Buffer& buffer, int offset);
    // The 16-bit original indexes the change-carrying modes would write all fit.
    int OrgIndexesFit(int mode, int firstLayout) const;
    // The deleted rows a writer puts out: the original buffer's, or the row list's
    // when tracking is off and the buffer has none.
    void CollectDeleted(Xe_PtrList& out) const;
    // The "dataset" element of the XML stream written straight out, as the tree
    // SaveDataXml2 builds would be written; -1 for a dataset that holds no rows.
    int SaveDataXmlTo(Xe_XmlOut& out, int mode, int lcid) const;
    friend int XeXmlStreamSave2(const Xe_VariableList&, Xe_DatasetList&, Xe_Buffer&, unsigned int,
                                const WCHAR*, int, int);
    // Reads the XML stream's datasets as the tokenizer delivers them.
    friend class Xe_XmlStreamReader;
    // The dataset whose lists a read goes to: this one, or the bound dataset of a
    // view (null for a view without one).
    const Xe_Dataset* Src() const;
    Xe_Dataset* Src();
    // A view position mapped to a stored index: >= 0 the row; -1 outside the active
    // index; -2 a subtotal entry.
    int MapPosition(int position) const;
    // A view position of any dataset mapped to the record it shows (a view: a bound
    // record): >= 0 the record; -1 no row; -2 a subtotal row.
    int ViewRecord(int position) const;
    void GetExtreme(int column, int from, int to, Xe_Variant& acc, short op) const;
    void GetExtremeNF(int column, int from, int to, Xe_Variant& acc, short op) const;
    // A bound view's position mapped to its row view pair: >= 0 the pair; -1 none;
    // -2 a subtotal row.
    int ViewPair(int position) const;
    int IsBoundView() const { return IsLogical() && !IsGroup() && !IsPivot(); }
    template <class Read>
    void SumCells(int column, int from, int to, Xe_Variant& out, Read read) const;
    int LookupRows(const Xe_WString& columnId, const Xe_WString& text, int from, int to,
                   int stored, int pattern) const;
    // The cell of a stored row (a view reads its bound dataset's rows). Inline: every
    // cell read and every filter pass reads the record list here.
    const Xe_Variant* StoredCell(int storedRow, int column) const {
        const Xe_Dataset* s = !IsLogical() || IsGroup() ? this : m_pBindDataset;
        if (!s) return nullptr;
        const Xe_Record* r = s->m_recList.GetItem(storedRow);
        return r ? r->GetItem(column) : nullptr;
    }
    // The record of a stored row, read the same way: its typed readers (Code, Integer,
    // Str, Get, Read...) leave the row laid out by kind, where a cell's address lays
    // it out as variants.
    const Xe_Record* StoredRecord(int storedRow) const {
        const Xe_Dataset* s = !IsLogical() || IsGroup() ? this : m_pBindDataset;
        return s ? s->m_recList.GetItem(storedRow) : nullptr;
    }
    // The cell of a stored row copied into out, as assigning StoredCell's variant
    // would; a row or cell that is not there clears out. 1 when the cell is there.
    int StoredValue(int storedRow, int column, Xe_Variant& out) const;
    // A view's position mapped, as its cell reads map it, to the bound record:
    // >= 0 the record; -1 none; -2 a subtotal row. position >= 0.
    int ViewCellRecord(int position) const;
    // The stored record a cell read at row finds (>= 0), else -1 or -2 with fixed the
    // cell that answers instead (a pivot, constant or subtotal cell; null for none).
    int CellRecordAt(int row, int column, int p, const Xe_Variant*& fixed) const;
    // Cell column of record as PeekColumn reads it.
    static const Xe_Variant* PeekRecordCell(const Xe_Record* record, int column, Xe_Variant& scratch);
    const Xe_Variant* ConstCell(int k) const;
    int InsertNullColumn(int index);
    void DropViews();
    void Regroup() { RecalcGroup(); }

    // The two indexes; reading either first takes pending hides out of it.
    Xe_IntList& RowIdx() const {
        if (m_nRowHideLow >= 0) FlushHides();
        return m_rowView;
    }
    // Row view hides move the local entries too.
    Xe_IntList& LocIdx() const {
        if (m_nLocHideLow >= 0 || m_nRowHideLow >= 0) FlushHides();
        return m_locView;
    }
    // The index to read one entry from: positions below every pending hide read the
    // same before the hides are taken out, so they skip that pass.
    const Xe_IntList& RowAt(int position) const {
        return position >= 0 && position < m_nRowHideLow ? m_rowView : RowIdx();
    }
    const Xe_IntList& LocAt(int position) const {
        return m_nRowHideLow < 0 && position >= 0 && position < m_nLocHideLow ? m_locView : LocIdx();
    }
    void FlushHides() const;
    // Parses a group or pivot key text into keys; the number of refused keys.
    int ParseKeyList(const Xe_WString& text, Xe_IntList& keys, const Xe_IntList& other,
                     int normalOnly) const;
    void DropHides() const;
    // Hides entry (pair, for a bound view's row view) `position`; positions below
    // every pending hide are unchanged by it.
    void HideRowEntry(int position);
    void HideLocEntry(int position);
    int RowEntryCount() const;
    int LocalEntry(int position) const;
    // The record (of the bound dataset for a view) behind a row view position; -1
    // none, -2 a subtotal entry.
    int RowViewRecord(int position) const;
    int TextFilterParts(const WCHAR* text, int& column, Xe_WString& value) const;
    bool TextMatches(int record, int column, const Xe_WString& value) const;
    void MarkFiltered(int record, int on);

    // Subtotal rows: the entry at a view position of the working index (the local
    // index when active); false for a detail row.
    bool SubSumRange(int position, int& level, int& named, int& from, int& to) const;
    const Xe_Variant* SubSumCell(int position, int column) const;
    int SubSumValue(int position, int column, Xe_Variant& out) const;
    // A group dataset's stored subtotal records go before the walk and are made
    // after it; nothing to do for any other dataset.
    void DropGroupRecords() { RemoveGroupRecord(); }
    void MakeGroupRecords() { CreateGroupRecord(); }

    // Bound views kept in step with row operations of this dataset.
    void AttachView(Xe_Dataset* view);
    void DetachView(Xe_Dataset* view);
    // map[old record] = new record or -1; added: new records the views show.
    void ViewsRenumber(const int* map, int count, const int* added, int addedCount);
    void RenumberIndex(const int* map, int count, const int* added, int addedCount,
                       int showAdded);
    int SwapRowViewEntry(int from, int to);
    // After every stored row was given a new place (map[old] = new), each index
    // shows the same rows in stored order; subtotal entries are made again.
    void ReorderViews(const int* map, int count);
    void ReorderIndex(const int* map, int count);
    void DeleteAllRows();
    int AppendStored(const Xe_Record* record);
    // A new record of count null values and row type `type` at index of list (at or
    // past the end: appended), record and cells taken from the row arena; the
    // index, or -1.
    int PlaceNewRecord(Xe_RecList& list, int index, int count, int type);
    int ReplaceFrom(const Xe_Dataset* source, int mode);
    void NormaliseAppended(int from);

    unsigned int m_nCodePage;
    Xe_VariableList m_constList;
    Xe_ColList m_colList;
    Xe_RecList m_recList;
    Xe_RecList m_orgList;
    // Records and their cells made by this dataset, side by side in chunks.
    Xe_SlabArena m_rowArena;
    int m_nUpdate;
    int m_nInsertCount;

    int m_nLogicalType;
    int m_bPivot;
    int m_bGroup;
    Xe_Dataset* m_pBindDataset; // not owned

    mutable Xe_IntList m_rowView;
    int m_bRowIndex;
    mutable Xe_IntList m_locView;
    int m_bLocIndex;
    // Hidden positions not yet taken out (descending), and the lowest of them; -1
    // when none. A filter pass adds one per row: a plain vector keeps that cheap.
    mutable std::vector<int> m_rowHides;
    mutable int m_nRowHideLow;
    mutable std::vector<int> m_locHides;
    mutable int m_nLocHideLow;
    Xe_PtrList m_views; // bound views, not owned
    int* m_pSortTrack = nullptr; // during a sort: the original index at each place
    int m_nReverseSubSum;
    int m_nSingleGroupLevel;
    Xe_WString m_strFilter;
    Xe_WString m_strFilter2;
    Xe_WString m_strGroupKey;
    Xe_IntList m_groupKeys;
    Xe_WString m_strPivotKey;
    Xe_IntList m_pivotKeys;
    int m_nAutoRecalc;
    int m_nRecalcSwitch = 0;
    int m_nKeepLayout = 0;
    int m_nEditable;
    int m_nLinkMode;
    IXMLDOMNodeList* m_pNodeList; // one COM reference
    Xe_DomNodeList m_domNodes;
    Xe_IntList m_nodeIndex;
    Xe_NamedStrList m_nsList;

    // ==== key trees, group datasets and pivots ====
    // A key entry's column as read from the bound rows.
    int KeyColumn(int entry) const;
    // The key cell of a bound record, a cell stored by kind read into scratch (as
    // PeekColumn reads it), so that building the trees lays no bound row out.
    const Xe_Variant* KeyCell(int record, int boundColumn, Xe_Variant& scratch) const;
    Xe_KeyNode* NewKeyNode();
    void FreeViewTrees();
    void GroupSubtotalValue(int position, int column, Xe_Variant& out) const;
    int GroupRangeSingleKey(int from, int to, int level, int column) const;
    // Pivot view positions (local ones when asked and active): the table row of a
    // detail row, -1 otherwise; a subtotal row's level and its detail range.
    int PivotPositions(int useLocal) const;
    int PivotTableRow(int position, int useLocal) const;
    int PivotSubtotal(int position, int useLocal, int& from, int& to) const;
    int PivotCellRecord(int tableRow, int tableColumn) const;
    template <class Visit>
    void PivotAlongRow(int row, int from, int to, int useLocal, Visit visit) const;
    template <class Visit>
    void PivotDownColumn(int column, int from, int to, int useLocal, Visit visit) const;
    // Value column v of a bound record, read as PeekColumnNF reads it.
    const Xe_Variant* PivotValue(int record, int v, Xe_Variant& scratch) const;
    const Xe_Variant* PivotCell(int row, int column, int p) const;
    int PivotCellValue(int row, int column, Xe_Variant& out, int p) const;
    const Xe_Variant* PivotCellNF(int row, int column, int p) const;
    int PivotRowType(int position) const;
    // The local index over every pivot row, subtotal rows as placeholders.
    void PivotLocIndex();
    // The selection slot (table row) of a pivot view position; -1 none.
    int PivotSelectSlot(int position) const;

    Xe_PtrList m_rowLevels;  // row tree over the group keys
    Xe_PtrList m_colLevels;  // column tree over the pivot keys
    Xe_IntList m_rowCombos;  // row combinations; a pivot's pivot row list
    Xe_IntList m_colCombos;  // column combinations; a pivot's pivot column list
    Xe_PtrList m_pivotTable; // one Xe_IntList of row view positions per table row
    Xe_IntList m_assignList; // (row combination, column combination) per bound row taken
    Xe_IntList m_assignRows; // the row view position of each of those rows
    Xe_IntList m_colRoles;   // per bound column: 0 value, 1 group key, 2 pivot key
    int m_bDepthValid = 1;
    int m_bValueValid = 1;
    int m_bTableValid = 1;
    // Frees the trees and the cell table with the dataset; never copied.
    struct TreeOwner {
        explicit TreeOwner(Xe_Dataset* d) : owner(d) {}
        TreeOwner(const TreeOwner&) = delete;
        TreeOwner& operator=(const TreeOwner&) = delete;
        ~TreeOwner() { owner->FreeViewTrees(); }
        Xe_Dataset* owner;
    };
    TreeOwner m_treeOwner{this};
    // ==== end of key trees, group datasets and pivots ====
};

class XE_CLASS_API Xe_DatasetList {
public:
    Xe_DatasetList() : m_list(&Xe_Dataset::_XeDatasetHandler, 1) {}
    explicit Xe_DatasetList(int sorted) : m_list(&Xe_Dataset::_XeDatasetHandler, sorted ? 1 : 0) {}
    Xe_DatasetList(const Xe_DatasetList& other) = default;
    Xe_DatasetList& operator=(const Xe_DatasetList& other);
    ~Xe_DatasetList() = default;

    int Count() const { return m_list.Count(); }
    void Clear() { m_list.Clear(); }
    int FindId(const WCHAR* id) const;
    const Xe_Dataset* GetItem(const WCHAR* id) const { return GetItem(FindId(id)); }
    const Xe_Dataset* GetItem(int index) const {
        return static_cast<const Xe_Dataset*>(m_list.GetItem(index));
    }
    const Xe_Dataset* GetItemNN(int index) const;
    const Xe_Dataset& operator[](int index) const { return *GetItemNN(index); }
    Xe_Dataset* GetSafeItem(const WCHAR* id, int create);
    Xe_Dataset* GetSafeItem(int index, int create);
    int AddDataset(const WCHAR* id, const Xe_Dataset* dataset);
    int AddDataset(const Xe_WString& id, const Xe_Dataset* dataset) {
        return AddDataset((const WCHAR*)id, dataset);
    }
    LONG DeleteDataset(const WCHAR* id);
    int Append(const Xe_DatasetList* other);

private:
    Xe_ObjList m_list;
};
