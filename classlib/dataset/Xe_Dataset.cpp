/*
 * Holds a table of records with its columns and constants, reads and writes cells by position, and
 * keeps the original of each row changed while updates are tracked. A position passes through the
 * location index, then the row index, to reach a stored row in m_recList; the NF methods take the
 * stored row itself. A view has no rows of its own and works through Src() on the dataset it is
 * bound to, which can be absent. The overloads resolve ids and wrap values, then lead to one core
 * method, and cell writes end in UpdateColumn, which alone maintains m_orgList here.
 */
#include "XeClassLib/Xe_Dataset.h"

#include <new>

#include "XeBaseLib/Xe_CodePage.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

// 0 stands for the locale's code page. 1200, which is UTF-16, is replaced by 65001, UTF-8.
unsigned NormalCodePage(unsigned codePage) {
    if (codePage == 0) return XeGetLocaleCP();
    if (codePage == 1200) return 65001;
    return codePage;
}

// The variant type that a column type's cells hold.
unsigned short VariantTypeOf(int columnType) {
    switch (columnType) {
    case XE_COL_INT: return XE_VAR_INTEGER;
    case XE_COL_DECIMAL: return XE_VAR_DECIMAL;
    case XE_COL_CURRENCY: return XE_VAR_CURRENCY;
    case XE_COL_DATE: return XE_VAR_DATE;
    case XE_COL_BLOB: return XE_VAR_BLOB;
    default: return XE_VAR_STRING;
    }
}

// An index entry packs a level into its top 8 bits and a row number into the low 24: 0x02000005 is
// level 2 with 5 below. Level 0 names an ordinary row, a higher level a subtotal line. All low
// bits set names no row.
constexpr int kLowBits = 0xFFFFFF;

int LevelOf(int entry) {
    // The unsigned cast keeps a set top bit from being spread as a sign: 0x80000000 gives 128, not
    // -128.
    return (int)((unsigned)entry >> 24);
}

// Whether a saved original's cell matches a new value, by the original's type. Cells
// come through Xe_CellRow::Read: a missing cell reads as null, and no row is laid out
// as variants for the comparison.
bool OriginalMatches(const Xe_Variant& org, const Xe_Variant& value) {
    // The original's type decides how both sides are converted. A blob never matches, so writing
    // to a blob cell does not bring a row back to its original. Types without a case, currency
    // among them, are compared as text.
    switch (org.vt) {
    case XE_VAR_NULL: return value.vt == XE_VAR_NULL;
    case XE_VAR_INTEGER: return value.ToInteger() == org.ToInteger();
    case XE_VAR_DECIMAL: return value.ToDouble() == org.ToDouble();
    case XE_VAR_DATE: return value.vt != XE_VAR_NULL && value.ToDateTime() == org.ToDateTime();
    case XE_VAR_BLOB: return false;
    default:
        return value.vt != XE_VAR_NULL && xe_strcmp2W(value.ToString(), org.ToString()) == 0;
    }
}

// Two nulls are equal and a null differs from any value; the comparison operator is reached only
// when both sides hold something.
bool CellsEqual(const Xe_Variant& a, const Xe_Variant& b) {
    const bool na = a.vt == XE_VAR_NULL, nb = b.vt == XE_VAR_NULL;
    if (na || nb) return na && nb;
    return (a == b) != 0;
}

} // namespace

// ---------------------------------------------------------------- handler

Xe_DatasetHandler::Xe_DatasetHandler() : Xe_ItemHandler("Xe_Dataset", 32) {}

void Xe_DatasetHandler::_AssignItem(void* target, const void* source) {
    if (target && source && target != source)
        static_cast<Xe_Dataset*>(target)->AssignNF(static_cast<const Xe_Dataset*>(source));
}

// Only the ids are compared, so two datasets with the same id count as equal whatever rows they
// hold.
int Xe_DatasetHandler::_CompareItem(const void* a, const void* b) {
    return xe_stricmp2W(static_cast<const Xe_Dataset*>(a)->m_strId,
                        static_cast<const Xe_Dataset*>(b)->m_strId);
}

// ---------------------------------------------------------------- construction

Xe_Dataset::Xe_Dataset() : Xe_Dataset(0u, 1) {}

// The other constructors lead here, so a new field needs its start value only in this list.
// Whether the columns are sorted is settled at this point, before any are added.
Xe_Dataset::Xe_Dataset(unsigned int codePage, int sortColumns)
    : m_nCodePage(NormalCodePage(codePage)), m_constList(1), m_colList(sortColumns ? 1 : 0),
      m_nUpdate(0), m_nInsertCount(0), m_nLogicalType(0), m_bPivot(0), m_bGroup(0),
      m_pBindDataset(nullptr), m_bRowIndex(0), m_bLocIndex(0), m_nRowHideLow(-1),
      m_nLocHideLow(-1), m_nReverseSubSum(0), m_nSingleGroupLevel(0), m_nAutoRecalc(1),
      m_nEditable(0), m_nLinkMode(0), m_pNodeList(nullptr) {}

Xe_Dataset::Xe_Dataset(const Xe_WString& id, unsigned int codePage) : Xe_Dataset(codePage, 1) {
    m_strId = id;
}

Xe_Dataset::Xe_Dataset(const WCHAR* id, unsigned int codePage) : Xe_Dataset(codePage, 1) {
    m_strId = id;
}

// The sorting mode goes to the constructor because the column list must have it before Assign
// fills it.
Xe_Dataset::Xe_Dataset(const Xe_Dataset& other) : Xe_Dataset(0u, other.m_colList.IsSorted()) {
    m_nNumberLCID = other.m_nNumberLCID;
    Assign(&other);
}

Xe_Dataset& Xe_Dataset::operator=(const Xe_Dataset& other) {
    if (this != &other) Assign(&other);
    return *this;
}

Xe_Dataset::~Xe_Dataset() {
    // Views left bound to this dataset become unbound rather than dangle.
    while (m_views.Count() > 0) {
        auto* view = static_cast<Xe_Dataset*>(m_views.Items(m_views.Count() - 1));
        // Taken off the list before the view is unbound, so each pass shortens the list whatever
        // the unbinding does.
        m_views.Delete(m_views.Count() - 1, 1);
        if (view && view->m_pBindDataset == this) {
            view->DropViews();
            view->SetBindDataSet(nullptr);
        }
    }
    // The other direction: a dataset that is itself a view leaves its source's list, which would
    // otherwise keep a pointer to a destroyed object.
    if (m_pBindDataset) m_pBindDataset->DetachView(this);
    ReleaseXMLDomNodeList();
}

// Builds a dataset in storage the caller supplies, which must be large enough, aligned and hold no
// live object.
void Xe_Dataset::InitWithMemory(Xe_Dataset* p) {
    if (p) new (p) Xe_Dataset();
}

// Runs the destructor only; the storage stays with its owner.
void Xe_Dataset::FreeWithMemory(Xe_Dataset* p) {
    if (p) p->~Xe_Dataset();
}

// A change of code page empties the dataset first, so set it before loading. 0 and the current
// page are ignored and leave the contents alone.
void Xe_Dataset::SetCurrentCodePage(unsigned int codePage) {
    if (codePage == 0 || codePage == m_nCodePage) return;
    ClearAll();
    m_nCodePage = NormalCodePage(codePage);
}

// Nonzero makes UpdateColumn keep originals. The previous setting is returned so that a caller can
// switch tracking off for a while and restore it.
int Xe_Dataset::SetUpdate(int on) {
    const int previous = m_nUpdate;
    m_nUpdate = on;
    return previous;
}

// The two flags are derived from the type and must change together with it.
int Xe_Dataset::SetLogicalType(int type) {
    m_nLogicalType = type;
    m_bPivot = type == XE_DSTYPE_PIVOT;
    m_bGroup = type == XE_DSTYPE_GROUP;
    return 0;
}

// A group is logical but has rows and columns of its own, so it answers for itself. Any other
// logical dataset yields its source, null when unbound, and callers must test for that.
const Xe_Dataset* Xe_Dataset::Src() const {
    if (!IsLogical() || IsGroup()) return this;
    return m_pBindDataset;
}

Xe_Dataset* Xe_Dataset::Src() {
    if (!IsLogical() || IsGroup()) return this;
    return m_pBindDataset;
}

// Returns the stored row, -1 when the position shows none, or -2 when it is a subtotal line. The
// number found in the location index is the position looked up in the row index: if entry 4 of the
// first holds 2 and entry 2 of the second holds 7, position 4 gives row 7.
int Xe_Dataset::MapPosition(int position) const {
    if (m_bLocIndex) {
        const Xe_IntList& loc = LocAt(position);
        if (position < 0 || position >= loc.Count()) return -1;
        const int e = loc.Items(position);
        if (LevelOf(e) > 0) return -2;
        position = e & kLowBits;
    }
    if (m_bRowIndex) {
        const Xe_IntList& rows = RowAt(position);
        if (position < 0 || position >= rows.Count()) return -1;
        const int e = rows.Items(position);
        if (LevelOf(e) > 0) return -2;
        // An entry whose low bits are all set names no row.
        if ((e & kLowBits) == kLowBits) return -1;
        return e & kLowBits;
    }
    // Without indexes the position is the stored row. No upper bound is checked here, so that is
    // left to the record lookup.
    return position < 0 ? -1 : position;
}

// Yields the shared null record for a pivot, an unbound view, a subtotal line or a position
// outside the index, so callers get a valid reference in those cases.
const Xe_Record& Xe_Dataset::operator[](int position) const {
    const Xe_Dataset* src = Src();
    if (!src || IsPivot()) return Xe_Record::_XeNullRecord;
    int stored = position;
    if (IsLogical() && !IsGroup()) {
        // A view's own index holds pairs over the bound rows.
        if (m_bRowIndex) {
            if (position < 0 || position >= RowIdx().Count2()) return Xe_Record::_XeNullRecord;
            const int e = RowIdx().GetItem2(position, 0);
            if (LevelOf(e) > 0) return Xe_Record::_XeNullRecord;
            stored = e & kLowBits;
        }
    } else {
        stored = MapPosition(position);
    }
    if (stored < 0) return Xe_Record::_XeNullRecord;
    return *src->m_recList.GetItemNN(stored);
}

// ---------------------------------------------------------------- columns

int Xe_Dataset::GetColCount() const {
    const Xe_Dataset* s = Src();
    return s ? s->m_colList.Count() + s->m_constList.Count() : -1;
}

int Xe_Dataset::GetNormalCount() const {
    const Xe_Dataset* s = Src();
    return s ? s->m_colList.Count() : -1;
}

int Xe_Dataset::GetConstCount() const {
    const Xe_Dataset* s = Src();
    return s ? s->m_constList.Count() : -1;
}

// Ordinary columns are searched first and win over a constant of the same id. Constant 1 behind 5
// columns gives 6; -1 means the id is unknown.
int Xe_Dataset::GetColIndex(const WCHAR* id) const {
    const Xe_Dataset* s = Src();
    if (!s || !id) return -1;
    const int i = s->m_colList.FindId(id);
    if (i >= 0) return i;
    const int k = s->m_constList.FindId(id);
    return k < 0 ? -1 : s->m_colList.Count() + k;
}

// Both values are 0 for an unbound view.
void Xe_Dataset::GetColumnStamp(ULONGLONG& columns, unsigned int& constants) const {
    const Xe_Dataset* s = Src();
    columns = s ? s->m_colList.GetStamp() : 0;
    constants = s ? s->m_constList.GetGeneration() : 0;
}

const Xe_WString& Xe_Dataset::GetColID(int index) const {
    const Xe_Dataset* s = Src();
    if (!s || index < 0) return Xe_WString::_XeNullString;
    const int n = s->m_colList.Count();
    if (index < n) return s->m_colList.GetItemNN(index)->m_strId;
    return s->m_constList.Id(index - n);
}

const Xe_WString& Xe_Dataset::GetConstColID(int k) const {
    const Xe_Dataset* s = Src();
    return s ? s->m_constList.Id(k) : Xe_WString::_XeNullString;
}

// Turns the order in which columns were added into their index in the list, which can differ when
// the list is sorted. Constants stand behind the columns in both counts, so their position is
// returned unchanged.
int Xe_Dataset::GetColIdxByOrder(int position) const {
    const Xe_Dataset* s = Src();
    if (!s || position < 0) return -1;
    const int n = s->m_colList.Count();
    if (position < n) return s->m_colList.GetIndexByOrgIdx(position);
    return position < n + s->m_constList.Count() ? position : -1;
}

const Xe_ColInfo* Xe_Dataset::GetColInfo(int index) const {
    const Xe_Dataset* s = Src();
    return s ? s->m_colList.GetItem(index) : nullptr;
}

// Through a view this hands out a column of the bound dataset, so changes to it affect that
// dataset and its other views.
Xe_ColInfo* Xe_Dataset::GetSafeColInfo(int index) {
    Xe_Dataset* s = Src();
    return s ? s->m_colList.GetSafeItem(index) : nullptr;
}

// Rows and saved originals must both get the new cell at the same place, or the column numbers
// would stop matching one of them.
int Xe_Dataset::InsertNullColumn(int index) {
    m_recList.InsertColumn(index);
    m_orgList.InsertColumn(index);
    return index;
}

// Returns the index at which the column went in, 0 when the id is already taken, or -1 on failure.
// For a view the column is added to the bound dataset.
int Xe_Dataset::AddColumn(const Xe_ColInfo* description) {
    Xe_Dataset* s = Src();
    if (!s || !description) return -1;
    if (s->GetColIndex(description->m_strId) >= 0) return 0;
    Xe_ColInfo info(*description);
    // The count before adding is the column's place in the order of adding, which GetColIdxByOrder
    // relies on.
    info.m_nOrgIdx = (short)s->m_colList.Count();
    // A sorted list may put the column in the middle, so the cells are inserted at the index
    // returned here and not at the end.
    const int at = s->m_colList.Add(&info);
    if (at < 0) return -1;
    return s->InsertNullColumn(at);
}

int Xe_Dataset::AddColumn(const Xe_WString& id, short type, short size, short flags) {
    return AddColumn((const WCHAR*)id, type, size, flags);
}

int Xe_Dataset::AddColumn(const WCHAR* id, short type, short size, short flags) {
    if (!Src()) return -1;
    Xe_ColInfo info;
    info.m_strId = id;
    info.m_nType = type;
    info.m_nSize = size;
    info.m_nFlags = (WORD)flags;
    return AddColumn(&info);
}

int Xe_Dataset::AddColumn(const Xe_WString& id, short type, short size, short flags,
                          const Xe_WString& bindColumn, short groupSummary) {
    return AddColumn((const WCHAR*)id, type, size, flags, (const WCHAR*)bindColumn, groupSummary);
}

int Xe_Dataset::AddColumn(const WCHAR* id, short type, short size, short flags,
                          const WCHAR* bindColumn, short groupSummary) {
    if (!Src()) return -1;
    Xe_ColInfo info;
    info.m_strId = id;
    info.m_nType = type;
    info.m_nSize = size;
    info.m_nFlags = (WORD)flags;
    info.m_strBindColId = bindColumn;
    info.m_nKeyRole = XE_KEY_NONE;
    info.m_nGroupSumm = groupSummary;
    // The bind column's index is looked up at this moment in the bound dataset and stored; without
    // one it is -1.
    info.m_nBindColIdx = m_pBindDataset ? (short)m_pBindDataset->GetColIndex(bindColumn) : (short)-1;
    return AddColumn(&info);
}

int Xe_Dataset::AddColumn(const Xe_WString& id, short type, short size, const Xe_WString& mapValue,
                          short flags) {
    return AddColumn((const WCHAR*)id, type, size, (const WCHAR*)mapValue, flags);
}

int Xe_Dataset::AddColumn(const WCHAR* id, short type, short size, const WCHAR* mapValue, short flags) {
    // Acts on this dataset's own columns even for a view.
    if (GetColIndex(id) >= 0 || (IsLogical() && !IsGroup() && m_colList.FindId(id) >= 0)) return 0;
    Xe_ColInfo info;
    info.m_strId = id;
    info.m_nType = type;
    info.m_nSize = size;
    info.m_nFlags = (WORD)flags;
    info.m_strMapValue = mapValue;
    info.m_nOrgIdx = (short)m_colList.Count();
    const int at = m_colList.Add(&info);
    if (at < 0) return -1;
    return InsertNullColumn(at);
}

// Columns whose id exists already are passed over by AddColumn. The result is the total number of
// columns, constants included, and not the number added.
int Xe_Dataset::AppendColList(const Xe_ColList* list) {
    if (!Src()) return -1;
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            if (const Xe_ColInfo* info = list->GetItem(i)) AddColumn(info);
    return GetColCount();
}

// ---------------------------------------------------------------- constant columns

int Xe_Dataset::AddConstColumn(const WCHAR* id, const Xe_Variant* value) {
    Xe_Dataset* s = Src();
    if (!s) return -1;
    return s->m_constList.AddVariable(id, value);
}

int Xe_Dataset::AddConstStr(const Xe_WString& id, const Xe_WString& text) {
    const Xe_Variant v(text);
    return AddConstColumn((const WCHAR*)id, &v);
}

int Xe_Dataset::AddConstStr(const WCHAR* id, const Xe_WString& text) {
    const Xe_Variant v(text);
    return AddConstColumn(id, &v);
}

int Xe_Dataset::AddConstStr(const Xe_WString& id, const WCHAR* text, int) {
    const Xe_Variant v(text, -1);
    return AddConstColumn((const WCHAR*)id, &v);
}

int Xe_Dataset::AddConstStr(const WCHAR* id, const WCHAR* text, int) {
    const Xe_Variant v(text, -1);
    return AddConstColumn(id, &v);
}

// k counts constants only, so callers holding a column number must take off the number of ordinary
// columns first. The pointer leads into the constant itself.
const Xe_Variant* Xe_Dataset::ConstCell(int k) const {
    const Xe_Dataset* s = Src();
    if (!s) return nullptr;
    const Xe_Variable* v = s->m_constList.GetItem(k);
    return v ? &v->m_varValue : nullptr;
}

const Xe_Variant* Xe_Dataset::GetConstColumn(const WCHAR* id) const {
    const Xe_Dataset* s = Src();
    return s ? ConstCell(s->m_constList.FindId(id)) : nullptr;
}

const Xe_Variant* Xe_Dataset::GetConstColumn(int k) const {
    return ConstCell(k);
}

// Returns 0 for any logical dataset and for an unknown constant. A null value clears the constant
// but does not remove it.
int Xe_Dataset::SetConstColumn(int k, const Xe_Variant* value) {
    if (IsLogical()) return 0;
    Xe_Variable* v = m_constList.GetSafeItem(k);
    if (!v) return 0;
    if (value)
        v->m_varValue = *value;
    else
        v->m_varValue.Clear();
    return 1;
}

int Xe_Dataset::SetConstColumn(const WCHAR* id, const Xe_Variant* value) {
    if (IsLogical()) return 0;
    return SetConstColumn(m_constList.FindId(id), value);
}

// The typed overloads build a temporary variant and pass its address on; the constant takes that
// variant's type along with its value.
int Xe_Dataset::SetConstColumn(const WCHAR* id, LONG value) {
    const Xe_Variant v(value);
    return SetConstColumn(id, &v);
}

int Xe_Dataset::SetConstColumn(const WCHAR* id, double value) {
    const Xe_Variant v(value);
    return SetConstColumn(id, &v);
}

int Xe_Dataset::SetConstColumn(const WCHAR* id, const Xe_WString& value) {
    const Xe_Variant v(value);
    return SetConstColumn(id, &v);
}

int Xe_Dataset::SetConstColumn(const WCHAR* id, const WCHAR* text, int length) {
    Xe_Variant v;
    v.SetStr(text, length);
    return SetConstColumn(id, &v);
}

int Xe_Dataset::SetConstColumn(int k, LONG value) {
    const Xe_Variant v(value);
    return SetConstColumn(k, &v);
}

int Xe_Dataset::SetConstColumn(int k, double value) {
    const Xe_Variant v(value);
    return SetConstColumn(k, &v);
}

int Xe_Dataset::SetConstColumn(int k, const Xe_WString& value) {
    const Xe_Variant v(value);
    return SetConstColumn(k, &v);
}

int Xe_Dataset::SetConstColumn(int k, const WCHAR* text, int length) {
    Xe_Variant v;
    v.SetStr(text, length);
    return SetConstColumn(k, &v);
}

// ---------------------------------------------------------------- reading cells

const Xe_Variant* Xe_Dataset::GetColumn(int row, int column, int p) const {
    const Xe_Variant* fixed = nullptr;
    const int stored = CellRecordAt(row, column, p, fixed);
    return stored < 0 ? fixed : StoredCell(stored, column);
}

// Finds where a cell lives. The result is a stored row, or negative with fixed pointing at a
// pivot, constant or subtotal cell, or null when there is no cell. fixed is reset first, so an
// early return cannot leave an old pointer behind.
int Xe_Dataset::CellRecordAt(int row, int column, int p, const Xe_Variant*& fixed) const {
    fixed = nullptr;
    const Xe_Dataset* s = Src();
    if (!s || column < 0) return -1;
    if (IsPivot()) {
        fixed = PivotCell(row, column, p);
        return -1;
    }
    // In this link mode a dataset that is not editable is not read from its records; the GetColumn
    // that copies into a variant handles linked cells.
    if (m_nEditable == 0 && m_nLinkMode == 1) return -1;
    const int n = s->m_colList.Count();
    // A constant has the same value for every row, so it is found even with a negative row. An
    // ordinary column needs a real one.
    if (row < 0 || column >= n) {
        if (column >= n) fixed = ConstCell(column - n);
        return -1;
    }
    const int stored = IsLogical() && !IsGroup() ? ViewCellRecord(row) : MapPosition(row);
    if (stored == -2) fixed = SubSumCell(row, column);
    return stored;
}

// The counterpart of MapPosition for views, whose row index holds pairs with the row number first.
// It does not test for a negative row, so callers must rule that out, as CellRecordAt and
// GetColumn do.
int Xe_Dataset::ViewCellRecord(int row) const {
    if (m_bLocIndex) {
        const Xe_IntList& loc = LocAt(row);
        if (row >= loc.Count()) return -1;
        const int e = loc.Items(row);
        if (LevelOf(e) > 0) return -2;
        row = e & kLowBits;
    }
    if (!m_bRowIndex) return row;
    const Xe_IntList& rows = RowAt(row);
    if (row >= rows.Count2()) return -1;
    const int e = rows.GetItem2(row, 0);
    if (LevelOf(e) > 0) return -2;
    return e & kLowBits;
}

// A missing record or cell clears out and returns 0, so out does not keep a value from an earlier
// read.
int Xe_Dataset::StoredValue(int storedRow, int column, Xe_Variant& out) const {
    const Xe_Record* r = StoredRecord(storedRow);
    if (!r || column < 0 || column >= r->Count()) {
        out.Clear();
        return 0;
    }
    r->Get(column, out);
    return 1;
}

const Xe_Variant* Xe_Dataset::GetColumn(int row, const WCHAR* id, int p) const {
    const int c = GetColIndex(id);
    return c < 0 ? nullptr : GetColumn(row, c, p);
}

// The NN forms give the shared null variant in place of a null pointer, so a missing cell and a
// null cell look alike to the caller.
const Xe_Variant& Xe_Dataset::GetColumnNN(int row, int column, int p) const {
    const Xe_Variant* v = GetColumn(row, column, p);
    return v ? *v : Xe_Variant::_XeNullVariant;
}

const Xe_Variant& Xe_Dataset::GetColumnNN(int row, const WCHAR* id, int p) const {
    const Xe_Variant* v = GetColumn(row, id, p);
    return v ? *v : Xe_Variant::_XeNullVariant;
}

// Copies the value instead of handing out an address. 1 means that the position has a cell, even a
// null one; where this method itself returns 0, out is left as it was.
int Xe_Dataset::GetColumn(int row, int column, Xe_Variant& out, int p) const {
    // Linked cells are read from the node list, before any column count or index is consulted.
    if (IsLinkedLive()) {
        if (!m_pNodeList || column < 0) return 0;
        GetColumnByLink(row, column, out);
        return 1;
    }
    const Xe_Dataset* s = Src();
    if (!s || column < 0) return 0;
    if (IsPivot()) return PivotCellValue(row, column, out, p);
    const int n = s->m_colList.Count();
    if (row < 0 || column >= n) {
        const Xe_Variant* v = column >= n ? ConstCell(column - n) : nullptr;
        if (!v) return 0;
        out = *v;
        return 1;
    }
    // A position that shows a row but a record without the cell reads as null.
    int stored = IsLogical() && !IsGroup() ? -3 : MapPosition(row);
    if (stored == -3) {
        if (ViewRecord(row) == -2) return SubSumValue(row, column, out);
        // What the pointer read finds, copied from the record without its address.
        if (m_nEditable == 0 && m_nLinkMode == 1) return 0;
        const int record = ViewCellRecord(row);
        if (record == -2) {
            // A subtotal met through the location index or the row index is computed elsewhere and
            // only copied here.
            const Xe_Variant* v = SubSumCell(row, column);
            if (!v) return 0;
            out = *v;
            return 1;
        }
        const Xe_Record* r = record < 0 ? nullptr : StoredRecord(record);
        if (!r || column >= r->Count()) return 0;
        r->Get(column, out);
        return 1;
    }
    if (stored == -2) return SubSumValue(row, column, out);
    if (stored < 0) return 0;
    StoredValue(stored, column, out);
    return 1;
}

int Xe_Dataset::GetColumn(int row, const WCHAR* id, Xe_Variant& out, int p) const {
    const int c = GetColIndex(id);
    return c < 0 ? 0 : GetColumn(row, c, out, p);
}

// Skips both indexes. For a view the row number is that of the bound dataset, so it stays valid
// when the view's own order changes.
const Xe_Variant* Xe_Dataset::GetColumnNF(int storedRow, int column, int p) const {
    if (m_nEditable == 0 && m_nLinkMode == 1) return nullptr;
    if (IsPivot()) return PivotCellNF(storedRow, column, p);
    const Xe_Dataset* s = Src();
    if (!s || column < 0 || IsPivot()) return nullptr;
    const int n = s->m_colList.Count();
    // Constants are answered for a negative row as well, as in the reads by position.
    if (storedRow < 0 || column >= n) return column >= n ? ConstCell(column - n) : nullptr;
    return StoredCell(storedRow, column);
}

const Xe_Variant* Xe_Dataset::GetColumnNF(int storedRow, const WCHAR* id, int p) const {
    const int c = GetColIndex(id);
    return c < 0 ? nullptr : GetColumnNF(storedRow, c, p);
}

const Xe_Variant& Xe_Dataset::GetColumnNFNN(int storedRow, int column, int p) const {
    const Xe_Variant* v = GetColumnNF(storedRow, column, p);
    return v ? *v : Xe_Variant::_XeNullVariant;
}

const Xe_Variant& Xe_Dataset::GetColumnNFNN(int storedRow, const WCHAR* id, int p) const {
    const Xe_Variant* v = GetColumnNF(storedRow, id, p);
    return v ? *v : Xe_Variant::_XeNullVariant;
}

// ---------------------------------------------------------------- writing cells

int Xe_Dataset::SetColumn(int row, int column, const Xe_Variant* value, int) {
    if (column < 0) return 0;
    if (IsLogical() && !IsGroup()) {
        Xe_Dataset* s = Src();
        if (!s || IsPivot()) return 0;
        if (m_bLocIndex) {
            if (row < 0 || row >= LocIdx().Count()) return 0;
            const int e = LocIdx().Items(row);
            if (LevelOf(e) > 0) return 0;
            row = e & kLowBits;
        }
        int stored = row;
        if (m_bRowIndex) {
            // The bounds and entry tests match the pair layout of a view's index; MapPosition,
            // used further down, reads single entries.
            if (row < 0 || row >= RowIdx().Count2()) return 0;
            const int e = RowIdx().GetItem2(row, 0);
            if (LevelOf(e) > 0 || (e & kLowBits) == kLowBits) return 0;
            stored = e & kLowBits;
        }
        return s->UpdateColumn(stored, column, value);
    }
    // For this link mode the call reports success without storing anything.
    if (m_nEditable == 0 && m_nLinkMode == 1) return 1;
    const int stored = MapPosition(row);
    if (stored < 0) return 0;
    return UpdateColumn(stored, column, value);
}

// The variant gets the type of the argument, which need not suit the column; UpdateColumn converts
// it to the column's type.
int Xe_Dataset::SetColumn(int row, int column, LONG value, int p) {
    const Xe_Variant v(value);
    return SetColumn(row, column, &v, p);
}

int Xe_Dataset::SetColumn(int row, int column, double value, int p) {
    const Xe_Variant v(value);
    return SetColumn(row, column, &v, p);
}

int Xe_Dataset::SetColumn(int row, int column, const Xe_WString& value, int p) {
    const Xe_Variant v(value);
    return SetColumn(row, column, &v, p);
}

int Xe_Dataset::SetColumn(int row, int column, const WCHAR* text, int length, int p) {
    Xe_Variant v;
    v.SetStr(text, length);
    return SetColumn(row, column, &v, p);
}

// The id is searched on each call, so a loop over many rows does better to fetch the index once
// with GetColIndex. An unknown id returns 0.
int Xe_Dataset::SetColumn(int row, const WCHAR* id, const Xe_Variant* value, int p) {
    const int c = GetColIndex(id);
    return c < 0 ? 0 : SetColumn(row, c, value, p);
}

int Xe_Dataset::SetColumn(int row, const WCHAR* id, LONG value, int p) {
    const int c = GetColIndex(id);
    return c < 0 ? 0 : SetColumn(row, c, value, p);
}

int Xe_Dataset::SetColumn(int row, const WCHAR* id, double value, int p) {
    const int c = GetColIndex(id);
    return c < 0 ? 0 : SetColumn(row, c, value, p);
}

int Xe_Dataset::SetColumn(int row, const WCHAR* id, const Xe_WString& value, int p) {
    const int c = GetColIndex(id);
    return c < 0 ? 0 : SetColumn(row, c, value, p);
}

int Xe_Dataset::SetColumn(int row, const WCHAR* id, const WCHAR* text, int length, int p) {
    const int c = GetColIndex(id);
    return c < 0 ? 0 : SetColumn(row, c, text, length, p);
}

// Row numbers are those of the dataset that owns the records. Neither index is consulted, so
// hidden or reordered rows can be written as well.
int Xe_Dataset::SetColumnNF(int storedRow, int column, const Xe_Variant* value) {
    if (column < 0) return 0;
    Xe_Dataset* s = Src();
    if (!s || IsPivot()) return 0;
    return s->UpdateColumn(storedRow, column, value);
}

int Xe_Dataset::SetColumnNF(int storedRow, int column, LONG value) {
    const Xe_Variant v(value);
    return SetColumnNF(storedRow, column, &v);
}

int Xe_Dataset::SetColumnNF(int storedRow, int column, double value) {
    const Xe_Variant v(value);
    return SetColumnNF(storedRow, column, &v);
}

int Xe_Dataset::SetColumnNF(int storedRow, int column, const Xe_WString& value) {
    const Xe_Variant v(value);
    return SetColumnNF(storedRow, column, &v);
}

int Xe_Dataset::SetColumnNF(int storedRow, int column, const WCHAR* text, int length) {
    Xe_Variant v;
    v.SetStr(text, length);
    return SetColumnNF(storedRow, column, &v);
}

int Xe_Dataset::SetColumnNF(int storedRow, const WCHAR* id, const Xe_Variant* value) {
    const int c = GetColIndex(id);
    return c < 0 ? 0 : SetColumnNF(storedRow, c, value);
}

int Xe_Dataset::SetColumnNF(int storedRow, const WCHAR* id, LONG value) {
    const int c = GetColIndex(id);
    return c < 0 ? 0 : SetColumnNF(storedRow, c, value);
}

int Xe_Dataset::SetColumnNF(int storedRow, const WCHAR* id, double value) {
    const int c = GetColIndex(id);
    return c < 0 ? 0 : SetColumnNF(storedRow, c, value);
}

int Xe_Dataset::SetColumnNF(int storedRow, const WCHAR* id, const Xe_WString& value) {
    const int c = GetColIndex(id);
    return c < 0 ? 0 : SetColumnNF(storedRow, c, value);
}

int Xe_Dataset::SetColumnNF(int storedRow, const WCHAR* id, const WCHAR* text, int length) {
    const int c = GetColIndex(id);
    return c < 0 ? 0 : SetColumnNF(storedRow, c, text, length);
}

// The single place where a cell's value and its row's change state are updated together. storedRow
// and column refer to this dataset's own lists, and a column number past the ordinary ones goes to
// the constants, where the row is ignored. Returns 1 when the cell holds the value afterwards.
int Xe_Dataset::UpdateColumn(int storedRow, int column, const Xe_Variant* value) {
    if (column < 0) return 0;
    const int n = m_colList.Count();
    if (column >= n) return SetConstColumn(column - n, value);
    const Xe_ColInfo* info = m_colList.GetItem(column);
    if (!info || storedRow < 0 || storedRow >= m_recList.Count()) return 0;
    Xe_Record* row = m_recList.GetSafeItem(storedRow, m_rowArena);
    if (!row) return 0;
    const unsigned short want = VariantTypeOf(info->m_nType);
    // Without tracking there is nothing to compare, so a null or a value of the right type needs
    // no conversion.
    if (!m_nUpdate && (!value || value->vt == want)) {
        // Already of the column's type: stored as it is, without a working copy.
        row->SetColumn(column, value);
        return 1;
    }
    // Stays null for a null value. Anything else is brought to the column's type before it is
    // compared or stored, so that "5" written to an integer column is compared as a number.
    Xe_Variant fresh;
    if (value && value->vt != XE_VAR_NULL) {
        fresh = *value;
        if (fresh.vt != want) fresh.ChangeType(want);
    }
    if (!m_nUpdate) {
        row->SetColumn(column, &fresh);
        return 1;
    }
    const int type = row->GetType();
    // An inserted row has no original to return to, so it keeps its state whatever is written.
    if (type == XE_ROW_INSERT) {
        // Subtotal entries that name this row follow with the groups.
        row->SetColumn(column, &fresh);
        return 1;
    }
    // The original saved at the first change is kept through later ones. What has to be found out
    // is whether this write restores it.
    if (type == XE_ROW_UPDATE) {
        const int orgIndex = row->GetOrgIdx();
        const Xe_Record* org = m_orgList.GetItem(orgIndex);
        if (!org) return 0;
        Xe_Variant orgCell, rowCell;
        // The row reverts only if the new value and all the other cells match. With original (1,
        // a) and row (2, a), writing 1 to the first column reverts it, while writing 3 leaves it
        // an updated row.
        bool revert = OriginalMatches(org->Read(column, orgCell), fresh) && org->Count() == row->Count();
        for (int i = 0; revert && i < row->Count(); ++i)
            if (i != column && !CellsEqual(org->Read(i, orgCell), row->Read(i, rowCell))) revert = false;
        if (revert) {
            // Deleting an original moves the later ones down by one, so each row that points past
            // it must follow. If original 1 goes, a row with index 2 gets 1.
            for (int i = 0; i < m_recList.Count(); ++i) {
                const Xe_Record* r = m_recList.GetItem(i);
                if (r && r->GetOrgIdx() > orgIndex)
                    if (Xe_Record* own = m_recList.GetSafeItem(i, m_rowArena)) own->SetOrgIdxINT(own->GetOrgIdx() - 1);
            }
            m_orgList.Delete(orgIndex, 1);
            // Fetched again because the loop called GetSafeItem on the same list, so the earlier
            // pointer is not relied on.
            row = m_recList.GetSafeItem(storedRow, m_rowArena);
            row->SetOrgIdxINT(-1);
            row->SetType(XE_ROW_NORMAL);
        }
        // Stored after a revert too, since the match was made on converted values and the cell
        // still holds the old one.
        row->SetColumn(column, &fresh);
        return 1;
    }
    Xe_Variant scratch;
    // Writing an equal value changes nothing, so the row is not marked and no original is made for
    // it.
    if (row->Read(column, scratch).Compare(fresh) == 0) return 1;
    Xe_Record original;
    // The copy must be taken before the cell is written, or it would hold the new value. If it
    // cannot be added, the row is still untouched.
    original.Assign(row);
    original.SetType(XE_ROW_UPDATE);
    const int at = m_orgList.Add(&original);
    if (at < 0) return 0;
    row->SetType(XE_ROW_UPDATE);
    // Index and type belong together: an updated row must point at its original, as the revert
    // check above depends on it.
    row->SetOrgIdxINT(at);
    row->SetColumn(column, &fresh);
    return 1;
}

// ---------------------------------------------------------------- originals

int Xe_Dataset::GetOrgIdx(int rowViewPosition) const {
    if (IsLogical() && !IsGroup()) return -1;
    int stored = rowViewPosition;
    if (m_bRowIndex) {
        if (stored < 0 || stored >= RowIdx().Count()) return -1;
        const int e = RowIdx().Items(stored);
        if (LevelOf(e) > 0) return -1;
        stored = e & kLowBits;
    }
    return GetOrgIdxNF(stored);
}

int Xe_Dataset::GetOrgIdxNF(int storedRow) const {
    if (IsLogical() && !IsGroup()) return -1;
    const Xe_Record* r = m_recList.GetItem(storedRow);
    return r ? r->GetOrgIdx() : -1;
}

// Gives the value before the change for a row with a saved original, and the current value for
// others. Views return null, as they keep no originals.
const Xe_Variant* Xe_Dataset::GetOrgColumn(int row, int column) const {
    if (IsLogical() && !IsGroup()) return nullptr;
    int position = row;
    if (m_bLocIndex) {
        // The location index is resolved here because GetOrgIdx expects a position behind it.
        if (row < 0 || row >= LocIdx().Count()) return nullptr;
        const int e = LocIdx().Items(row);
        if (LevelOf(e) > 0) return nullptr;
        position = e & kLowBits;
    }
    // Subtotal lines have no original. Without this test they would fall through to the current
    // value at the end.
    if (m_bRowIndex && position >= 0 && position < RowIdx().Count() &&
        LevelOf(RowIdx().Items(position)) > 0)
        return nullptr;
    const int org = GetOrgIdx(position);
    if (org >= 0 && column >= 0 && column < m_colList.Count()) {
        const Xe_Record* r = m_orgList.GetItem(org);
        return r ? r->GetItem(column) : nullptr;
    }
    // Uses the row as passed in, since GetColumn goes through both indexes itself; the resolved
    // position would be mapped twice.
    return GetColumn(row, column);
}

const Xe_Variant* Xe_Dataset::GetOrgColumn(int row, const WCHAR* id) const {
    const int c = GetColIndex(id);
    return c < 0 ? nullptr : GetOrgColumn(row, c);
}

const Xe_Variant& Xe_Dataset::GetOrgColumnNN(int row, int column) const {
    const Xe_Variant* v = GetOrgColumn(row, column);
    return v ? *v : Xe_Variant::_XeNullVariant;
}

const Xe_Variant& Xe_Dataset::GetOrgColumnNN(int row, const WCHAR* id) const {
    const Xe_Variant* v = GetOrgColumn(row, id);
    return v ? *v : Xe_Variant::_XeNullVariant;
}

// The same fallback for stored rows: without an original the current cell is returned, so a caller
// cannot tell from the result whether the row was changed.
const Xe_Variant* Xe_Dataset::GetOrgColumnNF(int storedRow, int column) const {
    if (IsLogical() && !IsGroup()) return nullptr;
    const int org = GetOrgIdxNF(storedRow);
    if (org >= 0 && column >= 0 && column < m_colList.Count()) {
        const Xe_Record* r = m_orgList.GetItem(org);
        return r ? r->GetItem(column) : nullptr;
    }
    return GetColumnNF(storedRow, column);
}

const Xe_Variant* Xe_Dataset::GetOrgColumnNF(int storedRow, const WCHAR* id) const {
    const int c = GetColIndex(id);
    return c < 0 ? nullptr : GetOrgColumnNF(storedRow, c);
}

const Xe_Variant& Xe_Dataset::GetOrgColumnNFNN(int storedRow, int column) const {
    const Xe_Variant* v = GetOrgColumnNF(storedRow, column);
    return v ? *v : Xe_Variant::_XeNullVariant;
}

const Xe_Variant& Xe_Dataset::GetOrgColumnNFNN(int storedRow, const WCHAR* id) const {
    const Xe_Variant* v = GetOrgColumnNF(storedRow, id);
    return v ? *v : Xe_Variant::_XeNullVariant;
}

// i is a place in the list of originals, where updated and deleted rows stand together. Constants
// have no saved originals, so their current value is returned.
const Xe_Variant* Xe_Dataset::GetOrgBuffColumn(int i, int column) const {
    if (IsLogical() && !IsGroup()) return nullptr;
    if (column < 0) return nullptr;
    const int n = m_colList.Count();
    if (column >= n) return ConstCell(column - n);
    const Xe_Record* r = m_orgList.GetItem(i);
    return r ? r->GetItem(column) : nullptr;
}

const Xe_Variant* Xe_Dataset::GetOrgBuffColumn(int i, const WCHAR* id) const {
    const int c = GetColIndex(id);
    return c < 0 ? nullptr : GetOrgBuffColumn(i, c);
}

const Xe_Variant& Xe_Dataset::GetOrgBuffColumnNN(int i, int column) const {
    const Xe_Variant* v = GetOrgBuffColumn(i, column);
    return v ? *v : Xe_Variant::_XeNullVariant;
}

const Xe_Variant& Xe_Dataset::GetOrgBuffColumnNN(int i, const WCHAR* id) const {
    const Xe_Variant* v = GetOrgBuffColumn(i, id);
    return v ? *v : Xe_Variant::_XeNullVariant;
}

// Turns the n-th deleted row, counted from 0, into its place among the originals. With update,
// delete, update, delete, n = 1 gives 3. Only deleted records advance the count, because the type
// is tested first.
int Xe_Dataset::GetDelRowIdx(int n) const {
    if (IsLogical() && !IsGroup()) return -1;
    for (int i = 0, seen = 0; i < m_orgList.Count(); ++i) {
        const Xe_Record* r = m_orgList.GetItem(i);
        if (r && r->GetType() == XE_ROW_DELETE && seen++ == n) return i;
    }
    return -1;
}

// The list is searched from the start on each call, so code that reads many cells of one deleted
// row can call GetDelRowIdx once and then GetOrgBuffColumn.
const Xe_Variant* Xe_Dataset::GetDelColumn(int n, int column) const {
    const int i = GetDelRowIdx(n);
    return i < 0 ? nullptr : GetOrgBuffColumn(i, column);
}

const Xe_Variant* Xe_Dataset::GetDelColumn(int n, const WCHAR* id) const {
    const int c = GetColIndex(id);
    return c < 0 ? nullptr : GetDelColumn(n, c);
}

// A null result can mean too few deleted rows, an unknown column or a cell that was null;
// GetDelRowIdx tells the first case apart.
const Xe_Variant& Xe_Dataset::GetDelColumnNN(int n, int column) const {
    const Xe_Variant* v = GetDelColumn(n, column);
    return v ? *v : Xe_Variant::_XeNullVariant;
}

const Xe_Variant& Xe_Dataset::GetDelColumnNN(int n, const WCHAR* id) const {
    const Xe_Variant* v = GetDelColumn(n, id);
    return v ? *v : Xe_Variant::_XeNullVariant;
}
