// Row members of the dataset: counts and types, insert, append, delete, move and
// exchange, and change tracking as a whole (accept, undo, clear).
#include <algorithm>
#include <vector>

#include <xeport/assert.h>

#include "XeClassLib/Xe_Dataset.h"

namespace {

// Whether map holds each of 0..count-1 once (checked by invariants only).
[[maybe_unused]] bool IsPermutation(const int* map, int count) {
    // An empty map counts as a permutation even when the pointer is null, so this test has to come
    // before the null check.
    if (count == 0) return true;
    if (!map || count < 0) return false;
    std::vector<bool> seen((size_t)count, false);
    for (int i = 0; i < count; ++i) {
        // With count entries, each in range and none repeated, every value must be there, so no
        // second pass looks for gaps. {1, 0, 2} passes; {1, 1, 2} fails at i = 1.
        if (map[i] < 0 || map[i] >= count || seen[(size_t)map[i]]) return false;
        seen[(size_t)map[i]] = true;
    }
    return true;
}

// An index entry packs a level in its top 8 bits and a number in the low 24. Level 0 is a detail
// entry, a higher level a subtotal entry. The low part can be at most 16777215, which bounds the
// rows and positions an index can name.
constexpr int kLowBits = 0xFFFFFF;

// Shifted as unsigned, since a level of 128 or more sets the sign bit and would otherwise come out
// negative. 0x02000005 has level 2.
int LevelOf(int entry) {
    return (int)((unsigned)entry >> 24);
}

// Keeps the level of entry and replaces its low 24 bits. low is masked, so a number out of range
// cannot spill into the level. WithLow(0x02000005, 4) gives 0x02000004.
int WithLow(int entry, int low) {
    return (int)(((unsigned)entry & 0xFF000000u) | ((unsigned)low & (unsigned)kLowBits));
}

} // namespace

// ---------------------------------------------------------------- counts and types

int Xe_Dataset::GetRowCount() const {
    // Hides still pending are counted, not applied: a filter pass hides rows from the
    // last to the first and asks the count between two hides, which would otherwise
    // move the whole view each time. Pending positions are distinct and in the view.
    const int rowHides = m_nRowHideLow >= 0 ? (int)m_rowHides.size() : 0;
    if (m_bLocIndex) {
        // Subtracting is enough here because only local hides are pending; once row hides are
        // pending as well, the count is taken from LocIdx() instead.
        if (rowHides == 0) return m_locView.Count() - (m_nLocHideLow >= 0 ? (int)m_locHides.size() : 0);
        return LocIdx().Count();
    }
    if (IsLinkedLive()) return GetRowCountByLink();
    if (IsLogical() && !IsGroup()) {
        if (!m_pBindDataset) return -1;
        if (IsPivot()) return m_rowCombos.Count2();
        // Entries of a bound view are pairs of ints, so Count2 gives its rows where Count would
        // give the single ints.
        return m_rowView.Count2() - rowHides;
    }
    if (m_bRowIndex) return m_rowView.Count() - rowHides;
    return m_recList.Count();
}

// For a plain or group dataset this is the number of stored records, whatever its row view or
// local index shows, so subtotal rows are not in it. -1 means a view with nothing bound, which is
// not the same as 0 rows.
int Xe_Dataset::GetRowCountNF() const {
    if (IsLinkedLive()) return GetRowCountNFByLink();
    if (IsLogical() && !IsGroup()) {
        if (!m_pBindDataset) return -1;
        // A pivot view's rows are its pivot rows, not the bound records behind them.
        if (IsPivot()) return m_rowCombos.Count2();
        return RowIdx().Count2();
    }
    return m_recList.Count();
}

int Xe_Dataset::GetOrgBuffCount() const {
    const Xe_Dataset* s = Src();
    return s ? s->m_orgList.Count() : -1;
}

// A deleted row lives on only in the originals list, where DeleteRow gives it this type, so it is
// counted there on each call. A row that was inserted and then deleted under tracking leaves no
// entry and is not counted.
int Xe_Dataset::GetDelRowCount() const {
    const Xe_Dataset* s = Src();
    if (!s) return -1;
    int n = 0;
    for (int i = 0; i < s->m_orgList.Count(); ++i)
        if (s->m_orgList.GetItemNN(i)->GetType() == XE_ROW_DELETE) ++n;
    return n;
}

// Inserted rows are counted along with updated ones. Deleted rows have left the record list, so
// they do not show up in this number.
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
    // MapPosition answers -2 for a subtotal row, which has no record to ask. Other positions go on
    // to GetRowTypeNF, where a missing record reads as type 0.
    if (stored == -2) return XE_ROW_SUBSUM;
    return GetRowTypeNF(stored);
}

int Xe_Dataset::GetRowTypeNF(int storedRow) const {
    if (IsLinkedLive()) return GetRowTypeNFByLink(storedRow);
    if (IsLogical() && !IsGroup()) return m_pBindDataset ? m_pBindDataset->GetRowTypeNF(storedRow) : -1;
    const Xe_Record* r = m_recList.GetItem(storedRow);
    return r ? r->GetType() : 0;
}

// Unwraps the position one index at a time: a local entry names a row view position, a row view
// entry names a record. If local position 3 holds 7 and row view position 7 holds 12, the type is
// that of record 12. A subtotal entry ends the walk, with -1 from the local index and
// XE_ROW_SUBSUM from the row view; a position out of range gives 0.
int Xe_Dataset::GetType(int position) const {
    if (IsLogical() && !IsGroup()) return -1;
    if (m_bLocIndex) {
        if (position < 0 || position >= LocIdx().Count()) return 0;
        const int e = LocIdx().Items(position);
        if (LevelOf(e) > 0) return -1;
        position = e & kLowBits;
    }
    if (m_bRowIndex) {
        if (position < 0 || position >= RowIdx().Count()) return 0;
        const int e = RowIdx().Items(position);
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

// 0 stands for a detail row, for a position out of range and for a dataset without a row index
// alike, so the level alone does not tell whether a position exists.
int Xe_Dataset::GetRowLevel(int position) const {
    if (!m_bRowIndex) return 0;
    if (IsLinkedLive())
        return position < 0 || position >= m_nodeIndex.Count() ? 0 : LevelOf(m_nodeIndex.Items(position));
    if (m_bLocIndex) {
        if (position < 0 || position >= LocIdx().Count()) return 0;
        // A local detail entry shows the row view entry it names, which may be a
        // subtotal row.
        const int e = LocIdx().Items(position);
        if (LevelOf(e) > 0) return LevelOf(e);
        position = e & kLowBits;
    }
    if (IsPivot()) return GetPivotRowLevel(position);
    if (IsLogical() && !IsGroup()) {
        if (position < 0 || position >= RowIdx().Count2()) return 0;
        // Only the first int of a view's pair carries the level.
        return LevelOf(RowIdx().GetItem2(position, 0));
    }
    if (position < 0 || position >= RowIdx().Count()) return 0;
    return LevelOf(RowIdx().Items(position));
}

// Returns the low part of the entry whatever its level: a record number for a detail row, but a
// position for a subtotal row. Callers that need a record must check the level first. Without a
// row index the position comes back as it is, with no range check.
int Xe_Dataset::GetRowIndex(int position) const {
    if (!m_bRowIndex) return position;
    if (IsLinkedLive())
        return position < 0 || position >= m_nodeIndex.Count() ? -1 : m_nodeIndex.Items(position) & kLowBits;
    if (m_bLocIndex) {
        if (position < 0 || position >= LocIdx().Count()) return -1;
        position = LocIdx().Items(position) & kLowBits;
    }
    if (IsLogical() && !IsGroup()) {
        if (position < 0 || position >= RowIdx().Count2()) return -1;
        return RowIdx().GetItem2(position, 0) & kLowBits;
    }
    if (position < 0 || position >= RowIdx().Count()) return -1;
    return RowIdx().Items(position) & kLowBits;
}

// Goes from a stored row to the position that shows it, by scanning the row view and then the
// local index, so a call inside a loop over all rows costs quadratic time. -1 means the row does
// not show in one of the two.
int Xe_Dataset::GetRowIdxNF(int storedRow) const {
    if (!m_bRowIndex) return storedRow >= 0 && storedRow < GetRowCountNF() ? storedRow : -1;
    const bool pairs = IsLogical() && !IsGroup();
    const int count = pairs ? RowIdx().Count2() : RowIdx().Count();
    int position = -1;
    for (int i = 0; i < count; ++i) {
        const int e = pairs ? RowIdx().GetItem2(i, 0) : RowIdx().Items(i);
        // The level has to be tested too: the low bits of a subtotal entry are a position and
        // could equal storedRow by chance.
        if (LevelOf(e) == 0 && (e & kLowBits) == storedRow) {
            position = i;
            break;
        }
    }
    if (position < 0 || !m_bLocIndex) return position;
    for (int i = 0; i < LocIdx().Count(); ++i) {
        const int e = LocIdx().Items(i);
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

// Sets the type alone. m_nInsertCount and the originals list stay as they are, and the result is 1
// when the type was set and 0 when it was not.
int Xe_Dataset::SetRowTypeNF(int storedRow, int type) {
    if (IsLogical() && !IsGroup()) return 0;
    if (storedRow < 0 || storedRow >= m_recList.Count()) return 0;
    // Stored records are written through GetSafeItem with the row arena and only read through
    // GetItem; keep to this when adding a write.
    Xe_Record* r = m_recList.GetSafeItem(storedRow, m_rowArena);
    if (!r) return 0;
    r->SetType(type);
    return 1;
}

// Both tests are needed: an inserted row is only counted and leaves nothing among the originals,
// while updated and deleted rows are found there.
int Xe_Dataset::IsUpdated() const {
    const Xe_Dataset* s = Src();
    if (!s) return 0;
    return s->m_nInsertCount > 0 || s->m_orgList.Count() > 0 ? 1 : 0;
}

// ---------------------------------------------------------------- row operations

int Xe_Dataset::PlaceNewRecord(Xe_RecList& list, int index, int count, int type) {
    // Serves two lists: AppendRow and InsertRow place rows in m_recList, AddOrgRecord places
    // originals in m_orgList. An index equal to list.Count() appends.
    XE_ASSERT(index >= 0 && index <= list.Count() && count >= 0);
    const int at = list.InsertNew(index, m_rowArena);
    if (at < 0) return -1;
    Xe_Record* r = list.GetItem(at);
    r->SetType(type);
    if (count > 0) r->AllocItemsIn(m_rowArena, count);
    return at;
}

// Returns the position that shows the new row: its local position, row view position or stored
// index, depending on which indexes are active. Failures are -1 for a view, -2 for a dataset in
// link mode 1 that is not editable, -9 when no record could be placed and -5 when its cells could
// not be made.
int Xe_Dataset::AppendRow(int asInserted) {
    if (IsLogical() && !IsGroup()) return -1;
    if (m_nEditable == 0 && m_nLinkMode == 1) return -2;
    // A row counts as inserted only while changes are tracked; otherwise it is a normal row from
    // the start and Reset leaves it in place.
    const bool inserted = asInserted && m_nUpdate;
    const int stored = PlaceNewRecord(m_recList, m_recList.Count(), m_colList.Count(),
                                      inserted ? XE_ROW_INSERT : XE_ROW_NORMAL);
    if (stored < 0) return -9;
    // A record short of cells is taken out again here, before the insert count, the views or the
    // indexes have taken note of it.
    if (m_colList.Count() > 0 && m_recList.GetItemNN(stored)->Count() < m_colList.Count()) {
        m_recList.Delete(stored, 1);
        return -5;
    }
    if (inserted) ++m_nInsertCount;
    // A null map says that no existing record changes its number, which lets ViewsRenumber add one
    // entry instead of rebuilding each view.
    if (m_views.Count() > 0) ViewsRenumber(nullptr, 0, &stored, 1);
    int result = stored;
    if (m_bRowIndex) {
        // The local entry must name the row view position just returned, not the record, so the
        // two adds cannot change places.
        result = RowIdx().Add(stored);
        if (m_bLocIndex) result = LocIdx().Add(result);
    }
    return result;
}

// Works with three numbers: stored is the record's place, at its row view position, and local its
// local position, which stays -1 when the local index is off. The record is placed first, then
// views, row view and local index are brought in step, and the position in the outermost active
// index is returned.
int Xe_Dataset::InsertRow(int position, int asInserted) {
    if (IsLogical() && !IsGroup()) return -1;
    if (IsLinkedLive()) return InsertRowByLink(position, asInserted);
    const int count = m_recList.Count();
    int stored, at = 0, local = -1;
    if (!m_bRowIndex) {
        // Without an index the position is the stored row, clamped into the list: in a dataset of
        // 5 rows, -3 inserts at 0 and 9 inserts at 5, the end.
        stored = position < 0 ? 0 : position > count ? count : position;
    } else {
        Xe_IntList& rows = RowIdx();
        at = position;
        if (m_bLocIndex) {
            // The row view position to insert before: that of the first detail row at
            // or after the local position (a local subtotal entry names a local
            // position), the end of the row view past the last one.
            Xe_IntList& loc = LocIdx();
            local = position < 0 ? 0 : std::min(position, loc.Count());
            at = rows.Count();
            for (int j = local; j < loc.Count(); ++j) {
                const int e = loc.Items(j);
                if (LevelOf(e) == 0) {
                    at = e & kLowBits;
                    break;
                }
            }
        }
        // A position past the end of the row view reads as entry 0.
        stored = at >= 0 && at < rows.Count() ? (rows.Items(at) & kLowBits) : 0;
        if (stored > count) stored = count;
        at = at < 0 ? 0 : std::min(at, rows.Count());
    }
    const bool inserted = asInserted && m_nUpdate;
    if (PlaceNewRecord(m_recList, stored, m_colList.Count(), inserted ? XE_ROW_INSERT : XE_ROW_NORMAL) < 0)
        return -1;
    for (int i = 0; i < m_orgList.Count(); ++i) {
        const Xe_Record* r = m_orgList.GetItem(i);
        if (r && r->GetOrgIdx() > stored)
            if (Xe_Record* own = m_orgList.GetSafeItem(i)) own->SetOrgIdxINT(own->GetOrgIdx() + 1);
    }
    if (inserted) ++m_nInsertCount;
    if (m_views.Count() > 0) {
        std::vector<int> map((size_t)count);
        // count is the number of rows before the insert, since the map is read by old number. With
        // 4 rows and stored = 2 it is 0, 1, 3, 4, and the free number 2 is the added record.
        for (int r = 0; r < count; ++r) map[(size_t)r] = r < stored ? r : r + 1;
        ViewsRenumber(map.data(), count, &stored, 1);
    }
    if (!m_bRowIndex) return stored;
    // Detail entries name records, subtotal entries positions: each moves with what
    // it names. A group starting at the insertion point takes the new row in.
    const bool reverse = m_nReverseSubSum != 0;
    // Makes room for one entry at point. Detail entries are compared with recordsFrom, because
    // they name something outside this list; subtotal entries are compared with point, because
    // they name positions within it. With point = 4, a subtotal naming 4 keeps it, but becomes 5
    // when reversed.
    auto shiftPositions = [&](Xe_IntList& list, int point, int recordsFrom) {
        const int n = list.Count();
        int* d = n > 0 ? list.GetBufferList(n) : nullptr;
        for (int i = 0; d && i < n; ++i) {
            const int low = d[i] & kLowBits;
            if (LevelOf(d[i]) == 0) {
                if (low >= recordsFrom) d[i] = WithLow(d[i], low + 1);
            } else if (reverse ? low >= point : low > point) {
                d[i] = WithLow(d[i], low + 1);
            }
        }
    };
    Xe_IntList& rows = RowIdx();
    // Must run before the new entry goes in: that entry names stored itself and would be raised by
    // one with the others.
    shiftPositions(rows, at, stored);
    if (at >= rows.Count())
        rows.Add(stored);
    else
        rows.Insert(at, stored);
    if (local < 0) return at;
    // Every shown row stays shown and the new one shows at the local position.
    Xe_IntList& loc = LocIdx();
    // Local detail entries name row view positions, so here at plays the part that stored has for
    // the row view.
    shiftPositions(loc, local, at);
    if (local >= loc.Count())
        loc.Add(at);
    else
        loc.Insert(local, at);
    return local;
}

// Takes the entry in packed form, level included, and does not check it against the records. For a
// view the second int of the pair is 0.
int Xe_Dataset::AppendRowIndex(int entry) {
    if (IsLogical() && !IsGroup()) return RowIdx().Add2(entry, 0);
    return RowIdx().Add(entry);
}

// The result holds detail entries only, one for every record in stored order. m_bRowIndex, the
// local index and the group keys are not touched, so the caller has to settle those.
int Xe_Dataset::ResetRecIndex() {
    RowIdx().Clear();
    // Filled in one pass: the identity order (pairs over the bound rows for a view).
    if (IsLogical() && !IsGroup()) {
        m_rowView.Reset2(m_pBindDataset ? m_pBindDataset->GetRowCountNF() : 0, 0);
        return 1;
    }
    m_rowView.Reset(m_recList.Count());
    return 1;
}

int Xe_Dataset::ReverseRow() {
    if (IsLogical() && !IsGroup()) return -1;
    const int n = m_recList.Count();
    // Swaps pairs from both ends towards the middle; with an odd number of rows the middle one
    // stays.
    for (int i = 0; i < n / 2; ++i) m_recList.Exchange(i, n - 1 - i);
    if (n > 1 && !IsLinkedLive() && (m_bRowIndex || m_views.Count() > 0)) {
        std::vector<int> map((size_t)n);
        // This map is its own inverse. With 5 rows, record 1 goes to 3 and record 3 to 1.
        for (int i = 0; i < n; ++i) map[(size_t)i] = n - 1 - i;
        ReorderViews(map.data(), n);
        // ReorderIndex keeps detail entries only, so a grouped dataset needs its groups worked out
        // again.
        if (m_bRowIndex && m_groupKeys.Count() > 0) RecalcGroup();
    }
    return GetRowCount();
}

// Unwraps the position down to a stored row, notes the deletion while changes are tracked, tells
// the views, then removes the record and its entries. Deleting a subtotal row removes only index
// entries and no record, yet it also returns 0, so 0 does not prove that a record went.
LONG Xe_Dataset::DeleteRow(int position) {
    if (IsLogical() && !IsGroup()) return -1;
    if (IsLinkedLive()) return DeleteRowByLink(position);
    int localPos = -1, viewPos = position, stored = position;
    if (m_bRowIndex) {
        if (m_bLocIndex) {
            if (position < 0 || position >= LocIdx().Count()) return -1;
            const int e = LocIdx().Items(position);
            if (LevelOf(e) > 0) {
                LocIdx().Delete(position, 1);
                // Only the local index had this entry, so the row view stays as it is and local
                // detail entries keep their numbers. Later subtotals that name a position past it
                // move down: with position 6 deleted, one naming 9 now names 8.
                for (int i = position; i < LocIdx().Count(); ++i) {
                    const int x = LocIdx().Items(i);
                    if (LevelOf(x) > 0 && (x & kLowBits) > position)
                        LocIdx().Set(i, WithLow(x, (x & kLowBits) - 1));
                }
                return 0;
            }
            localPos = position;
            viewPos = e & kLowBits;
        }
        if (viewPos < 0 || viewPos >= RowIdx().Count()) return -1;
        const int e = RowIdx().Items(viewPos);
        if (LevelOf(e) > 0) {
            // Later subtotal entries that name a position past the deleted one move
            // down with it; one naming an earlier position keeps it.
            RowIdx().Delete(viewPos, 1);
            for (int i = viewPos; i < RowIdx().Count(); ++i) {
                const int x = RowIdx().Items(i);
                if (LevelOf(x) > 0 && (x & kLowBits) > viewPos) RowIdx().Set(i, WithLow(x, (x & kLowBits) - 1));
            }
            if (localPos >= 0) {
                // The local entry that showed it goes too, and the local index keeps
                // naming the same row view entries.
                LocIdx().Delete(localPos, 1);
                for (int i = 0; i < LocIdx().Count(); ++i) {
                    const int x = LocIdx().Items(i);
                    const int low = x & kLowBits;
                    // The two kinds of entry name different lists: a detail entry a row view
                    // position, a subtotal entry a local one. With viewPos 5 and localPos 2, a
                    // detail entry 7 becomes 6 and a subtotal naming 3 becomes 2.
                    if (LevelOf(x) == 0 ? low > viewPos : low > localPos)
                        LocIdx().Set(i, WithLow(x, low - 1));
                }
            }
            return 0;
        }
        stored = e & kLowBits;
    }
    if (stored < 0 || stored >= m_recList.Count()) return -1;
    // What is kept depends on the row's type. An inserted row is only uncounted, as there is
    // nothing to bring back. An updated row already has its original, which becomes the deletion
    // entry. A row in another state goes into the originals itself.
    if (m_nUpdate) {
        Xe_Record* row = m_recList.GetSafeItem(stored, m_rowArena);
        if (!row) return -1;
        const int type = row->GetType();
        if (type == XE_ROW_INSERT) {
            if (m_nInsertCount > 0) --m_nInsertCount;
        } else if (type == XE_ROW_UPDATE) {
            Xe_Record* org = m_orgList.GetSafeItem(row->GetOrgIdx());
            if (!org) return -1;
            org->SetType(XE_ROW_DELETE);
            // In a row this number is the index of its original; in an original it is a stored
            // row. Here it becomes the place the row held when it was deleted, which Reset uses to
            // put it back.
            org->SetOrgIdxINT(stored);
        } else {
            row->SetType(XE_ROW_DELETE);
            row->SetOrgIdxINT(stored);
            // The row is linked into the originals while the record list still holds it; the
            // delete further down must stay after this.
            if (m_orgList.AddLink(row) < 0) return -1;
        }
    }
    if (m_views.Count() > 0) {
        const int count = m_recList.Count();
        std::vector<int> map((size_t)count);
        // The record is still in the list here, so count covers every old number. With 4 rows and
        // row 1 deleted the map is 0, -1, 1, 2.
        for (int r = 0; r < count; ++r) map[(size_t)r] = r < stored ? r : r == stored ? -1 : r - 1;
        ViewsRenumber(map.data(), count, nullptr, 0);
    }
    if (!m_bRowIndex) return m_recList.Delete(stored, 1) < 0 ? -1 : 0;
    if (localPos >= 0) LocIdx().Delete(localPos, 1);
    RowIdx().Delete(viewPos, 1);
    m_recList.Delete(stored, 1);
    if (localPos >= 0) {
        for (int i = 0; i < LocIdx().Count(); ++i) {
            const int x = LocIdx().Items(i);
            if ((x & kLowBits) < viewPos) continue;
            if (LevelOf(x) == 0 || i < localPos || (x & kLowBits) > viewPos)
                LocIdx().Set(i, WithLow(x, (x & kLowBits) - 1));
        }
    }
    for (int i = 0; i < RowIdx().Count(); ++i) {
        const int x = RowIdx().Items(i);
        if (LevelOf(x) == 0) {
            // The entry of the deleted record is already out, so this reaches the records after
            // it, each of which moved down by one.
            if ((x & kLowBits) >= stored) RowIdx().Set(i, WithLow(x, (x & kLowBits) - 1));
        } else if ((x & kLowBits) >= viewPos && (i < viewPos || (x & kLowBits) > viewPos)) {
            // A subtotal naming a later position moves down. One that named the deleted row keeps
            // the number if it stands after that place, where the next row now is, and goes to the
            // row before if it stands ahead of it. With viewPos 4, an entry at 6 naming 4 stays,
            // while one at 2 naming 4 becomes 3.
            RowIdx().Set(i, WithLow(x, (x & kLowBits) - 1));
        }
    }
    // A group left next to the deleted row regroups.
    if (m_strFilter.IsEmpty() && m_groupKeys.Count() > 0) {
        bool next = localPos >= 0 && localPos < LocIdx().Count() && LevelOf(LocIdx().Items(localPos)) > 0;
        // Forward, the entry that moved into the deleted place is looked at; reversed, the one
        // just before it.
        const int at = m_nReverseSubSum ? viewPos - 1 : viewPos;
        if (!next) next = at >= 0 && at < RowIdx().Count() && LevelOf(RowIdx().Items(at)) > 0;
        if (next) RecalcGroup();
    }
    return 0;
}

int Xe_Dataset::DeleteSelected() {
    if (IsLogical() && !IsGroup()) return -1;
    int deleted = 0;
    // Runs from the last position to the first, so that taking out a row does not shift the
    // positions still to be visited.
    for (int pos = GetRowCount() - 1; pos >= 0; --pos) {
        const int stored = MapPosition(pos);
        if (stored < 0) continue;
        const Xe_Record* r = m_recList.GetItem(stored);
        if (!r || !r->GetSelect()) continue;
        // The selection has to be cleared while pos still names this row; after the delete another
        // row may stand there.
        SetSelect(pos, 0);
        if (DeleteRow(pos) == 0) ++deleted;
    }
    if (deleted > 0) {
        ClearSelect();
        if (m_strFilter.IsEmpty() && m_groupKeys.Count() > 0) Regroup();
    }
    return deleted;
}

void Xe_Dataset::DeleteAll() {
    if (IsLogical() && !IsGroup()) return;
    // Bound views lose every row at once, not one renumbering per row.
    const int count = m_recList.Count();
    if (m_views.Count() > 0 && count > 0) {
        const std::vector<int> gone((size_t)count, -1);
        ViewsRenumber(gone.data(), count, nullptr, 0);
    }
    // The list of views is emptied for the time being, so that DeleteRow, called row by row under
    // tracking, finds none to renumber. They were told above that all rows went, and they must be
    // put back afterwards to stay bound.
    const Xe_PtrList views = m_views;
    m_views = Xe_PtrList();
    DeleteAllRows();
    m_views = views;
}

void Xe_Dataset::DeleteAllRows() {
    // Both indexes go first, so that the position given to DeleteRow below is the stored row
    // itself.
    RowIdx().Clear();
    m_bRowIndex = 0;
    LocIdx().Clear();
    m_bLocIndex = 0;
    if (m_nUpdate) {
        // From the end, each row is noted with its own index as the place to return to. From the
        // front every row would be noted at 0.
        for (int i = m_recList.Count() - 1; i >= 0; --i) DeleteRow(i);
        return;
    }
    m_orgList.Clear();
    m_recList.Clear();
}

// Takes shown positions. Returns 1 also when there is nothing to move, and 0 when the move is
// refused: for a pivot, a negative position, one past the active index or a subtotal row, which
// has no record to move.
int Xe_Dataset::MoveRow(int from, int to) {
    if (IsPivot()) return 0;
    if (IsLinkedLive()) return MoveRowByLink(from, to);
    const int rows = m_recList.Count();
    if (rows == 0 || from == to) return 1;
    if (from < 0 || to < 0) return 0;
    int a = from, b = to;
    int pa = from, pb = to; // row view positions
    if (m_bRowIndex) {
        if (m_bLocIndex) {
            Xe_IntList& loc = LocIdx();
            if (from >= loc.Count() || to >= loc.Count()) return 0;
            const int ea = loc.Items(from), eb = loc.Items(to);
            if (LevelOf(ea) > 0 || LevelOf(eb) > 0) return 0;
            a = pa = ea & kLowBits;
            b = pb = eb & kLowBits;
        }
        Xe_IntList& idx = RowIdx();
        if (a >= idx.Count() || b >= idx.Count()) return 0;
        const int ea = idx.Items(a), eb = idx.Items(b);
        if (LevelOf(ea) > 0 || LevelOf(eb) > 0) return 0;
        a = ea & kLowBits;
        b = eb & kLowBits;
    }
    // a and b are now stored indexes.
    if (a >= rows) return 0;
    // A target past the end means the last place: moving to 9 among 5 rows moves to 4.
    const int target = b >= rows ? rows - 1 : b;
    m_recList.Move(a, target);
    if (a == target) return 1;
    // Records between the two places shift by one towards the source.
    auto moved = [&](int r) {
        // With a = 1 and target = 4, record 1 becomes 4, records 2 to 4 become 1 to 3, and 0 and 5
        // keep their numbers.
        if (r == a) return target;
        if (a < target && r > a && r <= target) return r - 1;
        if (target < a && r >= target && r < a) return r + 1;
        return r;
    };
    if (m_views.Count() > 0) {
        std::vector<int> map((size_t)rows);
        for (int r = 0; r < rows; ++r) map[(size_t)r] = moved(r);
        ViewsRenumber(map.data(), rows, nullptr, 0);
    }
    if (!m_bRowIndex) return 1;
    // Every entry keeps naming its row; then the moved row's entry goes to the
    // target position and the entries between shift by one, in the row view and,
    // under the local filter, in the local index too.
    Xe_IntList& idx = RowIdx();
    const int n = idx.Count();
    int* d = idx.GetBufferList(n);
    for (int i = 0; d && i < n; ++i)
        if (LevelOf(d[i]) == 0) d[i] = WithLow(d[i], moved(d[i] & kLowBits));
    if (pa != pb) {
        SwapRowViewEntry(pa, pb);
        if (m_bLocIndex) {
            Xe_IntList& loc = LocIdx();
            // Each local entry first follows its row to the new row view position, and only then
            // is the moved entry itself put in its new local place. With pa = 2 and pb = 5, an
            // entry naming 2 becomes 5 and one naming 4 becomes 3.
            for (int j = 0; j < loc.Count(); ++j) {
                const int e = loc.Items(j);
                if (LevelOf(e) > 0) continue;
                const int p = e & kLowBits;
                int q = p;
                if (p == pa) q = pb;
                else if (pa < pb && p > pa && p <= pb) q = p - 1;
                else if (pb < pa && p >= pb && p < pa) q = p + 1;
                if (q != p) loc.Set(j, WithLow(e, q));
            }
            loc.Move(from, to);
        }
    }
    if (m_groupKeys.Count() > 0) RecalcGroup();
    return 1;
}

// Moves the row view entry at one position to another, the entries between
// shifting by one.
int Xe_Dataset::SwapRowViewEntry(int from, int to) {
    return RowIdx().Move(from, to) < 0 ? 0 : 1;
}

int Xe_Dataset::ExChangeRow(int a, int b) {
    if (IsPivot()) return 0;
    if (IsLinkedLive()) return ExChangeRowByLink(a, b);
    if (m_recList.Count() == 0 || a == b) return 1;
    if (a < 0 || b < 0) return 0;
    const int sa = MapPosition(a), sb = MapPosition(b);
    if (sa < 0 || sb < 0) return 0;
    if (sa >= m_recList.Count() || sb >= m_recList.Count()) return 0;
    // Only the records change places. The index entries keep their numbers, which is what makes
    // each position show the other row.
    m_recList.Exchange(sa, sb);
    // This dataset's positions now show each other's rows; views keep theirs.
    if (m_views.Count() > 0 && sa != sb) {
        std::vector<int> map((size_t)m_recList.Count());
        // With 6 records, sa = 1 and sb = 4, the map is 0, 4, 2, 3, 1, 5.
        for (int r = 0; r < (int)map.size(); ++r) map[(size_t)r] = r == sa ? sb : r == sb ? sa : r;
        ViewsRenumber(map.data(), (int)map.size(), nullptr, 0);
    }
    if (m_groupKeys.Count() > 0) RecalcGroup();
    return 1;
}

// Makes the present state the new base: every record becomes normal with no original (-1), and the
// originals go, so Reset has nothing left to undo.
void Xe_Dataset::ApplyChange() {
    if (IsLogical() && !IsGroup()) return;
    for (int i = 0; i < m_recList.Count(); ++i) {
        const Xe_Record* r = m_recList.GetItem(i);
        // Records already in the final state are skipped on a read, so GetSafeItem is called only
        // for those that change.
        if (!r || (r->GetType() == XE_ROW_NORMAL && r->GetOrgIdx() == -1)) continue;
        if (Xe_Record* own = m_recList.GetSafeItem(i, m_rowArena)) {
            own->SetType(XE_ROW_NORMAL);
            own->SetOrgIdxINT(-1);
        }
    }
    m_nInsertCount = 0;
    m_orgList.Clear();
}

// Undoes changes in a fixed order: updated rows take back their original values, deleted rows
// return, inserted rows go. Tracking is off meanwhile and gets its old setting back at the end.
// The indexes and views are renumbered once, after all three steps.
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
        Xe_Record* own = m_recList.GetSafeItem(i, m_rowArena);
        own->Assign(&keep);
        own->SetType(XE_ROW_NORMAL);
        own->SetOrgIdxINT(-1);
    }
    // Which row lands where: the rows before are 0..before-1, the ones put back
    // follow; the indexes are brought in step from that at the end.
    const int before = m_recList.Count();
    const bool track = m_bRowIndex || m_views.Count() > 0;
    std::vector<int> ids;
    if (track) {
        // ids runs parallel to the record list and says which old record stands at each place.
        // Every insert and erase on the list below must be repeated on it.
        ids.resize((size_t)before);
        for (int i = 0; i < before; ++i) ids[(size_t)i] = i;
    }
    int restored = 0;
    // The latest entries go back first, because each place was noted in the list as it stood then.
    // If A and then B were deleted at 0 from A, B, C, putting back B and then A at 0 restores the
    // order.
    for (int i = m_orgList.Count() - 1; i >= 0; --i) {
        const Xe_Record* r = m_orgList.GetItem(i);
        if (!r || r->GetType() != XE_ROW_DELETE || r->GetOrgIdx() < 0) continue;
        const int at = r->GetOrgIdx() < m_recList.Count() ? r->GetOrgIdx() : m_recList.Count();
        const int placed = m_recList.Insert(at, r);
        if (placed < 0) continue;
        if (Xe_Record* own = m_recList.GetSafeItem(placed, m_rowArena)) {
            own->SetType(XE_ROW_NORMAL);
            own->SetOrgIdxINT(-1);
        }
        // Restored rows get numbers from before upwards, which old rows never have, so the two can
        // be told apart afterwards.
        if (track) ids.insert(ids.begin() + placed, before + restored);
        ++restored;
    }
    // Inserted rows go by their stored index.
    for (int i = m_recList.Count() - 1; i >= 0; --i) {
        // Inserted rows go only after the deleted ones are back, since the noted places may have
        // counted them. Going backwards keeps the indexes still to be visited valid.
        if (m_recList.GetItemNN(i)->GetType() != XE_ROW_INSERT) continue;
        m_recList.Delete(i, 1);
        if (track) ids.erase(ids.begin() + i);
    }
    m_nInsertCount = 0;
    m_orgList.Clear();
    m_nUpdate = tracking;
    if (!track) return;
    std::vector<int> map((size_t)before, -1), back, shown;
    // Turns ids round into a map from old to new; inserted rows are no longer in ids and keep -1.
    // With before = 3 and ids {0, 3, 2}, the map is {0, -1, 2} and back is {1}.
    for (int j = 0; j < (int)ids.size(); ++j) {
        const int id = ids[(size_t)j];
        if (id < before) {
            map[(size_t)id] = j;
            continue;
        }
        back.push_back(j);
        // A row hidden by a filter when it was deleted comes back hidden.
        if (!m_recList.GetItemNN(j)->GetFilter()) shown.push_back(j);
    }
    if (m_bRowIndex) {
        RenumberIndex(map.data(), before, shown.data(), (int)shown.size(), 1);
        if (m_strFilter.IsEmpty() && m_groupKeys.Count() > 0) RecalcGroup();
    }
    // Views get every restored row, including those this dataset keeps hidden in its own index.
    ViewsRenumber(map.data(), before, back.data(), (int)back.size());
}

void Xe_Dataset::ClearAll() {
    const int count = m_recList.Count();
    if (m_views.Count() > 0 && count > 0) {
        const std::vector<int> gone((size_t)count, -1);
        ViewsRenumber(gone.data(), count, nullptr, 0);
    }
    // Pending hides name positions in the indexes, which are about to be emptied, so they are
    // dropped before that.
    DropHides();
    m_recList.Clear();
    m_colList.Clear();
    m_constList.Clear();
    m_orgList.Clear();
    RowIdx().Clear();
    m_bRowIndex = 0;
    m_nInsertCount = 0;
    // A logical dataset keeps its group and pivot settings; only its rows, columns and indexes go.
    if (!IsLogical()) {
        m_groupKeys.Clear();
        m_bGroup = 0;
        m_pivotKeys.Clear();
        m_bPivot = 0;
    }
    LocIdx().Clear();
    m_bLocIndex = 0;
    m_strFilter2.Empty();
}

// ---------------------------------------------------------------- views in step

void Xe_Dataset::ViewsRenumber(const int* map, int count, const int* added, int addedCount) {
    XE_ASSERT((map || count == 0) && (added || addedCount == 0));
    bool removed = false;
    // Known once for all views: a removed record may change a group, so unfiltered grouped views
    // are regrouped below.
    for (int r = 0; r < count && !removed; ++r) removed = map[r] < 0;
    for (int i = 0; i < m_views.Count(); ++i) {
        auto* view = static_cast<Xe_Dataset*>(m_views.Items(i));
        // Pivots and group datasets rebuild their own rows from this dataset.
        if (!view || view->m_pBindDataset != this || !view->IsBoundView()) continue;
        if (!map && addedCount == 1) {
            // An appended row is the last record: it goes to the end of the view.
            XE_ASSERT(added[0] == m_recList.Count() - 1);
            if (!view->m_bRowIndex) continue;
            // Local entries name whole pairs, so the result of Add2 goes through Index2 before it
            // is stored there.
            const int pair = view->RowIdx().Index2(view->RowIdx().Add2(added[0], 0));
            if (view->m_bLocIndex) view->LocIdx().Add(pair);
            continue;
        }
        view->RenumberIndex(map, count, added, addedCount, 1);
        if (removed && view->m_bRowIndex && view->m_strFilter.IsEmpty() && view->m_groupKeys.Count() > 0)
            view->RecalcGroup();
    }
}

// Brings this dataset's active row view index and local index in step with a new
// numbering of the records they name: map[old] is the new record or -1 when it
// went (records past the map keep theirs); each added record is shown before the
// first detail entry of a later record. Subtotal entries keep naming the rows of
// their groups.
void Xe_Dataset::RenumberIndex(const int* map, int count, const int* added, int addedCount,
                               int showAdded) {
    XE_ASSERT((map || count == 0) && (added || addedCount == 0));
    if (!m_bRowIndex) return;
    const bool pairs = IsLogical() && !IsGroup();
    const int stride = pairs ? 2 : 1;
    const bool reverse = m_nReverseSubSum != 0;
    Xe_IntList& idx = RowIdx();
    const int n = idx.Count() / stride;
    // The entries are copied out first because the index itself is cleared and refilled from out.
    std::vector<int> entries((size_t)n * stride);
    for (int i = 0; i < n * stride; ++i) entries[(size_t)i] = idx.Items(i);
    std::vector<int> more;
    if (showAdded && added) more.assign(added, added + addedCount);
    // The merge below moves through the added records once, in ascending order, and would misplace
    // them unsorted.
    std::sort(more.begin(), more.end());

    // Old positions to new ones (-1 gone); the new positions of added entries.
    std::vector<int> newPos((size_t)n, -1), addedPos;
    std::vector<int> out;
    out.reserve(entries.size() + more.size() * stride);
    size_t k = 0;
    auto emitAdded = [&](int record) {
        // Counted in entries, not ints. These positions are used again further down to show the
        // same rows in the local index.
        addedPos.push_back((int)(out.size() / stride));
        out.push_back(record);
        if (pairs) out.push_back(0);
    };
    for (int i = 0; i < n; ++i) {
        int e = entries[(size_t)i * stride];
        if (LevelOf(e) == 0) {
            const int r = e & kLowBits;
            const int nr = r < count && map ? map[r] : r;
            // A record that went leaves its newPos at -1, which tells both remap and the local
            // index that the position is gone.
            if (nr < 0) continue;
            while (k < more.size() && more[k] < nr) emitAdded(more[k++]);
            e = WithLow(e, nr);
        }
        // Subtotal entries are noted as well, so every entry that stays can be found by its old
        // position. Records 0, 1, 2 under the map {0, -1, 1} give newPos {0, -1, 1}.
        newPos[(size_t)i] = (int)(out.size() / stride);
        out.push_back(e);
        if (pairs) out.push_back(entries[(size_t)i * stride + 1]);
    }
    while (k < more.size()) emitAdded(more[k++]);

    // A subtotal entry whose named row went names the next row of its group (the
    // one before it, reversed).
    auto remap = [&](std::vector<int>& list, int step, const std::vector<int>& where) {
        // near answers for each old position where its row is now or, if that went, where the
        // closest remaining one is. For where {0, -1, 1, 2} it is {0, 1, 1, 2}, and {0, 0, 1, 2}
        // when reversed.
        const int m = (int)where.size();
        std::vector<int> near((size_t)m, -1);
        if (reverse) {
            int last = -1;
            for (int v = 0; v < m; ++v) near[(size_t)v] = last = where[(size_t)v] >= 0 ? where[(size_t)v] : last;
        } else {
            int next = -1;
            for (int v = m - 1; v >= 0; --v) near[(size_t)v] = next = where[(size_t)v] >= 0 ? where[(size_t)v] : next;
        }
        for (size_t i = 0; i < list.size(); i += (size_t)step) {
            const int e = list[i];
            if (LevelOf(e) == 0) continue;
            const int v = e & kLowBits;
            // When no row remains on that side, the entry keeps its old number.
            if (v < m && near[(size_t)v] >= 0) list[i] = WithLow(e, near[(size_t)v]);
        }
    };
    // Has to wait until the loop is done: an entry may name a position further on, whose new place
    // is not known before.
    remap(out, stride, newPos);
    idx.Clear();
    if (!out.empty())
        if (int* d = idx.GetBufferList((int)out.size())) std::copy(out.begin(), out.end(), d);

    if (!m_bLocIndex) return;
    Xe_IntList& loc = LocIdx();
    const int nl = loc.Count();
    std::vector<int> lout, newLoc((size_t)nl, -1);
    lout.reserve((size_t)nl + addedPos.size());
    size_t a = 0;
    for (int j = 0; j < nl; ++j) {
        int e = loc.Items(j);
        if (LevelOf(e) == 0) {
            const int p = e & kLowBits;
            // -1 covers both a row that went and a number past the end of the old row view; either
            // way the local entry is left out.
            const int q = p < n ? newPos[(size_t)p] : -1;
            if (q < 0) continue;
            while (a < addedPos.size() && addedPos[a] < q) lout.push_back(addedPos[a++]);
            e = WithLow(e, q);
        }
        newLoc[(size_t)j] = (int)lout.size();
        lout.push_back(e);
    }
    while (a < addedPos.size()) lout.push_back(addedPos[a++]);
    // Local subtotals name local positions, so they are mapped through newLoc and not newPos.
    remap(lout, 1, newLoc);
    loc.Clear();
    if (!lout.empty())
        if (int* d = loc.GetBufferList((int)lout.size())) std::copy(lout.begin(), lout.end(), d);
}

void Xe_Dataset::ReorderViews(const int* map, int count) {
    // A new order of the same records: every record keeps a place of its own.
    XE_ASSERT(IsPermutation(map, count));
    // Regrouping this dataset itself is left to the caller, as ReverseRow does; the views are
    // regrouped here, since reordering drops their subtotal rows.
    ReorderIndex(map, count);
    for (int i = 0; i < m_views.Count(); ++i) {
        auto* view = static_cast<Xe_Dataset*>(m_views.Items(i));
        // Pivots and group datasets rebuild their own rows from this dataset.
        if (!view || view->m_pBindDataset != this || !view->IsBoundView() || !view->m_bRowIndex) continue;
        view->ReorderIndex(map, count);
        if (view->m_groupKeys.Count() > 0) view->RecalcGroup();
    }
}

// Leaves the row view in the order of the new record numbers, whatever order it had before.
// Subtotal entries are left out, so a grouped dataset must be regrouped afterwards.
void Xe_Dataset::ReorderIndex(const int* map, int count) {
    if (!m_bRowIndex) return;
    const bool pairs = IsLogical() && !IsGroup();
    const int stride = pairs ? 2 : 1;
    Xe_IntList& idx = RowIdx();
    const int n = idx.Count() / stride;
    // (new record, old position, second int) of every detail entry.
    struct Entry {
        int record, from, second;
    };
    std::vector<Entry> shown;
    shown.reserve((size_t)n);
    for (int i = 0; i < n; ++i) {
        const int e = idx.Items(i * stride);
        if (LevelOf(e) > 0) continue;
        const int r = e & kLowBits;
        shown.push_back({r < count ? map[r] : r, i, pairs ? idx.Items(i * stride + 1) : 0});
    }
    // Stable, so entries that name the same record keep their order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Entry& a, const Entry& b) { return a.record < b.record; });
    std::vector<int> newPos((size_t)n, -1), out;
    out.reserve(shown.size() * (size_t)stride);
    for (size_t j = 0; j < shown.size(); ++j) {
        // Links each old position to its new one for the local index. Entries 0, 1, 2 under the
        // map {2, 1, 0} give newPos {2, 1, 0}.
        newPos[(size_t)shown[j].from] = (int)j;
        out.push_back(shown[j].record);
        if (pairs) out.push_back(shown[j].second);
    }
    idx.Clear();
    if (!out.empty())
        if (int* d = idx.GetBufferList((int)out.size())) std::copy(out.begin(), out.end(), d);
    if (!m_bLocIndex) return;
    // The local index keeps the same rows, in the new order of the row view.
    Xe_IntList& loc = LocIdx();
    std::vector<int> kept;
    kept.reserve((size_t)loc.Count());
    for (int j = 0; j < loc.Count(); ++j) {
        const int e = loc.Items(j);
        const int p = e & kLowBits;
        if (LevelOf(e) > 0 || p >= n || newPos[(size_t)p] < 0) continue;
        kept.push_back(newPos[(size_t)p]);
    }
    // Sorting new positions puts the local index in row view order. With newPos {2, 1, 0}, local
    // entries 0 and 1 become 2 and 1, and are stored as 1, 2.
    std::sort(kept.begin(), kept.end());
    loc.Clear();
    if (!kept.empty())
        if (int* d = loc.GetBufferList((int)kept.size())) std::copy(kept.begin(), kept.end(), d);
}

// Takes a stored row, not a shown position, and hands out the record for writing.
Xe_Record* Xe_Dataset::GetStoredRecord(int storedRow) {
    return m_recList.GetSafeItem(storedRow, m_rowArena);
}

// Links a row and a new original both ways: the original holds the stored row, the row holds the
// original's index. No cell values are copied and the row's type stays as it is, so both are left
// to the caller.
int Xe_Dataset::AddOrgRecord(int storedRow) {
    Xe_Record* row = m_recList.GetSafeItem(storedRow, m_rowArena);
    if (!row) return -1;
    // Made in place among the originals, with its cells, as a new row is.
    const int index = PlaceNewRecord(m_orgList, m_orgList.Count(), m_colList.Count(), row->GetType());
    if (index < 0) return -1;
    m_orgList.GetItem(index)->SetOrgIdxINT(storedRow);
    row->SetOrgIdxINT(index);
    return index;
}

// index is the number AddOrgRecord returned, which the row also holds.
Xe_Record* Xe_Dataset::GetOrgRecord(int index) {
    return m_orgList.GetSafeItem(index);
}
