// Filling one dataset from another or from a list of datasets: Assign, AssignNF,
// Copy and CopyF replace the content; Append, AppendData and Merge add rows.
#include "XeClassLib/Xe_Dataset.h"

namespace {

// The mode decides what ReplaceFrom carries over besides columns, constants and rows. kAssign
// keeps row states and the row index, kAssignNF keeps row states but clears filter marks, kCopy
// turns changed or filtered rows into normal ones, and kCopyF leaves filtered rows out.
enum { kAssign, kAssignNF, kCopy, kCopyF };

} // namespace

// Run after rows have been added, because the row and location indexes describe the earlier set of
// rows. Clearing the lists and their flags together keeps a flag from pointing at an emptied
// index.
void Xe_Dataset::DropViews() {
    DropHides();
    RowIdx().Clear();
    m_bRowIndex = 0;
    LocIdx().Clear();
    m_bLocIndex = 0;
}

// Shared body of the four replacing calls. A null source empties this dataset and gives 0, while a
// non-physical dataset on either side gives 0 before anything is cleared.
int Xe_Dataset::ReplaceFrom(const Xe_Dataset* source, int mode) {
    if (!IsPhysical() || (source && !source->IsPhysical())) return 0;
    // Must come before ClearAll, which would otherwise wipe the rows about to be read.
    if (source == this) return GetRowCount();
    // A source held only through this dataset's lists stays alive while it is read.
    ClearAll();
    if (!source) return 0;
    // An id still present after ClearAll is kept; only an empty one is filled from the source.
    if (m_strId.IsEmpty()) m_strId = source->m_strId;
    m_nCodePage = source->m_nCodePage;
    m_constList = source->m_constList;
    m_colList = source->m_colList;
    m_recList = source->m_recList;
    // The original rows and the insert count belong with the row states, so only the two modes
    // that keep those states take them.
    if (mode == kAssign || mode == kAssignNF) {
        m_orgList = source->m_orgList;
        m_nInsertCount = source->m_nInsertCount;
    }
    if (mode == kAssign) {
        RowIdx() = source->RowIdx();
        m_bRowIndex = source->m_bRowIndex;
    }
    if (mode == kAssignNF) {
        m_nEditable = source->m_nEditable;
        m_nLinkMode = source->m_nLinkMode;
        CopyLinkFrom(source);
        // The row index is not taken over in this mode, so filter marks left on the records would
        // have no index to go with them.
        if (source->m_bRowIndex)
            for (int i = 0; i < m_recList.Count(); ++i)
                if (m_recList.GetItemNN(i)->GetFilter())
                    if (Xe_Record* own = m_recList.GetSafeItem(i, m_rowArena)) own->SetFilter(0);
    }
    // Tested on the source, since the copy modes have not taken these members over. If none of the
    // three holds, the passes over the rows below are skipped.
    const bool changed =
        source->m_orgList.Count() > 0 || source->m_bRowIndex || source->m_nInsertCount > 0;
    if (changed && mode == kCopy) {
        for (int i = 0; i < m_recList.Count(); ++i) {
            const Xe_Record* r = m_recList.GetItem(i);
            if (!r || (r->GetType() == XE_ROW_NORMAL && !r->GetFilter())) continue;
            if (Xe_Record* own = m_recList.GetSafeItem(i, m_rowArena)) {
                // Bits 12 to 15 of the flag survive and the rest is replaced: 0x3004 becomes
                // 0x3000 combined with XE_ROW_NORMAL.
                own->SetFlag((own->GetFlag() & 0xF000) | XE_ROW_NORMAL);
                // The original list was not copied in this mode, so an index into it would refer
                // to nothing here; -1 stands for no original row.
                own->SetOrgIdxINT(-1);
            }
        }
    }
    if (changed && mode == kCopyF) {
        // Going backwards keeps positions below i equal in both lists while rows are deleted. With
        // rows 1 and 3 of four filtered, deleting 3 leaves row 1 at position 1 in both.
        for (int i = m_recList.Count() - 1; i >= 0; --i) {
            const Xe_Record* r = source->m_recList.GetItem(i);
            if (r && r->GetFilter()) {
                m_recList.Delete(i, 1);
                continue;
            }
            const Xe_Record* mine = m_recList.GetItem(i);
            if (!mine || mine->GetType() == XE_ROW_NORMAL) continue;
            if (Xe_Record* own = m_recList.GetSafeItem(i, m_rowArena)) {
                own->SetType(XE_ROW_NORMAL);
                own->SetOrgIdxINT(-1);
            }
        }
    }
    if (m_strFilter.IsEmpty() && !m_strGroupKey.IsEmpty()) Regroup();
    return GetRowCount();
}

int Xe_Dataset::Assign(const Xe_Dataset* source) {
    return ReplaceFrom(source, kAssign);
}

int Xe_Dataset::AssignNF(const Xe_Dataset* source) {
    return ReplaceFrom(source, kAssignNF);
}

// The second argument is ignored, here and in CopyF.
int Xe_Dataset::Copy(const Xe_Dataset* source, unsigned int) {
    return ReplaceFrom(source, kCopy);
}

int Xe_Dataset::CopyF(const Xe_Dataset* source, unsigned int) {
    return ReplaceFrom(source, kCopyF);
}

// Touches only stored rows from the given position on, so rows that were there before an append
// keep their state.
void Xe_Dataset::NormaliseAppended(int from) {
    for (int i = from; i < m_recList.Count(); ++i) {
        const Xe_Record* r = m_recList.GetItem(i);
        if (!r || r->GetType() == XE_ROW_NORMAL) continue;
        if (Xe_Record* own = m_recList.GetSafeItem(i, m_rowArena)) {
            own->SetOrgIdxINT(-1);
            own->SetType(XE_ROW_NORMAL);
        }
    }
}

// Takes the record as a whole without comparing columns; whether the layouts fit is for the caller
// to decide.
int Xe_Dataset::AppendStored(const Xe_Record* record) {
    return m_recList.AddLink(record);
}

int Xe_Dataset::Append(const Xe_Dataset* source, int matchById, int takeConstants) {
    if (!source || !IsPhysical() || !source->IsPhysical()) return 0;
    // Reading from a copy keeps the source from growing while its rows are being appended.
    if (source == this) {
        const Xe_Dataset copy(*this);
        return Append(&copy, matchById, takeConstants);
    }
    // This is the stored count, not the shown one, because NormaliseAppended walks stored
    // positions.
    const int before = m_recList.Count();
    const int insertedBefore = m_nInsertCount;
    const int rows = source->GetRowCount();
    // An empty source leaves before the column step, so a dataset without columns gains none from
    // it, and constants are not taken either.
    if (rows <= 0) return GetRowCount();
    if (m_colList.Count() == 0) {
        for (int k = 0; k < source->m_colList.Count(); ++k) AddColumn(source->m_colList.GetItem(k));
    }
    // Translates a shown position into a stored one first; a position without a stored row gives
    // null and is passed over.
    const auto shownRecord = [&](int j) -> const Xe_Record* {
        const int stored = source->MapPosition(j);
        return stored < 0 ? nullptr : source->m_recList.GetItem(stored);
    };
    // Without matching by id, whole records are appended and column names play no part.
    if (!matchById) {
        for (int j = 0; j < rows; ++j)
            if (const Xe_Record* r = shownRecord(j)) AppendStored(r);
    } else {
        const int n = m_colList.Count();
        Xe_IntList map;
        bool any = false, identity = true;
        // The map gives, for each column here, its index in the source or -1. Columns A, B, C
        // against a source with B, A give 1, 0, -1: some match, but not in place, so cells are
        // copied one by one.
        for (int k = 0; k < n; ++k) {
            const int m = source->GetColIndex(m_colList.GetItemNN(k)->m_strId);
            map.Add(m);
            if (m >= 0) any = true;
            if (m != k) identity = false;
        }
        if (any && identity) {
            if (m_recList.Count() == 0)
                m_recList = source->m_recList;
            else
                for (int j = 0; j < rows; ++j)
                    if (const Xe_Record* r = shownRecord(j)) AppendStored(r);
        } else if (any) {
            Xe_Variant scratch;
            for (int j = 0; j < rows; ++j) {
                if (source->MapPosition(j) < 0) continue;
                const int row = AppendRow(1);
                if (row < 0) continue;
                // AppendRow returns a shown position, while GetSafeItem on the record list needs a
                // stored one.
                const int stored = MapPosition(row);
                Xe_Record* target = m_recList.GetSafeItem(stored < 0 ? row : stored, m_rowArena);
                if (!target) continue;
                for (int k = n - 1; k >= 0; --k) {
                    if (map.Items(k) < 0) continue;
                    const Xe_Variant* cell = source->PeekColumn(j, map.Items(k), scratch);
                    if (cell) target->SetColumn(k, cell);
                }
            }
        }
    }
    // Has to follow all three ways of adding rows, as linked records can bring a changed type and
    // an original index from the source.
    NormaliseAppended(before);
    // The appended rows end as normal rows, so they do not count as inserted.
    m_nInsertCount = insertedBefore;
    if (takeConstants && m_constList.Count() > 0 && source->m_constList.Count() > 0) {
        for (int k = 0; k < source->m_constList.Count(); ++k) {
            const Xe_Variable* v = source->m_constList.GetItem(k);
            // Only constants that already exist here get a new value; others in the source are
            // ignored.
            if (v && m_constList.FindId(v->m_strId) >= 0) SetConstColumn(v->m_strId, &v->m_varValue);
        }
    }
    DropViews();
    if (m_strFilter.IsEmpty() && !m_strGroupKey.IsEmpty()) Regroup();
    return GetRowCount();
}

// Columns are matched by id for each source in the list. The first entry must be physical, or
// nothing is appended, since it supplies the code page and, if this dataset has no columns, the
// columns too.
int Xe_Dataset::AppendData(const Xe_DatasetList* list) {
    if (!IsPhysical() || !list) return 0;
    const Xe_Dataset* first = list->GetItem(0);
    if (!first || !first->IsPhysical()) return 0;
    m_nCodePage = first->m_nCodePage;
    if (m_colList.Count() == 0) {
        for (int k = 0; k < first->m_colList.Count(); ++k) AddColumn(first->m_colList.GetItem(k));
    }
    const int n = m_colList.Count();
    for (int d = 0; d < list->Count(); ++d) {
        const Xe_Dataset* src = list->GetItem(d);
        if (!src || src == this || !src->IsPhysical() || src->GetRowCount() <= 0) continue;
        Xe_IntList map;
        bool any = false;
        for (int k = 0; k < n; ++k) {
            const int m = src->GetColIndex(m_colList.GetItemNN(k)->m_strId);
            map.Add(m);
            if (m >= 0) any = true;
        }
        // Without one shared column the source would only add rows with no cell filled.
        if (!any) continue;
        Xe_Variant scratch;
        for (int l = 0; l < src->GetRowCount(); ++l) {
            const int row = AppendRow(1);
            if (row < 0) continue;
            for (int k = n - 1; k >= 0; --k) {
                if (map.Items(k) < 0) continue;
                if (const Xe_Variant* cell = src->PeekColumn(l, map.Items(k), scratch)) SetColumn(row, k, cell);
            }
        }
    }
    // With no columns, every source fails the match above, so no row was added and the views still
    // hold.
    if (n > 0) {
        DropViews();
        if (m_strFilter.IsEmpty() && !m_strGroupKey.IsEmpty()) Regroup();
    }
    return GetRowCount();
}

// Adds a row for each source row and fills the columns whose ids match. Columns found only in the
// source are not added.
int Xe_Dataset::Merge(const Xe_Dataset* source) {
    if (!source || !IsPhysical() || !source->IsPhysical()) return 0;
    if (source == this) {
        const Xe_Dataset copy(*this);
        return Merge(&copy);
    }
    const int n = m_colList.Count();
    Xe_IntList map;
    for (int k = 0; k < n; ++k) map.Add(source->GetColIndex(m_colList.GetItemNN(k)->m_strId));
    const int rows = source->GetRowCount();
    Xe_Variant scratch;
    for (int i = 0; i < rows; ++i) {
        const int row = AppendRow(1);
        if (row < 0) continue;
        for (int k = 0; k < n; ++k) {
            if (map.Items(k) < 0) continue;
            if (const Xe_Variant* cell = source->PeekColumn(i, map.Items(k), scratch)) SetColumn(row, k, cell);
        }
    }
    DropViews();
    if (m_strFilter.IsEmpty() && !m_strGroupKey.IsEmpty()) Regroup();
    return GetRowCount();
}

// Joins the sources side by side into a dataset that has no rows yet: result row i combines row i
// of each source. Mode 1 shares columns with equal ids; any other mode prefixes them, so column
// name of dataset ds1 becomes ds1_name.
int Xe_Dataset::Merge(const Xe_DatasetList* list, int mode) {
    if (!IsPhysical()) return -1;
    if (!list || GetRowCount() > 0) return 0;
    // All passes below choose sources through this one test, so columns, row count and cells come
    // from the same datasets.
    const auto physical = [&](int d) -> const Xe_Dataset* {
        const Xe_Dataset* s = list->GetItem(d);
        return s && s != this && s->IsPhysical() ? s : nullptr;
    };
    for (int d = 0; d < list->Count(); ++d) {
        const Xe_Dataset* s = physical(d);
        if (!s) continue;
        for (int k = 0; k < s->m_colList.Count(); ++k) {
            const Xe_ColInfo* info = s->m_colList.GetItem(k);
            if (!info) continue;
            if (mode == 1) {
                // The first source with a given id sets the column's definition.
                if (GetColIndex(info->m_strId) < 0) AddColumn(info);
            } else {
                AddColumn(s->m_strId + u"_" + info->m_strId, info->m_nType, info->m_nSize,
                          (short)info->m_nFlags);
            }
        }
    }
    // The longest source sets the row count: sources of 3 and 5 rows give 5, and the shorter one
    // fills nothing in the last two.
    int rows = 0;
    for (int d = 0; d < list->Count(); ++d)
        if (const Xe_Dataset* s = physical(d))
            if (s->GetRowCount() > rows) rows = s->GetRowCount();
    const int n = m_colList.Count();
    Xe_Variant held, scratch;
    for (int i = 0; i < rows; ++i) {
        const int row = AppendRow(1);
        if (row < 0) continue;
        const auto fill = [&](const Xe_Dataset* s, int k, int column) {
            if (column < 0 || i >= s->GetRowCount()) return;
            const Xe_Variant* target = PeekColumn(row, k, held);
            // A cell that already holds a value is kept, so the first source visited with a
            // non-null value wins. Null, 7 and 9 in that order leave 7.
            if (target && target->vt != XE_VAR_NULL) return;
            if (const Xe_Variant* cell = s->PeekColumn(i, column, scratch)) SetColumn(row, k, cell);
        };
        if (mode == 1) {
            for (int d = 0; d < list->Count(); ++d) {
                const Xe_Dataset* s = physical(d);
                if (!s) continue;
                for (int k = n - 1; k >= 0; --k) fill(s, k, s->GetColIndex(m_colList.GetItemNN(k)->m_strId));
            }
        } else {
            // Visiting the list from the end lets the later source win when prefixed ids coincide,
            // as with column b_c of dataset a and column c of dataset a_b, which both give a_b_c.
            for (int d = list->Count() - 1; d >= 0; --d) {
                const Xe_Dataset* s = physical(d);
                if (!s) continue;
                for (int c = 0; c < s->m_colList.Count(); ++c) {
                    const Xe_WString id = s->m_strId + u"_" + s->m_colList.GetItemNN(c)->m_strId;
                    const int k = m_colList.FindId(id);
                    if (k >= 0) fill(s, k, c);
                }
            }
        }
    }
    DropViews();
    if (m_strFilter.IsEmpty() && !m_strGroupKey.IsEmpty()) Regroup();
    return GetRowCount();
}
