// Expression cache entries, their pool and the list of one cache mode.
#include "grid/model/Xe_GridExprCache.h"

#include <new>

Xe_GridCellExprCacheHandler Xe_GridCellExprCache::_Xe_GridCellExprCacheHandler;

Xe_GridCellExprCacheHandler::Xe_GridCellExprCacheHandler()
    : Xe_ItemHandler<Xe_GridCellExprCache>("Xe_GridCellExprCache", 4) {}

void Xe_GridCellExprCacheHandler::_AssignItem(void* target, const void* source) {
    static_cast<Xe_GridCellExprCache*>(target)->Set(
        static_cast<const Xe_GridCellExprCache*>(source));
}

int Xe_GridCellExprCacheHandler::_CompareItem(const void*, const void*) {
    return -1;
}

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

void Xe_GridCellExprCache::Set(const Xe_GridCellExprCache* source) {
    if (!source || source == this) return;
    for (int i = 0; i < SLOTS; ++i) {
        m_Check[i] = source->m_Check[i];
        m_Expr[i] = source->m_Expr[i];
        m_Value[i] = source->m_Value[i];
    }
}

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
