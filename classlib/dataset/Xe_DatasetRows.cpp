// Row members of the dataset: counts and types, insert, append, delete, move and
// exchange, and change tracking as a whole (accept, undo, clear).
#include "Xe_Dataset.h"

namespace {

constexpr int kLowBits = 0xFFFFFF;

int LevelOf(int entry) {
    return (int)((unsigned)entry >> 24);
}

int WithLow(int entry, int low) {
    return (int)(((unsigned)entry & 0xFF000000u) | ((unsigned)low & (unsigned)kLowBits));
}

} // namespace

// ---------------------------------------------------------------- counts and types

int Xe_Dataset::GetRowCount() const {
    if (m_bLocIndex) return m_locIndex.Count();
    if (IsLinkedLive()) return GetRowCountByLink();
    if (IsLogical() && !IsGroup()) {
        if (!m_pBindDataset) return -1;
        if (IsPivot()) return m_rowCombos.Count2();
        return m_rowIndex.Count2();
    }
    if (m_bRowIndex) return m_rowIndex.Count();
    return m_recList.Count();
}

int Xe_Dataset::GetRowCountNF() const {
    if (IsLinkedLive()) return GetRowCountNFByLink();
    if (IsLogical() && !IsGroup()) {
        if (!m_pBindDataset) return -1;
        return m_rowIndex.Count2();
    }
    return m_recList.Count();
}

int Xe_Dataset::GetOrgBuffCount() const {
    const Xe_Dataset* s = Src();
    return s ? s->m_orgList.Count() : -1;
}

int Xe_Dataset::GetDelRowCount() const {
    const Xe_Dataset* s = Src();
    if (!s) return -1;
    int n = 0;
    for (int i = 0; i < s->m_orgList.Count(); ++i)
        if (s->m_orgList.GetItemNN(i)->GetType() == XE_ROW_DELETE) ++n;
    return n;
}

int Xe_Dataset::GetUpdateRowCount() const {
    const Xe_Dataset* s = Src();
    if (!s) return -1;
    int n = 0;
    for (int i = 0; i < s->m_recList.Count(); ++i) {
        const int t = s->m_recList.GetItemNN(i)->GetType();
        if (t == XE_ROW_INSERT || t == XE_ROW_UPDATE) ++n;
    }
    return n;
}

int Xe_Dataset::GetRowType(int position) const {
    if (IsLinkedLive()) return GetRowTypeByLink(position);
    if (IsPivot()) return PivotRowType(position);
    if (IsLogical() && !IsGroup()) return m_pBindDataset ? m_pBindDataset->GetRowType(position) : -1;
    const int stored = MapPosition(position);
    if (stored == -2) return XE_ROW_SUBSUM;
    return GetRowTypeNF(stored);
}

int Xe_Dataset::GetRowTypeNF(int storedRow) const {
    if (IsLinkedLive()) return GetRowTypeNFByLink(storedRow);
    if (IsLogical() && !IsGroup()) return m_pBindDataset ? m_pBindDataset->GetRowTypeNF(storedRow) : -1;
    const Xe_Record* r = m_recList.GetItem(storedRow);
    return r ? r->GetType() : 0;
}

int Xe_Dataset::GetType(int position) const {
    if (IsLogical() && !IsGroup()) return -1;
    if (m_bLocIndex) {
        if (position < 0 || position >= m_locIndex.Count()) return 0;
        const int e = m_locIndex.Items(position);
        if (LevelOf(e) > 0) return -1;
        position = e & kLowBits;
    }
    if (m_bRowIndex) {
        if (position < 0 || position >= m_rowIndex.Count()) return 0;
        const int e = m_rowIndex.Items(position);
        if (LevelOf(e) > 0) return XE_ROW_SUBSUM;
        position = e & kLowBits;
    }
    const Xe_Record* r = m_recList.GetItem(position);
    return r ? r->GetType() : 0;
}

int Xe_Dataset::GetOrgBuffType(int i) const {
    const Xe_Dataset* s = Src();
    if (!s) return -1;
    const Xe_Record* r = s->m_orgList.GetItem(i);
    return r ? r->GetType() : 0;
}

int Xe_Dataset::GetRowLevel(int position) const {
    if (!m_bRowIndex) return 0;
    if (IsLinkedLive())
        return position < 0 || position >= m_nodeIndex.Count() ? 0 : LevelOf(m_nodeIndex.Items(position));
    if (m_bLocIndex) {
        if (position < 0 || position >= m_locIndex.Count()) return 0;
        return LevelOf(m_locIndex.Items(position));
    }
    if (IsPivot()) return GetPivotRowLevel(position);
    if (IsLogical() && !IsGroup()) {
        if (position < 0 || position >= m_rowIndex.Count2()) return 0;
        return LevelOf(m_rowIndex.GetItem2(position, 0));
    }
    if (position < 0 || position >= m_rowIndex.Count()) return 0;
    return LevelOf(m_rowIndex.Items(position));
}

int Xe_Dataset::GetRowIndex(int position) const {
    if (!m_bRowIndex) return position;
    if (IsLinkedLive())
        return position < 0 || position >= m_nodeIndex.Count() ? -1 : m_nodeIndex.Items(position) & kLowBits;
    if (m_bLocIndex) {
        if (position < 0 || position >= m_locIndex.Count()) return -1;
        position = m_locIndex.Items(position) & kLowBits;
    }
    if (IsLogical() && !IsGroup()) {
        if (position < 0 || position >= m_rowIndex.Count2()) return -1;
        return m_rowIndex.GetItem2(position, 0) & kLowBits;
    }
    if (position < 0 || position >= m_rowIndex.Count()) return -1;
    return m_rowIndex.Items(position) & kLowBits;
}

int Xe_Dataset::GetRowIdxNF(int storedRow) const {
    if (!m_bRowIndex) return storedRow >= 0 && storedRow < GetRowCountNF() ? storedRow : -1;
    const bool pairs = IsLogical() && !IsGroup();
    const int count = pairs ? m_rowIndex.Count2() : m_rowIndex.Count();
    int position = -1;
    for (int i = 0; i < count; ++i) {
        const int e = pairs ? m_rowIndex.GetItem2(i, 0) : m_rowIndex.Items(i);
        if (LevelOf(e) == 0 && (e & kLowBits) == storedRow) {
            position = i;
            break;
        }
    }
    if (position < 0 || !m_bLocIndex) return position;
    for (int i = 0; i < m_locIndex.Count(); ++i) {
        const int e = m_locIndex.Items(i);
        if (LevelOf(e) == 0 && (e & kLowBits) == position) return i;
    }
    return -1;
}

int Xe_Dataset::SetRowType(int position, int type) {
    if (IsLogical() && !IsGroup()) return 0;
    const int stored = MapPosition(position);
    if (stored < 0) return 0;
    return SetRowTypeNF(stored, type);
}

int Xe_Dataset::SetRowTypeNF(int storedRow, int type) {
    if (IsLogical() && !IsGroup()) return 0;
    if (storedRow < 0 || storedRow >= m_recList.Count()) return 0;
    Xe_Record* r = m_recList.GetSafeItem(storedRow);
    if (!r) return 0;
    r->SetType(type);
    return 1;
}

int Xe_Dataset::IsUpdated() const {
    const Xe_Dataset* s = Src();
    if (!s) return 0;
    return s->m_nInsertCount > 0 || s->m_orgList.Count() > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- row operations

int Xe_Dataset::AppendRow(int asInserted) {
    if (IsLogical() && !IsGroup()) return -1;
    if (m_nEditable == 0 && m_nLinkMode == 1) return -2;
    Xe_Record fresh(m_colList.Count());
    const bool inserted = asInserted && m_nUpdate;
    fresh.SetType(inserted ? XE_ROW_INSERT : XE_ROW_NORMAL);
    const int stored = m_recList.Add(&fresh);
    if (stored < 0) return -9;
    if (m_colList.Count() > 0 && m_recList.GetItemNN(stored)->Count() < m_colList.Count()) {
        m_recList.Delete(stored, 1);
        return -5;
    }
    if (inserted) ++m_nInsertCount;
    int result = stored;
    if (m_bRowIndex) {
        result = m_rowIndex.Add(stored);
        if (m_bLocIndex) result = m_locIndex.Add(result);
    }
    return result;
}

int Xe_Dataset::InsertRow(int position, int asInserted) {
    if (IsLogical() && !IsGroup()) return -1;
    if (IsLinkedLive()) return InsertRowByLink(position, asInserted);
    const int count = m_recList.Count();
    int stored;
    if (!m_bRowIndex) {
        stored = position < 0 ? 0 : position > count ? count : position;
    } else {
        // The row view position to insert before; under the local filter it is read
        // through the local entry.
        int viewPos = position;
        if (m_bLocIndex) {
            viewPos = position >= 0 && position < m_locIndex.Count()
                          ? (m_locIndex.Items(position) & kLowBits)
                          : m_rowIndex.Count();
        }
        // A position past the end of the row view reads as entry 0.
        stored = viewPos >= 0 && viewPos < m_rowIndex.Count() ? (m_rowIndex.Items(viewPos) & kLowBits) : 0;
        if (stored > count) stored = count;
        position = viewPos;
    }
    Xe_Record fresh(m_colList.Count());
    const bool inserted = asInserted && m_nUpdate;
    fresh.SetType(inserted ? XE_ROW_INSERT : XE_ROW_NORMAL);
    if (m_recList.Insert(stored, &fresh) < 0) return -1;
    for (int i = 0; i < m_orgList.Count(); ++i) {
        const Xe_Record* r = m_orgList.GetItem(i);
        if (r && r->GetOrgIdx() > stored)
            if (Xe_Record* own = m_orgList.GetSafeItem(i)) own->SetOrgIdxINT(own->GetOrgIdx() + 1);
    }
    if (inserted) ++m_nInsertCount;
    if (!m_bRowIndex) return stored;
    for (int i = 0; i < m_rowIndex.Count(); ++i) {
        const int e = m_rowIndex.Items(i);
        if ((e & kLowBits) >= stored) m_rowIndex.Set(i, WithLow(e, (e & kLowBits) + 1));
    }
    int at = position < 0 ? 0 : position;
    if (at >= m_rowIndex.Count())
        at = m_rowIndex.Add(stored);
    else
        m_rowIndex.Insert(at, stored);
    if (m_bLocIndex) {
        // Keeps every shown row shown: later local entries move one up with their
        // row view positions, and the new row is shown at the local position.
        for (int i = 0; i < m_locIndex.Count(); ++i) {
            const int e = m_locIndex.Items(i);
            if ((e & kLowBits) >= at) m_locIndex.Set(i, WithLow(e, (e & kLowBits) + 1));
        }
        int local = 0;
        while (local < m_locIndex.Count() && (m_locIndex.Items(local) & kLowBits) < at) ++local;
        m_locIndex.Insert(local, at);
        return local;
    }
    return at;
}

int Xe_Dataset::AppendRowIndex(int entry) {
    if (IsLogical() && !IsGroup()) return m_rowIndex.Add2(entry, 0);
    return m_rowIndex.Add(entry);
}

int Xe_Dataset::ResetRecIndex() {
    m_rowIndex.Clear();
    if (IsLogical() && !IsGroup()) {
        const int n = m_pBindDataset ? m_pBindDataset->GetRowCountNF() : 0;
        for (int i = 0; i < n; ++i) m_rowIndex.Add2(i, 0);
        return 1;
    }
    for (int i = 0; i < m_recList.Count(); ++i) m_rowIndex.Add(i);
    return 1;
}

int Xe_Dataset::ReverseRow() {
    if (IsLogical() && !IsGroup()) return -1;
    const int n = m_recList.Count();
    for (int i = 0; i < n / 2; ++i) m_recList.Exchange(i, n - 1 - i);
    return GetRowCount();
}

LONG Xe_Dataset::DeleteRow(int position) {
    if (IsLogical() && !IsGroup()) return -1;
    if (IsLinkedLive()) return DeleteRowByLink(position);
    int localPos = -1, viewPos = position, stored = position;
    if (m_bRowIndex) {
        if (m_bLocIndex) {
            if (position < 0 || position >= m_locIndex.Count()) return -1;
            const int e = m_locIndex.Items(position);
            if (LevelOf(e) > 0) {
                m_locIndex.Delete(position, 1);
                for (int i = position; i < m_locIndex.Count(); ++i) {
                    const int x = m_locIndex.Items(i);
                    if (LevelOf(x) > 0) m_locIndex.Set(i, WithLow(x, (x & kLowBits) - 1));
                }
                return 0;
            }
            localPos = position;
            viewPos = e & kLowBits;
        }
        if (viewPos < 0 || viewPos >= m_rowIndex.Count()) return -1;
        const int e = m_rowIndex.Items(viewPos);
        if (LevelOf(e) > 0) {
            m_rowIndex.Delete(viewPos, 1);
            for (int i = viewPos; i < m_rowIndex.Count(); ++i) {
                const int x = m_rowIndex.Items(i);
                if (LevelOf(x) > 0) m_rowIndex.Set(i, WithLow(x, (x & kLowBits) - 1));
            }
            return 0;
        }
        stored = e & kLowBits;
    }
    if (stored < 0 || stored >= m_recList.Count()) return -1;
    if (m_nUpdate) {
        Xe_Record* row = m_recList.GetSafeItem(stored);
        if (!row) return -1;
        const int type = row->GetType();
        if (type == XE_ROW_INSERT) {
            if (m_nInsertCount > 0) --m_nInsertCount;
        } else if (type == XE_ROW_UPDATE) {
            Xe_Record* org = m_orgList.GetSafeItem(row->GetOrgIdx());
            if (!org) return -1;
            org->SetType(XE_ROW_DELETE);
            org->SetOrgIdxINT(stored);
        } else {
            row->SetType(XE_ROW_DELETE);
            row->SetOrgIdxINT(stored);
            if (m_orgList.AddLink(row) < 0) return -1;
        }
    }
    if (!m_bRowIndex) return m_recList.Delete(stored, 1) < 0 ? -1 : 0;
    if (localPos >= 0) m_locIndex.Delete(localPos, 1);
    m_rowIndex.Delete(viewPos, 1);
    m_recList.Delete(stored, 1);
    if (localPos >= 0) {
        for (int i = 0; i < m_locIndex.Count(); ++i) {
            const int x = m_locIndex.Items(i);
            if ((x & kLowBits) < viewPos) continue;
            if (LevelOf(x) == 0 || i < localPos || (x & kLowBits) > viewPos)
                m_locIndex.Set(i, WithLow(x, (x & kLowBits) - 1));
        }
    }
    for (int i = 0; i < m_rowIndex.Count(); ++i) {
        const int x = m_rowIndex.Items(i);
        if (LevelOf(x) == 0) {
            if ((x & kLowBits) >= stored) m_rowIndex.Set(i, WithLow(x, (x & kLowBits) - 1));
        } else if ((x & kLowBits) >= viewPos && (i < viewPos || (x & kLowBits) > viewPos)) {
            m_rowIndex.Set(i, WithLow(x, (x & kLowBits) - 1));
        }
    }
    return 0;
}

int Xe_Dataset::DeleteSelected() {
    if (IsLogical() && !IsGroup()) return -1;
    int deleted = 0;
    for (int pos = GetRowCount() - 1; pos >= 0; --pos) {
        const int stored = MapPosition(pos);
        if (stored < 0) continue;
        const Xe_Record* r = m_recList.GetItem(stored);
        if (!r || !r->GetSelect()) continue;
        SetSelect(pos, 0);
        if (DeleteRow(pos) == 0) ++deleted;
    }
    if (deleted > 0) {
        ClearSelect();
        if (m_strFilter.IsEmpty()) Regroup();
    }
    return deleted;
}

void Xe_Dataset::DeleteAll() {
    if (IsLogical() && !IsGroup()) return;
    m_rowIndex.Clear();
    m_bRowIndex = 0;
    m_locIndex.Clear();
    m_bLocIndex = 0;
    if (m_nUpdate) {
        for (int i = m_recList.Count() - 1; i >= 0; --i) DeleteRow(i);
        return;
    }
    m_orgList.Clear();
    m_recList.Clear();
}

int Xe_Dataset::MoveRow(int from, int to) {
    if (IsPivot()) return 0;
    if (IsLinkedLive()) return MoveRowByLink(from, to);
    if (m_recList.Count() == 0 || from == to) return 1;
    if (from < 0 || to < 0) return 0;
    int a = from, b = to;
    if (m_bRowIndex) {
        if (m_bLocIndex) {
            if (from >= m_locIndex.Count() || to >= m_locIndex.Count()) return 0;
            const int ea = m_locIndex.Items(from), eb = m_locIndex.Items(to);
            if (LevelOf(ea) > 0 || LevelOf(eb) > 0) return 0;
            a = ea & kLowBits;
            b = eb & kLowBits;
        }
        if (a >= m_rowIndex.Count() || b >= m_rowIndex.Count()) return 0;
        const int ea = m_rowIndex.Items(a), eb = m_rowIndex.Items(b);
        if (LevelOf(ea) > 0 || LevelOf(eb) > 0) return 0;
        const int sa = ea & kLowBits, sb = eb & kLowBits;
        if (sa >= m_recList.Count()) return 0;
        m_recList.Move(sa, sb >= m_recList.Count() ? m_recList.Count() - 1 : sb);
        // The moved row's stored index is already in the entry at the target; the
        // entries between take their neighbours' shifted by one.
        if (b < a)
            for (int p = a; p > b; --p) m_rowIndex.Set(p, m_rowIndex.Items(p - 1) + 1);
        else
            for (int p = a; p < b; ++p) m_rowIndex.Set(p, m_rowIndex.Items(p + 1) - 1);
        Regroup();
        return 1;
    }
    if (a >= m_recList.Count()) return 0;
    m_recList.Move(a, b >= m_recList.Count() ? m_recList.Count() - 1 : b);
    return 1;
}

int Xe_Dataset::ExChangeRow(int a, int b) {
    if (IsPivot()) return 0;
    if (IsLinkedLive()) return ExChangeRowByLink(a, b);
    if (m_recList.Count() == 0 || a == b) return 1;
    if (a < 0 || b < 0) return 0;
    const int sa = MapPosition(a), sb = MapPosition(b);
    if (sa < 0 || sb < 0) return 0;
    if (sa >= m_recList.Count() || sb >= m_recList.Count()) return 0;
    m_recList.Exchange(sa, sb);
    Regroup();
    return 1;
}

void Xe_Dataset::ApplyChange() {
    if (IsLogical() && !IsGroup()) return;
    for (int i = 0; i < m_recList.Count(); ++i) {
        const Xe_Record* r = m_recList.GetItem(i);
        if (!r || (r->GetType() == XE_ROW_NORMAL && r->GetOrgIdx() == -1)) continue;
        if (Xe_Record* own = m_recList.GetSafeItem(i)) {
            own->SetType(XE_ROW_NORMAL);
            own->SetOrgIdxINT(-1);
        }
    }
    m_nInsertCount = 0;
    m_orgList.Clear();
}

void Xe_Dataset::Reset() {
    if (IsLogical() && !IsGroup()) return;
    const int tracking = m_nUpdate;
    m_nUpdate = 0;
    for (int i = 0; i < m_recList.Count(); ++i) {
        const Xe_Record* r = m_recList.GetItem(i);
        if (!r || r->GetType() != XE_ROW_UPDATE) continue;
        const Xe_Record* org = m_orgList.GetItem(r->GetOrgIdx());
        if (!org) continue;
        const Xe_Record keep(*org);
        Xe_Record* own = m_recList.GetSafeItem(i);
        own->Assign(&keep);
        own->SetType(XE_ROW_NORMAL);
        own->SetOrgIdxINT(-1);
    }
    for (int i = m_orgList.Count() - 1; i >= 0; --i) {
        const Xe_Record* r = m_orgList.GetItem(i);
        if (!r || r->GetType() != XE_ROW_DELETE || r->GetOrgIdx() < 0) continue;
        const int at = r->GetOrgIdx() < m_recList.Count() ? r->GetOrgIdx() : m_recList.Count();
        const int placed = m_recList.Insert(at, r);
        if (Xe_Record* own = m_recList.GetSafeItem(placed)) {
            own->SetType(XE_ROW_NORMAL);
            own->SetOrgIdxINT(-1);
        }
    }
    // Inserted rows go by their stored index: the row view no longer names the rows
    // step 2 put back, so it is rebuilt when active and the caller regroups.
    for (int i = m_recList.Count() - 1; i >= 0; --i)
        if (m_recList.GetItemNN(i)->GetType() == XE_ROW_INSERT) m_recList.Delete(i, 1);
    if (m_bRowIndex) ResetRecIndex();
    m_locIndex.Clear();
    m_bLocIndex = 0;
    m_nInsertCount = 0;
    m_orgList.Clear();
    m_nUpdate = tracking;
}

void Xe_Dataset::ClearAll() {
    m_recList.Clear();
    m_colList.Clear();
    m_constList.Clear();
    m_orgList.Clear();
    m_rowIndex.Clear();
    m_bRowIndex = 0;
    m_nInsertCount = 0;
    if (!IsLogical()) {
        m_groupKeys.Clear();
        m_bGroup = 0;
        m_pivotKeys.Clear();
        m_bPivot = 0;
    }
    m_locIndex.Clear();
    m_bLocIndex = 0;
    m_strFilter2.Empty();
}
