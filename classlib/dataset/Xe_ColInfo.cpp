/*
 * Describes dataset columns and keeps them in an ordered list that can be searched by id, by
 * original position or by binary search. The handler lets the generic list underneath assign and
 * compare column items, and the list class passes its adds, replacements and lookups on to that
 * list. Two id orders live side by side: the handler compares with xe_stricmp2W, while the range
 * search and the ASCII-sorted insert fold only A to Z. Paths that change the list, or hand out a
 * writable column, also call Touch.
 */
#include "XeClassLib/Xe_ColInfo.h"

#include <atomic>
#include <new>
#include <type_traits>

#include "XeBaseLib/Xe_StrFunc.h"

// IdOf reads a string object as if it were a bare character pointer, which works only while the
// string is exactly one pointer wide.
static_assert(sizeof(Xe_WString) == sizeof(WCHAR*));

namespace {

// Takes either a column or the address of a bare id pointer, as FindId passes. Both are read
// through their first word, so the id must stay the first thing in a column's layout.
const WCHAR* IdOf(const void* itemOrKey) {
    return *static_cast<const WCHAR* const*>(itemOrKey);
}

WCHAR FoldAscii(WCHAR c) {
    return (c >= u'A' && c <= u'Z') ? (WCHAR)(c + 32) : c;
}

// Case-insensitive ordinal comparison as the C run-time does it in its "C" locale:
// only ASCII letters fold.
int CompareAsciiNoCase(const WCHAR* a, const WCHAR* b) {
    if (!a) a = u"";
    if (!b) b = u"";
    for (;; ++a, ++b) {
        // Folding goes to lower case, which decides where punctuation sorts: "A_" against "AB"
        // compares 95 with 98, so the underscore comes first. A shorter id sorts before a longer
        // one it begins, because its terminator is 0.
        const WCHAR x = FoldAscii(*a), y = FoldAscii(*b);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

// 1 when name starts with word (ASCII, without regard to case).
bool StartsNoCase(const WCHAR* name, const char* word) {
    for (; *word; ++word, ++name) {
        if (!*name) return false;
        if (FoldAscii(*name) != FoldAscii((WCHAR)(unsigned char)*word)) return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- handler

Xe_ColInfoHandler::Xe_ColInfoHandler() : Xe_ItemHandler("Xe_ColInfo", 64) {}

void Xe_ColInfoHandler::_AssignItem(void* target, const void* source) {
    if (target != source)
        static_cast<Xe_ColInfo*>(target)->Set(*static_cast<const Xe_ColInfo*>(source));
}

int Xe_ColInfoHandler::_CompareItem(const void* a, const void* b) {
    return xe_stricmp2W(IdOf(a), IdOf(b));
}

// ---------------------------------------------------------------- description

Xe_ColInfo::Xe_ColInfo()
    : m_nType(XE_COL_STRING), m_nSize(0), m_nFlags(1), m_nOrgIdx(-1), m_nReserved(0),
      m_nKeyRole(XE_KEY_NONE), m_nGroupSumm(XE_SUMM_SUM), m_nBindColIdx(-1) {}

Xe_ColInfo::Xe_ColInfo(const Xe_WString& id) : Xe_ColInfo() {
    m_strId = id;
}

// Orders by id, then type, then size, so two columns with equal ids still differ when their type
// or size does. The overload taking a bare id looks at the id alone.
int Xe_ColInfo::Compare(const Xe_ColInfo& other) const {
    int c = xe_stricmp2W(m_strId, other.m_strId);
    if (c) return c;
    c = m_nType - other.m_nType;
    if (c) return c;
    return m_nSize - other.m_nSize;
}

int Xe_ColInfo::Compare(const WCHAR* id) const {
    return xe_stricmp2W(m_strId, id);
}

// Constructs in storage the caller already holds. FreeWithMemory runs only the destructor, so the
// storage itself remains the caller's to release.
void Xe_ColInfo::InitWithMemory(Xe_ColInfo* p) {
    if (p) new (p) Xe_ColInfo();
}

void Xe_ColInfo::FreeWithMemory(Xe_ColInfo* p) {
    if (p) p->~Xe_ColInfo();
}

// ---------------------------------------------------------------- list

ULONGLONG Xe_ColList::NextStamp() {
    static std::atomic<ULONGLONG> next{1};
    // One counter serves all lists, so two calls never get the same number, even from different
    // threads. Relaxed order is enough because only uniqueness matters.
    return next.fetch_add(1, std::memory_order_relaxed);
}

Xe_ColList& Xe_ColList::operator=(const Xe_ColList& other) {
    if (this != &other) {
        m_list = other.m_list;
        Touch();
    }
    return *this;
}

int Xe_ColList::Place(const Xe_ColInfo* info, int& added, bool link) {
    added = 0;
    if (!info) return -1;
    Touch();
    const int before = Count();
    void* object = const_cast<Xe_ColInfo*>(info);
    const int index = link ? m_list.AddLink(object) : m_list.Add(info);
    // An add can succeed without the list growing. Then the index is valid but added stays 0, so
    // callers must not take 0 for failure.
    if (index >= 0 && Count() > before) added = 1;
    return index;
}

int Xe_ColList::Add(const Xe_ColInfo* info) {
    int added = 0;
    return Place(info, added, false);
}

int Xe_ColList::Add(const Xe_ColInfo* info, int& added) {
    return Place(info, added, false);
}

int Xe_ColList::AddLink(const Xe_ColInfo* info) {
    int added = 0;
    return Place(info, added, true);
}

int Xe_ColList::AddLink(const Xe_ColInfo* info, int& added) {
    return Place(info, added, true);
}

int Xe_ColList::AddForAsciiSort(const Xe_ColInfo* info) {
    if (!info) return -1;
    Touch();
    if (!IsSorted()) return m_list.Add(info);
    const int count = Count();
    // The search needs the columns to be in ASCII order already. With "a" and "c" present, "B"
    // gets position 1 and is inserted there; "C" also gets 1, but matches "c" and overwrites that
    // column instead.
    const int at = SearchItemForRangeCol(0, count - 1, info);
    if (at < 0) return -1;
    if (at < count) {
        const Xe_ColInfo* there = GetItem(at);
        if (there && _CompareItem(there, info) == 0) {
            Xe_ColInfo* own = GetSafeItem(at);
            if (!own) return -1;
            own->Set(*info);
            return at;
        }
    }
    // Placed by the ASCII order, which may differ from the list's own order.
    return m_list.InsertUnsorted(at, info);
}

int Xe_ColList::Set(int index, const Xe_ColInfo& info) {
    // A sorted list refuses replacement by position, since a new id could break its order. Success
    // returns 0 here, not the index as the add methods do.
    if (IsSorted() || index < 0 || index >= Count()) return -1;
    Touch();
    return m_list.Set(index, &info, 0) < 0 ? -1 : 0;
}

int Xe_ColList::SetLink(int index, const Xe_ColInfo* info) {
    if (IsSorted() || index < 0 || index >= Count()) return -1;
    Touch();
    return m_list.SetLink(index, const_cast<Xe_ColInfo*>(info), 0) < 0 ? -1 : 0;
}

const Xe_ColInfo* Xe_ColList::GetItemNN(int index) const {
    const Xe_ColInfo* info = GetItem(index);
    return info ? info : &Xe_ColInfo::_XeNullColInfo;
}

Xe_ColInfo* Xe_ColList::GetSafeItem(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    // The caller may change the id: the column no longer counts as the same.
    Touch();
    return static_cast<Xe_ColInfo*>(m_list.GetSafeItem(index, 0));
}

int Xe_ColList::FindId(const WCHAR* id) const {
    if (!id) return -1;
    if (!*id) {
        // An empty id is a key of its own (the bare-pointer key would be null).
        for (int i = 0; i < Count(); ++i)
            if (GetItem(i) && GetItem(i)->m_strId.IsEmpty()) return i;
        return -1;
    }
    // The bare id is the key: expressions look columns up by name on every row, and
    // a copy of the id per lookup cost more than the search.
    return m_list.FindItem(&id);
}

const Xe_ColInfo* Xe_ColList::GetItemByOrgIdx(int position) const {
    const int i = GetIndexByOrgIdx(position);
    return i < 0 ? nullptr : GetItem(i);
}

int Xe_ColList::GetIndexByOrgIdx(int position) const {
    // The first match wins. New columns start with position -1, so asking for -1 finds the first
    // column whose position was never set.
    for (int i = 0; i < Count(); ++i) {
        const Xe_ColInfo* info = GetItem(i);
        if (info && info->m_nOrgIdx == position) return i;
    }
    return -1;
}

int Xe_ColList::Assign(const Xe_ColList* other) {
    if (!other) return Count();
    if (other != this) {
        m_list = other->m_list;
        Touch();
    }
    return Count();
}

int Xe_ColList::Append(const Xe_ColList* other) {
    if (!other) return 0;
    Touch();
    // Walking a copy keeps the loop finite when a list is appended to itself. The result is the
    // total count afterwards, not the number appended.
    const Xe_ColList src(*other);
    for (int i = 0; i < src.Count(); ++i) {
        const Xe_ColInfo* info = src.GetItem(i);
        if (!info) continue;
        if (IsSorted())
            m_list.Add(info);
        else
            m_list.AddLink(const_cast<Xe_ColInfo*>(info));
    }
    return Count();
}

int Xe_ColList::_CompareItem(const Xe_ColInfo* a, const Xe_ColInfo* b) {
    return CompareAsciiNoCase(a ? (const WCHAR*)a->m_strId : nullptr,
                              b ? (const WCHAR*)b->m_strId : nullptr);
}

int Xe_ColList::SearchItemForRangeCol(int first, int last, const Xe_ColInfo* info) const {
    if (first < 0) first = 0;
    if (last >= Count()) last = Count() - 1;
    // Finds the first position in the half-open range lo to hi whose column is not less than info.
    // If all are less, the result is one past the last, and an empty list gives 0.
    int lo = first, hi = last + 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const Xe_ColInfo* there = GetItem(mid);
        if (!there) return -1;
        if (_CompareItem(there, info) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int Xe_ColList::GetTypeNo(const WCHAR* name) {
    if (!name || !*name) return XE_COL_STRING;
    static const struct {
        const char* word;
        int type;
    } kNames[] = {{"URL", XE_COL_URL},   {"INT", XE_COL_INT},         {"DATE", XE_COL_DATE},
                  {"CHAR", XE_COL_CHAR}, {"BLOB", XE_COL_BLOB},       {"LONG", XE_COL_LONG},
                  {"DECIMAL", XE_COL_DECIMAL}, {"CURRENCY", XE_COL_CURRENCY}};
    // Only the start of the name has to match, so "INTEGER" gives the INT type and "datetime" the
    // DATE type. No word in the table begins another, so their order does not matter; keep that
    // true when adding one.
    for (const auto& n : kNames)
        if (StartsNoCase(name, n.word)) return n.type;
    return XE_COL_STRING;
}

const WCHAR* Xe_ColList::GetTypeStr(int type) {
    switch (type) {
    case XE_COL_INT: return u"INT";
    case XE_COL_DECIMAL: return u"DECIMAL";
    case XE_COL_CURRENCY: return u"CURRENCY";
    case XE_COL_DATE: return u"DATE";
    case XE_COL_BLOB: return u"BLOB";
    case XE_COL_URL: return u"URL";
    case XE_COL_LONG: return u"LONG";
    case XE_COL_CHAR: return u"CHAR";
    // STRING is also the fallback for unknown types. GetTypeNo has no entry for it and reaches the
    // same type through its own default, so the name still converts back.
    default: return u"STRING";
    }
}
