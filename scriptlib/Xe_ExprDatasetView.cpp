// View objects of a dataset object: row sets, rows, column sets and cells.
#include "XeClassLib/Xe_Dataset.h"
#include "XeScriptLib/Xe_ExprDataset.h"

// Gives scripts small view objects over a dataset, each holding a kind, a start row, a row count,
// a column name and a pivot index rather than copied data. The dataset object's makers create the
// outer views, and asking a view for a property or item creates narrower ones, from row set to row
// or column set and down to a cell. Values are read from the underlying dataset at the time of the
// request. Each view holds a reference on its dataset object from construction to destruction, so
// the dataset object outlives its views.
Xe_ExprDatasetObject::Xe_ExprDatasetObject(int kind, Xe_ExprDataset* dataset, int start,
                                           int count, const Xe_WString& column, int pivotIndex)
    : Xe_ExprObject(dataset ? dataset->GetParentCtx() : nullptr), m_nKind(kind),
      m_pDataset(dataset), m_nStart(start), m_nCount(count), m_strColumn(column),
      m_nPivotIndex(pivotIndex) {
    if (m_pDataset) m_pDataset->AddRef();
}

Xe_ExprDatasetObject::~Xe_ExprDatasetObject() {
    if (m_pDataset) m_pDataset->Release();
}

// The dataset must not be null here, since its container is read directly, although the
// constructor accepts null.
void Xe_ExprDatasetObject::MakeValue(Xe_Variant& result, int kind, Xe_ExprDataset* dataset,
                                     int start, int count, const Xe_WString& column,
                                     int pivotIndex) {
    auto* o = new Xe_ExprDatasetObject(kind, dataset, start, count, column, pivotIndex);
    result.SetObject(dataset->GetSelfContainer(), dataset, o);
    o->Release(); // the value holds it now
}

Xe_Dataset* Xe_ExprDatasetObject::Dataset() const {
    return m_pDataset ? m_pDataset->GetDataset() : nullptr;
}

// A negative stored count means "through the last row" and is resolved against the current row
// count. With 10 rows, start 3 and count -1 this gives 7.
int Xe_ExprDatasetObject::EffectiveCount() const {
    if (m_nCount >= 0) return m_nCount;
    Xe_Dataset* d = Dataset();
    return d ? d->GetRowCount() - m_nStart : 0;
}

// Turns a subtotal row into the range of rows it summarises, with the end exclusive. Call it only
// with a dataset present and the start on a subtotal row.
void Xe_ExprDatasetObject::GroupRange(int& from, int& to) const {
    Xe_Dataset* d = Dataset();
    const int g = d->GetRowIndex(m_nStart);
    if (d->GetReverseSubSumStat() == 1) {
        // The subtotal precedes its rows here and the row index names the last of them: a subtotal
        // at 4 with index 7 gives 5 to 8.
        from = m_nStart + 1;
        to = g + 1;
    } else {
        // The subtotal follows its rows and the index names the first: a subtotal at 7 with index
        // 4 gives 4 to 7, leaving out the subtotal itself.
        from = g;
        to = m_nStart;
    }
}

Xe_WString Xe_ExprDatasetObject::GetID() const {
    if (!m_pDataset) return Xe_WString();
    Xe_WString id = m_pDataset->GetID();
    if (!m_strColumn.IsEmpty()) {
        id += u".";
        id += m_strColumn;
    }
    return id;
}

// Returns -1 when there is no dataset or the kind does not know the name. A return of 0 does not
// prove that the result was filled, because an empty column set leaves it untouched for sum, max,
// min and avg.
LONG Xe_ExprDatasetObject::GetProperty(const Xe_WString& name, const Xe_VariantList*,
                                       Xe_Variant& result) {
    Xe_Dataset* d = Dataset();
    if (!d) return -1;
    const int e = EffectiveCount();
    switch (m_nKind) {
    case ROWSET:
        // Columns are tested before built-in names, so a column called "count" hides the row
        // count.
        if (m_pDataset->IsColumn(name)) {
            // The stored count is passed on, not the effective one, so an open-ended row set
            // yields an open-ended column set.
            MakeValue(result, COLSET, m_pDataset, m_nStart, m_nCount, name);
            return 0;
        }
        if (!name.CompareNoCase(u"count")) {
            result = (LONG)(m_nCount < 0 ? 0 : d->GetCount(m_nStart, m_nStart + e));
            return 0;
        }
        return -1;
    case ROW:
        if (m_pDataset->IsColumn(name)) {
            MakeValue(result, CELL, m_pDataset, m_nStart, 1, name);
            return 0;
        }
        if (!name.CompareNoCase(u"count")) {
            result = (LONG)d->GetColCount();
            return 0;
        }
        if (!name.CompareNoCase(u"rowlevel") || !name.CompareNoCase(u"level")) {
            result = (LONG)d->GetRowLevel(m_nStart);
            return 0;
        }
        return -1;
    case COLSET:
        if (!name.CompareNoCase(u"count")) {
            result = (LONG)(e < 0 ? 0 : d->GetCount(m_nStart, m_nStart + e));
            return 0;
        }
        if (!name.CompareNoCase(u"sum")) {
            // The range runs from the start up to, but not including, start plus count; start 2
            // and count 3 cover rows 2, 3 and 4.
            if (e > 0) d->GetSum((const WCHAR*)m_strColumn, m_nStart, m_nStart + e, result, m_nPivotIndex);
            return 0;
        }
        if (!name.CompareNoCase(u"max")) {
            if (e > 0) d->GetMax((const WCHAR*)m_strColumn, m_nStart, m_nStart + e, result, m_nPivotIndex);
            return 0;
        }
        if (!name.CompareNoCase(u"min")) {
            if (e > 0) d->GetMin((const WCHAR*)m_strColumn, m_nStart, m_nStart + e, result, m_nPivotIndex);
            return 0;
        }
        if (!name.CompareNoCase(u"avg")) {
            if (e > 0) result = d->GetAvg((const WCHAR*)m_strColumn, m_nStart, m_nStart + e, m_nPivotIndex);
            return 0;
        }
        return -1;
    // Cells land here. Row level 0 or below is a detail row; a higher level is a subtotal, whose
    // value is computed over its group.
    default: {
        const bool detail = d->GetRowLevel(m_nStart) <= 0;
        int from = 0, to = 0;
        if (!detail) GroupRange(from, to);
        if (!name.CompareNoCase(u"count")) {
            result = (LONG)(detail ? 1 : d->GetCount(from, to));
        } else if (detail) {
            // On a detail row, every name except "count" gives the cell's own value, so "sum" or
            // "max" of a single cell is that cell.
            d->GetColumn(m_nStart, (const WCHAR*)m_strColumn, result, m_nPivotIndex);
        } else if (!name.CompareNoCase(u"max")) {
            d->GetMax((const WCHAR*)m_strColumn, from, to, result, m_nPivotIndex);
        } else if (!name.CompareNoCase(u"min")) {
            d->GetMin((const WCHAR*)m_strColumn, from, to, result, m_nPivotIndex);
        } else if (!name.CompareNoCase(u"avg")) {
            result = d->GetAvg((const WCHAR*)m_strColumn, from, to, m_nPivotIndex);
        } else {
            // Any other name on a subtotal cell falls back to the sum, so this kind never reports
            // an unknown property.
            d->GetSum((const WCHAR*)m_strColumn, from, to, result, m_nPivotIndex);
        }
        return 0;
    }
    }
}

int Xe_ExprDatasetObject::GetItemCount() const {
    Xe_Dataset* d = Dataset();
    if (!d) return 0;
    if (m_nKind == ROWSET) return m_nCount;
    if (m_nKind == ROW) return d->GetColCount();
    return 0;
}

// An index out of range still returns 0 and leaves the result as it was; only a lost dataset
// returns -1.
LONG Xe_ExprDatasetObject::GetItem(int index, Xe_Variant& result) {
    Xe_Dataset* d = Dataset();
    if (!d) return -1;
    const int e = EffectiveCount();
    if (m_nKind == ROWSET) {
        if (index >= 0 && index < e) MakeValue(result, ROW, m_pDataset, m_nStart + index, 1, Xe_WString());
    } else if (m_nKind == ROW) {
        if (index >= 0) {
            // An empty column id marks an index with no column, so no cell is made for it.
            const Xe_WString& id = d->GetColID(index);
            if (!id.IsEmpty()) MakeValue(result, CELL, m_pDataset, m_nStart, 1, id);
        }
    } else if (m_nKind == COLSET) {
        if (index >= 0 && index < e) {
            // Subtotal rows are stepped over: item i is the i-th detail row.
            const int n = d->GetRowCount();
            int i = index;
            // Each subtotal met moves the target one row on, and the loop then also checks the
            // added row. With start 0 and levels 0, 1, 0, item 1 first points at row 1, then moves
            // to row 2. The row count bound stops the scan at the end of the data.
            for (int j = 0; j <= i && m_nStart + j < n; ++j)
                if (d->GetRowLevel(m_nStart + j) > 0) ++i;
            MakeValue(result, CELL, m_pDataset, m_nStart + i, 1, m_strColumn, m_nPivotIndex);
        }
    }
    return 0;
}

LONG Xe_ExprDatasetObject::GetItem(const Xe_WString& name, Xe_Variant& result) {
    if (!Dataset()) return -1;
    // Unlike the property lookup, an unknown column is not an error here: the result is simply
    // left alone.
    if (!m_pDataset->IsColumn(name)) return 0;
    if (m_nKind == ROWSET) MakeValue(result, COLSET, m_pDataset, m_nStart, m_nCount, name);
    else if (m_nKind == ROW) MakeValue(result, CELL, m_pDataset, m_nStart, 1, name);
    return 0;
}

// Builds a descriptive label, not the data: a row view at 4 of dataset "ds" reads
// "[Dataset:ds:row:4]". Sets print the stored count, so an open-ended one shows its negative
// number.
int Xe_ExprDatasetObject::ConvToString(Xe_WString& text) const {
    text = u"[Dataset:";
    if (m_pDataset) text += m_pDataset->GetID();
    text += u":";
    switch (m_nKind) {
    case ROWSET:
    case COLSET:
        text += m_nKind == ROWSET ? u"rowset:" : u"colset:";
        text += Xe_WString::FromInteger(m_nStart);
        text += u",";
        text += Xe_WString::FromInteger(m_nCount);
        text += u"]";
        break;
    case ROW:
        text += u"row:";
        text += Xe_WString::FromInteger(m_nStart);
        text += u"]";
        break;
    default:
        text += u"]";
        break;
    }
    return 1;
}

// ---------------------------------------------------------------- makers on the dataset object

int Xe_ExprDataset::GetItemCount() const { return GetRowCount(); }

// The row count is taken now and stored, so the column set keeps that length if rows are added
// later.
LONG Xe_ExprDataset::GetItem(const Xe_WString& name, Xe_Variant& result) {
    if (m_pDataset && IsColumn(name))
        Xe_ExprDatasetObject::MakeValue(result, Xe_ExprDatasetObject::COLSET, this, 0,
                                        m_pDataset->GetRowCount(), name);
    return 0;
}

LONG Xe_ExprDataset::GetItem(int row, Xe_Variant& result) {
    if (m_pDataset && row >= 0 && row < m_pDataset->GetRowCount())
        Xe_ExprDatasetObject::MakeValue(result, Xe_ExprDatasetObject::ROW, this, row, 1,
                                        Xe_WString());
    return 0;
}

// Gives the column set behind one row: the row alone for a detail row, or the rows from its row
// index up to the row itself for a subtotal. The row is not range-checked here, so callers must
// pass a valid one.
int Xe_ExprDataset::GetColumnSet(int row, int column, Xe_Variant& result, int pivotIndex) {
    if (!m_pDataset) return 0;
    const Xe_WString& id = m_pDataset->GetColID(column);
    if (m_pDataset->GetRowLevel(row) <= 0) {
        Xe_ExprDatasetObject::MakeValue(result, Xe_ExprDatasetObject::COLSET, this, row, 1, id,
                                        pivotIndex);
        return 1;
    }
    const int start = m_pDataset->GetRowIndex(row);
    Xe_ExprDatasetObject::MakeValue(result, Xe_ExprDatasetObject::COLSET, this, start,
                                    row - start, id, pivotIndex);
    return 1;
}

int Xe_ExprDataset::GetColumnSet(int row, const Xe_WString& column, Xe_Variant& result,
                                 int pivotIndex) {
    // An empty or unknown column name returns 0 with the result untouched, which lets the caller
    // tell failure from success.
    if (!m_pDataset || column.IsEmpty() || m_pDataset->GetColIndex((const WCHAR*)column) < 0)
        return 0;
    const int start = m_pDataset->GetRowLevel(row) <= 0 ? row : m_pDataset->GetRowIndex(row);
    // A subtotal at row 7 whose row index is 4 gives start 4 and count 3, covering rows 4 to 6.
    const int count = m_pDataset->GetRowLevel(row) <= 0 ? 1 : row - start;
    Xe_ExprDatasetObject::MakeValue(result, Xe_ExprDatasetObject::COLSET, this, start, count,
                                    column, pivotIndex);
    return 1;
}

// Uses the dataset object's current row position, so the outcome depends on where that position
// stands at the call.
int Xe_ExprDataset::GetColumnSet(const Xe_WString& column, Xe_Variant& result, int pivotIndex) {
    return GetColumnSet(m_nRowPos, column, result, pivotIndex);
}
