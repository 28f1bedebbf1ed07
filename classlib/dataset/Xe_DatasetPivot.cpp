// Pivot views: the bound rows as a cross table of group keys (pivot rows) by pivot
// keys (pivot columns). Each cell names one bound record; values are read from the
// bound rows when asked and summarised along rows, down columns, over subtotal
// rows and over the whole table.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "classlib/dataset/Xe_DatasetKeyTree.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeClassLib/Xe_VarOperators.h"

using namespace xe_keytree;

namespace {

// Turns the rows of the bound dataset into a cross table and reads values back through it.
// RecalcPivot files rows under their group and pivot keys; PivotTable_Reset makes cells from these
// pairs, and PivotSubSum_Reset then threads subtotal rows into m_rowCombos. That order is fixed,
// because the subtotal pass renumbers the list the table pass reads. A read goes from a view
// position to a pivot row, a table row, a cell holding a row view position, and last the bound
// record. Summaries are not stored: two walkers hand cells to a visitor on each call.
constexpr double kHuge = 1.7e308;

bool IsNull(const Xe_Variant* v) {
    return !v || v->vt == XE_VAR_NULL;
}

// The comparison asks whether acc already holds, so XE_VAROP_LE keeps the smallest value and
// XE_VAROP_GE the largest, and a tie keeps acc. Nulls never replace anything. Whatever acc holds
// on entry competes as well, so a caller that wants the extreme of the cells alone must pass a
// null.
void KeepExtreme(Xe_Variant& acc, const Xe_Variant* v, short op) {
    if (IsNull(v)) return;
    if (acc.vt == XE_VAR_NULL || !Var_Cmp(acc, *v, op)) acc = *v;
}

} // namespace

// ---------------------------------------------------------------- keys

int Xe_Dataset::SetPivotKeyStr(const Xe_WString& text) {
    m_strPivotKey = text;
    // A first answer taken from the text, which stands when the dataset is not logical and -1 is
    // returned. Once the keys are parsed the flag is set again from the key count, so a text that
    // yields no key turns the pivot off.
    m_bPivot = !text.IsEmpty();
    if (!IsLogical()) return -1;
    const int refused = ParsePivotKey();
    m_bPivot = m_pivotKeys.Count() > 0;
    if (IsPivot()) {
        if (!m_bRowIndex) {
            ResetRecIndex();
            m_bRowIndex = 1;
        }
    } else if (!IsGroup() && m_nAutoRecalc != 0) {
        FreeViewTrees();
        // With the trees freed there is nothing left to rebuild, so the three stages are marked
        // valid; otherwise PivotTable_Reset and PivotSubSum_Reset would take the empty view as
        // stale.
        m_bDepthValid = m_bValueValid = m_bTableValid = 1;
    }
    return refused;
}

int Xe_Dataset::ParsePivotKey() {
    return ParseKeyList(m_strPivotKey, m_pivotKeys, m_groupKeys, 1);
}

// Gives the role RecalcPivot stored for a bound column: 1 for a group key, 2 for a pivot key and 0
// for a value column. A negative entry also reads as 0.
int Xe_Dataset::GetPivotColType(int boundColumn) const {
    const int role = m_colRoles.Items(boundColumn);
    return role < 0 ? 0 : role;
}

// ---------------------------------------------------------------- rebuild

int Xe_Dataset::RecalcPivot() {
    // Rebuilds everything from the bound rows: roles, key trees, pairs, table and subtotals. It
    // returns 0 when nothing is bound or a key could not be inserted, and 1 after a full rebuild;
    // the fallbacks pass on their own result.
    if (!m_pBindDataset) return 0;
    // Without both key lists there is no cross table; the filter pass or the
    // grouping of the view stands in.
    if (m_pivotKeys.Count() == 0 || m_groupKeys.Count() == 0) {
        if (!m_strFilter.IsEmpty()) return RecalcFilter();
        return GetGroupStr().IsEmpty() ? 0 : RecalcGroup();
    }
    const Xe_Dataset* bound = m_pBindDataset;

    m_colRoles.Clear();
    // Every bound column starts as a value column. Pivot keys are written after group keys, so a
    // column found in both lists would end up as 2.
    for (int i = bound->GetColCount(); i > 0; --i) m_colRoles.Add(0);
    for (int i = 0; i < m_groupKeys.Count(); ++i) m_colRoles.Set(ColumnOf(m_groupKeys.Items(i)), 1);
    for (int i = 0; i < m_pivotKeys.Count(); ++i) m_colRoles.Set(ColumnOf(m_pivotKeys.Items(i)), 2);

    PivotIndex_ClearAll(m_rowLevels, m_rowCombos);
    PivotIndex_ClearAll(m_colLevels, m_colCombos);
    PivotTable_ClearAll();
    // The row view lists every bound row, as ResetRecIndex makes it, in one go.
    RowIdx().Reset2(bound->GetRowCountNF(), 0);
    m_bRowIndex = 1;
    // A local filter named pivot rows of the old table; it goes with that table.
    m_locHides.clear();
    m_nLocHideLow = -1;
    m_locView.Clear();
    m_bLocIndex = 0;
    m_assignList.Clear();
    m_assignRows.Clear();
    m_bDepthValid = m_bValueValid = m_bTableValid = 1;
    // Slot 0 of each level list is the address of a member list, while the slots after it are
    // allocated here, one per key. Slot 1 is therefore the root depth, and it exists because both
    // key lists were found non-empty above.
    m_rowLevels.Add(&m_rowCombos);
    for (int i = 0; i < m_groupKeys.Count(); ++i) m_rowLevels.Add(new Xe_PtrList());
    m_colLevels.Add(&m_colCombos);
    for (int i = 0; i < m_pivotKeys.Count(); ++i) m_colLevels.Add(new Xe_PtrList());

    const Xe_PtrList* rowRoot = static_cast<const Xe_PtrList*>(m_rowLevels.Items(1));
    const Xe_PtrList* colRoot = static_cast<const Xe_PtrList*>(m_colLevels.Items(1));
    const bool physical = bound->IsPhysical();
    const int n = RowIdx().Count2();
    // Sized once for every row; the rows left out are cut off afterwards.
    int* pairs = n > 0 ? m_assignList.GetBufferList(2 * n) : nullptr;
    int* taken = n > 0 ? m_assignRows.GetBufferList(n) : nullptr;
    int count = 0;
    int lastRow = 0, lastCol = 0;
    for (int q = 0; q < n; ++q) {
        const int record = RowIdx().GetItem2(q, 0) & kLowBits;
        // Rows without a record in a physical dataset and rows marked deleted get no pair, and so
        // open no group and no column of their own.
        if ((physical && !bound->m_recList.GetItem(record)) ||
            bound->GetRowTypeNF(record) == XE_ROW_DELETE)
            continue;
        // A failed search leaves depth, node and pos at the place where the key is missing, and
        // the insert continues from there. They must be reset before the column search, or it
        // would start from the row tree's state.
        int depth = 0, pos = 0;
        Xe_KeyNode* node = nullptr;
        int row = PivotIndex_FindByRec(rowRoot, m_groupKeys, record, depth, node, pos);
        if (row < 0)
            row = lastRow = PivotIndex_InsertByRec(m_rowLevels, node, pos, m_groupKeys, record,
                                                   depth, 0, 0);
        // The failed insert has also left a negative number in lastRow or lastCol, which is how
        // the check after the loop learns that the scan stopped early.
        if (row < 0) break;
        depth = pos = 0;
        node = nullptr;
        int col = PivotIndex_FindByRec(colRoot, m_pivotKeys, record, depth, node, pos);
        if (col < 0)
            col = lastCol = PivotIndex_InsertByRec(m_colLevels, node, pos, m_pivotKeys, record,
                                                   depth, 0, 0);
        if (col < 0) break;
        // The pair holds combination numbers, not table coordinates. Later rows can still add
        // keys, so PivotTable_Reset translates the numbers once the depth and value passes have
        // run.
        pairs[2 * count] = row;
        pairs[2 * count + 1] = col;
        taken[count++] = q;
    }
    // Cuts the unused tail so that both lists have one entry per row taken. With 10 rows of which
    // 3 were skipped, count is 7 and the last 3 entries go.
    m_assignList.Delete2(count, n - count);
    m_assignRows.Delete(count, n - count);
    if (lastRow < 0 || lastCol < 0) return 0;
    PivotDepth_Reset(m_rowLevels, &m_rowCombos, 0);
    PivotDepth_Reset(m_colLevels, &m_colCombos, 0);
    PivotValue_Reset(m_rowLevels, m_rowCombos);
    PivotValue_Reset(m_colLevels, m_colCombos);
    // The table must be filled before the subtotal pass inserts rows into m_rowCombos: until then
    // the count of that list is the number of table rows, and the pairs still index it directly.
    PivotTable_Reset();
    PivotSubSum_Reset();
    LogicalSelect_Reset();
    return 1;
}

// Builds one line of cells per row combination and fills it from the stored pairs, first renewing
// depths and values if they are stale. It returns 0 when memory runs out, and in that case does
// not mark the table valid.
int Xe_Dataset::PivotTable_Reset() {
    if (!m_bDepthValid) {
        PivotDepth_Reset(m_rowLevels, &m_rowCombos, 0);
        PivotDepth_Reset(m_colLevels, &m_colCombos, 0);
    }
    if (!m_bValueValid) {
        PivotValue_Reset(m_rowLevels, m_rowCombos);
        PivotValue_Reset(m_colLevels, m_colCombos);
    }
    PivotTable_ClearAll();
    const int rows = m_rowCombos.Count2(), cols = m_colCombos.Count2();
    for (int r = 0; r < rows; ++r) {
        Xe_IntList* line = new (std::nothrow) Xe_IntList();
        if (!line) return 0;
        if (cols > 0) {
            int* cells = line->GetBufferList(cols);
            if (!cells) {
                delete line;
                return 0;
            }
            // -1 marks a cell without a record, which the readers pass on as "no record". Zero
            // would not do, as it is the first row view position.
            std::fill(cells, cells + cols, -1);
        }
        m_pivotTable.Add(line);
    }
    const int taken = m_assignList.Count2();
    // In both buffers the first number of a pair is looked up by combination and gives the table
    // row or column, while the second is looked up by table row or column and gives its first
    // filled cell. The two halves of one pair need not belong to the same combination.
    int* rowPairs = rows > 0 ? m_rowCombos.GetBufferList(rows * 2) : nullptr;
    int* colPairs = cols > 0 ? m_colCombos.GetBufferList(cols * 2) : nullptr;
    for (int j = 0; j < taken; ++j) {
        const int rc = m_assignList.GetItem2(j, 0), cc = m_assignList.GetItem2(j, 1);
        // Pairs that fall outside the current lists are skipped, here and again after translation,
        // because the cells are then written through raw buffers.
        if (rc < 0 || rc >= rows || cc < 0 || cc >= cols) continue;
        const int r = rowPairs[rc * 2], c = colPairs[cc * 2];
        if (r < 0 || r >= rows || c < 0 || c >= cols) continue;
        // The cell names the row view position of the row taken (the bound record
        // itself while every bound row is shown), so skipped rows do not shift it.
        static_cast<Xe_IntList*>(m_pivotTable.Items(r))->GetBufferList(cols)[c] = m_assignRows.Items(j);
        // Keeps the lowest filled column of each row and the lowest filled row of each column. If
        // several bound rows share all keys, the last one holds the cell and the earlier ones no
        // longer count in any summary.
        if (rowPairs[r * 2 + 1] < 0 || c < rowPairs[r * 2 + 1]) rowPairs[r * 2 + 1] = c;
        if (colPairs[c * 2 + 1] < 0 || r < colPairs[c * 2 + 1]) colPairs[c * 2 + 1] = r;
    }
    m_bTableValid = 1;
    return 1;
}

// Starts the recursion at the root node of the row tree. An empty tree counts as success and
// leaves the list without subtotals.
int Xe_Dataset::PivotSubSum_Reset() {
    if (!m_bTableValid) PivotTable_Reset();
    const Xe_PtrList* depth0 = static_cast<const Xe_PtrList*>(m_rowLevels.Items(1));
    Xe_KeyNode* root = depth0 ? static_cast<Xe_KeyNode*>(depth0->Items(0)) : nullptr;
    if (!root) return 1;
    int next = 0, detail = 0, group = 0;
    PivotSubSum_Reset(m_rowLevels, m_rowCombos, root, next, detail, group, 0);
    return 1;
}

// Walks the row tree in order and rewrites m_rowCombos into the list of pivot rows. next is the
// position in that list, detail the table row, and group returns the detail position a subtotal of
// this branch must name. Children start at index 1. For groups of two rows and one row, with finer
// 1, the list becomes 0, 1, subtotal naming 0, 2, subtotal naming 3.
int Xe_Dataset::PivotSubSum_Reset(Xe_PtrList& levels, Xe_IntList& rows, Xe_KeyNode* node,
                                  int& next, int& detail, int& group, int depth) {
    if (levels.Count() < 2 || !levels.Items(1)) return 0;
    if (!node) return 1;
    const int k = m_groupKeys.Count();
    const bool reverse = m_nReverseSubSum != 0;
    if (depth >= k - 1) {
        const int first = next;
        for (int i = 1; i < node->Count(); ++i) {
            // The leaf now leads to the pivot row with subtotals counted in, which is what lets
            // GetPivotRowIndex use the tree's answer as it stands.
            node->pairs[i].second = next;
            rows.Set2(next, 0, detail);
            ++next;
            ++detail;
        }
        // A subtotal that follows its group names the first row of it; one that precedes its group
        // names the last. Either way the subtotal's own position supplies the other end of the
        // range.
        group = reverse && node->Count() > 1 ? next - 1 : first;
        return 1;
    }
    // The key list is read from its end, so depth 0 uses the last key.
    const int level = LevelOf(m_groupKeys.Items(k - 1 - depth));
    const int finer = LevelOf(m_groupKeys.Items(k - 2 - depth));
    // Neighbouring keys of equal level form one group together, and no subtotal row is put between
    // them.
    const bool boundary = finer < level;
    for (int i = 1; i < node->Count(); ++i) {
        int childGroup = 0;
        if (!reverse) {
            PivotSubSum_Reset(levels, rows, node->Child(i), next, detail, childGroup, depth + 1);
            if (i == 1) group = childGroup;
            // The level goes in from bit 24 up and the named position in the bits below. Inserting
            // shifts the pairs behind it, so each detail row keeps its first filled column.
            if (boundary) rows.Insert2(next++, childGroup | finer << 24, 0);
        } else {
            const int reserved = boundary ? next++ : -1;
            // The place must be taken before the child is numbered, because the child writes its
            // rows by position. What it names is known only afterwards, so the entry is completed
            // below. The two groups from the example above give subtotal naming 2, 0, 1, subtotal
            // naming 4, 2.
            if (reserved >= 0) rows.Insert2(reserved, 0, 0);
            PivotSubSum_Reset(levels, rows, node->Child(i), next, detail, childGroup, depth + 1);
            if (reserved >= 0) rows.Set2(reserved, 0, childGroup | finer << 24);
            // Before its group, a coarser subtotal names the last row of it.
            group = childGroup;
        }
    }
    return 1;
}

// Rebuilds the subtotal rows of a locally filtered view. It keeps the detail rows that passed the
// filter, then scans the gaps between them in the full list to see which subtotals still have a
// row to sum up. Returns 0 without a pivot or a local view.
int Xe_Dataset::PivotLocSubSum_Reset() {
    if (!IsPivot() || !m_bLocIndex) return 0;
    const Xe_IntList& loc = LocIdx();
    const int rows = m_rowCombos.Count2();
    auto levelAt = [&](int r) { return std::min(LevelOf(m_rowCombos.GetItem2(r, 0)), 31); };
    // The kept detail pivot rows; an entry naming a subtotal pivot row is a
    // placeholder too.
    std::vector<int> kept;
    kept.reserve((size_t)loc.Count());
    for (int j = 0; j < loc.Count(); ++j) {
        const int e = loc.Items(j);
        const int r = e & kLowBits;
        if (LevelOf(e) > 0 || r >= rows || levelAt(r) > 0) continue;
        kept.push_back(r);
    }
    std::vector<int> out;
    out.reserve(kept.size() * 2);
    // marks[l] is the place in out where the current group of level l began; levels are capped at
    // 31 to stay inside the array.
    int marks[32] = {0};
    const int n = (int)kept.size();
    if (!m_nReverseSubSum) {
        // Each subtotal row after a kept row, up to the next one, closes the groups
        // that started at the group starts of its level.
        for (int i = 0; i < n; ++i) {
            out.push_back(kept[(size_t)i]);
            const int end = i + 1 < n ? kept[(size_t)i + 1] : rows;
            int top = 0;
            for (int r = kept[(size_t)i]; r < end; ++r) {
                const int l = levelAt(r);
                // Only a rising level is taken. If the full list is 0, 1, subtotal, 3, subtotal
                // and just row 1 is kept, the scan meets both subtotals but writes the first
                // alone, since the second belongs to a group with no kept row.
                if (l <= top) continue;
                out.push_back(marks[l] | l << 24);
                top = l;
            }
            // A closed level also ends all finer ones, so their next groups start at the same
            // place. With rows 1 and 3 kept from that list, the result is 1, subtotal naming 0, 3,
            // subtotal naming 2.
            for (int l = 1; l <= top; ++l) marks[l] = (int)out.size();
        }
    } else {
        // Built from the end: positions are counted from the last entry until the
        // list is complete.
        for (int i = n - 1; i >= 0; --i) {
            out.push_back(kept[(size_t)i]);
            const int stop = i > 0 ? kept[(size_t)i - 1] : -1;
            int top = 0;
            for (int r = kept[(size_t)i]; r > stop; --r) {
                const int l = levelAt(r);
                if (l <= top) continue;
                out.push_back(marks[l] | l << 24);
                top = l;
            }
            for (int l = 1; l <= top; ++l) marks[l] = (int)out.size();
        }
        // Turning the list round makes a place counted from the end into last minus that place.
        // With four entries, a subtotal that noted 2 names position 1 afterwards. Detail entries
        // name pivot rows and are left alone.
        std::reverse(out.begin(), out.end());
        const int last = (int)out.size() - 1;
        for (int& e : out)
            if (LevelOf(e) > 0) e = (e & ~kLowBits) | (last - (e & kLowBits));
    }
    // The finished list replaces the old marks and view. In it a detail entry names a pivot row of
    // the full list, but a subtotal entry names a position in this list, so the two must not be
    // resolved the same way.
    m_locHides.clear();
    m_nLocHideLow = -1;
    m_locView.Clear();
    if (!out.empty())
        if (int* d = m_locView.GetBufferList((int)out.size()))
            std::memcpy(d, out.data(), out.size() * sizeof(int));
    return 1;
}

// ---------------------------------------------------------------- positions and cells

int Xe_Dataset::PivotPositions(int useLocal) const {
    // Subtotal rows are counted too, in both views.
    return useLocal && m_bLocIndex ? LocIdx().Count() : m_rowCombos.Count2();
}

// Resolves a position in two steps, local view to pivot row and pivot row to table row. -1 stands
// for a position out of range as well as for a subtotal, so callers that must tell them apart ask
// PivotSubtotal next.
int Xe_Dataset::PivotTableRow(int position, int useLocal) const {
    if (position < 0) return -1;
    if (useLocal && m_bLocIndex) {
        if (position >= LocIdx().Count()) return -1;
        const int e = LocIdx().Items(position);
        if (LevelOf(e) > 0) return -1;
        position = e & kLowBits;
    }
    if (position >= m_rowCombos.Count2()) return -1;
    const int e = m_rowCombos.GetItem2(position, 0);
    return LevelOf(e) > 0 ? -1 : e & kLowBits;
}

// Returns the level of a subtotal and the half-open range of positions it covers, in the same view
// as position; 0 means a detail row or a bad position. A subtotal at 2 naming 0 gives 0 to 2, and
// in reverse order one at 0 naming 2 gives 1 to 3. Finer subtotals can lie inside the range and
// must be skipped by the caller.
int Xe_Dataset::PivotSubtotal(int position, int useLocal, int& from, int& to) const {
    from = to = 0;
    if (position < 0 || position >= PivotPositions(useLocal)) return 0;
    const int e = useLocal && m_bLocIndex ? LocIdx().Items(position)
                                          : m_rowCombos.GetItem2(position, 0);
    const int level = LevelOf(e);
    if (level == 0) return 0;
    const int named = e & kLowBits;
    from = m_nReverseSubSum ? position + 1 : named;
    to = m_nReverseSubSum ? named + 1 : position;
    return level;
}

int Xe_Dataset::PivotCellRecord(int tableRow, int tableColumn) const {
    const Xe_IntList* line = static_cast<const Xe_IntList*>(m_pivotTable.Items(tableRow));
    if (!line || tableColumn < 0) return -1;
    // The cell is a position in the row view and needs one more lookup to become a bound record.
    const int cell = line->Items(tableColumn);
    if (cell < 0 || cell >= RowIdx().Count2()) return -1;
    return RowIdx().GetItem2(cell, 0) & kLowBits;
}

const Xe_Variant* Xe_Dataset::PivotValue(int record, int v, Xe_Variant& scratch) const {
    return record < 0 || v < 0 || !m_pBindDataset ? nullptr
                                                  : m_pBindDataset->PeekColumnNF(record, v, scratch);
}

// Reads the full list, so pivotRow is not a position in the local view.
int Xe_Dataset::GetPivotRowLevel(int pivotRow) const {
    if (pivotRow < 0 || pivotRow >= m_rowCombos.Count2()) return 0;
    return LevelOf(m_rowCombos.GetItem2(pivotRow, 0));
}

int Xe_Dataset::GetPivotTableRowCount() const {
    return m_pivotTable.Count();
}

// Without table rows the count is 0 even if column combinations exist, which keeps the walkers
// from visiting anything.
int Xe_Dataset::GetPivotTableColCount() const {
    return m_pivotTable.Count() > 0 ? m_colCombos.Count2() : 0;
}

// Finds a cell and returns the row view position in it, or -1. A negative row asks for the first
// filled cell of a column and a negative col for that of a row: any such record carries the
// column's pivot keys or the row's group keys, which is all a heading needs. Subtotal rows have no
// cell.
int Xe_Dataset::GetPivotRowPos(int row, int col, int ignoreLocal) const {
    if (row < 0) {
        if (col < 0 || col >= m_colCombos.Count2()) return -1;
        const Xe_IntList* line =
            static_cast<const Xe_IntList*>(m_pivotTable.Items(m_colCombos.GetItem2(col, 1)));
        return line ? line->Items(col) : -1;
    }
    if (m_bLocIndex && !ignoreLocal) {
        if (row >= LocIdx().Count()) return -1;
        const int e = LocIdx().Items(row);
        if (LevelOf(e) > 0) return -1;
        row = e & kLowBits;
    }
    if (row >= m_rowCombos.Count2()) return -1;
    const int e = m_rowCombos.GetItem2(row, 0);
    if (LevelOf(e) > 0) return -1;
    if (col < 0) col = m_rowCombos.GetItem2(row, 1);
    const Xe_IntList* line = static_cast<const Xe_IntList*>(m_pivotTable.Items(e & kLowBits));
    return line && col >= 0 ? line->Items(col) : -1;
}

// Resolves the row through the local filter when there is one and returns a bound record; the NF
// twin below takes row as a position in the full list.
int Xe_Dataset::GetRealPivotRowPos(int row, int col) const {
    const int cell = GetPivotRowPos(row, col, 0);
    return cell < 0 || cell >= RowIdx().Count2() ? -1 : RowIdx().GetItem2(cell, 0) & kLowBits;
}

int Xe_Dataset::GetRealPivotRowPosNF(int row, int col) const {
    const int cell = GetPivotRowPos(row, col, 1);
    return cell < 0 || cell >= RowIdx().Count2() ? -1 : RowIdx().GetItem2(cell, 0) & kLowBits;
}

// Puts a number into one cell of a detail row. Despite its name, record is stored unchanged and
// later read as a row view position. The stored pairs are not touched, so the next
// PivotTable_Reset fills the table without this entry.
int Xe_Dataset::SetPivotRowPos(int record, int row, int col) {
    if (m_rowLevels.Count() < 2 || m_colLevels.Count() < 2) return 0;
    if (m_bLocIndex) {
        if (row < 0 || row >= LocIdx().Count()) return 0;
        const int e = LocIdx().Items(row);
        if (LevelOf(e) > 0) return 0;
        row = e & kLowBits;
    }
    if (row < 0 || row >= m_rowCombos.Count2() || col < 0 || col >= m_colCombos.Count2()) return 0;
    const int e = m_rowCombos.GetItem2(row, 0);
    if (LevelOf(e) > 0) return 0;
    const int tableRow = e & kLowBits;
    Xe_IntList* line = static_cast<Xe_IntList*>(m_pivotTable.Items(tableRow));
    if (!line || col >= line->Count()) return 0;
    line->Set(col, record);
    // The first filled column and row must follow when the new cell lies before them, because
    // headings and open-ended row walks start from these marks.
    const int first = m_rowCombos.GetItem2(row, 1);
    if (first < 0 || col < first) m_rowCombos.Set2(row, 1, col);
    const int top = m_colCombos.GetItem2(col, 1);
    if (top < 0 || tableRow < top) m_colCombos.Set2(col, 1, tableRow);
    return 1;
}

// Gives a bound record the keys of a cell: group keys from the first filled cell of the row, pivot
// keys from that of the column. The row and column must therefore each hold a record already. The
// group keys are written before the column is checked, so a 0 can follow a partial write.
int Xe_Dataset::SetPivotRowKey(int record, int row, int col) {
    if (!m_pBindDataset) return 0;
    const int source = GetRealPivotRowPos(row, -1);
    if (source < 0) return 0;
    Xe_Variant scratch;
    for (int i = 0; i < m_groupKeys.Count(); ++i) {
        const int c = ColumnOf(m_groupKeys.Items(i));
        m_pBindDataset->SetColumnNF(record, c, m_pBindDataset->PeekColumnNF(source, c, scratch));
    }
    const int header = GetRealPivotRowPos(-1, col);
    if (header < 0) return 0;
    for (int i = 0; i < m_pivotKeys.Count(); ++i) {
        const int c = ColumnOf(m_pivotKeys.Items(i));
        m_pBindDataset->SetColumnNF(record, c, m_pBindDataset->PeekColumnNF(header, c, scratch));
    }
    return 1;
}

// Looks a bound record up by its keys. row is a pivot row of the full list, not of the local view,
// and may be set even when the result is 0 because no column matched.
int Xe_Dataset::GetPivotRowIndex(int record, int& row, int& col) {
    row = col = -1;
    if (m_rowLevels.Count() < 2 || m_colLevels.Count() < 2) return 0;
    int depth = 0, pos = 0;
    Xe_KeyNode* node = nullptr;
    row = PivotIndex_FindByRec(static_cast<const Xe_PtrList*>(m_rowLevels.Items(1)), m_groupKeys,
                               record, depth, node, pos);
    if (row < 0) return 0;
    depth = pos = 0;
    node = nullptr;
    const int combo = PivotIndex_FindByRec(static_cast<const Xe_PtrList*>(m_colLevels.Items(1)),
                                           m_pivotKeys, record, depth, node, pos);
    // The caller takes it as a pivot column: the combination's table column.
    if (combo >= 0) col = m_colCombos.GetItem2(combo, 0);
    return row >= 0 && col >= 0 ? 1 : 0;
}

// ---------------------------------------------------------------- the GetPivot* family

template <class Visit>
void Xe_Dataset::PivotAlongRow(int row, int from, int to, int useLocal, Visit visit) const {
    // Visits the cells of a detail row, of the rows under a subtotal, or of the whole table when
    // row is negative. from and to are table columns, with to exclusive and negative for no limit.
    // Empty cells are visited as -1, so the visitor must expect that.
    const int cols = GetPivotTableColCount();
    auto cells = [&](int position) {
        const int t = PivotTableRow(position, useLocal);
        // Subtotal rows drop out here, so a range that contains finer subtotals never counts a
        // cell twice.
        if (t < 0) return;
        int lo = from;
        if (lo < 0) {
            const int pr = useLocal && m_bLocIndex ? LocIdx().Items(position) & kLowBits : position;
            // An open start begins at the first filled column of the row. Empty cells before it
            // are thus not visited, which shows in counts that include empty cells.
            lo = std::max(m_rowCombos.GetItem2(pr, 1), 0);
        }
        const int hi = to < 0 || to > cols ? cols : to;
        for (int c = lo; c < hi; ++c) visit(PivotCellRecord(t, c));
    };
    if (row < 0) {
        for (int q = 0, n = PivotPositions(useLocal); q < n; ++q) cells(q);
        return;
    }
    if (PivotTableRow(row, useLocal) >= 0) {
        cells(row);
        return;
    }
    int a, b;
    if (PivotSubtotal(row, useLocal, a, b) > 0)
        for (int q = std::max(a, 0); q < b; ++q) cells(q);
}

// The same visit turned round: column is fixed and from and to are row positions in the chosen
// view. A negative column takes all of them, and one past the last visits nothing.
template <class Visit>
void Xe_Dataset::PivotDownColumn(int column, int from, int to, int useLocal, Visit visit) const {
    const int cols = GetPivotTableColCount();
    const int n = PivotPositions(useLocal);
    const int lo = std::max(from, 0), hi = to < 0 || to > n ? n : to;
    for (int q = lo; q < hi; ++q) {
        const int t = PivotTableRow(q, useLocal);
        if (t < 0) continue;
        if (column < 0) {
            for (int c = 0; c < cols; ++c) visit(PivotCellRecord(t, c));
        } else if (column < cols) {
            visit(PivotCellRecord(t, column));
        }
    }
}

// One set of summaries per direction. With mode 0 only cells with a non-null value count;
// otherwise each visited cell counts, and the double Min and Max take a missing value as 0. Cells
// 4, empty, 6 average 5 with mode 0 and 3.33 otherwise. When nothing is visited, the double Min
// returns kHuge and Max its negative. The Variant forms ignore nulls and start from what out
// holds. A non-zero mode over all rows multiplies columns by positions, subtotal rows included.
#define XE_PIVOT_FAMILY(Name, Walk)                                                           \
    int Xe_Dataset::GetPivot##Name##Count(int v, int at, int mode, int from, int to,          \
                                          int useLocal) const {                               \
        if (!IsPivot() || !m_pBindDataset) return 0;                                          \
        if (mode != 0 && at < 0 && Walk == 0)                                                 \
            return GetPivotTableColCount() * PivotPositions(useLocal);                        \
        int n = 0;                                                                            \
        Xe_Variant scratch;                                                                   \
        auto visit = [&](int record) {                                                        \
            if (mode != 0 || (record >= 0 && (v < 0 || !IsNull(PivotValue(record, v, scratch))))) ++n; \
        };                                                                                    \
        if (Walk == 0) PivotAlongRow(at, from, to, useLocal, visit);                          \
        else PivotDownColumn(at, from, to, useLocal, visit);                                  \
        return n;                                                                             \
    }                                                                                         \
    double Xe_Dataset::GetPivot##Name##Sum(int v, int at, int, int from, int to, int useLocal) \
        const {                                                                               \
        if (!IsPivot() || !m_pBindDataset || v < 0) return 0.0;                               \
        double s = 0.0;                                                                       \
        Xe_Variant scratch;                                                                   \
        auto visit = [&](int record) {                                                        \
            const Xe_Variant* x = PivotValue(record, v, scratch);                                      \
            if (!IsNull(x)) s += x->ToDouble();                                               \
        };                                                                                    \
        if (Walk == 0) PivotAlongRow(at, from, to, useLocal, visit);                          \
        else PivotDownColumn(at, from, to, useLocal, visit);                                  \
        return s;                                                                             \
    }                                                                                         \
    double Xe_Dataset::GetPivot##Name##Avg(int v, int at, int mode, int from, int to,         \
                                           int useLocal) const {                              \
        const int n = GetPivot##Name##Count(v, at, mode, from, to, useLocal);                 \
        return n <= 0 ? 0.0 : GetPivot##Name##Sum(v, at, mode, from, to, useLocal) / n;       \
    }                                                                                         \
    double Xe_Dataset::GetPivot##Name##Min(int v, int at, int mode, int from, int to,         \
                                           int useLocal) const {                              \
        double m = kHuge;                                                                     \
        if (!IsPivot() || !m_pBindDataset || v < 0) return m;                                 \
        Xe_Variant scratch;                                                                   \
        auto visit = [&](int record) {                                                        \
            if (record < 0 && mode == 0) return;                                              \
            const Xe_Variant* x = PivotValue(record, v, scratch);                                      \
            m = std::min(m, IsNull(x) ? 0.0 : x->ToDouble());                                 \
        };                                                                                    \
        if (Walk == 0) PivotAlongRow(at, from, to, useLocal, visit);                          \
        else PivotDownColumn(at, from, to, useLocal, visit);                                  \
        return m;                                                                             \
    }                                                                                         \
    double Xe_Dataset::GetPivot##Name##Max(int v, int at, int mode, int from, int to,         \
                                           int useLocal) const {                              \
        double m = -kHuge;                                                                    \
        if (!IsPivot() || !m_pBindDataset || v < 0) return m;                                 \
        Xe_Variant scratch;                                                                   \
        auto visit = [&](int record) {                                                        \
            if (record < 0 && mode == 0) return;                                              \
            const Xe_Variant* x = PivotValue(record, v, scratch);                                      \
            m = std::max(m, IsNull(x) ? 0.0 : x->ToDouble());                                 \
        };                                                                                    \
        if (Walk == 0) PivotAlongRow(at, from, to, useLocal, visit);                          \
        else PivotDownColumn(at, from, to, useLocal, visit);                                  \
        return m;                                                                             \
    }                                                                                         \
    void Xe_Dataset::GetPivot##Name##Min(Xe_Variant& out, int v, int at, int, int from, int to, \
                                         int useLocal) const {                                \
        if (!IsPivot() || !m_pBindDataset || v < 0) return;                                   \
        Xe_Variant scratch;                                                                   \
        auto visit = [&](int record) { KeepExtreme(out, PivotValue(record, v, scratch), XE_VAROP_LE); }; \
        if (Walk == 0) PivotAlongRow(at, from, to, useLocal, visit);                          \
        else PivotDownColumn(at, from, to, useLocal, visit);                                  \
    }                                                                                         \
    void Xe_Dataset::GetPivot##Name##Max(Xe_Variant& out, int v, int at, int, int from, int to, \
                                         int useLocal) const {                                \
        if (!IsPivot() || !m_pBindDataset || v < 0) return;                                   \
        Xe_Variant scratch;                                                                   \
        auto visit = [&](int record) { KeepExtreme(out, PivotValue(record, v, scratch), XE_VAROP_GE); }; \
        if (Walk == 0) PivotAlongRow(at, from, to, useLocal, visit);                          \
        else PivotDownColumn(at, from, to, useLocal, visit);                                  \
    }

// The names tell what is run over, not what is fixed. GetPivotColSum(v, 3, 0, 0, 4, 0) adds
// columns 0 to 3 of pivot row 3, while GetPivotRowSum with the same numbers adds row positions 0
// to 3 of table column 3.
XE_PIVOT_FAMILY(Col, 0)
XE_PIVOT_FAMILY(Row, 1)
#undef XE_PIVOT_FAMILY

int Xe_Dataset::GetCountNN(int v, int useLocal) const {
    return GetPivotColCount(v, -1, 0, -1, -1, useLocal);
}

void Xe_Dataset::GetSumNN(int v, int useLocal, Xe_Variant& out) const {
    out = GetPivotColSum(v, -1, 0, -1, -1, useLocal);
}

double Xe_Dataset::GetAvgNN(int v, int useLocal) const {
    const int n = GetCountNN(v, useLocal);
    return n <= 0 ? 0.0 : GetPivotColSum(v, -1, 0, -1, -1, useLocal) / n;
}

// out is not cleared first, so a non-null value left in it takes part in the comparison.
void Xe_Dataset::GetMinNN(int v, int useLocal, Xe_Variant& out) const {
    GetPivotColMin(out, v, -1, 0, -1, -1, useLocal);
}

void Xe_Dataset::GetMaxNN(int v, int useLocal, Xe_Variant& out) const {
    GetPivotColMax(out, v, -1, 0, -1, -1, useLocal);
}

// ---------------------------------------------------------------- cells through GetColumn

const Xe_Variant* Xe_Dataset::PivotCell(int row, int v, int c) const {
    // Returns a stored value without computing anything. nullptr says that no single record
    // answers for the cell, as with a row total or a real subtotal, and PivotCellValue works those
    // out; an empty cell gives the shared null value instead.
    const Xe_Dataset* bound = m_pBindDataset;
    if (!bound || v < 0) return nullptr;
    const int normal = bound->GetNormalCount();
    if (v >= normal) return bound->GetConstColumn(v - normal);
    if (c < 0 && GetPivotColType(v) == 0) return nullptr;
    auto at = [&](int record) {
        const Xe_Variant* x = record < 0 ? nullptr : bound->GetColumnNF(record, v);
        return x ? x : &Xe_Variant::_XeNullVariant;
    };
    if (row < 0) return at(GetRealPivotRowPos(-1, c));
    const int t = PivotTableRow(row, 1);
    if (t >= 0) return at(GetRealPivotRowPos(row, c));
    int a, b;
    const int level = PivotSubtotal(row, 1, a, b);
    if (level == 0) return nullptr;
    // The end of the range the subtotal names is certain to be a detail row. The other end need
    // not be: in reverse order a can be a finer subtotal, which has no record.
    const int named = m_nReverseSubSum ? b - 1 : a;
    const int k = GetGroupColType(level, v);
    // A key column of the subtotal's own level or a coarser one has the same value throughout the
    // group, and a group of one row equals that row, so one record is enough in both cases.
    if (k >= level || GetCount(a, b) == 1) return at(GetRealPivotRowPos(named, c));
    return nullptr;
}

// Fills out with the value shown at a position, computing totals where needed, and returns 0 when
// there is none to show. The order of the cases matters: constants, row totals, stored cells, then
// subtotals.
int Xe_Dataset::PivotCellValue(int row, int v, Xe_Variant& out, int c) const {
    const Xe_Dataset* bound = m_pBindDataset;
    if (!bound || v < 0) return 0;
    const int normal = bound->GetNormalCount();
    if (v >= normal) {
        const Xe_Variant* k = bound->GetConstColumn(v - normal);
        if (!k) return 0;
        out = *k;
        return 1;
    }
    const Xe_ColInfo* info = bound->GetColInfo(v);
    const int kind = info ? info->GetSummKind() : 0;
    // A value column without a pivot column is the total along the row. It works for detail rows,
    // subtotals and, with a negative row, the whole table, since the walker sorts these out.
    if (c < 0 && GetPivotColType(v) == 0) {
        switch (kind) {
        case XE_SUMM_COUNT: out = (LONG)GetPivotColCount(v, row, 0, -1, -1, 1); break;
        case XE_SUMM_COUNTNN: out = (LONG)GetPivotColCount(v, row, 1, -1, -1, 1); break;
        // Cleared first because the old content of out would otherwise compete as a candidate.
        case XE_SUMM_MAX: out.Clear(); GetPivotColMax(out, v, row, 0, -1, -1, 1); break;
        case XE_SUMM_MIN: out.Clear(); GetPivotColMin(out, v, row, 0, -1, -1, 1); break;
        case XE_SUMM_AVG: out = GetPivotColAvg(v, row, 0, -1, -1, 1); break;
        default: out = GetPivotColSum(v, row, 0, -1, -1, 1); break;
        }
        return 1;
    }
    Xe_Variant scratch;
    auto valueOf = [&](int record) {
        const Xe_Variant* x = record < 0 ? nullptr : bound->PeekColumnNF(record, v, scratch);
        if (x) out = *x;
        else out.Clear();
        // An empty cell is still an answer: out is cleared and the result stays 1.
        return 1;
    };
    if (row < 0) return valueOf(GetRealPivotRowPos(-1, c));
    if (PivotTableRow(row, 1) >= 0) return valueOf(GetRealPivotRowPos(row, c));
    int a, b;
    const int level = PivotSubtotal(row, 1, a, b);
    if (level == 0) return 0;
    const int named = m_nReverseSubSum ? b - 1 : a;
    const int k = GetGroupColType(level, v);
    if (k >= level) return valueOf(GetRealPivotRowPos(named, c));
    // A subtotal of one pivot column runs down the rows a to b of column c, hence the Row
    // functions. An explicit summary kind comes before the one-row shortcuts, so a count over a
    // single detail row gives 1 and not that row's value.
    switch (kind) {
    case XE_SUMM_SUM: out = GetPivotRowSum(v, c, 0, a, b, 1); return 1;
    case XE_SUMM_MAX: out.Clear(); GetPivotRowMax(out, v, c, 0, a, b, 1); return 1;
    case XE_SUMM_MIN: out.Clear(); GetPivotRowMin(out, v, c, 0, a, b, 1); return 1;
    case XE_SUMM_AVG: out = GetPivotRowAvg(v, c, 0, a, b, 1); return 1;
    case XE_SUMM_COUNTNN: out = (LONG)GetPivotRowCount(v, c, 1, a, b, 1); return 1;
    case XE_SUMM_COUNT: out = (LONG)GetCount(a, b); return 1;
    case XE_SUMM_TEXT: out = info->m_strSumText; return 1;
    default: break;
    }
    const int details = GetCount(a, b);
    // A key finer than the subtotal can change within the group, so it shows the summary text by
    // default and otherwise a value only if the group has one row.
    if (k > 0) {
        if (kind == XE_SUMM_DEFAULT) {
            out = info->m_strSumText;
            return 1;
        }
        return details == 1 ? valueOf(GetRealPivotRowPos(named, c)) : 0;
    }
    if (details == 1) return valueOf(GetRealPivotRowPos(named, c));
    const short type = info ? info->m_nType : 0;
    // With no kind set, these three types are added up and other columns fall back to their
    // summary text.
    if (type == XE_COL_INT || type == XE_COL_DECIMAL || type == XE_COL_CURRENCY)
        out = GetPivotRowSum(v, c, 0, a, b, 1);
    else
        out = info ? info->m_strSumText : Xe_WString();
    return 1;
}

// Reads a stored cell with the local filter ignored. Subtotal rows and empty cells give the shared
// null value.
const Xe_Variant* Xe_Dataset::PivotCellNF(int row, int v, int c) const {
    const Xe_Dataset* bound = m_pBindDataset;
    if (!bound || v < 0) return nullptr;
    const int normal = bound->GetNormalCount();
    if (v >= normal) return bound->GetConstColumn(v - normal);
    const int record = GetRealPivotRowPosNF(row, c);
    const Xe_Variant* x = record < 0 ? nullptr : bound->GetColumnNF(record, v);
    return x ? x : &Xe_Variant::_XeNullVariant;
}

int Xe_Dataset::PivotRowType(int position) const {
    // A position inside the view that leads to no table row must be a subtotal; outside the view
    // the type is 0. A detail row takes the type of the record in its first filled cell.
    if (PivotTableRow(position, 1) < 0) return position >= 0 && position < GetRowCount() ? XE_ROW_SUBSUM : 0;
    const int record = GetRealPivotRowPos(position, -1);
    return record < 0 || !m_pBindDataset ? 0 : m_pBindDataset->GetRowTypeNF(record);
}
