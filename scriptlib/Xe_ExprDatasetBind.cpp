// The dataset object bound to the class library's datasets: positions and cursors,
// cell writes with permission and announcement, row operations.
#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_ExprDataset.h"
#include "XeClassLib/Xe_MessageList.h"

// Wraps a dataset pointer with a row position, pivot positions, cursors and event flags, and turns
// writes and row operations into a sequence of permission, change and announcement. A cell write
// goes straight to the dataset unless the dataset is logical and m_pBindObject is set; then the
// row is mapped to a stored record and written through the bound object, which runs its own checks
// and events. Failed writes are reported through OnFail. The On and Can methods at the end are
// plain bodies that allow everything and, except for OnLoadCompleted, do nothing.
Xe_ExprDataset::Xe_ExprDataset(Xe_ExprObject* parent) : Xe_ExprObject(parent) {}

Xe_ExprDataset::Xe_ExprDataset(Xe_Dataset* dataset, Xe_ExprObject* parent)
    : Xe_ExprObject(parent), m_pDataset(dataset) {}

// Copies through operator=, so a field added to the class has to be added there to reach both
// kinds of copy.
Xe_ExprDataset::Xe_ExprDataset(const Xe_ExprDataset& other) : Xe_ExprObject(other.GetParentCtx()) {
    *this = other;
}

Xe_ExprDataset& Xe_ExprDataset::operator=(const Xe_ExprDataset& other) {
    if (this == &other) return *this;
    // The reference count and the container mark belong to the object itself.
    SetParent(other.m_pParent);
    // Both objects now refer to the same dataset and the same bound object, but positions and
    // cursors are copied by value and move apart afterwards.
    m_pDataset = other.m_pDataset;
    m_bFireEvent = other.m_bFireEvent;
    m_nRowPos = other.m_nRowPos;
    m_bOriginal = other.m_bOriginal;
    m_nCurRow = other.m_nCurRow;
    m_nRowIdx = other.m_nRowIdx;
    m_pBindObject = other.m_pBindObject;
    m_nPivotRowPos = other.m_nPivotRowPos;
    m_nCurPivotRow = other.m_nCurPivotRow;
    m_nPivotRowIdx = other.m_nPivotRowIdx;
    m_nPivotColPos = other.m_nPivotColPos;
    m_nCurPivotCol = other.m_nCurPivotCol;
    m_nPivotColIdx = other.m_nPivotColIdx;
    m_varExtra = other.m_varExtra;
    m_nWriteThrough = other.m_nWriteThrough;
    m_nNotifyCause = other.m_nNotifyCause;
    for (int i = 0; i < EV_COUNT; ++i) m_nEventFlags[i] = other.m_nEventFlags[i];
    m_bPivotAppend = other.m_bPivotAppend;
    return *this;
}

Xe_ExprDataset::~Xe_ExprDataset() {}

// Constructs in storage the caller already owns. The counterpart is FreeWithMemory, which runs the
// destructor and leaves the storage itself to the caller.
void Xe_ExprDataset::InitWithMemory(Xe_ExprDataset* p) {
    if (p) ::new (p) Xe_ExprDataset();
}

void Xe_ExprDataset::FreeWithMemory(Xe_ExprDataset* p) {
    if (p) p->~Xe_ExprDataset();
}

// ---------------------------------------------------------------- list of dataset objects

Xe_ExprDatasetHandler Xe_ExprDataset::_XeExprDatasetHandler;

Xe_ExprDatasetHandler::Xe_ExprDatasetHandler() : Xe_ItemHandler("Xe_ExprDataset", 32) {}

// Takes over only the dataset and the parent; the target keeps its positions, cursors and event
// flags. A null source detaches the target from both.
void Xe_ExprDatasetHandler::_AssignItem(void* target, const void* source) {
    auto* t = static_cast<Xe_ExprDataset*>(target);
    auto* s = static_cast<const Xe_ExprDataset*>(source);
    if (!t || t == s) return;
    t->m_pDataset = s ? s->m_pDataset : nullptr;
    t->SetParent(s ? s->GetParentCtx() : nullptr);
}

// Tells equal from unequal and gives no order between two objects: two different datasets compare
// as 1 whichever comes first. Only a null item has a fixed side.
int Xe_ExprDatasetHandler::_CompareItem(const void* a, const void* b) {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    return static_cast<const Xe_ExprDataset*>(a)->GetDataset() ==
                   static_cast<const Xe_ExprDataset*>(b)->GetDataset()
               ? 0
               : 1;
}

// Returns the first match. Null slots are passed over, so searching for a null dataset finds an
// object that has none attached, not an empty slot.
int Xe_ExprDatasetList::FindComp(const Xe_Dataset* dataset) const {
    for (int i = 0; i < Count(); ++i) {
        const Xe_ExprDataset* item = GetItem(i);
        if (item && item->GetDataset() == dataset) return i;
    }
    return -1;
}

// The old positions mean nothing in another dataset, so they drop to -1, without any event.
// Cursors, event flags and the bound object stay as they were.
void Xe_ExprDataset::SetDataset(Xe_Dataset* dataset) {
    m_pDataset = dataset;
    m_nRowPos = -1;
    m_nPivotRowPos = -1;
    m_nPivotColPos = -1;
    m_varExtra.Clear();
}

int Xe_ExprDataset::GetRowCount() const { return m_pDataset ? m_pDataset->GetRowCount() : 0; }

int Xe_ExprDataset::GetPivotRowCount() const {
    return m_pDataset ? m_pDataset->GetPivotRowCount(-1, -1, 1, -1, -1, 1) : 0;
}

int Xe_ExprDataset::GetPivotColCount() const {
    return m_pDataset ? m_pDataset->GetPivotColCount(-1, -1, 1, -1, -1, 1) : 0;
}

Xe_WString Xe_ExprDataset::GetID() const {
    return m_pDataset ? m_pDataset->m_strId : Xe_WString();
}

int Xe_ExprDataset::ConvToString(Xe_WString& text) const {
    text = u"[Dataset:";
    text += GetID();
    text += u"]";
    return 1;
}

// ---------------------------------------------------------------- positions

// A row against a count: 1 in range (-1 always is), 0 refused; row may become -1.
int Xe_ExprDataset::CheckRow(int row, int count) const {
    // With no rows, 0 and every negative row pass: count 0 accepts -7, while count 5 accepts only
    // -1 to 4.
    if (row <= 0 && count <= 0) return 1;
    return row >= -1 && row < count;
}

// Returns 1 when the position stands at the requested row afterwards, including when it was there
// already, and 0 when the row is out of range or the move is refused. Permission comes before any
// field changes.
int Xe_ExprDataset::SetRowPosition(int row) {
    if (!HasDataset()) return 0;
    const int n = DsGetRowCount();
    // An empty dataset has no row 0, so a request for it is taken as "no row" and succeeds.
    if (row <= 0 && n <= 0) row = -1;
    else if (row < -1 || row >= n) return 0;
    // No move means no events, which also ends the recursion when a handler sets the same row
    // again.
    if (row == m_nRowPos) return 1;
    const int old = m_nRowPos;
    // When the flag is down the question is skipped and the move goes ahead, unlike
    // AskColumnChange, which refuses in that state. A handler that moves the row from inside its
    // own permission event is therefore not asked again.
    if (m_bFireEvent && m_nEventFlags[EV_CANROWPOSCHANGE]) {
        FlagGuard g(m_nEventFlags[EV_CANROWPOSCHANGE], true);
        if (!CanRowPosChange(old, row)) return 0;
    }
    if (DsIsPivot()) SetPivotRowPosition(row);
    // Stored before OnRowPosChanged, so the handler already reads the new position.
    m_nRowPos = row;
    if (m_bFireEvent) {
        FlagGuard g(m_nEventFlags[EV_ONROWPOSCHANGED], m_pDataset && m_pDataset->IsLogical());
        OnRowPosChanged(old, row);
    }
    return 1;
}

// Same range rule as SetRowPosition, but it asks nobody and announces nothing.
int Xe_ExprDataset::SetPivotRowPosition(int row) {
    if (!HasDataset()) return 0;
    const int n = DsGetRowCount();
    if (row <= 0 && n <= 0) row = -1;
    else if (row < -1 || row >= n) return 0;
    m_nPivotRowPos = row;
    return 1;
}

int Xe_ExprDataset::SetPivotColPosition(int column) {
    if (!HasDataset()) return 0;
    const int m = DsGetPivotTableColCount();
    // Columns go one lower than rows: with 4 pivot columns -2 to 3 are accepted. With none, -2
    // becomes -1 like any other value up to 0.
    if (column <= 0 && m <= 0) column = -1;
    else if (column < -2 || column >= m) return 0;
    m_nPivotColPos = column;
    return 1;
}

// The row index of a cursor: the current row for a negative index, -1 past the count.
int Xe_ExprDataset::CursorRow(int current, int index, int count, int) const {
    // With current 3 and count 5, index -1 gives 3, index 4 gives 4 and index 5 gives -1.
    if (index < 0) return current;
    return index < count ? index : -1;
}

// Sets the current row and the row index together. With 10 rows and the position at 2, (12, 0, -1)
// falls back to the position and leaves both at 2; (4, 0, 7) gives 4 and 7; (4, 0, 12) gives 4 and
// -1.
void Xe_ExprDataset::SetCurRow(int current, int original, int rowIndex) {
    if (!HasDataset()) return;
    // A negative row is stored as it is and ends the use of the original buffer. A rowIndex given
    // with it is not checked against any count.
    if (current < 0) {
        m_bOriginal = 0;
        m_nCurRow = current;
        m_nRowIdx = rowIndex >= 0 ? rowIndex : current;
        return;
    }
    const int n = original ? DsGetOrgBuffCount() : DsGetRowCount();
    m_bOriginal = original;
    m_nCurRow = current < n ? current : m_nRowPos;
    // Works from m_nCurRow, which must be settled first: a negative rowIndex copies it, fallback
    // included.
    m_nRowIdx = CursorRow(m_nCurRow, rowIndex, n, 0);
}

void Xe_ExprDataset::SetRowIdx(int rowIndex) {
    if (!HasDataset()) return;
    // Which buffer bounds the index depends on the flag the last SetCurRow left, so SetCurRow has
    // to come first.
    const int n = m_bOriginal ? DsGetOrgBuffCount() : DsGetRowCount();
    m_nRowIdx = CursorRow(m_nCurRow, rowIndex, n, 0);
}

// Pivot counterpart of SetCurRow, falling back to m_nPivotRowPos. It is bounded by the row count
// alone, and the second argument is ignored.
void Xe_ExprDataset::SetCurPivotRow(int current, int, int index) {
    if (!HasDataset()) return;
    if (current < 0) {
        m_nCurPivotRow = current;
        m_nPivotRowIdx = index >= 0 ? index : current;
        return;
    }
    const int n = DsGetRowCount();
    m_nCurPivotRow = current < n ? current : m_nPivotRowPos;
    m_nPivotRowIdx = CursorRow(m_nCurPivotRow, index, n, 0);
}

void Xe_ExprDataset::SetPivotRowIdx(int index) {
    if (!HasDataset()) return;
    m_nPivotRowIdx = CursorRow(m_nCurPivotRow, index, DsGetRowCount(), 0);
}

void Xe_ExprDataset::SetCurPivotCol(int current, int, int index) {
    if (!HasDataset()) return;
    if (current < 0) {
        m_nCurPivotCol = current;
        m_nPivotColIdx = index >= 0 ? index : current;
        return;
    }
    const int m = DsGetPivotTableColCount();
    // A column past the pivot table falls back to the object's pivot column position, which may
    // itself be negative.
    m_nCurPivotCol = current < m ? current : m_nPivotColPos;
    m_nPivotColIdx = CursorRow(m_nCurPivotCol, index, m, 0);
}

void Xe_ExprDataset::SetPivotColIdx(int index) {
    if (!HasDataset()) return;
    m_nPivotColIdx = CursorRow(m_nCurPivotCol, index, DsGetPivotTableColCount(), 0);
}

// ---------------------------------------------------------------- reads

int Xe_ExprDataset::GetColumn(int row, int column, Xe_Variant& result, int pivotIndex) const {
    // The return value says only whether a dataset is attached; with none, result is left
    // untouched.
    if (!m_pDataset) return 0;
    m_pDataset->GetColumn(row, column, result, pivotIndex);
    return 1;
}

int Xe_ExprDataset::GetColumn(int row, const Xe_WString& column, Xe_Variant& result,
                              int pivotIndex) const {
    if (!m_pDataset) return 0;
    const int index = m_pDataset->GetColIndex((const WCHAR*)column);
    // An unknown column name still returns 1 and leaves result as it was, so a caller that must
    // notice this has to clear result beforehand.
    if (index >= 0) m_pDataset->GetColumn(row, index, result, pivotIndex);
    return 1;
}

int Xe_ExprDataset::GetColumn(const Xe_WString& column, Xe_Variant& result, int pivotIndex) const {
    return GetColumn(m_nRowPos, column, result, pivotIndex);
}

const Xe_Variant* Xe_ExprDataset::GetColumn(int row, int column, int pivotIndex) const {
    if (!m_pDataset) return &Xe_Variant::_XeNullVariant;
    // Hands out the address of what the dataset refers to, without a copy. The pointer is never
    // null, but a caller that needs the value beyond later changes to the dataset should copy it.
    return &m_pDataset->GetColumnNN(row, column, pivotIndex);
}

const Xe_Variant* Xe_ExprDataset::GetColumn(int row, const Xe_WString& column,
                                            int pivotIndex) const {
    if (!m_pDataset) return &Xe_Variant::_XeNullVariant;
    return &m_pDataset->GetColumnNN(row, (const WCHAR*)column, pivotIndex);
}

const Xe_Variant* Xe_ExprDataset::GetColumn(const Xe_WString& column, int pivotIndex) const {
    return GetColumn(m_nRowPos, column, pivotIndex);
}

const Xe_Variant* Xe_ExprDataset::GetConstColumn(int index) const {
    const Xe_Variant* v = m_pDataset ? m_pDataset->GetConstColumn(index) : nullptr;
    // Unlike a cell read, the dataset can answer null here. The shared null variant takes its
    // place, so callers may dereference without a test.
    return v ? v : &Xe_Variant::_XeNullVariant;
}

const Xe_Variant* Xe_ExprDataset::GetConstColumn(const Xe_WString& column) const {
    const Xe_Variant* v = m_pDataset ? m_pDataset->GetConstColumn((const WCHAR*)column) : nullptr;
    return v ? v : &Xe_Variant::_XeNullVariant;
}

// ---------------------------------------------------------------- reports

namespace {
// A report's arguments end at the first null pointer, so an empty text must
// still be a text.
const WCHAR* Arg(const Xe_WString& s) { return s.IsEmpty() ? u"" : (const WCHAR*)s; }
} // namespace

// Returns 0 on every path, so the result does not tell whether anything was reported. A nonzero
// always skips both the event switch and the check for a handler: InsertRow reports this way,
// AppendRow does not.
int Xe_ExprDataset::ReportFailure(LONG code, const Xe_WString& argument, int always,
                                  const char* file, int line) {
    if (!always && !(m_bFireEvent && IsExistsEvent(XE_DS_ERROR_EVENT))) return 0;
    Xe_Result r;
    r.AddMsg(code, file, line, Arg(argument), (const WCHAR*)nullptr);
    OnFail(r);
    return 0;
}

void Xe_ExprDataset::ReportSetColumn(const Xe_WString& row, const Xe_WString& column,
                                     const Xe_Variant* oldValue, const Xe_Variant* newValue,
                                     const char* file, int line) {
    // Tested before the values are turned into text, so a failed write costs little when nobody
    // listens.
    if (!(m_bFireEvent && IsExistsEvent(XE_DS_ERROR_EVENT))) return;
    Xe_WString id = GetID();
    Xe_WString oldText, newText;
    if (oldValue) oldValue->ToString(oldText);
    if (newValue) newValue->ToString(newText);
    Xe_Result r;
    // The five texts are positional. A missing old or new value is still passed as an empty text,
    // since a null pointer would end the list early and drop the ones after it.
    r.AddMsg(XE_ERR_DS_SETCOLUMN, file, line, Arg(id), Arg(row), Arg(column), Arg(oldText),
             Arg(newText), (const WCHAR*)nullptr);
    OnFail(r);
}

// Has to be a macro: __FILE__ and __LINE__ then name the failing place and not the reporting
// function.
#define XE_DS_SETCOL_FAIL(row, col, oldv, newv) \
    ReportSetColumn(Xe_WString::FromInteger(row), (col), (oldv), (newv), __FILE__, __LINE__)

// ---------------------------------------------------------------- writes

int Xe_ExprDataset::AskColumnChange(const Xe_WString& column, const Xe_Variant& oldValue,
                                    const Xe_Variant& newValue, int row,
                                    const Xe_Component* component, int pivotIndex) {
    // With events switched off there is nobody to ask, so the change is allowed.
    if (!m_bFireEvent) return 1;
    // A handler that writes again from inside its own permission event is refused.
    if (!m_nEventFlags[EV_CANCOLUMNCHANGE]) return 0;
    // Holds the flag down while the handler runs, which is what the test above relies on to catch
    // a nested write.
    FlagGuard g(m_nEventFlags[EV_CANCOLUMNCHANGE], true);
    return CanColumnChange(column, oldValue, newValue, row, component, pivotIndex) != 0;
}

// Callers must have made sure that m_pBindObject is set and that the column index belongs to its
// dataset. The bound object can refuse through its own permission event, which comes back as 0.
int Xe_ExprDataset::WriteThrough(int storedRow, int column, const Xe_Variant* value) {
    Xe_ExprDataset* b = m_pBindObject;
    const int saved = b->m_nWriteThrough;
    // Zero only for the length of this call; the previous value is put back so that an enclosing
    // write finds its own setting again.
    b->m_nWriteThrough = 0;
    const int done = b->SetColumnNF(storedRow, column, value, nullptr, -1);
    b->m_nWriteThrough = saved;
    return done;
}

// Writes one cell of the visible rows. Returns 1 when the cell holds the value afterwards, even if
// nothing had to change, and 0 on refusal or failure.
int Xe_ExprDataset::SetColumn(int row, int column, const Xe_Variant* value,
                              const Xe_Component* component, int pivotIndex) {
    if (!m_pDataset) return 0;
    // Rows with a level above 0 are subtotals and hold no record to write. They are refused
    // without a report.
    if (m_pDataset->GetRowLevel(row) > 0) return 0;
    const Xe_WString id = column >= 0 ? m_pDataset->GetColID(column) : Xe_WString();
    // Indexes from GetNormalCount() upward belong to constant columns, which have no row: with 5
    // normal columns, index 4 is a cell and index 5 goes to SetConstColumn.
    if (column >= m_pDataset->GetNormalCount() && !id.IsEmpty())
        return SetConstColumn(id, value, component);
    if (id.IsEmpty() || column < 0) {
        XE_DS_SETCOL_FAIL(row, id, nullptr, value);
        return 0;
    }
    const Xe_Variant& newValue = value ? *value : Xe_Variant::_XeNullVariant;
    Xe_Variant old;
    // Direct route: the dataset holds the rows itself, or there is no bound object to write
    // through.
    if (!m_pDataset->IsLogical() || !m_pBindObject) {
        m_pDataset->GetColumn(row, column, old, pivotIndex);
        // An equal value counts as done: no question, no write, no announcement.
        if (old == newValue) return 1;
        if (!AskColumnChange(id, old, newValue, row, component, -1)) {
            XE_DS_SETCOL_FAIL(row, id, &old, value);
            return 0;
        }
        // A write the dataset could not make is a failure, not a change.
        if (!m_pDataset->SetColumn(row, column, value, pivotIndex)) {
            XE_DS_SETCOL_FAIL(row, id, &old, value);
            return 0;
        }
        FlagGuard g(m_nEventFlags[EV_ONCOLUMNCHANGED], true);
        if (m_bFireEvent) OnColumnChanged(id, old, newValue, row, component, -1);
        return 1;
    }
    // From here on the row is one of a view, and stored becomes the index of the matching record
    // in the bound rows.
    int stored;
    int appended = 0;
    if (m_pDataset->IsPivot()) {
        stored = m_pDataset->GetPivotRowPos(row, pivotIndex, 0);
        if (stored < 0) {
            // An empty pivot cell: the value needs a record of its own in the bound rows.
            Xe_ExprDataset* b = m_pBindObject;
            if (!b->GetDataset()) return 0;
            m_bPivotAppend = 1;
            const int added = b->AppendRow();
            Xe_Dataset* bd = b->GetDataset();
            // Under a filter the visible position and the stored index can differ, so the last
            // stored row is taken: if the append makes 11 stored rows, the record is 10. Without a
            // filter the position that AppendRow has just set is the stored index.
            stored = added < 0 ? -1
                     : (bd->GetFilterStat() || bd->GetLocFilterStat()) ? bd->GetRowCountNF() - 1
                                                                        : b->GetRowPosition();
            if (stored >= 0) {
                m_pDataset->AppendRowIndex(stored);
                m_pDataset->SetPivotRowKey(stored, row, pivotIndex);
                m_pDataset->SetPivotRowPos(stored, row, pivotIndex);
                // Marks the record as made by this call, so undoAppend never deletes one that
                // existed before.
                appended = 1;
            }
            // Lowered before the early return below, so a failed append does not leave the mark
            // standing.
            m_bPivotAppend = 0;
            if (stored < 0) return 0;
        }
    } else {
        stored = m_pDataset->GetRealFilterRowPos(row, 0);
        if (stored < 0) return 0; // the view shows no such row
    }
    // A write that does not happen takes back the record made for an empty cell.
    auto undoAppend = [&] {
        if (!appended) return;
        Xe_Dataset* bd = m_pBindObject->GetDataset();
        // DeleteRow counts visible rows, so the stored index is converted first. The pivot is
        // recalculated because the record it was given is being withdrawn.
        const int position = bd->GetRowIdxNF(stored);
        if (position >= 0) m_pBindObject->DeleteRow(position);
        m_pDataset->RecalcPivot();
    };
    m_pDataset->GetColumn(row, column, old, pivotIndex);
    if (old == newValue) return 1;
    if (!AskColumnChange(id, old, newValue, row, component, pivotIndex)) {
        XE_DS_SETCOL_FAIL(row, id, &old, value);
        undoAppend();
        return 0;
    }
    // Matched by id, because the view and the bound dataset need not number their columns alike.
    const int bindColumn = m_pBindObject->GetDataset()
                               ? m_pBindObject->GetDataset()->GetColIndex((const WCHAR*)id)
                               : -1;
    // The index test comes first and also covers a bound object without a dataset, so WriteThrough
    // runs only with a column that exists.
    if (bindColumn < 0 || !WriteThrough(stored, bindColumn, value)) {
        XE_DS_SETCOL_FAIL(row, id, &old, value);
        undoAppend();
        return 0;
    }
    FlagGuard g(m_nEventFlags[EV_ONCOLUMNCHANGED], true);
    if (m_bFireEvent) OnColumnChanged(id, old, newValue, row, component, pivotIndex);
    return 1;
}

int Xe_ExprDataset::SetColumn(int row, const Xe_WString& column, const Xe_Variant* value,
                              const Xe_Component* component, int pivotIndex) {
    if (!m_pDataset) return 0;
    // Tested before the name is looked up, so a subtotal row is refused silently even when the
    // column name is unknown.
    if (m_pDataset->GetRowLevel(row) > 0) return 0;
    const int index = column.IsEmpty() ? -1 : m_pDataset->GetColIndex((const WCHAR*)column);
    if (index < 0) {
        XE_DS_SETCOL_FAIL(row, column, nullptr, value);
        return 0;
    }
    return SetColumn(row, index, value, component, pivotIndex);
}

// Same steps as SetColumn, but the row counts all stored rows, filtered out or not, and there is
// no test for subtotal levels.
int Xe_ExprDataset::SetColumnNF(int storedRow, int column, const Xe_Variant* value,
                                const Xe_Component* component, int pivotIndex) {
    if (!m_pDataset) return 0;
    const Xe_WString id = column >= 0 ? m_pDataset->GetColID(column) : Xe_WString();
    if (column >= m_pDataset->GetNormalCount() && !id.IsEmpty())
        return SetConstColumn(id, value, component);
    if (id.IsEmpty() || column < 0) {
        XE_DS_SETCOL_FAIL(storedRow, id, nullptr, value);
        return 0;
    }
    const Xe_Variant& newValue = value ? *value : Xe_Variant::_XeNullVariant;
    // Position of the record among the visible rows, negative when hidden. On the direct route it
    // decides whether events run and is the row number they carry.
    const int view = m_pDataset->GetRowIdxNF(storedRow);
    Xe_Variant old;
    if (!m_pDataset->IsLogical() || !m_pBindObject) {
        Xe_Variant scratch;
        // The value is copied into old because the answer may point at storage that the write is
        // about to change. A null answer leaves old as constructed.
        if (const Xe_Variant* v = m_pDataset->PeekColumnNF(storedRow, column, scratch)) old.Set(*v);
        if (old == newValue) return 1;
        // A row the filter hides is written without any event.
        if (view >= 0 && !AskColumnChange(id, old, newValue, view, component, -1)) {
            XE_DS_SETCOL_FAIL(storedRow, id, &old, value);
            return 0;
        }
        if (!m_pDataset->SetColumnNF(storedRow, column, value)) {
            XE_DS_SETCOL_FAIL(storedRow, id, &old, value);
            return 0;
        }
        if (view >= 0 && m_bFireEvent)
            OnColumnChanged(id, old, newValue, view, component, -1);
        return 1;
    }
    const int pivot = m_pDataset->IsPivot();
    const int stored = pivot ? m_pDataset->GetPivotRowPos(storedRow, pivotIndex, 1)
                             : m_pDataset->GetRealFilterRowPos(storedRow, 1);
    // An empty pivot cell ends here with 0; unlike SetColumn, this path makes no record for it.
    if (stored < 0) return 0;
    // A view's unfiltered read takes records of the bound rows, so the old value is
    // read at the record about to be written.
    Xe_Variant scratch;
    if (const Xe_Variant* v = pivot ? m_pDataset->GetColumnNF(storedRow, column, pivotIndex)
                                    : m_pDataset->PeekColumnNF(stored, column, scratch))
        old.Set(*v);
    if (old == newValue) return 1;
    // On the bound route the question is put whether or not the row is visible, and the events
    // carry storedRow, not a visible position.
    if (!AskColumnChange(id, old, newValue, storedRow, component, pivotIndex)) {
        XE_DS_SETCOL_FAIL(storedRow, id, &old, value);
        return 0;
    }
    const int bindColumn = m_pBindObject->GetDataset()
                               ? m_pBindObject->GetDataset()->GetColIndex((const WCHAR*)id)
                               : -1;
    if (bindColumn < 0 || !WriteThrough(stored, bindColumn, value)) {
        XE_DS_SETCOL_FAIL(storedRow, id, &old, value);
        return 0;
    }
    FlagGuard g(m_nEventFlags[EV_ONCOLUMNCHANGED], true);
    if (m_bFireEvent) OnColumnChanged(id, old, newValue, storedRow, component, pivotIndex);
    return 1;
}

int Xe_ExprDataset::SetColumnNF(int storedRow, const Xe_WString& column, const Xe_Variant* value,
                                const Xe_Component* component, int pivotIndex) {
    if (!m_pDataset) return 0;
    const int index = column.IsEmpty() ? -1 : m_pDataset->GetColIndex((const WCHAR*)column);
    if (index < 0) {
        // The failure is reported with the visible position of the row, not with storedRow.
        XE_DS_SETCOL_FAIL(m_pDataset->GetRowIdxNF(storedRow), column, nullptr, value);
        return 0;
    }
    return SetColumnNF(storedRow, index, value, component, pivotIndex);
}

int Xe_ExprDataset::SetConstColumn(int index, const Xe_Variant* value,
                                   const Xe_Component* component) {
    if (!m_pDataset) return 0;
    const Xe_WString id = index >= 0 ? m_pDataset->GetColID(index) : Xe_WString();
    if (id.IsEmpty()) {
        // Row -1 stands for "no row" in the reports and events of constant columns.
        XE_DS_SETCOL_FAIL(-1, id, nullptr, value);
        return 0;
    }
    return SetConstColumn(id, value, component);
}

int Xe_ExprDataset::SetConstColumn(const Xe_WString& column, const Xe_Variant* value,
                                   const Xe_Component* component) {
    if (!m_pDataset) return 0;
    const Xe_Variant* current =
        column.IsEmpty() ? nullptr : m_pDataset->GetConstColumn((const WCHAR*)column);
    // A null answer means there is no such constant column; an existing one that holds null still
    // gives a pointer.
    if (!current) {
        XE_DS_SETCOL_FAIL(-1, column, nullptr, value);
        return 0;
    }
    // A copy, since current may point at the very value that SetConstColumn replaces, and the
    // announcement needs the old one.
    const Xe_Variant old(*current);
    const Xe_Variant& newValue = value ? *value : Xe_Variant::_XeNullVariant;
    if (old == newValue) return 1;
    if (!AskColumnChange(column, old, newValue, -1, component, -1)) {
        XE_DS_SETCOL_FAIL(-1, column, &old, value);
        return 0;
    }
    if (!m_pDataset->SetConstColumn((const WCHAR*)column, value)) {
        XE_DS_SETCOL_FAIL(-1, column, &old, value);
        return 0;
    }
    if (m_bFireEvent) OnColumnChanged(column, old, newValue, -1, component, -1);
    return 1;
}

// ---------------------------------------------------------------- row operations

int Xe_ExprDataset::AppendRow() { return AddRowAt(-1, 0); }

// A negative beforeRow appends instead of inserting, still with failures always reported.
int Xe_ExprDataset::InsertRow(int beforeRow) { return AddRowAt(beforeRow, 1); }

// Shared path of AppendRow and InsertRow. Returns the new row, which also becomes the position, or
// -1 when nothing was added.
int Xe_ExprDataset::AddRowAt(int beforeRow, int reportAlways) {
    if (!m_pDataset) return -1;
    // A view with a bound object owns no records, so rows must be added through the bound object,
    // as SetColumn does for an empty pivot cell.
    if (m_pDataset->IsLogical() && m_pBindObject) return -1;
    const bool insert = beforeRow >= 0;
    if (m_bFireEvent && m_nEventFlags[EV_CANROWPOSCHANGE]) {
        int allowed;
        {
            // The inner block ends the guard before the failure report and before the row is
            // added, so handlers run by those steps find the flag restored.
            FlagGuard g(m_nEventFlags[EV_CANROWPOSCHANGE], true);
            // The target put to the handler is the row count, for an insert as well: with 5 rows
            // InsertRow(2) asks about a move to 5.
            allowed = CanRowPosChange(m_nRowPos, m_pDataset->GetRowCount());
        }
        if (!allowed) {
            ReportFailure(XE_ERR_DS_ROWPOS, Xe_WString::FromInteger(m_nRowPos), reportAlways,
                          __FILE__, __LINE__);
            return -1;
        }
    }
    const int row = insert ? m_pDataset->InsertRow(beforeRow, 1) : m_pDataset->AppendRow(1);
    if (row < 0) {
        ReportFailure(XE_ERR_DS_ADDROW, GetID(), reportAlways, __FILE__, __LINE__);
        return -1;
    }
    const int old = m_nRowPos;
    if (!m_bFireEvent) {
        // Without events the position still moves to the new row.
        m_nRowPos = row;
        return row;
    }
    const bool logical = m_pDataset->IsLogical();
    {
        FlagGuard g(m_nEventFlags[EV_ONROWINSERTED], logical);
        OnRowInserted(row, 1);
    }
    // Set after OnRowInserted, so that handler still sees the old position, and a position it sets
    // itself is overwritten here.
    m_nRowPos = row;
    FlagGuard g(m_nEventFlags[EV_ONROWPOSCHANGED], logical);
    OnRowPosChanged(old, row);
    return row;
}

int Xe_ExprDataset::DeleteRow(int row) {
    if (!m_pDataset || row < 0) return -1;
    const bool logical = m_pDataset->IsLogical();
    if (m_bFireEvent && m_nEventFlags[EV_ONROWDELETING]) {
        FlagGuard g(m_nEventFlags[EV_ONROWDELETING], true);
        // Gives notice only: the handler returns nothing and cannot stop the deletion.
        OnRowDeleting(row, 1);
    }
    const int result = m_pDataset->DeleteRow(row);
    const int p = m_nRowPos;
    const int n = m_pDataset->GetRowCount();
    // Keeps the position on its record where possible. At position 3 of 5 rows, deleting row 1
    // moves it to 2, the same record; deleting row 3 leaves it at 3, now the next record. At
    // position 4, deleting row 4 moves it to 3, and deleting the only row gives -1.
    if (row < p) m_nRowPos = p - 1;
    else if (p < 0 || p >= n) m_nRowPos = n - 1;
    if (m_bFireEvent) {
        {
            FlagGuard g(m_nEventFlags[EV_ONROWDELETED], logical);
            OnRowDeleted(row, 1);
        }
        // Also true when the number stayed the same but the current row was the one deleted, since
        // another record now stands there. The old row is announced as -1 because it is gone.
        if (m_nRowPos != p || m_nRowPos == row) {
            FlagGuard g(m_nEventFlags[EV_ONROWPOSCHANGED], logical);
            OnRowPosChanged(-1, m_nRowPos);
        }
    }
    return result;
}

// Announces the whole block once before and once after, not row by row, and returns how many rows
// there were.
int Xe_ExprDataset::DeleteAll() {
    if (!m_pDataset) return 0;
    const int n = m_pDataset->GetRowCount();
    if (n <= 0) return 0;
    if (m_bFireEvent && m_nEventFlags[EV_ONROWDELETING]) {
        FlagGuard g(m_nEventFlags[EV_ONROWDELETING], true);
        OnRowDeleting(0, n);
    }
    m_pDataset->DeleteAll();
    // Reset before the announcement, because OnLoadCompleted moves to the first row only from -1.
    m_nRowPos = -1;
    if (m_bFireEvent) OnLoadCompleted(0, Xe_WString(), XE_DSLOAD_DELETE);
    return n;
}

int Xe_ExprDataset::DeleteSelected() {
    if (!m_pDataset) return 0;
    const int result = m_pDataset->DeleteSelected();
    if (result > 0 && m_bFireEvent) OnLoadCompleted(0, Xe_WString(), XE_DSLOAD_DELETE);
    return result;
}

int Xe_ExprDataset::ClearSelect() {
    if (!m_pDataset) return 0;
    const int result = m_pDataset->ClearSelect();
    if (result > 0 && m_bFireEvent) {
        // Set just for the length of the announcement, so code called from OnLoadCompleted can
        // read the cause; it must be 0 again afterwards.
        m_nNotifyCause = 2;
        OnLoadCompleted(0, Xe_WString(), XE_DSLOAD_STATE);
        m_nNotifyCause = 0;
    }
    return result;
}

int Xe_ExprDataset::SelectRow(int row, int mark) {
    if (!m_pDataset || row < 0) return 0;
    const int old = m_pDataset->GetSelect(row);
    // Marks are compared as set or not set: going from 1 to 2 changes nothing and raises no event.
    // The return value is the former mark, not a success flag.
    if ((old != 0) == (mark != 0)) return old;
    m_pDataset->SetSelect(row, mark);
    if (m_bFireEvent)
        OnColumnChanged(Xe_WString(), Xe_Variant::_XeNullVariant, Xe_Variant::_XeNullVariant, row,
                        nullptr, -1);
    return old;
}

// Changes no mark itself; the caller sets the marks first. An empty column name with two null
// values is how a selection change is told apart from a cell change.
void Xe_ExprDataset::AnnounceSelection(int row) {
    if (!m_bFireEvent) return;
    OnColumnChanged(Xe_WString(), Xe_Variant::_XeNullVariant, Xe_Variant::_XeNullVariant, row,
                    nullptr, -1);
    m_nNotifyCause = 2;
    OnLoadCompleted(0, Xe_WString(), XE_DSLOAD_STATE);
    m_nNotifyCause = 0;
}

// Unlike DeleteAll, gives no notice beforehand and announces even when there were no rows.
int Xe_ExprDataset::ClearAll() {
    if (!m_pDataset) return 0;
    const int n = m_pDataset->GetRowCount();
    m_pDataset->ClearAll();
    m_nRowPos = -1;
    if (m_bFireEvent) OnLoadCompleted(0, Xe_WString(), XE_DSLOAD_CLEARED);
    return n;
}

// ---------------------------------------------------------------- events

int Xe_ExprDataset::IsExistsEvent(int) { return 0; }

void Xe_ExprDataset::OnLoadCompleted(int, const Xe_WString&, int) {
    // Gives a freshly filled dataset a current row. The callers here reach this only with events
    // on, so with events off the position stays -1.
    if (m_nRowPos == -1 && GetRowCount() > 0) m_nRowPos = 0;
}

void Xe_ExprDataset::OnFail(const Xe_Result&) {}

int Xe_ExprDataset::CanColumnChange(const Xe_WString&, const Xe_Variant&, const Xe_Variant&, int,
                                    const Xe_Component*, int) {
    return 1;
}

void Xe_ExprDataset::OnColumnChanged(const Xe_WString&, const Xe_Variant&, const Xe_Variant&, int,
                                     const Xe_Component*, int) {}

int Xe_ExprDataset::CanRowPosChange(int, int) { return 1; }
void Xe_ExprDataset::OnRowPosChanged(int, int) {}
void Xe_ExprDataset::OnRowInserted(int, int) {}
void Xe_ExprDataset::OnRowDeleting(int, int) {}
void Xe_ExprDataset::OnRowDeleted(int, int) {}
