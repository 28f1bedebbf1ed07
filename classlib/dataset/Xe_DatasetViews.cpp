// Sorting the stored rows, selection marks of rows and views, aggregates over view
// positions and lookups of rows and values by a cell's text.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <xeport/crtlocale.h>

#include "XeClassLib/Xe_Dataset.h"
#include "XeBaseLib/Xe_StrFunc.h"
#include "XeBaseLib/Xe_StrList.h"
#include "XeClassLib/Xe_VarOperators.h"

namespace {

// An index entry packs two values: the low 24 bits hold a row or pair number, the top byte a
// level. A level above 0 marks a subtotal entry, so 0x02000005 is level 2 with number 5.
constexpr int kLowBits = 0xFFFFFF;
// Capacity of the fixed key arrays in Sort, whose parse loop must stop at this count.
constexpr int kMaxSortKeys = 64;
// The mark kept in the second value of a row view pair. Readers test it by equality, so that value
// has to be exactly this or 0.
constexpr int kViewSelected = 0x1000000;

// The shift is done unsigned so that a level of 128 or more does not come out negative through the
// sign bit.
int LevelOf(int entry) {
    return (int)((unsigned)entry >> 24);
}

// A missing cell pointer counts as null, so callers can pass on whatever a read returned without
// testing it first.
bool IsNullCell(const Xe_Variant* v) {
    return !v || v->vt == XE_VAR_NULL;
}

} // namespace

// ---------------------------------------------------------------- position mapping

int Xe_Dataset::SetBindDataSet(Xe_Dataset* dataset) {
    if (m_pBindDataset && m_pBindDataset != dataset) m_pBindDataset->DetachView(this);
    if (!dataset) {
        m_pBindDataset = nullptr;
        SetLogicalType(0);
        return 0;
    }
    // Attaching again is skipped when the source is unchanged, which keeps the view from being
    // registered twice. A dataset bound to itself is not registered as its own view.
    if (m_pBindDataset != dataset && dataset != this) dataset->AttachView(this);
    m_pBindDataset = dataset;
    // The type is only raised, so a dataset that already has a logical type above the plain bind
    // type keeps it.
    SetLogicalType(std::max(m_nLogicalType, (int)XE_DSTYPE_BIND));
    return 1;
}

// Resolves a view position to its pair number in the row view. Gives -1 where there is no row and
// -2 for a subtotal row; callers rely on telling the two apart, as GetCount does.
int Xe_Dataset::ViewPair(int position) const {
    if (!IsBoundView() || !m_pBindDataset || position < 0) return -1;
    // With the location index on, a position first goes through it. An entry of 0x00000007 at
    // position 3 means that position 3 shows pair 7, and the rest of the method works on 7.
    if (m_bLocIndex) {
        const Xe_IntList& loc = LocAt(position);
        if (position >= loc.Count()) return -1;
        const int e = loc.Items(position);
        if (LevelOf(e) > 0) return -2;
        position = e & kLowBits;
    }
    const Xe_IntList& rows = RowAt(position);
    if (position >= rows.Count2()) return -1;
    // The pair has a level of its own, so a subtotal is caught here too when the location index is
    // off or its entry has level 0.
    if (LevelOf(rows.GetItem2(position, 0)) > 0) return -2;
    return position;
}

// Turns a position into a stored record number. The negative codes of ViewPair pass through
// unchanged, so a caller that wants any real row tests for < 0 and one that cares about subtotals
// tests for -2. A pivot position has no single record and gives -1.
int Xe_Dataset::ViewRecord(int position) const {
    if (IsPivot()) return -1;
    if (!IsBoundView()) return MapPosition(position);
    const int pair = ViewPair(position);
    if (pair < 0) return pair;
    // With the row view off a pair's place is the bound record itself, as the reads
    // take it.
    return m_bRowIndex ? RowAt(pair).GetItem2(pair, 0) & kLowBits : pair;
}

// ---------------------------------------------------------------- sort

namespace {

// Follows references to the value they end at. The depth limit of 64 makes a chain that loops back
// on itself come to an end.
const Xe_Variant* Target(const Xe_Variant* v) {
    for (int depth = 0; v->vt == XE_VAR_REFERENCE && v->GetConstReference() && depth < 64; ++depth)
        v = v->GetConstReference();
    return v;
}

// One key comparison of two cells, nulls placed by nullsLast.
int CompareCells(const Xe_Variant* a, const Xe_Variant* b, int d, int nullsLast) {
    const bool an = IsNullCell(a), bn = IsNullCell(b);
    if (!an && bn) return nullsLast ? -d : d;
    if (an && !bn) return nullsLast ? d : -d;
    if (an && bn) return 0;
    int c;
    // The kinds are taken behind any references, so a reference to an integer is treated as the
    // same kind as a plain integer.
    const unsigned short ak = Target(a)->vt, bk = Target(b)->vt;
    // Strings compare in place: no copy of either text per comparison.
    if (a->vt == XE_VAR_STRING && b->vt == XE_VAR_STRING)
        c = xe_strcmpW(*a->GetConstStr(), *b->GetConstStr());
    else if (ak != bk)
        // Values of two kinds compare unequal both ways round, which leaves the
        // partition no order to end on: they go by kind, as the key trees order them.
        c = ak < bk ? -1 : 1;
    else
        c = a->Compare(*b);
    // The magnitude of c is dropped and only its sign is kept, turned round for a descending key.
    return c == 0 ? 0 : c < 0 ? -d : d;
}

// The partition steps of the sort over positions lo..hi. The second half is taken
// by the loop, so the depth stays with the first halves.
template <class Cmp, class Swap>
void PartitionSort(int lo, int hi, Cmp& cmp, Swap& swap) {
    for (;;) {
        const int n = hi - lo;
        if (n <= 0) return;
        if (n == 1) {
            if (cmp(lo, hi) > 0) swap(lo, hi);
            return;
        }
        // Orders the first, middle and last places, which leaves the median in m as the pivot. 5 1
        // 4 2 3 becomes 3 1 4 2 5 here. Three places are then fully sorted, which is why n == 2
        // can return.
        int m = (lo + hi) / 2;
        if (cmp(m, lo) < 0) swap(m, lo);
        if (cmp(hi, m) < 0) {
            swap(m, hi);
            if (cmp(m, lo) < 0) swap(m, lo);
        }
        if (n == 2) return;
        // With four places m is lo + 1, and k is the one place not yet compared. It is inserted
        // among the three sorted ones: moving down it may have to pass lo as well, moving up it
        // can only pass hi.
        if (n == 3) {
            const int k = m + 1;
            if (cmp(k, m) < 0) {
                swap(k, m);
                if (cmp(m, lo) < 0) swap(m, lo);
            } else if (cmp(hi, k) < 0) {
                swap(k, hi);
            }
            return;
        }
        // The end places are already on their proper sides and are left out of the scans.
        int j = lo + 1, i = hi - 1;
        for (;;) {
            // Places equal to the pivot are stepped over from both sides. The scans therefore pass
            // m itself without stopping, so no exchange moves the pivot while positions are still
            // being compared against m.
            while (cmp(j, m) <= 0) {
                ++j;
                if (j >= hi) break;
            }
            while (cmp(m, i) <= 0) {
                --i;
                if (i <= lo) break;
            }
            if (j >= i) break;
            swap(j, i);
        }
        // The scans have crossed, and the pivot goes to the border on whichever side of m that
        // lies. In 3 1 4 2 5 the scans end with j = 4 and i = 3; the pivot 4 changes places with
        // the 2, giving 3 1 2 4 5, and the parts left are 0..2 and 4..4. Both parts are smaller
        // than the range, so the loop ends.
        int r;
        if (j < m) {
            swap(j, m);
            r = j + 1;
        } else {
            r = j;
            if (m < i) {
                swap(i, m);
                --i;
            }
        }
        PartitionSort(lo, i, cmp, swap);
        lo = r;
    }
}

} // namespace

// Compares two stored rows key by key, and the first key that differs decides. A negative column
// is an id that was not found and is passed over.
int Xe_Dataset::_CompareRecord(const int* columns, int keyCount, int rowA, int rowB,
                               const int* directions, int nullsLast) const {
    if (rowA == rowB) return 0;
    for (int k = 0; k < keyCount; ++k) {
        if (columns[k] < 0) continue;
        // Each side needs its own scratch cell, because both returned pointers are in use at once
        // and may point into the scratch.
        Xe_Variant a, b;
        const int c = CompareCells(PeekColumnNF(rowA, columns[k], a), PeekColumnNF(rowB, columns[k], b),
                                   directions[k], nullsLast);
        if (c != 0) return c;
    }
    return 0;
}

namespace {

// How the cells of one key column compare once prepared: every non-null cell of
// the column holds the same simple type, else each pair goes through the variant.
enum KeyKind { kKeyVariant, kKeyInteger, kKeyDecimal, kKeyDouble, kKeyText, kKeyCollated };

// A key cell prepared once per sort, so that comparisons read only the contiguous
// keys: integers and currency amounts in hi, decimals and dates as doubles in hi,
// texts (in the "C" locale's code-unit order) as their first eight code units,
// big-endian in hi and lo, the rest read from the text only on a tie; texts in
// other locales as the offset (hi) and length (lo) of their collation key among the
// sort's keys.
struct SortKey {
    // The meaning of these two words depends on the column's KeyKind, so a key can only be read
    // together with the kind it was prepared for.
    uint64_t hi, lo;
    // Null for a null cell. Else the cell's variant for a column compared as
    // variants, the cell's text for a text column, and for a number any address.
    const void* cell;
};

const Xe_Variant* VarOf(const SortKey& key) {
    return static_cast<const Xe_Variant*>(key.cell);
}

const WCHAR* TextOf(const Xe_WString* s) {
    // A missing text becomes the empty text. The key's cell pointer must stay non-null, or an
    // empty string would be sorted as a null cell.
    const WCHAR* t = s ? (const WCHAR*)*s : nullptr;
    return t ? t : u"";
}

const WCHAR* TextOf(const SortKey& key) {
    return static_cast<const WCHAR*>(key.cell);
}

// The kind of a column from the codes of its non-null cells.
KeyKind KindOf(const std::vector<unsigned short>& codes) {
    unsigned short vt = XE_VAR_NULL;
    for (unsigned short code : codes) {
        if (code == XE_VAR_NULL) continue;
        if (vt == XE_VAR_NULL) vt = code;
        else if (code != vt) return kKeyVariant;
    }
    switch (vt) {
    case XE_VAR_INTEGER:
    case XE_VAR_CURRENCY: return kKeyInteger;
    case XE_VAR_DECIMAL: return kKeyDecimal;
    case XE_VAR_DATE: return kKeyDouble;
    case XE_VAR_STRING: return xeport::CrtIsCLocale() ? kKeyText : kKeyCollated;
    default: return kKeyVariant;
    }
}

// Unit 0 goes to the top 16 bits of hi, so comparing the words as numbers compares the texts from
// the left. "AB" gives hi = 0x0041004200000000. Places after the end stay 0, which puts "AB"
// before "ABC".
void PrepareText(SortKey& key, const WCHAR* s) {
    uint64_t units[2] = {0, 0};
    for (int i = 0; i < 8 && s[i]; ++i) units[i / 4] |= (uint64_t)s[i] << (48 - 16 * (i % 4));
    key.hi = units[0];
    key.lo = units[1];
    key.cell = s;
}

void PrepareDouble(SortKey& key, double d) {
    // The bits are stored as they are and do not sort as an unsigned number; ComparePrepared
    // copies them back into a double first.
    std::memcpy(&key.hi, &d, sizeof d);
}

// A key from a variant the dataset hands out (constants, pivot cells).
void Prepare(SortKey& key, KeyKind kind) {
    const Xe_Variant* v = VarOf(key);
    if (!v) return;
    switch (kind) {
    case kKeyInteger:
        key.hi = (uint64_t)(v->vt == XE_VAR_CURRENCY ? v->GetConstCurrency()->GetAmount()
                                                     : (int64_t)v->ToInteger());
        break;
    case kKeyDecimal:
    case kKeyDouble:
        PrepareDouble(key, v->vt == XE_VAR_DATE ? v->GetConstDateTime()->ToDouble() : v->ToDouble());
        break;
    case kKeyText:
    // For a collated column the packed units are not used. This call serves to put the text into
    // cell, from which _qsort then builds the collation key and overwrites hi and lo.
    case kKeyCollated: PrepareText(key, TextOf(v->GetConstStr())); break;
    default: break;
    }
}

// The same key read by kind from the record, which stays laid out by kind.
void Prepare(SortKey& key, KeyKind kind, const Xe_Record& r, int column) {
    switch (kind) {
    case kKeyInteger:
        key.hi = (uint64_t)(r.Code(column) == XE_VAR_CURRENCY ? r.Currency(column).GetAmount()
                                                              : (int64_t)r.Integer(column));
        break;
    case kKeyDecimal:
    case kKeyDouble:
        PrepareDouble(key, r.Code(column) == XE_VAR_DATE ? r.Date(column).ToDouble() : r.Decimal(column));
        break;
    case kKeyText:
    case kKeyCollated: PrepareText(key, TextOf(r.Str(column))); break;
    default: break;
    }
}

// Both keys must be non-null and of the given kind. The result is ascending and only its sign
// counts; direction and nulls are handled by the caller.
int ComparePrepared(const SortKey& a, const SortKey& b, KeyKind kind, const unsigned char* collated) {
    switch (kind) {
    case kKeyCollated: {
        // Bytes are compared up to the shorter length. On a tie the shorter key goes first, so a
        // key that is the beginning of another precedes it.
        const size_t n = a.lo < b.lo ? (size_t)a.lo : (size_t)b.lo;
        const int c = std::memcmp(collated + a.hi, collated + b.hi, n);
        if (c != 0) return c;
        return a.lo == b.lo ? 0 : a.lo < b.lo ? -1 : 1;
    }
    case kKeyInteger: {
        // The words are read back as signed numbers. As unsigned ones -1 would be the largest
        // value and sort after all positive amounts.
        const int64_t x = (int64_t)a.hi, y = (int64_t)b.hi;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case kKeyDecimal:
    case kKeyDouble: {
        double x, y;
        std::memcpy(&x, &a.hi, sizeof x);
        std::memcpy(&y, &b.hi, sizeof y);
        if (kind == kKeyDecimal) return Xe_Variant::CompareDecimals(x, y);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case kKeyText: {
        if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
        if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
        // Both end within the first eight units, or both go on past them.
        if ((a.lo & 0xFFFF) == 0) return 0;
        const WCHAR* x = TextOf(a) + 8;
        const WCHAR* y = TextOf(b) + 8;
        for (;; ++x, ++y) {
            if (*x != *y) return *x < *y ? -1 : 1;
            if (!*x) return 0;
        }
    }
    default: return 0;
    }
}

} // namespace

// Sorts the stored rows first..last, both included, and returns 0. The work falls into three
// steps: prepare keys, sort a permutation together with the keys, then move the records. Columns
// and directions run in parallel and are indexed by the same key number.
LONG Xe_Dataset::_qsort(const int* columns, int keyCount, int first, int last,
                        const int* directions, int nullsLast) {
    if (last <= first) return 0;
    // The key cells of each row are prepared once and travel with a permutation of
    // the rows; the records are put in their new order once at the end. Stored
    // cells are read by kind from their records, so that no row is laid out as
    // variants for the sort.
    const int n = last - first + 1;
    // Keys with a negative column are dropped here, and the numbers kept are used to pick the
    // matching direction later on.
    std::vector<int> used;
    for (int k = 0; k < keyCount; ++k)
        if (columns[k] >= 0) used.push_back(k);
    const size_t width = used.size();
    const Xe_Dataset* s = Src();
    const bool readsRecords = s && !IsPivot() && !(m_nEditable == 0 && m_nLinkMode == 1);
    // Staying at 0 when records cannot be read directly, this sends every key column through
    // GetColumnNF. Otherwise just the columns past the stored ones go that way.
    const int stored = readsRecords ? s->m_colList.Count() : 0;
    std::vector<const Xe_Record*> records;
    if (readsRecords) {
        records.resize((size_t)n);
        for (int r = 0; r < n; ++r) records[(size_t)r] = s->m_recList.GetItem(first + r);
    }
    // One block with the keys of a row side by side: key k of row r is at r * width + k. With two
    // keys, row 3 has its keys at 6 and 7.
    std::vector<SortKey> keys((size_t)n * width);
    std::vector<KeyKind> kinds(width);
    std::vector<int> dirs(width);
    std::vector<unsigned char> collated;
    std::vector<unsigned short> codes((size_t)n);
    // Copies of the cells of a column of mixed kinds, compared as variants.
    std::deque<Xe_Variant> copies;
    for (size_t k = 0; k < width; ++k) {
        const int column = columns[used[k]];
        dirs[k] = directions[used[k]];
        const bool byKind = column < stored;
        // Two passes are needed per column: the kind is known only after all codes have been seen,
        // and preparing a cell depends on that kind.
        for (int r = 0; r < n; ++r) {
            SortKey& key = keys[(size_t)r * width + k];
            if (byKind) {
                const Xe_Record* rec = records[(size_t)r];
                codes[(size_t)r] = rec ? rec->Code(column) : (unsigned short)XE_VAR_NULL;
                // The record's address merely marks the cell as present until the second pass has
                // filled the key.
                key = SortKey{0, 0, codes[(size_t)r] == XE_VAR_NULL ? nullptr : rec};
            } else {
                const Xe_Variant* v = GetColumnNF(first + r, column);
                codes[(size_t)r] = IsNullCell(v) ? (unsigned short)XE_VAR_NULL : v->vt;
                key = SortKey{0, 0, IsNullCell(v) ? nullptr : v};
            }
        }
        kinds[k] = KindOf(codes);
        for (int r = 0; r < n; ++r) {
            SortKey& key = keys[(size_t)r * width + k];
            if (!key.cell) continue;
            if (!byKind) {
                Prepare(key, kinds[k]);
            } else if (kinds[k] != kKeyVariant) {
                Prepare(key, kinds[k], *records[(size_t)r], column);
            } else {
                copies.emplace_back();
                key.cell = PeekRecordCell(records[(size_t)r], column, copies.back());
            }
        }
        if (kinds[k] == kKeyText) {
            // Texts that all start alike are keyed past what they share, so that
            // the first eight units tell them apart; the order stays that of the
            // whole texts.
            const WCHAR* lead = nullptr;
            // For "ITEM-00001" and "ITEM-00027" the shared part is "ITEM-000", eight units long.
            // Keyed past it the texts differ at once as "01" and "27"; keyed from the start they
            // would tie on both words and be read again at each comparison.
            size_t shared = 0;
            for (int r = 0; r < n; ++r) {
                const SortKey& key = keys[(size_t)r * width + k];
                if (!key.cell) continue;
                const WCHAR* text = TextOf(key);
                if (!lead) {
                    lead = text;
                    shared = std::char_traits<char16_t>::length(text);
                    continue;
                }
                size_t i = 0;
                while (i < shared && text[i] == lead[i]) ++i;
                shared = i;
                if (shared == 0) break;
            }
            if (shared > 0)
                for (int r = 0; r < n; ++r) {
                    SortKey& key = keys[(size_t)r * width + k];
                    // This moves the cell pointer too, so a tie goes on reading from the right
                    // place. shared is at most the length of each text, which means the pointer
                    // lands on the terminator at the latest.
                    if (key.cell) PrepareText(key, TextOf(key) + shared);
                }
        }
        if (kinds[k] == kKeyCollated) {
            // One collation key per cell, in place of collating it at every step.
            for (int r = 0; r < n; ++r) {
                SortKey& key = keys[(size_t)r * width + k];
                if (!key.cell) continue;
                const WCHAR* text = TextOf(key);
                // An offset is stored and not a pointer, as the buffer may be moved when later
                // keys are added to it.
                key.hi = collated.size();
                xeport::CrtSortKey(text, -1, collated);
                key.lo = collated.size() - key.hi;
            }
        }
    }
    // perm[i] is the old place, counted from first, of the row that is to stand at place i.
    std::vector<int> perm((size_t)n);
    for (int r = 0; r < n; ++r) perm[(size_t)r] = r;
    // Positions come in as absolute row numbers, while keys and perm start at 0, hence the
    // subtraction of first here and in swap.
    auto cmp = [&](int x, int y) {
        if (x == y) return 0;
        const SortKey* a = keys.data() + (size_t)(x - first) * width;
        const SortKey* b = keys.data() + (size_t)(y - first) * width;
        for (size_t k = 0; k < width; ++k) {
            const int d = dirs[k];
            int c;
            if (!a[k].cell || !b[k].cell) {
                if (!a[k].cell && !b[k].cell) continue;
                c = !b[k].cell ? (nullsLast ? -d : d) : (nullsLast ? d : -d);
                return c;
            }
            if (kinds[k] == kKeyVariant) {
                c = CompareCells(VarOf(a[k]), VarOf(b[k]), d, nullsLast);
                if (c != 0) return c;
                continue;
            }
            c = ComparePrepared(a[k], b[k], kinds[k], collated.data());
            if (c != 0) return c < 0 ? -d : d;
        }
        return 0;
    };
    auto swap = [&](int x, int y) {
        if (x == y) return;
        // The permutation and the keys must be exchanged together, so that the keys at a place
        // keep belonging to the row named in perm.
        std::swap(perm[(size_t)(x - first)], perm[(size_t)(y - first)]);
        std::swap_ranges(keys.begin() + (ptrdiff_t)((size_t)(x - first) * width),
                         keys.begin() + (ptrdiff_t)((size_t)(x - first + 1) * width),
                         keys.begin() + (ptrdiff_t)((size_t)(y - first) * width));
    };
    PartitionSort(first, last, cmp, swap);
    // Place i takes the row that stood at perm[i]: each cycle of the permutation
    // is walked with exchanges.
    std::vector<char> placed((size_t)n, 0);
    // Take rows A B C with perm 2 0 1. From place 0, exchanging 0 and 2 gives C B A, then
    // exchanging 2 and 1 gives C A B, and the cycle closes as perm[1] is 0. placed keeps the other
    // members of a cycle from starting it again.
    for (int i = 0; i < n; ++i) {
        if (placed[(size_t)i]) continue;
        for (int j = i;;) {
            placed[(size_t)j] = 1;
            const int k = perm[(size_t)j];
            if (k == i) break;
            m_recList.Exchange(first + j, first + k);
            // The track array undergoes the same exchanges as the records, so it ends up telling
            // which old row stands at each place.
            if (m_pSortTrack) std::swap(m_pSortTrack[first + j], m_pSortTrack[first + k]);
            j = k;
        }
    }
    return 0;
}

// keys is a comma-separated list of column ids, each with an optional ":A" or ":D" that overrides
// the ascending argument: "NAME:D,QTY" with ascending 1 sorts NAME downwards, then QTY upwards. A
// return of -1 does not mean that nothing was sorted, since unknown ids are skipped as long as one
// id is known.
LONG Xe_Dataset::Sort(const WCHAR* keys, int ascending, int nullsLast, int regroup) {
    if (IsLogical() && !IsGroup()) return -1;
    Xe_WStrList items;
    items.Parse(keys ? keys : u"", u",", '\\', 0, 0, 0, 1, 0);
    // Any value other than 1 sorts downwards.
    const int defaultDirection = ascending == 1 ? 1 : -1;
    int columns[kMaxSortKeys];
    int directions[kMaxSortKeys];
    int count = 0;
    bool unknown = false, known = false;
    // Keys past the list's capacity are left out.
    for (int k = 0; k < items.Count() && count < kMaxSortKeys; ++k) {
        const Xe_WString& item = items[k];
        int column = -1, direction = defaultDirection;
        if (!item.IsEmpty()) {
            const int colon = item.Find(u':', 1);
            // A colon has to have at least one character before it to split off an id. A letter
            // other than A or D after it leaves the default direction in force.
            if (colon >= 1) {
                const Xe_WString id((const WCHAR*)item, colon);
                const WCHAR c = item.GetAt(colon + 1);
                if (c == u'A' || c == u'a') direction = 1;
                else if (c == u'D' || c == u'd') direction = -1;
                column = GetColIndex(id);
            } else {
                column = GetColIndex(item);
            }
        }
        if (column < 0) unknown = true;
        else known = true;
        // An unknown key is still stored, as a negative column, and _qsort leaves it out.
        columns[count] = column;
        directions[count] = direction;
        ++count;
    }
    if (!known) return -1;
    const int rows = m_recList.Count();
    // The old places are needed only if something refers to rows by number: this dataset's own row
    // view or views attached to it.
    const bool track = !IsLinkedLive() && (m_bRowIndex || m_views.Count() > 0);
    std::vector<int> places;
    if (track) {
        places.resize((size_t)rows);
        for (int i = 0; i < rows; ++i) places[(size_t)i] = i;
        m_pSortTrack = places.data();
    }
    _qsort(columns, count, 0, rows - 1, directions, nullsLast);
    // places is local to this call, so the member must not go on pointing at it.
    m_pSortTrack = nullptr;
    if (track) {
        // places tells the old row for each new place, while ReorderViews is given the inverse,
        // the new place for each old row. Places 2 0 1 turn into the map 1 2 0.
        std::vector<int> map((size_t)rows);
        for (int i = 0; i < rows; ++i) map[(size_t)places[(size_t)i]] = i;
        ReorderViews(map.data(), rows);
    }
    // The reordered row view has lost its subtotal entries: they are made again.
    if ((regroup == 1 && !m_strGroupKey.IsEmpty()) || (track && m_bRowIndex && m_groupKeys.Count() > 0))
        Regroup();
    return unknown ? -1 : 0;
}

// ---------------------------------------------------------------- selection

int Xe_Dataset::PivotSelectSlot(int position) const {
    // One slot per table row: a pivot row is selected through its table row.
    const int t = PivotTableRow(position, 1);
    // LogicalSelect_Reset creates the slots. A table row without one gives -1, so it reads as
    // unselected and marks set on it are dropped.
    return t >= 0 && t < m_recList.Count() ? t : -1;
}

// Where the mark lives depends on the dataset: a pivot uses its own slot records, a bound view the
// second value of its pair, other datasets the stored record. A view's marks are thus separate
// from those of the dataset it is bound to. Subtotal rows of a view read as unselected.
int Xe_Dataset::GetSelect(int position) const {
    if (IsPivot()) {
        const Xe_Record* r = m_recList.GetItem(PivotSelectSlot(position));
        return r && r->GetSelect() ? 1 : 0;
    }
    if (IsBoundView()) {
        const int pair = ViewPair(position);
        return pair >= 0 && RowIdx().GetItem2(pair, 1) == kViewSelected ? 1 : 0;
    }
    if (IsLogical() && !IsGroup()) return 0;
    const Xe_Record* r = m_recList.GetItem(MapPosition(position));
    return r && r->GetSelect() ? 1 : 0;
}

// Writes to the same places that GetSelect reads. Pivots and bound views treat only 1 as on,
// whereas a stored row is handed the value as it came.
void Xe_Dataset::SetSelect(int position, int on) {
    if (IsPivot()) {
        const int slot = PivotSelectSlot(position);
        if (slot < 0) return;
        if (Xe_Record* r = m_recList.GetSafeItem(slot, m_rowArena)) r->SetSelect(on == 1);
        return;
    }
    if (IsBoundView()) {
        const int pair = ViewPair(position);
        if (pair >= 0) RowIdx().Set2(pair, 1, on == 1 ? kViewSelected : 0);
        return;
    }
    if (IsLogical() && !IsGroup()) return;
    const int stored = MapPosition(position);
    if (stored < 0 || stored >= m_recList.Count()) return;
    if (Xe_Record* r = m_recList.GetSafeItem(stored, m_rowArena)) r->SetSelect(on);
}

// Returns how many marks were taken off.
int Xe_Dataset::ClearSelect() {
    if (IsBoundView()) {
        int n = 0;
        // This runs over the pairs and not over the positions, so marks on rows that the location
        // index does not show are cleared as well.
        for (int i = 0; i < RowIdx().Count2(); ++i) {
            if (RowIdx().GetItem2(i, 1) != kViewSelected) continue;
            RowIdx().Set2(i, 1, 0);
            ++n;
        }
        return n;
    }
    // A pivot's own records are its selection slots.
    if (IsLogical() && !IsGroup() && !IsPivot()) return 0;
    int n = 0;
    for (int i = 0; i < m_recList.Count(); ++i) {
        // Testing first means that GetSafeItem is asked only for marked records.
        if (!m_recList.GetItemNN(i)->GetSelect()) continue;
        if (Xe_Record* r = m_recList.GetSafeItem(i, m_rowArena)) {
            r->SetSelect(0);
            ++n;
        }
    }
    return n;
}

// Returns 1 in all cases. A dataset that is not logical keeps its marks, so ClearSelect is the
// call for that.
int Xe_Dataset::LogicalSelect_Reset() {
    if (!IsLogical()) return 1;
    if (IsPivot()) {
        // The slots are made anew, one empty record per table row, which both drops the old marks
        // and fits the count to the present table.
        m_recList.Clear();
        const Xe_Record empty;
        for (int i = GetPivotTableRowCount(); i > 0; --i) m_recList.Add(&empty);
        return 1;
    }
    if (IsGroup()) {
        ClearSelect();
        return 1;
    }
    if (IsBoundView() && m_pBindDataset) {
        m_recList.Clear();
        const Xe_Record empty;
        for (int i = m_pBindDataset->GetRowCount(); i > 0; --i) m_recList.Add(&empty);
    }
    return 1;
}

// ---------------------------------------------------------------- aggregates

int Xe_Dataset::GetCount(int from, int to) const {
    if (IsPivot()) {
        if (!m_pBindDataset) return 0;
        to = std::min(to, GetRowCount());
        int n = 0;
        for (int p = std::max(from, 0); p < to; ++p)
            if (PivotTableRow(p, 1) >= 0) ++n;
        return n;
    }
    if (IsLogical() && !IsGroup() && !m_pBindDataset) return 0;
    to = std::min(to, GetRowCount());
    // Positions before the first row hold no row.
    from = std::max(from, 0);
    if (from >= to) return 0;
    if (IsBoundView()) {
        int n = 0;
        for (int p = from; p < to; ++p)
            if (ViewRecord(p) != -2) ++n;
        return n;
    }
    if (!m_bRowIndex) return to - from;
    // Positions run through the location index when it is on and through the row view otherwise,
    // so the level must be read from the same one.
    const Xe_IntList& index = m_bLocIndex ? LocIdx() : RowIdx();
    int n = 0;
    for (int p = from; p < to; ++p)
        if (LevelOf(index.Items(p)) == 0) ++n;
    return n;
}

template <class Read>
void Xe_Dataset::SumCells(int column, int from, int to, Xe_Variant& out, Read read) const {
    // read(position, &cell) gives 0 for no row or a subtotal row.
    const Xe_Variant* first = nullptr;
    // The first cell decides the type of the whole sum. If it is an integer the result is an
    // integer and later cells are taken through ToInteger; if it is null, a subtotal or no row,
    // the result is a double even when integers follow. The pointer is not used after this line,
    // as the next read may reuse the scratch cell.
    const bool integer = read(from, &first) && first && first->vt == XE_VAR_INTEGER;
    (void)column;
    // Adding unsigned makes overflow wrap round instead of being undefined for signed numbers:
    // 2147483647 + 1 gives -2147483648.
    unsigned int isum = 0;
    double dsum = 0.0;
    for (int p = std::max(from, 0); p < to; ++p) {
        const Xe_Variant* v = nullptr;
        if (!read(p, &v) || IsNullCell(v)) continue;
        if (integer)
            isum += (unsigned int)v->ToInteger();
        else
            dsum += v->ToDouble();
    }
    if (integer)
        out = (LONG)(int)isum;
    else
        out = dsum;
}

// Sums a column over view positions, leaving out subtotal rows and null cells. A missing source or
// a negative column gives 0.0.
void Xe_Dataset::GetSum(int column, int from, int to, Xe_Variant& out, int p) const {
    if (IsPivot()) {
        out = GetPivotRowSum(column, p, 0, from, to, 1);
        return;
    }
    const Xe_Dataset* s = Src();
    if (!s || column < 0) {
        out = 0.0;
        return;
    }
    const int n = s->m_colList.Count();
    // Column numbers past the stored ones mean constants, which have the same value in each row.
    // The sum is value times row count: a constant of 2.5 over 4 data rows gives 10.0, as a double
    // whatever the constant's type.
    if (column >= n) {
        const Xe_Variant* c = ConstCell(column - n);
        const int count = GetCount(from, std::min(to, GetRowCount()));
        out = c && count > 0 ? c->ToDouble() * count : 0.0;
        return;
    }
    if (IsBoundView()) to = std::min(to, GetRowCount());
    Xe_Variant scratch;
    SumCells(column, from, to, out, [&](int p, const Xe_Variant** cell) {
        if (ViewRecord(p) < 0) return 0;
        *cell = PeekColumn(p, column, scratch);
        return 1;
    });
}

// The counterpart of GetSum on stored row numbers, so there are no subtotal rows to leave out. A
// pivot passes the request on to the dataset it is bound to.
void Xe_Dataset::GetSumNF(int column, int from, int to, Xe_Variant& out, int p) const {
    if (IsPivot()) {
        if (m_pBindDataset) m_pBindDataset->GetSumNF(column, from, to, out, p);
        else out = 0.0;
        return;
    }
    const Xe_Dataset* s = Src();
    if (!s || column < 0) {
        out = 0.0;
        return;
    }
    const int n = s->m_colList.Count();
    const int rows = GetRowCountNF();
    if (column >= n) {
        const Xe_Variant* c = ConstCell(column - n);
        // Both ends are clipped to the rows there are: from -2 to 5 with 3 rows counts 3.
        const int count = std::min(to, rows) - std::max(from, 0);
        out = c && count > 0 ? c->ToDouble() * count : 0.0;
        return;
    }
    Xe_Variant scratch;
    SumCells(column, from, std::min(to, rows), out, [&](int p, const Xe_Variant** cell) {
        // The test is needed although the end is clipped, because SumCells first reads at from
        // just as it was given, which may be negative or past the end.
        if (p < 0 || p >= rows) return 0;
        *cell = PeekColumnNF(p, column, scratch);
        return 1;
    });
}

namespace {

// Max and Min share one pass: a cell replaces the running value unless the running
// value already stands on the kept side of it (op GE for Max, LE for Min).
void KeepExtreme(Xe_Variant& acc, const Xe_Variant* v, short op) {
    if (IsNullCell(v)) return;
    // For Max with 5 as the running value, 7 replaces it since 5 >= 7 fails, while 3 does not. An
    // equal cell leaves the running value in place.
    if (acc.vt == XE_VAR_NULL || !Var_Cmp(acc, *v, op)) acc = *v;
}

} // namespace

// acc is input as well as output: its value on entry takes part in the comparison, so ranges can
// be chained by passing the same variant again. Pass a null variant to start afresh. If no cell
// has a value, acc stays as it came.
void Xe_Dataset::GetExtreme(int column, int from, int to, Xe_Variant& acc, short op) const {
    if (IsPivot() || column < 0) return;
    if (IsBoundView()) to = std::min(to, GetRowCount());
    Xe_Variant scratch;
    for (int p = std::max(from, 0); p < to; ++p) {
        if (ViewRecord(p) < 0) continue;
        KeepExtreme(acc, PeekColumn(p, column, scratch), op);
    }
}

void Xe_Dataset::GetExtremeNF(int column, int from, int to, Xe_Variant& acc, short op) const {
    if (IsPivot() || column < 0) return;
    to = std::min(to, GetRowCountNF());
    Xe_Variant scratch;
    for (int r = std::max(from, 0); r < to; ++r) KeepExtreme(acc, PeekColumnNF(r, column, scratch), op);
}

// For a pivot the result replaces acc outright, whereas other datasets compare with the value
// already in it.
void Xe_Dataset::GetMax(int column, int from, int to, Xe_Variant& acc, int p) const {
    if (IsPivot()) {
        acc = GetPivotRowMax(column, p, 0, from, to, 1);
        return;
    }
    GetExtreme(column, from, to, acc, XE_VAROP_GE);
}

void Xe_Dataset::GetMin(int column, int from, int to, Xe_Variant& acc, int p) const {
    if (IsPivot()) {
        acc = GetPivotRowMin(column, p, 0, from, to, 1);
        return;
    }
    GetExtreme(column, from, to, acc, XE_VAROP_LE);
}

// On a pivot this leaves acc untouched, as does GetMinNF, because GetExtremeNF returns at once for
// one.
void Xe_Dataset::GetMaxNF(int column, int from, int to, Xe_Variant& acc, int) const {
    GetExtremeNF(column, from, to, acc, XE_VAROP_GE);
}

void Xe_Dataset::GetMinNF(int column, int from, int to, Xe_Variant& acc, int) const {
    GetExtremeNF(column, from, to, acc, XE_VAROP_LE);
}

// The divisor is the number of data rows, so a null cell adds nothing to the sum but still counts:
// 10, null and 20 average to 10. An empty range gives 0.0.
double Xe_Dataset::GetAvg(int column, int from, int to, int p) const {
    to = std::min(to, GetRowCount());
    const int c = GetCount(from, to);
    if (c <= 0) return 0.0;
    Xe_Variant sum;
    GetSum(column, from, to, sum, p);
    return sum.ToDouble() / c;
}

double Xe_Dataset::GetAvgNF(int column, int from, int to, int p) const {
    to = std::min(to, GetRowCountNF());
    // from is clipped before it is used in the divisor, which would otherwise include rows that do
    // not exist.
    from = std::max(from, 0);
    if (from >= to) return 0.0;
    Xe_Variant sum;
    GetSumNF(column, from, to, sum, p);
    return sum.ToDouble() / (to - from);
}

// An id without a column resolves to a negative index. Outside a pivot the sums and averages then
// give 0.0, and the extremes leave acc as it was.
void Xe_Dataset::GetSum(const WCHAR* id, int from, int to, Xe_Variant& out, int p) const {
    GetSum(GetColIndex(id), from, to, out, p);
}
void Xe_Dataset::GetSumNF(const WCHAR* id, int from, int to, Xe_Variant& out, int p) const {
    GetSumNF(GetColIndex(id), from, to, out, p);
}
void Xe_Dataset::GetMax(const WCHAR* id, int from, int to, Xe_Variant& acc, int p) const {
    GetMax(GetColIndex(id), from, to, acc, p);
}
void Xe_Dataset::GetMin(const WCHAR* id, int from, int to, Xe_Variant& acc, int p) const {
    GetMin(GetColIndex(id), from, to, acc, p);
}
void Xe_Dataset::GetMaxNF(const WCHAR* id, int from, int to, Xe_Variant& acc, int p) const {
    GetMaxNF(GetColIndex(id), from, to, acc, p);
}
void Xe_Dataset::GetMinNF(const WCHAR* id, int from, int to, Xe_Variant& acc, int p) const {
    GetMinNF(GetColIndex(id), from, to, acc, p);
}
double Xe_Dataset::GetAvg(const WCHAR* id, int from, int to, int p) const {
    return GetAvg(GetColIndex(id), from, to, p);
}
double Xe_Dataset::GetAvgNF(const WCHAR* id, int from, int to, int p) const {
    return GetAvgNF(GetColIndex(id), from, to, p);
}

// ---------------------------------------------------------------- lookups

namespace {

// A cell's text; a STRING cell is read in place (searches read every row, and a
// copy per row cost more than the compare).
const Xe_WString& CellText(const Xe_Variant& v, Xe_WString& converted) {
    if (v.vt == XE_VAR_STRING)
        if (const Xe_WString* s = v.GetConstStr()) return *s;
    converted = v.ToString();
    return converted;
}

} // namespace

// Finds the first row whose cell matches, or -1. With stored set it walks stored row numbers,
// otherwise view positions without subtotal rows, and the result is a number of the same sort.
int Xe_Dataset::LookupRows(const Xe_WString& columnId, const Xe_WString& text, int from, int to,
                           int stored, int pattern) const {
    const int rows = stored ? GetRowCountNF() : GetRowCount();
    if (from < 0) {
        // A negative from widens an exact search over positions to all rows, but other searches
        // keep their end. With from -1, to 5 and 20 rows the first looks at 0..19, the others at
        // 0..4.
        if (!stored && !pattern) to = rows;
        from = 0;
    }
    if (to < 0 || to > rows) to = rows;
    const int column = GetColIndex(columnId);
    if (from >= to || column < 0) return -1;
    Xe_WString want;
    bool anywhere = false;
    if (pattern) {
        // Only a % at either end is special. A leading one finds the rest anywhere in the cell;
        // without it the cell must begin with the text, whether or not a % follows. So "ab" and
        // "ab%" both match "ABC", and "%bc" matches "abcd". Case is ignored in both forms.
        const int length = text.GetLength();
        const bool trailing = length > 0 && text.GetAt(length - 1) == u'%';
        anywhere = length > 0 && text.GetAt(0) == u'%';
        const int start = anywhere ? 1 : 0;
        const int end = trailing ? length - 1 : length;
        if (end > start) want.Set((const WCHAR*)text + start, end - start);
    }
    // A text without a buffer asks for a null cell, which differs from an empty text, that being
    // compared as "".
    const bool findNull = !pattern && (const WCHAR*)text == nullptr;
    Xe_Variant scratch;
    for (int p = from; p < to; ++p) {
        const Xe_Variant* v;
        if (stored) {
            v = PeekColumnNF(p, column, scratch);
        } else {
            if (ViewRecord(p) < 0) continue;
            v = PeekColumn(p, column, scratch);
        }
        if (findNull) {
            if (IsNullCell(v)) return p;
            continue;
        }
        if (IsNullCell(v)) continue;
        Xe_WString converted;
        const Xe_WString& cell = CellText(*v, converted);
        if (!pattern) {
            if (xe_strcmp2W(cell.IsEmpty() ? u"" : (const WCHAR*)cell, text) == 0) return p;
            continue;
        }
        // A pattern that is empty or consists of % signs at its ends alone takes the first cell
        // that is not null.
        if (want.IsEmpty()) return p;
        if (anywhere ? cell.Findi(want) >= 0
                     : xe_strnicmpW(cell.IsEmpty() ? u"" : (const WCHAR*)cell, want,
                                    want.GetLength()) == 0)
            return p;
    }
    return -1;
}

// The four forms differ in two flags: the NF ones go over stored rows instead of positions, and
// the As ones read the text as a pattern.
int Xe_Dataset::LookupDataRow(const Xe_WString& columnId, const Xe_WString& text, int from,
                              int to) const {
    return LookupRows(columnId, text, from, to, 0, 0);
}
int Xe_Dataset::LookupDataRowAs(const Xe_WString& columnId, const Xe_WString& pattern, int from,
                                int to) const {
    return LookupRows(columnId, pattern, from, to, 0, 1);
}
int Xe_Dataset::LookupDataRowNF(const Xe_WString& columnId, const Xe_WString& text, int from,
                                int to) const {
    return LookupRows(columnId, text, from, to, 1, 0);
}
int Xe_Dataset::LookupDataRowNFAs(const Xe_WString& columnId, const Xe_WString& pattern,
                                  int from, int to) const {
    return LookupRows(columnId, pattern, from, to, 1, 1);
}

// Returns the value cell of the first stored row whose key cell has the given text, or null if
// there is none. A logical dataset other than a group leaves the search to the dataset it is bound
// to. The cell still belongs to the dataset, so the caller must not free it.
const Xe_Variant* Xe_Dataset::LookupDataText(const Xe_WString& keyColumnId,
                                             const Xe_WString& keyText,
                                             const Xe_WString& valueColumnId) const {
    if (IsLogical() && !IsGroup())
        return m_pBindDataset ? m_pBindDataset->LookupDataText(keyColumnId, keyText, valueColumnId)
                              : nullptr;
    const int key = GetColIndex(keyColumnId);
    const int value = GetColIndex(valueColumnId);
    if (key < 0 || value < 0) return nullptr;
    const bool hasChars = !keyText.IsEmpty();
    const WCHAR* want = hasChars ? (const WCHAR*)keyText : u"";
    // The found row's value cell is handed out by address: that one row is lent.
    Xe_Variant scratch;
    for (int r = 0; r < m_recList.Count(); ++r) {
        const Xe_Variant* k = PeekColumnNF(r, key, scratch);
        // With an empty key text null cells are passed over, so that they are not taken for cells
        // holding an empty text.
        if (!k || (!hasChars && k->vt == XE_VAR_NULL)) continue;
        Xe_WString converted;
        const Xe_WString& cell = CellText(*k, converted);
        if (xe_strcmp2W(cell.IsEmpty() ? u"" : (const WCHAR*)cell, want) == 0)
            return GetColumnNF(r, value);
    }
    return nullptr;
}

void Xe_Dataset::LookupDataText(const Xe_WString& keyColumnId, const Xe_WString& keyText,
                                const Xe_WString& valueColumnId, Xe_Variant& out) const {
    // out is left as it was when no row is found, so the caller can set a default beforehand.
    if (const Xe_Variant* v = LookupDataText(keyColumnId, keyText, valueColumnId)) out = *v;
}
