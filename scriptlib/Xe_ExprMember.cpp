// Sorting and searching member tables.
#include "XeScriptLib/Xe_ExprMember.h"

#include <utility>

#include "XeBaseLib/Xe_StrFunc.h"

namespace {

const WCHAR* NameOf(const _EXPR_OBJPROP_INFO& r) { return r.name; }
const WCHAR* NameOf(const _EXPR_OBJMETHOD_INFO& r) { return r.name; }
const WCHAR* NameOf(const _EXPR_OBJEVENT_INFO& r) { return r.name; }
const WCHAR* NameOf(const _EXPR_INTFUNC_INFO& r) { return r.name; }
const WCHAR* NameOf(const _EXPR_SIMPLEPROP_INFO& r) { return r.name; }
const WCHAR* NameOf(const _EXPR_EXTAPI_INFO& r) { return r.name; }

// Whole-name order of two row names; a field filled without a terminator ends at
// its 32nd unit.
int CompareRowNames(const WCHAR* a, const WCHAR* b) {
    int c = xe_strnicmp2W(a, b, XE_EXPR_NAME_LEN);
    if (c) return c;
    return 0;
}

// A searched name against a row's name field, whole names.
int CompareWhole(const WCHAR* name, const WCHAR* row) {
    int c = xe_strnicmp2W(name, row, XE_EXPR_NAME_LEN);
    if (c) return c;
    // Equal over the whole field: a longer name sorts after it.
    int n = 0;
    while (n <= XE_EXPR_NAME_LEN && name[n]) ++n;
    return n > XE_EXPR_NAME_LEN ? 1 : 0;
}

// Quicksort taking the first row of a range as its pivot; the smaller part is
// sorted by recursion and the larger by the loop, so the depth stays logarithmic.
template <class Row> void QuickSort(Row* rows, int lo, int hi) {
    while (lo < hi) {
        int last = lo;
        for (int i = lo + 1; i <= hi; ++i)
            if (CompareRowNames(NameOf(rows[i]), NameOf(rows[lo])) < 0) std::swap(rows[++last], rows[i]);
        std::swap(rows[lo], rows[last]);
        if (last - lo < hi - last) {
            QuickSort(rows, lo, last - 1);
            lo = last + 1;
        } else {
            QuickSort(rows, last + 1, hi);
            hi = last - 1;
        }
    }
}

template <class Row> int SortRows(Row* table, int count) {
    if (table && count > 1) QuickSort(table, 0, count - 1);
    return 0;
}

// The bounded search of properties, methods and events: names compare over their
// length plus the terminator (at most 32 units), so only a row of the same name
// matches. lastCollate: the final single-row test uses the locale's collation.
template <class Row> int FindBounded(const Row* table, int count, const WCHAR* name,
                                     bool lastCollate) {
    if (!table || count <= 0 || !name) return -1;
    int n = 0;
    while (n < XE_EXPR_NAME_LEN && name[n]) ++n;
    n = n + 1 > XE_EXPR_NAME_LEN ? XE_EXPR_NAME_LEN : n + 1;
    auto cmp = [&](int i) { return xe_strnicmp2W(name, NameOf(table[i]), n); };
    auto cmpLast = [&](int i) {
        return lastCollate ? xe_strnicmpW(name, NameOf(table[i]), n) : cmp(i);
    };
    int lo = 0, hi = count - 1;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (mid == lo) break;
        int c = cmp(mid);
        if (c < 0) hi = mid - 1;
        else if (c > 0) lo = mid + 1;
        else return mid;
    }
    if (lo == hi) return cmpLast(lo) == 0 ? lo : -1;
    if (lo > hi) return -1;
    // hi == lo + 1
    int c = cmp(lo);
    if (c == 0) return lo;
    if (c < 0) return -2;
    return cmp(hi) == 0 ? hi : -1;
}

// The same search with whole-name comparisons.
template <class Row> int FindWhole(const Row* table, int count, const WCHAR* name) {
    if (!table || count <= 0 || !name) return -1;
    int lo = 0, hi = count - 1;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (mid == lo) break;
        int c = CompareWhole(name, NameOf(table[mid]));
        if (c < 0) hi = mid - 1;
        else if (c > 0) lo = mid + 1;
        else return mid;
    }
    if (lo == hi) return CompareWhole(name, NameOf(table[lo])) == 0 ? lo : -1;
    if (lo > hi) return -1;
    int c = CompareWhole(name, NameOf(table[lo]));
    if (c == 0) return lo;
    if (c < 0) return -2;
    return CompareWhole(name, NameOf(table[hi])) == 0 ? hi : -1;
}

} // namespace

int SortObjPropMap(_EXPR_OBJPROP_INFO* table, int count) { return SortRows(table, count); }
int SortObjMethodMap(_EXPR_OBJMETHOD_INFO* table, int count) { return SortRows(table, count); }
int SortObjEventMap(_EXPR_OBJEVENT_INFO* table, int count) { return SortRows(table, count); }
int SortExtApiMap(_EXPR_EXTAPI_INFO* table, int count) { return SortRows(table, count); }
int SortSimplePropMap(_EXPR_SIMPLEPROP_INFO* table, int count) { return SortRows(table, count); }
int SortIntFuncMap(_EXPR_INTFUNC_INFO* table, int count) { return SortRows(table, count); }

int FindObjPropFuncIdx(const _EXPR_OBJPROP_INFO* table, int count, const WCHAR* name) {
    return FindBounded(table, count, name, false);
}
int FindObjMethodFuncIdx(const _EXPR_OBJMETHOD_INFO* table, int count, const WCHAR* name) {
    return FindBounded(table, count, name, true);
}
int FindObjEventFuncIdx(const _EXPR_OBJEVENT_INFO* table, int count, const WCHAR* name) {
    return FindBounded(table, count, name, false);
}
int FindSimplePropFuncIdx(const _EXPR_SIMPLEPROP_INFO* table, int count, const WCHAR* name) {
    return FindWhole(table, count, name);
}
int FindExtApiFuncIdx(const _EXPR_EXTAPI_INFO* table, int count, const WCHAR* name) {
    return FindWhole(table, count, name);
}
int FindIntFuncIdx(const _EXPR_INTFUNC_INFO* table, int count, const WCHAR* name) {
    return FindWhole(table, count, name);
}
Xe_ExprIntFuncPtr GetIntFunc(const _EXPR_INTFUNC_INFO* table, int count, const WCHAR* name) {
    int i = FindWhole(table, count, name);
    return i >= 0 ? table[i].function : nullptr;
}
