// Group datasets: one own row per key combination of the source rows, summarised
// in place while the source rows are read once, then put into key order, grouped
// for the coarser levels and given stored subtotal records.
#include <algorithm>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "classlib/dataset/Xe_DatasetKeyTree.h"

using namespace xe_keytree;

namespace {

// A missing cell and a stored null are treated alike, so callers may pass nullptr.
bool IsNull(const Xe_Variant* v) {
    return !v || v->vt == XE_VAR_NULL;
}

// Null reads as 0.0, so a null source row still weighs in an average.
double Dec(const Xe_Variant* v) {
    return IsNull(v) ? 0.0 : v->ToDouble();
}

bool IsTextType(short type) {
    return type == XE_COL_STRING || type == XE_COL_URL || type == XE_COL_CHAR;
}

// The group cell c after adding source value s; n source rows are in the group now.
void Accumulate(const Xe_ColInfo& info, Xe_Variant& c, const Xe_Variant* s, int n) {
    // A null group cell means no value has arrived yet: sums and counts then start from this row
    // instead of adding to the cell.
    switch ((unsigned short)info.m_nGroupSumm) {
    case 0x00:
    case XE_SUMM_SUM:
        c = IsNull(&c) ? Dec(s) : c.ToDouble() + Dec(s);
        break;
    case XE_SUMM_COUNT:
        if (IsNull(&c)) c = (LONG)1;
        else c = c.ToDouble() + 1.0;
        break;
    case XE_SUMM_MAX:
        if (IsNull(&c) || (s && c.Compare(*s) < 0)) {
            if (s) c = *s;
            else c.Clear();
        }
        break;
    case XE_SUMM_MIN:
        // Taken unless the group value is below it, so a null value takes over.
        if (IsNull(&c) || !s || c.Compare(*s) >= 0) {
            if (s) c = *s;
            else c.Clear();
        }
        break;
    case XE_SUMM_AVG:
        // Running mean without a stored total: the old mean is weighted by the n - 1 rows before
        // this one. With a mean of 4 after two rows and a third value of 10, (4 * 2 + 10) / 3
        // gives 6.
        c = n == 1 ? Dec(s) : (c.ToDouble() * (n - 1) + Dec(s)) / n;
        break;
    case XE_SUMM_TEXT:
        if (IsTextType(info.m_nType)) c = info.m_strSumText;
        else c = (LONG)0;
        break;
    case XE_SUMM_COUNTNN: {
        const int one = IsNull(s) ? 0 : 1;
        if (IsNull(&c)) c = (LONG)one;
        else c = c.ToDouble() + one;
        break;
    }
    case 0xA0:
        // Keeps the first row's number; later rows leave it as it is.
        c = n == 1 ? Dec(s) : Dec(&c);
        break;
    case 0xB0:
        // Takes the source number only when both sides are non-null. A null cell becomes 0 first,
        // so from a null cell the values 5, 7, null give 0, 7, 7.
        c = !IsNull(s) && !IsNull(&c) ? Dec(s) : Dec(&c);
        break;
    case 0xC0:
        // The latest row wins even when it is null: 5 then null gives 0, where the next case keeps
        // 5.
        c = Dec(s);
        break;
    case 0xD0:
        c = !IsNull(s) ? Dec(s) : Dec(&c);
        break;
    default:
        c.Clear();
        break;
    }
}

} // namespace

// Looks up each source row in the key tree, adds a record when its key combination is new, and
// then accumulates the row into that record. Returns 0 without a bound dataset, for a non-group,
// or when a tree insert fails; the ordering steps at the end are then skipped.
int Xe_Dataset::RecalcGroupLoc() {
    if (!m_pBindDataset || !IsGroup()) return 0;
    PivotIndex_ClearAll(m_rowLevels, m_rowCombos);
    m_recList.Clear();
    ResetBindColIndex();
    m_bDepthValid = m_bValueValid = m_bTableValid = 1;
    // Slot 0 holds the combinations and the slots after it one list per key, which is why searches
    // start at Items(1).
    m_rowLevels.Add(&m_rowCombos);
    for (int i = 0; i < m_groupKeys.Count(); ++i) m_rowLevels.Add(new Xe_PtrList());

    const int columns = m_colList.Count();
    std::vector<const Xe_ColInfo*> infos(columns);
    for (int c = 0; c < columns; ++c) infos[c] = m_colList.GetItemNN(c);
    const Xe_PtrList* depth0 = static_cast<const Xe_PtrList*>(m_rowLevels.Items(1));
    const int sourceRows = m_pBindDataset->GetRowCountNF();
    int last = 0;
    // The bound rows are read by copy and the group's rows written by kind, so that
    // neither is laid out as variants.
    Xe_Variant source, acc;
    for (int r = 0; r < sourceRows; ++r) {
        if (!m_pBindDataset->m_recList.GetItem(r) || m_pBindDataset->GetRowTypeNF(r) == XE_ROW_DELETE)
            continue;
        int depth = 0, pos = 0;
        Xe_KeyNode* node = nullptr;
        // A failed search leaves depth, node and pos for the insert to go on from.
        int combo = PivotIndex_FindByRec(depth0, m_groupKeys, r, depth, node, pos);
        if (combo < 0) {
            combo = PivotIndex_InsertByRec(m_rowLevels, node, pos, m_groupKeys, r, depth, 0, 0);
            last = combo;
            if (combo < 0) break;
            // One cell more than the columns: the last one counts the group's source rows and
            // supplies n to Accumulate.
            Xe_Record fresh(columns + 1);
            for (int c = 0; c < columns; ++c)
                if (infos[c]->m_nKeyRole >= 16 && infos[c]->m_nBindColIdx >= 0)
                    if (const Xe_Variant* v = m_pBindDataset->PeekColumnNF(r, infos[c]->m_nBindColIdx, source))
                        fresh.SetColumn(c, v);
            const Xe_Variant zero((LONG)0);
            fresh.SetColumn(columns, &zero);
            // The record goes in at the combination's own index, so combo addresses both lists
            // until GroupTableReset reorders the rows.
            m_recList.Insert(combo, &fresh);
        }
        Xe_Record* row = m_recList.GetSafeItem(combo, m_rowArena);
        if (!row) continue;
        const Xe_Variant* counted = PeekRecordCell(row, columns, acc);
        const int n = (counted ? (int)counted->ToInteger() : 0) + 1;
        for (int c = 0; c < columns; ++c) {
            // Roles above 16 keep the value copied from the group's first source row.
            if (infos[c]->m_nKeyRole > 16 || infos[c]->m_nBindColIdx < 0) continue;
            const Xe_Variant* value = m_pBindDataset->PeekColumnNF(r, infos[c]->m_nBindColIdx, source);
            // When the peek returns &acc the cell came as a copy, and the result must be written
            // back. Otherwise the cell is changed in place. source and acc stay separate because
            // value may point at source while acc is updated.
            if (PeekRecordCell(row, c, acc) == &acc) {
                Accumulate(*infos[c], acc, value, n);
                row->SetColumn(c, &acc);
                continue;
            }
            Xe_Variant* cell = row->GetSafeItem(c);
            if (!cell) continue;
            Accumulate(*infos[c], *cell, value, n);
        }
        const Xe_Variant count((LONG)n);
        row->SetColumn(columns, &count);
    }
    // Only a failed insert makes last negative; a source without rows leaves it at 0 and carries
    // on.
    if (last < 0) return 0;
    // The order matters: GroupValueReset sets the record numbers by which GroupTableReset moves
    // the rows, and RecalcGroup must start from cleared indexes.
    GroupDepthReset();
    GroupValueReset();
    GroupTableReset();
    RowIdx().Clear();
    LocIdx().Clear();
    m_bRowIndex = m_bLocIndex = 0;
    RecalcGroup();
    return 1;
}

int Xe_Dataset::GroupDepthReset() {
    PivotDepth_Reset(m_rowLevels, &m_rowCombos, 0);
    m_bDepthValid = 1;
    return 1;
}

int Xe_Dataset::GroupValueReset() {
    if (!PivotValue_Reset(m_rowLevels, m_rowCombos)) return 0;
    // The group record travels as its own row index.
    for (int c = 0; c < m_rowCombos.Count2(); ++c) m_rowCombos.Set2(c, 1, c);
    return 1;
}

// Expects m_recList still indexed by combination, as slot 1 of m_rowCombos names records that way.
// Combinations with positions 2, 0, 1 give targets 1, 2, 0, so record 1 comes first, then 2, then
// 0.
int Xe_Dataset::GroupTableReset() {
    if (!m_bValueValid) GroupValueReset();
    const int n = m_recList.Count();
    if (n == 0) return 0;
    // Each combination's row goes to its key-order position; a position outside
    // the rows leaves the row where it is.
    std::vector<int> at(n);
    for (int i = 0; i < n; ++i) at[i] = i;
    std::vector<int> target(n, -1);
    for (int c = 0; c < std::min(n, m_rowCombos.Count2()); ++c) {
        const int p = m_rowCombos.GetItem2(c, 0);
        if (p >= 0 && p < n && target[p] < 0) target[p] = m_rowCombos.GetItem2(c, 1);
    }
    Xe_RecList ordered;
    std::vector<char> used(n, 0);
    for (int p = 0; p < n; ++p)
        if (target[p] >= 0 && target[p] < n) used[target[p]] = 1;
    int spare = 0;
    for (int p = 0; p < n; ++p) {
        int from = target[p];
        // A position that no combination claimed takes the lowest record not yet placed, so no row
        // drops out.
        if (from < 0 || from >= n) {
            while (spare < n && used[spare]) ++spare;
            from = spare < n ? spare++ : -1;
        }
        if (from >= 0) ordered.AddLink(m_recList.GetItem(from));
    }
    m_recList = ordered;
    m_bTableValid = 1;
    return 1;
}

// Tells whether the mapped rows in [from, to) share one value in the column. Null matches only
// null, and an empty range counts as single.
int Xe_Dataset::GroupRangeSingleKey(int from, int to, int, int column) const {
    const Xe_Variant* first = nullptr;
    bool seen = false;
    Xe_Variant kept, scratch;
    for (int p = from; p < to; ++p) {
        if (MapPosition(p) < 0) continue;
        // The first value gets its own buffer, since later peeks may overwrite scratch while first
        // is still compared.
        const Xe_Variant* v = PeekColumn(p, column, seen ? scratch : kept);
        if (!seen) {
            first = v;
            seen = true;
            continue;
        }
        if (IsNull(first) != IsNull(v) || (!IsNull(v) && first->Compare(*v) != 0)) return 0;
    }
    return 1;
}

void Xe_Dataset::GroupSubtotalValue(int s, int column, Xe_Variant& out) const {
    const int e = RowIdx().Items(s);
    const int level = LevelOf(e);
    const int named = e & kLowBits;
    // The range is half open. A subtotal at 5 naming 2 covers rows 2 to 4; in reverse it stands
    // ahead of its rows, so one at 2 naming 5 covers 3 to 5.
    const int from = m_nReverseSubSum ? s + 1 : named;
    const int to = m_nReverseSubSum ? named + 1 : s;
    const Xe_ColInfo* info = m_colList.GetItemNN(column);
    const int k = GetGroupColType(level, column);
    auto namedCell = [&] { GetColumn(named, column, out); };
    // Level 1 is the finest key. With keys A at level 2 and B at level 1, a level 2 subtotal
    // copies A from the named row, while B goes on to the summary rules below.
    if (k >= level) {
        namedCell();
        return;
    }
    const int kind = info->GetSummKind();
    switch (kind) {
    case XE_SUMM_COUNT:
    case XE_SUMM_COUNTNN:
        // A group dataset's count columns already hold counts: their sum counts.
    case XE_SUMM_SUM:
        GetSum(column, from, to, out);
        return;
    case XE_SUMM_MAX:
        GetMax(column, from, to, out);
        return;
    case XE_SUMM_MIN:
        GetMin(column, from, to, out);
        return;
    case XE_SUMM_AVG:
        out = GetAvg(column, from, to);
        return;
    case XE_SUMM_TEXT:
        out = info->m_strSumText;
        return;
    default:
        break;
    }
    if (k > 0) {
        // Without a summary text, a finer key shows its value only when the rows agree on it;
        // otherwise out stays as the caller passed it.
        if (kind == XE_SUMM_DEFAULT) out = info->m_strSumText;
        else if (GetCount(from, to) == 1 || GroupRangeSingleKey(from, to, level, column))
            namedCell();
        return;
    }
    const short type = info->m_nType;
    if (type == XE_COL_INT || type == XE_COL_DECIMAL || type == XE_COL_CURRENCY)
        GetSum(column, from, to, out);
    else
        out = info->m_strSumText;
}

int Xe_Dataset::CreateGroupRecord() {
    if (!IsGroup()) return 0;
    const int columns = m_colList.Count();
    const int n = RowIdx().Count();
    // Every subtotal's cells are read before any record goes in, so that each
    // reads the rows its entry named when the walk made it.
    std::vector<Xe_Record> pending;
    for (int i = 0; i < n; ++i) {
        if (LevelOf(RowIdx().Items(i)) == 0) continue;
        Xe_Record record(columns);
        record.SetFlag(XE_ROW_SUBSUM);
        for (int c = 0; c < columns; ++c) {
            Xe_Variant v;
            GroupSubtotalValue(i, c, v);
            record.SetColumn(c, &v);
        }
        pending.push_back(record);
    }
    size_t next = 0;
    for (int i = 0; i < n; ++i) {
        const int e = RowIdx().Items(i);
        // Going upwards, each insert lands at its final place, so afterwards record i belongs to
        // row position i. Entries 0, 1, S, 2, S become 0, 1, S, 3, S, because the first subtotal
        // pushes record 2 to 3.
        if (LevelOf(e) == 0) RowIdx().Set(i, i);
        else m_recList.Insert(i, &pending[next++]);
    }
    return 1;
}

int Xe_Dataset::RemoveGroupRecord() {
    if (!IsGroup()) return 0;
    // Runs backwards so that a delete does not shift records still to be checked. The row index is
    // not adjusted here, and its entries still count the removed rows.
    for (int i = m_recList.Count() - 1; i >= 0; --i)
        if (m_recList.GetItemNN(i)->GetFlag() == XE_ROW_SUBSUM) m_recList.Delete(i, 1);
    return 1;
}

// Finds the group row that a bound record was summarised into. Deleted or absent records and
// unknown key combinations give a negative result.
int Xe_Dataset::FindGroupBindRowPos(int record, int, int) {
    if (!IsGroup()) return record;
    if (!m_pBindDataset || m_pBindDataset->GetRowCountNF() <= 0) return -1;
    if (!m_pBindDataset->m_recList.GetItem(record) ||
        m_pBindDataset->GetRowTypeNF(record) == XE_ROW_DELETE)
        return -1;
    int depth = 0, pos = 0;
    Xe_KeyNode* node = nullptr;
    const int combo = PivotIndex_FindByRec(static_cast<const Xe_PtrList*>(m_rowLevels.Items(1)),
                                           m_groupKeys, record, depth, node, pos);
    if (combo < 0) return combo;
    // The combination's group row now stands at its key-order place among the
    // detail entries, behind the stored subtotal rows before it.
    const int order = m_rowCombos.GetItem2(combo, 0);
    if (!m_bRowIndex) return order;
    // Counts detail entries only: with entries 0, 1, S, 3, S an order of 2 returns position 3.
    for (int i = 0, seen = 0; i < RowIdx().Count(); ++i) {
        if (LevelOf(RowIdx().Items(i)) > 0) continue;
        if (seen++ == order) return i;
    }
    return -1;
}
