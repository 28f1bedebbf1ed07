// Expression cache entries, their pool and the list of one cache mode.
#include "grid/model/Xe_GridExprCache.h"

#include <new>

#include "XeBaseLib/Xe_StrFunc.h"

// Stores the registered expression texts and their last values for the grid's cells. Registration
// calls FindExpr and then AddExpr to get an entry index; evaluation asks GetCheck, and after a
// miss stores with SetValue and SetCheck. SetRecalc(0) starts a new round without disturbing the
// indexes, while Clear makes them all meaningless. Writers go through SafeEntry, readers through
// Entry, and both refuse a bad slot or index.
Xe_GridCellExprCacheHandler Xe_GridCellExprCache::_Xe_GridCellExprCacheHandler;

Xe_GridCellExprCacheHandler::Xe_GridCellExprCacheHandler()
    : Xe_ItemHandler<Xe_GridCellExprCache>("Xe_GridCellExprCache", 4) {}

void Xe_GridCellExprCacheHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_GridCellExprCache*>(target)->Set(
        static_cast<const Xe_GridCellExprCache*>(source));
}

// Never 0, so no two entries count as equal.
int Xe_GridCellExprCacheHandler::_CompareItem(const void*, const void*) {
    return -1;
}

// The checks are plain ints and would hold garbage otherwise; a stray 1 would pass off a value
// that was never computed. Texts and values construct themselves.
Xe_GridCellExprCache::Xe_GridCellExprCache() {
    for (int& check : m_Check) check = 0;
}

Xe_GridCellExprCache::Xe_GridCellExprCache(const Xe_GridCellExprCache& other)
    : Xe_GridCellExprCache() {
    Set(&other);
}

Xe_GridCellExprCache& Xe_GridCellExprCache::operator=(const Xe_GridCellExprCache& other) {
    Set(&other);
    return *this;
}

// A null source or the entry itself leaves everything as it was.
void Xe_GridCellExprCache::Set(const Xe_GridCellExprCache* source) {
    if (!source || source == this) return;
    for (int i = 0; i < SLOTS; ++i) {
        m_Check[i] = source->m_Check[i];
        m_Expr[i] = source->m_Expr[i];
        m_Value[i] = source->m_Value[i];
    }
}

// Builds an entry in memory the caller supplies. FreeWithMemory is its counterpart: it runs the
// destructor and does not release the memory.
void Xe_GridCellExprCache::InitWithMemory(Xe_GridCellExprCache* memory) {
    ::new (memory) Xe_GridCellExprCache();
}

void Xe_GridCellExprCache::FreeWithMemory(Xe_GridCellExprCache* entry) {
    if (entry) entry->~Xe_GridCellExprCache();
}

Xe_GridCellExprCacheList::Xe_GridCellExprCacheList()
    : m_Items(&Xe_GridCellExprCache::_Xe_GridCellExprCacheHandler, 0), m_Recalc(0), m_SlotCount(0) {
}

void Xe_GridCellExprCacheList::Init(int slotCount) {
    m_SlotCount = slotCount;
    Clear();
}

void Xe_GridCellExprCacheList::Clear() {
    m_Items.Clear();
    m_Recalc = 0;
}

int Xe_GridCellExprCacheList::Add(const Xe_GridCellExprCache& entry) {
    m_Recalc = 0;
    return m_Items.Add(&entry);
}

// Searches one slot's column of texts from the front. With texts A and B in entries 0 and 1,
// looking for C in a list of three entries gives -1 and a free index of 2.
int Xe_GridCellExprCacheList::FindExpr(int slot, int& freeIndex, const Xe_WString& text) const {
    if (slot < 0 || slot >= Xe_GridCellExprCache::SLOTS) return -1;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        freeIndex = i;
        const Xe_GridCellExprCache* entry = GetItem(i);
        // Registration fills each slot from entry 0 upwards, so the first empty text ends the
        // search; freeIndex already names that entry.
        if (!entry || entry->m_Expr[slot].IsEmpty()) return -1;
        if (xe_strcmp2W(entry->m_Expr[slot], text) == 0) return i;
    }
    freeIndex = count;
    return -1;
}

// An index past the end is not kept: asking for 5 in a list of two appends entry 2 and returns 2.
// Callers must use the returned index.
int Xe_GridCellExprCacheList::AddExpr(int slot, int index, const Xe_WString& text) {
    if (slot < 0 || slot >= Xe_GridCellExprCache::SLOTS) return -1;
    if (index < 0 || index >= Count()) {
        index = Add(Xe_GridCellExprCache());
        if (index < 0) return -1;
    }
    Xe_GridCellExprCache* entry = SafeEntry(slot, index);
    if (!entry) return -1;
    entry->m_Expr[slot] = text;
    return index;
}

// Validates through Entry first, so GetSafeItem is reached only with a good slot and an existing
// item.
Xe_GridCellExprCache* Xe_GridCellExprCacheList::SafeEntry(int slot, int index) {
    if (!Entry(slot, index)) return nullptr;
    return static_cast<Xe_GridCellExprCache*>(m_Items.GetSafeItem(index, 0));
}

// Only the text goes; the entry stays, so the indexes of later entries do not shift.
int Xe_GridCellExprCacheList::DelExpr(int slot, int index) {
    Xe_GridCellExprCache* entry = SafeEntry(slot, index);
    if (!entry) return -1;
    entry->m_Expr[slot].Empty();
    return index;
}

int Xe_GridCellExprCacheList::GetExpr(int slot, int index, Xe_WString& text) const {
    text.Empty();
    const Xe_GridCellExprCache* entry = Entry(slot, index);
    if (!entry) return -1;
    text = entry->m_Expr[slot];
    return index;
}

int Xe_GridCellExprCacheList::SetExpr(int slot, int index, const Xe_WString& text) {
    Xe_GridCellExprCache* entry = SafeEntry(slot, index);
    if (!entry) return -1;
    entry->m_Expr[slot] = text;
    return index;
}

int Xe_GridCellExprCacheList::SetCheck(int slot, int index, int check) {
    Xe_GridCellExprCache* entry = SafeEntry(slot, index);
    if (!entry) return -1;
    entry->m_Check[slot] = check;
    return index;
}

int Xe_GridCellExprCacheList::GetValue(int slot, int index, Xe_Variant& value) const {
    const Xe_GridCellExprCache* entry = Entry(slot, index);
    if (!entry) return -1;
    value = entry->m_Value[slot];
    return index;
}

int Xe_GridCellExprCacheList::SetValue(int slot, int index, const Xe_Variant& value) {
    Xe_GridCellExprCache* entry = SafeEntry(slot, index);
    if (!entry) return -1;
    entry->m_Value[slot] = value;
    return index;
}

// A value other than 0 is just recorded, and the entries are left alone.
int Xe_GridCellExprCacheList::SetRecalc(int recalc) {
    m_Recalc = recalc;
    const int count = Count();
    if (recalc != 0) return count;
    for (int i = 0; i < count; ++i) {
        auto* entry = static_cast<Xe_GridCellExprCache*>(m_Items.GetSafeItem(i, 0));
        if (!entry) continue;
        for (int k = 0; k < Xe_GridCellExprCache::SLOTS; ++k) {
            entry->m_Check[k] = 0;
            // Values that are null already are skipped, which saves work when few slots are in
            // use.
            if (entry->m_Value[k].vt != XE_VAR_NULL) entry->m_Value[k].Clear();
        }
    }
    return count;
}

const Xe_GridCellExprCache& Xe_GridCellExprCacheList::operator[](int index) const {
    // Shared by all callers and const, so a bad index can be read from without a test for null.
    static const Xe_GridCellExprCache empty;
    const Xe_GridCellExprCache* entry = GetItem(index);
    return entry ? *entry : empty;
}
