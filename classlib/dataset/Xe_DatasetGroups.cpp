// Grouping: subtotal entries in the row view index (or in the local filter index
// when it is active) wherever the key values change between neighbouring rows, and
// the values that subtotal rows read, computed when read by each column's summary
// kind.
//
// The walk builds the new index in one pass: an entry inserted "at the current
// position" is appended to the output before the current row, and with the reverse
// flag the output is built from the end and turned round, group starts being kept
// as distances from the end until then.
#include <algorithm>
#include <cstring>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "XeBaseLib/Xe_StrFunc.h"

namespace {

constexpr int kLowBits = 0xFFFFFF;
constexpr int kLevels = 32;

int LevelOf(int entry) {
    return (int)((unsigned)entry >> 24);
}

bool IsNullCell(const Xe_Variant* v) {
    return !v || v->vt == XE_VAR_NULL;
}

// Compare's "not equal" for two key cells, by type without the general compare
// for the types keys mostly have; a text shared by both cells is equal at once.
bool KeysDiffer(const Xe_Variant& a, const Xe_Variant& b) {
    if (a.vt == b.vt) {
        switch (a.vt) {
        case XE_VAR_INTEGER: return a.ToInteger() != b.ToInteger();
        case XE_VAR_CURRENCY:
            return a.GetConstCurrency()->GetAmount() != b.GetConstCurrency()->GetAmount();
        case XE_VAR_DECIMAL: return Xe_Variant::CompareDecimals(a.ToDouble(), b.ToDouble()) != 0;
        case XE_VAR_STRING: {
            const WCHAR* x = *a.GetConstStr();
            const WCHAR* y = *b.GetConstStr();
            return x != y && xe_strcmp2W(x, y) != 0;
        }
        default: break;
        }
    }
    return a.Compare(b) != 0;
}

void AssignInts(Xe_IntList& list, const std::vector<int>& values) {
    list.Clear();
    if (values.empty()) return;
    if (int* d = list.GetBufferList((int)values.size()))
        std::memcpy(d, values.data(), values.size() * sizeof(int));
}

// Drops the entries with a level above 0 from a list of `stride` ints per entry;
// true when any went.
bool DropSubSums(Xe_IntList& list, int stride) {
    const int total = list.Count();
    if (total <= 0) return false;
    int* d = list.GetBufferList(total);
    if (!d) return false;
    const int n = total / stride;
    int write = 0;
    for (int i = 0; i < n; ++i) {
        if (LevelOf(d[i * stride]) > 0) continue;
        for (int s = 0; s < stride; ++s) d[write * stride + s] = d[i * stride + s];
        ++write;
    }
    if (write == n) return false;
    list.Delete(write * stride, total - write * stride);
    return true;
}

} // namespace

int Xe_Dataset::ClearGroup() {
    if (!m_bRowIndex) return 0;
    if (m_bLocIndex) return DropSubSums(LocIdx(), 1) ? 1 : 0;
    if (IsLinkedLive()) return ClearGroupByLink();
    return DropSubSums(RowIdx(), IsLogical() && !IsGroup() ? 2 : 1) ? 1 : 0;
}

int Xe_Dataset::RecalcGroup() {
    if (IsPivot()) return 0;
    if (IsLinkedLive()) return RecalcGroupByLink();
    const bool pairs = IsLogical() && !IsGroup();
    const int keyCount = m_groupKeys.Count();
    if (keyCount == 0 && GetRowCount() < 0) return 0;
    int result = 0;
    if (m_bRowIndex) {
        if (RowEntryCount() > 0) result = ClearGroup();
        if (keyCount == 0) return 0;
    } else {
        if (keyCount == 0) return 0;
        ResetRecIndex();
        m_bRowIndex = 1;
    }
    const bool local = m_bLocIndex != 0;
    if (IsGroup() && !local) {
        // The entries named positions with the stored subtotal records in place:
        // the index is made again over the group rows that remain.
        DropGroupRecords();
        ResetRecIndex();
    }
    Xe_IntList& work = local ? LocIdx() : RowIdx();
    const int stride = !local && pairs ? 2 : 1;
    const int n = work.Count() / stride;
    const int storedRows = pairs ? (m_pBindDataset ? m_pBindDataset->GetRowCountNF() : 0)
                                 : m_recList.Count();

    // The record behind each working entry; -1 reads as null cells.
    std::vector<int> entries((size_t)n * stride), records((size_t)n);
    for (int i = 0; i < n; ++i) {
        for (int s = 0; s < stride; ++s) entries[(size_t)i * stride + s] = work.Items(i * stride + s);
        const int e = entries[(size_t)i * stride];
        int record = -1;
        if (local)
            record = RowViewRecord(e & kLowBits);
        else if (LevelOf(e) == 0)
            record = e & kLowBits;
        records[(size_t)i] = record < storedRows ? record : -1;
    }

    // Keys from the coarsest to the finest; group datasets keep level 1 to their
    // own rows.
    std::vector<int> keyColumns, keyLevels;
    bool present[kLevels] = {};
    for (int k = keyCount - 1; k >= 0; --k) {
        const int e = m_groupKeys.Items(k);
        const int level = LevelOf(e);
        if (level <= 0 || level >= kLevels || (IsGroup() && level == 1)) continue;
        keyColumns.push_back(e & kLowBits);
        keyLevels.push_back(level);
        present[level] = true;
    }
    // The key cells of each entry, looked up once (null for a null cell).
    const size_t width = keyColumns.size();
    // A cell of a row stored by kind is read into its own copy, so that grouping lays
    // no row out as variants.
    std::vector<const Xe_Variant*> keyCells((size_t)n * width);
    std::vector<Xe_Variant> copies((size_t)n * width);
    for (int i = 0; i < n; ++i) {
        const int r = records[(size_t)i];
        for (size_t k = 0; k < width; ++k) {
            Xe_Variant& copy = copies[(size_t)i * width + k];
            const Xe_Variant* v = r >= 0 ? PeekColumnNF(r, keyColumns[k], copy) : nullptr;
            keyCells[(size_t)i * width + k] = IsNullCell(v) ? nullptr : v;
        }
    }
    // The coarsest level whose key differs between two entries; 0 for none. A null
    // cell on either side is no change.
    auto changedLevel = [&](int ia, int ib) {
        const Xe_Variant* const* a = keyCells.data() + (size_t)ia * width;
        const Xe_Variant* const* b = keyCells.data() + (size_t)ib * width;
        for (size_t k = 0; k < width; ++k) {
            if (!a[k] || !b[k]) continue;
            if (KeysDiffer(*a[k], *b[k])) return keyLevels[k];
        }
        return 0;
    };

    const bool reverse = m_nReverseSubSum != 0;
    const int single = m_nSingleGroupLevel;
    int start[kLevels], rows[kLevels];
    for (int L = 0; L < kLevels; ++L) {
        start[L] = reverse ? 1 : 0;
        rows[L] = 0;
    }
    std::vector<int> out;
    out.reserve((size_t)n * stride + (size_t)n / 4 + 8);
    auto emitRow = [&](int i) {
        for (int s = 0; s < stride; ++s) out.push_back(entries[(size_t)i * stride + s]);
        for (int L = 1; L < kLevels; ++L) ++rows[L];
    };
    auto emitSubSum = [&](int level) {
        // A group of one row below the single group level gets none.
        if (level < single && rows[level] == 1) return false;
        out.push_back(start[level] | level << 24);
        if (stride == 2) out.push_back(0);
        return true;
    };
    auto size = [&]() { return (int)(out.size() / stride); };

    bool changed = false;
    if (n > 0) {
        const int first = reverse ? n - 1 : 0;
        emitRow(first);
        for (int step = 1; step < n; ++step) {
            const int i = reverse ? n - 1 - step : step;
            const int before = reverse ? i + 1 : i - 1;
            const int top = changedLevel(before, i);
            if (top > 0) {
                changed = true;
                // Finest first in output order, which forwards is finest first and
                // turned round is coarsest first.
                for (int L = 1; L <= top; ++L)
                    if (present[L]) emitSubSum(L);
                if (!reverse)
                    for (int L = 1; L <= top; ++L) {
                        start[L] = size();
                        rows[L] = 0;
                    }
            }
            emitRow(i);
            if (reverse && top > 0)
                for (int L = 1; L <= top; ++L) {
                    start[L] = size();
                    rows[L] = 1;
                }
        }
    }
    bool ended = false;
    if (storedRows > 0 && n > 0)
        for (int L = 1; L < kLevels; ++L)
            if (present[L] && emitSubSum(L)) ended = true;
    if (reverse) {
        // Distances from the end become positions, and the output turns round.
        const int total = size();
        for (int i = 0; i < total; ++i) {
            int& e = out[(size_t)i * stride];
            if (LevelOf(e) > 0) e = (e & ~kLowBits) | ((total - (e & kLowBits)) & kLowBits);
        }
        for (int a = 0, b = total - 1; a < b; ++a, --b)
            for (int s = 0; s < stride; ++s)
                std::swap(out[(size_t)a * stride + s], out[(size_t)b * stride + s]);
    }
    AssignInts(work, out);
    if (IsGroup() && !local) MakeGroupRecords();
    return changed || ended ? 1 : result;
}

int Xe_Dataset::IsSingleGroupKey(int from, int to, int level, int column) const {
    if (!m_bRowIndex || m_groupKeys.Count() == 0) return 1;
    if (IsPivot()) return 0;
    // The subtotal entries live in the working index: the local one when active.
    const bool local = m_bLocIndex != 0;
    const bool pairs = !local && IsLogical() && !IsGroup();
    const Xe_IntList& work = local ? LocIdx() : RowIdx();
    const int n = pairs ? work.Count2() : work.Count();
    from = std::max(from, 0);
    to = std::min(to, n - 1);
    const Xe_Variant* first = nullptr;
    bool seen = false;
    Xe_Variant kept, scratch;
    for (int p = from; p <= to; ++p) {
        const int e = pairs ? work.GetItem2(p, 0) : work.Items(p);
        if (LevelOf(e) != level) continue;
        const int record = ViewRecord(e & kLowBits);
        const Xe_Variant* v = record >= 0 ? PeekColumnNF(record, column, seen ? scratch : kept) : nullptr;
        if (!seen) {
            first = v;
            seen = true;
            continue;
        }
        const Xe_Variant& a = first ? *first : Xe_Variant::_XeNullVariant;
        const Xe_Variant& b = v ? *v : Xe_Variant::_XeNullVariant;
        if (a.Compare(b) != 0) return 0;
    }
    return 1;
}

void Xe_Dataset::SetSingleGroupLevel(int level) {
    if (level == m_nSingleGroupLevel || m_nSingleGroupLevel < 0) return;
    m_nSingleGroupLevel = level;
    if (m_strFilter.IsEmpty() && m_groupKeys.Count() > 0) RecalcGroup();
}

void Xe_Dataset::SetReverseSubSumStat(int on) {
    m_nReverseSubSum = on;
    m_locHides.clear();
    m_nLocHideLow = -1;
    m_locView.Clear();
    m_bLocIndex = 0;
    if (IsPivot()) {
        if (m_groupKeys.Count() > 0 && m_pivotKeys.Count() > 0) RecalcPivot();
        return;
    }
    if (m_groupKeys.Count() > 0) RecalcGroup();
}

void Xe_Dataset::GetCnn(int column, int from, int to, Xe_Variant& out, int pivotColumn) const {
    out = (LONG)0;
    if (IsPivot()) {
        // The detail pivot rows from..to-1 holding a cell (in every pivot column
        // when none is named).
        out = (LONG)GetPivotRowCount(column, pivotColumn, 1, from, to, 1);
        return;
    }
    const Xe_Dataset* s = Src();
    if (!s || column < 0) return;
    const int rows = GetRowCount();
    to = std::min(to, rows);
    const int n = s->m_colList.Count();
    int count = 0;
    if (column >= n) {
        const Xe_Variant* c = ConstCell(column - n);
        if (!IsNullCell(c)) count = GetCount(from, to);
    } else {
        Xe_Variant scratch;
        for (int p = std::max(from, 0); p < to; ++p) {
            const int record = ViewRecord(p);
            if (record >= 0 && !IsNullCell(PeekColumnNF(record, column, scratch))) ++count;
        }
    }
    out = (LONG)count;
}

// ---------------------------------------------------------------- subtotal values

bool Xe_Dataset::SubSumRange(int position, int& level, int& named, int& from, int& to) const {
    const bool local = m_bLocIndex != 0;
    const bool pairs = !local && IsLogical() && !IsGroup();
    const Xe_IntList& work = local ? LocIdx() : RowIdx();
    const int n = pairs ? work.Count2() : work.Count();
    if (!m_bRowIndex || position < 0 || position >= n) return false;
    const int e = pairs ? work.GetItem2(position, 0) : work.Items(position);
    level = LevelOf(e);
    if (level == 0) return false;
    named = e & kLowBits;
    if (m_nReverseSubSum) {
        from = position + 1;
        to = named + 1;
    } else {
        from = named;
        to = position;
    }
    return true;
}

const Xe_Variant* Xe_Dataset::SubSumCell(int position, int column) const {
    int level, named, from, to;
    if (!SubSumRange(position, level, named, from, to)) return nullptr;
    const int record = ViewRecord(named);
    if (record < 0) return nullptr;
    const int key = GetGroupColType(level, column);
    if (key >= level) return GetColumnNF(record, column);
    const int details = GetCount(from, to);
    if (key > 0)
        return details == 1 || IsSingleGroupKey(from, to - 1, key, column) ? GetColumnNF(record, column)
                                                                           : nullptr;
    return details == 1 ? GetColumnNF(record, column) : nullptr;
}

int Xe_Dataset::SubSumValue(int position, int column, Xe_Variant& out) const {
    int level, named, from, to;
    if (!SubSumRange(position, level, named, from, to)) return 0;
    const int record = ViewRecord(named);
    auto namedCell = [&]() {
        Xe_Variant scratch;
        const Xe_Variant* v = record >= 0 ? PeekColumnNF(record, column, scratch) : nullptr;
        if (v)
            out = *v;
        else
            out.Clear();
        return 1;
    };
    const int key = GetGroupColType(level, column);
    if (key >= level) return namedCell();
    const Xe_ColInfo* info = GetColInfo(column);
    if (!info) return 0;
    const int kind = info->GetSummKind();
    const int details = GetCount(from, to);
    auto sumText = [&]() {
        out = info->m_strSumText;
        return 1;
    };
    switch (kind) {
    case XE_SUMM_COUNT:
        if (IsGroup())
            GetSum(column, from, to, out);
        else
            out = (LONG)details;
        return 1;
    case XE_SUMM_SUM: GetSum(column, from, to, out); return 1;
    case XE_SUMM_MAX:
    case XE_SUMM_MIN: {
        Xe_Variant acc;
        if (kind == XE_SUMM_MAX)
            GetMax(column, from, to, acc);
        else
            GetMin(column, from, to, acc);
        out = acc;
        return 1;
    }
    case XE_SUMM_AVG: out = GetAvg(column, from, to); return 1;
    case XE_SUMM_COUNTNN:
        if (IsGroup())
            GetSum(column, from, to, out);
        else
            GetCnn(column, from, to, out);
        return 1;
    case XE_SUMM_TEXT: return sumText();
    default: break;
    }
    if (key > 0) {
        if (kind == XE_SUMM_DEFAULT) return sumText();
        if (details == 1 || IsSingleGroupKey(from, to - 1, key, column)) return namedCell();
        return 0;
    }
    if (IsBoundView() && details == 1) return namedCell();
    const short type = info->GetType();
    if (type == XE_COL_INT || type == XE_COL_DECIMAL || type == XE_COL_CURRENCY) {
        GetSum(column, from, to, out);
        return 1;
    }
    return sumText();
}
