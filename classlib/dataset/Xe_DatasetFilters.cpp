// Filters of datasets and views: hiding rows from the row view index and the local
// filter index, the text filter, and the translation of positions between views and
// bound records.
//
// The script engine hides rows one by one from the last view position to the first.
// Taking each entry out of the index at once would move the rest of the index every
// time, so hides are gathered and the index is rebuilt in one pass when it is next
// read; a hide at or above a pending one takes the pending ones out first.
#include <algorithm>
#include <cstring>
#include <vector>

#include "XeClassLib/Xe_Dataset.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_StrList.h"

namespace {

constexpr int kLowBits = 0xFFFFFF;

int LevelOf(int entry) {
    return (int)((unsigned)entry >> 24);
}

// Replaces a list's content with n values.
void AssignInts(Xe_IntList& list, const int* values, int n) {
    list.Clear();
    if (n <= 0) return;
    if (int* d = list.GetBufferList(n)) std::memcpy(d, values, (size_t)n * sizeof(int));
}

// Takes the hidden positions (descending in hides) out of a list of `stride` ints
// per entry.
void TakeOut(Xe_IntList& list, int stride, std::vector<int>& hides) {
    const int total = list.Count();
    const int nh = (int)hides.size();
    if (total <= 0 || nh <= 0) {
        hides.clear();
        return;
    }
    int* d = list.GetBufferList(total);
    const int* h = hides.data();
    if (!d) return;
    const int n = total / stride;
    int k = nh - 1; // the lowest pending position
    int write = h[k];
    for (int pos = h[k]; pos < n; ++pos) {
        if (k >= 0 && h[k] == pos) {
            --k;
            continue;
        }
        for (int s = 0; s < stride; ++s) d[write * stride + s] = d[pos * stride + s];
        ++write;
    }
    list.Delete(write * stride, total - write * stride);
    hides.clear();
}

} // namespace

// ---------------------------------------------------------------- pending hides

void Xe_Dataset::FlushHides() const {
    if (m_nRowHideLow >= 0) {
        m_nRowHideLow = -1;
        if (!m_bLocIndex || m_locView.Count() == 0) {
            TakeOut(m_rowView, IsLogical() && !IsGroup() ? 2 : 1, m_rowHides);
        } else {
            // The local index names row view positions: the hidden rows leave it
            // too and the later positions move down with them.
            const int n = IsLogical() && !IsGroup() ? m_rowView.Count2() : m_rowView.Count();
            std::vector<int> newPos((size_t)n);
            std::vector<char> hidden((size_t)n, 0);
            for (const int h : m_rowHides) {
                if (h >= 0 && h < n) hidden[(size_t)h] = 1;
            }
            for (int p = 0, q = 0; p < n; ++p) newPos[(size_t)p] = hidden[(size_t)p] ? -1 : q++;
            TakeOut(m_rowView, IsLogical() && !IsGroup() ? 2 : 1, m_rowHides);
            const int nl = m_locView.Count();
            std::vector<int> kept, newLoc((size_t)nl, -1);
            for (int j = 0; j < nl; ++j) {
                int e = m_locView.Items(j);
                if (LevelOf(e) == 0) {
                    const int p = e & kLowBits;
                    const int q = p < n ? newPos[(size_t)p] : -1;
                    if (q < 0) continue;
                    e = q;
                }
                newLoc[(size_t)j] = (int)kept.size();
                kept.push_back(e);
            }
            for (int& e : kept) {
                if (LevelOf(e) == 0) continue;
                const int v = e & kLowBits;
                if (v < nl && newLoc[(size_t)v] >= 0) e = (e & ~kLowBits) | newLoc[(size_t)v];
            }
            AssignInts(m_locView, kept.data(), (int)kept.size());
        }
    }
    if (m_nLocHideLow >= 0) {
        m_nLocHideLow = -1;
        TakeOut(m_locView, 1, m_locHides);
    }
}

void Xe_Dataset::DropHides() const {
    m_rowHides.clear();
    m_nRowHideLow = -1;
    m_locHides.clear();
    m_nLocHideLow = -1;
}

void Xe_Dataset::HideRowEntry(int position) {
    // One kind of hide pends at a time, so each applies to the layout it was
    // made on.
    if ((m_nRowHideLow >= 0 && position >= m_nRowHideLow) || m_nLocHideLow >= 0) FlushHides();
    m_rowHides.push_back(position);
    m_nRowHideLow = position;
}

void Xe_Dataset::HideLocEntry(int position) {
    if ((m_nLocHideLow >= 0 && position >= m_nLocHideLow) || m_nRowHideLow >= 0) FlushHides();
    m_locHides.push_back(position);
    m_nLocHideLow = position;
}

int Xe_Dataset::RowEntryCount() const {
    return IsLogical() && !IsGroup() ? RowIdx().Count2() : RowIdx().Count();
}

int Xe_Dataset::LocalEntry(int position) const {
    return LocIdx().Items(position);
}

int Xe_Dataset::RowViewRecord(int position) const {
    if (position < 0 || position >= RowEntryCount()) return -1;
    const int e = IsLogical() && !IsGroup() ? RowIdx().GetItem2(position, 0) : RowIdx().Items(position);
    if (LevelOf(e) > 0) return -2;
    return e & kLowBits;
}

namespace {
// How far ahead a walk over every record asks for the next records' memory.
constexpr int kMarkAhead = 16;
} // namespace

void Xe_Dataset::MarkFiltered(int record, int on) {
    const Xe_Record* r = m_recList.GetItem(record);
    if (!r || (int)(r->GetFlag() & 0x0F00) == (on ? 0x100 : 0)) return;
    if (Xe_Record* own = m_recList.GetSafeItem(record, m_rowArena)) own->SetFilter(on);
}

// ---------------------------------------------------------------- hiding rows

LONG Xe_Dataset::Filter(int position) {
    if (IsLinkedLive()) {
        // Node rows hide from the node index; the node carries the mark.
        if (!m_bRowIndex) {
            if (position < 0 || position >= m_domNodes.Count()) return 0;
            m_nodeIndex.Reset(m_domNodes.Count());
            m_bRowIndex = 1;
        }
        if (position < 0 || position >= m_nodeIndex.Count()) return 0;
        const int e = m_nodeIndex.Items(position);
        if (LevelOf(e) > 0) return 0;
        if (Xe_DomNode* node = m_domNodes.GetItem(e & kLowBits)) node->SetFilter(1);
        m_nodeIndex.Delete(position, 1);
        return 0;
    }
    const bool pairs = IsLogical() && !IsGroup();
    if (m_bRowIndex) {
        // Positions below every pending hide read the same before and after them.
        if (m_nRowHideLow >= 0 && position >= m_nRowHideLow) FlushHides();
        const int n = pairs ? m_rowView.Count2() : m_rowView.Count();
        if (position < 0 || position >= n) return 0;
        const int e = pairs ? m_rowView.GetItem2(position, 0) : m_rowView.Items(position);
        if (LevelOf(e) > 0) return 0;
        if (!pairs) MarkFiltered(e & kLowBits, 1);
        HideRowEntry(position);
        return 0;
    }
    m_rowHides.clear();
    m_nRowHideLow = -1;
    if (!pairs) {
        if (position < 0 || position >= m_recList.Count()) return 0;
        MarkFiltered(position, 1);
        m_rowView.Reset(m_recList.Count());
    } else {
        if (!m_pBindDataset || position < 0 || position >= m_pBindDataset->GetRowCountNF()) return 0;
        m_rowView.Reset2(m_pBindDataset->GetRowCountNF(), 0);
    }
    HideRowEntry(position);
    m_bRowIndex = 1;
    return 0;
}

LONG Xe_Dataset::UnFilter() {
    if (m_bRowIndex && IsLinkedLive()) {
        m_bRowIndex = 0;
        for (int i = 0; i < m_domNodes.Count(); ++i)
            if (Xe_DomNode* node = m_domNodes.GetItem(i)) node->SetFilter(0);
        m_nodeIndex.Clear();
    }
    if (m_bRowIndex) {
        m_bRowIndex = 0;
        if (!(IsLogical() && !IsGroup()) && !IsLinkedLive()) {
            // Every record is visited: its flag word is asked for a few records ahead,
            // so that the walk does not wait on memory for each record in turn.
            const int n = m_recList.Count();
            for (int i = 0; i < n; ++i) {
                if (i + kMarkAhead < n) __builtin_prefetch(m_recList.GetItem(i + kMarkAhead), 1);
                MarkFiltered(i, 0);
            }
        }
        m_rowHides.clear();
        m_nRowHideLow = -1;
        m_rowView.Clear();
    }
    if (m_bLocIndex) {
        m_bLocIndex = 0;
        m_locHides.clear();
        m_nLocHideLow = -1;
        m_locView.Clear();
    }
    return 0;
}

void Xe_Dataset::PivotLocIndex() {
    m_locHides.clear();
    m_nLocHideLow = -1;
    const int n = m_rowCombos.Count2();
    std::vector<int> entries((size_t)std::max(n, 0));
    // A subtotal pivot row reads as a subtotal entry until its entries are rebuilt.
    for (int p = 0; p < n; ++p)
        entries[(size_t)p] = LevelOf(m_rowCombos.GetItem2(p, 0)) > 0 ? 1 << 24 : p;
    AssignInts(m_locView, entries.data(), n);
    m_bLocIndex = 1;
}

LONG Xe_Dataset::LocFilter(int position) {
    if (!m_bRowIndex) return -1;
    if (IsPivot()) {
        // A pivot hides pivot rows; subtotal pivot rows stay.
        if (position < 0 || position >= m_rowCombos.Count2()) return 0;
        if (LevelOf(m_rowCombos.GetItem2(position, 0)) > 0) return 0;
        if (!m_bLocIndex) PivotLocIndex();
    } else {
        const int n = RowEntryCount();
        // A position outside the row view names no row: nothing is marked or hidden.
        if (position < 0 || position >= n) return 0;
        const int record = RowViewRecord(position);
        if (record == -2) return 0;
        if (!(IsLogical() && !IsGroup())) MarkFiltered(record, 1);
        if (!m_bLocIndex) {
            m_bLocIndex = 1;
            m_locHides.clear();
            m_nLocHideLow = -1;
            m_locView.Reset(n);
        }
    }
    if (m_nLocHideLow >= 0 && position >= m_nLocHideLow) FlushHides();
    if (position >= m_locView.Count()) return 0;
    HideLocEntry(position);
    return 0;
}

LONG Xe_Dataset::LocUnFilter() {
    if (!(IsLogical() && !IsGroup()) && m_bRowIndex) {
        const int n = RowEntryCount();
        for (int p = 0; p < n; ++p) {
            const int record = RowViewRecord(p);
            if (record >= 0) MarkFiltered(record, 0);
        }
    }
    m_locHides.clear();
    m_nLocHideLow = -1;
    m_locView.Clear();
    m_bLocIndex = 0;
    return 0;
}

int Xe_Dataset::ResetFilIndex() {
    if (IsLogical() && !IsGroup() && !m_pBindDataset) return 0;
    const int n = IsPivot() ? m_rowCombos.Count2() : RowEntryCount();
    m_locHides.clear();
    m_nLocHideLow = -1;
    m_locView.Reset(n);
    return 1;
}

int Xe_Dataset::SetFilterStr(const Xe_WString& text) {
    m_strFilter = text;
    DropViews();
    if (IsPhysical() && !text.IsEmpty()) m_bRowIndex = 1;
    return 1;
}

// ---------------------------------------------------------------- text filter

int Xe_Dataset::TextFilterParts(const WCHAR* text, int& column, Xe_WString& value) const {
    Xe_WStrList parts;
    parts.Parse(text ? text : u"", u"=", '\\', 0, 0, 0, 1, 0);
    if (parts.Count() == 0) return -1;
    column = GetColIndex(parts[0]);
    if (column < 0) return -1;
    // "id=" and "id" alike compare with an empty text.
    value = parts.Count() > 1 ? parts[1] : Xe_WString();
    return 0;
}

bool Xe_Dataset::TextMatches(int record, int column, const Xe_WString& value) const {
    Xe_Variant scratch;
    const Xe_Variant* v = PeekColumnNF(record, column, scratch);
    const Xe_WString cell = v ? v->ToString() : Xe_WString();
    return xe_strcmp2W(cell.IsEmpty() ? u"" : (const WCHAR*)cell,
                       value.IsEmpty() ? u"" : (const WCHAR*)value) == 0;
}

LONG Xe_Dataset::Filter(const WCHAR* text) {
    int column = -1;
    Xe_WString value;
    if (TextFilterParts(text, column, value) < 0) return -1;
    UnFilter();
    const bool pairs = IsLogical() && !IsGroup();
    if (pairs && !m_pBindDataset) return 0;
    const int n = pairs ? m_pBindDataset->GetRowCountNF() : m_recList.Count();
    std::vector<int> kept;
    kept.reserve((size_t)std::max(n, 0) * (pairs ? 2 : 1));
    bool matched = false;
    for (int r = 0; r < n; ++r) {
        if (TextMatches(r, column, value)) {
            matched = true;
            if (!pairs) MarkFiltered(r, 1);
            continue;
        }
        kept.push_back(r);
        if (pairs) kept.push_back(0);
    }
    // With no match every row stays shown and the row view stays off.
    if (matched) {
        AssignInts(m_rowView, kept.data(), (int)kept.size());
        m_bRowIndex = 1;
    }
    return 0;
}

LONG Xe_Dataset::LocFilter(const WCHAR* text) {
    if (!m_bRowIndex) return -1;
    int column = -1;
    Xe_WString value;
    if (TextFilterParts(text, column, value) < 0) return -1;
    LocUnFilter();
    if (IsPivot()) {
        // Each detail pivot row is read through the record of its first cell.
        const int n = m_rowCombos.Count2();
        std::vector<int> kept;
        kept.reserve((size_t)std::max(n, 0));
        bool matched = false;
        for (int p = 0; p < n; ++p) {
            if (LevelOf(m_rowCombos.GetItem2(p, 0)) > 0) {
                kept.push_back(1 << 24);
                continue;
            }
            const int record = GetRealPivotRowPosNF(p, -1);
            if (record >= 0 && m_pBindDataset && m_pBindDataset->TextMatches(record, column, value)) {
                matched = true;
                continue;
            }
            kept.push_back(p);
        }
        if (matched) {
            AssignInts(m_locView, kept.data(), (int)kept.size());
            m_bLocIndex = 1;
            // Nothing else rebuilds the subtotal entries after this filter.
            PivotLocSubSum_Reset();
        }
        return 0;
    }
    const int n = RowEntryCount();
    std::vector<int> kept;
    kept.reserve((size_t)n);
    bool matched = false;
    for (int p = 0; p < n; ++p) {
        const int record = RowViewRecord(p);
        if (record >= 0 && TextMatches(record, column, value)) {
            matched = true;
            continue;
        }
        kept.push_back(p);
    }
    if (matched) {
        AssignInts(m_locView, kept.data(), (int)kept.size());
        m_bLocIndex = 1;
    }
    return 0;
}

// ---------------------------------------------------------------- positions

int Xe_Dataset::FindFilterBindRowPos(int record, int, int) const {
    if (IsPhysical()) return record;
    if (record < 0 || (!m_bLocIndex && !m_bRowIndex)) return -1;
    // A view lists bound records in ascending order. Subtotal rows take positions
    // too, so a row may stand past its record: the whole view is bisected. A
    // subtotal row names a position, not a record: the nearest detail row below it
    // stands in.
    int lo = 0, hi = GetRowCount() - 1;
    if (hi < 0) return -1;
    while (hi - lo >= 2) {
        const int mid = lo + (hi - lo) / 2;
        int m = mid, v = ViewRecord(m);
        while (v < 0 && m > lo) v = ViewRecord(--m);
        if (v < 0) break;
        if (record < v)
            hi = m;
        else if (record == v)
            return m;
        else
            lo = mid;
    }
    for (int p = lo; p <= hi; ++p)
        if (ViewRecord(p) == record) return p;
    return -1;
}

int Xe_Dataset::GetRealFilterRowPos(int position, int ignoreLocal) const {
    if (m_bLocIndex && !ignoreLocal) {
        if (position < 0 || position >= LocIdx().Count()) return -1;
        position = LocalEntry(position) & kLowBits;
    }
    if (position < 0 || position >= RowEntryCount()) return -1;
    const int e = IsLogical() && !IsGroup() ? RowIdx().GetItem2(position, 0) : RowIdx().Items(position);
    return e & kLowBits;
}

int Xe_Dataset::ResetBindColIndex() {
    if (IsGroup() || IsPivot()) {
        for (int k = 0; k < m_groupKeys.Count(); ++k) {
            Xe_ColInfo* info = GetSafeColInfo(m_groupKeys.Items(k) & kLowBits);
            if (info) info->m_nKeyRole = XE_KEY_GROUP;
        }
    }
    if (IsPivot()) {
        for (int k = 0; k < m_pivotKeys.Count(); ++k) {
            Xe_ColInfo* info = GetSafeColInfo(m_pivotKeys.Items(k) & kLowBits);
            if (info) info->m_nKeyRole = XE_KEY_PIVOTCOL;
        }
    }
    Xe_Dataset* s = Src();
    if (!s) return 0;
    for (int i = 0; i < s->m_colList.Count(); ++i) {
        const Xe_ColInfo* info = s->m_colList.GetItem(i);
        if (!info) continue;
        const short bound =
            m_pBindDataset ? (short)m_pBindDataset->GetColIndex(info->m_strBindColId) : (short)-1;
        if (info->m_nBindColIdx == bound) continue;
        if (Xe_ColInfo* own = s->m_colList.GetSafeItem(i)) own->m_nBindColIdx = bound;
    }
    return 0;
}

// ---------------------------------------------------------------- stored cells

const Xe_Variant* Xe_Dataset::PeekRecordCell(const Xe_Record* record, int column, Xe_Variant& scratch) {
    if (!record || column < 0 || column >= record->Count()) return nullptr;
    const Xe_Variant& cell = record->Read(column, scratch);
    // A plain value comes as its copy, a text or a buffer shared. A list, an object
    // holder or a reference (boxed) is not the cell a caller may compare or follow as
    // a copy: those few rows are lent, as is a row laid out already.
    return &cell == &scratch ? &scratch : record->Lend(column);
}

const Xe_Variant* Xe_Dataset::PeekColumnNF(int storedRow, int column, Xe_Variant& scratch) const {
    if (m_nEditable == 0 && m_nLinkMode == 1) return nullptr;
    if (IsPivot()) return PivotCellNF(storedRow, column, -1);
    const Xe_Dataset* s = Src();
    if (!s || column < 0) return nullptr;
    const int n = s->m_colList.Count();
    if (storedRow < 0 || column >= n) return column >= n ? ConstCell(column - n) : nullptr;
    return PeekRecordCell(s->m_recList.GetItem(storedRow), column, scratch);
}

const Xe_Variant* Xe_Dataset::PeekColumn(int row, int column, Xe_Variant& scratch) const {
    const Xe_Variant* fixed = nullptr;
    const int stored = CellRecordAt(row, column, -1, fixed);
    return stored < 0 ? fixed : PeekRecordCell(StoredRecord(stored), column, scratch);
}

void Xe_Dataset::GetColumnNF(int storedRow, int column, Xe_Variant& out, int p) const {
    if (IsLinkedLive()) {
        GetColumnNFByLink(storedRow, column, out);
        return;
    }
    if (IsPivot()) {
        const Xe_Variant* v = PivotCellNF(storedRow, column, p);
        out = v ? *v : Xe_Variant::_XeNullVariant;
        return;
    }
    const Xe_Dataset* s = Src();
    if (!s || column < 0) return;
    const int n = s->m_colList.Count();
    if (!(IsLogical() && !IsGroup())) {
        if (storedRow < 0 || column >= n) {
            if (const Xe_Variant* c = column >= n ? ConstCell(column - n) : nullptr) out = *c;
            return;
        }
        if (storedRow >= m_recList.Count()) return;
        StoredValue(storedRow, column, out);
        return;
    }
    // A view gives the shared null value where it finds nothing.
    if (storedRow >= 0 && column < n) {
        const Xe_Record* r = StoredRecord(storedRow);
        if (r && column < r->Count())
            r->Get(column, out);
        else
            out = Xe_Variant::_XeNullVariant;
        return;
    }
    const Xe_Variant* v = column >= n ? ConstCell(column - n) : nullptr;
    out = v ? *v : Xe_Variant::_XeNullVariant;
}

void Xe_Dataset::GetColumnNF(int storedRow, const WCHAR* id, Xe_Variant& out, int p) const {
    const int c = GetColIndex(id);
    if (c >= 0) GetColumnNF(storedRow, c, out, p);
}

// ---------------------------------------------------------------- bound views

void Xe_Dataset::AttachView(Xe_Dataset* view) {
    if (view && m_views.IndexOf(view) < 0) m_views.Add(view);
}

void Xe_Dataset::DetachView(Xe_Dataset* view) {
    const int i = m_views.IndexOf(view);
    if (i >= 0) m_views.Delete(i, 1);
}
